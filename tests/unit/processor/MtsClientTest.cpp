/*
 * Checks the MTS-ESP client calls, first with no library to talk to and then against a fake
 * master. The fake's public fields are changed between calls on one client handle, and the next
 * answer has to reflect them. Without a master the queries return neutral values: false, 0.0, -1
 * or a null name.
 */
#include <gtest/gtest.h>
#include "processor/FenkMtsClient.h"
#include "unit/processor/FakeMtsMaster.h"

#include <juce_core/juce_core.h>

using namespace fenkmts;

TEST (MtsClient, WithoutALibraryThereIsNoMaster)
{
    // An installed library could bring a real master, and the answers would then depend on the
    // machine.
    if (juce::File (systemLibraryPath).exists())
        GTEST_SKIP() << "an MTS-ESP library is installed on this machine";

    auto* client = MTS_RegisterClient();
    ASSERT_NE (client, nullptr);
    EXPECT_FALSE (MTS_HasMaster (client));
    EXPECT_FALSE (MTS_ShouldFilterNote (client, 60, 0));
    EXPECT_EQ (MTS_NoteToFrequency (client, 69, 0), 0.0);
    EXPECT_EQ (MTS_FrequencyToNote (client, 440.0, -1), -1);
    EXPECT_EQ (MTS_GetScaleName (client), nullptr);
    MTS_DeregisterClient (client);

    // Null handles are answered, not dereferenced.
    EXPECT_FALSE (MTS_HasMaster (nullptr));
    EXPECT_EQ (MTS_NoteToFrequency (nullptr, 69, 0), 0.0);
    MTS_DeregisterClient (nullptr);
}

TEST (MtsClient, TalksToTheMaster)
{
    fenktest::FakeMtsMaster master;
    auto* client = MTS_RegisterClient();
    EXPECT_EQ (master.registered, 1);
    ASSERT_TRUE (MTS_HasMaster (client));
    EXPECT_STREQ (MTS_GetScaleName (client), "Fake 19-EDO");

    EXPECT_DOUBLE_EQ (MTS_NoteToFrequency (client, 69, 3), 440.0);
    // The fake divides the octave into 19 steps, so key 69 + 19 = 88 sounds at twice 440 Hz.
    EXPECT_DOUBLE_EQ (MTS_NoteToFrequency (client, 88, -1), 880.0);
    // Keys outside 0..127 are clamped to the nearest end.
    EXPECT_DOUBLE_EQ (MTS_NoteToFrequency (client, 500, -1), master.tuning[127]);
    EXPECT_DOUBLE_EQ (MTS_NoteToFrequency (client, -4, -1), master.tuning[0]);

    // A channel the master tunes on its own uses its table; no channel never does.
    master.multiChannel[3] = true;
    EXPECT_DOUBLE_EQ (MTS_NoteToFrequency (client, 69, 3), 1003.0);
    EXPECT_DOUBLE_EQ (MTS_NoteToFrequency (client, 69, 4), 440.0);
    EXPECT_DOUBLE_EQ (MTS_NoteToFrequency (client, 69, -1), 440.0);
    EXPECT_TRUE (MTS_ShouldFilterNote (client, 0, 3));
    EXPECT_FALSE (MTS_ShouldFilterNote (client, 0, 4));

    master.filtered[70] = true;
    EXPECT_TRUE (MTS_ShouldFilterNote (client, 70, 5));
    EXPECT_EQ (master.lastChannel, 5);

    // Nearest key: log distance, filtered keys skipped, lower key on a tie.
    EXPECT_EQ (MTS_FrequencyToNote (client, 440.0, -1), 69);
    for (auto& f : master.tuning)
        f = 1.0;
    // The other keys sit at 1 Hz, too far away to win.
    master.tuning[69] = 256.0;
    master.tuning[70] = 512.0;
    master.tuning[71] = 1024.0;
    // Key 70 matches exactly but is filtered. That leaves 69 and 71, each one octave away, and the
    // lower one wins.
    EXPECT_EQ (MTS_FrequencyToNote (client, 512.0, -1), 69); // an exact tie
    EXPECT_EQ (MTS_FrequencyToNote (client, 1000.0, -1), 71);
    // Zero and NaN have no usable logarithm, so no key is returned.
    EXPECT_EQ (MTS_FrequencyToNote (client, 0.0, -1), -1);
    EXPECT_EQ (MTS_FrequencyToNote (client, std::nan (""), -1), -1);
    for (auto& f : master.filtered)
        f = true;
    // With all keys filtered there is no candidate left.
    EXPECT_EQ (MTS_FrequencyToNote (client, 440.0, -1), -1);

    master.present = false;
    EXPECT_FALSE (MTS_HasMaster (client));
    EXPECT_EQ (MTS_NoteToFrequency (client, 69, 0), 0.0);
    EXPECT_EQ (MTS_GetScaleName (client), nullptr);

    MTS_DeregisterClient (client);
    EXPECT_EQ (master.registered, 0);
}
