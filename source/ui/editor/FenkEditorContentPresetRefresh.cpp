// FenkEditorContent: the editor's re-read after a whole-state change it did
// not make through its own controls (undo and redo of load steps, loads,
// section applies): the identity an undo left, the MOD tabs and the focused
// slot, and the PLAY lock warning. Message thread.
#include "ui/editor/FenkEditorContent.h"

#include "library/FenkPresetFile.h"
#include "library/FenkXmlFile.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/dialogs/FenkDialogs.h"
#include "ui/modulation/FenkModTargetMenu.h"

void FenkEditorContent::wirePresetOperations()
{
    headerActions.refreshAfterStateChange = [this] { refreshAfterStateChange(); };
    headerActions.showPresetSaveDialog = [this] (bool prefilled) { showPresetSaveDialog (prefilled); };
}

void FenkEditorContent::applyLoadIdentity (const FenkLoadIdentity& identity)
{
    processor.patchSession.applyIdentity (identity);
    processor.patchSession.changed();
    if ((identity.abSlot == 0 || identity.abSlot == 1) && presetBrowser != nullptr)
    {
        presetBrowser->content.slotAButton.setToggleState (abCompare.currentIsA, juce::dontSendNotification);
        presetBrowser->content.slotBButton.setToggleState (! abCompare.currentIsA, juce::dontSendNotification);
    }
    // The processor's undo restores the source reference, not the embedded
    // bytes: those are read again from the preset file.
    const juce::File file (juce::File::isAbsolutePath (identity.presetPath) ? juce::File (identity.presetPath)
                                                                            : juce::File());
    if (identity.sourceKind.isNotEmpty() && identity.meta.hasSourceFile && file.existsAsFile())
        if (const auto xml = fenkfiles::parseXmlFile (file))
            if (fenkpresetfile::SourceCopy copy; fenkpresetfile::readSourceCopy (*xml, copy))
                processor.setSourceFileData (copy.data.getData(), copy.data.getSize(), copy.name);
    refreshPresetName();
    refreshBrowserPresetPath();
}

void FenkEditorContent::refreshAfterStateChange()
{
    // An undo sets each parameter from its stored real value, which a skewed
    // range may not give back bit for bit: the tree takes the parameters'
    // own values now, or the next flush would record that difference as a
    // step of its own and the next undo would take back only it.
    {
        const FenkScopedLoadingFlag loading (processor.presetEdit);
        processor.syncParamTreeNoUndo();
    }
    if (auto pending = processor.takePendingLoadIdentity())
    {
        applyLoadIdentity (*pending);
        refreshAfterRestore();
        return;
    }
    processor.syncEngineFromState();
    refreshModSlotViews();
    repaint();
}

void FenkEditorContent::refreshAfterRestore()
{
    refreshModSlotViews();
    processor.patchSession.abandonBrowserAudition();
    processor.patchSession.changed();
    if (presetBrowser != nullptr && presetBrowser->isVisible())
        takeBrowseBaseline();
    repaint();
}

void FenkEditorContent::followPatchSession()
{
    if (processor.patchSession.changeCount() != shownPatchSessionChange)
        showPatchSession();
}

void FenkEditorContent::showPatchSession()
{
    shownPatchSessionChange = processor.patchSession.changeCount();
    refreshPresetName();
    refreshFavoriteStar();
    if (presetBrowser == nullptr)
        return;
    presetBrowser->content.slotAButton.setToggleState (abCompare.currentIsA, juce::dontSendNotification);
    presetBrowser->content.slotBButton.setToggleState (! abCompare.currentIsA, juce::dontSendNotification);
    presetBrowser->setSectionAudition (sectionAudition.active, sectionAudition.active ? sectionAudition.path
                                                                                      : juce::String());
    refreshBrowserPresetPath();
}

int FenkEditorContent::modSlotToKeepFocused() const
{
    const int slot = nearestActiveModSlot (juce::jlimit (0, 11, modView.focusedModSlot));
    return processor.isModSlotActive (slot) ? slot : 0;
}

void FenkEditorContent::refreshModSlotViews()
{
    modSlots.forEachMade ([this] (int s, ModSlotUI& m) {
        if (! m.titleLabel.isBeingEdited())
            m.titleLabel.setText (modSlotDisplayName (&processor, s), juce::dontSendNotification);
    });
    modView.temporaryModSlot = -1;
    focusModSlot (modSlotToKeepFocused());
    refreshModSlotControls (modView.focusedModSlot);
    for (auto* overlay : { &modOverlay, &drawerModOverlay, &popupModOverlay })
        overlay->repaint();
    repaint();
}

juce::String FenkEditorContent::playModSlotLabel (const juce::ValueTree& tree, int slot)
{
    const auto n = juce::String (slot + 1);
    auto name = tree.getProperty ("lfo" + n + "Name").toString();
    if (name.isEmpty())
        name = "MOD " + n;
    static const char* const lanes[] = { "TIMBRE A", "TIMBRE B", "VELOCITY", "ACCENT", "HARMONIC" };
    const int lane = (int) tree.getProperty ("lfo" + n + "PlayOutput", 0);
    return name + " (PLAY " + (lane >= 0 && lane < 5 ? lanes[lane] : "PLAY") + ")";
}

juce::String FenkEditorContent::playLockWarningText (const juce::ValueTree& tree, const std::vector<int>& droppedSlots)
{
    juce::StringArray labels;
    for (const int slot : droppedSlots)
        labels.add (playModSlotLabel (tree, slot));
    return "PLAY is locked, but this preset uses all 12 MOD slots. Not kept: " + labels.joinIntoString (", ") + ".";
}

void FenkEditorContent::showPlayLockWarning (const juce::ValueTree& tree, const std::vector<int>& droppedSlots)
{
    if (droppedSlots.empty())
        return;
    FenkDialogs::fenkShowMessage (dialogParent(), juce::MessageBoxIconType::NoIcon, "PLAY MOD SLOTS",
                                  playLockWarningText (tree, droppedSlots));
}
