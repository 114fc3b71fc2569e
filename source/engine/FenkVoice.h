#pragma once

#include <juce_core/juce_core.h>

#include "engine/FenkBandDelayLayer.h"
#include "engine/FenkHalfband2x.h"
#include "engine/FenkHarmonicPeak.h"
#include "engine/FenkResoBank.h"
#include "engine/FenkResoSetup.h"
#include "engine/FenkVoiceFilter.h"
#include "engine/FenkVoiceEnvelopes.h"
#include "engine/FenkVoiceModulation.h"
#include "engine/FenkWavetableRead.h"
#include "fx/FenkChorus.h"
#include "fx/FenkDelay.h"
#include "fx/FenkGrind.h"
#include "fx/FenkSaturate.h"
#include "modulation/FenkAhdsrEnvelope.h"
#include "modulation/FenkPachinko.h"
#include "modulation/FenkSlotFunctions.h"

#include <array>
#include <cstdint>
#include <vector>

//==============================================================================
// The running state of one filter channel (one filter, one side): the comb
// delay line, the kernels' integrators and the half-band histories of the 2x
// oversampled types. Its reset zeroes all of it.
using FenkVoiceFilter = fenkfilter::ChannelState;

// Lines a path that is not oversampled up with one that is (the up/down pair
// delays by 31 samples; 32 leave room).
struct FenkAlignmentDelay
{
    std::array<float, 32> samples {};
    int position = 0;
};

void clearAlignmentDelay (FenkAlignmentDelay& delay) noexcept;

//==============================================================================
// One voice: everything one oscillator voice needs from note-on to silence.
// A sounding note uses one voice per unison voice.
//
// Thread contract: voices are read and written by the audio thread only,
// except while the pool grows, shrinks or re-prepares (message thread, under
// the pool's voice lock, while the audio thread does not see the record).
// The pool zeroes a record's memory and constructs it in place; nothing on
// the audio thread allocates: every buffer is sized in `prepare`.
//
// A voice is *active* while its amp envelope is not idle; an active voice
// whose kill flag is clear is *sounding* for the polyphony count.
struct FenkVoice
{
    static constexpr int numModSlots = 12;

    FenkVoice();

    // Makes the voice silent and ready for a sample rate and block size
    // (allocates; message thread).
    void prepare (double sampleRate, int blockSize);

    // Filter 2's two channel blocks, the four alignment delays and filter 2's
    // two RESO channel states.
    void resetFilters() noexcept;
    // Filter 1's two channel blocks and RESO channel states (which
    // resetFilters leaves alone).
    void clearFilter1Channels() noexcept;
    void clearHarmonicPeak() noexcept { harmonicPeak = HarmonicPeakState(); }
    // The per-voice modulation records (slot outputs, FUNCTION and PROC
    // states with their seeds, PACHINKO state, MOD ENVs left alone).
    void resetModulationState() noexcept;

    bool isActive() const noexcept { return ampEnv.isActive(); }
    bool isSounding() const noexcept { return ampEnv.isActive() && ! killing; }

    //==========================================================================
    // Identity and note
    int32_t note = -1;              // MIDI note 0..127; -1 while free
    int32_t channel = 1;            // MIDI channel 1..16
    double frequency = 0.0;         // tuned note frequency, Hz
    float pitch = 60.0f;            // MIDI note units, fractional under a tuning
    double bendRatio = 1.0;         // per-note bend ratio (MPE member channels)
    uint32_t stamp = 0;             // note-on order; larger is newer (unsigned compare)
    int64_t age = 0;                // samples rendered since note-on
    double startTime = 0.0;         // processor running time at note-on, s
    bool held = false;              // key (or sequencer note) still down
    float releaseVelocity = 0.0f;   // note-off velocity 0..1
    std::array<float, 2> chordRank {}; // rank among held notes, 0..1 (two copies)
    bool playedByPlay = false;      // started from the PLAY sequencer's note-on log
    std::array<float, 5> playValues { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f }; // TIMBRE A, TIMBRE B, VELOCITY, ACCENT, HARMONIC
    bool trackerDriven = false;     // started by the side-chain pitch tracker
    std::array<float, numModSlots> contextLatch {};
    std::array<float, numModSlots> inputBLatch {};

    //==========================================================================
    // Level and pan
    float velocityGain = 1.0f;      // velocity / sqrt (unison voice count)
    float unisonPosition = 0.0f;    // -1..1 in the unison stack
    float panPosition = 0.0f;       // unisonPosition x unison width
    float gainTarget = 1.0f, panLeftTarget = 1.0f, panRightTarget = 1.0f;
    float gain = 1.0f, panLeft = 1.0f, panRight = 1.0f; // smoothed, applied by the render
    float widthOffset = 0.0f, blendOffset = 0.0f;       // per-voice modulation
    float panOffset = 0.0f;         // smoothed panPosition (per-sample panning)
    float panModA = 0.0f, panModB = 0.0f; // smoothed per-voice "pan" / "pan_b" modulation
    float levelDb = 0.0f;           // stored voice level, dB (0: unchanged)
    float position = 0.0f;          // wavetable position the voice read last (display)

    //==========================================================================
    // Oscillator and glide
    double phase = 0.0;             // wavetable read position, 0..2048
    double phaseIncrement = 0.0;    // table samples per output sample
    float detuneCents = 0.0f, detuneTarget = 0.0f;
    double fmPhase = 0.0, fmHistory = 0.0, fmHistoryPrevious = 0.0; // modulator phase (cycles) and last two outputs
    float airLowpass = 0.0f;        // AIR noise's 700 Hz low-pass state
    fenkwave::MipPair carrierMip, modulatorMip; // table levels of the carrier and the FM modulator
    // The highest frequency and the rate carrierMip was last chosen for
    // without FM (the pair is a function of the two alone), and the pair
    // they gave.
    double carrierMipFrequency = -1.0, carrierMipRate = 0.0;
    fenkwave::MipPair carrierMipChosen;
    double currentFrequency = 0.0;  // glide position (moving), Hz
    double targetFrequency = 0.0;   // glide end, Hz
    double logCurrent = 0.0, logTarget = 0.0; // log2 of the two while gliding
    bool gliding = false;
    float pitchEnvEstimate = 0.0f;  // last per-voice envelope pitch offset (mip headroom)
    bool pitchEnvEstimateValid = false;

    //==========================================================================
    // Envelopes
    AhdsrEnvelope ampEnv, filterEnv, filter2Env;

    //==========================================================================
    // Read or written by the render at every stretch of every voice, kept
    // next to the envelopes and the oscillator state: a voice's record is
    // some 170 KB, and each field on a line of its own is a line the stretch
    // fetches again.
    // End of life: the effect tail and the kill fade.
    bool hasAudio = false;
    int32_t tailSamples = 0;        // effect tail still to run after the voice stopped
    bool killing = false;
    int32_t killRemaining = 0, killLength = 0;
    // Per filter: the cutoff ramp between control ticks (normalised cutoff,
    // Hz and prewarp with their per-sample steps); invalid until a tick sets it.
    struct FilterRamp
    {
        float cutoff = 0.0f, hz = 0.0f, prewarp = 0.0f;
        float cutoffStep = 0.0f, hzStep = 0.0f, prewarpStep = 0.0f;
        bool valid = false;
    };
    std::array<FilterRamp, 2> filterRamps {};
    // The per-voice modulation snapshot must be evaluated afresh (set by the
    // render when per-voice modulation does not run at control rate).
    bool modSnapshotStale = true;
    // The RESO filters' strikes and set-up countdown.
    struct ResoStrike
    {
        bool armed = false;
        uint32_t seed = 0;
    };
    std::array<ResoStrike, 2> resoStrikes {}; // one per filter, armed at note-on
    int32_t resoCountdown = 0;                // samples to the next RESO set-up (0 at note-on)
    // Per filter: the input of the last RESO set-up, the voice's stamp then
    // and the bank's coefficient generation it left (0: none yet). A set-up
    // with the same input and stamp, the same generation and no strike
    // would change nothing.
    std::array<FenkResoSetupInput, 2> resoSetupInputs {};
    std::array<uint32_t, 2> resoSetupStamps {}, resoSetupGenerations {};

    //==========================================================================
    // Envelope settings
    AhdsrParams ampEnvParams, filterEnvParams, filter2EnvParams; // copies taken at note-on
    // What the voice's own filter, amp and filter-2 settings were built from
    // (per-voice routes to the envelope targets).
    std::array<fenkvoiceenv::Copy, 3> envelopeCopies {};
    std::array<AhdsrEnvelope, numModSlots> modEnvs {};

    //==========================================================================
    // Filters: filter 1 left/right and filter 2 left/right channel blocks,
    // four alignment delays, two RESO coefficient blocks and four RESO
    // channel states (filter 1 left/right, filter 2 left/right).
    std::array<FenkVoiceFilter, 2> filter1Channels {};
    std::array<FenkVoiceFilter, 2> filter2Channels {};
    // No note has started on this voice since it was made: every filter
    // channel, alignment delay and RESO channel still holds what a reset
    // would leave (only a started voice renders, and only a render writes
    // them), so its first note-on need not write some 4 KB of zeros again.
    bool filterStatesUntouched = true;
    std::array<FenkAlignmentDelay, 4> alignmentDelays {};
    std::array<fenkfilter::BodyState, 2> body {}; // BODY resonator, left (or mono) and right
    struct ResoChannel : FenkResoChannel
    {
        void reset() noexcept { FenkResoBank::reset (*this); }
    };
    std::array<FenkResoBank, 2> resoBanks {};
    std::array<ResoChannel, 4> resoChannels {};
    using HarmonicPeakState = fenkpeak::State;
    HarmonicPeakState harmonicPeak;

    //==========================================================================
    // Modulation (per MOD slot)
    std::array<ComparatorState, numModSlots> comparators {};
    std::array<std::array<ProcState, 2>, numModSlots> procStates {};
    std::array<float, numModSlots> slotOutputs {};
    // Each per-voice slot's output in this voice after its FUNCTION, PROC and
    // polarity stages (INPUT B of the other slots reads it), and the voice's
    // INPUT B context of each slot (refreshed per block).
    std::array<float, numModSlots> modOutputs {}, inputBValues {};
    fenkvoicemod::Ramp modRamp;     // the per-voice sums as rendered, with their control-rate steps
    struct PachinkoState
    {
        float positionA = -1.0f, positionB = -1.0f, value = 0.0f;
        float from = 0.0f, to = 0.0f, slewed = 0.0f;
        juce::Random random;
        bool flag = false;
        talven::PachinkoRuntime loop;   // the PER-VOICE loop's cells and glide
        double phase = 0.0;             // its cycle phase 0..1
        void clear() noexcept
        {
            positionA = positionB = -1.0f;
            value = from = to = slewed = 0.0f;
            flag = false;
            loop = talven::PachinkoRuntime();
            phase = 0.0;
        }
    };
    std::array<PachinkoState, numModSlots> pachinko {};
    std::array<double, numModSlots> msegPhases {};
    // FOLLOW slots on tap VOICE: each slot's follower of this voice's signal,
    // and the signal's last sample (mono, after AIR and MESH).
    std::array<talven::FollowerState, numModSlots> followers {};
    float followInput = 0.0f;
    // One bit per slot: its follower ran since the voice's last restart of
    // the modulation state. A follower whose bit is clear still holds its
    // restart state.
    uint16_t followersRun = 0;
    static_assert (numModSlots <= 16, "a bit per slot in followersRun");
    std::array<juce::Random, numModSlots> slotRandom {};
    juce::Random random;            // the voice's own generator

    //==========================================================================
    // Band delay layer and per-voice effects
    FenkBandDelayLayer bandDelay;
    fenkfx::Saturate fxSaturate;
    fenkfx::Grind fxGrind;
    fenkfx::Chorus fxChorus;
    fenkfx::Delay fxDelay;
    // SATURATE, GRIND, CHORUS: the copy was reset in the effect's present
    // fully-off stretch (cleared whenever the effect is not fully off).
    std::array<bool, 3> effectOffReset {};
    // One bit per effect type (fenkfx::typeSaturate .. typeDelay): the copy
    // ran since its last reset. A copy whose bit is clear still holds its
    // reset state.
    uint8_t effectsRun = 0;
    // Resets the four per-voice effects' running state (settings untouched).
    void resetEffects() noexcept;

    //==========================================================================
    // Effect output
    std::vector<float> effectLeft, effectRight; // max (64, block size) samples
};
