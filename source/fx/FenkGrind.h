#pragma once

#include "engine/FenkHalfband2x.h"
#include "fx/FenkFxCommon.h"
#include "fx/FenkFxParams.h"

#include <array>

namespace fenkfx
{
// GRIND: five distortion algorithms sharing a drive stage, an envelope-gated
// feedback loop, a DC blocker, tone tilt, output gain, mix and a soft limiter.
// FOLDBACK, HARD CLIP and RECTIFY run 4x oversampled with first-order
// antiderivative anti-aliasing (latency 47 samples, matched on the dry path);
// BITCRUSH and SAMPLE RATE run at the base rate.
class Grind
{
public:
    enum Type { foldback = 0, hardClip = 1, rectify = 2, bitcrush = 3, sampleRate = 4 };
    enum Shape { sine = 0, tri = 1, saw = 2, sqr = 3 };

    Grind();

    void prepare (double sampleRate);
    void reset() noexcept;
    void process (float* left, float* right, int n, const GrindParams& params, float noteHz) noexcept;

    // Per-voice copies ask for a silent warm-up in their first block after a
    // reset, so that a DC offset is already in the DC blocker when a note starts.
    void setWarmUpRequested (bool shouldWarmUp) noexcept { warmUpRequested = shouldWarmUp; }

    // FOLDBACK carrier: ratio x the note (110 Hz for a missing or unusable note).
    static float carrierHz (float ratio, float noteHz) noexcept;
    static float noteFrequency (float noteHz) noexcept;

    // The value a BITCRUSH or SAMPLE RATE channel holds (before its DC blocker,
    // tone and mix), for inspection.
    float heldValue (int channel, bool sampleRateType) const noexcept
    {
        const auto& c = channels[(size_t) (channel & 1)];
        return sampleRateType ? c.srHeld : c.crushHeld;
    }

    static int latencyFor (int type) noexcept { return (unsigned) type <= 2u ? 47 : 0; }

    // The anti-aliased shape functions, exposed for tests.
    struct Antiderivative
    {
        float vp = 0.0f, Fp = 0.0f;
    };
    static float shapeValue (int shape, float v) noexcept;
    static float shapeIntegral (int shape, float v) noexcept;

private:
    struct Oversampler
    {
        FenkHalfband2x::History up1, up2, downOuter, downInner;
        float held = 0.0f;
        void clear() noexcept { up1.clear(); up2.clear(); downOuter.clear(); downInner.clear(); held = 0.0f; }
    };

    struct Channel
    {
        float env = 0.0f;
        float dcX1 = 0.0f, dcY1 = 0.0f;
        float fbDcX1 = 0.0f, fbDcY1 = 0.0f;
        float toneLp = 0.0f;
        float fbState = 0.0f;
        float fbLp = 0.0f;
        Antiderivative foldAd, fbFoldAd, clipAd, rectAd;
        float phase = 0.0f;
        float crushHeld = 0.0f;
        int crushCount = 0;
        float srHeld = 0.0f;
        int srCount = 0;
        std::array<float, 64> dryRing {};
        int dryWrite = 0;
        Oversampler foldOs, clipOs;
    };

    struct BlockValues
    {
        int type = 0, shape = 0;
        float q = 1.0f;
        int holdBits = 1, holdRate = 1;
        float noteHz = 110.0f;         // f0 of the FOLDBACK carrier
        float phaseIncrement = 0.0f;   // per 4x-rate sample, from the smoothed ratio
        bool warmingUp = false;
    };

    void run (float* left, float* right, int n, const BlockValues& block) noexcept;
    float processSample (Channel& c, int channelIndex, float x, const BlockValues& block,
                         float drive, float sym, float fb, float foldGain, float fbFoldGain,
                         float idx, float gate) noexcept;

    double rate = 44100.0;
    float p900 = 0.8f, p4000 = 0.5f, attack = 0.99f, release = 0.999f;
    std::array<Channel, 2> channels;
    LinearSmoother grindAmount, symmetry, feedback, tone, mix, outputGain, folds, index, ratio;
    bool started = false;
    bool warmUpRequested = false;
    // Cached per-sample values shared by both channels.
    float toneHigh = 0.8f, toneLow = 0.8f, gain = 1.0f, mixValue = 1.0f;
    float lastFeedbackAmount = -1.0f, lastFeedbackGain = 0.0f; // pow only when the amount moves
};
} // namespace fenkfx
