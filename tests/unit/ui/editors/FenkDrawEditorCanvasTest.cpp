#include "ui/editors/FenkDrawEditor.h"

#include "modulation/FenkSegmentShape.h"
#include "unit/ui/editors/FenkDrawEditorTestSupport.h"

#include <gtest/gtest.h>

// The canvas of the draw editor: value and pixel mapping, the grid, the time
// labels, the MSEG loop handles, the hover readout and the segment menu, and
// the node editing and undo that the mouse drives. The editor stands alone
// with a fixed plot; events are sent to it directly.
namespace
{
using fenkdrawtest::leftButton;
using fenkdrawtest::mouseAt;

struct Canvas
{
    FenkDrawEditor ed;
    Canvas() { ed.setSize (760, 476); }

    void mseg (const juce::String& text = {}) { ed.openMseg (text, false, "MSEG: MOD 1", juce::Colours::red, {}); }
    juce::Point<float> at (float x, float v) const { return { ed.normToX (x), ed.valueToY (v) }; }
    void click (juce::Point<float> p, juce::ModifierKeys mods = leftButton)
    {
        ed.mouseDown (mouseAt (ed, p, mods));
        ed.mouseUp (mouseAt (ed, p, mods));
    }
    void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = leftButton)
    {
        ed.mouseDown (mouseAt (ed, from, mods));
        ed.mouseDrag (mouseAt (ed, to, mods));
        ed.mouseUp (mouseAt (ed, to, mods));
    }
};

const juce::String threeNodes = "N 0.0000,0.0000 0.5000,0.5000 1.0000,1.0000 | 0.0000 0.0000 | 0 0";
} // namespace

//==============================================================================
// Mapping and grid

TEST (DrawEditorCanvas, ValuesMapWithTheModesMargins)
{
    Canvas wave, mseg;
    wave.ed.openDrawWave (juce::Colours::green);
    wave.ed.plotBounds = { 20, 100, 400, 200 };
    EXPECT_FLOAT_EQ (wave.ed.valueToY (1.0f), 104.0f);
    EXPECT_FLOAT_EQ (wave.ed.valueToY (-1.0f), 296.0f);
    EXPECT_FLOAT_EQ (wave.ed.valueToY (7.0f), 104.0f); // clamped before mapping
    EXPECT_NEAR (wave.ed.yToValue (wave.ed.valueToY (0.37f)), 0.37f, 1.0e-5f);

    mseg.mseg();
    mseg.ed.plotBounds = { 20, 100, 400, 200 };
    EXPECT_FLOAT_EQ (mseg.ed.valueToY (1.0f), 100.0f);
    EXPECT_FLOAT_EQ (mseg.ed.valueToY (0.0f), 300.0f);
    EXPECT_FLOAT_EQ (mseg.ed.normToX (1.0f), 419.0f);
    // A plot under 3 px wide maps all of 0..1 with a factor of 1.
    mseg.ed.plotBounds = { 20, 100, 2, 200 };
    EXPECT_FLOAT_EQ (mseg.ed.normToX (0.0f), 20.0f);
    EXPECT_FLOAT_EQ (mseg.ed.normToX (1.0f), 21.0f);
    EXPECT_FLOAT_EQ (mseg.ed.xToNorm (20.5f), 0.5f);
}

TEST (DrawEditorCanvas, GridLinesFollowDivisionsSplitAndTheTimeCycle)
{
    Canvas c;
    c.mseg();
    c.ed.gridDivisions = 4;
    EXPECT_EQ (c.ed.gridLines().horizontalY.size(), 1u);
    EXPECT_EQ (c.ed.gridLines().verticalX.size(), 3u);
    c.ed.gridDivisions = 32;
    c.ed.splitGrid = true;
    EXPECT_EQ (c.ed.gridLines().verticalX.size(), 63u);
    EXPECT_EQ (c.ed.gridLines().horizontalY.size(), 15u);
    EXPECT_FLOAT_EQ (c.ed.gridLines().verticalAlpha[0], 0.10f);
    EXPECT_FLOAT_EQ (c.ed.gridLines().verticalAlpha[1], 0.14f);
    c.ed.gridDivisions = 0;
    EXPECT_TRUE (c.ed.gridLines().verticalX.empty());
    EXPECT_TRUE (c.ed.gridLines().horizontalY.empty());

    // REMAP TIME: a synced 8/1 cycle keeps the ordinary grid, 9/1 gets bar lines.
    Canvas r;
    fenkremaptime::Cfg cfg;
    cfg.timeOn = true;
    cfg.syncNum = 8;
    r.ed.openRemap ({}, false, "REMAP", juce::Colours::red, cfg);
    r.ed.plotBounds = { 14, 100, 401, 200 };
    EXPECT_FALSE (r.ed.gridLines().barLines);
    EXPECT_EQ (r.ed.gridLines().verticalX.size(), 7u);
    r.ed.timeCfg.syncNum = 9;
    auto lines = r.ed.gridLines();
    EXPECT_TRUE (lines.barLines);
    EXPECT_EQ (lines.verticalX.size(), 8u); // bars 1..8 of 9
    // A bar of 400 / 9 = 44 px is wide enough for every line to be strong.
    for (float a : lines.verticalAlpha)
        EXPECT_FLOAT_EQ (a, 0.22f);
    r.ed.timeCfg.syncNum = 16;
    lines = r.ed.gridLines();
    EXPECT_FLOAT_EQ (lines.verticalAlpha[0], 0.09f); // bar 1 of a step of 2
    EXPECT_FLOAT_EQ (lines.verticalAlpha[1], 0.22f);
    r.ed.gridDivisions = 0; // grid OFF: no bar lines either
    EXPECT_TRUE (r.ed.gridLines().verticalX.empty());
}

TEST (DrawEditorCanvas, TimeLabelsStepToStayReadable)
{
    Canvas c;
    c.mseg();
    c.ed.plotBounds = { 14, 100, 200, 200 };
    c.ed.timeLabelStrip = { 14, 302, 200, 18 };
    c.ed.gridDivisions = 32;
    c.ed.msegClock = { false, 1, 4, 2.0 };
    auto labels = c.ed.timeLabels();
    ASSERT_EQ (labels.size(), 5u); // divisions 0, 8, 16, 24, 32
    EXPECT_EQ (labels[1].text, "0.50");
    EXPECT_EQ (labels[4].text, "2.00");
    c.ed.msegClock = { true, 3, 8, 1.0 };
    labels = c.ed.timeLabels();
    EXPECT_EQ (labels.back().text, "1.5"); // 3/8 bar = 1.5 beats
    EXPECT_EQ (labels[2].text, "0.8");     // 0.75 beats, one decimal
    EXPECT_EQ (c.ed.timeUnitText(), "BEATS");

    Canvas r;
    fenkremaptime::Cfg cfg;
    cfg.timeOn = true;
    cfg.syncNum = 16;
    r.ed.openRemap ({}, false, "REMAP", juce::Colours::red, cfg);
    r.ed.plotBounds = { 14, 100, 400, 200 };
    r.ed.timeLabelStrip = { 14, 302, 400, 18 };
    labels = r.ed.timeLabels();
    ASSERT_GE (labels.size(), 3u);
    EXPECT_EQ (labels[0].text, "1");
    EXPECT_EQ (labels[1].text, "3");
    EXPECT_EQ (labels[2].text, "5");
    EXPECT_EQ (r.ed.timeUnitText(), "BARS");
    // A time source slot reported empty falls back to the clock's labels.
    r.ed.isSlotActive = [] (int) { return false; };
    r.ed.timeCfg.timeSource = 3;
    EXPECT_EQ (r.ed.timeUnitText(), "BARS");
    r.ed.isSlotActive = [] (int) { return true; };
    EXPECT_EQ (r.ed.timeUnitText(), "SOURCE %");
    EXPECT_EQ (r.ed.timeLabels().back().text, "100");
}

TEST (DrawEditorCanvas, ReadoutTextPerMode)
{
    Canvas wave;
    wave.ed.openDrawWave (juce::Colours::green);
    wave.ed.readoutX = 0.25f;
    wave.ed.readoutValue = -0.5f;
    EXPECT_EQ (wave.ed.readoutText(), juce::String (juce::CharPointer_UTF8 ("X 90\xc2\xb0   Y -0.50")));

    Canvas response;
    response.ed.openResponse ({}, "RESPONSE", juce::Colours::red, false, true);
    response.ed.readoutX = 0.333f;
    response.ed.readoutValue = 0.4567f;
    EXPECT_EQ (response.ed.readoutText(), "TURN 33%   0.46");
    response.ed.getValueText = [] (float v) { return juce::String (juce::roundToInt (v * 100.0f)) + " Hz"; };
    EXPECT_EQ (response.ed.readoutText(), "TURN 33%   46 Hz");

    Canvas mseg;
    mseg.mseg();
    mseg.ed.readoutX = 0.5f;
    mseg.ed.readoutValue = 0.25f;
    EXPECT_EQ (mseg.ed.readoutText(), "X 0.50   Y 0.25");

    Canvas time;
    fenkremaptime::Cfg cfg;
    cfg.timeOn = true;
    cfg.syncNum = 2;
    time.ed.openRemap ({}, false, "REMAP", juce::Colours::red, cfg);
    time.ed.readoutX = 0.5f;
    time.ed.readoutValue = 0.8f;
    EXPECT_EQ (time.ed.readoutText(), "T 4.00 beats   80%");

    // The hover follows the mouse and leaves with it.
    mseg.ed.mouseMove (mouseAt (mseg.ed, mseg.at (0.5f, 0.75f)));
    EXPECT_TRUE (mseg.ed.readoutShown);
    EXPECT_NEAR (mseg.ed.readoutX, 0.5f, 0.002f);
    EXPECT_NEAR (mseg.ed.readoutValue, 0.75f, 0.005f);
    mseg.ed.mouseExit (mouseAt (mseg.ed, { 0.0f, 0.0f }));
    EXPECT_FALSE (mseg.ed.readoutShown);
}

TEST (DrawEditorCanvas, PaintsEveryModeWithoutAWindow)
{
    Canvas wave, mseg, remap;
    wave.ed.openDrawWave (juce::Colour (0xFFB4FF61));
    mseg.mseg (threeNodes);
    mseg.ed.msegPlayhead = 0.5f;
    fenkremaptime::Cfg cfg;
    cfg.timeOn = true;
    remap.ed.openRemap (threeNodes, true, "REMAP", juce::Colours::red, cfg);
    remap.ed.timePlayhead = 0.3f;
    for (auto* ed : { &wave.ed, &mseg.ed, &remap.ed })
    {
        ed->readoutShown = true;
        const auto image = ed->createComponentSnapshot (ed->getLocalBounds());
        // The curve is drawn in the accent colour somewhere inside the plot.
        bool found = false;
        for (int x = ed->plotBounds.getX(); x < ed->plotBounds.getRight() && ! found; x += 3)
            for (int y = ed->plotBounds.getY(); y < ed->plotBounds.getBottom() && ! found; ++y)
                found = image.getPixelAt (x, y).getRed() > 200 || image.getPixelAt (x, y).getGreen() > 200;
        EXPECT_TRUE (found) << ed->title;
    }
}

//==============================================================================
// Nodes

TEST (DrawEditorCanvas, AddingMovingAndBendingNodes)
{
    Canvas c;
    c.mseg (threeNodes);
    // A click exactly on a node's x adds the new node before it.
    c.ed.addNodeAt ({ c.ed.normToX (0.5f), c.ed.valueToY (0.9f) });
    ASSERT_EQ (c.ed.nodes.size(), 4u);
    EXPECT_NEAR (c.ed.nodes[1].x, 0.5f, 1.0e-5f);
    EXPECT_NEAR (c.ed.nodes[1].y, 0.9f, 0.01f);
    EXPECT_TRUE (c.ed.nodes[1].selected);
    EXPECT_NEAR (c.ed.nodes[2].y, 0.5f, 1.0e-6f);
    EXPECT_EQ (c.ed.curvatures.size(), 3u);

    // End nodes move only in value; inner nodes stop 0.001 short of a neighbour.
    c.ed.moveNode (0, c.at (0.3f, 0.6f), false);
    EXPECT_EQ (c.ed.nodes[0].x, 0.0f);
    EXPECT_NEAR (c.ed.nodes[0].y, 0.6f, 0.01f);
    c.ed.moveNode (3, c.at (0.2f, 0.2f), false);
    EXPECT_EQ (c.ed.nodes[3].x, 1.0f);
    c.ed.moveNode (2, { (float) c.ed.plotBounds.getRight() + 50.0f, c.ed.valueToY (0.5f) }, false);
    EXPECT_FLOAT_EQ (c.ed.nodes[2].x, 1.0f - 0.001f);
    c.ed.moveNode (2, c.at (0.1f, 0.5f), false);
    EXPECT_FLOAT_EQ (c.ed.nodes[2].x, c.ed.nodes[1].x + 0.001f);
    // With snap (or Alt) the grid of 8: x to eighths, values to quarters.
    c.ed.moveNode (2, c.at (0.7f, 0.4f), true);
    EXPECT_FLOAT_EQ (c.ed.nodes[2].x, 0.75f);
    EXPECT_FLOAT_EQ (c.ed.nodes[2].y, 0.5f);

    // Bending in DRAW WAVE: 0.3 above the chord's middle is curvature 0.6; 0.6 above is the limit.
    Canvas w;
    w.ed.openDrawWave (juce::Colours::green);
    w.ed.nodes = { { 0, -0.5f }, { 1, 0.5f } };
    w.ed.curvatures = { 0.0f };
    w.ed.segmentTypes = { 0 };
    w.ed.bendSegment (0, w.at (0.5f, 0.3f), false);
    EXPECT_NEAR (w.ed.curvatures[0], 0.6f, 0.01f);
    w.ed.bendSegment (0, w.at (0.5f, 0.6f), false);
    EXPECT_FLOAT_EQ (w.ed.curvatures[0], 1.0f);
    EXPECT_EQ (w.ed.hitTestBendHandle (w.at (0.5f, 0.5f)), 0);
}

TEST (DrawEditorCanvas, SoftDragAndSelectionDrag)
{
    Canvas c;
    c.mseg ("N 0.0000,0.2000 0.4000,0.2000 0.5000,0.2000 0.9000,0.2000 1.0000,0.2000 | 0 0 0 0 | 1 1 1 1");
    c.ed.moveNodeSoft (2, c.at (0.5f, 0.7f), false);
    const float moved = c.ed.nodes[2].y - 0.2f;
    ASSERT_GT (moved, 0.4f);
    // A neighbour 0.1 away follows by 1 - 0.1 / 0.35 = 71 %; one 0.4 away stays.
    EXPECT_NEAR ((c.ed.nodes[1].y - 0.2f) / moved, 1.0f - 0.1f / 0.35f, 1.0e-4f);
    EXPECT_FLOAT_EQ (c.ed.nodes[3].y, 0.2f);
    EXPECT_TRUE (c.ed.showSoftWeights);
    EXPECT_NEAR (c.ed.softWeights[1], 0.7142857f, 1.0e-4f);

    // A selection moves together; ends keep their x.
    for (auto& n : c.ed.nodes)
        n.selected = true;
    c.ed.lastMouse = c.at (0.5f, 0.5f);
    c.ed.dragSelection ({ c.ed.lastMouse.x + 20.0f, c.ed.lastMouse.y - 20.0f });
    EXPECT_EQ (c.ed.nodes.front().x, 0.0f);
    EXPECT_EQ (c.ed.nodes.back().x, 1.0f);
    EXPECT_GT (c.ed.nodes[1].x, 0.4f);
    EXPECT_LT (c.ed.nodes[3].x, 0.999f + 1.0e-6f);
    EXPECT_GT (c.ed.nodes[4].y, 0.2f);
}

TEST (DrawEditorCanvas, DeletingKeepsTheEnds)
{
    Canvas c;
    c.mseg ("N 0,0 0.25,0.5 0.5,0.2 0.75,0.9 1,1 | 0.1 0.2 0.3 0.4 | 0 1 2 3");
    for (auto& n : c.ed.nodes)
        n.selected = true;
    c.ed.nodes[2].selected = false;
    EXPECT_TRUE (c.ed.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    ASSERT_EQ (c.ed.nodes.size(), 3u);
    EXPECT_EQ (c.ed.nodes[0].x, 0.0f);
    EXPECT_FLOAT_EQ (c.ed.nodes[1].x, 0.5f);
    EXPECT_EQ (c.ed.nodes[2].x, 1.0f);
    // The merged segments keep the curvature and type of the one before the node.
    EXPECT_EQ (c.ed.curvatures, (std::vector<float> { 0.1f, 0.3f }));
    EXPECT_EQ (c.ed.segmentTypes, (std::vector<int> { 0, 2 }));

    // A double click on an end node does nothing; on an inner node it removes it.
    c.ed.mouseDoubleClick (mouseAt (c.ed, c.at (0.0f, 0.0f), leftButton, 2));
    c.ed.mouseDoubleClick (mouseAt (c.ed, c.at (1.0f, 1.0f), leftButton, 2));
    EXPECT_EQ (c.ed.nodes.size(), 3u);
    c.ed.mouseDoubleClick (mouseAt (c.ed, c.at (0.5f, 0.2f), leftButton, 2));
    EXPECT_EQ (c.ed.nodes.size(), 2u);
}

TEST (DrawEditorCanvas, SpliceReplacesExactlyTheStretch)
{
    Canvas c;
    c.mseg (threeNodes);
    c.ed.spliceNodes ({ { 0.2f, 0.9f, fenksegment::hold }, { 0.3f, 0.1f, fenksegment::line }, { 0.4f, 0.3f, 0 } });
    ASSERT_EQ (c.ed.nodes.size(), 6u);
    EXPECT_FLOAT_EQ (c.ed.nodes[1].x, 0.2f);
    EXPECT_FLOAT_EQ (c.ed.nodes[3].x, 0.4f);
    EXPECT_FLOAT_EQ (c.ed.nodes[4].x, 0.5f);
    EXPECT_EQ (c.ed.segmentTypes, (std::vector<int> { 0, 2, 1, 0, 0 }));
    EXPECT_EQ (c.ed.curvatures.size(), 5u);
}

//==============================================================================
// Undo

TEST (DrawEditorCanvas, UndoKeeps128StepsAndANewEditEmptiesRedo)
{
    Canvas c;
    c.mseg (threeNodes);
    for (int i = 0; i < 129; ++i)
    {
        c.ed.pushUndoSnapshot();
        c.ed.nodes[1].y = (float) (i + 1) / 200.0f;
    }
    EXPECT_EQ (c.ed.undoStack.size(), 128u);
    while (! c.ed.undoStack.empty())
        c.ed.undo();
    // The state before the first edit is gone: the oldest left is after edit 1.
    EXPECT_FLOAT_EQ (c.ed.nodes[1].y, 1.0f / 200.0f);
    EXPECT_EQ (c.ed.redoStack.size(), 128u);
    c.ed.redo();
    c.ed.pushUndoSnapshot();
    EXPECT_TRUE (c.ed.redoStack.empty());

    // Undo after a PEN stroke in DRAW WAVE restores the samples and the tool.
    Canvas w;
    w.ed.openDrawWave (juce::Colours::green);
    const auto flat = w.ed.samples;
    w.ed.cycleTool(); // NODES -> PEN (one step)
    const auto p = w.ed.plotBounds;
    w.drag ({ (float) p.getX() + 10.0f, (float) p.getY() + 10.0f }, { (float) p.getX() + 200.0f, (float) p.getY() + 40.0f });
    EXPECT_NE (w.ed.samples, flat);
    w.ed.undo();
    EXPECT_EQ (w.ed.samples, flat);
    EXPECT_EQ (w.ed.tool, FenkDrawEditor::toolPen);
    w.ed.undo();
    EXPECT_EQ (w.ed.tool, FenkDrawEditor::toolNodes);
}

//==============================================================================
// Mouse

TEST (DrawEditorCanvas, ClicksAddNodesDragsLassoAndTheTitleNeverEdits)
{
    Canvas c;
    c.mseg (threeNodes);
    int windowDrags = 0;
    c.ed.onWindowDragStart = [&] (const juce::MouseEvent&) { ++windowDrags; };
    c.ed.onWindowDragEnd = [&] (const juce::MouseEvent&) { ++windowDrags; };

    c.click (c.ed.titleBounds.getCentre().toFloat());
    EXPECT_EQ (windowDrags, 2);
    EXPECT_EQ (c.ed.nodes.size(), 3u);
    EXPECT_TRUE (c.ed.undoStack.empty());

    // A press that moves under 3 px on empty plot adds a node there.
    const auto empty = c.at (0.25f, 0.8f);
    c.drag (empty, empty + juce::Point<float> (2.0f, 0.0f));
    ASSERT_EQ (c.ed.nodes.size(), 4u);
    EXPECT_NEAR (c.ed.nodes[1].x, 0.25f, 0.002f);
    EXPECT_EQ (c.ed.undoStack.size(), 1u);

    // 3 px or more is a lasso: it selects what it spans and adds nothing.
    const auto from = c.at (0.4f, 0.6f), to = c.at (0.6f, 0.4f);
    c.drag (from, to);
    EXPECT_EQ (c.ed.nodes.size(), 4u);
    EXPECT_FALSE (c.ed.lassoShown);
    EXPECT_TRUE (c.ed.nodes[2].selected);
    EXPECT_FALSE (c.ed.nodes[1].selected);

    // Dragging a node moves it as one undo step.
    const size_t steps = c.ed.undoStack.size();
    c.drag (c.at (0.5f, 0.5f), c.at (0.55f, 0.3f));
    EXPECT_NEAR (c.ed.nodes[2].x, 0.55f, 0.003f);
    EXPECT_NEAR (c.ed.nodes[2].y, 0.3f, 0.01f);
    EXPECT_EQ (c.ed.undoStack.size(), steps + 1);
}

TEST (DrawEditorCanvas, SegmentMenuListsTheTypesWithTheCurrentTicked)
{
    Canvas c;
    c.mseg (threeNodes);
    c.ed.segmentTypes = { 0, 3 };
    EXPECT_EQ (c.ed.segmentIndexAt (0.7f), 1);
    EXPECT_EQ (c.ed.segmentIndexAt (0.2f), 0);
    auto menu = c.ed.buildSegmentMenu (1);
    std::vector<juce::String> texts;
    std::vector<bool> ticked;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        texts.push_back (it.getItem().text);
        ticked.push_back (it.getItem().isTicked);
    }
    EXPECT_EQ (texts, (std::vector<juce::String> { "CURVE", "LINE", "HOLD (STEP)", "EXP", "S-CURVE" }));
    EXPECT_EQ (ticked, (std::vector<bool> { false, false, false, true, false }));
    c.ed.applySegmentType (1, 3);
    EXPECT_EQ (c.ed.segmentTypes[1], fenksegment::hold);
    EXPECT_EQ (c.ed.undoStack.size(), 1u);
    c.ed.applySegmentType (1, 0); // dismissed
    EXPECT_EQ (c.ed.undoStack.size(), 1u);
    EXPECT_EQ (c.ed.buildSegmentMenu (7).getNumItems(), 0);
}

TEST (DrawEditorCanvas, MsegLoopHandlesAreHitAboveThePlot)
{
    Canvas c;
    c.mseg();
    ASSERT_FALSE (c.ed.loopMarkerStrip.isEmpty());
    const float stripY = (float) c.ed.loopMarkerStrip.getCentreY();
    const float startX = c.ed.normToX (c.ed.msegLoopStart), endX = c.ed.normToX (c.ed.msegLoopEnd);
    EXPECT_EQ (c.ed.hitLoopMarker ({ startX, stripY }), 0);
    EXPECT_EQ (c.ed.hitLoopMarker ({ endX + 6.0f, stripY }), 1);
    EXPECT_EQ (c.ed.hitLoopMarker ({ endX, (float) c.ed.plotBounds.getCentreY() }), -1);

    // Dragging the end handle; it never passes the start.
    c.drag ({ endX, stripY }, { c.ed.normToX (0.05f), stripY });
    EXPECT_FLOAT_EQ (c.ed.msegLoopEnd, c.ed.msegLoopStart);
    EXPECT_EQ (c.ed.undoStack.size(), 1u);
    // At equal x the start handle wins; a double click resets it to 0.
    EXPECT_EQ (c.ed.hitLoopMarker ({ startX, stripY }), 0);
    c.ed.mouseDoubleClick (mouseAt (c.ed, { startX, stripY }, leftButton, 2));
    EXPECT_EQ (c.ed.msegLoopStart, 0.0f);
    EXPECT_TRUE (c.ed.msegCurveText().endsWith ("L 0.0000 0.1000"));
}

TEST (DrawEditorCanvas, ShortListsArePaintedAndHitTestedSafely)
{
    Canvas c;
    c.mseg (threeNodes);
    // A missing segment type counts as a curve: its bend handle is there.
    c.ed.segmentTypes.clear();
    EXPECT_EQ (c.ed.hitTestBendHandle (c.at (0.25f, 0.25f)), 0);
    c.ed.softWeights = { 1.0f };
    c.ed.showSoftWeights = true;
    c.ed.samples = { 0.5f };
    c.ed.msegPlayhead = 0.5f;
    const auto image = c.ed.createComponentSnapshot (c.ed.getLocalBounds());
    EXPECT_EQ (image.getWidth(), c.ed.getWidth());
    // A window too small for its rows leaves an empty plot; the samples follow its width.
    c.ed.setSize (40, 40);
    EXPECT_TRUE (c.ed.plotBounds.isEmpty());
    EXPECT_EQ ((int) c.ed.samples.size(), std::max (2, c.ed.plotBounds.getWidth()));
    c.ed.createComponentSnapshot (c.ed.getLocalBounds());
}
