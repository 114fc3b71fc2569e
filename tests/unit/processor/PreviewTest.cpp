/*
 * Checks the two kinds of preview: an audio clip made from a sample file or wavetable, and a short
 * note sequence played through the synthesizer's voices. Clips are loaded into the processor first
 * and started by a separate call, then rendered block by block with no MIDI, so whatever sounds is
 * the preview. The sequencer is mostly driven on its own, with tempo and block length passed in,
 * so that event offsets can be compared to the exact sample. Test files hold constant levels,
 * which makes gain, length and channel order easy to compute.
 */
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkPreviewSequencer.h"
#include "support/FenkTestUtils.h"

#include <cmath>

namespace
{
using Note = FenkPreviewSequencer::Note;

// A WAV file of `seconds` at `rate` whose every sample is `value` (or a sine).
juce::File writeWav (const juce::File& file, double rate, int channels, double seconds, float value)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> out (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (out.get(), rate, (unsigned int) channels, 24, {}, 0));
    EXPECT_NE (writer, nullptr);
    // A successfully created writer owns the stream and deletes it, so the unique_ptr must let go
    // or the stream would be deleted twice.
    out.release();
    juce::AudioBuffer<float> audio (channels, (int) (rate * seconds));
    // The second channel gets the negated value, so swapped or summed channels would show up in
    // the checks.
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (audio.getWritePointer (ch), ch == 0 ? value : -value, audio.getNumSamples());
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

struct PreviewFixture
{
    PreviewFixture (double rate = 44100.0, int blockSize = 512) : block (blockSize), buffer (2, blockSize)
    {
        p.prepareToPlay (rate, blockSize);
    }

    // The preview's share of one block: with no notes the synthesizer is silent.
    juce::AudioBuffer<float>& render()
    {
        midi.clear();
        buffer.clear();
        p.processBlock (buffer, midi);
        return buffer;
    }

    // Samples whose left channel is not silent over `blocks` blocks.
    int soundingSamples (int blocks)
    {
        // The threshold of 1.0e-4 keeps tiny residues from counting as sound.
        int count = 0;
        for (int b = 0; b < blocks; ++b)
        {
            const auto& out = render();
            for (int i = 0; i < out.getNumSamples(); ++i)
                count += std::abs (out.getSample (0, i)) > 1.0e-4f ? 1 : 0;
        }
        return count;
    }

    FenkAudioProcessor p;
    int block;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

// The events of one sequencer step as (offset, note, on).
struct Event { int offset; int note; bool on; };
std::vector<Event> step (FenkPreviewSequencer& s, juce::MidiBuffer& midi, int n, double rate, double bpm)
{
    s.process (midi, n, rate, bpm);
    std::vector<Event> events;
    for (const auto m : midi)
        if (m.getMessage().isNoteOnOrOff())
            events.push_back ({ m.samplePosition, m.getMessage().getNoteNumber(), m.getMessage().isNoteOn() });
    // The buffer must be empty for the next call: the sequencer takes a note-on it finds there for
    // a key the user plays and stops.
    midi.clear();
    return events;
}
} // namespace

TEST (SamplePreview, PlaysResampledAtPreviewGainAndStops)
{
    fenktest::TempFolder temp;
    PreviewFixture f (44100.0, 512);
    // A 48 kHz mono file of 0.1 s on a 44.1 kHz device: 4410 device samples.
    ASSERT_TRUE (f.p.previewSampleFile (writeWav (temp.folder.getChildFile ("mono.wav"), 48000.0, 1, 0.1, 0.5f)));
    EXPECT_EQ (f.soundingSamples (4), 0);   // loading alone does not start it

    ASSERT_TRUE (f.p.startPreview());
    const auto& first = f.render();
    // The preview gain is 0.9: 0.5 in the file comes out as 0.45.
    EXPECT_NEAR (first.getSample (0, 100), 0.45f, 1.0e-3f);
    EXPECT_NEAR (first.getSample (1, 100), 0.45f, 1.0e-3f);   // mono on both channels
    // The block rendered above counts as 512 sounding samples. Twenty more blocks are 10240
    // samples, well past the end of the clip, and the tolerance of 3 leaves room for the
    // resampler's edges.
    const int sounding = 512 + f.soundingSamples (20);
    EXPECT_NEAR (sounding, 4410, 3);
    EXPECT_FALSE (f.p.previewPlayer.isPlaying());

    // Started again it plays from the start; a stop silences it at once.
    ASSERT_TRUE (f.p.startPreview());
    EXPECT_GT (f.soundingSamples (1), 500);
    f.p.stopPreview();
    EXPECT_EQ (f.soundingSamples (2), 0);
    // Running to its end left the clip startable, as shown above, but a stop does not: a preview
    // has to be loaded again first.
    EXPECT_FALSE (f.p.startPreview());
}

TEST (SamplePreview, StereoFileKeepsItsChannelsAndABadFileStopsThePreview)
{
    fenktest::TempFolder temp;
    PreviewFixture f;
    ASSERT_TRUE (f.p.previewSampleFile (writeWav (temp.folder.getChildFile ("st.wav"), 44100.0, 2, 1.0, 0.5f)));
    ASSERT_TRUE (f.p.startPreview());
    const auto& out = f.render();
    EXPECT_NEAR (out.getSample (0, 10), 0.45f, 1.0e-3f);
    EXPECT_NEAR (out.getSample (1, 10), -0.45f, 1.0e-3f);

    const auto junk = temp.folder.getChildFile ("junk.wav");
    ASSERT_TRUE (junk.replaceWithText ("RIFF....WAVEfmt this is no audio"));
    // The one-second clip is still playing when the junk file fails to load, so the silence shows
    // that a failed load also stops what was sounding.
    for (const auto& bad : { junk, temp.folder.getChildFile ("missing.wav") })
    {
        EXPECT_FALSE (f.p.previewSampleFile (bad));
        EXPECT_FALSE (f.p.previewPlayer.hasClip());
        EXPECT_EQ (f.soundingSamples (2), 0);
    }
}

TEST (SamplePreview, WavetablePreviewSweepsOnceAndReplacesTheOldClip)
{
    PreviewFixture f;
    // The hook supplies four sine frames without touching the path, so no such file needs to
    // exist. Its return value is the frame count, and 0 means that loading failed.
    f.p.stateHooks.loadWavetableFrames = [] (const juce::File&, std::vector<std::vector<float>>& frames)
    {
        frames.assign (4, std::vector<float> (2048));
        for (auto& frame : frames)
            for (int i = 0; i < 2048; ++i)
                frame[(size_t) i] = std::sin (juce::MathConstants<float>::twoPi * (float) i / 2048.0f);
        return 4;
    };
    ASSERT_TRUE (f.p.previewWavetable (juce::File ("/any.wav")));
    ASSERT_TRUE (f.p.startPreview());
    // Four blocks are 2048 samples; the margin allows for those near the sine's zero crossings,
    // which fall below the threshold.
    EXPECT_EQ (f.soundingSamples (4) > 1800, true);
    ASSERT_TRUE (f.p.previewWavetable (juce::File ("/any.wav")));   // the second replaces the first
    ASSERT_TRUE (f.p.startPreview());
    // One 2.5-second sweep, then silence.
    EXPECT_GT (f.soundingSamples ((int) (2.0 * 44100 / 512)), 80000);
    // 172 blocks, 88064 samples, have played. Another 86 reach 132096, beyond the 110250 samples
    // of a 2.5-second sweep.
    f.soundingSamples ((int) (1.0 * 44100 / 512));
    EXPECT_EQ (f.soundingSamples (4), 0);

    f.p.stateHooks.loadWavetableFrames = [] (const juce::File&, std::vector<std::vector<float>>&) { return 0; };
    EXPECT_FALSE (f.p.previewWavetable (juce::File ("/none.wav")));
    EXPECT_EQ (f.soundingSamples (2), 0);
}

TEST (PresetPreview, LoopsAtTheSequenceLengthAndStopsAfterAMinute)
{
    FenkPreviewSequencer s;
    juce::MidiBuffer midi;
    // One note per beat over 4 beats: 1920 ticks, 96000 samples at 120 BPM and 48 kHz.
    ASSERT_TRUE (s.setSequence ({ { 60, 0, 240, 100 }, { 64, 480, 240, 90 }, { 67, 960, 240, 80 }, { 72, 1200, 240, 70 } },
                                true, 120.0));
    std::vector<juce::int64> onsOf60;
    juce::int64 clock = 0;
    const int n = 1000;
    // The 61-second limit ends the loop even if the sequence never stops by itself.
    while (clock < 48000 * 61)
    {
        // A host tempo of 0 means none is known, so the sequence's own 120 BPM applies.
        for (const auto& e : step (s, midi, n, 48000.0, 0.0))
            if (e.on && e.note == 60)
                onsOf60.push_back (clock + e.offset);
        clock += n;
        if (! s.isRunning())
            break;
    }
    ASSERT_GE (onsOf60.size(), 3u);
    // The last note ends at tick 1440, three beats in, yet the loop lasts four: 4 beats of 24000
    // samples.
    EXPECT_EQ (onsOf60[1] - onsOf60[0], 96000);
    EXPECT_EQ (onsOf60[2] - onsOf60[1], 96000);
    EXPECT_FALSE (s.isRunning());
    EXPECT_NEAR ((double) clock, 48000.0 * 60, n);
}

TEST (PresetPreview, HostTempoWinsAndAPlayedKeyStopsTheNotes)
{
    FenkPreviewSequencer s;
    juce::MidiBuffer midi;
    // At the sequence's own 200 BPM the second note would come at 14400, so 32000 can only stem
    // from the host tempo.
    ASSERT_TRUE (s.setSequence ({ { 60, 0, 480, 100 }, { 62, 480, 480, 100 } }, false, 200.0));
    // At 90 BPM and 48 kHz a beat is 32000 samples.
    int secondOn = -1;
    for (int b = 0; b < 40 && secondOn < 0; ++b)
        for (const auto& e : step (s, midi, 1000, 48000.0, 90.0))
            if (e.on && e.note == 62)
                secondOn = b * 1000 + e.offset;
    EXPECT_EQ (secondOn, 32000);

    // The user plays a key: every preview note ends at the block start.
    midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90), 300);
    // The key arrives at sample 300, but the note-off for 62 must be at 0, ahead of it.
    s.process (midi, 1000, 48000.0, 90.0);
    bool offFor62 = false;
    for (const auto m : midi)
        if (m.getMessage().isNoteOff() && m.getMessage().getNoteNumber() == 62)
            offFor62 = m.samplePosition == 0;
    midi.clear();
    EXPECT_TRUE (offFor62);
    EXPECT_FALSE (s.isRunning());
}

TEST (PresetPreview, EndsWithItsNoteOffsAndEmptyPatternsDoNothing)
{
    FenkPreviewSequencer s;
    juce::MidiBuffer midi;
    // A held note at the end of a non-looping pattern is released in the last block.
    ASSERT_TRUE (s.setSequence ({ { 50, 0, 5000, 100 } }, false));
    int offs = 0;
    // The first pass does not ask isRunning, because process has not seen the sequence yet. The
    // 5000 ticks last about 5.2 seconds at 120 BPM, and 1000 blocks give 11.6.
    for (int b = 0; b < 1000 && (b == 0 || s.isRunning()); ++b)
        for (const auto& e : step (s, midi, 512, 44100.0, 120.0))
            offs += e.on ? 0 : 1;
    EXPECT_FALSE (s.isRunning());
    EXPECT_GE (offs, 1);

    // An empty sequence is accepted, but it yields no events even when asked to loop.
    ASSERT_TRUE (s.setSequence ({}, true));
    EXPECT_TRUE (step (s, midi, 512, 44100.0, 120.0).empty());
    EXPECT_TRUE (step (s, midi, 512, 44100.0, 120.0).empty());

    // Stop request, and a new pattern replacing one that plays.
    ASSERT_TRUE (s.setSequence ({ { 60, 0, 100000, 100 } }, true));
    EXPECT_EQ (step (s, midi, 512, 44100.0, 120.0).size(), 1u);
    s.requestStop();
    // The request takes effect in the next process call, which sends the note-off for the sounding
    // note and ends the run.
    const auto stopped = step (s, midi, 512, 44100.0, 120.0);
    ASSERT_EQ (stopped.size(), 1u);
    EXPECT_FALSE (stopped[0].on);
    EXPECT_FALSE (s.isRunning());
}

TEST (PresetPreview, ProcessorPlaysThePatternThroughItsVoices)
{
    PreviewFixture f;
    ASSERT_TRUE (f.p.setPreviewSequence ({ { 60, 0, 960, 110 } }, false));
    float peak = 0.0f;
    // The peak is gathered over 40 blocks because a voice's attack may leave the first ones quiet.
    for (int b = 0; b < 40; ++b)
        peak = juce::jmax (peak, f.render().getMagnitude (0, 0, f.block));
    EXPECT_GT (peak, 0.01f);
    EXPECT_TRUE (fenktest::allFinite (f.buffer));
}
