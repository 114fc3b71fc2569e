// The whole-slot MOD operations (source/state/FenkModSlotOperations.h):
// each checks its slots, then runs the processor's slot operation inside
// one named step. Message thread.
#include "state/FenkModSlotOperations.h"

#include "modulation/FenkModEngine.h"
#include "processor/FenkAudioProcessor.h"

namespace fenkmodslots
{
namespace
{
bool validSlot (int slot) { return slot >= 0 && slot < 12; }

// The range test comes first, so isModSlotActive is not asked about a slot outside 0..11.
bool activeSlot (const FenkAudioProcessor& p, int slot) { return validSlot (slot) && p.isModSlotActive (slot); }

// Slots count from 0 in code and from 1 in step names and property keys: slot 0 is "MOD 1".
juce::String slotNumber (int slot) { return juce::String (slot + 1); }

// One named step around `change`; the parameters' values are flushed into
// the tree before it (so earlier values stay out of it) and before it closes.
template <typename Change>
void asOneStep (FenkAudioProcessor& p, const juce::String& name, Change&& change)
{
    p.flushParamsToState();
    p.beginUndoStep (&p.undoManager, name);
    change();
    // Values that `change` gave to parameters must reach the tree while the step is open, or they
    // would be recorded after it.
    p.flushParamsToState();
    p.endUndoStep (&p.undoManager);
}
} // namespace

int firstInactiveSlot (const FenkAudioProcessor& p)
{
    for (int s = 0; s < 12; ++s)
        if (! p.isModSlotActive (s))
            return s;
    return -1;
}

// A valid `pasted` tree takes precedence over `sourceType`. A source type out of range is ignored
// and the slot is still added, whereas changeSlotSource refuses it.
int addSlot (FenkAudioProcessor& p, int sourceType, const juce::ValueTree& pasted,
             const std::function<void (int slot)>& inSameStep)
{
    const int slot = firstInactiveSlot (p);
    if (slot < 0)
        return -1;
    const bool paste = pasted.isValid();
    asOneStep (p, (paste ? "Paste MOD " : "Add MOD ") + slotNumber (slot), [&]
    {
        // The slot is cleared before it is activated and filled, so nothing left from earlier use
        // mixes with the new source or the pasted settings.
        p.clearModSlotCompletely (slot);
        p.setModSlotActive (slot, true, &p.undoManager);
        if (paste)
            p.applyModSlotPreset (slot, pasted);
        else if (sourceType > 0 && sourceType <= talven::sourcePlay)
            p.setModSlotSource (slot, sourceType);
        if (inSameStep)
            inSameStep (slot);
    });
    return slot;
}

bool removeSlot (FenkAudioProcessor& p, int slot)
{
    // At least two slots must be active: with two, one may go; with one, the call refuses.
    if (! activeSlot (p, slot) || p.countActiveModSlots() < 2)
        return false;
    asOneStep (p, "Remove MOD " + slotNumber (slot), [&] { p.removeModSlot (slot); });
    return true;
}

int duplicateSlot (FenkAudioProcessor& p, int slot)
{
    if (! activeSlot (p, slot))
        return -1;
    // The source is active, so the first inactive slot can never be the source itself.
    const int to = firstInactiveSlot (p);
    if (to < 0)
        return -1;
    asOneStep (p, "Duplicate MOD " + slotNumber (slot), [&] { p.duplicateModSlot (slot, to); });
    return to;
}

bool pasteSlotSettings (FenkAudioProcessor& p, int slot, const juce::ValueTree& clip)
{
    // Only the tree's validity is tested here, not its type.
    if (! activeSlot (p, slot) || ! clip.isValid())
        return false;
    asOneStep (p, "Paste MOD " + slotNumber (slot) + " Settings", [&] { p.applyModSlotPreset (slot, clip); });
    return true;
}

bool copySlotOnto (FenkAudioProcessor& p, int from, int to)
{
    // Neither slot has to be active, unlike in duplicateSlot. The step is named after the
    // destination: from 0 to 3 gives "Paste MOD 4".
    if (! validSlot (from) || ! validSlot (to) || from == to)
        return false;
    asOneStep (p, "Paste MOD " + slotNumber (to), [&] { p.copyModSlot (from, to); });
    return true;
}

bool clearSlotRoutings (FenkAudioProcessor& p, int slot)
{
    if (! activeSlot (p, slot))
        return false;
    asOneStep (p, "Clear MOD " + slotNumber (slot) + " Routings", [&] { p.clearModSlotRoutings (slot); });
    return true;
}

bool unassignAll (FenkAudioProcessor& p, int slot)
{
    // An inactive slot is accepted too, as only the range is checked.
    if (! validSlot (slot))
        return false;
    asOneStep (p, "Unassign All Modulation", [&]
    {
        p.resetModSlotSettings (slot);
        // Both trees are written after the reset, since writing them first would save the old
        // routes.
        p.writeModRoutingsTree (p.parameters.state, &p.undoManager);
        p.writeModRemapsTree (p.parameters.state, &p.undoManager);
    });
    return true;
}

bool resetSlotToDefaults (FenkAudioProcessor& p, int slot)
{
    if (! activeSlot (p, slot))
        return false;
    asOneStep (p, "Reset MOD " + slotNumber (slot), [&] { p.resetModSlotKeepingSetup (slot); });
    return true;
}

bool changeSlotSource (FenkAudioProcessor& p, int slot, int sourceType)
{
    // Type 0 is accepted here, while addSlot treats it as no choice of source.
    if (! activeSlot (p, slot) || sourceType < 0 || sourceType > talven::sourcePlay)
        return false;
    asOneStep (p, "Set MOD " + slotNumber (slot) + " Source", [&] { p.setModSlotSource (slot, sourceType); });
    return true;
}

bool renameSlot (FenkAudioProcessor& p, int slot, const juce::String& text)
{
    if (! validSlot (slot))
        return false;
    const auto n = slotNumber (slot);
    const auto name = text.trim();
    const juce::Identifier key ("lfo" + n + "Name");
    auto& state = p.parameters.state;
    // For slot 0, "MOD 1" or blank text removes lfo1Name, so the default name is not stored; "MOD
    // 2" is kept there as a custom name.
    const bool remove = name.isEmpty() || name == "MOD " + n;
    // Compared before the step opens, so an unchanged name leaves no empty entry in the undo
    // history. A missing property reads as an empty string, which differs from any name that gets
    // this far.
    if (remove ? ! state.hasProperty (key) : state.getProperty (key).toString() == name)
        return false;
    asOneStep (p, "Rename MOD " + n, [&]
    {
        if (remove)
            state.removeProperty (key, &p.undoManager);
        else
            state.setProperty (key, name, &p.undoManager);
    });
    return true;
}
} // namespace fenkmodslots
