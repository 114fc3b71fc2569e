// The processor's answers to the editor windows: live MOD slot outputs, the
// per-slot rules the MOD drawer shows (CARRY, RETRIG lock, RATE, sync
// target), the routes a filter type switches off and the display hand-overs.
#include <gtest/gtest.h>

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetQueries.h"
#include "state/FenkModTargetTable.h"
#include "support/FenkProcessorTestUtils.h"

#include <memory>

using namespace talven;

namespace
{
// googletest builds a new fixture for every test, so each one starts with its own processor. Where
// a test needs an exact state, it writes slots, active flags or live outputs straight into the
// public fields, past the setters.
struct EditorServices : ::testing::Test
{
    talven::SlotSettings& slot (int s) { return p->modEngine.slots[(size_t) s]; }

    // Renders blocks of 256 samples at 48 kHz with one key held; returns
    // slot s's published output after each block.
    std::vector<float> renderOutputs (int s, int blocks)
    {
        // Prepares again on every call, so a second call in the same test starts from a prepared
        // processor and sends its own note-on. No note-off follows, so the key is held in every
        // block.
        p->prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        std::vector<float> outputs;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            p->processBlock (buffer, midi);
            midi.clear();
            outputs.push_back (p->liveModOutputs[(size_t) s].load());
        }
        return outputs;
    }

    std::unique_ptr<FenkAudioProcessor> p = std::make_unique<FenkAudioProcessor>();
};
} // namespace

TEST_F (EditorServices, AnLfoSlotsLiveOutputSwingsWhileANotePlaysAndIsZeroWhenOff)
{
    fenktest::setPlain (*p, "lfo1_rate", 1.0f);   // fastest free rate
    const auto outputs = renderOutputs (0, 60);
    // 60 blocks are 15360 samples, 0.32 s. The search starts at the opposite ends, lo at 1 and hi
    // at -1, so that outputs inside the range move both.
    float lo = 1.0f, hi = -1.0f;
    for (const float v : outputs)
    {
        ASSERT_TRUE (std::isfinite (v));
        lo = std::min (lo, v);
        hi = std::max (hi, v);
    }
    EXPECT_LT (lo, -0.5f);
    EXPECT_GT (hi, 0.5f);
    EXPECT_GE (lo, -1.0f);
    EXPECT_LE (hi, 1.0f);

    p->setModSlotActive (0, false, nullptr);
    for (const float v : renderOutputs (0, 3))
        EXPECT_EQ (v, 0.0f);
}

TEST_F (EditorServices, LiveOutputReadersClampValueAndSlot)
{
    // The values are stored by hand, with no block rendered that could overwrite them. Slot -4
    // reads slot 0, whose 3.5 is cut to 1. Slot 40 reads slot 11, and its -0.25 shows that a value
    // in range passes unchanged.
    p->liveModOutputs[0] = 3.5f;
    p->liveModOutputs[11] = -0.25f;
    EXPECT_EQ (FenkAudioProcessor::liveModOutputOf (p.get(), -4), 1.0f);
    EXPECT_EQ (FenkAudioProcessor::liveModOutputOf (p.get(), 40), -0.25f);
    // NaN reads as 0, and so does a null processor, which lets a caller ask without checking
    // first.
    p->liveModOutputs[5] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (FenkAudioProcessor::liveModOutputOf (p.get(), 5), 0.0f);
    EXPECT_EQ (FenkAudioProcessor::liveModOutputOf (nullptr, 0), 0.0f);
}

TEST_F (EditorServices, SyncTargetsAndRatedSources)
{
    // The targets run on from 514 by slot: slot 4 gives 518, whose id is lfo5_syncmult because the
    // ids count from 1.
    EXPECT_EQ (modSyncTarget (0), 514);
    EXPECT_EQ (modSyncTarget (11), 525);
    EXPECT_EQ (modSyncTarget (-2), 514);
    EXPECT_EQ (modSyncTarget (30), 525);
    EXPECT_EQ (modTargetIdAt (modSyncTarget (4)), "lfo5_syncmult");

    for (int type = 0; type <= 9; ++type)
        EXPECT_EQ (modSourceHasRate (type),
                   type == sourceLfo || type == sourceStep || type == sourcePachinko || type == sourceMseg)
            << type;
}

TEST_F (EditorServices, MsegRetrigIsLockedOnlyForAGlobalNonLoopingMsegWithATrigger)
{
    // The lock needs four things at once: an MSEG source, domain 0, a mode other than 2 (LOOP) and
    // a trigger other than 0. The rows that expect false each break one of them.
    struct Case { int source, domain, mode, trigger; bool locked; };
    const Case cases[] = {
        { sourceMseg, 0, 0, 1, true },
        { sourceMseg, 0, 1, 3, true },
        { sourceMseg, 1, 0, 1, false },   // per voice
        { sourceMseg, 0, 2, 1, false },   // LOOP
        { sourceMseg, 0, 0, 0, false },   // default trigger
        { sourceLfo, 0, 0, 1, false },
    };
    for (const auto& c : cases)
    {
        auto& s = slot (3);
        s.sourceType = c.source;
        s.perVoice = c.domain;
        s.envMode = c.mode;
        s.msegTrigger = c.trigger;
        EXPECT_EQ (p->isMsegRetrigLocked (3), c.locked) << c.source << " " << c.domain << " " << c.mode << " " << c.trigger;
    }
    EXPECT_EQ (p->isMsegRetrigLocked (15), p->isMsegRetrigLocked (11));
}

TEST_F (EditorServices, CarryAppliesWhereTheSlotsValueIsPerVoice)
{
    // The IN B rows show that a source that is not per voice by itself can become so through its
    // second input: an LFO carries with velocity there (context 0), while a STEP slot with pitch
    // bend (context 5) does not.
    struct Case { const char* what; std::function<void (talven::SlotSettings&)> set; bool carry; };
    const Case cases[] = {
        { "ENV", [] (auto& s) { s.sourceType = sourceEnv; }, true },
        { "CONTEXT velocity", [] (auto& s) { s.sourceType = sourceContext; s.contextSource = 0; }, true },
        { "CONTEXT slide", [] (auto& s) { s.sourceType = sourceContext; s.contextSource = 23; }, true },
        { "CONTEXT mod wheel", [] (auto& s) { s.sourceType = sourceContext; s.contextSource = 3; }, false },
        { "MACRO", [] (auto& s) { s.sourceType = sourceMacro; }, false },
        { "FOLLOW voice", [] (auto& s) { s.sourceType = sourceFollow; s.followerTap = 2; }, true },
        { "FOLLOW input", [] (auto& s) { s.sourceType = sourceFollow; s.followerTap = 0; }, false },
        { "PACHINKO per voice", [] (auto& s) { s.sourceType = sourcePachinko; s.pachinko.perVoice = true; }, true },
        { "PACHINKO global", [] (auto& s) { s.sourceType = sourcePachinko; s.pachinko.perVoice = false; }, false },
        { "MSEG per voice", [] (auto& s) { s.sourceType = sourceMseg; s.msegPerVoice = true; }, true },
        { "PLAY note", [] (auto& s) { s.sourceType = sourcePlay; s.playStepDomain = false; }, true },
        { "PLAY step", [] (auto& s) { s.sourceType = sourcePlay; s.playStepDomain = true; }, false },
        { "LFO", [] (auto& s) { s.sourceType = sourceLfo; s.inputBType = 0; }, false },
        { "LFO, IN B velocity", [] (auto& s) { s.sourceType = sourceLfo; s.inputBType = 2; s.inputBContext = 0; }, true },
        { "STEP, IN B pitch bend", [] (auto& s) { s.sourceType = sourceStep; s.inputBType = 2; s.inputBContext = 5; }, false },
        { "X/Y, IN B key track", [] (auto& s) { s.sourceType = sourceXyPad; s.inputBType = 2; s.inputBContext = 1; }, true },
    };
    // Without this the slot would count as off and no row could give true, whatever its source.
    p->modEngine.active[6] = true;
    for (const auto& c : cases)
    {
        // Default settings first, so that a field set by one row, such as inputBType, cannot
        // decide the result of a later one.
        slot (6) = talven::SlotSettings();
        c.set (slot (6));
        EXPECT_EQ (p->isCarryApplicable (6), c.carry) << c.what;
    }
    p->modEngine.active[6] = false;
    EXPECT_FALSE (p->isCarryApplicable (6));   // the last case is per voice, but the slot is off
}

TEST_F (EditorServices, RoutesOntoResoOnlyKnobsCountWhileTheFilterIsNotReso)
{
    // Choice 9 is RESO. The count is about routes that the current type leaves without effect, so
    // the test needs another type in force.
    ASSERT_NE (p->parameters.getRawParameterValue ("filttype")->load(), 9.0f);   // default LP
    p->setModSlotActive (2, true, nullptr);
    p->setModDepth (2, modTargetIndexOf ("filtreso_damp"), 0.5f);
    p->setModDepth (2, modTargetIndexOf ("filtreso_mix"), 1.0e-7f);   // below the route threshold
    p->setModDepth (2, modTargetIndexOf ("cutoff"), 1.0f);            // not RESO-only
    EXPECT_EQ (countRoutesDisabledByChoice (*p, "filttype", 9), 1);
    EXPECT_EQ (countRoutesDisabledByChoice (*p, "f2_filttype", 9), 0);

    // The depths stay as they are; switching the slot off is enough to take its route out of the
    // count, from 1 to 0.
    p->modEngine.active[2] = false;
    EXPECT_EQ (countRoutesDisabledByChoice (*p, "filttype", 9), 0);
}

TEST_F (EditorServices, DisplayHandOversStartEmpty)
{
    // -1 stands for no note, because 0 is a valid MIDI note number.
    EXPECT_EQ (p->playRuntime.playInputNote.load(), -1);
    EXPECT_EQ (p->liveTable(), nullptr);   // no set with axes built yet
}
