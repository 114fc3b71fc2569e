// The preset browser's wiring in the editor: opening it, what its requests
// do to the patch (audition loads and the browse baseline, A/B compare,
// sections, deletion) and the state the editor pushes into it.
#include "ui/editor/FenkEditorContent.h"

#include "library/FenkPreviewPattern.h"
#include "library/FenkTrash.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/browser/FenkPresetBrowser.h"
#include "ui/dialogs/FenkDialogs.h"

namespace
{
int undoStepCount (juce::UndoManager& undo)
{
    return undo.getUndoDescriptions().size();
}

// "'Pack / Name'", or "'Name'" for loose presets.
juce::String quotedPresetName (const PresetEntry& entry)
{
    const auto& pack = entry.packName;
    if (pack.isNotEmpty() && pack != "Unsorted")
        return "'" + pack + " / " + entry.meta.name + "'";
    return "'" + entry.meta.name + "'";
}
} // namespace

juce::String fenkAppendRefusalText (int missingSlots)
{
    return "CLEAR " + juce::String (missingSlots) + " SLOT" + (missingSlots == 1 ? "" : "S") + " FIRST";
}

void FenkEditorContent::wirePresetBrowserOpener()
{
    headerActions.openPresetBrowser = [this] { openPresetBrowser(); };
    wirePresetOperations();   // load and save hooks (FenkEditorContentPresetRefresh.cpp)
}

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

    presetBrowser->setLockToggles ((int) processor.presetLockMask.load());
    presetBrowser->content.slotAButton.setToggleState (abCompare.currentIsA, juce::dontSendNotification);
    presetBrowser->content.slotBButton.setToggleState (! abCompare.currentIsA, juce::dontSendNotification);
    takeBrowseBaseline();

    auto* owner = getParentComponent() != nullptr ? getParentComponent() : static_cast<juce::Component*> (this);
    presetBrowser->showFor (owner->getScreenBounds(), presetsDir(), loadedPresetPath,
                            getParentComponent() != nullptr ? owner : nullptr);
    presetBrowser->setSectionAudition (sectionAudition.active, sectionAudition.path);
}

void FenkEditorContent::wirePresetBrowser()
{
    presetBrowser->onClosed = [this]
    {
        endSectionAudition();
        restoreBrowseBaseline();
        resized();
    };
    auto& b = presetBrowser->content;
    b.onLoadPreset = [this] (const PresetEntry& entry, bool audition) { browserLoadPreset (entry, audition); };
    b.getLoadedPresetMeta = [this] { return loadedPresetMeta; };
    b.onDeletePreset = [this] (const PresetEntry& entry) { confirmDeletePresetEntry (entry); };
    b.onRevertPreset = [this] { revertToSaved(); };
    b.onSelectSlot = [this] (bool toA) { switchToSlot (toA); };
    b.onCopyToOtherSlot = [this] { copyToOtherSlot(); };
    b.onLockMaskChanged = [this] (int mask)
    {
        processor.presetLockMask.store (mask);
        processor.parameters.state.setProperty ("presetLockMask", mask, nullptr);
    };
    b.onApplySection = [this] (const fenksections::SectionPresetEntry& entry)
    {
        endSectionAudition();
        const auto result = processor.applySectionPresetFile (entry.file, entry.family, entry.meta.name);
        if (result.ok)
            processor.presetDirty.store (true);
        repaint();
    };
    b.onAppendSection = [this] (const fenksections::SectionPresetEntry& entry) { appendSectionPresetEntry (entry); };
    b.onAuditionSection = [this] (const fenksections::SectionPresetEntry& entry) { toggleSectionAudition (entry); };
    b.onEndSectionAudition = [this] { endSectionAudition(); };
    b.onViewChanged = [this]
    {
        if (presetBrowser != nullptr)
            presetBrowser->setSectionAudition (sectionAudition.active, sectionAudition.path);
    };
}

void FenkEditorContent::browserLoadPreset (const PresetEntry& entry, bool audition)
{
    if (audition && ! browserAudition.active)
    {
        // The patch before the first audition: a later LOAD is undone to it.
        processor.flushParamsToState();
        browserAudition.snapshot = processor.captureFullState();
        browserAudition.identity = processor.currentLoadIdentity();
        browserAudition.identity.presetPath = loadedPresetPath;
        browserAudition.identity.meta = loadedPresetMeta;
        browserAudition.active = true;
    }
    loadPresetEntry (entry, false, audition);
    refreshBrowserPresetPath();
}

void FenkEditorContent::takeBrowseBaseline()
{
    browseBaseline.snapshot = processor.captureFullState();
    browseBaseline.path = loadedPresetPath;
    browseBaseline.meta = loadedPresetMeta;
    browseBaseline.modified = processor.presetDirty.load();
    browseBaseline.undoSteps = undoStepCount (processor.undoManager);
}

void FenkEditorContent::restoreBrowseBaseline()
{
    if (! browserAudition.active)
        return;
    browserAudition = {};
    processor.stopPreviewSequence();

    auto& undo = processor.undoManager;
    while (undoStepCount (undo) > browseBaseline.undoSteps)
        if (! undo.undo())
            break;
    // An identity those undos left for the editor is not the baseline's.
    processor.takePendingLoadIdentity();

    processor.restoreFullState (browseBaseline.snapshot);
    loadedPresetPath = browseBaseline.path;
    loadedPresetMeta = browseBaseline.meta;
    processor.presetDirty.store (browseBaseline.modified);
    refreshPresetName();
    refreshBrowserPresetPath();
    repaint();
}

void FenkEditorContent::refreshBrowserPresetPath()
{
    if (presetBrowser != nullptr)
        presetBrowser->content.setCurrentPresetPath (loadedPresetPath);
}

void FenkEditorContent::revertToSaved()
{
    const juce::File file (juce::File::isAbsolutePath (loadedPresetPath) ? juce::File (loadedPresetPath) : juce::File());
    if (! file.existsAsFile())
        return;
    PresetEntry entry;
    entry.file = file;
    entry.meta = loadedPresetMeta;
    entry.packName = loadedPresetMeta.pack;
    loadPresetEntry (entry, true, false);
    refreshBrowserPresetPath();
}

void FenkEditorContent::switchToSlot (bool toA)
{
    if (toA == abCompare.currentIsA)
        return;
    const auto before = processor.captureFullState();
    auto beforeIdentity = processor.currentLoadIdentity();
    beforeIdentity.presetPath = loadedPresetPath;
    beforeIdentity.meta = loadedPresetMeta;
    beforeIdentity.abSlot = abCompare.currentIsA ? 1 : 0;

    const size_t leaving = abCompare.currentIsA ? 0 : 1;
    const size_t target = 1 - leaving;
    abCompare.slots[leaving] = before.createCopy();
    abCompare.filled[leaving] = true;
    // Switching to a slot never filled keeps the sound: it starts as a copy.
    if (! abCompare.filled[target])
    {
        abCompare.slots[target] = abCompare.slots[leaving].createCopy();
        abCompare.filled[target] = true;
    }

    // A/B applies the whole state; the preset locks do not apply here.
    processor.restoreFullState (abCompare.slots[target]);
    processor.presetDirty.store (true);
    auto afterIdentity = processor.currentLoadIdentity();
    afterIdentity.presetPath = loadedPresetPath;
    afterIdentity.meta = loadedPresetMeta;
    // The sides differ even when the sound does not (the first switch), so
    // every switch is a step of its own.
    afterIdentity.abSlot = toA ? 1 : 0;
    processor.commitLoadUndo (toA ? "Switch to A" : "Switch to B", before, processor.captureFullState(), beforeIdentity,
                              afterIdentity);
    abCompare.currentIsA = toA;
    if (presetBrowser != nullptr)
    {
        presetBrowser->content.slotAButton.setToggleState (toA, juce::dontSendNotification);
        presetBrowser->content.slotBButton.setToggleState (! toA, juce::dontSendNotification);
    }
    repaint();
}

void FenkEditorContent::copyToOtherSlot()
{
    const size_t other = abCompare.currentIsA ? 1 : 0;
    abCompare.slots[other] = processor.captureFullState();
    abCompare.filled[other] = true;
}

void FenkEditorContent::appendSectionPresetEntry (const fenksections::SectionPresetEntry& entry)
{
    if (entry.family != fenksections::modulation)
        return;
    const auto before = processor.captureFullState();
    const auto beforeIdentity = processor.currentLoadIdentity();
    const int missing = processor.appendModulationPresetFile (entry.file);
    if (missing > 0)
    {
        FenkDialogs::fenkShowMessage (dialogParent(), juce::MessageBoxIconType::NoIcon, "NOT ENOUGH OPEN SLOTS",
                                      fenkAppendRefusalText (missing));
        return;
    }
    if (missing < 0)
        return;
    processor.presetDirty.store (true);
    processor.commitLoadUndo ("Append MODULATION section: " + entry.meta.name, before, processor.captureFullState(),
                              beforeIdentity, processor.currentLoadIdentity());
    repaint();
}

void FenkEditorContent::confirmDeletePresetEntry (const PresetEntry& entry)
{
    auto* alert = new FenkDialogs::Alert ("DELETE PRESET",
                                          "Are you sure you want to delete " + quotedPresetName (entry)
                                              + "?\n\nIt is moved to the system trash, not permanently deleted.");
    alert->addButton ("YES", 1);
    // NO answers Escape and Return, and has the focus: a stray Return deletes nothing.
    alert->addButton ("NO", 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));
    juce::Component::SafePointer<FenkEditorContent> safe (this);
    const auto file = entry.file;
    FenkDialogs::showAlertModal (alert, dialogParent(), juce::ModalCallbackFunction::create ([safe, file] (int result)
    {
        if (result != 1 || safe == nullptr)
            return;
        safe->deletePresetFile (file);
    }));
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "NO")
            button->grabKeyboardFocus();
}

void FenkEditorContent::deletePresetFile (const juce::File& file)
{
    if (file.exists() && ! FenkTrash::moveToTrash (file))
    {
        FenkDialogs::fenkShowMessage (dialogParent(), juce::MessageBoxIconType::NoIcon, "DELETE FAILED",
                                      "Could not move the preset to the system trash.");
        return;
    }
    rescanPresets();
    if (file.getFullPathName().equalsIgnoreCase (loadedPresetPath))
    {
        loadedPresetPath.clear();
        loadedPresetMeta = {};
        refreshPresetName();
        refreshBrowserPresetPath();
    }
    if (presetBrowser != nullptr)
        presetBrowser->content.reloadPresetLibrary();
    repaint();
}

void FenkEditorContent::toggleSectionAudition (const fenksections::SectionPresetEntry& entry)
{
    if (sectionAudition.active && sectionAudition.path.equalsIgnoreCase (entry.file.getFullPathName()))
        endSectionAudition();
    else
        auditionSection (entry);
}

void FenkEditorContent::auditionSection (const fenksections::SectionPresetEntry& entry)
{
    endSectionAudition();
    auto xml = juce::XmlDocument::parse (entry.file);
    if (xml == nullptr)
        return;

    sectionAudition.snapshot = processor.captureFullState();
    sectionAudition.undoSteps = undoStepCount (processor.undoManager);
    sectionAudition.family = entry.family;
    sectionAudition.path = entry.file.getFullPathName();
    processor.setPendingUndoName ("(section audition)");
    const bool applied = entry.family == fenksections::modulation ? processor.applyModulationSectionPreset (*xml)
                                                                  : processor.applySectionPreset (*xml, entry.family);
    processor.takePendingUndoName();
    if (! applied)
    {
        sectionAudition = {};
        return;
    }
    sectionAudition.active = true;

    // The loaded preset's clip plays through the auditioned section.
    auto pattern = FenkPreviewPattern::forPreset (loadedPresetMeta);
    pattern.loop = processor.userSettings.getBool (fenkbrowser::loopPreviewSettingKey, false);
    processor.setPreviewSequence (fenkPreviewSequencerNotes (pattern), pattern.loop, 0.0);

    if (presetBrowser != nullptr)
        presetBrowser->setSectionAudition (true, sectionAudition.path);
    repaint();
}

void FenkEditorContent::endSectionAudition()
{
    if (! sectionAudition.active)
        return;
    processor.stopPreviewSequence();
    // Whatever the audition left in the undo history goes with it.
    auto& undo = processor.undoManager;
    while (undoStepCount (undo) > sectionAudition.undoSteps)
        if (! undo.undo())
            break;
    processor.restoreFullState (sectionAudition.snapshot);
    sectionAudition = {};
    if (presetBrowser != nullptr)
        presetBrowser->setSectionAudition (false, {});
    repaint();
}
