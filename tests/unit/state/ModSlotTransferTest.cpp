/*
 * Moves modulation slots between presets, files, a clipboard and other slots of a processor, and
 * checks where each part lands. Appending renumbers the slot keys, routings, curves, pad positions
 * and envelope shapes of a preset onto free slots, while paste, reset, clear and duplicate differ
 * in what they keep of the slot they work on. Most checks read both the state tree and the engine
 * or shape data, because a slot's settings are spread over them. Refused calls are checked by
 * comparing the full state before and after.
 */
#include "SavedStateTestUtils.h"
#include "support/FenkProcessorTestUtils.h"
#include "support/FenkTestUtils.h"

#include "modulation/FenkMsegModel.h"
#include "state/FenkModTargetTable.h"
#include "state/FenkSectionTrees.h"
#include "state/FenkStateKeys.h"

using namespace fenktest;

namespace
{
// A triangle that rises from 0 to 1 at the middle and falls back. The tests compare this text
// exactly after loading, so it must keep the spacing and the four decimals.
const juce::String curveText = "N 0.0000,0.0000 0.5000,1.0000 1.0000,0.0000 | 0.0000 0.0000 | 0 0";

// A source of -1 leaves the slot with the source it has. Neither call records an undo step for the
// switching on, as the undo manager passed is null.
void activate (FenkAudioProcessor& p, int slot, int source = -1)
{
    p.setModSlotActive (slot, true, nullptr);
    if (source >= 0)
        p.setModSlotSource (slot, source);
}

// The rate targets of neighbouring slots lie 24 apart: slot 0 gives 70, slot 2 gives 118 and slot
// 3 gives 142. The formula has to follow the order of the target table.
int slotRateTarget (int slot) { return 70 + 24 * slot; }

// A MODULATION preset tree with slots 0 and 2 active and one of everything.
juce::ValueTree twoSlotPreset()
{
    // The preset names its targets by id and not by index, so the index is translated before it
    // goes into the XML.
    const auto rateOf2 = modTargetIdAt (slotRateTarget (2));
    // Property and parameter names count slots from 1, while the lfo and slot attributes count
    // from 0: lfo3Name and lfo="2" mean the same slot. Some entries belong to no active preset
    // slot: the lfo13 keys lie past the twelve slots, slot 5 is not active, and the last route
    // names no slot.
    const auto xml = juce::parseXML (
        "<FenkSectionPreset family=\"MODULATION\" stateVersion=\"1\" lfo1Active=\"1\" lfo3Active=\"1\""
        " lfo3Name=\"third\" lfoCollapsed=\"1\" lfo13Name=\"none\">"
        "<PARAMS><PARAM id=\"lfo1_rate\" value=\"0.6\"/><PARAM id=\"lfo13_rate\" value=\"0.1\"/></PARAMS>"
        "<modRoutings><r lfo=\"0\" tgt=\"" + rateOf2 + "\" depth=\"0.3\"/>"
        "<r lfo=\"2\" tgt=\"cutoff\" depth=\"0.5\" bypass=\"1\"/><r lfo=\"5\" tgt=\"pan\" depth=\"0.9\"/>"
        "<r tgt=\"pan\" depth=\"0.9\"/></modRoutings>"
        "<modMsegs><m lfo=\"2\" model=\"" + curveText + "\"/></modMsegs>"
        "<modXyPads><p slot=\"2\" padx=\"0.7\" pady=\"0.2\" e0=\"lfo1_rate\" p0=\"0\"/></modXyPads>"
        "<modEnvShapes><mod0 t0=\"2\" b0=\"0.25\"/></modEnvShapes></FenkSectionPreset>");
    return juce::ValueTree::fromXml (*xml);
}

} // namespace

TEST (ModSlotAppend, SlotKeysAndTargetsAreRenumbered)
{
    using fenksections::SlotMap;
    SlotMap map;
    // -1 marks a preset slot that is not moved. Slot 0 goes to 2 and slot 2 to 3, so lfo1 turns
    // into lfo3 and lfo3 into lfo4.
    map.fill (-1);
    map[0] = 2;
    map[2] = 3;
    EXPECT_EQ (fenksections::remapSlotKey ("lfo1_rate", map), "lfo3_rate");
    EXPECT_EQ (fenksections::remapSlotKey ("mod3_padx", map), "mod4_padx");
    EXPECT_EQ (fenksections::remapSlotKey ("lfo3Name", map), "lfo4Name");
    // These keys stay for different reasons: slot 1 has no place in the map, slot 13 does not
    // exist, and the others carry no slot number. Both functions must agree on each of them.
    for (const auto* unchanged : { "lfo2_rate", "lfo13_rate", "lfoCollapsed", "cutoff", "lfo", "modMasterBypass" })
    {
        EXPECT_FALSE (fenksections::isRemappedSlotKey (unchanged, map)) << unchanged;
        EXPECT_EQ (fenksections::remapSlotKey (unchanged, map), unchanged);
    }
}

TEST (ModSlotAppend, PresetSlotsMoveOntoTheFreeSlots)
{
    FenkAudioProcessor p;
    // With slots 0 and 1 in use, preset slots 0 and 2 land on 2 and 3.
    activate (p, 0);
    activate (p, 1);
    // The preset says 1 here, so the 0 checked below shows that a setting shared by all slots is
    // not taken over.
    p.parameters.state.setProperty ("lfoCollapsed", 0, nullptr);
    setPlain (p, "lfo1_rate", 0.9f);

    // The result lists the preset slots that found no place; empty means that all were placed.
    const auto left = p.appendModSlotsFromTree (twoSlotPreset());
    EXPECT_TRUE (left.empty());
    for (int s = 0; s < 4; ++s)
        EXPECT_TRUE (p.isModSlotActive (s)) << s;
    EXPECT_FALSE (p.isModSlotActive (4));

    // The preset's lfo1_rate of 0.6 arrives as lfo3_rate and must not overwrite the 0.9 of the
    // slot that already has the old number.
    EXPECT_NEAR (plainValue (p, "lfo3_rate"), 0.6f, 1.0e-5f);
    EXPECT_NEAR (plainValue (p, "lfo1_rate"), 0.9f, 1.0e-5f);   // the slot in use keeps its own
    const auto& s = p.parameters.state;
    EXPECT_EQ (s.getProperty ("lfo4Name").toString(), "third");
    EXPECT_EQ ((int) s.getProperty ("lfoCollapsed"), 0);
    EXPECT_FALSE (s.hasProperty ("lfo13Name"));

    // Preset slot 0 (now 2) modulates preset slot 2's rate, now slot 3's.
    EXPECT_NEAR (p.getModDepth (2, slotRateTarget (3)), 0.3f, 1.0e-6f);
    EXPECT_NEAR (p.getModDepth (3, modTargetIndexOf ("cutoff")), 0.5f, 1.0e-6f);
    EXPECT_FALSE (p.isRouteBypassed (3, modTargetIndexOf ("cutoff")));   // arrives active
    EXPECT_EQ (p.getModDepth (5, modTargetIndexOf ("pan")), 0.0f);

    // The curve was stored for preset slot 2 and the envelope shape for preset slot 0, so they end
    // up on different slots.
    EXPECT_EQ (p.modShapes.msegText[3], curveText);
    EXPECT_EQ (p.modShapes.modEnv[2].curveTypes[0], 2);
    EXPECT_EQ (p.modShapes.modEnv[2].bends[0], 0.25f);
    // The preset holds no envelope shape for its slot 2, so slot 3 has the default curve types.
    EXPECT_EQ (p.modShapes.modEnv[3].curveTypes, (FenkEnvShape::CurveTypes { 1, 1, 1 }));
    EXPECT_NEAR (p.getXyPadX (3), 0.7f, 1.0e-6f);
    EXPECT_EQ (p.modShapes.xyPadTargets[3][0], modTargetIndexOf ("lfo1_rate"));   // edge targets stay
}

TEST (ModSlotAppend, FullSlotsRefuseTheFileAndChangeNothing)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("five.xml");
    {
        auto tree = twoSlotPreset();
        // Three more active slots make five in the file: 0, 2, 4, 6 and 8.
        for (const int extra : { 4, 6, 8 })
            tree.setProperty (lfoActiveKey (extra), true, nullptr);
        ASSERT_TRUE (tree.createXml()->writeTo (file));
    }
    const auto corrupt = temp.folder.getChildFile ("corrupt.xml");
    ASSERT_TRUE (corrupt.replaceWithText ("\x01\x02 not a preset <<"));
    // Readable XML without any slot, in contrast to the corrupt file, which does not parse.
    const auto empty = temp.folder.getChildFile ("empty.xml");
    ASSERT_TRUE (empty.replaceWithText ("<FenkModPreset/>"));

    FenkAudioProcessor p;
    // Nine slots in use leave three free, two fewer than the file needs.
    for (int s = 0; s < 9; ++s)
        activate (p, s);
    p.undoManager.clearUndoHistory();
    const auto before = p.captureFullState();

    // A positive result is the number of slots that are lacking, here 5 - 3 = 2. An unreadable or
    // absent file gives -1, and 0 means that nothing stood in the way, even if there was nothing
    // to append.
    EXPECT_EQ (p.appendModulationPresetFile (file), 2);
    EXPECT_EQ (p.appendModulationPresetFile (corrupt), -1);
    EXPECT_EQ (p.appendModulationPresetFile (temp.folder.getChildFile ("missing.xml")), -1);
    EXPECT_EQ (p.appendModulationPresetFile (empty), 0);
    // The section form refuses the whole file too and reports it in words; no slot is filled
    // halfway.
    const auto refused = p.appendModulationSectionFile (file, "five");
    EXPECT_FALSE (refused.ok);
    EXPECT_TRUE (refused.message.contains ("NOT ENOUGH OPEN SLOTS"));
    EXPECT_TRUE (sameSound (p.captureFullState(), before));
    EXPECT_FALSE (p.undoManager.canUndo());

    // The tree form places what fits and names the rest.
    const auto left = p.appendModSlotsFromTree (juce::ValueTree::fromXml (*juce::parseXML (file)));
    // Slots are placed in rising order: 0, 2 and 4 take 9, 10 and 11, so 6 and 8 remain. The list
    // holds preset slot numbers, not those of the processor.
    EXPECT_EQ (left, (std::vector<int> { 6, 8 }));
    for (int s = 0; s < 12; ++s)
        EXPECT_TRUE (p.isModSlotActive (s)) << s;
}

TEST (ModSlotAppend, AppendingAFileIsOneUndoStep)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("two.xml");
    ASSERT_TRUE (twoSlotPreset().createXml()->writeTo (file));

    FenkAudioProcessor p;
    p.undoManager.clearUndoHistory();
    // Taken before the append and compared after the undo, so anything the append leaves behind
    // outside its step shows up.
    const auto before = p.captureFullState();
    ASSERT_TRUE (p.appendModulationSectionFile (file, "Two").ok);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Append MODULATION section: Two");
    EXPECT_TRUE (p.isModSlotActive (2));
    // A single undo has to take back slots, parameters and routings together.
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_FALSE (p.isModSlotActive (2));
    EXPECT_EQ (p.getModDepth (2, slotRateTarget (1)), 0.0f);
    EXPECT_TRUE (sameSound (p.captureFullState(), before));
}

TEST (ModSlotAppend, PlaySlotsSurviveClearAndReplace)
{
    FenkAudioProcessor p;
    activate (p, 3, talven::sourcePlay);
    setPlain (p, "lfo4_depth", 0.4f);
    p.setModDepth (3, modTargetIndexOf ("cutoff"), 0.6f);
    // Brings the routing into the state tree before the capture, so that the kept tree can hold
    // it.
    p.saveModRoutingsToState (nullptr);

    // The capture must come before the clear, which removes the slots it reads. The tree it
    // returns has the form that appendModSlotsFromTree takes.
    const auto kept = p.capturePlayModSlots();
    p.clearPlayModSlots();
    EXPECT_FALSE (p.isModSlotActive (3));
    EXPECT_EQ (p.getModDepth (3, modTargetIndexOf ("cutoff")), 0.0f);

    EXPECT_TRUE (p.appendModSlotsFromTree (kept).empty());
    // Slot 0 stays in use, so the PLAY slot lands on the first free one.
    EXPECT_TRUE (p.isModSlotActive (1));
    EXPECT_EQ (p.modEngine.slots[1].sourceType, talven::sourcePlay);
    // The slot moved from 3 to 1, so the depth set as lfo4_depth is now found under lfo2_depth.
    EXPECT_NEAR (plainValue (p, "lfo2_depth"), 0.4f, 1.0e-5f);
    EXPECT_NEAR (p.getModDepth (1, modTargetIndexOf ("cutoff")), 0.6f, 1.0e-6f);
}

//==============================================================================
TEST (ModSlotClipboard, PasteTakesSettingsAndKeepsRoutingsBypassAndActivity)
{
    FenkAudioProcessor p;
    activate (p, 0, talven::sourceMseg);
    setPlain (p, "lfo1_rate", 0.8f);
    p.parameters.state.setProperty ("lfo1Name", "wobble", nullptr);
    p.setModMsegText (0, curveText, nullptr);
    p.modShapes.modEnv[0] = FenkEnvShape { { 2, 3, 0 }, { 0.5f, -0.5f, 0.0f } };
    p.setXyPadPosition (0, 0.3f, 0.9f);

    // The target slot gets its own routing, bypass and source first, so that the test can tell
    // what the paste replaces from what it leaves.
    activate (p, 5, talven::sourceLfo);
    p.setModDepth (5, modTargetIndexOf ("cutoff"), 0.4f);
    p.setModSlotBypassed (5, true, nullptr);

    // modSlotClipboard returns a reference, so the assignment fills the clipboard itself and the
    // paste below reads the same tree.
    modSlotClipboard() = p.captureModSlotPreset (0);
    ASSERT_TRUE (modSlotClipboard().isValid());
    // Opened before the paste so that the undo below takes back the paste and not the set-up with
    // it.
    p.undoManager.beginNewTransaction ("Paste MOD 6 Settings");
    ASSERT_TRUE (p.applyModSlotPreset (5, modSlotClipboard()));

    // The settings come from slot 0 and are read under the names of slot 5, lfo6.
    EXPECT_NEAR (plainValue (p, "lfo6_rate"), 0.8f, 1.0e-5f);
    EXPECT_EQ (p.parameters.state.getProperty ("lfo6Name").toString(), "wobble");
    EXPECT_EQ (p.modEngine.slots[5].sourceType, talven::sourceMseg);
    EXPECT_EQ (p.modShapes.msegText[5], curveText);
    EXPECT_EQ (p.modShapes.modEnv[5], p.modShapes.modEnv[0]);
    EXPECT_NEAR (p.getXyPadY (5), 0.9f, 1.0e-6f);
    // From here on the values are those the target slot had before: the preset carries no routing,
    // bypass or activity into it.
    EXPECT_NEAR (p.getModDepth (5, modTargetIndexOf ("cutoff")), 0.4f, 1.0e-6f);
    EXPECT_TRUE (p.modEngine.bypassed[5]);
    EXPECT_TRUE (p.isModSlotActive (5));

    // The paste is one undo step of the tree, parameters included.
    p.undoManager.beginNewTransaction();
    ASSERT_TRUE (p.undoManager.undo());
    // Slot 5 had no name and an untouched rate before the paste, so the undo must remove the
    // property again and bring the rate back to its default.
    EXPECT_FALSE (p.parameters.state.hasProperty ("lfo6Name"));
    EXPECT_NEAR (plainValue (p, "lfo6_rate"), defaultPlain (p, "lfo6_rate"), 1.0e-5f);
}

TEST (ModSlotClipboard, PasteEdgesAndRefusals)
{
    FenkAudioProcessor p;
    activate (p, 2);
    auto tree = p.captureModSlotPreset (0);
    tree.setProperty ("mseg", "", nullptr);
    // The pad position is put out of range and made unreadable on purpose: 1.7 is held to the
    // upper end 1, and a value that is not a number falls back to the middle, 0.5.
    tree.setProperty ("padx", 1.7, nullptr);
    tree.setProperty ("pady", "nan", nullptr);
    tree.getChildWithName ("PROPS").appendChild (juce::ValueTree ("S").setProperty ("s", "Source", nullptr)
                                                                       .setProperty ("v", talven::sourceMseg, nullptr),
                                                 nullptr);
    ASSERT_TRUE (p.applyModSlotPreset (2, tree));
    EXPECT_EQ (p.modShapes.msegText[2], defaultMsegText());
    EXPECT_EQ (p.getXyPadX (2), 1.0f);
    EXPECT_EQ (p.getXyPadY (2), 0.5f);

    const auto before = p.captureFullState();
    // An invalid tree, a tree with nothing but a type, and a slot past 11 are refused. Capturing
    // from a bad slot gives an invalid tree, which the paste in turn refuses.
    EXPECT_FALSE (p.applyModSlotPreset (2, {}));
    EXPECT_FALSE (p.applyModSlotPreset (2, juce::ValueTree ("FenkModslot")));
    EXPECT_FALSE (p.applyModSlotPreset (12, tree));
    EXPECT_FALSE (p.captureModSlotPreset (-1).isValid());
    EXPECT_TRUE (sameSound (p.captureFullState(), before));
}

TEST (ModSlotClipboard, ResetKeepsTheSetupAndAFullClearTakesEverything)
{
    FenkAudioProcessor p;
    // Gives a slot something of each kind: parameter, name, bypass, routing, pad edge and matrix
    // position. Two slots get the same, so one can be reset and the other cleared while each shows
    // that its neighbour is left alone.
    const auto setUp = [&p] (int slot)
    {
        activate (p, slot, talven::sourceXyPad);
        setPlain (p, ("lfo" + juce::String (slot + 1) + "_rate").toRawUTF8(), 0.77f);
        p.parameters.state.setProperty (juce::Identifier ("lfo" + juce::String (slot + 1) + "Name"), "pad", nullptr);
        p.setModSlotBypassed (slot, true, nullptr);
        p.setModDepth (slot, modTargetIndexOf ("cutoff"), 0.5f);
        p.modShapes.xyPadTargets[slot][0] = modTargetIndexOf ("pan");
        // The matrix position is found by a key made of "s" and the slot number from 0, so slot 2
        // has "s2" here but "lfo3" in its property names.
        p.parameters.state.getOrCreateChildWithName ("modMatrixLayout", nullptr)
            .appendChild (juce::ValueTree ("n").setProperty ("k", "s" + juce::String (slot), nullptr), nullptr);
    };
    setUp (1);
    setUp (2);

    // Only the parameters go back to their defaults; source, name, bypass, routing and pad edges
    // stay.
    p.resetModSlotKeepingSetup (1);
    EXPECT_EQ (plainValue (p, "lfo2_rate"), defaultPlain (p, "lfo2_rate"));
    EXPECT_EQ (p.modEngine.slots[1].sourceType, talven::sourceXyPad);
    EXPECT_EQ (p.parameters.state.getProperty ("lfo2Name").toString(), "pad");
    EXPECT_TRUE (p.modEngine.bypassed[1]);
    EXPECT_NEAR (p.getModDepth (1, modTargetIndexOf ("cutoff")), 0.5f, 1.0e-6f);
    EXPECT_EQ (p.modShapes.xyPadTargets[1][0], modTargetIndexOf ("pan"));

    p.clearModSlotCompletely (2);
    const auto& s = p.parameters.state;
    EXPECT_TRUE (p.isModSlotActive (2));   // clearing never switches a slot
    EXPECT_FALSE (s.hasProperty ("lfo3Name"));
    // The property is removed and not merely set to off, while lfo3Active stays because the slot
    // remains in use.
    EXPECT_FALSE (s.hasProperty ("lfo3Bypass"));
    EXPECT_TRUE (s.hasProperty ("lfo3Active"));
    EXPECT_FALSE (p.modEngine.bypassed[2]);
    EXPECT_EQ (p.getModDepth (2, modTargetIndexOf ("cutoff")), 0.0f);
    EXPECT_EQ (p.modShapes.xyPadTargets[2][0], -1);
    const auto layout = s.getChildWithName ("modMatrixLayout");
    EXPECT_FALSE (layout.getChildWithProperty ("k", "s2").isValid());
    EXPECT_TRUE (layout.getChildWithProperty ("k", "s1").isValid());

    // Slot 1 is still an X/Y pad, as the reset above kept its source; the loss of the edge depends
    // on that.
    p.clearModSlotRoutings (1);
    EXPECT_EQ (p.getModDepth (1, modTargetIndexOf ("cutoff")), 0.0f);
    EXPECT_EQ (p.modShapes.xyPadTargets[1][0], -1);   // an X/Y PAD slot loses its edges too
}

TEST (ModSlotClipboard, RoutingClearOfAnotherSourceKeepsPadEdges)
{
    FenkAudioProcessor p;
    activate (p, 4, talven::sourceLfo);
    p.setModDepth (4, modTargetIndexOf ("cutoff"), 0.5f);
    // The edge is set although the slot is an LFO. Clearing its routings must leave the edge,
    // since it belongs to the pad source and not to the one in use.
    p.modShapes.xyPadTargets[4][1] = modTargetIndexOf ("pan");
    p.clearModSlotRoutings (4);
    EXPECT_EQ (p.getModDepth (4, modTargetIndexOf ("cutoff")), 0.0f);
    EXPECT_EQ (p.modShapes.xyPadTargets[4][1], modTargetIndexOf ("pan"));
}

TEST (ModSlotClipboard, DuplicateCopiesOntoAClearedSlot)
{
    FenkAudioProcessor p;
    activate (p, 1, talven::sourceLfo);
    setPlain (p, "lfo2_rate", 0.66f);
    p.parameters.state.setProperty ("lfo2Name", "copy me", nullptr);
    p.setModDepth (1, modTargetIndexOf ("cutoff"), -0.3f);
    p.modShapes.modEnv[1].bends = { 0.1f, 0.2f, 0.3f };
    p.setModSlotBypassed (1, true, nullptr);
    // The target is already in use and has a route to the pan, which must not survive under the
    // copy.
    activate (p, 4);
    p.setModDepth (4, modTargetIndexOf ("pan"), 0.9f);

    const auto before = p.captureFullState();
    // Onto itself, onto a slot past 11 and from a negative slot: each call must do nothing.
    p.duplicateModSlot (2, 2);
    p.duplicateModSlot (1, 12);
    p.duplicateModSlot (-1, 3);
    EXPECT_TRUE (sameSound (p.captureFullState(), before));

    p.duplicateModSlot (1, 4);
    EXPECT_TRUE (p.isModSlotActive (4));
    EXPECT_NEAR (plainValue (p, "lfo5_rate"), 0.66f, 1.0e-5f);
    EXPECT_EQ (p.parameters.state.getProperty ("lfo5Name").toString(), "copy me");
    EXPECT_NEAR (p.getModDepth (4, modTargetIndexOf ("cutoff")), -0.3f, 1.0e-6f);
    // The old route is gone because the target is cleared before the copy; merging the two would
    // leave 0.9 here.
    EXPECT_EQ (p.getModDepth (4, modTargetIndexOf ("pan")), 0.0f);
    EXPECT_EQ (p.modShapes.modEnv[4], p.modShapes.modEnv[1]);
    // Unlike a paste, a duplicate takes the bypass and the routings along.
    EXPECT_TRUE (p.modEngine.bypassed[4]);
}
