/*
 * Estimates synth-style timbre settings from one waveform frame by comparing its harmonics with
 * ideal shapes. A run object carries magnitudes, phases and ratios through a fixed chain of
 * stages: measure, fold repeats, choose a shape class, then read each setting off the remaining
 * deviation. Later stages depend on earlier ones, since the ratios are corrected in place as each
 * effect is found. An optional last step searches for settings whose modelled spectrum matches the
 * measured magnitudes, starting from the direct estimates. Harmonic arrays are indexed from 1, up
 * to 256.
 */
#include "analysis/FenkHarmonicAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

enum ShapeClass { saw = 0, square = 1, triangle = 2, rect = 3, noise = 4, sine = 5 };

// Brings an angle into the range above -pi up to and including pi; 1.5 pi becomes -0.5 pi.
double wrapAngle (double a)
{
    while (a > pi) a -= 2.0 * pi;
    while (a <= -pi) a += 2.0 * pi;
    return a;
}

// Ideal amplitude and phase of harmonic k for each shape class.
double referenceAmplitude (int shape, int k)
{
    switch (shape)
    {
        case saw:      return 1.0 / k;
        case square:   return (k % 2 == 1) ? 1.0 / k : 0.0;
        case triangle: return (k % 2 == 1) ? 1.0 / ((double) k * k) : 0.0;
        // The even harmonics of a full-wave rectified sine: k = 2 gives 1/3 and k = 4 gives 1/15.
        case rect:     { if (k % 2 == 1) return 0.0; const double m = k / 2; return 1.0 / (4.0 * m * m - 1.0); }
        case sine:     return k == 1 ? 1.0 : 0.0;
        default:       return 0.0;
    }
}

// Phases are those of cosines, so -pi/2 means a plain sine. The odd harmonics of the triangle
// alternate in sign: -pi/2 at k = 1, pi/2 at k = 3, -pi/2 at k = 5.
double referencePhase (int shape, int k)
{
    switch (shape)
    {
        case triangle: return (k % 2 == 1) ? ((((k - 1) / 2) % 2 == 1) ? pi / 2.0 : -pi / 2.0) : -pi / 2.0;
        case rect:     return pi;
        default:       return -pi / 2.0;
    }
}

HarmonicArray constantArray (double v)
{
    HarmonicArray a;
    a.fill (v);
    return a;
}

// One usable harmonic with its logarithms worked out beforehand, because the search evaluates the
// error many times over the same records.
struct ModelRecord
{
    double lnR, lnK, log2K, lnMag, k, weight, kf0Squared;
    bool even;
};

// Predicts the log magnitude of each harmonic from a set of parameters and searches for the set
// that comes closest to the measurement. The mappings in error mirror those of the direct
// measuring stages, so a change to one side needs the matching change on the other.
class TimbreModel
{
public:
    TimbreModel (std::vector<ModelRecord> r, int shapeClass, double fundamental)
        : records (std::move (r)), shape (shapeClass), f0 (fundamental) {}

    double error (const TimbreModelParams& p) const
    {
        double sw = 0.0, swr = 0.0, swr2 = 0.0;
        for (const auto& rec : records)
        {
            double slope = 2.0 * (p.bright - 0.5);
            // bright 0.5 is neutral, 1 gives a slope of +1 and 0 gives -1.1. measureBright applies
            // the inverse, with 0.625 = 1 / 1.6.
            slope = slope < 0.0 ? slope * 1.1 : std::pow (slope, 1.6);
            double L = rec.lnR + slope * rec.lnK;
            // The roll-off starts 8 * (1 - soft)^1.4 octaves above the fundamental. With soft at 0
            // that is harmonic 256, so nothing in range is reduced.
            const double h = rec.log2K - 8.0 * std::pow (1.0 - p.soft, 1.4);
            if (h > 0.0)
                L -= h * h / 8.0;
            if (shape == saw && rec.even)
            {
                // Gain of the even harmonics: 0 at full 0, 1 at 0.5 and 3 at 1. The floor in the
                // next line keeps the logarithm finite.
                const double e = p.full < 0.5 ? 2.0 * p.full : 4.0 * (p.full - 0.5) + 1.0;
                L += std::log (std::max (1.0e-4, e));
            }
            if (f0 > 1.0)
                L -= p.air * rec.kf0Squared / 225000000.0;
            if (p.jag > 1.0e-4)
            {
                // Jag both multiplies and adds, so this step has to leave the log domain. The gain
                // rises to 1 + 4 * jag at harmonic 32 and stays there; the added part peaks at
                // 0.02 * jag at harmonic 16 and falls off on both sides.
                const double E = std::exp (L) * (std::min (rec.k / 32.0, 1.0) * 4.0 * p.jag + 1.0)
                                 + std::min (rec.k / 16.0, 1.0) * 0.02 * p.jag * std::min (16.0 / rec.k, 1.0);
                L = std::log (std::max (1.0e-30, E));
            }
            if (p.formant > 0.01)
            {
                // A bump centred on harmonic 24 * formant + 2 with a peak gain of 1 + 9 * formant:
                // formant 0.5 puts a gain of 5.5 at harmonic 14.
                const double c = rec.k - (24.0 * p.formant + 2.0);
                L += std::log (1.0 + 9.0 * p.formant * std::exp (-c * c / 14.0));
            }
            const double r = L - rec.lnMag;
            sw += rec.weight;
            swr += rec.weight * r;
            swr2 += rec.weight * r * r;
        }
        // Weighted variance: an overall level offset costs nothing.
        return sw > 0.0 ? (swr2 - swr * swr / sw) / sw : 0.0;
    }

    // Coordinate descent: moves one parameter at a time by the current step and keeps a move only
    // if the error drops. Parameters that are switched off stay at their starting values but still
    // take part in the error. The result is never worse than the start as evaluated by this model.
    TimbreModelParams descend (TimbreModelParams p, bool jagOn, bool formantOn, bool softOn) const
    {
        p.error = error (p);
        double step = 0.25;
        // The pointers refer to the local copy p, so writing through them changes what error (p)
        // sees. full and air join only where the model uses them; elsewhere they would cost
        // evaluations without effect.
        std::vector<double*> params { &p.bright };
        if (softOn) params.push_back (&p.soft);
        if (shape == saw) params.push_back (&p.full);
        if (jagOn) params.push_back (&p.jag);
        if (formantOn) params.push_back (&p.formant);
        if (f0 > 1.0) params.push_back (&p.air);

        // The step halves only after a full round without a move, from 0.25 down to about 0.0078,
        // the last value above the limit. The round count bounds the work if small gains keep
        // coming.
        for (int round = 0; round < 60 && step > 0.004; ++round)
        {
            bool moved = false;
            for (double* value : params)
            {
                const double original = *value;
                for (const double direction : { -1.0, 1.0 })
                {
                    const double candidate = std::clamp (original + direction * step, 0.0, 1.0);
                    if (candidate == original)
                        continue;
                    *value = candidate;
                    const double e = error (p);
                    // The small margin stops rounding noise from counting as progress.
                    if (e < p.error - 1.0e-12)
                    {
                        p.error = e;
                        moved = true;
                        break;
                    }
                    *value = original;
                }
            }
            if (! moved)
                step *= 0.5;
        }
        return p;
    }

private:
    std::vector<ModelRecord> records;
    int shape;
    double f0;
};
} // namespace

// Slope of ln(value) over ln(k) by least squares, weighted by the value itself so that weak
// harmonics hardly matter. A 1/k spectrum gives -1 and 1/k^2 gives -2. Missing or NaN values are
// skipped, and with fewer than two usable harmonics the denominator vanishes and the slope is 0.
double harmonicSlope (const HarmonicArray& values, int32_t count)
{
    double S = 0, Sx = 0, Sy = 0, Sxx = 0, Sxy = 0;
    for (int k = 1; k <= std::min (count, 256); ++k)
    {
        const double v = values[(size_t) k];
        if (! (v > 1.0e-6))
            continue;
        const double lk = std::log ((double) k), lv = std::log (v);
        S += v; Sx += v * lk; Sy += v * lv; Sxx += v * lk * lk; Sxy += v * lk * lv;
    }
    const double den = S * Sxx - Sx * Sx;
    return std::abs (den) < 1.0e-9 ? 0.0 : (S * Sxy - Sx * Sy) / den;
}

// Fits the phase differences from P with offset + linear * k + curvature * k^2, finding the
// curvature first, then the linear part, then the offset, each with the earlier terms removed.
// Means are taken through sine and cosine sums, so phase wraps do no harm. A step of 2 compares
// harmonics of equal parity, for spectra where every second one is absent.
HarmonicPhaseFit fitHarmonicPhases (const HarmonicArray& ph, const HarmonicArray& P, const HarmonicArray& mag,
                                    int32_t count, int32_t step)
{
    count = std::min (count, 256);
    const int s = std::max (step, 1);
    HarmonicArray d {};
    for (int k = 1; k <= count; ++k)
        d[(size_t) k] = wrapAngle (ph[(size_t) k] - P[(size_t) k]);

    // The weakest of the harmonics involved sets the weight, because the phase of a nearly absent
    // harmonic means nothing.
    auto weightAt = [&] (int i) { return std::min ({ mag[(size_t) (i - 2 * s)], mag[(size_t) (i - s)], mag[(size_t) i] }); };
    auto second = [&] (int i) { return d[(size_t) i] - 2.0 * d[(size_t) (i - s)] + d[(size_t) (i - 2 * s)]; };

    HarmonicPhaseFit fit;
    double sc = 0, ss = 0, sw = 0;
    // Starting at 2 * s + 1 keeps the lowest index used at 1.
    for (int i = 2 * s + 1; i <= count; ++i)
    {
        const double w = weightAt (i);
        if (w > 1.0e-4)
        {
            sc += w * std::cos (second (i));
            ss += w * std::sin (second (i));
            sw += w;
        }
    }
    if (sw < 1.0e-9)
        return {};
    // The second difference of curvature * k^2 at spacing s is 2 * s^2 * curvature. A curvature of
    // 0.1 shows up as 0.2 at s = 1 and 0.8 at s = 2, and the division brings both back to 0.1.
    fit.curvature = std::atan2 (ss, sc) / (2.0 * s * s);

    sc = ss = sw = 0;
    for (int j = s + 1; j <= count; ++j)
    {
        const double w = std::min (mag[(size_t) (j - s)], mag[(size_t) j]);
        if (w > 1.0e-4)
        {
            // Takes out the part of the first difference that the curvature explains; what remains
            // is linear * s.
            const double a = d[(size_t) j] - d[(size_t) (j - s)] - ((double) j * j - (double) (j - s) * (j - s)) * fit.curvature;
            sc += w * std::cos (a);
            ss += w * std::sin (a);
            sw += w;
        }
    }
    fit.linear = sw > 1.0e-9 ? std::atan2 (ss, sc) / s : 0.0;

    auto model = [&] (int k) { return k * fit.linear + (double) k * k * fit.curvature; };
    sc = ss = 0;
    for (int k = 1; k <= count; ++k)
        if (mag[(size_t) k] > 1.0e-4)
        {
            const double a = d[(size_t) k] - model (k);
            sc += mag[(size_t) k] * std::cos (a);
            ss += mag[(size_t) k] * std::sin (a);
        }
    fit.offset = std::atan2 (ss, sc);

    double weight = 0.0, spread = 0.0;
    for (int k = 1; k <= count; ++k)
        if (mag[(size_t) k] > 1.0e-4)
        {
            const double u = wrapAngle (d[(size_t) k] - fit.offset - model (k));
            spread += mag[(size_t) k] * u * u;
            weight += mag[(size_t) k];
        }
    fit.weight = weight;
    // pi^2 / 3 is the variance of phases spread evenly over the circle, so 0 is a perfect fit and
    // 1 is as scattered as random phases.
    fit.scatter = weight > 1.0e-9 ? std::clamp ((spread / weight) / (pi * pi / 3.0), 0.0, 1.0) : 0.0;

    double cw = 0.0, cu = 0.0;
    for (int i = 2 * s + 1; i <= count; ++i)
    {
        const double w = weightAt (i);
        if (w > 1.0e-4)
        {
            // Second differences don't see offset or linear part, so this checks the curvature
            // alone. The divisor pi / 2 below is the mean absolute value of a random angle.
            cu += w * std::abs (wrapAngle (second (i) - 2.0 * fit.curvature * s * s));
            cw += w;
        }
    }
    fit.curvatureScatter = cw > 1.0e-9 ? std::clamp ((cu / cw) / (pi / 2.0), 0.0, 1.0) : 0.0;
    fit.valid = true;
    return fit;
}

// Returns how many times the waveform repeats inside the cycle, or 1 for no repeat. A waveform
// repeated g times has energy only at multiples of g, so the candidate is the common divisor of
// the strong harmonics: 4, 8 and 12 give 4. For g of 3 or more the gap tests can't change the
// answer; they matter for g = 2, where a rectified shape looks alike.
int32_t detectRepeatFold (const HarmonicArray& mag, const HarmonicArray& ph, int32_t n)
{
    if (n < 12)
        return 1;
    double top = 1.0e-12;
    for (int k = 1; k <= n; ++k)
        top = std::max (top, mag[(size_t) k]);

    int g = 0, strong = 0;
    for (int k = 1; k <= n; ++k)
        if (mag[(size_t) k] > 0.05 * top)
        {
            g = g == 0 ? k : std::gcd (g, k);
            ++strong;
        }
    if (strong < 3 || g < 2 || g > 8)
        return 1;

    double onEnergy = 0.0, offEnergy = 0.0;
    int on = 0, off = 0;
    for (int k = 1; k <= n; ++k)
    {
        const double e = mag[(size_t) k] * mag[(size_t) k];
        if (k % g == 0) { onEnergy += e; ++on; }
        else            { offEnergy += e; ++off; }
    }
    if (on < 3 || off == 0)
        return 1;
    // Compares RMS per harmonic rather than totals, since there are more harmonics off the grid
    // than on it once g exceeds 2.
    if (std::sqrt (offEnergy / off) > 0.03 * std::sqrt (onEnergy / on))
        return 1;

    const int M = n / g;
    HarmonicArray fm {}, fp {};
    for (int j = 1; j <= M; ++j)
    {
        fm[(size_t) j] = mag[(size_t) (j * g)];
        fp[(size_t) j] = ph[(size_t) (j * g)];
    }

    // A true repetition's folded waveform lacks even harmonics.
    std::vector<double> gapRatios;
    for (int t = 3; t <= M; t += 2)
    {
        // Compares each even folded harmonic with the mean of its odd neighbours, which cancels
        // much of the spectrum's overall slope. The median below then ignores single outliers.
        const double a = 0.5 * (fm[(size_t) (t - 2)] + fm[(size_t) t]);
        if (a > 0.02 * top)
            gapRatios.push_back (fm[(size_t) (t - 1)] / a);
    }
    if (gapRatios.size() >= 3)
    {
        std::sort (gapRatios.begin(), gapRatios.end());
        if (gapRatios[gapRatios.size() / 2] < 0.1)
            return g;
    }
    else if (M >= 4)
    {
        double evenE = 0.0, oddE = 0.0;
        for (int j = 1; j <= M; ++j)
            (j % 2 == 0 ? evenE : oddE) += fm[(size_t) j] * fm[(size_t) j];
        if (evenE < 0.1 * oddE)
            return g;
    }

    if (g >= 3)
        return g;

    // g = 2: an even-only spectrum with cosine phases is a rectified shape, not a repetition.
    const auto fitA = fitHarmonicPhases (fp, constantArray (pi), fm, std::min (M, 64), 1);
    const auto fitB = fitHarmonicPhases (fp, constantArray (-pi / 2.0), fm, std::min (M, 64), 1);
    if (fitA.valid && fitB.valid)
    {
        // Offsets count modulo pi, so an inverted waveform gives the same answer. A rectified sine
        // has folded phases of pi: its distance is 0 against the cosine reference and pi / 2
        // against the sine reference, which yields 1. A near tie counts as a repetition.
        const double a = std::fmod (std::abs (fitA.offset), pi), b = std::fmod (std::abs (fitB.offset), pi);
        const double dA = std::min (a, pi - a), dB = std::min (b, pi - b);
        return dB > dA + 0.15 ? 1 : 2;
    }
    return 2;
}

// Searches model settings that match the measured magnitudes and replaces the direct estimates
// with them. Only bright, soft and, for a saw, full are taken as starting values; jag and formant
// are found afresh. With fewer than 10 usable harmonics timbre is left as it was.
void refineTimbreFit (const HarmonicArray& mag, const HarmonicArray& reference, int32_t shape, int32_t n,
                      FenkEngineShape& timbre, double f0)
{
    std::vector<ModelRecord> records;
    for (int k = 1; k <= n; ++k)
    {
        const double R = reference[(size_t) k];
        if (! (R > 1.0e-6) || ! (mag[(size_t) k] > 3.0e-4))
            continue;
        // Full weight up to 65 percent of the range, then a raised cosine down to a floor of 0.05.
        // With n = 100, harmonic 82 still has about half its weight and harmonic 100 a twentieth.
        const double taper = k <= 0.65 * n ? 1.0
                                           : std::max (0.05, (1.0 + std::cos (pi * (k - 0.65 * n) / (0.35 * n))) / 2.0);
        records.push_back ({ std::log (R), std::log ((double) k), std::log2 ((double) k), std::log (mag[(size_t) k]),
                             (double) k, mag[(size_t) k] * taper, (k * f0) * (k * f0), k % 2 == 0 });
    }
    if (records.size() < 10)
        return;

    const TimbreModel model (std::move (records), shape, f0);
    TimbreModelParams start;
    start.full = shape == saw ? timbre.full : 0.5;

    auto from = [&] (double bright, double soft)
    {
        auto p = start;
        p.bright = bright;
        p.soft = soft;
        return p;
    };

    auto best = model.descend (from (timbre.bright, timbre.soft), false, false, true);
    // Descent can settle in a local minimum, so further starting points are tried and the lowest
    // error wins.
    for (const auto& [b, s] : { std::pair { 0.5, 0.0 }, { 0.2, 0.0 }, { 0.8, 0.0 }, { 0.5, 0.5 }, { 0.8, 0.5 }, { 0.2, 0.5 } })
    {
        const auto trial = model.descend (from (b, s), false, false, true);
        if (trial.error < best.error)
            best = trial;
    }

    auto jagBest = best;
    for (const double j : { 0.25, 0.6 })
    {
        auto p = best;
        p.jag = j;
        const auto trial = model.descend (p, true, false, true);
        if (trial.error < jagBest.error)
            jagBest = trial;
    }
    auto formantBest = best;
    // The formant bump is only a few harmonics wide, and a start far from it would feel no pull.
    // These starts put the centre at harmonics 4.4, 9.2, 14, 18.8 and 23.6.
    for (const double f : { 0.1, 0.3, 0.5, 0.7, 0.9 })
    {
        auto p = best;
        p.formant = f;
        const auto trial = model.descend (p, false, true, true);
        if (trial.error < formantBest.error)
            formantBest = trial;
    }
    auto combinedStart = jagBest;
    combinedStart.formant = formantBest.formant;
    auto combined = model.descend (combinedStart, true, true, true);
    if (! (combined.error < best.error))
        combined = best;

    auto cur = best;
    // An extra parameter has to earn its place: the error must fall by more than 40 percent and by
    // more than 0.0002. cur is captured by reference, so each test below compares with the winner
    // so far and their order matters.
    auto clearlyBetter = [&] (const TimbreModelParams& c) { return c.error < 0.6 * cur.error && c.error < cur.error - 0.0002; };
    if (clearlyBetter (jagBest) && jagBest.jag >= 0.08)
        cur = jagBest;
    if (clearlyBetter (formantBest) && formantBest.formant >= 0.08)
        cur = formantBest;
    if (clearlyBetter (combined) && combined.jag >= 0.08 && combined.formant >= 0.08)
        cur = combined;

    auto dropSmall = [] (TimbreModelParams& p)
    {
        if (p.jag < 0.08) p.jag = 0.0;
        if (p.formant < 0.08) p.formant = 0.0;
    };
    dropSmall (cur);

    // Holds soft fixed and lets the other active parameters settle again. descend recomputes the
    // error after dropSmall, so it can end above cur.error; the result is refused only if it is
    // worse both by more than 0.002 and by more than a factor of two.
    if (cur.soft > 0.0)
    {
        auto polish = model.descend (cur, cur.jag > 0.0, cur.formant > 0.0, false);
        if (! (polish.error > cur.error + 0.002 && polish.error > 2.0 * cur.error))
        {
            cur = polish;
            dropSmall (cur);
        }
    }

    // The fitted air is not written out. It serves to absorb a loss tied to absolute frequency
    // that bright or soft would otherwise have to explain.
    timbre.bright = (float) cur.bright;
    timbre.soft = (float) cur.soft;
    timbre.jag = (float) cur.jag;
    timbre.formant = (float) cur.formant;
    if (shape == saw)
        timbre.full = (float) cur.full;
}

namespace
{
// What analyseCycleHarmonics' steps hand each other.
struct CycleHarmonicsRun
{
    FenkHarmonicAnalysis& analysis;
    FenkEngineShape& timbre;
    const float* const frame;
    float* const noisiness;
    int n;                         // harmonics measured (after a fold, those of one repeat)
    HarmonicArray mag {}, ph {};   // magnitudes against the strongest, phases
    int fold = 1;
    double Eo = 0.0, Ee = 0.0, S = 0.0, U = 0.0, flatness = 0.0, lowSlope = 0.0;
    HarmonicPhaseFit sineFit {};
    int shape = 0;
    HarmonicArray R {}, P {}, r {}; // the class's amplitudes and phases, the ratios to them
    double F = 8.0;                // SOFT's roll-off octave
    double slope = 0.0;

    // The stages, in the order the driver runs them.
    void measureHarmonics();
    void foldRepeats();
    void measureBalance();
    void fitSinePhases();
    bool classifyShape();
    void ratiosToIdeal();
    void measureFull();
    void measureSoft();
    void measureBright();
    void measureJag();
    void measureFormant();
    void measureWarp();
};

// Harmonic k at bin 2k of the 4096-point transform, against the strongest; 2. a clean
// start.
void CycleHarmonicsRun::measureHarmonics()
{
    std::vector<std::complex<float>> in (4096), out (4096);
    for (int i = 0; i < 4096; ++i)
        in[(size_t) i] = { frame[i], 0.0f };
    analysis.fft.perform (in.data(), out.data(), false);
    double top = 0.0;
    for (int k = 1; k <= n; ++k)
    {
        // Harmonic k lies at bin 2k because the 4096 points span two periods; the highest bin read
        // is 512.
        const auto x = out[(size_t) (2 * k)];
        mag[(size_t) k] = (double) std::abs (x);
        ph[(size_t) k] = std::atan2 ((double) x.imag(), (double) x.real());
        top = std::max (top, mag[(size_t) k]);
    }
    // The floor avoids a division by zero on a silent frame, whose magnitudes all stay 0.
    top = std::max (top, 1.0e-12);
    for (int k = 1; k <= n; ++k)
        mag[(size_t) k] /= top;

    // Resets all settings before a stage writes one, so a run that stops early leaves defaults
    // rather than values of an earlier cycle.
    timbre = FenkEngineShape {};
    if (noisiness != nullptr)
        *noisiness = 0.0f;
}

// Repeats of the waveform inside the cycle.
void CycleHarmonicsRun::foldRepeats()
{
    fold = detectRepeatFold (mag, ph, n);
    timbre.cycle = (float) fold;
    if (fold > 1)
    {
        const int folded = n / fold;
        for (int j = 1; j <= 256; ++j)
        {
            // Compacting in place works because j * fold lies above j, so no entry is read after
            // it was overwritten. Entries past the new count are cleared.
            mag[(size_t) j] = j <= folded ? mag[(size_t) (j * fold)] : 0.0;
            ph[(size_t) j] = j <= folded ? ph[(size_t) (j * fold)] : 0.0;
        }
        n = folded;
    }
}

// Odd and even energy, the sums, flatness and the low slope.
void CycleHarmonicsRun::measureBalance()
{
    double lnSum = 0.0, magSum = 0.0;
    int present = 0;
    for (int k = 1; k <= n; ++k)
    {
        const double m = mag[(size_t) k];
        (k % 2 == 1 ? Eo : Ee) += m * m;
        S += m;
        if (k >= 2)
            U += m;
        if (m > 1.0e-6)
        {
            lnSum += std::log (m);
            magSum += m;
            ++present;
        }
    }
    // Geometric over arithmetic mean of the harmonics present: 1 when all are equally strong, near
    // 0 when a few dominate.
    flatness = present > 0 ? std::exp (lnSum / present) / (magSum / present + 1.0e-12) : 0.0;
    lowSlope = harmonicSlope (mag, std::min (n, 24));
}

// Phases against sine phase; 6. the noisiness they give.
void CycleHarmonicsRun::fitSinePhases()
{
    const int m = std::min (n, 128);
    double A = 0.0, B = 0.0;
    for (int t = 3; t <= m; ++t)
        A += std::min ({ mag[(size_t) (t - 2)], mag[(size_t) (t - 1)], mag[(size_t) t] });
    for (int t = 5; t <= m; ++t)
        B += std::min ({ mag[(size_t) (t - 4)], mag[(size_t) (t - 2)], mag[(size_t) t] });
    // With only odd or only even harmonics, neighbouring triples have almost no weight while
    // triples two apart do, which selects a step of 2.
    const int phaseStep = A < 0.25 * B ? 2 : 1;
    sineFit = fitHarmonicPhases (ph, constantArray (-pi / 2.0), mag, m, phaseStep);

    if (noisiness != nullptr)
        *noisiness = n < 16 ? 0.0f
                            : (float) (std::clamp ((flatness - 0.1) / 0.6, 0.0, 1.0)
                                       * std::clamp ((sineFit.scatter - 0.2) / 0.2, 0.0, 1.0));
}

// Shape class; false where the class says all there is to say.
bool CycleHarmonicsRun::classifyShape()
{
    // Sine when the harmonics above the first hold under 3 percent of the sum. The tiny addend
    // makes a silent frame land here too. This test comes first because the parity tests below
    // would misread a spectrum that is nearly all fundamental as odd-only.
    if ((S + 1.0e-12) * 0.03 > U)
    {
        shape = sine;
        timbre.shape = shape;
        if (n < 6)
            return false;
    }
    else if (n < 6)
    {
        timbre.shape = saw;
        return false;
    }
    else if (n >= 16 && flatness > 0.45 && sineFit.scatter > 0.55 && sineFit.curvatureScatter > 0.45)
    {
        timbre.shape = noise;
        return false;
    }
    else if (0.03 * Ee > Eo)
        shape = rect;
    else if (0.03 * Eo > Ee)
        shape = lowSlope < -1.5 ? triangle : square;
    else
        shape = saw;
    timbre.shape = shape;
    return true;
}

// Ratios to the class's ideal spectrum.
void CycleHarmonicsRun::ratiosToIdeal()
{
    for (int k = 1; k <= 256; ++k)
    {
        R[(size_t) k] = referenceAmplitude (shape, k);
        P[(size_t) k] = referencePhase (shape, k);
    }
    // A ratio of 0 marks a harmonic the class doesn't have, and later stages skip it.
    for (int k = 1; k <= n; ++k)
        r[(size_t) k] = R[(size_t) k] > 1.0e-6 ? mag[(size_t) k] / R[(size_t) k] : 0.0;
}

// FULL: even/odd balance.
void CycleHarmonicsRun::measureFull()
{
    if (shape == saw || shape == rect)
    {
        double oddSum = 0.0, evenSum = 0.0;
        int oddCount = 0, evenCount = 0;
        for (int k = 2; k <= std::min (n, 48); ++k)
            if (r[(size_t) k] > 0.0)
            {
                if (k % 2 == 1) { oddSum += r[(size_t) k]; ++oddCount; }
                else            { evenSum += r[(size_t) k]; ++evenCount; }
            }
        double H = 1.0;
        float full = 0.5f;
        if (oddCount > 0 && evenCount > 0 && oddSum > 1.0e-9)
        {
            // Mean even ratio over mean odd ratio: half as strong gives full 0.25, twice as strong
            // gives 0.75. A rect has no odd ratios and so keeps H at 1 and full at 0.5.
            H = std::clamp ((evenSum / evenCount) / (oddSum / oddCount), 0.0, 3.0);
            full = (float) (H < 1.0 ? H * 0.5 : 0.5 + (H - 1.0) * 0.25);
        }
        timbre.full = std::clamp (full, 0.0f, 1.0f);
        // Takes the even/odd imbalance out of the ratios so that it can't pass for slope or
        // roll-off later. The test avoids dividing by a vanishing H.
        if (H > 1.0e-6)
            for (int k = 2; k <= n; k += 2)
                r[(size_t) k] /= H;
    }
}

// SOFT: where the ratios roll off.
void CycleHarmonicsRun::measureSoft()
{
    const double s10 = harmonicSlope (r, std::min (n, 10));
    double c = 1.0e-9;
    timbre.soft = 0.0f;
    for (int i = 2; i <= n; ++i)
    {
        if (! (r[(size_t) i] > 0.0))
            continue;
        // Removing the slope of the first ten harmonics leaves a level line, and the first
        // harmonic under half of the early peak marks the roll-off.
        const double v = r[(size_t) i] / std::pow ((double) i, s10);
        if (i <= 4)
            c = std::max (c, v);
        if (v < 0.5 * c)
        {
            // The model's roll-off exp(-h^2 / 8) reaches one half at h = 2.355 octaves, so its
            // start lies that far below the harmonic found. Harmonic 32 gives F = 2.645 and soft
            // of about 0.55.
            F = std::clamp (std::log2 ((double) i) - 2.355, 0.0, 8.0);
            timbre.soft = (float) std::clamp (1.0 - std::pow (F / 8.0, 5.0 / 7.0), 0.0, 1.0);
            break;
        }
    }
}

// BRIGHT: the slope, with the roll-off undone.
void CycleHarmonicsRun::measureBright()
{
    if (timbre.soft > 0.0f)
        for (int k = 2; k <= n; ++k)
        {
            const double d = std::log2 ((double) k) - F;
            if (d > 0.0)
            {
                // Undoes the roll-off so that it isn't counted again as a falling slope. Where the
                // factor is tiny the ratio stays as it is, as dividing would mostly magnify noise.
                const double g = std::exp (-d * d / 8.0);
                if (g > 0.001)
                    r[(size_t) k] /= g;
            }
        }
    slope = harmonicSlope (r, std::min (n, 32));
    // Inverse of the slope mapping in TimbreModel::error; a slope of -0.55 gives Q = -0.5 and
    // bright 0.25.
    const double Q = slope < 0.0 ? slope / 1.1 : std::pow (std::min (6.0, slope), 0.625);
    timbre.bright = (float) std::clamp (0.5 + 0.5 * Q, 0.0, 1.0);
}

// JAG: upper harmonics beyond the model.
void CycleHarmonicsRun::measureJag()
{
    if (n >= 40)
    {
        double measured = 0.0, modelled = 0.0;
        int count = 0;
        for (int k = 33; k <= n; ++k)
            if (R[(size_t) k] > 1.0e-6)
            {
                measured += mag[(size_t) k];
                modelled += std::pow ((double) k, slope) * R[(size_t) k];
                ++count;
            }
        // Mean surplus per harmonic above the 32nd, relative to the strongest harmonic; a surplus
        // of 0.02 or more gives full jag, a deficit gives 0.
        const double excess = (count > 0 && modelled > 1.0e-9) ? (measured - modelled) / count : 0.0;
        timbre.jag = (float) std::clamp (excess / 0.02, 0.0, 1.0);
    }
}

// FORMANT: the strongest resonant peak.
void CycleHarmonicsRun::measureFormant()
{
    // A peak must stand at least 1.6 times above the mean of its two neighbours to count. The
    // position maps back through the model's centre formula: harmonic 14 gives formant 0.5.
    double bestRatio = 1.6;
    int peakAt = -1;
    for (int i = 3; i <= std::min (n - 1, 26); ++i)
    {
        const double a = 0.5 * (mag[(size_t) (i - 1)] + mag[(size_t) (i + 1)]);
        if (mag[(size_t) i] > 1.0e-6 && a > 1.0e-6 && mag[(size_t) i] / a > bestRatio)
        {
            bestRatio = mag[(size_t) i] / a;
            peakAt = i;
        }
    }
    timbre.formant = peakAt > 0 ? (float) std::clamp ((peakAt - 2) / 24.0, 0.0, 1.0) : 0.0f;
}

// WARP: quadratic phase dispersion against the class's phases.
void CycleHarmonicsRun::measureWarp()
{
    if (shape != sine && n >= 12)
    {
        const int warpStep = (shape == square || shape == triangle || shape == rect) ? 2 : 1;
        const auto fit = fitHarmonicPhases (ph, P, mag, std::min (n, 128), warpStep);
        // Only a positive curvature with a close phase fit counts; irregular phases would give a
        // meaningless value.
        const double K = (fit.valid && fit.scatter <= 0.25 && fit.curvatureScatter <= 0.04) ? std::max (fit.curvature, 0.0) : 0.0;
        // The subtraction suppresses small curvatures. K = 0.01 gives 0.326, less 0.03 is 0.296,
        // and the root is about 0.54.
        timbre.warp = (float) std::sqrt (std::max (0.0, std::clamp (K * 256.0 / (2.5 * pi), 0.0, 1.0) - 0.03));
    }
}

} // namespace

FenkEngineShape& analyseCycleHarmonics (FenkHarmonicAnalysis& analysis, FenkEngineShape& timbre, const float* frame,
                                        float* noisiness, int32_t harmonicCount, bool refine, double fundamentalHz)
{
    // The clamp keeps harmonic indices inside 1..256, whatever count the caller asks for.
    CycleHarmonicsRun run { analysis, timbre, frame, noisiness, std::clamp ((int) harmonicCount, 1, 256) };
    run.measureHarmonics();
    run.foldRepeats();
    run.measureBalance();
    run.fitSinePhases();
    // For noise, and for spectra with under six harmonics, shape and cycle are the settings found;
    // the others keep their defaults.
    if (! run.classifyShape())
        return timbre;
    run.ratiosToIdeal();
    run.measureFull();
    run.measureSoft();
    run.measureBright();
    run.measureJag();
    run.measureFormant();
    run.measureWarp();
    // Refine the timbre against the measured magnitudes.
    if (refine && run.shape != sine && run.n >= 12)
        refineTimbreFit (run.mag, run.R, run.shape, run.n, timbre, run.fold * fundamentalHz);
    return timbre;
}
