/*
 * Feeds fenktext's number readers literal strings and juce::ValueTree properties, and checks both
 * the values they give and the way they signal failure. The decimal reader answers unusable text
 * with an empty optional, the int reader with 0, and the property readers with the fallback the
 * caller passes in. The tests share no state, so a failing row points straight at one reader and
 * one input.
 */
#include <gtest/gtest.h>

#include "modulation/FenkTextNumbers.h"

#include <limits>

TEST (TextNumbers, LeadingDecimalRefusesNonNumbers)
{
    // An exponent without digits is dropped and the number before it still counts, so "7e+" reads
    // as 7. "0x10" stops at the x and gives 0.0. "1e999" does not fit a double and is refused, not
    // returned as infinity.
    const struct { const char* text; bool has; double v; } cases[] = {
        { "0.5", true, 0.5 },     { "  -2.5e1x", true, -25.0 }, { "+.5", true, 0.5 },
        { "3.", true, 3.0 },      { "1e", true, 1.0 },          { "7e+", true, 7.0 },
        { "abc", false, 0 },      { "", false, 0 },             { ".", false, 0 },
        { "-", false, 0 },        { "nan", false, 0 },          { "inf", false, 0 },
        { "-infinity", false, 0 },{ "1e999", false, 0 },        { "0x10", true, 0.0 },
    };
    for (const auto& c : cases)
    {
        const auto r = fenktext::readLeadingDecimal (c.text);
        // Has to be an ASSERT: dereferencing an empty optional below would be undefined behaviour.
        ASSERT_EQ (r.has_value(), c.has) << c.text;
        if (c.has)
        {
            EXPECT_DOUBLE_EQ (*r, c.v) << c.text;
        }
    }
}

TEST (TextNumbers, LeadingIntFollowsAtoiAndSaturates)
{
    const struct { const char* text; int v; } cases[] = {
        { "12", 12 }, { " -3x", -3 }, { "1.9", 1 }, { "x", 0 }, { "+4", 4 },
        { " 5", 5 }, { "\t2", 2 }, { "\n\r -7", -7 },
        // Long enough that the trimmed copy lives on the heap (a reader that
        // kept a pointer into it read freed memory).
        { "                                                                 42", 42 },
        { "99999999999999999999", std::numeric_limits<int>::max() },
        { "-99999999999999999999", std::numeric_limits<int>::min() },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fenktext::readLeadingInt (c.text), c.v) << c.text;
}

TEST (TextNumbers, PropertiesFallBackOnMissingAndNonFinite)
{
    juce::ValueTree t ("r");
    t.setProperty ("i", 7, nullptr);
    // The cast binds tighter than the shift, so the shift runs in 64 bits and gives 1099511627776,
    // far above the int maximum.
    t.setProperty ("big", (juce::int64) 1 << 40, nullptr);
    t.setProperty ("d", 2.75, nullptr);
    t.setProperty ("nan", std::numeric_limits<double>::quiet_NaN(), nullptr);
    t.setProperty ("s", "250", nullptr);
    t.setProperty ("sNan", "nan", nullptr);
    t.setProperty ("sBad", "abc", nullptr);

    EXPECT_EQ (fenktext::readIntProperty (t, "i", -1), 7);
    EXPECT_EQ (fenktext::readIntProperty (t, "missing", -1), -1);
    EXPECT_EQ (fenktext::readIntProperty (t, "big", -1), std::numeric_limits<int>::max());
    EXPECT_EQ (fenktext::readIntProperty (t, "d", -1), 2);
    EXPECT_EQ (fenktext::readIntProperty (t, "nan", -1), -1);
    EXPECT_EQ (fenktext::readIntProperty (t, "s", -1), 250);
    EXPECT_EQ (fenktext::readIntProperty (t, "sNan", -1), -1);
    // Text without a number yields the fallback here, whereas readLeadingInt gives 0 for "x".
    EXPECT_EQ (fenktext::readIntProperty (t, "sBad", -1), -1);

    EXPECT_DOUBLE_EQ (fenktext::readDoubleProperty (t, "d", 2.0), 2.75);
    EXPECT_DOUBLE_EQ (fenktext::readDoubleProperty (t, "i", 2.0), 7.0);
    EXPECT_DOUBLE_EQ (fenktext::readDoubleProperty (t, "nan", 2.0), 2.0);
    EXPECT_DOUBLE_EQ (fenktext::readDoubleProperty (t, "s", 2.0), 250.0);
    EXPECT_DOUBLE_EQ (fenktext::readDoubleProperty (t, "sNan", 2.0), 2.0);
    EXPECT_DOUBLE_EQ (fenktext::readDoubleProperty (t, "missing", 2.0), 2.0);
}
