/*
 * Builds a cycle as magnitudes and phases of harmonics 1 to 256 and turns them into samples by
 * inverse FFT. synthesize looks up the harmonics, may mix in a second shape, runs shapeHarmonic on
 * the result and hands both arrays to renderHarmonics. That applies the spectral stages,
 * transforms, and then bends the samples with crush and drive, which limit the band again because
 * bending creates new harmonics. The transforms share bufIn and bufOut as scratch, so nothing left
 * there outlives the next call.
 */
#include "engine/FenkCycleSynth.h"

#include <algorithm>
#include <cmath>
#include <complex>

using Complex = juce::dsp::Complex<float>;
using namespace fenktable;

namespace
{
constexpr float pi = 3.14159265358979323846f;
constexpr int maxH = numHarmonics;

inline Complex polar (float magnitude, float phase) noexcept
{
    return { magnitude * std::cos (phase), magnitude * std::sin (phase) };
}
} // namespace

//==============================================================================
void FenkDrawnSpectra::analyse (int slot, const float* samples, juce::dsp::FFT& fft, Complex* work) noexcept
{
    if (slot < 0 || slot >= numSlots)
        return;
    Complex* in = work;
    Complex* out = work + 2048;
    // A sample that is not finite (a corrupt saved cycle) counts as silence.
    for (int i = 0; i < 2048; ++i)
        in[i] = { std::isfinite (samples[i]) ? samples[i] : 0.0f, 0.0f };
    fft.perform (in, out, false);
    // The small floor keeps the division below defined for a silent cycle, whose magnitudes then
    // come out as 0.
    float largest = 1.0e-9f;
    for (int n = 1; n <= maxH; ++n)
        largest = std::max (largest, std::abs (out[n]));
    magnitude[slot][0] = phase[slot][0] = 0.0f;
    for (int n = 1; n <= maxH; ++n)
    {
        magnitude[slot][n] = std::abs (out[n]) / largest;
        phase[slot][n] = std::atan2 (out[n].imag(), out[n].real());
    }
}

//==============================================================================
namespace fenktable
{
// Every step can be undone (a shift-xor or an odd multiplier), so two different keys never give
// the same hash.
uint32_t lowbias32 (uint32_t x) noexcept
{
    x ^= x >> 16;
    x *= 2146121005u;
    x ^= x >> 15;
    x *= 2221713035u;
    x ^= x >> 16;
    return x;
}

uint32_t harmonicKey (int n, int seed) noexcept
{
    // Unsigned arithmetic makes the wrap-around well defined, for a negative seed too.
    return 40503u * (uint32_t) n - 1640531535u * (uint32_t) seed;
}

float hashUnit (uint32_t k) noexcept
{
    // Scaled in double and rounded once at the end: hash 0 gives -1, and the largest hash rounds
    // to 1 as a float.
    return (float) ((double) lowbias32 (k) * (1.0 / 2147483648.0) - 1.0);
}

ShapeConstants::ShapeConstants (const FenkEngineShape& s) noexcept
{
    evenBoost = std::max (2.0f * (s.full - 0.5f), 0.0f);
    oddBoost = std::max (2.0f * (0.5f - s.full), 0.0f);
    const float b = std::max (2.0f * (s.bright - 0.5f), 0.0f);
    brightSq = b * b;
    // Two curves that meet at 0 for a BRIGHT of 0.5: 0 gives -1.1 and 1 gives 1. The split also
    // keeps the base of the fractional power from going negative.
    tilt = s.bright < 0.5f ? 1.1f * (2.0f * s.bright - 1.0f) : std::pow (2.0f * s.bright - 1.0f, 1.6f);
    // The corner in octaves above the fundamental: SOFT 0 gives 8, which is harmonic 256 and so no
    // rolloff, and SOFT 1 gives 0.
    softCorner = 8.0f * std::pow (std::max (1.0f - s.soft, 0.0f), 1.4f);
    // Runs from 0 through 1 at a FULL of 0.5 to 3 at a FULL of 1, without a jump at the middle.
    evenScale = s.full < 0.5f ? 2.0f * s.full : 4.0f * (s.full - 0.5f) + 1.0f;
    formantCentre = 24.0f * s.formant + 2.0f;
    warpDispersion = 2.5f * pi * s.warp * s.warp;
}

Harmonic harmonicOfShape (int type, int drawnSlot, int n, const ShapeConstants& c, int seed,
                          const FenkDrawnSpectra& drawn) noexcept
{
    const float fn = (float) n;
    const bool odd = (n & 1) != 0;
    switch (type)
    {
        case shapeSquare:
            // Phase 0 is a cosine in the resynthesis, so -pi/2 makes this harmonic a sine.
            return { odd ? 1.0f / fn : c.evenBoost / fn, -pi / 2 };
        case shapeTriangle:
        {
            const float mag = (odd ? 1.0f : c.evenBoost) / (fn * fn);
            float ph = -pi / 2;
            // Every second odd harmonic (3, 7, 11 and so on) is inverted, which gives the triangle
            // its straight sides.
            if (odd && (((n - 1) / 2) & 1) != 0)
                ph += pi;
            return { mag, ph };
        }
        case shapeRect:
        {
            // Even harmonics follow 1 / (n * n - 1), so 2 gets 1/3 and 4 gets 1/15; n = 1 never
            // reaches that division. The fundamental appears only with FULL above 0.5, the other
            // odd harmonics only below it.
            float mag;
            if (! odd)
                mag = 1.0f / (fn * fn - 1.0f);
            else if (n == 1)
                mag = 0.7f * c.evenBoost;
            else
                mag = 2.0f * c.oddBoost / (fn * fn);
            return { mag, pi };
        }
        case shapeNoise:
        {
            // Two offsets on one key give separate draws for magnitude and phase. The magnitude
            // stays within 0.25 to 1, so no harmonic drops out.
            const uint32_t k = harmonicKey (n, seed);
            const float u1 = hashUnit (k + 19088743u);
            const float u2 = hashUnit (k + 1450744508u);
            return { 0.25f + 0.75f * std::abs (u1), pi * u2 };
        }
        case shapeSine:
            // Up to a BRIGHT of 0.5 brightSq is 0 and only the fundamental sounds; above that the
            // overtones fade in.
            return { n == 1 ? 1.0f : c.brightSq / fn, -pi / 2 };
        case shapeDraw:
        {
            const int slot = std::clamp (drawnSlot, 0, FenkDrawnSpectra::numSlots - 1);
            return { drawn.magnitude[slot][n], drawn.phase[slot][n] };
        }
        case shapeSaw:
        case shapeWave:
        default:
            return { 1.0f / fn, -pi / 2 };
    }
}

float peakOf (const float* buffer, int n) noexcept
{
    float p = 0.0f;
    for (int i = 0; i < n; ++i)
        p = std::max (p, std::abs (buffer[i]));
    return p;
}

void removeDc (float* buffer, int n) noexcept
{
    // Summed in double so that rounding over thousands of samples does not leave an offset of its
    // own.
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += buffer[i];
    const float mean = (float) (sum / n);
    for (int i = 0; i < n; ++i)
        buffer[i] -= mean;
}

void scaleToPeak (float* buffer, int n, float target) noexcept
{
    const float p = peakOf (buffer, n);
    if (p < 1.0e-9f)
        return;
    const float g = target / p;
    for (int i = 0; i < n; ++i)
        buffer[i] *= g;
}
} // namespace fenktable

//==============================================================================
FenkCycleSynth::FenkCycleSynth (Flavour f)
    : flavour (f), bufIn (cycleSize), bufOut (cycleSize), squareBuffer (cycleSize)
{
}

Harmonic FenkCycleSynth::shapeHarmonic (const FenkEngineShape& m, const ShapeConstants& c, int n,
                                        float a, float f, FullRule rule, float random, int seed) const noexcept
{
    const float fn = (float) n;
    // The fundamental is the pivot of the tilt: 1 to any power is 1.
    const float bright = std::pow (fn, c.tilt);
    const float oct = std::log2 (fn) - c.softCorner;
    // A bell-shaped fall in octaves past the corner: two octaves above it the factor is exp(-0.5),
    // about 0.61.
    const float rolloff = oct <= 0.0f ? 1.0f : std::exp (-oct * oct / 8.0f);
    float t = bright * a * rolloff;

    const bool even = (n & 1) == 0;
    if (rule == FullRule::literal)
    {
        if (even)
            t *= c.evenScale;
    }
    else
    {
        // Square and triangle already take their even level from evenBoost, so evenScale is not
        // applied to them again. Below a FULL of 0.5 their overtones fade together, down to the
        // bare fundamental at 0.
        const bool squareLike = m.shape == shapeSquare || m.shape == shapeTriangle;
        if (squareLike && m.full < 0.5f && (even || n > 1))
            t *= 2.0f * m.full;
        else if (even && ! squareLike)
            t *= c.evenScale;
    }

    if (m.pw > 0.001f)
    {
        const float u = m.pw;
        // Crossfades to a pulse spectrum whose duty runs from 0.5 towards 0.02 as PW rises.
        // Rolloff and tilt are multiplied in again because the pulse part replaces t, which
        // already carried them.
        t = u * (2.0f * std::abs (std::sin ((0.5f - 0.48f * u) * fn * pi)) / fn) * rolloff * bright + (1.0f - u) * t;
    }

    // The first term is added whatever the level of t, strongest at harmonic 16, so even a silent
    // harmonic gains a little. The second is a boost that reaches five times from harmonic 32 up
    // at full JAG.
    float v = std::min (fn / 16.0f, 1.0f) * std::min (16.0f / fn, 1.0f) * 0.02f * m.jag
            + (std::min (fn / 32.0f, 1.0f) * 4.0f * m.jag + 1.0f) * t;

    if (m.formant > 0.01f)
    {
        const float d = fn - c.formantCentre;
        // Up to ten times at the centre; three harmonics away about half of the added boost
        // remains.
        v *= 9.0f * m.formant * std::exp (-d * d / 14.0f) + 1.0f;
    }

    if (flavour == Flavour::generator && m.hbAmt > 0.001f)
    {
        const float wd = 5.0f * m.hbWidth + 0.7f;
        const float w2 = 2.0f * wd * wd;
        // A position of 0 to 1 maps to harmonics 1 to 64. The three bells are summed before the
        // multiplication, so overlapping bands add up rather than compound.
        auto band = [fn, w2] (float pos) { const float d = fn - (63.0f * pos + 1.0f); return std::exp (-d * d / w2); };
        v *= 9.0f * m.hbAmt * (band (m.hbPos1) * m.hbGain1 + band (m.hbPos2) * m.hbGain2 + band (m.hbPos3) * m.hbGain3) + 1.0f;
    }

    float jitter = 0.0f;
    if (random > 0.001f)
    {
        // The key depends only on harmonic and seed, so a repeat render gets the same jitter. At
        // full amount the level varies between 0.4 and 1.6 times and the phase by up to half a
        // turn either way.
        const uint32_t k = harmonicKey (n, seed);
        jitter = hashUnit (k + 2654435769u) * pi * random;
        v *= hashUnit (k) * 0.6f * random + 1.0f;
    }

    // The WARP phase grows with the square of n: at full warp harmonic 16 turns by 2.5 pi and
    // harmonic 32 by four times that.
    return { v, fn * fn * c.warpDispersion / 256.0f + f + jitter };
}

void FenkCycleSynth::synthesize (const FenkEngineShape& s, float random, int seed,
                                 const FenkDrawnSpectra& drawn, float* out) noexcept
{
    const ShapeConstants c (s);
    float magnitude[maxH + 1] {};
    float phase[maxH + 1] {};
    Harmonic h1[maxH + 1], h2[maxH + 1];

    for (int n = 1; n <= maxH; ++n)
        h1[n] = harmonicOfShape (s.shape, s.drawnSlot1, n, c, seed, drawn);

    // Whether SHAPE 2 takes part, and how loud it is against SHAPE 1.
    bool mixSecond = false;
    float g2 = 1.0f;
    float o = 0.0f;
    if (flavour == Flavour::generator)
    {
        // Equal shapes have nothing to mix, except two DRAW shapes that read different slots.
        const bool same = s.shape == s.shape2 && (s.shape != shapeDraw || s.drawnSlot1 == s.drawnSlot2);
        mixSecond = s.shapeinf > 0.001f && ! same && s.shape2 != shapeWave;
        o = std::clamp (s.shapeinf, 0.0f, 1.0f);
        if (mixSecond)
        {
            double s1 = 0.0, s2 = 0.0;
            for (int n = 1; n <= maxH; ++n)
            {
                h2[n] = harmonicOfShape (s.shape2, s.drawnSlot2, n, c, seed, drawn);
                s1 += (double) h1[n].magnitude * h1[n].magnitude;
                s2 += (double) h2[n].magnitude * h2[n].magnitude;
            }
            // Matches the summed squares of the second shape to those of the first; a silent
            // second shape keeps a gain of 1 instead of dividing by zero.
            if (s2 > 1.0e-12)
                g2 = (float) std::sqrt (s1 / s2);
        }
    }
    else
    {
        const int slot1 = std::clamp (s.drawnSlot1, 0, 3);
        const int slot2 = std::clamp (s.drawnSlot2, 0, 3);
        // Compares the clamped slots, so 3 and 5 count as the same cycle.
        mixSecond = s.shape == shapeDraw && s.shape2 == shapeDraw && slot1 != slot2 && s.shapeinf > 0.0001f;
        if (mixSecond)
            for (int n = 1; n <= maxH; ++n)
                h2[n] = harmonicOfShape (shapeDraw, slot2, n, c, seed, drawn);
    }

    for (int n = 1; n <= maxH; ++n)
    {
        float a = h1[n].magnitude;
        float f = h1[n].phase;
        if (mixSecond)
        {
            // Mixed as complex numbers, so harmonics of opposite phase cancel. Where almost
            // nothing is left the angle means nothing, and the phase of the first shape stays.
            const Complex z1 = polar (h1[n].magnitude, h1[n].phase);
            const Complex z2 = polar (h2[n].magnitude * g2, h2[n].phase);
            const Complex z = flavour == Flavour::generator ? (1.0f - o) * z1 + o * z2
                                                            : z1 + (z2 - z1) * s.shapeinf;
            a = std::abs (z);
            if (a > 1.0e-12f)
                f = std::arg (z);
        }
        const Harmonic h = shapeHarmonic (s, c, n, a, f, FullRule::synthetic, random, seed);
        magnitude[n] = h.magnitude;
        phase[n] = h.phase;
    }

    renderHarmonics (s, magnitude, phase, out);
}

//==============================================================================
void FenkCycleSynth::renderHarmonics (const FenkEngineShape& m, float* magnitude, float* phase, float* out) noexcept
{
    // CYCLE and STRETCH move harmonics, so they must run before the transform.
    applyCycle (m, magnitude, phase);
    if (m.stretch > 0.005f)
        applyStretch (m.stretch, magnitude, phase);
    resynthesize (m.weight, magnitude, phase, out);
    removeDc (out);
    scaleToPeak (out, cycleSize, 1.0f);
    if (m.crush > 0.005f)
        applyCrush (m.crush, out);
    if (m.drive > 0.005f)
        applyDrive (m.drive, out);
    // Crush and drive change the level, so the last scaling sets the peak again.
    scaleToPeak (out, cycleSize, 0.9f);
}

namespace
{
// Cycle multiplier L: IN KEY adds the harmonics of the repeat to the
// spectrum; otherwise the spectrum is respaced so that the wave repeats L
// times per period.
void cycleMultiplier (int L, bool inKey, float* magnitude, float* phase) noexcept
{
    if (L <= 1)
        return;
    if (inKey)
    {
        // Adds 0.6 / j at each multiple of L and leaves the phases alone: with L = 2, harmonic 2
        // gains 0.6 and harmonic 4 gains 0.3.
        if (L <= maxH)
            for (int j = 1; j * L <= maxH; ++j)
                magnitude[j * L] += 0.6f / (float) j;
        return;
    }
    // Harmonic j moves to j * L, which may be a source still to be read, hence the separate
    // arrays. With L = 3 only harmonics 1 to 85 still fit; the rest are dropped.
    float m2[maxH + 1] {};
    float p2[maxH + 1] {};
    for (int j = 1; j * L <= maxH; ++j)
    {
        m2[j * L] = magnitude[j];
        p2[j * L] = phase[j];
    }
    std::copy (m2, m2 + maxH + 1, magnitude);
    std::copy (p2, p2 + maxH + 1, phase);
}
} // namespace

void FenkCycleSynth::applyCycle (const FenkEngineShape& m, float* magnitude, float* phase) noexcept
{
    const float N = std::clamp (m.cycle, 1.0f, 8.0f);
    const int L = (int) std::floor (N);
    const int L2 = std::min (L + 1, 8);
    const float frac = N - (float) L;
    // A whole number needs no blend, and at 8 both neighbours are the same.
    if (L == L2 || frac < 0.0001f)
    {
        cycleMultiplier (L, m.cyclekey, magnitude, phase);
        return;
    }
    float ma[maxH + 1], pa[maxH + 1], mb[maxH + 1], pb[maxH + 1];
    std::copy (magnitude, magnitude + maxH + 1, ma);
    std::copy (phase, phase + maxH + 1, pa);
    std::copy (magnitude, magnitude + maxH + 1, mb);
    std::copy (phase, phase + maxH + 1, pb);
    cycleMultiplier (L, m.cyclekey, ma, pa);
    cycleMultiplier (L2, m.cyclekey, mb, pb);
    for (int n = 1; n <= maxH; ++n)
    {
        // A CYCLE of 2.25 blends 0.75 of the multiplier 2 with 0.25 of the multiplier 3.
        const Complex z = (1.0f - frac) * polar (ma[n], pa[n]) + frac * polar (mb[n], pb[n]);
        magnitude[n] = std::abs (z);
        phase[n] = std::arg (z);
    }
}

void FenkCycleSynth::applyStretch (float stretch, float* magnitude, float* phase) noexcept
{
    // Accumulates complex values because several harmonics can land on one bin. With full stretch
    // harmonic 2 moves to about 2.83, so bin 2 gets 0.17 of it and bin 3 gets 0.83; parts past 256
    // are dropped.
    Complex acc[maxH + 2] {};
    const float exponent = 0.5f * stretch + 1.0f;
    for (int n = 1; n <= maxH; ++n)
    {
        // Written as a negated comparison so that a NaN magnitude is skipped too.
        if (! (magnitude[n] > 0.0f))
            continue;
        const float u = std::pow ((float) n, exponent);
        const int v = (int) std::floor (u);
        const float fr = u - (float) v;
        const Complex z = polar (magnitude[n], phase[n]);
        if (v >= 1 && v <= maxH)
            acc[v] += (1.0f - fr) * z;
        if (v <= maxH - 1)
            acc[v + 1] += fr * z;
    }
    for (int n = 1; n <= maxH; ++n)
    {
        magnitude[n] = std::abs (acc[n]);
        phase[n] = std::arg (acc[n]);
    }
}

void FenkCycleSynth::resynthesize (float weight, const float* magnitude, const float* phase, float* out) noexcept
{
    Complex* in = bufIn.data();
    Complex* res = bufOut.data();
    // The sub-octave needs the whole buffer as its period, so it takes bin 1 of the long transform
    // and harmonic n moves to bin 2n. Without it one period is computed with the half-size
    // transform and copied. The conjugate mirror bins make the result real in both cases.
    if (weight > 0.00001f)
    {
        std::fill (in, in + cycleSize, Complex {});
        for (int n = 1; n <= maxH; ++n)
        {
            const Complex z = polar (magnitude[n], phase[n]);
            in[2 * n] = z;
            in[cycleSize - 2 * n] = std::conj (z);
        }
        in[1] = { weight, 0.0f };
        in[cycleSize - 1] = { weight, 0.0f };
        fft12.perform (in, res, true);
        for (int i = 0; i < cycleSize; ++i)
            out[i] = res[i].real();
        return;
    }
    constexpr int half = cycleSize / 2;
    std::fill (in, in + half, Complex {});
    for (int n = 1; n <= maxH; ++n)
    {
        const Complex z = polar (magnitude[n], phase[n]);
        in[n] = z;
        in[half - n] = std::conj (z);
    }
    fft11.perform (in, res, true);
    for (int i = 0; i < half; ++i)
        out[i] = out[i + half] = res[i].real();
}

void FenkCycleSynth::bandLimit (float* buffer) noexcept
{
    Complex* in = bufIn.data();
    Complex* spec = bufOut.data();
    for (int i = 0; i < cycleSize; ++i)
        in[i] = { buffer[i], 0.0f };
    fft12.perform (in, spec, false);
    // Clears bins 513 to 3583. The mirror bins from 3584 up must stay together with 1 to 512, or
    // the inverse would not be real.
    std::fill (spec + 2 * maxH + 1, spec + cycleSize - 2 * maxH, Complex {});
    fft12.perform (spec, in, true);
    for (int i = 0; i < cycleSize; ++i)
        buffer[i] = in[i].real();
}

void FenkCycleSynth::applyCrush (float u, float* buffer) noexcept
{
    scaleToPeak (buffer, cycleSize, 1.0f);
    // From about 47 steps per unit at the lightest setting down to 2, where samples round to 0,
    // 0.5 or 1 of either sign.
    const float levels = std::max (std::pow (2.0f, 5.55f - 4.55f * u), 2.0f);
    const float squareMix = std::clamp ((u - 0.95f) / 0.05f, 0.0f, 1.0f);
    float* square = squareBuffer.data();
    for (int i = 0; i < cycleSize; ++i)
    {
        // The sign is taken before the rounding on the next line: a small negative sample could
        // round to zero and count as positive.
        square[i] = buffer[i] >= 0.0f ? 0.5f : -0.5f;
        buffer[i] = std::round (levels * buffer[i]) / levels;
    }

    const float holdShape = std::pow (std::clamp ((u - 0.45f) / 0.55f, 0.0f, 1.0f), 1.7f);
    // Stays at one sample up to a setting of 0.45 and reaches 32 at full.
    const int hold = 1 + (int) std::lround (31.0f * holdShape);
    if (hold > 1)
    {
        auto holdBlocks = [hold] (float* x)
        {
            // Works on one period and copies it, so the blocks fall at the same places in both;
            // the last block is cut short when hold does not divide 2048.
            constexpr int half = cycleSize / 2;
            for (int start = 0; start < half; start += hold)
            {
                const int end = std::min (start + hold, half);
                // Keeps the sample of largest magnitude with its sign, so that peaks survive the
                // holding.
                float held = x[start];
                for (int i = start + 1; i < end; ++i)
                    if (std::abs (x[i]) > std::abs (held))
                        held = x[i];
                std::fill (x + start, x + end, held);
            }
            std::copy (x, x + half, x + half);
        };
        holdBlocks (buffer);
        holdBlocks (square);
    }

    // The square takes over only in the last twentieth of the range: a setting of 0.975 mixes in
    // half.
    if (squareMix > 0.0f)
        for (int i = 0; i < cycleSize; ++i)
            buffer[i] += (square[i] - buffer[i]) * squareMix;

    bandLimit (buffer);
    removeDc (buffer);
}

void FenkCycleSynth::applyDrive (float amount, float* buffer) noexcept
{
    scaleToPeak (buffer, cycleSize, 1.0f);
    const float t = std::pow (amount, 0.8f);
    const float k = 4.0f * t + 1.0f;
    const float norm = std::tanh (k);
    // Without drive the sine ends at its crest for a full-scale input. At full drive it bends past
    // it: an input y of 0.4 gives 1, while y = 1 folds back to about -0.71.
    const float bend = (1.5f * t + 1.0f) * (pi / 2);
    for (int i = 0; i < cycleSize; ++i)
    {
        // Dividing by tanh (k) keeps an input of 1 at 1 whatever the drive.
        const float y = std::tanh (k * buffer[i]) / norm;
        buffer[i] = t * std::sin (bend * y) + (1.0f - t) * y;
    }
    bandLimit (buffer);
    removeDc (buffer);
}
