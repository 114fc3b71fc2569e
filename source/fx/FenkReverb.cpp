/*
 * Turns a stereo or mono block into plate-style reverb in place: predelay, high cut and four
 * allpass diffusers feed two tank halves that feed each other, and taps inside the halves form the
 * wet signal. prepare sizes the lines for a rate and ends in reset. For each block process asks
 * targetsFor for clamped targets, then glides its current values towards them sample by sample.
 * Each ReverbLine is read before it is written, because delays count back from its write position.
 */
#include "fx/FenkReverb.h"
#include "fx/FenkFxCommon.h"
#include "processor/FenkSampleFunctions.h"

#include <algorithm>
#include <cmath>

namespace fenkfx
{
namespace
{
constexpr double twoPi = 6.283185307179586;
// The plate's lengths at 29761 Hz: modulated allpass, delay 1, allpass 2, delay 2.
constexpr std::array<double, 4> leftNominal { 672.0, 4453.0, 1800.0, 3720.0 };
constexpr std::array<double, 4> rightNominal { 908.0, 4217.0, 2656.0, 3163.0 };
constexpr std::array<double, 4> diffuserNominal { 142.0, 107.0, 379.0, 277.0 };
constexpr std::array<float, 4> diffuserGains { 0.75f, 0.75f, 0.625f, 0.625f };

// Recursive states pass through here, so a NaN or infinity becomes 0 instead of feeding back into
// itself, and a fading tail ends at exact zero.
inline double flushValue (double x) noexcept
{
    return (std::isfinite (x) && std::abs (x) > 1.0e-30) ? x : 0.0;
}

// std::clamp would let a NaN through, so finiteness is tested first; an infinity also takes the
// fallback, not the nearer bound.
inline double clampOr (double v, double lo, double hi, double fallback) noexcept
{
    return std::isfinite (v) ? std::clamp (v, lo, hi) : fallback;
}

// The result is the share of the old state kept per sample, and callers step by one minus it. For
// 12000 Hz at 48000 it is exp(-1.571), about 0.21.
inline double onePoleCoeff (double hz, double rate) noexcept
{
    return std::exp (-twoPi * hz / rate);
}
} // namespace

//==============================================================================
void ReverbLine::allocate (int32_t samples)
{
    // A length of at least one keeps the modulo in readInt and the division in read defined.
    length = std::max<int32_t> (samples, 1);
    buffer.assign ((size_t) length, 0.0f);
    writePos = 0;
}

void ReverbLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writePos = 0;
}

float ReverbLine::read (double delay) const noexcept
{
    // Flooring wraps negative positions too: with length 100, writePos 3 and delay 5.25 the
    // position is -2.25, then 97.75, so i is 97 and t is 0.75. Rounding can land exactly on
    // length, which the test on i folds back to 0.
    double pos = (double) writePos - delay;
    pos -= std::floor (pos / (double) length) * (double) length;
    auto i = (int32_t) pos;
    const auto t = (float) (pos - (double) i);
    if (i >= length) i -= length;
    // Neighbours lie at most one below or two past the ring, so a single wrap is enough for a
    // length of two or more.
    auto at = [this] (int32_t idx) noexcept
    {
        if (idx < 0) idx += length;
        else if (idx >= length) idx -= length;
        return buffer[(size_t) idx];
    };
    return catmullRom (at (i - 1), at (i), at (i + 1), at (i + 2), t);
}

void ReverbLine::write (float x) noexcept
{
    buffer[(size_t) writePos] = flushState (x);
    if (++writePos >= length)
        writePos = 0;
}

float ReverbLine::allpass (float x, int32_t delay, float gain) noexcept
{
    // The feedback allpass y = (value written delay samples ago) - gain * x, with x + gain * y
    // stored. The read comes first because write moves writePos, which would shift the delay by
    // one.
    const float y = flushState (readInt (delay) - gain * x);
    write (x + gain * y);
    return y;
}

float ReverbLine::allpassFrac (float x, double delay, float gain) noexcept
{
    const float y = flushState (read (delay) - gain * x);
    write (x + gain * y);
    return y;
}

float ReverbLine::delayFrac (float x, double delay) noexcept
{
    const float y = flushState (read (delay));
    write (x);
    return y;
}

//==============================================================================
Reverb::Reverb() = default;

// Allocates, so it must not run alongside process. Every rate-dependent length and coefficient is
// derived here before reset sets the starting state.
void Reverb::prepare (double newRate)
{
    sampleRate = validRate (newRate);
    k = sampleRate / 29761.0;

    for (size_t i = 0; i < 4; ++i)
    {
        // At 44100 Hz k is about 1.482, so the 142-sample diffuser becomes 210.4, rounded up to
        // 211.
        auto len = (int32_t) std::ceil (diffuserNominal[i] * k);
        if (len < 5) len = 4;
        diffuserLengths[i] = len;
        diffusers[i].allocate (len + 8);

        // The modulated line gets a wider margin for its LFO swing. At 44100 Hz the left one holds
        // 2988 + 64 samples, while the largest size scale of 2.9 plus a swing of 8 needs about
        // 2896.
        const int32_t margin = i == modAp ? 64 : 8;
        leftTank[i].allocate ((int32_t) std::ceil (3.0 * leftNominal[i] * k) + margin);
        rightTank[i].allocate ((int32_t) std::ceil (3.0 * rightNominal[i] * k) + margin);
    }

    // Covers the 200 ms that targetsFor allows; the 8 extra samples are the ones it subtracts
    // again when it limits the predelay.
    const auto pre = (int32_t) std::ceil (0.2 * sampleRate);
    predelay.allocate (pre < 9 ? 16 : pre + 8);

    grain = std::max<int32_t> (64, (int32_t) std::lround (0.08 * sampleRate));
    shimmerLine.allocate (2 * grain + 64);

    lfoIncL = 0.63 / sampleRate;
    lfoIncR = 0.71 / sampleRate;
    modDepth = 8.0 * sampleRate / 44100.0;
    // Time constants as one-pole coefficients: after 20 ms a glide has about 37 percent of its
    // distance left.
    smoothCoeff = std::exp (-1.0 / (0.02 * sampleRate));
    envAttack = std::exp (-1.0 / (0.03 * sampleRate));
    envRelease = std::exp (-1.0 / (0.4 * sampleRate));
    reset();
}

void Reverb::reset() noexcept
{
    for (auto* group : { &diffusers, &leftTank, &rightTank })
        for (auto& line : *group)
            line.clear();
    predelay.clear();
    shimmerLine.clear();

    dampL = dampR = bandLimit = 0.0;
    lfoPhaseL = lfoPhaseR = 0.0;
    previousRight = 0.0;
    lowL = lowR = highL = highR = 0.0;
    dcX1L = dcY1L = dcX1R = dcY1R = 0.0;
    shimmerEnv = 0.0;
    // Starting half a grain apart makes the two triangular windows complement each other: one tap
    // is at full weight while the other jumps at weight zero.
    shimmerA = grain / 2;
    shimmerB = 0;
    // Makes the next block adopt its targets at once rather than glide from settings used before
    // the reset.
    firstBlock = true;
}

Reverb::Targets Reverb::targetsFor (const ReverbParams& p, double rate, int predelayLen) noexcept
{
    rate = validRate (rate);
    const int type = std::clamp<int> (p.type, 0, 2);
    const double s = clampOr (p.size, 0.0, 1.0, 0.5);
    const double o = type == 0 ? 1.0 : (type == 1 ? 1.35 : 1.25);
    const double offset = type == 0 ? 2500.0 : (type == 1 ? -2000.0 : 0.0);

    Targets t;
    // Type 0 at size 0.5 gives a scale of 1.2 and a decay of 0.575. Type 1 at size 1 gives 2.4975,
    // and its decay of 0.98 is cut to 0.97, which keeps the tank's loop gain below one.
    t.sizeScale = std::clamp ((1.3 * s + 0.55) * o, 0.3, 2.9);
    t.decay = std::clamp (0.75 * s + 0.2 + (type == 0 ? 0.0 : 0.03), 0.1, 0.97);
    t.dampingHz = std::clamp (18000.0 - 17200.0 * clampOr (p.damp, 0.0, 1.0, 0.5) + offset, 200.0, 18000.0);
    t.dampCoeff = onePoleCoeff (t.dampingHz, rate);
    t.highCutCoeff = onePoleCoeff (clampOr (p.highcut, 1000.0, 20000.0, 12000.0), rate);
    t.lowCutCoeff = onePoleCoeff (clampOr (p.lowcut, 20.0, 2000.0, 80.0), rate);
    // The inner max keeps the upper bound from falling below 0 for a short line, since std::clamp
    // needs ordered bounds.
    t.predelaySamples = std::clamp (clampOr (p.predelay, 0.0, 200.0, 0.0) * 0.001 * rate,
                                    0.0, (double) std::max (0, predelayLen - 8));
    t.width = clampOr (p.width, 0.0, 1.0, 1.0);
    t.mix = clampOr (p.mix, 0.0, 1.0, 0.0);
    t.shimmer = clampOr (p.shimmer, 0.0, 1.0, 0.0);
    return t;
}

void Reverb::process (float* left, float* right, int n, const ReverbParams& params) noexcept
{
    // An unprepared reverb has a predelay length of 0, so this leaves the audio untouched instead
    // of dividing by zero in the line reads.
    if (n <= 0 || left == nullptr || predelay.length < 9)
        return;

    const Targets target = targetsFor (params, sampleRate, predelay.length);
    if (firstBlock)
    {
        current = target;
        firstBlock = false;
    }
    const bool shimmerType = std::clamp<int> (params.type, 0, 2) == 2;
    const double a = 1.0 - smoothCoeff;
    const auto* gains = params.switchGains;

    auto glide = [a] (double& v, double to) noexcept { v = flushValue (v + (to - v) * a); };
    // A plain glide only creeps towards its target. Landing on it within 1e-6 lets a mix heading
    // for 0 reach 0, where the wet term drops out, and lets shimmer really switch off.
    auto glideSnap = [a] (double& v, double to) noexcept
    {
        v = flushValue (v + (to - v) * a);
        if (std::abs (to - v) <= 1.0e-6) v = to;
    };

    // Four samples of clearance at both ends keep the four interpolation points clear of the write
    // position.
    auto tankLimits = [] (const ReverbLine& line, double d) noexcept
    {
        return std::clamp (d, 4.0, (double) line.length - 4.0);
    };
    auto modBase = [] (const ReverbLine& line, double v) noexcept
    {
        return v < 8.0 ? 8.0 : std::min (v, (double) line.length - 16.0);
    };
    // Taps run after both halves have written, so a delay of 1 here is the sample just stored.
    auto tap = [] (const ReverbLine& line, double d) noexcept
    {
        return line.read (std::clamp (d, 1.0, (double) line.length - 4.0));
    };

    for (int i = 0; i < n; ++i)
    {
        glide (current.sizeScale, target.sizeScale);
        glide (current.decay, target.decay);
        glide (current.dampCoeff, target.dampCoeff);
        glide (current.highCutCoeff, target.highCutCoeff);
        glide (current.lowCutCoeff, target.lowCutCoeff);
        glide (current.predelaySamples, target.predelaySamples);
        glideSnap (current.width, target.width);
        glideSnap (current.mix, target.mix);
        glideSnap (current.shimmer, target.shimmer);

        const double decay = current.decay;
        const auto decayDiffusion2 = (float) std::clamp (decay + 0.15, 0.25, 0.5);
        const double shimmerAmount = (shimmerType && current.shimmer > 1.0e-6)
                                         ? std::min (0.85, 0.85 * std::pow (current.shimmer, 0.6)) : 0.0;

        // Both inputs are copied before the outputs overwrite them. In mono the left sample stands
        // in for both, so the sum below equals it.
        const float dryL = finiteOrZero (left[i]);
        const float dryR = right != nullptr ? finiteOrZero (right[i]) : dryL;
        // The switch gain scales only what enters the predelay; the dry signal and the ringing
        // tail keep their level.
        const float fade = gains != nullptr ? gains[i] : 1.0f;

        // A predelay below one sample would read the oldest slot of the ring.
        const float pre = flushState (predelay.read (std::max (1.0, current.predelaySamples)));
        predelay.write ((dryL + dryR) * 0.5f * fade);

        bandLimit = flushValue (bandLimit + (1.0 - current.highCutCoeff) * ((double) pre - bandLimit));
        auto x = (float) bandLimit;
        for (size_t d = 0; d < 4; ++d)
            x = diffusers[d].allpass (x, diffuserLengths[d], diffuserGains[d]);

        float q = 0.0f;
        if (shimmerAmount > 1.0e-6)
        {
            const double g = (double) grain;
            // Each tap's delay shrinks by one per sample while the line advances by one, so it
            // reads at double speed, an octave up. The triangular weights add up to one: with a
            // grain of 3528 and shimmerA at 882 both are 0.5.
            const double wA = 1.0 - std::abs (2.0 * shimmerA / g - 1.0);
            const double wB = 1.0 - std::abs (2.0 * shimmerB / g - 1.0);
            const double taps = wA * shimmerLine.readInt (std::max (shimmerA, 1))
                              + wB * shimmerLine.readInt (std::max (shimmerB, 1));
            // Above an envelope of 0.5 the taps are scaled down in proportion, so an envelope of 2
            // gives 0.25. With the soft clip and the cut at long decay this holds the extra
            // feedback in check.
            const double envScale = shimmerEnv > 0.5 ? 0.5 / shimmerEnv : 1.0;
            q = flushState (softClip ((float) (shimmerAmount * std::clamp ((0.97 - decay) / 0.77, 0.35, 1.0)
                                               * envScale * taps)));
            if (--shimmerA <= 0) shimmerA += grain;
            if (--shimmerB <= 0) shimmerB += grain;
        }

        const float tankIn = flushState (x + q);
        const double L = current.sizeScale;
        const auto decayF = (float) decay;

        lfoPhaseL += lfoIncL;
        if (lfoPhaseL >= 1.0) lfoPhaseL -= 1.0;
        lfoPhaseR += lfoIncR;
        if (lfoPhaseR >= 1.0) lfoPhaseR -= 1.0;

        // One tank half: modulated allpass, delay, damping low-pass, decay, second allpass, delay.
        // damp is a reference so each half keeps its own filter state.
        auto half = [&] (std::array<ReverbLine, 4>& tank, const std::array<double, 4>& nominal,
                         double phase, double& damp, float input) noexcept
        {
            auto& ap = tank[modAp];
            const double modDelay = tankLimits (ap, modBase (ap, nominal[modAp] * k * L)
                                                        + modDepth * std::sin (twoPi * phase));
            float v = ap.allpassFrac (input, modDelay, -0.7f);
            v = tank[delay1].delayFrac (v, tankLimits (tank[delay1], nominal[delay1] * k * L));
            damp = flushValue (damp + (1.0 - current.dampCoeff) * ((double) v - damp));
            v = tank[ap2].allpassFrac ((float) damp * decayF, tankLimits (tank[ap2], nominal[ap2] * k * L),
                                       decayDiffusion2);
            return tank[delay2].delayFrac (v, tankLimits (tank[delay2], nominal[delay2] * k * L));
        };

        // The left half takes the right output of the previous sample and the right half takes the
        // fresh left output, so this order closes the loop. Decay applies at each half's input and
        // again inside it: at 0.575 one full trip keeps about 0.11, before damping.
        const float oL = half (leftTank, leftNominal, lfoPhaseL, dampL,
                               flushState (decayF * (float) previousRight + tankIn));
        const float oR = half (rightTank, rightNominal, lfoPhaseR, dampR, flushState (decayF * oL + tankIn));
        previousRight = oR;

        if (shimmerType)
        {
            // The envelope follows the tank even while the shimmer amount is 0, so the level is
            // already known when shimmer is turned up. It rises over 30 ms and falls over 400 ms.
            const double level = std::abs (0.5 * ((double) oL + (double) oR));
            const double c = level > shimmerEnv ? envAttack : envRelease;
            shimmerEnv = flushValue (level + c * (shimmerEnv - level));
            // Uses the same condition as the tap countdown above, so line and taps advance
            // together.
            if (shimmerAmount > 1.0e-6)
                shimmerLine.write (0.5f * (oL + oR));
        }

        const double h = tankLimits (leftTank[delay1], leftNominal[delay1] * k * L);
        const double g2 = tankLimits (leftTank[ap2], leftNominal[ap2] * k * L);
        const double f2 = tankLimits (leftTank[delay2], leftNominal[delay2] * k * L);
        const double e2 = tankLimits (rightTank[delay1], rightNominal[delay1] * k * L);
        const double d2 = tankLimits (rightTank[ap2], rightNominal[ap2] * k * L);
        const double c2 = tankLimits (rightTank[delay2], rightNominal[delay2] * k * L);

        const double wetL = 0.6 * ((double) tap (leftTank[delay2], 0.15 * f2) + tap (rightTank[delay2], 0.1 * c2)
                                   - tap (rightTank[ap2], 0.6 * d2) + tap (rightTank[delay1], 0.4 * e2)
                                   - tap (leftTank[delay1], 0.45 * h) - tap (leftTank[ap2], 0.5 * g2)
                                   - tap (leftTank[delay2], 0.85 * f2));
        // Mirrors the left sum by swapping the tanks while keeping the tap times, so a time
        // derived from one tank is read in the other; tap clamps it to that line.
        const double wetR = 0.6 * ((double) tap (leftTank[delay2], 0.1 * c2) + tap (rightTank[delay2], 0.15 * f2)
                                   - tap (leftTank[ap2], 0.6 * d2) + tap (leftTank[delay1], 0.4 * e2)
                                   - tap (rightTank[delay1], 0.45 * h) - tap (rightTank[ap2], 0.5 * g2)
                                   - tap (rightTank[delay2], 0.85 * f2));

        // A DC blocker: a constant input cancels against its previous value and the remainder
        // decays by 0.995 per sample.
        const double bL = flushValue (wetL - dcX1L + 0.995 * dcY1L);
        dcX1L = flushValue (wetL);
        dcY1L = bL;
        const double bR = flushValue (wetR - dcX1R + 0.995 * dcY1R);
        dcX1R = flushValue (wetR);
        dcY1R = bR;

        const double mid = 0.5 * (bL + bR);
        // Width 0 leaves only the mid signal on both sides, and width 1 restores the channels
        // unchanged.
        const double side = 0.5 * (bL - bR) * current.width;

        auto band = [&] (double v, double& low, double& high) noexcept
        {
            // The low cut subtracts a one-pole low-pass from the signal, then the high cut smooths
            // what is left.
            low = flushValue (low + (1.0 - current.lowCutCoeff) * (v - low));
            const double y = v - low;
            high = flushValue (high + (1.0 - current.highCutCoeff) * (y - high));
            return high;
        };
        const double outL = band (mid + side, lowL, highL);
        const double outR = band (mid - side, lowR, highR);

        left[i] = flushState ((float) (dryL + (outL - dryL) * current.mix));
        if (right != nullptr)
            right[i] = flushState ((float) (dryR + (outR - dryR) * current.mix));
    }

    if (params.limit)
        softClipBlock (left, right, n);
}
} // namespace fenkfx
