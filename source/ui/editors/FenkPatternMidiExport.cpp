/*
 * Renders one pass of a pattern offline and turns it into MIDI file bytes. renderPatternPass
 * drives its own engine block by block, appendNoteRecords collects the output with absolute sample
 * times, and keepOnePass trims those records to the pass. patternMidiFileBytes then converts
 * sample times to ticks. Both ends use the same tempo rule, so times measured in samples come back
 * as the intended beats. The last two functions prepare a private folder and replace a file in it,
 * reporting failure by return value.
 */
#include "ui/editors/FenkPatternMidiExport.h"

#include "modulation/FenkPlayEngine.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace fenkpat
{
namespace
{
double usableTempo (double tempo) noexcept
{
    return std::isfinite (tempo) && tempo > 0.0 ? tempo : 120.0;
}

} // namespace

void appendNoteRecords (const juce::MidiBuffer& buffer, int64_t blockStart, std::vector<MidiNoteRecord>& out)
{
    for (const auto metadata : buffer)
    {
        const auto m = metadata.getMessage();
        const auto* raw = m.getRawData();
        // Shorter messages have no velocity byte to read below. Longer ones, such as system
        // exclusive, get through here but fail the status test.
        if (m.getRawDataSize() < 3)
            continue;
        const int status = raw[0] & 0xF0;
        if (status != 0x90 && status != 0x80)
            continue;
        MidiNoteRecord r;
        r.noteOn = status == 0x90 && raw[2] != 0;
        r.note = raw[1];
        r.channel = (raw[0] & 0x0F) + 1;
        r.sampleTime = blockStart + metadata.samplePosition;
        r.velocity = r.noteOn ? raw[2] : 0;
        out.push_back (r);
    }
}

int64_t patternPassLength (const PlayArpSettings& settings, const PlayPattern& pattern, double tempo) noexcept
{
    const double bpm = usableTempo (tempo);
    // Steps per second. At 120 BPM with steps of 0.25 quarters this is 2 / 0.25 = 8, so a step
    // lasts 6000 samples and 16 steps last 96000. The lower bounds keep the divisions away from
    // zero.
    const double rate = settings.syncOn ? (bpm / 60.0) / std::max ((double) settings.stepLenQuarters, 0.0001)
                                        : std::max ((double) settings.freeRateHz, 0.001);
    const double steps = std::max ((double) pattern.length, 1.0);
    const double pass = steps * (midiExportSampleRate / rate);
    // The limit lies below the 64-bit maximum of about 9.22e18, so the cast is defined and the
    // tail can still be added without overflow.
    if (! std::isfinite (pass) || pass >= 9.0e18)
        return 0;
    return (int64_t) pass;
}

int64_t patternRenderLength (const PlayArpSettings& settings, const PlayPattern& pattern, double tempo) noexcept
{
    const auto pass = patternPassLength (settings, pattern, tempo);
    return pass > 0 ? pass + (int64_t) midiExportSampleRate : 0;
}

void keepOnePass (std::vector<MidiNoteRecord>& notes, int64_t passSamples)
{
    std::vector<MidiNoteRecord> kept;
    kept.reserve (notes.size());
    // The notes sounding, oldest first: a note-off ends the oldest of its key.
    std::vector<MidiNoteRecord> open;
    const auto sameKey = [] (const MidiNoteRecord& a, const MidiNoteRecord& b) {
        return a.channel == b.channel && a.note == b.note;
    };
    for (const auto& r : notes)
    {
        if (r.noteOn)
        {
            // A skipped note-on is not put in `open`, so its note-off finds no partner below and
            // is dropped as well.
            if (r.sampleTime >= passSamples)
                continue;   // the next pass begins
            kept.push_back (r);
            open.push_back (r);
            continue;
        }
        const auto it = std::find_if (open.begin(), open.end(), [&] (const MidiNoteRecord& o) { return sameKey (o, r); });
        if (it == open.end())
            continue;   // the end of a note that is not in the file
        // Each note-off uses up one open entry. With two overlapping notes of one key, the first
        // note-off ends the first note and the second stays open for the next.
        open.erase (it);
        auto off = r;
        off.sampleTime = std::min (r.sampleTime, passSamples);
        kept.push_back (off);
    }
    // Notes still sounding when the render stops get a note-off made from their own note-on, so
    // key and channel match.
    for (const auto& o : open)
    {
        auto off = o;
        off.noteOn = false;
        off.velocity = 0;
        off.sampleTime = passSamples;
        kept.push_back (off);
    }
    notes = std::move (kept);
}

PatternRender renderPatternPass (PlayArpSettings settings, const PlayPattern& pattern, const PlayStepLanes& lanes,
                                 const std::vector<int>& chord, double tempo)
{
    PatternRender render;
    render.tempo = usableTempo (tempo);
    // The settings came by value, so forcing these two fields leaves the caller's copy as it was.
    settings.on = true;
    settings.order = PlayArpSettings::orderPattern;   // the export plays the PATTERN whatever ORDER is edited

    auto engine = std::make_unique<PlayEngine>();
    engine->prepare (1024);
    engine->setTempo (render.tempo);

    juce::MidiBuffer chordBuffer;
    const std::vector<int> held = chord.empty() ? std::vector<int> { 60, 64, 67 } : chord;
    // The mask keeps a note number within 0..127, which a MIDI data byte requires.
    for (const int note : held)
        chordBuffer.addEvent (juce::MidiMessage::noteOn (1, note & 0x7F, (juce::uint8) 100), 0);

    render.lengthSamples = patternRenderLength (settings, pattern, render.tempo);
    // The song position advances by this much per block: at 120 BPM, 2 x 512 / 48000, about 0.0213
    // quarter notes.
    const double quartersPerBlock = (render.tempo / 60.0) * (midiExportBlockSize / midiExportSampleRate);
    double position = 0.0;
    juce::MidiBuffer block;
    for (int64_t start = 0; start < render.lengthSamples; start += midiExportBlockSize)
    {
        block.clear();
        // The chord enters with the first block only. Later blocks start empty and carry no
        // note-offs, which is what keeps it held.
        if (start == 0)
            block = chordBuffer;
        engine->process (block, midiExportBlockSize, midiExportSampleRate, true, position, 0.0, 4, 4, settings,
                         pattern, lanes, nullptr, nullptr);
        // The engine writes its notes into the same buffer, so they must be collected before the
        // next turn clears it.
        appendNoteRecords (block, start, render.notes);
        position += quartersPerBlock;
        ++render.blocks;
    }
    render.passSamples = patternPassLength (settings, pattern, render.tempo);
    // Trimming waits until the tail is rendered, because note-offs of the last steps may fall
    // after the pass ends.
    keepOnePass (render.notes, render.passSamples);
    return render;
}

juce::MemoryBlock patternMidiFileBytes (const PatternRender& render)
{
    const double tempo = usableTempo (render.tempo);
    juce::MidiMessageSequence track;
    // Microseconds per quarter note, ties to even; 24 bits hold tempos down
    // to about 3.576 BPM, the ticks below keep the real tempo.
    std::fesetround (FE_TONEAREST);
    const double micros = std::nearbyint (60000000.0 / tempo);
    // At 120 BPM the value is 500000. The cap is the largest number the tempo event's three bytes
    // can hold.
    track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::min (micros, 16777215.0)), 0.0);

    // At 120 BPM this is 2 x 960 / 48000 = 0.04, so a pass of 96000 samples ends at tick 3840.
    const double ticksPerSample = (tempo / 60.0) * midiExportTicksPerQuarter / midiExportSampleRate;
    for (const auto& r : render.notes)
    {
        const int channel = juce::jlimit (0, 15, r.channel - 1);
        const auto status = (juce::uint8) ((r.noteOn ? 0x90 : 0x80) | channel);
        const auto velocity = (juce::uint8) (r.noteOn ? juce::jlimit (0, 127, r.velocity) : 0);
        const juce::MidiMessage m (status, (juce::uint8) (r.note & 0x7F), velocity);
        track.addEvent (m, (double) r.sampleTime * ticksPerSample);
    }
    // The file lasts one pass, so that it loops as the pattern does.
    if (render.passSamples > 0)
        track.addEvent (juce::MidiMessage::endOfTrack(), (double) render.passSamples * ticksPerSample);

    juce::MidiFile file;
    file.setTicksPerQuarterNote (midiExportTicksPerQuarter);
    file.addTrack (track);
    juce::MemoryOutputStream out;
    file.writeTo (out, 1);
    return out.getMemoryBlock();
}

juce::File privateExportFolder (const juce::File& root)
{
    if (! root.isDirectory())
        return {};
    const auto folder = root.getChildFile ("fenk-" + juce::String ((int) ::getuid()));
    const auto path = folder.getFullPathName();
    ::mkdir (path.toRawUTF8(), 0700);   // fails harmlessly when it exists
    struct stat st {};
    // The result of mkdir is ignored, so this check decides. lstat does not follow a link, so a
    // link under this name is not taken for a folder. Ownership is tested before the mode is
    // changed.
    if (::lstat (path.toRawUTF8(), &st) != 0 || ! S_ISDIR (st.st_mode) || st.st_uid != ::getuid())
        return {};
    if ((st.st_mode & 077) != 0 && ::chmod (path.toRawUTF8(), 0700) != 0)
        return {};
    return folder;
}

bool replaceFileWith (const juce::File& target, const juce::MemoryBlock& bytes)
{
    const auto folder = target.getParentDirectory();
    // The temporary file sits beside the target because a rename works only within one file
    // system.
    const auto temp = folder.getNonexistentChildFile (".part-" + target.getFileNameWithoutExtension(), ".mid", false);
    {
        // The inner scope closes the stream before the rename, so the file is complete when it
        // takes the target's name.
        juce::FileOutputStream out (temp, 32768);
        if (! out.openedOk() || ! out.write (bytes.getData(), bytes.getSize()))
        {
            temp.deleteFile();
            return false;
        }
        out.flush();
        // Buffered data may reach the disk only at the flush, so a full disk can show up here
        // although write succeeded.
        if (out.getStatus().failed())
        {
            temp.deleteFile();
            return false;
        }
    }
    if (std::rename (temp.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        temp.deleteFile();
        return false;
    }
    return true;
}
} // namespace fenkpat
