#pragma once

#include "engine/FenkHalfband2x.h"
#include "fx/FenkFxCommon.h"
#include "fx/FenkFxParams.h"

#include <array>

namespace fenkfx
{
// SATURATE: a soft saturator with four characters (TUBE, TAPE, TRANSFORMER,
// HYSTERESIS), bias, feedback, tone tilt, output gain, mix, widening and a soft
// limiter, at the base rate or 2x/4x oversampled (latency 0, 31, 47 samples,
// matched on the dry path).
class Saturate
{
public:
    Saturate();

    void prepare (double sampleRate);
    void reset() noexcept;
    void process (float* left, float* right, int n, const SaturateParams& params) noexcept;

    // The shaper of one character at a drive and bias (both 0..1 / -1..1), the
    // curve each stage applies; and the feedback gain a FEEDBACK value gives.
    static float shapeSample (int type, float drive, float bias, float x) noexcept;
    static float feedbackGain (float feedback) noexcept;

    static int latencyFor (int oversampling) noexcept
    {
        return oversampling >= 2 ? 47 : (oversampling == 1 ? 31 : 0);
    }

private:
    struct RateCoefficients
    {
        double rate = 44100.0;
        float a60 = 0.01f, a5 = 0.001f, p900 = 0.8f, R = 0.999f;
    };

    struct Shelf
    {
        float k = 0.0f, g = 1.0f;
        bool boost = true;
        bool active = false;
    };

    struct Channel
    {
        float preShelf = 0.0f, postShelf = 0.0f;
        float toneLp = 0.0f;
        float low60 = 0.0f, low5 = 0.0f;
        std::array<float, 4> feedbackRing {};
        int feedbackWrite = 0;
        float dcX1 = 0.0f, dcY1 = 0.0f;
        std::array<float, 64> dryRing {};
        int dryWrite = 0;
        FenkHalfband2x::History up1, up2, down1, down2;
        float held4x = 0.0f;
    };

    struct StageValues
    {
        float drv = 0.0f, drvNeg = 0.0f, b = 0.0f, tP = 1.0f, tN = 1.0f, offset = 0.0f;
        bool shaperOn = false;
        float fb = 0.0f;
        bool feedbackOn = false;
        float toneLow = 0.8f, toneHigh = 0.8f, gain = 1.0f;
        bool lowBand = false;
    };

    static void designShelf (Shelf& shelf, float frequency, float gainDb, double rate) noexcept;
    static float runShelf (const Shelf& shelf, float& state, float x) noexcept;
    float stage (Channel& c, float x, const RateCoefficients& rc, int distance, const StageValues& v) noexcept;

    double sampleRate = 44100.0;
    std::array<RateCoefficients, 3> coefficients;
    Shelf pre, post;
    std::array<Channel, 2> channels;
    LinearSmoother drive, bias, tone, mix, feedback, outputGain;
    bool started = false;
    // Per-sample values recomputed only when their smoothed inputs move.
    float lastFeedbackAmount = -1.0f, lastFeedbackGain = 0.0f;
    float lastDrv = -1.0f, lastBias = 0.0f, lastTp = 1.0f, lastTn = 1.0f, lastOffset = 0.0f;
};
} // namespace fenkfx
