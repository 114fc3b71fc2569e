#pragma once

#include "analysis/FenkSampleAudio.h"

#include <cstdint>
#include <vector>

namespace FenkSampleImport
{
// The decaying pitch envelope of a note: a deviation that starts depthCents
// off the settled pitch and falls to 0 over decayTime, optionally after a
// short attack in which it rises from 0.
struct PitchEnvelopeFit
{
    bool found = false;
    float depthCents = 0.0f;  // at the start of the decay, against the settled pitch (positive: sharp)
    float decayTime = 0.0f;   // seconds until the deviation reaches 0
    int32_t decayShape = 3;   // 1 linear, 3 power, 4 smootherstep
    float decayBend = -1.0f;  // bend of a power decay
    float fitQuality = 0.0f;  // 1 - residual / contour energy
    float tailRms = 0.0f;     // cents, after 1.3 x the decay end
    float settleCents = 0.0f; // settled pitch against f0, removed from the contour
    float tailSpread = 0.0f;  // cents, 90th minus 10th percentile of the late contour
    int32_t pointCount = 0;
    int32_t pointsInDecay = 0;
    float attackTime = 0.001f;
    int32_t attackShape = 1;
    float attackBend = 0.0f;
    bool hasAttack = false;
    bool refined = false;     // the attack refinement replaced the fit
    float plainResidualRatio = 0.0f;
    float attackResidualRatio = 0.0f;
    std::vector<float> trackTimes, trackCents; // spectral track of the first milliseconds
    std::vector<float> times; // seconds after the onset
    std::vector<float> cents; // against the settled pitch (against f0 when fewer than 16 points)
};

// A decay segment from 1 to 0 over x = t / T in 0..1 (0 from x = 1 on), by
// envelope segment type: 1 linear, 2 hold (1), 3 power with bend, 4
// smootherstep.
double pitchDecayShape (int32_t type, double bend, double x);

// An attack segment rising from 0 to 1 over x in 0..1 (type 2 gives 0).
double pitchAttackShape (int32_t type, double bend, double x);

// The decay candidates of the fit, in search order, as (type, bend).
struct SegmentCandidate
{
    int32_t type;
    float bend;
};
extern const SegmentCandidate pitchDecayCandidates[12];

// Tracks the period of the mono signal from the end of the first 2.5 s back
// to 6 ms after the onset (2 ms steps) and fits one decay segment to the
// contour in cents. minClarity is the period search clarity a point must
// exceed. Pure; defaults for f0 below 18 Hz, a negative onset, fewer than
// 4096 samples or a note too short to track.
PitchEnvelopeFit fitPitchEnvelope (const SampleAudio& audio, double sampleRate, double f0, int32_t onsetSample,
                                   int32_t endSample, float minClarity);
} // namespace FenkSampleImport
