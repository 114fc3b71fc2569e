// The MOD MATRIX in the fonts at hand: the title reads as two words, the
// toolbar keeps one row by smaller texts and tighter paddings, else wraps with every text whole, the texts of target rows,
// X/Y PAD ports and the inspector stay in their frames and off the ports and
// wire ends, texts outside a selected routing stay readable, and the
// minimap's view frame stays inside the minimap.
#include "FenkModMatrixTestSupport.h"

#include "support/FenkUiAudit.h"
#include "unit/ui/FenkRealWindowSupport.h"
#include "ui/editor/FenkArtCache.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkSkinImages.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkTextFit.h"

#include <algorithm>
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

// Whether every toolbar button sits on the first row, in its order, inside the window.
static void expectOneRowInOrder (FenkModMatrix& matrix)
{
    EXPECT_EQ (matrix.toolbarRows, 1);
    int x = 8 + (int) matrix.titleArea.getWidth();
    for (auto* b : matrix.toolbarButtons())
    {
        if (! b->isVisible())
            continue;
        EXPECT_EQ (b->getY(), 3) << b->getButtonText();
        if (b == &matrix.zoomOutButton)   // the right-hand group, from the right edge
            x = b->getX();
        EXPECT_GE (b->getX(), x) << b->getButtonText();
        x = b->getRight();
    }
    EXPECT_EQ (matrix.closeButton.getRight(), matrix.getWidth() - 8);
    EXPECT_FLOAT_EQ (matrix.graphArea.getY(), 34.0f);
}

// The toolbar buttons whose painted text ends in "...".
static std::vector<juce::TextButton*> cutToolbarButtons (FenkModMatrix& matrix)
{
    const auto runs = fenkuiaudit::paintedRuns (matrix);
    std::vector<juce::TextButton*> cut;
    for (auto* b : matrix.toolbarButtons())
        if (std::any_of (runs.begin(), runs.end(),
                         [b] (const auto& run) { return run.component == b && run.text.endsWith ("..."); }))
            cut.push_back (b);
    return cut;
}

static int paddingOf (FenkModMatrix& matrix, const juce::TextButton* b)
{
    return b == &matrix.zoomOutButton || b == &matrix.zoomInButton ? 16 : 20;
}

TEST_F (MatrixLegibility, TheToolbarKeepsOneRowBySmallerTextsThenTighterPaddingsThenWrapsNeverCutting)
{
    buildGraph();
    matrix.setSize (2400, 700);
    const int at10 = matrix.toolbarOneRowWidth();
    matrix.toolbarFontHeight = 8.0f;
    const int at8 = matrix.toolbarOneRowWidth();
    std::cout << "toolbar on one row as laid out: " << at10 << " px at 10 px, " << at8 << " px at 8 px" << std::endl;

    struct Case
    {
        int width;
        bool selected;   // CLEAR HIGHLIGHT shown too
        bool oneRow;     // fits one row by text size and paddings alone
    };
    // 960 is the window at zoom 2 on a 1920 px screen.
    for (const auto c : { Case { at10 + 16, false, true }, Case { (at8 + at10) / 2 + 16, false, true },
                          Case { 1300, false, true }, Case { 1100, false, false }, Case { 1100, true, false },
                          Case { 960, false, false }, Case { 800, true, false }, Case { 640, false, false },
                          Case { 480, false, false } })
    {
        SCOPED_TRACE (juce::String (c.width) + (c.selected ? " px, a node selected" : " px"));
        matrix.selection.kind = c.selected ? 1 : 0;
        matrix.selection.index = c.selected ? 0 : -1;
        matrix.setSize (c.width, 700);
        matrix.resized();
        if (c.oneRow)
            expectOneRowInOrder (matrix);
        else
            EXPECT_GT (matrix.toolbarRows, 1);
        EXPECT_GE (matrix.toolbarFontHeight, 8.0f);

        // Paddings narrowed only at 8 px; wrapped rows at the laid-out 10 px.
        bool narrowed = false;
        for (auto* b : matrix.toolbarButtons())
            if (b->isVisible() && b->getWidth() < matrix.toolbarTextWidth (b->getButtonText(), paddingOf (matrix, b)))
                narrowed = true;
        if (narrowed)
        {
            EXPECT_FLOAT_EQ (matrix.toolbarFontHeight, 8.0f);
        }
        // Every text whole: none ends in "...", each fits its button (a pixel
        // in from either side) in the font it is drawn with, at 100 % and
        // as drawn at 200 %.
        EXPECT_TRUE (cutToolbarButtons (matrix).empty());
        const auto font = fenkUiFontFor (&matrix, matrix.toolbarFontHeight);
        for (auto* b : matrix.toolbarButtons())
            if (b->isVisible())
            {
                EXPECT_LE (font.getStringWidthFloat (b->getButtonText()), (float) b->getWidth() - 2.0f)
                    << b->getButtonText();
                EXPECT_LE (b->getRight(), matrix.getWidth() - 8) << b->getButtonText();
            }
        std::cout << c.width << " px" << (c.selected ? " (a node selected)" : "") << ": " << matrix.toolbarRows
                  << " row(s), texts " << matrix.toolbarFontHeight << " px, paddings "
                  << (narrowed ? "narrowed" : "as laid out") << std::endl;
        const auto findings = audit ("matrix toolbar");
        EXPECT_TRUE (findings.empty()) << fenkuiaudit::describe (findings);
        fenkuiaudit::saveShot (matrix, "matrix-" + juce::String (c.width) + (c.selected ? "-selected" : "") + "-200", 2.0f);
    }
    matrix.selection.clear();
    matrix.resized();

    // Wide enough: 10 px on one row, every button as laid out.
    matrix.setSize (at10 + 16, 700);
    EXPECT_FLOAT_EQ (matrix.toolbarFontHeight, 10.0f);
    for (auto* b : matrix.toolbarButtons())
    {
        if (b->isVisible())
        {
            EXPECT_EQ (b->getWidth(), matrix.toolbarTextWidth (b->getButtonText(), paddingOf (matrix, b)));
        }
    }
}

TEST_F (MatrixLegibility, ToolbarHoverHelpsStayTheButtonsOwnAtEveryWidth)
{
    for (int width : { 960, 640, 2400 })
    {
        matrix.setSize (width, 700);
        EXPECT_EQ (matrix.emptySlotsButton.getTooltip(), "Show every MOD slot, including inactive/empty ones.") << width;
        for (auto& b : matrix.sectionFilterButtons)
            EXPECT_TRUE (b.getTooltip().isEmpty()) << b.getButtonText() << " at " << width;
    }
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

TEST_F (MatrixLegibility, TextsOutsideTheSelectedRoutingStayReadableYetDimmer)
{
    // MOD 1 -> CUTOFF selected: MOD 2 and the X/Y PAD, their chips, DEPTH 0
    // and the rows they drive are drawn outside the focus.
    buildGraph();
    setParam (processor, "lfo3_depth", 0.0f);
    sync();
    const int wire = matrix.findWire (0, -1, target ("cutoff"));
    ASSERT_GE (wire, 0);
    matrix.showInInspector ({ 3, wire, -1, -1 });
    const auto ratioOf = [this] (const juce::String& text) {
        for (const auto& t : fenkuiaudit::paintedTexts (matrix))
            if (t.text == text)
                return fenkuiaudit::contrastRatio (t.backdrop.overlaidWith (t.colour), t.backdrop);
        ADD_FAILURE() << text << " is not painted";
        return 0.0;
    };
    for (bool highContrast : { false, true })
        for (bool textOnly : { false, true })
        {
            SCOPED_TRACE (juce::String (highContrast ? "HIGH CONTRAST" : "DEFAULT") + (textOnly ? ", TEXT ONLY" : ""));
            fenkSetHighContrast (highContrast);
            matrix.textOnly = textOnly;
            // Clicked texts at 3:1 in every look, every text at 4.5:1 under HIGH CONTRAST.
            const auto findings = audit ("matrix with a routing selected");
            EXPECT_TRUE (findings.empty()) << fenkuiaudit::describe (findings);
            const double lit = ratioOf (matrix.sourceNodes[0].name), dimmed = ratioOf (matrix.sourceNodes[1].name);
            EXPECT_GE (dimmed, highContrast ? 4.5 : 3.0);
            EXPECT_LT (dimmed, lit / 1.5) << "the focus no longer shows";
        }
    fenkSetHighContrast (false);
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

// The MOD layout with the look's knob art (wider than a knob's cell, drawn
// unclipped about its centre), for the kinds with the most knobs and at the
// window's widths at 100 % and at 200 % on a 1920 px screen.
struct MatrixInspectorKnobs : MatrixLegibility
{
    void SetUp() override
    {
        MatrixLegibility::SetUp();
        look.knobWellImage = fenkArtCache().image ("Fenk_KNOB_WELL.png");
        look.knobFrames = fenkArtCache().knobFrames ("Fenk_KNOB_STRIP.png");
        matrix.flowClock = [] { return 0.0; };
    }
    void selectKind (int type)
    {
        processor.setModSlotSource (1, type);
        sync();
        matrix.showInInspector ({ 1, 1, -1, -1 });
        matrix.refreshInspector();
    }
    static constexpr int kinds[] = { talven::sourceLfo, talven::sourceEnv, talven::sourceFollow, talven::sourceXyPad,
                                     talven::sourceMacro, talven::sourcePlay };
};

TEST_F (MatrixInspectorKnobs, KnobsAsDrawnKeepThePanelsMarginFromItsEdges)
{
    ASSERT_FALSE (look.knobFrames.empty());
    const float art = fenkArtDesignWidth (look.knobFrames.front());
    ASSERT_GT (art, 58.0f) << "the art is no wider than a cell: this test shows nothing";
    buildGraph();
    for (const int width : { 1100, 960 })
        for (const int type : kinds)
        {
            SCOPED_TRACE (juce::String (width) + " px, source type " + juce::String (type));
            matrix.setSize (width, width < 1000 ? 540 : 700);
            selectKind (type);
            // What the knobs paint: the panel with them less the panel without.
            const float scale = width < 1000 ? 2.0f : 1.0f;
            const auto with = matrix.createComponentSnapshot (matrix.getLocalBounds(), true, scale);
            std::vector<juce::Component*> knobs;
            for (auto& c : matrix.inspectorControls)
                if (c->control->isVisible() && dynamic_cast<juce::Slider*> (c->control.get()) != nullptr)
                    knobs.push_back (c->control.get());
            ASSERT_FALSE (knobs.empty());
            for (auto* k : knobs)
                k->setVisible (false);
            const auto without = matrix.createComponentSnapshot (matrix.getLocalBounds(), true, scale);
            for (auto* k : knobs)
                k->setVisible (true);
            const juce::Image::BitmapData a (with, juce::Image::BitmapData::readOnly),
                b (without, juce::Image::BitmapData::readOnly);
            juce::Rectangle<int> drawn;
            for (int y = 0; y < with.getHeight(); ++y)
                for (int x = 0; x < with.getWidth(); ++x)
                    if (a.getPixelColour (x, y) != b.getPixelColour (x, y))
                        drawn = drawn.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : drawn.getUnion ({ x, y, 1, 1 });
            const auto inView = drawn.toFloat() / scale;
            // The panel's other contents (its buttons) keep 12 px from its
            // edges; the knobs as drawn do too, less a pixel of edge blend.
            const auto panel = matrix.inspectorPanel();
            EXPECT_GE (inView.getX(), panel.getX() + 11.0f) << inView.toString();
            EXPECT_LE (inView.getRight(), panel.getRight() - 11.0f) << inView.toString() << " in a " << width << " px window";
        }
}

TEST_F (MatrixInspectorKnobs, ARowOfKnobCaptionsSharesOneSize)
{
    buildGraph();
    for (const bool withArt : { true, false })
        for (const int type : kinds)
        {
            SCOPED_TRACE (juce::String (withArt ? "knob art" : "no knob art") + ", source type " + juce::String (type));
            if (! withArt)
                look.knobFrames.clear();
            selectKind (type);
            std::vector<fenkuiaudit::PaintedText> captions;
            for (const auto& t : fenkuiaudit::paintedTexts (matrix))
                for (const auto& c : matrix.inspectorControls)
                    if (t.component == c->label.get() && c->label->isVisible())
                        captions.push_back (t);
            ASSERT_EQ (captions.size(), matrix.inspectorControls.size());
            for (const auto& c : captions)
            {
                EXPECT_FLOAT_EQ (c.fontHeight, captions.front().fontHeight)
                    << c.text << " beside " << captions.front().text;
                EXPECT_FALSE (c.text.endsWith ("...")) << c.text;
                EXPECT_GE (c.fontHeight, 8.0f) << c.text;
            }
            if (withArt)
            {
                EXPECT_FLOAT_EQ (captions.front().fontHeight, 11.0f) << "the captions shrank though the knobs leave room";
            }
            // Neighbouring captions keep apart.
            for (size_t i = 0; i < captions.size(); ++i)
                for (size_t j = i + 1; j < captions.size(); ++j)
                    EXPECT_FALSE (captions[i].box.intersects (captions[j].box)) << captions[i].text << " / " << captions[j].text;
        }
}

TEST_F (MatrixLegibility, ARowsSourceCountDimsWithItsCaption)
{
    // Two routings into CUTOFF ("2 SOURCES" under it); selecting MOD 3 (the
    // X/Y PAD, which drives RESONANCE only) dims the CUTOFF row.
    buildGraph();
    struct Seen
    {
        double caption = 0.0, count = 0.0;
    };
    const auto seen = [this] {
        Seen out;
        const auto texts = fenkuiaudit::paintedTexts (matrix);
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i].text == "CUTOFF" && i + 1 < texts.size() && texts[i + 1].text == "2 SOURCES")
            {
                const auto ratio = [] (const fenkuiaudit::PaintedText& t) {
                    return fenkuiaudit::contrastRatio (t.backdrop.overlaidWith (t.colour), t.backdrop);
                };
                out.caption = ratio (texts[i]);
                out.count = ratio (texts[i + 1]);
            }
        EXPECT_GT (out.caption, 0.0) << "CUTOFF and its source count are not painted";
        return out;
    };
    for (const bool skinned : { false, true })
        for (const bool highContrast : { false, true })
        {
            SCOPED_TRACE (juce::String (skinned ? "skinned" : "plain") + (highContrast ? ", HIGH CONTRAST" : ""));
            fenkSetHighContrast (highContrast);
            matrix.skinned = skinned;
            matrix.clearSelection();
            const auto lit = seen();
            matrix.showInInspector ({ 1, 2, -1, -1 });
            const auto dimmed = seen();
            const double floor = highContrast ? 4.5 : 3.0;
            EXPECT_GE (dimmed.count, floor - 0.01);
            EXPECT_LE (lit.count, lit.caption) << "the source count is brighter than its caption";
            EXPECT_LE (dimmed.count, dimmed.caption) << "the source count is brighter than its dimmed caption";
            EXPECT_LT (dimmed.count, lit.count / 1.4) << "the source count stays bright while its caption dims";
        }
    fenkSetHighContrast (false);
    matrix.skinned = false;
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
    // Whole, unless that would shrink its texts below the smallest size:
    // then from its top left at the legible zoom.
    if (matrix.zoom > FenkModMatrix::legibleZoom() + 1.0e-4f)
        EXPECT_TRUE (matrix.graphArea.contains (bottomRight)) << bottomRight.toString();
    else
        EXPECT_FLOAT_EQ (matrix.zoom, FenkModMatrix::legibleZoom());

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

TEST_F (MatrixLegibility, TheInspectorsChoiceListsOpenAtTheEditorsScale)
{
    // Wide enough for the toolbar's one row, so that the box sits as high as
    // the list needs at the largest zoom.
    matrix.setSize (1700, 700);
    buildGraph();
    matrix.selection.kind = 1;   // the LFO: its SHAPE box
    matrix.selection.index = 1;
    matrix.resized();
    juce::ComboBox* shape = nullptr;
    for (auto& c : matrix.inspectorControls)
        if (auto* box = dynamic_cast<juce::ComboBox*> (c->control.get()))
            shape = box;
    ASSERT_NE (shape, nullptr);
    const auto saved = fenkDialogScale;
    auto& desktop = juce::Desktop::getInstance();

    struct Case
    {
        float editorScale, windowZoom, expected;
    };
    for (const auto c : { Case { 2.0f, 1.0f, 2.0f }, Case { 2.0f, 1.5f, 2.0f }, Case { 1.0f, 1.0f, 1.0f },
                          Case { 2.0f, 2.5f, 2.5f } })
    {
        SCOPED_TRACE (juce::String (c.editorScale) + " / " + juce::String (c.windowZoom));
        fenkDialogScale = c.editorScale;
        matrix.setTransform (juce::AffineTransform::scale (c.windowZoom));
        const int before = desktop.getNumComponents();
        shape->showPopup();
        ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return desktop.getNumComponents() > before; }, 5000));
        // The list's window is drawn at the larger of the two scales, under the box.
        auto* list = desktop.getComponent (desktop.getNumComponents() - 1);
        EXPECT_NEAR (list->getDesktopScaleFactor(), c.expected * desktop.getGlobalScaleFactor(), 1.0e-3f);
        const auto onScreen = list->getScreenBounds() * list->getDesktopScaleFactor();
        const auto box = shape->getScreenBounds();
        EXPECT_GE (onScreen.getWidth(), box.getWidth() - 2);
        EXPECT_TRUE (onScreen.getY() >= box.getBottom() - 2 || onScreen.getBottom() <= box.getY() + 2)
            << onScreen.toString() << " / " << box.toString();
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return desktop.getNumComponents() == before; }, 5000));
    }
    matrix.setTransform ({});
    fenkDialogScale = saved;
}
} // namespace
