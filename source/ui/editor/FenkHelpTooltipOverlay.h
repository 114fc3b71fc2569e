#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The hover-help box: a passive layer over every panel of the content that
// draws one rounded box with a laid-out text. It never takes the mouse. The
// content owns the text layout and places the box (FenkEditorContent::
// updateHoverHelp); the overlay only draws it. Message thread only.
class HelpTooltipOverlay : public juce::Component
{
public:
    HelpTooltipOverlay();

    // Shows `layout` in `area` (overlay coordinates); an empty area or a null
    // layout hides the box. Repaints only what changed: the union of the old
    // and new box (or whichever is not empty) grown by 2 px, which it returns
    // (empty when nothing needed repainting).
    juce::Rectangle<int> setTip (juce::Rectangle<int> area, const juce::TextLayout* layout);

    // The region setTip repaints when the box moves from `before` to `after`.
    static juce::Rectangle<int> repaintRegion (juce::Rectangle<int> before, juce::Rectangle<int> after) noexcept;

    juce::Rectangle<int> getTipArea() const noexcept { return tipArea; }
    const juce::TextLayout* getTipLayout() const noexcept { return tipLayout; }

    bool hitTest (int, int) override { return false; }
    void paint (juce::Graphics&) override;

private:
    juce::Rectangle<int> tipArea;
    const juce::TextLayout* tipLayout = nullptr;   // owned by the content

    JUCE_DECLARE_NON_COPYABLE (HelpTooltipOverlay)
};
