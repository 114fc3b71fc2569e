#include <gtest/gtest.h>
#include "RenderTestFixture.h"

#include <algorithm>
#include <cstring>
#include <vector>

// A voice's own envelope settings follow its per-voice sums sample by
// sample: at control rate the settings move at the 16-sample ticks where the
// sums are taken, without it at every sample, and how the host slices the
// calls changes nothing.
namespace
{
namespace vm = fenkvoicemod;
using fenktest::RenderFixture;
constexpr int length = 2048;
constexpr float lfoAttack = 0.04f; // the MOD ENV rises through 1920 samples at 48 kHz

// One voice-modulated envelope setting: the route's target, the envelope
// (0 filter, 1 amp, 2 filter 2), the field, its block value and the route's
// weight (no ranges: sums add in seconds, or to the sustain level).
struct Case
{
    const char* name;
    int target;
    int envelope;
    float AhdsrParams::*field;
    float base, weight;
};

const Case cases[] = {
    { "adecay", vm::ampDecay, 1, &AhdsrParams::decay, 0.02f, 0.1f },
    { "asustain", vm::ampSustain, 1, &AhdsrParams::sustain, 0.3f, 0.6f },
    { "f2_fattack", vm::filter2Attack, 2, &AhdsrParams::attack, 0.01f, 0.05f },
};

AhdsrParams& blockSettings (FenkRenderSettings& s, int envelope)
{
    return envelope == 0 ? s.filterEnv : envelope == 1 ? s.ampEnv : s.filter2Env;
}
AhdsrEnvelope& voiceEnvelope (FenkVoice& v, int envelope)
{
    return envelope == 0 ? v.filterEnv : envelope == 1 ? v.ampEnv : v.filter2Env;
}
const AhdsrParams& voiceSettings (const FenkVoice& v, int envelope)
{
    return envelope == 0 ? v.filterEnvParams : envelope == 1 ? v.ampEnvParams : v.filter2EnvParams;
}

// The envelopes' block settings: a quick amp attack into a short decay and a
// sustain of 0.3; filter 2 running with a slower attack.
void setEnvelopes (FenkRenderSettings& s)
{
    s.ampEnv.attack = 0.001f;
    s.ampEnv.decay = 0.02f;
    s.ampEnv.sustain = 0.3f;
    s.filterEnv = s.ampEnv;
    s.filter2Env = s.ampEnv;
    s.filter2Env.attack = 0.01f;
    s.filter2Env.sustain = 0.5f;
    s.filter2Running = true;
    for (int e = 0; e < 3; ++e)
    {
        const auto& p = blockSettings (s, e);
        const float values[4] = { p.attack, p.decay, p.sustain, p.release };
        std::copy (values, values + 4, s.envelopeBase + 4 * e);
    }
}

// MOD ENV slot 3 of the voice, rising through lfoAttack, routed to c's target.
vm::Routes envelopeRoute (const Case& c)
{
    vm::Routes r;
    r.numSlots = 1;
    auto& slot = r.slots[0];
    slot.slot = 3;
    slot.source = vm::envelope;
    slot.env.attack = lfoAttack;
    slot.env.decay = 1.0f;
    slot.env.sustain = 1.0f;
    slot.weight[c.target] = c.weight;
    slot.routed = true;
    r.target[c.target] = r.any = true;
    return r;
}

struct Rig
{
    Rig (const Case& c, bool controlRate, bool routed)
    {
        setEnvelopes (f.settings);
        f.settings.controlRate = controlRate;
        blockSettings (f.settings, c.envelope).*c.field = c.base;
        f.settings.envelopeBase[4 * c.envelope + c.target - vm::envelopeFirstTarget[c.envelope]] = c.base;
        routes = envelopeRoute (c);
        if (routed)
        {
            f.settings.voiceMod = &routes;
            f.settings.perVoice.any = true;
            (c.envelope == 0 ? f.settings.perVoice.filterEnv : c.envelope == 1 ? f.settings.perVoice.ampEnv
                                                                                 : f.settings.perVoice.filter2Env) = true;
        }
        voice = &f.startVoice (220.0);
        voice->filter2Env.gateOn();
        voice->modEnvs[3].gateOn();
    }
    RenderFixture f;
    vm::Routes routes;
    FenkVoice* voice = nullptr;
};

// Renders `length` samples in calls of `block`; the output and the chosen
// envelope's level after every call.
struct Take
{
    std::vector<float> out = std::vector<float> (length, 0.0f);
    std::vector<float> levels; // after each call
    std::vector<float> settings; // the voice's copy of the field after each call
};

Take take (const Case& c, bool controlRate, bool routed, int block)
{
    Rig rig (c, controlRate, routed);
    Take t;
    for (int s = 0; s < length; s += block)
    {
        const int n = std::min (block, length - s);
        rig.f.render.beginBlock (rig.f.pool, rig.f.generator, rig.f.settings);
        rig.f.render.render (rig.f.pool, rig.f.generator, rig.f.settings, t.out.data() + s, nullptr, 0, n);
        t.levels.push_back (voiceEnvelope (*rig.voice, c.envelope).level);
        t.settings.push_back (voiceSettings (*rig.voice, c.envelope).*c.field);
    }
    return t;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}
} // namespace

// The voice's envelope, sample by sample, against one stepped alongside whose
// setting is the block value plus the route's weight times the MOD ENV at the
// latest sum: the MOD ENV's level at each 16-sample tick at control rate (the
// voice's first sample is one), at every sample without. The copy moves at
// those samples and nowhere else.
TEST (VoiceOwnEnvelopes, SettingsMoveWhereTheSumsAreTaken)
{
    for (const auto& c : cases)
        for (const bool controlRate : { true, false })
        {
            SCOPED_TRACE (std::string (c.name) + (controlRate ? " control rate" : " every sample"));
            const auto t = take (c, controlRate, true, 1);

            Rig rig (c, controlRate, true);
            AhdsrEnvelope lfo, reference;
            lfo.gateOn();
            reference.gateOn();
            AhdsrParams params = blockSettings (rig.f.settings, c.envelope);
            int moves = 0, mismatches = 0;
            for (int i = 0; i < length; ++i)
            {
                const float level = lfo.next (rig.routes.slots[0].env, rig.f.rate);
                if (! controlRate || i % vm::tickLength == 0)
                {
                    const float v = c.base + c.weight * level;
                    params.*c.field = c.field == &AhdsrParams::sustain ? std::clamp (v, 0.0f, 1.0f) : std::clamp (v, 0.001f, 30.0f);
                }
                const float expected = reference.next (params, rig.f.rate);
                const bool match = t.settings[(size_t) i] == params.*c.field && t.levels[(size_t) i] == expected;
                if (! match && mismatches++ < 3)
                {
                    ADD_FAILURE() << "sample " << i << ": setting " << t.settings[(size_t) i] << " (expected "
                                  << params.*c.field << "), level " << t.levels[(size_t) i] << " (expected " << expected << ")";
                }
                if (i > 0 && t.settings[(size_t) i] != t.settings[(size_t) i - 1])
                {
                    ++moves;
                    EXPECT_TRUE (! controlRate || i % vm::tickLength == 0) << "moved between ticks at " << i;
                }
            }
            EXPECT_EQ (mismatches, 0);
            // The MOD ENV rises through 1920 samples: the copy follows it.
            const int rising = (int) (lfoAttack * rig.f.rate);
            EXPECT_GT (moves, controlRate ? rising / vm::tickLength - 2 : rising - 40);
        }
}

// Calls of 1, 7 and 512 samples give the voice's output and envelope the
// same bits, with the voice's own settings moving at control rate and per
// sample; a voice whose envelope has no per-voice route keeps its bits too.
TEST (VoiceOwnEnvelopes, CallSizesGiveTheSameBits)
{
    for (const auto& c : cases)
        for (const bool controlRate : { true, false })
            for (const bool routed : { true, false })
            {
                SCOPED_TRACE (std::string (c.name) + (controlRate ? " control rate" : " every sample")
                              + (routed ? " routed" : " no route"));
                const auto one = take (c, controlRate, routed, 1);
                for (const int block : { 7, 512 })
                {
                    SCOPED_TRACE (block);
                    const auto t = take (c, controlRate, routed, block);
                    EXPECT_TRUE (sameBits (one.out, t.out));
                    std::vector<float> ends;
                    for (size_t k = 0; k < t.levels.size(); ++k)
                        ends.push_back (one.levels[std::min ((k + 1) * (size_t) block, (size_t) length) - 1]);
                    EXPECT_TRUE (sameBits (ends, t.levels));
                }
                if (! routed)
                {
                    for (float v : one.settings)
                        ASSERT_EQ (v, one.settings.front()) << "no route: the copy taken at note-on stays";
                }
            }
}

// With the sums held (the MOD ENV at its sustain) the voice's own copy runs
// the envelope exactly as the block's settings of the same value do.
TEST (VoiceOwnEnvelopes, HeldSumsRunAsTheBlockSettings)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig own (c, true, true);
        own.routes.slots[0].source = vm::stored; // a value held at 1
        own.voice->slotOutputs[3] = 1.0f;
        Rig plain (c, true, false);
        blockSettings (plain.f.settings, c.envelope).*c.field = c.base + c.weight;
        std::vector<float> a (length, 0.0f), b (length, 0.0f);
        own.f.run (a, nullptr, 512);
        plain.f.run (b, nullptr, 512);
        EXPECT_TRUE (sameBits (a, b));
        EXPECT_EQ (voiceEnvelope (*own.voice, c.envelope).level, voiceEnvelope (*plain.voice, c.envelope).level);
        EXPECT_EQ (voiceSettings (*own.voice, c.envelope).*c.field, c.base + c.weight);
    }
}
