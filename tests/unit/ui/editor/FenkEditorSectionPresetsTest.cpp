// Section presets from the browser's SECTIONS view through the real editor:
// APPLY and APPEND as undo steps, auditions that leave no trace, deletion,
// and saving one family into its folder.
#include "FenkEditorPatchTestSupport.h"
#include "library/FenkPresetMeta.h"
#include "library/FenkSectionFamilies.h"
#include "library/FenkTrash.h"
#include "modulation/FenkModEngine.h"
#include "ui/browser/FenkPresetBrowser.h"
#include "ui/dialogs/FenkDialogs.h"
#include "unit/ui/FenkRealWindowSupport.h"

using namespace fenkeditortest;
using namespace fenkpatchtest;

namespace
{
// Hands out a reference for direct use, so the id has to exist; the EXPECT puts a wrong one in the
// log first.
juce::RangedAudioParameter& param (FenkAudioProcessor& p, const juce::String& id)
{
    auto* found = p.parameters.getParameter (id);
    EXPECT_NE (found, nullptr) << id;
    return *found;
}

// Saves the family of the patch as it is with `id` at `value`, then puts `id`
// back; returns the entry. No undo history afterwards.
fenksections::SectionPresetEntry writeSection (FenkAudioProcessor& p, FenkEditorContent& c, int family,
                                               const juce::String& name, const juce::String& id, float value)
{
    // The save takes the patch as it stands, so the value must be set before it and the old one
    // put back after it. That way applying the entry later makes a visible change.
    auto& prm = param (p, id);
    const float old = prm.getValue();
    prm.setValueNotifyingHost (value);
    fenksections::SectionPresetEntry entry;
    entry.family = family;
    entry.file = c.sectionFolder (family).getChildFile (name + ".xml");
    entry.meta.name = name;
    // Returns an entry, so ASSERT is not available; a failed save is reported here and the test
    // goes on.
    EXPECT_TRUE (p.saveSectionPreset (family, entry.file, entry.meta));
    prm.setValueNotifyingHost (old);
    // The two value changes are flushed first and the history cleared second, so that neither
    // shows up as a step later.
    p.flushParamsToState();
    p.undoManager.clearUndoHistory();
    return entry;
}

// Makes `count` MOD slots active (slot 0 is active from the start).
void activateSlots (FenkAudioProcessor& p, int count)
{
    // Also switches off the slots from count upwards: with 9, slots 0 to 8 are on and 9 to 11 off.
    // A test can therefore go down as well as up.
    for (int s = 0; s < 12; ++s)
        p.setModSlotActive (s, s < count, nullptr);
}

int activeSlotCount (FenkAudioProcessor& p)
{
    int n = 0;
    for (int s = 0; s < 12; ++s)
        n += p.isModSlotActive (s) ? 1 : 0;
    return n;
}

// The rack's order and bypass flags as one text (an absent key reads as
// its default: slot i, bypassed).
juce::String rackKeys (FenkAudioProcessor& p)
{
    // With every module bypassed and the default order the text begins "0/B 1/B 2/B". The order is
    // a property of the state tree, so it is compared apart from the parameter values.
    juce::String text;
    for (int i = 0; i < 7; ++i)
        text << (int) p.parameters.state.getProperty ("fxOrderSlot" + juce::String (i), i) << "/"
             << (p.isFxBypassed (i) ? "B" : "-") << " ";
    return text;
}

} // namespace

TEST (EditorSectionPresets, ApplyIsOneLoadStepNamedForTheFamily)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    const auto entry = writeSection (p, c, fenksections::engines, "Bright", "bright", 0.9f);
    const auto before = parameterValues (p);
    // Cleared so that the flag checked after the apply must come from the apply.
    p.presetEdit.presetDirty = false;

    c.applySectionPresetEntry (entry);
    EXPECT_NEAR (param (p, "bright").getValue(), 0.9f, 1e-5f);
    EXPECT_TRUE (p.presetEdit.presetDirty.load());
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray ({ "Apply ENGINES section: Bright" }));
    // Undoes on the manager itself, so the editor has to be told about the changed state before
    // the values are compared.
    ASSERT_TRUE (p.undoManager.undo());
    c.refreshAfterStateChange();
    EXPECT_EQ (parameterValues (p), before);
}

TEST (EditorSectionPresets, UnreadableOrWrongFamilyFilesChangeNothing)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    auto effects = writeSection (p, c, fenksections::effects, "Wet", "fxmix", 0.2f);
    fenksections::SectionPresetEntry broken;
    broken.family = fenksections::engines;
    broken.file = c.sectionFolder (fenksections::engines).getChildFile ("Broken.xml");
    fenktest::writeText (broken.file, "not a section preset");
    // Copies a valid entry and changes only the family, so the file can be read but does not hold
    // what the entry claims. The other case is a file that cannot be read at all.
    auto wrongFamily = effects;
    wrongFamily.family = fenksections::engines;   // an EFFECTS file offered as ENGINES
    const auto before = parameterValues (p);

    for (const auto& entry : { broken, wrongFamily })
    {
        c.applySectionPresetEntry (entry);
        // Audition is tried along with apply because a refused file must not leave an audition
        // active, which would have nothing to go back to.
        c.auditionSection (entry);
        EXPECT_FALSE (c.sectionAudition.active);
        EXPECT_EQ (parameterValues (p), before);
        EXPECT_FALSE (p.undoManager.canUndo());
    }
    // APPEND only takes MODULATION presets; anything else does nothing.
    c.appendSectionPresetEntry (effects);
    EXPECT_FALSE (p.undoManager.canUndo());
}

TEST (EditorSectionPresets, AuditionsLeaveNoStepAndEndAtTheSoundFromBeforeThemAll)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    const auto engines = writeSection (p, c, fenksections::engines, "Warp", "warp", 0.8f);
    const auto effects = writeSection (p, c, fenksections::effects, "Dry", "fxmix", 0.1f);

    // An edit that was undone: its redo must come back after the auditions.
    recordEdit (p, "resonance", 0.75f);
    ASSERT_TRUE (p.undoManager.undo());
    const auto before = parameterValues (p);
    const auto rack = rackKeys (p);

    c.toggleSectionAudition (engines);
    EXPECT_TRUE (c.sectionAudition.active);
    EXPECT_NEAR (param (p, "warp").getValue(), 0.8f, 1e-5f);
    c.toggleSectionAudition (effects);   // the first is taken back before the second
    EXPECT_TRUE (c.sectionAudition.active);
    EXPECT_NEAR (param (p, "fxmix").getValue(), 0.1f, 1e-5f);
    EXPECT_NE (param (p, "warp").getValue(), 0.8f);
    // One entry, not two: the first audition's temporary step is gone before the second is made,
    // so auditions do not pile up in the history.
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), 1);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "(section audition)");

    c.toggleSectionAudition (effects);   // the same entry again ends it
    EXPECT_FALSE (c.sectionAudition.active);
    EXPECT_EQ (parameterValues (p), before);
    // Checked separately because an EFFECTS section may also touch the rack's order and bypass
    // flags.
    EXPECT_EQ (rackKeys (p), rack);
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_EQ (p.undoManager.getRedoDescription(), "Edit");
    runMessageLoop (600);   // the parameter tree's own flush adds nothing
    EXPECT_FALSE (p.undoManager.canUndo());
}

TEST (EditorSectionPresets, AppendingShortOfSlotsAsksToClearThemAndChangesNothing)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    // The entry is saved with three active slots, so appending it needs three open ones.
    activateSlots (p, 3);
    const auto entry = writeSection (p, c, fenksections::modulation, "Three", "lfo1_rate", 0.3f);

    struct Case { int active; const char* text; };
    // Of 12 slots, 11 taken leave one open, so two must be cleared; 10 taken leave two open, so
    // one must, and the text then says SLOT in the singular.
    for (const auto& k : { Case { 11, "CLEAR 2 SLOTS FIRST" }, Case { 10, "CLEAR 1 SLOT FIRST" } })
    {
        activateSlots (p, k.active);
        p.undoManager.clearUndoHistory();
        const auto before = parameterValues (p);
        c.appendSectionPresetEntry (entry);
        auto* alert = newestAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), "NOT ENOUGH OPEN SLOTS");
        EXPECT_EQ (alert->getMessageText(), k.text);
        EXPECT_EQ (activeSlotCount (p), k.active);
        EXPECT_EQ (parameterValues (p), before);
        EXPECT_FALSE (p.undoManager.canUndo());
        dismissAlerts();
    }

    // With room: one step, the three slots after the nine taken.
    activateSlots (p, 9);
    p.undoManager.clearUndoHistory();
    c.appendSectionPresetEntry (entry);
    // Nine taken and three appended just fill the twelve, the largest case that still fits.
    EXPECT_EQ (activeSlotCount (p), 12);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Append MODULATION section: Three");
}

TEST (EditorSectionPresets, SavingKeepsCreatedOverTheEditedFileAndAsksBeforeOthers)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    const auto folder = c.sectionFolder (fenksections::envelopes);
    EXPECT_EQ (folder, c.presetsDir().getChildFile ("Sections/Envelopes"));

    FenkPresetMeta meta;
    meta.name = "Pad";
    // The empty third argument means that no existing file is being edited.
    ASSERT_TRUE (c.commitSectionSave (fenksections::envelopes, meta, {}));
    const auto pad = folder.getChildFile ("Pad.xml");
    ASSERT_TRUE (pad.existsAsFile());
    EXPECT_TRUE (FenkDialogs::openAlerts().empty());

    // Over the edited file: no question, "created" kept.
    ASSERT_TRUE (FenkPresetMeta::rewriteInFile (pad, [] (FenkPresetMeta& m) { m.created = "2020-01-02T03:04:05Z"; }));
    // Passing the file's own path marks this as a save over the edited preset; it replaces the
    // file without asking and must carry the old creation date over.
    EXPECT_TRUE (c.commitSectionSave (fenksections::envelopes, meta, pad.getFullPathName()));
    EXPECT_EQ (FenkPresetMeta::fromFile (pad).created, "2020-01-02T03:04:05Z");
    EXPECT_TRUE (FenkDialogs::openAlerts().empty());

    // Another existing name asks; "pad" is another file than "Pad.xml".
    meta.name = "pad";
    ASSERT_TRUE (c.commitSectionSave (fenksections::envelopes, meta, {}));
    const auto lower = folder.getChildFile ("pad.xml");
    const auto lowerText = lower.loadFileAsString();
    // The edited file is Pad.xml while the name leads to pad.xml, so the exemption does not apply.
    // False means nothing has been saved yet and the question is open.
    EXPECT_FALSE (c.commitSectionSave (fenksections::envelopes, meta, pad.getFullPathName()));
    auto* alert = newestAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "OVERWRITE SECTION PRESET?");
    EXPECT_EQ (alert->getMessageText(), "Overwrite existing ENVELOPES section \"pad\"?");
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return alert->isShowing(); }));
    // Called through the Component base, where keyPressed is public; the call is virtual, so the
    // alert's own handler answers it.
    EXPECT_TRUE (static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    fenkuitest::pumpFor (50);
    EXPECT_EQ (lower.loadFileAsString(), lowerText);   // CANCEL writes nothing
    dismissAlerts();

    // Names that make no plain file of the folder are refused; "~x" is one.
    for (const auto* bad : { "a/b", "..", "" })
    {
        meta.name = bad;
        EXPECT_FALSE (c.commitSectionSave (fenksections::envelopes, meta, {}));
        ASSERT_NE (newestAlert(), nullptr);
        EXPECT_EQ (newestAlert()->getName(), "SAVE FAILED");
        // Cleared each round, so that the next name has to raise its own alert.
        dismissAlerts();
    }
    EXPECT_FALSE (folder.getChildFile ("a").exists());
    meta.name = "~x";
    EXPECT_TRUE (c.commitSectionSave (fenksections::envelopes, meta, {}));
    // The path is joined as text because JUCE's getChildFile takes a name beginning with "~" for
    // an absolute path and would look elsewhere.
    EXPECT_TRUE (juce::File (folder.getFullPathName() + "/~x.xml").existsAsFile());   // not the home folder
}

TEST (EditorSectionPresets, TheDialogInSectionModeSavesTheChosenFamily)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    // 0 is JUCE's result for a menu closed without a choice; it must not even create the dialog.
    c.openSectionSaveDialog (0);   // dismissed menu
    EXPECT_EQ (c.saveDialog, nullptr);
    c.openSectionSaveDialog (3);   // EFFECTS
    ASSERT_NE (c.saveDialog, nullptr);
    EXPECT_TRUE (c.sectionSave.sectionSaveMode);
    EXPECT_TRUE (c.saveDialog->content.sectionMode);
    c.saveDialog->content.nameEditor.setText ("Room");
    // triggerClick is asynchronous in JUCE, so the save happens during the pump that follows.
    c.saveDialog->content.saveButton.triggerClick();
    fenkuitest::pumpFor (30);
    EXPECT_TRUE (c.presetsDir().getChildFile ("Sections/Effects/Room.xml").existsAsFile());
    EXPECT_FALSE (c.saveDialog->isShowingDialog());

    // The preset SAVE afterwards is a preset save again.
    c.showPresetSaveDialog (false);
    EXPECT_FALSE (c.sectionSave.sectionSaveMode);
    c.closePresetSaveDialog();
}

TEST (EditorSectionPresets, DeleteAsksWithTheFamilyReturnAnswersNoAndYesTrashesIt)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    const auto entry = writeSection (p, c, fenksections::post, "Glue", "postComp_depth", 0.4f);
    // An audition of the very entry to be deleted is started first, to check that the patch is not
    // left sounding like a preset that is about to go.
    c.toggleSectionAudition (entry);
    ASSERT_TRUE (c.sectionAudition.active);

    c.deleteSectionPresetEntry (entry);
    EXPECT_FALSE (c.sectionAudition.active);   // ended before asking
    auto* alert = newestAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "DELETE SECTION PRESET");
    EXPECT_EQ (alert->getMessageText(), "Are you sure you want to delete 'Glue' (POST)?\n\n"
                                        "It is moved to the system trash, not permanently deleted.");
    // The key is sent only once the alert is on screen, as a user would see it.
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return alert->isShowing(); }));
    EXPECT_TRUE (static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    fenkuitest::pumpFor (50);
    // The file is still there, so Return alone cannot delete anything.
    EXPECT_TRUE (entry.file.existsAsFile());

    // Called directly, which skips the question and tests the YES branch alone.
    c.deleteSectionPresetConfirmed (entry);
    EXPECT_FALSE (entry.file.existsAsFile());
    EXPECT_TRUE (FenkTrash::homeTrashFolder().getChildFile ("files/Glue.xml").existsAsFile());
    c.deleteSectionPresetConfirmed (entry);   // already gone: nothing to report
    EXPECT_EQ (newestAlert(), nullptr);
}

TEST (EditorSectionPresets, SaveSectionFromCurrentAsksForTheFamilyInARealMenu)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    c.openPresetBrowser();
    auto& browser = c.presetBrowser->content;
    browser.setView (fenkbrowser::sectionsView);
    // JUCE closes a menu at once while no window of its process holds the
    // focus: the browser window must have it before the menu opens.
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return c.presetBrowser->isShowing() && juce::Process::isForegroundProcess(); }));

    // The third family is EFFECTS (a dismissed menu: TheDialogInSectionModeSavesTheChosenFamily).
    click (browser.saveSectionButton);
    ASSERT_TRUE (fenkuitest::pumpUntil ([] { return fenkuitest::openMenuWindow() != nullptr; }, 10000));
    auto* menu = fenkuitest::openMenuWindow();
    // Nothing is highlighted when the menu opens, so the first Down selects the first item and the
    // third one the third.
    for (int i = 0; i < 3; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return c.saveDialog != nullptr && c.saveDialog->isShowingDialog(); }, 10000));
    EXPECT_TRUE (c.sectionSave.sectionSaveMode);
    EXPECT_EQ (c.sectionSave.sectionSaveFamily, fenksections::effects);
    // An empty edit file marks a new section preset, so saving over an existing name would ask
    // first.
    EXPECT_TRUE (c.sectionSave.sectionEditFile.isEmpty());
    c.closePresetSaveDialog();
    c.presetBrowser->close();
}

TEST (EditorSectionPresets, EditInfoAppliesTheEntryAndSavesOverItKeepingCreated)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    auto entry = writeSection (p, c, fenksections::engines, "Grit", "drive", 0.7f);
    ASSERT_TRUE (FenkPresetMeta::rewriteInFile (entry.file, [] (FenkPresetMeta& m) { m.created = "2021-05-06T07:08:09Z"; }));
    // The entry still carries the details from before the rewrite, so they are read again from the
    // file.
    entry.meta = FenkPresetMeta::fromFile (entry.file);

    c.openPresetBrowser();
    auto& browser = c.presetBrowser->content;
    browser.onEditSectionInfo (entry);
    // Editing applies the entry first. A save takes the current patch, so without this it would
    // write whatever was loaded before into the preset.
    EXPECT_NEAR (param (p, "drive").getValue(), 0.7f, 1e-5f);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Apply ENGINES section: Grit");
    ASSERT_TRUE (c.saveDialog != nullptr && c.saveDialog->isShowingDialog());
    EXPECT_EQ (c.sectionSave.sectionEditFile, entry.file.getFullPathName());
    EXPECT_EQ (c.saveDialog->content.nameEditor.getText(), "Grit");

    // Changes the patch while the dialog is open, so the save goes over the file with different
    // content and only the date has to stay.
    param (p, "drive").setValueNotifyingHost (0.2f);
    c.saveDialog->content.saveButton.triggerClick();
    fenkuitest::pumpFor (50);
    EXPECT_TRUE (FenkDialogs::openAlerts().empty());   // its own file: no question
    EXPECT_FALSE (c.saveDialog->isShowingDialog());
    EXPECT_EQ (FenkPresetMeta::fromFile (entry.file).created, "2021-05-06T07:08:09Z");
    c.presetBrowser->close();
}

TEST (EditorSectionPresets, APlayPresetsSlotsReplaceThePlayDrivenOnesAndThoseWithoutRoomAreNamed)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    activateSlots (p, 4);
    // Slot 3 is the one PLAY-driven slot saved with the entry; the three LFO or other slots before
    // it are not what a PLAY preset brings.
    p.setModSlotSource (3, talven::sourcePlay);
    const auto entry = writeSection (p, c, fenksections::play, "Arp", "play_gate", 0.3f);

    // Eleven LFOs and a PLAY slot at the top: the preset's PLAY slot takes its place.
    activateSlots (p, 12);
    for (int s = 0; s < 11; ++s)
        p.setModSlotSource (s, talven::sourceLfo);
    // Only this slot may be replaced, since the LFO ones belong to MOD. The preset's slot was
    // saved at index 3 but has to land here, at index 11.
    p.setModSlotSource (11, talven::sourcePlay);
    c.applySectionPresetEntry (entry);
    EXPECT_EQ (newestAlert(), nullptr);
    EXPECT_EQ (p.modEngine.slots[11].sourceType, talven::sourcePlay);
    EXPECT_EQ (activeSlotCount (p), 12);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Apply PLAY section: Arp");

    // Twelve LFOs: no room, and the alert names the slot.
    p.setModSlotSource (11, talven::sourceLfo);
    c.applySectionPresetEntry (entry);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "PLAY MOD SLOTS");
    // The alert counts slots from 1, so the saved index 3 appears as MOD 4.
    EXPECT_TRUE (newestAlert()->getMessageText().contains ("MOD 4 (PLAY"));
    for (int s = 0; s < 12; ++s)
        EXPECT_EQ (p.modEngine.slots[(size_t) s].sourceType, talven::sourceLfo) << s;
    dismissAlerts();
}
