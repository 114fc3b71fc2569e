#include "ui/foundation/FenkFrameTimer.h"

#include "unit/ui/FenkRealWindowSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
struct CountingTimer final : FenkFrameTimer
{
    explicit CountingTimer (juce::Component& c) : FenkFrameTimer (c) {}
    void timerCallback() override
    {
        times.push_back (juce::Time::getMillisecondCounterHiRes());
        if (onTick)
            onTick();
    }
    std::vector<double> times;
    std::function<void()> onTick;
};

// Counts the refreshes of a window, to see the timer run on them.
struct FrameCounter final : juce::ComponentPeer::VBlankListener
{
    void onVBlank() override { ++frames; }
    int frames = 0;
};

struct Window
{
    juce::Component c;
    Window()
    {
        c.setBounds (100, 100, 200, 120);
        c.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        c.setVisible (true);
    }
    ~Window() { c.removeFromDesktop(); }
};
} // namespace

// On a window the timer runs on the window's refreshes at about its interval,
// with no juce::Timer of its own at that rate; off any window a juce::Timer
// runs it; moving between the two keeps it running.
TEST (FenkFrameTimer, RunsOnTheWindowsRefreshesAndOnATimerOffAnyWindow)
{
    struct Case
    {
        const char* name;
        int intervalMs;
    };
    for (const Case& k : { Case { "30 Hz", 33 }, Case { "5 Hz", 200 } })
    {
        SCOPED_TRACE (k.name);
        juce::Component loose;
        CountingTimer off (loose);
        off.startTimer (k.intervalMs);
        fenkuitest::pumpFor (6 * k.intervalMs + 100);
        EXPECT_FALSE (off.isPacedByDisplay());
        EXPECT_GE (off.times.size(), 4u);
        EXPECT_NEAR (fenkuitest::medianGap (off.times), k.intervalMs, 0.35 * k.intervalMs);

        Window w;
        FrameCounter counter;
        w.c.getPeer()->addVBlankListener (&counter);
        CountingTimer on (w.c);
        on.startTimer (k.intervalMs);
        fenkuitest::pumpFor (8 * k.intervalMs + 100);
        EXPECT_TRUE (on.isPacedByDisplay());
        EXPECT_GT (counter.frames, (int) on.times.size());
        EXPECT_GE (on.times.size(), 5u);
        EXPECT_NEAR (fenkuitest::medianGap (on.times), k.intervalMs, 0.35 * k.intervalMs);

        // Taken off its window, the timer goes on at once on a juce::Timer.
        w.c.getPeer()->removeVBlankListener (&counter);
        w.c.removeFromDesktop();
        EXPECT_FALSE (on.isPacedByDisplay());
        const size_t before = on.times.size();
        fenkuitest::pumpFor (5 * k.intervalMs + 100);
        EXPECT_GE (on.times.size() - before, 3u);

        // And back on a window, its refreshes run it again.
        w.c.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        const size_t back = on.times.size();
        fenkuitest::pumpFor (5 * k.intervalMs + 100);
        EXPECT_TRUE (on.isPacedByDisplay());
        EXPECT_GE (on.times.size() - back, 3u);
    }
}

// Stopping from inside the callback stops it; starting again runs it again;
// a timer that is not running has no callbacks, on a window or off it.
TEST (FenkFrameTimer, StopsFromItsOwnCallbackAndStartsAgain)
{
    Window w;
    CountingTimer t (w.c);
    t.onTick = [&t] { t.stopTimer(); };
    t.startTimerHz (30);
    EXPECT_TRUE (t.isTimerRunning());
    EXPECT_EQ (t.getTimerInterval(), 33);
    fenkuitest::pumpFor (300);
    EXPECT_EQ (t.times.size(), 1u);
    EXPECT_FALSE (t.isTimerRunning());

    t.onTick = nullptr;
    t.startTimer (40);
    fenkuitest::pumpFor (300);
    EXPECT_GE (t.times.size(), 4u);
    t.stopTimer();
    const size_t stopped = t.times.size();
    fenkuitest::pumpFor (200);
    EXPECT_EQ (t.times.size(), stopped);

    t.startTimerHz (0);
    EXPECT_FALSE (t.isTimerRunning());
}

// A callback may take its own window off the desktop (a window that closes
// itself from its tick): the window's peer is gone before its refresh ends,
// so the callback must not run inside that refresh. The timer goes on off
// the window, and on a window again once it is back.
TEST (FenkFrameTimer, ACallbackMayTakeItsOwnWindowOffTheDesktop)
{
    Window w;
    CountingTimer t (w.c);
    t.onTick = [&w] {
        if (w.c.isOnDesktop())
            w.c.removeFromDesktop();
    };
    t.startTimer (40);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return ! w.c.isOnDesktop(); }, 2000));
    // JUCE tells no listener of a removal from the desktop: the watch
    // notices it within its own interval.
    const size_t closed = t.times.size();
    EXPECT_TRUE (fenkuitest::pumpUntil ([&] { return t.times.size() >= closed + 3; }, 1500));
    EXPECT_FALSE (t.isPacedByDisplay());

    // Back on a window that a tick closes again: each time the same.
    for (int i = 0; i < 3; ++i)
    {
        w.c.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return ! w.c.isOnDesktop(); }, 2000));
    }
    t.onTick = nullptr;
    w.c.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    fenkuitest::pumpFor (300);
    EXPECT_TRUE (t.isPacedByDisplay());
}
