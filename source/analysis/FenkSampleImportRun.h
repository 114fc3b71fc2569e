#pragma once

#include "analysis/FenkSampleAnalysis.h"
#include "engine/FenkTableParams.h"

#include <array>
#include <cstdint>

namespace FenkSampleImport
{
// How closely the frame an engine renders for a timbre matches the source
// frame, over the bins of the strongest harmonics (dB around their mean).
struct TimbreFitCheck
{
    float rmsDeviationDb = 0.0f;
    float maxDeviationDb = 0.0f;
    int32_t comparedBins = 0;
    int32_t outlierBins = 0;
    bool mismatch = false; // the engine would not reproduce the frame
};
} // namespace FenkSampleImport

// What a sample import applies: the analysis, one source frame per engine
// (two cycles each), each engine's timbre as analysed and as it is to be
// applied (the analysed one, or a drawn cycle when the engine cannot render
// the source), the air values and the drawn cycles.
struct FenkSampleImportResult
{
    bool valid = false;
    FenkSampleAnalysis analysis;
    std::array<float, 4096> sourceFrameA {};
    std::array<float, 4096> sourceFrameB {};
    FenkEngineShape analysedTimbreA, analysedTimbreB;
    FenkEngineShape appliedTimbreA, appliedTimbreB;
    float airA = 0.0f, airB = 0.0f;
    FenkSampleImport::TimbreFitCheck fitCheckA, fitCheckB;
    bool drawnA = false, drawnB = false;
    std::array<float, 2048> drawnSamplesA {};
    std::array<float, 2048> drawnSamplesB {};
};

// Analyses a file into a result; valid false (analysis.failure says why) when
// the analysis failed. Message thread, synchronous and heavy.
FenkSampleImportResult runSampleImport (const juce::File& file);

namespace FenkSampleImport
{
// The import run on decoded audio (what runSampleImport does after reading).
FenkSampleImportResult runSampleImportOnAudio (const SampleAudio& audio);

// Magnitudes of bins 1..256 of the 4096-point transform of frame into
// out[1..256] (out[0] is not written). Uses one process-wide transform:
// message thread only.
void cycleBinMagnitudes (const float* frame, double* out);

// Compares the source frame with the frame the engine builds for timbre over
// the first harmonicCount (1..64) bins within 45 dB of the strongest.
TimbreFitCheck checkTimbreFit (const float* sourceFrame, const FenkEngineShape& timbre, int32_t harmonicCount);

// On a mismatch: the engine plays the source's first cycle as a drawn cycle
// (applied becomes the default timbre with shape DRAW and analysed's weight).
void useSourceAsDrawnCycle (const FenkEngineShape& analysed, FenkEngineShape& applied, bool& drawn,
                            float* drawnSamples, const float* sourceFrame, const TimbreFitCheck& check);
} // namespace FenkSampleImport
