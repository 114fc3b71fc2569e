// Which notes PLAY plays: orders, octave layers, pattern rows, transposition,
// velocity, repeats, chance and ratchets, through the engine's own steps.
#include "PlayRig.h"

#include "modulation/FenkPlayNoteOrder.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Free-running steps, 10 per second at 48 kHz, with the given keys held.
std::vector<int> play (PlayRig& rig, std::initializer_list<int> keys, int steps)
{
    rig.settings.syncOn = false;
    rig.settings.freeRateHz = 10.0f;
    rig.hold (keys);
    rig.runSamples (4800 * (juce::int64) steps - 100);
    return rig.onPitches();
}

using V = std::vector<int>;
} // namespace

TEST (PlayNoteSelection, OrderSequences)
{
    struct Case { int order, n; V expected; };
    const Case cases[] = {
        { PlayArpSettings::orderUpDownExcl, 2, { 0, 1 } }, { PlayArpSettings::orderUpDownExcl, 1, { 0 } },
        { PlayArpSettings::orderUpDownExcl, 4, { 0, 1, 2, 3, 2, 1 } },
        { PlayArpSettings::orderUpDownIncl, 3, { 0, 1, 2, 2, 1, 0 } },
        { PlayArpSettings::orderDownUp, 4, { 3, 2, 1, 0, 1, 2 } },
        { PlayArpSettings::orderConverge, 5, { 0, 4, 1, 3, 2 } }, { PlayArpSettings::orderDiverge, 5, { 2, 3, 1, 4, 0 } },
        { PlayArpSettings::orderThumb, 4, { 0, 1, 0, 2, 0, 3 } }, { PlayArpSettings::orderPinky, 3, { 2, 0, 2, 1 } },
        { PlayArpSettings::orderUp, 0, {} },
    };
    for (const auto& c : cases)
    {
        int out[256] {};
        const int len = fenkplay::buildOrderSequence (c.order, c.n, out);
        EXPECT_EQ (V (out, out + len), c.expected) << "order " << c.order << " n " << c.n;
    }
}

TEST (PlayNoteSelection, OctaveLayersFollowTheOctaveOrder)
{
    {
        PlayRig rig;
        rig.settings.octaves = 2;
        rig.settings.octOrder = PlayArpSettings::octUp;
        // The note that ends a pass already sounds in the next layer.
        EXPECT_EQ (play (rig, { 60, 64, 67 }, 6), (V { 60, 64, 79, 72, 76, 67 }));
    }
    {
        PlayRig rig;
        rig.settings.octaves = 2;
        EXPECT_EQ (play (rig, { 67, 60, 64 }, 6), (V { 60, 64, 67, 72, 76, 79 }));
    }
    {
        PlayRig rig;   // AS PLAYED keeps the order of arrival
        rig.settings.order = PlayArpSettings::orderAsPlayed;
        rig.settings.octOrder = PlayArpSettings::octDown;
        rig.settings.octaves = 1;
        EXPECT_EQ (play (rig, { 67, 60, 64 }, 4), (V { 67, 60, 64, 67 }));
    }
    {
        PlayRig rig;   // CHORD plays every layer at once and never shifts
        rig.settings.order = PlayArpSettings::orderChord;
        rig.settings.octaves = 2;
        rig.settings.octOrder = PlayArpSettings::octUp;
        rig.settings.transposeShift = 5;
        rig.settings.transposeRange = 4;
        EXPECT_EQ (play (rig, { 64, 60 }, 2), (V { 60, 64, 72, 76, 60, 64, 72, 76 }));
    }
}

TEST (PlayNoteSelection, RandomOrdersNeverRepeatOrJump)
{
    PlayRig noRepeat;
    noRepeat.settings.order = PlayArpSettings::orderRandomNoRepeat;
    const auto a = play (noRepeat, { 60, 62, 64 }, 60);
    ASSERT_EQ (a.size(), 60u);
    for (size_t i = 1; i < a.size(); ++i)
        EXPECT_NE (a[i], a[i - 1]) << i;

    PlayRig walk;
    walk.settings.order = PlayArpSettings::orderRandomWalk;
    const auto w = play (walk, { 60, 62, 64, 65, 67 }, 60);
    std::set<int> seen (w.begin(), w.end());
    EXPECT_GT (seen.size(), 2u);
    const V pool { 60, 62, 64, 65, 67 };
    for (size_t i = 1; i < w.size(); ++i)
    {
        const auto at = [&pool] (int note) { return (int) (std::find (pool.begin(), pool.end(), note) - pool.begin()); };
        EXPECT_LE (std::abs (at (w[i]) - at (w[i - 1])), 1) << i;
    }

    // The same state picks the same notes.
    PlayRig again;
    again.settings.order = PlayArpSettings::orderRandomNoRepeat;
    EXPECT_EQ (play (again, { 60, 62, 64 }, 60), a);
}

TEST (PlayNoteSelection, PatternRowsWrapAndSeqCountsFromTheLowestKey)
{
    {
        PlayRig rig;   // index 5 over three notes, WRAP on, PITCH 12: the third note an octave up
        rig.settings.order = PlayArpSettings::orderPattern;
        rig.pattern.length = 1;
        rig.pattern.steps[0].index = 5;
        EXPECT_EQ (play (rig, { 60, 64, 67 }, 1), (V { 79 }));
        PlayRig off;
        off.settings.order = PlayArpSettings::orderPattern;
        off.pattern.length = 1;
        off.pattern.steps[0].index = 5;
        off.pattern.wrap = 0;
        EXPECT_EQ (play (off, { 60, 64, 67 }, 1), (V { 67 }));
    }
    {
        PlayRig rig;
        rig.settings.playMode = 1;
        rig.pattern.length = 3;
        rig.pattern.steps[0].index = -12;
        rig.pattern.steps[1].rest = true;
        rig.pattern.steps[2].index = 7;
        EXPECT_EQ (play (rig, { 64, 62 }, 4), (V { 50, 69, 50 }));
    }
}

TEST (PlayNoteSelection, PlayheadModes)
{
    const auto seqOf = [] (int mode, int offset, int steps)
    {
        PlayRig rig;
        rig.settings.playMode = 1;
        rig.settings.offset = offset;
        rig.pattern.length = 4;
        rig.pattern.mode = mode;
        for (int i = 0; i < 64; ++i)
            rig.pattern.steps[(size_t) i].index = i;
        auto notes = play (rig, { 60 }, steps);
        for (auto& n : notes)
            n -= 60;
        return notes;
    };
    EXPECT_EQ (seqOf (PlayPattern::modeNormal, 0, 6), (V { 0, 1, 2, 3, 0, 1 }));
    EXPECT_EQ (seqOf (PlayPattern::modeReverse, 0, 5), (V { 0, 3, 2, 1, 0 }));
    EXPECT_EQ (seqOf (PlayPattern::modePendulum, 0, 8), (V { 0, 1, 2, 3, 2, 1, 0, 1 }));
    EXPECT_EQ (seqOf (PlayPattern::modeOneShot, 0, 7), (V { 0, 1, 2, 3 }));
    EXPECT_EQ (seqOf (PlayPattern::modeStatic, 2, 3), (V { 2, 2, 2 }));
    // An offset past the length starts on that step, then wraps by the length.
    EXPECT_EQ (seqOf (PlayPattern::modeNormal, 6, 3), (V { 6, 3, 0 }));
}

TEST (PlayNoteSelection, TransposePassesAndScaleDegrees)
{
    {
        PlayRig rig;   // +12 per pass over two passes
        rig.settings.transposeShift = 12;
        rig.settings.transposeRange = 2;
        EXPECT_EQ (play (rig, { 60, 64 }, 6), (V { 60, 76, 72, 64, 60, 76 }));
    }
    {
        PlayRig rig;   // two scale degrees up in C major, and snapped to the scale
        rig.settings.transpose = 2;
        rig.settings.transposeDegrees = true;
        rig.settings.scale = 2;
        EXPECT_EQ (play (rig, { 60, 64, 67 }, 3), (V { 64, 67, 71 }));
    }
}

TEST (PlayNoteSelection, VelocityRepeatsChanceAndRatchets)
{
    {
        PlayRig rig;
        rig.settings.velMode = 1;
        rig.settings.velocity = 90;
        rig.lanes.accentLane.length = 2;
        rig.lanes.accentLane.values[1] = true;
        play (rig, { 60 }, 2);
        const auto on = rig.ons();
        ASSERT_EQ (on.size(), 2u);
        EXPECT_EQ (on[0].velocity, 90);
        EXPECT_EQ (on[1].velocity, std::min (127, (int) std::lround (90 + 0.35 * 63)));
    }
    {
        PlayRig rig;
        rig.settings.repeats = 3;
        EXPECT_EQ (play (rig, { 60, 64 }, 6), (V { 60, 60, 60, 64, 64, 64 }));
    }
    {
        // PRE: a skipped step does not move the pattern; POST: it is lost.
        PlayRig pre, post;
        pre.settings.chance = post.settings.chance = 0.5f;
        pre.settings.chanceMode = 1;
        const auto a = play (pre, { 60, 62, 64, 65 }, 40);
        const auto b = play (post, { 60, 62, 64, 65 }, 40);
        ASSERT_GT (a.size(), 8u);
        const V up { 60, 62, 64, 65 };
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ (a[i], up[i % 4]) << i;
        EXPECT_LT (b.size(), 40u);
        bool gap = false;
        for (size_t i = 1; i < b.size(); ++i)
            gap = gap || b[i] != up[(size_t) ((std::find (up.begin(), up.end(), b[i - 1]) - up.begin() + 1) % 4)];
        EXPECT_TRUE (gap);
    }
    {
        PlayRig rig;   // RATCHET 4 at gate 1: four notes per step, each at most 95% of a quarter step
        rig.settings.gate = 1.0f;
        rig.lanes.ratchetLane.values[0] = 4;
        play (rig, { 60 }, 2);
        const auto on = rig.ons();
        ASSERT_EQ (on.size(), 8u);
        for (size_t i = 0; i < on.size(); ++i)
            EXPECT_EQ (on[i].time, (juce::int64) (i / 4) * 4800 + (juce::int64) (i % 4) * 1200) << i;
        for (size_t i = 0; i + 1 < rig.notes.size(); ++i)
            if (rig.notes[i].on)
                for (size_t j = i + 1; j < rig.notes.size(); ++j)
                    if (! rig.notes[j].on)
                    {
                        EXPECT_EQ (rig.notes[j].time - rig.notes[i].time, 1140) << i;
                        break;
                    }
    }
}

TEST (PlayNoteSelection, TieHoldsAndSlideOverlaps)
{
    {
        PlayRig rig;   // TIE on the same note lengthens it instead of striking it again
        rig.settings.gate = 1.5f;
        rig.lanes.tieLane.values[0] = true;
        play (rig, { 60 }, 3);
        const auto on = rig.ons();
        EXPECT_EQ (on.size(), 1u);
    }
    {
        PlayRig rig;   // SLIDE on step 2 makes the note of step 1 last into it
        rig.settings.gate = 0.5f;
        rig.lanes.slideLane.length = 3;
        rig.lanes.slideLane.values[1] = true;
        play (rig, { 60, 64, 67 }, 3);
        ASSERT_GE (rig.notes.size(), 3u);
        juce::int64 firstOff = -1;
        for (const auto& n : rig.notes)
            if (! n.on && n.note == 60) { firstOff = n.time; break; }
        EXPECT_EQ (firstOff, 4801);
    }
}

TEST (PlayNoteSelection, ThruPassesPlayedNotesOnlyWhenAsked)
{
    for (bool thru : { false, true })
    {
        PlayRig rig;
        rig.settings.thru = thru;
        rig.settings.syncOn = false;
        rig.press (100, 50);
        rig.release (30000, 50);
        rig.runSamples (48000);
        int played = 0;
        for (const auto& n : rig.notes)
            played += (n.note == 50 && n.time == (n.on ? 100 : 30000)) ? 1 : 0;
        EXPECT_EQ (played, thru ? 2 : 0);
    }
    // PLAY off: the block's notes come out as they went in; switching on
    // hands the held key to the sequencer with a note-off first.
    PlayRig rig;
    rig.settings.on = false;
    rig.press (10, 50);
    rig.runSamples (4096);
    ASSERT_EQ (rig.notes.size(), 1u);
    EXPECT_EQ (rig.notes[0].time, 10);
    rig.settings.on = true;
    rig.runSamples (512);
    ASSERT_GE (rig.notes.size(), 3u);
    EXPECT_FALSE (rig.notes[1].on);
    EXPECT_TRUE (rig.notes[2].on);
    EXPECT_EQ (rig.notes[2].note, 50);
}

TEST (PlayNoteSelection, SustainLatchesAndNeverSounds)
{
    PlayRig rig;
    rig.settings.syncOn = false;
    rig.settings.freeRateHz = 10.0f;
    rig.pending.push_back ({ 0, juce::MidiMessage::controllerEvent (1, 64, 127) });
    rig.press (0, 60);
    rig.release (1000, 60);
    rig.runSamples (48000);
    EXPECT_EQ (rig.ons().size(), 10u);   // still arpeggiating the released key
}

TEST (PlayNoteSelection, AFullNoteOffTableEndsTheSoonestNote)
{
    PlayRig rig;
    rig.settings.order = PlayArpSettings::orderChord;
    rig.settings.octaves = 2;   // 64 notes a step
    rig.settings.gate = 2.0f;
    rig.settings.syncOn = false;
    rig.settings.freeRateHz = 10.0f;
    for (int k = 0; k < 32; ++k)
        rig.press (0, 40 + k);
    rig.runSamples (4800 + 100);
    int open = 0;
    for (const auto& n : rig.notes)
        open += n.on ? 1 : -1;
    EXPECT_EQ (rig.ons().size(), 128u);
    EXPECT_EQ (open, 64);
    // The first step's notes made room, each ended before it sounded again.
    for (const auto& n : rig.notes)
        if (! n.on)
        {
            EXPECT_EQ (n.time, 4608) << n.note;   // the start of the block of the second step
        }
}
