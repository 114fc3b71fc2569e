// MOD MATRIX geometry, hit tests and view navigation.
#include "FenkModMatrixTestSupport.h"

using namespace fenkmatrixtest;

namespace
{
struct Geometry : MatrixFixture
{
    // Slots 1 to 3 are LFOs; slot 0 (at the top) modulates slot 3's RATE and
    // slot 1 (at senderY) its DEPTH. Slot 3 is at 500.
    void routeIntoSlotThree (float senderY)
    {
        for (int s : { 1, 2, 3 })
            activate (s, talven::sourceLfo);
        route (0, "lfo4_rate", 0.5f);
        route (1, "lfo4_depth", 0.5f);
        matrix.nodePositions["s0"] = { 0.0f, 0.0f };
        matrix.nodePositions["s1"] = { 0.0f, senderY };
        matrix.nodePositions["s3"] = { 10.0f, 500.0f };
    }
};

// The two control points of a path made of one move and one cubic.
std::pair<juce::Point<float>, juce::Point<float>> controlPoints (const juce::Path& path)
{
    juce::Path::Iterator it (path);
    while (it.next())
        if (it.elementType == juce::Path::Iterator::cubicTo)
            return { { it.x1, it.y1 }, { it.x2, it.y2 } };
    ADD_FAILURE() << "no cubic";
    return {};
}

TEST_F (Geometry, InputPortsSpreadAlongTheEdgeTheSenderIsOn)
{
    routeIntoSlotThree (200.0f);
    sync();
    ASSERT_EQ (matrix.sourceNodes[3].inputs.size(), 2u);
    EXPECT_EQ (matrix.inputEdgeOf (3, 0), 'T');
    const auto rate = matrix.inputPortPoint (3, "RATE"), depth = matrix.inputPortPoint (3, "DEPTH");
    EXPECT_EQ (rate, juce::Point<float> (10.0f + 75.0f - 17.0f, 500.0f));
    EXPECT_EQ (depth, juce::Point<float> (10.0f + 75.0f + 17.0f, 500.0f));

    // A sender below the receiver arrives on the bottom edge, alone there.
    matrix.nodePositions["s1"] = { 0.0f, 900.0f };
    sync();
    EXPECT_EQ (matrix.inputEdgeOf (3, 1), 'B');
    EXPECT_EQ (matrix.inputPortPoint (3, "DEPTH"), juce::Point<float> (85.0f, 564.0f));
    EXPECT_EQ (matrix.inputPortPoint (3, "RATE"), juce::Point<float> (85.0f, 500.0f));

    // The control wire ends at that port, entering from below.
    const int w = matrix.findWire (1, -1, target ("lfo4_depth"));
    ASSERT_GE (w, 0);
    const auto ends = matrix.wireEndpoints (matrix.wires[(size_t) w], w);
    ASSERT_TRUE (ends.has_value());
    EXPECT_EQ (ends->endEdge, 'B');
    EXPECT_EQ (ends->side, 'R');
    EXPECT_EQ (ends->start, juce::Point<float> (0.0f + 75.0f + 38.0f, 900.0f + 32.0f));
    EXPECT_EQ (ends->end, juce::Point<float> (85.0f, 564.0f));
}

TEST_F (Geometry, WireCurvesBendByHalfTheirRunAtLeastSixty)
{
    struct Case
    {
        float dx, d;
    };
    for (const auto& c : { Case { 50.0f, 60.0f }, Case { 300.0f, 150.0f }, Case { -300.0f, 150.0f } })
    {
        const juce::Point<float> a (10.0f, 20.0f), b (10.0f + c.dx, 80.0f);
        const char side = c.dx >= 0 ? 'R' : 'L';
        const float s = side == 'R' ? 1.0f : -1.0f;
        const auto [c1, c2] = controlPoints (FenkModMatrix::buildWirePath (a, b, 'N', side));
        EXPECT_EQ (c1, juce::Point<float> (a.x + c.d * s, a.y)) << c.dx;
        EXPECT_EQ (c2, juce::Point<float> (b.x - c.d * s, b.y)) << c.dx;
    }
    const auto [t1, t2] = controlPoints (FenkModMatrix::buildWirePath ({ 0, 0 }, { 50, 300 }, 'T', 'L'));
    EXPECT_EQ (t1, juce::Point<float> (-90.0f, 0.0f));
    EXPECT_EQ (t2, juce::Point<float> (50.0f, 220.0f));
    const auto [b1, b2] = controlPoints (FenkModMatrix::buildWirePath ({ 0, 0 }, { 50, 300 }, 'B', 'R'));
    EXPECT_EQ (b1, juce::Point<float> (90.0f, 0.0f));
    EXPECT_EQ (b2, juce::Point<float> (50.0f, 380.0f));
}

TEST_F (Geometry, WiresEndBeforeTheRowSocket)
{
    activate (1, talven::sourceLfo);
    route (0, "cutoff", 0.5f);
    route (1, "cutoff", 0.5f);
    sync();
    const auto* filt = node ("FILTER");
    ASSERT_NE (filt, nullptr);
    ASSERT_EQ (filt->side, 'R');
    const float socketX = filt->position.x + 44.0f;
    const float socketY = filt->position.y + filt->rows[0].centreY;
    const auto endOf = [this] (int wire) {
        const auto ends = matrix.wireEndpoints (matrix.wires[(size_t) wire], wire);
        EXPECT_TRUE (ends.has_value());
        return ends ? ends->end : juce::Point<float>();
    };
    EXPECT_EQ (endOf (0), juce::Point<float> (socketX - 17.5f, socketY));
    EXPECT_EQ (endOf (1), juce::Point<float> (socketX - 21.5f, socketY));
    matrix.textOnly = true;
    EXPECT_EQ (endOf (0), juce::Point<float> (socketX - 14.0f, socketY));
    EXPECT_EQ (endOf (1), juce::Point<float> (socketX - 14.0f, socketY));

    // A node in the left column has its sockets near its right edge and the
    // wires leave the source on the left.
    route (0, "pitch", 0.5f);   // CONTROLS takes the right column first now
    matrix.nodePositions.clear();
    sync();
    const auto* left = node ("FILTER");
    ASSERT_EQ (left->side, 'L');
    const int w = matrix.findWire (0, -1, target ("cutoff"));
    const auto ends = matrix.wireEndpoints (matrix.wires[(size_t) w], w);
    ASSERT_TRUE (ends.has_value());
    EXPECT_EQ (ends->side, 'L');
    EXPECT_FLOAT_EQ (ends->end.x, left->position.x + 210.0f - 44.0f + 14.0f);
}

TEST_F (Geometry, HitTestsFindNodesPortsRowsAndWires)
{
    route (0, "cutoff", 0.5f);
    matrix.nodePositions["s0"] = { 0.0f, 0.0f };
    matrix.nodePositions["s4"] = { 0.0f, 4000.0f };
    sync();
    EXPECT_EQ (matrix.sourceNodeAt ({ 1.0f, -26.0f }), 0);
    EXPECT_EQ (matrix.sourceNodeAt ({ 150.0f, 10.0f }), -1);   // right edge is outside
    EXPECT_EQ (matrix.hitSourcePort ({ 75.0f + 38.0f + 6.0f, 32.0f }).first, 0);
    EXPECT_EQ (matrix.hitSourcePort ({ 75.0f + 38.0f + 8.0f, 32.0f }).first, -1);

    // An empty slot shown by EMPTY SLOTS is hit as a node but has no ports.
    matrix.showEmpty = true;
    matrix.autoLayout();
    EXPECT_EQ (matrix.sourceNodeAt ({ 10.0f, 4010.0f }), 4);
    EXPECT_EQ (matrix.hitSourcePort ({ 113.0f, 4032.0f }).first, -1);
    matrix.showEmpty = false;
    matrix.autoLayout();
    EXPECT_EQ (matrix.sourceNodeAt ({ 10.0f, 4010.0f }), -1);

    const auto* filt = node ("FILTER");
    ASSERT_NE (filt, nullptr);
    const juce::Point<float> socket (filt->position.x + 44.0f, filt->position.y + filt->rows[0].centreY);
    EXPECT_EQ (matrix.targetRowAt (socket + juce::Point<float> (0.0f, 21.0f)), std::make_pair (0, 0));
    EXPECT_EQ (matrix.targetRowAt (socket + juce::Point<float> (0.0f, 22.0f)).first, -1);

    const auto ends = matrix.wireEndpoints (matrix.wires[0], 0);
    ASSERT_TRUE (ends.has_value());
    const auto mid = FenkModMatrix::buildWirePath (ends->start, ends->end, 'N', ends->side).getPointAlongPath (40.0f);
    EXPECT_EQ (matrix.wireAt (mid + juce::Point<float> (0.0f, 5.0f)), 0);
    EXPECT_EQ (matrix.wireAt (mid + juce::Point<float> (0.0f, 40.0f)), -1);
    EXPECT_EQ (matrix.hitWireBadge (FenkModMatrix::wireBadgePoint (*ends)), 0);
    matrix.layerTargets = false;
    EXPECT_EQ (matrix.wireAt (mid), -1);
    EXPECT_EQ (matrix.hitWireBadge (FenkModMatrix::wireBadgePoint (*ends)), -1);
}

TEST_F (Geometry, DepthZeroLabelSitsUnderTheNode)
{
    sync();
    setParam (processor, "lfo1_depth", 0.5f);
    EXPECT_TRUE (matrix.depthZeroLabelArea (0).isEmpty());
    setParam (processor, "lfo1_depth", 0.0f);
    const auto p = matrix.sourceNodes[0].position;
    EXPECT_EQ (matrix.depthZeroLabelArea (0), juce::Rectangle<float> (p.x, p.y + 64.0f + 2.0f + 14.0f + 12.0f + 2.0f, 150.0f, 12.0f));
    EXPECT_TRUE (matrix.depthZeroLabelArea (5).isEmpty());   // inactive
}

//==============================================================================
using ViewFit = MatrixFixture;

TEST_F (ViewFit, AnEmptyGraphFramesTheDefaultSquare)
{
    processor.setModSlotActive (0, false, nullptr);
    matrix.resized();
    sync();
    EXPECT_EQ (matrix.contentBounds(), juce::Rectangle<float> (-100.0f, -100.0f, 200.0f, 200.0f));
    matrix.fitView();
    // The graph area's height - 80 over 200 units is above 2: capped at 2.
    EXPECT_FLOAT_EQ (matrix.zoom, 2.0f);
    EXPECT_FLOAT_EQ (matrix.panX, (1100.0f - 400.0f) / 2.0f + 200.0f);
    EXPECT_FLOAT_EQ (matrix.panY, (matrix.graphArea.getHeight() - 400.0f) / 2.0f + 200.0f);
    // The content's centre lands on the graph area's centre.
    EXPECT_EQ (matrix.graphToView ({ 0.0f, 0.0f }), matrix.graphArea.getCentre());
}

TEST_F (ViewFit, TheFittedZoomStaysBetweenTheLegibleZoomAndTwo)
{
    matrix.setSize (200, 150);   // the margin term never goes below 40
    route (0, "cutoff", 0.5f);
    sync();
    matrix.targetNodes[0].position = { 20000.0f, 9000.0f };
    matrix.fitView();
    EXPECT_FLOAT_EQ (matrix.zoom, FenkModMatrix::legibleZoom());
    EXPECT_TRUE (std::isfinite (matrix.panX) && std::isfinite (matrix.panY));
}

TEST_F (ViewFit, RevealingAWireCentresItOnlyWhenItIsOutOfView)
{
    route (0, "cutoff", 0.5f);
    sync();
    matrix.fitView();
    const float panX = matrix.panX, panY = matrix.panY;
    matrix.panToWire (0);
    EXPECT_FLOAT_EQ (matrix.panX, panX);
    EXPECT_FLOAT_EQ (matrix.panY, panY);

    matrix.panX = 5000.0f;
    matrix.panToWire (0);
    const auto ends = matrix.wireEndpoints (matrix.wires[0], 0);
    ASSERT_TRUE (ends.has_value());
    const auto v = matrix.graphToView ((ends->start + ends->end) / 2.0f);
    EXPECT_NEAR (v.x, matrix.graphArea.getCentreX(), 0.01f);
    EXPECT_NEAR (v.y, matrix.graphArea.getCentreY(), 0.01f);
    matrix.panToWire (7);   // no such wire
    matrix.panToWire (-1);

    // A selected wire shows the inspector over the graph's right edge: the
    // wire comes to the middle of what the inspector leaves open.
    matrix.selection = { 3, 0, -1, -1 };
    matrix.panX = 5000.0f;
    matrix.panToWire (0);
    const auto open = matrix.graphArea.withTrimmedRight (matrix.inspectorPanel().getWidth());
    const auto w = matrix.graphToView ((ends->start + ends->end) / 2.0f);
    EXPECT_NEAR (w.x, open.getCentreX(), 0.01f);
    EXPECT_LT (w.x, matrix.inspectorPanel().getX());
}

TEST_F (ViewFit, TheMinimapsCornerCentresTheContentsCorner)
{
    route (0, "cutoff", 0.5f);
    sync();
    const auto box = matrix.minimapBox();
    EXPECT_EQ (box, juce::Rectangle<float> (1100.0f - 190.0f, 700.0f - 120.0f, 180.0f, 110.0f));
    matrix.panFromMinimap (box.getTopLeft() + juce::Point<float> (10.0f, 10.0f));
    const auto v = matrix.graphToView (matrix.contentBounds().getTopLeft());
    EXPECT_NEAR (v.x, matrix.graphArea.getCentreX(), 0.01f);
    EXPECT_NEAR (v.y, matrix.graphArea.getCentreY(), 0.01f);

    // Painting the window with the minimap draws the visible-area frame in the accent.
    const auto image = matrix.createComponentSnapshot (matrix.getLocalBounds(), true, 1.0f);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    int accent = 0;
    for (int y = (int) box.getY(); y < (int) box.getBottom(); ++y)
        for (int x = (int) box.getX(); x < (int) box.getRight(); ++x)
            accent += data.getPixelColour (x, y).getGreen() > 200 && data.getPixelColour (x, y).getBlue() < 150 ? 1 : 0;
    EXPECT_GT (accent, 20);
}

TEST_F (ViewFit, TheRightGroupSharesTheLastRowOnlyWhenItFits)
{
    // The widths follow the installed fonts: derive them the same way, at
    // the toolbar's own 10 px (a window wide enough for one row at 10 px).
    matrix.setSize (2400, 500);
    ASSERT_FLOAT_EQ (matrix.toolbarFontHeight, 10.0f);
    int left = 132 + 4;
    for (auto& b : matrix.sectionFilterButtons)
        left += matrix.toolbarTextWidth (b.getButtonText(), 20) + 4;
    for (auto* b : { &matrix.emptySlotsButton, &matrix.animateButton, &matrix.depthArcsButton, &matrix.textOnlyButton,
                     &matrix.targetsLayerButton, &matrix.controlLayerButton, &matrix.settingsLayerButton })
        left += matrix.toolbarTextWidth (b->getButtonText(), 20) + 4;
    const int right = matrix.toolbarTextWidth ("-", 16) + 44 + matrix.toolbarTextWidth ("+", 16)
                    + matrix.toolbarTextWidth ("FIT", 20) + matrix.toolbarTextWidth ("AUTO LAYOUT", 20)
                    + matrix.toolbarTextWidth ("CLOSE", 20) + 6 * 4;
    // Everything on one row at the laid-out widths.
    matrix.setSize (left + right + 16 + 8, 500);
    EXPECT_EQ (matrix.toolbarRows, 1);
    EXPECT_FLOAT_EQ (matrix.toolbarFontHeight, 10.0f);
    EXPECT_EQ (matrix.closeButton.getY(), 3);

    // Too narrow for one row however fitted: 10 px, and the right group
    // shares the last row of the flow exactly when it fits there.
    for (int width : { 640, 700, 760, 820 })
    {
        SCOPED_TRACE (width);
        matrix.setSize (width, 500);
        ASSERT_FLOAT_EQ (matrix.toolbarFontHeight, 10.0f);
        ASSERT_GT (matrix.toolbarRows, 1);
        const int lastRowTop = 34 * (matrix.toolbarRows - 1) + 3;
        int lastSum = 0, n = 0;
        for (auto* b : matrix.toolbarButtons())
            if (b->isVisible() && b->getY() == lastRowTop && b->getX() < matrix.zoomOutButton.getX()
                && b != &matrix.zoomOutButton)
                lastSum += b->getWidth(), ++n;
        const bool shares = n > 0;
        EXPECT_EQ (matrix.closeButton.getY(), lastRowTop);
        EXPECT_EQ (matrix.zoomField.getY(), lastRowTop);
        if (shares)
        {
            EXPECT_LE (4 * (n - 1 + 7) + right - 6 * 4 + lastSum, width - 16);
        }
        EXPECT_EQ (matrix.closeButton.getRight(), matrix.getWidth() - 8);
        EXPECT_FLOAT_EQ (matrix.graphArea.getY(), 34.0f * (float) matrix.toolbarRows);
    }
}

TEST_F (ViewFit, ANarrowWindowWrapsTheToolbarAndTheGraphStartsBelowIt)
{
    matrix.setSize (1100, 400);
    const int wide = matrix.toolbarRows;
    matrix.setSize (640, 400);
    EXPECT_GT (matrix.toolbarRows, wide);
    EXPECT_FLOAT_EQ (matrix.graphArea.getY(), 34.0f * (float) matrix.toolbarRows);
    EXPECT_FLOAT_EQ (matrix.graphArea.getHeight(), 400.0f - 34.0f * (float) matrix.toolbarRows);
    EXPECT_LE (matrix.closeButton.getRight(), 640 - 8);
    const int narrow = matrix.toolbarRows;
    matrix.setSize (60, 400);   // flows with an available width of 100
    EXPECT_GT (matrix.toolbarRows, narrow);
    EXPECT_EQ (matrix.sectionFilterButtons[1].getX(), 8);   // one button a row
}

// A paint skips a source node whose rows its clip misses, before laying out
// its chips: the rows must hold all the node paints, with every caption,
// inputs on both edges and the most chip rows.
TEST_F (Geometry, ASourceNodesPaintingStaysInsideTheRowsItMayReach)
{
    routeIntoSlotThree (900.0f);
    processor.setModSlotBypassed (3, true, nullptr);
    setParam (processor, "lfo4_depth", 0.0f);
    sync();
    auto& node = matrix.sourceNodes[3];
    ASSERT_EQ (matrix.inputEdgeOf (3, 0), 'T');
    ASSERT_EQ (matrix.inputEdgeOf (3, 1), 'B');
    ASSERT_FALSE (matrix.depthZeroLabelArea (3).isEmpty());
    for (const int tags : { 0, 3, 20 })
    {
        SCOPED_TRACE (tags);
        node.tags.clear();
        for (int i = 0; i < tags; ++i)
            node.tags.push_back ("A VERY LONG TAG TEXT NUMBER " + juce::String (i));
        const auto chips = matrix.layoutNodeChips (3);
        int rows = 0;
        for (const auto& chip : chips)
            rows = std::max (rows, chip.row + 1);
        if (tags == 20)
        {
            EXPECT_EQ (rows, 7);
        }
        const auto extent = matrix.nodeExtent (3, 14.0f, chips);
        const auto reach = matrix.sourceNodeReach (3);
        EXPECT_LE (reach.getStart(), extent.getY());
        EXPECT_GE (reach.getEnd(), extent.getBottom()) << "the DEPTH 0 caption under the last chip row";
    }
}
} // namespace
