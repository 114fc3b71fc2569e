#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <optional>

// The owner link of floating windows: a floating window is owned by the
// top-level window of the editor that opened it (in a plug-in, the host's
// window), so that the window manager keeps it above that window. On X11 the
// link is WM_TRANSIENT_FOR (JUCE sets none); it only works on windows the
// window manager manages, so floating windows must not be temporary
// (override-redirect) windows. Message thread only.
namespace fenkdesktop
{
// Links the window's native window to the owner's top-level window and turns
// always-on-top off; when there is no window handle, no owner, no owner handle
// or no top-level window, makes the window always-on-top instead. Returns the
// top-level window it linked to (an X window ID), 0 when it made the window
// always-on-top.
std::uintptr_t attachToOwner (juce::Component& window, juce::Component* ownerComponent);
// Removes the link (always-on-top keeps its value).
void detachFromOwner (juce::Component& window);

// Whether the owner's top-level window is shown: false when it is unmapped
// (not viewable) or minimised (iconic). An owner without a native window, or
// whose top-level window cannot be found, counts as shown.
bool isOwnerTopLevelShown (const juce::Component& owner);
// The same for a top-level window attachToOwner returned, without walking up
// the owner's window tree again: none when that window is gone (or 0).
std::optional<bool> isTopLevelShown (std::uintptr_t topLevel);

// The owner's top-left corner in screen coordinates.
juce::Point<int> ownerScreenPosition (const juce::Component& owner);

// Clamps r into the area: x is the area's left when r starts left of it, else
// the smaller of r.x and the last x at which r still fits (same for y); the
// size is cut to the area's. Without an area r stays as it is.
juce::Rectangle<int> clampToArea (juce::Rectangle<int> r, std::optional<juce::Rectangle<int>> area) noexcept;
// The user area of the display that r overlaps most; none without a display.
std::optional<juce::Rectangle<int>> userAreaFor (juce::Rectangle<int> r);
} // namespace fenkdesktop
