/*
 * Pins the table of modulation targets, which pairs a fixed index with a text ID. The tests look
 * targets up both ways, walk the whole table against the parameters of a real processor, then
 * check two subsets: the filter 2 targets and the rows whose effect depends on a choice value.
 * Indices, counts and mask bits are written as plain numbers, so inserting, moving or removing a
 * target shows up here.
 */
#include <gtest/gtest.h>

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"

#include <set>

TEST (ModTargetTable, FixedIndicesOfTheTargetsOtherCodeRelieson)
{
    EXPECT_EQ (modTargetCount(), 569);

    // Many cases sit at the edges of runs, so a shift inside a run shows. The lfo targets come 24
    // to a slot: slot 1 is 70 to 93, slot 2 starts at 94, and slot 12 ends at 70 + 12 * 24 - 1 =
    // 357.
    const std::pair<const char*, int> cases[] = {
        { "position", 0 }, { "hb_gain3", 69 }, { "bright", 32 }, { "lfo1_rate", 70 }, { "lfo1_grid", 93 },
        { "lfo2_rate", 94 }, { "lfo12_grid", 357 }, { "fxSat_drive", 358 }, { "fxChorus_mix", 402 },
        { "fxGrind_srate", 403 }, { "mod1_padx", 404 }, { "mod1_pady", 405 }, { "mod12_pady", 427 },
        { "morphblur", 428 }, { "postComp_depth", 429 }, { "postEq_out", 439 }, { "postEq_b0_freq", 440 },
        { "postEq_b7_q", 463 }, { "play_rate", 464 }, { "pan", 473 }, { "postLim_link", 483 },
        { "f2_cutoff", 484 }, { "fm_clean", 497 }, { "fxSat_on", 506 }, { "f2_on", 512 }, { "engmode", 513 },
        { "lfo1_syncmult", 514 }, { "lfo12_syncmult", 525 }, { "play_syncmult", 526 }, { "fxRez_mix", 527 },
        { "fxRez_scglide", 548 }, { "filtreso_inharm", 549 }, { "f2_filtreso_mix", 560 },
        { "fxSmear_syncmult", 563 }, { "fxRez_on", 564 }, { "f2_filtreso_gain", 567 }, { "voice_level", 568 },
    };
    for (const auto& [id, index] : cases)
    {
        EXPECT_EQ (modTargetIndexOf (id), index) << id;
        EXPECT_EQ (modTargetIdAt (index), id);
    }

    EXPECT_EQ (modTargetIndexOf ("no_such_target"), -1);
    EXPECT_EQ (modTargetIndexOf ("CUTOFF"), -1); // case-sensitive
    EXPECT_EQ (modTargetIndexOf (""), -1);
    // The two lookups treat bad input differently: an unknown ID gives -1, but an index is clamped
    // to the table, so -5 reads entry 0 and 1000 reads entry 568.
    EXPECT_EQ (modTargetIdAt (-5), "position");
    EXPECT_EQ (modTargetIdAt (1000), "voice_level");
}

TEST (ModTargetTable, EveryTargetIsUniqueAndParameterTargetsExistInTheLayout)
{
    FenkAudioProcessor processor;
    std::set<juce::String> seen;
    for (int t = 0; t < modTargetCount(); ++t)
    {
        const auto& id = modTargetIdAt (t);
        // insert() returns false in second when the ID is already in the set, so a duplicate fails
        // at its later index.
        EXPECT_TRUE (seen.insert (id).second) << id;
        EXPECT_EQ (modTargetIndexOf (id), t);
        // Targets that only modulation reaches: pad axes, EQ bands, switches,
        // SYNC MULT steps, PLAY slot and mute, the voice level.
        const bool modulationOnly = id.startsWith ("mod") || id.startsWith ("postEq_b") || id.endsWith ("_on")
                                 || id.endsWith ("_syncmult") || id == "play_slot" || id == "play_mute"
                                 || id == "voice_level";
        if (! modulationOnly)
        {
            EXPECT_NE (processor.parameters.getParameter (id), nullptr) << id;
        }
    }
}

TEST (ModTargetTable, FilterTwoTargets)
{
    int count = 0;
    // The range runs past both ends of the table. A wrongly accepted -1 or 569 would be clamped by
    // modTargetIdAt to "position" or "voice_level" and fail the prefix check.
    for (int t = -2; t < 572; ++t)
        if (fenkmodtargets::isFilter2ModTarget (t))
        {
            ++count;
            EXPECT_TRUE (modTargetIdAt (t).startsWith ("f2_")) << t;
        }
    EXPECT_EQ (count, 16);
}

TEST (ModTargetTable, ChoiceGatedRows)
{
    int rows = 0;
    const auto* table = choiceGatedTargets (rows);
    ASSERT_EQ (rows, 26);
    for (int r = 0; r < rows; ++r)
    {
        const int t = choiceGatedTargetIndex (r);
        ASSERT_GE (t, 0) << table[r].targetId;
        // Compares addresses: the lookup must hand back this very row, so two rows naming the same
        // target would fail as well.
        EXPECT_EQ (findChoiceGatedTarget (t), &table[r]);
    }

    EXPECT_EQ (findChoiceGatedTarget (modTargetIndexOf ("cutoff")), nullptr);
    EXPECT_EQ (findChoiceGatedTarget (-1), nullptr);
    EXPECT_EQ (findChoiceGatedTarget (569), nullptr);
    EXPECT_EQ (choiceGateLabel (modTargetIndexOf ("fxRez_root")), "ROOT/CHORD/SCALE");
    EXPECT_EQ (choiceGateLabel (modTargetIndexOf ("f2_filtreso_gain")), "RESO");
    EXPECT_EQ (choiceGateLabel (modTargetIndexOf ("cutoff")), "");
    // Masks as bits: 0xE has bits 1, 2 and 3 set, 1u << 4 has bit 4 alone. The fixed row numbers
    // pin the order of the rows too.
    EXPECT_EQ (table[8].liveMask(), 0xEu);
    EXPECT_EQ (table[5].liveMask(), 1u << 4);
}

TEST (ModTargetTable, DormancyOfAGatedTargetByChoiceValue)
{
    int rows = 0;
    const auto* table = choiceGatedTargets (rows);
    const auto& ratio = *findChoiceGatedTarget (modTargetIndexOf ("fxGrind_ratio"));
    const auto& root = *findChoiceGatedTarget (modTargetIndexOf ("fxRez_root"));
    (void) table;

    for (int v = 0; v < 32; ++v)
        EXPECT_EQ (isChoiceGatedTargetDormant (ratio, v, 0), v != 0) << v;
    // Out-of-range choice values are clamped to 0..31.
    EXPECT_FALSE (isChoiceGatedTargetDormant (ratio, -3, 0));
    EXPECT_TRUE (isChoiceGatedTargetDormant (ratio, 99, 0));

    EXPECT_TRUE (isChoiceGatedTargetDormant (root, 0, 0));
    for (int v : { 1, 2, 3 })
        EXPECT_FALSE (isChoiceGatedTargetDormant (root, v, 0));
    // At choice 4 the third argument decides as well: 2 keeps the target live, while 0, 3 and -1
    // leave it dormant.
    EXPECT_TRUE (isChoiceGatedTargetDormant (root, 4, 0));
    EXPECT_TRUE (isChoiceGatedTargetDormant (root, 4, 3));
    EXPECT_TRUE (isChoiceGatedTargetDormant (root, 4, -1)); // "fxRez_snap" missing
    EXPECT_FALSE (isChoiceGatedTargetDormant (root, 4, 2));
}
