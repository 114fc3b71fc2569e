#pragma once

#include <juce_core/juce_core.h>

// State shared by every processor of the process (several plug-in instances
// in one host, or the standalone's one processor): the polyphony fixed by the
// first processor, and the MIDI-learn map holder. Both live until the process
// ends; destroying a processor leaves them as they are.
namespace fenkprocess
{
//==============================================================================
// Polyphony. The first processor stores the settings value (32, 64, 128 or
// 256; anything else is 64) by compare-and-exchange from "unset"; later
// processors find it set and keep it, so a changed settings file takes effect
// in a new process. The editor's POLYPHONY menu changes it at run time with
// setProcessPolyphony (then the voice pool grows).

// (The sizing rules, 32/64/128/256 and the voice counts, are FenkVoicePool's.)

// Stores the value when no processor has yet; returns the process value.
int claimProcessPolyphony (int settingsValue) noexcept;
// The process value: 64 while unset.
int processPolyphony() noexcept;
// True once a processor has claimed it.
bool isProcessPolyphonySet() noexcept;
void setProcessPolyphony (int polyphony) noexcept;

// Tests only: forget the process value, as in a new process.
void resetProcessPolyphonyForTesting() noexcept;

//==============================================================================
// The MIDI-learn map holder: the map text (settings key "midiLearnMap") read
// once per process and a version counter that moves with every change. Its
// content and edits belong to MIDI learn; construction only loads it.
struct MidiLearnMapHolder
{
    juce::CriticalSection lock;
    bool loaded = false;
    juce::String mapText;
    juce::int32 version = 0;
};

// Created on first use, destroyed at process exit.
MidiLearnMapHolder& midiLearnMapHolder();
} // namespace fenkprocess
