// A window's tooltips exist only while the mouse is over it: moves fed to the
// window's peer as the X server's events are.
#include "ui/foundation/FenkHoverTooltips.h"

#include "unit/ui/FenkRealWindowSupport.h"

#include <gtest/gtest.h>

namespace
{
struct TwoButtons : juce::Component
{
    TwoButtons()
    {
        for (auto* b : { &left, &right })
            addAndMakeVisible (*b);
        left.setTooltip ("left");
        right.setTooltip ("right");
        setSize (200, 100);
        left.setBounds (0, 0, 100, 100);
        right.setBounds (100, 0, 100, 100);
    }
    juce::TextButton left { "L" }, right { "R" };
    FenkHoverTooltips tips { *this, 100 };
};

void moveTo (juce::Component& window, juce::Point<float> local)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
}
} // namespace

TEST (FenkHoverTooltips, TheTooltipWindowLivesOnlyWhileTheMouseIsOverTheWindow)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    TwoButtons window;
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setTopLeftPosition (120, 120);
    window.setVisible (true);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return window.isShowing(); }));
    EXPECT_EQ (window.tips.getWindow(), nullptr);

    moveTo (window, { 50.0f, 50.0f });
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return window.tips.getWindow() != nullptr; }, 3000));
    auto* tips = window.tips.getWindow();
    EXPECT_EQ (tips->getParentComponent(), &window);

    // From one child to the other: the same tooltip window stays.
    moveTo (window, { 150.0f, 50.0f });
    fenkuitest::pumpFor (100);
    EXPECT_EQ (window.tips.getWindow(), tips);

    // Out of the window: it goes, and comes back with the mouse.
    moveTo (window, { 260.0f, 160.0f });
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return window.tips.getWindow() == nullptr; }, 3000));
    moveTo (window, { 20.0f, 20.0f });
    EXPECT_TRUE (fenkuitest::pumpUntil ([&] { return window.tips.getWindow() != nullptr; }, 3000));
    moveTo (window, { -30.0f, -30.0f });
    EXPECT_TRUE (fenkuitest::pumpUntil ([&] { return window.tips.getWindow() == nullptr; }, 3000));
}
