/*
 * Keeps a set of controls in step with either the live parameters or one stored slot. Each bind
 * call records a control and, if a processor is set, attaches it to its parameter; refreshBinding
 * then compares the edited slot with the playing one and drops or rebuilds the attachments. While
 * editSlot is 0 or more, pushSlotValues writes the slot's settings into the controls, and the
 * listener callbacks write the user's changes back through setPlaySlotSetting. The pushing flag
 * separates the two directions: callbacks that arrive while it is set are ignored.
 */
#include "ui/editors/FenkPlaySlotBinder.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkKnobs.h"

#include <cmath>

bool fenkMouseHeldOn (const juce::Component& c)
{
    return c.isMouseButtonDown (true);
}

// The controls outlive the binder, so it takes itself off their listener lists. The attachments
// also unregister from the parameters as they are destroyed, so the processor must still exist
// here.
FenkPlaySlotBinder::~FenkPlaySlotBinder()
{
    for (auto& b : bindings)
    {
        if (b.slider != nullptr)
        {
            b.slider->removeListener (this);
            b.slider->getProperties().remove ("midiParam");
        }
        if (b.comboBox != nullptr)
            b.comboBox->removeListener (this);
        if (b.button != nullptr)
            b.button->removeListener (this);
    }
    bindings.clear();
}

juce::UndoManager* FenkPlaySlotBinder::undo() const
{
    return processor != nullptr ? &processor->undoManager : nullptr;
}

void FenkPlaySlotBinder::bindSlider (juce::Slider& slider, const juce::String& paramId)
{
    fenkSetMidiParam (slider, paramId);
    slider.addListener (this);
    Binding b;
    b.slider = &slider;
    add (std::move (b), paramId);
}

void FenkPlaySlotBinder::bindComboBox (juce::ComboBox& comboBox, const juce::String& paramId)
{
    comboBox.addListener (this);
    Binding b;
    b.comboBox = &comboBox;
    add (std::move (b), paramId);
}

void FenkPlaySlotBinder::bindButton (juce::Button& button, const juce::String& paramId)
{
    button.addListener (this);
    Binding b;
    b.button = &button;
    add (std::move (b), paramId);
}

void FenkPlaySlotBinder::add (Binding&& b, const juce::String& paramId)
{
    b.paramId = paramId;
    // The binding is attached in its final place, because the local one has been moved from.
    // Growing the vector invalidates pointers from find, so none may be kept across a bind.
    bindings.push_back (std::move (b));
    attachIfLive (bindings.back());
}

void FenkPlaySlotBinder::attachIfLive (Binding& b)
{
    // An ID without a parameter leaves its control unattached. The null tests below let this be
    // called again without making a second attachment.
    if (processor == nullptr || processor->parameters.getParameter (b.paramId) == nullptr)
        return;
    auto& state = processor->parameters;
    // The attachment's first sync must not come back as a slot edit.
    const juce::ScopedValueSetter<bool> quiet (pushing, true);
    if (b.slider != nullptr && b.sliderAttachment == nullptr)
        b.sliderAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, b.paramId,
                                                                                                    *b.slider);
    if (b.comboBox != nullptr && b.comboBoxAttachment == nullptr)
        b.comboBoxAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
            state, b.paramId, *b.comboBox);
    if (b.button != nullptr && b.buttonAttachment == nullptr)
        b.buttonAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, b.paramId,
                                                                                                    *b.button);
}

void FenkPlaySlotBinder::detach (Binding& b)
{
    b.sliderAttachment.reset();
    b.comboBoxAttachment.reset();
    b.buttonAttachment.reset();
}

bool FenkPlaySlotBinder::isAttached (const juce::Component& control) const
{
    for (const auto& b : bindings)
        if (b.slider == &control || b.comboBox == &control || b.button == &control)
            return b.sliderAttachment != nullptr || b.comboBoxAttachment != nullptr || b.buttonAttachment != nullptr;
    return false;
}

bool FenkPlaySlotBinder::refreshBinding()
{
    if (processor == nullptr)
        return false;
    const int e = processor->playRuntime.editPlaySlot, a = processor->playRuntime.activePlaySlot;
    // Edit slot 3 with slot 5 playing gives 3; with slot 3 playing too, or no slot selected, it
    // gives -1 for the live parameters.
    const int target = (e >= 0 && e != a) ? juce::jlimit (0, 11, e) : -1;
    bool changed = false;
    if (target != editSlot)
    {
        // Done once, on leaving the live program; a move from one stored slot to another skips it.
        if (editSlot < 0 && ! bindings.empty())
            for (auto& b : bindings)
                detach (b);
        editSlot = target;
        if (target < 0)
            for (auto& b : bindings)
                attachIfLive (b);
        changed = true;
    }
    // Runs on every call, not just on a change, so that edits made to the slot elsewhere show up.
    // The callback comes last and finds the new values in place.
    if (editSlot >= 0)
        pushSlotValues();
    if (changed && onBindingChanged)
        onBindingChanged();
    return changed;
}

// Needs a processor and an editSlot of 0 or more, which refreshBinding has checked. Notifications
// are synchronous so that they arrive while pushing is still set; sent later, they would come back
// as edits of the slot.
void FenkPlaySlotBinder::pushSlotValues()
{
    const auto settings = processor->getPlaySlotSettings (editSlot);
    const juce::ScopedValueSetter<bool> quiet (pushing, true);
    for (auto& b : bindings)
    {
        float v = 0.0f;
        if (! settings.valueForParam (b.paramId, v))
            continue;
        if (b.slider != nullptr)
        {
            if (isMouseHeld (*b.slider) || isTyping (*b.slider))
                continue;
            if (std::abs (b.slider->getValue() - (double) v) > 0.0001)
                b.slider->setValue (v, juce::sendNotificationSync);
        }
        else if (b.comboBox != nullptr)
        {
            // The setting is an item index, not an item ID, rounded to the nearest: 1.6 selects
            // index 2. An index outside the list clears the selection.
            const int n = (int) std::lround (v);
            if (b.comboBox->getSelectedItemIndex() == n || b.comboBox->isPopupActive())
                continue;
            if (n >= 0 && n < b.comboBox->getNumItems())
                b.comboBox->setSelectedId (b.comboBox->getItemId (n), juce::sendNotificationSync);
            else
                b.comboBox->setSelectedId (0, juce::sendNotificationSync);
        }
        else if (b.button != nullptr)
        {
            const bool on = v > 0.5f;
            if (b.button->getToggleState() != on)
                b.button->setToggleState (on, juce::sendNotificationSync);
        }
    }
}

FenkPlaySlotBinder::Binding* FenkPlaySlotBinder::find (const juce::Component* control)
{
    for (auto& b : bindings)
        if (b.slider == control || b.comboBox == control || b.button == control)
            return &b;
    return nullptr;
}

// During a drag each move is written without the undo manager; sliderDragEnded writes the last
// value with it, so the moves are not recorded one by one. Changes made without a held button are
// passed with undo at once.
void FenkPlaySlotBinder::sliderValueChanged (juce::Slider* slider)
{
    if (processor == nullptr || editSlot < 0 || pushing)
        return;
    if (auto* b = find (slider))
        processor->setPlaySlotSetting (editSlot, b->paramId, (float) slider->getValue(),
                                       isMouseHeld (*slider) ? nullptr : undo());
}

void FenkPlaySlotBinder::sliderDragEnded (juce::Slider* slider)
{
    if (processor == nullptr || editSlot < 0 || pushing)
        return;
    if (auto* b = find (slider))
        processor->setPlaySlotSetting (editSlot, b->paramId, (float) slider->getValue(), undo());
}

void FenkPlaySlotBinder::comboBoxChanged (juce::ComboBox* comboBox)
{
    if (processor == nullptr || editSlot < 0 || pushing)
        return;
    const int index = comboBox->getSelectedItemIndex();
    if (index < 0)
        return;
    if (auto* b = find (comboBox))
        processor->setPlaySlotSetting (editSlot, b->paramId, (float) index, undo());
}

void FenkPlaySlotBinder::buttonClicked (juce::Button* button)
{
    if (processor == nullptr || editSlot < 0 || pushing)
        return;
    if (auto* b = find (button))
        processor->setPlaySlotSetting (editSlot, b->paramId, button->getToggleState() ? 1.0f : 0.0f, undo());
}

float FenkPlaySlotBinder::valueFor (FenkParamCache::Id paramId) const
{
    if (processor == nullptr)
        return 0.0f;
    // Slot settings are looked up by text ID, so the cache's enumerator is turned into its string
    // first.
    if (editSlot >= 0)
        return valueFor (juce::String (FenkParamCache::globalIds()[(size_t) paramId]));
    return processor->paramCache.value (paramId, 0.0f);
}

float FenkPlaySlotBinder::valueFor (const juce::String& paramId) const
{
    if (processor == nullptr)
        return 0.0f;
    if (editSlot >= 0)
    {
        float v = 0.0f;
        if (processor->getPlaySlotSettings (editSlot).valueForParam (paramId, v))
            return v;
    }
    if (const auto* raw = processor->parameters.getRawParameterValue (paramId))
        return raw->load();
    return 0.0f;
}
