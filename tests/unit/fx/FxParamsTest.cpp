/*
 * Checks how raw parameter values become an FxParams snapshot and how modulation writes single
 * fields. A map of atomics stands in for the host's parameters: sources are bound to it by ID,
 * then read through a callback. The field table drives both the ID check and the modulation test.
 */
#include <gtest/gtest.h>
#include "fx/FenkFxParams.h"

#include <map>
#include <set>
#include <string>

using namespace fenkfx;

namespace
{
// Holds the atomics in a map because its nodes never move, so bound pointers stay valid when
// further IDs are added.
struct FakeParameters
{
    std::map<std::string, std::atomic<float>> values;
    void set (const char* id, float v) { values[id].store (v); }
    const std::atomic<float>* find (const char* id) const
    {
        auto it = values.find (id);
        return it == values.end() ? nullptr : &it->second;
    }
};

// Binds anew for each call and reads at once, so the sources never outlive the fake. The reader
// dereferences its pointer unchecked; an absent ID must be handled before it gets there.
FxParams snapshot (const FakeParameters& fake)
{
    FxParamSources sources;
    sources.bind ([&] (const char* id) { return fake.find (id); });
    return snapshotFxParams (sources, [] (const std::atomic<float>* raw) { return raw->load(); });
}
} // namespace

TEST (FxParams, OneHundredFourteenDistinctIds)
{
    std::set<std::string> ids;
    // The set merges repeated IDs, so a duplicate in the table makes the count fall short.
    for (const auto& f : fxParamFields())
        ids.insert (f.id);
    EXPECT_EQ (ids.size(), (size_t) numFxParamIds);
}

TEST (FxParams, SnapshotConversions)
{
    FakeParameters fake;
    for (const auto& f : fxParamFields())
        fake.set (f.id, 0.0f);
    // Each value sits where a wrong conversion shows: 1.9999 must truncate to 1, choice 3 means 4
    // voices, and a switch is on at 0.6 but still off at exactly 0.5.
    fake.set ("fxSat_type", 1.9999f);
    fake.set ("fxRez_scvoices", 3.0f);
    fake.set ("fxDelay_key", 0.6f);
    fake.set ("fxSat_limit", 0.5f);
    fake.set ("fxGrind_srate", 440.0f);

    const auto p = snapshot (fake);
    EXPECT_EQ (p.sat.type, 1);
    EXPECT_EQ (p.rez.scVoices, 4);
    EXPECT_TRUE (p.delay.key);
    EXPECT_FALSE (p.sat.limit);
    EXPECT_FLOAT_EQ (p.grind.srate, 440.0f);
    // Fields not fed by an ID keep their defaults.
    EXPECT_FLOAT_EQ (p.delay.keyRatio, 1.0f);
    EXPECT_FLOAT_EQ (p.rez.matchCents, 40.0f);

    fake.set ("fxRez_scvoices", 0.0f);
    EXPECT_EQ (snapshot (fake).rez.scVoices, 1);
}

TEST (FxParams, MissingOrNonFiniteValuesReadAsZero)
{
    FakeParameters fake;
    fake.set ("fxDelay_feedback", std::numeric_limits<float>::quiet_NaN());
    const auto p = snapshot (fake);
    EXPECT_EQ (p.sat.drive, 0.0f); // absent
    EXPECT_EQ (p.delay.feedback, 0.0f);
}

TEST (FxParams, ModulatedFieldsClampToTheirRanges)
{
    FxParams p;
    for (const auto& f : fxParamFields())
    {
        if (std::string (f.id) == "fxDelay_time")
        {
            // Values below and above the range stop at its ends, 0.001 and 5.
            setModulatedField (p, f, 0.0001f);
            EXPECT_FLOAT_EQ (p.delay.time, 0.001f);
            setModulatedField (p, f, 7.0f);
            EXPECT_FLOAT_EQ (p.delay.time, 5.0f);
        }
        if (std::string (f.id) == "fxGrind_bits")
        {
            setModulatedField (p, f, 30.0f);
            EXPECT_FLOAT_EQ (p.grind.bits, 12.0f); // the parameter's own range
        }
        if (std::string (f.id) == "fxSat_type")
        {
            setModulatedField (p, f, 3.0f); // not modulatable: unchanged
            EXPECT_EQ (p.sat.type, 0);
        }
    }
}
