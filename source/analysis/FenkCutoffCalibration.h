#pragma once

#include "analysis/FenkFrameAnalysis.h"

#include <cstdint>
#include <vector>

namespace FenkSampleImport
{
// Which low-pass cutoff gives which brightness for one measured harmonic
// spectrum: the driver inverts it to turn each frame's brightness into a
// cutoff.
struct CutoffCurve
{
    bool valid = false;
    std::vector<double> logCutoff;   // ln Hz, increasing (56 entries or empty)
    std::vector<double> logCentroid; // ln of the simulated brightness in Hz, non-decreasing
    double centroidScale = 1.0;      // divisor of a measured brightness before its logarithm
    double minCutoffHz = 30.0;       // lowest cutoff the driver may derive
};

// Simulates the harmonics (magnitudes[1..harmonicCount], index 0 unused)
// through a two-pole low-pass at 56 cutoffs from 30 Hz to 0.45 x sampleRate
// and measures each result with the frame analysis' band brightness, on the
// bin width of frameSize and the bands of frames. Invalid for f0 below 18 Hz,
// no or silent harmonics, or a curve too flat to invert. Pure.
CutoffCurve calibrateCutoffCurve (const double* magnitudes, double f0, double stiffness, double sampleRate,
                                  int32_t frameSize, int32_t harmonicCount, const FrameAnalysis& frames);

// The Hann window's spectral kernel at a distance of D bins from a partial:
// 1 on the partial, 0.5 one bin away, 0 from 2.5 bins on.
double hannKernel (double D);
} // namespace FenkSampleImport
