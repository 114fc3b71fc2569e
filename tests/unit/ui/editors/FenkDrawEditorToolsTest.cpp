/*
 * Runs the draw editor's tools on small curves and compares the outcome with values worked out by
 * hand. A test opens an editor in MSEG or DRAW WAVE mode, changes it through mouse events, menu
 * results or direct calls, then reads its fields. In NODES the shape is held by nodes with one
 * curvature and one type per segment, and renderCurveSamples turns those into the samples. With
 * PEN the samples themselves are the shape, and with HARMONICS the 32 levels are. Many tests also
 * count undoStack, since a gesture or command should leave one step and a call that changes
 * nothing should leave none. The simplifier and the blend stamps are also called directly, without
 * an editor.
 */
#include "ui/editors/FenkDrawEditor.h"

#include "modulation/FenkSegmentShape.h"
#include "ui/editors/FenkDrawEditorCurves.h"
#include "unit/ui/editors/FenkDrawEditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

// The draw editor's whole-curve tools on their own: SIMPLIFY and AUTO, the
// brushes (plain and blended), step painting, seeds, the transforms, and the
// DRAW WAVE harmonic and spectral tools.
using namespace fenkdrawtest;
using fenksegment::curve;
using fenksegment::hold;
using fenksegment::line;

namespace
{
// Holds one editor at a fixed size, so gestures given in curve units land on the same pixels in
// each run. The helpers write and read the editor's fields directly, which lets a test set up a
// curve without adding an undo step.
struct Editor
{
    FenkDrawEditor ed;
    Editor() { ed.setSize (760, 476); }

    // The text has four parts split by bars: x,y nodes, curvatures, segment types and the loop
    // markers after L. Three nodes therefore need two curvatures and two types. MSEG values run
    // from 0 to 1.
    void mseg (const juce::String& text) { ed.openMseg (text, false, "MSEG: MOD 1", juce::Colours::red, {}); }
    void wave()
    {
        // The timer is stopped after opening, so that no timer callback changes the editor between
        // a test's own calls.
        ed.openDrawWave (juce::Colours::green);
        ed.stopTimer();
    }
    // The caller must pass one curvature and one type fewer than there are nodes.
    void setCurve (std::vector<FenkDrawEditor::Node> n, std::vector<float> c, std::vector<int> t)
    {
        ed.nodes = std::move (n);
        ed.curvatures = std::move (c);
        ed.segmentTypes = std::move (t);
        // Replacing the nodes leaves the samples as they were, so they are rendered again here;
        // without this sampleAtX would read the previous curve.
        ed.renderCurveSamples();
    }
    // A straight ramp 0..1 with a node every tenth: all interior nodes are collinear.
    void denseRamp()
    {
        std::vector<FenkDrawEditor::Node> n;
        for (int i = 0; i <= 10; ++i)
            n.push_back ({ (float) i / 10.0f, (float) i / 10.0f, false });
        setCurve (n, std::vector<float> (10, 0.0f), std::vector<int> (10, line));
    }
    // Turns a curve position into component pixels. The value is in the mode's own range, 0 to 1
    // for MSEG and -1 to 1 for DRAW WAVE.
    juce::Point<float> at (float x, float v) const { return { ed.normToX (x), ed.valueToY (v) }; }
    // Picks the nearest sample without interpolating, so x must lie in 0 to 1 and the samples must
    // not be empty. At a vertical step the result is one side or the other, which is why the tests
    // read well away from steps.
    float sampleAtX (float x) const
    {
        return ed.samples[(size_t) juce::roundToInt (x * (float) (ed.samples.size() - 1))];
    }
    std::vector<float> xs() const
    {
        std::vector<float> out;
        for (const auto& n : ed.nodes)
            out.push_back (n.x);
        return out;
    }
};

// These are the editor's brush numbers, where 0 means no brush. makeBrushBlendStamp counts from
// the first real shape instead, so SQUARE is 5 here and 4 there.
constexpr int noBrushShape = 0, sine = 1, tri = 2, square = 5;
} // namespace

//==============================================================================
// SIMPLIFY

TEST (DrawEditorSimplify, RemovesCollinearPointsAndPointsWithinTheTolerance)
{
    for (int strength = 0; strength < 3; ++strength)
    {
        SCOPED_TRACE (strength);
        fenkdrawcurve::SimplifySettings s;
        s.tolerance = fenkdrawcurve::simplifyStrengthFactor (strength);
        const auto collinear = makeCurve ({ { 0, 0 }, { 0.3f, 0.3f }, { 0.6f, 0.6f }, { 1, 1 } }, { 0, 0, 0 }, { line, line, line });
        // Both inner points lie on the line from 0,0 to 1,1, so just the two ends remain at each
        // strength.
        EXPECT_EQ (fenkdrawcurve::simplifyCurveModel (collinear, s).points.size(), 2u);

        // Deviating by exactly the tolerance is removed; by more it is kept.
        const auto bump = [&] (float d) {
            return makeCurve ({ { 0, 0 }, { 0.5f, d }, { 1, 0 } }, { 0, 0 }, { line, line });
        };
        // The middle point is d away from the flat line joining the ends. At MEDIUM d is 0.01,
        // equal to the tolerance, so the comparison has to include equality.
        EXPECT_EQ (fenkdrawcurve::simplifyCurveModel (bump (s.tolerance), s).points.size(), 2u);
        // Without curve fitting a point can go only if a straight line replaces it. At MEDIUM the
        // bump is then 0.015 against a tolerance of 0.01, and the three points stay.
        s.allowCurves = false;
        EXPECT_EQ (fenkdrawcurve::simplifyCurveModel (bump (s.tolerance * 1.5f), s).points.size(), 3u);
    }
    EXPECT_EQ (fenkdrawcurve::simplifyStrengthFactor (0), 0.003f);
    EXPECT_EQ (fenkdrawcurve::simplifyStrengthFactor (1), 0.01f);
    EXPECT_EQ (fenkdrawcurve::simplifyStrengthFactor (2), 0.03f);
    // A strength past the last entry is treated as STRONG.
    EXPECT_EQ (fenkdrawcurve::simplifyStrengthFactor (9), 0.03f);
}

TEST (DrawEditorSimplify, KeepsHoldCornersSharpTurnsAndLoopMarkers)
{
    fenkdrawcurve::SimplifySettings strong;
    strong.tolerance = 0.03f;
    // A small hold step in a line: both its corners stay at STRONG.
    const auto step = makeCurve ({ { 0, 0.2f }, { 0.4f, 0.21f }, { 0.5f, 0.22f }, { 1, 0.22f } }, { 0, 0, 0 }, { line, hold, line });
    // A straight line from end to end would miss the inner points by about 0.002 and 0.01, both
    // under 0.03. The distance test alone would drop them, so it is the hold rule that keeps all
    // four.
    const auto kept = fenkdrawcurve::simplifyCurveModel (step, strong);
    ASSERT_EQ (kept.points.size(), 4u);
    EXPECT_EQ (kept.types[1], hold);
    // A V whose legs turn by more than 110 degrees keeps its tip, though it lies within the tolerance.
    const auto vee = makeCurve ({ { 0, 0.02f }, { 0.002f, 0.0f }, { 0.004f, 0.02f }, { 1, 0.02f } }, { 0, 0, 0 }, { line, line, line });
    strong.tolerance = 0.05f;
    // The legs have slopes of -10 and +10, a turn of about 169 degrees at the tip. The next point
    // turns by about 84 degrees, below the limit, so it goes and three points are left.
    EXPECT_EQ (fenkdrawcurve::simplifyCurveModel (vee, strong).points.size(), 3u);

    // The editor protects the MSEG loop markers' nodes.
    Editor e;
    e.mseg ("N 0,0 0.25,0.25 0.5,0.5 0.75,0.75 1,1 | 0 0 0 0 | 1 1 1 1 | L 0.25 0.75");
    // The setting stores the strength's index, so 2 selects STRONG. It has to be written before
    // the call, which takes its tolerance from it.
    e.ed.writeIntSetting ("simplifyStrength", 2);
    e.ed.simplifyCurve (true);
    // The five nodes are collinear, so without protection only the ends would survive. The node at
    // 0.5 has no marker and goes, while 0.25 and 0.75 stay.
    EXPECT_EQ (e.xs(), (std::vector<float> { 0.0f, 0.25f, 0.75f, 1.0f }));
    EXPECT_EQ (e.ed.undoStack.size(), 1u);
}

TEST (DrawEditorSimplify, ArcNodesBecomeOneFittedCurveAndEndsStayPinned)
{
    // Points on a curve segment of curvature 0.4 collapse into one such segment.
    std::vector<FenkMsegPoint> pts;
    // Samples the arc at every eighth, giving nine points joined by eight straight segments. The
    // simplifier sees no curvature in its input and has to find 0.4 by fitting.
    for (int i = 0; i <= 8; ++i)
    {
        const float t = (float) i / 8.0f;
        pts.push_back ({ t, evalSegmentShape (curve, 0.4f, 0.0f, 1.0f, t) });
    }
    fenkdrawcurve::SimplifySettings s;
    s.tolerance = 0.01f;
    const auto out = fenkdrawcurve::simplifyCurveModel (makeCurve (pts, std::vector<float> (8, 0.0f), std::vector<int> (8, line)), s);
    ASSERT_EQ (out.points.size(), 2u);
    EXPECT_EQ (out.types[0], curve);
    EXPECT_NEAR (out.curvatures[0], 0.4f, 0.01f);
    // The ends are compared exactly, because a fit may bend the segment but must not move its
    // first or last point.
    EXPECT_EQ (out.points.front().x, 0.0f);
    EXPECT_EQ (out.points.back().x, 1.0f);
}

TEST (DrawEditorSimplify, ActionSettingsMenuAndUndo)
{
    Editor e;
    e.wave();
    // The tolerance is the strength factor times the height of the value range: 0.01 * 2 = 0.02
    // for MEDIUM, and 0.03 * 2 = 0.06 for STRONG further down.
    EXPECT_NEAR (e.ed.simplifyTolerance(), 0.02f, 1.0e-7f) << "MEDIUM by default, DRAW WAVE spans 2";
    auto menu = e.ed.buildSimplifyMenu();
    EXPECT_EQ (menuRows (menu), (std::vector<std::pair<int, juce::String>> { { 1, "LIGHT" }, { 2, "MEDIUM *" }, { 3, "STRONG" } }));

    e.denseRamp();
    const auto before = e.ed.nodes.size();
    // Picking a strength stores it and simplifies nothing.
    e.ed.applySimplifyMenuResult (3);
    // Menu ids start at 1 because 0 means the menu was dismissed, so id 3 is stored as 2. The
    // second argument is the default for a missing key; a result of 1 would mean nothing was
    // stored.
    EXPECT_EQ (e.ed.readIntSetting ("simplifyStrength", 1), 2);
    EXPECT_NEAR (e.ed.simplifyTolerance(), 0.06f, 1.0e-7f);
    EXPECT_EQ (e.ed.nodes.size(), before);
    e.ed.applySimplifyMenuResult (0);
    EXPECT_EQ (e.ed.readIntSetting ("simplifyStrength", 1), 2);

    // The settings link wins over the editor's own map.
    std::map<juce::String, int> store;
    // An unknown key must return the default it was given, as the editor's own map does. Once both
    // callbacks are set, reads and writes go to this store.
    e.ed.getIntSetting = [&] (const juce::String& k, int d) { return store.count (k) ? store[k] : d; };
    e.ed.setIntSetting = [&] (const juce::String& k, int v) { store[k] = v; };
    e.ed.applySimplifyMenuResult (1);
    EXPECT_EQ (store["simplifyStrength"], 0);

    // Calls the handler directly, without a mouse click. LIGHT is now in force, and it is enough
    // because the ramp's nine inner nodes lie exactly on the line.
    e.ed.simplifyButton.onClick();
    EXPECT_EQ (e.ed.nodes.size(), 2u);
    EXPECT_EQ (e.ed.undoStack.size(), 1u);
    // Nothing left to remove: no undo step.
    e.ed.simplifyCurve (true);
    EXPECT_EQ (e.ed.undoStack.size(), 1u);
    // The undo also prepares the PEN check below: it brings the eleven collinear nodes back, so an
    // unchanged count there shows that the tool blocked the call and not that nothing was left to
    // remove.
    e.ed.undo();
    EXPECT_EQ (e.ed.nodes.size(), before);

    // PEN and EQ are left alone.
    e.ed.tool = FenkDrawEditor::toolPen;
    e.ed.simplifyCurve (true);
    EXPECT_EQ (e.ed.nodes.size(), before);
}

TEST (DrawEditorSimplify, AutoRunsAfterPenBrushAndStepDragsWithoutItsOwnUndoStep)
{
    enum Gesture
    {
        pen,
        brush,
        steps
    };
    for (const auto gesture : { pen, brush, steps })
    {
        SCOPED_TRACE ((int) gesture);
        // Each pairing of gesture and AUTO state gets a new editor, so undo steps and settings
        // from one run cannot reach the next.
        for (const bool autoOn : { false, true })
        {
            Editor e;
            e.mseg ("N 0,0 1,1 | 0 | 1 | L 0 1");
            e.denseRamp();
            // With dontSendNotification the toggle changes without calling onClick, so the handler
            // is called by hand on the next line. That call is what stores simplifyAuto.
            e.ed.autoSimplifyToggle.setToggleState (autoOn, juce::dontSendNotification);
            e.ed.autoSimplifyToggle.onClick();
            EXPECT_EQ (e.ed.readIntSetting ("simplifyAuto", 0), autoOn ? 1 : 0);
            if (gesture == pen)
            {
                e.ed.cycleTool();
                press (e.ed, e.at (0.42f, 0.9f));
                dragTo (e.ed, e.at (0.48f, 0.9f));
                release (e.ed, e.at (0.48f, 0.9f));
            }
            else if (gesture == brush)
            {
                e.ed.setBrushShape (tri);
                press (e.ed, e.at (0.45f, 0.9f));
                release (e.ed, e.at (0.45f, 0.9f));
            }
            else
            {
                // With no brush selected, a Shift press paints a step.
                press (e.ed, e.at (0.45f, 0.9f), shiftLeft);
                release (e.ed, e.at (0.45f, 0.9f), shiftLeft);
            }
            // The gesture and the simplification after it share one step, so a single undo goes
            // back to before the drag.
            EXPECT_EQ (e.ed.undoStack.size(), 1u);
            // The collinear ramp nodes far from the gesture go only with AUTO.
            const bool tenthKept = e.ed.nodeIndexAt (0.1f, 1.0e-4f) >= 0;
            EXPECT_EQ (tenthKept, ! autoOn);
        }
    }
}

//==============================================================================
// Brushes and step painting

TEST (DrawEditorBrushes, CellsFollowTheGrid)
{
    Editor e;
    e.mseg ("");
    struct Case
    {
        int divisions;
        bool split;
        int cells;
    };
    // Zero divisions fall back to 16 cells, and the split does not double that. With a real
    // division count it does: 24 split gives 48 cells, and a default brush width of 1/48.
    for (const auto& c : { Case { 0, false, 16 }, Case { 0, true, 16 }, Case { 8, false, 8 }, Case { 24, true, 48 } })
    {
        e.ed.gridDivisions = c.divisions;
        e.ed.splitGrid = c.split;
        EXPECT_EQ (e.ed.gridCells(), c.cells);
        EXPECT_FLOAT_EQ (e.ed.brushWidthOrDefault(), 1.0f / (float) c.cells);
    }
    auto menu = e.ed.buildBrushMenu();
    // OFF takes id 1, so a row's id is one more than its position, and PULSE in row 6 has id 7.
    EXPECT_EQ (menuRows (menu)[0], std::make_pair (1, juce::String ("OFF *")));
    EXPECT_EQ (menuRows (menu)[6], std::make_pair (7, juce::String ("PULSE")));
}

TEST (DrawEditorBrushes, PlainSquareDragPaintsEveryCellFromTheBottomToTheMouse)
{
    Editor e;
    e.mseg ("");
    e.ed.gridDivisions = 0; // 16 cells
    e.ed.setBrushShape (square);
    EXPECT_EQ (e.ed.brushButton.getButtonText(), "BRUSH: SQUARE");
    press (e.ed, e.at (0.01f, 0.8f));
    // The mouse jumps from cell 0 to cell 15 in a single event, since 0.01 * 16 = 0.16 and 0.99 *
    // 16 = 15.84. The stroke has to fill the fourteen cells in between by itself.
    dragTo (e.ed, e.at (0.99f, 0.8f));
    EXPECT_TRUE (e.ed.readoutText().startsWith ("BRUSH SQUARE  ")) << e.ed.readoutText();
    release (e.ed, e.at (0.99f, 0.8f));
    // Sixteen cells have 17 borders and 16 drops at their middles, which makes 33 nodes.
    // Neighbouring cells share a border node.
    EXPECT_EQ (e.ed.nodes.size(), 33u);
    for (int cell = 0; cell < 16; ++cell)
    {
        // A SQUARE is high in the first half of its cell and at the bottom in the second, so the
        // quarter points read both levels away from the steps.
        EXPECT_NEAR (e.sampleAtX (((float) cell + 0.25f) / 16.0f), 0.8f, 0.002f) << cell;
        EXPECT_NEAR (e.sampleAtX (((float) cell + 0.75f) / 16.0f), 0.0f, 0.002f) << cell;
    }
    EXPECT_EQ (e.ed.nodes.back().y, 0.0f);
    EXPECT_EQ (e.ed.undoStack.size(), 1u);

    // Escape drops the brush before it closes anything.
    int closes = 0;
    e.ed.onRequestClose = [&] { ++closes; };
    e.ed.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (e.ed.brushShape, noBrushShape);
    EXPECT_EQ (closes, 0);
}

TEST (DrawEditorBrushes, CtrlDragSetsTheWidthAndTheStrokeFollowsAtRelease)
{
    Editor e;
    e.mseg ("N 0,0 1,0 | 0 | 1 | L 0 1");
    e.ed.gridDivisions = 8;
    e.ed.setBrushShape (square);
    // Ctrl+Alt snaps the width to whole cells: 2 of 8.
    const juce::ModifierKeys ctrlAlt (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier
                                      | juce::ModifierKeys::altModifier);
    press (e.ed, e.at (0.25f, 0.6f), ctrlAlt);
    EXPECT_TRUE (e.ed.brushWidthDrag);
    // The drag covers 0.51 - 0.25 = 0.26, or 2.08 cells of 1/8. Snapping gives 2 cells, a width of
    // 0.25.
    dragTo (e.ed, e.at (0.51f, 0.6f), ctrlAlt);
    EXPECT_FLOAT_EQ (e.ed.brushWidth, 0.25f);
    EXPECT_EQ (e.ed.readoutText(), "BRUSH WIDTH 2/8 GRID");
    EXPECT_TRUE (e.ed.undoStack.empty()) << "setting the width edits nothing";
    // Ctrl released: the stroke starts at the preview x and paints the cell under the mouse.
    dragTo (e.ed, e.at (0.3f, 0.6f), leftButton);
    EXPECT_FALSE (e.ed.brushWidthDrag);
    EXPECT_TRUE (e.ed.brushActive);
    release (e.ed, e.at (0.3f, 0.6f), leftButton);
    // One cell of width 0.25 starting at the width drag's x: 0.25..0.5.
    EXPECT_EQ (e.xs(), (std::vector<float> { 0.0f, 0.25f, 0.375f, 0.5f, 1.0f }));
    EXPECT_NEAR (e.sampleAtX (0.3f), 0.6f, 0.005f);
    EXPECT_NEAR (e.sampleAtX (0.45f), 0.0f, 0.005f);
    EXPECT_EQ (e.ed.undoStack.size(), 1u);

    // A width under two pixels counts as none.
    press (e.ed, e.at (0.5f, 0.6f), ctrlLeft);
    // Moves by one pixel in component coordinates, so the distance does not depend on the curve
    // scale. The width was 0.25 before this, so the zero below shows that it was cleared.
    dragTo (e.ed, { e.ed.normToX (0.5f) + 1.0f, e.ed.valueToY (0.6f) }, ctrlLeft);
    release (e.ed, e.at (0.5f, 0.6f), ctrlLeft);
    EXPECT_EQ (e.ed.brushWidth, 0.0f);
}

TEST (DrawEditorBrushes, SplitGridOf24PaintsFortyEightCells)
{
    Editor e;
    e.mseg ("N 0,0 1,0 | 0 | 1 | L 0 1");
    e.ed.gridDivisions = 24;
    e.ed.splitGrid = true;
    e.ed.setBrushShape (square);
    press (e.ed, e.at (0.001f, 0.5f));
    dragTo (e.ed, e.at (0.999f, 0.5f));
    release (e.ed, e.at (0.999f, 0.5f));
    // 48 cells give 49 borders and 48 middle drops, 97 nodes in total.
    EXPECT_EQ (e.ed.nodes.size(), 97u);
}

TEST (DrawEditorBrushes, AddOnTheCurveAndMultiplyAtZeroKeepTheValues)
{
    const juce::ModifierKeys addMods = altLeft;
    const juce::ModifierKeys multiplyMods (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier
                                           | juce::ModifierKeys::shiftModifier);
    // In the cases below, ADD shifts the high half by the mouse's distance from the curve: at 0.7
    // that is +0.2, so 0.5 becomes 0.7 and the low half stays. MULTIPLY takes its strength from
    // the mouse height: at 1.0 the high half keeps 0.5 and the low half drops to 0, while at 0.002
    // both stay within the margin.
    struct Case
    {
        juce::ModifierKeys mods;
        float mouseValue;       // in the MSEG's 0..1
        float quarter, threeQuarters;
    };
    // The curve is flat at 0.5; the brush is a SQUARE in cell 4 of 8.
    for (const auto& c : { Case { addMods, 0.5f, 0.5f, 0.5f }, Case { multiplyMods, 0.002f, 0.5f, 0.5f },
                           Case { multiplyMods, 1.0f, 0.5f, 0.0f }, Case { addMods, 0.7f, 0.7f, 0.5f } })
    {
        Editor e;
        e.mseg ("N 0,0.5 1,0.5 | 0 | 1 | L 0 1");
        e.ed.setBrushShape (square);
        press (e.ed, e.at (4.5f / 8.0f, c.mouseValue), c.mods);
        // Alt is held in both blends, so Shift tells them apart: 1 is ADD and 2 is MULTIPLY. Zero
        // stands for plain painting.
        EXPECT_EQ (e.ed.brushBlend, c.mods.isShiftDown() ? 2 : 1);
        release (e.ed, e.at (4.5f / 8.0f, c.mouseValue), c.mods);
        EXPECT_NEAR (e.sampleAtX (4.25f / 8.0f), c.quarter, 0.01f);
        EXPECT_NEAR (e.sampleAtX (4.75f / 8.0f), c.threeQuarters, 0.01f);
        EXPECT_NEAR (e.sampleAtX (2.0f / 8.0f), 0.5f, 1.0e-4f) << "outside the cell nothing moves";
        EXPECT_NEAR (e.sampleAtX (6.5f / 8.0f), 0.5f, 1.0e-4f);
        EXPECT_EQ (e.ed.brushBlend, 0) << "the release ends the blend";
    }
}

TEST (DrawEditorBrushes, BlendStampsKeepStepsAndStayInRange)
{
    fenkdrawcurve::BlendBaseCurve flat;
    flat.x = { 0.0f, 1.0f };
    flat.y = { 0.5f, 0.5f };
    flat.curvature = { 0.0f };
    flat.type = { line };
    // Stamps the cell from 0.25 to 0.5 with ADD at a strength of 0.4. The flat base of 0.5 rises
    // to 0.9 in the high half and stays at 0.5 in the low half, which the limits 0.85 and 0.55
    // tell apart.
    const auto sq = fenkdrawcurve::makeBrushBlendStamp (4, 1, 0.25f, 0.5f, 12, flat, 0.4f, 0.0f, 1.0f);
    int highLow = 0;
    for (size_t i = 1; i < sq.size(); ++i)
        if (std::abs (sq[i].x - sq[i - 1].x - 1.0f / 2048.0f) < 1.0e-6f && sq[i - 1].y > 0.85f && sq[i].y < 0.55f)
            ++highLow;
    EXPECT_EQ (highLow, 1) << "the SQUARE's step is one 1/2048 wide drop at the middle";
    for (const auto& p : sq)
        EXPECT_LE (p.y, 1.0f);
    const auto saw = fenkdrawcurve::makeBrushBlendStamp (2, 1, 0.25f, 0.5f, 12, flat, 0.4f, 0.0f, 1.0f);
    EXPECT_NEAR (saw.back().y, 0.5f, 1.0e-6f) << "a SAW drops back to the base at the cell's end";
    // The cell starts and ends at 0.5, so it has no width and the stamp has no points.
    EXPECT_TRUE (fenkdrawcurve::makeBrushBlendStamp (2, 1, 0.5f, 0.5f, 12, flat, 0.4f, 0.0f, 1.0f).empty());

    // A hold step of the base inside the cell stays a sharp step after ADD.
    fenkdrawcurve::BlendBaseCurve stepped;
    stepped.x = { 0.0f, 0.3f, 1.0f };
    stepped.y = { 0.2f, 0.6f, 0.6f };
    stepped.curvature = { 0.0f, 0.0f };
    stepped.type = { hold, line };
    // With a strength of 0 the brush adds nothing, so the points must reproduce the base: 0.2 just
    // before x = 0.3 and 0.6 just after. If the step were sampled coarsely it would turn into a
    // ramp.
    const auto added = fenkdrawcurve::makeBrushBlendStamp (0, 1, 0.25f, 0.5f, 12, stepped, 0.0f, 0.0f, 1.0f);
    bool before = false, after = false;
    for (const auto& p : added)
    {
        before = before || (std::abs (p.x - (0.3f - 1.0f / 2048.0f)) < 1.0e-6f && std::abs (p.y - 0.2f) < 1.0e-6f);
        after = after || (std::abs (p.x - (0.3f + 1.0f / 2048.0f)) < 1.0e-6f && std::abs (p.y - 0.6f) < 1.0e-6f);
    }
    EXPECT_TRUE (before && after);
}

TEST (DrawEditorBrushes, StepPaintingKeepsTheLevelOfANodeItEndsOn)
{
    Editor e;
    e.mseg ("N 0,0 0.25,0.9 1,0 | 0 0 | 1 1 | L 0 1");
    e.ed.gridDivisions = 8;
    // 0.19 * 8 = 1.52, so the step fills cell 1, from 0.125 to 0.25. Its right border falls on the
    // existing node at 0.25, whose value of 0.9 starts the next segment and must not be
    // overwritten with 0.3.
    press (e.ed, e.at (0.19f, 0.3f), shiftLeft);
    release (e.ed, e.at (0.19f, 0.3f), shiftLeft);
    const int node = e.ed.nodeIndexAt (0.25f, 1.0e-4f);
    ASSERT_GE (node, 0);
    EXPECT_EQ (e.ed.nodes[(size_t) node].y, 0.9f);
    const int left = e.ed.nodeIndexAt (0.125f, 1.0e-4f);
    ASSERT_GE (left, 0);
    EXPECT_NEAR (e.ed.nodes[(size_t) left].y, 0.3f, 0.005f);
    EXPECT_EQ (e.ed.segmentTypes[(size_t) left], hold);
    EXPECT_EQ (e.ed.undoStack.size(), 1u);

    // A drag across cells fills every cell passed with the mouse height.
    press (e.ed, e.at (0.95f, 0.6f), shiftLeft);
    // Goes from right to left, from cell 7 to cell 4 in one event. The four x values read below
    // fall in cells 4, 5, 6 and 7.
    dragTo (e.ed, e.at (0.55f, 0.6f), shiftLeft);
    release (e.ed, e.at (0.55f, 0.6f), shiftLeft);
    for (float x : { 0.56f, 0.7f, 0.8f, 0.99f })
        EXPECT_NEAR (e.sampleAtX (x), 0.6f, 0.005f) << x;
}

//==============================================================================
// Seeds

TEST (DrawEditorSeeds, SineDrawsAnExactSineAndTheOthersAreNodeCurves)
{
    Editor e;
    e.wave();
    auto menu = e.ed.buildSeedMenu();
    EXPECT_EQ (menuRows (menu), (std::vector<std::pair<int, juce::String>> {
                                    { 1, "SINE" }, { 2, "SAW" }, { 3, "TRIANGLE" }, { 4, "SQUARE" }, { 5, "PULSE 20%" } }));
    e.ed.applySeedMenuResult (0);
    EXPECT_TRUE (e.ed.undoStack.empty()) << "a dismissed menu records nothing";

    e.ed.applySeedMenuResult (1);
    // The sine is written straight into the samples, so the tool has to be PEN; nodes could only
    // approximate it.
    EXPECT_EQ (e.ed.tool, FenkDrawEditor::toolPen);
    EXPECT_EQ (e.ed.toolButton.getButtonText(), "PEN");
    const int n = (int) e.ed.samples.size();
    // The phase is divided by n - 1, so the last sample completes the cycle. A stride of 37
    // spot-checks the whole wave.
    for (int i = 0; i < n; i += 37)
        EXPECT_FLOAT_EQ (e.ed.samples[(size_t) i], std::sin ((float) i * 6.2831855f / (float) (n - 1)));
    EXPECT_EQ (e.ed.undoStack.size(), 1u);

    struct Case
    {
        int id;
        std::vector<float> xs;
    };
    // The SQUARE and PULSE drops are short ramps 0.02 wide, such as 0.49 to 0.51, because two
    // nodes give the levels before and after the jump.
    for (const auto& c : { Case { 2, { 0.0f, 1.0f } }, Case { 3, { 0.0f, 0.5f, 1.0f } },
                           Case { 4, { 0.0f, 0.49f, 0.51f, 1.0f } }, Case { 5, { 0.0f, 0.2f, 0.22f, 1.0f } } })
    {
        e.ed.applySeedMenuResult (c.id);
        EXPECT_EQ (e.ed.tool, FenkDrawEditor::toolNodes) << c.id;
        EXPECT_EQ (e.xs(), c.xs) << c.id;
        EXPECT_EQ (e.ed.nodes.front().y, c.id == 2 || c.id == 3 ? -1.0f : 1.0f);
    }
    // One step for the sine and one for each of the four node seeds.
    EXPECT_EQ (e.ed.undoStack.size(), 5u);
    EXPECT_NEAR (e.sampleAtX (0.1f), 1.0f, 1.0e-5f); // the pulse is high until 0.2
    EXPECT_NEAR (e.sampleAtX (0.5f), -1.0f, 1.0e-5f);
}

//==============================================================================
// Transforms

TEST (DrawEditorTransforms, InvertFlipsAboutTheModesCentre)
{
    Editor mseg;
    mseg.mseg ("N 0,0.2 1,0.2 | 0.3 | 0 | L 0 1");
    mseg.ed.invertButton.onClick();
    // In MSEG the centre is 0.5, so 0.2 becomes 1 - 0.2 = 0.8. DRAW WAVE is centred on 0, so the
    // same value becomes -0.2. The curvature changes sign in both modes.
    EXPECT_NEAR (mseg.ed.nodes[0].y, 0.8f, 1.0e-6f);
    EXPECT_NEAR (mseg.ed.curvatures[0], -0.3f, 1.0e-6f);
    EXPECT_EQ (mseg.ed.undoStack.size(), 1u);

    Editor wave;
    wave.wave();
    wave.setCurve ({ { 0, 0.2f }, { 1, 0.2f } }, { 0.3f }, { curve });
    wave.ed.invertCurve();
    EXPECT_NEAR (wave.ed.nodes[0].y, -0.2f, 1.0e-6f);
    EXPECT_NEAR (wave.ed.curvatures[0], -0.3f, 1.0e-6f);
}

TEST (DrawEditorTransforms, ReverseTwiceRestoresTheCurve)
{
    Editor e;
    e.mseg ("N 0,0.1 0.3,0.9 0.6,0.4 1,0.7 | 0.2 -0.5 0 | 0 3 2 | L 0 1");
    const auto nodes = e.ed.nodes;
    const auto curvatures = e.ed.curvatures;
    const auto types = e.ed.segmentTypes;
    e.ed.reverseCurve();
    EXPECT_EQ (e.xs().front(), 0.0f);
    EXPECT_EQ (e.xs().back(), 1.0f);
    // Reversing maps x to 1 - x and turns the node order round, so the node at 0.6 becomes node 1
    // at 0.4. The segment types swap ends along with it.
    EXPECT_NEAR (e.ed.nodes[1].x, 0.4f, 1.0e-6f);
    EXPECT_EQ (e.ed.segmentTypes, (std::vector<int> { 2, 3, 0 }));
    EXPECT_EQ (e.ed.nodes.front().y, 0.7f);
    e.ed.reverseCurve();
    ASSERT_EQ (e.ed.nodes.size(), nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        // x passes through 1 - x twice and may pick up rounding, so it gets a margin. Values,
        // curvatures and types are compared exactly.
        EXPECT_NEAR (e.ed.nodes[i].x, nodes[i].x, 1.0e-6f);
        EXPECT_EQ (e.ed.nodes[i].y, nodes[i].y);
    }
    EXPECT_EQ (e.ed.curvatures, curvatures);
    EXPECT_EQ (e.ed.segmentTypes, types);
}

TEST (DrawEditorTransforms, MirrorAddsACentreNodeAndReflectsTheLeftHalf)
{
    Editor e;
    e.mseg ("N 0,0.1 0.25,0.9 1,0.5 | 0.2 0 | 0 1 | L 0 1");
    // Read before the click, because the mirror inserts its centre node at the height the curve
    // has there now: about 0.77 on the line from 0.9 to 0.5.
    const float centre = e.sampleAtX (0.5f);
    e.ed.mirrorButton.onClick();
    EXPECT_EQ (e.xs(), (std::vector<float> { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }));
    EXPECT_EQ (e.ed.nodes[3].y, 0.9f);
    // The right end was 0.5 and now copies the left end; nothing of the old right half survives.
    EXPECT_EQ (e.ed.nodes[4].y, 0.1f);
    EXPECT_NEAR (e.ed.nodes[2].y, centre, 0.01f);
    EXPECT_EQ (e.ed.curvatures, (std::vector<float> { 0.2f, 0.0f, 0.0f, 0.2f }));
    EXPECT_EQ (e.ed.undoStack.size(), 1u);
}

TEST (DrawEditorTransforms, NormCentresAndScalesAndAFlatCurveGoesToZero)
{
    Editor e;
    e.wave();
    e.setCurve ({ { 0, 0.5f }, { 1, 0.5f } }, { 0 }, { line });
    e.ed.normalizeCurve();
    // A flat curve has no height left once it is centred, so it must end at 0 without being scaled
    // up to the peak.
    for (const auto& n : e.ed.nodes)
        EXPECT_EQ (n.y, 0.0f);

    // Centring turns 0 to 0.4 into -0.2 to 0.2, and scaling by 4.5 then gives a peak of 0.9.
    e.setCurve ({ { 0, 0.0f }, { 0.5f, 0.4f }, { 1, 0.0f } }, { 0, 0 }, { line, line });
    e.ed.normalizeCurve();
    float peak = 0.0f;
    for (float s : e.ed.samples)
        peak = std::max (peak, std::abs (s));
    EXPECT_NEAR (peak, 0.9f, 0.01f);
}

TEST (DrawEditorTransforms, WithPenNoTransformTouchesTheNodes)
{
    Editor e;
    e.wave();
    e.setCurve ({ { 0, 0.1f }, { 0.3f, 0.5f }, { 1, -0.2f } }, { 0.2f, 0 }, { curve, line });
    const auto nodes = e.ed.nodes;
    // Assigning the field skips what cycleTool does when it changes tools, so the nodes keep the
    // values saved above.
    e.ed.tool = FenkDrawEditor::toolPen;
    auto& s = e.ed.samples;
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = (float) i / (float) (s.size() - 1) - 0.25f;
    const auto drawn = s;
    e.ed.invertCurve();
    EXPECT_FLOAT_EQ (s[10], -drawn[10]);
    e.ed.reverseCurve();
    // The calls build on each other: after the inversion the last sample is -0.75, and the
    // reversal brings it to the front.
    EXPECT_FLOAT_EQ (s.front(), -drawn.back());
    e.ed.mirrorCurve();
    EXPECT_FLOAT_EQ (s.back(), s.front());
    e.ed.normalizeCurve();
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        EXPECT_EQ (e.ed.nodes[i].x, nodes[i].x);
        EXPECT_EQ (e.ed.nodes[i].y, nodes[i].y);
    }
}

//==============================================================================
// DRAW WAVE harmonics and spectral tools

TEST (DrawEditorHarmonics, NodesToPenToHarmonicsOnASine)
{
    Editor e;
    e.wave();
    // A sine as 65 straight-line nodes.
    std::vector<FenkDrawEditor::Node> sine;
    for (int i = 0; i <= 64; ++i)
        sine.push_back ({ (float) i / 64.0f, std::sin (6.2831855f * (float) i / 64.0f), false });
    e.setCurve (sine, std::vector<float> (64, 0.0f), std::vector<int> (64, line));
    e.ed.cycleTool();
    EXPECT_EQ (e.ed.tool, FenkDrawEditor::toolPen);
    e.ed.cycleTool();
    EXPECT_EQ (e.ed.tool, FenkDrawEditor::toolHarmonics);
    // The fundamental reads exactly 1 because levels are relative, not amplitudes. Index h holds
    // harmonic h + 1, hence the number in the message below.
    EXPECT_EQ (e.ed.harmonics[0], 1.0f);
    for (int h = 1; h < 32; ++h)
        EXPECT_LT (e.ed.harmonics[(size_t) h], 0.01f) << h + 1;
    // HARMONICS then synthesises a sine of peak 0.9.
    EXPECT_NEAR (e.sampleAtX (0.25f), 0.9f, 0.01f);
}

TEST (DrawEditorHarmonics, SpectralToolsKeepThePeakAndLeaveThePen)
{
    Editor e;
    e.wave();
    // Called directly, applySeed records no undo step, unlike the menu result. The one step
    // counted below therefore belongs to the spectral tool.
    e.ed.applySeed (4); // SQUARE as nodes
    auto menu = e.ed.buildSpecMenu();
    EXPECT_EQ (menuRows (menu).size(), 4u);
    e.ed.applySpecMenuResult (3);
    EXPECT_EQ (e.ed.tool, FenkDrawEditor::toolPen) << "a spectral tool in NODES leaves the tool on PEN";
    EXPECT_EQ (e.ed.undoStack.size(), 1u);
    float peak = 0.0f;
    for (float s : e.ed.samples)
        peak = std::max (peak, std::abs (s));
    // The samples read the 2048-point result, whose peak is 0.9.
    EXPECT_LE (peak, 0.9f + 1.0e-6f);
    EXPECT_GT (peak, 0.84f);
    // The levels must be worked out again from the samples before they are read. An ideal square
    // has a third harmonic of 1/3 and no second, which the two limits allow for.
    e.ed.analyseHarmonics();
    EXPECT_LT (e.ed.harmonics[1], 0.02f) << "no second harmonic is left";
    EXPECT_GT (e.ed.harmonics[2], 0.2f);

    // With the HARMONICS tool the levels are reshaped.
    e.ed.harmonics.assign (32, 1.0f);
    e.ed.tool = FenkDrawEditor::toolHarmonics;
    e.ed.applySpectralTool (4);
    // Tool 4 silences the fundamental and leaves the second harmonic at 1. Tool 1 then scales that
    // one to (2/32)^0.35, about 0.38.
    EXPECT_EQ (e.ed.harmonics[0], 0.0f);
    EXPECT_EQ (e.ed.harmonics[1], 1.0f);
    e.ed.applySpectralTool (1);
    EXPECT_NEAR (e.ed.harmonics[1], std::pow (2.0f / 32.0f, 0.35f), 1.0e-5f);
}

TEST (DrawEditorHarmonics, BandLimitPreviewDropsHighHarmonicsWithoutRescaling)
{
    Editor e;
    e.wave();
    e.ed.tool = FenkDrawEditor::toolPen;
    auto& s = e.ed.samples;
    const int n = (int) s.size();
    // No harmonics above 256: the preview is the wave, mean removed, peak 0.9.
    for (int i = 0; i < n; ++i)
        s[(size_t) i] = 0.3f + 0.5f * std::sin (6.2831855f * (float) i / (float) (n - 1));
    e.ed.updateBandLimitPreview();
    ASSERT_EQ ((int) e.ed.previewSamples.size(), n);
    for (int i = 0; i < n; i += 29)
        EXPECT_NEAR (e.ed.previewSamples[(size_t) i], 0.9f * std::sin (6.2831855f * (float) i / (float) (n - 1)), 3.0e-3f);

    // A square rings past 0.9 at its edges: nothing scales it back after the band limit.
    for (int i = 0; i < n; ++i)
        s[(size_t) i] = i < n / 2 ? 1.0f : -1.0f;
    e.ed.updateBandLimitPreview();
    float peak = 0.0f;
    for (float v : e.ed.previewSamples)
        peak = std::max (peak, std::abs (v));
    // The scaling to 0.9 comes before the band limit. Cutting off the high harmonics makes the
    // wave overshoot by up to about 18 percent beside each edge, so the peak may reach about 1.06.
    EXPECT_GT (peak, 0.93f);
    EXPECT_LT (peak, 1.1f);

    // One sample makes no cycle to analyse. The preview filled by the square must be emptied, not
    // left standing.
    e.ed.samples.assign (1, 0.0f);
    e.ed.updateBandLimitPreview();
    EXPECT_TRUE (e.ed.previewSamples.empty());
}
