// The MUTATE overlay in the real preset browser of a real editor: its
// buttons reach the editor's mutation operations (one "Mutate" step, an
// audition that leaves no trace in undo or redo, KEEP's save dialog with the
// lineage back to the loaded preset).
#include "FenkEditorTestSupport.h"
#include "library/FenkPresetMeta.h"
#include "ui/browser/FenkPresetBrowser.h"
#include "unit/ui/FenkRealWindowSupport.h"

using namespace fenkeditortest;

namespace
{
// triggerClick only posts the click as a message, so the loop has to run for a moment; when this
// returns, the button's handler has had its turn.
void click (juce::Button& b)
{
    b.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

// "User/<name>.xml" holding the current patch under that name.
void writeNamedPreset (FenkAudioProcessor& p, const juce::File& root, const juce::String& name)
{
    // The XML is made from the state tree, so parameter changes still waiting have to be written
    // into it first.
    p.flushParamsToState();
    auto xml = p.parameters.copyState().createXml();
    FenkPresetMeta meta;
    meta.name = name;
    meta.pack = "User";
    xml->addChildElement (FenkPresetMeta::toXml (meta).release());
    const auto file = root.getChildFile ("User/" + name + ".xml");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (xml->writeTo (file));
}

// Equal up to the float rounding of a value that went to its real value and
// back (skewed ranges move by an ulp).
bool sameValues (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs (a[i] - b[i]) > 1.0e-6f)
            return false;
    return true;
}

// A test starts with Glass written, loaded and open in the browser, and with an empty undo
// history, so that a step found later comes from the overlay.
struct MutateFlow
{
    MutateFlow()
    {
        f.makeEditor();
        writeNamedPreset (p(), c().presetsDir(), "Glass");
        // The file was written past the library, so its entries are read again before the search
        // for Glass.
        c().rescanPresets();
        for (const auto& e : c().presetLibrary.presetEntries)
            if (e.meta.name == "Glass")
                c().loadPresetEntry (e, false, false);
        // Drops whatever the load recorded; the first test compares the whole undo list with a
        // single "Mutate".
        p().undoManager.clearUndoHistory();
        c().openPresetBrowser();
        overlay().setSize (900, 700);
    }
    // Runs before the member f is destroyed, so the editor is still there while its windows close,
    // the save dialog before the browser.
    ~MutateFlow()
    {
        if (c().saveDialog != nullptr)
            c().closePresetSaveDialog();
        if (c().presetBrowser != nullptr)
            c().presetBrowser->close();
    }
    FenkAudioProcessor& p() { return *f.processor; }
    FenkEditorContent& c() { return f.content(); }
    FenkPresetBrowserContent& browser() { return c().presetBrowser->content; }
    FenkPresetMutateOverlay& overlay() { return browser().mutateOverlay; }
    // getValue is normalised to 0..1, while a cell holds real units, so the value is converted
    // before the two are compared.
    float realValue (const juce::String& id)
    {
        auto* param = p().parameters.getParameter (id);
        return param->convertFrom0to1 (param->getValue());
    }
    EditorFixture f;
};
} // namespace

TEST (EditorMutateOverlay, LoadIsOneMutateStepWithTheCellsValues)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    MutateFlow t;
    ASSERT_EQ (t.c().presetLibrary.loadedPresetMeta.name, "Glass");
    t.p().presetEdit.presetLockMask.store (1 << 3);   // AMP stays
    click (t.browser().mutateButton);
    ASSERT_TRUE (t.overlay().isVisible());
    // The synchronous notification runs the slider's listeners before the next line reads the
    // variations.
    t.overlay().amountSlider.setValue (60.0, juce::sendNotificationSync);
    ASSERT_EQ (t.overlay().variations.size(), (size_t) 8);
    // A copy, since loading the cell hides the overlay and the values are needed afterwards.
    const auto cell = t.overlay().variations[3];
    const float ampBefore = t.realValue ("aattack");

    click (t.overlay().cells[3].load);
    EXPECT_FALSE (t.overlay().isVisible());
    EXPECT_EQ (t.p().undoManager.getUndoDescriptions(), juce::StringArray ({ "Mutate" }));
    EXPECT_NEAR (t.realValue ("cutoff"), cell.at ("cutoff"), 1.0e-3f * 20000.0f);
    EXPECT_FLOAT_EQ (t.realValue ("aattack"), ampBefore);
    EXPECT_TRUE (t.p().presetEdit.presetDirty.load());
}

TEST (EditorMutateOverlay, PlayThenStopLeavesNoTraceInUndoOrRedo)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    MutateFlow t;
    auto* resonance = t.p().parameters.getParameter ("resonance");
    // Builds a redo step to guard: change, flush into the state, close the transaction, undo. JUCE
    // drops the redo list when a new action is performed, so an audition has to put this one back.
    t.p().undoManager.beginNewTransaction ("Edit");
    resonance->setValueNotifyingHost (0.8f);
    t.p().flushParamsToState();
    t.p().undoManager.beginNewTransaction();
    ASSERT_TRUE (t.p().undoManager.undo());
    ASSERT_TRUE (t.p().undoManager.canRedo());
    const auto undoBefore = t.p().undoManager.getUndoDescriptions();
    const auto redoBefore = t.p().undoManager.getRedoDescriptions();
    const auto values = parameterValues (t.p());

    click (t.browser().mutateButton);
    t.overlay().amountSlider.setValue (80.0, juce::sendNotificationSync);
    click (t.overlay().cells[0].play);
    EXPECT_NE (parameterValues (t.p()), values);
    // While a cell plays, its change sits on the undo stack under this name; stopping must take it
    // off again.
    EXPECT_EQ (t.p().undoManager.getUndoDescription(), "(mutate audition)");
    click (t.overlay().cells[5].play);   // switching cells
    click (t.overlay().cells[5].play);   // and stopping
    // Compared with the values from before cell 0, so switching cells must not make cell 0 the
    // state to return to.
    EXPECT_TRUE (sameValues (parameterValues (t.p()), values));
    EXPECT_EQ (t.p().undoManager.getUndoDescriptions(), undoBefore);
    EXPECT_EQ (t.p().undoManager.getRedoDescriptions(), redoBefore);

    // Escape ends a running audition the same way.
    click (t.overlay().cells[2].play);
    EXPECT_TRUE (t.overlay().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (sameValues (parameterValues (t.p()), values));
    EXPECT_EQ (t.p().undoManager.getRedoDescriptions(), redoBefore);
}

TEST (EditorMutateOverlay, KeepSavesANewPresetThatNamesItsParent)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    MutateFlow t;
    click (t.browser().mutateButton);
    click (t.overlay().cells[1].keep);
    EXPECT_EQ (t.p().undoManager.getUndoDescription(), "Mutate");
    ASSERT_NE (t.c().saveDialog, nullptr);
    ASSERT_TRUE (t.c().saveDialog->isShowingDialog());
    EXPECT_EQ (t.c().saveDialog->content.nameEditor.getText(), "Glass v2");

    t.c().saveDialog->content.saveButton.triggerClick();
    fenkuitest::pumpFor (50);
    const auto saved = t.c().presetsDir().getChildFile ("User/Glass v2.xml");
    ASSERT_TRUE (saved.existsAsFile());
    // Read back from the saved file, as pack and name joined by " / ".
    EXPECT_EQ (FenkPresetMeta::fromFile (saved).parent, "User / Glass");
}
