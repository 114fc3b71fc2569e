#include "modulation/FenkEnvTime.h"

#include <cmath>

juce::NormalisableRange<float> makeEnvTimeRange (float startSeconds)
{
    return juce::NormalisableRange<float> (startSeconds, 30.0f, 0.0f, 0.16f, false);
}

juce::String formatSeconds (float seconds)
{
    const double v = seconds;
    if (v < 1.0)
        return juce::String ((juce::int64) std::round (v * 1000.0)) + " ms";
    if (v < 10.0)
        return juce::String (v, 2) + " s";
    return juce::String (v, 1) + " s";
}
