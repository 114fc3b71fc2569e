/*
 * Looks up parameter atomics by ID in bind and turns them into note-handling values in read. The
 * numeric fields take a fallback when a pointer is null or a value is not finite, and most are
 * then limited to a range. read follows the stored pointers, so the bound state must outlive their
 * use.
 */
#include "engine/FenkNoteParameters.h"

#include <cmath>

void FenkNoteParameters::bind (juce::AudioProcessorValueTreeState& state)
{
    glideMode = state.getRawParameterValue ("glidemode");
    glideTime = state.getRawParameterValue ("glidetime");
    unisonVoices = state.getRawParameterValue ("univoices");
    unisonDetune = state.getRawParameterValue ("unidetune");
    unisonWidth = state.getRawParameterValue ("uniwidth");
    unisonBlend = state.getRawParameterValue ("uniblend");
    unisonPhase = state.getRawParameterValue ("uniphase");
    playOn = state.getRawParameterValue ("play_on");
}

double FenkNoteParameters::glideCoefficient (double glideSeconds, double sampleRate) noexcept
{
    // Tested before the limit because NaN compares false and would pass through it. At 0.08 s and
    // 48000 Hz the result is 1 - exp (-1/3840), about 0.00026.
    const double t = std::isfinite (glideSeconds) ? juce::jlimit (0.001, 2.0, glideSeconds) : 0.001;
    return 1.0 - std::exp (-1.0 / (std::max (t, 0.0005) * std::max (sampleRate, 1.0)));
}

void FenkNoteParameters::read (FenkNoteBlockState& b, const fenkcurve::CurveBank& curves, double fs) const noexcept
{
    auto value = [&curves] (const std::atomic<float>* raw, float fallback) noexcept
    {
        if (raw == nullptr)
            return fallback;
        const float v = curves.curvedValue (raw);
        return std::isfinite (v) ? v : fallback;
    };
    auto choice = [] (const std::atomic<float>* raw, int fallback) noexcept
    {
        if (raw == nullptr)
            return fallback;
        const float v = raw->load (std::memory_order_relaxed);
        return std::isfinite (v) ? (int) std::lround (v) : fallback;
    };

    b.glideMode = juce::jlimit (0, 2, choice (glideMode, b.glideMode));
    // The block holds the coefficient, not the time, so the fallback is a fixed 0.08 s instead of
    // the previous value.
    b.glideCoefficient = glideCoefficient (value (glideTime, 0.08f), fs);
    // Truncates after the curve, 3.9 giving 3, whereas choice rounds 1.6 to 2.
    b.unisonVoices = juce::jlimit (1, FenkNoteHandler::maxUnison, (int) value (unisonVoices, (float) b.unisonVoices));
    b.unisonPhase = juce::jlimit (0, 2, choice (unisonPhase, b.unisonPhase));
    b.unisonDetune = juce::jlimit (0.0f, 50.0f, value (unisonDetune, b.unisonDetune));
    // The unlimited width is kept as well: 1.2 stays here while unisonWidth gets 1.
    b.unisonWidthRaw = value (unisonWidth, b.unisonWidthRaw);
    b.unisonWidth = juce::jlimit (0.0f, 1.0f, b.unisonWidthRaw);
    b.unisonBlendRaw = value (unisonBlend, b.unisonBlendRaw);
    b.unisonBlend = juce::jlimit (0.0f, 1.0f, b.unisonBlendRaw);
    if (playOn != nullptr)
        b.playOn = playOn->load (std::memory_order_relaxed) > 0.5f;
}
