// The REZN8R TIMBRE gains from the wavetable bank, and the side-chain
// display values the REZN8R display reads.
#include <gtest/gtest.h>
#include "engine/FenkTableBank.h"
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkRezTimbre.h"
#include "support/FenkProcessorTestUtils.h"
#include "unit/processor/ListenRig.h"

#include <cmath>

namespace
{
constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;

enum class Wave { square, saw, silent };

// Two periods of a wave into every mip level of a frame.
void fillFrame (FenkTableBank& bank, int frame, Wave wave)
{
    for (int level = 0; level < 32; ++level)
    {
        const int n = fenktable::levelSize (level);
        float* s = bank.mainFrame (frame, level);
        for (int i = 0; i < n; ++i)
        {
            // Wraps once per half frame: with n = 128, i = 32 gives 0.5, where the square turns
            // negative, and i = 64 gives 0 again, the start of the second period. The expected
            // gains below therefore count two cycles per frame as partial 1.
            const double phase = std::fmod (2.0 * i / n, 1.0);
            s[i] = wave == Wave::silent ? 0.0f
                 : wave == Wave::square ? (phase < 0.5 ? 1.0f : -1.0f)
                                        : (float) (2.0 * phase - 1.0);
        }
    }
}

fenkfx::RezParams timbreParams (int timbre, int partials)
{
    fenkfx::RezParams p;
    p.timbre = timbre;
    p.partials = partials;
    return p;
}
} // namespace

TEST (RezTimbre, PartialCountPicksTheMipLevel)
{
    struct Case { int partials, level, length; };
    // Each length is 16 samples per partial, so 8 partials take 128 samples. The count is held to
    // 1..64: 500 reads like 64, and 0 like 1, where the length is 32 because the levels go no
    // shorter.
    for (const auto& c : { Case { 64, 8, 1024 }, Case { 8, 20, 128 }, Case { 1, 31, 32 },
                           Case { 0, 31, 32 }, Case { 500, 8, 1024 }, Case { 16, 16, 256 } })
    {
        EXPECT_EQ (fenkrez::TimbreGains::mipLevelFor (c.partials), c.level) << c.partials;
        EXPECT_EQ (fenktable::levelSize (fenkrez::TimbreGains::mipLevelFor (c.partials)), c.length) << c.partials;
    }
}

TEST (RezTimbre, GainsFollowTheFramesOfEachTimbre)
{
    FenkTableBank bank;
    fillFrame (bank, 0, Wave::square);
    fillFrame (bank, 63, Wave::saw);
    // MORPH at 0.5 falls midway between the first and last frame, 0.5 x 63 = 31.5, so these two
    // neighbours get equal weight.
    fillFrame (bank, 31, Wave::square);
    fillFrame (bank, 32, Wave::saw);

    // ENGINE A, a square: odd partials 1/k of the first, even ones near 0.
    fenkrez::TimbreGains a;
    auto p = timbreParams (1, 16);
    // A new object computes its gains on its first update, although 512 samples are fewer than the
    // refresh interval. Each timbre gets its own object, so the check does not have to wait for a
    // refresh.
    a.update (p, &bank, 0.0f, 512);
    ASSERT_NE (p.timbreGains, nullptr);
    for (int k = 1; k <= 16; ++k)
        EXPECT_NEAR (p.timbreGains[k - 1], k % 2 == 1 ? 1.0f / k : 0.0f, 0.02f) << k;
    // Partials above the requested 16 must read exactly zero, up to the 64th entry.
    for (int k = 17; k <= 64; ++k)
        EXPECT_FLOAT_EQ (p.timbreGains[k - 1], 0.0f);

    // ENGINE B reads frame 63, a saw: every partial 1/k.
    fenkrez::TimbreGains b;
    auto q = timbreParams (2, 8);
    b.update (q, &bank, 0.0f, 512);
    ASSERT_NE (q.timbreGains, nullptr);
    for (int k = 1; k <= 8; ++k)
        EXPECT_NEAR (q.timbreGains[k - 1], 1.0f / k, 0.03f) << k;

    // MORPH at 0.5: frames 31 and 32 mixed half and half.
    fenkrez::TimbreGains m;
    auto r = timbreParams (3, 8);
    m.update (r, &bank, 0.5f, 512);
    ASSERT_NE (r.timbreGains, nullptr);
    for (int k = 1; k <= 8; ++k)
    {
        // Fourier magnitudes are 4 / (pi k) for the square's odd partials and 2 / (pi k) for the
        // saw. For k = 2 the mix is 0.159 against 0.955 for the first, a gain of 1/6. Magnitudes
        // are mixed, not samples: the two fundamentals have opposite signs, so a mix of samples
        // would give 1/2 here.
        const float mixed = 0.5f * (k % 2 == 1 ? (4.0f / juce::MathConstants<float>::pi) / k : 0.0f)
                            + 0.5f * (2.0f / juce::MathConstants<float>::pi) / k;
        const float first = 0.5f * (4.0f / juce::MathConstants<float>::pi) + 0.5f * (2.0f / juce::MathConstants<float>::pi);
        EXPECT_NEAR (r.timbreGains[k - 1], mixed / first, 0.03f) << k;
    }

    // FLAT, no bank, or a silent frame: no gains.
    auto flat = timbreParams (0, 16);
    // Reuses the object that already holds the square's gains, so FLAT has to give null even after
    // an earlier result.
    a.update (flat, &bank, 0.0f, 512);
    EXPECT_EQ (flat.timbreGains, nullptr);
    fenkrez::TimbreGains none;
    auto noBank = timbreParams (1, 16);
    none.update (noBank, nullptr, 0.0f, 512);
    EXPECT_EQ (noBank.timbreGains, nullptr);
    FenkTableBank silent;
    fillFrame (silent, 0, Wave::silent);
    auto quiet = timbreParams (1, 16);
    none.update (quiet, &silent, 0.0f, 512);
    EXPECT_EQ (quiet.timbreGains, nullptr);
}

TEST (RezTimbre, GainsRefreshEvery1024Samples)
{
    FenkTableBank bank;
    fillFrame (bank, 0, Wave::square);
    fenkrez::TimbreGains g;
    auto p = timbreParams (1, 4);
    g.update (p, &bank, 0.0f, 512);
    // Partial 2 tells the waves apart: near 0 for the square, 0.5 for the saw.
    ASSERT_NEAR (p.timbreGains[1], 0.0f, 0.02f);
    fillFrame (bank, 0, Wave::saw);
    g.update (p, &bank, 0.0f, 512);
    EXPECT_NEAR (p.timbreGains[1], 0.0f, 0.02f);   // 512 samples later: the old gains
    g.update (p, &bank, 0.0f, 512);
    EXPECT_NEAR (p.timbreGains[1], 0.5f, 0.03f);   // 1024: the saw's
}

TEST (RezDisplay, StateStartsUnsetAndShowsTheSideChainVoices)
{
    fenktest::ListenRig rig (true, false); // side chain on, LISTEN off
    auto& p = *rig.p;
    auto d = p.getRezDisplayState();
    EXPECT_EQ (d.state, 0);
    EXPECT_FLOAT_EQ (d.levelDb, -120.0f);
    EXPECT_EQ (d.voiceCount, 1);

    p.setFxBypass (fenkfx::typeRezn8r, false, nullptr);
    fenktest::setPlain (p, "fxRez_mode", 4.0f);
    fenktest::setPlain (p, "fxRez_scvoices", 1.0f); // 2 voices
    fenktest::setPlain (p, "fxRez_scglide", 0.0f);
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    double t = 0.0;
    for (int b = 0; b < 40; ++b)
    {
        // t runs on across blocks to keep both sines continuous. Restarting it would put a jump at
        // block edges, while the test expects a single onset.
        for (int i = 0; i < 480; ++i, t += 1.0)
        {
            // Two sines of amplitude 0.25 have a combined RMS of about 0.25, or -12 dB, well above
            // the -20 dB checked below.
            const auto x = (float) (0.25 * (std::sin (twoPi * 220.0 * t / 48000.0) + std::sin (twoPi * 329.63 * t / 48000.0)));
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        p.processBlock (buffer, midi);
        midi.clear();
    }
    d = p.getRezDisplayState();
    EXPECT_EQ (d.voiceCount, 2);
    EXPECT_EQ (d.signal, 1);
    EXPECT_GE (d.state, 2);
    EXPECT_GT (d.levelDb, -20.0f);
    EXPECT_EQ (d.onsetCount, 1);
    std::array<float, 2> heard {};
    for (int k = 0; k < 2; ++k)
        heard[(size_t) k] = d.voices[(size_t) k].hz;
    // Sorted because the test does not rely on which voice takes which note.
    std::sort (heard.begin(), heard.end());
    EXPECT_NEAR (heard[0], 220.0f, 2.0f);
    EXPECT_NEAR (heard[1], 329.63f, 2.0f);

    // The two notes of the partial set: ids k + 3000 + 4 x (onsets mod 1024).
    const auto& rez = p.fxParams.rez;
    ASSERT_EQ (rez.noteCount, 2);
    std::array<int, 2> ids { rez.noteId[0], rez.noteId[1] };
    std::sort (ids.begin(), ids.end());
    // 3000 is a multiple of 4, so voice 0 has an id divisible by 4 and voice 1 the next one. With
    // one onset the formula gives 3004 and 3005.
    EXPECT_EQ (ids[0] % 4, 0);
    EXPECT_EQ (ids[1], ids[0] + 1);
    EXPECT_GE (ids[0], 3000);
}
