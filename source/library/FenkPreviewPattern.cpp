/*
 * Supplies the notes a preset is auditioned with and turns recently played notes into such a
 * pattern. forPreset hands the preset's stored text to parse or picks a built-in pattern by type,
 * fromCapturedNotes builds a pattern from a ring of note events, and toText writes the form that
 * parse reads. Patterns count in ticks, 480 to the beat; captured notes stay in samples until they
 * have been selected, and are converted last. Notes are kept in order of their start: parse and
 * fromCapturedNotes sort them, and the built-in tables are written in that order.
 */
#include "library/FenkPreviewPattern.h"

#include "modulation/FenkTextNumbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

namespace
{
using Note = FenkPreviewPattern::Note;

void sortByStart (std::vector<Note>& notes)
{
    // std::sort is not stable, so notes that start together, such as a chord, may change places
    // among themselves.
    std::sort (notes.begin(), notes.end(), [] (const Note& a, const Note& b) { return a.startTick < b.startTick; });
}

FenkPreviewPattern withNotes (std::vector<Note> notes)
{
    FenkPreviewPattern p;
    p.notes = std::move (notes);
    p.loop = true;
    return p;
}

// note/velocity pairs at their starts, one length for all.
struct Hit
{
    // The order differs from Note's: the tables below read { note, velocity, start }, and hits
    // puts the values into Note's order.
    int note, velocity, start;
};

std::vector<Note> hits (std::initializer_list<Hit> list, int length)
{
    std::vector<Note> notes;
    for (const auto& h : list)
        notes.push_back ({ h.note, h.start, length, h.velocity });
    return notes;
}

FenkPreviewPattern bassPattern()
{
    // Eight notes 240 ticks apart fill 1920 ticks, or four beats. A length of 220 leaves a gap of
    // 20 before the next note.
    return withNotes (hits ({ { 24, 108, 0 }, { 24, 92, 240 }, { 31, 98, 480 }, { 24, 90, 720 },
                              { 24, 104, 960 }, { 24, 88, 1200 }, { 36, 110, 1440 }, { 31, 95, 1680 } }, 220));
}

FenkPreviewPattern leadPattern()
{
    auto notes = hits ({ { 60, 95, 0 }, { 64, 102, 480 }, { 67, 98, 960 }, { 64, 88, 1440 },
                         { 62, 92, 1920 }, { 65, 100, 2400 }, { 67, 106, 2880 } }, 460);
    // The last note lasts nearly two beats instead of one: 2880 + 940 = 3820, just short of the
    // end of beat eight at 3840.
    notes.back().lengthTicks = 940;
    return withNotes (std::move (notes));
}

FenkPreviewPattern padPattern()
{
    // Five notes sound together for 3840 / 480 = 8 beats.
    return withNotes (hits ({ { 60, 86, 0 }, { 64, 84, 0 }, { 67, 88, 0 }, { 71, 82, 0 }, { 74, 80, 0 } }, 3840));
}

FenkPreviewPattern keysPattern()
{
    // Four chords of four notes, one beat apart; the length of 200 leaves more than half of each
    // beat silent.
    return withNotes (hits ({ { 60, 100, 0 }, { 64, 96, 0 }, { 67, 94, 0 }, { 71, 90, 0 },
                              { 57, 98, 480 }, { 60, 94, 480 }, { 64, 92, 480 }, { 67, 88, 480 },
                              { 53, 102, 960 }, { 57, 98, 960 }, { 60, 95, 960 }, { 64, 90, 960 },
                              { 55, 106, 1440 }, { 59, 100, 1440 }, { 62, 96, 1440 }, { 65, 92, 1440 } }, 200));
}

FenkPreviewPattern pluckPattern()
{
    return withNotes (hits ({ { 60, 100, 0 }, { 64, 92, 120 }, { 67, 96, 240 },
                              { 71, 108, 360 }, { 67, 94, 480 }, { 64, 88, 600 } }, 105));
}

FenkPreviewPattern drumPattern()
{
    std::vector<Note> notes;
    // Note 36 falls on the beats and lasts 90 ticks; note 48 falls halfway between them and lasts
    // 60.
    for (const Hit& h : { Hit { 36, 108, 0 }, Hit { 48, 82, 240 }, Hit { 36, 100, 480 }, Hit { 48, 80, 720 },
                          Hit { 36, 106, 960 }, Hit { 48, 84, 1200 }, Hit { 36, 96, 1440 }, Hit { 48, 80, 1680 } })
        notes.push_back ({ h.note, h.start, h.note == 36 ? 90 : 60, h.velocity });
    return withNotes (std::move (notes));
}

FenkPreviewPattern sequencePattern()
{
    static constexpr std::array<int, 4> cycle { 48, 55, 58, 60 };
    std::vector<Note> notes;
    for (int i = 0; i < 16; ++i)
    {
        // The four steps of the cycle get 84, 94, 96 and 106, so the clamp does not alter the
        // present values. Sixteen steps of 120 ticks make four beats.
        const int velocity = std::clamp (84 + 6 * (i % 4) + 4 * (i % 2), 80, 110);
        notes.push_back ({ cycle[(size_t) (i % 4)], i * 120, 105, velocity });
    }
    return withNotes (std::move (notes));
}

FenkPreviewPattern texturePattern()
{
    return withNotes (hits ({ { 48, 84, 0 }, { 55, 80, 0 } }, 3840));
}

FenkPreviewPattern sfxPattern()
{
    return withNotes (hits ({ { 60, 100, 0 } }, 1920));
}

FenkPreviewPattern fallbackPattern()
{
    // The notes start two beats (960 ticks) apart and last 900, so the pattern spans eight beats.
    return withNotes (hits ({ { 48, 96, 0 }, { 45, 96, 960 }, { 41, 96, 1920 }, { 36, 96, 2880 } }, 900));
}

// One closed note of the capture, in samples.
struct CapturedNote
{
    int note, velocity;
    std::int64_t start, end;
};
} // namespace

FenkPreviewPattern FenkPreviewPattern::parse (const juce::String& text)
{
    FenkPreviewPattern pattern;
    juce::StringArray entries;
    entries.addTokens (text, ",", "");
    for (const auto& entry : entries)
    {
        juce::StringArray fields;
        fields.addTokens (entry, ":", "");
        // A blank entry, as after a trailing comma, has too few fields and drops out here. Fields
        // after the fourth are ignored.
        if (fields.size() < 4)
            continue;
        Note n;
        // Out-of-range values are pulled in, not rejected: "200:-5:0:0" becomes note 127, start 0,
        // length 1 and velocity 1.
        n.note = std::clamp (fenktext::readLeadingInt (fields[0]), 0, 127);
        n.startTick = std::max (fenktext::readLeadingInt (fields[1]), 0);
        n.lengthTicks = std::max (fenktext::readLeadingInt (fields[2]), 1);
        n.velocity = std::clamp (fenktext::readLeadingInt (fields[3]), 1, 127);
        pattern.notes.push_back (n);
    }
    sortByStart (pattern.notes);
    return pattern;
}

juce::String FenkPreviewPattern::toText (const FenkPreviewPattern& pattern)
{
    // The loop flag is not written, so a pattern read back by parse has it at its default, true.
    juce::StringArray entries;
    for (const auto& n : pattern.notes)
        entries.add (juce::String (n.note) + ":" + juce::String (n.startTick) + ":"
                     + juce::String (n.lengthTicks) + ":" + juce::String (n.velocity));
    return entries.joinIntoString (",");
}

juce::String FenkPreviewPattern::summary (const FenkPreviewPattern& pattern)
{
    if (pattern.notes.empty())
        return "none";

    // 64-bit: start and length may each be near the int range after a parse.
    std::int64_t end = 0;
    // Notes may overlap, and the last to start need not be the last to end, so the latest end is
    // sought over all of them.
    for (const auto& n : pattern.notes)
        end = std::max (end, (std::int64_t) n.startTick + (std::int64_t) n.lengthTicks);
    // Rounds up to whole beats: an end at tick 480 gives (480 + 479) / 480 = 1, and one at 481
    // gives 960 / 480 = 2.
    const auto beats = std::max<std::int64_t> ((end + ticksPerBeat - 1) / ticksPerBeat, 1);

    const auto count = pattern.notes.size();
    return juce::String ((juce::int64) count) + (count == 1 ? " note, " : " notes, ")
         + juce::String ((juce::int64) beats) + (beats == 1 ? " beat" : " beats");
}

FenkPreviewPattern FenkPreviewPattern::defaultForType (const juce::String& type)
{
    const auto is = [&type] (const char* name) { return type.equalsIgnoreCase (name); };
    if (is ("Bass"))
        return bassPattern();
    if (is ("Lead"))
        return leadPattern();
    if (is ("Pad"))
        return padPattern();
    if (is ("Keys"))
        return keysPattern();
    if (is ("Strings") || is ("Pluck"))
        return pluckPattern();
    if (is ("Drum") || is ("Percussive"))
        return drumPattern();
    if (is ("Sequence"))
        return sequencePattern();
    if (is ("Texture"))
        return texturePattern();
    if (is ("SFX"))
        return sfxPattern();
    return fallbackPattern();
}

FenkPreviewPattern FenkPreviewPattern::forPreset (const FenkPresetMeta& meta)
{
    return meta.preview.isNotEmpty() ? parse (meta.preview) : defaultForType (meta.type);
}

std::int64_t FenkPreviewPattern::captureWindowFor (double sampleRate)
{
    // A rate that is not finite counts as 1 Hz, which gives 12 samples; 48000 Hz gives 576000. The
    // cap at 1.0e9 below keeps the product well inside 64 bits.
    const double rate = std::isfinite (sampleRate) ? std::max (sampleRate, 1.0) : 1.0;
    return (std::int64_t) (std::min (rate, 1.0e9) * captureWindowSeconds);
}

FenkPreviewPattern FenkPreviewPattern::fromCapturedNotes (const FenkNoteCapture& ring, std::int64_t now,
                                                          double sampleRate, double bpm, std::int64_t windowSamples)
{
    // The queues below hold pointers into this snapshot, so it must outlive them and stay
    // unchanged.
    const auto events = FenkNoteCapture::snapshot (ring);

    // Pair note-ons with note-offs per note number, first in first out.
    std::array<std::deque<const FenkNoteCapture::Event*>, 128> open;
    std::vector<CapturedNote> closed;
    for (const auto& e : events)
    {
        if (e.note < 0 || e.note > 127)
            continue;
        // Repeated note-ons of one note queue up instead of replacing each other: ons at 0 and 100
        // with offs at 200 and 300 give notes 0..200 and 100..300. A note-off with nothing open is
        // dropped.
        auto& queue = open[(size_t) e.note];
        if (e.isNoteOn())
        {
            queue.push_back (&e);
        }
        else if (! queue.empty())
        {
            closed.push_back ({ e.note, queue.front()->velocity, queue.front()->position, e.position });
            queue.pop_front();
        }
    }
    // Ending a held note at now lets it pass the window test below however long ago it began.
    for (int note = 0; note < 128; ++note)
        for (const auto* on : open[(size_t) note])
            closed.push_back ({ note, on->velocity, on->position, now });

    const auto window = std::max<std::int64_t> (windowSamples, 0);
    const auto earliestEnd = now - window;
    std::vector<CapturedNote> kept;
    // The end decides, so a note that began before the window is kept whole. The last condition
    // drops notes that would end before they start, such as a held one whose start lies after now.
    for (const auto& n : closed)
        if (n.end >= earliestEnd && n.end <= now && n.end >= n.start)
            kept.push_back (n);

    FenkPreviewPattern pattern;
    if (kept.empty())
        return pattern;

    // The earliest start becomes tick 0, so silence before the first note is left out of the
    // pattern.
    std::sort (kept.begin(), kept.end(), [] (const CapturedNote& a, const CapturedNote& b) { return a.start < b.start; });
    const auto first = kept.front().start;

    // A tempo or rate that is not finite counts as missing.
    const double tempo = (std::isfinite (bpm) && bpm > 0.0) ? bpm : 120.0;
    const double samplesPerMinute = (std::isfinite (sampleRate) && sampleRate > 0.0) ? sampleRate * 60.0 : 60.0;
    // At 120 bpm and 48000 Hz this is 120 * 480 / 2880000 = 0.02, so 24000 samples become 480
    // ticks, one beat.
    const double ticksPerSample = tempo * ticksPerBeat / samplesPerMinute;

    // Limited before rounding to int, so that positions far apart cannot
    // overflow; anything beyond the limit is dropped or capped below anyway.
    const auto toTicks = [ticksPerSample] (std::int64_t samples)
    {
        return juce::roundToInt (std::clamp ((double) samples * ticksPerSample, -1.0e9, 1.0e9));
    };

    for (const auto& n : kept)
    {
        const int startTicks = toTicks (n.start - first);
        // A note starting exactly at 3840 is still kept: its end is cut to 3840 and its length
        // then raised from 0 to 1.
        if (startTicks > maxCaptureTicks)
            continue;
        const int endTicks = std::min (toTicks (n.end - first), maxCaptureTicks);
        Note note;
        note.note = n.note;
        note.startTick = std::max (startTicks, 0);
        note.lengthTicks = std::max (endTicks - note.startTick, 1);
        note.velocity = std::clamp (n.velocity, 1, 127);
        pattern.notes.push_back (note);
    }

    sortByStart (pattern.notes);
    pattern.loop = true;
    return pattern;
}
