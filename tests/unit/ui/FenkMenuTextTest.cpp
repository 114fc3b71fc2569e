/*
 * Pins down how menu texts are put into capitals while units and factors keep their own spelling.
 * A table of single words goes through fenkUpperMenuWord, a table of whole texts through
 * fenkUpperMenuText, and fenkCanonicalUnit is asked directly for the spelling of a unit.
 */
#include "ui/foundation/FenkMenuText.h"

#include <gtest/gtest.h>

TEST (FenkMenuText, WordsAreUpperCasedExceptUnitsAndFactors)
{
    // A number in front decides for some units: "10db" becomes "10dB", but "db" alone counts as a
    // plain word and becomes "DB".
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        { "delay", "DELAY" },       { "10db", "10dB" },         { "2.5khz", "2.5kHz" },  { "HZ", "Hz" },
        { "4X", "4x" },             { "x2", "x2" },             { "X2.5", "x2.5" },      { "V1.2", "v1.2" },
        { "ms", "ms" },             { "s", "s" },               { "st", "st" },          { "ct", "ct" },
        { "db", "DB" },             { "MS", "MS" },             { "-12dB", "-12dB" },    { "(10MS)", "(10ms)" },
        { "(10ms)", "(10ms)" },     { "St", "ST" },             { "x", "X" },            { "v", "V" },
        { "va", "VA" },             { "3rd", "3RD" },           { "", "" },              { "--", "--" },
        { "1/4", "1/4" },           { "12.5", "12.5" },         { "lfo", "LFO" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fenkUpperMenuWord (juce::String::fromUTF8 (c.in)), juce::String::fromUTF8 (c.out)) << c.in;
}

TEST (FenkMenuText, TextsAreSplitAtSpacesTabsNewlinesAndSlashes)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        { "Sync 1/4 (10ms)", "SYNC 1/4 (10ms)" },
        { "+3 st", "+3 st" },
        { "+3 St", "+3 ST" },
        { "LFO 2x", "LFO 2x" },
        { "10db", "10dB" },
        { "(10MS)", "(10ms)" },
        { "db", "DB" },
        { "-12dB", "-12dB" },
        { "rate/10hz", "RATE/10Hz" },
        { "a\tb\nc", "A\tB\nC" },
        { "  two  spaces ", "  TWO  SPACES " },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fenkUpperMenuText (c.in), juce::String (c.out)) << c.in;
}

TEST (FenkMenuText, CanonicalUnits)
{
    EXPECT_STREQ (fenkCanonicalUnit ("kHz", false), "kHz");
    EXPECT_STREQ (fenkCanonicalUnit ("KHZ", false), "kHz");
    // The flag changes the match: "db" finds nothing with false and "DB" finds "dB" with true,
    // while "KHZ" is found even with false.
    EXPECT_EQ (fenkCanonicalUnit ("db", false), nullptr);
    EXPECT_STREQ (fenkCanonicalUnit ("DB", true), "dB");
    EXPECT_STREQ (fenkCanonicalUnit ("Ms", true), "ms");
    // Null means that no unit matched, so the result needs a test before it is used as text.
    EXPECT_EQ (fenkCanonicalUnit ("S", true), nullptr);
    EXPECT_EQ (fenkCanonicalUnit ("", true), nullptr);
}
