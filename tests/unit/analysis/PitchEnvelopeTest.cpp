/*
 * Checks the two-step pitch envelope analysis on sines whose pitch follows a known curve in cents.
 * The first step tracks the pitch in 2 ms steps from 6 ms after the onset and fits a decay to it.
 * The second takes that fit, tracks one partial backward in 1 ms steps, and decides whether a
 * short rise comes before the decay. It edits the fit in place, so tests copy the first result
 * before refining. Other checks cover the segment shape formulas and the inputs that must leave
 * defaults or earlier values alone.
 */
#include <gtest/gtest.h>
#include "AnalysisTestSignals.h"
#include "analysis/FenkPeriodSearch.h"
#include "analysis/FenkPitchAttack.h"
#include "analysis/FenkPitchEnvelope.h"

#include <cmath>
#include <functional>

using namespace FenkSampleImport;

namespace
{
constexpr double rate = 48000.0;

// A sine whose pitch in cents against f0 follows centsAt(t), t seconds after
// the onset; silence before the onset.
SampleAudio glide (double f0, double seconds, const std::function<double (double)>& centsAt, int onset = 0,
                   double sampleRate = rate)
{
    SampleAudio a;
    a.sampleRate = sampleRate;
    const int n = onset + (int) (seconds * sampleRate);
    a.mono.assign ((size_t) n, 0.0f);
    double phase = 0.0;
    // The sine starts at phase zero on the onset, so the tone begins without a click.
    for (int i = onset; i < n; ++i)
    {
        const double t = (i - onset) / sampleRate;
        a.mono[(size_t) i] = (float) (0.5 * std::sin (phase));
        // Converts cents to a frequency ratio: 1200 cents on 220 Hz gives 440 Hz. Accumulating the
        // phase keeps the wave continuous while the pitch moves.
        phase += 2.0 * fenkanalysistest::pi * f0 * std::pow (2.0, centsAt (t) / 1200.0) / sampleRate;
    }
    return a;
}

// With 1200 cents over 0.2 s, the value is 600 at 0.1 s and 0 from 0.2 s on.
double linearDrop (double t, double startCents, double seconds)
{
    return t < seconds ? startCents * (1.0 - t / seconds) : 0.0;
}

// Fits up to the last sample, at the rate stored with the audio.
PitchEnvelopeFit fitOf (const SampleAudio& a, double f0, int onset = 0, float minClarity = 0.6f)
{
    return fitPitchEnvelope (a, a.sampleRate, f0, onset, (int) a.mono.size() - 1, minClarity);
}
} // namespace

TEST (PitchEnvelope, OctaveDropOverTwoHundredMilliseconds)
{
    const auto a = glide (220.0, 1.2, [] (double t) { return linearDrop (t, 1200.0, 0.2); });
    const auto fit = fitOf (a, 220.0);
    EXPECT_TRUE (fit.found);
    EXPECT_NEAR (fit.depthCents, 1200.0f, 60.0f);
    // Decay times come from a grid of 24 values from 0.02 to 1.5 s, evenly spaced by ratio. The
    // true 0.2 s falls between entries 12 and 13, so either neighbour is right.
    const double grid[] = { 0.02 * std::pow (75.0, 12.0 / 23.0), 0.02 * std::pow (75.0, 13.0 / 23.0) }; // 0.190, 0.229
    EXPECT_TRUE (std::abs (fit.decayTime - grid[0]) < 1e-4 || std::abs (fit.decayTime - grid[1]) < 1e-4)
        << fit.decayTime;
    // A decay of 0.2 s at one point every 2 ms gives about 100 points.
    EXPECT_NEAR (fit.pointsInDecay, 100, 15);
    EXPECT_GT (fit.fitQuality, 0.95f);
    EXPECT_NEAR (fit.settleCents, 0.0f, 2.0f);
    EXPECT_EQ ((int) fit.times.size(), fit.pointCount);
    EXPECT_EQ (fit.times.size(), fit.cents.size());
    EXPECT_GE (fit.times.front(), 0.006f - 1e-6f);
    // Times must rise strictly although the tracker visits the last position first.
    for (size_t i = 1; i < fit.times.size(); ++i)
        EXPECT_GT (fit.times[i], fit.times[i - 1]);
}

TEST (PitchEnvelope, SteadyToneAndVibratoAreNotEnvelopes)
{
    const auto steady = fitOf (glide (220.0, 1.2, [] (double) { return 0.0; }), 220.0);
    EXPECT_FALSE (steady.found);
    // Plenty of points were tracked, so the steady tone is turned down for its small depth and not
    // for lack of data.
    EXPECT_GT (steady.pointCount, 100);
    EXPECT_LT (std::abs (steady.depthCents), 50.0f);

    const auto vibrato = fitOf (glide (220.0, 1.5, [] (double t) { return 30.0 * std::sin (2.0 * 3.14159265 * 5.0 * t); }),
                                220.0);
    EXPECT_FALSE (vibrato.found);
    // Vibrato of 30 cents each way swings 60 in all and never settles, which shows as a wide
    // spread in the tail.
    EXPECT_GT (vibrato.tailSpread, 40.0f);
}

TEST (PitchEnvelope, SettledOffsetIsRemoved)
{
    // The note settles 20 cents above the f0 it is measured against.
    const auto a = glide (220.0, 1.2, [] (double t) { return 20.0 + linearDrop (t, -600.0, 0.15); });
    const auto fit = fitOf (a, 220.0);
    EXPECT_NEAR (fit.settleCents, 20.0f, 2.0f);
    EXPECT_TRUE (fit.found);
    // Depth is counted from the settled pitch: the curve starts at -580 cents, and taking off the
    // 20 cents gives -600.
    EXPECT_NEAR (fit.depthCents, -600.0f, 40.0f);
    EXPECT_NEAR (fit.cents.back(), 0.0f, 2.0f);
}

TEST (PitchEnvelope, InputsThatGiveTheDefaults)
{
    const auto a = glide (220.0, 1.0, [] (double) { return 0.0; });
    // The rejected cases are a very low f0, a negative onset, a short sample, a range one step too
    // short and empty audio. The range case ends at sample 1344, just 11 steps after the skip.
    for (const auto& fit : { fitPitchEnvelope (a, rate, 17.0, 0, 40000, 0.6f), fitPitchEnvelope (a, rate, 220.0, -1, 40000, 0.6f),
                             fitOf (glide (220.0, 4000.0 / rate, [] (double) { return 0.0; }), 220.0),
                             fitPitchEnvelope (a, rate, 220.0, 0, 288 + 11 * 96, 0.6f), // shorter than 6 ms + 12 steps
                             fitPitchEnvelope (SampleAudio {}, rate, 220.0, 0, 40000, 0.6f) })
    {
        EXPECT_FALSE (fit.found);
        EXPECT_EQ (fit.pointCount, 0);
        EXPECT_TRUE (fit.times.empty());
        EXPECT_EQ (fit.decayShape, 3);
        EXPECT_EQ (fit.decayBend, -1.0f);
    }
}

TEST (PitchEnvelope, FifteenPointsAreStoredUnshifted)
{
    // 14 steps after the 6 ms skip: 15 positions; f0 is 50 cents below the tone.
    const auto a = glide (220.0, 0.5, [] (double) { return 0.0; }, 4800);
    const double f0 = 220.0 * std::pow (2.0, -50.0 / 1200.0);
    // The 10 extra samples are less than a step of 96, so they add no sixteenth point.
    const auto fit = fitPitchEnvelope (a, rate, f0, 4800, 4800 + 288 + 14 * 96 + 10, 0.6f);
    ASSERT_EQ (fit.pointCount, 15);
    // With 15 points no settled pitch is subtracted, so the 50 cents between tone and f0 stay in
    // the contour.
    EXPECT_EQ (fit.settleCents, 0.0f);
    for (const float c : fit.cents)
        EXPECT_NEAR (c, 50.0f, 2.0f);
    EXPECT_FALSE (fit.found);
}

TEST (PitchEnvelope, ClarityMustExceedTheMinimum)
{
    // The clarity of the first tracked position (the last one in time), measured
    // with the tracker's own window: exactly that clarity as the minimum drops it.
    const auto a = glide (220.0, 1.0, [] (double) { return 0.0; });
    const int end = 30000;
    const double P0 = rate / 220.0;
    const int h = 96, skip = 288;
    // The last position is 309 steps after the skip: 288 + 309 x 96 = 29952. These formulas must
    // follow the tracker; if its step, skip or window changes, this test has to change with it.
    const int L = (end - skip) / h;
    const int p = skip + L * h;
    const int maxLag = (int) std::ceil (1.33 * P0), minLag = std::max (4, (int) std::floor (P0 / 1.33));
    // For 220 Hz the lags run from 164 to 291 and the window is 768 samples, set by the 16 ms
    // minimum.
    const int E = std::max (2 * maxLag + 8, (int) std::clamp (2.8 * P0, 0.016 * rate, 0.06 * rate));
    float clarity = 0.0f;
    ASSERT_GT (findPeriod (a.mono.data() + p - E / 2, E, rate, &clarity, minLag, maxLag), 0.0);

    const float lastTime = (float) (p / rate);
    // The next smaller float lets the last point through, while the exact clarity drops it. The
    // comparison must therefore be strict.
    const auto below = fitPitchEnvelope (a, rate, 220.0, 0, end, std::nextafter (clarity, 0.0f));
    ASSERT_FALSE (below.times.empty());
    EXPECT_FLOAT_EQ (below.times.back(), lastTime);
    const auto exact = fitPitchEnvelope (a, rate, 220.0, 0, end, clarity);
    EXPECT_TRUE (exact.times.empty() || exact.times.back() != lastTime);
}

TEST (PitchEnvelope, SegmentShapes)
{
    struct Case
    {
        int type;
        double bend, x, decay, attack;
    };
    // In each row decay and attack add up to 1, as one shape mirrors the other. The last row has x
    // = 2 and expects the end values, so x is held at 1.
    const Case cases[] = {
        { 1, 0.0, 0.25, 0.75, 0.25 },  { 2, 0.0, 0.5, 1.0, 0.0 }, { 4, 0.0, 0.5, 0.5, 0.5 },
        { 3, 0.25, 0.5, 0.75, 0.25 },  { 3, -0.25, 0.5, 0.25, 0.75 }, { 1, 0.0, 1.0, 0.0, 1.0 },
        { 3, 1.0, 2.0, 0.0, 1.0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (pitchDecayShape (c.type, c.bend, c.x), c.decay, 1e-12) << c.type << " " << c.bend << " " << c.x;
        EXPECT_NEAR (pitchAttackShape (c.type, c.bend, c.x), c.attack, 1e-12) << c.type << " " << c.bend << " " << c.x;
    }
}

// --- Attack refinement -----------------------------------------------------

TEST (PitchAttack, TrackFollowsThePartialAndRejectsLowFrequencies)
{
    const auto a = glide (200.0, 0.5, [] (double) { return 0.0; });
    // The limit applies to both frequencies: 14 Hz is rejected as the last argument and as the
    // third.
    EXPECT_TRUE (trackPartialBackward (a, rate, 200.0, 0, 0.1, 14.0).empty());
    EXPECT_TRUE (trackPartialBackward (a, rate, 14.0, 0, 0.1, 200.0).empty());
    EXPECT_TRUE (trackPartialBackward (a, rate, 200.0, 0, 0.007, 200.0).empty()); // 7 steps

    const auto track = trackPartialBackward (a, rate, 200.0, 0, 0.1, 200.0);
    // 0.1 s at 1 ms per step gives about 100 points; a few may be missing near the onset.
    ASSERT_GE (track.size(), 90u);
    for (size_t i = 0; i < track.size(); ++i)
    {
        if (i > 0)
        {
            EXPECT_GT (track[i].time, track[i - 1].time);
        }
        // Cents are checked after the first 10 ms, while order and window length must hold for
        // every point.
        if (track[i].time > 0.01f)
        {
            EXPECT_NEAR (track[i].cents, 0.0f, 3.0f) << track[i].time;
        }
        EXPECT_FLOAT_EQ (track[i].window, 1024.0f / 48000.0f); // three periods of 200 Hz need 720 samples
    }
    EXPECT_FLOAT_EQ (track.back().time, 0.1f);
}

TEST (PitchAttack, LowRateUsesLongerWindows)
{
    const auto a = glide (50.0, 0.5, [] (double) { return 0.0; }, 0, 8000.0);
    // The onset is set 0.2 s into a tone that is already sounding, so the long windows have signal
    // on both sides.
    const auto track = trackPartialBackward (a, 8000.0, 50.0, 1600, 0.05, 50.0);
    ASSERT_FALSE (track.empty());
    EXPECT_FLOAT_EQ (track.back().time, 0.05f);     // 50 steps of 8 samples
    EXPECT_FLOAT_EQ (track.back().window, 0.064f); // 3 x 8000 / 50 = 480 -> 512 samples
    EXPECT_NEAR (track.back().cents, 0.0f, 5.0f);
}

TEST (PitchAttack, KickWithARisingAttackGetsAnAttackSegment)
{
    const int onset = 4800;
    auto kick = [] (double t) {
        // The pitch climbs from 900 to 1200 cents in 4 ms, with 1050 at 2 ms. That is over before
        // the first fit's contour begins at 6 ms, so the finer backward track has to reveal it.
        if (t < 0.004)
            return 900.0 + 300.0 * t / 0.004;
        return linearDrop (t - 0.004, 1200.0, 0.02 * std::pow (75.0, 11.0 / 23.0)); // 158 ms, on the fit's grid
    };
    const double f0 = 200.0;
    const auto a = glide (f0, 1.2, kick, onset);
    const auto first = fitOf (a, f0, onset);
    // Refinement needs more than 15 points, so this guards the call below.
    ASSERT_GT (first.pointCount, 15);
    auto fit = first;
    ASSERT_TRUE (refinePitchEnvelopeAttack (a, rate, f0, onset, fit));
    EXPECT_TRUE (fit.refined);
    EXPECT_TRUE (fit.found);
    EXPECT_TRUE (fit.hasAttack);
    EXPECT_GE (fit.attackTime, 0.003f);
    EXPECT_LE (fit.attackTime, 0.006f);
    // Depth is the top of the rise, not the 900 cents at the onset.
    EXPECT_NEAR (fit.depthCents, 1200.0f, 100.0f);
    EXPECT_FALSE (fit.trackTimes.empty());
    EXPECT_EQ (fit.trackTimes.size(), fit.trackCents.size());
    // The attack model must leave less than half the error of the plain one.
    EXPECT_LT (fit.attackResidualRatio, 0.5f * fit.plainResidualRatio);
}

TEST (PitchAttack, PluckThatOnlyFallsKeepsThePlainModel)
{
    const auto a = glide (200.0, 1.2, [] (double t) { return linearDrop (t, 1200.0, 0.15); });
    const auto first = fitOf (a, 200.0);
    ASSERT_TRUE (first.found);

    auto fit = first;
    ASSERT_TRUE (refinePitchEnvelopeAttack (a, rate, 200.0, 0, fit));
    EXPECT_TRUE (fit.refined);
    EXPECT_FALSE (fit.hasAttack);
    // A plain result carries the shortest attack, 1 ms, with shape 1.
    EXPECT_FLOAT_EQ (fit.attackTime, 0.001f);
    EXPECT_EQ (fit.attackShape, 1);

    // Without an accepted first fit the plain model is not taken.
    auto unfound = first;
    // Just the flag changes; the contour is the same one that was refined with success above.
    unfound.found = false;
    EXPECT_FALSE (refinePitchEnvelopeAttack (a, rate, 200.0, 0, unfound));
    EXPECT_FALSE (unfound.refined);
    EXPECT_FALSE (unfound.found);
    EXPECT_FALSE (unfound.trackTimes.empty()); // the track and the ratios are still filled
}

TEST (PitchAttack, TooShortContoursAndTracksChangeNothing)
{
    const auto a = glide (200.0, 1.0, [] (double) { return 0.0; });

    // A contour ending at 70 ms: e = 35 ms.
    PitchEnvelopeFit shortFit;
    // The 33 points run from 6 to 70 ms in 2 ms steps.
    for (int i = 0; i < 33; ++i)
    {
        shortFit.times.push_back (0.006f + 0.002f * i);
        shortFit.cents.push_back (0.0f);
    }
    shortFit.pointCount = (int) shortFit.times.size();
    ASSERT_NEAR (shortFit.times.back(), 0.07f, 1e-6f);
    auto copy = shortFit;
    EXPECT_FALSE (refinePitchEnvelopeAttack (a, rate, 200.0, 0, copy));
    // An empty track shows that the short contour is turned away before any tracking result is
    // stored.
    EXPECT_TRUE (copy.trackTimes.empty());
    EXPECT_FALSE (copy.refined);

    // Fifteen points or f0 below 18 Hz.
    auto fifteen = shortFit;
    fifteen.pointCount = 15;
    EXPECT_FALSE (refinePitchEnvelopeAttack (a, rate, 200.0, 0, fifteen));
    EXPECT_FALSE (refinePitchEnvelopeAttack (a, rate, 17.0, 0, copy));

    // A tone that starts late in the tracked span: fewer than 24 track points.
    PitchEnvelopeFit longFit;
    for (int i = 0; i < 150; ++i)
    {
        longFit.times.push_back (0.006f + 0.002f * i);
        longFit.cents.push_back (0.0f);
    }
    longFit.pointCount = 150;
    // An arbitrary marker: if the call wrote a new depth before giving up, the check at the end
    // would catch it.
    longFit.depthCents = 123.0f;
    SampleAudio late = a;
    // Silences the first 112 ms, or 5376 samples, so just the end of the 120 ms span holds a tone.
    std::fill (late.mono.begin(), late.mono.begin() + (int) (0.112 * rate), 0.0f);
    const auto track = trackPartialBackward (late, rate, 200.0, 0, 0.12, 200.0);
    // Confirms the setup first: the track has some points but fewer than 24, so the refusal below
    // comes from a short track and not from an empty one.
    ASSERT_GT (track.size(), 0u);
    ASSERT_LT (track.size(), 24u);
    auto untouched = longFit;
    EXPECT_FALSE (refinePitchEnvelopeAttack (late, rate, 200.0, 0, untouched));
    // A track this short is dropped whole, in contrast to the unaccepted plain model, which keeps
    // its track.
    EXPECT_TRUE (untouched.trackTimes.empty());
    EXPECT_TRUE (untouched.trackCents.empty());
    EXPECT_EQ (untouched.depthCents, 123.0f);
    EXPECT_EQ (untouched.plainResidualRatio, 0.0f);
}
