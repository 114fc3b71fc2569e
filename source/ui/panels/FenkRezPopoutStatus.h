#pragma once

#include <juce_core/juce_core.h>

#include <array>

// What the editor tells the REZN8R popout on every refresh tick: the module's
// mode and settings texts and the side-chain tracker's state. Plain values,
// message thread.
struct FenkRezPopoutStatus
{
    static constexpr int maxVoices = 4;

    juce::String modeName { "KEYS" };  // text of the mode value
    juce::String detail;               // root, chord, scale or snap setting
    int mode = 0;                      // 0 KEYS, 1 ROOT, 2 CHORD, 3 SCALE, 4 SIDECHAIN
    juce::String sizeText { "2048" };
    juce::String decayText { "2.00 s" };
    int scaleMask = 0;                 // bit p = pitch class p (C = 0)
    int rootPitchClass = 0;            // 0..11
    int trackerState = 0;              // 0 no side chain, 1 listening, 2 unvoiced, 3 voiced
    float trackedHz = 0.0f;
    float trackedConfidence = 0.0f;    // 0..1
    int voiceCount = 1;                // 1 = mono tracking
    std::array<float, maxVoices> voiceHz {};
    std::array<float, maxVoices> voiceLevel {};

    static constexpr int modeScale = 3;
    static constexpr int modeSidechain = 4;
};
