// FILTER 2 as an optional section (add, remove, reset, copy settings between
// the two filters) and the section bypass setters. Each operation changes
// parameters, flags and state properties together, recorded with one undo
// manager, so that the caller's transaction undoes all of it. Message thread;
// the audio thread reads the flags once per block.
#include "processor/FenkAudioProcessor.h"

#include "state/FenkModTargetTable.h"
#include "state/FenkStateKeys.h"

#include <cmath>

namespace
{
// The FILTER 2 routing targets: f2_cutoff .. f2_frelease, then f2_on.
constexpr int firstFilter2RouteTarget = 484, lastFilter2RouteTarget = 491, filter2OnTarget = 512;

// The filter keys copied between the filters (FILTER 2's ID is "f2_" + key).
const char* const filterCopyKeys[] = {
    "filttype", "cutoff", "resonance", "filtenv", "keytrack", "keytrack_anchor", "filtslope", "filtstages",
    "filtshift", "fattack", "fdecay", "fsustain", "frelease", "fenvtimex", "filtreso_material", "filtreso_modes",
    "filtreso_inharm", "filtreso_damp", "filtreso_pos", "filtreso_excite", "filtreso_spread", "filtreso_mix",
    "filtreso_autogain", "filtreso_gain",
};

// One host gesture: begin, set and notify, end.
void setAsGesture (juce::RangedAudioParameter& param, float normalised)
{
    param.beginChangeGesture();
    param.setValueNotifyingHost (normalised);
    param.endChangeGesture();
}

// The atomic serves the audio thread and the property serves the saved state. Only the property
// change is recorded with `undo`; the atomic is set directly. With an invalid tree the flag still
// changes and no property is written.
void storeFlag (juce::AudioProcessorValueTreeState& parameters, std::atomic<bool>& flag, const char* key, bool value,
                juce::UndoManager* undo)
{
    flag.exchange (value);
    if (parameters.state.isValid())
        parameters.state.setProperty (key, value, undo);
}
} // namespace

//==============================================================================
void FenkAudioProcessor::setFilter2Bypass (bool bypassed, juce::UndoManager* undo)
{
    storeFlag (parameters, sectionFlags.filter2Bypassed, "filter2Bypass", bypassed, undo);
}

void FenkAudioProcessor::setFilter1Bypass (bool bypassed, juce::UndoManager* undo)
{
    storeFlag (parameters, sectionFlags.filter1Bypassed, "filter1Bypass", bypassed, undo);
}

void FenkAudioProcessor::setFilterBypass (bool bypassed, juce::UndoManager* undo)
{
    storeFlag (parameters, sectionFlags.filterBypassed, "filterBypass", bypassed, undo);
}

void FenkAudioProcessor::setFmBypass (bool bypassed, juce::UndoManager* undo)
{
    storeFlag (parameters, sectionFlags.fmBypassed, "fmBypass", bypassed, undo);
}

void FenkAudioProcessor::setAmpEnvBypass (bool bypassed, juce::UndoManager* undo)
{
    storeFlag (parameters, sectionFlags.ampEnvBypassed, "ampEnvBypass", bypassed, undo);
}

// True when either the flag or the saved property says so; a missing property counts as off.
// removeFilter2 relies on this wider test, while addFilter2 and copyFilterSettings ask the flag
// alone.
bool FenkAudioProcessor::isFilter2Active() const
{
    static const juce::Identifier key ("filter2Active");   // made once: the editor's tick asks often
    return filter2ActiveFlag.load() || (bool) parameters.state.getProperty (key, false);
}

//==============================================================================
void FenkAudioProcessor::addFilter2()
{
    if (filter2ActiveFlag.load())
        return;
    // Activation comes last, once the parameters are at their defaults and the bypass is off, so
    // FILTER 2 does not become active with settings left from earlier use.
    resetFilter2Params (&undoManager);
    setFilter2Bypass (false, &undoManager);
    setFilter2Active (true, &undoManager);
}

void FenkAudioProcessor::removeFilter2()
{
    removeFilter2 (&undoManager);
}

void FenkAudioProcessor::removeFilter2 (juce::UndoManager* undo)
{
    if (! isFilter2Active())
        return;
    // The active state is cleared last, after the settings, bypass and routes. Every call gets the
    // caller's `undo`, so a removal can form part of a larger step.
    resetFilter2Params (undo);
    setFilter2Bypass (false, undo);
    removeFilter2Routes (undo);
    setFilter2Active (false, undo);
}

void FenkAudioProcessor::resetFilter2Params (juce::UndoManager* undo)
{
    for (const auto& id : filter2ParamIds())
        if (auto* param = parameters.getParameter (id))
        {
            // Both values are normalised, 0 to 1. A parameter within 1e-7 of its default gets no
            // gesture, so the host is not told of a change that did not happen.
            const float def = param->getDefaultValue();
            if (std::abs (param->getValue() - def) > 1.0e-7f)
                setAsGesture (*param, def);
        }

    // The envelope's curve types and bends are not among the parameters reset above, so they are
    // reset here and written to the tree, which is the only place `undo` is used.
    auto& shape = modShapes.filter2Env;
    shape.curveTypes = { 1, 1, 1 };
    shape.bends = { 0.0f, 0.0f, 0.0f };
    writeModEnvShapesTree (parameters.state, undo);
}

void FenkAudioProcessor::removeFilter2Routes (juce::UndoManager* undo)
{
    bool routesChanged = false;
    // Wipes one slot-to-target route in the engine and its remaps, and notes in routesChanged
    // whether there was anything to wipe.
    auto clearRoute = [&] (int slot, int target)
    {
        const auto s = (size_t) slot, t = (size_t) target;
        const auto& time = routeRemaps.timeSettings (slot, target);
        const bool hasValueRemap = routeRemaps.valueCurveText (slot, target).isNotEmpty();
        // This must be worked out before the lines below, since they erase what it reads. The
        // absolute value makes a depth of -0.3 count like 0.3, and a route of zero depth still
        // counts when it is bypassed or carries a value or time remap.
        const bool changed = std::abs (modEngine.depth[s][t]) > 0.000001f || modEngine.routeBypass[s][t]
                          || hasValueRemap || time.timeOn || time.curveText.isNotEmpty();
        routesChanged = routesChanged || changed;
        modEngine.depth[s][t] = 0.0f;
        modEngine.routeBypass[s][t] = false;
        resetRouteRemap (slot, target);
    };
    for (int slot = 0; slot < modEngine.numSlots; ++slot)
    {
        for (int t = firstFilter2RouteTarget; t <= lastFilter2RouteTarget; ++t)
            clearRoute (slot, t);
        // f2_on sits at 512, apart from the run 484 to 491, so it needs a call of its own.
        clearRoute (slot, filter2OnTarget);
    }

    bool edgesCleared = false;
    for (int slot = 0; slot < FenkModShapes::numSlots; ++slot)
        for (int edge = 0; edge < FenkModShapes::padEdges; ++edge)
            if (fenkmodtargets::isFilter2ModTarget (modShapes.xyPadTargets[slot][edge]))
            {
                // -1 leaves the pad edge without a target, and its direction goes back to
                // positive.
                modShapes.xyPadTargets[slot][edge] = -1;
                modShapes.xyPadEdgePositive[slot][edge] = true;
                edgesCleared = true;
            }

    // Each tree is written only if its data changed, so removing a FILTER 2 that had no routes or
    // pad edges adds no such writes to the undo step.
    if (routesChanged)
    {
        writeModRoutingsTree (parameters.state, undo);
        writeModRemapsTree (parameters.state, undo);
    }
    if (edgesCleared)
        writeModXyPadsTree (parameters.state, undo);
}

void FenkAudioProcessor::copyFilterSettings (int from, int to)
{
    // Index 0 is FILTER 1 and 1 is FILTER 2. Copying a filter onto itself, an index outside 0..1
    // or a FILTER 2 whose flag is off does nothing.
    if (from == to || from < 0 || from > 1 || to < 0 || to > 1 || ! filter2ActiveFlag.load())
        return;

    for (const auto* key : filterCopyKeys)
    {
        auto* source = parameters.getParameter (filterParamId (from == 1, key));
        auto* destination = parameters.getParameter (filterParamId (to == 1, key));
        // The normalised value is copied, so the two filters show the same setting only while both
        // parameters of a key have the same range.
        if (source != nullptr && destination != nullptr)
            setAsGesture (*destination, source->getValue());
    }

    const auto& a = from == 0 ? modShapes.filterEnv : modShapes.filter2Env;
    auto& b = to == 0 ? modShapes.filterEnv : modShapes.filter2Env;
    b.curveTypes = a.curveTypes;
    // A bend is limited to -1..1, so 1.7 becomes 1.0. NaN would pass through jlimit unchanged, so
    // any value that is not finite becomes 0 instead.
    for (size_t i = 0; i < b.bends.size(); ++i)
        b.bends[i] = std::isfinite (a.bends[i]) ? juce::jlimit (-1.0f, 1.0f, a.bends[i].load()) : 0.0f;
    writeModEnvShapesTree (parameters.state, &undoManager);
}
