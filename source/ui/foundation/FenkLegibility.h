#pragma once

#include <juce_graphics/juce_graphics.h>

// How small and how faint the product's texts may be, and the means to keep
// them above that. Sizes are in window units at 100 %: a font height of 8 px,
// and capitals (or figures) at least 5.2 px high, which is what Jost gives at
// 8 px (its capitals stand 0.65 of the font's height); a face whose capitals
// stand lower (the display face's figures) is drawn larger to reach the same
// capitals. Contrast is the WCAG ratio of a text's colour against its face:
// 3:1 for every text a user clicks, 4.5:1 for every text under HIGH CONTRAST.
namespace fenklegible
{
constexpr float minimumHeight = 8.0f;
constexpr float minimumCapHeight = 5.2f;
constexpr double minimumContrast = 3.0;
constexpr double highContrastMinimum = 4.5;

// The height of the font's capitals and figures per pixel of font height
// (the lower of the inks of "H", "2" and "7" over the font's height).
float capRatio (const juce::Font& font);

// `font`, made taller where needed so that its height is at least
// minimumHeight / scale and its capitals at least minimumCapHeight / scale:
// `scale` is how many window pixels one unit of the space it is drawn in
// takes (a graph drawn zoomed out has a scale below 1).
juce::Font legible (const juce::Font& font, float scale = 1.0f);

// WCAG contrast ratio of two colours, each taken as laid over black (1 .. 21).
double contrastRatio (juce::Colour a, juce::Colour b);

// The contrast a text needs now: minimumContrast, or highContrastMinimum
// while HIGH CONTRAST is on.
double requiredContrast();

// The lightest of the dark panels the product draws texts on (a raised art
// tile, a display's well where its grid lines cross): a light text that
// stands out from it stands out from every darker panel too.
const juce::Colour lightestPanel (0xFF38383C);

// `text` where it stands out from `face` by `minimum`; otherwise, with
// `keepHue`, the text moved towards white (or black, for a text darker than
// its face) until it does, else the one of the palette's light text and black
// that stands out more (its alpha kept). A see-through text (a dimmed one)
// that cannot reach `minimum` with its alpha is made opaque: the colour it
// shows over `face`, moved likewise.
juce::Colour readableOn (juce::Colour text, juce::Colour face, double minimum = requiredContrast(),
                         bool keepHue = true);

// Under HIGH CONTRAST, `text` made to stand out from `face` by the HIGH
// CONTRAST minimum, dimmed and disabled texts included; otherwise `text` as
// it is. Painters that choose their own text colours take them through this
// (or onPanel) at paint time, so a live switch paints what a fresh editor does.
juce::Colour onFace (juce::Colour text, juce::Colour face);

// The face a text drawn centred on a piece of art sits on: the art's centre
// pixel, over black (black for no art).
juce::Colour faceOfArt (const juce::Image& art);

// onFace for a text on the product's dark panels (measured against
// lightestPanel).
juce::Colour onPanel (juce::Colour text);
} // namespace fenklegible
