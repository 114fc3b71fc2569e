/*
 * Checks the modal resonator bank from its parameter mapping to its sound. A test fills a
 * parameter set, has the bank compute coefficients for a sample rate and ramp length, then feeds
 * samples through a channel and examines the output, often as a spectrum. The bank holds the
 * coefficients while the channel holds the ringing state, so one bank can drive several channels
 * for comparison. Coefficients have to be computed before processing, and a channel that is reused
 * rings on from its last sample.
 */
#include <gtest/gtest.h>
#include "engine/FenkResoBank.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

// Starts from an open cutoff and a strike position off the centre; fields not set here keep their
// defaults, among them auto gain, which some tests turn off.
FenkResoParams params (int material, float f0, int modes = 32)
{
    FenkResoParams p;
    p.material = material;
    p.f0 = f0;
    p.noteFrequency = f0;
    p.modes = modes;
    p.cutoff = 20000.0f;
    p.position = 0.37f;
    return p;
}

// The state stays in c, so a second call continues where the first stopped. Side 0 gives the left
// output and side 1 the right.
std::vector<float> run (const FenkResoBank& bank, FenkResoChannel& c, const std::vector<float>& in, int side = 0)
{
    std::vector<float> out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = bank.process (c, side, in[i]);
    return out;
}

// The length must be at least 1, as the first sample is written without a check.
std::vector<float> impulse (size_t length, float amplitude)
{
    std::vector<float> x (length, 0.0f);
    x[0] = amplitude;
    return x;
}

// Magnitude spectrum (bins 0..N/2) of the first 2^order samples.
std::vector<float> spectrum (const std::vector<float>& x, int order)
{
    const int n = 1 << order;
    juce::dsp::FFT fft (order);
    // JUCE's frequency-only transform works in place and needs room for 2N floats, though the
    // input fills just the first N.
    std::vector<float> data ((size_t) (2 * n), 0.0f);
    // Shorter input is padded with zeros and longer input is cut off.
    for (int i = 0; i < n && i < (int) x.size(); ++i)
        data[(size_t) i] = x[(size_t) i];
    fft.performFrequencyOnlyForwardTransform (data.data());
    data.resize ((size_t) (n / 2 + 1));
    return data;
}

// The range excludes "to" and is clipped to the data; an empty range gives 0.
float peakIn (const std::vector<float>& x, size_t from, size_t to)
{
    float p = 0.0f;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}
} // namespace

TEST (ResoBank, MaterialNamesAndDecayTimes)
{
    EXPECT_STREQ (resoMaterialName (0), "HARMONIC");
    EXPECT_STREQ (resoMaterialName (14), "SCATTER");
    EXPECT_STREQ (resoMaterialName (-2), "HARMONIC");
    EXPECT_STREQ (resoMaterialName (40), "SCATTER");

    // Up to 0.96 the time grows exponentially, 0.02 x 1000^(r / 0.96), so 0.48 gives 0.632 s and
    // 0.96 gives 20 s. Above that it is 20 / (1 - (r - 0.96) / 0.035): 0.9775 gives 20 / 0.5 = 40
    // s and 0.994 gives 700 s. From 0.995 on it is held at 1e9 s, and values outside 0 to 1 are
    // clamped.
    const struct { float resonance; double seconds; } cases[] = {
        { 0.0f, 0.02 }, { 0.48f, 0.02 * std::sqrt (1000.0) }, { 0.96f, 20.0 }, { 0.9775f, 40.0 },
        { 0.994f, 20.0 / (1.0 - 0.034 / 0.035) }, { 0.995f, 1.0e9 }, { 1.0f, 1.0e9 }, { -1.0f, 0.02 }, { 3.0f, 1.0e9 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (resoDecaySeconds (c.resonance), c.seconds, 1.0e-4 * c.seconds) << c.resonance;
}

TEST (ResoBank, ModeFrequenciesFollowTheRatiosUpToTheLimit)
{
    // The limit is 0.45 times the sample rate, and modes at or above it are dropped. With material
    // 11 at 100 Hz the ratios double, so mode 7 at 12800 Hz stays and mode 8 at 25600 Hz goes,
    // leaving 8.
    const struct
    {
        int material, modes;
        float f0, inharm;
        double fs;
        int active;
    } cases[] = {
        { 0, 32, 100.0f, 0.0f, 48000.0, 32 },   // 3200 Hz < 21600 Hz
        { 11, 32, 100.0f, 0.0f, 48000.0, 8 },   // 25600 Hz >= 21600 Hz
        { 0, 1, 250.0f, 0.0f, 48000.0, 1 },     // a single resonator
        { 0, 16, 1000.0f, 0.0f, 22050.0, 9 },   // limit 9922.5 Hz
        { 1, 32, 1000.0f, 0.0f, 192000.0, 32 }, // 63 kHz < 86.4 kHz
        { 0, 32, 100.0f, 1.0f, 48000.0, 32 },   // stretched: 100 x 32^1.35 = 10777 Hz
        { 0, 32, 5.0f, 0.0f, 48000.0, 32 },     // f0 below 12 Hz plays at 12 Hz
    };
    for (const auto& c : cases)
    {
        FenkResoBank bank;
        auto p = params (c.material, c.f0, c.modes);
        p.inharm = c.inharm;
        ASSERT_TRUE (bank.computeCoefficients (p, c.fs, 0));
        EXPECT_EQ (bank.activeModes(), c.active) << c.material << " " << c.f0;
        float ratios[32];
        FenkResoBank::modeRatios (c.material, 0, ratios);
        // Follows the bank's 12 Hz floor, without which the 5 Hz case would expect the wrong
        // frequencies.
        const double t = std::max ((double) c.f0, 12.0);
        for (int n = 0; n < bank.activeModes(); ++n)
            EXPECT_NEAR (bank.modeFrequency (n), t * std::pow ((double) ratios[n], 1.0 + 0.35 * c.inharm),
                         1.0e-3 * bank.modeFrequency (n)) << "mode " << n;
    }
}

TEST (ResoBank, ImpulseRingsAtTheModeFrequencies)
{
    // HARMONIC at 375 Hz: modes on exact bins of a 4096-point FFT at 48 kHz
    // (bin width 11.72 Hz, 375 Hz = bin 32).
    FenkResoBank bank;
    // Six modes reach 2250 Hz, bin 192, well inside the spectrum.
    auto p = params (0, 375.0f, 6);
    p.resonance = 0.7f;
    // A string struck at a tenth of its length first loses its tenth harmonic, so none of these
    // six is missing.
    p.position = 0.1f;
    ASSERT_TRUE (bank.computeCoefficients (p, rate, 0));
    FenkResoChannel c;
    const auto y = run (bank, c, impulse (4096, 0.01f));
    const auto mag = spectrum (y, 12);

    for (int n = 0; n < 6; ++n)
    {
        const int bin = 32 * (n + 1);
        // A local maximum standing well above the floor between the modes.
        EXPECT_GT (mag[(size_t) bin], mag[(size_t) bin - 3]) << n;
        EXPECT_GT (mag[(size_t) bin], mag[(size_t) bin + 3]) << n;
        // Modes are 32 bins apart, so bin + 16 is halfway to the next one.
        EXPECT_GT (mag[(size_t) bin], 10.0f * mag[(size_t) bin + 16]) << "between modes " << n;
    }
}

TEST (ResoBank, InharmonicMaterialsRingAtTheirRatios)
{
    // The strongest bin near each mode's frequency is the mode's own bin.
    const double binWidth = rate / 8192.0;
    for (int material : { 4, 5, 8, 9, 14 })
    {
        FenkResoBank bank;
        auto p = params (material, 300.0f, 8);
        p.resonance = 0.75f;
        p.position = 0.11f;
        // Only material 14 draws its ratios from the seed; fixing it keeps the run repeatable.
        p.seed = 5;
        ASSERT_TRUE (bank.computeCoefficients (p, rate, 0));
        FenkResoChannel c;
        const auto mag = spectrum (run (bank, c, impulse (8192, 0.01f)), 13);
        for (int n = 0; n < bank.activeModes(); ++n)
        {
            // Bins are about 5.86 Hz wide, so a mode at 300 Hz falls at 51.2 and is looked for
            // around bin 51.
            const int bin = (int) std::lround (bank.modeFrequency (n) / binWidth);
            // Searches two bins to either side but accepts a peak at most one bin off, so a peak
            // at the edge of the search fails.
            int best = bin - 2;
            for (int b = bin - 2; b <= bin + 2; ++b)
                if (mag[(size_t) b] > mag[(size_t) best])
                    best = b;
            EXPECT_NEAR (best, bin, 1) << resoMaterialName (material) << " mode " << n;
        }
    }
}

TEST (ResoBank, PositionAndCutoffShapeTheModeLevels)
{
    // Returns the levels of the eight modes, which sit on exact bins 32, 64 and so on up to 256.
    auto levels = [] (float position, float cutoff)
    {
        FenkResoBank bank;
        auto p = params (0, 375.0f, 8);
        p.resonance = 0.7f;
        p.position = position;
        p.cutoff = cutoff;
        // Keeps the automatic level correction out of the measured levels.
        p.autogain = false;
        bank.computeCoefficients (p, rate, 0);
        FenkResoChannel c;
        const auto mag = spectrum (run (bank, c, impulse (4096, 0.01f)), 12);
        std::vector<double> out;
        for (int n = 0; n < 8; ++n)
            out.push_back (mag[(size_t) (32 * (n + 1))]);
        return out;
    };

    // Struck in the middle, every second mode has a node there.
    const auto middle = levels (0.5f, 20000.0f);
    // Odd indices are the even harmonics, each compared with the harmonic just below it.
    for (int n = 1; n < 8; n += 2)
        EXPECT_LT (middle[(size_t) n], 0.01 * middle[(size_t) n - 1]) << "mode " << n;

    // A 1 kHz cutoff takes mode 7 (3 kHz) down by (3^2 + 1) / (0.375^2 + 1)
    // against mode 0, relative to an open cutoff.
    const auto open = levels (0.11f, 20000.0f), closed = levels (0.11f, 1000.0f);
    // The last two factors allow for the open cutoff not being infinite: 0.0225 is (3 / 20)^2 and
    // 0.00035 is (0.375 / 20)^2. The result is about 0.117, or 18.7 dB down.
    const double expected = (1.0 + 0.375 * 0.375) / (1.0 + 9.0) * (1.0 + 0.0225) / (1.0 + 0.00035);
    // Dividing by the open case cancels what both share, such as the effect of the strike
    // position.
    EXPECT_NEAR ((closed[7] / closed[0]) / (open[7] / open[0]), expected, 0.1 * expected);
}

TEST (ResoBank, SpreadPutsOddModesRightAndEvenModesLeft)
{
    FenkResoBank bank;
    auto p = params (0, 375.0f, 4);
    p.resonance = 0.7f;
    p.position = 0.1f;
    p.spread = 1.0f;
    ASSERT_TRUE (bank.computeCoefficients (p, rate, 0));
    // Each side gets its own channel, so the second run doesn't start on the ringing left by the
    // first.
    FenkResoChannel l, r;
    const auto x = impulse (4096, 0.01f);
    // Bins 32, 64, 96 and 128 hold modes 0 to 3, counted from 0, so the "odd" modes are the second
    // and fourth harmonics.
    const auto left = spectrum (run (bank, l, x, 0), 12), right = spectrum (run (bank, r, x, 1), 12);
    // Mode 0 (375 Hz) and 2 left, modes 1 and 3 right.
    EXPECT_GT (left[32], 100.0f * left[64]);
    EXPECT_GT (left[96], 100.0f * left[128]);
    EXPECT_GT (right[64], 100.0f * right[32]);
    EXPECT_GT (right[128], 100.0f * right[96]);
}

TEST (ResoBank, DecayFollowsTheResonanceAndDamp)
{
    // One mode at 1 kHz: its level 60 dB down after the decay time.
    for (float resonance : { 0.3f, 0.6f, 0.8f })
    {
        FenkResoBank bank;
        auto p = params (0, 1000.0f, 1);
        p.resonance = resonance;
        p.autogain = false;
        ASSERT_TRUE (bank.computeCoefficients (p, rate, 0));
        const double t60 = resoDecaySeconds (resonance);
        FenkResoChannel c;
        // Measures at half the decay time, where a 60 dB decay has fallen 30 dB, which keeps the
        // run short. Resonance 0.3 decays in about 0.173 s, so this is near sample 4157.
        const size_t half = (size_t) (0.5 * t60 * rate);
        const auto y = run (bank, c, impulse (half + 2000, 1.0f));
        // 96 samples are two periods at 1 kHz, so both windows contain full crests.
        const double db = 20.0 * std::log10 (peakIn (y, half, half + 96) / peakIn (y, 0, 96));
        EXPECT_NEAR (db, -30.0, 1.5) << "resonance " << resonance;
    }

    // Damp > 0 shortens the higher modes (decay x 2^(-1.25 damp log2 r)),
    // damp < 0 lengthens them.
    for (float damp : { -1.0f, 0.0f, 1.0f })
    {
        FenkResoBank bank;
        auto p = params (0, 200.0f, 4);
        p.resonance = 0.5f;
        p.damp = damp;
        ASSERT_TRUE (bank.computeCoefficients (p, rate, 0));
        const double t0 = resoDecaySeconds (0.5f);
        for (int n = 0; n < 4; ++n)
        {
            const double f = 200.0 * (n + 1);
            // At damp 1 the fourth mode (r = 4) gets 2^-2.5 = 0.177 of the base time, so 0.73 s
            // becomes about 0.13 s. At damp -1 it gets 5.66 times as much, and mode 0 keeps the
            // base time in all cases.
            const double decay = std::exp2 (-1.25 * damp * std::log2 (n + 1.0)) * t0;
            // The damping is relative to the frequency: mode 0 at 200 Hz with 0.73 s gives 2.199 /
            // 146, about 0.015.
            EXPECT_NEAR (bank.modeDamping (n), 2.199 / (decay * f), 1.0e-3 * bank.modeDamping (n)) << damp << " " << n;
        }
    }
}

TEST (ResoBank, UnchangedSetUpsKeepTheCoefficients)
{
    FenkResoBank bank;
    auto p = params (5, 220.0f, 16);
    p.resonance = 0.5f;
    ASSERT_TRUE (bank.computeCoefficients (p, rate, 8));
    const auto generation = bank.coefficientGeneration();

    auto same = p;
    same.f0 *= 1.00005f;        // within the relative tolerance
    same.resonance += 0.00005f; // within the absolute one
    same.mix = 0.25f;           // the mix alone is taken without a recompute
    // False means nothing was recomputed, yet the new mix has been taken, as the check after next
    // shows.
    EXPECT_FALSE (bank.computeCoefficients (same, rate, 8));
    EXPECT_EQ (bank.coefficientGeneration(), generation);
    EXPECT_FLOAT_EQ (bank.mixValue(), 0.25f);

    auto moved = p;
    // A change of 0.1 percent, against the 0.005 percent that was ignored above.
    moved.f0 *= 1.001f;
    EXPECT_TRUE (bank.computeCoefficients (moved, rate, 8));
    // Exactly one more, so the ignored call didn't count as a generation either.
    EXPECT_EQ (bank.coefficientGeneration(), generation + 1);
    EXPECT_TRUE (bank.computeCoefficients (moved, 96000.0, 8)) << "a new rate recomputes";
    auto seeded = moved;
    // Recomputes although material 5 doesn't use the seed for its ratios.
    seeded.seed = 9;
    EXPECT_TRUE (bank.computeCoefficients (seeded, 96000.0, 8)) << "the seed counts exactly";
}

TEST (ResoBank, NewCoefficientsRampOverTheRampLength)
{
    // A gain change leaves the resonator alone: the output's ratio to an
    // unchanged bank shows the ramped output gain sample by sample. Without
    // a ramp length the new gain applies at once.
    auto p = params (0, 300.0f, 1);
    p.resonance = 0.6f;
    // Off in both banks, so the set gain is the one thing that differs between them.
    p.autogain = false;
    auto louder = p;
    louder.gain = 12.0f;
    // 12 dB is a factor of about 3.98.
    const double target = std::pow (10.0, 12.0 / 20.0);
    auto input = [] (int i) { return 1.0e-4f * (float) std::sin (0.05 * i); };

    for (int rampLength : { 8, 32, 0 })
    {
        FenkResoBank ramped, steady;
        ASSERT_TRUE (ramped.computeCoefficients (p, rate, rampLength));
        ASSERT_TRUE (steady.computeCoefficients (p, rate, rampLength));
        FenkResoChannel a, b;
        // Runs past the longest ramp of 32 samples, so both banks are settled and hold equal
        // states before the gain changes.
        for (int i = 0; i < 200; ++i)
        {
            ramped.process (a, 0, input (i));
            steady.process (b, 0, input (i));
        }
        ASSERT_TRUE (ramped.computeCoefficients (louder, rate, rampLength));
        for (int j = 0; j < rampLength + 4; ++j)
        {
            const float ya = ramped.process (a, 0, input (200 + j)), yb = steady.process (b, 0, input (200 + j));
            // The share of the change still to come. With a ramp of 8 the first sample has 7/8
            // left, so the ratio is 3.98 - 0.875 x 2.98 = 1.37; the eighth sample has reached the
            // target. The four samples past the ramp must hold it.
            const double d = j < rampLength ? (rampLength - 1 - j) / (double) rampLength : 0.0;
            EXPECT_NEAR (ya / yb, target - d * (target - 1.0), 1.0e-3 * target) << rampLength << " sample " << j;
        }
    }
}

TEST (ResoBank, FewerModesFadeTheOldOnesOut)
{
    auto p = params (0, 200.0f, 12);
    p.resonance = 0.8f;
    FenkResoBank bank;
    ASSERT_TRUE (bank.computeCoefficients (p, rate, 8));
    FenkResoChannel c;
    std::vector<float> noise (2000);
    juce::Random random (3);
    for (auto& v : noise)
        v = random.nextFloat() * 0.02f - 0.01f;
    // Run for its effect on c alone: it leaves all twelve modes ringing.
    run (bank, c, noise);

    auto fewer = p;
    fewer.modes = 1;
    ASSERT_TRUE (bank.computeCoefficients (fewer, rate, 8));
    // The count drops at once, although the old modes are still fading over the ramp of 8 samples.
    EXPECT_EQ (bank.activeModes(), 1);
    // The output keeps moving smoothly through the ramp: no step bigger than
    // the ringing itself makes.
    float previous = bank.process (c, 0, 0.0f);
    float largestStep = 0.0f, level = std::abs (previous);
    // Sixteen samples cover the ramp and as many again after it.
    for (int i = 0; i < 16; ++i)
    {
        const float y = bank.process (c, 0, 0.0f);
        largestStep = std::max (largestStep, std::abs (y - previous));
        level = std::max (level, std::abs (y));
        previous = y;
    }
    // A signal bounded by level could step by up to twice that, so 1.5 times still catches a jump
    // near full swing.
    EXPECT_LT (largestStep, 1.5f * level);
    // After the ramp only mode 0 is left: the states of the others are zero.
    for (int n = 1; n < 32; ++n)
        EXPECT_EQ (c.s1[n], 0.0f) << n;
}

TEST (ResoBank, StableAtTheExtremes)
{
    juce::Random random (11);
    for (double fs : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int material = 0; material < FenkResoBank::materialCount; ++material)
            for (float resonance : { 0.0f, 1.0f })
                for (float cutoff : { 0.0f, 1.0f })
                    for (float f0 : { 12.0f, 20000.0f })
                    {
                        auto p = params (material, f0, 32);
                        p.resonance = resonance;
                        // Maps 0 to 20 Hz and 1 to 20 kHz, held below half the sample rate: at
                        // 22050 Hz the upper case becomes 10804.5 Hz.
                        p.cutoff = (float) std::min (0.49 * fs, 20.0 * std::pow (1000.0, (double) cutoff));
                        // Inharm follows the cutoff and damp runs against the resonance, which
                        // reaches their extremes without more loops. Full resonance meets damp -1,
                        // the pairing with the longest ringing.
                        p.inharm = cutoff > 0.5f ? 1.0f : -1.0f;
                        p.damp = resonance > 0.5f ? -1.0f : 1.0f;
                        p.gain = 24.0f;
                        FenkResoBank bank;
                        bank.computeCoefficients (p, fs, 0);
                        FenkResoChannel c;
                        FenkResoBank::strike (c, 1.0f, 2, 7);
                        float largest = 0.0f;
                        for (int i = 0; i < 3000; ++i)
                        {
                            // Full-scale noise for the first half, then silence, so both the
                            // driven bank and its free ringing are covered.
                            const float x = i < 1500 ? random.nextFloat() * 2.0f - 1.0f : 0.0f;
                            // Alternates between the two sides on one channel.
                            const float y = bank.process (c, i & 1, x);
                            ASSERT_TRUE (std::isfinite (y)) << fs << " " << material << " " << resonance << " " << i;
                            largest = std::max (largest, std::abs (y));
                        }
                        EXPECT_LE (largest, 8.0f) << fs << " " << material;
                        // Checks the stored states too, since a bad value there would spoil later
                        // output.
                        for (int n = 0; n < 32; ++n)
                            ASSERT_TRUE (std::isfinite (c.s1[n]) && std::isfinite (c.s2[n]));
                    }
}

TEST (ResoBank, NonFiniteInputCountsAsSilence)
{
    FenkResoBank bank;
    auto p = params (4, 150.0f, 16);
    p.resonance = 0.7f;
    ASSERT_TRUE (bank.computeCoefficients (p, rate, 0));
    std::vector<float> clean (3000), dirty;
    for (size_t i = 0; i < clean.size(); ++i)
        clean[i] = 0.3f * (float) std::sin (0.01 * (double) i);
    dirty = clean;
    // Zeros at the places where the other signal gets its bad values; equal outputs then mean
    // these were treated as 0 and left no trace in the state.
    clean[500] = clean[501] = clean[502] = 0.0f;
    dirty[500] = std::numeric_limits<float>::quiet_NaN();
    dirty[501] = std::numeric_limits<float>::infinity();
    dirty[502] = -std::numeric_limits<float>::infinity();
    FenkResoChannel a, b;
    const auto ya = run (bank, a, clean), yb = run (bank, b, dirty);
    EXPECT_EQ (ya, yb);

    // A set-up with values that are not finite still gives a finite bank.
    auto broken = p;
    broken.f0 = std::numeric_limits<float>::quiet_NaN();
    broken.resonance = std::numeric_limits<float>::infinity();
    broken.gain = std::numeric_limits<float>::quiet_NaN();
    FenkResoBank other;
    // The return value doesn't matter here; what counts is that the output stays finite.
    other.computeCoefficients (broken, rate, 0);
    FenkResoChannel c;
    for (float y : run (other, c, clean))
        ASSERT_TRUE (std::isfinite (y));
}

TEST (ResoBank, SilenceResetAndMix)
{
    FenkResoBank bank;
    auto p = params (0, 440.0f, 8);
    p.resonance = 0.3f;
    ASSERT_TRUE (bank.computeCoefficients (p, rate, 0));

    // A rung-out bank goes silent by itself and then passes only the dry part.
    FenkResoChannel c;
    // Resonance 0.3 decays by 60 dB in about 0.173 s, so one second leaves far less than a float
    // signal can usefully carry.
    run (bank, c, impulse (48000, 0.5f));
    EXPECT_TRUE (c.silent);
    // Exact zeros, not just small values: going silent clears the states.
    for (int n = 0; n < 32; ++n)
        EXPECT_EQ (c.s1[n], 0.0f);

    // Reset: a ringing channel starts over like a new one.
    FenkResoChannel ringing, fresh;
    run (bank, ringing, impulse (100, 0.5f));
    FenkResoBank::reset (ringing);
    EXPECT_TRUE (ringing.silent);
    const auto x = impulse (500, 0.2f);
    // Exact equality with an unused channel shows that nothing of the earlier ringing remains.
    EXPECT_EQ (run (bank, ringing, x), run (bank, fresh, x));

    // Mix 0: the output settles on the input.
    auto dry = p;
    dry.mix = 0.0f;
    bank.computeCoefficients (dry, rate, 0);
    FenkResoChannel m;
    std::vector<float> tone (3000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * (float) std::sin (0.02 * (double) i);
    const auto y = run (bank, m, tone);
    // Leaves 2500 samples for the output to settle before comparing it with the input.
    for (size_t i = 2500; i < tone.size(); ++i)
        ASSERT_NEAR (y[i], tone[i], 1.0e-4f) << i;
}

TEST (ResoBank, StrikeRingsTheBankAndRepeatsPerSeed)
{
    FenkResoBank bank;
    auto p = params (6, 220.0f, 16);
    p.resonance = 0.6f;
    ASSERT_TRUE (bank.computeCoefficients (p, rate, 0));
    const std::vector<float> silence (4000, 0.0f);

    FenkResoChannel a, b, c, none;
    FenkResoBank::strike (a, 0.25f, 200, 42);
    FenkResoBank::strike (b, 0.25f, 200, 42);
    FenkResoBank::strike (c, 0.25f, 200, 43);
    // A strike of zero strength must leave the channel silent, even with a seed that otherwise
    // makes sound.
    FenkResoBank::strike (none, 0.0f, 200, 42);
    EXPECT_FALSE (a.silent);
    EXPECT_TRUE (none.silent);
    // With silent input, whatever comes out was put there by the strike.
    const auto ya = run (bank, a, silence), yb = run (bank, b, silence), yc = run (bank, c, silence);
    EXPECT_EQ (ya, yb);
    EXPECT_NE (ya, yc);
    EXPECT_GT (peakIn (ya, 0, ya.size()), 1.0e-3f);
    EXPECT_GT (peakIn (ya, 1000, 4000), 1.0e-4f) << "the bank rings on after the strike";
    for (float y : run (bank, none, silence))
        ASSERT_EQ (y, 0.0f);
}

TEST (ResoBank, AutoGainLevelsAHarmonicNote)
{
    // A sawtooth at the bank's fundamental comes out at about its own level
    // with auto gain, across resonances and materials (measured once the
    // modes have built up: up to resonance 0.5, within 0.5 s).
    std::vector<float> saw (24000);
    // Runs from -0.25 to 0.25, which gives an RMS of about 0.144.
    for (size_t i = 0; i < saw.size(); ++i)
        saw[i] = 0.25f * (float) (2.0 * std::fmod (i * 220.0 / rate, 1.0) - 1.0);
    auto rms = [] (const std::vector<float>& x, size_t from)
    {
        double s = 0.0;
        for (size_t i = from; i < x.size(); ++i)
            s += (double) x[i] * x[i];
        return std::sqrt (s / (double) (x.size() - from));
    };
    // Skips the first 0.25 s while the modes build up. The remaining 12000 samples hold exactly 55
    // periods of 220 Hz, so no partial period skews the RMS.
    const double in = rms (saw, 12000);
    // (CLUSTER's triples of nearly equal modes add up coherently, louder
    // than the power estimate, and are left out.)
    for (int material : { 0, 1, 2, 5, 6, 8, 14 })
        for (float resonance : { 0.1f, 0.3f, 0.5f })
        {
            // Auto gain is left at its default here, because it is what this test measures.
            auto p = params (material, 220.0f, 16);
            p.resonance = resonance;
            FenkResoBank bank;
            ASSERT_TRUE (bank.computeCoefficients (p, rate, 0));
            FenkResoChannel c;
            const double db = 20.0 * std::log10 (rms (run (bank, c, saw), 12000) / in);
            EXPECT_NEAR (db, 0.0, 2.0) << "material " << material << " resonance " << resonance;
        }
}
