// Quiet blocks: an instance at rest gives silence without its settings,
// modulation and voice stages. Each case renders the same events and edits
// through a processor that may take quiet blocks and one that runs every
// block in full (both with the output stages' rest path); after every block
// the output and what the editor reads (slot outputs and phases, published
// offsets, display feeds, envelope playheads) must be the same bit for bit,
// so that whatever the idle time hides (a parameter or tree edit, host
// automation, a tempo change, a state restore) is heard in the next note
// as the full path plays it.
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
uint32_t bitsOf (float x)
{
    uint32_t b;
    std::memcpy (&b, &x, sizeof (b));
    return b;
}

// A host whose tempo the test moves; stopped unless told.
struct TempoHead : public juce::AudioPlayHead
{
    double bpm = 120.0;
    bool playing = false;
    double ppq = 0.0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        info.setPpqPosition (ppq);
        return info;
    }
};

struct Instance
{
    std::unique_ptr<FenkAudioProcessor> p;
    TempoHead head;
};

// What a block leaves for its listeners: output, then the editor's reads.
void capture (FenkAudioProcessor& p, const juce::AudioBuffer<float>& buffer, std::vector<uint32_t>& out)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            out.push_back (bitsOf (buffer.getSample (ch, i)));
    for (int s = 0; s < 12; ++s)
    {
        const auto& rt = p.modEngine.runtime[(size_t) s];
        out.push_back (bitsOf (p.liveModOutputs[(size_t) s].load()));
        out.push_back (bitsOf ((float) rt.phase));
        out.push_back (bitsOf (rt.output));
        const auto& f = p.editorFeeds.modDisplayFeeds[(size_t) s];
        for (const auto* a : { &f.inputB, &f.inputBGate, &f.randomPrev, &f.randomNext, &f.msegPhase, &f.phase })
            out.push_back (bitsOf (a->load()));
        out.push_back ((uint32_t) p.editorFeeds.modEnvPlayheads[(size_t) s].stage.load());
        out.push_back (bitsOf (p.editorFeeds.modEnvPlayheads[(size_t) s].seconds.load()));
    }
    for (const auto& h : p.editorFeeds.envPlayheads)
    {
        out.push_back ((uint32_t) h.stage.load());
        out.push_back (bitsOf (h.seconds.load()));
    }
    for (const auto& o : p.liveOffset)
        out.push_back (bitsOf (o.load()));
    out.push_back (bitsOf (p.wavetableShownPosition()));
    out.push_back ((uint32_t) p.midiIntake.shownVoicePeak.load());
    out.push_back ((uint32_t) p.blockRun.sampleCounter.load());
    // The limiter's meters: the newest entry of the ring and the readouts.
    const auto& lim = p.post.limiter;
    const uint32_t written = lim.meterWrite.load();
    out.push_back (written);
    const auto& entry = lim.meterRing[(size_t) ((written - 1u) & fenkpost::Limiter::meterIndexMask)];
    for (const auto* a : { &entry.minOut, &entry.maxOut, &entry.maxIn, &entry.gainDb, &lim.meterGainDb, &lim.meterPeakOut })
        out.push_back (bitsOf (a->load()));
}

struct Case
{
    const char* name;
    double rate;
    int blockSize, blocks;
    std::function<void (FenkAudioProcessor&)> setUp;             // before prepare
    // Edits before block b (both processors alike); adds the block's MIDI.
    std::function<void (Instance&, int b, juce::MidiBuffer&)> events;
    int tailFrom = -1;   // from this block on the output still sounds for 10 blocks
    // Some block is quiet (a delay line that still holds its echoes keeps
    // every block in full, and so does a limiter that has not settled).
    bool rests = true;
};

struct Rendered
{
    std::vector<std::vector<uint32_t>> blocks;
    uint64_t quietBlocks = 0;
    float peak = 0.0f;
};

Rendered render (const Case& c, bool quiet)
{
    Instance run;
    run.p = std::make_unique<FenkAudioProcessor>();
    auto& p = *run.p;
    p.setNonRealtime (true); // every block has its tables
    p.restState.quietPathEnabled = quiet;
    p.setPlayHead (&run.head);
    if (c.setUp)
        c.setUp (p);
    p.prepareToPlay (c.rate, c.blockSize);
    Rendered r;
    juce::AudioBuffer<float> buffer (2, c.blockSize);
    for (int b = 0; b < c.blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (c.events)
            c.events (run, b, midi);
        buffer.clear();
        p.processBlock (buffer, midi);
        r.peak = std::max (r.peak, buffer.getMagnitude (0, c.blockSize));
        r.blocks.emplace_back();
        capture (p, buffer, r.blocks.back());
    }
    r.quietBlocks = p.quiet.taken;
    p.setPlayHead (nullptr);
    return r;
}

void note (juce::MidiBuffer& midi, int sample, bool on)
{
    midi.addEvent (on ? juce::MidiMessage::noteOn (1, 52, (juce::uint8) 110) : juce::MidiMessage::noteOff (1, 52), sample);
}

// MOD slot 1: an LFO on cutoff and pitch.
void routedLfo (FenkAudioProcessor& p)
{
    p.modEngine.slots[0].sourceType = talven::sourceLfo;
    p.modEngine.active[0] = true;
    fenktest::setPlain (p, "lfo1_depth", 1.0f);
    fenktest::setPlain (p, "lfo1_rate", 0.6f);
    p.setModDepth (0, 1, 0.4f);
    p.setModDepth (0, 6, 0.05f);
}
} // namespace

TEST (QuietBlock, GivesWhatTheFullPathGivesAndLeaves)
{
    const Case cases[] = {
        { "a note after a long rest", 48000.0, 64, 500, nullptr,
          [] (Instance&, int b, juce::MidiBuffer& m) { if (b == 480) note (m, 17, true); } },
        { "a note after a long rest, single samples at 96 kHz", 96000.0, 1, 30000, routedLfo,
          [] (Instance&, int b, juce::MidiBuffer& m) { if (b == 29000) note (m, 0, true); } },
        // The output's DC blocker rings on for about 3.5 s after a note.
        { "31-sample blocks at 44.1 kHz, a note off and a rest between notes", 44100.0, 31, 7000, routedLfo,
          [] (Instance&, int b, juce::MidiBuffer& m)
          {
              if (b == 10) note (m, 3, true);
              if (b == 40) note (m, 30, false);
              if (b == 6900) note (m, 5, true);
          } },
        { "512-sample blocks", 48000.0, 512, 200, routedLfo,
          [] (Instance&, int b, juce::MidiBuffer& m) { if (b == 190) note (m, 100, true); } },
        { "a parameter moved while idle", 48000.0, 64, 700, routedLfo,
          [] (Instance& r, int b, juce::MidiBuffer& m)
          {
              if (b == 300) fenktest::setPlain (*r.p, "cutoff", 900.0f);
              if (b == 320) fenktest::setPlain (*r.p, "lfo1_rate", 0.9f);
              if (b == 600) note (m, 9, true);
          } },
        { "host automation through idle blocks", 96000.0, 64, 900, routedLfo,
          [] (Instance& r, int b, juce::MidiBuffer& m)
          {
              if (b >= 400 && b < 440) fenktest::setPlain (*r.p, "gain", -6.0f + 0.2f * (float) (b - 400));
              if (b == 700) note (m, 0, true);
          } },
        { "tree-only edits while idle: polarity, route bypass, POST and rack keys", 48000.0, 64, 1400, routedLfo,
          [] (Instance& r, int b, juce::MidiBuffer& m)
          {
              auto& p = *r.p;
              if (b == 300) p.setModSlotPolarity (0, 0);
              if (b == 500) p.setRouteBypassed (0, 1, true, &p.undoManager);
              if (b == 700) p.setPostBypass (0, false, &p.undoManager);
              if (b == 900) p.setFxBypass (fenkfx::typeSaturate, false, &p.undoManager);
              if (b == 1300) note (m, 40, true);
          } },
        { "a tempo change with a synced LFO", 48000.0, 64, 900,
          [] (FenkAudioProcessor& p)
          {
              routedLfo (p);
              fenktest::setPlain (p, "lfo1_syncon", 1.0f);
          },
          [] (Instance& r, int b, juce::MidiBuffer& m)
          {
              if (b == 300) r.head.bpm = 97.0;
              if (b == 800) note (m, 12, true);
          } },
        { "the host plays while idle", 48000.0, 64, 600, routedLfo,
          [] (Instance& r, int b, juce::MidiBuffer& m)
          {
              r.head.playing = b >= 200;
              r.head.ppq = b * 64.0 / 48000.0 * 2.0;
              if (b == 500) note (m, 12, true);
          } },
        { "a state restore while idle", 48000.0, 64, 800, nullptr,
          [] (Instance& r, int b, juce::MidiBuffer& m)
          {
              if (b == 300)
              {
                  FenkAudioProcessor other;
                  routedLfo (other);
                  fenktest::setPlain (other, "cutoff", 700.0f);
                  juce::MemoryBlock state;
                  other.getStateInformation (state);
                  r.p->setStateInformation (state.getData(), (int) state.getSize());
              }
              if (b == 700) note (m, 0, true);
          } },
        // The voice ends while its MOD ENV still releases: the slot's CARRY
        // fade from that level has run out before the rest (which starts
        // once the output's DC blocker has rung out), and its clock runs on
        // through it. A longer CARRY set while idle brings the fade back, at
        // the clock the full path has.
        { "an ENV slot with CARRY, its time changed while idle", 48000.0, 64, 4200,
          [] (FenkAudioProcessor& p)
          {
              p.modEngine.slots[2].sourceType = talven::sourceEnv;
              p.modEngine.slots[2].perVoice = 1;
              p.modEngine.active[2] = true;
              fenktest::setPlain (p, "lfo3_depth", 1.0f);
              fenktest::setPlain (p, "lfo3_sus", 1.0f);
              fenktest::setPlain (p, "lfo3_rel", 8.0f);
              fenktest::setPlain (p, "lfo3_carry", 0.05f);
              p.setModDepth (2, 1, 0.5f);
          },
          [] (Instance& r, int b, juce::MidiBuffer& m)
          {
              if (b == 2) note (m, 0, true);
              if (b == 30) note (m, 0, false);
              if (b == 3900) fenktest::setPlain (*r.p, "lfo3_carry", 2.0f);
              if (b == 4100) note (m, 7, true);
          } },
        { "a delay tail rings out", 48000.0, 64, 5000,
          [] (FenkAudioProcessor& p)
          {
              p.setFxBypass (fenkfx::typeDelay, false, nullptr);
              fenktest::setPlain (p, "fxDelay_mix", 0.6f);
          },
          [] (Instance&, int b, juce::MidiBuffer& m)
          {
              if (b == 5) note (m, 0, true);
              if (b == 20) note (m, 0, false);
              if (b == 4900) note (m, 0, true);
          },
          60, false },
        { "a reverb on, at rest from the start, then a note", 96000.0, 31, 2000,
          [] (FenkAudioProcessor& p) { p.setFxBypass (fenkfx::typeReverb, false, nullptr); },
          [] (Instance&, int b, juce::MidiBuffer& m) { if (b == 1900) note (m, 4, true); } },
        { "the limiter's release, driven hard, then a rest", 48000.0, 512, 300,
          [] (FenkAudioProcessor& p)
          {
              p.setPostBypass (3, false, nullptr);
              fenktest::setPlain (p, "postLim_drive", 18.0f);
          },
          [] (Instance&, int b, juce::MidiBuffer& m)
          {
              if (b == 1) note (m, 0, true);
              if (b == 6) note (m, 0, false);
              if (b == 280) note (m, 0, true);
          },
          -1, false },
        // On from the start, in its default settings (true peak, CLEAN);
        // the notes' release and the DC blocker's ring settle it again.
        { "the limiter on at rest, then notes and a rest between them", 48000.0, 64, 6000,
          [] (FenkAudioProcessor& p) { p.setPostBypass (3, false, nullptr); },
          [] (Instance&, int b, juce::MidiBuffer& m)
          {
              if (b == 1000) note (m, 9, true);
              if (b == 1100) note (m, 9, false);
              if (b == 5900) note (m, 21, true);
          } },
        // PUNCH with true peak runs both gain stages, CLIP the clipper;
        // driven hard, the release and the auto release's envelope take
        // some seconds to come to rest.
        { "the PUNCH limiter driven hard, a long rest, then a note", 44100.0, 512, 1300,
          [] (FenkAudioProcessor& p)
          {
              p.setPostBypass (3, false, nullptr);
              fenktest::setPlain (p, "postLim_drive", 18.0f);
              fenktest::setPlain (p, "postLim_style", 1.0f);
          },
          [] (Instance&, int b, juce::MidiBuffer& m)
          {
              if (b == 1) note (m, 0, true);
              if (b == 6) note (m, 0, false);
              if (b == 1280) note (m, 0, true);
          } },
        { "the CLIP limiter at rest, single samples, then a note", 48000.0, 1, 30000,
          [] (FenkAudioProcessor& p)
          {
              p.setPostBypass (3, false, nullptr);
              fenktest::setPlain (p, "postLim_style", 2.0f);
          },
          [] (Instance&, int b, juce::MidiBuffer& m) { if (b == 29000) note (m, 0, true); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto full = render (c, false);
        const auto quiet = render (c, true);
        ASSERT_EQ (full.blocks.size(), quiet.blocks.size()) << c.name;
        for (size_t b = 0; b < full.blocks.size(); ++b)
        {
            const auto& x = full.blocks[b];
            const auto& y = quiet.blocks[b];
            ASSERT_EQ (x.size(), y.size()) << c.name;
            for (size_t i = 0; i < x.size(); ++i)
                ASSERT_EQ (x[i], y[i]) << c.name << ": block " << b << ", value " << i
                                       << (i < (size_t) (2 * c.blockSize) ? " (output)" : " (editor state)");
        }
        EXPECT_GT (full.peak, 0.0f) << c.name << ": the notes sounded";
        EXPECT_EQ (full.quietBlocks, 0u) << c.name;
        if (c.rests)
        {
            EXPECT_GT (quiet.quietBlocks, 0u) << c.name << ": quiet blocks took part";
        }
        if (c.tailFrom >= 0)
        {
            float tail = 0.0f;
            for (int b = c.tailFrom; b < c.tailFrom + 10; ++b)
                for (int i = 0; i < 2 * c.blockSize; ++i)
                {
                    float v;
                    std::memcpy (&v, &quiet.blocks[(size_t) b][(size_t) i], sizeof (v));
                    tail = std::max (tail, std::abs (v));
                }
            EXPECT_GT (tail, 0.0f) << c.name << ": the tail still rings";
        }
    }
}

// Nothing at rest and unchanged: after a few full blocks nearly every block
// is quiet, and a full block still runs at least every refreshSamples.
TEST (QuietBlock, AtRestNearlyEveryBlockIsQuiet)
{
    FenkAudioProcessor p;
    p.setNonRealtime (true);
    p.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    const int blocks = 2000;
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        buffer.clear();
        p.processBlock (buffer, midi);
        EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
    }
    const int period = FenkQuietBlock::refreshSamples / 64;
    EXPECT_GE (p.quiet.taken, (uint64_t) (blocks - 20 - blocks / period));
    EXPECT_LE (p.quiet.taken, (uint64_t) (blocks - blocks / (period + 1)));
}
