#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "support/FenkProcessorTestUtils.h"
#include "support/FenkTestUtils.h"

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 480;
namespace vm = fenkvoicemod;

// A processor with only MOD slot 1 active: a unipolar ENV with a slow attack.
struct EnvRig
{
    EnvRig()
    {
        p.prepareToPlay (rate, block);
        p.modEngine.active.fill (false);
        p.modEngine.active[0] = true;
        auto& st = p.modEngine.slots[0];
        st.sourceType = talven::sourceEnv;
        st.perVoice = st.naturalPerVoice();
        st.polarity = 0;
        st.bipolar = false;
        fenktest::setPlain (p, "lfo1_atk", 0.3f);
        fenktest::setPlain (p, "lfo1_sus", 1.0f);
        fenktest::setPlain (p, "lfo1_carry", 0.0f);
        fenktest::setPlain (p, "lfo1_depth", 1.0f);
    }
    void play (int blocks, int note = -1)
    {
        for (int k = 0; k < blocks; ++k)
        {
            juce::MidiBuffer m;
            if (k == 0 && note >= 0)
                m.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            p.processBlock (buffer, m);
            finite = finite && fenktest::allFinite (buffer);
        }
    }
    // Note 60, ten blocks later note 67, two blocks on: the older voice,
    // then the newer one (each checked to sound).
    std::pair<const FenkVoice*, const FenkVoice*> playApart()
    {
        play (10, 60);
        play (2, 67);
        const auto* older = voice (60);
        const auto* newer = voice (67);
        EXPECT_NE (older, nullptr);
        EXPECT_NE (newer, nullptr);
        return { older, newer };
    }
    // Notes 36 and 84 started together, 20 blocks on: the low voice, then
    // the high one (each checked to sound).
    std::pair<const FenkVoice*, const FenkVoice*> playLowAndHigh()
    {
        juce::MidiBuffer m;
        m.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
        m.addEvent (juce::MidiMessage::noteOn (1, 84, (juce::uint8) 100), 0);
        p.processBlock (buffer, m);
        play (20);
        const auto* low = voice (36);
        const auto* high = voice (84);
        EXPECT_NE (low, nullptr);
        EXPECT_NE (high, nullptr);
        return { low, high };
    }
    const FenkVoice* voice (int note)
    {
        for (int i = 0; i < p.voicePool.count(); ++i)
            if (p.voicePool[i].isActive() && p.voicePool[i].note == note)
                return &p.voicePool[i];
        return nullptr;
    }
    FenkAudioProcessor p;
    juce::AudioBuffer<float> buffer { 2, block };
    bool finite = true;
};
} // namespace

// A per-voice ENV routed to the voices' own targets: two notes started
// apart each follow their own envelope. The newest voice hears the block's
// modulation (its own sum stays near 0); the older one, further up its
// attack, adds its lead.
TEST (VoiceModulationRoutes, NotesStartedApartFollowTheirOwnEnvelopes)
{
    struct Case { const char* target; int index; };
    for (const auto c : { Case { "cutoff", vm::cutoff }, Case { "position", vm::position }, Case { "pitch", vm::pitch },
                          Case { "pan", vm::pan }, Case { "resonance", vm::resonance }, Case { "air", vm::air },
                          Case { "mesh_b", vm::meshB }, Case { "uniwidth", vm::unisonWidth } })
    {
        SCOPED_TRACE (c.target);
        EnvRig rig;
        rig.p.setModDepth (0, modTargetIndexOf (c.target), 0.5f);
        const auto [older, newer] = rig.playApart();
        ASSERT_TRUE (older != nullptr && newer != nullptr);
        ASSERT_NE (rig.p.renderSettings.voiceMod, nullptr);
        EXPECT_TRUE (rig.p.renderSettings.voiceMod->target[c.index]);
        const float a = older->modRamp.current[c.index], b = newer->modRamp.current[c.index];
        EXPECT_GT (std::abs (a), 4.0f * std::abs (b) + 1.0e-4f) << a << " " << b;
        EXPECT_GT (older->modEnvs[0].level, newer->modEnvs[0].level + 0.1f);
        if (c.index == vm::unisonWidth) // the per-block unison update reads it
        {
            EXPECT_EQ (older->widthOffset, older->modRamp.current[c.index]);
        }
        EXPECT_TRUE (rig.finite);
    }
}

// The voices advance their MOD ENVs sample by sample: after a whole number
// of blocks the newest voice's envelope is where one stepped per sample is.
TEST (VoiceModulationRoutes, VoiceEnvelopesAdvanceEverySample)
{
    EnvRig rig;
    rig.p.setModDepth (0, modTargetIndexOf ("cutoff"), 0.5f);
    rig.play (3, 60);
    const auto* v = rig.voice (60);
    ASSERT_NE (v, nullptr);
    AhdsrEnvelope reference;
    reference.gateOn();
    for (int i = 0; i < 3 * block; ++i)
        reference.next (rig.p.modBlock.envRecords[0], rate);
    EXPECT_NEAR (v->modEnvs[0].level, reference.level, 1.0e-5f);
}

// Which MOD slots run fast (their modulation needs per-sample work, so the
// voices leave control rate): short LOOP envelopes, per-voice PEAK, RMS and
// TRANSIENT followers, and clocks above 50 Hz, a STEP slot counted per step
// and a PACHINKO slot per cell. CONTEXT, MACRO and X/Y PAD never.
TEST (VoiceModulationRoutes, RunFastRuleTable)
{
    struct Case
    {
        const char* name;
        int source;
        float cycleHz;                  // phase increment x sample rate
        bool fast;
        int envMode = 0;
        float attack = 0.005f, hold = 0.0f, decay = 0.01f, timeScale = 1.0f;
        int perVoice = 0, detector = 0, steps = 8, cells = 8, direction = 0;
    };
    using namespace talven;
    const Case cases[] = {
        { "ENV LOOP, 15 ms cycle", sourceEnv, 0.0f, true, 2 },
        { "ENV LOOP, hold makes 25 ms", sourceEnv, 0.0f, false, 2, 0.005f, 0.01f, 0.01f },
        { "ENV LOOP, 15 ms x10", sourceEnv, 0.0f, false, 2, 0.005f, 0.0f, 0.01f, 10.0f },
        { "ENV SUSTAIN, short", sourceEnv, 0.0f, false, 0 },
        { "ENV ONE-SHOT, short", sourceEnv, 0.0f, false, 1 },
        { "FOLLOW per voice PEAK", sourceFollow, 0.0f, true, 0, 0, 0, 0, 1, 1, 0 },
        { "FOLLOW per voice RMS", sourceFollow, 0.0f, true, 0, 0, 0, 0, 1, 1, 1 },
        { "FOLLOW per voice TRANSIENT", sourceFollow, 0.0f, true, 0, 0, 0, 0, 1, 1, 2 },
        { "FOLLOW per voice CENTROID", sourceFollow, 0.0f, false, 0, 0, 0, 0, 1, 1, 3 },
        { "FOLLOW global PEAK", sourceFollow, 0.0f, false, 0, 0, 0, 0, 1, 0, 0 },
        { "LFO 60 Hz", sourceLfo, 60.0f, true },
        { "LFO 49.5 Hz", sourceLfo, 49.5f, false },
        { "MSEG 80 Hz", sourceMseg, 80.0f, true },
        { "PLAY 70 Hz", sourcePlay, 70.0f, true },
        { "STEP 8 steps at 7 Hz", sourceStep, 7.0f, true },
        { "STEP 8 steps at 6 Hz", sourceStep, 6.0f, false },
        { "STEP 4 ping-pong (6 positions) at 9 Hz", sourceStep, 9.0f, true, 0, 0, 0, 0, 1, 0, 0, 4, 8, 2 },
        { "PACHINKO 16 cells at 4 Hz", sourcePachinko, 4.0f, true, 0, 0, 0, 0, 1, 0, 0, 8, 16 },
        { "PACHINKO 4 cells at 12 Hz", sourcePachinko, 12.0f, false, 0, 0, 0, 0, 1, 0, 0, 8, 4 },
        { "CONTEXT", sourceContext, 500.0f, false },
        { "MACRO", sourceMacro, 500.0f, false },
        { "X/Y PAD", sourceXyPad, 500.0f, false },
    };
    FenkAudioProcessor p;
    p.prepareToPlay (rate, block);
    for (const auto& c : cases)
    {
        auto& st = p.modEngine.slots[3];
        st = SlotSettings();
        st.sourceType = c.source;
        st.perVoice = c.perVoice;
        st.followerDetector = c.detector;
        st.stepSequence.steps = c.steps;
        st.stepSequence.direction = c.direction;
        st.pachinko.length = c.cells;
        p.modEngine.runtime[3].phaseStep = (float) (c.cycleHz / rate);
        auto& env = p.modBlock.envRecords[3];
        env.mode = c.envMode;
        env.attack = c.attack;
        env.hold = c.hold;
        env.decay = c.decay;
        env.timeScale = c.timeScale;
        EXPECT_EQ (FenkBlockModulator::isFastModSlot (p.modEngine, p.modBlock, 3, rate), c.fast) << c.name;
    }
}

// FOLLOW slots on tap VOICE follow each voice's own signal: with the LOW band
// a RMS follower reads more of a low note than of a high one played with it,
// and a CENTROID follower (analysed once per block) places the high note
// higher. The route to cutoff makes the voices add their own difference.
TEST (VoiceModulationRoutes, VoiceFollowersHearTheirOwnVoice)
{
    EnvRig rig;
    auto& p = rig.p;
    p.modEngine.active[1] = true;
    for (int s = 0; s < 2; ++s)
    {
        auto& st = p.modEngine.slots[(size_t) s];
        st.sourceType = talven::sourceFollow;
        st.followerTap = 2;
        st.followerDetector = s == 0 ? talven::detectorRms : talven::detectorCentroid;
        st.followerBand = s == 0 ? 1 : 0;
        st.perVoice = st.naturalPerVoice();
        st.bipolar = false;
        fenktest::setPlain (p, s == 0 ? "lfo1_depth" : "lfo2_depth", 1.0f);
        p.setModDepth (s, modTargetIndexOf ("cutoff"), 0.3f);
    }
    const auto [low, high] = rig.playLowAndHigh();
    ASSERT_TRUE (low != nullptr && high != nullptr);
    ASSERT_NE (p.renderSettings.voiceMod, nullptr);
    EXPECT_TRUE (p.renderSettings.voiceMod->followers);
    EXPECT_FALSE (p.renderSettings.voiceMod->followerFeedback); // cutoff comes after the oscillator
    EXPECT_GT (low->slotOutputs[0], 2.0f * high->slotOutputs[0]);
    EXPECT_GT (low->slotOutputs[0], 0.05f);
    EXPECT_GT (high->slotOutputs[1], low->slotOutputs[1] + 0.1f);
    EXPECT_NE (low->modRamp.current[vm::cutoff], high->modRamp.current[vm::cutoff]);
    EXPECT_TRUE (rig.finite);
}

// A sample follower routed to an envelope setting reaches each voice's own
// copy, from the voice's signal of the sample before (the render steps one
// sample at a time for it): a low note, louder through the LOW band, decays
// longer than a high one.
TEST (VoiceModulationRoutes, SampleFollowersMoveEachVoicesEnvelopeSettings)
{
    EnvRig rig;
    auto& p = rig.p;
    auto& st = p.modEngine.slots[0];
    st.sourceType = talven::sourceFollow;
    st.followerTap = 2;
    st.followerDetector = talven::detectorRms;
    st.followerBand = 1;
    st.perVoice = st.naturalPerVoice();
    p.setModDepth (0, modTargetIndexOf ("adecay"), 0.5f);
    const auto [low, high] = rig.playLowAndHigh();
    ASSERT_TRUE (low != nullptr && high != nullptr);
    ASSERT_NE (p.renderSettings.voiceMod, nullptr);
    EXPECT_TRUE (p.renderSettings.voiceMod->followerFeedback);
    EXPECT_TRUE (p.renderSettings.perVoice.ampEnv);
    EXPECT_GT (low->slotOutputs[0], 2.0f * high->slotOutputs[0]);
    EXPECT_GT (low->ampEnvParams.decay, high->ampEnvParams.decay * 1.05f)
        << low->ampEnvParams.decay << " " << high->ampEnvParams.decay;
    EXPECT_TRUE (rig.finite);
}

// A per-voice ENV with a PROC stage (and one bound per voice through its
// FUNCTION's INPUT B) now runs in each voice: two notes started apart differ
// instead of both following the newest.
TEST (VoiceModulationRoutes, StagedSlotsRunPerVoice)
{
    for (const bool function : { false, true })
    {
        SCOPED_TRACE (function ? "FUNCTION on an LFO, INPUT B the ENV" : "PROC on the ENV");
        EnvRig rig;
        auto& p = rig.p;
        int routed = 0;
        if (function)
        {
            p.modEngine.active[1] = true;
            auto& st = p.modEngine.slots[1];
            st.sourceType = talven::sourceMacro;
            st.perVoice = st.naturalPerVoice();
            st.func = 5; // ADD
            st.inputBType = 1;
            st.inputBSlot = 0;
            fenktest::setPlain (p, "lfo2_depth", 1.0f);
            fenktest::setPlain (p, "lfo2_macro", 0.2f);
            routed = 1;
        }
        else
            p.modEngine.slots[0].proc[0] = 1; // INVERT
        p.setModDepth (routed, modTargetIndexOf ("cutoff"), 0.5f);
        const auto [older, newer] = rig.playApart();
        ASSERT_TRUE (older != nullptr && newer != nullptr);
        ASSERT_NE (p.renderSettings.voiceMod, nullptr);
        EXPECT_TRUE (p.renderSettings.voiceMod->target[vm::cutoff]);
        EXPECT_GT (std::abs (older->modRamp.current[vm::cutoff] - newer->modRamp.current[vm::cutoff]), 0.02f);
        EXPECT_NE (older->modOutputs[(size_t) routed], newer->modOutputs[(size_t) routed]);
        EXPECT_TRUE (rig.finite);
    }
}

// Which clock places a per-voice route's TIME curve in the voices: the note
// clock for a curve restarted by every note, the processor's for one along
// the song, the value itself when the route's own slot drives it, and the
// voice's output of a per-voice TIME SOURCE slot.
TEST (VoiceModulationRoutes, RouteCurvesOfTheVoices)
{
    using C = vm::RouteCurve;
    struct Case
    {
        const char* name;
        bool retrig;
        int source;
        int clock;
    };
    const Case cases[] = {
        { "retriggered", true, -1, C::noteTime },
        { "along the song", false, -1, C::processor },
        { "driven by its own slot", false, 0, C::ownValue },
        { "driven by a per-voice ENV", true, 1, C::voiceSlot },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EnvRig rig;
        auto& p = rig.p;
        p.modEngine.active[1] = true;
        p.modEngine.slots[1].sourceType = talven::sourceEnv;
        p.modEngine.slots[1].perVoice = 1;
        const int cutoff = modTargetIndexOf ("cutoff");
        p.setModDepth (0, cutoff, 0.5f);
        fenkremaptime::Cfg cfg;
        cfg.timeOn = true;
        cfg.syncOn = 0;
        cfg.retrig = c.retrig;
        cfg.timeSource = c.source;
        p.setRouteTimeRemap (0, cutoff, cfg);
        rig.play (2, 60);
        const auto* routes = p.renderSettings.voiceMod;
        ASSERT_NE (routes, nullptr);
        const auto& slot = routes->slots[0];
        ASSERT_EQ (slot.slot, 0);
        EXPECT_TRUE (slot.curved[vm::cutoff]);
        EXPECT_EQ (slot.curves[vm::cutoff].clock, c.clock);
        EXPECT_NE (slot.curves[vm::cutoff].time, nullptr);
        EXPECT_TRUE (rig.finite);
    }
}
