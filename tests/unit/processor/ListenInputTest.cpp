// LISTEN input: the side-chain tone played as a note, its release, a played
// key taking over, the match fade and the status.
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 480;

struct ListenRig
{
    std::unique_ptr<FenkAudioProcessor> p = std::make_unique<FenkAudioProcessor>();
    double phase = 0.0;

    explicit ListenRig (bool sideChainBus = true)
    {
        if (sideChainBus)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.outputBuses.add (juce::AudioChannelSet::stereo());
            layout.inputBuses.add (juce::AudioChannelSet::stereo());
            EXPECT_TRUE (p->setBusesLayout (layout));
        }
        p->prepareToPlay (rate, block);
        p->listenInput.active = true;
        p->listenInput.trackPitch = true;
    }

    // Blocks of a sine of amplitude 0.5 (hz 0: silence), with optional MIDI
    // in the first block.
    void run (float hz, int blocks, juce::MidiBuffer* midi = nullptr)
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer none;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < block; ++i)
            {
                const auto x = hz > 0.0f ? (float) (0.5 * std::sin (phase)) : 0.0f;
                phase += 2.0 * juce::MathConstants<double>::pi * hz / rate;
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            auto& m = (midi != nullptr && b == 0) ? *midi : none;
            p->processBlock (buffer, m);
            m.clear();
        }
    }

    int listenVoices() const
    {
        int count = 0;
        for (int i = 0; i < p->voicePool.count(); ++i)
            if (p->voicePool[i].trackerDriven && p->voicePool[i].isSounding()
                && p->voicePool[i].ampEnv.stage != AhdsrEnvelope::releaseStage)
                ++count;
        return count;
    }
};
} // namespace

TEST (ListenInput, SideChainTonePlaysItsNote)
{
    struct Case { float hz; bool quantize; int note; float shownHz; float cents; };
    const Case cases[] = {
        { 220.0f, false, 57, 220.0f, 5.0f },
        { 224.0f, true, 57, 220.0f, 0.01f },   // +31 cents snaps onto A3
        { 440.0f, false, 69, 440.0f, 5.0f },
    };
    for (const auto& c : cases)
    {
        ListenRig rig;
        rig.p->listenInput.pitchQuantize = c.quantize;
        rig.run (c.hz, 20);
        const auto& rt = rig.p->listenRuntime;
        EXPECT_EQ (rt.listenNote, c.note) << c.hz;
        EXPECT_EQ (rig.listenVoices() > 0, true) << c.hz;
        EXPECT_LT (std::abs (1200.0f * std::log2 (rt.displayHz / c.shownHz)), c.cents) << c.hz;
        EXPECT_EQ (rt.status, 3);
        for (int i = 0; i < rig.p->voicePool.count(); ++i)
            if (rig.p->voicePool[i].trackerDriven)
                EXPECT_NEAR (rig.p->voicePool[i].targetFrequency, rt.displayHz, 0.01);
    }
}

TEST (ListenInput, SilenceReleasesAfterATenthOfASecond)
{
    ListenRig rig;
    rig.run (220.0f, 20);
    ASSERT_EQ (rig.p->listenRuntime.listenNote, 57);
    // 50 ms without input keeps the note.
    rig.run (0.0f, 5);
    EXPECT_EQ (rig.p->listenRuntime.listenNote, 57);
    // Well past 0.1 s (after the tracker's own 30 ms hold) it is released.
    rig.run (0.0f, 20);
    EXPECT_EQ (rig.p->listenRuntime.listenNote, -1);
    EXPECT_EQ (rig.listenVoices(), 0);
    EXPECT_FLOAT_EQ (rig.p->listenRuntime.displayHz, 0.0f);
}

TEST (ListenInput, PlayedKeyTakesOverInTheSameBlock)
{
    ListenRig rig;
    rig.run (220.0f, 20);
    ASSERT_EQ (rig.p->listenRuntime.listenNote, 57);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
    rig.run (220.0f, 1, &midi);
    EXPECT_EQ (rig.p->listenRuntime.listenNote, -1);
    EXPECT_EQ (rig.listenVoices(), 0);
    // While the key is held no LISTEN note starts again.
    rig.run (220.0f, 5);
    EXPECT_EQ (rig.p->listenRuntime.listenNote, -1);
}

TEST (ListenInput, FadeStatusAndMissingInput)
{
    ListenRig rig;
    rig.run (220.0f, 12);
    EXPECT_FLOAT_EQ (rig.p->listenRuntime.matchFade, 1.0f);
    // Off: a 100 ms fade (10 blocks of 480 at 48 kHz); the note goes at once.
    rig.p->listenInput.active = false;
    rig.run (220.0f, 5);
    EXPECT_NEAR (rig.p->listenRuntime.matchFade, 0.5f, 1e-5f);
    EXPECT_EQ (rig.p->listenRuntime.listenNote, -1);
    rig.run (220.0f, 5);
    EXPECT_FLOAT_EQ (rig.p->listenRuntime.matchFade, 0.0f);

    // Pitch following off: no note.
    ListenRig noTrack;
    noTrack.p->listenInput.trackPitch = false;
    noTrack.run (220.0f, 20);
    EXPECT_EQ (noTrack.p->listenRuntime.listenNote, -1);

    // The side-chain bus disabled: listening without input, no note.
    ListenRig noBus (false);
    noBus.run (220.0f, 20);
    EXPECT_EQ (noBus.p->listenRuntime.status, 1);
    EXPECT_EQ (noBus.p->listenRuntime.listenNote, -1);

    // A quiet input (below the tracker's -60 dB) gives status 2 and no note.
    ListenRig quiet;
    quiet.run (0.0f, 20);
    EXPECT_EQ (quiet.p->listenRuntime.status, 2);
    EXPECT_EQ (quiet.p->listenRuntime.listenNote, -1);
}
