// The exported wavetable WAV: its bytes, that our own wavetable reader gives
// the frames back, and that a write replaces the target in one step.
#include <gtest/gtest.h>

#include "analysis/FenkWavetableExport.h"
#include "analysis/FenkWavetableFile.h"
#include "support/FenkTestUtils.h"

#include <cstring>
#include <unistd.h>

namespace
{
// 64 x 2048 = 131072 samples, or 524288 bytes as 32-bit floats.
constexpr size_t frameSamples = 2048, numSamples = 64 * frameSamples;

// 64 distinct frames whose peaks go past 1 (nothing may normalise them).
std::vector<float> testFrames()
{
    std::vector<float> s (numSamples);
    // Frame f holds harmonic (f % 7) + 1 at a gain of 0.5 + 0.02 f. Frames 0 and 7 share harmonic
    // 1 but have gains 0.5 and 0.64, so swapped frames are noticed.
    for (size_t i = 0; i < s.size(); ++i)
    {
        const auto frame = i / frameSamples, at = i % frameSamples;
        s[i] = (float) std::sin (6.283185307179586 * (double) ((frame % 7) + 1) * (double) at / 2048.0)
               * (0.5f + 0.02f * (float) frame);
    }
    // Single odd values placed by hand: index 5 is in frame 0, and 70000 is sample 368 of frame
    // 34, as 34 x 2048 = 69632. Both lie outside -1 to 1, so clipping or scaling would change
    // them.
    s[5] = 1.7f;
    s[70000] = -3.25f;
    s[numSamples - 1] = 1.0e-30f;   // a denormal-range value written bit for bit
    return s;
}

// Reads a little-endian value at a byte offset. The copy is needed because offsets such as 82 are
// not multiples of 4, and the swap keeps the result the same on a big-endian host.
juce::uint32 u32 (const juce::MemoryBlock& b, size_t at)
{
    juce::uint32 v;
    std::memcpy (&v, static_cast<const char*> (b.getData()) + at, 4);
    return juce::ByteOrder::swapIfBigEndian (v);
}

juce::uint16 u16 (const juce::MemoryBlock& b, size_t at)
{
    juce::uint16 v;
    std::memcpy (&v, static_cast<const char*> (b.getData()) + at, 2);
    return juce::ByteOrder::swapIfBigEndian (v);
}

juce::String text (const juce::MemoryBlock& b, size_t at, size_t length)
{
    return juce::String (static_cast<const char*> (b.getData()) + at, length);
}

// Lists every entry directly in the folder, hidden ones included, so a forgotten temporary file
// shows up. Sorting makes the result independent of the order in which the system returns the
// names.
juce::StringArray hiddenLeftovers (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}
} // namespace

TEST (WavetableExport, FileLayoutIsByteExact)
{
    const auto samples = testFrames();
    const auto b = fenkwavetable::buildWavetableWav (samples);
    // 12 bytes of RIFF header, 24 of format chunk, 42 of tag chunk (8 + 33 + 1 pad) and 8 of data
    // header make 86; with 524288 bytes of samples that is 524374.
    ASSERT_EQ (b.getSize(), 524374u);

    EXPECT_EQ (text (b, 0, 4), "RIFF");
    // The RIFF size leaves out its own 8-byte header: 524374 - 8.
    EXPECT_EQ (u32 (b, 4), 524366u);
    EXPECT_EQ (text (b, 8, 4), "WAVE");
    EXPECT_EQ (text (b, 12, 4), "fmt ");
    EXPECT_EQ (u32 (b, 16), 16u);
    EXPECT_EQ (u16 (b, 20), 3u);        // IEEE float
    EXPECT_EQ (u16 (b, 22), 1u);        // mono
    EXPECT_EQ (u32 (b, 24), 44100u);
    // Bytes per second: 44100 frames of 4 bytes.
    EXPECT_EQ (u32 (b, 28), 176400u);
    EXPECT_EQ (u16 (b, 32), 4u);
    EXPECT_EQ (u16 (b, 34), 32u);
    // The chunk size is 33, the length of the text without its pad byte. A reader must skip 34
    // bytes to reach the next chunk.
    const unsigned char clm[] = { 'c', 'l', 'm', ' ', 33, 0, 0, 0 };
    EXPECT_EQ (std::memcmp (static_cast<const char*> (b.getData()) + 36, clm, 8), 0);
    EXPECT_EQ (text (b, 44, 33), "<!>2048 20000000 wavetable (Fenk)");
    EXPECT_EQ (b[77], 0);               // the pad byte of the odd-length text
    EXPECT_EQ (text (b, 78, 4), "data");
    EXPECT_EQ (u32 (b, 82), 524288u);

    // The samples as given, bit for bit: 1.7 stays 1.7.
    EXPECT_EQ (std::memcmp (static_cast<const char*> (b.getData()) + 86, samples.data(), samples.size() * 4), 0);
    float peak = 0.0f;
    std::memcpy (&peak, static_cast<const char*> (b.getData()) + 86 + 5 * 4, 4);
    EXPECT_EQ (peak, 1.7f);

    // No samples give an empty block, not a header without data.
    EXPECT_TRUE (fenkwavetable::buildWavetableWav ({}).isEmpty());
}

TEST (WavetableExport, OurReaderGivesTheSixtyFourFramesBack)
{
    fenktest::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("table.wav");
    const auto samples = testFrames();
    ASSERT_TRUE (fenkwavetable::writeWavetableWav (file, samples));
    EXPECT_EQ (file.getSize(), 524374);
    EXPECT_EQ (readWavetableCycleLength (file), 2048);

    FenkWavetableFrames frames;
    ASSERT_EQ (loadWavetableFrames (file, frames), 64);
    ASSERT_EQ (frames.size(), 64u);
    // Compared for exact equality: 2048-sample cycles need no resampling, so a difference would
    // mean that the writer or the reader altered the samples.
    for (size_t f = 0; f < frames.size(); ++f)
    {
        ASSERT_EQ (frames[f].size(), frameSamples) << f;
        EXPECT_TRUE (std::equal (frames[f].begin(), frames[f].end(), samples.begin() + (long) (f * frameSamples))) << f;
    }
    EXPECT_EQ (frames[0][5], 1.7f);
}

TEST (WavetableExport, WriteReplacesTheTargetInOneStepOrNotAtAll)
{
    fenktest::TempFolder tmp;
    const auto target = tmp.folder.getChildFile ("pad.wav");
    ASSERT_TRUE (target.replaceWithText ("old contents"));
    // A second name for the old file: writing in place would change it too.
    const auto oldLink = tmp.folder.getChildFile ("old-link");
    // A hard link shares the old file's data. If the target is replaced by a new file, the link
    // still shows the old text; if it were overwritten in place, the link would show the new
    // bytes.
    ASSERT_EQ (::link (target.getFullPathName().toRawUTF8(), oldLink.getFullPathName().toRawUTF8()), 0);

    ASSERT_TRUE (fenkwavetable::writeWavetableWav (target, testFrames()));
    EXPECT_EQ (target.getSize(), 524374);
    EXPECT_EQ (oldLink.loadFileAsString(), "old contents");
    EXPECT_EQ (hiddenLeftovers (tmp.folder), juce::StringArray ({ "old-link", "pad.wav" }));   // no temporary left

    // No folder: nothing is written and nothing is left.
    const auto missing = tmp.folder.getChildFile ("gone/pad.wav");
    // The writer must fail here without creating the parent folder itself.
    EXPECT_FALSE (fenkwavetable::writeWavetableWav (missing, testFrames()));
    EXPECT_FALSE (missing.getParentDirectory().exists());

    // A folder that refuses writes (root writes anyway: nothing to refuse).
    if (::geteuid() != 0)
    {
        const auto locked = tmp.folder.getChildFile ("locked");
        ASSERT_TRUE (locked.createDirectory());
        const auto kept = locked.getChildFile ("pad.wav");
        ASSERT_TRUE (kept.replaceWithText ("keep me"));
        // This takes write permission from the folder, not from the file inside it. New entries
        // cannot be made there, while opening the old file for writing would still work, so a
        // fallback to writing in place would be caught.
        ASSERT_TRUE (locked.setReadOnly (true));
        EXPECT_FALSE (fenkwavetable::writeWavetableWav (kept, testFrames()));
        // Permission is given back before the checks, since entries cannot be deleted from a
        // folder that refuses writes.
        locked.setReadOnly (false);
        EXPECT_EQ (kept.loadFileAsString(), "keep me");
        EXPECT_EQ (hiddenLeftovers (locked), juce::StringArray ({ "pad.wav" }));
    }
}
