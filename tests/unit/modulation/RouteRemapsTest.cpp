/*
 * Checks the editing side of the route remaps on a single thread: value curves and TIME remaps are
 * set per route, a pair of slot and target index, and each active one takes an entry from a pool
 * of 96. The index tables map a route to its pool entry, with -1 for none, so the tests read an
 * index first and then the entry it names. TIME settings are stored apart from the pool and can
 * exist without an entry. The last test sends the same data through the saved tree and back.
 */
#include <gtest/gtest.h>

#include "modulation/FenkMsegModel.h"
#include "modulation/FenkRouteRemaps.h"
#include "state/FenkModTargetTable.h"

namespace
{
// A straight line from 0 to 1, so entry i of its table is i / 511. Some tests also compare this
// exact text with what is read back.
const juce::String rampText = "N 0.0000,0.0000 1.0000,1.0000 | 0.0000 | 1";

// Builds the layout that loadTree reads: a "modRemaps" child holding one record per route.
juce::ValueTree remapState (std::initializer_list<juce::ValueTree> records)
{
    juce::ValueTree state ("FENK"), child ("modRemaps");
    for (const auto& r : records)
        child.appendChild (r, nullptr);
    state.appendChild (child, nullptr);
    return state;
}

// Slot and target are written unchecked, so a test can build records that loading has to skip.
// Properties not passed in stay absent, which is different from being empty.
juce::ValueTree record (int slot, const char* target, std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree r ("r");
    r.setProperty ("lfo", slot, nullptr);
    r.setProperty ("tgt", target, nullptr);
    for (const auto& [key, value] : properties)
        r.setProperty (key, value, nullptr);
    return r;
}
} // namespace

TEST (RouteRemaps, TheValuePoolHoldsNinetySixCurves)
{
    auto remaps = std::make_unique<FenkRouteRemaps>();
    // i / 569 is 0 for all 96 values, so these routes are slot 0 with targets 0 to 95.
    for (int i = 0; i < 96; ++i)
        ASSERT_TRUE (remaps->setValueCurve (i / 569, i % 569, rampText)) << i;

    // The 97th route gets no curve; an edit of an existing curve needs a free
    // entry too, so it keeps its old one.
    EXPECT_FALSE (remaps->setValueCurve (5, 100, rampText));
    EXPECT_EQ (remaps->valueRemapIndex[5][100], -1);
    const auto before = remaps->valueRemapIndex[0][3];
    EXPECT_FALSE (remaps->setValueCurve (0, 3, "N 0.0000,1.0000 1.0000,0.0000 | 0.0000 | 1"));
    EXPECT_EQ (remaps->valueRemapIndex[0][3], before);
    EXPECT_EQ (remaps->valueCurveText (0, 3), rampText);

    // Freeing one entry is enough for the route refused above, and no block has to run in between.
    // The pool is then full again.
    remaps->removeValueCurve (0, 7);
    EXPECT_TRUE (remaps->setValueCurve (5, 100, rampText));
    EXPECT_GE (remaps->valueRemapIndex[5][100], 0);
    EXPECT_EQ (remaps->valueCurvesInUse(), 96);
}

TEST (RouteRemaps, AValueCurveIsCompleteAndAReleasedEntryIsReusedLast)
{
    auto remaps = std::make_unique<FenkRouteRemaps>();
    ASSERT_TRUE (remaps->setValueCurve (1, 10, rampText));
    const int first = remaps->valueRemapIndex[1][10];
    const auto& entry = remaps->valueRemapPool[(size_t) first];
    EXPECT_TRUE (entry.inUse);
    EXPECT_FLOAT_EQ (entry.table[0], 0.0f);
    EXPECT_NEAR (entry.table[511], 1.0f, 1e-6f);
    // Entry 255 is sampled at 255 / 511, about 0.499, so the table spans both end points rather
    // than stopping one step short.
    EXPECT_NEAR (entry.table[255], 255.0f / 511.0f, 1e-5f);

    // An edit takes another entry; the old one is freed, not overwritten.
    ASSERT_TRUE (remaps->setValueCurve (1, 10, "N 0.0000,1.0000 1.0000,0.0000 | 0.0000 | 1"));
    EXPECT_NE (remaps->valueRemapIndex[1][10], first);
    EXPECT_FALSE (remaps->valueRemapPool[(size_t) first].inUse);
    // The falling curve ends at 0, so a 1 here proves the old entry still holds the ramp. A block
    // that took its tables before the edit can go on reading it.
    EXPECT_NEAR (remaps->valueRemapPool[(size_t) first].table[511], 1.0f, 1e-6f);

    // Empty and malformed texts remove the curve.
    for (const auto* text : { "", "garbage" })
    {
        // A valid curve is set first in each round, so that the bad text has something to remove.
        ASSERT_TRUE (remaps->setValueCurve (1, 10, rampText));
        remaps->setValueCurve (1, 10, text);
        EXPECT_EQ (remaps->valueRemapIndex[1][10], -1) << text;
    }
    EXPECT_EQ (remaps->valueCurvesInUse(), 0);

    // Out-of-range routes are ignored.
    EXPECT_FALSE (remaps->setValueCurve (12, 0, rampText));
    EXPECT_FALSE (remaps->setValueCurve (0, 569, rampText));
    EXPECT_FALSE (remaps->setValueCurve (-1, 0, rampText));
}

TEST (RouteRemaps, TimeRemapRecords)
{
    auto remaps = std::make_unique<FenkRouteRemaps>();
    // The settings are chosen to be changed on the way in: the rate is above its limit, firstKey
    // is on while retrig is off, and the time source is the route's own slot.
    fenkremaptime::Cfg cfg;
    cfg.timeOn = true;
    cfg.curveText = "N 0.0000,0.2500 1.0000,1.0000 | 0.0000 | 1";
    cfg.syncNum = 3;
    cfg.syncDen = 8;
    cfg.rate = 100.0f;
    cfg.retrig = false;
    cfg.firstKey = true;
    cfg.timeSource = 4;
    ASSERT_TRUE (remaps->setTimeRemap (4, 20, cfg));

    const int k = remaps->timeRemapIndex[4][20];
    ASSERT_GE (k, 0);
    const auto& rec = remaps->timeRemapPool[(size_t) k];
    // 3/8 of a four-beat whole note is 1.5 beats.
    EXPECT_DOUBLE_EQ (rec.syncBeats, 1.5);
    // The rate of 100 is clamped to 60 seconds.
    EXPECT_DOUBLE_EQ (rec.periodSeconds, 60.0);
    EXPECT_FALSE (rec.restartFromNewestNote);
    EXPECT_EQ (rec.sourceSlot, 4);
    // Source slot 4 is also the slot of this route, which is what sets the flag.
    EXPECT_TRUE (rec.followsOwnValue);
    // The next block starts the new remap at the curve's beginning.
    remaps->beginBlock();
    remaps->endBlock();
    EXPECT_NEAR (remaps->timeValue[4][20], 0.25f, 1e-6f);
    EXPECT_EQ (remaps->timeRemapCount, 1);
    EXPECT_FALSE (remaps->timeSettings (4, 20).firstKey); // normalised

    // A malformed TIME curve plays flat at 1.
    cfg.curveText = "nonsense";
    // Unlike a malformed value curve, which removes the remap, a malformed TIME curve still gets a
    // record, and the call succeeds.
    ASSERT_TRUE (remaps->setTimeRemap (4, 21, cfg));
    EXPECT_FLOAT_EQ (remaps->timeRemapPool[(size_t) remaps->timeRemapIndex[4][21]].table[100], 1.0f);
    EXPECT_EQ (remaps->timeRemapCount, 2);

    // Off with a curve that is not flat: kept as settings, no record.
    cfg.timeOn = false;
    cfg.curveText = "N 0.0000,0.0000 1.0000,1.0000 | 0.0000 | 1";
    remaps->setTimeRemap (4, 20, cfg);
    EXPECT_EQ (remaps->timeRemapIndex[4][20], -1);
    EXPECT_TRUE (remaps->hasRecord (4, 20));
    // The record still counted is the one of target 21.
    EXPECT_EQ (remaps->timeRemapCount, 1);

    // Off with the flat curve: the default settings, nothing written.
    cfg.curveText = flatTimeCurveText();
    remaps->setTimeRemap (4, 20, cfg);
    EXPECT_FALSE (remaps->hasRecord (4, 20));

    // Takes a target without a slot, and drops both the pool record and the stored settings of the
    // route in slot 4.
    remaps->clearTarget (21);
    EXPECT_EQ (remaps->timeRemapCount, 0);
    EXPECT_FALSE (remaps->hasRecord (4, 21));
}

TEST (RouteRemaps, TheTimePoolHoldsNinetySixRecordsAndKeepsNewSettings)
{
    auto remaps = std::make_unique<FenkRouteRemaps>();
    fenkremaptime::Cfg on;
    on.timeOn = true;
    // Spreads the records over all 12 slots and targets 0 to 7, so the limit of 96 applies to the
    // whole pool and not to one slot.
    for (int i = 0; i < 96; ++i)
        ASSERT_TRUE (remaps->setTimeRemap (i % 12, i / 12, on));
    EXPECT_EQ (remaps->timeRemapCount, 96);

    on.syncNum = 7;
    // False means that no record was free, not that the edit was lost: the route has no pool
    // entry, yet its settings read back with the new syncNum.
    EXPECT_FALSE (remaps->setTimeRemap (0, 300, on));
    EXPECT_EQ (remaps->timeRemapIndex[0][300], -1);
    EXPECT_EQ (remaps->timeSettings (0, 300).syncNum, 7);
}

TEST (RouteRemaps, TreeWriteAndReadWithClampsAndSkippedEntries)
{
    // The first record has numbers outside their ranges, the second uses the combined modes, and
    // the next three name a slot or target that does not exist. The last has a valid route but a
    // broken curve and no time settings, so nothing of it remains.
    const auto state = remapState ({
        record (0, "cutoff", { { "m", rampText }, { "tmode", 1 }, { "tnum", 0 }, { "tden", 250 }, { "trate", 0.01 } }),
        record (1, "bright", { { "m", "" }, { "tmode", 2 }, { "tm", rampText }, { "tretrig", 2 }, { "tsrc", 3 } }),
        record (12, "cutoff", { { "m", rampText } }),
        record (-1, "cutoff", { { "m", rampText } }),
        record (2, "not_a_target", { { "m", rampText } }),
        record (3, "pitch", { { "m", "broken" } }),
    });

    auto remaps = std::make_unique<FenkRouteRemaps>();
    remaps->loadTree (state);
    const int cutoff = modTargetIndexOf ("cutoff"), bright = modTargetIndexOf ("bright");
    EXPECT_EQ (remaps->valueCurveText (0, cutoff), rampText);
    const auto& a = remaps->timeSettings (0, cutoff);
    EXPECT_TRUE (a.timeOn);
    // Clamped values: 0 becomes 1, 250 becomes 99, and the rate 0.01 becomes 0.05.
    EXPECT_EQ (a.syncNum, 1);
    EXPECT_EQ (a.syncDen, 99);
    EXPECT_FLOAT_EQ (a.rate, 0.05f);
    const auto& b = remaps->timeSettings (1, bright);
    // A "tmode" of 2 sets both, and a "tretrig" of 2 turns on retrig and firstKey together.
    EXPECT_TRUE (b.both);
    EXPECT_TRUE (b.retrig && b.firstKey);
    EXPECT_EQ (b.timeSource, 3);
    EXPECT_EQ (remaps->valueRemapIndex[1][bright], -1);
    // The single value curve is the one on "cutoff"; the two TIME records belong to "cutoff" and
    // "bright".
    EXPECT_EQ (remaps->valueCurvesInUse(), 1);
    EXPECT_EQ (remaps->timeRemapCount, 2);

    // Written back: one record per route that has a curve or time settings,
    // "m" always present, in slot and target order.
    juce::ValueTree out ("FENK");
    remaps->writeTree (out, nullptr);
    const auto child = out.getChildWithName ("modRemaps");
    ASSERT_EQ (child.getNumChildren(), 2);
    EXPECT_EQ (child.getChild (0)["tgt"].toString(), "cutoff");
    EXPECT_EQ (child.getChild (1)["tgt"].toString(), "bright");
    // A missing property also reads as an empty string, so its presence is checked separately from
    // its text.
    EXPECT_TRUE (child.getChild (1).hasProperty ("m"));
    EXPECT_EQ (child.getChild (1)["m"].toString(), "");
    EXPECT_EQ ((int) child.getChild (1)["tmode"], 2);
    EXPECT_EQ ((int) child.getChild (1)["tsrc"], 3);
    // The "cutoff" record came in without a time source, and none is written for it.
    EXPECT_FALSE (child.getChild (0).hasProperty ("tsrc"));

    // A missing child resets everything.
    remaps->loadTree (juce::ValueTree ("FENK"));
    EXPECT_EQ (remaps->valueCurvesInUse(), 0);
    EXPECT_EQ (remaps->timeRemapCount, 0);
    EXPECT_FALSE (remaps->hasRecord (1, bright));
}
