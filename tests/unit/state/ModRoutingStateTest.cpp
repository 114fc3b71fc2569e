/*
 * Checks what an edit or a load of modulation routes does to the engine's depth and bypass tables,
 * to the route remaps, to the modRoutings and modRemaps children of the state, and to the callback
 * that asks for new wavetables. Tests either edit through the processor and read the tree, or put
 * a hand-made child into the state, call the load method and read the tables. The callback count
 * is set to zero by each reading, so an expected count covers only the calls since the last one.
 */
#include <gtest/gtest.h>

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"

namespace
{
// A processor whose table-generator requests are counted.
struct Counted
{
    // The callback captures this, so a Counted has to stay where it was built; a moved one would
    // still count into the old object.
    Counted() { p->wavetable.requestRegeneration = [this] { ++wakes; }; }
    int takeWakes() { return std::exchange (wakes, 0); }

    std::unique_ptr<FenkAudioProcessor> p = std::make_unique<FenkAudioProcessor>();
    int wakes = 0;
};

// The values are vars so that a test can pass numbers, text as XML gives it, or nothing. A void
// bypass writes no property, which is not the same as false.
juce::ValueTree routing (const juce::var& slot, const juce::var& target, const juce::var& depth,
                         const juce::var& bypass = {})
{
    juce::ValueTree r ("r");
    r.setProperty ("lfo", slot, nullptr);
    r.setProperty ("tgt", target, nullptr);
    r.setProperty ("depth", depth, nullptr);
    if (! bypass.isVoid())
        r.setProperty ("bypass", bypass, nullptr);
    return r;
}

// The old child has to go first: appendChild does not replace, and getChildWithName returns the
// first match, so the load would still read the old one.
void replaceChild (juce::ValueTree& state, juce::ValueTree child)
{
    state.removeChild (state.getChildWithName (child.getType()), nullptr);
    state.appendChild (child, nullptr);
}

// The reload test compares this text for equality, so it must already have the form in which the
// processor keeps it.
const juce::String rampText = "N 0.0000,0.0000 1.0000,1.0000 | 0.0000 | 1";
} // namespace

TEST (ModRoutingState, DepthEditsClampAndClearTheBypass)
{
    Counted c;
    auto& p = *c.p;
    const int cutoff = modTargetIndexOf ("cutoff");

    p.setModDepth (0, cutoff, 1.7f);
    EXPECT_FLOAT_EQ (p.modEngine.depth[0][(size_t) cutoff], 1.0f);
    p.setModDepth (0, cutoff, -4.0f);
    EXPECT_FLOAT_EQ (p.modEngine.depth[0][(size_t) cutoff], -1.0f);
    // A NaN compares false with both limits, so clamping alone could pass it on. It must end as 0,
    // which means no route.
    p.setModDepth (0, cutoff, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (p.modEngine.depth[0][(size_t) cutoff], 0.0f);

    p.setModDepth (0, cutoff, 0.5f);
    p.setRouteBypassed (0, cutoff, true, nullptr);
    EXPECT_TRUE (p.modEngine.routeBypass[0][(size_t) cutoff]);
    p.setModDepth (0, cutoff, 0.25f);
    EXPECT_TRUE (p.modEngine.routeBypass[0][(size_t) cutoff]); // a bypassed route keeps its bypass
    // Depth 0 takes the route away and its bypass with it, so a route made here later does not
    // start out silent.
    p.setModDepth (0, cutoff, 0.0f);
    EXPECT_FALSE (p.modEngine.routeBypass[0][(size_t) cutoff]);

    // Out of range: nothing.
    p.setModDepth (12, cutoff, 0.5f);
    p.setModDepth (0, 569, 0.5f);
    p.setModDepth (-1, -1, 0.5f);
    // Nothing was read since the processor was built, so this also says that none of the cutoff
    // edits above woke the generator.
    EXPECT_EQ (c.takeWakes(), 0);
}

TEST (ModRoutingState, RoutingsTreeHoldsOnlyAudibleDepths)
{
    Counted c;
    auto& p = *c.p;
    const int cutoff = modTargetIndexOf ("cutoff"), pitch = modTargetIndexOf ("pitch");
    // Slot 2 is edited before slot 0, yet the tree below lists slot 0 first: children follow the
    // slots, not the order of edits.
    p.setModDepth (2, pitch, -0.5f);
    p.setModDepth (0, cutoff, 0.75f);
    p.setModDepth (0, 3, 0.0000005f);   // stays in the table, not written
    p.setRouteBypassed (2, pitch, true, nullptr);

    EXPECT_FLOAT_EQ (p.modEngine.depth[0][3], 0.0000005f);
    const auto child = p.parameters.state.getChildWithName ("modRoutings");
    ASSERT_EQ (child.getNumChildren(), 2);
    const auto first = child.getChild (0), second = child.getChild (1);
    EXPECT_EQ ((int) first["lfo"], 0);
    EXPECT_EQ (first["tgt"].toString(), "cutoff");
    EXPECT_DOUBLE_EQ ((double) first["depth"], 0.75);
    EXPECT_FALSE (first.hasProperty ("bypass"));
    EXPECT_EQ ((int) second["lfo"], 2);
    EXPECT_TRUE ((bool) second["bypass"]);

    // Through undo: the bypass edit is one undoable step.
    p.undoManager.beginNewTransaction();
    // The edits before this passed no undo manager, so the undo can take back the bypass alone.
    // The child is looked up afresh each time, so the test does not depend on whether a save keeps
    // or replaces it.
    p.setRouteBypassed (0, cutoff, true, &p.undoManager);
    EXPECT_TRUE (p.parameters.state.getChildWithName ("modRoutings").getChild (0).hasProperty ("bypass"));
    p.undoManager.undo();
    EXPECT_FALSE (p.parameters.state.getChildWithName ("modRoutings").getChild (0).hasProperty ("bypass"));
}

TEST (ModRoutingState, LoadingClampsSkipsAndResets)
{
    Counted c;
    auto& p = *c.p;
    // This route is not in the tree built below; the load has to clear both its depth and its
    // bypass.
    p.setModDepth (5, 7, 0.3f);
    p.setRouteBypassed (5, 7, true, nullptr);

    juce::ValueTree child ("modRoutings");
    child.appendChild (routing (1, "cutoff", 3.0), nullptr);
    child.appendChild (routing (1, "resonance", "-0.4", "1"), nullptr);    // text values, as XML gives them
    child.appendChild (routing (2, "no_such_target", 0.5), nullptr);
    child.appendChild (routing (12, "cutoff", 0.5), nullptr);
    // A void turns into 0 when cast to int. If the loader did not reject it, slot 0 would get a
    // cutoff route and the count below would be 3.
    child.appendChild (routing ({}, "cutoff", 0.5), nullptr);
    child.appendChild (routing (3, "gain", "nan"), nullptr);
    child.appendChild (routing (1, "cutoff", 0.2), nullptr);               // later entries win
    replaceChild (p.parameters.state, child);
    c.takeWakes();

    p.loadModRoutingsFromState();
    // One wake for the whole load, not one for each entry.
    EXPECT_EQ (c.takeWakes(), 1);
    const auto& d = p.modEngine.depth;
    EXPECT_FLOAT_EQ (d[1][(size_t) modTargetIndexOf ("cutoff")], 0.2f);
    EXPECT_FLOAT_EQ (d[1][(size_t) modTargetIndexOf ("resonance")], -0.4f);
    EXPECT_TRUE (p.modEngine.routeBypass[1][(size_t) modTargetIndexOf ("resonance")]);
    EXPECT_FLOAT_EQ (d[3][(size_t) modTargetIndexOf ("gain")], 0.0f);
    EXPECT_FLOAT_EQ (d[5][7], 0.0f);
    EXPECT_FALSE (p.modEngine.routeBypass[5][7]);

    int routes = 0;
    for (const auto& row : d)
        for (const float v : row)
            routes += v != 0.0f ? 1 : 0;
    EXPECT_EQ (routes, 2);

    // Loading depth 3.0 alone stores 1.0.
    juce::ValueTree single ("modRoutings");
    // Loaded by itself because the 3.0 in the first tree was replaced by the later 0.2 and its
    // clamping could not be seen there.
    single.appendChild (routing (0, "cutoff", 3.0), nullptr);
    replaceChild (p.parameters.state, single);
    p.loadModRoutingsFromState();
    EXPECT_FLOAT_EQ (d[0][(size_t) modTargetIndexOf ("cutoff")], 1.0f);

    // A state without the child clears every route and still wakes the generator.
    p.parameters.state.removeChild (p.parameters.state.getChildWithName ("modRoutings"), nullptr);
    c.takeWakes();
    p.loadModRoutingsFromState();
    EXPECT_FLOAT_EQ (d[0][(size_t) modTargetIndexOf ("cutoff")], 0.0f);
    EXPECT_EQ (c.takeWakes(), 1);
}

TEST (ModRoutingState, WhichEditsWakeTheTableGenerator)
{
    Counted c;
    auto& p = *c.p;
    const int blur = fenkmodtargets::morphBlurTarget;

    struct Step { int target; float depth; int wakes; };
    // The order matters, since a blur row is judged against the depth left by the row before. From
    // 0 to 0.5 it becomes audible and wakes; 0.7 and -0.5 keep it audible; 0.0000005 counts as
    // silent and wakes; 0 changes nothing; -0.2 is audible again. Targets 32 and 69 wake while
    // their neighbours 31 and 70 do not, which marks both ends of the wavetable range.
    const Step steps[] = {
        { 40, 0.5f, 1 }, { 40, 0.5f, 1 }, { 40, 0.0f, 1 },     // wavetable targets: always
        { 32, 0.1f, 1 }, { 69, 0.1f, 1 }, { 70, 0.1f, 0 }, { 31, 0.1f, 0 },
        { blur, 0.5f, 1 }, { blur, 0.7f, 0 }, { blur, -0.5f, 0 }, { blur, 0.0000005f, 1 },
        { blur, 0.0f, 0 }, { blur, -0.2f, 1 },
    };
    for (const auto& s : steps)
    {
        p.setModDepth (1, s.target, s.depth);
        EXPECT_EQ (c.takeWakes(), s.wakes) << s.target << " " << s.depth;
    }

    // Bypass: wavetable targets always, blur when its audibility changes.
    p.setRouteBypassed (1, 40, true, nullptr);
    EXPECT_EQ (c.takeWakes(), 1);
    // Slot 1's blur depth is still -0.2 from the last step, so the bypass silences an audible
    // route and wakes once. Repeating it changes nothing.
    p.setRouteBypassed (1, blur, true, nullptr);
    EXPECT_EQ (c.takeWakes(), 1);
    p.setRouteBypassed (1, blur, true, nullptr);
    EXPECT_EQ (c.takeWakes(), 0);
    p.setRouteBypassed (1, 200, true, nullptr);
    EXPECT_EQ (c.takeWakes(), 0);
    p.setRouteBypassed (2, blur, true, nullptr); // no route: inaudible either way
    EXPECT_EQ (c.takeWakes(), 0);
}

TEST (ModRoutingState, RemapEditsAndTheirTree)
{
    Counted c;
    auto& p = *c.p;
    const int cutoff = modTargetIndexOf ("cutoff");
    fenkremaptime::Cfg cfg;
    cfg.timeOn = true;

    // Without an undo manager the tree is left to the caller.
    p.setRouteRemap (3, cutoff, rampText, cfg, nullptr);
    EXPECT_EQ (p.parameters.state.getChildWithName ("modRemaps").getNumChildren(), 0);
    EXPECT_EQ (c.takeWakes(), 0);

    p.undoManager.beginNewTransaction();
    // With an undo manager the edit writes the tree, and it writes all remaps: the cutoff record
    // made without one appears now too, hence two children.
    p.setRouteRemap (3, 40, rampText, {}, &p.undoManager);
    EXPECT_EQ (c.takeWakes(), 1);
    auto child = p.parameters.state.getChildWithName ("modRemaps");
    ASSERT_EQ (child.getNumChildren(), 2);
    EXPECT_EQ (child.getChild (0)["tgt"].toString(), "cutoff");
    EXPECT_EQ (child.getChild (1)["tgt"].toString(), "warp");

    // A route with TIME on but no VALUE curve still has its record.
    p.setRemapValueCurve (3, cutoff, "");
    // The save is called by hand here. The record must keep an empty "m" beside its TIME settings,
    // or the reload would lose that TIME is on.
    p.saveModRemapsToState (nullptr);
    child = p.parameters.state.getChildWithName ("modRemaps");
    ASSERT_EQ (child.getNumChildren(), 2);
    EXPECT_TRUE (child.getChild (0).hasProperty ("m"));
    EXPECT_EQ (child.getChild (0)["m"].toString(), "");
    EXPECT_EQ ((int) child.getChild (0)["tmode"], 1);

    // Reloading reproduces the routes' remaps.
    p.resetRouteRemap (3, 40);
    // The reset touched only the live remap and not the tree, so the load can bring the curve
    // back.
    p.loadModRemapsFromState();
    EXPECT_EQ (p.routeRemaps.valueCurveText (3, 40), rampText);
    EXPECT_TRUE (p.routeRemaps.timeSettings (3, cutoff).timeOn);

    p.clearRouteRemap (3, 40, nullptr);
    // Clearing updates the tree even with a null undo manager, unlike setRouteRemap: two records
    // become one.
    EXPECT_EQ (p.parameters.state.getChildWithName ("modRemaps").getNumChildren(), 1);
    p.clearTargetRemaps (cutoff);
    EXPECT_FALSE (p.routeRemaps.hasRecord (3, cutoff));
}
