/*
 * Checks the builders that turn a modulation route into the labelled rows of a step grid. A route
 * holds depth, bipolar and flip; a builder combines it with the target's base value or choices and
 * returns rows, each pairing a cell value in -1..1 with the text the target shows there. Where the
 * depth cannot reach everything, the grid may carry a note instead of the absent rows. Most grids
 * also pass through expectWellFormed, which ties rows and formatValue together. The continuous
 * grids add parsing of typed text back into a cell.
 */
#include <gtest/gtest.h>

#include "modulation/FenkTargetGrid.h"

#include <cmath>

using namespace fenkseq;

namespace
{
// With the defaults, cells -1..1 sweep from the base value up by the full depth. Bipolar swings
// half the depth to either side instead.
Route route (double depth, bool bipolar = false, bool flip = false) { return { depth, bipolar, flip }; }

// Ids count from 0 and labels from 1. Only the second slot has a name, so one grid shows both a
// filled and an empty fullLabel.
std::vector<SlotInfo> slots (int n)
{
    std::vector<SlotInfo> out;
    for (int i = 0; i < n; ++i)
        out.push_back ({ i, juce::String (i + 1), i == 1 ? "BASS" : "" });
    return out;
}

// Keeps the row order, so comparing the result checks sorting as well as text.
juce::StringArray labels (const TargetGrid& g)
{
    juce::StringArray out;
    for (const auto& r : g.rows)
        out.add (r.label);
    return out;
}

// Rounds to whole percent, so a run of positions about 0.01 wide prints the same text.
juce::String percentText (double x) { return juce::String (juce::roundToInt (x * 100.0)) + "%"; }

// The last member is left empty, so typed text has to be resolved from the printed texts alone.
ParamModel padModel (double value)
{
    return { "MOD 1 PAD X", value, percentText, {} };
}

// What the step editor relies on for every grid.
void expectWellFormed (const TargetGrid& g)
{
    // Rows must lie in -1..1 and rise by cell value, with ties allowed. The label check ties the
    // two directions together: a cell picked from a row has to print that row's label again. It is
    // skipped for grids that carry no formatValue.
    for (size_t i = 0; i < g.rows.size(); ++i)
    {
        EXPECT_GE (g.rows[i].value, -1.0f);
        EXPECT_LE (g.rows[i].value, 1.0f);
        if (i > 0)
        {
            EXPECT_LE (g.rows[i - 1].value, g.rows[i].value);
        }
        // A row's own cell value prints the row's label.
        if (g.formatValue)
        {
            EXPECT_EQ (g.formatValue (g.rows[i].value), g.rows[i].label) << g.title << " row " << (int) i;
        }
    }
}
} // namespace

TEST (TargetGrid, PlaySlotRowsAndNotes)
{
    // With no slots at all there is nothing to reach, so no note appears, and formatValue still
    // answers with a dash.
    const auto none = playSlotGrid (route (1.0), {});
    EXPECT_EQ (none.kind, GridKind::PlaySlot);
    EXPECT_TRUE (none.rows.empty());
    EXPECT_EQ (none.valueCount, 0);
    EXPECT_TRUE (none.note.isEmpty());
    EXPECT_EQ (none.formatValue (0.3f), "-");
    EXPECT_EQ (none.target, -1);

    // Depth 0.5 covers 0..0.5 of the slot range, and each of four slots is 0.25 wide. Slot 1 has
    // its middle at 0.125, a quarter of the way up the reach, which is cell -0.5. Slot 2 has its
    // middle at 0.375, which is cell 0.5.
    const auto half = playSlotGrid (route (0.5), slots (4));
    ASSERT_EQ (half.rows.size(), 2u);
    EXPECT_EQ (labels (half), juce::StringArray ({ "1", "2" }));
    EXPECT_FLOAT_EQ (half.rows[0].value, -0.5f);
    EXPECT_FLOAT_EQ (half.rows[1].value, 0.5f);
    EXPECT_DOUBLE_EQ (half.rows[0].targetValue, 0.125);
    EXPECT_FALSE (half.rows[0].approximate);
    EXPECT_EQ (half.rows[1].fullLabel, "2 BASS");
    EXPECT_TRUE (half.rows[0].fullLabel.isEmpty());
    EXPECT_EQ (half.note, "ONLY 2 OF 4 SLOTS REACHABLE AT THIS DEPTH");
    expectWellFormed (half);

    // A negative depth reaches the same slots in reverse.
    const auto reversed = playSlotGrid (route (-0.5), slots (4));
    // Rows are sorted by cell, not by slot, so slot 2 comes first here.
    ASSERT_EQ (reversed.rows.size(), 2u);
    EXPECT_EQ (reversed.rows[0].label, "2");
    EXPECT_FLOAT_EQ (reversed.rows[0].value, -0.5f);
    EXPECT_EQ (reversed.rows[1].label, "1");
    expectWellFormed (reversed);

    const auto full = playSlotGrid (route (1.0, true, true), slots (5));
    EXPECT_EQ (full.rows.size(), 5u);
    EXPECT_TRUE (full.note.isEmpty());
    EXPECT_EQ (full.formatValue (-1.0f), "5");      // FLIP: the lowest cell is the last slot
    expectWellFormed (full);

    // Zero depth does give a note, unlike the empty slot list above, because slots exist but none
    // can be chosen.
    const auto flat = playSlotGrid (route (0.0), slots (3));
    EXPECT_TRUE (flat.rows.empty());
    EXPECT_EQ (flat.note, "ONLY 0 OF 3 SLOTS REACHABLE AT THIS DEPTH");
}

TEST (TargetGrid, OnOffRowsAndNotes)
{
    // Depth 0.3 reaches only 0..0.3, all of it MUTE, so the single row sits in the middle at cell
    // 0.
    const auto shallow = onOffGrid (route (0.3), "PLAY MUTE", "PLAY", "MUTE");
    ASSERT_EQ (shallow.rows.size(), 1u);
    EXPECT_EQ (shallow.rows[0].label, "MUTE");
    EXPECT_FLOAT_EQ (shallow.rows[0].value, 0.0f);
    EXPECT_EQ (shallow.note, "ONLY MUTE IS REACHABLE AT THIS DEPTH (PLAY NEEDS A DEPTH ABOVE 57%)");

    const auto deep = onOffGrid (route (1.0), "PLAY MUTE", "PLAY", "MUTE");
    ASSERT_EQ (deep.rows.size(), 2u);
    // These are band centres, not the switching points. PLAY starts above 0.57 of the range, which
    // is cell 0.57 * 2 - 1 = 0.14, and the middle of 0.14..1 is again 0.57. MUTE mirrors this
    // below zero.
    EXPECT_NEAR (deep.rows[0].value, -0.57f, 1.0e-6f);
    EXPECT_NEAR (deep.rows[1].value, 0.57f, 1.0e-6f);
    EXPECT_FALSE (deep.rows[0].approximate);
    EXPECT_FALSE (deep.rows[1].approximate);
    // The gap between the two bands has no row of its own, but its cells still print a text.
    EXPECT_EQ (deep.formatValue (0.0f), "HOLD");
    EXPECT_EQ (deep.formatValue (1.0f), "PLAY");
    EXPECT_TRUE (deep.note.isEmpty());
    expectWellFormed (deep);
    expectWellFormed (onOffGrid (route (-0.8, true, true), "X", "ON", "OFF"));

    EXPECT_TRUE (onOffGrid (route (0.0), "X", "ON", "OFF").note.isEmpty());
}

TEST (TargetGrid, EngineModeRowsAndNotes)
{
    // The reach 0..0.1 stops short of 1/6, the middle of the first third. The row falls back to
    // the centre of what is reached and is marked approximate.
    const auto shallow = engineModeGrid (route (0.1), 0);
    ASSERT_EQ (shallow.rows.size(), 1u);
    EXPECT_EQ (shallow.rows[0].label, "A");
    EXPECT_NEAR (shallow.rows[0].value, 0.0f, 1.0e-6f);
    EXPECT_TRUE (shallow.rows[0].approximate);
    EXPECT_EQ (shallow.note, "ONLY 1 OF 3 MODES REACHABLE AT THIS DEPTH");

    const auto reaching = engineModeGrid (route (0.2), 0);
    ASSERT_EQ (reaching.rows.size(), 1u);
    // Now the middle of A is within reach: cell 2/3 is 5/6 of the way up, and 0.2 * 5/6 = 1/6.
    EXPECT_NEAR (reaching.rows[0].value, 2.0f / 3.0f, 1.0e-6f);
    EXPECT_FALSE (reaching.rows[0].approximate);

    const auto all = engineModeGrid (route (1.0, true), 1);
    EXPECT_EQ (labels (all), juce::StringArray ({ "A", "MIX", "B" }));
    const auto down = engineModeGrid (route (-1.0), 7);       // mode clamped to B, reached downwards
    EXPECT_EQ (labels (down), juce::StringArray ({ "B", "MIX", "A" }));
    expectWellFormed (down);
    EXPECT_TRUE (all.note.isEmpty());
    expectWellFormed (all);
    expectWellFormed (engineModeGrid (route (-0.7, true, true), 1));
}

TEST (TargetGrid, ChoiceRowsLabelsAndReach)
{
    const auto numbers = choiceGrid (route (1.0), "STEPS", 1.0, 1, 4, {});
    EXPECT_EQ (labels (numbers), juce::StringArray ({ "1", "2", "3", "4" }));
    EXPECT_EQ (numbers.valueCount, 4);
    // The id is the choice value itself, not the row index, since this range starts at 1.
    EXPECT_EQ (numbers.rows[2].id, 3);
    expectWellFormed (numbers);

    const auto named = choiceGrid (route (1.0), "MODE", 0.0, 0, 6, { "A", "B", "C", "D" });
    // Values beyond the supplied names fall back to their numbers.
    EXPECT_EQ (labels (named), juce::StringArray ({ "A", "B", "C", "D", "4", "5" }));
    expectWellFormed (named);

    // Bipolar around the middle value, half depth: the middle three of five.
    const auto middle = choiceGrid (route (0.5, true), "X", 2.0, 0, 5, {});
    // Half depth covers half the span 0..4, which is 2 in total, or 1 to either side of the base
    // 2.
    EXPECT_EQ (labels (middle), juce::StringArray ({ "1", "2", "3" }));
    EXPECT_EQ (middle.note, "ONLY 3 OF 5 VALUES REACHABLE AT THIS DEPTH");
    expectWellFormed (middle);

    // Beyond the ends the open bands still land on the end values.
    const auto beyond = choiceGrid (route (1.0), "X", 3.0, 0, 5, {});
    // Base 3 plus the full span of 4 asks for up to 7, so the upper cells all stay on the last
    // value, 4.
    EXPECT_EQ (labels (beyond), juce::StringArray ({ "3", "4" }));
    EXPECT_EQ (beyond.formatValue (1.0f), "4");
    expectWellFormed (beyond);

    EXPECT_EQ (choiceGrid (route (0.0), "X", 0.0, 0, 3, {}).note, "ONLY 0 OF 3 VALUES REACHABLE AT THIS DEPTH");
}

TEST (TargetGrid, SemitoneRows)
{
    // The last argument is the range to either side, so full depth spans 48 semitones. Depth 0.5
    // gives 0..+24, which is 25 values with both ends counted.
    const auto up = semitoneGrid (route (0.5), "PITCH", 24.0);
    EXPECT_EQ (up.valueCount, 25);
    ASSERT_EQ (up.rows.size(), 25u);
    EXPECT_EQ (up.rows.front().label, "0");
    EXPECT_EQ (up.rows[1].label, "+1");
    EXPECT_EQ (up.rows.back().label, "+24");
    EXPECT_FALSE (up.rows[1].major);     // label step 2
    EXPECT_TRUE (up.rows[2].major);
    expectWellFormed (up);

    const auto both = semitoneGrid (route (0.5, true), "PITCH", 24.0);
    // The same 24 semitones now lie evenly around zero, so the count stays at 25.
    EXPECT_EQ (both.valueCount, 25);
    EXPECT_EQ (both.rows.front().label, "-12");
    EXPECT_EQ (both.rows.back().label, "+12");
    expectWellFormed (both);

    const auto wide = semitoneGrid (route (1.0, true, true), "PITCH", 48.0);
    // -48..+48 gives 2 * 48 + 1 values. With that many rows the label step grows to 6.
    EXPECT_EQ (wide.valueCount, 97);
    EXPECT_TRUE (wide.rows[0].major == (wide.rows[0].id % 6 == 0));
    expectWellFormed (wide);

    // A flat semitone route gives neither rows nor a note, but a cell still prints the unchanged
    // pitch.
    const auto flat = semitoneGrid (route (0.0), "PITCH", 24.0);
    EXPECT_TRUE (flat.rows.empty());
    EXPECT_EQ (flat.valueCount, 0);
    EXPECT_TRUE (flat.note.isEmpty());
    EXPECT_EQ (flat.formatValue (0.4f), "0");
}

TEST (TargetGrid, ContinuousRowsFollowTheTargetTexts)
{
    // maxRows sets the spacing: the 40 points from 50% to 90% take steps of 10 with 5 rows
    // allowed, and steps of 5 with 13. In the last case 0.8 + 0.5 is cut to 1, so only 20 points
    // are left to divide.
    struct Case { double value, depth; bool bipolar; int maxRows; juce::StringArray expected; };
    const Case cases[] = {
        { 0.5, 0.4, false, 5, { "50%", "60%", "70%", "80%", "90%" } },
        { 0.5, 0.4, false, 13, { "50%", "55%", "60%", "65%", "70%", "75%", "80%", "85%", "90%" } },
        { 0.5, 0.4, true, 5, { "30%", "40%", "50%", "60%", "70%" } },
        { 0.8, 0.5, false, 5, { "80%", "85%", "90%", "95%", "100%" } },   // reach clamped at 1
    };
    for (const auto& c : cases)
    {
        const auto g = continuousGrid (route (c.depth, c.bipolar), padModel (c.value), c.maxRows);
        EXPECT_EQ (g.kind, GridKind::Continuous);
        EXPECT_EQ (labels (g), c.expected) << c.value << " " << c.depth;
        EXPECT_EQ (g.valueCount, (int) g.rows.size());
        expectWellFormed (g);
    }
    const auto g = continuousGrid (route (0.4), padModel (0.5), 5);
    // 60% is a quarter of the way from 50% to 90%, which is cell -0.5.
    const float expectedCells[] = { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR (g.rows[i].value, expectedCells[i], 1.0e-4f);
    EXPECT_EQ (g.formatValue (-0.75f), "55%");   // between rows: the target's own text
    // FLIP turns the sweep round, so the highest cell prints the base value.
    EXPECT_EQ (continuousGrid (route (0.4, false, true), padModel (0.5), 5).formatValue (1.0f), "50%");
}

TEST (TargetGrid, ContinuousWithoutReachOrUnits)
{
    // A depth this small counts as no reach, and both functions are left empty, so callers must
    // test them before use.
    const auto none = continuousGrid (route (1.0e-10), padModel (0.5), 5);
    EXPECT_TRUE (none.rows.empty());
    EXPECT_FALSE ((bool) none.formatValue);
    EXPECT_FALSE ((bool) none.parseText);
    EXPECT_TRUE (none.note.isEmpty());

    const double nan = std::nan ("");
    // NaN is caught in the depth as well as in the base value, and neither may leave rows or a
    // parser behind.
    for (const auto& broken : { continuousGrid (route (nan), padModel (0.5), 5), continuousGrid (route (0.5), padModel (nan), 5) })
    {
        EXPECT_TRUE (broken.rows.empty());
        EXPECT_FALSE ((bool) broken.parseText);
    }
    EXPECT_TRUE (playSlotGrid (route (nan), slots (3)).rows.empty());
    EXPECT_TRUE (semitoneGrid (route (nan), "PITCH", 24.0).rows.empty());

    const ParamModel words { "WAVE", 0.5, [] (double x) { return x < 0.5 ? juce::String ("SAW") : juce::String ("SINE"); }, {} };
    const auto unreadable = continuousGrid (route (1.0e-10), words, 5);
    EXPECT_TRUE (unreadable.rows.empty());
    // Missing units take precedence over missing reach: the same tiny depth left the percent grid
    // without a formatter, but here the formatter and the note remain.
    ASSERT_TRUE ((bool) unreadable.formatValue);
    EXPECT_EQ (unreadable.formatValue (0.0f), "SINE");
    EXPECT_EQ (unreadable.note, "THIS TARGET HAS NO READABLE UNITS, SO NO VALUE ROWS");
    EXPECT_FALSE ((bool) unreadable.parseText);
}

TEST (TargetGrid, ContinuousParsesTypedValues)
{
    const auto pad = continuousGrid (route (0.4), padModel (0.5), 5);
    ASSERT_TRUE ((bool) pad.parseText);
    // 9 lies outside the cell range, so a parse that never writes the cell is noticed.
    float cell = 9.0f;
    juce::String note;
    // Two limits apply in turn: 150% is first held to the target's top, 100%, and then to the
    // reach, 90%. Clamping still counts as success, and only the note reports it.
    EXPECT_TRUE (pad.parseText ("150%", cell, &note));
    EXPECT_NEAR (cell, 1.0f, 1.0e-6f);
    EXPECT_EQ (note, "OUT OF REACH AT THIS DEPTH: 100% CLAMPED TO 90%");
    note = {};
    EXPECT_TRUE (pad.parseText ("70", cell, &note));   // a bare number is in the grid's own unit
    EXPECT_NEAR (cell, 0.0f, 1.0e-4f);
    EXPECT_TRUE (note.isEmpty());
    EXPECT_TRUE (pad.parseText ("60%", cell, nullptr));
    // A known value, to show that failed parses leave the caller's cell as it was.
    cell = 0.25f;
    for (const char* bad : { "", "loud", "nan%", "60 Hz" })
        EXPECT_FALSE (pad.parseText (bad, cell, nullptr)) << bad;
    EXPECT_EQ (cell, 0.25f);

    // A frequency target: kHz and Hz are one unit, seconds are not; "%" is
    // a share of the whole range; a bare number goes through fromText.
    const auto hzText = [] (double x)
    {
        // Position 0 is 20 Hz and 1 is 20 kHz, with equal ratios for equal steps.
        const double hz = 20.0 * std::pow (1000.0, x);
        return hz >= 1000.0 ? juce::String (hz / 1000.0, 2) + " kHz" : juce::String (juce::roundToInt (hz)) + " Hz";
    };
    // The lambda below holds a reference to this, so it has to outlive the grid that keeps the
    // model's function.
    double fromTextSaw = -1.0;
    const ParamModel cutoff { "CUTOFF", 0.5, hzText, [&fromTextSaw] (const juce::String& t, double& x)
    {
        fromTextSaw = t.getDoubleValue();
        // The exact inverse of hzText.
        x = std::log (t.getDoubleValue() / 20.0) / std::log (1000.0);
        return true;
    } };
    // Full bipolar depth around 0.5 covers all of 0..1, so a cell is simply 2 * position - 1.
    const auto g = continuousGrid (route (1.0, true), cutoff, 7);
    EXPECT_FALSE (g.rows.empty());
    expectWellFormed (g);
    EXPECT_TRUE (g.parseText ("2 kHz", cell, nullptr));
    // 2000 / 20 is 100, which puts 2 kHz at position 2/3 and cell 1/3. The tolerance is wide
    // because the text moves in steps of 10 Hz there.
    const double atTwoK = std::log (100.0) / std::log (1000.0);
    EXPECT_NEAR (cell, (float) (2.0 * atTwoK - 1.0), 2.0e-3f);
    EXPECT_FALSE (g.parseText ("2 s", cell, nullptr));
    EXPECT_TRUE (g.parseText ("25%", cell, nullptr));
    EXPECT_NEAR (cell, -0.5f, 1.0e-6f);
    EXPECT_TRUE (g.parseText ("440", cell, nullptr));
    // Shows that the number reached fromText unscaled.
    EXPECT_DOUBLE_EQ (fromTextSaw, 440.0);
}
