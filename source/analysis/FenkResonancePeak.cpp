/*
 * Looks for a level bump around a given cutoff in one spectrum and turns its height into a
 * resonance amount. The spectrum is reduced to level points, one per harmonic for pitched sound or
 * one per logarithmic band otherwise, and the highest point near the cutoff is compared with the
 * median of those further out. A pitched bump must also stick out from its neighbouring harmonics;
 * otherwise it is reported as smoothBump and not as found.
 */
#include "analysis/FenkResonancePeak.h"
#include "analysis/FenkInharmonicity.h"
#include "analysis/FenkSpectrum16k.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace FenkSampleImport
{
namespace
{
struct LevelPoint
{
    // Points are stored in ascending frequency; the bend test relies on neighbours in the vector
    // being neighbouring harmonics.
    double hz, db;
};
} // namespace

ResonancePeak detectResonancePeak (const SampleAudio& audio, int32_t centreSample, double sampleRate, double f0,
                                   float cutoffHz, double stiffness)
{
    ResonancePeak result;
    if (! (sampleRate > 0.0) || ! (cutoffHz >= 40.0f) || cutoffHz > (float) (0.45 * sampleRate))
        return result;

    std::vector<Complex> X;
    centredTransform16k (audio.mono, centreSample, X);
    auto power = [&X] (long b) {
        const double p = (b > 0 && b < 8192) ? (double) std::norm (X[(size_t) b]) : 0.0;
        return std::isfinite (p) ? p : 0.0; // a non-finite input sample counts as silence
    };

    // Levels of the harmonics, or of logarithmic bands.
    const bool pitched = f0 > 1.0;
    std::vector<LevelPoint> points;
    if (pitched)
    {
        for (int k = 1; k <= 256; ++k)
        {
            const double fk = partialFrequency (k, f0, stiffness);
            if (fk >= sampleRate / 2.0)
                break;
            // Sums five bins, as a partial rarely falls exactly on one. Bins outside 1..8191 add
            // nothing.
            const long c = std::lround (fk * 16384.0 / sampleRate);
            double e = 0.0;
            for (long b = c - 2; b <= c + 2; ++b)
                e += power (b);
            points.push_back ({ fk, 20.0 * std::log10 (std::max (std::sqrt (e), 1.0e-9)) });
        }
    }
    else
    {
        const double top = std::min (0.49 * sampleRate, 20000.0);
        const double base = top / 40.0;
        for (int j = 0; j < 200; ++j)
        {
            const double lo = 40.0 * std::pow (base, j / 200.0), hi = 40.0 * std::pow (base, (j + 1) / 200.0);
            const long a = std::max (1L, (long) (lo * 16384.0 / sampleRate));
            const long b = std::min ((long) (hi * 16384.0 / sampleRate), 8191L);
            // Low bands can be narrower than a bin and are skipped. At 48 kHz the first band spans
            // bins 13 to 14 and stays, while the second starts and ends in bin 14.
            if (a >= b)
                continue;
            double e = 0.0;
            for (long i = a; i <= b; ++i)
                e += power (i);
            // Mean power, so the wide upper bands do not read louder merely for holding more bins.
            points.push_back ({ std::sqrt (lo * hi),
                                20.0 * std::log10 (std::max (std::sqrt (e / (double) (b - a + 1)), 1.0e-9)) });
        }
    }
    if (points.size() < 8)
        return result;

    // Prominence near the cutoff.
    const double fc = cutoffHz;
    auto isNear = [fc] (double hz) { return hz >= 0.8 * fc && hz <= 1.25 * fc; };
    auto isAround = [fc] (double hz) { return hz >= 0.35 * fc && hz <= 3.2 * fc; };
    double peak = -1.0e300;
    bool anyNear = false;
    std::vector<double> reference;
    for (const auto& p : points)
    {
        if (isNear (p.hz))
        {
            anyNear = true;
            peak = std::max (peak, p.db);
        }
        else if (isAround (p.hz))
            reference.push_back (p.db);
    }
    if (! anyNear || reference.size() < 3)
        return result;
    // A median, so a few loud or missing partials hardly move the reference.
    std::sort (reference.begin(), reference.end());
    // Stays set in the result even when a later test rejects the bump.
    result.prominenceDb = (float) (peak - reference[reference.size() / 2]);

    const double E = pitched ? 16.0 : 6.0;
    const double R = pitched ? 32.0 : 22.0;
    if (result.prominenceDb < E)
        return result;

    // A pitched bump must be one harmonic standing out of a smooth neighbourhood.
    if (pitched)
    {
        const int count = (int) points.size();
        // Height above the average of both neighbours: 10, 30, 14 dB gives 18. Needs a point on
        // each side, hence the loops from 1 to count - 2.
        auto bend = [&points] (int p) { return points[(size_t) p].db - 0.5 * (points[(size_t) p - 1].db + points[(size_t) p + 1].db); };
        int H = -1;
        for (int p = 1; p <= count - 2; ++p)
            if (isNear (points[(size_t) p].hz) && (H < 0 || points[(size_t) p].db > points[(size_t) H].db))
                H = p;
        double J = 0.0, roughness = 0.0;
        if (H >= 0)
        {
            J = bend (H);
            double sum = 0.0;
            int used = 0;
            // Leaves out H and its direct neighbours, whose bends contain the bump itself.
            for (int p = 1; p <= count - 2; ++p)
                if (std::abs (p - H) > 1 && isAround (points[(size_t) p].hz))
                {
                    const double b = bend (p);
                    sum += b * b;
                    ++used;
                }
            // With fewer than three bends to judge by, only the fixed 6 dB test applies.
            roughness = used >= 3 ? std::sqrt (sum / used) : 0.0;
        }
        if (H < 0 || J < 6.0 || J < 3.0 * roughness)
        {
            result.smoothBump = true;
            return result;
        }
    }

    result.found = true;
    // A pitched prominence of 24 dB lies halfway from 16 to 32 and gives 0.325.
    result.resonance = (float) std::clamp (0.65 * (result.prominenceDb - E) / (R - E), 0.0, 0.65);
    return result;
}
} // namespace FenkSampleImport
