#pragma once

#include <cstdint>
#include <vector>

namespace FenkSampleImport
{
// The noise burst at the start of a note and how it dies away. Noise levels
// are amplitude ratios of noise to harmonics scaled with the sample rate
// (10^(NHR/20) x sqrt(rate / 48000)).
struct AirDecay
{
    bool detected = false;    // level >= 0.04
    float earlyPeak = 0.0f;   // highest noise level up to 0.35 s
    float lateFloor = 0.0f;   // median noise level from 0.44 s on
    float level = 0.0f;       // 0..1, decaying part extrapolated back towards the onset
    float tauSeconds = 0.0f;  // 0.03..0.6
    float decaySeconds = 0.0f; // 5 tau, 0.05..3
    std::vector<float> times;  // seconds after the onset that produced a level
    std::vector<float> levels; // the matching noise levels
};

// Measures the noise level at thirteen fixed times from 20 ms to 1.3 s after
// onset with the shared cycle analyser and fits an exponential decay above
// the late floor. Empty for f0 outside 60..1500 Hz, a negative onset or a
// window longer than 0.25 s. Sample analysis thread only.
AirDecay analyseAirDecay (const std::vector<float>& signal, double sampleRate, double f0, double stiffness,
                          int32_t onset);
// The decay fit on measured points: result.times and result.levels filled,
// gapExcess the gap excess (dB) of each point's cycle analysis. Sets
// lateFloor, earlyPeak and, when the early burst stands out, the decay.
void fitAirDecay (AirDecay& result, const std::vector<float>& gapExcess);
} // namespace FenkSampleImport
