#include <gtest/gtest.h>

#include "analysis/FenkSustainSegment.h"
#include "unit/analysis/AnalysisTestSignals.h"

using namespace FenkSampleImport;
using namespace fenkanalysistest;

namespace
{
constexpr float spf = secondsPerFrame44k;

void expectEmpty (const SustainSegment& s)
{
    EXPECT_FALSE (s.found);
    EXPECT_FALSE (s.releaseFound);
    EXPECT_FALSE (s.endReleased);
    EXPECT_EQ (s.startFrame, 0);
    EXPECT_EQ (s.endFrame, 0);
}
} // namespace

TEST (SustainSegment, ConstantLevelGivesTheRangeLessTenFramesEachEnd)
{
    // Around the range the level is different, so a search that leaks out of
    // the range would show.
    for (int n : { 46, 80 })
    {
        SCOPED_TRACE (n);
        std::vector<float> rms;
        appendLevel (rms, 20, 0.01f);
        appendLevel (rms, n, 0.5f);
        appendLevel (rms, 20, 2.0f);
        const auto fa = framesWithRms (rms);
        const auto s = findSustainSegment (fa, 20, 20 + n - 1, spf);
        ASSERT_TRUE (s.found);
        EXPECT_FALSE (s.endReleased);
        EXPECT_EQ (s.startFrame, 30);
        EXPECT_EQ (s.endFrame, 20 + n - 1 - 10);
        EXPECT_FLOAT_EQ (s.level, 0.5f);
        EXPECT_FLOAT_EQ (s.peak, 0.5f);
        EXPECT_FALSE (s.releaseFound);
    }

    // 45 frames leave 25 after trimming: below the 26-frame minimum (0.3 s).
    std::vector<float> rms;
    appendLevel (rms, 45, 0.5f);
    const auto s = findFlatSustain (framesWithRms (rms), 0, 44, spf);
    EXPECT_FALSE (s.found);
    EXPECT_FLOAT_EQ (s.peak, 0.5f);
}

TEST (SustainSegment, ShortRangesSilenceAndBadTimingFindNothing)
{
    std::vector<float> rms (100, 0.5f);
    const auto fa = framesWithRms (rms);
    expectEmpty (findSustainSegment (fa, 10, 16, spf)); // 7 frames
    expectEmpty (findFlatSustain (fa, 10, 16, spf));
    expectEmpty (findReleasedPlateau (fa, 10, 16, spf));
    expectEmpty (findSustainSegment (fa, 0, 99, 0.0f));
    expectEmpty (findSustainSegment (framesWithRms (std::vector<float> (100, 0.0f)), 0, 99, spf));
    EXPECT_EQ (findSustainSegment (framesWithRms (std::vector<float> (100, 0.0f)), 0, 99, spf).peak, 0.0f);
    expectEmpty (findSustainSegment (framesWithRms ({}), 0, 10, spf));
    // A range outside the curve is clamped to it.
    EXPECT_TRUE (findSustainSegment (fa, -50, 500, spf).found);
}

TEST (SustainSegment, ReleaseInsideTheRange)
{
    std::vector<float> rms;
    appendRamp (rms, 5, 0.0f, 1.0f);
    appendLevel (rms, 95, 1.0f);   // frames 5..99
    appendLevel (rms, 5, 0.5f);    // a dip, 100..104
    appendLevel (rms, 15, 1.0f);   // back up, 105..119
    appendLevel (rms, 20, 0.02f);  // released, 120..139
    const auto s = findFlatSustain (framesWithRms (rms), 0, 139, spf);
    ASSERT_TRUE (s.found);
    ASSERT_TRUE (s.releaseFound);
    // The scan passes the dip: the last window still at 85% ends at 119.
    EXPECT_EQ (s.releaseFrame, 118);
    EXPECT_LT (s.endFrame, s.releaseFrame);
    EXPECT_GT (s.level, 0.9f);
}

TEST (SustainSegment, LaterLowerPlateauWins)
{
    std::vector<float> rms;
    appendLevel (rms, 60, 1.0f);
    appendLevel (rms, 100, 0.6f);
    appendLevel (rms, 20, 0.01f);
    const auto s = findFlatSustain (framesWithRms (rms), 0, 179, spf);
    ASSERT_TRUE (s.found);
    EXPECT_GE (s.startFrame, 60);
    EXPECT_LE (s.endFrame, 159);
    EXPECT_NEAR (s.level, 0.6f, 1.0e-4f);
    EXPECT_NEAR (s.peak, 1.0f, 1.0e-4f); // the loud part before it
    EXPECT_TRUE (s.releaseFound);

    // A later plateau at 75% of the first is not "clearly lower": the first stays.
    std::vector<float> close;
    appendLevel (close, 60, 1.0f);
    appendLevel (close, 60, 0.75f);
    const auto c = findFlatSustain (framesWithRms (close), 0, 119, spf);
    ASSERT_TRUE (c.found);
    EXPECT_LT (c.startFrame, 60);
}

TEST (SustainSegment, EqualRunsKeepTheEarlierOne)
{
    // Two separated plateaus of the same length and level.
    std::vector<float> rms;
    appendLevel (rms, 60, 1.0f);
    appendLevel (rms, 40, 0.05f);
    appendLevel (rms, 60, 1.0f);
    const auto s = findFlatSustain (framesWithRms (rms), 0, (int) rms.size() - 1, spf);
    ASSERT_TRUE (s.found);
    EXPECT_LT (s.endFrame, 60);
}

TEST (SustainSegment, PlateauReleasedJustBeforeTheEnd)
{
    // 0.2 s plateau (too short for the flat search), then a fast release and
    // the end of the file.
    std::vector<float> rms;
    appendRamp (rms, 3, 0.2f, 1.0f);
    appendLevel (rms, 18, 1.0f);
    appendRamp (rms, 4, 0.5f, 0.02f);
    appendLevel (rms, 10, 0.01f);
    const auto fa = framesWithRms (rms);
    const int last = (int) rms.size() - 1;
    EXPECT_FALSE (findFlatSustain (fa, 0, last, spf).found);

    const auto s = findSustainSegment (fa, 0, last, spf);
    ASSERT_TRUE (s.found);
    EXPECT_TRUE (s.releaseFound);
    EXPECT_TRUE (s.endReleased);
    EXPECT_GE (s.endFrame - s.startFrame + 1, 13);
    EXPECT_LE (s.endFrame, 21);
    EXPECT_GE (s.releaseFrame, s.endFrame);
    EXPECT_NEAR (s.level, 1.0f, 0.05f);
    const auto direct = findReleasedPlateau (fa, 0, last, spf);
    EXPECT_EQ (direct.startFrame, s.startFrame);
    EXPECT_EQ (direct.endFrame, s.endFrame);
    EXPECT_EQ (direct.releaseFrame, s.releaseFrame);

    // The same plateau followed by a long tail at 20% is not released near the end.
    std::vector<float> tail (rms.begin(), rms.begin() + 21);
    appendLevel (tail, 200, 0.2f);
    EXPECT_FALSE (findReleasedPlateau (framesWithRms (tail), 0, 40, spf).found);
}
