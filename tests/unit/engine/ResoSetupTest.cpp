/*
 * Checks how a voice's RESO filters are set up: the parameter record made from the block's values
 * and the per-voice sums, the strike that starts a bank ringing, the refresh timing and the
 * clearing of channel states. Each case builds a new voice and input record, changes a few inputs
 * and reads back the record or the voice's banks and channels. Setting up a filter uses up that
 * filter's armed strike, so the strike tests depend on the order of their calls. The four channels
 * are indexed as 2 * filter + channel: 0 and 1 belong to the first filter, 2 and 3 to the second.
 */
#include <gtest/gtest.h>
#include "engine/FenkResoSetup.h"
#include "engine/FenkVoice.h"

#include <cmath>
#include <memory>

namespace
{
// Starts with both strikes armed and the stamp at 77, which the seed check below expects. The
// anchor is a key number: 60 gives 261.63 Hz.
struct SetupFixture
{
    SetupFixture()
    {
        voice->stamp = 77;
        for (auto& s : voice->resoStrikes)
        {
            s.armed = true;
            s.seed = voice->stamp;
        }
        in.sampleRate = 48000.0;
        in.frequency = 440.0;
        in.anchor = 60.0f;
    }

    std::unique_ptr<FenkVoice> voice = std::make_unique<FenkVoice>();
    FenkResoSetupInput in;
};
} // namespace

// Tracking scales the distance from the anchor in octaves, so f0 = anchor x (frequency /
// anchor)^keytrack. At 0.5 that is the geometric mean, about 339.3 Hz for 440 Hz; at 2, one octave
// above the anchor becomes two.
TEST (ResoSetup, FundamentalFollowsTheKeyByTheTrackingAmount)
{
    const double anchor = 440.0 * std::exp2 ((60.0 - 69.0) / 12.0); // 261.63 Hz
    const struct { float keytrack; double frequency, f0; } cases[] = {
        { 0.0f, 440.0, anchor },
        { 1.0f, 440.0, 440.0 },
        { 0.5f, 440.0, std::sqrt (anchor * 440.0) },
        { 1.0f, 110.0, 110.0 },
        { 2.0f, anchor * 2.0, anchor * 4.0 },
    };
    for (const auto& c : cases)
    {
        SetupFixture f;
        f.in.keytrack = c.keytrack;
        f.in.frequency = c.frequency;
        const auto p = fenkreso::makeResoParams (*f.voice, f.in);
        EXPECT_NEAR (p.f0, c.f0, 1.0e-4 * c.f0) << c.keytrack << " " << c.frequency;
        // The note frequency stays the played one whatever the tracking does to f0.
        EXPECT_FLOAT_EQ (p.noteFrequency, (float) c.frequency);
        EXPECT_EQ (p.seed, 77);
    }
}

TEST (ResoSetup, RecordTakesTheCutoffSumsAndChannels)
{
    SetupFixture f;
    f.in.normalisedCutoff = 1.0f;
    EXPECT_FLOAT_EQ (fenkreso::makeResoParams (*f.voice, f.in).cutoff, 20000.0f);
    // At 48000 Hz, 0.49 of the rate is 23520, so the 20000 Hz ceiling decides; here the rate's own
    // limit, 10804.5 Hz, is lower and takes over.
    f.in.sampleRate = 22050.0;
    EXPECT_FLOAT_EQ (fenkreso::makeResoParams (*f.voice, f.in).cutoff, (float) (0.49 * 22050.0));
    f.in.normalisedCutoff = -0.5f;
    EXPECT_FLOAT_EQ (fenkreso::makeResoParams (*f.voice, f.in).cutoff, 20.0f);

    // Block values plus per-voice sums, clamped; spread only with two channels.
    f.in.block.inharmonicity = 0.8f;
    // The sums are made to leave the range: 0.8 + 0.5 is held at 1 and, below, 0.2 - 0.5 at 0,
    // while the mix's 0.7 + 0.1 passes unchanged.
    f.in.sums.inharm = 0.5f;
    f.in.block.strikePosition = 0.2f;
    f.in.sums.position = -0.5f;
    f.in.block.spread = 0.6f;
    f.in.block.mix = 0.7f;
    f.in.sums.mix = 0.1f;
    f.in.block.modes = 40;
    auto p = fenkreso::makeResoParams (*f.voice, f.in);
    EXPECT_FLOAT_EQ (p.inharm, 1.0f);
    EXPECT_FLOAT_EQ (p.position, 0.0f);
    EXPECT_FLOAT_EQ (p.spread, 0.0f);
    EXPECT_FLOAT_EQ (p.mix, 0.8f);
    EXPECT_EQ (p.modes, 32);
    f.in.stereo = true;
    EXPECT_FLOAT_EQ (fenkreso::makeResoParams (*f.voice, f.in).spread, 0.6f);
}

TEST (ResoSetup, PendingStrikeFiresOnceWithTheExcitation)
{
    const struct
    {
        float excite, attack;
        double rate;
        int length; // 0: no strike
    } cases[] = {
        { 0.0f, 0.1f, 48000.0, 0 },
        { 0.0005f, 0.1f, 48000.0, 0 },
        { 0.5f, 0.1f, 48000.0, 1685 },  // (0.1 x 0.35 + 0.0001) x 48000 = 1684.8
        { 0.5f, 0.5f, 48000.0, 3365 },  // the attack counts up to 0.2 s
        { 1.0f, 0.0f, 22050.0, 2 },     // 2.2 samples: 2
        { 1.0f, 0.0f, 48000.0, 5 },     // 4.8 samples: 5
    };
    for (const auto& c : cases)
    {
        for (int filter = 0; filter < 2; ++filter)
        {
            SetupFixture f;
            f.in.filter = filter;
            f.in.block.excitation = c.excite;
            f.in.envAttack = c.attack;
            f.in.sampleRate = c.rate;
            fenkreso::setupResoFilter (*f.voice, f.in);
            // The strike is used up even where the excitation is too small to sound, so raising it
            // later in the note fires nothing.
            EXPECT_FALSE (f.voice->resoStrikes[(size_t) filter].armed);
            EXPECT_TRUE (f.voice->resoStrikes[(size_t) (1 - filter)].armed) << "the other filter keeps its strike";
            EXPECT_GT (f.voice->resoBanks[(size_t) filter].activeModes(), 0);
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto& channel = f.voice->resoChannels[(size_t) (2 * filter + ch)];
                EXPECT_EQ (channel.strikeLength, c.length) << c.excite << " " << c.attack;
                if (c.length > 0)
                {
                    EXPECT_FLOAT_EQ (channel.strikeAmplitude, c.excite * c.excite);
                }
                // A strike wakes its channel; without one the channel stays silent.
                EXPECT_EQ (channel.silent, c.length == 0);
            }
            // A later set-up strikes no more.
            f.voice->resoChannels[(size_t) (2 * filter)].strikeLength = 0;
            // The length was zeroed by hand, so a second strike would show as a nonzero length.
            fenkreso::setupResoFilter (*f.voice, f.in);
            EXPECT_EQ (f.voice->resoChannels[(size_t) (2 * filter)].strikeLength, 0);
        }
    }

    // The two filters strike with different noise (seed stamp + filter).
    SetupFixture f;
    f.in.block.excitation = 1.0f;
    fenkreso::setupResoFilter (*f.voice, f.in);
    f.in.filter = 1;
    fenkreso::setupResoFilter (*f.voice, f.in);
    EXPECT_NE (f.voice->resoChannels[0].noiseSeed, f.voice->resoChannels[2].noiseSeed);
    EXPECT_EQ (f.voice->resoChannels[0].noiseSeed, f.voice->resoChannels[1].noiseSeed);
}

TEST (ResoSetup, RefreshFallsEveryEightOrThirtyTwoSamples)
{
    for (bool controlRate : { false, true })
    {
        // A countdown of 0 makes the very first sample due. Over 100 samples that gives 13
        // refreshes at interval 8 (0 to 96) and 4 at interval 32.
        int32_t countdown = 0; // as after note-on
        std::vector<int> due;
        for (int i = 0; i < 100; ++i)
            if (fenkreso::resoRefreshDue (countdown, controlRate))
                due.push_back (i);
        const int interval = controlRate ? 32 : 8;
        ASSERT_FALSE (due.empty());
        for (size_t n = 0; n < due.size(); ++n)
            EXPECT_EQ (due[n], (int) n * interval);
        EXPECT_EQ ((int) due.size(), (99 / interval) + 1);
    }
}

TEST (ResoSetup, FilterResetsClearTheirOwnResoStates)
{
    SetupFixture f;
    auto& v = *f.voice;
    auto ring = [&v]
    {
        for (auto& c : v.resoChannels)
        {
            FenkResoBank::strike (c, 0.5f, 10, 1);
            c.s1[0] = 0.25f;
        }
    };
    ring();
    v.clearFilter1Channels();
    EXPECT_TRUE (v.resoChannels[0].silent && v.resoChannels[1].silent);
    EXPECT_EQ (v.resoChannels[0].s1[0], 0.0f);
    EXPECT_FALSE (v.resoChannels[2].silent || v.resoChannels[3].silent) << "FILTER 2's states stay";
    // Wakes all four channels again, so that channel 0 still sounding afterwards shows the next
    // reset left it alone.
    ring();
    v.resetFilters();
    EXPECT_TRUE (v.resoChannels[2].silent && v.resoChannels[3].silent);
    EXPECT_EQ (v.resoChannels[3].strikeLength, 0);
    EXPECT_FALSE (v.resoChannels[0].silent) << "filter 1's states stay";
}
