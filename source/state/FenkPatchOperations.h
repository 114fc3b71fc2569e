#pragma once

#include "library/FenkPresetLibrary.h"
#include "library/FenkSectionFamilies.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <vector>

class FenkAudioProcessor;
struct FenkSampleImportReport;

// The whole-patch operations over the processor and its patch session: a
// preset load (from the preset box, stepping, the browser, REVERT, a file
// drop), RESET, a section preset's APPLY and APPEND, a sample import, the
// browser's auditions and a save's new identity. Each runs inside one
// FenkStateLoadBracket and leaves one load-type undo step, the session's
// change signal moved and the host's save snapshot told; none needs an
// editor, so a host that never opens the window gets the same results. An
// editor calls these and then refreshes its views from what they return.
// The mutation and section auditions keep an undo transaction of their own
// that their end takes back; the randomizers are
// source/state/FenkPatchRandomize.h, the MOD slot operations
// source/state/FenkModSlotOperations.h. Message thread.
namespace fenkpatch
{
// What an operation did, for the views and the messages an editor shows.
struct Outcome
{
    bool done = false;                  // the patch changed (false: nothing did)
    juce::String error;                 // why it failed; empty when there is nothing to say
    juce::ValueTree playSlots;          // PLAY-driven MOD slots carried over or brought
    std::vector<int> playSlotsNotKept;  // of those, the ones no free slot took
};

//==============================================================================
// A whole preset: the file applied under the section lock mask inside the
// state swap (PLAY-driven MOD slots kept while PLAY is locked and MOD is not),
// its metadata and source file taken over, the modified mark cleared. An
// audition load records no step and keeps the point the first audition
// left; the first load for good after auditions is undone to that point. A
// file that does not parse as a preset changes nothing.
struct LoadRequest
{
    juce::File file;
    juce::String packName;     // the pack row it was picked under (when the file names none)
    bool revert = false;       // REVERT: named so, and no new visit in the recent list
    bool audition = false;     // a browser audition
    juce::File presetsRoot;    // for the recent list; none: the list is left alone
};
Outcome loadPreset (FenkAudioProcessor& processor, const LoadRequest& request);
// The loaded preset read again from its file; nothing when there is no file
// REVERT may read (a path from a host's state only inside `presetsRoot`).
Outcome revertToSaved (FenkAudioProcessor& processor, const juce::File& presetsRoot);
// The entry `delta` places from the loaded preset in `list`, wrapping; the
// first when the loaded preset is not in it; -1 for an empty list.
int stepTarget (const std::vector<PresetEntry>& list, const juce::String& loadedPath, int delta);
// Loads the entry stepTarget names; nothing for an empty list.
Outcome stepPreset (FenkAudioProcessor& processor, const std::vector<PresetEntry>& list, int delta,
                    const juce::File& presetsRoot);

// The processor's initial patch with the locked sections kept; no preset is
// loaded afterwards. Ends a browser audition (its start is the undo point).
Outcome resetPatch (FenkAudioProcessor& processor);

//==============================================================================
// A section preset's APPLY ("Apply FAMILY section: name"); a PLAY section
// brings the MOD slots its sequencer drives. Marks the patch modified.
Outcome applySection (FenkAudioProcessor& processor, const fenksections::SectionPresetEntry& entry);
// A MODULATION section's slots added onto the free slots ("Append MODULATION
// section: name"). `missingSlots` > 0: that many more free slots are needed
// (nothing changed); -1: not a MODULATION preset.
struct AppendOutcome
{
    bool done = false;
    int missingSlots = 0;
};
AppendOutcome appendSection (FenkAudioProcessor& processor, const fenksections::SectionPresetEntry& entry);
// A section preset heard on the current patch, inside an undo transaction
// of its own; false (nothing changed, no audition) when the file does not
// apply. A running one ends first.
bool beginSectionAudition (FenkAudioProcessor& processor, const fenksections::SectionPresetEntry& entry);
// Its transaction taken back and the family's trees and parameters from
// before it put back; false when none was running.
bool endSectionAudition (FenkAudioProcessor& processor);
// The name a section preset is shown and its undo steps are named by.
juce::String shownSectionName (const fenksections::SectionPresetEntry& entry);

//==============================================================================
// A sample file analysed into a new patch ("Load Sample: " + its name).
// False, with nothing changed and the report's failure set, when the file
// cannot be read as audio; a running browser audition then stays.
bool importSample (FenkAudioProcessor& processor, const juce::File& file, FenkSampleImportReport& report);

//==============================================================================
// Browser auditions. The first keeps the patch and identity from before it;
// the baseline is what leaving the browser after auditions only returns to
// (taken when it opens and after every committed load); abandoning goes
// back to it, undo history included. False: there was no audition.
void beginBrowserAudition (FenkAudioProcessor& processor);
void takeBrowseBaseline (FenkAudioProcessor& processor);
bool abandonBrowserAudition (FenkAudioProcessor& processor);

//==============================================================================
// A mutation (plain values by parameter ID; locked sections skipped) as one
// undo step "Mutate" that marks the patch modified, even when no value moved.
void applyMutation (FenkAudioProcessor& processor, const std::map<juce::String, float>& values);
// A mutation heard on the current patch: one undo transaction
// "(mutate audition)" left open while it plays, the parameters of locked
// sections skipped, the patch not marked modified. A running one ends first.
void beginMutationAudition (FenkAudioProcessor& processor, const std::map<juce::String, float>& values);
// Its transaction taken back with the redo steps from before it, the
// parameters as that undo left them; false when none was running.
bool endMutationAudition (FenkAudioProcessor& processor);
// Starts an undo transaction of the caller's own: a pending gesture name
// and a gesture step about to close give way to it.
void beginOwnUndoTransaction (FenkAudioProcessor& processor, const juce::String& name);
// Takes back exactly the last transaction when it is the one named `name`
// (an audition's), with the redo steps from before it; false when it
// changed nothing (the name then goes to no later change).
bool takeBackAuditionTransaction (FenkAudioProcessor& processor, const juce::String& name);

//==============================================================================
// A save wrote the live patch to `path`: it is the loaded preset now, not
// modified. The state did not change, the identity did.
void takeSavedPreset (FenkAudioProcessor& processor, const juce::String& path, const FenkPresetMeta& meta);
// A preset file was renamed or moved (`to` empty: gone): the loaded preset,
// the browse baseline and the audition's return point follow it. True when
// the loaded preset was that file.
bool followPresetRename (FenkAudioProcessor& processor, const juce::File& from, const juce::File& to);
// The loaded preset's source file was read again (re-analysis): its
// metadata takes the file's new hash. Nothing when no preset is loaded.
void takeSourceHash (FenkAudioProcessor& processor, const juce::String& hash);
// The section lock mask (bit i locks section i, source/state/FenkLockSections.h),
// kept in the state tree for the host's save. A preference of the session,
// not of the sound: no undo step.
void setLockMask (FenkAudioProcessor& processor, juce::int32 mask);

// A preset file was deleted: when it is the loaded one (or `file` is none
// and no file is loaded), no preset is loaded any more. True when it was.
bool forgetDeletedPreset (FenkAudioProcessor& processor, const juce::File& file);
} // namespace fenkpatch
