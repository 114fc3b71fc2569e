#include "modulation/FenkAhdsrEnvelope.h"
#include "modulation/FenkRepeatedAddition.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

void AhdsrEnvelope::startStageFromLevel (int32_t newStage) noexcept
{
    stage = newStage;
    startLevel = level;
    stageTime = 0.0f;
    progress = 0.0f;
    progressHi = 0.0;
    stageTimeHi = 0.0;
}

void AhdsrEnvelope::gateOn() noexcept
{
    startStageFromLevel (attackStage);
}

void AhdsrEnvelope::gateOff (int mode) noexcept
{
    if (mode == AhdsrParams::oneShotMode || stage == idle)
        return;
    startStageFromLevel (releaseStage);
}


template <typename Real>
struct AhdsrEnvelope::Steps
{
    Real dt;
    float k;                        // sustain slew per sample
    Real attack, decay, release;    // progress per sample of each stage
    Real hold;                      // the hold stage's time, scaled

    // stage: the only stage the run can advance (the others' steps are left
    // unset), or -1 for all.
    Steps (const AhdsrParams& p, Real dtIn, Real timeScale, int32_t stage) noexcept
        : dt (dtIn), k (sustainSlew (dtIn)), attack (0), decay (0), release (0),
          hold ((Real) p.hold * timeScale)
    {
        if (stage < 0 || stage == attackStage)
            attack = stageStep (p.attack, timeScale);
        if (stage < 0 || stage == decayStage)
            decay = stageStep (p.decay, timeScale);
        if (stage < 0 || stage == releaseStage)
            release = stageStep (p.release, timeScale);
    }

    // The sustain level's slew per sample for a time step of dt.
    static float sustainSlew (Real dtIn) noexcept { return (float) std::min<Real> (Real (200) * dtIn, Real (1)); }

    // A stage time of 0 or less finishes the stage in one sample.
    Real stageStep (float stageSeconds, Real timeScale) const noexcept
    {
        const Real t = (Real) stageSeconds * timeScale;
        return t > Real (0) ? dt / t : Real (1);
    }
};

float AhdsrEnvelope::next (const AhdsrParams& params, double sampleRate) noexcept
{
    float out = 0.0f;
    advance (params, sampleRate, &out, 1, false);
    return out;
}

void AhdsrEnvelope::nextRun (const AhdsrParams& params, double sampleRate, float* out, int n) noexcept
{
    advance (params, sampleRate, out, n, false);
}

int AhdsrEnvelope::nextWhileActive (const AhdsrParams& params, double sampleRate, float* out, int n) noexcept
{
    return advance (params, sampleRate, out, n, true);
}

bool AhdsrEnvelope::nextHeldRun (const AhdsrParams& params, double sampleRate, int n, float& held) noexcept
{
    // run<float>'s sustain loop where its first step already leaves the
    // followed level's bits unchanged: that step, then the fill and the
    // stage time's sum of the rest (n additions of the time step in all).
    if (n <= 0 || stage != sustainStage || hiRes != 0 || params.timeScale > 1.0f)
        return false;
    // Steps<float>'s time step and sustain slew.
    const float dt = 1.0f / (float) std::max (sampleRate, 1.0);
    const float k = Steps<float>::sustainSlew (dt);
    const float next = sustainFollow + k * (params.sustain - sustainFollow);
    if (std::memcmp (&next, &sustainFollow, sizeof (float)) != 0)
        return false;
    stageTime = fenknumeric::addRepeatedly (stageTime, dt, n, stageTimeStep);
    sustainFollow = next;
    level = next;
    startLevel = next;
    held = next;
    return true;
}

int AhdsrEnvelope::advance (const AhdsrParams& params, double sampleRate, float* out, int n, bool whileActive) noexcept
{
    if (n <= 0)
        return 0;
    // One sample advances the present stage only; a run that starts in the
    // sustain or idle stage stays there (only gateOn / gateOff leave them),
    // so no timed stage's step is needed.
    const int32_t only = (n == 1 || stage == sustainStage || stage == idle) ? stage : -1;
    if (params.timeScale > 1.0f)
    {
        if (hiRes == 0)
        {
            progressHi = progress;
            stageTimeHi = stageTime;
            holdLeftHi = holdLeft;
            hiRes = 1;
        }
        const Steps<double> steps (params, 1.0 / std::max (sampleRate, 1.0), (double) params.timeScale, only);
        const int done = run<double> (params, steps, progressHi, stageTimeHi, holdLeftHi, out, n, whileActive);
        // Either step can continue the other.
        progress = (float) progressHi;
        stageTime = (float) stageTimeHi;
        holdLeft = (float) holdLeftHi;
        return done;
    }

    if (hiRes != 0)
    {
        progress = (float) progressHi;
        holdLeft = (float) holdLeftHi;
        stageTime = (float) stageTimeHi;
        hiRes = 0;
    }
    // The 32-bit step does not apply the time scale (it is 1 or below here).
    const Steps<float> steps (params, 1.0f / (float) std::max (sampleRate, 1.0), 1.0f, only);
    return run<float> (params, steps, progress, stageTime, holdLeft, out, n, whileActive);
}

template <typename Real>
int AhdsrEnvelope::run (const AhdsrParams& p, const Steps<Real>& st, Real& progressLive, Real& stageTimeLive,
                        Real& holdLeftLive, float* out, int n, bool whileActive) noexcept
{
    int i = 0;
    // A stage's curve from the present start level towards target, as step
    // runs it, until it ends or the run does: true where it ended (at
    // target, the stage's time and progress back to 0; the caller picks the
    // next stage). The running values in locals (out may not alias them).
    auto segment = [&] (Real stageStep, int32_t shape, float curve, float target) noexcept
    {
        Real time = stageTimeLive, progressed = progressLive;
        const float from = startLevel;
        float now = level;
        bool ended = false;
        for (; i < n && ! ended; ++i)
        {
            time += st.dt;
            progressed += stageStep;
            const float position = (float) std::clamp<Real> (progressed, Real (0), Real (1));
            now = evalSegmentShape (shape, curve, from, target, position);
            ended = position >= 1.0f;
            out[i] = ended ? target : now;
        }
        if (ended)
        {
            level = target;
            startLevel = target;
            stageTimeLive = Real (0);
            progressLive = Real (0);
        }
        else
        {
            level = now;
            stageTimeLive = time;
            progressLive = progressed;
        }
        return ended;
    };
    while (i < n)
    {
        if (stage == sustainStage)
        {
            // The sustain stage lasts until a note-off. Once a step leaves
            // the followed level's bits unchanged, every later step repeats
            // it: only the stage time still moves.
            bool settled = false;
            for (; i < n && ! settled; ++i)
            {
                stageTimeLive += st.dt;
                const float before = sustainFollow;
                sustainFollow += st.k * (p.sustain - sustainFollow);
                level = sustainFollow;
                startLevel = sustainFollow;
                out[i] = level;
                settled = std::memcmp (&before, &sustainFollow, sizeof (float)) == 0;
            }
            if (i < n)
            {
                std::fill (out + i, out + n, level);
                if constexpr (std::is_same_v<Real, float>)
                    stageTimeLive = fenknumeric::addRepeatedly (stageTimeLive, st.dt, n - i, stageTimeStep);
                else
                    stageTimeLive = fenknumeric::addRepeatedly (stageTimeLive, st.dt, n - i);
                i = n;
            }
            break;
        }
        if (stage == decayStage && st.decay > Real (0))
        {
            // While the followed sustain level holds (its step leaves its bits
            // unchanged, as it does from the attack on until the sustain
            // setting moves), the decay's steps need not wait for its slew.
            const float followed = sustainFollow + st.k * (p.sustain - sustainFollow);
            if (std::memcmp (&followed, &sustainFollow, sizeof (float)) == 0)
            {
                const float target = p.mode == AhdsrParams::oneShotMode ? 0.0f : sustainFollow;
                const int32_t after = p.mode == AhdsrParams::oneShotMode ? idle
                                    : (p.mode == AhdsrParams::loopMode ? attackStage : sustainStage);
                if (segment (st.decay, p.decayShape, p.decayCurve, target))
                    stage = after;
                continue;
            }
        }
        if (stage == attackStage)
        {
            // step's attack (its steps and bits).
            sustainFollow = p.sustain;
            if (segment (st.attack, p.attackShape, p.attackCurve, 1.0f))
            {
                stage = p.hold > 0.0f ? holdStage : decayStage;
                if (p.hold > 0.0f)
                    holdLeftLive = st.hold;
            }
            continue;
        }
        if (whileActive && stage == idle)
            break;
        out[i++] = step<Real> (p, st, progressLive, stageTimeLive, holdLeftLive);
    }
    return i;
}

template <typename Real>
float AhdsrEnvelope::step (const AhdsrParams& p, const Steps<Real>& st, Real& progressLive, Real& stageTimeLive,
                           Real& holdLeftLive) noexcept
{
    const Real dt = st.dt;
    const float k = st.k;
    stageTimeLive += dt;

    // One stage's progress step.
    auto advance = [&] (Real stageStep) noexcept
    {
        progressLive += stageStep;
        return (float) std::clamp<Real> (progressLive, Real (0), Real (1));
    };
    auto changeStage = [&] (int32_t newStage) noexcept
    {
        stage = newStage;
        stageTimeLive = Real (0);
        progressLive = Real (0);
    };

    switch (stage)
    {
        case attackStage:
        {
            sustainFollow = p.sustain;
            const float position = advance (st.attack);
            level = evalSegmentShape (p.attackShape, p.attackCurve, startLevel, 1.0f, position);
            if (position >= 1.0f)
            {
                level = 1.0f;
                startLevel = 1.0f;
                if (p.hold > 0.0f)
                {
                    changeStage (holdStage);
                    holdLeftLive = st.hold;
                }
                else
                {
                    changeStage (decayStage);
                }
                return 1.0f;
            }
            return level;
        }

        case holdStage:
            sustainFollow = p.sustain;
            level = 1.0f;
            holdLeftLive -= dt;
            if (holdLeftLive <= Real (0))
            {
                changeStage (decayStage);
                startLevel = 1.0f;
            }
            return 1.0f;

        case decayStage:
        {
            sustainFollow += k * (p.sustain - sustainFollow);
            const float target = p.mode == AhdsrParams::oneShotMode ? 0.0f : sustainFollow;
            const float position = advance (st.decay);
            level = evalSegmentShape (p.decayShape, p.decayCurve, startLevel, target, position);
            if (position >= 1.0f)
            {
                level = target;
                startLevel = target;
                changeStage (p.mode == AhdsrParams::oneShotMode ? idle
                                                                : (p.mode == AhdsrParams::loopMode ? attackStage : sustainStage));
                return target;
            }
            return level;
        }

        case sustainStage:
            sustainFollow += k * (p.sustain - sustainFollow);
            level = sustainFollow;
            startLevel = sustainFollow;
            return level;

        case releaseStage:
        {
            const float position = advance (st.release);
            level = evalSegmentShape (p.releaseShape, p.releaseCurve, startLevel, 0.0f, position);
            if (position >= 1.0f)
            {
                changeStage (idle);
                level = 0.0f;
                return 0.0f;
            }
            return level;
        }

        default:
            level = 0.0f;
            return 0.0f;
    }
}
