// The PLAY sequencer's SYNC MULT rows of the rate menu: the multiplier range
// (steps) and the point at which a modulated multiplier takes effect. The
// settings live in the mod engine and are written into the state tree as slot
// properties, so each choice is one named undo step. Message thread.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "processor/FenkTempoSync.h"
#include "state/FenkModTargetTable.h"

namespace
{
// Row layout: 0..2 steps, 3..6 switch points, 7 the shared SHOW LIVE RESULT.
constexpr int firstSwitchRow = 3, showLiveRow = 7;
// The first switch row is the default point (STEP) and is stored as 0, so the
// default can change later without touching saved settings.
constexpr int switchValues[4] = { 0, 2, 3, 4 };
} // namespace

std::vector<fenkassign::ExtraItem> FenkEditorContent::playSyncMultMenuRows() const
{
    const int steps = processor.modEngine.playSyncMultSet;
    const int stored = processor.modEngine.playSyncMultSwitch;
    // 0 (the default) and anything not offered by the menu show as STEP.
    const int shown = stored >= 2 && stored <= 4 ? stored : 1;
    return {
        { "x1/4 TO x4 (DEFAULT)", steps != 1 && steps != 2, true, "SYNC MULT STEPS" },
        { "x1/2 TO x2", steps == 1, true, "SYNC MULT STEPS" },
        { "x1/8 TO x8", steps == 2, true, "SYNC MULT STEPS" },
        { "STEP (DEFAULT)", shown == 1, true, "SWITCH AT" },
        { "BEAT", shown == 2, true, "SWITCH AT" },
        { "BAR", shown == 3, true, "SWITCH AT" },
        { "PATTERN", shown == 4, true, "SWITCH AT" },
        { "SHOW LIVE RESULT", settingsFlags.syncMultShowLive, true, {} },
    };
}

void FenkEditorContent::applyPlaySyncMult (int row)
{
    if (row < 0 || row > showLiveRow)
        return;
    auto& p = processor;
    auto* undo = &p.undoManager;
    if (row < firstSwitchRow)
    {
        p.beginUndoStep (undo, "Set PLAY Sync Mult Steps");
        p.setPlaySyncMultSet (row);
        p.endUndoStep (undo);
    }
    else if (row < showLiveRow)
    {
        p.beginUndoStep (undo, "Set PLAY Sync Mult Switch");
        p.setPlaySyncMultSwitch (switchValues[row - firstSwitchRow]);
        p.endUndoStep (undo);
    }
    else
    {
        settingsFlags.syncMultShowLive = ! settingsFlags.syncMultShowLive;
        p.userSettings.setValue ("syncMultShowLive", settingsFlags.syncMultShowLive);
        refreshModSyncDisplays();
    }
    modOverlay.repaint();
}

//==============================================================================
// The live result

void FenkEditorContent::refreshPlaySyncCaption()
{
    juce::String name, division;
    bool pending = false;
    if (settingsFlags.syncMultShowLive && playSyncMultLive (name, division, pending))
        playSyncCaption.setParts (name, division, pending);
    else
        playSyncCaption.setParts ({}, {}, false);
}
