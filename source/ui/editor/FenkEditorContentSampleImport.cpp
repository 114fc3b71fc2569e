// FenkEditorContent: SAMPLE (a file resynthesized into the patch, or the
// LISTEN panel), REFINE and IMPORT (a wavetable file played literally or
// estimated into the two engines). Message thread. The analyses block it by
// design: the processor's state swap keeps the audio thread consistent.
#include "ui/editor/FenkEditorContent.h"

#include "analysis/FenkSampleImportApply.h"
#include "analysis/FenkWavetableFile.h"
#include "engine/FenkTableBank.h"
#include "library/FenkRememberedFolders.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkLockSections.h"
#include "state/FenkPatchOperations.h"
#include "ui/dialogs/FenkDialogs.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkPalette.h"

#include <memory>

namespace
{
const char* const sampleHelpText =
    "Load any audio file and resynthesize it. Fenk starts from a clean slate (everything SAMPLE does not estimate "
    "is reset, except LOCKED sections), then estimates the oscillator timbre, AIR and AIR COLOR, WEIGHT, the filter "
    "and amp envelopes and curves, resonance, BODY formants, unison, and vibrato/tremolo/wobble (as LFOs). Stereo "
    "files get a PAN placement or a left/right timbre split. One undo step. REFINE then fine-tunes the engine "
    "timbre toward the file. Click for a menu: load a FILE, or LISTEN to the sidechain INPUT instead.";
const char* const listeningHelpText =
    "Fenk is listening to the sidechain input and nudging the patch to match it. Click SAMPLE for a menu -- open "
    "INPUT, or STOP LISTENING.";
const char* const refineDrawText =
    "This patch plays the sample's exact harmonic levels through a DRAW cycle, so there are no descriptors to "
    "refine. Edit the cycle in the DRAW editor, or set SHAPE back to a generated shape and use the descriptor knobs.";
const char* const refineNoImportText = "Import a wavetable first - Refine improves the last imported file's estimate.";

// LISTEN nudging BOTH engines: neither engine's accent. The palette has no
// third accent of its own; the DELAY colour is the one that reads as neither.
const juce::Colour listenBothColour (0xFF17D3FF);

// Ids begin at 1 because JUCE reports 0 when the menu is dismissed.
enum SampleMenuId
{
    sampleMenuFile = 1,
    sampleMenuInput = 2,
    sampleMenuStopListening = 3,
    sampleMenuCancel = 4,
};

// A missing parameter counts as not DRAW, so the caller is not held back by it.
bool shapeIsDraw (FenkAudioProcessor& p, const char* id)
{
    if (const auto* raw = p.parameters.getRawParameterValue (id))
        return juce::roundToInt (raw->load()) == (int) fenktable::shapeDraw;
    return false;
}
} // namespace

bool FenkEditorContent::isSampleAudioFile (const juce::File& file)
{
    // The leading dot is stripped and case is ignored, so a file ending in .WAV matches "wav". The
    // file must also exist on disk; a folder does not pass.
    static const juce::StringArray extensions { "wav", "aif", "aiff", "flac", "ogg", "mp3" };
    return file.existsAsFile() && extensions.contains (file.getFileExtension().trimCharactersAtStart ("."), true);
}

void FenkEditorContent::wireSampleImport()
{
    // The actions are stored outside this method, so each one checks that the editor is still
    // there before calling it.
    juce::Component::SafePointer<FenkEditorContent> self (this);
    headerActions.showSampleMenu = [self] { if (self != nullptr) self->showSampleMenu(); };
    headerActions.refineImport = [self] (bool ctrlHeld) { if (self != nullptr) self->refineImport (ctrlHeld); };
    headerActions.importWavetable = [self] { if (self != nullptr) self->importWavetable(); };
    headerActions.exportWavetable = [self] { if (self != nullptr) self->exportWavetable(); };
    // Both buttons get their first state here, from the processor as it is now, since listening or
    // an import may already be in place.
    refreshSampleButton();
    refreshRefineButton();
}

//==============================================================================
// SAMPLE button and menu

void FenkEditorContent::refreshSampleButton()
{
    // The state belongs to the processor and is read through atomics. The target is clamped
    // because it indexes the three colours below: 0 is engine A, 1 engine B and 2 both.
    const bool on = processor.listenInput.active.load();
    const int target = juce::jlimit (0, 2, (int) processor.listenInput.target.load());
    if (on)
    {
        const juce::Colour colours[] = { fenkpalette::accentA, fenkpalette::accentB, listenBothColour };
        sampleButton.setButtonText ("INPUT");
        sampleButton.setColour (juce::TextButton::textColourOffId, colours[target]);
        setControlHelp (sampleButton, listeningHelpText);
    }
    else
    {
        sampleButton.setButtonText ("SAMPLE");
        sampleButton.setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
        setControlHelp (sampleButton, sampleHelpText);
    }
    // Records what the button now shows, which followListenStateOnSampleButton compares against.
    // Leaving this out would make that method rebuild the button on every call.
    shownListenState = { true, on, target };
    if (listenPanel != nullptr)
        listenPanel->content.syncFromProcessor();
}

// Catches changes made elsewhere than in this menu. It compares cheaply and does the full refresh
// only on a difference, or when nothing has been shown yet.
void FenkEditorContent::followListenStateOnSampleButton()
{
    const bool on = processor.listenInput.active.load();
    const int target = juce::jlimit (0, 2, (int) processor.listenInput.target.load());
    if (! shownListenState.known || shownListenState.on != on || shownListenState.target != target)
        refreshSampleButton();
}

juce::PopupMenu FenkEditorContent::buildSampleMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (sampleMenuFile, "FILE...");
    menu.addItem (sampleMenuInput, "INPUT...");
    // Offered only while listening is on. The menu is built anew for each opening, so the item
    // follows the current state.
    if (processor.listenInput.active.load())
        menu.addItem (sampleMenuStopListening, "STOP LISTENING");
    menu.addSeparator();
    menu.addItem (sampleMenuCancel, "CANCEL");
    return menu;
}

void FenkEditorContent::handleSampleMenuResult (int result)
{
    switch (result)
    {
        case sampleMenuFile:
            importSampleFile();
            break;
        case sampleMenuInput:
            openListenPanel();
            refreshSampleButton();
            break;
        case sampleMenuStopListening:
            // Clears the processor's flag first, because the refresh reads it back to choose the
            // button's text and colour.
            processor.listenInput.active.store (false);
            refreshSampleButton();
            break;
        default:   // CANCEL, or dismissed
            break;
    }
}

void FenkEditorContent::showSampleMenu()
{
    auto menu = buildSampleMenu();
    juce::Component::SafePointer<FenkEditorContent> self (this);
    // The menu returns its result later, when the editor may already have been destroyed; the
    // result is then ignored.
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&sampleButton), [self] (int result) {
        if (self != nullptr)
            self->handleSampleMenuResult (result);
    });
}

void FenkEditorContent::importSampleFile()
{
    // The argument tells the shared browser what is being loaded: 0 here for a sample, 1 in
    // importWavetable.
    openSampleBrowser (0);
}

//==============================================================================
// Sample load

juce::String FenkEditorContent::sampleImportWarningText (const FenkSampleImportReport& report)
{
    // Gathers the chord warning and the report's own notice, separated by a blank line. An empty
    // result means that there is nothing to tell, and the caller then opens no dialog.
    juce::StringArray lines;
    if (report.chordDetected)
        lines.add ("Chord detected, using lowest note");
    if (report.notice.isNotEmpty())
        lines.add (report.notice);
    return lines.joinIntoString ("\n\n");
}

void FenkEditorContent::showSampleImportWarnings (const FenkSampleImportReport& report)
{
    const auto text = sampleImportWarningText (report);
    if (text.isNotEmpty())
        FenkDialogs::fenkShowMessage (dialogParent(), juce::MessageBoxIconType::WarningIcon, "SAMPLE", text);
}

void FenkEditorContent::loadSampleFile (const juce::File& file)
{
    // Remembered before the file is read, so the folder is kept even when the load fails.
    fenkfolders::rememberFolder ("sampleDir", file);

    FenkSampleImportReport report;
    // Cleared before the attempt, so an error from an earlier file cannot be taken for this one's.
    lastSampleImportError.clear();
    // On failure the error text is stored and shown, and none of the view updates below run.
    if (! fenkpatch::importSample (processor, file, report))
    {
        lastSampleImportError = "Could not read that file as audio.";
        FenkDialogs::fenkShowMessage (dialogParent(), juce::MessageBoxIconType::WarningIcon, "LOAD FAILED",
                                      lastSampleImportError);
        return;
    }

    refreshModSlotViews();
    // The matrix layout is reset only if the modulation section was open to change and its window
    // is showing; a locked section keeps its layout.
    if (! isSectionLocked (processor.presetEdit.presetLockMask.load(), FenkLockSection::mod) && isModMatrixShowing())
        modMatrixWindow->content.resetLayout();
    if (! report.modSlotsNotKept.empty())
        showPlayLockWarning (report.keptModulation,
                             std::vector<int> (report.modSlotsNotKept.begin(), report.modSlotsNotKept.end()));
    // The envelope and modulation displays are repainted explicitly, because the import has
    // changed the patch underneath them.
    ampEnvDisplay.repaint();
    repaintFilterEnvDisplays();
    modDisplay.repaint();
    if (presetBrowser != nullptr)   // as after a preset load: closing the browser keeps this sound
        takeBrowseBaseline();

    refreshRefineButton();
    repaint();
    // The warnings come last, once the views have been brought up to the new sound.
    showSampleImportWarnings (report);
}

//==============================================================================
// REFINE

void FenkEditorContent::refreshRefineButton()
{
    // The button exists for the user only while the processor holds imported cycles, so each
    // successful import refreshes it.
    const bool refinable = processor.hasImportedCycles();
    refineButton.setVisible (refinable);
    refineButton.setEnabled (refinable);
}

void FenkEditorContent::refineImport (bool ctrlHeld)
{
    // One engine in DRAW is enough to refuse. The test comes before any undo step is opened, so a
    // refusal leaves the history untouched.
    if (shapeIsDraw (processor, "shape") || shapeIsDraw (processor, "shape_b"))
    {
        FenkDialogs::fenkShowMessage (dialogParent(), juce::MessageBoxIconType::InfoIcon, "REFINE", refineDrawText);
        return;
    }
    processor.flushParamsToState();   // pending edits belong to the step before
    // Must follow the flush above: opened earlier, the "Refine" step would also take in edits made
    // before the click.
    processor.undoManager.beginNewTransaction ("Refine");
    bool refined = false;
    // The fit runs on this thread and blocks it, so the wait cursor has to go up before the call.
    juce::MouseCursor::showWaitCursor();
    refined = processor.refineImportedTimbre (ctrlHeld);
    juce::MouseCursor::hideWaitCursor();
    // The parameter state reaches the undo manager only on its timer: the
    // fitted values go into "Refine" now, and the step is closed.
    processor.flushParamsToState();
    processor.undoManager.beginNewTransaction();
    // The step has already been closed here, so edits made after the message do not join it.
    if (! refined)
        FenkDialogs::fenkShowMessage (dialogParent(), juce::MessageBoxIconType::InfoIcon, "REFINE", refineNoImportText);
    repaint();
}

//==============================================================================
// Wavetable import

void FenkEditorContent::importWavetable()
{
    // 1 opens the shared browser for a wavetable; importSampleFile passes 0.
    openSampleBrowser (1);
}

void FenkEditorContent::importWavetableFile (const juce::File& file)
{
    fenkfolders::rememberFolder ("importDir", file);
    // Chooses between the two imports: the table played literally, which is the default when the
    // setting is absent, or an estimate fitted to the engines.
    const bool fullTable = processor.userSettings.getBool ("wtFullTable", true);
    bool imported = false;
    processor.flushParamsToState();   // pending edits belong to the step before
    if (fullTable)
    {
        // No step: the table and its neutral timbre are taken as they are.
        // The 34 parameter writes go into the tree without the undo
        // manager, so the host's timer cannot add them to the step before.
        imported = processor.loadLiteralWavetable (file);
        processor.syncParamTreeNoUndo();
    }
    else
    {
        // The estimate is an undoable step named after the file. The flush before it keeps earlier
        // edits out, the flush after it brings the estimated values in, and the empty transaction
        // closes it.
        processor.undoManager.beginNewTransaction ("Import Wavetable: " + file.getFileNameWithoutExtension());
        imported = processor.importWavetableCycles (file);
        processor.flushParamsToState();
        processor.undoManager.beginNewTransaction();
    }

    // A failed import leaves the button as it was and only reports the error.
    if (imported)
        refreshRefineButton();
    else
        FenkDialogs::fenkShowMessage (dialogParent(), juce::MessageBoxIconType::WarningIcon, "IMPORT FAILED",
                                      "Could not read that file as a wavetable WAV.");
    // Runs after success and failure alike, so the layout is recomputed from whatever state the
    // import left.
    resized();
    repaint();
}
