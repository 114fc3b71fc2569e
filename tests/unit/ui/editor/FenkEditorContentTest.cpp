/*
 * Checks how the editor page stacks its sections, scrolls, marks modulated sections and registers
 * knobs as modulation targets. EditorFixture builds the page inside its shell; ScrollFixture puts
 * a bare page in a parent that counts the wheels passed up, with a scroll range set by hand, and
 * KnobOnPage adds a knob. Wheels go straight to a component's mouseWheelMove, and the results are
 * read from the page's scrolling and laidOut fields. The times kept in scrolling decide whether a
 * wheel steps at once, is queued or turns a knob, so the tests reset or backdate them instead of
 * waiting.
 */
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "library/FenkDiagLog.h"
#include "library/FenkUserData.h"
#include "state/FenkModTargetTable.h"
#include "support/FenkProcessorTestUtils.h"
#include "ui/editor/FenkModTargetGeometry.h"

using namespace fenkeditortest;
namespace sections = fenkeditorsections;

namespace
{
struct WheelCatcher : juce::Component
{
    int wheels = 0;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
};

void setAllCollapsed (FenkEditorContent& c, bool collapsed)
{
    for (int i = 0; i < sections::count; ++i)
        c.setSectionCollapsed (i, collapsed);
}

// A content inside a parent that catches what the content passes up, with a
// scroll range set as the shell would.
struct ScrollFixture : EditorFixture
{
    ScrollFixture()
    {
        makeProcessor();
        page = std::make_unique<FenkEditorContent> (*processor);
        parent.setSize (900, 2000);
        parent.addAndMakeVisible (*page);
        page->setBounds (0, 0, 900, page->computeContentHeight());
        page->scrolling.maxScrollY = 500;
        page->scrolling.scrollY = 100;
        // setBounds laid the page out before the scroll range was set, so the layout has to run
        // again to take scrollY into account. 100 of 500 leaves room both ways.
        page->resized();
    }
    ~ScrollFixture()
    {
        // The page was built on the processor owned by the base fixture, so it has to go first;
        // this also takes it out of the parent.
        page.reset();
    }
    void wheelAt (juce::Component& target, juce::Point<float> at, float deltaY, juce::ModifierKeys mods = {})
    {
        target.mouseWheelMove (mouseEvent (target, at, mods), wheel (deltaY));
    }

    WheelCatcher parent;
    std::unique_ptr<FenkEditorContent> page;
};
} // namespace

//==============================================================================
// Sections and heights

TEST (EditorSections, TableAndScreenOrder)
{
    const int order[] = { 3, 5, 4, 9, 8, 2, 1, 0, 6, 7 };
    for (int i = 0; i < sections::count; ++i)
        EXPECT_EQ (sections::screenOrder()[(size_t) i], order[i]);
    // Numbers outside the table do not read past its end: both 42 and -1 give the texts of the amp
    // section.
    EXPECT_EQ (FenkEditorContent::sectionTitle (42), "AMP ENV");
    EXPECT_EQ (FenkEditorContent::sectionStateKey (-1), "ampCollapsed");
    EXPECT_EQ (FenkEditorContent::sectionStateKey (3), "displayCollapsed");
    const bool collapsedByDefault[] = { true, true, true, false, false, false, true, true, true, true };
    for (int i = 0; i < sections::count; ++i)
        EXPECT_EQ (FenkEditorContent::sectionCollapsedByDefault (i), collapsedByDefault[i]) << i;
    sections::Rows rows;
    EXPECT_EQ (sections::expandedHeight (10, rows), 100);
    // With the three rows shown CONTROLS is 204 high, of which the hb row takes 102.
    rows.resonatorRowShown = rows.bodyRowShown = rows.hbRowShown = true;
    EXPECT_EQ (sections::expandedHeight (sections::filter, rows), 300);
    EXPECT_EQ (sections::expandedHeight (sections::controls, rows), 204);
}

TEST (EditorSections, ContentHeightFollowsTheOpenSections)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    EXPECT_EQ (c.computeContentHeight(), 975);   // WAVETABLE, CONTROLS, ENGINES open
    EXPECT_EQ (c.getHeight(), 975);

    setAllCollapsed (c, true);
    // 52 above the first header, ten headers of 22 and 10 below the last section: 52 + 220 + 10 =
    // 282.
    EXPECT_EQ (c.computeContentHeight(), 282);
    EXPECT_EQ (c.getHeight(), 282);
    EXPECT_EQ (f.editor->getHeight(), 282);       // the window follows
    EXPECT_TRUE ((bool) f.processor->parameters.state.getProperty ("fxCollapsed"));

    c.setSectionCollapsed (sections::effects, false);
    // An open section adds a 6 px gap besides its body: EFFECTS is 6 + 116 and 126 for the rack,
    // and POST below is 6 + 230 + 54.
    EXPECT_EQ (c.getHeight(), 282 + 248);
    c.setSectionCollapsed (sections::post, false);
    EXPECT_EQ (c.getHeight(), 282 + 248 + 290);
    EXPECT_EQ (c.laidOut.fxRackArea.getHeight(), 126);
    EXPECT_EQ (c.laidOut.fxModulesArea.getY(), c.laidOut.fxRackArea.getBottom());
    EXPECT_EQ (c.laidOut.postBodyArea.getY(), c.laidOut.postHeaderArea.getBottom());
    EXPECT_FALSE ((bool) f.processor->parameters.state.getProperty ("postCollapsed"));
    EXPECT_EQ (f.processor->userSettings.getInt ("postCollapsed", -1), 0);
}

TEST (EditorSections, HeadersStackInScreenOrderAndFollowTheScroll)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    setAllCollapsed (c, false);
    int y = 52;
    for (int index : sections::screenOrder())
    {
        EXPECT_EQ (c.laidOut.sectionHeaderRects[(size_t) index], juce::Rectangle<int> (16, y, 868, 22)) << index;
        // sectionExpandedHeight leaves out the 126 px rack of EFFECTS and another 54 px of POST,
        // so they are added by hand; without them the headers below and the total height would not
        // match.
        y += 22 + c.sectionExpandedHeight (index) + 6 + (index == sections::effects ? 126 : 0)
             + (index == sections::post ? 54 : 0);
    }
    EXPECT_EQ (y + 10, c.computeContentHeight());
    EXPECT_EQ (c.laidOut.wavetableDisplayArea, juce::Rectangle<int> (16, 78, 868, 170));
    EXPECT_EQ (c.renderScaleButton.getBounds(), juce::Rectangle<int> (884 - 46, 84, 38, 16));
    // WAVETABLE takes 22 + 184, so the next header is at 258 and the engine areas start 22 + 4
    // below that, at 284. Across, 414 + 40 + 414 fills the 868 px between the margins.
    EXPECT_EQ (c.laidOut.engineAreas[0], juce::Rectangle<int> (16, 284, 414, 336));
    EXPECT_EQ (c.laidOut.engineAreas[1], juce::Rectangle<int> (470, 284, 414, 336));
    EXPECT_EQ (c.laidOut.unisonTitleX, 492);
    EXPECT_EQ (c.laidOut.playSlotTiles[11].getX(), 884 - 261 + 19 * 11);
    // Every header dot at one x.
    EXPECT_EQ (c.laidOut.bypassDots[sections::play].getX(), c.laidOut.bypassDots[sections::modulation].getX());
    EXPECT_EQ (c.laidOut.bypassDots[sections::post].getX(), c.laidOut.bypassDots[sections::fm].getX());
    EXPECT_TRUE (c.laidOut.headerHotspots[sections::wavetable].isEmpty());
    EXPECT_EQ (c.laidOut.headerHotspots[sections::fm].getWidth(), 12);

    const auto before = c.laidOut.sectionHeaderRects[sections::fm];
    c.scrolling.scrollY = 120;
    // scrollY is a plain field: setting it moves nothing until the layout runs, which takes it off
    // each y.
    c.resized();
    EXPECT_EQ (c.laidOut.sectionHeaderRects[sections::fm], before.translated (0, -120));

    // A collapsed section empties its areas.
    c.setSectionCollapsed (sections::wavetable, true);
    EXPECT_TRUE (c.laidOut.wavetableDisplayArea.isEmpty());
    EXPECT_FALSE (c.renderScaleButton.isVisible());
}

TEST (EditorSections, HeaderClicksAndKeyShortcutsToggleSections)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    const auto header = c.laidOut.sectionHeaderRects[sections::fm].getCentre().toFloat();
    // No mouseUp follows, so a header toggles on the press. FM then adds 6 + 102 = 108.
    c.mouseDown (mouseEvent (c, header, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (c.sectionView.sectionCollapsed[sections::fm]);
    EXPECT_EQ (c.getHeight(), 975 + 108);

    EXPECT_TRUE (c.keyPressed (juce::KeyPress ('1')));   // screen position 1: WAVETABLE
    EXPECT_TRUE (c.sectionView.sectionCollapsed[sections::wavetable]);
    EXPECT_TRUE (c.keyPressed (juce::KeyPress ('0')));   // position 10: POST
    EXPECT_FALSE (c.sectionView.sectionCollapsed[sections::post]);
    EXPECT_FALSE (c.keyPressed (juce::KeyPress ('1', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE (f.editor->keyPressed (juce::KeyPress ('1')));   // the shell forwards keys
    EXPECT_FALSE (c.sectionView.sectionCollapsed[sections::wavetable]);
}

TEST (EditorSections, RowFlagsFollowTheBodyParameters)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    // Set before the editor is built, so the first layout has the row already. The later change to
    // 0 reaches the page through the refresh timer, hence the message loop.
    fenktest::setPlain (p, "hb_amt", 0.5f);
    f.makeEditor();
    auto& c = f.content();
    EXPECT_TRUE (c.sectionView.hbRowShown);
    EXPECT_EQ (c.getHeight(), 975 + 102);
    fenktest::setPlain (p, "hb_amt", 0.0f);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! c.sectionView.hbRowShown; }));   // the 30 Hz refresh relays out
    EXPECT_EQ (c.getHeight(), 975);
}

//==============================================================================
// Wheel over the content

TEST (EditorWheel, OneNotchScrolls300PxPerUnit)
{
    ScrollFixture f;
    auto& c = *f.page;
    // A notch is 0.1 here: 0.1 x 300 = 30 px, and a negative delta moves down the page, from 100
    // to 130.
    f.wheelAt (c, { 400, 300 }, -0.1f);
    EXPECT_EQ (c.scrolling.scrollY, 130);
    EXPECT_NE (c.scrolling.lastScrollActivityMs, 0u);

    c.scrolling.scrollY = 100;
    // Forgets the step just made. Within 16 ms of it this notch would be queued and scrollY would
    // still be 100.
    c.scrolling.lastWheelApplyMs = 0;
    f.wheelAt (c, { 400, 300 }, 0.1f);
    EXPECT_EQ (c.scrolling.scrollY, 70);
    EXPECT_EQ (c.laidOut.sectionHeaderRects[sections::wavetable].getY(), 52 - 70);   // the layout followed
}

TEST (EditorWheel, AtEitherEndIsANoOpThatStillCountsAsAWheel)
{
    ScrollFixture f;
    auto& c = *f.page;
    c.scrolling.scrollY = c.scrolling.maxScrollY;
    c.scrolling.lastWheelTimeMs = 0;
    // The counter is not part of the page and runs on from test to test, so it goes back to 0 for
    // the trace line below to be #1.
    fenkWheelEventCounters.content = 0;   // events 1..20 are traced
    f.wheelAt (c, { 400, 300 }, -0.1f);
    EXPECT_EQ (c.scrolling.scrollY, c.scrolling.maxScrollY);
    const auto log = FenkUserData::dataRoot().getChildFile (FenkDiagLog::fileName).loadFileAsString();
    EXPECT_TRUE (log.contains ("WHEEL-CONTENT #1 NO-OP(at limit) dX=0.0000 dY=-0.1000")) << log;
    // Even a wheel that moves nothing is stamped, because the knobs go by this time to tell that a
    // page scroll is under way.
    EXPECT_NE (c.scrolling.lastWheelTimeMs, 0u);
    EXPECT_EQ (c.scrolling.pendingWheelPx, 0.0f);
    EXPECT_FALSE (c.scrollFlushTimer.isTimerRunning());

    c.scrolling.scrollY = 0;
    f.wheelAt (c, { 400, 300 }, 0.5f);
    EXPECT_EQ (c.scrolling.scrollY, 0);
    EXPECT_EQ (f.parent.wheels, 0);
}

TEST (EditorWheel, ModifiersAreIgnoredAndAnUnscrollablePagePassesUp)
{
    ScrollFixture f;
    auto& c = *f.page;
    f.wheelAt (c, { 400, 300 }, -0.5f, juce::ModifierKeys::ctrlModifier);
    f.wheelAt (c, { 400, 300 }, -0.5f, juce::ModifierKeys::altModifier);
    // Both wheels were used up, with neither a scroll nor a wheel for the parent. A page without a
    // scroll range behaves otherwise and hands the wheel on.
    EXPECT_EQ (c.scrolling.scrollY, 100);
    EXPECT_EQ (f.parent.wheels, 0);

    c.scrolling.maxScrollY = 0;
    f.wheelAt (c, { 400, 300 }, -0.5f);
    EXPECT_EQ (f.parent.wheels, 1);
}

TEST (EditorWheel, ABurstAppliesTheFirstNotchAndQueuesTheRest)
{
    ScrollFixture f;
    auto& c = *f.page;
    f.wheelAt (c, { 400, 300 }, -0.1f);
    EXPECT_EQ (c.scrolling.scrollY, 130);
    // The next two notches arrive within 16 ms of that step (its time taken
    // afresh, so that a slow trace write cannot push them out).
    const auto start = juce::Time::getMillisecondCounter();
    c.scrolling.lastWheelApplyMs = start;
    f.wheelAt (c, { 400, 300 }, -0.1f);
    f.wheelAt (c, { 400, 300 }, -0.1f);
    // From 16 ms on a notch may be applied at once, so the numbers below hold only where both
    // notches were sent in time.
    if (juce::Time::getMillisecondCounter() - start >= 16u)
        GTEST_SKIP() << "the machine was too slow for this test";
    EXPECT_EQ (c.scrolling.scrollY, 130);
    EXPECT_FLOAT_EQ (c.scrolling.pendingWheelPx, 60.0f);
    EXPECT_TRUE (c.scrollFlushTimer.isTimerRunning());

    // The flush timer applies the rest at the next frame, with no further
    // wheel event; how soon depends on how busy the machine is.
    while (c.scrolling.scrollY == 130 && juce::Time::getMillisecondCounter() - start < 10000u)
        runMessageLoop (1);
    const auto applied = juce::Time::getMillisecondCounter() - start;
    EXPECT_EQ (c.scrolling.scrollY, 190);
    EXPECT_GE (applied, 16u);
    EXPECT_EQ (c.scrolling.pendingWheelPx, 0.0f);
}

//==============================================================================
// Wheel over a knob

namespace
{
struct KnobOnPage : ScrollFixture
{
    KnobOnPage()
    {
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.5, juce::dontSendNotification);
        knob.setName ("cutoff knob");
        page->addAndMakeVisible (knob);
        knob.setBounds (100, 300, 58, 76);
        page->scrolling.lastWheelTimeMs = 0;
    }
    ~KnobOnPage()
    {
        // Runs while the page still exists, since the base fixture is destroyed after the knob.
        // The check covers a test that has reset the page itself.
        if (page != nullptr)
            page->removeChildComponent (&knob);
    }
    FenkKnob knob;
};

const juce::Point<float> knobCentre { 29.0f, 29.0f };
const juce::Point<float> knobRing { 2.0f, 2.0f };   // 38 px from (29, 29), beyond 0.34 x 58
} // namespace

TEST (EditorWheel, KnobRingScrollsThePageAndItsCentreTurnsTheKnob)
{
    KnobOnPage f;
    f.wheelAt (f.knob, knobRing, -0.1f);
    EXPECT_EQ (f.page->scrolling.scrollY, 130);
    EXPECT_DOUBLE_EQ (f.knob.getValue(), 0.5);

    // A page scroll under way passes over the centre too.
    f.page->scrolling.lastWheelApplyMs = 0;
    // The step over the ring stamped lastWheelTimeMs a moment ago, so the page keeps the wheel
    // even over the centre, and 130 becomes 160.
    f.wheelAt (f.knob, knobCentre, -0.1f);
    EXPECT_EQ (f.page->scrolling.scrollY, 160);
    EXPECT_DOUBLE_EQ (f.knob.getValue(), 0.5);

    // 400 ms after the last page wheel the centre turns the knob.
    f.page->scrolling.lastWheelTimeMs = juce::Time::getMillisecondCounter() - 401u;
    f.wheelAt (f.knob, knobCentre, 0.5f);
    EXPECT_EQ (f.page->scrolling.scrollY, 160);
    EXPECT_GT (f.knob.getValue(), 0.5);

    // The at-limit wheels of the page count as page wheels.
    f.page->scrolling.scrollY = f.page->scrolling.maxScrollY;
    f.page->scrolling.lastWheelTimeMs = 0;
    // At the limit this moves nothing but renews the time, so the next wheel over the centre goes
    // to the page and the knob keeps its value.
    f.wheelAt (f.knob, knobRing, -0.1f);
    const double value = f.knob.getValue();
    f.wheelAt (f.knob, knobCentre, -0.5f);
    EXPECT_DOUBLE_EQ (f.knob.getValue(), value);
    EXPECT_EQ (f.page->scrolling.scrollY, f.page->scrolling.maxScrollY);
}

TEST (EditorWheel, KnobTurnsWhenThePageCannotScrollOrHasNoPage)
{
    KnobOnPage f;
    f.page->scrolling.maxScrollY = 0;
    // With nothing to scroll, the ring no longer belongs to the page and turns the knob like the
    // centre.
    f.wheelAt (f.knob, knobRing, 0.5f);
    EXPECT_GT (f.knob.getValue(), 0.5);
    EXPECT_EQ (f.parent.wheels, 0);

    // Ctrl on a page is used up; in a floating window it goes to the parent.
    f.page->scrolling.maxScrollY = 500;
    const double value = f.knob.getValue();
    f.wheelAt (f.knob, knobRing, 0.5f, juce::ModifierKeys::ctrlModifier);
    EXPECT_DOUBLE_EQ (f.knob.getValue(), value);
    EXPECT_EQ (f.page->scrolling.scrollY, 100);

    WheelCatcher window;
    FenkKnob floating;
    floating.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    floating.setRange (0.0, 1.0);
    floating.setValue (0.5, juce::dontSendNotification);
    window.addAndMakeVisible (floating);
    floating.setBounds (0, 0, 58, 76);
    // This knob has no page among its parents, so even the ring turns it. A wheel with a modifier
    // is passed to the parent instead of being dropped.
    floating.mouseWheelMove (mouseEvent (floating, knobRing), wheel (0.5f));
    EXPECT_GT (floating.getValue(), 0.5);
    floating.mouseWheelMove (mouseEvent (floating, knobRing, juce::ModifierKeys::altModifier), wheel (0.5f));
    EXPECT_EQ (window.wheels, 1);
}

//==============================================================================
// Scroll bar

TEST (EditorScrollBar, ThumbGeometryAndDrag)
{
    ScrollFixture f;
    auto& c = *f.page;
    c.setBounds (0, 0, 900, 1500);
    c.scrolling.maxScrollY = 500;
    c.scrolling.scrollY = 0;
    // t = 1500 - 500 - 52 = 948; th = 948 / 1448 x 948 x 0.25
    const float t = 948.0f, th = t / 1448.0f * t * 0.25f;
    auto thumb = c.scrollBarThumbArea();
    EXPECT_FLOAT_EQ (thumb.getX(), 893.0f);
    EXPECT_FLOAT_EQ (thumb.getY(), 52.0f);
    EXPECT_FLOAT_EQ (thumb.getWidth(), 6.0f);
    // In numbers: 948 / 1448 of the track is about 621 px, and a quarter of that gives a thumb
    // about 155 px high.
    EXPECT_FLOAT_EQ (thumb.getHeight(), th);
    c.scrolling.scrollY = 500;
    EXPECT_FLOAT_EQ (c.scrollBarThumbArea().getBottom(), 52.0f + t);

    c.dragScrollThumb (0.0f);
    EXPECT_EQ (c.scrolling.scrollY, 0);
    c.dragScrollThumb (5000.0f);
    EXPECT_EQ (c.scrolling.scrollY, 500);

    // Pressing on the bar drags it; a press elsewhere does not.
    c.mouseDown (mouseEvent (c, { 896.0f, 60.0f }, juce::ModifierKeys::leftButtonModifier));
    // The thumb was at the bottom, about 845 to 1000, so the press at 60 hit the track above it
    // and the page jumped to the top at once.
    EXPECT_EQ (c.scrolling.scrollY, 0);
    c.mouseDrag (mouseEvent (c, { 896.0f, 990.0f }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (c.scrolling.scrollY, 500);
    c.mouseUp (mouseEvent (c, { 896.0f, 990.0f }));

    c.scrolling.maxScrollY = 0;
    EXPECT_TRUE (c.scrollBarThumbArea().isEmpty());
    c.setBounds (0, 0, 900, 560);
    c.scrolling.maxScrollY = 500;   // track of 8 px: no thumb
    EXPECT_TRUE (c.scrollBarThumbArea().isEmpty());
}

TEST (EditorScrollBar, TheShellScrollsAScaledContentWithTheWheel)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    p.parameters.state.setProperty ("uiScale", 2.0, nullptr);
    for (int i = 0; i < sections::count; ++i)
        p.parameters.state.setProperty (juce::Identifier (FenkEditorContent::sectionStateKey (i)), false, nullptr);
    auto& editor = f.makeEditor();
    auto& c = f.content();
    ASSERT_GT (c.scrolling.maxScrollY, 0);
    EXPECT_TRUE (c.scrolling.scrollHintShown);
    EXPECT_EQ (c.scrolling.maxScrollY, fenkeditorscale::viewportFor (c.computeContentHeight(), 1800, editor.getHeight()).maxScrollY);

    // A wheel event in window coordinates reaches the content through its
    // transform.
    auto e = mouseEvent (editor, { 900.0f, 600.0f }).getEventRelativeTo (&c);
    c.mouseWheelMove (e, wheel (-1.0f));
    // The wheel step is in the page's own pixels: 1.0 x 300 = 300, although the page is shown at
    // twice the size.
    EXPECT_EQ (c.scrolling.scrollY, 300);
    EXPECT_EQ (c.laidOut.sectionHeaderRects[sections::wavetable].getY(), 52 - 300);
}

//==============================================================================
// MOD marks

TEST (EditorModMarks, ACollapsedSectionShowsOneBarPerModulatingSlot)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    f.makeEditor();
    auto& c = f.content();
    const int target = modTargetIndexOf ("fxDelay_time");
    ASSERT_GE (target, 0);
    EXPECT_EQ (c.sectionOfModTarget (target), sections::effects);
    EXPECT_EQ (c.sectionOfModTarget (modTargetIndexOf ("keytrack")), sections::filter);
    EXPECT_EQ (c.sectionOfModTarget (modTargetIndexOf ("hb_amt")), sections::controls);
    EXPECT_EQ (c.sectionOfModTarget (modTargetIndexOf ("body_mix")), sections::filter);
    EXPECT_EQ (c.sectionOfModTarget (-1), -1);
    EXPECT_EQ (c.sectionOfModTarget (5000), -1);

    p.setModSlotActive (3, true, nullptr);
    p.setModDepth (3, target, 0.5f);
    // The synchronous notification runs the button's handler at once, so the masks are current
    // without a refresh.
    c.showAllButton.setToggleState (true, juce::sendNotificationSync);
    ASSERT_TRUE (c.sectionView.sectionCollapsed[sections::effects]);
    // Bit 3 stands for slot 3. The slot mask holds the slots with a route into the section, the
    // live mask those whose route is not bypassed.
    EXPECT_EQ (c.modMarks.modMarkSlotMasks[sections::effects], 1u << 3);
    EXPECT_EQ (c.modMarks.modMarkLiveMasks[sections::effects], 1u << 3);

    const auto header = c.laidOut.sectionHeaderRects[sections::effects];
    EXPECT_EQ (c.modMarkRect (sections::effects, 3), juce::Rectangle<float> (7.0f, (float) header.getY() + 5.0f, 1.0f, 13.0f));
    // Bars are 1 px wide and start 2 px apart: x is 1 + 2 x slot, so 7 for slot 3 and 23 for slot
    // 11.
    EXPECT_EQ (c.modMarkRect (sections::effects, 11).getX(), 23.0f);

    // Paints onto an empty image and reads one pixel inside slot 3's bar, at x 7 and 10 px below
    // the header's top. The header's place stays valid when EFFECTS opens, since a section moves
    // what is below it and not its own header.
    auto barAlpha = [&] {
        juce::Image image (juce::Image::ARGB, 900, c.getHeight(), true);
        juce::Graphics g (image);
        c.paintModMarks (g, sections::effects);
        return image.getPixelAt (7, header.getY() + 10).getAlpha();
    };
    EXPECT_EQ (barAlpha(), 255);
    p.setRouteBypassed (3, target, true, nullptr);
    c.refreshModMarks();
    EXPECT_EQ (c.modMarks.modMarkLiveMasks[sections::effects], 0u);
    // A bypassed route is still drawn, but faint: 0.3 x 255 = 76.5, rounded to 77.
    EXPECT_EQ (barAlpha(), 77);   // 30 %

    c.setSectionCollapsed (sections::effects, false);
    EXPECT_EQ (barAlpha(), 0);    // an open section shows its knobs instead

    c.setSectionCollapsed (sections::effects, true);
    // So small a depth counts as no route and clears the slot's bit.
    p.setModDepth (3, target, 0.0005f);
    c.refreshModMarks();
    EXPECT_EQ (c.modMarks.modMarkSlotMasks[sections::effects], 0u);

    p.setModDepth (3, target, 0.5f);
    c.showAllButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (c.modMarks.modMarkSlotMasks[sections::effects], 0u);
    EXPECT_EQ (barAlpha(), 0);
}

TEST (EditorModMarks, Filter2TargetsCountOnlyWhileFilter2IsOn)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    f.makeEditor();
    auto& c = f.content();
    const int target = modTargetIndexOf ("f2_cutoff");
    ASSERT_GE (target, 0);
    ASSERT_TRUE (fenkmodtargets::isFilter2ModTarget (target));
    ASSERT_FALSE (p.isFilter2Active());
    p.setModSlotActive (0, true, nullptr);
    // The depth is stored, yet a target of a filter that is off puts no mark on the header.
    p.setModDepth (0, target, 0.7f);
    c.showAllButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (c.modMarks.modMarkSlotMasks[sections::filter], 0u);
}

//==============================================================================
// Modulation targets

TEST (EditorModTargets, KnobAreasAndRegistration)
{
    FenkKnob knob;
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 52, 16);
    knob.setBounds (100, 50, 58, 76);
    // The text box takes 16 of the 76 px and leaves 58 x 60; the largest square is 58 and sits
    // centred, 1 px down: 50 + 1 = 51. A box above pushes it to 67. A box at the left leaves 58 -
    // 52 = 6 px of width, so the square is 6.
    EXPECT_EQ (fenkKnobRotaryArea (knob), juce::Rectangle<int> (100, 51, 58, 58));
    knob.setTextBoxStyle (juce::Slider::TextBoxAbove, false, 52, 16);
    EXPECT_EQ (fenkKnobRotaryArea (knob), juce::Rectangle<int> (100, 67, 58, 58));
    knob.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 52, 16);
    EXPECT_EQ (fenkKnobRotaryArea (knob), juce::Rectangle<int> (152, 85, 6, 6));
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 52, 16);
    EXPECT_EQ (fenkKnobRotaryArea (knob), juce::Rectangle<int> (100, 59, 58, 58));
    EXPECT_TRUE (fenkKnobTextArea (knob).isEmpty());

    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 52, 16);
    c.addAndMakeVisible (knob);
    // Drops the editor's own targets, so the list holds what the next two calls add.
    c.modOverlay.clearTargets();
    c.addModTarget (c.modOverlay, knob, "cutoff");
    c.addModTarget (c.modOverlay, knob, "noSuchTarget");
    // The unknown name is skipped without an entry; the hidden knob further down is skipped too.
    ASSERT_EQ (c.modOverlay.getTargets().size(), 1u);
    const auto& t = c.modOverlay.getTargets()[0];
    EXPECT_EQ (t.target, modTargetIndexOf ("cutoff"));
    EXPECT_EQ (t.bounds, juce::Rectangle<int> (100, 51, 58, 58));
    EXPECT_FALSE (t.isRect);
    // The slider layout is in the knob's coordinates, so the text box is moved by the knob's
    // position into those of the page.
    EXPECT_EQ (t.keepOut, knob.getLookAndFeel().getSliderLayout (knob).textBoxBounds + knob.getPosition());

    knob.setVisible (false);
    c.addModTarget (c.modOverlay, knob, "cutoff");
    EXPECT_EQ (c.modOverlay.getTargets().size(), 1u);
    c.removeChildComponent (&knob);
}

TEST (EditorModTargets, RemapItemRule)
{
    struct Case
    {
        bool available, poolFull, hasRemap, enabled;
        const char* text;
    };
    // The item is enabled when available is true and there is either room in the pool or a remap
    // already. The limit text appears just where the full pool is the reason: an unavailable one
    // keeps the plain text even with the pool full.
    const Case cases[] = {
        { true, false, false, true, "REMAP..." },
        { true, true, true, true, "REMAP..." },
        { true, true, false, false, "REMAP... (LIMIT REACHED)" },
        { false, true, false, false, "REMAP..." },
        { false, false, true, false, "REMAP..." },
    };
    for (const auto& c : cases)
    {
        juce::String text;
        EXPECT_EQ (fenkRemapItemState (c.available, c.poolFull, c.hasRemap, text), c.enabled);
        EXPECT_EQ (text, juce::String (c.text));
    }
}
