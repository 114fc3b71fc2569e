/*
 * Writes imported samples into a fresh processor and reads back what changed: parameter values,
 * modulation slots, the report, the swap counter and the undo history. Some tests go the whole way
 * from a WAV file in a temporary folder, while others hand over an analysis result built in
 * memory, so a single finding can be switched on without depending on the signal analysis. Tests
 * about things that must stay put take a snapshot first and compare it afterwards. Several run the
 * same result twice on one processor, with only the lock mask changed in between, so any
 * difference comes from the lock.
 */
#include <gtest/gtest.h>

#include "analysis/FenkSampleImportApply.h"
#include "analysis/FenkSampleImportRun.h"
#include "library/FenkPresetLibrary.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkLockSections.h"
#include "state/FenkModTargetTable.h"
#include "support/FenkProcessorTestUtils.h"
#include "unit/analysis/SampleImportFixtures.h"

#include <map>

// A sample import written into the processor: the locks, the import MOD
// slots, undo, and files that change nothing.

using namespace fenkimporttest;
using namespace FenkSampleImport;

namespace
{
// The routing matrix's depths, slot after slot.
std::vector<float> depthsOf (const FenkAudioProcessor& p)
{
    // The depths are loaded one by one into plain floats, so two snapshots can be compared with ==
    // while the engine keeps its own cells.
    std::vector<float> v;
    for (const auto& row : p.modEngine.depth)
        for (const auto& d : row)
            v.push_back (d.load());
    return v;
}

// The lock mask holds one bit per section, at the position of the section's enum value: a section
// with value 3 gives 8. Callers cast to juce::int32 because the mask is stored signed.
uint32_t bit (FenkLockSection s) { return 1u << (int) s; }

float plain (FenkAudioProcessor& p, const juce::String& id)
{
    // The value comes back in the parameter's own range, not as 0 to 1. An unknown id gives
    // -1.0e9, so a misspelt name fails its expectation instead of dereferencing null.
    auto* param = p.parameters.getParameter (id);
    return param == nullptr ? -1.0e9f : param->convertFrom0to1 (param->getValue());
}

void activate (FenkAudioProcessor& p, int slot)
{
    p.setModSlotActive (slot, true, nullptr);
}

// A valid result built by hand, as runSampleImport leaves it.
FenkSampleImportResult handResult()
{
    // Only the pitch counts as found here. Each test switches on the findings it needs, so slots
    // taken by the import can be traced to the lines in that test.
    FenkSampleImportResult r;
    r.valid = true;
    r.analysis.valid = true;
    r.analysis.pitchFound = true;
    r.analysis.fundamentalHz = 220.0f;
    // Nine cents are 0.09 semitones, which is the "pitch" value the filter lock test reads back.
    r.analysis.fineTuneCents = 9.0f;
    // The two engines get different brightness, so a read of "bright" as 0.8 shows that engine A's
    // value arrived and not B's.
    r.appliedTimbreA.bright = 0.8f;
    r.appliedTimbreB.bright = 0.3f;
    // Both frames hold the same sine with two whole periods in 4096 samples, so the frame also
    // closes without a jump at its end.
    for (int i = 0; i < 4096; ++i)
        r.sourceFrameA[(size_t) i] = r.sourceFrameB[(size_t) i] = (float) std::sin (2.0 * pi * 2.0 * i / 4096.0);
    return r;
}

// Equal parameter values (to 1e-6), root properties and child trees.
::testing::AssertionResult sameState (const juce::ValueTree& a, const juce::ValueTree& b)
{
    // Parameters are keyed by id and the other children are sorted as XML text, so the order of
    // the children in either tree does not matter.
    std::map<juce::String, double> valuesA, valuesB;
    juce::StringArray childrenA, childrenB;
    const auto collect = [] (const juce::ValueTree& t, std::map<juce::String, double>& values, juce::StringArray& children)
    {
        for (const auto& c : t)
            if (c.hasType ("PARAM"))
                values[c.getProperty ("id").toString()] = (double) c.getProperty ("value");
            else
                children.add (c.toXmlString());
        children.sort (false);
    };
    collect (a, valuesA, childrenA);
    collect (b, valuesB, childrenB);
    if (valuesA.size() != valuesB.size())
        return ::testing::AssertionFailure() << "parameter count";
    // Equal counts plus every id of a being found in b means that the id sets match. The count
    // test must come before the lookup, since operator[] on a map would insert a zero for a
    // missing id.
    for (const auto& [id, v] : valuesA)
        if (valuesB.count (id) == 0 || std::abs (valuesB[id] - v) > 1.0e-6)
            return ::testing::AssertionFailure() << "param " << id;
    if (childrenA != childrenB)
        return ::testing::AssertionFailure() << "child trees differ";
    // This loop sees only the properties that a has. One that exists in b alone is caught by the
    // count comparison after it.
    for (int i = 0; i < a.getNumProperties(); ++i)
        if (b.getProperty (a.getPropertyName (i)) != a.getProperty (a.getPropertyName (i)))
            return ::testing::AssertionFailure() << "property " << a.getPropertyName (i).toString();
    if (a.getNumProperties() != b.getNumProperties())
        return ::testing::AssertionFailure() << "property count";
    return ::testing::AssertionSuccess();
}

int activeSlots (const FenkAudioProcessor& p)
{
    int n = 0;
    for (int s = 0; s < 12; ++s)
        n += p.modEngine.active[(size_t) s] ? 1 : 0;
    return n;
}

// Counts value changes and gestures on one parameter. Only the start of a gesture is counted, so a
// begin and end pair adds one, not two.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { gestures += starting ? 1 : 0; }
    int changes = 0, gestures = 0;
};
} // namespace

TEST (SampleImportApply, LfoRateValueSpansFiftyMillihertzToTwoHundredHertz)
{
    // The scale is logarithmic over a ratio of 200 / 0.05 = 4000, so 1 Hz sits at ln 20 / ln 4000,
    // about 0.361. Rates outside the range stop at 0 or 1, and NaN must give 0 rather than spread
    // into a parameter.
    const struct { float hz, value; } cases[] = {
        { 0.05f, 0.0f }, { 200.0f, 1.0f }, { 0.01f, 0.0f }, { 1.0e6f, 1.0f },
        { 1.0f, (float) (std::log (20.0) / std::log (4000.0)) }, { std::nanf (""), 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (lfoRateValue (c.hz), c.value, 1.0e-6f) << c.hz;
}

TEST (SampleImportApply, SawFileRewritesThePatch)
{
    fenktest::TempFolder tmp;
    const double rate = 44100.0;
    const auto file = writeFixture (tmp, "saw.wav", { saw (220.0, 1.2, rate) }, rate);
    FenkAudioProcessor p;
    // Starts from the other engine mode, so the 1 expected below can only come from the import.
    fenktest::setPlain (p, "engmode", 0.0f);

    FenkSampleImportReport report;
    ASSERT_TRUE (p.applySampleImport (file, false, nullptr, &report));
    EXPECT_EQ (report.failure, AnalysisFailure::none);
    EXPECT_FALSE (report.chordDetected);
    EXPECT_TRUE (report.lockedSections.empty());
    EXPECT_TRUE (report.notice.isEmpty());

    EXPECT_FLOAT_EQ (plain (p, "engmode"), 1.0f);
    EXPECT_FLOAT_EQ (plain (p, "shape"), 0.0f); // SAW
    EXPECT_TRUE (p.wavetable.importedCyclesValid);
    EXPECT_EQ (p.sourceFilePath(), file.getFullPathName());
    EXPECT_EQ (p.sourceFile.sourceFileKind, "sample");
    // The hash is computed again from the file on disk, so the stored one must match the file's
    // present content.
    EXPECT_EQ (p.sourceFile.sourceFileHash, FenkPresetLibrary::hashSourceFile (file));
    // The whole import goes through one state swap request, however many parameters it writes.
    EXPECT_EQ (p.stateSwap.requests(), 1);
}

TEST (SampleImportApply, BadFileChangesNothing)
{
    fenktest::TempFolder tmp;
    const double rate = 44100.0;
    // 20000 samples are about 0.45 s, while the saw in the next fixture lasts 0.1 s. The silent
    // file is therefore turned down for its silence and not for its length.
    const auto silent = writeFixture (tmp, "silent.wav", { std::vector<float> (20000, 0.0f) }, rate);
    const auto shortFile = writeFixture (tmp, "short.wav", { saw (220.0, 0.1, rate) }, rate);
    const auto corrupt = tmp.folder.getChildFile ("corrupt.wav");
    corrupt.replaceWithText ("RIFF\x10\0\0\0WAVEjunk");

    FenkAudioProcessor p;
    // A value set by hand gives the final state comparison something to lose if a failing import
    // were to reset or write the patch.
    fenktest::setPlain (p, "bright", 0.77f);
    const auto before = p.captureFullState();
    const auto undoBefore = p.undoManager.getNumActionsInCurrentTransaction();

    const struct { juce::File file; AnalysisFailure failure; } cases[] = {
        { tmp.folder.getChildFile ("missing.wav"), AnalysisFailure::unreadable },
        { corrupt, AnalysisFailure::unreadable },
        { shortFile, AnalysisFailure::tooShort },
        { silent, AnalysisFailure::silent },
    };
    for (const auto& c : cases)
    {
        FenkSampleImportReport report;
        // The notice is filled in beforehand to show that a failed import sets the failure code
        // but leaves the caller's notice text as it was.
        report.notice = "as prepared";
        EXPECT_FALSE (p.applySampleImport (c.file, true, &p.undoManager, &report));
        EXPECT_EQ (report.failure, c.failure);
        EXPECT_EQ (report.notice, "as prepared");
        // The undo wrapper has to refuse the same file too, without leaving an empty step in the
        // history. The canUndo check after the loop covers both calls.
        EXPECT_FALSE (p.importSampleAsUndoStep (c.file, true, &report));
    }
    EXPECT_EQ (p.stateSwap.requests(), 0); // no swap was begun
    EXPECT_FALSE (p.wavetable.importedCyclesValid);
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_EQ (p.undoManager.getNumActionsInCurrentTransaction(), undoBefore);
    EXPECT_TRUE (sameState (p.captureFullState(), before));
}

TEST (SampleImportApply, UndoStepGivesBackThePatchExactly)
{
    fenktest::TempFolder tmp;
    const double rate = 44100.0;
    const auto file = writeFixture (tmp, "pluck.take2.wav", { pluck (330.0, 1.5, rate, 0.3) }, rate);

    for (const bool reset : { true, false })
    {
        SCOPED_TRACE (reset ? "reset first" : "no reset");
        FenkAudioProcessor p;
        fenktest::setPlain (p, "bright", 0.12f);
        fenktest::setPlain (p, "cutoff", 0.33f);
        // Gives the patch a routing of its own, so undo has to bring back modulation as well as
        // plain parameters.
        activate (p, 5);
        p.setModDepth (5, modTargetIndexOf ("pan"), 0.4f);
        p.saveModRoutingsToState (nullptr);
        // The setup must not stay in the history: the single undo below has to land exactly on the
        // state captured next.
        p.undoManager.clearUndoHistory();

        const auto before = p.captureFullState();
        ASSERT_TRUE (p.importSampleAsUndoStep (file, reset, nullptr));
        const auto after = p.captureFullState();
        // Without a visible change, the undo comparison below would pass even if undo did nothing.
        ASSERT_FALSE (sameState (before, after));
        // The name without its last extension.
        EXPECT_EQ (p.undoManager.getUndoDescription(), "Load Sample: pluck.take2");
        EXPECT_EQ (p.sourceFile.sourceFileKind, "sample");

        ASSERT_TRUE (p.undoManager.undo());
        EXPECT_TRUE (sameState (p.captureFullState(), before));
        EXPECT_FLOAT_EQ (plain (p, "bright"), 0.12f);
        EXPECT_FLOAT_EQ (p.getModDepth (5, modTargetIndexOf ("pan")), 0.4f);
        EXPECT_TRUE (p.sourceFile.sourceFileKind.isEmpty());   // the patch had no source file
        EXPECT_TRUE (p.takePendingLoadIdentity().has_value());

        // Redo must return the imported state in full, including the path of the source file that
        // undo had removed.
        ASSERT_TRUE (p.undoManager.redo());
        EXPECT_TRUE (sameState (p.captureFullState(), after));
        EXPECT_EQ (p.sourceFilePath(), file.getFullPathName());
    }
}

TEST (SampleImportApply, ModLockKeepsEverySlotAndShape)
{
    auto result = handResult();
    // Findings of three kinds are set: an LFO, two envelopes and the amp envelope's segment
    // shapes. The lock has to hold back each of them.
    auto& a = result.analysis;
    a.gainLfo = { true, 5.0f, 6.0f, 0, 0, false };
    a.airEnvelopeFound = true;
    a.airEnvelopeDepth = 0.5f;
    a.airEnvelopeDecay = 0.3f;
    a.pitchEnvelopeFound = true;
    a.pitchEnvelopeCents = 400.0f;
    a.pitchEnvelopeDecay = 0.1f;
    a.ampShapeTypes[1] = 3;
    a.ampShapeBends[1] = -0.7f;

    FenkAudioProcessor p;
    activate (p, 3);
    p.setModDepth (3, modTargetIndexOf ("pan"), 0.5f);
    p.presetEdit.presetLockMask = (juce::int32) bit (FenkLockSection::mod);
    // The snapshots are taken after slot 3 is routed and before the import, so they include the
    // user's own modulation.
    const auto depthsBefore = depthsOf (p);
    const auto activeBefore = p.modEngine.active;
    const auto ampBefore = p.modShapes.ampEnv;

    FenkSampleImportReport report;
    ASSERT_TRUE (p.applySampleImportResult (result, juce::File(), false, nullptr, &report));
    EXPECT_EQ (p.modEngine.active, activeBefore);
    EXPECT_EQ (depthsOf (p), depthsBefore);
    EXPECT_EQ (p.modShapes.ampEnv, ampBefore);
    // An id of -1 means that the import holds no slot for that purpose.
    for (auto id : p.importModSlotIds)
        EXPECT_EQ (id, -1);
    EXPECT_EQ (report.lockedSections, (std::vector<int32_t> { (int) FenkLockSection::mod }));
    EXPECT_EQ (report.notice, "Locked sections not changed: MOD");
    EXPECT_FLOAT_EQ (plain (p, "bright"), 0.8f); // the engines are not locked

    // Unlocked, the same result takes its slots and shapes.
    p.presetEdit.presetLockMask = 0;
    // This second run shows that the findings really do claim slots, so the -1 ids above are the
    // work of the lock and not of an unusable result.
    ASSERT_TRUE (p.applySampleImportResult (result, juce::File(), false, nullptr, nullptr));
    EXPECT_GE (p.importModSlotIds[gainLfoSlot], 0);
    EXPECT_GE (p.importModSlotIds[airEnvelopeSlot], 0);
    EXPECT_GE (p.importModSlotIds[pitchEnvelopeSlot], 0);
    EXPECT_EQ (p.modShapes.ampEnv.curveTypes[1], 3);
    EXPECT_FLOAT_EQ (p.modShapes.ampEnv.bends[1], -0.7f);
}

TEST (SampleImportApply, SecondImportFreesTheFirstImportsSlots)
{
    auto result = handResult();
    result.analysis.gainLfo = { true, 5.0f, 6.0f, 0, 0, false };
    // Read back below as 6 Hz, a depth of 0.5, shape 1, retrigger on and flipped. None of the
    // three LFOs shares its rate with another, so a mix-up would show.
    result.analysis.pitchLfo = { true, 6.0f, 0.5f, 1, 1, true };
    result.analysis.cutoffLfo = { true, 4.0f, 0.2f, 3, 0, false };

    FenkAudioProcessor p;
    // A new processor may already have active slots, so the counts are taken relative to this
    // number.
    const int initial = activeSlots (p);
    ASSERT_TRUE (p.applySampleImportResult (result, juce::File(), false, &p.undoManager, nullptr));
    const int afterFirst = activeSlots (p);
    EXPECT_EQ (afterFirst, initial + 3);
    const auto first = p.importModSlotIds;

    ASSERT_TRUE (p.applySampleImportResult (result, juce::File(), false, &p.undoManager, nullptr));
    // If the first import's three slots were not released, the count would now stand at initial +
    // 6.
    EXPECT_EQ (activeSlots (p), afterFirst);
    EXPECT_EQ (p.importModSlotIds, first); // the freed slots are the lowest free ones again

    // The LFO settings: shape, retrigger, flip, rate and depth over the target's span.
    const int slot = p.importModSlotIds[pitchLfoSlot];
    ASSERT_GE (slot, 0);
    // Slots count from 0 but parameter ids from 1, so slot 0 is "lfo1_".
    const auto prefix = "lfo" + juce::String (slot + 1) + "_";
    EXPECT_FLOAT_EQ (plain (p, prefix + "shape"), 1.0f);
    EXPECT_FLOAT_EQ (plain (p, prefix + "retrig"), 1.0f);
    EXPECT_TRUE (p.modEngine.slots[(size_t) slot].flip);
    // Slot parameters move in steps of 0.001.
    EXPECT_NEAR (plain (p, prefix + "rate"), lfoRateValue (6.0f), 5.0e-4f);
    // The target travels 2 h at full depth, so the movement is divided by the whole span. The
    // matrix depth stays at 1 and the slot's own depth parameter carries the amount.
    const float h = p.modTargetHalfSpan (modTargetIndexOf ("pitch"));
    EXPECT_NEAR (plain (p, prefix + "depth"), std::clamp (0.5f / (2.0f * h), 0.0f, 1.0f), 5.0e-4f);
    EXPECT_FLOAT_EQ (p.getModDepth (slot, modTargetIndexOf ("pitch")), 1.0f);
}

TEST (SampleImportApply, LargePitchMovementTakesTwoSlots)
{
    // More than the pitch target's whole span (2 H) in one movement.
    for (const float cents : { 12000.0f, -12000.0f })
    {
        SCOPED_TRACE (cents);
        auto result = handResult();
        auto& a = result.analysis;
        a.pitchEnvelopeFound = true;
        a.pitchEnvelopeCents = cents;
        a.pitchEnvelopeDecay = 0.2f;
        a.pitchEnvelopeDecayType = 3;
        a.pitchEnvelopeDecayBend = -0.4f;
        // With no attack found, segment 0 keeps its default curve, and only segment 1, the decay,
        // takes the type and bend given above.
        a.pitchEnvelopeHasAttack = false; // attack 1 ms: its segment keeps the slot's shape

        FenkAudioProcessor p;
        ASSERT_TRUE (p.applySampleImportResult (result, juce::File(), false, nullptr, nullptr));
        const int target = modTargetIndexOf ("pitch");
        const float h = p.modTargetHalfSpan (target);
        ASSERT_GT (h, 0.0f);
        // Cents become semitones, here 120. The sign is dropped because the slot depth holds only
        // the size; the direction appears as +1 or -1 in the matrix.
        const float total = std::abs (cents) / 100.0f;
        ASSERT_GT (total, 2.0f * h);
        // The first slot takes as much as one span allows and the second takes the rest, capped
        // the same way. If h were 48, the 120 semitones would split into 96 and 24, giving depths
        // of 1.0 and 0.25.
        const float s1 = std::min (2.0f * h, total), s2 = std::min (2.0f * h, total - s1);

        const int one = p.importModSlotIds[pitchEnvelopeSlot], two = p.importModSlotIds[secondPitchEnvelopeSlot];
        ASSERT_GE (one, 0);
        ASSERT_GE (two, 0);
        const auto depth = [&] (int slot) { return plain (p, "lfo" + juce::String (slot + 1) + "_depth"); };
        EXPECT_NEAR (depth (one), s1 / (2.0f * h), 5.0e-4f);
        EXPECT_NEAR (depth (two), s2 / (2.0f * h), 5.0e-4f);
        EXPECT_FLOAT_EQ (p.getModDepth (one, target), cents < 0.0f ? -1.0f : 1.0f);
        EXPECT_FLOAT_EQ (p.getModDepth (two, target), cents < 0.0f ? -1.0f : 1.0f);
        EXPECT_EQ (p.modEngine.slots[(size_t) one].sourceType, (int) talven::sourceEnv);
        EXPECT_EQ (p.modShapes.modEnv[(size_t) one].curveTypes[1], 3);
        EXPECT_FLOAT_EQ (p.modShapes.modEnv[(size_t) one].bends[1], -0.4f);
        EXPECT_EQ (p.modShapes.modEnv[(size_t) one].curveTypes[0], FenkEnvShape {}.curveTypes[0]);
    }
}

TEST (SampleImportApply, ShortCutoffCurveRunsAtTwentyHertz)
{
    auto result = handResult();
    auto& a = result.analysis;
    a.cutoffCurveFound = true;
    // One pass in 0.02 s would need 50 Hz, but the import stops at 20 Hz, so the expected rate
    // value is ln 400 / ln 4000, about 0.722.
    a.cutoffCurveSeconds = 0.02f;
    a.cutoffCurveDepth = 0.6f;
    a.cutoffCurveText = "N 0.0000,0.2000 0.5000,1.0000 1.0000,0.0000 | 0.0000 0.0000 | 1 1 | L 0.0000 1.0000";

    FenkAudioProcessor p;
    ASSERT_TRUE (p.applySampleImportResult (result, juce::File(), false, nullptr, nullptr));
    const int slot = p.importModSlotIds[cutoffCurveSlot];
    ASSERT_GE (slot, 0);
    const auto prefix = "lfo" + juce::String (slot + 1) + "_";
    EXPECT_NEAR (plain (p, prefix + "rate"), lfoRateValue (20.0f), 5.0e-4f);
    EXPECT_NEAR (plain (p, prefix + "depth"), 0.6f, 5.0e-4f);
    const auto& s = p.modEngine.slots[(size_t) slot];
    EXPECT_EQ (s.sourceType, (int) talven::sourceMseg);
    EXPECT_TRUE (s.msegPerVoice);
    EXPECT_EQ (s.envMode, 1);
    // The curve text must reach the slot unchanged, character for character.
    EXPECT_EQ (p.modShapes.msegText[(size_t) slot], a.cutoffCurveText);
    EXPECT_FLOAT_EQ (p.getModDepth (slot, modTargetIndexOf ("cutoff")), 1.0f);
}

TEST (SampleImportApply, NoFreeSlotMeansNoImportSlot)
{
    auto result = handResult();
    result.analysis.gainLfo = { true, 5.0f, 6.0f, 0, 0, false };
    result.analysis.airEnvelopeFound = true;
    result.analysis.airEnvelopeDepth = 0.5f;

    FenkAudioProcessor p;
    // With all 12 slots taken, the import still succeeds. It drops the modulation it cannot place
    // and leaves the existing depths alone.
    for (int s = 0; s < 12; ++s)
        activate (p, s);
    const auto depths = depthsOf (p);
    ASSERT_TRUE (p.applySampleImportResult (result, juce::File(), false, nullptr, nullptr));
    for (auto id : p.importModSlotIds)
        EXPECT_EQ (id, -1);
    EXPECT_EQ (depthsOf (p), depths);
}

TEST (SampleImportApply, ValuesAlreadyInPlaceAreNotTouched)
{
    auto result = handResult();
    FenkAudioProcessor p;
    // The import sets this mode to 1, so the parameter already holds its target value and must see
    // neither a gesture nor a change.
    fenktest::setPlain (p, "engmode", 1.0f);
    GestureCounter engmode, bright;
    p.parameters.getParameter ("engmode")->addListener (&engmode);
    p.parameters.getParameter ("bright")->addListener (&bright);
    ASSERT_TRUE (p.applySampleImportResult (result, juce::File(), false, nullptr, nullptr));
    // The counters are destroyed before the processor because they were declared after it, so they
    // have to be detached while both still exist.
    p.parameters.getParameter ("engmode")->removeListener (&engmode);
    p.parameters.getParameter ("bright")->removeListener (&bright);
    EXPECT_EQ (engmode.gestures, 0);
    EXPECT_EQ (engmode.changes, 0);
    EXPECT_EQ (bright.gestures, 1);
    EXPECT_FLOAT_EQ (plain (p, "bright"), 0.8f);
}

TEST (SampleImportApply, FilterLockLeavesTheFiltersAlone)
{
    auto result = handResult();
    auto& a = result.analysis;
    a.filterFitted = true;
    a.cutoffPosition = 0.25f;
    a.resoFound = true;
    a.resoCutoff = 0.7f;

    FenkAudioProcessor p;
    fenktest::setPlain (p, "cutoff", 0.9f);
    p.presetEdit.presetLockMask = (juce::int32) bit (FenkLockSection::filter);
    ASSERT_TRUE (p.applySampleImportResult (result, juce::File(), false, nullptr, nullptr));
    EXPECT_FLOAT_EQ (plain (p, "cutoff"), 0.9f);
    EXPECT_FALSE (p.isFilter2Active());
    // The pitch is still written, which shows that the lock covers its own section and does not
    // stop the whole import.
    EXPECT_NEAR (plain (p, "pitch"), 0.09f, 1.0e-6f);

    p.presetEdit.presetLockMask = 0;
    ASSERT_TRUE (p.applySampleImportResult (result, juce::File(), false, nullptr, nullptr));
    EXPECT_FLOAT_EQ (plain (p, "cutoff"), 0.25f);
    EXPECT_TRUE (p.isFilter2Active());
    EXPECT_FLOAT_EQ (plain (p, "f2_filttype"), 9.0f);
}

TEST (SampleImportApply, PlayLockKeepsThePlayDrivenSlotsAcrossTheReset)
{
    for (const bool playLocked : { true, false })
    {
        SCOPED_TRACE (playLocked ? "PLAY locked" : "nothing locked");
        FenkAudioProcessor p;
        const int cutoff = modTargetIndexOf ("cutoff");
        activate (p, 6);
        // Slot 6 is driven by playing, so it belongs to the PLAY section, which the lock protects
        // from the reset requested below.
        p.setModSlotSource (6, talven::sourcePlay);
        p.setModDepth (6, cutoff, 0.3f);
        p.presetEdit.presetLockMask = playLocked ? (juce::int32) bit (FenkLockSection::play) : 0;

        FenkSampleImportReport report;
        ASSERT_TRUE (p.applySampleImportResult (handResult(), juce::File(), true, nullptr, &report));
        int kept = -1;
        // The slot is recognised by its source and its depth of 0.3 instead of by its number, so
        // the modulation may come back in a different slot.
        for (int s = 0; s < 12; ++s)
            if (p.isPlayModSlot (s) && std::abs (p.getModDepth (s, cutoff) - 0.3f) < 1.0e-6f)
                kept = s;
        EXPECT_EQ (report.modulationRestored, playLocked);
        EXPECT_EQ (report.keptModulation.isValid(), playLocked);
        EXPECT_TRUE (report.modSlotsNotKept.empty());
        if (playLocked)
            EXPECT_GE (kept, 0);
        else
            EXPECT_EQ (kept, -1); // the reset took it away
    }
}
