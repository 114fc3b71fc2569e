// The editor's floating windows: the pattern window, the sequence editor, the
// MOD MATRIX, the LISTEN panel and the sample browser opened from the real
// editor on the desktop, the buttons that follow them, the input blocker
// while a dialog window is up, and the MOD slot operations the windows ask
// the editor for.
#include "FenkEditorTestSupport.h"
#include "state/FenkModTargetTable.h"
#include "state/FenkSectionTrees.h"
#include "ui/editors/FenkDrawEditorWindows.h"
#include "ui/foundation/FenkLegibility.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <array>


namespace
{
using fenkuitest::pumpFor;
using fenkuitest::pumpUntil;

// A click on a button as the user makes it (JUCE posts the click; the
// button's own click handling runs), and a double click delivered to the
// component under the pointer. Real pointer clicks are not used: the test
// session's window manager frames and stacks the floating windows on its
// own schedule, so where a synthetic pointer lands is not reliable.
void click (juce::Button& b)
{
    ASSERT_TRUE (b.isShowing());
    b.triggerClick();
    pumpFor (30);
}

void doubleClick (juce::Component& c)
{
    ASSERT_TRUE (c.isShowing());
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    c.mouseDown (fenkeditortest::mouseEvent (c, centre));
    c.mouseUp (fenkeditortest::mouseEvent (c, centre));
    c.mouseDown (fenkeditortest::mouseEvent (c, centre, {}, 2));
    c.mouseDoubleClick (fenkeditortest::mouseEvent (c, centre, {}, 2));
    c.mouseUp (fenkeditortest::mouseEvent (c, centre, {}, 2));
    pumpFor (30);
}

// Under ThreadSanitizer on a busy machine, the editor with the MOD MATRIX
// and pattern windows open paints slower than its 60 Hz repaints come, so
// JUCE's message queue (drained until empty) never empties and the test
// never returns (alone on an idle machine it passes in one or two minutes).
// Those tests run in every other build.
#if defined(__SANITIZE_THREAD__)
#define FENK_SKIP_UNDER_THREAD_SANITIZER() \
    GTEST_SKIP() << "skipped under ThreadSanitizer: its painting of three open windows outruns the message loop"
#else
#define FENK_SKIP_UNDER_THREAD_SANITIZER() static_cast<void> (0)
#endif

struct EditorWindows : ::testing::Test, fenkeditortest::EditorFixture
{
    void SetUp() override
    {
        auto& shellEditor = makeEditor();
        shellEditor.setVisible (true);
        fenkeditortest::addEditorToDesktop (shellEditor);
        // The editor at half size on the left, the windows beside it on the
        // right (as a user arranges them): no window covers the editor's
        // controls, so the pointer reaches them.
        shellEditor.setSize (450, shellEditor.getHeight() / 2);
        shellEditor.setTopLeftPosition (editorX, 60);
        for (auto* key : { "patternWindow", "sequenceEditor", "modMatrix", "listenPanel", "sampleBrowser", "msegEditor" })
        {
            processor->userSettings.setValue (juce::String (key) + "X", 470);
            processor->userSettings.setValue (juce::String (key) + "Y", -60);
        }
        auto& c = content();
        // Report the shell's dialog state changes, keeping the shell's own link.
        auto shell = c.onDialogShowingChanged;
        c.onDialogShowingChanged = [this, shell] (bool showing) {
            reported.push_back (showing);
            if (shell)
                shell (showing);
        };
    }
    void TearDown() override
    {
        content().hideOwnedWindows();
        content().closeModMatrix();
        modSlotClipboard() = {};
        editor->removeFromDesktop();
    }

    FenkAudioProcessor& p() { return *processor; }
    juce::Component& blocker()
    {
        for (auto* child : editor->getChildren())
            if (dynamic_cast<FenkInputBlocker*> (child) != nullptr)
                return *child;
        ADD_FAILURE() << "no input blocker";
        return *editor;
    }
    void makeStepSlot (int slot)
    {
        p().setModSlotActive (slot, true, nullptr);
        p().setModSlotSource (slot, talven::sourceStep);
    }
    juce::String lastStep() { return p().undoManager.getUndoDescription(); }
    int undoSteps() { return p().undoManager.getUndoDescriptions().size(); }

    static constexpr int editorX = 20;
    std::vector<bool> reported;
};

//==============================================================================
// Keys, sizes, reuse and placement

TEST_F (EditorWindows, EachWindowHasItsKeyAndSizesAndAReopenedOneIsTheSameWindowBesideTheEditor)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    auto& c = content();
    makeStepSlot (0);

    struct Case
    {
        const char* key;
        int defaultW, defaultH, minW, minH;
        std::function<void()> open;
        std::function<FenkDesktopWindowBase*()> window;
        std::function<void()> close;
    };
    const Case cases[] = {
        { "patternWindow", 1040, 1206, 860, 608, [&] { c.openPatternWindow(); },
          [&] { return c.patternWindow.get(); }, [&] { c.patternWindow->content.closeWindow(); } },
        { "sequenceEditor", 960, 480, 860, 330, [&] { c.openSequenceEditor(); },
          [&] { return c.sequenceEditor.get(); }, [&] { c.sequenceEditor->content.close(); } },
        { "modMatrix", 1100, 700, 640, 400, [&] { c.openModMatrix(); }, [&] { return c.modMatrixWindow.get(); },
          [&] { c.closeModMatrix(); } },
        { "listenPanel", 460, 605, 276, 363, [&] { c.openListenPanel(); }, [&] { return c.listenPanel.get(); },
          [&] { click (c.listenPanel->content.getCloseButton()); } },
        { "sampleBrowser", 760, 560, 720, 480, [&] { c.openSampleBrowser (0); },
          [&] { return c.sampleBrowser.get(); }, [&] { click (c.sampleBrowser->content.getCancelButton()); } },
    };

    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.key);
        ASSERT_EQ (k.window(), nullptr);
        k.open();
        auto* w = k.window();
        ASSERT_NE (w, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return w->isShowing(); }));
        EXPECT_EQ (w->getWindowKey(), k.key);
        EXPECT_EQ (&w->getLookAndFeel(), &c.mainLookAndFeel);
        // First open at zoom 1: the default size, as far as the display holds it.
        EXPECT_EQ (w->getWidth(), juce::jmin (k.defaultW, screen.getWidth()));
        EXPECT_EQ (w->getHeight(), juce::jmin (k.defaultH, screen.getHeight()));
        EXPECT_EQ (w->getConstrainer().getMinimumWidth(), k.minW);
        EXPECT_EQ (w->getConstrainer().getMinimumHeight(), k.minH);

        const auto offset = w->getPosition() - editor->getScreenPosition();
        k.close();
        ASSERT_TRUE (pumpUntil ([&] { return ! w->isShowing(); }));

        // The editor moves; the reopened window is the same one, at the same
        // place beside the editor.
        editor->setTopLeftPosition (editor->getX() + 40, editor->getY());
        k.open();
        EXPECT_EQ (k.window(), w);
        ASSERT_TRUE (pumpUntil ([&] { return w->isShowing(); }));
        EXPECT_EQ (w->getPosition() - editor->getScreenPosition(), offset);
        k.close();
        ASSERT_TRUE (pumpUntil ([&] { return ! w->isShowing(); }));
        editor->setTopLeftPosition (editorX, 60);
    }
}

//==============================================================================
// Sequence editor

TEST_F (EditorWindows, TheSequenceEditorOpensOnlyOnAnActiveStepSlotAndFollowsTheFocusedOne)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    auto& c = content();
    // No STEP slot at all, and a STEP slot that is not active: nothing is built.
    c.openSequenceEditor();
    EXPECT_EQ (c.sequenceEditor, nullptr);
    p().setModSlotSource (6, talven::sourceStep);
    p().setModSlotActive (6, false, nullptr);
    EXPECT_EQ (c.sequenceTargetSlot(), -1);
    c.openSequenceEditor();
    EXPECT_EQ (c.sequenceEditor, nullptr);

    // The first active STEP slot when the focused one is none.
    makeStepSlot (4);
    makeStepSlot (9);
    c.focusModSlot (0);
    EXPECT_EQ (c.sequenceTargetSlot(), 4);
    c.focusModSlot (9);
    EXPECT_EQ (c.sequenceTargetSlot(), 9);

    c.openSequenceEditor();
    ASSERT_NE (c.sequenceEditor, nullptr);
    auto& seq = c.sequenceEditor->content;
    ASSERT_TRUE (pumpUntil ([&] { return c.isSequenceEditorShowing(); }));
    EXPECT_EQ (seq.slot, 9);
    EXPECT_TRUE (seq.isTimerRunning());

    // Focus moves to the other STEP slot: the open editor follows it.
    c.focusModSlot (4);
    EXPECT_TRUE (pumpUntil ([&] { return seq.slot == 4; }));

    // No STEP slot left: the editor closes itself.
    p().setModSlotSource (4, talven::sourceLfo);
    p().setModSlotSource (9, talven::sourceLfo);
    EXPECT_TRUE (pumpUntil ([&] { return ! c.isSequenceEditorShowing(); }));
    EXPECT_FALSE (seq.isTimerRunning());
    c.openSequenceEditor();   // and does not come back on none
    EXPECT_FALSE (c.isSequenceEditorShowing());
}

TEST_F (EditorWindows, StepEditTogglesTheSequenceEditorAndTheGridDoubleClickOpensIt)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    auto& c = content();
    makeStepSlot (2);
    makeStepSlot (5);
    for (int i = 0; i < fenkeditorsections::count; ++i)
        c.setSectionCollapsed (i, i != fenkeditorsections::modulation);
    c.focusModSlot (2);

    // EDIT of the STEP row: open, then closed by a second click.
    auto& m = c.modSlots[2];
    ASSERT_TRUE (pumpUntil ([&] { return m.stepsEditButton.isShowing(); }));
    click (m.stepsEditButton);
    ASSERT_TRUE (pumpUntil ([&] { return c.isSequenceEditorShowing(); }));
    EXPECT_EQ (c.sequenceEditor->content.slot, 2);
    click (m.stepsEditButton);
    EXPECT_TRUE (pumpUntil ([&] { return ! c.isSequenceEditorShowing(); }));

    // A double-click on the step grid of slot 6 opens it on slot 6.
    c.focusModSlot (5);
    auto& grid = c.modSlots[5].stepGrid;
    ASSERT_TRUE (pumpUntil ([&] { return grid.isShowing(); }));
    doubleClick (grid);
    ASSERT_TRUE (pumpUntil ([&] { return c.isSequenceEditorShowing(); }));
    EXPECT_EQ (c.sequenceEditor->content.slot, 5);
    // It is no dialog: the editor stays usable beside it.
    EXPECT_FALSE (blocker().isVisible());
}

//==============================================================================
// MATRIX and PATTERN EDIT

TEST_F (EditorWindows, MatrixAndPatternButtonsFollowTheirWindowsWithoutNotification)
{
    FENK_SKIP_UNDER_THREAD_SANITIZER();
    FENK_REQUIRE_WINDOW_MANAGER();
    auto& c = content();
    for (int i = 0; i < fenkeditorsections::count; ++i)
        c.setSectionCollapsed (i, i != fenkeditorsections::modulation && i != fenkeditorsections::play);
    ASSERT_TRUE (pumpUntil ([&] { return c.matrixButton.isShowing() && c.playEditButton.isShowing(); }));

    struct Clicks : juce::Button::Listener
    {
        int count = 0;
        void buttonClicked (juce::Button*) override { ++count; }
    } matrixClicks, editClicks;
    c.matrixButton.addListener (&matrixClicks);
    c.playEditButton.addListener (&editClicks);

    click (c.matrixButton);
    ASSERT_TRUE (pumpUntil ([&] { return c.isModMatrixShowing(); }));
    EXPECT_TRUE (c.matrixButton.getToggleState());
    click (c.playEditButton);
    ASSERT_TRUE (pumpUntil ([&] { return c.isPatternWindowShowing(); }));
    EXPECT_TRUE (c.playEditButton.getToggleState());
    EXPECT_EQ (matrixClicks.count, 1);
    EXPECT_EQ (editClicks.count, 1);

    // Each window's own close turns its button off, and clicks nothing.
    c.modMatrixWindow->content.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (pumpUntil ([&] { return ! c.isModMatrixShowing(); }));
    EXPECT_FALSE (c.matrixButton.getToggleState());
    click (c.patternWindow->content.closeButton);
    EXPECT_TRUE (pumpUntil ([&] { return ! c.isPatternWindowShowing(); }));
    EXPECT_FALSE (c.playEditButton.getToggleState());
    EXPECT_EQ (matrixClicks.count, 1);
    EXPECT_EQ (editClicks.count, 1);
    // Neither is a dialog.
    EXPECT_TRUE (reported.empty());

    c.matrixButton.removeListener (&matrixClicks);
    c.playEditButton.removeListener (&editClicks);
}

TEST_F (EditorWindows, OpeningAShowingPatternWindowOrMatrixReplacesAndReloadsIt)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    auto& c = content();
    // A stored PLAY slot is edited: the window's own timer does not reload it.
    p().capturePlaySlot (3, nullptr);
    p().selectPlaySlot (3);
    c.openPatternWindow();
    ASSERT_TRUE (pumpUntil ([&] { return c.isPatternWindowShowing(); }));
    auto& pattern = *c.patternWindow;
    auto data = p().getPlaySlotData (3);
    ASSERT_EQ (pattern.content.editPattern.length, data.pattern.length);

    data.pattern.length = data.pattern.length == 5 ? 7 : 5;
    p().storePlaySlotData (3, data, nullptr);
    pumpFor (100);
    ASSERT_NE (pattern.content.editPattern.length, data.pattern.length);
    // Moved away by the user, opened again while showing: back beside the
    // editor, with what the processor holds now. Its place is read once the
    // window manager has left it still for a moment.
    auto placed = pattern.getPosition();
    for (int i = 0; i < 100; ++i)
    {
        pumpFor (100);
        if (pattern.getPosition() == placed)
            break;
        placed = pattern.getPosition();
    }
    pattern.setTopLeftPosition (placed + juce::Point<int> (30, 20));
    ASSERT_TRUE (pumpUntil ([&] { return pattern.getPosition() != placed; }));
    c.openPatternWindow();
    EXPECT_EQ (pattern.content.editPattern.length, data.pattern.length);
    EXPECT_TRUE (pumpUntil ([&] { return pattern.getPosition() == placed; })) << pattern.getPosition().toString();

    // The matrix shows a routing made behind its back once it is opened again.
    c.openModMatrix();
    ASSERT_TRUE (pumpUntil ([&] { return c.isModMatrixShowing(); }));
    auto& matrix = c.modMatrixWindow->content;
    const auto wires = matrix.wires.size();
    matrix.stopTimer();
    p().setModDepth (0, modTargetIndexOf ("cutoff"), 0.5f);
    c.openModMatrix();
    EXPECT_EQ (matrix.wires.size(), wires + 1);
}

// The editor's window hidden by the host: the pattern window closes (kept),
// the matrix hides with the editor. Neither runs its content timer or skin
// ticker while hidden; only the matrix keeps following, to come back, on the
// slower tick of a hidden window. Shown again, the matrix catches up with a
// routing made meanwhile.
TEST_F (EditorWindows, HiddenWindowsRunNoTimersAndComeBackUpToDate)
{
    FENK_SKIP_UNDER_THREAD_SANITIZER();
    FENK_REQUIRE_WINDOW_MANAGER();
    auto& c = content();
    c.openPatternWindow();
    c.openModMatrix();
    ASSERT_TRUE (pumpUntil ([&] { return c.isPatternWindowShowing() && c.isModMatrixShowing(); }));
    auto& pattern = *c.patternWindow;
    auto& matrix = *c.modMatrixWindow;
    const auto running = [] (auto& window) {
        return std::array<bool, 3> { window.content.isTimerRunning(), window.isTickerRunning(), window.isTimerRunning() };
    };
    EXPECT_EQ (running (pattern), (std::array<bool, 3> { true, true, true }));
    EXPECT_EQ (running (matrix), (std::array<bool, 3> { true, true, true }));
    // Each runs on its own window's display refresh, waking nothing itself.
    const auto paced = [] (auto& window) {
        return std::array<bool, 3> { window.content.isPacedByDisplay(), window.isTickerPacedByDisplay(),
                                     window.isPacedByDisplay() };
    };
    // A window whose refreshes never reach its timer never reads as paced;
    // on a loaded machine (a sanitizer build beside other builds) the message
    // loop is now and then held past two refresh intervals, so a late frame
    // is waited out rather than read at one instant.
    pumpFor (600);
    constexpr std::array<bool, 3> allPaced { true, true, true };
    EXPECT_TRUE (pumpUntil ([&] { return paced (pattern) == allPaced && paced (matrix) == allPaced; }, 2000))
        << "pattern " << testing::PrintToString (paced (pattern)) << ", matrix " << testing::PrintToString (paced (matrix));
    const auto wires = matrix.content.wires.size();

    editor->setVisible (false);
    ASSERT_TRUE (pumpUntil ([&] { return matrix.isHiddenForOwner() && ! matrix.isVisible(); }));
    EXPECT_FALSE (c.isPatternWindowShowing());
    EXPECT_EQ (running (pattern), (std::array<bool, 3> { false, false, false }));
    EXPECT_EQ (running (matrix), (std::array<bool, 3> { false, false, true }));
    EXPECT_EQ (matrix.getTimerInterval(), FenkDesktopPanel::hiddenFollowIntervalMs);
    p().setModDepth (0, modTargetIndexOf ("cutoff"), 0.5f);
    pumpFor (100);
    EXPECT_EQ (matrix.content.wires.size(), wires);

    editor->setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return matrix.isVisible(); }));
    EXPECT_EQ (running (matrix), (std::array<bool, 3> { true, true, true }));
    EXPECT_EQ (matrix.getTimerInterval(), FenkDesktopPanel::followIntervalMs);
    EXPECT_TRUE (pumpUntil ([&] { return matrix.content.wires.size() == wires + 1; }));

    c.openPatternWindow();
    ASSERT_TRUE (pumpUntil ([&] { return c.isPatternWindowShowing(); }));
    EXPECT_EQ (running (pattern), (std::array<bool, 3> { true, true, true }));
}

//==============================================================================
// Input blocker

TEST_F (EditorWindows, TheInputBlockerShowsExactlyWhileADialogWindowIsUp)
{
    FENK_SKIP_UNDER_THREAD_SANITIZER();
    FENK_REQUIRE_WINDOW_MANAGER();
    auto& c = content();
    makeStepSlot (0);
    auto& shield = blocker();
    auto expectBlocked = [&] (bool blocked, const char* when) {
        EXPECT_EQ (c.isAnyDialogShowing(), blocked) << when;
        EXPECT_EQ (shield.isVisible(), blocked) << when;
    };

    // Windows beside which the editor stays usable.
    c.openModMatrix();
    c.openPatternWindow();
    c.openSequenceEditor();
    ASSERT_TRUE (pumpUntil ([&] { return c.isSequenceEditorShowing() && c.isPatternWindowShowing(); }));
    expectBlocked (false, "matrix, pattern window, sequence editor");

    c.openListenPanel();
    ASSERT_TRUE (pumpUntil ([&] { return c.isListenPanelShowing(); }));
    expectBlocked (true, "LISTEN");
    c.openMsegEditor (0);
    expectBlocked (true, "LISTEN and MSEG");
    click (c.listenPanel->content.getCloseButton());
    ASSERT_TRUE (pumpUntil ([&] { return ! c.isListenPanelShowing(); }));
    expectBlocked (true, "MSEG");
    c.closeDrawEditors();
    expectBlocked (false, "all closed");

    c.openSampleBrowser (0);
    ASSERT_TRUE (pumpUntil ([&] { return c.isSampleBrowserShowing(); }));
    expectBlocked (true, "sample browser");
    click (c.sampleBrowser->content.getCancelButton());
    ASSERT_TRUE (pumpUntil ([&] { return ! c.isSampleBrowserShowing(); }));
    expectBlocked (false, "sample browser cancelled");

    // Reported on each change only, never twice with the same value.
    EXPECT_EQ (reported, (std::vector<bool> { true, false, true, false }));

    // A dialog window hidden without its close callback (as with the host's
    // window): the refresh tick lifts the blocker.
    c.openListenPanel();
    expectBlocked (true, "LISTEN again");
    c.listenPanel->setVisible (false);
    EXPECT_TRUE (pumpUntil ([&] { return ! shield.isVisible(); }, 10000));
    c.listenPanel->closeWindow();

    // A knob's REMAP in any overlay opens the remap editor, a dialog.
    p().setModDepth (0, modTargetIndexOf ("cutoff"), 0.5f);
    ASSERT_TRUE (c.modOverlay.openRemapEditor);
    c.modOverlay.openRemapEditor (0, modTargetIndexOf ("cutoff"));
    ASSERT_NE (c.drawEditorWindows->remap, nullptr);
    EXPECT_TRUE (c.drawEditorWindows->remap->isVisible());
    expectBlocked (true, "remap editor");
    c.closeDrawEditors();
    reported.clear();

    // Hiding the editor closes the dialogs and leaves the MOD MATRIX.
    c.openListenPanel();
    c.openSampleBrowser (0);
    expectBlocked (true, "LISTEN and browser");
    c.hideOwnedWindows();
    expectBlocked (false, "editor hidden");
    EXPECT_FALSE (c.isSequenceEditorShowing());
    EXPECT_TRUE (c.isModMatrixShowing());
}

//==============================================================================
// The MOD slot operations of the matrix

TEST_F (EditorWindows, MatrixCallbacksAreNamedStepsAndRefuseWhatTheyCannotDo)
{
    auto& c = content();
    FenkModMatrix m;   // as the matrix window's content calls them
    c.wireModMatrixCallbacks (m);
    auto& um = p().undoManager;
    um.clearUndoHistory();
    const int cutoff = modTargetIndexOf ("cutoff"), reso = modTargetIndexOf ("filtenv");
    ASSERT_GE (cutoff, 0);
    ASSERT_GE (reso, 0);
    p().setModSlotActive (1, true, nullptr);
    p().setModSlotActive (7, false, nullptr);

    // Nothing to paste, an inactive or unknown slot: no step at all.
    modSlotClipboard() = {};
    m.onPasteModSettings (1);
    m.onResetMod (7);
    m.onResetMod (-1);
    m.onPasteModSettings (40);
    EXPECT_EQ (undoSteps(), 0);

    p().setModSlotSource (1, talven::sourceEnv);
    m.onResetMod (1);
    EXPECT_EQ (lastStep(), "Reset MOD 2");
    EXPECT_EQ (p().getModSlotSource (1), talven::sourceEnv);   // the set-up stays

    p().setModSlotFlip (0, true);
    m.onCopyModSettings (0);
    m.onPasteModSettings (1);
    EXPECT_EQ (lastStep(), "Paste MOD 2 Settings");
    EXPECT_TRUE (p().getModSlotFlip (1));

    m.onRenameMod (1, "  WOBBLE ");
    EXPECT_EQ (lastStep(), "Rename MOD 2");
    EXPECT_EQ (p().getModSlotName (1), "WOBBLE");
    EXPECT_EQ (c.modSlots[1].titleLabel.getText(), "WOBBLE");
    m.onRenameMod (1, "MOD 2");
    EXPECT_FALSE (p().parameters.state.hasProperty ("lfo2Name"));

    p().setModDepth (1, cutoff, 0.4f);
    p().saveModRoutingsToState (nullptr);
    m.onClearModRoutings (1);
    EXPECT_EQ (lastStep(), "Clear MOD 2 Routings");
    EXPECT_EQ (p().getModDepth (1, cutoff), 0.0f);

    m.onChangeModType (1, talven::sourceStep);
    EXPECT_EQ (lastStep(), "Set MOD 2 Source");
    EXPECT_EQ (p().getModSlotSource (1), talven::sourceStep);
}

TEST_F (EditorWindows, XyEdgesConnectAndDisconnectAsTheirOwnStepsWithTheirRoutings)
{
    auto& c = content();
    FenkModMatrix m;
    c.wireModMatrixCallbacks (m);
    auto& um = p().undoManager;
    const int cutoff = modTargetIndexOf ("cutoff"), reso = modTargetIndexOf ("filtenv");
    p().setModSlotActive (11, true, nullptr);
    p().setModSlotSource (11, talven::sourceXyPad);
    // A step still open from an earlier edit must not swallow the connection.
    um.beginNewTransaction ("Earlier edit");
    p().parameters.state.setProperty ("probe", 1, &um);

    m.onSetXyPadTarget (20, 9, cutoff);   // slot and edge clamped: MOD 12, edge D
    EXPECT_EQ (p().getXyPadTarget (11, 3), cutoff);
    EXPECT_EQ (p().getModDepth (11, cutoff), 1.0f);
    const auto names = um.getUndoDescriptions();
    ASSERT_GE (names.size(), 2);
    EXPECT_EQ (names[0], "Connect MOD");
    EXPECT_EQ (names[1], "Earlier edit");

    // Another target for the edge takes the old routing with it.
    p().setRouteBypassed (11, cutoff, true, nullptr);
    m.onSetXyPadTarget (11, 3, reso);
    EXPECT_EQ (lastStep(), "Connect MOD");
    EXPECT_EQ (p().getXyPadTarget (11, 3), reso);
    EXPECT_EQ (p().getModDepth (11, cutoff), 0.0f);
    EXPECT_EQ (p().getModDepth (11, reso), 1.0f);
    // A routing another edge of the slot still uses stays.
    m.onSetXyPadTarget (11, 0, reso);
    m.onSetXyPadTarget (11, 0, cutoff);
    EXPECT_EQ (p().getModDepth (11, reso), 1.0f);   // edge D still routes to it
    EXPECT_EQ (p().getModDepth (11, cutoff), 1.0f);
    m.onSetXyPadTarget (11, 0, -1);
    EXPECT_EQ (p().getModDepth (11, cutoff), 0.0f);
    // An unknown target changes nothing.
    const int before = undoSteps();
    m.onSetXyPadTarget (11, 3, fenkmodtargets::targetCount);
    EXPECT_EQ (p().getXyPadTarget (11, 3), reso);

    // Disconnect: edge free, routing gone, ASSIGN mode of the slot off.
    c.toggleAssignMode (11);
    c.modView.xySelectedSource = 3;
    m.onSetXyPadTarget (11, 3, -1);
    EXPECT_EQ (lastStep(), "Disconnect MOD");
    EXPECT_EQ (p().getXyPadTarget (11, 3), -1);
    EXPECT_EQ (p().getModDepth (11, reso), 0.0f);
    EXPECT_EQ (c.modView.assignModSlot, -1);
    EXPECT_EQ (c.modView.xySelectedSource, -1);
    EXPECT_EQ (undoSteps(), before + 1);
    // A free edge has nothing to disconnect.
    m.onSetXyPadTarget (11, 3, -1);
    EXPECT_EQ (undoSteps(), before + 1);
    // The stored trees hold the state.
    const auto pads = p().parameters.state.getChildWithName ("modXyPads");
    EXPECT_TRUE (pads.isValid());
}

TEST_F (EditorWindows, ShowingASlotOpensTheModulationSectionAndEditShapeOpensTheSlotsEditor)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    auto& c = content();
    FenkModMatrix m;
    c.wireModMatrixCallbacks (m);
    c.setSectionCollapsed (fenkeditorsections::modulation, true);
    p().setModSlotActive (3, true, nullptr);
    p().setModSlotActive (8, false, nullptr);

    m.onOpenInModDrawer (8);   // inactive: nothing
    EXPECT_TRUE (c.sectionView.sectionCollapsed[fenkeditorsections::modulation]);
    m.onOpenInModDrawer (3);
    EXPECT_FALSE (c.sectionView.sectionCollapsed[fenkeditorsections::modulation]);
    EXPECT_FALSE ((bool) p().parameters.state.getProperty ("lfoCollapsed", true));
    EXPECT_EQ (p().userSettings.getInt ("lfoCollapsed", 1), 0);
    EXPECT_EQ (c.modView.focusedModSlot, 3);
    EXPECT_EQ (c.getHeight(), c.computeContentHeight());

    // EDIT SHAPE: MSEG opens its MSEG editor, STEP the sequence editor on it.
    p().setModSlotSource (3, talven::sourceMseg);
    m.onEditModShape (3);
    ASSERT_NE (c.drawEditorWindows, nullptr);
    EXPECT_TRUE (c.drawEditorWindows->mseg != nullptr && c.drawEditorWindows->mseg->isVisible());
    c.closeDrawEditors();
    makeStepSlot (6);
    c.focusModSlot (0);
    m.onEditModShape (6);
    EXPECT_EQ (c.modView.focusedModSlot, 6);
    ASSERT_TRUE (pumpUntil ([&] { return c.isSequenceEditorShowing(); }));
    EXPECT_EQ (c.sequenceEditor->content.slot, 6);
    // An LFO slot is selected in the drawer only while the matrix shows.
    p().setModSlotSource (3, talven::sourceLfo);
    m.onEditModShape (3);
    EXPECT_EQ (c.modView.focusedModSlot, 6);
    c.openModMatrix();
    ASSERT_TRUE (pumpUntil ([&] { return c.isModMatrixShowing(); }));
    m.onEditModShape (3);
    EXPECT_EQ (c.modView.focusedModSlot, 3);
}

// The pattern window's lane locks are clickable in both states, as the
// section headers' locks are: an open lock reads as a control against the
// face under it (3:1, 4.5:1 under HIGH CONTRAST) and a locked one stands
// apart from it (1.5:1 between the two inks, and lit). Measured from the
// pixels of the window opened from the editor, in every look: the ink is the
// pixel that differs most from the same window painted without the lock.
TEST_F (EditorWindows, PatternWindowLaneLocksReadAsControlsAndApartInEveryLook)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    fenkeditortest::PlainPaletteAfter reset;
    auto& c = content();
    c.openPatternWindow();
    ASSERT_TRUE (pumpUntil ([&] { return c.isPatternWindowShowing(); }));
    auto& w = c.patternWindow->content;

    for (const auto& look : fenkeditortest::everyEditorLook)
    {
        fenkeditortest::showLook (c, look);
        if (look.skin == 1)
        {
            // The window shows the field only once it has a frame.
            ASSERT_TRUE (pumpUntil ([&] { return c.carapaceField != nullptr && *c.carapaceField != nullptr
                                                 && (*c.carapaceField)->hasFrame; }, 30000));
            ASSERT_TRUE (pumpUntil ([&] { return fenkcarapace::isSkinActiveFor (&w); }));
        }
        w.followContrastSwitch();
        pumpFor (60);
        const double floor = look.highContrast ? 4.5 : 3.0;
        for (int lane : { 1, 4 })
        {
            const auto lock = w.laneLockRects[(size_t) lane];
            ASSERT_FALSE (lock.isEmpty()) << lane;
            auto inkAndFace = [&] (bool locked) {
                fenkpat::setLaneLocked (w.editPattern, w.editLanes, lane, locked);
                const auto shown = w.createComponentSnapshot (lock, true, 1.0f);
                w.laneLockRects[(size_t) lane] = {};
                const auto bare = w.createComponentSnapshot (lock, true, 1.0f);
                w.laneLockRects[(size_t) lane] = lock;
                auto ink = shown.getPixelAt (0, 0), face = bare.getPixelAt (0, 0);
                for (int y = 0; y < shown.getHeight(); ++y)
                    for (int x = 0; x < shown.getWidth(); ++x)
                        if (fenklegible::contrastRatio (shown.getPixelAt (x, y), bare.getPixelAt (x, y))
                            > fenklegible::contrastRatio (ink, face))
                        {
                            ink = shown.getPixelAt (x, y);
                            face = bare.getPixelAt (x, y);
                        }
                return std::make_pair (ink, face);
            };
            const auto [open, openFace] = inkAndFace (false);
            const auto [closed, closedFace] = inkAndFace (true);
            fenkpat::setLaneLocked (w.editPattern, w.editLanes, lane, false);
            const auto where = juce::String (look.name) + " lane " + juce::String (lane);
            EXPECT_GE (fenklegible::contrastRatio (open, openFace), floor)
                << where << " open #" << open.toDisplayString (false) << " on #" << openFace.toDisplayString (false);
            EXPECT_GE (fenklegible::contrastRatio (closed, closedFace), floor)
                << where << " locked #" << closed.toDisplayString (false) << " on #" << closedFace.toDisplayString (false);
            EXPECT_GE (fenklegible::contrastRatio (closed, open), 1.5)
                << where << " locked #" << closed.toDisplayString (false) << " open #" << open.toDisplayString (false);
            EXPECT_GT (closed.getSaturation(), open.getSaturation() + 0.3f) << where << ": the locked one is lit";
        }
    }
    c.settingsFlags.highContrast = false;
    c.setSkin (0);
}

//==============================================================================
// MOD drawer handlers that the windows complete

TEST_F (EditorWindows, FuncReseedsTheSlotsConditionStateTheSameWayEachTimeAndProcOneNoneClearsProcTwo)
{
    auto& c = content();
    auto& pr = p();
    const int s = 5;
    auto& m = c.modSlots[(size_t) s];
    const juce::uint32 seeded = 0x9E3779B9u + (juce::uint32) s * 0x2545F491u;
    for (int pass = 0; pass < 2; ++pass)
    {
        pr.modEngine.comparatorStates[0][(size_t) s].rngState = 12345u;   // the generator ran on
        m.funcBox.setSelectedId (pass == 0 ? 2 : 3, juce::sendNotificationSync);
        pr.applyModResetRequests();
        EXPECT_EQ (pr.modEngine.comparatorStates[0][(size_t) s].rngState, seeded) << pass;
        EXPECT_EQ (lastStep(), "Set MOD 6 Func");
    }

    m.proc1Box.setSelectedId (4, juce::sendNotificationSync);
    m.proc2Box.setSelectedId (5, juce::sendNotificationSync);
    ASSERT_EQ (pr.getModSlotProc (s, 1), 4);
    m.proc1Box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (lastStep(), "Set MOD 6 PROC 1");
    EXPECT_EQ (pr.getModSlotProc (s, 0), 0);
    EXPECT_EQ (pr.getModSlotProc (s, 1), 0);
    EXPECT_EQ (m.proc2Box.getSelectedItemIndex(), 0);   // the drawer shows it
}
} // namespace
