/*
 * Checks the three-band compressor against its static gain curve and for exact bypass at mix 0,
 * finite output, reset and gliding settings. Signals go through in blocks with state carried
 * between them, so results are read after the filters and envelopes have settled. Constant input
 * is used where an exact level is needed, since it lies in the low band alone.
 */
#include <gtest/gtest.h>
#include "fx/FenkPostCompressor.h"

#include <cmath>
#include <random>
#include <vector>

using namespace fenkpost;

namespace
{
void runBlocks (Compressor& c, std::vector<float>& l, std::vector<float>* r, const PostParams& p, int block = 512)
{
    for (size_t s = 0; s < l.size(); s += (size_t) block)
    {
        // The last block may be shorter: 9600 samples in blocks of 512 end with one of 384.
        const int n = (int) std::min<size_t> ((size_t) block, l.size() - s);
        c.process (l.data() + s, r != nullptr ? r->data() + s : nullptr, n, p);
    }
}

std::vector<float> noise (int n, unsigned seed, float amp)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-amp, amp);
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
        x = d (rng);
    return v;
}
} // namespace

TEST (PostCompressor, MixZeroReturnsTheInputExactly)
{
    Compressor c;
    c.prepare (48000.0);
    PostParams p;
    p.compMix = 0.0f;
    p.compDepth = 1.0f;
    // With the input gain at +12 dB, an exact match also shows that this gain does not reach the
    // dry path.
    p.compIn = 12.0f;
    auto l = noise (4096, 1, 0.8f), r = noise (4096, 2, 0.8f);
    const auto l0 = l, r0 = r;
    runBlocks (c, l, &r, p);
    EXPECT_EQ (l, l0);
    EXPECT_EQ (r, r0);
}

TEST (PostCompressor, SteadyBandLevelsGiveTheStaticCurve)
{
    // DC sits entirely in the low band: its level is exactly the input level.
    struct Case
    {
        float amplitude;
        float expectDb;
    };
    // Amplitude 1 is 0 dB and is cut by 9 dB. Amplitude 0.001 is -60 dB and is lifted by 16.667
    // dB, to about 0.0068.
    for (const auto& c : { Case { 1.0f, -9.0f }, Case { 0.001f, 16.667f } })
    {
        Compressor comp;
        comp.prepare (48000.0);
        PostParams p;
        p.compDepth = 1.0f;
        // Three seconds let the crossovers and envelopes settle before the last sample and the
        // meter are read.
        std::vector<float> l (48000 * 3, c.amplitude), r = l;
        runBlocks (comp, l, &r, p);
        EXPECT_NEAR (comp.meterDb (0), c.expectDb, 0.05f) << c.amplitude;
        EXPECT_NEAR (20.0f * std::log10 (std::abs (l.back()) / c.amplitude), c.expectDb, 0.05f);
        EXPECT_EQ (comp.meterDb (1), 0.0f); // the empty bands see silence: no upward gain
        EXPECT_EQ (comp.meterDb (-5), comp.meterDb (0));
        EXPECT_EQ (comp.meterDb (9), comp.meterDb (2));
    }
    EXPECT_FLOAT_EQ (Compressor::gainChangeDb (0.0f), -9.0f);
    EXPECT_NEAR (Compressor::gainChangeDb (-60.0f), 16.667f, 0.01f);
    EXPECT_FLOAT_EQ (Compressor::gainChangeDb (-21.0f), 0.0f); // between the knees
    // Far below the range that is lifted, the boost is gone again, so near silence is not raised.
    EXPECT_FLOAT_EQ (Compressor::gainChangeDb (-120.0f), 0.0f);
    EXPECT_FLOAT_EQ (Compressor::gainChangeDb (-50.0f), 15.0f);
}

TEST (PostCompressor, DepthZeroRecombinesTheBands)
{
    // The sum of the three bands is an allpass: same energy, not the same samples.
    Compressor c;
    c.prepare (44100.0);
    PostParams p;
    p.compDepth = 0.0f;
    auto l = noise (44100, 3, 0.5f);
    const auto in = l;
    runBlocks (c, l, nullptr, p);
    double ein = 0.0, eout = 0.0;
    // The first 100 ms are left out, because the filters start from zero and their onset would
    // disturb the energy ratio.
    for (size_t i = 4410; i < l.size(); ++i)
    {
        ein += (double) in[i] * in[i];
        eout += (double) l[i] * l[i];
    }
    EXPECT_NEAR (eout / ein, 1.0, 0.03);
    EXPECT_NE (l, in);
}

TEST (PostCompressor, ExtremeCrossoversStayFiniteAndSilenceFlushes)
{
    // Out-of-range crossovers are clamped (40..400 Hz, 1000..8000 Hz) and the
    // split stays finite.
    Compressor c;
    c.prepare (48000.0);
    PostParams p;
    p.compDepth = 0.0f;
    p.compXlo = 400.0f;
    p.compXhi = 100.0f;
    auto l = noise (24000, 4, 0.5f);
    runBlocks (c, l, nullptr, p);
    for (float x : l)
        ASSERT_TRUE (std::isfinite (x));

    // Silence after loud input: envelopes decay and are flushed to zero, no boost.
    Compressor s;
    s.prepare (48000.0);
    PostParams q;
    q.compDepth = 1.0f;
    auto loud = noise (4800, 5, 1.0f);
    runBlocks (s, loud, nullptr, q);
    // Twenty seconds are long enough for the envelopes to decay as far as the flush, so the checks
    // below can ask for exact zeros.
    std::vector<float> quiet (48000 * 20, 0.0f);
    runBlocks (s, quiet, nullptr, q);
    EXPECT_EQ (s.meterDb (0), 0.0f);
    EXPECT_EQ (s.meterDb (2), 0.0f);
    EXPECT_EQ (quiet.back(), 0.0f);
}

TEST (PostCompressor, ResetClearsMetersAndSettingsGlide)
{
    Compressor c;
    c.prepare (48000.0);
    PostParams p;
    p.compDepth = 1.0f;
    std::vector<float> l (9600, 1.0f);
    runBlocks (c, l, nullptr, p);
    EXPECT_LT (c.meterDb (0), -1.0f);
    c.reset();
    EXPECT_EQ (c.meterDb (0), 0.0f);

    // OUT glides over 20 ms after the first block instead of jumping.
    Compressor g;
    g.prepare (48000.0);
    PostParams flat;
    flat.compDepth = 0.0f;
    std::vector<float> dc (4800, 0.5f);
    runBlocks (g, dc, nullptr, flat);
    flat.compOut = -6.0f;
    std::vector<float> next (2000, 0.5f);
    g.process (next.data(), nullptr, 2000, flat);
    EXPECT_NEAR (next[0], 0.5f, 0.01f);
    EXPECT_NEAR (next[1999], 0.5f * std::pow (10.0f, -6.0f / 20.0f), 0.01f);
    // The glide of 20 ms is 960 samples, so sample 480 is about halfway and still clearly above
    // the final 0.5 * 0.501 = 0.2506.
    EXPECT_GT (next[480], next[1999] + 0.05f);
}
