/*
 * Modulates a signal with a sine LFO, either through delay-line taps (chorus, flanger) or a chain
 * of all-pass stages (phaser), in place on one or two channels. prepare sizes the lines and the
 * smoothing; process then turns a block's parameters into clamped targets, glides towards them
 * sample by sample and mixes the wet signal into the input. Both channels share one write index
 * and one LFO phase, so these advance once per frame, outside the channel loop. prepare has to run
 * first, since process returns at once while the lines are too short.
 */
#include "fx/FenkChorus.h"
#include "fx/FenkFxCommon.h"
#include "fx/FenkSyncMultiplier.h"
#include "fx/FenkFxDelayLine.h"
#include "processor/FenkSampleFunctions.h"

#include <algorithm>
#include <cmath>

namespace fenkfx
{
namespace
{
constexpr float twoPiF = 6.2831853f;
constexpr float piF = 3.14159265f;

// One subtraction is enough because callers pass less than 2: a phase of at most 1 plus an offset
// of at most 0.5. For example 0.9 + 0.27 = 1.17 wraps to 0.17.
inline float wrapUnit (float p) noexcept
{
    return p >= 1.0f ? p - 1.0f : p;
}
} // namespace

void Chorus::prepare (double sampleRate)
{
    rate = validRate (sampleRate);
    // 70 ms holds the deepest chorus tap: 30 ms * 1.35 + 8 ms * 0.8 = 46.9 ms.
    const auto length = (size_t) std::max (64.0, std::ceil (0.07 * rate));
    for (auto& line : lines)
        line.assign (length);
    // With 0 here the reset below clears no samples, which relies on assign leaving the new lines
    // zeroed.
    dirtyLength = 0;
    // After 20 ms (882 samples at 44.1 kHz) about 37 % of the distance to a target is left.
    coefficient = (float) std::exp (-1.0 / (0.02 * rate));
    reset();
}

void Chorus::reset() noexcept
{
    // Writes run from index 0 up after each reset, so everything past
    // dirtyLength is still zero: a note-on clears only what was written.
    for (auto& line : lines)
        std::fill_n (line.data(), std::min ((size_t) dirtyLength, line.size()), 0.0f);
    dirtyLength = 0;
    writeIndex = 0;
    phase = 0.0;
    channels = {};
    // The smoothed values are not cleared above; this flag makes the next block overwrite them
    // with its targets, so a new note does not glide from the settings of the last one.
    firstBlock = true;
}

float Chorus::lfoRate (const ChorusParams& p, double bpm) noexcept
{
    if (! p.syncOn)
        return std::clamp (finiteOrZero (p.rate), 0.02f, 20.0f);
    const double beats = syncedBeats (p.syncNum, p.syncDen, p.syncMultExp);
    const double bpmValue = std::isfinite (bpm) ? bpm : 120.0;
    // One beat at 120 bpm lasts 0.5 s and gives 2 Hz. The floors on tempo and period keep both
    // divisions away from zero.
    const double period = 60.0 / std::max (bpmValue, 1.0) * beats;
    return (float) std::clamp (1.0 / std::max (period, 0.001), 0.02, 20.0);
}

float Chorus::read (int channel, float d) const noexcept
{
    return readDelayLine (lines[(size_t) channel].data(), (int) lines[(size_t) channel].size(), writeIndex, (double) d);
}

void Chorus::process (float* left, float* right, int n, const ChorusParams& p, double sampleRateIn, double bpm) noexcept
{
    // More than 4 samples also means maxD is at least 3, so the tap clamps below get a lower bound
    // no higher than their upper one, as std::clamp requires.
    const int length = (int) lines[0].size();
    if (n <= 0 || left == nullptr || length <= 4)
        return;
    // The line length and the smoothing follow the prepared rate; the LFO and
    // the tap positions follow the caller's rate (the same one in practice).
    const double blockRate = sampleRateIn > 0.0 ? sampleRateIn : rate;
    const float sr = (float) blockRate;

    // Block targets.
    const int type = std::clamp ((int) p.type, 0, 2);
    const float depth = std::clamp (finiteOrZero (p.depth), 0.0f, 1.0f);
    const float center = std::clamp (finiteOrZero (p.center), 0.0f, 1.0f);
    const bool flanger = type == typeFlanger;
    tapDepth.target = depth * (flanger ? 6.0f : 8.0f) * 0.001f * sr;
    const float lo = flanger ? 0.5f : 5.0f, hi = flanger ? 10.0f : 30.0f;
    // At 44.1 kHz a chorus centre of 0.5 gives 5 + 25 * 0.5 = 17.5 ms, about 772 samples.
    tapCentre.target = (lo + (hi - lo) * center) * 0.001f * sr;
    // Exponential from 200 Hz to 4 kHz; the middle setting gives about 894 Hz.
    phaserCentre.target = 200.0f * std::pow (20.0f, center);
    // The factor 0.9 leaves the bottom of a full-depth sweep at a tenth of the centre, so it does
    // not reach 0 Hz.
    phaserDepth.target = depth * phaserCentre.target * 0.9f;
    spread.target = std::clamp (finiteOrZero (p.spread), 0.0f, 1.0f);
    lfoHz.target = lfoRate (p, bpm);
    feedback.target = std::clamp (finiteOrZero (p.feedback), 0.0f, 1.0f);
    mix.target = std::clamp (finiteOrZero (p.mix), 0.0f, 1.0f);
    // Settings 0, 1, 2 give 4, 6, 8 stages; 8 is also the size of the all-pass state arrays.
    const int stages = std::clamp ((int) p.stages, 0, 2) * 2 + 4;

    Smoothed* all[] = { &tapCentre, &tapDepth, &phaserCentre, &phaserDepth, &spread, &lfoHz, &feedback, &mix };
    if (firstBlock)
    {
        for (auto* s : all)
            s->value = s->target;
        firstBlock = false;
    }

    const float step = 1.0f - coefficient;
    const float maxD = (float) (length - 2);
    const int numChannels = right != nullptr ? 2 : 1;
    float* data[2] = { left, right };

    for (int i = 0; i < n; ++i)
    {
        for (auto* s : { &tapCentre, &tapDepth, &phaserCentre, &phaserDepth, &spread })
            s->value = flushState (s->value + (s->target - s->value) * step);
        lfoHz.value += (lfoHz.target - lfoHz.value) * step;
        // The one-pole step alone only approaches its target. Landing on it lets feedback and mix
        // below reach exactly 0, where the loop opens and the output equals the input.
        if (std::abs (lfoHz.target - lfoHz.value) <= 1.0e-5f)
            lfoHz.value = lfoHz.target;
        for (auto* s : { &feedback, &mix })
        {
            s->value += (s->target - s->value) * step;
            if (std::abs (s->target - s->value) <= 1.0e-6f)
                s->value = s->target;
        }

        phase += (double) lfoHz.value / blockRate;
        if (phase >= 1.0)
            phase -= 1.0;

        // Loop gain per type, held below 1. A feedback of 0.25 gives about 0.19 for chorus, 0.475
        // for flanger and 0.465 for phaser.
        float g = 0.0f;
        if (feedback.value > 1.0e-6f)
        {
            if (type == typeChorus)
                g = std::clamp (0.5f * std::pow (feedback.value, 0.7f), 0.0f, 0.5f);
            else if (flanger)
                g = std::min (0.95f * std::sqrt (feedback.value), 0.95f);
            else
                g = std::min (0.93f * std::sqrt (feedback.value), 0.93f);
        }

        for (int c = 0; c < numChannels; ++c)
        {
            auto& ch = channels[(size_t) c];
            const float x = data[c][i];
            const float p1 = wrapUnit ((float) phase + (c == 1 ? 0.5f * spread.value : 0.0f));
            const float lfo = std::sin (twoPiF * p1);
            float wet;

            if (type == typePhaser)
            {
                // Staying under half the sample rate keeps the tangent below positive and finite.
                const float f = std::clamp (lfo * phaserDepth.value + phaserCentre.value, 20.0f, 0.45f * sr);
                const float t = std::tan (piF * f / sr);
                // First-order all-pass coefficient that turns the phase by 90 degrees at f; at a
                // quarter of the sample rate t is 1 and a is 0.
                const float a = (t - 1.0f) / (t + 1.0f);
                // The clamp turns an infinity into 4 or -4 but lets NaN through, so the finite
                // check has to come after it.
                float u = finiteOrZero (std::clamp (g * ch.feedback + x, -4.0f, 4.0f));
                for (int k = 0; k < stages; ++k)
                {
                    // Needs the stage's previous input and output, so both are stored only after y
                    // is known.
                    const float y = a * u + ch.apIn[(size_t) k] - a * ch.apOut[(size_t) k];
                    ch.apIn[(size_t) k] = flushState (u);
                    ch.apOut[(size_t) k] = flushState (y);
                    u = ch.apOut[(size_t) k];
                }
                // tanh bounds the sample fed back. With no feedback the state is cleared, so
                // raising the control later does not bring back an old sample.
                ch.feedback = g > 0.0f ? flushState (std::tanh (u)) : 0.0f;
                // Averaging with the dry input cuts notches where the chain has turned the phase
                // by half a cycle.
                wet = (u + x) * 0.5f;
            }
            else
            {
                float v = g * ch.feedback + x;
                if (flanger && g > 0.0f)
                    v = std::tanh (v);
                lines[(size_t) c][(size_t) writeIndex] = flushState (v);

                if (flanger)
                {
                    wet = read (c, std::clamp (lfo * tapDepth.value + tapCentre.value, 3.0f, maxD));
                }
                else
                {
                    // The second chorus tap runs 0.27 of a cycle away from the first, with less
                    // depth and a longer centre, so the two do not move in step.
                    const float p2 = wrapUnit (p1 + 0.27f);
                    const float d1 = std::clamp (std::sin (twoPiF * p2) * tapDepth.value * 0.8f + tapCentre.value * 1.35f, 3.0f, maxD);
                    const float d2 = std::clamp (lfo * tapDepth.value + tapCentre.value, 3.0f, maxD);
                    wet = (read (c, d1) + read (c, d2)) * 0.5f;
                }
                ch.feedback = g > 0.0f ? flushState (wet) : 0.0f;
            }

            data[c][i] = x + (wet - x) * mix.value;
        }

        // Phaser frames count too, although they write nothing: writeIndex moves on in them, and
        // after a change of type mid-note the writes start from there, so reset has to reach that
        // far.
        if (dirtyLength < length)
            ++dirtyLength;
        if (++writeIndex >= length)
            writeIndex = 0;
    }

    if (p.limit)
        softClipBlock (data[0], numChannels > 1 ? data[1] : nullptr, n);
}
} // namespace fenkfx
