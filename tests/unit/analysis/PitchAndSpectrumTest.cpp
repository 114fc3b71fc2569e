/*
 * Checks pitch estimation from several sides, using tones summed from known partials at 48 kHz.
 * The period search works on raw samples and yields a lag plus a clarity. The spectral functions
 * take a centre sample and refine a fundamental, find the lowest note of a chord, or test for
 * octave errors. Glide and inharmonicity estimates are compared with signals made from known laws,
 * so expected values come from the construction.
 */
#include <gtest/gtest.h>
#include "analysis/FenkInharmonicity.h"
#include "analysis/FenkPeriodSearch.h"
#include "analysis/FenkSpectralPitch.h"

#include <cmath>
#include <random>

using namespace FenkSampleImport;

namespace
{
constexpr double rate = 48000.0;
constexpr double twoPi = 6.283185307179586;

// Takes the period in samples, not a frequency; callers with a frequency pass rate / hz.
std::vector<float> sine (double periodSamples, int n, double amp = 0.5)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (float) (amp * std::sin (twoPi * i / periodSamples));
    return x;
}

// Sum of partials k = 1..count at freq(k) with amplitude amp(k).
template <typename Freq, typename Amp>
std::vector<float> partials (int n, int count, Freq&& freq, Amp&& amp)
{
    std::vector<float> x ((size_t) n, 0.0f);
    for (int k = 1; k <= count; ++k)
    {
        const double f = freq (k);
        // Stops at 21.6 kHz, below the Nyquist limit of 24 kHz, so no partial folds back. Ending
        // the loop here relies on freq rising with k.
        if (f >= 0.45 * rate)
            break;
        const double a = amp (k);
        for (int i = 0; i < n; ++i)
            x[(size_t) i] += (float) (a * std::sin (twoPi * f * i / rate + 0.3 * k));
    }
    return x;
}

std::vector<float> saw (double f0, int n, double level = 0.3)
{
    // Partial k has amplitude level / k. At 440 Hz the frequency limit ends the sum after 49
    // partials; at 100 Hz the cap of 200 does.
    return partials (n, 200, [f0] (int k) { return k * f0; }, [level] (int k) { return level / k; });
}

SampleAudio audioOf (std::vector<float> mono)
{
    SampleAudio a;
    a.mono = std::move (mono);
    a.sampleRate = rate;
    return a;
}
} // namespace

TEST (PeriodSearch, LagRangeAndEdges)
{
    // Starts at a value no search returns, so a clarity left unwritten would show.
    float clarity = -1.0f;
    const auto shortSignal = sine (45.0, 100);
    EXPECT_NEAR (findPeriod (shortSignal.data(), 100, rate, &clarity), 45.0, 0.5); // lags 40..50 searched
    const auto tooShort = sine (45.0, 80);
    // Lags reach half the length, so 80 samples allow nothing beyond the first lag of 40. The
    // search gives up and sets the clarity to 0.
    EXPECT_EQ (findPeriod (tooShort.data(), 80, rate, &clarity), 0.0);
    EXPECT_EQ (clarity, 0.0f);

    // The first searched lag (40 at 48 kHz) is never the answer: the next period is.
    const auto atFirstLag = sine (40.0, 8192);
    EXPECT_NEAR (findPeriod (atFirstLag.data(), 8192, rate, &clarity), 80.0, 0.1);
}

TEST (PeriodSearch, SubSamplePrecision)
{
    for (const double period : { 100.0, 100.5, 251.25 })
    {
        float clarity = 0.0f;
        const auto x = sine (period, 8192);
        // The tolerance of 0.05 is tighter than the whole-sample grid: rounding 251.25 to 251
        // would miss by 0.25.
        EXPECT_NEAR (findPeriod (x.data(), 8192, rate, &clarity), period, 0.05) << period;
        EXPECT_GT (clarity, 0.99f);
    }
}

TEST (PeriodSearch, FirstPeakAboveThresholdWins)
{
    // r(200) = (a^2 - b^2) / (a^2 + b^2) = 0.9 and r(400) = 1.
    const double a = 1.0, b = std::sqrt (1.0 / 19.0);
    std::vector<float> x (16000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) (0.3 * (a * std::sin (twoPi * (double) i / 200.0) + b * std::sin (twoPi * (double) i / 400.0)));
    float clarity = 0.0f;
    // The exact period is 400, yet the shorter lag of 200 wins because its correlation of 0.9 is
    // already high enough. Picking the highest peak would land an octave too low.
    EXPECT_NEAR (findPeriod (x.data(), (int) x.size(), rate, &clarity), 200.0, 0.5);
}

TEST (PeriodSearch, UnclearSignalReturnsZeroButReportsClarity)
{
    // The fixed seed repeats the same noise on every run with a given standard library.
    std::mt19937 gen (5);
    std::normal_distribution<float> noise (0.0f, 1.0f);
    std::vector<float> x (8192);
    for (auto& v : x)
        v = noise (gen);
    float clarity = -1.0f;
    // Noise returns no period but leaves its weak clarity readable, while silence below gives
    // exactly 0 for both.
    EXPECT_EQ (findPeriod (x.data(), (int) x.size(), rate, &clarity), 0.0);
    EXPECT_GT (clarity, 0.0f);
    EXPECT_LT (clarity, 0.6f);

    std::vector<float> silence (8192, 0.0f);
    EXPECT_EQ (findPeriod (silence.data(), 8192, rate, &clarity), 0.0);
    EXPECT_EQ (clarity, 0.0f);
}

TEST (FundamentalRefinement, FindsTheTrueFundamentalWithinThreePercent)
{
    const auto x = saw (440.0, 48000);
    EXPECT_NEAR (refineFundamental (x, 24000, rate, 446.0), 440.0, 0.5);
    // Never more than 3 % away, whatever the spectrum says.
    const double far = refineFundamental (x, 24000, rate, 470.0);
    // From 470 Hz the search may reach 455.9 to 484.1 Hz, so the true 440 Hz is out of range. The
    // tiny margin covers rounding.
    EXPECT_GE (far, 470.0 * 0.97 - 1.0e-9);
    EXPECT_LE (far, 470.0 * 1.03 + 1.0e-9);
    // Estimates this low are handed back unchanged.
    EXPECT_EQ (refineFundamental (x, 24000, rate, 1.0), 1.0);
    EXPECT_EQ (refineFundamental (x, 24000, rate, 0.0), 0.0);
}

// A lone partial between two bins of the 16384-point spectrum: the sum at
// the true frequency is the best, so an exact f0 stays as it is.
TEST (FundamentalRefinement, LeavesAnExactPureToneAlone)
{
    for (const double hz : { 110.0, 440.635, 1234.5 })
    {
        const auto x = sine (rate / hz, 48000);
        // Exact equality means the starting estimate must itself be among the candidates and win.
        // A result rounded to a spectrum bin would fail.
        EXPECT_EQ (refineFundamental (x, 24000, rate, hz), hz) << hz;
        // From 1 % off, it lands within half a bin of the padded transform.
        EXPECT_NEAR (refineFundamental (x, 24000, rate, hz * 1.01), hz, 0.5 * rate / 65536.0) << hz;
    }
}

TEST (SpectralPitch, LowestNoteOfAChord)
{
    std::vector<float> chord (32768, 0.0f);
    for (const double f : { 261.6, 329.6, 392.0 })
    {
        const auto s = saw (f, (int) chord.size(), 0.2);
        for (size_t i = 0; i < chord.size(); ++i)
            chord[i] += s[i];
    }
    const auto note = findLowestNote (audioOf (chord), 16384, rate);
    EXPECT_TRUE (note.found);
    EXPECT_NEAR (note.frequencyHz, 261.6, 2.0);
    // Each of the three chord notes counts as a root. The single note below is not reported,
    // although it has a clear pitch.
    EXPECT_EQ (note.noteRoots, 3);

    const auto single = findLowestNote (audioOf (saw (110.0, 32768)), 16384, rate);
    EXPECT_FALSE (single.found);
}

TEST (SpectralPitch, SubharmonicAndOctaveChecks)
{
    const auto tone = audioOf (saw (100.0, 32768));
    // An estimate of 200 Hz for a 100 Hz tone is divided by 2; the right estimate keeps a divisor
    // of 1.
    EXPECT_EQ (subharmonicDivisor (tone, 16384, rate, 200.0), 2);
    EXPECT_EQ (subharmonicDivisor (tone, 16384, rate, 100.0), 1);
    EXPECT_EQ (subharmonicDivisor (tone, 16384, rate, 35.0), 1);

    // Partials at f0 and at 2, 4, 6, 8, 10 f0 only: the true pitch is an octave up.
    const double f0 = 110.0;
    const auto evenHeavy = audioOf (partials (32768, 10, [f0] (int k) { return k * f0; },
                                              [] (int k) { return k == 1 ? 0.05 : (k % 2 == 0 ? 0.2 / k : 0.0); }));
    // The second partial, at 0.1, is twice as strong as the first at 0.05, and the odd ones above
    // are absent.
    EXPECT_TRUE (isOctaveHigher (evenHeavy, 16384, rate, f0));
    const auto noFundamental = audioOf (partials (32768, 10, [f0] (int k) { return k * f0; },
                                                  [] (int k) { return k % 2 == 0 ? 0.2 / k : 0.0; }));
    // Without any partial at f0 the octave answer is no, even though the even partials are the
    // same.
    EXPECT_FALSE (isOctaveHigher (noFundamental, 16384, rate, f0));
    const auto square = audioOf (partials (32768, 40, [f0] (int k) { return k * f0; },
                                           [] (int k) { return k % 2 == 1 ? 0.3 / k : 0.0; }));
    // Strong odd partials speak for f0 itself, so a square wave keeps its pitch.
    EXPECT_FALSE (isOctaveHigher (square, 16384, rate, f0));
    EXPECT_FALSE (isOctaveHigher (evenHeavy, 16384, rate, 601.0));
}

TEST (SpectralPitch, GlideSettlesOnItsLastPitch)
{
    // 400 Hz down to 50 Hz over 150 ms (exponential sweep), then 300 ms at 50 Hz.
    const int sweep = (int) (0.15 * rate), hold = (int) (0.3 * rate);
    // At 48 kHz this is 7200 samples of sweep and 14400 of steady tone.
    std::vector<float> x ((size_t) (sweep + hold));
    double phase = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        // Clamping t at 1 holds the tone at 50 Hz after the sweep. Halfway through, at t = 0.5,
        // the pitch is about 141 Hz.
        const double t = std::min (1.0, (double) i / sweep);
        const double f = 400.0 * std::pow (50.0 / 400.0, t);
        // Adding up the phase step by step avoids jumps in the waveform as the frequency changes.
        phase += twoPi * f / rate;
        x[i] = (float) (0.5 * std::sin (phase));
    }
    const int hop = 512, frame = 2048;
    std::vector<float> rms;
    // Takes full frames only. The hop and frame used here must be the ones passed to the
    // estimator, or level and audio would no longer line up.
    for (size_t start = 0; start + (size_t) frame <= x.size(); start += (size_t) hop)
    {
        double s = 0.0;
        for (int j = 0; j < frame; ++j)
            s += x[start + (size_t) j] * x[start + (size_t) j];
        rms.push_back ((float) std::sqrt (s / frame));
    }
    const auto glide = estimateGlidePitch (audioOf (x), rate, 0, (int) x.size(), rms, hop, frame);
    ASSERT_TRUE (glide.found);
    EXPECT_NEAR (glide.settledHz, 50.0, 3.0);
    // The bound is well below 400 Hz because the pitch drops quickly: the middle of the first
    // frame is already near 298 Hz.
    EXPECT_GT (glide.startHz, 250.0);

    const auto steady = audioOf (sine (rate / 220.0, (int) x.size()));
    EXPECT_FALSE (estimateGlidePitch (steady, rate, 0, (int) x.size(), rms, hop, frame).found);
    // The first 3000 samples end inside the sweep, so there is no settled pitch to report.
    EXPECT_FALSE (estimateGlidePitch (audioOf (x), rate, 0, 3000, rms, hop, frame).found);
}

TEST (Inharmonicity, StiffStringAgainstHarmonicTone)
{
    EXPECT_FALSE (estimateInharmonicity (saw (29.0, 32768), 16384, rate, 29.0, 16384).valid);
    EXPECT_EQ (estimateInharmonicity (saw (1001.0, 32768), 16384, rate, 1001.0, 16384).partialCount, 0);

    const auto harmonic = estimateInharmonicity (saw (110.0, 32768), 16384, rate, 110.0, 16384);
    EXPECT_FALSE (harmonic.valid);
    // A harmonic tone may show a trace of stiffness, but ten times less than the stiff string
    // below.
    EXPECT_LT (harmonic.stiffness, 4.0e-5);

    const double B = 0.0004, f0 = 110.0;
    // All 60 partials fit: the highest lies near 10.3 kHz, against 6.6 kHz without stretch.
    const auto stiff = partials (32768, 60, [=] (int k) { return partialFrequency (k, f0, B); },
                                 [] (int k) { return 0.3 / k; });
    const auto fit = estimateInharmonicity (stiff, 16384, rate, f0, 16384);
    ASSERT_TRUE (fit.valid);
    EXPECT_NEAR (fit.stiffness, B, 0.2 * B);
    EXPECT_NEAR (fit.fundamentalHz, f0, 0.5);
    // Recomputed from the returned stiffness and highest partial, so the fields must agree with
    // each other.
    EXPECT_NEAR (fit.stretchCentsAtHighest, 1200.0 * std::log2 (std::sqrt (1.0 + fit.stiffness * fit.highestPartial * fit.highestPartial)), 1.0e-9);
    // Plain multiples of f0 must miss the measured partials over three times as far as the
    // stretched law does.
    EXPECT_GT (fit.harmonicRmsCents, 3.0 * fit.stretchedRmsCents);

    // Far stiffer than the model allows: reported as the 0.003 limit.
    const auto wild = partials (32768, 60, [=] (int k) { return partialFrequency (k, f0, 0.01); },
                                [] (int k) { return 0.3 / k; });
    const auto clamped = estimateInharmonicity (wild, 16384, rate, f0, 16384);
    // At a stiffness of 0.01 the partials spread so fast that the 21.6 kHz limit ends the sum
    // after number 43.
    EXPECT_LE (clamped.stiffness, 0.003);
}

TEST (Inharmonicity, PartialFrequencyLaw)
{
    EXPECT_DOUBLE_EQ (partialFrequency (3, 100.0, 0.0), 300.0);
    // A negative stiffness counts as zero, so the square root cannot receive a negative number.
    EXPECT_DOUBLE_EQ (partialFrequency (3, 100.0, -1.0), 300.0);
    // Partial 40 gives 1 + 0.0004 x 1600 = 1.64 under the root.
    EXPECT_NEAR (partialFrequency (40, 100.0, 0.0004), 4000.0 * std::sqrt (1.64), 1.0e-9);
    EXPECT_NEAR (1200.0 * std::log2 (std::sqrt (1.0 + 0.0004 * 1600.0)), 428.0, 1.0);
}
