/*
 * Checks how modulation routes reach their targets, from the depth and bypass of a single route
 * through time remaps, the XY pad and the wavetable generator's axis targets to the index helpers
 * for target groups. The tests write straight into the processor's public state, such as
 * modEngine, modShapes and liveOffset, then call the accessor or block step that reads it.
 * Processor tests start with all modulation slots switched off, so a slot has an effect only after
 * the test turns it on.
 */
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkModTargetGroups.h"
#include "processor/FenkRouteCurves.h"
#include "state/FenkModTargetTable.h"
#include "support/FenkProcessorTestUtils.h"

#include <memory>

using namespace talven;

namespace
{
// Owns one fresh processor per test. The constructor body can use p although it is declared
// further down, because members are initialised before the body runs.
struct Rig
{
    Rig() { p->modEngine.active.fill (false); }
    std::unique_ptr<FenkAudioProcessor> p = std::make_unique<FenkAudioProcessor>();
};
} // namespace

TEST (ModRouting, AccessorsReadTheRoutesOfActiveSlots)
{
    Rig rig;
    auto& p = *rig.p;
    const int cutoff = modTargetIndexOf ("cutoff"), f2 = modTargetIndexOf ("f2_cutoff");
    // Writing the array directly stores a depth while slot 3 is still off. The accessor then has
    // to hide 0.6 and report 0.
    p.modEngine.depth[3][(size_t) cutoff] = 0.6f;
    p.modEngine.depth[3][(size_t) f2] = 0.4f;
    p.modEngine.routeBypass[3][(size_t) cutoff] = true;
    EXPECT_EQ (p.getModDepth (3, cutoff), 0.0f) << "inactive slot";
    EXPECT_FALSE (p.isRouteBypassed (3, cutoff));
    p.modEngine.active[3] = true;
    EXPECT_FLOAT_EQ (p.getModDepth (3, cutoff), 0.6f);
    EXPECT_TRUE (p.isRouteBypassed (3, cutoff));
    // Bypass does not change getModDepth, which still gives the stored 0.6. routeDepth gives the
    // depth that acts, so the two must not be swapped.
    EXPECT_EQ (p.modEngine.routeDepth (3, cutoff), 0.0f) << "a bypassed route has no depth";
    EXPECT_EQ (p.getModDepth (3, f2), 0.0f) << "FILTER 2 is off";
    p.filter2ActiveFlag = true;
    EXPECT_FLOAT_EQ (p.getModDepth (3, f2), 0.4f);
    EXPECT_FALSE (p.isRouteBypassed (12, cutoff));
    EXPECT_FALSE (p.isRouteBypassed (3, 569));

    EXPECT_TRUE (p.isModSlotActive (3));
    // Slot numbers are clamped here: -4 becomes slot 0, which is off, although slot 3 is on.
    EXPECT_FALSE (p.isModSlotActive (-4)) << "reads slot 0";
    p.modEngine.active[11] = true;
    EXPECT_TRUE (p.isModSlotActive (40)) << "reads slot 11";

    // Clearing a target removes depth and bypass together. A leftover bypass flag would mute the
    // next route made to that target.
    p.modEngine.clearTargetRoutes (cutoff);
    EXPECT_EQ (p.modEngine.depth[3][(size_t) cutoff], 0.0f);
    EXPECT_FALSE (p.modEngine.routeBypass[3][(size_t) cutoff]);
    EXPECT_FLOAT_EQ (p.modEngine.depth[3][(size_t) f2], 0.4f);
}

TEST (ModRouting, RemapAccessors)
{
    Rig rig;
    auto& p = *rig.p;
    const int t = modTargetIndexOf ("resonance");
    EXPECT_FALSE (p.routeRemapActive (2, t));
    fenkremaptime::Cfg cfg;
    cfg.timeOn = true;
    cfg.syncNum = 3;
    cfg.syncDen = 8;
    p.setRouteTimeRemap (2, t, cfg);
    // The test never activates slot 2, so the remap accessors answer from the stored
    // configuration, not from the slot's state.
    EXPECT_TRUE (p.routeRemapActive (2, t));
    EXPECT_TRUE (p.routeHasRemapData (2, t));
    EXPECT_EQ (p.getRouteTimeRemap (2, t).syncNum, 3);
    // A slot outside the range gives a default configuration.
    EXPECT_EQ (p.getRouteTimeRemap (12, 0), fenkremaptime::Cfg {});
    EXPECT_FALSE (p.routeRemapActive (-1, t));
}

TEST (ModRouting, XyPadModulationOfATarget)
{
    Rig rig;
    auto& p = *rig.p;
    const int bright = modTargetIndexOf ("bright");
    p.modEngine.active[4] = true;
    p.modEngine.slots[4].sourceType = sourceXyPad;
    p.modShapes.xyPadTargets[4][1] = bright;
    p.modShapes.xyPadEdgePositive[4][1] = true;
    p.modEngine.depth[4][(size_t) bright] = 0.5f;
    p.modShapes.xyPadX[4] = 0.5f;
    p.modShapes.xyPadY[4] = 0.5f;
    // At the centre the pad's distance is 0, so the depth of 0.5 contributes nothing.
    EXPECT_EQ (p.xyPadModFor (bright), 0.0f);
    p.modShapes.xyPadX[4] = 1.0f;
    // 0.5 x 2 x depth 0.5 x 2 x half span 0.5.
    EXPECT_NEAR (p.xyPadModFor (bright), 0.5f, 1e-6f);
    p.modEngine.routeBypass[4][(size_t) bright] = true;
    EXPECT_EQ (p.xyPadModFor (bright), 0.0f);
    EXPECT_EQ (p.xyPadModFor (569), 0.0f);
}

TEST (ModRouting, ProvidersOfTheWavetableGenerator)
{
    // One row: targets given a depth, whether target 0 gets one too, and the expected primary and
    // secondary axis targets, with -1 for none.
    struct Case
    {
        std::vector<int> targets;
        bool position;
        int a, b;
    };
    const Case cases[] = {
        { { 40, 42 }, false, 42, 40 },   // a cycle target goes first
        { { 40, 45 }, false, 40, 45 },
        { { 44 }, true, 44, -1 },
        { { 40, 42, 45 }, false, -1, -1 }, // three: regeneration takes over
        { { 60 }, false, -1, -1 },       // above 55
        { { 40, 45 }, true, -1, -1 },    // two with "position"
    };
    for (const auto& c : cases)
    {
        Rig rig;
        auto& p = *rig.p;
        p.prepareToPlay (48000.0, 256);
        // Switched off again after prepareToPlay, so that slot 0 is the only source whatever
        // preparation has set.
        p.modEngine.active.fill (false);
        p.modEngine.active[0] = true;
        for (int t : c.targets)
            p.modEngine.depth[0][(size_t) t] = 0.3f;
        if (c.position)
            p.modEngine.depth[0][0] = 0.3f;
        p.runBlockModulation (false);
        EXPECT_EQ (p.wavetable.primaryAxisTarget.load(), c.a);
        EXPECT_EQ (p.wavetable.secondaryAxisTarget.load(), c.b);
        // True only for a single axis target together with position: the row with 44 expects it,
        // while the last row has no primary target and does not.
        EXPECT_EQ (p.wavetable.nineBanks.load(), c.a >= 0 && c.b < 0 && c.position);
    }
}

TEST (ModRouting, TableSnapshotSeesTheBlockModulation)
{
    Rig rig;
    auto& p = *rig.p;
    const int bright = modTargetIndexOf ("bright");
    fenktest::setPlain (p, "bright", 0.3f);
    // Read back from the snapshot instead of assuming 0.3, so the check covers only the added
    // offset.
    const float base = p.makeTableParams().engineA.bright;
    p.liveOffset[(size_t) bright] = 0.25f;
    EXPECT_NEAR (p.makeTableParams().engineA.bright, base + 0.25f, 1e-5f);
    p.liveOffset[(size_t) bright] = 5.0f;
    EXPECT_NEAR (p.makeTableParams().engineA.bright, 1.0f, 1e-6f) << "clamped to the parameter's range";
}

TEST (ModRouting, VoiceRemapFollowsTheVoiceClock)
{
    Rig rig;
    auto& p = *rig.p;
    const int t = modTargetIndexOf ("cutoff");
    auto& remaps = p.routeRemaps;
    auto& e = remaps.timeRemapPool[3];
    // A straight ramp returns its own input, so the results below show directly which phase or
    // source value was looked up.
    for (int i = 0; i < 512; ++i)
        e.table[i] = (float) i / 511.0f;
    e.inUse = true;
    e.sync = false;
    e.periodSeconds = 2.0;
    e.restart = true;
    // Links slot 1 and this target to pool entry 3. The later changes through e act without
    // another publish.
    remaps.timeRemapIndex[1][t] = 3;
    ASSERT_TRUE (remaps.publish());
    remaps.beginBlock();
    remaps.endBlock();
    // The value shared by the block. 0.9 is far from 0.25, so the result tells which of the two
    // was used.
    remaps.timeValue[1][t] = 0.9f;
    // Restarted with the voice: 0.5 s into a 2 s cycle reads 0.25.
    EXPECT_NEAR (p.applyVoiceRouteRemap (1, t, 0.8f, false, 0.5, nullptr), 0.25f * 0.8f, 1e-3f);
    // Restarted from the newest note only: the block's value.
    e.restartFromNewestNote = true;
    EXPECT_NEAR (p.applyVoiceRouteRemap (1, t, 0.8f, false, 0.5, nullptr), 0.9f * 0.8f, 1e-6f);

    // Driven by a per-voice source slot: the voice's own value of that slot.
    e.restartFromNewestNote = false;
    e.sourceSlot = 5;
    p.modEngine.active[5] = true;
    p.modEngine.slots[5].bipolar = false;
    p.modBlock.perVoiceMark[5] = true;
    // One value per slot. Only entry 5 is set, so reading another slot would give 0 instead of 0.6
    // x 0.8 = 0.48.
    float voiceValues[12] {};
    voiceValues[5] = 0.6f;
    EXPECT_NEAR (p.applyVoiceRouteRemap (1, t, 0.8f, false, 0.5, voiceValues), 0.6f * 0.8f, 1e-3f);
}

TEST (ModRouting, TargetGroups)
{
    using namespace fenkmodtargets;
    // Starting at -1 shows that a refused index leaves band unwritten.
    int band = -1, field = -1;
    EXPECT_FALSE (postEqTargetBand (439, band, field));
    EXPECT_EQ (band, -1);
    ASSERT_TRUE (postEqTargetBand (modTargetIndexOf ("postEq_b2_q"), band, field));
    EXPECT_EQ (band, 2);
    EXPECT_EQ (field, 2);
    EXPECT_EQ (fxOnTargetEffect (modTargetIndexOf ("fxDelay_on")), 3);
    EXPECT_EQ (fxOnTargetEffect (564), 6);
    // The LFO number counts from 0 here and from 1 in the name: 11 is lfo12.
    EXPECT_EQ (lfoTargetIndex (11, 23), modTargetIndexOf ("lfo12_grid"));
    EXPECT_TRUE (isPostLimiterTarget (modTargetIndexOf ("postLim_link")));
    EXPECT_TRUE (isPostImageTarget (modTargetIndexOf ("postImg_space")));
    EXPECT_TRUE (isPostCompEqTarget (modTargetIndexOf ("postEq_b7_q")));
}
