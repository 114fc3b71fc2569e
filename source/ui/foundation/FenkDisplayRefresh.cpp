#include "ui/foundation/FenkDisplayRefresh.h"

#include "ui/desktop/FenkX11.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace fenkdisplayrefresh
{
namespace
{
bool reportsRate (const std::optional<double>& reported) noexcept
{
    return reported.has_value() && std::isfinite (*reported) && *reported > 0.0;
}

// What was given to which displays. A rate written here is one the display
// reports from then on, so the displays it was written to are remembered:
// they are given the next phase's rate too, while a display whose list was
// built anew with a rate of its own keeps that.
struct Pacing
{
    double openingUntilMs = 0.0;   // 0 while no window is being put up
    void* openingWindow = nullptr; // the native window that started it
    double askedAtMs = -1.0e9;     // when windows were last asked to read the rate
    std::vector<void*> toAsk;      // windows still to be asked (their geometry was in flux)
    double given = 0.0;            // the rate last given
    std::vector<juce::Rectangle<int>> givenTo;   // the displays it was given to, by area
};

Pacing& pacing()
{
    static Pacing p;
    return p;
}

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

// How long after asking the windows to read the rate their refreshes watch
// that the request was not left unseen, and try again for a window whose
// geometry was in flux when asked.
constexpr double askWatchMs = 1000.0;

bool giveRates (double rate)
{
    auto& p = pacing();
    // JUCE offers no setter for the rate its peers pace at; they read it from
    // the desktop's own display list (a mutable object that the desktop
    // hands out as const), so it is written there.
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    std::vector<juce::Rectangle<int>> givenTo;
    bool changed = false;
    for (auto& display : displays.displays)
    {
        const bool givenHere = display.verticalFrequencyHz == p.given
                               && std::find (p.givenTo.begin(), p.givenTo.end(), display.totalArea) != p.givenTo.end();
        if (reportsRate (display.verticalFrequencyHz) && ! givenHere)
            continue;
        givenTo.push_back (display.totalArea);
        if (display.verticalFrequencyHz != rate)
        {
            display.verticalFrequencyHz = rate;
            changed = true;
        }
    }
    p.given = rate;
    p.givenTo = std::move (givenTo);
    return changed;
}

juce::ComponentPeer* livePeer (void* window)
{
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (auto* peer = juce::ComponentPeer::getPeer (i); peer != nullptr && peer->getNativeHandle() == window)
            return peer;
    return nullptr;
}

// Asks one window to read the rate; one whose move or resize is still on its
// way is asked again on the next refreshes (the configure that ends it makes
// the window read the rate too, but a window manager may send none).
void askToReadRate (juce::ComponentPeer& peer)
{
    auto& p = pacing();
    void* const window = peer.getNativeHandle();
    p.toAsk.erase (std::remove (p.toAsk.begin(), p.toAsk.end(), window), p.toAsk.end());
    if (! fenkdesktop::x11::askToReadGeometry (peer))
        p.toAsk.push_back (window);
    p.askedAtMs = nowMs();
}

void askEveryWindowToReadRate()
{
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (auto* peer = juce::ComponentPeer::getPeer (i))
            askToReadRate (*peer);
}

void askThoseLeftAgain()
{
    auto& p = pacing();
    if (p.toAsk.empty())
        return;
    if (nowMs() - p.askedAtMs >= askWatchMs)
    {
        p.toAsk.clear();
        return;
    }
    auto left = std::move (p.toAsk);
    p.toAsk.clear();
    for (void* window : left)
        if (auto* peer = livePeer (window))
            if (! fenkdesktop::x11::askToReadGeometry (*peer))
                p.toAsk.push_back (window);
}

// Ends an opening whose time is over: the settled rate again, read by every
// window (any of them may have read the faster one meanwhile).
void settleIfDue()
{
    auto& p = pacing();
    if (p.openingUntilMs <= 0.0 || nowMs() < p.openingUntilMs)
        return;
    p.openingUntilMs = 0.0;
    p.openingWindow = nullptr;
    if (giveRates (rateWithoutReport))
        askEveryWindowToReadRate();
}
} // namespace

double paceRate (std::optional<double> reported, double withoutReport) noexcept
{
    return reportsRate (reported) ? *reported : withoutReport;
}

bool isOpening()
{
    settleIfDue();
    return pacing().openingUntilMs > 0.0;
}

bool fillMissingRates()
{
    return giveRates (isOpening() ? rateWhileOpening : rateWithoutReport);
}

void windowAppeared (juce::ComponentPeer& window)
{
    auto& p = pacing();
    void* const handle = window.getNativeHandle();
    if (isOpening() && p.openingWindow == handle)
        return;
    p.openingUntilMs = nowMs() + openingMs;
    p.openingWindow = handle;
    giveRates (rateWhileOpening);
    // Made a moment ago, it read the rate before this: have it read it again
    // (also when the rate was already the opening's, given for another window).
    if (! p.givenTo.empty())
        askToReadRate (window);
}

void windowRefreshed()
{
    settleIfDue();
    askThoseLeftAgain();
    // The request to read the rate is an X event, which a round trip of any
    // code meanwhile can leave in Xlib's queue unseen: a window would then
    // keep the last rate it read. For a while after asking, every refresh
    // has JUCE take what is queued.
    if (nowMs() - pacing().askedAtMs < askWatchMs)
        fenkdesktop::x11::wakeForQueuedEvents();
}
} // namespace fenkdisplayrefresh
