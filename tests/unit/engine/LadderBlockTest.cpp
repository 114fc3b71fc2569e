#include <gtest/gtest.h>
#include "engine/FenkCpuFeatures.h"
#include "engine/FenkLadderBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The block kernel over one float: std::fma is the fused multiply-add the
// vector builds use, min/max/select follow the SSE rules, so every lane of
// the AVX2 and AVX-512 builds must give these bits.
uint32_t bitsOf (float v) { uint32_t u; std::memcpy (&u, &v, 4); return u; }
float fromBits (uint32_t u) { float v; std::memcpy (&v, &u, 4); return v; }

struct OneFloat
{
    using V = float;
    static constexpr int width = 1;
    static V load (const float* p) noexcept { return *p; }
    static void store (float* p, V v) noexcept { *p = v; }
    static V set1 (float v) noexcept { return v; }
    static V add (V a, V b) noexcept { return a + b; }
    static V sub (V a, V b) noexcept { return a - b; }
    static V mul (V a, V b) noexcept { return a * b; }
    static V div (V a, V b) noexcept { return a / b; }
    static V fma (V a, V b, V c) noexcept { return std::fma (a, b, c); }
    static V fms (V a, V b, V c) noexcept { return std::fma (a, b, -c); }
    static V fnma (V a, V b, V c) noexcept { return std::fma (-a, b, c); }
    static V min (V a, V b) noexcept { return a < b ? a : b; }
    static V max (V a, V b) noexcept { return a > b ? a : b; }
    static V andNot (V a, V b) noexcept { return fromBits (~bitsOf (a) & bitsOf (b)); }
    using M = bool;
    static M lessThan (V a, V b) noexcept { return a < b; }
    static M greaterThan (V a, V b) noexcept { return a > b; }
    static M both (M a, M b) noexcept { return a && b; }
    static V keep (M m, V v) noexcept { return m ? v : 0.0f; }
    static V select (M m, V a, V b) noexcept { return m ? a : b; }
};
} // namespace

#include "engine/FenkLadderKernel.h"

namespace
{
constexpr double rate = 48000.0;
using fenkfilter::blockLanes;
using fenkfilter::blockLength;

void oneFloatKernel (fenkfilter::LadderBlock& b, const float* taps, int from, int to, int, bool slope24) noexcept
{
    fenkfilter::ladderkernel::run<OneFloat, blockLanes> (b, taps, from, to, slope24);
}

// The reference's half-band sum: k[2m] h[-m] over m = 0..31 (h: one row per
// sample), in four chains as FenkHalfband2x::evenTapSum has them.
float evenTapSum (const float* taps, const float* h, int rowStride)
{
    float a[4];
    for (int c = 0; c < 4; ++c)
        a[c] = taps[2 * c] * h[-c * rowStride];
    for (int m = 4; m < 32; m += 4)
        for (int c = 0; c < 4; ++c)
            a[c] = std::fma (taps[2 * (m + c)], h[-(m + c) * rowStride], a[c]);
    return (a[0] + a[1]) + (a[2] + a[3]);
}

// The reference the kernel is held to: the ladder over the longer tanh,
// each sample's half-band sums in four chains of taps (as FenkHalfband2x
// sums them) before and after its ticks, over one float.
void referenceRun (fenkfilter::LadderBlock& b, const float* taps, int from, int to, int lanes, bool slope24) noexcept
{
    namespace lk = fenkfilter::ladderkernel;
    using O = OneFloat;
    constexpr int stride = blockLanes;
    for (int k = 0; k < lanes; ++k)
    {
        float s[4][1] = { { b.state[0][k] }, { b.state[1][k] }, { b.state[2][k] }, { b.state[3][k] } };
        for (int n = from; n < to; ++n)
        {
            float pair[2][1];
            b.upX[fenkfilter::upHistory + n][k] = lk::historyValue<O> (b.x[n][k]);
            pair[0][0] = 2.0f * evenTapSum (taps, &b.upX[fenkfilter::upHistory + n][k], stride);
            pair[1][0] = 2.0f * taps[31] * b.upX[fenkfilter::upHistory + n - 15][k];
            if (n == from || b.q[n] != b.q[n - 1] || ! b.gHolds[n])
                lk::tickCoefficients<O, 1> (b, n, b.q[n], (std::size_t) k);
            lk::tick<O, 1, lk::Curve::reference> (s, b.coefficients, (std::size_t) k, b.q[n], pair[0], slope24);
            b.downA[fenkfilter::downAHistory + n][k] = lk::historyValue<O> (pair[0][0]);
            lk::tick<O, 1, lk::Curve::reference> (s, b.coefficients, (std::size_t) k, b.q[n], pair[1], slope24);
            b.downB[fenkfilter::downBHistory + n][k] = lk::historyValue<O> (pair[1][0]);
            const float y = evenTapSum (taps, &b.downB[fenkfilter::downBHistory + n][k], stride);
            lk::storeOutput<O> (b, n, (std::size_t) k, taps[31] * b.downA[fenkfilter::downAHistory + n - 15][k] + y);
        }
        for (int i = 0; i < 4; ++i)
            b.state[i][k] = s[i][0];
    }
}

void referenceKernel (fenkfilter::LadderBlock& b, const float* taps, int from, int to, int lanes, bool slope24) noexcept
{
    referenceRun (b, taps, from, to, lanes, slope24);
}

// Restores the automatic kernel choice when a test ends.
struct KernelChoice
{
    explicit KernelChoice (fenkfilter::LadderSimd c) { fenkfilter::setLadderSimd (c); }
    ~KernelChoice() { fenkfilter::setLadderSimd (fenkfilter::LadderSimd::automatic); }
};

// The vector kernels, each checked on its own: AVX-512 where the processor
// has it, AVX2 + FMA (AVX-512 switched off) where it has those.
enum class Width { avx512, avx2 };

class LadderKernel : public ::testing::TestWithParam<Width>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Width::avx512 && ! fenkcpu::hasAvx512())
            GTEST_SKIP() << "no AVX-512";
        fenkcpu::allowAvx512 (GetParam() == Width::avx512);
        if (! fenkfilter::ladderBlockAvailable())
            GTEST_SKIP() << "no AVX2 + FMA";
        ASSERT_STREQ (fenkfilter::ladderBlockKernelName(), GetParam() == Width::avx512 ? "AVX-512" : "AVX2");
    }
    void TearDown() override { fenkcpu::allowAvx512 (true); }
};

// Input of lane k at sample i: a different tone per lane, clicks, a stretch
// of non-finite values in two lanes, and cutoffs that move across the open top.
struct Scene
{
    static float x (int i, int k)
    {
        if (k == 2 && i >= 200 && i < 204) return NAN;
        if (k == 6 && i == 301) return INFINITY;
        if (k == 9 && i == 150) return 1.0e-35f;
        return 0.8f * std::sin (0.011f * (float) (i * (k + 1))) + ((i % 173) == k ? 2.5f : 0.0f);
    }
    static float fc (int i, int k)
    {
        return 150.0f * (float) (k + 1) + (float) ((i / 90 + k) % 6) * 3500.0f; // up to 21650, over 16 kHz
    }
    static float r (int i) { return (i / 170) % 3 == 0 ? 0.97f : 0.15f * (float) ((i / 50) % 5); }
    static float w (int i) { return (i / 110) % 4 == 1 ? 0.4f : 1.0f; }
};

// Fills the block's inputs for samples start .. start + length.
void fill (fenkfilter::LadderBlock& b, int start, int length, int lanes)
{
    for (int n = 0; n < length; ++n)
    {
        for (int k = 0; k < lanes; ++k)
        {
            b.x[n][k] = Scene::x (start + n, k);
            b.fc[n][k] = Scene::fc (start + n, k);
        }
        b.resonance[n] = Scene::r (start + n);
        b.weight[n] = Scene::w (start + n);
    }
}

// Call lengths: single samples, odd sizes and whole stretches.
constexpr int lengths[] = { 64, 1, 7, 64, 33, 2, 64, 17, 64, 5, 64, 40 };
} // namespace

namespace
{
// Runs `lanes` channels through the calls of `lengths` two ways: the
// automatic kernel on mine, `kernel` (or the automatic one) on theirs, each
// call's blocks filled by fill and then changed by adjust (mine, theirs,
// call, start, length); in some calls one lane ends early and another is
// silent. Both must give the same bits: samples, states and histories.
template <class Adjust>
void expectBothWaysAlike (int lanes, fenkfilter::LadderBlockKernel kernel, Adjust&& adjust)
{
    SCOPED_TRACE (lanes);
    auto mine = std::make_unique<fenkfilter::LadderBlock>();
    auto theirs = std::make_unique<fenkfilter::LadderBlock>();
    std::vector<fenkfilter::ChannelState> a ((size_t) lanes), b ((size_t) lanes);
    fenkfilter::ChannelState* pa[blockLanes];
    fenkfilter::ChannelState* pb[blockLanes];
    for (int k = 0; k < lanes; ++k)
    {
        pa[k] = &a[(size_t) k];
        pb[k] = &b[(size_t) k];
    }
    int start = 0;
    for (int call = 0; call < (int) std::size (lengths); ++call)
    {
        const int length = lengths[call];
        int ends[blockLanes];
        for (int k = 0; k < lanes; ++k)
            ends[k] = call % 3 == 1 && k == lanes - 1 ? length / 2 : (call % 4 == 2 && k == 0 ? 0 : length);
        fill (*mine, start, length, lanes);
        fill (*theirs, start, length, lanes);
        adjust (*mine, *theirs, call, start, length);
        const int slope24 = call % 5 == 3 ? 0 : 1;
        fenkfilter::processLadderBlock (*mine, pa, ends, lanes, length, slope24, rate);
        if (kernel != nullptr)
            fenkfilter::processLadderBlock (*theirs, pb, ends, lanes, length, slope24, rate, kernel);
        else
            fenkfilter::processLadderBlock (*theirs, pb, ends, lanes, length, slope24, rate);
        for (int k = 0; k < lanes; ++k)
        {
            for (int n = 0; n < ends[k]; ++n)
                ASSERT_EQ (bitsOf (mine->y[n][k]), bitsOf (theirs->y[n][k])) << "call " << call << " lane " << k << " sample " << n;
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ (bitsOf (a[(size_t) k].ladderState[i]), bitsOf (b[(size_t) k].ladderState[i])) << "call " << call << " lane " << k;
            ASSERT_EQ (a[(size_t) k].oversampler.down.samples, b[(size_t) k].oversampler.down.samples) << "call " << call << " lane " << k;
        }
        start += length;
    }
}
} // namespace

// Every lane of the vector kernel gives the bits of the one-float build of
// the same kernel, through loading and storing the channels between calls,
// partial vectors and lanes that end mid-call.
TEST_P (LadderKernel, LanesMatchTheOneFloatKernelBitForBit)
{
    for (int lanes : { 1, 3, 8, 9, 16, 21, 31, 32, 40, 57, 64 })
    {
        expectBothWaysAlike (lanes, oneFloatKernel, [] (fenkfilter::LadderBlock&, fenkfilter::LadderBlock&, int, int, int) {});
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// A call told that every lane's cutoff holds (only the first row filled,
// the others left as garbage) gives the bits of the same call with every row
// filled, in samples, states and histories: with the resonance moving
// within the call (the coefficients read the held prewarp), cutoffs above
// the open top, partial lane groups, a lane that ends mid-call (the row
// stands for every sample again) and a silent one.
TEST_P (LadderKernel, AHeldCutoffRowGivesTheBitsOfFilledRows)
{
    for (int lanes : { 5, 16, 40, 64 })
    {
        expectBothWaysAlike (lanes, nullptr,
                             [lanes] (fenkfilter::LadderBlock& held, fenkfilter::LadderBlock& filled, int call, int start, int length)
                             {
                                 for (int n = 0; n < length; ++n)
                                 {
                                     if (call % 2 == 0) // the resonance moves within the call
                                         held.resonance[n] = filled.resonance[n] = n < length / 2 ? 0.3f : 0.9f;
                                     for (int k = 0; k < lanes; ++k)
                                     {
                                         filled.fc[n][k] = Scene::fc (start, k);
                                         held.fc[n][k] = n == 0 ? Scene::fc (start, k) : NAN;
                                     }
                                 }
                                 held.fcHeld = true;
                                 filled.fcHeld = false;
                             });
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// The block gives each channel the samples processFilterSample gives it, to
// float rounding (its tanh and fused arithmetic round differently): through
// calls of any length, a scalar sample between calls on the same state, a
// lane that ends early, non-finite and tiny input and the open top. A lane
// that is not loaded keeps its state.
TEST_P (LadderKernel, MatchesTheScalarLadderToFloatRounding)
{
    // Of the larger of 1 and the value. At resonance 0.97 the ladder's
    // feedback multiplies rounding differences some fifty times: the
    // reference kernel comes within 2e-5 of the scalar path here, the kernel
    // within 2.8e-5.
    constexpr float scalarBound = 4.0e-5f;
    auto block = std::make_unique<fenkfilter::LadderBlock>();
    constexpr int lanes = 50;
    std::vector<fenkfilter::ChannelState> blocked ((size_t) lanes), alone ((size_t) lanes);
    fenkfilter::ChannelState* states[blockLanes];
    for (int k = 0; k < lanes; ++k)
        states[k] = &blocked[(size_t) k];
    std::vector<int> sounding ((size_t) lanes, 1);

    float worst = 0.0f;
    int start = 0;
    for (int call = 0; call < 2 * (int) std::size (lengths); ++call)
    {
        const int length = lengths[call % (int) std::size (lengths)];
        const int slope24 = (call / 7) % 2 == 0 ? 1 : 0;
        auto scalar = [&] (int k, int i)
        {
            const float rr = Scene::r (i), x = Scene::x (i, k);
            const float y = fenkfilter::processFilterSample (alone[(size_t) k], x, fenkfilter::ladder, slope24, 1, 1, Scene::fc (i, k),
                                                             0.5f, rr, fenkfilter::dampingForResonance (rr), rate, nullptr);
            return x + (y - x) * Scene::w (i);
        };
        if (call % 4 == 3) // one sample of every lane through the scalar path, on the same states
        {
            for (int k = 0; k < lanes; ++k)
            {
                if (sounding[(size_t) k] == 0)
                    continue;
                const float rr = Scene::r (start), x = Scene::x (start, k);
                const float y = fenkfilter::processFilterSample (blocked[(size_t) k], x, fenkfilter::ladder, slope24, 1, 1,
                                                                 Scene::fc (start, k), 0.5f, rr, fenkfilter::dampingForResonance (rr),
                                                                 rate, nullptr);
                const float expected = fenkfilter::processFilterSample (alone[(size_t) k], x, fenkfilter::ladder, slope24, 1, 1,
                                                                        Scene::fc (start, k), 0.5f, rr,
                                                                        fenkfilter::dampingForResonance (rr), rate, nullptr);
                ASSERT_NEAR (y, expected, scalarBound * std::max (1.0f, std::abs (expected))) << "lane " << k;
            }
            ++start;
        }
        int ends[blockLanes];
        for (int k = 0; k < lanes; ++k)
        {
            ends[k] = sounding[(size_t) k] != 0 ? length : 0;
            if (call == 9 && k == 4) // lane 4 ends mid-call and stays silent from then on
            {
                ends[k] = length / 3;
                sounding[(size_t) k] = 0;
            }
        }
        const auto silentBefore = blocked[4].oversampler;
        const float silentState = blocked[4].ladderState[2];
        fill (*block, start, length, lanes);
        fenkfilter::processLadderBlock (*block, states, ends, lanes, length, slope24, rate);
        if (call > 9)
        {
            EXPECT_EQ (blocked[4].oversampler.up.samples, silentBefore.up.samples);
            EXPECT_EQ (blocked[4].ladderState[2], silentState);
        }
        for (int k = 0; k < lanes; ++k)
        {
            for (int n = 0; n < ends[k]; ++n)
            {
                const float expected = scalar (k, start + n);
                const float got = block->y[n][k];
                if (std::isnan (expected))
                {
                    ASSERT_TRUE (std::isnan (got)) << "lane " << k << " sample " << start + n;
                    continue;
                }
                const float d = std::abs (got - expected) / std::max (1.0f, std::abs (expected));
                worst = std::max (worst, d);
                ASSERT_LE (d, scalarBound) << "lane " << k << " sample " << start + n << ": " << got << " vs " << expected;
            }
            // The histories written back hold the newest 63 pushes where the
            // scalar path has them: the same inputs, the ticks' outputs to
            // float rounding.
            if (ends[k] == 0)
                continue;
            const auto& mine = blocked[(size_t) k].oversampler;
            const auto& theirs = alone[(size_t) k].oversampler;
            for (int o = 0; o < FenkHalfband2x::numTaps; ++o)
            {
                ASSERT_EQ (mine.up.samples[(size_t) (mine.up.newest - o)], theirs.up.samples[(size_t) (theirs.up.newest - o)])
                    << "lane " << k << " offset " << o;
                const float a = mine.down.samples[(size_t) (mine.down.newest - o)];
                const float e = theirs.down.samples[(size_t) (theirs.down.newest - o)];
                worst = std::max (worst, std::abs (a - e) / std::max (1.0f, std::abs (e)));
                ASSERT_NEAR (a, e, scalarBound * std::max (1.0f, std::abs (e))) << "lane " << k << " offset " << o;
            }
        }
        start += length;
    }
    for (int k = 0; k < lanes; ++k)
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (std::isfinite (blocked[(size_t) k].ladderState[i]));
    RecordProperty ("worstRelativeDifference", std::to_string (worst));
}

// Inputs for the tanh checks: a sweep of 0 .. 11 and its negatives, and the
// edges. Its length leaves eight over a multiple of sixteen.
std::vector<float> tanhInputs()
{
    std::vector<float> in;
    for (uint32_t bits = 0; bits < 0x41300000u; bits += 4099) // 0 .. 11
    {
        const float x = fromBits (bits);
        in.push_back (x);
        in.push_back (-x);
    }
    for (float x : { 0.0f, -0.0f, 1.0e-30f, 1.0e-40f, 0x1p-12f, 0.1733f, 0.5f, 9.0f, 9.5f, 30.0f, -30.0f, INFINITY, -INFINITY, NAN })
        in.push_back (x);
    while (in.size() % 16 != 8)
        in.push_back (0.25f);
    return in;
}

// The vector kernel's tanh gives the one-float build's bits, including the
// last eight values of a run.
TEST_P (LadderKernel, TanhMatchesTheOneFloatTanhBitForBit)
{
    const std::vector<float> in = tanhInputs();
    std::vector<float> out (in.size(), 7.0f);
    ASSERT_TRUE (fenkfilter::tanhFloat8Block (in.data(), out.data(), (int) in.size()));
    for (size_t i = 0; i < in.size(); ++i)
    {
        const float one = fenkfilter::ladderkernel::shortTanh<OneFloat> (in[i]);
        if (std::isnan (in[i]))
            ASSERT_TRUE (std::isnan (out[i]) && std::isnan (one));
        else
            ASSERT_EQ (bitsOf (out[i]), bitsOf (one)) << in[i];
    }
}

// Both tanh forms (the one-float builds: the vector kernels give their bits)
// keep the curve of tanh to their stated relative bound (fenk_bench_tanh
// measures every float, subnormals too), never pass +-1, keep the sign and
// stay flat past their limit (the rational's top, not the curve turning back).
TEST (LadderBlock, TanhIsWithinItsBoundOfTheTrueCurve)
{
    struct Case
    {
        const char* name;
        float (*curve) (float);
        double bound;
    };
    const Case cases[] = {
        { "kernel", [] (float x) { return fenkfilter::ladderkernel::shortTanh<OneFloat> (x); }, 4.2e-7 },
        { "reference", [] (float x) { return fenkfilter::ladderkernel::tanh<OneFloat> (x); }, 3.1e-7 },
    };
    const std::vector<float> in = tanhInputs();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        double worst = 0.0;
        for (const float x : in)
        {
            const float t = c.curve (x);
            if (std::isnan (x))
            {
                EXPECT_TRUE (std::isnan (t));
                continue;
            }
            const double exact = std::tanh ((double) x);
            const double relative = exact == 0.0 ? (t == 0.0f ? 0.0 : 1.0) : std::abs ((double) t - exact) / std::abs (exact);
            ASSERT_LE (relative, c.bound) << x;
            worst = std::max (worst, relative);
            ASSERT_LE (std::abs (t), 1.0f) << x;
            ASSERT_EQ (std::signbit (t), std::signbit (x)) << x;
        }
        EXPECT_EQ (c.curve (9.0f), c.curve (1.0e30f));
        EXPECT_EQ (c.curve (-INFINITY), -c.curve (INFINITY));
        EXPECT_LT (c.curve (1.0e30f), 1.0f);
        RecordProperty (std::string ("worstRelative_") + c.name, std::to_string (worst));
    }
}

// The stages whose input stays within +-9 take the kernel's tanh without
// its limiting: up to the limit it gives the limited form's bits, from there
// to 9 it keeps within its stated bound of the curve and below 1 (every
// float of +-9 a stride apart, the edges and NaN).
TEST (LadderBlock, TheUnlimitedTanhKeepsItsBoundWithinTheStagesReach)
{
    namespace lk = fenkfilter::ladderkernel;
    const float reach = lk::shorttanhconst::boundedReach;
    std::vector<float> in { reach, -reach, lk::shorttanhconst::limit, 0.0f, -0.0f, 1.0e-40f, NAN };
    for (uint32_t bits = 0; bits <= 0x41100000u; bits += 997) // 0 .. 9
    {
        in.push_back (fromBits (bits));
        in.push_back (-fromBits (bits));
    }
    double worst = 0.0;
    for (const float x : in)
    {
        const float limited = lk::shortTanh<OneFloat> (x), unlimited = lk::shortTanh<OneFloat, true> (x);
        if (std::isnan (x))
        {
            EXPECT_TRUE (std::isnan (unlimited));
            continue;
        }
        if (std::abs (x) <= lk::shorttanhconst::limit)
        {
            ASSERT_EQ (bitsOf (unlimited), bitsOf (limited)) << x;
        }
        const double exact = std::tanh ((double) x);
        const double relative = exact == 0.0 ? (unlimited == 0.0f ? 0.0 : 1.0) : std::abs ((double) unlimited - exact) / std::abs (exact);
        ASSERT_LE (relative, lk::shorttanhconst::boundedError) << x;
        ASSERT_LT (std::abs (unlimited), 1.0f) << x;
        worst = std::max (worst, relative);
    }
    RecordProperty ("worstRelative", std::to_string (worst));
}

// The vector kernel (its shorter tanh, its half-band sums in one chain of
// taps) stays within 2e-5 of the larger of 1 and the value of the reference
// kernel, outputs and states, over long runs: the ladder at full resonance
// (a feedback of 3.98, just short of oscillating on its own) ringing after
// a click every 4,000 samples for 128,000 samples, one driven hard at high
// resonance, cutoffs from 40 Hz to over the open top, and the limits (NaN,
// infinities, 1e30, subnormals), and for six seconds the ladder at full
// resonance fed a quiet tone just under each lane's cutoff, which the
// resonance lifts: finite throughout, its level over the last second that
// of the reference. A drift of the shorter curve's gain or of
// the ringing's pitch would show up here.
TEST_P (LadderKernel, StaysWithinItsBoundOfTheReferenceKernel)
{
    struct Case
    {
        const char* name;
        float resonance;
        int samples;
        float (*x) (int i, int k);
    };
    const Case cases[] = {
        { "ringing", 1.0f, 128000,
          [] (int i, int k) { return i % 4000 == 10 * k ? 1.0f : (k % 3 == 0 ? 1.0e-3f * std::sin (0.002f * (float) (i * (k + 1))) : 0.0f); } },
        { "singing", 1.0f, 288000,
          [] (int i, int k) { return 0.01f * std::sin (0.95f * 6.2831853f * 40.0f * std::pow (1.33f, (float) k) / 48000.0f * (float) i); } },
        { "driven", 0.9f, 32000,
          [] (int i, int k) { return 6.0f * std::sin (0.013f * (float) (i * (k + 2))) + ((i % 997) == k ? 20.0f : 0.0f); } },
        { "limits", 0.95f, 8000,
          [] (int i, int k)
          {
              const int at = i % 800;
              if (k == 1 && at == 100) return NAN;
              if (k == 2 && at == 200) return INFINITY;
              if (k == 3 && at == 300) return -INFINITY;
              if (k == 4 && at >= 400 && at < 410) return 1.0e30f;
              if (k == 5 && at >= 500 && at < 510) return -1.0e30f;
              if (k == 6) return 1.0e-40f;
              return 0.5f * std::sin (0.02f * (float) (i * (k + 1)));
          } },
    };
    constexpr int lanes = 17; // a partial vector at every width
    auto kernel = std::make_unique<fenkfilter::LadderBlock>();
    auto reference = std::make_unique<fenkfilter::LadderBlock>();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<fenkfilter::ChannelState> a ((size_t) lanes), b ((size_t) lanes);
        fenkfilter::ChannelState* pa[blockLanes];
        fenkfilter::ChannelState* pb[blockLanes];
        int ends[blockLanes];
        for (int k = 0; k < lanes; ++k)
        {
            pa[k] = &a[(size_t) k];
            pb[k] = &b[(size_t) k];
        }
        auto fc = [] (int k) { return 40.0f * std::pow (1.33f, (float) k); }; // 40 Hz .. 12 kHz, then a lane over 16 kHz
        double worst = 0.0;
        double energy[2][blockLanes] {}; // kernel and reference, over the last second
        auto within = [&] (float got, float expected) -> ::testing::AssertionResult
        {
            if (std::isnan (expected) != std::isnan (got))
                return ::testing::AssertionFailure() << got << " against " << expected;
            if (std::isnan (expected))
                return ::testing::AssertionSuccess();
            const double d = std::abs ((double) got - (double) expected) / std::max (1.0, std::abs ((double) expected));
            worst = std::max (worst, d);
            if (d <= 2.0e-5)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << got << " against " << expected << " (" << d << ")";
        };
        for (int start = 0; start < c.samples; start += blockLength)
        {
            for (auto* blk : { kernel.get(), reference.get() })
                for (int n = 0; n < blockLength; ++n)
                {
                    for (int k = 0; k < lanes; ++k)
                    {
                        blk->x[n][k] = c.x (start + n, k);
                        blk->fc[n][k] = k == lanes - 1 ? 18500.0f : fc (k);
                    }
                    blk->resonance[n] = c.resonance;
                    blk->weight[n] = 1.0f;
                }
            for (int k = 0; k < lanes; ++k)
                ends[k] = blockLength;
            fenkfilter::processLadderBlock (*kernel, pa, ends, lanes, blockLength, 1, rate);
            fenkfilter::processLadderBlock (*reference, pb, ends, lanes, blockLength, 1, rate, referenceKernel);
            for (int k = 0; k < lanes; ++k)
            {
                for (int n = 0; n < blockLength; ++n)
                {
                    ASSERT_TRUE (within (kernel->y[n][k], reference->y[n][k])) << "lane " << k << " sample " << start + n;
                    if (start + n >= c.samples - (int) rate)
                    {
                        energy[0][k] += (double) kernel->y[n][k] * kernel->y[n][k];
                        energy[1][k] += (double) reference->y[n][k] * reference->y[n][k];
                    }
                }
                for (int i = 0; i < 4; ++i)
                {
                    ASSERT_TRUE (std::isfinite (a[(size_t) k].ladderState[i])) << "lane " << k;
                    ASSERT_TRUE (within (a[(size_t) k].ladderState[i], b[(size_t) k].ladderState[i])) << "lane " << k << " state " << i;
                }
            }
        }
        if (std::string (c.name) == "ringing") // it does ring: the lanes left alone after their click still sound
            for (int k = 1; k < lanes - 1; k += 3)
            {
                float peak = 0.0f;
                for (int n = 0; n < blockLength; ++n)
                    peak = std::max (peak, std::abs (reference->y[n][k]));
                EXPECT_GT (peak, 1.0e-4f) << "lane " << k;
            }
        if (std::string (c.name) == "singing")
            for (int k = 2; k < lanes - 1; ++k) // from 70 Hz up
            {
                const double level = std::sqrt (energy[1][k] / rate);
                EXPECT_GT (level, 0.01) << "lane " << k << ": the resonance lifts the input's 0.007";
                EXPECT_NEAR (std::sqrt (energy[0][k] / rate), level, 1.0e-4 * level) << "lane " << k;
            }
        RecordProperty (std::string ("worstRelative_") + c.name, std::to_string (worst));
    }
}

// Forcing the SSE2 path turns the block kernel off (as on a processor
// without AVX2 and FMA) and the automatic choice brings back the widest the
// processor has.
TEST (LadderBlock, TheSse2PathCanBeForced)
{
    const bool automatic = fenkfilter::ladderBlockAvailable();
    {
        KernelChoice sse2 (fenkfilter::LadderSimd::sse2);
        EXPECT_FALSE (fenkfilter::ladderBlockAvailable());
        float in[8] {}, out[8] {};
        EXPECT_FALSE (fenkfilter::tanhFloat8Block (in, out, 8));
    }
    EXPECT_EQ (fenkfilter::ladderBlockAvailable(), automatic);
    EXPECT_STREQ (fenkfilter::ladderBlockKernelName(), ! automatic ? "SSE2" : fenkcpu::hasAvx512() ? "AVX-512" : "AVX2");
#if defined(__x86_64__)
    EXPECT_EQ (automatic, __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"));
#endif
}

INSTANTIATE_TEST_SUITE_P (Widths, LadderKernel, ::testing::Values (Width::avx512, Width::avx2),
                          [] (const ::testing::TestParamInfo<Width>& p) { return p.param == Width::avx512 ? "Avx512" : "Avx2"; });

// The columns land in the rows unchanged and come back out of them, for lane
// counts and lengths off the eight-by-eight and four-by-four transposes, with
// AVX2 and without; lanes and rows outside are left alone.
TEST (LadderBlock, ColumnsGoIntoTheirLanesAndBackUnchanged)
{
    struct Case { int lanes, length; bool avx2; };
    const Case cases[] = { { 1, 1, true }, { 3, 5, true }, { 4, 4, true }, { 5, 63, true }, { 17, 7, true },
                           { 64, 64, true }, { 63, 61, true }, { 21, 23, true }, { 8, 8, true },
                           { 64, 64, false }, { 63, 61, false }, { 21, 23, false } };
    auto blk = std::make_unique<fenkfilter::LadderBlock>();
    std::vector<std::vector<float>> channels (fenkfilter::blockLanes, std::vector<float> (fenkfilter::blockLength));
    const float* columns[fenkfilter::blockLanes];
    for (int k = 0; k < fenkfilter::blockLanes; ++k)
    {
        for (int n = 0; n < fenkfilter::blockLength; ++n)
            channels[(size_t) k][(size_t) n] = (float) (k * 1000 + n) + 0.25f;
        channels[(size_t) k][3] = -0.0f; // bits, not values, are compared
        columns[k] = channels[(size_t) k].data();
    }
    constexpr float untouched = -7.5f;
    for (const auto& c : cases)
    {
        for (auto& row : blk->x)
            std::fill (std::begin (row), std::end (row), untouched);
        fenkcpu::allowAvx2 (c.avx2);
        fenkfilter::loadColumns (blk->x, columns, c.lanes, c.length);
        fenkcpu::allowAvx2 (true);
        for (int n = 0; n < fenkfilter::blockLength; ++n)
            for (int k = 0; k < fenkfilter::blockLanes; ++k)
            {
                const float expected = n < c.length && k < c.lanes ? channels[(size_t) k][(size_t) n] : untouched;
                ASSERT_EQ (std::memcmp (&blk->x[n][k], &expected, sizeof (float)), 0)
                    << "lanes " << c.lanes << " length " << c.length << " n " << n << " k " << k;
            }
        // and back: storeColumns gives each channel its lane, nothing past length
        std::vector<std::vector<float>> back (fenkfilter::blockLanes, std::vector<float> (fenkfilter::blockLength, untouched));
        float* out[fenkfilter::blockLanes];
        for (int k = 0; k < fenkfilter::blockLanes; ++k)
            out[k] = back[(size_t) k].data();
        fenkfilter::storeColumns (blk->x, out, c.lanes, c.length);
        for (int k = 0; k < fenkfilter::blockLanes; ++k)
            for (int n = 0; n < fenkfilter::blockLength; ++n)
            {
                const float expected = n < c.length && k < c.lanes ? channels[(size_t) k][(size_t) n] : untouched;
                ASSERT_EQ (std::memcmp (&back[(size_t) k][(size_t) n], &expected, sizeof (float)), 0)
                    << "back: lanes " << c.lanes << " length " << c.length << " n " << n << " k " << k;
            }
    }
}

// Channels loaded and stored many at a time (the transposed copies of four
// and eight lanes) keep the same state and give the same samples as each
// channel run alone through the one-lane copies, call after call.
TEST (LadderBlock, WideStateCopiesMatchOneChannelAtATime)
{
    constexpr int lanes = 19; // two groups of eight, then four-or-fewer
    auto together = std::make_unique<fenkfilter::LadderBlock>();
    auto alone = std::make_unique<fenkfilter::LadderBlock>();
    std::vector<fenkfilter::ChannelState> a ((size_t) lanes), b ((size_t) lanes);
    fenkfilter::ChannelState* pa[blockLanes];
    for (int k = 0; k < lanes; ++k)
        pa[k] = &a[(size_t) k];
    int start = 0;
    for (int call = 0; call < (int) std::size (lengths); ++call)
    {
        const int length = lengths[call];
        int ends[blockLanes];
        for (int k = 0; k < lanes; ++k) // one lane of the first eight ends early in some calls
            ends[k] = call % 3 == 1 && k == 5 ? length / 2 + 1 : length;
        fill (*together, start, length, lanes);
        fenkfilter::processLadderBlock (*together, pa, ends, lanes, length, 1, rate, oneFloatKernel);
        for (int k = 0; k < lanes; ++k)
        {
            for (int n = 0; n < length; ++n)
            {
                alone->x[n][0] = Scene::x (start + n, k);
                alone->fc[n][0] = Scene::fc (start + n, k);
                alone->resonance[n] = Scene::r (start + n);
                alone->weight[n] = Scene::w (start + n);
            }
            fenkfilter::ChannelState* pb = &b[(size_t) k];
            fenkfilter::processLadderBlock (*alone, &pb, &ends[k], 1, length, 1, rate, oneFloatKernel);
            for (int n = 0; n < ends[k]; ++n)
                ASSERT_EQ (bitsOf (together->y[n][k]), bitsOf (alone->y[n][0])) << "call " << call << " lane " << k << " sample " << n;
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ (bitsOf (a[(size_t) k].ladderState[i]), bitsOf (b[(size_t) k].ladderState[i])) << "call " << call << " lane " << k;
            ASSERT_EQ (a[(size_t) k].oversampler.up.samples, b[(size_t) k].oversampler.up.samples) << "call " << call << " lane " << k;
            ASSERT_EQ (a[(size_t) k].oversampler.down.samples, b[(size_t) k].oversampler.down.samples) << "call " << call << " lane " << k;
        }
        start += length;
    }
}
