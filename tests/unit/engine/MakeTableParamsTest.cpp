/*
 * Checks how makeTableParams() turns parameter values, engine shapes, modulation and flags into
 * the settings for a table. FakeSource answers its queries from plain maps and arrays, which a
 * test fills before it calls makeTableParams() and reads the result. The fake's values carry over
 * from one step of a test to the next, so the order of the assignments matters.
 */
#include "engine/FenkTableParamSource.h"

#include <gtest/gtest.h>
#include <map>

using namespace fenktable;

namespace
{
// Plain values standing in for the processor: parameters at their values,
// no curves, modulation and routes only where a test puts them.
struct FakeSource : FenkTableParamSource
{
    std::map<juce::String, float> values;
    FenkEngineShape engine[2];
    int mode = 1;
    // Keyed by the modulation target indices that modTargetIndexOf() gives; a target without an
    // entry adds 0.
    std::map<int, float> offsets, pads;
    // Slot first, then modulation target. All depths start at 0, so no route does anything until a
    // test sets one.
    float depth[12][569] {};
    bool bypass[12][569] {};
    bool active[12] {};
    float slotDepths[12] {};
    bool polarity[12] {};
    Inputs fields;

    // Curved and raw readings agree here, so the expected results can be worked out from the plain
    // values.
    float curvedValue (const juce::String& id) const override { return rawValue (id); }
    float rawValue (const juce::String& id) const override
    {
        const auto it = values.find (id);
        return it != values.end() ? it->second : 0.0f;
    }
    // An empty suffix means engine A; every other suffix gives engine B.
    FenkEngineShape engineShape (const juce::String& suffix) const override { return engine[suffix.isEmpty() ? 0 : 1]; }
    int engineMode() const override { return mode; }
    int modTargetIndexOf (const juce::String& id) const override
    {
        // These indices must match the numbers the tests write into offsets, pads and depth. An id
        // outside the list gives -1.
        static const std::map<juce::String, int> targets {
            { "bright", 32 }, { "bright_b", 33 }, { "soft", 34 }, { "full", 36 }, { "full_b", 37 },
            { "cycle", 52 }, { "curve", 60 }, { "morphblur", 428 }, { "shapeinf", 56 }
        };
        const auto it = targets.find (id);
        return it != targets.end() ? it->second : -1;
    }
    bool hasResponseCurve (int) const override { return false; }
    float applyModToParam (int, float) const override { return 0.0f; }
    float globalModOffset (int t) const override { const auto it = offsets.find (t); return it != offsets.end() ? it->second : 0.0f; }
    float padModulation (int t) const override { const auto it = pads.find (t); return it != pads.end() ? it->second : 0.0f; }
    bool slotActive (int s) const override { return active[s]; }
    float routeDepth (int s, int t) const override { return depth[s][t]; }
    bool routeBypassed (int s, int t) const override { return bypass[s][t]; }
    float slotDepth (int s) const override { return slotDepths[s]; }
    bool slotPolarity (int s) const override { return polarity[s]; }
    Inputs inputs() const override { return fields; }
};
} // namespace

TEST (MakeTableParams, BlurVariantFlags)
{
    FakeSource src;
    // Every blur above 0 asks for the variants, but the strong ones begin only above 0.3, so 0.3
    // itself stays out.
    const struct { float blur; bool variants, strong; } cases[] = {
        { 0.0f, false, false }, { 0.2f, true, false }, { 0.3f, true, false }, { 0.31f, true, true }
    };
    for (const auto& c : cases)
    {
        src.values["morphblur"] = c.blur;
        const auto p = makeTableParams (src);
        EXPECT_EQ (p.blurVariants, c.variants) << c.blur;
        EXPECT_EQ (p.strongBlurVariants, c.strong) << c.blur;
    }

    // With the blur value back at 0, only a route can turn the flags on.
    src.values["morphblur"] = 0.0f;
    src.depth[4][428] = 0.5f; // slot not active
    EXPECT_FALSE (makeTableParams (src).blurVariants);
    src.active[4] = true;
    src.bypass[4][428] = true;
    EXPECT_FALSE (makeTableParams (src).blurVariants) << "bypassed route";
    src.bypass[4][428] = false;
    src.depth[4][428] = 0.0000005f;
    EXPECT_FALSE (makeTableParams (src).blurVariants) << "depth at the threshold";
    // The sign of a depth does not matter. One live route turns on both flags, although a plain
    // blur value of 0.2 leaves the strong variants off.
    src.depth[4][428] = -0.2f;
    const auto p = makeTableParams (src);
    EXPECT_TRUE (p.blurVariants);
    EXPECT_TRUE (p.strongBlurVariants);
}

TEST (MakeTableParams, EngineModeChoosesTheEnds)
{
    FakeSource src;
    src.engine[0].bright = 0.1f;
    src.engine[1].bright = 0.9f;
    // Mode 0 puts engine A at both ends, mode 2 engine B at both, and mode 1 runs from A to B.
    const struct { int mode; float a, b; } cases[] = { { 0, 0.1f, 0.1f }, { 1, 0.1f, 0.9f }, { 2, 0.9f, 0.9f } };
    for (const auto& c : cases)
    {
        src.mode = c.mode;
        const auto p = makeTableParams (src);
        EXPECT_FLOAT_EQ (p.engineA.bright, c.a) << c.mode;
        EXPECT_FLOAT_EQ (p.engineB.bright, c.b) << c.mode;
    }
    src.mode = 1;
    // The pending shape replaces engine B's own shape2 and leaves engine A's alone.
    src.fields.pendingShape2B = 4;
    const auto p = makeTableParams (src);
    EXPECT_EQ (p.engineB.shape2, 4);
    EXPECT_EQ (p.engineA.shape2, 0);
    // Counting engines and shapes from 0, engine e and shape s take slot 2e + s, so engine B's
    // second shape gets 2 + 1 = 3.
    EXPECT_EQ (p.engineA.drawnSlot1, 0);
    EXPECT_EQ (p.engineA.drawnSlot2, 1);
    EXPECT_EQ (p.engineB.drawnSlot1, 2);
    EXPECT_EQ (p.engineB.drawnSlot2, 3);
}

TEST (MakeTableParams, AxesFromTheAxisTargets)
{
    FakeSource src;
    src.mode = 0; // engine A only
    // The target index alone settles both the axis parameter and its engine.
    src.fields.primaryAxisTarget = 33; // "bright_b"
    src.values["position"] = 0.7f;
    auto p = makeTableParams (src);
    EXPECT_EQ (p.generationMode, 1);
    EXPECT_EQ (p.axis1Param, axisBright);
    EXPECT_EQ (p.axis1Engine, 1);
    EXPECT_EQ (p.axis1Blocks, 0) << "an ENGINE B axis under engine mode A moves nothing";
    EXPECT_FLOAT_EQ (p.position, 0.7f);

    src.fields.primaryAxisTarget = 100; // a filter target
    p = makeTableParams (src);
    EXPECT_EQ (p.generationMode, 0);
    EXPECT_EQ (p.axis1Param, -1);

    src.mode = 1;
    src.fields.primaryAxisTarget = 36; // "full"
    src.fields.nineBanks = true;
    src.active[2] = true;
    src.depth[2][36] = -0.5f;
    src.slotDepths[2] = 0.8f;
    src.polarity[2] = false; // bipolar slot counts twice
    p = makeTableParams (src);
    EXPECT_EQ (p.generationMode, 2);
    // The source still holds 0.7, but this mode reports 0. The value is read again once there are
    // two axes.
    EXPECT_EQ (p.position, 0.0f);
    EXPECT_EQ (p.axis1Blocks, 1);
    // The depth of -0.5 counts by its size: 0.5 * 0.5 * 0.8 * 2 = 0.4.
    EXPECT_FLOAT_EQ (p.axis1Span, 0.5f * 0.5f * 0.8f * 2.0f);

    src.fields.secondaryAxisTarget = 53; // "cycle_b"
    p = makeTableParams (src);
    EXPECT_EQ (p.generationMode, 3);
    EXPECT_EQ (p.axis2Param, axisCycle);
    EXPECT_EQ (p.axis2Engine, 1);
    // Blocks form a bit mask, 1 for the engine A end and 2 for the engine B end.
    EXPECT_EQ (p.axis2Blocks, 2);
    EXPECT_FLOAT_EQ (p.position, 0.7f) << "frames along axis 1 read the morph position";
    // Engine mode 2 has engine B at both ends, so an engine A axis moves nothing and an engine B
    // axis moves both, 1 + 2 = 3.
    EXPECT_EQ (axisBlocks (2, 0), 0);
    EXPECT_EQ (axisBlocks (2, 1), 3);
    EXPECT_EQ (axisBlocks (0, 0), 3);
}

TEST (MakeTableParams, AxisParametersKeepTheirBaseValue)
{
    FakeSource src;
    src.engine[0].full = 0.4f;
    src.engine[0].bright = 0.5f;
    src.offsets[36] = 0.3f;  // "full"
    src.offsets[32] = 0.2f;  // "bright"
    src.pads[32] = 0.1f;
    src.offsets[60] = 0.9f;  // "curve": clamps at 1
    src.values["curve"] = 0.5f;
    src.fields.primaryAxisTarget = 36;
    const auto p = makeTableParams (src);
    EXPECT_FLOAT_EQ (p.engineA.full, 0.4f) << "the axis modulation plays through the axis";
    // The global offset and the pad modulation add up: 0.5 + 0.2 + 0.1 = 0.8.
    EXPECT_FLOAT_EQ (p.engineA.bright, 0.8f);
    EXPECT_FLOAT_EQ (p.curve, 1.0f);

    src.fields.primaryAxisTarget = -1;
    // Without an axis on this target the same offset counts: 0.4 + 0.3 = 0.7.
    EXPECT_FLOAT_EQ (makeTableParams (src).engineA.full, 0.7f);
    src.offsets[52] = 100.0f;
    EXPECT_FLOAT_EQ (makeTableParams (src).engineA.cycle, 8.0f);
    // A range limit alone does not reliably stop a NaN, because every ordered comparison with it
    // is false.
    src.offsets[52] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ (makeTableParams (src).engineA.cycle, 1.0f) << "a non-finite offset counts as none";
}

TEST (MakeTableParams, LiteralTableNeedsAWaveShape)
{
    FakeSource src;
    src.fields.literalTableActive = true;
    src.fields.literalTableVersion = 5;
    src.fields.drawnCyclesVersion = 9;
    src.fields.primaryAxisTarget = 32;
    auto p = makeTableParams (src);
    EXPECT_FALSE (p.useLiteralTable);
    // The versions pass through even while the literal table is not used.
    EXPECT_EQ (p.literalVersion, 5);
    EXPECT_EQ (p.drawnVersion, 9);
    EXPECT_EQ (p.generationMode, 1) << "axes stay active";

    // One wave shape is enough, even as a second shape that the default shapeinf leaves unused.
    src.engine[1].shape2 = shapeWave;
    p = makeTableParams (src);
    EXPECT_TRUE (p.useLiteralTable);
    EXPECT_EQ (p.generationMode, 0) << "no axes on a literal table";
    // The seed is cut to a whole number, not rounded: 42.9 gives 42.
    src.values["seed"] = 42.9f;
    EXPECT_EQ (makeTableParams (src).seed, 42);
}
