// Named undo steps and the PLAY pattern window's commits: what one edit
// records, under which name, and that an edit which changes nothing leaves
// neither a step nor a name behind.
#include <gtest/gtest.h>

#include "processor/FenkAudioProcessor.h"

#include <memory>

namespace
{
struct UndoSteps : ::testing::Test
{
    juce::UndoManager& um() { return p->undoManager; }

    // One knob turn as the editor makes it: a gesture around a host-notified
    // change (the mouse press has begun a fresh transaction).
    void turn (const char* id, float normalised, bool editorPress = true)
    {
        if (editorPress)
            um().beginNewTransaction();
        auto* param = p->parameters.getParameter (id);
        ASSERT_NE (param, nullptr) << id;
        param->beginChangeGesture();
        param->setValueNotifyingHost (normalised);
        param->endChangeGesture();
        p->flushParamsToState();   // what the framework's timer would do next
    }

    // Lets the message loop run the processor's posted work.
    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    // The undo history, oldest first, as "a|b|c" ("-" for an unnamed step).
    juce::String steps()
    {
        juce::StringArray names;
        for (const auto& n : um().getUndoDescriptions())
            names.insert (0, n.isEmpty() ? "-" : n);
        return names.joinIntoString ("|");
    }

    std::unique_ptr<FenkAudioProcessor> p = std::make_unique<FenkAudioProcessor>();
};

PlayPattern changedPattern (PlayPattern pattern, int length)
{
    pattern.length = length;
    pattern.steps[1].index = 5;
    return pattern;
}
} // namespace

TEST_F (UndoSteps, APendingNameNamesTheNextGestureOnly)
{
    um().clearUndoHistory();
    p->setPendingUndoName ("Edit EQ");
    EXPECT_TRUE (p->hasPendingUndoName());
    turn ("cutoff", 0.2f, false);
    EXPECT_FALSE (p->hasPendingUndoName());
    settle();
    turn ("resonance", 0.7f, false);   // no press in between: the step was closed anyway
    turn ("cutoff", 0.4f);

    EXPECT_EQ (steps(), "Edit EQ|-|-");
    um().undo();
    um().undo();
    EXPECT_EQ (um().getUndoDescription(), "Edit EQ");
}

TEST_F (UndoSteps, AGestureUnderANameKeepsEveryChangeOfItsCallInTheStep)
{
    um().clearUndoHistory();
    p->setPendingUndoName ("Copy filter");
    // One operation: several gestures and a state write, before the loop runs.
    turn ("cutoff", 0.3f, false);
    turn ("resonance", 0.6f, false);
    p->parameters.state.setProperty ("filterBypass", true, &um());
    settle();
    turn ("cutoff", 0.5f, false);
    EXPECT_EQ (steps(), "Copy filter|-");
}

TEST_F (UndoSteps, AStateChangeThroughTheUndoManagerTakesThePendingName)
{
    um().clearUndoHistory();
    p->setPendingUndoName ("Rename slot");
    p->parameters.state.setProperty ("lfo3Name", "WOBBLE", &um());
    EXPECT_FALSE (p->hasPendingUndoName());
    settle();
    turn ("cutoff", 0.1f, false);
    EXPECT_EQ (steps(), "Rename slot|-");
}

TEST_F (UndoSteps, AnEmptyNameIsNoNameAndANameUsedByNoChangeNamesNothingLater)
{
    um().clearUndoHistory();
    p->setPendingUndoName ({});
    EXPECT_FALSE (p->hasPendingUndoName());
    turn ("cutoff", 0.25f);
    EXPECT_EQ (steps(), "-");

    // An unchanged PLAY SLOT SWITCH records nothing and leaves no name.
    p->setPlaySlotSwitch (false, &um());
    turn ("cutoff", 0.35f, false);
    EXPECT_EQ (um().getUndoDescriptions().size(), 1);   // the turn joined the open unnamed step
    turn ("cutoff", 0.45f);
    EXPECT_EQ (steps(), "-|-");

    p->setPendingUndoName ("Switch");
    p->setPlaySlotSwitch (false, &um());   // still QUANTIZED: uses the name, records nothing
    EXPECT_FALSE (p->hasPendingUndoName());
    turn ("cutoff", 0.55f);
    EXPECT_EQ (steps(), "-|-|-");

    p->setPlaySlotSwitch (true, &um());
    EXPECT_EQ (um().getUndoDescription(), "PLAY SLOT SWITCH");
    p->setPendingUndoName ("Launch mode");
    p->setPlaySlotSwitch (false, &um());
    EXPECT_EQ (um().getUndoDescription(), "Launch mode");
}

//==============================================================================
TEST_F (UndoSteps, PlayDragsArePublishedOnlyAndTheReleaseIsOneUndoableCommit)
{
    auto& proc = *p;
    const auto before = changedPattern (proc.playRuntime.livePlayPattern, 12);
    proc.setLivePlayPattern (before, proc.playRuntime.livePlayLanes, nullptr, {});
    um().clearUndoHistory();
    const auto treeBefore = proc.parameters.state.getChildWithName ("playPattern").createCopy();

    // The drag: 12 -> 10 -> 8, heard at once, nothing in the tree or the history.
    for (const int length : { 10, 8 })
        proc.publishLivePlayPattern (changedPattern (before, length), proc.playRuntime.livePlayLanes);
    EXPECT_TRUE (proc.parameters.state.getChildWithName ("playPattern").isEquivalentTo (treeBefore));
    EXPECT_FALSE (um().canUndo());
    proc.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    proc.processBlock (buffer, midi);
    PlayPattern heard;
    PlayStepLanes heardLanes;
    ASSERT_TRUE (proc.readLivePattern (heard, heardLanes));
    EXPECT_EQ (heard.length, 8);

    // The release: the pattern changed, the lanes did not.
    proc.commitLivePlayPattern (changedPattern (before, 8), proc.playRuntime.livePlayLanes, &um());
    EXPECT_EQ (steps(), "Edit PLAY pattern");
    EXPECT_FALSE (proc.parameters.state.getChildWithName ("playPattern").isEquivalentTo (treeBefore));

    um().undo();
    proc.syncEngineFromState();
    EXPECT_EQ (proc.playRuntime.livePlayPattern.length, 12);
    EXPECT_TRUE (proc.parameters.state.getChildWithName ("playPattern").isEquivalentTo (treeBefore));
    um().redo();
    proc.syncEngineFromState();
    EXPECT_EQ (proc.playRuntime.livePlayPattern.length, 8);
}

TEST_F (UndoSteps, ACommitRecordsAStepPerKindOfChangeAndNothingWhenNothingChanged)
{
    auto& proc = *p;
    um().clearUndoHistory();
    const auto pattern = proc.playRuntime.livePlayPattern;
    auto lanes = proc.playRuntime.livePlayLanes;

    proc.commitLivePlayPattern (pattern, lanes, &um());
    proc.setLivePlayPattern (pattern, lanes, &um(), "Edit PLAY pattern");
    EXPECT_FALSE (um().canUndo());

    lanes.velLane.length = 5;
    proc.commitLivePlayPattern (pattern, lanes, &um());
    EXPECT_EQ (steps(), "Edit PLAY lanes");

    auto lanes2 = lanes;
    lanes2.gateLane.length = 3;
    proc.commitLivePlayPattern (changedPattern (pattern, 6), lanes2, &um());
    EXPECT_EQ (steps(), "Edit PLAY lanes|Edit PLAY pattern|Edit PLAY lanes");

    // Undoing the lanes keeps the new pattern with the old lanes.
    um().undo();
    proc.syncEngineFromState();
    EXPECT_EQ (proc.playRuntime.livePlayPattern.length, 6);
    EXPECT_EQ (proc.playRuntime.livePlayLanes.gateLane.length, lanes.gateLane.length);

    // A knob turned after a commit that changed nothing is no PLAY step.
    proc.commitLivePlayPattern (proc.playRuntime.livePlayPattern, proc.playRuntime.livePlayLanes, &um());
    turn ("cutoff", 0.3f, false);
    EXPECT_NE (um().getUndoDescription(), "Edit PLAY lanes");
}

TEST_F (UndoSteps, EditsOfAStoredSlotRecordOnlyAtTheCommit)
{
    auto& proc = *p;
    proc.capturePlaySlot (4, nullptr);
    um().clearUndoHistory();
    auto data = proc.getPlaySlotData (4);
    data.pattern.length = 3;
    proc.storePlaySlotData (4, data, nullptr);   // a drag: published only
    EXPECT_EQ (proc.playSlotBank.slot (4).data.pattern.length, 3);
    EXPECT_FALSE (um().canUndo());
    proc.storePlaySlotData (4, data, &um());
    EXPECT_EQ (steps(), "Edit PLAY slot 5");
    proc.storePlaySlotData (4, data, &um());     // unchanged: nothing more
    EXPECT_EQ (um().getUndoDescriptions().size(), 1);
}
