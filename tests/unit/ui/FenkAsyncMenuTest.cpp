// Menus shown through fenkShowMenuAsync, as real popup windows (the test
// session runs a window manager).
#include "FenkRealWindowSupport.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkKnobs.h"
#include "ui/foundation/FenkLookAndFeel.h"

namespace
{
using fenkuitest::openMenuWindow;
using fenkuitest::pumpUntil;

// Registered as the newest look-and-feel: records the options and item
// heights that JUCE lays the menus out with.
struct SpyLookAndFeel : FenkLookAndFeel
{
    // Called by JUCE while it measures menu items. Each call adds one entry to all three vectors,
    // so the same index in each describes one measurement.
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options& options) override
    {
        standardHeights.push_back (standardMenuItemHeight);
        minimumWidths.push_back (options.getMinimumWidth());
        targets.push_back (options.getTargetComponent());
        // The base class still works out the size, so recording does not alter the layout.
        FenkLookAndFeel::getIdealPopupMenuItemSizeWithOptions (text, isSeparator, standardMenuItemHeight, idealWidth,
                                                               idealHeight, options);
    }
    std::vector<int> standardHeights, minimumWidths;
    std::vector<juce::Component*> targets;
};

// Keeps the spy registered for one test. The tests declare it before their window, so it is
// destroyed after the window and outlives the components that may draw with it.
struct ScopedSpy
{
    ScopedSpy() { fenkRegisterLookAndFeel (&spy); }
    ~ScopedSpy()
    {
        // Open menus must go first, and the message loop must run for them to close, because a
        // menu still on screen could call into the spy after it is gone.
        juce::PopupMenu::dismissAllActiveMenus();
        fenkuitest::pumpFor (30);
        fenkUnregisterLookAndFeel (&spy);
        // The hook is global: one left set would change the menus of later tests.
        fenkMenuOptionsHook() = nullptr;
    }
    SpyLookAndFeel spy;
};

struct ShownWindow : juce::DocumentWindow
{
    ShownWindow() : juce::DocumentWindow ("menus", juce::Colours::black, 0)
    {
        // The content is a member, so the window must not delete it; false keeps the window from
        // taking its size from the content.
        setContentNonOwned (&content, false);
        setSize (400, 300);
        setVisible (true);
        pumpUntil ([this] { return isShowing(); });
    }
    juce::Component content;
};

juce::PopupMenu threeItems()
{
    juce::PopupMenu menu;
    menu.addItem (1, "ONE");
    menu.addItem (2, "TWO");
    menu.addItem (3, "THREE");
    return menu;
}
} // namespace

TEST (FenkAsyncMenu, EscapeCallsBackOnceWithNothingChosen)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    ScopedSpy spy;
    ShownWindow window;
    auto menu = threeItems();
    std::vector<int> results;
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&window.content),
                       [&results] (int id) { results.push_back (id); });
    EXPECT_TRUE (results.empty()); // never modal: returns before any choice
    ASSERT_TRUE (pumpUntil ([] { return openMenuWindow() != nullptr; }));
    // The key goes straight to the menu window, so the test does not depend on which window has
    // the keyboard focus.
    EXPECT_TRUE (openMenuWindow()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    ASSERT_TRUE (pumpUntil ([&] { return ! results.empty(); }));
    // Leaves time for a second callback to arrive. Comparing the whole vector then checks both the
    // count and the value: 0 is JUCE's result for a menu closed without a choice.
    fenkuitest::pumpFor (50);
    EXPECT_EQ (results, std::vector<int> ({ 0 }));
}

TEST (FenkAsyncMenu, WithoutAHookTheOptionsReachJuceUnchanged)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    ScopedSpy spy;
    ShownWindow window;
    auto menu = threeItems();
    const auto options = juce::PopupMenu::Options().withTargetComponent (&window.content).withMinimumWidth (321).withStandardItemHeight (29);
    fenkShowMenuAsync (menu, options, [] (int) {});
    ASSERT_TRUE (pumpUntil ([&] { return ! spy.spy.standardHeights.empty(); }));
    for (size_t i = 0; i < spy.spy.standardHeights.size(); ++i)
    {
        EXPECT_EQ (spy.spy.standardHeights[i], 29);
        EXPECT_EQ (spy.spy.minimumWidths[i], 321);
        EXPECT_EQ (spy.spy.targets[i], &window.content);
    }
    EXPECT_EQ (options.getMinimumWidth(), 321); // the caller's options are never changed
}

TEST (FenkAsyncMenu, AHooksItemHeightReachesEveryMenuComboPopupsToo)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    ScopedSpy spy;
    // Replaces whatever height the caller asked for: the first menu below asks for 20 and must be
    // measured with 37.
    fenkMenuOptionsHook() = [] (const juce::PopupMenu::Options& o) { return o.withStandardItemHeight (37); };
    ShownWindow window;

    auto menu = threeItems();
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&window.content).withStandardItemHeight (20),
                       [] (int) {});
    ASSERT_TRUE (pumpUntil ([&] { return ! spy.spy.standardHeights.empty(); }));
    juce::PopupMenu::dismissAllActiveMenus();
    fenkuitest::pumpFor (30);

    FenkZoomAwareCombo combo;
    combo.addItem ("SINE", 1);
    combo.addItem ("SAW", 2);
    combo.setBounds (10, 10, 120, 24);
    window.content.addAndMakeVisible (combo);
    combo.showPopup();
    // Three items from the first menu and two from the combo, measured once each, make 5 entries,
    // so the wait lasts until the combo's popup has been laid out too.
    ASSERT_TRUE (pumpUntil ([&] { return spy.spy.standardHeights.size() >= 5; }));
    for (int h : spy.spy.standardHeights)
        EXPECT_EQ (h, 37);
}

TEST (FenkAsyncMenu, AComboDeletedUnderItsOpenMenuIsLeftAlone)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    ShownWindow window;
    // Held by pointer so that the combo can be destroyed while its menu is still open.
    auto combo = std::make_unique<FenkZoomAwareCombo>();
    combo->addItem ("SINE", 1);
    combo->addItem ("SAW", 2);
    combo->setBounds (10, 10, 120, 24);
    window.content.addAndMakeVisible (*combo);
    combo->showPopup();
    ASSERT_TRUE (pumpUntil ([] { return openMenuWindow() != nullptr; }));
    combo.reset();
    // The menu closes with its target gone; its reply finds no combo and does nothing.
    juce::PopupMenu::dismissAllActiveMenus();
    fenkuitest::pumpFor (100);
    EXPECT_EQ (openMenuWindow(), nullptr);
    // Direct reply with a chosen ID to a deleted combo: nothing happens.
    FenkZoomAwareCombo::applyPopupResult (nullptr, 2);

    // Any callable that holds a SafePointer: it still runs, finds its owner
    // gone and does nothing.
    auto owner = std::make_unique<juce::Component>();
    window.content.addAndMakeVisible (*owner);
    juce::Component::SafePointer<juce::Component> safe (owner.get());
    int ranWithOwnerGone = 0, usedOwner = 0;
    auto menu = threeItems();
    // The SafePointer is captured by value and turns null when the owner is deleted. The counters
    // are captured by reference, so the callback has to run before the test returns; the wait for
    // ranWithOwnerGone below sees to that.
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (owner.get()), [&, safe] (int) {
        if (safe == nullptr)
        {
            ++ranWithOwnerGone;
            return;
        }
        ++usedOwner;
    });
    ASSERT_TRUE (pumpUntil ([] { return openMenuWindow() != nullptr; }));
    // Deleting the owner also takes it out of the window's content, while the menu it was the
    // target of is still open.
    owner.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpUntil ([&] { return ranWithOwnerGone > 0; }));
    EXPECT_EQ (ranWithOwnerGone, 1);
    EXPECT_EQ (usedOwner, 0);
}
