#include <gtest/gtest.h>
#include "BlockKernelTestSupport.h"
#include "engine/FenkCpuFeatures.h"
#include "engine/FenkFilterBlock.h"
#include "processor/FenkSampleFunctions.h"

#include <cmath>
#include <limits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// The CMB, DIODE, FORMANT and PHASER block against the one-voice path
// (processFilterSample) at each width the processor runs, bit for bit
// (DIODE: within its stated bound); and
// the one-voice path's cached values against the values worked out afresh.
namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;
using fenkfilter::blockLength;

using fenkblocktest::same;
using fenkblocktest::Width;
using fenkblocktest::WidthChoice;

class FilterBlockWidth : public fenkblocktest::BlockWidth
{
};

// What the block's channel state holds of each type.
std::vector<float> stateOf (const fenkfilter::ChannelState& s, int type)
{
    std::vector<float> v;
    if (type == fenkfilter::phaser)
    {
        v.assign (s.phaserState, s.phaserState + 8);
        v.push_back (s.phaserLast);
    }
    else if (type == fenkfilter::formant)
        v.assign (s.formantState, s.formantState + 6);
    else if (type == fenkfilter::diode)
    {
        // The half-band histories by offset from the newest push (where
        // their circular buffers start does not matter).
        v.assign (s.diodeState, s.diodeState + 4);
        for (const auto* h : { &s.oversampler.up, &s.oversampler.down })
            for (int o = 0; o < FenkHalfband2x::numTaps; ++o)
                v.push_back (h->samples[(size_t) (h->newest - o)]);
    }
    else
    {
        v.assign (s.combLine.begin(), s.combLine.end());
        v.push_back ((float) s.combWrite);
        v.push_back (s.combWrapped ? 1.0f : 0.0f);
    }
    return v;
}

// A run of `lanes` voices through calls of one type: each lane its own
// cutoff path (held, moving, past 16 kHz for DIODE's open top, or all held),
// its own resonance, a voice that ends mid-run, an unloaded one, inputs with
// a huge value and a NaN to reach the state flush; against
// processFilterSample per lane (the portable path). DIODE also runs with
// its resonance held near 1 for thousands of samples. An unweighted block
// (filter 1 beside filter 2) gives the filter's own output.
TEST_P (FilterBlockWidth, LanesMatchTheOneVoicePath)
{
    WidthChoice choice (GetParam());
    ASSERT_TRUE (fenkfilter::filterBlockAvailable());
    const char* wanted = kernelName();
    EXPECT_STREQ (fenkfilter::filterBlockKernelName(), wanted);
    // resonant: DIODE's resonances held high (0.8 .. 1), for many calls, so
    // that its feedback integrates what its float ticks leave out.
    enum Cutoffs { mixed, allHeld, negativeG, resonant };
    struct Case
    {
        int type, stages, shift;
        bool prewarped;
        int lanes, length;
        Cutoffs cutoffs = mixed;
        int calls = 3;
        bool unweighted = false;
    };
    const Case cases[] = {
        { fenkfilter::phaser, 0, 1, false, 37, 64 },   { fenkfilter::phaser, 1, 1, true, 64, 61 },
        { fenkfilter::phaser, 2, 1, false, 1, 1 },     { fenkfilter::phaser, 3, 1, true, 20, 64 },
        { fenkfilter::formant, 1, 0, false, 16, 33 },  { fenkfilter::formant, 1, 1, true, 64, 64 },
        { fenkfilter::formant, 1, 2, false, 5, 17, allHeld },
        { fenkfilter::diode, 1, 1, false, 48, 64 },    { fenkfilter::diode, 1, 1, true, 9, 40 },
        { fenkfilter::diode, 1, 1, false, 64, 64, allHeld }, { fenkfilter::diode, 1, 1, false, 1, 7 },
        { fenkfilter::diode, 1, 1, true, 12, 30, negativeG },
        { fenkfilter::diode, 1, 1, false, 40, 64, resonant, 60 }, { fenkfilter::diode, 1, 1, true, 21, 37, resonant, 90 },
        { fenkfilter::comb, 1, 1, false, 31, 50 },     { fenkfilter::comb, 1, 1, true, 64, 64, allHeld },
        { fenkfilter::comb, 1, 1, false, 19, 64, mixed, 45 }, // round the line
        { fenkfilter::phaser, 3, 1, false, 37, 64, mixed, 3, true }, { fenkfilter::formant, 1, 1, true, 64, 64, mixed, 3, true },
        { fenkfilter::formant, 1, 2, false, 5, 17, allHeld, 3, true }, { fenkfilter::diode, 1, 1, false, 48, 64, mixed, 3, true },
        { fenkfilter::comb, 1, 1, false, 31, 50, mixed, 3, true },
    };
    auto block = std::make_unique<fenkfilter::FilterBlock>();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " stages " << c.stages << " shift " << c.shift
                                         << " prewarped " << c.prewarped << " lanes " << c.lanes << " length " << c.length
                                         << " cutoffs " << (int) c.cutoffs << (c.unweighted ? " unweighted" : ""));
        const bool oversampled = fenkfilter::isOversampled (c.type);
        std::vector<fenkfilter::ChannelState> wide ((size_t) c.lanes), one ((size_t) c.lanes);
        std::vector<fenkfilter::ChannelState*> states;
        for (auto& s : wide)
            states.push_back (&s);
        // DIODE's float ticks stay within their bound of the one-voice path
        // (the fallback for a negative g is that path); the others give its bits.
        const bool bounded = c.type == fenkfilter::diode && c.cutoffs != negativeG;
        auto near = [bounded] (float got, float want, float& worst)
        {
            if (! bounded || same (got, want))
                return same (got, want);
            const float d = std::abs (got - want) / std::max (1.0f, std::abs (want));
            worst = std::max (worst, d);
            return d <= fenkfilter::diodeBlockTolerance;
        };
        float worst = 0.0f;
        size_t compared = 0;
        for (int call = 0; call < c.calls; ++call)
        {
            std::vector<int> ends ((size_t) c.lanes, c.length);
            if (call == 1 && c.lanes > 3)
                ends[3] = c.length / 2; // ends mid-run: its state is the one at its end
            if (call == 2 && c.lanes > 2)
                ends[2] = 0;            // not loaded: untouched
            auto& b = *block;
            auto input = [&] (int k, int n) noexcept { return fenkblocktest::laneInput (k, call * blockLength + n); };
            auto cutoff = [&] (int k, int n) noexcept
            {
                const float hz = fenkblocktest::laneCutoff (k, call * blockLength + n, c.cutoffs != mixed && c.cutoffs != resonant);
                // The long runs stop where the render's cutoffs stop.
                return c.cutoffs == resonant ? std::min (hz, (float) (0.49 * rate)) : hz;
            };
            for (int k = 0; k < c.lanes; ++k)
                for (int n = 0; n < c.length; ++n)
                {
                    b.x[n][k] = input (k, n);
                    b.fc[n][k] = cutoff (k, n);
                    b.cutoff[n][k] = c.cutoffs != mixed ? 0.1f * (float) (k % 10) : (float) ((k * 3 + n + call) % 21) / 20.0f;
                    b.r[n][k] = c.cutoffs == resonant ? 1.0f - 0.05f * (float) (k % 5)
                              : (c.cutoffs != mixed ? 0.7f : (float) ((k * 5 + n) % 11) / 10.0f);
                    b.g[n][k] = (float) std::tan (pi * b.fc[n][k] / (oversampled ? 2.0 * rate : rate)) * 1.01f;
                    if (c.cutoffs == negativeG && k == c.lanes - 1 && n == c.length / 3)
                        b.g[n][k] = -0.2f; // no render gives one: the block falls back to the one-voice path
                }
            for (int n = 0; n < c.length; ++n)
                b.weight[n] = n % 4 == 0 ? 0.5f : 1.0f;
            b.weighted = ! c.unweighted;
            auto expected = std::make_unique<fenkfilter::FilterBlock> (b);
            fenkfilter::processFilterBlock (b, states.data(), ends.data(), c.lanes, c.length, c.type, c.stages, c.shift,
                                            c.prewarped, rate);
            for (int k = 0; k < c.lanes; ++k)
            {
                for (int n = 0; n < ends[(size_t) k]; ++n)
                {
                    const float x = expected->x[n][k], r = expected->r[n][k];
                    const bool givenG = c.prewarped && fenkfilter::takesPrewarp (c.type);
                    const float y = fenkfilter::processFilterSample (one[(size_t) k], x, c.type, 0, c.stages, c.shift,
                                                                     expected->fc[n][k], expected->cutoff[n][k], r,
                                                                     fenkfilter::dampingForResonance (r), rate,
                                                                     givenG ? &expected->g[n][k] : nullptr);
                    // Unweighted, the sign of a zero output is not kept (+ 0.0f).
                    const float w = expected->weight[n];
                    const float want = c.unweighted ? y + 0.0f : x + (y - x) * w;
                    const float got = c.unweighted ? b.y[n][k] + 0.0f : b.y[n][k];
                    ASSERT_TRUE (near (got, want, worst)) << b.y[n][k] << " " << want << " lane " << k << " sample " << n << " call " << call;
                    ++compared;
                }
                const auto got = stateOf (wide[(size_t) k], c.type), want = stateOf (one[(size_t) k], c.type);
                ASSERT_EQ (got.size(), want.size());
                for (size_t i = 0; i < got.size(); ++i)
                    ASSERT_TRUE (near (got[i], want[i], worst)) << got[i] << " " << want[i] << " lane " << k << " state " << i << " call " << call;
            }
        }
        EXPECT_GT (compared, 0u);
        if (bounded)
            RecordProperty ("worstDiodeDifference" + std::to_string (c.lanes) + "x" + std::to_string (c.calls),
                            (testing::Message() << worst).GetString());
    }
}

INSTANTIATE_TEST_SUITE_P (Widths, FilterBlockWidth, ::testing::Values (Width::avx512, Width::avx2),
                          fenkblocktest::widthName);

// Without AVX2 (or with the portable paths forced) the block is not offered:
// the render keeps the one-voice path.
TEST (FilterBlock, PortablePathsTurnTheBlockOff)
{
    fenkcpu::allowAvx2 (false);
    EXPECT_FALSE (fenkfilter::filterBlockAvailable());
    EXPECT_STREQ (fenkfilter::filterBlockKernelName(), "none");
    fenkcpu::allowAvx2 (true);
    EXPECT_EQ (fenkfilter::filterBlockAvailable(), fenkcpu::hasAvx2());
}

// The one-voice path keeps DIODE's feedback and solve, FORMANT's prewarps and
// the CMB's delay while their inputs hold; every sample must still be the one
// worked out afresh: the whole system solved (with pivoting), three tan, the
// delay divided out, with held and moving cutoffs and resonances, a huge
// input and a NaN.
namespace fresh
{
float diode (float* s, float x, float g, float r)
{
    const float q = std::pow (std::clamp (r, 0.0f, 1.0f), 1.5f) * 16.8f;
    const float G = g / (1.0f + g), H = 0.5f * G, B = 1.0f / (1.0f + g);
    double M[4][5] = {
        { 1.0, -G, 0.0, G * q, B * s[0] + G * x },
        { -H, 1.0, -H, 0.0, B * s[1] },
        { 0.0, -H, 1.0, -H, B * s[2] },
        { 0.0, 0.0, -H, 1.0, B * s[3] },
    };
    bool singular[4] = {};
    for (int col = 0; col < 4; ++col)
    {
        int pivot = col;
        for (int r2 = col + 1; r2 < 4; ++r2)
            if (std::abs (M[r2][col]) > std::abs (M[pivot][col]))
                pivot = r2;
        if (std::abs (M[pivot][col]) < 1.0e-12)
        {
            singular[col] = true;
            continue;
        }
        if (pivot != col)
            for (int c = 0; c < 5; ++c)
                std::swap (M[col][c], M[pivot][c]);
        for (int r2 = 0; r2 < 4; ++r2)
        {
            if (r2 == col)
                continue;
            const double f = M[r2][col] / M[col][col];
            for (int c = col; c < 5; ++c)
                M[r2][c] -= f * M[col][c];
        }
    }
    float y[4];
    for (int i = 0; i < 4; ++i)
        y[i] = singular[i] ? 0.0f : (float) (M[i][4] / M[i][i]);
    const float t1 = fenkfilter::tanhFloat (x - q * y[3] + y[1] - s[0]);
    const float t2 = fenkfilter::tanhFloat (y[0] + y[2] - 2.0f * s[1]);
    const float t3 = fenkfilter::tanhFloat (y[1] + y[3] - 2.0f * s[2]);
    const float t4 = fenkfilter::tanhFloat (y[2] - 2.0f * s[3]);
    const float o[4] = { t1 * G + s[0], t2 * H + s[1], t3 * H + s[2], t4 * H + s[3] };
    for (int i = 0; i < 4; ++i)
    {
        const float v = 2.0f * o[i] - s[i];
        s[i] = std::isfinite (v) ? std::clamp (v, -4.0f, 4.0f) : 0.0f;
    }
    return o[3];
}

float formant (float* s, float x, float xc, int shift, float r)
{
    const auto f = fenkfilter::formantFrequencies (xc, shift, rate);
    const float kf = 1.0f / (6.0f * r * r + 0.3f);
    float out[3];
    for (int n = 0; n < 3; ++n)
        out[n] = fenkfilter::svfTick (s + 2 * n, x, (float) std::tan (pi * f[(size_t) n] / rate), kf, 1);
    return (out[0] + 0.7f * out[1] + 0.45f * out[2]) * 0.6f;
}

struct Comb
{
    std::vector<float> line = std::vector<float> ((size_t) fenkfilter::combLength, 0.0f);
    int write = 0;
    float tick (float x, float fc, float r)
    {
        const float h = 0.9f * r;
        const int length = fenkfilter::combLength;
        const float d = (float) std::clamp (rate / std::max ((double) fc, 1.0e-3), 1.0, 2398.0);
        const float readPos = (float) write - d;
        const float wrapped = readPos < 0.0f ? readPos + (float) length : readPos;
        const int i = (int) std::floor (wrapped);
        const float t = wrapped - (float) i;
        auto at = [&] (int n) { return line[(size_t) ((n % length + length) % length)]; };
        const float v = d >= 3.0f ? catmullRom (at (i - 1), at (i), at (i + 1), at (i + 2), t)
                                  : at (i) + (at (i + 1) - at (i)) * t;
        const float fed = v * h + x;
        line[(size_t) write] = flushNonFinite (fed);
        write = (write + 1) % length;
        return (1.0f - 0.4f * h) * fed;
    }
};
} // namespace fresh

TEST (VoiceFilter, CachedValuesGiveTheSamplesWorkedOutAfresh)
{
    const int samples = 6000; // past the comb line's length: its reads wrap
    auto input = [] (int t) noexcept
    {
        if (t == 300)
            return 3.0e38f;
        if (t == 900)
            return std::numeric_limits<float>::quiet_NaN();
        return std::sin (0.031f * (float) t) + 0.4f * std::sin (0.27f * (float) t);
    };
    // Held for a while, then moving each sample, then held again; the
    // resonance steps every 500 samples.
    auto cutoff = [] (int t) noexcept
    {
        const float phase = t < 2000 ? 0.0f : (t < 4000 ? (float) (t - 2000) : 2000.0f);
        return 0.2f + 0.6f * (0.5f + 0.5f * std::sin (0.003f * phase));
    };
    auto resonance = [] (int t) noexcept { return (float) ((t / 500) % 11) / 10.0f; };
    auto hz = [&cutoff] (int t) noexcept { return fenkfilter::cutoffToHz (cutoff (t), rate); };

    for (int type : { fenkfilter::diode, fenkfilter::formant, fenkfilter::comb })
        for (int shift : { 0, 1, 2 })
        {
            if (type != fenkfilter::formant && shift != 1)
                continue;
            SCOPED_TRACE (testing::Message() << "type " << type << " shift " << shift);
            auto cached = std::make_unique<fenkfilter::ChannelState>();
            fenkfilter::ChannelState afresh; // only its oversampler and states
            fresh::Comb comb;
            for (int t = 0; t < samples; ++t)
            {
                const float x = input (t), r = resonance (t), fc = hz (t);
                const float got = fenkfilter::processFilterSample (*cached, x, type, 0, 1, shift, fc, cutoff (t), r,
                                                                   fenkfilter::dampingForResonance (r), rate, nullptr);
                float want = 0.0f;
                if (type == fenkfilter::diode)
                {
                    const float g = (float) std::tan (pi * fc / (2.0 * rate));
                    float a, b;
                    const float dry = FenkHalfband2x::delayedInput (afresh.oversampler.up);
                    FenkHalfband2x::upsample (afresh.oversampler.up, x, a, b);
                    a = fresh::diode (afresh.diodeState, a, g, r);
                    b = fresh::diode (afresh.diodeState, b, g, r);
                    want = fenkfilter::openTop (FenkHalfband2x::downsample (afresh.oversampler.down, a, b), dry, fc, r);
                }
                else if (type == fenkfilter::formant)
                    want = fresh::formant (afresh.formantState, x, cutoff (t), shift, r);
                else
                    want = comb.tick (x, fc, r);
                ASSERT_TRUE (same (got, want)) << got << " " << want << " sample " << t;
            }
        }
}
} // namespace
