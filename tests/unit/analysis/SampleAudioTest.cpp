/*
 * Covers reading a sound into a SampleAudio record: mixing all channels to mono, keeping the first
 * pair, removing the constant offset, cutting at sixty seconds and refusing bad input. Real files
 * are written to a temporary folder and read back, some with headers that promise more than they
 * hold. Fake readers supply headers and failures that are hard to put in a file. Refused input has
 * to give the default record, which expectDefaults spells out.
 */
#include <gtest/gtest.h>

#include "analysis/FenkSampleAudio.h"
#include "support/FenkTestUtils.h"
#include "unit/analysis/AnalysisTestSignals.h"

#include <cstring>
#include <numeric>

using namespace FenkSampleImport;
using namespace fenkanalysistest;

namespace
{
// The 0.0 start value makes the sum run in double; in float, adding up millions of samples would
// lose the precision the 1e-6 checks need.
double mean (const std::vector<float>& v)
{
    return v.empty() ? 0.0 : std::accumulate (v.begin(), v.end(), 0.0) / (double) v.size();
}

// A refused file still reports one channel at 44100 Hz, because those are the defaults. Only the
// empty mono signal tells a caller that nothing was read.
void expectDefaults (const SampleAudio& a)
{
    EXPECT_TRUE (a.mono.empty());
    EXPECT_TRUE (a.left.empty());
    EXPECT_TRUE (a.right.empty());
    EXPECT_EQ (a.numChannels, 1);
    EXPECT_DOUBLE_EQ (a.sampleRate, 44100.0);
}

// A reader that reports any header we like and delivers a constant float value.
struct FakeReader : juce::AudioFormatReader
{
    FakeReader (double rate, juce::int64 length, unsigned int channels, float value)
        : juce::AudioFormatReader (nullptr, "Fake"), fill (value)
    {
        // The base constructor takes only the stream and the format name, so the header fields are
        // assigned here.
        sampleRate = rate;
        lengthInSamples = length;
        numChannels = channels;
        bitsPerSample = 32;
        usesFloatingPointData = true;
    }

    // JUCE passes int pointers even for float data; usesFloatingPointData is set, so the memory is
    // filled as floats. Channels nobody wants arrive as null and are skipped. The start position
    // can be ignored because the value is the same everywhere.
    bool readSamples (int* const* dest, int numDest, int offset, juce::int64, int num) override
    {
        for (int c = 0; c < numDest; ++c)
            if (dest[c] != nullptr)
                std::fill_n (reinterpret_cast<float*> (dest[c]) + offset, num, fill);
        return true;
    }

    float fill;
};

// Reports a perfectly ordinary header, so only the failed read can be the reason for the empty
// record.
struct FailingReader : FakeReader
{
    FailingReader() : FakeReader (48000.0, 100000, 2, 0.5f) {}
    bool readSamples (int* const*, int, int, juce::int64, int) override { return false; }
};
} // namespace

TEST (SampleAudio, LongFileIsCutAtSixtySeconds)
{
    fenktest::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("long.wav");
    std::vector<float> signal ((size_t) (90 * 48000), 0.0f);
    // A click every 0.1 s. The train has a mean of about 1.0e-4 (0.5 / 4800), a hundred times the
    // bound checked below, so the offset removal is tested here too.
    for (size_t i = 0; i < signal.size(); i += 4800)
        signal[i] = 0.5f; // a click train, so the content is not silence
    ASSERT_TRUE (writeWav (file, { signal }, 48000.0));

    const auto a = readSampleAudio (file);
    // 60 * 48000 of the 4320000 samples written.
    EXPECT_EQ (a.mono.size(), (size_t) 2880000);
    EXPECT_EQ (a.numChannels, 1);
    EXPECT_DOUBLE_EQ (a.sampleRate, 48000.0);
    EXPECT_TRUE (a.left.empty());
    EXPECT_TRUE (a.right.empty());
    EXPECT_NEAR (mean (a.mono), 0.0, 1.0e-6);
}

TEST (SampleAudio, ReaderRateZeroMeans44100AndItsLimit)
{
    // The replacement rate must be in place before the length limit is worked out: 60 * 44100 =
    // 2646000, whereas a limit from rate 0 would keep nothing.
    FakeReader reader (0.0, 10000000, 1, 0.25f);
    const auto a = readSampleAudio (reader);
    EXPECT_DOUBLE_EQ (a.sampleRate, 44100.0);
    EXPECT_EQ (a.mono.size(), (size_t) 2646000);
}

TEST (SampleAudio, StereoSineAndNegationMixToSilence)
{
    fenktest::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("stereo.wav");
    auto l = sine (20000, 441.0, 44100.0, 0.5f);
    auto r = l;
    for (auto& x : r)
        x = -x;
    ASSERT_TRUE (writeWav (file, { l, r }, 44100.0, 24));

    const auto a = readSampleAudio (file);
    ASSERT_EQ (a.mono.size(), (size_t) 20000);
    EXPECT_EQ (a.numChannels, 2);
    ASSERT_EQ (a.left.size(), a.mono.size());
    ASSERT_EQ (a.right.size(), a.mono.size());
    float monoPeak = 0.0f, leftPeak = 0.0f;
    for (size_t i = 0; i < a.mono.size(); ++i)
    {
        monoPeak = std::max (monoPeak, std::abs (a.mono[i]));
        leftPeak = std::max (leftPeak, std::abs (a.left[i]));
        EXPECT_NEAR (a.left[i], -a.right[i], 1.0e-5f);
    }
    // The mix is an average, so opposite channels cancel, while the separate channels must keep
    // their full 0.5 peak.
    EXPECT_LT (monoPeak, 1.0e-6f);
    EXPECT_NEAR (leftPeak, 0.5f, 1.0e-3f);
}

TEST (SampleAudio, ConstantOffsetIsRemovedFromEverySignal)
{
    fenktest::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("offset.wav");
    auto l = sine (28800, 100.0, 48000.0, 0.3f); // whole periods: the sines' own means are 0
    auto r = sine (28800, 250.0, 48000.0, 0.2f);
    for (auto* c : { &l, &r })
        for (auto& x : *c)
            x += 0.5f;
    ASSERT_TRUE (writeWav (file, { l, r }, 48000.0, 32));

    // 0.6 s holds 60 and 150 whole periods, so any mean left over would come from the added 0.5.
    // Mono, left and right are each checked for it.
    const auto a = readSampleAudio (file);
    ASSERT_FALSE (a.mono.empty());
    EXPECT_NEAR (mean (a.mono), 0.0, 1.0e-6);
    EXPECT_NEAR (mean (a.left), 0.0, 1.0e-6);
    EXPECT_NEAR (mean (a.right), 0.0, 1.0e-6);
    EXPECT_NEAR (a.left[0], l[0] - 0.5f, 1.0e-3f); // the offset, not the signal, was removed
}

TEST (SampleAudio, SixChannelsMixAllButKeepOnlyTheFirstPair)
{
    fenktest::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("six.wav");
    std::vector<std::vector<float>> channels;
    // 100 to 600 Hz, one frequency per channel, so a swapped or missing channel changes the
    // result. Whole periods have no offset, which lets the samples be compared directly with the
    // input.
    for (int c = 0; c < 6; ++c)
        channels.push_back (sine (9600, 100.0 * (c + 1), 48000.0, 0.1f)); // whole periods
    ASSERT_TRUE (writeWav (file, channels, 48000.0, 32));

    const auto a = readSampleAudio (file);
    EXPECT_EQ (a.numChannels, 6);
    ASSERT_EQ (a.mono.size(), (size_t) 9600);
    for (size_t i = 0; i < a.mono.size(); i += 97)
    {
        double sum = 0.0;
        for (auto& c : channels)
            sum += c[i];
        // Divided by all six channels, not by the two that are kept.
        EXPECT_NEAR (a.mono[i], sum / 6.0, 1.0e-4);
        EXPECT_NEAR (a.left[i], channels[0][i], 1.0e-4);
        EXPECT_NEAR (a.right[i], channels[1][i], 1.0e-4);
    }
}

TEST (SampleAudio, AiffFlacAndOggAreRead)
{
    fenktest::TempFolder tmp;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    const struct { juce::AudioFormat* format; const char* name; int bits; } cases[] = {
        { &aiff, "tone.aiff", 16 }, { &flac, "tone.flac", 16 }, { &ogg, "tone.ogg", 16 } };
    const auto l = sine (12345, 440.0, 44100.0, 0.5f);
    const auto r = sine (12345, 660.0, 44100.0, 0.25f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = tmp.folder.getChildFile (c.name);
        ASSERT_TRUE (writeAudio (*c.format, file, { l, r }, 44100.0, c.bits));

        const auto a = readSampleAudio (file);
        EXPECT_EQ (a.mono.size(), (size_t) 12345);
        EXPECT_EQ (a.numChannels, 2);
        EXPECT_DOUBLE_EQ (a.sampleRate, 44100.0);
        ASSERT_EQ (a.left.size(), a.mono.size());
        // The tolerance leaves room for Ogg Vorbis, which is lossy; the sample count above must be
        // exact even there.
        EXPECT_NEAR (a.left[1000], l[1000], 0.02f);
        EXPECT_NEAR (a.mono[1000], 0.5f * (l[1000] + r[1000]), 0.02f);
    }
}

TEST (SampleAudio, NonFiniteSamplesReadAsSilence)
{
    fenktest::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("nan.wav");
    std::vector<float> s (1000, 0.25f);
    s[10] = std::numeric_limits<float>::quiet_NaN();
    s[20] = std::numeric_limits<float>::infinity();
    ASSERT_TRUE (writeWav (file, { s }, 48000.0, 32));

    const auto a = readSampleAudio (file);
    ASSERT_EQ (a.mono.size(), (size_t) 1000);
    for (auto x : a.mono)
        ASSERT_TRUE (std::isfinite (x));
    // Compared with a neighbour because the offset removal shifts everything: the mean is 0.2495,
    // so the former NaN ends near -0.2495 and the sample after it near 0.0005.
    EXPECT_LT (a.mono[10], a.mono[11]);
}

TEST (SampleAudio, SamplesNearTheFloatRangeStayFinite)
{
    fenktest::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("huge.wav");
    constexpr float big = 3.3e38f;
    std::vector<float> l (20000), r (20000);
    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = (i / 50) % 2 == 0 ? big : -big;
        // Left averages 0, but right averages -1.65e38: its first half is balanced, its second
        // constant. Taking that offset off a peak of 3.3e38 would give 4.95e38, beyond what a
        // float can hold, and left plus right overflows in the mix as well.
        r[i] = i < 10000 ? l[i] : -big;
    }
    ASSERT_TRUE (writeWav (file, { l, r }, 48000.0, 32));

    const auto a = readSampleAudio (file);
    ASSERT_EQ (a.mono.size(), l.size());
    for (const auto* v : { &a.mono, &a.left, &a.right })
        for (auto x : *v)
            ASSERT_TRUE (std::isfinite (x));
    // Finite alone would also be true of a signal set to zero; the first sample must still be
    // large and positive.
    EXPECT_GT (a.mono[0], 1.0e38f);
}

TEST (SampleAudio, FlacPaddingPastItsDataIsNotRead)
{
    // A FLAC whose header claims 2^35 samples: only what the stream holds
    // (rounded up to the reader's chunk) is decoded and kept.
    fenktest::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("liar.flac");
    juce::FlacAudioFormat flac;
    const auto tone = sine (20000, 440.0, 44100.0, 0.5f);
    ASSERT_TRUE (writeAudio (flac, file, { tone, tone }, 44100.0, 16));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    auto* b = static_cast<juce::uint8*> (bytes.getData());
    // Makes sure the bytes patched below really are in a FLAC header.
    ASSERT_EQ (std::memcmp (b, "fLaC", 4), 0);
    // STREAMINFO starts at byte 8; its total-samples field is the low 36 bits
    // of bytes 18..25 (after rate, channels and bits per sample).
    const juce::uint64 total = (juce::uint64) 1 << 35;
    // Only the low half of byte 21 belongs to the count; the upper half is part of the bit depth
    // and is kept. For 2^35 the four top bits are 8, and the next four bytes, highest first, are
    // 0.
    b[21] = (juce::uint8) ((b[21] & 0xf0) | ((total >> 32) & 0x0f));
    for (int k = 0; k < 4; ++k)
        b[22 + k] = (juce::uint8) (total >> (24 - 8 * k));
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    const auto a = readSampleAudio (file);
    ASSERT_GE (a.mono.size(), (size_t) 20000);
    // At most 28192 samples. The sixty-second limit alone would let through 2646000, nearly all of
    // them padding.
    EXPECT_LE (a.mono.size(), (size_t) 20000 + 8192);
    EXPECT_EQ (a.left.size(), a.mono.size());
    EXPECT_NEAR (a.left[1000], tone[1000], 0.02f);
}

TEST (SampleAudio, BadFilesGiveTheEmptyRecord)
{
    fenktest::TempFolder tmp;
    const auto& dir = tmp.folder;

    dir.getChildFile ("empty.wav").create();
    dir.getChildFile ("text.wav").replaceWithText ("this is not audio at all");
    dir.getChildFile ("song.wma").replaceWithText ("0&\xb2\x75\x8e\x66\xcf\x11 not decodable here");
    // Rate 0 is refused when it comes from a WAV file, although the reader overload tested above
    // takes a zero rate as 44100.
    writeRawWav (dir.getChildFile ("norate.wav"), 1, 0, 16, 2000, 2000);
    writeRawWav (dir.getChildFile ("fastrate.wav"), 1, 1000000, 16, 2000, 2000);
    writeRawWav (dir.getChildFile ("nodata.wav"), 2, 48000, 16, 0, 0);
    // A frame of 6000 bytes: JUCE's WAV reader would never return from it.
    writeRawWav (dir.getChildFile ("wideframe.wav"), 3000, 48000, 16, 60000, 60000);
    // 300 channels make a frame of only 600 bytes, a tenth of the one above, and must be refused
    // all the same.
    writeRawWav (dir.getChildFile ("manychannels.wav"), 300, 48000, 16, 6000, 6000);

    // The first name is never created, so a file that does not exist goes through the same check.
    for (auto name : { "missing.wav", "empty.wav", "text.wav", "song.wma", "norate.wav", "fastrate.wav",
                       "nodata.wav", "wideframe.wav", "manychannels.wav" })
    {
        SCOPED_TRACE (name);
        expectDefaults (readSampleAudio (dir.getChildFile (name)));
    }
    expectDefaults (readSampleAudio (dir)); // a folder

    FailingReader failing;
    expectDefaults (readSampleAudio (failing));
    // The rate limit also holds for a reader passed in directly, not just for files.
    FakeReader tooFast (800000.0, 1000, 1, 0.1f);
    expectDefaults (readSampleAudio (tooFast));
}

TEST (SampleAudio, HeaderLengthBeyondTheFileIsNotRead)
{
    // The data chunk claims 2 GB; 4000 bytes follow (2000 16-bit samples).
    fenktest::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("liar.wav");
    // 0x7ff00000 bytes would be 1073217536 samples. Trusting the header would fill the record up
    // to the sixty-second limit of 2880000; the bounds below allow only the 2000 real samples and
    // a slack of 100.
    writeRawWav (file, 1, 48000, 16, 0x7ff00000u, 4000);

    const auto a = readSampleAudio (file);
    EXPECT_LE (a.mono.size(), (size_t) 2100);
    EXPECT_GE (a.mono.size(), (size_t) 2000);
}
