#include "ui/desktop/FenkDesktopFramingGuard.h"

#include "ui/desktop/FenkX11.h"

FenkDesktopFramingGuard::FenkDesktopFramingGuard (juce::Component& w)
    : shownPosition ([] (const juce::Component& c) -> std::optional<juce::Point<int>> {
          if (auto shown = fenkdesktop::x11::shownPositionOf (fenkdesktop::x11::nativeWindowOf (c)))
              return juce::Desktop::getInstance().getDisplays().physicalToLogical (*shown);
          return std::nullopt;
      }),
      window (w)
{
    window.addComponentListener (this);
}

FenkDesktopFramingGuard::~FenkDesktopFramingGuard()
{
    window.removeComponentListener (this);
}

void FenkDesktopFramingGuard::beginFramingIfShown()
{
    framing = window.isOnDesktop() && window.isVisible();
    placed = window.getPosition();
}

void FenkDesktopFramingGuard::componentVisibilityChanged (juce::Component&)
{
    beginFramingIfShown();
}

void FenkDesktopFramingGuard::componentParentHierarchyChanged (juce::Component&)
{
    beginFramingIfShown(); // put on the desktop: a new native window, framed anew
}

bool FenkDesktopFramingGuard::movedByWindowSystem() const
{
    auto* peer = window.getPeer();
    return peer != nullptr && peer->getNonFullScreenBounds() != window.getBounds();
}

void FenkDesktopFramingGuard::componentMovedOrResized (juce::Component&, bool wasMoved, bool)
{
    if (! framing || ! wasMoved || restoring)
        return;
    if (! movedByWindowSystem())
    {
        placed = window.getPosition();
        return;
    }
    const auto shown = shownPosition ? shownPosition (window) : std::nullopt;
    if (shown)
        framing = false; // mapped in its frame: later positions are the window manager's own
    if (shown && *shown == window.getPosition())
        return;
    // A position read before the frame was in place, or one the server has
    // already moved on from.
    const juce::ScopedValueSetter<bool> nested (restoring, true);
    window.setTopLeftPosition (shown.value_or (placed));
}

void FenkDesktopFramingGuard::checkFramed()
{
    if (! framing || ! shownPosition)
        return;
    if (const auto shown = shownPosition (window); shown && *shown == window.getPosition())
        framing = false;
}
