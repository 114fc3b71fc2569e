// The latency of the oversampled stages for the current settings, which the
// audio callback pads to a constant total.
#include "engine/FenkVoiceFilter.h"
#include "processor/FenkAudioProcessor.h"

namespace
{
int choiceValue (const FenkParamCache& cache, FenkParamCache::Id id) noexcept
{
    return (int) cache.value (id, 0.0f);
}
} // namespace

// A negative rackBypass takes the rack's current master bypass; 0 or a positive value overrides
// it, so the latency of either state can be asked for without switching the rack.
int FenkAudioProcessor::fxOversamplingLatency (int rackBypass) const noexcept
{
    const bool bypassed = rackBypass < 0 ? fxRackState.masterBypassed() : rackBypass != 0;
    if (bypassed)
        return 0;
    // A set bit means that effect is bypassed and adds no latency.
    const uint32_t mask = fxRackState.bypassMask();
    int latency = 0;
    if ((mask & (1u << fenkfx::typeSaturate)) == 0)
        latency += fenkfx::Saturate::latencyFor (choiceValue (paramCache, FenkParamCache::fxSat_os));
    if ((mask & (1u << fenkfx::typeGrind)) == 0)
        latency += fenkfx::Grind::latencyFor (choiceValue (paramCache, FenkParamCache::fxGrind_type));
    return latency;
}

int FenkAudioProcessor::oversamplingLatency (int rackBypass) const noexcept
{
    const int l1 = fenkfilter::isOversampled (choiceValue (paramCache, FenkParamCache::filttype)) ? 31 : 0;
    int filters = l1;
    if (filter2ActiveFlag.load())
    {
        const int l2 = fenkfilter::isOversampled (choiceValue (paramCache, FenkParamCache::f2_filttype)) ? 31 : 0;
        // With route 1 the longer filter delay counts, otherwise the two add up: if both are
        // oversampled, 31 against 62.
        filters = choiceValue (paramCache, FenkParamCache::filt2route) == 1 ? std::max (l1, l2) : l1 + l2;
    }
    return filters + fxOversamplingLatency (rackBypass);
}

void FenkAudioProcessor::setFilter2Active (bool active, juce::UndoManager* undo)
{
    // Stored before the property, since setProperty calls its listeners synchronously and one that
    // asks for oversamplingLatency must already see the new flag.
    filter2ActiveFlag.store (active);
    parameters.state.setProperty ("filter2Active", active, undo);
}
