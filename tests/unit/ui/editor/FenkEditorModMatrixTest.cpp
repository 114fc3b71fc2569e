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
    auto& editor = makeEditor();
    editor.setVisible (true);
    fenkeditortest::addEditorToDesktop (editor);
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
    editor.removeFromDesktop();
}
} // namespace
