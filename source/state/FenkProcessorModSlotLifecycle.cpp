// The life of a MOD slot: activating and deactivating it, the active flags
// read back from the state, pruning routings that can no longer sound, and
// removing, resetting and copying a slot. Message thread only. Edits go into
// the state tree through the undo manager the caller passes (or the
// processor's), inside the caller's named transaction.

#include "processor/FenkAudioProcessor.h"

#include "state/FenkModTargetTable.h"
#include "state/FenkPrunedRoutes.h"
#include "state/FenkStateKeys.h"

#include <cmath>

namespace
{
using fenkstate::firstFilter2Target;
using fenkstate::lastFilter2Target;
// The 24 targets of MOD slot s start at 70 + 24 s; its SYNC MULT is 514 + s.
constexpr int firstSlotTarget = 70, targetsPerSlot = 24, firstSyncMultTarget = 514;

// The parameters a slot reset returns to their defaults. The follower
// parameters and playsmooth keep their values.
constexpr const char* resetParamKeys[] = {
    "rate", "syncon", "syncnum", "syncden", "depth", "shape", "retrig", "atk", "hold", "dec",
    "sus", "rel", "glide", "macro", "thresh", "width", "gslew", "p1amt", "p2amt", "carry",
    "prob", "everyn", "lock", "scatter", "tilt", "grid", "timex", "p1x10", "p2x10",
};

juce::String slotParamPrefix (int slot)
{
    return "lfo" + juce::String (slot + 1) + "_";
}


// Sets a parameter's normalised value as one host gesture.
void setWithGesture (juce::RangedAudioParameter& param, float normalised)
{
    param.beginChangeGesture();
    param.setValueNotifyingHost (normalised);
    param.endChangeGesture();
}
} // namespace

void FenkAudioProcessor::flushParamsToState()
{
    // copyState writes every parameter's current value into the tree under
    // the parameter state's lock; the copy itself is not needed.
    (void) parameters.copyState();
}

bool FenkAudioProcessor::routeHasContent (int slot, int target) const noexcept
{
    if (! modEngine.isValidSlot (slot) || ! modEngine.isValidTarget (target))
        return false;
    return std::abs (modEngine.depth[(size_t) slot][(size_t) target]) > 1.0e-6f
        || modEngine.routeBypass[(size_t) slot][(size_t) target]
        || routeRemaps.hasRecord (slot, target);
}

void FenkAudioProcessor::resetModSlotSettings (int slot)
{
    resetModSlotRouting (slot);
}

void FenkAudioProcessor::setModSlotActive (int slot, bool active, juce::UndoManager* undo)
{
    if (! modEngine.isValidSlot (slot))
        return;
    if (! active && modEngine.active[(size_t) slot])
        resetModSlotSettings (slot);
    modEngine.active[(size_t) slot] = active;
    parameters.state.setProperty (lfoActiveKey (slot), active, undo);
}

int FenkAudioProcessor::syncModSlotActiveFromState()
{
    bool anyActive = false;
    for (int slot = 0; slot < modEngine.numSlots; ++slot)
    {
        const bool active = fenkstate::readSlotActiveFlag (parameters.state, slot);
        modEngine.active[(size_t) slot] = active;
        anyActive = anyActive || active;
    }
    if (! anyActive)
        modEngine.active[0] = true;

    // The state decides here; isFilter2Active would also trust a stale flag.
    filter2ActiveFlag = (bool) parameters.state.getProperty ("filter2Active", false);
    return pruneInactiveModRoutes();
}

int FenkAudioProcessor::pruneInactiveModRoutes()
{
    int cleared = 0;
    for (int slot = 0; slot < modEngine.numSlots; ++slot)
    {
        if (modEngine.active[(size_t) slot])
            continue;
        bool any = false;
        for (int t = 0; t < modEngine.numTargets && ! any; ++t)
            any = routeHasContent (slot, t);
        if (! any)
            continue;
        modEngine.clearSlotRoutes (slot);
        for (int t = 0; t < modEngine.numTargets; ++t)
            resetRouteRemap (slot, t);
        ++cleared;
    }

    if (! filter2ActiveFlag.load())
    {
        bool any = false;
        for (int slot = 0; slot < modEngine.numSlots; ++slot)
            for (int t = firstFilter2Target; t <= lastFilter2Target; ++t)
                if (routeHasContent (slot, t))
                {
                    modEngine.depth[(size_t) slot][(size_t) t] = 0.0f;
                    modEngine.routeBypass[(size_t) slot][(size_t) t] = false;
                    resetRouteRemap (slot, t);
                    any = true;
                }
        cleared += any ? 1 : 0;
    }

    if (cleared > 0)
    {
        // Routings that can no longer sound are not an edit of the user's:
        // the trees follow without an undo step.
        writeModRoutingsTree (parameters.state, nullptr);
        writeModRemapsTree (parameters.state, nullptr);
        wakeTableGenerator();
    }
    return cleared;
}

void FenkAudioProcessor::removeModSlot (int slot)
{
    // The last active slot stays.
    if (! modEngine.isValidSlot (slot) || ! modEngine.active[(size_t) slot] || countActiveModSlots() < 2)
        return;
    resetModSlot (slot, &undoManager);
}

void FenkAudioProcessor::clearModSlotRoutes (int slot)
{
    if (! modEngine.isValidSlot (slot))
        return;
    const int base = firstSlotTarget + targetsPerSlot * slot;
    const auto clearTarget = [this] (int target)
    {
        for (int s = 0; s < modEngine.numSlots; ++s)
        {
            modEngine.depth[(size_t) s][(size_t) target] = 0.0f;
            modEngine.routeBypass[(size_t) s][(size_t) target] = false;
        }
        clearTargetRemaps (target);
    };
    // rate .. p2amt and carry .. grid; the follower targets (fatk .. ffreq)
    // are left alone.
    for (int k = 0; k <= 13; ++k)
        clearTarget (base + k);
    for (int k = 18; k <= 23; ++k)
        clearTarget (base + k);
    clearTarget (firstSyncMultTarget + slot);
}

void FenkAudioProcessor::resetModSlot (int slot, juce::UndoManager* undo)
{
    if (! modEngine.isValidSlot (slot))
        return;

    const auto prefix = slotParamPrefix (slot);
    for (const auto* key : resetParamKeys)
        if (auto* param = parameters.getParameter (prefix + key))
            setWithGesture (*param, param->getDefaultValue());

    resetModSlotSettings (slot);
    clearModSlotRoutes (slot);

    auto& s = modEngine.slots[(size_t) slot];
    s.stepSequence = ModStepSequence();
    modEngine.resetSlotRuntime (slot);
    s.pachinko = talven::PachinkoSettings();
    modEngine.clearSlotHistory (slot);

    modShapes.msegText[(size_t) slot].clear();
    rebuildMsegTable (slot);

    s.msegPerVoice = false;
    s.msegTrigger = 0;
    s.msegAnchor = 0;
    s.syncMultSet = 0;
    s.syncMultSwitch = 0;
    // The domain follows the source's settings (PACHINKO and MSEG voicing are
    // back to global); the polarity stays the user's.
    s.perVoice = s.naturalPerVoice();

    modEngine.writeSlotProperties (parameters.state, undo);
    writeModRoutingsTree (parameters.state, undo);
    writeModRemapsTree (parameters.state, undo);
    writeModMsegsTree (parameters.state, undo);
    if (undo != nullptr)
        flushParamsToState();   // the parameter defaults join the same transaction

    setModSlotActive (slot, false, undo);
    wakeTableGenerator();
}

void FenkAudioProcessor::copyModSlot (int from, int to)
{
    if (from == to || ! modEngine.isValidSlot (from) || ! modEngine.isValidSlot (to))
        return;

    // Every slot parameter, the follower ones included.
    const auto fromPrefix = slotParamPrefix (from), toPrefix = slotParamPrefix (to);
    for (auto* p : getParameters())
    {
        auto* source = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (source == nullptr || ! source->getParameterID().startsWith (fromPrefix))
            continue;
        const auto id = toPrefix + source->getParameterID().substring (fromPrefix.length());
        if (auto* dest = parameters.getParameter (id))
            setWithGesture (*dest, source->getValue());
    }

    modEngine.slots[(size_t) to] = modEngine.slots[(size_t) from];
    modEngine.active[(size_t) to] = modEngine.active[(size_t) from];
    modEngine.bypassed[(size_t) to] = modEngine.bypassed[(size_t) from];
    modEngine.resetSlotRuntime (to);

    modShapes.msegText[(size_t) to] = modShapes.msegText[(size_t) from];
    rebuildMsegTable (to);

    for (int t = 0; t < modEngine.numTargets; ++t)
    {
        setModDepth (to, t, modEngine.depth[(size_t) from][(size_t) t]);
        modEngine.routeBypass[(size_t) to][(size_t) t] = modEngine.routeBypass[(size_t) from][(size_t) t].load();
        setRemapValueCurve (to, t, routeRemaps.valueCurveText (from, t));
        // A routing timed by its own slot stays self-timed.
        auto cfg = routeRemaps.timeSettings (from, t);
        if (cfg.timeSource == from)
            cfg.timeSource = to;
        setRouteTimeRemap (to, t, cfg);
    }

    modEngine.writeSlotProperties (parameters.state, &undoManager);
    writeModRoutingsTree (parameters.state, &undoManager);
    writeModRemapsTree (parameters.state, &undoManager);
    writeModMsegsTree (parameters.state, &undoManager);
    parameters.state.setProperty (lfoActiveKey (to), modEngine.active[(size_t) to].load(), &undoManager);
    // The bypass was copied too: without its property the next load would
    // bring the destination back unbypassed.
    const auto bypassKey = lfoBypassKey (to);
    if (modEngine.bypassed[(size_t) to] || parameters.state.hasProperty (bypassKey))
        parameters.state.setProperty (bypassKey, modEngine.bypassed[(size_t) to].load(), &undoManager);
    flushParamsToState();
}
