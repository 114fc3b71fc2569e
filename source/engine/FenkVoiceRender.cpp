#include "engine/FenkVoiceRender.h"
#include "engine/FenkPanLaw.h"
#include "processor/FenkSampleFunctions.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int hazardPrevious = 0, hazardCurrent = 1, hazardPending = 2, hazardTransient = 3;

float delayLine (FenkAlignmentDelay& d, float x, int delay) noexcept
{
    d.samples[(size_t) d.position] = x;
    const float y = d.samples[(size_t) ((d.position - delay) & 31)];
    d.position = (d.position + 1) & 31;
    return y;
}
} // namespace

void FenkRenderSettings::reset (double sampleRate) noexcept
{
    for (auto* r : { &position, &posSpread, &morphBlur, &cutoff, &resonance, &filtEnv, &keytrack,
                     &f2Cutoff, &f2Resonance, &f2FiltEnv, &f2Keytrack, &bodyMix })
        r->reset (sampleRate, 0.015);
    pitch.reset (sampleRate, 0.010);
    for (auto* r : { &filter1Weight, &filter2Weight, &sectionWeight })
        r->reset (sampleRate, 0.010);
    for (auto* r : { &position, &posSpread, &morphBlur, &pitch, &cutoff, &resonance, &filtEnv, &keytrack,
                     &f2Cutoff, &f2Resonance, &f2FiltEnv, &f2Keytrack, &bodyMix, &filter1Weight, &filter2Weight, &sectionWeight })
        r->setCurrentAndTargetValue (r->getTargetValue());
}

void FenkVoiceRender::prepare (double sampleRate, FenkTableGenerator& generator) noexcept
{
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    crossfadeStep = (float) (1.0 / std::max (0.025 * rate, 1.0));
    onePole8ms = (float) (1.0 - std::exp (-1.0 / (0.008 * rate)));
    current = generator.acquireTables (hazardCurrent);
    previous = nullptr;
    pending = nullptr;
    generator.setHazardSlot (hazardPrevious, nullptr);
    generator.setHazardSlot (hazardPending, nullptr);
    crossfade = 1.0f;
    typeFade = 1.0f;
    fadingOut = false;
    bodyCountdown = 0;
}

void FenkVoiceRender::reset (FenkVoicePool& pool, FenkTableGenerator& generator) noexcept
{
    pool.silenceAllVoices();
    prepare (rate, generator);
}

void FenkVoiceRender::beginBlock (FenkVoicePool& pool, FenkTableGenerator& generator, const FenkRenderSettings& settings) noexcept
{
    // A newly published set waits in the pending slot until the running
    // crossfade has finished.
    const auto* latest = generator.acquireTables (hazardTransient);
    if (latest != nullptr && latest != current && latest != pending)
    {
        generator.setHazardSlot (hazardPending, latest);
        pending = latest;
    }
    generator.setHazardSlot (hazardTransient, nullptr);

    // Filter type changes: keep the applied settings and fade out first.
    if (! (settings.filter1 == applied1) || ! (settings.filter2 == applied2))
        if (! fadingOut && typeFade >= 1.0f)
            fadingOut = true;

    // Mip levels for the highest frequency each voice can reach this block.
    const double pitchRatio = std::pow (2.0, std::clamp ((double) std::max (settings.pitch.getCurrentValue(), settings.pitch.getTargetValue()), -144.0, 144.0) / 12.0);
    for (int i = 0; i < pool.count(); ++i)
    {
        auto& v = pool[i];
        if (! v.isActive())
            continue;
        const double f = std::max (v.currentFrequency, v.targetFrequency) * pitchRatio * v.bendRatio;
        v.carrierMip = fenkwave::mipPairForFrequency (f, rate);
    }
}

float FenkVoiceRender::filterVoiceSample (FenkVoice& v, int ch, float x, const FenkRenderSettings& s,
                                          float c1, float r1, float a1, float key1,
                                          float c2, float r2, float a2, float key2,
                                          float envLevel, float env2Level, float w1, float w2, float sectionWeight) noexcept
{
    if (! s.sectionRunning)
        return x;

    auto runFilter = [&] (FenkVoiceFilter& state, const FenkRenderSettings::FilterConfig& cfg,
                          float cutoff, float res, float amount, float keytrack, float anchor, float env) noexcept
    {
        const float xc = std::clamp (amount * env + cutoff, 0.0f, 1.0f);
        const float keyFactor = (float) std::exp2 ((v.pitch - anchor) / 12.0f * keytrack);
        const float fc = (float) std::min (0.49 * rate, (double) fenkfilter::cutoffToHz (xc, rate) * keyFactor);
        return fenkfilter::processFilterSample (state, x, cfg.type, cfg.slope24, cfg.stages, cfg.variant,
                                                fc, xc, res, fenkfilter::dampingForResonance (res), rate, nullptr);
    };

    auto f1 = [&] (float in) noexcept
    {
        const float saved = x;
        x = in;
        const float y = runFilter (v.filter1Channels[(size_t) ch], applied1.config, c1, r1, a1, key1, s.keytrackAnchor, envLevel);
        x = saved;
        return y;
    };
    auto f2 = [&] (float in) noexcept
    {
        const float saved = x;
        x = in;
        const float y = runFilter (v.filter2Channels[(size_t) ch], applied2.config, c2, r2, a2, key2, s.f2KeytrackAnchor, env2Level);
        x = saved;
        return y;
    };

    const float in = x;
    float y;
    const bool second = s.filter2Running && w2 > 0.0f;
    if (! second)
    {
        y = w1 > 0.0f ? in + (f1 (in) - in) * w1 : in;
    }
    else if (applied2.route == 0) // SERIAL
    {
        y = w1 >= 1.0f ? f1 (in) : (w1 > 0.0f ? in + (f1 (in) - in) * w1 : in);
        const float z = f2 (y);
        y = w2 >= 1.0f ? z : y + (z - y) * w2;
    }
    else // PARALLEL: the faster branch waits for the oversampled one
    {
        if (w1 > 0.0f)
        {
            float y1 = f1 (in), y2 = f2 (in);
            const bool os1 = fenkfilter::isOversampled (applied1.config.type);
            const bool os2 = fenkfilter::isOversampled (applied2.config.type);
            if (os1 != os2)
            {
                if (os1) y2 = delayLine (v.alignmentDelays[(size_t) (2 * ch + 1)], y2, 31);
                else     y1 = delayLine (v.alignmentDelays[(size_t) (2 * ch)], y1, 31);
            }
            if (w1 >= 1.0f && w2 >= 1.0f)
                y = 0.5f * (y1 + y2);
            else
            {
                const float sum = w1 + w2;
                y = w1 * y1 + w2 * y2;
                y = sum >= 1.0f ? y / sum : y + in * (1.0f - sum);
            }
        }
        else
        {
            const float z = f2 (in);
            y = w2 >= 1.0f ? z : in + (z - in) * w2;
        }
    }

    const float mix = s.bodyMix.getCurrentValue();
    if (mix > 0.0001f || s.bodyMix.isSmoothing())
        y = fenkfilter::processBody (v.body[(size_t) ch], body, y, mix, s.bodyGains);
    if (typeFade < 1.0f)
        y *= typeFade;
    return sectionWeight < 1.0f ? in + (y - in) * sectionWeight : y;
}

void FenkVoiceRender::render (FenkVoicePool& pool, FenkTableGenerator& generator, FenkRenderSettings& s,
                              float* left, float* right, int start, int count) noexcept
{
    if (count <= 0 || left == nullptr)
        return;

    const float typeFadeStep = (float) (1.0 / std::max (0.005 * rate, 1.0));
    const int numVoices = pool.count();

    for (int i = 0; i < count; ++i)
    {
        const int n = start + i;

        // 1. Table-set switch.
        if (crossfade >= 1.0f && pending != nullptr && pending != current)
        {
            generator.setHazardSlot (hazardPrevious, current);
            previous = current;
            current = pending;
            generator.setHazardSlot (hazardCurrent, current);
            pending = nullptr;
            generator.setHazardSlot (hazardPending, nullptr);
            crossfade = 0.0f;
        }

        // Global values of this sample.
        const float pos = std::clamp (s.position.getNextValue(), 0.0f, 1.0f);
        const float spread = s.posSpread.getNextValue();
        const float blur = s.morphBlur.getNextValue();
        const bool stereoRead = spread > 0.000001f;
        const float posL = stereoRead ? std::clamp (pos - 0.5f * spread, 0.0f, 1.0f) : pos;
        const float posR = stereoRead ? std::clamp (pos + 0.5f * spread, 0.0f, 1.0f) : pos;
        shown.store (pos, std::memory_order_relaxed);

        const float cutoff1 = std::clamp (s.cutoff.getNextValue(), 0.0f, 1.0f);
        const float res1 = std::clamp (s.resonance.getNextValue(), 0.0f, 1.0f);
        const float amount1 = std::clamp (s.filtEnv.getNextValue(), -1.0f, 1.0f);
        const float key1 = s.keytrack.getNextValue();
        const float cutoff2 = std::clamp (s.f2Cutoff.getNextValue(), 0.0f, 1.0f);
        const float res2 = std::clamp (s.f2Resonance.getNextValue(), 0.0f, 1.0f);
        const float amount2 = std::clamp (s.f2FiltEnv.getNextValue(), -1.0f, 1.0f);
        const float key2 = s.f2Keytrack.getNextValue();
        const float w1 = s.filter1Weight.getNextValue();
        const float w2 = s.filter2Weight.getNextValue();
        const float sectionWeight = s.sectionWeight.getNextValue();
        s.bodyMix.getNextValue();
        if (--bodyCountdown <= 0)
        {
            body.compute (s.bodyFrequencies, s.bodyQ, rate);
            bodyCountdown = 32;
        }

        const float semitones = std::clamp (s.pitch.getNextValue(), -144.0f, 144.0f);
        const double pitchRatio = std::exp2 ((double) semitones / 12.0);

        fenkwave::FrameSelection selL, selR, prevL, prevR;
        const bool hasCurrent = current != nullptr && ! current->banks.empty();
        const bool hasPrevious = crossfade < 1.0f && previous != nullptr && ! previous->banks.empty();
        if (hasCurrent)
        {
            selL = fenkwave::selectFrames (*current, posL);
            selR = stereoRead ? fenkwave::selectFrames (*current, posR) : selL;
        }
        if (hasPrevious)
        {
            prevL = fenkwave::selectFrames (*previous, posL);
            prevR = stereoRead ? fenkwave::selectFrames (*previous, posR) : prevL;
        }

        float sumL = 0.0f, sumR = 0.0f;
        for (int vi = 0; vi < numVoices; ++vi)
        {
            auto& v = pool[vi];
            if (! v.isActive())
                continue;

            // 1. Level and pan toward the per-block targets.
            v.gain += (v.gainTarget - v.gain) * onePole8ms;
            v.panLeft += (v.panLeftTarget - v.panLeft) * onePole8ms;
            v.panRight += (v.panRightTarget - v.panRight) * onePole8ms;

            // 2. Unison detune.
            if (v.unisonPosition != 0.0f)
            {
                v.detuneTarget = v.unisonPosition * std::clamp (s.unisonDetune, 0.0f, 50.0f);
                float next = v.detuneCents + (v.detuneTarget - v.detuneCents) * onePole8ms;
                if (std::abs (v.detuneTarget - next) < 0.0001f)
                    next = v.detuneTarget;
                const float delta = next - v.detuneCents;
                if (std::abs (delta) > 0.0001f)
                {
                    const double ratio = std::exp2 ((double) delta / 1200.0);
                    v.currentFrequency *= ratio;
                    v.targetFrequency *= ratio;
                    if (v.gliding)
                    {
                        v.logCurrent += delta / 1200.0;
                        v.logTarget += delta / 1200.0;
                    }
                    v.detuneCents = next;
                    v.phaseIncrement = v.currentFrequency * 2048.0 / rate;
                }
            }

            // 3. Glide.
            if (v.gliding)
            {
                v.logCurrent += (v.logTarget - v.logCurrent) * s.glideCoefficient;
                v.currentFrequency = std::exp2 (v.logCurrent);
                if (std::abs (v.logTarget - v.logCurrent) < 0.0001)
                {
                    v.currentFrequency = v.targetFrequency;
                    v.gliding = false;
                }
                v.phaseIncrement = v.currentFrequency * 2048.0 / rate;
            }

            // 4.-6. Envelopes and the kill fade.
            float voiceGain = v.ampEnv.next (s.ampEnv, rate) * v.gain;
            bool ended = false;
            if (v.killing)
            {
                const float r = (float) v.killRemaining / (float) std::max (v.killLength, 1);
                voiceGain *= (std::cos (3.14159265358979f * (1.0f - r)) + 1.0f) * 0.5f;
                if (--v.killRemaining < 1)
                    ended = true;
            }
            const float envLevel = v.filterEnv.next (s.filterEnv, rate);
            const float env2Level = s.filter2Running ? v.filter2Env.next (s.filter2Env, rate) : 0.0f;

            // 15. Oscillator.
            const auto& mip = v.carrierMip;
            float outL = 0.0f, outR = 0.0f;
            if (hasCurrent)
            {
                outL = fenkwave::readVoiceSample (blur, *current, selL, mip, v.phase);
                outR = stereoRead ? fenkwave::readVoiceSample (blur, *current, selR, mip, v.phase) : outL;
                if (hasPrevious)
                {
                    const float pl = fenkwave::readVoiceSample (blur, *previous, prevL, mip, v.phase);
                    const float pr = stereoRead ? fenkwave::readVoiceSample (blur, *previous, prevR, mip, v.phase) : pl;
                    outL = pl + (outL - pl) * crossfade;
                    outR = pr + (outR - pr) * crossfade;
                }
            }

            // 19. Filters.
            outL = filterVoiceSample (v, 0, outL, s, cutoff1, res1, amount1, key1, cutoff2, res2, amount2, key2,
                                      envLevel, env2Level, w1, w2, sectionWeight);
            outR = stereoRead ? filterVoiceSample (v, 1, outR, s, cutoff1, res1, amount1, key1, cutoff2, res2, amount2, key2,
                                                   envLevel, env2Level, w1, w2, sectionWeight)
                              : outL;

            // 20. Amplifier.
            sumL += voiceGain * outL * v.panLeft;
            sumR += voiceGain * outR * v.panRight;

            // 21. Phase: 4096 samples hold two periods.
            v.phase += pitchRatio * v.phaseIncrement * v.bendRatio;
            if (v.phase >= 4096.0)
            {
                v.phase -= 4096.0;
                if (v.phase >= 4096.0)
                    v.phase = std::fmod (v.phase, 4096.0);
            }

            if (ended)
            {
                v.ampEnv.clear();
                v.filterEnv.clear();
                v.filter2Env.clear();
                v.killing = false;
            }
        }

        // 12. Crossfade between table sets.
        if (crossfade < 1.0f)
        {
            crossfade += crossfadeStep;
            if (crossfade >= 1.0f)
            {
                crossfade = 1.0f;
                generator.setHazardSlot (hazardPrevious, current);
                previous = nullptr;
            }
        }

        // Filter type change fade: out, switch, back in.
        if (fadingOut)
        {
            typeFade = std::max (0.0f, typeFade - typeFadeStep);
            if (typeFade <= 0.0f)
            {
                applied1 = s.filter1;
                applied2 = s.filter2;
                for (int vi = 0; vi < numVoices; ++vi)
                {
                    for (auto& c : pool[vi].filter1Channels) c.reset();
                    for (auto& c : pool[vi].filter2Channels) c.reset();
                }
                fadingOut = false;
            }
        }
        else if (typeFade < 1.0f)
        {
            typeFade = std::min (1.0f, typeFade + typeFadeStep);
        }

        // 13. Output.
        if (right != nullptr)
        {
            left[n] += sumL;
            right[n] += sumR;
        }
        else
        {
            left[n] += 0.5f * (sumL + sumR);
        }
    }

    for (int vi = 0; vi < numVoices; ++vi)
        if (pool[vi].isActive() || pool[vi].age > 0)
            pool[vi].age += count;
}
