// Small accessors of the processor that the audio callback, the editor and
// MIDI learn share: curved parameter values, the offline-render test, the
// engine mode with its override, and the X/Y pad positions.
#include "processor/FenkAudioProcessor.h"

#include <cmath>

float FenkAudioProcessor::curvedParamValue (const juce::String& parameterId) const noexcept
{
    const auto* raw = parameters.getRawParameterValue (parameterId);
    return raw != nullptr ? curveBank.curvedValue (raw) : 0.0f;
}

float FenkAudioProcessor::curvedValueOf (const std::atomic<float>* raw) const noexcept
{
    return raw != nullptr ? curveBank.curvedValue (raw) : 0.0f;
}

bool FenkAudioProcessor::isOfflineRender() const noexcept
{
    return (isNonRealtime() && ! regenIgnoreNonRealtime) || offlineRenderForced;
}

int FenkAudioProcessor::engineModeParam() const noexcept
{
    const auto* raw = parameters.getRawParameterValue ("engmode");
    const float v = raw != nullptr ? raw->load (std::memory_order_relaxed) : 0.0f;
    return std::isfinite (v) ? (int) v : 0;
}

int FenkAudioProcessor::currentEngineMode() const noexcept
{
    return engineModeOverridden.load (std::memory_order_acquire) ? engineModeOverride.load (std::memory_order_relaxed)
                                                                 : engineModeParam();
}

float FenkAudioProcessor::getXyPadX (int slot) const noexcept
{
    return modShapes.xyPadX[(size_t) juce::jlimit (0, 11, slot)];
}

float FenkAudioProcessor::getXyPadY (int slot) const noexcept
{
    return modShapes.xyPadY[(size_t) juce::jlimit (0, 11, slot)];
}

void FenkAudioProcessor::setXyPadPosition (int slot, float x, float y)
{
    const auto s = (size_t) juce::jlimit (0, 11, slot);
    modShapes.xyPadX[s] = std::isfinite (x) ? juce::jlimit (0.0f, 1.0f, x) : modShapes.xyPadX[s];
    modShapes.xyPadY[s] = std::isfinite (y) ? juce::jlimit (0.0f, 1.0f, y) : modShapes.xyPadY[s];
    tableGenerator.requestRegeneration();
}
