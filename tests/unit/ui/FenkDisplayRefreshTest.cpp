#include "ui/foundation/FenkDisplayRefresh.h"
#include "ui/foundation/FenkFrameTimer.h"

#include "unit/ui/FenkRealWindowSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

struct IdleTimer final : FenkFrameTimer
{
    explicit IdleTimer (juce::Component& c) : FenkFrameTimer (c) {}
    void timerCallback() override {}
};

// The moments of a window's refreshes.
struct FrameTimes final : juce::ComponentPeer::VBlankListener
{
    void onVBlank() override { times.push_back (nowMs()); }
    // The median gap between the refreshes from fromMs to toMs.
    double medianGapMs (double fromMs, double toMs) const
    {
        std::vector<double> within;
        std::copy_if (times.begin(), times.end(), std::back_inserter (within),
                      [&] (double t) { return t >= fromMs && t <= toMs; });
        return within.size() < 5 ? 0.0 : fenkuitest::medianGap (within);
    }
    std::vector<double> times;
};

// A window paced by a frame timer, as every Fenk window is, its refreshes
// noted from the moment it appears.
struct PacedWindow
{
    explicit PacedWindow (int x)
    {
        timer.startTimerHz (30);
        content.setBounds (x, 100, 200, 120);
        content.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        content.setVisible (true);
        appearedMs = nowMs();
        content.getPeer()->addVBlankListener (&frames);
    }
    ~PacedWindow()
    {
        content.getPeer()->removeVBlankListener (&frames);
        content.removeFromDesktop();
    }
    double rateHz() const
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (content.getScreenBounds());
        return display != nullptr ? display->verticalFrequencyHz.value_or (0.0) : 0.0;
    }
    juce::Component content;
    IdleTimer timer { content };
    FrameTimes frames;
    double appearedMs = 0.0;
};

const double openingPeriodMs = 1000.0 / fenkdisplayrefresh::rateWhileOpening;
const double settledPeriodMs = 1000.0 / fenkdisplayrefresh::rateWithoutReport;

void waitForTheOpeningToEnd()
{
    fenkuitest::pumpUntil ([] { return ! fenkdisplayrefresh::isOpening(); }, (int) fenkdisplayrefresh::openingMs + 1000);
}
} // namespace

// A reported rate is kept; none, 0, a negative or a non-finite one is
// replaced by the rate for a display without one (60 Hz, or 100 Hz while a
// window opens).
TEST (FenkDisplayRefresh, KeepsAReportedRateAndReplacesAMissingOne)
{
    struct Case
    {
        const char* name;
        std::optional<double> reported;
        double paced, pacedWhileOpening;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const Case& k : { Case { "none", std::nullopt, 60.0, 100.0 }, Case { "zero", 0.0, 60.0, 100.0 },
                           Case { "negative", -30.0, 60.0, 100.0 }, Case { "NaN", nan, 60.0, 100.0 },
                           Case { "infinite", inf, 60.0, 100.0 }, Case { "59.94 Hz", 59.94, 59.94, 59.94 },
                           Case { "144 Hz", 144.0, 144.0, 144.0 }, Case { "30 Hz", 30.0, 30.0, 30.0 } })
    {
        SCOPED_TRACE (k.name);
        EXPECT_DOUBLE_EQ (fenkdisplayrefresh::paceRate (k.reported), k.paced);
        EXPECT_DOUBLE_EQ (fenkdisplayrefresh::paceRate (k.reported, fenkdisplayrefresh::rateWhileOpening), k.pacedWhileOpening);
    }
}

// On a display that reports no refresh rate (the tests' Xvfb) JUCE repaints
// a window at 100 Hz. A window paced by a frame timer keeps that while it is
// being put up, so that its first paints wait less, and is repainted at 60 Hz
// from then on: the rate written for the opening does not stay as if the
// display had reported it.
TEST (FenkDisplayRefresh, AFrameTimedWindowRefreshesAt100HzWhileItOpensThenAt60Hz)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    waitForTheOpeningToEnd();
    auto window = std::make_unique<PacedWindow> (100);
    EXPECT_TRUE (fenkdisplayrefresh::isOpening());
    EXPECT_DOUBLE_EQ (window->rateHz(), fenkdisplayrefresh::rateWhileOpening);

    const double t0 = window->appearedMs, openingEnd = t0 + fenkdisplayrefresh::openingMs;
    fenkuitest::pumpUntil ([&] { return nowMs() > openingEnd + 700.0; }, 5000);

    EXPECT_FALSE (fenkdisplayrefresh::isOpening());
    EXPECT_DOUBLE_EQ (window->rateHz(), fenkdisplayrefresh::rateWithoutReport);
    EXPECT_NEAR (window->frames.medianGapMs (t0 + 30.0, openingEnd - 30.0), openingPeriodMs, 0.25 * openingPeriodMs);
    const double settledGap = window->frames.medianGapMs (openingEnd + 100.0, openingEnd + 700.0);
    EXPECT_NEAR (settledGap, settledPeriodMs, 0.25 * settledPeriodMs);
    EXPECT_GT (settledGap, 13.0);   // 100 Hz would be 10 ms
}

// A window that is already open and reads the rate while another one opens
// (as any window does when it is moved or resized) goes back to 60 Hz too
// once the opening is over.
TEST (FenkDisplayRefresh, AWindowThatReadTheOpeningRateGoesBackTo60Hz)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    auto first = std::make_unique<PacedWindow> (100);
    waitForTheOpeningToEnd();

    auto second = std::make_unique<PacedWindow> (400);
    ASSERT_TRUE (fenkdisplayrefresh::isOpening());
    EXPECT_TRUE (fenkdesktop::x11::askToReadGeometry (*first->content.getPeer()));
    const double t0 = second->appearedMs, openingEnd = t0 + fenkdisplayrefresh::openingMs;
    fenkuitest::pumpUntil ([&] { return nowMs() > openingEnd + 700.0; }, 5000);

    EXPECT_NEAR (first->frames.medianGapMs (t0 + 50.0, openingEnd - 30.0), openingPeriodMs, 0.25 * openingPeriodMs);
    EXPECT_NEAR (first->frames.medianGapMs (openingEnd + 100.0, openingEnd + 700.0), settledPeriodMs, 0.25 * settledPeriodMs);
}

// JUCE takes the geometry a window is asked to read as the window's own, so
// a window is not asked while the server holds it elsewhere than its peer
// does (a move or resize on its way through the window manager, as while a
// window is put up): asked then, it would fall back to the old size, or to
// the 1 x 1 pixels a new window starts with. Once the peer has caught up it
// is asked again.
TEST (FenkDisplayRefresh, AWindowIsAskedToReadItsGeometryOnlyWhereTheServerHoldsItAsItsPeerDoes)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    PacedWindow window (100);
    waitForTheOpeningToEnd();
    auto* peer = window.content.getPeer();
    const auto id = fenkdesktop::x11::nativeWindowOf (window.content);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return fenkuitest::serverRectOf (id).getWidth() == peer->getBounds().getWidth(); }));
    EXPECT_TRUE (fenkdesktop::x11::askToReadGeometry (*peer));

    const auto before = peer->getBounds();
    fenkuitest::resizeOnServer (id, before.getWidth() + 60, before.getHeight() + 30);
    // Waits for the server without running JUCE's message loop: the peer
    // still has the old size.
    const auto end = nowMs() + 5000.0;
    while (fenkuitest::serverRectOf (id).getWidth() != before.getWidth() + 60 && nowMs() < end)
        juce::Thread::sleep (2);
    ASSERT_EQ (fenkuitest::serverRectOf (id).getWidth(), before.getWidth() + 60);
    ASSERT_EQ (peer->getBounds(), before);
    EXPECT_FALSE (fenkdesktop::x11::askToReadGeometry (*peer));

    EXPECT_TRUE (fenkuitest::pumpUntil ([&] { return peer->getBounds().getWidth() == before.getWidth() + 60; }));
    EXPECT_TRUE (fenkdesktop::x11::askToReadGeometry (*peer));
    EXPECT_EQ (window.content.getWidth(), before.getWidth() + 60);
}
