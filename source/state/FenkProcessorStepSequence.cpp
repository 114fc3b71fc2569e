// Edits of a MOD slot's STEP sequence. Message thread; each edit writes
// single aligned fields the audio thread reads per block, then saves the slot
// properties (the sequence is the "Steps" text) with the processor's undo
// manager, inside the caller's transaction.

#include "processor/FenkAudioProcessor.h"

#include <cmath>

namespace
{
// Non-finite input counts as missing: the step keeps what it had.
float clampedOr (float value, float lo, float hi, float previous) noexcept
{
    return std::isfinite (value) ? juce::jlimit (lo, hi, value) : previous;
}
} // namespace

ModStepSequence FenkAudioProcessor::getModStepSequence (int slot) const
{
    return modEngine.slots[(size_t) juce::jlimit (0, modEngine.numSlots - 1, slot)].stepSequence;
}

int FenkAudioProcessor::getStepPlayIndex (int slot) const noexcept
{
    const auto s = (size_t) juce::jlimit (0, modEngine.numSlots - 1, slot);
    return ModStepSequence::stepIndexAt (modEngine.slots[s].stepSequence, modEngine.runtime[s].phase);
}

void FenkAudioProcessor::setPlayingStepValue (int slot, int index, float value) noexcept
{
    // An edit of the step now playing is heard at once, without waiting for
    // the next step; RANDOM plays generated values, not the drawn ones.
    const auto& seq = modEngine.slots[(size_t) slot].stepSequence;
    auto& rt = modEngine.runtime[(size_t) slot];
    if (seq.direction != ModStepSequence::randomValues && rt.stepIndex == index)
        rt.stepTarget = value;
}

void FenkAudioProcessor::setStepCount (int slot, int count)
{
    editSlot (slot, [count] (talven::SlotSettings& s)
    {
        s.stepSequence.steps = juce::jlimit (1, ModStepSequence::maxSteps, count);
    });
}

void FenkAudioProcessor::setStepValue (int slot, int index, float value)
{
    if (! modEngine.isValidSlot (slot) || index < 0 || index >= ModStepSequence::maxSteps)
        return;
    auto& v = modEngine.slots[(size_t) slot].stepSequence.values[(size_t) index];
    v = clampedOr (value, -1.0f, 1.0f, v);
    setPlayingStepValue (slot, index, v);
    saveModSlotProperties();
}

void FenkAudioProcessor::setStepValues (int slot, int first, const float* values, int count)
{
    if (! modEngine.isValidSlot (slot) || values == nullptr)
        return;
    auto& seq = modEngine.slots[(size_t) slot].stepSequence;
    for (int i = 0; i < count; ++i)
    {
        // Positions outside the sequence are skipped; the rest still apply.
        const juce::int64 index = (juce::int64) first + i;
        if (index < 0 || index >= ModStepSequence::maxSteps)
            continue;
        auto& v = seq.values[(size_t) index];
        v = clampedOr (values[i], -1.0f, 1.0f, v);
        setPlayingStepValue (slot, (int) index, v);
    }
    saveModSlotProperties();
}

void FenkAudioProcessor::setStepProbability (int slot, int index, float probability)
{
    if (! modEngine.isValidSlot (slot) || index < 0 || index >= ModStepSequence::maxSteps)
        return;
    auto& p = modEngine.slots[(size_t) slot].stepSequence.probabilities[(size_t) index];
    p = clampedOr (probability, 0.0f, 1.0f, p);
    saveModSlotProperties();
}

void FenkAudioProcessor::setStepProbabilities (int slot, const float* probabilities)
{
    if (! modEngine.isValidSlot (slot) || probabilities == nullptr)
        return;
    auto& all = modEngine.slots[(size_t) slot].stepSequence.probabilities;
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = clampedOr (probabilities[i], 0.0f, 1.0f, all[i]);
    saveModSlotProperties();
}

bool FenkAudioProcessor::setStepDirection (int slot, int direction)
{
    // A direction the text cannot carry back (it reads as RANDOM) is refused.
    if (! modEngine.isValidSlot (slot) || direction < ModStepSequence::forward
        || direction > ModStepSequence::randomValues)
        return false;
    editSlot (slot, [direction] (talven::SlotSettings& s) { s.stepSequence.direction = direction; });
    return true;
}

void FenkAudioProcessor::setStepRotation (int slot, int rotation)
{
    editSlot (slot, [rotation] (talven::SlotSettings& s) { s.stepSequence.rotation = rotation; });
}

void FenkAudioProcessor::setStepGenerator (int slot, int generator)
{
    editSlot (slot, [generator] (talven::SlotSettings& s) { s.stepSequence.generator = juce::jlimit (0, 5, generator); });
}

void FenkAudioProcessor::setStepLock (int slot, bool lock)
{
    editSlot (slot, [lock] (talven::SlotSettings& s) { s.stepSequence.lock = lock; });
}
