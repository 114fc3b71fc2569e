// The per-block settings as the processor runs them: the engine-mode
// override, the filter resets, the effect switches, the DELAY key ratio, the
// per-voice effects and the table requests.
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "support/FenkProcessorTestUtils.h"

#include <memory>
#include <vector>

namespace
{
namespace bt = fenkblocktarget;
using fenktest::setPlain;

// A processor prepared at 48 kHz with a block modulation record of its own.
struct Rig
{
    std::unique_ptr<FenkAudioProcessor> p = std::make_unique<FenkAudioProcessor>();
    std::vector<float> offsets = std::vector<float> ((size_t) bt::count, 0.0f);
    std::unique_ptr<bool[]> modulated { new bool[(size_t) bt::count]() };
    juce::AudioBuffer<float> buffer { 2, 512 };

    explicit Rig (int block = 512)
    {
        p->prepareToPlay (48000.0, block);
        p->blockModulation.offsets = offsets.data();
        p->blockModulation.modulated = modulated.get();
    }

    void modulate (int target, float offset)
    {
        modulated[(size_t) target] = true;
        offsets[(size_t) target] = offset;
    }
    void unmodulate (int target)
    {
        modulated[(size_t) target] = false;
        offsets[(size_t) target] = 0.0f;
    }

    void play (int blocks, const juce::MidiBuffer& first = {})
    {
        for (int k = 0; k < blocks; ++k)
        {
            juce::MidiBuffer midi;
            if (k == 0)
                midi = first;
            p->processBlock (buffer, midi);
        }
    }
};

juce::MidiBuffer noteOn (int note)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    return midi;
}

juce::MidiBuffer noteOff (int note)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
    return midi;
}
} // namespace

//==============================================================================
TEST (EngineModeOverride, ModulationSwitchesTheModeAndTheTablesFollow)
{
    Rig r;
    auto& p = *r.p;
    ASSERT_EQ (p.currentEngineMode(), 1); // MIX

    // MIX + 0.9: control value 0.95, the override reads B and the tables
    // are rebuilt once.
    r.modulate (bt::engineMode, 0.9f);
    auto before = p.tableGenerator.requestCount();
    p.updateEngineSettings (false);
    EXPECT_EQ (p.currentEngineMode(), 2);
    EXPECT_EQ (p.renderSettings.engineMode, 2);
    EXPECT_EQ (p.tableGenerator.requestCount() - before, 1);
    before = p.tableGenerator.requestCount();
    p.updateEngineSettings (false);
    EXPECT_EQ (p.tableGenerator.requestCount(), before);

    // Inside the margin the mode holds.
    r.offsets[(size_t) bt::engineMode] = 0.3f; // control 0.65
    p.updateEngineSettings (false);
    EXPECT_EQ (p.currentEngineMode(), 2);

    // Without the route the parameter rules again; MIX differs from B, so
    // the tables are rebuilt.
    r.unmodulate (bt::engineMode);
    before = p.tableGenerator.requestCount();
    p.updateEngineSettings (false);
    EXPECT_EQ (p.currentEngineMode(), 1);
    EXPECT_EQ (p.tableGenerator.requestCount() - before, 1);
}

TEST (BlockFilters, Filter2SwitchFollowsItsRouteWithHysteresis)
{
    Rig r;
    auto& p = *r.p;
    p.setFilter2Active (true, nullptr);
    p.updateEngineSettings (false);
    EXPECT_TRUE (p.blockSwitches.filter2Switch);

    struct Step { float offset; bool expected; };
    const Step steps[] = { { 0.44f, false }, { 0.5f, false }, { 0.56f, true }, { 0.5f, true }, { 0.3f, false } };
    for (const auto& s : steps)
    {
        r.modulate (bt::f2On, s.offset);
        p.updateEngineSettings (false);
        EXPECT_EQ (p.blockSwitches.filter2Switch, s.expected) << s.offset;
        EXPECT_FLOAT_EQ (p.renderSettings.filter2Weight.getTargetValue(), s.expected ? 1.0f : 0.0f) << s.offset;
    }
    r.unmodulate (bt::f2On);
    p.updateEngineSettings (false);
    EXPECT_TRUE (p.blockSwitches.filter2Switch);
}

TEST (BlockFilters, AFilterThatStopsSoundingIsCleared)
{
    Rig r;
    auto& p = *r.p;
    setPlain (p, "cutoff", 0.3f);
    r.play (4, noteOn (60));
    auto& voice = p.voicePool[0];
    ASSERT_TRUE (voice.isActive());
    ASSERT_NE (voice.filter1Channels[0].svf1[0], 0.0f);

    // Bypassed: the filter fades out over 10 ms, then its state is cleared.
    p.sectionFlags.filter1Bypassed = true;
    r.play (1);
    r.play (1);
    ASSERT_TRUE (voice.isActive());
    EXPECT_EQ (voice.filter1Channels[0].svf1[0], 0.0f);
    EXPECT_FALSE (p.renderSettings.filter1Runs);
}

//==============================================================================
TEST (EffectSettings, ModSwitchesFollowTheirRoutesWithHysteresis)
{
    Rig r;
    auto& p = *r.p;
    auto& rack = p.fxRack;
    p.updateEffectSettings (512);
    EXPECT_EQ (rack.modSwitchGains (fenkfx::typeSaturate), nullptr); // on, at rest

    // SATURATE's route reads 0.4: off, faded over 10 ms.
    r.modulate (bt::fxSatOn, 0.4f);
    p.updateEffectSettings (512);
    const float* gains = rack.modSwitchGains (fenkfx::typeSaturate);
    ASSERT_NE (gains, nullptr);
    EXPECT_LT (gains[0], 1.0f);
    EXPECT_FLOAT_EQ (gains[479], 0.0f);
    p.updateEffectSettings (512);
    EXPECT_TRUE (rack.isModSwitchedOff (fenkfx::typeSaturate));

    // 0.5 holds it off, 0.56 turns it on again.
    r.offsets[(size_t) bt::fxSatOn] = 0.5f;
    p.updateEffectSettings (512);
    EXPECT_TRUE (rack.isModSwitchedOff (fenkfx::typeSaturate));
    r.offsets[(size_t) bt::fxSatOn] = 0.56f;
    p.updateEffectSettings (512);
    EXPECT_FALSE (rack.isModSwitchedOff (fenkfx::typeSaturate));
    ASSERT_NE (rack.modSwitchGains (fenkfx::typeSaturate), nullptr);
    EXPECT_GT (rack.modSwitchGains (fenkfx::typeSaturate)[100], 0.0f);

    // REZN8R's switch has its own target; without a route a switch is on.
    r.modulate (bt::fxRezOn, 0.0f);
    r.unmodulate (bt::fxSatOn);
    p.updateEffectSettings (512);
    p.updateEffectSettings (512);
    EXPECT_TRUE (rack.isModSwitchedOff (fenkfx::typeRezn8r));
    EXPECT_FALSE (rack.isModSwitchedOff (fenkfx::typeSaturate));
    EXPECT_FALSE (rack.isModSwitchedOff (fenkfx::typeDelay));
}

TEST (EffectSettings, KeyedMonoDelayFollowsTheNewestVoice)
{
    Rig r;
    auto& p = *r.p;
    setPlain (p, "fxDelay_key", 1.0f);
    setPlain (p, "fxDelay_poly", 0.0f);

    // The block's settings come before its MIDI: the next block hears the note.
    r.play (1, noteOn (72)); // 523.25 Hz
    EXPECT_FLOAT_EQ (p.fxParams.delay.keyRatio, 1.0f);
    r.play (1);
    EXPECT_NEAR (p.fxParams.delay.keyRatio, 0.5f, 1.0e-4f);

    // No voice: the last ratio stays.
    r.play (1, noteOff (72));
    r.play (40);
    ASSERT_EQ (p.voicePool.countSounding(), 0);
    EXPECT_NEAR (p.fxParams.delay.keyRatio, 0.5f, 1.0e-4f);

    // Below 20 Hz the voice counts as 20 Hz.
    r.play (2, noteOn (0));
    EXPECT_NEAR (p.fxParams.delay.keyRatio, 13.0815f, 1.0e-3f);

    // A POLY or unkeyed DELAY is not keyed by the block.
    setPlain (p, "fxDelay_poly", 1.0f);
    r.play (1);
    EXPECT_FLOAT_EQ (p.fxParams.delay.keyRatio, 1.0f);
    setPlain (p, "fxDelay_poly", 0.0f);
    setPlain (p, "fxDelay_key", 0.0f);
    r.play (1);
    EXPECT_FLOAT_EQ (p.fxParams.delay.keyRatio, 1.0f);
}

TEST (EffectSettings, PerVoiceEffectsRunInRackSlotOrder)
{
    Rig r;
    auto& p = *r.p;
    for (int t = 0; t < fenkfx::numFxTypes; ++t)
        p.setFxBypass (t, false, nullptr);
    p.setFxOrder ({ fenkfx::typeReverb, fenkfx::typeDelay, fenkfx::typeSaturate, fenkfx::typeGrind,
                    fenkfx::typeChorus, fenkfx::typeSmear, fenkfx::typeRezn8r }, nullptr);
    setPlain (p, "fxSat_poly", 1.0f);
    setPlain (p, "fxDelay_poly", 1.0f);
    p.updateEngineSettings (false);
    p.updateEffectSettings (300);
    const auto& fx = p.perVoiceFx;
    EXPECT_TRUE (fx.any);
    EXPECT_TRUE (fx.enabled[fenkfx::typeSaturate]);
    EXPECT_TRUE (fx.enabled[fenkfx::typeDelay]);
    EXPECT_FALSE (fx.enabled[fenkfx::typeGrind]);
    ASSERT_EQ (fx.count, 4);
    const std::array<int32_t, 7> order { fenkfx::typeDelay, fenkfx::typeSaturate, fenkfx::typeGrind, fenkfx::typeChorus,
                                         -1, -1, -1 };
    EXPECT_EQ (fx.order, order);
    EXPECT_GE (p.perVoiceFxDry.getNumSamples(), 300);
    EXPECT_EQ (p.perVoiceFxDry.getNumChannels(), 2);

    // A bypassed slot or the rack's master bypass runs nothing per voice,
    // once the voices' copies have faded out (15 ms bypass fade, 10 ms
    // hand-over; 300 samples are 6.25 ms at 48 kHz).
    p.setFxBypass (fenkfx::typeSaturate, true, nullptr);
    p.updateEngineSettings (false);
    p.updateEffectSettings (300);
    EXPECT_TRUE (fx.enabled[fenkfx::typeSaturate]);
    p.updateEffectSettings (300);
    p.updateEffectSettings (300);
    EXPECT_FALSE (fx.enabled[fenkfx::typeSaturate]);
    EXPECT_TRUE (fx.any);
    p.parameters.state.setProperty ("fxMasterBypass", true, nullptr);
    p.updateEngineSettings (false);
    p.updateEffectSettings (300);
    EXPECT_TRUE (fx.any);
    p.updateEffectSettings (300);
    p.updateEffectSettings (300);
    EXPECT_FALSE (fx.any);
    EXPECT_EQ (fx.count, 0);
    EXPECT_EQ (fx.order[0], -1);
}

//==============================================================================
TEST (TableRequests, IdleCountGrowsWithoutVoices)
{
    Rig r;
    auto& p = *r.p;
    EXPECT_EQ (p.blockRun.idleLimit, 96000);
    EXPECT_EQ (p.blockRun.idleRefreshInterval, 2880);
    r.play (3);
    EXPECT_EQ (p.notes.idleSampleCount, 3 * 512);
    r.play (1, noteOn (60));
    r.play (1);
    EXPECT_EQ (p.notes.idleSampleCount, 0);
}

TEST (TableRequests, RealTimeRequestsWaitForTheNextNoteWhileIdle)
{
    Rig r;
    auto& p = *r.p;
    p.blockModulation.wavetableModulated = true;

    // Recent activity: every block with a modulated wavetable asks.
    auto before = p.blockRun.tableRegenerationCount.load();
    p.updateTableRequests (512);
    p.updateTableRequests (512);
    EXPECT_EQ (p.blockRun.tableRegenerationCount.load() - before, 2);

    // Idle past 2 s with no editor: the request waits for the next note-on.
    p.notes.idleSampleCount = p.blockRun.idleLimit;
    before = p.blockRun.tableRegenerationCount.load();
    p.updateTableRequests (512);
    EXPECT_EQ (p.blockRun.tableRegenerationCount.load(), before);
    EXPECT_TRUE (p.notes.engineIdle);
    const auto requests = p.tableGenerator.requestCount();
    p.handleNoteOn (60, 0.8f, 1, -1);
    EXPECT_FALSE (p.notes.engineIdle);
    EXPECT_EQ (p.notes.idleSampleCount, 0);
    EXPECT_GT (p.tableGenerator.requestCount() - requests, 0);

    // With the editor open an idle synthesizer asks at once.
    p.allNotesOff();
    p.notes.idleSampleCount = p.blockRun.idleLimit;
    p.environment.editorCreated = true;
    before = p.blockRun.tableRegenerationCount.load();
    p.updateTableRequests (512);
    EXPECT_EQ (p.blockRun.tableRegenerationCount.load() - before, 1);

    // No modulated wavetable: no request.
    p.blockModulation.wavetableModulated = false;
    before = p.blockRun.tableRegenerationCount.load();
    p.updateTableRequests (512);
    EXPECT_EQ (p.blockRun.tableRegenerationCount.load(), before);
}

TEST (TableRequests, OfflineRequestsAreSpacedByTheRefreshInterval)
{
    Rig r;
    auto& p = *r.p;
    p.environment.offlineRenderForced = true;
    p.blockModulation.wavetableModulated = true;

    // The first eligible block asks at once, then one block in each 60 ms
    // (2880 samples: every sixth block of 512 after the first).
    std::vector<int> asked;
    for (int k = 0; k < 14; ++k)
    {
        const auto before = p.blockRun.tableRegenerationCount.load();
        p.updateTableRequests (512);
        if (p.blockRun.tableRegenerationCount.load() != before)
            asked.push_back (k);
    }
    EXPECT_EQ (asked, (std::vector<int> { 0, 6, 12 }));

    // Idle: nothing is asked but the request is pending; the first block
    // with a voice asks at once.
    p.notes.idleSampleCount = p.blockRun.idleLimit;
    auto before = p.blockRun.tableRegenerationCount.load();
    p.updateTableRequests (512);
    EXPECT_EQ (p.blockRun.tableRegenerationCount.load(), before);
    p.handleNoteOn (60, 0.8f, 1, -1);
    p.updateTableRequests (512);
    EXPECT_EQ (p.blockRun.tableRegenerationCount.load() - before, 1);
}

// The section setters reach the next block's settings and the note block.
TEST (BlockFilters, SectionSettersReachTheBlock)
{
    Rig r;
    auto& p = *r.p;
    setPlain (p, "fm_amount", 0.7f);
    setPlain (p, "aattack", 2.0f);
    r.play (1);
    ASSERT_FLOAT_EQ (p.renderSettings.fmAmountValue, 0.7f);

    p.setFmBypass (true, nullptr);
    p.setAmpEnvBypass (true, nullptr);
    p.setFilterBypass (true, nullptr);
    p.addFilter2();
    p.setFilter2Bypass (true, nullptr);
    r.play (1);
    const auto& s = p.renderSettings;
    EXPECT_FLOAT_EQ (s.fmAmountValue, 0.0f);
    EXPECT_FLOAT_EQ (s.ampEnv.attack, 0.002f);
    EXPECT_FLOAT_EQ (p.notes.block.ampEnv.release, 0.003f);
    EXPECT_TRUE (p.notes.block.filter2Active);
    EXPECT_FLOAT_EQ (s.sectionWeight.getTargetValue(), 0.0f);
    EXPECT_FLOAT_EQ (s.filter2Weight.getTargetValue(), 0.0f);
    EXPECT_TRUE (s.filter2Running);

    p.setFilter2Bypass (false, nullptr);
    r.play (1);
    EXPECT_FLOAT_EQ (s.filter2Weight.getTargetValue(), 1.0f);
    p.removeFilter2 (nullptr);
    r.play (2);
    EXPECT_FALSE (p.notes.block.filter2Active);
    EXPECT_FLOAT_EQ (s.filter2Weight.getTargetValue(), 0.0f);
}

TEST (EffectSettings, PerVoiceDelayAndChorusLinesAreCommittedOnlyOnceTheyRunInTheVoices)
{
    fenkfx::ZeroedLine probe;
    probe.assign (100000);
    if (! probe.populate())
        GTEST_SKIP() << "the system cannot populate pages ahead of time";

    Rig r;
    auto& p = *r.p;
    auto populatedVoices = [&p] (bool delay)
    {
        int n = 0;
        for (int i = 0; i < p.voicePool.count(); ++i)
            n += delay ? p.voicePool[i].fxDelay.linesPopulated() : p.voicePool[i].fxChorus.linesPopulated();
        return n;
    };
    for (int t = 0; t < fenkfx::numFxTypes; ++t)
        p.setFxBypass (t, false, nullptr);

    // MONO effects: the voices' lines stay uncommitted.
    r.play (2, noteOn (60));
    p.populateVoiceEffectLines();
    EXPECT_EQ (populatedVoices (true), 0);
    EXPECT_EQ (populatedVoices (false), 0);

    // DELAY POLY: the poller commits every voice's DELAY lines, not the CHORUS ones.
    setPlain (p, "fxDelay_poly", 1.0f);
    r.play (2);
    p.populateVoiceEffectLines();
    EXPECT_EQ (populatedVoices (true), p.voicePool.count());
    EXPECT_EQ (populatedVoices (false), 0);

    setPlain (p, "fxChorus_poly", 1.0f);
    r.play (2);
    p.populateVoiceEffectLines();
    EXPECT_EQ (populatedVoices (false), p.voicePool.count());

    // A new prepare gives new lines, committed again on the next poll.
    p.prepareToPlay (96000.0, 512);
    EXPECT_EQ (populatedVoices (true), 0);
    p.populateVoiceEffectLines();
    EXPECT_EQ (populatedVoices (true), p.voicePool.count());
}
