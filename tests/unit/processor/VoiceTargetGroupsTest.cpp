#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "support/FenkProcessorTestUtils.h"
#include "support/FenkTestUtils.h"

#include <memory>

namespace
{
constexpr int block = 256;
namespace vm = fenkvoicemod;

// MOD slot 2 alone: CONTEXT VELOCITY, per voice, routed to one target.
struct VelocityRig
{
    explicit VelocityRig (const char* targetId, float depth)
    {
        p->prepareToPlay (48000.0, block);
        p->modEngine.active.fill (false);
        p->modEngine.active[1] = true;
        auto& st = p->modEngine.slots[1];
        st.sourceType = talven::sourceContext;
        st.contextSource = 0; // VELOCITY
        st.perVoice = 1;
        fenktest::setPlain (*p, "lfo2_depth", 1.0f);
        p->setModDepth (1, modTargetIndexOf (targetId), depth);
    }
    void play (int blocks, std::initializer_list<std::pair<int, int>> notes = {})
    {
        for (int k = 0; k < blocks; ++k)
        {
            juce::MidiBuffer midi;
            if (k == 0)
                for (const auto& [note, velocity] : notes)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), 0);
            p->processBlock (buffer, midi);
            finite = finite && fenktest::allFinite (buffer);
        }
    }
    const FenkVoice& voice (int note) const
    {
        for (int i = 0; i < p->voicePool.count(); ++i)
            if (p->voicePool[i].isActive() && p->voicePool[i].note == note)
                return p->voicePool[i];
        ADD_FAILURE() << "no voice for " << note;
        return p->voicePool[0];
    }
    std::unique_ptr<FenkAudioProcessor> p = std::make_unique<FenkAudioProcessor>();
    juce::AudioBuffer<float> buffer { 2, block };
    bool finite = true;
};
} // namespace

// Notes of velocity 30 and 120 with the velocity routed to the amp attack
// start with different attacks; each voice keeps its copy until its sums or
// the block's settings move.
TEST (VoiceTargetGroups, VelocityRoutedToTheAttackGivesEachVoiceItsOwn)
{
    VelocityRig rig ("aattack", 0.5f);
    fenktest::setPlain (*rig.p, "aattack", 0.05f);
    rig.play (2, { { 60, 30 }, { 64, 120 } });
    ASSERT_TRUE (rig.p->renderSettings.perVoice.ampEnv);
    EXPECT_FALSE (rig.p->renderSettings.perVoice.filterEnv);
    const auto& soft = rig.voice (60);
    const auto& hard = rig.voice (64);
    EXPECT_GT (hard.ampEnvParams.attack, soft.ampEnvParams.attack * 1.5f)
        << soft.ampEnvParams.attack << " " << hard.ampEnvParams.attack;
    // The other settings are the block's.
    EXPECT_EQ (hard.ampEnvParams.decay, rig.p->renderSettings.ampEnv.decay);
    EXPECT_EQ (hard.ampEnvParams.sustain, rig.p->renderSettings.ampEnv.sustain);
    EXPECT_EQ (hard.ampEnvParams.timeScale, rig.p->renderSettings.ampEnv.timeScale);

    // Once the slot's block value has settled nothing moves: the copies keep
    // their serial and the serial holds.
    rig.play (200);
    const int serial = rig.p->renderSettings.envelopeSerial;
    const auto before = hard.envelopeCopies[1].serial;
    rig.play (3);
    EXPECT_EQ (rig.p->renderSettings.envelopeSerial, serial);
    EXPECT_EQ (hard.envelopeCopies[1].serial, before);
    // A changed setting moves the serial and the voices rebuild.
    fenktest::setPlain (*rig.p, "adecay", 0.7f);
    rig.play (1);
    EXPECT_NE (rig.p->renderSettings.envelopeSerial, serial);
    EXPECT_EQ (hard.envelopeCopies[1].serial, rig.p->renderSettings.envelopeSerial);
    EXPECT_EQ (hard.ampEnvParams.decay, rig.p->renderSettings.ampEnv.decay);
    EXPECT_TRUE (rig.finite);
}

// Times stay within 0.001..30 s and sustain within 0..1 however far the
// voice's sum pushes them; the filter envelope takes its own routes.
TEST (VoiceTargetGroups, PushedSettingsAreClamped)
{
    struct Case { const char* target; float base; float depth; int envelope; float AhdsrParams::*field; float expected; };
    const Case cases[] = {
        { "aattack", 0.002f, -1.0f, 1, &AhdsrParams::attack, 0.001f },
        { "asustain", 0.9f, 1.0f, 1, &AhdsrParams::sustain, 1.0f },
        { "fsustain", 0.1f, -1.0f, 0, &AhdsrParams::sustain, 0.0f },
        { "frelease", 20.0f, 1.0f, 0, &AhdsrParams::release, 30.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        VelocityRig rig (c.target, c.depth);
        fenktest::setPlain (*rig.p, c.target, c.base);
        rig.play (2, { { 60, 127 } });
        const auto& v = rig.voice (60);
        const auto& params = c.envelope == 0 ? v.filterEnvParams : v.ampEnvParams;
        EXPECT_FLOAT_EQ (params.*c.field, c.expected);
        EXPECT_TRUE (c.envelope == 0 ? rig.p->renderSettings.perVoice.filterEnv : rig.p->renderSettings.perVoice.ampEnv);
    }
}

// Routes to FILTER 2's envelope do nothing while FILTER 2 is off; the amp
// copy is not used while the amp envelope is bypassed.
TEST (VoiceTargetGroups, Filter2OffAndAmpBypassUseTheBlockSettings)
{
    VelocityRig f2 ("f2_fattack", 0.5f);
    f2.play (2, { { 60, 127 } });
    EXPECT_FALSE (f2.p->renderSettings.perVoice.filter2Env);

    VelocityRig amp ("aattack", 0.5f);
    amp.p->sectionFlags.ampEnvBypassed.store (true);
    amp.play (2, { { 60, 127 } });
    EXPECT_FALSE (amp.p->renderSettings.perVoice.ampEnv);
    EXPECT_FLOAT_EQ (amp.p->renderSettings.ampEnv.attack, 0.002f) << "the bypass gate";
    EXPECT_TRUE (amp.finite && f2.finite);
}

// Per-voice routes to the RESO set-up reach each voice's bank; FM routes
// give the voices their own modulator values.
TEST (VoiceTargetGroups, ResoSetUpAndFmRoutesReachEachVoice)
{
    VelocityRig reso ("filtreso_mix", -0.8f);
    fenktest::setPlain (*reso.p, "filttype", (float) fenkfilter::reso);
    reso.play (3, { { 60, 20 }, { 64, 127 } });
    ASSERT_NE (reso.p->renderSettings.voiceMod, nullptr);
    EXPECT_TRUE (reso.p->renderSettings.voiceMod->target[vm::reso1Mix]);
    const float soft = reso.voice (60).resoBanks[0].mixValue(), hard = reso.voice (64).resoBanks[0].mixValue();
    EXPECT_GT (soft, hard + 0.3f) << soft << " " << hard;
    EXPECT_TRUE (reso.finite);

    VelocityRig fm ("fm_amount", 0.5f);
    fm.play (3, { { 60, 20 }, { 64, 127 } });
    EXPECT_TRUE (fm.p->renderSettings.fmPerVoice);
    EXPECT_TRUE (fm.p->renderSettings.fmActive);
    const float a = fm.voice (60).modRamp.current[vm::fmAmount], b = fm.voice (64).modRamp.current[vm::fmAmount];
    EXPECT_LT (a, b - 0.2f) << a << " " << b;
    EXPECT_TRUE (fm.finite);
}
