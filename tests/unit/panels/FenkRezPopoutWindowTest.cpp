// The REZN8R popout in its real floating window (the test session runs a
// window manager).
#include "unit/ui/FenkRealWindowSupport.h"
#include "library/FenkUserSettings.h"
#include "ui/desktop/FenkDesktopContentWindow.h"
#include "ui/panels/FenkRezPopout.h"

TEST (FenkRezPopoutWindow, OpensAtItsDefaultSizeAndEscapeClosesTheWindow)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    juce::TemporaryFile file (".settings");
    FenkUserSettings settings (file.getFile(), {});
    FenkDesktopContentWindow<fenkrez::RezPopout> window ("rezPopout", 760, 440, 560, 340);
    bool closed = false;
    window.onClose = [&] { closed = true; };
    window.content.setSettings (&settings);
    window.openWith (nullptr, &settings, { 200, 100, 1000, 700 }, nullptr);
    ASSERT_TRUE (window.isOnDesktop());
    EXPECT_EQ (window.getWidth(), 760);
    EXPECT_EQ (window.getHeight(), 440);
    EXPECT_EQ (window.content.getBounds(), juce::Rectangle<int> (0, 0, 760, 440));
    EXPECT_EQ (window.content.getPlotArea().getWidth(), 708);

    // The window filled the content's hooks: a title drag moves the window.
    ASSERT_TRUE (window.content.onWindowDragStart != nullptr);
    ASSERT_TRUE (window.content.windowDragCursor != nullptr);
    EXPECT_TRUE (window.content.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (closed);
    EXPECT_FALSE (window.isVisible());
    EXPECT_FALSE (window.content.isVisible());
}
