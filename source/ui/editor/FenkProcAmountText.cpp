/*
 * Converts a 0..1 knob amount into the text its stage type calls for, and typed text back into an
 * amount. The two switches are inverses case by case, so a changed formula on one side needs the
 * matching change on the other. The slider hooks at the end route both directions through these
 * functions.
 */
#include "ui/editor/FenkProcAmountText.h"

#include "modulation/FenkEnvTime.h"
#include "modulation/FenkTextNumbers.h"

namespace
{
enum ProcType
{
    quantize = 3, slew = 4, curve = 5, clampType = 7, sampleHold = 8, scale = 9, offset = 10
};

juce::String twoDecimals (double v) { return juce::String (v, 2); }
juce::String signedTwoDecimals (double v) { return (v >= 0.0 ? "+" : "") + twoDecimals (v); }

// The typed text's leading number; 0 when it has none (a typed "abc" is 0,
// never a NaN that the slider's clamp would let through).
double leadingNumber (const juce::String& text)
{
    // The sign pair and the "x" that the display puts in front are stripped, so a shown text such
    // as "x1.50" can be typed back unchanged.
    auto t = text.trim().toLowerCase();
    if (t.startsWith ("+/-"))
        t = t.substring (3).trimStart();
    if (t.startsWithChar ('x'))
        t = t.substring (1).trimStart();
    return fenktext::readLeadingDecimal (t).value_or (0.0);
}
} // namespace

float fenkParseSeconds (const juce::String& text)
{
    const auto t = text.trim().toLowerCase();
    const double x = fenktext::readLeadingDecimal (t).value_or (0.0);
    // After lower-casing, "1.5 s" gives 1.5, while "250 ms" and a bare "250" both give 0.25.
    const bool seconds = t.containsChar ('s') && ! t.contains ("ms");
    return (float) (seconds ? x : x * 0.001);
}

juce::String fenkProcAmountText (int procType, double value, bool x10)
{
    // NaN would pass through jlimit, since its comparisons are all false, so non-finite values
    // become 0 first.
    const double v = std::isfinite (value) ? juce::jlimit (0.0, 1.0, value) : 0.0;
    switch (procType)
    {
        // An amount of 0.5 gives 33.5, which rounds to "34 lvl"; typing 34 returns 32/63, about
        // 0.508.
        case quantize: return juce::String (juce::jlimit (2, 65, (int) std::lround (63.0 * v + 2.0))) + " lvl";
        case slew: return formatSeconds ((float) (0.5 * v));
        case curve: return signedTwoDecimals ((v - 0.5) * 2.0 * 3.0);
        // The floor keeps the limit from reaching zero: an amount of 1 shows "+/-0.02", which
        // reads back as 0.98.
        case clampType: return "+/-" + twoDecimals (juce::jmax (1.0 - v, 0.02));
        case sampleHold: return formatSeconds ((float) (2.0 * v + 0.02));
        case scale: return "x" + twoDecimals ((x10 ? 20.0 : 2.0) * v);
        case offset: return signedTwoDecimals (2.0 * v - 1.0);
        default: return twoDecimals (v);
    }
}

double fenkProcAmountFromText (int procType, const juce::String& text, bool x10)
{
    const double x = leadingNumber (text);
    switch (procType)
    {
        case quantize: return (juce::jlimit (2.0, 65.0, x) - 2.0) / 63.0;
        case slew: return 2.0 * fenkParseSeconds (text);
        case curve: return x / 6.0 + 0.5;
        case clampType: return 1.0 - juce::jmax (std::abs (x), 0.02);
        case sampleHold: return (fenkParseSeconds (text) - 0.02) * 0.5;
        case scale: return x10 ? x / 20.0 : x / 2.0;
        case offset: return (x + 1.0) * 0.5;
        default: return x;
    }
}

void fenkknobtext::installProcAmountText (juce::Slider& knob, std::function<int()> procType, std::function<bool()> x10)
{
    knob.textFromValueFunction = [procType, x10] (double v) { return fenkProcAmountText (procType(), v, x10()); };
    knob.valueFromTextFunction = [procType, x10] (const juce::String& text) {
        return fenkProcAmountFromText (procType(), text, x10());
    };
}
