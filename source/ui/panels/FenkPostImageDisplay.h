#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <utility>
#include <vector>

class FenkAudioProcessor;

// The IMAGE page's vectorscope: MID up, SIDE across, with a left/right
// correlation bar. It reads the processor's scope rings (written on the audio
// thread, read here without locks) and never writes to the processor except
// its scope enable flag through setActive. Message thread only; the editor's
// 30 Hz tick calls update() while the IMAGE page is shown.
class FenkPostImageDisplay : public juce::Component
{
public:
    static constexpr int maxPoints = 1536;
    static constexpr int staleTicksForNoSignal = 5;

    FenkPostImageDisplay();

    // Shown or hidden with the IMAGE page; also sets the processor's scope
    // enable flag. Deactivation drops the picture at once (the correlation is kept).
    void setActive (bool on);
    // One editor tick (nothing without a processor or while inactive).
    void update();

    void paint (juce::Graphics& g) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // "+0.87", "-0.25"; "--" without signal.
    juce::String correlationText() const;

    FenkAudioProcessor* processor = nullptr;   // not owned
    juce::uint32 meterColour = 0xFFFFA500;
    juce::Font font;
    juce::Font valueFont;
    std::vector<std::pair<float, float>> scopePoints;   // (side, mid), oldest first
    float correlation = 0.0f;
    bool hasSignal = false;
    bool bypassed = false;
    int64_t lastCounter = -1;   // the scope count seen last (unsigned 32-bit value), -1 none
    int staleTicks = 0;
    bool active = false;
    std::vector<float> left, right;
};
