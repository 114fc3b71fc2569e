// Small accessors of the processor that the audio callback, the editor and
// MIDI learn share: the parameter cache, curved parameter values, the
// offline-render test, the engine mode with its override, the X/Y pad
// positions, the MOD envelope segment shapes and the patch's source file.
#include "processor/FenkAudioProcessor.h"

#include "modulation/FenkSegmentShape.h"

#include <cmath>

void FenkAudioProcessor::cacheParameterPointers()
{
    paramCache.resolve (parameters);
}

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
    return (isNonRealtime() && ! environment.regenIgnoreNonRealtime) || environment.offlineRenderForced;
}

int FenkAudioProcessor::engineModeParam() const noexcept
{
    // The pointer cached with the target ranges (no map lookup per block).
    const auto* raw = engineModeRaw != nullptr ? engineModeRaw : parameters.getRawParameterValue ("engmode");
    const float v = raw != nullptr ? raw->load (std::memory_order_relaxed) : 0.0f;
    // Anything but 0 (A), 1 (MIX) or 2 (B) reads as MIX, its default.
    return std::isfinite (v) && v >= 0.0f && v < 3.0f ? (int) v : 1;
}

int FenkAudioProcessor::currentEngineMode() const noexcept
{
    const int mode = engineModeOverridden.load (std::memory_order_acquire)
                         ? engineModeOverride.load (std::memory_order_relaxed)
                         : engineModeParam();
    return mode >= 0 && mode <= 2 ? mode : 1;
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
    if (std::isfinite (x))
        modShapes.xyPadX[s] = juce::jlimit (0.0f, 1.0f, x);
    if (std::isfinite (y))
        modShapes.xyPadY[s] = juce::jlimit (0.0f, 1.0f, y);
    tableGenerator.requestRegeneration();
}

namespace
{
constexpr int xyPadXTarget = 404;   // + 2 x slot; the Y target follows each X

float clampedPad (float position, const std::atomic<float>& offset) noexcept
{
    const float o = offset.load (std::memory_order_relaxed);
    const float v = position + (std::isfinite (o) ? o : 0.0f);
    return juce::jlimit (0.0f, 1.0f, std::isfinite (v) ? v : position);
}
} // namespace

float FenkAudioProcessor::modulatedXyPadX (int slot) const noexcept
{
    const int s = juce::jlimit (0, 11, slot);
    return clampedPad (modShapes.xyPadX[(size_t) s], liveOffset[(size_t) (xyPadXTarget + 2 * s)]);
}

float FenkAudioProcessor::modulatedXyPadY (int slot) const noexcept
{
    const int s = juce::jlimit (0, 11, slot);
    return clampedPad (modShapes.xyPadY[(size_t) s], liveOffset[(size_t) (xyPadXTarget + 1 + 2 * s)]);
}

void FenkAudioProcessor::setModEnvCurveType (int slot, int segment, int32_t type, juce::UndoManager* undo)
{
    auto& shape = modShapes.modEnv[(size_t) juce::jlimit (0, 11, slot)];
    // The loader keeps types in range too: a type no segment has would play as a curve.
    shape.curveTypes[(size_t) juce::jlimit (0, 2, segment)] = juce::jlimit (0, fenksegment::numTypes - 1, (int) type);
    if (undo != nullptr)
        writeModEnvShapesTree (parameters.state, undo);
}

void FenkAudioProcessor::setModEnvBend (int slot, int segment, float bend, juce::UndoManager* undo)
{
    auto& shape = modShapes.modEnv[(size_t) juce::jlimit (0, 11, slot)];
    shape.bends[(size_t) juce::jlimit (0, 2, segment)] = std::isfinite (bend) ? juce::jlimit (-1.0f, 1.0f, bend) : 0.0f;
    if (undo != nullptr)
        writeModEnvShapesTree (parameters.state, undo);
}

void FenkAudioProcessor::setSourceFileRef (const juce::String& path, const juce::String& hash, const juce::String& kind)
{
    std::atomic_store (&sourceFile.sourcePath, std::make_shared<const juce::String> (path));
    sourceFile.sourceFileHash = hash;
    sourceFile.sourceFileKind = kind;
    sourceFile.sourceFileData.reset();
    std::atomic_store (&sourceFile.sourceName, std::shared_ptr<const juce::String>());
}

void FenkAudioProcessor::clearSourceFile()
{
    std::atomic_store (&sourceFile.sourcePath, std::shared_ptr<const juce::String>());
    sourceFile.sourceFileHash.clear();
    sourceFile.sourceFileKind.clear();
    sourceFile.sourceFileData.reset();
    std::atomic_store (&sourceFile.sourceName, std::shared_ptr<const juce::String>());
}

juce::String FenkAudioProcessor::sourceFilePath() const
{
    const auto path = std::atomic_load (&sourceFile.sourcePath);
    return path != nullptr ? *path : juce::String();
}
