#pragma once

#include "modulation/FenkPlayData.h"
#include "modulation/FenkPlayEngine.h"
#include "modulation/FenkTripleBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

// The PLAY sequencer's live records and block values
// (source/state/FenkProcessorPlayState.cpp, source/processor/FenkProcessorPlay.cpp).
struct FenkPlayRuntimeState
{
    // Set when an undo or redo replaced "playSlots" or "playPattern"; the next
    // engine sync re-reads the PLAY state.
    std::atomic<bool> playStateReloadPending { false };
    // The live pattern and lanes (message thread), and their hand-over to
    // the audio thread, which reads them once per block.
    PlayPattern livePlayPattern;
    PlayStepLanes livePlayLanes;
    FenkTripleBuffer<PlayEngine::LivePattern> livePlayShare;
    int activePlaySlot = -1, editPlaySlot = -1, clearedActivePlaySlot = -1;
    PlaySlotData playClipboard;
    bool playClipboardValid = false;
    juce::int32 lastPlayRequestSeen = 0;
    // Orders the message-thread PLAY records against a host save from
    // another thread; never taken by the audio thread.
    juce::CriticalSection playStateLock;
    PlayArpSettings playBlockSettings;
    juce::int32 playSyncMultStep = -1;   // hysteresis of the SYNC MULT pick
    bool playMuteSwitch = true;          // hysteresis of PLAY MUTE
    juce::int32 playLiveSeed = 0;        // the live pattern's seed of the last block (0: none yet)
    // The MIDI note PLAY SOURCE INPUT takes as its source note, -1 none.
    // Written by the audio thread (the side-chain pitch), read by the editor.
    std::atomic<juce::int32> playInputNote { -1 };
    juce::MidiBuffer playMidiOut;                     // the PLAY engine's MIDI output
    const std::atomic<float>* playSourceRaw = nullptr;  // "play_source"
};
