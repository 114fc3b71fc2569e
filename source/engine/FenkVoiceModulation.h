#pragma once

#include "modulation/FenkAhdsrEnvelope.h"
#include "modulation/FenkFollower.h"

#include <cstdint>

struct FenkVoice;

// The MOD slots that run per voice, as the voice render evaluates them: each
// voice's own MOD ENVs advance every sample, and the slots' per-voice values
// are summed into the voice's own targets (position, filter 1 cutoff,
// resonance and envelope amount, filter 2 cutoff, resonance and envelope
// amount, pitch, pan, level, unison detune, width and blend, AIR and MESH
// amounts).
//
// A FOLLOW slot on tap VOICE follows each voice's own signal: the voice's
// oscillator output (after AIR and MESH, before the filters) as mono. A
// sample detector (PEAK, RMS, TRANSIENT) reads the signal of the sample
// before, so the value at sample i needs the oscillator up to i - 1; a
// spectral detector (CENTROID, TONALITY, ZCR, PITCH) fills the voice's
// history, which the audio callback analyses once per block.
//
// The block's offsets of those targets already carry each per-voice slot at
// its block value (the newest voice's). A voice adds what its own value
// differs from that, times the route's weight, so the newest voice at the
// block start hears exactly the block's modulation and every other voice its
// own.
//
// Thread contract: the audio callback fills the record once per block before
// the render; the render reads it and writes only the voices. Fixed arrays.
namespace fenkvoicemod
{
constexpr int maxSlots = 12;

// The targets the render applies per voice.
enum Target : int
{
    position = 0, cutoff, filtEnv, pitch, pan, panB, voiceLevel, unisonDetune,
    resonance, f2Cutoff, f2Resonance, f2FiltEnv, air, airB, mesh, meshB, unisonWidth, unisonBlend,
    // The envelope settings (attack, decay, sustain, release of the filter,
    // amp and filter-2 envelopes): the voice rebuilds its own copy of the
    // envelope's settings from them.
    filterAttack, filterDecay, filterSustain, filterRelease,
    ampAttack, ampDecay, ampSustain, ampRelease,
    filter2Attack, filter2Decay, filter2Sustain, filter2Release,
    // FM amount, fine, feedback and phase.
    fmAmount, fmFine, fmFeedback, fmPhase,
    // RESO set-up of filter 1 then filter 2: inharmonicity, damping, strike
    // position, excitation, spread, mix.
    reso1Inharm, reso1Damp, reso1Position, reso1Excite, reso1Spread, reso1Mix,
    reso2Inharm, reso2Damp, reso2Position, reso2Excite, reso2Spread, reso2Mix,
    // FM CLEAN: only the voice's mip choice reads it.
    fmClean,
    numTargets
};
// The modulation target index of each.
constexpr int targetIds[numTargets] = { 0, 1, 3, 6, 473, 474, 568, 23, 2, 484, 485, 486, 28, 29, 478, 479, 24, 25,
                                        7, 8, 9, 10, 11, 12, 13, 14, 488, 489, 490, 491,
                                        492, 493, 495, 496,
                                        549, 550, 551, 552, 553, 554, 555, 556, 557, 558, 559, 560, 497 };
// The three envelopes whose settings a voice may modulate, in the order of
// the targets above: filter, amp, filter 2.
constexpr int numEnvelopes = 3;
constexpr Target envelopeFirstTarget[numEnvelopes] = { filterAttack, ampAttack, filter2Attack };

// Envelope settings hold their tick value at control rate; every other sum
// ramps between ticks.
constexpr bool holdsTickValue (int target) noexcept { return target >= filterAttack && target <= filter2Release; }

// Control-rate mode: per-voice slots are evaluated every tickLength samples
// and the sums ramp linearly between ticks.
constexpr int tickLength = 16;

// A route's VALUE and TIME curves as a voice applies them to its own value
// of the slot. The TIME curve's position comes from the value itself, from
// the voice's output of another per-voice slot, from the voice's time since
// its note-on, or from the processor's clocks (the curve's value there, read
// when the voice evaluates, as the render stretches move it).
struct RouteCurve
{
    enum Clock : int32_t { ownValue = 0, voiceSlot, noteTime, processor };
    const float* value = nullptr;     // VALUE curve, 512 points; null: none
    const float* time = nullptr;      // TIME curve, 512 points; null: none
    const float* timeValue = nullptr; // processor: the curve's current value
    int32_t clock = processor;
    int32_t sourceSlot = 0;           // voiceSlot: the slot (0..11)
    bool sourceBipolar = false;
    bool combine = false;             // the VALUE curve applies under the TIME curve too
    bool sync = false;                // noteTime: the cycle in beats at bpm, else periodSeconds
    double syncBeats = 4.0, periodSeconds = 2.0, bpm = 120.0;
};

// The slot value x (bipolar: -1..1) through the route's curves in voice v,
// voiceSeconds after its note-on.
float applyRouteCurve (const RouteCurve& curve, const FenkVoice& v, float x, bool bipolar, double voiceSeconds) noexcept;

// What the voice reads as the slot's per-voice value.
enum Source : int32_t
{
    envelope = 0,  // the voice's MOD ENV of the slot, advanced here every sample
    stored,        // the voice's stored slot output (per-voice MSEG, contexts)
    pachinko,      // the voice's PACHINKO loop output
    follower,      // the voice's follower of its own signal (FOLLOW, tap VOICE)
    global,        // a global slot bound per voice through its INPUT B: its source
                   // value (per block sample where the block keeps one, else the block's)
};

// A FOLLOW detector that runs sample by sample (PEAK, RMS, TRANSIENT, and
// any unknown detector, which reads as PEAK); the others are spectral.
inline bool isSampleDetector (int detector) noexcept
{
    return detector < talven::detectorCentroid || detector > talven::detectorPitch;
}

struct Slot
{
    int32_t slot = 0;
    int32_t source = envelope;
    AhdsrParams env;                 // the ENV settings of the block
    float polarityOffset = 0.0f;     // polarity stage as value = offset + scale x raw
    float polarityScale = 1.0f;
    float blockValue = 0.0f;         // the value the block's offsets carry
    // global: the slot's source value at each block sample (null: blockValue).
    const float* sourceSamples = nullptr;
    float weight[numTargets] {};     // route weight to each target (0: no route)
    bool routed = false;             // some weight is not 0
    // Routes with curves: the voice adds weight x (its value through the
    // curves - blockCurved), blockCurved being what the block's offsets carry.
    bool bipolar = false;            // the slot's output is bipolar
    bool curved[numTargets] {};
    RouteCurve curves[numTargets];
    float blockCurved[numTargets] {};
    bool anyCurve = false;

    // FOLLOW: detector, band, TUNED frequency, gain, attack and release (s)
    // and the detector coefficients of the block.
    int32_t detector = 0, band = 0;
    float bandHz = 1000.0f, gain = 1.0f, attack = 0.001f, release = 0.001f;
    talven::FollowerCoefficients coefficients;

    bool followsSamples() const noexcept { return source == follower && isSampleDetector (detector); }

    // The FUNCTION and PROC stages the voice runs on its own value, with its
    // own condition and PROC states (staged false: the value passes as it
    // is). INPUT B: the block's value (or, from a global slot whose clock runs
    // per sample, that slot's source value at each block sample:
    // inputBSamples), or the voice's output of the per-voice slot inputBSlot
    // (>= 0), or the voice's own INPUT B context (inputBVoice, which the
    // audio callback refreshes per block).
    bool staged = false;
    int32_t func = 0, outMode = 0, everyN = 1;
    float thresh = 0.0f, width = 0.0f, slew = 0.0f, probability = 1.0f;
    float inputB = 0.0f;
    const float* inputBSamples = nullptr;
    int32_t inputBSlot = -1;
    bool inputBVoice = false;
    int32_t proc1 = 0, proc2 = 0;
    float amount1 = 0.0f, amount2 = 0.0f;
};

struct Routes
{
    // Slots whose per-voice value is evaluated, in slot order.
    Slot slots[maxSlots];
    int numSlots = 0;
    // Some slot routes to the target / to any target.
    bool target[numTargets] {};
    bool any = false;
    // The entries of the slots' per-sample arrays (sourceSamples,
    // inputBSamples): the block's length.
    int blockSamples = 0;
    // Some slot follows the voices' signal (the voices keep it); one of
    // them with a sample detector; a sample follower reaches a target the
    // voice needs before its oscillator (position, pitch, unison detune),
    // (or its AIR and MESH) or an envelope setting, so one sample's signal
    // moves the next sample's oscillator or envelopes: the render then runs
    // one sample at a time.
    bool followers = false, sampleFollowers = false, followerFeedback = false;

    void clear() noexcept
    {
        numSlots = 0;
        for (auto& t : target)
            t = false;
        any = false;
        blockSamples = 0;
        followers = sampleFollowers = followerFeedback = false;
    }
    bool anyRouted (int first, int last) const noexcept
    {
        for (int t = first; t <= last; ++t)
            if (target[t])
                return true;
        return false;
    }
};

// The targets a voice uses before its followers hear it (the oscillator and
// the AIR and MESH layers).
inline bool isOscillatorTarget (int target) noexcept
{
    return target == position || target == pitch || target == unisonDetune || (target >= air && target <= meshB);
}

// The voice's running per-voice sums: the value at the last rendered sample
// and, at control rate, the step added every sample until the next tick.
struct Ramp
{
    float current[numTargets] {};
    float step[numTargets] {};
};

// Runs a voice's per-voice modulation through `length` samples (at most 64):
// every MOD ENV of the record advances one sample per sample, the slots are
// evaluated at every sample (or at ticks when controlRate is set: samples
// whose index firstIndex + i is a multiple of tickLength, and the first
// sample while the voice's snapshot is stale), and the sums of the routed
// targets are written to out[target][i]. The voice's first sample ever
// (firstIndex + i == 0) and the first tick after a stale snapshot take the
// sums directly. Targets without routes are left unwritten.
// Each evaluated slot's value in the voice is kept in the voice's
// modOutputs (INPUT B of the other slots reads it). Sample followers take no
// part here (see runSampleFollowers). blockStart: the block sample of the
// stretch's first sample (where the slots' per-sample arrays are read).
void runVoice (FenkVoice& v, const Routes& routes, double sampleRate, int64_t firstIndex, bool controlRate,
               int length, float (*out)[64], int blockStart = 0) noexcept;

// The voice's sample followers through `length` samples: the value at sample
// i comes from the signal of the sample before (signal[i - 1], the voice's
// stored signal for i = 0; a null signal reads the stored one throughout),
// becomes the slot's output in the voice, and its route weight x (value -
// block value) is added to out[target][i] of every routed target (per
// sample, also at control rate: these slots run fast). The stored signal
// moves only in feedFollowers.
void runSampleFollowers (FenkVoice& v, const Routes& routes, const float* signal, int length, double sampleRate,
                         int64_t firstIndex, float (*out)[64], int blockStart = 0) noexcept;

// After the voice's oscillator: its mono signal of the stretch feeds the
// spectral followers' histories (band-filtered), and the last sample is
// stored for the next sample's followers.
void feedFollowers (FenkVoice& v, const Routes& routes, const float* signal, int length, double sampleRate) noexcept;
} // namespace fenkvoicemod
