#pragma once

#include "fx/FenkFxParams.h"

#include <array>
#include <vector>

namespace fenkfx
{
// A circular delay line. Reads are relative to the write position: a delay of
// d returns the value written d samples ago (d = 1 is the newest sample), so a
// caller reads first and writes after. Fractional reads use a 4-point
// Catmull-Rom cubic. Written values that are not finite or are denormal-small
// are stored as 0, so nothing can circulate through feedback.
struct ReverbLine
{
    std::vector<float> buffer;
    int32_t writePos = 0;
    int32_t length = 0;

    void allocate (int32_t samples);
    void clear() noexcept;

    float read (double delay) const noexcept;
    float readInt (int32_t delay) const noexcept
    {
        int32_t p = writePos - delay;
        p %= length;
        if (p < 0) p += length;
        return buffer[(size_t) p];
    }
    void write (float x) noexcept;

    float allpass (float x, int32_t delay, float gain) noexcept;
    float allpassFrac (float x, double delay, float gain) noexcept;
    float delayFrac (float x, double delay) noexcept;
};

// REVERB: a stereo figure-eight plate (PLATE, HALL, SHIMMER). Delay lengths
// are the plate's lengths at 29761 Hz scaled to the rate and by SIZE (up to
// 2.9x); lines are sized once in prepare for the largest size, so SIZE moves
// never reallocate. SHIMMER adds an octave-up two-tap pitch shifter in the
// tank's feedback. All controls glide with a 20 ms one-pole. Audio thread only
// after prepare; process works in place, a null right channel means mono.
class Reverb
{
public:
    Reverb();

    void prepare (double sampleRate);
    void reset() noexcept;
    void process (float* left, float* right, int n, const ReverbParams& params) noexcept;

    // The block targets of one parameter block at a rate, as the smoothed
    // values settle to them (coefficients are exp(-2 pi f / sr)).
    struct Targets
    {
        double sizeScale = 1.0, decay = 0.5;
        double dampCoeff = 0.0, highCutCoeff = 0.0, lowCutCoeff = 0.0;
        double predelaySamples = 0.0;
        double width = 1.0, mix = 0.0, shimmer = 0.0;
        double dampingHz = 18000.0;
    };
    static Targets targetsFor (const ReverbParams& params, double sampleRate, int predelayLength) noexcept;

    int predelayLength() const noexcept { return predelay.length; }

private:
    enum TankLine { modAp = 0, delay1, ap2, delay2 };

    double sampleRate = 44100.0;
    std::array<int32_t, 4> diffuserLengths { 4, 4, 4, 4 };
    std::array<ReverbLine, 4> diffusers;
    ReverbLine predelay;
    std::array<ReverbLine, 4> leftTank, rightTank;
    ReverbLine shimmerLine;

    double dampL = 0.0, dampR = 0.0, bandLimit = 0.0;
    double lfoPhaseL = 0.0, lfoPhaseR = 0.0;
    double previousRight = 0.0;
    double lowL = 0.0, lowR = 0.0, highL = 0.0, highR = 0.0;
    double dcX1L = 0.0, dcY1L = 0.0, dcX1R = 0.0, dcY1R = 0.0;

    double lfoIncL = 0.63 / 44100.0, lfoIncR = 0.71 / 44100.0;
    double modDepth = 8.0;
    int32_t grain = 3528;
    int32_t shimmerA = 1764, shimmerB = 0;
    bool firstBlock = true;
    double smoothCoeff = 0.0;
    double k = 44100.0 / 29761.0;

    Targets current;
    double shimmerEnv = 0.0;
    double envAttack = 0.0, envRelease = 0.0;
};
} // namespace fenkfx
