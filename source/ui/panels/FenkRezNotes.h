#pragma once

#include <juce_core/juce_core.h>

// Note names, frequency texts and spectrum bin lookup shared by the REZN8R
// display and its popout. Pure functions, any thread.
namespace fenkrez
{
// The display's frequency axis: 30 Hz .. 16 kHz, logarithmic.
constexpr float axisLowHz = 30.0f;
constexpr float axisHighHz = 16000.0f;
constexpr int fineBinCount = 1024;

struct NoteInfo
{
    int note = 0;         // MIDI note number
    float cents = 0.0f;   // offset from that note, -50..50
    float noteHz = 0.0f;  // equal-tempered frequency of note (A4 = 440 Hz)
    juce::String name;
};

// "A4" for 440 Hz, "C4" for MIDI note 60; empty at 1 Hz and below (and for
// a frequency that is not finite).
juce::String noteName (float hz);
// The nearest note with its offset; all zero and no name at 1 Hz and below.
NoteInfo noteInfo (float hz);
// The index of the 1024-bin spectrum holding hz, 0..1023.
int spectrumBinForHz (float hz) noexcept;
// "1.50 kHz", "55.0 Hz", "440 Hz".
juce::String formatHz (float hz);
// "--" at -150 dB and below, else one decimal.
juce::String formatDb (float db);
// Centre frequency of bin i of the 1024-bin spectrum.
float fineBinCentreHz (int i) noexcept;
} // namespace fenkrez
