// One MOD slot's own settings copied to and pasted from the process-wide
// clipboard, the slot clears the editor offers, and duplicating a slot onto
// another. Message thread only. Edits of the state tree go through the
// processor's undo manager inside the caller's named transaction (the
// removal of MOD MATRIX layout nodes excepted), and the parameters are
// flushed into the tree before returning so they join that transaction.
#include "processor/FenkAudioProcessor.h"

#include "modulation/FenkMsegModel.h"
#include "modulation/FenkTextNumbers.h"
#include "state/FenkLockSections.h"
#include "state/FenkSectionTrees.h"
#include "state/FenkStateKeys.h"
#include "state/FenkStateLayout.h"

#include <cmath>

namespace
{
const juce::Identifier slotTreeType ("FenkModSlot"), paramsType ("PARAMS"), propsType ("PROPS"),
                       shapeType ("shape"), keyAttr ("s"), valueAttr ("v");

// Slots are 0-based in code and 1-based in keys: slot 0 gives "lfo1".
juce::String slotPrefix (int slot) { return "lfo" + juce::String (slot + 1); }

// The slot's parameters, in the processor's order.
template <typename Visit>
void forEachSlotParam (FenkAudioProcessor& p, int slot, Visit&& visit)
{
    // The underscore keeps slot 0 from matching slot 10, whose IDs start with "lfo11_". Visitors
    // get the ID without this prefix, such as "rate".
    const auto prefix = slotPrefix (slot) + "_";
    for (auto* base : p.getParameters())
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (base))
            if (param->getParameterID().startsWith (prefix))
                visit (*param, param->getParameterID().substring (prefix.length()));
}

void setWithGesture (juce::RangedAudioParameter& param, float normalised)
{
    param.beginChangeGesture();
    param.setValueNotifyingHost (normalised);
    param.endChangeGesture();
}
} // namespace

// Starts out as an invalid tree, which applyModSlotPreset refuses, so pasting before a first copy
// changes nothing.
juce::ValueTree& modSlotClipboard()
{
    // One per process, shared by every instance; only the message thread uses it.
    static juce::ValueTree clipboard;
    return clipboard;
}

juce::ValueTree FenkAudioProcessor::captureModSlotPreset (int slot)
{
    if (! modEngine.isValidSlot (slot))
        return {};
    auto& live = parameters.state;
    // The engine's settings go into the live tree first, because the property loop below reads
    // them from there. Copying is no edit, hence no undo.
    modEngine.writeSlotProperties (live, nullptr);

    juce::ValueTree tree (slotTreeType);
    tree.setProperty ("mseg", modShapes.msegText[(size_t) slot].get(), nullptr);
    tree.setProperty ("padx", (double) modShapes.xyPadX[(size_t) slot], nullptr);
    tree.setProperty ("pady", (double) modShapes.xyPadY[(size_t) slot], nullptr);

    juce::ValueTree params (paramsType);
    forEachSlotParam (*this, slot, [&] (juce::RangedAudioParameter& p, const juce::String& key)
    {
        juce::ValueTree entry ("P");
        entry.setProperty (keyAttr, key, nullptr);
        // Stored normalised, so the paste can set it without converting.
        entry.setProperty (valueAttr, (double) p.getValue(), nullptr);
        params.appendChild (entry, nullptr);
    });
    tree.appendChild (params, nullptr);

    // Keys without the slot number, so the tree pastes onto any slot.
    const auto prefix = slotPrefix (slot);
    juce::ValueTree props (propsType);
    for (int i = 0; i < live.getNumProperties(); ++i)
    {
        const auto key = live.getPropertyName (i);
        // Active and bypass belong to the destination slot and stay out of the copy. Routings are
        // not copied either: they live in child trees, and this loop sees root properties.
        if (modSlotIndexOfKey (key.toString()) != slot || key == lfoActiveKey (slot) || key == lfoBypassKey (slot))
            continue;
        juce::ValueTree entry ("S");
        entry.setProperty (keyAttr, key.toString().substring (prefix.length()), nullptr);
        entry.setProperty (valueAttr, live.getProperty (key), nullptr);
        props.appendChild (entry, nullptr);
    }
    tree.appendChild (props, nullptr);

    const auto& shape = modShapes.modEnv[(size_t) slot];
    tree.appendChild (makeEnvShapeChild (shapeType, shape), nullptr);
    return tree;
}

// Returns false before touching anything when the slot or the tree does not fit. Otherwise the
// slot is cleared and then filled, so whatever the copy lacks does not linger from the old
// content.
bool FenkAudioProcessor::applyModSlotPreset (int slot, const juce::ValueTree& tree)
{
    if (! modEngine.isValidSlot (slot) || ! tree.isValid() || tree.getType() != slotTreeType)
        return false;

    // Source and name are not kept, since the copy brings its own.
    clearModSlot (slot, keepBypass | keepRoutings, false);

    const auto prefix = slotPrefix (slot);
    for (const auto& entry : tree.getChildWithName (paramsType))
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (
            parameters.getParameter (prefix + "_" + entry.getProperty (keyAttr).toString()));
        if (p == nullptr)
            continue;
        // Clamped to the normalised range: 1.7 becomes 1, and a missing value counts as 0.
        const double v = fenktext::readDoubleProperty (entry, valueAttr, 0.0);
        setWithGesture (*p, (float) juce::jlimit (0.0, 1.0, v));
    }

    auto& live = parameters.state;
    for (const auto& entry : tree.getChildWithName (propsType))
        live.setProperty (juce::Identifier (prefix + entry.getProperty (keyAttr).toString()),
                          entry.getProperty (valueAttr), &undoManager);

    // Must follow the property writes and precede the MSEG test below, which asks for the source
    // type just pasted.
    modEngine.readSlotProperties (live);
    modEngine.resetSlotRuntime (slot);
    modEngine.clearSlotHistory (slot);

    auto& mseg = modShapes.msegText[(size_t) slot];
    mseg = tree.getProperty ("mseg", juce::String()).toString();
    if (mseg.isEmpty() && modEngine.slots[(size_t) slot].sourceType == talven::sourceMseg)
        mseg = defaultMsegText();
    rebuildMsegTable (slot);

    auto& shape = modShapes.modEnv[(size_t) slot];
    readEnvShapeChild (tree.getChildWithName (shapeType), shape, 0.0f);

    const auto padPosition = [&] (const char* key)
    {
        // A missing position falls back to the midpoint, the same value clearModSlot sets.
        return (float) juce::jlimit (0.0, 1.0, fenktext::readDoubleProperty (tree, key, 0.5));
    };
    modShapes.xyPadX[(size_t) slot] = padPosition ("padx");
    modShapes.xyPadY[(size_t) slot] = padPosition ("pady");

    writeModMsegsTree (live, &undoManager);
    writeModEnvShapesTree (live, &undoManager);
    writeModXyPadsTree (live, &undoManager);
    modEngine.writeSlotProperties (live, &undoManager);
    flushParamsToState();
    tableGenerator.requestRegeneration();
    return true;
}

// The keep bits choose what survives. The active property stays whatever they say, so a cleared
// slot remains in use; resetModSlot is the one that also deactivates.
void FenkAudioProcessor::clearModSlot (int slot, int keep, bool removeLayout)
{
    if (! modEngine.isValidSlot (slot))
        return;
    auto& live = parameters.state;

    forEachSlotParam (*this, slot, [] (juce::RangedAudioParameter& p, const juce::String&)
                      { setWithGesture (p, p.getDefaultValue()); });
    // Brings the tree up to date before the removals, so that undoing them restores the engine's
    // current settings and not older ones.
    modEngine.writeSlotProperties (live, &undoManager);

    const auto kept = [&] (const juce::Identifier& key)
    {
        return key == lfoActiveKey (slot)
            || ((keep & keepSource) != 0 && key == talven::ModEngine<12, 569>::sourcePropertyKey (slot))
            || ((keep & keepName) != 0 && key.toString() == slotPrefix (slot) + "Name")
            || ((keep & keepBypass) != 0 && key == lfoBypassKey (slot));
    };
    // Collected first and removed afterwards: removing inside the loop would shift the next
    // property into the current index and skip it.
    juce::Array<juce::Identifier> stale;
    for (int i = 0; i < live.getNumProperties(); ++i)
        if (const auto key = live.getPropertyName (i); modSlotIndexOfKey (key.toString()) == slot && ! kept (key))
            stale.add (key);
    for (const auto& key : stale)
        live.removeProperty (key, &undoManager);

    // Removing the property does not reset the engine's own flag.
    if ((keep & keepBypass) == 0)
        modEngine.bypassed[(size_t) slot] = false;

    modShapes.msegText[(size_t) slot].clear();
    modShapes.modEnv[(size_t) slot] = FenkEnvShape {};
    modShapes.xyPadX[(size_t) slot] = 0.5f;
    modShapes.xyPadY[(size_t) slot] = 0.5f;

    if ((keep & keepRoutings) == 0)
    {
        // -1 means that the edge has no target.
        for (int k = 0; k < FenkModShapes::padEdges; ++k)
        {
            modShapes.xyPadTargets[slot][k] = -1;
            modShapes.xyPadEdgePositive[slot][k] = true;
        }
        // The first call deals with the slot's own routings, the second with those of every slot
        // onto this slot's parameters. For slot 2 the latter clears targets 118 to 131, 136 to 141
        // and 516.
        resetModSlotSettings (slot);
        clearModSlotRoutes (slot);
    }

    modEngine.readSlotProperties (live);
    modEngine.resetSlotRuntime (slot);
    modEngine.clearSlotHistory (slot);
    // Checked after the read-back, as the source may have been kept or dropped. An MSEG slot gets
    // the default curve instead of an empty text.
    if (modEngine.slots[(size_t) slot].sourceType == talven::sourceMseg)
        modShapes.msegText[(size_t) slot] = defaultMsegText();
    rebuildMsegTable (slot);

    writeModRoutingsTree (live, &undoManager);
    writeModRemapsTree (live, &undoManager);
    writeModMsegsTree (live, &undoManager);
    writeModXyPadsTree (live, &undoManager);
    writeModEnvShapesTree (live, &undoManager);

    if (removeLayout)
    {
        // The MOD MATRIX's node of the slot; a view setting, never an undo step.
        auto layout = live.getChildWithName (fenkstate::modMatrixLayoutType);
        const auto node = "s" + juce::String (slot);
        // Backwards, so a removal does not shift the nodes still to be visited. Without a layout
        // child the count is 0 and nothing happens.
        for (int i = layout.getNumChildren(); --i >= 0;)
            if (layout.getChild (i).getProperty ("k").toString() == node)
                layout.removeChild (i, nullptr);
    }
    flushParamsToState();
    tableGenerator.requestRegeneration();
}

void FenkAudioProcessor::resetModSlotKeepingSetup (int slot)
{
    clearModSlot (slot, keepSource | keepName | keepBypass | keepRoutings, false);
}

void FenkAudioProcessor::clearModSlotCompletely (int slot)
{
    clearModSlot (slot, 0, true);
}

// Routings of other slots onto this slot's parameters stay, as clearModSlotRoutes is not called.
void FenkAudioProcessor::clearModSlotRoutings (int slot)
{
    if (! modEngine.isValidSlot (slot))
        return;
    resetModSlotSettings (slot);
    if (modEngine.slots[(size_t) slot].sourceType == talven::sourceXyPad)
        for (int k = 0; k < FenkModShapes::padEdges; ++k)
        {
            modShapes.xyPadTargets[slot][k] = -1;
            modShapes.xyPadEdgePositive[slot][k] = true;
        }
    auto& live = parameters.state;
    writeModRoutingsTree (live, &undoManager);
    writeModRemapsTree (live, &undoManager);
    writeModXyPadsTree (live, &undoManager);
}

void FenkAudioProcessor::duplicateModSlot (int from, int to)
{
    if (from == to || ! modEngine.isValidSlot (from) || ! modEngine.isValidSlot (to))
        return;
    // Clearing first removes the old name and the routings onto the destination, neither of which
    // copyModSlot replaces.
    clearModSlotCompletely (to);
    copyModSlot (from, to);

    auto& live = parameters.state;
    const auto name = live.getProperty (juce::Identifier (slotPrefix (from) + "Name"), juce::String()).toString();
    // With no name on the source, the destination stays unnamed after the clear.
    if (name.isNotEmpty())
        live.setProperty (juce::Identifier (slotPrefix (to) + "Name"), name, &undoManager);

    // From here on come the parts copyModSlot leaves out: the envelope shape, the pad position and
    // the pad edges.
    modShapes.modEnv[(size_t) to] = modShapes.modEnv[(size_t) from];
    modShapes.xyPadX[(size_t) to] = modShapes.xyPadX[(size_t) from].load();
    modShapes.xyPadY[(size_t) to] = modShapes.xyPadY[(size_t) from].load();
    for (int k = 0; k < FenkModShapes::padEdges; ++k)
    {
        // Edge targets are copied unchanged, so an edge aimed at a parameter of the source slot
        // still aims there.
        modShapes.xyPadTargets[to][k] = modShapes.xyPadTargets[from][k].load();
        modShapes.xyPadEdgePositive[to][k] = modShapes.xyPadEdgePositive[from][k].load();
    }

    saveModEnvShapesToState (&undoManager);
    saveModXyPadsToState (&undoManager);
    setModSlotBypassed (to, modEngine.bypassed[(size_t) from], &undoManager);
    // copyModSlot took over the source's active flag; this makes the duplicate active even when
    // the source is not.
    setModSlotActive (to, true, &undoManager);
    flushParamsToState();
    tableGenerator.requestRegeneration();
}
