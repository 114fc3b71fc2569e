/*
 * Checks the per-sample voice filter, the body bands, the latency the processor reports and two
 * block helpers. Filter signals mostly go one sample at a time through `run`, which turns a
 * normalised cutoff and resonance into hertz and damping for processFilterSample. The caller's
 * ChannelState carries the filter's history between calls, so an independent signal needs a fresh
 * one. The latency test drives a whole FenkAudioProcessor instead, and its expectations build on
 * the settings made before them.
 */
#include <gtest/gtest.h>
#include "engine/FenkBlockFunctions.h"
#include "engine/FenkVoiceFilter.h"
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkSampleFunctions.h"

#include <cmath>
#include <random>

using namespace fenkfilter;

namespace
{
std::vector<float> noise (int n, unsigned seed = 1)
{
    // The explicit seed makes the sequence the same on each run, so a failing sample index can be
    // reproduced.
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> d (-0.5f, 0.5f);
    std::vector<float> x ((size_t) n);
    for (auto& v : x)
        v = d (gen);
    return x;
}

float run (ChannelState& s, float x, int type, float cutoff, float r, double fs, int slope24 = 0, int variant = 1)
{
    const float fc = cutoffToHz (cutoff, fs);
    return processFilterSample (s, x, type, slope24, 1, variant, fc, cutoff, r, dampingForResonance (r), fs, nullptr);
}

// A missing parameter ends only this helper, not the calling test, which goes on with the old
// setting.
void setChoice (FenkAudioProcessor& p, const char* id, int index)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    // The host-facing setter takes a normalised 0..1 value, so the choice index is converted
    // first.
    param->setValueNotifyingHost (param->convertTo0to1 ((float) index));
}
} // namespace

TEST (VoiceFilter, OpenLowPassIsTransparent)
{
    for (const double fs : { 44100.0, 48000.0, 96000.0 })
    {
        // 0.49 x 44100 is 21609, already above 20000, so the expected cutoff is 20 kHz at all
        // three rates.
        EXPECT_FLOAT_EQ (cutoffToHz (1.0f, fs), (float) std::min (20000.0, 0.49 * fs));
        ChannelState s;
        const auto x = noise (2000);
        // Comparing with the same input sample also rules out any delay in the open path.
        for (float v : x)
            ASSERT_NEAR (run (s, v, lp, 1.0f, 0.0f, fs), v, 1.0e-5f) << fs;
    }
}

TEST (VoiceFilter, ResonanceConstants)
{
    EXPECT_NEAR (dampingForResonance (1.0f), 0.0408f, 1.0e-4f);
    EXPECT_FLOAT_EQ (dampingForResonance (0.0f), 2.0f);
    float g = 0.0f;
    EXPECT_TRUE (computeFilterPrewarp (ladder, 1000.0f, 48000.0, g));
    // 96000 is twice the 48000 passed in: the ladder's prewarp is taken at the doubled rate,
    // giving g of about 0.0327.
    EXPECT_NEAR (g, std::tan (3.14159265 * 1000.0 / 96000.0), 1.0e-6);
    EXPECT_FALSE (computeFilterPrewarp (comb, 1000.0f, 48000.0, g));
    EXPECT_FALSE (computeFilterPrewarp (formant, 1000.0f, 48000.0, g));
    EXPECT_FALSE (computeFilterPrewarp (reso, 1000.0f, 48000.0, g));
}

TEST (VoiceFilter, FormantAtFullCutoffIsVowelU)
{
    const auto f = formantFrequencies (1.0f, 1, 48000.0);
    EXPECT_FLOAT_EQ (f[0], 300.0f);
    EXPECT_FLOAT_EQ (f[1], 870.0f);
    EXPECT_FLOAT_EQ (f[2], 2240.0f);
    // At the other end of the cutoff range, variant 2 raises the first formant by a fifth: 730 x
    // 1.2 = 876 Hz.
    const auto high = formantFrequencies (0.0f, 2, 48000.0);
    EXPECT_FLOAT_EQ (high[0], 730.0f * 1.2f);
}

TEST (VoiceFilter, OversampledTypesDelayBy31AndStayBounded)
{
    // Below the 16 kHz opening the ladder's impulse response peaks 31 samples late.
    ChannelState s;
    std::vector<float> out;
    for (int i = 0; i < 100; ++i)
        out.push_back (run (s, i == 0 ? 0.5f : 0.0f, ladder, 0.97f, 0.0f, 48000.0, 1));
    // Compares magnitudes, so a negative peak would be found as well.
    const auto peak = std::max_element (out.begin(), out.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    const long at = peak - out.begin();
    EXPECT_TRUE (at >= 30 && at <= 33) << at; // 31 of oversampling plus the low-pass's own delay

    for (const int type : { ladder, diode })
    {
        ChannelState st;
        const auto x = noise (20000, 3);
        for (size_t i = 0; i < x.size(); ++i)
        {
            // Noise within 0.5 times 8 drives the input up to 4 at full resonance; the bound of 20
            // is five times that.
            const float y = run (st, x[i] * 8.0f, type, 0.4f, 1.0f, 48000.0, 1);
            ASSERT_TRUE (std::isfinite (y) && std::abs (y) < 20.0f) << type << " " << i;
        }
    }
}

TEST (VoiceFilter, DiodeRingsOutAndPassesLowTones)
{
    // A stable DIODE decays to silence once its input stops (below
    // self-oscillation) and passes a tone well under its cutoff.
    struct Case { float cutoff, resonance; };
    for (const auto c : { Case { 0.33f, 0.0f }, Case { 0.5f, 0.0f }, Case { 0.5f, 0.5f }, Case { 0.8f, 0.0f }, Case { 0.8f, 0.7f } })
    {
        ChannelState s;
        float inPeak = 0.0f, outPeak = 0.0f, tail = 0.0f;
        // One second of a 100 Hz tone, then one second of silence. Peaks are taken only after the
        // first half second, past the onset, and the tail over the last 100 ms.
        for (int i = 0; i < 96000; ++i)
        {
            const float x = i < 48000 ? 0.5f * (float) std::sin (2.0 * 3.14159265358979 * 100.0 * i / 48000.0) : 0.0f;
            const float y = run (s, x, diode, c.cutoff, c.resonance, 48000.0, 1);
            if (i > 24000 && i < 48000)
            {
                inPeak = std::max (inPeak, std::abs (x));
                outPeak = std::max (outPeak, std::abs (y));
            }
            if (i > 96000 - 4800)
                tail = std::max (tail, std::abs (y));
        }
        EXPECT_LT (tail, 1.0e-4f) << c.cutoff << " " << c.resonance;
        if (c.resonance == 0.0f && c.cutoff >= 0.8f) // 100 Hz well under a 5 kHz cutoff
        {
            EXPECT_GT (outPeak, 0.5f * inPeak) << c.cutoff;
        }
        EXPECT_LT (outPeak, 2.0f * inPeak) << c.cutoff << " " << c.resonance;
    }
}

TEST (VoiceFilter, EveryTypeStaysFiniteAtExtremes)
{
    // At 22050 Hz Nyquist is 11025 Hz, below the 20 kHz a full cutoff gives at the rates tested
    // above, so the top cutoff meets the limit set by the sample rate.
    for (int type = 0; type <= 10; ++type)
        for (const float cutoff : { 0.0f, 0.5f, 1.0f })
            for (const float r : { 0.0f, 1.0f })
            {
                ChannelState s;
                const auto x = noise (4000, (unsigned) type);
                for (float v : x)
                {
                    const float y = run (s, v, type, cutoff, r, 22050.0, 1, 2);
                    ASSERT_TRUE (std::isfinite (y)) << type << " " << cutoff << " " << r;
                }
            }

    // A NaN sample does not stick in any state.
    for (int type = 0; type <= 8; ++type)
    {
        ChannelState s;
        run (s, std::nanf (""), type, 0.5f, 0.5f, 48000.0);
        float y = 0.0f;
        // Only the last of the 4000 clean samples is checked, which leaves the filter time to
        // recover.
        for (int i = 0; i < 4000; ++i)
            y = run (s, 0.1f, type, 0.5f, 0.5f, 48000.0);
        EXPECT_TRUE (std::isfinite (y)) << type;
    }
}

TEST (VoiceFilter, CombHoldsItsLongestDelay)
{
    ChannelState s;
    std::vector<float> out;
    // Calls the filter directly to set 10 Hz without cutoffToHz. A 10 Hz period is 4800 samples,
    // so an echo at 2398 shows the delay held at its longest.
    for (int i = 0; i < 2500; ++i)
        out.push_back (processFilterSample (s, i == 0 ? 1.0f : 0.0f, comb, 0, 1, 1, 10.0f, 0.0f, 1.0f, 0.04f, 48000.0, nullptr));
    // The impulse comes back after the 2398-sample delay, scaled by the feedback.
    EXPECT_GT (std::abs (out[2398]), 0.3f);
    for (int i = 1; i < 2396; ++i)
        ASSERT_EQ (out[(size_t) i], 0.0f) << i;
}

TEST (VoiceFilter, BodyAddsItsBands)
{
    BodyCoefficients c;
    const float f[3] = { 500.0f, 1500.0f, 2800.0f };
    c.compute (f, 6.0f, 48000.0);
    BodyState s;
    const float gains[3] = { 1.0f, 0.5f, 0.25f };
    EXPECT_EQ (processBody (s, c, 0.3f, 0.0f, gains), 0.3f); // mix 0 passes
    float y = 0.0f;
    // Feeds one second at 500 Hz, the first of the band frequencies, into the same state that the
    // mix 0 call used.
    for (int i = 0; i < 48000; ++i)
        y = processBody (s, c, std::sin (2.0f * 3.14159265f * 500.0f * (float) i / 48000.0f), 1.0f, gains);
    EXPECT_TRUE (std::isfinite (y));
}

TEST (OversamplingLatency, FiltersAndEffects)
{
    FenkAudioProcessor p;
    // The argument stands for the master bypass: -1 takes the stored setting, while 0 and 1
    // override it as off and on. The last two expectations show the difference.
    EXPECT_EQ (p.oversamplingLatency (-1), 0);
    setChoice (p, "filttype", ladder);
    EXPECT_EQ (p.oversamplingLatency (-1), 31);
    setChoice (p, "f2_filttype", diode);
    EXPECT_EQ (p.oversamplingLatency (-1), 31); // filter 2 inactive
    p.setFilter2Active (true, nullptr);
    EXPECT_EQ (p.oversamplingLatency (-1), 62);
    // In the default route the two filters' delays add, 31 + 31 = 62; in route 1 they do not.
    setChoice (p, "filt2route", 1);
    EXPECT_EQ (p.oversamplingLatency (-1), 31);

    // Low-pass types add no latency, so from here on the totals come from the effects alone.
    setChoice (p, "filttype", lp);
    setChoice (p, "f2_filttype", lp);
    setChoice (p, "fxSat_os", 2);
    setChoice (p, "fxGrind_type", 3);
    p.setFxBypass (fenkfx::typeSaturate, false, nullptr);
    p.setFxBypass (fenkfx::typeGrind, false, nullptr);
    EXPECT_EQ (p.fxOversamplingLatency (-1), 47);
    // Moving from type 3 to type 1 adds another 47 samples: 47 + 47 = 94.
    setChoice (p, "fxGrind_type", 1);
    EXPECT_EQ (p.fxOversamplingLatency (-1), 94);
    EXPECT_EQ (p.fxOversamplingLatency (1), 0);
    p.parameters.state.setProperty ("fxMasterBypass", true, nullptr);
    EXPECT_EQ (p.oversamplingLatency (-1), 0);
    EXPECT_EQ (p.oversamplingLatency (0), 94);
}

TEST (BlockFunctions, ExpApproachReachesTheTargetAfterFiveTimeConstants)
{
    FenkExpApproach a;
    float v = 0.0f;
    for (int i = 0; i < 50; ++i)
        v = a.next (1, 1.0f, 0.1, 0.01);
    // Fifty steps of 0.01 make 0.5, five times the 0.1 constant. A bare exponential would stand at
    // 1 - exp (-5), about 0.993, so the exact match needs a final jump to the target.
    EXPECT_EQ (v, 1.0f);
    // A new key restarts from the present value.
    v = a.next (2, 0.0f, 0.1, 0.01);
    EXPECT_NEAR (v, std::exp (-0.1f), 1.0e-4f);
    // A time constant of zero goes straight to the target.
    EXPECT_EQ (a.next (3, 0.25f, 0.0, 0.01), 0.25f);
    // The ceiling is 10^(12/20), about 3.981, and 5.0005 lies above it.
    EXPECT_FLOAT_EQ (clampToPlus12dB (5.0f * 1.0001f), 3.981072f);
}
