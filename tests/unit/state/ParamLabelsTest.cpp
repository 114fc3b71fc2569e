/*
 * Checks how a parameter or target ID is turned into the texts a user reads. lookupParamLabel
 * splits an ID into label, section, module and full label, or, for a MOD slot ID, into a slot
 * number and a slot label. paramDisplayLabel builds on the same IDs but puts a user-given slot
 * name in place of the slot number. The last test runs the lookup over the whole modulation target
 * table, which ties the two together.
 */
#include <gtest/gtest.h>

#include "state/FenkModTargetTable.h"
#include "state/FenkParamLabels.h"

TEST (ParamLabels, LabelsSectionsAndFullLabels)
{
    // label is the text used inside its section, full the one that stands alone: "RATE" under PLAY
    // becomes "PLAY RATE", and "AIR" in ENGINE B becomes "AIR B". "PAN B" already carries its
    // suffix and must not get a second one.
    struct Case { const char* id; const char* label; const char* section; const char* module; const char* full; };
    // Bands count from 0 in the ID and from 1 in the label, so b0 reads BAND 1 and b7 reads BAND
    // 8. IDs such as some_new_param show the rule for plain IDs: underscores become spaces and
    // letters become capitals.
    const Case cases[] = {
        { "fxSat_drive",     "SATURATE DRIVE", "EFFECTS", "SATURATE", "SATURATE DRIVE" },
        { "fxRez_sccut",     "REZN8R SC CUT",  "EFFECTS", "REZN8R",   "REZN8R SC CUT" },
        { "fxGrind_grind",   "GRIND AMOUNT",   "EFFECTS", "GRIND",    "GRIND AMOUNT" },
        { "fxChorus_center", "CHORUS CENTER",  "EFFECTS", "CHORUS",   "CHORUS CENTER" },
        { "fxFoo_bar_baz",   "FOO BAR BAZ",    "EFFECTS", "FOO",      "FOO BAR BAZ" },
        { "fxmix",           "MIX",            "EFFECTS", "",         "MIX" },
        { "postComp_xlo",    "COMP LO X",      "POST",    "COMP",     "COMP LO X" },
        { "postComp_xhi",    "COMP HI X",      "POST",    "COMP",     "COMP HI X" },
        { "postComp_depth",  "COMP DEPTH",     "POST",    "COMP",     "COMP DEPTH" },
        { "postEq_b0_gain",  "EQ BAND 1 GAIN", "POST",    "EQ",       "EQ BAND 1 GAIN" },
        { "postEq_b7_q",     "EQ BAND 8 Q",    "POST",    "EQ",       "EQ BAND 8 Q" },
        { "postEq_out",      "EQ OUT",         "POST",    "EQ",       "EQ OUT" },
        { "postFoo_bar",     "POSTFOO BAR",    "POST",    "",         "POSTFOO BAR" },
        { "postLim_ceiling", "LIMIT CEILING",  "POST",    "LIMIT",    "LIMIT CEILING" },
        { "postImg_width",   "IMAGE WIDTH",    "POST",    "IMAGE",    "IMAGE WIDTH" },
        { "air_b",           "AIR",            "ENGINE B", "",        "AIR B" },
        { "pan_b",           "PAN B",          "ENGINE B", "",        "PAN B" },
        { "shapeinf_b",      "SHAPE BLEND B",  "ENGINE B", "",        "SHAPE BLEND B" },
        { "play_rate",       "RATE",           "PLAY",    "",         "PLAY RATE" },
        { "fm_amount",       "AMOUNT",         "FM",      "",         "FM AMOUNT" },
        { "cutoff",          "CUTOFF",         "FILTER",  "",         "CUTOFF" },
        { "glide",           "BLEND",          "CONTROLS", "",        "BLEND" },
        { "some_new_param",  "SOME NEW PARAM", "CONTROLS", "",        "SOME NEW PARAM" },
    };
    for (const auto& c : cases)
    {
        const auto r = lookupParamLabel (c.id);
        EXPECT_FALSE (r.isModSlotParam) << c.id;
        EXPECT_EQ (r.modSlot, -1) << c.id;
        EXPECT_EQ (r.label, c.label) << c.id;
        EXPECT_EQ (r.section, c.section) << c.id;
        EXPECT_EQ (r.module, c.module) << c.id;
        EXPECT_EQ (r.fullLabel, c.full) << c.id;
    }
}

TEST (ParamLabels, ModSlotAndPadLabels)
{
    // slot counts from 0 while the ID and the label count from 1: lfo3_rate is slot 2 and reads
    // "MOD 3 RATE". The section stays empty for these IDs.
    struct Case { const char* id; int slot; const char* slotLabel; const char* full; };
    const Case cases[] = {
        { "lfo3_rate",      2,  "RATE",       "MOD 3 RATE" },
        { "lfo12_syncmult", 11, "SYNC MULT",  "MOD 12 SYNC MULT" },
        { "lfo3_new_key",   2,  "NEW KEY",    "MOD 3 NEW KEY" },
        { "lfo1_p1amt",     0,  "PROC1",      "MOD 1 PROC1" },
        { "mod5_padx",      4,  "PAD X",      "MOD 5 PAD X" },
        { "mod5_pady",      4,  "PAD Y",      "MOD 5 PAD Y" },
    };
    for (const auto& c : cases)
    {
        const auto r = lookupParamLabel (c.id);
        EXPECT_TRUE (r.isModSlotParam) << c.id;
        EXPECT_EQ (r.modSlot, c.slot) << c.id;
        EXPECT_EQ (r.slotLabel, c.slotLabel) << c.id;
        EXPECT_EQ (r.fullLabel, c.full) << c.id;
        EXPECT_TRUE (r.section.isEmpty()) << c.id;
    }

    // Not MOD slot IDs: no digits, or no "_" after them.
    EXPECT_FALSE (lookupParamLabel ("lfo_rate").isModSlotParam);
    EXPECT_FALSE (lookupParamLabel ("lfoX_rate").isModSlotParam);
    // This one has digits and an underscore, yet the mod prefix marks a slot here only with padx
    // or pady after it.
    EXPECT_FALSE (lookupParamLabel ("mod5_foo").isModSlotParam);
    EXPECT_EQ (lookupParamLabel ("lfo_rate").fullLabel, "LFO RATE");
}

TEST (ParamLabels, DisplayLabelUsesTheSlotName)
{
    // Names slot 2 alone and returns an empty string for the others, which must fall back to the
    // numbered form, as lfo4_rate does below.
    const FenkSlotNameProvider names = [] (int slot) { return slot == 2 ? juce::String ("WOBBLE") : juce::String(); };
    EXPECT_EQ (paramDisplayLabel (names, "lfo3_rate"), "WOBBLE RATE");
    EXPECT_EQ (paramDisplayLabel (names, "mod3_pady"), "WOBBLE PAD Y");
    EXPECT_EQ (paramDisplayLabel (names, "lfo4_rate"), "MOD 4 RATE");
    EXPECT_EQ (paramDisplayLabel (names, "cutoff"), "CUTOFF");
    // Without a name function the numbered label must still come out, so an empty provider may not
    // be called.
    EXPECT_EQ (paramDisplayLabel ({}, "lfo3_rate"), "MOD 3 RATE");
}

TEST (ParamLabels, EveryTargetHasALabel)
{
    // Walks the table rather than a list of its own, so a newly added target is covered at once.
    for (int t = 0; t < modTargetCount(); ++t)
        EXPECT_TRUE (lookupParamLabel (modTargetIdAt (t)).fullLabel.isNotEmpty()) << t;
}
