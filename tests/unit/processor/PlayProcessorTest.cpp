// PLAY inside the processor: the audio callback plays the generated notes
// and sends them as MIDI, the slot operations are single undo steps, a
// launch from the audio thread reaches the live program through the poller.
#include "processor/FenkAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Takes the value in the parameter's own units, for example 77 for play_velocity, and normalises
// it to 0..1, the range setValueNotifyingHost expects. The id must name an existing parameter,
// since the pointer is used unchecked.
void setPlain (FenkAudioProcessor& p, const char* id, float value)
{
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Counterpart of setPlain: the raw value is already in plain units, so 7 set there reads back as 7
// here.
float plain (FenkAudioProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

// A processor prepared at 48 kHz with 512-sample blocks, for the tests that run audio. Tests that
// only move state construct the processor directly and never prepare it.
struct Rig
{
    FenkAudioProcessor p;
    juce::AudioBuffer<float> buffer { 2, 512 };
    Rig() { p.prepareToPlay (48000.0, 512); }

    // One block; returns the MIDI the host receives.
    juce::MidiBuffer block (juce::MidiBuffer midi = {})
    {
        // processBlock works in place, so without this the previous block's output would be handed
        // in again as input. The MIDI comes in by value and is edited in place too, which leaves
        // the caller's buffer as it was.
        buffer.clear();
        p.processBlock (buffer, midi);
        return midi;
    }
};
} // namespace

TEST (PlayProcessor, GeneratedNotesSoundAndGoOutAsMidi)
{
    Rig rig;
    setPlain (rig.p, "play_on", 1.0f);
    juce::MidiBuffer in;
    in.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    int noteOns = 0;
    float peak = 0.0f;
    for (int b = 0; b < 100; ++b)
    {
        // The key goes in with block 0 and no note-off ever follows, so it stays held for the
        // whole test, including the part with MIDI OUT off.
        const auto out = rig.block (b == 0 ? in : juce::MidiBuffer());
        for (const auto m : out)
            noteOns += m.getMessage().isNoteOn() ? 1 : 0;
        peak = std::max (peak, rig.buffer.getMagnitude (0, 0, 512));
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (rig.buffer.getSample (ch, i)));
    }
    // 100 blocks at 120 BPM, 1/16: about 8.5 steps.
    EXPECT_GE (noteOns, 8);
    // A sixteenth at 120 BPM is 6000 samples at 48 kHz, and 100 blocks are 51200 samples. If the
    // first step starts at sample 0, the ninth starts at 48000; a slightly later start leaves
    // eight.
    EXPECT_LE (noteOns, 9);
    EXPECT_GT (peak, 0.001f);
    EXPECT_TRUE (rig.p.playEngine.wasActiveThisBlock());

    // MIDI OUT off: the host receives nothing, the voices still play.
    setPlain (rig.p, "play_midiout", 0.0f);
    int sent = 0;
    // Counts events of any kind, not just note-ons, so a note-off for the note sounding when the
    // switch goes off would break the zero as well.
    for (int b = 0; b < 20; ++b)
        sent += rig.block().getNumEvents();
    EXPECT_EQ (sent, 0);
}

TEST (PlayProcessor, SlotOperationsAreNamedUndoSteps)
{
    FenkAudioProcessor p;
    auto& um = p.undoManager;
    // Constructing the processor may have left steps behind; an empty history makes canUndo below
    // speak for the paste alone.
    um.clearUndoHistory();

    p.pastePlaySlot (3, &um);   // nothing copied yet: no step
    EXPECT_FALSE (um.canUndo());

    setPlain (p, "play_velocity", 77.0f);
    // Slots count from 0 in the calls and from 1 in what the user reads: index 4 gives "slot 5" in
    // the undo text and "SLOT 5" as the default name.
    p.capturePlaySlot (4, &um);
    EXPECT_EQ (um.getUndoDescription(), "Capture PLAY slot 5");
    EXPECT_EQ (p.playSlotBank.slot (4).name, "SLOT 5");
    EXPECT_EQ (p.playSlotBank.slot (4).data.settings.velocity, 77);

    // Slot numbers outside the bank are clamped to its ends: -7 becomes index 0, shown as slot 1,
    // and 30 in the paste below becomes index 11, shown as slot 12.
    p.renamePlaySlot (-7, "LOW", &um);
    EXPECT_EQ (um.getUndoDescription(), "Rename PLAY slot 1");
    // Copying takes no undo manager and so makes no step; it supplies what the next paste writes.
    p.copyPlaySlot (4);
    p.pastePlaySlot (30, &um);
    EXPECT_EQ (um.getUndoDescription(), "Paste PLAY slot 12");
    EXPECT_TRUE (p.playSlotBank.slot (11).used);

    p.clearPlaySlot (11, &um);
    EXPECT_EQ (um.getUndoDescription(), "Clear PLAY slot 12");
    EXPECT_FALSE (p.playSlotBank.slot (11).used);
    ASSERT_TRUE (um.undo());
    // The undo reverts the recorded state. The bank is read again after this sync, so the check
    // covers the restored state as the engine side sees it.
    p.syncEngineFromState();
    EXPECT_TRUE (p.playSlotBank.slot (11).used);

    // A per-slot setting by ID; a global one is refused.
    EXPECT_TRUE (p.setPlaySlotSetting (4, "play_octaves", 3.0f, &um));
    EXPECT_EQ (um.getUndoDescription(), "Edit PLAY slot 5");
    EXPECT_EQ (p.getPlaySlotSettings (4).octaves, 3);
    EXPECT_FALSE (p.setPlaySlotSetting (4, "play_on", 1.0f, &um));
}

TEST (PlayProcessor, LaunchingStashesThePlayingSlotAndKeepsTheGlobals)
{
    FenkAudioProcessor p;
    auto& um = p.undoManager;
    setPlain (p, "play_order", 3.0f);
    // A null undo manager captures without an undo step. Slot 2 now holds order 3, which the
    // launch of slot 6 must later overwrite with the edited 5.
    p.capturePlaySlot (2, nullptr);
    PlaySlotData six;
    six.settings.order = 7;
    // A step length of its own in the slot: launching it must still leave play_syncden at the 8
    // set further down.
    six.settings.stepLenQuarters = 1.0f;
    six.pattern.length = 5;
    p.playSlotBank.storeSlot (6, six, "SIX");

    p.launchPlaySlot (2, &um);
    EXPECT_EQ (p.playRuntime.activePlaySlot, 2);
    setPlain (p, "play_order", 5.0f);      // edited while slot 2 plays
    setPlain (p, "play_syncden", 8.0f);

    // The launch first writes the live settings back into slot 2, then loads slot 6. In the
    // reverse order slot 2 would receive order 7 instead of its edit, 5.
    p.launchPlaySlot (6, &um);
    EXPECT_EQ (p.playRuntime.activePlaySlot, 6);
    EXPECT_EQ (p.playSlotBank.slot (2).data.settings.order, 5);   // slot 2 kept its edit
    EXPECT_EQ (plain (p, "play_order"), 7.0f);
    EXPECT_EQ (plain (p, "play_syncden"), 8.0f);                  // the step division stays
    EXPECT_EQ (p.playRuntime.livePlayPattern.length, 5);

    p.launchPlaySlot (9, &um);   // empty: nothing happens
    EXPECT_EQ (p.playRuntime.activePlaySlot, 6);

    // Clearing the active slot: it stops being active; undo brings it back.
    p.selectPlaySlot (6);
    p.clearPlaySlot (6, &um);
    EXPECT_EQ (p.playRuntime.activePlaySlot, -1);
    EXPECT_EQ (p.playRuntime.editPlaySlot, -1);
    // The launch of empty slot 9 recorded nothing, so the newest step is the clear. Undoing it
    // restores the active slot, while the edit selection stays at -1 because it is not part of the
    // step.
    um.undo();
    p.syncEngineFromState();
    EXPECT_EQ (p.playRuntime.activePlaySlot, 6);
    EXPECT_EQ (p.playRuntime.editPlaySlot, -1);
}

TEST (PlayProcessor, ATriggerKeyLaunchReachesTheLiveProgramThroughThePoller)
{
    Rig rig;
    auto& p = rig.p;
    PlaySlotData data;
    data.settings.order = 11;
    data.pattern.length = 6;
    p.playSlotBank.storeSlot (1, data, {});
    setPlain (p, "play_on", 1.0f);
    setPlain (p, "play_triggeroctave", 2.0f);
    // With launch quantising at 0 the slot changes within the block that carries the trigger key,
    // which is why a single block is enough below.
    setPlain (p, "play_launchquant", 0.0f);

    juce::MidiBuffer in;
    // Octave 2 starts at note 24, so note 25 asks for index 25 - 24 = 1.
    in.addEvent (juce::MidiMessage::noteOn (1, 25, (juce::uint8) 100), 10);   // octave 2, slot 1
    rig.block (in);
    EXPECT_EQ (p.playEngine.currentSlot.load(), 1);
    // The audio side has already switched, but the live program has not: parameters and pattern
    // move only when the request is serviced outside the callback.
    EXPECT_EQ (p.playRuntime.activePlaySlot, -1);

    p.servicePlaySlotRequests();
    EXPECT_EQ (p.playRuntime.activePlaySlot, 1);
    EXPECT_EQ (plain (p, "play_order"), 11.0f);
    EXPECT_EQ (p.playRuntime.livePlayPattern.length, 6);
    // Equal counters mark the launch as taken over, so later polls find nothing new.
    EXPECT_EQ (p.playEngine.appliedCounter.load(), p.playEngine.publishedLaunchCounter.load());

    // The same counter again does nothing.
    p.playRuntime.activePlaySlot = 4;
    p.applyRequestedPlaySlot();
    EXPECT_EQ (p.playRuntime.activePlaySlot, 4);
}

TEST (PlayProcessor, TheLivePatternReachesTheEngineAndComesBack)
{
    Rig rig;
    auto pattern = rig.p.playRuntime.livePlayPattern;
    pattern.length = 13;
    pattern.steps[2].index = 9;
    rig.p.setLivePlayPattern (pattern, rig.p.playRuntime.livePlayLanes, &rig.p.undoManager, "Edit PLAY pattern");
    EXPECT_EQ (rig.p.undoManager.getUndoDescription(), "Edit PLAY pattern");
    setPlain (rig.p, "play_on", 1.0f);
    // One block lets the engine take up the new pattern before it is read back.
    rig.block();
    PlayPattern back;
    PlayStepLanes lanes;
    ASSERT_TRUE (rig.p.readLivePattern (back, lanes));
    EXPECT_EQ (back.length, 13);
    EXPECT_EQ (back.steps[2].index, 9);
}

TEST (PlayProcessor, ThruVoiceDecidesWhichVoicesAPlayedNoteOffEnds)
{
    for (bool separate : { false, true })
    {
        Rig rig;
        setPlain (rig.p, "play_on", 1.0f);
        setPlain (rig.p, "play_thru", 1.0f);
        setPlain (rig.p, "play_thruvoice", separate ? 1.0f : 0.0f);
        // The key is released 612 samples after it went down, well inside the note PLAY holds.
        setPlain (rig.p, "play_gate", 2.0f);   // PLAY's note outlasts the key
        juce::MidiBuffer on, off;
        on.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        off.addEvent (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0), 100);
        rig.block (on);
        rig.block (off);

        // Sorts the held voices of note 60 by who started them. With a shared voice setting the
        // note-off ends both kinds; with separate ones it ends the played voice and leaves PLAY's
        // single voice held.
        int playHeld = 0, playedHeld = 0;
        for (int i = 0; i < rig.p.voicePool.count(); ++i)
        {
            const auto& v = rig.p.voicePool[i];
            if (v.isActive() && v.held && v.note == 60)
                ++(v.playedByPlay ? playHeld : playedHeld);
        }
        EXPECT_EQ (playedHeld, 0) << separate;
        EXPECT_EQ (playHeld, separate ? 1 : 0) << separate;
    }
}

TEST (PlayProcessor, SelectionSwitchAndMonitor)
{
    Rig rig;
    auto& p = rig.p;
    setPlain (p, "play_velocity", 90.0f);
    p.capturePlaySlot (3, nullptr);
    p.launchPlaySlot (3, nullptr);
    p.selectPlaySlot (3);
    setPlain (p, "play_velocity", 40.0f);   // edited while it plays and is edited
    p.selectPlaySlot (-1);                  // leaving it keeps the edit in the slot
    EXPECT_EQ (p.playSlotBank.slot (3).data.settings.velocity, 40);
    EXPECT_EQ (p.playRuntime.editPlaySlot, -1);
    // Too high a number is clamped to the last slot, index 11, whereas -1 above means that no slot
    // is selected.
    p.selectPlaySlot (99);
    EXPECT_EQ (p.playRuntime.editPlaySlot, 11);

    p.setPlaySlotSwitch (true, &p.undoManager);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "PLAY SLOT SWITCH");
    EXPECT_GT (plain (p, "play_switch"), 0.5f);

    // The monitor follows the engine: held keys, the last note, lane positions.
    setPlain (p, "play_on", 1.0f);
    juce::MidiBuffer in;
    in.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
    in.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    rig.block (in);
    const auto m = p.getPlayMonitor();
    EXPECT_EQ (m.heldCount, 2);
    EXPECT_EQ (m.lastNote, 60);
    EXPECT_EQ (m.poolCount, 2);
}

TEST (PlayProcessor, ANewSeedRestartsEvolutionFromTheDrawing)
{
    Rig rig;
    auto& p = rig.p;
    setPlain (p, "play_on", 1.0f);
    setPlain (p, "play_mode", 1.0f);
    setPlain (p, "play_lock", 0.0f);
    setPlain (p, "play_drift", 0.0f);
    juce::MidiBuffer in;
    in.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    rig.block (in);
    for (int b = 0; b < 150; ++b)   // steps 5..7 played once: they moved
        rig.block();
    int moved = 0;
    // The drawing has index 0 in these eight steps, so a nonzero index is one that evolution
    // moved. With the first block, 77312 samples have run, 12.9 steps: steps 0 to 4 came round
    // twice and may have moved back.
    for (int i = 0; i < 8; ++i)
        moved += p.playEngine.workingPattern().steps[(size_t) i].index != 0 ? 1 : 0;
    EXPECT_GT (moved, 0);

    auto pattern = p.playRuntime.livePlayPattern;
    pattern.seed = 77;
    // A changed seed has to rebuild the working pattern from the drawing; keeping the evolved one
    // would leave several steps moved after the next block.
    p.setLivePlayPattern (pattern, p.playRuntime.livePlayLanes, nullptr, {});
    rig.block();
    moved = 0;
    for (int i = 0; i < 8; ++i)
        moved += p.playEngine.workingPattern().steps[(size_t) i].index != 0 ? 1 : 0;
    EXPECT_LE (moved, 1);   // at most the step of this block has moved again
}
