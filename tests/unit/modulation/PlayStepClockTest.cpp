// When PLAY's steps fire: song-locked at any tempo and sample rate, free
// running, with swing, sample-accurate whatever the block size.
#include "PlayRig.h"

#include <gtest/gtest.h>

namespace
{
// Keeps the start samples of the note-ons in playing order and drops the note-offs, so entry i is
// step i as long as one key is held and no step is skipped.
std::vector<juce::int64> onTimes (const PlayRig& rig)
{
    std::vector<juce::int64> t;
    for (const auto& n : rig.ons())
        t.push_back (n.time);
    return t;
}
} // namespace

// The expected time of step i is i * 60 / bpm * rate * stepQuarters samples. At 120 BPM, 44100 Hz
// and a quarter of a beat a step is 5512.5 samples, so step 1 falls between two samples: floor
// gives 5512, and the tolerance of one also admits 5513.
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
        // Stopping half a step after step 16 gives steps 0 to 16, 17 note-ons, and keeps the end
        // of the run far from any step, so rounding can't change the count.
        rig.runSamples ((juce::int64) (step * 16.5));

        const auto times = onTimes (rig);
        ASSERT_EQ (times.size(), 17u) << c.bpm << " " << c.rate;
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR ((double) times[i], std::floor (i * step), 1.0) << "step " << i << " at " << c.bpm << " BPM, " << c.rate;
    }
}

// The first size, one sample per block, sets the reference; the larger blocks must then give the
// same events at the same samples, note-offs included, with no tolerance. Swing and a gate below 1
// put starts and ends off the plain 6000-sample grid, so they fall at many positions inside a
// block.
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
            // In 48000 samples eight steps start. The eighth is an odd one, swung by 0.3 of a step
            // to 43800, and with a gate of 4800 samples it ends at 48600, after the run: 8 ons and
            // 7 offs make 15.
            ASSERT_GE (reference.size(), 15u);   // eight steps a second, on and off
            continue;
        }
        // The sizes must match before the loop below indexes both lists.
        ASSERT_EQ (rig.notes.size(), reference.size()) << "block " << block;
        for (size_t i = 0; i < reference.size(); ++i)
        {
            EXPECT_EQ (rig.notes[i].time, reference[i].time) << "block " << block << " event " << i;
            EXPECT_EQ (rig.notes[i].note, reference[i].note) << "block " << block << " event " << i;
        }
    }
}

// 10 Hz at 48 kHz is a step each 4800 samples, so ten start at 0 to 43200 and the eleventh would
// fall on 48000, just outside the run. Locked to the song's 6000-sample steps there would be
// eight, so the count alone tells the two clocks apart.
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

// Swing is a fraction of a step added to steps 1 and 3, while step 2 stays on the grid. With
// 6000-sample steps, 0.5 puts step 1 at 9000 and step 3 at 21000; 0.95 is held at 0.9, giving
// 11400 and 23400, so a delayed step still comes before the next even one.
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
    // The fifth note starts at 24000 and would end at 27000; the run stops at 25500, between the
    // two.
    rig.runSamples ((juce::int64) (step * 4.25));   // the fifth note still sounds
    ASSERT_EQ (rig.ons().size(), 5u);
    // One key with a gate of half a step gives strictly alternating ons and offs, so each off
    // belongs to the latest on.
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
    // Taken before the block runs, because running it moves the clock on.
    const auto offAt = rig.clock;
    rig.runBlock (512);
    // Ons count up and offs count down; zero means that the fifth note got its end and that no
    // extra note-off was sent.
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
    // Events that share a sample are compared in the order the engine sent them. With 6000-sample
    // steps the pairs fall at 6000, 12000 and 18000.
    for (size_t i = 1; i < rig.notes.size(); ++i)
        if (rig.notes[i].time == rig.notes[i - 1].time)
        {
            EXPECT_TRUE (! rig.notes[i - 1].on && rig.notes[i].on) << "event " << i;
        }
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
    // Sixteen samples hold the start of step 0 and nothing more, so one step evolves after the
    // jump. Without the reload, steps 1 to 3 would still hold their moved indices and the count
    // below would be lower.
    rig.runBlock (16);
    int drawn = 0;
    for (int i = 0; i < 4; ++i)
        drawn += rig.engine.workingPattern().steps[(size_t) i].index == 0 ? 1 : 0;
    EXPECT_EQ (drawn, 3);   // the one step played since has moved once
}

// The engine is called directly, first with no samples and then with a rate of 0. Both calls get
// the same buffer, so one remaining event and no held note show that the key was neither taken out
// nor counted, and that no note was added.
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

TEST (PlayStepClock, SyncMultiplierLandsOnTheBarOrRunsFreeOffTheGrid)
{
    {
        // At 48 kHz and 120 BPM a quarter is 24000 samples and the bar line is at 96000. The
        // exponent 1 halves the step from 6000 to 3000 samples.
        PlayRig rig;   // x2 asked for at beat 1, BAR switch: 1/16 until the bar line, then 1/32
        rig.playing = true;
        rig.hold ({ 60 });
        rig.runSamples (24000);
        rig.settings.syncMultExp = 1;
        rig.settings.syncMultSwitch = 3;
        // Runs up to sample 120000 whatever the clock reads now, one quarter past the bar line,
        // which holds eight of the shorter steps.
        rig.runSamples (96000 + 24000 - rig.clock);
        std::vector<juce::int64> before, after;
        for (const auto& n : rig.ons())
            (n.time < 96000 ? before : after).push_back (n.time);
        ASSERT_GE (before.size(), 2u);
        ASSERT_GE (after.size(), 4u);
        // The last gap before the bar still has the old length, so the change asked for at 24000
        // was held back.
        EXPECT_EQ (before.back() - before[before.size() - 2], 6000);
        EXPECT_EQ (after.front(), 96000);
        for (size_t i = 1; i < after.size(); ++i)
            EXPECT_EQ (after[i] - after[i - 1], 3000) << i;
    }
    {
        // The exponent -1 doubles the step to 12000 samples. The switch comes at 30000, which is
        // no multiple of 12000; the next steps follow at 42000 and 54000 instead of being pulled
        // to 36000 and 48000.
        PlayRig rig;   // x1/2 at the next step, 1.25 quarters in: off the 1/8 grid, so it runs free
        rig.playing = true;
        rig.hold ({ 60 });
        rig.runSamples (26000);   // steps 0..4 fired (the fifth at 24000)
        rig.settings.syncMultExp = -1;
        rig.settings.syncMultSwitch = 1;
        rig.runSamples (60000);
        const auto on = rig.ons();
        ASSERT_GE (on.size(), 8u);
        EXPECT_EQ (on[5].time, 30000);   // the switch lands on the next step
        for (size_t i = 6; i < on.size(); ++i)
            EXPECT_EQ (on[i].time - on[i - 1].time, 12000) << i;
    }
}

// Step i plays 60 + i, so the note names the step. The first chord plays 62 to 65; after the
// release and a silent stretch the new chord must begin at step 2 again, although retrigger is
// off, and not carry on after step 5. Had it stayed silent, the last note-on would still be the
// 65.
TEST (PlayStepClock, AChordAfterAllKeysWereReleasedStartsFromTheOffset)
{
    PlayRig rig;
    rig.settings.retrig = PlayArpSettings::retrigOff;
    rig.settings.playMode = 1;
    rig.settings.offset = 2;
    for (int i = 0; i < 8; ++i)
        rig.pattern.steps[(size_t) i].index = i;
    rig.hold ({ 60 });
    rig.runSamples (20000);   // steps 2, 3, 4, 5
    rig.release (rig.clock, 60);
    rig.runSamples (10000);
    rig.hold ({ 60 });
    rig.runSamples (512);
    EXPECT_EQ (rig.ons().front().note, 62);
    EXPECT_EQ (rig.ons().back().note, 62);
}

TEST (PlayStepClock, AnySettingsAndTransportLeaveNoNoteHanging)
{
    // Random settings (some outside their ranges), patterns, lanes, keys,
    // block sizes and song jumps: every event stays inside its block, and
    // once PLAY is off every note it started has ended.
    size_t total = 0;
    for (int seed = 1; seed <= 12; ++seed)
    {
        // The fixed seed repeats the same run each time. Every draw below shares this generator,
        // so adding, removing or moving one changes all the values drawn after it.
        juce::Random r (seed);
        PlayRig rig;
        auto& s = rig.settings;
        s.order = r.nextInt (16) - 1;
        s.octOrder = r.nextInt (5);
        s.octaves = 1 + r.nextInt (4);
        s.retrig = r.nextInt (4);
        s.playMode = r.nextInt (3);
        s.scale = r.nextInt (16);
        s.key = r.nextInt (12);
        s.syncOn = r.nextBool();
        // Up to about 200 Hz, a step of some 240 samples, so that several steps can fall into one
        // block.
        s.freeRateHz = 0.05f + r.nextFloat() * 200.0f;
        s.stepLenQuarters = 0.0625f * (float) (1 + r.nextInt (16));
        s.swing = r.nextFloat() * 1.2f;
        // Gates go up to 2.5 steps, so a note can still sound when the same key starts again; this
        // is where a lost note-off would show.
        s.gate = r.nextFloat() * 2.5f;
        s.chance = r.nextFloat();
        s.chanceMode = r.nextInt (2);
        s.repeats = 1 + r.nextInt (8);
        s.transposeShift = r.nextInt (49) - 24;
        s.transposeRange = 1 + r.nextInt (8);
        s.transposeShape = r.nextInt (18);
        s.transposeDegrees = r.nextBool();
        s.offset = r.nextInt (64);
        s.velDecay = r.nextFloat();
        s.retrigEveryNSteps = r.nextInt (5);
        s.lock = r.nextFloat();
        s.drift = r.nextFloat();
        s.home = r.nextFloat();
        s.syncMultSwitch = 1 + r.nextInt (4);
        rig.pattern.length = 1 + r.nextInt (64);
        rig.pattern.mode = r.nextInt (8);
        rig.pattern.stepMode = r.nextInt (4);
        rig.pattern.randomTimeBeats = 0.25f * (float) (1 + r.nextInt (16));
        for (auto& step : rig.pattern.steps)
        {
            step.index = r.nextInt (60) - 30;
            step.rest = r.nextInt (5) == 0;
        }
        // The lanes hold different value types, so each drawn number, -1 to 7, is cast to the type
        // of the lane it goes into.
        rig.lanes.forEach ([&r] (int, auto& lane)
        {
            lane.length = 1 + r.nextInt (64);
            lane.gen = r.nextBool();
            for (auto& v : lane.values)
                v = (std::decay_t<decltype (v)>) (r.nextInt (9) - 1);
        });
        rig.playing = r.nextBool();
        rig.bpm = 40.0 + r.nextInt (200);

        // Presses come less than 6000 samples apart but may last almost 30000, so keys overlap and
        // the same key can be pressed again while it is down.
        juce::int64 t = 0;
        for (int k = 0; k < 24; ++k)
        {
            t += r.nextInt (6000);
            const int key = 36 + r.nextInt (48);
            rig.press (t, key);
            rig.release (t + r.nextInt (30000), key);
        }
        for (int b = 0; b < 300; ++b)
        {
            if (r.nextInt (40) == 0)
                rig.ppq = r.nextDouble() * 64.0;   // the host jumps
            if (r.nextInt (60) == 0)
                s.syncMultExp = r.nextInt (5) - 2;
            if (r.nextInt (80) == 0)
                s.muted = ! s.muted;
            // Marks where this block's events begin in the list, so that they alone are checked
            // against the block's own range, from start up to but not including start + n.
            const auto before = rig.notes.size();
            const int n = 1 + r.nextInt (1024);
            const auto start = rig.clock;
            rig.runBlock (n);
            for (size_t i = before; i < rig.notes.size(); ++i)
            {
                ASSERT_GE (rig.notes[i].time, start) << seed;
                ASSERT_LT (rig.notes[i].time, start + n) << seed;
                // The note also serves as an index into the 128 counters below, so a value outside
                // 0 to 127 must stop the test here.
                ASSERT_GE (rig.notes[i].note, 0);
                ASSERT_LE (rig.notes[i].note, 127);
            }
        }
        // With THRU off every note so far was PLAY's own; no played key
        // comes with the last block.
        rig.pending.clear();
        s.on = false;
        rig.runBlock (64);
        // Counted per note number, since a missing off on one note and a surplus off on another
        // would cancel out in a single sum.
        std::array<int, 128> open {};
        for (const auto& n : rig.notes)
            open[(size_t) n.note] += n.on ? 1 : -1;
        for (int note = 0; note < 128; ++note)
            EXPECT_EQ (open[(size_t) note], 0) << "seed " << seed << " note " << note;
        total += rig.notes.size();
    }
    // Guards against an empty success: if the engine played nothing, all the checks above would
    // pass.
    EXPECT_GT (total, 2000u);   // the runs did play
}
