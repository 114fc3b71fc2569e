// The PLAY pattern's MIDI export: the render, the file's bytes, the private
// export folder and the DRAG MIDI handle of the window.
#include "FenkPatternTestSupport.h"

#include "ui/editors/FenkPatternMidiExport.h"

#include <map>
#include <sys/stat.h>
#include <unistd.h>

using fenkpattest::PatternFixture;

namespace
{
// A pattern of `n` ARP steps cycling through rows 0..2, with every lane as long.
void cyclePattern (PlayPattern& pattern, PlayStepLanes& lanes, int n, std::initializer_list<int> rows = { 0, 1, 2 })
{
    // The first lane takes its length straight from the pattern, so the loop below starts at lane
    // 1. `rows` must not be empty, since its size is the divisor, and `n` must fit in `steps`.
    pattern.length = n;
    const std::vector<int> r (rows);
    for (int i = 0; i < n; ++i)
        pattern.steps[(size_t) i] = { r[(size_t) i % r.size()], false };
    for (int lane = 1; lane < fenkpat::numLanes; ++lane)
        fenkpat::setLaneLength (pattern, lanes, lane, n);
}

// The notes of the note-ons alone, in the order the render lists them; note-offs are skipped, so
// callers can compare the result with the step order directly.
std::vector<int> noteOnOrder (const fenkpat::PatternRender& render)
{
    std::vector<int> notes;
    for (const auto& r : render.notes)
        if (r.noteOn)
            notes.push_back (r.note);
    return notes;
}

// The stream reads `bytes` in place, without a copy, which is enough because the parsed file is
// returned by value. The `false` given to readFrom keeps JUCE from adding missing note-offs, so a
// note left open in the file stays visible to the tests.
juce::MidiFile readBack (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in (bytes, false);
    juce::MidiFile file;
    EXPECT_TRUE (file.readFrom (in, false));
    return file;
}

// A press at `from` and a drag to `to`, with the press position carried as
// the user's mouse carries it.
void dragHandle (juce::Component& c, juce::Point<float> from, juce::Point<float> to)
{
    // The clock is static, so each press comes 13 ms after the one before, across tests too. The
    // press and its drag share one time, and both carry `from` as the press position, which the
    // drag distance is measured against.
    static juce::int64 millis = 30000;
    millis += 13;
    const juce::Time t (millis);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    c.mouseDown (juce::MouseEvent (source, from, left, 0, 0, 0, 0, 0, &c, &c, t, from, t, 1, false));
    c.mouseDrag (juce::MouseEvent (source, to, left, 0, 0, 0, 0, 0, &c, &c, t, from, t, 1, false));
}

// A fresh temp folder that lives as long as the test. The member initializer picks an unused name
// before the constructor body creates it, so the recursive delete only removes this test's files,
// also when an ASSERT returns early.
struct ScopedFolder
{
    ScopedFolder() { folder.createDirectory(); }
    ~ScopedFolder() { folder.deleteRecursively(); }
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("fenk-midi-export-test", "", false);
};
} // namespace

TEST (PatternMidiExport, RenderLengthAndBlocks)
{
    PlayArpSettings settings;
    settings.syncOn = true;
    settings.stepLenQuarters = 0.25f;
    PlayPattern pattern;
    pattern.length = 16;
    // A sixteenth at 120 BPM is 0.125 s, or 6000 samples at 48 kHz. Sixteen steps give 96000, and
    // a tail of 48000 samples makes 144000.
    EXPECT_EQ (fenkpat::patternRenderLength (settings, pattern, 120.0), 144000);
    // No tempo counts as 120; a pattern shorter than one step counts as one.
    EXPECT_EQ (fenkpat::patternRenderLength (settings, pattern, 0.0), 144000);
    pattern.length = 0;
    EXPECT_EQ (fenkpat::patternRenderLength (settings, pattern, 120.0), 6000 + 48000);

    // Long steps at a slow free rate pass 2^31 samples without wrapping.
    settings.syncOn = false;
    settings.freeRateHz = 0.001f;
    pattern.length = 64;
    // At one step per 1000 s, a step is 48000000 samples and 64 steps are about 3.07e9, above the
    // 2147483648 that a 32-bit count could not hold.
    EXPECT_GT (fenkpat::patternRenderLength (settings, pattern, 120.0), (int64_t) 1 << 31);

    PlayStepLanes lanes;
    settings.syncOn = true;
    cyclePattern (pattern, lanes, 16);
    const auto render = fenkpat::renderPatternPass (settings, pattern, lanes, {}, 120.0);
    EXPECT_EQ (render.lengthSamples, 144000);
    // Blocks are 512 samples long: 144000 / 512 = 281.25, and the part block at the end needs a
    // whole one.
    EXPECT_EQ (render.blocks, 282);   // 281.25 rounded up
}

TEST (PatternMidiExport, ThePassPlaysThePatternOverTheHeldChord)
{
    PlayArpSettings settings;
    settings.order = PlayArpSettings::orderUp;   // edited as UP: the export still plays the PATTERN
    PlayPattern pattern;
    PlayStepLanes lanes;
    cyclePattern (pattern, lanes, 6, { 2, 0, 1 });

    // Nothing held: C major from middle C.
    const auto triad = fenkpat::renderPatternPass (settings, pattern, lanes, {}, 120.0);
    auto order = noteOnOrder (triad);
    ASSERT_GE (order.size(), 6u);
    // Rows index the chord from its lowest note: 60, 64, 67 are rows 0, 1, 2, so rows 2, 0, 1 give
    // 67, 60, 64 and then repeat. The size check above must be an ASSERT, as `begin() + 6` would
    // otherwise run past a short list.
    EXPECT_EQ (std::vector<int> (order.begin(), order.begin() + 6), (std::vector<int> { 67, 60, 64, 67, 60, 64 }));

    PlayPattern twoRows = pattern;
    cyclePattern (twoRows, lanes, 6, { 1, 0 });
    const auto held = fenkpat::renderPatternPass (settings, twoRows, lanes, { 50, 57 }, 120.0);
    order = noteOnOrder (held);
    ASSERT_GE (order.size(), 3u);
    // With 50 and 57 held, row 1 is 57 and row 0 is 50. The held notes take the place of the C
    // major chord instead of joining it.
    EXPECT_EQ (std::vector<int> (order.begin(), order.begin() + 3), (std::vector<int> { 57, 50, 57 }));

    // Sixteenths at 120 BPM: note-ons 6000 samples apart.
    std::vector<int64_t> times;
    for (const auto& r : triad.notes)
        if (r.noteOn)
            times.push_back (r.sampleTime);
    for (size_t i = 1; i < 6; ++i)
        EXPECT_EQ (times[i] - times[i - 1], 6000);
}

TEST (PatternMidiExport, TheFileHeaderTempoNotesAndEnd)
{
    PlayArpSettings settings;
    PlayPattern pattern;
    PlayStepLanes lanes;
    cyclePattern (pattern, lanes, 4);
    // A tempo of 0 must give the same tempo event and tick spacing as 120, so both values run
    // through the same checks.
    for (double tempo : { 120.0, 0.0 })
    {
        const auto render = fenkpat::renderPatternPass (settings, pattern, lanes, {}, tempo);
        const auto bytes = fenkpat::patternMidiFileBytes (render);
        const auto* b = static_cast<const juce::uint8*> (bytes.getData());
        // The checks below read up to byte 29 (22 + 7), so a shorter file has to stop the test
        // before memcmp runs past its end.
        ASSERT_GT (bytes.getSize(), 30u);
        // Format 1 with one track and 0x03C0 = 960 ticks per quarter note, followed at once by the
        // track chunk.
        const juce::uint8 header[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x03, 0xC0, 'M', 'T', 'r', 'k' };
        EXPECT_EQ (std::memcmp (b, header, sizeof (header)), 0);
        // The tempo event sits at byte 22: 14 bytes of header chunk, 4 of "MTrk" and 4 of track
        // length. Its delta time is 0 and its value 0x07A120 is 500000 µs per quarter, which is
        // 120 BPM.
        const juce::uint8 tempoEvent[] = { 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20 };
        EXPECT_EQ (std::memcmp (b + 22, tempoEvent, sizeof (tempoEvent)), 0) << tempo;
        const juce::uint8 end[] = { 0xFF, 0x2F, 0x00 };
        EXPECT_EQ (std::memcmp (b + bytes.getSize() - 3, end, 3), 0);

        // 1/16 steps are 240 ticks apart at 120 BPM.
        const auto file = readBack (bytes);
        ASSERT_EQ (file.getNumTracks(), 1);
        std::vector<double> ons;
        const auto& track = *file.getTrack (0);
        for (int i = 0; i < track.getNumEvents(); ++i)
            if (track.getEventPointer (i)->message.isNoteOn())
                ons.push_back (track.getEventPointer (i)->message.getTimeStamp());
        ASSERT_GE (ons.size(), 4u);
        // A quarter of 960 ticks is 240. The settings are left at their defaults here, so this
        // spacing also relies on the default step being a sixteenth.
        for (size_t i = 1; i < 4; ++i)
            EXPECT_DOUBLE_EQ (ons[i] - ons[i - 1], 240.0);
    }
}

TEST (PatternMidiExport, NoteOffsVelocityZeroAndSlowTempos)
{
    // A note-on of velocity 0 is a note-off, written as 0x8n.
    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage (0x93, 62, 0), 10);
    block.addEvent (juce::MidiMessage (0x93, 64, 90), 10);
    // The controller event must leave no record, which is why two notes are expected from three
    // events.
    block.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 11);
    fenkpat::PatternRender render;
    fenkpat::appendNoteRecords (block, 512, render.notes);
    ASSERT_EQ (render.notes.size(), 2u);
    EXPECT_FALSE (render.notes[0].noteOn);
    // Channels count from 1, so status 0x93 is channel 4. The block's start is added to the
    // event's offset: 512 + 10 = 522.
    EXPECT_EQ (render.notes[0].channel, 4);
    EXPECT_EQ (render.notes[0].sampleTime, 522);
    EXPECT_TRUE (render.notes[1].noteOn);

    // Below about 3.576 BPM the tempo event holds 16777215 µs; ticks keep the real tempo.
    render.tempo = 3.0;
    const auto file = readBack (fenkpat::patternMidiFileBytes (render));
    const auto& track = *file.getTrack (0);
    const auto& tempo = track.getEventPointer (0)->message;
    ASSERT_TRUE (tempo.isTempoMetaEvent());
    EXPECT_EQ (tempo.getMetaEventLength(), 3);
    const auto* t = tempo.getMetaEventData();
    EXPECT_EQ ((t[0] << 16) | (t[1] << 8) | t[2], 16777215);
    ASSERT_GE (track.getNumEvents(), 3);   // tempo, the two notes (and the end of the track)
    const auto& off = track.getEventPointer (1)->message;
    // 0x83 is a true note-off on channel 4, so the channel survives the change from a note-on of
    // velocity 0.
    EXPECT_EQ (off.getRawData()[0], 0x83);
    EXPECT_EQ (off.getRawData()[2], 0);
    // 522 samples at 3 BPM: 522 / 48000 * 0.05 * 960 = 0.522 ticks, rounded to 1.
    EXPECT_NEAR (off.getTimeStamp(), 1.0, 1.0e-9);
}

TEST (PatternMidiExport, TheExportFolderIsTheUsersOwnAndTheFileIsReplaced)
{
    ScopedFolder root;
    const auto folder = fenkpat::privateExportFolder (root.folder);
    ASSERT_TRUE (folder.isDirectory());
    struct stat st {};
    // lstat looks at the entry itself and would not follow a link. The mask drops the file type
    // bits and leaves the permissions, here the owner's alone.
    ASSERT_EQ (::lstat (folder.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_EQ (st.st_mode & 0777, 0700u);

    // A folder opened to others is closed again.
    ::chmod (folder.getFullPathName().toRawUTF8(), 0777);
    EXPECT_EQ (fenkpat::privateExportFolder (root.folder), folder);
    ::lstat (folder.getFullPathName().toRawUTF8(), &st);
    EXPECT_EQ (st.st_mode & 0777, 0700u);

    // A link in the folder's place is refused.
    folder.deleteRecursively();
    const auto elsewhere = root.folder.getChildFile ("elsewhere");
    elsewhere.createDirectory();
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), folder.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (fenkpat::privateExportFolder (root.folder), juce::File());
    // A refusal is an empty File. A root that does not exist is refused as well.
    EXPECT_EQ (fenkpat::privateExportFolder (root.folder.getChildFile ("missing")), juce::File());

    // A link at the file's name is replaced, never written through.
    const auto own = root.folder.getChildFile ("own");
    own.createDirectory();
    const auto victim = root.folder.getChildFile ("victim.txt");
    victim.replaceWithText ("keep me");
    const auto target = own.getChildFile (fenkpat::midiExportFileName);
    ASSERT_EQ (::symlink (victim.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()), 0);
    juce::MemoryBlock bytes ("MThd", 4);
    EXPECT_TRUE (fenkpat::replaceFileWith (target, bytes));
    EXPECT_EQ (victim.loadFileAsString(), "keep me");
    EXPECT_FALSE (target.isSymbolicLink());
    EXPECT_EQ (target.getSize(), 4);
    // The victim lies one level up, so the target is the only visible file left here: the
    // replacement leaves no second visible file beside it.
    EXPECT_EQ (own.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 1);
}

TEST (PatternMidiExport, TheHandleExportsOncePerPressOfEightPixels)
{
    PatternFixture f;
    f.tick();
    ScopedFolder root;
    auto& w = f.w();
    // The root is set before the first drag so that the export lands in the test's folder.
    w.midiExportRoot = root.folder;
    std::vector<juce::File> dragged;
    w.onExternalFileDrag = [&] (const juce::File& file) { dragged.push_back (file); };
    cyclePattern (w.editPattern, w.editLanes, 8);
    auto& handle = w.dragMidiHandle;

    dragHandle (handle, { 5, 5 }, { 12, 5 });   // 7 px
    EXPECT_TRUE (dragged.empty());
    // This event follows without a new mouseDown, so it continues the same press. Its distance
    // from (5, 5) is 8 px, the first that counts as a drag.
    handle.mouseDrag (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 13, 5 },
                                        juce::ModifierKeys::leftButtonModifier, 0, 0, 0, 0, 0, &handle, &handle,
                                        juce::Time(), { 5, 5 }, juce::Time(), 1, false));   // 8 px
    ASSERT_EQ (dragged.size(), 1u);
    handle.mouseDrag (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 60, 5 },
                                        juce::ModifierKeys::leftButtonModifier, 0, 0, 0, 0, 0, &handle, &handle,
                                        juce::Time(), { 5, 5 }, juce::Time(), 1, false));
    EXPECT_EQ (dragged.size(), 1u);   // once per press

    const auto file = dragged[0];
    EXPECT_EQ (file.getFileName(), "FenkPlayPattern.mid");
    // The file lies one folder below the root, inside the private export folder.
    EXPECT_TRUE (file.getParentDirectory().getParentDirectory() == root.folder);
    const auto first = readBack ([&] { juce::MemoryBlock m; file.loadFileAsData (m); return m; }());
    EXPECT_GT (first.getTrack (0)->getNumEvents(), 3);

    // A new press exports again over the same file.
    dragHandle (handle, { 5, 5 }, { 5, 20 });
    ASSERT_EQ (dragged.size(), 2u);
    EXPECT_EQ (dragged[1], file);

    // Nothing to play: no file, no drag.
    file.deleteFile();
    // Every step is silenced, not just the eight in use, so no note is left to render.
    for (auto& step : w.editPattern.steps)
        step.rest = true;
    dragHandle (handle, { 5, 5 }, { 30, 5 });
    EXPECT_EQ (dragged.size(), 2u);
    EXPECT_FALSE (file.exists());
}

TEST (PatternMidiExport, ADragWritesOnePassWithEveryNoteEndedInIt)
{
    // 16 steps of 1/16 at 120 BPM, dragged out of the real pattern window.
    PatternFixture f;
    f.tick();
    ScopedFolder root;
    auto& w = f.w();
    w.midiExportRoot = root.folder;
    std::vector<juce::File> dragged;
    w.onExternalFileDrag = [&] (const juce::File& file) { dragged.push_back (file); };
    w.editSettings.syncOn = true;
    w.editSettings.stepLenQuarters = 0.25f;
    cyclePattern (w.editPattern, w.editLanes, 16);
    dragHandle (w.dragMidiHandle, { 5, 5 }, { 30, 5 });
    ASSERT_EQ (dragged.size(), 1u);
    const auto file = readBack ([&] { juce::MemoryBlock m; dragged[0].loadFileAsData (m); return m; }());
    ASSERT_EQ (file.getNumTracks(), 1);
    const auto& track = *file.getTrack (0);

    // One pass: 16 steps of 240 ticks; the track ends there.
    constexpr double passTicks = 16 * 240.0;
    const auto& last = track.getEventPointer (track.getNumEvents() - 1)->message;
    ASSERT_TRUE (last.isEndOfTrackMetaEvent());
    // The end is at 3840 ticks, the 96000 samples of the steps alone. The render's extra 48000
    // samples, 1920 ticks at this tempo, add nothing to the file's length.
    EXPECT_DOUBLE_EQ (last.getTimeStamp(), passTicks);

    // Every note-on has its note-off in the file, no later than the end.
    std::map<int, std::vector<double>> open;
    int ons = 0, offs = 0;
    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        const auto& m = track.getEventPointer (i)->message;
        const int key = m.getChannel() * 128 + m.getNoteNumber();
        if (m.isNoteOn())
        {
            ++ons;
            // A note-on exactly at the end would already belong to the next pass, hence the strict
            // comparison, while a note-off may fall right on the end.
            EXPECT_LT (m.getTimeStamp(), passTicks);
            open[key].push_back (m.getTimeStamp());
        }
        else if (m.isNoteOff())
        {
            ++offs;
            EXPECT_LE (m.getTimeStamp(), passTicks);
            ASSERT_FALSE (open[key].empty()) << "a note-off without its note-on at " << m.getTimeStamp();
            EXPECT_GE (m.getTimeStamp(), open[key].front());
            open[key].erase (open[key].begin());
        }
    }
    EXPECT_EQ (ons, 16);
    EXPECT_EQ (offs, 16);
    for (const auto& [key, starts] : open)
        EXPECT_TRUE (starts.empty()) << "note " << key % 128 << " never ends";
}

// Notes are paired, not just cut by time: a note-off past the end is moved back to the end if its
// note-on was kept, and dropped if its note-on was dropped.
TEST (PatternMidiExport, KeepOnePassDropsTheNextPassAndEndsWhatRingsOn)
{
    using R = fenkpat::MidiNoteRecord;
    std::vector<R> notes { { true, 60, 1, 0, 100 },    { true, 64, 1, 500, 90 },  { false, 60, 1, 800, 0 },
                           { true, 60, 1, 1000, 80 },  { false, 64, 1, 1200, 0 }, { false, 60, 1, 1300, 0 },
                           { false, 67, 1, 400, 0 } };
    // Pass of 1000: the note-on at 1000 goes with its note-off; 64 ends at
    // 1000; a note-off of no note goes.
    fenkpat::keepOnePass (notes, 1000);
    ASSERT_EQ (notes.size(), 4u);
    EXPECT_TRUE (notes[0].noteOn && notes[0].note == 60);
    EXPECT_TRUE (notes[1].noteOn && notes[1].note == 64);
    EXPECT_TRUE (! notes[2].noteOn && notes[2].note == 60 && notes[2].sampleTime == 800);
    // The release at 1200 is moved to 1000 because its note-on at 500 stays. The records come out
    // in time order: 0, 500, 800, 1000.
    EXPECT_TRUE (! notes[3].noteOn && notes[3].note == 64 && notes[3].sampleTime == 1000);

    // A note never released ends at the pass's end.
    std::vector<R> held { { true, 50, 2, 10, 100 } };
    fenkpat::keepOnePass (held, 600);
    // A note-off is added where the input had none, on the same channel as the note-on, at sample
    // 600.
    ASSERT_EQ (held.size(), 2u);
    EXPECT_FALSE (held[1].noteOn);
    EXPECT_EQ (held[1].channel, 2);
    EXPECT_EQ (held[1].sampleTime, 600);
}
