// The processor's side of the wavetables: the table-parameter snapshot that
// the generator builds from, and the timbre refine of the REFINE button.
#include "engine/FenkTableParamSource.h"
#include "engine/FenkTimbreFitter.h"
#include "processor/FenkAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const axisParamIds[fenktable::numAxisParams] = {
    "bright", "soft", "full", "jag", "warp", "stretch", "drive", "formant", "pw", "crush", "cycle", "weight"
};

// The live processor as the snapshot's source, with the routing matrix, the
// block modulation's offsets (published by the audio thread as atomics), the
// X/Y pad edges and the response-curve modulation path.
class ProcessorTableSource final : public FenkTableParamSource
{
public:
    // Keeps a reference, so the source must not outlive the processor.
    explicit ProcessorTableSource (const FenkAudioProcessor& p) : processor (p) {}

    // The curve bank is asked by the parameter's atomic pointer, not by its id. An unknown id
    // reads as 0.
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
        // Handing over the curve bank makes the table build see curved values;
        // refineImportedTimbre passes null and sees the knobs as set.
        return FenkAudioProcessor::readEngineShapeParams (processor.parameters, suffix, &processor.curveBank);
    }

    int engineMode() const override
    {
        const float mode = rawValue ("engmode");
        // The finite test comes before the cast because converting NaN to int is undefined. A bad
        // value falls back to 1, the mode that uses both engines.
        return std::isfinite (mode) ? juce::jlimit (0, 2, (int) mode) : 1;
    }

    // The wavetable axis targets 32..55 are the twelve axis parameters in
    // ENGINE A / B pairs; "morphblur" is target 428.
    int modTargetIndexOf (const juce::String& id) const override
    {
        if (id == "morphblur")
            return fenktable::morphBlurTarget;
        // The suffix picks the odd target of a pair. "soft" has k = 1 and gives 32 + 2 = 34;
        // "soft_b" gives 35. The order of axisParamIds therefore fixes the target numbers.
        const bool engineB = id.endsWith ("_b");
        const auto base = engineB ? id.dropLastCharacters (2) : id;
        for (int k = 0; k < fenktable::numAxisParams; ++k)
            if (base == axisParamIds[k])
                return fenktable::firstAxisTarget + 2 * k + (engineB ? 1 : 0);
        return -1;
    }

    bool hasResponseCurve (int t) const override { return processor.modTargetRanges.hasActiveCurve (t); }
    float applyModToParam (int t, float offset) const override
    {
        const auto& ranges = processor.modTargetRanges;
        // The offset is applied to the target's raw value, not to one that has already passed
        // through the response curve.
        return ranges.applyModToParam (t, ranges.rawValue (t), offset);
    }
    // The block modulation's published offsets. X/Y pad edges never reach the
    // wavetable targets' offsets, so their part comes from the pads; every
    // other target's offset already holds its pad part.
    float globalModOffset (int t) const override
    {
        // The unsigned cast turns a negative t into a huge number, so one comparison guards both
        // ends of the array.
        return (unsigned) t < processor.liveOffset.size()
                   ? finite (processor.liveOffset[(size_t) t].load (std::memory_order_relaxed)) : 0.0f;
    }
    float padModulation (int t) const override
    {
        return t >= 32 && t <= 69 ? finite (processor.xyPadModFor (t)) : 0.0f;
    }

    // Target 0 is in range, so valid (s, 0) tests the slot number alone.
    bool slotActive (int s) const override { return valid (s, 0) && processor.modEngine.active[(size_t) s]; }
    float routeDepth (int s, int t) const override
    {
        return valid (s, t) ? finite (processor.modEngine.depth[(size_t) s][(size_t) t]) : 0.0f;
    }
    bool routeBypassed (int s, int t) const override
    {
        return valid (s, t) && processor.modEngine.routeBypass[(size_t) s][(size_t) t];
    }
    // Slots count from 0 here but from 1 in the parameter ids: slot 0 reads "lfo1_depth".
    float slotDepth (int slot) const override { return rawValue ("lfo" + juce::String (slot + 1) + "_depth"); }
    bool slotPolarity (int s) const override { return valid (s, 0) && processor.modEngine.slots[(size_t) s].bipolar; }

    Inputs inputs() const override
    {
        const auto& w = processor.wavetable;
        Inputs in;
        // Each field is a separate atomic load, so a write between two loads can give a mix of
        // older and newer fields.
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
    static float finite (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }
    // The bounds for indexing depth and routeBypass: 12 slots by 569 targets. It has to run before
    // the size_t casts, which would turn a negative index into a huge one.
    static bool valid (int s, int t) noexcept { return s >= 0 && s < 12 && t >= 0 && t < 569; }

    const FenkAudioProcessor& processor;
};
} // namespace

FenkTableParams FenkAudioProcessor::makeTableParams() const
{
    // The temporary source lives until the call returns, so the result must not keep a reference
    // to it.
    return fenktable::makeTableParams (ProcessorTableSource (*this));
}

// Tells whether the literal table is heard: it has to be active, and an engine that the current
// mode plays must have the wave shape at one of its two ends.
bool FenkAudioProcessor::literalTableInUse() const noexcept
{
    if (! wavetable.literalTableActive.load (std::memory_order_relaxed))
        return false;
    // k picks the cached parameter: 0 and 1 are engine A's two shapes, 2 and 3 engine B's. A
    // pending value other than -1 wins over the parameter, and the first shapes pass -1 because
    // they have no pending value.
    auto shape = [this] (int k, int pending) noexcept
    {
        if (pending != -1)
            return pending;
        const float v = engineShapeRaw[k] != nullptr ? engineShapeRaw[k]->load (std::memory_order_relaxed) : 0.0f;
        return std::isfinite (v) ? (int) v : 0;
    };
    // The blocks in force, as the table parameters take them: A plays
    // ENGINE A at both ends, B ENGINE B, MIX morphs from A to B.
    const bool a = shape (0, -1) == fenktable::shapeWave
                || shape (1, wavetable.pendingShape2A.load (std::memory_order_relaxed)) == fenktable::shapeWave;
    const bool b = shape (2, -1) == fenktable::shapeWave
                || shape (3, wavetable.pendingShape2B.load (std::memory_order_relaxed)) == fenktable::shapeWave;
    const float m = engineModeRaw != nullptr ? engineModeRaw->load (std::memory_order_relaxed) : 1.0f;
    const int mode = std::isfinite (m) ? juce::jlimit (0, 2, (int) m) : 1;
    // Mode 0 asks engine A, mode 2 engine B, and mode 1 accepts either.
    return mode == 0 ? a : (mode == 2 ? b : a || b);
}

// Sets the start and end of each axis offset's ramp for the coming block, then publishes the
// offsets of the two provider axes.
void FenkAudioProcessor::updateAxisModulation (bool snap) noexcept
{
    auto& s = renderSettings;
    constexpr int n = FenkRenderSettings::numAxisTargets;
    // The last block's end becomes this block's start. This must happen before the loop overwrites
    // axisTo, or the ramp would have no length.
    std::copy (s.axisTo, s.axisTo + n, s.axisFrom);
    for (int k = 0; k < n; ++k)
    {
        const int t = fenktable::firstAxisTarget + k;
        // Offsets are in the parameter's units on a linear range, normalised
        // on a skewed one; the axes run over the normalised range.
        const float width = modTargetRanges.offsetWidth (t);
        // Block and pad parts are added before scaling: 0.3 + 0.2 on a width of 2 gives 0.25 of
        // the normalised range. A zero width yields infinity or NaN, which the next line turns
        // into 0.
        const float o = (blockModulator.offsets[(size_t) t] + blockModulator.padOffsets[(size_t) t]) / width;
        s.axisTo[k] = std::isfinite (o) && width > 0.0f ? o : 0.0f;
    }
    // With snap, start equals end, so the offsets hold the new values from the first sample
    // instead of gliding from the last block's.
    if (snap)
        std::copy (s.axisTo, s.axisTo + n, s.axisFrom);
    // Keeps the length at 1 or more even when the run reports 0.
    s.axisBlockLength = std::max (1, blockRun.blockLength);
    auto offsetOf = [&s] (int t) noexcept
    {
        return t >= fenktable::firstAxisTarget && t < fenktable::firstAxisTarget + n ? s.axisTo[t - fenktable::firstAxisTarget]
                                                                                   : 0.0f;
    };
    // Has to follow the loop, since offsetOf reads the fresh axisTo. A provider that is not an
    // axis target publishes 0.
    wavetable.primaryAxisOffset.store (offsetOf (blockModulator.providerA), std::memory_order_relaxed);
    wavetable.secondaryAxisOffset.store (offsetOf (blockModulator.providerB), std::memory_order_relaxed);
}

FenkEngineShape FenkAudioProcessor::readEngineShapeParams (const juce::AudioProcessorValueTreeState& state,
                                                           const juce::String& suffix,
                                                           const fenkcurve::CurveBank* curves)
{
    // A field keeps its FenkEngineShape default when its parameter is missing or not finite.
    FenkEngineShape s;
    // The store lambda lets float, integer and bool fields share one lookup and finite check,
    // which also keeps NaN away from the integer casts below.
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
    // The cast cuts toward zero, so 3.7 selects shape 3.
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

// Fits both engines' descriptors to the imported cycles. Every check comes before the first write,
// so a false return leaves the parameters as they were and puts the cause in reason, if given.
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
    // Tests shape alone; shape2 does not stop the refine.
    if (a.shape == fenktable::shapeDraw || b.shape == fenktable::shapeDraw)
        return fail ("This patch plays the sample's exact harmonic levels through a DRAW cycle, so there are "
                     "no descriptors to refine. Edit the cycle in the DRAW editor, or set SHAPE back to a "
                     "generated shape and use the descriptor knobs.");

    // Both fits work from the copies a and b and finish before either result is applied, so
    // writing engine A cannot affect engine B's fit.
    const auto fitted = fenktable::fitBothEngines (wavetable.importedCycleA.data(), a,
                                                   wavetable.importedCycleB.data(), b, fullSearch);
    applyEngineTimbre (fitted.a, "");
    applyEngineTimbre (fitted.b, "_b");
    // The callback may be unset. It runs after both engines are written, so one request covers the
    // two changes.
    if (wavetable.requestRegeneration)
        wavetable.requestRegeneration();
    return true;
}
