#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Fitting a text into the box a layout gives it, when the box was measured
// for another typeface: the font's own height first, then smaller heights
// down to a floor, never squeezed sideways; what does not fit even at the
// floor ends in an ellipsis (its owner then shows the whole text in its
// hover help).
namespace fenktextfit
{
// The smallest height a fitted text is drawn at.
constexpr float floorHeight = 8.0f;

// The number of lines the text's own line breaks make (1 without any).
int explicitLines (const juce::String& text);

// Whether `text` in `font` fits `width` x `height` on at most maxLines lines
// (broken at the text's own line breaks, then at spaces, as drawFittedText
// breaks them).
bool fits (const juce::Font& font, const juce::String& text, float width, float height, int maxLines);

// The font at the largest height, from its own down to the floor in steps of
// half a pixel, at which the text fits; the floor when none does.
juce::Font fittedFont (const juce::Font& font, const juce::String& text, float width, float height, int maxLines = 1,
                       float floor = floorHeight);

// Whether the text fits the box at the floor (else it is drawn cut).
bool fitsAtFloor (const juce::Font& font, const juce::String& text, juce::Rectangle<int> box, int maxLines = 1);

// Makes a caption label use its whole box for its text (no side border) and
// draw it fitted (the look-and-feel's fit-text property).
void fitLabel (juce::Label& label);

// Draws the text fitted as above, with an ellipsis when it still does not fit.
void draw (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<int> box,
           juce::Justification justification, int maxLines = 1);
} // namespace fenktextfit

// A one-line text fitted to a width: the font at the largest height, from its
// own down to `floor` in half-pixel steps, at which the text fits; below that
// the floor height with the text shortened to end in "..." (`shortened`).
struct FenkFittedText
{
    juce::Font font;
    juce::String text;
    bool shortened = false;
};

FenkFittedText fenkFitText (const juce::String& text, const juce::Font& font, float width,
                            float floor = fenktextfit::floorHeight);

// Fits the text to `area`'s width and draws it there in one line with the
// justification; returns whether it had to be shortened.
bool fenkDrawFittedLine (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                         juce::Rectangle<float> area, juce::Justification justification,
                         float floor = fenktextfit::floorHeight);
