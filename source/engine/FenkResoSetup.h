#pragma once

#include "engine/FenkResoBank.h"

struct FenkVoice;

// The per-voice set-up of a RESO filter: the voice's pitch, key tracking,
// cutoff and the block's RESO values make the bank's set-up record; a strike
// armed at note-on fires on the first set-up. Audio thread; no allocation.

// The per-voice modulation sums of one filter's six RESO targets.
struct FenkResoVoiceSums
{
    float inharm = 0.0f, damp = 0.0f, position = 0.0f, excite = 0.0f, spread = 0.0f, mix = 0.0f;
};

struct FenkResoSetupInput
{
    int filter = 0;                  // 0 filter 1, 1 filter 2
    int material = 0;                // the filter configuration's variant
    float resonance = 0.0f;          // the filter's per-voice resonance 0..1
    float normalisedCutoff = 1.0f;   // after the filter envelope, 0..1
    float keytrack = 0.0f;           // 0 the bank stays at the anchor note, 1 it follows the voice
    float anchor = 60.0f;            // MIDI note at which key tracking is neutral
    double frequency = 440.0;        // the voice's frequency (pitch ratio and bend applied), Hz
    float envAttack = 0.0f;          // the filter envelope's attack, s (strike length)
    bool stereo = false;             // the voice renders two channels (spread applies)
    bool controlRate = false;        // coefficients ramp over 32 samples instead of 8
    double sampleRate = 48000.0;
    FenkResoBlockValues block;
    FenkResoVoiceSums sums;
};

namespace fenkreso
{
constexpr int refreshInterval = 8, controlRateRefreshInterval = 32;

// Builds the set-up record of one filter from the input (the voice gives
// the seed), refreshes the bank's coefficients and fires a pending strike on
// both of the filter's channels.
FenkResoParams makeResoParams (const FenkVoice& v, const FenkResoSetupInput& in) noexcept;
void setupResoFilter (FenkVoice& v, const FenkResoSetupInput& in) noexcept;

// Per voice sample while a filter of the voice runs as RESO: true when the
// set-up is due (the first sample after note-on, then every 8 samples, or
// 32 in control-rate mode).
inline bool resoRefreshDue (int32_t& countdown, bool controlRate) noexcept
{
    if (--countdown > 0)
        return false;
    countdown = controlRate ? controlRateRefreshInterval : refreshInterval;
    return true;
}
} // namespace fenkreso
