#include <gtest/gtest.h>

#include "analysis/FenkFilterFit.h"
#include "unit/analysis/AnalysisTestSignals.h"

using namespace FenkSampleImport;
using namespace fenkanalysistest;

namespace
{
constexpr double rate = 44100.0;

// Band levels of a sample whose fixed spectrum (a tilt) passes one filter
// configuration at the grid cutoff cutoffIndex(frame), with a gain per frame.
template <typename CutoffIndex>
FrameAnalysis filteredFrames (int frames, int type, bool twoStage, double resonance, CutoffIndex cutoffIndex)
{
    auto fa = framesWithRms (std::vector<float> ((size_t) frames, 0.5f), rate);
    for (int f = 0; f < frames; ++f)
        for (int j = 0; j < fa.bandCount; ++j)
        {
            const double base = -10.0 - 0.8 * j;
            const double gain = 3.0 * std::sin (f * 0.3);
            const double fc = cutoffGridHz (cutoffIndex (f), rate);
            fa.bandLevelsDb.push_back ((float) (base + gain
                                                + configurationResponseDb (type, twoStage, resonance,
                                                                           fa.bandCentresHz[(size_t) j], fc, rate)));
        }
    return fa;
}

int triangleSweep (int f) { return 20 + std::abs ((f % 40) - 20) * 3 / 2; } // grid 20..50 and back
int lowSweep (int f) { return 10 + std::abs ((f % 40) - 20) * 5 / 4; }     // grid 10..35 and back
} // namespace

TEST (FilterFit, CutoffGridAndResponses)
{
    EXPECT_NEAR (cutoffGridHz (0, rate), 40.0, 1.0e-9);
    EXPECT_NEAR (cutoffGridHz (63, rate), 19845.0, 1.0e-6);
    EXPECT_NEAR (cutoffGridHz (0, 48000.0), 40.0, 1.0e-9);
    EXPECT_NEAR (cutoffGridHz (63, 48000.0), 21600.0, 1.0e-6);

    // At the cutoff a two-pole section is damping^-1 (Q) in level.
    EXPECT_NEAR (filterResponseDb (0, 1.0, 2.0), -6.0206, 1.0e-3);
    EXPECT_NEAR (filterResponseDb (1, 1.0, 1.0 / 9.14), 19.22, 0.01);
    EXPECT_NEAR (filterResponseDb (2, 1000.0, std::sqrt (2.0)), 0.0, 1.0e-3);
    EXPECT_NEAR (filterResponseDb (0, 0.001, std::sqrt (2.0)), 0.0, 1.0e-3);
    EXPECT_LT (filterResponseDb (3, 1.0, 1.0), -250.0);
    // The configuration response is floored at -50 dB.
    EXPECT_DOUBLE_EQ (configurationResponseDb (0, true, 0.0, 15000.0, 100.0, rate), -50.0);
}

TEST (FilterFit, ChoiceOfConfiguration)
{
    const struct { std::array<float, 8> errors; int index; bool single; } cases[] = {
        { { 5, 4, 3, 2.95f, 6, 6, 6, 6 }, 2, true },   // two-stage winner within 3%: its twin
        { { 5, 4, 3, 2.9f, 6, 6, 6, 6 }, 3, false },   // more than 3% better: stays
        { { 2, 2, 2, 2, 2, 2, 2, 2 }, 0, false },      // ties: the lowest index
        { { 9, 9, 9, 9, 9, 9, 1.0f, 1.03f }, 6, false },
        { { 9, 9, 9, 9, 9, 9, 1.03f, 1.0f }, 6, true },
    };
    for (const auto& c : cases)
    {
        const auto chosen = chooseConfiguration (c.errors);
        EXPECT_EQ (chosen.index, c.index);
        EXPECT_EQ (chosen.preferredSingleStage, c.single);
    }
}

TEST (FilterFit, CutoffPerFrameHoldsAndInterpolates)
{
    const auto v = cutoffPerFrame ({ 100.0f, 400.0f, 400.0f }, { 3, 5, 9 }, 12);
    ASSERT_EQ (v.size(), (size_t) 12);
    for (int i = 0; i <= 3; ++i)
        EXPECT_FLOAT_EQ (v[(size_t) i], 100.0f);
    EXPECT_NEAR (v[4], 200.0f, 1.0e-3f); // geometric midpoint
    EXPECT_FLOAT_EQ (v[5], 400.0f);
    for (int i = 9; i < 12; ++i)
        EXPECT_FLOAT_EQ (v[(size_t) i], 400.0f);
}

TEST (FilterFit, HighPassSweepIsFoundAndTracked)
{
    const int frames = 40;
    const auto fa = filteredFrames (frames, 2, false, 0.3, triangleSweep);
    const auto fit = fitFilterTrack (fa, 0, frames - 1, rate);
    ASSERT_TRUE (fit.fitted);
    EXPECT_EQ (fit.frameCount, frames);
    EXPECT_EQ (fit.filterType, 2);
    EXPECT_EQ (fit.twoStage, 0);
    EXPECT_FLOAT_EQ (fit.resonance, 0.3f);
    EXPECT_LT (fit.chosenError, 0.05f);
    EXPECT_GT (fit.lowPassError, 1.5f);
    ASSERT_TRUE (fit.sweep);
    EXPECT_EQ (fit.sweepStartFrame, 0);
    EXPECT_EQ (fit.sweepEndFrame, frames - 1);
    ASSERT_EQ (fit.cutoffHzPerFrame.size(), (size_t) frames);
    ASSERT_EQ (fit.powerRatioPerFrame.size(), (size_t) frames);
    for (int f = 0; f < frames; ++f)
    {
        EXPECT_NEAR (std::log (fit.cutoffHzPerFrame[(size_t) f]), std::log (cutoffGridHz (triangleSweep (f), rate)), 1.0e-4)
            << "frame " << f;
        EXPECT_GE (fit.powerRatioPerFrame[(size_t) f], 0.03f);
        EXPECT_LE (fit.powerRatioPerFrame[(size_t) f], 1.0f);
    }
    EXPECT_NEAR (fit.minCutoffHz, cutoffGridHz (20, rate), 0.01);
    EXPECT_NEAR (fit.maxCutoffHz, cutoffGridHz (50, rate), 0.1);
}

TEST (FilterFit, SweepDecision)
{
    const struct { int index; float chosen, lowPass, minHz, maxHz; bool sweep; } cases[] = {
        { 2, 0.5f, 3.0f, 300.0f, 1000.0f, true },
        { 0, 0.5f, 3.0f, 300.0f, 1000.0f, false }, // a low-pass is never a sweep
        { 2, 0.5f, 3.0f, 300.0f, 419.0f, false },  // moves by less than a factor 1.4
        { 2, 0.5f, 3.0f, 300.0f, 420.0f, true },
        { 2, 1.66f, 3.0f, 300.0f, 1000.0f, false }, // not 45% better than the low-pass
        { 2, 1.65f, 3.0f, 300.0f, 1000.0f, true },
        { 4, 3.3f, 9.0f, 300.0f, 1000.0f, false },  // explains the sample too poorly
        { 4, 0.5f, 1.4f, 300.0f, 1000.0f, false },  // the low-pass already fits
    };
    for (const auto& c : cases)
        EXPECT_EQ (isFilterSweep (c.index, c.chosen, c.lowPass, c.minHz, c.maxHz), c.sweep)
            << c.index << " " << c.chosen << " " << c.lowPass << " " << c.maxHz;
}

TEST (FilterFit, UsableLowPassPathFollowsTheMovement)
{
    // A soft low-pass moving down and up again over a tilted spectrum. (In
    // this model a band-pass or high-pass equals a low-pass up to a fixed
    // spectrum and a gain per frame, except where the -50 dB floor bites, so
    // configuration 0 need not be chosen; its own path is what is checked.)
    const int frames = 40;
    const auto fa = filteredFrames (frames, 0, false, 0.0, lowSweep);
    const auto fit = fitFilterTrack (fa, 0, frames - 1, rate);
    ASSERT_TRUE (fit.fitted);
    ASSERT_TRUE (fit.lowPassUsable);
    EXPECT_LE (fit.lowPassError, 2.5f);
    EXPECT_LE (fit.lowPassError, 0.6f * fit.flatError);
    const auto& lp = fit.lowPassCutoffPerFrame;
    ASSERT_EQ (lp.size(), (size_t) frames);
    EXPECT_GT (lp[0], 2.0f * lp[10]);
    EXPECT_GT (lp[10], 1.5f * lp[20]);
    EXPECT_LT (1.5f * lp[20], lp[30]);

    // The high-pass sweep is no low-pass: nothing usable.
    const auto hp = fitFilterTrack (filteredFrames (frames, 2, false, 0.3, triangleSweep), 0, frames - 1, rate);
    EXPECT_FALSE (hp.lowPassUsable);
    EXPECT_TRUE (hp.lowPassCutoffPerFrame.empty());
}

TEST (FilterFit, SmallCutoffMovementIsNoSweep)
{
    // A band-pass moving over 5 grid steps: 40 x (0.45 x 44100 / 40)^(5/63) is a factor 1.63;
    // over 2 steps a factor 1.22, below the 1.4 needed.
    const auto fa = filteredFrames (30, 1, false, 0.3, [] (int f) { return 30 + (f / 10) % 2 * 2; });
    const auto fit = fitFilterTrack (fa, 0, 29, rate);
    ASSERT_TRUE (fit.fitted);
    EXPECT_EQ (fit.filterType, 1);
    EXPECT_LT (fit.maxCutoffHz, 1.4f * fit.minCutoffHz);
    EXPECT_FALSE (fit.sweep);
}

TEST (FilterFit, RefusalsAndFrameSelection)
{
    const auto fa = filteredFrames (200, 1, false, 0.3, triangleSweep);
    EXPECT_FALSE (fitFilterTrack (fa, 10, 23, rate).fitted); // 14 frames
    EXPECT_TRUE (fitFilterTrack (fa, 10, 24, rate).fitted);  // 15 frames
    EXPECT_FALSE (fitFilterTrack (fa, 190, 210, rate).fitted); // outside the frames

    auto quiet = fa;
    std::fill (quiet.rms.begin(), quiet.rms.end(), 0.0f);
    EXPECT_FALSE (fitFilterTrack (quiet, 0, 100, rate).fitted);

    // Fewer than 12 frames at 10% of the peak: refused; exactly 12: those.
    auto sparse = fa;
    std::fill (sparse.rms.begin(), sparse.rms.end(), 0.01f);
    for (int f = 0; f < 11; ++f)
        sparse.rms[(size_t) (5 + 3 * f)] = 1.0f;
    EXPECT_FALSE (fitFilterTrack (sparse, 0, 60, rate).fitted);
    sparse.rms[50] = 1.0f;
    const auto twelve = fitFilterTrack (sparse, 0, 60, rate);
    ASSERT_TRUE (twelve.fitted);
    ASSERT_EQ (twelve.selectedFrames.size(), (size_t) 12);
    EXPECT_EQ (twelve.selectedFrames.front(), 5);
    EXPECT_EQ (twelve.selectedFrames.back(), 50);

    // More than 60: 60 spread evenly.
    const auto many = fitFilterTrack (fa, 0, 129, rate);
    ASSERT_EQ (many.selectedFrames.size(), (size_t) 60);
    EXPECT_EQ (many.frameCount, 60);
    for (int k = 0; k < 60; ++k)
        EXPECT_EQ (many.selectedFrames[(size_t) k], k * 130 / 60);
    for (const auto& path : many.cutoffPathHz)
        EXPECT_EQ (path.size(), (size_t) 60);

    // Too few bands at a low rate.
    auto narrow = framesWithRms (std::vector<float> (40, 1.0f), 1000.0);
    narrow.bandLevelsDb.assign ((size_t) (40 * narrow.bandCount), -20.0f);
    ASSERT_LT (narrow.bandCount, 8);
    EXPECT_FALSE (fitFilterTrack (narrow, 0, 39, 1000.0).fitted);
}
