#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The HIGH CONTRAST switch for controls built before it: the palette's four
// switchable colours (text, dim text, engine-A accent, engine-B accent) as
// they were and as they are now. Message thread only.
struct FenkPaletteSwitch
{
    std::array<juce::Colour, 4> before, after;
};

// The palette's four switchable colours as they stand.
std::array<juce::Colour, 4> fenkSwitchableColours();

// A component property: true on a control whose colours are fixed at
// start-up (they do not follow HIGH CONTRAST); the recolour leaves it and its
// children alone.
inline constexpr const char* fenkFixedColoursProperty = "fkFixedColours";

// Walks the component and all its descendants. For each of the colour IDs
// that can hold a palette text or accent (label text, background and
// outline; combo box text; slider text-box text and outline; text button
// off text, on text, button and button-on; text editor text) that the
// component sets itself, a colour whose red, green and blue equal one of the
// old four (first match) becomes the matching new one with its own alpha
// kept, as a control built afresh would derive it. IDs left to the
// look-and-feel stay unset.
void fenkRecolourComponentTree (juce::Component& root, const FenkPaletteSwitch& palette);
