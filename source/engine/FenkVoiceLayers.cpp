/*
 * Adds FM, coloured noise with its band delay, and a harmonic peak around a voice's oscillator
 * read. A Stretch holds the values shared by the voices, a Run those of one voice. prepare comes
 * first, then beginStretch fixes the switches that sample relies on while filling the per-sample
 * arrays. For each voice beforeOscillator bends the read phases or leaves output factors, and
 * afterOscillator applies those factors and adds the other layers, reading the carrier values the
 * first call left in the Run. Modulator phase, noise and filter state live in the voice and carry
 * over between runs.
 */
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
// The voice's modulator through a run: read (m, i) is the source at m
// cycles for sample i. PM turns each phases[i] into the read index, RING
// and AM leave the phases and give the factors.
template <typename Read>
void runModulator (FenkVoice& v, const FenkVoiceLayers::Stretch& g, double rate, FenkVoiceLayers::Run& run,
                   double* phases, int length, Read&& read) noexcept
{
    // The state is advanced in locals and stored back after the loop, so the next run goes on
    // where this one ended.
    double phase = v.fmPhase, last = v.fmHistory, previous = v.fmHistoryPrevious;
    const bool pm = g.fmMode == fenkfm::pm;
    for (int i = 0; i < length; ++i)
    {
        const double increment = fenkfm::modulatorIncrement (g.fmFixedHz[i], g.fmFineRatio[i], rate,
                                                             run.carrierIncrement[i], g.fmRatio);
        const float y = fenkfm::nextModulator (phase, last, previous, g.fmOffset[i], g.fmFeedback[i], g.fmFeedbackSmooth,
                                               increment, [&read, i] (double m) noexcept { return read (m, i); });
        if (pm)
        {
            // PM acts through the phase alone, so the output factor stays neutral.
            run.fmFactor[i] = 1.0f;
            phases[i] = fenkfm::modulatedIndex (phases[i], y, g.fmIndex[i]);
        }
        else
        {
            run.fmFactor[i] = fenkfm::outputFactor (g.fmMode, y, g.fmAmount[i]);
        }
    }
    v.fmPhase = phase;
    v.fmHistory = last;
    v.fmHistoryPrevious = previous;
}
} // namespace

void FenkVoiceLayers::prepare (double sampleRate) noexcept
{
    // Comes before the coefficients, which must be derived from the checked rate: zero, negative
    // or non-finite rates become 44100.
    rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 44100.0;
    airCoefficient = fenkair::lowpassCoefficient (rate);
    peakSmoothing = fenkpeak::smoothingCoefficient (rate);
    FenkBandDelayLayer::prepare (bandDelay, rate);
}

void FenkVoiceLayers::beginRender (FenkVoicePool& pool, const FenkRenderSettings& s) const noexcept
{
    // The band delay runs only with both switches on. Otherwise the active voices' layers get the
    // same idle mark that meshRun sets on a sample without amount.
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
    // The fallbacks are neutral: 0 Hz lets the modulator follow the note, ratios of 1 leave its
    // pitch alone and an index of 0 means no depth.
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
    // MESH works on the AIR noise, so it cannot be on alone; sample fills its arrays inside the
    // AIR branch for the same reason.
    g.mesh = s.airActive && s.meshActive;
    g.harmonic = s.harmonicActive;
    g.peak.harmonic = (float) s.harmonicStep;
    g.peak.amount = clamp01 (s.harmonicAmount);
    g.peak.q = (float) finiteOr (s.harmonicWidth, 21.0);
    g.peak.sampleRate = rate;
    g.peak.smoothing = peakSmoothing;
}

// Moves the shared smoothers on by one step, so it has to run once per sample in rising order of
// i, not once per voice. Smoothers of a layer that is off are not advanced here.
void FenkVoiceLayers::sample (Stretch& g, FenkRenderSettings& s, int i) const noexcept
{
    if (g.fm)
    {
        const float amount = clamp01 (s.fmAmount.getNextValue());
        g.fmAmount[i] = amount;
        g.fmIndex[i] = fenkfm::indexForAmount (amount);
        g.fmFeedback[i] = clamp01 (s.fmFeedback.getNextValue());
        g.fmOffset[i] = clamp01 (s.fmPhase.getNextValue());
        // Maps -100..100 cents to 0..1, clamps there and maps back: 150 becomes 1.25, then 1, then
        // 100 cents.
        const float fine = 200.0f * clamp01 ((s.fmFine.getNextValue() + 100.0f) / 200.0f) - 100.0f;
        g.fmFineCents[i] = fine;
        // The power is computed only while the value moves; at rest the block's ready ratio
        // serves. 100 cents give 2^(1/12), about 1.0595.
        g.fmFineRatio[i] = s.fmFine.isSmoothing() ? std::exp2 ((double) fine / 1200.0) : finiteOr (s.fmFineRatio, 1.0);
        const float fixed = clamp01 (s.fmFixed.getNextValue());
        // The same split between moving and resting: a moving value of 0.5 gives 10^2 = 100 Hz.
        g.fmFixedHz[i] = s.fmFixed.isSmoothing() ? fixedFrequency (fixed) : finiteOr (s.fmFixedHz, 0.0);
    }
    if (g.air)
    {
        g.airA[i] = clamp01 (s.air.getNextValue());
        g.airB[i] = clamp01 (s.airB.getNextValue());
        g.colourA[i] = clamp01 (s.airColor.getNextValue());
        g.colourB[i] = clamp01 (s.airColorB.getNextValue());
        if (g.mesh)
        {
            g.meshA[i] = clamp01 (s.mesh.getNextValue());
            g.meshB[i] = clamp01 (s.meshB.getNextValue());
        }
    }
}

void FenkVoiceLayers::beforeOscillator (FenkVoice& v, const Stretch& g, const double* pitchRatio, int recorded, int length,
                                        const FenkTableSet* set, const fenkwave::FrameSelection* sel, const float* blur,
                                        double* phases, Run& run) const noexcept
{
    // Only FM, MESH and the harmonic peak of a note the PLAY sequencer
    // started read the carrier's values.
    if (! (g.fm || g.mesh || (g.harmonic && v.playedByPlay)))
        return;
    // Entries below recorded already hold the carrier's values; the rest take the voice's present
    // ones. This must precede the scaling below, which covers the whole run.
    for (int i = recorded; i < length; ++i)
    {
        run.carrierIncrement[i] = v.phaseIncrement;
        run.frequency[i] = v.currentFrequency;
    }
    // Only the increment takes modulation and bend: 20 at a ratio of 1.5 and no bend becomes 30.
    // The frequency stays as recorded, and the harmonic peak follows that one.
    for (int i = 0; i < length; ++i)
        run.carrierIncrement[i] *= pitchRatio[i] * v.bendRatio;
    if (! g.fm)
        return;
    // The whole stretch is copied, so values without a sum keep the shared ones. The copy lives in
    // one member that the next voice overwrites, so voices have to be run one after another on the
    // same object.
    if (run.fmOwn())
    {
        // The voice's own FM values: the stretch's plus its sums.
        ownFm = g;
        auto add = [&run] (int k, int i) noexcept { return run.fmSum[k] != nullptr ? run.fmSum[k][i] : 0.0f; };
        for (int i = 0; i < length; ++i)
        {
            if (run.fmSum[0] != nullptr)
            {
                ownFm.fmAmount[i] = clamp01 (g.fmAmount[i] + add (0, i));
                // Index and amount must change together: PM reads the index, RING and AM read the
                // amount.
                ownFm.fmIndex[i] = fenkfm::indexForAmount (ownFm.fmAmount[i]);
            }
            // The sum is added in cents, before the conversion to a ratio, which is why the
            // stretch keeps the cents too. 80 plus 50 is held at 100.
            if (run.fmSum[1] != nullptr)
                ownFm.fmFineRatio[i] = std::exp2 ((double) std::clamp (g.fmFineCents[i] + add (1, i), -100.0f, 100.0f) / 1200.0);
            if (run.fmSum[2] != nullptr)
                ownFm.fmFeedback[i] = clamp01 (g.fmFeedback[i] + add (2, i));
            if (run.fmSum[3] != nullptr)
                ownFm.fmOffset[i] = clamp01 (g.fmOffset[i] + add (3, i));
        }
        runFm (v, ownFm, length, set, sel, blur, phases, run);
        return;
    }
    runFm (v, g, length, set, sel, blur, phases, run);
}

void FenkVoiceLayers::runFm (FenkVoice& v, const Stretch& g, int length, const FenkTableSet* set,
                             const fenkwave::FrameSelection* sel, const float* blur, double* phases, Run& run) const noexcept
{
    // A single sample with feedback sends the whole run down the per-sample path at the end,
    // because each output then influences a later phase.
    bool feedback = false;
    for (int i = 0; i < length; ++i)
        feedback = feedback || g.fmFeedback[i] > 0.0f;
    if (! feedback)
    {
        // Without feedback the modulator's phases do not depend on its
        // outputs: all phases first, then the source over the whole run
        // (the SELF table read as one run), then PM, RING or AM.
        double m[maxLength];
        float y[maxLength];
        double phase = v.fmPhase;
        for (int i = 0; i < length; ++i)
        {
            // The offset shifts the read only and is not accumulated, so returning it to 0
            // restores the original phase relation. The sum can reach just under 2, as 0.75 + 0.5
            // = 1.25, and is not wrapped here.
            m[i] = (double) g.fmOffset[i] + phase;
            phase += fenkfm::modulatorIncrement (g.fmFixedHz[i], g.fmFineRatio[i], rate, run.carrierIncrement[i], g.fmRatio);
            if (phase >= 1.0)
                phase -= 1.0;
            // Catches what one subtraction cannot: 3.25 has become 2.25 and ends as 0.25, and
            // negative phases wrap upwards. The negated test also lets NaN in, which restarts at 0
            // instead of staying in the voice for good.
            if (! (phase >= 0.0 && phase < 1.0))
                phase = std::isfinite (phase) ? phase - std::floor (phase) : 0.0;
        }
        v.fmPhase = phase;
        if (! g.fmSelf)
        {
            for (int i = 0; i < length; ++i)
                y[i] = fenkfm::sine (m[i]);
        }
        else if (set == nullptr || set->banks.empty())
        {
            // Without a table the modulator is silent, though its phase has already moved on.
            std::fill (y, y + length, 0.0f);
        }
        else
        {
            // The cycles are turned into table positions in place, so m no longer holds phases
            // after this loop.
            for (int i = 0; i < length; ++i)
                m[i] = fenkfm::selfTableIndex (m[i]);
            fenkwave::readVoiceRun (*set, sel, blur, v.modulatorMip, m, y, length);
            // Keeps table output within the sine's range of -1..1, with non-finite samples as
            // silence.
            for (int i = 0; i < length; ++i)
                y[i] = std::isfinite (y[i]) ? std::clamp (y[i], -1.0f, 1.0f) : 0.0f;
        }
        // The last two outputs are kept although this path does not use them: a later run with
        // feedback starts from them. A run of one sample moves the older value back by one, and an
        // empty run changes nothing.
        if (length >= 2)
            v.fmHistoryPrevious = y[length - 2], v.fmHistory = y[length - 1];
        else if (length == 1)
            v.fmHistoryPrevious = v.fmHistory, v.fmHistory = y[0];

        // The phases have to be changed before the oscillator reads them. The factors are not
        // written in PM, and afterOscillator does not read them then.
        if (g.fmMode == fenkfm::pm)
            for (int i = 0; i < length; ++i)
                phases[i] = fenkfm::modulatedIndex (phases[i], y[i], g.fmIndex[i]);
        else
            for (int i = 0; i < length; ++i)
                run.fmFactor[i] = fenkfm::outputFactor (g.fmMode, y[i], g.fmAmount[i]);
        return;
    }

    // The table is read one sample at a time with that sample's own frame selection and blur,
    // since the next phase is not known until this output exists.
    if (g.fmSelf)
        runModulator (v, g, rate, run, phases, length, [&] (double m, int i) noexcept
        {
            if (set == nullptr || set->banks.empty())
                return 0.0f;
            const float x = fenkwave::readVoiceSample (blur[i], *set, sel[i], v.modulatorMip, fenkfm::selfTableIndex (m));
            return std::clamp (x, -1.0f, 1.0f);
        });
    else
        runModulator (v, g, rate, run, phases, length, [] (double m, int) noexcept { return fenkfm::sine (m); });
}

void FenkVoiceLayers::setupMesh (FenkVoice& v, float amount, float colour, const FenkTableSet* set,
                                  const fenkwave::FrameSelection& sel, float period) const noexcept
{
    // Stands in for the band levels when there is no table, giving silent bands with level 0 and
    // crest 1.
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
        // Level and crest are blended here, while the band levels go to the layer as two frames
        // plus the fraction. Levels 0.2 and 0.6 at a fraction of 0.25 give 0.3.
        level = bank.frameLevel (f0) + (bank.frameLevel (f1) - bank.frameLevel (f0)) * sel.frameFrac;
        crest = bank.frameCrest (f0) + (bank.frameCrest (f1) - bank.frameCrest (f0)) * sel.frameFrac;
    }
    // Rate over period is the played frequency: 48000 over 100 samples is 480 Hz. The period must
    // not be zero.
    v.bandDelay.setup (bandDelay, amount, colour, (float) rate / period, bandsA, bandsB, sel.frameFrac,
                       level, crest, period);
}

void FenkVoiceLayers::meshRun (FenkVoice& v, const Run& run, const FenkTableSet* set, const fenkwave::FrameSelection* sel,
                               const float* amount, const float* colour, const float* left, const float* right,
                               float* noise, int length) const noexcept
{
    auto& layer = v.bandDelay;
    float period[maxLength], mono[maxLength];
    for (int i = 0; i < length; ++i)
    {
        // The period in samples of one 2048-step table cycle: an increment of 20.48 gives 100. The
        // floor keeps a stopped or negative increment from dividing by zero or giving a negative
        // period.
        period[i] = (float) (2048.0 / std::max (run.carrierIncrement[i], 1.0e-9));
        mono[i] = 0.5f * (left[i] + right[i]);
    }

    // Stretches between two set-ups (every 32 samples, or after an idle
    // sample) run through the layer at once.
    for (int i = 0; i < length;)
    {
        // Written as a negated comparison so that a NaN amount also counts as idle.
        if (! (amount[i] > 0.0001f))
        {
            layer.markIdle(); // the plain noise passes
            ++i;
            continue;
        }
        // The countdown is lowered on every pass, even when a reset is pending. Amount, colour and
        // frame selection are taken from this sample and hold until the next set-up.
        if (--layer.refreshCountdown <= 0 || layer.resetPending)
            setupMesh (v, amount[i], colour[i], set, sel[i], period[i]);
        int end = i + 1;
        while (end < length && end - i < layer.refreshCountdown && amount[end] > 0.0001f)
            ++end;
        // One sample was already counted by the decrement above. From 32 after a set-up, a full
        // run of 32 leaves 1, and the next pass reaches 0 and sets up again.
        layer.refreshCountdown -= end - i - 1;
        layer.processRun (bandDelay, noise + i, mono + i, period + i, noise + i, end - i);
        i = end;
    }
}

void FenkVoiceLayers::afterOscillator (FenkVoice& v, const Stretch& g, const Run& run, const FenkTableSet* set,
                                       const fenkwave::FrameSelection* sel, const bool* stereo, const float* position,
                                       float* left, float* right, int length, float* followSignal) const noexcept
{
    // RING and AM scale the oscillator before any noise is added, so the noise itself is not
    // modulated.
    if (g.fm && g.fmMode != fenkfm::pm)
        for (int i = 0; i < length; ++i)
        {
            left[i] *= run.fmFactor[i];
            right[i] *= run.fmFactor[i];
        }

    // An end's value with the voice's own sum, held to 0..1.
    auto withSum = [] (const float* shared, const float* sum, int i) noexcept
    {
        return sum != nullptr ? std::clamp (shared[i] + sum[i], 0.0f, 1.0f) : shared[i];
    };
    if (g.air)
    {
        float noise[maxLength], amount[maxLength], colour[maxLength];
        for (int i = 0; i < length; ++i)
        {
            // Each end gets its own sum and clamp before the two are blended by position, so a sum
            // on one end fades out as the position moves to the other.
            amount[i] = fenkair::morph (withSum (g.airA, run.airSum[0], i), withSum (g.airB, run.airSum[1], i), position[i]);
            colour[i] = fenkair::morph (g.colourA[i], g.colourB[i], position[i]);
            // Drawn for every sample even at zero amount, so the voice's random sequence and
            // lowpass state do not depend on the amount.
            noise[i] = fenkair::colour (fenkair::white (v.random), v.airLowpass, airCoefficient, colour[i]);
        }
        if (g.mesh)
        {
            float mesh[maxLength];
            for (int i = 0; i < length; ++i)
                mesh[i] = fenkair::morph (withSum (g.meshA, run.meshSum[0], i), withSum (g.meshB, run.meshSum[1], i),
                                          position[i]);
            // Reworks the noise in place before the amount is applied, with left and right still
            // free of noise as the layer's other input.
            meshRun (v, run, set, sel, mesh, colour, left, right, noise, length);
        }
        for (int i = 0; i < length; ++i)
        {
            // Both channels get the same noise, so it sits in the centre.
            const float air = noise[i] * amount[i];
            left[i] += air;
            right[i] += air;
        }
    }

    // Taken after FM and noise but before the harmonic peak, so a follower does not hear the peak.
    if (followSignal != nullptr)
        for (int i = 0; i < length; ++i)
            followSignal[i] = 0.5f * (left[i] + right[i]);

    // The same condition under which beforeOscillator fills the frequencies read here.
    if (g.harmonic && v.playedByPlay)
    {
        for (int i = 0; i < length; ++i)
        {
            // Called for every sample, as it moves the peak's state; when it returns false the
            // sample passes unchanged.
            if (! fenkpeak::advance (v.harmonicPeak, run.frequency[i], g.peak))
                continue;
            left[i] = fenkpeak::process (v.harmonicPeak, 0, left[i]);
            // Without stereo the right channel is a copy of the filtered left one, and the second
            // channel's filter is not run.
            right[i] = stereo[i] ? fenkpeak::process (v.harmonicPeak, 1, right[i]) : left[i];
        }
    }
}
