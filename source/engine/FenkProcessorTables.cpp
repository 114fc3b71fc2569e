// The processor's side of the wavetables: the table-parameter snapshot that
// the generator builds from, and the timbre refine of the REFINE button.
#include "engine/FenkTableParamSource.h"
#include "engine/FenkTimbreFitter.h"
#include "processor/FenkAudioProcessor.h"

#include <cmath>

namespace
{
const char* const axisParamIds[fenktable::numAxisParams] = {
    "bright", "soft", "full", "jag", "warp", "stretch", "drive", "formant", "pw", "crush", "cycle", "weight"
};

// The live processor as the snapshot's source. The routing matrix, the
// global modulation offsets and the response-curve modulation path join here
// as the modulation engine provides them; until then the snapshot sees
// unmodulated parameters.
class ProcessorTableSource final : public FenkTableParamSource
{
public:
    explicit ProcessorTableSource (const FenkAudioProcessor& p) : processor (p) {}

    float curvedValue (const juce::String& id) const override
    {
        const auto* raw = processor.parameters.getRawParameterValue (id);
        return raw != nullptr ? processor.curveBank.curvedValue (raw) : 0.0f;
    }

    float rawValue (const juce::String& id) const override
    {
        const auto* raw = processor.parameters.getRawParameterValue (id);
        return raw != nullptr ? raw->load (std::memory_order_relaxed) : 0.0f;
    }

    FenkEngineShape engineShape (const juce::String& suffix) const override
    {
        return FenkAudioProcessor::readEngineShapeParams (processor.parameters, suffix, &processor.curveBank);
    }

    int engineMode() const override
    {
        const float mode = rawValue ("engmode");
        return std::isfinite (mode) ? juce::jlimit (0, 2, (int) mode) : 1;
    }

    // The wavetable axis targets 32..55 are the twelve axis parameters in
    // ENGINE A / B pairs; "morphblur" is target 428.
    int modTargetIndexOf (const juce::String& id) const override
    {
        if (id == "morphblur")
            return fenktable::morphBlurTarget;
        const bool engineB = id.endsWith ("_b");
        const auto base = engineB ? id.dropLastCharacters (2) : id;
        for (int k = 0; k < fenktable::numAxisParams; ++k)
            if (base == axisParamIds[k])
                return fenktable::firstAxisTarget + 2 * k + (engineB ? 1 : 0);
        return -1;
    }

    bool hasResponseCurve (int) const override { return false; }
    float applyModToParam (int, float) const override { return 0.0f; }
    float globalModOffset (int) const override { return 0.0f; }
    float padModulation (int) const override { return 0.0f; }

    bool slotActive (int) const override { return false; }
    float routeDepth (int, int) const override { return 0.0f; }
    bool routeBypassed (int, int) const override { return false; }
    float slotDepth (int slot) const override { return rawValue ("lfo" + juce::String (slot + 1) + "_depth"); }
    bool slotPolarity (int) const override { return false; }

    Inputs inputs() const override
    {
        const auto& w = processor.wavetable;
        Inputs in;
        in.literalTableActive = w.literalTableActive.load();
        in.literalTableVersion = w.literalTableVersion.load();
        in.drawnCyclesVersion = w.drawnCyclesVersion.load();
        in.pendingShape2A = w.pendingShape2A.load();
        in.pendingShape2B = w.pendingShape2B.load();
        in.primaryAxisTarget = w.primaryAxisTarget.load();
        in.secondaryAxisTarget = w.secondaryAxisTarget.load();
        in.nineBanks = w.nineBanks.load();
        return in;
    }

private:
    const FenkAudioProcessor& processor;
};
} // namespace

FenkTableParams FenkAudioProcessor::makeTableParams() const
{
    return fenktable::makeTableParams (ProcessorTableSource (*this));
}

FenkEngineShape FenkAudioProcessor::readEngineShapeParams (const juce::AudioProcessorValueTreeState& state,
                                                           const juce::String& suffix,
                                                           const fenkcurve::CurveBank* curves)
{
    FenkEngineShape s;
    auto read = [&] (const char* id, auto&& store)
    {
        if (const auto* raw = state.getRawParameterValue (juce::String (id) + suffix))
        {
            const float v = curves != nullptr ? curves->curvedValue (raw) : raw->load (std::memory_order_relaxed);
            if (std::isfinite (v))
                store (v);
        }
    };
    read ("bright", [&] (float v) { s.bright = v; });
    read ("soft", [&] (float v) { s.soft = v; });
    read ("full", [&] (float v) { s.full = v; });
    read ("jag", [&] (float v) { s.jag = v; });
    read ("warp", [&] (float v) { s.warp = v; });
    read ("stretch", [&] (float v) { s.stretch = v; });
    read ("drive", [&] (float v) { s.drive = v; });
    read ("formant", [&] (float v) { s.formant = v; });
    read ("shape", [&] (float v) { s.shape = (int32_t) v; });
    read ("shape2", [&] (float v) { s.shape2 = (int32_t) v; });
    read ("shapeinf", [&] (float v) { s.shapeinf = v; });
    read ("pw", [&] (float v) { s.pw = v; });
    read ("crush", [&] (float v) { s.crush = v; });
    read ("cycle", [&] (float v) { s.cycle = v; });
    read ("cyclekey", [&] (float v) { s.cyclekey = v > 0.5f; });
    read ("weight", [&] (float v) { s.weight = v; });
    return s;
}

bool FenkAudioProcessor::refineImportedTimbre (bool fullSearch, juce::String* reason)
{
    auto fail = [reason] (const char* text)
    {
        if (reason != nullptr)
            *reason = text;
        return false;
    };
    if (! wavetable.importedCyclesValid)
        return fail ("Import a wavetable first - Refine improves the last imported file's estimate.");

    const auto a = readEngineShapeParams (parameters, "", nullptr);
    const auto b = readEngineShapeParams (parameters, "_b", nullptr);
    if (a.shape == fenktable::shapeDraw || b.shape == fenktable::shapeDraw)
        return fail ("This patch plays the sample's exact harmonic levels through a DRAW cycle, so there are "
                     "no descriptors to refine. Edit the cycle in the DRAW editor, or set SHAPE back to a "
                     "generated shape and use the descriptor knobs.");

    const auto fitted = fenktable::fitBothEngines (wavetable.importedCycleA.data(), a,
                                                   wavetable.importedCycleB.data(), b, fullSearch);
    applyEngineTimbre (fitted.a, "");
    applyEngineTimbre (fitted.b, "_b");
    if (wavetable.requestRegeneration)
        wavetable.requestRegeneration();
    return true;
}
