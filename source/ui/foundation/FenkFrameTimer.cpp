#include "ui/foundation/FenkFrameTimer.h"

#include "ui/foundation/FenkDisplayRefresh.h"

namespace
{
double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }
} // namespace

FenkFrameTimer::FenkFrameTimer (juce::Component& pacedBy) : paced (pacedBy), vblank (&paced, [this] { onFrame(); })
{
    // Before the component's window exists, which reads the rate when made.
    fenkdisplayrefresh::fillMissingRates();
    paced.addComponentListener (&peerWatch);
}

FenkFrameTimer::~FenkFrameTimer()
{
    fallbackTimer.stopTimer();
    afterFrameCall.cancelPendingUpdate();
    paced.removeComponentListener (&peerWatch);
}

void FenkFrameTimer::startTimer (int intervalMs)
{
    interval = juce::jmax (1, intervalMs);
    lastCallbackMs = graceFromMs = nowMs();
    fallbackTimer.stopTimer();   // a running fallback starts its interval again too
    updatePacing();
}

void FenkFrameTimer::startTimerHz (int timesPerSecond)
{
    if (timesPerSecond > 0)
        startTimer (1000 / timesPerSecond);
    else
        stopTimer();
}

void FenkFrameTimer::stopTimer()
{
    interval = 0;
    fallbackTimer.stopTimer();
    afterFrameCall.cancelPendingUpdate();
}

bool FenkFrameTimer::isPacedByDisplay() const noexcept
{
    return isTimerRunning() && paced.getPeer() != nullptr && framesArriving (nowMs());
}

bool FenkFrameTimer::framesArriving (double now) const noexcept
{
    // A timer just started, or whose component just moved, counts as paced
    // until two of its intervals pass with no refresh.
    return now - juce::jmax (lastFrameMs, graceFromMs) < 2.0 * juce::jmax (interval, 1);
}

void FenkFrameTimer::componentMoved()
{
    // The display list may have been built anew since (JUCE does that when
    // the displays change); a window reads the rate again when its bounds
    // change, as they do while it is being put up.
    fenkdisplayrefresh::fillMissingRates();
    // On another window than before (not moved within the one it is on):
    // that window is being put up.
    auto* peer = paced.getPeer();
    void* const window = peer != nullptr ? peer->getNativeHandle() : nullptr;
    if (window != nullptr && window != shownOn)
        fenkdisplayrefresh::windowAppeared (*peer);
    shownOn = window;
    graceFromMs = nowMs();
    updatePacing();
}

void FenkFrameTimer::updatePacing()
{
    if (! isTimerRunning())
        return;
    const bool onWindow = paced.getPeer() != nullptr && framesArriving (nowMs());
    const int wanted = onWindow ? juce::jmax (watchInterval, 2 * interval) : interval;
    if (fallbackTimer.getTimerInterval() != wanted)
        fallbackTimer.startTimer (wanted);
}

void FenkFrameTimer::onFrame()
{
    const double now = nowMs();
    if (lastFrameMs > 0.0)
        framePeriodMs = juce::jlimit (1.0, 100.0, now - lastFrameMs);
    const bool wasArriving = framesArriving (now);
    lastFrameMs = now;
    fenkdisplayrefresh::windowRefreshed();
    if (! isTimerRunning() || paced.getPeer() == nullptr)
        return;
    if (! wasArriving)
        updatePacing();   // refreshes came back: the fallback only watches again
    // Run on the refresh nearest to the moment the interval ends.
    if (now - lastCallbackMs >= (double) interval - 0.5 * juce::jmin (framePeriodMs, (double) interval))
        afterFrameCall.triggerAsyncUpdate();
}

void FenkFrameTimer::afterFrame()
{
    // Stopped, started again or already run by the fallback meanwhile: the
    // next refresh decides.
    const double now = nowMs();
    if (isTimerRunning() && now - lastCallbackMs >= 0.5 * interval)
        fire (now);
}

void FenkFrameTimer::fallbackTick()
{
    const double now = nowMs();
    updatePacing();
    if (paced.getPeer() == nullptr || ! framesArriving (now))
        fire (now);
}

void FenkFrameTimer::fire (double now)
{
    lastCallbackMs = now;
    timerCallback();
}
