// The mod overlay in a real window (needs the window manager scripts/test.sh
// starts): its live refresh repaints only around moving targets, and a menu
// whose overlay is deleted while it is open changes nothing.
#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "ui/modulation/FenkModOverlay.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <memory>

namespace
{
// Counts its paints: a probe of which areas a repaint reached.
struct PaintProbe : juce::Component
{
    int paints = 0;
    void paint (juce::Graphics&) override { ++paints; }
};

struct OverlayWindow
{
    FenkAudioProcessor processor;
    // The host is its own unmanaged window: no title bar, no activation or
    // resizing by the window manager to repaint it behind the test's back.
    juce::Component host;
    PaintProbe nearProbe, edgeProbe, farProbe;
    // The knob square grown by 56 px ends at x 196.
    PaintProbe diffInProbe, diffOutProbe;
    // Far from every other probe: painted once the peer has painted every
    // area asked for before it (one pass paints the whole dirty region).
    PaintProbe sentinel;
    std::unique_ptr<FenkModOverlay> overlay = std::make_unique<FenkModOverlay>();
    const int knob = modTargetIndexOf ("cutoff");

    OverlayWindow()
    {
        host.setSize (400, 300);
        // The knob square is (100, 100, 40, 40): grown by 11 px it ends at x 151.
        nearProbe.setBounds (141, 118, 4, 4);
        edgeProbe.setBounds (152, 118, 4, 4);
        farProbe.setBounds (340, 250, 20, 20);
        diffInProbe.setBounds (192, 118, 4, 4);
        diffOutProbe.setBounds (197, 118, 4, 4);
        sentinel.setBounds (10, 10, 4, 4);
        for (auto* c : { &nearProbe, &edgeProbe, &farProbe, &diffInProbe, &diffOutProbe, &sentinel })
            host.addAndMakeVisible (c);
        overlay->setBounds (host.getLocalBounds());
        overlay->setProcessor (&processor);
        overlay->addTarget (knob, { 100, 100, 40, 40 });
        host.addAndMakeVisible (*overlay);
        host.setTopLeftPosition (50, 50);
        host.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        host.setVisible (true);
    }
    ~OverlayWindow()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        host.removeFromDesktop();
    }
    void resetCounts()
    {
        for (auto* p : { &nearProbe, &edgeProbe, &farProbe, &diffInProbe, &diffOutProbe })
            p->paints = 0;
    }
    // Waits until the repaints asked for so far have been painted (the peer
    // paints on its own timer, late on a busy machine).
    bool paintAskedAreas()
    {
        sentinel.paints = 0;
        sentinel.repaint();
        return fenkuitest::pumpUntil ([&] { return sentinel.paints > 0; });
    }
    // Until the window manager has placed and sized the window: no paint for 300 ms.
    bool waitUntilQuiet()
    {
        for (int i = 0; i < 30; ++i)
        {
            resetCounts();
            fenkuitest::pumpFor (300);
            if (nearProbe.paints + edgeProbe.paints + farProbe.paints + diffInProbe.paints + diffOutProbe.paints == 0)
                return true;
        }
        return false;
    }
    // Shown, placed and painted, with the peer's paint buffer made (JUCE's
    // X11 peer drops it after 3 s idle and re-sizes the window when it makes
    // a new one, which repaints everything once): from here on only what the
    // test asks for is repainted, bar the window manager's own redraws.
    bool showAndSettle()
    {
        if (! fenkuitest::pumpUntil ([&] { return host.isShowing() && farProbe.paints > 0; }) || ! waitUntilQuiet())
            return false;
        host.repaint (0, 0, 400, 300);
        return waitUntilQuiet();
    }
};
} // namespace

TEST (ModOverlayWindow, LiveRefreshRepaintsOnlyAroundMovingTargetsAndOnceAfterTheyStop)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    OverlayWindow w;
    ASSERT_TRUE (w.showAndSettle());

    const auto& range = w.processor.modTargetRanges.at (w.knob);
    const float offset = range.normalisedOffsets ? -0.3f : -0.3f * (range.range.end - range.range.start);
    struct Step
    {
        float offset;
        bool nearPainted;
    };
    // Still, moving, moving, stopped (one more), still.
    const Step steps[] = { { 0.0f, false }, { offset, true }, { offset * 0.5f, true }, { 0.0f, true }, { 0.0f, false } };
    struct Seen
    {
        bool near, edge, far;
    };

    // The window manager's own redraws now and then expose the whole window
    // (the far probe sees them); a sequence they disturbed is run again.
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        w.processor.liveOffset[(size_t) w.knob].store (0.0f);
        w.overlay->refreshLiveTargets();
        w.overlay->refreshLiveTargets();
        fenkuitest::pumpFor (100);

        std::vector<Seen> seen;
        bool disturbed = false;
        for (const auto& step : steps)
        {
            w.processor.liveOffset[(size_t) w.knob].store (step.offset);
            w.resetCounts();
            w.overlay->refreshLiveTargets();
            ASSERT_TRUE (w.paintAskedAreas());
            seen.push_back ({ w.nearProbe.paints > 0, w.edgeProbe.paints > 0, w.farProbe.paints > 0 });
            disturbed = disturbed || w.farProbe.paints > 0;
        }
        if (disturbed)
            continue;
        for (int i = 0; i < (int) seen.size(); ++i)
        {
            EXPECT_EQ (seen[(size_t) i].near, steps[i].nearPainted) << "step " << i;
            EXPECT_FALSE (seen[(size_t) i].edge) << "step " << i << ": bounds + 11 px only";
        }
        return;
    }
    FAIL() << "every attempt was disturbed by whole-window repaints";
}

TEST (ModOverlayWindow, ReRegistrationRepaintsWhatChangedWithItsMargin)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    OverlayWindow w;
    ASSERT_TRUE (w.showAndSettle());

    // Whole-window repaints of the window manager (seen by the far probe) make an attempt void.
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        w.resetCounts();
        {
            // The same entries again (a keep-out change does not count): nothing to repaint.
            FenkModOverlay::TargetDiffScope diff (*w.overlay);
            w.overlay->clearTargets();
            w.overlay->addTarget (w.knob, { 100, 100, 40, 40 }, false, false, {}, { 100, 140, 40, 10 });
        }
        ASSERT_TRUE (w.paintAskedAreas());
        const bool unchangedQuiet = w.diffInProbe.paints == 0;
        const bool disturbed1 = w.farProbe.paints > 0;

        w.resetCounts();
        {
            FenkModOverlay::TargetDiffScope diff (*w.overlay);
            w.overlay->unregisterTargets ([&] (int t) { return t == w.knob; });
        }
        ASSERT_TRUE (w.paintAskedAreas());
        if (disturbed1 || w.farProbe.paints > 0)
        {
            w.overlay->addTarget (w.knob, { 100, 100, 40, 40 });
            fenkuitest::pumpFor (100);
            continue;
        }
        EXPECT_TRUE (unchangedQuiet);
        EXPECT_GT (w.diffInProbe.paints, 0) << "the removed knob's area + 56 px";
        EXPECT_EQ (w.diffOutProbe.paints, 0);
        return;
    }
    FAIL() << "every attempt was disturbed by whole-window repaints";
}

TEST (ModOverlayWindow, AMenuWhoseOverlayIsGoneChangesNothing)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    OverlayWindow w;
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return w.host.isShowing(); }));
    w.processor.setModSlotActive (0, true, nullptr);
    w.processor.setModDepth (0, w.knob, 0.5f);
    w.processor.undoManager.clearUndoHistory();
    const auto before = w.processor.parameters.state.createCopy();

    const int desktopBefore = juce::Desktop::getInstance().getNumComponents();
    const auto menuShowing = [&] { return juce::Desktop::getInstance().getNumComponents() > desktopBefore; };
    for (const bool remap : { false, true })
    {
        if (remap)
            w.overlay->showRemapMenu (0, w.knob, false);
        else
            w.overlay->showAssignToMenu (w.knob);
        ASSERT_TRUE (fenkuitest::pumpUntil (menuShowing)) << remap;
        w.host.removeChildComponent (w.overlay.get());
        w.overlay.reset();
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return ! menuShowing(); })) << remap;
        fenkuitest::pumpFor (50);
        EXPECT_TRUE (w.processor.parameters.state.isEquivalentTo (before)) << remap;
        EXPECT_FALSE (w.processor.undoManager.canUndo()) << remap;

        w.overlay = std::make_unique<FenkModOverlay>();
        w.overlay->setProcessor (&w.processor);
        w.overlay->setBounds (w.host.getLocalBounds());
        w.host.addAndMakeVisible (*w.overlay);
    }
}
