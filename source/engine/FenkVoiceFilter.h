#pragma once

#include "engine/FenkHalfband2x.h"
#include "engine/FenkResoBank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdint>

// The kernels of the voice filters (ten types), their prewarp and the BODY
// resonator. One channel state per filter, voice and channel; audio thread,
// no allocation.
namespace fenkfilter
{
enum Type : int
{
    lp = 0, bp = 1, hp = 2, comb = 3, ladder = 4, diode = 5, formant = 6, notch = 7, phaser = 8, reso = 9
};

constexpr int combLength = 2400;

// The DIODE tick's linear system solved once for a g and feedback q: the
// Gauss-Jordan steps depend on them alone, so while they hold a tick repeats
// the steps on its right-hand side only (the same operations, in the same
// order, as solving the whole system each time).
struct DiodeSolve
{
    double factor[4][4] {}; // factor[col][row]: row -= factor x pivot row (row != col)
    double diagonal[4] {};  // the pivots after elimination
    int pivot[4] {};        // the row swapped with col before its step
    bool singular[4] {};    // the column was skipped (no usable pivot)
};

// A filter channel's state but the CMB's delay line: what a reset sets back
// to its initial values in full.
struct ChannelCore
{
    float svf1[2] {}, svf2[2] {};
    // The CMB's next write position in the line, and whether it went round
    // the line since the last reset (then every sample of it was written).
    int combWrite = 0;
    bool combWrapped = false;
    float ladderState[4] {};
    float diodeState[4] {};
    float formantState[6] {};
    float phaserState[8] {};
    float phaserLast = 0.0f;
    FenkHalfband2x::Pair oversampler;

    // Values derived from the last cutoff and resonance, reused while they
    // hold (a held note's filter mostly sees the same ones sample after sample).
    float cachedFc = -1.0f, cachedG = 0.0f;
    double cachedDivisor = 0.0;
    float cachedResonance = -1.0f, cachedLadderQ = 0.0f;
    // The voice render's cutoff in Hz for a normalised cutoff and keytrack
    // exponent (semitones / 12 x amount), kept while both hold.
    float cachedCutoff = -1.0f, cachedKeyExponent = 0.0f, cachedCutoffHz = 0.0f;
    double cachedCutoffRate = 0.0;
    // DIODE: the feedback for the last resonance, the solve for the last g and q.
    bool diodeQValid = false, diodeSolveValid = false;
    float cachedDiodeResonance = 0.0f, cachedDiodeQ = 0.0f, solvedDiodeG = 0.0f, solvedDiodeQ = 0.0f;
    DiodeSolve diodeSolve;
    // FORMANT: the three bands' prewarps for the last normalised cutoff, shift and rate.
    bool formantValid = false;
    int cachedFormantShift = 0;
    float cachedFormantCutoff = 0.0f, cachedFormantG[3] {};
    double cachedFormantRate = 0.0;
    // CMB: the delay in samples for the last cutoff and rate.
    bool combValid = false;
    float cachedCombFc = 0.0f, cachedCombDelay = 0.0f;
    double cachedCombRate = 0.0;
};

struct ChannelState : ChannelCore
{
    // The CMB's delay line. Since the last reset only the samples before
    // combWrite were written, unless combWrapped; the others hold zeros, so a
    // reset (every note-on of a voice) clears only the written part, and a
    // voice reads zeros wherever it wrote nothing since its note-on.
    std::array<float, combLength> combLine {};

    void reset() noexcept;
};

// tanh of a float, worked in double: the float nearest the true value
// (std::tanh's curve to float rounding; at most one unit in the last place
// off) without a library call. e^(2|x|) = 2^k e^r with |r| <= ln2 / 2, e^r - 1
// by its Taylor series to r^10 (relative error below 3e-13, Estrin's
// scheme), then
// tanh = (e - 1) / (e + 1). tanhFloat4 does the same for four values with
// SSE2, giving bit for bit the same results.
namespace tanhdetail
{
constexpr double log2e = 1.4426950408889634, ln2hi = 0.6931471803691238, ln2lo = 1.9082149292705877e-10;
constexpr double roundMagic = 0x1.8p52; // adding it rounds a small positive double to an integer
constexpr double tiny = 0x1p-12;        // below: a - a^3 / 3
constexpr double coefficients[10] = { 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0,
                                      1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0 };
} // namespace tanhdetail

inline float tanhFloat (float x) noexcept
{
    using namespace tanhdetail;
    const double a = std::fabs ((double) x);
    const double y = std::min (a * 2.0, 20.0);
    const double rounded = y * log2e + roundMagic;
    const double kd = rounded - roundMagic;
    const double r = (y - kd * ln2hi) - kd * ln2lo;
    // Estrin's scheme: a short dependency chain.
    const double c = coefficients[9] + coefficients[8] * r, d = coefficients[7] + coefficients[6] * r;
    const double e = coefficients[5] + coefficients[4] * r, f = coefficients[3] + coefficients[2] * r;
    const double g = coefficients[1] + coefficients[0] * r;
    const double r2 = r * r;
    const double cd = c + d * r2, ef = e + f * r2;
    const double r4 = r2 * r2;
    const double em1r = ((cd + ef * r4) + g * (r4 * r4)) * r;
    // 2^k from the rounded exponent's bits, in unsigned arithmetic: the
    // difference is negative for small inputs, and shifting a negative
    // signed value is undefined.
    uint64_t bits;
    std::memcpy (&bits, &rounded, 8);
    bits = (bits - (uint64_t) 0x4338000000000000 + 1023u) << 52;
    double scale;
    std::memcpy (&scale, &bits, 8);
    const double em1 = scale * em1r + (scale - 1.0);
    double t = em1 / (em1 + 2.0);
    if (a < tiny)
        t = a - a * a * a * (1.0 / 3.0);
    return a == a ? std::copysign ((float) t, x) : x;
}

#if defined(__SSE2__)
inline void tanhFloat4 (const float* in, float* out) noexcept
{
    using namespace tanhdetail;
    const __m128 x = _mm_loadu_ps (in);
    const __m128 signMask = _mm_set1_ps (-0.0f);
    auto half = [] (__m128d v) noexcept
    {
        const __m128d a = _mm_andnot_pd (_mm_set1_pd (-0.0), v);
        const __m128d y = _mm_min_pd (_mm_mul_pd (a, _mm_set1_pd (2.0)), _mm_set1_pd (20.0));
        const __m128d rounded = _mm_add_pd (_mm_mul_pd (y, _mm_set1_pd (log2e)), _mm_set1_pd (roundMagic));
        const __m128d kd = _mm_sub_pd (rounded, _mm_set1_pd (roundMagic));
        const __m128d r = _mm_sub_pd (_mm_sub_pd (y, _mm_mul_pd (kd, _mm_set1_pd (ln2hi))), _mm_mul_pd (kd, _mm_set1_pd (ln2lo)));
        auto pair = [r] (int hi, int lo) noexcept
        {
            return _mm_add_pd (_mm_set1_pd (coefficients[hi]), _mm_mul_pd (_mm_set1_pd (coefficients[lo]), r));
        };
        const __m128d c = pair (9, 8), d = pair (7, 6), e = pair (5, 4), f = pair (3, 2), g = pair (1, 0);
        const __m128d r2 = _mm_mul_pd (r, r);
        const __m128d cd = _mm_add_pd (c, _mm_mul_pd (d, r2)), ef = _mm_add_pd (e, _mm_mul_pd (f, r2));
        const __m128d r4 = _mm_mul_pd (r2, r2);
        const __m128d em1r = _mm_mul_pd (_mm_add_pd (_mm_add_pd (cd, _mm_mul_pd (ef, r4)), _mm_mul_pd (g, _mm_mul_pd (r4, r4))), r);
        const __m128i bits = _mm_slli_epi64 (_mm_add_epi64 (_mm_sub_epi64 (_mm_castpd_si128 (rounded),
                                                                           _mm_set1_epi64x (0x4338000000000000)),
                                                            _mm_set1_epi64x (1023)), 52);
        const __m128d scale = _mm_castsi128_pd (bits);
        const __m128d em1 = _mm_add_pd (_mm_mul_pd (scale, em1r), _mm_sub_pd (scale, _mm_set1_pd (1.0)));
        const __m128d t = _mm_div_pd (em1, _mm_add_pd (em1, _mm_set1_pd (2.0)));
        const __m128d small = _mm_sub_pd (a, _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (a, a), a), _mm_set1_pd (1.0 / 3.0)));
        const __m128d isTiny = _mm_cmplt_pd (a, _mm_set1_pd (tiny));
        return _mm_cvtpd_ps (_mm_or_pd (_mm_and_pd (isTiny, small), _mm_andnot_pd (isTiny, t)));
    };
    const __m128 lo = half (_mm_cvtps_pd (x));
    const __m128 hi = half (_mm_cvtps_pd (_mm_movehl_ps (x, x)));
    const __m128 m = _mm_or_ps (_mm_movelh_ps (lo, hi), _mm_and_ps (x, signMask));
    const __m128 ordered = _mm_cmpord_ps (x, x);
    _mm_storeu_ps (out, _mm_or_ps (_mm_and_ps (ordered, m), _mm_andnot_ps (ordered, x)));
}
#else
inline void tanhFloat4 (const float* in, float* out) noexcept
{
    for (int k = 0; k < 4; ++k)
        out[k] = tanhFloat (in[k]);
}
#endif

// The LADDER's per-sample coefficients: feedback q and the one-pole gains
// for the prewarped g.
struct LadderCoefficients
{
    float q, G, B, G2, G3, G4, denominator;
};
float ladderQ (float resonance) noexcept;
inline LadderCoefficients ladderCoefficients (float g, float q) noexcept
{
    LadderCoefficients c;
    c.q = q;
    c.G = g / (1.0f + g);
    c.B = 1.0f / (1.0f + g);
    c.G2 = c.G * c.G;
    c.G3 = c.G2 * c.G;
    c.G4 = c.G3 * c.G;
    c.denominator = 1.0f + q * c.G4;
    return c;
}

// Above 16 kHz LP, LADDER and DIODE open towards the dry input, so that at
// 20 kHz with little resonance the filter is transparent. dry is x for LP;
// for the oversampled types it is the input delayed as their output is (31
// samples, FenkHalfband2x::delayedInput), so that the blend adds no comb and
// the fully open filter keeps the latency the host compensates.
inline float openTop (float y, float dry, float fc, float r) noexcept
{
    if (fc <= 16000.0f)
        return y;
    const float u = std::min (1.0f, (fc - 16000.0f) * 0.00025f);
    const float w = std::clamp ((r - 0.1f) * 5.0f, 0.0f, 1.0f);
    const float blend = (1.0f - w * w * (3.0f - 2.0f * w)) * u * u * (3.0f - 2.0f * u);
    return y + (dry - y) * blend;
}

// True for the types that run 2x oversampled (31 samples of latency).
inline bool isOversampled (int type) noexcept { return type == ladder || type == diode; }

// tan (pi fc / (2 fs)), the oversampled types' prewarp, kept in s while fc
// and the rate hold.
float oversampledPrewarp (ChannelState& s, float cutoffHz, double sampleRate) noexcept;
// tan (pi fc / fs), the single-rate types' prewarp, kept the same way.
float singleRatePrewarp (ChannelState& s, float cutoffHz, double sampleRate) noexcept;

// Normalised cutoff 0..1 to Hz: 20 x 1000^x, at most 0.49 fs.
float cutoffToHz (float x, double sampleRate) noexcept;

// k = 1 / (24 r^2 + 0.5): 2 at resonance 0, 0.0408 at 1.
inline float dampingForResonance (float r) noexcept { return 1.0f / (24.0f * r * r + 0.5f); }

// tan(pi fc / fs), or tan(pi fc / (2 fs)) for the oversampled types; false
// for CMB, FORMANT and RESO, whose kernels need no prewarp.
bool computeFilterPrewarp (int type, float cutoffHz, double sampleRate, float& g) noexcept;
// Whether computeFilterPrewarp gives a prewarp for the type.
inline bool takesPrewarp (int type) noexcept { return ! (type == comb || type == formant || type == reso); }

// One sample of the trapezoidal state-variable filter; output 0 low, 1 band,
// 2 high, 3 notch.
float svfTick (float* state, float x, float g, float k, int output) noexcept;

// The RESO bank of a filter channel: the filter's coefficients, the
// channel's state and its side (0 left or mono, 1 right).
struct ResoLink
{
    const FenkResoBank* bank = nullptr;
    FenkResoChannel* channel = nullptr;
    int side = 0;
};

// One output sample of one filter channel. prewarp, when not null, is the
// ramped g the render computed; otherwise the kernel computes its own. RESO
// runs the linked bank (without one it passes the input).
float processFilterSample (ChannelState& s, float x, int type, int slope24, int stages, int variant,
                           float cutoffHz, float normalisedCutoff, float resonance, float k,
                           double sampleRate, const float* prewarp, const ResoLink* resoLink = nullptr) noexcept;

// LADDER and DIODE single-rate kernels (run at twice the rate by processFilterSample).
float ladderTick (float* s, float x, float g, float resonance, bool slope24) noexcept;
float ladderStep (float* s, float x, const LadderCoefficients& c, bool slope24) noexcept;
float diodeTick (float* s, float x, float g, float resonance) noexcept;
// DIODE's feedback for a resonance 0..1; diodeFeedback keeps it in s while
// the resonance holds.
float diodeQ (float resonance) noexcept;
float diodeFeedback (ChannelState& s, float resonance) noexcept;
// The tick's system solved for g and q (diodeTick's elimination).
void solveDiode (DiodeSolve& solve, float g, float q) noexcept;
// diodeTick with its feedback and solve given (solve made by solveDiode for g, q).
float diodeStep (float* s, float x, float g, float q, const DiodeSolve& solve) noexcept;
// FORMANT's three band prewarps for a normalised cutoff and shift, kept in s
// while they and the rate hold.
const float* formantPrewarps (ChannelState& s, float normalisedCutoff, int shift, double sampleRate) noexcept;
// The CMB's delay in samples for a cutoff in Hz, kept in s the same way.
float combDelay (ChannelState& s, float cutoffHz, double sampleRate) noexcept;
// One CMB sample with the delay d (combDelay).
float combTick (ChannelState& s, float x, float d, float h) noexcept;

// LADDER's processFilterSample for up to maxLanes channels at once (for
// example one voice each): the same samples, with the channels' tanh chains
// interleaved so that they run side by side instead of one after the other,
// eight at a time (two tanhFloat4 groups). The voice render hands its voices
// to the filters in groups of maxLanes (64: enough chains side by side for
// the LADDER block's AVX-512 kernel to keep the processor busy).
constexpr int maxLanes = 64;
void processLadderLanes (ChannelState* const* states, const float* x, const float* cutoffHz, const float* resonance,
                         int lanes, int slope24, double sampleRate, float* out) noexcept;

// The formant filter's vowel frequencies for a normalised cutoff and shift.
std::array<float, 3> formantFrequencies (float normalisedCutoff, int shift, double sampleRate) noexcept;

// BODY: three constant-peak band-passes added to the signal.
struct BodyState
{
    float z[3][2] {};
    void reset() noexcept { for (auto& b : z) b[0] = b[1] = 0.0f; }
};

struct BodyCoefficients
{
    float b0[3] {}, b2[3] {}, a1[3] {}, a2[3] {};
    void compute (const float frequencies[3], float q, double sampleRate) noexcept;
};

float processBody (BodyState& s, const BodyCoefficients& c, float x, float mix, const float gains[3]) noexcept;
} // namespace fenkfilter
