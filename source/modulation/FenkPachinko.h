#pragma once

#include "modulation/FenkSlotFunctions.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// The PACHINKO source: a loop of up to 16 cells, each drawing a scattered,
// tilted, optionally quantised random value when the cycle enters it, which
// LOCK may keep from the previous cycle. A global slot keeps one loop; a
// PER-VOICE slot keeps one in every voice.
//
// Thread contract: audio thread only; no allocation.
namespace talven
{
// PACHINKO's loop of up to 16 cells (the global form; per voice each voice
// keeps one of its own).
struct PachinkoRuntime
{
    static constexpr int maxCells = 16;
    int32_t cell = -1;          // the cell now playing, -1 before the first
    std::array<float, maxCells> values {};
    bool wrapped = false;       // a cycle has completed: LOCK may keep old values
    float target = 0.0f, output = 0.0f;
    OnePoleCache cache;
};

// PACHINKO at phase 0..1 over `cells` (1..16) cells: each new cell draws a
// scattered, tilted, optionally quantised value unless LOCK keeps the old
// one; the output glides like STEP.
float pachinkoStep (PachinkoRuntime& p, juce::Random& random, int cells, double phase, float lock,
                    float scatter, float tilt, float grid, float glide, double sampleRate) noexcept;

} // namespace talven
