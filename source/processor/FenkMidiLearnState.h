#pragma once

#include "library/FenkDiagLog.h"
#include "processor/FenkMidiLearnMap.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

// MIDI learn's controller values, map, gestures and log
// (source/processor/FenkProcessorMidiLearn.cpp).
struct FenkMidiLearnState
{
    struct MidiLearnGesture { juce::RangedAudioParameter* param; juce::uint32 lastMs; };
    struct MidiLearnReassert { juce::RangedAudioParameter* param; juce::String id; float value; juce::uint32 untilMs; };
    struct MidiLearnLogEvent
    {
        std::atomic<juce::uint32> sequence { 0 };   // claimed index + 1 once the fields are written
        juce::uint32 timeMs = 0;
        juce::int32 type = 0, cc = -1;
        float a = 0.0f, b = 0.0f;
        juce::uint8 onMessageThread = 0;
    };
    std::array<std::atomic<float>, 128> midiLearnCcValue {};             // data2 / 127; audio thread writes
    std::array<std::atomic<juce::uint32>, 128> midiLearnCcEvents {};     // messages of bound controllers
    std::array<std::atomic<juce::uint8>, 128> midiLearnBound {};         // read by the audio thread
    std::atomic<juce::int32> midiLearnLastCc { -1 };
    std::atomic<juce::uint32> midiLearnCcCount { 0 };
    std::atomic<juce::int32> midiLearnChangeCount { 0 };                 // the editor refreshes when it moves
    FenkMidiLearnMap midiLearnMap;
    std::array<juce::uint32, 128> midiLearnSeen {};
    std::vector<MidiLearnGesture> midiLearnGestures;
    std::vector<MidiLearnReassert> midiLearnReasserts;
    std::unique_ptr<MidiLearnLogEvent[]> midiLearnLog;                  // only while logging is on
    std::atomic<juce::uint32> midiLearnLogWrite { 0 };
    juce::uint32 midiLearnLogRead = 0;
    std::unique_ptr<FenkDiagLog::Sink> midiLearnLogSink;               // "Fenk_midilearn.log" beside the settings
    juce::String midiLearnArmedId;
    juce::uint32 midiLearnArmCcCount = 0;
    juce::uint32 midiLearnArmTime = 0;
    juce::String midiLearnLastLearnedId;
    juce::int32 midiLearnSharedVersion = 0;
};
