#pragma once

#include "library/FenkPresetGlyph.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// Free painters shared by the preset browser's parts: the small glyph of a
// preset (the list's glyph column, the mutation overlay's cells), the large
// glyph panel and the tag chip flows of the info panels, and the scaling of
// palette colours by the skin's panel alpha. They keep no state. Message
// thread. The glyph colours are not scaled; callers scale their own texts.

// The colour with its alpha multiplied by the panel alpha of c's nearest skin
// host (1 without one), rounded, at most 255.
juce::Colour fenkScaleByPanelAlpha (const juce::Component* c, juce::Colour colour);

// A path through 256 samples across the area, 0 at its middle, +-1 at 46 %
// of its height above and below; stroked in the colour's RGB at that alpha
// (clamped to 0..1).
void fenkDrawGlyphWave (juce::Graphics& g, juce::Rectangle<float> area, const float* samples, juce::Colour colour,
                        float alpha, float thickness);

// The list's small glyph: a shade-filled area; with a glyph its corner waves
// faintly and its resting cycle brightly, or a flat line for a glyph that
// could not be rendered. A null glyph (not rendered yet) paints the area only.
void fenkDrawGlyphThumbnail (juce::Graphics& g, juce::Rectangle<float> area, const FenkGlyphData* glyph);

// The info panel's glyph, 154 px high at the area's top: the 2 x 2 corner
// grid with marker and modulated range, the 24-band strip and its caption.
void fenkDrawGlyphPanel (juce::Graphics& g, juce::Rectangle<float> area, const FenkGlyphData* glyph,
                         const juce::Font& labelFont, const juce::Font& captionFont);

// The boxes of the glyph panel's cell labels (A1, A2, B1, B2) in `area`, and
// where its marker of the resting sound is drawn: whole inside the corner
// field and a pixel clear of every label box (its shade disc is 5.5 px in
// radius).
std::array<juce::Rectangle<float>, 4> fenkGlyphPanelLabelBoxes (juce::Rectangle<float> area, const juce::Font& labelFont);
juce::Point<float> fenkGlyphMarkerCentre (juce::Rectangle<float> area, const FenkGlyphData& glyph, const juce::Font& labelFont);

// Rounded chips flowing left to right in rows 24 px apart from y; a chip that
// does not fit starts the next row (the first chip too).
void fenkDrawTagChips (juce::Graphics& g, const juce::StringArray& chips, int y, int width, juce::Colour fill,
                       juce::Colour text, const juce::Font& font);

namespace FenkPresetLibrary
{
// The height a chip flow needs: 24 px per row. It counts each chip's 4 px gap
// against the width, so it may reserve one row more than the drawing uses.
int measureTagChipRows (const juce::StringArray& chips, int width);
} // namespace FenkPresetLibrary
