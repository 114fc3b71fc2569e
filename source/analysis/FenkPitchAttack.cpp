/*
 * Fits a pitch envelope with an attack of its own to the start of a note. The strongest partial is
 * followed in 1 ms steps backward to the onset, beginning at the pitch the contour shows slightly
 * later. That track is joined with the contour, and a grid of attack and decay shapes is fitted to
 * both by least squares. The envelope values in fit change only when the final quality test
 * passes, but the track and the residual ratios are stored before it and remain after a failure.
 */
#include "analysis/FenkPitchAttack.h"
#include "analysis/FenkAnalysisFft.h"

#include <algorithm>
#include <cmath>

namespace FenkSampleImport
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// One tracked step, collected from the latest to the earliest. k counts hops from the start
// sample, semitones is 12 * log2 of the frequency in Hz, level is the peak magnitude over the
// window sum and window is in seconds.
struct RawPoint
{
    int64_t k;
    double semitones, level, window;
};
} // namespace

// Runs backward because the pitch at the end is known and the one at the onset is not: each step
// searches around a prediction from the steps after it. A step without a usable spectrum is
// skipped and leaves the prediction as it was.
std::vector<TrackPoint> trackPartialBackward (const SampleAudio& audio, double sampleRate, double referenceHz,
                                              int32_t startSample, double duration, double endHz)
{
    std::vector<TrackPoint> out;
    if (! (sampleRate > 0.0) || ! (duration > 0.0))
        return out;
    const int64_t hop = std::max<int64_t> (1, std::llround (0.001 * sampleRate));
    const int64_t K = (int64_t) std::floor (sampleRate * duration / (double) hop);
    if (K < 8 || ! (endHz >= 15.0) || ! (referenceHz >= 15.0))
        return out;

    const auto& mono = audio.mono;
    const int64_t n = (int64_t) mono.size();
    const double lowLimit = 12.0 * std::log2 (20.0), highLimit = 12.0 * std::log2 (0.45 * sampleRate);
    double s = 12.0 * std::log2 (endHz), sPrev = s;

    std::vector<float> buffer;
    std::vector<RawPoint> raw;
    for (int64_t k = K; k >= 1; --k)
    {
        const int64_t p = (int64_t) startSample + k * hop;
        // Continues the last change of pitch, limited to 6 semitones per step so that one wrong
        // peak cannot throw the search far off. The first step has no change yet and starts at
        // endHz.
        const double u = std::clamp (s + std::clamp (s - sPrev, -6.0, 6.0), lowLimit, highLimit);
        const double v = std::pow (2.0, u / 12.0);

        int N = 4096;
        // The smallest window that holds three cycles of the predicted pitch. At 48 kHz 200 Hz
        // needs 720 samples and gets 1024, 2000 Hz needs 72 and gets 128, so a high, fast sweep is
        // read with short windows.
        for (int cand = 64; cand <= 4096; cand *= 2)
            if (3.0 * sampleRate / v <= cand)
            {
                N = cand;
                break;
            }
        const int F = 8 * N;
        const int order = (int) std::lround (std::log2 ((double) F));
        const auto* fft = sharedFft (order);
        if (fft == nullptr)
            continue;

        // Room for F complex pairs, as the transform works in place. Clearing it for every step
        // also supplies the zero padding after the N windowed samples.
        buffer.assign ((size_t) (2 * F), 0.0f);
        double W = 0.0;
        for (int j = 0; j < N; ++j)
        {
            const double w = 0.5 - 0.5 * std::cos (2.0 * pi * j / (N - 1));
            W += w;
            const int64_t idx = p - N / 2 + j;
            // Positions outside the file read as 0, so a window may extend past either end.
            const float x = (idx >= 0 && idx < n && std::isfinite (mono[(size_t) idx])) ? mono[(size_t) idx] : 0.0f;
            buffer[(size_t) j] = x * (float) w;
        }
        fft->performRealOnlyForwardTransform (buffer.data(), true);
        auto mag = [&buffer] (int64_t b) {
            return (double) std::hypot (buffer[(size_t) (2 * b)], buffer[(size_t) (2 * b + 1)]);
        };

        // Seven semitones to either side of the prediction, which leaves a partial an octave away
        // out of reach.
        const int64_t lo = std::max<int64_t> (1, (int64_t) std::floor (F * v * std::pow (2.0, -7.0 / 12.0) / sampleRate));
        const int64_t hi = std::min<int64_t> (
            (int64_t) std::ceil (F * std::min (v * std::pow (2.0, 7.0 / 12.0), 0.47 * sampleRate) / sampleRate),
            F / 2 - 1);
        if (lo + 2 >= hi)
            continue;

        int64_t I = lo;
        double best = mag (lo);
        for (int64_t b = lo + 1; b <= hi; ++b)
        {
            const double m = mag (b);
            if (m > best)
            {
                best = m;
                I = b;
            }
        }
        double f = (double) I * sampleRate / F;
        if (I > lo && I < hi)
        {
            // A parabola through the logarithms of three bins places the peak between bins; 1e-12
            // keeps log away from 0 and the divisor from vanishing on equal values.
            const double a = std::log (mag (I - 1) + 1e-12), bb = std::log (best + 1e-12),
                         c = std::log (mag (I + 1) + 1e-12);
            const double delta = std::clamp (0.5 * (a - c) / (a - 2.0 * bb + c - 1e-12), -0.5, 0.5);
            f = ((double) I + delta) * sampleRate / F;
        }
        if (! (f > 0.0))
            continue;
        raw.push_back ({ k, 12.0 * std::log2 (f), best / std::max (1.0, W), (double) N / sampleRate });
        // The order matters: s must move to sPrev before it is replaced, or the predicted change
        // would be 0.
        sPrev = s;
        s = 12.0 * std::log2 (f);
    }

    double largest = 0.0;
    for (const auto& r : raw)
        largest = std::max (largest, r.level);
    const double refSemitones = 12.0 * std::log2 (referenceHz);
    // Reversed, so the result runs forward in time. Points below 5 % of the strongest level are
    // dropped, since their peak may be noise.
    for (auto it = raw.rbegin(); it != raw.rend(); ++it)
        if (it->level >= 0.05 * largest)
            out.push_back ({ (float) ((double) it->k * (double) hop / sampleRate),
                             (float) (100.0 * (it->semitones - refSemitones)), (float) it->level, (float) it->window });
    return out;
}

namespace
{
// t is in seconds after the onset, value in cents from the settled pitch.
struct ModelPoint
{
    double t, value;
};

// A is the attack time and T the decay time, both in seconds. The huge initial residual lets the
// first usable candidate win.
struct AttackModel
{
    double residual = 1.0e300, gain = 0.0, A = 0.001, T = 0.1;
    SegmentCandidate attack { 1, 0.0f }, decay { 1, 0.0f };
};

// Attack progress runs from 0 to 1. The decay argument counts in units of T from the end of the
// attack and exceeds 1 for late points, so pitchDecayShape must accept that.
double modelShape (const AttackModel& m, double t)
{
    if (t < m.A)
        return pitchAttackShape (m.attack.type, m.attack.bend, t / m.A);
    return pitchDecayShape (m.decay.type, m.decay.bend, (t - m.A) / m.T);
}
} // namespace

bool refinePitchEnvelopeAttack (const SampleAudio& audio, double sampleRate, double f0, int32_t onsetSample,
                                PitchEnvelopeFit& fit)
{
    const size_t contourSize = std::min (fit.times.size(), fit.cents.size());
    if (fit.pointCount <= 15 || contourSize == 0 || ! (f0 >= 18.0))
        return false;

    // The pitch just after the part the track covers.
    const double e = std::min (0.5 * fit.times[contourSize - 1], 0.12);
    // e is half the contour's last time, at most 0.12 s; a contour that ends before 0.08 s is
    // given up here.
    if (e < 0.04)
        return false;
    double sum = 0.0;
    int inside = 0;
    for (size_t i = 0; i < contourSize; ++i)
        if (fit.times[i] >= e && fit.times[i] < e + 0.03)
        {
            // The contour is relative to the settled pitch while the tracker needs a pitch
            // relative to f0, hence the added offset. A mean of 1200 makes the track begin at
            // twice f0.
            sum += (double) fit.cents[i] + fit.settleCents;
            ++inside;
        }
    if (inside == 0)
        return false;
    const double mean = sum / inside;

    // Track the strongest partial back from the onset.
    const auto track = trackPartialBackward (audio, sampleRate, f0, onsetSample, e, f0 * std::pow (2.0, mean / 1200.0));
    if (track.size() < 24)
        return false;
    fit.trackTimes.clear();
    fit.trackCents.clear();
    for (const auto& p : track)
    {
        fit.trackTimes.push_back (p.time);
        fit.trackCents.push_back (p.cents - fit.settleCents);
    }

    // Short-window track points, then the contour outside their span.
    std::vector<ModelPoint> points;
    double tMin = 1.0e300, tMax = -1.0e300;
    for (const auto& p : track)
        if (p.window <= 0.012f)
        {
            points.push_back ({ (double) p.time, (double) p.cents - fit.settleCents });
            tMin = std::min (tMin, (double) p.time);
            tMax = std::max (tMax, (double) p.time);
        }
    if (points.size() < 12)
        return false;
    for (size_t i = 0; i < contourSize; ++i)
    {
        const double t = fit.times[i];
        // The contour supplies only times the track does not cover, so that no stretch of time is
        // weighted twice.
        if (t < tMin - 0.002 || t > tMax + 0.002)
            points.push_back ({ t, (double) fit.cents[i] });
    }

    // The energy of the track; a flat track has no attack to fit.
    double E0 = 0.0;
    for (const auto& p : points)
        E0 += p.value * p.value;
    if (E0 < 1.0e-6)
        return false;

    // Search: the plain model (1 ms linear attack) against the models with attack.
    static constexpr double attackTimes[] = { 0.001, 0.002, 0.003, 0.004, 0.006, 0.008,
                                              0.011, 0.015, 0.02,  0.028, 0.04,  0.06 };
    static constexpr SegmentCandidate attackCandidates[] = { { 1, 0.0f }, { 3, -0.5f }, { 3, -1.0f }, { 3, 0.5f } };
    AttackModel plain, withAttack;
    std::vector<double> g (points.size());
    for (const double A : attackTimes)
    {
        // Only 0.001 counts as plain. The two winners are kept apart because the choice below
        // compares their residuals.
        const bool isPlain = A < 0.0015;
        AttackModel& best = isPlain ? plain : withAttack;
        for (const auto& ac : attackCandidates)
        {
            if (isPlain && ! (ac.type == 1 && ac.bend == 0.0f))
                continue;
            for (int k = 0; k <= 23; ++k)
            {
                // 24 decay times in equal ratios from 0.02 s to 1.5 s.
                const double T = 0.02 * std::pow (75.0, k / 23.0);
                for (const auto& dc : pitchDecayCandidates)
                {
                    AttackModel m;
                    m.A = A;
                    m.T = T;
                    m.attack = ac;
                    m.decay = dc;
                    double Sgg = 0.0, Scg = 0.0;
                    for (const auto& p : points)
                    {
                        const double v = modelShape (m, p.t);
                        Sgg += v * v;
                        Scg += p.value * v;
                    }
                    if (Sgg < 1.0e-9)
                        continue;
                    // The best gain for a given shape is Scg / Sgg, so depth needs no grid of its
                    // own; this is the energy it leaves unexplained.
                    const double residual = E0 - Scg * Scg / Sgg;
                    if (residual < best.residual)
                    {
                        m.residual = residual;
                        m.gain = Scg / Sgg;
                        best = m;
                    }
                }
            }
        }
    }

    // Choose between the plain and the attack model.
    fit.plainResidualRatio = (float) (plain.residual / E0);
    fit.attackResidualRatio = (float) (withAttack.residual / E0);
    // The attack must halve the residual, leave at most 10 % of the energy and last at least 3 ms
    // on the grid. With plain at 0.30 an attack model at 0.08 is taken, one at 0.18 is not.
    const bool chooseAttack = withAttack.residual < 0.5 * plain.residual && withAttack.residual <= 0.1 * E0
                              && withAttack.A >= 0.0025;
    const AttackModel& chosen = chooseAttack ? withAttack : plain;

    // Fit quality and the energy of the tail after the attack.
    const double quality = 1.0 - chosen.residual / E0;
    int l = 0, tailCount = 0;
    double tailEnergy = 0.0;
    for (const auto& p : points)
    {
        if (p.t < chosen.A + chosen.T)
            ++l;
        // The margin of 0.3 * T keeps the last part of the decay out of the tail, which should lie
        // near the settled pitch.
        if (p.t > chosen.A + 1.3 * chosen.T)
        {
            tailEnergy += p.value * p.value;
            ++tailCount;
        }
    }
    const double tailRms = tailCount > 0 ? std::sqrt (tailEnergy / tailCount) : 0.0;
    const double depth = std::abs (chosen.gain);
    // A depth of 400 cents allows a tail of up to 140. A plain result may only improve an envelope
    // found earlier, whereas a clear attack can establish one. The negated condition also rejects
    // NaN.
    if (! (depth >= 50.0 && l >= 8 && quality >= 0.75 && tailRms <= 0.35 * depth && (fit.found || chooseAttack)))
        return false;

    fit.found = true;
    fit.depthCents = (float) chosen.gain;
    fit.decayTime = (float) chosen.T;
    fit.decayShape = chosen.decay.type;
    fit.decayBend = chosen.decay.bend;
    fit.fitQuality = (float) quality;
    fit.tailRms = (float) tailRms;
    fit.pointsInDecay = l;
    fit.hasAttack = chooseAttack;
    // Without an attack these three fields describe the 1 ms linear rise that the plain model was
    // fitted with.
    fit.attackTime = chooseAttack ? (float) chosen.A : 0.001f;
    fit.attackShape = chooseAttack ? chosen.attack.type : 1;
    fit.attackBend = chooseAttack ? chosen.attack.bend : 0.0f;
    fit.refined = true;
    return true;
}
} // namespace FenkSampleImport
