// FenkEditorContent: section presets from the browser's SECTIONS view. APPLY
// and APPEND are load-type undo steps; an audition is heard inside an undo
// transaction of its own that its end takes back (with the redo steps from
// before it), and the family's state trees come back from the full state
// taken when it began. Saving writes one family of the current sound into
// its folder below "Sections". Message thread.
#include "ui/editor/FenkEditorContent.h"

#include "library/FenkChildFile.h"
#include "library/FenkSectionFamilies.h"
#include "library/FenkTrash.h"
#include "library/FenkXmlFile.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkPatchOperations.h"
#include "ui/browser/FenkPresetBrowserView.h"
#include "ui/dialogs/FenkDialogs.h"
#include "ui/foundation/FenkAsyncMenu.h"

namespace
{
// The index is limited to the known families, so an out-of-range number still gives a label: -1
// reads as family 0, and numFamilies as the last one.
juce::String familyName (int family)
{
    return fenksections::familyText (juce::jlimit (0, fenksections::numFamilies - 1, family));
}

// The version text a saved section names as its writer (the build's own).
constexpr const char* engineVersionText = JucePlugin_VersionString;
} // namespace

// Creates the folder on first use even though the method is const, so a caller can list it or
// write below it without a check of its own.
juce::File FenkEditorContent::sectionsRoot() const
{
    const auto folder = presetsDir().getChildFile (fenksections::sectionsFolderName);
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

// sectionsRoot() is called only for its side effect: it creates the parent before the family's own
// folder is looked up. An empty juce::File from the lookup is returned as it is, with nothing
// created for it.
juce::File FenkEditorContent::sectionFolder (int family) const
{
    (void) sectionsRoot();
    const auto folder = fenksections::familySaveFolder (presetsDir(), juce::jlimit (0, fenksections::numFamilies - 1, family));
    if (folder != juce::File() && ! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

//==============================================================================
void FenkEditorContent::applySectionPresetEntry (const fenksections::SectionPresetEntry& entry)
{
    // A running audition is taken back first, so the preset is applied to the user's own sound and
    // not on top of one that was only being listened to.
    endSectionAudition();
    const auto outcome = fenkpatch::applySection (processor, entry);
    if (outcome.done)
    {
        // Valid play slots mean the modulation slots have to be read again whatever the family,
        // because refreshAfterSectionChange() does that only for the modulation family.
        if (outcome.playSlots.isValid())
            refreshModSlotsFromProcessor();
        refreshAfterSectionChange (entry.family);
        showPlayLockWarning (outcome.playSlots, outcome.playSlotsNotKept);
    }
    repaint();
}

// Shared by apply and by the start and end of an audition, so all three leave the same displays up
// to date. The modulation family rereads its slots from the processor and is finished; the other
// families refresh the slot views, and envelopes also redraw the amp and filter envelope displays.
void FenkEditorContent::refreshAfterSectionChange (int family)
{
    if (family == fenksections::modulation)
    {
        refreshModSlotsFromProcessor();
        return;
    }
    refreshModSlotViews();
    if (family == fenksections::envelopes)
    {
        ampEnvDisplay.repaint();
        repaintFilterEnvDisplays();
    }
}

void FenkEditorContent::appendSectionPresetEntry (const fenksections::SectionPresetEntry& entry)
{
    // The outcome carries two separate answers: missingSlots decides whether the refusal is shown,
    // done decides whether the editor has anything to refresh. With done false the method leaves
    // without touching the display.
    const auto outcome = fenkpatch::appendSection (processor, entry);
    if (outcome.missingSlots > 0)
        FenkDialogs::fenkShowMessage (dialogParent(), juce::MessageBoxIconType::NoIcon, "NOT ENOUGH OPEN SLOTS",
                                      fenkAppendRefusalText (outcome.missingSlots));
    if (! outcome.done)
        return;
    refreshModSlotsFromProcessor();
    repaint();
}

//==============================================================================
void FenkEditorContent::toggleSectionAudition (const fenksections::SectionPresetEntry& entry)
{
    // The paths are compared as juce::File, so the platform's own rule on upper and lower case
    // applies. A second click on the entry being heard stops it; a click on another entry switches
    // over through auditionSection().
    if (sectionAudition.active && juce::File (sectionAudition.path) == entry.file)
        endSectionAudition();
    else
        auditionSection (entry);
}

void FenkEditorContent::auditionSection (const fenksections::SectionPresetEntry& entry)
{
    // One audition at a time: the previous one is undone before the next begins, otherwise the
    // second would take the first one's sound as the state to return to.
    endSectionAudition();
    const bool active = fenkpatch::beginSectionAudition (processor, entry);
    if (active)
    {
        refreshAfterSectionChange (entry.family);
        playLoadedPresetPreview();
    }
    // The browser is told about a failed start as well, with false and an empty path, so it
    // doesn't go on marking an entry that isn't sounding.
    if (presetBrowser != nullptr)
        presetBrowser->setSectionAudition (active, active ? sectionAudition.path : juce::String());
    repaint();
}

// Callers need not ask whether an audition is running: with none to end, the call below returns
// false and nothing is refreshed or repainted.
void FenkEditorContent::endSectionAudition()
{
    // Read before the audition is ended, so the refresh still gets the family that was heard even
    // if ending it resets this record.
    const int family = sectionAudition.family;
    if (! fenkpatch::endSectionAudition (processor))
        return;
    refreshAfterSectionChange (family);

    if (presetBrowser != nullptr)
    {
        presetBrowser->setSectionAudition (false, {});
        if (presetBrowser->content.view == fenkbrowser::sectionsView)
            presetBrowser->content.refreshSectionInfo();
    }
    repaint();
}

//==============================================================================
void FenkEditorContent::deleteSectionPresetEntry (const fenksections::SectionPresetEntry& entry)
{
    // The audition ends before the question is put, so the file is not in use as an audition when
    // the answer comes. It stays ended if the user declines.
    if (sectionAudition.active && juce::File (sectionAudition.path) == entry.file)
        endSectionAudition();
    // The answer arrives later, when the editor may be gone, hence the SafePointer. The entry is
    // captured by value because the caller's reference need not live that long.
    juce::Component::SafePointer<FenkEditorContent> safe (this);
    showDeletePrompt ("DELETE SECTION PRESET",
                      "Are you sure you want to delete '" + fenkpatch::shownSectionName (entry) + "' (" + familyName (entry.family)
                          + ")?\n\nIt is moved to the system trash, not permanently deleted.",
                      [safe, entry] {
                          if (safe != nullptr)
                              safe->deleteSectionPresetConfirmed (entry);
                      });
}

void FenkEditorContent::deleteSectionPresetConfirmed (const fenksections::SectionPresetEntry& entry)
{
    const auto& file = entry.file;
    // Only a file that exists and can't be moved counts as a failure. A file that has already
    // vanished falls through to the reload, which drops its stale row from the list.
    if (file != juce::File() && file.existsAsFile() && ! FenkTrash::moveToTrash (file))
    {
        FenkDialogs::fenkShowMessage (dialogParent(), juce::MessageBoxIconType::NoIcon, "DELETE FAILED",
                                      "Could not move the section preset to the system trash.");
        return;
    }
    if (presetBrowser != nullptr)
        presetBrowser->content.reloadSectionLibrary();
}

//==============================================================================
void FenkEditorContent::saveSectionFromCurrent()
{
    juce::PopupMenu menu;
    // Item IDs start at 1 because a JUCE menu reports 0 when it is dismissed. Family 0 is item 1,
    // and openSectionSaveDialog() subtracts the 1 again.
    for (int family = 0; family < fenksections::numFamilies; ++family)
        menu.addItem (family + 1, familyName (family));
    juce::Component::SafePointer<FenkEditorContent> safe (this);
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withMousePosition(), [safe] (int id) {
        if (safe != nullptr)
            safe->openSectionSaveDialog (id);
    });
}

void FenkEditorContent::openSectionSaveDialog (int menuId)
{
    if (menuId < 1 || menuId > fenksections::numFamilies)
        return;
    ensurePresetSaveDialogBuilt();
    // These fields are set before the dialog is shown. The empty sectionEditFile marks a new
    // preset; editSectionPresetEntry() puts the full path of the edited file there instead.
    sectionSave.sectionSaveMode = true;
    sectionSave.sectionSaveFamily = menuId - 1;
    sectionSave.sectionEditFile.clear();
    auto* owner = saveDialogOwner();
    saveDialog->showForSection (false, {}, {}, familyName (sectionSave.sectionSaveFamily), collectTagStats(),
                                owner->getScreenBounds(), owner);
}

void FenkEditorContent::editSectionPresetEntry (const fenksections::SectionPresetEntry& entry)
{
    // Saving stores the current sound, so the preset has to be applied before its dialog opens;
    // otherwise confirming would write whatever was loaded before into the edited file.
    applySectionPresetEntry (entry);
    ensurePresetSaveDialogBuilt();
    sectionSave.sectionSaveMode = true;
    sectionSave.sectionSaveFamily = juce::jlimit (0, fenksections::numFamilies - 1, entry.family);
    sectionSave.sectionEditFile = entry.file.getFullPathName();
    auto* owner = saveDialogOwner();
    saveDialog->showForSection (true, entry.meta, sectionSave.sectionEditFile, familyName (sectionSave.sectionSaveFamily), collectTagStats(),
                                owner->getScreenBounds(), owner);
}

// Returns true only when the file has been written and the dialog closed. False also covers a
// pending overwrite question, whose YES writes the file later without coming back through here.
bool FenkEditorContent::commitSectionSave (int family, FenkPresetMeta meta, const juce::String& editedFile)
{
    family = juce::jlimit (0, fenksections::numFamilies - 1, family);
    // The name comes from the dialog (which skips its checks for an
    // unchanged name): it must make a plain file of the family's folder.
    const auto folder = sectionFolder (family);
    const auto target = fenkfiles::childNamed (folder, meta.name + ".xml");
    // Both forms are tested because the suffix can hide a special name: ".." becomes "...xml",
    // which looks like an ordinary file name.
    if (fenkfiles::childNamed (folder, meta.name) == juce::File() || target == juce::File())
    {
        FenkDialogs::fenkShowMessage (dialogParent(), juce::MessageBoxIconType::WarningIcon, "SAVE FAILED",
                                      "The name " + meta.name.quoted() + " can't be used as a file name.");
        return false;
    }

    // Exact path equality: on Linux "Pad.xml" and "pad.xml" are two files.
    const juce::File edited (juce::File::isAbsolutePath (editedFile) ? juce::File (editedFile) : juce::File());
    // Editing "Pad.xml" and keeping the name gives true: the creation time is carried over and no
    // question is asked. Renamed to "Pad 2", the target differs, so it counts as a new preset with
    // a new creation time, and "Pad.xml" stays where it is.
    const bool sameAsEdited = edited != juce::File() && target == edited;
    meta.engine = engineVersionText;
    meta.modified = FenkPresetMeta::utcTimestampNow();
    meta.created = sameAsEdited && edited.existsAsFile() ? FenkPresetMeta::fromFile (edited).created : juce::String();
    if (meta.created.isEmpty())
        meta.created = meta.modified;

    if (! target.exists() || sameAsEdited)
        return writeSectionPreset (family, target, meta);

    // The family, target and finished metadata are copied into the callback, so a later YES writes
    // exactly what was confirmed, stamped with the time of the save request.
    juce::Component::SafePointer<FenkEditorContent> safe (this);
    FenkDialogs::askOverwrite (dialogParent(), "OVERWRITE SECTION PRESET?",
                               "Overwrite existing " + familyName (family) + " section " + meta.name.quoted() + "?",
                               [safe, family, target, meta] {
                                   if (safe != nullptr)
                                       safe->writeSectionPreset (family, target, meta);
                               });
    return false;
}

bool FenkEditorContent::writeSectionPreset (int family, const juce::File& target, const FenkPresetMeta& meta)
{
    // On failure the dialog is left open, so the entered name and tags aren't lost and the save
    // can be tried again.
    if (! processor.saveSectionPreset (family, target, meta))
    {
        FenkDialogs::showWriteError (dialogParent(), "SAVE FAILED", target, "write");
        return false;
    }
    if (presetBrowser != nullptr)
        presetBrowser->content.reloadSectionLibrary();
    closePresetSaveDialog();
    return true;
}
