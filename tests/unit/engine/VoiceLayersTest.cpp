/*
 * Checks a voice's FM, AIR, MESH and harmonic-peak stages, both through the free functions that do
 * the arithmetic and through FenkVoiceLayers as a whole. LayerRig stands in for the render loop:
 * for each sample it lets the layers move the oscillator's read index, makes a sine from that
 * index, and hands the result back for the later stages. Voice, layers and settings persist
 * between render calls, so a second call continues the phase and filter state of the first.
 * Expected values come from closed formulas, from a second random generator with the same seed, or
 * from a plain rig rendered alongside.
 */
#include <gtest/gtest.h>
#include "engine/FenkVoiceLayers.h"
#include "engine/FenkVoiceRender.h"
#include "TableTestHelpers.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double fs = 48000.0;
constexpr int fftSize = 8192;
// A tone at a whole multiple of binHz completes whole cycles in the 8192 samples, so it lands in a
// single bin without leakage. 64 bins, for example, are 375 Hz.
constexpr double binHz = fs / fftSize; // 5.859375 Hz

// One voice's FM, AIR and harmonic-peak stages on a sine carrier, sample by
// sample the way the render drives them (stretches of one sample).
struct LayerRig
{
    LayerRig()
    {
        layers.prepare (fs);
        settings.reset (fs);
        // A fixed seed lets a test rebuild the voice's noise with its own juce::Random (42).
        v->random.setSeed (42);
    }

    // A fixedHz of 0 makes the modulator follow the carrier by the ratio; above 0 the ratio is
    // ignored. The amount is set as both current and target value, so no ramp blurs the first
    // samples.
    void useFm (int mode, float amount, double ratio, double fixedHz = 0.0)
    {
        settings.fmActive = true;
        settings.fmMode = mode;
        settings.fmRatio = (float) ratio;
        settings.fmFixedHz = (float) fixedHz;
        settings.fmFineRatio = 1.0f;
        settings.fmAmount.setCurrentAndTargetValue (amount);
    }

    // n samples of a sine carrier at hz (voice position 0 unless given).
    std::vector<float> render (double hz, int n, float position = 0.0f, std::vector<float>* right = nullptr)
    {
        // The phase counts table samples, 2048 to a cycle: 375 Hz advances 375 x 2048 / 48000 = 16
        // per output sample.
        v->phaseIncrement = hz * 2048.0 / fs;
        v->currentFrequency = hz;
        std::vector<float> out ((size_t) n);
        if (right != nullptr)
            right->assign ((size_t) n, 0.0f);
        const fenkwave::FrameSelection sel;
        const bool stereo = right != nullptr;
        for (int i = 0; i < n; ++i)
        {
            // The order matters: beginStretch and sample fill g from the settings,
            // beforeOscillator uses it to shift the index, and afterOscillator works on the
            // finished samples.
            layers.beginStretch (g, settings);
            layers.sample (g, settings, 0);
            // A copy, so that phase modulation can shift the read position while the voice's own
            // phase runs on evenly.
            double index = v->phase;
            const double pitchRatio = 1.0;
            const float blur = 0.0f;
            layers.beforeOscillator (*v, g, &pitchRatio, 0, 1, nullptr, &sel, &blur, &index, run);
            // Both channels start from the same value. With the carrier off they start at zero,
            // and only what the layers add remains.
            float l = carrier ? (float) std::sin (6.283185307179586 * index / 2048.0) : 0.0f, r = l;
            layers.afterOscillator (*v, g, run, nullptr, &sel, &stereo, &position, &l, &r, 1);
            out[(size_t) i] = l;
            if (right != nullptr)
                (*right)[(size_t) i] = r;
            v->phase += v->phaseIncrement;
            // The phase spans two cycles of 2048. One subtraction is enough while the increment
            // stays below 4096.
            if (v->phase >= 4096.0)
                v->phase -= 4096.0;
        }
        return out;
    }

    FenkVoiceLayers layers;
    FenkVoiceLayers::Stretch g;
    // Kept as a member so that a test can set per-voice sums in it before rendering. These are
    // pointers, so their arrays must outlive the render call.
    FenkVoiceLayers::Run run;
    FenkRenderSettings settings;
    std::unique_ptr<FenkVoice> v = std::make_unique<FenkVoice>();
    bool carrier = true;
};

// Amplitude of a bin-centred sine component.
float amplitudeAt (const std::vector<float>& mags, double hz)
{
    // A sine of amplitude A gives a bin magnitude of A x N / 2, which the factor 2 / N undoes.
    return 2.0f * mags[(size_t) std::lround (hz / binHz)] / (float) fftSize;
}

// `from` skips the settling part and must be less than x.size(), or the mean has no samples to
// divide by.
double rms (const std::vector<float>& x, size_t from = 0)
{
    double s = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        s += (double) x[i] * x[i];
    return std::sqrt (s / (double) (x.size() - from));
}
} // namespace

//==============================================================================
TEST (FmModulator, PhaseModulationGivesBesselSidebandsAtTheRatio)
{
    // Carrier 375 Hz, ratio 3, amount 0.5 (index 2.5): components at
    // |1 + 3k| x 375 Hz with amplitude |J_k (2.5)|.
    LayerRig rig;
    // The index fits ten times the square of the amount: 10 x 0.5 x 0.5 = 2.5 here, and 10 at the
    // full amount used further down.
    rig.useFm (fenkfm::pm, 0.5f, 3.0);
    const auto out = rig.render (64 * binHz, fftSize);
    const auto mags = fenktest::spectrumOf (out.data(), fftSize);
    for (int k = -3; k <= 3; ++k)
    {
        // Negative frequencies fold back: k = -1 gives 1 - 3 = -2, seen at 750 Hz. The seven
        // components fall on multiples 1, 2, 4, 5, 7, 8 and 10, so none overlap. Folding changes
        // only the sign, hence the absolute values.
        const double hz = std::abs (1 + 3 * k) * 64 * binHz;
        EXPECT_NEAR (amplitudeAt (mags, hz), std::abs (std::cyl_bessel_j (std::abs (k), 2.5)), 0.005) << "k " << k;
    }
    // Nothing between the sidebands.
    EXPECT_LT (amplitudeAt (mags, 3 * 64 * binHz), 0.001f);
    EXPECT_LT (amplitudeAt (mags, 6 * 64 * binHz), 0.001f);
}

TEST (FmModulator, RingAndAmScaleTheCarrierByTheModulator)
{
    // Fixed modulator at 750 Hz on a 3000 Hz carrier: the carrier keeps
    // 1 - a (RING) or 1 - a/2 (AM) and each sideband gets half the rest.
    struct Case { int mode; float amount, carrier, sideband; };
    for (const auto c : { Case { fenkfm::ring, 1.0f, 0.0f, 0.5f }, Case { fenkfm::ring, 0.5f, 0.5f, 0.25f },
                          Case { fenkfm::am, 1.0f, 0.5f, 0.25f }, Case { fenkfm::am, 0.5f, 0.75f, 0.125f } })
    {
        LayerRig rig;
        // The fixed frequency keeps the modulator on a bin centre, so the sidebands sit exactly at
        // 512 - 128 = 384 and 512 + 128 = 640 bins.
        rig.useFm (c.mode, c.amount, 1.0, 128 * binHz);
        const auto out = rig.render (512 * binHz, fftSize);
        const auto mags = fenktest::spectrumOf (out.data(), fftSize);
        EXPECT_NEAR (amplitudeAt (mags, 512 * binHz), c.carrier, 0.002) << c.mode << " " << c.amount;
        EXPECT_NEAR (amplitudeAt (mags, 384 * binHz), c.sideband, 0.002) << c.mode << " " << c.amount;
        EXPECT_NEAR (amplitudeAt (mags, 640 * binHz), c.sideband, 0.002) << c.mode << " " << c.amount;
    }
}

TEST (FmModulator, PmMovesTheReadIndexButNotTheStoredPhase)
{
    LayerRig rig;
    rig.useFm (fenkfm::pm, 1.0f, 1.0);
    rig.settings.fmPhase.setCurrentAndTargetValue (0.25f); // the modulator starts at its peak
    // Close to the end of the range, so the shifted index has to wrap: 4000 + 3259.5 = 7259.5,
    // which becomes about 3163.5.
    rig.v->phase = 4000.0;
    rig.layers.beginStretch (rig.g, rig.settings);
    rig.layers.sample (rig.g, rig.settings, 0);
    const fenkwave::FrameSelection sel;
    const double pitchRatio = 1.0;
    const float blur = 0.0f;
    double index = rig.v->phase;
    rig.layers.beforeOscillator (*rig.v, rig.g, &pitchRatio, 0, 1, nullptr, &sel, &blur, &index, rig.run);
    EXPECT_EQ (rig.v->phase, 4000.0);
    EXPECT_NEAR (index, std::fmod (4000.0 + 10.0 * fenkfm::pmIndexScale, 4096.0), 1.0e-3);
    // The modulator's output is kept on the voice; a quarter cycle into a sine it is 1.
    EXPECT_NEAR (rig.v->fmHistory, 1.0, 1.0e-6);
}

TEST (FmModulator, IndicesAndPhasesWrapIntoTheirRanges)
{
    struct IndexCase { double index; float modulator; double fmIndex, expected; };
    // One radian is 2048 / (2 pi), about 325.95 table samples. The first case gives 4000 + 325.95
    // - 4096 = 229.95, and the second goes below zero and returns from the top. An index of 4 pi
    // is a whole 4096 and must come back to the start, not stop at 4096, which lies outside the
    // range.
    for (const auto c : { IndexCase { 4000.0, 1.0f, 1.0, 4000.0 + fenkfm::pmIndexScale - 4096.0 },
                          IndexCase { 10.0, -1.0f, 10.0, 10.0 - 10.0 * fenkfm::pmIndexScale + 4096.0 },
                          IndexCase { 0.0, -1.0f, 0.0, 0.0 },
                          IndexCase { 100.0, 1.0f, 12.566370614359172, 100.0 } }) // 4096 exactly: a full pass
    {
        const double i = fenkfm::modulatedIndex (c.index, c.modulator, c.fmIndex);
        EXPECT_NEAR (i, c.expected, 1.0e-6) << c.index << " " << c.fmIndex;
        EXPECT_GE (i, 0.0);
        EXPECT_LT (i, 4096.0);
    }

    // The SELF read runs 2048 table samples per cycle over the table's two periods.
    for (double m : { -0.5, 0.0, 0.75, 1.0, 1.999, 2.5 })
    {
        // Covers positions below 0 and past two cycles: -0.5 is -1024 and wraps to 3072, while 2.5
        // is 5120 and wraps to 1024.
        const double t = fenkfm::selfTableIndex (m);
        EXPECT_GE (t, 0.0) << m;
        EXPECT_LT (t, 4096.0) << m;
        EXPECT_NEAR (std::fmod (t - m * 2048.0, 4096.0), 0.0, 1.0e-9) << m;
    }

    // Feedback and offset: the source reads offset + phase + feedback term;
    // the stored phase wraps into 0..1.
    struct FeedbackCase { double offset, phase, last, previous; float feedback; bool smooth; double expected; };
    // The feedback term is half the feedback times the last output, or times the mean of the last
    // two when smoothing. So 0.8 gives 0.4, and the mean of 0.8 and 0.4 gives 0.3.
    for (const auto c : { FeedbackCase { 0.25, 0.5, 0.8, 0.4, 1.0f, false, 0.25 + 0.5 + 0.4 },
                          FeedbackCase { 0.25, 0.5, 0.8, 0.4, 1.0f, true, 0.25 + 0.5 + 0.3 },
                          FeedbackCase { 1.0, 0.0, -1.0, -1.0, 0.5f, true, 1.0 - 0.25 } })
    {
        // The -99 can't match any expected position, so the test fails if the source is never
        // called.
        double phase = c.phase, last = c.last, previous = c.previous, seen = -99.0;
        const float y = fenkfm::nextModulator (phase, last, previous, c.offset, c.feedback, c.smooth, 0.75,
                                               [&] (double m) { seen = m; return 0.5f; });
        // The source receives the sum unwrapped, 1.15 in the first case, so it has to accept
        // positions beyond one cycle.
        EXPECT_NEAR (seen, c.expected, 1.0e-12);
        EXPECT_EQ (y, 0.5f);
        // The history moves along by one: the old last value becomes previous, and the new output
        // becomes last.
        EXPECT_EQ (previous, c.last);
        EXPECT_EQ (last, 0.5);
        EXPECT_NEAR (phase, std::fmod (c.phase + 0.75, 1.0), 1.0e-12);
    }
}

TEST (FmModulator, IncrementFollowsTheCarrierOrTheFixedFrequency)
{
    // Carrier 440 Hz at 48 kHz: increment 440 x 2048 / 48000 table samples.
    const double carrier = 440.0 * 2048.0 / fs;
    // The carrier comes in as table samples per output sample, but the result is in cycles per
    // output sample: 440 Hz at ratio 2 gives 880 / 48000.
    EXPECT_NEAR (fenkfm::modulatorIncrement (0.0, 1.0, fs, carrier, 2.0), 880.0 / fs, 1.0e-12);
    EXPECT_NEAR (fenkfm::modulatorIncrement (0.0, std::exp2 (1.0 / 12.0), fs, carrier, 0.5), 220.0 * std::exp2 (1.0 / 12.0) / fs, 1.0e-12);
    // With a fixed frequency the fine ratio still applies, 1000 x 2 = 2000 Hz, while the ratio of
    // 16 has no effect.
    EXPECT_NEAR (fenkfm::modulatorIncrement (1000.0, 2.0, fs, carrier, 16.0), 2000.0 / fs, 1.0e-12);
}

TEST (FmModulator, NonFiniteModulatorOutputCountsAsSilence)
{
    double phase = 0.2, last = 0.3, previous = 0.1;
    const float y = fenkfm::nextModulator (phase, last, previous, 0.0, 1.0f, false, std::numeric_limits<double>::infinity(),
                                           [] (double) { return std::numeric_limits<float>::quiet_NaN(); });
    EXPECT_EQ (y, 0.0f);
    // The output feeds back into later samples, so a stored NaN would spread to them. The infinite
    // increment must likewise leave a finite phase.
    EXPECT_EQ (last, 0.0);
    EXPECT_TRUE (std::isfinite (phase));
}

//==============================================================================
TEST (AirNoise, LevelAndColourMorphBetweenTheEnds)
{
    // Colour 0.5 is the white noise itself: 2u - 1 from the voice's own
    // generator, times the amount at the voice's position.
    struct Case { float a, b, colourA, colourB, position, expectedAmount; };
    // Position 0.5 lies midway: 0.2 + 0.5 x (0.8 - 0.2) = 0.5. Ends outside 0..1 are held to that
    // range, so 1.5 acts as 1 and -1 as 0. In the last case colours 0 and 1 meet at 0.5, which is
    // white again.
    for (const auto c : { Case { 0.2f, 0.8f, 0.5f, 0.5f, 0.0f, 0.2f }, Case { 0.2f, 0.8f, 0.5f, 0.5f, 0.5f, 0.5f },
                          Case { 0.2f, 0.8f, 0.5f, 0.5f, 1.0f, 0.8f }, Case { 1.5f, -1.0f, 0.5f, 0.5f, 0.0f, 1.0f },
                          Case { 1.5f, -1.0f, 0.5f, 0.5f, 1.0f, 0.0f }, Case { 0.6f, 0.6f, 0.0f, 1.0f, 0.5f, 0.6f } })
    {
        LayerRig rig;
        rig.carrier = false;
        rig.settings.airActive = true;
        rig.settings.air.setCurrentAndTargetValue (c.a);
        rig.settings.airB.setCurrentAndTargetValue (c.b);
        rig.settings.airColor.setCurrentAndTargetValue (c.colourA);
        rig.settings.airColorB.setCurrentAndTargetValue (c.colourB);
        std::vector<float> right;
        const auto out = rig.render (440.0, 2000, c.position, &right);
        // Matches only if the voice draws exactly one number per sample, shared by both channels.
        // An extra draw anywhere in the layers would shift the whole sequence.
        juce::Random r (42);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR (out[i], c.expectedAmount * (2.0f * r.nextFloat() - 1.0f), 1.0e-6f) << i << " at " << c.position;
        EXPECT_EQ (out, right); // the same noise on both channels
    }
}

TEST (AirNoise, ColourTiltsTheSpectrum)
{
    // Mean power density below 150 Hz against 8-12 kHz: low-passed, white,
    // white minus the low-pass.
    struct Case { float colour, minTiltDb, maxTiltDb; };
    for (const auto c : { Case { 0.0f, 15.0f, 40.0f }, Case { 0.5f, -1.5f, 1.5f }, Case { 1.0f, -40.0f, -12.0f } })
    {
        // The low-pass state runs on through all 48 frames, so the noise is filtered as one
        // continuous signal, while adding up the frames steadies the estimate.
        float lowpass = 0.0f;
        juce::Random r (9);
        const float k = fenkair::lowpassCoefficient (fs);
        double low = 0.0, high = 0.0;
        std::vector<float> frame (4096);
        for (int f = 0; f < 48; ++f)
        {
            for (auto& x : frame)
                x = fenkair::colour (fenkair::white (r), lowpass, k, c.colour);
            const auto mags = fenktest::spectrumOf (frame.data(), 4096);
            for (size_t b = 0; b < mags.size(); ++b)
            {
                const double hz = (double) b * fs / 4096.0;
                if (hz > 20.0 && hz < 150.0) low += mags[b] * mags[b] / 10.0;        // 10 bins
                if (hz >= 8000.0 && hz <= 12000.0) high += mags[b] * mags[b] / 342.0; // 342 bins
            }
        }
        // Positive means more power per bin in the lows, negative more in the highs.
        const double tilt = 10.0 * std::log10 (low / high);
        EXPECT_GT (tilt, c.minTiltDb) << c.colour;
        EXPECT_LT (tilt, c.maxTiltDb) << c.colour;
    }
}

TEST (AirNoise, MeshShapesTheAirNoiseOnly)
{
    // AIR at 0 with MESH on adds nothing; MESH at 0 marks the layer idle.
    LayerRig rig;
    // MESH works on the voice's own bandDelay, and the rig's constructor prepares only the layers,
    // so the voice is prepared here.
    rig.v->prepare (fs, 64);
    rig.v->random.setSeed (42);
    rig.settings.airActive = rig.settings.meshActive = true;
    rig.settings.mesh.setCurrentAndTargetValue (1.0f);
    rig.settings.meshB.setCurrentAndTargetValue (1.0f);
    rig.settings.airColor.setCurrentAndTargetValue (0.5f);
    LayerRig plain;
    const auto withMesh = rig.render (480.0, 1000);
    EXPECT_EQ (withMesh, plain.render (480.0, 1000));
    EXPECT_FALSE (rig.v->bandDelay.resetPending);
    // 48000 / 480 = 100 samples to a period.
    EXPECT_NEAR (rig.v->bandDelay.delay, 100.0f, 0.01f); // tuned to the note's period

    rig.settings.air.setCurrentAndTargetValue (0.5f);
    rig.settings.airB.setCurrentAndTargetValue (0.5f);
    const auto ringing = rig.render (480.0, 4800);
    // Both rigs have rendered the same number of samples, so their carriers are still in phase and
    // the difference comes from the noise.
    EXPECT_NE (ringing, plain.render (480.0, 4800));
    for (float x : ringing)
        ASSERT_TRUE (std::isfinite (x));

    rig.settings.mesh.setCurrentAndTargetValue (0.0f);
    rig.settings.meshB.setCurrentAndTargetValue (0.0f);
    // A single sample with MESH at 0 is enough to mark the delay for a reset.
    rig.render (480.0, 1);
    EXPECT_TRUE (rig.v->bandDelay.resetPending);
}

//==============================================================================
namespace
{
// Gain in dB of a sine at hz through the harmonic peak of a voice at f0.
double peakGainDb (float harmonic, double f0, float amount, double hz, float q = 21.0f)
{
    fenkpeak::State s;
    fenkpeak::Settings set { harmonic, amount, q, fs, fenkpeak::smoothingCoefficient (fs) };
    double in = 0.0, out = 0.0;
    for (int i = 0; i < 48000; ++i)
    {
        const float x = (float) std::sin (6.283185307179586 * hz * i / fs);
        float y = x;
        if (fenkpeak::advance (s, f0, set))
            y = fenkpeak::process (s, 0, x);
        if (i >= 24000)
        {
            in += (double) x * x;
            out += (double) y * y;
        }
    }
    return 10.0 * std::log10 (out / in);
}
} // namespace

TEST (HarmonicPeak, LiftsTheHarmonicOfTheNote)
{
    struct Case { float harmonic; double f0; float amount; double probe, expectedDb, tolerance; float q = 21.0f; };
    // The lift in dB is proportional to the amount: 18 dB at 1, 9 dB at 0.5. Ringing lasts longer
    // the higher the Q and the lower the frequency, so the 20 Hz case uses Q 2 to settle before
    // the measurement starts.
    for (const auto c : { Case { 3.0f, 200.0, 1.0f, 600.0, 18.0, 0.1 }, Case { 3.0f, 200.0, 0.5f, 600.0, 9.0, 0.1 },
                          Case { 3.0f, 200.0, 1.0f, 6000.0, 0.0, 0.2 }, Case { 5.0f, 1000.0, 1.0f, 5000.0, 18.0, 0.1 },
                          Case { 1.0f, 10.0, 1.0f, 20.0, 18.0, 0.1, 2.0f },    // at least 20 Hz
                          Case { 1.0f, 0.4 * fs, 1.0f, 0.4 * fs, 9.0, 0.1 },   // half faded at 0.4 fs
                          Case { 1.0f, 0.46 * fs, 1.0f, 0.46 * fs, 0.0, 1e-9 } }) // none from 0.45 fs
        EXPECT_NEAR (peakGainDb (c.harmonic, c.f0, c.amount, c.probe, c.q), c.expectedDb, c.tolerance)
            << c.harmonic << " x " << c.f0 << " at " << c.probe;
}

TEST (HarmonicPeak, FadesOutAndClearsWithoutAHarmonic)
{
    fenkpeak::State s;
    fenkpeak::Settings set { 2.0f, 1.0f, 21.0f, fs, fenkpeak::smoothingCoefficient (fs) };
    EXPECT_TRUE (fenkpeak::advance (s, 300.0, set));
    EXPECT_EQ (s.amount, 1.0f); // the first use takes the targets
    // The frequency is held as a base 2 logarithm: 2 x 300 Hz is stored as log2 (600).
    EXPECT_NEAR (std::exp2 (s.logFrequency), 600.0, 1.0e-3);

    set.harmonic = 0.0f;
    int samples = 0;
    // Harmonic 0 does not cut the peak off at once. advance stays true while the amount fades,
    // here for about 13263 samples, and returns false once the state is cleared.
    while (fenkpeak::advance (s, 300.0, set))
        ++samples;
    // 30 ms one-pole from 1 to 0.0001: ln (1e4) x 30 ms.
    EXPECT_NEAR (samples, 9.21 * 0.03 * fs, 0.01 * fs);
    EXPECT_FALSE (s.initialised);
    EXPECT_EQ (s.channels[0].z1, 0.0f);
}

TEST (HarmonicPeak, NonFiniteInputRestartsTheFilter)
{
    fenkpeak::State s;
    fenkpeak::Settings set { 2.0f, 1.0f, 21.0f, fs, fenkpeak::smoothingCoefficient (fs) };
    ASSERT_TRUE (fenkpeak::advance (s, 300.0, set));
    // Puts signal into the filter first, so that the bad samples meet a state that is not empty.
    fenkpeak::process (s, 0, 0.5f);
    EXPECT_EQ (fenkpeak::process (s, 0, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ (fenkpeak::process (s, 0, std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_TRUE (std::isfinite (fenkpeak::process (s, 0, 0.5f)));
    // Both delay values matter: a NaN left in either would return through the recursion on the
    // next sample.
    EXPECT_TRUE (std::isfinite (s.channels[0].z1) && std::isfinite (s.channels[0].z2));
}

TEST (HarmonicPeak, OnlyPlayVoicesGetThePeak)
{
    for (bool play : { false, true })
    {
        LayerRig rig;
        rig.v->playedByPlay = play;
        rig.settings.harmonicActive = true;
        rig.settings.harmonicStep = 1;
        rig.settings.harmonicAmount = 1.0f;
        rig.settings.harmonicWidth = 2.0f; // Q 2: settles within the first 50 ms
        // 4800 samples are 100 ms; the comparison below uses the second half of them.
        const auto out = rig.render (300.0, 4800);
        LayerRig plain;
        const auto dry = plain.render (300.0, 4800);
        if (play)
            EXPECT_NEAR (20.0 * std::log10 (rms (out, 2400) / rms (dry, 2400)), 18.0, 0.2); // the peak on the carrier
        else
            EXPECT_EQ (out, dry);
    }
}

TEST (FmModulator, SineMatchesTheLibrarySine)
{
    double worst = 0.0;
    for (int i = -40000; i <= 40000; ++i)
    {
        // Sweeps about -2.5 to 2.5 cycles, so negative positions and several wraps are covered.
        // The small offset keeps the points away from exact quarter cycles.
        const double m = i * 0.0000625 + 0.00001;
        worst = std::max (worst, std::abs ((double) fenkfm::sine (m) - std::sin (6.283185307179586 * m)));
    }
    EXPECT_LT (worst, 2.0e-7);
    EXPECT_EQ (fenkfm::sine (std::numeric_limits<double>::quiet_NaN()), 0.0f);
}

// A voice's own FM sums (amount, fine, feedback, phase) act as the same
// values set for every voice would.
TEST (FmModulator, VoiceSumsMoveTheVoicesOwnModulator)
{
    for (int mode : { (int) fenkfm::pm, (int) fenkfm::ring })
    {
        SCOPED_TRACE (mode);
        LayerRig shared, own;
        // The amounts add up to the same total: 0.6 here equals 0.4 plus the voice's own 0.2.
        shared.useFm (mode, 0.6f, 2.0);
        shared.settings.fmFeedback.setCurrentAndTargetValue (0.2f);
        shared.settings.fmPhase.setCurrentAndTargetValue (0.1f);
        shared.settings.fmFine.setCurrentAndTargetValue (30.0f);
        // The settings hold the fine tuning both in cents and as a ratio, and the ratio has to be
        // set by hand to match: 2^(30 / 1200) is about 1.0175.
        shared.settings.fmFineRatio = (float) std::exp2 (30.0 / 1200.0);
        own.useFm (mode, 0.4f, 2.0);
        // One element each is enough because the rig renders stretches of a single sample, so the
        // same sum applies throughout.
        const float amount[1] = { 0.2f }, fine[1] = { 30.0f }, feedback[1] = { 0.2f }, phase[1] = { 0.1f };
        own.run.fmSum[0] = amount;
        own.run.fmSum[1] = fine;
        own.run.fmSum[2] = feedback;
        own.run.fmSum[3] = phase;
        const auto a = shared.render (220.0, 512), b = own.render (220.0, 512);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR (a[i], b[i], 2.0e-4f) << i;
        // Without the sums the voice is another sound.
        LayerRig plain;
        plain.useFm (mode, 0.4f, 2.0);
        const auto c = plain.render (220.0, 512);
        double diff = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
            diff += std::abs (a[i] - c[i]);
        // Guards against an empty match: the sums must change the sound, not merely leave two
        // equal rigs.
        EXPECT_GT (diff, 1.0);
    }
}
