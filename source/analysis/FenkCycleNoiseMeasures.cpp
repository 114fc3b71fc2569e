// The noise measures of the cycle analyser: how much noise lies between the
// harmonics and what it looks like.
#include "analysis/FenkCycleAnalyser.h"
#include "analysis/FenkInharmonicity.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace FenkSampleImport
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// For power ratios; the floor bounds the result, so 1e-18 gives at least -180 dB.
double db (double ratio, double floor) { return 10.0 * std::log10 (std::max (ratio, floor)); }

// Least squares y = c0 + c1 d + c2 d^2 by the normal equations, Gaussian
// elimination with partial pivoting.
std::array<double, 3> fitQuadratic (const std::vector<double>& d, const std::vector<double>& y)
{
    // The first three columns hold the sums of products of 1, d and d^2, the fourth the same sums
    // with y.
    double A[3][4] {};
    for (size_t i = 0; i < d.size(); ++i)
    {
        const double p[3] = { 1.0, d[i], d[i] * d[i] };
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
                A[r][c] += p[r] * p[c];
            A[r][3] += p[r] * y[i];
        }
    }
    for (int col = 0; col < 3; ++col)
    {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::abs (A[r][col]) > std::abs (A[pivot][col]))
                pivot = r;
        // A column without a usable pivot is left as it is; the back substitution then sets its
        // coefficient to 0, so points that cannot determine a curve still give a finite fit.
        if (std::abs (A[pivot][col]) < 1.0e-12)
            continue;
        if (pivot != col)
            for (int c = 0; c < 4; ++c)
                std::swap (A[col][c], A[pivot][c]);
        for (int r = col + 1; r < 3; ++r)
        {
            const double f = A[r][col] / A[col][col];
            for (int c = col; c < 4; ++c)
                A[r][c] -= f * A[col][c];
        }
    }
    std::array<double, 3> coef {};
    // Solved from c2 down to c0, since each row needs the coefficients after it.
    for (int r = 2; r >= 0; --r)
    {
        if (std::abs (A[r][r]) <= 1.0e-12)
        {
            coef[(size_t) r] = 0.0;
            continue;
        }
        double s = A[r][3];
        for (int c = r + 1; c < 3; ++c)
            s -= A[r][c] * coef[(size_t) c];
        coef[(size_t) r] = s / A[r][r];
    }
    return coef;
}

// The colour model: a 700 Hz one-pole low-pass at colour 0, flat at 0.5, its
// complementary high-pass at 1.
double colourGainSquared (double colour, double F, double sampleRate)
{
    // The pole of the low-pass; at 48 kHz about 0.912. The factor 1 - p brings H to 1 at 0 Hz.
    const double p = std::exp (-2.0 * pi * 700.0 / sampleRate);
    const std::complex<double> H = (1.0 - p) / (1.0 - p * std::exp (std::complex<double> (0.0, -2.0 * pi * F / sampleRate)));
    // Both branches give 1 at colour 0.5, so the model changes without a step. At 0.75 G is 1 -
    // 0.5 H, which at 0 Hz leaves a squared gain of 0.25.
    const std::complex<double> G = colour <= 0.5 ? (1.0 - 2.0 * colour) * H + 2.0 * colour
                                                 : 1.0 - (2.0 * colour - 1.0) * H;
    return std::norm (G);
}
} // namespace

// measureNoise's steps: the geometry and range measured, the noise of each
// band between partials, and what the later measures take from it.
struct CycleAnalyser::NoiseRun
{
    NoiseRun (const CycleAnalyser& owner, const Geometry& geometry, int partials, CycleMeasures* into)
        : a (owner), g (geometry), K0 (partials), measures (into), h (geometry.h), width (2.0 * geometry.h + 1.0)
    {
    }

    // The steps depend on their order: takeRange sets kMax, measureBands sizes the band arrays and
    // fills in a first estimate, measureGaps refines it and forms the total, and the ratio and
    // colour steps read these results.
    void takeRange();
    void measureBands();
    bool gapBins (int k, long& lo, long& hi) const;
    void measureGaps();
    void gapStatistics();
    void sidebandsAndCoherence();
    void noiseToHarmonic();
    void upperNoise();
    void noiseColour();
    void subharmonic();

    const CycleAnalyser& a;
    // Held by reference, so the geometry must outlive the run.
    const Geometry& g;
    const int K0;
    CycleMeasures* const measures; // null: the noise-to-harmonic ratio alone
    const int h;
    const double width; // a band's bins

    int kMax = 1; // the highest measured partial
    // Per band k (between partials k and k + 1): its noise power, and per bin.
    std::vector<double> bandNoise, binNoise;
    // Sums over partials 1..kMax; totalNoise is formed once the gap medians have replaced the
    // first estimates.
    double harmonicPower = 0.0, totalNoise = 0.0;
    double excessSum = 0.0;
    int excessCount = 0;
    double nhr = -200.0; // noise-to-harmonic ratio, dB
};

// Measured range.
void CycleAnalyser::NoiseRun::takeRange()
{
    // Partials above 16 kHz are left out. The division needs a positive f0, which analyse ensures
    // by measuring only above 1 Hz.
    kMax = std::clamp ((int) std::floor (16000.0 / g.f0), 1, K0);
    if (g.stiffness > 0.0)
        while (kMax > 1 && partialFrequency (kMax, g.f0, g.stiffness) > 16000.0)
            --kMax;
}

// The partials' power and each band's noise from its gap magnitude.
void CycleAnalyser::NoiseRun::measureBands()
{
    // Indexed by partial number, so entry 0 stays unused.
    bandNoise.assign ((size_t) kMax + 1, 0.0);
    binNoise.assign ((size_t) kMax + 1, 0.0);
    for (int k = 1; k <= kMax; ++k)
    {
        const double peak = a.bandMag (g.pos (k), h);
        const double gap = a.bandMag (g.mid (k), h);
        harmonicPower += peak * peak;
        // The middle of the gap is read with as many bins as the partial, giving a usable value
        // even where the gap is too narrow for a median.
        bandNoise[(size_t) k] = gap * gap;
        binNoise[(size_t) k] = gap * gap / width;
    }
}

// The bins between partials k and k + 1 clear of both; false where too few.
bool CycleAnalyser::NoiseRun::gapBins (int k, long& lo, long& hi) const
{
    // Three bins beyond the main lobe are kept free on each side. With h = 2 and partials at bins
    // 100 and 200, bins 105..195 remain.
    lo = (long) std::ceil (g.pos (k) + h + 3);
    hi = (long) std::floor (g.pos (k + 1) - h - 3);
    // At least five bins are needed, all inside the spectrum. lo and hi are written even when the
    // result is false and must not be used then.
    return hi - lo >= 4 && hi < 8192;
}

// Gap noise from the median of the bins between two partials.
void CycleAnalyser::NoiseRun::measureGaps()
{
    std::vector<float> gapPowers;
    for (int k = 1; k <= kMax; ++k)
    {
        long lo, hi;
        // A narrow gap keeps the estimate from measureBands.
        if (! gapBins (k, lo, hi))
            continue;
        gapPowers.clear();
        double sum = 0.0, maximum = 0.0;
        for (long b = lo; b <= hi; ++b)
        {
            const float p = a.power (b);
            gapPowers.push_back (p);
            sum += p;
            maximum = std::max (maximum, (double) p);
        }
        const double mean = sum / (double) gapPowers.size();
        // The median barely moves when a few bins hold a stray tone, while the mean rises with
        // them; the distance between the two is used below.
        std::nth_element (gapPowers.begin(), gapPowers.begin() + (long) (gapPowers.size() / 2), gapPowers.end());
        const double median = gapPowers[gapPowers.size() / 2];
        binNoise[(size_t) k] = median / std::log (2.0); // mean of exponentially distributed power from its median
        // Scaled back to a band of 2h + 1 bins, so refined and unrefined bands can be added
        // together.
        bandNoise[(size_t) k] = binNoise[(size_t) k] * width;
        // Plain noise gives around 1.6 dB here, since its mean is 1 / ln 2 times its median.
        // Larger values mean that single bins stick out.
        excessSum += 10.0 * std::log10 (std::max (mean, 1.0e-30) / std::max (median, 1.0e-30));
        ++excessCount;
        if (measures != nullptr && k <= 12)
        {
            const double m = std::max (median, 1.0e-30);
            // A gap counts as holding a stray tone when its mean is at least about 5 times the
            // median and its strongest bin about 32 times. Asking for both keeps a generally
            // uneven gap from counting.
            if (10.0 * std::log10 (std::max (mean, 1.0e-30) / m) >= 7.0 && 10.0 * std::log10 (std::max (maximum, 1.0e-30) / m) >= 15.0)
                ++measures->spuriousGapCount;
        }
    }
    // Added up only now, because the loop above replaces band values.
    for (int k = 1; k <= kMax; ++k)
        totalNoise += bandNoise[(size_t) k];
}

// Gap statistics: the mean excess, the noise floor per band and its
// roughness about a quadratic.
void CycleAnalyser::NoiseRun::gapStatistics()
{
    measures->gapExcessDb = excessCount > 0 ? (float) (excessSum / excessCount) : 0.0f;
    std::vector<double> xs, ys;
    for (int k = 1; k <= kMax; ++k)
    {
        const double fmid = g.hz (g.mid (k));
        // Bands without measurable noise are skipped, as their logarithm would distort the fit.
        if (fmid < 60.0 || fmid > 6000.0 || ! (binNoise[(size_t) k] > 1.0e-30))
            continue;
        xs.push_back (std::log2 (fmid));
        ys.push_back (10.0 * std::log10 (binNoise[(size_t) k]));
        measures->gapFrequencyHz.push_back ((float) fmid);
        measures->gapNoiseDb.push_back ((float) ys.back());
    }
    // With fewer than eight bands a quadratic would follow the points too closely, so the
    // roughness keeps its default of 0.
    if (xs.size() >= 8)
    {
        std::vector<double> d (xs.size());
        // Octaves above the first gap used; starting at 0 keeps the sums of the fit small.
        for (size_t i = 0; i < xs.size(); ++i)
            d[i] = xs[i] - xs[0];
        const auto c = fitQuadratic (d, ys);
        double sq = 0.0;
        for (size_t i = 0; i < d.size(); ++i)
        {
            const double r = ys[i] - (c[0] + c[1] * d[i] + c[2] * d[i] * d[i]);
            sq += r * r;
        }
        measures->noiseFloorRoughnessDb = (float) std::sqrt (sq / (double) d.size());
    }
}

// Sidebands beside the harmonics, and coherence of the gap noise.
void CycleAnalyser::NoiseRun::sidebandsAndCoherence()
{
    const double guard = h + 3;
    const double raw = g.f0 * 0.06 * 16384.0 / g.sampleRate;
    const double w = std::max (4.0, raw);
    // The strips beside both partials and the one in the middle must fit into the gap without
    // touching. raw >= 6 asks for partials at least 100 bins apart, about 293 Hz at 48 kHz for the
    // 16384-point spectrum.
    if (! (kMax >= 6 && raw >= 6.0 && g.binF0 >= 2.0 * guard + 2.0 * w + 0.16 * g.binF0 + 6.0))
        return;
    double nearSum = 0.0, centreSum = 0.0;
    int counted = 0;
    for (int k = 2; k <= std::min (kMax, 12); ++k)
    {
        const double lo = g.pos (k), hi = g.pos (k + 1), m = 0.5 * (lo + hi);
        // With h = 2 and partials at bins 200 and 300, the side strips are bins 205..211 and
        // 289..295, the centre strip 242..258.
        const double near = a.medianPower ({ { lo + guard, lo + guard + w }, { hi - guard - w, hi - guard } });
        const double centre = a.medianPower ({ { m - 0.08 * (hi - lo), m + 0.08 * (hi - lo) } });
        // A 0 from either median means no usable reading, so the gap is left out of both sums.
        if (near > 0.0 && centre > 0.0)
        {
            nearSum += near;
            centreSum += centre;
            ++counted;
        }
    }
    if (! (counted >= 5 && centreSum > 0.0))
        return;
    // Above 0 dB when the noise gathers around the harmonics rather than filling the gaps evenly.
    measures->sidebandExcessDb = (float) db (nearSum / centreSum, 1.0e-30);

    // Each gap bin is compared with the bin one fundamental higher, which has the same place in
    // the next gap.
    const long d = std::lround (g.binF0);
    std::complex<double> C;
    double E = 0.0;
    int bins = 0;
    for (int k = 2; k <= K0; ++k)
    {
        const double fmid = g.hz (g.mid (k - 1));
        if (fmid < 3000.0 || fmid > 9000.0)
            continue;
        const double lo = g.pos (k - 1), hi = g.pos (k);
        // Only the middle 60 percent of the gap is used, away from the partials themselves.
        for (long i = (long) std::ceil (lo + 0.2 * (hi - lo)); i <= (long) std::floor (lo + 0.8 * (hi - lo)); ++i)
        {
            if (i < 1 || i + d >= 8192)
                continue;
            const std::complex<double> xi (a.spectrum[(size_t) i]), xd (a.spectrum[(size_t) (i + d)]);
            // Products whose phase stays the same from bin to bin add up; random phases cancel. E
            // bounds the magnitude of C, so the coherence lies between 0 and 1.
            C += xi * std::conj (xd);
            E += (std::norm (xi) + std::norm (xd)) / 2.0;
            ++bins;
        }
    }
    // A short sum would look coherent by chance, so fewer than 200 bins report 0 and not valid.
    measures->gapCoherenceValid = bins >= 200;
    measures->gapCoherence = measures->gapCoherenceValid && E > 0.0 ? (float) (std::abs (C) / E) : 0.0f;
}

// Noise-to-harmonic ratio: the average noise per bin spread over every
// bin up to the highest measured partial.
void CycleAnalyser::NoiseRun::noiseToHarmonic()
{
    const double topPos = g.pos (kMax);
    // Mean band noise 0.05 over a width of 5 is 0.01 per bin; across 1000 bins that is 10, and
    // against a harmonic power of 1000 the ratio is -20 dB. Without harmonic power nhr stays at
    // -200.
    if (harmonicPower > 1.0e-18)
        nhr = db ((totalNoise / kMax / width) * topPos / harmonicPower, 1.0e-18);
}

// ... and over the top third of the measured partials.
void CycleAnalyser::NoiseRun::upperNoise()
{
    if (harmonicPower > 1.0e-18 && kMax >= 6)
    {
        const double topPos = g.pos (kMax);
        // With 12 measured partials these are bands 9..12; with the minimum of 6, bands 5 and 6.
        const int first = kMax - kMax / 3 + 1;
        double sum = 0.0;
        for (int k = first; k <= kMax; ++k)
            sum += bandNoise[(size_t) k];
        const double mean = sum / (double) (kMax - first + 1);
        // The upper bands' noise per bin is spread over the whole range and set against all
        // harmonics, so the value compares directly with the overall ratio.
        measures->upperNoiseToHarmonicDb = (float) db (mean / width * topPos / harmonicPower, 1.0e-18);
        measures->upperNoiseValid = true;
    }
    measures->noiseToHarmonicDb = (float) nhr;
    // Starts out equal to the plain ratio. noiseColour replaces it only when its fit is accepted,
    // so this step has to run first.
    measures->whiteNoiseToHarmonicDb = (float) nhr;
}

// Noise colour: the colour model that fits the bands' noise best, where
// it fits well enough, and the white noise-to-harmonic ratio under it.
void CycleAnalyser::NoiseRun::noiseColour()
{
    // With so little noise the colour is not fitted and keeps its flat default.
    if (! (nhr > -30.0))
        return;
    const double fmax = std::min (0.25 * g.sampleRate, 6000.0);
    std::vector<double> F, L;
    int below1k = 0, gaps = 0;
    double binTotal = 0.0;
    for (int k = 1; k <= kMax; ++k)
    {
        const double fmid = g.hz (g.mid (k));
        if (fmid < 60.0 || fmid > fmax || ! (binNoise[(size_t) k] > 1.0e-30))
            continue;
        F.push_back (fmid);
        // The added term grows with the cube of frequency and is small in this range: 0.125 dB at
        // 6 kHz.
        L.push_back (10.0 * std::log10 (binNoise[(size_t) k]) + std::pow (fmid / 12000.0, 3.0));
        if (fmid < 1000.0)
            ++below1k;
        long lo, hi;
        if (gapBins (k, lo, hi))
        {
            binTotal += (double) (hi - lo + 1);
            ++gaps;
        }
    }
    // The model bends around 700 Hz, so without some bands below 1 kHz the colours could not be
    // told apart.
    if (! (below1k >= 3 && F.size() >= 8))
        return;

    double bestColour = 0.5, bestError = 1.0e30;
    auto tryColour = [&] (double colour)
    {
        std::vector<double> r (F.size());
        double mean = 0.0;
        for (size_t i = 0; i < F.size(); ++i)
        {
            // What remains after removing the model's shape. The error is taken about the mean, so
            // only the shape matters and not the noise level.
            r[i] = L[i] - 10.0 * std::log10 (std::max (1.0e-12, colourGainSquared (colour, F[i], g.sampleRate)));
            mean += r[i];
        }
        mean /= (double) r.size();
        double error = 0.0;
        for (const double v : r)
            error += (v - mean) * (v - mean);
        // The margin makes a tie keep the colour tried earlier. As the search moves outwards from
        // 0.5, the one nearer to flat wins.
        if (error < bestError - 1.0e-9)
        {
            bestError = error;
            bestColour = colour;
        }
    };
    tryColour (0.5);
    for (int i = 1; i <= 50; ++i)
    {
        tryColour (0.5 + 0.01 * i);
        tryColour (0.5 - 0.01 * i);
    }
    // A slight tilt is treated as flat: 0.55 becomes 0.5, while 0.6 is kept.
    if (std::abs (bestColour - 0.5) < 0.09)
        bestColour = 0.5;
    measures->noiseColourFitDb = (float) std::sqrt (bestError / (double) F.size());

    const double meanBins = std::max (1.5, gaps > 0 ? binTotal / gaps : 5.0);
    // Gaps with few bins give uncertain levels, so they are allowed a worse fit: 5 bins on average
    // permit about 5.8 dB, and from 35 bins on the limit is 2.2 dB.
    const double limit = std::max (2.2, std::sqrt (1.5 / meanBins) * 5.57 * 1.9);
    if (measures->noiseColourFitDb <= limit)
    {
        measures->noiseColourValid = true;
        measures->noiseColour = (float) bestColour;
        double meanGain = 0.0;
        for (int k = 1; k <= kMax; ++k)
            meanGain += colourGainSquared (bestColour, g.hz (g.mid (k)), g.sampleRate);
        meanGain /= kMax;
        // Takes the filter's average gain back out, giving the level the noise would have before
        // colouring. A mean gain of 0.25 turns -20 dB into about -14 dB.
        measures->whiteNoiseToHarmonicDb = (float) (nhr - 10.0 * std::log10 (std::max (1.0e-6, meanGain)));
    }
}

// Subharmonic at half the fundamental.
void CycleAnalyser::NoiseRun::subharmonic()
{
    // Half the fundamental lies half a spacing below the first partial; the width test keeps the
    // two bands from overlapping.
    if (! (width < 0.5 * g.binF0 && g.f0 >= 40.0))
        return;
    const double sub = a.bandMag (0.5 * g.binF0, h);
    const double fund = a.bandMag (g.binF0, h);
    double floorLevel = 0.0;
    const int n = std::min (kMax, 3);
    // The local floor is the average of up to three points midway between partials, at 1.5, 2.5
    // and 3.5 times f0.
    for (int k = 1; k <= n; ++k)
        floorLevel += a.bandMag ((k + 0.5) * g.binF0, h);
    floorLevel /= n;
    // Set even if no subharmonic is found, so a ratio of 0 can be told from a measurement that did
    // not run.
    measures->fundamentalMeasured = true;
    // The floor is removed as power: a subharmonic of 0.5 over a floor of 0.1 and a fundamental of
    // 1 gives about 0.49.
    if (fund > 1.0e-12 && sub >= 3.0 * floorLevel && 0.35 * sub >= floorLevel)
        measures->subharmonicRatio = (float) (std::sqrt (std::max (0.0, sub * sub - floorLevel * floorLevel)) / fund);
}

// Without measures only the steps up to the noise-to-harmonic ratio run. The other steps write
// through the measures pointer and must stay behind the null checks.
void CycleAnalyser::measureNoise (const Geometry& g, int K0, float* noiseToHarmonicOut, CycleMeasures* measures) const
{
    NoiseRun run (*this, g, K0, measures);
    run.takeRange();
    run.measureBands();
    run.measureGaps();
    if (measures != nullptr)
    {
        run.gapStatistics();
        run.sidebandsAndCoherence();
    }
    run.noiseToHarmonic();
    if (noiseToHarmonicOut != nullptr)
        *noiseToHarmonicOut = (float) run.nhr;
    if (measures == nullptr)
        return;
    run.upperNoise();
    run.noiseColour();
    run.subharmonic();
}
} // namespace FenkSampleImport
