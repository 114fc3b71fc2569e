#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The one check every reader of outside audio files applies before reading:
// JUCE's WAV and AIFF readers never return on a sample frame above 5,760
// bytes and take rate and length from the header (reading zeros past the end
// of the data), so headers no real file has are refused and the length is
// cut to what the stream can hold. Any thread; no shared state.
namespace fenkaudiocheck
{
constexpr double maxSampleRate = 768000.0;
constexpr unsigned int maxChannels = 256;
constexpr unsigned int maxBitsPerSample = 32;
constexpr juce::int64 maxFrameBytes = 5760;

// Rate finite, above 0 and at most 768 kHz; 1..256 channels; at most 32 bits
// per sample; a sample frame within what the readers handle.
bool plausibleHeader (const juce::AudioFormatReader& reader) noexcept;

// True for the readers that trust the header's length (WAV, AIFF).
bool isUncompressedPcm (const juce::AudioFormatReader& reader);

// The header's length, for WAV and AIFF cut to the frames the stream's bytes
// can hold (0 or more).
juce::int64 framesTheStreamHolds (const juce::AudioFormatReader& reader);
} // namespace fenkaudiocheck
