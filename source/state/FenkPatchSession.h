#pragma once

#include "library/FenkPresetMeta.h"
#include "state/FenkLoadIdentity.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>

// What belongs to a patch beside its sound, kept by the processor so that it
// outlives every editor window and is the same for all of them: the loaded
// preset (path and metadata), A/B compare, and the points the browser's
// auditions and the section audition return to. An editor shows these
// records and changes them through its operations; after any change the
// changer calls changed(), and every editor compares changeCount() on its
// timer to follow. The host's state carries the loaded preset and the A/B
// side (toHostTree, fromHostTree). Message thread only; plain data, no
// listeners, so it runs and is tested with no editor at all.
class FenkPatchSession
{
public:
    // The preset the live patch came from; an empty path: none.
    struct LoadedPreset
    {
        juce::String path;
        FenkPresetMeta meta;
        // Taken from a host's saved state: its path came from outside, so
        // REVERT reads it only inside the preset folders.
        bool fromHostState = false;
    };
    // A/B compare: two whole states; A is current at start.
    struct AbCompare
    {
        std::array<juce::ValueTree, 2> slots;
        std::array<bool, 2> filled {};
        bool currentIsA = true;
    };
    // Browser audition loads in progress and the patch from before the first.
    struct BrowserAudition
    {
        bool active = false;
        juce::ValueTree snapshot;
        FenkLoadIdentity identity;
    };
    // What closing the browser after auditions only returns to: taken when
    // it opens and after every committed load.
    struct BrowseBaseline
    {
        juce::ValueTree snapshot;
        juce::String path;
        FenkPresetMeta meta;
        bool fromHostState = false;
        bool modified = false;
        int undoSteps = 0;
    };
    // A section preset heard on the current patch, undone when it ends.
    struct SectionAudition
    {
        bool active = false;
        int family = 0;
        juce::String path;
        juce::ValueTree snapshot;   // the full state from before it
    };
    // A mutation heard on the current patch, taken back when it ends.
    struct MutationAudition
    {
        bool active = false;
    };

    LoadedPreset loaded;
    AbCompare abCompare;
    BrowserAudition browserAudition;
    BrowseBaseline browseBaseline;
    SectionAudition sectionAudition;
    MutationAudition mutationAudition;

    // Moves on every change of the records above; editors follow it.
    void changed() noexcept { ++changes; }
    juce::uint32 changeCount() const noexcept { return changes; }

    //==========================================================================
    // The loaded preset; `fromHostState`: its path came from a host's state.
    void setLoaded (const juce::String& path, const FenkPresetMeta& meta, bool fromHostState = false);
    void clearLoaded();
    // `processorSide` (the modified mark and the source file the processor
    // knows) with this session's preset; A/B side -1.
    FenkLoadIdentity identityOver (FenkLoadIdentity processorSide) const;
    // Takes over the preset and the A/B side (0 B, 1 A; -1 keeps it) an undo
    // or redo of a load step left.
    void applyIdentity (const FenkLoadIdentity& identity);
    // The file REVERT may read: the loaded preset while it exists, and for a
    // path from a host's state only a preset file inside `presetsRoot`.
    // juce::File() when there is none.
    juce::File revertFile (const juce::File& presetsRoot) const;
    // True for an existing ".xml" file inside `presetsRoot` (at any depth).
    static bool isPresetFileInside (const juce::File& file, const juce::File& presetsRoot);

    //==========================================================================
    // A/B compare. 1 while A plays, 0 while B plays.
    int abSide() const noexcept { return abCompare.currentIsA ? 1 : 0; }
    // Keeps `current` as the side being left and gives the state of the
    // other side (a copy of `current` the first time); the other side plays
    // from now on. An invalid tree when `toA` is already playing.
    juce::ValueTree switchSide (bool toA, const juce::ValueTree& current);
    // The side not playing becomes `current`.
    void copyToOtherSide (const juce::ValueTree& current);

    //==========================================================================
    // Browser auditions. The first audition keeps the patch and identity
    // from before it (later ones keep the first's); confirming hands that
    // point out for the load's undo step, abandoning forgets it. Either ends
    // the audition.
    void beginBrowserAudition (const juce::ValueTree& snapshot, const FenkLoadIdentity& identity);
    BrowserAudition confirmBrowserAudition();
    void abandonBrowserAudition();

    //==========================================================================
    // The host's state: a "patchSession" child beside the patch.
    static const juce::Identifier hostTreeType;
    // The loaded preset (path, metadata), the modified mark, the source file
    // reference in `identity` and the A/B side. No tree when no preset is
    // loaded and A plays (such a state reads as one saved before it existed).
    juce::ValueTree toHostTree (const FenkLoadIdentity& identity) const;
    // What fromHostTree read: the session takes the preset and the A/B side,
    // the processor the modified mark and the source file reference.
    struct HostRestore
    {
        bool modified = false;
        juce::String sourcePath, sourceHash, sourceKind;
    };
    // A missing or unreadable tree clears the preset and sets A playing.
    // Paths that are not absolute or are overlong, and numbers out of range,
    // count as missing. A/B compare and the auditions start empty.
    HostRestore fromHostTree (const juce::ValueTree& tree);

private:
    juce::uint32 changes = 0;
};
