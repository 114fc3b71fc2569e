#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "support/FenkProcessorTestUtils.h"
#include "support/FenkTestUtils.h"
#include "state/FenkModTargetTable.h"

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

using namespace talven;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// A prepared processor whose MOD slots start inactive; slots are set up by
// the test, then blocks are played with optional MIDI.
struct ModRig
{
    ModRig()
    {
        p->prepareToPlay (rate, block);
        p->modEngine.active.fill (false);
    }

    SlotSettings& slot (int s) { return p->modEngine.slots[(size_t) s]; }
    SlotRuntime& rt (int s) { return p->modEngine.runtime[(size_t) s]; }
    void use (int s, int source, bool bipolar)
    {
        p->modEngine.active[(size_t) s] = true;
        slot (s).sourceType = source;
        refresh (s);
        slot (s).polarity = bipolar ? 1 : 0;
        slot (s).bipolar = bipolar;
    }
    // The domain by the per-voice rule, after a sub-setting changed.
    void refresh (int s) { slot (s).perVoice = slot (s).naturalPerVoice(); }
    void set (int s, const char* key, float value)
    {
        const juce::String id = "lfo" + juce::String (s + 1) + "_" + key;
        fenktest::setPlain (*p, id.toRawUTF8(), value);
    }

    void run (int blocks, juce::MidiBuffer midi = {})
    {
        for (int k = 0; k < blocks; ++k)
        {
            juce::MidiBuffer m;
            if (k == 0)
                m = midi;
            p->processBlock (buffer, m);
            finite = finite && fenktest::allFinite (buffer);
        }
    }
    static juce::MidiBuffer noteOn (std::initializer_list<int> notes)
    {
        juce::MidiBuffer m;
        for (int n : notes)
            m.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100), 0);
        return m;
    }
    static juce::MidiBuffer noteOff (int note)
    {
        juce::MidiBuffer m;
        m.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        return m;
    }

    std::unique_ptr<FenkAudioProcessor> p = std::make_unique<FenkAudioProcessor>();
    juce::AudioBuffer<float> buffer { 2, block };
    bool finite = true;
};
} // namespace

TEST (ModBlock, LfoRunsWhileKeysAreHeldAtItsFreeRate)
{
    ModRig rig;
    rig.use (0, sourceLfo, true);
    rig.set (0, "rate", 0.5f); // 0.05 x 4000^0.5 = 3.1623 Hz
    rig.run (10);
    EXPECT_EQ (rig.rt (0).phase, 0.0) << "no key held: the clock stands";
    EXPECT_NEAR (rig.rt (0).output, 0.0f, 1e-6f);
    EXPECT_NEAR (rig.rt (0).phaseStep, 3.16228f / rate, 1e-8);

    rig.run (1, ModRig::noteOn ({ 60 }));
    std::set<float> seen;
    for (int k = 0; k < 30; ++k)
    {
        rig.run (1);
        const float out = rig.rt (0).output;
        ASSERT_TRUE (std::isfinite (out));
        ASSERT_LE (std::abs (out), 1.0f);
        seen.insert (out);
    }
    EXPECT_GT (seen.size(), 25u);
    // The note's own block counts no held key yet (the census runs before the
    // MIDI walk): 30 blocks advanced, and the last block read the phase of 29.
    const double expectedPhase = std::fmod (30.0 * block * 3.16228 / rate, 1.0);
    EXPECT_NEAR (rig.rt (0).phase, expectedPhase, 1e-4);
    EXPECT_NEAR (rig.rt (0).output, (float) std::sin (2.0 * juce::MathConstants<double>::pi * 29.0 * block * 3.16228 / rate), 1e-3f);
    EXPECT_TRUE (rig.finite);
}

TEST (ModBlock, TempoSyncAndTheSyncMultiplier)
{
    struct Case { int source; float num, den; float multDepth; double hz; };
    const Case cases[] = {
        { sourceLfo, 1, 4, 0.0f, 2.0 },           // a quarter at 120 BPM
        { sourceLfo, 1, 1, 0.0f, 0.5 },           // a whole note
        { sourceLfo, 1, 4, 1.0f, 8.0 },           // multiplier at its top step: x4
        { sourceLfo, 1, 4, -1.0f, 0.5 },          // bottom step: x1/4
        { sourceLfo, 1, 4, 0.0000005f, 2.0 },     // too small to count as modulating
        { sourceStep, 1, 16, 0.0f, 8.0 / 8.0 },   // STEP divides by its 8 positions
        { sourcePachinko, 1, 4, 0.0f, 2.0 / 5.0 },// PACHINKO by its cells (5 here)
    };
    for (const auto& c : cases)
    {
        ModRig rig;
        rig.use (0, c.source, true);
        rig.slot (0).pachinko.length = 5;
        rig.set (0, "syncon", 1.0f);
        rig.set (0, "syncnum", c.num);
        rig.set (0, "syncden", c.den);
        // A MACRO at 1 (UNI) drives slot 0's sync multiplier target.
        rig.use (1, sourceMacro, false);
        rig.set (1, "macro", 1.0f);
        rig.set (1, "depth", 1.0f);
        rig.p->setModDepth (1, fenkmodtargets::firstSyncMultTarget, c.multDepth);
        rig.run (40);
        EXPECT_NEAR (rig.rt (0).rateHz, c.hz, 1e-3 * c.hz) << "source " << c.source << " " << c.num << "/" << c.den
                                                            << " mult depth " << c.multDepth;
        EXPECT_NEAR (rig.rt (0).phaseStep, c.hz / rate, 1e-6 * c.hz);
    }
}

TEST (ModBlock, MacroSmoothsAQuarterOfTheWayPerBlock)
{
    ModRig rig;
    rig.use (0, sourceMacro, false);
    rig.set (0, "macro", 1.0f);
    rig.run (1);
    EXPECT_NEAR (rig.rt (0).output, 0.25f, 1e-6f);
    rig.run (1);
    EXPECT_NEAR (rig.rt (0).output, 0.4375f, 1e-6f);
    rig.slot (0).bipolar = true; // BI: 2v - 1
    rig.run (1);
    EXPECT_NEAR (rig.rt (0).output, 2.0f * 0.578125f - 1.0f, 1e-6f);
}

TEST (ModBlock, EnvModesFollowTheNewestVoice)
{
    struct Case { int mode; const char* name; };
    for (const auto c : { Case { 0, "SUSTAIN" }, Case { 1, "ONE-SHOT" }, Case { 2, "LOOP" } })
    {
        ModRig rig;
        rig.use (0, sourceEnv, false);
        rig.slot (0).envMode = c.mode;
        rig.set (0, "carry", 0.0f);
        rig.run (1, ModRig::noteOn ({ 60 }));
        float lo = 2.0f, hi = -1.0f;
        for (int k = 0; k < 50; ++k)
        {
            rig.run (1);
            if (k >= 20)
            {
                lo = std::min (lo, rig.rt (0).output);
                hi = std::max (hi, rig.rt (0).output);
            }
        }
        if (c.mode == 0)
        {
            EXPECT_NEAR (lo, 0.8f, 1e-3f) << c.name; // holds the sustain level
            EXPECT_NEAR (hi, 0.8f, 1e-3f) << c.name;
        }
        else if (c.mode == 1)
            EXPECT_EQ (hi, 0.0f) << c.name << ": ends after its decay, key held or not";
        else
        {
            EXPECT_LT (lo, 0.9f) << c.name;
            EXPECT_GT (hi, 0.95f) << c.name << ": restarts its attack";
        }
        EXPECT_TRUE (rig.finite);

        // Release: SUSTAIN falls to 0.
        if (c.mode == 0)
        {
            rig.run (40, ModRig::noteOff (60));
            EXPECT_NEAR (rig.rt (0).output, 0.0f, 1e-4f);
        }
    }
}

TEST (ModBlock, CarryFadesTowardANewVoice)
{
    FenkModBlock::Carry carry;
    EXPECT_EQ (FenkModBlock::carryToNewestVoice (1, 0.5f, 0.0f, 0.01f, carry), 0.5f); // CARRY 0 jumps
    EXPECT_EQ (FenkModBlock::carryToNewestVoice (2, 1.0f, 0.0f, 0.01f, carry), 1.0f);
    // A new voice with CARRY 0.1 s: from 1 toward 0 with time constant 0.1 s.
    const float x = FenkModBlock::carryToNewestVoice (3, 0.0f, 0.1f, 0.1f, carry);
    EXPECT_NEAR (x, std::exp (-1.0f), 1e-5f);
    const float y = FenkModBlock::carryToNewestVoice (3, 0.0f, 0.1f, 0.1f, carry);
    EXPECT_NEAR (y, std::exp (-2.0f), 1e-5f);
    // After five time constants the target holds; no voice (-1) is a change like any other.
    for (int i = 0; i < 3; ++i)
        FenkModBlock::carryToNewestVoice (3, 0.0f, 0.1f, 0.1f, carry);
    EXPECT_EQ (FenkModBlock::carryToNewestVoice (3, 0.0f, 0.1f, 0.1f, carry), 0.0f);
    EXPECT_NEAR (FenkModBlock::carryToNewestVoice (-1, 1.0f, 0.1f, 0.1f, carry), 1.0f - std::exp (-1.0f), 1e-5f);
}

TEST (ModBlock, MasterBypassFadesEveryGainWithin30ms)
{
    ModRig rig;
    rig.use (0, sourceLfo, true);
    rig.set (0, "depth", 1.0f);
    rig.run (2);
    EXPECT_EQ (rig.rt (0).globalGain, 1.0f);
    rig.p->sectionFlags.modMasterBypassed = true;
    rig.run (1);
    EXPECT_GT (rig.rt (0).globalGain, 0.0f);
    rig.run (2); // 1536 samples > 30 ms at 48 kHz
    EXPECT_EQ (rig.rt (0).globalGain, 0.0f);
    rig.p->sectionFlags.modMasterBypassed = false;
    rig.run (3);
    EXPECT_EQ (rig.rt (0).globalGain, 1.0f);

    // A bypassed slot has no gain.
    rig.p->modEngine.bypassed[0] = true;
    rig.run (1);
    EXPECT_EQ (rig.rt (0).globalGain, 0.0f);
}

TEST (ModBlock, DepthRoutesIgnoreTheSlotItselfAndBypassedInputsReadZero)
{
    ModRig rig;
    // Slot 1: MACRO at 1 (UNI). Slot 0: MOD WHEEL (at 0), FUNCTION ADD with INPUT B = slot 1.
    rig.use (1, sourceMacro, false);
    rig.set (1, "macro", 1.0f);
    rig.set (1, "depth", 0.5f);
    rig.use (0, sourceContext, false);
    rig.slot (0).contextSource = 3;
    rig.refresh (0);
    rig.set (0, "depth", 0.25f);
    rig.slot (0).inputBType = 1;
    rig.slot (0).inputBSlot = 1;
    rig.slot (0).func = 5; // ADD
    rig.p->setModDepth (0, 70 + 1, 1.0f);            // slot 0 on its own depth: no effect
    rig.run (60);
    EXPECT_NEAR (rig.rt (0).modulatedDepth, 0.25f, 1e-6f);
    EXPECT_NEAR (rig.rt (0).output, 1.0f, 1e-4f);    // 0 + INPUT B (slot 1's raw 1)

    rig.p->setModDepth (1, 70 + 1, 0.5f);            // slot 1 on slot 0's depth: 0.5 x 1 x 0.5
    rig.run (1);
    EXPECT_NEAR (rig.rt (0).modulatedDepth, 0.5f, 1e-4f);

    rig.p->modEngine.bypassed[1] = true;             // a bypassed INPUT B reads 0
    rig.run (1);
    EXPECT_NEAR (rig.rt (0).output, 0.0f, 1e-4f);
    EXPECT_NEAR (rig.rt (0).modulatedDepth, 0.25f, 1e-6f); // and drops out of the sums
}

TEST (ModBlock, PerVoiceInputBIsInheritedAlongAChain)
{
    ModRig rig;
    // Slot 11 is an ENV; slot s reads slot s + 1 as INPUT B, so each pass
    // marks one more slot, from the top down.
    rig.use (11, sourceEnv, false);
    for (int s = 0; s < 11; ++s)
    {
        rig.use (s, sourceLfo, true);
        rig.slot (s).inputBType = 1;
        rig.slot (s).inputBSlot = s + 1;
        rig.slot (s).func = 7;
    }
    rig.run (1);
    for (int s = 0; s < 11; ++s)
        EXPECT_TRUE (rig.p->modBlock.perVoiceInherited[(size_t) s]) << s;
    EXPECT_FALSE (rig.p->modBlock.perVoiceInherited[11]); // per voice by its own domain
    EXPECT_TRUE (rig.p->modBlock.perVoiceMark[11]);

    // A per-voice CONTEXT as INPUT B also makes the slot per voice; a global one does not.
    rig.slot (0).inputBType = 2;
    rig.slot (0).inputBContext = 0; // VELOCITY
    rig.run (1);
    EXPECT_TRUE (rig.p->modBlock.perVoiceInherited[0]);
    rig.slot (0).inputBContext = 3; // MOD WHEEL
    rig.run (1);
    EXPECT_FALSE (rig.p->modBlock.perVoiceInherited[0]);
}

TEST (ModBlock, ContextsAndChordRank)
{
    ModRig rig;
    rig.use (0, sourceContext, false);
    rig.slot (0).contextSource = 3; // MOD WHEEL
    rig.refresh (0);
    rig.use (1, sourceContext, true);
    rig.slot (1).contextSource = 12; // LAST NOTE
    rig.refresh (1);
    rig.use (2, sourceContext, false);
    rig.slot (2).contextSource = 20; // MIDI CC
    rig.refresh (2);
    rig.slot (2).ccNumber = -1;       // reads CC 0
    rig.use (3, sourceContext, false);
    rig.slot (3).contextSource = 7;  // POLY
    rig.refresh (3);

    rig.use (4, sourceContext, false);
    rig.slot (4).contextSource = 11; // NOTE DENSITY: three notes at one time read 1
    rig.refresh (4);
    rig.use (5, sourceContext, false);
    rig.slot (5).contextSource = 8;  // NOTE COUNT: note-ons mod 8, over 7
    rig.refresh (5);

    juce::MidiBuffer midi = ModRig::noteOn ({ 60, 64, 67 });
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 0, 127), 0);
    rig.run (30, midi);
    EXPECT_NEAR (rig.rt (0).output, 1.0f, 1e-4f);
    EXPECT_NEAR (rig.rt (1).output, (67.0f - 60.0f) / 36.0f, 1e-4f);
    EXPECT_NEAR (rig.rt (2).output, 1.0f, 1e-4f);
    EXPECT_NEAR (rig.rt (3).output, 3.0f * 0.0625f, 1e-3f);
    EXPECT_NEAR (rig.rt (4).output, 1.0f, 1e-3f);
    EXPECT_NEAR (rig.rt (5).output, 3.0f / 7.0f, 1e-6f);

    for (int i = 0; i < rig.p->voicePool.count(); ++i)
    {
        const auto& v = rig.p->voicePool[i];
        if (! v.isSounding())
            continue;
        const float expected = v.note == 60 ? 0.0f : v.note == 64 ? 0.5f : 1.0f;
        EXPECT_EQ (v.chordRank[0], expected) << v.note;
    }
}

TEST (ModBlock, StepSequenceAndFollowerThroughProcessBlock)
{
    ModRig rig;
    rig.use (0, sourceStep, true);
    auto& seq = rig.slot (0).stepSequence;
    seq.steps = 4;
    seq.values[0] = -1.0f;
    seq.values[1] = -0.5f;
    seq.values[2] = 0.5f;
    seq.values[3] = 1.0f;
    rig.set (0, "syncon", 1.0f);
    rig.set (0, "syncnum", 1.0f);
    rig.set (0, "syncden", 16.0f); // a 16th per step: 2 Hz over 4 steps
    rig.set (0, "glide", 0.0f);

    // FOLLOW on the rendered output (SELF, PEAK); FOLLOW on a missing side chain.
    rig.use (1, sourceFollow, false);
    rig.use (2, sourceFollow, false);
    rig.slot (2).followerTap = 1;
    rig.refresh (2);

    rig.run (3, ModRig::noteOn ({ 69 })); // the first steps come in
    std::set<int> levels;
    for (int k = 0; k < 120; ++k)
    {
        rig.run (1);
        levels.insert ((int) std::lround (rig.rt (0).output * 4.0f));
    }
    EXPECT_EQ (levels, (std::set<int> { -4, -2, 2, 4 }));
    EXPECT_GT (rig.rt (1).output, 0.01f);
    EXPECT_EQ (rig.rt (2).output, 0.0f);
    EXPECT_TRUE (rig.p->modBlock.inputMissing[2].load());
    EXPECT_FALSE (rig.p->modBlock.inputMissing[1].load());
    EXPECT_TRUE (rig.finite);
}

TEST (ModBlock, BadSettingsStayFiniteAndInRange)
{
    ModRig rig;
    for (int s = 0; s < 12; ++s)
        rig.p->modEngine.active[(size_t) s] = true;
    const int kinds[] = { -7, 99, sourceLfo, sourceEnv, sourceContext, sourceStep, sourceMacro, sourceFollow,
                          sourcePachinko, sourceXyPad, sourceMseg, sourcePlay };
    for (int s = 0; s < 12; ++s)
    {
        auto& st = rig.slot (s);
        st.sourceType = kinds[s];
        st.perVoice = st.naturalPerVoice();
        st.contextSource = 1000;
        st.followerDetector = 42;
        st.followerBand = -3;
        st.envMode = 17;
        st.msegAnchor = 55;
        st.msegTrigger = -4;
        st.syncMultSet = 9;
        st.proc[0] = 99;
        st.proc[1] = -1;
        st.func = 77;
        st.inputBType = 1;
        st.inputBSlot = 500;
        st.stepSequence.steps = -20;
        st.stepSequence.direction = 12;
        st.stepSequence.rotation = -2147483647;
        st.stepSequence.values[0] = std::numeric_limits<float>::quiet_NaN();
        st.pachinko.length = 0;
        st.ccNumber = 9999;
        rig.set (s, "syncon", (s & 1) ? 1.0f : 0.0f);
        rig.set (s, "shape", (float) (s % 10));
        rig.set (s, "rate", 1.0f);
        rig.set (s, "depth", 1.0f);
        rig.p->setModDepth (s, 70 + 24 * ((s + 1) % 12), 1.0f); // every slot drives the next one's rate
    }
    // Raw parameter values that are not numbers (a corrupt automation value) count as missing.
    const float qnan = std::numeric_limits<float>::quiet_NaN();
    for (const char* id : { "lfo1_rate", "lfo2_depth", "lfo3_syncden", "lfo4_shape", "lfo5_glide", "lfo6_fatk",
                            "lfo7_scatter", "lfo8_carry", "lfo9_atk", "lfo10_playsmooth", "lfo11_macro", "lfo12_rate" })
        rig.p->parameters.getRawParameterValue (id)->store (qnan);
    rig.run (1, ModRig::noteOn ({ 40, 52, 64, 76 }));
    for (int k = 0; k < 60; ++k)
    {
        rig.run (1);
        for (int s = 0; s < 12; ++s)
        {
            const auto& rt = rig.rt (s);
            ASSERT_TRUE (std::isfinite (rt.output) && std::abs (rt.output) <= 1.0f) << "slot " << s << " block " << k;
            ASSERT_TRUE (std::isfinite (rt.phase) && rt.phase >= 0.0 && rt.phase <= 1.0) << s;
            ASSERT_TRUE (std::isfinite (rt.phaseStep) && rt.phaseStep >= 0.0f) << s;
        }
    }
    EXPECT_TRUE (rig.finite);
    EXPECT_TRUE (std::isfinite (FenkModBlock::freeRateHz (std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE (std::isfinite (FenkModBlock::syncedRateHz (120.0, 0.0f)));
    EXPECT_EQ (FenkModBlock::syncFractionBeats (0.0f, -3.0f), 4.0f);
}

namespace
{
struct PlayHead : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> info;
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    void set (double bpm, double ppq, bool playing)
    {
        PositionInfo p;
        p.setBpm (bpm);
        p.setPpqPosition (ppq);
        p.setIsPlaying (playing);
        info = p;
    }
};
} // namespace

TEST (ModBlock, SyncedSlotsFollowTheHostTempoAndSongPosition)
{
    ModRig rig;
    PlayHead head;
    rig.p->setPlayHead (&head);
    rig.use (0, sourceLfo, true);
    rig.set (0, "syncon", 1.0f);
    rig.set (0, "syncnum", 1.0f);
    rig.set (0, "syncden", 1.0f); // one bar of 4 beats
    rig.use (1, sourceLfo, true);
    rig.set (1, "syncon", 1.0f);
    rig.set (1, "syncnum", 1.0f);
    rig.set (1, "syncden", 1.0f);
    rig.slot (1).msegAnchor = 3; // FREE: never locks

    head.set (90.0, 0.0, false);
    rig.run (2);
    EXPECT_NEAR (rig.rt (0).rateHz, 90.0 / 60.0 / 4.0, 1e-5);

    // Playing from beat 5: the locked slot reads phase 5 / 4 - 1 = 0.25 (SINE: 1).
    for (int k = 0; k < 3; ++k)
    {
        head.set (120.0, 5.0 + k * 0.001, true);
        rig.run (1);
    }
    EXPECT_NEAR (rig.rt (0).output, (float) std::sin (2.0 * juce::MathConstants<double>::pi * (0.25 + 0.002 / 4.0)), 1e-4f);
    EXPECT_NEAR (rig.rt (1).phase, 0.0, 1e-12) << "FREE ignores the song (and no key is held)";
    rig.p->setPlayHead (nullptr);
}

TEST (ModBlock, NoteOnRestartsByAnchorAndRetrigger)
{
    struct Case { int anchor; bool retrig; bool firstKeyRestarts, legatoKeyRestarts; };
    for (const auto c : { Case { 1, false, true, false },   // NOTE-ON: first key of a phrase only
                          Case { 0, false, false, false },  // AUTO without retrigger: free running
                          Case { 0, true, true, true },     // RETRIG: every key
                          Case { 3, true, false, false } }) // FREE ignores RETRIG
    {
        ModRig rig;
        rig.use (0, sourceLfo, true);
        rig.set (0, "rate", 0.8f);
        rig.set (0, "retrig", c.retrig ? 1.0f : 0.0f);
        rig.slot (0).msegAnchor = c.anchor;
        rig.run (1, ModRig::noteOn ({ 60 }));
        rig.run (5);
        rig.run (1, ModRig::noteOff (60));
        rig.run (40); // the voice ends; a held key is gone
        rig.rt (0).phase = 0.5;
        rig.p->handleNoteOn (62, 0.8f, 1, 0);
        EXPECT_EQ (rig.rt (0).phase == 0.0, c.firstKeyRestarts) << "anchor " << c.anchor << " retrig " << c.retrig;
        rig.rt (0).phase = 0.5;
        rig.p->handleNoteOn (65, 0.8f, 1, 0); // legato: 62 is still held
        EXPECT_EQ (rig.rt (0).phase == 0.0, c.legatoKeyRestarts) << "anchor " << c.anchor << " retrig " << c.retrig;
    }

    // A random shape draws a fresh pair at the restart.
    ModRig rig;
    rig.use (0, sourceLfo, true);
    rig.set (0, "shape", 5.0f); // CURVY RND
    rig.set (0, "retrig", 1.0f);
    rig.run (2);
    rig.rt (0).lfoRandom = { 5.0f, 5.0f };
    rig.p->handleNoteOn (60, 0.8f, 1, 0);
    EXPECT_LE (std::abs (rig.rt (0).lfoRandom.prev), 1.0f);
    EXPECT_LE (std::abs (rig.rt (0).lfoRandom.next), 1.0f);
}

TEST (ModBlock, SyncMultiplierWaitsForTheNextBeat)
{
    ModRig rig;
    rig.use (0, sourceLfo, true);
    rig.set (0, "syncon", 1.0f);
    rig.set (0, "syncnum", 1.0f);
    rig.set (0, "syncden", 1.0f); // 4 beats: 0.5 Hz at 120 BPM
    rig.use (1, sourceMacro, false);
    rig.set (1, "macro", 1.0f);
    rig.set (1, "depth", 1.0f);
    rig.run (1, ModRig::noteOn ({ 60 }));
    rig.run (30);
    ASSERT_EQ (rig.p->tempoState.modSyncMult[0].exponent, 0);

    rig.rt (0).phase = 0.3;
    rig.p->setModDepth (1, fenkmodtargets::firstSyncMultTarget, 1.0f); // asks for x4
    rig.run (1);
    EXPECT_TRUE (rig.p->tempoState.modSyncMult[0].pendingSwitch);
    EXPECT_EQ (rig.p->tempoState.modSyncMult[0].pendingAt, 0.5); // SWITCH AT BEAT: a quarter of the cycle
    EXPECT_EQ (rig.p->tempoState.modSyncMult[0].displayTarget.load(), 2);
    EXPECT_EQ (rig.p->tempoState.modSyncMult[0].displayExponent.load(), 0);
    int blocks = 0;
    while (rig.p->tempoState.modSyncMult[0].exponent == 0 && blocks < 400)
    {
        rig.run (1);
        ++blocks;
    }
    EXPECT_EQ (rig.p->tempoState.modSyncMult[0].exponent, 2);
    // 0.2 of a 2 s cycle at 512 samples a block: about 38 blocks.
    EXPECT_NEAR (blocks, 0.2 * 2.0 * rate / block, 2.0);
    rig.run (1);
    EXPECT_NEAR (rig.rt (0).rateHz, 2.0, 1e-4);
    EXPECT_FALSE (rig.p->tempoState.modSyncMult[0].pendingSwitch);
}

TEST (ModBlock, SideChainFollowerReadsTheSideChainInput)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p->setBusesLayout (layout));
    p->prepareToPlay (rate, block);
    p->modEngine.active.fill (false);
    p->modEngine.active[0] = true;
    auto& st = p->modEngine.slots[0];
    st.sourceType = sourceFollow;
    st.followerTap = 1; // SIDECHAIN
    st.perVoice = st.naturalPerVoice();
    st.polarity = 0;
    st.bipolar = false;
    fenktest::setPlain (*p, "lfo1_fatk", 0.001f);
    fenktest::setPlain (*p, "lfo1_frel", 0.3f);

    juce::AudioBuffer<float> buffer (2, block);
    double t = 0.0;
    for (int k = 0; k < 40; ++k)
    {
        // A 0.5 peak sine on the side chain (which shares the buffer with the output).
        for (int i = 0; i < block; ++i, t += 1.0 / rate)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t));
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);
    }
    EXPECT_NEAR (p->modEngine.runtime[0].output, 0.5f, 0.03f);
    EXPECT_FALSE (p->modBlock.inputMissing[0].load());

    // SIDE of an identical left and right is silence.
    st.followerChannel = 1;
    fenktest::setPlain (*p, "lfo1_frel", 0.01f);
    for (int k = 0; k < 60; ++k)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                buffer.setSample (ch, i, 0.5f);
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);
    }
    EXPECT_LT (p->modEngine.runtime[0].output, 0.01f);
}

TEST (ModBlock, PerVoicePachinkoPlaysALoopInEveryVoice)
{
    ModRig rig;
    rig.use (0, sourcePachinko, true);
    rig.slot (0).pachinko = { 4, true };
    rig.refresh (0);
    ASSERT_EQ (rig.slot (0).perVoice, 1);
    rig.set (0, "rate", 0.6f);
    rig.set (0, "scatter", 1.0f);
    rig.set (0, "grid", 0.0f);
    rig.set (0, "carry", 0.0f);
    rig.run (1, ModRig::noteOn ({ 60, 67 }));
    std::set<float> seen;
    for (int k = 0; k < 80; ++k)
    {
        rig.run (1);
        seen.insert (rig.rt (0).output);
        ASSERT_TRUE (std::isfinite (rig.rt (0).output));
        ASSERT_LE (std::abs (rig.rt (0).output), 1.0f);
    }
    EXPECT_GT (seen.size(), 4u); // the newest voice's loop moves
    std::vector<const FenkVoice*> voices;
    for (int i = 0; i < rig.p->voicePool.count(); ++i)
        if (rig.p->voicePool[i].isSounding())
            voices.push_back (&rig.p->voicePool[i]);
    ASSERT_GE (voices.size(), 2u);
    // Each voice has its own generator: their loops differ.
    EXPECT_NE (voices[0]->pachinko[0].loop.values, voices[1]->pachinko[0].loop.values);
    for (const auto* v : voices)
    {
        EXPECT_GE (v->pachinko[0].loop.cell, 0);
        EXPECT_LT (v->pachinko[0].loop.cell, 4);
    }
}
