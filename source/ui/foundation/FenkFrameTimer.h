#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A UI timer that runs on the display refresh of a component's window.
//
// Every window already wakes the message thread at the display's refresh
// rate: its peer's vblank timer. A juce::Timer of its own wakes the timer
// thread and the message thread again, at a phase of its own, and those
// wake-ups are most of what an idle window costs. This timer runs its
// callback from the window's refresh instead, on the refresh nearest to the
// moment it is due, so it adds no wake-up while its component is on a window.
// While the component is on none (not on the desktop yet, or taken off it) a
// juce::Timer runs it at its interval.
//
// It has juce::Timer's interface and is meant for intervals of a display
// frame or more (a 30 Hz tick and slower); on a display slower than the
// interval it runs at the display's rate. A component on a window that
// delivers no refresh for two intervals is taken over by the juce::Timer
// until refreshes come again.
//
// A display that reports no refresh rate is paced at 60 Hz rather than
// JUCE's 100, except for a short time after a window appears (see
// FenkDisplayRefresh.h): the timer gives the desktop's displays that rate
// when it is made and when its component moves, starts that time when its
// component appears on a window and ends it on a refresh.
//
// The callback runs right after the refresh that found it due (a message the
// message thread posts to itself, in the same wake-up), not inside the
// window's refresh: a callback may close or delete its own window, and the
// window's native peer is still at work in its refresh.
class FenkFrameTimer
{
public:
    explicit FenkFrameTimer (juce::Component& pacedBy);
    virtual ~FenkFrameTimer();

    virtual void timerCallback() = 0;

    // As juce::Timer: starting a running timer starts its interval again.
    void startTimer (int intervalMs);
    void startTimerHz (int timesPerSecond);
    void stopTimer();
    bool isTimerRunning() const noexcept { return interval > 0; }
    int getTimerInterval() const noexcept { return interval; }

    // Whether the window's refresh runs it now (rather than a juce::Timer).
    bool isPacedByDisplay() const noexcept;

private:
    // Runs the callback while there is no refresh to run it, and otherwise
    // checks every watchInterval that refreshes still come.
    struct Fallback final : juce::Timer
    {
        explicit Fallback (FenkFrameTimer& t) : owner (t) {}
        void timerCallback() override { owner.fallbackTick(); }
        FenkFrameTimer& owner;
    };
    // Runs a callback that a refresh found due once that refresh is over.
    struct AfterFrame final : juce::AsyncUpdater
    {
        explicit AfterFrame (FenkFrameTimer& t) : owner (t) {}
        void handleAsyncUpdate() override { owner.afterFrame(); }
        FenkFrameTimer& owner;
    };
    // The component moving onto or off a window changes the pacing at once.
    struct PeerWatch final : juce::ComponentListener
    {
        explicit PeerWatch (FenkFrameTimer& t) : owner (t) {}
        void componentParentHierarchyChanged (juce::Component&) override { owner.componentMoved(); }
        FenkFrameTimer& owner;
    };

    static constexpr int watchInterval = 500;

    juce::Component& paced;
    void* shownOn = nullptr;   // the native window the component is on
    int interval = 0;
    double lastCallbackMs = 0.0, lastFrameMs = 0.0, graceFromMs = 0.0, framePeriodMs = 0.0;
    Fallback fallbackTimer { *this };
    AfterFrame afterFrameCall { *this };
    PeerWatch peerWatch { *this };
    juce::VBlankAttachment vblank;

    void onFrame();
    void afterFrame();
    void fallbackTick();
    void componentMoved();
    void updatePacing();
    bool framesArriving (double nowMs) const noexcept;
    void fire (double nowMs);
};
