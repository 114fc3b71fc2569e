#pragma once

#include <cmath>
#include <cstdint>

// The per-voice FM modulator: a sine or the voice's own wavetable, with
// feedback and a phase offset, either offsetting the carrier's read index
// (PM) or scaling its output (RING, AM). Audio thread; plain arithmetic.
namespace fenkfm
{
enum Mode { pm = 0, ring = 1, am = 2 };

// Table index units per radian: the carrier reads 4096 samples per two
// periods, 4096 / (4 pi).
constexpr double pmIndexScale = 325.94932345220167;

// FM index for an amount 0..1.
inline double indexForAmount (double amount) noexcept { return 10.0 * amount * amount; }

// Modulator cycles per sample: a fixed frequency (Hz, > 0) times the fine
// ratio, or the carrier's frequency (its table increment over 2048 samples
// per period) times the ratio and the fine ratio.
inline double modulatorIncrement (double fixedHz, double fineRatio, double sampleRate, double carrierIncrement,
                                  double ratio) noexcept
{
    return fixedHz > 0.0 ? fixedHz * fineRatio / sampleRate : carrierIncrement * ratio * fineRatio / 2048.0;
}

// x - floor (x) for finite |x| below 2^62, without a library call.
inline double wrapUnit (double x) noexcept
{
    double f = (double) (int64_t) x;
    if (f > x)
        f -= 1.0;
    return x - f;
}

// One modulator sample. phase is the voice's modulator phase in cycles
// (0..1), last and previous its last two outputs. read (m) gives the
// source's value at m cycles (any real m, one period per cycle). offset is
// the phase offset in cycles, feedback 0..1; smooth feeds back the mean of
// the last two outputs, which damps the feedback's whistle at Nyquist.
template <typename Read>
float nextModulator (double& phase, double& last, double& previous, double offset, float feedback, bool smooth,
                     double increment, Read&& read) noexcept
{
    // Without feedback the samples do not depend on each other's outputs:
    // the branch keeps them out of one long dependency chain.
    const double fb = ! (feedback > 0.0f) ? 0.0 : smooth ? (last + previous) * feedback * 0.25 : last * feedback * 0.5;
    float y = read (offset + phase + fb);
    if (! std::isfinite (y))
        y = 0.0f;
    previous = last;
    last = y;
    phase += increment;
    if (phase >= 1.0)
    {
        phase -= 1.0;
        if (phase >= 1.0)
            phase -= std::floor (phase);
    }
    if (! (phase >= 0.0 && phase < 1.0)) // negative, non-finite or huge increments
        phase = std::isfinite (phase) ? phase - std::floor (phase) : 0.0;
    return y;
}

// sin (2 pi cycles): folded onto a quarter period, then the Taylor series
// to x^11 (error below 6e-8, well under float resolution of the output).
inline float sine (double cycles) noexcept
{
    if (! (std::abs (cycles) < 1.0e15))
        return 0.0f;
    double p = wrapUnit (cycles) - 0.5; // sin (2 pi t) = -sin (2 pi p)
    if (p > 0.25)
        p = 0.5 - p;
    else if (p < -0.25)
        p = -0.5 - p;
    const double x = 6.283185307179586 * p, x2 = x * x;
    const double s = x * (1.0 + x2 * (-1.0 / 6.0 + x2 * (1.0 / 120.0 + x2 * (-1.0 / 5040.0
                       + x2 * (1.0 / 362880.0 + x2 * (-1.0 / 39916800.0))))));
    return (float) -s;
}

// The voice's own table read at m cycles: 2048 table samples per cycle,
// wrapped into one pass of the table (0..4096, two periods).
inline double selfTableIndex (double cycles) noexcept
{
    return 4096.0 * wrapUnit (cycles * 0.5);
}

// The carrier's read index moved by the modulator in PM, wrapped into 0..4096.
inline double modulatedIndex (double index, float modulator, double fmIndex) noexcept
{
    double i = index + (double) modulator * fmIndex * pmIndexScale;
    if (i >= 4096.0)
        i -= 4096.0;
    else if (i < 0.0)
        i += 4096.0;
    if (! (i >= 0.0 && i < 4096.0)) // more than one pass away (index above 12.6)
    {
        i -= 4096.0 * std::floor (i * (1.0 / 4096.0));
        if (! (i >= 0.0 && i < 4096.0))
            i = 0.0;
    }
    return i;
}

// The factor RING and AM put on the carrier (1 for PM).
inline float outputFactor (int mode, float modulator, float amount) noexcept
{
    if (mode == ring)
        return modulator * amount + (1.0f - amount);
    if (mode == am)
        return modulator * amount * 0.5f + (1.0f - amount * 0.5f);
    return 1.0f;
}
} // namespace fenkfm
