#pragma once

#include "modulation/FenkRepeatedAddition.h"
#include "modulation/FenkSegmentShape.h"

#include <cstdint>

// The curved AHDSR envelope shared by the amp, filter and FILTER 2 envelopes
// of every voice and by the ENV source of the MOD slots.
//
// Thread contract: an envelope belongs to one voice or one MOD slot and is
// advanced only by the audio thread, one sample per `next`. No allocation.

// The settings an envelope is advanced with. Filled by the caller from the
// parameters and the envelope shape settings; read-only here. Times in
// seconds, sustain 0..1, curvatures -1..1, segment types those of
// evalSegmentShape.
struct AhdsrParams
{
    enum Mode : int32_t { sustainMode = 0, oneShotMode = 1, loopMode = 2 };

    float attack = 0.003f;
    float hold = 0.0f;          // 0: no hold stage
    float decay = 0.08f;
    float sustain = 0.8f;
    float release = 0.12f;
    int32_t mode = sustainMode; // "SUSTAIN", "ONE-SHOT", "LOOP"
    int32_t attackShape = fenksegment::line;
    int32_t decayShape = fenksegment::line;
    int32_t releaseShape = fenksegment::line;
    float attackCurve = 0.0f;
    float decayCurve = 0.0f;
    float releaseCurve = 0.0f;
    // Multiplier of every stage time: 1, or 10 with the TIME x10 switch on.
    float timeScale = 1.0f;
};

// The running state of one envelope. Starts idle at level 0.
//
// Two copies of the progress fields exist: 32-bit ones used while the time
// scale is 1 (or below), and 64-bit twins used while it is above 1, where a
// stage may last 300 s and a float accumulator of 1/fs steps would stall.
// Each step hands its progress to the other, so switching TIME x10 in the
// middle of a stage keeps the progress reached so far.
struct AhdsrEnvelope
{
    enum Stage : int32_t { idle = 0, attackStage = 1, holdStage = 2, decayStage = 3, sustainStage = 4, releaseStage = 5 };

    int32_t stage = idle;
    float level = 0.0f;         // the last output, 0..1
    float holdLeft = 0.0f;      // seconds of hold still to run
    float stageTime = 0.0f;     // seconds spent in the current stage
    float startLevel = 0.0f;    // level the current stage began at
    float progress = 0.0f;      // 0..1 through the current stage
    float sustainFollow = 0.0f; // the sustain level as followed (slewed)
    double progressHi = 0.0, stageTimeHi = 0.0, holdLeftHi = 0.0;
    uint8_t hiRes = 0;          // the 64-bit twins are the live copies
    // The 32-bit stage time's last closed-form step (the sustain stage sums
    // it a run at a time).
    fenknumeric::RepeatedStep<float> stageTimeStep;

    bool isActive() const noexcept { return stage != idle; }

    // Back to idle at level 0 (a voice's envelopes before a fresh note).
    void clear() noexcept { *this = AhdsrEnvelope(); }

    // Note-on: starts the attack from the present level, never from 0.
    void gateOn() noexcept;
    // Note-off: starts the release from the present level, unless `mode` is
    // ONE-SHOT (the envelope ignores note-off) or the envelope is idle.
    void gateOff (int mode) noexcept;
    // Advances one sample at sample rate `sampleRate`; returns the new level.
    float next (const AhdsrParams& params, double sampleRate) noexcept;

    // n calls of next, the levels into out[0..n): the same values and the
    // same state after, with the per-call divisions done once.
    void nextRun (const AhdsrParams& params, double sampleRate, float* out, int n) noexcept;
    // As nextRun, but stops before a sample that finds the envelope idle (a
    // voice's amp envelope ending the voice); returns the samples advanced.
    int nextWhileActive (const AhdsrParams& params, double sampleRate, float* out, int n) noexcept;
    // Where the next n samples (n >= 1) hold one level (a sustain stage whose
    // followed level has settled, on the 32-bit steps): advances them as
    // nextRun would, without writing them, and returns true with that level
    // in `held`. Otherwise returns false and changes nothing. Lets a caller
    // fold the level into its own rows (the amplifier's gain) instead of
    // filling a row of it.
    bool nextHeldRun (const AhdsrParams& params, double sampleRate, int n, float& held) noexcept;

private:
    // The per-sample constants of a step: the time step, the sustain slew
    // factor and each timed stage's progress per sample.
    template <typename Real>
    struct Steps;

    // Note-on and note-off: a new stage from the present level, times zeroed.
    void startStageFromLevel (int32_t newStage) noexcept;
    int advance (const AhdsrParams& params, double sampleRate, float* out, int n, bool whileActive) noexcept;
    template <typename Real>
    int run (const AhdsrParams& params, const Steps<Real>& steps, Real& progressLive, Real& stageTimeLive,
             Real& holdLeftLive, float* out, int n, bool whileActive) noexcept;
    template <typename Real>
    float step (const AhdsrParams& params, const Steps<Real>& steps, Real& progressLive, Real& stageTimeLive,
                Real& holdLeftLive) noexcept;
};
