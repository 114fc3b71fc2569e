#include "processor/FenkRenderParameters.h"

#include <cmath>

void FenkRenderParameters::bind (const FenkParamCache& cache) noexcept
{
    using C = FenkParamCache;
    position = cache.get (C::position);
    posSpread = cache.get (C::posspread);
    morphBlur = cache.get (C::morphblur);
    pitch = cache.get (C::pitch);
    filterType = cache.get (C::filttype);
    slope = cache.get (C::filtslope);
    stages = cache.get (C::filtstages);
    shift = cache.get (C::filtshift);
    cutoff = cache.get (C::cutoff);
    resonance = cache.get (C::resonance);
    filtEnv = cache.get (C::filtenv);
    keytrack = cache.get (C::keytrack);
    anchor = cache.get (C::keytrack_anchor);
    bodyMix = cache.get (C::body_mix);
    bodyQ = cache.get (C::body_q);
    const C::Id fIds[] = { C::body_f1, C::body_f2, C::body_f3 };
    const C::Id gIds[] = { C::body_g1, C::body_g2, C::body_g3 };
    for (int i = 0; i < 3; ++i)
    {
        bodyF[i] = cache.get (fIds[i]);
        bodyG[i] = cache.get (gIds[i]);
    }
    ampA = cache.get (C::aattack);
    ampD = cache.get (C::adecay);
    ampS = cache.get (C::asustain);
    ampR = cache.get (C::arelease);
    fltA = cache.get (C::fattack);
    fltD = cache.get (C::fdecay);
    fltS = cache.get (C::fsustain);
    fltR = cache.get (C::frelease);
}

float FenkRenderParameters::value (const fenkcurve::CurveBank& curves, Raw raw, float fallback) const noexcept
{
    if (raw == nullptr)
        return fallback;
    const float v = curves.curvedValue (raw);
    return std::isfinite (v) ? v : fallback;
}

int FenkRenderParameters::choice (Raw raw, int fallback, int lo, int hi) noexcept
{
    if (raw == nullptr)
        return fallback;
    const float v = raw->load (std::memory_order_relaxed);
    return std::isfinite (v) ? juce::jlimit (lo, hi, (int) std::lround (v)) : fallback;
}

void FenkRenderParameters::apply (FenkRenderSettings& s, const fenkcurve::CurveBank& curves, bool snap,
                                  float pitchOffset) const noexcept
{
    auto send = [snap] (FenkRenderSettings::Ramp& ramp, float target) noexcept
    {
        if (snap)
            ramp.setCurrentAndTargetValue (target);
        else
            ramp.setTargetValue (target);
    };

    send (s.position, juce::jlimit (0.0f, 1.0f, value (curves, position, 0.5f)));
    send (s.posSpread, value (curves, posSpread, 0.0f));
    send (s.morphBlur, value (curves, morphBlur, 0.0f));
    const float semitones = value (curves, pitch, 0.0f) + (std::isfinite (pitchOffset) ? pitchOffset : 0.0f);
    send (s.pitch, juce::jlimit (-144.0f, 144.0f, semitones));

    send (s.cutoff, juce::jlimit (0.0f, 1.0f, value (curves, cutoff, 1.0f)));
    send (s.resonance, juce::jlimit (0.0f, 1.0f, value (curves, resonance, 0.0f)));
    send (s.filtEnv, juce::jlimit (-1.0f, 1.0f, value (curves, filtEnv, 0.0f)));
    send (s.keytrack, value (curves, keytrack, 0.0f));
    s.keytrackAnchor = (float) choice (anchor, 60, 0, 127);
    send (s.filter1Weight, 1.0f);
    send (s.sectionWeight, 1.0f);
    send (s.filter2Weight, 0.0f);
    s.filter2Running = false;
    s.sectionRunning = true;

    s.filter1.config.type = choice (filterType, 0, 0, 9);
    s.filter1.config.slope24 = choice (slope, 0, 0, 1);
    s.filter1.config.stages = choice (stages, 1, 0, 3);
    s.filter1.config.variant = choice (shift, 1, 0, 2);

    send (s.bodyMix, juce::jlimit (0.0f, 1.0f, value (curves, bodyMix, 0.0f)));
    s.bodyQ = value (curves, bodyQ, s.bodyQ);
    for (int i = 0; i < 3; ++i)
    {
        s.bodyFrequencies[i] = value (curves, bodyF[i], s.bodyFrequencies[i]);
        s.bodyGains[i] = value (curves, bodyG[i], s.bodyGains[i]);
    }

    auto envelope = [this, &curves] (AhdsrParams& p, Raw a, Raw d, Raw su, Raw r) noexcept
    {
        p.attack = juce::jmax (0.0f, value (curves, a, p.attack));
        p.decay = juce::jmax (0.0f, value (curves, d, p.decay));
        p.sustain = juce::jlimit (0.0f, 1.0f, value (curves, su, p.sustain));
        p.release = juce::jmax (0.0f, value (curves, r, p.release));
    };
    envelope (s.ampEnv, ampA, ampD, ampS, ampR);
    envelope (s.filterEnv, fltA, fltD, fltS, fltR);
}
