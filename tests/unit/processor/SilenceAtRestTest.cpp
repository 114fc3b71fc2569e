// Silence at rest: a block whose output stays +0 passes the output stages
// that are at rest without their per-sample work. Each case renders the same
// events through a processor with that path and one that works every stage
// on every sample (and walks every modulation target); both must give the
// same output bit for bit, block after block, and publish the same offsets,
// so that whatever follows a rest (a note, an LFO's phase, a tail, the
// limiter's release, an edit made while idle) sounds the same.
#include <gtest/gtest.h>

#include "support/FenkBlockRender.h"
#include "support/FenkProcessorTestUtils.h"
#include "processor/FenkAudioProcessor.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
bool sameBits (float a, float b)
{
    uint32_t x, y;
    std::memcpy (&x, &a, sizeof (x));
    std::memcpy (&y, &b, sizeof (y));
    return x == y;
}

struct Event
{
    int block, sample;
    enum Kind { noteOn, noteOff, modWheel, plain, limiterOn, reverbOn } kind;
    const char* id = nullptr;
    float value = 0.0f;
};

struct Case
{
    const char* name;
    double rate;
    int blockSize, blocks;
    // Set up before prepare (both processors alike).
    std::function<void (FenkAudioProcessor&)> setUp;
    std::vector<Event> events;
    int tailFrom = -1; // a block from which on the output must still sound (-1: none)
    bool rests = true; // some block passes the rest path (an active limiter never does)
};

void lfoOnCutoffAndPitch (FenkAudioProcessor& p)
{
    p.modEngine.slots[0].sourceType = talven::sourceLfo;
    p.modEngine.active[0] = true;
    fenktest::setPlain (p, "lfo1_depth", 1.0f);
    fenktest::setPlain (p, "lfo1_rate", 0.6f);
    p.setModDepth (0, 1, 0.4f);  // cutoff
    p.setModDepth (0, 6, 0.05f); // pitch
}

// MOD slot 2 follows the mod wheel (a global context) onto cutoff.
void modWheelOnCutoff (FenkAudioProcessor& p)
{
    p.modEngine.slots[1].sourceType = talven::sourceContext;
    p.modEngine.slots[1].contextSource = 3; // MOD WHEEL
    p.modEngine.slots[1].perVoice = 0;
    p.modEngine.active[1] = true;
    fenktest::setPlain (p, "lfo2_depth", 1.0f);
    p.setModDepth (1, 1, 0.6f); // cutoff
}

struct Render
{
    std::vector<float> out;
    std::vector<float> offsets;
    uint64_t silentBlocks = 0;
};

Render render (const Case& c, bool restPath)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    p->setNonRealtime (true); // every block has its tables
    p->restState.restPathEnabled = restPath;
    p->blockModulator.visitEveryTarget = ! restPath;
    if (c.setUp)
        c.setUp (*p);
    p->prepareToPlay (c.rate, c.blockSize);
    Render r;
    r.out = fenktest::renderBlocks (*p, c.blockSize, c.blocks, [&] (int b, juce::MidiBuffer& midi)
    {
        for (const auto& e : c.events)
        {
            if (e.block != b)
                continue;
            switch (e.kind)
            {
                case Event::noteOn: midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 127), e.sample); break;
                case Event::noteOff: midi.addEvent (juce::MidiMessage::noteOff (1, 48), e.sample); break;
                case Event::modWheel: midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 90), e.sample); break;
                case Event::plain: fenktest::setPlain (*p, e.id, e.value); break;
                case Event::limiterOn: p->setPostBypass (3, false, nullptr); break;
                case Event::reverbOn: p->setFxBypass (fenkfx::typeReverb, false, nullptr); break;
            }
        }
    });
    for (const auto& o : p->liveOffset)
        r.offsets.push_back (o.load());
    r.silentBlocks = p->restState.silentBlocksPassed;
    return r;
}
} // namespace

TEST (SilenceAtRest, PlaysAndLeavesTheStateOfTheFullPath)
{
    const Case cases[] = {
        { "a note right after a long rest", 48000.0, 64, 400, nullptr, { { 390, 0, Event::noteOn } } },
        { "an LFO's phase after a rest, 7-sample blocks", 22050.0, 7, 1700, lfoOnCutoffAndPitch,
          { { 1480, 3, Event::noteOn } } },
        { "a reverb tail still ringing after the note", 96000.0, 512, 120,
          [] (FenkAudioProcessor& p) { p.setFxBypass (fenkfx::typeReverb, false, nullptr); },
          { { 4, 100, Event::noteOn }, { 11, 0, Event::noteOff } }, 40 },
        { "the limiter's release, driven hard", 48000.0, 512, 100,
          [] (FenkAudioProcessor& p)
          {
              p.setPostBypass (3, false, nullptr);
              fenktest::setPlain (p, "postLim_drive", 18.0f);
          },
          { { 1, 0, Event::noteOn }, { 6, 0, Event::noteOff }, { 80, 0, Event::noteOn } }, -1, false },
        { "the limiter and the reverb switched on after a rest", 192000.0, 512, 150, nullptr,
          { { 90, 0, Event::limiterOn }, { 100, 0, Event::reverbOn }, { 110, 300, Event::noteOn } }, 120 },
        { "output gain and mod wheel moved while idle, single samples", 192000.0, 1, 4000, nullptr,
          { { 1500, 0, Event::plain, "gain", 3.0f }, { 1600, 0, Event::modWheel },
            { 2500, 0, Event::plain, "gainpos", 1.0f }, { 3000, 0, Event::noteOn } } },
        // The wheel's 20 ms ramp starts in an idle block and is still under
        // way when the note starts: the idle blocks moved it on.
        { "a mod wheel ramp begun while idle", 48000.0, 64, 160, modWheelOnCutoff,
          { { 100, 5, Event::modWheel }, { 106, 0, Event::noteOn } } },
        // The output's DC blocker rings on for about 3.5 s after a note
        // (until its state falls below 1e-30): the rest comes after that.
        { "a rest between notes at 22.05 kHz", 22050.0, 64, 1800, lfoOnCutoffAndPitch,
          { { 0, 10, Event::noteOn }, { 20, 33, Event::noteOff }, { 1750, 63, Event::noteOn } } },
    };
    for (const auto& c : cases)
    {
        const auto full = render (c, false);
        const auto rest = render (c, true);
        ASSERT_EQ (full.out.size(), rest.out.size()) << c.name;
        float peak = 0.0f;
        for (size_t i = 0; i < full.out.size(); ++i)
        {
            ASSERT_TRUE (sameBits (full.out[i], rest.out[i]))
                << c.name << ": block " << i / (size_t) (2 * c.blockSize) << ", sample " << i % (size_t) c.blockSize
                << " (" << full.out[i] << " against " << rest.out[i] << ")";
            peak = std::max (peak, std::abs (full.out[i]));
        }
        EXPECT_GT (peak, 0.0f) << c.name << ": the notes sounded";
        for (size_t t = 0; t < full.offsets.size(); ++t)
            ASSERT_TRUE (sameBits (full.offsets[t], rest.offsets[t])) << c.name << ": published offset " << t;
        if (c.tailFrom >= 0)
        {
            float tail = 0.0f;
            for (size_t i = (size_t) (2 * c.blockSize * c.tailFrom); i < (size_t) (2 * c.blockSize * (c.tailFrom + 10)); ++i)
                tail = std::max (tail, std::abs (rest.out[i]));
            EXPECT_GT (tail, 0.0f) << c.name << ": the tail still rings";
        }
        // The rest path took part (so that the comparison says something),
        // and the reference never did.
        if (c.rests)
        {
            EXPECT_GT (rest.silentBlocks, 0u) << c.name;
        }
        EXPECT_EQ (full.silentBlocks, 0u) << c.name;
    }
}
