/*
 * Checks the path from tuning text to a 128-key frequency table and back from a frequency to a
 * key. Scale text and keyboard-map text are first parsed on their own, then their degree and cents
 * arithmetic is tested, then whole tables built from both. Expected frequencies come from an
 * equal-temperament formula or from simple ratios, not from the code under test. Records handed to
 * the parsers and the loader are often filled with odd values beforehand, so that a missing reset
 * or an unwanted write shows. The last test feeds random text through the same path.
 */
#include <gtest/gtest.h>
#include "processor/FenkTuningScala.h"
#include "support/FenkTestUtils.h"

#include <cmath>

using namespace fenktune;

namespace
{
// JUCE returns an empty string for a file it can't read. parseScl refuses that, but loadTuning
// takes empty text as no tuning at all, so in the table tests a missing fixture shows up as wrong
// frequencies and not as a load error.
juce::String fixture (const char* name)
{
    return juce::File (FENK_TEST_FIXTURES).getChildFile ("processor/tuning").getChildFile (name).loadFileAsString();
}

// Equal temperament around key 69: key 81 gives 880 Hz and key 57 gives 220 Hz.
double tet (int key) { return 440.0 * std::pow (2.0, (key - 69) / 12.0); }

// A map text from its seven header values and entries, one per line.
juce::String kbm (std::initializer_list<const char*> values)
{
    // The values follow in the order map size, first note, last note, middle note, reference note,
    // reference frequency, octave degree. They are passed as text so that a test can put an
    // unreadable token in any place.
    juce::String s = "! test map\n";
    for (auto* v : values)
        s << v << "\n";
    return s;
}

// Frequencies of 1000 to 1127 Hz with both flags set opposite to the standard table, so a refused
// load that wrote to the table would be noticed. None of them is NaN, because a NaN would make the
// table unequal to its own copy.
TuningTable sentinelTable()
{
    TuningTable t;
    for (int k = 0; k < 128; ++k)
        t.frequency[k] = 1000.0 + k;
    t.isStandard = 0;
    t.hasUnmappedKeys = 1;
    return t;
}
} // namespace

//==============================================================================
TEST (TuningScala, PitchTokens)
{
    struct Case { const char* token; double cents; };
    // A dot makes a token a cents value; without one it is a ratio, and a bare number is that
    // number over 1. So "100." is 100 cents but "2" is 1200, and "1/2" falls an octave to -1200.
    // The longest numerator here has 18 digits; one with 19 is refused below.
    const Case good[] = {
        { "2/1", 1200.0 }, { "2", 1200.0 }, { "3/2", 1200.0 * std::log2 (1.5) },
        { "100.", 100.0 }, { "-50.0", -50.0 }, { ".5", 0.5 }, { "+701.955", 701.955 },
        { "1/2", -1200.0 }, { "000081/000080", 1200.0 * std::log2 (81.0 / 80.0) },
        { "999999999999999999/1", 1200.0 * std::log2 (999999999999999999.0) },
    };
    for (const auto& c : good)
    {
        // Both outputs start with recognisable values: a success has to replace the cents and has
        // to leave the error text as it was.
        double cents = 12345.0;
        juce::String error ("untouched");
        EXPECT_TRUE (readPitchValue (c.token, cents, error)) << c.token << ": " << error;
        EXPECT_NEAR (cents, c.cents, 1e-9) << c.token;
        EXPECT_EQ (error, "untouched") << c.token;
    }
    double fifth = 0.0;
    juce::String error;
    ASSERT_TRUE (readPitchValue ("3/2", fifth, error));
    EXPECT_NEAR (fifth, 701.955, 0.001);

    struct Bad { juce::String token; juce::String message; };
    // 1 followed by 400 zeros is past the largest double, about 1.8e308. The token is well formed,
    // so the expected message is about range and not about reading.
    const juce::String huge = "1" + juce::String::repeatedString ("0", 400) + ".0";
    const Bad bad[] = {
        { "0/1", "Ratio must be positive: \"0/1\"." },
        { "3/0", "Ratio must be positive: \"3/0\"." },
        { "5/4.", "Unreadable pitch value \"5/4.\"." },
        { "1e3", "Unreadable pitch value \"1e3\"." },
        { ".", "Unreadable pitch value \".\"." },
        { "-.", "Unreadable pitch value \"-.\"." },
        { "-", "Unreadable pitch value \"-\"." },
        { "-3/2", "Unreadable pitch value \"-3/2\"." },
        { "3/", "Unreadable pitch value \"3/\"." },
        { "1/2/3", "Unreadable pitch value \"1/2/3\"." },
        { "1.2.3", "Unreadable pitch value \"1.2.3\"." },
        { "1000000000000000000/1", "Unreadable pitch value \"1000000000000000000/1\"." },
        { huge, "Pitch value out of range: \"" + huge + "\"." },
    };
    for (const auto& c : bad)
    {
        double cents = 12345.0;
        juce::String message;
        EXPECT_FALSE (readPitchValue (c.token, cents, message)) << c.token;
        EXPECT_EQ (message, c.message);
    }

    // A tiny cents value is finite: it reads as (almost) zero, not as an error.
    double tiny = 1.0;
    // The value is 1e-401, below the smallest double above zero, so it underflows to exactly 0.0
    // and can be compared without a tolerance.
    EXPECT_TRUE (readPitchValue ("0." + juce::String::repeatedString ("0", 400) + "1", tiny, error));
    EXPECT_EQ (tiny, 0.0);
}

TEST (TuningScala, ScaleFileErrors)
{
    struct Case { juce::String text; juce::String message; };
    // The text really has 1025 pitch lines, so count and content agree and the size limit is the
    // one thing left to refuse.
    juce::String big ("big\n1025\n");
    for (int i = 1; i <= 1025; ++i)
        big << i << ".0\n";

    // The first line that isn't a comment is the description, even when it is blank; after it,
    // blank lines are skipped until the count. In "! c\n\n12" the empty line is therefore the
    // description and 12 the count, with no pitches after it. A ratio of 1/1 is 0 cents, which is
    // why it fails as a period just like "0.0" and "-100.0".
    const Case cases[] = {
        { "", "The file is empty." },
        { "! a.scl\n! only comments", "The file is empty." },
        { "! c\n\n12", "The note count says 12 but the file has 0 pitch line(s)." },
        { "description\n", "Missing the note count." },
        { "description\n! comment\n   \n", "Missing the note count." },
        { "d\n0\n", "The scale has no notes (count is 0)." },
        { "d\n-3\n2/1\n", "Unreadable note count: \"-3\"." },
        { "d\n  twelve notes  \n", "Unreadable note count: \"twelve notes\"." },
        { "d\n1234567890\n", "Unreadable note count: \"1234567890\"." },
        { big, "The scale has 1025 notes; the maximum is 1024." },
        { "d\n2\n3/2\n", "The note count says 2 but the file has 1 pitch line(s)." },
        { "d\n2\n3/2\n2/1\n5/4\n", "The file has more pitch lines than its note count (2)." },
        { "d\n1\n2/1\n!\nnot a pitch\n", "The file has more pitch lines than its note count (1)." },
        { "d\n2\n3/2\n1/1\n", "The last pitch (the period) must be above 1/1." },
        { "d\n1\n0.0\n", "The last pitch (the period) must be above 1/1." },
        { "d\n2\n3/2\n-100.0\n", "The last pitch (the period) must be above 1/1." },
        { "d\n1\n0/1\n", "Ratio must be positive: \"0/1\"." },
        { "d\n2\n5/4.\n2/1\n", "Unreadable pitch value \"5/4.\"." },
        // Only a first character "!" makes a comment.
        { "d\n2\n3/2\n !2/1\n", "Unreadable pitch value \"!2/1\"." },
    };
    for (const auto& c : cases)
    {
        Scale scale;
        // A leftover pitch from an earlier use. If the parser counted it, the case with count 2
        // and one pitch line would look complete instead of being refused.
        scale.pitches.add (1.0);
        juce::String error;
        EXPECT_FALSE (parseScl (c.text, scale, error)) << c.text.substring (0, 60);
        EXPECT_EQ (error, c.message) << c.text.substring (0, 60);
    }
}

TEST (TuningScala, ScaleFileReading)
{
    Scale scale;
    juce::String error ("untouched");
    // Each number ends at the first blank, so "5 ! count" is 5 and "-50.0 trailing words" is -50
    // cents. The pitches need not rise: -50 follows 701.955 here, and the rule about being above
    // 1/1 concerns the last one. The final line has no line end and must still be read.
    const juce::String text = "! meantone.scl\r\n!\r\n  Quarter-comma meantone, 5 notes  \r\n 5 ! count\r\n"
                              "!\r\n3/2 ! comment\r\n\r\n  -50.0 trailing words\r\n100.\r\n2\r\n2/1";
    ASSERT_TRUE (parseScl (text, scale, error)) << error;
    EXPECT_EQ (error, "untouched");
    EXPECT_EQ (scale.description, "Quarter-comma meantone, 5 notes");
    ASSERT_EQ (scale.pitches.size(), 5);
    EXPECT_NEAR (scale.pitches[0], 701.955, 0.001);
    EXPECT_DOUBLE_EQ (scale.pitches[1], -50.0);
    EXPECT_DOUBLE_EQ (scale.pitches[2], 100.0);
    EXPECT_DOUBLE_EQ (scale.pitches[3], 1200.0);
    EXPECT_DOUBLE_EQ (scale.pitches[4], 1200.0);

    // Bare CR line ends, an empty description, a scale at the maximum size.
    ASSERT_TRUE (parseScl ("\r1\r2/1\r", scale, error)) << error;
    // The first CR ends an empty description line, 1 is the count and 2/1 the pitch. The record
    // still held the description of the previous text, so this also shows that it gets replaced.
    EXPECT_TRUE (scale.description.isEmpty());
    juce::String big ("big\n1024\n");
    // 1024 notes is the largest size accepted; the error test above uses one more.
    for (int i = 1; i <= 1024; ++i)
        big << i << ".5\n";
    ASSERT_TRUE (parseScl (big, scale, error)) << error;
    EXPECT_EQ (scale.pitches.size(), 1024);

    // A fixture as published scale archives write them.
    ASSERT_TRUE (parseScl (fixture ("ji-12.scl"), scale, error)) << error;
    EXPECT_EQ (scale.pitches.size(), 12);
    EXPECT_DOUBLE_EQ (scale.pitches.getLast(), 1200.0);
}

TEST (TuningScala, KeyboardMapErrors)
{
    struct Case { juce::String text; juce::String message; };
    // Integers that parse but lie outside their limits name the field and the range, while mapping
    // entries such as 1025 or -1 are reported as unreadable. The frequency takes no exponent and
    // no attached unit: "440Hz" fails, although "440 Hz" with a space is read as 440 in the next
    // test.
    const Case cases[] = {
        { "", "The keyboard map needs 7 header values; found 0." },
        { kbm ({ "0", "0", "127", "60", "69", "440.0" }), "The keyboard map needs 7 header values; found 6." },
        { kbm ({ "0", "0", "127", "60", "69", "440.0", "0", "0" }), "The file has more mapping entries than its map size (0)." },
        { kbm ({ "129", "0", "127", "60", "69", "440.0", "0" }), "map size must be 0 to 128 (found 129)." },
        { kbm ({ "twelve", "0", "127", "60", "69", "440.0", "0" }), "Unreadable map size: \"twelve\"." },
        { kbm ({ "0", "-1", "127", "60", "69", "440.0", "0" }), "first note must be 0 to 127 (found -1)." },
        { kbm ({ "0", "0", "128", "60", "69", "440.0", "0" }), "last note must be 0 to 127 (found 128)." },
        { kbm ({ "0", "0", "127", "6.0", "69", "440.0", "0" }), "Unreadable middle note: \"6.0\"." },
        { kbm ({ "0", "0", "127", "60", "1234567890", "440.0", "0" }), "Unreadable reference note: \"1234567890\"." },
        { kbm ({ "0", "70", "69", "60", "69", "440.0", "0" }), "The first note is above the last note." },
        { kbm ({ "0", "0", "127", "60", "69", "440Hz", "0" }), "Unreadable reference frequency: \"440Hz\"." },
        { kbm ({ "0", "0", "127", "60", "69", "4.4e2", "0" }), "Unreadable reference frequency: \"4.4e2\"." },
        { kbm ({ "0", "0", "127", "60", "69", "0.99", "0" }), "The reference frequency must be between 1 and 20000 Hz." },
        { kbm ({ "0", "0", "127", "60", "69", "20000.001", "0" }), "The reference frequency must be between 1 and 20000 Hz." },
        { kbm ({ "0", "0", "127", "60", "69", "440", "1025" }), "octave degree must be 0 to 1024 (found 1025)." },
        { kbm ({ "3", "0", "127", "60", "69", "440", "3", "0", "1" }), "The map size says 3 but the file has only 2 mapping entries." },
        { kbm ({ "2", "0", "127", "60", "69", "440", "2", "0", "1025" }), "Unreadable mapping entry \"1025\"." },
        { kbm ({ "2", "0", "127", "60", "69", "440", "2", "-1", "1" }), "Unreadable mapping entry \"-1\"." },
        { kbm ({ "2", "0", "127", "60", "69", "440", "2", "y", "1" }), "Unreadable mapping entry \"y\"." },
    };
    for (const auto& c : cases)
    {
        KeyboardMap map;
        // Dirty the record first; otherwise the reset checks below would pass on a parser that
        // never touched it.
        map.mapSize = 5;
        map.mapping.add (3);
        juce::String error;
        EXPECT_FALSE (parseKbm (c.text, map, error)) << c.text;
        EXPECT_EQ (error, c.message) << c.text;
        // The record is back in its reset state.
        EXPECT_EQ (map.mapSize, 0);
        EXPECT_EQ (map.referenceNote, 69);
        // The cases with 0.99 and 20000.001 also show that a refused frequency isn't left behind
        // in the record.
        EXPECT_EQ (map.referenceFrequency, 440.0);
        EXPECT_TRUE (map.mapping.isEmpty());
    }
}

TEST (TuningScala, KeyboardMapReading)
{
    KeyboardMap map;
    juce::String error ("untouched");
    // The blank line among the header values is skipped, words after a value are ignored, and x in
    // either case marks a key without a degree, stored as -1.
    const juce::String text = "! white keys\n12\n\n 21 ! first\n108\n60\n69\n440 Hz reference\n7\n"
                              "0\nx\n1\nX\n2\n3\nx\n4\nx\n5\nx\n6";
    ASSERT_TRUE (parseKbm (text, map, error)) << error;
    EXPECT_EQ (error, "untouched");
    EXPECT_EQ (map.mapSize, 12);
    EXPECT_EQ (map.firstNote, 21);
    EXPECT_EQ (map.lastNote, 108);
    EXPECT_EQ (map.middleNote, 60);
    EXPECT_EQ (map.referenceNote, 69);
    EXPECT_DOUBLE_EQ (map.referenceFrequency, 440.0);
    EXPECT_EQ (map.octaveDegree, 7);
    const int expected[] = { 0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6 };
    ASSERT_EQ (map.mapping.size(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (map.mapping[i], expected[i]) << i;

    // Limits are inclusive.
    ASSERT_TRUE (parseKbm (kbm ({ "128", "0", "127", "0", "127", "20000.0", "1024" }) + juce::String::repeatedString ("1024\n", 128), map, error)) << error;
    // First and last note may be the same key, and 1 Hz is the lower limit as 20000 Hz is the
    // upper. Map size 0 needs no entries after the header.
    ASSERT_TRUE (parseKbm (kbm ({ "0", "5", "5", "5", "5", "1.", "0" }), map, error)) << error;
    EXPECT_DOUBLE_EQ (map.referenceFrequency, 1.0);
}

//==============================================================================
TEST (TuningScala, DegreesAndCents)
{
    KeyboardMap map;
    map.mapSize = 3;
    map.middleNote = 60;
    map.mapping.addArray ({ 0, -1, 2 });
    // Octave degree 0 means that one repeat of the map moves by the whole scale, here 5 degrees.
    map.octaveDegree = 0;

    // Scale of 5 pitches: key 60 -> 0, 62 -> 2, 63 -> 5 (entry 0 + N), 57 -> -5, 59 -> -3.
    EXPECT_EQ (degreeOfKey (map, 5, 60), 0);
    EXPECT_EQ (degreeOfKey (map, 5, 61), unmappedDegree);
    EXPECT_EQ (degreeOfKey (map, 5, 62), 2);
    EXPECT_EQ (degreeOfKey (map, 5, 63), 5);
    EXPECT_EQ (degreeOfKey (map, 5, 57), -5);
    // Keys below the middle note need division that rounds down. Key 59 is offset -1, which is
    // repeat -1 and entry 2, so 2 - 5 = -3. Rounding toward zero would look for an entry at index
    // -1.
    EXPECT_EQ (degreeOfKey (map, 5, 59), -3);
    EXPECT_EQ (degreeOfKey (map, 5, 58), unmappedDegree);
    map.octaveDegree = 4;
    EXPECT_EQ (degreeOfKey (map, 5, 63), 4);
    // With 4 degrees per repeat the same key gives 2 - 4 = -2.
    EXPECT_EQ (degreeOfKey (map, 5, 59), -2);
    // The pattern would give keys 57 and 63 the degrees -4 and 4, but the first and last note
    // override it.
    map.firstNote = 58;
    map.lastNote = 62;
    EXPECT_EQ (degreeOfKey (map, 5, 57), unmappedDegree);
    EXPECT_EQ (degreeOfKey (map, 5, 63), unmappedDegree);

    KeyboardMap linear;
    // A map of size 0 is linear: the degree is the key minus the middle note, 50 - 60 = -10, and
    // the scale size of 7 plays no part.
    EXPECT_EQ (degreeOfKey (linear, 7, 50), -10);

    Scale scale;
    // The last pitch, 700, is the period, and degree 0 is an implied 0 cents that isn't in the
    // list. Degree 5 is one period plus degree 2, 700 + 400 = 1100. Degree -4 is two periods down
    // plus degree 2, -1400 + 400 = -1000.
    scale.pitches.addArray ({ 200.0, 400.0, 700.0 });
    EXPECT_DOUBLE_EQ (centsOfDegree (scale, 0), 0.0);
    EXPECT_DOUBLE_EQ (centsOfDegree (scale, 2), 400.0);
    EXPECT_DOUBLE_EQ (centsOfDegree (scale, 3), 700.0);
    EXPECT_DOUBLE_EQ (centsOfDegree (scale, 5), 1100.0);
    EXPECT_DOUBLE_EQ (centsOfDegree (scale, -1), -300.0);
    EXPECT_DOUBLE_EQ (centsOfDegree (scale, -3), -700.0);
    EXPECT_DOUBLE_EQ (centsOfDegree (scale, -4), -1000.0);
}

TEST (TuningScala, StandardAndDefaultTables)
{
    TuningTable standard;
    fillStandardTable (standard);
    EXPECT_EQ (standard.isStandard, 1);
    EXPECT_EQ (standard.hasUnmappedKeys, 0);
    for (int k = 0; k < 128; ++k)
    {
        EXPECT_DOUBLE_EQ (standard.frequency[k], tet (k)) << k;
        EXPECT_EQ (standard.mapped[k], 1);
    }
    EXPECT_EQ (standard.frequency[69], 440.0);

    // No tuning at all gives the standard table.
    auto out = sentinelTable();
    juce::String error;
    // Blank text counts as no tuning here, while parseScl refuses empty text as an error, so
    // loadTuning has to sort this out before it parses.
    ASSERT_TRUE (loadTuning ("", " \n\t", out, error));
    EXPECT_TRUE (out == standard);
    ASSERT_TRUE (buildTable (nullptr, nullptr, out, error));
    EXPECT_TRUE (out == standard);

    // The standard scale with the default map is 12-TET but not "standard".
    const auto scale = standardScale();
    EXPECT_EQ (scale.description, "12-TET");
    ASSERT_EQ (scale.pitches.size(), 12);
    ASSERT_TRUE (buildTable (&scale, nullptr, out, error));
    // The flag says that no tuning was given, not how the table sounds. The frequencies agree just
    // within a relative 1e-12, since they are reached through the scale's cents.
    EXPECT_EQ (out.isStandard, 0);
    EXPECT_FALSE (out == standard);
    for (int k = 0; k < 128; ++k)
        EXPECT_NEAR (out.frequency[k], tet (k), tet (k) * 1e-12) << k;
}

TEST (TuningScala, TableBuilds)
{
    juce::String error;
    TuningTable t;

    // A scale alone puts degree 0 on key 60 at middle C.
    ASSERT_TRUE (loadTuning (fixture ("ji-12.scl"), {}, t, error)) << error;
    EXPECT_NEAR (t.frequency[60], 261.6255653005986, 1e-9);
    EXPECT_NEAR (t.frequency[67], 261.6255653005986 * 1.5, 1e-9);
    EXPECT_NEAR (t.frequency[64], 261.6255653005986 * 1.25, 1e-9);
    EXPECT_NEAR (t.frequency[72], 261.6255653005986 * 2.0, 1e-9);
    // Key 55 is degree -5, which is degree 7 one period down: 3/2 halved is 0.75.
    EXPECT_NEAR (t.frequency[55], 261.6255653005986 * 0.75, 1e-9);
    EXPECT_EQ (t.hasUnmappedKeys, 0);
    EXPECT_EQ (t.isStandard, 0);

    // A linear map alone, 69 at 432 Hz: 12-TET relative to it.
    ASSERT_TRUE (loadTuning ({}, kbm ({ "0", "0", "127", "60", "69", "432.0", "0" }), t, error)) << error;
    EXPECT_DOUBLE_EQ (t.frequency[69], 432.0);
    for (int k = 0; k < 128; ++k)
    {
        // The limits change nothing at this reference: key 0 is about 8.03 Hz and key 127 about
        // 12316 Hz.
        EXPECT_NEAR (t.frequency[k], juce::jlimit (1.0, 20000.0, 432.0 * std::pow (2.0, (k - 69) / 12.0)), 1e-9) << k;
        EXPECT_EQ (t.mapped[k], 1);
    }

    // Keys outside first..last fall back to 12-TET at 440 and count as unmapped.
    ASSERT_TRUE (loadTuning ({}, kbm ({ "0", "48", "72", "60", "69", "432.0", "0" }), t, error)) << error;
    EXPECT_EQ (t.hasUnmappedKeys, 1);
    EXPECT_EQ (t.mapped[47], 0);
    EXPECT_EQ (t.mapped[48], 1);
    EXPECT_EQ (t.mapped[72], 1);
    EXPECT_EQ (t.mapped[73], 0);
    // The fallback ignores the map's 432 Hz. Key 47 gets about 123.47 Hz, where the map's
    // reference would have given about 121.23 Hz.
    EXPECT_DOUBLE_EQ (t.frequency[47], tet (47));
    EXPECT_DOUBLE_EQ (t.frequency[100], tet (100));
    EXPECT_DOUBLE_EQ (t.frequency[69], 432.0);

    // A map with an unmapped key, its octave degree and the scale together.
    ASSERT_TRUE (loadTuning (fixture ("ji-12.scl"), fixture ("skip-61.kbm"), t, error)) << error;
    EXPECT_EQ (t.mapped[61], 0);
    EXPECT_EQ (t.mapped[73], 0);
    EXPECT_EQ (t.mapped[60], 1);
    EXPECT_EQ (t.hasUnmappedKeys, 1);
    EXPECT_DOUBLE_EQ (t.frequency[61], tet (61));
    EXPECT_NEAR (t.frequency[69], 440.0, 1e-9);           // the reference key
    // The map's reference key fixes the pitch, so key 60 lands on 264 Hz and not on the 261.63 Hz
    // that the scale gives without a map.
    EXPECT_NEAR (t.frequency[60], 440.0 / (5.0 / 3.0), 1e-9); // degree 0 under 5/3

    // Extreme pitches are limited to 1..20000 Hz.
    ASSERT_TRUE (loadTuning ("wide\n1\n1000000/1\n", {}, t, error)) << error;
    EXPECT_NEAR (t.frequency[60], 261.6255653005986, 1e-9);
    // One step of this scale is a factor of a million, so key 61 would be about 2.6e8 Hz and key
    // 59 about 0.00026 Hz. Limited keys still count as mapped.
    EXPECT_EQ (t.frequency[61], 20000.0);
    EXPECT_EQ (t.frequency[59], 1.0);
    EXPECT_EQ (t.hasUnmappedKeys, 0);
}

TEST (TuningScala, RefusedTuningLeavesTheTableUntouched)
{
    const auto before = sentinelTable();
    struct Case { juce::String scl, kbmText, message; };
    // In the first case the two entries repeat from key 68, so reference key 69 falls on the x. In
    // the second the range ends at 60, below the reference. Either way no degree is left to tie
    // the frequency to.
    const Case cases[] = {
        // The reference key of the map is itself unmapped: refused by the build.
        { {}, kbm ({ "2", "0", "127", "68", "69", "440.0", "0", "0", "x" }),
          "The keyboard map's reference note is itself unmapped." },
        { {}, kbm ({ "0", "0", "60", "60", "69", "440.0", "0" }),
          "The keyboard map's reference note is itself unmapped." },
        { "d\n1\n0/1\n", {}, "Ratio must be positive: \"0/1\"." },
        { "d\n12\n", {}, "The note count says 12 but the file has 0 pitch line(s)." },
        { fixture ("ji-12.scl"), kbm ({ "0", "0", "127", "60", "69", "440.0" }),
          "The keyboard map needs 7 header values; found 6." },
    };
    for (const auto& c : cases)
    {
        // A fresh copy for each case, so one case can't hide or cause a failure in the next.
        auto out = before;
        juce::String error;
        EXPECT_FALSE (loadTuning (c.scl, c.kbmText, out, error));
        EXPECT_EQ (error, c.message);
        EXPECT_TRUE (out == before);
    }

    // The map of the first case parses: the refusal comes from the build.
    KeyboardMap map;
    juce::String error;
    // This relies on the unmapped-reference map staying first in the list.
    EXPECT_TRUE (parseKbm (cases[0].kbmText, map, error)) << error;
}

TEST (TuningScala, NearestMappedKey)
{
    TuningTable standard;
    fillStandardTable (standard);
    EXPECT_EQ (nearestMappedKey (standard, 440.0), 69);
    EXPECT_EQ (nearestMappedKey (standard, 1.0), 0);
    // Zero and negative values have no logarithm, so they need a defined answer: key 0, the same
    // as for NaN below. Infinity goes to the top key.
    EXPECT_EQ (nearestMappedKey (standard, 0.0), 0);
    EXPECT_EQ (nearestMappedKey (standard, -5.0), 0);
    // The border between keys 69 and 70 is 440 * 2^(1/24), about 452.89 Hz, so 452 still belongs
    // to 69.
    EXPECT_EQ (nearestMappedKey (standard, 452.0), 69);
    EXPECT_EQ (nearestMappedKey (standard, 1.0e9), 127);
    EXPECT_EQ (nearestMappedKey (standard, std::numeric_limits<double>::infinity()), 127);
    EXPECT_EQ (nearestMappedKey (standard, std::numeric_limits<double>::quiet_NaN()), 0);

    // An exact tie in log frequency (128 and 512 Hz around 256 Hz) gives the
    // lower key; unmapped keys never win.
    TuningTable t;
    for (int k = 0; k < 128; ++k)
    {
        // The other keys sit exactly on the frequency searched for, so they would win at once if
        // their mapped flag were ignored.
        t.frequency[k] = 256.0;
        t.mapped[k] = 0;
    }
    t.frequency[10] = 128.0;
    t.mapped[10] = 1;
    t.frequency[11] = 512.0;
    t.mapped[11] = 1;
    EXPECT_EQ (nearestMappedKey (t, 256.0), 10);
    // Distance is measured as a ratio: 512/257 is smaller than 257/128. In plain Hz key 10 would
    // be nearer, 129 against 255.
    EXPECT_EQ (nearestMappedKey (t, 257.0), 11);
}

TEST (TuningScala, TableEquality)
{
    TuningTable a;
    fillStandardTable (a);
    auto b = a;
    EXPECT_TRUE (a == b);
    // A single key's mapped value, or below a single flag, is enough to make two tables differ,
    // even with equal frequencies.
    b.mapped[3] = 0;
    EXPECT_TRUE (a != b);
    b = a;
    b.hasUnmappedKeys = 1;
    EXPECT_TRUE (a != b);
    b = a;
    b.frequency[5] = std::numeric_limits<double>::quiet_NaN();
    // The copy holds the same NaN, so the result shows that frequencies are compared as numbers
    // and not as bytes.
    auto c = b;
    EXPECT_FALSE (b == c); // NaN compares unequal even to itself
}

// Random texts from the characters the formats use: every result is either a
// refusal with a message that leaves the table alone, or a table of finite,
// audible frequencies with at least one mapped key.
TEST (TuningScala, RandomTextsNeverGiveABadTable)
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    juce::Random random (1234);
    // The pieces include every line end the parsers accept, both comment and unmapped marks, and
    // numbers at or just past the limits, such as 127 and 128.
    const char* pieces[] = { "0", "1", "2", "3", "7", "12", "60", "69", "127", "128", "440", "1024", "-", "+", ".",
                             "/", "x", "X", "!", " ", "\t", "\n", "\r\n", "\r", "e", "999999999", "0.0" };
    const auto randomText = [&]
    {
        juce::String s;
        const int n = random.nextInt (60);
        for (int i = 0; i < n; ++i)
            s << pieces[random.nextInt ((int) std::size (pieces))];
        return s;
    };

    int built = 0;
    for (int i = 0; i < 4000; ++i)
    {
        // About half the scale texts start with a valid description and a count of 1 to 3, and
        // about half the maps are empty. With purely random headers hardly any text would get as
        // far as a table build.
        const auto scl = random.nextBool() ? randomText() : juce::String ("d\n") + juce::String (1 + random.nextInt (3)) + "\n" + randomText();
        const auto map = random.nextBool() ? juce::String() : randomText();
        auto table = sentinelTable();
        juce::String error;
        if (! loadTuning (scl, map, table, error))
        {
            EXPECT_TRUE (error.isNotEmpty());
            EXPECT_TRUE (table == sentinelTable());
            continue;
        }
        ++built;
        int mapped = 0;
        for (int k = 0; k < 128; ++k)
        {
            ASSERT_TRUE (std::isfinite (table.frequency[k])) << scl << "|" << map;
            EXPECT_GE (table.frequency[k], 1.0);
            EXPECT_LE (table.frequency[k], 20000.0);
            // The mapped values are 0 or 1, so their sum is the number of mapped keys.
            mapped += table.mapped[k];
        }
        EXPECT_GT (mapped, 0);
        // Having at least one mapped key is what lets the search return a mapped one, whatever the
        // table's frequencies are.
        const int nearest = nearestMappedKey (table, 440.0);
        EXPECT_EQ (table.mapped[nearest], 1);
    }
    // Guards against an empty test: if nearly all texts were refused, the table checks above would
    // hardly run.
    EXPECT_GT (built, 20);
}
