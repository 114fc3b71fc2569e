#pragma once

#include "modulation/FenkAhdsrEnvelope.h"

#include <cstdint>

struct FenkVoice;

// The MOD slots that run per voice, as the voice render evaluates them: each
// voice's own MOD ENVs advance every sample, and the slots' per-voice values
// are summed into the voice's own targets (position, filter 1 cutoff and
// envelope amount, pitch, pan, level, unison detune).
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
    position = 0, cutoff, filtEnv, pitch, pan, panB, voiceLevel, unisonDetune, numTargets
};
// The modulation target index of each.
constexpr int targetIds[numTargets] = { 0, 1, 3, 6, 473, 474, 568, 23 };

// Control-rate mode: per-voice slots are evaluated every tickLength samples
// and the sums ramp linearly between ticks.
constexpr int tickLength = 16;

// What the voice reads as the slot's per-voice value.
enum Source : int32_t
{
    envelope = 0,  // the voice's MOD ENV of the slot, advanced here every sample
    stored,        // the voice's stored slot output (per-voice MSEG, contexts)
    pachinko,      // the voice's PACHINKO loop output
};

struct Slot
{
    int32_t slot = 0;
    int32_t source = envelope;
    AhdsrParams env;                 // the ENV settings of the block
    float polarityOffset = 0.0f;     // polarity stage as value = offset + scale x raw
    float polarityScale = 1.0f;
    float blockValue = 0.0f;         // the value the block's offsets carry
    float weight[numTargets] {};     // route weight to each target (0: no route)
    bool routed = false;             // some weight is not 0
};

struct Routes
{
    // Slots whose per-voice value is evaluated, in slot order.
    Slot slots[maxSlots];
    int numSlots = 0;
    // Some slot routes to the target / to any target.
    bool target[numTargets] {};
    bool any = false;

    void clear() noexcept
    {
        numSlots = 0;
        for (auto& t : target)
            t = false;
        any = false;
    }
};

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
void runVoice (FenkVoice& v, const Routes& routes, double sampleRate, int64_t firstIndex, bool controlRate,
               int length, float (*out)[64]) noexcept;
} // namespace fenkvoicemod
