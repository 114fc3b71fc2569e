/*
 * Checks two shared lists: look-and-feels, of which the newest live one is handed out, and desktop
 * windows, which lose their always-on-top state while a scope object lives. The lists outlast a
 * test, so each test unregisters what is left and ends by expecting an empty list. Both tests also
 * destroy an object that is still listed, to see that it is skipped.
 */
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkUiRegistries.h"

#include <gtest/gtest.h>

namespace
{
// Compares addresses without following them, so it can be asked about a destroyed object.
int liveEntries (const FenkLookAndFeelList& list, const juce::LookAndFeel* lnf)
{
    int n = 0;
    for (auto& ref : list)
        if (ref.get() == lnf)
            ++n;
    return n;
}
} // namespace

TEST (FenkUiRegistries, NewestLiveLookAndFeelWins)
{
    auto first = std::make_unique<FenkLookAndFeel>();
    auto second = std::make_unique<FenkLookAndFeel>();
    fenkRegisterLookAndFeel (nullptr);
    fenkRegisterLookAndFeel (first.get());
    fenkRegisterLookAndFeel (second.get());
    EXPECT_EQ (fenkNewestLookAndFeel(), second.get());

    // Registering again moves it to the newest place, once.
    fenkRegisterLookAndFeel (first.get());
    EXPECT_EQ (fenkNewestLookAndFeel(), first.get());
    EXPECT_EQ (liveEntries (fenkLookAndFeelRegistry(), first.get()), 1);

    // A look-and-feel destroyed without unregistering is skipped.
    auto* gone = first.get();
    first.reset();
    EXPECT_EQ (fenkNewestLookAndFeel(), second.get());
    fenkUnregisterLookAndFeel (second.get());
    EXPECT_EQ (fenkNewestLookAndFeel(), nullptr);
    EXPECT_EQ (liveEntries (fenkLookAndFeelRegistry(), gone), 0);
    EXPECT_TRUE (fenkLookAndFeelRegistry().empty());

    juce::PopupMenu menu;
    fenkPrepareMenu (menu); // nothing registered: the menu keeps its own
}

TEST (FenkUiRegistries, WindowsRegisterOnceAndAreLoweredForAFileChooser)
{
    auto onTop = std::make_unique<juce::Component>();
    auto closedMeanwhile = std::make_unique<juce::Component>();
    juce::Component normal;
    onTop->setAlwaysOnTop (true);
    closedMeanwhile->setAlwaysOnTop (true);

    // Five calls leave three entries: the repeated window and the null add nothing.
    for (auto* w : { onTop.get(), onTop.get(), closedMeanwhile.get(), &normal, (juce::Component*) nullptr })
        fenkdesktop::registerWindow (w);
    EXPECT_EQ (fenkdesktop::windowRegistry().size(), 3u);

    {
        FenkDialogs::ScopedAlwaysOnTopDrop drop;
        EXPECT_FALSE (onTop->isAlwaysOnTop());
        EXPECT_FALSE (closedMeanwhile->isAlwaysOnTop());
        EXPECT_FALSE (normal.isAlwaysOnTop());
        // Destroyed while lowered, so restoring the windows at the end of the scope must pass over
        // it.
        closedMeanwhile.reset();
    }
    EXPECT_TRUE (onTop->isAlwaysOnTop());
    EXPECT_FALSE (normal.isAlwaysOnTop());

    fenkdesktop::unregisterWindow (&normal);
    // Only onTop is left, as the destroyed window no longer counts either.
    EXPECT_EQ (fenkdesktop::windowRegistry().size(), 1u);
    fenkdesktop::unregisterWindow (onTop.get());
    EXPECT_TRUE (fenkdesktop::windowRegistry().empty());
}
