// What the processor does when parameters or the state tree change without
// it being called: new wavetables for engine-table parameters, the section
// flags that mirror root properties, and the modified mark of the preset.
// (The FX, POST and tuning state follow the tree through their own
// listeners.)
#include "processor/FenkAudioProcessor.h"

#include "library/FenkUserSettings.h"
#include "processor/FenkProcessWide.h"

const juce::StringArray& FenkAudioProcessor::engineTableParameterIds()
{
    static const juce::StringArray ids = []
    {
        juce::StringArray list;
        for (const auto* id : { "bright", "soft", "full", "jag", "warp", "stretch", "drive", "formant",
                                "shape", "shape2", "shapeinf", "pw", "crush", "cycle", "cyclekey", "weight" })
        {
            list.add (id);
            list.add (juce::String (id) + "_b");
        }
        list.addArray ({ "engmode", "curve", "detail", "random", "seed", "glide", "hb_amt", "hb_width",
                         "hb_pos1", "hb_gain1", "hb_pos2", "hb_gain2", "hb_pos3", "hb_gain3", "morphblur" });
        return list;
    }();
    return ids;
}

void FenkAudioProcessor::addEngineTableListeners()
{
    for (const auto& id : engineTableParameterIds())
        if (parameters.getParameter (id) != nullptr)
            parameters.addParameterListener (id, this);
}

void FenkAudioProcessor::removeEngineTableListeners()
{
    for (const auto& id : engineTableParameterIds())
        if (parameters.getParameter (id) != nullptr)
            parameters.removeParameterListener (id, this);
}

// Any thread that changes a parameter (the audio thread for automation): only
// atomics are touched and the generator's wake never blocks.
void FenkAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == "morphblur")
    {
        // BLUR changes the tables only when it crosses 0 or 0.3.
        const bool above03 = newValue > 0.3f, aboveZero = newValue > 0.0f;
        if (above03 == voiceEngine.morphBlurAbove03.load() && aboveZero == voiceEngine.morphBlurAboveZero.load())
            return;
        voiceEngine.morphBlurAbove03 = above03;
        voiceEngine.morphBlurAboveZero = aboveZero;
    }
    tableGenerator.requestRegeneration();
}

void FenkAudioProcessor::PresetDirtyParamListener::parameterChanged (const juce::String&, float)
{
    if (owner != nullptr)
        owner->restState.parameterChanges.fetch_add (1, std::memory_order_acq_rel);
    if (owner != nullptr && owner->marksPresetDirty())
        owner->presetEdit.presetDirty = true;
}

//==============================================================================
// State tree callbacks: message thread (editor, undo, state load). Each
// counts the change (stateChanges) after what it stores itself, so that a
// quiet block never keeps a result the change may alter.
namespace
{
// The section switches whose engine flag follows its root property at once,
// whoever sets it (an undo, a redo, a state load, a section setter). The FX
// and POST master bypasses and the tuning keys have followers of their own.
std::atomic<bool>* sectionFlagFor (FenkAudioProcessor& p, const juce::Identifier& property)
{
    auto& f = p.sectionFlags;
    static const juce::Identifier filterBypass ("filterBypass"), fmBypass ("fmBypass"),
        filter2Active ("filter2Active"), filter1Bypass ("filter1Bypass"), filter2Bypass ("filter2Bypass"),
        ampEnvBypass ("ampEnvBypass"), modMasterBypass ("modMasterBypass"), unisonBypass ("unisonBypass");
    if (property == filterBypass) return &f.filterBypassed;
    if (property == fmBypass) return &f.fmBypassed;
    if (property == filter2Active) return &p.filter2ActiveFlag;
    if (property == filter1Bypass) return &f.filter1Bypassed;
    if (property == filter2Bypass) return &f.filter2Bypassed;
    if (property == ampEnvBypass) return &f.ampEnvBypassed;
    if (property == modMasterBypass) return &f.modMasterBypassed;
    if (property == unisonBypass) return &f.unisonBypassed;
    return nullptr;
}
} // namespace

void FenkAudioProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == parameters.state)
        if (auto* flag = sectionFlagFor (*this, property))
            flag->store ((bool) tree.getProperty (property, false));
    restState.stateChanges.fetch_add (1, std::memory_order_acq_rel);
    // A parameter's value in the tree is not what a save gives: the save
    // reads the parameters themselves.
    static const juce::Identifier paramType ("PARAM"), valueKey ("value");
    if (! (tree.hasType (paramType) && property == valueKey))
        noteHostStateChange();

    notePendingUndoNameUsed();
    if (! marksPresetDirty())
        return;

    if (tree == parameters.state)
        for (const auto* key : uiStateKeys)
            if (property.toString() == key)
                return;   // the editor's look is no change of the sound

    presetEdit.presetDirty = true;
}

namespace
{
bool isPlayStateChild (const juce::ValueTree& child)
{
    return child.hasType ("playSlots") || child.hasType ("playPattern");
}
} // namespace

void FenkAudioProcessor::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    restState.stateChanges.fetch_add (1, std::memory_order_acq_rel);
    noteHostStateChange();
    notePendingUndoNameUsed();
    if (undoManager.isPerformingUndoRedo() && isPlayStateChild (child))
        playRuntime.playStateReloadPending = true;
    if (marksPresetDirty())
        presetEdit.presetDirty = true;
}

void FenkAudioProcessor::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    restState.stateChanges.fetch_add (1, std::memory_order_acq_rel);
    noteHostStateChange();
    notePendingUndoNameUsed();
    if (undoManager.isPerformingUndoRedo() && isPlayStateChild (child))
        playRuntime.playStateReloadPending = true;
    if (marksPresetDirty())
        presetEdit.presetDirty = true;
}

void FenkAudioProcessor::valueTreeChildOrderChanged (juce::ValueTree&, int, int)
{
    restState.stateChanges.fetch_add (1, std::memory_order_acq_rel);
    noteHostStateChange();
    if (marksPresetDirty())
        presetEdit.presetDirty = true;
}

// The state tree was replaced (a host restore): the section switches follow
// the new tree. The FX rack and the POST section reload their keys, the FX
// order as an initial load, through their own listeners.
void FenkAudioProcessor::valueTreeRedirected (juce::ValueTree& tree)
{
    if (tree == parameters.state)
    {
        loadSectionBypassFlags();
        sectionFlags.ampEnvBypassed = (bool) tree.getProperty ("ampEnvBypass", false);
        sectionFlags.modMasterBypassed = (bool) tree.getProperty ("modMasterBypass", false);
        sectionFlags.unisonBypassed = (bool) tree.getProperty ("unisonBypass", false);
    }
    restState.stateChanges.fetch_add (1, std::memory_order_acq_rel);
}

