// Preset load and save in the real editor: the load undo step and what its
// undo restores, failed loads, locks and the PLAY guard, A/B sides after an
// undo, the save's metadata, the overwrite question and write failures, tag
// statistics, the MOD focus after a load and which windows count as editing
// dialogs. Alerts are real windows, so most tests need a window manager.
#include "FenkEditorTestSupport.h"
#include "library/FenkPresetFile.h"
#include "library/FenkUserData.h"
#include "modulation/FenkModEngine.h"
#include "state/FenkLockSections.h"
#include "support/FenkProcessorTestUtils.h"
#include "ui/dialogs/FenkDialogs.h"
#include "ui/modulation/FenkModTargetMenu.h"
#include "unit/ui/FenkAlertTestSupport.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace fenkeditortest;

namespace
{
// Reads the normalised value, 0 to 1, and not the cutoff in Hz, so it compares directly with the
// number given to setCutoff or saved in a test preset.
float cutoffOf (FenkAudioProcessor& p)
{
    return p.parameters.getParameter ("cutoff")->getValue();
}

// Takes a normalised value, 0 to 1, and sets it the way a control in the editor would, with the
// host told. The edit reaches the undo history at the next flush, which is why the tests call
// settle after it when they need an empty history.
void setCutoff (FenkAudioProcessor& p, float v)
{
    p.parameters.getParameter ("cutoff")->setValueNotifyingHost (v);
}

// Parameter edits reach the undo history when they are flushed into the
// state: flushed first, the history starts empty.
void settle (FenkAudioProcessor& p)
{
    p.flushParamsToState();
    p.undoManager.clearUndoHistory();
}

using fenkuitest::dismissAlerts;
using fenkuitest::findAlert;

// Sends the key straight to the component, so the window needs no keyboard focus, though it must
// be showing. The 30 ms of pumping at the end let the answer take effect before the caller checks
// it. The alert can be gone by then, so callers look it up again instead of reusing their pointer.
void pressKey (juce::Component& c, int key)
{
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return c.isShowing(); }));
    EXPECT_TRUE (c.keyPressed (juce::KeyPress (key)));
    fenkuitest::pumpFor (30);
}

// Saves the current sound as a new preset (not from the loaded one).
bool saveAs (FenkEditorContent& c, const juce::String& name, const juce::String& pack,
             std::vector<juce::String> tags = {})
{
    // An origin left from an earlier step would make this count as a save over the loaded preset,
    // which skips the overwrite question and keeps the old created time, parent and macros.
    c.presetSaveOrigin = {};
    FenkPresetMeta meta;
    meta.name = name;
    meta.tags = std::move (tags);
    // False does not have to mean failure: when the file exists, the overwrite question is now
    // open and the answer does the writing later.
    return c.commitPresetSave (meta, pack, false);
}

// Rescans first, so a preset written a moment ago is found. The entry is returned by value and
// stays valid when a later call scans again.
PresetEntry entryFor (FenkEditorContent& c, const juce::String& relative)
{
    c.rescanPresets();
    const auto file = c.presetsDir().getChildFile (relative);
    for (const auto& e : c.presetLibrary.presetEntries)
        if (e.file == file)
            return e;
    // A file the scan does not list still gets an entry, so a test can try to load it. The pack is
    // fixed as User, which fits the paths the tests pass in.
    PresetEntry e;
    e.file = file;
    e.packName = "User";
    return e;
}

// Opens the editor on an empty undo history. The destructor body runs before the base class is
// torn down, so open alerts are closed while the editor and the processor still exist, also when
// an ASSERT leaves the test early.
struct LoadSaveFixture : EditorFixture
{
    LoadSaveFixture()
    {
        // p() dereferences the processor, so the editor has to be made before settle can run.
        // Settling last also drops steps that opening the editor may have recorded.
        makeEditor();
        settle (p());
    }
    ~LoadSaveFixture() { dismissAlerts(); }
    FenkAudioProcessor& p() { return *processor; }
    FenkEditorContent& c() { return content(); }
};
} // namespace

// First holds cutoff 0.2 and an embedded file, Second holds 0.7 and no file. Loading one after the
// other and then undoing shows whether sound, shown name and file bytes move together.
TEST (EditorPresetLoad, LoadIsOneUndoStepThatRestoresSoundNameAndEmbeddedCopy)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    LoadSaveFixture f;
    auto& p = f.p();
    auto& c = f.c();

    // "First" carries an embedded copy of a source file that is gone since.
    const auto source = c.presetsDir().getParentDirectory().getChildFile ("src/loop.wav");
    source.getParentDirectory().createDirectory();
    ASSERT_TRUE (source.replaceWithText ("RIFF-bytes"));
    p.setSourceFileRef (source.getFullPathName(), "0123456789abcdef", "sample");
    setCutoff (p, 0.2f);
    c.presetSaveOrigin = {};
    FenkPresetMeta meta;
    meta.name = "First";
    ASSERT_TRUE (c.commitPresetSave (meta, "User", true));
    // The save needs the file on disk and so comes first. Once it is deleted, the bytes checked
    // below can come only from the copy inside First.xml.
    ASSERT_TRUE (source.deleteFile());
    // Second must be saved without a source. Loading it then has to empty the data that First
    // brought in.
    p.clearSourceFile();
    setCutoff (p, 0.7f);
    settle (p);
    ASSERT_TRUE (saveAs (c, "Second", "User"));
    EXPECT_FALSE (p.undoManager.canUndo());   // saving records nothing

    c.loadPresetEntry (entryFor (c, "User/First.xml"), false, false);
    EXPECT_NEAR (cutoffOf (p), 0.2f, 1e-6f);
    EXPECT_EQ (p.sourceFileName(), "loop.wav");
    // 10 is the length of the text without a terminating zero, which replaceWithText does not
    // write.
    EXPECT_EQ (p.sourceFile.sourceFileData, juce::MemoryBlock ("RIFF-bytes", 10));
    c.loadPresetEntry (entryFor (c, "User/Second.xml"), false, false);
    EXPECT_NEAR (cutoffOf (p), 0.7f, 1e-6f);
    EXPECT_EQ (p.sourceFile.sourceFileData.getSize(), 0u);
    EXPECT_EQ (c.presetBox.getShownName(), "Second");

    // An identical second load adds no step.
    c.loadPresetEntry (entryFor (c, "User/Second.xml"), false, false);
    // The list runs from the newest step to the oldest: three loads, two steps.
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray ({ "Load Preset: Second", "Load Preset: First" }));

    // The argument is the direction: false undoes, true redoes. This takes back the load of Second
    // and lands on the state just after the load of First, cutoff 0.2.
    c.undoOrRedo (false);
    EXPECT_NEAR (cutoffOf (p), 0.2f, 1e-6f);
    EXPECT_EQ (c.presetBox.getShownName(), "First");
    EXPECT_EQ (c.presetLibrary.loadedPresetMeta.name, "First");
    EXPECT_EQ (p.sourceFile.sourceFileKind, "sample");
    EXPECT_EQ (p.sourceFileName(), "loop.wav");   // read again from the preset file
    EXPECT_EQ (p.sourceFile.sourceFileData, juce::MemoryBlock ("RIFF-bytes", 10));

    // Revert names its step and keeps the preset out of the recent list.
    setCutoff (p, 0.4f);
    // Taken after the earlier loads, which may have changed the list themselves, so a difference
    // afterwards can come only from the revert.
    const auto recentBefore = FenkPresetLibrary::loadRecent (p.userSettings);
    // The undo made First the loaded preset again, so the revert goes from the edited 0.4 back to
    // its 0.2 and not to Second's 0.7.
    c.revertToSaved();
    EXPECT_NEAR (cutoffOf (p), 0.2f, 1e-6f);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Revert to saved");
    EXPECT_EQ (FenkPresetLibrary::loadRecent (p.userSettings), recentBefore);
}

// Three values tell the outcomes apart: the live cutoff is 0.6, Good was saved with 0.3, and the
// two inline texts carry 0.1. A partly applied file or a reload of the last preset would therefore
// show in the cutoff.
TEST (EditorPresetLoad, AFileThatIsNoPresetChangesNothingAndSaysSo)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    LoadSaveFixture f;
    auto& p = f.p();
    auto& c = f.c();
    setCutoff (p, 0.3f);
    ASSERT_TRUE (saveAs (c, "Good", "User"));
    c.loadPresetEntry (entryFor (c, "User/Good.xml"), false, false);
    setCutoff (p, 0.6f);
    settle (p);
    // Set after settle so that a failed load which cleared the flag would be noticed.
    p.presetEdit.presetDirty = true;

    struct Case
    {
        const char* why;
        juce::MemoryBlock bytes;
    };
    // strlen leaves out the terminating zero, so the file holds exactly the visible text. The
    // first text breaks off inside its PARAM tag, the second is well formed but has the wrong
    // root.
    const auto textCase = [] (const char* why, const char* text) { return Case { why, juce::MemoryBlock (text, std::strlen (text)) }; };
    juce::MemoryBlock malformed;
    ASSERT_TRUE (fenktest::malformedFixture ("preset-malformed-steps.xml").loadFileAsData (malformed));
    for (const auto& bad : { textCase ("unparsable", "<FENK><PARAM id=\"cutoff\" value=\"0.1\""),
                             textCase ("another root", "<NOTFENK><PARAM id=\"cutoff\" value=\"0.1\"/></NOTFENK>"),
                             Case { "malformed UTF-8 in a step list", malformed } })
    {
        const auto file = c.presetsDir().getChildFile ("User/Bad.xml");
        ASSERT_TRUE (file.replaceWithData (bad.bytes.getData(), bad.bytes.getSize()));
        const auto recent = FenkPresetLibrary::loadRecent (p.userSettings);
        c.loadPresetEntry (entryFor (c, "User/Bad.xml"), false, false);

        auto* alert = findAlert ("LOAD FAILED");
        ASSERT_NE (alert, nullptr) << bad.why;
        EXPECT_EQ (alert->getMessageText(), "That file is not a Fenk preset.");
        EXPECT_NEAR (cutoffOf (p), 0.6f, 1e-6f) << bad.why;
        EXPECT_EQ (c.presetLibrary.loadedPresetMeta.name, "Good") << bad.why;
        EXPECT_EQ (c.presetBox.getShownName(), "Good");
        EXPECT_TRUE (p.presetEdit.presetDirty.load());
        EXPECT_FALSE (p.undoManager.canUndo()) << bad.why;
        EXPECT_EQ (FenkPresetLibrary::loadRecent (p.userSettings), recent) << bad.why;
        // Closed within the loop, or the next pass would find this alert and succeed without one
        // of its own.
        dismissAlerts();
    }
}

// P1 to P4 hold cutoffs 0.1 to 0.4 and the patch itself stands at 0.9. Auditions pass true to
// browserLoadPreset and record no step. The final load passes false and records one step, which
// starts from the patch before P1.
TEST (EditorPresetLoad, AuditionsThenALoadUndoToBeforeTheFirstAudition)
{
    LoadSaveFixture f;
    auto& p = f.p();
    auto& c = f.c();
    for (int i = 1; i <= 4; ++i)
    {
        setCutoff (p, 0.1f * (float) i);
        ASSERT_TRUE (saveAs (c, "P" + juce::String (i), "User"));
    }
    setCutoff (p, 0.9f);
    settle (p);
    // The patch is no preset (a save makes the saved file the loaded one).
    c.presetLibrary.loadedPresetPath.clear();
    c.presetLibrary.loadedPresetMeta = {};
    // Brings the box in line with the cleared metadata. The placeholder PRESET is what the undo
    // has to show again at the end.
    c.refreshPresetName();

    for (const char* name : { "P1", "P2", "P3" })
        c.browserLoadPreset (entryFor (c, "User/" + juce::String (name) + ".xml"), true);
    EXPECT_FALSE (p.undoManager.canUndo());
    c.browserLoadPreset (entryFor (c, "User/P4.xml"), false);
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray ({ "Load Preset: P4" }));
    c.undoOrRedo (false);
    // 0.9 is the sound before the auditions. Had the step started from the last audition, this
    // would read P3's 0.3.
    EXPECT_NEAR (cutoffOf (p), 0.9f, 1e-6f);
    EXPECT_TRUE (c.presetLibrary.loadedPresetPath.isEmpty());
    EXPECT_EQ (c.presetBox.getShownName(), "PRESET");
}

// The preset holds 0.25 while the live cutoff is 0.75, so one number shows whether the lock held.
// The lock mask stays set throughout, which is what makes the A/B part a test of switches ignoring
// it.
TEST (EditorPresetLoad, LockedSectionsSurviveAndABIgnoresLocksAndUndoRestoresTheSide)
{
    LoadSaveFixture f;
    auto& p = f.p();
    auto& c = f.c();
    setCutoff (p, 0.25f);
    ASSERT_TRUE (saveAs (c, "Low", "User"));
    setCutoff (p, 0.75f);

    // The mask has one bit per section, at the position of the section's enum value.
    p.presetEdit.presetLockMask = 1 << (int) FenkLockSection::filter;
    c.loadPresetEntry (entryFor (c, "User/Low.xml"), false, false);
    EXPECT_NEAR (cutoffOf (p), 0.75f, 1e-6f);   // FILTER locked: kept
    EXPECT_EQ (c.presetLibrary.loadedPresetMeta.name, "Low");

    // A/B: the first switch keeps the sound; switching applies every section.
    c.switchToSlot (false);
    // Side B starts as a copy of the current sound, so 0.75 stays until the edit below gives B its
    // own 0.5.
    EXPECT_NEAR (cutoffOf (p), 0.75f, 1e-6f);
    setCutoff (p, 0.5f);
    c.switchToSlot (true);
    EXPECT_NEAR (cutoffOf (p), 0.75f, 1e-6f);   // locked FILTER changed all the same
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Switch to A");

    // Undo of a switch brings back the side it left.
    c.undoOrRedo (false);
    EXPECT_FALSE (c.abCompare.currentIsA);
    EXPECT_NEAR (cutoffOf (p), 0.5f, 1e-6f);
    // The second undo takes back the first switch, B to A. The edit to 0.5 made between the
    // switches is not a stop of its own.
    c.undoOrRedo (false);
    EXPECT_TRUE (c.abCompare.currentIsA);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Load Preset: Low");
    c.undoOrRedo (true);
    EXPECT_FALSE (c.abCompare.currentIsA);
}

// There are 12 slots. Ten uses 10 and leaves room for the two PLAY slots, 10 + 2 = 12. Full uses
// 12, so neither fits and both must be named in the message.
TEST (EditorPresetLoad, PlayLockKeepsPlaySlotsThatFindRoomAndNamesTheRest)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    LoadSaveFixture f;
    auto& p = f.p();
    auto& c = f.c();
    const auto setSlots = [&p] (int count)
    {
        // Goes through the 12 slots so that those at or above count are switched off too, and
        // gives them an LFO source so that no PLAY slot is left from an earlier call.
        for (int s = 0; s < 12; ++s)
        {
            p.setModSlotActive (s, s < count, nullptr);
            p.setModSlotSource (s, talven::sourceLfo);
        }
    };
    setSlots (12);
    ASSERT_TRUE (saveAs (c, "Full", "User"));
    setSlots (10);
    ASSERT_TRUE (saveAs (c, "Ten", "User"));

    const auto playSlots = [&p, &setSlots]
    {
        // Starts from no active slots, so the two PLAY slots at indices 2 and 8 are the patch's
        // whole set. State keys and labels count from one: index 8 is lfo9Name, index 2 is MOD 3.
        setSlots (0);
        p.setModSlotActive (2, true, nullptr);
        p.setModSlotSource (2, talven::sourcePlay);
        p.setPlayOutput (2, 1);
        p.setModSlotActive (8, true, nullptr);
        p.setModSlotSource (8, talven::sourcePlay);
        p.setPlayOutput (8, 2);
        p.parameters.state.setProperty ("lfo9Name", "Arp", nullptr);
    };
    p.presetEdit.presetLockMask = 1 << (int) FenkLockSection::play;

    // Room for both: kept, no message.
    playSlots();
    c.loadPresetEntry (entryFor (c, "User/Ten.xml"), false, false);
    int playCount = 0, active = 0;
    for (int s = 0; s < 12; ++s)
    {
        active += p.isModSlotActive (s) ? 1 : 0;
        playCount += p.isPlayModSlot (s) ? 1 : 0;
    }
    // The preset's ten slots plus the two kept ones. Checking both counts shows that the PLAY
    // slots moved into free places and replaced nothing.
    EXPECT_EQ (active, 12);
    EXPECT_EQ (playCount, 2);
    EXPECT_EQ (findAlert ("PLAY MOD SLOTS"), nullptr);

    // No room: both named.
    playSlots();
    c.loadPresetEntry (entryFor (c, "User/Full.xml"), false, false);
    auto* alert = findAlert ("PLAY MOD SLOTS");
    ASSERT_NE (alert, nullptr);
    // Index 2 has no name and falls back to MOD 3, index 8 uses its name Arp. Full was saved
    // before that name was set, so the labels have to be taken from the patch as it was before the
    // load.
    EXPECT_EQ (alert->getMessageText(),
               "PLAY is locked, but this preset uses all 12 MOD slots. Not kept: MOD 3 (PLAY TIMBRE B), Arp (PLAY VELOCITY).");

    // The labels' lanes, including one outside the list and missing keys.
    juce::ValueTree tree ("FENK");
    // Output 1 reads TIMBRE B, as above. Output 7 is outside the list and falls back to the plain
    // word PLAY, which gives PLAY PLAY. An empty name counts as no name, and a missing output key
    // reads as the first lane, TIMBRE A.
    tree.setProperty ("lfo3PlayOutput", 1, nullptr);
    tree.setProperty ("lfo9PlayOutput", 7, nullptr);
    tree.setProperty ("lfo5Name", "", nullptr);
    EXPECT_EQ (FenkEditorContent::playLockWarningText (tree, { 2, 8 }),
               "PLAY is locked, but this preset uses all 12 MOD slots. Not kept: MOD 3 (PLAY TIMBRE B), MOD 9 (PLAY PLAY).");
    EXPECT_EQ (FenkEditorContent::playModSlotLabel (tree, 4), "MOD 5 (PLAY TIMBRE A)");
}

TEST (EditorPresetLoad, RefreshKeepsTheFocusOnTheNearestActiveSlot)
{
    LoadSaveFixture f;
    auto& p = f.p();
    auto& c = f.c();
    struct Case
    {
        std::vector<int> active;
        int focused, expected;
    };
    // Each case lists active slots, focused slot and expected slot. With 3 and 7 active and the
    // focus on 5, both are 2 away and the lower one wins. An active focused slot stays, as in the
    // last case, whatever the order of the list. With nothing active the focus goes to 0.
    for (const auto& k : { Case { { 3, 7 }, 5, 3 }, Case { { 4, 6 }, 5, 4 }, Case { { 7 }, 5, 7 },
                           Case { {}, 5, 0 }, Case { { 11 }, 0, 11 }, Case { { 5, 3 }, 5, 5 } })
    {
        for (int s = 0; s < 12; ++s)
            p.setModSlotActive (s, std::find (k.active.begin(), k.active.end(), s) != k.active.end(), nullptr);
        c.modView.focusedModSlot = k.focused;
        c.refreshModSlotViews();
        EXPECT_EQ (c.modView.focusedModSlot, k.expected) << "focused " << k.focused;
    }
    p.parameters.state.setProperty ("lfo3Name", "", nullptr);
    // The index counts from zero and the key from one, so slot 2 reads lfo3Name. An empty name
    // gives the numbered label.
    EXPECT_EQ (modSlotDisplayName (&p, 2), "MOD 3");
    p.parameters.state.setProperty ("lfo3Name", "Sweep", nullptr);
    // The slot title is read after a refresh, which takes a changed name into the view.
    c.refreshModSlotViews();
    EXPECT_EQ (c.modSlots[2].titleLabel.getText(), "Sweep");
}

// Follows one file, Lead.xml, through a first save, a declined and an accepted overwrite, a save
// over the loaded preset, and a save under another name. What happens to created and parent
// differs between these paths.
TEST (EditorPresetSave, MetadataOverwriteQuestionAndTheSaveAsParent)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    LoadSaveFixture f;
    auto& p = f.p();
    auto& c = f.c();
    // The interface scale lives in the same state tree as the sound but must stay out of the
    // preset file.
    p.parameters.state.setProperty ("uiScale", 1.5, nullptr);
    setCutoff (p, 0.3f);
    settle (p);
    ASSERT_TRUE (saveAs (c, "Lead", "User", { "x" }));
    const auto file = c.presetsDir().getChildFile ("User/Lead.xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_FALSE (file.loadFileAsString().contains ("uiScale"));
    EXPECT_FALSE (p.presetEdit.presetDirty.load());
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_EQ (c.presetLibrary.loadedPresetPath, file.getFullPathName());
    EXPECT_EQ (c.presetBox.getShownName(), "Lead");

    // Give the saved file a known creation time, parent and macros.
    ASSERT_TRUE (FenkPresetMeta::rewriteInFile (file, [] (FenkPresetMeta& m)
    {
        // A fixed old time can't equal that of a new save, so the checks below can tell a kept
        // value from a fresh one.
        m.created = "2020-01-01T00:00:00Z";
        m.parent = "Old / Root";
        m.macros = { "WOB", "AIR" };
    }));
    c.loadPresetEntry (entryFor (c, "User/Lead.xml"), false, false);
    settle (p);

    // The same name again as a new save asks first; CANCEL (Escape) writes nothing.
    setCutoff (p, 0.8f);
    p.presetEdit.presetDirty = true;
    // False here means that the question is open and nothing is written yet. The dirty flag must
    // survive until the answer.
    EXPECT_FALSE (saveAs (c, "Lead", "User"));
    auto* ask = findAlert ("OVERWRITE PRESET?");
    ASSERT_NE (ask, nullptr);
    EXPECT_EQ (ask->getMessageText(), "Overwrite existing preset \"Lead\"?");
    pressKey (*ask, juce::KeyPress::escapeKey);
    EXPECT_TRUE (p.presetEdit.presetDirty.load());
    EXPECT_EQ (FenkPresetMeta::fromFile (file).created, "2020-01-01T00:00:00Z");

    // OVERWRITE (Return) writes it.
    EXPECT_FALSE (saveAs (c, "Lead", "User"));
    // The first alert was closed by Escape, so the pointer is fetched again.
    ask = findAlert ("OVERWRITE PRESET?");
    ASSERT_NE (ask, nullptr);
    pressKey (*ask, juce::KeyPress::returnKey);
    EXPECT_FALSE (p.presetEdit.presetDirty.load());
    auto saved = FenkPresetMeta::fromFile (file);
    // An accepted overwrite still counts as a new preset: it gets a new creation time and no
    // parent, and takes nothing over from the file it replaces.
    EXPECT_NE (saved.created, "2020-01-01T00:00:00Z");
    EXPECT_TRUE (saved.parent.isEmpty());

    // Over the loaded preset itself: no question; created, parent, macros kept.
    ASSERT_TRUE (FenkPresetMeta::rewriteInFile (file, [] (FenkPresetMeta& m)
    {
        m.created = "2020-01-01T00:00:00Z";
        m.parent = "Old / Root";
        m.macros = { "WOB", "AIR" };
    }));
    c.loadPresetEntry (entryFor (c, "User/Lead.xml"), false, false);
    // Marks the save as coming from the loaded preset at this path. Because the target is that
    // same file, no question is asked.
    c.presetSaveOrigin = { true, file.getFullPathName() };
    FenkPresetMeta same = c.presetLibrary.loadedPresetMeta;
    // With the macros emptied in the argument, WOB and AIR in the saved file can come only from
    // the existing preset.
    same.macros.clear();
    EXPECT_TRUE (c.commitPresetSave (same, "User", false));
    EXPECT_EQ (findAlert ("OVERWRITE PRESET?"), nullptr);
    saved = FenkPresetMeta::fromFile (file);
    EXPECT_EQ (saved.created, "2020-01-01T00:00:00Z");
    EXPECT_EQ (saved.parent, "Old / Root");
    EXPECT_EQ (FenkPresetMeta::toStringArray (saved.macros), juce::StringArray ({ "WOB", "AIR" }));
    EXPECT_EQ (saved.engine, JucePlugin_VersionString);

    // Save-as from the loaded preset names it as the parent; Unsorted is the root.
    FenkPresetMeta copy = c.presetLibrary.loadedPresetMeta;
    copy.name = "Lead 2";
    // The pack name Unsorted stands for the presets folder itself: the file lands directly in it
    // and no folder of that name is made, while the metadata still says Unsorted.
    EXPECT_TRUE (c.commitPresetSave (copy, "Unsorted", false));
    const auto loose = c.presetsDir().getChildFile ("Lead 2.xml");
    ASSERT_TRUE (loose.existsAsFile());
    EXPECT_FALSE (c.presetsDir().getChildFile ("Unsorted").exists());
    saved = FenkPresetMeta::fromFile (loose);
    EXPECT_EQ (saved.parent, "User / Lead");
    EXPECT_EQ (saved.pack, "Unsorted");
}

TEST (EditorPresetSave, WriteFailuresAndRefusedTargetsWriteNothing)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    LoadSaveFixture f;
    auto& p = f.p();
    auto& c = f.c();
    p.presetEdit.presetDirty = true;
    // A file where the pack's folder should be: the folder cannot be made.
    const auto blocker = c.presetsDir().getChildFile ("Blocked");
    // A plain file in the way makes creating the folder fail whatever rights the test runs with,
    // which a read-only folder would not do for an administrator.
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    EXPECT_FALSE (saveAs (c, "Pad", "Blocked"));
    auto* alert = findAlert ("SAVE FAILED");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getMessageText(), "Could not write " + blocker.getChildFile ("Pad.xml").getFullPathName()
                                            + "\n\nCheck that the folder exists and is writable.");
    EXPECT_TRUE (p.presetEdit.presetDirty.load());
    EXPECT_TRUE (c.presetLibrary.loadedPresetPath.isEmpty());
    dismissAlerts();

    // A name from a preset file that would leave the pack folder.
    c.presetSaveOrigin = { true, c.presetsDir().getChildFile ("User/x.xml").getFullPathName() };
    FenkPresetMeta meta;
    meta.name = "../../escape";
    EXPECT_FALSE (c.commitPresetSave (meta, "User", false));
    EXPECT_NE (findAlert ("SAVE FAILED"), nullptr);
    EXPECT_FALSE (c.presetsDir().getParentDirectory().getChildFile ("escape.xml").exists());
    EXPECT_FALSE (c.presetsDir().getChildFile ("escape.xml").exists());
    dismissAlerts();

    // Names the save dialog refuses are refused here too.
    const auto before = c.presetsDir().findChildFiles (juce::File::findFilesAndDirectories, true, "*").size();
    // The literal is split after \x01 because a following b would be read as another hex digit,
    // giving 0x1b. 0x85 is a control character above the ASCII range, and 0x202e turns the reading
    // direction, so lmx is displayed as xml.
    for (const auto& name : { juce::String ("."), juce::String (".."), juce::String ("a\x01" "b"),
                              juce::String ("x") + juce::String::charToString (0x85),
                              juce::String::charToString (0x202e) + "lmx" })
    {
        meta.name = name;
        EXPECT_FALSE (c.commitPresetSave (meta, "User", false)) << name;
        EXPECT_NE (findAlert ("SAVE FAILED"), nullptr) << name;
        dismissAlerts();
    }
    // The recursive count covers files and folders, so a leftover temporary file or an empty
    // folder would show as well.
    EXPECT_EQ (c.presetsDir().findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), before);
}

// An oversized source costs the preset its embedded copy but does not stop the save.
TEST (EditorPresetSave, EmbedOverTheLimitSavesWithoutACopyAndSays)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    LoadSaveFixture f;
    auto& p = f.p();
    auto& c = f.c();
    const auto source = c.presetsDir().getParentDirectory().getChildFile ("huge.wav");
    {
        // The inner scope closes the stream, so the whole file is on disk before the save looks at
        // its size.
        juce::FileOutputStream out (source);
        // One byte over the limit, the smallest size that must be refused.
        out.writeRepeatedByte (0, (size_t) fenkpresetfile::maxEmbeddedBytes + 1);
    }
    p.setSourceFileRef (source.getFullPathName(), "0123456789abcdef", "sample");
    c.presetSaveOrigin = {};
    FenkPresetMeta meta;
    meta.name = "Huge";
    // True together with an alert: the preset was written, and the message tells what was left
    // out.
    EXPECT_TRUE (c.commitPresetSave (meta, "User", true));
    auto* alert = findAlert ("EMBED SOURCE FILE");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getMessageText(), "\"huge.wav\" is over the 32 MB embed limit -- saved without an embedded copy.");
    const auto text = c.presetsDir().getChildFile ("User/Huge.xml").loadFileAsString();
    // The embedded element is missing, but the reference to the source stays, as its kind shows.
    EXPECT_FALSE (text.contains ("<FenkSourceFile"));
    EXPECT_TRUE (text.contains ("sourceKind=\"sample\""));
}

// Bass and bass are one tag, counted twice and listed as Bass. The counts stand in the same order
// as the tags, so 2 belongs to Bass and 1 to Pad. C has no tags and goes into untagged.
TEST (EditorPresetSave, TagStatisticsCountPresetsIgnoringCase)
{
    LoadSaveFixture f;
    auto& c = f.c();
    ASSERT_TRUE (saveAs (c, "A", "User", { "Bass" }));
    ASSERT_TRUE (saveAs (c, "B", "User", { "bass", "Pad" }));
    ASSERT_TRUE (saveAs (c, "C", "User"));
    c.rescanPresets();
    const auto stats = c.collectTagStats();
    EXPECT_EQ (stats.tags, juce::StringArray ({ "Bass", "Pad" }));
    EXPECT_EQ (stats.counts, (std::vector<int> { 2, 1 }));
    EXPECT_EQ (stats.untagged, 1);
}

// Loads swap the state on this thread while a second one keeps calling processBlock. The checks
// are that no sample becomes NaN or infinite and that the loads still arrive complete and in
// order.
TEST (EditorPresetLoad, LoadsRunInTheSwapGateWhileAudioRuns)
{
    LoadSaveFixture f;
    auto& p = f.p();
    auto& c = f.c();
    for (int i = 1; i <= 2; ++i)
    {
        setCutoff (p, 0.3f * (float) i);
        ASSERT_TRUE (saveAs (c, "G" + juce::String (i), "User"));
    }
    settle (p);
    // Must come before the thread starts, because processBlock relies on the prepared rate and
    // block size.
    p.prepareToPlay (48000.0, 256);
    // Both flags are shared between the two threads, so they are atomic. The audio thread just
    // records a bad sample, and the check runs here after the join.
    std::atomic<bool> stop { false }, finite { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        while (! stop)
        {
            buffer.clear();
            p.processBlock (buffer, midi);
            // The note-on goes out with the first block alone. It is not released, so the voice
            // can sound on while presets change.
            midi.clear();
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        finite = false;
        }
    });

    double loadMs = 0.0;
    for (int i = 0; i < 6; ++i)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        // i % 2 alternates G1 and G2, so a load differs from the one before and records a step.
        // Six loads give six steps, and the last, i = 5, is G2 with 0.3 x 2 = 0.6. The save of G3
        // adds none.
        c.loadPresetEntry (entryFor (c, "User/G" + juce::String (1 + i % 2) + ".xml"), false, false);
        loadMs = std::max (loadMs, juce::Time::getMillisecondCounterHiRes() - start);
    }
    const auto saveStart = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (saveAs (c, "G3", "User"));
    const auto saveMs = juce::Time::getMillisecondCounterHiRes() - saveStart;
    stop = true;
    // The thread has to end before releaseResources, or a block could still be running while the
    // resources go.
    audio.join();
    p.releaseResources();

    EXPECT_TRUE (finite.load());
    EXPECT_NEAR (cutoffOf (p), 0.6f, 1e-6f);
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), 6);
    std::printf ("[ preset ] slowest load %.1f ms, save %.1f ms (scan included)\n", loadMs, saveMs);
}

// The preset browser and the MOD matrix may stay open without counting as dialogs, the MSEG and
// remap editors do count. The callback reports changes of the overall state, not single windows.
TEST (EditorPresetDialogs, OnlyEditingWindowsCountAndHidingKeepsTheMatrix)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    LoadSaveFixture f;
    auto& c = f.c();
    std::vector<bool> reports;
    c.onDialogShowingChanged = [&reports] (bool showing) { reports.push_back (showing); };

    c.openPresetBrowser();
    c.openModMatrix();
    c.syncDialogBlocker();
    EXPECT_FALSE (c.isAnyDialogShowing());
    EXPECT_TRUE (reports.empty());

    c.openMsegEditor (0);
    c.openRemapEditor (1, 40, -1);
    c.syncDialogBlocker();
    // Two editors opened but one report, because the state changed once, from none showing to some
    // showing.
    EXPECT_EQ (reports, (std::vector<bool> { true }));

    c.hideOwnedWindows();
    c.syncDialogBlocker();
    EXPECT_EQ (reports, (std::vector<bool> { true, false }));
    EXPECT_FALSE (c.presetBrowser->isVisible());
    // hideOwnedWindows hides the browser and the editors but leaves the matrix open, so the test
    // closes it itself.
    EXPECT_TRUE (c.isModMatrixShowing());
    c.closeModMatrix();
}

// Uses the plain fixture because the folder has to be blocked after the processor exists and
// before the editor first asks for it.
TEST (EditorPresetSave, APresetsFolderThatCannotBeMadeIsReportedOnce)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;   // private user folders from here on
    f.makeProcessor();
    const auto presets = FenkUserData::dataRoot().getChildFile ("Presets");
    // Deletes a whole tree, so it must stay below the fixture: before that, dataRoot would not yet
    // point to the private folders.
    presets.deleteRecursively();
    presets.getParentDirectory().createDirectory();
    ASSERT_TRUE (presets.replaceWithText ("a file where the folder should be"));
    auto& c = f.makeEditor().getContent();
    // Both calls meet the same failure, and the second must not open another alert.
    c.presetsDir();
    c.presetsDir();
    fenkuitest::pumpFor (50);
    int shown = 0;
    // Counts the matching windows, since finding one would not show that there is no second.
    for (auto* a : FenkDialogs::openAlerts())
        if (a->getName() == "PRESET FOLDER")
        {
            ++shown;
            EXPECT_EQ (a->getMessageText(), "Could not create the preset folder " + presets.getFullPathName()
                                                + "\n\nCheck that the folder exists and is writable.");
        }
    EXPECT_EQ (shown, 1);
    dismissAlerts();
}

// The dropped file lies outside the presets folder, so it has to be taken into the library, listed
// by the browser that is already open, and loaded.
TEST (EditorPresetLoad, ADroppedPresetIsListedByAnOpenBrowserAndLoaded)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    LoadSaveFixture f;
    auto& p = f.p();
    auto& c = f.c();
    setCutoff (p, 0.35f);
    const auto outside = c.presetsDir().getParentDirectory().getChildFile ("Elsewhere/Dropped Bass.xml");
    outside.getParentDirectory().createDirectory();
    // copyState brings the latest parameter values into the tree, so the file holds 0.35. The
    // change to 0.8 afterwards makes the load visible.
    ASSERT_TRUE (p.parameters.copyState().createXml()->writeTo (outside));
    setCutoff (p, 0.8f);

    c.openPresetBrowser();
    // The browser has to be open before this count, so that the new row appears in a live list and
    // not in a fresh scan on opening.
    const auto rowsBefore = c.presetBrowser->content.presetRows.size();
    f.editor->filesDropped ({ outside.getFullPathName() }, 5, 5);
    // Waits for both the row and the load, as either may come later than the drop. The result is
    // not tested here: after a timeout the checks below fail and show which part is missing.
    fenkuitest::pumpUntil ([&] {
        return c.presetBrowser->content.presetRows.size() > rowsBefore && c.presetLibrary.loadedPresetMeta.name == "Dropped Bass";
    });
    EXPECT_EQ (c.presetBrowser->content.presetRows.size(), rowsBefore + 1);
    EXPECT_NEAR (cutoffOf (p), 0.35f, 1e-6f);
    EXPECT_EQ (c.presetLibrary.loadedPresetMeta.name, "Dropped Bass");
    c.presetBrowser->close();
}
