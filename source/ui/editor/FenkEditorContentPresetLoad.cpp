// FenkEditorContent: putting a whole preset into the synthesizer. One load
// path for the preset box, stepping, the browser, revert and file drops: the
// file applied under the section lock mask inside the state swap, the PLAY
// guard, the metadata and source file taken over, and one undo step that
// returns to the sound and the identity from before. Message thread.
#include "ui/editor/FenkEditorContent.h"

#include "library/FenkPresetFile.h"
#include "library/FenkUserData.h"
#include "library/FenkXmlFile.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkLockSections.h"
#include "ui/dialogs/FenkDialogs.h"

FenkLoadIdentity FenkEditorContent::currentLoadIdentity() const
{
    return processor.patchSession.identityOver (processor.currentLoadIdentity());
}

FenkEditorContent::LoadSnapshot FenkEditorContent::captureLoadUndoBefore()
{
    LoadSnapshot snapshot;
    processor.flushParamsToState();
    snapshot.state = processor.captureFullState();
    snapshot.identity = currentLoadIdentity();
    snapshot.valid = true;
    return snapshot;
}

void FenkEditorContent::commitLoadUndoStep (const LoadSnapshot& before, const juce::String& name, int abSide)
{
    if (! before.valid)
        return;
    auto after = currentLoadIdentity();
    after.abSlot = abSide;
    processor.commitLoadUndo (name, before.state, processor.captureFullState(), before.identity, after);
}

void FenkEditorContent::showLoadFailed()
{
    FenkDialogs::fenkShowMessage (dialogParent(), juce::MessageBoxIconType::WarningIcon, "LOAD FAILED",
                                  "That file is not a Fenk preset.");
}

void FenkEditorContent::loadPresetEntry (const PresetEntry& entry, bool revert, bool audition)
{
    // A file that does not parse, or whose root is not a state tree, is a
    // failed load: no sound, name, source, recent entry or undo step changes.
    auto xml = fenkfiles::parseXmlFile (entry.file);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("FENK"))
    {
        if (! audition)
            showLoadFailed();
        return;
    }

    // The before-half: the first load for good after browser auditions
    // is undone to the patch from before the first audition.
    LoadSnapshot before;
    if (audition)
        processor.flushParamsToState();
    else if (browserAudition.active)
    {
        processor.flushParamsToState();
        auto point = processor.patchSession.confirmBrowserAudition();
        before.state = point.snapshot;
        before.identity = std::move (point.identity);
        before.valid = before.state.isValid();
    }
    else
        before = captureLoadUndoBefore();

    // Applied while the audio thread holds silence; PLAY-driven MOD
    // slots are carried over while PLAY is locked and MOD is not.
    const auto lockMask = processor.presetEdit.presetLockMask.load();
    processor.beginStateSwap();
    const bool wasLoading = processor.presetEdit.loadingState.exchange (true);
    const bool keepPlaySlots = isSectionLocked (lockMask, FenkLockSection::play)
                               && ! isSectionLocked (lockMask, FenkLockSection::mod);
    const auto keptPlaySlots = keepPlaySlots ? processor.capturePlayModSlots() : juce::ValueTree();
    std::vector<int> notKept;
    const bool applied = processor.applyStateTree (*xml, lockMask);
    if (applied)
    {
        processor.reloadEngineFromState();
        if (keepPlaySlots)
        {
            processor.clearPlayModSlots();
            notKept = processor.appendModSlotsFromTree (keptPlaySlots);
        }
    }

    // The preset's identity and source file.
    {
        auto meta = FenkPresetMeta::fromPresetXml (*xml, entry.file);
        if (meta.pack.isEmpty())
            meta.pack = entry.packName;
        processor.patchSession.setLoaded (entry.file.getFullPathName(), meta);
        processor.patchSession.changed();
    }
    if (presetLibrary.loadedPresetMeta.source.isNotEmpty())
        processor.setSourceFileRef (presetLibrary.loadedPresetMeta.source, presetLibrary.loadedPresetMeta.sourceHash, presetLibrary.loadedPresetMeta.sourceKind);
    else
        processor.clearSourceFile();
    if (fenkpresetfile::SourceCopy copy; presetLibrary.loadedPresetMeta.hasSourceFile && fenkpresetfile::readSourceCopy (*xml, copy))
        processor.setSourceFileData (copy.data.getData(), copy.data.getSize(), copy.name);

    // Recent list (a revert is no new visit).
    if (! revert)
        FenkPresetLibrary::pushRecent (processor.userSettings,
                                       FenkPresetLibrary::relativePath (entry.file, presetsDir()));
    xml.reset();

    // Refresh the views and close the state-load bracket.
    refreshModSlotViews();
    refreshPresetName();
    processor.syncParamTreeNoUndo();
    processor.presetEdit.loadingState = wasLoading;
    processor.presetEdit.presetDirty.store (false);
    processor.endStateSwap();

    // One step, named for the preset.
    if (! audition)
    {
        commitLoadUndoStep (before, revert ? juce::String ("Revert to saved") : "Load Preset: " + presetLibrary.loadedPresetMeta.name,
                            -1);
        if (presetBrowser != nullptr)
            takeBrowseBaseline();
    }
    showPlayLockWarning (keptPlaySlots, notKept);
    repaint();
}
