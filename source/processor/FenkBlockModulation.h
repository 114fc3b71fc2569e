#pragma once

#include "processor/FenkModTargetRanges.h"

#include <cstdint>

// The modulation targets the per-block engine and effect settings read,
// by their index in the modulation target table.
namespace fenkblocktarget
{
enum : int
{
    position = 0, cutoff = 1, resonance = 2, filtEnv = 3, gain = 4, glideTime = 5, pitch = 6,
    filterAttack = 7, ampAttack = 11,          // 7..10 filter envelope, 11..14 amp envelope (A, D, S, R)
    bodyMix = 15, bodyQ = 16, bodyFreq1 = 17, bodyGain1 = 18, // frequency k at 15 + 2k, gain k at 16 + 2k
    uniDetune = 23, uniWidth = 24, uniBlend = 25, posSpread = 26, keytrack = 27,
    air = 28, airB = 29, airColor = 30, airColorB = 31,
    morphBlur = 428,
    playHarmAmount = 471, playHarmWidth = 472,
    pan = 473, panB = 474,
    mesh = 478, meshB = 479,
    f2Cutoff = 484, f2Resonance = 485, f2FiltEnv = 486, f2Keytrack = 487, f2Attack = 488, // 488..491 A, D, S, R
    fmAmount = 492, fmFine = 493, fmFixed = 494, fmFeedback = 495, fmPhase = 496, fmClean = 497,
    fxSatOn = 506,                             // 506..511 SATURATE .. SMEAR
    fxChorusSyncMult = 561,                    // 561..563 CHORUS, DELAY, SMEAR
    f2On = 512, engineMode = 513,
    resoInharm = 549,                          // filter j's bank: 549 + 6j .. 554 + 6j
    fxRezOn = 564,
    resoGain = 566,                            // 566 + j
    voiceLevel = 568,
    count = 569
};

// The targets the voice render can sum per sample from the global MOD slots,
// in the order of the global weight rows: position, cutoff, resonance,
// filtenv, then pitch, gain, pan, pan_b, f2_cutoff, f2_resonance, f2_filtenv.
constexpr int numSampleRows = 11;
constexpr int sampleRowTarget[numSampleRows] = { 0, 1, 2, 3, 6, 4, 473, 474, 484, 485, 486 };
} // namespace fenkblocktarget

// What the block-rate modulation hands the per-block settings: each target's
// offset for this block, whether some route reaches it, and the per-voice and
// per-sample use flags the settings depend on.
//
// This is the one place where modulation enters the block's settings; the
// block modulation (FenkBlockModulator) fills it each block. An empty record
// (null arrays) reads every offset as 0: every setting is its parameter's
// (curved) value.
//
// Audio thread; the arrays are owned by the caller and live through the block.
struct FenkBlockModulation
{
    const float* offsets = nullptr;   // fenkblocktarget::count offsets, or null: all 0
    const bool* modulated = nullptr;  // per target: an active route reaches it, or null: none
    // False: every offset is +0 and no target is modulated (no route or pad
    // touched one this block), so a walk over the targets finds nothing.
    bool mayHaveOffsets = true;

    // Per-voice routes (the voices add their own contributions).
    bool perVoiceAir = false, perVoiceMesh = false, perVoicePan = false, perVoicePitch = false;
    bool perVoiceFm = false, perVoiceFmAmount = false, perVoiceFmClean = false;
    bool perVoiceFilterEnv = false, perVoiceAmpEnv = false, perVoiceFilter2Env = false;
    // Depth totals of the per-voice routes of "fm_amount" and "fm_clean".
    float fmAmountVoiceDepth = 0.0f, fmCleanVoiceDepth = 0.0f;
    // The semitones "pitch" modulation may swing this block: the global
    // slots' route weights and the per-voice routes' depths (both |w|).
    float pitchGlobalDepth = 0.0f, pitchVoiceDepth = 0.0f;
    // "pan" / "pan_b" are modulated per sample.
    bool panPerSample = false, panBPerSample = false;
    // A wavetable target (32..69) is modulated: the tables need rebuilding.
    bool wavetableModulated = false;
    // Bit r: the target of sample row r is summed per sample by the voice
    // render this block; its block value then leaves the offset out (add and
    // range give the curved value). pitchSampleSwing: the semitones that sum
    // may reach (weights and the rest of the offset, either block's).
    std::uint32_t sampleRows = 0;
    float pitchSampleSwing = 0.0f;

    bool isSampleTarget (int target) const noexcept
    {
        if (sampleRows == 0)
            return false;
        for (int r = 0; r < fenkblocktarget::numSampleRows; ++r)
            if (fenkblocktarget::sampleRowTarget[r] == target)
                return (sampleRows >> r & 1u) != 0;
        return false;
    }

    float offset (int target) const noexcept
    {
        return offsets != nullptr && (unsigned) target < (unsigned) fenkblocktarget::count ? offsets[target] : 0.0f;
    }
    bool isModulated (int target) const noexcept
    {
        return modulated != nullptr && (unsigned) target < (unsigned) fenkblocktarget::count && modulated[target];
    }

    // The targets' ranges and response curves; null: offsets are simply added.
    const FenkModTargetRanges* ranges = nullptr;

    // The block value of a parameter from its curved value. add: the offset
    // added in the parameter's own units; range: the offset taken across the
    // parameter's range (in normalised units for a skewed range). A target
    // whose response curve carries its modulation (MOD THROUGH CURVE) takes
    // the offset before the curve in both. An offset of 0 leaves the value.
    float add (int target, float curved) const noexcept
    {
        const float o = offset (target);
        if (o == 0.0f || isSampleTarget (target))
            return curved;
        return ranges != nullptr ? ranges->applyModOrAdd (target, curved, o) : curved + o;
    }
    float range (int target, float curved) const noexcept
    {
        const float o = offset (target);
        if (o == 0.0f || isSampleTarget (target))
            return curved;
        return ranges != nullptr ? ranges->applyModulation (target, curved, o) : curved + o;
    }
};
