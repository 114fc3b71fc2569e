/*
 * Checks how a loaded wavetable and the hand-drawn cycles travel with the processor's saved state.
 * Loading resamples the source frames into one table of 64 frames of 2048 samples; saving writes
 * it as Base64 in a FenkLiteralTable child, and the drawn cycles go into FenkDrawnCycles. The
 * tests either restore a save into a second processor or put a handmade child into the live tree
 * and call the matching load method. Active flags and version counters show whether the data was
 * replaced, dropped or left alone.
 */
#include "SavedStateTestUtils.h"
#include "support/FenkProcessorTestUtils.h"

#include "state/FenkWaveData.h"

using namespace fenktest;

namespace
{
// A wavetable "file" of `count` frames whose frame j holds the value j + k / 4096.
void installFrames (FenkAudioProcessor& p, int count, juce::File* seen = nullptr, juce::String* kind = nullptr)
{
    // Stands in for the file reader, so no file has to exist. The offset k / 4096 stays below 0.5,
    // so a sample's value tells both its frame and its place in it. The count is captured by value
    // because the hook outlives this call.
    p.stateHooks.loadWavetableFrames = [count] (const juce::File&, std::vector<std::vector<float>>& frames)
    {
        frames.assign ((size_t) count, std::vector<float> (2048));
        for (int j = 0; j < count; ++j)
            for (int k = 0; k < 2048; ++k)
                frames[(size_t) j][(size_t) k] = (float) j + (float) k / 4096.0f;
        return count;
    };
    // The hook keeps the two pointers, so the caller's variables must live as long as loads can
    // happen. A later installFrames without them replaces the hook and stops the recording.
    p.stateHooks.setSourceFileRef = [seen, kind] (const juce::String& path, const juce::String&, const juce::String& k)
    {
        if (seen != nullptr) *seen = juce::File (path);
        if (kind != nullptr) *kind = k;
    };
}

// A constant cycle lets a whole slot be compared with one exact equality.
std::array<float, 2048> cycleOf (float value)
{
    std::array<float, 2048> c;
    c.fill (value);
    return c;
}

// Runs a full save and parses the result, so it shows what is really written rather than the live
// tree. The returned tree is invalid when the child is absent.
juce::ValueTree savedChild (FenkAudioProcessor& p, const char* type)
{
    return treeOf (saveState (p)).getChildWithName (type);
}

// The old child has to go first: getChildWithName returns the first match, so an appended second
// one would be ignored.
void replaceLiveChild (FenkAudioProcessor& p, juce::ValueTree child)
{
    auto& s = p.parameters.state;
    if (auto old = s.getChildWithName (child.getType()); old.isValid())
        s.removeChild (old, nullptr);
    s.appendChild (child, nullptr);
}
} // namespace

// 1.0f is 0x3F800000, stored as bytes 00 00 80 3F, which encode to AACAPw==. Decoding is strict
// about the byte count and the alphabet, and turns NaN into 0.
TEST (WaveDataState, Base64IsRfc4648OfLittleEndianFloats)
{
    const float one[] = { 1.0f };
    EXPECT_EQ (fenkstate::floatsToBase64 (one, 1), "AACAPw==");
    // Starting from 5 proves that the 0 expected for NaN was written by the decoder.
    float out[2] = { 5.0f, 5.0f };
    EXPECT_TRUE (fenkstate::floatsFromBase64 ("AACAPwAAwH8=", out, 2));   // 1.0, NaN
    EXPECT_EQ (out[0], 1.0f);
    EXPECT_EQ (out[1], 0.0f);
    // Three ways to fail: four bytes where two floats need eight, a character outside the
    // alphabet, and missing padding.
    EXPECT_FALSE (fenkstate::floatsFromBase64 ("AACAPw==", out, 2));
    EXPECT_FALSE (fenkstate::floatsFromBase64 ("AACA*w==", out, 1));
    EXPECT_FALSE (fenkstate::floatsFromBase64 ("AACAPw", out, 1));
}

TEST (WaveDataState, LiteralTableAppearsOnlyWhileLoadedAndRoundTrips)
{
    FenkAudioProcessor p;
    EXPECT_FALSE (savedChild (p, "FenkLiteralTable").isValid());

    juce::File seen;
    juce::String kind;
    installFrames (p, 3, &seen, &kind);
    // Only the path matters here; it is compared with what the source reference hook receives.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("table.wav");
    const auto versionBefore = p.wavetable.literalTableVersion.load();
    ASSERT_TRUE (p.loadLiteralWavetable (file));
    EXPECT_TRUE (p.wavetable.literalTableActive);
    EXPECT_NE (p.wavetable.literalTableVersion.load(), versionBefore);
    EXPECT_EQ (seen, file);
    EXPECT_EQ (kind, "wavetable");
    // Loading also moves these three parameters, so the new table is what ENGINE plays without
    // further settings.
    EXPECT_EQ (plainValue (p, "shape_b"), 6.0f);
    EXPECT_EQ (plainValue (p, "cycle"), 1.0f);
    EXPECT_NEAR (plainValue (p, "curve"), 0.5f, 1.0e-6f);

    const auto child = savedChild (p, "FenkLiteralTable");
    ASSERT_TRUE (child.isValid());
    const auto data = child.getProperty ("data").toString();
    // 64 * 2048 floats of 4 bytes are 524288 bytes; Base64 turns each started group of 3 into 4
    // characters, so 174763 * 4 = 699052.
    EXPECT_EQ (data.length(), 699052);
    juce::MemoryOutputStream decoded;
    ASSERT_TRUE (juce::Base64::convertFromBase64 (decoded, data));
    EXPECT_EQ (decoded.getDataSize(), 524288u);
    EXPECT_EQ ((int) child.getProperty ("version"), p.wavetable.literalTableVersion.load());

    // The text is made once per table version.
    EXPECT_EQ (p.waveData.literalTableTextVersion, p.wavetable.literalTableVersion.load());
    EXPECT_EQ (savedChild (p, "FenkLiteralTable").getProperty ("data").toString(), data);

    // The second processor has no frame loader installed, so its table can come only from the
    // saved text.
    FenkAudioProcessor q;
    restoreState (q, saveState (p));
    EXPECT_TRUE (q.wavetable.literalTableActive);
    EXPECT_EQ (q.waveData.literalTable, p.waveData.literalTable);
    EXPECT_EQ (savedChild (q, "FenkLiteralTable").getProperty ("data").toString(), data);
}

// Data that does not decode switches the table off but keeps the samples and the version. A
// missing child also switches it off, and there the version does move.
TEST (WaveDataState, BadLiteralTableDataMakesItInactive)
{
    FenkAudioProcessor p;
    installFrames (p, 2);
    ASSERT_TRUE (p.loadLiteralWavetable ({}));
    const auto table = p.waveData.literalTable;

    // One byte short still encodes to 699052 characters, so only the decoded size gives it away.
    // The second case has the right length too, but ends in an invalid character.
    std::vector<char> shortBytes (524287, 0);
    const juce::String cases[] = { juce::Base64::toBase64 (shortBytes.data(), shortBytes.size()),
                                   juce::String::repeatedString ("A", 699051) + "!", "", "not base64" };
    for (const auto& data : cases)
    {
        // The previous case switched the flag off; without setting it again the check below would
        // pass by itself.
        p.wavetable.literalTableActive = true;
        const auto version = p.wavetable.literalTableVersion.load();
        juce::ValueTree child ("FenkLiteralTable");
        child.setProperty ("version", 1, nullptr);
        child.setProperty ("data", data, nullptr);
        replaceLiveChild (p, child);
        p.loadLiteralTableFromState();
        EXPECT_FALSE (p.wavetable.literalTableActive) << data.length();
        EXPECT_EQ (p.wavetable.literalTableVersion.load(), version);
        EXPECT_EQ (p.waveData.literalTable, table);
    }

    // Without the child the table is dropped, and the version moves.
    p.wavetable.literalTableActive = true;
    p.parameters.state.removeChild (p.parameters.state.getChildWithName ("FenkLiteralTable"), nullptr);
    const auto version = p.wavetable.literalTableVersion.load();
    p.loadLiteralTableFromState();
    EXPECT_FALSE (p.wavetable.literalTableActive);
    EXPECT_NE (p.wavetable.literalTableVersion.load(), version);
}

// Output frame i reads source position i * (count - 1) / 63, so the first and last source frames
// are always hit exactly. With a single source frame each position is 0 and the 64 frames are
// equal.
TEST (WaveDataState, WavetableFilesResampleToSixtyFourFrames)
{
    FenkAudioProcessor p;
    installFrames (p, 1);
    ASSERT_TRUE (p.loadLiteralWavetable ({}));
    // A reference, so the checks after the second load see the new table.
    const auto& t = p.waveData.literalTable;
    for (int i = 1; i < 64; ++i)
        ASSERT_TRUE (std::equal (t.begin(), t.begin() + 2048, t.begin() + i * 2048)) << i;

    installFrames (p, 256);
    ASSERT_TRUE (p.loadLiteralWavetable ({}));
    // Frame 1 reads position 255 / 63 = 4.047...: between frames 4 and 5.
    EXPECT_NEAR (t[2048], 255.0f / 63.0f, 1.0e-4f);
    // Frame 63 reads position 255 with no blending, so sample 100 is 255 + 100 / 4096.
    EXPECT_NEAR (t[63 * 2048 + 100], 255.0f + 100.0f / 4096.0f, 1.0e-4f);
    EXPECT_EQ (t[0], 0.0f);

    // Short frames read 0 past their end.
    const auto table = fenkstate::resampleToLiteralTable ({ std::vector<float> (10, 1.0f) });
    ASSERT_EQ (table.size(), 64u * 2048u);
    EXPECT_EQ (table[9], 1.0f);
    EXPECT_EQ (table[10], 0.0f);
    EXPECT_TRUE (fenkstate::resampleToLiteralTable ({}).empty());
}

TEST (WaveDataState, FileWithoutFramesChangesNothing)
{
    FenkAudioProcessor p;
    EXPECT_FALSE (p.loadLiteralWavetable ({}));   // no reader
    p.stateHooks.loadWavetableFrames = [] (const juce::File&, std::vector<std::vector<float>>&) { return 0; };
    // A value away from its default makes the saves differ if a failed load resets parameters.
    // Comparing the whole state also catches a changed shape or source reference.
    setPlain (p, "bright", 0.9f);
    const auto before = saveState (p);
    EXPECT_FALSE (p.loadLiteralWavetable ({}));
    EXPECT_EQ (saveState (p), before);
    EXPECT_FALSE (p.wavetable.literalTableActive);
}

TEST (WaveDataState, DrawnCyclesTravelOnlyWhileAShapeDraws)
{
    FenkAudioProcessor p;
    const auto c1 = cycleOf (0.25f);
    p.setDrawnCycle (1, c1.data());
    p.waveData.drawnCycleModels[1] = "N 0.0000,0.5000 1.0000,0.5000 | 0.0000 | 1";
    // The cycle is held in memory, but no shape uses it yet, so it is not saved.
    EXPECT_FALSE (savedChild (p, "FenkDrawnCycles").isValid());

    setPlain (p, "shape2", 7.0f);   // slot 1: ENGINE A's SHAPE 2
    const auto child = savedChild (p, "FenkDrawnCycles");
    ASSERT_TRUE (child.isValid());
    // Once one shape draws, all four slots are written, untouched ones included: 2048 * 4 = 8192
    // bytes make 2731 groups, or 10924 characters. Model text is written only where there is some.
    for (const auto* key : { "s0", "s1", "s2", "s3" })
        EXPECT_EQ (child.getProperty (key).toString().length(), 10924) << key;
    EXPECT_TRUE (child.hasProperty ("m1"));
    EXPECT_FALSE (child.hasProperty ("m0"));

    // The saved tree ends with the literal table (none here) and the drawn cycles.
    const auto tree = treeOf (saveState (p));
    EXPECT_EQ (tree.getChild (tree.getNumChildren() - 1).getType().toString(), "FenkDrawnCycles");

    FenkAudioProcessor q;
    restoreState (q, saveState (p));
    EXPECT_EQ (q.waveData.drawnCycles[1], c1);
    EXPECT_EQ (q.waveData.drawnCycleModels[1], p.waveData.drawnCycleModels[1]);

    // A patch without the child clears every cycle.
    setPlain (p, "shape2", 0.0f);
    // The counter has to move when cycles are cleared as well, or a reader that compares versions
    // would keep the old ones.
    const auto versionBefore = q.wavetable.drawnCyclesVersion.load();
    restoreState (q, saveState (p));
    EXPECT_EQ (q.waveData.drawnCycles[1], cycleOf (0.0f));
    EXPECT_TRUE (q.waveData.drawnCycleModels[1].isEmpty());
    EXPECT_NE (q.wavetable.drawnCyclesVersion.load(), versionBefore);
}

// Cycles and models follow different rules. A cycle that is missing or does not decode keeps its
// old samples, while a missing model text is cleared: slot 0 keeps its 1.0 samples but loses
// model0. Slot 3 gets new text without new samples.
TEST (WaveDataState, DrawnCyclesChildReplacesOnlyWhatDecodes)
{
    FenkAudioProcessor p;
    for (int slot = 0; slot < 4; ++slot)
    {
        const auto c = cycleOf ((float) slot + 1.0f);
        p.setDrawnCycle (slot, c.data());
        p.waveData.drawnCycleModels[(size_t) slot] = "model" + juce::String (slot);
    }
    const auto replacement = cycleOf (-0.5f);
    juce::ValueTree child ("FenkDrawnCycles");
    child.setProperty ("s1", fenkstate::floatsToBase64 (replacement.data(), 2048), nullptr);
    child.setProperty ("s2", "corrupt!", nullptr);
    child.setProperty ("m3", "kept text", nullptr);
    replaceLiveChild (p, child);
    p.loadDrawnCyclesFromState();

    EXPECT_EQ (p.waveData.drawnCycles[0], cycleOf (1.0f));
    EXPECT_EQ (p.waveData.drawnCycles[1], replacement);
    EXPECT_EQ (p.waveData.drawnCycles[2], cycleOf (3.0f));
    EXPECT_EQ (p.waveData.drawnCycles[3], cycleOf (4.0f));
    EXPECT_TRUE (p.waveData.drawnCycleModels[0].isEmpty());
    EXPECT_TRUE (p.waveData.drawnCycleModels[1].isEmpty());
    EXPECT_EQ (p.waveData.drawnCycleModels[3], "kept text");
}

// The preset has no table child, so applying it would normally drop the table. The locked call
// comes first because the unlocked one removes what it is meant to keep.
TEST (WaveDataState, LockedEnginesKeepTheWaveData)
{
    FenkAudioProcessor p;
    installFrames (p, 2);
    ASSERT_TRUE (p.loadLiteralWavetable ({}));
    FenkAudioProcessor plain;
    const auto preset = treeOf (saveState (plain)).createXml();

    ASSERT_TRUE (p.applyStateTree (*preset, 1));   // ENGINES locked
    EXPECT_TRUE (p.wavetable.literalTableActive);
    ASSERT_TRUE (p.applyStateTree (*preset, 0));
    EXPECT_FALSE (p.wavetable.literalTableActive);
}
