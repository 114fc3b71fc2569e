/*
 * Turns the header's two macro lists into ID strings and looks each one up once. The enums expand
 * from the same lists, so an enumerator's value is also the index of its ID and its pointer.
 */
#include "processor/FenkParamCache.h"

#include <cmath>

const std::array<const char*, FenkParamCache::numGlobal>& FenkParamCache::globalIds() noexcept
{
#define FENK_CACHE_NAME(name) #name,
    static const std::array<const char*, numGlobal> ids { FENK_CACHED_GLOBAL_PARAMS (FENK_CACHE_NAME) };
    return ids;
}

const std::array<const char*, FenkParamCache::Slot::numKeys>& FenkParamCache::slotKeys() noexcept
{
    static const std::array<const char*, Slot::numKeys> keys { FENK_CACHED_SLOT_KEYS (FENK_CACHE_NAME) };
    return keys;
#undef FENK_CACHE_NAME
}

juce::String FenkParamCache::slotParameterId (int slot, Slot::Key key)
{
    // IDs number the slots from 1: slot 0 with key atk gives "lfo1_atk", slot 11 "lfo12_atk".
    return "lfo" + juce::String (slot + 1) + "_" + slotKeys()[(size_t) key];
}

void FenkParamCache::resolve (const juce::AudioProcessorValueTreeState& state)
{
    const auto& ids = globalIds();
    for (size_t i = 0; i < ids.size(); ++i)
        global[i] = state.getRawParameterValue (ids[i]);
    for (int s = 0; s < numSlots; ++s)
        for (int k = 0; k < Slot::numKeys; ++k)
            slots[(size_t) s][(size_t) k] = state.getRawParameterValue (slotParameterId (s, (Slot::Key) k));
}
