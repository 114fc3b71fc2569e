// The preset browser's wiring in the editor: opening it, what its requests
// do to the patch (audition loads and the browse baseline, A/B compare,
// sections, deletion) and the state the editor pushes into it.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkPatchOperations.h"
#include "ui/browser/FenkPresetBrowser.h"

// The noun follows the count: 1 gives "CLEAR 1 SLOT FIRST", 3 gives "CLEAR 3 SLOTS FIRST".
juce::String fenkAppendRefusalText (int missingSlots)
{
    return "CLEAR " + juce::String (missingSlots) + " SLOT" + (missingSlots == 1 ? "" : "S") + " FIRST";
}

void FenkEditorContent::wirePresetBrowserOpener()
{
    headerActions.openPresetBrowser = [this] { openPresetBrowser(); };
    wirePresetOperations();       // load and save hooks (FenkEditorContentPresetRefresh.cpp)
    wireWholePatchOperations();   // stepping, star, DEL, RESET, RAND (FenkEditorContentPresetStep.cpp)
}

// The window is created and wired on the first call and reused afterwards. State that may have
// changed since it was last shown (locks, A/B side, preset path, section audition) is therefore
// pushed in on each call, outside the creation block.
void FenkEditorContent::openPresetBrowser()
{
    if (presetBrowser == nullptr)
    {
        presetBrowser = std::make_unique<FenkPresetBrowser>();
        presetBrowser->processor = &processor;
        presetBrowser->content.attach (&processor);
        wirePresetBrowser();
        if (&getLookAndFeel() != &presetBrowser->getLookAndFeel())
            presetBrowser->setLookAndFeel (&getLookAndFeel());
    }

    presetBrowser->setLockToggles ((int) processor.presetEdit.presetLockMask.load());
    // The two toggles always show opposite states. They are set without notification because this
    // only mirrors the current side and must not act like a click that switches it.
    presetBrowser->content.slotAButton.setToggleState (abCompare.currentIsA, juce::dontSendNotification);
    presetBrowser->content.slotBButton.setToggleState (! abCompare.currentIsA, juce::dontSendNotification);
    // Auditions an earlier window of this patch left running keep the point
    // they return to.
    if (! browserAudition.active)
        takeBrowseBaseline();

    // Without a parent the content's own screen bounds are used, and showFor() gets a null owner
    // as its last argument.
    auto* owner = getParentComponent() != nullptr ? getParentComponent() : static_cast<juce::Component*> (this);
    presetBrowser->showFor (owner->getScreenBounds(), presetsDir(), presetLibrary.loadedPresetPath,
                            getParentComponent() != nullptr ? owner : nullptr);
    presetBrowser->setSectionAudition (sectionAudition.active, sectionAudition.path);
}

void FenkEditorContent::wirePresetBrowser()
{
    // The window is the content's and goes before it: the callbacks may hold `this`.
    presetBrowser->onClosed = [this]
    {
        // The section and mutation auditions end first and the browse baseline is restored last,
        // so ending an audition cannot overwrite what the restore put back.
        endSectionAudition();
        endMutationAudition();
        restoreBrowseBaseline();
        resized();
    };
    auto& b = presetBrowser->content;
    b.onLoadPreset = [this] (const PresetEntry& entry, bool audition) { browserLoadPreset (entry, audition); };
    b.getLoadedPresetMeta = [this] { return presetLibrary.loadedPresetMeta; };
    b.onEditPresetInfo = [this] (const PresetEntry&) { showPresetSaveDialog (true); };
    b.onReanalyzePreset = [this] (const PresetEntry& entry) { reanalyzePreset (entry); };
    b.onDeletePreset = [this] (const PresetEntry& entry) { confirmDeletePresetEntry (entry); };
    b.onFavoritesChanged = [this] { refreshFavoriteStar(); };
    b.onPresetFileMoved = [this] (const juce::File& from, const juce::File& to) { followPresetRename (from, to); };
    b.onInitPatch = [this] { resetPatch(); };
    b.onRevertPreset = [this] { revertToSaved(); };
    b.onSelectSlot = [this] (bool toA) { switchToSlot (toA); };
    b.onCopyToOtherSlot = [this] { copyToOtherSlot(); };
    b.onLockMaskChanged = [this] (int mask) { fenkpatch::setLockMask (processor, mask); };
    b.onApplySection = [this] (const fenksections::SectionPresetEntry& entry) { applySectionPresetEntry (entry); };
    b.onAppendSection = [this] (const fenksections::SectionPresetEntry& entry) { appendSectionPresetEntry (entry); };
    b.onEditSectionInfo = [this] (const fenksections::SectionPresetEntry& entry) { editSectionPresetEntry (entry); };
    b.onDeleteSection = [this] (const fenksections::SectionPresetEntry& entry) { deleteSectionPresetEntry (entry); };
    b.onSaveSectionFromCurrent = [this] { saveSectionFromCurrent(); };
    b.onAuditionSection = [this] (const fenksections::SectionPresetEntry& entry) { toggleSectionAudition (entry); };
    b.onEndSectionAudition = [this] { endSectionAudition(); };
    // Pushes the audition state again after the browser's view changed, so the marked section
    // still matches the one being auditioned.
    b.onViewChanged = [this]
    {
        if (presetBrowser != nullptr)
            presetBrowser->setSectionAudition (sectionAudition.active, sectionAudition.path);
    };
    b.onApplyMutation = [this] (const std::map<juce::String, float>& values) { applyMutation (values); };
    b.onAuditionMutation = [this] (const std::map<juce::String, float>& values) { auditionMutation (values); };
    b.onStopMutationAudition = [this] { endMutationAudition(); };
    b.onApplyMutationAndSaveAs = [this] (const std::map<juce::String, float>& values)
    {
        // The mutation has to be in the patch before saving starts, or the saved preset would lack
        // it.
        applyMutation (values);
        saveMutationAs();
    };
}

void FenkEditorContent::browserLoadPreset (const PresetEntry& entry, bool audition)
{
    // Must come before the load, while the patch is still the one the user had before this
    // audition step. A normal load skips it.
    if (audition)
        fenkpatch::beginBrowserAudition (processor);
    loadPresetEntry (entry, false, audition);
    // Read after the load, so the browser marks whichever path the library now holds.
    refreshBrowserPresetPath();
}

// Marks the patch that closing the browser can return to. openPresetBrowser() skips this while an
// audition is active, since the auditioned sound would otherwise become the return point.
void FenkEditorContent::takeBrowseBaseline()
{
    fenkpatch::takeBrowseBaseline (processor);
}

void FenkEditorContent::restoreBrowseBaseline()
{
    // False means there was no audition to take back, so the patch is unchanged and the views need
    // no update. Otherwise the patch was replaced underneath the editor, and each view that
    // depends on it is refreshed here.
    if (! fenkpatch::abandonBrowserAudition (processor))
        return;
    refreshModSlotViews();
    refreshFavoriteStar();
    refreshPresetName();
    refreshBrowserPresetPath();
    repaint();
}

void FenkEditorContent::refreshBrowserPresetPath()
{
    if (presetBrowser != nullptr)
        presetBrowser->content.setCurrentPresetPath (presetLibrary.loadedPresetPath);
}

void FenkEditorContent::revertToSaved()
{
    // A path a host's state brought is read only inside the preset folders.
    const auto outcome = fenkpatch::revertToSaved (processor, presetsDir());
    // Not done and without an error text means there is nothing to report, so the editor stays as
    // it is. A failure with a text still goes on to be shown, just like a success.
    if (! outcome.done && outcome.error.isEmpty())
        return;
    showLoadOutcome (outcome, false);
    refreshBrowserPresetPath();
}

void FenkEditorContent::switchToSlot (bool toA)
{
    // A refused switch leaves the toggles and the display alone, so they keep showing the side
    // that is really current.
    if (! processor.switchAbSide (toA))
        return;
    // The browser is created on first use, but A/B can be switched without it, hence the null
    // check.
    if (presetBrowser != nullptr)
    {
        presetBrowser->content.slotAButton.setToggleState (toA, juce::dontSendNotification);
        presetBrowser->content.slotBButton.setToggleState (! toA, juce::dontSendNotification);
    }
    repaint();
}

void FenkEditorContent::copyToOtherSlot()
{
    // Copies the state as it is at this moment, then tells the session that it changed. The
    // current side stays selected, so the A and B toggles need no update.
    processor.patchSession.copyToOtherSide (processor.captureFullState());
    processor.patchSession.changed();
}
