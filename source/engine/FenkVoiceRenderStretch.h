#pragma once

// The per-stretch records the voice render shares between its voice loop
// (FenkVoiceRender.cpp) and its filter runs (FenkVoiceFilterRuns.cpp).
#include "engine/FenkVoiceRender.h"

#include <algorithm>
#include <cmath>

namespace fenkrender
{
// A set's axis parameters as the voices read them: the set's centre plus the
// global modulation of the axis target, from the block's per-sample sum where
// it has one, else moving from the last block's offset to this block's across
// the block; 0..1.
struct AxisRead
{
    bool on = false; // the set's frames or banks follow an axis
    float centre[2] {}, from[2] {}, to[2] {};
    const float* sums[2] {};
    float scale[2] { 1.0f, 1.0f };

    void bind (const FenkTableSet* set, const FenkRenderSettings& s) noexcept
    {
        on = set != nullptr && set->kind != 0;
        if (! on)
            return;
        const int params[2] = { set->axis1Param, set->axis2Param }, engines[2] = { set->axis1Engine, set->axis2Engine };
        const float centres[2] = { set->axis1Center, set->axis2Center };
        for (int a = 0; a < 2; ++a)
        {
            centre[a] = std::isfinite (centres[a]) ? centres[a] : 0.0f;
            const int k = 2 * params[a] + engines[a];
            const bool known = params[a] >= 0 && engines[a] >= 0 && engines[a] <= 1 && k < FenkRenderSettings::numAxisTargets;
            from[a] = known ? s.axisFrom[k] : 0.0f;
            to[a] = known ? s.axisTo[k] : 0.0f;
            sums[a] = nullptr;
            for (int m = 0; m < 2 && known; ++m)
                if (s.axisSums[m] != nullptr && s.axisSumTarget[m] == 32 + k)
                {
                    sums[a] = s.axisSums[m];
                    scale[a] = s.axisSumScale[m];
                }
        }
    }
    // At block sample n, block fraction f (0..1).
    float at (int axis, int n, float f) const noexcept
    {
        const float offset = sums[axis] != nullptr ? sums[axis][n] * scale[axis] : from[axis] + (to[axis] - from[axis]) * f;
        return std::clamp (centre[axis] + offset, 0.0f, 1.0f);
    }
};
} // namespace fenkrender

// Every sample of a stretch sees the same sets, filter settings and BODY
// coefficients; the per-sample values are held here so that each voice can
// run through the whole stretch on its own, its state in registers.
struct FenkVoiceRender::Stretch
{
    static constexpr int maxLength = 64;

    int length = 0;
    bool hasCurrent = false, hasPrevious = false, anyStereo = false;
    bool releasePrevious = false; // the crossfade ended in the stretch's last sample
    bool applySettings = false;   // the type fade reached 0 in the last sample

    fenkwave::FrameSelection selL[maxLength], selR[maxLength], prevL[maxLength], prevR[maxLength];
    float blur[maxLength];
    bool stereo[maxLength];
    float cutoff1[maxLength], res1[maxLength], amount1[maxLength], key1[maxLength];
    float cutoff2[maxLength], res2[maxLength], amount2[maxLength], key2[maxLength];
    float w1[maxLength], w2[maxLength], section[maxLength];
    float bodyMix[maxLength];
    bool bodyOn[maxLength];
    double pitchRatio[maxLength];
    float semitones[maxLength];
    float crossfade[maxLength], typeFade[maxLength];
    float pos[maxLength];               // the morph position (before spread)
    // The axis parameters of the current (0) and previous (1) set at each
    // sample, for sets with axes (AxisRead::on).
    fenkrender::AxisRead axes[2];
    float axisValues[2][2][maxLength];
    float spread[maxLength];            // posspread
    int callOffset = 0;                 // the stretch's first sample, counted from the call's start
    int blockOffset = 0;                // ... and from the block's start
    float panA[maxLength], panB[maxLength]; // while per-sample panning runs

    float sumL[maxLength], sumR[maxLength];
    FenkVoiceLayers::Stretch layers;

    // The oscillator reads' plans of selL, selR, prevL and prevR, shared by
    // every voice (set by render).
    fenkwave::RunPlan planL, planR, planPrevL, planPrevR;
    bool sectionFull = false; // the section weight is 1 throughout (set by filtersPassThrough)
};


struct FenkVoiceRender::VoiceRun
{
    static constexpr int maxLength = Stretch::maxLength;
    int length = 0; // samples the voice sounds in the stretch
    float voiceGain[maxLength], envLevel[maxLength], env2Level[maxLength], panL[maxLength], panR[maxLength];
    // envLevel holds one value through the stretch (a settled sustain): only
    // its first sample is filled, and envAt reads it for every sample.
    bool envHeld = false;
    float envAt (int i) const noexcept { return envLevel[envHeld ? 0 : i]; }
    // Filter 2's envelope levels are filled only where filter 2 runs (only
    // it reads them); env2At reads 0 elsewhere.
    bool env2Filled = false;
    float env2At (int i) const noexcept { return env2Filled ? env2Level[i] : 0.0f; }
    // Where the amplifier's gain and both pan gains hold one value each
    // through the stretch: those values, and voiceGain, panL and panR are
    // left unfilled.
    bool ampHeld = false;
    float heldGain = 0.0f, heldPanL = 0.0f, heldPanR = 0.0f;
    double phases[maxLength];
    // Set by stepGroupPhases for this stretch: phases holds every sample's
    // phase already, phaseEnd the phase after the stretch's last sample.
    bool phasesReady = false;
    double phaseEnd = 0.0;
    // filterAndSum's filtered samples, for the amplifier after the filters.
    float wetL[maxLength], wetR[maxLength];
    float outL[maxLength], outR[maxLength];
    FenkVoiceLayers::Run layers;
    // While an effect runs inside the voices: the voice's effect buffers at
    // the stretch's first sample, which take its output instead of the sums.
    float* effectL = nullptr;
    float* effectR = nullptr;
    // The filters' normalised cutoff, resonance and envelope amount: the
    // stretch's, or the voice's own with its per-voice modulation.
    const float* cutoff1 = nullptr;
    const float* amount1 = nullptr;
    const float* res1 = nullptr;
    const float* cutoff2 = nullptr;
    const float* res2 = nullptr;
    const float* amount2 = nullptr;
    float ownCutoff1[maxLength], ownAmount1[maxLength], ownRes1[maxLength];
    float ownCutoff2[maxLength], ownRes2[maxLength], ownAmount2[maxLength];
    // Those of filter 0 (filter 1) or 1 (filter 2), and its envelope's level at sample i.
    const float* cutoffOf (int filter) const noexcept { return filter == 0 ? cutoff1 : cutoff2; }
    const float* amountOf (int filter) const noexcept { return filter == 0 ? amount1 : amount2; }
    const float* resonanceOf (int filter) const noexcept { return filter == 0 ? res1 : res2; }
    float envOf (int filter, int i) const noexcept { return filter == 0 ? envAt (i) : env2At (i); }
    // With the block's filter-ramp flag, per filter: the ramped normalised
    // cutoff, cutoff Hz and prewarp (prewarp only when the type takes one).
    bool ramped = false;
    bool rampPrewarp[2] = { false, false };
    // The three rows hold one value through the stretch: only their first
    // sample is filled, and rampAt reads it for every sample.
    bool rampHolds[2] = { false, false };
    float rampCutoff[2][maxLength], rampHz[2][maxLength], rampG[2][maxLength];
    int rampAt (int filter, int i) const noexcept { return rampHolds[filter] ? 0 : i; }
    // The voice's own RESO set-up sums of filter 1 and 2 (inharmonicity,
    // damping, position, excitation, spread, mix), where they have routes.
    bool ownReso[2] = { false, false };
    float resoSums[12][maxLength];
    // Filter 1 and 2 envelopes with the voice's own settings: the attack of
    // the copy in use at each sample (the RESO strike length).
    float attack[2][maxLength];
};
