#pragma once

#include "analysis/FenkSustainSegment.h"

#include <cstdint>
#include <vector>

namespace FenkSampleImport
{
// Segment types of the envelope model: 1 linear, 2 hold (stays at from), 3
// power curve with a bend in -1..1 (exponent |bend| x 4 + 1, mirrored for a
// negative bend), 4 smootherstep; any other type is linear.
float shapeValue (int32_t type, float bend, float from, float to, float t);

// Attack (0 -> 1), decay (1 -> sustain), then sustain, at t seconds; 0 for
// t <= 0. types and bends point at two values each (attack, decay).
float adsValue (float t, float attack, float decay, float sustain, const int32_t* types, const float* bends);

// Stage times (seconds, 0.001..30) and sustain level (0..1 of the peak).
struct EnvelopeStages
{
    float attack = 0.001f;
    float decay = 0.001f;
    float sustain = 0.0f;
    float release = 0.001f;
};

// Mean of rms over frame - halfWidth .. frame + halfWidth, cut to the range
// [rangeStart, rangeEnd] (already clamped to the curve).
float meanAround (const std::vector<float>& rms, int32_t rangeStart, int32_t rangeEnd, int32_t frame,
                  int32_t halfWidth);

// 10%-90% rise of the 5-frame mean up to peakFrame with the frame smear
// (0.8 x frameSeconds) taken out; 0.003 s when the range starts at 60% of
// peakLevel or more.
float estimateAttackTime (const std::vector<float>& rms, int32_t rangeStart, int32_t rangeEnd,
                          float secondsPerFrame, double frameSeconds, float peakLevel, int32_t peakFrame);

// Stages of any level or position curve over [firstFrame, lastFrame] without a
// sustain segment (floor, 90th percentile top, tail mean).
EnvelopeStages estimateEnvelopeStages (const std::vector<float>& curve, int32_t firstFrame, int32_t lastFrame,
                                       float secondsPerFrame);

// The amplitude envelope from the RMS curve and the sustain segment.
// frameSeconds is the frame length N / sampleRate.
EnvelopeStages estimateAmpEnvelope (const std::vector<float>& rms, int32_t firstFrame, int32_t lastFrame,
                                    float secondsPerFrame, double frameSeconds, const SustainSegment& segment);
} // namespace FenkSampleImport
