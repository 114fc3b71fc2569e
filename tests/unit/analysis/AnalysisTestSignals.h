#pragma once

// Synthetic audio for the sample analysis tests: WAV/FLAC writers, raw WAV
// headers for corrupt files, and signal builders.

#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>
#include <memory>
#include <vector>

namespace fenkanalysistest
{
constexpr double pi = 3.14159265358979323846;

inline std::vector<float> sine (int length, double hz, double sampleRate, float amplitude = 1.0f, double phase = 0.0)
{
    std::vector<float> v ((size_t) length);
    for (int i = 0; i < length; ++i)
        v[(size_t) i] = amplitude * (float) std::sin (2.0 * pi * hz * i / sampleRate + phase);
    return v;
}

// Writes channels (all of one length) to a file with one of JUCE's writers.
inline bool writeAudio (juce::AudioFormat& format, const juce::File& file,
                        const std::vector<std::vector<float>>& channels, double sampleRate, int bits)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) channels.size(), bits, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // owned by the writer now

    const int length = channels.empty() ? 0 : (int) channels[0].size();
    std::vector<const float*> ptrs;
    for (auto& c : channels)
        ptrs.push_back (c.data());
    return writer->writeFromFloatArrays (ptrs.data(), (int) ptrs.size(), length);
}

inline bool writeWav (const juce::File& file, const std::vector<std::vector<float>>& channels,
                      double sampleRate, int bits = 16)
{
    juce::WavAudioFormat wav;
    return writeAudio (wav, file, channels, sampleRate, bits);
}

// A PCM WAV written byte by byte, so that headers can lie: declaredDataBytes
// goes into the data chunk header, actualDataBytes of zero data follow.
inline void writeRawWav (const juce::File& file, int channels, int sampleRate, int bits,
                         juce::uint32 declaredDataBytes, size_t actualDataBytes)
{
    juce::MemoryOutputStream out;
    const int blockAlign = channels * bits / 8;
    out.write ("RIFF", 4);
    out.writeInt ((int) (36 + actualDataBytes));
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt (sampleRate);
    out.writeInt (sampleRate * blockAlign);
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) bits);
    out.write ("data", 4);
    out.writeInt ((int) declaredDataBytes);
    std::vector<char> zeros (actualDataBytes, 0);
    if (! zeros.empty())
        out.write (zeros.data(), zeros.size());
    file.replaceWithData (out.getData(), out.getDataSize());
}
} // namespace fenkanalysistest

#include "analysis/FenkFrameAnalysis.h"
#include "analysis/FenkSustainSegment.h"

namespace fenkanalysistest
{
// A frame record holding only an RMS curve, with the frame timing of a
// sample at rate (hop 512 and frame 2048 up to 56 kHz).
inline FenkSampleImport::FrameAnalysis framesWithRms (std::vector<float> rms, double rate = 44100.0)
{
    FenkSampleImport::FrameAnalysis fa = FenkSampleImport::analyseFrames ({}, rate);
    fa.rms = std::move (rms);
    return fa;
}

// Appends count frames at value.
inline void appendLevel (std::vector<float>& v, int count, float value) { v.insert (v.end(), (size_t) count, value); }

// Appends count frames moving linearly from a to b (b reached on the last).
inline void appendRamp (std::vector<float>& v, int count, float a, float b)
{
    for (int i = 1; i <= count; ++i)
        v.push_back (a + (b - a) * (float) i / (float) count);
}

// A found sustain segment; releaseFrame < 0 means no release was found.
inline FenkSampleImport::SustainSegment sustainSegment (int start, int end, int releaseFrame, float level, float peak)
{
    FenkSampleImport::SustainSegment s;
    s.found = true;
    s.startFrame = start;
    s.endFrame = end;
    s.releaseFound = releaseFrame >= 0;
    s.releaseFrame = std::max (releaseFrame, 0);
    s.level = level;
    s.peak = peak;
    return s;
}

constexpr float secondsPerFrame44k = 512.0f / 44100.0f;
} // namespace fenkanalysistest
