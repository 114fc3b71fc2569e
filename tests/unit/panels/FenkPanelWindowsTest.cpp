// The sample browser and the LISTEN panel in their real floating windows
// (the test session runs a window manager).
#include "unit/ui/FenkRealWindowSupport.h"
#include "library/FenkUserSettings.h"
#include "ui/desktop/FenkDesktopContentWindow.h"
#include "ui/panels/FenkListenPanel.h"
#include "ui/panels/FenkSampleBrowser.h"

TEST (FenkPanelWindows, SampleBrowserAndListenPanelOpenAtTheirSizesAndCloseOnEscape)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    // A temporary file keeps window state out of the user's own settings and is removed when the
    // test ends.
    juce::TemporaryFile file (".settings");
    FenkUserSettings settings (file.getFile(), {});
    const juce::Rectangle<int> editor { 200, 100, 1000, 700 };

    FenkDesktopContentWindow<FenkSampleBrowser> browser ("sampleBrowser", 760, 560, 720, 480);
    bool browserClosed = false;
    // Escape is given to the content, but the flag hangs on the window, so it shows that the close
    // request travelled from one to the other.
    browser.onClose = [&] { browserClosed = true; };
    browser.openWith (nullptr, &settings, editor, nullptr);
    browser.content.openInMode (juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName(), 0);
    EXPECT_EQ (browser.getWidth(), 760);
    EXPECT_EQ (browser.getHeight(), 560);
    EXPECT_EQ (browser.content.getPreviewArea().getHeight(), 120);
    // Calls the handler directly, so the result does not depend on which window has keyboard
    // focus.
    EXPECT_TRUE (browser.content.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (browserClosed);
    EXPECT_FALSE (browser.isVisible());

    FenkDesktopContentWindow<FenkListenPanel> listen ("listenPanel", 460, 605, 276, 363);
    bool listenClosed = false;
    listen.onClose = [&] { listenClosed = true; };
    listen.openWith (nullptr, &settings, editor, nullptr);
    EXPECT_EQ (listen.getKind(), fenkdesktop::WindowKind::listen);
    // The card is as wide as the opening window, so it is shown without side margins.
    EXPECT_EQ (listen.content.getCardArea().getWidth(), 460);
    // The panel hides itself on Escape; here the surrounding window must disappear as well.
    EXPECT_TRUE (listen.content.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (listenClosed);
    EXPECT_FALSE (listen.isVisible());
}
