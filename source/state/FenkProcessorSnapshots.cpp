// Full-state snapshots and the undo step made of two of them. Message thread.
#include "processor/FenkAudioProcessor.h"
#include "state/FenkPrunedRoutes.h"

#include "modulation/FenkTextNumbers.h"
#include "state/FenkParameterRestore.h"
#include "state/FenkSnapshotUndo.h"
#include "state/FenkStateKeys.h"
#include "state/FenkStateLayout.h"

#include <cmath>
#include <map>

namespace
{
// captureFullState brings engine data and parameter values into the live tree and returns a deep
// copy without UI keys. restoreFullState works the other way: it edits the live tree in place
// until it matches such a copy, then reloads the engine from it. Both raise loadingState while
// they write and put back the value they found, so a call made during a load does not end that
// load early. changeAsOneUndoStep takes one capture on each side of a change and hands the pair to
// commitLoadUndo.
const juce::Identifier paramType ("PARAM"), idKey ("id"), valueKey ("value");
} // namespace

void FenkAudioProcessor::syncParamTreeNoUndo()
{
    fenkparams::writeValuesToTreeNoUndo (parameters);
}

juce::ValueTree FenkAudioProcessor::captureFullState()
{
    const bool wasLoading = presetEdit.loadingState.exchange (true);
    auto& live = parameters.state;
    addStateSubtrees (live);
    syncParamTreeNoUndo();
    presetEdit.loadingState = wasLoading;

    auto copy = live.createCopy();
    fenkstate::dropPrunedRouteRecords (copy);   // as the host save
    // Runs backwards because removing a property moves the later ones down. Only the copy loses
    // its UI keys.
    for (int i = copy.getNumProperties(); --i >= 0;)
        if (isUiStateKey (copy.getPropertyName (i).toString()))
            copy.removeProperty (copy.getPropertyName (i), nullptr);
    return copy;
}

void FenkAudioProcessor::restoreFullState (const juce::ValueTree& snapshot)
{
    // Leaves before beginStateSwap, so an invalid snapshot changes nothing and opens no swap that
    // would need closing.
    if (! snapshot.isValid())
        return;
    beginStateSwap();
    const bool wasLoading = presetEdit.loadingState.exchange (true);
    auto& live = parameters.state;

    std::map<juce::String, double> values;
    for (const auto& child : snapshot)
        if (child.hasType (paramType))
            values[child.getProperty (idKey).toString()] = fenktext::readDoubleProperty (child, valueKey, 0.0);

    // The parameter tree sets each parameter from its PARAM child.
    for (auto child : live)
    {
        if (! child.hasType (paramType))
            continue;
        const auto id = child.getProperty (idKey).toString();
        double value = 0.0;
        // A parameter the snapshot lacks goes to its default, so nothing of the present sound
        // stays behind. The default is kept as 0 to 1 and has to be turned into real units and a
        // legal step first.
        if (const auto it = values.find (id); it != values.end())
            value = it->second;
        else if (auto* p = parameters.getParameter (id))
            value = p->getNormalisableRange().snapToLegalValue (
                p->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p->getDefaultValue())));
        child.setProperty (valueKey, value, nullptr);
        fenkparams::settleParameter (parameters, id, (float) value);   // also a switch left between steps
    }

    for (int i = live.getNumProperties(); --i >= 0;)
    {
        const auto key = live.getPropertyName (i);
        // UI keys are left alone in both directions: not removed here and not overwritten below.
        if (! isUiStateKey (key.toString()) && ! snapshot.hasProperty (key))
            live.removeProperty (key, nullptr);
    }
    for (int i = 0; i < snapshot.getNumProperties(); ++i)
    {
        const auto key = snapshot.getPropertyName (i);
        if (! isUiStateKey (key.toString()))
            live.setProperty (key, snapshot.getProperty (key), nullptr);
    }

    // Child trees: equal ones stay in place, so their listeners are not woken.
    juce::Array<juce::Identifier> seen;
    // Backwards again, since removeChild shifts later children. A replacement goes in at the same
    // index, which keeps the order.
    for (int i = live.getNumChildren(); --i >= 0;)
    {
        auto child = live.getChild (i);
        if (child.hasType (paramType))
            continue;
        const auto incoming = snapshot.getChildWithName (child.getType());
        if (! incoming.isValid())
        {
            live.removeChild (i, nullptr);
            continue;
        }
        seen.addIfNotAlreadyThere (child.getType());
        if (! child.isEquivalentTo (incoming))
        {
            live.removeChild (i, nullptr);
            live.addChild (incoming.createCopy(), i, nullptr);
        }
    }
    // What is left are types the live tree did not have. Adding each to seen means a repeated type
    // is appended once.
    for (const auto& child : snapshot)
        if (! child.hasType (paramType) && ! seen.contains (child.getType()))
        {
            live.appendChild (child.createCopy(), nullptr);
            seen.add (child.getType());
        }

    // Comes after all tree edits, so the engine parts are reloaded from the complete state.
    reloadEveryEnginePart();
    for (int s = 0; s < modEngine.numSlots; ++s)
        modEngine.bypassed[(size_t) s] = (bool) live.getProperty (lfoBypassKey (s), false);

    tableGenerator.requestRegeneration();
    syncParamTreeNoUndo();
    presetEdit.loadingState = wasLoading;
    ++stateLoads.stateRestoreCount;
    endStateSwap();
}

bool FenkAudioProcessor::changeAsOneUndoStep (const juce::String& name, const std::function<bool()>& change)
{
    // Taken before the swap opens, while the state is still untouched. If change returns false, no
    // undo step is made and nothing is rolled back here.
    const auto before = captureFullState();
    const auto beforeIdentity = currentLoadIdentity();
    beginStateSwap();
    const bool changed = change();
    endStateSwap();
    if (changed)
        commitLoadUndo (name, before, captureFullState(), beforeIdentity, currentLoadIdentity());
    return changed;
}
