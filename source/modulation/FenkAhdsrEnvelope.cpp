#include "modulation/FenkAhdsrEnvelope.h"

#include <algorithm>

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

float AhdsrEnvelope::next (const AhdsrParams& params, double sampleRate) noexcept
{
    if (params.timeScale > 1.0f)
    {
        if (hiRes == 0)
        {
            progressHi = progress;
            stageTimeHi = stageTime;
            holdLeftHi = holdLeft;
            hiRes = 1;
        }
        const double dt = 1.0 / std::max (sampleRate, 1.0);
        const float out = step<double> (params, dt, (double) params.timeScale, progressHi, stageTimeHi, holdLeftHi);
        // Either step can continue the other.
        progress = (float) progressHi;
        stageTime = (float) stageTimeHi;
        holdLeft = (float) holdLeftHi;
        return out;
    }

    if (hiRes != 0)
    {
        progress = (float) progressHi;
        holdLeft = (float) holdLeftHi;
        stageTime = (float) stageTimeHi;
        hiRes = 0;
    }
    // The 32-bit step does not apply the time scale (it is 1 or below here).
    const float dt = 1.0f / (float) std::max (sampleRate, 1.0);
    return step<float> (params, dt, 1.0f, progress, stageTime, holdLeft);
}

template <typename Real>
float AhdsrEnvelope::step (const AhdsrParams& p, Real dt, Real timeScale, Real& progressLive, Real& stageTimeLive,
                           Real& holdLeftLive) noexcept
{
    stageTimeLive += dt;
    const float k = (float) std::min<Real> (Real (200) * dt, Real (1));

    // One stage's progress step; a time of 0 or less finishes it in one sample.
    auto advance = [&] (float stageSeconds) noexcept
    {
        const Real t = (Real) stageSeconds * timeScale;
        progressLive += t > Real (0) ? dt / t : Real (1);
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
            const float position = advance (p.attack);
            level = evalSegmentShape (p.attackShape, p.attackCurve, startLevel, 1.0f, position);
            if (position >= 1.0f)
            {
                level = 1.0f;
                startLevel = 1.0f;
                if (p.hold > 0.0f)
                {
                    changeStage (holdStage);
                    holdLeftLive = (Real) p.hold * timeScale;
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
            const float position = advance (p.decay);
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
            const float position = advance (p.release);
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
