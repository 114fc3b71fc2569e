/*
 * Changes how a few JUCE widgets treat mouse presses, popup picks, layout and painting. The
 * stepper works as a pair: SyncDivLnf builds children that refuse right presses, so the press
 * lands on SyncDivSlider, whose mouseDown hands it to a callback. The combo box opens its menu
 * asynchronously and finishes the pick in a static function that first checks the box still
 * exists. The other buttons and the SEED look override single mouse, paint or layout steps.
 */
#include "ui/editor/FenkEditorWidgets.h"

#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkKnobs.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinHost.h"
#include "ui/foundation/FenkSkinPaint.h"

namespace fenkeditorwidgets
{
namespace
{
// hitTest receives only a position, so the button state has to come from the current modifiers.
bool rightButtonHeld() { return juce::ModifierKeys::getCurrentModifiers().isRightButtonDown(); }
} // namespace

//==============================================================================
void ShapeComboBox::showPopup()
{
    // The box's menu keeps the box's own look-and-feel (the engine-B boxes
    // have the engine-B one), not the newest registered one.
    auto menu = fenkComboPopupMenu (*this);
    auto options = fenkComboPopupOptions (*this);
    auto& hook = fenkMenuOptionsHook();
    if (hook)
        options = hook (options);
    menu.setLookAndFeel (&getLookAndFeel());
    // The menu answers after this method has returned, so the callback holds a SafePointer, which
    // turns null if the box is deleted meanwhile.
    juce::Component::SafePointer<juce::Component> self (this);
    menu.showMenuAsync (options, [self] (int id) { applyPopupResult (self, id); });
}

void ShapeComboBox::applyPopupResult (juce::Component::SafePointer<juce::Component> component, int itemId)
{
    auto* box = dynamic_cast<ShapeComboBox*> (component.getComponent());
    if (box == nullptr)
        return;
    // JUCE's combo box counts its popup as active until hidePopup runs, and will not open another
    // on a click while it does.
    if (box->isPopupActive())
    {
        box->hidePopup();
        juce::PopupMenu::dismissAllActiveMenus();
        box->repaint();
    }
    // An ID of 0 means the menu closed without a pick, so the selection and the flag stay as they
    // are.
    if (itemId != 0)
    {
        const bool previous = box->selectingFromPopup;
        box->selectingFromPopup = true;
        // Selecting the current ID again sends no change: clear it first so
        // the callback runs once for every pick.
        if (box->getSelectedId() == itemId)
            box->setSelectedId (0, juce::dontSendNotification);
        // The synchronous notification makes the change callback run while selectingFromPopup is
        // still true; an asynchronous one would arrive after the flag is restored.
        box->setSelectedId (itemId, juce::sendNotificationSync);
        box->selectingFromPopup = previous;
    }
    // Returns accessibility focus to the box once the menu is gone; the false argument means focus
    // on a child does not count as the box having it.
    if (box->getAccessibilityHandler() != nullptr && ! box->getAccessibilityHandler()->hasFocus (false))
        box->getAccessibilityHandler()->grabFocus();
}

//==============================================================================
SyncDivLnf::RightClickPassButton::RightClickPassButton (bool increment)
    : juce::TextButton (increment ? "+" : "-")
{
    setTooltip ({});
}

bool SyncDivLnf::RightClickPassButton::hitTest (int x, int y)
{
    // Refusing the hit makes JUCE look behind the button, so a right press reaches the slider's
    // own mouseDown.
    return ! rightButtonHeld() && juce::TextButton::hitTest (x, y);
}

bool SyncDivLnf::RightClickPassLabel::hitTest (int x, int y)
{
    // While editing, the label must accept every press: a refused hit would also shut out the text
    // editor, which is its child.
    if (isBeingEdited())
        return juce::Label::hitTest (x, y);
    return ! rightButtonHeld() && juce::Label::hitTest (x, y);
}

juce::Button* SyncDivLnf::createSliderButton (juce::Slider&, bool isIncrement)
{
    // The slider takes ownership of the returned button, and likewise of the label made by
    // createSliderTextBox.
    return new RightClickPassButton (isIncrement);
}

juce::Label* SyncDivLnf::createSliderTextBox (juce::Slider& slider)
{
    auto* l = new RightClickPassLabel();
    l->setJustificationType (juce::Justification::centred);
    l->setKeyboardType (juce::TextInputTarget::decimalKeyboard);
    const auto text = slider.findColour (juce::Slider::textBoxTextColourId);
    const auto background = slider.findColour (juce::Slider::textBoxBackgroundColourId);
    const auto outline = slider.findColour (juce::Slider::textBoxOutlineColourId);
    l->setColour (juce::Label::textColourId, text);
    l->setColour (juce::Label::backgroundColourId, background);
    l->setColour (juce::Label::outlineColourId, outline);
    // The editor colours repeat the label's, so the box keeps its look when typing starts.
    l->setColour (juce::TextEditor::textColourId, text);
    l->setColour (juce::TextEditor::backgroundColourId, background);
    l->setColour (juce::TextEditor::outlineColourId, outline);
    l->setColour (juce::TextEditor::highlightColourId, slider.findColour (juce::Slider::textBoxHighlightColourId));
    return l;
}

juce::Slider::SliderLayout SyncDivLnf::getSliderLayout (juce::Slider& slider)
{
    const int w = slider.getWidth(), h = slider.getHeight();
    // The text box stays at least 2 px smaller than the slider and never goes negative: a 200 px
    // box in a 50 px slider becomes 48 px.
    const int tw = juce::jmax (0, juce::jmin (slider.getTextBoxWidth(), w - 2));
    const int th = juce::jmax (0, juce::jmin (slider.getTextBoxHeight(), h - 2));
    const auto position = slider.getTextBoxPosition();

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, 0, w, h };
    if (position == juce::Slider::NoTextBox)
        return layout;

    // The box is centred vertically and the slider gets the rest of the width. For a 100 x 20
    // slider with a 40 x 16 box on the right, the box is at (60, 2) and the slider part is 60 px
    // wide.
    layout.textBoxBounds = { position == juce::Slider::TextBoxRight ? w - tw : 0, (h - th) / 2, tw, th };
    const int taken = juce::jmin (w, tw);
    if (position == juce::Slider::TextBoxLeft)
        layout.sliderBounds = { taken, 0, w - taken, h };
    else if (position == juce::Slider::TextBoxRight)
        layout.sliderBounds = { 0, 0, w - taken, h };
    return layout;
}

//==============================================================================
SyncDivSlider::SyncDivSlider() { setLookAndFeel (&lookAndFeel); }

SyncDivSlider::~SyncDivSlider()
{
    onRightClick = nullptr;
    // The look-and-feel is a member and is destroyed before the Slider base, so it must be
    // detached here or the base would keep a dangling pointer.
    setLookAndFeel (nullptr);
}

void SyncDivSlider::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
    {
        juce::Slider::mouseDown (e);
        return;
    }
    if (onRightClick)
        onRightClick (e);
}

//==============================================================================
void SeedLnf::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted,
                                    bool down)
{
    const bool enabled = button.isEnabled() && ! fenkSelfOrParentDisabled (button);
    const bool pressed = down && enabled;
    const auto area = button.getLocalBounds();

    if (fenkcarapace::isSkinActiveFor (&button))
        fenkcarapace::paintSkinnedFrame (g, &button, area, 3.0f, juce::Colour (0xFF08090C), pressed, 1.0f);
    else
    {
        // drawImage uses the context's current opacity, so it is reset to draw the art at full
        // strength.
        g.setOpacity (1.0f);
        if (squareArt.isValid())
            g.drawImage (squareArt, area.toFloat());
    }

    if (! enabled)
        return;
    // A press outranks hovering: 0.5 when down, 0.2 when only highlighted, and no overlay
    // otherwise.
    const float alpha = down ? 0.5f : (highlighted ? 0.2f : 0.0f);
    if (alpha <= 0.0f)
        return;
    g.setColour (fenkpalette::highlight.withAlpha (alpha));
    g.fillRoundedRectangle (2.0f, 2.0f, (float) juce::jmax (0, area.getWidth() - 4), (float) juce::jmax (0, area.getHeight() - 4),
                            3.0f);
}

juce::Slider::SliderLayout SeedLnf::getSliderLayout (juce::Slider& slider)
{
    const int w = slider.getWidth(), h = slider.getHeight();
    juce::Slider::SliderLayout layout;
    layout.textBoxBounds = { 0, 0, 92, h };
    // Leaves a 6 px gap after the text box: a 140 px stepper has 42 px for its buttons, and one of
    // 98 px or less has none.
    layout.sliderBounds = { 98, 0, juce::jmax (0, w - 98), h };
    return layout;
}

//==============================================================================
void XyEdgeButton::mouseDown (const juce::MouseEvent& e)
{
    // A right press without an onRightDown is dropped; it does not fall through to onLeftDown.
    if (e.mods.isRightButtonDown())
    {
        if (onRightDown)
            onRightDown (e);
    }
    else if (onLeftDown)
        onLeftDown (e);
}

void XyEdgeButton::paint (juce::Graphics& g)
{
    juce::TextButton::paint (g);
    if (! showEdgeLine)
        return;
    const float y = (float) juce::jmax (0, getHeight() - 4) + 1.0f;
    juce::Path line;
    line.startNewSubPath (8.0f, y);
    line.lineTo (8.0f + (float) juce::jmax (0, getWidth() - 16), y);
    const float dashes[] { 3.0f, 2.0f };
    juce::Path dashed;
    // createDashedStroke returns the outline of the dashes, 3 px on and 2 px off before the next,
    // so the result is filled and not stroked.
    juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::butt)
        .createDashedStroke (dashed, line, dashes, 2);
    g.setColour (edgeColour.withAlpha ((juce::uint8) 0xD9));
    g.fillPath (dashed);
}

//==============================================================================
AssignButton::AssignButton (const juce::String& buttonText) : juce::TextButton (buttonText) {}

void AssignButton::mouseDown (const juce::MouseEvent& e)
{
    // A right press never reaches TextButton's mouseDown, so it neither shows the pressed look nor
    // leads to a click.
    if (! e.mods.isRightButtonDown())
    {
        juce::TextButton::mouseDown (e);
        return;
    }
    if (onRightClick)
        onRightClick (e);
}
} // namespace fenkeditorwidgets
