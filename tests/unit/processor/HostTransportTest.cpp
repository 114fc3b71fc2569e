/*
 * Feeds host reports into FenkHostTransport and checks the block record it builds: tempo,
 * position, bar start, time signature and the beat clock it runs on its own when the host is not
 * playing with a position. A Report becomes JUCE's PositionInfo, is read back through a play head
 * as FenkHostPosition and goes into a Block for process, so the first five tests need no
 * processor. The last three go through FenkAudioProcessor::processBlock, down to the synced delay
 * and the standalone tempo setting. The order of process calls matters, since the transport
 * carries tempo, beat clock and play state from block to block.
 */
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkHostTransport.h"
#include "support/FenkProcessorTestUtils.h"
#include "unit/library/LibraryTestUtils.h"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace
{
constexpr double nanValue = std::numeric_limits<double>::quiet_NaN();
constexpr double infValue = std::numeric_limits<double>::infinity();

// A play head that reports what the test sets, or nothing at all.
struct TestPlayHead : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> info;
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

// An empty optional is a figure the host does not report; positionOf then leaves it unset, which
// is different from reporting 0. playing has no such state and is set each time.
struct Report
{
    std::optional<double> bpm;
    bool playing = false;
    std::optional<double> ppq;
    std::optional<double> barStart;
    std::optional<std::pair<int, int>> signature;
};

juce::AudioPlayHead::PositionInfo positionOf (const Report& r)
{
    juce::AudioPlayHead::PositionInfo info;
    if (r.bpm) info.setBpm (*r.bpm);
    info.setIsPlaying (r.playing);
    if (r.ppq) info.setPpqPosition (*r.ppq);
    if (r.barStart) info.setPpqPositionOfLastBarStart (*r.barStart);
    if (r.signature) info.setTimeSignature (juce::AudioPlayHead::TimeSignature { r.signature->first, r.signature->second });
    return info;
}

FenkHostTransport::Block blockOf (const FenkHostPosition& host, int n = 512, double rate = 48000.0)
{
    FenkHostTransport::Block b;
    b.host = host;
    b.numSamples = n;
    b.sampleRate = rate;
    return b;
}

// The play head lives only during this call, so the figures have to be read out here.
FenkHostPosition hostOf (const Report& r)
{
    TestPlayHead head;
    head.info = positionOf (r);
    return FenkHostPosition::read (&head);
}

// An external clock that reports a fixed output while running.
struct FixedClock : public FenkExternalClock
{
    bool running = true;
    FenkExternalClockOutput output;
    // Counts calls to a stopped clock as well, so a test can tell a clock that was asked from one
    // that was not.
    int calls = 0;
    bool process (double, int, double, const juce::MidiBuffer&, FenkExternalClockOutput& out) noexcept override
    {
        ++calls;
        if (running)
            out = output;
        return running;
    }
};

// firstMidi goes into the first block only, as a copy, so the caller's buffer stays as it was.
void runBlocks (FenkAudioProcessor& p, int blocks, int n, juce::MidiBuffer* firstMidi = nullptr)
{
    juce::AudioBuffer<float> buffer (2, n);
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0 && firstMidi != nullptr)
            midi = *firstMidi;
        p.processBlock (buffer, midi);
    }
}
} // namespace

TEST (HostTransport, HostReportReachesTheBlockRecord)
{
    struct Case
    {
        const char* name;
        Report report;
        // tempo is the host's own finite figure; recordBpm is the usable one for the block. A host
        // tempo of 0 or -30 stays in tempo() but gives 120 in the record, and 1.0e12 is held at
        // 1000.
        double tempo, recordBpm;
        // Playing alone is not enough: the "tempo only" row plays but has no position, so the flag
        // is false.
        bool playingWithPosition, barKnown;
        // Without a bar start the record takes the position itself, 5.5 in the "no bar start" row,
        // and 0 when there is no position either.
        double position, barStart;
        // A signature with a zero denominator or a negative numerator is dropped as a whole, so
        // 5/0 gives 4/4 and not 5/4.
        int numerator, denominator;
    };
    const Case cases[] = {
        { "everything", { 96.0, true, 17.25, 16.0, std::pair { 7, 8 } }, 96.0, 96.0, true, true, 17.25, 16.0, 7, 8 },
        { "stopped with position", { 140.0, false, 8.0, 8.0, std::pair { 3, 4 } }, 140.0, 140.0, false, true, 8.0, 8.0, 3, 4 },
        { "no bar start", { 100.0, true, 5.5, {}, {} }, 100.0, 100.0, true, false, 5.5, 5.5, 4, 4 },
        { "tempo only", { 150.0, true, {}, {}, {} }, 150.0, 150.0, false, false, 0.0, 0.0, 4, 4 },
        { "tempo zero", { 0.0, true, 4.0, {}, {} }, 0.0, 120.0, true, false, 4.0, 4.0, 4, 4 },
        { "tempo negative", { -30.0, false, {}, {}, {} }, -30.0, 120.0, false, false, 0.0, 0.0, 4, 4 },
        { "tempo absurd", { 1.0e12, false, {}, {}, {} }, 1.0e12, 1000.0, false, false, 0.0, 0.0, 4, 4 },
        { "negative pre-roll", { 120.0, true, -2.0, -4.0, {} }, 120.0, 120.0, true, true, -2.0, -4.0, 4, 4 },
        { "signature denominator 0", { 120.0, false, {}, {}, std::pair { 5, 0 } }, 120.0, 120.0, false, false, 0.0, 0.0, 4, 4 },
        { "signature negative", { 120.0, false, {}, {}, std::pair { -3, 4 } }, 120.0, 120.0, false, false, 0.0, 0.0, 4, 4 },
    };
    for (const auto& c : cases)
    {
        // A new transport per row, because a tempo or play state kept from the row before could
        // change the result.
        FenkHostTransport t;
        t.process (blockOf (hostOf (c.report)));
        const auto& r = t.state();
        EXPECT_DOUBLE_EQ (t.tempo(), c.tempo) << c.name;
        EXPECT_DOUBLE_EQ (r.bpm, c.recordBpm) << c.name;
        EXPECT_EQ (r.playingWithPosition, c.playingWithPosition) << c.name;
        EXPECT_EQ (r.barStartKnown, c.barKnown) << c.name;
        EXPECT_DOUBLE_EQ (r.songPositionBeats, c.position) << c.name;
        EXPECT_DOUBLE_EQ (r.lastBarStartBeats, c.barStart) << c.name;
        EXPECT_EQ (r.timeSigNumerator, c.numerator) << c.name;
        EXPECT_EQ (r.timeSigDenominator, c.denominator) << c.name;
        EXPECT_EQ (t.displayNumerator.load(), c.numerator) << c.name;
        EXPECT_EQ (t.displayDenominator.load(), c.denominator) << c.name;
        EXPECT_EQ (t.displayPlaying.load(), c.report.playing) << c.name;
        EXPECT_TRUE (std::isfinite (r.ownBeatClock)) << c.name;
        // Only then does the block have to start where the host says; in the other rows the
        // transport's own beat clock decides.
        if (c.playingWithPosition)
        {
            EXPECT_DOUBLE_EQ (r.blockStartBeat, c.position) << c.name;
        }
    }
}

TEST (HostTransport, NonFiniteHostValuesCountAsNotReported)
{
    FenkHostTransport t;
    // A good report first, so that there is a last tempo to fall back on and a position that must
    // not linger.
    t.process (blockOf (hostOf ({ 90.0, true, 4.0, 4.0, {} })));
    ASSERT_DOUBLE_EQ (t.tempo(), 90.0);

    // NaN tempo: the last tempo stays; NaN positions: no position, no bar.
    t.process (blockOf (hostOf ({ nanValue, true, nanValue, infValue, {} })));
    const auto& r = t.state();
    EXPECT_DOUBLE_EQ (t.tempo(), 90.0);
    EXPECT_DOUBLE_EQ (r.bpm, 90.0);
    EXPECT_FALSE (r.playingWithPosition);
    EXPECT_FALSE (r.barStartKnown);
    EXPECT_DOUBLE_EQ (r.songPositionBeats, 0.0);
    EXPECT_TRUE (std::isfinite (r.blockStartBeat));
    EXPECT_TRUE (std::isfinite (r.ownBeatClock));

    // A play head that returns no position, and no play head at all.
    TestPlayHead silent;
    const auto none = FenkHostPosition::read (&silent);
    EXPECT_FALSE (none.tempoKnown || none.positionKnown || none.barStartKnown || none.timeSignatureKnown || none.playing);
    const auto absent = FenkHostPosition::read (nullptr);
    EXPECT_FALSE (absent.tempoKnown || absent.positionKnown || absent.playing);
}

TEST (HostTransport, OwnBeatClockCarriesOnFromTheLastHostPosition)
{
    FenkHostTransport t;
    // 0.1 beat at 120 BPM and 48 kHz is 2400 samples.
    t.process (blockOf (hostOf ({ 120.0, true, 31.9, 28.0, {} }), 2400));
    EXPECT_DOUBLE_EQ (t.state().blockStartBeat, 31.9);

    // The host is stopped, so its 31.9 is not used. The block starts where the last one ended,
    // 31.9 + 0.1 = 32.0, and its 48000 samples at 120 BPM add 2 beats, which puts the next one at
    // 34.0.
    t.process (blockOf (hostOf ({ 120.0, false, 31.9, 28.0, {} }), 48000));
    EXPECT_FALSE (t.state().playingWithPosition);
    EXPECT_NEAR (t.state().blockStartBeat, 32.0, 1.0e-9);
    t.process (blockOf (hostOf ({ 120.0, false, 31.9, 28.0, {} }), 48000));
    EXPECT_NEAR (t.state().blockStartBeat, 34.0, 1.0e-9);
    // The seconds run from the first block: 2400 samples are 0.05 s and 48000 are 1 s.
    EXPECT_NEAR (t.state().blockStartSeconds, 0.05 + 1.0, 1.0e-12);

    // A tempo change moves the clock at the new rate.
    t.process (blockOf (hostOf ({ 60.0, false, {}, {}, {} }), 48000));
    // The block before this one started at 36.0 (34.0 plus 2 beats at 120 BPM) and lasted 1 beat
    // at 60 BPM, so this one starts at 37.0.
    t.process (blockOf (hostOf ({ 60.0, false, {}, {}, {} }), 48000));
    EXPECT_NEAR (t.state().blockStartBeat, 37.0, 1.0e-9);
}

TEST (HostTransport, StartIsReportedOnceAndNoteClockRestarts)
{
    FenkHostTransport t;
    // process returns true for the block in which playing goes from off to on. Playing on returns
    // false, and so does a stop, after which the next start counts again.
    EXPECT_FALSE (t.process (blockOf (hostOf ({ 120.0, false, 0.0, {}, {} }))));
    EXPECT_TRUE (t.process (blockOf (hostOf ({ 120.0, true, 0.0, {}, {} }))));
    EXPECT_FALSE (t.process (blockOf (hostOf ({ 120.0, true, 0.1, {}, {} }))));
    EXPECT_FALSE (t.process (blockOf (hostOf ({ 120.0, false, 0.2, {}, {} }))));
    EXPECT_TRUE (t.process (blockOf (hostOf ({ 120.0, true, 0.2, {}, {} }))));

    // The note lies 480 samples after the block's start, so the time since it is negative there,
    // -0.01 s. The 4800 samples of the next call add 0.1 s, which gives 0.09 s.
    t.noteStarted (480, 48000.0);
    EXPECT_DOUBLE_EQ (t.state().secondsSinceNewestNote, -0.01);
    t.process (blockOf ({}, 4800));
    EXPECT_NEAR (t.state().secondsSinceNewestNote, 0.09, 1.0e-12);
}

TEST (HostTransport, StandaloneUsesTheExternalClockOrTheStandaloneTempo)
{
    FixedClock clock;
    clock.output = { 132.0, 9.5, 8.0, true };
    juce::MidiBuffer midi;

    FenkHostTransport t;
    auto b = blockOf ({});
    b.standalone = true;
    b.externalClock = &clock;
    b.midi = &midi;
    // Set although the clock runs, to show that the clock's 132 wins over it.
    b.standaloneTempo = 88.0;
    t.process (b);
    EXPECT_EQ (clock.calls, 1);
    EXPECT_DOUBLE_EQ (t.tempo(), 132.0);
    EXPECT_TRUE (t.state().playingWithPosition);
    EXPECT_TRUE (t.state().barStartKnown);
    EXPECT_DOUBLE_EQ (t.state().blockStartBeat, 9.5);
    EXPECT_DOUBLE_EQ (t.state().lastBarStartBeats, 8.0);

    // Clock stopped: the standalone tempo (clamped), the own beat clock.
    clock.running = false;
    // The tempo is held between 20 and 300; NaN, which has no place in that range, becomes 120.
    for (const auto& [stored, used] : { std::pair { 88.0, 88.0 }, { 5.0, 20.0 }, { 900.0, 300.0 }, { nanValue, 120.0 } })
    {
        b.standaloneTempo = stored;
        t.process (b);
        EXPECT_DOUBLE_EQ (t.tempo(), used) << stored;
        EXPECT_FALSE (t.state().playingWithPosition);
    }

    // A running clock that reports a non-finite figure is not used.
    clock.running = true;
    // The clock still returns true here, so it is the NaN itself that sends the transport back to
    // the standalone tempo of 100.
    clock.output = { nanValue, 1.0, 0.0, true };
    b.standaloneTempo = 100.0;
    t.process (b);
    EXPECT_DOUBLE_EQ (t.tempo(), 100.0);

    // The plug-in never asks the clock.
    clock.calls = 0;
    // externalClock is still set, so standalone alone decides whether it is asked.
    b.standalone = false;
    t.process (b);
    EXPECT_EQ (clock.calls, 0);
}

TEST (HostTransport, ProcessBlockReadsThePlayHead)
{
    FenkAudioProcessor p;
    p.prepareToPlay (48000.0, 512);

    // Without a play head: 120 BPM, 4/4, not playing; the beat clock runs.
    runBlocks (p, 2, 512);
    EXPECT_DOUBLE_EQ (p.tempoState.hostBpm, 120.0);
    EXPECT_DOUBLE_EQ (p.transport.state().bpm, 120.0);
    EXPECT_FALSE (p.transport.state().playingWithPosition);
    // The record holds the start of the second block: one block of 512 samples at 2 beats a
    // second, about 0.0213 beats.
    EXPECT_NEAR (p.transport.state().blockStartBeat, 512.0 / 48000.0 * 2.0, 1.0e-12);

    TestPlayHead head;
    head.info = positionOf ({ 174.0, true, 64.0, 64.0, std::pair { 6, 8 } });
    p.setPlayHead (&head);
    runBlocks (p, 1, 512);
    EXPECT_DOUBLE_EQ (p.tempoState.hostBpm, 174.0);
    EXPECT_FLOAT_EQ (p.tempoState.fxTempo, 174.0f);
    EXPECT_TRUE (p.transport.state().playingWithPosition);
    EXPECT_DOUBLE_EQ (p.transport.state().blockStartBeat, 64.0);
    EXPECT_EQ (p.transport.displayNumerator.load(), 6);
    EXPECT_EQ (p.transport.displayDenominator.load(), 8);
    EXPECT_TRUE (p.transport.displayPlaying.load());
    const auto sync = p.syncedFxBlock (512);
    EXPECT_DOUBLE_EQ (sync.bpm, 174.0);
    EXPECT_DOUBLE_EQ (sync.songPositionBeats, 64.0);
    EXPECT_EQ (sync.timeSigNumerator, 6);

    // The host loses its tempo: the rack keeps the last usable one.
    head.info = positionOf ({ 0.0, false, {}, {}, {} });
    runBlocks (p, 1, 512);
    EXPECT_DOUBLE_EQ (p.transport.state().bpm, 120.0);
    EXPECT_FLOAT_EQ (p.tempoState.fxTempo, 174.0f);

    // A note at offset 100 restarts the newest-note clock.
    juce::MidiBuffer notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 100);
    runBlocks (p, 1, 512, &notes);
    EXPECT_DOUBLE_EQ (p.transport.state().secondsSinceNewestNote, -100.0 / 48000.0);
    // head is declared after p and so destroyed first; the processor must not be left with a
    // pointer to it.
    p.setPlayHead (nullptr);
}

TEST (HostTransport, HostTempoSetsTheSyncedDelayTime)
{
    // DELAY alone in the rack, fully wet, no feedback, synced to a quarter
    // note: the echo of a short note arrives one beat after it.
    auto echoOnset = [] (double bpm)
    {
        FenkAudioProcessor p;
        p.setFxBypass (fenkfx::typeDelay, false, nullptr);
        fenktest::setPlain (p, "fxDelay_syncon", 1.0f);
        fenktest::setPlain (p, "fxDelay_syncnum", 1.0f);
        fenktest::setPlain (p, "fxDelay_syncden", 4.0f);
        fenktest::setPlain (p, "fxDelay_mix", 1.0f);
        fenktest::setPlain (p, "fxDelay_feedback", 0.0f);
        TestPlayHead head;
        head.info = positionOf ({ bpm, false, {}, {}, {} });
        p.setPlayHead (&head);
        p.prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        int onset = -1;
        // Looks through about 1.5 s, more than the one beat of 1 s at 60 BPM, and stops at the
        // first sample above the threshold. With no echo the result stays -1, which the ASSERT_GT
        // checks catch.
        for (int done = 0; done < 72000 && onset < 0; done += 512)
        {
            juce::MidiBuffer midi;
            if (done == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 110), 0);
            if (done == 1024)
                midi.addEvent (juce::MidiMessage::noteOff (1, 69), 0);
            p.processBlock (buffer, midi);
            for (int i = 0; i < 512 && onset < 0; ++i)
                if (std::abs (buffer.getSample (0, i)) > 1.0e-3f)
                    onset = done + i;
        }
        p.setPlayHead (nullptr);
        return onset;
    };

    const int at120 = echoOnset (120.0);
    const int at60 = echoOnset (60.0);
    ASSERT_GT (at120, 0);
    ASSERT_GT (at60, 0);
    // One beat: 24000 samples at 120 BPM, 48000 at 60 BPM.
    EXPECT_NEAR (at120, 24000, 600);
    // What the note's attack adds to both onsets cancels in the difference, so the tolerance can
    // be 100 here against 600 above.
    EXPECT_NEAR (at60 - at120, 24000, 100);
}

TEST (HostTransport, StandaloneTempoSetterClampsStoresAndReachesTheBlock)
{
    fenktest::ScopedUserFolders folders;   // the setter writes the settings file
    // JUCE takes the wrapper type from this setting while a processor is constructed, so it must
    // be in place before p. It is set back right after, so that later processors in the same run
    // are not standalone.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    FenkAudioProcessor p;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    p.prepareToPlay (48000.0, 256);

    for (const auto& [set, used] : { std::pair { 500.0, 300.0 }, { 7.0, 20.0 }, { 93.5, 93.5 }, { nanValue, 120.0 } })
    {
        p.setStandaloneTempo (set);
        EXPECT_DOUBLE_EQ (p.environment.standaloneTempo.load(), used) << set;
        // -1 would come back if nothing had been stored; the value written is the clamped one, not
        // the one passed in.
        EXPECT_DOUBLE_EQ (p.userSettings.getDouble ("standaloneTempo", -1.0), used) << set;
        runBlocks (p, 1, 256);
        EXPECT_DOUBLE_EQ (p.tempoState.hostBpm, used) << set;
        EXPECT_DOUBLE_EQ (p.transport.state().bpm, used) << set;
    }
}
