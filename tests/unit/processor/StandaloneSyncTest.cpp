#include <gtest/gtest.h>

#include "processor/FenkAudioProcessor.h"
#include "processor/FenkStandaloneSync.h"

namespace
{
using Kind = FenkStandaloneSync::Kind;

// A sync following the block's MIDI (no device), fed through its queue with
// explicit times, and read at explicit block times.
struct Clock
{
    Clock() { sync.activateWithoutDevice(); read (0.0); }

    void push (double t, Kind kind, int32_t value = 0) { ASSERT_TRUE (sync.enqueue (t, kind, value)); }
    // Clocks at interval dt, the first at t0; returns the time of the last.
    double clocks (double t0, int count, double dt)
    {
        for (int i = 0; i < count; ++i)
            push (t0 + i * dt, FenkStandaloneSync::clock);
        return t0 + (count - 1) * dt;
    }
    FenkStandaloneSync::Transport read (double now, int n = 480)
    {
        FenkStandaloneSync::Transport t;
        EXPECT_TRUE (sync.readClock (now, n, 48000.0, empty, t));
        return t;
    }

    FenkStandaloneSync sync;
    juce::MidiBuffer empty;
};

double interval (double bpm) { return 60.0 / (bpm * 24.0); }
} // namespace

// The tempo is the mean over the latest clock intervals at 24 per quarter,
// limited to 20..300 BPM, and measured once three clocks have arrived.
TEST (StandaloneSync, ClockSpacingGivesTheTempo)
{
    struct Case { double clockBpm; int clocks; double expected; };
    const Case cases[] = {
        { 120.0, 3, 120.0 }, { 90.0, 2, 120.0 }, { 90.0, 3, 90.0 }, { 137.5, 60, 137.5 },
        { 400.0, 10, 300.0 }, { 10.0, 4, 20.0 },
        { 4.0, 5, 120.0 },   // more than 0.5 s apart: never three in a row
    };
    for (const auto& c : cases)
    {
        Clock k;
        const double last = k.clocks (1.0, c.clocks, interval (c.clockBpm));
        const auto t = k.read (last);
        EXPECT_NEAR (t.bpm, c.expected, 1.0e-6) << c.clockBpm << " x" << c.clocks;
        EXPECT_NEAR (k.sync.getReportedTempo(), c.expected, 1.0e-6);
    }
}

// A pause of more than 0.5 s restarts the average: the new tempo is there
// after three clocks.
TEST (StandaloneSync, PauseRestartsTheMeasurement)
{
    Clock k;
    double last = k.clocks (1.0, 48, interval (120.0));
    EXPECT_NEAR (k.read (last).bpm, 120.0, 1.0e-6);
    last = k.clocks (last + 1.0, 3, interval (60.0));
    EXPECT_NEAR (k.read (last).bpm, 60.0, 1.0e-6);
}

// Start, Continue, Stop and Song Position Pointer against counted clocks.
TEST (StandaloneSync, StartStopContinueAndSongPosition)
{
    const double dt = interval (120.0);
    {
        // Start, then 25 clocks: one quarter note at the 25th.
        Clock k;
        k.push (1.0, FenkStandaloneSync::start);
        const double last = k.clocks (1.001, 25, dt);
        const auto t = k.read (last);
        EXPECT_TRUE (t.isPlaying);
        EXPECT_NEAR (t.ppqPosition, 1.0, 1.0e-9);
        EXPECT_EQ (t.ppqPositionOfLastBarStart, 0.0);
    }
    {
        // Song position 16 sixteenths while stopped, Continue, a clock: 4 quarters.
        Clock k;
        k.push (1.0, FenkStandaloneSync::songPosition, 16);
        EXPECT_FALSE (k.read (1.0).isPlaying);
        EXPECT_NEAR (k.read (1.01).ppqPosition, 4.0, 1.0e-12);
        k.push (1.02, FenkStandaloneSync::continueKind);
        k.push (1.03, FenkStandaloneSync::clock);
        const auto t = k.read (1.03);
        EXPECT_TRUE (t.isPlaying);
        EXPECT_NEAR (t.ppqPosition, 4.0, 1.0e-9);
        EXPECT_EQ (t.ppqPositionOfLastBarStart, 4.0);
    }
    {
        // Stop in the middle of a clock interval, then Continue: the position
        // resumes at the stop position rounded to a clock.
        Clock k;
        k.push (1.0, FenkStandaloneSync::start);
        const double last = k.clocks (1.0, 13, dt);   // 0.5 quarter
        k.push (last + dt * 0.7, FenkStandaloneSync::stop);
        const auto stopped = k.read (last + 0.2);
        EXPECT_FALSE (stopped.isPlaying);
        EXPECT_NEAR (stopped.ppqPosition, 0.5 + 0.7 / 24.0, 1.0e-9);
        EXPECT_NEAR (k.read (last + 5.0).ppqPosition, stopped.ppqPosition, 1.0e-12);   // stays
        k.push (last + 6.0, FenkStandaloneSync::continueKind);
        k.push (last + 6.01, FenkStandaloneSync::clock);
        EXPECT_NEAR (k.read (last + 6.01).ppqPosition, 0.5 + 1.0 / 24.0, 1.0e-9);
    }
}

// Clocks that stop while running: playing for 1 s after the last one, and
// the position runs on for at most that second; the tempo keeps its value.
TEST (StandaloneSync, ClockLossStopsPlayingAfterOneSecond)
{
    Clock k;
    k.push (1.0, FenkStandaloneSync::start);
    const double last = k.clocks (1.0, 49, interval (120.0));   // 2 quarters
    auto t = k.read (last + 0.5);
    EXPECT_TRUE (t.isPlaying);
    EXPECT_NEAR (t.ppqPosition, 2.0 + 1.0, 1.0e-9);   // 0.5 s at 120 BPM
    t = k.read (last + 3.0);
    EXPECT_FALSE (t.isPlaying);
    EXPECT_NEAR (t.ppqPosition, 2.0 + 2.0, 1.0e-9);   // stopped advancing 1 s after the last clock
    EXPECT_NEAR (t.bpm, 120.0, 1.0e-6);
}

// Clocks arriving with a few milliseconds of jitter (one interval alone
// would read up to 26 BPM off): the tempo stays within one BPM of the true one and the position within a small fraction of a
// clock of the true position, moving forward block by block.
TEST (StandaloneSync, JitteredClocksAreSmoothed)
{
    Clock k;
    juce::Random random (5);
    const double bpm = 128.0, dt = interval (bpm);
    k.push (1.0, FenkStandaloneSync::start);
    double previous = -1.0, worstPosition = 0.0, worstTempo = 0.0;
    int clock = 0;
    for (int block = 0; block < 2000; ++block)
    {
        const double now = 1.0 + block * 0.01 + (random.nextDouble() - 0.5) * 0.004;   // 10 ms blocks, +-2 ms
        while (1.0 + clock * dt <= now)
        {
            k.push (1.0 + clock * dt + (random.nextDouble() - 0.5) * 0.004, FenkStandaloneSync::clock);
            ++clock;
        }
        const auto t = k.read (now, 480);
        if (block < 100)
            continue;
        EXPECT_GE (t.ppqPosition, previous - 1.0e-9) << block;
        previous = t.ppqPosition;
        const double truth = (now - 1.0) * bpm / 60.0;
        worstPosition = juce::jmax (worstPosition, std::abs (t.ppqPosition - truth));
        worstTempo = juce::jmax (worstTempo, std::abs (t.bpm - bpm));
    }
    EXPECT_LT (worstTempo, 1.0);
    EXPECT_LT (worstPosition, 1.0 / 24.0);
}

// Without an open device the clock is read from the block's MIDI, each
// message at its sample position.
TEST (StandaloneSync, BlockMidiIsReadWithoutADevice)
{
    FenkStandaloneSync sync;
    FenkStandaloneSync::Transport t;
    juce::MidiBuffer none;
    EXPECT_FALSE (sync.readClock (1.0, 480, 48000.0, none, t));   // not active

    sync.activateWithoutDevice();
    EXPECT_FALSE (sync.isInputOpen());
    // 100 BPM at 48 kHz: a clock every 1200 samples; blocks of 600.
    int nextClock = 0;
    for (int block = 0; block < 100; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::midiStart(), 0);
        for (; nextClock < (block + 1) * 600; nextClock += 1200)
            midi.addEvent (juce::MidiMessage::midiClock(), nextClock - block * 600);
        ASSERT_TRUE (sync.readClock (1.0 + block * 600 / 48000.0, 600, 48000.0, midi, t));
    }
    EXPECT_NEAR (t.bpm, 100.0, 1.0e-6);
    EXPECT_TRUE (t.isPlaying);
}

// The MIDI input thread's side: only the five real-time messages count, a
// stale time stamp is replaced by now, a full queue drops.
TEST (StandaloneSync, InputMessagesAndFullQueue)
{
    FenkStandaloneSync sync;
    sync.activateWithoutDevice();
    FenkStandaloneSync::Transport t;
    juce::MidiBuffer none;
    sync.readClock (fenkHiResSeconds(), 480, 48000.0, none, t);

    sync.handleIncomingMidiMessage (nullptr, juce::MidiMessage::midiStart().withTimeStamp (1.0));   // stale stamp
    sync.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 60, 0.5f));
    sync.handleIncomingMidiMessage (nullptr, juce::MidiMessage::songPositionPointer (8));
    const auto now = fenkHiResSeconds();
    ASSERT_TRUE (sync.readClock (now, 480, 48000.0, none, t));
    EXPECT_EQ (t.ppqPosition, 2.0);
    EXPECT_TRUE (t.isPlaying == false);   // no clock yet

    int accepted = 0;
    while (sync.enqueue (now, FenkStandaloneSync::clock, 0))
        ++accepted;
    EXPECT_EQ (accepted, FenkStandaloneSync::queueSize - 1);
    EXPECT_TRUE (sync.readClock (now, 480, 48000.0, none, t));   // drains
    EXPECT_TRUE (sync.enqueue (now, FenkStandaloneSync::clock, 0));
}

TEST (StandaloneSync, SourceSelection)
{
    FenkStandaloneSync sync;
    EXPECT_TRUE (sync.setSource ({}, "Some Device"));   // empty identifier: off, even with a name
    EXPECT_FALSE (sync.isActive());
    EXPECT_FALSE (sync.setSource ("no-such-device-id", "No Such Device"));
    EXPECT_FALSE (sync.isActive());
    sync.activateWithoutDevice();
    EXPECT_TRUE (sync.isActive());
    sync.setSource ({}, {});
    EXPECT_FALSE (sync.isActive());
}

// The standalone processor follows the clock through its transport, and
// falls back to its own tempo when the sync is switched off.
TEST (StandaloneSync, StandaloneProcessorFollowsTheClock)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    FenkAudioProcessor p;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_TRUE (p.isStandalone());
    ASSERT_EQ (p.tempoState.externalClock, &p.standaloneSync);
    p.prepareToPlay (48000.0, 256);
    p.environment.standaloneTempo = 97.0;

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_NEAR (p.transport.state().bpm, 97.0, 1.0e-9);

    p.standaloneSync.activateWithoutDevice();
    p.processBlock (buffer, midi);   // takes up the selection
    const double now = fenkHiResSeconds();
    const double dt = interval (140.0);
    p.standaloneSync.enqueue (now - 48 * dt - 0.001, FenkStandaloneSync::start, 0);
    for (int i = 48; i >= 0; --i)
        p.standaloneSync.enqueue (now - i * dt, FenkStandaloneSync::clock, 0);
    p.processBlock (buffer, midi);
    EXPECT_NEAR (p.transport.state().bpm, 140.0, 1.0e-3);
    EXPECT_TRUE (p.transport.state().playingWithPosition);
    EXPECT_NEAR (p.transport.state().songPositionBeats, 2.0, 0.05);

    p.standaloneSync.setSource ({}, {});
    p.processBlock (buffer, midi);
    EXPECT_NEAR (p.transport.state().bpm, 97.0, 1.0e-9);
    EXPECT_FALSE (p.transport.state().playingWithPosition);
}

// The plug-in never selects a source and has no clock pointer.
TEST (StandaloneSync, PluginHasNoExternalClock)
{
    FenkAudioProcessor p;
    EXPECT_FALSE (p.isStandalone());
    EXPECT_EQ (p.tempoState.externalClock, nullptr);
    EXPECT_FALSE (p.standaloneSync.isActive());
}
