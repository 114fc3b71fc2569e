#pragma once

// POST stage 0 (COMP): a three-band compressor that compresses each band
// downward above -12 dBFS and upward below -30 dBFS at the same time (4:1
// slopes, 6 dB soft knees). Stereo-linked peak-power envelopes per band.
// Audio thread only; no allocation after prepare.

#include "fx/FenkPostParams.h"
#include "fx/FenkPostSvf.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace fenkpost
{
using LinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

class Compressor
{
public:
    Compressor();

    void prepare (double sampleRate);
    // In place; a null right channel runs mono on left.
    void process (float* left, float* right, int n, const PostParams& params) noexcept;
    // Clears filters, envelopes and meters; smoothers keep their positions.
    void reset() noexcept;

    // Mean gain change of the last block in dB (negative: compression).
    float meterDb (int band) const noexcept { return meter[band < 0 ? 0 : (band > 2 ? 2 : band)]; }

    // The static gain curve of one band: level (power dB) to change (dB) at DEPTH 1.
    static float gainChangeDb (float levelDb) noexcept;

private:
    double sampleRate = 44100.0;
    Lr4Split lowSplit[2], highSplit[2];
    LinearSmoother crossLow, crossHigh;
    LinearSmoother inGain, outGain;
    LinearSmoother bandGainDb[3];
    LinearSmoother depth, mix;
    bool started = false;
    float envelope[3] {};
    float meter[3] {};
};
} // namespace fenkpost
