#pragma once

#include "analysis/FenkSampleAudio.h"

#include <array>
#include <cstdint>
#include <vector>

namespace FenkSampleImport
{
// An LFO-like movement of a control curve.
struct PeriodicModulation
{
    bool found = false;
    float rateHz = 0.0f;
    float depth = 0.0f; // peak to peak, in the curve's units
};

// The LFO waveform that matches a movement.
struct ModulationShapeFit
{
    bool fitted = false;
    bool nonSine = false;   // a non-sine shape fits clearly better
    bool retrigger = false; // starts at phase 0 with the note
    bool inverted = false;  // runs with negative sign
    int32_t shape = 0;      // 0 sine, 1 triangle, 2 ramp (rising saw), 3 square
    float rateHz = 0.0f;    // refined rate (the rate passed in when not fitted)
    float phase = 0.0f;     // of the chosen shape at time 0, 0..1
    float amplitude = 0.0f; // half the peak-to-peak depth
    float sineResidualRatio = 0.0f;
    float chosenResidualRatio = 0.0f;
    std::array<float, 4> shapeResidualRatio {}; // sine, triangle, ramp, square
};

// The pitch of a note in cents against f0 along the frames.
struct PitchCurve
{
    std::vector<float> values; // cents; 0 where no period was found
    float stepSeconds = 0.0f;
    bool valid = false;        // at least 8 values
    float startSeconds = 0.0f; // time of the first value from the start of the file
    float windowSeconds = 0.0f;
};

// Looks for a periodic movement between minRate and maxRate (Hz) in a curve
// sampled every framePeriod seconds, after removing a straight line and a
// moving average of trendWindow seconds: the autocorrelation peak must reach
// minCorrelation and fit three times into the curve. Pure.
PeriodicModulation detectPeriodicModulation (const std::vector<float>& curve, float framePeriod, float trendWindow,
                                             float minRate, float maxRate, float minCorrelation);

// Refines the rate (+-8 %) and picks the waveform, phase, retrigger and
// polarity by least squares against the curve without its quadratic trend.
// startTime is the time of the first point after the note onset;
// windowLength the time over which one point was measured (the model averages
// nine sub-points under it, Hann-weighted when hannWeights). Pure.
ModulationShapeFit fitModulationShape (const std::vector<float>& curve, float framePeriod, float startTime, float rate,
                                       float windowLength, bool hannWeights);

// The pitch curve for the vibrato search: periods of about four cycles at
// frames startFrame..endFrame (frame f centred at frameCentreOffset + f x
// frameHop), at most about 250 points. Pure.
PitchCurve pitchCurveCents (const SampleAudio& audio, double sampleRate, int32_t startFrame, int32_t endFrame,
                            int32_t frameHop, float f0, int32_t frameCentreOffset);
} // namespace FenkSampleImport
