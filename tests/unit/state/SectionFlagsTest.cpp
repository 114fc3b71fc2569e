/*
 * Checks that the engine-side bypass and active flags stay in step with the properties of the root
 * state tree. Properties are written either directly on the tree or through the processor's
 * setters, and the flags are then read from sectionFlags, modEngine and filter2ActiveFlag. Two
 * paths are covered: the explicit load and sync calls, and the immediate update when a property
 * changes, is undone or the tree is replaced. Accessor tests pin how out-of-range and NaN
 * arguments are handled. Every test builds its own processor, so no state carries over between
 * them.
 */
#include "SavedStateTestUtils.h"
#include "support/FenkProcessorTestUtils.h"

#include "state/FenkModTargetTable.h"
#include "state/FenkSectionFlags.h"
#include "state/FenkStateKeys.h"

using namespace fenktest;

TEST (SectionFlags, LoadMirrorsEveryPropertyAndMissingReadsFalse)
{
    FenkAudioProcessor p;
    auto& s = p.parameters.state;
    for (const auto* key : { "ampEnvBypass", "unisonBypass", "filterBypass", "fmBypass", "filter2Active",
                             "filter1Bypass", "filter2Bypass", "modMasterBypass", "lfo5Bypass" })
        s.setProperty (key, true, nullptr);
    p.loadBypassFlagsFromState();
    const auto& f = p.sectionFlags;
    EXPECT_TRUE (f.ampEnvBypassed && f.unisonBypassed && f.filterBypassed && f.fmBypassed && f.filter1Bypassed
                 && f.filter2Bypassed && f.modMasterBypassed && p.filter2ActiveFlag);
    // Property names count slots from one while the engine counts from zero: "lfo5Bypass" is
    // bypassed[4]. Index 3 guards against an off-by-one.
    EXPECT_TRUE (p.modEngine.bypassed[4]);
    EXPECT_FALSE (p.modEngine.bypassed[3]);

    // The keys are removed rather than set to false, so the second load has to clear flags that
    // are still true from the first half.
    for (const auto* key : { "ampEnvBypass", "unisonBypass", "filterBypass", "fmBypass", "filter2Active",
                             "filter1Bypass", "filter2Bypass", "modMasterBypass", "lfo5Bypass" })
        s.removeProperty (key, nullptr);
    p.loadBypassFlagsFromState();
    EXPECT_FALSE (f.ampEnvBypassed || f.unisonBypassed || f.filterBypassed || f.fmBypassed || f.filter1Bypassed
                  || f.filter2Bypassed || f.modMasterBypassed || p.filter2ActiveFlag);
    EXPECT_FALSE (p.modEngine.bypassed[4]);
}

TEST (SectionFlags, SlotBypassWakesTheGeneratorOnlyForTableTargets)
{
    FenkAudioProcessor p;
    p.setModDepth (1, modTargetIndexOf ("cutoff"), 0.5f);
    p.setModDepth (2, modTargetIndexOf ("bright"), 0.5f);
    // setRouteBypassed below is given the literal 32, so the index of "bright" is pinned first.
    ASSERT_EQ (modTargetIndexOf ("bright"), 32);

    // Counts are compared with a reading taken just before the call, so requests made while the
    // processor was built or the routes were set do not matter.
    auto requests = p.tableGenerator.requestCount();
    p.setModSlotBypassed (1, true, nullptr);
    EXPECT_EQ (p.tableGenerator.requestCount(), requests);
    EXPECT_TRUE (p.modEngine.bypassed[1]);
    EXPECT_TRUE ((bool) p.parameters.state.getProperty ("lfo2Bypass"));

    // Slot 2 drives "bright", whose change needs new tables. How many requests follow is left
    // open; there only has to be one or more.
    p.setModSlotBypassed (2, true, nullptr);
    EXPECT_GT (p.tableGenerator.requestCount(), requests);

    // A bypassed route counts as no route.
    p.setRouteBypassed (2, 32, true, nullptr);
    // The count is read again after the route bypass, so a request made by that call is not
    // charged to the slot switch.
    requests = p.tableGenerator.requestCount();
    p.setModSlotBypassed (2, false, nullptr);
    EXPECT_EQ (p.tableGenerator.requestCount(), requests);

    const auto before = xmlOf (p.parameters.state);
    // 12 and -1 are outside the slot range. Comparing the whole tree as XML shows that no stray
    // key such as one for a thirteenth slot was written.
    p.setModSlotBypassed (12, true, nullptr);
    p.setModSlotBypassed (-1, true, nullptr);
    EXPECT_EQ (xmlOf (p.parameters.state), before);
}

TEST (SectionFlags, SettersWriteThroughTheUndoManager)
{
    FenkAudioProcessor p;
    p.undoManager.beginNewTransaction();
    p.setUnisonBypassed (true, &p.undoManager);
    EXPECT_TRUE (p.sectionFlags.unisonBypassed);
    EXPECT_TRUE ((bool) p.parameters.state.getProperty ("unisonBypass"));
    EXPECT_TRUE (p.undoManager.canUndo());

    // Both index and bend are clamped: 7 becomes the last segment, 2, and 3.0 becomes 1.0. The
    // first argument selects the filter 2 envelope.
    p.setFilterEnvBend (true, 7, 3.0f, nullptr);
    EXPECT_EQ (p.modShapes.filter2Env.bends[2], 1.0f);
    // Index -4 clamps to 0 and a NaN bend is stored as 0, so it never reaches the envelope.
    p.setFilterEnvBend (false, -4, std::nanf (""), nullptr);
    EXPECT_EQ (p.modShapes.filterEnv.bends[0], 0.0f);
    p.setFilterEnvBend (false, 1, -0.5f, &p.undoManager);
    EXPECT_EQ (p.modShapes.filterEnv.bends[1], -0.5f);
    EXPECT_TRUE (p.parameters.state.getChildWithName ("modEnvShapes").isValid());
}

TEST (SectionFlags, Accessors)
{
    // The argument is an index into the 19 labels checked below: -3 clamps to entry 0 (x0.25), 2
    // is x1, and 40 clamps to entry 18 (x16).
    EXPECT_EQ (syncMultiplierValue (-3), 0.25f);
    EXPECT_EQ (syncMultiplierValue (2), 1.0f);
    EXPECT_EQ (syncMultiplierValue (40), 16.0f);
    const auto labels = syncMultiplierLabels();
    ASSERT_EQ (labels.size(), 19);
    EXPECT_EQ (labels.joinIntoString (","), "x0.25,x0.5,x1,x1.5,x2,x3,x4,x5,x6,x7,x8,x9,x10,x11,x12,x13,x14,x15,x16");
    // The curve is 10000 to the power of the input: 0.5 gives 100, and 2.0 is limited to 1 and
    // gives 10000. A negative input gives 0, not the 1 that a power of zero would give, and so
    // does NaN.
    EXPECT_EQ (expMap10k (0.5f), 100.0f);
    EXPECT_EQ (expMap10k (2.0f), 10000.0f);
    EXPECT_EQ (expMap10k (-1.0f), 0.0f);
    EXPECT_EQ (expMap10k (std::nanf ("")), 0.0f);
    // Slot 13 gives "B", the twelfth note name, so slots past the end clamp to 11; wrapping would
    // give "C#", which is slot 1. A negative second argument selects plain numbers from one
    // instead of note names.
    EXPECT_EQ (playSlotLabel (13, 0), "B");
    EXPECT_EQ (playSlotLabel (0, -1), "1");
    EXPECT_EQ (playSlotLabel (1, 0), "C#");
    EXPECT_EQ (filterParamId (true, "cutoff"), "f2_cutoff");
    EXPECT_EQ (filterParamId (false, "cutoff"), "cutoff");
    const int poly = readProcessPolyphony();
    EXPECT_TRUE (poly == 32 || poly == 64 || poly == 128 || poly == 256);

    FenkAudioProcessor p;
    // The two ends get opposite states, so the clamped reads can be told apart: 9 reads effect 6
    // and -2 reads effect 0.
    p.setFxBypass (6, true, nullptr);
    p.setFxBypass (0, false, nullptr);
    EXPECT_TRUE (p.isFxBypassed (9));
    EXPECT_FALSE (p.isFxBypassed (-2));
    setPlain (p, "play_on", 1.0f);
    EXPECT_TRUE (p.isPlayOn());
    setPlain (p, "play_on", 0.0f);
    EXPECT_FALSE (p.isPlayOn());
}

TEST (SectionFlags, SlotActiveFlagsAndPruning)
{
    FenkAudioProcessor p;
    auto& s = p.parameters.state;
    p.setModDepth (0, modTargetIndexOf ("cutoff"), 0.5f);
    p.setModDepth (4, modTargetIndexOf ("cutoff"), 0.5f);
    // The return value of the sync is the number of routes it removed, so each route set here is
    // accounted for below.
    p.setModDepth (5, 100, 0.3f);
    s.setProperty ("lfo1Active", false, nullptr);
    s.setProperty ("lfo5Active", true, nullptr);

    // Slot 5 (index 5) is inactive and loses its route; slot 4 is active.
    EXPECT_EQ (p.syncModSlotActiveFromState(), 2);   // slot 0 and slot 5 cleared
    EXPECT_FALSE (p.modEngine.active[0]);
    EXPECT_TRUE (p.modEngine.active[4]);
    EXPECT_EQ (p.modEngine.depth[5][100], 0.0f);
    EXPECT_EQ (p.modEngine.depth[4][(size_t) modTargetIndexOf ("cutoff")], 0.5f);

    // No slot active: slot 0 becomes active.
    s.setProperty ("lfo5Active", false, nullptr);
    p.syncModSlotActiveFromState();
    EXPECT_TRUE (p.modEngine.active[0]);

    // FILTER 2 off: its routes go; on: they stay.
    s.setProperty ("filter2Active", true, nullptr);
    // Target 486 belongs to FILTER 2. Its slot stays active, so the filter switch alone decides
    // whether the route survives.
    p.setModDepth (0, 486, 0.4f);
    EXPECT_EQ (p.syncModSlotActiveFromState(), 0);
    EXPECT_EQ (p.modEngine.depth[0][486], 0.4f);
    s.setProperty ("filter2Active", false, nullptr);
    EXPECT_EQ (p.syncModSlotActiveFromState(), 1);
    EXPECT_EQ (p.modEngine.depth[0][486], 0.0f);
}

namespace
{
// Pairs a root property with the engine flag that mirrors it. The flag is held by reference, so a
// case must not outlive its processor.
struct FlagCase
{
    const char* key;
    const std::atomic<bool>& flag;
};

std::vector<FlagCase> followedFlags (FenkAudioProcessor& p)
{
    const auto& f = p.sectionFlags;
    return { { "filterBypass", f.filterBypassed }, { "fmBypass", f.fmBypassed },
             { "filter2Active", p.filter2ActiveFlag }, { "filter1Bypass", f.filter1Bypassed },
             { "filter2Bypass", f.filter2Bypassed }, { "ampEnvBypass", f.ampEnvBypassed },
             { "modMasterBypass", f.modMasterBypassed } };
}
} // namespace

// An undo or redo sets the root property alone: the engine flag must follow
// at once, also while a state is being loaded.
TEST (SectionFlags, FlagsFollowTheirRootPropertyAtOnce)
{
    FenkAudioProcessor p;
    auto& s = p.parameters.state;
    for (const auto& c : followedFlags (p))
    {
        for (const bool loading : { false, true })
        {
            // The flag has to follow with loadingState on as well, so the update may not be
            // skipped during a load.
            p.presetEdit.loadingState = loading;
            s.setProperty (c.key, true, nullptr);
            EXPECT_TRUE (c.flag.load()) << c.key << " loading " << loading;
            s.setProperty (c.key, false, nullptr);
            EXPECT_FALSE (c.flag.load()) << c.key;
            // Set to true again first; otherwise the flag would already be false and the removal
            // would prove nothing.
            s.setProperty (c.key, true, nullptr);
            s.removeProperty (c.key, nullptr);
            EXPECT_FALSE (c.flag.load()) << c.key << " removed";
        }
        p.presetEdit.loadingState = false;

        // Undo and redo of a plain property change carry the flag along.
        p.undoManager.clearUndoHistory();
        // With the history just cleared, this transaction is the only one, so undo() and redo()
        // can act on nothing but the switch.
        p.undoManager.beginNewTransaction ("switch");
        s.setProperty (c.key, true, &p.undoManager);
        ASSERT_TRUE (c.flag.load()) << c.key;
        ASSERT_TRUE (p.undoManager.undo());
        EXPECT_FALSE (c.flag.load()) << c.key << " undone";
        ASSERT_TRUE (p.undoManager.redo());
        EXPECT_TRUE (c.flag.load()) << c.key << " redone";
        s.removeProperty (c.key, nullptr);
    }

    // A property of the same name on a child tree is no section switch.
    auto child = s.getOrCreateChildWithName ("modRoutings", nullptr);
    child.setProperty ("filterBypass", true, nullptr);
    EXPECT_FALSE (p.sectionFlags.filterBypassed.load());
}

// A host restore replaces the state tree: the section switches, the POST
// master bypass and the FX keys follow the new tree.
TEST (SectionFlags, AReplacedTreeReloadsTheSwitchesPostAndFx)
{
    FenkAudioProcessor p;
    // The edits go to a copy, so the live flags can change only when replaceState installs it.
    auto tree = p.parameters.copyState();
    for (const auto* key : { "filterBypass", "fmBypass", "filter2Active", "filter1Bypass", "filter2Bypass",
                             "ampEnvBypass", "modMasterBypass", "postMasterBypass" })
        tree.setProperty (key, true, nullptr);
    tree.setProperty (fxBypassKey (2), false, nullptr);   // an effect is bypassed unless its key says not
    // Still bypassed here, which shows that writing the key to the copy did not reach the live
    // tree.
    ASSERT_TRUE (p.isFxBypassed (2));

    p.parameters.replaceState (tree);
    for (const auto& c : followedFlags (p))
        EXPECT_TRUE (c.flag.load()) << c.key;
    EXPECT_TRUE (p.post.isMasterBypassRequested());
    EXPECT_FALSE (p.isFxBypassed (2));

    // And back: a tree without them reads false everywhere.
    auto plain = tree.createCopy();
    for (const auto* key : { "filterBypass", "fmBypass", "filter2Active", "filter1Bypass", "filter2Bypass",
                             "ampEnvBypass", "modMasterBypass", "postMasterBypass" })
        plain.removeProperty (key, nullptr);
    // The FX key is written as true, the opposite of the earlier tree, so the switch has to move
    // back.
    plain.setProperty (fxBypassKey (2), true, nullptr);
    p.parameters.replaceState (plain);
    for (const auto& c : followedFlags (p))
        EXPECT_FALSE (c.flag.load()) << c.key;
    EXPECT_FALSE (p.post.isMasterBypassRequested());
    EXPECT_TRUE (p.isFxBypassed (2));
}
