#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FenkAudioProcessor;

// The COMP page's meters: the gain change of the compressor's LOW, MID and
// HIGH bands on a +-24 dB scale (upward gain grows up from the centre line,
// downward gain down) with the two crossover frequencies underneath.
// Read-only: it never writes to the processor. Message thread only; the
// editor's 30 Hz tick calls update().
class FenkPostCompMeters : public juce::Component
{
public:
    FenkPostCompMeters();

    // One editor tick: each band value moves 42% of the way to the
    // processor's current gain change, then a repaint. Nothing without a processor.
    void update();
    // The LO X and HI X knob values (Hz), with a repaint.
    void setCrossovers (float low, float high);

    void paint (juce::Graphics& g) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // As the crossover knobs read it: "90 Hz", "2500 Hz".
    static juce::String crossoverText (float hz);
    // As the band knobs read a gain: "0.0 dB", "+3.0 dB", "-3.5 dB"; the
    // value clamped to +-24.
    static juce::String gainText (float db);

    FenkAudioProcessor* processor = nullptr;   // not owned
    juce::uint32 meterColour = 0xFFFFA500;
    juce::Font font;
    juce::Font valueFont;
    float bandGain[3] { 0.0f, 0.0f, 0.0f };    // dB, LOW, MID, HIGH
    float crossoverLow = 90.0f;                // Hz
    float crossoverHigh = 2500.0f;             // Hz
};
