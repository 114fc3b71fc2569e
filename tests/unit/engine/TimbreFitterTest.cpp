/*
 * Renders known shapes to 4096-sample cycles and checks how closely the fitter gets back to them
 * from other starting shapes. fit is handed its target, while error and gridSearch take none, so
 * setTarget has to come before them. Results are compared by error or descriptor by descriptor.
 */
#include "engine/FenkTimbreFitter.h"
#include "TableTestHelpers.h"

#include <gtest/gtest.h>

using namespace fenktable;

namespace
{
// Each call uses a new builder, so no rendering depends on an earlier one.
std::vector<float> render (const FenkEngineShape& s)
{
    FenkCycleBuilder builder;
    std::vector<float> out (4096);
    builder.buildCycle (s, out.data(), 0.0f, 0);
    return out;
}

// Compares without tolerance, so fits that should agree must agree exactly.
void expectSameDescriptors (const FenkEngineShape& a, const FenkEngineShape& b)
{
    for (int d = 0; d < FenkTimbreFitter::numDescriptors; ++d)
        EXPECT_EQ (FenkTimbreFitter::getDescriptor (a, d), FenkTimbreFitter::getDescriptor (b, d)) << "descriptor " << d;
}
} // namespace

TEST (TimbreFitter, ExactStartSurvivesAPlainRefine)
{
    FenkEngineShape start;
    start.shape = shapeSquare;
    start.bright = 0.37f;
    start.drive = 0.21f;
    const auto target = render (start);

    FenkTimbreFitter fitter;
    fitter.setTarget (target.data());
    EXPECT_NEAR (fitter.error (start), 0.0f, 1.0e-6f);
    // The error is already about 0 here, so the refine must not drift to another setting that
    // renders alike.
    const auto result = fitter.fit (target.data(), start, false);
    EXPECT_EQ (result.shape, start.shape);
    expectSameDescriptors (result, start);
}

TEST (TimbreFitter, PlainRefineImprovesAndKeepsShape)
{
    FenkEngineShape truth;
    truth.shape = shapeSaw;
    truth.bright = 0.8f;
    truth.soft = 0.4f;
    const auto target = render (truth);

    // The fit must stay on the triangle although the target is a saw, so the test asks for a
    // smaller error, not for one near 0.
    FenkEngineShape start;
    start.shape = shapeTriangle;
    FenkTimbreFitter fitter;
    fitter.setTarget (target.data());
    const float before = fitter.error (start);
    const auto result = fitter.fit (target.data(), start, false);
    EXPECT_EQ (result.shape, shapeTriangle);
    EXPECT_LT (fitter.error (result), before);

    // This fitter never had setTarget called: fit must work from its own argument and give the
    // same result on every run.
    FenkTimbreFitter again;
    const auto repeat = again.fit (target.data(), start, false);
    expectSameDescriptors (repeat, result);
}

TEST (TimbreFitter, FullSearchPicksAGeneratedShape)
{
    FenkEngineShape truth;
    truth.shape = shapeSquare;
    truth.pw = 0.3f;
    const auto target = render (truth);

    FenkEngineShape start;
    start.shape = shapeSine;
    start.cycle = 1.0f;
    FenkTimbreFitter fitter;
    const auto result = fitter.fit (target.data(), start, true);
    // Accepts whichever shape from saw to sine the search settles on, since another one may come
    // close to the narrow square.
    EXPECT_GE (result.shape, shapeSaw);
    EXPECT_LE (result.shape, shapeSine);
    fitter.setTarget (target.data());
    EXPECT_LT (fitter.error (result), fitter.error (start));
    EXPECT_EQ (result.cycle, start.cycle);
}

TEST (TimbreFitter, GridSearchKeepsThePresentValueOnTies)
{
    // A silent target and a silent candidate (DRAW without a drawn cycle):
    // every grid point ties, so the present value survives.
    std::vector<float> silence (4096, 0.0f);
    FenkTimbreFitter fitter;
    fitter.setTarget (silence.data());
    FenkEngineShape draw;
    draw.shape = shapeDraw;
    draw.warp = 0.33f;
    // Nine evenly spaced points over 0..1 lie 0.125 apart, with 0.25 and 0.375 around 0.33, so
    // getting 0.33 back means that no grid point replaced it.
    EXPECT_EQ (fitter.gridSearch (draw, FenkTimbreFitter::warp, 0.0f, 1.0f, 9), 0.33f);
    EXPECT_EQ (draw.warp, 0.33f);
}

TEST (TimbreFitter, NonFiniteErrorsNeverWin)
{
    FenkEngineShape truth;
    const auto target = render (truth);
    FenkTimbreFitter fitter;
    fitter.setTarget (target.data());

    // A candidate whose every rendering is non-finite keeps its values.
    FenkEngineShape broken;
    // The NaN stays in place while jag is searched, so no grid point can offer a finite error.
    broken.bright = std::numeric_limits<float>::quiet_NaN();
    broken.jag = 0.4f;
    EXPECT_FALSE (std::isfinite (fitter.error (broken)));
    EXPECT_EQ (fitter.gridSearch (broken, FenkTimbreFitter::jag, 0.0f, 1.0f, 9), 0.4f);

    FenkEngineShape start;
    start.shape = fenktable::shapeSaw;
    start.soft = 0.5f;
    const auto fitted = fitter.fit (target.data(), start, false);
    EXPECT_TRUE (std::isfinite (fitter.error (fitted)));
    // Equality is allowed because a fit may find nothing better than its start.
    EXPECT_LE (fitter.error (fitted), fitter.error (start));
}

TEST (TimbreFitter, BothEnginesAtOnceMatchSeparateFits)
{
    FenkEngineShape truthA, truthB, start;
    truthA.bright = 0.8f;
    truthB.shape = fenktable::shapeSquare;
    truthB.soft = 0.6f;
    start.shape = fenktable::shapeTriangle;
    const auto targetA = render (truthA), targetB = render (truthB);

    const auto both = fenktable::fitBothEngines (targetA.data(), start, targetB.data(), start, false);
    // One fitter serves both fits, so the second must not be influenced by the first. The targets
    // differ, which would expose swapped results.
    FenkTimbreFitter fitter;
    expectSameDescriptors (both.a, fitter.fit (targetA.data(), start, false));
    expectSameDescriptors (both.b, fitter.fit (targetB.data(), start, false));
}
