/*
 * Tests the grids that sequenceTargetGrids builds for the routings of one modulation slot: the
 * rows a sequencer cell can choose from, their labels, and notes on what limits them. The fixture
 * routes slot 0 to sixteen targets of different kinds, and each test then changes bypasses, names,
 * PLAY slots or depths and asks for the grids again. Results are looked up by target id, since the
 * list follows target order and not the order of routing. The last test separates the cases with
 * no grid from those with a grid but no rows.
 */
#include <gtest/gtest.h>

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"

using fenkseq::GridKind;

namespace
{
// setValueNotifyingHost takes a value from 0 to 1, so the plain value is converted through the
// parameter's own range first.
void setPlain (FenkAudioProcessor& p, const juce::String& id, float value)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

int target (const char* id) { return modTargetIndexOf (id); }

// Returns a pointer into the given vector, or null when the target has no grid. The vector must
// outlive the pointer.
const fenkseq::TargetGrid* find (const std::vector<fenkseq::TargetGrid>& grids, const char* id)
{
    for (const auto& g : grids)
        if (g.target == target (id))
            return &g;
    return nullptr;
}

juce::StringArray labels (const fenkseq::TargetGrid& g)
{
    juce::StringArray out;
    for (const auto& r : g.rows)
        out.add (r.label);
    return out;
}

// Slot 0 routed at full depth to one target of every kind.
struct GridFixture : public ::testing::Test
{
    const char* routed[16] = { "play_slot", "play_mute", "fxSat_on", "f2_on", "lfo2_syncmult", "engmode",
                               "pitch", "play_octaves", "play_velocity", "play_order", "postEq_b7_freq",
                               "postEq_b0_freq", "mod3_padx", "voice_level", "lfo2_rate", "cutoff" };
    FenkAudioProcessor p;

    void SetUp() override
    {
        // Slot depth scales every route of the slot; at 0 no grid has rows, as the last test
        // shows.
        setPlain (p, "lfo1_depth", 1.0f);
        p.setModSlotPolarity (0, 0);    // unipolar: each routing reaches up from the current value
        // FILTER 2 must be on before the routes are added, because a sync removes routes to its
        // targets while it is off.
        p.parameters.state.setProperty ("filter2Active", true, nullptr);
        p.syncModSlotActiveFromState();
        for (const auto* id : routed)
            p.setModDepth (0, target (id), 1.0f);
    }
};
} // namespace

TEST_F (GridFixture, OneGridPerRoutingInTargetOrder)
{
    const auto grids = p.sequenceTargetGrids (0, 7);
    ASSERT_EQ (grids.size(), std::size (routed));
    for (size_t i = 0; i < grids.size(); ++i)
    {
        const auto& g = grids[i];
        if (i > 0)
        {
            // Strictly less, so the list is both sorted by target and free of duplicates, whatever
            // order the routings were made in.
            EXPECT_LT (grids[i - 1].target, g.target);
        }
        EXPECT_TRUE (g.title.isNotEmpty());
        EXPECT_DOUBLE_EQ (g.route.depth, 1.0);
        // A formatter is missing for kind None and for a continuous grid without rows. Other kinds
        // keep theirs even when empty, such as "play_slot" with no slot in use.
        EXPECT_EQ ((bool) g.formatValue, g.kind != GridKind::None && ! (g.kind == GridKind::Continuous && g.rows.empty()))
            << g.title;
        for (size_t r = 0; r < g.rows.size(); ++r)
        {
            EXPECT_GE (g.rows[r].value, -1.0f);
            EXPECT_LE (g.rows[r].value, 1.0f);
            if (r > 0)
            {
                // Equal neighbours are allowed. The formatter must still give each row's own label
                // for that row's value.
                EXPECT_LE (g.rows[r - 1].value, g.rows[r].value);
            }
            EXPECT_EQ (g.formatValue (g.rows[r].value), g.rows[r].label) << g.title;
        }
    }

    // An empty note on a Continuous entry means the note is not checked; on any other kind it must
    // really be empty.
    struct Expect { const char* id; GridKind kind; const char* note; };
    const Expect expected[] = {
        { "play_slot", GridKind::PlaySlot, "" },     // no PLAY slot is used
        { "play_mute", GridKind::OnOff, "" },
        { "f2_on", GridKind::OnOff, "" },
        { "lfo2_syncmult", GridKind::Choice, "ONLY 3 OF 5 VALUES REACHABLE AT THIS DEPTH" },
        { "engmode", GridKind::EngineMode, "ONLY 2 OF 3 MODES REACHABLE AT THIS DEPTH" },
        { "pitch", GridKind::Semitone, "" },
        { "play_octaves", GridKind::Choice, "" },
        { "play_velocity", GridKind::Continuous, "" },
        { "play_order", GridKind::Choice, "" },
        { "postEq_b7_freq", GridKind::None, "THIS EQ BAND HAS NO NODE YET" },
        { "postEq_b0_freq", GridKind::Continuous, "" },
        { "mod3_padx", GridKind::Continuous, "MOD 3 IS NOT AN X/Y SOURCE, SO THE PAD DOES NOT MOVE. " },
        { "voice_level", GridKind::None, "NO VALUE ROWS FOR THIS TARGET" },
        { "cutoff", GridKind::Continuous, "" },
    };
    for (const auto& e : expected)
    {
        const auto* g = find (grids, e.id);
        ASSERT_NE (g, nullptr) << e.id;
        EXPECT_EQ (g->kind, e.kind) << e.id;
        if (juce::String (e.note).isNotEmpty() || e.kind != GridKind::Continuous)
        {
            EXPECT_EQ (g->note, e.note) << e.id;
        }
    }

    EXPECT_TRUE (find (grids, "play_slot")->rows.empty());
    EXPECT_EQ (labels (*find (grids, "lfo2_syncmult")), juce::StringArray ({ "x1", "x2", "x4" }));
    // valueCount is the full list of 5, while the rows hold just the 3 within reach, matching the
    // "3 OF 5" in the note.
    EXPECT_EQ (find (grids, "lfo2_syncmult")->valueCount, 5);
    // Semitones up from the current pitch, by the target's half range (48).
    EXPECT_EQ (find (grids, "pitch")->rows.front().label, "0");
    // A unipolar route at full depth reaches twice the half range upward: 2 x 48 = 96.
    EXPECT_EQ (find (grids, "pitch")->rows.back().label, "+96");
    EXPECT_EQ (labels (*find (grids, "play_octaves")), juce::StringArray ({ "1", "2", "3", "4" }));
    EXPECT_GE (find (grids, "play_velocity")->rows.size(), 3u);
    EXPECT_EQ (find (grids, "mod3_padx")->title, "MOD 3 PAD X");
    // The pad rests in the middle, so a unipolar route covers 50% to 100%, in steps of 10.
    EXPECT_EQ (labels (*find (grids, "mod3_padx")), juce::StringArray ({ "50%", "60%", "70%", "80%", "90%", "100%" }));
    EXPECT_EQ (find (grids, "lfo2_rate")->title, "MOD 2 RATE");
    for (const auto& row : find (grids, "postEq_b0_freq")->rows)
        EXPECT_TRUE (row.label.endsWith (" Hz") || row.label.endsWith (" kHz")) << row.label;
}

TEST_F (GridFixture, NotesForBypassesRemapsAndNames)
{
    p.setFxBypass (0, true, nullptr);
    p.setRouteBypassed (0, target ("fxSat_on"), true, nullptr);
    p.setFilter2Bypass (true, nullptr);
    // The curve is a straight line from 0,0 to 1,1 and changes no value, yet its presence alone
    // brings up the remap note.
    p.setRemapValueCurve (0, target ("cutoff"), "N 0.0000,0.0000 1.0000,1.0000 | 0.0000 | 1");
    p.setRemapValueCurve (0, target ("play_mute"), "N 0.0000,0.0000 1.0000,1.0000 | 0.0000 | 1");
    p.setRouteBypassed (0, target ("play_mute"), true, nullptr);
    p.parameters.state.setProperty ("lfo2Name", "WOBBLE", nullptr);

    const auto grids = p.sequenceTargetGrids (0, 7);
    // Several notes are joined in one string, each ending in a space, so the trailing space in
    // these literals is part of the comparison.
    EXPECT_EQ (find (grids, "fxSat_on")->note,
               "THIS ROUTING IS BYPASSED. THE SLOT BUTTON IS OFF, SO IT STAYS CLOSED WHATEVER THE CELL SAYS. ");
    EXPECT_EQ (find (grids, "f2_on")->note, "FILTER 2 IS BYPASSED, SO IT STAYS CLOSED WHATEVER THE CELL SAYS. ");
    EXPECT_TRUE (find (grids, "cutoff")->note.startsWith ("A REMAP CURVE IS ON THIS ROUTING: ROWS ARE APPROXIMATE. "));
    // "play_mute" has a remap curve as well, but its note names only the bypass.
    EXPECT_EQ (find (grids, "play_mute")->note, "THIS ROUTING IS BYPASSED. ");
    EXPECT_EQ (find (grids, "play_mute")->rows.size(), 2u);   // a bypassed routing keeps its rows
    // A user name replaces the "MOD 2" part of the title. The key "lfo2Name" counts from one, like
    // the title.
    EXPECT_EQ (find (grids, "lfo2_rate")->title, "WOBBLE RATE");
}

TEST_F (GridFixture, PlaySlotsComeFromThePlaySequencer)
{
    // The callback answers whether a slot is in use and fills in its name. Here slots 0, 2 and 5
    // are used, and only 5 is named.
    p.playSlotUsage = [] (int slot, juce::String& name)
    {
        name = slot == 5 ? "LEAD" : "";
        return slot == 0 || slot == 2 || slot == 5;
    };
    const auto grids = p.sequenceTargetGrids (0, 7);
    const auto& g = *find (grids, "play_slot");
    EXPECT_EQ (g.valueCount, 3);
    ASSERT_EQ (g.rows.size(), 3u);
    // The id is the PLAY slot number, not the row position: the third row stands for slot 5.
    EXPECT_EQ (g.rows[2].id, 5);
    EXPECT_EQ (g.rows[2].detail, "LEAD");
    EXPECT_EQ (g.rows[2].fullLabel, g.rows[2].label + " LEAD");
    // The rows span the value range, so the top value 1.0 selects the last used slot.
    EXPECT_EQ (g.formatValue (1.0f), g.rows[2].label);
}

TEST_F (GridFixture, ThePlaySlotGridListsTheSlotsThatHoldAPattern)
{
    // The temporary list lives until the end of this statement, so the pointer from find is still
    // valid when it is read.
    EXPECT_EQ (find (p.sequenceTargetGrids (0, 7), "play_slot")->valueCount, 0);   // no slot used yet
    // The usage callback is left as the processor set it up, so capturing a pattern is what makes
    // a slot count as used.
    p.capturePlaySlot (3, nullptr);
    p.capturePlaySlot (7, nullptr);
    p.renamePlaySlot (7, "LEAD", nullptr);
    const auto grids = p.sequenceTargetGrids (0, 7);
    const auto& g = *find (grids, "play_slot");
    EXPECT_EQ (g.valueCount, 2);
    ASSERT_EQ (g.rows.size(), 2u);
    EXPECT_EQ (g.rows[0].id, 3);
    EXPECT_EQ (g.rows[0].detail, "");   // the default "SLOT 4" is no user name
    EXPECT_EQ (g.rows[1].id, 7);
    EXPECT_EQ (g.rows[1].detail, "LEAD");
}

TEST_F (GridFixture, EmptyListsAndZeroSlotDepth)
{
    // Slot numbers outside the range give an empty list.
    EXPECT_TRUE (p.sequenceTargetGrids (12, 7).empty());
    EXPECT_TRUE (p.sequenceTargetGrids (-1, 7).empty());
    // The route exists but slot 3 was never activated, so it yields no grid.
    p.setModDepth (3, target ("cutoff"), 1.0f);
    EXPECT_TRUE (p.sequenceTargetGrids (3, 7).empty());     // inactive slot
    p.setModSlotActive (4, true, nullptr);
    p.setModDepth (4, target ("cutoff"), 5.0e-7f);
    EXPECT_TRUE (p.sequenceTargetGrids (4, 7).empty());     // below 0.000001

    // Slot depth 0: every routing keeps its grid, but no band grid has rows.
    setPlain (p, "lfo1_depth", 0.0f);
    // Unlike a route depth near zero, which removes the grid, a slot depth of zero keeps all
    // sixteen and empties their rows.
    const auto grids = p.sequenceTargetGrids (0, 7);
    EXPECT_EQ (grids.size(), std::size (routed));
    // Choice and mode grids count what is reachable, so they report 0, while on/off and semitone
    // grids give no note.
    EXPECT_EQ (find (grids, "engmode")->note, "ONLY 0 OF 3 MODES REACHABLE AT THIS DEPTH");
    EXPECT_EQ (find (grids, "play_order")->note, "ONLY 0 OF 15 VALUES REACHABLE AT THIS DEPTH");
    EXPECT_TRUE (find (grids, "play_mute")->note.isEmpty());
    EXPECT_TRUE (find (grids, "pitch")->note.isEmpty());
    const auto* cutoff = find (grids, "cutoff");
    EXPECT_TRUE (cutoff->rows.empty());
    // With no rows, a continuous grid has neither a formatter nor a parser, so callers must test
    // both before use.
    EXPECT_FALSE ((bool) cutoff->formatValue);
    EXPECT_FALSE ((bool) cutoff->parseText);
    for (const auto& g : grids)
        EXPECT_TRUE (g.rows.empty()) << g.title;
}
