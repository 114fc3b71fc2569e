/*
 * Checks the accessors through which FenkAudioProcessor exposes its MOD slots, pad edges, envelope
 * stage shapes and remap pool, plus the helpers that build parameter ids. Most tests write
 * straight into the engine's own state or set a parameter, then compare what the getter returns;
 * the pad and envelope tests go through the setters first. GoogleTest builds a new fixture for
 * each TEST_F, so no processor state passes from one test to the next. Slot arguments come in two
 * forms: most accessors take an index from 0 to 11, while modSlotSyncBeats takes the slot number
 * from 1 to 12, as in the lfo ids.
 */
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkModParamIds.h"
#include "support/FenkProcessorTestUtils.h"

#include <memory>

using namespace talven;

namespace
{
constexpr int velocityContext = 0;   // per voice
constexpr int wheelContext = 3;      // global

struct ModAccessors : ::testing::Test
{
    // Takes an index from 0 to 11 and does not clamp: a negative number would turn into a huge
    // size_t. Out-of-range numbers belong in the getters under test, not here.
    SlotSettings& slot (int s) { return p->modEngine.slots[(size_t) s]; }
    void render (int blocks)
    {
        // Preparing happens here and not in the fixture, so a test that never calls render reads
        // the processor as constructed.
        p->prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        for (int b = 0; b < blocks; ++b)
        {
            // processBlock works in place, so the previous block's output has to be wiped before
            // the buffer is reused.
            buffer.clear();
            p->processBlock (buffer, midi);
            // The note-on goes out with the first block only. No note-off follows, so the key
            // stays held for the remaining blocks.
            midi.clear();
        }
    }
    std::unique_ptr<FenkAudioProcessor> p = std::make_unique<FenkAudioProcessor>();
};
} // namespace

TEST_F (ModAccessors, DefaultsBeforePrepare)
{
    EXPECT_EQ (p->getModSlotSource (0), sourceLfo);
    EXPECT_TRUE (p->getModSlotPolarityFlag (0));
    EXPECT_EQ (p->getModSlotPolarity (0), 1);
    EXPECT_EQ (p->getContextCcNumber (5), 1);
    EXPECT_EQ (p->getPachinko (3).length, 8);
    EXPECT_FALSE (p->getPachinko (3).perVoice);
    EXPECT_FALSE (p->isInputBInUse (0));
    EXPECT_FALSE (p->isRemapPoolFull());
    // -1 stands for an edge without a target.
    EXPECT_EQ (p->getXyPadTarget (0, 0), -1);
    EXPECT_FALSE (p->getXyPadTargetInvert (0, 0));
    EXPECT_EQ (p->modSlotSyncBeats (1), 0.0);   // SYNC off by default
    // The argument is an index here, so 1 is the second slot, whereas the line above passes a slot
    // number and means the first.
    EXPECT_FALSE (p->isModSlotPerVoice (1));    // only slot 1 starts active
}

TEST_F (ModAccessors, SlotsOutsideTheRangeReadTheNearestSlot)
{
    // The two end slots get different sources, so a clamp to the wrong end shows. Index -3 reads
    // slot 0 and 40 reads slot 11; the proc index clamps too, 9 to 1 and -4 to 0.
    slot (0).sourceType = sourceEnv;
    slot (11).sourceType = sourceMseg;
    slot (11).proc[1] = 7;
    slot (0).proc[0] = 3;
    EXPECT_EQ (p->getModSlotSource (-3), sourceEnv);
    EXPECT_EQ (p->getModSlotSource (40), sourceMseg);
    EXPECT_EQ (p->getModSlotProc (40, 9), 7);
    EXPECT_EQ (p->getModSlotProc (-1, -4), 3);
}

TEST_F (ModAccessors, GettersReadWhatTheEngineHoldsAfterRendering)
{
    // These values are written before prepareToPlay, so the checks below hold only if neither
    // preparing nor rendering overwrites them.
    auto& s = slot (4);
    s.sourceType = sourceFollow;
    s.followerDetector = 6;
    s.followerBand = 4;
    s.followerTap = 2;
    s.followerChannel = 1;
    s.inputBType = 1;
    s.inputBSlot = 9;
    s.func = 10;
    s.condOutMode = 3;
    s.playOutput = 4;
    s.msegTrigger = 2;
    s.envMode = 2;
    s.pachinko = { 13, true };
    // Needed for the per-voice check below: an inactive slot reads as not per voice, whatever its
    // source.
    p->modEngine.active[4] = true;
    render (4);

    EXPECT_EQ (p->getFollowerDetector (4), 6);
    EXPECT_EQ (p->getFollowerBand (4), 4);
    EXPECT_EQ (p->getFollowerTap (4), 2);
    EXPECT_EQ (p->getFollowerChannel (4), 1);
    EXPECT_EQ (p->getInputBType (4), 1);
    EXPECT_EQ (p->getInputBSlot (4), 9);
    EXPECT_EQ (p->getSlotFunc (4), 10);
    EXPECT_EQ (p->getCondOutMode (4), 3);
    EXPECT_EQ (p->getPlayOutput (4), 4);
    EXPECT_EQ (p->getMsegTrigger (4), 2);
    EXPECT_EQ (p->getEnvMode (4), 2);
    EXPECT_EQ (p->getPachinko (4).length, 13);
    EXPECT_TRUE (p->isInputBInUse (4));
    EXPECT_TRUE (p->isModSlotPerVoice (4));
    // The expected step is worked out from the phase the engine reached, so the check does not
    // depend on the rate or the number of blocks.
    EXPECT_EQ (p->getStepPlayIndex (4),
               ModStepSequence::stepIndexAt (slot (4).stepSequence, p->modEngine.runtime[4].phase));
}

TEST_F (ModAccessors, InputBInUseNeedsBothAFunctionAndAnInput)
{
    // 0 means none in both fields, so function 3 with input 0 is not in use, and neither is input
    // 1 with function 0.
    struct Case { int func, inputB; bool inUse; };
    for (const auto c : { Case { 0, 1, false }, Case { 3, 0, false }, Case { 3, 2, true }, Case { 0, 0, false } })
    {
        slot (2).func = c.func;
        slot (2).inputBType = c.inputB;
        EXPECT_EQ (p->isInputBInUse (2), c.inUse) << c.func << " " << c.inputB;
    }
}

TEST_F (ModAccessors, PerVoiceFollowsTheSourceAndInputB)
{
    // The table below relies on these two contexts lying on opposite sides of the rule, so the
    // test stops here if that changes.
    ASSERT_TRUE (isContextPerVoice (velocityContext));
    ASSERT_FALSE (isContextPerVoice (wheelContext));

    struct Case
    {
        const char* what;
        bool active;
        int source;
        int context, inputB, inputBContext;
        bool followVoice, pachinkoVoice, msegVoice, playStep;
        bool perVoice;
    };
    // ENV is per voice by itself; CONTEXT, FOLLOW, PACHINKO, MSEG and PLAY depend on their own
    // setting. LFO, X/Y and STEP become per voice through IN B type 2 with a per-voice context.
    // Type 1 reads a slot, so its context value is ignored, and MACRO and FOLLOW on itself stay
    // global even with velocity on IN B.
    const Case cases[] = {
        { "ENV", true, sourceEnv, 0, 0, 0, false, false, false, false, true },
        { "inactive ENV", false, sourceEnv, 0, 0, 0, false, false, false, false, false },
        { "CONTEXT wheel", true, sourceContext, wheelContext, 0, 0, false, false, false, false, false },
        { "CONTEXT velocity", true, sourceContext, velocityContext, 0, 0, false, false, false, false, true },
        { "MACRO with voice IN B", true, sourceMacro, 0, 2, velocityContext, false, false, false, false, false },
        { "FOLLOW voice tap", true, sourceFollow, 0, 0, 0, true, false, false, false, true },
        { "FOLLOW self", true, sourceFollow, 0, 2, velocityContext, false, false, false, false, false },
        { "PACHINKO per voice", true, sourcePachinko, 0, 0, 0, false, true, false, false, true },
        { "MSEG per voice", true, sourceMseg, 0, 0, 0, false, false, true, false, true },
        { "PLAY note", true, sourcePlay, 0, 0, 0, false, false, false, false, true },
        { "PLAY step", true, sourcePlay, 0, 0, 0, false, false, false, true, false },
        { "LFO plain", true, sourceLfo, 0, 0, 0, false, false, false, false, false },
        { "LFO IN B velocity", true, sourceLfo, 0, 2, velocityContext, false, false, false, false, true },
        { "LFO IN B wheel", true, sourceLfo, 0, 2, wheelContext, false, false, false, false, false },
        { "LFO IN B slot", true, sourceLfo, 0, 1, velocityContext, false, false, false, false, false },
        { "X/Y IN B velocity", true, sourceXyPad, 0, 2, velocityContext, false, false, false, false, true },
        { "STEP IN B velocity", true, sourceStep, 0, 2, velocityContext, false, false, false, false, true },
    };
    for (const auto& c : cases)
    {
        auto& s = slot (6);
        // Clears what the previous case left behind. The active flag lives in a separate array, so
        // it is set on its own.
        s = SlotSettings();
        p->modEngine.active[6] = c.active;
        s.sourceType = c.source;
        s.contextSource = c.context;
        s.inputBType = c.inputB;
        s.inputBContext = c.inputBContext;
        s.followerTap = c.followVoice ? 2 : 0;
        s.pachinko.perVoice = c.pachinkoVoice;
        s.msegPerVoice = c.msegVoice;
        s.playStepDomain = c.playStep;
        EXPECT_EQ (p->isModSlotPerVoice (6), c.perVoice) << c.what;
    }
}

TEST_F (ModAccessors, SyncedCycleLengthInQuarterNotes)
{
    // The fraction is of a whole note, which is 4 quarter notes: 3/8 gives 4 x 3 / 8 = 1.5. With
    // SYNC still off the length reads 0, although the fraction is already set.
    fenktest::setPlain (*p, "lfo3_syncnum", 3.0f);
    fenktest::setPlain (*p, "lfo3_syncden", 8.0f);
    EXPECT_EQ (p->modSlotSyncBeats (3), 0.0);
    fenktest::setPlain (*p, "lfo3_syncon", 1.0f);
    EXPECT_DOUBLE_EQ (p->modSlotSyncBeats (3), 1.5);

    // Slot numbers clamp to 1..12.
    fenktest::setPlain (*p, "lfo12_syncon", 1.0f);
    fenktest::setPlain (*p, "lfo12_syncnum", 2.0f);
    fenktest::setPlain (*p, "lfo12_syncden", 1.0f);
    // 99 clamps to slot 12, whose 2/1 gives 4 x 2 / 1 = 8.
    EXPECT_DOUBLE_EQ (p->modSlotSyncBeats (99), 8.0);
    EXPECT_EQ (p->modSlotSyncBeats (-5), p->modSlotSyncBeats (1));
}

TEST_F (ModAccessors, MissingSwitchesReadAsOff)
{
    EXPECT_FALSE (p->isProcAmountX10 (1, 0));
    EXPECT_FALSE (p->isProcAmountX10 (12, 1));
    // An unknown id gives a factor of 1, so a caller can multiply by the result without checking
    // it first.
    EXPECT_EQ (p->timeMultiplierOf ("no_such_param"), 1);
    EXPECT_EQ (p->timeMultiplierOf ("aenvtimex"), 1);
    fenktest::setPlain (*p, "aenvtimex", 1.0f);
    EXPECT_EQ (p->timeMultiplierOf ("aenvtimex"), 10);
    fenktest::setPlain (*p, "lfo12_timex", 1.0f);
    EXPECT_EQ (p->timeMultiplierOf (timeMultiplierParamFor ("lfo12_dec")), 10);
}

TEST (ModParamIds, TimeSwitchOfAnEnvelopeTime)
{
    // All times of one envelope share one switch, and a prefix such as f2_ or lfo12_ carries over
    // to it. Sustain is a level, not a time, so it has none. The match is exact: lfo_dec lacks the
    // slot number and lfo1_decx has a letter too many.
    const std::pair<const char*, const char*> cases[] = {
        { "aattack", "aenvtimex" },     { "arelease", "aenvtimex" },    { "fdecay", "fenvtimex" },
        { "f2_fattack", "f2_fenvtimex" }, { "lfo12_dec", "lfo12_timex" }, { "lfo1_atk", "lfo1_timex" },
        { "lfo3_hold", "lfo3_timex" },  { "lfo7_rel", "lfo7_timex" },   { "lfo1_sus", "" },
        { "asustain", "" },             { "lfo_dec", "" },              { "lfo1_decx", "" },
        { "", "" },                     { "gain", "" },
    };
    for (const auto& [id, expected] : cases)
        EXPECT_EQ (timeMultiplierParamFor (id), juce::String (expected)) << id;
}

TEST (ModParamIds, PadParameterIds)
{
    // The index counts from 0 but the id from 1, so 11 becomes mod12; the flag picks y over x.
    EXPECT_EQ (modPadParamId (0, false), "mod1_padx");
    EXPECT_EQ (modPadParamId (11, true), "mod12_pady");
}

TEST_F (ModAccessors, PadEdgeTargetsAndTheirInvert)
{
    EXPECT_TRUE (p->setXyPadTarget (3, 2, 17));
    EXPECT_EQ (p->getXyPadTarget (3, 2), 17);
    EXPECT_EQ (p->modShapes.xyPadTargets[3][2], 17);
    EXPECT_TRUE (p->setXyPadTarget (40, 9, 5));   // slot 11, edge 3
    EXPECT_EQ (p->modShapes.xyPadTargets[11][3], 5);

    // Slot and edge clamp, but a bad target is refused: the call returns false and the stored 17
    // stays. -1 is accepted and clears the edge.
    EXPECT_FALSE (p->setXyPadTarget (3, 2, 569));
    EXPECT_FALSE (p->setXyPadTarget (3, 2, -2));
    EXPECT_EQ (p->getXyPadTarget (3, 2), 17);
    EXPECT_TRUE (p->setXyPadTarget (3, 2, -1));
    EXPECT_EQ (p->getXyPadTarget (3, 2), -1);

    p->setXyPadTargetInvert (3, 1, true);
    EXPECT_TRUE (p->getXyPadTargetInvert (3, 1));
    // The flag is stored the other way round, as positive, so invert on means false here.
    EXPECT_FALSE (p->modShapes.xyPadEdgePositive[3][1]);
    p->setXyPadTargetInvert (3, 1, false);
    EXPECT_FALSE (p->getXyPadTargetInvert (3, 1));
}

TEST_F (ModAccessors, EnvelopeStageShapesClampSlotAndStage)
{
    p->setModEnvCurveType (11, 2, 3, nullptr);
    p->setModEnvBend (11, 2, -0.5f, nullptr);
    p->setModEnvBend (0, 0, 0.25f, nullptr);
    // Slot 40 clamps to 11 and stage 7 to 2, the last stage. Type and bend are separate values:
    // setting the bend afterwards left type 3 in place.
    EXPECT_EQ (p->getEnvStageShape (40, 7), 3);
    EXPECT_EQ (p->getEnvStageCurve (40, 7), -0.5f);
    EXPECT_EQ (p->getEnvStageCurve (-2, -1), 0.25f);
    EXPECT_EQ (p->getEnvStageShape (5, 1), 1);   // default type
}

TEST_F (ModAccessors, PoolFullWhenEveryTimeRecordIsTaken)
{
    // Only the counter is set, with no records filled in: the pool counts as full at poolSize and
    // not one record earlier.
    p->routeRemaps.timeRemapCount = FenkRouteRemaps::poolSize - 1;
    EXPECT_FALSE (p->isRemapPoolFull());
    p->routeRemaps.timeRemapCount = FenkRouteRemaps::poolSize;
    EXPECT_TRUE (p->isRemapPoolFull());
}
