#pragma once

#include "ui/foundation/FenkSkinHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

class FenkEditorContent;

// The fixed 52 px bar at the top of the editor (900 design px wide, scaled
// with the content). Everything it shows belongs to the content: the
// content paints its background and the "BPM" caption, places the controls
// the shell moves into it, and answers for its skin. Message thread only.
class FenkTopBar : public juce::Component,
                   public fenkcarapace::SkinHost
{
public:
    explicit FenkTopBar (FenkEditorContent& content);
    ~FenkTopBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // SkinHost: the content's skin, the bar painting its backdrop unscrolled.
    bool isSkinActive() const override;
    float panelAlpha() const override;
    float overlayAlpha() const override;
    void paintBackdrop (juce::Graphics&, juce::Component&, juce::Rectangle<int>) override;

private:
    FenkEditorContent& content;

    JUCE_DECLARE_NON_COPYABLE (FenkTopBar)
};
