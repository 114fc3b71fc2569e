#pragma once

#include "analysis/FenkFrameAnalysis.h"
#include "analysis/FenkSampleAnalysis.h"

#include <juce_core/juce_core.h>
#include <vector>

namespace FenkSampleImport
{
// A filter movement the envelope cannot follow, as an MSEG curve text.
struct MotionCurve
{
    bool ok = false;
    juce::String text; // empty unless ok
    float lengthSeconds = 0.0f; // 0.2..20
    float minPosition = 0.0f;
    float maxPosition = 0.0f;
    float relativeError = 0.0f; // RMS of curve - envelope model, over the position span
    int32_t pointCount = 0;
    int32_t directionChanges = 0;
};

// One point of a motion curve: time in seconds, value 0..1.
struct MotionPoint
{
    double time = 0.0;
    double value = 0.0;
};

// Compares the smoothed position curve over startFrame..endFrame (valid
// indices) with the record's filter envelope (attack, decay, sustain and their
// shapes) between low and high and, when the model misses and the movement
// turns at least twice, writes the reduced curve as text. Times are relative
// to onsetSeconds.
MotionCurve filterMotionCurve (const std::vector<float>& position, const FrameAnalysis& frames, int32_t startFrame,
                               int32_t endFrame, double onsetSeconds, const FenkSampleAnalysis& record, float low,
                               float high);

// The curve text of kept points over lengthSeconds: "N x,y x,y ... | 0.0000 ...
// | 1 ... | L 0.0000 1.0000" (x = time / length, y clamped to 0..1, four
// decimals, linear segments without curvature, the whole curve looped).
juce::String motionCurveText (const std::vector<MotionPoint>& points, double lengthSeconds);
} // namespace FenkSampleImport
