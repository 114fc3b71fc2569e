/*
 * Ties a floating window to its owner's top-level X window, tells whether that window is on
 * screen, and supplies the screen-coordinate helpers for placing a window near it. An ID of 0
 * stands for no window throughout, so a missing owner or peer ends in the same fallback as a
 * missing top-level window. Nothing is stored here: the caller keeps the ID attachToOwner returns
 * and passes it to isTopLevelShown.
 */
#include "ui/desktop/FenkDesktopOwner.h"

#include "ui/desktop/FenkX11.h"

namespace fenkdesktop
{
namespace
{
x11::WindowId ownerTopLevel (const juce::Component* owner)
{
    if (owner == nullptr)
        return 0;
    // The peer the owner belongs to, its own or an ancestor's.
    auto* peer = owner->getPeer();
    if (peer == nullptr)
        return 0;
    return x11::topLevelOf (reinterpret_cast<x11::WindowId> (peer->getNativeHandle()));
}

x11::WindowId windowHandle (const juce::Component& window)
{
    return window.isOnDesktop() ? x11::nativeWindowOf (window) : 0;
}
} // namespace

std::uintptr_t attachToOwner (juce::Component& window, juce::Component* ownerComponent)
{
    // The window's own handle is tested first, so a window not on the desktop skips the owner
    // lookup.
    const auto root = windowHandle (window) != 0 ? ownerTopLevel (ownerComponent) : 0;
    if (root == 0)
    {
        window.setAlwaysOnTop (true);
        return 0;
    }
    // Switching always-on-top re-creates a shown window's X window, which
    // loses the hint: switch first, then link the handle that stays.
    window.setAlwaysOnTop (false);
    const auto handle = windowHandle (window);
    if (handle != 0 && x11::transientFor (handle) != root)
        x11::setTransientFor (handle, root);
    return root;
}

void detachFromOwner (juce::Component& window)
{
    const auto handle = windowHandle (window);
    if (handle != 0 && x11::transientFor (handle) != 0)
        x11::setTransientFor (handle, 0);
}

bool isOwnerTopLevelShown (const juce::Component& owner)
{
    // Gone between two calls: nothing to follow.
    return isTopLevelShown (ownerTopLevel (&owner)).value_or (true);
}

std::optional<bool> isTopLevelShown (std::uintptr_t topLevel)
{
    if (topLevel == 0)
        return std::nullopt;
    const auto state = x11::stateOf (topLevel);
    // None, not false, keeps a destroyed window distinct from a hidden one.
    if (! state.exists)
        return std::nullopt;
    return state.viewable && ! state.iconic;
}

juce::Point<int> ownerScreenPosition (const juce::Component& owner)
{
    return owner.localAreaToGlobal (owner.getLocalBounds()).getTopLeft();
}

juce::Rectangle<int> clampToArea (juce::Rectangle<int> r, std::optional<juce::Rectangle<int>> area) noexcept
{
    if (! area)
        return r;
    const auto a = *area;
    // In an area 1920 wide from x 0, a 300 wide r at 1800 moves to 1620. For an r wider than the
    // area, jmax yields 0 and x becomes the area's left.
    const int x = r.getX() < a.getX() ? a.getX() : juce::jmin (r.getX(), a.getX() + juce::jmax (0, a.getWidth() - r.getWidth()));
    const int y = r.getY() < a.getY() ? a.getY() : juce::jmin (r.getY(), a.getY() + juce::jmax (0, a.getHeight() - r.getHeight()));
    return { x, y, juce::jmin (r.getWidth(), a.getWidth()), juce::jmin (r.getHeight(), a.getHeight()) };
}

std::optional<juce::Rectangle<int>> userAreaFor (juce::Rectangle<int> r)
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (r))
        return display->userArea;
    return std::nullopt;
}
} // namespace fenkdesktop
