// FenkEditorContent: knob ranges switched from the knob menu and the texts
// that follow them: envelope times under their x10 switch, PROC SCALE
// amounts under theirs, the gain position and the PLAY shift mode. The
// switches are polled each refresh tick, so the texts follow any source
// (menu, undo, preset load, automation); an unchanged poll only compares.
// Message thread only.

#include "ui/editor/FenkEditorContent.h"

#include "modulation/FenkEnvTime.h"
#include "modulation/FenkPlayParamMirror.h"
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkModParamIds.h"
#include "ui/editor/FenkKnobValueTexts.h"

namespace
{
juce::String slotId (int slot, const char* key) { return "lfo" + juce::String (slot + 1) + key; }

// Makes a named step of a choice that changed nothing (the shift mode chosen
// again): undoing it does nothing.
struct UnchangedChoice : juce::UndoableAction
{
    bool perform() override { return true; }
    bool undo() override { return true; }
};
} // namespace

//==============================================================================
std::vector<std::pair<juce::Slider*, juce::String>> FenkEditorContent::envTimeKnobs()
{
    std::vector<std::pair<juce::Slider*, juce::String>> knobs;
    for (int i : { 0, 1, 3 })
        knobs.push_back ({ &ampKnobs[(size_t) i].knob, "aenvtimex" });
    for (size_t f = 0; f < filterPanels.size(); ++f)
        for (int i : { 0, 1, 3 })
            knobs.push_back ({ &filterPanels[f].env[(size_t) i].knob, f == 0 ? "fenvtimex" : "f2_fenvtimex" });
    modSlots.forEachMade ([&] (int s, ModSlotUI& m) {
        for (auto& knob : modSlotEnvTimeKnobs (s, m))
            knobs.push_back (knob);
    });
    return knobs;
}

std::vector<std::pair<juce::Slider*, juce::String>> FenkEditorContent::modSlotEnvTimeKnobs (int s, ModSlotUI& m)
{
    std::vector<std::pair<juce::Slider*, juce::String>> knobs;
    for (int i : { 0, 1, 2, 4 })   // ATK, HLD, DEC, REL
        knobs.push_back ({ &m.envKnobs[(size_t) i], slotId (s, "_timex") });
    return knobs;
}

void FenkEditorContent::installEnvTimeText()
{
    for (auto& [knob, switchId] : envTimeKnobs())
        installEnvTimeText (*knob, switchId);
    knobTextState.envTimeTextsInstalled = true;
    knobTextState.envX10Mirror = -1;
    pollTimeX10Switches();
}

void FenkEditorContent::installEnvTimeText (juce::Slider& knob, const juce::String& switchId)
{
    auto* p = &processor;
    knob.textFromValueFunction = [p, switchId] (double v) {
        return fenkknobtext::formatTimeX10 ((float) v, (float) p->timeMultiplierOf (switchId));
    };
    knob.valueFromTextFunction = [p, switchId] (const juce::String& t) {
        return (double) fenkknobtext::parseTimeTextSeconds (t) / (double) p->timeMultiplierOf (switchId);
    };
    // Fresh hooks each time: wrapping twice would curve twice.
    wrapKnobTextForCurve (knob, true);
    knob.updateText();
}

void FenkEditorContent::pollTimeX10Switches()
{
    // Through the processor's raw-value table: no lookup by ID per tick.
    const auto& cache = processor.paramCache;
    auto on = [] (const std::atomic<float>* v) { return v != nullptr && v->load (std::memory_order_relaxed) > 0.5f; };
    juce::int32 proc = 0;
    for (int s = 0; s < 12; ++s)
        for (int k = 0; k < 2; ++k)
            if (on (cache.slot (s, k == 0 ? FenkParamCache::Slot::p1x10 : FenkParamCache::Slot::p2x10)))
                proc |= 1 << (2 * s + k);
    if (proc != knobTextState.procX10Mirror)
    {
        knobTextState.procX10Mirror = proc;
        modSlots.forEachMade ([] (int, ModSlotUI& m) {
            for (auto* k : { &m.proc1AmtKnob, &m.proc2AmtKnob })
            {
                k->updateText();
                k->repaint();
            }
        });
    }

    juce::int32 env = 0;
    if (on (cache.get (FenkParamCache::aenvtimex))) env |= 1;
    if (on (cache.get (FenkParamCache::fenvtimex))) env |= 2;
    if (on (cache.get (FenkParamCache::f2_fenvtimex))) env |= 4;
    for (int s = 0; s < 12; ++s)
        if (on (cache.slot (s, FenkParamCache::Slot::timex)))
            env |= 1 << (3 + s);
    if (env == knobTextState.envX10Mirror)
        return;
    knobTextState.envX10Mirror = env;
    for (auto& [knob, switchId] : envTimeKnobs())
    {
        knob->updateText();
        knob->repaint();
    }
    repaintFilterEnvDisplays();
    ampEnvDisplay.repaint();
    modDisplay.repaint();
}

void FenkEditorContent::setSwitchParam (const juce::String& id, int state, const juce::String& undoName)
{
    auto* param = processor.parameters.getParameter (id);
    if (param == nullptr)
        return;
    const float target = state > 0 ? 1.0f : 0.0f;
    if (std::abs (param->getValue() - target) <= 1.0e-6f)
        return;
    // Values still waiting for the framework's timer belong to the step
    // before this one.
    processor.flushParamsToState();
    processor.undoManager.beginNewTransaction (undoName);
    param->beginChangeGesture();
    param->setValueNotifyingHost (target);
    param->endChangeGesture();
    // The framework copies values into the tree from a timer: into this step now.
    processor.flushParamsToState();
}

//==============================================================================
// PLAY shift mode

bool FenkEditorContent::playShiftModeIsDegrees() const
{
    // The PLAY controls may show a stored slot: its setting, else the parameter.
    return playSlotBinder.valueFor (FenkParamCache::play_shiftmode) > 0.5f;
}

void FenkEditorContent::setupShiftKnobText()
{
    auto* self = this;
    playKnobs[playKnobShift].knob.textFromValueFunction = [self] (double v) {
        return fenkknobtext::shiftKnobText (v, self->playShiftModeIsDegrees(), false);
    };
    playKnobs[playKnobTranspose].knob.textFromValueFunction = [self] (double v) {
        return fenkknobtext::shiftKnobText (v, self->playShiftModeIsDegrees(), true);
    };
    knobTextState.shiftModeMirror = -1;
    refreshShiftKnobTexts();
}

void FenkEditorContent::refreshShiftKnobTexts()
{
    const juce::int32 m = playShiftModeIsDegrees() ? 1 : 0;
    if (m == knobTextState.shiftModeMirror)
        return;
    knobTextState.shiftModeMirror = m;
    for (auto i : { playKnobShift, playKnobTranspose })
    {
        playKnobs[(size_t) i].knob.updateText();
        playKnobs[(size_t) i].knob.repaint();
    }
}

void FenkEditorContent::setPlayShiftMode (bool scaleDegrees)
{
    const float v = scaleDegrees ? 1.0f : 0.0f;
    const int slot = playSlotBinder.getEditSlot();
    if (slot < 0)
    {
        // On the parameters the step is recorded even when unchanged.
        if (auto* param = processor.parameters.getParameter ("play_shiftmode"))
        {
            const float target = param->convertTo0to1 (v);
            const bool unchanged = std::abs (param->getValue() - target) <= 1.0e-6f;
            processor.flushParamsToState();
            processor.undoManager.beginNewTransaction ("PLAY SHIFT MODE");
            param->beginChangeGesture();
            param->setValueNotifyingHost (target);
            param->endChangeGesture();
            processor.flushParamsToState();
            if (unchanged)
                processor.undoManager.perform (new UnchangedChoice());
            processor.undoManager.beginNewTransaction();
        }
    }
    else
    {
        auto data = processor.getPlaySlotData (slot);
        if (applyPlaySetting (data.settings, "play_shiftmode", v))
            processor.storePlaySlotData (slot, data, &processor.undoManager);
    }
    refreshShiftKnobTexts();
}

//==============================================================================
void FenkEditorContent::setUpKnobMenus()
{
    installEnvTimeText();
    setupShiftKnobText();
    for (auto* overlay : { &modOverlay, &drawerModOverlay, &popupModOverlay })
        wireModOverlayCommon (*overlay);
    setUpAirColorPopup();
}
