// Which MOD slots carry the PLAY lanes TIMBRE A, TIMBRE B and ACCENT, and the
// ACCENT 303 button's state. Message thread.
#include "ui/editors/FenkPatternWindow.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"

#include <cmath>

namespace
{
constexpr int accentOutput = 3;

bool routePresent (const FenkAudioProcessor& p, int slot, int target)
{
    return target >= 0 && std::abs (p.getModDepth (slot, target)) > 1.0e-6f;
}
} // namespace

bool FenkPatternWindow::isPlayModSlotOf (int slot, int output) const
{
    return processor != nullptr && processor->isPlayModSlot (juce::jmin (slot, 11))
           && processor->getPlayOutput (juce::jmin (slot, 11)) == output;
}

int FenkPatternWindow::playModSlotFor (int output) const
{
    if (processor == nullptr)
        return -1;
    for (int s = 0; s < 12; ++s)
        if (isPlayModSlotOf (s, output))
            return s;
    for (int s = 0; s < 12; ++s)
        if (! processor->isModSlotActive (s))
            return s;
    return -1;
}

int FenkPatternWindow::accentModSlot() const
{
    if (processor == nullptr)
        return -1;
    const int targets[] = { modTargetIndexOf ("filtenv"), modTargetIndexOf ("cutoff"),
                            modTargetIndexOf ("fxSat_drive") };
    for (int t : targets)
        if (t < 0)
            return -1;
    for (int s = 0; s < 12; ++s)
        if (isPlayModSlotOf (s, accentOutput) && routePresent (*processor, s, targets[0])
            && routePresent (*processor, s, targets[1]) && routePresent (*processor, s, targets[2]))
            return s;
    return -1;
}

int FenkPatternWindow::timbreModSlot (int output) const
{
    if (processor == nullptr)
        return -1;
    for (int s = 0; s < 12; ++s)
    {
        if (! isPlayModSlotOf (s, output))
            continue;
        for (int t = 0; t < fenkmodtargets::targetCount; ++t)
            if (routePresent (*processor, s, t))
                return s;
    }
    return -1;
}

void FenkPatternWindow::updateAccentButton()
{
    const bool on = accentModSlot() >= 0;
    accent303Button.setToggleState (on, juce::dontSendNotification);
    accent303Button.setTooltip (on ? "ACCENT 303 is on: accented steps push filter envelope, cutoff and SATURATE "
                                     "drive. Click to remove those routings."
                                   : "ACCENT 303 - route accented steps to filter envelope, cutoff and SATURATE drive, "
                                     "like a TB-303 accent. If the filter is wide open, it also closes CUTOFF to 650 "
                                     "Hz so the accent can be heard.");
}
