/*
 * Checks the per-slot settings of FenkAudioProcessor and the questions asked about modulation
 * targets. The first tests edit settings and look for the result in the engine slot, the curve
 * text and the parameter tree, including what must stay untouched. The later ones change
 * parameters, tree properties or engine fields and then ask whether a slot is synced, whether a
 * target is in effect, or how many routes a filter choice would wake. Slots count from 0 in calls
 * and from 1 in names, so slot 3 is "lfo4".
 */
#include <gtest/gtest.h>

#include "modulation/FenkMsegModel.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetQueries.h"
#include "state/FenkModTargetTable.h"

namespace
{
void setParam (FenkAudioProcessor& p, const juce::String& id, float value)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

int target (const char* id)
{
    return modTargetIndexOf (id);
}
} // namespace

// Choosing a source sets polarity and domain to that source's natural values: a fresh slot has
// polarity 1, and MSEG turns it to 0. Later edits by the user may then change them again.
TEST (ModSlotSettings, SourceChangesSetDomainPolarityAndTheDefaultMseg)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    auto& slot = p->modEngine.slots[3];
    EXPECT_EQ (slot.polarity, 1);

    p->setModSlotSource (3, talven::sourceMseg);
    EXPECT_EQ (slot.sourceType, talven::sourceMseg);
    EXPECT_EQ (slot.polarity, 0);
    EXPECT_FALSE (slot.bipolar);
    EXPECT_EQ (p->modShapes.msegText[3], defaultMsegText());
    // Pins the literal text as well, because the comparison above would still pass if the default
    // curve itself changed.
    EXPECT_EQ (p->modShapes.msegText[3], "N 0.0000,0.0000 0.1000,1.0000 0.5000,0.6000 1.0000,0.0000 | 0.0000 0.0000 0.0000 | 0 0 0 | L 0.1000 0.5000");
    // The loop start comes from the "L 0.1000 0.5000" part of the text, so the playable table was
    // rebuilt along with the text.
    EXPECT_FLOAT_EQ (p->modShapes.activeMsegTable (3).loopStart, 0.1f);
    EXPECT_EQ (p->parameters.state.getChildWithName ("modMsegs").getNumChildren(), 1);
    EXPECT_EQ ((int) p->parameters.state["lfo4Source"], 8);
    EXPECT_EQ ((int) p->parameters.state["lfo4Polarity"], 0);

    // Away and back keeps the curve.
    p->setModMsegText (3, "N 0.0000,1.0000 1.0000,0.0000 | 0.0000 | 1", nullptr);
    p->setModSlotSource (3, talven::sourceEnv);
    EXPECT_EQ (slot.perVoice, 1);
    p->setModSlotSource (3, talven::sourceMseg);
    EXPECT_EQ (p->modShapes.msegText[3], "N 0.0000,1.0000 1.0000,0.0000 | 0.0000 | 1");
    EXPECT_EQ (slot.perVoice, 0);

    // Per-voice MSEG: the domain follows, the user's polarity stays.
    p->setModSlotPolarity (3, 5);
    // 5 is clamped to 1, which is bipolar.
    EXPECT_EQ (slot.polarity, 1);
    EXPECT_TRUE (slot.bipolar);
    p->setModMsegPerVoice (3, true);
    EXPECT_EQ (slot.perVoice, 1);
    EXPECT_EQ (slot.polarity, 1);
    EXPECT_TRUE ((bool) p->parameters.state["lfo4MsegPerVoice"]);

    // The edits are undoable inside the caller's transaction.
    p->undoManager.beginNewTransaction ("Set MOD 4 Sync Mult Steps");
    // No undo manager is passed, yet the edit is recorded in the open transaction. The new
    // transaction keeps the earlier edits out of the undo that follows.
    p->setModSyncMultSet (3, 2);
    EXPECT_EQ ((int) p->parameters.state["lfo4SyncMultSet"], 2);
    p->undoManager.undo();
    EXPECT_EQ ((int) p->parameters.state["lfo4SyncMultSet"], 0);
}

TEST (ModSlotSettings, SettersClampAndIgnoreBadSlots)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    const auto& s = p->modEngine.slots[1];
    p->setModSyncMultSwitch (1, 9);
    // The expected values show the ranges: the switch ends at 4, the trigger at 3 and the PLAY set
    // at 2, and negative values become 0.
    EXPECT_EQ (s.syncMultSwitch, 4);
    p->setModSyncMultSet (1, -1);
    EXPECT_EQ (s.syncMultSet, 0);
    p->setModMsegAnchor (1, -2);
    EXPECT_EQ (s.msegAnchor, 0);
    p->setModMsegTrigger (1, 7);
    EXPECT_EQ (s.msegTrigger, 3);
    p->setPlaySyncMultSet (3);
    p->setPlaySyncMultSwitch (-1);
    EXPECT_EQ (p->modEngine.playSyncMultSet, 2);
    EXPECT_EQ (p->modEngine.playSyncMultSwitch, 0);
    EXPECT_EQ ((int) p->parameters.state["playSyncMultSet"], 2);

    // createCopy is needed because a ValueTree is a handle to shared data; a plain assignment
    // would change along with the original and always compare equal.
    const auto before = p->parameters.state.createCopy();
    for (int bad : { -1, 12 })
    {
        p->setModSlotSource (bad, 8);
        p->setModSyncMultSwitch (bad, 2);
        p->setModSlotPolarity (bad, 0);
        p->convertLfoToMseg (bad);
        p->resetModSlotRouting (bad);
    }
    EXPECT_TRUE (p->parameters.state.isEquivalentTo (before));
}

TEST (ModSlotSettings, FxSyncMultipliersOnlyForChorusDelayAndSmear)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    auto& state = p->parameters.state;
    p->setFxSyncMultSet (4, 1, nullptr); // REVERB
    p->setFxSyncMultSet (0, 1, nullptr);
    p->setFxSyncMultSwitch (7, 1, nullptr);
    // Walks through the property names instead of asking for known ones, so a rejected call that
    // stored something under any effect number is caught.
    for (int i = 0; i < state.getNumProperties(); ++i)
        EXPECT_FALSE (state.getPropertyName (i).toString().startsWith ("fxSyncMult"));

    p->setFxSyncMultSet (5, 9, nullptr);
    // The set is held to 0..2 and the switch to 0..4, so 9 becomes 2 in one and 4 in the other.
    EXPECT_EQ ((int) state["fxSyncMultSet5"], 2);
    p->setFxSyncMultSwitch (3, 9, &p->undoManager);
    EXPECT_EQ ((int) state["fxSyncMultSwitch3"], 4);
    p->setFxSyncMultSet (2, -4, nullptr);
    EXPECT_EQ ((int) state["fxSyncMultSet2"], 0);

    // The rack state follows the properties (entries CHORUS, DELAY, SMEAR).
    EXPECT_EQ (p->fxRackState.syncMultSet (2), 2);
    EXPECT_EQ (p->fxRackState.syncMultSwitch (1), 4);
    // Only the switch of effect 3 was given the undo manager, so it is the one edit taken back.
    // The property disappears instead of turning into 0, and the rack must then read 0 by itself.
    p->undoManager.undo();
    EXPECT_FALSE (state.hasProperty ("fxSyncMultSwitch3"));
    EXPECT_EQ (p->fxRackState.syncMultSwitch (1), 0);
}

TEST (ModSlotSettings, DrawTurnsAnLfoIntoAnMsegOfItsShape)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    auto& slot = p->modEngine.slots[0];
    setParam (*p, "lfo1_shape", 2); // SAW
    // An older curve and the per-voice flag are planted on purpose. The conversion must replace
    // both, whereas merely choosing MSEG would have kept the curve.
    p->modShapes.msegText[0] = "N 0.0000,0.5000 1.0000,0.5000 | 0.0000 | 1";
    slot.msegPerVoice = true;

    p->convertLfoToMseg (0);
    EXPECT_EQ (slot.sourceType, talven::sourceMseg);
    EXPECT_EQ (p->modShapes.msegText[0], builtinMsegText (2));
    EXPECT_FALSE (slot.msegPerVoice);
    EXPECT_EQ (slot.perVoice, 0);
    EXPECT_EQ (slot.envMode, 2);
    EXPECT_EQ (slot.polarity, 1); // the LFO's polarity, not the MSEG's natural one
    EXPECT_TRUE (slot.bipolar);
    // Reads the table as well as the text, to show that the new shape is ready for playback after
    // the call.
    EXPECT_NEAR (p->modShapes.activeMsegTable (0).points[2047], 1.0f, 1e-5f);
    EXPECT_EQ (p->parameters.state.getChildWithName ("modMsegs").getChild (0)["model"].toString(), builtinMsegText (2));

    // A unipolar LFO stays unipolar.
    p->setModSlotPolarity (1, 0);
    // Slot 1 still has its default shape, so the text is the one for shape 0. Its polarity 0 is
    // carried over just as the 1 was for slot 0.
    p->convertLfoToMseg (1);
    EXPECT_EQ (p->modEngine.slots[1].polarity, 0);
    EXPECT_EQ (p->modShapes.msegText[1], builtinMsegText (0));

    // Not an LFO: nothing.
    p->setModSlotSource (2, talven::sourceStep);
    const auto before = p->parameters.state.createCopy();
    p->convertLfoToMseg (2);
    p->convertLfoToMseg (0); // already an MSEG
    EXPECT_EQ (p->modEngine.slots[2].sourceType, talven::sourceStep);
    EXPECT_TRUE (p->modShapes.msegText[2].isEmpty());
    EXPECT_TRUE (p->parameters.state.isEquivalentTo (before));
}

TEST (ModSlotSettings, ResettingASlotsRoutingClearsRoutesAndRemaps)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    int wakes = 0;
    // Counts the wavetable wake-ups through the callback. The counter is set back to 0 just before
    // the reset, because the setup calls may trigger it too.
    p->wavetable.requestRegeneration = [&wakes] { ++wakes; };
    fenkremaptime::Cfg on;
    on.timeOn = true;
    p->setModDepth (4, 1, 0.5f);
    p->setRouteBypassed (4, 1, true, nullptr);
    p->setRouteRemap (4, 1, "N 0.0000,0.0000 1.0000,1.0000 | 0.0000 | 1", on, nullptr);
    p->setModDepth (5, 1, 0.5f);
    wakes = 0;

    p->resetModSlotRouting (4);
    // Clearing the depth, the bypass and the remap together asks for one regeneration, not one for
    // each part.
    EXPECT_EQ (wakes, 1);
    EXPECT_FLOAT_EQ (p->modEngine.depth[4][1], 0.0f);
    EXPECT_FALSE (p->modEngine.routeBypass[4][1]);
    EXPECT_FALSE (p->routeRemaps.hasRecord (4, 1));
    // The running count of time remaps must fall with the record, not just the record itself.
    EXPECT_EQ (p->routeRemaps.timeRemapCount, 0);
    // The same target fed by slot 5 keeps its depth, so the reset clears by slot and not by
    // target.
    EXPECT_FLOAT_EQ (p->modEngine.depth[5][1], 0.5f);
}

TEST (ModSlotSettings, SyncedSlotsAndActiveCount)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    EXPECT_EQ (p->countActiveModSlots(), 1);
    // Sets the engine flag directly, which shows that the count reads the engine and not the tree.
    p->modEngine.active[6] = true;
    EXPECT_EQ (p->countActiveModSlots(), 2);

    EXPECT_FALSE (p->isModSlotSynced (0));
    setParam (*p, "lfo1_syncon", 1.0f);
    EXPECT_TRUE (p->isModSlotSynced (0));
    EXPECT_TRUE (p->isModTargetInEffect (target ("lfo1_syncmult")));

    // A per-voice MSEG is not on the clock, nor is a MACRO or an inactive slot.
    p->setModSlotSource (0, talven::sourceMseg);
    EXPECT_TRUE (p->isModSlotSynced (0));
    p->setModMsegPerVoice (0, true);
    EXPECT_FALSE (p->isModSlotSynced (0));
    EXPECT_FALSE (p->isModTargetInEffect (target ("lfo1_syncmult")));
    p->setModSlotSource (0, talven::sourceMacro);
    EXPECT_FALSE (p->isModSlotSynced (0));
    setParam (*p, "lfo2_syncon", 1.0f);
    // Slot 1 has sync switched on but was never activated, and that is enough for a no. Slot 12 is
    // out of range and also gives false.
    EXPECT_FALSE (p->isModSlotSynced (1));
    EXPECT_FALSE (p->isModSlotSynced (12));
}

TEST (ModSlotSettings, WhetherATargetIsInEffect)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    auto& state = p->parameters.state;

    // A fresh state has every effect and POST stage bypassed.
    EXPECT_FALSE (p->isModTargetInEffect (target ("fxDelay_time")));
    state.setProperty ("fxBypass3", false, nullptr);
    EXPECT_TRUE (p->isModTargetInEffect (target ("fxDelay_time")));
    EXPECT_TRUE (p->isModTargetInEffect (target ("fxDelay_on")));
    // The delay's sync multiplier needs two things at once: the effect not bypassed and its sync
    // on. Bypassing the effect again switches it off even though sync stays on.
    EXPECT_FALSE (p->isModTargetInEffect (target ("fxDelay_syncmult")));
    setParam (*p, "fxDelay_syncon", 1.0f);
    EXPECT_TRUE (p->isModTargetInEffect (target ("fxDelay_syncmult")));
    state.setProperty ("fxBypass3", true, nullptr);
    EXPECT_FALSE (p->isModTargetInEffect (target ("fxDelay_time")));
    EXPECT_FALSE (p->isModTargetInEffect (target ("fxDelay_syncmult")));

    EXPECT_FALSE (p->isModTargetInEffect (target ("postEq_b3_gain")));
    state.setProperty ("postBypass1", false, nullptr);
    EXPECT_TRUE (p->isModTargetInEffect (target ("postEq_b3_gain")));
    // The bypass flags work per stage, so opening the EQ must not bring the compressor's targets
    // into effect.
    EXPECT_FALSE (p->isModTargetInEffect (target ("postComp_xlo")));

    EXPECT_FALSE (p->isModTargetInEffect (target ("unidetune")));
    // Detune has nothing to act on with a single voice; two voices are enough to bring it into
    // effect.
    setParam (*p, "univoices", 2.0f);
    EXPECT_TRUE (p->isModTargetInEffect (target ("unidetune")));
    EXPECT_FALSE (p->isModTargetInEffect (target ("mesh_b")));
    setParam (*p, "air_b", 0.5f);
    EXPECT_TRUE (p->isModTargetInEffect (target ("mesh_b")));

    EXPECT_FALSE (p->isModTargetInEffect (target ("f2_cutoff")));
    // For FILTER 2 both questions follow the same property: with the filter off its targets are
    // neither in effect nor available.
    EXPECT_FALSE (p->isModTargetAvailable (target ("f2_cutoff")));
    state.setProperty ("filter2Active", true, nullptr);
    EXPECT_TRUE (p->isModTargetInEffect (target ("f2_cutoff")));
    EXPECT_TRUE (p->isModTargetAvailable (target ("f2_cutoff")));

    // Slot keys by source; the second band needs a function and an input B.
    EXPECT_FALSE (p->isModTargetInEffect (target ("lfo2_thresh")));
    // Slot 1 is not active in this processor and its targets still come into effect, so the answer
    // depends on the slot's settings and source and not on the active flag.
    p->modEngine.slots[1].func = 3;
    p->modEngine.slots[1].inputBType = 1;
    EXPECT_TRUE (p->isModTargetInEffect (target ("lfo2_thresh")));
    EXPECT_FALSE (p->isModTargetInEffect (target ("lfo2_carry")));
    p->setModSlotSource (1, talven::sourceStep);
    // Nothing but the source has changed since the no above: the same function and input B count
    // for STEP but gave no carry for the LFO.
    EXPECT_TRUE (p->isModTargetInEffect (target ("lfo2_carry")));
    EXPECT_TRUE (p->isModTargetInEffect (target ("lfo2_rate")));
    EXPECT_FALSE (p->isModTargetInEffect (target ("mod2_padx")));
    p->setModSlotSource (1, talven::sourceXyPad);
    EXPECT_TRUE (p->isModTargetInEffect (target ("mod2_padx")));

    EXPECT_TRUE (p->isModTargetInEffect (target ("cutoff")));
}

TEST (ModSlotSettings, DormantGatedTargetsAndTheRoutesAChoiceWouldWake)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    const int ratio = target ("fxGrind_ratio"), root = target ("fxRez_root");
    for (int type = 0; type < 5; ++type)
    {
        setParam (*p, "fxGrind_type", (float) type);
        // The ratio is live for type 0 and dormant for types 1 to 4.
        EXPECT_EQ (isModTargetDormant (*p, ratio), type != 0) << type;
    }
    for (int mode = 0; mode < 5; ++mode)
    {
        setParam (*p, "fxRez_mode", (float) mode);
        // The root is live in modes 1 to 3. The loop ends on mode 4, where it is dormant, and the
        // snap setting below must wake it from there.
        EXPECT_EQ (isModTargetDormant (*p, root), mode == 0 || mode == 4) << mode;
    }
    setParam (*p, "fxRez_snap", 2.0f);
    EXPECT_FALSE (isModTargetDormant (*p, root));
    EXPECT_FALSE (isModTargetDormant (*p, target ("cutoff")));

    // Filter 1 not RESO: routes of active slots on the seven RESO knobs count.
    setParam (*p, "filttype", 0.0f);
    p->modEngine.active[2] = true;
    p->setModDepth (0, target ("filtreso_damp"), 0.5f);
    p->setModDepth (2, target ("filtreso_gain"), -0.3f);
    p->setModDepth (2, target ("filtreso_mix"), 0.0000005f);   // no route
    p->setModDepth (3, target ("filtreso_pos"), 0.5f);         // inactive slot
    p->setModDepth (0, target ("cutoff"), 0.5f);
    // Two routes remain: slot 0 to damp at 0.5 and slot 2 to gain at -0.3, so a negative depth
    // counts. The 0.0000005 is too small to be a route, slot 3 is inactive, and cutoff is not a
    // RESO knob.
    EXPECT_EQ (countDormantRoutesForChoice (*p, "filttype", 9), 2);
    // Type 3 would not wake the RESO knobs, and the routes belong to filter 1, so asking for the
    // second filter also finds none.
    EXPECT_EQ (countDormantRoutesForChoice (*p, "filttype", 3), 0);
    EXPECT_EQ (countDormantRoutesForChoice (*p, "f2_filttype", 9), 0);
    setParam (*p, "filttype", 9.0f);
    // With type 9 already chosen the same routes are no longer dormant, so the choice would wake
    // nothing and the count falls from 2 to 0.
    EXPECT_EQ (countDormantRoutesForChoice (*p, "filttype", 9), 0);

    // FILTER 2 targets count only while FILTER 2 is on.
    p->setModDepth (0, target ("f2_filtreso_spread"), 0.5f);
    EXPECT_EQ (countDormantRoutesForChoice (*p, "f2_filttype", 9), 0);
    p->parameters.state.setProperty ("filter2Active", true, nullptr);
    // The route was there before the filter was switched on; the answer goes from 0 to 1 through
    // the property alone.
    EXPECT_EQ (countDormantRoutesForChoice (*p, "f2_filttype", 9), 1);
}
