/*
 * Takes parameter curves, MSEG curves, X/Y pads and envelope shapes from a setter or a hand-made
 * child tree into the live data and back into the state. Each kind has its own child tree with a
 * load and a save method, and a load has to clear or reset what its tree does not mention. MSEG
 * tables are also shared between two threads. acquireAudioMsegTables, called at the start of a
 * block, fixes the tables that audioMsegTable returns until the next call, while edits publish
 * newer ones through activeMsegTable.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "modulation/FenkMsegModel.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"

namespace
{
const juce::String rampText = "N 0.0000,0.0000 1.0000,1.0000 | 0.0000 | 1";
// The middle node puts 0.2 at position 0.5. The round-trip test relies on it when it reads the
// rendered table near its middle.
const juce::String dipText = "N 0.0000,1.0000 0.5000,0.2000 1.0000,1.0000 | 0.0000 0.0000 | 1 1";

// The same characters as rampText. As a parameter curve it changes nothing, so the curve bank
// stores no curve for it.
juce::String identityText()
{
    return "N 0.0000,0.0000 1.0000,1.0000 | 0.0000 | 1";
}

// The child must not belong to another tree, as a ValueTree has one parent at most; pass a copy if
// it does.
void replaceChild (juce::ValueTree& state, juce::ValueTree child)
{
    state.removeChild (state.getChildWithName (child.getType()), nullptr);
    state.appendChild (child, nullptr);
}

// Children are appended in list order, which matters where a later entry has to win over an
// earlier one.
juce::ValueTree child (const char* type, std::initializer_list<juce::ValueTree> children)
{
    juce::ValueTree c (type);
    for (const auto& k : children)
        c.appendChild (k, nullptr);
    return c;
}

// Values are vars, so a test can give numbers, flags or text such as "nan", and can leave a
// property out by not listing it.
juce::ValueTree node (const char* type, std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree n (type);
    for (const auto& [key, value] : properties)
        n.setProperty (key, value, nullptr);
    return n;
}
} // namespace

TEST (ModShapeState, ParamCurvesChildExistsOnlyWhileSomeCurveExists)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    auto& state = p->parameters.state;
    EXPECT_FALSE (state.getChildWithName ("paramCurves").isValid());

    EXPECT_TRUE (p->setParamCurveAndSave ("cutoff", dipText, 1));
    auto curves = state.getChildWithName ("paramCurves");
    ASSERT_TRUE (curves.isValid());
    ASSERT_EQ (curves.getNumChildren(), 1);
    EXPECT_EQ (curves.getChild (0)["id"].toString(), "cutoff");
    EXPECT_EQ (curves.getChild (0)["m"].toString(), dipText);
    EXPECT_EQ ((int) curves.getChild (0)["t"], 1);

    EXPECT_TRUE (p->setParamCurveAndSave ("resonance", dipText, 0));
    // A flag of 0 is stored by leaving "t" out, so a reader has to take a missing "t" as 0.
    EXPECT_FALSE (state.getChildWithName ("paramCurves").getChild (1).hasProperty ("t"));

    // The identity removes the curve and still counts as done.
    EXPECT_TRUE (p->setParamCurveAndSave ("cutoff", identityText(), 0));
    EXPECT_TRUE (p->curveBank.getCurveText ("cutoff").isEmpty());
    EXPECT_EQ (state.getChildWithName ("paramCurves").getNumChildren(), 1);

    // This was the last curve, so the whole child goes and not just its entry.
    EXPECT_TRUE (p->setParamCurveAndSave ("resonance", "", 0));
    EXPECT_FALSE (state.getChildWithName ("paramCurves").isValid());

    // Not a curve parameter: false and no tree.
    EXPECT_FALSE (p->setParamCurveAndSave ("no_such_param", dipText, 0));
    EXPECT_FALSE (state.getChildWithName ("paramCurves").isValid());
}

TEST (ModShapeState, LoadingTheSameCurvesTakesNoSlot)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    // setParamCurve changes only the curve bank; both curves reach the tree with the one save
    // below.
    ASSERT_TRUE (p->setParamCurve ("cutoff", dipText, 1));
    ASSERT_TRUE (p->setParamCurve ("drive", dipText, 0));
    p->saveParamCurvesToState (nullptr);

    // The load has to compare text and flag with what the bank already holds. Taking an equal
    // curve again would raise this count.
    const int changes = p->curveBank.getChangeCount();
    p->loadParamCurvesFromState();
    EXPECT_EQ (p->curveBank.getChangeCount(), changes);

    // A changed flag re-takes that curve only; an absent one goes; a
    // duplicate ID takes the later entry; entries without text are ignored.
    replaceChild (p->parameters.state, child ("paramCurves", {
        node ("r", { { "id", "cutoff" }, { "m", dipText } }),
        node ("r", { { "id", "bright" }, { "m", rampText } }),
        node ("r", { { "id", "bright" }, { "m", dipText }, { "t", 1 } }),
        node ("r", { { "id", "gain" }, { "m", "" } }),
        node ("r", { { "id", "" }, { "m", dipText } }),
    }));
    p->loadParamCurvesFromState();
    EXPECT_FALSE (p->curveBank.modThroughCurveOf ("cutoff"));
    EXPECT_EQ (p->curveBank.getCurveText ("bright"), dipText);
    EXPECT_TRUE (p->curveBank.modThroughCurveOf ("bright"));
    EXPECT_TRUE (p->curveBank.getCurveText ("drive").isEmpty());
    // cutoff stays with its flag cleared, bright is new, drive was not listed, and gain has no
    // text. The IDs come in alphabetical order, although cutoff stands first in the tree.
    EXPECT_EQ (p->curveBank.getCurvedParamIds(), juce::StringArray ({ "bright", "cutoff" }));

    p->parameters.state.removeChild (p->parameters.state.getChildWithName ("paramCurves"), nullptr);
    p->loadParamCurvesFromState();
    EXPECT_EQ (p->curveBank.getCurvesInUse(), 0);
}

TEST (ModShapeState, EditsNeverRewriteTheTableTheAudioThreadPlays)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    auto& shapes = p->modShapes;

    // The block took the ramp; two edits then land before the block ends.
    shapes.acquireAudioMsegTables();
    const auto* playing = &shapes.audioMsegTable (4);
    // A copy of the contents is needed beside the pointer: the address could stay the same while
    // an edit wrote over the points.
    const std::vector<float> playedPoints (playing->points, playing->points + FenkMsegTable::size);
    p->setModMsegText (4, defaultMsegText(), nullptr);
    p->setModMsegText (4, builtinMsegText (0), nullptr);
    p->setModMsegText (4, defaultMsegText(), nullptr);
    EXPECT_EQ (&shapes.audioMsegTable (4), playing);
    // With only two buffers, the second edit would have come back to the one being played. Address
    // and contents must both survive every edit made inside the block.
    EXPECT_TRUE (std::equal (playedPoints.begin(), playedPoints.end(), playing->points));
    EXPECT_NE (&shapes.activeMsegTable (4), playing);

    // The next block plays the newest table.
    shapes.acquireAudioMsegTables();
    EXPECT_EQ (&shapes.audioMsegTable (4), &shapes.activeMsegTable (4));
    EXPECT_FLOAT_EQ (shapes.audioMsegTable (4).loopStart, 0.1f);
    // Empty text takes the curve away, which the checks below see as a plain ramp.
    p->setModMsegText (4, "", nullptr);

    // No text: the ramp 0..1 over the whole cycle.
    const auto& ramp = shapes.activeMsegTable (4);
    EXPECT_FLOAT_EQ (ramp.points[0], 0.0f);
    EXPECT_NEAR (ramp.points[2047], 1.0f, 1e-6f);
    // Point i of the ramp is i / 2047, so both ends are reached exactly and index 1024 gives about
    // 0.50024.
    EXPECT_NEAR (ramp.points[1024], 1024.0f / 2047.0f, 1e-5f);
    EXPECT_FLOAT_EQ (ramp.loopStart, 0.0f);
    EXPECT_FLOAT_EQ (ramp.loopEnd, 1.0f);

    // A text renders into the buffer the audio thread is not reading.
    const auto* before = &shapes.activeMsegTable (4);
    p->setModMsegText (4, defaultMsegText(), nullptr);
    const auto& t = shapes.activeMsegTable (4);
    EXPECT_NE (&t, before);
    EXPECT_NEAR (t.points[0], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ (t.loopStart, 0.1f);
    EXPECT_FLOAT_EQ (t.loopEnd, 0.5f);
    for (const float v : t.points)
        ASSERT_TRUE (v >= 0.0f && v <= 1.0f);
    EXPECT_FALSE (p->parameters.state.getChildWithName ("modMsegs").isValid()); // null undo manager: not saved

    // Text that cannot be read falls back to the ramp, as empty text does, and leaves no
    // half-built table behind.
    p->setModMsegText (4, "garbage", &p->undoManager);
    EXPECT_NEAR (shapes.activeMsegTable (4).points[2047], 1.0f, 1e-6f);
    p->setModMsegText (12, rampText, nullptr); // ignored
}

// An audio thread that takes the tables per block while the editor keeps
// rewriting the curve must only ever play whole tables.
TEST (ModShapeState, ConcurrentEditsNeverTearThePlayingTable)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    auto& shapes = p->modShapes;
    // Renders a text and copies the table it gives. This has to happen before the audio thread
    // starts, because the copies are the complete list of contents that thread may see.
    const auto rendered = [&] (const juce::String& text)
    {
        p->setModMsegText (2, text, nullptr);
        const auto& t = shapes.activeMsegTable (2);
        return std::vector<float> (t.points, t.points + FenkMsegTable::size);
    };
    const juce::String texts[] = { juce::String(), defaultMsegText(), builtinMsegText (0) };
    const std::vector<std::vector<float>> tables { rendered (texts[0]), rendered (texts[1]), rendered (texts[2]) };
    // If two tables in a row were equal, a mixture of them would pass for a whole one and the test
    // would prove nothing.
    ASSERT_NE (tables[0], tables[1]);
    ASSERT_NE (tables[1], tables[2]);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, torn { 0 };
    std::thread audio ([&]
    {
        std::vector<float> seen ((size_t) FenkMsegTable::size);
        while (! stop.load())
        {
            // From here to the next acquire by this thread, t must stay unchanged, however many
            // edits arrive.
            shapes.acquireAudioMsegTables();
            const auto& t = shapes.audioMsegTable (2);
            // Read the table at the start and at the end of a block of a few
            // hundred microseconds, as the block's voices do.
            std::copy (t.points, t.points + FenkMsegTable::size, seen.begin());
            // The pause leaves the editing thread time for further edits while this block still
            // holds its table.
            std::this_thread::sleep_for (std::chrono::microseconds (300));
            // Two different failures count as torn: points that changed during the block, and a
            // first copy that matches none of the three tables because it was taken during a
            // write.
            const bool same = std::equal (seen.begin(), seen.end(), t.points);
            if (! same || std::find (tables.begin(), tables.end(), seen) == tables.end())
                torn.fetch_add (1);
            blocks.fetch_add (1);
        }
    });
    // Runs for at least 400 edits and until 200 blocks have passed, so that a slow start of the
    // audio thread cannot end the test before the two have overlapped.
    for (int i = 0; i < 400 || blocks.load() < 200; ++i)
        p->setModMsegText (2, texts[i % 3], nullptr);
    // stop has to be set before the join, or the loop would not end; after the join the torn count
    // is final.
    stop = true;
    audio.join();
    EXPECT_EQ (torn.load(), 0);
}

TEST (ModShapeState, MsegTreeRoundTripAndBadEntries)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    p->setModMsegText (0, dipText, nullptr);
    p->setModMsegText (7, defaultMsegText(), nullptr);
    // The edits passed no undo manager and left the tree alone, so it is this save that writes it.
    // Slots without text get no child, which makes slot 7 the second one.
    p->saveModMsegsToState (nullptr);
    auto msegs = p->parameters.state.getChildWithName ("modMsegs");
    ASSERT_EQ (msegs.getNumChildren(), 2);
    EXPECT_EQ ((int) msegs.getChild (1)["lfo"], 7);
    EXPECT_EQ (msegs.getChild (1)["model"].toString(), defaultMsegText());

    // msegs refers to the child inside the state, so appending here changes what the load will
    // read. Slot 12 is out of range and slot 3 has no text; both entries must be passed over.
    msegs.appendChild (node ("m", { { "lfo", 12 }, { "model", dipText } }), nullptr);
    msegs.appendChild (node ("m", { { "lfo", 3 }, { "model", "" } }), nullptr);
    // Set only in the live data. The load finds no entry for slot 5 and has to empty it.
    p->setModMsegText (5, dipText, nullptr);

    p->loadModMsegsFromState();
    EXPECT_EQ (p->modShapes.msegText[0], dipText);
    EXPECT_EQ (p->modShapes.msegText[7], defaultMsegText());
    EXPECT_TRUE (p->modShapes.msegText[3].isEmpty());
    EXPECT_TRUE (p->modShapes.msegText[5].isEmpty());
    EXPECT_NEAR (p->modShapes.activeMsegTable (5).points[2047], 1.0f, 1e-6f);
    // Index 1024 lies at 1024 / 2047, just past the node at 0.5, hence the tolerance.
    EXPECT_NEAR (p->modShapes.activeMsegTable (0).points[1024], 0.2f, 0.01f);
}

TEST (ModShapeState, XyPadsLoadClampedAndDropFilterTwoEdgesWhileItIsOff)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    int wakes = 0;
    p->wavetable.requestRegeneration = [&wakes] { ++wakes; };

    // Slot 2 mixes good and bad values: 1.5 and -0.25 clamp to 1 and 0, "no_such" leaves its edge
    // unassigned, and "f2_cutoff" depends on filter2Active. Slot 12 is skipped, and the NaN in
    // slot 4 becomes the centre, 0.5.
    const auto pads = child ("modXyPads", {
        node ("p", { { "slot", 2 }, { "padx", 1.5 }, { "pady", -0.25 },
                     { "e0", "cutoff" }, { "p0", false }, { "e1", "no_such" }, { "e2", "f2_cutoff" }, { "p2", false } }),
        node ("p", { { "slot", 12 }, { "padx", 0.1 } }),
        node ("p", { { "slot", 4 }, { "padx", "nan" } }),
    });
    replaceChild (p->parameters.state, pads);
    p->loadModXyPadsFromState();
    EXPECT_EQ (wakes, 1);

    // A reference, so the checks after the later loads see the new values.
    const auto& s = p->modShapes;
    EXPECT_FLOAT_EQ (s.xyPadX[2], 1.0f);
    EXPECT_FLOAT_EQ (s.xyPadY[2], 0.0f);
    EXPECT_EQ (s.xyPadTargets[2][0], modTargetIndexOf ("cutoff"));
    EXPECT_FALSE (s.xyPadEdgePositive[2][0]);
    EXPECT_EQ (s.xyPadTargets[2][1], -1);
    EXPECT_EQ (s.xyPadTargets[2][2], -1);
    // The dropped edge loses its sign too: "p2" is false in the tree, but an edge without a target
    // reads as positive.
    EXPECT_TRUE (s.xyPadEdgePositive[2][2]);
    EXPECT_EQ (s.xyPadTargets[2][3], -1);
    EXPECT_FLOAT_EQ (s.xyPadX[4], 0.5f);

    // Only the flag changes. The load did not write the dropped edge back, so the tree still has
    // "f2_cutoff" and a second load can assign it.
    p->parameters.state.setProperty ("filter2Active", true, nullptr);
    p->loadModXyPadsFromState();
    EXPECT_EQ (s.xyPadTargets[2][2], modTargetIndexOf ("f2_cutoff"));
    EXPECT_FALSE (s.xyPadEdgePositive[2][2]);

    // Written only for X/Y PAD slots; read back for any slot.
    p->modEngine.slots[2].sourceType = talven::sourceXyPad;
    p->saveModXyPadsToState (nullptr);
    const auto written = p->parameters.state.getChildWithName ("modXyPads");
    // Slot 4 had an entry in the tree that was loaded, but the save rebuilds the child from slots
    // whose source is a pad, and only slot 2 is one here.
    ASSERT_EQ (written.getNumChildren(), 1);
    const auto pad = written.getChild (0);
    EXPECT_EQ ((int) pad["slot"], 2);
    EXPECT_EQ (pad["e0"].toString(), "cutoff");
    // An edge without a target is written as empty text, so the property is there in any case.
    EXPECT_EQ (pad["e1"].toString(), "");
    EXPECT_EQ (pad["e2"].toString(), "f2_cutoff");
    // The order of the properties is part of the check: the slot first, then the edges from index
    // 3, each name followed by its sign.
    EXPECT_EQ (pad.getPropertyName (0).toString(), "slot");
    EXPECT_EQ (pad.getPropertyName (3).toString(), "e0");
    EXPECT_EQ (pad.getPropertyName (4).toString(), "p0");

    // Without the child: centred pads without edges, no wake.
    p->parameters.state.removeChild (written, nullptr);
    wakes = 0;
    p->loadModXyPadsFromState();
    EXPECT_EQ (wakes, 0);
    EXPECT_FLOAT_EQ (s.xyPadX[2], 0.5f);
    EXPECT_EQ (s.xyPadTargets[2][0], -1);
}

TEST (ModShapeState, EnvelopeShapesAlwaysWriteFifteenChildren)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    p->saveModEnvShapesToState (nullptr);
    auto shapes = p->parameters.state.getChildWithName ("modEnvShapes");
    // Three fixed envelopes and twelve numbered ones make 15, so "mod" number n stands at index 3
    // + n: mod0 at 3 and mod11 at 14. They are written even when nothing was changed.
    ASSERT_EQ (shapes.getNumChildren(), 15);
    EXPECT_EQ (shapes.getChild (0).getType().toString(), "amp");
    EXPECT_EQ (shapes.getChild (2).getType().toString(), "filter2");
    EXPECT_EQ (shapes.getChild (3).getType().toString(), "mod0");
    EXPECT_EQ (shapes.getChild (14).getType().toString(), "mod11");
    EXPECT_EQ ((int) shapes.getChild (5)["t1"], 1);

    replaceChild (p->parameters.state, child ("modEnvShapes", {
        node ("amp", { { "t0", 3 }, { "b1", -3.0 }, { "b2", 0.25 } }),
        node ("mod4", { { "t2", 99 }, { "b0", "nan" } }),
    }));
    // Changed by hand and not listed in the tree above, so the load has to bring it back to the
    // default shape.
    p->modShapes.filter2Env.bends[0] = 0.7f;
    p->loadModEnvShapesFromState();
    const auto& m = p->modShapes;
    EXPECT_EQ (m.ampEnv.curveTypes[0], 3);
    // "t1" is missing from the entry, so it takes the default type 1 and not 0.
    EXPECT_EQ (m.ampEnv.curveTypes[1], 1);
    EXPECT_FLOAT_EQ (m.ampEnv.bends[1], -1.0f);
    EXPECT_FLOAT_EQ (m.ampEnv.bends[2], 0.25f);
    EXPECT_EQ (m.filter2Env, FenkEnvShape());
    // 99 is clamped to 4, the highest type, and not replaced by the default.
    EXPECT_EQ (m.modEnv[4].curveTypes[2], 4);
    EXPECT_FLOAT_EQ (m.modEnv[4].bends[0], 0.0f);

    p->saveModEnvShapesToState (nullptr);
    auto again = std::make_unique<FenkAudioProcessor>();
    // The child still belongs to the first processor's state, so the second one needs a copy of
    // its own.
    replaceChild (again->parameters.state, p->parameters.state.getChildWithName ("modEnvShapes").createCopy());
    again->loadModEnvShapesFromState();
    // Comparing through envelope(i) covers the whole set, including envelopes that kept their
    // defaults.
    for (int i = 0; i < FenkModShapes::envelopeCount; ++i)
        EXPECT_EQ (again->modShapes.envelope (i), m.envelope (i)) << i;
}
