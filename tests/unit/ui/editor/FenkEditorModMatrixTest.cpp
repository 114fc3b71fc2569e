// The editor's MOD MATRIX window: a real floating window, built once, placed
// and shown on every open, closed by the matrix's own close.
#include "FenkEditorTestSupport.h"
#include "state/FenkModTargetTable.h"
#include "unit/ui/FenkRealWindowSupport.h"

namespace
{
using fenkuitest::pumpUntil;

struct EditorModMatrix : ::testing::Test, fenkeditortest::EditorFixture
{
};

TEST_F (EditorModMatrix, OpensOnceAndClosesThroughTheMatrix)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    auto& opened = makeEditor();
    opened.setVisible (true);
    fenkeditortest::addEditorToDesktop (opened);
    auto& c = content();
    std::vector<bool> shown;
    c.onModMatrixShownChanged = [&shown] (bool s) { shown.push_back (s); };
    processor->setModDepth (0, modTargetIndexOf ("cutoff"), 0.5f);

    c.openModMatrix();
    ASSERT_NE (c.modMatrixWindow, nullptr);
    auto* window = c.modMatrixWindow.get();
    ASSERT_TRUE (pumpUntil ([&] { return window->isShowing(); }));
    EXPECT_TRUE (c.isModMatrixShowing());
    EXPECT_EQ (window->getWindowKey(), "modMatrix");
    auto& matrix = window->content;
    EXPECT_EQ (matrix.processor, processor.get());
    EXPECT_EQ (matrix.wires.size(), 1u);
    EXPECT_EQ (&matrix.getLookAndFeel(), &c.mainLookAndFeel);
    EXPECT_GE (matrix.getWidth(), 640);

    c.closeModMatrix();
    EXPECT_FALSE (c.isModMatrixShowing());
    EXPECT_TRUE (processor->parameters.state.getChildWithName ("modMatrixLayout").isValid());

    c.openModMatrix();
    EXPECT_EQ (c.modMatrixWindow.get(), window);   // kept, not rebuilt
    EXPECT_TRUE (pumpUntil ([&] { return window->isShowing(); }));
    EXPECT_EQ (shown, (std::vector<bool> { true, false, true }));

    // Renaming from the matrix is one named undo step.
    processor->undoManager.clearUndoHistory();
    matrix.onRenameMod (2, "WOBBLE");
    EXPECT_EQ (processor->getModSlotName (2), "WOBBLE");
    EXPECT_EQ (processor->undoManager.getUndoDescription(), "Rename MOD 3");
    c.closeModMatrix();
    opened.removeFromDesktop();
}
// Shift + click on a routed knob's face picks that routing on the main
// overlay: the showing MOD MATRIX selects its wire and pans it into view;
// without a showing matrix nothing opens or changes.
TEST_F (EditorModMatrix, AShiftClickOnARoutedKnobSelectsItsWireInTheShowingMatrix)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    makeProcessor();
    processor->parameters.state.setProperty ("filterCollapsed", false, nullptr);
    auto& opened = makeEditor();
    opened.setVisible (true);
    fenkeditortest::addEditorToDesktop (opened);
    ASSERT_TRUE (pumpUntil ([&] { return opened.isShowing(); }));
    auto& c = content();
    const int cutoff = modTargetIndexOf ("cutoff"), resonance = modTargetIndexOf ("resonance");
    processor->setModDepth (0, resonance, 0.5f);
    processor->setModDepth (0, cutoff, -0.25f);
    processor->saveModRoutingsToState (nullptr);
    c.resized();

    const FenkModOverlay::ModTarget* knob = nullptr;
    ASSERT_TRUE (pumpUntil ([&] {
        for (const auto& t : c.modOverlay.getTargets())
            if (t.target == cutoff && ! t.isRect)
                knob = &t;
        return knob != nullptr;
    }));
    const auto face = knob->bounds.getCentre().toFloat();
    const auto shiftClick = [&] {
        const juce::ModifierKeys shift (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
        c.modOverlay.mouseDown (fenkeditortest::mouseEvent (c.modOverlay, face, shift));
        c.modOverlay.mouseUp (fenkeditortest::mouseEvent (c.modOverlay, face, juce::ModifierKeys::shiftModifier));
    };

    shiftClick();   // no matrix yet: none is made
    EXPECT_EQ (c.modMatrixWindow, nullptr);
    EXPECT_FLOAT_EQ (processor->getModDepth (0, cutoff), -0.25f);

    c.openModMatrix();
    ASSERT_TRUE (pumpUntil ([&] { return c.isModMatrixShowing(); }));
    auto& m = c.modMatrixWindow->content;
    const int wire = m.findWire (0, -1, cutoff);
    ASSERT_GE (wire, 0);
    m.showInInspector ({ 3, m.findWire (0, -1, resonance), -1, -1 });
    m.panX = -40000.0f;   // everything far out of view
    m.hoveredBadgeWire = 0;

    shiftClick();
    EXPECT_EQ (m.selection.kind, 3);
    EXPECT_EQ (m.selection.index, wire);
    EXPECT_EQ (m.hoveredBadgeWire, -1);
    const auto ends = m.wireEndpoints (m.wires[(size_t) wire], wire);
    ASSERT_TRUE (ends.has_value());
    EXPECT_TRUE (m.graphArea.contains (m.graphToView ((ends->start + ends->end) / 2.0f)));
    EXPECT_FLOAT_EQ (processor->getModDepth (0, cutoff), -0.25f);   // a pick, not a depth change
    // FENK_SHOT_DIR=dir keeps a picture of the matrix with the picked wire.
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("FENK_SHOT_DIR", {}); dir.isNotEmpty())
    {
        auto shot = m.createComponentSnapshot (m.getLocalBounds());
        juce::FileOutputStream out (juce::File (dir).getChildFile ("matrix-routing-picked.png"));
        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream (shot, out);
    }

    // A routing the graph does not hold selects nothing new.
    EXPECT_FALSE (m.revealRouting (3, cutoff));
    EXPECT_EQ (m.selection.index, wire);

    // A hidden matrix is left alone.
    c.closeModMatrix();
    m.showInInspector ({});
    shiftClick();
    EXPECT_EQ (m.selection.kind, 0);
    opened.removeFromDesktop();
}
} // namespace
