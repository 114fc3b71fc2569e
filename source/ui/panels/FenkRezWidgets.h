#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The small widgets the REZN8R display and its popout share: clickable text
// items, the same with a tooltip, and the triangle that opens the popout.
// Message thread only.
namespace fenkrez
{
// The REZN8R pink (red 186, green 67, blue 141), opaque.
constexpr juce::uint32 pinkArgb = 0xFFBA438D;
juce::Colour pink() noexcept;
// Pink with the alpha byte nearest to 255 x a (a clamped to 0..1).
juce::Colour pinkAt (float a) noexcept;
// Pink with that alpha byte.
juce::Colour pinkByte (juce::uint8 alpha) noexcept;

// Sets the pointing-hand mouse cursor.
void makePointingHand (juce::Component& c);

// A text label that can be a selectable option: state 0 plain label, 1
// selected, 2 not selected. Clicks and wheel steps go to its owner through
// onClick and onWheel; Ctrl/Alt + wheel is passed on (the window zoom).
class TextItem : public juce::Component
{
public:
    enum State
    {
        plain = 0,
        selected = 1,
        unselected = 2
    };

    TextItem();

    // Stores and repaints only when text or state changed.
    void setText (const juce::String& newText, int newState);
    const juce::String& getText() const noexcept { return text; }
    int getState() const noexcept { return state; }

    void setFont (const juce::Font& f);
    const juce::Font& getFont() const noexcept { return font; }

    // The text colour for a state, lightened when hovered with a click handler.
    static juce::Colour colourFor (int state, bool hovered) noexcept;

    float fontHeight = 9.0f;
    std::function<void()> onClick;
    std::function<void (int step)> onWheel;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

private:
    juce::String text;
    int state = plain;
    juce::Font font;
};

// A text item with a tooltip.
class TipItem : public TextItem,
                public juce::SettableTooltipClient
{
};

// The small triangle in a display's top right corner that opens the popout;
// inert (and dim) until the owner enables it.
class PopoutTriangle : public juce::Component
{
public:
    bool enabled = false;
    std::function<void()> onClick;

    // 0.3 while not enabled, 0.85 enabled, 1.0 enabled and hovered.
    float fillAlpha() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
};
} // namespace fenkrez
