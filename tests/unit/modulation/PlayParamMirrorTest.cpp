// The "play_" parameters as PlayArpSettings fields: reading, one setting by
// ID, and the value a slot pushes back.
#include "modulation/FenkPlayParamMirror.h"

#include <gtest/gtest.h>

#include <map>

// Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The 3.5 case proves the
// rounding, since the cast to int alone would give 3. Out-of-range values stop at the nearest
// limit, so an octave count of 9.6 becomes 4.
TEST (PlayParamMirror, ApplyRoundsClampsAndRefusesOtherIds)
{
    struct Case { const char* id; float value; int expected; };
    const Case cases[] = {
        { "play_velocity", 0.0f, 1 }, { "play_octaves", 9.6f, 4 }, { "play_transpose", -30.0f, -24 },
        { "play_order", 2.5f, 2 }, { "play_order", 3.5f, 4 }, { "play_offset", -0.5f, 0 }, { "play_shift", 30.0f, 30 },
    };
    for (const auto& c : cases)
    {
        PlayArpSettings s;
        ASSERT_TRUE (applyPlaySetting (s, c.id, c.value)) << c.id;
        float back = 0.0f;
        ASSERT_TRUE (s.valueForParam (c.id, back));
        EXPECT_EQ ((int) back, c.expected) << c.id << " " << c.value;
    }

    PlayArpSettings s;
    const auto before = s;
    // The "play_" prefix is not enough: switches such as play_on and play_latch are refused like a
    // foreign ID. A refused read must leave the output untouched, which the -5 shows.
    for (const char* id : { "play_on", "play_latch", "play_syncnum", "play_midiout", "play_launchquant", "play_mute", "cutoff" })
    {
        EXPECT_FALSE (applyPlaySetting (s, id, 1.0f)) << id;
        float out = -5.0f;
        EXPECT_FALSE (s.valueForParam (id, out)) << id;
        EXPECT_EQ (out, -5.0f);
    }
    // NaN fails every ordered comparison, so a plain range clamp can let it through; it has to be
    // refused and the old swing kept.
    EXPECT_FALSE (applyPlaySetting (s, "play_swing", std::nanf ("")));
    EXPECT_EQ (s.swing, before.swing);
}

TEST (PlayParamMirror, EverySlotSettingComesBackThroughItsParameterValue)
{
    const auto& ids = fenkplay::slotParameterIds();
    // Pins the size of the list; a setting added to the slots has to be added here and given a
    // value below.
    ASSERT_EQ (ids.size(), 34);
    PlayArpSettings s;
    // A setting lost on the way keeps the default in back, so a value here reveals the loss only
    // if it differs from that default.
    s.order = 7; s.syncOn = false; s.freeRateHz = 3.0f; s.swing = 0.4f; s.gate = 1.3f; s.octaves = 3; s.octOrder = 2;
    s.thru = true; s.thruSeparate = true; s.retrig = 3; s.velMode = 1; s.velocity = 77; s.key = 9; s.scale = 13;
    s.playMode = 1; s.chance = 0.6f; s.chanceMode = 1; s.transposeShift = -5; s.transposeDegrees = true;
    s.transpose = 11; s.transposeRange = 6; s.transposeShape = 16; s.offset = 9; s.repeats = 5; s.velDecay = 0.2f;
    s.velTarget = 33; s.velRetrig = false; s.retrigEveryNSteps = 12; s.accentAmount = 0.9f; s.lock = 0.1f;
    s.drift = 0.7f; s.home = 0.3f; s.harmAmount = 0.8f; s.harmWidth = 0.2f;
    PlayArpSettings back;
    for (const auto& id : ids)
    {
        float v = 0.0f;
        ASSERT_TRUE (s.valueForParam (id, v)) << id;
        ASSERT_TRUE (applyPlaySetting (back, id, v)) << id;
    }
    // The rate is compared with a wider tolerance because it travels as a position and is
    // converted both ways.
    EXPECT_NEAR (back.freeRateHz, 3.0f, 1.0e-4f);
    // Comparing parameter values over the ID list covers each listed setting without naming its
    // field.
    for (const auto& id : ids)
    {
        float a = 0.0f, b = 0.0f;
        s.valueForParam (id, a);
        back.valueForParam (id, b);
        EXPECT_NEAR (a, b, 1.0e-6f) << id;
    }
    EXPECT_EQ (back.velocity, 77);
    EXPECT_EQ (back.transposeShape, 16);
    EXPECT_FALSE (back.velRetrig);
    EXPECT_TRUE (fenkplay::isSwitchParameter ("play_thruvoice"));
    EXPECT_FALSE (fenkplay::isSwitchParameter ("play_rate"));
}

TEST (PlayParamMirror, ReadingTheLiveParameters)
{
    std::map<juce::String, float> values { { "play_syncnum", 3.0f }, { "play_syncden", 16.0f }, { "play_rate", 0.5f },
                                           { "play_order", 2.9f }, { "play_launchquant", 9.0f }, { "play_on", 1.0f } };
    // An ID without an entry reads as 0, so settings not listed above are read from that value.
    const auto s = fenkplay::readPlaySettings ([&values] (const char* id)
    {
        const auto it = values.find (id);
        return it != values.end() ? it->second : 0.0f;
    });
    // 3/16 of a whole note is 3 * 4 / 16 = 0.75 quarters.
    EXPECT_FLOAT_EQ (s.stepLenQuarters, 0.75f);
    EXPECT_NEAR (s.freeRateHz, 3.1623f, 1.0e-3f);
    // Reading truncates the order, so 2.9 gives 2, where applyPlaySetting would round it to 3.
    EXPECT_EQ (s.order, 2);
    EXPECT_EQ (s.launchQuant, 6);
    EXPECT_TRUE (s.on);
    EXPECT_FALSE (s.muted);
    EXPECT_EQ (s.syncMultSwitch, 1);

    // A denominator of 0 must not divide: 1/0 reads as 1/1, four quarters.
    values["play_syncden"] = 0.0f;
    values["play_syncnum"] = 1.0f;
    EXPECT_FLOAT_EQ (fenkplay::readPlaySettings ([&values] (const char* id) { return values[id]; }).stepLenQuarters, 4.0f);
    EXPECT_NEAR (fenkplay::playRatePosition (8.0f), 0.6119f, 1.0e-4f);
}
