// The pattern window's load and write-back cycle on a real processor: what a
// commit records, where it goes (live program or stored slot), lane lengths
// with and without POLYMETER, KEEP, NEW SEED and the reload on the timer.
#include "FenkPatternTestSupport.h"

#include "state/FenkPlayStateTree.h"

using fenkpattest::PatternFixture;
using fenkpattest::click;

namespace
{
struct CommitCase
{
    const char* label;
    bool changePattern, changeLanes;
    const char* expected;   // null: nothing recorded
};
} // namespace

TEST (PatternWindowCommits, ALiveCommitRecordsAtMostOneEntryNamedByWhatChanged)
{
    const CommitCase cases[] = {
        { "lanes only", false, true, "Edit PLAY lanes" },
        { "pattern only", true, false, "Edit PLAY pattern" },
        { "pattern and lanes", true, true, "Edit PLAY pattern" },
        { "nothing", false, false, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PatternFixture f;
        f.tick();
        auto& w = f.w();
        if (c.changePattern)
            w.editPattern.steps[3].index = 5;
        if (c.changeLanes)
            fenkpat::setLaneValue (w.editLanes, 3, 2, 2.0f);   // OCTAVE step 3
        w.commitPattern (true);
        const auto entries = f.entries();
        if (c.expected == nullptr)
        {
            EXPECT_EQ (entries.size(), 0);
            continue;
        }
        ASSERT_EQ (entries.size(), 1);
        EXPECT_EQ (entries[0], c.expected);
        EXPECT_EQ (f.p().playRuntime.livePlayPattern.steps[3].index, c.changePattern ? 5 : 0);
        EXPECT_EQ (f.p().playRuntime.livePlayLanes.octLane.values[2], c.changeLanes ? 2 : 0);

        // The entry restores what was there before the commit, both halves.
        ASSERT_TRUE (f.undo().undo());
        f.p().syncEngineFromState();
        EXPECT_EQ (f.p().playRuntime.livePlayPattern.steps[3].index, 0);
        EXPECT_EQ (f.p().playRuntime.livePlayLanes.octLane.values[2], 0);
    }
}

TEST (PatternWindowCommits, AGestureCommitsWithoutUndoAndOnceAtRelease)
{
    PatternFixture f;
    f.tick();
    auto& w = f.w();
    for (int v = 1; v <= 4; ++v)
    {
        w.editPattern.steps[0].index = v;
        w.commitPattern (false);
        EXPECT_EQ (f.p().playRuntime.livePlayPattern.steps[0].index, v);   // heard at once
    }
    EXPECT_EQ (f.entries().size(), 0);
    w.commitPattern (true);
    ASSERT_EQ (f.entries().size(), 1);
    EXPECT_EQ (f.entries()[0], "Edit PLAY pattern");
    // The release's entry goes back to before the gesture, not to its last step.
    ASSERT_TRUE (f.undo().undo());
    f.p().syncEngineFromState();
    EXPECT_EQ (f.p().playRuntime.livePlayPattern.steps[0].index, 0);
}

TEST (PatternWindowCommits, OrderAndModeRecordAtOnceOnlyWhenAValueChanged)
{
    PatternFixture f;
    f.tick();
    auto& w = f.w();
    w.editSettings.order = PlayArpSettings::orderPattern;
    w.commitOrderMode();
    ASSERT_EQ (f.entries().size(), 1);
    EXPECT_EQ (f.entries()[0], "PLAY order/mode");
    // In the tree at once, not after the framework's timer.
    const auto param = f.p().parameters.state.getChildWithProperty ("id", "play_order");
    EXPECT_FLOAT_EQ ((float) param.getProperty ("value"), 14.0f);

    w.commitOrderMode();   // nothing changed
    EXPECT_EQ (f.entries().size(), 1);
    // ... and no pending name left behind for the next edit.
    fenkpattest::setPlain (f.p(), "play_gate", 0.7f);
    f.p().flushParamsToState();
    EXPECT_NE (f.undo().getUndoDescription(), "PLAY order/mode");

    click (w.seqButton);
    EXPECT_EQ (f.p().readLivePlaySettings().playMode, 1);
}

TEST (PatternWindowCommits, EditingAStoredSlotLeavesTheSoundAlone)
{
    PatternFixture f;
    f.playSlotOneAndEdit (2);
    auto& w = f.w();
    EXPECT_FALSE (w.isEditingLive());
    EXPECT_TRUE (w.isEditingNewSlot());
    EXPECT_FLOAT_EQ (w.liveMarkAlpha(), 0.1f);
    const auto livePattern = f.p().playRuntime.livePlayPattern;

    w.editPattern.steps[1].index = 7;
    w.commitPattern (true);
    ASSERT_EQ (f.entries().size(), 1);
    EXPECT_EQ (f.entries()[0], "Edit PLAY slot 3");
    EXPECT_TRUE (f.p().playSlotBank.slot (2).used);
    EXPECT_EQ (f.p().playSlotBank.slot (2).data.pattern.steps[1].index, 7);
    EXPECT_TRUE (fenkpat::samePattern (f.p().playRuntime.livePlayPattern, livePattern));
    EXPECT_FALSE (w.isEditingNewSlot());

    // ORDER of a stored slot goes into the slot, the parameter stays.
    w.editSettings.order = 3;
    w.commitOrderMode();
    EXPECT_EQ (f.p().playSlotBank.slot (2).data.settings.order, 3);
    EXPECT_EQ (f.p().readLivePlaySettings().order, 0);
    EXPECT_EQ (f.entries()[0], "Edit PLAY slot 3");
}

TEST (PatternWindowCommits, LaneLengthsFollowPolymeter)
{
    PatternFixture f;
    f.tick();
    auto& w = f.w();
    ASSERT_FALSE (w.polymeter);
    fenkpat::setLaneLength (w.editPattern, w.editLanes, 5, 30);
    w.commitPattern (true);
    f.undo().clearUndoHistory();

    // Off: "+" on a lane of length 8 sets all 13 lanes to 9, one entry.
    ASSERT_EQ (w.laneLength (0), 8);
    click (w.lengthUpButtons[0]);
    for (int lane = 0; lane < fenkpat::numLanes; ++lane)
        EXPECT_EQ (w.laneLength (lane), 9) << lane;
    EXPECT_EQ (fenkpat::laneLength (f.p().playRuntime.livePlayPattern, f.p().playRuntime.livePlayLanes, 5), 9);
    EXPECT_EQ (f.entries().size(), 1);

    // On: only the lane changes; the edges keep the length but still commit.
    w.polymeterButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (w.polymeter);
    EXPECT_TRUE (f.p().userSettings.getBool ("patternWindowPolymeter", false));
    EXPECT_EQ (w.laneLength (3), 9);   // turning it on changes no length
    fenkpat::setLaneLength (w.editPattern, w.editLanes, 3, 1);
    fenkpat::setLaneLength (w.editPattern, w.editLanes, 4, 64);
    w.commitPattern (true);
    f.undo().clearUndoHistory();
    fenkpat::setLaneValue (w.editLanes, 3, 0, 3.0f);   // an edit not committed yet
    w.changeLaneLength (3, -1);
    EXPECT_EQ (w.laneLength (3), 1);
    EXPECT_EQ (w.laneLength (0), 9);
    EXPECT_EQ (f.p().playRuntime.livePlayLanes.octLane.values[0], 3);   // committed
    fenkpat::setLaneValue (w.editLanes, 4, 0, -7.0f);
    w.changeLaneLength (4, +1);
    EXPECT_EQ (w.laneLength (4), 64);
    EXPECT_EQ (f.p().playRuntime.livePlayLanes.transpLane.values[0], -7);

    // Off again: every lane takes the PATTERN's length as one entry ...
    f.undo().clearUndoHistory();
    w.polymeterButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (f.p().userSettings.getBool ("patternWindowPolymeter", true));
    for (int lane = 1; lane < fenkpat::numLanes; ++lane)
        EXPECT_EQ (w.laneLength (lane), 9) << lane;
    EXPECT_EQ (f.entries().size(), 1);
    // ... and when they all match already, nothing.
    w.polymeterButton.setToggleState (true, juce::sendNotificationSync);
    w.polymeterButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (f.entries().size(), 1);
}

TEST (PatternWindowCommits, PolymeterIsTheUserSettingReadAtAttach)
{
    PatternFixture f;
    f.p().userSettings.setValue ("patternWindowPolymeter", 1);
    FenkPatternWindow other;
    other.attach (&f.p(), nullptr);
    EXPECT_TRUE (other.polymeter);
    EXPECT_TRUE (other.polymeterButton.getToggleState());
}

TEST (PatternWindowCommits, ReloadShowsTheTimeChoiceAndRecentresTheRows)
{
    PatternFixture f;
    auto& w = f.w();
    auto pattern = f.p().playRuntime.livePlayPattern;
    pattern.randomTimeBeats = 3.0f;   // halfway between 2 and 4: the smaller wins
    f.p().setLivePlayPattern (pattern, f.p().playRuntime.livePlayLanes, nullptr, {});
    w.reloadFromProcessor (true);
    EXPECT_EQ (w.timeCombo.getText(), "1/2");

    // ARP, all steps 0: mid 0, row 6, clamped up to 12.
    EXPECT_EQ (w.patternViewRow, 12);

    // SEQ with steps -12..12 gives 6.
    w.editSettings.playMode = 1;
    for (int i = 0; i < 8; ++i)
        w.editPattern.steps[(size_t) i].index = -12 + 24 * (i % 2);
    w.recentrePatternView (true);
    EXPECT_EQ (w.patternViewRow, 6);
    // Without recentring the row stays, clamped to the mode's range.
    w.patternViewRow = 100;
    w.recentrePatternView (false);
    EXPECT_EQ (w.patternViewRow, 24);
}

TEST (PatternWindowCommits, KeepCopiesOnlyTheHeardStepValues)
{
    PatternFixture f;
    auto& p = f.p();
    p.prepareToPlay (48000.0, 256);
    fenkpattest::setPlain (p, "play_on", 1.0f);
    auto heard = p.playRuntime.livePlayPattern;
    heard.steps[2].index = 4;
    heard.steps[5].rest = true;
    auto heardLanes = p.playRuntime.livePlayLanes;
    heardLanes.velLane.values[1] = 1.5f;
    p.setLivePlayPattern (heard, heardLanes, nullptr, {});
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);   // the engine takes the pattern over
    PlayPattern check;
    PlayStepLanes checkLanes;
    ASSERT_TRUE (p.readLivePattern (check, checkLanes));
    ASSERT_EQ (check.steps[2].index, 4);

    // Drawn differently since: other steps, length, GEN and seed.
    auto drawn = heard;
    drawn.steps[2].index = 9;
    drawn.steps[5].rest = false;
    drawn.length = 12;
    drawn.evolve = false;
    drawn.seed = 77;
    auto drawnLanes = heardLanes;
    drawnLanes.velLane.values[1] = 0.2f;
    drawnLanes.velLane.length = 5;
    p.setLivePlayPattern (drawn, drawnLanes, nullptr, {});
    p.flushParamsToState();   // PLAY on into the tree now, not during the click
    p.undoManager.clearUndoHistory();
    f.tick();

    click (f.w().keepButton);
    const auto& kept = p.playRuntime.livePlayPattern;
    EXPECT_EQ (kept.steps[2].index, 4);
    EXPECT_TRUE (kept.steps[5].rest);
    EXPECT_FLOAT_EQ (p.playRuntime.livePlayLanes.velLane.values[1], 1.5f);
    EXPECT_EQ (kept.length, 12);
    EXPECT_FALSE (kept.evolve);
    EXPECT_EQ (kept.seed, 77);
    EXPECT_EQ (p.playRuntime.livePlayLanes.velLane.length, 5);
    ASSERT_EQ (f.entries().size(), 1) << f.entries().joinIntoString ("|");
    EXPECT_EQ (f.entries()[0], "Edit PLAY pattern");
    p.releaseResources();
}

TEST (PatternWindowCommits, KeepDoesNothingWhileAStoredSlotIsEdited)
{
    PatternFixture f;
    f.playSlotOneAndEdit (4);
    EXPECT_FALSE (f.w().keepButton.isEnabled());
    EXPECT_TRUE (f.w().keepButton.getTooltip().startsWith ("Inactive"));
    const auto before = f.w().editPattern;
    f.w().keepHeardPattern();
    EXPECT_EQ (f.entries().size(), 0);
    EXPECT_TRUE (fenkpat::samePattern (f.w().editPattern, before));
}

TEST (PatternWindowCommits, NewSeedStaysInRangeAndRestartsTheLiveEngine)
{
    PatternFixture f;
    f.tick();
    auto& w = f.w();
    for (int i = 0; i < 200; ++i)
    {
        f.p().playEngine.reloadRequest = false;
        w.newSeed();
        const int seed = f.p().playRuntime.livePlayPattern.seed;
        ASSERT_GE (seed, 1);
        ASSERT_LE (seed, 1000000);
        EXPECT_EQ (w.editPattern.seed, seed);
        ASSERT_TRUE (f.p().playEngine.reloadRequest.load());
    }
    EXPECT_EQ (f.entries()[0], "Edit PLAY pattern");

    // A stored slot gets its new seed without touching the live engine.
    f.playSlotOneAndEdit (6);
    f.p().playEngine.reloadRequest = false;
    w.newSeed();
    EXPECT_FALSE (f.p().playEngine.reloadRequest.load());
    EXPECT_EQ (f.p().playSlotBank.slot (6).data.pattern.seed, w.editPattern.seed);
    EXPECT_EQ (f.entries()[0], "Edit PLAY slot 7");
}

TEST (PatternWindowCommits, TheTimerReloadsWithRecentringOnceAndNeverDuringALaneGesture)
{
    PatternFixture f;
    auto& w = f.w();
    auto pattern = f.p().playRuntime.livePlayPattern;
    for (auto& s : pattern.steps)
        s.index = 60;
    f.p().setLivePlayPattern (pattern, f.p().playRuntime.livePlayLanes, nullptr, {});

    f.tick();   // first tick: the seen slots were -2
    EXPECT_EQ (w.seenEditSlot, -1);
    EXPECT_EQ (w.editPattern.steps[0].index, 60);
    EXPECT_EQ (w.patternViewRow, 66);

    // Later ticks reload without recentring.
    w.patternViewRow = 40;
    pattern.steps[0].index = 61;
    f.p().setLivePlayPattern (pattern, f.p().playRuntime.livePlayLanes, nullptr, {});
    f.tick();
    EXPECT_EQ (w.editPattern.steps[0].index, 61);
    EXPECT_EQ (w.patternViewRow, 40);

    // No reload while a cell, END-marker or pitch-bar gesture runs.
    for (int gesture = 0; gesture < 3; ++gesture)
    {
        SCOPED_TRACE (gesture);
        w.editPattern.steps[0].index = 5;   // the gesture's own edit
        w.cellDragLane = gesture == 0 ? 2 : -1;
        w.lengthDragLane = gesture == 1 ? 0 : -1;
        w.draggingPitchBar = gesture == 2;
        f.tick();
        EXPECT_EQ (w.editPattern.steps[0].index, 5);
    }
    w.cellDragLane = w.lengthDragLane = -1;
    w.draggingPitchBar = false;
    w.draggingLaneScrollBar = true;   // does not block reloads
    f.tick();
    EXPECT_EQ (w.editPattern.steps[0].index, 61);
}

TEST (PatternWindowCommits, AStoredSlotIsNotReloadedOnEveryTickAndHidesLiveMarks)
{
    PatternFixture f;
    f.playSlotOneAndEdit (3);
    auto& w = f.w();
    EXPECT_FALSE (w.liveValid);
    w.editPattern.steps[0].index = 9;   // not committed
    f.tick();
    EXPECT_EQ (w.editPattern.steps[0].index, 9);
    EXPECT_FALSE (w.liveValid);
    // Back to the live program: reloaded with it.
    f.p().selectPlaySlot (-1);
    f.tick();
    EXPECT_EQ (w.editPattern.steps[0].index, f.p().playRuntime.livePlayPattern.steps[0].index);
    EXPECT_TRUE (w.liveValid);
}

TEST (PatternWindowCommits, WithoutAProcessorEverythingIsInert)
{
    FenkPatternWindow w;
    w.attach (nullptr, nullptr);
    w.setSize (900, 700);
    w.timerCallback();
    w.commitPattern (true);
    w.commitOrderMode();
    w.keepHeardPattern();
    w.newSeed();
    w.changeLaneLength (0, 1);
    EXPECT_EQ (w.laneLength (0), 9);   // the copy changes; nothing else exists to change
    EXPECT_EQ (w.titleText(), "PLAY PATTERN");
    EXPECT_TRUE (w.keepButton.isEnabled());
    auto image = w.createComponentSnapshot (w.getLocalBounds());
    EXPECT_TRUE (image.isValid());
}
