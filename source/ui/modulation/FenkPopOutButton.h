#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The small icon button of the MOD drawer that opens a popout: the pop-out
// icon (a frame open at its top-right corner with an arrow out of it) in
// grey, lighter while hovered or pressed. The owner sets its tooltip and
// click callback.
class FenkPopOutButton : public juce::Button
{
public:
    static constexpr juce::uint32 normalColour = 0xFFA1A4A4;
    static constexpr juce::uint32 hotColour = 0xFFE2E5E5;

    FenkPopOutButton();
    ~FenkPopOutButton() override;

    // The colour the icon was last drawn in (the SVG's own ink before the
    // first paint).
    juce::Colour getIconColour() const noexcept { return iconColour; }

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    std::unique_ptr<juce::Drawable> icon;
    juce::Colour iconColour { 0xFF231F20 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkPopOutButton)
};
