/*
 * Runs the effects that play inside each voice and mixes the finished voices into the output. For
 * a render call, beginCall first drops the has-audio flags and silences the buffers in use; the
 * voices then render into them, and runPass sends each voice's buffers through its own effect
 * copies and adds the result to the output. The buffers carry the sound from one effect to the
 * next in place, so the slot order is audible. A voice's tailSamples keeps it in the pass after
 * its envelope has ended, until the effects fall quiet or the time runs out.
 */
#include "engine/FenkVoiceEffects.h"
#include "engine/FenkVoicePool.h"

#include <algorithm>
#include <cmath>

namespace fenkvoicefx
{
float delayKeyRatio (double hz) noexcept
{
    // Halves the time for each octave up: 523.26 Hz gives 0.5. Frequencies below 20 Hz, and
    // non-finite ones, count as 20 Hz and give about 13.08, while above about 5232 Hz the ratio
    // rests at 0.05.
    const double f = std::isfinite (hz) ? std::max (20.0, hz) : 20.0;
    return (float) std::clamp (261.63 / f, 0.05, 20.0);
}

void beginCall (FenkVoicePool& pool, int count) noexcept
{
    const int n = pool.count();
    for (int i = 0; i < n; ++i)
    {
        auto& v = pool[i];
        v.hasAudio = false;
        // Voices that are still ringing need silence here, since runPass feeds these buffers to
        // their effects as input and the last call's output would otherwise go round again. With a
        // count of zero or less only the flags change.
        if (count <= 0 || (! v.isActive() && v.tailSamples <= 0))
            continue;
        // The length comes from the left buffer alone, so the right one must be at least as long.
        const auto m = (size_t) std::min (count, (int) v.effectLeft.size());
        std::fill (v.effectLeft.begin(), v.effectLeft.begin() + (std::ptrdiff_t) m, 0.0f);
        std::fill (v.effectRight.begin(), v.effectRight.begin() + (std::ptrdiff_t) m, 0.0f);
    }
}

namespace
{
void resetCopy (FenkVoice& v, int type) noexcept
{
    // Any type but the first three lands on the delay, so callers check the range before they get
    // here.
    switch (type)
    {
        case fenkfx::typeSaturate: v.fxSaturate.reset(); break;
        case fenkfx::typeGrind:    v.fxGrind.reset(); break;
        case fenkfx::typeChorus:   v.fxChorus.reset(); break;
        default:                   v.fxDelay.reset(); break;
    }
}

// out = dry + (wet - dry) x g [x h], over the voice's buffers (the wet
// output) and the scratch copy (the dry input).
void crossfade (FenkVoice& v, const FenkVoiceEffectSettings& s, const float* g, const float* h, int count) noexcept
{
    float* l = v.effectLeft.data();
    float* r = v.effectRight.data();
    const float* dl = s.scratch[0];
    const float* dr = s.scratch[1];
    for (int k = 0; k < count; ++k)
    {
        // A null gain counts as 1. With both gains at 0.5 the weight is 0.25, so a dry 1 and a wet
        // 0 give 0.75.
        const float w = (g != nullptr ? g[k] : 1.0f) * (h != nullptr ? h[k] : 1.0f);
        l[k] = dl[k] + (l[k] - dl[k]) * w;
        r[k] = dr[k] + (r[k] - dr[k]) * w;
    }
}

bool hasScratch (const FenkVoiceEffectSettings& s, int count) noexcept
{
    return s.scratch[0] != nullptr && s.scratch[1] != nullptr && s.scratchLength >= count;
}

void copyToScratch (const FenkVoice& v, const FenkVoiceEffectSettings& s, int count) noexcept
{
    std::copy (v.effectLeft.data(), v.effectLeft.data() + count, s.scratch[0]);
    std::copy (v.effectRight.data(), v.effectRight.data() + count, s.scratch[1]);
}

// One of SATURATE, GRIND or CHORUS over the voice's buffers, crossfaded
// with its input by the rack's ramp and the voices' share from start.
template <typename Process>
void runCrossfaded (FenkVoice& v, int type, const FenkVoiceEffectSettings& s, int start, int count,
                    Process&& process) noexcept
{
    float* l = v.effectLeft.data();
    float* r = v.effectRight.data();
    const float* ramp = s.ramps[(size_t) type];
    const float* weight = s.weights[(size_t) type];

    // Reset once per fully-off stretch of blocks; the copy keeps running
    // (its output discarded) so that it comes back warm.
    auto& offReset = v.effectOffReset[(size_t) type];
    if (s.fullyOff[(size_t) type])
    {
        if (! offReset)
        {
            resetCopy (v, type);
            offReset = true;
        }
    }
    else
    {
        offReset = false;
    }

    // With nothing to fade by, or a scratch too short for the dry copy, the wet output goes on as
    // it is.
    if ((ramp == nullptr && weight == nullptr) || ! hasScratch (s, count))
    {
        process (l, r);
        return;
    }
    copyToScratch (v, s, count);
    process (l, r);
    // The ramps cover the whole block and this call only a slice of it, so both are advanced to
    // the slice's first sample.
    crossfade (v, s, ramp != nullptr ? ramp + start : nullptr, weight != nullptr ? weight + start : nullptr, count);
}
} // namespace

void runPass (FenkVoicePool& pool, const FenkVoiceEffectSettings& s, float* left, float* right,
              int start, int count, double sampleRate) noexcept
{
    const int n = pool.count();
    if (! s.any || s.params == nullptr)
    {
        // Nothing runs inside the voices: no tail is left to ring.
        for (int i = 0; i < n; ++i)
        {
            pool[i].tailSamples = 0;
            pool[i].hasAudio = false;
        }
        return;
    }
    // A call that can't output anything leaves the tails uncounted.
    if (count <= 0 || left == nullptr)
        return;

    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const auto& params = *s.params;
    const bool delayPoly = s.poly[fenkfx::typeDelay];
    const auto tailLength = (int32_t) ((delayPoly ? delayTailSeconds : tailSeconds) * rate);

    for (int i = 0; i < n; ++i)
    {
        auto& v = pool[i];
        // A voice that made no sound in this call still runs while its tail lasts; its zeroed
        // buffers then bring out only what the effects still hold.
        const bool tailMode = ! v.hasAudio && v.tailSamples >= 1;
        if (! v.hasAudio && ! tailMode)
            continue;
        if ((int) v.effectLeft.size() < count || (int) v.effectRight.size() < count)
            continue; // the render splits longer calls; never reached

        float* l = v.effectLeft.data();
        float* r = v.effectRight.data();
        const float hz = (float) v.currentFrequency;

        for (int e = 0; e < std::min<int32_t> (s.count, FenkVoiceEffectSettings::numPolyTypes); ++e)
        {
            const int type = s.order[(size_t) e];
            if (type < 0 || type >= FenkVoiceEffectSettings::numPolyTypes || ! s.poly[(size_t) type])
                continue;
            // A block's restart applies once, at its first call.
            if (s.restart[(size_t) type] && start == 0)
                resetCopy (v, type);
            // Collects one bit per type that has run, so type 2 adds the value 4; bits from
            // earlier calls stay set.
            v.effectsRun = (uint8_t) (v.effectsRun | (1u << type));
            switch (type)
            {
                case fenkfx::typeSaturate:
                    runCrossfaded (v, type, s, start, count,
                                   [&] (float* a, float* b) noexcept { v.fxSaturate.process (a, b, count, params.sat); });
                    break;
                case fenkfx::typeGrind:
                    runCrossfaded (v, type, s, start, count,
                                   [&] (float* a, float* b) noexcept { v.fxGrind.process (a, b, count, params.grind, hz); });
                    break;
                case fenkfx::typeChorus:
                    runCrossfaded (v, type, s, start, count, [&] (float* a, float* b) noexcept
                                   { v.fxChorus.process (a, b, count, params.chorus, rate, s.bpm); });
                    break;
                case fenkfx::typeDelay:
                {
                    // The DELAY applies the weight to its input itself, so
                    // that its echoes ring out.
                    auto block = params.delay;
                    const float* ramp = s.ramps[fenkfx::typeDelay];
                    block.switchGains = ramp != nullptr ? ramp + start : nullptr;
                    // The limits and the key ratio go into this voice's copy of the settings, so
                    // the shared snapshot stays as it is for the next voice.
                    block.taps = std::clamp<int32_t> (block.taps, 1, maxDelayTaps);
                    block.time = std::isfinite (block.time)
                                     ? std::clamp (block.time, 0.001f, (float) maxDelaySeconds)
                                     : 0.001f;
                    block.keyRatio = block.key ? delayKeyRatio (v.currentFrequency) : 1.0f;
                    const float* weight = s.weights[fenkfx::typeDelay];
                    const bool fade = weight != nullptr && hasScratch (s, count);
                    if (fade)
                        copyToScratch (v, s, count);
                    v.fxDelay.process (l, r, count, block, rate, s.bpm);
                    if (fade)
                        crossfade (v, s, nullptr, weight + start, count);
                    break;
                }
                default: break;
            }
        }

        // Peak, then the voice into the output.
        float peak = 0.0f;
        for (int k = 0; k < count; ++k)
            peak = std::max (peak, std::max (std::abs (l[k]), std::abs (r[k])));
        if (right != nullptr)
        {
            for (int k = 0; k < count; ++k)
            {
                left[start + k] += l[k];
                right[start + k] += r[k];
            }
        }
        else
        {
            for (int k = 0; k < count; ++k)
                left[start + k] += 0.5f * (l[k] + r[k]);
        }

        // Tail: a voice that ended in this call rings on; a ringing voice
        // counts down and stops at the first quiet call.
        if (v.hasAudio)
        {
            // The tail is set only in a call where the voice sounded and is no longer active, so
            // its envelope must have been run before this pass. At 48000 Hz a POLY DELAY gives 2.0
            // x 48000 = 96000 samples.
            v.tailSamples = v.isActive() ? 0 : tailLength;
        }
        else
        {
            // With calls of 512 samples, a tail of 96000 lasts at most 188 calls: 256 samples are
            // left after 187, and the next call takes it below 1.
            v.tailSamples -= count;
            if (! (peak >= tailFloor) || v.tailSamples < 1)
                v.tailSamples = 0;
        }
    }
}
} // namespace fenkvoicefx
