// The editor as a view of the processor's patch session: closing and
// reopening the real editor after each whole-patch operation shows the same
// preset name, modified mark, REVERT, prefilled SAVE, stepping and A/B side;
// two editors of one processor stay in step; a host's saved state brings the
// preset back to a fresh processor's editor.
#include "FenkEditorPatchTestSupport.h"
#include "library/FenkSectionFamilies.h"
#include "state/FenkStateBlob.h"
#include "ui/browser/FenkPresetBrowser.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <functional>
#include <tuple>

using namespace fenkeditortest;
using namespace fenkpatchtest;

namespace
{
// Reads the normalised value (0 to 1), the same scale setCutoff writes, so the two can be compared
// directly.
float cutoffOf (FenkAudioProcessor& p) { return p.parameters.getParameter ("cutoff")->getValue(); }

// Takes a normalised value. The flush puts it into the state tree at once; otherwise JUCE's value
// tree state copies it there later, on a timer.
void setCutoff (FenkAudioProcessor& p, float v)
{
    p.parameters.getParameter ("cutoff")->setValueNotifyingHost (v);
    p.flushParamsToState();
}

// "User/P1.xml" .. "User/P3.xml" with cutoff 0.1, 0.2, 0.3; the patch stays
// at cutoff 0.9, with no undo history.
void writePresets (FenkAudioProcessor& p, const juce::File& root)
{
    // Edits the live patch and writes it out once per preset, so i = 2 leaves cutoff 0.2 in
    // User/P2.xml. The files differ in cutoff alone, which lets a test tell from that one value
    // which preset is loaded.
    for (int i = 1; i <= 3; ++i)
    {
        setCutoff (p, 0.1f * (float) i);
        const auto file = root.getChildFile ("User/P" + juce::String (i) + ".xml");
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (p.parameters.copyState().createXml()->writeTo (file));
    }
    setCutoff (p, 0.9f);
    // Without this, an undo in a test could step back into the edits made while writing the files.
    p.undoManager.clearUndoHistory();
}

// Rescans first, so presets written since the last scan are found, then returns a copy of the
// first entry whose file name without extension matches.
PresetEntry entryOf (FenkEditorContent& c, const juce::String& name)
{
    c.rescanPresets();
    for (const auto& e : c.presetLibrary.presetEntries)
        if (e.file.getFileNameWithoutExtension() == name)
            return e;
    // This failure does not stop the test: the caller goes on with an empty entry, and the trace
    // shows the name that was not found.
    ADD_FAILURE() << name;
    return {};
}

// What the editor shows of the patch session. Stepping is tried and undone.
struct Shown
{
    // A field added here must also go into tied(), or operator== will ignore it, and into text(),
    // or a failure message will not show it.
    juce::String name;
    bool modifiedDot = false, revert = false, onA = true;
    juce::String saveTitle, saveName, stepsTo;

    // std::tie holds references to this object's members, so the result must not outlive the Shown
    // it came from.
    auto tied() const { return std::tie (name, modifiedDot, revert, onA, saveTitle, saveName, stepsTo); }
    bool operator== (const Shown& other) const { return tied() == other.tied(); }
    juce::String text() const
    {
        return name + (modifiedDot ? " *" : "") + (revert ? " REVERT" : "") + (onA ? " A" : " B") + " | "
               + saveTitle + " " + saveName + " | > " + stepsTo;
    }
};

// Gathers the passive facts first, then opens and closes the save dialog, and steps last because
// stepping loads another preset. It works on the live patch, so the undo at the end is part of the
// reading.
Shown shownBy (FenkEditorContent& c)
{
    Shown s;
    c.refreshHeader();
    s.name = c.presetBox.getShownName();
    s.modifiedDot = c.presetBox.showModifiedDot;
    // An empty juce::File stands for nothing to revert to.
    s.revert = c.processor.patchSession.revertFile (c.presetsDir()) != juce::File();
    s.onA = c.abCompare.currentIsA;
    c.showPresetSaveDialog (true);
    // If no dialog came up, title and name stay empty, and the title check in the test then fails
    // instead of a null pointer being read.
    if (c.saveDialog != nullptr)
    {
        s.saveTitle = c.saveDialog->content.title();
        s.saveName = c.saveDialog->content.nameEditor.getText();
    }
    c.closePresetSaveDialog();
    c.stepPreset (1);
    s.stepsTo = c.presetBox.getShownName();
    // The argument false means undo. It takes back the load made by stepPreset, so the same patch
    // is there when the next editor is read.
    c.undoOrRedo (false);
    return s;
}

// Destroys the old editor before making the new one on the same processor, with a pump between
// them for messages still queued. References to the old content dangle afterwards, so callers must
// go on with the returned one.
FenkEditorContent& reopen (EditorFixture& f)
{
    f.editor.reset();
    fenkuitest::pumpFor (20);
    return f.makeEditor().getContent();
}

// Saves the effects section with fxmix at 0.2 as Wet.xml, then puts the live patch back. Applying
// the entry later is therefore a change to the patch and not a repeat of what is already set.
fenksections::SectionPresetEntry writeEffectsSection (FenkAudioProcessor& p, FenkEditorContent& c)
{
    auto* mix = p.parameters.getParameter ("fxmix");
    const float old = mix->getValue();
    mix->setValueNotifyingHost (0.2f);
    fenksections::SectionPresetEntry entry;
    entry.family = fenksections::effects;
    entry.file = c.sectionFolder (entry.family).getChildFile ("Wet.xml");
    entry.meta.name = "Wet";
    EXPECT_TRUE (p.saveSectionPreset (entry.family, entry.file, entry.meta));
    mix->setValueNotifyingHost (old);
    p.flushParamsToState();
    // Drops the steps left by moving fxmix there and back, so they cannot be mixed up with the
    // operation under test.
    p.undoManager.clearUndoHistory();
    return entry;
}
// A real editor with P1 loaded, and P1's cutoff.
struct EditorOnP1
{
    // The members are initialised in the order written: the fixture, then its processor, then the
    // editor on that processor. Reordering them would use the fixture before it exists.
    EditorFixture f;
    FenkAudioProcessor& p = f.makeProcessor();
    // Points into the first editor and goes stale on reopen(); the tests take the content that
    // reopen() returns.
    FenkEditorContent* c = &f.makeEditor().getContent();
    float loaded = 0.0f;
    EditorOnP1()
    {
        writePresets (p, c->presetsDir());
        c->loadPresetEntry (entryOf (*c, "P1"), false, false);
        loaded = cutoffOf (p);
    }
};
} // namespace

TEST (EditorPatchSession, ClosingAndReopeningAfterEachOperationShowsTheSamePatch)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    // An operation and what the header must show after it. REVERT and the save dialog's name and
    // title are derived from the name, so they need no columns.
    struct Case
    {
        const char* what;
        std::function<void (FenkAudioProcessor&, FenkEditorContent&)> operation;
        const char* name;
        bool modified, onA;
    };
    const auto load = [] (FenkEditorContent& c, const char* name) { c.loadPresetEntry (entryOf (c, name), false, false); };
    const Case cases[] = {
        { "preset load", [&] (auto& p, auto& c) { load (c, "P2"); setCutoff (p, 0.33f); }, "P2", true, true },
        { "save", [&] (auto& p, auto& c) {
              // P1 holds cutoff 0.1, so 0.44 is an unsaved edit. Saving it under the name Mine is
              // expected to change the shown name and clear the mark.
              load (c, "P1");
              setCutoff (p, 0.44f);
              c.presetSaveOrigin = {};
              FenkPresetMeta meta;
              meta.name = "Mine";
              EXPECT_TRUE (c.commitPresetSave (meta, "User", false));
          }, "Mine", false, true },
        { "undo of a load", [&] (auto&, auto& c) { load (c, "P1"); load (c, "P3"); c.undoOrRedo (false); }, "P1", false, true },
        { "redo of a load", [&] (auto&, auto& c) {
              // P1, then P3, back to P1 and forward again: the name must travel with the patch
              // through both undo and redo.
              load (c, "P1");
              load (c, "P3");
              c.undoOrRedo (false);
              c.undoOrRedo (true);
          }, "P3", false, true },
        { "confirmed audition", [&] (auto&, auto& c) {
              // The last argument of browserLoadPreset selects an audition (true) or a load that
              // stays (false). P2 is only heard, P3 is kept, so closing the browser must leave P3.
              load (c, "P1");
              c.openPresetBrowser();
              c.browserLoadPreset (entryOf (c, "P2"), true);
              c.browserLoadPreset (entryOf (c, "P3"), false);
              c.presetBrowser->close();
              fenkuitest::pumpFor (20);
          }, "P3", false, true },
        { "abandoned audition", [&] (auto&, auto& c) {
              // P3 is only auditioned here, so closing the browser must bring P1 back, unmodified.
              load (c, "P1");
              c.openPresetBrowser();
              c.browserLoadPreset (entryOf (c, "P3"), true);
              c.presetBrowser->close();
              fenkuitest::pumpFor (20);
          }, "P1", false, true },
        { "A/B switch", [&] (auto&, auto& c) { load (c, "P1"); c.switchToSlot (false); }, "P1", true, false },
        { "reset", [&] (auto&, auto& c) { load (c, "P1"); c.resetPatch(); }, "PRESET", false, true },
        { "randomize", [&] (auto&, auto& c) { load (c, "P1"); c.randomizePatch(); }, "P1", true, true },
        { "section apply", [&] (auto& p, auto& c) {
              // The section file is written before P1 is loaded, because the helper moves fxmix
              // and clears the undo history.
              const auto entry = writeEffectsSection (p, c);
              load (c, "P1");
              c.applySectionPresetEntry (entry);
          }, "P1", true, true },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        EditorFixture f;
        auto& p = f.makeProcessor();
        auto* c = &f.makeEditor().getContent();
        // Needs an open editor, since the presets folder is asked from its content.
        writePresets (p, c->presetsDir());
        k.operation (p, *c);
        // Read before shownBy, which steps and undoes. The comparison at the end of the loop then
        // also catches a step that was not fully taken back.
        const float cutoff = cutoffOf (p);
        const auto before = shownBy (*c);
        EXPECT_EQ (before.name, k.name);
        EXPECT_EQ (before.modifiedDot, k.modified);
        EXPECT_EQ (before.onA, k.onA);
        // PRESET is the header's text when no preset is loaded, as after a reset. REVERT must then
        // be off and the save dialog must offer a new, unnamed preset instead of an update.
        const bool named = juce::String (k.name) != "PRESET";
        EXPECT_EQ (before.revert, named);
        EXPECT_EQ (before.saveName, named ? juce::String (k.name) : juce::String());
        EXPECT_EQ (before.saveTitle, named ? "UPDATE PRESET" : "SAVE PRESET");

        c = &reopen (f);
        const auto after = shownBy (*c);
        EXPECT_TRUE (after == before) << "before: " << before.text() << "\nafter:  " << after.text();
        EXPECT_NEAR (cutoffOf (p), cutoff, 1e-6f);
        // Closes alerts an operation may have left open, so they do not carry over into the next
        // case.
        dismissAlerts();
    }
}

// An editor closed while the browser auditions: the next one shows the
// audition, and closing its browser returns to the patch from before it.
TEST (EditorPatchSession, AnAuditionOutlivesTheEditorAndItsBrowserStillReturns)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorOnP1 e;
    auto& p = e.p;
    auto* c = e.c;
    const float loaded = e.loaded;
    c->openPresetBrowser();
    c->browserLoadPreset (entryOf (*c, "P3"), true);
    // Makes sure the audition really moved cutoff, from about 0.1 to 0.3; otherwise the later
    // check for the old value would prove nothing.
    ASSERT_NE (cutoffOf (p), loaded);

    // The editor goes away with its browser open and the audition running. What must be returned
    // to is therefore kept by the processor's patchSession, not by the editor.
    c = &reopen (e.f);
    c->refreshHeader();
    EXPECT_EQ (c->presetBox.getShownName(), "P3");
    EXPECT_TRUE (p.patchSession.browserAudition.active);
    c->openPresetBrowser();
    c->presetBrowser->close();
    fenkuitest::pumpFor (20);
    EXPECT_FLOAT_EQ (cutoffOf (p), loaded);
    c->refreshHeader();
    EXPECT_EQ (c->presetBox.getShownName(), "P1");
    EXPECT_FALSE (p.patchSession.browserAudition.active);
}

// An editor closed while a mutation auditions: the next one knows it, and
// ending it there takes it back with nothing left in the history.
TEST (EditorPatchSession, AMutationAuditionOutlivesTheEditorAndEndsInTheNext)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorOnP1 e;
    // Taken after P1 was loaded, so the list includes whatever that load recorded. The mutation
    // must leave exactly this list behind.
    const auto undoSteps = e.p.undoManager.getUndoDescriptions();
    e.c->auditionMutation ({ { "cutoff", 0.7f } });
    ASSERT_NE (cutoffOf (e.p), e.loaded);

    auto& reopened = reopen (e.f);
    // Checked without a refreshHeader call: the new content must know of the audition as soon as
    // it is built.
    EXPECT_TRUE (reopened.mutationAuditionActive);
    reopened.endMutationAudition();
    EXPECT_FALSE (reopened.mutationAuditionActive);
    EXPECT_FLOAT_EQ (cutoffOf (e.p), e.loaded);
    EXPECT_EQ (e.p.undoManager.getUndoDescriptions(), undoSteps);
    EXPECT_FALSE (e.p.presetEdit.presetDirty.load());
}

TEST (EditorPatchSession, TwoEditorsOfOneProcessorStayInStep)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& first = f.makeEditor().getContent();
    // createEditor hands over ownership, so this second window belongs to the test and not to the
    // fixture. It must be destroyed before the processor.
    std::unique_ptr<FenkAudioProcessorEditor> secondEditor (static_cast<FenkAudioProcessorEditor*> (p.createEditor()));
    auto& second = secondEditor->getContent();
    writePresets (p, first.presetsDir());

    first.loadPresetEntry (entryOf (first, "P2"), false, false);
    second.refreshHeader();   // the refresh timer's tick
    EXPECT_EQ (second.presetBox.getShownName(), "P2");

    second.openPresetBrowser();
    first.switchToSlot (false);
    second.refreshHeader();
    EXPECT_FALSE (second.abCompare.currentIsA);
    EXPECT_TRUE (second.presetBrowser->content.slotBButton.getToggleState());
    EXPECT_TRUE (second.presetBox.showModifiedDot);

    // The first window made the switch and the second undoes it, which works because both use the
    // processor's one undo history.
    second.undoOrRedo (false);   // the switch undone in the other window
    first.refreshHeader();
    EXPECT_TRUE (first.abCompare.currentIsA);
    EXPECT_EQ (first.presetBox.getShownName(), "P2");

    second.resetPatch();
    first.refreshHeader();
    EXPECT_EQ (first.presetBox.getShownName(), "PRESET");
    EXPECT_FALSE (first.favoriteButton.isEnabled());
    second.presetBrowser->close();
    fenkuitest::pumpFor (20);
    secondEditor.reset();
}

namespace
{
// A fresh processor that restored a host's blob, with its editor and its
// preset browser open.
struct RestoredInstance
{
    // The state is restored before the editor exists, so the editor has to build its header from
    // the processor and cannot rely on having seen the load.
    explicit RestoredInstance (const juce::MemoryBlock& blob)
    {
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        editor.reset (static_cast<FenkAudioProcessorEditor*> (processor.createEditor()));
        content().refreshHeader();
        content().openPresetBrowser();
    }
    // The browser is closed and the queue pumped while the editor is still alive; the members are
    // destroyed only after this body.
    ~RestoredInstance()
    {
        content().presetBrowser->close();
        fenkuitest::pumpFor (20);
    }
    FenkEditorContent& content() { return editor->getContent(); }

    // Declared before the editor so that it is destroyed after it.
    FenkAudioProcessor processor;
    std::unique_ptr<FenkAudioProcessorEditor> editor;
};
} // namespace

// The host saves the project, a fresh processor restores it, an editor
// opens: the preset's name and modified mark, and REVERT while the file is
// there; without the file the name stays and REVERT is off, with no alert.
TEST (EditorPatchSession, AHostRoundTripBringsTheNameMarkAndRevert)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    writePresets (p, c.presetsDir());
    c.loadPresetEntry (entryOf (c, "P2"), false, false);
    const float saved = cutoffOf (p);
    // P2's file holds 0.2, so 0.77 exists only in the live patch and in the blob. This tells a
    // restored state from a reloaded file.
    setCutoff (p, 0.77f);
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    // Worked out while the editor is open, because c dangles once the editor is reset below.
    const auto presetFile = c.presetsDir().getChildFile ("User/P2.xml");
    f.editor.reset();

    {
        // The block ends this instance before the preset file is deleted, so the second one starts
        // without the file.
        RestoredInstance q (blob);
        auto& shown = q.content();
        EXPECT_EQ (shown.presetBox.getShownName(), "P2");
        EXPECT_TRUE (shown.presetBox.showModifiedDot);
        EXPECT_FLOAT_EQ (cutoffOf (q.processor), cutoffOf (p));
        EXPECT_TRUE (shown.presetBrowser->content.revertButton.isEnabled());
        shown.revertToSaved();
        EXPECT_FLOAT_EQ (cutoffOf (q.processor), saved);
        shown.refreshHeader();
        EXPECT_FALSE (shown.presetBox.showModifiedDot);
        EXPECT_EQ (shown.presetBox.getShownName(), "P2");
    }

    ASSERT_TRUE (presetFile.deleteFile());
    RestoredInstance r (blob);
    auto& shown = r.content();
    EXPECT_EQ (shown.presetBox.getShownName(), "P2");
    EXPECT_TRUE (shown.presetBox.showModifiedDot);
    EXPECT_FALSE (shown.presetBrowser->content.revertButton.isEnabled());
    // With the file gone, this must leave the unsaved 0.77 in place and open no alert.
    shown.revertToSaved();
    fenkuitest::pumpFor (20);
    EXPECT_FLOAT_EQ (cutoffOf (r.processor), cutoffOf (p));
    EXPECT_EQ (newestAlert(), nullptr);
}
