// The header check every reader of outside audio applies (previews, imports,
// the sample browser's thumbnail).
#include "analysis/FenkAudioHeaderCheck.h"
#include "support/FenkRawWav.h"

#include <gtest/gtest.h>

namespace
{
// The reader takes over the stream, and the last flag makes JUCE delete it when opening fails, so
// neither path leaks it. The stream keeps its own copy of the bytes because callers pass a
// temporary block that is gone once this returns. A refused header comes back as null, which
// callers must test before use.
std::unique_ptr<juce::AudioFormatReader> wavReader (const juce::MemoryBlock& bytes)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (
        wav.createReaderFor (new juce::MemoryInputStream (bytes, true), true));
}
} // namespace

TEST (AudioHeaderCheck, RefusesHeadersNoRealFileHas)
{
    struct Case
    {
        const char* what;
        int channels;
        juce::uint32 rate;
        int bits;
        bool plausible;
    };
    for (const Case c : { Case { "mono 44.1 kHz 16 bit", 1, 44100, 16, true },
                          Case { "256 channels 32 bit at 768 kHz", 256, 768000, 32, true },
                          Case { "300 channels", 300, 44100, 16, false },
                          Case { "1 GHz", 1, 1000000000u, 16, false },
                          Case { "769 kHz", 2, 769000, 16, false },
                          Case { "0 Hz", 1, 0, 16, false },
                          Case { "64-bit samples", 2, 44100, 64, false } })
    {
        // Declared size and content agree on ten frames, so the format fields alone decide the
        // outcome: 256 channels of 4 bytes give 10240 bytes.
        const auto reader = wavReader (fenktest::rawWavBytes (c.channels, c.rate, c.bits,
                                                              (juce::uint32) (c.channels * c.bits / 8 * 10), 10));
        // JUCE may refuse some headers itself; what it reads must pass the check only when plausible.
        if (reader == nullptr)
        {
            EXPECT_FALSE (c.plausible) << c.what << ": JUCE refused a plausible header";
            continue;
        }
        EXPECT_EQ (fenkaudiocheck::plausibleHeader (*reader), c.plausible) << c.what;
    }
}

TEST (AudioHeaderCheck, UncompressedLengthIsCutToTheBytesTheStreamHolds)
{
    const auto honest = wavReader (fenktest::rawWavBytes (2, 44100, 16, 4 * 1000, 1000));
    ASSERT_NE (honest, nullptr);
    EXPECT_TRUE (fenkaudiocheck::isUncompressedPcm (*honest));
    EXPECT_EQ (fenkaudiocheck::framesTheStreamHolds (*honest), 1000);

    const auto lying = wavReader (fenktest::rawWavBytes (2, 44100, 16, 0x7FFFFFF0u, 1000));
    ASSERT_NE (lying, nullptr);
    // 0x7FFFFFF0 bytes at 4 bytes a frame make 536,870,908 frames. The reader repeats that claim,
    // so its length says nothing about the data present.
    EXPECT_GT (lying->lengthInSamples, 100000000);
    // The stream holds the 44-byte header and 1000 frames of 4 bytes.
    EXPECT_LE (fenkaudiocheck::framesTheStreamHolds (*lying), 1011);
    // The two bounds admit a count with or without the header: 4044 / 4 = 1011, or 4000 / 4 =
    // 1000.
    EXPECT_GE (fenkaudiocheck::framesTheStreamHolds (*lying), 1000);
}
