#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Process-wide lists that connect editors with the menus, alerts and floating
// windows created far from them. Message thread only; no locks.

using FenkLookAndFeelList = std::vector<juce::WeakReference<juce::LookAndFeel>>;

// Oldest first; dead entries may linger until the next change.
FenkLookAndFeelList& fenkLookAndFeelRegistry();
// Makes lnf the newest entry (once). Null is ignored.
void fenkRegisterLookAndFeel (juce::LookAndFeel* lnf);
// Removes lnf (and dead entries); open alerts drawn with it move to the
// newest remaining entry.
void fenkUnregisterLookAndFeel (juce::LookAndFeel* lnf);
// The newest live entry, or null.
juce::LookAndFeel* fenkNewestLookAndFeel();

using FenkMenuOptionsHook = std::function<juce::PopupMenu::Options (const juce::PopupMenu::Options&)>;
// Every menu's options pass through it when it is set (nothing sets it today).
FenkMenuOptionsHook& fenkMenuOptionsHook();
// Gives the menu the newest registered look-and-feel, if any.
void fenkPrepareMenu (juce::PopupMenu& menu);

namespace fenkdesktop
{
using WindowList = std::vector<juce::WeakReference<juce::Component>>;
// The open floating windows, in order of registration.
WindowList& windowRegistry();
void registerWindow (juce::Component* window);
void unregisterWindow (juce::Component* window);
} // namespace fenkdesktop

namespace FenkDialogs
{
// Switches always-on-top off for every registered window that has it, and
// back on, when destroyed, for those that still exist.
class ScopedAlwaysOnTopDrop
{
public:
    ScopedAlwaysOnTopDrop();
    ~ScopedAlwaysOnTopDrop();

private:
    std::vector<juce::WeakReference<juce::Component>> lowered;

    JUCE_DECLARE_NON_COPYABLE (ScopedAlwaysOnTopDrop)
};

// Shows the chooser asynchronously while the floating windows are lowered;
// they are raised again before the callback runs. The chooser must outlive
// the dialog.
void launchFileChooser (juce::FileChooser& chooser, int flags, std::function<void (const juce::FileChooser&)> callback);
} // namespace FenkDialogs
