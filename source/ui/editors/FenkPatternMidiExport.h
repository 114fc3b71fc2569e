#pragma once

#include "modulation/FenkPlayData.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

// One pass of a PLAY pattern rendered by a private PlayEngine into a
// standard MIDI file, for the pattern window's DRAG MIDI handle. Nothing
// here touches the live sequencer. Message thread (any thread would do).
namespace fenkpat
{
constexpr double midiExportSampleRate = 48000.0;
constexpr int midiExportBlockSize = 512;
constexpr int midiExportTicksPerQuarter = 960;
constexpr const char* midiExportFileName = "FenkPlayPattern.mid";

struct MidiNoteRecord
{
    bool noteOn = false;
    int note = 0;
    int channel = 1;          // 1..16
    int64_t sampleTime = 0;   // from the start of the render
    int velocity = 0;         // 0 for note-offs
};

struct PatternRender
{
    std::vector<MidiNoteRecord> notes;
    int64_t lengthSamples = 0;   // one pass plus a second of tail
    int64_t passSamples = 0;     // one pass: where the file ends (0: not known, the file ends at its last note)
    int64_t blocks = 0;
    double tempo = 120.0;        // the tempo used (120 for none)
};

// The note-ons and note-offs of an engine block starting at `blockStart`
// (a note-on of velocity 0 counts as a note-off); every other message is dropped.
void appendNoteRecords (const juce::MidiBuffer& block, int64_t blockStart, std::vector<MidiNoteRecord>& out);

// Samples one pass lasts at 48 kHz, plus 48000 of tail. 64-bit: a long
// pattern of long steps at a slow tempo passes 2^31.
int64_t patternRenderLength (const PlayArpSettings& settings, const PlayPattern& pattern, double tempo) noexcept;

// Samples one pass of the pattern lasts at 48 kHz (0 when it does not fit).
int64_t patternPassLength (const PlayArpSettings& settings, const PlayPattern& pattern, double tempo) noexcept;

// Keeps one pass: note-ons from `passSamples` on belong to the next pass and
// go, with their note-offs; a note started in the pass whose note-off comes
// later, or never, ends at `passSamples`. Every note-on then has its note-off.
void keepOnePass (std::vector<MidiNoteRecord>& notes, int64_t passSamples);

// Renders the pattern with ORDER forced to PATTERN and PLAY on, holding
// `chord` (60, 64, 67 when empty) from the first sample without releasing
// it, for one pass and a second of tail (the last steps' note-offs), and
// keeps one pass of it; `tempo` <= 0 (or not finite) means 120.
PatternRender renderPatternPass (PlayArpSettings settings, const PlayPattern& pattern, const PlayStepLanes& lanes,
                                 const std::vector<int>& chord, double tempo);

// The file's bytes: format 1, one track at 960 ticks per quarter note: the
// tempo (clamped to what 24 bits hold), then the notes in render order, and
// the end of the track at the pass's end when that is known.
juce::MemoryBlock patternMidiFileBytes (const PatternRender& render);

// The user's own folder for the export inside `root` (created with mode
// 0700 when missing); an invalid File when it is a link, not a folder, not
// the user's, or open to others and cannot be closed.
juce::File privateExportFolder (const juce::File& root);

// Writes the bytes to a new file in the target's folder and renames it over
// the target (never writing through a link). False when anything failed.
bool replaceFileWith (const juce::File& target, const juce::MemoryBlock& bytes);
} // namespace fenkpat
