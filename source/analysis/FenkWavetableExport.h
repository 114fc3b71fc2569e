#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The wavetable WAV that EXPORT writes: mono 32-bit IEEE float at 44100 Hz,
// a "clm " chunk whose text "<!>2048 20000000 wavetable (Fenk)" tells
// wavetable readers (ours, and other synthesizers') that cycles are 2048
// samples long, then the samples exactly as given: no normalising, clipping
// or dither. 64 frames of 2048 samples make a file of 524374 bytes.
//
// Thread contract: any thread; the writer touches only the target's folder.
namespace fenkwavetable
{
constexpr int32_t exportFrames = 64;
constexpr int32_t exportSampleRate = 44100;   // whatever the host runs at
inline const char* const exportTag = "<!>2048 20000000 wavetable (Fenk)";

// The whole file in memory: RIFF header, "fmt " (16 bytes, format 3), "clm "
// (the tag, padded to an even length), "data". Little-endian throughout.
juce::MemoryBlock buildWavetableWav (const std::vector<float>& samples);

// Writes buildWavetableWav into a hidden temporary file next to `target`
// and moves it over the target, so a failed write leaves an existing target
// as it was. An empty sample list deletes the target and returns whether
// that succeeded. False when the folder is missing or not writable.
bool writeWavetableWav (const juce::File& target, const std::vector<float>& samples);
} // namespace fenkwavetable
