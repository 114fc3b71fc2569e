/*
 * Renders whole voices with FM, AIR, MESH and the harmonic peak switched on and judges the sound
 * that comes out. LayerRender adds short set-up calls to the fixture and gives its voices a fixed
 * random seed, so two renders can be compared sample by sample. Most tests render a plain or
 * simpler voice beside the one under test and look at the difference, the spectrum or the size of
 * the samples. Others vary the block length, the sample rate or the feedback to reach different
 * paths through the same render.
 */
#include <gtest/gtest.h>
#include "engine/FenkEngineNoteHooks.h"
#include "engine/FenkVoiceRender.h"
#include "RenderTestFixture.h"
#include "TableTestHelpers.h"

#include <cmath>
#include <memory>
#include <vector>

// FM, AIR, MESH and the harmonic peak as the voice render runs them, on the
// generator's default table.
namespace
{
struct LayerRender : fenktest::RenderFixture
{
    using RenderFixture::RenderFixture;

    // Hides the fixture's own startVoice to fix the seed. Without equal seeds the AIR noise would
    // differ between two renders, and comparisons such as AIR against AIR with MESH would measure
    // the noise.
    FenkVoice& startVoice (double hz)
    {
        auto& v = RenderFixture::startVoice (hz);
        v.random.setSeed (5);
        return v;
    }

    // Sets the index as the note hooks' bounds expect it, ten times the squared amount: 0.5 gives
    // 2.5. Clean amount, feedback and phase are left as they are, so a test that needs them sets
    // them afterwards.
    void fm (int mode, float amount, float ratio, bool self = false)
    {
        settings.fmActive = true;
        settings.fmMode = mode;
        settings.fmSelf = self;
        settings.fmRatio = ratio;
        settings.fmFineRatio = 1.0f;
        settings.fmDepth = 10.0f * amount * amount;
        settings.fmAmount.setCurrentAndTargetValue (amount);
    }

    // Each amount goes into both of its ramps, current and target alike, so the render starts at
    // the full value. A layer counts as active when its amount is above 0, so calling this again
    // with mesh 0 switches MESH off.
    void air (float amount, float colour, float mesh = 0.0f)
    {
        settings.airActive = amount > 0.0f;
        settings.meshActive = mesh > 0.0f;
        for (auto* r : { &settings.air, &settings.airB })
            r->setCurrentAndTargetValue (amount);
        for (auto* r : { &settings.airColor, &settings.airColorB })
            r->setCurrentAndTargetValue (colour);
        for (auto* r : { &settings.mesh, &settings.meshB })
            r->setCurrentAndTargetValue (mesh);
    }

    // Voices keep their state between calls, so a second call carries on from where the first
    // stopped. The right channel is optional and is resized to n samples.
    std::vector<float> run (int n, std::vector<float>* right = nullptr, int block = 256)
    {
        std::vector<float> l ((size_t) n, 0.0f);
        if (right != nullptr)
            right->assign ((size_t) n, 0.0f);
        RenderFixture::run (l, right, block);
        return l;
    }
};

bool allFiniteAndBelow (const std::vector<float>& x, float bound)
{
    for (float v : x)
        if (! std::isfinite (v) || std::abs (v) >= bound)
            return false;
    return true;
}

// The length of the first buffer sets the count, so the second must be at least as long and the
// first must not be empty.
double rmsDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    double s = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        s += (double) (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt (s / (double) a.size());
}

// Energy at odd multiples of half the note's bin: none in a plain
// wavetable voice on a bin-aligned note, only what FM puts between its
// harmonics.
double betweenHarmonics (const std::vector<float>& x, int noteBin)
{
    // Takes the last 8192 samples, so the caller must render at least that many. With 16384 the
    // start of the note stays out of the spectrum.
    const auto mags = fenktest::spectrumOf (x.data() + (x.size() - 8192), 8192);
    double e = 0.0, total = 0.0;
    for (size_t b = 1; b < mags.size(); ++b)
    {
        total += (double) mags[b] * mags[b];
        // For note bin 64 this picks bins 32, 96, 160 and so on. The result is a share of the
        // total energy without the constant part in bin 0, so it does not depend on level. Silence
        // would give 0 / 0, and a NaN fails both kinds of comparison used below.
        if ((int) b % noteBin == noteBin / 2)
            e += (double) mags[b] * mags[b];
    }
    return e / total;
}
} // namespace

TEST (VoiceRenderLayers, FmPutsSidebandsBetweenTheHarmonics)
{
    // 375 Hz is bin 64 of an 8192-point FFT at 48 kHz; ratio 1.5 puts the
    // sidebands on odd multiples of 187.5 Hz.
    LayerRender plain;
    // The reference stays valid through the test because the plain render lives to its end, and
    // its final phase is compared with each FM voice.
    auto& p = plain.startVoice (375.0);
    const auto dry = plain.run (16384);
    EXPECT_LT (betweenHarmonics (dry, 64), 1.0e-6);

    struct Case { int mode; bool self; };
    for (const auto c : { Case { fenkfm::pm, false }, Case { fenkfm::ring, false }, Case { fenkfm::am, false },
                          Case { fenkfm::pm, true }, Case { fenkfm::ring, true } })
    {
        LayerRender f;
        auto& v = f.startVoice (375.0);
        // The modulator runs at 375 x 1.5 = 562.5 Hz. The first sidebands fall at 187.5 Hz and
        // 937.5 Hz, bins 32 and 160, both odd multiples of 32.
        f.fm (c.mode, 0.5f, 1.5f, c.self);
        const auto wet = f.run (16384);
        EXPECT_TRUE (allFiniteAndBelow (wet, 10.0f));
        EXPECT_GT (betweenHarmonics (wet, 64), 0.01) << c.mode << " " << c.self;
        // PM moves the read index only: the carrier's own phase runs on.
        EXPECT_EQ (v.phase, p.phase) << c.mode;
    }
}

TEST (VoiceRenderLayers, FmAtAmountZeroLeavesTheOscillatorUnchanged)
{
    LayerRender plain;
    plain.startVoice (440.0);
    const auto dry = plain.run (4096);
    for (int mode : { fenkfm::pm, fenkfm::ring, fenkfm::am })
    {
        LayerRender f;
        f.startVoice (440.0);
        f.fm (mode, 0.0f, 2.0f); // still active (a ramp ending), index 0, factor 1
        f.settings.fmClean = 0.0f; // and no wider mip choice
        // The comparison is exact for every sample, so an FM stage at zero depth may not even add
        // a rounding error.
        EXPECT_EQ (f.run (4096), dry) << mode;
    }
}

TEST (VoiceRenderLayers, AirAddsTheSameNoiseToBothChannels)
{
    LayerRender plain, noisy;
    plain.startVoice (440.0);
    noisy.startVoice (440.0);
    noisy.air (0.3f, 0.5f);
    std::vector<float> pr, nr;
    const auto pl = plain.run (9600, &pr);
    const auto nl = noisy.run (9600, &nr);
    EXPECT_TRUE (allFiniteAndBelow (nl, 10.0f));
    // The two voices differ in AIR alone, so subtracting the plain render leaves the noise. This
    // check makes sure there is some, since two silent layers would also match across the
    // channels.
    EXPECT_GT (rmsDifference (nl, pl), 0.05);
    for (size_t i = 0; i < nl.size(); ++i)
        ASSERT_NEAR (nl[i] - pl[i], nr[i] - pr[i], 1.0e-6f) << i;
}

TEST (VoiceRenderLayers, MeshRingsWhileOnAndIsMarkedIdleWhenOff)
{
    LayerRender airOnly, mesh;
    airOnly.startVoice (220.0);
    auto& v = mesh.startVoice (220.0);
    airOnly.air (0.5f, 0.5f);
    mesh.air (0.5f, 0.5f, 1.0f);
    const auto a = airOnly.run (9600);
    const auto m = mesh.run (9600);
    EXPECT_TRUE (allFiniteAndBelow (m, 10.0f));
    // Both renders carry AIR at the same amount with the same seed, so what differs is the MESH
    // layer.
    EXPECT_GT (rmsDifference (a, m), 0.01);
    EXPECT_FALSE (v.bandDelay.resetPending);
    // The delay is one period of the note: 48000 / 220 is about 218.2 samples.
    EXPECT_NEAR (v.bandDelay.delay, 48000.0f / 220.0f, 0.5f);

    mesh.air (0.5f, 0.5f, 0.0f);
    // The flag is set by the render and not by the setting, so one more block has to run before it
    // can be seen.
    mesh.run (256);
    EXPECT_TRUE (v.bandDelay.resetPending);
}

TEST (VoiceRenderLayers, EverythingAtItsExtremesStaysFinite)
{
    for (double fs : { 22050.0, 44100.0, 96000.0, 192000.0 })
        for (int mode : { fenkfm::pm, fenkfm::ring, fenkfm::am })
        {
            LayerRender f (fs);
            // At ratio 16 the 8000 Hz note asks for a 128 kHz modulator, above half of even the
            // highest rate here.
            for (double hz : { 20.0, 440.0, 8000.0 })
                f.startVoice (hz).playedByPlay = true;
            f.fm (mode, 1.0f, 16.0f, mode != fenkfm::am);
            f.settings.fmFeedbackSmooth = false;
            f.settings.fmFeedback.setCurrentAndTargetValue (1.0f);
            f.air (1.0f, 1.0f, 1.0f);
            f.settings.harmonicActive = true;
            f.settings.harmonicStep = 7;
            f.settings.harmonicAmount = 1.0f;
            f.settings.harmonicWidth = 40.0f;
            std::vector<float> r;
            // Half the sample rate is half a second of sound, so feedback and delay lines get the
            // same time to build up at every rate.
            const auto l = f.run ((int) fs / 2, &r, 128);
            EXPECT_TRUE (allFiniteAndBelow (l, 100.0f)) << fs << " " << mode;
            EXPECT_TRUE (allFiniteAndBelow (r, 100.0f)) << fs << " " << mode;
        }
}

TEST (VoiceRenderLayers, ANoteStartedMidBlockTakesTheBlocksFmMipLevels)
{
    // The note-on choice and the render's per-block choice agree, and FM
    // with the SELF source reads coarser carrier levels than the plain note.
    LayerRender f;
    f.fm (fenkfm::pm, 1.0f, 2.0f, true);
    f.settings.fmClean = 1.0f;
    FenkEngineNoteHooks::SlotArray slots {};
    FenkEngineNoteHooks::ActiveArray active {};
    FenkEngineNoteHooks::RuntimeArray runtime {};
    FenkEngineNoteHooks hooks (f.generator, slots, active, runtime, f.settings);

    auto& v = f.startVoice (440.0);
    // Both pairs start at the finest level, so a level above 0 for the modulator shows that the
    // note-on call wrote it.
    v.carrierMip = v.modulatorMip = fenkwave::MipPair { 0, 1, 0.0f };
    hooks.setVoiceFrequencies (v, 440.0, 440.0, false, f.rate);
    const auto atNoteOn = v.carrierMip, modulatorAtNoteOn = v.modulatorMip;
    EXPECT_GT (atNoteOn.level0, fenkwave::mipPairForFrequency (440.0, f.rate).level0);
    EXPECT_GT (modulatorAtNoteOn.level0, 0);

    // beginBlock chooses for the same voice again, and equal results mean the levels do not jump
    // when the next block starts.
    f.render.beginBlock (f.pool, f.generator, f.settings);
    EXPECT_EQ (v.carrierMip.level0, atNoteOn.level0);
    EXPECT_FLOAT_EQ (v.carrierMip.blend, atNoteOn.blend);
    EXPECT_EQ (v.modulatorMip.level0, modulatorAtNoteOn.level0);
    EXPECT_FLOAT_EQ (v.modulatorMip.blend, modulatorAtNoteOn.blend);
}

TEST (VoiceRenderLayers, NonFiniteBlockValuesGiveFiniteOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (float bad : { nan, inf, -inf })
    {
        LayerRender f;
        f.startVoice (330.0).playedByPlay = true;
        // The layers are switched on with good values first and spoiled afterwards. Passing a NaN
        // amount to air would leave the layer off, because NaN > 0 is false, and its code would
        // not run.
        f.fm (fenkfm::pm, 0.5f, 2.0f, true);
        f.air (0.5f, 0.5f, 0.5f);
        f.settings.fmRatio = f.settings.fmFixedHz = f.settings.fmFineRatio = f.settings.fmDepth = f.settings.fmClean = bad;
        // For AIR and MESH one ramp of a pair is spoiled and its partner stays good, so bad values
        // also meet good ones within a layer.
        for (auto* r : { &f.settings.fmAmount, &f.settings.fmFine, &f.settings.fmFeedback, &f.settings.fmPhase,
                         &f.settings.air, &f.settings.airColorB, &f.settings.mesh })
            r->setCurrentAndTargetValue (bad);
        f.settings.harmonicActive = true;
        f.settings.harmonicStep = 2;
        f.settings.harmonicAmount = f.settings.harmonicWidth = bad;
        std::vector<float> r;
        const auto l = f.run (4800, &r);
        EXPECT_TRUE (allFiniteAndBelow (l, 10.0f)) << bad;
        EXPECT_TRUE (allFiniteAndBelow (r, 10.0f)) << bad;
    }
}

TEST (VoiceRenderLayers, TheModulatorRunsTheSameWithAndWithoutFeedbackInTheLimit)
{
    // Without feedback the modulator runs a whole stretch at once; with the
    // slightest feedback it runs sample by sample. Both give one sound.
    for (bool self : { false, true })
        for (int mode : { fenkfm::pm, fenkfm::ring })
        {
            std::vector<float> out[2];
            for (int k = 0; k < 2; ++k)
            {
                LayerRender f;
                f.startVoice (330.0);
                f.fm (mode, 0.7f, 1.5f, self);
                f.settings.fmPhase.setCurrentAndTargetValue (0.3f);
                // A feedback of 1e-9 is too small to hear but is not zero, which is enough to
                // select the sample by sample path.
                f.settings.fmFeedback.setCurrentAndTargetValue (k == 0 ? 0.0f : 1.0e-9f);
                out[k] = f.run (4800, nullptr, 100);
            }
            double worst = 0.0;
            for (size_t i = 0; i < out[0].size(); ++i)
                worst = std::max (worst, (double) std::abs (out[0][i] - out[1][i]));
            // The two paths may round differently, so a small error is allowed instead of exact
            // equality.
            EXPECT_LT (worst, 1.0e-4) << self << " " << mode;
            // Measures against silence, so two empty renders cannot pass as equal.
            EXPECT_GT (rmsDifference (out[0], std::vector<float> (out[0].size(), 0.0f)), 0.01);
        }
}

TEST (VoiceRenderLayers, StretchLengthsDoNotChangeTheLayers)
{
    // One-sample calls run every stage sample by sample; 256-sample calls
    // run stretches (the modulator and the MESH layer a run at a time).
    std::vector<float> out[2];
    for (int k = 0; k < 2; ++k)
    {
        LayerRender f;
        f.startVoice (260.0);
        f.startVoice (1900.0);
        f.fm (fenkfm::ring, 0.6f, 1.5f, true);
        f.air (0.4f, 0.3f, 0.8f);
        // The target is set after air has fixed the current value, so MESH glides from 0.8 to 0.1
        // while the render runs.
        f.settings.mesh.setTargetValue (0.1f); // set-ups see a new amount every sample
        f.settings.meshB.setTargetValue (0.1f);
        // 3000 is not a multiple of 256: eleven full calls leave one of 184 samples, so a shorter
        // last stretch is covered too.
        out[k] = f.run (3000, nullptr, k == 0 ? 1 : 256);
    }
    // Equality is exact here, so state carried from one call to the next must not depend on where
    // the calls are cut.
    EXPECT_EQ (out[0], out[1]);
}
