/*
 * Keeps weak references to look-and-feels and floating windows, so listing an object neither owns
 * it nor keeps it alive. Menus and alerts take the newest live look-and-feel; when one is
 * unregistered, the alerts that borrowed it are moved on. The window list serves file dialogs,
 * which lower the always-on-top windows while they are open.
 */
#include "ui/foundation/FenkUiRegistries.h"

#include "ui/dialogs/FenkDialogs.h"

#include <algorithm>
#include <memory>

namespace
{
// Sweeps out dead references along with the target; a null target removes just the dead ones.
template <typename List, typename T>
void removeDeadAnd (List& list, const T* target)
{
    list.erase (std::remove_if (list.begin(), list.end(),
                                [target] (auto& ref) { return ref.get() == nullptr || ref.get() == target; }),
                list.end());
}
} // namespace

FenkLookAndFeelList& fenkLookAndFeelRegistry()
{
    static FenkLookAndFeelList list;
    return list;
}

void fenkRegisterLookAndFeel (juce::LookAndFeel* lnf)
{
    if (lnf == nullptr)
        return;
    auto& list = fenkLookAndFeelRegistry();
    // Removing it first avoids a duplicate and moves it to the end: registering A again in A, B
    // gives B, A.
    removeDeadAnd (list, lnf);
    list.emplace_back (lnf);
}

void fenkUnregisterLookAndFeel (juce::LookAndFeel* lnf)
{
    // Must come before the search below, which could otherwise hand the alerts the same
    // look-and-feel again.
    removeDeadAnd (fenkLookAndFeelRegistry(), lnf);

    // Alerts still open over the editor that goes move to the newest
    // remaining look-and-feel (or the default one when none is left).
    const auto alerts = FenkDialogs::openAlerts();
    for (auto* alert : alerts)
    {
        // An alert that was given its look-and-feel in some other way, or that uses a different
        // one, is left alone.
        if (! alert->lookAndFeelFromRegistry || &alert->getLookAndFeel() != lnf)
            continue;
        auto* newest = fenkNewestLookAndFeel();
        if (newest != lnf)
            alert->setLookAndFeel (newest);
        // With nothing left to borrow the flag goes false, and later calls here pass this alert
        // by.
        alert->lookAndFeelFromRegistry = newest != nullptr;
        alert->repaint();
    }
}

juce::LookAndFeel* fenkNewestLookAndFeel()
{
    auto& list = fenkLookAndFeelRegistry();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (auto* lnf = it->get())
            return lnf;
    return nullptr;
}

FenkMenuOptionsHook& fenkMenuOptionsHook()
{
    static FenkMenuOptionsHook hook;
    return hook;
}

void fenkPrepareMenu (juce::PopupMenu& menu)
{
    if (auto* lnf = fenkNewestLookAndFeel())
        menu.setLookAndFeel (lnf);
}

namespace fenkdesktop
{
WindowList& windowRegistry()
{
    static WindowList list;
    return list;
}

void registerWindow (juce::Component* window)
{
    if (window == nullptr)
        return;
    auto& list = windowRegistry();
    // Unlike a look-and-feel, a window registered again keeps its old place.
    for (auto& ref : list)
        if (ref.get() == window)
            return;
    list.emplace_back (window);
}

void unregisterWindow (juce::Component* window)
{
    removeDeadAnd (windowRegistry(), window);
}
} // namespace fenkdesktop

namespace FenkDialogs
{
ScopedAlwaysOnTopDrop::ScopedAlwaysOnTopDrop()
{
    for (auto& ref : fenkdesktop::windowRegistry())
        if (auto* window = ref.get())
            if (window->isAlwaysOnTop())
            {
                window->setAlwaysOnTop (false);
                // Remembers just the windows lowered here, so the destructor does not put others
                // on top. The references are weak because a window may close in the meantime.
                lowered.emplace_back (window);
            }
}

ScopedAlwaysOnTopDrop::~ScopedAlwaysOnTopDrop()
{
    for (auto& ref : lowered)
        if (auto* window = ref.get())
            window->setAlwaysOnTop (true);
}

void launchFileChooser (juce::FileChooser& chooser, int flags, std::function<void (const juce::FileChooser&)> callback)
{
    // Shared because std::function needs a copyable callable and the drop object cannot be copied.
    // The callback holds it for as long as the dialog is open.
    auto drop = std::make_shared<ScopedAlwaysOnTopDrop>();
    chooser.launchAsync (flags, [drop, callback = std::move (callback)] (const juce::FileChooser& fc) mutable {
        // Raise the windows before the caller sees the result.
        drop.reset();
        if (callback)
            callback (fc);
    });
}
} // namespace FenkDialogs
