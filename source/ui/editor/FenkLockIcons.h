#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The pair of lock icons (locked, open) that every lock button draws: the
// section headers' locks and the pattern window's lane locks. A locked one is
// lit in the accent; an open one is a neutral grey a user still reads as a
// control (3:1 on the lightest panel, 4.5:1 under HIGH CONTRAST), well apart
// from the lit one. The inks are taken at paint time, so a live HIGH CONTRAST
// switch paints what a window opened afresh does. Message thread.
class FenkLockIcons
{
public:
    FenkLockIcons();

    // The ink of a lock in the given state, opaque.
    static juce::Colour inkFor (bool locked);

    // Draws the icon of the state centred within `area` with the ink's colour
    // at `opacity` (a skin's panel alpha), as a clickable icon called `name`;
    // nothing when its SVG did not parse.
    void draw (juce::Graphics& g, juce::Rectangle<float> area, bool locked, float opacity, const juce::String& name);

    bool isLoaded() const noexcept { return lockedIcon != nullptr && openIcon != nullptr; }
    const juce::Drawable* icon (bool locked) const noexcept { return (locked ? lockedIcon : openIcon).get(); }

private:
    std::unique_ptr<juce::Drawable> lockedIcon, openIcon;
    // The colour each icon's fills carry now (the SVGs are drawn white).
    juce::Colour lockedInk { 0xFFFFFFFFu }, openInk { 0xFFFFFFFFu };
};
