/*
 * Tests the EQ stage in its two modes: biquad bands, checked by comparing slot coefficients with a
 * direct design, and a drawn curve, checked through its impulse response. A model passed to
 * setModel while the stage runs is taken up by a later process call, so tests push silence through
 * before they inspect the slots. Band changes glide and drawn responses load on another thread,
 * which is why some checks count samples and others wait. The last test publishes models from a
 * second thread while audio runs.
 */
#include <gtest/gtest.h>
#include "fx/FenkPostEqStage.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <algorithm>
#include <thread>
#include <vector>

using namespace fenkpost;

namespace
{
FenkEqModel oneBand (int type, float f, float gain, float q)
{
    FenkEqModel m { FenkEqModel::EmptyTag {} };
    m.bands.push_back ({ type, f, gain, q, 1 });
    return m;
}

std::vector<float> noise (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-0.5f, 0.5f);
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
        x = d (rng);
    return v;
}

bool sameCoeffs (const BiquadCoeffs& a, const BiquadCoeffs& b)
{
    // Compared exactly, so a glide that stops just short of its target still counts as different.
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

void processSilence (EqStage& eq, int blocks, int n)
{
    std::vector<float> l ((size_t) n, 0.0f), r ((size_t) n, 0.0f);
    // Silence lets model changes, glides and crossfades advance without adding signal to the
    // filter states.
    for (int b = 0; b < blocks; ++b)
        eq.process (l.data(), r.data(), n, 0.0f, nullptr, nullptr, nullptr);
}

// The convolution loads a response on its own thread and crossfades to it
// over 50 ms: feed impulses until the output is the new response's flat
// `gain` (however long a busy machine takes to load it), each followed by
// silence enough to flush its tail and finish a crossfade.
void waitForResponse (EqStage& eq, int n, float gain)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    std::vector<float> l ((size_t) n), r ((size_t) n);
    while (std::chrono::steady_clock::now() < end)
    {
        std::fill (l.begin(), l.end(), 0.0f);
        std::fill (r.begin(), r.end(), 0.0f);
        l[0] = r[0] = 1.0f;
        eq.process (l.data(), r.data(), n, 0.0f, nullptr, nullptr, nullptr);
        // 40 blocks of 256 are 10240 samples, more than the 4096 of a response plus the 2400 of a
        // 50 ms crossfade at 48 kHz.
        processSilence (eq, 40, n);
        // l still holds the output of the impulse, since processSilence has its own buffers. After
        // 20 seconds without a match the function simply returns, and the caller's own checks then
        // decide.
        if (std::abs (l[0] - gain) < 1.0e-3f && std::abs (l[10]) < 1.0e-3f)
            return;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}
} // namespace

TEST (PostEqStage, BandFrequenciesAreLimitedBeforeDesign)
{
    struct Case
    {
        float frequency;
        double rate;
        float designed;
    };
    // The upper limit is 0.49 of the rate: 0.49 * 44100 = 21609. 15 Hz is raised to the floor of
    // 20 Hz, and 1000 Hz passes unchanged.
    for (const auto& c : { Case { 15.0f, 48000.0, 20.0f }, Case { 22000.0f, 44100.0, 21609.0f }, Case { 1000.0f, 48000.0, 1000.0f } })
    {
        EqStage eq;
        eq.setModel (oneBand (eqPeak, c.frequency, 6.0f, 1.0f));
        eq.prepare (c.rate, 256);
        processSilence (eq, 1, 256);
        BiquadCoeffs expect;
        designBiquad (expect, eqPeak, c.designed, 6.0f, 1.0f, c.rate);
        EXPECT_TRUE (sameCoeffs (eq.slotCoeffs (0), expect)) << c.frequency;
    }
}

TEST (PostEqStage, DefaultModelIsTransparentAndOutputGainRamps)
{
    EqStage eq;
    eq.prepare (48000.0, 512);
    auto l = noise (4096, 1), r = noise (4096, 2);
    const auto l0 = l;
    for (int s = 0; s < 4096; s += 512)
        eq.process (l.data() + s, r.data() + s, 512, 0.0f, nullptr, nullptr, nullptr);
    // Not bit-identical (four biquads run) but flat to float precision.
    double err = 0.0;
    // Takes the largest single deviation rather than a mean, so one bad sample is enough to fail.
    for (size_t i = 0; i < l.size(); ++i)
        err = std::max (err, (double) std::abs (l[i] - l0[i]));
    EXPECT_LT (err, 1.0e-5);

    // -6 dB after a 20 ms ramp; the first block after prepare takes it at once.
    std::vector<float> ones (2048, 1.0f);
    // This stage has already run at 0 dB, so the gain has a value to ramp from. The 20 ms are 960
    // samples: sample 100 is still near 1, and sample 2000 has reached 10^(-6/20) = 0.501.
    eq.process (ones.data(), nullptr, 2048, -6.0f, nullptr, nullptr, nullptr);
    EXPECT_GT (ones[100], 0.9f);
    EXPECT_NEAR (ones[2000], 0.501f, 0.001f);

    EqStage first;
    first.prepare (48000.0, 512);
    std::vector<float> x (64, 1.0f);
    first.process (x.data(), nullptr, 64, -6.0f, nullptr, nullptr, nullptr);
    EXPECT_NEAR (x[0], 0.501f, 0.001f);
}

TEST (PostEqStage, OnlyTheFirstSixteenBandsFilterAndOnlyEightModulate)
{
    FenkEqModel m { FenkEqModel::EmptyTag {} };
    // The bands lie 100 Hz apart from 200 to 1800 Hz. Index 16, the seventeenth, has the big gain
    // and falls to the limit of 16.
    for (int i = 0; i < 17; ++i)
        m.bands.push_back ({ eqPeak, 200.0f + 100.0f * (float) i, i == 16 ? 24.0f : 1.0f, 1.0f, 1 });
    EqStage eq;
    eq.setModel (m);
    eq.prepare (48000.0, 256);
    EXPECT_EQ (eq.currentModel().bandCount(), 16);

    float freqMod[8], gainMod[8], qMod[8];
    for (int i = 0; i < 8; ++i)
    {
        // Frequency and Q move in octaves, gain in dB: 200 * 2^1 = 400 Hz, 1 + 3 = 4 dB and 1 *
        // 2^-1 = 0.5, the values designed below.
        freqMod[i] = 1.0f;
        gainMod[i] = 3.0f;
        qMod[i] = -1.0f;
    }
    std::vector<float> l (256, 0.0f);
    eq.process (l.data(), nullptr, 256, 0.0f, freqMod, gainMod, qMod);
    BiquadCoeffs expect;
    designBiquad (expect, eqPeak, 400.0f, 4.0f, 0.5f, 48000.0); // band 1 at 200 Hz moved an octave up
    EXPECT_TRUE (sameCoeffs (eq.slotCoeffs (0), expect));
    // Slot 8 lies past the eight entries of the modulation arrays and must not read them; its
    // frequency is 200 + 8 * 100 = 1000 Hz.
    designBiquad (expect, eqPeak, 1000.0f, 1.0f, 1.0f, 48000.0); // band 9 ignores modulation
    EXPECT_TRUE (sameCoeffs (eq.slotCoeffs (8), expect));
}

TEST (PostEqStage, NewModelGlidesOverTenMilliseconds)
{
    EqStage eq;
    eq.setModel (oneBand (eqPeak, 1000.0f, 0.0f, 1.0f));
    eq.prepare (48000.0, 64);
    // The 0 dB model has to run first, so that the switch to 12 dB has coefficients to glide from.
    processSilence (eq, 2, 64);
    eq.setModel (oneBand (eqPeak, 1000.0f, 12.0f, 1.0f));
    processSilence (eq, 1, 64);
    BiquadCoeffs target;
    designBiquad (target, eqPeak, 1000.0f, 12.0f, 1.0f, 48000.0);
    EXPECT_FALSE (sameCoeffs (eq.slotCoeffs (0), target)); // still gliding
    // With the block above this makes 64 + 8 * 64 = 576 samples, past the end of the glide; a
    // single block covers just 64 of the 480.
    processSilence (eq, 8, 64);                             // 10 ms = 480 samples
    EXPECT_TRUE (sameCoeffs (eq.slotCoeffs (0), target));

    // A band switched off stops filtering at the next block.
    auto off = oneBand (eqPeak, 1000.0f, 12.0f, 1.0f);
    off.bands[0].on = 0;
    eq.setModel (off);
    processSilence (eq, 1, 64);
    EXPECT_FALSE (eq.slotActive (0));
}

TEST (PostEqStage, DrawnCurveBecomesItsMinimumPhaseImpulse)
{
    // Flat at 0 dB: a unit impulse, no delay.
    std::array<float, kEqTableSize> flat {};
    const auto h = EqStage::drawnImpulseResponse (flat, 48000.0);
    ASSERT_EQ (h.size(), 4096u);
    EXPECT_NEAR (h[0], 1.0f, 1.0e-5f);
    for (size_t i = 1; i < h.size(); ++i)
        ASSERT_NEAR (h[i], 0.0f, 1.0e-5f) << i;

    // A curve: energy sits at the start (minimum phase) and the magnitude follows the table.
    std::array<float, kEqTableSize> tilt {};
    // A straight rise over the table index, from -12 dB at 0 to +12 dB at 255.
    for (int i = 0; i < kEqTableSize; ++i)
        tilt[(size_t) i] = -12.0f + 24.0f * (float) i / 255.0f;
    const auto g = EqStage::drawnImpulseResponse (tilt, 48000.0);
    double early = 0.0, total = 0.0;
    for (size_t i = 0; i < g.size(); ++i)
    {
        total += (double) g[i] * g[i];
        if (i < 256)
            early += (double) g[i] * g[i];
    }
    // The first 256 of 4096 samples must hold over 95 percent of the energy. A linear-phase
    // response, centred near sample 2048, would fail this.
    EXPECT_GT (early / total, 0.95);
    // Order 13 means 8192 points. The transform works in place and needs a buffer of twice that
    // length, so the 4096 samples of g are followed by zeros up to 16384.
    juce::dsp::FFT fft (13);
    std::vector<float> spectrum (16384, 0.0f);
    std::copy (g.begin(), g.end(), spectrum.begin());
    fft.performFrequencyOnlyForwardTransform (spectrum.data());
    // The bins are 48000 / 8192 = 5.86 Hz apart: 632.46 Hz gives 107.9 and reads bin 108.
    const auto dbAt = [&] (float f) { return 20.0f * std::log10 (spectrum[(size_t) std::lround (f * 8192.0f / 48000.0f)]); };
    // 632.46 is the square root of 20 * 20000, so on a logarithmic axis over that range it falls
    // midway, at index 127.5, where the tilt crosses 0 dB.
    EXPECT_NEAR (dbAt (632.46f), 0.0f + 24.0f * 127.5f / 255.0f - 12.0f, 0.3f);
    EXPECT_NEAR (dbAt (100.0f), eqTableValueAt (tilt, 100.0f), 0.3f);
    EXPECT_NEAR (dbAt (10000.0f), eqTableValueAt (tilt, 10000.0f), 0.3f);
}

TEST (PostEqStage, DrawnModeRunsTheConvolutionWithoutNormalising)
{
    // +6 dB everywhere must stay +6 dB (no normalisation to unit energy).
    FenkEqModel drawn { FenkEqModel::EmptyTag {} };
    drawn.mode = 1;
    drawn.table.fill (6.0f);
    EqStage eq;
    eq.prepare (48000.0, 256);
    eq.setModel (drawn);
    // Without this wait, the checks below could still see the output from before the new response
    // was loaded.
    waitForResponse (eq, 256, std::pow (10.0f, 6.0f / 20.0f));

    for (bool mono : { false, true })
    {
        std::vector<float> l (256, 0.0f), r (256, 0.0f);
        l[0] = r[0] = 1.0f;
        eq.process (l.data(), mono ? nullptr : r.data(), 256, 0.0f, nullptr, nullptr, nullptr);
        const float g = std::pow (10.0f, 6.0f / 20.0f);
        EXPECT_NEAR (l[0], g, 1.0e-3f) << mono;
        EXPECT_NEAR (l[10], 0.0f, 1.0e-3f) << mono;
        if (! mono)
        {
            EXPECT_NEAR (r[0], g, 1.0e-3f);
        }
        // Flushes the tail, so the stereo run leaves nothing behind in the mono result.
        processSilence (eq, 40, 256);
    }
}

TEST (PostEqStage, ModelsPublishedWhileAudioRunsArriveWhole)
{
    EqStage eq;
    eq.prepare (48000.0, 128);
    std::atomic<bool> done { false };
    std::thread editor ([&] {
        // Neighbouring models differ in mode, table level or band count: k = 0, 3, 6 and so on are
        // drawn, levels run from -3 to 3 dB, and the count runs from 1 to 16.
        for (int k = 0; k < 120; ++k)
        {
            FenkEqModel m { FenkEqModel::EmptyTag {} };
            m.mode = k % 3 == 0 ? 1 : 0;
            m.table.fill ((float) (k % 7) - 3.0f);
            for (int b = 0; b < 1 + k % 16; ++b)
                m.bands.push_back ({ b % 6, 100.0f * (float) (b + 1), (float) (k % 5), 1.0f, 1 });
            eq.setModel (m);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        done = true;
    });
    std::vector<float> l (128), r (128);
    int blocks = 0;
    // Goes on until the editor is done, and for at least 50 blocks if it finishes early.
    while (! done || blocks < 50)
    {
        // The phase counts on across blocks, so the sine has no jumps at block borders.
        for (size_t i = 0; i < l.size(); ++i)
            l[i] = r[i] = (float) std::sin (0.1 * (double) (blocks * 128 + (int) i));
        eq.process (l.data(), r.data(), 128, 0.0f, nullptr, nullptr, nullptr);
        for (float x : l)
            ASSERT_TRUE (std::isfinite (x));
        const auto& m = eq.currentModel();
        ASSERT_TRUE (m.mode == 1 || m.bandCount() >= 1);
        ++blocks;
    }
    editor.join();
    // The last published model is the one the stage ends with.
    processSilence (eq, 1, 128);
    // The last k is 119 and 119 % 16 = 7, which makes 8 bands. The silent block before this picks
    // up a model published after the loop's last process call.
    EXPECT_EQ (eq.currentModel().bandCount(), 1 + 119 % 16);
}
