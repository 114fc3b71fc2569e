/*
 * Plays MIDI through the whole processor block by block and checks the sound, the voice counts and
 * the state left behind. play cuts a run into blocks, asks an Events function for each block's
 * MIDI and collects the left channel, which peakOf and firstAudible then measure; noteAt builds
 * the usual Events function from absolute sample positions. Tests that process audio call
 * prepareToPlay first, since it sets the ramps, counters and buffer sizes that depend on rate and
 * block size. Tests of a single block call processBlock directly after a run of play has started
 * the voices.
 */
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "support/FenkProcessorTestUtils.h"
#include "library/FenkPreviewPattern.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using Events = std::function<void (juce::MidiBuffer&, int blockStart, int blockLength)>;

// Plays total samples through the processor in blocks of `block`, calling
// events for each block's MIDI; returns the left channel.
std::vector<float> play (FenkAudioProcessor& p, int block, int total, const Events& events,
                         bool* allFinite = nullptr, juce::MidiBuffer* lastMidiOut = nullptr)
{
    std::vector<float> out;
    out.reserve ((size_t) total);
    juce::AudioBuffer<float> buffer (2, block);
    bool finite = true;
    for (int done = 0; done < total; done += block)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 are played as 512 and 488.
        const int n = std::min (block, total - done);
        // The memory is reused without clearing, so from the second block on the buffer goes in
        // holding the previous output. The processor has to write every sample anew.
        buffer.setSize (2, n, false, false, true);
        juce::MidiBuffer midi;
        if (events)
            events (midi, done, n);
        p.processBlock (buffer, midi);
        // Both channels are checked, although only the left one is returned.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                finite = finite && std::isfinite (buffer.getSample (ch, i));
        for (int i = 0; i < n; ++i)
            out.push_back (buffer.getSample (0, i));
        // processBlock uses the same buffer for incoming and outgoing MIDI, so what is in it now
        // is what the processor returned.
        if (lastMidiOut != nullptr)
            *lastMidiOut = midi;
    }
    if (allFinite != nullptr)
        *allFinite = finite;
    return out;
}

// A note-on at absolute sample `at` (and its note-off at `off`, if not -1).
Events noteAt (int note, int at, int off = -1)
{
    // Captured by value, as the function outlives this call. Each block covers start up to but not
    // including start + n, so an event falls into exactly one block: with blocks of 512, sample
    // 1061 becomes offset 37 of the block at 1024. An off of -1 lies before every block and sends
    // nothing.
    return [=] (juce::MidiBuffer& midi, int start, int n)
    {
        if (at >= start && at < start + n)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), at - start);
        if (off >= start && off < start + n)
            midi.addEvent (juce::MidiMessage::noteOff (1, note), off - start);
    };
}

float peakOf (const std::vector<float>& x, size_t from = 0, size_t to = std::numeric_limits<size_t>::max())
{
    // The range leaves out to and is cut at the end of the data; an empty range gives 0. std::max
    // keeps m when compared with a NaN, so a NaN does not show in the peak and callers need the
    // separate finite flag.
    float m = 0.0f;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        m = std::max (m, std::abs (x[i]));
    return m;
}

int firstAudible (const std::vector<float>& x, float threshold = 1.0e-4f)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs (x[i]) > threshold)
            return (int) i;
    // Tells a silent run apart from a sound at sample 0.
    return -1;
}
} // namespace

TEST (AudioCallback, PrepareSizesRampsCountersAndBuffers)
{
    FenkAudioProcessor p;
    p.prepareToPlay (48000.0, 128);
    // At 48 kHz these lengths are 20 ms for the gain ramp, 2 s for the idle limit, 60 ms for the
    // idle refresh and 25 ms for the table crossfade.
    EXPECT_EQ (p.outputStage.gainRampLength(), 960);
    EXPECT_EQ (p.blockRun.idleLimit, 96000);
    EXPECT_EQ (p.blockRun.idleRefreshInterval, 2880);
    EXPECT_EQ (p.blockRun.idleRefreshCount, 2880);
    EXPECT_FLOAT_EQ (p.blockRun.tableCrossfadeStep, 1.0f / 1200.0f);
    // The work buffers have a floor of 8192 samples, far above the block of 128. The second
    // prepareToPlay shows that a block above the floor sets the length itself.
    EXPECT_EQ (p.blockRun.workLength, 8192);
    EXPECT_EQ (p.outputStage.workLength(), 8192);
    // The coefficient of a one-pole filter with its corner at 3 Hz, about 0.99961 at this rate.
    EXPECT_NEAR (p.outputStage.dcCoefficient(), std::exp (-2.0 * 3.14159265358979 * 3.0 / 48000.0), 1.0e-7);
    EXPECT_EQ (p.getLatencySamples(), 197);

    p.prepareToPlay (48000.0, 10000);
    EXPECT_EQ (p.blockRun.workLength, 10000);
    EXPECT_EQ (p.outputStage.workLength(), 10000);

    // Preparing the same processor again must also update the reported latency, which depends on
    // the rate.
    p.prepareToPlay (44100.0, 512);
    EXPECT_EQ (p.getLatencySamples(), 191);

    // MPE channel records: 2 semitones on channel 1, 48 on the members.
    EXPECT_FLOAT_EQ (p.notes.mpeChannel (1).bendRange, 2.0f);
    EXPECT_FLOAT_EQ (p.notes.mpeChannel (2).bendRange, 48.0f);
    EXPECT_FLOAT_EQ (p.notes.mpeChannel (16).bendRange, 48.0f);
}

TEST (AudioCallback, NonPositiveRateNeitherCrashesNorProducesNonFinite)
{
    FenkAudioProcessor p;
    p.prepareToPlay (0.0, 64);
    EXPECT_EQ (p.outputStage.gainRampLength(), 0);
    // Starts as false, so the check passes only if play has really run and reported.
    bool finite = false;
    play (p, 64, 640, noteAt (60, 0), &finite);
    EXPECT_TRUE (finite);
}

TEST (AudioCallback, LayoutsMonoOrStereoAcceptedSurroundRefused)
{
    FenkAudioProcessor p;
    using Set = juce::AudioChannelSet;
    auto layout = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::disabled(), Set::stereo())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::disabled(), Set::mono())));
    // The input need not match the output: none, mono and stereo are each accepted beside a stereo
    // output.
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::disabled(), Set::create5point1())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::create5point1(), Set::stereo())));
}

// A played note is audible and finite at every rate and at awkward block
// sizes, silent before it starts, and dies away after its release.
TEST (AudioCallback, NoteSoundsAtEveryRateAndBlockSize)
{
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    const int blocks[] = { 1, 17, 512 };
    for (double rate : rates)
        for (int block : blocks)
        {
            if (block == 1 && rate > 48000.0)
                continue; // single-sample blocks are covered at the lower rates
            SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (block));
            FenkAudioProcessor p;
            p.prepareToPlay (rate, block);
            // The note starts at 10 ms and is released at 250 ms. At 48 kHz that is sample 480 to
            // 12000 of 57600.
            const int start = (int) (0.01 * rate);
            const int off = (int) (0.25 * rate);
            const int total = (int) (1.2 * rate);
            bool finite = false;
            const auto out = play (p, block, total, noteAt (69, start, off), &finite);
            EXPECT_TRUE (finite);
            // Exactly zero, not merely quiet: before the first note the processor must add no
            // noise or offset.
            EXPECT_EQ (peakOf (out, 0, (size_t) start), 0.0f);
            EXPECT_GT (peakOf (out, (size_t) start, (size_t) off), 0.01f);
            // Looks at the last 100 ms, which begin 0.85 s after the release.
            EXPECT_LT (peakOf (out, (size_t) (total - (int) (0.1 * rate))), 1.0e-3f);
        }
}

// Voices render up to each event's sample: a note starting 37 samples later
// in the block is heard 37 samples later.
TEST (AudioCallback, NotesStartAtTheirSampleInTheBlock)
{
    int onset[2] {};
    for (int k = 0; k < 2; ++k)
    {
        FenkAudioProcessor p;
        p.prepareToPlay (48000.0, 512);
        // 1024 is the first sample of the third block, so the two notes differ only in their
        // offset inside the same block.
        const int at = 1024 + (k == 0 ? 0 : 37);
        onset[k] = firstAudible (play (p, 512, 4096, noteAt (69, at)));
    }
    // The processor's latency delays the sound past the event. It is the same in both runs, so it
    // drops out of the difference.
    ASSERT_GT (onset[0], 1024);
    EXPECT_EQ (onset[1] - onset[0], 37);
}

TEST (AudioCallback, EventOffsetsOutsideTheBlockAreClamped)
{
    FenkAudioProcessor p;
    p.prepareToPlay (48000.0, 64);
    bool finite = false;
    const auto out = play (p, 64, 9600, [] (juce::MidiBuffer& midi, int start, int)
    {
        if (start == 0)
        {
            // Both offsets lie outside a block of 64 samples. The notes have to sound all the
            // same, and as neither is released, two voices are still counted at the end.
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), -50);
            midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 5000);
        }
    }, &finite);
    EXPECT_TRUE (finite);
    EXPECT_GT (peakOf (out), 0.01f);
    EXPECT_EQ (p.voicePool.countSounding(), 2);

    // A buffer without samples must be accepted, and the stored block length is then held at 1.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p.processBlock (empty, midi);
    EXPECT_EQ (p.blockRun.blockLength, 1);
}

TEST (AudioCallback, AllSoundOffStopsEveryVoiceMidBlock)
{
    FenkAudioProcessor p;
    p.prepareToPlay (48000.0, 480);
    play (p, 480, 4800, noteAt (60, 0));
    ASSERT_GT (p.voicePool.countSounding(), 0);
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    // Sent at sample 100 of 480. The voices have to be gone when the block ends, without a release
    // that runs on.
    midi.addEvent (juce::MidiMessage::allSoundOff (1), 100);
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.voicePool.countSounding(), 0);
}

TEST (AudioCallback, AllNotesOffReleasesTheVoices)
{
    FenkAudioProcessor p;
    p.prepareToPlay (48000.0, 480);
    play (p, 480, 4800, noteAt (60, 0));
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    p.processBlock (buffer, midi);
    // Here the voices may fade out, unlike after all-sound-off, so the test plays one more second
    // and measures only its last 100 ms.
    const auto tail = play (p, 480, 48000, nullptr);
    EXPECT_LT (peakOf (tail, tail.size() - 4800), 1.0e-3f);
}

TEST (AudioCallback, ControllersAndMpeReachTheirTables)
{
    FenkAudioProcessor p;
    p.environment.mpeInput = true;
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Controllers 101 and 100 at 0 select the pitch bend range on channel 2, and controller 6 then
    // sets it to 24 semitones.
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 101, 0), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 100, 0), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 6, 24), 0);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 127), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 0);
    midi.addEvent (juce::MidiMessage::pitchWheel (3, 0), 0);
    p.processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (p.notes.mpeChannel (2).bendRange, 24.0f);
    // The highest wheel value is 8191 / 8192, just below 1, hence the tolerance; the lowest is
    // exactly -1. Target values are read so that the smoothing ramps play no part.
    EXPECT_NEAR (p.midiIntake.pitchBend.getTargetValue(), 1.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (p.midiIntake.controllers[74].getTargetValue(), 1.0f);
    // The tables count channels from 0. Controller 74 on channel 1 goes to the controller table
    // and not to that channel's timbre, while on channel 2 it sets mpeTimbre[1].
    EXPECT_FLOAT_EQ (p.midiIntake.mpeTimbre[0].getTargetValue(), 0.0f);
    EXPECT_FLOAT_EQ (p.midiIntake.modWheel.getTargetValue(), 1.0f);
    EXPECT_FLOAT_EQ (p.midiIntake.controllers[1].getTargetValue(), 1.0f);
    EXPECT_FLOAT_EQ (p.midiIntake.mpeBend[2].getTargetValue(), -1.0f);

    midi.clear();
    // The selection made in the previous block still holds, so controller 38 alone adds the
    // fraction: 64 / 128 of a semitone makes 24.5.
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 38, 64), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 74, 127), 0);
    p.processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (p.notes.mpeChannel (2).bendRange, 24.5f);
    EXPECT_FLOAT_EQ (p.midiIntake.mpeTimbre[1].getTargetValue(), 1.0f);
    EXPECT_FLOAT_EQ (p.midiIntake.controllers[74].getTargetValue(), 1.0f); // still channel 1's value
}

TEST (AudioCallback, NoteCaptureRecordsPlayedNotesAtAbsolutePositions)
{
    FenkAudioProcessor p;
    p.prepareToPlay (48000.0, 100);
    play (p, 100, 1000, [] (juce::MidiBuffer& midi, int start, int)
    {
        if (start == 300)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 7);
            midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 0), 9); // a note-off
            midi.addEvent (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 64), 500); // clamped to the block end
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 20);   // no note: not recorded
        }
    });
    const auto events = FenkNoteCapture::snapshot (p.noteCapture);
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].note, 60);
    EXPECT_EQ (events[0].velocity, 90);
    // A position is the block's start plus the offset: 300 + 7. The late note-off is cut to the
    // block's end, 300 + 100 = 400.
    EXPECT_EQ (events[0].position, 307);
    EXPECT_TRUE (events[0].isNoteOn());
    EXPECT_EQ (events[1].note, 62);
    EXPECT_EQ (events[1].velocity, 0);
    EXPECT_EQ (events[1].position, 309);
    EXPECT_FALSE (events[1].isNoteOn());
    EXPECT_EQ (events[2].velocity, 0);   // a note-off's velocity is not kept
    EXPECT_EQ (events[2].position, 400);
    EXPECT_EQ (p.blockRun.sampleCounter.load(), 1000);
    // The change counter must be even once no block is being written.
    EXPECT_EQ (p.noteCapture.changes() % 2u, 0u);
}

// The capture holds what was played, never the preset preview's or PLAY's
// notes; the save dialog turns it into an audition pattern.
TEST (AudioCallback, NoteCaptureKeepsTheLast256PlayedNotesOnly)
{
    FenkAudioProcessor p;
    p.prepareToPlay (48000.0, 480);
    fenktest::setPlain (p, "play_on", 1.0f);
    ASSERT_TRUE (p.setPreviewSequence ({ { 72, 0, 240, 100 } }, true));
    // The preview plays a note of its own, and nothing is captured.
    play (p, 480, 480, {});
    EXPECT_TRUE (p.isAnyVoiceActive());
    EXPECT_EQ (p.noteCapture.validCount(), 0);

    // 150 notes of 20 samples each, one pair per block: 300 events.
    play (p, 480, 480 * 150, [] (juce::MidiBuffer& midi, int start, int)
    {
        // The notes run from 30 to 69, so 72 can come only from the preview. The velocity stays
        // between 1 and 100, as 0 would turn the note-on into a note-off.
        const int k = start / 480;
        midi.addEvent (juce::MidiMessage::noteOn (1, 30 + k % 40, (juce::uint8) (1 + k % 100)), 10);
        midi.addEvent (juce::MidiMessage::noteOff (1, 30 + k % 40), 30);
    });
    // 300 events go into room for 256, so the first 44 are dropped. Each block adds two, which
    // makes event 44 the first of block 22.
    EXPECT_EQ (p.noteCapture.validCount(), 256);
    const auto events = FenkNoteCapture::snapshot (p.noteCapture);
    ASSERT_EQ (events.size(), 256u);
    // The oldest kept is event 44: the note-on of block 22.
    EXPECT_EQ (events.front().position, 480 + 22 * 480 + 10);   // after the preview block
    EXPECT_TRUE (events.front().isNoteOn());
    EXPECT_EQ (events.back().position, 480 + 149 * 480 + 30);
    for (const auto& e : events)
        EXPECT_NE (e.note, 72);   // the preview's note joined after the capture

    const auto now = p.blockRun.sampleCounter.load();
    const auto pattern = FenkPreviewPattern::fromCapturedNotes (p.noteCapture, now, 48000.0, 120.0,
                                                                FenkPreviewPattern::captureWindowFor (48000.0));
    ASSERT_FALSE (pattern.notes.empty());
    // 480 samples at 120 BPM and 48 kHz are 9.6 ticks; each note lasts 20
    // samples, the shortest length of one tick.
    EXPECT_EQ (pattern.notes[0].note, 30 + 22 % 40);
    // Ticks count from the first captured note, not from the start of the capture window.
    EXPECT_EQ (pattern.notes[0].startTick, 0);
    EXPECT_EQ (pattern.notes[0].lengthTicks, 1);
    EXPECT_EQ (pattern.notes[0].velocity, 1 + 22 % 100);
    EXPECT_EQ (pattern.notes[1].note, 30 + 23 % 40);
    // The next note-on comes 480 samples later, and its 9.6 ticks are rounded to 10.
    EXPECT_EQ (pattern.notes[1].startTick, 10);
}

TEST (AudioCallback, ShownVoicePeakHoldsForAThirdOfASecond)
{
    FenkMidiIntake intake;
    // At 1000 Hz a block of 10 samples lasts 10 ms, so the 30 blocks expected below are a hold of
    // 300 ms. Then the shown value drops straight to the current 2.
    intake.prepare (1000.0);
    intake.voicesSounding = 8;
    intake.finishVoicePeak (10);
    EXPECT_EQ (intake.shownVoicePeak.load(), 8);
    int blocks = 0;
    do
    {
        intake.voicesSounding = 2;
        intake.finishVoicePeak (10);
        ++blocks;
    } while (intake.shownVoicePeak.load() == 8 && blocks < 100);
    // The limit of 100 blocks ends the loop even if the peak is held for good, and this check then
    // fails.
    EXPECT_EQ (blocks, 30);
    EXPECT_EQ (intake.shownVoicePeak.load(), 2);
}

// A non-finite voice sum: that block is silent, every voice stops and the
// counter rises; the next block is clean.
TEST (AudioCallback, NonFiniteVoiceSumSilencesTheBlockAndStopsTheVoices)
{
    FenkAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    play (p, 256, 4096, noteAt (60, 0));
    ASSERT_GT (p.voicePool.countSounding(), 0);
    // Both the gain and its target are set, so a ramp towards a finite target cannot repair the
    // value before the block is mixed.
    for (int i = 0; i < p.voicePool.count(); ++i)
        if (p.voicePool[i].isActive())
            p.voicePool[i].gain = p.voicePool[i].gainTarget = std::numeric_limits<float>::quiet_NaN();

    const auto before = p.outputStage.nonFiniteCount.load();
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    // The count goes up once for the whole block, not for each bad sample.
    EXPECT_EQ (p.outputStage.nonFiniteCount.load(), before + 1);
    EXPECT_EQ (p.voicePool.countSounding(), 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));

    bool finite = false;
    // A NaN that got into a filter or another feedback path would stay there, so a new note must
    // play cleanly and leave the count as it was.
    play (p, 256, 2048, noteAt (64, 0), &finite);
    EXPECT_TRUE (finite);
    EXPECT_EQ (p.outputStage.nonFiniteCount.load(), before + 1);
}

TEST (AudioCallback, ReturnedMidiIsEmptyWithoutPlayMidiOut)
{
    FenkAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    juce::MidiBuffer out;
    // The note-on at sample 3 enters through the same buffer that is returned, so the processor
    // has to remove it.
    play (p, 256, 256, noteAt (60, 3), nullptr, &out);
    EXPECT_TRUE (out.isEmpty());
}

TEST (AudioCallback, HeldChordStaysFiniteAndBelowTheLimiterCeiling)
{
    FenkAudioProcessor p;
    p.setPostBypass (3, false, nullptr); // the limiter on
    p.prepareToPlay (48000.0, 512);
    bool finite = false;
    const auto out = play (p, 512, 48000 * 2, [] (juce::MidiBuffer& midi, int start, int)
    {
        // Eight notes from 48 to 69 at full velocity, one sample apart and never released, to
        // drive the limiter hard for two seconds.
        if (start == 0)
            for (int k = 0; k < 8; ++k)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 3 * k, (juce::uint8) 127), k);
    }, &finite);
    EXPECT_TRUE (finite);
    EXPECT_GT (peakOf (out), 0.01f);
    // A ceiling of -0.3 dB is a gain of about 0.966. The check above it makes sure that silence
    // does not pass as limited sound.
    EXPECT_LE (peakOf (out), std::pow (10.0f, -0.3f / 20.0f) + 1.0e-3f); // the default ceiling
}
