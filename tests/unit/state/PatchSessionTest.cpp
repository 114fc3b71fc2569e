// The patch session with no editor at all: the loaded preset, A/B compare
// and the audition return points as records, the load undo steps that move
// them, and their round trip through the host's saved state, bad input
// included.
#include "SavedStateTestUtils.h"
#include "library/FenkPresetFile.h"
#include "library/FenkUserData.h"
#include "state/FenkStateBlob.h"
#include "support/FenkProcessorTestUtils.h"
#include "unit/library/LibraryTestUtils.h"

using namespace fenktest;

namespace
{
// Looked up on each call instead of being kept, so it follows the data root in force at that
// moment. The tests that write files declare ScopedUserFolders before they call it.
juce::File presetsRoot()
{
    return FenkUserData::dataRoot().getChildFile ("Presets");
}

// A preset file "User/<name>.xml" holding the processor's patch.
juce::File writePresetFile (FenkAudioProcessor& p, const juce::String& name)
{
    FenkPresetMeta meta;
    meta.name = name;
    meta.pack = "User";
    const auto file = presetsRoot().getChildFile ("User/" + name + ".xml");
    // createDirectory also makes missing parents, so this works on a data root where neither
    // "Presets" nor "User" exists yet.
    file.getParentDirectory().createDirectory();
    // The file freezes the patch as it is at this call. Parameter edits made afterwards stay out
    // of it, which the round trip test relies on.
    const auto xml = fenkpresetfile::buildPresetXml (p.captureFullState(), meta, nullptr);
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and this function has
    // to return the file. The null check must stay first: && stops before *xml is dereferenced.
    EXPECT_TRUE (xml != nullptr && fenkpresetfile::writePresetXml (*xml, file));
    return file;
}

FenkPresetMeta metaNamed (const juce::String& name, std::vector<juce::String> tags = {})
{
    FenkPresetMeta meta;
    meta.name = name;
    meta.pack = "User";
    meta.author = "Someone";
    meta.tags = std::move (tags);
    return meta;
}

// Reads the live parameter, not the state tree, and turns its normalised 0 to 1 value back into
// the parameter's own range, so results compare directly with what setPlain was given. The id must
// name an existing parameter, as the pointer is used unchecked.
float plainOf (FenkAudioProcessor& p, const char* id)
{
    auto* param = p.parameters.getParameter (id);
    return param->convertFrom0to1 (param->getValue());
}

// The saved text of a blob (what the host keeps).
juce::String textOf (const juce::MemoryBlock& blob)
{
    // Comparing this text shows whether two saves hold the same state without comparing the blobs'
    // bytes. A blob that cannot be read gives an empty string.
    const auto read = fenkstate::readStateBlob (blob.getData(), (int) blob.getSize());
    return read ? read.xml->toString() : juce::String();
}

// A blob of the processor's state with its patchSession child replaced by
// `session` (none when invalid).
juce::MemoryBlock blobWithSession (FenkAudioProcessor& p, const juce::ValueTree& session)
{
    auto tree = p.buildSaveTree();
    // Searches again after each removal until none is left, so the tree ends up without a session
    // child however many it had.
    for (auto old = tree.getChildWithName (FenkPatchSession::hostTreeType); old.isValid();
         old = tree.getChildWithName (FenkPatchSession::hostTreeType))
        tree.removeChild (old, nullptr);
    // A default constructed ValueTree is invalid, so passing {} yields a blob with no session at
    // all.
    if (session.isValid())
        tree.appendChild (session, nullptr);
    return fenkstate::writeStateBlob (tree);
}
} // namespace

//==============================================================================
TEST (PatchSession, ASideSwitchKeepsTheSideLeftAndStartsANewSideAsACopy)
{
    FenkPatchSession session;
    // The different x values tell which tree a side handed back: 1 for the first, 2 for the
    // second.
    juce::ValueTree first ("FENK"), second ("FENK");
    first.setProperty ("x", 1, nullptr);
    second.setProperty ("x", 2, nullptr);

    // The second argument is the sound playing now, to be kept on the side being left; the result
    // is the sound to load. Asking for the side that already plays gives an invalid tree, meaning
    // there is nothing to load.
    EXPECT_FALSE (session.switchSide (true, first).isValid());   // A already plays
    const auto toB = session.switchSide (false, first);
    EXPECT_TRUE (toB.isEquivalentTo (first));   // never filled: a copy of A
    // abSide() is a number, not a flag for B: 1 means A plays and 0 means B plays.
    EXPECT_EQ (session.abSide(), 0);
    EXPECT_TRUE (session.abCompare.filled[0] && session.abCompare.filled[1]);

    // Leaving B stores x = 2 there and hands back A's x = 1. The switch after it goes the other
    // way and must find the 2 again.
    const auto toA = session.switchSide (true, second);   // B changed meanwhile
    EXPECT_TRUE (toA.isEquivalentTo (first));
    EXPECT_EQ (session.abSide(), 1);
    EXPECT_TRUE (session.switchSide (false, first).isEquivalentTo (second));

    // COPY puts the playing sound on the other side, a copy that later
    // edits of the tree do not reach.
    session.copyToOtherSide (first);
    // ValueTree is a reference counted handle, so a side that merely held `first` would now show
    // 9. Getting 1 back from A proves that copyToOtherSide stored a deep copy.
    first.setProperty ("x", 9, nullptr);
    EXPECT_EQ ((int) session.switchSide (true, second).getProperty ("x"), 1);
}

TEST (PatchSession, BrowserAuditionKeepsTheFirstPointUntilConfirmedOrAbandoned)
{
    FenkPatchSession session;
    juce::ValueTree before ("FENK"), later ("FENK");
    before.setProperty ("x", 1, nullptr);
    FenkLoadIdentity identity;
    identity.presetPath = "/p/A.xml";
    identity.meta.name = "A";

    session.beginBrowserAudition (before, identity);
    auto other = identity;
    other.presetPath = "/p/B.xml";
    session.beginBrowserAudition (later, other);   // a second audition keeps the first point
    ASSERT_TRUE (session.browserAudition.active);
    EXPECT_EQ (session.browserAudition.identity.presetPath, "/p/A.xml");

    // Confirming hands the return point to the caller and empties the session's record in the same
    // call, so the caller has to keep the result if it wants an undo step from it.
    const auto point = session.confirmBrowserAudition();
    EXPECT_TRUE (point.active);
    EXPECT_TRUE (point.snapshot.isEquivalentTo (before));
    EXPECT_EQ (point.identity.meta.name, "A");
    EXPECT_FALSE (session.browserAudition.active);
    EXPECT_FALSE (session.browserAudition.snapshot.isValid());

    // After a confirm the slot is free again, so this starts a new audition. Once that is
    // abandoned, a confirm has nothing to give and returns an inactive point.
    session.beginBrowserAudition (later, other);
    session.abandonBrowserAudition();
    EXPECT_FALSE (session.browserAudition.active);
    EXPECT_FALSE (session.confirmBrowserAudition().active);
}

TEST (PatchSession, LoadStepsAndTheirUndoMoveTheLoadedPresetAndTheChangeCount)
{
    FenkAudioProcessor p;
    // Captured before "bright" changes, so the before and after states of the step differ in sound
    // as well as in identity.
    const auto stateA = p.captureFullState();
    FenkLoadIdentity a, b;
    a.presetPath = "/presets/A.xml";
    a.meta.name = "A";
    b.presetPath = "/presets/B.xml";
    b.meta.name = "B";
    // Only the after side names an A/B slot. Applying `b` therefore moves to side B, while `a`
    // keeps its default and its undo must leave the side at 0.
    b.abSlot = 0;

    auto changes = p.patchSession.changeCount();
    fenktest::setPlain (p, "bright", 0.7f);
    ASSERT_TRUE (p.commitLoadUndo ("Load Preset: B", stateA, p.captureFullState(), a, b));
    EXPECT_EQ (p.patchSession.loaded.path, "/presets/B.xml");
    EXPECT_EQ (p.patchSession.abSide(), 0);
    // The count is only compared for inequality: a change has to be noticeable, by whatever
    // amount. It is read again before the undo so that the undo must move it by itself.
    EXPECT_NE (p.patchSession.changeCount(), changes);
    EXPECT_EQ (p.currentLoadIdentity().meta.name, "B");

    changes = p.patchSession.changeCount();
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (p.patchSession.loaded.path, "/presets/A.xml");
    EXPECT_EQ (p.patchSession.loaded.meta.name, "A");
    EXPECT_EQ (p.patchSession.abSide(), 0);   // the before side leaves A/B alone
    EXPECT_NE (p.patchSession.changeCount(), changes);
    ASSERT_TRUE (p.undoManager.redo());
    EXPECT_EQ (p.patchSession.loaded.meta.name, "B");
}

//==============================================================================
TEST (PatchSessionHostState, ARestoredProjectKnowsItsPresetMarkSideAndSource)
{
    // Declared before the processors, so it is destroyed after them and the folders outlast
    // everything that may use them.
    ScopedUserFolders folders;
    FenkAudioProcessor p;
    fenktest::setPlain (p, "bright", 0.3f);
    const auto file = writePresetFile (p, "Lead");
    p.patchSession.setLoaded (file.getFullPathName(), metaNamed ("Lead", { "dark", "wide" }));
    // Sets the side directly. Going through switchAbSide would also swap the sound and add an undo
    // step, and here only the saved side matters.
    p.patchSession.abCompare.currentIsA = false;
    p.setSourceFileRef ("/samples/a.wav", "hashA", "sample");
    // The preset file holds 0.3 and the live patch now 0.6. Finding 0.6 after the restore shows
    // that the sound came from the blob and was not reloaded from the preset file.
    fenktest::setPlain (p, "bright", 0.6f);
    p.presetEdit.presetDirty = true;
    const auto blob = saveState (p);

    FenkAudioProcessor q;
    const auto changes = q.patchSession.changeCount();
    restoreState (q, blob);
    EXPECT_NE (q.patchSession.changeCount(), changes);
    EXPECT_EQ (q.patchSession.loaded.path, file.getFullPathName());
    EXPECT_EQ (q.patchSession.loaded.meta.name, "Lead");
    EXPECT_EQ (q.patchSession.loaded.meta.author, "Someone");
    EXPECT_EQ (q.patchSession.loaded.meta.tags, (std::vector<juce::String> { "dark", "wide" }));
    // Marks the path as coming from host data. revertFile then accepts it only inside the presets
    // folder, which is the case for this file.
    EXPECT_TRUE (q.patchSession.loaded.fromHostState);
    EXPECT_TRUE (q.presetEdit.presetDirty.load());
    EXPECT_EQ (q.patchSession.abSide(), 0);
    EXPECT_EQ (q.sourceFilePath(), "/samples/a.wav");
    EXPECT_EQ (q.sourceFile.sourceFileKind, "sample");
    EXPECT_NEAR (plainOf (q, "bright"), 0.6f, 1e-6f);
    EXPECT_EQ (q.patchSession.revertFile (presetsRoot()), file);

    // The state taken after the restore is the state that was set; the
    // live patch does not carry the session (so neither does a preset).
    EXPECT_EQ (textOf (saveState (q)), textOf (blob));
    EXPECT_FALSE (q.parameters.state.getChildWithName (FenkPatchSession::hostTreeType).isValid());
    EXPECT_FALSE (q.captureFullState().getChildWithName (FenkPatchSession::hostTreeType).isValid());
    const auto preset = fenkpresetfile::buildPresetXml (q.captureFullState(), q.patchSession.loaded.meta, nullptr);
    ASSERT_NE (preset, nullptr);
    EXPECT_FALSE (preset->toString().contains (file.getFullPathName()));
    EXPECT_EQ (preset->getChildByName (FenkPatchSession::hostTreeType), nullptr);

    // A clean patch on A: the mark and the side come back as they were.
    q.presetEdit.presetDirty = false;
    q.patchSession.abCompare.currentIsA = true;
    FenkAudioProcessor r;
    restoreState (r, saveState (q));
    EXPECT_FALSE (r.presetEdit.presetDirty.load());
    EXPECT_EQ (r.patchSession.abSide(), 1);
    EXPECT_EQ (r.patchSession.loaded.meta.name, "Lead");
}

TEST (PatchSessionHostState, AStateWithoutTheSessionLoadsAsBeforeAndNamesNoPreset)
{
    ScopedUserFolders folders;
    FenkAudioProcessor old;
    fenktest::setPlain (old, "bright", 0.4f);
    const auto oldBlob = blobWithSession (old, {});
    ASSERT_FALSE (textOf (oldBlob).contains ("patchSession"));
    // With no preset loaded and A playing nothing is written at all.
    EXPECT_FALSE (textOf (saveState (old)).contains ("patchSession"));

    FenkAudioProcessor p;
    // Give the processor a preset, side B and a source first, so that the checks below show what a
    // restore without a session resets and what it leaves.
    p.patchSession.setLoaded ("/somewhere/Old.xml", metaNamed ("Old"));
    p.patchSession.abCompare.currentIsA = false;
    p.setSourceFileRef ("/samples/kept.wav", "h", "sample");
    restoreState (p, oldBlob);
    EXPECT_NEAR (plainOf (p, "bright"), 0.4f, 1e-6f);
    EXPECT_TRUE (p.patchSession.loaded.path.isEmpty());
    EXPECT_TRUE (p.patchSession.loaded.meta.name.isEmpty());
    EXPECT_EQ (p.patchSession.abSide(), 1);
    EXPECT_FALSE (p.presetEdit.presetDirty.load());
    EXPECT_EQ (p.sourceFilePath(), "/samples/kept.wav");   // as before: the restore leaves it
    // The kept source does not bring a session into the save: with no preset loaded and A playing,
    // the text equals the old blob's, which has none.
    EXPECT_EQ (textOf (saveState (p)), textOf (oldBlob));
}

TEST (PatchSessionHostState, BadSessionsLoadThePatchAndReadNothingOutsideThePresets)
{
    ScopedUserFolders folders;
    FenkAudioProcessor source;
    fenktest::setPlain (source, "bright", 0.8f);
    const auto preset = writePresetFile (source, "Here");
    // This file really exists, as does notes.txt below, so a refused revert is due to the place or
    // the kind of file and not to its absence. Only Gone.xml is never created.
    const auto outside = folders.temp.folder.getChildFile ("outside.xml");
    ASSERT_TRUE (outside.replaceWithText ("<FENK/>"));
    const auto notPreset = presetsRoot().getChildFile ("User/notes.txt");
    ASSERT_TRUE (notPreset.replaceWithText ("text"));
    const auto gone = presetsRoot().getChildFile ("User/Gone.xml");

    juce::String huge;
    // The loop appends 200000 pieces of 11 characters, 2.2 million in all. Reserving 2097152 bytes
    // up front spares most of the regrowing. The text starts with a slash, so it is refused for
    // its length and not as a relative path.
    huge.preallocateBytes (1 << 21);
    for (int i = 0; i < 200000; ++i)
        huge << "/abcdefghij";
    const juce::String oddBytes = juce::String::fromUTF8 ("/p/\xe2\x80\x8f\x01\x7f\xf0\x9f\x8e\xb9.xml");

    // keepsPath says whether the restored session still names the preset, canRevert whether
    // revertFile then offers a file. The first can hold without the second: a missing or outside
    // file is still remembered but not read. Side, mark and version are strings so that a case can
    // hold text that is no sensible number.
    struct Case
    {
        const char* what;
        juce::String path;
        juce::String name;
        juce::String abSide, modified, version;
        bool keepsPath, canRevert;
    };
    // The last two cases differ from the first only in the version: an enormous one is still read,
    // while a missing one makes the whole session be ignored.
    const Case cases[] = {
        { "preset inside the folders", preset.getFullPathName(), "Here", "1", "1", "1", true, true },
        { "gone file", gone.getFullPathName(), "Gone", "1", "1", "1", true, false },
        { "file outside the folders", outside.getFullPathName(), "Out", "0", "0", "1", true, false },
        { "no preset file", notPreset.getFullPathName(), "Txt", "1", "0", "1", true, false },
        { "relative path", "User/Here.xml", "Rel", "1", "1", "1", false, false },
        { "overlong path", huge, "Huge", "1", "1", "1", false, false },
        { "odd bytes", oddBytes, oddBytes, "nan", "1e99", "1", true, false },
        { "future version", preset.getFullPathName(), "Here", "1", "1", "99999999999999", true, true },
        { "no version", preset.getFullPathName(), "Here", "1", "1", "", false, false },
    };
    for (const auto& c : cases)
    {
        juce::ValueTree session (FenkPatchSession::hostTreeType);
        // An empty version leaves the property out altogether, which is not the same as storing an
        // empty one.
        if (juce::String (c.version).isNotEmpty())
            session.setProperty ("version", c.version, nullptr);
        session.setProperty ("presetPath", c.path, nullptr);
        session.setProperty ("abSide", c.abSide, nullptr);
        session.setProperty ("modified", c.modified, nullptr);
        session.setProperty ("sourceKind", "sample", nullptr);
        session.setProperty ("sourcePath", c.path, nullptr);
        juce::ValueTree meta ("FenkMeta");
        meta.setProperty ("name", c.name, nullptr);
        session.appendChild (meta, nullptr);
        // A session nested inside the session, to check that the restore copes with its own type
        // one level further down.
        session.appendChild (juce::ValueTree (FenkPatchSession::hostTreeType), nullptr);

        FenkAudioProcessor p;
        restoreState (p, blobWithSession (source, session));
        // Whatever the session holds, the patch itself must load: 0.8 was set on `source`, whose
        // state is in each blob.
        EXPECT_NEAR (plainOf (p, "bright"), 0.8f, 1e-6f) << c.what;
        EXPECT_EQ (p.patchSession.loaded.path.isNotEmpty(), c.keepsPath) << c.what;
        if (c.keepsPath)
        {
            EXPECT_EQ (p.patchSession.loaded.meta.name, c.name) << c.what;
        }
        // An empty juce::File is revertFile's answer for "nothing to go back to".
        EXPECT_EQ (p.patchSession.revertFile (presetsRoot()) != juce::File(), c.canRevert) << c.what;
        EXPECT_FALSE (p.parameters.state.getChildWithName (FenkPatchSession::hostTreeType).isValid()) << c.what;
        // The save after it is readable and restores again.
        FenkAudioProcessor again;
        restoreState (again, saveState (p));
        EXPECT_EQ (again.patchSession.loaded.path, p.patchSession.loaded.path) << c.what;
    }

    // Two session children: the first counts and neither stays in the patch.
    juce::ValueTree first (FenkPatchSession::hostTreeType), second (FenkPatchSession::hostTreeType);
    first.setProperty ("version", 1, nullptr);
    first.setProperty ("presetPath", preset.getFullPathName(), nullptr);
    second.setProperty ("version", 1, nullptr);
    second.setProperty ("presetPath", gone.getFullPathName(), nullptr);
    // `source` has no preset loaded and plays A, so its save tree brings no session child of its
    // own and `first` really is the first one.
    auto tree = source.buildSaveTree();
    tree.appendChild (first, nullptr);
    tree.appendChild (second, nullptr);
    FenkAudioProcessor p;
    restoreState (p, fenkstate::writeStateBlob (tree));
    EXPECT_EQ (p.patchSession.loaded.path, preset.getFullPathName());
    EXPECT_FALSE (p.parameters.state.getChildWithName (FenkPatchSession::hostTreeType).isValid());
}

TEST (PatchSession, RevertReadsALoadedFileAnywhereButAHostPathOnlyInsideThePresets)
{
    ScopedUserFolders folders;
    const auto outside = folders.temp.folder.getChildFile ("Dropped.xml");
    ASSERT_TRUE (outside.replaceWithText ("<FENK/>"));
    FenkPatchSession session;
    EXPECT_EQ (session.revertFile (presetsRoot()), juce::File());
    session.setLoaded (outside.getFullPathName(), metaNamed ("Dropped"));
    EXPECT_EQ (session.revertFile (presetsRoot()), outside);   // a file the user dropped
    // Set by hand to stand for a path read from a host's state. The path and the file are
    // unchanged, so the origin alone turns the answer from the file to none.
    session.loaded.fromHostState = true;
    EXPECT_EQ (session.revertFile (presetsRoot()), juce::File());
    // A step over the same path keeps its origin; a new load clears it.
    FenkLoadIdentity same;
    same.presetPath = outside.getFullPathName();
    session.applyIdentity (same);
    EXPECT_TRUE (session.loaded.fromHostState);
    session.setLoaded (outside.getFullPathName(), metaNamed ("Dropped"));
    EXPECT_FALSE (session.loaded.fromHostState);
}

TEST (PatchSession, AnABSwitchIsOneUndoStepOfTheProcessorWithNoEditor)
{
    FenkAudioProcessor p;
    fenktest::setPlain (p, "bright", 0.2f);
    // Brings 0.2 into the state tree before the history is cleared, so the edit cannot turn up
    // later as an undo step and the canUndo check below starts from an empty history.
    p.flushParamsToState();
    p.undoManager.clearUndoHistory();
    p.presetEdit.presetDirty = false;

    EXPECT_FALSE (p.switchAbSide (true));   // A plays already
    EXPECT_FALSE (p.undoManager.canUndo());
    ASSERT_TRUE (p.switchAbSide (false));
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Switch to B");
    EXPECT_EQ (p.patchSession.abSide(), 0);
    EXPECT_TRUE (p.presetEdit.presetDirty.load());
    EXPECT_NEAR (plainOf (p, "bright"), 0.2f, 1e-6f);   // B starts as a copy of A

    fenktest::setPlain (p, "bright", 0.5f);
    // Leaving B keeps 0.5 on it and brings back the 0.2 that A had when it was left.
    ASSERT_TRUE (p.switchAbSide (true));
    EXPECT_NEAR (plainOf (p, "bright"), 0.2f, 1e-6f);

    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_NEAR (plainOf (p, "bright"), 0.5f, 1e-6f);
    EXPECT_EQ (p.patchSession.abSide(), 0);
    // The second undo must reach side A directly, so the edit to 0.5 on B counts as no step of its
    // own. It also takes back the modified mark that the first switch set.
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (p.patchSession.abSide(), 1);
    EXPECT_FALSE (p.presetEdit.presetDirty.load());
    ASSERT_TRUE (p.undoManager.redo());
    EXPECT_EQ (p.patchSession.abSide(), 0);
}
