/*
 * Checks the text shown for parameter values, and the numbers read back from typed text, against
 * tables of literal expectations. Formatter and parser rows are evaluated while their table is
 * built; a loop then compares them, so a wrong row is reported by its label and the others still
 * run. Some functions work on a normalised 0 to 1 position (cutoff, rate, fixed frequency,
 * harmonic) and others on a plain value in its own unit, so a row's input has to suit its
 * function. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>
#include "state/FenkValueText.h"
#include "modulation/FenkEnvTime.h"

using namespace fenktext;

namespace
{
// The formatter has already run by the time a row exists, so got holds finished text. The label in
// what is printed only on a mismatch.
struct TextCase { const char* what; juce::String got; const char* expected; };
}

TEST (ValueText, FormatFunctions)
{
    // Many rows sit where the text changes form. Ties round to even: 2.5 cents reads +2 and 0.125
    // reads 12%. Tiny negative values must not leave a minus sign: -4.0e-7 dB reads 0.0 dB and
    // -0.4 cents reads +0. The unit and decimals are chosen before rounding, so 0.9996 s still
    // reads 1000 ms and 9.999 s reads 10.00 s, while 10 s gets one decimal. Note names clamp to
    // 0..127, so 200 reads G9, and cents count from the nearest note, so 47.75 reads C3 -25c.
    const TextCase cases[] = {
        { "cutoff 0", formatCutoff (0.0f), "20 Hz" },
        { "cutoff 0.5", formatCutoff (0.5f), "632.456 Hz" },
        { "cutoff 1", formatCutoff (1.0f), "20000 Hz" },
        { "dB 0", formatSignedDb (0.0f), "0.0 dB" },
        { "dB +", formatSignedDb (1.5f), "+1.5 dB" },
        { "dB -", formatSignedDb (-6.0f), "-6.0 dB" },
        { "dB noise", formatSignedDb (4.0e-7f), "0.0 dB" },
        { "dB neg noise", formatSignedDb (-4.0e-7f), "0.0 dB" },
        { "st 0", formatPitchSemitones (0.0f), "+0.0 st" },
        { "st noise", formatPitchSemitones (-1.0e-6f), "+0.0 st" },
        { "st -12", formatPitchSemitones (-12.0f), "-12.0 st" },
        { "shift 0", formatShiftSemitones (0.0f), "0.00 st" },
        { "shift 7", formatShiftSemitones (7.0f), "+7.00 st" },
        { "cents 0", formatSignedCents (0.0f), "+0 ct" },
        { "cents -0.4", formatSignedCents (-0.4f), "+0 ct" },
        { "cents 2.5", formatSignedCents (2.5f), "+2 ct" },
        { "cents -50", formatSignedCents (-50.0f), "-50 ct" },
        { "glide 0.08", formatGlideTime (0.08f), "80 ms" },
        { "glide 1", formatGlideTime (1.0f), "1.00 s" },
        { "decay 20.5", formatDecayTime (20.5f), "INF" },
        { "decay 0.25", formatDecayTime (0.25f), "250 ms" },
        { "decay 12", formatDecayTime (12.0f), "12.0 s" },
        { "fixed 0", formatFixedFreq (0.0f), "OFF" },
        { "fixed 0.25", formatFixedFreq (0.25f), "10 Hz" },
        { "fixed 0.5", formatFixedFreq (0.5f), "100 Hz" },
        { "fixed 0.75", formatFixedFreq (0.75f), "1.00 kHz" },
        { "fixed 1", formatFixedFreq (1.0f), "10.00 kHz" },
        { "fixed 0.1", formatFixedFreq (0.1f), "2.5 Hz" },
        { "harmonic 0.05", formatHarmonicNumber (0.05f), "4" },
        { "harmonic 0.2", formatHarmonicNumber (0.2f), "14" },
        { "harmonic 0.45", formatHarmonicNumber (0.45f), "29" },
        { "rate 0", formatRate (0.0f), "0.05 Hz" },
        { "rate 0.3", formatRate (0.3f), "0.60 Hz" },
        { "rate 1", formatRate (1.0f), "200.00 Hz" },
        { "bass 39", formatBassMono (39.0f), "OFF" },
        { "bass 120", formatBassMono (120.4f), "120 Hz" },
        { "gate -80", formatGateDb (-80.0f), "OFF" },
        { "gate -12", formatGateDb (-12.0f), "-12.0 dB" },
        { "glideMs 0", formatGlideMs (0.0f), "OFF" },
        { "glideMs 0.06", formatGlideMs (0.06f), "60 ms" },
        { "limiter 80", formatLimiterRelease (80.0f), "80.0 ms" },
        { "limiter 250", formatLimiterRelease (250.4f), "250 ms" },
        { "percent 1", formatPercent (1.0f), "100%" },
        { "percent even 0.125", formatPercentEven (0.125f), "12%" },
        { "hundredths even", formatHundredths (0.125f), "12" },
        { "hz decimals 0.5", formatHzWithDecimals (0.5f), "0.50 Hz" },
        { "hz decimals 15", formatHzWithDecimals (15.0f), "15.0 Hz" },
        { "hz decimals 150", formatHzWithDecimals (150.0f), "150 Hz" },
        { "hz whole", formatWholeHz (12000.0f), "12000 Hz" },
        { "hz or khz 20000", formatHzOrKhz (20000.0f), "20.0 kHz" },
        { "hz or khz 1000", formatHzOrKhz (1000.0f), "1000 Hz" },
        { "multiplier", formatMultiplier (1.0f), "x1.00" },
        { "bits", formatBits (12.0f), "12.0 bit" },
        { "times", formatTimesSuffix (1.0f), "1.0x" },
        { "ms plain", formatMilliseconds (20.0f), "20 ms" },
        { "as ms", formatAsMilliseconds (0.25f), "250 ms" },
        { "short", formatShortTime (0.15f), "150 ms" },
        { "short s", formatShortTime (1.5f), "1.50 s" },
        { "db plain", formatDb (0.0f), "0.0 dB" },
        { "octave off", formatOctaveOrOff (-1), "OFF" },
        { "octave 3", formatOctaveOrOff (3), "3" },
        { "note with cents 48", formatNoteWithCents (48.0f), "C3" },
        { "note with cents 48.25", formatNoteWithCents (48.25f), "C3 +25c" },
        { "note with cents 47.75", formatNoteWithCents (47.75f), "C3 -25c" },
        { "note -3", midiNoteName (-3), "C-1" },
        { "note 60", midiNoteName (60), "C4" },
        { "note 69", midiNoteName (69), "A4" },
        { "note 200", midiNoteName (200), "G9" },
        { "seconds 0.2504", formatSeconds (0.2504f), "250 ms" },
        { "seconds 0.9996", formatSeconds (0.9996f), "1000 ms" },
        { "seconds 1", formatSeconds (1.0f), "1.00 s" },
        { "seconds 9.999", formatSeconds (9.999f), "10.00 s" },
        { "seconds 10", formatSeconds (10.0f), "10.0 s" },
        { "times two", formatTimesTwoDecimals (1.0f), "1.00x" },
        { "plain hz", formatPlainHz (1000.0f), "1000 Hz" },
    };
    // The whole text has to match, with its spaces, sign and decimals. EXPECT instead of ASSERT
    // keeps the loop going, so one run lists all mismatching rows.
    for (const auto& c : cases)
        EXPECT_EQ (c.got, juce::String (c.expected)) << c.what;
}

// Parsers undo the formatters' curves and clamp to the parameter's range. A cutoff of 1000 Hz
// gives ln(50) / ln(1000) = 0.5663, and 5 Hz lies below the 20 Hz bottom, so it gives 0. A fixed
// frequency of 1k gives log10(1000) / 4 = 0.75. A bare time is in milliseconds, so 250 becomes
// 0.25 s, and the unit letter may be upper or lower case.
TEST (ValueText, ParseFunctions)
{
    // A tolerance of 0 asks for the exact float; the wider ones allow for rounding in the division
    // or logarithm behind the value.
    struct Case { const char* what; float got; float expected; float tolerance; };
    // Words map to the value that the formatter shows as that word: INF gives a decay of 20.5 and
    // OFF gives a gate of -80. Text without a usable number gives 0, and so do nan, inf and the
    // overflowing 1e999, which keeps non-finite values out of the parameters. parsePercentFraction
    // stops at 1 for 150, while parsePercent lets 150% through as 1.5. The limiter release is held
    // in milliseconds, so 0.5 s gives 500.
    const Case cases[] = {
        { "time bare", parseTime ("250"), 0.25f, 1e-6f },
        { "time ms", parseTime ("250 ms"), 0.25f, 1e-6f },
        { "time s", parseTime ("2 s"), 2.0f, 0.0f },
        { "time S", parseTime ("2S"), 2.0f, 0.0f },
        { "time 1.5 s", parseTime ("1.5 s"), 1.5f, 0.0f },
        { "time junk", parseTime ("abc"), 0.0f, 0.0f },
        { "cutoff 1000", parseCutoff ("1000"), 0.5663f, 1e-4f },
        { "cutoff 20000", parseCutoff ("20000"), 1.0f, 1e-6f },
        { "cutoff 5", parseCutoff ("5"), 0.0f, 0.0f },
        { "cutoff junk", parseCutoff ("loud"), 0.0f, 0.0f },
        { "percent 50", parsePercentFraction ("50"), 0.5f, 1e-6f },
        { "percent 150", parsePercentFraction ("150"), 1.0f, 0.0f },
        { "decay inf", parseDecayTime ("inf"), 20.5f, 0.0f },
        { "decay INF", parseDecayTime (" INF "), 20.5f, 0.0f },
        { "decay 0.5", parseDecayTime ("0.5"), 0.5f, 0.0f },
        { "decay 0.02", parseDecayTime ("0.02"), 0.00002f, 1e-9f },
        { "decay 40", parseDecayTime ("40"), 40.0f, 0.0f },
        { "decay 250 ms", parseDecayTime ("250 ms"), 0.25f, 1e-6f },
        { "note cents +", parseNoteWithCents ("C3 +25c"), 48.25f, 1e-4f },
        { "note cents -", parseNoteWithCents ("C3 -25c"), 48.0f, 0.0f },
        { "note cents number", parseNoteWithCents ("52.5"), 52.5f, 0.0f },
        { "note cents sharp", parseNoteWithCents ("c#4"), 61.0f, 0.0f },
        { "harmonic 64", parseHarmonicNumber ("64"), 1.0f, 0.0f },
        { "harmonic 1", parseHarmonicNumber ("1"), 0.0f, 0.0f },
        { "rate 0.6", parseRate ("0.60 Hz"), 0.3f, 1e-3f },
        { "fixed 1k", parseFixedFreq ("1k"), 0.75f, 1e-6f },
        { "fixed 0.5", parseFixedFreq ("0.5"), 0.0f, 0.0f },
        { "fixed off", parseFixedFreq ("Off"), 0.0f, 0.0f },
        { "fixed 1.00 kHz", parseFixedFreq ("1.00 kHz"), 0.75f, 1e-6f },
        { "bass off", parseBassMono ("OFF"), 0.0f, 0.0f },
        { "bass 120", parseBassMono ("120 Hz"), 120.0f, 0.0f },
        { "limiter s", parseLimiterRelease ("0.5 s"), 500.0f, 1e-3f },
        { "limiter ms", parseLimiterRelease ("80 ms"), 80.0f, 0.0f },
        { "cents", parseSignedCents ("+12 ct"), 12.0f, 0.0f },
        { "cents clamp", parseSignedCents ("-500"), -100.0f, 0.0f },
        { "plain", parsePlainNumber ("  1500 Hz"), 1500.0f, 0.0f },
        { "plain nan", parsePlainNumber ("nan"), 0.0f, 0.0f },
        { "plain inf", parsePlainNumber ("inf"), 0.0f, 0.0f },
        { "plain overflow", parsePlainNumber ("1e999"), 0.0f, 0.0f },
        { "multiplier", parseMultiplier ("x1.50"), 1.5f, 0.0f },
        { "khz", parseHzOrKhz ("20.0 kHz"), 20000.0f, 0.0f },
        { "percent", parsePercent ("150%"), 1.5f, 0.0f },
        { "gate off", parseGateDb ("OFF"), -80.0f, 0.0f },
    };
    // A NaN or infinite result fails here whatever the tolerance, because its distance from a
    // finite expectation never compares as small enough.
    for (const auto& c : cases)
        EXPECT_NEAR (c.got, c.expected, c.tolerance) << c.what;
}

// A note is (octave + 1) * 12 plus its semitone, so f#4 is 5 * 12 + 6 = 66. Results are held to
// 0..127: B9 would be 131 and becomes 127, and a twenty-digit number must saturate instead of
// wrapping.
TEST (ValueText, NoteNumbers)
{
    struct Case { const char* text; bool parses; int note; };
    // Spaces around the text are accepted, but one between letter and octave is not. A letter
    // needs an octave, so F alone does not parse.
    const Case cases[] = {
        { "f#4", true, 66 }, { "C4", true, 60 }, { "D#3", true, 51 }, { "C-1", true, 0 },
        { "G9", true, 127 }, { "B9", true, 127 }, { "200", true, 127 }, { "-5", true, 0 },
        { " 64 ", true, 64 }, { "99999999999999999999", true, 127 },
        { "H4", false, 0 }, { "F", false, 0 }, { "F#x", false, 0 }, { "", false, 0 }, { "C 4", false, 0 },
    };
    for (const auto& c : cases)
    {
        // No expected note is -1, so a parser that returns true without writing its result is
        // caught below.
        int note = -1;
        EXPECT_EQ (parseNoteNumber (c.text, note), c.parses) << c.text;
        // After a failed parse the content of note is left open, so nothing is asserted about it.
        if (c.parses)
        {
            EXPECT_EQ (note, c.note) << c.text;
        }
        // The fallback is 60, which is also C4; only the rows that do not parse show that it is
        // used.
        EXPECT_EQ (parseNoteNumberOr60 (c.text), c.parses ? c.note : 60) << c.text;
    }

    // Octaves run from 0 to 10 with -1 for OFF. Text without a number means OFF, 42 is cut to 10,
    // and -7 ends at -1.
    EXPECT_EQ (parseOctaveOrOff ("off"), -1);
    EXPECT_EQ (parseOctaveOrOff ("Oct"), -1);
    EXPECT_EQ (parseOctaveOrOff ("3"), 3);
    EXPECT_EQ (parseOctaveOrOff ("42"), 10);
    EXPECT_EQ (parseOctaveOrOff ("-7"), -1);
}

// The first twentieth of the knob is OFF, stored as 0 Hz, and the rest covers 40 to 500 Hz. The
// mapping jumps at 0.05: 0.049 gives 0, 0.05 gives 40, and no position yields a value in between.
// Going back, 39 Hz therefore lands on 0.
TEST (ValueText, BassMonoMapping)
{
    EXPECT_EQ (bassMonoFrom0to1 (0.0f), 0.0f);
    EXPECT_EQ (bassMonoFrom0to1 (0.049f), 0.0f);
    EXPECT_NEAR (bassMonoFrom0to1 (0.05f), 40.0f, 1e-4f);
    EXPECT_NEAR (bassMonoFrom0to1 (1.0f), 500.0f, 1e-3f);
    EXPECT_EQ (bassMonoTo0to1 (39.0f), 0.0f);
    EXPECT_NEAR (bassMonoTo0to1 (40.0f), 0.05f, 1e-6f);
    EXPECT_NEAR (bassMonoTo0to1 (500.0f), 1.0f, 1e-6f);
    // The round trip starts at 0.05 because lower positions all collapse to 0 and cannot come
    // back. Adding 0.05f repeatedly gathers rounding error, so the loop may miss 1.0 itself; that
    // end is checked separately above.
    for (float t = 0.05f; t <= 1.0f; t += 0.05f)
        EXPECT_NEAR (bassMonoTo0to1 (bassMonoFrom0to1 (t)), t, 1e-5f);
}

// The argument sets only the shortest time; the other fields are fixed. With skew 0.16 the middle
// of the knob is 0.001 + 29.999 * 0.5^(1 / 0.16), about 0.395 s, so short times get most of the
// travel. Changing the end or the skew would move what a stored normalised position means.
TEST (ValueText, EnvTimeRange)
{
    const auto r = makeEnvTimeRange (0.001f);
    EXPECT_EQ (r.start, 0.001f);
    EXPECT_EQ (r.end, 30.0f);
    // An interval of 0 means no snapping, so times stay continuous.
    EXPECT_EQ (r.interval, 0.0f);
    EXPECT_EQ (r.skew, 0.16f);
    EXPECT_FALSE (r.symmetricSkew);
    // A start of 0 is allowed too and must not be raised to a minimum.
    EXPECT_EQ (makeEnvTimeRange (0.0f).start, 0.0f);
}
