#pragma once

#include <juce_graphics/juce_graphics.h>

// Fitting a one-line text to the width it is given: the font at its own
// height when the text fits, else the largest height (in half-pixel steps,
// down to `floor`) at which it fits, else the floor height with the text
// shortened to end in "..." (the caller then shows the whole text in the
// control's hover help). Never squashes the glyphs. Any thread.
struct FenkFittedText
{
    juce::Font font;
    juce::String text;
    bool shortened = false;
};

FenkFittedText fenkFitText (const juce::String& text, const juce::Font& font, float width, float floor = 8.0f);

// Fits the text to `area`'s width and draws it there in one line with the
// justification; returns whether it had to be shortened.
bool fenkDrawFittedLine (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                         juce::Rectangle<float> area, juce::Justification justification, float floor = 8.0f);
