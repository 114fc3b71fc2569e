// The preset row's "<" / ">" and star, the mutate overlay's four calls and
// the browser's return to where it opened, driven through the real editor
// (buttons, browser window and its callbacks).
#include "FenkEditorPatchTestSupport.h"
#include "library/FenkPresetLibrary.h"
#include "ui/browser/FenkPresetBrowser.h"
#include "unit/ui/FenkRealWindowSupport.h"

using namespace fenkeditortest;
using namespace fenkpatchtest;

namespace
{
// getValue gives the normalised 0..1 value, and the audition test compares it directly with the
// number it passed in.
float cutoffOf (FenkAudioProcessor& p) { return p.parameters.getParameter ("cutoff")->getValue(); }

// Presets with the given names in the User pack, preset i with cutoff
// 0.05 (i + 1); then the patch's cutoff at 0.9 and no undo history.
void writeNamedPresets (FenkAudioProcessor& p, const juce::File& root, const juce::StringArray& names)
{
    auto* cutoff = p.parameters.getParameter ("cutoff");
    for (int i = 0; i < names.size(); ++i)
    {
        // Each preset gets its own cutoff, so a load leaves a mark: A, B and C get 0.05, 0.10 and
        // 0.15. It would take an eighteenth name to reach the 0.9 set at the end.
        cutoff->setValueNotifyingHost (0.05f * (float) (i + 1));
        // copyState writes pending parameter values into the tree before copying it, so the
        // snapshot holds the cutoff just set without waiting for the tree's timer.
        auto xml = p.parameters.copyState().createXml();
        const auto file = root.getChildFile ("User/" + names[i] + ".xml");
        file.getParentDirectory().createDirectory();
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE (xml->writeTo (file));
    }
    cutoff->setValueNotifyingHost (0.9f);
    p.undoManager.clearUndoHistory();
}

// The preview the editor handed over is running once the audio side took it.
bool previewRunsAfterABlock (FenkAudioProcessor& p)
{
    // Callers run prepareToPlay with a block size of 256 first, and this buffer matches it. The
    // block has to be processed before the flag is read, because the flag turns on when the audio
    // side picks the preview up.
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    buffer.clear();
    p.processBlock (buffer, midi);
    return p.isPreviewSequenceRunning();
}

// With nothing loaded the path is empty and so is the name returned.
juce::String loadedName (FenkEditorContent& c) { return juce::File (c.presetLibrary.loadedPresetPath).getFileNameWithoutExtension(); }

// Scans the folder afresh, so presets written moments ago are found. A name that matches nothing
// loads nothing and reports nothing.
void loadNamed (FenkEditorContent& c, const juce::String& name)
{
    for (const auto& entry : FenkPresetLibrary::scan (c.presetsDir()).entries)
        if (entry.file.getFileNameWithoutExtension() == name)
            c.loadPresetEntry (entry, false, false);
}
} // namespace

TEST (EditorPresetStep, ArrowsWrapBothWaysAndStartAtTheFirstWhenTheLoadedPresetIsNotListed)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    writeNamedPresets (p, c.presetsDir(), { "A", "B", "C" });

    // Nothing loaded: either arrow loads the first entry.
    struct Case { const char* from; int delta; const char* expected; };
    // The list is A, B, C at 0, 1, 2. From C forward is (2 + 1) % 3 = 0, so A; from A back wraps
    // to 2, so C. The sign of delta picks the button.
    const Case cases[] = { { "", 1, "A" }, { "", -1, "A" }, { "C", 1, "A" }, { "A", -1, "C" }, { "B", 1, "C" },
                           { "B", -1, "A" } };
    for (const auto& k : cases)
    {
        // Each case must start clean. Without this, the second case would start from the A loaded
        // by the first, and stepping back would give C instead of A.
        c.presetLibrary.loadedPresetPath = {};
        if (juce::String (k.from).isNotEmpty())
            loadNamed (c, k.from);
        click (k.delta > 0 ? c.nextPresetButton : c.prevPresetButton);
        EXPECT_EQ (loadedName (c), k.expected) << k.from << " " << k.delta;
    }
    // A committed load: one undo step, named for the preset.
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Load Preset: A");

    // A loaded preset that is not in the list (a file elsewhere) gives the first.
    const auto outside = c.presetsDir().getSiblingFile ("Outside.xml");
    // The copy lies beside the presets folder, not in it, so a scan of that folder does not list
    // it. Stepping back is the telling direction: a "not found" index of -1 treated as a position
    // would give (-1 - 1 + 3) % 3 = 1, which is B.
    ASSERT_TRUE (juce::File (c.presetsDir().getChildFile ("User/B.xml")).copyFileTo (outside));
    PresetEntry elsewhere;
    elsewhere.file = outside;
    c.loadPresetEntry (elsewhere, false, false);
    click (c.prevPresetButton);
    EXPECT_EQ (loadedName (c), "A");

    // One entry: stepping reloads it.
    for (const auto* name : { "B", "C" })
        c.presetsDir().getChildFile ("User/" + juce::String (name) + ".xml").deleteFile();
    // A is loaded and B was next until its file was deleted on disk, so the step must work from
    // what is there now: (0 + 1) % 1 = 0, A again.
    click (c.nextPresetButton);
    EXPECT_EQ (loadedName (c), "A");
}

TEST (EditorPresetStep, ThePathComparisonIsExact)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    // "Pad" and "pad" are two presets on Linux; stepping from "pad" goes on
    // from "pad", not from "Pad".
    writeNamedPresets (p, c.presetsDir(), { "Pad", "Zed", "pad" });
    const auto list = c.presetStepList();
    // Where the file system ignores case, "pad" would overwrite "Pad" and this count would be 2,
    // so the test stops here rather than compare the wrong files.
    ASSERT_EQ (list.size(), 3u);
    const auto indexOf = [&] (const juce::String& path) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].file.getFullPathName() == path)
                return (int) i;
        return -1;
    };
    loadNamed (c, "pad");
    // The position is looked up, not assumed, because how the list orders "Pad" against "pad" is
    // not what is tested here.
    const int from = indexOf (c.presetLibrary.loadedPresetPath);
    ASSERT_GE (from, 0);
    click (c.nextPresetButton);
    // With "pad" at 2 the step must wrap to 0. Had the lookup settled on "Pad" at another index,
    // the result would be that entry's successor instead.
    EXPECT_EQ (indexOf (c.presetLibrary.loadedPresetPath), (from + 1) % 3);
}

TEST (EditorPresetStep, AFilteredBrowserListIsWhatTheArrowsCycle)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    writeNamedPresets (p, c.presetsDir(), { "Bass 1", "Bass 2", "Bass 3", "Lead 1", "Lead 2" });
    c.openPresetBrowser();
    auto& browser = c.presetBrowser->content;
    // The text is set on the member directly, so the rows are rebuilt by hand. Lower case "bass"
    // must still match the three "Bass" names and drop both "Lead" ones.
    browser.searchText = "bass";
    browser.rebuildPresetRows();
    ASSERT_EQ (browser.presetRows.size(), 3u);

    juce::StringArray seen;
    // Six clicks make two full rounds of three. The first click starts with nothing loaded and so
    // gives the first row, and a step that ignored the filter would reach "Lead 1" on the fourth.
    for (int i = 0; i < 6; ++i)
    {
        click (c.nextPresetButton);
        seen.add (loadedName (c));
    }
    EXPECT_EQ (seen, juce::StringArray ({ "Bass 1", "Bass 2", "Bass 3", "Bass 1", "Bass 2", "Bass 3" }));
    c.presetBrowser->close();
}

TEST (EditorPresetStep, AutoPreviewPlaysTheSteppedPresetsClip)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    writeNamedPresets (p, c.presetsDir(), { "A", "B" });
    p.prepareToPlay (44100.0, 256);
    // The off case comes first: a preview started by the other case could still be running and
    // spoil this check. The clicks load A silently, then B with its clip.
    p.userSettings.setValue ("presetAutoPreview", false);
    click (c.nextPresetButton);
    EXPECT_FALSE (previewRunsAfterABlock (p));
    p.userSettings.setValue ("presetAutoPreview", true);
    click (c.nextPresetButton);
    EXPECT_TRUE (previewRunsAfterABlock (p));
}

TEST (EditorFavoriteStar, DisabledWithoutAPresetAndKeyedByThePathUnderThePresetsRoot)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    writeNamedPresets (p, c.presetsDir(), { "Keys" });

    c.refreshFavoriteStar();
    EXPECT_FALSE (c.favoriteButton.isEnabled());
    // Calls the method directly, since a disabled button would not pass a click on.
    c.toggleFavorite();   // nothing to mark
    EXPECT_FALSE (FenkPresetLibrary::isFavorite (p.userSettings, "User/Keys.xml"));

    loadNamed (c, "Keys");
    c.refreshFavoriteStar();
    EXPECT_TRUE (c.favoriteButton.isEnabled());
    // The browser is open before the star is clicked, so the later check on its marks covers an
    // update of a window already showing.
    c.openPresetBrowser();
    click (c.favoriteButton);
    EXPECT_TRUE (FenkPresetLibrary::isFavorite (p.userSettings, "User/Keys.xml"));
    EXPECT_TRUE (c.favoriteButton.starred);
    // The browser's marks follow the star at once.
    EXPECT_TRUE (c.presetBrowser->content.isPresetFavorite (c.presetsDir().getChildFile ("User/Keys.xml")));
    click (c.favoriteButton);
    EXPECT_FALSE (FenkPresetLibrary::isFavorite (p.userSettings, "User/Keys.xml"));
    EXPECT_FALSE (c.favoriteButton.starred);
    c.presetBrowser->close();
}

//==============================================================================
TEST (EditorMutation, TwoAuditionsLeaveOneStepAndTheEndRestoresParametersAndRedo)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    // A redo step that must survive the audition.
    fenkpatchtest::recordEdit (p, "resonance", 0.7f);
    // Undoing the edit moves it to the redo side. The undo list is captured after this, so it does
    // not contain the edit.
    ASSERT_TRUE (p.undoManager.undo());
    ASSERT_EQ (p.undoManager.getRedoDescription(), "Edit");
    const auto undoBefore = p.undoManager.getUndoDescriptions();
    const auto before = parameterValues (p);
    p.presetEdit.presetDirty = false;
    p.prepareToPlay (44100.0, 256);

    c.auditionMutation ({ { "cutoff", 0.2f }, { "drive", 0.4f } });
    // The second audition takes the place of the first instead of stacking on it, hence one extra
    // step below and not two. The newest step is at index 0.
    c.auditionMutation ({ { "cutoff", 0.45f } });
    EXPECT_TRUE (c.mutationAuditionActive);
    auto undoNow = p.undoManager.getUndoDescriptions();
    EXPECT_EQ (undoNow.size(), undoBefore.size() + 1);
    EXPECT_EQ (undoNow[0], "(mutate audition)");
    EXPECT_NEAR (cutoffOf (p), 0.45f, 1e-6f);
    EXPECT_FALSE (p.presetEdit.presetDirty.load());   // an audition is no edit
    EXPECT_TRUE (previewRunsAfterABlock (p));

    c.endMutationAudition();
    EXPECT_FALSE (c.mutationAuditionActive);
    EXPECT_EQ (parameterValues (p), before);
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), undoBefore);
    // juce::UndoManager drops its redo steps when a new action is performed, so undoing the
    // audition alone would not bring this one back; the end of the audition has to restore it.
    EXPECT_EQ (p.undoManager.getRedoDescription(), "Edit");
    EXPECT_FALSE (p.presetEdit.presetDirty.load());
    // The tree's timer waits at most half a second between flushes, so 600 ms lets at least one
    // run.
    runMessageLoop (600);   // the parameter tree's own flush adds nothing
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), undoBefore);
}

TEST (EditorMutation, MutateIsOneStepAndMarksThePresetModifiedEvenWithEqualValues)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    p.undoManager.clearUndoHistory();
    auto* cutoff = p.parameters.getParameter ("cutoff");
    // Mutation values are given in the parameter's real range, so the current normalised value is
    // converted to build a mutation that changes nothing.
    const float same = cutoff->convertFrom0to1 (cutoff->getValue());

    p.presetEdit.presetDirty = false;
    c.applyMutation ({ { "cutoff", same } });
    EXPECT_TRUE (p.presetEdit.presetDirty.load());
    EXPECT_FALSE (p.undoManager.canUndo());   // nothing changed, nothing recorded

    const auto before = parameterValues (p);
    // The unknown ID is mixed in on purpose: it must neither prevent the step nor add a second
    // one.
    c.applyMutation ({ { "cutoff", 0.3f }, { "resonance", 0.5f }, { "noSuchParameter", 1.0f } });
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray ({ "Mutate" }));
    EXPECT_FALSE (c.mutationAuditionActive);
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (parameterValues (p), before);

    // A locked section's parameters stay as they are.
    p.presetEdit.presetLockMask = 1 << 2;   // FILTER
    c.applyMutation ({ { "cutoff", 0.3f } });
    EXPECT_EQ (parameterValues (p), before);
}

TEST (EditorMutation, SaveAsProposesTheNameWithV2OrMutationV2)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    writeNamedPresets (p, c.presetsDir(), { "Glass" });

    // The editor's own calls must work with no browser window in existence.
    c.presetBrowser.reset();
    c.applyMutation ({ { "cutoff", 0.5f } });
    c.saveMutationAs();
    ASSERT_NE (c.saveDialog, nullptr);
    EXPECT_TRUE (c.saveDialog->isShowingDialog());
    EXPECT_EQ (c.saveDialog->content.nameEditor.getText(), "Mutation v2");
    c.closePresetSaveDialog();

    loadNamed (c, "Glass");
    c.applyMutation ({ { "cutoff", 0.7f } });
    c.saveMutationAs();
    EXPECT_EQ (c.saveDialog->content.nameEditor.getText(), "Glass v2");
    EXPECT_FALSE (c.sectionSave.sectionSaveMode);

    // SAVE writes a new preset next to the loaded one; the loaded one stays.
    c.saveDialog->content.saveButton.triggerClick();
    // triggerClick posts its click as a message, so the save has not happened until the message
    // loop has run.
    fenkuitest::pumpFor (30);
    EXPECT_TRUE (c.presetsDir().getChildFile ("User/Glass v2.xml").existsAsFile());
    EXPECT_TRUE (c.presetsDir().getChildFile ("User/Glass.xml").existsAsFile());
    EXPECT_EQ (loadedName (c), "Glass v2");
}

TEST (EditorMutation, ClosingTheBrowserAfterAuditionsRestoresPresetParametersModifiedAndUndoDepth)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    writeNamedPresets (p, c.presetsDir(), { "One", "Two", "Three", "Four" });
    loadNamed (c, "Four");
    // The edit is made after the load, so the patch matches no preset on disk. Reloading "Four" on
    // close would lose the 0.66 and fail the comparison.
    fenkpatchtest::recordEdit (p, "resonance", 0.66f);
    ASSERT_TRUE (p.presetEdit.presetDirty.load());
    const auto before = parameterValues (p);
    const int depth = p.undoManager.getUndoDescriptions().size();
    const auto path = c.presetLibrary.loadedPresetPath;

    c.openPresetBrowser();
    auto& browser = c.presetBrowser->content;
    // The rows are copied first, so the loop stays valid even if a load rebuilds presetRows. Four
    // presets were written, so three rows exist to copy.
    for (const auto& row : std::vector<PresetEntry> (browser.presetRows.begin(), browser.presetRows.begin() + 3))
        browser.onLoadPreset (row, true);
    browser.onAuditionMutation ({ { "drive", 0.9f } });
    // Proves the patch really moved; otherwise the restore checks below would pass with nothing to
    // restore.
    EXPECT_NE (parameterValues (p), before);

    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (c.presetBrowser->isVisible());
    EXPECT_FALSE (c.mutationAuditionActive);
    EXPECT_EQ (parameterValues (p), before);
    EXPECT_EQ (c.presetLibrary.loadedPresetPath, path);
    EXPECT_EQ (c.presetLibrary.loadedPresetMeta.name, "Four");
    EXPECT_TRUE (p.presetEdit.presetDirty.load());
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), depth);
}

TEST (EditorMutation, TheBrowsersMutationCallbacksReachTheEditor)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& p = f.makeProcessor();
    auto& c = f.makeEditor().getContent();
    p.undoManager.clearUndoHistory();
    c.openPresetBrowser();
    auto& b = c.presetBrowser->content;
    // These three callbacks share a type and can go through one loop; the stop callback takes no
    // arguments and is checked on its own.
    for (const auto* callback : { &b.onApplyMutation, &b.onAuditionMutation, &b.onApplyMutationAndSaveAs })
        ASSERT_TRUE (*callback != nullptr);
    ASSERT_TRUE (b.onStopMutationAudition != nullptr);

    b.onAuditionMutation ({ { "cutoff", 0.4f } });
    EXPECT_TRUE (c.mutationAuditionActive);
    b.onStopMutationAudition();
    EXPECT_FALSE (c.mutationAuditionActive);
    // The history was cleared at the start, so a step left behind by the audition would show here.
    EXPECT_FALSE (p.undoManager.canUndo());
    b.onApplyMutationAndSaveAs ({ { "cutoff", 0.4f } });
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Mutate");
    EXPECT_TRUE (c.saveDialog->isShowingDialog());
    c.closePresetSaveDialog();
    c.presetBrowser->close();
}
