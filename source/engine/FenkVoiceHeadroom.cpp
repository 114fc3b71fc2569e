/*
 * Turns a voice's modulation routes into three upper bounds for pitch, FM index and FM clean,
 * falling back to zero semitones or the block's value when no route reaches the target. A young
 * voice is bounded by depths or ceilings, an older one by measured values. The FM bounds only read
 * the voice, while the pitch bound stores an estimate in it for the next call to subtract, so an
 * extra call within a block would shorten the rise it measures.
 */
#include "engine/FenkVoiceHeadroom.h"

#include "engine/FenkVoice.h"
#include "engine/FenkVoiceRender.h"

#include <algorithm>
#include <cmath>

namespace fenkheadroom
{
namespace
{
namespace vm = fenkvoicemod;

float finite0 (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

bool routed (const FenkRenderSettings& s, int target) noexcept
{
    return s.voiceMod != nullptr && s.voiceMod->numSlots > 0 && s.voiceMod->target[target];
}

bool young (const FenkVoice& v, const FenkRenderSettings& s) noexcept
{
    // With a block length of 0 or less, a voice of age 0 still counts as young.
    return v.age < (int64_t) std::max (s.blockLength, 1);
}

// The target's entry when its response curve carries the voices' sums.
const fenkvoicecurve::Target* curved (const FenkRenderSettings& s, int target) noexcept
{
    return s.voiceCurves != nullptr ? s.voiceCurves->find (target) : nullptr;
}
} // namespace

float voicePitchHeadroom (FenkVoice& v, const FenkRenderSettings& s, bool first) noexcept
{
    if (! routed (s, vm::pitch))
    {
        v.pitchEnvEstimateValid = false;
        return 0.0f;
    }
    // Through a response curve a small sum may rise far: the curve's rise
    // across the routes' whole reach.
    if (const auto* c = curved (s, vm::pitch))
    {
        // Nothing is measured on this path, so the estimate is dropped and cannot serve as an old
        // starting point once the curve is gone.
        v.pitchEnvEstimateValid = false;
        return finite0 (c->rise);
    }
    float total = 0.0f, e = 0.0f, other = 0.0f;
    const auto& r = *s.voiceMod;
    for (int k = 0; k < r.numSlots; ++k)
    {
        const auto& slot = r.slots[k];
        const float d = finite0 (slot.weight[vm::pitch]);
        if (d == 0.0f)
            continue;
        total += std::abs (d);
        const bool measured = slot.source == vm::envelope && slot.env.mode != AhdsrParams::loopMode
                           && ! (slot.curved[vm::pitch] && slot.curves[vm::pitch].time != nullptr);
        if (measured)
        {
            const float x = v.modOutputs[(size_t) std::clamp (slot.slot, 0, vm::maxSlots - 1)];
            const float y = slot.curved[vm::pitch] ? vm::applyRouteCurve (slot.curves[vm::pitch], v, x, slot.bipolar, 0.0) : x;
            // Signed, unlike total: a route of negative depth lowers the estimate.
            e += finite0 (y) * d;
        }
        else
            other += std::abs (d);
    }
    if (first || young (v, s))
    {
        // The next call then has no previous estimate either and also returns the whole depth; a
        // rise is first used on the call after that.
        v.pitchEnvEstimateValid = false;
        return total;
    }
    const float previous = v.pitchEnvEstimate;
    const bool wasValid = v.pitchEnvEstimateValid;
    v.pitchEnvEstimate = e;
    v.pitchEnvEstimateValid = true;
    if (! wasValid)
        return total;
    // With total 12, other 2 and e going from 3 to 4 this gives 2 + 4 + 0.5 + 2 = 8.5; falling
    // from 4 to 3 it gives 5.5.
    return std::min (total, 2.0f * std::max (e - previous, 0.0f) + std::max (e, 0.0f) + 0.5f + other);
}

double voiceFmIndex (const FenkVoice& v, const FenkRenderSettings& s) noexcept
{
    const double block = std::isfinite (s.fmDepth) ? (double) s.fmDepth : 0.0;
    if (! s.fmPerVoice || ! routed (s, vm::fmAmount))
        return block;
    const auto* c = curved (s, vm::fmAmount);
    if (young (v, s))
    {
        if (c == nullptr)
            return std::max (block, (double) finite0 (s.fmDepthCeiling));
        const double h = std::clamp (finite0 (c->highest), 0.0f, 1.0f);
        return std::max (block, 10.0 * h * h);
    }
    const float sum = finite0 (v.modRamp.current[vm::fmAmount]);
    const float b = std::clamp (finite0 (s.fmAmountValue) + (c != nullptr ? fenkvoicecurve::curvedSum (*c, sum, 0) : sum),
                                0.0f, 1.0f);
    // An amount of 0.4 plus a sum of 0.2 gives 10 * 0.36 = 3.6. A negative sum cannot take the
    // bound below the block's index.
    return std::max (10.0 * (double) b * (double) b, block);
}

double voiceFmClean (const FenkVoice& v, const FenkRenderSettings& s) noexcept
{
    const float block = std::clamp (finite0 (s.fmClean), 0.0f, 1.0f);
    if (! routed (s, vm::fmClean) || s.fmCleanCeiling <= 0.0f)
        return block;
    const auto* c = curved (s, vm::fmClean);
    if (young (v, s))
        return std::max (block, std::clamp (finite0 (c != nullptr ? c->highest : s.fmCleanCeiling), 0.0f, 1.0f));
    const float sum = finite0 (v.modRamp.current[vm::fmClean]);
    // Here a negative sum does lower the result below the block's value.
    return std::clamp (block + (c != nullptr ? fenkvoicecurve::curvedSum (*c, sum, 0) : sum), 0.0f, 1.0f);
}
} // namespace fenkheadroom
