#pragma once

#include "fx/FenkPostLimiter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

// The LIMIT page's display: the limiter's output as a scrolling waveform with
// the input peak faintly behind it, the gain reduction hanging from the top,
// the CEILING as dashed lines, and GR and OUT meters at the right. It reads
// the limiter's meter record (atomics written on the audio thread, read here
// without locks; a copy may mix two blocks, which touches one column) and
// smooths the values once per editor tick. Takes no mouse input. Message
// thread only.
class FenkPostLimitDisplay : public juce::Component
{
public:
    static constexpr int maxHistory = 510;
    static constexpr int peakHoldTicks = 45;

    FenkPostLimitDisplay();

    // Shown or hidden with the LIMIT page; deactivation empties the history.
    void setActive (bool on);
    // One editor tick; bypassedNow = the limiter or the whole POST chain is bypassed.
    void update (bool bypassedNow);

    void paint (juce::Graphics& g) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // "GR --" while bypassed, else "GR -3.2 dB".
    juce::String readoutText() const;

    // One column of the picture: a copy of a ring entry of the limiter.
    struct HistoryEntry
    {
        float minOut = 0.0f, maxOut = 0.0f, maxIn = 0.0f, gainDb = 0.0f;
    };

    const fenkpost::Limiter* meterRecord = nullptr;   // not owned
    const std::atomic<float>* ceilingValue = nullptr; // "postLim_ceiling" in dB; null = no ceiling
    juce::uint32 meterColour = 0xFFFF0000;
    juce::Font font;
    juce::Font valueFont;
    std::vector<HistoryEntry> history;  // oldest first
    float gainReduction = 0.0f;   // dB, 0 or negative
    float outLevel = -60.0f;      // dB
    float outPeak = -60.0f;       // dB
    int peakHeldTicks = 0;
    bool active = false;
    bool hasSignal = false;
    bool bypassed = false;
};
