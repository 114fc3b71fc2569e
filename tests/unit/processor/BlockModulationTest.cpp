/*
 * Tests how modulation slot values turn into target offsets, and how those offsets reach the
 * parameters and the sound. The lower-level tests set up a Rig: they fill slots and routes, call
 * evaluate() and read the result through offset() and m(), so evaluate() has to be called again
 * after a change before a new result can be read. The curve tests also drive the route remap
 * functions directly with a hand-made transport and clock. The later tests run a whole
 * FenkAudioProcessor through prepareToPlay and processBlock, then look at its published
 * parameters, meters, latency or output level.
 */
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkRouteCurves.h"
#include "state/FenkModTargetTable.h"
#include "support/FenkProcessorTestUtils.h"
#include "support/FenkTableWait.h"
#include "support/FenkTestUtils.h"
#include "unit/processor/BlockModulationRig.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace talven;
using Rig = fenktest::BlockModulationRig;

namespace
{
// Looks up a target's row by parameter id. The check is a non-fatal EXPECT because a function that
// returns a value can't use ASSERT; the message names the unknown id.
int target (const char* id)
{
    const int t = modTargetIndexOf (id);
    EXPECT_GE (t, 0) << id;
    return t;
}

} // namespace

//==============================================================================
TEST (BlockModulation, RouteTableGivesTheExpectedOffsets)
{
    // One route per case: value, bipolar and gain describe the slot, depth describes the route,
    // and expected is the resulting offset in the target's own units.
    struct Case
    {
        const char* name;
        const char* targetId;
        float value;
        bool bipolar;
        float depth, gain;
        float expected;
    };
    // cutoff spans 0..1, gain -60..12 dB, pitch -48..48 semitones; the
    // effect switch reads 0..1 from its shifted terms.
    const Case cases[] = {
        { "unipolar full depth crosses the whole span", "cutoff", 1.0f, false, 1.0f, 1.0f, 1.0f },
        { "bipolar full depth reaches half the span", "cutoff", -1.0f, true, 1.0f, 1.0f, -0.5f },
        { "dB target in its own units", "gain", 0.5f, false, 1.0f, 1.0f, 36.0f },
        { "negative depth", "gain", 1.0f, true, -0.5f, 1.0f, -18.0f },
        { "the slot gain scales the route", "pitch", 0.5f, true, 1.0f, 0.5f, 12.0f },
        { "bypassed slot (gain 0) adds nothing", "pitch", 1.0f, true, 1.0f, 0.0f, 0.0f },
        { "bipolar on a switch: -1 reads 0", "fxSat_on", -1.0f, true, 1.0f, 1.0f, 0.0f },
        { "bipolar on a switch: +1 reads 1", "fxSat_on", 1.0f, true, 1.0f, 1.0f, 1.0f },
        { "unipolar negative depth on a switch at 0 reads 1", "fxSat_on", 0.0f, false, -1.0f, 1.0f, 1.0f },
        { "unipolar negative depth on a switch at 1 reads 0", "fxSat_on", 1.0f, false, -1.0f, 1.0f, 0.0f },
        { "an effect parameter", "fxReverb_predelay", 0.25f, false, 1.0f, 1.0f, 50.0f },
    };
    // Worked by hand: a unipolar slot spans the whole range, so gain gives 0.5 x 72 = 36 dB, while
    // a bipolar one spans half, so depth -0.5 gives -0.5 x 36 = -18 dB. Pitch with slot gain 0.5
    // gives 0.5 x 0.5 x 48 = 12 semitones.
    for (const auto& c : cases)
    {
        // A fresh rig per case, so no route or slot of an earlier case adds to the sum.
        Rig rig;
        const int t = target (c.targetId);
        rig.slot (3, c.value, c.bipolar, c.gain);
        rig.route (3, t, c.depth);
        rig.evaluate();
        EXPECT_NEAR (rig.offset (t), c.expected, 1e-4f) << c.name;
        // The flag is independent of the offset: the switch case at -1 has offset 0 and still
        // counts as modulated. A slot gain of 0 is what clears it here.
        EXPECT_EQ (rig.m().modulated[(size_t) t], c.gain > 0.0f) << c.name;
        EXPECT_EQ (rig.p->liveOffset[(size_t) t].load(), 0.0f) << "evaluate alone publishes nothing";
    }
}

TEST (BlockModulation, SkewedTargetsTakeNormalisedOffsetsAndSumsAreClampedToTheRange)
{
    Rig rig;
    const int body = target ("body_f1");
    // Stops the test if the range is linear, since the expectations below read body's offset as a
    // normalised step, not as Hz.
    ASSERT_TRUE (rig.p->modTargetRanges.at (body).normalisedOffsets) << "BODY F1 has a skewed range";
    const int cutoff = target ("cutoff"), gain = target ("gain");
    // Three slots at full value add up beyond the limits: 1.5 on body, 3 on cutoff and 216 dB on
    // gain.
    for (int s = 0; s < 3; ++s)
    {
        rig.slot (s, 1.0f, false);
        rig.route (s, body, 0.5f);
        rig.route (s, cutoff, 1.0f);
        rig.route (s, gain, 1.0f);
    }
    rig.evaluate();
    EXPECT_NEAR (rig.offset (body), 1.0f, 1e-6f) << "1.5 normalised, limited to one whole range";
    EXPECT_NEAR (rig.offset (cutoff), 1.0f, 1e-6f) << "3 x 1, limited to cutoff's span";
    EXPECT_NEAR (rig.offset (gain), 72.0f, 1e-4f) << "3 x 72 dB, limited to the 72 dB span";

    // A skewed application: base at normalised 0.9 plus 0.5 clamps to the end.
    const auto& r = rig.p->modTargetRanges.at (body).range;
    const float base = r.convertFrom0to1 (0.9f);
    EXPECT_NEAR (rig.p->modTargetRanges.applyModulation (body, base, 0.5f), r.end, 1e-3f);
    // 0.9 - 0.4 lands on normalised 0.5 and is converted back afterwards. Adding the step to the
    // plain value instead would give a different result on a skewed range.
    EXPECT_NEAR (rig.p->modTargetRanges.applyModulation (body, base, -0.4f), r.convertFrom0to1 (0.5f), 1e-2f);
}

TEST (BlockModulation, NonFiniteSlotValuesCountAsMissing)
{
    Rig rig;
    const int cutoff = target ("cutoff");
    // Non-finite input comes in three places: the value of slot 0, the gain of slot 2 and the
    // depth of slot 2's route. Slot 1 is the one sound route.
    rig.slot (0, std::numeric_limits<float>::quiet_NaN(), false);
    rig.slot (1, 0.25f, false);
    rig.slot (2, 0.5f, false, std::numeric_limits<float>::infinity());
    rig.route (0, cutoff, 1.0f);
    rig.route (1, cutoff, 1.0f);
    rig.route (2, cutoff, std::numeric_limits<float>::quiet_NaN());
    rig.evaluate();
    // The count is 1 although slot 2 is unusable too, and what remains is slot 1's 0.25 x depth 1.
    EXPECT_EQ (rig.m().missingValues, 1);
    EXPECT_NEAR (rig.offset (cutoff), 0.25f, 1e-6f);
    // Scans the whole table, because a NaN or infinity in any row would carry on into the
    // arithmetic of whatever reads it.
    for (float o : rig.m().offsets)
        ASSERT_TRUE (std::isfinite (o));
}

namespace
{
// The edited index tables as the next block takes them.
void handOver (FenkRouteRemaps& remaps)
{
    // ASSERT leaves this helper alone, not the test that called it, so a failed publish is
    // reported and the caller runs on.
    ASSERT_TRUE (remaps.publish());
    // An empty block stands in for the audio side taking over the published indices. Call handOver
    // after editing an index table and before the evaluation that should see the edit.
    remaps.beginBlock();
    remaps.endBlock();
}
} // namespace

TEST (BlockModulation, RouteRemapsShapeTheSlotValue)
{
    Rig rig;
    const int cutoff = target ("cutoff");
    auto& remaps = rig.p->routeRemaps;
    // A VALUE curve that maps everything to 0.25 on slot 0's route.
    std::fill_n (remaps.valueRemapPool[5].table, FenkRouteRemaps::curvePoints, 0.25f);
    remaps.valueRemapPool[5].inUse = true;
    // The index table is addressed by slot and target and holds the number of a pool entry, so the
    // curve itself lives in valueRemapPool[5].
    remaps.valueRemapIndex[0][cutoff] = 5;
    handOver (remaps);
    rig.slot (0, 0.9f, false);
    rig.route (0, cutoff, 1.0f);
    rig.evaluate();
    // The slot's 0.9 has been replaced by the curve's 0.25 before the depth of 1 is applied.
    EXPECT_NEAR (rig.offset (cutoff), 0.25f, 1e-6f);

    // A TIME curve replaces the VALUE curve unless they are combined.
    auto& e = remaps.timeRemapPool[7];
    e.inUse = true;
    remaps.timeRemapIndex[0][cutoff] = 7;
    handOver (remaps);
    // Set by hand to the value updateTimeRemaps would otherwise work out from a clock, which keeps
    // the product predictable: 0.5 x 0.9 = 0.45.
    remaps.timeValue[0][cutoff] = 0.5f;
    rig.evaluate();
    EXPECT_NEAR (rig.offset (cutoff), 0.5f * 0.9f, 1e-6f);
    // Fields of a pool entry are changed in place and show up at the next evaluate() without
    // another handOver; the index table is unchanged here.
    e.combineWithValueCurve = true;
    rig.evaluate();
    // Combined, the VALUE curve is applied first: 0.9 becomes 0.25, and the TIME value then scales
    // it to 0.125.
    EXPECT_NEAR (rig.offset (cutoff), 0.5f * 0.25f, 1e-6f);

    // Driven by its own value, the TIME curve is a second transfer curve.
    e.combineWithValueCurve = false;
    e.followsOwnValue = true;
    for (int i = 0; i < 512; ++i)
        e.table[i] = (float) i / 511.0f;   // identity: y = x
    rig.evaluate();
    // The identity curve read at 0.9 returns 0.9, which multiplies the slot's 0.9 to 0.81. The
    // timeValue of 0.5 set above no longer plays a part.
    EXPECT_NEAR (rig.offset (cutoff), 0.9f * 0.9f, 1e-4f);
}

TEST (BlockModulation, RouteCurveFunctions)
{
    // An identity ramp: a lookup should return its own input, so an error in position or scaling
    // shows directly in the result.
    float ramp[512];
    for (int i = 0; i < 512; ++i)
        ramp[i] = (float) i / 511.0f;
    using namespace fenkroute;
    // 0.5 falls at table position 255.5, between two entries. The tight tolerance therefore needs
    // interpolation; the nearest entry would be off by about 0.001.
    EXPECT_NEAR (sampleCurve512 (ramp, 0.5f, false), 0.5f, 1e-6f);
    // A bipolar input is mapped to 0..1 for the lookup and the result is mapped back: -0.5 reads
    // the ramp at 0.25, and 2 x 0.25 - 1 = -0.5.
    EXPECT_NEAR (sampleCurve512 (ramp, -0.5f, true), -0.5f, 1e-5f);
    EXPECT_EQ (sampleCurve512 (ramp, std::nanf (""), false), 0.0f);
    // Input beyond the range reads the end of the table instead of running past it.
    EXPECT_EQ (sampleCurve512 (ramp, 7.0f, false), 1.0f);
    EXPECT_EQ (sampleCurve512Clamped (ramp, std::nanf (""), true), 0.0f);
    // Bipolar applies to the input alone here: -1 reads the start of the ramp and comes back as 0,
    // where sampleCurve512 would map the result on to -1.
    EXPECT_NEAR (sampleCurve512Clamped (ramp, -1.0f, true), 0.0f, 1e-6f);
    EXPECT_EQ (sampleCurve512Unit (ramp, 2.0f), 1.0f);
    // NaN gives 0 even for bipolar input, not the 0.5 that a bipolar centre of 0 gives.
    EXPECT_EQ (toUnitRange (std::nanf (""), true), 0.0f);
    EXPECT_EQ (toUnitRange (0.0f, true), 0.5f);

    // 8 beats in 4/4, playing, bar start 16, song position 18: phase 0.25.
    FenkTransportState T;
    T.playingWithPosition = true;
    T.barStartKnown = true;
    T.lastBarStartBeats = 16.0;
    T.songPositionBeats = 18.0;
    EXPECT_NEAR (timeRemapPhaseFromTransport (T, true, 8.0, 2.0, 0.0), 0.25, 1e-9);
    // A quarter note at position 2.5 with the bar at 0: 0.5.
    T.lastBarStartBeats = 0.0;
    T.songPositionBeats = 2.5;
    EXPECT_NEAR (timeRemapPhaseFromTransport (T, true, 1.0, 2.0, 0.0), 0.5, 1e-9);
    // 3 s into a 2 s cycle is 1.5 cycles, and the phase keeps the fraction, 0.5.
    EXPECT_NEAR (timeRemapPhaseFromSeconds (3.0, false, 4.0, 2.0, 120.0), 0.5, 1e-9);
    // An unusable time puts the phase at the start of the curve rather than letting NaN through to
    // a table lookup.
    EXPECT_EQ (timeRemapPhaseFromSeconds (std::nan (""), false, 4.0, 2.0, 120.0), 0.0);
}

TEST (BlockModulation, TimeRemapsFollowTheirClocks)
{
    auto remaps = std::make_unique<FenkRouteRemaps>();
    auto& e = remaps->timeRemapPool[0];
    for (int i = 0; i < 512; ++i)
        e.table[i] = (float) i / 511.0f;
    e.inUse = true;
    e.sync = true;
    e.syncBeats = 1.0;
    // Slot 2 and target 100 use pool entry 0. The tables are filled directly, so the count on the
    // next line has to be kept in step by hand.
    remaps->timeRemapIndex[2][100] = 0;
    remaps->timeRemapCount = 1;
    handOver (*remaps);

    FenkTransportState T;
    T.playingWithPosition = true;
    T.barStartKnown = true;
    T.songPositionBeats = 2.5;
    fenkroute::TimeClock clock;
    clock.sampleRate = 48000.0;
    clock.transport = &T;
    double noteAge = 0.0;
    fenkroute::updateTimeRemaps (*remaps, clock, 0, noteAge);
    // livePhase holds 1 + phase, not the bare phase: one-beat cycles at position 2.5 give phase
    // 0.5, stored as 1.5. timeValue is the identity curve read at that phase.
    EXPECT_NEAR (remaps->livePhase[2][100], 1.5f, 1e-6f);
    EXPECT_NEAR (remaps->timeValue[2][100], 0.5f, 1e-3f);

    // Free, restarted by notes: 3 s after the newest note-on of a 2 s cycle.
    e.sync = false;
    e.restart = true;
    e.periodSeconds = 2.0;
    // The clock now comes from the age of the newest voice: 3 s / 2 s = 1.5 cycles, so phase 0.5
    // again.
    clock.newestVoiceSeconds = 3.0;
    fenkroute::updateTimeRemaps (*remaps, clock, 0, noteAge);
    EXPECT_NEAR (remaps->livePhase[2][100], 1.5f, 1e-6f);
    // The age is written back through the reference argument, so the caller's variable carries it
    // from one update to the next.
    EXPECT_DOUBLE_EQ (noteAge, 3.0);

    // An inactive TIME SOURCE slot falls back to the clock; an active one drives it.
    e.sourceSlot = 4;
    // A value is already present while the slot is still inactive, so the unchanged 1.5 below
    // shows that the active flag decides, not the value.
    clock.sourceValue[4] = 0.8f;
    fenkroute::updateTimeRemaps (*remaps, clock, 0, noteAge);
    EXPECT_NEAR (remaps->livePhase[2][100], 1.5f, 1e-6f);
    clock.sourceActive[4] = true;
    fenkroute::updateTimeRemaps (*remaps, clock, 0, noteAge);
    // The source value is used as the phase directly: 1 + 0.8.
    EXPECT_NEAR (remaps->livePhase[2][100], 1.8f, 1e-6f);

    // No TIME remap at all: nothing is touched.
    remaps->timeRemapCount = 0;
    handOver (*remaps);
    // A marker outside the values stored above. Index [2][100] still names entry 0, so it is the
    // count of 0 that keeps the update from overwriting it.
    remaps->livePhase[2][100] = 9.0f;
    fenkroute::updateTimeRemaps (*remaps, clock, 0, noteAge);
    EXPECT_EQ (remaps->livePhase[2][100].load(), 9.0f);
}

// In the processor the TIME curves' clocks stand where each render stretch
// starts: a retriggered free remap (1 s) restarts at the sample of a new
// key and has moved on by an event's offset later in the block; without a
// voice the remembered note age keeps growing block by block.
TEST (BlockModulation, TimeRemapsFollowTheRenderStretches)
{
    FenkAudioProcessor p;
    // Blocks of 480 samples at 48 kHz last exactly 0.01 s, which makes the expected phases easy to
    // count.
    p.prepareToPlay (48000.0, 480);
    const int res = target ("resonance");
    p.modEngine.depth[0][(size_t) res] = 0.5f;
    fenkremaptime::Cfg cfg;
    cfg.timeOn = true;
    cfg.syncOn = 0;
    cfg.rate = 1.0f;
    cfg.retrig = true;
    p.setRouteTimeRemap (0, res, cfg);
    // Without a registered remap the livePhase checks below would say nothing about the clocks.
    ASSERT_GT (p.routeRemaps.timeRemapCount, 0);

    juce::AudioBuffer<float> buffer (2, 480);
    // The MIDI is taken by value, since processBlock needs a buffer it may modify while the
    // callers pass an empty {} or a buffer they keep.
    auto play = [&] (juce::MidiBuffer m) { p.processBlock (buffer, m); };
    for (int k = 0; k < 10; ++k)
        play ({});
    EXPECT_NEAR (p.routeRemaps.livePhase[0][res], 1.09f, 1e-5f); // the last block started 0.09 s in

    juce::MidiBuffer first;
    first.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    play (first);
    play ({});
    play ({});
    // The third block since the key starts 960 samples after it, which is 0.02 s of the 1 s cycle.
    EXPECT_NEAR (p.routeRemaps.livePhase[0][res], 1.0f + 960.0f / 48000.0f, 1e-5f);

    juce::MidiBuffer second;
    // An event inside the block splits its rendering at sample 240, and livePhase shows the start
    // of the last stretch.
    second.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 240);
    play (second);
    EXPECT_NEAR (p.routeRemaps.livePhase[0][res], 1.0f, 1e-6f); // the new key's sample

    juce::MidiBuffer later;
    later.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 300);
    play (later);
    // 240 samples were left in the key's own block, plus 300 up to the controller event: 540
    // samples, or 0.01125 s. The controller splits the block without restarting the curve.
    EXPECT_NEAR (p.routeRemaps.livePhase[0][res], 1.0f + 540.0f / 48000.0f, 1e-5f);
}

TEST (BlockModulation, ResponseCurveThroughModulation)
{
    Rig rig;
    const int cutoff = target ("cutoff");
    // A flat curve returns 0.25 for any input, so the result tells whether the offset went in
    // before the curve or was added after it.
    std::vector<float> flat (512, 0.25f);
    ASSERT_TRUE (rig.p->curveBank.setCurve ("cutoff", flat.data(), "flat", true, true));
    const auto& ranges = rig.p->modTargetRanges;
    ASSERT_TRUE (ranges.hasActiveCurve (cutoff));
    // The offset goes in before the curve: 0.9 + 0.3 and 0.9 - 0.7 both come out as 0.25.
    EXPECT_NEAR (ranges.applyModulation (cutoff, 0.9f, 0.3f), 0.25f, 1e-6f);
    EXPECT_NEAR (ranges.applyModulation (cutoff, 0.9f, -0.7f), 0.25f, 1e-6f);

    // Without MOD THROUGH CURVE the offset adds to the curved value.
    ASSERT_TRUE (rig.p->curveBank.setCurve ("cutoff", flat.data(), "flat", true, false));
    // The curve is still set. Active here means that modulation runs through it, and the last
    // argument of setCurve turned that off.
    EXPECT_FALSE (ranges.hasActiveCurve (cutoff));
    // The base passed in is already the curve's output, so the offset is a plain sum: 0.25 + 0.3.
    EXPECT_NEAR (ranges.applyModulation (cutoff, 0.25f, 0.3f), 0.55f, 1e-6f);
}

TEST (BlockModulation, WeightRowsPerSampleAndChangeFlags)
{
    Rig rig;
    const int pitch = target ("pitch");
    rig.slot (0, 0.5f, true);
    rig.route (0, pitch, 1.0f);
    rig.evaluate();
    // Held by reference, so the checks after later evaluations read the new state through the same
    // name.
    auto& m = rig.m();
    // Row 4 carries pitch and column 0 the slot. The weight is depth times half the span of 96
    // semitones, without the slot's value of 0.5.
    EXPECT_NEAR (m.globalWeights[4][0], 48.0f, 1e-4f);
    EXPECT_TRUE (m.perSample.pitch);
    EXPECT_TRUE (m.perSampleRowsChanged);
    EXPECT_FALSE (m.globalRowsChanged);

    rig.evaluate();
    EXPECT_TRUE (m.perSample.pitch);
    EXPECT_FALSE (m.perSampleRowsChanged) << "the same rows as the previous block";
    EXPECT_NEAR (m.slotValues[0], 0.5f, 1e-6f);
    EXPECT_NEAR (m.previousSlotValues[0], 0.5f, 1e-6f);

    // The last route removed: served one block more, then dropped.
    rig.route (0, pitch, 0.0f);
    rig.evaluate();
    EXPECT_TRUE (m.perSampleRowsChanged);
    EXPECT_TRUE (m.perSample.pitch);
    rig.evaluate();
    EXPECT_FALSE (m.perSample.pitch);

    // A snap block takes the new rows as the previous ones at once.
    rig.route (0, target ("cutoff"), 1.0f);
    // Differs on purpose from the slot's 0.5, so the check below shows that a snap takes the
    // previous value from the runtime output and not from the last evaluation.
    rig.p->modEngine.runtime[0].output = -0.25f;
    rig.evaluate (true);
    EXPECT_FALSE (m.globalRowsChanged);
    EXPECT_NEAR (m.previousSlotValues[0], -0.25f, 1e-6f);

    // FILTER 2 rows serve only while FILTER 2 is on.
    rig.route (0, target ("f2_cutoff"), 1.0f);
    rig.evaluate (false, false);
    EXPECT_FALSE (m.perSample.f2Cutoff);
    rig.evaluate (false, true);
    EXPECT_TRUE (m.perSample.f2Cutoff);
}

TEST (BlockModulation, PerVoiceSlotsFillTheirRowsOnce)
{
    Rig rig;
    const int air = target ("air");
    rig.slot (1, 0.5f, false, 1.0f, sourceEnv);
    // The mark is what moves the route from the global sum to the voice rows; clearing it further
    // down empties the voice weight again.
    rig.p->modBlock.perVoiceMark[1] = true;
    rig.route (1, air, 1.0f);
    rig.evaluate();
    auto& m = rig.m();
    EXPECT_NEAR (rig.offset (air), 0.5f, 1e-6f) << "the newest voice's value, added once";
    // The weight is depth x span = 1. The envelope's 0.5 is left out, so a voice can apply its own
    // value to it.
    EXPECT_NEAR (m.voiceWeights[1][air], 1.0f, 1e-6f);
    EXPECT_TRUE (m.flags.perVoiceAir);
    EXPECT_TRUE (m.anyPerVoiceRoute);
    EXPECT_EQ (m.globalSum[(size_t) air], 0.0f) << "carried by the voice row, not the global sum";

    // An unmarked slot keeps all its per-voice weights at 0.
    rig.p->modBlock.perVoiceMark[1] = false;
    rig.evaluate();
    EXPECT_EQ (m.voiceWeights[1][air], 0.0f);
    EXPECT_FALSE (m.flags.perVoiceAir);
}

TEST (BlockModulation, EcoFlagsFollowFastSlots)
{
    Rig rig;
    rig.eco = true;
    rig.slot (0, 0.0f, true);
    rig.p->modBlock.perVoiceMark[0] = true;
    // The phase step is in cycles per sample, so this is a 60 Hz slot. At 60 Hz both flags are off
    // and at 40 Hz both are on, which puts the limit between the two.
    rig.p->modEngine.runtime[0].phaseStep = (float) (60.0 / 48000.0);
    rig.evaluate();
    EXPECT_FALSE (rig.m().eco1);
    EXPECT_FALSE (rig.m().eco2);
    rig.p->modEngine.runtime[0].phaseStep = (float) (40.0 / 48000.0);
    rig.evaluate();
    EXPECT_TRUE (rig.m().eco1);
    EXPECT_TRUE (rig.m().eco2);

    // A fast global slot on the cutoff row keeps the filter ramps off.
    rig.slot (2, 0.0f, true);
    // 80 Hz is well above that limit, but slot 2 isn't marked per voice: it holds back eco2 and
    // leaves eco1 on.
    rig.p->modEngine.runtime[2].phaseStep = (float) (80.0 / 48000.0);
    rig.route (2, target ("cutoff"), 0.5f);
    rig.evaluate();
    EXPECT_TRUE (rig.m().eco1);
    EXPECT_FALSE (rig.m().eco2);
    // With eco mode off the flag stays down even though the slow slot 0 would allow it.
    rig.eco = false;
    rig.evaluate();
    EXPECT_FALSE (rig.m().eco1);
}

TEST (BlockModulation, XyPadEdges)
{
    Rig rig;
    const int gain = target ("gain");
    // The slot's own value is 0, so the offsets below come from the pad position alone.
    rig.slot (6, 0.0f, false, 1.0f, sourceXyPad);
    // The pad's targets are stored per slot and edge. Edge 1 follows X here, as Y stays at its
    // centre throughout.
    rig.p->modShapes.xyPadTargets[6][1] = gain;
    rig.p->modShapes.xyPadEdgePositive[6][1] = true;
    rig.route (6, gain, 1.0f);
    rig.p->modShapes.xyPadX[6] = 0.5f;
    rig.p->modShapes.xyPadY[6] = 0.5f;
    rig.evaluate();
    EXPECT_EQ (rig.offset (gain), 0.0f) << "the centre moves nothing";

    rig.p->modShapes.xyPadX[6] = 1.0f;
    rig.evaluate();
    EXPECT_NEAR (rig.offset (gain), 72.0f, 1e-3f) << "edge 1 at full: 2 x half span";
    EXPECT_TRUE (rig.m().padChanged);

    // The sign flips the full 72 dB and the ramp halves it: -72 x 0.5 = -36.
    rig.p->modShapes.xyPadEdgePositive[6][1] = false;
    rig.p->modBlock.masterRamp = 0.5f;
    rig.evaluate();
    EXPECT_NEAR (rig.offset (gain), -36.0f, 1e-3f) << "inverted, at half the master ramp";

    // An edge on a wavetable target only raises the wavetable flag.
    const int bright = target ("bright");
    rig.p->modShapes.xyPadTargets[6][1] = bright;
    rig.route (6, bright, 1.0f);
    rig.evaluate();
    // X is still at full and the route has depth 1, yet the offset table stays at 0 for this
    // target; the flag alone reports the movement.
    EXPECT_EQ (rig.offset (bright), 0.0f);
    EXPECT_TRUE (rig.m().flags.wavetableModulated);
}

//==============================================================================
TEST (BlockModulation, FxAndPostSnapshotsTakeTheOffsetsWithinTheirRanges)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    // Plain values have to be set before the snapshots are taken below, as these become the bases
    // that the offsets are added to.
    fenktest::setPlain (*p, "fxSat_feedback", 0.8f);
    fenktest::setPlain (*p, "postLim_ceiling", -6.0f);
    std::vector<float> offsets ((size_t) fenkblocktarget::count, 0.0f);
    offsets[(size_t) target ("fxSat_feedback")] = 0.5f;
    // Far larger than the parameter's span, to push the sum below the lower end; the predelay must
    // stop at 0.
    offsets[(size_t) target ("fxReverb_predelay")] = -1000.0f;
    offsets[(size_t) target ("postLim_ceiling")] = 3.0f;
    offsets[(size_t) target ("postImg_width")] = 5.0f;
    offsets[(size_t) target ("postComp_xhi")] = 0.1f;
    FenkBlockModulation mod;
    // A raw pointer into the vector, so offsets has to outlive mod and must not be resized while
    // it is in use.
    mod.offsets = offsets.data();
    mod.ranges = &p->modTargetRanges;

    auto fx = p->snapshotFxParams();
    // A copy from before modulation, needed because modulateFxParams changes fx in place.
    const auto unmodulated = fx;
    p->modulateFxParams (fx, mod);
    EXPECT_NEAR (fx.sat.feedback, 0.9f, 1e-6f) << "0.8 + 0.5, clamped to 0..0.9";
    EXPECT_EQ (fx.reverb.predelay, 0.0f);
    EXPECT_EQ (fx.sat.drive, unmodulated.sat.drive) << "an offset of 0 leaves the value";

    fenkpost::PostParams post;
    p->snapshotPostParams (post);
    const auto before = post;
    p->modulatePostParams (post, mod);
    EXPECT_NEAR (post.limCeiling, -3.0f, 1e-5f);
    EXPECT_EQ (post.imgWidth, 2.0f);
    EXPECT_EQ (post.compDepth, before.compDepth);
    // postComp_xhi's range decides whether 0.1 is Hz or a normalised step.
    const auto& r = p->modTargetRanges.at (target ("postComp_xhi"));
    const float expected = r.normalisedOffsets ? r.range.convertFrom0to1 (r.range.convertTo0to1 (before.compXhi) + 0.1f)
                                               : before.compXhi + 0.1f;
    EXPECT_NEAR (post.compXhi, juce::jlimit (1000.0f, 8000.0f, expected), 0.5f);
}

TEST (BlockModulation, PostRowsAreTheirParametersTargets)
{
    // The order matters: the loop expects consecutive rows from 429 (postComp_depth) to 439
    // (postEq_out). Inserting or moving a target among them fails here.
    const char* ids[] = { "postComp_depth", "postComp_time", "postComp_in", "postComp_out", "postComp_low",
                          "postComp_mid", "postComp_high", "postComp_mix", "postComp_xlo", "postComp_xhi",
                          "postEq_out" };
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (modTargetIndexOf (ids[i]), 429 + i) << ids[i];
    EXPECT_EQ (modTargetIndexOf ("postImg_width"), 475);
    EXPECT_EQ (modTargetIndexOf ("postImg_bassmono"), 476);
    EXPECT_EQ (modTargetIndexOf ("postImg_space"), 477);
    EXPECT_EQ (modTargetIndexOf ("postLim_drive"), 480);
    EXPECT_EQ (modTargetIndexOf ("postLim_link"), 483);
}

namespace
{
// Only MOD slot 1 active: a free bipolar LFO at full depth, about 3.2 Hz.
void onlySlotOneAnLfo (FenkAudioProcessor& p)
{
    auto& e = p.modEngine;
    // Clearing the whole array first keeps other slots from adding to the same targets and
    // blurring the measured swing.
    e.active.fill (false);
    e.active[0] = true;
    e.slots[0].sourceType = sourceLfo;
    e.slots[0].bipolar = true;
    fenktest::setPlain (p, "lfo1_depth", 1.0f);
    fenktest::setPlain (p, "lfo1_syncon", 0.0f);
    fenktest::setPlain (p, "lfo1_rate", 0.5f);
}
} // namespace

TEST (BlockModulation, EqBandRoutesMoveTheEqStageAndTheCompressorMetersArePublished)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    // Band 0 gets the route and band 1 is the control that must stay unmoved.
    p->setPostEqModel ("E 0 | N PEAK,1000,0,1,1 PEAK,3000,6,2,1", nullptr);
    p->setPostBypass (0, false, nullptr); // COMP
    p->setPostBypass (1, false, nullptr); // EQ
    fenktest::setPlain (*p, "postComp_depth", 1.0f);
    const int block = 512;
    p->prepareToPlay (48000.0, block);
    onlySlotOneAnLfo (*p);
    const int gainTarget = target ("postEq_b0_gain");
    p->setModDepth (0, gainTarget, 1.0f);

    juce::AudioBuffer<float> buffer (2, block);
    float largest = 0.0f, largestOffset = 0.0f;
    bool meterMoved = false;
    // 60 blocks of 512 samples are 0.64 s, about two cycles of the 3.2 Hz LFO, so both extremes
    // are passed.
    for (int k = 0; k < 60; ++k)
    {
        juce::MidiBuffer midi;
        if (k == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 127), 0);
        p->processBlock (buffer, midi);
        const float o = p->blockModulator.offsets[(size_t) gainTarget];
        largestOffset = std::max (largestOffset, std::abs (o));
        // Band 0 sits at 0 dB, the centre of -24..24: the shift is 48 dB per unit.
        const float expected = juce::jlimit (-24.0f, 24.0f, 48.0f * o);
        ASSERT_NEAR (p->post.eqGainMod[0], expected, 1.0e-3f) << k;
        ASSERT_EQ (p->post.eqFreqMod[0], 0.0f);
        ASSERT_EQ (p->post.eqQMod[0], 0.0f);
        ASSERT_EQ (p->post.eqGainMod[1], 0.0f) << "no route to band 1";
        largest = std::max (largest, std::abs (p->post.eqGainMod[0]));
        for (int b = 0; b < 3; ++b)
        {
            ASSERT_EQ (p->compressorMeterDb (b), p->post.chain.compMeterDb (b)) << k << " band " << b;
            meterMoved = meterMoved || p->compressorMeterDb (b) != 0.0f;
        }
    }
    EXPECT_GT (largestOffset, 0.3f) << "the LFO swings the band's offset";
    EXPECT_GT (largest, 10.0f) << "the band gain follows it";
    EXPECT_TRUE (meterMoved) << "a loud note moves the compressor meters";
    EXPECT_EQ (p->compressorMeterDb (7), p->compressorMeterDb (2)) << "a band outside 0..2 reads the nearest";
}

//==============================================================================
namespace
{
// Per-block RMS of a held note over the blocks, with slot 0 an LFO routed
// (or not) to a target.
std::vector<double> blockLevels (const char* targetId, float depth, const std::function<void (FenkAudioProcessor&)>& setUp = {})
{
    auto p = std::make_unique<FenkAudioProcessor>();
    const int block = 512;
    p->prepareToPlay (48000.0, block);
    onlySlotOneAnLfo (*p);
    if (setUp)
        setUp (*p);
    // The depth is set after the caller's set-up, so a set-up can't replace the route under test.
    p->setModDepth (0, modTargetIndexOf (targetId), depth);

    juce::AudioBuffer<float> buffer (2, block);
    // The tables of the set-up must be playing before the note: a set that
    // arrives mid-note (a slow build) would show up as a level change.
    EXPECT_TRUE (fenktest::waitForTables (p->tableGenerator, p->tableGenerator.requestCount()));
    // Settled means that no set is pending, the crossfade has finished and the set in use is the
    // newest published one. The limit of 200 blocks ends the loop if that doesn't happen.
    for (int i = 0; i < 200 && (p->voiceRender.hasPendingSet() || p->voiceRender.crossfadePosition() < 1.0f
                                || p->voiceRender.currentSet() != p->tableGenerator.publishedTables()); ++i)
    {
        juce::MidiBuffer none;
        buffer.clear();
        p->processBlock (buffer, none);
    }
    std::vector<double> levels;
    for (int k = 0; k < 100; ++k)
    {
        juce::MidiBuffer midi;
        if (k == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 110), 0);
        p->processBlock (buffer, midi);
        EXPECT_TRUE (fenktest::allFinite (buffer));
        // The first 20 blocks, about 0.21 s, are left out so that the note's onset doesn't widen
        // the spread. The 80 kept blocks cover about 0.85 s, more than two LFO cycles.
        if (k >= 20)
            levels.push_back (buffer.getRMSLevel (0, 0, block));
    }
    return levels;
}

// Ratio of the loudest to the quietest block in dB: 0.2 against 0.05 gives about 12 dB. The floor
// of 1e-9 avoids a division by zero, so pure silence reads 0 dB. The list must not be empty,
// because both iterators are dereferenced.
double spreadDb (const std::vector<double>& levels)
{
    const auto [lo, hi] = std::minmax_element (levels.begin(), levels.end());
    return 20.0 * std::log10 (std::max (*hi, 1e-9) / std::max (*lo, 1e-9));
}
} // namespace

TEST (BlockModulation, RoutedLfoMovesGainAndCutoffThroughProcessBlock)
{
    const auto steady = blockLevels ("gain", 0.0f);
    ASSERT_GT (*std::max_element (steady.begin(), steady.end()), 1e-4) << "the note sounds";
    // The unmodulated note sets the baseline: it has to be steady, or the spreads below couldn't
    // be put down to the LFO.
    EXPECT_LT (spreadDb (steady), 1.5) << spreadDb (steady);

    // A bipolar LFO at route depth 0.25 moves gain by 0.25 x 36 = 9 dB each way. The 18 dB swing
    // is expected to show at least 12 dB in the block levels.
    const auto gain = blockLevels ("gain", 0.25f); // +-9 dB
    EXPECT_GT (spreadDb (gain), 12.0) << spreadDb (gain);

    auto darkFilter = [] (FenkAudioProcessor& p) { fenktest::setPlain (p, "cutoff", 0.35f); };
    const auto still = blockLevels ("cutoff", 0.0f, darkFilter);
    const auto swept = blockLevels ("cutoff", 1.0f, darkFilter);
    // Compared with the same dark filter at rest, so a level change that the filter setting itself
    // brings isn't counted as modulation.
    EXPECT_GT (spreadDb (swept), spreadDb (still) + 6.0) << spreadDb (swept) << " vs " << spreadDb (still);
}

TEST (BlockModulation, ASlotWithoutDepthLeavesAnEffectSwitchOn)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    p->setFxBypass (fenkfx::typeSaturate, false, nullptr);
    p->prepareToPlay (48000.0, 512);
    p->modEngine.active.fill (false);
    p->modEngine.active[0] = true;
    p->modEngine.slots[0].sourceType = sourceMacro;
    p->modEngine.slots[0].polarity = 0;
    p->modEngine.slots[0].bipolar = false;
    fenktest::setPlain (*p, "lfo1_macro", 0.0f);
    fenktest::setPlain (*p, "lfo1_depth", 0.0f);
    // The route has full depth from the start; the slot's own lfo1_depth of 0 is what keeps it
    // from counting. Otherwise the macro's 0 would read as "off" and silence an effect the user
    // has on.
    p->setModDepth (0, modTargetIndexOf ("fxSat_on"), 1.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    auto play = [&] (int blocks)
    {
        for (int k = 0; k < blocks; ++k)
        {
            juce::MidiBuffer midi;
            p->processBlock (buffer, midi);
        }
    };
    play (4);
    EXPECT_TRUE (p->blockSwitches.fxSwitch[0]) << "depth 0: not modulated";
    fenktest::setPlain (*p, "lfo1_depth", 1.0f);
    play (4);
    EXPECT_FALSE (p->blockSwitches.fxSwitch[0]) << "a macro at 0 routed at full depth switches it off";
    fenktest::setPlain (*p, "lfo1_macro", 1.0f);
    play (20);
    EXPECT_TRUE (p->blockSwitches.fxSwitch[0]);
}

TEST (BlockModulation, RoutedSyncMultiplierReachesTheEffect)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    p->prepareToPlay (48000.0, 512);
    auto& e = p->modEngine;
    e.active.fill (false);
    e.active[0] = true;
    e.slots[0].sourceType = sourceMacro;
    // Unipolar with the macro at 1, so the slot gives a constant full value and the sign of the
    // route depth alone picks the end of the range.
    e.slots[0].polarity = 0;
    e.slots[0].bipolar = false;
    fenktest::setPlain (*p, "lfo1_depth", 1.0f);
    fenktest::setPlain (*p, "lfo1_macro", 1.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    auto play = [&] (int blocks)
    {
        for (int k = 0; k < blocks; ++k)
        {
            juce::MidiBuffer midi;
            p->processBlock (buffer, midi);
        }
    };
    play (4);
    EXPECT_EQ (p->fxParams.delay.syncMultExp, 0) << "unrouted: x1";

    p->setModDepth (0, modTargetIndexOf ("fxDelay_syncmult"), 1.0f);
    play (40);
    EXPECT_GT (p->fxParams.delay.syncMultExp, 0) << "the top of the range: the largest multiplier";
    // The chorus has a multiplier of its own, which must not follow the delay's route.
    EXPECT_EQ (p->fxParams.chorus.syncMultExp, 0);

    p->setModDepth (0, modTargetIndexOf ("fxDelay_syncmult"), -1.0f);
    play (40);
    EXPECT_LT (p->fxParams.delay.syncMultExp, 0);
}

TEST (BlockModulation, RezLookaheadIsReportedAsLatency)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    p->setFxBypass (fenkfx::typeRezn8r, false, nullptr);
    p->prepareToPlay (48000.0, 512);
    // Taken with the REZN8R on but without look-ahead, so later differences are the look-ahead
    // alone.
    const int base = p->getLatencySamples();
    EXPECT_EQ (p->rezLookaheadSamples(), 0);

    fenktest::setPlain (*p, "fxRez_mode", 4.0f);    // SIDECHAIN
    fenktest::setPlain (*p, "fxRez_sclook", 1.0f);
    fenktest::setPlain (*p, "fxRez_scrange", 3.0f); // HIGH
    EXPECT_EQ (p->rezLookaheadSamples(), 990);      // ceil (0.020625 x 48000)

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);
    EXPECT_EQ (p->fxParams.rez.lookaheadSamples, 990);
    EXPECT_EQ (p->getLatencySamples(), base) << "the host is told from the message thread";
    p->reportLatencyIfChanged();
    EXPECT_EQ (p->getLatencySamples(), base + 990);

    // Bypassing the REZN8R lowers the latency again.
    p->setFxBypass (fenkfx::typeRezn8r, true, nullptr);
    // The block refreshes fxParams and the report then passes the change on; both are needed
    // before the host's figure drops.
    p->processBlock (buffer, midi);
    p->reportLatencyIfChanged();
    EXPECT_EQ (p->fxParams.rez.lookaheadSamples, 0);
    EXPECT_EQ (p->getLatencySamples(), base);

    // A fresh prepare counts the look-ahead at once.
    p->setFxBypass (fenkfx::typeRezn8r, false, nullptr);
    fenktest::setPlain (*p, "fxRez_scrange", 0.0f); // FULL: ceil (0.088333 x 44100)
    p->prepareToPlay (44100.0, 512);
    // (2.5 / 30 + 0.005) x 44100 = 3895.5, rounded up to 3896 samples, on top of the fixed output
    // latency and the limiter's look-ahead. No processBlock or report comes between prepareToPlay
    // and this check.
    EXPECT_EQ (p->getLatencySamples(), FenkOutputStage::fixedLatency + p->post.limiter.getLookAhead()
                                           + (int) std::ceil ((2.5 / 30.0 + 0.005) * 44100.0));
}

TEST (BlockModulation, PitchDepthsBoundTheMipHeadroom)
{
    // The semitones "pitch" may swing: |weight| of the global routes (a
    // unipolar slot swings twice the bipolar one), per-voice routes apart,
    // a bypassed route or a slot without gain adds nothing.
    struct Case
    {
        const char* name;
        bool bipolar, perVoice, bypass;
        float gain, depth, global, voice;
    };
    // The span is 96 semitones: depth 0.5 gives 0.5 x 48 = 24 bipolar and 0.5 x 96 = 48 unipolar.
    // The per-voice case is unipolar too, so 0.25 x 96 = 24 lands in the voice figure.
    const Case cases[] = {
        { "bipolar", true, false, false, 1.0f, 0.5f, 24.0f, 0.0f },
        { "unipolar", false, false, false, 1.0f, 0.5f, 48.0f, 0.0f },
        { "negative depth", true, false, false, 1.0f, -0.25f, 12.0f, 0.0f },
        { "bypassed", true, false, true, 1.0f, 0.5f, 0.0f, 0.0f },
        { "no gain", true, false, false, 0.0f, 0.5f, 0.0f, 0.0f },
        { "per voice", false, true, false, 1.0f, 0.25f, 0.0f, 24.0f },
    };
    const int pitch = target ("pitch");
    for (const auto& c : cases)
    {
        Rig rig;
        // The value of 0.3 appears in none of the expected figures: the bound is about how far the
        // route can swing, not where it stands now.
        rig.slot (2, 0.3f, c.bipolar, c.gain, c.perVoice ? sourceEnv : sourceLfo);
        rig.p->modBlock.perVoiceMark[2] = c.perVoice;
        rig.route (2, pitch, c.depth);
        rig.p->modEngine.routeBypass[2][(size_t) pitch] = c.bypass;
        rig.evaluate();
        EXPECT_NEAR (rig.m().flags.pitchGlobalDepth, c.global, 1e-4f) << c.name;
        EXPECT_NEAR (rig.m().flags.pitchVoiceDepth, c.voice, 1e-4f) << c.name;
    }
}
