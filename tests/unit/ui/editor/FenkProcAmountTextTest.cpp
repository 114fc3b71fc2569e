/*
 * Checks the conversion between a 0..1 knob value and its display text, whose unit and range
 * depend on a numeric type, in both directions. Two tables drive it, and a failing row prints its
 * type and input; the seconds parser beneath the typed texts is checked on its own.
 */
#include "ui/editor/FenkProcAmountText.h"

#include <gtest/gtest.h>

TEST (ProcAmountText, ValueTextsByType)
{
    // Type 3 runs from 2 to 65, so 7.0 is clamped to 65 and NaN gives the low end. Type 7 falls as
    // the knob rises and stops at 0.02.
    const struct
    {
        int type;
        double value;
        bool x10;
        const char* text;
    } cases[] = {
        { 3, 0.0, false, "2 lvl" },      { 3, 1.0, false, "65 lvl" },    { 3, 7.0, false, "65 lvl" },
        { 4, 0.5, false, "250 ms" },     { 4, 1.0, false, "500 ms" },    { 5, 0.5, false, "+0.00" },
        { 5, 0.0, false, "-3.00" },      { 5, 1.0, false, "+3.00" },     { 7, 0.5, false, "+/-0.50" },
        { 7, 1.0, false, "+/-0.02" },    { 8, 0.0, false, "20 ms" },     { 8, 1.0, false, "2.02 s" },
        { 9, 0.5, false, "x1.00" },      { 9, 0.5, true, "x10.00" },     { 10, 0.25, false, "-0.50" },
        { 10, 1.0, false, "+1.00" },     { 1, 0.37, false, "0.37" },     { 0, -4.0, false, "0.00" },
        { 3, std::nan (""), false, "2 lvl" },
    };
    for (const auto& k : cases)
        EXPECT_EQ (fenkProcAmountText (k.type, k.value, k.x10), juce::String (k.text)) << k.type << " " << k.value;
}

TEST (ProcAmountText, TypedTextsGiveKnobValues)
{
    // The inverse mapping: "10" for type 3 is (10 - 2) / 63. For type 7, "0" is raised to 0.02 and
    // gives 0.98.
    const struct
    {
        int type;
        const char* text;
        bool x10;
        double value;
    } cases[] = {
        { 3, "10", false, 8.0 / 63.0 },  { 3, "99 lvl", false, 1.0 },   { 3, "0", false, 0.0 },
        { 4, "250 ms", false, 0.5 },     { 4, "0.1 s", false, 0.2 },    { 4, "100", false, 0.2 },
        { 5, "+1.5", false, 0.75 },      { 5, "-3", false, 0.0 },       { 7, "+/-0.5", false, 0.5 },
        { 7, "0", false, 0.98 },         { 8, "1.02 s", false, 0.5 },   { 9, "x1", false, 0.5 },
        { 9, "10", true, 0.5 },          { 10, "0", false, 0.5 },       { 2, "0.3", false, 0.3 },
        { 9, "abc", false, 0.0 },        { 10, "nan", false, 0.5 },
    };
    for (const auto& k : cases)
        EXPECT_NEAR (fenkProcAmountFromText (k.type, k.text, k.x10), k.value, 1.0e-6) << k.type << " " << k.text;

    // Unit case and outer spaces don't matter, and a bare number counts as milliseconds.
    EXPECT_FLOAT_EQ (fenkParseSeconds (" 2 S "), 2.0f);
    EXPECT_FLOAT_EQ (fenkParseSeconds ("40ms"), 0.04f);
    EXPECT_FLOAT_EQ (fenkParseSeconds ("15"), 0.015f);
}
