#pragma once

#include <juce_core/juce_core.h>

// The program's vector icons as SVG documents (our own drawings). They need
// only juce_core, so the art generator writes the same texts into the
// embedded resource set that the buttons parse here. Shapes are filled with
// exact colours (white, the title's green #53ff40, the pop-out's #231f20) so
// that owners can recolour them with Drawable::replaceColour.

// View box 0 0 1298.19 1298.19, white.
const juce::String& fenkUndoIconSvg();
const juce::String& fenkGearIconSvg();
const juce::String& fenkLockIconSvg (bool open);

// View box 0 0 200 200, #231f20: a frame open at its top-right corner and an
// arrow from its centre out of that corner.
const juce::String& fenkPopOutIconSvg();

// The maker's logo (view box 0 0 871.56 449.23, white).
const juce::String& fenkMakerLogoSvg();

// The product title (view box 0 0 280.05 68.07), white with a green bar.
const juce::String& fenkTitleSvg();
