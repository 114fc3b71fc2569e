#pragma once

#include <juce_graphics/juce_graphics.h>

// The mark of the selected tab in a row of painted tabs (the EFFECTS rack's
// modules, POST's pages): a lighter face under the whole tab and a bar in the
// text colour along its foot, both at the panel's opacity `alpha`. Drawn
// before the tab's light and text.
void fenkPaintSelectedTabFace (juce::Graphics& g, juce::Rectangle<int> tab, float alpha);
