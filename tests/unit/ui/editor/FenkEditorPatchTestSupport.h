#pragma once

// Helpers of the whole-patch operation tests (stepping, mutations, section
// presets, reset, deletion, re-analysis, randomizers).
#include "FenkEditorTestSupport.h"
#include "ui/dialogs/FenkDialogs.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <vector>

namespace fenkpatchtest
{
// A real button press: triggerClick posts it, the message loop delivers it.
inline void click (juce::Button& button)
{
    button.triggerClick();
    fenkuitest::pumpFor (20);
}

inline FenkDialogs::Alert* newestAlert()
{
    return FenkDialogs::openAlerts().empty() ? nullptr : FenkDialogs::openAlerts().back();
}

inline void dismissAlerts()
{
    for (auto* alert : std::vector<FenkDialogs::Alert*> (FenkDialogs::openAlerts()))
        alert->exitModalState (0);
    fenkuitest::pumpFor (30);
}

// One named undo step "Edit" setting the parameter, as a knob gesture does.
inline void recordEdit (FenkAudioProcessor& p, const juce::String& id, float value)
{
    p.setPendingUndoName ("Edit");
    auto* param = p.parameters.getParameter (id);
    param->beginChangeGesture();
    param->setValueNotifyingHost (value);
    param->endChangeGesture();
    p.flushParamsToState();
    p.undoManager.beginNewTransaction();
}
} // namespace fenkpatchtest
