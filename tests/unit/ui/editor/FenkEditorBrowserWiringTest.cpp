// The preset browser wired into the real editor: audition loads and the
// browse baseline, A/B compare, APPEND refusals and the delete question.
// The browser is a real desktop window (the test session runs a window manager).
#include "FenkEditorTestSupport.h"
#include "support/FenkProcessorTestUtils.h"
#include "ui/browser/FenkPresetBrowser.h"
#include "ui/dialogs/FenkDialogs.h"
#include "unit/ui/FenkRealWindowSupport.h"

using namespace fenkeditortest;

namespace
{
// Reads the normalised 0 to 1 value, the same scale setValueNotifyingHost takes, so a test can
// compare it directly with what it set.
float cutoffOf (FenkAudioProcessor& p)
{
    return p.parameters.getParameter ("cutoff")->getValue();
}

// Presets "P1".."Pn" in the User pack, each with its own cutoff (0.1 .. 0.1 n
// of the range), then the patch's cutoff back at 0.9 with no undo history.
std::vector<float> writeCutoffPresets (FenkAudioProcessor& p, const juce::File& presetsRoot, int count)
{
    // Holds what the parameter reports after each set rather than the requested number, so the
    // checks still hold if the parameter rounds. values[i - 1] belongs to preset Pi: with count 4,
    // values[2] is P3's cutoff, set from 0.3.
    std::vector<float> values;
    auto* cutoff = p.parameters.getParameter ("cutoff");
    for (int i = 1; i <= count; ++i)
    {
        // The cutoff is changed on the live patch because copyState below captures the whole
        // current state. A count above 10 would ask for more than the normalised range holds.
        cutoff->setValueNotifyingHost (0.1f * (float) i);
        values.push_back (cutoff->getValue());
        auto xml = p.parameters.copyState().createXml();
        const auto file = presetsRoot.getChildFile ("User/P" + juce::String (i) + ".xml");
        // The User folder may not exist yet, and writing the file needs its parent directory.
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (xml->writeTo (file));
    }
    // 0.9 differs from each preset's cutoff for counts up to 8, so a load that did nothing would
    // show up in the checks.
    cutoff->setValueNotifyingHost (0.9f);
    // Cleared last, after the cutoff changes above, so they cannot show up as undo steps in a test
    // that counts or names them.
    p.undoManager.clearUndoHistory();
    return values;
}

// Finds a row by its exact, case-sensitive preset name and returns the first match, or -1 when no
// row has it. The index is only good for the current order of presetRows, so look it up again
// after the list changes.
int rowOf (FenkPresetBrowserContent& c, const juce::String& name)
{
    for (size_t i = 0; i < c.presetRows.size(); ++i)
        if (c.presetRows[i].meta.name == name)
            return (int) i;
    return -1;
}

// Auditions a preset as PLAY does. The row is selected first, because playSelectedPreset acts on
// the selection, and any running preview is stopped so that each call starts from the same state.
void pressPlayOn (FenkPresetBrowserContent& c, const juce::String& name, FenkAudioProcessor& p)
{
    c.presetTable.selectRow (rowOf (c, name));
    p.stopPreviewSequence();
    c.playSelectedPreset();
}
} // namespace

// Three auditions and then a real load must leave a single undo step. That step leads back to the
// patch from before the first audition (cutoff 0.9), not to P3, the last one heard.
TEST (EditorPresetBrowser, AuditionsThenALoadMakeOneUndoStepBackToTheStart)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& content = f.makeEditor().getContent();
    // The files are written before the browser opens, since its rows are checked straight after
    // opening.
    const auto values = writeCutoffPresets (p, content.presetsDir(), 4);
    const float start = cutoffOf (p);

    content.openPresetBrowser();
    ASSERT_NE (content.presetBrowser, nullptr);
    auto& browser = content.presetBrowser->content;
    ASSERT_EQ (browser.presetRows.size(), 4u);

    for (const char* name : { "P1", "P2", "P3" })
        pressPlayOn (browser, name, p);
    // P3 was auditioned last, so its cutoff is the live one.
    EXPECT_NEAR (cutoffOf (p), values[2], 1e-6f);
    EXPECT_FALSE (p.undoManager.canUndo());   // auditions record nothing

    browser.presetTable.selectRow (rowOf (browser, "P4"));
    browser.loadButton.triggerClick();
    // triggerClick only posts a message, so the click takes effect once the message loop has run.
    fenkuitest::pumpFor (30);
    EXPECT_NEAR (cutoffOf (p), values[3], 1e-6f);
    // Comparing the whole list also proves that the auditions before the load left no steps of
    // their own.
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray ({ "Load Preset: P4" }));
    EXPECT_EQ (content.presetLibrary.loadedPresetPath, content.presetsDir().getChildFile ("User/P4.xml").getFullPathName());

    // The live cutoff just before the load was P3's 0.3, so getting 0.9 back shows that the step's
    // starting point is the patch the browser opened on.
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_NEAR (cutoffOf (p), start, 1e-6f);
    content.presetBrowser->close();
}

TEST (EditorPresetBrowser, ClosingAfterAuditionsReturnsToThePatchTheBrowserOpenedOn)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& content = f.makeEditor().getContent();
    writeCutoffPresets (p, content.presetsDir(), 2);
    // A loaded, then edited, preset.
    content.loadPresetEntry (FenkPresetLibrary::scan (content.presetsDir()).entries[0], false, false);
    // An edit on top of the loaded P1. 0.77 matches neither preset file, so only a restored patch
    // can bring it back, not a reload of P1.
    p.parameters.getParameter ("cutoff")->setValueNotifyingHost (0.77f);
    // The flag is set by hand so that the test does not depend on when an edit would raise it.
    p.presetEdit.presetDirty = true;
    const float start = cutoffOf (p);
    const auto startPath = content.presetLibrary.loadedPresetPath;

    content.openPresetBrowser();
    auto& browser = content.presetBrowser->content;
    pressPlayOn (browser, "P2", p);
    EXPECT_NE (cutoffOf (p), start);
    // The audition replaces the edited patch with an unmodified preset and clears the flag.
    // Closing therefore has to restore the flag along with the sound, the path and the name, as
    // checked below.
    EXPECT_FALSE (p.presetEdit.presetDirty.load());

    // The key goes straight to the content's handler, so the test does not depend on the window
    // having keyboard focus.
    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Closing hides the window but keeps the object, so presetBrowser can still be dereferenced
    // here.
    EXPECT_FALSE (content.presetBrowser->isVisible());
    EXPECT_NEAR (cutoffOf (p), start, 1e-6f);
    EXPECT_EQ (content.presetLibrary.loadedPresetPath, startPath);
    EXPECT_EQ (content.presetLibrary.loadedPresetMeta.name, "P1");
    EXPECT_TRUE (p.presetEdit.presetDirty.load());
}

TEST (EditorPresetBrowser, SwitchingSlotsKeepsTheSoundFirstAndCopyRecordsNoStep)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& content = f.makeEditor().getContent();
    p.parameters.getParameter ("cutoff")->setValueNotifyingHost (0.3f);
    p.undoManager.clearUndoHistory();
    content.openPresetBrowser();
    auto& browser = content.presetBrowser->content;

    browser.slotBButton.triggerClick();
    fenkuitest::pumpFor (30);
    EXPECT_NEAR (cutoffOf (p), 0.3f, 1e-6f);   // B starts as a copy of A
    EXPECT_FALSE (content.abCompare.currentIsA);
    EXPECT_TRUE (browser.slotBButton.getToggleState());
    EXPECT_FALSE (browser.slotAButton.getToggleState());
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Switch to B");

    // From here A holds 0.3 and B 0.6. Leaving B has to store its live sound, or the later return
    // to B would not give 0.6.
    p.parameters.getParameter ("cutoff")->setValueNotifyingHost (0.6f);   // B's own sound
    browser.slotAButton.triggerClick();
    fenkuitest::pumpFor (30);
    EXPECT_NEAR (cutoffOf (p), 0.3f, 1e-6f);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Switch to A");
    browser.slotBButton.triggerClick();
    fenkuitest::pumpFor (30);
    EXPECT_NEAR (cutoffOf (p), 0.6f, 1e-6f);

    // Taken after the switches, which do record steps, so that only the copy can change the count.
    const int steps = p.undoManager.getUndoDescriptions().size();
    // B is live, so the copy overwrites A's stored 0.3 with 0.6. Nothing audible changes until the
    // switch to A below shows it.
    browser.copyButton.triggerClick();   // B into A
    fenkuitest::pumpFor (30);
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), steps);
    browser.slotAButton.triggerClick();
    fenkuitest::pumpFor (30);
    EXPECT_NEAR (cutoffOf (p), 0.6f, 1e-6f);
    content.presetBrowser->close();
}

TEST (EditorPresetBrowser, AppendRefusalsCountTheMissingSlots)
{
    // The two counts cover the plural and the singular wording.
    EXPECT_EQ (fenkAppendRefusalText (3), "CLEAR 3 SLOTS FIRST");
    EXPECT_EQ (fenkAppendRefusalText (1), "CLEAR 1 SLOT FIRST");
}

TEST (EditorPresetBrowser, DeleteAsksFirstAndReturnAnswersNo)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& content = f.makeEditor().getContent();
    writeCutoffPresets (p, content.presetsDir(), 1);
    const auto entry = FenkPresetLibrary::scan (content.presetsDir()).entries[0];

    // This only opens the question; the file stays until it is answered.
    content.confirmDeletePresetEntry (entry);
    ASSERT_FALSE (FenkDialogs::openAlerts().empty());
    // The newest alert is the last in the list.
    auto* alert = FenkDialogs::openAlerts().back();
    EXPECT_EQ (alert->getName(), "DELETE PRESET");
    EXPECT_EQ (alert->getMessageText(),
               "Are you sure you want to delete 'User / P1'?\n\nIt is moved to the system trash, not permanently deleted.");
    // The key is sent only once the alert is on screen.
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return alert->isShowing(); }));
    // The call goes through the Component base class; keyPressed is virtual, so the alert's own
    // handler still answers it.
    EXPECT_TRUE (static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    fenkuitest::pumpFor (50);
    EXPECT_TRUE (entry.file.existsAsFile());

    // YES moves it to the trash and clears the loaded preset.
    content.loadPresetEntry (entry, false, false);
    // Called directly, without the question. The preset is loaded first so that there is a loaded
    // path for the deletion to clear.
    content.deletePresetFile (entry.file);
    EXPECT_FALSE (entry.file.existsAsFile());
    EXPECT_TRUE (content.presetLibrary.loadedPresetPath.isEmpty());
}

// A section audition puts the section's values into the live patch for a while. Pressing the
// button again or closing the browser must bring the old values back and leave no audition step in
// the undo history.
TEST (EditorPresetBrowser, SectionAuditionIsHeardThenUndoneAndToggles)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& content = f.makeEditor().getContent();

    // An ENVELOPES section preset with a slow filter attack, then a fast one live.
    auto* attack = p.parameters.getParameter ("fattack");
    ASSERT_NE (attack, nullptr);
    attack->setValueNotifyingHost (0.8f);
    // Read back from the parameter, as fast is below, so the comparisons use values it really
    // takes.
    const float slow = attack->getValue();
    const auto file = fenksections::familySaveFolder (content.presetsDir(), fenksections::envelopes)
                          .getChildFile ("Slow.xml");
    file.getParentDirectory().createDirectory();
    FenkPresetMeta meta;
    meta.name = "Slow";
    ASSERT_TRUE (p.saveSectionPreset (fenksections::envelopes, file, meta));
    // The live attack must differ from the saved one, or neither the audition nor its end could be
    // told from doing nothing.
    attack->setValueNotifyingHost (0.1f);
    const float fast = attack->getValue();
    p.undoManager.clearUndoHistory();

    content.openPresetBrowser();
    auto& browser = content.presetBrowser->content;
    browser.setView (fenkbrowser::sectionsView);
    ASSERT_EQ (browser.sectionRows.size(), 1u);
    browser.sectionTable.selectRow (0);

    browser.auditionButton.triggerClick();
    fenkuitest::pumpFor (30);
    EXPECT_TRUE (content.sectionAudition.active);
    EXPECT_NEAR (attack->getValue(), slow, 1e-6f);
    EXPECT_EQ (browser.auditionButton.getButtonText(), "STOP");

    // AUDITION on the auditioned section ends it: the patch comes back.
    browser.auditionButton.triggerClick();
    fenkuitest::pumpFor (600);   // past the parameter tree's flush
    EXPECT_FALSE (content.sectionAudition.active);
    EXPECT_NEAR (attack->getValue(), fast, 1e-6f);
    EXPECT_EQ (browser.auditionButton.getButtonText(), "AUDITION");
    // The audition is ended by undoing its own step, so its description must not remain among the
    // steps the user can undo.
    EXPECT_FALSE (p.undoManager.getUndoDescriptions().contains ("(section audition)"));

    // Closing the browser during an audition ends it too.
    browser.auditionButton.triggerClick();
    fenkuitest::pumpFor (30);
    ASSERT_TRUE (content.sectionAudition.active);
    content.presetBrowser->close();
    // There is no pump between close and this check: the audition has to end within close itself.
    EXPECT_FALSE (content.sectionAudition.active);
    EXPECT_NEAR (attack->getValue(), fast, 1e-6f);

    // A file that does not parse makes AUDITION do nothing.
    fenksections::SectionPresetEntry broken;
    // The entry is built by hand and passed straight to auditionSection, so it need not appear in
    // the browser's list.
    broken.file = file.getSiblingFile ("Broken.xml");
    fenktest::writeText (broken.file, "not xml");
    broken.family = fenksections::envelopes;
    content.auditionSection (broken);
    EXPECT_FALSE (content.sectionAudition.active);
}

TEST (EditorPresetBrowser, ALeftClickOnThePresetBoxOpensTheBrowser)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    f.makeProcessor();
    auto& content = f.makeEditor().getContent();
    // Calling an empty std::function would throw, so the test stops here if the action was never
    // connected.
    ASSERT_TRUE (content.headerActions.openPresetBrowser != nullptr);
    content.headerActions.openPresetBrowser();
    ASSERT_NE (content.presetBrowser, nullptr);
    EXPECT_TRUE (content.presetBrowser->isVisible());
    // A plain pointer for comparing identity only; the editor keeps ownership. Reopening must show
    // this same window, not build a second one.
    auto* first = content.presetBrowser.get();
    content.presetBrowser->close();
    content.headerActions.openPresetBrowser();   // the same window again
    EXPECT_EQ (content.presetBrowser.get(), first);
    EXPECT_TRUE (first->isVisible());
    first->close();
}

// Two presets whose names differ only in case are two files on Linux: the
// browser's EDIT INFO first loads the row the user chose, not the loaded one
// that merely matches it without case, and only the loaded row is marked as
// the current, modified one.
TEST (EditorPresetBrowser, EditInfoLoadsTheChosenRowFirstAndCaseMakesAnotherFile)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& content = f.makeEditor().getContent();
    auto* cutoff = p.parameters.getParameter ("cutoff");
    const auto user = content.presetsDir().getChildFile ("User");
    user.createDirectory();
    // Sets the live cutoff, then saves the whole state under the given name. After both calls the
    // live cutoff is still that of the second file, which is why lowerCutoff can be read right
    // after them.
    const auto write = [&] (const juce::String& name, float value) {
        cutoff->setValueNotifyingHost (value);
        const auto file = user.getChildFile (name + ".xml");
        EXPECT_TRUE (p.parameters.copyState().createXml()->writeTo (file));
        return file;
    };
    const auto upper = write ("Pad", 0.2f), lower = write ("pad", 0.6f);
    const float lowerCutoff = cutoff->getValue();
    p.undoManager.clearUndoHistory();
    const auto entries = FenkPresetLibrary::scan (content.presetsDir()).entries;
    // Matches on the file, not on the name, because the two names differ only in case.
    for (const auto& e : entries)
        if (e.file == upper)
            content.loadPresetEntry (e, false, false);
    ASSERT_EQ (content.presetLibrary.loadedPresetPath, upper.getFullPathName());
    p.presetEdit.presetDirty = true;

    content.openPresetBrowser();
    auto& browser = content.presetBrowser->content;
    int upperRow = -1, lowerRow = -1;
    // The conditional picks which of the two variables to assign. Any row that is not the
    // upper-case file counts as the lower-case one, which holds because only these two presets
    // were written.
    for (size_t i = 0; i < browser.presetRows.size(); ++i)
        (browser.presetRows[i].file == upper ? upperRow : lowerRow) = (int) i;
    ASSERT_GE (upperRow, 0);
    ASSERT_GE (lowerRow, 0);
    // The trailing star marks the loaded preset with unsaved changes. A comparison that ignored
    // case would put it on both rows.
    EXPECT_TRUE (browser.cellText (upperRow, 3).endsWith (" *"));
    EXPECT_FALSE (browser.cellText (lowerRow, 3).endsWith (" *"));

    browser.presetTable.selectRow (lowerRow);
    browser.editInfoButton.triggerClick();
    // The dialog opens some time after the click, and the null check comes first because
    // saveDialog may not exist yet.
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return content.saveDialog != nullptr && content.saveDialog->isShowingDialog(); }));
    EXPECT_EQ (content.presetLibrary.loadedPresetPath, lower.getFullPathName());
    EXPECT_NEAR (cutoff->getValue(), lowerCutoff, 1e-6f);
    EXPECT_EQ (content.presetSaveOrigin.loadedPath, lower.getFullPathName());   // the dialog edits this file
    // Loading the chosen row is an ordinary load with its own undo step, so the edited Pad can be
    // brought back.
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Load Preset: pad");
    content.closePresetSaveDialog();
    content.presetBrowser->close();
}

// Undo and redo of an A/B switch through the editor's own arrows move the
// open browser's A and B buttons with the side they bring back.
TEST (EditorPresetBrowser, TheABButtonsFollowAnUndoneSwitch)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& content = f.makeEditor().getContent();
    p.parameters.getParameter ("cutoff")->setValueNotifyingHost (0.3f);
    p.undoManager.clearUndoHistory();
    content.openPresetBrowser();
    auto& browser = content.presetBrowser->content;
    // Both buttons are checked, so a state with both lit or both dark matches neither side.
    const auto showsA = [&] (bool a) {
        return browser.slotAButton.getToggleState() == a && browser.slotBButton.getToggleState() == ! a;
    };

    browser.slotBButton.triggerClick();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return showsA (false); }));
    p.parameters.getParameter ("cutoff")->setValueNotifyingHost (0.6f);   // B's own sound
    browser.slotAButton.triggerClick();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return showsA (true); }));

    // The latest switch was B to A, so undoing it makes B current again with its own 0.6, and the
    // redo below returns to A's 0.3.
    content.undoButton.triggerClick();   // back to B
    EXPECT_TRUE (fenkuitest::pumpUntil ([&] { return showsA (false); }));
    EXPECT_FALSE (content.abCompare.currentIsA);
    EXPECT_NEAR (cutoffOf (p), 0.6f, 1e-6f);
    content.redoButton.triggerClick();   // A again
    EXPECT_TRUE (fenkuitest::pumpUntil ([&] { return showsA (true); }));
    EXPECT_NEAR (cutoffOf (p), 0.3f, 1e-6f);
    content.presetBrowser->close();
}

// MOVE TO PACK of the loaded preset (the list menu's batch move): the editor
// keeps it loaded at its new place; a copy changes nothing loaded.
TEST (EditorPresetBrowser, MovingTheLoadedPresetToAnotherPackKeepsItLoaded)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& content = f.makeEditor().getContent();
    writeCutoffPresets (p, content.presetsDir(), 2);
    const auto entry = FenkPresetLibrary::scan (content.presetsDir()).entries[0];
    content.loadPresetEntry (entry, false, false);
    ASSERT_EQ (content.presetLibrary.loadedPresetPath, entry.file.getFullPathName());

    content.openPresetBrowser();
    auto& browser = content.presetBrowser->content;
    browser.selectPresetsByPath ({ entry.file.getFullPathName() });
    // The second argument chooses a move (true) or a copy (false).
    browser.moveOrCopySelectionToPack ("Pads", true);
    const auto moved = content.presetsDir().getChildFile ("Pads").getChildFile (entry.file.getFileName());
    ASSERT_TRUE (moved.existsAsFile());
    EXPECT_FALSE (entry.file.existsAsFile());
    // The editor, its preset box and the open browser each show the loaded preset, so all three
    // are checked after the move.
    EXPECT_EQ (content.presetLibrary.loadedPresetPath, moved.getFullPathName());
    EXPECT_EQ (content.presetBox.getShownName(), entry.meta.name);
    EXPECT_EQ (browser.currentPresetPath, moved.getFullPathName());
    EXPECT_TRUE (FenkDialogs::openAlerts().empty());   // a clean move reports nothing

    // A copy leaves the loaded preset where it is.
    browser.selectPresetsByPath ({ moved.getFullPathName() });
    // The move emptied P1's old place in User, so this copy meets no file of the same name.
    browser.moveOrCopySelectionToPack ("User", false);
    EXPECT_EQ (content.presetLibrary.loadedPresetPath, moved.getFullPathName());
    content.presetBrowser->close();
}
