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
    return v.age < (int64_t) std::max (s.blockLength, 1);
}
} // namespace

float voicePitchHeadroom (FenkVoice& v, const FenkRenderSettings& s, bool first) noexcept
{
    if (! routed (s, vm::pitch))
    {
        v.pitchEnvEstimateValid = false;
        return 0.0f;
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
            e += finite0 (y) * d;
        }
        else
            other += std::abs (d);
    }
    if (first || young (v, s))
    {
        v.pitchEnvEstimateValid = false;
        return total;
    }
    const float previous = v.pitchEnvEstimate;
    const bool wasValid = v.pitchEnvEstimateValid;
    v.pitchEnvEstimate = e;
    v.pitchEnvEstimateValid = true;
    if (! wasValid)
        return total;
    return std::min (total, 2.0f * std::max (e - previous, 0.0f) + std::max (e, 0.0f) + 0.5f + other);
}

double voiceFmIndex (const FenkVoice& v, const FenkRenderSettings& s) noexcept
{
    const double block = std::isfinite (s.fmDepth) ? (double) s.fmDepth : 0.0;
    if (! s.fmPerVoice || ! routed (s, vm::fmAmount))
        return block;
    if (young (v, s))
        return std::max (block, (double) finite0 (s.fmDepthCeiling));
    const float b = std::clamp (finite0 (s.fmAmountValue) + finite0 (v.modRamp.current[vm::fmAmount]), 0.0f, 1.0f);
    return std::max (10.0 * (double) b * (double) b, block);
}

double voiceFmClean (const FenkVoice& v, const FenkRenderSettings& s) noexcept
{
    const float block = std::clamp (finite0 (s.fmClean), 0.0f, 1.0f);
    if (! routed (s, vm::fmClean) || s.fmCleanCeiling <= 0.0f)
        return block;
    if (young (v, s))
        return std::max (block, std::clamp (finite0 (s.fmCleanCeiling), 0.0f, 1.0f));
    return std::clamp (block + finite0 (v.modRamp.current[vm::fmClean]), 0.0f, 1.0f);
}
} // namespace fenkheadroom
