/*
 * Checks the note patterns used to preview presets and the ring of captured notes they can be made
 * from. Text is parsed into clamped notes sorted by start, then written back and compared as text,
 * with 480 ticks to a beat. On the capture side, recorded events are copied out by snapshot, also
 * while another thread writes, and are paired into notes and scaled from samples to ticks. The
 * expected strings are exact, so a change in rounding, clamping or order shows up.
 */
#include "library/FenkNoteCapture.h"
#include "library/FenkPreviewPattern.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

namespace
{
using Pattern = FenkPreviewPattern;

// Gives each note as note:startTick:lengthTicks:velocity, so one comparison covers all four fields
// and the order of the notes.
juce::String describe (const Pattern& p)
{
    return Pattern::toText (p);
}
} // namespace

TEST (PreviewPattern, ParseClampsSkipsShortEntriesAndSorts)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // The first row shows the ranges: note 200 becomes 127, start -5 becomes 0, and a length or
    // velocity of 0 becomes 1. A field without digits reads as 0 and is clamped the same way, so
    // "a:b:c:d" is still a note.
    const Case cases[] = {
        { "200:-5:0:0", "127:0:1:1" },
        { "60:0:480", "" },                                    // three fields: skipped
        { "64:480:480:90,60:0:480:100", "60:0:480:100,64:480:480:90" },
        { " 61x:  12abc:7:300:extra", "61:12:7:127" },          // atoi reading, fifth field ignored
        { "-3:0:5:-9", "0:0:5:1" },
        { "a:b:c:d", "0:0:1:1" },
        { "99999999999:0:1:1", "127:0:1:1" },                  // saturates, no wrap
        { "", "" },
        { ",,:", "" },
    };
    for (const auto& c : cases)
    {
        const auto p = Pattern::parse (c.text);
        EXPECT_EQ (describe (p), juce::String (c.expected)) << c.text;
        EXPECT_TRUE (p.loop);
    }
}

TEST (PreviewPattern, SummaryCountsNotesAndBeats)
{
    EXPECT_EQ (Pattern::summary ({}), "none");
    EXPECT_EQ (Pattern::summary (Pattern::parse ("60:0:1:100")), "1 note, 1 beat");
    // Beats are the latest note end rounded up: 481 ticks are one past the first beat, so they
    // count as 2.
    EXPECT_EQ (Pattern::summary (Pattern::parse ("60:0:481:100")), "1 note, 2 beats");
    EXPECT_EQ (Pattern::summary (Pattern::parse ("60:0:480:100,62:0:480:100")), "2 notes, 1 beat");
    EXPECT_EQ (Pattern::summary (Pattern::defaultForType ("Bass")), "8 notes, 4 beats");
    // Near the int range the end does not overflow into a negative count.
    EXPECT_EQ (Pattern::summary (Pattern::parse ("60:2147483647:2147483647:1")), "1 note, 8947849 beats");
}

TEST (PreviewPattern, BuiltInPatternsByType)
{
    EXPECT_EQ (describe (Pattern::defaultForType ("bass")),
               "24:0:220:108,24:240:220:92,31:480:220:98,24:720:220:90,24:960:220:104,24:1200:220:88,36:1440:220:110,31:1680:220:95");
    EXPECT_EQ (describe (Pattern::defaultForType ("LEAD")),
               "60:0:460:95,64:480:460:102,67:960:460:98,64:1440:460:88,62:1920:460:92,65:2400:460:100,67:2880:940:106");
    EXPECT_EQ (describe (Pattern::defaultForType ("Pad")), "60:0:3840:86,64:0:3840:84,67:0:3840:88,71:0:3840:82,74:0:3840:80");
    EXPECT_EQ (Pattern::defaultForType ("Keys").notes.size(), 16u);
    EXPECT_EQ (describe (Pattern::defaultForType ("Pluck")), describe (Pattern::defaultForType ("Strings")));
    EXPECT_EQ (describe (Pattern::defaultForType ("Drum")),
               "36:0:90:108,48:240:60:82,36:480:90:100,48:720:60:80,36:960:90:106,48:1200:60:84,36:1440:90:96,48:1680:60:80");
    EXPECT_EQ (describe (Pattern::defaultForType ("Percussive")), describe (Pattern::defaultForType ("drum")));

    const auto seq = Pattern::defaultForType ("Sequence");
    ASSERT_EQ (seq.notes.size(), 16u);
    const int velocities[] = { 84, 94, 96, 106 };
    const int notes[] = { 48, 55, 58, 60 };
    // Steps start every 120 ticks, a quarter of a beat, and last 105, leaving a gap of 15. Note
    // and velocity repeat every 4 steps, so i = 5 starts at 600 with note 55 and velocity 94.
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ (seq.notes[(size_t) i].startTick, i * 120);
        EXPECT_EQ (seq.notes[(size_t) i].note, notes[i % 4]);
        EXPECT_EQ (seq.notes[(size_t) i].velocity, velocities[i % 4]);
        EXPECT_EQ (seq.notes[(size_t) i].lengthTicks, 105);
    }

    EXPECT_EQ (describe (Pattern::defaultForType ("Texture")), "48:0:3840:84,55:0:3840:80");
    EXPECT_EQ (describe (Pattern::defaultForType ("sfx")), "60:0:1920:100");
    const juce::String fallback = "48:0:900:96,45:960:900:96,41:1920:900:96,36:2880:900:96";
    for (const char* type : { "Template", "", "Whatever" })
        EXPECT_EQ (describe (Pattern::defaultForType (type)), fallback) << type;
}

TEST (PreviewPattern, ForPresetUsesOwnPatternEvenWhenEmpty)
{
    FenkPresetMeta meta;
    meta.type = "Bass";
    EXPECT_EQ (describe (Pattern::forPreset (meta)), describe (Pattern::defaultForType ("Bass")));
    meta.preview = "62:0:100:100";
    EXPECT_EQ (describe (Pattern::forPreset (meta)), "62:0:100:100");
    meta.preview = "1:2:3";   // parses to nothing: no fallback to the type's
    EXPECT_TRUE (Pattern::forPreset (meta).notes.empty());
}

TEST (NoteCapture, SnapshotGivesValidEventsOldestFirstAcrossTheWrap)
{
    FenkNoteCapture ring;
    EXPECT_TRUE (FenkNoteCapture::snapshot (ring).empty());

    ring.record (60, 100, 10, true);
    ring.record (60, 55, 20, false);   // a note-off stores velocity 0
    auto events = FenkNoteCapture::snapshot (ring);
    ASSERT_EQ (events.size(), 2u);
    EXPECT_TRUE (events[0].isNoteOn());
    EXPECT_EQ (events[0].velocity, 100);
    EXPECT_FALSE (events[1].isNoteOn());
    EXPECT_EQ (events[1].velocity, 0);
    EXPECT_EQ (events[1].position, 20);
    // Two records give four changes: the counter goes up by two for each.
    EXPECT_EQ (ring.changes(), 4u);

    // With the two earlier events, 302 have been recorded and the ring holds 256, so the oldest 46
    // are gone and the copy runs from position 1044 to 1299.
    for (int i = 0; i < 300; ++i)
        ring.record (i % 128, 1 + i % 127, 1000 + i, true);
    events = FenkNoteCapture::snapshot (ring);
    ASSERT_EQ (events.size(), 256u);
    EXPECT_EQ (events.front().position, 1000 + 300 - 256);
    EXPECT_EQ (events.back().position, 1000 + 299);
    for (size_t i = 1; i < events.size(); ++i)
        EXPECT_EQ (events[i].position, events[i - 1].position + 1);
}

// A writer thread hammers the ring while this thread copies it: every copy
// that is returned must be one consistent state (consecutive positions, each
// event's fields derived from its position).
TEST (NoteCapture, ConcurrentCopiesAreNeverTorn)
{
    FenkNoteCapture ring;
    // Makes events that can be checked on their own: position 258 is a note-on with note 2 and
    // velocity 5, while 257 is odd, so it is a note-off and stores velocity 0.
    const auto write = [&ring] (std::int64_t pos)
    {
        ring.record ((int) (pos % 128), (int) (1 + pos % 127), pos, (pos & 1) == 0);
    };
    // Fills the ring before the writer starts, so from then on each write replaces an older event.
    for (std::int64_t pos = 0; pos < 256; ++pos)
        write (pos);

    std::atomic<bool> stop { false };
    std::thread writer ([&]
    {
        // Bursts of a few events with pauses, like blocks of an audio callback.
        for (std::int64_t pos = 256; ! stop.load (std::memory_order_relaxed); ++pos)
        {
            write (pos);
            if (pos % 8 == 7)
                std::this_thread::sleep_for (std::chrono::microseconds (20));
        }
    });

    int accepted = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const auto events = FenkNoteCapture::snapshot (ring);
        // The ring is already full here, so an empty result means no consistent copy was obtained
        // this time. That is allowed and skipped.
        if (events.empty())
            continue;
        ++accepted;
        for (size_t j = 0; j < events.size(); ++j)
        {
            const auto& e = events[j];
            ASSERT_EQ (e.note, (int) (e.position % 128));
            ASSERT_EQ (e.isNoteOn(), (e.position & 1) == 0);
            ASSERT_EQ (e.velocity, e.isNoteOn() ? (int) (1 + e.position % 127) : 0);
            if (j > 0)
            {
                // Events that are whole one by one could still come from different moments;
                // consecutive positions rule that out.
                ASSERT_EQ (e.position, events[j - 1].position + 1);
            }
        }
    }
    stop = true;
    writer.join();
    // Keeps the test from passing with nothing checked, if every copy came back empty.
    EXPECT_GT (accepted, 0);
}

TEST (PreviewPattern, FromCapturedNotesPairsWindowsAndScales)
{
    constexpr double rate = 48000.0;
    const auto window = Pattern::captureWindowFor (rate);
    EXPECT_EQ (window, 576000);
    // The window is 12 seconds in samples; a rate of 0 gives what one sample per second would.
    EXPECT_EQ (Pattern::captureWindowFor (0.0), 12);

    // 120 BPM at 48 kHz: one beat (480 ticks) is 24000 samples.
    const std::int64_t base = 1000000;
    const std::int64_t now = base + 200000;
    FenkNoteCapture ring;
    ring.record (40, 90, base - window - 10, true);     // ended over 12 s ago: dropped
    // One sample before the window opens. What counts is where a note ends, not where it starts.
    ring.record (40, 0, now - window - 1, false);
    ring.record (60, 100, base, true);                  // first: tick 0, one beat
    // At 50 samples a tick, 188000 samples up to now are 3760 ticks. Starting at tick 240 the note
    // would end at 4000, so the cap at 3840 leaves a length of 3600.
    ring.record (62, 80, base + 12000, true);           // still held: ends at now (capped at 3840)
    ring.record (60, 0, base + 24000, false);
    ring.record (60, 0, base + 30000, false);           // nothing open: ignored
    ring.record (64, 0, base + 48000, true);            // velocity 0 treated by the writer as a note-on here
    // 100 samples are 2 ticks, and the stored velocity 0 comes out as 1, the lowest a pattern
    // holds.
    ring.record (64, 0, base + 48000 + 100, false);
    ring.record (65, 127, base + 24000 * 8 + 12, true); // tick 3840.24 rounds to 3840: kept
    ring.record (65, 0, base + 24000 * 8 + 40, false);
    ring.record (66, 127, base + 24000 * 8 + 100, true); // tick 3842: dropped
    ring.record (66, 0, base + 24000 * 8 + 500, false);
    ring.record (200, 90, base, true);                  // outside 0..127: ignored

    const auto p = Pattern::fromCapturedNotes (ring, now, rate, 120.0, window);
    EXPECT_EQ (describe (p), "60:0:480:100,62:240:3600:80,64:960:2:1,65:3840:1:127");
    EXPECT_TRUE (p.loop);

    // Tempo 0 counts as 120; an empty window keeps only notes ending at now.
    EXPECT_EQ (describe (Pattern::fromCapturedNotes (ring, now, rate, 0.0, window)), describe (p));
    // Tick 0 follows the first note kept. With the others dropped, note 62 starts at 0 and its
    // full 3760 ticks fit under the cap.
    EXPECT_EQ (describe (Pattern::fromCapturedNotes (ring, now, rate, 120.0, -5)), "62:0:3760:80");
    EXPECT_TRUE (Pattern::fromCapturedNotes (FenkNoteCapture(), now, rate, 120.0, window).notes.empty());

    // Held notes close from note 0 upwards, oldest first within one number.
    FenkNoteCapture held;
    held.record (70, 90, 100, true);
    held.record (70, 91, 200, true);
    held.record (70, 0, 300, false);   // closes the note-on at 100
    // Tick 0 is sample 100. The first note runs 200 samples, or 4 ticks; the second starts 100
    // samples later, at tick 2, and is held to now, 47900 samples or 958 ticks.
    const auto h = Pattern::fromCapturedNotes (held, 48100, rate, 120.0, window);
    EXPECT_EQ (describe (h), "70:0:4:90,70:2:958:91");

    // Rates and tempos that are not finite count as missing, never NaN ticks.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // The window is given in samples, so it needs no valid rate, and 1 << 30 reaches back well
    // past both note-ons.
    EXPECT_TRUE (describe (Pattern::fromCapturedNotes (held, 48100, nan, nan, 1 << 30)).isNotEmpty());
}
