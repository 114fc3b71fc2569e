#include <gtest/gtest.h>
#include "engine/FenkLadderResidence.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
using fenkfilter::blockLanes;
using fenkfilter::blockLength;

// The bits of a channel's LADDER state: ladderState and both half-band
// histories with their indices.
bool sameLadderState (const fenkfilter::ChannelState& a, const fenkfilter::ChannelState& b)
{
    auto same = [] (const FenkHalfband2x::History& x, const FenkHalfband2x::History& y)
    {
        return std::memcmp (x.samples.data(), y.samples.data(), sizeof (float) * x.samples.size()) == 0
            && x.writeIndex == y.writeIndex && x.newest == y.newest;
    };
    return std::memcmp (a.ladderState, b.ladderState, sizeof (a.ladderState)) == 0 && same (a.oversampler.up, b.oversampler.up)
        && same (a.oversampler.down, b.oversampler.down);
}

uint32_t bitsOf (float v)
{
    uint32_t u;
    std::memcpy (&u, &v, 4);
    return u;
}

// Voices of a render: the ones sounding, in pool order, go in groups of at
// most `groupSize` lanes through one residence (mine) and through
// processLadderBlock (theirs), with their own tone and cutoff whichever lane
// they take. Between calls voices stop, start at any place in the order
// (every later voice moves one lane or group on), are stolen (their state
// reset after a flush) or run a sample through the one-sample path.
struct Voices
{
    static constexpr int count = 150;
    std::vector<fenkfilter::ChannelState> mine = std::vector<fenkfilter::ChannelState> (count),
                                          theirs = std::vector<fenkfilter::ChannelState> (count);
    std::vector<bool> sounding = std::vector<bool> (count, false);
    fenkfilter::LadderResidence residence;
    std::unique_ptr<fenkfilter::LadderBlock> a = std::make_unique<fenkfilter::LadderBlock>(),
                                             b = std::make_unique<fenkfilter::LadderBlock>();
    int sample = 0;

    static float x (int voice, int i)
    {
        return 0.7f * std::sin (0.013f * (float) (i * (voice % 23 + 1)) + (float) voice) + ((i + voice) % 211 == 0 ? 2.0f : 0.0f);
    }
    static float fc (int voice, int i) { return 200.0f + 97.0f * (float) (voice % 40) + (float) ((i / 300) % 3) * 2500.0f; }

    // One call of `length` samples for every group; `endsEarly` (a voice)
    // stops in its middle.
    void call (int groupSize, int length, int endsEarly = -1)
    {
        std::vector<int> order;
        for (int v = 0; v < count; ++v)
            if (sounding[(size_t) v])
                order.push_back (v);
        for (size_t first = 0; first < order.size(); first += (size_t) groupSize)
        {
            const int lanes = (int) std::min ((size_t) groupSize, order.size() - first);
            fenkfilter::ChannelState* pa[blockLanes];
            fenkfilter::ChannelState* pb[blockLanes];
            int ends[blockLanes];
            for (int k = 0; k < lanes; ++k)
            {
                const int v = order[first + (size_t) k];
                pa[k] = &mine[(size_t) v];
                pb[k] = &theirs[(size_t) v];
                ends[k] = v == endsEarly ? length / 2 : length;
                for (int n = 0; n < length; ++n)
                {
                    a->x[n][k] = b->x[n][k] = x (v, sample + n);
                    a->fc[n][k] = b->fc[n][k] = fc (v, sample + n);
                }
            }
            for (int n = 0; n < length; ++n)
            {
                a->resonance[n] = b->resonance[n] = (sample / 700) % 2 == 0 ? 0.95f : 0.4f;
                a->weight[n] = b->weight[n] = 1.0f;
            }
            residence.process (*a, pa, ends, lanes, length, 1, rate);
            fenkfilter::processLadderBlock (*b, pb, ends, lanes, length, 1, rate);
            for (int k = 0; k < lanes; ++k)
                for (int n = 0; n < ends[k]; ++n)
                    ASSERT_EQ (bitsOf (a->y[n][k]), bitsOf (b->y[n][k]))
                        << "voice " << order[first + (size_t) k] << " lane " << k << " sample " << sample + n;
        }
        if (endsEarly >= 0)
            sounding[(size_t) endsEarly] = false;
        sample += length;
    }

    // One sample of a voice through the one-sample path, on its own state.
    void oneSample (int v)
    {
        residence.flush();
        for (auto* states : { &mine, &theirs })
            fenkfilter::processFilterSample ((*states)[(size_t) v], x (v, sample), fenkfilter::ladder, 1, 1, 1, fc (v, sample), 0.5f,
                                             0.9f, fenkfilter::dampingForResonance (0.9f), rate, nullptr);
    }

    void expectSameStates()
    {
        for (int v = 0; v < count; ++v)
            ASSERT_TRUE (sameLadderState (mine[(size_t) v], theirs[(size_t) v])) << "voice " << v;
    }
};
} // namespace

// Through many calls, render passes (a flush at each pass's end) and group
// changes, a residence gives processLadderBlock's samples bit for bit and,
// written back, the same channel states: with full groups of 64 and with
// groups of 9 (more groups than it keeps: it gives up the oldest).
TEST (LadderResidence, CarriesEveryChannelThroughGroupChangesBitForBit)
{
    if (! fenkfilter::ladderBlockAvailable())
        GTEST_SKIP() << "no AVX2 + FMA";
    for (const int groupSize : { 64, 9 })
    {
        SCOPED_TRACE (groupSize);
        Voices voices;
        for (int v = 0; v < 130; ++v)
            voices.sounding[(size_t) v] = true;
        const int lengths[] = { 64, 64, 17, 64, 1, 64, 40 };
        for (int pass = 0; pass < 14; ++pass)
        {
            SCOPED_TRACE (pass);
            for (int c = 0; c < (int) std::size (lengths); ++c)
            {
                const int length = lengths[(c + pass) % (int) std::size (lengths)];
                if (c == 2 && pass % 3 == 0) // a voice of the first group ends mid-call: every later one moves a lane on
                    voices.call (groupSize, length, 5 + pass);
                else if (c == 4 && pass % 4 == 1) // one runs a sample on its own
                    voices.oneSample (70 + pass);
                else
                    voices.call (groupSize, length);
                if (::testing::Test::HasFatalFailure())
                    return;
            }
            voices.residence.flush();
            EXPECT_TRUE (voices.residence.empty());
            voices.expectSameStates();
            if (::testing::Test::HasFatalFailure())
                return;
            // Between passes: a voice is stolen (reset, sounding on), one
            // starts before the others (all move on), one stops.
            const int stolen = (pass * 37) % 130;
            voices.mine[(size_t) stolen].reset();
            voices.theirs[(size_t) stolen].reset();
            voices.sounding[(size_t) (130 + pass % 20)] = true;
            voices.sounding[(size_t) ((pass * 11 + 3) % 130)] = false;
        }
    }
}

// A residence only holds what its calls leave: a call whose channel ends
// early goes through processLadderBlock and leaves the channels up to date,
// and flush on nothing kept does nothing.
TEST (LadderResidence, AnEarlyEndLeavesTheChannelsTheirOwnState)
{
    if (! fenkfilter::ladderBlockAvailable())
        GTEST_SKIP() << "no AVX2 + FMA";
    Voices voices;
    for (int v = 0; v < 20; ++v)
        voices.sounding[(size_t) v] = true;
    voices.residence.flush();
    voices.call (64, 64);
    EXPECT_FALSE (voices.residence.empty());
    voices.call (64, 64, 3);
    EXPECT_TRUE (voices.residence.empty());
    voices.expectSameStates();
}

#include "RenderTestFixture.h"

// The voice render keeps its groups' LADDER states through a call's
// stretches: calls of 512 samples give the bits of calls of one sample
// (every stretch's state copied in and out), for 100 voices in two groups,
// stereo, while voices end at different samples (each later voice moves a
// lane on, one from the second group into the first), between calls are
// stolen (their filters cleared, a new pitch) or released, and filter 2
// fades in (from then on filter 1 runs sample by sample on the voices'
// own states).
TEST (LadderResidence, VoiceRenderCallsOfAnySizeGiveTheSameBits)
{
    if (! fenkfilter::ladderBlockAvailable())
        GTEST_SKIP() << "no AVX2 + FMA";
    constexpr int voices = 100;
    auto setUp = [] (fenktest::RenderFixture& f)
    {
        f.pool.prepare (f.rate, 512, 128); // 144 records
        f.settings.filter1.config.type = fenkfilter::ladder;
        f.settings.filter1.config.slope24 = 1;
        f.settings.cutoff.setCurrentAndTargetValue (0.55f);
        f.settings.resonance.setCurrentAndTargetValue (0.85f);
        f.settings.filtEnv.setCurrentAndTargetValue (0.3f);
        f.settings.keytrack.setCurrentAndTargetValue (0.5f);
        f.settings.filter1Weight.setCurrentAndTargetValue (1.0f);
        f.settings.sectionWeight.setCurrentAndTargetValue (1.0f);
        f.settings.filterEnv.sustain = 0.3f;
        f.settings.filter2.config.type = fenkfilter::hp;
        f.settings.f2Cutoff.setCurrentAndTargetValue (0.2f);
        f.settings.filter2Weight.setCurrentAndTargetValue (0.0f);
        f.settings.reset (f.rate);
        f.settings.posSpread.setTargetValue (0.3f);
        f.settings.position.setTargetValue (0.6f);
        for (int n = 0; n < voices; ++n)
        {
            auto& v = f.startVoice (55.0 * (1.0 + 0.05 * n));
            v.pitch = 33.0f + 0.6f * (float) n;
            v.unisonPosition = -1.0f + 2.0f * (float) n / voices;
        }
        for (int n : { 3, 40, 63, 64, 70 }) // ending within the first calls, at different samples
        {
            f.pool[n].killing = true;
            f.pool[n].killLength = f.pool[n].killRemaining = 100 + 37 * n;
        }
    };
    fenktest::RenderFixture whole, single;
    setUp (whole);
    setUp (single);
    ASSERT_GE (whole.pool.count(), voices);
    constexpr int blocks = 6, block = 512;
    std::vector<float> wl (blocks * block, 0.0f), wr (wl.size(), 0.0f), sl (wl.size(), 0.0f), sr (wl.size(), 0.0f);
    for (int b = 0; b < blocks; ++b)
    {
        for (auto* f : { &whole, &single })
        {
            if (b == 2) // stolen: its filters start again at a new pitch
            {
                auto& v = f->pool[20];
                v.clearFilter1Channels();
                v.pitch = 80.0f;
                v.currentFrequency = v.targetFrequency = 880.0;
                v.phaseIncrement = 880.0 * 2048.0 / f->rate;
            }
            if (b == 4) // filter 2 fades in from within the call: filter 1 no longer runs alone
            {
                f->settings.filter2Running = f->settings.filter2Runs = true;
                f->settings.filter2Weight.setTargetValue (1.0f);
            }
            if (b == 3) // released: it ends within the call
            {
                f->pool[10].killing = true;
                f->pool[10].killLength = f->pool[10].killRemaining = 200;
            }
        }
        whole.render.beginBlock (whole.pool, whole.generator, whole.settings);
        whole.render.render (whole.pool, whole.generator, whole.settings, wl.data(), wr.data(), b * block, block);
        single.render.beginBlock (single.pool, single.generator, single.settings);
        for (int i = 0; i < block; ++i)
            single.render.render (single.pool, single.generator, single.settings, sl.data(), sr.data(), b * block + i, 1);
    }
    float peak = 0.0f;
    for (size_t i = 0; i < wl.size(); ++i)
    {
        ASSERT_EQ (bitsOf (wl[i]), bitsOf (sl[i])) << i;
        ASSERT_EQ (bitsOf (wr[i]), bitsOf (sr[i])) << i;
        peak = std::max (peak, std::abs (wl[i]));
    }
    EXPECT_GT (peak, 0.01f);
    EXPECT_FALSE (whole.pool[64].isActive());
    for (int n = 0; n < voices; ++n)
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE (sameLadderState (whole.pool[n].filter1Channels[(size_t) c], single.pool[n].filter1Channels[(size_t) c]))
                << "voice " << n << " channel " << c;
}
