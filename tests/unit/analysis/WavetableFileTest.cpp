/*
 * Checks how wavetable files become frames of 2048 samples, and which files are refused. A local
 * writer builds float WAVs byte by byte, so tags, channel counts and even false sizes can be
 * chosen, and the tests read them back through the loaders. They cover the cycle-length tag,
 * skipping cycles in long files, resampling, mixing channels down, and the pair of first and last
 * cycles. Expected values are worked out from the generated signals, mostly ramps, constants and
 * sines whose result is known in advance.
 */
#include <gtest/gtest.h>

#include "analysis/FenkWavetableFile.h"
#include "support/FenkTestUtils.h"
#include "unit/analysis/AnalysisTestSignals.h"

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <limits>

using namespace fenkanalysistest;

namespace
{
// A 32-bit float WAV written byte by byte, with an optional "clm " chunk
// holding the cycle-length tag ahead of the data (as Fenk's export does).
void writeTableWav (const juce::File& file, const std::vector<std::vector<float>>& channels,
                    const juce::String& tag = {}, int declaredExtraFrames = 0)
{
    // The first channel sets the length, so there must be at least one channel and the others must
    // be no shorter.
    const int numChannels = (int) channels.size();
    const int length = (int) channels[0].size();
    juce::MemoryOutputStream chunks;
    chunks.write ("fmt ", 4);
    chunks.writeInt (16);
    chunks.writeShort (3);
    chunks.writeShort ((short) numChannels);
    chunks.writeInt (44100);
    chunks.writeInt (44100 * 4 * numChannels);
    chunks.writeShort ((short) (4 * numChannels));
    chunks.writeShort (32);
    if (tag.isNotEmpty())
    {
        auto text = tag.toStdString();
        // Chunks start on even offsets. An odd tag gets a space that is counted in the chunk size,
        // so the 33-character export tag is stored as 34 bytes and no separate pad byte is needed.
        if (text.size() % 2 != 0)
            text.push_back (' ');
        chunks.write ("clm ", 4);
        chunks.writeInt ((int) text.size());
        chunks.write (text.data(), text.size());
    }
    chunks.write ("data", 4);
    // The size can claim more frames than follow. With 4096 mono samples and 2048 extra, the
    // header says 24576 bytes but 16384 are there, which makes a truncated file.
    chunks.writeInt ((length + declaredExtraFrames) * 4 * numChannels);
    for (int i = 0; i < length; ++i)
        for (const auto& c : channels)
            chunks.writeFloat (c[(size_t) i]);

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The 4 added bytes are the "WAVE" mark, which the RIFF size includes.
    out.writeInt ((int) chunks.getDataSize() + 4);
    out.write ("WAVE", 4);
    out.write (chunks.getData(), chunks.getDataSize());
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
}

// cycles x length samples; cycle k holds a ramp offset by k so every cycle
// differs and each sample tells where it came from.
std::vector<float> numberedCycles (int cycles, int length)
{
    std::vector<float> v ((size_t) cycles * (size_t) length);
    // Cycle k stays between 0.01 x (k % 97) and 0.001 above it, so neighbouring cycles do not
    // overlap in value. The offsets repeat after 97 cycles, enough to identify the low-numbered
    // cycles that the tests look at.
    for (int k = 0; k < cycles; ++k)
        for (int i = 0; i < length; ++i)
            v[(size_t) k * (size_t) length + (size_t) i] = (float) (k % 97) * 0.01f + (float) i / (float) length * 0.001f;
    return v;
}

float maxAbsDifference (const float* a, const float* b, int n)
{
    float d = 0.0f;
    for (int i = 0; i < n; ++i)
        d = std::max (d, std::abs (a[i] - b[i]));
    return d;
}
} // namespace

TEST (WavetableFile, OwnExportGivesItsFramesUnchanged)
{
    fenktest::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("export.wav");
    const auto samples = numberedCycles (64, 2048);
    writeTableWav (file, { samples }, "<!>2048 20000000 wavetable (Fenk)");

    EXPECT_EQ (readWavetableCycleLength (file), 2048);
    FenkWavetableFrames frames;
    // Text put in beforehand shows that a successful load clears the error.
    juce::String error = "stale";
    ASSERT_EQ (loadWavetableFrames (file, frames, &error), 64);
    EXPECT_TRUE (error.isEmpty());
    ASSERT_EQ (frames.size(), 64u);
    for (int k = 0; k < 64; ++k)
    {
        ASSERT_EQ (frames[(size_t) k].size(), 2048u);
        // A difference of exactly 0 is asked for, since cycles already 2048 samples long must pass
        // through without resampling.
        EXPECT_EQ (maxAbsDifference (frames[(size_t) k].data(), samples.data() + k * 2048, 2048), 0.0f) << k;
    }
}

TEST (WavetableFile, FrameCountsStrideAndReadLimit)
{
    // `frames` is the expected frame count and `firstOfFrame1` the cycle that frame 1 comes from,
    // which is the stride. With a stride of 3, 1000 cycles give cycles 0, 3, ... 999, so 334
    // frames: the last partial step still counts.
    struct Case { int cycles, length; const char* tag; int frames, firstOfFrame1; };
    const Case cases[] = {
        { 300, 2048, "", 300, 1 },              // every cycle
        { 600, 1024, "<!>1024", 300, 2 },       // every second cycle
        { 1000, 1024, "<!>1024", 334, 3 },      // every third cycle
        { 600, 2048, "", 256, 2 },              // cut at 1048576 samples: 512 cycles
    };
    fenktest::TempFolder tmp;
    for (const auto& c : cases)
    {
        const auto file = tmp.folder.getChildFile ("table.wav");
        // The fourth case has 600 x 2048 = 1228800 samples. The limit of 1048576 leaves 512
        // cycles, and every second one gives 256 frames.
        const auto samples = numberedCycles (c.cycles, c.length);
        writeTableWav (file, { samples }, c.tag);
        FenkWavetableFrames frames;
        ASSERT_EQ (loadWavetableFrames (file, frames), c.frames) << c.cycles << " x " << c.length;
        ASSERT_EQ ((int) frames.size(), c.frames);
        // Frame 1 starts at cycle `firstOfFrame1`: its mean is that cycle's offset.
        double mean = 0.0;
        for (const float v : frames[1])
            mean += v / 2048.0;
        // The ramp adds about 0.0005 to the offset, so a frame 1 taken from cycle 3 averages
        // 0.0305. Taking the neighbouring cycle would be off by 0.01, a thousand times the
        // tolerance.
        EXPECT_NEAR (mean, c.firstOfFrame1 * 0.01 + 0.0005, 1.0e-5) << c.cycles << " x " << c.length;
    }
}

TEST (WavetableFile, CycleLengthsResampleSpectrallyOrLinearly)
{
    fenktest::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("short-cycles.wav");

    // 256-sample cycles of a sine: resampled spectrally, the frame is the
    // same sine at 2048 samples with its amplitude kept.
    writeTableWav (file, { sine (65536, 44100.0 / 256.0, 44100.0, 0.8f) }, "<!>256");
    FenkWavetableFrames frames;
    // 65536 samples in cycles of 256 make 256 frames.
    ASSERT_EQ (loadWavetableFrames (file, frames), 256);
    const auto expected = sine (2048, 44100.0 / 2048.0, 44100.0, 0.8f);
    EXPECT_LT (maxAbsDifference (frames[0].data(), expected.data(), 2048), 1.0e-4f);
    // The last frame is checked too, as an error in the start positions would grow along the file.
    EXPECT_LT (maxAbsDifference (frames[255].data(), expected.data(), 2048), 1.0e-4f);

    // 1000-sample cycles: linear interpolation around the cycle, the last
    // output leaning towards the first input.
    std::vector<float> ramp (3000);
    // Three equal ramps from 0 to 0.999, so the jump back to 0 sits at the cycle's end, where the
    // wrap-around is tested.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) (i % 1000) / 1000.0f;
    writeTableWav (file, { ramp }, "<!>1000");
    ASSERT_EQ (loadWavetableFrames (file, frames), 3);
    // Output 2047 reads position 999.51, between input 999 (0.999) and input 0 (0). The expected
    // value is 0.999 x 0.488, about 0.488; holding the last sample instead of wrapping would give
    // 0.999.
    const double p = 2047.0 * 1000.0 / 2048.0;
    const double frac = p - std::floor (p);
    EXPECT_NEAR (frames[0][2047], 0.999f * (1.0 - frac), 1.0e-5);
    // Output 1024 falls exactly on input 500, so no interpolation error is expected.
    EXPECT_NEAR (frames[0][1024], 0.5f, 1.0e-6);

    // Without a tag a file shorter than 2048 samples is one cycle.
    std::vector<float> short1500 (1500);
    for (size_t i = 0; i < short1500.size(); ++i)
        short1500[i] = (float) i / 1500.0f;
    writeTableWav (file, { short1500 });
    ASSERT_EQ (loadWavetableFrames (file, frames), 1);
    // Output 1024 reads position 1024 x 1500 / 2048 = 750, which shows that the whole 1500 samples
    // were taken as the cycle.
    EXPECT_NEAR (frames[0][1024], 750.0f / 1500.0f, 1.0e-6);
}

TEST (WavetableFile, ResampleCycleKeepsASineAtEverySize)
{
    // The sizes lie below and above 2048, so cycles are both stretched and shrunk. Three periods
    // in 8 samples is close to the limit, as 8 samples can hold harmonics below 4.
    for (const int count : { 8, 64, 512, 1024, 4096, 65536, 1000, 3000 })
    {
        const auto cycle = sine (count, 3.0, (double) count, 0.7f);   // three periods per cycle
        std::array<float, 2048> out {};
        resampleCycle (cycle.data(), count, out.data());
        const auto expected = sine (2048, 3.0, 2048.0, 0.7f);
        // Powers of two must match closely; 1000 and 3000 get a wider bound for the error of
        // linear interpolation.
        const float tolerance = juce::isPowerOfTwo (count) ? 1.0e-4f : 2.0e-3f;
        EXPECT_LT (maxAbsDifference (out.data(), expected.data(), 2048), tolerance) << count;
    }
}

TEST (WavetableFile, StereoIsTheMeanOfItsChannels)
{
    fenktest::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("stereo.wav");
    // Without a tag, 4096 samples per channel are two cycles of 2048. The mean is (0.2 - 0.6) / 2
    // = -0.2, while a plain sum would give -0.4.
    writeTableWav (file, { std::vector<float> (4096, 0.2f), std::vector<float> (4096, -0.6f) });
    FenkWavetableFrames frames;
    ASSERT_EQ (loadWavetableFrames (file, frames), 2);
    EXPECT_FLOAT_EQ (frames[1][100], -0.2f);
}

TEST (WavetableFile, SamplesNearTheFloatRangeResampleToFiniteValues)
{
    // Just under the largest float, about 3.403e38, so adding two of these, or subtracting one
    // from its negative, overflows in float arithmetic.
    constexpr float big = 3.4e38f;
    for (const int count : { 1024, 1000, 4096 })
    {
        std::vector<float> cycle ((size_t) count);
        // Alternating signs make the step between neighbours 6.8e38, more than a float can hold.
        // The counts take in short, long and non-power-of-two cycles.
        for (int i = 0; i < count; ++i)
            cycle[(size_t) i] = i % 2 == 0 ? big : -big;
        std::vector<float> out (2048, 7.0f);
        resampleCycle (cycle.data(), count, out.data());
        for (auto x : out)
            ASSERT_TRUE (std::isfinite (x)) << count;
    }

    // Channels whose float sum overflows: the mean is still finite.
    fenktest::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("huge.wav");
    writeTableWav (file, { std::vector<float> (2048, big), std::vector<float> (2048, big) });
    FenkWavetableFrames frames;
    ASSERT_EQ (loadWavetableFrames (file, frames), 1);
    // Finite is not enough: the mean of two equal channels must be that same value.
    EXPECT_FLOAT_EQ (frames[0][5], big);
}

TEST (WavetableFile, CyclePairTakesTheFirstAndLastWholeCycle)
{
    fenktest::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("pair.wav");
    // 5000 samples without a tag hold two whole cycles of 2048, and the last whole one starts at
    // 2048.
    std::vector<float> samples (5000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = i < 2048 ? 0.25f : (i < 4096 ? -0.5f : 0.9f);   // the 904 samples after cycle 2 are ignored
    // A distinct first sample marks where each cycle begins, so a start that is off by one sample
    // is noticed.
    samples[0] = 0.1f;
    samples[2048] = -0.1f;
    writeTableWav (file, { samples });

    std::array<float, 4096> a {}, b {};
    ASSERT_TRUE (loadWavetableCyclePair (file, a.data(), b.data()));
    // Each output holds its cycle twice, so the marker must appear at 0 and again at 2048.
    for (const int i : { 0, 2048 })
    {
        EXPECT_FLOAT_EQ (a[(size_t) i], 0.1f);
        EXPECT_FLOAT_EQ (b[(size_t) i], -0.1f);
    }
    EXPECT_FLOAT_EQ (a[4095], 0.25f);
    EXPECT_FLOAT_EQ (b[4095], -0.5f);
}

TEST (WavetableFile, BadFilesAreRefusedWithAReasonAndChangeNothing)
{
    fenktest::TempFolder tmp;
    const auto dir = tmp.folder;
    std::vector<float> nanCycle (2048, 0.5f);
    // One bad sample in the middle of the cycle must be enough to refuse the file.
    nanCycle[700] = std::numeric_limits<float>::quiet_NaN();

    // `make` writes the bad file and `reason` is text that the error must contain, so the rest of
    // the wording may change. For the missing file `make` writes nothing.
    struct Case { const char* name; std::function<void (const juce::File&)> make; const char* reason; };
    const Case cases[] = {
        { "missing.wav", [] (const juce::File&) {}, "does not exist" },
        { "text.wav", [] (const juce::File& f) { f.replaceWithText ("not audio at all"); }, "not an audio file" },
        { "truncated.wav", [] (const juce::File& f) { writeTableWav (f, { std::vector<float> (4096, 0.3f) }, {}, 2048); },
          "truncated" },
        { "nan.wav", [&nanCycle] (const juce::File& f) { writeTableWav (f, { nanCycle }); }, "not numbers" },
        { "one.wav", [] (const juce::File& f) { writeTableWav (f, { std::vector<float> (1, 0.3f) }); }, "too short" },
        { "empty.wav", [] (const juce::File& f) { writeRawWav (f, 1, 44100, 16, 0, 0); }, "" },
        { "rate.wav", [] (const juce::File& f) { writeRawWav (f, 1, 2000000, 16, 8192, 8192); }, "" },
    };
    for (const auto& c : cases)
    {
        const auto file = dir.getChildFile (c.name);
        c.make (file);

        // Starts with one frame to show that a failed load empties the list rather than leaving
        // old frames in it.
        FenkWavetableFrames frames { std::vector<float> (2048, 1.0f) };
        juce::String error;
        EXPECT_EQ (loadWavetableFrames (file, frames, &error), 0) << c.name;
        EXPECT_TRUE (frames.empty()) << c.name;
        EXPECT_TRUE (error.isNotEmpty()) << c.name;
        EXPECT_TRUE (error.contains (c.reason)) << c.name << ": " << error;

        // The pair loader has a different rule on failure: its outputs stay as they were. The two
        // fill values differ, so a write to either array, or a copy between them, is seen.
        std::array<float, 4096> a, b;
        a.fill (7.0f);
        b.fill (8.0f);
        error = {};
        EXPECT_FALSE (loadWavetableCyclePair (file, a.data(), b.data(), &error)) << c.name;
        EXPECT_TRUE (error.isNotEmpty()) << c.name;
        EXPECT_TRUE (std::all_of (a.begin(), a.end(), [] (float v) { return v == 7.0f; })) << c.name;
        EXPECT_TRUE (std::all_of (b.begin(), b.end(), [] (float v) { return v == 8.0f; })) << c.name;
    }
}

TEST (WavetableFile, CycleLengthTag)
{
    struct Case { std::string bytes; int expected; };
    std::string late (5000, 'x');
    // The tag starts at byte 4094, so the first 4096 bytes end after "<!" and the tag is not
    // recognised.
    late.replace (4094, 7, "<!>1024");
    // The number may follow blanks and a sign and ends at the first other character. Negative
    // values are returned as they are, too large ones stop at the int32 maximum, and the first tag
    // wins. The explicit length of 18 keeps the zero bytes, which would otherwise end the string.
    const Case cases[] = {
        { std::string ("RIFF\0\0<!>1024 rest", 18), 1024 },     // zero bytes before the tag
        { "<!>  \t+512abc", 512 },
        { "<!>-5", -5 },
        { "<!>abc", 0 },
        { "no tag here", 0 },
        { "<!>99999999999999999999", std::numeric_limits<int32_t>::max() },
        { "<!>64 then <!>128", 64 },
        { late, 0 },                                            // past the first 4096 bytes
    };
    fenktest::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("tag.bin");
    for (const auto& c : cases)
    {
        file.replaceWithData (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (readWavetableCycleLength (file), c.expected) << c.bytes.substr (0, 40);
    }
    // A missing file gives 0, the same answer as a file without a tag.
    EXPECT_EQ (readWavetableCycleLength (tmp.folder.getChildFile ("absent")), 0);
}
