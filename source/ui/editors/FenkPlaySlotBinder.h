#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/FenkParamCache.h"

#include <functional>
#include <memory>
#include <vector>

class FenkAudioProcessor;

// A mouse button is held on the component or one of its children (a knob's
// value box).
bool fenkMouseHeldOn (const juce::Component& c);

// Routes a set of PLAY controls to the PLAY settings being edited. While the
// live program is edited (no slot selected, or the playing one) each control
// is attached to its play_* parameter; while a stored slot other than the
// playing one is edited, every attachment is dropped, the controls show that
// slot's stored settings and the user's changes go into the slot (the sound
// does not change). The binder owns no controls; they must outlive it.
// Message thread only.
class FenkPlaySlotBinder : public juce::Slider::Listener,
                           public juce::ComboBox::Listener,
                           public juce::Button::Listener
{
public:
    FenkPlaySlotBinder() = default;
    ~FenkPlaySlotBinder() override;

    // Run after every change of the binding; may be empty.
    std::function<void()> onBindingChanged;
    // Null until the owner sets it; set before binding.
    FenkAudioProcessor* processor = nullptr;
    // Whether the user is working a control: a mouse button held on it, or
    // the keyboard focus in it (its value box typed into). Replaceable, so
    // that a drag can be played without a real mouse.
    std::function<bool (const juce::Component&)> isMouseHeld = fenkMouseHeldOn;
    std::function<bool (const juce::Component&)> isTyping = [] (const juce::Component& c) {
        return c.hasKeyboardFocus (true);
    };

    // Each adds one binding (once per control). Only sliders are tagged
    // "midiParam" for the MIDI-learn menus.
    void bindSlider (juce::Slider& slider, const juce::String& paramId);
    void bindComboBox (juce::ComboBox& comboBox, const juce::String& paramId);
    void bindButton (juce::Button& button, const juce::String& paramId);

    // Follows the processor's edited and playing slot and shows a stored
    // slot's values; true when the binding changed. Owners call it on every
    // timer tick and after they change either slot.
    bool refreshBinding();
    // The value the bound control shows for the ID: the edited slot's
    // setting, else the parameter's raw value; 0 without either.
    float valueFor (const juce::String& paramId) const;
    // The same for a parameter of the processor's cache: the parameter is
    // read through its pointer (the refresh tick asks this).
    float valueFor (FenkParamCache::Id paramId) const;

    // -1 while the controls follow the parameters, else the slot 0..11.
    int getEditSlot() const noexcept { return editSlot; }
    bool isAttached (const juce::Component& control) const;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

private:
    struct Binding
    {
        juce::String paramId;
        juce::Slider* slider = nullptr;
        juce::ComboBox* comboBox = nullptr;
        juce::Button* button = nullptr;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> comboBoxAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachment;
    };

    void add (Binding&& b, const juce::String& paramId);
    void attachIfLive (Binding& b);
    void detach (Binding& b);
    void pushSlotValues();
    Binding* find (const juce::Component* control);
    juce::UndoManager* undo() const;

    std::vector<Binding> bindings;
    int editSlot = -1;
    bool pushing = false;

    JUCE_DECLARE_NON_COPYABLE (FenkPlaySlotBinder)
};
