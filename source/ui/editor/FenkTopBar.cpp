/*
 * Forwards painting, layout and skin questions from the bar to the content it was built with. The
 * content must outlive the bar, which holds a reference to it and uses its look and feel.
 */
#include "ui/editor/FenkTopBar.h"

#include "ui/editor/FenkEditorContent.h"
#include "ui/foundation/FenkPalette.h"

FenkTopBar::FenkTopBar (FenkEditorContent& c) : content (c)
{
    setOpaque (true);
    setRepaintsOnMouseActivity (false);
    setLookAndFeel (&content.mainLookAndFeel);
    repaint();
}

FenkTopBar::~FenkTopBar() { setLookAndFeel (nullptr); }

void FenkTopBar::paint (juce::Graphics& g)
{
    // The component is declared opaque, so every pixel must be covered before the content paints
    // on top.
    g.fillAll (fenkpalette::background);
    content.paintTopBar (g, getWidth());
}

void FenkTopBar::resized() { content.layoutTopBarControls(); }

// Index 1 alone is not enough: the skin counts as active only once the content also has its field
// object.
bool FenkTopBar::isSkinActive() const { return content.skinState.skinIndex == 1 && content.carapaceField != nullptr; }
float FenkTopBar::panelAlpha() const { return content.panelAlpha(); }
float FenkTopBar::overlayAlpha() const { return content.overlayAlpha(); }

void FenkTopBar::paintBackdrop (juce::Graphics& g, juce::Component& component, juce::Rectangle<int> area)
{
    // The bar does not scroll: it is the host, at offset 0.
    content.paintBackdrop (g, component, *this, area, 0);
}
