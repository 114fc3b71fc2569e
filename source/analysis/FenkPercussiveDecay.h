#pragma once

#include "analysis/FenkSampleAnalysis.h"
#include "analysis/FenkSustainSegment.h"

#include <vector>

namespace FenkSampleImport
{
// Summary of the die-away fit of a percussive sample.
struct DecayFit
{
    bool found = false; // a falling segment replaced part of the envelope
    int32_t type = 3;
    float bend = -1.0f;
    float time = 1.0f;       // seconds, 0.001..30
    double modelError = 0.0; // mean |existing envelope - measured| in dB
    double decayError = 0.0; // the same for the best falling segment
    double length = 0.0;     // seconds of the analysed die-away
};

// Compares the envelope in the record with the measured die-away (in dB) from
// the loudest frame (or, for a sustained note with a release, from its
// release frame) down to -60 dB, and replaces the decay (then sustain 0) or
// the release by one falling segment when that is at least 40% better and the
// envelope misses by 5 dB or more on average.
DecayFit fitPercussiveDecay (const std::vector<float>& rms, int32_t startFrame, float secondsPerFrame,
                             const SustainSegment& segment, FenkSampleAnalysis& record);
} // namespace FenkSampleImport
