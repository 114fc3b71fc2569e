// Load undo: a change of the whole sound (a preset load, a reset, an A/B
// switch, a sample import, a section apply) as one undo step of two packed
// full-state snapshots and the load identities before and after. Message
// thread.
#include "processor/FenkAudioProcessor.h"

#include "state/FenkSnapshotUndo.h"

FenkAudioProcessor::LoadIdentity FenkAudioProcessor::currentLoadIdentity() const
{
    LoadIdentity identity;
    identity.presetPath = patchSession.loaded.path;
    identity.meta = patchSession.loaded.meta;
    identity.modified = presetEdit.presetDirty.load();
    identity.sourcePath = sourceFilePath();
    identity.sourceHash = sourceFile.sourceFileHash;
    identity.sourceKind = sourceFile.sourceFileKind;
    return identity;
}

bool FenkAudioProcessor::commitLoadUndo (const juce::String& name, const juce::ValueTree& before,
                                         const juce::ValueTree& after, const LoadIdentity& beforeIdentity,
                                         const LoadIdentity& afterIdentity)
{
    if (! before.isValid() || ! after.isValid())
        return false;

    // The after side is what is live now, whether or not a step is recorded.
    patchSession.applyIdentity (afterIdentity);
    notePatchSessionChange();
    if ((before == after || before.isEquivalentTo (after)) && beforeIdentity.sameAs (afterIdentity))
        return false;

    // Consecutive loads share a snapshot: the after-state of the last step
    // is the before-state of this one.
    auto packedBefore = fenksnap::pack (before);
    const auto packedAfter = fenksnap::pack (after);
    if (loadUndo.loadUndoSnapshot != nullptr && fenksnap::sameBytes (*loadUndo.loadUndoSnapshot, *packedBefore))
        packedBefore = loadUndo.loadUndoSnapshot;
    loadUndo.loadUndoSnapshot = packedAfter;

    const auto side = [this] (std::shared_ptr<const fenksnap::Packed> packed, const LoadIdentity& identity)
    {
        return [this, packed = std::move (packed), identity]
        {
            restoreLoadSide (*packed, identity);
        };
    };

    undoManager.beginNewTransaction (name);
    undoManager.perform (new fenksnap::SnapshotUndoAction (side (packedAfter, afterIdentity),
                                                           side (packedBefore, beforeIdentity),
                                                           fenksnap::stepUnits (packedBefore->bytes.getSize(),
                                                                                packedAfter->bytes.getSize())));
    // Later changes start a transaction of their own.
    undoManager.beginNewTransaction();
    return true;
}

void FenkAudioProcessor::restoreLoadSide (const fenksnap::Packed& packed, const LoadIdentity& identity)
{
    // A snapshot that does not unpack, or holds a tree of another kind than
    // the state, changes nothing, the identity included.
    const auto tree = fenksnap::unpack (packed);
    if (! tree.isValid() || tree.getType() != parameters.state.getType())
        return;

    restoreFullState (tree);
    presetEdit.presetDirty = identity.modified;
    // The reference only: the editor re-reads the embedded bytes from the
    // preset file the identity names.
    if (identity.sourceKind.isNotEmpty())
        setSourceFileRef (identity.sourcePath, identity.sourceHash, identity.sourceKind);
    else
        clearSourceFile();
    loadUndo.loadIdentity = identity;
    // The session follows at once, so that an editor opened later (or one
    // that did not make the undo) shows the preset of the side now live.
    patchSession.applyIdentity (identity);
    notePatchSessionChange();
}

std::optional<FenkAudioProcessor::LoadIdentity> FenkAudioProcessor::takePendingLoadIdentity()
{
    auto pending = std::move (loadUndo.loadIdentity);
    loadUndo.loadIdentity.reset();
    return pending;
}
