// The global MOD slots at audio rate: the per-sample sums the voice render
// adds for position, cutoff, resonance, filtenv, pitch, gain and pan, the
// slots' clocks stepped sample by sample, and the block values that leave
// those offsets out.
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "support/FenkProcessorTestUtils.h"
#include "support/FenkTableWait.h"
#include "support/FenkTestUtils.h"

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
namespace bt = fenkblocktarget;

// A processor whose MOD slots start inactive; slot 0 becomes a global
// source at full depth. Offline, so that every block has its tables.
struct Rig
{
    explicit Rig (int block = 512) : buffer (2, block)
    {
        p->setNonRealtime (true);
        p->prepareToPlay (rate, block);
        p->modEngine.active.fill (false);
    }

    void source (int s, int kind)
    {
        auto& st = p->modEngine.slots[(size_t) s];
        p->modEngine.active[(size_t) s] = true;
        st.sourceType = kind;
        st.perVoice = st.naturalPerVoice();
        st.polarity = 1;
        st.bipolar = true;
        set (s, "depth", 1.0f);
    }
    void set (int s, const char* key, float value)
    {
        const juce::String id = "lfo" + juce::String (s + 1) + "_" + key;
        fenktest::setPlain (*p, id.toRawUTF8(), value);
    }

    // Plays `samples` samples in blocks of `length` (the last one shorter),
    // a note-on at the first sample, appending the left channel to out.
    void play (int samples, int length, int note = -1, std::vector<float>* out = nullptr)
    {
        for (int done = 0; done < samples; done += length)
        {
            const int n = std::min (length, samples - done);
            buffer.setSize (2, n, false, false, true);
            juce::MidiBuffer midi;
            if (done == 0 && note >= 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            p->processBlock (buffer, midi);
            finite = finite && fenktest::allFinite (buffer);
            if (out != nullptr)
                out->insert (out->end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        }
    }

    // Plays `samples` samples in blocks of `length` with note-ons at the given
    // sample positions (counted from the first sample played here).
    void playNotes (int samples, int length, std::initializer_list<std::pair<int, int>> notes, std::vector<float>& out)
    {
        for (int done = 0; done < samples; done += length)
        {
            const int n = std::min (length, samples - done);
            buffer.setSize (2, n, false, false, true);
            juce::MidiBuffer midi;
            for (const auto& [at, note] : notes)
                if (at >= done && at < done + n)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), at - done);
            p->processBlock (buffer, midi);
            finite = finite && fenktest::allFinite (buffer);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        }
    }

    // One block, then the wait for the tables it asked for. An offline block
    // waits for its tables only 2 s: a slower build (a loaded machine, a
    // sanitizer build) would publish them at a different sample in each of
    // two renders being compared.
    void tables()
    {
        play (512, 512);
        EXPECT_TRUE (fenktest::waitForTables (p->tableGenerator, p->tableGenerator.requestCount()));
    }

    // The tables, then a held note (the slots run from the block after it),
    // then 9600 samples in blocks of `length`: their left channel.
    std::vector<float> renderHeldNote (int length, int note = 57)
    {
        tables();
        play (512, 512, note);
        std::vector<float> out;
        play (9600, length, -1, &out);
        return out;
    }

    std::unique_ptr<FenkAudioProcessor> p = std::make_unique<FenkAudioProcessor>();
    juce::AudioBuffer<float> buffer;
    bool finite = true;
};

float rms (const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    return (float) std::sqrt (sum / (double) std::max<size_t> (1, x.size() - from));
}

// What decides a global slot's route weight, for a failure's message.
std::string slotReport (const FenkAudioProcessor& p, int s, int target)
{
    const auto& rt = p.modEngine.runtime[(size_t) s];
    std::ostringstream o;
    o << "active " << (bool) p.modEngine.active[(size_t) s] << ", bypassed " << (bool) p.modEngine.bypassed[(size_t) s]
      << ", source " << p.modEngine.slots[(size_t) s].sourceType << ", perVoice " << p.modEngine.slots[(size_t) s].perVoice
      << ", marked " << p.modBlock.perVoiceMark[(size_t) s] << ", runFlag " << rt.runFlag << ", slotDepth "
      << rt.slotDepth << ", modulatedDepth " << rt.modulatedDepth << ", globalGain " << rt.globalGain << ", masterRamp "
      << p.modBlock.masterRamp << ", output " << rt.output << ", depth " << p.modEngine.depth[(size_t) s][(size_t) target].load()
      << ", offset " << p.blockModulator.offsets[(size_t) target] << ", voices " << p.voicePool.count() << ", quiet "
      << p.quiet.taken << ", table waits timed out " << p.blockRun.tableWaitTimeouts.load();
    return o.str();
}

int rowOf (int target)
{
    for (int r = 0; r < bt::numSampleRows; ++r)
        if (bt::sampleRowTarget[r] == target)
            return r;
    return -1;
}

// Two renders of the same notes agree within 1 % of the reference's peak
// (big), which must be above 0.01.
void expectSameRender (const std::vector<float>& small, const std::vector<float>& big)
{
    ASSERT_EQ (small.size(), big.size());
    float worst = 0.0f, peak = 0.0f;
    for (size_t i = 0; i < big.size(); ++i)
    {
        worst = std::max (worst, std::abs (small[i] - big[i]));
        peak = std::max (peak, std::abs (big[i]));
    }
    ASSERT_GT (peak, 0.01f);
    EXPECT_LT (worst, 0.01f * peak) << worst << " of " << peak;
}
} // namespace

// A sine LFO routed to a per-sample target: every sample of the block adds
// the weight times the LFO at that sample's phase, the LFO's clock moves one
// sample at a time, and the target's block value leaves the offset out.
TEST (SampleModulation, SumsFollowTheSlotSampleBySample)
{
    for (const char* id : { "position", "cutoff", "resonance", "filtenv", "pitch", "gain", "pan", "pan_b" })
    {
        SCOPED_TRACE (id);
        Rig rig;
        auto& p = *rig.p;
        const int target = modTargetIndexOf (id);
        const int r = rowOf (target);
        ASSERT_GE (r, 0);
        rig.source (0, talven::sourceLfo);
        rig.set (0, "rate", 0.6f); // about 7 Hz
        p.setModDepth (0, target, 0.5f);
        rig.play (4 * 512, 512, 60);

        const auto& rt = p.modEngine.runtime[0];
        const double phase0 = rt.phase;
        rig.play (512, 512);
        const float w = p.blockModulator.globalWeights[r][0];
        ASSERT_NE (w, 0.0f) << slotReport (p, 0, target);
        ASSERT_EQ (p.blockModulator.previousGlobalWeights[r][0], w);
        const float* sums = p.sampleModulation.row (r);
        ASSERT_NE (sums, nullptr);
        EXPECT_TRUE (p.modBlock.isSampleClocked (0));
        const double step = (double) rt.phaseStep;
        ASSERT_GT (step, 0.0);
        double worst = 0.0;
        for (int n = 0; n < 512; ++n)
        {
            const double expected = w * std::sin (2.0 * juce::MathConstants<double>::pi * (phase0 + n * step));
            worst = std::max (worst, std::abs (sums[n] - expected));
        }
        EXPECT_LT (worst, 1.0e-4 * std::abs (w) + 1.0e-6);
        // Across the block the sum really moves (7 Hz over 10.7 ms).
        EXPECT_GT (std::abs (sums[511] - sums[0]), 0.05f * std::abs (w));
        const double phase1 = phase0 + 512 * step;
        EXPECT_NEAR (rt.phase, phase1 - std::floor (phase1), 1.0e-9);
        // The block value of the target is its parameter's own.
        EXPECT_TRUE (p.blockModulation.isSampleTarget (target));
        EXPECT_NE (p.blockModulator.offsets[(size_t) target], 0.0f);
        EXPECT_TRUE (rig.finite);
    }
    // Without routes nothing is summed and the slots move by the block.
    Rig rig;
    rig.source (0, talven::sourceLfo);
    rig.play (2 * 512, 512, 60);
    EXPECT_EQ (rig.p->sampleModulation.rowMask(), 0u);
    EXPECT_FALSE (rig.p->modBlock.isSampleClocked (0));
}

// The same steady modulation through the per-sample sums and as a moved
// parameter gives the same sound: the offset is not counted twice (in the
// filter ramp or the output gain as well as in the sums).
TEST (SampleModulation, SteadyModulationIsCountedOnce)
{
    struct Case { const char* id; float base; float depth; };
    for (const auto c : { Case { "cutoff", 0.3f, 0.3f }, Case { "gain", -12.0f, 0.2f }, Case { "pitch", 0.0f, 0.1f } })
    {
        SCOPED_TRACE (c.id);
        const int target = modTargetIndexOf (c.id);
        // A MACRO slot (block value 0.6) routed to the target.
        Rig modulated;
        fenktest::setPlain (*modulated.p, c.id, c.base);
        modulated.source (0, talven::sourceMacro);
        modulated.p->modEngine.slots[0].polarity = 0;
        modulated.p->modEngine.slots[0].bipolar = false;
        modulated.set (0, "macro", 0.6f);
        modulated.p->setModDepth (0, target, c.depth);
        std::vector<float> a;
        modulated.play (48000, 512, 48, &a);
        ASSERT_NE (modulated.p->sampleModulation.row (rowOf (target)), nullptr);
        const float offset = modulated.p->blockModulator.offsets[(size_t) target];
        ASSERT_GT (std::abs (offset), 0.01f);

        // The parameter moved by the settled offset, no routes.
        Rig moved;
        fenktest::setPlain (*moved.p, c.id, c.base + offset);
        std::vector<float> b;
        moved.play (48000, 512, 48, &b);
        EXPECT_EQ (moved.p->sampleModulation.rowMask(), 0u);

        const float ra = rms (a, 24000), rb = rms (b, 24000);
        ASSERT_GT (rb, 1.0e-4f);
        EXPECT_NEAR (ra / rb, 1.0f, 0.01f) << ra << " " << rb;
        EXPECT_TRUE (modulated.finite && moved.finite);
    }
}

// Depths changed between blocks: the sum moves linearly across the block
// from the old weight to the new; a removed route is still served for one
// block, down to 0, and then the target goes back to its block value.
TEST (SampleModulation, ChangedDepthsMoveLinearlyAcrossTheBlock)
{
    Rig rig;
    auto& p = *rig.p;
    const int target = modTargetIndexOf ("cutoff");
    const int r = rowOf (target);
    rig.source (0, talven::sourceMacro);
    rig.set (0, "macro", 1.0f);
    p.setModDepth (0, target, 0.2f);
    rig.play (40 * 256, 256, 60); // the MACRO settles
    const float v = p.blockModulator.slotValues[0];
    const float w1 = p.blockModulator.globalWeights[r][0];

    p.setModDepth (0, target, 0.6f);
    rig.play (256, 256);
    const float w2 = p.blockModulator.globalWeights[r][0];
    ASSERT_NE (w1, w2);
    const float* sums = p.sampleModulation.row (r);
    ASSERT_NE (sums, nullptr);
    for (int n : { 0, 63, 127, 255 })
        EXPECT_NEAR (sums[n], (w1 + (w2 - w1) * (n + 1) / 256.0f) * v, 1.0e-5f) << n;

    p.setModDepth (0, target, 0.0f);
    rig.play (256, 256);
    sums = p.sampleModulation.row (r);
    ASSERT_NE (sums, nullptr) << "served one block more";
    EXPECT_NEAR (sums[0], w2 * (1.0f - 1.0f / 256.0f) * v, 1.0e-5f);
    EXPECT_NEAR (sums[255], 0.0f, 1.0e-6f);
    rig.play (256, 256);
    EXPECT_EQ (p.sampleModulation.row (r), nullptr);
    EXPECT_FALSE (p.blockModulation.isSampleTarget (target));
}

// A fast LFO on pitch and cutoff, and a STEP sequence on position: once the
// note sounds, the output does not depend on the host's block size.
TEST (SampleModulation, OutputDoesNotDependOnTheBlockSize)
{
    auto render = [] (int length)
    {
        Rig rig (512);
        auto& p = *rig.p;
        fenktest::setPlain (p, "cutoff", 0.5f);
        fenktest::setPlain (p, "resonance", 0.4f);
        rig.source (0, talven::sourceLfo);
        rig.set (0, "rate", 0.75f); // about 25 Hz
        p.setModDepth (0, modTargetIndexOf ("pitch"), 0.05f);
        p.setModDepth (0, modTargetIndexOf ("cutoff"), 0.3f);
        rig.source (1, talven::sourceStep);
        rig.set (1, "rate", 0.6f);
        for (int k = 0; k < 8; ++k)
            p.modEngine.slots[1].stepSequence.values[(size_t) k] = (k % 2 == 0 ? 0.8f : -0.5f);
        p.setModDepth (1, modTargetIndexOf ("position"), 0.4f);
        const auto out = rig.renderHeldNote (length);
        EXPECT_TRUE (rig.finite);
        EXPECT_TRUE (p.modBlock.isSampleClocked (0) && p.modBlock.isSampleClocked (1));
        return out;
    };
    const auto big = render (512);
    for (int length : { 1, 37 })
    {
        SCOPED_TRACE (length);
        const auto small = render (length);
        expectSameRender (small, big);
    }
}

// The MSEG clock: LOOP mode (or the loop flag) wraps from the loop end back
// into the loop, otherwise the phase stops at 1.
TEST (SampleModulation, MsegPhaseLoopsOrStopsAtTheEnd)
{
    struct Case { double phase, step; int mode; double start, end; bool loop; double expected; bool jumped; };
    const Case cases[] = {
        { 0.40, 0.05, 2, 0.1, 0.5, false, 0.45, false },
        { 0.40, 0.20, 2, 0.1, 0.5, false, 0.20, true },  // 0.6 -> 0.1 + 0.1
        { 0.40, 0.20, 2, 0.5, 0.1, false, 0.20, true },  // points reversed
        { 0.90, 0.20, 0, 0.1, 0.5, false, 1.00, false }, // SUSTAIN without loop: stops at 1
        { 0.90, 0.20, 0, 0.1, 0.5, true, 0.30, true },   // the loop flag: 1.1 -> 0.1 + 0.2
        { 0.90, 0.20, 1, 0.1, 0.5, true, 1.00, false },  // ONE-SHOT never loops
        { 0.20, 0.20, 2, 0.3, 0.3, false, 0.30, true },  // coinciding points
        { 0.95, 0.10, 2, -1.0, 2.0, false, 0.05, true }, // points clamped to 0..1
    };
    for (const auto& c : cases)
    {
        bool jumped = false;
        EXPECT_NEAR (FenkModBlock::advanceMsegPhase (c.phase, c.step, c.mode, c.start, c.end, c.loop, jumped),
                     c.expected, 1.0e-12) << c.phase << " " << c.step << " mode " << c.mode;
        EXPECT_EQ (jumped, c.jumped);
    }

    // A global MSEG on cutoff: in LOOP mode its phase stays in the curve's
    // loop; in SUSTAIN mode it holds the curve's last point.
    for (int mode : { 2, 0 })
    {
        SCOPED_TRACE (mode);
        Rig rig;
        auto& p = *rig.p;
        rig.source (0, talven::sourceMseg);
        // A rise from 0.2 to 0.9, loop 0.1..0.5.
        p.setModMsegText (0, "N 0.0000,0.2000 1.0000,0.9000 | 0.0000 | 1 | L 0.1000 0.5000", nullptr);
        p.modEngine.slots[0].envMode = mode;
        p.modEngine.slots[0].polarity = 0;
        p.modEngine.slots[0].bipolar = false;
        rig.set (0, "rate", 0.7f);
        const int target = modTargetIndexOf ("cutoff");
        p.setModDepth (0, target, 0.5f);
        rig.play (48000, 512, 60);
        ASSERT_TRUE (p.modBlock.isSampleClocked (0));
        const auto& table = p.modShapes.activeMsegTable (0);
        const double phase = p.modEngine.runtime[0].phase;
        if (mode == 2)
        {
            EXPECT_GE (phase, table.loopStart);
            EXPECT_LT (phase, table.loopEnd);
        }
        else
        {
            EXPECT_EQ (phase, 1.0);
            ASSERT_NEAR (table.points[FenkMsegTable::size - 1], 0.9f, 1.0e-4f);
            const float* sums = p.sampleModulation.row (rowOf (target));
            ASSERT_NE (sums, nullptr);
            const float w = p.blockModulator.globalWeights[rowOf (target)][0];
            EXPECT_NEAR (sums[511], w * table.points[FenkMsegTable::size - 1], 1.0e-5f);
        }
    }
}

// A RETRIG LFO on pitch restarts at each note-on's own sample, inside the
// block as with one-sample blocks.
TEST (SampleModulation, RetriggerActsAtTheNotesSample)
{
    auto render = [] (int length)
    {
        Rig rig (512);
        auto& p = *rig.p;
        rig.source (0, talven::sourceLfo);
        rig.set (0, "rate", 0.7f);
        rig.set (0, "retrig", 1.0f);
        p.setModDepth (0, modTargetIndexOf ("pitch"), 0.1f);
        rig.tables();
        rig.play (512, 512, 48); // held through: the slot runs from here on
        std::vector<float> out;
        rig.playNotes (9600, length, { { 1000, 55 }, { 3333, 60 }, { 7001, 64 } }, out);
        EXPECT_TRUE (rig.finite);
        return out;
    };
    const auto big = render (512), small = render (1);
    expectSameRender (small, big);
}

namespace
{
constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;

// A sine LFO's value n samples after the phase it had before the block.
double sineAt (double phase, double step, int n)
{
    return std::sin (twoPi * (phase + n * step));
}

// Slot s's FUNCTION: MULTIPLY by INPUT B from slot b.
void multiplyByInputSlot (FenkAudioProcessor& p, int s, int b)
{
    auto& st = p.modEngine.slots[(size_t) s];
    st.func = 7;
    st.inputBType = 1;
    st.inputBSlot = b;
}
} // namespace

// A global LFO whose FUNCTION multiplies it by another global LFO (its INPUT
// B): the per-sample sum is the product of both sines at every sample, not
// the first sine times the second's block value; and the sound does not
// depend on the host's block size.
TEST (SampleModulation, GlobalFunctionReadsItsInputBSampleBySample)
{
    {
        Rig rig;
        auto& p = *rig.p;
        const int target = modTargetIndexOf ("cutoff");
        const int r = rowOf (target);
        rig.source (0, talven::sourceLfo);
        rig.set (0, "rate", 0.6f);
        rig.source (1, talven::sourceLfo); // not routed: INPUT B alone
        rig.set (1, "rate", 0.75f);
        multiplyByInputSlot (p, 0, 1);
        p.setModDepth (0, target, 0.5f);
        rig.play (4 * 512, 512, 60);
        const auto &a = p.modEngine.runtime[0], &b = p.modEngine.runtime[1];
        const double phaseA = a.phase, phaseB = b.phase;
        rig.play (512, 512);
        EXPECT_TRUE (p.modBlock.isSampleClocked (1));
        const float w = p.blockModulator.globalWeights[r][0];
        ASSERT_NE (w, 0.0f) << slotReport (p, 0, target);
        const float* sums = p.sampleModulation.row (r);
        ASSERT_NE (sums, nullptr);
        double worst = 0.0;
        for (int n = 0; n < 512; ++n)
        {
            const double expected = w * sineAt (phaseA, a.phaseStep, n) * sineAt (phaseB, b.phaseStep, n);
            worst = std::max (worst, std::abs (sums[n] - expected));
        }
        EXPECT_LT (worst, 1.0e-4 * std::abs (w) + 1.0e-6);
        EXPECT_TRUE (rig.finite);
    }

    auto render = [] (int length)
    {
        Rig rig (512);
        auto& p = *rig.p;
        rig.source (0, talven::sourceLfo);
        rig.set (0, "rate", 0.6f);
        rig.source (1, talven::sourceLfo);
        rig.set (1, "rate", 0.75f);
        multiplyByInputSlot (p, 0, 1);
        p.setModDepth (0, modTargetIndexOf ("pitch"), 0.1f);
        const auto out = rig.renderHeldNote (length);
        EXPECT_TRUE (rig.finite);
        return out;
    };
    const auto big = render (512);
    for (int length : { 1, 37 })
    {
        SCOPED_TRACE (length);
        expectSameRender (render (length), big);
    }
}

// The voices read global slots per sample: a per-voice VELOCITY slot whose
// FUNCTION multiplies it by a global LFO (INPUT B), and a global LFO bound
// per voice through its INPUT B (VELOCITY), each give a voice the sum of its
// own value at every sample of the block, computed from the sines. The bound
// LFO's clock runs on (it stood still while bound).
TEST (SampleModulation, VoicesReadGlobalSlotsSampleBySample)
{
    Rig rig;
    auto& p = *rig.p;
    namespace vm = fenkvoicemod;
    // Slot 0: VELOCITY per voice x slot 1 (a global LFO) on pitch.
    rig.source (0, talven::sourceContext);
    auto& velocity = p.modEngine.slots[0];
    velocity.contextSource = 0;
    velocity.perVoice = 1;
    velocity.polarity = 0;
    velocity.bipolar = false;
    multiplyByInputSlot (p, 0, 1);
    p.setModDepth (0, modTargetIndexOf ("pitch"), 0.5f);
    rig.source (1, talven::sourceLfo);
    rig.set (1, "rate", 0.75f);
    // Slot 2: a global LFO x the voice's VELOCITY on cutoff.
    rig.source (2, talven::sourceLfo);
    rig.set (2, "rate", 0.6f);
    auto& bound = p.modEngine.slots[2];
    bound.func = 7;
    bound.inputBType = 2;
    bound.inputBContext = 0;
    p.setModDepth (2, modTargetIndexOf ("cutoff"), 0.5f);

    rig.play (4 * 512, 512, 60);
    const auto &lfo = p.modEngine.runtime[1], &boundLfo = p.modEngine.runtime[2];
    const double phase1 = lfo.phase, phase2 = boundLfo.phase;
    rig.play (512, 512);
    ASSERT_TRUE (p.modBlock.perVoiceInherited[2]);
    ASSERT_TRUE (p.modBlock.isSampleClocked (1) && p.modBlock.isSampleClocked (2));
    const double end2 = phase2 + 512 * (double) boundLfo.phaseStep;
    EXPECT_NEAR (boundLfo.phase, end2 - std::floor (end2), 1.0e-9);

    const auto& routes = p.voiceModRoutes;
    const vm::Slot *vel = nullptr, *lfo2 = nullptr;
    for (int k = 0; k < routes.numSlots; ++k)
    {
        if (routes.slots[k].slot == 0)
            vel = &routes.slots[k];
        else if (routes.slots[k].slot == 2)
            lfo2 = &routes.slots[k];
    }
    ASSERT_TRUE (vel != nullptr && lfo2 != nullptr);
    const FenkVoice* playing = nullptr;
    for (int i = 0; i < p.voicePool.count() && playing == nullptr; ++i)
        if (p.voicePool[i].isActive())
            playing = &p.voicePool[i];
    ASSERT_NE (playing, nullptr);

    // The voice's sums through the block's last 64 samples, from a copy.
    FenkVoice v = *playing;
    float sums[vm::numTargets][64];
    vm::runVoice (v, routes, rate, 1 << 20, false, 64, sums, 512 - 64);
    const float noteVelocity = v.slotOutputs[0], boundB = v.inputBValues[2];
    ASSERT_GT (noteVelocity, 0.5f);
    ASSERT_GT (boundB, 0.5f);
    double worstPitch = 0.0, worstCutoff = 0.0, moved = 0.0;
    for (int i = 0; i < 64; ++i)
    {
        const int n = 512 - 64 + i;
        const double pitch = vel->weight[vm::pitch] * (noteVelocity * sineAt (phase1, lfo.phaseStep, n) - vel->blockValue);
        const double cutoff = lfo2->weight[vm::cutoff] * (sineAt (phase2, boundLfo.phaseStep, n) * boundB - lfo2->blockValue);
        worstPitch = std::max (worstPitch, std::abs (sums[vm::pitch][i] - pitch));
        worstCutoff = std::max (worstCutoff, std::abs (sums[vm::cutoff][i] - cutoff));
        moved = std::max (moved, (double) std::abs (sums[vm::pitch][i] - sums[vm::pitch][0]));
    }
    EXPECT_LT (worstPitch, 1.0e-4 * std::abs (vel->weight[vm::pitch]) + 1.0e-6);
    EXPECT_LT (worstCutoff, 1.0e-4 * std::abs (lfo2->weight[vm::cutoff]) + 1.0e-6);
    EXPECT_GT (moved, 0.01 * std::abs (vel->weight[vm::pitch]));
    EXPECT_TRUE (rig.finite);
}

// A target whose response curve carries its modulation is summed per sample
// through the curve: cutoff 0.4 under the curve y = x^2 with a sine on it
// gets (0.4 + w sin)^2 - 0.16 at every sample (the block value is the curved
// 0.16); a flat curve leaves the sound as if unmodulated; and the sound does
// not depend on the host's block size.
TEST (SampleModulation, CurvedTargetsSumThroughTheirCurve)
{
    std::vector<float> square (512), flat (512, 0.3f), bent (512);
    for (int i = 0; i < 512; ++i)
    {
        const float x = (float) i / 511.0f;
        square[(size_t) i] = x * x;
        bent[(size_t) i] = x + 0.05f * (float) std::sin (twoPi * x);
    }
    {
        Rig rig;
        auto& p = *rig.p;
        const int target = modTargetIndexOf ("cutoff");
        const int r = rowOf (target);
        fenktest::setPlain (p, "cutoff", 0.4f);
        ASSERT_TRUE (p.curveBank.setCurve ("cutoff", square.data(), "square", true, true));
        rig.source (0, talven::sourceLfo);
        rig.set (0, "rate", 0.6f);
        p.setModDepth (0, target, 0.25f);
        rig.play (4 * 512, 512, 60);
        const auto& rt = p.modEngine.runtime[0];
        const double phase0 = rt.phase;
        rig.play (512, 512);
        EXPECT_TRUE (p.blockModulation.isSampleTarget (target));
        const float w = p.blockModulator.globalWeights[r][0];
        ASSERT_NE (w, 0.0f) << slotReport (p, 0, target);
        const float* sums = p.sampleModulation.row (r);
        ASSERT_NE (sums, nullptr);
        double worst = 0.0;
        for (int n = 0; n < 512; ++n)
        {
            const double x = std::clamp (0.4 + w * sineAt (phase0, rt.phaseStep, n), 0.0, 1.0);
            worst = std::max (worst, std::abs (sums[n] - (x * x - 0.16)));
        }
        EXPECT_LT (worst, 2.0e-3); // the table's linear interpolation
        EXPECT_NEAR (p.renderSettings.cutoff.getTargetValue(), 0.16f, 2.0e-3f);
    }

    auto render = [] (int length, const float* curve, const char* id, bool routed)
    {
        Rig rig (512);
        auto& p = *rig.p;
        fenktest::setPlain (p, "cutoff", 0.5f);
        fenktest::setPlain (p, "resonance", 0.4f);
        EXPECT_TRUE (p.curveBank.setCurve (id, curve, "curve", true, true));
        rig.source (0, talven::sourceLfo);
        rig.set (0, "rate", 0.75f);
        if (routed)
            p.setModDepth (0, modTargetIndexOf (id), 0.1f);
        const auto out = rig.renderHeldNote (length);
        EXPECT_TRUE (rig.finite);
        return out;
    };
    expectSameRender (render (512, flat.data(), "cutoff", true), render (512, flat.data(), "cutoff", false));
    for (const char* id : { "cutoff", "pitch" })
    {
        SCOPED_TRACE (id);
        const auto big = render (512, bent.data(), id, true);
        for (int length : { 1, 37 })
        {
            SCOPED_TRACE (length);
            expectSameRender (render (length, bent.data(), id, true), big);
        }
    }
}
