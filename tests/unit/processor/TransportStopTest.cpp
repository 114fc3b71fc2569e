#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "support/FenkProcessorTestUtils.h"

// What a stopping transport does to the keyboard tracker, and the SYNC
// SOURCE choice outside the standalone program.


// Keys held when the host stops may never get their note-offs: the stop
// clears them and the pedal-sustained gate; the pedal itself stays down.
TEST (TransportStop, ClearsHeldKeysAndTheSustainedGate)
{
    fenktest::SwitchablePlayHead head;
    head.playing = true;
    FenkAudioProcessor p;
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> buffer (2, 128);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 1);
    midi.addEvent (juce::MidiMessage::noteOff (1, 64), 2);
    p.processBlock (buffer, midi);
    ASSERT_TRUE (p.midiIntake.heldKeys.anyKeyDown());
    ASSERT_EQ (p.midiIntake.heldState.held, 1);

    // Still playing: nothing changes without MIDI.
    midi.clear();
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.midiIntake.heldState.held, 1);

    // Key 60 goes up under the pedal: the pedal keeps the gate open.
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    p.processBlock (buffer, midi);
    ASSERT_TRUE (p.midiIntake.heldKeys.sustained);
    EXPECT_EQ (p.midiIntake.heldState.held, 1);

    head.playing = false;
    midi.clear();
    p.processBlock (buffer, midi);
    EXPECT_FALSE (p.midiIntake.heldKeys.anyKeyDown());
    EXPECT_FALSE (p.midiIntake.heldKeys.sustained);
    EXPECT_TRUE (p.midiIntake.heldKeys.sustainDown);
    EXPECT_EQ (p.midiIntake.heldState.held, 0);

    // Stopped stays stopped: a key pressed now is held again.
    midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 0);
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.midiIntake.heldState.held, 1);
    EXPECT_EQ (p.midiIntake.heldState.phraseStarted, 1);
}

TEST (TransportStop, HeldKeysStayWithoutAPlayingTransport)
{
    FenkAudioProcessor p;   // no play head: never playing
    p.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    p.processBlock (buffer, midi);
    midi.clear();
    for (int i = 0; i < 3; ++i)
        p.processBlock (buffer, midi);
    EXPECT_EQ (p.midiIntake.heldState.held, 1);
}

TEST (StandaloneSyncSource, OutsideTheStandaloneIsAcceptedAndNotStored)
{
    FenkAudioProcessor p;
    ASSERT_FALSE (p.isStandalone());
    const bool hadId = p.userSettings.containsKey ("standaloneSyncId");
    const bool hadName = p.userSettings.containsKey ("standaloneSyncName");
    EXPECT_TRUE (p.setStandaloneSyncSource ("no-such-device", "Clock"));
    EXPECT_TRUE (p.setStandaloneSyncSource ({}, {}));
    EXPECT_EQ (p.userSettings.containsKey ("standaloneSyncId"), hadId);
    EXPECT_EQ (p.userSettings.containsKey ("standaloneSyncName"), hadName);
    EXPECT_NE (p.userSettings.getString ("standaloneSyncId"), "no-such-device");
}
