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
    bool trackerRan = false;      // the input tracker ran last block
    bool fedLastBlock = false;    // the worker was fed last block (prepare clears it)
    bool playTakesInput = false;  // PLAY takes its notes from the side chain this block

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

// What the LISTEN panel shows of the runtime: copied from it by the audio
// thread at the end of every block (relaxed stores), read on the message
// thread (relaxed loads). Status as FenkListenRuntime's; displayHz is the
// pitch the tracker plays, 0 for none.
struct FenkListenReadout
{
    std::atomic<int32_t> status { 0 };
    std::atomic<float> pitchHz { 0.0f };
    std::atomic<float> level { 0.0f };
    std::atomic<bool> hasPitch { false };
    std::atomic<float> displayHz { 0.0f };
};

// PLAY SOURCE INPUT: the input tracker's pitch as PLAY's source note (audio
// thread).
struct FenkPlayInputRuntime
{
    std::array<double, 3> history {}; // log2 Hz
    int historyIndex = 0;
    bool historyValid = false;
    double accumulator = 0.0;         // samples toward the next history write
    int32_t updates = 0;              // history writes since the pitch appeared
    int32_t silence = 0;              // samples without a pitch
    int32_t note = -1, velocity = 100;
};

// The live timbre match: eight smoothed estimates moving toward the LISTEN
// worker's, the shape proposal and blend per engine (A, B), and the match's
// targets. The audio thread owns the plain fields and publishes the smoothed
// values, proposals and blends as relaxed atomics for FREEZE INPUT (message
// thread), which hands its clearing back through clearRequest.
struct FenkListenMatch
{
    static constexpr int itemCount = 8;

    std::array<float, itemCount> smoothed {};
    bool smoothedValid = false;       // false until the first result arrives
    std::array<int32_t, 2> proposal { -1, -1 };
    std::array<int32_t, 2> shownShape { -1, -1 }; // the shape2 the tables play while a blend lasts
    std::array<float, 2> blend {};

    std::array<std::atomic<float>, itemCount> publishedSmoothed {};
    std::array<std::atomic<int32_t>, 2> publishedProposal { -1, -1 };
    std::array<std::atomic<float>, 2> publishedBlend {};
    std::atomic<bool> clearRequest { false };

    // MOD target indices (-1 none): per item engine A and B, and "shapeinf",
    // "shapeinf_b"; filled at construction.
    std::array<std::array<int32_t, 2>, itemCount> itemTarget {};
    std::array<int32_t, 2> shapeInfTarget { -1, -1 };
};
