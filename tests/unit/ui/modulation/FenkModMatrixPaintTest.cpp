// What the MOD MATRIX paints: the wire styles, depth texts, target rows and
// source cards, checked through their style functions and in snapshots.
#include "FenkModMatrixTestSupport.h"

#include "ui/foundation/FenkBorderColour.h"
#include "ui/foundation/FenkPalette.h"
#include "state/FenkModTargetQueries.h"
#include "ui/modulation/FenkModTargetMenu.h"

using namespace fenkmatrixtest;

namespace
{
using MatrixPaint = MatrixFixture;

// Renders at scale 1, so a pixel of the image has the same coordinates as a point of the
// component, and the tests can pass rectangles taken from its layout unchanged.
juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// Pixels of the image inside area for which the test holds.
int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test)
{
    // An empty area stands for the whole image. A caller that computes its area must therefore
    // make sure it is not empty, or pixels from anywhere in the picture are counted.
    if (area.isEmpty())
        area = image.getBounds();
    // The pixel reads below do no bounds handling of their own, so the area is clipped first. An
    // area wholly outside the image becomes empty here and counts 0.
    area = area.getIntersection (image.getBounds());
    int n = 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += test (data.getPixelColour (x, y)) ? 1 : 0;
    return n;
}

// Compares channel by channel and ignores alpha. With the default tolerance of 12, a channel of
// 0xE0 (224) accepts 212 to 236, which leaves room for antialiasing and rounding.
int countNear (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area = {}, int tol = 12)
{
    return countPixels (image, area, [colour, tol] (juce::Colour p) {
        return std::abs (p.getRed() - colour.getRed()) <= tol && std::abs (p.getGreen() - colour.getGreen()) <= tol
            && std::abs (p.getBlue() - colour.getBlue()) <= tol;
    });
}

// A cyan slot colour at any opacity over the dark graph.
int countCyan (const juce::Image& image, juce::Rectangle<int> area)
{
    return countPixels (image, area, [] (juce::Colour p) {
        // Tests the hue and not the shade. For 0xFF20E0E0 over 0xFF050505 the lead of green over
        // red is 192 times the opacity, so a wire passes from an opacity of about 0.21 upwards.
        return p.getGreen() > p.getRed() + 40 && p.getBlue() > p.getRed() + 40;
    });
}

// Neutral greys lighter than the graph background, up to `brightest`.
int countGreys (const juce::Image& image, juce::Rectangle<int> area, int brightest)
{
    return countPixels (image, area, [brightest] (juce::Colour p) {
        const int r = p.getRed();
        // The graph background 0xFF050505 has channels of 5, so starting above 7 leaves it out
        // with a margin of 2. The same margin lets nearly equal channels still count as neutral.
        return r > 7 && r <= brightest && std::abs (p.getGreen() - r) <= 2 && std::abs (p.getBlue() - r) <= 2;
    });
}

// The states are applied one after another to the same routings. The slot bypass and the zero
// DEPTH are undone again, so each later check on cutoff sees one cause at a time.
TEST_F (MatrixPaint, WireStylesFollowDepthBypassAndGating)
{
    activate (1, talven::sourceLfo);
    route (0, "cutoff", 0.5f);
    route (0, "pitch", -0.5f);
    route (1, "resonance", 1.0f);
    sync();
    // Finds the wire by slot and target at each call instead of keeping its index, because an
    // index can change when the wires are rebuilt.
    const auto style = [this] (const char* id, int slot = 0) { return matrix.wireStyleOf (matrix.findWire (slot, -1, target (id))); };

    struct Case
    {
        const char* id;
        float thickness, alpha;
    };
    // Depth 0.5 gives a thickness of 0.5 * 2.6 + 1 = 2.3 and an alpha of 0.5 * 0.45 + 0.3 = 0.525.
    // The -0.5 routing must give the same numbers: only the size of the depth counts, not its
    // sign.
    for (const auto& c : { Case { "cutoff", 0.5f * 2.6f + 1.0f, 0.5f * 0.45f + 0.3f },
                           Case { "pitch", 0.5f * 2.6f + 1.0f, 0.5f * 0.45f + 0.3f } })
    {
        const auto s = style (c.id);
        EXPECT_FLOAT_EQ (s.thickness, c.thickness) << c.id;
        EXPECT_FLOAT_EQ (s.alpha, c.alpha) << c.id;
        // The style's colour already carries the wire's alpha, so it is made opaque before it is
        // compared with the slot colour. The cast selects the overload that takes 0 to 255 instead
        // of a float fraction.
        EXPECT_EQ (s.colour.withAlpha ((juce::uint8) 255), colours[0]) << c.id;
        EXPECT_FALSE (s.dashed) << c.id;
        EXPECT_TRUE (s.flows) << c.id;
    }

    // A bypassed routing: dashed red at 0.5, never flowing.
    processor.setRouteBypassed (1, target ("resonance"), true, nullptr);
    sync();
    auto s = style ("resonance", 1);
    EXPECT_TRUE (s.dashed);
    EXPECT_FALSE (s.flows);
    // This routing has depth 1, which would give 3.6 thick and 0.75 alpha by the depth formula. A
    // bypass replaces both with fixed values.
    EXPECT_FLOAT_EQ (s.thickness, 1.2f);
    EXPECT_FLOAT_EQ (s.alpha, 0.5f);
    EXPECT_EQ (s.colour, juce::Colour (0xFFB0282C).withAlpha (0.5f));

    // Muted by its bypassed slot: dashed grey.
    processor.setModSlotBypassed (0, true, nullptr);
    sync();
    s = style ("cutoff");
    EXPECT_TRUE (s.dashed);
    EXPECT_EQ (s.colour, juce::Colour (0xFF555555).withAlpha (0.5f));
    processor.setModSlotBypassed (0, false, nullptr);

    // A MOD whose DEPTH is 0: thin and faint, no flow.
    setParam (processor, "lfo1_depth", 0.0f);
    sync();
    s = style ("cutoff");
    // The routing itself still has depth 0.5. The DEPTH of its MOD overrides that, so the formula
    // for the routing depth does not apply here.
    EXPECT_FLOAT_EQ (s.thickness, 1.2f);
    EXPECT_FLOAT_EQ (s.alpha, 0.22f);
    EXPECT_FALSE (s.flows);
    setParam (processor, "lfo1_depth", 1.0f);

    // Out of focus: 0.2 of the alpha.
    sync();
    // Selects something the cutoff wire does not belong to. The style reads the selection when it
    // is asked for, so no sync() is needed, and the alpha falls from 0.525 to 0.105.
    matrix.selection = { 1, 1, -1, -1 };
    EXPECT_FLOAT_EQ (style ("cutoff").alpha, (0.5f * 0.45f + 0.3f) * 0.2f);
    matrix.selection.clear();

    // ANIMATE off: nothing flows.
    matrix.animate = false;
    EXPECT_FALSE (style ("cutoff").flows);
}

TEST_F (MatrixPaint, AGatedOffTargetIsFaintAndLabelledWithItsChoice)
{
    // Find a gated target whose gate is closed in a new patch.
    int gated = -1;
    int count = 0;
    const auto* rows = choiceGatedTargets (count);
    for (int i = 0; i < count && gated < 0; ++i)
    {
        // The index is negative when the id is no modulation target. Filter 2 targets and
        // parameters of the MOD slots are passed over, since the checks below expect the label
        // that choiceGateLabel() gives.
        const int t = modTargetIndexOf (rows[i].targetId);
        if (t >= 0 && isModTargetDormant (processor, t) && ! fenkmodtargets::isFilter2ModTarget (t)
            && ! modTargetLabelAt (t).isModSlotParam)
            gated = t;
    }
    // Without a match gated is still -1, which must not go on as a target index.
    ASSERT_GE (gated, 0);
    processor.setModDepth (0, gated, 0.5f);
    sync();
    const int w = matrix.findWire (0, -1, gated);
    ASSERT_GE (w, 0);
    EXPECT_TRUE (matrix.wires[(size_t) w].gatedOff);
    EXPECT_EQ (matrix.wires[(size_t) w].gateText, choiceGateLabel (gated) + " ONLY");
    const auto s = matrix.wireStyleOf (w);
    // The closed gate scales the usual alpha: 0.525 * 0.45 is about 0.236. It is a factor on the
    // depth formula, unlike the fixed alpha of a bypassed wire.
    EXPECT_FLOAT_EQ (s.alpha, (0.5f * 0.45f + 0.3f) * 0.45f);
    EXPECT_FALSE (s.flows);
    // Points into the rows of targetNodes, so it may be used only until the nodes are next
    // rebuilt.
    const MmTargetRow* row = nullptr;
    for (const auto& n : matrix.targetNodes)
        for (const auto& r : n.rows)
            if (r.target == gated)
                row = &r;
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (matrix.rowLabel (*row), row->label + " (" + choiceGateLabel (gated) + " ONLY)");
}

TEST_F (MatrixPaint, DepthTextsGaugesAndKnobPointers)
{
    EXPECT_EQ (FenkModMatrix::depthText (0.5f), "+50");
    EXPECT_EQ (FenkModMatrix::depthText (-0.25f), "-25");
    // Zero takes a plus sign, so a depth text always starts with a sign.
    EXPECT_EQ (FenkModMatrix::depthText (0.0f), "+0");
    EXPECT_EQ (FenkModMatrix::liveValueText (-0.5f), "-0.50");
    EXPECT_EQ (FenkModMatrix::liveValueText (0.25f), "+0.25");
    // The factor 0.9995 keeps a full depth just short of a whole turn, so the two ends of the arc
    // never meet. The sign gives the direction, and depth 0 still has a tiny sweep of 0.001
    // instead of none.
    EXPECT_FLOAT_EQ (FenkModMatrix::depthGaugeSweep (0.5f), 0.5f * juce::MathConstants<float>::twoPi * 0.9995f);
    EXPECT_FLOAT_EQ (FenkModMatrix::depthGaugeSweep (-1.0f), -juce::MathConstants<float>::twoPi * 0.9995f);
    EXPECT_FLOAT_EQ (FenkModMatrix::depthGaugeSweep (0.0f), 0.001f);
    // The pointer covers 270 degrees centred on straight up: -135 + 270 * value, so 0.5 gives 0.
    EXPECT_FLOAT_EQ (FenkModMatrix::knobPointerDegrees (0.0f), -135.0f);
    EXPECT_FLOAT_EQ (FenkModMatrix::knobPointerDegrees (0.5f), 0.0f);
    EXPECT_FLOAT_EQ (FenkModMatrix::knobPointerDegrees (1.0f), 135.0f);

    activate (1, talven::sourceLfo);
    route (0, "cutoff", 0.5f);
    route (1, "cutoff", -0.25f);
    processor.setRouteRemap (1, target ("cutoff"), "N 0.0000,0.0000 1.0000,1.0000 | 0.0000 | 1", fenkremaptime::Cfg(), nullptr);
    sync();
    const auto& row = node ("FILTER")->rows[0];
    ASSERT_EQ (row.wireIndices.size(), 2u);
    ASSERT_TRUE (matrix.wires[(size_t) row.wireIndices[1]].remapActive);
    // The depths stand in the order of the row's wires, two spaces apart. A "~" follows a routing
    // with a value curve and a "T" one with TIME on.
    EXPECT_EQ (matrix.rowDepthList (row), "+50  -25~");
    fenkremaptime::Cfg timeOn;
    timeOn.timeOn = true;
    processor.setRouteRemap (0, target ("cutoff"), {}, timeOn, nullptr);
    sync();
    // The node is looked up again because sync() may have rebuilt the rows, which would leave the
    // reference taken above dangling.
    EXPECT_EQ (matrix.rowDepthList (node ("FILTER")->rows[0]), "+50T  -25~");
}

TEST_F (MatrixPaint, TheWindowDrawsTitleBorderGridWiresAndCards)
{
    const juce::Colour bright (0xFF20E0E0);
    colours[0] = bright;
    route (0, "cutoff", 0.8f);
    // Standing dashes make the two snapshots comparable, so a change in the cyan count comes from
    // the layer and not from the animation.
    matrix.animate = false;
    matrix.showAndRestore();
    auto image = snapshot (matrix);
    const auto graph = matrix.graphArea.toNearestInt().reduced (2);
    // The 1 px MOD-accent border at 0.4 alpha, the title's MATRIX in lime.
    const auto border = juce::Colour (0xFF050505).interpolatedWith (fenkpalette::accentB, 0.4f);
    // The area is one pixel wide and 400 high, so at most 400 pixels can match and more than 300
    // must.
    EXPECT_GT (countNear (image, border, { 0, 150, 1, 400 }, 8), 300);
    EXPECT_GT (countNear (image, fenkpalette::accentA, matrix.titleArea.toNearestInt(), 40), 5);
    // The wire, card and ports in the slot colour.
    const int withWire = countCyan (image, graph);
    EXPECT_GT (withWire, 200);
    // TARGETS off drops the wire and keeps the card.
    matrix.layerTargets = false;
    image = snapshot (matrix);
    // The loss of more than 50 pixels is the wire. What is left over shows that the source card is
    // still drawn in its colour.
    EXPECT_LT (countCyan (image, graph), withWire - 50);
    EXPECT_GT (countCyan (image, graph), 50);
    matrix.layerTargets = true;

    // With an instance border colour chosen the matrix draws no border.
    setUiBorderColor (processor, 2);
    image = snapshot (matrix);
    EXPECT_LT (countNear (image, border, { 0, 150, 1, 400 }, 8), 10);
}

TEST_F (MatrixPaint, TheDotGridIsDrawnFromZoomOneHalf)
{
    matrix.showAndRestore();
    // With the nodes and wires far off to the side, the greys left in the strip are the dots of
    // the grid. The limit 0x1B counts shades from 8 to 27.
    matrix.panX = 5000.0f;   // nothing of the graph in view
    const auto top = matrix.graphArea.toNearestInt().withHeight (200).reduced (4);
    matrix.zoom = 0.5f;
    EXPECT_GT (countGreys (snapshot (matrix), top, 0x1B), 100);
    matrix.zoom = 0.49f;
    EXPECT_EQ (countGreys (snapshot (matrix), top, 0x1B), 0);
}

TEST_F (MatrixPaint, AnEmptySlotIsAGreyCardWithoutOutputDotsButAnXyPadKeepsItsPorts)
{
    colours[4] = juce::Colour (0xFF20E0E0);
    matrix.showEmpty = true;
    matrix.animate = false;
    // The slot gets a source but is never activated, so with showEmpty on its node is there and
    // marked empty.
    processor.setModSlotSource (4, talven::sourceLfo);
    // Pins the card to the graph origin. With zoom 1, one graph unit is one pixel, so the offsets
    // below can be read as pixels from the card's top left corner.
    matrix.nodePositions["s4"] = { 0.0f, 0.0f };
    matrix.zoom = 1.0f;
    matrix.panX = 100.0f;
    matrix.panY = 100.0f;
    sync();
    ASSERT_TRUE (matrix.sourceNodes[4].empty);
    const auto cardAt = [this] {
        const auto v = matrix.graphToView ({ 0.0f, 0.0f });
        return juce::Rectangle<int> ((int) v.x, (int) v.y, 150, 64);
    };
    auto image = snapshot (matrix);
    EXPECT_EQ (countNear (image, juce::Colour (0xFF20E0E0), cardAt(), 40), 0);   // grey, not the slot colour
    // Grey 0xFF444444 at 60 % over the graph background.
    const auto grey = juce::Colour (0xFF050505).interpolatedWith (juce::Colour (0xFF444444), 0.6f);
    // The place of an output dot: 38 to the right of the middle of the 150 wide card, at half of
    // its height of 64.
    const auto dot = matrix.graphToView ({ 75.0f + 38.0f, 32.0f }).toInt();
    EXPECT_EQ (countNear (image, grey, { dot.x - 3, dot.y - 3, 6, 6 }, 6), 0);
    EXPECT_GT (countGreys (image, cardAt(), 0x2C), 50);   // the card outline

    // Only the kind of source changes. The slot is still not activated, so the ports are drawn on
    // an empty card.
    processor.setModSlotSource (4, talven::sourceXyPad);
    sync();
    image = snapshot (matrix);
    const auto port = matrix.graphToView ({ 75.0f + 46.0f, 14.0f }).toInt();
    // The port ring (grey at 60 %) is drawn around its centre.
    EXPECT_GT (countNear (image, grey, { port.x - 5, port.y - 5, 10, 10 }, 10), 3);
}

TEST_F (MatrixPaint, CaptionsMarkABypassedModAndAZeroDepth)
{
    matrix.animate = false;
    matrix.nodePositions["s0"] = { 0.0f, 0.0f };
    matrix.zoom = 2.0f;
    matrix.panX = 100.0f;
    matrix.panY = 100.0f;
    sync();
    const auto view = [this] (juce::Rectangle<float> r) {
        return juce::Rectangle<float> (matrix.graphToView (r.getTopLeft()), matrix.graphToView (r.getBottomRight())).toNearestInt();
    };
    const juce::Colour red (0xFFB0282C), amber (0xFFB08D3E);
    // A strip over the card, from 14 to 2 units above its top edge and centred on its middle: 41 +
    // 68 / 2 = 75.
    const auto above = view ({ 41.0f, -14.0f, 68.0f, 12.0f });
    auto image = snapshot (matrix);
    // The strip has no red before the bypass, so the red found afterwards belongs to the caption.
    EXPECT_EQ (countNear (image, red, above, 30), 0);
    processor.setModSlotBypassed (0, true, nullptr);
    sync();
    image = snapshot (matrix);
    EXPECT_GT (countNear (image, red, above, 30), 10);

    ASSERT_TRUE (matrix.depthZeroLabelArea (0).isEmpty());
    // The label area and the picture follow the new DEPTH without a sync() in between.
    setParam (processor, "lfo1_depth", 0.0f);
    image = snapshot (matrix);
    const auto zeroArea = view (matrix.depthZeroLabelArea (0));
    // Needed before counting, because countNear() takes an empty area as the whole image.
    ASSERT_FALSE (zeroArea.isEmpty());
    EXPECT_GT (countNear (image, amber, zeroArea, 30), 10);
}

TEST_F (MatrixPaint, EachRoutingOfARowGetsARingAndTwoShowASourceCount)
{
    colours[0] = juce::Colour (0xFF20E0E0);   // cyan
    colours[1] = juce::Colour (0xFFE02020);   // red
    matrix.animate = false;
    route (0, "cutoff", 1.0f);
    sync();
    const auto* filt = node ("FILTER");
    ASSERT_NE (filt, nullptr);
    ASSERT_EQ (filt->side, 'R');
    matrix.zoom = 2.0f;
    matrix.panX = 100.0f - filt->position.x * 2.0f;
    matrix.panY = 100.0f - filt->position.y * 2.0f;
    // Turns an area given in graph units from the knob's centre into view pixels. It captures filt
    // by reference, so it measures from the new node once filt has been looked up again.
    const auto at = [this, &filt] (float dx, float dy, float w, float h) {
        const float kx = filt->position.x + 44.0f, ky = filt->position.y + filt->rows[0].centreY;
        return juce::Rectangle<float> (matrix.graphToView ({ kx + dx, ky + dy }), matrix.graphToView ({ kx + dx + w, ky + dy + h }))
            .toNearestInt();
    };
    const auto isRed = [] (juce::Colour p) { return p.getRed() > p.getGreen() + 40 && p.getRed() > p.getBlue() + 40; };
    const auto count = filt->rows[0].halfHeight + 14.0f;
    // The source count is drawn in 0x666666: greys well above the node fill.
    const auto isCountText = [] (juce::Colour p) {
        return p.getRed() >= 0x30 && p.getRed() <= 0x70 && std::abs (p.getGreen() - p.getRed()) <= 2;
    };
    auto image = snapshot (matrix);
    // Depth 1 sweeps half a turn clockwise from 12 o'clock: the ring crosses 3 o'clock.
    EXPECT_GT (countCyan (image, at (16.0f, -1.0f, 3.0f, 2.0f)), 0);
    EXPECT_EQ (countPixels (image, at (20.0f, -1.0f, 3.0f, 2.0f), isRed), 0);
    EXPECT_EQ (countPixels (image, at (count, 6.0f, 120.0f, 10.0f), isCountText), 0);   // no source count

    activate (1, talven::sourceLfo);
    route (1, "cutoff", 1.0f);
    sync();
    filt = node ("FILTER");
    image = snapshot (matrix);
    EXPECT_GT (countPixels (image, at (20.0f, -1.0f, 3.0f, 2.0f), isRed), 0);   // the second ring, radius 21.5
    // The offset is worked out again from the new row instead of reusing count, since halfHeight
    // can differ once the row has a second ring.
    EXPECT_GT (countPixels (image, at (filt->rows[0].halfHeight + 14.0f, 6.0f, 120.0f, 10.0f), isCountText), 10);   // "2 SOURCES"
}

TEST_F (MatrixPaint, FlowDashesTravelFromTheSourceTowardsTheTarget)
{
    juce::Path line;
    line.startNewSubPath (0.0f, 0.0f);
    line.lineTo (100.0f, 0.0f);
    const auto dashStarts = [&line] (float phase) {
        std::vector<float> starts;
        // A dash of 2 and a gap of 22 make a period of 24. Phase 1 starts the pattern 23 units in,
        // on the last unit of a gap, so the first dash begins at 1. Passing the phase itself would
        // move the dashes backwards.
        const auto dashes = FenkModMatrix::dashesAlong (line, 2.0f, 22.0f, 24.0f - phase);
        juce::Path::Iterator it (dashes);
        while (it.next())
            if (it.elementType == juce::Path::Iterator::startNewSubPath)
                starts.push_back (it.x1);
        return starts;
    };
    EXPECT_EQ (dashStarts (0.0f), (std::vector<float> { 0.0f, 24.0f, 48.0f, 72.0f, 96.0f }));
    // One frame later (a sixtieth of a second) every dash sits one unit further along.
    EXPECT_EQ (dashStarts (1.0f), (std::vector<float> { 1.0f, 25.0f, 49.0f, 73.0f, 97.0f }));
}
} // namespace
