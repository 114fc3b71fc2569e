// The block modulation visits only the routes of the active slots; the walk
// over every slot and target is its reference. Both run on the same inputs,
// block after block, and every result must match bit for bit.
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "support/FenkBlockRender.h"
#include "support/FenkProcessorTestUtils.h"
#include "unit/processor/BlockModulationRig.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>

using namespace talven;

namespace
{
// Resolves a target id to its index. An unknown id is reported with EXPECT because the ASSERT
// macros need a void function, so the caller still gets the negative index back.
int target (const char* id)
{
    const int t = modTargetIndexOf (id);
    EXPECT_GE (t, 0) << id;
    return t;
}

// Compares the representation, not the value: a NaN matches a NaN with the same bits, which ==
// would reject, and 0.0f differs from -0.0f, which == would accept. The steps below feed in NaN
// and infinity, so an ordinary float comparison would not do.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

// Reports the first differing element and stops, so one wrong row gives one message instead of
// hundreds. ADD_FAILURE is not fatal, so the caller goes on to compare the remaining arrays.
template <size_t N>
void expectSameFloats (const float* a, const float* b, const std::string& what)
{
    for (size_t i = 0; i < N; ++i)
        if (! sameBits (a[i], b[i]))
        {
            ADD_FAILURE() << what << "[" << i << "]: " << a[i] << " against " << b[i];
            return;
        }
}

// Compares the published results and also the state a modulator keeps for its next block, so a
// divergence shows in the step that causes it and not only when a later block uses it. The ASSERTs
// in here return from this function alone; the test has to ask HasFatalFailure to stop.
void expectSameResults (const FenkBlockModulator& a, const FenkBlockModulator& b, const std::string& step)
{
    using M = FenkBlockModulator;
    constexpr size_t targets = M::numTargets, slots = M::numSlots, rows = M::numGlobalRows;
    for (size_t t = 0; t < targets; ++t)
    {
        // The offsets come first and are fatal: once one target is off, the sums and rows below
        // would mostly repeat the same news without its target name.
        ASSERT_TRUE (sameBits (a.offsets[t], b.offsets[t]))
            << step << ": offset of " << modTargetIdAt ((int) t) << ": " << a.offsets[t] << " against " << b.offsets[t];
        ASSERT_EQ (a.modulated[t], b.modulated[t]) << step << ": modulated " << modTargetIdAt ((int) t);
    }
    expectSameFloats<targets> (a.globalSum.data(), b.globalSum.data(), step + ": globalSum");
    expectSameFloats<targets> (a.padOffsets.data(), b.padOffsets.data(), step + ": padOffsets");
    expectSameFloats<targets> (a.previousPadOffsets.data(), b.previousPadOffsets.data(), step + ": previousPadOffsets");
    // The two-dimensional arrays are passed as one flat run starting at their first element, so N
    // must be the product of both dimensions, and the index in a failure message counts through
    // the whole array row after row.
    expectSameFloats<rows * slots> (&a.globalWeights[0][0], &b.globalWeights[0][0], step + ": globalWeights");
    expectSameFloats<rows * slots> (&a.previousGlobalWeights[0][0], &b.previousGlobalWeights[0][0], step + ": previousGlobalWeights");
    expectSameFloats<rows> (a.rowRest, b.rowRest, step + ": rowRest");
    expectSameFloats<rows> (a.previousRowRest, b.previousRowRest, step + ": previousRowRest");
    expectSameFloats<slots * targets> (&a.voiceWeights[0][0], &b.voiceWeights[0][0], step + ": voiceWeights");
    expectSameFloats<4 * slots> (&a.previousVoiceRows[0][0], &b.previousVoiceRows[0][0], step + ": previousVoiceRows");
    expectSameFloats<slots> (a.slotValues.data(), b.slotValues.data(), step + ": slotValues");
    expectSameFloats<slots> (a.previousSlotValues.data(), b.previousSlotValues.data(), step + ": previousSlotValues");
    expectSameFloats<2 * slots> (&a.axisWeights[0][0], &b.axisWeights[0][0], step + ": axisWeights");
    expectSameFloats<2> (a.axisRest, b.axisRest, step + ": axisRest");
    for (int k = 0; k < M::numAxisRows; ++k)
        EXPECT_EQ (a.axisRowTarget[k], b.axisRowTarget[k]) << step;

    const auto &p = a.perSample, &q = b.perSample;
    EXPECT_EQ (p.pitch, q.pitch) << step;
    EXPECT_EQ (p.gain, q.gain) << step;
    EXPECT_EQ (p.pan, q.pan) << step;
    EXPECT_EQ (p.panB, q.panB) << step;
    EXPECT_EQ (p.f2Cutoff, q.f2Cutoff) << step;
    EXPECT_EQ (p.f2Resonance, q.f2Resonance) << step;
    EXPECT_EQ (p.f2FiltEnv, q.f2FiltEnv) << step;
    // The change marks are compared as well as the rows, since two modulators can hold equal rows
    // and still disagree on whether a row changed in this block.
    EXPECT_EQ (a.globalRowsChanged, b.globalRowsChanged) << step;
    EXPECT_EQ (a.perSampleRowsChanged, b.perSampleRowsChanged) << step;
    EXPECT_EQ (a.voiceRowsChanged, b.voiceRowsChanged) << step;
    EXPECT_EQ (a.padChanged, b.padChanged) << step;
    EXPECT_EQ (a.eco1, b.eco1) << step;
    EXPECT_EQ (a.eco2, b.eco2) << step;
    EXPECT_EQ (a.anyPerVoiceRoute, b.anyPerVoiceRoute) << step;
    EXPECT_EQ (a.providerA, b.providerA) << step;
    EXPECT_EQ (a.providerB, b.providerB) << step;
    EXPECT_EQ (a.providerPosition, b.providerPosition) << step;
    EXPECT_EQ (a.providerRefresh, b.providerRefresh) << step;
    // Floats among these single fields go through sameBits like the arrays; EXPECT_EQ would let
    // 0.0f pass for -0.0f and fail on two identical NaNs.
    EXPECT_TRUE (sameBits (a.providerSum, b.providerSum)) << step;
    EXPECT_EQ (a.missingValues, b.missingValues) << step;

    const auto &f = a.flags, &g = b.flags;
    EXPECT_EQ (f.perVoiceAir, g.perVoiceAir) << step;
    EXPECT_EQ (f.perVoiceMesh, g.perVoiceMesh) << step;
    EXPECT_EQ (f.perVoicePan, g.perVoicePan) << step;
    EXPECT_EQ (f.perVoicePitch, g.perVoicePitch) << step;
    EXPECT_EQ (f.perVoiceFm, g.perVoiceFm) << step;
    EXPECT_EQ (f.perVoiceFmAmount, g.perVoiceFmAmount) << step;
    EXPECT_EQ (f.perVoiceFmClean, g.perVoiceFmClean) << step;
    EXPECT_EQ (f.perVoiceFilterEnv, g.perVoiceFilterEnv) << step;
    EXPECT_EQ (f.perVoiceAmpEnv, g.perVoiceAmpEnv) << step;
    EXPECT_EQ (f.perVoiceFilter2Env, g.perVoiceFilter2Env) << step;
    EXPECT_EQ (f.panPerSample, g.panPerSample) << step;
    EXPECT_EQ (f.panBPerSample, g.panBPerSample) << step;
    EXPECT_EQ (f.wavetableModulated, g.wavetableModulated) << step;
    // The four depths are floats, hence the bit comparison here instead of EXPECT_EQ.
    EXPECT_TRUE (sameBits (f.fmAmountVoiceDepth, g.fmAmountVoiceDepth)) << step;
    EXPECT_TRUE (sameBits (f.fmCleanVoiceDepth, g.fmCleanVoiceDepth)) << step;
    EXPECT_TRUE (sameBits (f.pitchGlobalDepth, g.pitchGlobalDepth)) << step;
    EXPECT_TRUE (sameBits (f.pitchVoiceDepth, g.pitchVoiceDepth)) << step;
}

// One processor's modulation inputs, evaluated by two modulators: the
// reference walk and the walk over the active slots' routes.
struct Pair : fenktest::BlockModulationRig
{
    // Only the reference gets the full walk; the other modulator stays at its default, the walk
    // under test.
    Pair() { reference.visitEveryTarget = true; }
    // Hides the rig's slot() and is not virtual, so it takes effect only when called through a
    // Pair, as the steps do. It adds the slot's own depth, which the rig leaves alone, and gives
    // it the same value as the gain.
    void slot (int s, float value, bool bipolar, float gain = 1.0f, int source = sourceLfo)
    {
        BlockModulationRig::slot (s, value, bipolar, gain, source);
        p->modEngine.runtime[(size_t) s].slotDepth = gain;
    }
    void evaluateBoth (const std::string& step)
    {
        // Both modulators get the same Inputs object, so they can differ only by their walk and by
        // the state each carries from earlier blocks. The pointers in it lead to the processor's
        // own data, which is how a step's edits reach both.
        auto in = inputs (snap, filter2);
        // The rig's inputs() does not fill in these two fields, so they are set here from the
        // values the steps choose.
        in.literalTable = literalTable;
        in.positionValue = position;
        reference.evaluate (in);
        routes->evaluate (in);
        expectSameResults (reference, *routes, step);
    }

    // These two are evaluated in place of the processor's own blockModulator. Both must live
    // through all steps and see the same sequence of blocks, or their previous rows would no
    // longer be comparable.
    FenkBlockModulator reference;
    std::unique_ptr<FenkBlockModulator> routes = std::make_unique<FenkBlockModulator>();
    // Block-wide switches, which keep their value from step to step until a step changes them; eco
    // is the same kind of switch but comes from the rig.
    bool filter2 = false, snap = false, literalTable = false;
    float position = 0.0f;
};
} // namespace

//==============================================================================
TEST (BlockModulationRoutes, ActiveSlotRoutesGiveTheFullWalksResults)
{
    // Each step changes the routing or the slots, then both walks evaluate
    // the block; the steps run in order, so each block also carries the
    // previous block's rows and values into the next.
    const int cutoff = target ("cutoff"), pitch = target ("pitch"), gain = target ("gain"), pan = target ("pan");
    // The local position is a target index, while r.position in the steps is the Pair's float
    // value of that parameter. Both appear in the steps below, so mind which one is meant.
    const int air = target ("air"), bright = target ("bright"), position = target ("position");
    const int f2Cutoff = target ("f2_cutoff");
    constexpr int slotKey = 100;   // a slot's own setting (the slot evaluation applies it)
    constexpr int effectSwitch = 498; // an on/off target: its offset reads as an amount from 0
    constexpr int cycleTable = 42; // a wavetable target the providers prefer as axis A
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Step
    {
        const char* name;
        std::function<void (Pair&)> change;
    };
    // Changes accumulate: a slot, route or switch set by one step stays for those after it until a
    // step undoes it. Inserting, removing or reordering a step therefore changes what the later
    // ones test.
    const Step steps[] = {
        { "no slot active", [] (Pair&) {} },
        { "the default slot without routes", [] (Pair& r) { r.slot (0, 0.3f, true); } },
        { "one route to cutoff", [&] (Pair& r) { r.route (0, cutoff, 0.7f); } },
        { "per-sample rows: pitch, gain, pan", [&] (Pair& r) {
              // Slot 0 keeps its cutoff route from the step before, so cutoff now has two
              // contributors, slot 0 with depth 0.7 and slot 3 with depth -0.3.
              r.route (0, pitch, -0.25f);
              r.slot (3, -0.6f, true, 0.5f);
              r.route (3, gain, 1.0f);
              r.route (3, pan, 0.4f);
              r.route (3, cutoff, -0.3f); } },
        { "several slots add to one target in slot order", [&] (Pair& r) {
              // Float addition is not associative, so adding the same contributions in another
              // slot order could change the last bits; the bitwise comparison holds both walks to
              // one order. Slot 5, for example, gets the value 0.5 and the cutoff depth 0.615, and
              // slot 11 gets 1.1 and 1.353, both above 1.
              for (int s : { 5, 7, 11 })
              {
                  r.slot (s, 0.1f * (float) s, s % 2 == 1, 0.9f);
                  r.route (s, cutoff, 0.123f * (float) s);
                  r.route (s, pitch, 0.01f * (float) s);
              } } },
        { "a slot key target and an effect switch", [&] (Pair& r) {
              // Slots 7 and 11 have positive values here, so their depths of -0.8 and 0.3 pull the
              // switch in opposite directions. The slot key offset is written by hand because this
              // rig runs the block modulation alone, without the slot evaluation that applies such
              // a setting.
              r.route (5, slotKey, 0.5f);
              r.route (7, effectSwitch, -0.8f);
              r.route (11, effectSwitch, 0.3f);
              r.p->modBlock.slotKeyOffsets[(size_t) slotKey] = 0.25f; } },
        { "a route depth below the threshold", [&] (Pair& r) { r.route (3, air, 1.0e-7f); } },
        { "a bypassed route", [&] (Pair& r) { r.p->modEngine.routeBypass[3][(size_t) gain] = true; } },
        { "non-finite depths and a non-finite slot value", [&] (Pair& r) {
              // These values remain for the steps that follow: the two air depths until the routes
              // are cleared, and slot 11's NaN output to the end, while that slot still has routes
              // to cutoff, pitch and the effect switch.
              r.route (5, air, nan);
              r.route (7, air, inf);
              r.p->modEngine.runtime[11].output = nan; } },
        { "a slot without gain", [&] (Pair& r) { r.p->modEngine.runtime[7].globalGain = 0.0f; } },
        { "sums past the target's range are limited", [&] (Pair& r) {
              // A full-scale unipolar value at full depth comes on top of the cutoff routes
              // already there, to drive the sum to its limit.
              r.slot (9, 1.0f, false);
              r.route (9, cutoff, 1.0f);
              r.route (9, gain, 1.0f); } },
        { "an inactive slot keeps its routes out", [&] (Pair& r) { r.p->modEngine.active[9] = false; } },
        { "a per-voice slot fills its voice rows", [&] (Pair& r) {
              // The mark is set by hand, since nothing in this rig derives it from the envelope
              // source. The next step clears the mark alone and leaves the routes, so the voice
              // rows have to empty because of the mark.
              r.slot (2, 0.8f, false, 1.0f, sourceEnv);
              r.p->modBlock.perVoiceMark[2] = true;
              r.route (2, air, 0.6f);
              r.route (2, pitch, 0.2f);
              r.route (2, cutoff, 0.5f);
              r.route (2, 492, 0.4f); // fm_amount
              r.route (2, 497, -0.3f); } }, // fm_clean
        { "the per-voice slot unmarked: its rows go back to 0", [&] (Pair& r) { r.p->modBlock.perVoiceMark[2] = false; } },
        { "marked again, then a wavetable target: one provider", [&] (Pair& r) {
              r.p->modBlock.perVoiceMark[2] = true;
              r.route (0, bright, 0.5f); } },
        { "the same provider, position moved", [&] (Pair& r) { r.position = 0.4f; } },
        { "two providers, the cycle target first", [&] (Pair& r) { r.route (3, cycleTable, -0.4f); } },
        { "position modulated too: no second provider", [&] (Pair& r) { r.route (5, position, 0.2f); } },
        { "three wavetable targets: the tables rebuild", [&] (Pair& r) {
              // A depth of 0 takes the position route out again. Target 50 then joins bright on
              // slot 0 and the cycle target on slot 3, which makes three wavetable targets.
              r.route (5, position, 0.0f);
              r.route (7, 50, 0.3f); } },
        { "the imported literal table", [] (Pair& r) { r.literalTable = true; } },
        { "an X/Y pad with edges on gain and a wavetable target", [&] (Pair& r) {
              // The literal table goes off again so that this step is about the pad. Slot 6 has an
              // output of 0 while its pad point lies at 0.9 and 0.8, away from the centre at 0.5;
              // the edge targets sit beside ordinary routes to the same gain and bright targets.
              r.literalTable = false;
              r.slot (6, 0.0f, false, 1.0f, sourceXyPad);
              r.p->modShapes.xyPadTargets[6][1] = gain;
              r.p->modShapes.xyPadEdgePositive[6][1] = true;
              r.p->modShapes.xyPadTargets[6][2] = bright;
              r.route (6, gain, 1.0f);
              r.route (6, bright, 0.5f);
              r.route (6, slotKey, 0.5f);
              r.p->modShapes.xyPadX[6] = 0.9f;
              r.p->modShapes.xyPadY[6] = 0.8f; } },
        { "FILTER 2 rows with FILTER 2 on", [&] (Pair& r) {
              // FILTER 2 stays on for all the remaining steps.
              r.filter2 = true;
              r.route (0, f2Cutoff, 0.5f);
              r.route (2, 488, 0.5f); } }, // f2 envelope, per voice
        { "eco with a fast global slot on the cutoff row", [&] (Pair& r) {
              // 80 Hz at the rig's 48 kHz is a phase step of about 0.00167 per sample, or about
              // 0.85 of a cycle in a 512-sample block. Slot 0 is the one to speed up because it
              // has a cutoff route. Eco then stays on to the end.
              r.eco = true;
              r.p->modEngine.runtime[0].phaseStep = (float) (80.0 / 48000.0); } },
        { "a snap block", [] (Pair& r) { r.snap = true; } },
        { "every route removed: rows served one block more", [&] (Pair& r) {
              // The bound of 12 covers the highest slot used above, 11. The slots stay active and
              // only lose their routes, so this block still has the previous rows to leave; the
              // empty step after it evaluates once more with nothing changed.
              r.snap = false;
              for (int s = 0; s < 12; ++s)
                  r.p->modEngine.clearSlotRoutes (s); } },
        { "and then dropped", [] (Pair&) {} },
        { "the pad slot alone again, routed to gain", [&] (Pair& r) {
              // The other slots may still be active but have no routes left, so slot 6 is the only
              // one routed.
              r.p->modEngine.active[6] = true;
              r.route (6, gain, -0.5f); } },
        { "every slot off", [] (Pair& r) { r.p->modEngine.active.fill (false); } },
        { "a block later: the pad offsets stay 0", [] (Pair&) {} },
        { "a pad at its centre", [] (Pair& r) {
              // Slot 6 keeps its gain route of -0.5 from before, so this covers an active, routed
              // pad whose point is at rest.
              r.p->modEngine.active[6] = true;
              r.p->modShapes.xyPadX[6] = 0.5f;
              r.p->modShapes.xyPadY[6] = 0.5f; } },
        { "and off", [] (Pair& r) { r.p->modEngine.active[6] = false; } },
    };

    Pair pair;
    for (const auto& step : steps)
    {
        // The change comes before the evaluation, so each step's name in a failure message belongs
        // to the block that already includes it.
        step.change (pair);
        pair.evaluateBoth (step.name);
        // Stops the whole sequence after a fatal mismatch: both modulators carry state forward, so
        // later steps would only report consequences of the first difference.
        if (HasFatalFailure())
            return;
    }
}

TEST (BlockModulationRoutes, RoutedLfoPlaysTheSameThroughEitherWalk)
{
    // Through processBlock: an LFO on cutoff, pitch and pan. Each case plays
    // its events over idle stretches and notes; the two walks must give the
    // same output sample for sample (the LFO's phase after the idle stretch
    // included: the note after it sounds the same only if it is).
    struct Event
    {
        // The sample position counts for the two note events alone; depth and rate changes apply
        // to the block as a whole, and only they read value.
        int block, sample;
        enum Kind { noteOn, noteOff, depth, rate } kind;
        float value = 0.0f;
    };
    struct Case
    {
        const char* name;
        int blockSize, blocks;
        std::vector<Event> events;
    };
    // In the second case the note starts at sample 380 x 64 = 24320, about 0.51 s in, when an LFO
    // at about 7 Hz has run some three and a half cycles. A walk that let the phase drift while
    // idle would start the note at another point of the cycle.
    const Case cases[] = {
        { "a note and its release tail", 256, 40, { { 2, 17, Event::noteOn }, { 12, 3, Event::noteOff } } },
        { "a note after a long idle stretch", 64, 400, { { 380, 0, Event::noteOn } } },
        { "a route and the LFO rate changed while idle, then a note", 128, 120,
          { { 30, 0, Event::depth, -0.6f }, { 50, 0, Event::rate, 0.3f }, { 90, 5, Event::noteOn },
            { 110, 0, Event::noteOff } } },
    };
    for (const auto& c : cases)
    {
        // Builds a fresh processor for each call, so the two renders share no state and differ
        // only in the walk chosen before the first block.
        auto render = [&c] (bool everyTarget)
        {
            // Offline, so that every block has its tables.
            auto p = std::make_unique<FenkAudioProcessor>();
            p->setNonRealtime (true);
            p->blockModulator.visitEveryTarget = everyTarget;
            p->modEngine.slots[0].sourceType = sourceLfo;
            p->modEngine.active[0] = true;
            fenktest::setPlain (*p, "lfo1_depth", 1.0f);
            fenktest::setPlain (*p, "lfo1_rate", 0.6f); // about 7 Hz
            p->setModDepth (0, 1, 0.3f);   // cutoff
            p->setModDepth (0, 6, 0.05f);  // pitch
            p->setModDepth (0, 473, 0.3f); // pan
            p->prepareToPlay (48000.0, c.blockSize);
            return fenktest::renderBlocks (*p, c.blockSize, c.blocks, [&] (int b, juce::MidiBuffer& midi)
            {
                // Scans all events for every block, so several can fall into one block and their
                // order in the list matters only there.
                for (const auto& e : c.events)
                {
                    if (e.block != b)
                        continue;
                    if (e.kind == Event::noteOn)
                        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), e.sample);
                    else if (e.kind == Event::noteOff)
                        midi.addEvent (juce::MidiMessage::noteOff (1, 60), e.sample);
                    else if (e.kind == Event::depth)
                        p->setModDepth (0, 1, e.value);
                    else
                        fenktest::setPlain (*p, "lfo1_rate", e.value);
                }
            });
        };
        const auto reference = render (true);
        const auto routes = render (false);
        // Equal lengths must be certain before the loop, which indexes both renders by the
        // reference's size.
        ASSERT_EQ (reference.size(), routes.size()) << c.name;
        float peak = 0.0f;
        for (size_t i = 0; i < reference.size(); ++i)
        {
            ASSERT_TRUE (sameBits (reference[i], routes[i])) << c.name << ": sample " << i;
            peak = std::max (peak, std::abs (reference[i]));
        }
        // Two silent renders would match bit for bit and prove nothing, so the reference must have
        // a peak above 0.
        EXPECT_GT (peak, 0.0f) << c.name << ": the note sounded";
    }
}
