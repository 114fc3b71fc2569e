#pragma once

#include "ui/foundation/FenkLabelKeepingCombo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

// Tags a component with the ID of the parameter it controls ("midiParam");
// a missing, void or empty value means not learnable.
void fenkSetMidiParam (juce::Component& component, const juce::String& parameterId);
juce::String fenkMidiParamOf (const juce::Component& component);

// A component that shows the MIDI-learn menu for the knobs inside it.
class FenkMidiLearnHost
{
public:
    virtual ~FenkMidiLearnHost() = default;
    virtual void showKnobMidiMenu (juce::Component& knob, const juce::String& parameterId) = 0;
    virtual juce::String getKnobTooltipSuffix (juce::Component&) { return {}; }
    virtual juce::String getKnobBaseTooltip (juce::Component&) { return {}; }
};

// The MIDI-learn host of floating windows: forwards to functions the editor
// installs when it attaches the window; does nothing while they are empty.
class FenkWindowKnobHost : public FenkMidiLearnHost
{
public:
    std::function<void (juce::Component&, const juce::String&)> onKnobMidiMenu;
    std::function<juce::String (juce::Component&)> onKnobTooltipSuffix;
    std::function<juce::String (juce::Component&)> onKnobBaseTooltip;

    void showKnobMidiMenu (juce::Component& knob, const juce::String& parameterId) override;
    juce::String getKnobTooltipSuffix (juce::Component& knob) override;
    juce::String getKnobBaseTooltip (juce::Component& knob) override;
};

// The nearest FenkMidiLearnHost above c (from its parent up) when c carries a
// non-empty "midiParam"; null otherwise.
FenkMidiLearnHost* fenkFindMidiLearnHost (const juce::Component& c);

// The page a main-editor knob sits on: the editor content, which scrolls its
// sections under the wheel. Knobs find the nearest one among their ancestors;
// knobs of floating windows have none.
class FenkPageScrollHost
{
public:
    virtual ~FenkPageScrollHost() = default;
    virtual int getMaxScrollY() const noexcept = 0;
    virtual int getScrollY() const noexcept = 0;
    // Millisecond counter of the last wheel event the page took for
    // scrolling; 0 before the first.
    virtual juce::uint32 getLastWheelTimeMs() const noexcept = 0;
    virtual juce::Component& getPageComponent() noexcept = 0;
};

// Wheel events seen by the editor content and by its knobs, shared by every
// editor of the process (the third counter, the wheel spy's, is
// FenkDiagLog::wheelEventCount). They only choose which events the
// diagnostics log traces.
struct FenkWheelEventCounters
{
    std::atomic<int> content { 0 };
    std::atomic<int> knobs { 0 };
};
extern FenkWheelEventCounters fenkWheelEventCounters;

// The colours of a slider's text box.
struct FenkTextBoxColours
{
    juce::Colour text, background, outline;
};

// Sets a slider's style, its editable text box and the box's colours in the
// order that builds the box once: a juce::Slider builds its text box anew on
// every style change and on every colour set while it has one (and rebuilds
// its increment buttons on each colour set).
void fenkStyleSliderTextBox (juce::Slider& slider, juce::Slider::SliderStyle style,
                             juce::Slider::TextEntryBoxPosition position, int boxWidth, int boxHeight,
                             const FenkTextBoxColours& colours);

// The knob of the main editor. A right click runs onRightClick when set, else
// opens the MIDI-learn menu of the nearest host; the press then never reaches
// the slider. Owners configure the slider itself.
class FenkKnob : public juce::Slider
{
public:
    // No text box until the owner gives it one (a default juce::Slider
    // builds one at once).
    FenkKnob() : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox) {}
    ~FenkKnob() override;

    std::function<void (const juce::MouseEvent&)> onRightClick;
    bool rightClickHandled = false;

    FenkMidiLearnHost* findMidiLearnHost() const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    // Inside a scrollable page the wheel scrolls the page over the knob's
    // outer ring (and over its centre while a page scroll is under way);
    // otherwise it turns the knob. Ctrl/Alt wheels are used up on a page.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
};

// A slider inside a floating window: Ctrl or Alt + wheel goes to the parent
// (the window zooms) instead of turning the slider.
class FenkZoomAwareSlider : public juce::Slider
{
public:
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
};

// The knob of floating windows: FenkKnob's right-click protocol, the
// zoom-aware wheel, and a tooltip completed by the nearest host.
class FenkWindowKnob : public FenkZoomAwareSlider
{
public:
    ~FenkWindowKnob() override;

    std::function<void (const juce::MouseEvent&)> onRightClick;
    bool rightClickHandled = false;

    FenkMidiLearnHost* findMidiLearnHost() const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    juce::String getTooltip() override;
};

// The popup copy of a combo's items: the selected item ticked (sub-menus
// included), or one disabled row with the no-choices text when there is no
// real item.
juce::PopupMenu fenkComboPopupMenu (juce::ComboBox& combo);
// Target the combo, its selected item visible and selected, at least its
// width, one column, rows max(height - 2, 16) high.
juce::PopupMenu::Options fenkComboPopupOptions (juce::ComboBox& combo);

// A combo box with the zoom-aware wheel whose popup goes through the
// program's asynchronous menus.
class FenkZoomAwareCombo : public FenkLabelKeepingCombo
{
public:
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void showPopup() override;

    // The popup's reply: nothing when the combo is gone; else the popup state
    // ends and a chosen ID is selected with a synchronous notification.
    static void applyPopupResult (juce::Component::SafePointer<juce::Component> combo, int itemId);
};

// The translucent veil over the editor while one of its tool windows is open;
// it swallows the clicks that land on it.
class FenkInputBlocker : public juce::Component
{
public:
    void paint (juce::Graphics&) override;
};
