#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <cstdint>
#include <vector>

namespace FenkSampleImport
{
// The decoded sample the analysis works on: at most the first 60 seconds of
// the file. Each signal has its own mean removed. left and right are filled
// only for files of two or more channels and then have the length of mono.
struct SampleAudio
{
    std::vector<float> mono;  // mean of all channels
    std::vector<float> left;  // channel 0
    std::vector<float> right; // channel 1
    int32_t numChannels = 1;
    double sampleRate = 44100.0;
};

// Reads an audio file (WAV, AIFF, FLAC, Ogg Vorbis, MP3). A missing, empty,
// unknown or unreadable file gives the default record (empty vectors, one
// channel, 44100 Hz); nothing throws. Message thread (any thread is fine: no
// shared state).
SampleAudio readSampleAudio (const juce::File& file);

// The decoding steps on a reader that is already open (the reader stays the
// caller's). Headers no real file has (a rate above 768 kHz, more than 256
// channels, more than 32 bits per sample) and failed reads or allocations give
// the default record.
SampleAudio readSampleAudio (juce::AudioFormatReader& reader);
} // namespace FenkSampleImport
