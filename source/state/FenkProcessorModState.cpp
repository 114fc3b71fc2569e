// The processor's modulation state in the state tree: routings ("modRoutings"),
// route remaps ("modRemaps"), response curves ("paramCurves"), MSEGs
// ("modMsegs"), X/Y pads ("modXyPads") and envelope shapes ("modEnvShapes").
// Writers rewrite their whole child through an undo manager that may be null;
// readers first reset their data, so a missing child reads as the defaults.
// Message thread only.

#include "processor/FenkAudioProcessor.h"

#include "modulation/FenkMsegModel.h"
#include "modulation/FenkSegmentShape.h"
#include "modulation/FenkTextNumbers.h"
#include "state/FenkModTargetTable.h"

#include <cmath>
#include <map>

namespace
{
// These names are part of the saved format: after a rename, the loaders would not find the
// children in existing states and would fall back to defaults.
const juce::Identifier routingsType ("modRoutings"), curvesType ("paramCurves"), msegsType ("modMsegs"),
                       padsType ("modXyPads"), envShapesType ("modEnvShapes"), filter2ActiveKey ("filter2Active");

// Depths at or below this magnitude count as no route.
constexpr float routeEpsilon = 1.0e-6f;

// The sign is ignored, so -0.5 is a route while 1.0e-7 is not.
bool isRoute (float depth) noexcept { return std::abs (depth) > routeEpsilon; }

// Both ends belong to the range. Edits to routes or remaps on these targets must wake the table
// generator, or the table keeps sounding as before the edit.
bool isTableTarget (int target) noexcept
{
    return target >= fenkmodtargets::firstTableTarget && target <= fenkmodtargets::lastTableTarget;
}

// Gets or creates the named child of the state and removes its children.
juce::ValueTree clearedChild (juce::ValueTree& state, const juce::Identifier& type, juce::UndoManager* undo)
{
    // The existing child is emptied rather than replaced, so references to it stay attached to the
    // state.
    auto child = state.getChildWithName (type);
    if (! child.isValid())
    {
        child = juce::ValueTree (type);
        state.appendChild (child, undo);
    }
    child.removeAllChildren (undo);
    return child;
}

bool readBool (const juce::ValueTree& tree, const juce::Identifier& key, bool fallback)
{
    // The explicit test lets a missing property read as true where the caller wants that; a void
    // value cast to bool would give false.
    return tree.hasProperty (key) ? (bool) tree.getProperty (key) : fallback;
}

juce::Identifier indexedKey (const char* prefix, int k)
{
    return juce::Identifier (prefix + juce::String (k));
}
} // namespace

void FenkAudioProcessor::wakeTableGenerator()
{
    // The callback may be unset, and then the wake does nothing.
    if (wavetable.requestRegeneration)
        wavetable.requestRegeneration();
}

float FenkAudioProcessor::currentParamValue (const juce::String& parameterId, float fallback) const
{
    const auto* raw = parameters.getRawParameterValue (parameterId);
    // An unknown ID yields the fallback instead of a null dereference. Relaxed order is enough, as
    // one value is read and nothing else depends on it.
    return raw != nullptr ? raw->load (std::memory_order_relaxed) : fallback;
}

//==============================================================================
// Routings

void FenkAudioProcessor::setModDepth (int slot, int target, float depth)
{
    if (! modEngine.isValidSlot (slot) || ! modEngine.isValidTarget (target))
        return;

    // Changes the engine only. The state tree follows when the caller runs saveModRoutingsToState,
    // so a drag can set many depths and save once.
    auto& stored = modEngine.depth[(size_t) slot][(size_t) target];
    const float old = stored;
    // NaN would slip through jlimit, since its comparisons are all false, so any non-finite depth
    // becomes 0 and removes the route.
    const float value = std::isfinite (depth) ? juce::jlimit (-1.0f, 1.0f, depth) : 0.0f;
    stored = value;
    // Dropping the bypass with the route means a route made here later starts audible.
    if (value == 0.0f)
        modEngine.routeBypass[(size_t) slot][(size_t) target] = false;

    // Table targets wake the generator on every call. For morph blur only the appearance or
    // removal of a route matters: 0.3 to 0.5 does nothing, 0.3 to 0 wakes it.
    if (isTableTarget (target) || (target == fenkmodtargets::morphBlurTarget && isRoute (old) != isRoute (value)))
        wakeTableGenerator();
}

void FenkAudioProcessor::setRouteBypassed (int slot, int target, bool bypassed, juce::UndoManager* undo)
{
    if (! modEngine.isValidSlot (slot) || ! modEngine.isValidTarget (target))
        return;

    auto& flag = modEngine.routeBypass[(size_t) slot][(size_t) target];
    const float depth = modEngine.depth[(size_t) slot][(size_t) target];
    // Taken before the assignment below, because flag refers to the stored value and the old state
    // would be gone.
    const bool wasAudible = ! flag && depth != 0.0f;
    flag = bypassed;
    const bool isAudible = ! bypassed && depth != 0.0f;
    // Unlike setModDepth, this saves at once, also with a null undo manager; the edit is then just
    // not undoable.
    saveModRoutingsToState (undo);

    if (isTableTarget (target) || (target == fenkmodtargets::morphBlurTarget && wasAudible != isAudible))
        wakeTableGenerator();
}

void FenkAudioProcessor::writeModRoutingsTree (juce::ValueTree& state, juce::UndoManager* undo) const
{
    if (! state.isValid())
        return;
    auto child = clearedChild (state, routingsType, undo);
    for (int s = 0; s < modEngine.numSlots; ++s)
        for (int t = 0; t < modEngine.numTargets; ++t)
        {
            const float depth = modEngine.depth[(size_t) s][(size_t) t];
            // Only real routes are written, so the child stays small compared with the full slot
            // by target grid.
            if (! isRoute (depth))
                continue;
            juce::ValueTree r ("r");
            r.setProperty ("lfo", s, undo);
            // Targets are saved by ID, not index, so saved routes still find their target if the
            // table order changes.
            r.setProperty ("tgt", modTargetIdAt (t), undo);
            r.setProperty ("depth", (double) depth, undo);
            // Written only when set; the loader reads a missing property as false.
            if (modEngine.routeBypass[(size_t) s][(size_t) t])
                r.setProperty ("bypass", true, undo);
            child.appendChild (r, undo);
        }
}

void FenkAudioProcessor::saveModRoutingsToState (juce::UndoManager* undo)
{
    writeModRoutingsTree (parameters.state, undo);
}

void FenkAudioProcessor::loadModRoutingsFromState()
{
    // Every slot is cleared first, so routes that the loaded state does not mention cannot linger
    // from the previous one.
    for (int s = 0; s < modEngine.numSlots; ++s)
        modEngine.clearSlotRoutes (s);

    for (const auto& r : parameters.state.getChildWithName (routingsType))
    {
        const int slot = fenktext::readIntProperty (r, "lfo", -1);
        const int target = modTargetIndexOf (r.getProperty ("tgt", juce::String()).toString());
        // A record without a slot reads as -1 and fails the check, and an unknown target ID is
        // skipped too, so one bad record does not stop the rest. If two records name the same
        // route, the later one wins.
        if (! modEngine.isValidSlot (slot) || target < 0)
            continue;
        const auto depth = fenktext::readDoubleProperty (r, "depth", 0.0);
        modEngine.depth[(size_t) slot][(size_t) target] = (float) juce::jlimit (-1.0, 1.0, depth);
        modEngine.routeBypass[(size_t) slot][(size_t) target] = readBool (r, "bypass", false);
    }
    wakeTableGenerator();
}

//==============================================================================
// Remaps

void FenkAudioProcessor::setRemapValueCurve (int slot, int target, const juce::String& curveText)
{
    routeRemaps.setValueCurve (slot, target, curveText);
}

void FenkAudioProcessor::setRouteTimeRemap (int slot, int target, const fenkremaptime::Cfg& cfg)
{
    routeRemaps.setTimeRemap (slot, target, cfg);
}

void FenkAudioProcessor::setRouteRemap (int slot, int target, const juce::String& curveText,
                                        const fenkremaptime::Cfg& cfg, juce::UndoManager* undo)
{
    if (! FenkRouteRemaps::isValidRoute (slot, target))
        return;
    setRemapValueCurve (slot, target, curveText);
    setRouteTimeRemap (slot, target, cfg);
    // With a null undo manager the remap changes in the model only and the caller has to save it.
    // clearRouteRemap differs: it writes the tree in either case.
    if (undo != nullptr)
        writeModRemapsTree (parameters.state, undo);
    if (isTableTarget (target))
        wakeTableGenerator();
}

void FenkAudioProcessor::resetRouteRemap (int slot, int target)
{
    routeRemaps.reset (slot, target);
}

void FenkAudioProcessor::clearRouteRemap (int slot, int target, juce::UndoManager* undo)
{
    if (! FenkRouteRemaps::isValidRoute (slot, target))
        return;
    resetRouteRemap (slot, target);
    writeModRemapsTree (parameters.state, undo);
    if (isTableTarget (target))
        wakeTableGenerator();
}

void FenkAudioProcessor::clearTargetRemaps (int target)
{
    routeRemaps.clearTarget (target);
}

juce::ValueTree FenkAudioProcessor::writeRemapRecord (int slot, int target, juce::UndoManager* undo) const
{
    return routeRemaps.writeRecord (slot, target, undo);
}

void FenkAudioProcessor::writeModRemapsTree (juce::ValueTree& state, juce::UndoManager* undo) const
{
    routeRemaps.writeTree (state, undo);
}

void FenkAudioProcessor::saveModRemapsToState (juce::UndoManager* undo)
{
    writeModRemapsTree (parameters.state, undo);
}

void FenkAudioProcessor::loadModRemapsFromState()
{
    routeRemaps.loadTree (parameters.state);
    // Any table route may have gained or lost a remap, so the wake is unconditional.
    wakeTableGenerator();
}

//==============================================================================
// Response curves

bool FenkAudioProcessor::setParamCurve (const juce::String& parameterId, const juce::String& curveText, int flag)
{
    // The flag is nonzero for a curve that modulation also passes through; the loader hands back
    // the saved modThroughCurve as 1 or 0. False as a result means the bank did not take the
    // curve.
    return curveBank.setCurveText (parameterId, curveText, flag != 0);
}

bool FenkAudioProcessor::setParamCurveAndSave (const juce::String& parameterId, const juce::String& curveText, int flag)
{
    const bool done = setParamCurve (parameterId, curveText, flag);
    // A curve that was not taken leaves the tree and the undo history untouched.
    if (done)
        writeParamCurvesTree (parameters.state, &undoManager);
    return done;
}

void FenkAudioProcessor::writeParamCurvesTree (juce::ValueTree& state, juce::UndoManager* undo) const
{
    if (! state.isValid())
        return;

    const auto ids = curveBank.getCurvedParamIds();
    // With no curves left the whole child is removed, so an unused feature leaves no empty node in
    // the state.
    if (ids.isEmpty())
    {
        if (const auto child = state.getChildWithName (curvesType); child.isValid())
            state.removeChild (child, undo);
        return;
    }

    auto child = clearedChild (state, curvesType, undo);
    for (const auto& id : ids)
        child.appendChild (fenkcurve::makeCurveRecord (curveBank, id), undo);
}

void FenkAudioProcessor::saveParamCurvesToState (juce::UndoManager* undo)
{
    writeParamCurvesTree (parameters.state, undo);
}

void FenkAudioProcessor::loadParamCurvesFromState()
{
    // Keyed by parameter ID, so when two records name the same parameter the later one replaces
    // the earlier; records that cannot be read are passed over.
    std::map<juce::String, fenkcurve::CurveRecord> wanted; // in ID order
    for (const auto& r : parameters.state.getChildWithName (curvesType))
        if (const auto record = fenkcurve::readCurveRecord (r))
            wanted[record->parameterId] = *record;

    // Curves missing from the state are cleared before new ones are set, so the places they held
    // are free again by then.
    for (const auto& id : curveBank.getCurvedParamIds())
        if (wanted.find (id) == wanted.end())
            curveBank.clearCurve (id);

    // Curves that are already in place keep their slot.
    for (const auto& [id, record] : wanted)
        if (curveBank.getCurveText (id) != record.curveText
            || curveBank.modThroughCurveOf (id) != record.modThroughCurve)
            setParamCurve (id, record.curveText, record.modThroughCurve ? 1 : 0);
}

//==============================================================================
// MSEGs

void FenkAudioProcessor::setModMsegText (int slot, const juce::String& curveText, juce::UndoManager* undo)
{
    if (slot < 0 || slot >= FenkModShapes::numSlots)
        return;
    modShapes.msegText[(size_t) slot] = curveText;
    // The table is derived from the text, so each change of the text must be followed by a rebuild
    // or the slot keeps playing the old shape.
    rebuildMsegTable (slot);
    if (undo != nullptr)
        saveModMsegsToState (undo);
    else
        noteHostStateChange();   // kept in the model only (a drag, a revert)
}

void FenkAudioProcessor::rebuildMsegTable (int slot)
{
    modShapes.rebuildMsegTable (slot);
}

void FenkAudioProcessor::writeModMsegsTree (juce::ValueTree& state, juce::UndoManager* undo) const
{
    if (! state.isValid())
        return;
    auto child = clearedChild (state, msegsType, undo);
    for (int s = 0; s < FenkModShapes::numSlots; ++s)
    {
        const auto text = modShapes.msegText[(size_t) s].get();
        // Slots without a drawing get no record, which matches the loader: it empties every slot
        // before reading.
        if (text.isEmpty())
            continue;
        juce::ValueTree m ("m");
        m.setProperty ("lfo", s, undo);
        m.setProperty ("model", text, undo);
        child.appendChild (m, undo);
    }
}

void FenkAudioProcessor::saveModMsegsToState (juce::UndoManager* undo)
{
    writeModMsegsTree (parameters.state, undo);
}

void FenkAudioProcessor::loadModMsegsFromState()
{
    for (int s = 0; s < FenkModShapes::numSlots; ++s)
    {
        // Clearing and rebuilding together removes the previous state's shape from slots that have
        // no record.
        modShapes.msegText[(size_t) s].clear();
        rebuildMsegTable (s);
    }

    for (const auto& m : parameters.state.getChildWithName (msegsType))
    {
        const int slot = fenktext::readIntProperty (m, "lfo", -1);
        const auto text = m.getProperty ("model", juce::String()).toString();
        // Empty text needs no work, as the slot was already emptied above.
        if (slot < 0 || slot >= FenkModShapes::numSlots || text.isEmpty())
            continue;
        modShapes.msegText[(size_t) slot] = text;
        rebuildMsegTable (slot);
    }
}

//==============================================================================
// X/Y pads

void FenkAudioProcessor::writeModXyPadsTree (juce::ValueTree& state, juce::UndoManager* undo) const
{
    if (! state.isValid())
        return;
    auto child = clearedChild (state, padsType, undo);
    for (int s = 0; s < FenkModShapes::numSlots; ++s)
    {
        // Only slots now playing an X/Y pad are saved, so the pad of a slot switched to another
        // source returns to its defaults on the next load.
        if (modEngine.slots[(size_t) s].sourceType != talven::sourceXyPad)
            continue;
        juce::ValueTree p ("p");
        p.setProperty ("slot", s, undo);
        p.setProperty ("padx", (double) modShapes.xyPadX[(size_t) s], undo);
        p.setProperty ("pady", (double) modShapes.xyPadY[(size_t) s], undo);
        for (int k = 0; k < FenkModShapes::padEdges; ++k)
        {
            const int target = modShapes.xyPadTargets[s][k];
            // An edge without a target is stored as an empty ID, which the loader turns back into
            // -1.
            p.setProperty (indexedKey ("e", k), target >= 0 ? modTargetIdAt (target) : juce::String(), undo);
            p.setProperty (indexedKey ("p", k), modShapes.xyPadEdgePositive[s][k].load(), undo);
        }
        child.appendChild (p, undo);
    }
}

void FenkAudioProcessor::saveModXyPadsToState (juce::UndoManager* undo)
{
    writeModXyPadsTree (parameters.state, undo);
}

void FenkAudioProcessor::loadModXyPadsFromState()
{
    // Runs before the early return, so a state without pads still clears the old ones.
    modShapes.resetPads();

    const auto child = parameters.state.getChildWithName (padsType);
    if (! child.isValid())
        return;

    // Read from the state tree, which must therefore already hold the state being loaded when this
    // is called.
    const bool filter2Active = readBool (parameters.state, filter2ActiveKey, false);
    const auto position = [] (const juce::ValueTree& p, const char* key)
    {
        // A missing coordinate puts the pad in the centre at 0.5, and one outside the range goes
        // to the edge: 1.7 becomes 1.
        return (float) juce::jlimit (0.0, 1.0, fenktext::readDoubleProperty (p, key, 0.5));
    };

    for (const auto& p : child)
    {
        const int s = fenktext::readIntProperty (p, "slot", -1);
        if (s < 0 || s >= FenkModShapes::numSlots)
            continue;
        modShapes.xyPadX[(size_t) s] = position (p, "padx");
        modShapes.xyPadY[(size_t) s] = position (p, "pady");
        for (int k = 0; k < FenkModShapes::padEdges; ++k)
        {
            const auto id = p.getProperty (indexedKey ("e", k), juce::String()).toString();
            int target = id.isEmpty() ? -1 : modTargetIndexOf (id);
            bool positive = readBool (p, indexedKey ("p", k), true);
            // An edge on FILTER 2 while FILTER 2 is off is dropped.
            if (fenkmodtargets::isFilter2ModTarget (target) && ! filter2Active)
            {
                target = -1;
                positive = true;
            }
            modShapes.xyPadTargets[s][k] = target;
            modShapes.xyPadEdgePositive[s][k] = positive;
        }
    }
    wakeTableGenerator();
}

//==============================================================================
// Envelope shapes

void FenkAudioProcessor::writeModEnvShapesTree (juce::ValueTree& state, juce::UndoManager* undo) const
{
    if (! state.isValid())
        return;
    auto child = clearedChild (state, envShapesType, undo);
    // All envelopes are written, also those at their defaults, unlike the MSEGs, where empty slots
    // are left out.
    for (int i = 0; i < FenkModShapes::envelopeCount; ++i)
    {
        const auto& shape = modShapes.envelope (i);
        juce::ValueTree e (FenkModShapes::envelopeName (i));
        // Type and bend of segment k go under "t" and "b" plus the index, so the keys are t0 to t2
        // and b0 to b2.
        for (int k = 0; k < 3; ++k)
            e.setProperty (indexedKey ("t", k), (int) shape.curveTypes[(size_t) k], undo);
        for (int k = 0; k < 3; ++k)
            e.setProperty (indexedKey ("b", k), (double) shape.bends[(size_t) k], undo);
        child.appendChild (e, undo);
    }
}

void FenkAudioProcessor::saveModEnvShapesToState (juce::UndoManager* undo)
{
    writeModEnvShapesTree (parameters.state, undo);
}

void FenkAudioProcessor::loadModEnvShapesFromState()
{
    modShapes.resetEnvShapes();

    const auto child = parameters.state.getChildWithName (envShapesType);
    for (int i = 0; i < FenkModShapes::envelopeCount; ++i)
    {
        // An invalid parent returns an invalid child, so without any saved shapes each envelope is
        // skipped and keeps the defaults just set.
        const auto e = child.getChildWithName (FenkModShapes::envelopeName (i));
        if (! e.isValid())
            continue;
        auto& shape = modShapes.envelope (i);
        for (int k = 0; k < 3; ++k)
        {
            // A type no segment has would play as a curve anyway; keep it in range.
            shape.curveTypes[(size_t) k] = juce::jlimit (0, fenksegment::numTypes - 1,
                                                         fenktext::readIntProperty (e, indexedKey ("t", k), 1));
            // A missing bend reads as 0, and values beyond -1 to 1 are clamped, so -3 becomes -1.
            shape.bends[(size_t) k] = (float) juce::jlimit (-1.0, 1.0,
                                                            fenktext::readDoubleProperty (e, indexedKey ("b", k), 0.0));
        }
    }
}
