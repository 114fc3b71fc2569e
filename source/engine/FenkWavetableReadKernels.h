#pragma once

#include "engine/FenkWavetableRead.h"

#include <algorithm>
#include <cstddef>

// The main-frame read of fenkwave::readVoiceRun, shared by its portable path
// and its AVX2 and AVX-512 kernels. The portable and AVX-512 reads do the
// same float operations in the same order, without fused multiply-adds, so
// that they give the same bits; the AVX2 read blends points before one
// interpolation and fuses, within fenkwave::avx2ReadTolerance.
namespace fenkwave::kernels
{
// One mip level of a run: frame 0 of both banks at that level, the wrap
// mask and the phase scale (an exact power of two).
struct MainLevel
{
    const float* frames[2] {};
    int mask = 0;
    double scale = 1.0;
};

// The phase scale of an octave's levels, 2^-octave (0..7), exact: a table
// rather than a divide for every run.
inline double octaveScale (int octave) noexcept
{
    static constexpr double scales[8] = { 1.0, 0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625, 0.0078125 };
    return scales[octave & 7];
}

// A stretch of samples without blur, on one pair of banks.
struct MainRun
{
    MainLevel levels[2];
    float blend = 0.0f;     // toward levels[1]
    bool twoLevels = false; // blend > 0.0001
    bool twoBanks = false;  // the banks differ: blended by bankFrac
};

// The four-point Catmull-Rom read at index i, fraction t.
inline float catmullAt (const float* x, int mask, int i, float t) noexcept
{
    const float p0 = x[(i - 1) & mask], p1 = x[i & mask], p2 = x[(i + 1) & mask], p3 = x[(i + 2) & mask];
    return p1 + t * ((p2 - p0) * 0.5f + t * ((p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3) + t * (1.5f * (p1 - p2) + 0.5f * (p3 - p0))));
}

// One level: both frames of the selection, both banks when they differ.
inline float readMainLevel (const MainLevel& l, const FrameSelection& s, bool twoBanks, double phase) noexcept
{
    const double d = phase * l.scale;
    int i = (int) d;
    i -= d < (double) i ? 1 : 0; // floor
    const float t = (float) (d - i);
    const size_t off0 = (size_t) s.frame0 * fenktable::frameSize, off1 = (size_t) s.frame1 * fenktable::frameSize;
    const bool oneFrame = s.frame1 == s.frame0 || s.frameFrac == 0.0f;
    auto bank = [&] (const float* f) noexcept
    {
        const float y0 = catmullAt (f + off0, l.mask, i, t);
        if (oneFrame)
            return y0;
        const float y1 = catmullAt (f + off1, l.mask, i, t);
        return y0 + (y1 - y0) * s.frameFrac;
    };
    const float r0 = bank (l.frames[0]);
    if (! twoBanks)
        return r0;
    const float r1 = bank (l.frames[1]);
    return r0 + (r1 - r0) * s.bankFrac;
}

inline float readMainSample (const MainRun& run, const FrameSelection& s, double phase) noexcept
{
    float v = readMainLevel (run.levels[0], s, run.twoBanks, phase);
    if (run.twoLevels)
        v += (readMainLevel (run.levels[1], s, run.twoBanks, phase) - v) * run.blend;
    return v;
}

// readMainSample for n samples with AVX2 and FMA, within
// fenkwave::avx2ReadTolerance; held: every sample has the selection of the
// first. A sample's value is the same in any run. Only where
// fenkcpu::useAvx2() and fenkcpu::hasFma() are true.
void readMainRunAvx2 (const MainRun& run, const FrameSelection* sel, const double* phases, float* out, int n, bool held) noexcept;

// The same sixteen samples at a time (n a multiple of 16). Only where
// fenkcpu::useAvx512() is true.
void readMainRunAvx512 (const MainRun& run, const FrameSelection* sel, const double* phases, float* out, int n, bool held) noexcept;
} // namespace fenkwave::kernels
