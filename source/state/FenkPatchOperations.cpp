// The whole-patch operations (source/state/FenkPatchOperations.h): each reads
// as its steps over one context record, inside one state-load bracket.
// Message thread.
#include "state/FenkPatchOperations.h"

#include "library/FenkPresetFile.h"
#include "library/FenkXmlFile.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkLockSections.h"
#include "state/FenkStateLayout.h"
#include "state/FenkStateLoadBracket.h"

namespace fenkpatch
{
namespace
{
using Bracket = FenkStateLoadBracket;

constexpr const char* sectionAuditionStepName = "(section audition)";
constexpr const char* mutationAuditionStepName = "(mutate audition)";

int undoStepCount (juce::UndoManager& undo)
{
    return undo.getUndoDescriptions().size();
}

juce::File fileOfPath (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

// The family's parameters of a full-state copy, as the PARAMS child the
// section appliers read.
juce::ValueTree familyParamsOf (const juce::ValueTree& fullState, int family)
{
    juce::ValueTree tree ("FenkSectionPreset");
    juce::ValueTree params ("PARAMS");
    for (const auto& child : fullState)
    {
        if (! child.hasType ("PARAM"))
            continue;
        const auto id = child.getProperty ("id").toString();
        const bool inFamily = family == fenksections::modulation ? id.startsWith ("lfo")
                                                                  : fenksections::familyOfParam (id) == family;
        if (inFamily)
            params.appendChild (child.createCopy(), nullptr);
    }
    tree.appendChild (params, nullptr);
    return tree;
}

// Keeps the parameter and state listeners from marking the patch modified
// for a scope, without the loading flag's other effects.
struct ScopedDirtySuppression
{
    explicit ScopedDirtySuppression (FenkAudioProcessor& p) : processor (p) { p.presetEdit.suppressPresetDirty = true; }
    ~ScopedDirtySuppression() { processor.presetEdit.suppressPresetDirty = false; }
    FenkAudioProcessor& processor;
};

// The undo point of a load: after browser auditions the patch from before
// the first of them (the audition is consumed), otherwise the patch now.
// The parameters' values go into the tree first, as every load's before-half.
Bracket::Before loadUndoPoint (FenkAudioProcessor& processor, bool consumeAudition)
{
    processor.flushParamsToState();
    auto& session = processor.patchSession;
    if (consumeAudition && session.browserAudition.active)
    {
        auto point = session.confirmBrowserAudition();
        return { std::move (point.snapshot), std::move (point.identity) };
    }
    return { processor.captureFullState(), processor.currentLoadIdentity() };
}

// The PLAY-driven MOD slots a whole-state change carries over while PLAY is
// locked and MOD is not: taken before it, put back onto the free slots after.
struct KeptPlaySlots
{
    explicit KeptPlaySlots (FenkAudioProcessor& processor)
    {
        const auto mask = processor.presetEdit.presetLockMask.load();
        if (isSectionLocked (mask, FenkLockSection::play) && ! isSectionLocked (mask, FenkLockSection::mod))
            tree = processor.capturePlayModSlots();
    }
    void putBack (FenkAudioProcessor& processor, Outcome& outcome) const
    {
        outcome.playSlots = tree;
        if (! tree.isValid())
            return;
        processor.clearPlayModSlots();
        outcome.playSlotsNotKept = processor.appendModSlotsFromTree (tree);
    }
    juce::ValueTree tree;
};

//==============================================================================
// A preset load's steps.
struct LoadContext
{
    FenkAudioProcessor& processor;
    const LoadRequest& request;
    std::unique_ptr<juce::XmlElement> xml;
    Outcome outcome;
};

bool readPresetFile (LoadContext& c)
{
    c.xml = fenkfiles::parseXmlFile (c.request.file);
    if (c.xml != nullptr && c.xml->getTagName().equalsIgnoreCase ("FENK"))
        return true;
    c.outcome.error = "That file is not a Fenk preset.";
    return false;
}

void applyUnderLocks (LoadContext& c)
{
    const KeptPlaySlots kept (c.processor);
    c.outcome.done = c.processor.applyStateTree (*c.xml, c.processor.presetEdit.presetLockMask.load());
    if (! c.outcome.done)
        return;
    c.processor.reloadEngineFromState();
    kept.putBack (c.processor, c.outcome);
}

void takeIdentity (LoadContext& c)
{
    auto meta = FenkPresetMeta::fromPresetXml (*c.xml, c.request.file);
    if (meta.pack.isEmpty())
        meta.pack = c.request.packName;
    auto& p = c.processor;
    if (meta.source.isNotEmpty())
        p.setSourceFileRef (meta.source, meta.sourceHash, meta.sourceKind);
    else
        p.clearSourceFile();
    if (fenkpresetfile::SourceCopy copy; meta.hasSourceFile && fenkpresetfile::readSourceCopy (*c.xml, copy))
        p.setSourceFileData (copy.data.getData(), copy.data.getSize(), copy.name);
    p.patchSession.setLoaded (c.request.file.getFullPathName(), meta);
    p.notePatchSessionChange();
}

void noteVisit (LoadContext& c)
{
    // A revert is no new visit.
    if (c.request.revert || c.request.presetsRoot == juce::File())
        return;
    FenkPresetLibrary::pushRecent (c.processor.userSettings,
                                   FenkPresetLibrary::relativePath (c.request.file, c.request.presetsRoot));
}

juce::String loadStepName (const LoadContext& c)
{
    return c.request.revert ? juce::String ("Revert to saved")
                            : "Load Preset: " + c.processor.patchSession.loaded.meta.name;
}
} // namespace

//==============================================================================
Outcome loadPreset (FenkAudioProcessor& processor, const LoadRequest& request)
{
    LoadContext c { processor, request, nullptr, {} };
    if (! readPresetFile (c))
        return c.outcome;

    // An audition records no step: its bracket has no undo point.
    Bracket::Before before;
    if (request.audition)
        processor.flushParamsToState();
    else
        before = loadUndoPoint (processor, true);
    Bracket bracket (processor, {}, std::move (before));
    applyUnderLocks (c);
    takeIdentity (c);
    noteVisit (c);
    c.xml.reset();
    bracket.rename (loadStepName (c));
    bracket.commit (false);
    c.outcome.done = true;
    return c.outcome;
}

Outcome revertToSaved (FenkAudioProcessor& processor, const juce::File& presetsRoot)
{
    const auto file = processor.patchSession.revertFile (presetsRoot);
    if (file == juce::File())
        return {};
    LoadRequest request;
    request.file = file;
    request.packName = processor.patchSession.loaded.meta.pack;
    request.revert = true;
    request.presetsRoot = presetsRoot;
    return loadPreset (processor, request);
}

int stepTarget (const std::vector<PresetEntry>& list, const juce::String& loadedPath, int delta)
{
    const int count = (int) list.size();
    if (count == 0)
        return -1;
    // Exact file equality: on Linux "Pad.xml" and "pad.xml" are two presets.
    const auto loaded = juce::File::isAbsolutePath (loadedPath) ? juce::File (loadedPath) : juce::File();
    int position = -1;
    for (int i = 0; i < count && loaded != juce::File(); ++i)
        if (list[(size_t) i].file == loaded)
        {
            position = i;
            break;
        }
    return position < 0 ? 0 : ((count + position + delta % count) % count + count) % count;
}

Outcome stepPreset (FenkAudioProcessor& processor, const std::vector<PresetEntry>& list, int delta,
                    const juce::File& presetsRoot)
{
    const int target = stepTarget (list, processor.patchSession.loaded.path, delta);
    if (target < 0)
        return {};
    LoadRequest request;
    request.file = list[(size_t) target].file;
    request.packName = list[(size_t) target].packName;
    request.presetsRoot = presetsRoot;
    return loadPreset (processor, request);
}

//==============================================================================
Outcome resetPatch (FenkAudioProcessor& processor)
{
    // After browser auditions the undo point is the patch from before the
    // first of them; the audition ends either way.
    auto& session = processor.patchSession;
    const bool fromAudition = session.browserAudition.active && session.browserAudition.snapshot.isValid();
    auto before = loadUndoPoint (processor, fromAudition);
    session.browserAudition = {};

    Outcome outcome;
    Bracket bracket (processor, "Reset", std::move (before));
    const KeptPlaySlots kept (processor);
    outcome.done = processor.resetToInitState (processor.presetEdit.presetLockMask.load());
    if (outcome.done)
        kept.putBack (processor, outcome);
    else
        outcome.playSlots = kept.tree;
    session.clearLoaded();
    processor.notePatchSessionChange();
    if (outcome.done)
        bracket.commit (false);
    else
        processor.presetEdit.presetDirty = false;
    return outcome;
}

//==============================================================================
juce::String shownSectionName (const fenksections::SectionPresetEntry& entry)
{
    return entry.meta.name.isNotEmpty() ? entry.meta.name : entry.file.getFileNameWithoutExtension();
}

Outcome applySection (FenkAudioProcessor& processor, const fenksections::SectionPresetEntry& entry)
{
    Outcome outcome;
    const auto xml = fenkfiles::parseXmlFile (entry.file);
    if (xml == nullptr)
        return outcome;
    const auto family = juce::jlimit (0, fenksections::numFamilies - 1, entry.family);
    Bracket bracket (processor, "Apply " + fenksections::familyText (family) + " section: " + shownSectionName (entry),
                     loadUndoPoint (processor, false));
    if (! processor.applySectionPreset (*xml, entry.family))
        return outcome;

    // A PLAY preset brings the MOD slots its sequencer drives: the sound's
    // own PLAY slots make way, the preset's take the free slots.
    if (entry.family == fenksections::play)
        if (const auto* holder = xml->getChildByName ("PlayModSlots"))
        {
            processor.clearPlayModSlots();
            const auto* first = holder->getFirstChildElement();
            outcome.playSlots = first != nullptr ? juce::ValueTree::fromXml (*first) : juce::ValueTree ("FenkSectionPreset");
            outcome.playSlotsNotKept = processor.appendModSlotsFromTree (outcome.playSlots);
        }
    bracket.commit (true);
    outcome.done = true;
    return outcome;
}

AppendOutcome appendSection (FenkAudioProcessor& processor, const fenksections::SectionPresetEntry& entry)
{
    AppendOutcome outcome;
    if (entry.family != fenksections::modulation)
        return outcome;
    // The append brackets its own changes; a refusal leaves no step.
    Bracket bracket (processor, "Append MODULATION section: " + shownSectionName (entry),
                     loadUndoPoint (processor, false), Bracket::Hold::nothing);
    outcome.missingSlots = processor.appendModulationPresetFile (entry.file);
    if (outcome.missingSlots != 0)
        return outcome;
    bracket.commit (true);
    outcome.done = true;
    return outcome;
}

bool beginSectionAudition (FenkAudioProcessor& processor, const fenksections::SectionPresetEntry& entry)
{
    endSectionAudition (processor);
    const auto xml = fenkfiles::parseXmlFile (entry.file);
    if (xml == nullptr)
        return false;

    auto& audition = processor.patchSession.sectionAudition;
    processor.flushParamsToState();
    audition.snapshot = processor.captureFullState();
    audition.family = entry.family;
    audition.path = entry.file.getFullPathName();
    {
        const FenkScopedLoadingFlag loading (processor.presetEdit);
        beginOwnUndoTransaction (processor, sectionAuditionStepName);
        audition.active = processor.applySectionPreset (*xml, entry.family);
        if (audition.active)
            processor.flushParamsToState();   // the parameter changes into the audition's own transaction
        else
            takeBackAuditionTransaction (processor, sectionAuditionStepName);
    }
    processor.notePatchSessionChange();
    return audition.active;
}

bool endSectionAudition (FenkAudioProcessor& processor)
{
    auto& audition = processor.patchSession.sectionAudition;
    if (! audition.active)
        return false;
    processor.stopPreviewSequence();
    {
        const FenkScopedLoadingFlag loading (processor.presetEdit);
        takeBackAuditionTransaction (processor, sectionAuditionStepName);

        // The family's trees from the state taken when the audition began;
        // its parameters too, should a step begun meanwhile have kept the
        // undo from reaching them.
        const auto& before = audition.snapshot;
        const auto params = familyParamsOf (before, audition.family);
        if (audition.family == fenksections::modulation)
        {
            processor.applyModulationParams (params);
            processor.applyModulationStateTrees (before);
        }
        else
        {
            processor.applySectionParams (params, audition.family);
            processor.applySectionStateTrees (before, audition.family);
        }
        processor.syncParamTreeNoUndo();
    }
    audition.active = false;
    processor.notePatchSessionChange();
    return true;
}

//==============================================================================
bool importSample (FenkAudioProcessor& processor, const juce::File& file, FenkSampleImportReport& report)
{
    // A running browser audition is undone to the patch from before it; it
    // is consumed only by an import that happened.
    auto& session = processor.patchSession;
    const bool fromAudition = session.browserAudition.active && session.browserAudition.snapshot.isValid();
    Bracket::Before before;
    if (fromAudition)
    {
        processor.flushParamsToState();
        before = { session.browserAudition.snapshot, session.browserAudition.identity };
    }
    else
        before = loadUndoPoint (processor, false);

    // The import fades the audio itself and sets parameters without the
    // undo manager: the bracket's close writes their values into the tree,
    // so the host's timer cannot record them afterwards.
    Bracket bracket (processor, "Load Sample: " + file.getFileNameWithoutExtension(), std::move (before),
                     Bracket::Hold::loadingOnly);
    if (! processor.applySampleImport (file, true, nullptr, &report))
        return false;
    if (fromAudition)
    {
        session.abandonBrowserAudition();
        processor.notePatchSessionChange();
    }
    bracket.commit (true);
    return true;
}

//==============================================================================
void beginBrowserAudition (FenkAudioProcessor& processor)
{
    if (processor.patchSession.browserAudition.active)
        return;
    // The patch before the first audition: a later load is undone to it.
    processor.flushParamsToState();
    processor.patchSession.beginBrowserAudition (processor.captureFullState(),
                                                 processor.patchSession.identityOver (processor.currentLoadIdentity()));
    processor.notePatchSessionChange();
}

void takeBrowseBaseline (FenkAudioProcessor& processor)
{
    auto& session = processor.patchSession;
    auto& baseline = session.browseBaseline;
    baseline.snapshot = processor.captureFullState();
    baseline.path = session.loaded.path;
    baseline.meta = session.loaded.meta;
    baseline.fromHostState = session.loaded.fromHostState;
    baseline.modified = processor.presetEdit.presetDirty.load();
    baseline.undoSteps = undoStepCount (processor.undoManager);
}

bool abandonBrowserAudition (FenkAudioProcessor& processor)
{
    auto& session = processor.patchSession;
    if (! session.browserAudition.active)
        return false;
    session.abandonBrowserAudition();
    processor.stopPreviewSequence();
    processor.presetEdit.suppressPresetDirty = true;

    auto& undo = processor.undoManager;
    while (undoStepCount (undo) > session.browseBaseline.undoSteps)
        if (! undo.undo())
            break;
    // An identity those undos left for the editor is not the baseline's.
    processor.takePendingLoadIdentity();

    const auto& baseline = session.browseBaseline;
    processor.restoreFullState (baseline.snapshot);
    session.setLoaded (baseline.path, baseline.meta, baseline.fromHostState);
    processor.syncParamTreeNoUndo();
    processor.presetEdit.suppressPresetDirty = false;
    processor.presetEdit.presetDirty.store (baseline.modified);
    processor.notePatchSessionChange();
    return true;
}

//==============================================================================
void applyMutation (FenkAudioProcessor& processor, const std::map<juce::String, float>& values)
{
    // Its parameter changes are no edit by themselves; the mark is set once
    // the step is closed. The parameter tree reaches the undo manager only
    // on the framework's timer: the values are flushed inside the step.
    {
        const ScopedDirtySuppression quiet (processor);
        beginOwnUndoTransaction (processor, "Mutate");
        processor.setParamsUnlocked (values);
        processor.flushParamsToState();
        processor.undoManager.beginNewTransaction();
    }
    processor.presetEdit.presetDirty = true;
}

void beginMutationAudition (FenkAudioProcessor& processor, const std::map<juce::String, float>& values)
{
    endMutationAudition (processor);
    {
        const ScopedDirtySuppression quiet (processor);
        beginOwnUndoTransaction (processor, mutationAuditionStepName);
        processor.setParamsUnlocked (values);
        processor.flushParamsToState();   // into the audition's own transaction
    }
    processor.patchSession.mutationAudition.active = true;
    processor.notePatchSessionChange();
}

bool endMutationAudition (FenkAudioProcessor& processor)
{
    auto& audition = processor.patchSession.mutationAudition;
    if (! audition.active)
        return false;
    processor.stopPreviewSequence();
    {
        const ScopedDirtySuppression quiet (processor);
        takeBackAuditionTransaction (processor, mutationAuditionStepName);
        processor.syncParamTreeNoUndo();   // as the undo left them, bit for bit
    }
    audition.active = false;
    processor.notePatchSessionChange();
    return true;
}

void beginOwnUndoTransaction (FenkAudioProcessor& processor, const juce::String& name)
{
    processor.takePendingUndoName();
    processor.undoGestureWatcher.cancelClose();
    processor.undoManager.beginNewTransaction (name);
}

bool takeBackAuditionTransaction (FenkAudioProcessor& processor, const juce::String& name)
{
    auto& undo = processor.undoManager;
    if (undo.getUndoDescription() != name)
    {
        // The audition changed nothing: no transaction holds its name, but
        // the name must not go to the next change.
        undo.beginNewTransaction();
        return false;
    }
    if (undo.undoCurrentTransactionOnly())
        return true;
    // Closed meanwhile (a step began after it): it is still the last one.
    return undo.undo();
}

//==============================================================================
void takeSavedPreset (FenkAudioProcessor& processor, const juce::String& path, const FenkPresetMeta& meta)
{
    processor.patchSession.setLoaded (path, meta);
    processor.presetEdit.presetDirty.store (false);
    processor.notePatchSessionChange();
}
} // namespace fenkpatch

namespace fenkpatch
{
bool followPresetRename (FenkAudioProcessor& processor, const juce::File& from, const juce::File& to)
{
    auto& session = processor.patchSession;
    const auto newPath = to.getFullPathName();
    const auto takeNames = [&to] (FenkPresetMeta& meta)
    {
        if (! to.existsAsFile())
            return;
        const auto read = FenkPresetMeta::fromFile (to);
        meta.name = read.name;
        meta.storedName = read.storedName;
    };

    // The point the browser returns to after auditions follows the file.
    if (from != juce::File() && from == fileOfPath (session.browseBaseline.path) && newPath.isNotEmpty())
    {
        session.browseBaseline.path = newPath;
        takeNames (session.browseBaseline.meta);
        auto& audition = session.browserAudition;
        if (audition.active && from == fileOfPath (audition.identity.presetPath))
        {
            audition.identity.presetPath = newPath;
            takeNames (audition.identity.meta);
        }
    }

    if (from == juce::File() || from != fileOfPath (session.loaded.path))
        return false;
    session.loaded.path = newPath;
    if (newPath.isEmpty())
        session.loaded.meta = {};
    else
        takeNames (session.loaded.meta);
    processor.notePatchSessionChange();
    return true;
}

void takeSourceHash (FenkAudioProcessor& processor, const juce::String& hash)
{
    auto& session = processor.patchSession;
    if (session.loaded.path.isEmpty())
        return;
    session.loaded.meta.sourceHash = hash;
    processor.notePatchSessionChange();
}

void setLockMask (FenkAudioProcessor& processor, juce::int32 mask)
{
    processor.presetEdit.presetLockMask.store (mask);
    processor.parameters.state.setProperty (fenkstate::presetLockMaskKey, (int) mask, nullptr);
}

bool forgetDeletedPreset (FenkAudioProcessor& processor, const juce::File& file)
{
    auto& session = processor.patchSession;
    const bool loaded = file == juce::File() ? session.loaded.path.isEmpty() : file == fileOfPath (session.loaded.path);
    if (! loaded)
        return false;
    session.clearLoaded();
    processor.notePatchSessionChange();
    return true;
}
} // namespace fenkpatch
