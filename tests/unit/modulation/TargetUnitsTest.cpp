/*
 * Checks how displayed parameter texts are read back as numbers and turned into grid ticks.
 * Parsing and resolution work on single texts, and tickLabel rewrites a sample text for a new
 * value. probeUnits samples a whole text function to find its unit and direction, and can then map
 * a shown value back to a position. niceTicks picks round values between two limits; it takes
 * plain numbers and needs no probe.
 */
#include <gtest/gtest.h>

#include "modulation/FenkTargetUnits.h"

#include <cmath>

using namespace fenkseq;

namespace
{
// 20 Hz .. 20 kHz on a log scale, printed like a frequency knob.
juce::String frequencyText (double x)
{
    const double hz = 20.0 * std::pow (1000.0, x);
    // The switch looks at the unrounded value, so 999.6 still prints as 1000 Hz. Both spellings
    // parse to the same number.
    if (hz >= 1000.0)
        return juce::String (hz / 1000.0, 2) + " kHz";
    return juce::String (juce::roundToInt (hz)) + " Hz";
}

// 0% and 100% print over only half the width of the other values, because the range ends there.
juce::String percentText (double x) { return juce::String (juce::roundToInt (x * 100.0)) + "%"; }
} // namespace

TEST (TargetUnits, ParsingNumbersAndUnits)
{
    struct Case { const char* text; bool ok; double value; const char* unit; };
    // Units come back in capitals and scaled to a base unit: 1.5 kHz is 1500 HZ and 250 ms is 0.25
    // S. An x in front of the number is skipped, while one after it is taken as the unit.
    const Case cases[] = {
        { "x2", true, 2.0, "" },
        { "x", false, 0.0, "" },
        { "xyz", false, 0.0, "" },
        { " -3.5 dB", true, -3.5, "DB" },
        { "1.5 kHz", true, 1500.0, "HZ" },
        { "250 ms", true, 0.25, "S" },
        { "2 sec", true, 2.0, "S" },
        { "inf dB", false, 0.0, "" },
        { "nan", false, 0.0, "" },
        { "1e999 Hz", false, 0.0, "" },   // overflows: not a finite number
        { "+6.0 dB", true, 6.0, "DB" },
        { ".5", true, 0.5, "" },
        { "3e2x", true, 300.0, "X" },
        { "12 st", true, 12.0, "ST" },
        { "OFF", false, 0.0, "" },
    };
    for (const auto& c : cases)
    {
        const auto p = parseDisplayValue (c.text);
        EXPECT_EQ (p.ok, c.ok) << c.text;
        // Value and unit in the failing rows are only fillers and are not compared.
        if (c.ok)
        {
            EXPECT_DOUBLE_EQ (p.value, c.value) << c.text;
            EXPECT_EQ (p.unit, c.unit) << c.text;
        }
    }
}

TEST (TargetUnits, ResolutionAndTickLabels)
{
    // The resolution is the worth of the last printed digit in the base unit: 1.25 kHz ends in
    // hundredths of a kilohertz, which is 10 Hz. A text without a number gives 0.
    EXPECT_DOUBLE_EQ (displayResolution ("12.50 %"), 0.01);
    EXPECT_DOUBLE_EQ (displayResolution ("3 kHz"), 1000.0);
    EXPECT_DOUBLE_EQ (displayResolution ("1.25 kHz"), 10.0);
    EXPECT_DOUBLE_EQ (displayResolution ("-6.0 dB"), 0.1);
    EXPECT_DOUBLE_EQ (displayResolution ("250 ms"), 0.001);
    EXPECT_DOUBLE_EQ (displayResolution ("OFF"), 0.0);

    // The value is in base units, and the sample text supplies the style. Thus 0.25 s in the style
    // of 120 ms becomes 250 ms, a leading plus or x is kept, and trailing zeros go.
    struct Case { const char* text; double value; const char* label; };
    const Case cases[] = {
        { "0.98 kHz", 1000.0, "1 kHz" },
        { "+3.0 dB", 6.0, "+6 dB" },
        { "-0.4 dB", 0.0, "0 dB" },
        { "-0.4 dB", -0.0000001, "-0.000000 dB" },
        { "1.25 kHz", 1250.0, "1.25 kHz" },     // already shows it: unchanged
        { "x1.5", 2.0, "x2" },
        { "120 ms", 0.25, "250 ms" },
        { "OFF", 3.0, "OFF" },
        { "50%", 62.5, "62.5%" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tickLabel (c.text, c.value), c.label) << c.text;
}

TEST (TargetUnits, ProbingTextFunctions)
{
    const auto f = probeUnits (frequencyText);
    EXPECT_TRUE (f.readable);
    // The texts change from Hz to kHz on the way up, but both count as one unit.
    EXPECT_EQ (f.unit, "HZ");
    EXPECT_EQ (f.direction, 1);

    // OFF at 0 is skipped; falling values probe as direction -1.
    const auto falling = probeUnits ([] (double x) { return x == 0.0 ? juce::String ("OFF") : juce::String (10.0 - 10.0 * x, 1) + " dB"; });
    EXPECT_TRUE (falling.readable);
    EXPECT_EQ (falling.direction, -1);

    const TextFunction unreadable[] = {
        [] (double x) { return x < 0.5 ? juce::String (x * 900.0) + " Hz" : juce::String (x) + " s"; },  // two units
        [] (double x) { return juce::String (std::sin (x * 6.0)) + " dB"; },                            // not one way
        [] (double) { return juce::String ("5 dB"); },                                                 // flat
        [] (double x) { return x < 0.95 ? juce::String ("OFF") : juce::String (x); },                  // too few numbers
    };
    for (const auto& fn : unreadable)
        EXPECT_FALSE (probeUnits (fn).readable);
}

TEST (TargetUnits, PositionsLandInTheMiddleOfWhatPrintsTheValue)
{
    const auto pad = probeUnits (percentText);
    // The positions below mean something only for a readable probe, so the test stops here
    // otherwise.
    ASSERT_TRUE (pad.readable);
    EXPECT_NEAR (pad.positionOf (50.0), 0.5, 1.0e-6);
    EXPECT_NEAR (pad.positionOf (1.0), 0.01, 1.0e-6);
    // Beyond every shown value: the centre of the run that prints the end value.
    EXPECT_NEAR (pad.positionOf (150.0), 0.9975, 1.0e-6);
    // 0% prints from 0 up to 0.005, so its centre is 0.0025. In the same way 100% prints from
    // 0.995 to 1, which gives 0.9975.
    EXPECT_NEAR (pad.positionOf (-20.0), 0.0025, 1.0e-6);
    EXPECT_EQ (percentText (pad.positionOf (37.0)), "37%");
    EXPECT_DOUBLE_EQ (probeUnits (frequencyText).valueAt (-1.0), 20.0);   // clamped into 0..1
    auto off = probeUnits ([] (double x) { return x < 0.1 ? juce::String ("OFF") : juce::String (x * 10.0, 1) + " dB"; });
    ASSERT_TRUE (off.readable);
    // OFF has no number, so valueAt answers NaN and callers have to check for it.
    EXPECT_TRUE (std::isnan (off.valueAt (0.0)));
    EXPECT_NEAR (off.positionOf (-50.0), off.plateauCentre (0.1), 1.0e-9);   // the lowest number shown

    const auto f = probeUnits (frequencyText);
    for (const double hz : { 20.0, 100.0, 440.0, 1000.0, 5000.0, 20000.0 })
    {
        // Goes from value to position to text and back. At 20 Hz the 1% tolerance is only 0.2,
        // less than one printed step, so the text must read exactly 20.
        const auto shown = parseDisplayValue (frequencyText (f.positionOf (hz)));
        EXPECT_NEAR (shown.value, hz, hz * 0.01) << hz;
    }
}

TEST (TargetUnits, NiceTicks)
{
    // Wide ranges get ticks by decade, narrow ones an even step. minStep keeps ticks apart by what
    // the texts can show: no multiple of 0.1 lies between 2.51 and 2.59, so that list is empty.
    // The powers of ten may exceed maxRows, as 1..1000 shows with four ticks for a limit of 3.
    struct Case { double low, high; int maxRows; double minStep; std::vector<double> expected; };
    const Case cases[] = {
        { 20, 20000, 13, 1, { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 } },
        { 0, 1, 5, 0.01, { 0, 0.25, 0.5, 0.75, 1 } },
        { 0.2, 0.2, 13, 0, {} },
        { 1, 0, 13, 0, {} },
        { 50, 90, 5, 1, { 50, 60, 70, 80, 90 } },
        { 50, 90, 13, 1, { 50, 55, 60, 65, 70, 75, 80, 85, 90 } },
        { 50, 90, 99, 1, { 50, 55, 60, 65, 70, 75, 80, 85, 90 } },   // at most 13 rows
        { -6, 6, 1, 0.1, { -5, 0, 5 } },                              // at least 3 rows
        { 1, 1000, 3, 1, { 1, 10, 100, 1000 } },                      // too many: powers of ten only
        { 100, 1000, 13, 1, { 100, 150, 200, 300, 400, 500, 600, 800, 1000 } },
        { 2.51, 2.59, 13, 0.1, {} },                                   // nothing the texts can show
    };
    for (const auto& c : cases)
    {
        const auto ticks = niceTicks (c.low, c.high, c.maxRows, c.minStep);
        // Has to stop on a mismatch, since the loop indexes both lists with one counter.
        ASSERT_EQ (ticks.size(), c.expected.size()) << c.low << ".." << c.high;
        // The tolerance scales with the tick, and its fixed part keeps it above zero when the tick
        // is 0.
        for (size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR (ticks[i], c.expected[i], std::abs (c.expected[i]) * 1.0e-12 + 1.0e-12);
    }
    EXPECT_TRUE (niceTicks (std::nan (""), 1, 5, 0).empty());
    EXPECT_TRUE (niceTicks (0, std::numeric_limits<double>::infinity(), 5, 0).empty());
    // Values that should be zero are exactly zero.
    const auto around = niceTicks (-0.3, 0.3, 7, 0.1);
    // Compares exactly. Adding 0.1 three times to -0.3 can leave a tiny remainder, which would
    // pass the tolerance above but print as a signed near-zero label.
    EXPECT_NE (std::find (around.begin(), around.end(), 0.0), around.end());
}
