/*
 * Drives the modulation-slot edits of FenkAudioProcessor and checks them where they land: in the
 * engine's slots and depth tables, in the parameter tree and in the undo history. The undo tests
 * share one order of calls: set up, empty the history, take a text snapshot, open a transaction,
 * edit, undo, compare. Undo and redo are checked on the tree first, and the engine is read again
 * only after syncFromTree has carried the tree over to it. Processing states are reset in two
 * stages, since an edit requests the reset and applyModResetRequests carries it out. Calls count
 * slots from 0 while property and parameter names count from 1, so slot 2 is "lfo3".
 */
#include <gtest/gtest.h>

#include "SavedStateTestUtils.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"

namespace
{
// Converts the stored 0..1 value back to the parameter's own range. An unknown id gives -12345
// instead of a null dereference, so an expectation against a literal such as 0.3f fails with a
// number that is easy to recognise.
float plain (FenkAudioProcessor& p, const juce::String& id)
{
    auto* param = p.parameters.getParameter (id);
    return param != nullptr ? param->convertFrom0to1 (param->getValue()) : -12345.0f;
}

// Takes the value in the parameter's own range and normalises it, because setValueNotifyingHost
// expects 0..1. ASSERT_NE returns from this helper alone, so after an unknown id the calling test
// records a failure but carries on. The assertion also needs the return type to stay void.
void setPlain (FenkAudioProcessor& p, const juce::String& id, float value)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

int target (const char* id) { return modTargetIndexOf (id); }

// The whole live tree as text, parameters written in first.
juce::String stateText (FenkAudioProcessor& p)
{
    // Without the flush a parameter change might not have reached the tree yet, and two snapshots
    // of the same settings could differ.
    p.flushParamsToState();
    return fenktest::xmlOf (p.parameters.state);
}

// What the editor does after an undo or redo: the engine follows the tree.
void syncFromTree (FenkAudioProcessor& p)
{
    p.modEngine.readSlotProperties (p.parameters.state);
    p.reloadEngineFromState();
}

// A curve through (0, 0) and (1, 1). The tests use the same text as MSEG text, as a value curve
// and as a time curve.
juce::String timeCurve() { return "N 0.0000,0.0000 1.0000,1.0000 | 0.0000 | 1"; }
} // namespace

TEST (ModSlotOperations, SettersClampStoreAndIgnoreBadSlots)
{
    FenkAudioProcessor p;
    const auto& s = p.modEngine.slots[2];
    // Each out-of-range value lands on the nearest end of its setter's range: 14 becomes 11,
    // length 0 becomes 1, 300 becomes 127 and -3 becomes 0.
    p.setInputBSlot (2, 14);
    EXPECT_EQ (s.inputBSlot, 11);
    p.setPachinkoLength (2, 0);
    EXPECT_EQ (s.pachinko.length, 1);
    p.setContextCcNumber (2, 300);
    EXPECT_EQ (s.ccNumber, 127);
    p.setPlayOutput (2, -3);
    EXPECT_EQ (s.playOutput, 0);
    p.setEnvMode (2, 17);                // unclamped: the consumers decide
    EXPECT_EQ (s.envMode, 17);
    // The tree must hold the clamped 11 and not the 14 that was passed in, or a reload would bring
    // back a different value.
    EXPECT_EQ ((int) p.parameters.state["lfo3InputBSlot"], 11);
    EXPECT_EQ (p.parameters.state["lfo3Pachinko"].toString(), "1:0");

    // Slots outside 0..11 change nothing, in the engine or the tree.
    const auto before = stateText (p);
    // -1 and 12 lie just outside the two ends of the valid range, where an off-by-one check would
    // show, and 1000 lies far beyond it.
    for (const int bad : { -1, 12, 1000 })
    {
        p.setModSlotProc (bad, 0, 3);
        p.setSlotFunc (bad, 2);
        p.setFollowerDetector (bad, 6);
        p.setStepValue (bad, 0, 0.5f);
        p.setStepCount (bad, 3);
        p.setModSlotActive (bad, true, &p.undoManager);
        p.resetModSlot (bad, &p.undoManager);
        p.removeModSlot (bad);
        // The bad index is tried as destination and then as source, because a copy has to check
        // both.
        p.copyModSlot (0, bad);
        p.copyModSlot (bad, 0);
        p.clearModSlotRoutes (bad);
    }
    // The slot is valid here and the stage is not: the stages are 0 and 1. The call stands before
    // the comparison so that the same snapshot covers it too.
    p.setModSlotProc (2, 2, 3);          // there is no third stage
    EXPECT_EQ (stateText (p), before);
}

TEST (ModSlotOperations, ProcAndFunctionResetTheirStates)
{
    FenkAudioProcessor p;
    auto& s = p.modEngine.slots[4];
    p.setModSlotProc (4, 0, 4);          // SLEW
    p.setModSlotProc (4, 1, 4);
    // Uses up the requests made by the two setup calls. If they were still pending, the next apply
    // would also wipe the values planted below and hide which edit caused the reset.
    p.applyModResetRequests();
    // The indices are state set, slot and stage. One mark sits in stage 0 and the other in stage
    // 1, so a reset that reaches the wrong stage is seen.
    p.modEngine.procStates[0][4][0].slewValue = 0.7f;
    p.modEngine.procStates[1][4][1].amountReady = true;

    // PROC 2 to NONE leaves PROC 1 alone. The audio thread resets the
    // states at its next block start.
    p.setModSlotProc (4, 1, 0);
    // Still set at this point, which shows that the setter only asks for the reset and leaves the
    // running state alone until the apply.
    EXPECT_TRUE (p.modEngine.procStates[1][4][1].amountReady);
    p.applyModResetRequests();
    EXPECT_EQ (s.proc[0], 4);
    EXPECT_EQ (p.modEngine.procStates[0][4][0].slewValue, 0.7f);
    EXPECT_FALSE (p.modEngine.procStates[1][4][1].amountReady);

    // PROC 1 to NONE takes PROC 2 with it.
    p.setModSlotProc (4, 1, 4);
    p.setModSlotProc (4, 0, 0);
    p.applyModResetRequests();
    EXPECT_EQ (s.proc[0], 0);
    EXPECT_EQ (s.proc[1], 0);
    EXPECT_EQ (p.modEngine.procStates[0][4][0].slewValue, 0.0f);
    // A reset hold cache carries the time -1, not 0, so the whole state is not simply zeroed.
    EXPECT_EQ (p.modEngine.procStates[0][4][0].holdCache.time, -1.0f);
    EXPECT_EQ ((int) p.parameters.state["lfo5Proc2"], 0);

    // FUNCTION seeds the condition generator per slot.
    p.modEngine.comparatorStates[1][0].edgeCount = 5;
    p.setSlotFunc (0, 1);
    p.setSlotFunc (1, 1);
    p.applyModResetRequests();
    for (int set = 0; set < 2; ++set)
    {
        // Slot 0 starts from 0x9E3779B9 and slot 1 from that plus 0x2545F491. Two slots with the
        // same function therefore start from different generator states, while both sets of one
        // slot start alike.
        EXPECT_EQ (p.modEngine.comparatorStates[(size_t) set][0].rngState, 0x9E3779B9u);
        EXPECT_EQ (p.modEngine.comparatorStates[(size_t) set][1].rngState, 0x9E3779B9u + 0x2545F491u);
    }
    EXPECT_EQ (p.modEngine.comparatorStates[1][0].edgeCount, 0);
}

// Two fields are watched here: polarity is the saved choice and bipolar is what applies. They
// agree for the follower and come apart for PLAY at the end.
TEST (ModSlotOperations, SourceSettingsFollowTheirNaturalPolarityAndDomain)
{
    FenkAudioProcessor p;
    const auto& s = p.modEngine.slots[1];
    p.setModSlotSource (1, talven::sourceFollow);
    // Chooses bipolar first, so that detector 6 has a 1 to keep and detector 0 has a 1 to
    // override.
    p.setModSlotPolarity (1, 1);
    p.setFollowerDetector (1, 6);        // PITCH: bipolar
    EXPECT_EQ (s.polarity, 1);
    EXPECT_TRUE (s.bipolar);
    p.setFollowerDetector (1, 0);        // PEAK: unipolar, whatever was chosen
    EXPECT_EQ (s.polarity, 0);
    EXPECT_FALSE (s.bipolar);
    p.setFollowerTap (1, 2);
    EXPECT_EQ (s.perVoice, 1);

    // Another source kind is left alone.
    p.setModSlotSource (1, talven::sourceLfo);
    p.setModSlotPolarity (1, 1);
    // Detector 0 forced the polarity to 0 while the source was the follower. With an LFO in the
    // slot the same call must leave the 1 in place.
    p.setFollowerDetector (1, 0);
    EXPECT_EQ (s.polarity, 1);

    p.setModSlotSource (1, talven::sourcePachinko);
    p.setPachinkoVoicing (1, true);
    EXPECT_EQ (s.perVoice, 1);
    p.setModSlotSource (1, talven::sourcePlay);
    // True gives perVoice 0 here, whereas true gave 1 in setPachinkoVoicing; the two flags run in
    // opposite directions.
    p.setPlayStepDomain (1, true);
    EXPECT_EQ (s.perVoice, 0);
    p.setModSlotPolarity (1, 0);
    p.setPlayOutput (1, 1);              // a bipolar output applies; the saved choice stays
    EXPECT_TRUE (s.bipolar);
    EXPECT_EQ (s.polarity, 0);
}

TEST (ModSlotOperations, ActiveFlagsAndTheLastActiveSlot)
{
    FenkAudioProcessor p;
    // An assertion and not an expectation, because the rest of the test relies on slot 0 being the
    // one active slot.
    ASSERT_EQ (p.countActiveModSlots(), 1);
    p.removeModSlot (0);                 // the last active slot stays
    EXPECT_TRUE (p.modEngine.active[0]);

    p.setModSlotActive (3, true, &p.undoManager);
    p.setModDepth (3, target ("cutoff"), 0.5f);
    p.setModSlotActive (3, false, &p.undoManager);  // deactivating clears the routings
    EXPECT_EQ (p.modEngine.depth[3][(size_t) target ("cutoff")], 0.0f);
    EXPECT_FALSE ((bool) p.parameters.state["lfo4Active"]);

    // setModSlotActive has no guard for the last slot, unlike removeModSlot above, so the count
    // can really drop to 0. The sync from the state is what repairs it.
    p.setModSlotActive (0, false, nullptr);          // allowed here ...
    EXPECT_EQ (p.countActiveModSlots(), 0);
    p.syncModSlotActiveFromState();                  // ... and slot 0 comes back
    EXPECT_TRUE (p.modEngine.active[0]);
}

TEST (ModSlotOperations, PruningClearsRemapsAndIsNoUndoStep)
{
    FenkAudioProcessor p;
    auto& state = p.parameters.state;
    // An inactive slot whose only content is a TIME remap is still cleared.
    fenkremaptime::Cfg cfg;
    cfg.curveText = timeCurve();
    // Slot 6 was never activated and gets no depth, so a prune that looked at depths alone would
    // miss this route.
    p.setRouteTimeRemap (6, target ("cutoff"), cfg);
    p.setModDepth (0, 484, 0.4f);                    // f2_cutoff
    p.setRouteBypassed (0, 484, true, nullptr);
    // Both kinds of entry are written to the tree first, so the zero child counts below show that
    // the prune removed them there as well as in the engine.
    p.saveModRoutingsToState (nullptr);
    p.saveModRemapsToState (nullptr);
    state.setProperty ("filter2Active", false, nullptr);
    // With the history emptied here, canUndo can only become true below if the prune itself
    // recorded something.
    p.undoManager.clearUndoHistory();

    // The result counts routes, not settings: slot 6 to cutoff is one, and slot 0 to 484 is one
    // although it has both a depth and a bypass, which makes 2. The second run returns 0 because
    // nothing is left to clear.
    EXPECT_EQ (p.syncModSlotActiveFromState(), 2);
    EXPECT_FALSE (p.routeHasContent (6, target ("cutoff")));
    EXPECT_FALSE (p.routeHasContent (0, 484));
    EXPECT_EQ (state.getChildWithName ("modRoutings").getNumChildren(), 0);
    EXPECT_EQ (state.getChildWithName ("modRemaps").getNumChildren(), 0);
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_EQ (p.syncModSlotActiveFromState(), 0);
}

TEST (ModSlotOperations, CopyMovesEverythingAndKeepsSelfTiming)
{
    FenkAudioProcessor p;
    p.setModSlotActive (2, true, nullptr);
    p.setModSlotSource (2, talven::sourceStep);
    p.setStepValue (2, 3, 0.75f);
    p.setModSlotProc (2, 0, 5);
    p.setModSlotBypassed (2, true, nullptr);
    setPlain (p, "lfo3_rate", 0.7f);
    setPlain (p, "lfo3_fatk", 0.2f);
    p.setModMsegText (2, timeCurve(), nullptr);
    const int cutoff = target ("cutoff"), res = target ("resonance");
    p.setModDepth (2, cutoff, -0.6f);
    p.setModDepth (2, res, 0.3f);
    p.setRouteBypassed (2, res, true, nullptr);
    p.setRemapValueCurve (2, cutoff, timeCurve());
    // One remap takes its time from slot 2 itself, the other from slot 7. After the copy to slot 5
    // the first must read 5, so that the new slot times itself, and the second must still read 7.
    fenkremaptime::Cfg self, other;
    self.timeOn = other.timeOn = true;
    self.timeSource = 2;
    other.timeSource = 7;
    p.setRouteTimeRemap (2, cutoff, self);
    p.setRouteTimeRemap (2, res, other);
    // Removes the setup from the history, so that the single undo at the end can only concern the
    // copy.
    p.undoManager.clearUndoHistory();
    const auto before = stateText (p);

    // Changes made after this call are gathered into one transaction. That is why one undo can
    // take back the settings, parameters, routes and remaps together.
    p.undoManager.beginNewTransaction ("Copy MOD slot");
    p.copyModSlot (2, 5);
    const auto& to = p.modEngine.slots[5];
    EXPECT_EQ (to.sourceType, talven::sourceStep);
    EXPECT_EQ (to.stepSequence.values[3], 0.75f);
    EXPECT_EQ (to.proc[0], 5);
    EXPECT_TRUE (p.modEngine.active[5]);
    EXPECT_TRUE (p.modEngine.bypassed[5]);
    // Source and copy are compared with each other, not with 0.7 and 0.2, so rounding in the
    // parameter range does not matter.
    EXPECT_FLOAT_EQ (plain (p, "lfo6_rate"), plain (p, "lfo3_rate"));
    EXPECT_FLOAT_EQ (plain (p, "lfo6_fatk"), plain (p, "lfo3_fatk"));
    EXPECT_EQ (p.modShapes.msegText[5], timeCurve());
    EXPECT_FLOAT_EQ (p.modEngine.depth[5][(size_t) cutoff], -0.6f);
    EXPECT_TRUE (p.modEngine.routeBypass[5][(size_t) res]);
    EXPECT_EQ (p.routeRemaps.valueCurveText (5, cutoff), timeCurve());
    EXPECT_EQ (p.getRouteTimeRemap (5, cutoff).timeSource, 5);
    EXPECT_EQ (p.getRouteTimeRemap (5, res).timeSource, 7);
    EXPECT_TRUE ((bool) p.parameters.state["lfo6Active"]);
    EXPECT_TRUE ((bool) p.parameters.state["lfo6Bypass"]);

    // The copy survives a save into another instance.
    FenkAudioProcessor q;
    // The second processor starts from defaults, so what it shows for slot 5 must come from the
    // saved state. This also proves that the rewritten time source 5 was stored and not just held
    // in the engine.
    fenktest::restoreState (q, fenktest::saveState (p));
    EXPECT_EQ (q.modEngine.slots[5].stepSequence, to.stepSequence);
    EXPECT_TRUE (q.modEngine.active[5]);
    EXPECT_TRUE (q.modEngine.bypassed[5]);
    EXPECT_EQ (q.getRouteTimeRemap (5, cutoff).timeSource, 5);

    // One undo step takes it all back.
    p.undoManager.undo();
    // Compared before syncFromTree, so the match is the work of the undo alone.
    EXPECT_EQ (stateText (p), before);
    syncFromTree (p);
    EXPECT_FALSE (p.modEngine.active[5]);
    EXPECT_EQ (p.modEngine.depth[5][(size_t) cutoff], 0.0f);
    EXPECT_EQ (p.modEngine.slots[5].sourceType, talven::sourceLfo);
}

TEST (ModSlotOperations, ResetKeepsTheKindAndClearsWhatPointsAtTheSlot)
{
    FenkAudioProcessor p;
    p.setModSlotActive (3, true, nullptr);
    p.setModSlotSource (3, talven::sourcePachinko);
    p.setPachinkoLength (3, 12);
    p.setModSlotFlip (3, true);
    p.setStepCount (3, 5);
    p.setModSyncMultSwitch (3, 2);
    setPlain (p, "lfo4_rate", 0.9f);
    setPlain (p, "lfo4_fatk", 0.3f);
    // Read back after setting, so that the later comparison holds whatever rounding the
    // parameter's range applies to 0.3.
    const float fatk = plain (p, "lfo4_fatk");
    // Each slot has a block of 24 targets and the first block starts at 70, so slot 3 starts at 70
    // + 72 = 142. Its rate is 142 and its follower attack is 156. SYNC MULT lies in a separate run
    // starting at 514, which gives 517 for slot 3.
    const int base = 70 + 24 * 3;
    p.setModDepth (3, target ("cutoff"), 0.5f);
    p.setModDepth (0, base + 0, 0.5f);               // another slot into slot 3's rate
    p.setModDepth (0, base + 14, 0.5f);              // ... and its follower attack
    p.setModDepth (0, 514 + 3, 0.5f);                // ... and its SYNC MULT
    // Puts the routes into the tree before the snapshot, since the undo below can only bring back
    // what the tree held.
    p.saveModRoutingsToState (nullptr);
    p.undoManager.clearUndoHistory();
    const auto before = stateText (p);

    p.undoManager.beginNewTransaction ("Reset MOD 4");
    p.resetModSlot (3, &p.undoManager);
    const auto& s = p.modEngine.slots[3];
    // The reset is partial. The source kind, the flip and the follower attack survive, while the
    // pachinko length returns from 12 to 8, the rate from 0.9 to 0.3, and the slot becomes
    // inactive.
    EXPECT_EQ (s.sourceType, talven::sourcePachinko);
    EXPECT_TRUE (s.flip);
    EXPECT_EQ (s.pachinko.length, 8);
    EXPECT_EQ (s.stepSequence, ModStepSequence());
    EXPECT_EQ (s.syncMultSwitch, 0);
    EXPECT_FALSE (p.modEngine.active[3]);
    EXPECT_FLOAT_EQ (plain (p, "lfo4_rate"), 0.3f);
    EXPECT_FLOAT_EQ (plain (p, "lfo4_fatk"), fatk);
    EXPECT_EQ (p.modEngine.depth[3][(size_t) target ("cutoff")], 0.0f);
    EXPECT_EQ (p.modEngine.depth[0][(size_t) base], 0.0f);
    EXPECT_EQ (p.modEngine.depth[0][514 + 3], 0.0f);
    // The route into the follower attack stays, as does that parameter's own value. Routes into
    // the rate and SYNC MULT, which were reset, are gone.
    EXPECT_EQ (p.modEngine.depth[0][(size_t) base + 14], 0.5f);

    p.undoManager.undo();
    EXPECT_EQ (stateText (p), before);
    syncFromTree (p);
    EXPECT_TRUE (p.modEngine.active[3]);
    EXPECT_EQ (p.modEngine.slots[3].pachinko.length, 12);
    EXPECT_EQ (p.modEngine.slots[3].stepSequence.steps, 5);
    EXPECT_FLOAT_EQ (plain (p, "lfo4_rate"), 0.9f);
    EXPECT_EQ (p.modEngine.depth[0][(size_t) base], 0.5f);

    // Redo must repeat the whole reset, including the cleared route from slot 0, which belongs to
    // another slot's row.
    p.undoManager.redo();
    syncFromTree (p);
    EXPECT_FALSE (p.modEngine.active[3]);
    EXPECT_EQ (p.modEngine.slots[3].pachinko.length, 8);
    EXPECT_EQ (p.modEngine.depth[0][(size_t) base], 0.0f);
}

TEST (ModSlotOperations, StepEditsSaveUndoAndPlayAtOnce)
{
    FenkAudioProcessor p;
    const auto& seq = p.modEngine.slots[0].stepSequence;
    auto& rt = p.modEngine.runtime[0];

    p.undoManager.beginNewTransaction ("Edit steps");
    // The step count is held to 1..64, values to at most 1 and probabilities to 0..1.
    p.setStepCount (0, 99);
    EXPECT_EQ (seq.steps, 64);
    p.setStepCount (0, -4);
    EXPECT_EQ (seq.steps, 1);
    p.setStepCount (0, 16);
    p.setStepValue (0, 2, 3.0f);
    EXPECT_EQ (seq.values[2], 1.0f);
    p.setStepValue (0, 2, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (seq.values[2], 1.0f);                 // non-finite: unchanged
    p.setStepValue (0, 64, 0.5f);                    // no such step
    const float block[] = { 0.1f, 0.2f, -2.0f, 0.4f };
    // Starting at step 62, the four values aim at 62, 63, 64 and 65. The -2.0 and 0.4 fall past
    // the end and must be dropped, neither wrapped round nor written out of bounds.
    p.setStepValues (0, 62, block, 4);               // 64 and 65 are skipped
    EXPECT_FLOAT_EQ (seq.values[62], 0.1f);
    EXPECT_FLOAT_EQ (seq.values[63], 0.2f);
    // The offset into the block is kept when its start is skipped: 0.1 aims at step -1 and is
    // dropped, so step 0 gets 0.2.
    p.setStepValues (0, -1, block, 2);               // -1 skipped, 0 applied
    EXPECT_FLOAT_EQ (seq.values[0], 0.2f);
    p.setStepProbability (0, 5, -1.0f);
    EXPECT_EQ (seq.probabilities[5], 0.0f);
    std::array<float, 64> probabilities;
    probabilities.fill (0.5f);
    probabilities[1] = 7.0f;
    p.setStepProbabilities (0, probabilities.data());
    EXPECT_EQ (seq.probabilities[1], 1.0f);
    EXPECT_EQ (seq.probabilities[5], 0.5f);
    EXPECT_FALSE (p.setStepDirection (0, 4));
    EXPECT_TRUE (p.setStepDirection (0, 2));
    p.setStepRotation (0, -7);
    p.setStepGenerator (0, 9);
    EXPECT_EQ (seq.generator, 5);
    p.setStepLock (0, true);
    // The whole sequence is stored as one text property, so this comparison also covers the
    // rotation and the lock, which are not checked singly.
    EXPECT_EQ (p.parameters.state["lfo1Steps"].toString(), ModStepSequence::write (seq));

    // A saved state brings the same sequence back.
    FenkAudioProcessor q;
    fenktest::restoreState (q, fenktest::saveState (p));
    EXPECT_EQ (q.getModStepSequence (0), seq);

    // The edits since the transaction was opened go back in one step, which leaves the default
    // sequence.
    p.undoManager.undo();
    syncFromTree (p);
    EXPECT_EQ (p.getModStepSequence (0), ModStepSequence());

    // The step now playing is heard at once, except in RANDOM.
    rt.stepIndex = 3;
    rt.stepTarget = 0.0f;
    p.setStepValue (0, 3, 0.6f);
    EXPECT_FLOAT_EQ (rt.stepTarget, 0.6f);
    p.setStepValue (0, 4, 0.9f);
    EXPECT_FLOAT_EQ (rt.stepTarget, 0.6f);
    p.setStepDirection (0, ModStepSequence::randomValues);
    p.setStepValue (0, 3, -0.6f);
    EXPECT_FLOAT_EQ (rt.stepTarget, 0.6f);
    // Reading is more lenient than writing: slot 40 gives the same step count as slot 11, the last
    // one, while setters ignore such an index.
    EXPECT_EQ (p.getModStepSequence (40).steps, p.getModStepSequence (11).steps);
}

TEST (ModSlotOperations, RandomEditsUndoToTheStartAndRedoToTheEnd)
{
    FenkAudioProcessor p;
    for (int s = 0; s < 4; ++s)
        p.setModSlotActive (s, true, nullptr);
    p.undoManager.clearUndoHistory();
    const auto start = stateText (p);

    // The fixed seed makes a build replay the same edits on each run, so a failure can be
    // reproduced.
    juce::Random random (42);
    const int cutoff = target ("cutoff");
    const int steps = 60;
    for (int i = 0; i < steps; ++i)
    {
        p.undoManager.beginNewTransaction ("Edit " + juce::String (i));
        const int slot = random.nextInt (4), other = random.nextInt (4);
        switch (random.nextInt (9))
        {
            case 0: p.setStepValue (slot, random.nextInt (64), random.nextFloat() * 2.0f - 1.0f); break;
            case 1: p.setStepCount (slot, 1 + random.nextInt (64)); break;
            case 2: p.setModSlotProc (slot, random.nextInt (2), random.nextInt (12)); break;
            case 3: p.setSlotFunc (slot, random.nextInt (11)); break;
            case 4: p.setPachinkoLength (slot, random.nextInt (20)); break;
            case 5: p.copyModSlot (slot, other); break;
            case 6: p.resetModSlot (slot, &p.undoManager); p.setModSlotActive (slot, true, &p.undoManager); break;
            // Resetting deactivates the slot, so it is switched on again within the same
            // transaction and stays usable for later edits.
            case 7:
                p.setModDepth (slot, cutoff, random.nextFloat());
                // Saving with the undo manager is what makes the depth change part of this
                // transaction.
                p.saveModRoutingsToState (&p.undoManager);
                break;
            default: p.setModSlotSource (slot, random.nextInt (10)); break;
        }
    }
    const auto end = stateText (p);

    // Loops until the history is empty instead of counting to 60, because an edit that changes
    // nothing leaves no transaction behind.
    while (p.undoManager.canUndo())
        p.undoManager.undo();
    EXPECT_EQ (stateText (p), start);
    while (p.undoManager.canRedo())
        p.undoManager.redo();
    EXPECT_EQ (stateText (p), end);
}
