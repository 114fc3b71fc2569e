// The routing accessors and the per-voice and X/Y pad sides of the route
// arithmetic.
#include "processor/FenkAudioProcessor.h"

#include "processor/FenkRouteCurves.h"
#include "state/FenkModTargetTable.h"

#include <cmath>

namespace
{
// Bounds of the [slot][target] tables: 12 slots and 569 targets, so 11 and 568 are the last usable
// indices. Callers test this first and rely on && or || stopping there, before a bad index reaches
// an array.
bool validRoute (int s, int t) noexcept
{
    return s >= 0 && s < 12 && t >= 0 && t < 569;
}

float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }
} // namespace

float FenkAudioProcessor::modBaseValue (int target, const juce::String& parameterId) const noexcept
{
    // A target with an active curve takes its raw value from modTargetRanges and ignores
    // parameterId. Otherwise the parameter is read by id and put through curveBank, and an id
    // without a parameter yields 0.
    if (modTargetRanges.hasActiveCurve (target))
        return modTargetRanges.rawValue (target);
    const auto* raw = parameters.getRawParameterValue (parameterId);
    return raw != nullptr ? curveBank.curvedValue (raw) : 0.0f;
}

// Picks the input of the route's time curve for one voice: the source slot's value in this voice,
// the voice's own elapsed seconds, or, failing both, whatever the shared applyRouteRemap uses.
// voiceRouteCurve makes the same choice in the same order, so the two must change together.
float FenkAudioProcessor::applyVoiceRouteRemap (int slot, int target, float x, bool bipolar, double voiceSeconds,
                                                const float* voiceValues) const noexcept
{
    // Out-of-range indices are clamped here, not refused: slot 12 reads slot 11's route.
    const int s = juce::jlimit (0, 11, slot);
    const int t = juce::jlimit (0, 568, target);
    const auto& tables = routeRemaps.live();
    const int c = tables.time[s][t];
    if (c >= 0 && c < FenkRouteRemaps::poolCapacity)
    {
        const auto& e = routeRemaps.timeRemapPool[(size_t) c];
        const int d = tables.value[s][t];
        const float* valueTable = d >= 0 && d < FenkRouteRemaps::poolCapacity ? routeRemaps.valueRemapPool[(size_t) d].table
                                                                          : nullptr;
        const int source = e.sourceSlot;
        const bool sourceValid = source >= 0 && source < 12;
        const bool sourceActive = sourceValid && modEngine.active[(size_t) source];
        // Needs the caller's per-voice values as well as an active source marked per voice; with a
        // null voiceValues the route falls through to the cases below.
        if (voiceValues != nullptr && ! e.followsOwnValue && sourceActive && modBlock.perVoiceMark[(size_t) source])
        {
            const float y = fenkroute::sampleCurve512Clamped (e.table, voiceValues[source],
                                                              modEngine.slots[(size_t) source].bipolar);
            return fenkroute::applyRouteCurves (c, y, d, valueTable, x, bipolar, e.combineWithValueCurve);
        }
        // Reached by curves that restart on every note and have no usable source. A source index
        // in range whose slot is inactive counts as none, unless the curve follows its own value.
        if (e.restart && ! e.restartFromNewestNote && (! sourceValid || (! e.followsOwnValue && ! sourceActive)))
        {
            const double phase = fenkroute::timeRemapPhaseFromSeconds (voiceSeconds, e.sync, e.syncBeats,
                                                                       e.periodSeconds, transport.state().bpm);
            return fenkroute::applyRouteCurves (c, fenkroute::sampleCurve512Unit (e.table, (float) phase), d, valueTable,
                                                x, bipolar, e.combineWithValueCurve);
        }
    }
    return fenkroute::applyRouteRemap (routeRemaps, s, t, x, bipolar);
}

float FenkAudioProcessor::xyPadModFor (int target) const noexcept
{
    if (target < 0 || target > 568)
        return 0.0f;
    float sum = 0.0f;
    for (int s = 0; s < 12; ++s)
    {
        if (! modEngine.active[(size_t) s] || modEngine.slots[(size_t) s].sourceType != talven::sourceXyPad)
            continue;
        const float x = modulatedXyPadX (s), y = modulatedXyPadY (s);
        // Distance from the pad's centre towards each edge, 0 to 0.5 for positions in 0 to 1; of
        // two opposite edges at most one is above zero. With x = 0.75, y = 0.5 and depth 1, only
        // edge 1 counts, adding 0.25 * 2 * 2 = 1 halfSpan, signed by the edge's polarity.
        const float amounts[4] = { std::max (0.5f - y, 0.0f), std::max (x - 0.5f, 0.0f), std::max (y - 0.5f, 0.0f),
                                   std::max (0.5f - x, 0.0f) };
        for (int edge = 0; edge < FenkModShapes::padEdges; ++edge)
        {
            if (modShapes.xyPadTargets[s][edge] != target)
                continue;
            const float depth = modEngine.routeDepth (s, target);
            const float sign = modShapes.xyPadEdgePositive[s][edge] ? 1.0f : -1.0f;
            sum += amounts[edge] * 2.0f * depth * sign * 2.0f * modTargetRanges.at (target).halfSpan;
        }
    }
    // The check is on the total, so one non-finite term drops the contribution of all pads for
    // this target.
    return finiteOr (sum, 0.0f);
}

//==============================================================================
float FenkAudioProcessor::getModDepth (int slot, int target) const noexcept
{
    if (! validRoute (slot, target) || ! modEngine.active[(size_t) slot])
        return 0.0f;
    // A FILTER 2 route reads as zero depth while that filter is off; the stored depth is left
    // alone and shows again once the flag returns.
    if (fenkmodtargets::isFilter2ModTarget (target) && ! filter2ActiveFlag.load (std::memory_order_relaxed))
        return 0.0f;
    return modEngine.depth[(size_t) slot][(size_t) target];
}

bool FenkAudioProcessor::isRouteBypassed (int slot, int target) const noexcept
{
    return validRoute (slot, target) && modEngine.active[(size_t) slot]
        && modEngine.routeBypass[(size_t) slot][(size_t) target];
}

bool FenkAudioProcessor::routeRemapActive (int slot, int target) const noexcept
{
    return validRoute (slot, target)
        && (routeRemaps.valueRemapIndex[slot][target] >= 0 || routeRemaps.timeSettings (slot, target).timeOn);
}

bool FenkAudioProcessor::routeHasRemapData (int slot, int target) const noexcept
{
    // Also true for a route whose time curve is switched off but still has curve text, which
    // routeRemapActive alone would report as having nothing.
    return routeRemapActive (slot, target)
        || (validRoute (slot, target) && routeRemaps.timeSettings (slot, target).curveText.isNotEmpty());
}

fenkremaptime::Cfg FenkAudioProcessor::getRouteTimeRemap (int slot, int target) const
{
    return validRoute (slot, target) ? routeRemaps.timeSettings (slot, target) : fenkremaptime::Cfg {};
}

bool FenkAudioProcessor::isModSlotActive (int slot) const noexcept
{
    // Clamps where the route accessors refuse: slot -1 answers for slot 0, not false.
    return modEngine.active[(size_t) juce::jlimit (0, 11, slot)];
}
