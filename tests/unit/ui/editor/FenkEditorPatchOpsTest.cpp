// RESET, deleting presets (DEL and the browser's DELETE), renames followed by
// the editor, and RE-ANALYZE, through the real editor.
#include "FenkEditorPatchTestSupport.h"
#include "library/FenkPresetLibrary.h"
#include "library/FenkTrash.h"
#include "modulation/FenkModEngine.h"
#include "ui/browser/FenkPresetBrowser.h"
#include "ui/dialogs/FenkDialogs.h"
#include "unit/analysis/AnalysisTestSignals.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <unistd.h>

using namespace fenkeditortest;
using namespace fenkpatchtest;

namespace
{
// Normalised, 0 to 1, like the value setValue takes; the cutoff figures in these tests are
// positions in the range, not frequencies.
float valueOf (FenkAudioProcessor& p, const juce::String& id) { return p.parameters.getParameter (id)->getValue(); }

void setValue (FenkAudioProcessor& p, const juce::String& id, float v)
{
    // Set with a notification to the host, then flushed, so that the state tree already holds the
    // change when a caller saves, resets or clears the history.
    p.parameters.getParameter (id)->setValueNotifyingHost (v);
    p.flushParamsToState();
}

// "User/<name>.xml" of the patch with cutoff `cutoff`; the patch keeps it.
PresetEntry writePreset (FenkAudioProcessor& p, FenkEditorContent& c, const juce::String& name, float cutoff)
{
    setValue (p, "cutoff", cutoff);
    c.presetSaveOrigin = {};
    FenkPresetMeta meta;
    meta.name = name;
    EXPECT_TRUE (c.commitPresetSave (meta, "User", false));
    // The entry is taken from a fresh scan of the folder, so a caller gets the file and metadata
    // as they stand on disk.
    for (const auto& entry : FenkPresetLibrary::scan (c.presetsDir()).entries)
        if (entry.meta.name == name)
            return entry;
    // A function that returns a value can't use ASSERT, so the failure is recorded and an empty
    // entry goes back.
    ADD_FAILURE() << name;
    return {};
}


// A source type left in an inactive slot doesn't count: the active flag and the type must both
// match in the same slot.
bool slotHasSource (FenkAudioProcessor& p, int source)
{
    for (int s = 0; s < 12; ++s)
        if (p.isModSlotActive (s) && p.modEngine.slots[(size_t) s].sourceType == source)
            return true;
    return false;
}
} // namespace

TEST (EditorReset, IsOneStepThatForgetsThePresetAndUndoesToIt)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    // Read before writePreset moves the cutoff to 0.2, so this is the value a reset must come back
    // to.
    const float initial = valueOf (p, "cutoff");
    const auto entry = writePreset (p, c, "Lead", 0.2f);
    c.loadPresetEntry (entry, false, false);
    // Moves the patch away from the preset as saved; the undo below must bring back this edit too,
    // not just the preset's values.
    setValue (p, "resonance", 0.8f);
    p.undoManager.clearUndoHistory();
    const auto before = parameterValues (p);

    click (c.resetButton);
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray ({ "Reset" }));
    EXPECT_NEAR (valueOf (p, "cutoff"), initial, 1e-6f);
    EXPECT_TRUE (c.presetLibrary.loadedPresetPath.isEmpty());
    EXPECT_TRUE (c.presetLibrary.loadedPresetMeta.name.isEmpty());
    EXPECT_FALSE (p.presetEdit.presetDirty.load());
    EXPECT_EQ (c.presetBox.getShownName(), "PRESET");
    EXPECT_FALSE (c.favoriteButton.isEnabled());

    // false asks for undo. The loaded path and the shown name come back with the values, so the
    // preset's identity has to be part of the Reset step.
    c.undoOrRedo (false);
    EXPECT_EQ (parameterValues (p), before);
    EXPECT_EQ (c.presetLibrary.loadedPresetPath, entry.file.getFullPathName());
    EXPECT_EQ (c.presetBox.getShownName(), "Lead");
}

TEST (EditorReset, LockedSectionsAndThePlayDrivenSlotsUnderAPlayLockStay)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();

    // PLAY locked, MOD open: the PLAY-driven slot is carried over.
    p.setModSlotActive (3, true, nullptr);
    p.setModSlotSource (3, talven::sourcePlay);
    // Bit 8 is PLAY; bit 4, MOD, stays clear. The slot therefore survives because of its source
    // and not because modulation is locked.
    p.presetEdit.presetLockMask = 1 << 8;
    c.resetPatch();
    EXPECT_TRUE (slotHasSource (p, talven::sourcePlay));
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Reset");

    // Nothing locked: the initial patch has none.
    p.presetEdit.presetLockMask = 0;
    // The slot carried over by the first reset is still active here, so this one really has
    // something to remove.
    c.resetPatch();
    EXPECT_FALSE (slotHasSource (p, talven::sourcePlay));

    // MOD locked: every slot survives; FILTER locked: its values too.
    for (int s = 0; s < 5; ++s)
        p.setModSlotActive (s, true, nullptr);
    setValue (p, "cutoff", 0.33f);
    // The mask is 16 + 4 = 20: bit 4 for MOD and bit 2 for FILTER.
    p.presetEdit.presetLockMask = (1 << 4) | (1 << 2);
    c.resetPatch();
    for (int s = 0; s < 5; ++s)
        EXPECT_TRUE (p.isModSlotActive (s)) << s;
    EXPECT_NEAR (valueOf (p, "cutoff"), 0.33f, 1e-6f);
}

TEST (EditorReset, TheBrowsersInitResetsAndTheBrowserReturnsToTheResetState)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    const auto entry = writePreset (p, c, "Keys", 0.25f);
    // Differs from the preset's 0.25, so the state before the audition can be told from the
    // auditioned one.
    setValue (p, "cutoff", 0.6f);
    p.undoManager.clearUndoHistory();
    const auto start = parameterValues (p);

    c.openPresetBrowser();
    auto& browser = c.presetBrowser->content;
    // Calls the browser's callback directly; true marks the load as an audition, which must leave
    // no step of its own in the list below.
    browser.onLoadPreset (entry, true);   // an audition
    click (browser.initButton);
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray ({ "Reset" }));
    const auto reset = parameterValues (p);
    // Had the reset not replaced the state the audition returns to, closing would bring the cutoff
    // of 0.6 back.
    c.presetBrowser->close();
    EXPECT_EQ (parameterValues (p), reset);   // the reset is where the browser returns to

    c.undoOrRedo (false);   // to before the audition
    EXPECT_EQ (parameterValues (p), start);
}

//==============================================================================
TEST (EditorPresetDelete, ThePromptNamesThePackUnlessUnsortedAndReturnAnswersNo)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    // The pack is compared without regard to case, and both "Unsorted" and an empty pack leave
    // just the quoted name.
    struct Case { const char* pack; const char* label; };
    for (const auto& k : { Case { "Unsorted", "'Bass'" }, Case { "unsorted", "'Bass'" }, Case { "", "'Bass'" },
                           Case { "User", "'User / Bass'" } })
        EXPECT_EQ (FenkEditorContent::deletePromptLabel (k.pack, "Bass"), k.label) << k.pack;

    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    click (c.deleteButton);   // nothing loaded: no question
    EXPECT_EQ (newestAlert(), nullptr);

    const auto entry = writePreset (p, c, "Bass", 0.3f);
    c.loadPresetEntry (entry, false, false);
    click (c.deleteButton);
    auto* alert = newestAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "DELETE PRESET");
    EXPECT_EQ (alert->getMessageText(),
               "Are you sure you want to delete 'User / Bass'?\n\nIt is moved to the system trash, not permanently deleted.");
    // The alert has to be on screen before a key or a click is sent to it.
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return alert->isShowing(); }));
    // keyPressed is virtual, so the call through Component still reaches the alert's own handling,
    // where Return stands for NO.
    EXPECT_TRUE (static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // Gives a deletion time to happen, so that the checks after it would notice one.
    fenkuitest::pumpFor (50);
    EXPECT_TRUE (entry.file.existsAsFile());
    EXPECT_EQ (c.presetLibrary.loadedPresetPath, entry.file.getFullPathName());

    // YES: to the trash, and the loaded preset is forgotten.
    click (c.deleteButton);
    // The first alert has been answered; the second click puts up another one, so the pointer is
    // fetched anew.
    alert = newestAlert();
    ASSERT_NE (alert, nullptr);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return alert->isShowing(); }));
    for (auto* child : alert->getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == "YES")
            b->triggerClick();
    // The click is only posted and the move to the trash follows it, so the loop runs until the
    // file is gone or the limit is reached.
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return ! entry.file.existsAsFile(); }, 10000));
    EXPECT_TRUE (FenkTrash::homeTrashFolder().getChildFile ("files/Bass.xml").existsAsFile());
    EXPECT_TRUE (c.presetLibrary.loadedPresetPath.isEmpty());
    EXPECT_EQ (c.presetBox.getShownName(), "PRESET");
}

TEST (EditorPresetDelete, AMissingFileCountsAsDeletedAndARefusedTrashChangesNothing)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    const auto gone = writePreset (p, c, "Gone", 0.3f);
    const auto kept = writePreset (p, c, "Kept", 0.4f);
    c.loadPresetEntry (gone, false, false);
    ASSERT_TRUE (gone.file.deleteFile());

    c.deletePresetFile (gone.file);
    EXPECT_EQ (newestAlert(), nullptr);
    EXPECT_TRUE (c.presetLibrary.loadedPresetPath.isEmpty());
    EXPECT_EQ (c.presetLibrary.presetEntries.size(), 1u);

    // A trash that cannot be made (a file where its folder goes).
    const auto trash = FenkTrash::homeTrashFolder();
    // Any trash folder is removed and its parent made, so that the plain file can take its place;
    // a folder can't be made at a path where a file is.
    trash.deleteRecursively();
    trash.getParentDirectory().createDirectory();
    ASSERT_TRUE (trash.replaceWithText ("in the way"));
    c.loadPresetEntry (kept, false, false);
    c.deletePresetFile (kept.file);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "DELETE FAILED");
    EXPECT_EQ (newestAlert()->getMessageText(), "Could not move the preset to the system trash.");
    EXPECT_TRUE (kept.file.existsAsFile());
    EXPECT_EQ (c.presetLibrary.loadedPresetPath, kept.file.getFullPathName());
    dismissAlerts();

    // The same for a section preset.
    fenksections::SectionPresetEntry section;
    section.family = fenksections::post;
    section.file = c.sectionFolder (fenksections::post).getChildFile ("Glue.xml");
    // The file must really exist: a missing one would count as deleted and report nothing.
    ASSERT_TRUE (p.saveSectionPreset (fenksections::post, section.file, {}));
    c.deleteSectionPresetConfirmed (section);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "DELETE FAILED");
    EXPECT_TRUE (section.file.existsAsFile());
    dismissAlerts();
    trash.deleteFile();
}

// The open browser's lists: a file that is already gone is dropped from them
// without a word; a refused trash reports and reloads nothing (a file that
// arrived after the listing stays unlisted until the next reload).
TEST (EditorPresetDelete, TheOpenBrowsersListsDropAGoneFileAndStayOnARefusedTrash)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    const auto folder = c.sectionFolder (fenksections::post);
    ASSERT_TRUE (folder.createDirectory());
    const auto sectionFile = [&] (const juce::String& name) {
        fenksections::SectionPresetEntry e;
        e.family = fenksections::post;
        e.file = folder.getChildFile (name + ".xml");
        e.meta.name = name;
        EXPECT_TRUE (p.saveSectionPreset (fenksections::post, e.file, e.meta));
        return e;
    };
    const auto glue = sectionFile ("Glue");
    const auto air = sectionFile ("Air");
    const auto gonePreset = writePreset (p, c, "Gone", 0.3f);
    const auto keptPreset = writePreset (p, c, "Kept", 0.4f);

    c.openPresetBrowser();
    ASSERT_NE (c.presetBrowser, nullptr);
    auto& browser = c.presetBrowser->content;
    browser.setView (fenkbrowser::sectionsView);
    ASSERT_EQ (browser.sectionRows.size(), 2u);

    // Already gone: the list drops it, nothing is reported.
    ASSERT_TRUE (glue.file.deleteFile());
    c.deleteSectionPresetConfirmed (glue);
    EXPECT_EQ (newestAlert(), nullptr);
    ASSERT_EQ (browser.sectionRows.size(), 1u);
    EXPECT_EQ (browser.sectionRows[0].file, air.file);

    // The trash cannot be made ($XDG_DATA_HOME/Trash is a plain file, in
    // this test's own folders).
    const auto trash = FenkTrash::homeTrashFolder();
    // The next lines delete the trash folder with everything in it, so the test stops here unless
    // that folder lies in its own temporary folder.
    ASSERT_TRUE (trash.isAChildOf (f.folders.temp.folder));
    trash.deleteRecursively();
    trash.getParentDirectory().createDirectory();
    ASSERT_TRUE (trash.replaceWithText ("in the way"));
    // Late serves as a probe: it is on disk but not in the list, so a reload would turn the one
    // row into two.
    const auto late = sectionFile ("Late");
    c.deleteSectionPresetConfirmed (air);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "DELETE FAILED");
    EXPECT_EQ (newestAlert()->getMessageText(), "Could not move the section preset to the system trash.");
    EXPECT_TRUE (air.file.existsAsFile());
    ASSERT_EQ (browser.sectionRows.size(), 1u) << "not reloaded";
    dismissAlerts();

    // The same for whole presets in the PRESETS list.
    browser.setView (fenkbrowser::presetsView);
    const auto listed = browser.presetRows.size();
    ASSERT_GE (listed, 2u);
    ASSERT_TRUE (keptPreset.file.copyFileTo (keptPreset.file.getSiblingFile ("Late.xml")));
    c.deletePresetFile (keptPreset.file);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "DELETE FAILED");
    EXPECT_EQ (newestAlert()->getMessageText(), "Could not move the preset to the system trash.");
    EXPECT_TRUE (keptPreset.file.existsAsFile());
    EXPECT_EQ (browser.presetRows.size(), listed) << "not reloaded";
    dismissAlerts();

    ASSERT_TRUE (gonePreset.file.deleteFile());
    // With two rows listed, Gone leaves and Late arrives: 2 - 1 + 1 = 2. The count would be the
    // same without any reload, so the loop after it looks for Gone's file itself.
    c.deletePresetFile (gonePreset.file);
    EXPECT_EQ (newestAlert(), nullptr);
    EXPECT_EQ (browser.presetRows.size(), listed) << "Gone dropped, Late listed";
    for (const auto& row : browser.presetRows)
        EXPECT_NE (row.file, gonePreset.file);

    // With a trash again, the section preset goes and the reload shows Late.
    ASSERT_TRUE (trash.deleteFile());
    browser.setView (fenkbrowser::sectionsView);
    // Air leaves and Late is found by the reload, so there is still one row, but a different one.
    c.deleteSectionPresetConfirmed (air);
    EXPECT_EQ (newestAlert(), nullptr);
    EXPECT_FALSE (air.file.existsAsFile());
    ASSERT_EQ (browser.sectionRows.size(), 1u);
    EXPECT_EQ (browser.sectionRows[0].file, late.file);
    c.presetBrowser->close();
}

TEST (EditorPresetDelete, ARenamedLoadedPresetStaysLoadedUnderItsNewName)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    const auto pad = writePreset (p, c, "Pad", 0.3f);
    const auto other = writePreset (p, c, "Other", 0.4f);
    c.loadPresetEntry (pad, false, false);

    const auto renamed = pad.file.getSiblingFile ("Warm Pad.xml");
    ASSERT_TRUE (pad.file.moveFileTo (renamed));
    // followPresetRename is given just the two paths, so the new name must already be in the file
    // when it is called.
    ASSERT_TRUE (FenkPresetMeta::rewriteInFile (renamed, [] (FenkPresetMeta& m) { m.name = "Warm Pad"; }));
    c.followPresetRename (pad.file, renamed);
    EXPECT_EQ (c.presetLibrary.loadedPresetPath, renamed.getFullPathName());
    EXPECT_EQ (c.presetLibrary.loadedPresetMeta.name, "Warm Pad");
    EXPECT_EQ (c.presetBox.getShownName(), "Warm Pad");

    // Another preset's rename leaves the loaded one alone.
    c.followPresetRename (other.file, other.file.getSiblingFile ("x.xml"));
    // x.xml was never made: the old path isn't the loaded one, and that alone makes the call
    // change nothing here.
    EXPECT_EQ (c.presetLibrary.loadedPresetPath, renamed.getFullPathName());
    // Moved away for good (an empty new path): no preset is loaded.
    c.followPresetRename (renamed, juce::File());
    EXPECT_TRUE (c.presetLibrary.loadedPresetPath.isEmpty());
}

//==============================================================================
namespace
{
// A wavetable file of four 2048-sample cycles (saw to sine).
juce::File writeWavetable (const juce::File& file)
{
    std::vector<float> samples;
    for (int cycle = 0; cycle < 4; ++cycle)
        for (int i = 0; i < 2048; ++i)
        {
            const double ph = (double) i / 2048.0;
            const double saw = 2.0 * ph - 1.0, sine = std::sin (2.0 * juce::MathConstants<double>::pi * ph);
            // The weights add up to 3: cycle 0 is all saw, cycle 1 two thirds saw and one third
            // sine, cycle 3 all sine. The factor 0.5 halves the level, so the first sample of
            // cycle 0 is -0.5.
            samples.push_back ((float) (0.5 * (saw * (3 - cycle) + sine * cycle) / 3.0));
        }
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (fenkanalysistest::writeWav (file, { samples }, 44100.0, 24));
    return file;
}

// Half a second of a mono 24-bit saw at `hz`, the source a preset names.
juce::File writeSawSource (const juce::File& file, float hz)
{
    file.getParentDirectory().createDirectory();
    std::vector<float> saw (22050);
    // The phase i * hz / 44100 wraps at 1 and is mapped to -0.4 up to 0.4. At 220 Hz a period is
    // about 200.5 samples, so sample 0 is -0.4 and sample 100 lies near 0.
    for (size_t i = 0; i < saw.size(); ++i)
        saw[i] = 0.4f * (2.0f * std::fmod ((float) i * hz / 44100.0f, 1.0f) - 1.0f);
    EXPECT_TRUE (fenkanalysistest::writeWav (file, { saw }, 44100.0, 24));
    return file;
}

juce::Array<juce::File> reanalysisCopies()
{
    // The folder carries the user's id in its name. If it doesn't exist the list is empty, so a
    // caller can compare counts in either case.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("fenk-" + juce::String ((int) ::getuid()));
    return folder.findChildFiles (juce::File::findFiles, false, "FenkReanalyze*");
}
} // namespace

TEST (EditorReanalyze, AMovedSourceIsAnalysedFromTheEmbeddedCopyWhichLeavesNoFile)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    // Placed next to the presets folder, not in it, so a scan for presets doesn't meet it.
    const auto source = writeWavetable (c.presetsDir().getParentDirectory().getChildFile ("src/Table.wav"));
    p.setSourceFileRef (source.getFullPathName(), FenkPresetLibrary::hashSourceFile (source), "wavetable");
    c.presetSaveOrigin = {};
    FenkPresetMeta meta;
    meta.name = "Made";
    // true puts a copy of the source into the preset, as hasSourceFile confirms below; the tests
    // that pass false save just the reference.
    ASSERT_TRUE (c.commitPresetSave (meta, "User", true));
    const auto entry = FenkPresetLibrary::scan (c.presetsDir()).entries.front();
    ASSERT_TRUE (entry.meta.hasSourceFile);
    // The path the preset names now leads nowhere, which leaves the embedded copy as the one thing
    // to analyse.
    ASSERT_TRUE (source.moveFileTo (source.getSiblingFile ("Moved.wav")));
    p.undoManager.clearUndoHistory();
    const auto copiesBefore = reanalysisCopies().size();

    c.reanalyzePreset (entry);
    EXPECT_EQ (newestAlert(), nullptr) << (newestAlert() != nullptr ? newestAlert()->getMessageText() : "");
    // The step takes its name from the temporary copy that was analysed, not from Table.wav, while
    // the source path goes on naming the file the preset was made from.
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Re-analyze FenkReanalyze");
    EXPECT_EQ (p.sourceFilePath(), source.getFullPathName());   // still what the preset names
    EXPECT_EQ (p.sourceFileName(), "Table.wav");
    EXPECT_GT (p.sourceFile.sourceFileData.getSize(), 0u);                  // a later save embeds it again
    EXPECT_EQ (c.presetLibrary.loadedPresetPath, entry.file.getFullPathName());
    EXPECT_EQ (reanalysisCopies().size(), copiesBefore);
    dismissAlerts();
}

TEST (EditorReanalyze, WithoutSourceNothingHappensAndWithoutFileOrCopyItSaysSo)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    const auto plain = writePreset (p, c, "Plain", 0.3f);
    // Emptied so that the check after the call would show a load.
    c.presetLibrary.loadedPresetPath = {};
    p.undoManager.clearUndoHistory();
    c.reanalyzePreset (plain);
    EXPECT_EQ (newestAlert(), nullptr);
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_TRUE (c.presetLibrary.loadedPresetPath.isEmpty());   // not even loaded

    // A source that is gone, and no copy in the preset.
    const auto missing = c.presetsDir().getParentDirectory().getChildFile ("src/Missing.wav");
    p.setSourceFileRef (missing.getFullPathName(), "0123456789abcdef", "sample");
    c.presetSaveOrigin = {};
    FenkPresetMeta meta;
    meta.name = "Lost";
    ASSERT_TRUE (c.commitPresetSave (meta, "User", false));
    PresetEntry lost;
    // Plain is in the folder as well, so the entry is picked by name and not by position.
    for (const auto& entry : FenkPresetLibrary::scan (c.presetsDir()).entries)
        if (entry.meta.name == "Lost")
            lost = entry;
    // Without a saved source the call below would quietly do nothing, as it does for Plain.
    ASSERT_EQ (lost.meta.source, missing.getFullPathName());
    c.reanalyzePreset (lost);
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->getName(), "RE-ANALYZE FAILED");
    EXPECT_EQ (newestAlert()->getMessageText(),
               missing.getFullPathName().quoted() + " is missing and no embedded copy was found in this preset.");
    dismissAlerts();
}

TEST (EditorReanalyze, ASampleSourceThatIsThereIsAnalysedAsOneStepNamedForIt)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    const auto source = writeSawSource (c.presetsDir().getParentDirectory().getChildFile ("src/Saw.wav"), 220.0f);
    ASSERT_TRUE (source.existsAsFile());
    // The hash given here isn't computed from the file, so the equal hashes at the end show that
    // the re-analysis hashed Saw.wav and updated both the library and the processor.
    p.setSourceFileRef (source.getFullPathName(), "0000000000000000", "sample");
    c.presetSaveOrigin = {};
    FenkPresetMeta meta;
    meta.name = "Sampled";
    ASSERT_TRUE (c.commitPresetSave (meta, "User", false));
    const auto entry = FenkPresetLibrary::scan (c.presetsDir()).entries.front();
    p.undoManager.clearUndoHistory();

    c.reanalyzePreset (entry);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Re-analyze Saw");
    EXPECT_EQ (p.sourceFilePath(), source.getFullPathName());
    EXPECT_EQ (c.presetLibrary.loadedPresetMeta.sourceHash, FenkPresetLibrary::hashSourceFile (source));
    EXPECT_EQ (p.sourceFile.sourceFileHash, c.presetLibrary.loadedPresetMeta.sourceHash);
    dismissAlerts();
}

// RE-ANALYZE in the real browser on a row that is not the loaded preset: the
// row is loaded first (its own step), then analysed again from its source.
TEST (EditorReanalyze, TheBrowsersButtonLoadsTheChosenRowFirst)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    const auto source = writeSawSource (c.presetsDir().getParentDirectory().getChildFile ("src/Saw.wav"), 110.0f);
    ASSERT_TRUE (source.existsAsFile());
    p.setSourceFileRef (source.getFullPathName(), FenkPresetLibrary::hashSourceFile (source), "sample");
    c.presetSaveOrigin = {};
    FenkPresetMeta meta;
    meta.name = "Sampled";
    ASSERT_TRUE (c.commitPresetSave (meta, "User", false));
    // Taken out again so that Other is saved without a source and stays a plain preset.
    p.setSourceFileRef ({}, {}, {});
    const auto other = writePreset (p, c, "Other", 0.3f);
    c.loadPresetEntry (other, false, false);
    p.undoManager.clearUndoHistory();

    c.openPresetBrowser();
    auto& browser = c.presetBrowser->content;
    const auto sampled = c.presetsDir().getChildFile ("User/Sampled.xml");
    // Selected by path; Other is still loaded, so the button has to load Sampled before it can
    // analyse.
    browser.selectPresetsByPath ({ sampled.getFullPathName() });
    ASSERT_TRUE (browser.reanalyzeButton.isEnabled());   // the source is there and unchanged
    browser.reanalyzeButton.triggerClick();
    // The click and the two steps come later through the message loop, so the test waits for both
    // to be recorded.
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return p.undoManager.getUndoDescriptions().size() >= 2; }));
    EXPECT_EQ (c.presetLibrary.loadedPresetPath, sampled.getFullPathName());
    // Newest first: one undo would take back the analysis, a second one the load, which leads to
    // Other.
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray ({ "Re-analyze Saw", "Load Preset: Sampled" }));
    EXPECT_EQ (c.presetLibrary.loadedPresetMeta.sourceHash, FenkPresetLibrary::hashSourceFile (source));
    dismissAlerts();
    c.presetBrowser->close();
}
