/*
 * Checks the stereo image stage by splitting signals into mid (the half sum) and side (the half
 * difference) and watching what happens to the side. Helpers build a signal with a known side, run
 * it through in blocks and measure the side's RMS. Levels are measured late in the signal, because
 * BASS MONO and SPACE have filters, ramps and delay lines that must settle first.
 */
#include <gtest/gtest.h>
#include "fx/FenkPostImageStage.h"

#include <cmath>
#include <vector>

using namespace fenkpost;

namespace
{
struct Stereo
{
    std::vector<float> l, r;
};

Stereo sides (int n, double freq, double sr)
{
    Stereo s { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
    for (int i = 0; i < n; ++i)
    {
        // m is the mid and d the side: with l = m + d and r = m - d, half the difference gives d
        // back. The mid is a slow sine that ignores freq, so the tested tone is in the side alone.
        const float m = 0.3f * (float) std::sin (0.01 * i);
        const float d = 0.4f * (float) std::sin (2.0 * 3.14159265358979 * freq * i / sr);
        s.l[(size_t) i] = m + d;
        s.r[(size_t) i] = m - d;
    }
    return s;
}

float sideRms (const Stereo& s, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < s.l.size(); ++i)
    {
        const double d = 0.5 * (s.l[i] - s.r[i]);
        sum += d * d;
    }
    return (float) std::sqrt (sum / (double) (s.l.size() - from));
}

void run (ImageStage& img, Stereo& s, float width, float space, float bass, int block = 480)
{
    for (size_t at = 0; at < s.l.size(); at += (size_t) block)
    {
        // The default of 480 samples is 10 ms at 48 kHz, so a 20 ms blend spans two blocks and
        // must carry over.
        const int n = (int) std::min<size_t> ((size_t) block, s.l.size() - at);
        img.process (s.l.data() + at, s.r.data() + at, n, width, space, bass);
    }
}
} // namespace

TEST (PostImageStage, WidthScalesTheSide)
{
    for (float width : { 0.0f, 2.0f })
    {
        ImageStage img;
        img.prepare (48000.0);
        auto s = sides (4800, 1000.0, 48000.0);
        const auto in = s;
        run (img, s, width, 0.0f, 0.0f);
        for (size_t i = 0; i < s.l.size(); ++i)
        {
            const float mid = (in.l[i] + in.r[i]) * 0.5f;
            const float side = (in.l[i] - in.r[i]) * 0.5f * width;
            ASSERT_NEAR (s.l[i], mid + side, 1.0e-6f) << width;
            ASSERT_NEAR (s.r[i], mid - side, 1.0e-6f) << width;
            if (width == 0.0f)
            {
                ASSERT_EQ (s.l[i], s.r[i]);
            }
        }
    }
}

TEST (PostImageStage, NeutralSettingsLeaveTheBlockUntouched)
{
    ImageStage img;
    img.prepare (44100.0);
    auto s = sides (2000, 300.0, 44100.0);
    const auto in = s;
    // 30 Hz is below the 40 Hz limit, so BASS MONO counts as off, and the output must match bit
    // for bit.
    run (img, s, 1.0f, 0.0f, 30.0f);
    EXPECT_EQ (s.l, in.l);
    EXPECT_EQ (s.r, in.r);
    // A null channel or an empty block does nothing.
    img.process (s.l.data(), nullptr, 10, 0.0f, 1.0f, 100.0f);
    img.process (s.l.data(), s.r.data(), 0, 0.0f, 1.0f, 100.0f);
    EXPECT_EQ (s.l, in.l);
}

TEST (PostImageStage, BassMonoRemovesOnlyTheLowSide)
{
    const double sr = 48000.0;
    ImageStage low;
    low.prepare (sr);
    auto s = sides (48000, 40.0, sr);
    run (low, s, 1.0f, 0.0f, 120.0f);
    // A sine of amplitude 0.4 has an RMS of 0.4 * 0.7071 = 0.283; the factor 0.1 is the 20 dB. The
    // first half second is skipped.
    EXPECT_LT (sideRms (s, 24000), 0.4f * 0.7071f * 0.1f); // 40 Hz: more than 20 dB down

    ImageStage high;
    high.prepare (sr);
    auto h = sides (48000, 2000.0, sr);
    run (high, h, 1.0f, 0.0f, 120.0f);
    EXPECT_NEAR (sideRms (h, 24000), 0.4f * 0.7071f, 0.01f);

    // A value below 40 Hz switches it off with a 20 ms blend, then the side returns.
    auto back = sides (48000, 40.0, sr);
    // Uses the stage from above again, so the blend starts with BASS MONO active; a fresh stage
    // would have nothing to switch off.
    run (low, back, 1.0f, 0.0f, 30.0f);
    EXPECT_NEAR (sideRms (back, 24000), 0.4f * 0.7071f, 0.01f);
}

TEST (PostImageStage, SpaceAddsDiffusedMidToTheSideAndStopsAfterwards)
{
    ImageStage img;
    img.prepare (48000.0);
    // At 48 samples per ms, 1.7 ms is 81.6, rounded to 82, and 14.3 ms is 686.4, rounded to 686.
    EXPECT_EQ (img.lineLength (0), 82);  // 1.7 ms
    EXPECT_EQ (img.lineLength (4), 686); // 14.3 ms
    Stereo mono { std::vector<float> (9600), std::vector<float> (9600) };
    for (size_t i = 0; i < mono.l.size(); ++i)
        mono.l[i] = mono.r[i] = 0.5f * (float) std::sin (0.05 * (double) i);
    run (img, mono, 1.0f, 1.0f, 0.0f);
    // Both input channels are equal, so the side is zero on entry and what is measured here comes
    // from SPACE.
    EXPECT_GT (sideRms (mono, 4800), 0.05f);

    // SPACE back to 0: after the ramp and the tail nothing is added any more.
    Stereo later { std::vector<float> (48000), std::vector<float> (48000) };
    for (size_t i = 0; i < later.l.size(); ++i)
        later.l[i] = later.r[i] = 0.5f * (float) std::sin (0.05 * (double) i);
    run (img, later, 1.0f, 0.0f, 0.0f);
    // Exactly 0 means both channels are identical again; a faint leftover from the delay lines
    // would fail.
    EXPECT_EQ (sideRms (later, 24000), 0.0f);
}
