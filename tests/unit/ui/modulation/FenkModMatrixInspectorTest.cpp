// The MOD MATRIX inspector: the controls a MOD gets by source type, their
// bindings and sync knobs, the routing and MOD layouts with scrolling, the
// routing info, the button pairs, the rows' clicks and the remap preview.
#include "FenkModMatrixTestSupport.h"
#include "FenkModMenuTestSupport.h"
#include "ui/foundation/FenkLookAndFeel.h"

using namespace fenkmatrixtest;

namespace
{
// Fixture for the inspector tests. The catcher records the menus that the matrix would show, so a
// test can read their entries after a click.
struct MatrixInspector : MatrixFixture
{
    MenuCatcher menus;
    void SetUp() override
    {
        MatrixFixture::SetUp();
        menus.attach (matrix);
    }
    // The history is cleared last, so an undo description read later comes from the action under
    // test and not from the set-up.
    void open()
    {
        matrix.showAndRestore();
        matrix.fitView();
        processor.undoManager.clearUndoHistory();
    }
    void selectNode (int slot)
    {
        // The first number says what is selected: 1 is a MOD, given by its slot, and 3 is used by
        // the tests that select a routing.
        matrix.showInInspector ({ 1, slot, -1, -1 });
    }
    // The captions come in the order of the controls, so comparing the list checks the order too.
    // The list is only as fresh as the last refreshInspector call.
    juce::StringArray captions() const
    {
        juce::StringArray out;
        for (const auto& c : matrix.inspectorControls)
            out.add (c->label->getText());
        return out;
    }
    // Returns null when no control has the caption, and also when the control is not a slider,
    // such as the OUTPUT box. The inspector owns the knob, so look it up again after a refresh
    // that rebuilds the controls.
    juce::Slider* knob (const juce::String& caption) const
    {
        for (const auto& c : matrix.inspectorControls)
            if (c->label->getText() == caption)
                return dynamic_cast<juce::Slider*> (c->control.get());
        return nullptr;
    }
};

TEST_F (MatrixInspector, EachSourceTypeGetsItsControlsInOrder)
{
    activate (1, talven::sourceLfo);
    open();
    struct Case
    {
        int type;
        bool synced;
        juce::StringArray expected;
    };
    const Case cases[] = {
        { talven::sourceLfo, true, { "SHAPE", "NUM", "DEN", "MOD DEPTH" } },
        { talven::sourceLfo, false, { "SHAPE", "RATE", "MOD DEPTH" } },
        { talven::sourceEnv, false, { "MOD DEPTH", "ATTACK", "DECAY", "SUSTAIN", "RELEASE" } },
        { talven::sourceContext, false, { "MOD DEPTH" } },
        { talven::sourceMacro, false, { "MOD DEPTH", "MACRO" } },
        { talven::sourceXyPad, false, { "MOD DEPTH", "PAD X", "PAD Y" } },
        { talven::sourceStep, true, { "NUM", "DEN", "MOD DEPTH" } },
        { talven::sourceFollow, false, { "MOD DEPTH", "ATTACK", "RELEASE", "GAIN" } },
        { talven::sourcePlay, false, { "MOD DEPTH", "OUTPUT" } },
    };
    // Every case reuses slot 1, so the controls must be replaced when the source type changes and
    // not just added to.
    for (const auto& c : cases)
    {
        processor.setModSlotSource (1, c.type);
        setParam (processor, "lfo2_syncon", c.synced ? 1.0f : 0.0f);
        sync();
        selectNode (1);
        matrix.refreshInspector();
        EXPECT_EQ (captions(), c.expected) << c.type;
        // Of the types listed, only LFO and STEP offer the SYNC button. It stays visible for an
        // LFO with SYNC off, otherwise SYNC could not be switched on again.
        EXPECT_EQ (matrix.syncButton.isVisible(), c.type == talven::sourceLfo || c.type == talven::sourceStep) << c.type;
    }
    // A synced LFO: SHAPE, NUM, DEN in the first row, MOD DEPTH alone in the second.
    processor.setModSlotSource (1, talven::sourceLfo);
    // The loop ended on a PLAY source with SYNC off, so both are set again before the layout is
    // measured. Slot 1 is still selected.
    setParam (processor, "lfo2_syncon", 1.0f);
    matrix.refreshInspector();
    FenkModMatrix::InspectorLayout L;
    matrix.layoutInspector (L);
    ASSERT_EQ (L.cellRects.size(), 4u);
    EXPECT_EQ (L.cellRects[2].getY(), L.cellRects[0].getY());
    // From 198 to the panel's edge at 256 is 58 px. With cells of that width the three start at 0,
    // 99 and 198, which leaves 41 px between them.
    EXPECT_EQ (L.cellRects[2].getX(), 198.0f);   // the third of three cells spread over 256 px
    EXPECT_GT (L.cellRects[3].getY(), L.cellRects[0].getY());
    EXPECT_EQ (matrix.syncAttachment != nullptr, true);
    // Switching SYNC off rebuilds on the next refresh.
    setParam (processor, "lfo2_syncon", 0.0f);
    matrix.refreshInspector();
    EXPECT_EQ (captions(), (juce::StringArray { "SHAPE", "RATE", "MOD DEPTH" }));
    EXPECT_EQ (knob ("MOD DEPTH")->getTooltip(), "This MOD's own DEPTH. At 0 it silences every routing it drives.");
    // The midiParam property names the parameter behind the knob. Slot 1 maps to the lfo2 ids.
    EXPECT_EQ (knob ("RATE")->getProperties()["midiParam"].toString(), "lfo2_rate");
}

TEST_F (MatrixInspector, PlayShowsSmoothInTheStepDomainAndOutputIsOneNamedStep)
{
    activate (2, talven::sourcePlay);
    open();
    selectNode (2);
    matrix.refreshInspector();
    EXPECT_FALSE (captions().contains ("SMOOTH"));
    // SMOOTH belongs to the step domain only, so the caption appears with this switch and no
    // change of source type.
    processor.setPlayStepDomain (2, true);
    matrix.refreshInspector();
    EXPECT_EQ (captions(), (juce::StringArray { "MOD DEPTH", "OUTPUT", "SMOOTH" }));

    juce::ComboBox* output = nullptr;
    // The knob helper finds sliders only, so the OUTPUT box is looked up by hand.
    for (const auto& c : matrix.inspectorControls)
        if (c->label->getText() == "OUTPUT")
            output = dynamic_cast<juce::ComboBox*> (c->control.get());
    ASSERT_NE (output, nullptr);
    // Item ids start at one and outputs at zero, so id 3 stores output 2. In the same way, slot 2
    // is called MOD 3 in the undo text.
    output->setSelectedId (3, juce::sendNotificationSync);   // VELOCITY
    EXPECT_EQ (processor.modEngine.slots[2].playOutput, 2);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Set MOD 3 Output");
    // The box is rebuilt later, from the message loop, never inside its own handler.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (captions(), (juce::StringArray { "MOD DEPTH", "OUTPUT", "SMOOTH" }));
}

TEST_F (MatrixInspector, ARightClickOnASyncKnobOrItsTextBoxAsksForTheMenuAndMovesNothing)
{
    setParam (processor, "lfo1_syncon", 1.0f);
    open();
    std::vector<std::pair<int, bool>> asked;
    juce::Component* anchor = nullptr;
    // The callback keeps every request in order, so the list shows which knob asked and also that
    // none asked twice.
    matrix.onShowSyncDivMenu = [&] (int slot, bool numerator, juce::Component* a) {
        asked.push_back ({ slot, numerator });
        anchor = a;
    };
    selectNode (0);
    matrix.refreshInspector();
    auto* num = knob ("NUM");
    auto* den = knob ("DEN");
    ASSERT_TRUE (num != nullptr && den != nullptr);
    const double before = num->getValue();
    const juce::Point<float> centre (20.0f, 20.0f);
    num->mouseDown (mouseAt (*num, centre, rightButton));
    // A drag of 60 px would turn the knob if the right button were treated like the left one. The
    // value must stay exactly the same, and the drag must not ask for a second menu.
    num->mouseDrag (mouseAt (*num, centre + juce::Point<float> (0.0f, -60.0f), rightButton));
    num->mouseUp (mouseAt (*num, centre + juce::Point<float> (0.0f, -60.0f), rightButton));
    EXPECT_EQ (num->getValue(), before);
    // Its text box: the slider hears the box's presses as their listener.
    juce::Component* box = nullptr;
    for (auto* child : den->getChildren())
        if (dynamic_cast<juce::Label*> (child) != nullptr)
            box = child;
    ASSERT_NE (box, nullptr);
    // The event is placed on the text box but handed to the slider, which is how it arrives when
    // the slider listens to its box.
    den->mouseDown (mouseAt (*box, { 5.0f, 5.0f }, rightButton));
    EXPECT_EQ (asked, (std::vector<std::pair<int, bool>> { { 0, true }, { 0, false } }));
    // The menu is anchored to the matrix itself and not to the knob that was clicked.
    EXPECT_EQ (anchor, &matrix);
}

TEST_F (MatrixInspector, TheRoutingPanelPlacesItsPartsAndDescribesTheRouting)
{
    const int cutoff = target ("cutoff");
    route (0, "cutoff", 0.5f);
    open();
    matrix.showInInspector ({ 3, 0, -1, -1 });
    FenkModMatrix::InspectorLayout L;
    // This layout is in the panel's own coordinates, with x running from 0 to 256. Clicks need
    // inspectorLayoutInWindow instead, which gives positions in the matrix.
    matrix.layoutInspector (L);
    EXPECT_TRUE (L.routingLayout);
    EXPECT_FLOAT_EQ (L.remainingArea.getY(), 262.0f);   // the info lines start here
    EXPECT_EQ (L.rowRects.size(), 1u);                   // MODE
    EXPECT_FLOAT_EQ (L.bypassRect.getX(), 0.0f);
    EXPECT_FLOAT_EQ (L.invertRect.getRight(), 256.0f);

    matrix.refreshInspector();
    EXPECT_TRUE (matrix.routeBypassButton.isVisible() && matrix.removeButton.isVisible());
    // The routing has no remap yet, so there is nothing to reset.
    EXPECT_FALSE (matrix.resetRemapButton.isEnabled());
    EXPECT_FALSE (matrix.openInDrawerButton.isVisible());
    EXPECT_FALSE (matrix.inspectorDialArea.isEmpty());
    // The dial area is kept in the matrix's coordinates and must lie within the 280 px at the
    // right of the graph.
    EXPECT_GE (matrix.inspectorDialArea.getX(), matrix.graphArea.getRight() - 280.0f);

    // The flag only decides whether the percent sign is added. The plus or minus sign is written
    // either way.
    EXPECT_EQ (FenkModMatrix::percentText (0.5f, true), "+50%");
    EXPECT_EQ (FenkModMatrix::percentText (-0.25f, false), "-25");
    auto lines = matrix.routingInfoLines (matrix.wires[0]);
    ASSERT_EQ (lines.size(), 3u);
    EXPECT_EQ (lines[2].label, "EFFECTIVE");
    EXPECT_EQ (lines[2].value, "+50%");
    // A bypassed MOD at DEPTH 0: its own lines, EFFECTIVE in amber at 0.
    setParam (processor, "lfo1_depth", 0.0f);
    processor.setModSlotBypassed (0, true, nullptr);
    sync();
    // EFFECTIVE takes the MOD's own depth into account: the routing is still at 0.5, but with the
    // MOD at 0 the result is 0%. The bypass adds the fourth line.
    lines = matrix.routingInfoLines (matrix.wires[0]);
    ASSERT_EQ (lines.size(), 4u);
    EXPECT_EQ (lines[2].value, "+0%");
    EXPECT_EQ (lines[2].colour, juce::Colour (0xFFB08D3E));
    EXPECT_EQ (lines[3].value, "YES (source's own bypass)");
    EXPECT_EQ (FenkModMatrix::routingsHeaderText (0), "ROUTINGS  0");

    // A click on the preview opens the remap editor; on the MODE row the badge menu.
    std::vector<int> opened;
    matrix.onOpenRemapEditor = [&opened] (int, int t, int) { opened.push_back (t); };
    matrix.showInInspector ({ 3, 0, -1, -1 });
    // The layout is fetched again in window coordinates, because the clicks below go to the
    // matrix.
    matrix.inspectorLayoutInWindow (L);
    click (L.remapPreview.getCentre());
    EXPECT_EQ (opened, std::vector<int> { cutoff });
    hover (L.rowRects[0].getCentre());
    EXPECT_EQ (matrix.hoveredInspectorRow, 0);
    EXPECT_EQ (matrix.tooltipText, "Click for the REMAP menu.");
    click (L.rowRects[0].getCentre());
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_NE (fenkmenutest::find (fenkmenutest::entries (menus.last()), "REMAP > VALUE"), nullptr);
    // The dial drags the selected wire's depth.
    processor.setModSlotBypassed (0, false, nullptr);
    setParam (processor, "lfo1_depth", 1.0f);
    sync();
    matrix.showInInspector ({ 3, 0, -1, -1 });
    const auto dial = matrix.inspectorDialArea.getCentre();
    press (dial);
    dragTo (dial + juce::Point<float> (0.0f, -25.0f));
    release (dial + juce::Point<float> (0.0f, -25.0f));
    // The drag goes 25 px up and adds 0.15 to the starting depth of 0.5, which is 0.006 per pixel.
    EXPECT_NEAR (processor.getModDepth (0, cutoff), 0.65f, 1e-5f);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Adjust MOD depth");
}

TEST_F (MatrixInspector, TheModPanelListsSettingsAndScrollsNoFurtherThanItsContent)
{
    processor.setModSlotSource (0, talven::sourceMseg);
    // Twelve routings make the list long, so that together with the low window the content is
    // taller than the panel.
    for (int i = 0; i < 12; ++i)
        processor.setModDepth (0, i, 0.3f);
    open();
    matrix.setSize (1100, 600);   // shorter than the panel's content
    selectNode (0);
    matrix.refreshInspector();
    FenkModMatrix::InspectorLayout L;
    matrix.inspectorLayoutInWindow (L);
    EXPECT_TRUE (L.modLayout);
    EXPECT_EQ (L.rowRects.size(), 4u);   // ANCHOR, TRIGGER, SYNC MULT RANGE, SWITCH AT
    // The visible part is 24 px less than the graph's height. The scroll limit below is worked out
    // from this value.
    const float visible = matrix.graphArea.getHeight() - 24.0f;
    // The layout call corrects the scroll value itself, so an excessive value is cut back on the
    // next layout. With content of 900 px and 500 px visible it would stop at 400, and with
    // content that fits it would stop at 0.
    matrix.inspectorScroll = 100000.0f;
    matrix.inspectorLayoutInWindow (L);
    EXPECT_FLOAT_EQ (matrix.inspectorScroll, std::max (0.0f, L.contentHeight - visible));
    matrix.inspectorScroll = -5.0f;
    matrix.inspectorLayoutInWindow (L);
    EXPECT_EQ (matrix.inspectorScroll, 0.0f);

    // The wheel over the panel scrolls it; the graph keeps its zoom.
    const float zoom = matrix.zoom;
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -1.0f;
    // The pointer is 100 px in from the right edge of the graph, which is over the panel. The
    // wheel must then move the panel and leave the zoom alone.
    matrix.mouseWheelMove (mouseAt (matrix, { matrix.graphArea.getRight() - 100.0f, matrix.graphArea.getCentreY() }), wheel);
    EXPECT_EQ (matrix.zoom, zoom);
    EXPECT_GT (matrix.inspectorScroll, 0.0f);
    // The rows move with the scroll, so it goes back to the top before the row positions are read
    // for the click.
    matrix.inspectorScroll = 0.0f;
    matrix.refreshInspector();

    // A settings row opens its setting menu there.
    matrix.inspectorLayoutInWindow (L);
    click (L.rowRects[1].getCentre());
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (fenkmenutest::entries (menus.last()).front().text, "TRIGGER");
    EXPECT_TRUE (matrix.openInDrawerButton.isVisible());

    // Bypassed: the button says so and the panel paints (pixel-checked below).
    processor.setModSlotBypassed (0, true, nullptr);
    sync();
    selectNode (0);
    matrix.refreshInspector();
    // The button names what a click will do, so a bypassed MOD offers to enable it.
    EXPECT_EQ (matrix.modBypassButton.getButtonText(), "ENABLE MOD");
}

TEST_F (MatrixInspector, ButtonPairsFitTheirTextsOrSplitTheRow)
{
    juce::Rectangle<float> left, right;
    // There is room for both texts here, so each button gets a usable width, the right one ends at
    // the row's edge and the two do not touch.
    matrix.layoutButtonPair ({ 0.0f, 0.0f, 256.0f, 24.0f }, "REMAP", "RESET REMAP", left, right);
    EXPECT_GE (left.getWidth(), 60.0f);
    EXPECT_GE (right.getWidth(), 60.0f);
    EXPECT_FLOAT_EQ (right.getRight(), 256.0f);
    EXPECT_LT (left.getRight(), right.getX());
    matrix.layoutButtonPair ({ 10.0f, 0.0f, 100.0f, 24.0f }, "REMAP", "RESET REMAP", left, right);
    // The texts do not fit in 100 px, so the row is halved around a gap of 6 px: (100 - 6) / 2 =
    // 47. The right button then starts 47 + 6 = 53 px after the left one.
    EXPECT_FLOAT_EQ (left.getWidth(), 47.0f);
    EXPECT_FLOAT_EQ (right.getX(), 10.0f + 53.0f);
    // The row is narrower than the gap. Halving it would give (4 - 6) / 2 = -1, so the widths must
    // stop at zero.
    matrix.layoutButtonPair ({ 0.0f, 0.0f, 4.0f, 24.0f }, "A", "B", left, right);
    EXPECT_EQ (left.getWidth(), 0.0f);
    EXPECT_EQ (right.getWidth(), 0.0f);
}

TEST_F (MatrixInspector, ThePreviewShowsItsEmptyBoxOrTheCurvesAndSurvivesBadText)
{
    const int cutoff = target ("cutoff");
    route (0, "cutoff", 0.5f);
    open();
    matrix.showInInspector ({ 3, 0, -1, -1 });
    FenkModMatrix::InspectorLayout L;
    matrix.inspectorLayoutInWindow (L);
    // Taken before the remap is set. The second picture uses the same rectangle, so the two can be
    // compared pixel by pixel.
    const auto empty = matrix.createComponentSnapshot (L.remapPreview.toNearestInt());

    processor.setRouteRemap (0, cutoff, "N 0.0000,0.0000 1.0000,1.0000 | 0.0000 | 1", {}, nullptr);
    sync();
    const auto curve = matrix.createComponentSnapshot (L.remapPreview.toNearestInt());
    // The curve itself is not checked, only that clearly more than a few stray pixels changed when
    // it replaced the empty box.
    int differing = 0;
    for (int y = 0; y < empty.getHeight(); ++y)
        for (int x = 0; x < empty.getWidth(); ++x)
            differing += empty.getPixelAt (x, y) != curve.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 50);

    EXPECT_NE (matrix.cachedRemapPoints (0, "N 0.0000,0.0000 1.0000,1.0000 | 0.0000 | 1"), nullptr);
    // Text that cannot be read gives null and not an error. Null is also what the thumbnail below
    // accepts in place of points.
    EXPECT_EQ (matrix.cachedRemapPoints (0, "not a curve"), nullptr);
    EXPECT_EQ (matrix.cachedRemapPoints (1, {}), nullptr);
    // A thumbnail without points draws the straight diagonal.
    juce::Image a (juce::Image::ARGB, 60, 40, true), b (juce::Image::ARGB, 60, 40, true);
    {
        // Both drawing contexts end with this block, so all drawing is finished before the pixels
        // are read.
        juce::Graphics ga (a), gb (b);
        matrix.paintCurveThumb (ga, { 0.0f, 0.0f, 60.0f, 40.0f }, "TIME", nullptr, juce::Colours::red, false);
        // The 64 values run from 0 to 1 inclusive, hence the division by 63. This is the line that
        // the thumbnail must draw by itself when it gets no points.
        std::array<float, 64> diagonal {};
        for (int i = 0; i < 64; ++i)
            diagonal[(size_t) i] = (float) i / 63.0f;
        matrix.paintCurveThumb (gb, { 0.0f, 0.0f, 60.0f, 40.0f }, "TIME", diagonal.data(), juce::Colours::red, false);
    }
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << x << "," << y;
}
} // namespace

namespace
{
// Pixels in the area that pass the test, in a snapshot of the matrix.
int countPixels (FenkModMatrix& m, juce::Rectangle<float> area, const std::function<bool (juce::Colour)>& test)
{
    // The area is in the matrix's coordinates, so pass rectangles from inspectorLayoutInWindow. It
    // is rounded to whole pixels before the picture is taken.
    const auto shot = m.createComponentSnapshot (area.toNearestInt());
    int n = 0;
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
            n += test (shot.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

bool isRed (juce::Colour c)
{
    // The limits on green and blue keep grey and white text out: (120, 40, 40) counts as red,
    // (120, 120, 120) does not.
    return c.getRed() > 90 && c.getGreen() < 60 && c.getBlue() < 60;
}

bool isLight (juce::Colour c)
{
    // Brightness follows the strongest channel, so one channel at 90 of 255 or more is enough.
    // Coloured text passes as well as white.
    return c.getBrightness() > 0.35f;
}

TEST_F (MatrixInspector, ThePanelPaintsItsHintTheEmptyPreviewAndTheBypassedStatus)
{
    FenkLookAndFeel lnf;
    // The look and feel is local to this test while the matrix belongs to the fixture and outlives
    // it. The reset at the end must therefore be reached, so use EXPECT here: a failing ASSERT
    // would return before it.
    matrix.setLookAndFeel (&lnf);
    route (0, "cutoff", 0.5f);
    open();
    matrix.showInInspector ({ 3, 0, -1, -1 });
    FenkModMatrix::InspectorLayout L;
    matrix.inspectorLayoutInWindow (L);
    EXPECT_GT (countPixels (matrix, L.dragHint, isLight), 20);                         // DRAG TO ADJUST (SHIFT = FINE)
    EXPECT_GT (countPixels (matrix, L.depthText, isLight), 10);                        // +50%
    // The rectangle is shrunk to leave out the frame of the box, so that only the text in the
    // middle is counted.
    EXPECT_GT (countPixels (matrix, L.remapPreview.reduced (20.0f, 24.0f), isLight), 10);   // NO REMAP. CLICK TO ADD

    selectNode (0);
    matrix.refreshInspector();
    matrix.inspectorLayoutInWindow (L);
    // With no red before the bypass, the red pixels counted afterwards can only come from the
    // status text.
    EXPECT_EQ (countPixels (matrix, L.modStatus, isRed), 0);
    processor.setModSlotBypassed (0, true, nullptr);
    sync();
    matrix.refreshInspector();
    // The layout is read again after the bypass, so the count uses the current position of the
    // status text.
    matrix.inspectorLayoutInWindow (L);
    EXPECT_GT (countPixels (matrix, L.modStatus, isRed), 10);                          // BYPASSED (muted)
    // The ROUTINGS header sits right under the last row.
    EXPECT_GT (countPixels (matrix, L.remainingArea.withHeight (18.0f), isLight), 0);
    matrix.setLookAndFeel (nullptr);
}
} // namespace

// The MOD layout's knob cells keep apart: 20 px or more between the cells
// of a row and 8 px or more between a row's knobs and the next row's
// captions, for the kinds with the most knobs (ENV, FOLLOW, X/Y).
TEST_F (MatrixInspector, TheModPanelsKnobsKeepApart)
{
    activate (1, talven::sourceLfo);
    open();
    // The LFO has SYNC off here and so shows SHAPE, RATE and MOD DEPTH, just enough for the
    // minimum of three cells below.
    for (int type : { talven::sourceEnv, talven::sourceFollow, talven::sourceXyPad, talven::sourceLfo })
    {
        SCOPED_TRACE (type);
        processor.setModSlotSource (1, type);
        sync();
        selectNode (1);
        matrix.refreshInspector();
        FenkModMatrix::InspectorLayout L;
        matrix.layoutInspector (L);
        // With fewer cells the loops would compare few pairs or none, and the test would pass
        // without checking the gaps.
        ASSERT_GE (L.cellRects.size(), 3u);
        // Every pair is compared and not only neighbours, so cells from rows further apart are
        // checked as well.
        for (size_t i = 0; i < L.cellRects.size(); ++i)
            for (size_t j = i + 1; j < L.cellRects.size(); ++j)
            {
                const auto a = L.cellRects[i], b = L.cellRects[j];
                // Cells at the same height are in one row and need the sideways gap; other pairs
                // need the vertical one. The gap is the distance between the left edges less one
                // width: cells of 58 px at 0 and 99 are 41 px apart.
                if (juce::approximatelyEqual (a.getY(), b.getY()))
                    EXPECT_GE (std::abs (b.getX() - a.getX()) - a.getWidth(), 20.0f) << i << " / " << j;
                else
                    EXPECT_GE (std::abs (b.getY() - a.getY()) - a.getHeight(), 8.0f) << i << " / " << j;
                // Wide gaps must not be gained by pushing a cell past the panel's right edge.
                EXPECT_LE (std::max (a.getRight(), b.getRight()), 256.0f);
            }
    }
}
