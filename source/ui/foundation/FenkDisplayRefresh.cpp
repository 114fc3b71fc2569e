#include "ui/foundation/FenkDisplayRefresh.h"

#include <cmath>

namespace fenkdisplayrefresh
{
double paceRate (std::optional<double> reported) noexcept
{
    if (reported.has_value() && std::isfinite (*reported) && *reported > 0.0)
        return *reported;
    return rateWithoutReport;
}

bool fillMissingRates()
{
    // JUCE offers no setter for the rate its peers pace at; they read it from
    // the desktop's own display list (a mutable object that the desktop
    // hands out as const), so it is written there.
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    bool changed = false;
    for (auto& display : displays.displays)
    {
        const double rate = paceRate (display.verticalFrequencyHz);
        if (display.verticalFrequencyHz != rate)
        {
            display.verticalFrequencyHz = rate;
            changed = true;
        }
    }
    return changed;
}
} // namespace fenkdisplayrefresh
