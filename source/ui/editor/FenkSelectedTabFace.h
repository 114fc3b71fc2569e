#pragma once

#include <juce_graphics/juce_graphics.h>

// The mark of the selected tab in a row of painted tabs (the EFFECTS rack's
// modules, POST's pages): a lighter face under the whole tab and a bar in the
// text colour along its foot, both at the panel's opacity `alpha`. Drawn
// before the tab's light and text.
void fenkPaintSelectedTabFace (juce::Graphics& g, juce::Rectangle<int> tab, float alpha);

// Where that face lies for a tab whose light starts at its left edge and
// whose text ends at its right one: a margin around both, so the face takes
// in the light's well and does not end at the text's last letter.
juce::Rectangle<int> fenkSelectedTabFaceBounds (juce::Rectangle<int> tab);
