#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// The user's LISTEN settings, saved as the state child "listenInput"
// (source/analysis/FenkProcessorListenState.cpp; `active` is never saved and
// every state load clears it). Written on the message thread, read by the
// audio thread each block: every field is a single relaxed atomic.
struct FenkListenInputState
{
    std::atomic<bool> active { false };        // listening
    std::atomic<int32_t> target { 1 };         // 0 engine A, 1 engine B, 2 both
    std::atomic<float> amount { 1.0f };        // 0..1
    std::atomic<float> speedSec { 0.15f };
    std::atomic<bool> trackPitch { false };
    std::atomic<float> pitchSmoothSec { 0.0f };
    std::atomic<bool> pitchQuantize { false };
    std::atomic<int32_t> pitchRange { 1 };     // 0..3: lowest pitch 30, 40, 80, 160 Hz
    std::atomic<int32_t> lockMask { 256 };     // bits 0..7 the timbre items, bit 8 the shape
};

// The audio thread's LISTEN runtime; the editor reads status, matchFade and
// displayHz with plain reads.
struct FenkListenRuntime
{
    float matchFade = 0.0f;
    int32_t status = 0;           // 0 off, 1 no input this block, 2 input but quiet, 3 input with signal

    // The input tracker's reading of this block.
    float pitchHz = 0.0f, level = 0.0f;
    bool hasPitch = false;
    int sideChainSamples = 0;
    int presentHold = 0;          // samples; half a second while the input's RMS >= 0.001
    bool trackerRan = false;

    // Note following.
    int32_t listenNote = -1;
    int32_t silence = 0;          // samples without a pitch
    std::array<double, 3> history {}; // log2 Hz
    int historyIndex = 0;
    double accumulator = 0.0;     // samples toward the next history write
    double smoothed = 0.0;        // log2 Hz
    bool smoothedValid = false;
    bool quantised = false;
    int32_t quantisedNote = -1;
    float displayHz = 0.0f;
};
