// Section switches of the patch (root properties of the state tree mirrored
// into the processor's flags) and the small accessors the audio callback
// shares. Loaders and setters: message thread.
#include "processor/FenkAudioProcessor.h"

#include "state/FenkModTargetTable.h"
#include "state/FenkStateKeys.h"

#include <cmath>

namespace
{
// Each switch lives twice: as a property of parameters.state and as a flag in the processor. The
// load methods carry the properties into the flags, with a missing property read as false, and the
// two bypass setters write both sides in one call. loadBypassFlagsFromState runs
// loadSectionBypassFlags and loadTuningFromState on its way, so one call covers them too. The
// const accessors at the end turn a bit mask or a float parameter into a yes or no.
bool readFlag (const juce::ValueTree& state, const juce::Identifier& key)
{
    return state.hasProperty (key) && (bool) state.getProperty (key);
}
} // namespace

void FenkAudioProcessor::loadBypassFlagsFromState()
{
    const auto& state = parameters.state;
    sectionFlags.ampEnvBypassed = readFlag (state, "ampEnvBypass");
    loadSectionBypassFlags();
    loadTuningFromState();
    sectionFlags.unisonBypassed = readFlag (state, "unisonBypass");
    for (int slot = 0; slot < modEngine.numSlots; ++slot)
        modEngine.bypassed[(size_t) slot] = readFlag (state, lfoBypassKey (slot));
    sectionFlags.modMasterBypassed = readFlag (state, "modMasterBypass");
}

void FenkAudioProcessor::loadSectionBypassFlags()
{
    const auto& state = parameters.state;
    sectionFlags.filterBypassed = readFlag (state, "filterBypass");
    sectionFlags.fmBypassed = readFlag (state, "fmBypass");
    // This one is an on switch among bypasses: a missing property leaves filter 2 inactive, while
    // a missing bypass leaves its section running.
    filter2ActiveFlag = readFlag (state, "filter2Active");
    sectionFlags.filter1Bypassed = readFlag (state, "filter1Bypass");
    sectionFlags.filter2Bypassed = readFlag (state, "filter2Bypass");
}

void FenkAudioProcessor::setModSlotBypassed (int slot, bool bypassed, juce::UndoManager* undo)
{
    if (! modEngine.isValidSlot (slot))
        return;

    modEngine.bypassed[(size_t) slot] = bypassed;
    parameters.state.setProperty (lfoBypassKey (slot), bypassed, undo);

    // The generated tables contain this slot's table-target modulation.
    for (int t = fenkmodtargets::firstTableTarget; t <= fenkmodtargets::lastTableTarget; ++t)
        if (! modEngine.routeBypass[(size_t) slot][(size_t) t]
            && std::abs (modEngine.depth[(size_t) slot][(size_t) t]) > 0.000001f)
        {
            // One request is enough for all table targets, so the loop ends at the first routing
            // that has a depth and is not bypassed itself. A slot without one leaves the tables
            // alone.
            tableGenerator.requestRegeneration();
            return;
        }
}

void FenkAudioProcessor::setUnisonBypassed (bool bypassed, juce::UndoManager* undo)
{
    sectionFlags.unisonBypassed = bypassed;
    parameters.state.setProperty ("unisonBypass", bypassed, undo);
}

void FenkAudioProcessor::setFilterEnvBend (bool filter2, int segment, float bend, juce::UndoManager* undo)
{
    auto& shape = filter2 ? modShapes.filter2Env : modShapes.filterEnv;
    // The finite test comes first because jlimit lets NaN through. A bend of 1.7 is stored as 1,
    // NaN or infinity as 0, and segment 5 lands on segment 2.
    shape.bends[(size_t) juce::jlimit (0, 2, segment)] = std::isfinite (bend) ? juce::jlimit (-1.0f, 1.0f, bend) : 0.0f;
    // With a null undo manager only the shape in memory changes; the tree is not written here.
    if (undo != nullptr)
        writeModEnvShapesTree (parameters.state, undo);
}

bool FenkAudioProcessor::isFxBypassed (int effect) const noexcept
{
    // An index outside 0 to 6 reads the nearest effect's bit. With a mask of binary 101, effect 2
    // is bypassed and effect 1 is not.
    const int bit = juce::jlimit (0, 6, effect);
    return ((fxRackState.bypassMask() >> (unsigned) bit) & 1u) != 0;
}

bool FenkAudioProcessor::isPlayOn() const noexcept
{
    return paramCache.value (FenkParamCache::play_on, 0.0f) > 0.5f;
}

bool FenkAudioProcessor::isPlaySourceOn() const noexcept
{
    // The audio thread reads the pointer resolved in prepare (a lookup by
    // name builds a string).
    const auto* raw = playRuntime.playSourceRaw != nullptr ? playRuntime.playSourceRaw : parameters.getRawParameterValue ("play_source");
    // An unknown parameter gives a null pointer and counts as off.
    return raw != nullptr && raw->load (std::memory_order_relaxed) > 0.5f;
}

