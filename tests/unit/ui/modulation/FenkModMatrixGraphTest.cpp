// The MOD MATRIX graph model: view settings, wires from routings, labels and
// chips, the rebuild signature and the filter.
#include "FenkModMatrixTestSupport.h"

using namespace fenkmatrixtest;

namespace
{
using GraphModel = MatrixFixture;

// Each toggle is checked against its own state before the click, so the loop does not depend on
// which settings start on. It does leave every setting flipped once, and the second matrix at the
// end relies on that.
TEST_F (GraphModel, MissingSettingsGiveTheDefaultsAndEachToggleWritesItsKey)
{
    // Only these two settings start off. The animation, the depth arcs and the three layers start
    // on.
    EXPECT_FALSE (matrix.showEmpty);
    EXPECT_FALSE (matrix.textOnly);
    EXPECT_TRUE (matrix.animate && matrix.depthArcs && matrix.layerTargets && matrix.layerControl && matrix.layerSettings);
    EXPECT_FALSE (matrix.emptySlotsButton.getToggleState());
    EXPECT_TRUE (matrix.targetsLayerButton.getToggleState());

    const std::pair<juce::TextButton*, const char*> toggles[] = {
        { &matrix.emptySlotsButton, "modMatrixShowEmpty" },    { &matrix.animateButton, "modMatrixAnimate" },
        { &matrix.depthArcsButton, "modMatrixDepthArcs" },     { &matrix.textOnlyButton, "modMatrixTextOnly" },
        { &matrix.targetsLayerButton, "modMatrixLayerTargets" }, { &matrix.controlLayerButton, "modMatrixLayerControl" },
        { &matrix.settingsLayerButton, "modMatrixLayerSettings" },
    };
    for (const auto& [button, key] : toggles)
    {
        // This has to be read before the click, because it is both the value to invert and the
        // fallback for getBool. If the key were missing, the fallback would return the old state
        // and the check would fail.
        const bool before = button->getToggleState();
        button->triggerClick();
        // triggerClick only posts the click, so the message loop must run before the setting is
        // written.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        ASSERT_TRUE (processor.userSettings.containsKey (key)) << key;
        EXPECT_EQ (processor.userSettings.getBool (key, before), ! before) << key;
    }
    // A second matrix reads what the first one wrote.
    FenkModMatrix other;
    // No toggle is touched on this matrix. It shows showEmpty and textOnly as true (false before
    // the loop) and layerControl as false (true before), so the values can only come from the
    // stored settings.
    other.setContext (&processor, colours.data());
    EXPECT_TRUE (other.showEmpty);
    EXPECT_TRUE (other.textOnly);
    EXPECT_FALSE (other.layerControl);
}

// The two depths lie on either side of the limit: 0.0000005 is half a millionth and gives no wire,
// 0.00001 is ten millionths and gives one.
TEST_F (GraphModel, WiresNeedADepthOfAtLeastOneMillionth)
{
    const int cutoff = target ("cutoff");
    processor.setModDepth (0, cutoff, 0.0000005f);
    sync();
    EXPECT_EQ (wiresTo (cutoff), 0);

    processor.setModDepth (0, cutoff, 0.00001f);
    sync();
    ASSERT_EQ (wiresTo (cutoff), 1);
    const auto& w = matrix.wires[0];
    EXPECT_EQ (w.srcSlot, 0);
    EXPECT_EQ (w.target, cutoff);
    // The value -1 marks a field that does not apply. This wire ends at a target, so it has no
    // destination slot and no pad axis.
    EXPECT_EQ (w.dstSlot, -1);
    EXPECT_EQ (w.xyAxis, -1);
    // There is a node for each of the twelve slots although just one of them drives a wire. Other
    // tests rely on this when they index sourceNodes by slot number.
    EXPECT_EQ (matrix.sourceNodes.size(), 12u);
}

TEST_F (GraphModel, AnXyPadAxisGivesAWireAtDepthZeroAndAnUnassignedOneNone)
{
    activate (3, talven::sourceXyPad);
    const int pitch = target ("pitch");
    // Only axis 1 is assigned. The other axis stays unassigned, so the count of one wire below
    // also shows that it adds none.
    ASSERT_TRUE (processor.setXyPadTarget (3, 1, pitch));
    // A depth of zero would drop an ordinary routing, so the wire can only come from the axis
    // assignment.
    processor.setModDepth (3, pitch, 0.0f);
    sync();
    ASSERT_EQ (matrix.wires.size(), 1u);
    EXPECT_EQ (matrix.wires[0].xyAxis, 1);
    EXPECT_EQ (matrix.wires[0].srcSlot, 3);
    EXPECT_EQ (matrix.wires[0].target, pitch);
    // The axis is part of the lookup key. The same slot and target are found with axis 1 but not
    // with -1, which stands for an ordinary routing.
    EXPECT_EQ (matrix.findWire (3, 1, pitch), 0);
    EXPECT_EQ (matrix.findWire (3, -1, pitch), -1);
}

TEST_F (GraphModel, ARoutingToAnotherSlotsParameterIsAControlWire)
{
    activate (1, talven::sourceLfo);
    // Parameter ids count from one and slots from zero, so lfo2_rate belongs to slot 1, the slot
    // activated above.
    route (0, "lfo2_rate", 0.5f);
    sync();
    ASSERT_EQ (matrix.wires.size(), 1u);
    const auto& w = matrix.wires[0];
    EXPECT_EQ (w.target, -1);
    EXPECT_EQ (w.dstSlot, 1);
    EXPECT_EQ (w.paramLabel, "RATE");
    EXPECT_TRUE (w.isControlWire());
    // The routing is also listed on the node that receives it, with the driving slot's number and
    // colour.
    ASSERT_EQ (matrix.sourceNodes[1].inputs.size(), 1u);
    EXPECT_EQ (matrix.sourceNodes[1].inputs[0].fromSlot, 0);
    EXPECT_EQ (matrix.sourceNodes[1].inputs[0].label, "RATE");
    EXPECT_EQ (matrix.sourceNodes[1].inputs[0].colour, colours[0].getARGB());
    // A control wire makes no target node.
    EXPECT_TRUE (matrix.targetNodes.empty());
}

TEST_F (GraphModel, RenamingRebuildsButAShapeChangeAloneDoesNot)
{
    route (0, "cutoff", 0.5f);
    matrix.syncGraphWithRoutings();
    // This is a copy, so it keeps the old signature when the matrix rebuilds.
    const auto first = matrix.routingSignature;
    ASSERT_FALSE (first.empty());

    // The shape is not part of the signature, so the sync finds nothing changed and the node keeps
    // its old label.
    setParam (processor, "lfo1_shape", 2.0f);
    matrix.syncGraphWithRoutings();
    EXPECT_EQ (matrix.routingSignature, first);
    EXPECT_EQ (matrix.sourceNodes[0].label, "LFO - SINE");   // shown at the next rebuild

    // The name is part of the signature. The rebuild it causes also picks up the shape set
    // earlier, which is why the label turns from SINE to SAW here.
    processor.parameters.state.setProperty ("lfo1Name", "WOBBLE", nullptr);
    matrix.syncGraphWithRoutings();
    EXPECT_NE (matrix.routingSignature, first);
    EXPECT_EQ (matrix.sourceNodes[0].name, "WOBBLE");
    EXPECT_EQ (matrix.sourceNodes[0].label, "LFO - SAW");

    // A depth change rebuilds too (the depth is in the signature, x1000).
    const auto named = matrix.routingSignature;
    route (0, "cutoff", 0.25f);
    matrix.syncGraphWithRoutings();
    EXPECT_NE (matrix.routingSignature, named);
    EXPECT_FLOAT_EQ (matrix.wires[0].depth, 0.25f);
}

TEST_F (GraphModel, TheFilterPassesItsSectionAndModPassesControlWiresOnly)
{
    activate (1, talven::sourceLfo);
    route (0, "cutoff", 0.5f);
    route (0, "pitch", 0.5f);
    route (0, "lfo2_rate", 0.5f);
    sync();
    ASSERT_EQ (matrix.wires.size(), 3u);
    // The ids come from targetIndex, not from target, because target is -1 on a control wire. The
    // lambda leaves its last filter set on the matrix, so later steps have to set their own.
    const auto passing = [this] (const char* filter) {
        matrix.filter = filter;
        juce::StringArray ids;
        for (const auto& w : matrix.wires)
            if (matrix.wireMatchesFilter (w))
                ids.add (modTargetIdAt (w.targetIndex));
        return ids.joinIntoString (",");
    };
    EXPECT_EQ (passing (""), "cutoff,pitch,lfo2_rate");   // target order
    EXPECT_EQ (passing ("MOD"), "lfo2_rate");
    EXPECT_EQ (passing ("FILTER"), "cutoff");
    EXPECT_EQ (passing ("CONTROLS"), "pitch");
    EXPECT_EQ (passing ("POST"), "");

    // The auto layout builds target nodes only for what the filter passes.
    matrix.filter = "FILTER";
    // All three wires still exist. One node remains because the filter drops pitch, and a control
    // wire makes no target node.
    matrix.autoLayout();
    ASSERT_EQ (matrix.targetNodes.size(), 1u);
    EXPECT_EQ (matrix.targetNodes[0].group, "FILTER");
}

TEST_F (GraphModel, SourceLabelsNameTheKindAndItsMode)
{
    struct Case
    {
        int source;
        std::function<void (FenkAudioProcessor&, int)> setUp;
        const char* label;
    };
    // The cases run in order on the same slot of one processor, so what one case sets can still be
    // there for the next. The case that expects the default SINE therefore stands before the one
    // that changes the shape.
    const Case cases[] = {
        { talven::sourceLfo, [] (FenkAudioProcessor&, int) {}, "LFO - SINE" },
        { talven::sourceLfo, [] (FenkAudioProcessor& p, int) { setParam (p, "lfo2_shape", 9.0f); }, "LFO - ROSSLER" },
        { talven::sourceEnv,
          [] (FenkAudioProcessor& p, int s) {
              p.setEnvMode (s, 1);
              // The voice flag is written straight into the engine's slot: 1 gives VOICE in the
              // label, 0 gives GLOBAL.
              p.modEngine.slots[(size_t) s].perVoice = 1;
          },
          "ENV - ONE SHOT - VOICE" },
        { talven::sourceEnv,
          [] (FenkAudioProcessor& p, int s) {
              p.setEnvMode (s, 2);
              p.modEngine.slots[(size_t) s].perVoice = 0;
          },
          "ENV - LOOP - GLOBAL" },
        { talven::sourceStep, [] (FenkAudioProcessor& p, int s) { p.setStepCount (s, 16); }, "STEP - 16" },
        { talven::sourceFollow, [] (FenkAudioProcessor&, int) {}, "FOLLOW - PEAK" },
        { talven::sourceFollow, [] (FenkAudioProcessor& p, int s) { p.setFollowerDetector (s, 6); }, "FOLLOW - PITCH" },
        { talven::sourcePlay, [] (FenkAudioProcessor& p, int s) { p.setPlayOutput (s, 0); }, "PLAY TIMBRE A" },
        { talven::sourceContext, [] (FenkAudioProcessor& p, int s) { p.setContextSource (s, 3); }, "CONTEXT - MOD WHEEL" },
        { talven::sourceMacro, [] (FenkAudioProcessor&, int) {}, "MACRO" },
        { talven::sourceXyPad, [] (FenkAudioProcessor&, int) {}, "X/Y PAD" },
        { talven::sourcePachinko, [] (FenkAudioProcessor& p, int s) { p.setPachinkoVoicing (s, true); }, "PACHINKO - VOICE" },
    };
    for (const auto& c : cases)
    {
        activate (1, c.source);
        c.setUp (processor, 1);
        // The label is asked for by slot number, so the loop needs no sync and no look at the
        // nodes.
        EXPECT_EQ (matrix.modSourceLabel (1), c.label);
    }
}

TEST_F (GraphModel, ChipsShowTheSettingsThatDifferFromTheDefault)
{
    // Each call syncs first, so it sees the setting written just before it. Joining the texts
    // checks the order of the chips along with their content.
    const auto chipTexts = [this] (int slot) {
        sync();
        juce::StringArray texts;
        for (const auto& c : matrix.sourceNodes[(size_t) slot].chips)
            texts.add (c.text);
        return texts.joinIntoString ("|");
    };
    activate (1, talven::sourceLfo);
    processor.setModSyncMultSwitch (1, 1);   // STEP counts as the default of an LFO
    EXPECT_EQ (chipTexts (1), "");
    processor.setModSyncMultSwitch (1, 3);
    EXPECT_EQ (chipTexts (1), "SWITCH BAR");
    processor.setModMsegAnchor (1, 1);
    processor.setModSyncMultSet (1, 2);
    // The order of the chips is fixed: SWITCH was set first but comes last.
    EXPECT_EQ (chipTexts (1), "ANC NOTE-ON|MULT x1/8..x8|SWITCH BAR");
    // Without SYNC the range and switch chips are not in effect.
    EXPECT_TRUE (matrix.sourceNodes[1].chips[1].inactive);
    // Only the chips that need SYNC are marked. The anchor chip at index 0 stays in effect.
    EXPECT_TRUE (matrix.sourceNodes[1].chips[1].tooltip.contains ("Not in effect right now"));
    EXPECT_FALSE (matrix.sourceNodes[1].chips[0].inactive);

    // A STEP slot's default switch is STEP: 1 shows nothing, 2 (BEAT) a chip.
    activate (2, talven::sourceStep);
    processor.setModSyncMultSwitch (2, 1);
    EXPECT_EQ (chipTexts (2), "");
    processor.setModSyncMultSwitch (2, 2);
    EXPECT_EQ (chipTexts (2), "SWITCH BEAT");

    // An ENV node shows only TIME x10, even with clock settings stored.
    activate (4, talven::sourceEnv);
    processor.setModSyncMultSwitch (4, 3);
    processor.setModMsegAnchor (4, 2);
    EXPECT_EQ (chipTexts (4), "");
    setParam (processor, "lfo5_timex", 1.0f);
    EXPECT_EQ (chipTexts (4), "TIME x10");

    // An inactive slot shows none.
    processor.setModSlotActive (1, false, nullptr);
    // Slot 1 showed three chips earlier, and nothing has reset those settings since. Being
    // inactive is enough to hide them.
    EXPECT_EQ (chipTexts (1), "");
}

TEST_F (GraphModel, TagsListInputBTheFunctionAndTheProcessingStages)
{
    activate (1, talven::sourceLfo);
    // Input B needs both calls: the type selects a slot as its source, and the next line says
    // which one.
    processor.setInputBType (1, 1);
    processor.setInputBSlot (1, 0);
    processor.setSlotFunc (1, 7);
    processor.setModSlotProc (1, 0, 9);
    processor.setModSlotProc (1, 1, 1);
    // The x10 switch gets no tag of its own but is joined to the SCALE tag, so four tags are
    // expected and not five.
    setParam (processor, "lfo2_p1x10", 1.0f);
    sync();
    const auto& n = matrix.sourceNodes[1];
    ASSERT_EQ (n.tags.size(), 4u);
    EXPECT_EQ (n.tags[0], "IN B");
    EXPECT_EQ (n.tags[1], "MULT");
    EXPECT_EQ (n.tags[2], "SCALE x10");
    EXPECT_EQ (n.tags[3], "INVERT");
    // Input B shows up among the node's inputs as well as its tags, although no routing was made.
    ASSERT_FALSE (n.inputs.empty());
    EXPECT_EQ (n.inputs[0].label, "IN B");
    EXPECT_EQ (n.inputs[0].fromSlot, 0);
}

TEST_F (GraphModel, RemapBadgesSummariseTheWire)
{
    // The wire is filled in by hand and never added to the matrix, so each step changes just the
    // fields that it tests.
    MmWire w;
    w.srcSlot = 2;
    EXPECT_EQ (matrix.remapBadgeOf (w).mode, 'N');
    w.valueRemap = true;
    EXPECT_EQ (matrix.remapBadgeOf (w).mode, 'V');
    w.timeSource = 2;   // ignored without time remap
    EXPECT_FALSE (matrix.remapBadgeOf (w).hasTimeSource);
    w.timeRemap = true;
    // valueRemap is still set here, yet the mode is T: time wins over value until remapBoth turns
    // it into B. The time source counts as the wire's own because timeSource and srcSlot are both
    // 2.
    auto b = matrix.remapBadgeOf (w);
    EXPECT_EQ (b.mode, 'T');
    EXPECT_TRUE (b.hasTimeSource && b.timeSourceIsSelf);
    EXPECT_FALSE (b.externalTimeSource);
    w.remapBoth = true;
    // Slot 5 differs from srcSlot 2, so the time source is now external.
    w.timeSource = 5;
    w.timeSourceInactive = true;
    w.retrig = w.retrigFirstKey = true;
    b = matrix.remapBadgeOf (w);
    EXPECT_EQ (b.mode, 'B');
    EXPECT_TRUE (b.externalTimeSource && b.timeSourceInactive && b.firstKeyRetrig);
    // An inactive time source does not dim the badge. Only gatedOff does, as the next step shows.
    EXPECT_FALSE (b.dimmed);
    w.gatedOff = true;
    EXPECT_TRUE (matrix.remapBadgeOf (w).dimmed);
}
} // namespace
