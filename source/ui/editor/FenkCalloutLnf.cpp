/*
 * Paints call-out boxes as a flat fill with an outline, and fixes their border and corner sizes.
 */
#include "ui/editor/FenkCalloutLnf.h"

#include "ui/foundation/FenkPalette.h"

void FenkCalloutLnf::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g, const juce::Path& path, juce::Image&)
{
    g.setColour (fenkpalette::background);
    g.fillPath (path);
    g.setColour (juce::Colour (0xFF444444));
    // Stroked after the fill, as the line's inner half lies over it.
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

int FenkCalloutLnf::getCallOutBoxBorderSize (const juce::CallOutBox&) { return 6; }

float FenkCalloutLnf::getCallOutBoxCornerSize (const juce::CallOutBox&) { return 3.0f; }
