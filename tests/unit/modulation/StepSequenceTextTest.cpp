/*
 * Pins the text form of ModStepSequence in both directions. The text holds seven fields split by
 * semicolons: steps, direction, rotation, values, probabilities, generator and lock, with commas
 * inside the two lists. The tests go from exact written text, through reading of short,
 * out-of-range and malformed text, to a randomised round trip. The small helpers build lists and
 * pick fields apart, so that expectations need not spell out long strings.
 */
#include <gtest/gtest.h>

#include "modulation/FenkModStepSequence.h"

namespace
{
// Joins without a trailing comma, so 16 items give 15 commas, just as the written lists must.
juce::String repeat (const char* item, int count)
{
    juce::StringArray parts;
    for (int i = 0; i < count; ++i)
        parts.add (item);
    return parts.joinIntoString (",");
}

// Empty entries between two commas count too, so this measures places in the list, not numbers.
int fieldCount (const juce::String& list)
{
    juce::StringArray parts;
    parts.addTokens (list, ",", "");
    return parts.size();
}

// An index past the last field gives an empty string, so a missing field fails the comparison
// instead of reading out of bounds.
juce::String field (const juce::String& text, int index)
{
    juce::StringArray parts;
    parts.addTokens (text, ";", "");
    return parts[index];
}
} // namespace

TEST (StepSequenceText, DefaultSequenceText)
{
    const auto text = ModStepSequence::write (ModStepSequence());
    EXPECT_EQ (text, "8;0;0;" + repeat ("0", 16) + ";" + repeat ("1", 16) + ";0;0");
    EXPECT_EQ (ModStepSequence::read (text), ModStepSequence());
}

TEST (StepSequenceText, WrittenCountFollowsStepsAndLastNonDefaultStep)
{
    // A changedIndex of -1 leaves the steps at their defaults. The expected count is the largest
    // of 16, steps and last changed index + 1, cut to 64: index 20 with 8 steps gives 21.
    struct Case { int steps; int changedIndex; float value; float probability; int expected; };
    const Case cases[] = {
        { 40, -1, 0.0f, 1.0f, 40 },   // every step played is written
        { 8, 20, 0.25f, 1.0f, 21 },   // a value beyond the steps is kept
        { 8, 30, 0.0f, 0.5f, 31 },    // so is a probability
        { 8, 10, 0.5f, 1.0f, 16 },    // never fewer than 16
        { 70, 63, 1.0f, 1.0f, 64 },   // an out-of-range count writes at most 64
        { 0, -1, 0.0f, 1.0f, 16 },
    };
    for (const auto& c : cases)
    {
        ModStepSequence s;
        s.steps = c.steps;
        // Without this check -1 would become a huge size_t and index far outside the arrays.
        if (c.changedIndex >= 0)
        {
            s.values[(size_t) c.changedIndex] = c.value;
            s.probabilities[(size_t) c.changedIndex] = c.probability;
        }
        const auto text = ModStepSequence::write (s);
        EXPECT_EQ (fieldCount (field (text, 3)), c.expected) << text;
        EXPECT_EQ (fieldCount (field (text, 4)), c.expected) << text;
    }
}

TEST (StepSequenceText, NumbersUseTheShortestSixDigitForm)
{
    ModStepSequence s;
    s.values[0] = 0.5f;
    s.values[1] = -1.0f / 3.0f;
    s.values[2] = 1.0f;
    s.values[3] = 1.0e-7f;
    s.values[4] = -0.0f;
    s.probabilities[0] = 0.25f;
    s.rotation = -5;
    s.direction = 2;
    s.generator = 4;
    s.lock = true;
    const auto text = ModStepSequence::write (s);
    // Six significant digits turn -1/3 into -0.333333, and whole numbers drop their decimal point.
    EXPECT_TRUE (text.startsWith ("8;2;-5;0.5,-0.333333,1,1e-07,"));
    EXPECT_TRUE (field (text, 4).startsWith ("0.25,1,"));
    EXPECT_TRUE (text.endsWith (";4;1"));
}

TEST (StepSequenceText, ReadingClampsAndFallsBackFieldByField)
{
    {
        // Steps and direction are held to their ranges, while rotation keeps its sign and size.
        // Entries missing from a list stay at value 0 and probability 1.
        const auto s = ModStepSequence::read ("70;9;-3;0;1");
        EXPECT_EQ (s.steps, 64);
        EXPECT_EQ (s.direction, ModStepSequence::randomValues);
        EXPECT_EQ (s.rotation, -3);
        EXPECT_EQ (s.values[0], 0.0f);
        EXPECT_EQ (s.probabilities[0], 1.0f);
        EXPECT_EQ (s.generator, 0);
        EXPECT_FALSE (s.lock);
    }
    {
        // Five fields are an older text: generator and lock keep their defaults.
        const auto s = ModStepSequence::read ("4;1;2;2.5,-7,0.5;-1,0.3,9");
        // Values are held to -1..1 and probabilities to 0..1. The fourth step is in neither list,
        // so it shows the defaults.
        EXPECT_EQ (s.steps, 4);
        EXPECT_EQ (s.values[0], 1.0f);
        EXPECT_EQ (s.values[1], -1.0f);
        EXPECT_EQ (s.values[2], 0.5f);
        EXPECT_EQ (s.values[3], 0.0f);
        EXPECT_EQ (s.probabilities[0], 0.0f);
        EXPECT_FLOAT_EQ (s.probabilities[1], 0.3f);
        EXPECT_EQ (s.probabilities[2], 1.0f);
        EXPECT_EQ (s.probabilities[3], 1.0f);
    }
    {
        // 80 values: only the first 64 count; generator and lock clamp.
        const auto s = ModStepSequence::read ("8;0;0;" + repeat ("0.5", 80) + ";" + repeat ("1", 80) + ";99;7");
        EXPECT_EQ (s.values[63], 0.5f);
        EXPECT_EQ (s.generator, 5);
        EXPECT_TRUE (s.lock);
    }
    {
        // Non-finite numbers keep the default; text that is no number reads as 0.
        const auto s = ModStepSequence::read ("-5;x;2147483648999;nan,-inf,abc,,0.25;inf,NaN,zz;3;1");
        EXPECT_EQ (s.steps, 1);
        EXPECT_EQ (s.direction, 0);
        EXPECT_EQ (s.rotation, 2147483647);   // saturates instead of wrapping
        EXPECT_EQ (s.values[0], 0.0f);
        EXPECT_EQ (s.values[1], 0.0f);
        // The empty fourth entry keeps its place, so 0.25 lands at index 4, not 3.
        EXPECT_EQ (s.values[4], 0.25f);
        EXPECT_EQ (s.probabilities[0], 1.0f);
        EXPECT_EQ (s.probabilities[1], 1.0f);
        // Probabilities tell the two rules apart, because their default is 1: NaN keeps 1 but zz
        // reads as 0. For values both outcomes are 0.
        EXPECT_EQ (s.probabilities[2], 0.0f);
        EXPECT_EQ (s.generator, 3);
    }
    // A text that stops before the probabilities, such as 8;0;0;0, is dropped as a whole, so its
    // valid leading fields are not used either.
    for (const char* broken : { "", "8;0;0;0", "garbage", ";;;" })
        EXPECT_EQ (ModStepSequence::read (broken), ModStepSequence()) << broken;
}

TEST (StepSequenceText, WriteReadWriteIsStableForAnySequence)
{
    // The fixed seed repeats the same 200 sequences on each run, so a failure can be reproduced.
    juce::Random random (7);
    for (int round = 0; round < 200; ++round)
    {
        ModStepSequence s;
        s.steps = 1 + random.nextInt (64);
        s.direction = random.nextInt (4);
        // Draws from the full int range, negatives included, because rotation has to come back
        // unclamped.
        s.rotation = random.nextInt() ;
        s.generator = random.nextInt (6);
        s.lock = random.nextBool();
        const int touched = random.nextInt (64);
        for (int i = 0; i < touched; ++i)
        {
            const auto k = (size_t) random.nextInt (64);
            s.values[k] = random.nextFloat() * 2.0f - 1.0f;
            s.probabilities[k] = random.nextFloat();
        }
        // Edge values survive exactly.
        s.values[0] = -1.0f;
        // Set after the random loop, which may also hit index 0 and would overwrite these.
        s.probabilities[0] = 0.0f;

        const auto text = ModStepSequence::write (s);
        const auto back = ModStepSequence::read (text);
        // The first write rounds to six digits, so back may differ slightly from s. Writing it
        // again must change nothing more, or saved text would drift with each load.
        EXPECT_EQ (ModStepSequence::write (back), text);
        EXPECT_EQ (ModStepSequence::read (ModStepSequence::write (back)), back);
        EXPECT_EQ (back.steps, s.steps);
        EXPECT_EQ (back.direction, s.direction);
        EXPECT_EQ (back.rotation, s.rotation);
        EXPECT_EQ (back.generator, s.generator);
        EXPECT_EQ (back.lock, s.lock);
        EXPECT_EQ (back.values[0], -1.0f);
        EXPECT_EQ (back.probabilities[0], 0.0f);
        for (size_t i = 0; i < 64; ++i)
        {
            // Rounding a number below 1 to six significant digits moves it by at most 0.0000005,
            // which fits this tolerance.
            EXPECT_NEAR (back.values[i], s.values[i], 1.0e-6f);
            EXPECT_NEAR (back.probabilities[i], s.probabilities[i], 1.0e-6f);
        }
    }
}
