// SAMPLE, REFINE, IMPORT and EXPORT in the real editor: the sample load as
// one load step (also after a browser audition), its alerts and failures,
// the LISTEN caption and the SAMPLE menu, REFINE's refusals and its step,
// both wavetable imports and their undo history, and the export's name,
// overwrite question and write failure. Files live in private folders;
// alerts are real windows, so the tests need a window manager.
#include "FenkEditorTestSupport.h"
#include "analysis/FenkSampleImportApply.h"
#include "analysis/FenkWavetableExport.h"
#include "analysis/FenkWavetableFile.h"
#include "library/FenkRememberedFolders.h"
#include "state/FenkLockSections.h"
#include "ui/dialogs/FenkDialogs.h"
#include "ui/foundation/FenkPalette.h"
#include "unit/analysis/SampleImportFixtures.h"
#include "unit/ui/FenkAlertTestSupport.h"
#include "unit/ui/FenkRealWindowSupport.h"

using namespace fenkeditortest;

namespace
{
using fenkuitest::countAlerts;
using fenkuitest::dismissAlerts;
using fenkuitest::findAlert;
using fenkuitest::pumpFor;
using fenkuitest::pumpUntil;

// Reads the normalised value, 0 to 1, on the same scale as defaultNorm and the values the tests
// pass to setNormalised. The id must name an existing parameter, because the pointer is used as it
// comes.
float norm (FenkAudioProcessor& p, const char* id)
{
    return p.parameters.getParameter (id)->getValue();
}

// The normalised default, read from the parameter itself, so a check for a reset patch holds
// whatever default the layout gives the parameter.
float defaultNorm (FenkAudioProcessor& p, const char* id)
{
    return p.parameters.getParameter (id)->getDefaultValue();
}

// Converts the normalised value back to the parameter's own range, so a choice can be compared by
// its index, such as 6 for WAVE. An unknown id gives -1000, which matches none of the values
// compared here, so the check fails with a message instead of crashing.
float plain (FenkAudioProcessor& p, const char* id)
{
    auto* param = p.parameters.getParameter (id);
    return param == nullptr ? -1000.0f : param->convertFrom0to1 (param->getValue());
}

// Takes a value in the parameter's own range and normalises it, because setValueNotifyingHost
// expects 0 to 1. ASSERT_NE needs a function returning void and leaves only this helper, so after
// an unknown id the calling test still runs on.
void setPlainValue (FenkAudioProcessor& p, const char* id, float value)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// One 2048-sample cycle of harmonics 1 .. n at 1/k (n = 1: a sine).
std::vector<float> sawCycle (int harmonics)
{
    std::vector<float> c (2048, 0.0f);
    // Harmonic k completes k whole periods in 2048 samples, so the cycle joins its own start
    // without a step. With harmonics = 1 the peak is 0.4, at i = 512, where the sine's argument is
    // a quarter turn; harmonic 2 then adds at most 0.2.
    for (int k = 1; k <= harmonics; ++k)
        for (int i = 0; i < 2048; ++i)
            c[(size_t) i] += (float) (0.4 * std::sin (2.0 * fenkimporttest::pi * k * i / 2048.0) / k);
    return c;
}

// Writes two different cycles back to back, 4096 samples in all: a 40-harmonic saw and then a
// sine. A reader that splits at 2048 samples finds two frames, the count the browser's frame
// loader is checked against.
juce::File writeCycles (const juce::File& folder, const juce::String& name)
{
    auto samples = sawCycle (40);
    const auto sine = sawCycle (1);
    samples.insert (samples.end(), sine.begin(), sine.end());
    const auto file = folder.getChildFile (name);
    // EXPECT rather than ASSERT, because a function that returns a value cannot use the ASSERT
    // macros; a failed write is reported here and the file is returned all the same.
    EXPECT_TRUE (fenkanalysistest::writeWav (file, { samples }, 44100.0, 24));
    return file;
}

// The editor on the desktop (alerts need it showing), a settled undo
// history and a private folder for the files.
struct SampleImportTest : ::testing::Test, EditorFixture
{
    // Every test on this fixture starts with the editor on the desktop and an empty undo history,
    // so a test can compare the whole list of steps or just ask canUndo.
    void SetUp() override
    {
        FENK_REQUIRE_WINDOW_MANAGER();
        auto& shell = makeEditor();
        shell.setVisible (true);
        addEditorToDesktop (shell);
        // Flush before clearing: changes still waiting to reach the state tree would otherwise
        // arrive after the clear and appear as a step the test never made.
        processor->flushParamsToState();
        processor->undoManager.clearUndoHistory();
    }
    // GoogleTest runs TearDown even when SetUp ended early, so the editor may not exist yet. The
    // sample browser is null until a test has opened it. Alerts go first, so none is left standing
    // for the next test's findAlert.
    void TearDown() override
    {
        dismissAlerts();
        if (editor != nullptr && content().sampleBrowser != nullptr)
            content().sampleBrowser->closeWindow();
    }
    // The same saw under a chosen name. The tests vary only the name because the undo step's text
    // is derived from it.
    juce::File sawFile (const juce::String& name)
    {
        return fenkimporttest::writeFixture (tmp, name, { fenkimporttest::saw (220.0, 1.0, 44100.0) }, 44100.0);
    }
    // A member of the derived class is destroyed before the base classes, so this folder object
    // goes before the editor in EditorFixture. TearDown has by then closed the browser window,
    // which may have this folder as its root.
    fenktest::TempFolder tmp;
};
using EditorSampleLoad = SampleImportTest;
using EditorSampleMenu = SampleImportTest;
using EditorRefine = SampleImportTest;
using EditorWavetableImport = SampleImportTest;
using EditorWavetableExport = SampleImportTest;
} // namespace

//==============================================================================
// Sample load

TEST_F (EditorSampleLoad, IsOneLoadStepNamedWithoutTheLastExtension)
{
    auto& p = *processor;
    auto& c = content();
    // Pan is moved away from its default so that the load's reset shows as a change, and so that
    // undo has a distinct value to bring back.
    setNormalised (p, "pan", 0.8f);
    p.flushParamsToState();
    p.undoManager.clearUndoHistory();
    // Cleared by hand, so that a set flag after the load can only come from the load, and a
    // cleared one after undo shows that the flag belongs to what the step restores.
    p.presetEdit.presetDirty = false;
    const auto file = sawFile ("take.final.wav");

    c.loadSampleFile (file);
    // Comparing the whole list proves there is exactly one step, not just that the newest has this
    // name. Only ".wav" is cut from "take.final.wav"; the dot inside the name stays.
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray ({ "Load Sample: take.final" }));
    EXPECT_TRUE (p.presetEdit.presetDirty.load());
    EXPECT_FALSE (p.presetEdit.loadingState.load());
    EXPECT_NEAR (norm (p, "pan"), defaultNorm (p, "pan"), 1.0e-4f);   // the clean slate
    EXPECT_EQ (p.sourceFilePath(), file.getFullPathName());
    EXPECT_EQ (fenkfolders::rememberedFolder ("sampleDir"), tmp.folder);
    EXPECT_TRUE (c.refineButton.isVisible() && c.refineButton.isEnabled());   // a sample import is refinable
    EXPECT_EQ (findAlert ("SAMPLE"), nullptr);   // no chord, nothing locked

    // The host's parameter timer finds nothing left to record.
    pumpFor (700);
    // JUCE reports 0 here when a new transaction has been opened and nothing performed in it. A
    // late parameter flush would either raise this number or, as a step of its own, the size
    // checked next.
    EXPECT_EQ (p.undoManager.getNumActionsInCurrentTransaction(), 0);
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), 1);

    // The argument picks the direction: false undoes, true redoes.
    c.undoOrRedo (false);
    EXPECT_NEAR (norm (p, "pan"), 0.8f, 1.0e-4f);
    EXPECT_FALSE (p.presetEdit.presetDirty.load());
}

// Three pan values tell the states apart: 0.2 is the patch before the audition, 0.9 the auditioned
// preset, and the load resets pan. Undo after the load has to land on 0.2, not on the preset that
// was merely being tried out.
TEST_F (EditorSampleLoad, AfterABrowserAuditionUndoReturnsToThePatchBeforeIt)
{
    auto& p = *processor;
    auto& c = content();
    setNormalised (p, "pan", 0.2f);
    p.flushParamsToState();
    c.browserAudition.active = true;
    // The audition is set up by hand instead of through the browser. The snapshot must be captured
    // while pan is still 0.2, because it is the state that ending the audition, or undoing the
    // load, goes back to.
    c.browserAudition.snapshot = p.captureFullState();
    c.browserAudition.identity = c.currentLoadIdentity();
    setNormalised (p, "pan", 0.9f);   // the auditioned preset

    // A failed load keeps the audition running.
    const auto broken = tmp.folder.getChildFile ("broken.wav");
    ASSERT_TRUE (broken.replaceWithText ("RIFF, but no audio"));
    // The failed load must not end the audition: its snapshot is still needed, as the successful
    // load below has to build its undo step from it.
    c.loadSampleFile (broken);
    EXPECT_TRUE (c.browserAudition.active);
    dismissAlerts();

    c.loadSampleFile (sawFile ("pluck.wav"));
    EXPECT_FALSE (c.browserAudition.active);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Load Sample: pluck");
    c.undoOrRedo (false);
    EXPECT_NEAR (norm (p, "pan"), 0.2f, 1.0e-4f);
}

TEST_F (EditorSampleLoad, ClosingThePresetBrowserAfterLaterAuditionsKeepsTheSample)
{
    auto& p = *processor;
    auto& c = content();
    setNormalised (p, "pan", 0.8f);
    p.flushParamsToState();
    p.undoManager.clearUndoHistory();
    c.openPresetBrowser();   // the browse baseline: pan 0.8
    ASSERT_NE (c.presetBrowser, nullptr);

    c.loadSampleFile (sawFile ("saw.wav"));
    // Remembered after the load, because closing must return to the sampled patch and no longer to
    // the 0.8 that was the baseline when the browser opened.
    const auto sampled = norm (p, "pan");
    // An audition after the load, then the browser closes on it.
    c.browserAudition.active = true;
    // This audition starts from the sampled patch, so its snapshot holds that patch. Restoring the
    // baseline has to take back the 0.1 set below and stop there, leaving the load's undo step on
    // top of the history.
    c.browserAudition.snapshot = p.captureFullState();
    c.browserAudition.identity = c.currentLoadIdentity();
    setNormalised (p, "pan", 0.1f);
    c.restoreBrowseBaseline();
    EXPECT_NEAR (norm (p, "pan"), sampled, 1.0e-4f);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Load Sample: saw");
}

TEST_F (EditorSampleLoad, UnreadableAudioSaysSoAndChangesNothing)
{
    auto& p = *processor;
    auto& c = content();
    // A real step is put into the history first, so the comparison below notices a lost step as
    // well as an added one.
    p.undoManager.beginNewTransaction ("Set pan");
    setNormalised (p, "pan", 0.25f);
    p.flushParamsToState();
    // Closes the "Set pan" step. Without it, anything a failed load recorded would join that step
    // and leave the list of descriptions unchanged.
    p.undoManager.beginNewTransaction();
    const auto history = p.undoManager.getUndoDescriptions();
    // Captured once before the loop, so a small change made by an early round would still show in
    // the later ones.
    const auto values = parameterValues (p);

    for (const auto* bytes : { "", "RIFF\x10\0\0\0WAVEjunk", "not audio at all" })
    {
        const auto file = tmp.folder.getChildFile ("bad.wav");
        ASSERT_TRUE (file.replaceWithText (bytes));
        c.loadSampleFile (file);
        auto* alert = findAlert ("LOAD FAILED");
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getMessageText(), "Could not read that file as audio.");
        EXPECT_EQ (parameterValues (p), values);
        EXPECT_EQ (p.undoManager.getUndoDescriptions(), history);
        EXPECT_FALSE (p.presetEdit.loadingState.load());
        // Dismissed inside the loop, otherwise the next round's findAlert could be satisfied by
        // this round's alert.
        dismissAlerts();
    }
}

TEST_F (EditorSampleLoad, WarningsMakeOneSampleAlertChordFirst)
{
    auto& c = content();
    FenkSampleImportReport report;
    // An empty report gives no text, and no text means no alert; the load test above relies on
    // this when it expects no SAMPLE alert.
    EXPECT_TRUE (FenkEditorContent::sampleImportWarningText (report).isEmpty());
    c.showSampleImportWarnings (report);
    EXPECT_EQ (findAlert ("SAMPLE"), nullptr);

    report.notice = "Locked sections not changed: FILTER, AMP ENV.";
    EXPECT_EQ (FenkEditorContent::sampleImportWarningText (report), report.notice);
    // The notice is already set when the chord flag is added, yet the chord line comes first in
    // the alert: the order is fixed by the text builder, not by the order in which the report was
    // filled. A blank line separates the two.
    report.chordDetected = true;
    c.showSampleImportWarnings (report);
    // The count matters as much as the text: two warnings have to share one window instead of
    // opening one each.
    EXPECT_EQ (countAlerts ("SAMPLE"), 1);
    ASSERT_NE (findAlert ("SAMPLE"), nullptr);
    EXPECT_EQ (findAlert ("SAMPLE")->getMessageText(),
               "Chord detected, using lowest note\n\nLocked sections not changed: FILTER, AMP ENV.");
}

TEST_F (EditorSampleLoad, LockedSectionsAreNamedAndPlaySlotsNotKeptAreReported)
{
    auto& p = *processor;
    auto& c = content();
    // PLAY locked, MOD not: every slot PLAY-driven, so the reset's own slots
    // leave some of them without a place. FILTER locked: the notice.
    for (int s = 0; s < 12; ++s)
    {
        // Filling all twelve slots with PLAY sources leaves no free place, so whatever slots the
        // reset brings along compete with the locked PLAY ones.
        p.setModSlotActive (s, true, nullptr);
        p.setModSlotSource (s, talven::sourcePlay);
    }
    // One bit per section, at the position of its enum value. MOD's bit stays clear, so the load
    // may rewrite the slots while PLAY and FILTER are held.
    p.presetEdit.presetLockMask = (1 << (int) FenkLockSection::play) | (1 << (int) FenkLockSection::filter);
    c.loadSampleFile (sawFile ("saw.wav"));

    auto* slots = findAlert ("PLAY MOD SLOTS");
    ASSERT_NE (slots, nullptr);
    EXPECT_TRUE (slots->getMessageText().startsWith ("PLAY is locked, but this preset uses all 12 MOD slots. Not kept: "));
    // The two messages are separate alerts with their own titles, and both must be open after the
    // one load. The step below shows that they report on a load that went through and did not
    // refuse it.
    auto* sample = findAlert ("SAMPLE");
    ASSERT_NE (sample, nullptr);
    EXPECT_TRUE (sample->getMessageText().startsWith ("Locked sections not changed: ")) << sample->getMessageText();
    EXPECT_TRUE (sample->getMessageText().contains ("FILTER")) << sample->getMessageText();
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Load Sample: saw");
}

TEST_F (EditorSampleLoad, TheMatrixLayoutIsResetOnlyWhenModIsUnlocked)
{
    auto& p = *processor;
    auto& c = content();
    // The matrix has to be showing before its content is reached, because the layout under test
    // lives in that window.
    c.openModMatrix();
    ASSERT_TRUE (pumpUntil ([&] { return c.isModMatrixShowing(); }));
    auto& matrix = c.modMatrixWindow->content;
    const auto file = sawFile ("saw.wav");

    p.presetEdit.presetLockMask = 1 << (int) FenkLockSection::mod;
    // Marks one node as moved, as if its place had been changed by hand; an entry that survives
    // means the layout was kept.
    matrix.movedNodes.insert ("s0");
    c.loadSampleFile (file);
    EXPECT_EQ (matrix.movedNodes.count ("s0"), 1u) << "MOD locked: the layout stays";

    // The same file is loaded again and only the lock mask differs, so the mask alone accounts for
    // the different outcome.
    p.presetEdit.presetLockMask = 0;
    c.loadSampleFile (file);
    EXPECT_TRUE (matrix.movedNodes.empty()) << "MOD unlocked: the layout is reset";
    c.closeModMatrix();
}

// Runs the same names through the test for a chosen file and the search through dropped paths, so
// the two cannot drift apart. Only the last extension counts: "h.wav.txt" is refused, and so is
// "wav", which is a name without an extension.
TEST (EditorSampleFiles, AcceptedFilesAreTheAudioTypesInAnyCaseForBrowserAndDrop)
{
    fenktest::TempFolder tmp;
    const struct { const char* name; bool accepted; } cases[] = {
        { "a.wav", true }, { "b.AIF", true }, { "c.aiff", true }, { "d.Flac", true }, { "e.ogg", true },
        { "f.MP3", true }, { "g.txt", false }, { "h.wav.txt", false }, { "wav", false }, { "i.opus", false },
    };
    for (const auto& k : cases)
    {
        const auto file = tmp.folder.getChildFile (k.name);
        // The content is a single letter, so acceptance here depends on the name and the file's
        // existence, not on whether the audio can be read. Unreadable audio is caught later, by
        // the load itself.
        ASSERT_TRUE (file.replaceWithText ("x"));
        EXPECT_EQ (FenkEditorContent::isSampleAudioFile (file), k.accepted) << k.name;
        EXPECT_EQ (FenkAudioProcessorEditor::findDroppedAudioFile ({ file.getFullPathName() }).isNotEmpty(), k.accepted)
            << k.name;
    }
    // A fitting name is not enough: a folder called "folder.wav" and a path that does not exist
    // are both refused. The mixed drop at the end therefore skips the folder and the text file and
    // yields the third path.
    const auto folder = tmp.folder.getChildFile ("folder.wav");
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_FALSE (FenkEditorContent::isSampleAudioFile (folder));
    EXPECT_FALSE (FenkEditorContent::isSampleAudioFile (tmp.folder.getChildFile ("missing.wav")));
    // The drop takes the first accepted file.
    EXPECT_EQ (FenkAudioProcessorEditor::findDroppedAudioFile (
                   { folder.getFullPathName(), tmp.folder.getChildFile ("g.txt").getFullPathName(),
                     tmp.folder.getChildFile ("d.Flac").getFullPathName() }),
               tmp.folder.getChildFile ("d.Flac").getFullPathName());
}

//==============================================================================
// LISTEN caption and the SAMPLE menu

TEST (EditorSampleCaption, ListeningShowsInputInTheTargetsColour)
{
    // Needs no desktop window, since it only reads captions, colours and help texts; it therefore
    // uses its own EditorFixture rather than the fixture above.
    EditorFixture f;
    f.makeEditor();
    auto& p = *f.processor;
    auto& c = f.content();
    EXPECT_EQ (c.sampleButton.getButtonText(), "SAMPLE");
    EXPECT_EQ (c.sampleButton.findColour (juce::TextButton::textColourOffId), fenkpalette::dimText);

    const struct { int target; juce::Colour colour; } cases[] = {
        { 0, fenkpalette::accentA }, { 1, fenkpalette::accentB }, { 2, juce::Colour (0xFF17D3FF) },
    };
    for (const auto& k : cases)
    {
        p.listenInput.target = k.target;
        p.listenInput.active = true;
        // The processor's fields are written directly and this call carries them to the button.
        // Caption, colour and hover help must change together, so all three are checked after it.
        c.followListenStateOnSampleButton();   // the refresh tick
        EXPECT_EQ (c.sampleButton.getButtonText(), "INPUT") << k.target;
        EXPECT_EQ (c.sampleButton.findColour (juce::TextButton::textColourOffId), k.colour) << k.target;
        EXPECT_TRUE (c.hoverHelp.helpTexts[&c.sampleButton].startsWith ("Fenk is listening to the sidechain input"));
    }
    p.listenInput.active = false;
    // The way back is tested as well: with listening off, the same call has to restore both the
    // caption and the help text.
    c.followListenStateOnSampleButton();
    EXPECT_EQ (c.sampleButton.getButtonText(), "SAMPLE");
    EXPECT_TRUE (c.hoverHelp.helpTexts[&c.sampleButton].startsWith ("Load any audio file and resynthesize it."));
}

TEST_F (EditorSampleMenu, MenuOffersStopListeningOnlyWhileListening)
{
    auto& p = *processor;
    auto& c = content();
    // Flattens the menu into lines of "id text", with "-" for a separator. One comparison then
    // covers order, wording and ids; the ids matter because handleSampleMenuResult acts on those
    // numbers.
    const auto itemsOf = [] (const juce::PopupMenu& menu) {
        juce::StringArray items;
        // JUCE's iterator starts before the first item, so next() has to succeed before getItem()
        // is used.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            items.add (item.isSeparator ? juce::String ("-") : juce::String (item.itemID) + " " + item.text);
        }
        return items;
    };
    EXPECT_EQ (itemsOf (c.buildSampleMenu()), juce::StringArray ({ "1 FILE...", "2 INPUT...", "-", "4 CANCEL" }));
    p.listenInput.active = true;
    c.refreshSampleButton();
    EXPECT_EQ (itemsOf (c.buildSampleMenu()),
               juce::StringArray ({ "1 FILE...", "2 INPUT...", "3 STOP LISTENING", "-", "4 CANCEL" }));

    // Dismissed and CANCEL: nothing.
    for (const int result : { 0, 4 })
    {
        // JUCE gives 0 for a menu dismissed without a choice, so 0 must do the same as CANCEL's 4:
        // listening goes on and no window opens.
        c.handleSampleMenuResult (result);
        EXPECT_TRUE (p.listenInput.active.load());
        EXPECT_FALSE (c.isSampleBrowserShowing());
        EXPECT_FALSE (c.isListenPanelShowing());
    }
    // Item 3 switches listening off and restores the caption in the same call; no refresh tick is
    // run in between.
    c.handleSampleMenuResult (3);
    EXPECT_FALSE (p.listenInput.active.load());
    EXPECT_EQ (c.sampleButton.getButtonText(), "SAMPLE");

    // INPUT... opens LISTEN; FILE... the browser in LOAD SAMPLE mode at the
    // remembered folder, without frame previews.
    c.handleSampleMenuResult (2);
    EXPECT_TRUE (pumpUntil ([&] { return c.isListenPanelShowing(); }));
    c.listenPanel->closeWindow();
    // Remembered before the browser is opened, because its root is checked against this folder
    // below.
    fenkfolders::rememberFolder ("sampleDir", tmp.folder);
    c.handleSampleMenuResult (1);
    ASSERT_TRUE (pumpUntil ([&] { return c.isSampleBrowserShowing(); }));
    auto& b = c.sampleBrowser->content;
    EXPECT_EQ (b.getMode(), 0);
    EXPECT_FALSE ((bool) b.readWavetableFrames);
    EXPECT_EQ (b.getFileBrowser()->getRoot(), tmp.folder);

    // The button's click shows the menu; a dismissed menu does nothing. On a
    // loaded machine the window manager may hand the focus to the browser's
    // new window only after the menu opened, and JUCE closes a menu the moment
    // its process has no focused window, so the click is made again until the
    // menu stays.
    bool shown = false;
    // At most six clicks, each waiting up to three seconds for a menu window; the loop ends at the
    // first menu found.
    for (int click = 0; click < 6 && ! shown; ++click)
    {
        c.sampleButton.triggerClick();
        shown = pumpUntil ([] { return fenkuitest::openMenuWindow() != nullptr; }, 3000);
    }
    ASSERT_TRUE (shown);
    juce::PopupMenu::dismissAllActiveMenus();
    // The menu reports its dismissal through the message loop, so the loop must run before the
    // browser is checked for an unwanted effect.
    pumpFor (100);
    EXPECT_EQ (b.getMode(), 0);
}

//==============================================================================
// REFINE

TEST_F (EditorRefine, DrawShapesAndMissingImportsAreRefusedWithoutAStep)
{
    auto& p = *processor;
    auto& c = content();
    // Imported through the processor and not the editor, since this only prepares the patch; the
    // step it may leave is cleared before REFINE is tried.
    ASSERT_TRUE (p.importWavetableCycles (writeCycles (tmp.folder, "cycles.wav")));
    p.flushParamsToState();
    p.undoManager.clearUndoHistory();

    // Engine B alone on DRAW is enough, even with an import kept.
    setPlainValue (p, "shape_b", 7.0f);
    // Setting the shape could itself be recorded, so it is flushed and the history cleared. After
    // that, canUndo is true only if REFINE left a step.
    p.flushParamsToState();
    p.undoManager.clearUndoHistory();
    c.refineImport (false);
    ASSERT_NE (findAlert ("REFINE"), nullptr);
    EXPECT_TRUE (findAlert ("REFINE")->getMessageText().startsWith (
        "This patch plays the sample's exact harmonic levels through a DRAW cycle"));
    EXPECT_FALSE (p.undoManager.canUndo());
    dismissAlerts();

    // DRAW is taken off before the import is marked invalid, so that the second refusal can only
    // be due to the missing import.
    setPlainValue (p, "shape_b", 0.0f);
    p.wavetable.importedCyclesValid = false;
    p.flushParamsToState();
    p.undoManager.clearUndoHistory();
    c.refineImport (true);
    ASSERT_NE (findAlert ("REFINE"), nullptr);
    EXPECT_EQ (findAlert ("REFINE")->getMessageText(),
               "Import a wavetable first - Refine improves the last imported file's estimate.");
    EXPECT_FALSE (p.undoManager.canUndo());
}

TEST_F (EditorRefine, IsOneStepHoldingEveryParameterItChanged)
{
    auto& p = *processor;
    auto& c = content();
    // With the full table off, the import sets an estimate on the parameters, and that estimate is
    // what REFINE then fits.
    p.userSettings.setValue ("wtFullTable", 0);
    c.importWavetableFile (writeCycles (tmp.folder, "cycles.wav"));
    ASSERT_TRUE (p.wavetable.importedCyclesValid);
    // Move the estimate away so the fit has something to change.
    for (const char* id : { "bright", "soft", "bright_b", "full_b" })
        setPlainValue (p, id, 0.9f);
    p.flushParamsToState();
    // Keeps the edits above apart from what follows: REFINE must add a step of its own, which the
    // count taken here makes visible.
    p.undoManager.beginNewTransaction();
    const auto before = parameterValues (p);
    const auto steps = p.undoManager.getUndoDescriptions().size();

    c.refineImport (false);
    EXPECT_EQ (findAlert ("REFINE"), nullptr);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Refine");
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), steps + 1);
    const auto refined = parameterValues (p);
    // Guards the checks below: had the fit changed nothing, undo and redo would pass without
    // proving anything.
    ASSERT_NE (refined, before);

    c.undoOrRedo (false);
    // Comparing all parameter values shows that the step is complete. A parameter changed outside
    // it would keep its refined value here.
    EXPECT_EQ (parameterValues (p), before);
    c.undoOrRedo (true);
    EXPECT_EQ (parameterValues (p), refined);
}

//==============================================================================
// Wavetable import

TEST_F (EditorWavetableImport, EstimateIsOneNamedStepAndTheFullTableNone)
{
    auto& p = *processor;
    auto& c = content();
    const auto file = writeCycles (tmp.folder, "Glass.Bell.wav");

    // Off: the estimate, one step holding every parameter it changed.
    p.userSettings.setValue ("wtFullTable", 0);
    // The estimate changes many parameters at once; the undo below has to bring all of them back
    // in one go.
    const auto before = parameterValues (p);
    c.importWavetableFile (file);
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray ({ "Import Wavetable: Glass.Bell" }));
    EXPECT_EQ (plain (p, "engmode"), 1.0f);
    EXPECT_TRUE (c.refineButton.isVisible());
    EXPECT_EQ (fenkfolders::rememberedFolder ("importDir"), tmp.folder);
    c.undoOrRedo (false);
    EXPECT_EQ (parameterValues (p), before);
    c.undoOrRedo (true);

    // On (the default): the literal table, no step; the step before keeps
    // what it held, even after the host's parameter timer ran.
    p.userSettings.removeValue ("wtFullTable");
    // A closed step of a known kind is placed before the full-table import. If the import's
    // changes were recorded late, they could end up inside it, which the undo further down would
    // reveal.
    p.undoManager.beginNewTransaction ("Set pan");
    setNormalised (p, "pan", 0.3f);
    p.flushParamsToState();
    p.undoManager.beginNewTransaction();
    const auto history = p.undoManager.getUndoDescriptions();
    c.importWavetableFile (file);
    EXPECT_TRUE (p.wavetable.literalTableActive.load());
    EXPECT_EQ (plain (p, "shape"), 6.0f);   // WAVE
    // Long enough for the parameter timer to run, since a stray step would come from it and not
    // from the import call.
    pumpFor (700);
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), history);
    c.undoOrRedo (false);   // "Set pan" takes back pan only
    EXPECT_NEAR (norm (p, "pan"), defaultNorm (p, "pan"), 1.0e-4f);
    // The shape stays on WAVE although "Set pan" was undone, so the import's changes were not
    // mixed into that step.
    EXPECT_EQ (plain (p, "shape"), 6.0f);
}

TEST_F (EditorWavetableImport, AnUnusableFileSaysSoAndChangesNothing)
{
    auto& p = *processor;
    auto& c = content();
    const auto file = tmp.folder.getChildFile ("broken.wav");
    ASSERT_TRUE (file.replaceWithText ("RIFF, not a table"));
    // Both settings take a different route through the import, so the failure has to be clean on
    // each: same message, same values, no step and no active table.
    for (const int full : { 0, 1 })
    {
        p.userSettings.setValue ("wtFullTable", full);
        const auto values = parameterValues (p);
        c.importWavetableFile (file);
        ASSERT_NE (findAlert ("IMPORT FAILED"), nullptr) << full;
        EXPECT_EQ (findAlert ("IMPORT FAILED")->getMessageText(), "Could not read that file as a wavetable WAV.");
        EXPECT_EQ (parameterValues (p), values);
        EXPECT_FALSE (p.undoManager.canUndo());
        EXPECT_FALSE (p.wavetable.literalTableActive.load());
        dismissAlerts();
    }
}

TEST_F (EditorWavetableImport, TheBrowserOpensInImportModeWithFramePreviews)
{
    auto& p = *processor;
    auto& c = content();
    const auto file = writeCycles (tmp.folder, "cycles.wav");
    // The file itself is handed over, not its folder, and the browser must still open in the
    // folder that contains it.
    fenkfolders::rememberFolder ("importDir", file);
    p.userSettings.setValue ("wtFullTable", 0);
    c.importWavetable();
    ASSERT_TRUE (pumpUntil ([&] { return c.isSampleBrowserShowing(); }));
    auto& b = c.sampleBrowser->content;
    EXPECT_EQ (b.getMode(), 1);
    EXPECT_EQ (b.getFileBrowser()->getRoot(), tmp.folder);
    ASSERT_TRUE ((bool) b.readWavetableFrames);
    std::vector<std::vector<float>> frames;
    // Two frames, matching the saw and the sine that writeCycles put one after the other.
    EXPECT_EQ (b.readWavetableFrames (file, frames), 2);
    ASSERT_TRUE ((bool) b.onLoadFile);
    // Calls the browser's callback directly, as a LOAD in the window would, to show that in this
    // mode it leads to the wavetable import.
    b.onLoadFile (file);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Import Wavetable: cycles");

    // Back in LOAD SAMPLE mode the frame loader is gone again.
    c.importSampleFile();
    // The same browser content serves both modes, so switching has to clear the frame loader as
    // well as the mode. Otherwise ordinary samples would be previewed as tables.
    EXPECT_EQ (b.getMode(), 0);
    EXPECT_FALSE ((bool) b.readWavetableFrames);
}

//==============================================================================
// Export

TEST_F (EditorWavetableExport, WritesTheDisplayedFramesUnderAWavName)
{
    auto& p = *processor;
    auto& c = content();
    // The tables may not be there yet when the editor opens, so the export waits for the first
    // published set.
    ASSERT_TRUE (pumpUntil ([&] { return p.tableGenerator.publishedTables() != nullptr; }));
    const auto shown = c.captureExportFrames();
    // 64 frames of 2048 samples make 131072. The first and the last frame are then compared with
    // the published bank, which would expose a shifted or reversed order.
    ASSERT_EQ (shown.size(), 131072u);
    const auto* set = p.tableGenerator.publishedTables();
    EXPECT_TRUE (std::equal (shown.begin(), shown.begin() + 2048, set->banks[0].mainFrame (0)));
    EXPECT_TRUE (std::equal (shown.end() - 2048, shown.end(), set->banks[0].mainFrame (63)));
    const auto frames = std::make_shared<const std::vector<float>> (shown);

    // The start name: the loaded preset's, else "Fenk", in "exportDir".
    fenkfolders::rememberFolder ("exportDir", tmp.folder);
    EXPECT_EQ (c.wavetableExportStartFile(), tmp.folder.getChildFile ("Fenk.wav"));
    // The name is set directly on the loaded preset's data; no preset needs to be loaded for the
    // file name to follow it.
    c.presetLibrary.loadedPresetMeta.name = "Glass Pad";
    EXPECT_EQ (c.wavetableExportStartFile(), tmp.folder.getChildFile ("Glass Pad.wav"));

    // "pad" and "pad.txt" both write pad.wav; the bytes are the exporter's.
    const auto out = tmp.folder.getChildFile ("out");
    ASSERT_TRUE (out.createDirectory());
    c.exportWavetableToChosenFile (out.getChildFile ("pad"), frames);
    const auto pad = out.getChildFile ("pad.wav");
    ASSERT_TRUE (pad.existsAsFile());
    // 131072 samples of four bytes take 524288 bytes, which leaves 86 for the rest of the file.
    EXPECT_EQ (pad.getSize(), 524374);
    juce::MemoryBlock written;
    ASSERT_TRUE (pad.loadFileAsData (written));
    EXPECT_EQ (written, fenkwavetable::buildWavetableWav (*frames));
    EXPECT_EQ (fenkfolders::rememberedFolder ("exportDir"), out);
    FenkWavetableFrames back;
    EXPECT_EQ (loadWavetableFrames (pad, back), 64);

    // Removed so that the next export meets no existing file; the missing OVERWRITE question
    // afterwards would otherwise mean something else.
    ASSERT_TRUE (pad.deleteFile());
    c.exportWavetableToChosenFile (out.getChildFile ("pad.txt"), frames);
    EXPECT_TRUE (pad.existsAsFile());
    EXPECT_FALSE (out.getChildFile ("pad.txt").exists());
    EXPECT_EQ (findAlert ("OVERWRITE FILE?"), nullptr);

    // A cancelled chooser writes nothing and keeps "exportDir".
    c.exportWavetableToChosenFile (juce::File(), frames);
    EXPECT_EQ (fenkfolders::rememberedFolder ("exportDir"), out);

    // EXPORT: the chooser opens; cancelled, it writes nothing.
    const auto before = out.findChildFiles (juce::File::findFiles, false, "*").size();
    c.exportWavetable();
    ASSERT_NE (c.exportChooser, nullptr);
    ASSERT_TRUE (pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    pumpFor (100);
    EXPECT_EQ (out.findChildFiles (juce::File::findFiles, false, "*").size(), before);
    EXPECT_EQ (fenkfolders::rememberedFolder ("exportDir"), out);
}

TEST_F (EditorWavetableExport, AskedBeforeARenamedExportReplacesAFile)
{
    auto& p = *processor;
    auto& c = content();
    ASSERT_TRUE (pumpUntil ([&] { return p.tableGenerator.publishedTables() != nullptr; }));
    const auto frames = std::make_shared<const std::vector<float>> (c.captureExportFrames());
    const auto pad = tmp.folder.getChildFile ("pad.wav");

    // Typed exactly: the chooser's own question was the one; no other.
    ASSERT_TRUE (pad.replaceWithText ("another table"));
    // The typed name is already the final one, so the existing file is replaced without a further
    // question; the new size proves that the write took place.
    c.exportWavetableToChosenFile (pad, frames);
    EXPECT_EQ (findAlert ("OVERWRITE FILE?"), nullptr);
    EXPECT_EQ (pad.getSize(), 524374);

    // "pad.txt" and "pad" would silently become that pad.wav: asked first.
    for (const char* typed : { "pad.txt", "pad" })
    {
        // Each round ends with a real table in pad.wav, so the text is put back first. Its
        // presence later tells whether the file has been touched.
        ASSERT_TRUE (pad.replaceWithText ("another table"));
        c.exportWavetableToChosenFile (tmp.folder.getChildFile (typed), frames);
        auto* alert = findAlert ("OVERWRITE FILE?");
        ASSERT_NE (alert, nullptr) << typed;
        EXPECT_EQ (alert->getMessageText(), "Overwrite existing file \"pad.wav\"?");
        // Read while the question is still open: nothing may be written before the answer.
        EXPECT_EQ (pad.loadFileAsString(), "another table");
        juce::StringArray buttons;
        for (auto* child : alert->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                buttons.add (button->getButtonText());
        EXPECT_EQ (buttons, juce::StringArray ({ "OVERWRITE", "CANCEL" }));
        // The answer reaches the export through the message loop, hence the short pump before the
        // file is read again.
        alert->exitModalState (0);   // CANCEL
        pumpFor (30);
        EXPECT_EQ (pad.loadFileAsString(), "another table") << typed;

        c.exportWavetableToChosenFile (tmp.folder.getChildFile (typed), frames);
        // The first alert is finished, so the pointer must be fetched anew for the second
        // question.
        alert = findAlert ("OVERWRITE FILE?");
        ASSERT_NE (alert, nullptr);
        alert->exitModalState (1);   // OVERWRITE
        pumpFor (30);
        EXPECT_EQ (pad.getSize(), 524374) << typed;
    }
}

TEST_F (EditorWavetableExport, AFailedWriteSaysWhereAndKeepsNoTemporary)
{
    auto& p = *processor;
    auto& c = content();
    ASSERT_TRUE (pumpUntil ([&] { return p.tableGenerator.publishedTables() != nullptr; }));
    const auto frames = std::make_shared<const std::vector<float>> (c.captureExportFrames());
    // The parent folder does not exist, which makes the write fail without touching permissions.
    const auto target = tmp.folder.getChildFile ("missing/pad.wav");
    c.exportWavetableToChosenFile (target, frames);
    auto* alert = findAlert ("EXPORT FAILED");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getMessageText(),
               "Could not write " + target.getFullPathName() + "\n\nCheck that the folder exists and is writable.");
    // The export must not create the folder to get its way. As the folder is still absent, no
    // temporary file can have been left in it either.
    EXPECT_FALSE (target.getParentDirectory().exists());
}
