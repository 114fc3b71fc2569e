#pragma once

#include "analysis/FenkSampleAnalysis.h"
#include "analysis/FenkSustainSegment.h"

#include <vector>

namespace FenkSampleImport
{
// Result of the shape search for one envelope segment.
struct SegmentShapeFit
{
    int32_t type = 1;  // 1 linear unless a shape was found
    float bend = 0.0f; // for a power shape (type 3)
    float time = 0.0f; // the guess unless a shape was found, then 0.001..30 s
    bool found = false;
    double linearError = 0.0; // lowest error of the straight line
    double shapeError = 0.0;  // lowest error of the curved candidates
};

// Searches segment shapes and times (half to twice timeGuess, with a delay of
// up to +-delayRange) that take the points (times in seconds from any origin,
// values) from `from` to `to`. A shape must clearly beat the straight line.
// With a hold (holdTime >= 0.1 s and below 97% of the guess) the points of the
// hold count three times and only positive bends are tried.
SegmentShapeFit fitSegmentShape (const std::vector<float>& times, const std::vector<float>& values, float from,
                                 float to, float timeGuess, float delayRange, float holdTime);

// Shapes and hold of the amplitude envelope on the RMS curve; updates the
// record's amp times, types, bends and hold time (its sustain is read only).
void fitAmpEnvelopeShapes (const std::vector<float>& rms, int32_t firstFrame, int32_t lastFrame,
                           float secondsPerFrame, const SustainSegment& segment, FenkSampleAnalysis& record);

// Shapes and hold of the filter envelope on the 0..1 filter position curve;
// updates the filter attack and decay times, types, bends and hold time. The
// release is not shaped.
void fitFilterEnvelopeShapes (const std::vector<float>& position, int32_t firstFrame, int32_t lastFrame,
                              float secondsPerFrame, FenkSampleAnalysis& record, const std::vector<float>& rms);
} // namespace FenkSampleImport
