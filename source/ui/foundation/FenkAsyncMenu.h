#pragma once

#include "ui/foundation/FenkMenuScale.h"
#include "ui/foundation/FenkUiRegistries.h"

#include <functional>
#include <utility>

// Shows a menu without a modal loop: the newest registered look-and-feel,
// the process-wide options hook, at least the editor's scale (also from a
// floating window zoomed less; fenkMenuOptionsAtEditorScale), and the chosen
// item ID (0 for none) handed to `callback` once, later, on the message
// thread. The callback must not assume its owner still exists: hold a
// Component::SafePointer.
template <typename Callable>
void fenkShowMenuAsync (juce::PopupMenu& menu, const juce::PopupMenu::Options& options, Callable&& callback)
{
    fenkPrepareMenu (menu);
    std::function<void (int)> reply (std::forward<Callable> (callback));
    auto& hook = fenkMenuOptionsHook();
    const auto used = fenkMenuOptionsAtEditorScale (hook ? hook (options) : options);
    menu.showMenuAsync (used, std::move (reply));
}
