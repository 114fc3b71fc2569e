#pragma once

#include <juce_core/juce_core.h>

#include "modulation/FenkGuardedText.h"

#include <array>
#include <vector>

// Wave data of a patch that is not a parameter: the literal wavetable (64
// imported frames of 2048 samples the generator uses instead of synthesising)
// and the four drawn cycles. The active flag and the change counters the
// generator and the editor read are in FenkWavetableState.
//
// Drawn-cycle slots are numbered 2 x engine + layer: 0 "shape", 1 "shape2",
// 2 "shape_b", 3 "shape2_b" (the table builder's numbering, saved as
// "s0".."s3" and "m0".."m3").
struct FenkWaveData
{
    static constexpr int numFrames = 64;
    static constexpr int frameSize = 2048;
    static constexpr int tableSamples = numFrames * frameSize;           // 131,072 floats
    static constexpr int tableBytes = tableSamples * (int) sizeof (float); // 524,288
    static constexpr int numDrawnSlots = 4;
    static constexpr int cycleBytes = frameSize * (int) sizeof (float);    // 8,192

    // The literal table, frame after frame. Written on the message thread and
    // read by the state save on the host's thread: both under literalTableLock.
    std::vector<float> literalTable = std::vector<float> ((size_t) tableSamples, 0.0f);
    juce::CriticalSection literalTableLock;
    // Base64 of literalTable, made for literalTableTextVersion (the 699,052
    // characters are encoded again only when the table changed).
    juce::String literalTableText;
    juce::int32 literalTableTextVersion = 0;

    // Drawn cycles and the draw editor's model text of each (empty: none).
    std::array<std::array<float, frameSize>, numDrawnSlots> drawnCycles {};
    // The host's save thread reads the models while the editor writes them.
    std::array<FenkGuardedText, numDrawnSlots> drawnCycleModels;
};

namespace fenkstate
{
// The shape parameter a drawn-cycle slot belongs to.
const char* drawnCycleShapeId (int slot) noexcept;

// 64 frames of a literal table from U frames: frame i reads position
// (U - 1) x i / 63 with linear interpolation between neighbours; samples
// beyond a frame's length read 0. Empty when there is no frame.
std::vector<float> resampleToLiteralTable (const std::vector<std::vector<float>>& frames);

// Floats to and from base64 of their little-endian bytes (RFC 4648, padded,
// no line breaks). Decoding fails (false) unless the text gives exactly
// numFloats floats; non-finite samples read as 0.
juce::String floatsToBase64 (const float* samples, size_t numFloats);
bool floatsFromBase64 (const juce::String& text, float* out, size_t numFloats);
} // namespace fenkstate
