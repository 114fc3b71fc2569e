// Flags and hand-overs the editor reads and sets on the message thread.
#include "processor/FenkAudioProcessor.h"

#include "modulation/FenkPlayData.h"
#include "state/FenkStateKeys.h"

bool FenkAudioProcessor::hasImportedCycles() const noexcept
{
    return wavetable.importedCyclesValid;
}

float FenkAudioProcessor::getCurvedPosition() const noexcept
{
    return curvedValueOf (paramCache.get (FenkParamCache::position));
}

juce::String FenkAudioProcessor::sourceFileName() const
{
    // Holds its own shared reference, so the string stays alive while it is copied out even if
    // setSourceFileData swaps in a new name meanwhile.
    const auto name = std::atomic_load (&sourceFile.sourceName);
    return name != nullptr ? *name : juce::String();
}

void FenkAudioProcessor::setSourceFileData (const void* bytes, size_t numBytes, const juce::String& name)
{
    // A null pointer or a zero size empties the stored data; the name is stored either way.
    if (bytes != nullptr && numBytes > 0)
        sourceFile.sourceFileData.replaceAll (bytes, numBytes);
    else
        sourceFile.sourceFileData.reset();
    // A reader on another thread sees the old name or the new one, whole.
    std::atomic_store (&sourceFile.sourceName, std::make_shared<const juce::String> (name));
}

juce::String FenkAudioProcessor::getModSlotName (int slot) const
{
    // Slots are clamped to 0..11 and the property names count from 1: slot 0 reads "lfo1Name",
    // slot 15 reads "lfo12Name".
    const int s = juce::jlimit (0, 11, slot);
    return parameters.state.getProperty (juce::Identifier ("lfo" + juce::String (s + 1) + "Name"), {}).toString();
}

juce::String FenkAudioProcessor::playSlotCustomName (int slot) const
{
    const int s = PlaySlotBank::clampSlot (slot);
    const auto& name = playSlotBank.slot (s).name;
    // The default name counts as no custom name: slot 2 called "SLOT 3" gives an empty string.
    return name == "SLOT " + juce::String (s + 1) ? juce::String() : name;
}
