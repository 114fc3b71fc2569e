// Each kind of real top-level window the program opens (a document window, an
// alert, a popup menu) appears on the display with a native window. Each test
// runs in its own process under ctest, so each kind is also the first window
// of its process: the case that fails without a window manager.
#include "FenkRealWindowSupport.h"

namespace
{
using fenkuitest::pumpUntil;

bool hasNativeWindow (const juce::Component& c)
{
    return c.getPeer() != nullptr && fenkdesktop::x11::nativeWindowOf (c) != 0;
}
} // namespace

TEST (FenkRealWindows, DocumentWindowOpensAndCloses)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    juce::DocumentWindow window ("Fenk test", juce::Colours::darkgrey, juce::DocumentWindow::closeButton);
    window.setContentOwned (new juce::Component(), false);
    window.setSize (320, 200);
    window.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return window.isShowing() && hasNativeWindow (window); }));
    EXPECT_TRUE (fenkdesktop::x11::stateOf (fenkdesktop::x11::nativeWindowOf (window)).exists);
    window.setVisible (false);
    window.removeFromDesktop();
    EXPECT_EQ (window.getPeer(), nullptr);
}

TEST (FenkRealWindows, AlertWindowOpensAndAnswers)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    int answer = -1;
    auto* alert = new juce::AlertWindow ("Fenk test", "A message.", juce::MessageBoxIconType::NoIcon);
    alert->addButton ("OK", 1);
    juce::Component::SafePointer<juce::AlertWindow> safe (alert);
    alert->enterModalState (true, juce::ModalCallbackFunction::create ([&answer] (int r) { answer = r; }), true);
    ASSERT_TRUE (pumpUntil ([&] { return safe != nullptr && safe->isShowing() && hasNativeWindow (*safe); }));
    safe->exitModalState (1);
    ASSERT_TRUE (pumpUntil ([&] { return answer != -1 && safe == nullptr; }));
    EXPECT_EQ (answer, 1);
}

TEST (FenkRealWindows, PopupMenuOpensAndIsDismissed)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    int calls = 0, result = -1;
    juce::PopupMenu menu;
    menu.addItem (1, "First");
    menu.addItem (2, "Second");
    const int before = juce::Desktop::getInstance().getNumComponents();
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 100, 100, 10, 10 }),
                        [&] (int r) { ++calls; result = r; });
    auto menuWindowShowing = [&] {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c->isShowing() && hasNativeWindow (*c))
                return desktop.getNumComponents() > before;
        return false;
    };
    ASSERT_TRUE (pumpUntil (menuWindowShowing));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    ASSERT_TRUE (pumpUntil ([&] { return calls > 0; }));
    fenkuitest::pumpFor (50);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (result, 0);
}
