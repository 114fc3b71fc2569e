#include "modulation/FenkEnvTime.h"

#include <cmath>

juce::NormalisableRange<float> makeEnvTimeRange (float startSeconds)
{
    return juce::NormalisableRange<float> (startSeconds, 30.0f, 0.0f, 0.16f, false);
}

namespace
{
// A value read back from a skewed range is a few ulps off what was typed
// (1 s returns as 0.9999998 s): six significant digits decide the unit.
double roundToSixDigits (double v) noexcept
{
    if (! std::isfinite (v) || v == 0.0)
        return v;
    const double scale = std::pow (10.0, 5.0 - std::floor (std::log10 (std::abs (v))));
    return std::round (v * scale) / scale;
}
} // namespace

juce::String formatSeconds (float seconds)
{
    const double v = roundToSixDigits (seconds);
    if (v < 1.0)
        return juce::String ((juce::int64) std::round (v * 1000.0)) + " ms";
    if (v < 10.0)
        return juce::String (v, 2) + " s";
    return juce::String (v, 1) + " s";
}
