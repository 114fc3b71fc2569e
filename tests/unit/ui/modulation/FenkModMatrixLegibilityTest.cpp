// The MOD MATRIX in the fonts at hand: the title reads as two words, the
// toolbar shrinks its texts to keep one row before it wraps, the texts of target rows,
// X/Y PAD ports and the inspector stay in their frames and off the ports and
// wire ends, and the minimap's view frame stays inside the minimap.
#include "FenkModMatrixTestSupport.h"

#include "support/FenkUiAudit.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkTextFit.h"

#include <iostream>

using namespace fenkmatrixtest;

namespace
{
struct MatrixLegibility : MatrixFixture
{
    // The program's look and slot colours, as the editor gives them.
    FenkLookAndFeel look;
    void SetUp() override
    {
        MatrixFixture::SetUp();
        const juce::Colour bright[] = { juce::Colour (0xFFCF70FF), juce::Colour (0xFF3CC8F0), juce::Colour (0xFFF0A040) };
        for (size_t i = 0; i < colours.size(); ++i)
            colours[i] = bright[i % 3];
        matrix.setLookAndFeel (&look);
        matrix.setSize (1100, 700);
    }
    void TearDown() override { matrix.setLookAndFeel (nullptr); }

    // STEP, LFO and X/Y PAD sources into the filter, one wire from the X/Y PAD.
    void buildGraph()
    {
        activate (1, talven::sourceLfo);
        activate (2, talven::sourceXyPad);
        route (0, "cutoff", 0.5f);
        route (1, "cutoff", -0.3f);
        route (1, "resonance", 0.7f);
        processor.setXyPadTarget (2, 0, target ("resonance"));
        sync();
        matrix.fitView();
    }
    std::vector<fenkuiaudit::Finding> audit (const char* name)
    {
        fenkuiaudit::Options o;
        o.window = name;
        return fenkuiaudit::auditWindow (matrix, o);
    }
};

TEST_F (MatrixLegibility, TheTitleReadsModThenMatrixWithABlankBetween)
{
    const auto runs = fenkuiaudit::paintedRuns (matrix);
    const fenkuiaudit::PaintedRun *mod = nullptr, *word = nullptr;
    for (auto& r : runs)
    {
        if (r.text == "MOD" && mod == nullptr)
            mod = &r;
        if (r.text == "MATRIX" && word == nullptr)
            word = &r;
    }
    ASSERT_NE (mod, nullptr);
    ASSERT_NE (word, nullptr);
    const float blank = fenkUiFontFor (&matrix, 11.0f).getStringWidthFloat (" ");
    EXPECT_GE (word->ink.getX() - mod->ink.getRight(), 0.5f * blank);
    EXPECT_NEAR (word->ink.getCentreY(), mod->ink.getCentreY(), 1.0f);
}

TEST_F (MatrixLegibility, TheToolbarShrinksItsTextsToKeepOneRowBeforeItWraps)
{
    matrix.toolbarFontHeight = 10.0f;
    const int at10 = matrix.toolbarOneRowWidth();
    matrix.toolbarFontHeight = 8.0f;
    const int at8 = matrix.toolbarOneRowWidth();
    std::cout << "toolbar on one row: " << at10 << " px at 10 px, " << at8 << " px at 8 px" << std::endl;
    ASSERT_LT (at8, at10);

    // Between the two: one row, at a size below 10 and not below 8.
    matrix.setSize ((at8 + at10) / 2 + 16, 700);
    EXPECT_EQ (matrix.toolbarRows, 1);
    EXPECT_LT (matrix.toolbarFontHeight, 10.0f);
    EXPECT_GE (matrix.toolbarFontHeight, 8.0f);
    EXPECT_EQ (matrix.closeButton.getY(), 3);
    EXPECT_EQ (matrix.closeButton.getRight(), matrix.getWidth() - 8);
    // Every button's text fits it in the font it is drawn with.
    auto findings = audit ("matrix toolbar at a smaller size");
    EXPECT_TRUE (findings.empty()) << fenkuiaudit::describe (findings);

    // Where even 8 px does not keep one row (the default 1100 px among
    // them), the texts stay at 10 px and the toolbar wraps as laid out.
    for (int width : { 1100, 640 })
    {
        matrix.setSize (width, 700);
        EXPECT_GT (matrix.toolbarRows, 1) << width;
        EXPECT_FLOAT_EQ (matrix.toolbarFontHeight, 10.0f) << width;
        findings = audit ("matrix toolbar wrapped");
        EXPECT_TRUE (findings.empty()) << fenkuiaudit::describe (findings);
    }
    // Wide enough at 10 px: 10 px on one row.
    matrix.setSize (at10 + 16, 700);
    EXPECT_EQ (matrix.toolbarRows, 1);
    EXPECT_FLOAT_EQ (matrix.toolbarFontHeight, 10.0f);
}

TEST_F (MatrixLegibility, NodeTextsStayInTheirFramesAndOffPortsInBothModes)
{
    buildGraph();
    for (bool textOnly : { false, true })
    {
        SCOPED_TRACE (textOnly ? "TEXT ONLY" : "knobs");
        matrix.textOnly = textOnly;
        matrix.repaint();
        const auto findings = audit (textOnly ? "matrix text only" : "matrix");
        EXPECT_TRUE (findings.empty()) << fenkuiaudit::describe (findings);
    }
}

TEST_F (MatrixLegibility, TargetRowTextsSitBetweenTheSocketAndTheFarSideOfTheFrame)
{
    buildGraph();
    ASSERT_FALSE (matrix.targetNodes.empty());
    for (bool textOnly : { false, true })
    {
        matrix.textOnly = textOnly;
        for (auto& node : matrix.targetNodes)
            for (float x : { 400.0f, -400.0f })   // a right-hand and a left-hand node
            {
                node.position.x = x;
                const bool right = x + node.width / 2.0f >= 75.0f;
                const float kx = right ? x + 44.0f : x + node.width - 44.0f;
                for (const auto& row : node.rows)
                {
                    const auto box = matrix.rowTextBox (node, row, node.position.y + row.centreY - 8.0f, 12.0f);
                    EXPECT_GE (box.getX(), x + 10.0f);
                    EXPECT_LE (box.getRight(), x + node.width - 10.0f);
                    const float clearance = (textOnly ? 0.0f : row.halfHeight) + 14.0f;
                    if (right)
                        EXPECT_GE (box.getX(), kx + clearance);
                    else
                        EXPECT_LE (box.getRight(), kx - clearance);
                }
            }
    }
}

TEST_F (MatrixLegibility, XyPadLettersSitBetweenTheirPortsAndTheCard)
{
    buildGraph();
    const auto& node = matrix.sourceNodes[2];
    const juce::Rectangle<float> card (node.position.x + 41.0f, node.position.y, 68.0f, 64.0f);
    for (int r = 0; r < 4; ++r)
        for (float side : { -1.0f, 1.0f })
        {
            const auto box = FenkModMatrix::xyPortLetterBox (node.position, r, side);
            const float portX = node.position.x + 75.0f + 46.0f * side;
            if (side < 0.0f)
            {
                EXPECT_GE (box.getX(), portX + 4.15f);
                EXPECT_LE (box.getRight(), card.getX());
            }
            else
            {
                EXPECT_GE (box.getX(), card.getRight());
                EXPECT_LE (box.getRight(), portX - 4.15f);
            }
            // The letter is drawn at its size or smaller, never squashed.
            const auto fitted = fenkFitText ("D", fenkUiFontFor (&matrix, 8.0f), box.getWidth());
            EXPECT_FALSE (fitted.shortened);
        }
}

TEST_F (MatrixLegibility, TheInspectorsControlsAndLabelsDoNotTouch)
{
    buildGraph();
    for (int slot : { 0, 1, 2 })
    {
        SCOPED_TRACE (slot);
        matrix.selection.kind = 1;
        matrix.selection.index = slot;
        matrix.resized();
        const auto findings = audit ("matrix inspector");
        EXPECT_TRUE (findings.empty()) << fenkuiaudit::describe (findings);
    }
}

TEST_F (MatrixLegibility, TheMinimapFrameStaysInsideTheMinimap)
{
    buildGraph();
    const auto box = matrix.minimapBox();
    // Zoomed out far: the view shows much more than the content.
    matrix.zoom = 0.2f;
    matrix.panX = 500.0f;
    matrix.panY = 300.0f;
    auto frame = matrix.minimapViewFrame();
    EXPECT_FALSE (frame.isEmpty());
    EXPECT_TRUE (box.contains (frame)) << frame.toString() << " in " << box.toString();
    // Fitted: the frame is the view's own.
    matrix.fitView();
    frame = matrix.minimapViewFrame();
    EXPECT_TRUE (box.contains (frame));
}
TEST_F (MatrixLegibility, AFittedViewRefitsAsTheWindowIsResizedAndAMovedOneStays)
{
    buildGraph();
    matrix.setSize (1100, 700);
    matrix.fitView();
    const float fitted = matrix.zoom;
    matrix.setSize (700, 450);   // smaller: the content is framed again
    EXPECT_LT (matrix.zoom, fitted);
    const auto b = matrix.contentBounds();
    const auto topLeft = matrix.graphToView (b.getTopLeft()), bottomRight = matrix.graphToView (b.getBottomRight());
    EXPECT_TRUE (matrix.graphArea.contains (topLeft)) << topLeft.toString();
    EXPECT_TRUE (matrix.graphArea.contains (bottomRight)) << bottomRight.toString();

    // Zoomed by the user: a resize keeps the zoom.
    matrix.zoomAt (1.5f, 300.0f, 300.0f);
    matrix.setSize (1000, 650);
    EXPECT_FLOAT_EQ (matrix.zoom, 1.5f);
}
TEST_F (MatrixLegibility, MenusFollowTheEditorsScaleWhenItIsTheLarger)
{
    const auto saved = fenkDialogScale;
    MenuCatcher menus;
    menus.attach (matrix);
    const juce::Rectangle<int> at (300, 200, 1, 1);
    const auto options = juce::PopupMenu::Options().withTargetComponent (&matrix).withTargetScreenArea (at);

    fenkDialogScale = 2.0f;   // the editor at 200 %, the matrix window at 100 %
    juce::PopupMenu menu;
    menu.addItem (1, "ONE");
    matrix.presentMenu (menu, options, [] (int) {});
    ASSERT_TRUE (menus.any());
    auto* target = menus.shown.back().options.getTargetComponent();
    ASSERT_NE (target, nullptr);
    EXPECT_NEAR (juce::Component::getApproximateScaleFactorForComponent (target), 2.0f, 1.0e-4f);
    EXPECT_EQ (menus.shown.back().options.getTargetScreenArea(), at);   // opens where it was asked

    // The window zoomed past the editor: the matrix itself is the target.
    matrix.setTransform (juce::AffineTransform::scale (2.5f));
    matrix.presentMenu (menu, options, [] (int) {});
    EXPECT_EQ (menus.shown.back().options.getTargetComponent(), &matrix);
    matrix.setTransform ({});
    fenkDialogScale = saved;
}
} // namespace
