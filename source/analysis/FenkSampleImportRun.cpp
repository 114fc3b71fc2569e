// The sample import run: the analysis, each engine's timbre from its source
// frame, the check that the engine can render that frame, and the level
// balance of two stereo layers.
#include "analysis/FenkSampleImportRun.h"

#include "analysis/FenkAnalysisFft.h"
#include "analysis/FenkHarmonicAnalysis.h"
#include "analysis/FenkSampleAudio.h"
#include "engine/FenkCycleBuilder.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace FenkSampleImport
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// A plain sum of squares over the 4096 samples. It is not divided by the length because it only
// serves in a ratio of two frames of equal length.
double energyOf (const float* frame)
{
    double e = 0.0;
    for (int i = 0; i < 4096; ++i)
        e += (double) frame[i] * (double) frame[i];
    return e;
}
} // namespace

void cycleBinMagnitudes (const float* frame, double* out)
{
    const auto* fft = sharedFft (12);
    std::vector<std::complex<float>> in (4096), spectrum (4096);
    for (int i = 0; i < 4096; ++i)
        in[(size_t) i] = { frame[i], 0.0f };
    fft->perform (in.data(), spectrum.data(), false);
    // Bin 0, the constant offset, is left out; out needs room for 257 values.
    for (int k = 1; k <= 256; ++k)
        out[k] = (double) std::abs (spectrum[(size_t) k]);
}

// Renders the timbre, transforms both frames and measures how far the dB difference per bin
// spreads. The mean difference is taken out first, so the same spectrum at another level is a
// perfect match.
TimbreFitCheck checkTimbreFit (const float* sourceFrame, const FenkEngineShape& timbre, int32_t harmonicCount)
{
    std::vector<float> built (4096, 0.0f);
    {
        auto builder = std::make_unique<FenkCycleBuilder>();
        builder->buildCycle (timbre, built.data(), 0.0f, 0);
    }

    std::array<double, 257> S {}, B {};
    cycleBinMagnitudes (sourceFrame, S.data());
    cycleBinMagnitudes (built.data(), B.data());

    const int n = std::clamp<int> (harmonicCount, 1, 64);
    // The tiny start value keeps floor above zero for a silent source: no bin passes, and the
    // logarithm below never gets a zero S.
    double peak = 1.0e-12;
    for (int k = 1; k <= n; ++k)
        peak = std::max (peak, S[(size_t) k]);
    const double floor = peak * std::pow (10.0, -2.25);

    std::vector<int> bins;
    std::vector<double> deviation;
    for (int k = 1; k <= n; ++k)
        if (S[(size_t) k] >= floor)
        {
            bins.push_back (k);
            // A bin the engine leaves empty is held to 1e-9, so with S at 1 it counts as 180 dB
            // instead of infinity.
            deviation.push_back (20.0 * std::log10 (S[(size_t) k] / std::max (B[(size_t) k], 1.0e-9)));
        }

    TimbreFitCheck check;
    // Too few bins to judge: the default check reports no mismatch, so the analysed timbre stays
    // in use.
    if (bins.size() < 3)
        return check;

    double mean = 0.0;
    for (auto d : deviation)
        mean += d;
    mean /= (double) deviation.size();

    // 30 dB below the peak. Weaker bins still count in the rms but cannot become outliers.
    const double outlierLevel = peak * std::pow (10.0, -1.5);
    double sq = 0.0, largest = 0.0;
    int outliers = 0;
    for (size_t i = 0; i < bins.size(); ++i)
    {
        const double e = deviation[i] - mean;
        sq += e * e;
        largest = std::max (largest, std::abs (e));
        if (std::abs (e) > 9.0 && S[(size_t) bins[i]] >= outlierLevel)
            ++outliers;
    }
    check.rmsDeviationDb = (float) std::sqrt (sq / (double) bins.size());
    check.maxDeviationDb = (float) largest;
    check.comparedBins = (int32_t) bins.size();
    check.outlierBins = outliers;
    // Three outliers above 9 dB add more than 243 to sq, which alone lifts the rms above 3 dB for
    // up to 27 bins. The outlier count therefore decides only when 28 or more bins dilute the rms.
    check.mismatch = check.rmsDeviationDb > 3.0f || outliers >= 3;
    return check;
}

void useSourceAsDrawnCycle (const FenkEngineShape& analysed, FenkEngineShape& applied, bool& drawn,
                            float* drawnSamples, const float* sourceFrame, const TimbreFitCheck& check)
{
    // applied and drawn stay as they were, so the caller must have set applied to the analysed
    // timbre before.
    if (! check.mismatch)
        return;
    drawn = true;
    std::copy (sourceFrame, sourceFrame + 2048, drawnSamples);
    applied = FenkEngineShape {};
    applied.shape = fenktable::shapeDraw;
    applied.weight = analysed.weight;
}

FenkSampleImportResult runSampleImportOnAudio (const SampleAudio& audio)
{
    FenkSampleImportResult result;
    result.analysis = analyseSampleAudio (audio, result.sourceFrameA.data(), result.sourceFrameB.data());
    const auto& a = result.analysis;
    if (! a.valid)
        return result;

    {
        auto harmonic = std::make_unique<FenkHarmonicAnalysis>();
        analyseCycleHarmonics (*harmonic, result.analysedTimbreA, result.sourceFrameA.data(), &result.airA,
                               a.harmonicCountA, true, a.fundamentalHz);
        if (a.layerBFound)
            analyseCycleHarmonics (*harmonic, result.analysedTimbreB, result.sourceFrameB.data(), &result.airB,
                                   a.harmonicCountB, true, a.fundamentalHz);
        else
        {
            result.analysedTimbreB = result.analysedTimbreA;
            result.airB = result.airA;
        }
    }

    if (a.pitchFound)
    {
        result.airA = a.airA;
        result.airB = a.airB;
    }
    // Has to come before the copies to the applied timbres and before the fit checks, or both
    // would use the stretch from the single frames.
    if (a.inharmonicityFound && a.stretchExponent > 0.0f)
        result.analysedTimbreA.stretch = result.analysedTimbreB.stretch = a.stretchExponent;

    result.appliedTimbreA = result.analysedTimbreA;
    result.appliedTimbreB = result.analysedTimbreB;

    if (a.pitchFound)
    {
        result.fitCheckA = checkTimbreFit (result.sourceFrameA.data(), result.analysedTimbreA, a.harmonicCountA);
        result.fitCheckB = a.layerBFound
                               ? checkTimbreFit (result.sourceFrameB.data(), result.analysedTimbreB, a.harmonicCountB)
                               : result.fitCheckA;
        useSourceAsDrawnCycle (result.analysedTimbreA, result.appliedTimbreA, result.drawnA,
                               result.drawnSamplesA.data(), result.sourceFrameA.data(), result.fitCheckA);
        if (a.layerBFound)
            useSourceAsDrawnCycle (result.analysedTimbreB, result.appliedTimbreB, result.drawnB,
                                   result.drawnSamplesB.data(), result.sourceFrameB.data(), result.fitCheckB);
        else if (result.drawnA)
        {
            result.appliedTimbreB = result.appliedTimbreA;
            result.drawnB = true;
            result.drawnSamplesB = result.drawnSamplesA;
        }
    }

    // The balance of two layers from the frames the engines will play.
    if (a.stereo && a.layerBFound)
    {
        std::vector<float> builtA (4096, 0.0f), builtB (4096, 0.0f);
        {
            auto builder = std::make_unique<FenkCycleBuilder>();
            // buildCycle is not given the drawn samples, so a drawn engine is measured from its
            // source frame instead.
            if (! result.drawnA)
                builder->buildCycle (result.appliedTimbreA, builtA.data(), 0.0f, 0);
            if (! result.drawnB)
                builder->buildCycle (result.appliedTimbreB, builtB.data(), 0.0f, 0);
        }
        const float* frameA = result.drawnA ? result.sourceFrameA.data() : builtA.data();
        const float* frameB = result.drawnB ? result.sourceFrameB.data() : builtB.data();
        // The amplitude ratio of the two frames. The small terms prevent a division by zero and
        // make two silent frames give 1.
        const double d = std::sqrt ((energyOf (frameA) + 1e-18) / (energyOf (frameB) + 1e-18));
        // Maps a ratio from 0 to infinity onto 0..1. Equal levels give atan(1) / (pi / 2) = 0.5; a
        // product of 2 gives about 0.70. Results within 0.01 of the centre become exactly 0.5.
        const double x = std::atan (std::pow (10.0, a.channelLevelRatioDb / 20.0) * d) / (pi / 2.0);
        result.analysis.balance = std::abs (x - 0.5) < 0.01 ? 0.5f : (float) std::clamp (x, 0.0, 1.0);
    }

    result.valid = true;
    return result;
}
} // namespace FenkSampleImport

// An unreadable file arrives here as empty audio, so it is the analysis that has to report the
// failure.
FenkSampleImportResult runSampleImport (const juce::File& file)
{
    return FenkSampleImport::runSampleImportOnAudio (FenkSampleImport::readSampleAudio (file));
}
