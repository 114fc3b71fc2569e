#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Marks the knob armed for MIDI learn with a ring pulsing once per second,
// and flashes a brighter ring on a knob that has just learned a controller.
// A transparent layer over a whole area (the content, or a floating window's
// content) that never takes the mouse and paints past its bounds. The owner
// arms, ends and flashes; the overlay only draws. Targets are weak: a target
// that has gone is no target. Message thread only.
class FenkMidiArmOverlay : public juce::Component, private juce::Timer
{
public:
    FenkMidiArmOverlay();
    ~FenkMidiArmOverlay() override;

    // Marks `target` (null: none). A live target runs the pulse timer at
    // 33 ms; without one the timer stops unless a flash is still fading.
    void setArmedTarget (juce::Component* target);
    void clearArmedTarget() { setArmedTarget (nullptr); }
    juce::Component* getArmedTarget() const noexcept { return armedTarget.getComponent(); }

    // A controller was learned for `target`: a full flash fading by 0.06 per
    // 16 ms tick (17 ticks).
    void flash (juce::Component* target);
    juce::Component* getFlashTarget() const noexcept { return flashTarget.getComponent(); }
    float getFlashLevel() const noexcept { return flashLevel; }

    // One timer tick: the fade step, the timer stopped once nothing is left
    // to draw, a repaint.
    void tick();
    bool isTicking() const noexcept { return isTimerRunning(); }
    int tickIntervalMs() const noexcept { return getTimerInterval(); }

    // The armed ring's opacity at a time in ms: 0.3 .. 1.0, one cycle per s.
    static float pulseAlpha (double milliseconds) noexcept;
    // An opacity as a colour alpha byte (clamped to 0..1, rounded).
    static juce::uint8 alphaByte (float alpha) noexcept;

    // Where the ring of `target` goes, in `overlay`'s coordinates: rotary
    // sliders get a circle around the knob face (their text box left out) of
    // radius side x 0.42 + gap; anything else a rounded rectangle around its
    // bounds grown by gap / 2.
    struct Ring
    {
        bool circle = false;
        juce::Rectangle<float> area;   // the ellipse's or the rectangle's bounds
    };
    static Ring ringFor (const juce::Component& target, const juce::Component& overlay, float gap);

    // The target and its ancestors up to (not including) the overlay's parent
    // are all visible.
    bool isTargetShown (const juce::Component* target) const;

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override { tick(); }
    void paintRing (juce::Graphics&, const juce::Component& target, juce::Colour, float thickness, float gap);

    juce::Component::SafePointer<juce::Component> armedTarget;
    juce::Component::SafePointer<juce::Component> flashTarget;
    float flashLevel = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (FenkMidiArmOverlay)
};
