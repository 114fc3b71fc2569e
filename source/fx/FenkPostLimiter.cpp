/*
 * Holds the output under a ceiling by working on the newest sample while playing the one a fixed
 * look-ahead earlier, so that a gain reduction is complete when its peak arrives. process writes
 * the input to a raw ring and a driven ring, processPosition works out gains or clip corrections
 * by mode, and the output is read from the same rings further back. When switched off, the signal
 * still passes the same delay, so latency does not change. During long silence, process skips the
 * work and moves just the counters. prepare has to run first, since it sizes the rings and the
 * stage buffers.
 */
#include "fx/FenkPostLimiter.h"

#include <juce_dsp/juce_dsp.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace fenkpost
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

inline float flushOut (float v) noexcept
{
    // Turns NaN, infinity and tiny values into +0, so that slow denormals and bad samples do not
    // stay in the rings.
    return (std::isfinite (v) && std::abs (v) > 1.0e-30f) ? v : 0.0f;
}

double kaiser (double x, double beta, double R) noexcept
{
    // Window of half width R, equal to 1 at the centre. The clamp below keeps the root real for x
    // beyond R.
    const double r = x / R;
    return besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - r * r))) / besselI0 (beta);
}

double sincQuarter (double n) noexcept
{
    // Limit of sin(a) / a at 0, where the formula would divide zero by zero. The other zeros lie
    // at multiples of 4, one input sample apart on the 4x grid.
    if (n == 0.0)
        return 1.0;
    const double a = kPi * n / 4.0;
    return std::sin (a) / a;
}

LimiterTables buildLimiterTables()
{
    LimiterTables t {};
    for (int k = 1; k <= 3; ++k)
    {
        double sum = 0.0;
        double h[24];
        for (int j = 0; j < 24; ++j)
        {
            // Taps for the point k quarters after input sample 11 of 24. For k = 1, tap 11 sits at
            // distance 1 and tap 12 at -3.
            const double n = 44.0 + k - 4.0 * j;
            h[j] = sincQuarter (n) * kaiser (n, 7.5, 49.0);
            sum += h[j];
        }
        // Dividing by the sum gives a gain of exactly 1 for a constant signal, up to rounding, so
        // that a steady level is not misread.
        for (int j = 0; j < 24; ++j)
            t.interpolator[k - 1][j] = (float) (h[j] / sum);
    }
    {
        double sum = 0.0;
        double h[97];
        for (int j = 0; j < 97; ++j)
        {
            // Symmetric around tap 48, which is why clipChannel starts reading 48 quarter steps
            // before the point it corrects.
            const double n = j - 48.0;
            h[j] = sincQuarter (n) * kaiser (n, 7.5, 49.0);
            sum += h[j];
        }
        for (int j = 0; j < 97; ++j)
            t.decimator[j] = (float) (h[j] / sum);
    }
    for (int d = 1; d <= 7; ++d)
    {
        double sum = 0.0;
        double h[64];
        for (int j = 0; j < 64; ++j)
        {
            // Tap 31 is the sample itself and d / 8 the step past it. d / 8 is never whole here,
            // so x is never 0 and the division below holds.
            const double x = (31.0 - j) + d / 8.0;
            h[j] = std::abs (x / 32.0) < 1.0 ? std::sin (kPi * x) / (kPi * x) * kaiser (x, 8.0, 32.0) : 0.0;
            sum += h[j];
        }
        // Stored tap by tap with the phases side by side, the layout detectPeak loads as vectors.
        for (int j = 0; j < 64; ++j)
            t.fractional[j][d - 1] = (float) (h[j] / sum);
    }
    // Fills the unused eighth lane, so that whole vectors can be read.
    for (int j = 0; j < 64; ++j)
        t.fractional[j][7] = 0.0f;
    return t;
}

inline float dbToGain (float db) noexcept { return std::pow (10.0f, db / 20.0f); }

// Dot product with four partial sums, so that the adds need not wait on each other.
inline float dot (const float* a, const float* b, int n) noexcept
{
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    for (; i < n; ++i)
        s0 += a[i] * b[i];
    return (s0 + s1) + (s2 + s3);
}

float releaseCoefficient (double ms, double sr) noexcept
{
    // Factor by which a distance shrinks per sample, falling to 1/e in ms. 80 ms at 48000 Hz is
    // 3840 samples, giving about 0.99974. The floor of 0.1 ms prevents a division by zero.
    return (float) std::exp (-1.0 / (std::max (ms * 0.001, 0.0001) * sr));
}
} // namespace

// Sums the squares of (x/2)^k / k!. For the arguments up to 8 used by the tables, the terms have
// become negligible long before k reaches 40.
double besselI0 (double x) noexcept
{
    double sum = 0.0, term = 1.0; // (x/2)^k / k!
    for (int k = 0; k <= 40; ++k)
    {
        if (k > 0)
            term *= (x / 2.0) / k;
        sum += term * term;
    }
    return sum;
}

const LimiterTables& limiterTables()
{
    // Built on the first call and shared after that. prepare makes that call so that the cost does
    // not fall into an audio block.
    static const LimiterTables tables = buildLimiterTables();
    return tables;
}

// Leaves values up to k * c unchanged, then bends with tanh towards m * c without passing it. The
// slope is 1 where the parts meet, so there is no corner. With c = 1, k = 0.75 and m = 0.98, an
// input of 1 gives about 0.933. Needs m > k and c > 0, because w is a divisor.
float kneeClip (float x, float c, float k, float m) noexcept
{
    const float ax = std::abs (x);
    if (ax <= k * c)
        return x;
    const float w = (m - k) * c;
    const float y = k * c + w * std::tanh ((ax - k * c) / w);
    return x < 0.0f ? -y : y;
}

// Gives count samples in a row from start. They come straight from the ring when they do not cross
// its end, otherwise from a copy in buffer, which must hold count values. With mask 255, 24
// samples from 232 need no copy, but from 250 they do.
const float* readRing (const float* ring, int64_t start, int count, int mask, float* buffer) noexcept
{
    const int first = (int) (start & mask);
    if (first + count <= mask + 1)
        return ring + first;
    for (int i = 0; i < count; ++i)
        buffer[i] = ring[(start + i) & mask];
    return buffer;
}

//==============================================================================
void Limiter::StageState::reset() noexcept
{
    dequeHead = 0;
    dequeCount = 0;
    std::fill (box.begin(), box.end(), 1.0f);
    boxSum = 0.0;
    boxIndex = 0;
    // The box length is not known yet, because it depends on the settings. This mark tells
    // smoothStageGain to set the sum to match the ones on its first run.
    boxOnes = kBoxUnstarted;
    followers[0] = followers[1] = followers[2] = 1.0f;
    autoEnvelope = 0.0f;
    truePeakHold = 0.0f;
}

Limiter::Limiter() = default;

void Limiter::prepare (double rate)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    // 1.5 ms, or 72 samples at 48000 Hz. The minimum of 64 keeps the box lengths that configure
    // derives by subtraction above zero.
    lookAhead = std::max (64, (int) std::lround (0.0015 * sampleRate));
    int size = 64;
    // A power of two lets a position be wrapped with a mask. The extra 126 leaves room for filter
    // spans that reach back past the look-ahead: 72 + 126 = 198 gives 256.
    while (size < lookAhead + 126)
        size *= 2;
    mask = size - 1;
    mask4 = 4 * size - 1;
    // Capacity of the hold queue and the box. It exceeds the longest hold that configure sets,
    // which is the look-ahead itself.
    window = lookAhead + 36;
    for (auto& ch : channels)
    {
        for (auto* ring : { &ch.raw, &ch.driven, &ch.staged, &ch.clipCorrection })
            ring->assign ((size_t) size, 0.0f);
        ch.clipDiff4x.assign ((size_t) (4 * size), 0.0f);
        for (auto& st : ch.stages)
        {
            st.dequeValues.assign ((size_t) window, 0.0f);
            st.dequePositions.assign ((size_t) window, 0);
            st.box.assign ((size_t) window, 1.0f);
        }
    }
    (void) limiterTables();
    // Switching on or off fades over 15 ms, 720 steps at 48000 Hz; the drive and ceiling smoothing
    // below uses 10 ms.
    enableStep = (float) (1.0 / std::max (0.015 * sampleRate, 1.0));
    smoothCoef = (float) (1.0 - std::exp (-1.0 / (0.01 * sampleRate)));
    meterPeriod = std::max (16, (int) std::lround (0.005 * sampleRate));
    clearBuffers();
}

void Limiter::resetStages() noexcept
{
    for (auto& ch : channels)
    {
        for (auto& st : ch.stages)
            st.reset();
        // Without this mark, a clip from before the reset could still make clipChannel run its
        // filter.
        ch.lastClip = kNoClip;
    }
}

void Limiter::restartMeters() noexcept
{
    meterCount = 0;
    meterMinOut = meterMaxOut = meterMaxIn = 0.0f;
    meterMinGain = 1.0f;
}

void Limiter::forgetSettling() noexcept
{
    // Both go together: once the state has been disturbed, process may not take its silent
    // shortcut until a new long silence has been counted.
    activeSilentRun = 0;
    settled = false;
}

void Limiter::clearBuffers() noexcept
{
    forgetSettling();
    for (auto& ch : channels)
        for (auto* ring : { &ch.raw, &ch.driven, &ch.staged, &ch.clipCorrection, &ch.clipDiff4x })
            std::fill (ring->begin(), ring->end(), 0.0f);
    resetStages();
    position = 0;
    silentRun = 0;
    enableFade = 0.0f;
    active = false;
    // Makes the next block take its settings at once instead of fading to them from the zeroed
    // values.
    needsInit = true;
    mode = 0;
    restartMeters();
    meterGainDb.store (0.0f, std::memory_order_relaxed);
    meterPeakOut.store (0.0f, std::memory_order_relaxed);
}

// Translates the settings into coefficients and stage layouts and returns the mode. The lengths
// follow one rule: stage offset + peak offset + box length - 1 equals the look-ahead, so the box
// has taken in a whole reduction when its peak is played. For L = 72 in mode 0 that is 32 + 41 - 1
// = 72. A change to one of these numbers needs the others to follow.
int Limiter::configure (const LimiterParams& p) noexcept
{
    // Values that are not finite fall back to a default, full link here and 80 ms for the release.
    link = std::isfinite (p.link) ? std::clamp (p.link, 0.0f, 1.0f) : 1.0f;
    autoRelease = p.autoRelease;
    const double r = std::isfinite (p.release) ? std::clamp ((double) p.release, 1.0, 1000.0) : 80.0;
    releaseCoef = releaseCoefficient (r, sampleRate);
    // The two speeds that auto release blends: for 80 ms they are 12 ms and 200 ms.
    fastCoef = releaseCoefficient (std::max (0.15 * r, 0.5), sampleRate);
    slowCoef = releaseCoefficient (2.5 * r, sampleRate);
    autoCoef = 1.0f - releaseCoef;

    const int L = lookAhead;
    const int o = std::max (12, L / 4);
    const bool tp = p.truePeak;
    // True-peak stages aim 0.35 dB lower, a factor of about 0.96, as a margin for peaks between
    // samples that the estimate misses.
    const float tpScale = dbToGain (-0.35f);

    if (p.style == 1 && tp)
    {
        // Two stages share the look-ahead. For L = 72, o is 18: stage 0 averages over 24 samples
        // and delays by 23, then stage 1 adds 32 + 17, which again makes 72.
        auto& s0 = stage[0];
        s0.peakOffset = 0;
        s0.truePeak = false;
        s0.boxcarLength = L - o - 30;
        s0.holdLength = L - o - 31;
        // A positive attack coefficient lets the gain glide down instead of dropping at once, so
        // some overshoot gets through and is left to kneeClip.
        s0.attackCoef = (float) std::exp (-1.0 / (0.3 * (L - o - 30)));
        s0.ceilingScale = 1.0f;
        auto& s1 = stage[1];
        s1.peakOffset = 32;
        s1.truePeak = true;
        s1.boxcarLength = o;
        s1.holdLength = o + 31;
        s1.attackCoef = 0.0f;
        s1.ceilingScale = tpScale;
        stage1Offset = L - o - 31;
        return 1;
    }
    if (p.style == 2)
    {
        // Mode 2 is clipping alone, so no stage layout is written.
        if (! tp)
            return 2;
        auto& s1 = stage[1];
        s1.peakOffset = 32;
        s1.truePeak = true;
        s1.boxcarLength = L - 54;
        s1.holdLength = L - 23;
        s1.attackCoef = 0.0f;
        s1.ceilingScale = dbToGain (-1.1f);
        // clipChannel has its result ready 23 samples late. With 32 for detection and a box of 18
        // this adds up to 72 for L = 72.
        stage1Offset = 23;
        return 3;
    }
    auto& s0 = stage[0];
    s0.peakOffset = 32;
    s0.truePeak = tp;
    s0.boxcarLength = L - 31;
    // The hold has to outlast the box, or the minimum would be released before the peak is played.
    s0.holdLength = tp ? L : L - 32;
    s0.attackCoef = p.style == 1 ? (float) std::exp (-1.0 / (0.3 * (L - 31))) : 0.0f;
    s0.ceilingScale = tp ? tpScale : 1.0f;
    return 0;
}

// Starts the detectors again without losing the look-ahead. mode, the stage layout and the driven
// ring must already be right, since the replay below works from them.
void Limiter::reset (int numChannels, float ceiling) noexcept
{
    forgetSettling();
    ceilingGain = ceiling;
    for (auto& ch : channels)
        for (auto* ring : { &ch.staged, &ch.clipCorrection, &ch.clipDiff4x })
            std::fill (ring->begin(), ring->end(), 0.0f);
    resetStages();
    // Re-prime the look-ahead from the samples the rings still hold.
    float gains[2], meterGains[2];
    // Runs the last L + 64 positions again, 136 for L = 72, so that peaks not yet played are
    // known. The gains are dropped; the state left in the stages is what counts.
    for (int64_t p = std::max<int64_t> (0, position - lookAhead - 64); p < position; ++p)
    {
        gains[0] = gains[1] = meterGains[0] = meterGains[1] = 1.0f;
        processPosition (p, numChannels, gains, meterGains);
    }
}

// Advances the chosen path by one position. Calls must come in rising order, because rings, holds
// and boxes are filled as they go. Modes that leave gains untouched rely on the caller having set
// them to 1.
void Limiter::processPosition (int64_t pos, int numChannels, float* gains, float* meterGains) noexcept
{
    switch (mode)
    {
        case 1:
        {
            float g0[2] = { 1.0f, 1.0f };
            computeStageGains (0, false, pos, pos, numChannels, g0);
            // The stage 0 gain of this moment belongs to the sample its box has delayed to, not to
            // the newest one.
            const int64_t c = pos - stage1Offset;
            const int ci = (int) (c & mask);
            // This must be written before stage 1 runs, since its detector reads up to this very
            // sample.
            for (int ch = 0; ch < numChannels; ++ch)
                channels[ch].staged[(size_t) ci] = kneeClip (channels[ch].driven[(size_t) ci] * g0[ch], ceilingGain, 0.9f, 0.98f);
            computeStageGains (1, true, pos, c, numChannels, gains);
            // Both reductions multiply: 0.8 and 0.5 show as 0.4 on the meter.
            for (int ch = 0; ch < numChannels; ++ch)
                meterGains[ch] = g0[ch] * gains[ch];
            break;
        }
        case 2:
            for (int ch = 0; ch < numChannels; ++ch)
                clipChannel (ch, pos);
            break;
        case 3:
            for (int ch = 0; ch < numChannels; ++ch)
                clipChannel (ch, pos);
            // 23 samples back is the newest staged value that clipChannel has just finished.
            computeStageGains (1, true, pos, pos - 23, numChannels, gains);
            for (int ch = 0; ch < numChannels; ++ch)
                meterGains[ch] = gains[ch];
            break;
        default:
            computeStageGains (0, false, pos, pos, numChannels, gains);
            for (int ch = 0; ch < numChannels; ++ch)
                meterGains[ch] = gains[ch];
            break;
    }
}

void Limiter::computeStageGains (int s, bool useStaged, int64_t pos, int64_t peakPos, int numChannels, float* out) noexcept
{
    const auto& k = stage[s];
    const float threshold = ceilingGain * k.ceilingScale;
    float g[2] = { 1.0f, 1.0f };
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& c = channels[ch];
        const float peak = detectPeak (c.stages[s], useStaged ? c.staged : c.driven, peakPos, k);
        // Gain that brings the peak down to the threshold: a peak of 1 over 0.5 gives 0.5.
        g[ch] = peak > threshold ? threshold / peak : 1.0f;
    }
    if (numChannels == 2)
    {
        // Pulls both gains towards the smaller one. With 0.5 and 1 and a link of 0.5 the result is
        // 0.5 and 0.75. Linking comes before smoothing, so that both channels are held and
        // averaged from linked values.
        const float m = std::min (g[0], g[1]);
        g[0] += (m - g[0]) * link;
        g[1] += (m - g[1]) * link;
    }
    for (int ch = 0; ch < numChannels; ++ch)
        out[ch] = smoothStageGain (channels[ch].stages[s], pos, g[ch], k);
}

float Limiter::detectPeak (StageState& state, const std::vector<float>& ring, int64_t a, const StageConfig& k) noexcept
{
    // The interpolation needs 32 samples after the centre, so a true-peak stage looks 32 back and
    // reads no further than a.
    const int64_t centre = a - k.peakOffset;
    const float x0 = std::abs (ring[(size_t) (centre & mask)]);
    if (! k.truePeak)
        return x0;

    // Entry 31 is the centre and entry 32 the sample after it; the seven phases divide the gap
    // between them.
    const float* s = readRing (ring.data(), centre - 31, 64, mask, peakScratch);
    const float x1 = std::abs (s[32]);
    const auto& t = limiterTables();
    // One tap is one vector operation over the eight lanes (7 phases and a zero lane).
    using Vec = juce::dsp::SIMDRegister<float>;
    constexpr size_t W = Vec::size();
    static_assert (8 % W == 0, "eight lanes must split into whole vectors");
    // Two sets of accumulators (even and odd taps) halve the dependency chain.
    Vec even[8 / W], odd[8 / W];
    for (size_t v = 0; v < 8 / W; ++v)
        even[v] = odd[v] = Vec::expand (0.0f);
    for (int j = 0; j < 64; j += 2)
    {
        const Vec v0 = Vec::expand (s[j]), v1 = Vec::expand (s[j + 1]);
        for (size_t v = 0; v < 8 / W; ++v)
        {
            even[v] += Vec::fromRawArray (&t.fractional[j][v * W]) * v0;
            odd[v] += Vec::fromRawArray (&t.fractional[j + 1][v * W]) * v1;
        }
    }
    float acc[8];
    for (size_t v = 0; v < 8 / W; ++v)
        (even[v] + odd[v]).copyToRawArray (acc + v * W);
    // Nine points in a row: the centre, seven points between, and the next sample.
    float y[9];
    y[0] = x0;
    for (int d = 1; d <= 7; ++d)
        y[d] = std::abs (acc[d - 1]);
    y[8] = x1;

    float M = 0.0f;
    for (int d = 1; d <= 7; ++d)
        M = std::max (M, y[d]);
    float V = M;
    for (int d = 1; d <= 7; ++d)
    {
        const float p = y[d - 1], q = y[d + 1], yk = y[d];
        float v = yk;
        const float D = p - 2.0f * yk + q;
        // At a local maximum a parabola through three points estimates the peak between them. With
        // 0.8, 1 and 0.9, delta is 0.167 and the peak about 1.004. The bound on D avoids dividing
        // by nearly nothing on a flat top.
        if (p <= yk && q <= yk && yk > 0.0f && D <= -1.0e-12f)
        {
            const float delta = std::clamp (0.5f * (p - q) / D, -0.5f, 0.5f);
            v = std::max (yk - 0.25f * (p - q) * delta, yk);
        }
        V = std::max (V, v);
    }
    // The peak of the gap before this sample counts as well, so the samples on both sides of a
    // peak are reduced.
    const float result = std::max ({ V, state.truePeakHold, x0 });
    state.truePeakHold = V;
    return result;
}

float Limiter::smoothStageGain (StageState& st, int64_t pos, float g, const StageConfig& k) noexcept
{
    // Minimum over the hold span: a deque of rising values.
    const int cap = window;
    const auto wrap = [cap] (int i) { return i >= cap ? i - cap : i; };
    // Older values that are not smaller than g can no longer be the minimum, so they go. After 0.9
    // and 0.7, a new 0.8 leaves 0.7 and 0.8; a new 0.5 leaves just 0.5.
    while (st.dequeCount > 0 && st.dequeValues[(size_t) wrap (st.dequeHead + st.dequeCount - 1)] >= g)
        --st.dequeCount;
    if (st.dequeCount == cap) // cannot happen while hold < window; keep the newest
    {
        st.dequeHead = wrap (st.dequeHead + 1);
        --st.dequeCount;
    }
    const int slot = wrap (st.dequeHead + st.dequeCount);
    st.dequeValues[(size_t) slot] = g;
    st.dequePositions[(size_t) slot] = pos;
    ++st.dequeCount;
    // Drops entries older than the hold, but keeps the newest. The head is then the minimum of the
    // span.
    while (st.dequeCount > 1 && st.dequePositions[(size_t) st.dequeHead] < pos - k.holdLength)
    {
        st.dequeHead = wrap (st.dequeHead + 1);
        --st.dequeCount;
    }
    const float h = st.dequeValues[(size_t) st.dequeHead];

    // All three followers run whatever the release setting, so changing auto release finds them up
    // to date.
    const float coefs[3] = { releaseCoef, fastCoef, slowCoef };
    for (int f = 0; f < 3; ++f)
    {
        float F = st.followers[f];
        // Going down is instant without an attack coefficient; coming back up uses the release
        // speed.
        if (F > h)
            F = k.attackCoef > 0.0f ? h + (F - h) * k.attackCoef : h;
        else
            F = h - (h - F) * coefs[f];
        // Ends the slow approach, so that a release arrives at exactly 1. The exact count of ones
        // below depends on it.
        if (std::abs (F - h) < 1.0e-7f)
            F = h;
        st.followers[f] = F;
    }

    st.autoEnvelope += ((1.0f - h) - st.autoEnvelope) * autoCoef;
    // The longer and deeper the reduction, the slower the release: an average reduction of 0.1
    // takes 40 percent of the slow follower, and 0.25 or more takes it fully.
    float r = autoRelease ? st.followers[1] + (st.followers[2] - st.followers[1]) * std::clamp (4.0f * st.autoEnvelope, 0.0f, 1.0f)
                          : st.followers[0];
    // Keeps rounding in the blend from lifting the gain above the held minimum.
    if (k.attackCoef <= 0.0f)
        r = std::min (r, h);

    const int N = std::max (1, std::min (k.boxcarLength, cap));
    if (st.boxOnes == kBoxUnstarted)
    {
        st.boxSum = N;
        st.boxOnes = N;
        st.boxIndex = 0;
    }
    if (st.boxIndex >= N)
        st.boxIndex = 0;
    // Running average in constant time: the newest value comes in and the one N steps old goes
    // out. With N = 41, a drop from 1 to 0.5 becomes a straight ramp of about 0.012 per sample
    // that ends after 41.
    st.boxSum += (double) r - (double) st.box[(size_t) st.boxIndex];
    st.box[(size_t) st.boxIndex] = r;
    if (++st.boxIndex >= N)
        st.boxIndex = 0;
    // After N ones in a row the sum must be N, so setting it gives a gain of exactly 1 and stops
    // rounding errors from building up.
    if (r == 1.0f)
    {
        ++st.boxOnes;
        if (st.boxOnes >= N)
            st.boxSum = N; // drop accumulated rounding once the box is all ones
    }
    else
        st.boxOnes = 0;
    return (float) (st.boxSum / N);
}

// Finds what soft clipping changes at four times the rate and filters just that difference back
// down. The driven signal itself takes no filter, so its quiet parts pass exactly. The result
// lands 23 samples behind a.
void Limiter::clipChannel (int channel, int64_t a) noexcept
{
    auto& ch = channels[channel];
    const auto& t = limiterTables();
    const float c = ceilingGain;
    const float newest = ch.driven[(size_t) (a & mask)];
    const float d = kneeClip (newest, c, 0.75f, 0.98f) - newest;
    // Whole samples need no interpolation and go to every fourth slot at once; the three points
    // between follow 12 samples later.
    ch.clipDiff4x[(size_t) ((4 * a) & mask4)] = d;
    if (d != 0.0f)
        ch.lastClip = a;

    float scratch[24];
    const float* s = readRing (ch.driven.data(), a - 23, 24, mask, scratch);
    for (int k = 1; k <= 3; ++k)
    {
        const float v = dot (t.interpolator[k - 1], s, 24);
        const float dk = kneeClip (v, c, 0.75f, 0.98f) - v;
        // The 24 taps are centred around a - 12, so these are the points k quarters after that
        // sample.
        ch.clipDiff4x[(size_t) ((4 * (a - 12) + k) & mask4)] = dk;
        if (dk != 0.0f)
            ch.lastClip = std::max (ch.lastClip, a - 12);
    }

    float corr = 0.0f;
    // The filter reaches back to sample a - 35. If nothing has been clipped since then, the span
    // holds zeros and the sum can be skipped.
    if (ch.lastClip >= a - 35)
    {
        const float* d97 = readRing (ch.clipDiff4x.data(), 4 * (a - 35), 97, mask4, clipScratch);
        corr = dot (t.decimator, d97, 97);
    }
    // Tap 48 of a span that starts at 4 * (a - 35) falls on 4 * (a - 23), hence this sample.
    const auto at = (size_t) ((a - 23) & mask);
    ch.clipCorrection[at] = corr;
    ch.staged[at] = ch.driven[at] + corr;
}

void Limiter::publishMeters() noexcept
{
    // The floor limits the reading to -120 dB.
    const float gainDb = 20.0f * std::log10 (std::max (meterMinGain, 1.0e-6f));
    const auto written = meterWrite.load (std::memory_order_relaxed);
    meterRing[(size_t) (written & meterIndexMask)].store (meterMinOut, meterMaxOut, meterMaxIn, gainDb);
    // The slot is filled before the count moves on; the count is masked to find the slot.
    meterWrite.store (written + 1u, std::memory_order_relaxed);
    meterGainDb.store (gainDb, std::memory_order_relaxed);
    meterPeakOut.store (std::max (meterMaxOut, -meterMinOut), std::memory_order_relaxed);
    restartMeters();
}

bool Limiter::stageUsed (int s) const noexcept
{
    // processPosition: mode 0 runs stage 0, mode 1 both, mode 3 stage 1, mode 2 neither.
    return s == 0 ? (mode == 0 || mode == 1) : (mode == 1 || mode == 3);
}

int Limiter::boxLength (int s) const noexcept
{
    // Has to match N in smoothStageGain, or the rest test and the skipped steps would work on
    // another span of the box.
    return std::max (1, std::min (stage[s].boxcarLength, window));
}

bool Limiter::SettleImage::operator== (const SettleImage& o) const noexcept
{
    // Compares bits rather than values, so +0 and -0 count as different.
    return used == o.used && std::memcmp (words, o.words, sizeof (words)) == 0;
}

// Collects the values that could still drift during silence. Equal images before and after a block
// show that it changed none of them. The position, box index and ones count are left out, because
// advanceSettled moves those itself.
Limiter::SettleImage Limiter::settleImage (int numChannels) const noexcept
{
    SettleImage image;
    auto put = [&image] (const void* data, size_t bytes) noexcept
    {
        const size_t words = bytes / sizeof (uint32_t);
        if (image.used + (int) words > (int) std::size (image.words))
            return;
        std::memcpy (image.words + image.used, data, bytes);
        image.used += (int) words;
    };
    for (const float* v : { &driveGain, &ceilingSmoothed, &ceilingGain, &enableFade })
        put (v, sizeof (float));
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto& c = channels[ch];
        put (&c.lastClip, sizeof (c.lastClip));
        for (int s = 0; s < 2; ++s)
        {
            if (! stageUsed (s))
                continue;
            const auto& st = c.stages[s];
            put (st.followers, sizeof (st.followers));
            put (&st.autoEnvelope, sizeof (float));
            put (&st.truePeakHold, sizeof (float));
            put (&st.boxSum, sizeof (double));
            put (&st.dequeHead, sizeof (int));
            put (&st.dequeCount, sizeof (int));
        }
    }
    return image;
}

bool Limiter::restShape (int numChannels, const float* meterGains) const noexcept
{
    // Silence's meters: nothing seen out or in, the smallest gain the one
    // every sample gives (1 just after a restart).
    const float restGain = std::min ({ 1.0f, meterGains[0], meterGains[1] });
    // Copied as bits so that a -0 is not taken for the +0 of silence.
    uint32_t seen[3];
    std::memcpy (&seen[0], &meterMinOut, sizeof (float));
    std::memcpy (&seen[1], &meterMaxOut, sizeof (float));
    std::memcpy (&seen[2], &meterMaxIn, sizeof (float));
    if (seen[0] != 0u || seen[1] != 0u || seen[2] != 0u || ! (meterMinGain == (meterCount == 0 ? 1.0f : restGain)))
        return false;
    // Every hold down to the one gain of 1, every box full of one value (a
    // box of ones summed to its length).
    for (int ch = 0; ch < numChannels; ++ch)
        for (int s = 0; s < 2; ++s)
        {
            if (! stageUsed (s))
                continue;
            const auto& st = channels[ch].stages[s];
            const int N = boxLength (s);
            if (st.dequeCount != 1 || st.dequeValues[(size_t) st.dequeHead] != 1.0f || st.boxIndex >= N)
                return false;
            // The index points at the next slot to write, so the newest value is one before it,
            // wrapped.
            const float newest = st.box[(size_t) ((st.boxIndex + N - 1) % N)];
            // With identical entries, moving the index changes nothing in the box, which is what
            // lets advanceSettled skip the writes.
            for (int i = 0; i < N; ++i)
                if (std::memcmp (&st.box[(size_t) i], &newest, sizeof (float)) != 0)
                    return false;
            if (newest == 1.0f ? (st.boxOnes < N || st.boxOnes == kBoxUnstarted || st.boxSum != (double) N)
                               : st.boxOnes != 0)
                return false;
        }
    return true;
}

// Leaves the state as n silent samples through the loop would have left it. Valid just after
// restShape and the image comparison have shown that nothing else moves.
void Limiter::advanceSettled (int n) noexcept
{
    // Goes first, because the hold entry below takes the position of the last skipped sample.
    position += n;
    for (int s = 0; s < 2; ++s)
    {
        if (! stageUsed (s))
            continue;
        const int N = boxLength (s);
        for (int ch = 0; ch < runChannels; ++ch)
        {
            auto& st = channels[ch].stages[s];
            // The one entry of the hold is the newest gain of 1, the box
            // moves on through its one value (counting ones).
            st.dequePositions[(size_t) st.dequeHead] = position - 1;
            const bool ones = st.box[(size_t) st.boxIndex] == 1.0f;
            // Widened to 64 bits before the sum. With N = 41, index 30 and 512 samples it ends at
            // 542 % 41 = 9.
            st.boxIndex = (int) (((int64_t) st.boxIndex + n) % N);
            if (ones)
                st.boxOnes += n;
        }
    }
    // Stops at the meter boundaries as the loop would: with a period of 240, a count of 100 and
    // 512 samples, the steps are 140, 240 and 132, and two readings are published.
    for (int left = n; left > 0;)
    {
        const int step = std::min (left, std::max (1, meterPeriod - meterCount));
        meterMinGain = std::min ({ meterMinGain, restMeterGains[0], restMeterGains[1] });
        meterCount += step;
        left -= step;
        if (meterCount >= meterPeriod)
            publishMeters();
    }
    // The cap keeps the counter from overflowing, however long the silence lasts.
    activeSilentRun = std::min<int64_t> (activeSilentRun + n, int64_t { 1 } << 40);
}

namespace
{
bool sameLimiterParams (const LimiterParams& a, const LimiterParams& b) noexcept
{
    // A NaN setting is not equal to itself, so it counts as a change and rules out the shortcut.
    return a.drive == b.drive && a.ceiling == b.ceiling && a.release == b.release && a.link == b.link
           && a.style == b.style && a.autoRelease == b.autoRelease && a.truePeak == b.truePeak
           && a.enabled == b.enabled && a.delta == b.delta;
}

// What the per-sample loop does while the limiter is inactive (the fade is
// then at 0), run by run: the raw ring takes the finite input, the output is
// the ring L samples back. A run writes [pos, pos + len) and reads
// [pos - L, pos - L + len): with len <= L and len <= size - L the two never
// share a slot, so the order within the run does not matter.
void delayBypassed (float* const* io, float* const* rings, int numChannels, int n, int64_t& position, int mask,
                    int L) noexcept
{
    const int size = mask + 1;
    const int longest = L > 0 ? std::min (L, size - L) : 1;
    for (int i = 0; i < n;)
    {
        const int inAt = (int) (position & mask), outAt = (int) ((position - L) & mask);
        // A run also ends where either the write or the read place reaches the end of the ring, so
        // the inner loops need no wrapping.
        const int len = std::min ({ n - i, size - inAt, size - outAt, longest });
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* __restrict x = io[ch] + i;
            float* __restrict written = rings[ch] + inAt;
            const float* __restrict read = rings[ch] + outAt;
            if (L == 0)
            {
                for (int k = 0; k < len; ++k)
                {
                    const float v = std::isfinite (x[k]) ? x[k] : 0.0f;
                    written[k] = v;
                    x[k] = Limiter::clampPlus12dB (v);
                }
                continue;
            }
            for (int k = 0; k < len; ++k)
            {
                // Output replaces input in the same buffer, so the input is saved first.
                const float v = x[k];
                x[k] = Limiter::clampPlus12dB (read[k]);
                written[k] = std::isfinite (v) ? v : 0.0f;
            }
        }
        position += len;
        i += len;
    }
}
} // namespace

// Limits the block in place. inputSilent is the caller's word that the block holds silence. The
// result is true when the buffers were left as they came because silence in gives silence out;
// otherwise it is false, also for a block that was refused.
bool Limiter::process (float* left, float* right, int n, const LimiterParams& p, bool inputSilent) noexcept
{
    if (left == nullptr || n <= 0 || mask == 0)
        return false;

    const int numChannels = right != nullptr ? 2 : 1;
    // Off, faded out and fed silence into a ring of silence: the block only
    // moves the ring on (as below). The settings are left unread: the block
    // that next runs a sample works them out again before it uses them.
    if (! needsInit && ! active && ! p.enabled && enableFade <= 0.0f && inputSilent
        && silentChannels == numChannels && silentRun > mask)
    {
        position += n;
        return true;
    }
    // On and settled: silence with the same settings moves only the counters.
    const bool sameRun = inputSilent && numChannels == runChannels && sameLimiterParams (p, runParams);
    if (settled && active && sameRun)
    {
        advanceSettled (n);
        return true;
    }
    float* io[2] = { left, right };
    // Bad values fall back to 0 dB of drive and a ceiling of -0.3 dB.
    const float driveTarget = dbToGain (std::isfinite (p.drive) ? std::clamp (p.drive, 0.0f, 24.0f) : 0.0f);
    const float ceilingTarget = dbToGain (std::isfinite (p.ceiling) ? std::clamp (p.ceiling, -12.0f, 0.0f) : -0.3f);
    const float e = p.enabled ? 1.0f : 0.0f;
    // Runs before the branches below, since a reset replays the look-ahead with the new layout.
    const int newMode = configure (p);

    if (needsInit)
    {
        enableFade = e;
        needsInit = false;
        active = p.enabled;
        driveGain = driveTarget;
        ceilingSmoothed = ceilingTarget;
        ceilingGain = ceilingTarget;
        mode = newMode;
        resetStages();
        forgetSettling();
    }
    else if (active && newMode != mode)
    {
        // Set before reset, which replays through processPosition and so through the new mode.
        mode = newMode;
        reset (numChannels, ceilingTarget);
    }
    else if (! active && (p.enabled || enableFade > 0.0f))
    {
        mode = newMode;
        driveGain = driveTarget;
        ceilingSmoothed = ceilingTarget;
        active = true;
        const int size = mask + 1;
        // While bypassed, just the raw ring was written. The driven ring is made up again from it,
        // so that the look-ahead starts with real signal.
        for (int64_t q = std::max<int64_t> (position - size, 0); q < position; ++q)
            for (int ch = 0; ch < numChannels; ++ch)
            {
                const auto at = (size_t) (q & mask);
                channels[ch].driven[at] = flushOut (channels[ch].raw[at] * driveGain);
            }
        reset (numChannels, ceilingTarget);
    }

    // Bypassed and faded out: only the look-ahead delay, run by run. Silence
    // into a ring that holds only silence comes out as the +0 already there.
    if (! active)
    {
        if (inputSilent && silentChannels == numChannels && silentRun > mask)
        {
            position += n;
            return true;
        }
        float* rings[2] = { channels[0].raw.data(), channels[1].raw.data() };
        delayBypassed (io, rings, numChannels, n, position, mask, lookAhead);
        // Sound or a different channel count breaks the run, since the ring then no longer holds
        // nothing but silence for these channels.
        if (! inputSilent || silentChannels != numChannels)
            silentRun = 0;
        silentChannels = numChannels;
        if (inputSilent)
            silentRun = std::min<int64_t> (silentRun + n, int64_t { 1 } << 40);
        return false;
    }
    silentRun = 0;
    if (! sameRun)
        forgetSettling();
    runParams = p;
    runChannels = numChannels;
    // Rings that hold only silence (twice their length of it, so that the
    // staged and clip rings written behind the newest sample hold it too).
    const bool maySettle = inputSilent && p.enabled && activeSilentRun > 2 * (int64_t) (mask + 1);
    // Taken before the loop, to be compared with the state after it.
    const SettleImage before = maySettle ? settleImage (numChannels) : SettleImage {};
    float lastMeterGains[2] = { 1.0f, 1.0f };

    const int L = lookAhead;
    for (int i = 0; i < n; ++i)
    {
        const int64_t pos = position++;
        const auto in = (size_t) (pos & mask);
        // The sample being played is L behind the one just written, 72 at 48000 Hz.
        const auto out = (size_t) ((pos - L) & mask);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float x = io[ch][i];
            channels[ch].raw[in] = std::isfinite (x) ? x : 0.0f;
        }
        // Moves one step per sample and stops exactly on 0 or 1, which the comparisons further
        // down rely on.
        if (enableFade < e)
            enableFade = std::min (e, enableFade + enableStep);
        else if (enableFade > e)
            enableFade = std::max (e, enableFade - enableStep);

        if (! active)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                io[ch][i] = clampPlus12dB (channels[ch].raw[out]);
            continue;
        }

        // Smoothed per sample, so that turning a knob gives no zipper noise.
        driveGain += (driveTarget - driveGain) * smoothCoef;
        ceilingSmoothed += (ceilingTarget - ceilingSmoothed) * smoothCoef;
        ceilingGain = ceilingSmoothed;
        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch].driven[in] = flushOut (channels[ch].raw[in] * driveGain);

        float gains[2] = { 1.0f, 1.0f }, meterGains[2] = { 1.0f, 1.0f };
        processPosition (pos, numChannels, gains, meterGains);
        lastMeterGains[0] = meterGains[0];
        lastMeterGains[1] = meterGains[1];

        const float ceiling = ceilingSmoothed;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& c = channels[ch];
            const float C = c.driven[out];
            float y;
            if (mode == 0)
            {
                // The gliding attack of style 1 can leave a peak partly reduced; the soft clip
                // rounds that off before the hard limit.
                y = C * gains[ch];
                if (p.style == 1)
                    y = kneeClip (y, ceiling, 0.9f, 0.98f);
            }
            else if (mode == 2)
                y = C + c.clipCorrection[out];
            else
                y = c.staged[out] * gains[ch];
            // Last guard: whatever the path above gave, the limited sample stays within the
            // ceiling. The meters are fed after it and before delta, so they show the limited
            // signal in either case.
            y = flushOut (std::clamp (y, -ceiling, ceiling));
            meterMinOut = std::min (meterMinOut, y);
            meterMaxOut = std::max (meterMaxOut, y);
            meterMaxIn = std::max (meterMaxIn, std::abs (C));
            // Delta plays what the limiter took away: the driven sample minus the limited one.
            if (p.delta)
                y = flushOut (C - y);
            // Fades against the delayed raw signal without drive. At 0.25 the output is a quarter
            // limited and three quarters raw.
            if (enableFade < 1.0f)
            {
                const float r = clampPlus12dB (c.raw[out]);
                y = enableFade <= 0.0f ? r : r + (y - r) * enableFade;
            }
            io[ch][i] = y;
        }
        meterMinGain = std::min ({ meterMinGain, meterGains[0], meterGains[1] });
        if (++meterCount >= meterPeriod)
            publishMeters();
    }
    if (inputSilent)
        activeSilentRun = std::min<int64_t> (activeSilentRun + n, int64_t { 1 } << 40);
    // Needs a full fade, a rest shape and an unchanged image over the whole block. The next silent
    // block with the same settings can then be skipped.
    settled = maySettle && active && enableFade == 1.0f && restShape (numChannels, lastMeterGains)
              && settleImage (numChannels) == before;
    // Kept for advanceSettled, which feeds the meters with them in place of computed gains.
    restMeterGains[0] = lastMeterGains[0];
    restMeterGains[1] = lastMeterGains[1];
    // Once the fade-out has ended, the limiter falls back to the plain delay. Stages and meters
    // are cleared so that no old reduction shows or returns when it is switched on again.
    if (active && ! p.enabled && enableFade <= 0.0f)
    {
        forgetSettling();
        active = false;
        resetStages();
        restartMeters();
        meterGainDb.store (0.0f, std::memory_order_relaxed);
        meterPeakOut.store (0.0f, std::memory_order_relaxed);
    }
    return false;
}
} // namespace fenkpost
