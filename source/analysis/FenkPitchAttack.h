#pragma once

#include "analysis/FenkPitchEnvelope.h"
#include "analysis/FenkSampleAudio.h"

#include <cstdint>
#include <vector>

namespace FenkSampleImport
{
// One point of the spectral partial track.
struct TrackPoint
{
    float time = 0.0f;   // seconds after the start sample
    float cents = 0.0f;  // against the reference frequency
    float level = 0.0f;  // peak magnitude / window sum
    float window = 0.0f; // analysis window length, seconds
};

// Follows the dominant partial from startSample + duration back to
// startSample in 1 ms steps with windows of at least three periods (64..4096
// samples, zero-padded eight times), starting at endHz and searching +-7
// semitones around each prediction. Points in increasing time; none for a
// track under 8 steps or frequencies under 15 Hz. Sample analysis thread only
// (shared FFT engines).
std::vector<TrackPoint> trackPartialBackward (const SampleAudio& audio, double sampleRate, double referenceHz,
                                              int32_t startSample, double duration, double endHz);

// Merges the spectral track of the first 40..120 ms with the period contour
// of fit and refits the envelope with an optional attack segment. Returns
// true when fit was replaced by the refined model; on false fit may still
// hold the new track and residual ratios (the driver keeps those). Sample
// analysis thread only.
bool refinePitchEnvelopeAttack (const SampleAudio& audio, double sampleRate, double f0, int32_t onsetSample,
                                PitchEnvelopeFit& fit);
} // namespace FenkSampleImport
