/*
 * Splits the input into three bands, follows the power of each band, turns it into a gain change
 * by a fixed curve, then sums the bands and mixes the result with the dry signal. process sets up
 * once per block (crossover cutoffs, smoother targets, envelope coefficients) and then runs sample
 * by sample. Filters, envelopes and smoothers carry state from block to block, so prepare has to
 * set the rate first and blocks must arrive in order. The meters are written once, at the end of a
 * block.
 */
#include "fx/FenkPostCompressor.h"

#include <algorithm>
#include <cmath>

namespace fenkpost
{
namespace
{
// 6 dB soft knee around 0.
inline float knee (float v) noexcept
{
    // v is the distance past a threshold in dB. The quadratic meets both straight parts: 0 at -3
    // and 36 / 12 = 3 at +3, with 0.75 at the threshold itself.
    if (2.0f * v < -6.0f)
        return 0.0f;
    if (2.0f * v > 6.0f)
        return v;
    return (v + 3.0f) * (v + 3.0f) / 12.0f;
}

inline float dbToGain (float db) noexcept { return std::pow (10.0f, db / 20.0f); }

constexpr float kAttackMs[3] = { 25.0f, 15.0f, 8.0f };
constexpr float kReleaseMs[3] = { 250.0f, 150.0f, 80.0f };
} // namespace

Compressor::Compressor()
{
    crossLow.setCurrentAndTargetValue (90.0f);
    crossHigh.setCurrentAndTargetValue (2500.0f);
    inGain.setCurrentAndTargetValue (0.0f);
    outGain.setCurrentAndTargetValue (0.0f);
    depth.setCurrentAndTargetValue (0.0f);
    mix.setCurrentAndTargetValue (0.0f);
}

void Compressor::prepare (double rate)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    const int crossRamp = (int) std::floor (0.01 * sampleRate);
    const int ramp = (int) std::floor (0.02 * sampleRate);
    crossLow.reset (crossRamp);
    crossHigh.reset (crossRamp);
    crossLow.setCurrentAndTargetValue (90.0f);
    crossHigh.setCurrentAndTargetValue (2500.0f);
    for (auto* s : { &inGain, &outGain, &bandGainDb[0], &bandGainDb[1], &bandGainDb[2], &depth, &mix })
    {
        s->reset (ramp);
        s->setCurrentAndTargetValue (s->getTargetValue());
    }
    started = false;
    reset();
}

void Compressor::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        lowSplit[c].reset();
        highSplit[c].reset();
    }
    std::fill (std::begin (envelope), std::end (envelope), 0.0f);
    std::fill (std::begin (meter), std::end (meter), 0.0f);
}

float Compressor::gainChangeDb (float level) noexcept
{
    // A level of 0 dB is 12 over the threshold, so the change is -9 dB and 3 of the 12 dB remain.
    const float down = knee (level + 12.0f) * -0.75f;
    float up = 0.0f;
    if (level > -72.0f)
    {
        float fade = 1.0f;
        // The lift fades out between -54 and -72 dB, so that noise close to silence is not raised.
        // At -63, t is 0.5 and the capped 24 dB becomes 12.
        if (level < -54.0f)
        {
            const float t = (level + 72.0f) / 18.0f;
            fade = (3.0f - 2.0f * t) * t * t;
        }
        up = std::min (knee (-30.0f - level) * 0.75f, 24.0f) * fade;
    }
    return down + up;
}

void Compressor::process (float* left, float* right, int n, const PostParams& p) noexcept
{
    if (n <= 0 || left == nullptr)
        return;

    crossLow.setTargetValue (juce::jlimit (40.0f, 400.0f, p.compXlo));
    crossHigh.setTargetValue (juce::jlimit (1000.0f, 8000.0f, p.compXhi));
    // Cutoffs move once per block: the ramps jump n samples ahead and the filters are set to where
    // they land.
    crossLow.skip (n);
    crossHigh.skip (n);
    const float lo = crossLow.getCurrentValue();
    const float hi = std::max (crossHigh.getCurrentValue(), lo + 20.0f);
    const int channels = right != nullptr ? 2 : 1;
    for (int c = 0; c < channels; ++c)
    {
        lowSplit[c].setCutoff (lo, sampleRate);
        highSplit[c].setCutoff (hi, sampleRate);
    }

    const float targets[7] = { dbToGain (juce::jlimit (-24.0f, 24.0f, p.compIn)),
                               dbToGain (juce::jlimit (-24.0f, 24.0f, p.compOut)),
                               p.compLow,
                               p.compMid,
                               p.compHigh,
                               juce::jlimit (0.0f, 1.0f, p.compDepth),
                               juce::jlimit (0.0f, 1.0f, p.compMix) };
    LinearSmoother* smoothers[7] = { &inGain, &outGain, &bandGainDb[0], &bandGainDb[1], &bandGainDb[2], &depth, &mix };
    for (int k = 0; k < 7; ++k)
    {
        // The first block after prepare takes its values at once; later blocks ramp, which avoids
        // a step in the gain.
        if (started)
            smoothers[k]->setTargetValue (targets[k]);
        else
            smoothers[k]->setCurrentAndTargetValue (targets[k]);
    }
    started = true;

    const float T = juce::jlimit (0.1f, 10.0f, p.compTime);
    float attackCoef[3], releaseCoef[3];
    for (int b = 0; b < 3; ++b)
    {
        // Per-sample factor of a one-pole follower: 25 ms at 48000 Hz is 1200 samples, giving
        // exp(-1/1200), about 0.9992.
        attackCoef[b] = (float) std::exp (-1.0 / (std::max (T * kAttackMs[b] * 0.001, 0.0005) * sampleRate));
        releaseCoef[b] = (float) std::exp (-1.0 / (std::max (T * kReleaseMs[b] * 0.001, 0.0005) * sampleRate));
    }

    double changeSum[3] = { 0.0, 0.0, 0.0 };
    for (int i = 0; i < n; ++i)
    {
        const float gIn = inGain.getNextValue();
        const float gOut = outGain.getNextValue();
        const float d = depth.getNextValue();
        const float m = mix.getNextValue();
        const float G[3] = { bandGainDb[0].getNextValue(), bandGainDb[1].getNextValue(), bandGainDb[2].getNextValue() };

        const float x = left[i];
        const float y = right != nullptr ? right[i] : x;

        float bl[3], br[3] = { 0.0f, 0.0f, 0.0f };
        {
            const auto s = lowSplit[0].process (gIn * x);
            const auto u = highSplit[0].process (s.high);
            bl[0] = s.low;
            bl[1] = u.low;
            bl[2] = u.high;
        }
        if (right != nullptr)
        {
            const auto s = lowSplit[1].process (gIn * y);
            const auto u = highSplit[1].process (s.high);
            br[0] = s.low;
            br[1] = u.low;
            br[2] = u.high;
        }

        float wetL = 0.0f, wetR = 0.0f;
        for (int b = 0; b < 3; ++b)
        {
            // The louder channel drives the envelope and both channels get the same gain, so the
            // stereo balance within a band holds.
            const float P = right != nullptr ? std::max (bl[b] * bl[b], br[b] * br[b]) : bl[b] * bl[b];
            float env = envelope[b];
            env = P + (env - P) * (P > env ? attackCoef[b] : releaseCoef[b]);
            env = flushState (env);
            envelope[b] = env;
            // The floor keeps log10 finite: an empty envelope reads -120 dB, where the curve gives
            // no change.
            const float level = 10.0f * std::log10 (std::max (env, 1.0e-12f));
            const float change = gainChangeDb (level) * d;
            changeSum[b] += change;
            const float g = change + G[b];
            // A total of -100 dB or less mutes the band fully instead of leaving a faint rest.
            const float gain = g <= -100.0f ? 0.0f : dbToGain (g);
            wetL += bl[b] * gain;
            wetR += br[b] * gain;
        }

        // x is the input before the input gain, so at mix 0 the dry signal passes at its own
        // level.
        const float outL = x + (wetL * gOut - x) * m;
        left[i] = std::isfinite (outL) ? outL : 0.0f;
        if (right != nullptr)
        {
            const float outR = y + (wetR * gOut - y) * m;
            right[i] = std::isfinite (outR) ? outR : 0.0f;
        }
    }

    for (int b = 0; b < 3; ++b)
        meter[b] = (float) (changeSum[b] / n);
}
} // namespace fenkpost
