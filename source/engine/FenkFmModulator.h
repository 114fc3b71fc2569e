#pragma once

#include <cmath>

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

// One modulator sample. phase is the voice's modulator phase in cycles
// (0..1), last and previous its last two outputs. read (m) gives the
// source's value at m cycles (any real m, one period per cycle). offset is
// the phase offset in cycles, feedback 0..1; smooth feeds back the mean of
// the last two outputs, which damps the feedback's whistle at Nyquist.
template <typename Read>
float nextModulator (double& phase, double& last, double& previous, double offset, float feedback, bool smooth,
                     double increment, Read&& read) noexcept
{
    const double fb = smooth ? (last + previous) * feedback * 0.25 : last * feedback * 0.5;
    float y = read (offset + phase + fb);
    if (! std::isfinite (y))
        y = 0.0f;
    previous = last;
    last = y;
    phase += increment;
    phase -= std::floor (phase);
    if (! std::isfinite (phase))
        phase = 0.0;
    return y;
}

inline float sine (double cycles) noexcept
{
    return (float) std::sin (6.283185307179586 * (cycles - std::floor (cycles)));
}

// The voice's own table read at m cycles: 2048 table samples per cycle,
// wrapped into one pass of the table (0..4096, two periods).
inline double selfTableIndex (double cycles) noexcept
{
    return cycles * 2048.0 - 4096.0 * std::floor (cycles * 0.5);
}

// The carrier's read index moved by the modulator in PM, wrapped into 0..4096.
inline double modulatedIndex (double index, float modulator, double fmIndex) noexcept
{
    double i = index + (double) modulator * fmIndex * pmIndexScale;
    i -= 4096.0 * std::floor (i * (1.0 / 4096.0));
    return i >= 4096.0 || i < 0.0 ? 0.0 : i;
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
