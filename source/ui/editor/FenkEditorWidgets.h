#pragma once

#include "ui/foundation/FenkLabelKeepingCombo.h"
#include "ui/foundation/FenkLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Small widgets of the main editor, each changing one behaviour of a JUCE
// widget. FenkEditorContent names them as its nested types
// (FenkEditorContent::ShapeComboBox, ...). Message thread only.
namespace fenkeditorwidgets
{
// An engine SHAPE box whose popup picks are told apart from programmatic
// changes: selectingFromPopup is set while a popup pick's change callback
// runs, even when the picked ID is the current one.
class ShapeComboBox : public FenkLabelKeepingCombo
{
public:
    bool selectingFromPopup = false;

    void showPopup() override;

    // The popup's reply (the box may be gone).
    static void applyPopupResult (juce::Component::SafePointer<juce::Component> box, int itemId);
};

// The stepper look of sync divisions: its "+"/"-" buttons and its text box
// let right clicks through to the slider, which shows its division menu.
class SyncDivLnf : public FenkLookAndFeel
{
public:
    class RightClickPassButton : public juce::TextButton
    {
    public:
        explicit RightClickPassButton (bool increment);
        bool hitTest (int x, int y) override;
    };

    class RightClickPassLabel : public juce::Label
    {
    public:
        bool hitTest (int x, int y) override;
    };

    juce::Button* createSliderButton (juce::Slider&, bool isIncrement) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
};

// A sync division stepper: a right press calls onRightClick and nothing else.
class SyncDivSlider : public juce::Slider
{
public:
    SyncDivSlider();
    ~SyncDivSlider() override;

    std::function<void (const juce::MouseEvent&)> onRightClick;

    void mouseDown (const juce::MouseEvent&) override;

private:
    SyncDivLnf lookAndFeel;
};

// The SEED stepper's look: a 92 px text box, then the buttons from x 98.
class SeedLnf : public FenkLookAndFeel
{
public:
    // "Fenk_WIN_SQUARE.png", set by the content's art loading; null: no art.
    juce::Image squareArt;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool highlighted,
                               bool down) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
};

// SOURCE A..D of the X/Y pad cluster: presses go to the two callbacks only
// (no pressed look, no click); an optional dashed edge line in edgeColour.
class XyEdgeButton : public juce::TextButton
{
public:
    std::function<void (const juce::MouseEvent&)> onLeftDown;
    std::function<void (const juce::MouseEvent&)> onRightDown;
    bool showEdgeLine = false;
    juce::Colour edgeColour { 0xFFEE82EE };

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
};

// A text button whose right press calls onRightClick instead of pressing.
class AssignButton : public juce::TextButton
{
public:
    explicit AssignButton (const juce::String& buttonText);

    std::function<void (const juce::MouseEvent&)> onRightClick;

    void mouseDown (const juce::MouseEvent&) override;
};
} // namespace fenkeditorwidgets
