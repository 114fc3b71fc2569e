#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

// Test signals the sample benchmarks analyse, and their WAV files.
namespace fenkbench
{
// 10 s of a 110 Hz saw through a one-pole low-pass whose cutoff swings three
// times between 300 Hz and 6 kHz, with an attack, decay, sustain and release;
// stereo, the right channel 0.9 times the left.
inline juce::AudioBuffer<float> sweptSawTone (double rate)
{
    constexpr double pi = 3.14159265358979323846;
    const int n = (int) (10.0 * rate);
    juce::AudioBuffer<float> buffer (2, n);
    double phase = 0.0, lp = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        const double env = t < 0.02 ? t / 0.02
                         : t < 0.52 ? 1.0 - 0.5 * (t - 0.02) / 0.5
                         : t < 8.0  ? 0.5
                                    : 0.5 * std::exp (-(t - 8.0) / 0.25);
        phase += 110.0 / rate;
        phase -= std::floor (phase);
        const double cutoff = 300.0 * std::pow (20.0, 0.5 - 0.5 * std::cos (2.0 * pi * 0.3 * t));
        lp += (1.0 - std::exp (-2.0 * pi * cutoff / rate)) * ((2.0 * phase - 1.0) - lp);
        buffer.setSample (0, i, (float) (0.5 * env * lp));
        buffer.setSample (1, i, (float) (0.45 * env * lp));
    }
    return buffer;
}

// Writes the buffer as a 24-bit WAV file; false when it cannot.
inline bool writeWav24 (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate)
{
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, (unsigned int) buffer.getNumChannels(), 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}
} // namespace fenkbench
