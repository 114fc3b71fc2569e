/*
 * Saturates audio in place, one sample at a time, with an asymmetric tanh curve chosen from a
 * table. prepare computes filter coefficients for the 1x, 2x and 4x rates and must run again when
 * the sample rate changes. process advances the smoothers once per sample, packs the results into
 * StageValues and runs stage once, twice or four times per channel between the halfband filters.
 * The wet signal is then mixed with a dry copy delayed by the same latency, and widening and
 * limiting follow on the whole block.
 */
#include "fx/FenkSaturate.h"
#include "processor/FenkSampleFunctions.h"

#include <algorithm>
#include <cmath>

namespace fenkfx
{
namespace
{
// driveScale turns a drive of 0..1 into the tanh gain, and negativeK weakens that gain for
// negative input. A shelfHz of 0 means no shelves; otherwise the pre shelf takes shelfDb and the
// post shelf its negative.
struct Character
{
    float driveScale, negativeK, shelfHz, shelfDb;
    bool lowBandFeedback;
};

constexpr std::array<Character, 4> characters {{
    { 7.0f, 0.55f, 0.0f, 0.0f, false },    // TUBE
    { 5.5f, 0.2f, 3000.0f, -3.0f, true },  // TAPE
    { 5.5f, 0.35f, 200.0f, 4.0f, true },   // TRANSFORMER
    { 8.0f, 0.2f, 0.0f, 0.0f, true },      // HYSTERESIS
}};

constexpr double twoPi = 6.283185307179586;
} // namespace

// Repeats the shaper arithmetic inside stage, so a change to one belongs in the other as well if
// the curve shown is to match the sound.
float Saturate::shapeSample (int type, float driveAmount, float biasAmount, float x) noexcept
{
    const auto& row = characters[(size_t) std::clamp (type, 0, 3)];
    const float drv = std::clamp (driveAmount, 0.0f, 1.0f) * row.driveScale;
    // Below this drive tanh (drv) nears zero and the divisions below would break down, so the
    // sample passes unchanged.
    if (drv < 0.001f)
        return x;
    // For TUBE the factor is 1 - 0.45 * 0.55 = 0.7525, so a full drive of 7 becomes about 5.27 on
    // the negative side.
    const float drvNeg = (1.0f - 0.45f * row.negativeK) * drv;
    const float b = std::clamp (biasAmount, -1.0f, 1.0f) * 0.45f;
    const float tP = std::tanh (drv), tN = std::tanh (drvNeg);
    // The curve's value at the bias point. Subtracting it makes an input of 0 give exactly 0,
    // whatever the bias.
    const float offset = b >= 0.0f ? std::tanh (b * drv) / tP : std::tanh (b * drvNeg) / tN;
    x += b;
    x = x >= 0.0f ? std::tanh (drv * x) / tP : std::tanh (drvNeg * x) / tN;
    return x - offset;
}

float Saturate::feedbackGain (float amount) noexcept
{
    // An amount of 0.9 gives 0.97, and from about 0.94 upwards the clamp holds 0.99, which keeps
    // the loop gain below 1.
    return amount > 1.0e-6f ? std::clamp (0.97f * std::pow (amount / 0.9f, 0.55f), 0.0f, 0.99f) : 0.0f;
}

Saturate::Saturate()
{
    reset();
}

void Saturate::prepare (double newRate)
{
    sampleRate = validRate (newRate);
    for (int i = 0; i < 3; ++i)
    {
        auto& c = coefficients[(size_t) i];
        // One set per oversampling factor: at 44.1 kHz the rates are 44100, 88200 and 176400, so
        // the corner frequencies in Hz hold when the factor changes.
        c.rate = sampleRate * (double) (1 << i);
        c.a60 = (float) (1.0 - std::exp (-twoPi * 60.0 / c.rate));
        c.a5 = (float) (1.0 - std::exp (-twoPi * 5.0 / c.rate));
        c.p900 = (float) std::exp (-twoPi * 900.0 / c.rate);
        c.R = i == 0 ? 0.999f : (float) std::exp (-twoPi * 15.0 / c.rate);
    }
    reset();
}

void Saturate::reset() noexcept
{
    for (auto& c : channels)
    {
        c = Channel {};
        c.up1.clear(); c.up2.clear(); c.down1.clear(); c.down2.clear();
    }
    for (auto* s : { &drive, &bias, &tone, &mix, &feedback, &outputGain })
        s->reset (sampleRate);
    // Makes the next process call jump to its parameter values instead of gliding from the old
    // ones.
    started = false;
}

void Saturate::designShelf (Shelf& shelf, float frequency, float gainDb, double rate) noexcept
{
    // The upper limit keeps the tangent finite: at 0.45 of the rate it is about 6.3, at half the
    // rate it would run to infinity.
    const double fc = std::clamp ((double) frequency, 10.0, 0.45 * rate);
    const double w = std::tan (juce::MathConstants<double>::pi * fc / rate);
    shelf.g = (float) std::pow (10.0, gainDb / 40.0);
    shelf.boost = gainDb >= 0.0f;
    shelf.k = (float) (shelf.boost ? shelf.g * w : w / shelf.g);
    shelf.active = true;
}

float Saturate::runShelf (const Shelf& shelf, float& state, float x) noexcept
{
    // First-order low shelf with gain g^2 at DC.
    const float v = (x - state) * shelf.k / (shelf.k + 1.0f);
    const float lp = v + state;
    state = flushState (lp + v);
    const float g2 = shelf.g * shelf.g;
    return shelf.boost ? x + lp * (g2 - 1.0f) : x - lp * (1.0f - 1.0f / g2);
}

// Runs at the oversampled rate and carries state from call to call, so sub-samples must arrive in
// time order.
float Saturate::stage (Channel& c, float x, const RateCoefficients& rc, int distance, const StageValues& v) noexcept
{
    if (v.feedbackOn)
    {
        // distance is 1, 2 or 4 sub-samples, so the loop is one base-rate sample long at every
        // rate. At 4 the index wraps onto the slot about to be overwritten, which is why the read
        // comes before the write.
        const float back = c.feedbackRing[(size_t) ((c.feedbackWrite - distance) & 3)];
        x = finiteOrZero (std::clamp (x + v.fb * back, -4.0f, 4.0f));
        c.feedbackRing[(size_t) c.feedbackWrite] = flushState (x);
        c.feedbackWrite = (c.feedbackWrite + 1) & 3;
    }

    if (pre.active)
        x = runShelf (pre, c.preShelf, x);

    // Feeds back roughly the 5 to 60 Hz band of the previous shaper output. The factor is 0.25 up
    // to a drive of 3 and then falls: a drive of 5 gives 0.15.
    if (v.lowBand)
        x = finiteOrZero (x + (c.low60 - c.low5) * 0.25f * std::min (3.0f / std::max (v.drv, 1.0f), 1.0f));

    if (v.shaperOn)
    {
        x += v.b;
        x = x >= 0.0f ? std::tanh (v.drv * x) / v.tP : std::tanh (v.drvNeg * x) / v.tN;
        x -= v.offset;
    }

    if (v.lowBand)
    {
        c.low60 = flushState (c.low60 + (x - c.low60) * rc.a60);
        c.low5 = flushState (c.low5 + (x - c.low5) * rc.a5);
    }

    if (post.active)
        x = runShelf (post, c.postShelf, x);

    // A DC blocker: the bias and the uneven halves of the curve create an offset that depends on
    // the signal, which the fixed offset cannot remove.
    const float y = rc.R * c.dcY1 + (x - c.dcX1);
    c.dcX1 = flushState (x);
    c.dcY1 = flushState (y);

    c.toneLp = flushState (c.toneLp + (1.0f - rc.p900) * (y - c.toneLp));
    return flushState (((y - c.toneLp) * v.toneHigh + c.toneLp * v.toneLow) * v.gain);
}

void Saturate::process (float* left, float* right, int n, const SaturateParams& p) noexcept
{
    if (n < 1 || left == nullptr)
        return;

    const int os = std::clamp (p.oversampling, 0, 2);
    const auto& row = characters[(size_t) std::clamp (p.type, 0, 3)];
    const auto& rc = coefficients[(size_t) os];
    // Designed anew for each block, because the type or the oversampling may have changed since
    // the last one.
    pre.active = post.active = false;
    if (row.shelfHz > 0.0f)
    {
        designShelf (pre, row.shelfHz, row.shelfDb, rc.rate);
        designShelf (post, row.shelfHz, -row.shelfDb, rc.rate);
    }

    const bool jump = ! started;
    started = true;
    drive.setTarget (p.drive, jump);
    bias.setTarget (p.bias, jump);
    tone.setTarget (std::clamp (p.tone, 0.0f, 1.0f), jump);
    mix.setTarget (std::clamp (p.mix, 0.0f, 1.0f), jump);
    feedback.setTarget (p.feedback, jump);
    outputGain.setTarget (dbToGain (p.output), jump);

    const int numChannels = right != nullptr ? 2 : 1;
    float* data[2] = { left, right };
    const int distance = 1 << os;

    for (int i = 0; i < n; ++i)
    {
        StageValues v;
        v.drv = std::clamp (drive.next(), 0.0f, 1.0f) * row.driveScale;
        v.drvNeg = (1.0f - 0.45f * row.negativeK) * v.drv;
        v.b = std::clamp (bias.next(), -1.0f, 1.0f) * 0.45f;
        v.shaperOn = v.drv >= 0.001f;
        if (v.shaperOn && (v.drv != lastDrv || v.b != lastBias))
        {
            lastDrv = v.drv;
            lastBias = v.b;
            lastTp = std::tanh (v.drv);
            lastTn = std::tanh (v.drvNeg);
            lastOffset = v.b >= 0.0f ? std::tanh (v.b * v.drv) / lastTp : std::tanh (v.b * v.drvNeg) / lastTn;
        }
        if (v.shaperOn)
        {
            v.tP = lastTp;
            v.tN = lastTn;
            v.offset = lastOffset;
        }
        const float fbAmount = feedback.next();
        // The threshold matches the one in feedbackGain, so the loop is off exactly where the gain
        // is 0.
        v.feedbackOn = fbAmount > 1.0e-6f;
        if (fbAmount != lastFeedbackAmount)
        {
            lastFeedbackAmount = fbAmount;
            lastFeedbackGain = feedbackGain (fbAmount);
        }
        v.fb = lastFeedbackGain;
        const float toneValue = tone.next();
        v.toneLow = (1.0f - toneValue) * 1.6f;
        v.toneHigh = toneValue * 1.6f;
        v.gain = outputGain.next();
        v.lowBand = row.lowBandFeedback;
        const float mixValue = mix.next();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& c = channels[(size_t) ch];
            const float x = data[ch][i];

            // The dry ring always runs, so that switching the oversampling keeps
            // a current dry history.
            c.dryRing[(size_t) c.dryWrite] = flushState (x);
            // Reading after the write makes a delay of 0 return the current sample; 64 slots cover
            // the longest delay, 47.
            const int dryDelay = latencyFor (os);
            const float dry = c.dryRing[(size_t) ((c.dryWrite - dryDelay) & 63)];
            c.dryWrite = (c.dryWrite + 1) & 63;

            float out;
            if (os == 0)
            {
                const float y = stage (c, x, rc, distance, v);
                out = x + (y - x) * mixValue;
            }
            else if (os == 1)
            {
                float u0, u1;
                FenkHalfband2x::upsample (c.up1, x, u0, u1);
                const float s0 = stage (c, u0, rc, distance, v);
                const float s1 = stage (c, u1, rc, distance, v);
                const float wet = FenkHalfband2x::downsample (c.down1, s0, s1);
                out = dry + (wet - dry) * mixValue;
            }
            else
            {
                float a0, a1, b0, b1, b2, b3;
                FenkHalfband2x::upsample (c.up1, x, a0, a1);
                FenkHalfband2x::upsample (c.up2, a0, b0, b1);
                FenkHalfband2x::upsample (c.up2, a1, b2, b3);
                const float s0 = stage (c, b0, rc, distance, v);
                const float s1 = stage (c, b1, rc, distance, v);
                const float s2 = stage (c, b2, rc, distance, v);
                const float s3 = stage (c, b3, rc, distance, v);
                const float d0 = FenkHalfband2x::downsample (c.down2, s0, s1);
                const float d1 = FenkHalfband2x::downsample (c.down2, s2, s3);
                // Holding d1 back adds half a base-rate sample. With 31 for the outer filter pair
                // and 15.5 for the inner one, the total becomes a whole 47, which the dry ring can
                // match.
                const float wet = FenkHalfband2x::downsample (c.down1, c.held4x, d0);
                c.held4x = d1;
                out = dry + (wet - dry) * mixValue;
            }
            data[ch][i] = out;
        }
    }

    if (p.widen && right != nullptr)
    {
        for (int i = 0; i < n; ++i)
        {
            // Only the difference between the channels grows, so their sum stays the same: 1 and 0
            // become 1.175 and -0.175.
            const float side = (left[i] - right[i]) * 0.5f * 1.35f;
            const float mid = (left[i] + right[i]) * 0.5f;
            left[i] = finiteOrZero (mid + side);
            right[i] = finiteOrZero (mid - side);
        }
    }

    // Comes last because output gain and widening can both raise peaks.
    if (p.limit)
        softClipBlock (left, right, n);
}
} // namespace fenkfx
