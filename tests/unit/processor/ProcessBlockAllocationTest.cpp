// Counts heap allocations made on the calling thread while processBlock runs.
// The global operator new of the test binary is replaced here: it counts only
// while this thread's flag is set and otherwise forwards to malloc.
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "analysis/FenkWavetablePreviewSource.h"
#include "state/FenkModTargetTable.h"
#include "support/FenkProcessorTestUtils.h"
#include "support/FenkTestUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace
{
// One flag and one counter per thread: work that other threads do while processBlock runs is not
// counted, and no lock is needed. Both are plain types with constant initial values, so touching
// them inside operator new cannot itself allocate.
thread_local bool countingAllocations = false;
thread_local long allocationCount = 0;

void* allocate (std::size_t size)
{
    // Counted before malloc is called, so a request that fails is counted too.
    if (countingAllocations)
        ++allocationCount;
    // operator new must return a non-null pointer even for size 0, while malloc (0) may return
    // null, which would be mistaken here for lack of memory. One byte avoids that.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Over-aligned types (SIMD state blocks) come through the aligned forms, which
// libstdc++ does not route through operator new (size_t): count them too.
void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (countingAllocations)
        ++allocationCount;
    // posix_memalign wants a power of two that is also a multiple of the pointer size, so an
    // alignment of 4 is raised to 8 on a 64-bit machine.
    const auto a = std::max<std::size_t> ((std::size_t) alignment, sizeof (void*));
    void* p = nullptr;
    // Failure is reported through the return value, not through a null pointer. Memory obtained
    // here may be given to free, which the aligned deletes below depend on.
    if (posix_memalign (&p, a, size == 0 ? 1 : size) == 0)
        return p;
    throw std::bad_alloc();
}
} // namespace

// The forms of new below end in malloc or posix_memalign and the forms of delete in free. They
// have to be replaced together: memory from one allocator must not be released by another.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms must report failure as null, and an exception leaving a noexcept function
// would end the program, so bad_alloc is caught here.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
// Releases are not counted: the figure the tests compare with 0 is allocations alone.
void operator delete (void* p) noexcept { std::free (p); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, a); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, a); } catch (...) { return nullptr; }
}
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
// The size is ignored, because free finds it by itself.
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace
{
// The heap allocations one processBlock makes on this thread.
long allocationsDuring (FenkAudioProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Counter and flag are set right around the call, so the message building, buffer resizing and
    // googletest checks of the caller stay out of the count. The counter starts from 0 each time,
    // so callers add up the results themselves.
    allocationCount = 0;
    countingAllocations = true;
    p.processBlock (buffer, midi);
    countingAllocations = false;
    return allocationCount;
}

// Plays `blocks` blocks through processBlock, their lengths taken from `sizes`
// in turn and their events added by addEvents (k, n, midi), and returns the heap
// allocations they made on this thread.
template <size_t N, typename AddEvents>
long allocationsOverBlocks (FenkAudioProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                            int blocks, const int (&sizes)[N], AddEvents&& addEvents)
{
    long counted = 0;
    for (int k = 0; k < blocks; ++k)
    {
        // The sizes repeat in order: with five of them, block 7 gets sizes[2]. Changing lengths
        // reach code that assumes a fixed block size or divides by it.
        const int n = sizes[(size_t) k % N];
        // The last argument keeps the memory already allocated when the size shrinks, and the
        // samples are neither preserved on purpose nor cleared. Resizing happens outside the
        // counted stretch in any case.
        buffer.setSize (2, n, false, false, true);
        midi.clear();
        // Events are added before counting starts, so a MIDI buffer that grows here does not spoil
        // the result.
        addEvents (k, n, midi);
        counted += allocationsDuring (p, buffer, midi);
    }
    return counted;
}

using fenktest::setPlain;

// The first blocks may pick up a table set.
void warmUp (FenkAudioProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    for (int k = 0; k < 8; ++k)
    {
        // processBlock may leave events of its own in the buffer, and these must not come back as
        // input in the next block.
        midi.clear();
        p.processBlock (buffer, midi);
    }
}
} // namespace

// The remaining forms of delete, for arrays and for known sizes, must call free as well, since
// their memory comes from the same allocate.
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

TEST (ProcessBlockAllocation, NoAllocationForBlocksUpToThePreparedSize)
{
    // The counter sees allocations at all.
    allocationCount = 0;
    // Without this probe a counter that never counted would let the tests below pass: one
    // make_unique must give exactly one allocation.
    countingAllocations = true;
    auto probe = std::make_unique<int> (1);
    countingAllocations = false;
    ASSERT_EQ (allocationCount, 1);
    probe.reset();
    // An alignment of 64 is above what plain operator new guarantees, so this type goes through
    // the aligned form and checks that its counter and its alignment both work.
    struct alignas (64) Wide { float lanes[16]; };
    allocationCount = 0;
    countingAllocations = true;
    auto wide = std::make_unique<Wide>();
    countingAllocations = false;
    ASSERT_EQ (allocationCount, 1);
    ASSERT_EQ (reinterpret_cast<std::uintptr_t> (wide.get()) % 64, 0u);
    wide.reset();

    // A host play head that reports every field the transport reads.
    struct HostPlayHead : public juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            // Values unlike the common 120 BPM and 4/4, with the position half a quarter note past
            // the start of the bar, so the transport is working with real figures rather than
            // falling back.
            info.setBpm (128.0);
            info.setIsPlaying (true);
            info.setPpqPosition (12.5);
            info.setPpqPositionOfLastBarStart (12.0);
            info.setTimeSignature (TimeSignature { 7, 8 });
            return info;
        }
    } playHead;

    FenkAudioProcessor p;
    const int block = 512;
    p.setPostBypass (3, false, nullptr);
    p.setPlayHead (&playHead);
    p.prepareToPlay (48000.0, block);

    juce::MidiBuffer midi;
    // Reserved ahead of time, so that events written into this buffer during processBlock find
    // room instead of making it grow.
    midi.ensureSize (4096);
    juce::AudioBuffer<float> buffer (2, block);

    // Warm up: the first blocks may pick up a table set.
    for (int k = 0; k < 8; ++k)
    {
        midi.clear();
        p.processBlock (buffer, midi);
    }

    const int sizes[] = { 512, 1, 17, 300, 512 };
    // A note starts in every fourth block and ends two blocks later in the middle of the block:
    // block 2 releases note 48, started in block 0. Four-block notes and five sizes share no
    // factor, so over 40 blocks each of these actions meets each size twice, including the block
    // of one sample, where n / 2 is 0.
    const long counted = allocationsOverBlocks (p, buffer, midi, 40, sizes, [] (int k, int n, juce::MidiBuffer& m)
    {
        if (k % 4 == 0)
            m.addEvent (juce::MidiMessage::noteOn (1, 48 + k, (juce::uint8) 100), 0);
        if (k % 4 == 2)
            m.addEvent (juce::MidiMessage::noteOff (1, 48 + k - 2), n / 2);
        m.addEvent (juce::MidiMessage::controllerEvent (1, 1, k), 0);
    });
    EXPECT_EQ (counted, 0);
    p.setPlayHead (nullptr);
}

TEST (ProcessBlockAllocation, EveryModSourceKindEvaluatesWithoutAllocating)
{
    FenkAudioProcessor p;
    const int block = 512;
    p.prepareToPlay (48000.0, block);
    // One slot of each kind, the spectral and envelope followers, chaos and
    // random LFO shapes, a RANDOM STEP sequence and per-voice MSEG.
    const int kinds[] = { talven::sourceLfo, talven::sourceEnv, talven::sourceContext, talven::sourceStep,
                          talven::sourceMacro, talven::sourceFollow, talven::sourcePachinko, talven::sourceXyPad,
                          talven::sourceMseg, talven::sourcePlay, talven::sourceFollow, talven::sourceLfo };
    for (int s = 0; s < 12; ++s)
    {
        auto& st = p.modEngine.slots[(size_t) s];
        p.modEngine.active[(size_t) s] = true;
        st.sourceType = kinds[s];
        // The detector matters to the two followers, slots 5 and 10: the first gets 3, the second
        // 6.
        st.followerDetector = s == 5 ? 3 : 6; // CENTROID, PITCH
        st.msegPerVoice = true;
        st.stepSequence.direction = 3;
        st.stepSequence.generator = 4;
        st.inputBType = 1;
        // The second inputs form a ring: slot 0 reads slot 1, and slot 11 reads slot 0. Each slot
        // is thus both a reader and a source for another.
        st.inputBSlot = (s + 1) % 12;
        // The function and the two processing stages stay within 1 to 10 and are never 0, so none
        // of them is idle: slot 0 gets 1, 1 and 4, and slot 10 gets 1, 1 and 4 again after the
        // wrap.
        st.func = 1 + s % 10;
        st.proc[0] = 1 + s % 10;
        st.proc[1] = 1 + (s + 3) % 10;
        // Asked after the source type and the per-voice flag are set, since the answer depends on
        // what the slot is.
        st.perVoice = st.naturalPerVoice();
        // A different target for each slot: slot 0 goes to 94, slot 10 to 334, and slot 11 wraps
        // round to 70.
        p.setModDepth (s, 70 + 24 * ((s + 1) % 12), 0.5f);
        // Slot 0 takes shape 8 and the other LFO, slot 11, shape 5. A slot without such a
        // parameter is skipped.
        if (auto* shape = p.parameters.getParameter ("lfo" + juce::String (s + 1) + "_shape"))
            shape->setValueNotifyingHost (shape->convertTo0to1 ((float) (s == 0 ? 8 : 5)));
    }

    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::AudioBuffer<float> buffer (2, block);
    for (int k = 0; k < 4; ++k)
    {
        midi.clear();
        p.processBlock (buffer, midi);
    }
    const int sizes[] = { 512, 1, 333 };
    // Notes 50, 55 and so on up to 75 start in every fifth block and are never released, so voices
    // pile up while the modulators run.
    const long counted = allocationsOverBlocks (p, buffer, midi, 30, sizes, [] (int k, int, juce::MidiBuffer& m)
    {
        if (k % 5 == 0)
            m.addEvent (juce::MidiMessage::noteOn (1, 50 + k, (juce::uint8) 90), 0);
    });
    EXPECT_EQ (counted, 0);
}

// The per-block settings' own paths: FILTER 2, FM, AIR, per-voice effects, a
// keyed DELAY and modulated effect switches.
TEST (ProcessBlockAllocation, NoAllocationWithEverySectionOn)
{
    FenkAudioProcessor p;
    const int block = 512;
    p.setFilter2Active (true, nullptr);
    // With a null undo manager the switches are set without recording undo steps.
    for (int t = 0; t < fenkfx::numFxTypes; ++t)
        p.setFxBypass (t, false, nullptr);
    setPlain (p, "fm_amount", 0.5f);
    setPlain (p, "air", 0.4f);
    setPlain (p, "body_mix", 0.5f);
    setPlain (p, "fxSat_poly", 1.0f);
    setPlain (p, "fxDelay_key", 1.0f);
    // Prepared after the sections are switched on, so whatever they need can be allocated here
    // rather than in the first counted block.
    p.prepareToPlay (48000.0, block);

    // A route reaches one effect switch (slot 1, an LFO at full depth).
    setPlain (p, "lfo1_depth", 1.0f);
    // The target lies two places after SATURATE's switch in the list of effect switches.
    p.setModDepth (0, fenkblocktarget::fxSatOn + 2, 0.2f);

    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::AudioBuffer<float> buffer (2, block);
    warmUp (p, buffer, midi);

    long counted = 0;
    const int sizes[] = { 512, 1, 17, 300, 512 };
    for (int k = 0; k < 30; ++k)
    {
        const int n = sizes[k % 5];
        buffer.setSize (2, n, false, false, true);
        midi.clear();
        if (k % 3 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + k, (juce::uint8) 100), 0);
        // The depth is written straight into the engine between blocks, alternating between 0.2
        // and 0.8, so the modulated switch gets a different value from block to block. It happens
        // before counting starts.
        p.modEngine.depth[0][(size_t) (fenkblocktarget::fxSatOn + 2)] = (k % 2) == 0 ? 0.2f : 0.8f;
        allocationCount = 0;
        countingAllocations = true;
        p.processBlock (buffer, midi);
        countingAllocations = false;
        counted += allocationCount;
    }
    EXPECT_EQ (counted, 0);
}

// Routes from global and per-voice slots to per-sample, engine, effect, POST
// and switch targets, with VALUE and TIME remaps and an X/Y pad.
TEST (ProcessBlockAllocation, NoAllocationWithRoutesSet)
{
    FenkAudioProcessor p;
    const int block = 512;
    p.setFilter2Active (true, nullptr);
    for (int t = 0; t < fenkfx::numFxTypes; ++t)
        p.setFxBypass (t, false, nullptr);
    const int kinds[] = { talven::sourceLfo, talven::sourceEnv, talven::sourceXyPad, talven::sourceLfo };
    for (int s = 0; s < 4; ++s)
    {
        auto& st = p.modEngine.slots[(size_t) s];
        p.modEngine.active[(size_t) s] = true;
        st.sourceType = kinds[s];
        // Decides by source type whether the slot runs once or in each voice, so the four slots
        // exercise both ways.
        st.perVoice = st.naturalPerVoice();
        if (auto* depth = p.parameters.getParameter ("lfo" + juce::String (s + 1) + "_depth"))
            depth->setValueNotifyingHost (1.0f);
    }
    // Slot 2 is the X/Y pad. Besides its ordinary routes it drives the reverb mix through a pad
    // target of its own, with X moved off centre to 0.9.
    p.modShapes.xyPadTargets[2][1] = modTargetIndexOf ("fxReverb_mix");
    p.modShapes.xyPadX[2] = 0.9f;
    const char* targets[] = { "cutoff", "gain", "pitch", "pan", "position", "air", "fattack", "f2_cutoff",
                              "fm_amount", "fxSat_drive", "fxReverb_mix", "fxSat_on", "postLim_ceiling",
                              "postComp_depth", "bright", "voice_level", "glidetime" };
    int k = 0;
    for (const char* id : targets)
    {
        const int t = modTargetIndexOf (id);
        // The lookup gives a negative index for an unknown id. Stopping here names the id at fault
        // instead of passing the index on as a target.
        ASSERT_GE (t, 0) << id;
        // 17 targets from 4 slots make 68 routes. As k advances by four per target, slots 0 and 2
        // always get 0.4 and slots 1 and 3 always get -0.3.
        for (int s = 0; s < 4; ++s)
            p.setModDepth (s, t, (k++ % 2) == 0 ? 0.4f : -0.3f);
    }
    // A time remap that runs freely at its own rate rather than in sync. It is set on one route as
    // it is and on another with retriggering added, so both kinds run during the count.
    fenkremaptime::Cfg timed;
    timed.timeOn = true;
    timed.syncOn = 0;
    timed.rate = 0.5f;
    p.setRouteTimeRemap (0, modTargetIndexOf ("cutoff"), timed);
    timed.retrig = true;
    p.setRouteTimeRemap (3, modTargetIndexOf ("gain"), timed);
    p.prepareToPlay (48000.0, block);

    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::AudioBuffer<float> buffer (2, block);
    for (int w = 0; w < 8; ++w)
    {
        midi.clear();
        p.processBlock (buffer, midi);
    }
    const int sizes[] = { 512, 1, 17, 300, 512 };
    const long counted = allocationsOverBlocks (p, buffer, midi, 30, sizes, [] (int i, int, juce::MidiBuffer& m)
    {
        if (i % 3 == 0)
            m.addEvent (juce::MidiMessage::noteOn (1, 48 + i, (juce::uint8) 100), 0);
    });
    EXPECT_EQ (counted, 0);
    // Shows that the routes really moved something: a modulation matrix that did nothing would
    // also allocate nothing.
    EXPECT_NE (p.liveOffset[(size_t) modTargetIndexOf ("cutoff")].load(), 0.0f);
}

// Global LFO (chaos and random shapes), STEP, PACHINKO and MSEG slots with
// FUNCTION and PROC stages, their clocks stepped per sample for routes to
// every target the voices sum per sample, and notes inside the blocks.
TEST (ProcessBlockAllocation, NoAllocationWithSlotsSteppedPerSample)
{
    FenkAudioProcessor p;
    const int block = 512;
    p.setFilter2Active (true, nullptr);
    p.prepareToPlay (48000.0, block);
    const int kinds[] = { talven::sourceLfo, talven::sourceStep, talven::sourcePachinko, talven::sourceMseg,
                          talven::sourceLfo, talven::sourceMacro };
    // Shape values for the slots of the same index; they matter for the LFOs, slot 0 with 8 and
    // slot 4 with 5.
    const float shapes[] = { 8, 0, 0, 0, 5, 0 };
    for (int s = 0; s < 6; ++s)
    {
        auto& st = p.modEngine.slots[(size_t) s];
        p.modEngine.active[(size_t) s] = true;
        st.sourceType = kinds[s];
        st.perVoice = st.naturalPerVoice();
        st.inputBType = 1;
        // A ring again: slot 0 reads slot 1, slot 5 reads slot 0.
        st.inputBSlot = (s + 1) % 6;
        // Slots 0, 2 and 4 get functions 1, 3 and 5 while the odd ones run without. The second
        // stage is used by slots 0 and 3, so slots with and without each stage run side by side.
        st.func = s % 2 == 0 ? 1 + s : 0;
        st.proc[0] = 1 + s;
        st.proc[1] = s % 3 == 0 ? 4 : 0;
        const juce::String prefix = "lfo" + juce::String (s + 1) + "_";
        setPlain (p, (prefix + "depth").toRawUTF8(), 1.0f);
        // The rates are spread from 0.5 to 0.9 so the slots drift apart instead of reaching their
        // turning points together.
        setPlain (p, (prefix + "rate").toRawUTF8(), 0.5f + 0.08f * (float) s);
        setPlain (p, (prefix + "shape").toRawUTF8(), shapes[s]);
        for (const char* id : { "position", "cutoff", "resonance", "filtenv", "pitch", "gain", "pan", "pan_b",
                                "f2_cutoff", "f2_resonance", "f2_filtenv" })
            p.setModDepth (s, modTargetIndexOf (id), s % 2 == 0 ? 0.3f : -0.2f);
    }

    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::AudioBuffer<float> buffer (2, block);
    warmUp (p, buffer, midi);
    const int sizes[] = { 512, 1, 17, 300, 512, 2 };
    const int cutoff = modTargetIndexOf ("cutoff");
    // Note 36 is never released, so at least one key is down throughout. With six sizes and a
    // three-block pattern, the other notes start in blocks of 512 and 300 samples, at samples 256
    // and 150, and end in blocks of 1 and 512, at samples 0 and 170.
    const long counted = allocationsOverBlocks (p, buffer, midi, 36, sizes, [&p, cutoff] (int k, int n, juce::MidiBuffer& m)
    {
        if (k == 0)
            m.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
        if (k % 3 == 0)
            m.addEvent (juce::MidiMessage::noteOn (1, 48 + k, (juce::uint8) 100), n / 2);
        if (k % 3 == 1)
            m.addEvent (juce::MidiMessage::noteOff (1, 48 + k - 1), n / 3);
        // A moving depth: the weights are interpolated across the blocks.
        p.modEngine.depth[0][(size_t) cutoff] = k % 2 == 0 ? 0.3f : 0.6f;
    });
    EXPECT_EQ (counted, 0);
    // The mask must have a bit set for each row: for three rows, (1 << 3) - 1 is 0b111. A missing
    // bit would mean that a target was not modulated per sample and the zero count did not cover
    // it.
    EXPECT_EQ (p.sampleModulation.rowMask(), (1u << fenkblocktarget::numSampleRows) - 1u);
    // Confirms that these slots took the per-sample path, which the count is meant to cover.
    for (int s = 0; s < 4; ++s)
        EXPECT_TRUE (p.modBlock.isSampleClocked (s)) << s;
    EXPECT_FALSE (p.modBlock.isSampleClocked (5)); // MACRO: its block value
    EXPECT_TRUE (fenktest::allFinite (buffer));
}

// All four effects inside the voices, chords with releases (tails), and the
// effects' POLY switches and on-switches moving between blocks.
TEST (ProcessBlockAllocation, NoAllocationWithEffectsInsideTheVoices)
{
    FenkAudioProcessor p;
    const int block = 512;
    // The first four effect types, the ones that can run inside the voices; their POLY switches
    // follow.
    for (int t = 0; t < 4; ++t)
        p.setFxBypass (t, false, nullptr);
    for (const char* id : { "fxSat_poly", "fxGrind_poly", "fxChorus_poly", "fxDelay_poly", "fxDelay_key" })
        setPlain (p, id, 1.0f);
    // A short release lets voices end during the run, so the code that plays out the effects'
    // tails is reached as well.
    setPlain (p, "arelease", 0.01f);
    p.prepareToPlay (48000.0, block);

    // SATURATE's on-switch follows a unipolar MACRO slot routed at depth 1.
    p.modEngine.slots[0].sourceType = talven::sourceMacro;
    // With both fields set the macro runs from 0 upwards, so its value alone can carry the switch
    // across its threshold.
    p.modEngine.slots[0].polarity = 0;
    p.modEngine.slots[0].bipolar = false;
    setPlain (p, "lfo1_depth", 1.0f);
    p.setModDepth (0, fenkblocktarget::fxSatOn, 1.0f);

    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::AudioBuffer<float> buffer (2, block);
    warmUp (p, buffer, midi);

    long counted = 0;
    bool switchOn = false, switchOff = false;
    const int sizes[] = { 512, 1, 17, 300, 512 };
    for (int k = 0; k < 40; ++k)
    {
        const int n = sizes[k % 5];
        buffer.setSize (2, n, false, false, true);
        midi.clear();
        // The chord moves up with k % 12: block 4 plays 52, 56 and 59. The note-offs two blocks
        // later use (k - 2) % 12 and so hit the same three notes.
        if (k % 4 == 0)
            for (int note : { 48, 52, 55 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note + k % 12, (juce::uint8) 100), 0);
        if (k % 4 == 2)
            for (int note : { 48, 52, 55 })
                midi.addEvent (juce::MidiMessage::noteOff (1, note + (k - 2) % 12), n / 2);
        // The macro stays at 0.9 for three blocks and then at 0.1 for three, so the effect is
        // switched on and off repeatedly while voices are sounding. The line after the count
        // records which states were seen.
        setPlain (p, "lfo1_macro", (k / 3) % 2 == 0 ? 0.9f : 0.1f);
        counted += allocationsDuring (p, buffer, midi);
        (p.blockSwitches.fxSwitch[0] ? switchOn : switchOff) = true;
        EXPECT_TRUE (fenktest::allFinite (buffer));
        if (k == 20)
            setPlain (p, "fxGrind_poly", 0.0f); // hand GRIND back to the rack
    }
    EXPECT_EQ (counted, 0);
    // Without both states the zero count would say nothing about the moment of switching.
    EXPECT_TRUE (switchOn && switchOff) << "the on-switch moved";
}

// The REZN8R's side-chain tracking (one and four voices, chord snap, the
// look-ahead), the held-keys set and LISTEN's pitch following, with a
// side-chain tone on the input.
TEST (ProcessBlockAllocation, NoAllocationWithSideChainTracking)
{
    FenkAudioProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    // The side-chain needs an input bus, and the layout has to be in place before prepareToPlay
    // sizes things for it.
    ASSERT_TRUE (p.setBusesLayout (layout));
    const int block = 512;
    p.prepareToPlay (48000.0, block);
    p.listenInput.active = true;
    p.listenInput.trackPitch = true;
    p.setFxBypass (fenkfx::typeRezn8r, false, nullptr);
    auto set = [&p] (const char* id, float v) {
        if (auto* param = p.parameters.getParameter (id))
            param->setValueNotifyingHost (param->convertTo0to1 (v));
    };
    set ("fxRez_mode", 4.0f);
    set ("fxRez_sclook", 1.0f);
    set ("fxRez_snap", 3.0f);
    set ("fxRez_sccut", 0.5f);

    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::AudioBuffer<float> buffer (2, block);
    double phase = 0.0;
    // The phase lives outside the lambda and carries on from block to block, so the tone has no
    // jumps at block edges that could disturb the pitch detection. Both channels get the same
    // signal.
    auto fill = [&] (int n, float hz) {
        for (int i = 0; i < n; ++i, phase += 2.0 * juce::MathConstants<double>::pi * hz / 48000.0)
            buffer.setSample (0, i, (float) (0.4 * std::sin (phase))), buffer.setSample (1, i, buffer.getSample (0, i));
    };
    for (int k = 0; k < 6; ++k)
    {
        fill (block, 220.0f);
        midi.clear();
        p.processBlock (buffer, midi);
    }
    long counted = 0;
    const int sizes[] = { 512, 1, 97, 333 };
    for (int k = 0; k < 40; ++k)
    {
        // The settings change during the run, between counted blocks, so the switch-over itself
        // falls into the next count: from block 20 the voice count differs, from block 30 the mode
        // and the pitch quantising.
        if (k == 20)
        {
            set ("fxRez_scvoices", 3.0f);
            set ("fxRez_mode", k % 2 == 0 ? 4.0f : 0.0f);
        }
        if (k == 30)
        {
            set ("fxRez_mode", 0.0f);
            p.listenInput.pitchQuantize = true;
        }
        const int n = sizes[k % 4];
        buffer.setSize (2, n, false, false, true);
        // The tone rises from 220 to 330 Hz at block 10, so the trackers have to move to a new
        // pitch and not merely hold one.
        fill (n, k < 10 ? 220.0f : 330.0f);
        midi.clear();
        if (k % 5 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 50 + k, (juce::uint8) 90), 0);
        counted += allocationsDuring (p, buffer, midi);
    }
    EXPECT_EQ (counted, 0);
    // Both trackers must have analysed at least once; if they had stayed idle, the zero count
    // would prove nothing.
    EXPECT_GT (p.rezTracker.analysisCount(), 0);
    EXPECT_GT (p.listenTracker.analysisCount(), 0);
}

// The wavetable preview renders on the audio thread: every block size,
// through the sweep, past its end and after a restart.
TEST (ProcessBlockAllocation, WavetablePreviewPlaysWithoutAllocating)
{
    std::vector<std::vector<float>> frames (8, std::vector<float> (2048));
    for (size_t k = 0; k < frames.size(); ++k)
        for (size_t i = 0; i < 2048; ++i)
            frames[k][i] = (float) std::sin (0.003 * (double) (k + 1) * (double) i);
    // The source takes over the frames by move, so they are not to be used after this line.
    FenkWavetablePreviewSource source (std::move (frames), 130.81);
    source.prepareToPlay (512, 48000.0);
    juce::AudioBuffer<float> buffer (2, 512);
    const int sizes[] = { 512, 1, 97, 333 };
    long counted = 0;
    for (int k = 0; k < 400; ++k)
    {
        // Jumps back to the beginning for the last 100 blocks. These render 25 rounds of 943
        // samples, which is why the read position is above 0 again at the end.
        if (k == 300)
            source.setNextReadPosition (0);
        const int n = sizes[k % 4];
        allocationCount = 0;
        countingAllocations = true;
        // The buffer keeps its 512 samples; the channel info limits the source to the first n of
        // them, so nothing is resized.
        source.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, n));
        countingAllocations = false;
        counted += allocationCount;
    }
    EXPECT_EQ (counted, 0);
    EXPECT_GT (source.getNextReadPosition(), 0);
}

// Per-voice ENV and PACHINKO slots routed to the targets the voices modulate
// themselves, at control rate and per sample, through chords and odd sizes.
TEST (ProcessBlockAllocation, NoAllocationWithPerVoiceRoutes)
{
    // Eco mode selects modulation at control rate, otherwise the voices modulate per sample; the
    // two are separate render paths and each needs its own count.
    for (const bool eco : { true, false })
    {
        FenkAudioProcessor p;
        const int block = 512;
        p.environment.ecoMode = eco;
        // Switches off whatever slots are active by default, so the three set up below are the
        // whole modulation.
        p.modEngine.active.fill (false);
        const int kinds[] = { talven::sourceEnv, talven::sourceEnv, talven::sourcePachinko };
        for (int s = 0; s < 3; ++s)
        {
            auto& st = p.modEngine.slots[(size_t) s];
            p.modEngine.active[(size_t) s] = true;
            st.sourceType = kinds[s];
            // Set before naturalPerVoice is asked, so that the PACHINKO slot can count as
            // per-voice.
            st.pachinko.perVoice = true;
            st.perVoice = st.naturalPerVoice();
            st.envMode = s == 1 ? 2 : 0;
            setPlain (p, ("lfo" + juce::String (s + 1) + "_depth").toRawUTF8(), 1.0f);
        }
        for (const char* id : { "cutoff", "filtenv", "position", "pitch", "pan", "pan_b", "voice_level", "unidetune" })
            for (int s = 0; s < 3; ++s)
                p.setModDepth (s, modTargetIndexOf (id), s == 1 ? -0.3f : 0.4f);
        // Prepared after the routes are set, so the voices' modulation memory is sized for them
        // outside the count.
        p.prepareToPlay (48000.0, block);

        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        juce::AudioBuffer<float> buffer (2, block);
        warmUp (p, buffer, midi);
        long counted = 0;
        const int sizes[] = { 512, 1, 17, 300, 64 };
        for (int i = 0; i < 30; ++i)
        {
            const int n = sizes[i % 5];
            buffer.setSize (2, n, false, false, true);
            midi.clear();
            if (i % 3 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + i, (juce::uint8) 100), n / 2);
            // Blocks 6, 13, 20 and 27 release notes 48, 55, 62 and 69. The first and last were
            // started earlier, at blocks 0 and 21; the other two never were, so note-offs without
            // a matching voice are covered too.
            if (i % 7 == 6)
                midi.addEvent (juce::MidiMessage::noteOff (1, 48 + i - 6), 0);
            counted += allocationsDuring (p, buffer, midi);
            ASSERT_TRUE (fenktest::allFinite (buffer));
        }
        EXPECT_EQ (counted, 0) << (eco ? "control rate" : "per sample");
        // The pointer is set when the voices do modulate by themselves, and it must be checked
        // before it is followed. The two checks after it confirm that the cutoff route arrived
        // there and that the intended rate was used.
        ASSERT_NE (p.renderSettings.voiceMod, nullptr);
        EXPECT_TRUE (p.renderSettings.voiceMod->target[fenkvoicemod::cutoff]);
        EXPECT_EQ (p.renderSettings.controlRate, eco);
    }
}

// FOLLOW slots on tap VOICE: a RMS follower on filter 1 and level, a
// TRANSIENT one on pitch (the render then runs one sample at a time) and a
// PITCH one (its history analysed per block), through chords and odd sizes.
TEST (ProcessBlockAllocation, NoAllocationWithVoiceFollowers)
{
    FenkAudioProcessor p;
    const int block = 512;
    p.modEngine.active.fill (false);
    const int detectors[] = { talven::detectorRms, talven::detectorTransient, talven::detectorPitch };
    for (int s = 0; s < 3; ++s)
    {
        auto& st = p.modEngine.slots[(size_t) s];
        p.modEngine.active[(size_t) s] = true;
        st.sourceType = talven::sourceFollow;
        // Tap 2 makes the follower listen to its own voice instead of the whole output, so each
        // voice needs a detector of its own.
        st.followerTap = 2;
        st.followerDetector = detectors[s];
        st.followerBand = s;
        st.perVoice = st.naturalPerVoice();
        setPlain (p, ("lfo" + juce::String (s + 1) + "_depth").toRawUTF8(), 1.0f);
    }
    // The follower's level route feeds back on the very signal it measures, which makes this
    // harder than modulating a separate source.
    p.setModDepth (0, modTargetIndexOf ("cutoff"), 0.5f);
    p.setModDepth (0, modTargetIndexOf ("voice_level"), -0.3f);
    p.setModDepth (1, modTargetIndexOf ("pitch"), 0.2f);
    p.setModDepth (2, modTargetIndexOf ("pan"), 0.4f);
    p.prepareToPlay (48000.0, block);

    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::AudioBuffer<float> buffer (2, block);
    warmUp (p, buffer, midi);
    const int sizes[] = { 512, 1, 17, 300, 64 };
    // The same note pattern as in the per-voice routes above: starts in mid-block, and among the
    // releases two for keys that were never pressed.
    const long counted = allocationsOverBlocks (p, buffer, midi, 30, sizes, [] (int i, int n, juce::MidiBuffer& m)
    {
        if (i % 3 == 0)
            m.addEvent (juce::MidiMessage::noteOn (1, 48 + i, (juce::uint8) 100), n / 2);
        if (i % 7 == 6)
            m.addEvent (juce::MidiMessage::noteOff (1, 48 + i - 6), 0);
    });
    EXPECT_EQ (counted, 0);
    EXPECT_TRUE (fenktest::allFinite (buffer));
    ASSERT_NE (p.renderSettings.voiceMod, nullptr);
    // Confirms that the voices' followers really were in a feedback path during the count.
    EXPECT_TRUE (p.renderSettings.voiceMod->followerFeedback);
}

TEST (ProcessBlockAllocation, PlayWithRatchetsLaunchesAndMidiOutAllocatesNothing)
{
    FenkAudioProcessor p;
    const int block = 512;
    p.prepareToPlay (48000.0, block);
    setPlain (p, "play_on", 1.0f);
    setPlain (p, "play_octaves", 3.0f);
    setPlain (p, "play_triggeroctave", 2.0f);
    setPlain (p, "play_launchquant", 1.0f);
    auto lanes = p.playRuntime.livePlayLanes;
    // A ratchet lane of two entries, the second with the value 4, so that steps with several notes
    // each occur among the ordinary ones.
    lanes.ratchetLane.length = 2;
    lanes.ratchetLane.values[1] = 4;
    p.setLivePlayPattern (p.playRuntime.livePlayPattern, lanes, nullptr, {});
    PlaySlotData slot;
    // The slot to be launched plays chords, so the launch changes how the three held keys are
    // turned into notes.
    slot.settings.order = PlayArpSettings::orderChord;
    p.playSlotBank.storeSlot (1, slot, {});

    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::AudioBuffer<float> buffer (2, block);
    warmUp (p, buffer, midi);

    const int sizes[] = { 512, 1, 17, 300, 512 };
    const long counted = allocationsOverBlocks (p, buffer, midi, 60, sizes, [] (int k, int, juce::MidiBuffer& m)
    {
        if (k == 0)
            for (int note : { 60, 64, 67 })
                m.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        // With trigger octave 2, note 25 is 24 + 1. The launch must take effect in the remaining
        // 40 blocks, which are 10736 samples.
        if (k == 20)
            m.addEvent (juce::MidiMessage::noteOn (1, 25, (juce::uint8) 100), 0);   // launches slot 1
        if (k == 22)
            m.addEvent (juce::MidiMessage::noteOff (1, 25), 0);
    });
    EXPECT_EQ (counted, 0);
    EXPECT_EQ (p.playEngine.currentSlot.load(), 1);
}

TEST (ProcessBlockAllocation, NoAllocationWhilePreviewsPlay)
{
    fenktest::TempFolder temp;
    const auto file = temp.folder.getChildFile ("preview.wav");
    {
        juce::WavAudioFormat wav;
        auto out = file.createOutputStream();
        ASSERT_NE (out, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), 48000.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        out.release();
        // Four seconds of audio, so the clip cannot run out during the counted blocks.
        juce::AudioBuffer<float> audio (2, 48000 * 4);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (i % 2, i, 0.25f);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    FenkAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);   // hosts hand over MIDI buffers with room, as JUCE's wrappers do
    warmUp (p, buffer, midi);

    ASSERT_TRUE (p.previewSampleFile (file));
    ASSERT_TRUE (p.startPreview());
    ASSERT_TRUE (p.setPreviewSequence ({ { 60, 0, 240, 100 }, { 64, 240, 240, 100 }, { 67, 480, 480, 100 } }, true));
    const int sizes[] = { 512, 1, 37, 256 };
    // 400 blocks are 100 rounds of 806 samples, about 1.8 seconds at 44.1 kHz. The looping
    // sequence and the clip must therefore both still be playing at the end, as the next two
    // checks confirm.
    EXPECT_EQ (allocationsOverBlocks (p, buffer, midi, 400, sizes, [] (int, int, juce::MidiBuffer&) {}), 0);
    EXPECT_TRUE (p.isPreviewSequenceRunning());
    EXPECT_TRUE (p.previewPlayer.isPlaying());
}

// The host's bypass switched on and off while keys come and go: the MIDI cut
// down to note endings and the fades allocate nothing.
TEST (ProcessBlockAllocation, NoAllocationAcrossTheHostsBypass)
{
    FenkAudioProcessor p;
    const int block = 256;
    p.prepareToPlay (48000.0, block);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::AudioBuffer<float> buffer (2, block);
    warmUp (p, buffer, midi);

    auto* bypass = p.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    const int sizes[] = { 256, 7, 100 };
    const long counted = allocationsOverBlocks (p, buffer, midi, 60, sizes, [bypass] (int k, int n, juce::MidiBuffer& m)
    {
        // Five blocks without bypass, then five with it. Keys cross the border in both directions:
        // the one pressed in block 24 is released in block 25, after bypass has begun, and the one
        // pressed in block 9, under bypass, is released in block 10, after it has ended.
        bypass->setValue ((k / 5) % 2 == 1 ? 1.0f : 0.0f);
        if (k % 3 == 0)
            m.addEvent (juce::MidiMessage::noteOn (1, 50 + k % 12, (juce::uint8) 100), 0);
        if (k % 3 == 1)
            m.addEvent (juce::MidiMessage::noteOff (1, 50 + (k - 1) % 12), n / 2);
        // A pedal and a pitch wheel message in every block, so that under bypass there is always
        // something besides note endings to filter out. The wheel moves just above its centre,
        // 8192.
        m.addEvent (juce::MidiMessage::controllerEvent (1, 64, k % 2 == 0 ? 127 : 0), 0);
        m.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + k), 0);
    });
    EXPECT_EQ (counted, 0);
}
