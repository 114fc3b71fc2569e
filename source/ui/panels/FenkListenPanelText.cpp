/*
 * Converts the LISTEN panel's numbers to display text and typed text back to numbers. The SMOOTH
 * pair works in milliseconds but runs through the seconds pair, dividing by 1000 on the way out
 * and multiplying on the way back. Table indices are clamped or tested before use.
 */
#include "ui/panels/FenkListenPanelText.h"

#include "state/FenkValueText.h"
#include "ui/editor/FenkKnobValueTexts.h"

#include <cmath>

namespace fenklisten
{
juce::String formatSecondsText (double seconds)
{
    if (seconds < 1.0)
        return juce::String (juce::roundToInt (seconds * 1000.0)) + " ms";
    return juce::String (seconds, 2) + " s";
}

double parseSecondsText (const juce::String& text)
{
    return fenkknobtext::parseTimeTextSeconds (text);
}

juce::String formatSmoothText (double ms)
{
    // The threshold is 0.5 ms because smaller values would round to "0 ms".
    return ms < 0.5 ? juce::String ("OFF") : formatSecondsText (ms / 1000.0);
}

double parseSmoothText (const juce::String& text)
{
    const auto t = text.trim();
    if (t.isEmpty() || t.equalsIgnoreCase ("off"))
        return 0.0;
    return parseSecondsText (t) * 1000.0;
}

juce::String frequencyToNoteName (float hz)
{
    // The negated comparison also catches NaN, which fails every comparison; log2 below needs a
    // positive, finite value.
    if (! (hz > 0.0f) || ! std::isfinite (hz))
        return {};
    // 12 steps per octave, anchored at 440 Hz = 69: 880 Hz gives 81, 220 Hz gives 57.
    const double n = 12.0 * std::log2 ((double) hz / 440.0) + 69.0;
    return fenktext::midiNoteName (juce::jlimit (0, 127, (int) std::lround (n)));
}

juce::String pitchRangeLabel (int index)
{
    static const char* const names[] = { "FULL", "LOW", "MID", "HIGH" };
    static const int floors[] = { 30, 40, 80, 160 };
    const int i = juce::jlimit (0, 3, index);
    return juce::String (names[i]) + "  " + juce::String (floors[i]) + " Hz";
}

juce::String waveClassName (int waveClass)
{
    static const char* const names[] = { "SAW", "SQUARE", "TRIANGLE", "RECT", "NOISE", "SINE", "WAVE", "DRAW" };
    return waveClass >= 0 && waveClass < 8 ? juce::String (names[waveClass]) : juce::String ("--");
}

StatusLine statusLine (int status)
{
    switch (status)
    {
        case 1: return { "SIDECHAIN: NOT SET", StatusLine::warning };
        case 2: return { "SIDECHAIN: NO SIGNAL", StatusLine::dim };
        case 3: return { "SIDECHAIN: OK", StatusLine::good };
        default: return { "SIDECHAIN: LISTEN OFF", StatusLine::dim };
    }
}
} // namespace fenklisten
