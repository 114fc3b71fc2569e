/*
 * Finds and describes a repeating movement in a sampled control curve, and builds such a curve
 * from the pitch of a note. Detection strips slow drift, takes an autocorrelation peak as the
 * period and reads the depth from a Fourier sum. The shape fit starts from a given rate, refines
 * it and compares four waveforms by least squares, with the same quadratic trend taken out of
 * curve and model. No state outlives a call, and input that is too short or invalid returns a
 * result whose found, fitted or valid flag is false.
 */
#include "analysis/FenkPeriodicModulation.h"
#include "analysis/FenkPeriodSearch.h"

#include <algorithm>
#include <cmath>

namespace FenkSampleImport
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Rounds down, not toward zero, so negative phases wrap as well: -0.25 gives 0.75.
double fracPart (double x) { return x - std::floor (x); }

// One cycle per unit of x, within -1..1. At phase 0 the sine is at 0 and rising, the triangle and
// the ramp are at -1 and the square is at +1; retrigger detection depends on these starting
// points.
double lfoShape (int shape, double x)
{
    const double e = fracPart (x);
    switch (shape)
    {
        case 1: return e < 0.5 ? 4.0 * e - 1.0 : 3.0 - 4.0 * e;
        case 2: return 2.0 * e - 1.0;
        case 3: return e < 0.5 ? 1.0 : -1.0;
        default: return std::sin (2.0 * pi * e);
    }
}

// The curve fit of fitModulationShape: the orthonormal trend basis, the
// detrended curve and the window model.
class ShapeFitter
{
public:
    ShapeFitter (const std::vector<float>& curve, double period, double start, double windowLength,
                 bool hannWeights)
        : n (curve.size()), framePeriod (period), startTime (start)
    {
        for (auto& v : trend)
            v.assign (n, 0.0);
        for (size_t i = 0; i < n; ++i)
        {
            // Index scaled to just inside -1..1 (for 16 points -0.9375 to 0.9375), which keeps the
            // squares in the same range as the other two vectors.
            const double t = ((double) i - (double) (n - 1) / 2.0) / ((double) n / 2.0);
            trend[0][i] = 1.0;
            trend[1][i] = t;
            trend[2][i] = t * t;
        }
        // Gram-Schmidt: each vector loses its share of the earlier ones and is then scaled to unit
        // length. The order matters, since project expects a basis vector that is already
        // normalised.
        for (size_t a = 0; a < trend.size(); ++a)
        {
            for (size_t b = 0; b < a; ++b)
                project (trend[a], trend[b]);
            double e = 0.0;
            for (const double x : trend[a])
                e += x * x;
            const double norm = std::sqrt (std::max (e, 1.0e-18));
            for (auto& x : trend[a])
                x /= norm;
        }

        y.assign (curve.begin(), curve.end());
        removeTrend (y);
        for (const double v : y)
            E0 += v * v;

        double sum = 0.0;
        for (int j = 0; j < 9; ++j)
        {
            // Midpoints of nine equal slices of the measuring window, centred on the point. A
            // window of 0.09 s gives offsets from -0.04 to 0.04 s in steps of 0.01 s.
            const double tau = (j + 0.5) / 9.0;
            offsets[(size_t) j] = (tau - 0.5) * windowLength;
            weights[(size_t) j] = hannWeights ? 0.5 - 0.5 * std::cos (2.0 * pi * tau) : 1.0;
            sum += weights[(size_t) j];
        }
        // Weights that add up to 1 keep the scale of the waveform, so the gain stays in the
        // curve's units.
        for (auto& w : weights)
            w /= sum;
        model.resize (n);
    }

    // Subtracts the projections on the three trend vectors.
    void removeTrend (std::vector<double>& v) const
    {
        for (const auto& t : trend)
            project (v, t);
    }

    // The energy left over after the best scaling of a shape, and that scaling; a negative gain
    // means the shape fits upside down.
    struct Residual
    {
        double residual, gain;
    };

    // Builds the waveform as the measuring window would have seen it and solves for the gain
    // directly, so only shape, rate and phase need searching. With E0 = 10, Sym = 6 and Smm = 4
    // the gain is 1.5 and the residual 10 - 9 = 1. It overwrites model, so one fitter cannot serve
    // two threads at once.
    Residual shapeFitResidual (int shape, double rate, double phase)
    {
        for (size_t i = 0; i < n; ++i)
        {
            double m = 0.0;
            for (int j = 0; j < 9; ++j)
                m += weights[(size_t) j]
                     * lfoShape (shape, ((double) i * framePeriod + startTime + offsets[(size_t) j]) * rate + phase);
            model[i] = m;
        }
        // The curve lost whatever part of the movement looks like a trend, so the model must lose
        // the same part or the two would not match.
        removeTrend (model);
        double Smm = 0.0, Sym = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            Smm += model[i] * model[i];
            Sym += y[i] * model[i];
        }
        // The trend removal left nothing of the model; reporting the full energy makes this
        // candidate explain nothing and avoids the division.
        if (Smm < 1.0e-12)
            return { E0, 0.0 };
        return { E0 - Sym * Sym / Smm, Sym / Smm };
    }

    // Energy of the curve without its trend. Residuals are judged relative to it, so a caller must
    // rule out a value near 0 before dividing.
    double E0 = 0.0;

private:
    // Subtracts the part of v that lies along basis; correct only for a basis of unit length.
    static void project (std::vector<double>& v, const std::vector<double>& basis)
    {
        double d = 0.0;
        for (size_t i = 0; i < v.size(); ++i)
            d += v[i] * basis[i];
        for (size_t i = 0; i < v.size(); ++i)
            v[i] -= d * basis[i];
    }

    size_t n;
    double framePeriod, startTime;
    std::array<std::vector<double>, 3> trend;
    // y stays fixed after construction; model is scratch space for one trial.
    std::vector<double> y, model;
    std::array<double, 9> offsets {}, weights {};
};
} // namespace

PeriodicModulation detectPeriodicModulation (const std::vector<float>& curve, float framePeriod, float trendWindow,
                                             float minRate, float maxRate, float minCorrelation)
{
    PeriodicModulation result;
    const int n = (int) curve.size();
    if (n < 8 || ! (framePeriod > 0.0f) || ! (minRate > 0.0f) || ! (maxRate > 0.0f))
        return result;

    // Least-squares line over the index.
    std::vector<double> y (curve.begin(), curve.end());
    // A single NaN or infinity would spread through every sum below.
    for (auto& v : y)
        if (! std::isfinite (v))
            v = 0.0;
    double si = 0.0, sii = 0.0, sy = 0.0, siy = 0.0;
    for (int i = 0; i < n; ++i)
    {
        si += i;
        sii += (double) i * i;
        sy += y[(size_t) i];
        siy += i * y[(size_t) i];
    }
    const double den = n * sii - si * si;
    double slope = 0.0, intercept = sy / n;
    if (std::abs (den) > 1.0e-12)
    {
        slope = (n * siy - sy * si) / den;
        intercept = (sy - slope * si) / n;
    }
    for (int i = 0; i < n; ++i)
        y[(size_t) i] -= slope * i + intercept;

    // Moving-average removal.
    const int X = (int) std::round (trendWindow / framePeriod);
    // half makes the average symmetric with an odd number of points: a T of 10 or 11 both give
    // half = 5 and 11 points, and the minimum of 3 gives 3 points.
    const int T = X < 4 ? 3 : X;
    const int half = (T % 2 == 0) ? (T + 1) / 2 : T / 2;
    std::vector<double> z ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        double s = 0.0;
        // Beyond the ends the first or last value is repeated, so the divisor stays the same for
        // every point.
        for (int j = i - half; j <= i + half; ++j)
            s += y[(size_t) std::clamp (j, 0, n - 1)];
        z[(size_t) i] = y[(size_t) i] - s / (2 * half + 1);
    }

    // The deviations from the mean.
    double mean = 0.0;
    for (const double v : z)
        mean += v;
    mean /= n;
    std::vector<double> d ((size_t) n);
    double E = 0.0;
    for (int i = 0; i < n; ++i)
    {
        d[(size_t) i] = z[(size_t) i] - mean;
        E += d[(size_t) i] * d[(size_t) i];
    }
    if (E < 1.0e-12)
        return result;

    // Autocorrelation over the lag range.
    const int minLag = std::max (1, (int) std::round (1.0f / (maxRate * framePeriod)));
    // With 10 ms frames, 2 to 10 Hz means lags 10 to 50. The limit of n - 2 leaves at least one
    // product for lag maxLag + 1.
    const int maxLag = std::min ((int) std::round (1.0f / (minRate * framePeriod)), n - 2);
    if (! (minLag < maxLag))
        return result;
    // One entry past maxLag, because the peak test reads a neighbour on both sides.
    std::vector<double> r ((size_t) maxLag + 2, 0.0);
    r[0] = 1.0; // lag 0 of the normalised autocorrelation (read only when minLag is 1)
    for (int k = std::max (minLag - 1, 1); k <= maxLag + 1; ++k)
    {
        // The sum is not corrected for its shrinking overlap, so longer lags score lower: a steady
        // movement that fits just three times into the curve reaches only about 0.67.
        double s = 0.0;
        for (int l = 0; l < n - k; ++l)
            s += d[(size_t) (l + k)] * d[(size_t) l];
        r[(size_t) k] = s / E;
    }

    // Past the first dip below 0, the highest local maximum.
    int start = maxLag;
    // Neighbouring points resemble each other, so r starts high at short lags without any
    // repetition. Waiting for the three-point mean to go negative skips that slope; if it never
    // does, only maxLag itself is tested.
    for (int k = std::max (minLag, 1); k <= maxLag; ++k)
        if ((r[(size_t) k - 1] + r[(size_t) k] + r[(size_t) k + 1]) / 3.0 < 0.0)
        {
            start = k;
            break;
        }
    int M = -1;
    // A flat top is not a peak here, and of equal peaks the shortest lag wins.
    for (int k = std::max (start, 1); k <= maxLag; ++k)
        if (r[(size_t) k] > r[(size_t) k - 1] && r[(size_t) k] > r[(size_t) k + 1]
            && (M < 0 || r[(size_t) k] > r[(size_t) M]))
            M = k;
    if (M < 0 || r[(size_t) M] < minCorrelation || n < 3 * M)
        return result;

    // Parabolic lag.
    double Q = M;
    const double dd = r[(size_t) M - 1] - 2.0 * r[(size_t) M] + r[(size_t) M + 1];
    // The true peak of a sampled maximum lies within half a lag of it, hence the clamp.
    if (std::abs (dd) > 1.0e-12)
        Q = M + std::clamp (0.5 * (r[(size_t) M - 1] - r[(size_t) M + 1]) / dd, -0.5, 0.5);

    // Depth from the windowed Fourier coefficient at the found period.
    double W = 0.0, C = 0.0, S = 0.0;
    for (int l = 0; l < n; ++l)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * (l + 0.5) / n);
        W += w;
        C += z[(size_t) l] * w * std::cos (2.0 * pi * l / Q);
        S += z[(size_t) l] * w * std::sin (2.0 * pi * l / Q);
    }
    // The coefficient of a sine of amplitude a is about a * W / 2, so the factor 4 / W gives 2a:
    // an amplitude of 0.1 yields a depth of 0.2.
    result.depth = W > 0.0 ? (float) (4.0 * std::sqrt (C * C + S * S) / W) : 0.0f;
    result.found = true;
    result.rateHz = (float) (1.0 / (framePeriod * Q));
    return result;
}

ModulationShapeFit fitModulationShape (const std::vector<float>& curve, float framePeriod, float startTime, float rate,
                                       float windowLength, bool hannWeights)
{
    ModulationShapeFit fit;
    fit.rateHz = rate;
    const size_t n = curve.size();
    if (n < 16 || ! (framePeriod > 0.0f) || ! (rate > 0.0f))
        return fit;
    // Here one non-finite value ends the fit, whereas the detection replaces it by 0; rateHz keeps
    // the rate passed in.
    for (const float v : curve)
        if (! std::isfinite (v))
            return fit;

    ShapeFitter fitter (curve, framePeriod, std::isfinite (startTime) ? startTime : 0.0,
                        std::isfinite (windowLength) ? windowLength : 0.0, hannWeights);
    const double E0 = fitter.E0;
    if (E0 < 1.0e-12)
        return fit;

    // Rate within +-8 % on the sine.
    double w = rate, bestRate = 1.0e300;
    // For 5 Hz this tries 4.6 to 5.4 Hz in steps of 0.02 Hz. The rate found on the sine is then
    // used for all four shapes, which keeps their residuals comparable.
    for (int v = -20; v <= 20; ++v)
    {
        const double f = (1.0 + 0.004 * v) * rate;
        for (int p = 0; p < 16; ++p)
        {
            const double res = fitter.shapeFitResidual (0, f, p / 16.0).residual;
            if (res < bestRate)
            {
                bestRate = res;
                w = f;
            }
        }
    }

    // Each shape's best phase.
    std::array<double, 4> residual {}, phase {}, gain {};
    for (int s = 0; s < 4; ++s)
    {
        residual[(size_t) s] = 1.0e300;
        for (int p = 0; p < 100; ++p)
        {
            const auto r = fitter.shapeFitResidual (s, w, p / 100.0);
            if (r.residual < residual[(size_t) s])
            {
                residual[(size_t) s] = r.residual;
                phase[(size_t) s] = p / 100.0;
                gain[(size_t) s] = r.gain;
            }
        }
        // Kept apart because phase changes while the finer steps run; they must stay centred on
        // the coarse result. Three steps of 0.0025 on either side fill the gap to the next coarse
        // phase.
        const double coarse = phase[(size_t) s];
        for (int l = -3; l <= 3; ++l)
        {
            if (l == 0)
                continue;
            const double ph = fracPart (coarse + 0.0025 * l);
            const auto r = fitter.shapeFitResidual (s, w, ph);
            if (r.residual < residual[(size_t) s])
            {
                residual[(size_t) s] = r.residual;
                phase[(size_t) s] = ph;
                gain[(size_t) s] = r.gain;
            }
        }
        // 0 is a perfect match, 1 means that the shape explains nothing.
        fit.shapeResidualRatio[(size_t) s] = (float) (residual[(size_t) s] / E0);
    }
    fit.sineResidualRatio = fit.shapeResidualRatio[0];

    // A non-sine shape only when it fits clearly better.
    int c = residual[0] > residual[1] ? 1 : 0;
    if (residual[2] < residual[(size_t) c])
        c = 2;
    if (residual[3] < residual[(size_t) c])
        c = 3;
    if (c != 0)
    {
        const double d = residual[(size_t) c], r = residual[0];
        // The first rule asks for half the sine's residual and a saving of 2.5 % of the energy.
        // The second admits smaller savings when the shape itself fits closely: with E0 = 1, a
        // sine at 0.02 and a triangle at 0.006 save only 0.014, but 0.006 is below 0.4 * 0.02 and
        // below 0.08.
        fit.nonSine = (d <= 0.5 * r && r - d >= 0.025 * E0) || (d <= 0.4 * r && r - d >= 0.004 * E0 && d <= 0.08 * E0);
    }
    const int shape = fit.nonSine ? c : 0;
    fit.shape = shape;

    // The chosen shape's residual, amplitude and phase.
    fit.chosenResidualRatio = (float) (residual[(size_t) shape] / E0);
    // The waveforms run from -1 to 1 and the model already contains the smoothing of the measuring
    // window, so the gain is the amplitude before that smoothing.
    fit.amplitude = (float) std::abs (gain[(size_t) shape]);
    fit.phase = (float) phase[(size_t) shape];
    const auto atZero = fitter.shapeFitResidual (shape, w, 0.0);
    // Phase 0 is accepted when it costs at most 2 % of the energy more than the best phase. Beyond
    // 12 cycles after the onset the start phase is no longer trusted: a rate error of one 0.4 %
    // step has grown to about 0.05 cycle by then.
    if (residual[(size_t) shape] + 0.02 * E0 >= atZero.residual && std::abs ((double) startTime) * w <= 12.0
        && std::abs (atZero.gain) > 0.0)
    {
        fit.retrigger = true;
        fit.inverted = atZero.gain < 0.0;
    }
    else
    {
        fit.retrigger = false;
        fit.inverted = shape == 2 && gain[(size_t) shape] < 0.0;
    }

    // A fit was found.
    fit.fitted = true;
    fit.rateHz = (float) w;
    return fit;
}

PitchCurve pitchCurveCents (const SampleAudio& audio, double sampleRate, int32_t startFrame, int32_t endFrame,
                            int32_t frameHop, float f0, int32_t frameCentreOffset)
{
    PitchCurve curve;
    if (! (f0 > 1.0f) || ! (sampleRate > 0.0) || frameHop < 1)
        return curve;

    const auto& mono = audio.mono;
    const int64_t n = (int64_t) mono.size();
    // Four cycles, within limits: at 48 kHz 55 Hz gives 3490 samples, while 110 Hz would need only
    // 1745 and gets 2048.
    const int64_t N = (int64_t) std::clamp (4.0 * sampleRate / f0, 2048.0, 8192.0);
    const int64_t half = N / 2;
    // Lags of 0.6 to 1.4 expected periods leave out half and double the period, so the curve
    // cannot jump by an octave.
    const int32_t minLag = std::max (2, (int32_t) std::floor (0.6 * sampleRate / f0));
    const int32_t maxLag = (int32_t) std::ceil (1.4 * sampleRate / f0);

    // Centres stay half a window away from both ends of the signal, so the pointer passed to
    // findPeriod covers N valid samples.
    const int64_t c0 = std::max<int64_t> (half, (int64_t) frameCentreOffset + (int64_t) startFrame * frameHop);
    const int64_t c1 = std::min<int64_t> ((int64_t) frameCentreOffset + (int64_t) endFrame * frameHop, n - half - 1);
    if (c0 >= c1)
        return curve;

    const int64_t hop2 = 2 * (int64_t) frameHop;
    // At least every second frame, and more widely spaced on long notes. A span of 240000 samples
    // with hop 240 holds 500 double hops; 500 / 250 = 2 makes the step 960 samples and gives 251
    // values.
    const int64_t u = std::max<int64_t> (1, std::max<int64_t> (1, (c1 - c0) / hop2) / 250) * hop2;
    curve.stepSeconds = (float) (u / sampleRate);
    curve.startSeconds = (float) (c0 / sampleRate);
    curve.windowSeconds = (float) (N / sampleRate);

    for (int64_t c = c0; c <= c1; c += u)
    {
        float clarity = 0.0f;
        const double period =
            findPeriod (mono.data() + (c - half), (int32_t) N, sampleRate, &clarity, minLag, maxLag);
        const bool ok = period > 0.0 && clarity > 0.5f;
        // A point without a period is stored as 0 and not left out, since a value's index
        // determines its time.
        curve.values.push_back (ok ? (float) (1200.0 * std::log2 ((sampleRate / period) / f0)) : 0.0f);
    }
    curve.valid = curve.values.size() >= 8;
    return curve;
}
} // namespace FenkSampleImport
