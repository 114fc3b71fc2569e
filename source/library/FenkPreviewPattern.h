#pragma once

#include "library/FenkNoteCapture.h"
#include "library/FenkPresetMeta.h"

#include <juce_core/juce_core.h>
#include <cstdint>
#include <vector>

// The short note pattern played through a preset when it is auditioned: the
// preset's own ("preview" in its metadata) or a built-in one by its TYPE, and
// the conversion of notes just played into a new preset's pattern.
// Plain value type; everything here runs on the caller's thread.
struct FenkPreviewPattern
{
    static constexpr int ticksPerBeat = 480;
    static constexpr int maxCaptureTicks = 8 * ticksPerBeat;
    static constexpr double captureWindowSeconds = 12.0;

    struct Note
    {
        std::int32_t note = 60;         // MIDI note 0..127
        std::int32_t startTick = 0;     // 1/480 beat
        std::int32_t lengthTicks = 1;
        std::int32_t velocity = 100;    // 1..127
    };

    std::vector<Note> notes;
    bool loop = true;   // the player decides from its own setting whether to loop

    // "note:start:length:velocity" entries joined by ","; fields are read the
    // way atoi reads them and clamped; entries of fewer than four fields are
    // skipped. Notes come out sorted by start.
    static FenkPreviewPattern parse (const juce::String& text);
    static juce::String toText (const FenkPreviewPattern& pattern);

    // "8 notes, 4 beats"; "none" for an empty pattern.
    static juce::String summary (const FenkPreviewPattern& pattern);

    // The built-in pattern of a TYPE (compared ignoring case; unknown types,
    // the empty one and "Template" get a four-note fallback).
    static FenkPreviewPattern defaultForType (const juce::String& type);

    // The preset's own pattern when it has one (even one that parses to no
    // notes), else its type's.
    static FenkPreviewPattern forPreset (const FenkPresetMeta& meta);

    // The notes of the capture ring that ended within the window before now
    // (held notes end at now), as a pattern of at most 8 beats at the tempo.
    static FenkPreviewPattern fromCapturedNotes (const FenkNoteCapture& ring, std::int64_t now,
                                                 double sampleRate, double bpm, std::int64_t windowSamples);

    // The window the save dialog passes: 12 s at the rate (at least 1 Hz).
    static std::int64_t captureWindowFor (double sampleRate);
};
