#pragma once

#include "analysis/FenkFrameAnalysis.h"

#include <array>
#include <vector>

namespace FenkSampleImport
{
// Result of the filter fit: the sample's band levels over time explained as a
// fixed spectrum, a per-frame gain and one filter with a moving cutoff.
// Configurations 0..7 are (low-pass, 1 stage), (low-pass, 2), (band-pass, 1),
// (band-pass, 2), (high-pass, 1), (high-pass, 2), (notch, 1), (notch, 2).
struct FilterFit
{
    bool fitted = false;
    bool sweep = false; // a moving filter was detected
    int32_t filterType = 0; // 0 low-pass, 1 band-pass, 2 high-pass, 3 notch
    int32_t twoStage = 0;
    float resonance = 0.1f;
    float flatError = 0.0f; // dB RMS, filterless model
    float lowPassError = 0.0f;
    float chosenError = 0.0f;
    std::array<float, 8> errors {};
    int32_t frameCount = 0; // analysed (selected) frames
    std::vector<float> cutoffHzPerFrame;   // sweep only: every frame of the sample
    std::vector<float> powerRatioPerFrame; // sweep only: passed share of the spectrum's power, 0.03..1
    bool preferredSingleStage = false;
    bool lowPassUsable = false;
    std::vector<float> lowPassCutoffPerFrame; // when lowPassUsable: every frame of the sample
    std::vector<int32_t> selectedFrames;
    std::array<std::vector<float>, 8> cutoffPathHz; // per configuration, at each selected frame
    int32_t sweepStartFrame = 0, sweepEndFrame = 0;
    float minCutoffHz = 0.0f, maxCutoffHz = 0.0f;
};

// Fits the band levels of frames firstFrame..lastFrame (valid frame indices).
// Needs 8 bands, lastFrame - firstFrame >= 14 and 12 frames at 10% of the
// range's peak RMS; otherwise fitted stays false. Message thread, pure.
FilterFit fitFilterTrack (const FrameAnalysis& frames, int32_t firstFrame, int32_t lastFrame, double sampleRate);

// dB response of a two-pole analog prototype at frequency / cutoff = ratio:
// type 1 band-pass, 2 high-pass, 3 notch, else low-pass.
double filterResponseDb (int32_t type, double ratio, double damping);

// Response of one configuration (type, stages, resonance 0..0.6) at a band
// centre for a cutoff, with the bilinear pre-warp at sampleRate and the -50 dB
// floor.
double configurationResponseDb (int32_t type, bool twoStage, double resonance, double bandHz, double cutoffHz,
                                double sampleRate);

// Cutoff i (0..63) of the search grid: 40 Hz up to 0.45 x sampleRate, log spaced.
double cutoffGridHz (int32_t index, double sampleRate);

// The chosen configuration for the best errors: the least error (lowest index
// on ties); a two-stage winner within 3% of its one-stage twin gives way to it.
struct ChosenConfiguration
{
    int32_t index = 0;
    bool preferredSingleStage = false;
};
ChosenConfiguration chooseConfiguration (const std::array<float, 8>& errors);

// The sweep decision for the chosen configuration: never for configuration 0;
// otherwise the filter must explain the sample clearly better than the
// low-pass (chosen <= 0.55 x low-pass error, chosen <= 3.2 dB, low-pass >=
// 1.5 dB) and its cutoff must move by a factor 1.4 or more.
bool isFilterSweep (int32_t chosenIndex, float chosenError, float lowPassError, float minCutoffHz, float maxCutoffHz);

// One cutoff per frame of a frames-long sample from a path over the selected
// frames: held before the first and after the last, log-interpolated between.
std::vector<float> cutoffPerFrame (const std::vector<float>& pathHz, const std::vector<int32_t>& selectedFrames,
                                   int32_t frameCount);
} // namespace FenkSampleImport
