// The patch session in the host's saved state (written beside the patch,
// read back after it) and the whole-patch operations over it. Message thread.
#include "processor/FenkAudioProcessor.h"
#include "state/FenkStateLoadBracket.h"

void FenkAudioProcessor::addPatchSessionTo (juce::ValueTree& saveTree) const
{
    if (auto session = patchSession.toHostTree (currentLoadIdentity()); session.isValid())
        saveTree.appendChild (session, nullptr);
}

juce::ValueTree FenkAudioProcessor::takePatchSessionFrom (juce::ValueTree& restoredTree)
{
    // Every such child goes (a hand-made blob may hold several); the first counts.
    auto first = restoredTree.getChildWithName (FenkPatchSession::hostTreeType);
    for (auto child = first; child.isValid(); child = restoredTree.getChildWithName (FenkPatchSession::hostTreeType))
        restoredTree.removeChild (child, nullptr);
    return first;
}

void FenkAudioProcessor::notePatchSessionChange()
{
    patchSession.changed();
    noteHostStateChange();
}

void FenkAudioProcessor::restorePatchSession (const juce::ValueTree& sessionTree)
{
    const auto restored = patchSession.fromHostTree (sessionTree);
    loadUndo.loadIdentity.reset();
    patchSession.changed();
    if (patchSession.loaded.path.isEmpty())
        return;
    presetEdit.presetDirty = restored.modified;
    if (restored.sourceKind.isNotEmpty())
        setSourceFileRef (restored.sourcePath, restored.sourceHash, restored.sourceKind);
    else
        clearSourceFile();
}

bool FenkAudioProcessor::switchAbSide (bool toA)
{
    if (toA == patchSession.abCompare.currentIsA)
        return false;
    // A/B applies the whole state; the preset locks do not apply here.
    FenkStateLoadBracket bracket (*this, toA ? "Switch to A" : "Switch to B", patchSession.abSide());
    restoreFullState (patchSession.switchSide (toA, bracket.stateBefore()));
    bracket.commit (true, toA ? 1 : 0);
    notePatchSessionChange();
    return true;
}
