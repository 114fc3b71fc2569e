// The patch's session records: the loaded preset, A/B compare, the audition
// return points, and the form they take in the host's saved state.
// Message thread.
#include "state/FenkPatchSession.h"

#include "modulation/FenkTextNumbers.h"

namespace
{
const juce::Identifier versionKey ("version"), presetPathKey ("presetPath"), modifiedKey ("modified"),
    abSideKey ("abSide"), sourcePathKey ("sourcePath"), sourceHashKey ("sourceHash"), sourceKindKey ("sourceKind"),
    hasSourceFileKey ("hasSourceFile"), metaType ("FenkMeta");

// The layout of the "patchSession" tree.
// 1: preset path, modified mark, A/B side, source file reference, FenkMeta child.
constexpr int hostTreeVersion = 1;

// Longer than any path a file system gives: such a string is no path.
constexpr int maxPathLength = 4096;

// Missing, overlong and relative values all come back empty, so callers need just one test,
// isEmpty, for a bad path.
juce::String pathProperty (const juce::ValueTree& tree, const juce::Identifier& key)
{
    const auto value = tree.getProperty (key).toString();
    if (value.length() > maxPathLength || ! juce::File::isAbsolutePath (value))
        return {};
    return value;
}
} // namespace

const juce::Identifier FenkPatchSession::hostTreeType ("patchSession");

//==============================================================================
void FenkPatchSession::setLoaded (const juce::String& path, const FenkPresetMeta& meta, bool fromHostState)
{
    loaded.path = path;
    loaded.meta = meta;
    loaded.fromHostState = fromHostState;
}

void FenkPatchSession::clearLoaded()
{
    loaded = {};
}

FenkLoadIdentity FenkPatchSession::identityOver (FenkLoadIdentity processorSide) const
{
    processorSide.presetPath = loaded.path;
    processorSide.meta = loaded.meta;
    // -1 makes applyIdentity keep whichever side is playing, unless the caller puts 0 or 1 there
    // afterwards.
    processorSide.abSlot = -1;
    return processorSide;
}

void FenkPatchSession::applyIdentity (const FenkLoadIdentity& identity)
{
    // The same path keeps its origin: a step over a patch a host's state
    // brought leaves REVERT inside the preset folders.
    setLoaded (identity.presetPath, identity.meta, loaded.fromHostState && identity.presetPath == loaded.path);
    // Anything but 0 and 1 leaves the side alone. Only the current side moves here; the stored
    // slots and their filled marks stay as they are.
    if (identity.abSlot == 0 || identity.abSlot == 1)
        abCompare.currentIsA = identity.abSlot == 1;
}

bool FenkPatchSession::isPresetFileInside (const juce::File& file, const juce::File& presetsRoot)
{
    return presetsRoot != juce::File() && file.isAChildOf (presetsRoot) && file.hasFileExtension ("xml")
           && file.existsAsFile();
}

juce::File FenkPatchSession::revertFile (const juce::File& presetsRoot) const
{
    // Tested before the juce::File is built, since its constructor expects an absolute path; an
    // empty path, meaning no preset, ends here too.
    if (! juce::File::isAbsolutePath (loaded.path))
        return {};
    const juce::File file (loaded.path);
    if (loaded.fromHostState)
        return isPresetFileInside (file, presetsRoot) ? file : juce::File();
    return file.existsAsFile() ? file : juce::File();
}

//==============================================================================
juce::ValueTree FenkPatchSession::switchSide (bool toA, const juce::ValueTree& current)
{
    if (toA == abCompare.currentIsA || ! current.isValid())
        return {};
    // Slot 0 is A and slot 1 is B, the reverse of abSide(), where A is 1. Switching from A to B
    // gives leaving 0 and target 1.
    const size_t leaving = abCompare.currentIsA ? 0 : 1;
    const size_t target = 1 - leaving;
    // A ValueTree is a handle to shared data, so without the copy later edits to the live patch
    // would also change the stored side.
    abCompare.slots[leaving] = current.createCopy();
    abCompare.filled[leaving] = true;
    // Switching to a side never filled keeps the sound: it starts as a copy.
    if (! abCompare.filled[target])
    {
        abCompare.slots[target] = abCompare.slots[leaving].createCopy();
        abCompare.filled[target] = true;
    }
    abCompare.currentIsA = toA;
    // The result shares its data with the stored slot: a caller that edits it in place edits the
    // slot too, so copy it before using it as live state.
    return abCompare.slots[target];
}

void FenkPatchSession::copyToOtherSide (const juce::ValueTree& current)
{
    const size_t other = abCompare.currentIsA ? 1 : 0;
    abCompare.slots[other] = current.createCopy();
    abCompare.filled[other] = true;
}

//==============================================================================
void FenkPatchSession::beginBrowserAudition (const juce::ValueTree& snapshot, const FenkLoadIdentity& identity)
{
    if (browserAudition.active)
        return;
    // The snapshot is kept by handle, not copied, so the tree passed in must not be edited
    // afterwards.
    browserAudition.snapshot = snapshot;
    browserAudition.identity = identity;
    browserAudition.active = true;
}

FenkPatchSession::BrowserAudition FenkPatchSession::confirmBrowserAudition()
{
    // Moving leaves the active flag set, so the reset below is what ends the audition. With none
    // running, the returned point has active false.
    auto point = std::move (browserAudition);
    browserAudition = {};
    return point;
}

void FenkPatchSession::abandonBrowserAudition()
{
    browserAudition = {};
}

//==============================================================================
juce::ValueTree FenkPatchSession::toHostTree (const FenkLoadIdentity& identity) const
{
    if (loaded.path.isEmpty() && abCompare.currentIsA)
        return {};
    juce::ValueTree tree (hostTreeType);
    tree.setProperty (versionKey, hostTreeVersion, nullptr);
    tree.setProperty (abSideKey, abSide(), nullptr);
    // With no preset but B playing, the tree holds just the version and the side; the modified
    // mark and source reference belong to a preset and are left out.
    if (loaded.path.isEmpty())
        return tree;
    tree.setProperty (presetPathKey, loaded.path, nullptr);
    tree.setProperty (modifiedKey, identity.modified, nullptr);
    if (identity.sourceKind.isNotEmpty())
    {
        tree.setProperty (sourcePathKey, identity.sourcePath, nullptr);
        tree.setProperty (sourceHashKey, identity.sourceHash, nullptr);
        tree.setProperty (sourceKindKey, identity.sourceKind, nullptr);
    }
    if (loaded.meta.hasSourceFile)
        tree.setProperty (hasSourceFileKey, true, nullptr);
    if (const auto meta = FenkPresetMeta::toXml (loaded.meta))
        tree.appendChild (juce::ValueTree::fromXml (*meta), nullptr);
    return tree;
}

FenkPatchSession::HostRestore FenkPatchSession::fromHostTree (const juce::ValueTree& tree)
{
    // Every record is emptied before the tree is looked at, so a bad tree leaves no parts of the
    // previous session behind.
    clearLoaded();
    abCompare = {};
    browserAudition = {};
    browseBaseline = {};
    sectionAudition = {};
    mutationAudition = {};

    HostRestore restored;
    // A missing version reads as 0 and is refused, while any version from 1 up is accepted, later
    // layouts included.
    if (! tree.hasType (hostTreeType) || fenktext::readIntProperty (tree, versionKey, 0) < 1)
        return restored;
    abCompare.currentIsA = fenktext::readIntProperty (tree, abSideKey, 1) != 0;

    loaded.path = pathProperty (tree, presetPathKey);
    if (loaded.path.isEmpty())
        return restored;
    loaded.fromHostState = true;
    if (const auto meta = tree.getChildWithName (metaType); meta.isValid())
        if (const auto xml = meta.createXml())
            FenkPresetMeta::readMetaElement (*xml, loaded.meta);
    // Read after the metadata element, so this property decides the flag whatever the element set;
    // if it is absent, the flag is false.
    loaded.meta.hasSourceFile = fenktext::readIntProperty (tree, hasSourceFileKey, 0) != 0;
    restored.modified = fenktext::readIntProperty (tree, modifiedKey, 0) != 0;
    restored.sourceKind = tree.getProperty (sourceKindKey).toString();
    restored.sourcePath = pathProperty (tree, sourcePathKey);
    // The source reference counts as a whole: an unknown kind or an unusable path drops path, kind
    // and hash together, while the preset stays loaded.
    const bool knownKind = restored.sourceKind == "sample" || restored.sourceKind == "wavetable";
    if (restored.sourcePath.isNotEmpty() && knownKind)
        restored.sourceHash = tree.getProperty (sourceHashKey).toString();
    else
    {
        restored.sourcePath.clear();
        restored.sourceKind.clear();
    }
    return restored;
}
