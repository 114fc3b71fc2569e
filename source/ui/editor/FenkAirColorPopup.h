#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The AIR COLOR popup: a small panel under an engine's AIR knob with one
// slider for that engine's noise colour ("aircolor" / "aircolor_b"; 0.50 is
// white). A child of the editor content, hidden while closed; every opening
// binds it to the engine it serves. While open it listens to every mouse
// press of the process (the desktop's global listeners) and closes on one
// outside itself and its anchor, and on Escape. Message thread only.
class FenkAirColorPopup : public juce::Component
{
public:
    FenkAirColorPopup();
    ~FenkAirColorPopup() override;

    juce::Slider slider;
    juce::Label label;
    // After every close (the content re-registers the modulation targets).
    std::function<void()> onClosed;

    // Binds the slider to the engine's AIR COLOR (unattached when the state
    // has no such parameter), shows the popup at 176 x 78 where it is and
    // takes the keyboard focus. A press on `anchor` leaves it open.
    void openFor (juce::AudioProcessorValueTreeState& state, bool engineB, juce::Colour accent,
                  juce::Component* anchor);
    void close();

    bool isOpen() const noexcept { return open; }
    bool servesEngineB() const noexcept { return engineB; }
    juce::Component* getAnchor() const noexcept { return anchor.getComponent(); }
    juce::String getParameterId() const { return engineB ? "aircolor_b" : "aircolor"; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    static constexpr int popupWidth = 176, popupHeight = 78;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    bool open = false;
    bool engineB = false;
    juce::Colour accent;
    juce::Component::SafePointer<juce::Component> anchor;
    bool listening = false;

    void stopListening();

    JUCE_DECLARE_NON_COPYABLE (FenkAirColorPopup)
};
