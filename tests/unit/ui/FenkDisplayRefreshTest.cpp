#include "ui/foundation/FenkDisplayRefresh.h"
#include "ui/foundation/FenkFrameTimer.h"

#include "unit/ui/FenkRealWindowSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct IdleTimer final : FenkFrameTimer
{
    explicit IdleTimer (juce::Component& c) : FenkFrameTimer (c) {}
    void timerCallback() override {}
};

// The moments of a window's refreshes.
struct FrameTimes final : juce::ComponentPeer::VBlankListener
{
    void onVBlank() override { times.push_back (juce::Time::getMillisecondCounterHiRes()); }
    double medianGapMs() const { return fenkuitest::medianGap (times); }
    std::vector<double> times;
};
} // namespace

// A reported rate is kept; none, 0, a negative or a non-finite one is
// replaced by 60 Hz.
TEST (FenkDisplayRefresh, KeepsAReportedRateAndReplacesAMissingOne)
{
    struct Case
    {
        const char* name;
        std::optional<double> reported;
        double paced;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const Case& k : { Case { "none", std::nullopt, 60.0 }, Case { "zero", 0.0, 60.0 }, Case { "negative", -30.0, 60.0 },
                           Case { "NaN", nan, 60.0 }, Case { "infinite", inf, 60.0 }, Case { "59.94 Hz", 59.94, 59.94 },
                           Case { "144 Hz", 144.0, 144.0 }, Case { "30 Hz", 30.0, 30.0 } })
    {
        SCOPED_TRACE (k.name);
        EXPECT_DOUBLE_EQ (fenkdisplayrefresh::paceRate (k.reported), k.paced);
    }
}

// On a display that reports no refresh rate (the tests' Xvfb) JUCE repaints
// a window at 100 Hz. A window paced by a frame timer is repainted at 60 Hz:
// the timer gives the displays a rate before the window exists.
TEST (FenkDisplayRefresh, AFrameTimedWindowOnADisplayWithoutARateRefreshesAt60Hz)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    juce::Component c;
    IdleTimer timer (c);
    timer.startTimerHz (30);
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        ASSERT_TRUE (display.verticalFrequencyHz.has_value());
        EXPECT_GT (*display.verticalFrequencyHz, 0.0);
    }

    c.setBounds (100, 100, 200, 120);
    c.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    c.setVisible (true);
    FrameTimes frames;
    c.getPeer()->addVBlankListener (&frames);
    fenkuitest::pumpFor (1000);
    c.getPeer()->removeVBlankListener (&frames);

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (c.getScreenBounds());
    ASSERT_NE (display, nullptr);
    const double periodMs = 1000.0 / *display->verticalFrequencyHz;
    ASSERT_GE (frames.times.size(), 10u);
    EXPECT_NEAR (frames.medianGapMs(), periodMs, 0.25 * periodMs);
    if (std::abs (*display->verticalFrequencyHz - 60.0) < 1.0e-9)
    {
        EXPECT_GT (frames.medianGapMs(), 13.0);   // 100 Hz would be 10 ms
    }
    c.removeFromDesktop();
}
