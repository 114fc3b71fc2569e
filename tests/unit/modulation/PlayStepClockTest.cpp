// When PLAY's steps fire: song-locked at any tempo and sample rate, free
// running, with swing, sample-accurate whatever the block size.
#include "PlayRig.h"

#include <gtest/gtest.h>

namespace
{
std::vector<juce::int64> onTimes (const PlayRig& rig)
{
    std::vector<juce::int64> t;
    for (const auto& n : rig.ons())
        t.push_back (n.time);
    return t;
}
} // namespace

TEST (PlayStepClock, SyncedStepsLandOnTheSongGridAtEveryTempoAndRate)
{
    struct Case { double bpm, rate; int block; float stepQuarters; };
    const Case cases[] = { { 120.0, 44100.0, 512, 0.25f }, { 90.0, 48000.0, 256, 0.25f }, { 174.0, 96000.0, 1024, 0.5f },
                           { 60.0, 22050.0, 64, 0.25f }, { 200.0, 192000.0, 4096, 1.0f / 3.0f } };
    for (const auto& c : cases)
    {
        PlayRig rig;
        rig.bpm = c.bpm;
        rig.sampleRate = c.rate;
        rig.blockSize = c.block;
        rig.playing = true;
        rig.settings.stepLenQuarters = c.stepQuarters;
        rig.hold ({ 60 });
        const double step = rig.stepSamples();
        rig.runSamples ((juce::int64) (step * 16.5));

        const auto times = onTimes (rig);
        ASSERT_EQ (times.size(), 17u) << c.bpm << " " << c.rate;
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR ((double) times[i], std::floor (i * step), 1.0) << "step " << i << " at " << c.bpm << " BPM, " << c.rate;
    }
}

TEST (PlayStepClock, BlockSizeDoesNotMoveAnyNote)
{
    std::vector<PlayRig::Note> reference;
    for (int block : { 1, 7, 512, 4096 })
    {
        PlayRig rig;
        rig.blockSize = block;
        rig.playing = true;
        rig.settings.swing = 0.3f;
        rig.settings.gate = 0.8f;
        rig.hold ({ 60, 64, 67 });
        rig.runSamples (48000);
        if (reference.empty())
        {
            reference = rig.notes;
            ASSERT_GE (reference.size(), 15u);   // eight steps a second, on and off
            continue;
        }
        ASSERT_EQ (rig.notes.size(), reference.size()) << "block " << block;
        for (size_t i = 0; i < reference.size(); ++i)
        {
            EXPECT_EQ (rig.notes[i].time, reference[i].time) << "block " << block << " event " << i;
            EXPECT_EQ (rig.notes[i].note, reference[i].note) << "block " << block << " event " << i;
        }
    }
}

TEST (PlayStepClock, FreeRateRunsOnItsOwnClockAlsoWhileTheSongPlays)
{
    for (bool songPlaying : { false, true })
    {
        PlayRig rig;
        rig.playing = songPlaying;
        rig.settings.syncOn = false;
        rig.settings.freeRateHz = 10.0f;
        rig.hold ({ 60 });
        rig.runSamples (48000);
        const auto times = onTimes (rig);
        ASSERT_EQ (times.size(), 10u) << songPlaying;
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR ((double) times[i], i * 4800.0, 1.0) << songPlaying;
    }
}

TEST (PlayStepClock, SwingDelaysOddStepsAndStopsAtNinetyPercent)
{
    for (const float swing : { 0.5f, 0.95f })
    {
        PlayRig rig;
        rig.playing = true;
        rig.settings.swing = swing;
        rig.hold ({ 60 });
        const double step = rig.stepSamples();
        rig.runSamples ((juce::int64) (step * 4));
        const auto times = onTimes (rig);
        ASSERT_EQ (times.size(), 4u);
        const double s = std::min (swing, 0.9f);
        EXPECT_NEAR ((double) times[1], step * (1.0 + s), 1.0);
        EXPECT_NEAR ((double) times[2], step * 2.0, 1.0);
        EXPECT_NEAR ((double) times[3], step * (3.0 + s), 1.0);
    }
}

TEST (PlayStepClock, GateSetsTheNoteLengthAndEveryNoteEnds)
{
    PlayRig rig;
    rig.playing = true;
    rig.settings.gate = 0.5f;
    rig.hold ({ 60 });
    const double step = rig.stepSamples();
    rig.runSamples ((juce::int64) (step * 4.25));   // the fifth note still sounds
    ASSERT_EQ (rig.ons().size(), 5u);
    juce::int64 lastOn = 0;
    for (const auto& n : rig.notes)
    {
        if (n.on)
            lastOn = n.time;
        else
            EXPECT_NEAR ((double) (n.time - lastOn), step * 0.5, 1.0);
    }

    // PLAY off: the sounding note ends at the block start.
    rig.settings.on = false;
    const auto offAt = rig.clock;
    rig.runBlock (512);
    int open = 0;
    for (const auto& n : rig.notes)
        open += n.on ? 1 : -1;
    EXPECT_EQ (open, 0);
    EXPECT_EQ (rig.notes.back().time, offAt);
    EXPECT_FALSE (rig.notes.back().on);
}

TEST (PlayStepClock, ANoteEndingWhereTheNextStartsDoesNotCutIt)
{
    // Gate 1: each note-off falls on the next note-on of the same key; the
    // note-off must come first or the voice engine would end the new note.
    PlayRig rig;
    rig.playing = true;
    rig.settings.gate = 1.0f;
    rig.hold ({ 60 });
    rig.runSamples ((juce::int64) (rig.stepSamples() * 3.5));
    for (size_t i = 1; i < rig.notes.size(); ++i)
        if (rig.notes[i].time == rig.notes[i - 1].time)
            EXPECT_TRUE (! rig.notes[i - 1].on && rig.notes[i].on) << "event " << i;
}

TEST (PlayStepClock, AHostLoopBackReloadsTheDrawnPattern)
{
    PlayRig rig;
    rig.playing = true;
    rig.settings.playMode = 1;   // SEQ
    rig.settings.lock = 0.0f;    // every step moves each time it plays
    rig.settings.drift = 0.0f;
    rig.pattern.length = 4;
    rig.hold ({ 60 });
    rig.runSamples ((juce::int64) (rig.stepSamples() * 3.5));   // each step plays once
    for (int i = 0; i < 4; ++i)
        EXPECT_NE (rig.engine.workingPattern().steps[(size_t) i].index, 0) << i;

    rig.ppq = 0.0;   // the host loops back: evolution starts again from the drawing
    rig.runBlock (16);
    int drawn = 0;
    for (int i = 0; i < 4; ++i)
        drawn += rig.engine.workingPattern().steps[(size_t) i].index == 0 ? 1 : 0;
    EXPECT_EQ (drawn, 3);   // the one step played since has moved once
}

TEST (PlayStepClock, ZeroSamplesOrRateChangeNothing)
{
    PlayRig rig;
    rig.hold ({ 60 });
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    rig.engine.process (midi, 0, 48000.0, false, 0.0, 0.0, 4, 4, rig.settings, rig.pattern, rig.lanes, nullptr, nullptr);
    rig.engine.process (midi, 512, 0.0, false, 0.0, 0.0, 4, 4, rig.settings, rig.pattern, rig.lanes, nullptr, nullptr);
    EXPECT_EQ (midi.getNumEvents(), 1);
    EXPECT_EQ (rig.engine.heldNoteCount(), 0);
}
