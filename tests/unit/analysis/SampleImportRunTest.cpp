/*
 * Checks how an import decides between playing an engine timbre and playing the sample's own
 * cycle. Frames are rendered by the engine's cycle builder and then distorted by known amounts, so
 * the expected number of deviating bins is known in advance. The mismatch flag from that
 * comparison then decides whether the source is copied as a drawn cycle. The last tests run the
 * complete import, once on a mono saw and once on a path with no file.
 */
#include <gtest/gtest.h>

#include "analysis/FenkSampleImportRun.h"
#include "engine/FenkCycleBuilder.h"
#include "unit/analysis/SampleImportFixtures.h"

#include <juce_dsp/juce_dsp.h>

#include <complex>
#include <initializer_list>

// The import run: engine timbres from the source frames and the check that an
// engine can render its frame.

using namespace fenkimporttest;
using namespace FenkSampleImport;

namespace
{
std::vector<float> builtFrame (const FenkEngineShape& timbre)
{
    // The engine renders this frame itself, so comparing it with the same timbre should show
    // almost no deviation.
    std::vector<float> out (4096, 0.0f);
    FenkCycleBuilder builder;
    builder.buildCycle (timbre, out.data(), 0.0f, 0);
    return out;
}

// The frame with the given bins raised by db (both halves of the spectrum).
std::vector<float> withBinsRaised (const std::vector<float>& frame, std::initializer_list<int> bins, double db)
{
    // Order 12 means 2^12 = 4096 points, the length of a frame.
    juce::dsp::FFT fft (12);
    std::vector<std::complex<float>> in (4096), spec (4096), out (4096);
    for (int i = 0; i < 4096; ++i)
        in[(size_t) i] = frame[(size_t) i];
    fft.perform (in.data(), spec.data(), false);
    const auto gain = (float) std::pow (10.0, db / 20.0);
    // Bin k and its mirror 4096 - k get the same gain, which keeps the inverse transform real; 10
    // dB is a factor of about 3.16. Bins must lie between 1 and 2047: 0 would index past the end,
    // and 2048 is its own mirror and would be raised twice.
    for (int k : bins)
    {
        spec[(size_t) k] *= gain;
        spec[(size_t) (4096 - k)] *= gain;
    }
    fft.perform (spec.data(), out.data(), true);
    std::vector<float> result (4096);
    for (int i = 0; i < 4096; ++i)
        result[(size_t) i] = out[(size_t) i].real();
    return result;
}
} // namespace

TEST (SampleImportRun, FitCheckCountsBinsTheEngineMisses)
{
    const FenkEngineShape saw; // the default timbre: a saw
    const auto frame = builtFrame (saw);

    const auto same = checkTimbreFit (frame.data(), saw, 64);
    EXPECT_FALSE (same.mismatch);
    EXPECT_LT (same.rmsDeviationDb, 0.1f);
    // Makes sure that the comparison had enough bins to work on, since zero outliers would mean
    // nothing if hardly any were compared.
    EXPECT_GE (same.comparedBins, 20);
    EXPECT_EQ (same.outlierBins, 0);

    // Two strong harmonics 10 dB off: still within the fit; a third switches.
    const auto two = checkTimbreFit (withBinsRaised (frame, { 2, 4 }, 10.0).data(), saw, 64);
    EXPECT_EQ (two.outlierBins, 2);
    EXPECT_LE (two.rmsDeviationDb, 3.0f);
    EXPECT_FALSE (two.mismatch);
    const auto three = checkTimbreFit (withBinsRaised (frame, { 2, 4, 6 }, 10.0).data(), saw, 64);
    EXPECT_EQ (three.outlierBins, 3);
    EXPECT_TRUE (three.mismatch);

    // A frame with fewer than three bins above -45 dB is never a mismatch.
    std::vector<float> sine (4096);
    // A pure sine with two periods per frame has its energy in bin 2 alone. That is too few bins
    // to judge, so the check reports 0 compared bins and no deviation.
    for (int i = 0; i < 4096; ++i)
        sine[(size_t) i] = (float) std::sin (2.0 * pi * 2.0 * i / 4096.0);
    const auto pure = checkTimbreFit (sine.data(), saw, 64);
    EXPECT_FALSE (pure.mismatch);
    EXPECT_EQ (pure.comparedBins, 0);
    EXPECT_FLOAT_EQ (pure.rmsDeviationDb, 0.0f);
}

TEST (SampleImportRun, MismatchPlaysTheSourceCycleAsDrawn)
{
    FenkEngineShape analysed;
    analysed.bright = 0.8f;
    analysed.weight = 0.3f;
    FenkEngineShape applied = analysed;
    bool drawn = false;
    std::vector<float> source (4096), drawnSamples (2048, 0.0f);
    // Each sample equals its index, so the copied values tell which source positions they came
    // from.
    for (int i = 0; i < 4096; ++i)
        source[(size_t) i] = (float) i;

    // A default check carries no mismatch, so the call must leave both the timbre and the drawn
    // flag alone.
    TimbreFitCheck fine;
    useSourceAsDrawnCycle (analysed, applied, drawn, drawnSamples.data(), source.data(), fine);
    EXPECT_FALSE (drawn);
    EXPECT_EQ (applied, analysed);

    TimbreFitCheck off;
    off.mismatch = true;
    useSourceAsDrawnCycle (analysed, applied, drawn, drawnSamples.data(), source.data(), off);
    EXPECT_TRUE (drawn);
    // Only the weight survives from the analysed timbre. The shape becomes the drawn one and the
    // brightness goes back to its default instead of staying at 0.8.
    FenkEngineShape expected;
    expected.shape = fenktable::shapeDraw;
    expected.weight = 0.3f;
    EXPECT_EQ (applied, expected);
    EXPECT_EQ (drawnSamples[0], 0.0f);
    // The value 2047 shows that the first half of the frame is copied sample by sample. Taking
    // every second sample would give 4094 here.
    EXPECT_EQ (drawnSamples[2047], 2047.0f);
}

TEST (SampleImportRun, MonoFileCopiesEngineAIntoB)
{
    fenktest::TempFolder tmp;
    const double rate = 44100.0;
    const auto result = runSampleImport (writeFixture (tmp, "saw.wav", { saw (220.0, 1.2, rate) }, rate));
    ASSERT_TRUE (result.valid);
    EXPECT_TRUE (result.analysis.pitchFound);
    EXPECT_EQ (result.analysedTimbreB, result.analysedTimbreA);
    EXPECT_EQ (result.appliedTimbreB, result.appliedTimbreA);
    EXPECT_EQ (result.airB, result.airA);
    EXPECT_EQ (result.drawnB, result.drawnA);
    EXPECT_EQ (result.fitCheckB.comparedBins, result.fitCheckA.comparedBins);
    EXPECT_EQ (result.fitCheckB.rmsDeviationDb, result.fitCheckA.rmsDeviationDb);
    EXPECT_EQ (result.sourceFrameB, result.sourceFrameA);
    EXPECT_FLOAT_EQ (result.analysis.balance, 0.5f);
    // At least three bins were compared, so the missing drawn cycle below is a real verdict and
    // not the result of a frame with too little to judge.
    EXPECT_GT (result.fitCheckA.comparedBins, 2); // the check ran
    // A saw is a shape the engine plays: no drawn cycle.
    EXPECT_FALSE (result.drawnA);
    EXPECT_EQ (result.appliedTimbreA.shape, (int) fenktable::shapeSaw);
}

TEST (SampleImportRun, FailedAnalysisGivesAnInvalidDefaultResult)
{
    fenktest::TempFolder tmp;
    // The file is never written, so reading fails and the result keeps its defaults, with the
    // reason stored in the analysis.
    const auto result = runSampleImport (tmp.folder.getChildFile ("nothing.wav"));
    EXPECT_FALSE (result.valid);
    EXPECT_EQ (result.analysis.failure, AnalysisFailure::unreadable);
    EXPECT_FALSE (result.drawnA);
    EXPECT_EQ (result.appliedTimbreA, FenkEngineShape {});
}
