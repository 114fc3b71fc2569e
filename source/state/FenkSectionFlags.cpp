/*
 * Small stateless lookups and conversions that clamp their input or fall back to a default, so
 * callers may pass unchecked values.
 */
#include "state/FenkSectionFlags.h"

#include "processor/FenkProcessWide.h"

#include <array>
#include <cmath>

namespace
{
constexpr std::array<float, 19> syncMultipliers { 0.25f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f,
                                                  8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f };
}

float syncMultiplierValue (int index) noexcept
{
    return syncMultipliers[(size_t) juce::jlimit (0, (int) syncMultipliers.size() - 1, index)];
}

juce::StringArray syncMultiplierLabels()
{
    juce::StringArray labels;
    for (const float m : syncMultipliers)
    {
        // The shortest decimal form: 0.25, 0.5, 1, 1.5.
        auto text = juce::String (m, 2);
        // 1.50 becomes 1.5, and 10.00 loses its zeros and then the point; the test for a point
        // stops the loop there, so 10 keeps its own zero.
        while (text.containsChar ('.') && (text.endsWithChar ('0') || text.endsWithChar ('.')))
            text = text.dropLastCharacters (1);
        labels.add ("x" + text);
    }
    return labels;
}

float expMap10k (float x) noexcept
{
    // Written as a negation so that NaN also gives 0. Above 0 the curve starts near 1, and x = 0.5
    // gives 10^2 = 100.
    if (! (x > 0.0f))
        return 0.0f;
    return std::pow (10.0f, 4.0f * juce::jmin (x, 1.0f));
}

int readProcessPolyphony() noexcept
{
    const int p = fenkprocess::processPolyphony();
    return (p == 32 || p == 64 || p == 128 || p == 256) ? p : 64;
}

juce::String playSlotLabel (int slot, int mode)
{
    static constexpr std::array<const char*, 12> names { "C", "C#", "D", "D#", "E", "F",
                                                         "F#", "G", "G#", "A", "A#", "B" };
    // Slot 3 reads "4" when mode is negative and "D#" otherwise.
    const int s = juce::jlimit (0, 11, slot);
    return mode < 0 ? juce::String (s + 1) : juce::String (names[(size_t) s]);
}
