#pragma once

#include "fx/FenkFxParams.h"

#include <array>
#include <cstdint>

class FenkVoicePool;

// SATURATE, GRIND, CHORUS and DELAY switched to POLY run once per voice:
// while any of them does, the render writes each voice's amplified output
// into the voice's two effect buffers instead of the mix, and after the
// sample loop every voice with audio (or a running effect tail) runs its own
// copies over those buffers, in the rack's slot order, and adds the result
// into the output.
//
// The audio callback fills these settings once per block (audio thread),
// from the rack's state and the block's effect snapshot; the pointers stay
// valid until the block ends.
struct FenkVoiceEffectSettings
{
    static constexpr int numPolyTypes = 4; // fenkfx::typeSaturate .. typeDelay

    bool any = false;                      // some effect runs inside the voices this block
    std::array<bool, numPolyTypes> poly {}; // by effect type: runs inside the voices
    // The POLY types in rack slot order (at most 4 entries).
    std::array<int32_t, numPolyTypes> order { -1, -1, -1, -1 };
    int32_t count = 0;
    // Per type, the rack's MOD on-switch ramp for every block sample (0 off,
    // 1 on), or null while the effect is fully on; and whether it is off
    // through the whole block. SATURATE, GRIND and CHORUS crossfade with
    // it; DELAY scales its input by it, so that its echoes ring out.
    std::array<const float*, numPolyTypes> ramps {};
    std::array<bool, numPolyTypes> fullyOff {};
    // Per type, the voices' share of the effect for every block sample (the
    // MONO/POLY hand-over times the bypass fade; the rest runs in the rack),
    // or null while it stays 1: the output crossfades with the input by it.
    std::array<const float*, numPolyTypes> weights {};
    // Per type: the share rose from 0, the voices' copies start afresh (at
    // the block's first call, the one from sample 0).
    std::array<bool, numPolyTypes> restart {};
    const fenkfx::FxParams* params = nullptr; // the block's effect snapshot
    double bpm = 120.0;
    // Two channels of scratch (the dry copy of a crossfade), scratchLength
    // samples each; the block length at least.
    float* scratch[2] { nullptr, nullptr };
    int scratchLength = 0;
};

namespace fenkvoicefx
{
// Tail lengths after a voice's envelope ended: 0.3 s, 2 s with a POLY DELAY.
constexpr double tailSeconds = 0.3, delayTailSeconds = 2.0;
// A tail ends after the first call whose output stays below this.
constexpr float tailFloor = 1.0e-5f;
// The per-voice DELAY plays at most this long and this many taps.
constexpr double maxDelaySeconds = 0.5;
constexpr int32_t maxDelayTaps = 16;

// The scale of a keyed per-voice DELAY's time for a voice at frequency hz:
// C4 (261.63 Hz) keeps the set time.
float delayKeyRatio (double hz) noexcept;

// Start of a render call (before the sample loop): clears every voice's
// has-audio flag and zeroes the effect buffers of the active voices and of
// the voices with a running tail over count samples.
void beginCall (FenkVoicePool& pool, int count) noexcept;

// After the sample loop: runs the voices' effect chains and adds them into
// left and right from start (right null: one channel receiving (L + R) / 2);
// counts the tails down. Without any POLY effect, clears every tail.
void runPass (FenkVoicePool& pool, const FenkVoiceEffectSettings& settings, float* left, float* right,
              int start, int count, double sampleRate) noexcept;
} // namespace fenkvoicefx
