#include "engine/FenkVoiceLayers.h"
#include "engine/FenkVoiceRender.h"

#include <algorithm>

namespace
{
// 0..1, a non-finite value counting as 0.
float clamp01 (float x) noexcept { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }
double finiteOr (double x, double fallback) noexcept { return std::isfinite (x) ? x : fallback; }

// FM FIXED 0..1 to 10^(4x) Hz; 0 means the modulator follows the note.
double fixedFrequency (float fixed) noexcept { return fixed > 0.0f ? std::pow (10.0, 4.0 * fixed) : 0.0; }
} // namespace

void FenkVoiceLayers::prepare (double sampleRate) noexcept
{
    rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 44100.0;
    airCoefficient = fenkair::lowpassCoefficient (rate);
    peakSmoothing = fenkpeak::smoothingCoefficient (rate);
    FenkBandDelayLayer::prepare (bandDelay, rate);
}

void FenkVoiceLayers::beginRender (FenkVoicePool& pool, const FenkRenderSettings& s) const noexcept
{
    if (s.meshActive && s.airActive)
        return;
    for (int i = 0; i < pool.count(); ++i)
        if (pool[i].isActive())
            pool[i].bandDelay.markIdle();
}

fenkwave::FmMipInput FenkVoiceLayers::fmMipInput (const FenkRenderSettings& s) noexcept
{
    fenkwave::FmMipInput fm;
    fm.active = s.fmActive;
    fm.selfSource = s.fmSelf;
    fm.mode = s.fmMode;
    fm.fixedHz = finiteOr (s.fmFixedHz, 0.0);
    fm.ratio = finiteOr (s.fmRatio, 1.0);
    fm.fineRatio = finiteOr (s.fmFineRatio, 1.0);
    fm.index = finiteOr (s.fmDepth, 0.0);
    fm.clean = clamp01 (s.fmClean);
    return fm;
}

void FenkVoiceLayers::beginStretch (Stretch& g, const FenkRenderSettings& s) const noexcept
{
    g.fm = s.fmActive;
    g.fmSelf = s.fmSelf;
    g.fmMode = std::clamp (s.fmMode, 0, 2);
    g.fmFeedbackSmooth = s.fmFeedbackSmooth;
    g.fmRatio = finiteOr (s.fmRatio, 1.0);
    g.air = s.airActive;
    g.mesh = s.airActive && s.meshActive;
    g.harmonic = s.harmonicActive;
    g.peak.harmonic = (float) s.harmonicStep;
    g.peak.amount = clamp01 (s.harmonicAmount);
    g.peak.q = (float) finiteOr (s.harmonicWidth, 21.0);
    g.peak.sampleRate = rate;
    g.peak.smoothing = peakSmoothing;
}

void FenkVoiceLayers::sample (Stretch& g, FenkRenderSettings& s, int i, float position) const noexcept
{
    if (g.fm)
    {
        const float amount = clamp01 (s.fmAmount.getNextValue());
        g.fmAmount[i] = amount;
        g.fmIndex[i] = fenkfm::indexForAmount (amount);
        g.fmFeedback[i] = clamp01 (s.fmFeedback.getNextValue());
        g.fmOffset[i] = clamp01 (s.fmPhase.getNextValue());
        const float fine = 200.0f * clamp01 ((s.fmFine.getNextValue() + 100.0f) / 200.0f) - 100.0f;
        g.fmFineRatio[i] = s.fmFine.isSmoothing() ? std::exp2 ((double) fine / 1200.0) : finiteOr (s.fmFineRatio, 1.0);
        const float fixed = clamp01 (s.fmFixed.getNextValue());
        g.fmFixedHz[i] = s.fmFixed.isSmoothing() ? fixedFrequency (fixed) : finiteOr (s.fmFixedHz, 0.0);
    }
    if (g.air)
    {
        const float a = clamp01 (s.air.getNextValue()), b = clamp01 (s.airB.getNextValue());
        const float ca = clamp01 (s.airColor.getNextValue()), cb = clamp01 (s.airColorB.getNextValue());
        g.airAmount[i] = fenkair::morph (a, b, position);
        g.airColour[i] = fenkair::morph (ca, cb, position);
        if (g.mesh)
        {
            const float ma = clamp01 (s.mesh.getNextValue()), mb = clamp01 (s.meshB.getNextValue());
            g.meshAmount[i] = fenkair::morph (ma, mb, position);
        }
    }
}

void FenkVoiceLayers::beforeOscillator (FenkVoice& v, const Stretch& g, const double* pitchRatio, int recorded, int length,
                                        const FenkTableSet* set, const fenkwave::FrameSelection* sel, const float* blur,
                                        double* phases, Run& run) const noexcept
{
    if (! (g.fm || g.mesh || g.harmonic))
        return; // nothing below reads the carrier's values
    for (int i = recorded; i < length; ++i)
    {
        run.carrierIncrement[i] = v.phaseIncrement;
        run.frequency[i] = v.currentFrequency;
    }
    for (int i = 0; i < length; ++i)
        run.carrierIncrement[i] *= pitchRatio[i] * v.bendRatio;
    if (g.fm)
        for (int i = 0; i < length; ++i)
            phases[i] = fmStep (v, g, i, run.carrierIncrement[i], phases[i], set, sel[i], blur[i], run);
}

double FenkVoiceLayers::fmStep (FenkVoice& v, const Stretch& g, int i, double carrierIncrement, double phase,
                                const FenkTableSet* set, const fenkwave::FrameSelection& sel, float blur, Run& run) const noexcept
{
    const double increment = fenkfm::modulatorIncrement (g.fmFixedHz[i], g.fmFineRatio[i], rate, carrierIncrement, g.fmRatio);
    float y;
    if (g.fmSelf)
    {
        y = fenkfm::nextModulator (v.fmPhase, v.fmHistory, v.fmHistoryPrevious, g.fmOffset[i], g.fmFeedback[i],
                                   g.fmFeedbackSmooth, increment, [&] (double m) noexcept
                                   {
                                       if (set == nullptr || set->banks.empty())
                                           return 0.0f;
                                       const float x = fenkwave::readVoiceSample (blur, *set, sel, v.modulatorMip,
                                                                                  fenkfm::selfTableIndex (m));
                                       return std::clamp (x, -1.0f, 1.0f);
                                   });
    }
    else
    {
        y = fenkfm::nextModulator (v.fmPhase, v.fmHistory, v.fmHistoryPrevious, g.fmOffset[i], g.fmFeedback[i],
                                   g.fmFeedbackSmooth, increment, fenkfm::sine);
    }

    if (g.fmMode == fenkfm::pm)
    {
        run.fmFactor[i] = 1.0f;
        return fenkfm::modulatedIndex (phase, y, g.fmIndex[i]);
    }
    run.fmFactor[i] = fenkfm::outputFactor (g.fmMode, y, g.fmAmount[i]);
    return phase;
}

float FenkVoiceLayers::meshSample (FenkVoice& v, const Stretch& g, int i, const Run& run, const FenkTableSet* set,
                                   const fenkwave::FrameSelection& sel, float noise, float oscillator) const noexcept
{
    auto& layer = v.bandDelay;
    const float amount = g.meshAmount[i];
    if (! (amount > 0.0001f))
    {
        layer.markIdle();
        return noise;
    }

    const double period = 2048.0 / std::max (run.carrierIncrement[i], 1.0e-9);
    if (--layer.refreshCountdown <= 0 || layer.resetPending)
    {
        static constexpr float flat[fenktable::numBands] {};
        const float* bandsA = flat;
        const float* bandsB = flat;
        float level = 0.0f, crest = 1.0f;
        if (set != nullptr && ! set->banks.empty())
        {
            // The first bank of the selection, the two frames around the position.
            const auto& bank = set->banks[(size_t) std::clamp (sel.bank0, 0, (int) set->banks.size() - 1)];
            const int f0 = std::clamp (sel.frame0, 0, fenktable::numFrames - 1);
            const int f1 = std::clamp (sel.frame1, 0, fenktable::numFrames - 1);
            bandsA = bank.bandLevels (f0);
            bandsB = bank.bandLevels (f1);
            level = bank.frameLevel (f0) + (bank.frameLevel (f1) - bank.frameLevel (f0)) * sel.frameFrac;
            crest = bank.frameCrest (f0) + (bank.frameCrest (f1) - bank.frameCrest (f0)) * sel.frameFrac;
        }
        layer.setup (bandDelay, amount, g.airColour[i], (float) (rate / period), bandsA, bandsB, sel.frameFrac, level,
                     crest, (float) period);
    }
    return layer.process (bandDelay, noise, oscillator, (float) period);
}

void FenkVoiceLayers::afterOscillator (FenkVoice& v, const Stretch& g, const Run& run, const FenkTableSet* set,
                                       const fenkwave::FrameSelection* sel, const bool* stereo, float* left,
                                       float* right, int length) const noexcept
{
    if (g.fm && g.fmMode != fenkfm::pm)
        for (int i = 0; i < length; ++i)
        {
            left[i] *= run.fmFactor[i];
            right[i] *= run.fmFactor[i];
        }

    if (g.air)
    {
        for (int i = 0; i < length; ++i)
        {
            float noise = fenkair::colour (fenkair::white (v.random), v.airLowpass, airCoefficient, g.airColour[i]);
            if (g.mesh)
                noise = meshSample (v, g, i, run, set, sel[i], noise, 0.5f * (left[i] + right[i]));
            const float air = noise * g.airAmount[i];
            left[i] += air;
            right[i] += air;
        }
    }

    if (g.harmonic && v.playedByPlay)
    {
        for (int i = 0; i < length; ++i)
        {
            if (! fenkpeak::advance (v.harmonicPeak, run.frequency[i], g.peak))
                continue;
            left[i] = fenkpeak::process (v.harmonicPeak, 0, left[i]);
            right[i] = stereo[i] ? fenkpeak::process (v.harmonicPeak, 1, right[i]) : left[i];
        }
    }
}
