/*
 * Shows one slider for the noise colour of either engine. openFor picks the engine, rebinds the
 * slider, registers a mouse listener with the desktop and takes the focus. mouseDown and
 * keyPressed both end in close, which undoes the binding and the listener before it calls
 * onClosed.
 */
#include "ui/editor/FenkAirColorPopup.h"

#include "ui/foundation/FenkKnobs.h"
#include "ui/foundation/FenkPalette.h"

FenkAirColorPopup::FenkAirColorPopup()
{
    setVisible (false);
    setWantsKeyboardFocus (true);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setInterceptsMouseClicks (false, false);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 52, 16);
    slider.setTextBoxIsEditable (true);
    slider.setRange (0.0, 1.0, 0.001);
    slider.setColour (juce::Slider::textBoxOutlineColourId, fenkpalette::midGrey);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, fenkpalette::midGrey);
    slider.getProperties().set ("winSkin", "engineslot");
    addAndMakeVisible (slider);
    addAndMakeVisible (label);
}

FenkAirColorPopup::~FenkAirColorPopup()
{
    stopListening();
    attachment.reset();   // before the slider goes
}

// The desktop keeps a plain pointer to the listener, so it must be removed before the popup is
// destroyed. The flag lets openFor, close and the destructor all call this in any order.
void FenkAirColorPopup::stopListening()
{
    if (listening)
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
    listening = false;
}

void FenkAirColorPopup::openFor (juce::AudioProcessorValueTreeState& state, bool forEngineB, juce::Colour accentColour,
                                 juce::Component* anchorComponent)
{
    engineB = forEngineB;
    accent = accentColour;
    anchor = anchorComponent;
    slider.getProperties().set ("accentColour", (int) accent.getARGB());
    slider.setColour (juce::Slider::textBoxTextColourId, accent);

    // The old attachment must go before a new one is built: the new one sets the slider to its
    // parameter's value, which an attachment still bound to the other engine would write into that
    // engine's parameter.
    attachment.reset();
    const auto id = getParameterId();
    if (state.getParameter (id) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, id, slider);
    fenkSetMidiParam (slider, id);

    label.setText (engineB ? "AIR COLOR B   (0.50 = white)" : "AIR COLOR   (0.50 = white)", juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, accent);

    open = true;
    setSize (popupWidth, popupHeight);
    setVisible (true);
    stopListening();
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    listening = true;
    if (isShowing())
        grabKeyboardFocus();
    repaint();
}

void FenkAirColorPopup::close()
{
    if (! open)
        return;
    // Cleared first, so a close called again from onClosed returns at once.
    open = false;
    stopListening();
    attachment.reset();
    setVisible (false);
    if (onClosed)
        onClosed();
}

void FenkAirColorPopup::mouseDown (const juce::MouseEvent& e)
{
    // Every press of the process arrives here while open (and presses on the
    // popup itself once more, directly).
    if (! open)
        return;
    auto* parent = getParentComponent();
    auto* a = anchor.getComponent();
    if (parent == nullptr || (a != nullptr && e.eventComponent != nullptr && (e.eventComponent == a || a->isParentOf (e.eventComponent))))
        return;
    // The event's own position is relative to the component pressed, so the screen position is
    // turned into parent coordinates, the space of getBounds. With the popup at x = 100, a press
    // at x = 275 is inside and one at 276 closes it.
    const auto at = parent->getLocalPoint (nullptr, e.getScreenPosition());
    if (! getBounds().contains (at))
        close();
}

void FenkAirColorPopup::paint (juce::Graphics& g)
{
    const auto area = juce::Rectangle<float> (1.0f, 1.0f, (float) juce::jmax (getWidth() - 2, 0),
                                              (float) juce::jmax (getHeight() - 2, 0));
    g.setColour (juce::Colour (0xF0101114u));
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0xA6));
    g.drawRoundedRectangle (area, 5.0f, 1.0f);
}

bool FenkAirColorPopup::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().isShiftDown()
        && ! key.getModifiers().isCtrlDown() && ! key.getModifiers().isAltDown())
    {
        close();
        return true;
    }
    return false;
}

void FenkAirColorPopup::resized()
{
    label.setBounds (10, 5, 156, 16);
    // Ends at y = 72 of 78; the text box takes 16 of the 42 px.
    slider.setBounds (12, 30, 152, 42);
}
