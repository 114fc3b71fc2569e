#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// Wavetable audio files: single cycles one after another in an ordinary audio
// file, read into frames of the engine's cycle length (2048 samples).
//
// The cycle length of a file comes from the tag "<!>" followed by a decimal
// number within its first 4096 bytes (Fenk's own export writes
// "<!>2048 20000000 wavetable (Fenk)" into a "clm " chunk); without one,
// cycles are 2048 samples long.
//
// Bad input (no file, no reader, an implausible or truncated header, samples
// that are not finite) is refused as a whole: the loaders return 0 / false,
// leave their outputs untouched (the frame list empty) and, when asked, give
// the reason in `error`.
//
// Thread contract: message thread only. The spectral resampler uses the
// sample analysis's process-wide transforms, which are not locked.
using FenkWavetableFrames = std::vector<std::vector<float>>;

namespace fenkwavetable
{
constexpr int32_t cycleLength = 2048;          // samples of one engine cycle
constexpr int32_t frameLength = 4096;          // an engine frame: two periods of one cycle
constexpr int32_t framesReadLimit = 1048576;   // samples read by loadWavetableFrames
constexpr int32_t pairReadLimit = 2097152;     // samples read by loadWavetableCyclePair
constexpr int32_t maxFrames = 511;

// The file's mono mix (mean of its channels), at most `limit` samples; empty
// with the reason in `error` when the file is refused.
std::vector<float> readMono (const juce::File& file, int32_t limit, juce::String& error);
} // namespace fenkwavetable

// The number after the first "<!>" within the first min (size, 4096) bytes
// (white space skipped, an optional sign, digits up to the first non-digit);
// 0 when the file cannot be opened, holds no tag or no digits. Saturates
// instead of wrapping.
int32_t readWavetableCycleLength (const juce::File& file);

// The whole table as frames of 2048 samples: every cycle of a file of up to
// 511 cycles, every stride-th of a longer one. frames is cleared first.
// Returns the number of frames, 0 on failure (frames then stays empty).
int32_t loadWavetableFrames (const juce::File& file, FenkWavetableFrames& frames, juce::String* error = nullptr);

// The first and the last whole cycle, each resampled to 2048 samples and
// written twice into a 4096-sample frame. False, with both frames untouched,
// on failure.
bool loadWavetableCyclePair (const juce::File& file, float* cycleA, float* cycleB, juce::String* error = nullptr);

// One cycle of count (>= 1) samples to 2048 samples: copied at 2048,
// spectrally for other powers of two from 8 to 65536 (a sine keeps its
// amplitude), by linear interpolation around the cycle otherwise.
void resampleCycle (const float* source, int32_t count, float* destination);
