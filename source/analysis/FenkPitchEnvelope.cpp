/*
 * Measures how far a note's pitch starts off its settled value and how it falls back, by tracking
 * the period backwards in time and fitting one decay curve to the contour. The tracking loop
 * writes a slot per time step, the accepted steps become the contour, and the settled offset is
 * subtracted from it in place before the grid search runs, so the stages depend on their order. An
 * early return hands back whatever has been filled so far, with found still false. The two shape
 * functions keep no state.
 */
#include "analysis/FenkPitchEnvelope.h"
#include "analysis/FenkPeriodSearch.h"

#include <algorithm>
#include <cmath>

namespace FenkSampleImport
{
// Order matters: the search replaces its best only on a strictly smaller residual, so on a tie the
// earlier entry wins.
const SegmentCandidate pitchDecayCandidates[12] = { { 1, 0.0f },  { 4, 0.0f },  { 3, 0.2f },  { 3, -0.2f },
                                                    { 3, 0.4f },  { 3, -0.4f }, { 3, 0.6f },  { 3, -0.6f },
                                                    { 3, 0.8f },  { 3, -0.8f }, { 3, 1.0f },  { 3, -1.0f } };

double pitchDecayShape (int32_t type, double bend, double x)
{
    // Tested before the switch, so the hold of type 2 also drops to 0 at the segment's end.
    if (x >= 1.0)
        return 0.0;
    x = std::max (0.0, x);
    switch (type)
    {
        case 1: return 1.0 - x;
        case 2: return 1.0;
        case 4: return 1.0 - x * x * x * (x * (6.0 * x - 15.0) + 10.0);
        case 3:
        {
            // A bend of 0.5 gives p = 3: halfway through, the positive bend is still at 0.875 and
            // the negative one already at 0.125.
            const double p = 1.0 + 4.0 * std::abs (bend);
            return bend >= 0.0 ? 1.0 - std::pow (x, p) : std::pow (1.0 - x, p);
        }
        default: return 1.0 - x;
    }
}

// Below x = 1 this is one minus the decay shape of the same type and bend. Past the end the clamp
// holds the final value.
double pitchAttackShape (int32_t type, double bend, double x)
{
    x = std::clamp (x, 0.0, 1.0);
    switch (type)
    {
        case 1: return x;
        case 2: return 0.0;
        case 4: return x * x * x * (x * (6.0 * x - 15.0) + 10.0);
        case 3:
        {
            const double p = 1.0 + 4.0 * std::abs (bend);
            return bend >= 0.0 ? std::pow (x, p) : 1.0 - std::pow (1.0 - x, p);
        }
        default: return x;
    }
}

PitchEnvelopeFit fitPitchEnvelope (const SampleAudio& audio, double sampleRate, double f0, int32_t onsetSample,
                                   int32_t endSample, float minClarity)
{
    PitchEnvelopeFit fit;
    const auto& mono = audio.mono;
    const int64_t n = (int64_t) mono.size();
    // The negated comparisons also reject NaN, which a plain "less than" test would let through.
    if (! (f0 >= 18.0) || onsetSample < 0 || n < 4096 || ! (sampleRate > 0.0))
        return fit;

    // Positions every 2 ms from 6 ms after the onset up to 2.5 s.
    const int64_t h = std::max<int64_t> (24, std::llround (0.002 * sampleRate));
    const int64_t skip = std::llround (0.006 * sampleRate);
    const int64_t s0 = onsetSample + skip;
    const int64_t end = std::min<int64_t> (endSample, n - 1);
    const int64_t span = std::min<int64_t> (onsetSample + std::llround (2.5 * sampleRate), end) - onsetSample - skip;
    if (span < 12 * h)
        return fit;
    const int64_t L = span / h;

    // Track backwards from the settled end, predicting each period from the last two.
    std::vector<float> centsAt ((size_t) L + 1, 0.0f);
    std::vector<char> valid ((size_t) L + 1, 0);
    const double P0 = sampleRate / f0;
    // o is the last accepted period and q the one before; starting equal, they predict P0 itself.
    double o = P0, q = P0;
    for (int64_t i = L; i >= 0; --i)
    {
        // Linear extrapolation: periods of 90 then 100 samples predict 110. The clamp keeps one
        // bad estimate from throwing the search far off.
        const double t = std::clamp (2.0 * o - q, 0.8 * o, 1.25 * o);
        const double a = std::clamp (2.8 * t, 0.016 * sampleRate, 0.06 * sampleRate);
        const bool first = i == L;
        const int64_t maxLag = (int64_t) std::ceil ((first ? 1.33 : 1.2) * t);
        const int64_t b = (int64_t) std::floor (t / (first ? 1.33 : 1.2));
        const int64_t minLag = std::max<int64_t> (4, b);
        // The window holds at least two of the longest period searched, and is centred on the
        // position by the E / 2 below.
        const int64_t E = std::max<int64_t> (2 * maxLag + 8, (int64_t) a);
        const int64_t F = s0 + i * h - E / 2;
        if (F < 0 || F + E >= n)
            continue;
        float clarity = 0.0f;
        const double period = findPeriod (mono.data() + F, (int32_t) E, sampleRate, &clarity, (int32_t) minLag,
                                          (int32_t) maxLag);
        // A rejected position leaves o and q alone, so the next one searches around the same
        // prediction.
        if (period > 0.0 && clarity > minClarity)
        {
            // A period shorter than P0 is sharp and gives positive cents; half of P0 gives 1200.
            centsAt[(size_t) i] = (float) (1200.0 * std::log2 (P0 / period));
            valid[(size_t) i] = 1;
            q = o;
            o = period;
        }
    }

    // The contour.
    for (int64_t i = 0; i <= L; ++i)
        if (valid[(size_t) i])
        {
            fit.times.push_back ((float) ((double) (skip + i * h) / sampleRate));
            fit.cents.push_back (centsAt[(size_t) i]);
        }
    const int count = (int) fit.cents.size();
    fit.pointCount = count;
    if (count < 16)
        return fit;

    // Settled offset and late spread, then the contour against the settled pitch.
    {
        // With 100 points the last 30 give the median, and the last 15 the spread, as sorted entry
        // 13 minus entry 1. The minimum of 5 always fits, since at least 16 points exist here.
        const int tailCount = std::max (5, 3 * count / 10);
        std::vector<float> tail (fit.cents.end() - tailCount, fit.cents.end());
        std::sort (tail.begin(), tail.end());
        fit.settleCents = tail[tail.size() / 2];

        const int m = std::max (5, 15 * count / 100);
        std::vector<float> late (fit.cents.end() - m, fit.cents.end());
        std::sort (late.begin(), late.end());
        fit.tailSpread = late[(size_t) (9 * m / 10)] - late[(size_t) (m / 10)];
    }
    for (auto& c : fit.cents)
        c -= fit.settleCents;

    // The energy of the pitch curve; a flat curve has no envelope to fit.
    double E0 = 0.0;
    for (const float c : fit.cents)
        E0 += (double) c * c;
    if (E0 < 1.0e-6)
        return fit;

    // Least squares over decay times and shapes.
    double bestResidual = 1.0e300, bestT = 0.1, bestGain = 0.0;
    SegmentCandidate best = pitchDecayCandidates[0];
    for (int k = 0; k <= 23; ++k)
    {
        // 24 decay times spaced evenly in ratio, from 0.02 s to 1.5 s.
        const double T = 0.02 * std::pow (75.0, k / 23.0);
        for (const auto& cand : pitchDecayCandidates)
        {
            double Sbb = 0.0, Scb = 0.0;
            for (int j = 0; j < count; ++j)
            {
                const double bj = pitchDecayShape (cand.type, cand.bend, fit.times[(size_t) j] / T);
                Sbb += bj * bj;
                Scb += (double) fit.cents[(size_t) j] * bj;
            }
            // No contour point lies inside this decay, so there is nothing to scale and the
            // division would fail.
            if (Sbb < 1.0e-9)
                continue;
            // The best gain has a closed form, and the residual follows from it without a second
            // pass. Cents of 100 and 50 against shape values 1 and 0.5 give 125 / 1.25 = 100 and a
            // residual of 0.
            const double gain = Scb / Sbb;
            const double residual = E0 - Scb * gain;
            if (residual < bestResidual)
            {
                bestResidual = residual;
                bestT = T;
                bestGain = gain;
                best = cand;
            }
        }
    }

    // The best fit's quality, depth, time and shape.
    fit.fitQuality = (float) (1.0 - bestResidual / E0);
    fit.depthCents = (float) bestGain;
    fit.decayTime = (float) bestT;
    fit.decayShape = best.type;
    fit.decayBend = best.bend;

    int inDecay = 0, tailCount = 0;
    double tailEnergy = 0.0;
    for (int j = 0; j < count; ++j)
    {
        const double t = fit.times[(size_t) j];
        if (t < bestT)
            ++inDecay;
        if (t > 1.3 * bestT)
        {
            tailEnergy += (double) fit.cents[(size_t) j] * fit.cents[(size_t) j];
            ++tailCount;
        }
    }
    fit.pointsInDecay = inDecay;
    fit.tailRms = tailCount > 0 ? (float) std::sqrt (tailEnergy / tailCount) : 0.0f;

    const float depth = std::abs (fit.depthCents);
    // The tail limit scales with depth: a 200 cent envelope may leave up to 70 cents RMS after its
    // end.
    fit.found = depth >= 50.0f && inDecay >= 8 && fit.fitQuality >= 0.75f && fit.tailRms <= 0.35f * depth;
    return fit;
}
} // namespace FenkSampleImport
