/*
 * Drives FILTER 2 through its life on a processor made afresh in each test: switching its flags,
 * adding, removing, resetting, copying from or to the first filter, and its share of the latency.
 * A section switch lives twice, as an atomic flag and as a property of the state tree, and the
 * tests read both. An undo brings back the property; the flag follows once reloadEngineFromState
 * has run. Tests that count gestures attach their counter after the setup edits, so that it sees
 * just the call under test.
 */
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "support/FenkProcessorTestUtils.h"

#include <functional>
#include <memory>
#include <set>

namespace
{
using fenktest::setPlain;

// Any curve that is stored as a non-empty text would do: the removal test asks only whether the
// text for the slot and target is still there.
const juce::String rampCurve = "N 0.0000,0.0000 1.0000,1.0000 | 0.0000 | 1";
// Indices of modulation targets, used both for the depth table and for the XY pad edges.
// cutoffTarget lies outside FILTER 2 and is the one that has to survive a removal.
constexpr int f2Cutoff = 484, f2ResoMix = 560, cutoffTarget = 1;

// Counts the host gestures per parameter ID.
struct GestureCounter : juce::AudioProcessorListener
{
    // The counter listens for as long as it lives and its destructor still uses the processor, so
    // declare it after the processor: locals are destroyed in reverse order.
    explicit GestureCounter (FenkAudioProcessor& p) : processor (p) { p.addListener (this); }
    ~GestureCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // The set keeps an ID once however often its gesture begins, so it tells which parameters were
    // touched, not how many times.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]))
            begun.insert (param->getParameterID());
    }

    FenkAudioProcessor& processor;
    std::set<juce::String> begun;
};

// Gives the value in the parameter's own units. An unknown ID gives -1.0e9, far from all expected
// values, so a mistyped ID fails the comparison instead of crashing.
float plain (FenkAudioProcessor& p, const char* id)
{
    auto* param = p.parameters.getParameter (id);
    return param != nullptr ? param->convertFrom0to1 (param->getValue()) : -1.0e9f;
}

// A missing property reads as false, so a false result does not tell "never set" from "set to
// off".
bool property (FenkAudioProcessor& p, const char* key)
{
    return (bool) p.parameters.state.getProperty (key, false);
}
} // namespace

//==============================================================================
TEST (Filter2Section, FlagSettersStoreTheFlagAndAnUndoableProperty)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    struct Case
    {
        const char* key;
        std::function<void (bool, juce::UndoManager*)> set;
        // A reference into the processor, so each load sees the flag as it is at that moment and
        // not as it was when the table was built.
        const std::atomic<bool>& flag;
    };
    const Case cases[] = {
        { "filter2Bypass", [&] (bool b, juce::UndoManager* u) { p->setFilter2Bypass (b, u); }, p->sectionFlags.filter2Bypassed },
        { "filter1Bypass", [&] (bool b, juce::UndoManager* u) { p->setFilter1Bypass (b, u); }, p->sectionFlags.filter1Bypassed },
        { "filterBypass", [&] (bool b, juce::UndoManager* u) { p->setFilterBypass (b, u); }, p->sectionFlags.filterBypassed },
        { "fmBypass", [&] (bool b, juce::UndoManager* u) { p->setFmBypass (b, u); }, p->sectionFlags.fmBypassed },
        { "ampEnvBypass", [&] (bool b, juce::UndoManager* u) { p->setAmpEnvBypass (b, u); }, p->sectionFlags.ampEnvBypassed },
        { "filter2Active", [&] (bool b, juce::UndoManager* u) { p->setFilter2Active (b, u); }, p->filter2ActiveFlag },
    };
    for (const auto& c : cases)
    {
        // With the history empty, the undo below can take back nothing but this case's own switch.
        p->undoManager.clearUndoHistory();
        p->undoManager.beginNewTransaction ("switch");
        c.set (true, &p->undoManager);
        EXPECT_TRUE (c.flag.load()) << c.key;
        EXPECT_TRUE (property (*p, c.key)) << c.key;

        // The undo restores the property; reloading the engine from the
        // state brings the flag back with it.
        ASSERT_TRUE (p->undoManager.undo()) << c.key;
        EXPECT_FALSE (property (*p, c.key)) << c.key;
        p->reloadEngineFromState();
        EXPECT_FALSE (c.flag.load()) << c.key;

        // Without an undo manager nothing is recorded.
        p->undoManager.clearUndoHistory();
        c.set (true, nullptr);
        EXPECT_TRUE (property (*p, c.key)) << c.key;
        EXPECT_FALSE (p->undoManager.canUndo()) << c.key;
        // Switches the section off again, so that the next case does not run with this one still
        // on.
        c.set (false, nullptr);
    }
}

TEST (Filter2Section, AddFilter2StartsFromDefaultsOnce)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    // Leftovers in the absent filter's parameters, bypass and envelope shape: the add has to
    // replace them all. The bypass is set without an undo manager, so it stays outside the
    // transaction and is the value the undo must return to.
    setPlain (*p, "f2_cutoff", 0.2f);
    setPlain (*p, "filt2route", 1.0f);
    p->setFilter2Bypass (true, nullptr);
    p->modShapes.filter2Env.curveTypes = { 3, 3, 3 };
    p->modShapes.filter2Env.bends = { 0.5f, 0.5f, 0.5f };

    p->undoManager.beginNewTransaction ("Add FILTER 2");
    p->addFilter2();
    EXPECT_TRUE (p->filter2ActiveFlag.load());
    EXPECT_TRUE (property (*p, "filter2Active"));
    EXPECT_FALSE (p->sectionFlags.filter2Bypassed.load());
    EXPECT_FALSE (property (*p, "filter2Bypass"));
    EXPECT_FLOAT_EQ (plain (*p, "f2_cutoff"), 1.0f);
    EXPECT_FLOAT_EQ (plain (*p, "filt2route"), 0.0f);
    EXPECT_EQ (p->modShapes.filter2Env.curveTypes, (FenkEnvShape::CurveTypes { 1, 1, 1 }));
    EXPECT_EQ (p->modShapes.filter2Env.bends, (FenkEnvShape::Bends { 0.0f, 0.0f, 0.0f }));

    // A second add changes nothing.
    setPlain (*p, "f2_cutoff", 0.4f);
    p->addFilter2();
    EXPECT_NEAR (plain (*p, "f2_cutoff"), 0.4f, 1.0e-4f);

    // One undo takes the whole add back.
    p->undoManager.beginNewTransaction ("edit");
    // Nothing is performed under the new "edit" name, so the undo reaches the add itself.
    ASSERT_TRUE (p->undoManager.undo());
    EXPECT_FALSE (property (*p, "filter2Active"));
    EXPECT_TRUE (property (*p, "filter2Bypass"));
    p->reloadEngineFromState();
    EXPECT_FALSE (p->filter2ActiveFlag.load());
    EXPECT_TRUE (p->sectionFlags.filter2Bypassed.load());
}

TEST (Filter2Section, RemoveFilter2ClearsItsRoutesAndPadEdges)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    p->addFilter2();
    setPlain (*p, "f2_resonance", 0.8f);
    p->setFilter2Bypass (true, nullptr);

    // Slot 3 -> f2_cutoff: depth 0 but a value remap; slot 0 -> a RESO
    // target of FILTER 2 (not a routing target of the section).
    p->setRemapValueCurve (3, f2Cutoff, rampCurve);
    p->setModDepth (0, f2ResoMix, 0.5f);
    p->setModDepth (1, f2Cutoff + 1, -0.3f);
    p->modShapes.xyPadTargets[1][2] = f2ResoMix;
    p->modShapes.xyPadEdgePositive[1][2] = false;
    p->modShapes.xyPadTargets[2][0] = cutoffTarget;
    // Writes the remaps and routings into the tree, so that there are stored records to count
    // before the removal and fewer to find after it.
    p->saveModRemapsToState (nullptr);
    p->saveModRoutingsToState (nullptr);
    ASSERT_TRUE (p->routeRemaps.valueCurveText (3, f2Cutoff).isNotEmpty());
    const int remapRecords = p->parameters.state.getChildWithName ("modRemaps").getNumChildren();
    ASSERT_GT (remapRecords, 0);

    // The state says FILTER 2 is on although the flag is clear: the removal
    // still runs.
    p->filter2ActiveFlag = false;
    ASSERT_TRUE (p->isFilter2Active());
    p->undoManager.beginNewTransaction ("Remove FILTER 2");
    p->removeFilter2();

    EXPECT_FALSE (p->filter2ActiveFlag.load());
    EXPECT_FALSE (property (*p, "filter2Active"));
    EXPECT_FALSE (p->sectionFlags.filter2Bypassed.load());
    EXPECT_FLOAT_EQ (plain (*p, "f2_resonance"), 0.0f);
    EXPECT_TRUE (p->routeRemaps.valueCurveText (3, f2Cutoff).isEmpty());
    EXPECT_LT (p->parameters.state.getChildWithName ("modRemaps").getNumChildren(), remapRecords);
    EXPECT_FLOAT_EQ (p->modEngine.depth[1][(size_t) f2Cutoff + 1], 0.0f);
    // The depth into this target stays at 0.5, while the pad edge to the same target is cleared
    // below.
    EXPECT_FLOAT_EQ (p->modEngine.depth[0][(size_t) f2ResoMix], 0.5f);
    EXPECT_EQ (p->modShapes.xyPadTargets[1][2], -1);
    // A cleared edge also gets its direction back: false before the removal, true along with the
    // target -1.
    EXPECT_TRUE (p->modShapes.xyPadEdgePositive[1][2]);
    EXPECT_EQ (p->modShapes.xyPadTargets[2][0], cutoffTarget);

    // With FILTER 2 absent a second removal does nothing.
    p->undoManager.clearUndoHistory();
    p->undoManager.beginNewTransaction ("Remove FILTER 2");
    p->removeFilter2();
    EXPECT_FALSE (p->undoManager.canUndo());
}

TEST (Filter2Section, ResetGesturesOnlyTheChangedParameters)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    setPlain (*p, "f2_cutoff", 0.2f);
    setPlain (*p, "f2_filtreso_gain", 6.0f);
    GestureCounter gestures (*p);
    p->resetFilter2Params (nullptr);
    // The sets must be equal, so a gesture on a parameter that already had its default would fail
    // here.
    EXPECT_EQ (gestures.begun, (std::set<juce::String> { "f2_cutoff", "f2_filtreso_gain" }));
    EXPECT_FLOAT_EQ (plain (*p, "f2_filtreso_gain"), 0.0f);
}

TEST (Filter2Section, CopyFilterSettingsBetweenTheFilters)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    setPlain (*p, "filttype", 4.0f);
    setPlain (*p, "cutoff", 0.3f);
    setPlain (*p, "fattack", 1.25f);
    setPlain (*p, "filtreso_modes", 9.0f);
    // All three types and bends differ from the 1 and 0 an added FILTER 2 starts with, so a shape
    // that was not copied shows.
    p->modShapes.filterEnv.curveTypes = { 2, 3, 4 };
    p->modShapes.filterEnv.bends = { 1.0f, -0.5f, 0.25f };

    // Without FILTER 2 nothing is copied.
    p->copyFilterSettings (0, 1);
    EXPECT_FLOAT_EQ (plain (*p, "f2_cutoff"), 1.0f);

    p->addFilter2();
    GestureCounter gestures (*p);
    // The source comes first, then the destination: 0 is the first filter, 1 is FILTER 2.
    p->copyFilterSettings (0, 1);
    EXPECT_FLOAT_EQ (plain (*p, "f2_filttype"), 4.0f);
    EXPECT_NEAR (plain (*p, "f2_cutoff"), 0.3f, 1.0e-4f);
    EXPECT_NEAR (plain (*p, "f2_fattack"), 1.25f, 1.0e-3f);
    EXPECT_FLOAT_EQ (plain (*p, "f2_filtreso_modes"), 9.0f);
    EXPECT_EQ (p->modShapes.filter2Env.curveTypes, (FenkEnvShape::CurveTypes { 2, 3, 4 }));
    EXPECT_FLOAT_EQ (p->modShapes.filter2Env.bends[0], 1.0f);
    // All 24 keys get a gesture, the equal ones too; "filt2route" is no
    // filter key.
    EXPECT_EQ (gestures.begun.size(), 24u);
    EXPECT_EQ (gestures.begun.count ("f2_resonance"), 1u);
    EXPECT_EQ (gestures.begun.count ("filt2route"), 0u);

    // Back the other way, and the calls that do nothing.
    setPlain (*p, "f2_resonance", 0.6f);
    p->copyFilterSettings (1, 0);
    EXPECT_NEAR (plain (*p, "resonance"), 0.6f, 1.0e-4f);
    // Moves the source away from the copied 0.6, so that another copy from FILTER 2 into the first
    // filter would show as 0.1.
    setPlain (*p, "f2_resonance", 0.1f);
    p->copyFilterSettings (1, 1);
    p->copyFilterSettings (2, 0);
    p->copyFilterSettings (-1, 1);
    EXPECT_NEAR (plain (*p, "resonance"), 0.6f, 1.0e-4f);
}

TEST (Filter2Section, Filter2LatencyCountsOnlyWhileActive)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    setPlain (*p, "f2_filttype", 4.0f); // LADDER
    EXPECT_EQ (p->oversamplingLatency (1), 0);
    p->setFilter2Active (true, nullptr);
    EXPECT_EQ (p->oversamplingLatency (1), 31);
    p->removeFilter2 (nullptr);
    EXPECT_EQ (p->oversamplingLatency (1), 0);
    // The add resets the type, so the LADDER set before the removal does not come back with its
    // 31.
    p->addFilter2(); // defaults: LP
    EXPECT_EQ (p->oversamplingLatency (1), 0);
    setPlain (*p, "f2_filttype", 5.0f); // DIODE
    setPlain (*p, "filttype", 4.0f);
    // Both filters count now and their latencies add up: 31 for DIODE in FILTER 2 and 31 for type
    // 4 in the first filter give 62.
    EXPECT_EQ (p->oversamplingLatency (1), 62);
}
