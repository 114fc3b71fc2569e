/*
 * Synthesises sounds whose pitch, envelope, balance or damage is known, runs the analysis on them
 * and compares the returned record and the two 4096-sample frames with what went in. Most tests go
 * through a WAV file in a temporary folder; the pitch table hands its audio to analyseSampleAudio
 * directly. A refusal has a fixed contract: valid is false, failure names a reason and the
 * caller's frames keep their content. Tests of that contract fill the frames with 7 beforehand, so
 * that even clearing them would be noticed.
 */
#include <gtest/gtest.h>

#include "analysis/FenkSampleAnalysis.h"
#include "analysis/FenkResoFit.h"
#include "analysis/FenkSampleAudio.h"
#include "unit/analysis/SampleImportFixtures.h"

#include <array>
#include <cstring>

// The whole analysis on synthesised files: what it reads from them, and what
// it refuses.

using namespace fenkimporttest;
using FenkSampleImport::AnalysisFailure;

namespace
{
// Shortcut for tests that need at most the first frame. Both buffers start zeroed and the second
// is dropped, so tests about untouched frames or layer B call analyseSampleFile themselves.
FenkSampleAnalysis analyse (const juce::File& file, std::array<float, 4096>* frame = nullptr)
{
    std::array<float, 4096> a {}, b {};
    auto r = analyseSampleFile (file, a.data(), b.data());
    if (frame != nullptr)
        *frame = a;
    return r;
}
} // namespace

TEST (SampleAnalysisDriver, SawGivesItsPitchEnvelopeAndCycle)
{
    fenktest::TempFolder tmp;
    const double rate = 44100.0;
    const auto file = writeFixture (tmp, "saw.wav", { saw (220.0, 1.5, rate, 0.08, 0.1) }, rate);
    std::array<float, 4096> frame {};
    const auto r = analyse (file, &frame);

    ASSERT_TRUE (r.valid);
    EXPECT_EQ (r.failure, AnalysisFailure::none);
    EXPECT_TRUE (r.pitchFound);
    // Half a percent is 1.1 Hz here, or about 8.6 cents.
    EXPECT_NEAR (r.fundamentalHz, 220.0, 220.0 * 0.005);
    EXPECT_FALSE (r.chordDetected);
    EXPECT_FALSE (r.stereo);
    EXPECT_EQ (r.channelCount, 1);
    EXPECT_NEAR (r.ampAttack, 0.08, 0.04);
    EXPECT_GT (r.ampSustain, 0.8f);
    // The comparison is practically exact although the pitch itself may be off by 1.1 Hz, so a
    // small measuring error must not leak into the fine tune.
    EXPECT_FLOAT_EQ (r.fineTuneCents, 0.0f);   // 220 Hz is A3

    // The frame holds two equal cycles of the saw.
    double energy = 0.0, diff = 0.0;
    // Compares sample i with sample i + 2048, one half of the frame against the other. The
    // difference may hold at most a thousandth of the energy. The energy check comes first because
    // a nearly silent frame would prove little: 1.0 over 2048 samples is an RMS of about 0.022.
    for (int i = 0; i < 2048; ++i)
    {
        energy += (double) frame[(size_t) i] * frame[(size_t) i];
        diff += std::pow ((double) frame[(size_t) i] - frame[(size_t) i + 2048], 2.0);
    }
    EXPECT_GT (energy, 1.0);
    EXPECT_LT (diff, 1e-3 * energy);
}

TEST (SampleAnalysisDriver, DetunedSawGetsItsFineTune)
{
    fenktest::TempFolder tmp;
    const double rate = 48000.0;
    // 20 cents above A4, about 445.11 Hz. Unlike the 220 Hz case, a deviation of this size has to
    // arrive in the fine tune.
    const double hz = 440.0 * std::pow (2.0, 20.0 / 1200.0);
    const auto r = analyse (writeFixture (tmp, "sharp.wav", { saw (hz, 1.2, rate) }, rate));
    ASSERT_TRUE (r.valid);
    EXPECT_NEAR (r.fundamentalHz, hz, hz * 0.003);
    EXPECT_NEAR (r.fineTuneCents, 20.0f, 3.0f);
}

TEST (SampleAnalysisDriver, PluckDecays)
{
    fenktest::TempFolder tmp;
    const double rate = 44100.0;
    const auto r = analyse (writeFixture (tmp, "pluck.wav", { pluck (330.0, 2.0, rate, 0.25) }, rate));
    ASSERT_TRUE (r.valid);
    EXPECT_TRUE (r.pitchFound);
    EXPECT_NEAR (r.fundamentalHz, 330.0, 330.0 * 0.005);
    EXPECT_LT (r.ampAttack, 0.02f);
    // Falling to a low level within about a second (tau 0.25 s: -35 dB at 1 s).
    EXPECT_LT (r.ampSustain, 0.2f);
    // Wide bounds, a factor of 20 apart: they pin the order of magnitude of the decay, not its
    // exact value.
    EXPECT_GT (r.ampDecay, 0.1f);
    EXPECT_LT (r.ampDecay, 2.0f);
}

TEST (SampleAnalysisDriver, NoiseHasNoPitch)
{
    fenktest::TempFolder tmp;
    const double rate = 44100.0;
    std::array<float, 4096> frame {};
    const auto r = analyse (writeFixture (tmp, "noise.wav", { noise (1.0, rate) }, rate), &frame);
    // Sound without a pitch is still a valid result. The pitch is then reported as 0 Hz, the
    // findings checked below stay off, and the frame must still hold usable numbers.
    ASSERT_TRUE (r.valid);
    EXPECT_FALSE (r.pitchFound);
    EXPECT_FLOAT_EQ (r.fundamentalHz, 0.0f);
    EXPECT_FALSE (r.pitchEnvelopeFound);
    EXPECT_FALSE (r.airEnvelopeFound);
    EXPECT_FALSE (r.resoFound);
    EXPECT_FLOAT_EQ (r.fineTuneCents, 0.0f);
    for (auto x : frame)
        ASSERT_TRUE (std::isfinite (x));
}

TEST (SampleAnalysisDriver, StereoLevelRatioSetsTheBalance)
{
    fenktest::TempFolder tmp;
    const double rate = 44100.0;
    auto left = saw (220.0, 1.0, rate);
    // Right is the same saw at half level, so 20 * log10(0.5) = -6.02 dB is the only difference
    // between the channels.
    auto right = left;
    for (auto& x : right)
        x *= 0.5f;
    const auto r = analyse (writeFixture (tmp, "stereo.wav", { left, right }, rate));
    ASSERT_TRUE (r.valid);
    EXPECT_TRUE (r.stereo);
    EXPECT_EQ (r.channelCount, 2);
    EXPECT_NEAR (r.channelLevelRatioDb, -6.02, 0.1);
    // The balance is the angle of the level ratio as a share of a quarter turn: atan(0.5) =
    // 0.4636, divided by pi / 2 gives 0.295. Equal levels would give 0.5.
    EXPECT_NEAR (r.balance, std::atan (0.5) / (pi / 2.0), 0.002);
    EXPECT_FALSE (r.layerBFound); // the same sound on both sides
    EXPECT_FLOAT_EQ (r.imageSpace, 0.0f);
}

TEST (SampleAnalysisDriver, BadFilesAreRefusedWithTheirReason)
{
    fenktest::TempFolder tmp;
    const double rate = 44100.0;

    // Holds no finite sample at all. The expected reason is silent, not unreadable: the file
    // itself opens, but nothing audible is left in it.
    std::vector<float> nonFinite (20000, std::numeric_limits<float>::quiet_NaN());
    nonFinite[100] = std::numeric_limits<float>::infinity();
    auto corrupt = tmp.folder.getChildFile ("corrupt.wav");
    corrupt.replaceWithText ("RIFF????WAVEfmt not really a wave file");

    // The short case asks for 8191 / rate seconds, just under the 8192 samples that
    // ExactlyTheShortestLengthIsAnalysed expects to pass, so the two tests together fix the limit.
    const struct
    {
        const char* name;
        juce::File file;
        AnalysisFailure failure;
    } cases[] = {
        { "missing", tmp.folder.getChildFile ("missing.wav"), AnalysisFailure::unreadable },
        { "corrupt", corrupt, AnalysisFailure::unreadable },
        { "tooShort", writeFixture (tmp, "short.wav", { saw (220.0, 8191.0 / rate, rate) }, rate), AnalysisFailure::tooShort },
        { "silent", writeFixture (tmp, "silent.wav", { std::vector<float> (30000, 0.0f) }, rate), AnalysisFailure::silent },
        { "nonFinite", writeFixture (tmp, "nan.wav", { nonFinite }, rate, 32), AnalysisFailure::silent },
    };
    for (const auto& c : cases)
    {
        // Sentinel value: neither zeros nor a computed cycle would leave exactly 7 in the places
        // checked below.
        std::array<float, 4096> a, b;
        a.fill (7.0f);
        b.fill (7.0f);
        const auto r = analyseSampleFile (c.file, a.data(), b.data());
        EXPECT_FALSE (r.valid) << c.name;
        EXPECT_EQ (r.failure, c.failure) << c.name;
        // Each refusal in the table also needs a text that can be shown to the user.
        EXPECT_FALSE (FenkSampleImport::analysisFailureText (r.failure).isEmpty()) << c.name;
        EXPECT_FALSE (r.pitchFound) << c.name;
        EXPECT_EQ (a[0], 7.0f) << c.name; // frames untouched
        EXPECT_EQ (b[4095], 7.0f) << c.name;
    }
}

TEST (SampleAnalysisDriver, SamplesNearTheFloatRangeGiveFiniteFramesOrARefusal)
{
    fenktest::TempFolder tmp;
    const double rate = 44100.0;
    for (const float scale : { 1.0e30f, 3.0e38f })
    {
        auto l = saw (220.0, 1.0, rate);
        // The clamp comes before the scaling because float ends near 3.4e38: at scale 3.0e38 a
        // peak above about 1.13 would turn infinite, and the test would then be about non-finite
        // input instead of huge input.
        for (auto& x : l)
            x = juce::jlimit (-1.0f, 1.0f, x) * scale;
        const auto file = writeFixture (tmp, "huge.wav", { l, l }, rate, 32);
        std::array<float, 4096> a, b;
        a.fill (7.0f);
        b.fill (7.0f);
        const auto r = analyseSampleFile (file, a.data(), b.data());
        // Both outcomes are allowed, a result or a refusal. What is ruled out is a valid result
        // with a non-finite frame, or a refusal that has already written to the frames.
        if (r.valid)
        {
            for (size_t i = 0; i < a.size(); ++i)
                ASSERT_TRUE (std::isfinite (a[i]) && std::isfinite (b[i])) << scale;
        }
        else
        {
            EXPECT_EQ (r.failure, AnalysisFailure::outOfRange) << scale;
            EXPECT_EQ (a[0], 7.0f);
            EXPECT_EQ (b[4095], 7.0f);
        }
    }
}

namespace
{
// A mono 32-bit float WAV (format 3) holding exactly these samples, bit for
// bit: the garbage a broken writer leaves is not clipped on the way.
juce::File writeRawFloatWav (const fenktest::TempFolder& tmp, const juce::String& name, const std::vector<float>& samples,
                             int rate)
{
    juce::MemoryOutputStream out;
    const auto dataBytes = (int) (samples.size() * 4);
    out.write ("RIFF", 4);
    // RIFF size counts everything after the first 8 bytes: 4 for WAVE, 8 + 16 for the fmt chunk, 8
    // for the data header, which makes 36, plus the samples. JUCE's writeInt, writeShort and
    // writeFloat are little-endian, as the format demands.
    out.writeInt (36 + dataBytes);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (3);
    out.writeShort (1);
    out.writeInt (rate);
    // Bytes per second. With one channel of 4-byte samples a frame has 4 bytes, the value written
    // next as the block size; these fields have to agree with the channel count and bit depth.
    out.writeInt (rate * 4);
    out.writeShort (4);
    out.writeShort (32);
    out.write ("data", 4);
    out.writeInt (dataBytes);
    for (const float x : samples)
        out.writeFloat (x);
    const auto file = tmp.folder.getChildFile (name);
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}
} // namespace

// A 1.25 s float file whose middle holds garbage: random bit patterns, most
// of them huge (up to 3.4e38), some not finite. Every stage stays in range
// (no overflow, no index outside a spectrum): the analysis gives finite
// frames or a refusal, and the resonator fit on the raw samples nothing.
TEST (SampleAnalysisDriver, GarbageFloatsInTheMiddleAreHandledByEveryStage)
{
    fenktest::TempFolder tmp;
    const int rate = 44100;
    auto samples = saw (220.0, 1.25, rate);
    // A fixed seed gives the same garbage on every run, so a failure can be repeated.
    juce::Random random (91);
    // Replaces the middle fifth: of 55125 samples, those from 22050 up to 33075. Clean saw remains
    // on both sides, so the stages meet the change from sound to garbage and back.
    for (size_t i = samples.size() * 2 / 5; i < samples.size() * 3 / 5; ++i)
    {
        const auto bits = (juce::uint32) random.nextInt();
        float x = 0.0f;
        // Copies the bits instead of converting the number, which is how NaNs and infinities come
        // about; a cast would give ordinary values only.
        std::memcpy (&x, &bits, sizeof (x));
        samples[i] = x;
    }
    // Puts the extremes in whatever the random numbers gave. Side by side they also make a step of
    // 6.8e38, which does not fit in a float.
    samples[samples.size() / 2] = 3.4e38f;
    samples[samples.size() / 2 + 1] = -3.4e38f;

    std::array<float, 4096> a, b;
    a.fill (7.0f);
    b.fill (7.0f);
    const auto r = analyseSampleFile (writeRawFloatWav (tmp, "garbage.wav", samples, rate), a.data(), b.data());
    if (r.valid)
    {
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_TRUE (std::isfinite (a[i]) && std::isfinite (b[i])) << i;
        EXPECT_TRUE (std::isfinite (r.fundamentalHz));
    }
    else
    {
        EXPECT_NE (r.failure, AnalysisFailure::none);
        EXPECT_EQ (a[0], 7.0f);
    }

    // Index of the last sample, not the count.
    const int32_t end = (int32_t) samples.size() - 1;
    // The onsets begin the fit in the clean part before the garbage and, with end / 2, right on
    // the 3.4e38 sample: 55124 / 2 = 27562, the index written above. The vector is passed
    // directly, without going through the file reader.
    for (const int32_t onset : { 0, end / 3, end / 2 })
    {
        const auto fit = FenkSampleImport::estimateResoFit (samples, rate, 220.0, onset, end, 0.0, false, false);
        EXPECT_TRUE (std::isfinite (fit.resonance) && std::isfinite (fit.damp) && std::isfinite (fit.cutoff)) << onset;
    }
}

TEST (SampleAnalysisDriver, ExactlyTheShortestLengthIsAnalysed)
{
    fenktest::TempFolder tmp;
    const double rate = 44100.0;
    std::vector<float> s = saw (441.0, 1.0, rate);
    // Cuts the one-second tone to 8192 samples, about 0.19 s, so it ends abruptly without a fade.
    s.resize (8192);
    const auto r = analyse (writeFixture (tmp, "min.wav", { s }, rate));
    EXPECT_TRUE (r.valid);
}

namespace
{
// A tone whose harmonic k has amplitude 1 / k^slope.
std::vector<float> rolledOff (double hz, double seconds, double rate, double slope, float level)
{
    std::vector<float> s ((size_t) (seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = (double) i / rate;
        double v = 0.0;
        // Stops at 40 partials or at 0.45 of the rate, whichever comes first, to stay clear of
        // aliasing. For 220 Hz at 44.1 kHz the limit is 19845 Hz, so all 40 are used (the last at
        // 8800 Hz).
        for (int k = 1; k <= 40 && k * hz < 0.45 * rate; ++k)
            v += std::sin (2.0 * pi * hz * k * t) / std::pow ((double) k, slope);
        // The smallest of the three wins: a 10 ms rise, full level, then a 50 ms fall. The sum is
        // not normalised; at slope 1 it peaks near 1.85, so level 0.3 stays below full scale.
        const double env = std::min ({ 1.0, t / 0.01, (seconds - t) / 0.05 });
        s[i] = (float) (level * env * v);
    }
    return s;
}
} // namespace

TEST (SampleAnalysisDriver, StereoChannelsOfDifferentSoundsBecomeTwoLayers)
{
    fenktest::TempFolder tmp;
    const double rate = 44100.0;
    // Same pitch and level, different brightness: the tenth partial has 0.1 of the fundamental on
    // the left and about 0.003 on the right. Only the timbre gives a reason for two layers.
    const auto left = rolledOff (220.0, 1.2, rate, 1.0, 0.3f);
    const auto right = rolledOff (220.0, 1.2, rate, 2.5, 0.3f);

    std::array<float, 4096> a {}, b {};
    const auto r = analyseSampleFile (writeFixture (tmp, "layers.wav", { left, right }, rate), a.data(), b.data());
    ASSERT_TRUE (r.valid);
    EXPECT_TRUE (r.layerBFound);
    EXPECT_FLOAT_EQ (r.positionSpread, 1.0f);
    EXPECT_NE (a, b);
    EXPECT_FLOAT_EQ (r.imageSpace, 0.0f);

    // The same pair with the right channel 46 dB down is never split.
    auto quiet = right;
    for (auto& x : quiet)
        x *= 0.005f;
    const auto q = analyseSampleFile (writeFixture (tmp, "quiet.wav", { left, quiet }, rate), a.data(), b.data());
    ASSERT_TRUE (q.valid);
    EXPECT_FALSE (q.layerBFound);
    // Without a split both frames carry the same cycle. The buffers still held the two different
    // layers from the first call, so this also shows that both were rewritten.
    EXPECT_EQ (a, b);
    EXPECT_LT (q.channelLevelRatioDb, -40.0f);
    // Puts the measured ratio through the same angle formula as the plain stereo test. At -46 dB
    // it would give about 0.003, almost entirely left.
    EXPECT_NEAR (q.balance, std::atan (std::pow (10.0, q.channelLevelRatioDb / 20.0)) / (pi / 2.0), 1.0e-4);
}

// Pure tones and band-limited saws keep the pitch the period search found:
// the refinement's harmonic sum must not pull a lone partial onto a bin of
// the analysis spectrum (a 110 Hz sine at 48 kHz once read 111.33 Hz).
TEST (SampleAnalysisDriver, PureTonesAndSawsKeepTheirPitch)
{
    // Sines may be off by 1 cent, the 40-harmonic saws by 0.3. The slip from 110 to 111.33 Hz was
    // about 21 cents, far outside either bound.
    struct Case { const char* what; double hz, rate; int harmonics; double maxCents; float fine; };
    const Case cases[] = {
        { "sine 110 @ 48k", 110.0, 48000.0, 1, 1.0, 0.0f },
        { "sine 440.635 @ 44.1k", 440.635, 44100.0, 1, 1.0, 0.0f },
        { "sine 987.77 @ 96k", 987.767, 96000.0, 1, 1.0, 0.0f },
        { "saw 110 @ 48k", 110.0, 48000.0, 40, 0.3, 0.0f },
        { "saw 440.635 @ 44.1k", 440.635, 44100.0, 40, 0.3, 0.0f },
        { "saw 73.42 @ 48k", 73.416, 48000.0, 40, 0.3, 0.0f },
    };
    for (const auto& c : cases)
    {
        FenkSampleImport::SampleAudio audio;
        audio.sampleRate = c.rate;
        audio.mono = saw (c.hz, 0.6, c.rate, 0.01, 0.05, c.harmonics);
        // Filled by hand with no right channel, so the record stands for a mono sound and no file
        // format or bit depth comes between the signal and the search.
        audio.left = audio.mono;
        std::array<float, 4096> a {}, b {};
        const auto r = FenkSampleImport::analyseSampleAudio (audio, a.data(), b.data());
        ASSERT_TRUE (r.valid) << c.what;
        ASSERT_TRUE (r.pitchFound) << c.what;
        EXPECT_NEAR (1200.0 * std::log2 (r.fundamentalHz / c.hz), 0.0, c.maxCents) << c.what << ": " << r.fundamentalHz;
        // Exact comparison with 0, also for 440.635 Hz, which lies about 2.5 cents above A4: so
        // small a deviation is not passed on as a fine tune.
        EXPECT_EQ (r.fineTuneCents, c.fine) << c.what;
    }
}
