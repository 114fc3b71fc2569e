#include <gtest/gtest.h>

#include "modulation/FenkMsegModel.h"
#include "modulation/FenkRemapTime.h"

using fenkremaptime::Cfg;

namespace
{
juce::ValueTree treeWith (std::initializer_list<std::pair<const char*, juce::var>> props)
{
    juce::ValueTree t ("r");
    for (const auto& p : props)
        t.setProperty (p.first, p.second, nullptr);
    return t;
}
} // namespace

TEST (RemapTimeCfg, DefaultWritesNothingAndReadsBackDefault)
{
    juce::ValueTree t ("r");
    fenkremaptime::writeCfg (Cfg(), t, nullptr);
    EXPECT_EQ (t.getNumProperties(), 0);

    // Without "tmode" and "tm" the other keys are not read.
    EXPECT_EQ (fenkremaptime::readCfg (treeWith ({ { "tnum", 5 }, { "trate", 7.0 }, { "tsrc", 3 } })), Cfg());

    // Writing a default over a tree that held a remap clears the remap.
    Cfg on;
    on.timeOn = true;
    on.curveText = builtinMsegText (1);
    on.timeSource = 4;
    juce::ValueTree reused ("r");
    reused.setProperty ("m", "value curve", nullptr);
    fenkremaptime::writeCfg (on, reused, nullptr);
    fenkremaptime::writeCfg (Cfg(), reused, nullptr);
    EXPECT_EQ (reused.getNumProperties(), 1);
    EXPECT_EQ (fenkremaptime::readCfg (reused), Cfg());
}

TEST (RemapTimeCfg, WriteReadRoundTripThroughUndo)
{
    Cfg c;
    c.timeOn = false; // inactive, but with a curve of its own: every property is kept
    c.curveText = "N 0.0000,0.2000 1.0000,0.7000 | 0.5000 | 0";
    c.syncOn = 0;
    c.syncNum = 3;
    c.syncDen = 16;
    c.rate = 0.75f;
    c.retrig = true;
    c.firstKey = true;
    c.timeSource = 7;

    juce::UndoManager undo;
    juce::ValueTree t ("r");
    undo.beginNewTransaction ("edit");
    fenkremaptime::writeCfg (c, t, &undo);

    EXPECT_EQ ((int) t["tmode"], 0);
    EXPECT_EQ (t["tm"].toString(), c.curveText);
    EXPECT_EQ ((int) t["tsync"], 0);
    EXPECT_EQ ((int) t["tnum"], 3);
    EXPECT_EQ ((int) t["tden"], 16);
    EXPECT_DOUBLE_EQ ((double) t["trate"], 0.75);
    EXPECT_EQ ((int) t["tretrig"], 2);
    EXPECT_EQ ((int) t["tsrc"], 7);
    EXPECT_EQ (fenkremaptime::readCfg (t), c);

    // It also survives the text form a state restored from XML holds.
    const auto viaXml = juce::ValueTree::fromXml (t.toXmlString());
    EXPECT_EQ (fenkremaptime::readCfg (viaXml), c);

    // The write is one undoable step.
    EXPECT_TRUE (undo.undo());
    EXPECT_EQ (t.getNumProperties(), 0);

    // The clock source writes no "tsrc"; BOTH writes "tmode" 2, retrig alone 1.
    Cfg b;
    b.timeOn = b.both = b.retrig = true;
    b.curveText = flatTimeCurveText();
    juce::ValueTree t2 ("r");
    fenkremaptime::writeCfg (b, t2, nullptr);
    EXPECT_FALSE (t2.hasProperty ("tsrc"));
    EXPECT_EQ ((int) t2["tmode"], 2);
    EXPECT_EQ ((int) t2["tretrig"], 1);
    EXPECT_EQ (fenkremaptime::readCfg (t2), b);
}

TEST (RemapTimeCfg, ReadingClampsEveryNumber)
{
    struct Case { std::initializer_list<std::pair<const char*, juce::var>> props; Cfg expected; };
    auto cfg = [] (auto edit) { Cfg c; edit (c); return c; };

    const Case cases[] = {
        { { { "tmode", 2 } }, cfg ([] (Cfg& c) { c.timeOn = c.both = true; }) },
        { { { "tmode", 1 } }, cfg ([] (Cfg& c) { c.timeOn = true; }) },
        { { { "tmode", 1 }, { "tnum", 0 }, { "tden", 250 } }, cfg ([] (Cfg& c) { c.timeOn = true; c.syncNum = 1; c.syncDen = 99; }) },
        { { { "tmode", 1 }, { "tnum", 100 }, { "tden", -4 } }, cfg ([] (Cfg& c) { c.timeOn = true; c.syncNum = 99; c.syncDen = 1; }) },
        { { { "tmode", 1 }, { "trate", 100.0 } }, cfg ([] (Cfg& c) { c.timeOn = true; c.rate = 60.0f; }) },
        { { { "tmode", 1 }, { "trate", 0.01 } }, cfg ([] (Cfg& c) { c.timeOn = true; c.rate = 0.05f; }) },
        { { { "tm", "N 0,0 1,1" }, { "trate", "nan" } }, cfg ([] (Cfg& c) { c.curveText = "N 0,0 1,1"; }) },
        { { { "tmode", 1 }, { "tretrig", 2 } }, cfg ([] (Cfg& c) { c.timeOn = c.retrig = c.firstKey = true; }) },
        { { { "tmode", 1 }, { "tretrig", 1 } }, cfg ([] (Cfg& c) { c.timeOn = c.retrig = true; }) },
        { { { "tmode", 1 }, { "tsrc", -5 } }, cfg ([] (Cfg& c) { c.timeOn = true; }) },
        { { { "tmode", 1 }, { "tsrc", 11 } }, cfg ([] (Cfg& c) { c.timeOn = true; c.timeSource = 11; }) },
        { { { "tmode", 1 }, { "tsrc", 12 } }, cfg ([] (Cfg& c) { c.timeOn = true; c.timeSource = 12; }) },
        { { { "tmode", 1 }, { "tsync", 0 } }, cfg ([] (Cfg& c) { c.timeOn = true; c.syncOn = 0; }) },
        { { { "tmode", 1 }, { "tsync", 5 } }, cfg ([] (Cfg& c) { c.timeOn = true; c.syncOn = 1; }) },
        { { { "tmode", "99999999999999999999" }, { "tnum", "99999999999999999999" } },
          cfg ([] (Cfg& c) { c.timeOn = c.both = true; c.syncNum = 99; }) },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (fenkremaptime::readCfg (treeWith (cases[i].props)), cases[i].expected) << "case " << i;

    // A source beyond the slots is kept as read but names no slot.
    EXPECT_EQ (fenkremaptime::readCfg (treeWith ({ { "tmode", 1 }, { "tsrc", 12 } })).timeSourceSlot(), -1);
    EXPECT_EQ (fenkremaptime::readCfg (treeWith ({ { "tmode", 1 }, { "tsrc", 3 } })).timeSourceSlot(), 3);
}

TEST (RemapTimeCfg, Normalise)
{
    Cfg c;
    c.timeOn = true;
    c.firstKey = true; // without retrig
    c.curveText = builtinMsegText (2);
    const auto n = fenkremaptime::normaliseCfg (c);
    EXPECT_FALSE (n.firstKey);
    juce::ValueTree t ("r");
    fenkremaptime::writeCfg (n, t, nullptr);
    EXPECT_EQ ((int) t["tretrig"], 0);

    Cfg both;
    both.both = true;
    both.curveText = builtinMsegText (2);
    EXPECT_TRUE (fenkremaptime::normaliseCfg (both).timeOn);

    // An inactive Cfg holding the flat curve (with spaces around it) is the
    // default, SYNC, rate, retrig and source included.
    Cfg flat;
    flat.curveText = "  " + flatTimeCurveText() + " \n";
    flat.syncOn = 0;
    flat.syncNum = 5;
    flat.rate = 9.0f;
    flat.retrig = flat.firstKey = true;
    flat.timeSource = 2;
    EXPECT_EQ (fenkremaptime::normaliseCfg (flat), Cfg());

    // An inactive Cfg with its own curve keeps every field; so does an active
    // one with the flat curve.
    Cfg ownCurve = flat;
    ownCurve.curveText = builtinMsegText (1);
    EXPECT_EQ (fenkremaptime::normaliseCfg (ownCurve), ownCurve);
    Cfg activeFlat = flat;
    activeFlat.timeOn = true;
    EXPECT_EQ (fenkremaptime::normaliseCfg (activeFlat), activeFlat);
}
