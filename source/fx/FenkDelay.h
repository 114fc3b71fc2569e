#pragma once

#include "fx/FenkFxParams.h"
#include "fx/FenkZeroedLinePair.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fenkfx
{
// DELAY: a stereo multi-tap delay. 1 to 64 taps whose spacing accelerates or
// slows down (SPREAD), whose levels fall or rise (TAPER) with their summed
// power kept at 1, alternately panned (WIDTH), and a tone-filtered, DC-blocked
// feedback from the last tap. STEREO, PING-PONG (crossed feedback) and TAPE
// (wow, drift and saturation set by CHARACTER). The time is free, synced to
// the tempo, and scaled by the block's key ratio; all of it is limited to the
// maximum given to prepare. The block's switch gains, when set, scale the
// input only, so that a MOD on-switch lets the echoes ring out.
// prepare allocates (message thread); reset and process never do. Its lines
// and their upkeep: ZeroedLinePair.
class Delay : public ZeroedLinePair
{
public:
    static constexpr int maxTaps = 64;
    static constexpr int typeStereo = 0, typePingPong = 1, typeTape = 2;

    void prepare (double sampleRate, double maximumSeconds);
    void reset() noexcept;
    // In place; right null means mono (both lines fed from the left input,
    // only left written). Does nothing before prepare.
    void process (float* left, float* right, int n, const DelayParams& params, double sampleRate, double bpm) noexcept;

    // The block's tap layout: time in samples behind the write position,
    // level and per-channel pan gain of all 64 taps (levels 0 beyond count).
    struct TapLayout
    {
        int count = 1;
        std::array<double, maxTaps> time {};
        std::array<float, maxTaps> level {}, leftGain {}, rightGain {};
    };
    static TapLayout tapLayout (const DelayParams& params, double sampleRate, double bpm,
                                double maximumSeconds, int lineLength) noexcept;
    // The delay time in seconds before the key ratio: free or synced, 0.001..maximum.
    static double delaySeconds (const DelayParams& params, double bpm, double maximumSeconds) noexcept;

    double maximumSeconds() const noexcept { return maxSeconds; }

private:
    struct FeedbackChannel
    {
        float lowpass = 0.0f, dcIn = 0.0f, dcOut = 0.0f, value = 0.0f;
    };

    float read (int channel, double delaySamples) const noexcept;
    float nextRandom() noexcept;

    double rate = 44100.0, maxSeconds = 5.0;
    int writeIndex = 0;
    int dirtyLength = 0; // samples written since the last clear, at most the line length
    float coefficient = 0.0f, p900 = 0.0f; // 18 ms smoothing; 900 Hz feedback low-pass
    double inverseRate = 1.0 / 44100.0;

    // Smoothed per tap, stored as arrays so the per-sample glide vectorises.
    std::array<double, maxTaps> tapTime {}, tapTimeTarget {};
    std::array<float, maxTaps> tapLevel {}, tapLeft {}, tapRight {};
    std::array<float, maxTaps> tapLevelTarget {}, tapLeftTarget {}, tapRightTarget {};
    float tone = 0.0f, mix = 0.0f, character = 0.0f, feedback = 0.0f;

    std::array<FeedbackChannel, 2> fbPath {};
    double wowPhase = 0.0;
    float drift = 0.0f;
    // drand48's generator; seeded once at construction and never reset, so
    // successive notes do not repeat the same drift.
    uint64_t randomState = 1147497569ull;
    bool firstBlock = true;
};
} // namespace fenkfx
