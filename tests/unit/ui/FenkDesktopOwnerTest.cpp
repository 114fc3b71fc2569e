// The X11 owner link on real windows (needs a window manager in the session).
#include "FenkRealWindowSupport.h"
#include "ui/desktop/FenkDesktopOwner.h"
#include "ui/desktop/FenkDesktopPanel.h"

namespace
{
using namespace fenkdesktop;
using fenkuitest::pumpUntil;

struct TestWindow : juce::DocumentWindow
{
    explicit TestWindow (const juce::String& name) : juce::DocumentWindow (name, juce::Colours::darkgrey, 0)
    {
        setSize (300, 200);
    }
    // Shown and managed: a stacking window manager frames a new window
    // first and marks it (WM_STATE) a moment later; until then its top-level
    // window is the frame.
    void show()
    {
        setVisible (true);
        pumpUntil ([this] {
            const auto own = x11::nativeWindowOf (*this);
            return isShowing() && own != 0 && x11::topLevelOf (own) == own;
        });
        // A busy window manager may still be framing it: wait until its
        // top-level window has stayed the same for a moment.
        fenkuitest::pumpUntilSteady ([this] { return x11::topLevelOf (x11::nativeWindowOf (*this)); }, 300);
    }
};

struct FloatingPanel : FenkDesktopPanel
{
    using FenkDesktopPanel::FenkDesktopPanel;
    juce::Rectangle<int> getDragArea() const override { return {}; }
};

// An editor window and a floating window linked to it and followed.
struct FollowedWindow
{
    FollowedWindow()
    {
        editor.show();
        floating.show();
        EXPECT_TRUE (pumpUntil ([&] { return isOwnerTopLevelShown (editor); }));
        attachToOwner (floating, &editor);
        panel.openPanel (&editor);
    }
    ~FollowedWindow() { panel.closePanel(); }

    TestWindow editor { "editor" }, floating { "floating" };
    FloatingPanel panel { floating };
};
} // namespace

TEST (FenkDesktopOwner, FloatingWindowIsLinkedToTheOwnersTopLevelWindow)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    TestWindow editor ("editor"), floating ("floating");
    juce::Component content;
    editor.setContentNonOwned (&content, false);
    editor.show();
    floating.show();
    const auto editorTop = x11::topLevelOf (x11::nativeWindowOf (editor));
    ASSERT_NE (editorTop, 0u);

    // The owner may be any component inside the editor's window.
    attachToOwner (floating, &content);
    EXPECT_FALSE (floating.isAlwaysOnTop());
    const auto handle = x11::nativeWindowOf (floating);
    EXPECT_EQ (x11::transientFor (handle), editorTop);

    detachFromOwner (floating);
    EXPECT_EQ (x11::transientFor (x11::nativeWindowOf (floating)), 0u);
    EXPECT_FALSE (floating.isAlwaysOnTop()); // detaching keeps the flag
}

TEST (FenkDesktopOwner, WithoutAnOwnerWindowTheWindowStaysOnTopUntilOneExists)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    TestWindow floating ("floating");
    floating.show();
    juce::Component editorNotOnScreen;
    attachToOwner (floating, nullptr);
    EXPECT_TRUE (floating.isAlwaysOnTop());
    attachToOwner (floating, &editorNotOnScreen);
    EXPECT_TRUE (floating.isAlwaysOnTop());

    // The follow timer links it once the editor has a window. Turning
    // always-on-top off re-creates the floating window; the link is set on
    // the new one.
    TestWindow editor ("editor");
    editor.setContentNonOwned (&editorNotOnScreen, false);
    editor.show();
    FloatingPanel panel (floating);
    panel.openPanel (&editorNotOnScreen);
    panel.timerCallback();
    EXPECT_FALSE (floating.isAlwaysOnTop());
    ASSERT_TRUE (pumpUntil ([&] { return x11::nativeWindowOf (floating) != 0; }));
    // A stacking window manager may still be framing the editor when the
    // first tick links it (the frame stands in until WM_STATE is set); the
    // next ticks correct the link.
    EXPECT_TRUE (pumpUntil ([&] {
        panel.timerCallback();
        return x11::transientFor (x11::nativeWindowOf (floating)) == x11::topLevelOf (x11::nativeWindowOf (editor));
    }));
    EXPECT_EQ (x11::transientFor (x11::nativeWindowOf (floating)), x11::topLevelOf (x11::nativeWindowOf (editor)));
    panel.closePanel();
}

TEST (FenkDesktopOwner, AHiddenOwnerWindowHidesTheFloatingWindow)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    FollowedWindow w;
    auto& editor = w.editor;
    auto& floating = w.floating;
    auto& panel = w.panel;
    editor.setVisible (false);
    ASSERT_TRUE (pumpUntil ([&] { return ! isOwnerTopLevelShown (editor); }));
    // The window manager may still be settling the owner's state when the
    // first tick runs; the follow timer answers by its next ticks.
    EXPECT_TRUE (pumpUntil ([&] { panel.timerCallback(); return ! floating.isVisible(); }));

    editor.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return isOwnerTopLevelShown (editor); }));
    EXPECT_TRUE (pumpUntil ([&] { panel.timerCallback(); return floating.isVisible(); }));
}

TEST (FenkDesktopOwner, WindowsThatVanishedAreAnsweredNotFatal)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    x11::WindowId gone = 0;
    {
        TestWindow temporary ("temporary");
        temporary.show();
        gone = x11::nativeWindowOf (temporary);
        ASSERT_NE (gone, 0u);
    }
    fenkuitest::pumpFor (50);
    // Every call on a destroyed window reports "gone" instead of ending the process.
    EXPECT_EQ (x11::topLevelOf (gone), 0u);
    EXPECT_EQ (x11::transientFor (gone), 0u);
    EXPECT_FALSE (x11::setTransientFor (gone, 1));
    EXPECT_FALSE (x11::stateOf (gone).exists);
    EXPECT_EQ (x11::topLevelOf (0), 0u);
    EXPECT_FALSE (isTopLevelShown (gone).has_value());
    EXPECT_FALSE (isTopLevelShown (0).has_value());
}


TEST (FenkDesktopOwner, AMinimisedOwnerWindowCountsAsHidden)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    TestWindow editor ("editor");
    editor.show();
    ASSERT_TRUE (pumpUntil ([&] { return isOwnerTopLevelShown (editor); }));
    const auto top = x11::topLevelOf (x11::nativeWindowOf (editor));
    ASSERT_NE (top, 0u);
    EXPECT_EQ (isTopLevelShown (top), std::optional<bool> (true));
    fenkuitest::setWmState (top, true);
    EXPECT_TRUE (x11::stateOf (top).iconic);
    EXPECT_FALSE (isOwnerTopLevelShown (editor));
    EXPECT_EQ (isTopLevelShown (top), std::optional<bool> (false));
    fenkuitest::setWmState (top, false);
    EXPECT_TRUE (isOwnerTopLevelShown (editor));
    // The top-level window a link returns is the one asked about.
    TestWindow floating ("floating");
    floating.show();
    EXPECT_EQ (attachToOwner (floating, &editor), top);
    EXPECT_EQ (attachToOwner (floating, nullptr), 0u);
}

// A window hidden for its minimised owner waits on a slower tick, yet comes
// back within about one owner check of the owner's return, every time.
TEST (FenkDesktopOwner, AWindowHiddenForItsOwnerComesBackWithinAnOwnerCheck)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    FollowedWindow w;
    auto& floating = w.floating;
    auto& panel = w.panel;
    ASSERT_TRUE (isOwnerTopLevelShown (w.editor));
    const auto top = x11::topLevelOf (x11::nativeWindowOf (w.editor));
    ASSERT_NE (top, 0u);
    fenkuitest::pumpFor (100);
    ASSERT_TRUE (floating.isVisible());
    double slowest = 0.0;
    for (const int waitMs : { 600, 730, 860 })   // returns at different phases of the tick
    {
        fenkuitest::setWmState (top, true);
        ASSERT_TRUE (pumpUntil ([&] { return ! floating.isVisible(); }));
        EXPECT_TRUE (panel.isHiddenForOwner());
        EXPECT_EQ (panel.getTimerInterval(), FenkDesktopPanel::hiddenFollowIntervalMs);
        fenkuitest::pumpFor (waitMs);
        ASSERT_FALSE (floating.isVisible());

        fenkuitest::setWmState (top, false);
        const double t0 = juce::Time::getMillisecondCounterHiRes();
        ASSERT_TRUE (pumpUntil ([&] { return floating.isVisible(); }));
        slowest = juce::jmax (slowest, juce::Time::getMillisecondCounterHiRes() - t0);
        EXPECT_EQ (panel.getTimerInterval(), FenkDesktopPanel::followIntervalMs);
    }
    // An answer kept from the tick before would add up to one more interval.
    EXPECT_LT (slowest, FenkDesktopPanel::hiddenFollowIntervalMs + fenktest::waitLimitMs (150));

    // The same without the timer's phase: the tick right after the one that
    // hid the window asks again rather than keep that tick's answer.
    fenkuitest::setWmState (top, true);
    ASSERT_TRUE (pumpUntil ([&] { panel.timerCallback(); return ! floating.isVisible(); }));
    fenkuitest::setWmState (top, false);
    panel.timerCallback();
    EXPECT_TRUE (floating.isVisible());
}

// The shown check asks about the top-level window the link found; an owner
// moved into another window is linked to that one and followed by its state.
TEST (FenkDesktopOwner, AnOwnerMovedToAnotherWindowIsFollowedByThatWindowsState)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    TestWindow first ("first"), second ("second"), floating ("floating");
    juce::Component owner;
    first.setContentNonOwned (&owner, false);
    first.show();
    second.show();
    floating.show();
    FloatingPanel panel (floating);
    attachToOwner (floating, &owner);
    panel.openPanel (&owner);
    const auto firstTop = x11::topLevelOf (x11::nativeWindowOf (first));
    const auto secondTop = x11::topLevelOf (x11::nativeWindowOf (second));
    ASSERT_NE (firstTop, 0u);
    ASSERT_NE (secondTop, 0u);

    fenkuitest::setWmState (firstTop, true);
    EXPECT_TRUE (pumpUntil ([&] { panel.timerCallback(); return ! floating.isVisible(); }));
    fenkuitest::setWmState (firstTop, false);
    EXPECT_TRUE (pumpUntil ([&] { panel.timerCallback(); return floating.isVisible(); }));

    first.clearContentComponent();
    second.setContentNonOwned (&owner, false);
    EXPECT_TRUE (pumpUntil ([&] {
        panel.timerCallback();
        return x11::transientFor (x11::nativeWindowOf (floating)) == secondTop;
    }));
    // The first window's state no longer counts; the second's does.
    fenkuitest::setWmState (firstTop, true);
    fenkuitest::pumpFor (2 * (int) FenkDesktopPanel::ownerCheckIntervalMs);
    panel.timerCallback();
    EXPECT_TRUE (floating.isVisible());
    fenkuitest::setWmState (secondTop, true);
    EXPECT_TRUE (pumpUntil ([&] { panel.timerCallback(); return ! floating.isVisible(); }));
    fenkuitest::setWmState (secondTop, false);
    EXPECT_TRUE (pumpUntil ([&] { panel.timerCallback(); return floating.isVisible(); }));
    fenkuitest::setWmState (firstTop, false);
    panel.closePanel();
}
