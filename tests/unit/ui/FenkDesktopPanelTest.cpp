// Owner following, dragging and the window constrainers, on plain components:
// a top-level component without a peer sits at its own bounds on the screen,
// and the owner's top-level window is simulated through isOwnerShown.
#include "ui/desktop/FenkDesktopOwner.h"
#include "ui/desktop/FenkDesktopPanel.h"
#include "ui/desktop/FenkDesktopWindowParts.h"

#include <gtest/gtest.h>

namespace
{
struct TestPanel : FenkDesktopPanel
{
    using FenkDesktopPanel::FenkDesktopPanel;
    juce::Rectangle<int> getDragArea() const override { return { 0, 0, window->getWidth(), 20 }; }
};

juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> pos, juce::Point<int> downPos)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos.toFloat(),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, juce::Time::getCurrentTime(), downPos.toFloat(), juce::Time::getCurrentTime(), 1,
                             pos != downPos);
}

juce::Rectangle<int> userArea()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
}

// An editor at (100, 100) with a floating window at (600, 200), opened and followed.
struct Following : ::testing::Test
{
    Following()
    {
        owner.setBounds (100, 100, 400, 300);
        window.setBounds (600, 200, 200, 150);
        window.setVisible (true);
        panel.isOwnerShown = [this] (const juce::Component&) { return ownerShown; };
        panel.openPanel (&owner);
    }
    juce::Component owner, window;
    TestPanel panel { window };
    bool ownerShown = true;
};
} // namespace

TEST_F (Following, OwnerMovesAndTheWindowFollowsWithinOneTick)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr);
    EXPECT_TRUE (panel.isTimerRunning());
    EXPECT_EQ (panel.getTimerInterval(), 33);

    owner.setTopLeftPosition (150, 130);
    panel.timerCallback();
    EXPECT_EQ (window.getPosition(), juce::Point<int> (650, 230));

    // A move that would leave the user area stops at its edge.
    const auto area = userArea();
    owner.setTopLeftPosition (area.getRight(), 130);
    panel.timerCallback();
    EXPECT_EQ (window.getRight(), area.getRight());
    EXPECT_EQ (window.getY(), 230);
    EXPECT_EQ (window.getWidth(), 200);

    // Back: the offset was kept, so it returns to its place.
    owner.setTopLeftPosition (100, 100);
    panel.timerCallback();
    EXPECT_EQ (window.getPosition(), juce::Point<int> (600, 200));
}

TEST_F (Following, AWindowMovedByProgramFollowsWithItsNewOffset)
{
    window.setTopLeftPosition (300, 500); // e.g. a resize at its left or top edge
    panel.timerCallback();                // re-captures the offset
    EXPECT_EQ (window.getPosition(), juce::Point<int> (300, 500));
    owner.setTopLeftPosition (110, 90);
    panel.timerCallback();
    EXPECT_EQ (window.getPosition(), juce::Point<int> (310, 490));
}

TEST_F (Following, NothingFollowsDuringADragAndTheDragSetsTheNewOffset)
{
    panel.handleMouseDown (mouseAt (window, { 50, 30 }, { 50, 30 })); // below the strip
    EXPECT_FALSE (panel.isDragging());
    EXPECT_EQ (panel.getCursorFor ({ 50, 30 }), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_EQ (panel.getCursorFor ({ 50, 10 }), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));

    panel.handleMouseDown (mouseAt (window, { 50, 10 }, { 50, 10 }));
    ASSERT_TRUE (panel.isDragging());
    owner.setTopLeftPosition (140, 100);
    panel.timerCallback();
    EXPECT_EQ (window.getPosition(), juce::Point<int> (600, 200)); // left alone

    panel.handleMouseDrag (mouseAt (window, { 70, 25 }, { 50, 10 }));
    EXPECT_EQ (window.getPosition(), juce::Point<int> (620, 215));
    panel.handleMouseUp();
    EXPECT_FALSE (panel.isDragging());

    owner.setTopLeftPosition (150, 110);
    panel.timerCallback();
    EXPECT_EQ (window.getPosition(), juce::Point<int> (630, 225));
}

TEST_F (Following, HiddenWithTheOwnerShownOnItsReturnAndAClosedWindowStaysClosed)
{
    // Hidden for the owner, the timer only waits for it, at the owner check
    // interval; back, it follows at its own rate again.
    ownerShown = false;
    panel.timerCallback();
    EXPECT_FALSE (window.isVisible());
    EXPECT_TRUE (panel.isHiddenForOwner());
    EXPECT_TRUE (panel.isTimerRunning());
    EXPECT_EQ (panel.getTimerInterval(), FenkDesktopPanel::hiddenFollowIntervalMs);
    owner.setTopLeftPosition (130, 120);
    ownerShown = true;
    panel.timerCallback();
    EXPECT_TRUE (window.isVisible());
    EXPECT_FALSE (panel.isHiddenForOwner());
    EXPECT_EQ (panel.getTimerInterval(), FenkDesktopPanel::followIntervalMs);
    EXPECT_EQ (window.getPosition(), juce::Point<int> (630, 220)); // caught up on its return

    // Reopened while hidden for the owner: following at its own rate.
    ownerShown = false;
    panel.timerCallback();
    ASSERT_EQ (panel.getTimerInterval(), FenkDesktopPanel::hiddenFollowIntervalMs);
    ownerShown = true;
    window.setVisible (true);
    panel.openPanel (&owner);
    EXPECT_FALSE (panel.isHiddenForOwner());
    EXPECT_EQ (panel.getTimerInterval(), FenkDesktopPanel::followIntervalMs);

    // Hidden for the owner, then closed by the user: the return shows nothing.
    ownerShown = false;
    panel.timerCallback();
    panel.closePanel();
    EXPECT_FALSE (panel.isTimerRunning());
    ownerShown = true;
    panel.timerCallback();
    EXPECT_FALSE (window.isVisible());

    // A window the timer did not hide is never shown by it.
    panel.openPanel (&owner);
    panel.timerCallback();
    EXPECT_FALSE (window.isVisible());
}

TEST (FenkDesktopClamp, KeepsRectanglesInTheUserArea)
{
    const juce::Rectangle<int> area (0, 30, 1000, 700);
    struct Case { juce::Rectangle<int> in, out; };
    const Case cases[] = {
        { { 100, 100, 200, 100 }, { 100, 100, 200, 100 } },  // inside
        { { -50, 10, 200, 100 }, { 0, 30, 200, 100 } },      // left and above
        { { 900, 680, 200, 100 }, { 800, 630, 200, 100 } },  // right and below
        { { 50, 50, 1500, 900 }, { 0, 30, 1000, 700 } },     // larger than the area
    };
    for (const auto& c : cases)
        EXPECT_EQ (fenkdesktop::clampToArea (c.in, area), c.out) << c.in.toString();
    // No display: no clamp.
    EXPECT_EQ (fenkdesktop::clampToArea ({ -50, -60, 5000, 10 }, std::nullopt), juce::Rectangle<int> (-50, -60, 5000, 10));
}

TEST (FenkDesktopClamp, DraggingStaysOnTheDisplay)
{
    FenkDesktopPanel::DisplayConstrainer constrainer;
    const auto area = userArea();
    juce::Rectangle<int> bounds (area.getRight() - 50, area.getY() - 40, 300, 200);
    constrainer.checkBounds (bounds, bounds, {}, false, false, false, false);
    EXPECT_EQ (bounds, juce::Rectangle<int> (area.getRight() - 300, area.getY(), 300, 200));
}

TEST (FenkFitConstrainer, TheHeightFollowsTheWidthAndTheOppositeEdgeStays)
{
    fenkdesktop::FitConstrainer fit;
    fit.setMinimumWidth (1000); // ignored once sizeForWidth is set
    fit.sizeForWidth = [] (int w) { return juce::Point<int> (w, w / 2); };
    const juce::Rectangle<int> previous (100, 100, 400, 200);

    auto left = juce::Rectangle<int> (50, 100, 450, 200);
    fit.checkBounds (left, previous, {}, false, true, false, false);
    EXPECT_EQ (left, juce::Rectangle<int> (50, 100, 450, 225));
    EXPECT_EQ (left.getRight(), previous.getRight());

    auto top = juce::Rectangle<int> (100, 80, 440, 220);
    fit.checkBounds (top, previous, {}, true, false, false, false);
    EXPECT_EQ (top, juce::Rectangle<int> (100, 80, 440, 220));
    EXPECT_EQ (top.getBottom(), previous.getBottom() + 0);

    auto right = juce::Rectangle<int> (100, 100, 300, 200);
    fit.checkBounds (right, previous, {}, false, false, false, true);
    EXPECT_EQ (right, juce::Rectangle<int> (100, 100, 300, 150));

    // Without sizeForWidth the base limits apply.
    fenkdesktop::FitConstrainer plain;
    plain.setMinimumWidth (500);
    auto narrow = juce::Rectangle<int> (100, 100, 300, 200);
    plain.checkBounds (narrow, previous, {}, false, false, false, true);
    EXPECT_EQ (narrow.getWidth(), 500);
}

TEST (FenkDesktopResizeBorder, MouseUpEndsTheResizeOnceAfterTheConstrainer)
{
    struct Logging : juce::ComponentBoundsConstrainer
    {
        std::vector<std::string>* log = nullptr;
        void resizeEnd() override { log->push_back ("constrainer"); }
    };
    std::vector<std::string> log;
    Logging constrainer;
    constrainer.log = &log;
    juce::Component window;
    window.setSize (300, 200);
    FenkDesktopWindowResizeBorder border (&window, &constrainer);
    border.setBounds (window.getLocalBounds());
    border.onResizeEnd = [&] { log.push_back ("end"); };
    border.mouseUp (mouseAt (border, { 1, 100 }, { 1, 100 }));
    EXPECT_EQ (log, std::vector<std::string> ({ "constrainer", "end" }));

    FenkDesktopWindowResizeBorder bare (&window, nullptr);
    bare.mouseUp (mouseAt (bare, { 1, 100 }, { 1, 100 })); // no callback, no constrainer: nothing
}
