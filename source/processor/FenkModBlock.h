#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/FenkNoteHandler.h"
#include "engine/FenkVoicePool.h"
#include "modulation/FenkAhdsrEnvelope.h"
#include "modulation/FenkModEngine.h"
#include "modulation/FenkModShapes.h"
#include "modulation/FenkResponseCurve.h"
#include "processor/FenkHostTransport.h"
#include "processor/FenkMidiIntake.h"
#include "processor/FenkParamCache.h"
#include "processor/FenkTempoSync.h"

#include <array>
#include <atomic>

// The block-rate evaluation of the 12 MOD slots: once per block, before the
// engine settings and the MIDI walk, the voice census and the global context
// smoothers, the slots' run flags and per-voice inheritance, every source's
// block value (a per-voice slot is represented by its newest voice, faded
// over CARRY), the FUNCTION, PROC and polarity stages, and each slot's depth,
// gain and rate. Routes that modulate the slots' own keys are summed here.
//
// `advance` moves the global slot clocks (LFO, STEP, PACHINKO, MSEG) and the
// per-voice MSEG and PACHINKO records by whole blocks; the slots marked with
// setSampleClocked are left to the per-sample pass (sampleOutput and
// stepSample, one sample at a time through the block).
//
// Thread contract: bind and prepare on the message thread while audio is
// stopped; evaluate and advance on the audio thread only (raw parameter loads,
// fixed arrays: no allocation, no lock). The slot settings are read as they
// stand (single aligned values written by the message thread).
class FenkModBlock
{
public:
    static constexpr int numSlots = 12;
    static constexpr int numTargets = 569;
    using Engine = talven::ModEngine<numSlots, numTargets>;

    // The slot parameters' raw values come from the processor's cache; their
    // ranges (for offsets in normalised units) from the layout.
    void bind (const FenkParamCache& cache, juce::AudioProcessorValueTreeState& state);
    void prepare (double sampleRate, int maxBlock) noexcept;

    struct Inputs
    {
        FenkVoicePool* pool = nullptr;
        const FenkNoteHandler* notes = nullptr;
        const FenkMidiIntake* midi = nullptr;
        const FenkModShapes* shapes = nullptr;
        const fenkcurve::CurveBank* curves = nullptr;
        int numSamples = 0;
        double sampleRate = 44100.0;
        double bpm = 120.0;              // the block's tempo (120 without a host transport)
        double runningSeconds = 0.0;     // the processor's running clock at the block start
        bool masterBypass = false;       // "modMasterBypass"
        bool mpeOn = false;
        const float* sideChain[2] { nullptr, nullptr }; // side-chain left/right, null when absent
        int sideChainSamples = 0;
        const FenkTransportState* transport = nullptr;   // song position (song lock); null: not playing
        FenkHeldKeys::State heldKeys;                    // held or sustained, new phrase, has started
        // The slots' SYNC MULT records (the processor's; the transport start
        // clears their unlocked flags). Null: the evaluator's own.
        std::array<fenksync::SyncMultRuntime, numSlots>* syncMult = nullptr;
        // The voice render advances the voices' MOD ENVs sample by sample
        // (advance leaves them alone).
        bool voicesRunEnvelopes = false;
        // The caller knows that no voice of the pool is active: the census
        // and the per-voice records leave the pool unwalked.
        bool noVoiceActive = false;
        // The PLAY engine's lane outputs of its last block: TIMBRE A,
        // TIMBRE B, velocity, accent, harmonic.
        std::array<float, 5> playOutputs { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
    };

    // Evaluates the block's slot values, gains and rates.
    void evaluate (Engine& engine, const Inputs& in) noexcept;
    // Moves the slots on by the block (see above); call after evaluate.
    void advance (Engine& engine, const Inputs& in) noexcept;

    // The slot's clock runs sample by sample this block (set after evaluate,
    // before advance; advance then leaves it alone). Only an active clocked
    // slot with its run flag that is not per voice by its own setting takes
    // the mark (a global slot bound per voice through INPUT B may).
    void setSampleClocked (const Engine& engine, const std::array<bool, numSlots>& clocked) noexcept;
    bool isSampleClocked (int slot) const noexcept { return Engine::isValidSlot (slot) && sampleClocked[(size_t) slot]; }
    // A clocked slot's source: LFO, STEP, PACHINKO, MSEG and unknown kinds.
    static bool isClockedSource (int sourceType) noexcept;
    // The slot whose source value is slot's INPUT B (a FUNCTION with INPUT B
    // set to an active, unbypassed slot), or -1.
    static int inputBSlotOf (const Engine& engine, int slot) noexcept;
    // The source value of a sample-clocked slot at its present phase (before
    // FUNCTION, PROC and polarity).
    float sampleSource (Engine& engine, int slot) noexcept;
    // What the slot hands on at this sample from its source value x: FUNCTION
    // with INPUT B b, PROC 1, PROC 2 (over one sample, with the block's stage
    // settings) and polarity; a slot bound per voice through INPUT B hands on
    // x itself (the voices run its stages).
    float sampleOutput (Engine& engine, int slot, float x, float b) noexcept;
    // The block's INPUT B value of the slot (its source slot's block value,
    // or a context).
    float blockInputB (int slot) const noexcept { return Engine::isValidSlot (slot) ? inputB[(size_t) slot] : 0.0f; }
    // Moves a sample-clocked slot on by one sample, as advance moves the
    // others by the block.
    void stepSample (Engine& engine, int slot) noexcept;
    // Quiet blocks (the processor's, with no voice and nothing changed): at
    // rest every CARRY fade follows no voice and has reached 0, and all
    // evaluate then moves of it is its clock. restBlock moves the clocks on
    // by a block as evaluate would (with the block's CARRY times);
    // carriesBegin and carriesEnd bound the records for the image of the
    // state kept between blocks, which leaves them to carriesAtRest.
    bool carriesAtRest() const noexcept;
    void restBlock (const Engine& engine, int numSamples, double sampleRate) noexcept;
    const void* carriesBegin() const noexcept { return &carries; }
    const void* carriesEnd() const noexcept { return &inputBCarries + 1; }
    // The block's rendered output, kept as mid and side for the SELF followers
    // of the next block.
    void captureOutput (const float* left, const float* right, int numSamples) noexcept;
    // The block's side-chain input (before the callback clears the buffer it
    // shares with the output); null left or 0 samples: none this block.
    void captureSideChain (const float* left, const float* right, int numSamples) noexcept;
    // The captured side chain of this block (null when none), for Inputs.
    const float* sideChannel (int channel) const noexcept
    {
        return sideCount > 0 ? (channel == 0 ? sideLeft.data() : sideRight.data()) : nullptr;
    }
    int sideChainSamples() const noexcept { return sideCount; }

    // Per slot, for the displays and the later stages of the block.
    std::array<float, numSlots> lastOutput {};
    std::array<bool, numSlots> perVoiceInherited {}, perVoiceMark {};
    std::array<std::atomic<bool>, numSlots> inputMissing {};
    std::array<AhdsrParams, numSlots> envRecords {};
    // FOLLOW slots: the block's follower settings (modulated and held to
    // their ranges), which the voices' own followers use too.
    struct FollowerSettings
    {
        float attack = 0.001f, release = 0.001f, gain = 1.0f, bandHz = 1000.0f;
    };
    std::array<FollowerSettings, numSlots> followerSettings {};
    // A slot's FUNCTION and PROC settings of the block (keys modulated), for
    // the voices' own stages; inputB is the block's INPUT B value.
    struct StageSettings
    {
        float thresh = 0.0f, width = 0.0f, slew = 0.0f, probability = 1.0f;
        int everyN = 1;
        float inputB = 0.0f;
        int proc1 = 0, proc2 = 0;
        float amount1 = 0.0f, amount2 = 0.0f;
    };
    StageSettings stageSettings (int slot) const noexcept;
    // The block's offsets of the MOD slot keys (70..357) and sync-multiplier
    // targets (514..525); other targets stay 0 here.
    std::array<float, numTargets> slotKeyOffsets {};
    float masterRamp = 1.0f;

    // Global contexts: MOD WHEEL, AFTERTOUCH, PITCH BEND, POLY, NOTE COUNT,
    // ALTERNATE, CHORD SPAN, NOTE DENSITY, LAST NOTE, SUSTAIN, MIDI CC.
    float globalContextValue (int context, int slot, const Engine& engine, const Inputs& in) const noexcept;
    // Contexts computed while a voice plays (PRESSURE, RELEASE VEL, NOTE
    // GATE, NOTE DURATION, CHORD RANK, NOTE BEND, SLIDE); 0 for the others.
    static float voiceContextValue (const FenkVoice& v, int context, const Inputs& in) noexcept;
    static bool isVoiceContext (int context) noexcept;
    static float noteDensity (const FenkNoteHandler& notes) noexcept;

    // CARRY: follows the newest voice, fading from the value held when the
    // voice changed toward the new one with time constant carrySeconds.
    struct Carry
    {
        uint32_t followedSerial = 0;
        bool following = false;
        float start = 0.0f, elapsed = 0.0f, current = 0.0f;
    };
    static float carryToNewestVoice (int64_t serial, float target, float carrySeconds, float blockSeconds,
                                     Carry& carry) noexcept;

    // An MSEG phase moved on by increment: in LOOP mode (2) or with the loop
    // flag it wraps from the loop end back into the loop (to the loop start
    // when the points coincide); otherwise it stops at 1. The loop points
    // are clamped to 0..1 and ordered. `jumped`: it wrapped.
    static double advanceMsegPhase (double phase, double increment, int mode, double loopStart, double loopEnd,
                                    bool loop, bool& jumped) noexcept;

    // Rates of a slot: a whole-note fraction in beats, the free rate (0..1 ->
    // 0.05..200 Hz) and the synced rate.
    static float syncFractionBeats (float num, float den) noexcept;
    static float freeRateHz (float x) noexcept;
    static float syncedRateHz (double bpm, float beats) noexcept;

private:
    using Raw = const std::atomic<float>*;
    enum Key
    {
        kRate, kDepth, kAtk, kHold, kDec, kSus, kRel, kGlide, kMacro, kThresh, kWidth, kGslew, kP1, kP2,
        kFatk, kFrel, kFgain, kFfreq, kCarry, kProb, kLock, kScatter, kTilt, kGrid, numTargetKeys
    };
    struct SlotParams
    {
        std::array<Raw, numTargetKeys> raw {};
        std::array<juce::RangedAudioParameter*, numTargetKeys> param {};
        Raw syncOn = nullptr, syncNum = nullptr, syncDen = nullptr, shape = nullptr, retrig = nullptr;
        Raw everyN = nullptr, playSmooth = nullptr, p1x10 = nullptr, p2x10 = nullptr, timex = nullptr;
    };
    std::array<SlotParams, numSlots> params {};

    struct Census
    {
        FenkVoice* newest = nullptr;
        int count = 0, lowest = 127, highest = 0;
        bool anyHeld = false;
    };

    float curved (const Inputs& in, Raw raw, float fallback) const noexcept;
    // The parameter's curved value moved by `sum` in normalised units.
    float modulated (const Inputs& in, int slot, int key, float sum) const noexcept;
    float routeSum (const Engine& engine, int target, const float* values, bool excludeSelf, int self) const noexcept;
    // Bit t - 70 (the slot key targets 70..357): some slot has a depth (not 0
    // of either sign) to target t, found when the process-wide depth change
    // count stood at keyRoutesStamp. A key target without one sums to 0
    // without a walk over the slots.
    static constexpr int firstKeyTarget = 70, numKeyTargets = 24 * numSlots;
    uint64_t keyRoutes[(numKeyTargets + 63) / 64] {};
    uint32_t keyRoutesStamp = 0;
    const Engine* keyRoutesEngine = nullptr;
    void findKeyRoutes (const Engine& engine) noexcept;
    static int slotTarget (int slot, int key) noexcept { return 70 + 24 * slot + key; }
    void census (const Inputs& in) noexcept;
    // evaluate's steps through one block, in order, over one record of the
    // block (FenkModBlock.cpp).
    struct EvalRun;
    void takeCensus (EvalRun& b) noexcept;
    void setRunFlags (EvalRun& b) noexcept;
    void markPerVoiceSlots (EvalRun& b) noexcept;
    void readFollowerKeys (EvalRun& b) noexcept;
    void readSlotClock (EvalRun& b, int s) noexcept;
    void lockSlotToSong (EvalRun& b, int s, bool retrigger) noexcept;
    float followerValue (EvalRun& b, int s) noexcept;
    void evaluateSlotSources (EvalRun& b) noexcept;
    void readStageKeys (EvalRun& b) noexcept;
    void runSlotStages (EvalRun& b) noexcept;
    void updateSlotKeysAndRates (EvalRun& b) noexcept;
    float newestVoiceValue (const Engine& engine, int slot, const Inputs& in) const noexcept;
    void fillEnvRecord (int slot, const Inputs& in) noexcept;
    // FUNCTION, PROC 1, PROC 2 and polarity of slot s over dt seconds, on
    // state set 0 (the block's) or 1 (the per-sample pass's).
    float runStages (Engine& e, int slot, float x, int stateSet, float dt) noexcept;
    // One global slot's clock over `samples` samples at `stepRate` steps per
    // second (the step functions' glide rate).
    void stepClock (Engine& e, int slot, int samples, double stepRate,
                    std::array<fenksync::SyncMultRuntime, numSlots>& syncMult, const FenkModShapes* shapes) noexcept;
    // The SYNC MULT of a synced global slot: choose the step and switch now or
    // at the next safe point of the cycle.
    void switchSyncMultiplier (Engine& e, int slot, const Inputs& in, bool modulated, float sum, double sampleRate) noexcept;
    std::array<fenksync::SyncMultRuntime, numSlots> ownSyncMult;
    std::array<fenksync::SyncMultRuntime, numSlots>& syncMultOf (const Inputs& in) noexcept
    {
        return in.syncMult != nullptr ? *in.syncMult : ownSyncMult;
    }

    using Smoother = juce::SmoothedValue<float>;
    Smoother polySmoother, chordSpanSmoother, densitySmoother;
    Census blockCensus;
    std::array<Carry, numSlots> carries {}, inputBCarries {};
    std::array<float, numSlots> rawValues {}, finalValues {}, inputB {};
    std::array<float, numSlots> carryTime {};
    std::array<float, numSlots> procAmount1 {}, procAmount2 {};
    std::array<float, numSlots> funcThresh {}, funcWidth {}, funcSlew {}, funcProb {};
    std::array<int, numSlots> funcEveryN {}, procType1 {}, procType2 {};
    std::array<float, numSlots> pachLock {}, pachScatter {}, pachTilt {}, pachGrid {};
    // The MIDI notes 0..127 of some voices, as bits (a note outside is taken
    // at the nearer end).
    struct NoteSet
    {
        uint64_t bits[2] {};
        static int clampNote (int note) noexcept { return note < 0 ? 0 : (note > 127 ? 127 : note); }
        void add (int note) noexcept
        {
            const int k = clampNote (note);
            bits[k >> 6] |= uint64_t (1) << (k & 63);
        }
        int count() const noexcept { return __builtin_popcountll (bits[0]) + __builtin_popcountll (bits[1]); }
        int countBelow (int note) const noexcept
        {
            const int k = clampNote (note);
            const uint64_t below = (uint64_t (1) << (k & 63)) - 1;
            return k < 64 ? __builtin_popcountll (bits[0] & below)
                          : __builtin_popcountll (bits[0]) + __builtin_popcountll (bits[1] & below);
        }
    };
    // The census ranks the notes of the first 128 held voices it finds.
    static constexpr int heldNotesCounted = 128;
    // The per-sample pass's block: its slots, rate, shapes and SYNC MULT records.
    std::array<bool, numSlots> sampleClocked {};
    double blockRate = 44100.0;
    const FenkModShapes* blockShapes = nullptr;
    std::array<fenksync::SyncMultRuntime, numSlots>* blockSyncMult = nullptr;

    // Mid and side of the previous block's output (the SELF follower's
    // input) and a silent buffer for a missing side chain.
    std::vector<float> selfMid, selfSide, silence, sideMix, sideLeft, sideRight;
    int selfCount = 0, sideCount = 0;
    double preparedRate = 44100.0;
};
