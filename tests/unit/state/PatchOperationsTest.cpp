// The whole-patch operations as a host that never opens the window uses
// them: no editor is created. Each operation changes the sound, the loaded
// preset and the modified mark together and is one undo step that gives all
// three back; a file that is no preset changes nothing.
#include "SavedStateTestUtils.h"
#include "library/FenkPresetFile.h"
#include "library/FenkUserData.h"
#include "state/FenkLockSections.h"
#include "state/FenkPatchOperations.h"
#include "state/FenkStateKeys.h"
#include "support/FenkProcessorTestUtils.h"
#include "unit/library/LibraryTestUtils.h"

using namespace fenktest;

namespace
{
// Looked up on each call and not kept, so it follows the data root in force at that moment.
juce::File presetsRoot()
{
    return FenkUserData::dataRoot().getChildFile ("Presets");
}

// "User/<name>.xml" holding a fresh patch with `bright` set.
juce::File writePreset (const juce::String& name, float bright)
{
    // The patch comes from a processor of its own, so writing a preset leaves the one under test,
    // its undo history and its loaded preset alone.
    FenkAudioProcessor source;
    setPlain (source, "bright", bright);
    FenkPresetMeta meta;
    meta.name = name;
    meta.pack = "User";
    const auto file = presetsRoot().getChildFile ("User/" + name + ".xml");
    file.getParentDirectory().createDirectory();
    const auto xml = fenkpresetfile::buildPresetXml (source.captureFullState(), meta, nullptr);
    // The null test comes first, so a failed build is never dereferenced. EXPECT records the
    // failure and goes on: the returned file may then not exist, and the load that follows fails
    // too.
    EXPECT_TRUE (xml != nullptr && fenkpresetfile::writePresetXml (*xml, file));
    return file;
}

// Shared by the tests for both ways of loading: by default a load for good, with audition set a
// trial that is not meant to enter the undo history.
fenkpatch::Outcome load (FenkAudioProcessor& p, const juce::File& file, bool audition = false)
{
    fenkpatch::LoadRequest request;
    request.file = file;
    request.audition = audition;
    request.presetsRoot = presetsRoot();
    return fenkpatch::loadPreset (p, request);
}

PresetEntry entryOf (const juce::File& file)
{
    PresetEntry entry;
    entry.file = file;
    entry.packName = "User";
    return entry;
}

// A processor with nothing to undo and nothing modified.
void settle (FenkAudioProcessor& p)
{
    // The flush has to come first. Parameter changes still waiting to reach the state could
    // otherwise be recorded after the history was cleared, and a test would start with a step it
    // did not make.
    p.flushParamsToState();
    p.undoManager.clearUndoHistory();
    p.presetEdit.presetDirty = false;
}

// Three presets A, B, C a host's processor loads from.
struct PresetShelf
{
    // Member order matters. The folders have to exist before writePreset() puts files under the
    // presets root, and, being declared first, they are destroyed last, after the processor.
    ScopedUserFolders folders;
    // The three values of bright differ, so reading that one parameter tells which preset is
    // sounding.
    juce::File a = writePreset ("A", 0.2f), b = writePreset ("B", 0.5f), c = writePreset ("C", 0.8f);
    FenkAudioProcessor p;
    PresetShelf() { settle (p); }
    juce::String loadedName() const { return p.patchSession.loaded.meta.name; }
    // ENGINES from a sound with `bright` 0.7.
    fenksections::SectionPresetEntry glass() const
    {
        FenkAudioProcessor source;
        setPlain (source, "bright", 0.7f);
        FenkPresetMeta meta;
        meta.name = "Glass";
        return section (source, fenksections::engines, "Glass.xml", meta);
    }
    // MODULATION with one active slot, named by its file only.
    fenksections::SectionPresetEntry wobble() const
    {
        FenkAudioProcessor source;
        // The active flag is written straight into the state, so the processor has to take it over
        // from there before the section is saved.
        source.parameters.state.setProperty (lfoActiveKey (2), true, nullptr);
        source.syncModSlotActiveFromState();
        return section (source, fenksections::modulation, "Wobble.xml", {});
    }
    // Writes the section of source to a file outside the presets folder and describes it. Calling
    // glass() or wobble() again writes the same file anew.
    fenksections::SectionPresetEntry section (FenkAudioProcessor& source, int family, const char* fileName,
                                              const FenkPresetMeta& meta) const
    {
        fenksections::SectionPresetEntry entry;
        entry.file = folders.temp.folder.getChildFile (fileName);
        entry.family = family;
        EXPECT_TRUE (source.saveSectionPreset (family, entry.file, meta));
        return entry;
    }
    // `file` loaded and then edited: `bright` moved, the patch modified.
    void loadAndEdit (const juce::File& file, float bright)
    {
        // A failed ASSERT in a helper leaves the helper, not the test that called it, so the
        // caller's later checks still run and may fail as well.
        ASSERT_TRUE (load (p, file).done);
        setPlain (p, "bright", bright);
        p.presetEdit.presetDirty = true;
        // Brings the edit into the state, so that operations which capture or undo the state find
        // 0.3, for example, and not the value the file had.
        p.flushParamsToState();
    }
    // A loaded, edited with `bright` 0.3, and a `cutoff` edit undone: a redo
    // step an audition must keep.
    void loadEditAndLeaveARedoStep()
    {
        loadAndEdit (a, 0.3f);
        // Gives the cutoff edit a step of its own. Without it the edit could join the step before,
        // and the undo below would take back bright as well.
        p.undoManager.beginNewTransaction();
        setPlain (p, "cutoff", 0.4f);
        // The edit must have reached the undo manager before undo() is called, or there would be
        // no cutoff step to take back.
        p.flushParamsToState();
        ASSERT_TRUE (p.undoManager.undo());
    }
};
} // namespace

//==============================================================================
TEST (PatchOperations, ALoadIsOneStepThatUndoesSoundAndNameTogether)
{
    PresetShelf s;
    auto& p = s.p;
    // The count is compared for being different, not for a certain increase: what matters is that
    // a load can be noticed by whoever watches it.
    const auto changes = p.patchSession.changeCount();
    ASSERT_TRUE (load (p, s.a).done);
    EXPECT_EQ (s.loadedName(), "A");
    EXPECT_EQ (p.patchSession.loaded.path, s.a.getFullPathName());
    EXPECT_NEAR (plainValue (p, "bright"), 0.2f, 1e-5f);
    EXPECT_FALSE (p.presetEdit.presetDirty.load());
    EXPECT_NE (p.patchSession.changeCount(), changes);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Load Preset: A");
    // The recent list holds paths relative to the presets root, newest first.
    EXPECT_EQ (FenkPresetLibrary::loadRecent (p.userSettings)[0], "User/A.xml");

    ASSERT_TRUE (load (p, s.b).done);
    p.presetEdit.presetDirty = true;   // an edit after the load
    ASSERT_TRUE (load (p, s.c).done);
    // The modified mark was set on B just before C was loaded, so the step for C has to carry the
    // mark along with the name and the sound.
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (s.loadedName(), "B");
    EXPECT_NEAR (plainValue (p, "bright"), 0.5f, 1e-5f);
    EXPECT_TRUE (p.presetEdit.presetDirty.load());   // B as it was left, modified
    ASSERT_TRUE (p.undoManager.redo());
    EXPECT_EQ (s.loadedName(), "C");
    EXPECT_FALSE (p.presetEdit.presetDirty.load());
}

TEST (PatchOperations, AFileThatIsNoPresetChangesNothing)
{
    PresetShelf s;
    auto& p = s.p;
    // Starts from an edited, modified patch, so a refused load that cleared the mark or put back
    // the file's own value would be seen.
    s.loadAndEdit (s.a, 0.4f);
    const auto steps = p.undoManager.getUndoDescriptions().size();
    const auto recent = FenkPresetLibrary::loadRecent (p.userSettings);

    const auto folder = presetsRoot().getChildFile ("User");
    struct Case { const char* why; juce::String name, text; };
    const Case cases[] = {
        { "not XML", "Broken.xml", "not a preset at all" },
        { "another kind of XML", "Other.xml", "<FenkSectionPreset/>" },
        { "not text", "Bytes.xml", juce::String::fromUTF8 ("\xff\xfe\x00\x01", 4) },
        { "missing", "Gone.xml", {} },
    };
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.name);
        // An empty text stands for the missing file: nothing is written, and the path leads
        // nowhere.
        if (c.text.isNotEmpty())
        {
            ASSERT_TRUE (file.replaceWithText (c.text)) << c.why;
        }
        // Both ways of loading have to refuse the file, and a refused audition may not leave one
        // marked as running.
        for (const bool audition : { false, true })
        {
            const auto outcome = load (p, file, audition);
            EXPECT_FALSE (outcome.done) << c.why;
            EXPECT_TRUE (outcome.error.isNotEmpty()) << c.why;
            EXPECT_NEAR (plainValue (p, "bright"), 0.4f, 1e-5f) << c.why;
            EXPECT_EQ (s.loadedName(), "A") << c.why;
            EXPECT_TRUE (p.presetEdit.presetDirty.load()) << c.why;
            EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), steps) << c.why;
            EXPECT_EQ (FenkPresetLibrary::loadRecent (p.userSettings), recent) << c.why;
            EXPECT_FALSE (p.patchSession.browserAudition.active) << c.why;
        }
    }
}

TEST (PatchOperations, RevertReadsTheLoadedFileAgainAsOneStep)
{
    PresetShelf s;
    auto& p = s.p;
    EXPECT_FALSE (fenkpatch::revertToSaved (p, presetsRoot()).done);   // nothing loaded
    ASSERT_TRUE (load (p, s.b).done);
    ASSERT_TRUE (load (p, s.a).done);   // the recent list now starts with A
    // This edit is not flushed here, yet the undo further down has to bring back 0.9. The revert
    // therefore has to pick up pending edits before it replaces the patch.
    setPlain (p, "bright", 0.9f);
    p.presetEdit.presetDirty = true;

    ASSERT_TRUE (fenkpatch::revertToSaved (p, presetsRoot()).done);
    EXPECT_NEAR (plainValue (p, "bright"), 0.2f, 1e-5f);
    EXPECT_FALSE (p.presetEdit.presetDirty.load());
    EXPECT_EQ (s.loadedName(), "A");
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Revert to saved");
    const auto recent = FenkPresetLibrary::loadRecent (p.userSettings);
    ASSERT_GE (recent.size(), 2);
    EXPECT_EQ (recent[0], "User/A.xml");   // a revert is no new visit
    EXPECT_EQ (recent[1], "User/B.xml");

    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_NEAR (plainValue (p, "bright"), 0.9f, 1e-5f);
    EXPECT_TRUE (p.presetEdit.presetDirty.load());

    // A file gone since: nothing to read, nothing changes.
    ASSERT_TRUE (s.a.deleteFile());
    EXPECT_FALSE (fenkpatch::revertToSaved (p, presetsRoot()).done);
    EXPECT_NEAR (plainValue (p, "bright"), 0.9f, 1e-5f);
}

TEST (PatchOperations, StepWalksTheListFromTheLoadedPresetAndWraps)
{
    PresetShelf s;
    // The positions 0, 1 and 2 in this list are what target refers to below.
    const std::vector<PresetEntry> list { entryOf (s.a), entryOf (s.b), entryOf (s.c) };
    struct Case { juce::String loaded; int delta, target; };
    // The target is the position plus delta, wrapped to the list. From B at 1, a delta of 7 gives
    // 8, and 8 mod 3 = 2; a delta of -8 gives -7, which wraps to 2 as well. C++ leaves a negative
    // remainder for -7 % 3, so a plain % is not enough. The upper-case path counts as not found
    // and gives 0, where a match would give 2.
    const Case cases[] = {
        { {}, 1, 0 },                        // none loaded: the first
        { "/elsewhere/X.xml", -1, 0 },       // not in the list: the first
        { s.a.getFullPathName(), 1, 1 },
        { s.a.getFullPathName(), -1, 2 },    // wraps backwards
        { s.c.getFullPathName(), 1, 0 },     // and forwards
        { s.b.getFullPathName(), 7, 2 },     // more than the list
        { s.b.getFullPathName(), -8, 2 },
        { s.b.getFullPathName().toUpperCase(), 1, 0 },   // another file on Linux
    };
    for (const auto& c : cases)
        EXPECT_EQ (fenkpatch::stepTarget (list, c.loaded, c.delta), c.target) << c.loaded << " " << c.delta;
    // An empty list has no target, and its size could not serve as a divisor for the wrap.
    EXPECT_EQ (fenkpatch::stepTarget ({}, s.a.getFullPathName(), 1), -1);

    auto& p = s.p;
    // Nothing is loaded yet, so even a step backwards goes to the first preset. The next step
    // back, from A, wraps to C.
    ASSERT_TRUE (fenkpatch::stepPreset (p, list, -1, presetsRoot()).done);
    EXPECT_EQ (s.loadedName(), "A");
    ASSERT_TRUE (fenkpatch::stepPreset (p, list, -1, presetsRoot()).done);
    EXPECT_EQ (s.loadedName(), "C");
    EXPECT_NEAR (plainValue (p, "bright"), 0.8f, 1e-5f);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Load Preset: C");
    EXPECT_FALSE (fenkpatch::stepPreset (p, {}, 1, presetsRoot()).done);
}

TEST (PatchOperations, ResetLeavesNoPresetAndUndoesToTheLoadedOne)
{
    PresetShelf s;
    auto& p = s.p;
    // Read before the first load, so the reset is compared with what a fresh processor really has
    // and not with a number copied from the layout.
    const float initial = plainValue (p, "bright");
    ASSERT_TRUE (load (p, s.c).done);
    p.presetEdit.presetDirty = true;

    ASSERT_TRUE (fenkpatch::resetPatch (p).done);
    EXPECT_NEAR (plainValue (p, "bright"), initial, 1e-5f);
    EXPECT_TRUE (p.patchSession.loaded.path.isEmpty());
    EXPECT_FALSE (p.presetEdit.presetDirty.load());
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Reset");

    // The step has to restore the mark as it stood just before the reset, which is modified, and
    // not the clean mark that C had after loading.
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (s.loadedName(), "C");
    EXPECT_NEAR (plainValue (p, "bright"), 0.8f, 1e-5f);
    EXPECT_TRUE (p.presetEdit.presetDirty.load());
}

TEST (PatchOperations, SectionApplyAndAppendAreStepsThatMarkThePatchModified)
{
    PresetShelf s;
    auto& p = s.p;
    ASSERT_TRUE (load (p, s.a).done);

    // Both files are written by separate processors before anything is applied, so the history of
    // p holds its own steps alone.
    const auto engines = s.glass(), modulation = s.wobble();

    ASSERT_TRUE (fenkpatch::applySection (p, engines).done);
    EXPECT_NEAR (plainValue (p, "bright"), 0.7f, 1e-5f);
    EXPECT_TRUE (p.presetEdit.presetDirty.load());
    EXPECT_EQ (s.loadedName(), "A");   // still the preset it was applied to
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Apply ENGINES section: Glass");

    const int activeBefore = p.countActiveModSlots();
    const auto appended = fenkpatch::appendSection (p, modulation);
    ASSERT_TRUE (appended.done);
    // Appending adds the section's one active slot to those already in use, where applying would
    // replace the section.
    EXPECT_EQ (p.countActiveModSlots(), activeBefore + 1);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Append MODULATION section: Wobble");   // named by its file

    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (p.countActiveModSlots(), activeBefore);
    // The first undo took back the append; this one takes back the apply, and with it the modified
    // mark, since A was clean after its load.
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_NEAR (plainValue (p, "bright"), 0.2f, 1e-5f);
    EXPECT_FALSE (p.presetEdit.presetDirty.load());

    // Refusals: a family that cannot be appended, a file that is none.
    const auto steps = p.undoManager.getUndoDescriptions().size();
    EXPECT_FALSE (fenkpatch::appendSection (p, engines).done);
    auto gone = engines;
    gone.file = s.folders.temp.folder.getChildFile ("Gone.xml");
    EXPECT_FALSE (fenkpatch::applySection (p, gone).done);
    // The lambda makes a copy of the entry that points to the missing file. missingSlots is -1
    // here, so a file that cannot be read is not mistaken for a count of slots.
    EXPECT_EQ (fenkpatch::appendSection (p, [&] { auto m = modulation; m.file = gone.file; return m; }()).missingSlots, -1);
    // Counts the steps across all three refusals at once: none of them may open a step, not even
    // an empty one.
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), steps);
    EXPECT_NEAR (plainValue (p, "bright"), 0.2f, 1e-5f);
}

TEST (PatchOperations, BrowserAuditionsAreUndoneToThePatchBeforeTheFirst)
{
    PresetShelf s;
    auto& p = s.p;
    s.loadAndEdit (s.a, 0.3f);
    // Taken after the edit, so the point to return to is A with bright at 0.3 and marked modified,
    // not A as it is on disk.
    fenkpatch::takeBrowseBaseline (p);
    const auto steps = p.undoManager.getUndoDescriptions().size();

    // Abandoned: auditions record nothing, and leaving goes back to the baseline.
    fenkpatch::beginBrowserAudition (p);
    ASSERT_TRUE (load (p, s.b, true).done);
    EXPECT_EQ (s.loadedName(), "B");
    fenkpatch::beginBrowserAudition (p);   // a second audition keeps the first point
    ASSERT_TRUE (load (p, s.c, true).done);
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), steps);
    // Returns true when there was an audition to leave. The second call finds none and must not
    // restore the patch again.
    ASSERT_TRUE (fenkpatch::abandonBrowserAudition (p));
    EXPECT_FALSE (fenkpatch::abandonBrowserAudition (p));   // once
    EXPECT_EQ (s.loadedName(), "A");
    EXPECT_NEAR (plainValue (p, "bright"), 0.3f, 1e-5f);
    EXPECT_TRUE (p.presetEdit.presetDirty.load());
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), steps);

    // Confirmed: the load for good is one step back to the patch before the first audition.
    fenkpatch::beginBrowserAudition (p);
    ASSERT_TRUE (load (p, s.b, true).done);
    // A load without the audition flag, made while an audition runs, ends that audition. Its one
    // step must lead back to the edited A, skipping B, which was only tried.
    ASSERT_TRUE (load (p, s.c).done);
    EXPECT_FALSE (p.patchSession.browserAudition.active);
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), steps + 1);
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (s.loadedName(), "A");
    EXPECT_NEAR (plainValue (p, "bright"), 0.3f, 1e-5f);
    EXPECT_TRUE (p.presetEdit.presetDirty.load());

    // A reset during an audition ends it; its undo returns to the same point.
    fenkpatch::beginBrowserAudition (p);
    ASSERT_TRUE (load (p, s.b, true).done);
    ASSERT_TRUE (fenkpatch::resetPatch (p).done);
    EXPECT_FALSE (p.patchSession.browserAudition.active);
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (s.loadedName(), "A");
    EXPECT_NEAR (plainValue (p, "bright"), 0.3f, 1e-5f);
}

TEST (PatchOperations, AMutationIsOneStepThatMarksThePatchModified)
{
    PresetShelf s;
    auto& p = s.p;
    ASSERT_TRUE (load (p, s.a).done);
    const auto steps = p.undoManager.getUndoDescriptions().size();

    // The pairs hold an ID and a value in the parameter's own units.
    fenkpatch::applyMutation (p, { { "bright", 0.6f }, { "cutoff", 0.25f } });
    EXPECT_NEAR (plainValue (p, "bright"), 0.6f, 1e-5f);
    EXPECT_NEAR (plainValue (p, "cutoff"), 0.25f, 1e-5f);
    EXPECT_TRUE (p.presetEdit.presetDirty.load());
    // The flag has to be down again after the mutation, whatever it was during it.
    EXPECT_FALSE (p.presetEdit.suppressPresetDirty.load());
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), steps + 1);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Mutate");

    // A later edit is a step of its own: the mutation's undo takes back only it.
    setPlain (p, "bright", 0.9f);
    // No new transaction is begun here by hand. The mutation has to close its own step, or this
    // edit would join "Mutate" and the first undo below would take back both.
    p.flushParamsToState();
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_NEAR (plainValue (p, "bright"), 0.6f, 1e-5f);
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_NEAR (plainValue (p, "bright"), 0.2f, 1e-5f);
    EXPECT_EQ (s.loadedName(), "A");

    // Even a mutation that changes no value is the user's choice: modified.
    p.presetEdit.presetDirty = false;
    fenkpatch::applyMutation (p, { { "bright", 0.2f } });
    EXPECT_TRUE (p.presetEdit.presetDirty.load());
}

TEST (PatchOperations, ASectionAuditionLeavesNothingInTheHistory)
{
    PresetShelf s;
    auto& p = s.p;
    s.loadEditAndLeaveARedoStep();
    // The descriptions themselves are kept, not just their number. JUCE drops the redo steps as
    // soon as a new action is recorded, so an audition that records anything loses the cutoff step
    // and is caught.
    const auto undoSteps = p.undoManager.getUndoDescriptions();
    const auto redoSteps = p.undoManager.getRedoDescriptions();
    const auto before = p.captureFullState();

    EXPECT_FALSE (fenkpatch::endSectionAudition (p));   // none running
    auto gone = s.glass();
    gone.file = s.folders.temp.folder.getChildFile ("Gone.xml");
    EXPECT_FALSE (fenkpatch::beginSectionAudition (p, gone));
    EXPECT_FALSE (p.patchSession.sectionAudition.active);

    const auto changes = p.patchSession.changeCount();
    ASSERT_TRUE (fenkpatch::beginSectionAudition (p, s.glass()));
    EXPECT_TRUE (p.patchSession.sectionAudition.active);
    EXPECT_NE (p.patchSession.changeCount(), changes);
    EXPECT_NEAR (plainValue (p, "bright"), 0.7f, 1e-5f);
    ASSERT_TRUE (fenkpatch::beginSectionAudition (p, s.wobble()));   // the first ends on the way
    // The second section holds modulation only, so bright can be back at 0.3 only because the
    // first audition was ended before this one began.
    EXPECT_NEAR (plainValue (p, "bright"), 0.3f, 1e-5f);
    ASSERT_TRUE (fenkpatch::endSectionAudition (p));

    EXPECT_FALSE (p.patchSession.sectionAudition.active);
    EXPECT_TRUE (sameSound (p.captureFullState(), before));
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), undoSteps);
    EXPECT_EQ (p.undoManager.getRedoDescriptions(), redoSteps);
}

TEST (PatchOperations, TheLoadedPresetFollowsItsFileWhenRenamedOrDeleted)
{
    PresetShelf s;
    auto& p = s.p;
    ASSERT_TRUE (load (p, s.a).done);
    fenkpatch::takeBrowseBaseline (p);

    // Another file: nothing follows.
    EXPECT_FALSE (fenkpatch::followPresetRename (p, s.b, s.b.getSiblingFile ("B2.xml")));
    EXPECT_FALSE (fenkpatch::forgetDeletedPreset (p, s.b));
    EXPECT_EQ (p.patchSession.loaded.path, s.a.getFullPathName());

    const auto renamed = s.a.getSiblingFile ("Alpha.xml");
    ASSERT_TRUE (s.a.moveFileTo (renamed));
    // s.a still holds the old path, because a juce::File is a path and not a handle that moves
    // with the file.
    ASSERT_TRUE (fenkpatch::followPresetRename (p, s.a, renamed));
    EXPECT_EQ (p.patchSession.loaded.path, renamed.getFullPathName());
    // The browse baseline names the same preset. If it kept the old path, abandoning a later
    // audition would go back to a file that no longer exists.
    EXPECT_EQ (p.patchSession.browseBaseline.path, renamed.getFullPathName());
    EXPECT_EQ (s.loadedName(), "Alpha");   // shown by its new file name

    // The file is still on disk at this point: the call concerns the session's record of the
    // loaded preset and takes the path as given.
    ASSERT_TRUE (fenkpatch::forgetDeletedPreset (p, renamed));
    EXPECT_TRUE (p.patchSession.loaded.path.isEmpty());
    EXPECT_TRUE (s.loadedName().isEmpty());
}

TEST (PatchOperations, AMutationAuditionLeavesNothingInTheHistoryAndNoMark)
{
    PresetShelf s;
    auto& p = s.p;
    s.loadEditAndLeaveARedoStep();
    // The helper leaves the patch marked as modified. The mark is cleared so that an audition that
    // sets it, even for a moment too long, can be seen.
    p.presetEdit.presetDirty = false;
    const auto undoSteps = p.undoManager.getUndoDescriptions();
    const auto redoSteps = p.undoManager.getRedoDescriptions();
    const auto before = p.captureFullState();

    EXPECT_FALSE (fenkpatch::endMutationAudition (p));   // none running
    const auto changes = p.patchSession.changeCount();
    fenkpatch::beginMutationAudition (p, { { "bright", 0.6f } });
    EXPECT_TRUE (p.patchSession.mutationAudition.active);
    EXPECT_NE (p.patchSession.changeCount(), changes);
    EXPECT_NEAR (plainValue (p, "bright"), 0.6f, 1e-5f);
    EXPECT_FALSE (p.presetEdit.presetDirty.load());

    // A second audition ends the first: it is heard on the patch, not on the first.
    p.presetEdit.presetLockMask = 1 << (int) FenkLockSection::engines;
    fenkpatch::beginMutationAudition (p, { { "bright", 0.9f }, { "cutoff", 0.7f } });
    EXPECT_NEAR (plainValue (p, "bright"), 0.3f, 1e-5f);   // locked: skipped
    EXPECT_NEAR (plainValue (p, "cutoff"), 0.7f, 1e-5f);
    ASSERT_TRUE (fenkpatch::endMutationAudition (p));

    EXPECT_FALSE (p.patchSession.mutationAudition.active);
    EXPECT_FALSE (p.presetEdit.presetDirty.load());
    // Checked after two auditions and one early end, so a flag left set by either way out would
    // show.
    EXPECT_FALSE (p.presetEdit.suppressPresetDirty.load());
    EXPECT_TRUE (sameSound (p.captureFullState(), before));
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), undoSteps);
    EXPECT_EQ (p.undoManager.getRedoDescriptions(), redoSteps);
}
