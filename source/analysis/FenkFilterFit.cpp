/*
 * Searches for the filter type, stage count, resonance and cutoff movement that best explain a
 * sample's band levels. The main fit picks the loud frames, masks weak bands, and tries every
 * configuration at each listed resonance, alternating between tracking a cutoff path and refitting
 * gains and a fixed spectrum. The errors are in dB RMS over the same masked cells, so they can be
 * compared with each other and with a filterless model. The winner then has to pass the sweep test
 * before per-frame cutoffs and power ratios are filled in; a usable low-pass track is stored
 * independently of that test.
 */
#include "analysis/FenkFilterFit.h"

#include <algorithm>
#include <cmath>

namespace FenkSampleImport
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int gridSize = 64;
constexpr int maxSelected = 60;
constexpr int rounds = 8;
constexpr double resonances[] = { 0.0, 0.15, 0.3, 0.45, 0.6 };
// The cost is linear in the distance, so a move of four steps adds 2 dB^2 whether it happens at
// once or over four frames. It is weighed against the squared error summed over a frame's kept
// bands, not their mean.
constexpr double pathStepCost = 0.5; // dB^2 per grid step between neighbouring frames

// Resonance 0 gives damping 2, and 0.6 gives 1 / 9.14, about 0.11; less damping means a higher
// peak at the cutoff.
double dampingFor (double resonance) { return 1.0 / (24.0 * resonance * resonance + 0.5); }

// Levels and mask of the selected frames, frame-major.
struct Cells
{
    int frames = 0, bands = 0;
    std::vector<double> S;
    std::vector<char> keep;
    double s (int f, int j) const { return S[(size_t) (f * bands + j)]; }
    bool kept (int f, int j) const { return keep[(size_t) (f * bands + j)] != 0; }
};

struct ConfigResult
{
    // The huge starting error lets the first finite fit win. An empty path marks a configuration
    // for which no fit was accepted.
    double error = 1.0e9;
    double resonance = 0.1;
    std::vector<int> path;
    std::vector<double> base;
};

// The error of one configuration at one resonance, with its cutoff path and
// fixed spectrum, after eight rounds of path tracking and refits.
ConfigResult fitConfiguration (const Cells& c, const std::vector<double>& g0, const std::vector<double>& R)
{
    // Needs at least one frame, because the path is traced back from frame F - 1. R holds the
    // filter response in dB as one row of B bands per grid cutoff.
    const int F = c.frames, B = c.bands;
    auto r = [&] (int i, int j) { return R[(size_t) (i * B + j)]; };

    std::vector<double> base ((size_t) B, 0.0);
    for (int j = 0; j < B; ++j)
    {
        // The spectrum starts from each band's highest level relative to its frame, which is where
        // a moving filter has attenuated that band least. The flag is needed because these
        // relative levels can all be negative, and a plain maximum from 0 would hide them.
        double best = 0.0;
        bool any = false;
        for (int f = 0; f < F; ++f)
            if (c.kept (f, j))
            {
                const double v = c.s (f, j) - g0[(size_t) f];
                best = any ? std::max (best, v) : v;
                any = true;
            }
        base[(size_t) j] = any ? best : 0.0;
    }

    std::vector<double> m ((size_t) (F * gridSize)), e ((size_t) (F * gridSize)), cost ((size_t) (F * gridSize));
    std::vector<int> from ((size_t) (F * gridSize)), path ((size_t) F);
    std::vector<double> g ((size_t) F, 0.0);

    // Each round solves for path and gains with the spectrum fixed, then for the spectrum with
    // path and gains fixed. Neither step can raise the squared error plus path cost, so the order
    // matters: the spectrum refit must use the gains of the path just found.
    for (int round = 0; round < rounds; ++round)
    {
        for (int f = 0; f < F; ++f)
            for (int i = 0; i < gridSize; ++i)
            {
                double sum = 0.0;
                int n = 0;
                for (int j = 0; j < B; ++j)
                    if (c.kept (f, j))
                    {
                        sum += c.s (f, j) - base[(size_t) j] - r (i, j);
                        ++n;
                    }
                // The mean residual is the least-squares gain for this frame at this cutoff, so
                // each grid point is judged by spectral shape and not by loudness.
                const double mean = n > 0 ? sum / n : 0.0;
                double err = 0.0;
                for (int j = 0; j < B; ++j)
                    if (c.kept (f, j))
                    {
                        const double d = c.s (f, j) - base[(size_t) j] - r (i, j) - mean;
                        err += d * d;
                    }
                m[(size_t) (f * gridSize + i)] = mean;
                e[(size_t) (f * gridSize + i)] = err;
            }

        // Smooth cutoff path by dynamic programming; the lowest index wins ties.
        for (int i = 0; i < gridSize; ++i)
            cost[(size_t) i] = e[(size_t) i];
        // After this step, cost holds the cheapest total of any path that reaches cutoff i at
        // frame f, and from holds the cutoff it came from. Trying all 64 predecessors makes the
        // work grow with the square of the grid size.
        for (int f = 1; f < F; ++f)
            for (int i = 0; i < gridSize; ++i)
            {
                double best = 0.0;
                int arg = -1;
                for (int k = 0; k < gridSize; ++k)
                {
                    const double v = cost[(size_t) ((f - 1) * gridSize + k)] + pathStepCost * std::abs (i - k);
                    if (arg < 0 || v < best)
                    {
                        best = v;
                        arg = k;
                    }
                }
                cost[(size_t) (f * gridSize + i)] = e[(size_t) (f * gridSize + i)] + best;
                from[(size_t) (f * gridSize + i)] = arg;
            }
        int end = 0;
        for (int i = 1; i < gridSize; ++i)
            if (cost[(size_t) ((F - 1) * gridSize + i)] < cost[(size_t) ((F - 1) * gridSize + end)])
                end = i;
        path[(size_t) (F - 1)] = end;
        // Walks back from the cheapest final cutoff; row 0 of from is never filled and is not read
        // here.
        for (int f = F - 1; f > 0; --f)
            path[(size_t) (f - 1)] = from[(size_t) (f * gridSize + path[(size_t) f])];

        for (int f = 0; f < F; ++f)
            g[(size_t) f] = m[(size_t) (f * gridSize + path[(size_t) f])];

        for (int j = 0; j < B; ++j)
        {
            double sum = 0.0;
            int n = 0;
            for (int f = 0; f < F; ++f)
                if (c.kept (f, j))
                {
                    sum += c.s (f, j) - g[(size_t) f] - r (path[(size_t) f], j);
                    ++n;
                }
            // A band without kept cells has no residual to average and stays at its starting value
            // of 0.
            if (n > 0)
                base[(size_t) j] = sum / n;
        }
    }

    // The path cost is left out of the reported error, so a configuration is not ranked worse
    // merely because its cutoff moves.
    double sq = 0.0;
    int n = 0;
    for (int f = 0; f < F; ++f)
        for (int j = 0; j < B; ++j)
            if (c.kept (f, j))
            {
                const double d = c.s (f, j) - g[(size_t) f] - base[(size_t) j] - r (path[(size_t) f], j);
                sq += d * d;
                ++n;
            }

    ConfigResult out;
    out.error = n > 0 ? std::sqrt (sq / n) : 1.0e9;
    out.path = std::move (path);
    out.base = std::move (base);
    return out;
}

double fitFlatSpectrum (const Cells& c)
{
    const int F = c.frames, B = c.bands;
    std::vector<double> g ((size_t) F, 0.0), base ((size_t) B, 0.0);
    // With every cell kept, one pass of band means and frame means would already be exact. The
    // mask couples the two, hence the repeated passes.
    for (int round = 0; round < 4; ++round)
    {
        for (int j = 0; j < B; ++j)
        {
            double sum = 0.0;
            int n = 0;
            for (int f = 0; f < F; ++f)
                if (c.kept (f, j))
                {
                    sum += c.s (f, j) - g[(size_t) f];
                    ++n;
                }
            base[(size_t) j] = n > 0 ? sum / n : 0.0;
        }
        for (int f = 0; f < F; ++f)
        {
            double sum = 0.0;
            int n = 0;
            for (int j = 0; j < B; ++j)
                if (c.kept (f, j))
                {
                    sum += c.s (f, j) - base[(size_t) j];
                    ++n;
                }
            g[(size_t) f] = n > 0 ? sum / n : 0.0;
        }
    }
    double sq = 0.0;
    int n = 0;
    for (int f = 0; f < F; ++f)
        for (int j = 0; j < B; ++j)
            if (c.kept (f, j))
            {
                const double d = c.s (f, j) - g[(size_t) f] - base[(size_t) j];
                sq += d * d;
                ++n;
            }
    return n > 0 ? std::sqrt (sq / n) : 0.0;
}
} // namespace

double filterResponseDb (int32_t type, double ratio, double damping)
{
    const double w = ratio * ratio;
    // The tiny terms keep the division and the logarithm finite, for example at the centre of a
    // notch, where the numerator is 0 and the result is -300 dB. A low-pass at its cutoff gives -6
    // dB for damping 2 and -3 dB for damping sqrt(2).
    const double den = (1.0 - w) * (1.0 - w) + damping * damping * w + 1.0e-30;
    double num = 1.0;
    if (type == 1)
        num = w;
    else if (type == 2)
        num = w * w;
    else if (type == 3)
        num = (1.0 - w) * (1.0 - w);
    return 10.0 * std::log10 (num / den + 1.0e-30);
}

double configurationResponseDb (int32_t type, bool twoStage, double resonance, double bandHz, double cutoffHz,
                                double sampleRate)
{
    // Both frequencies are held below half the sample rate, where the tangent has its pole and
    // would then turn negative.
    const double ratio = std::tan (pi * std::min (bandHz, 0.49 * sampleRate) / sampleRate)
                         / std::tan (pi * std::min (cutoffHz, 0.49 * sampleRate) / sampleRate);
    double db = filterResponseDb (type, ratio, dampingFor (resonance));
    // Only the first stage carries the resonance; the second is a fixed Butterworth stage that
    // adds another -3 dB at the cutoff of a low-pass. The floor applies to the sum of both stages.
    if (twoStage)
        db += filterResponseDb (type, ratio, std::sqrt (2.0));
    return std::max (db, -50.0);
}

double cutoffGridHz (int32_t index, double sampleRate)
{
    // At 44.1 kHz one grid step raises the cutoff by about 10%, which is the step that
    // pathStepCost charges for.
    return 40.0 * std::pow (0.45 * sampleRate / 40.0, index / 63.0);
}

ChosenConfiguration chooseConfiguration (const std::array<float, 8>& errors)
{
    ChosenConfiguration c;
    for (int i = 1; i < 8; ++i)
        if (errors[(size_t) i] < errors[(size_t) c.index])
            c.index = i;
    // Odd indices are the two-stage variants and the index below is the twin of the same type.
    // With errors 1.02 for one stage and 1.00 for two, 1.02 <= 1.03 and the single stage is taken.
    if (c.index % 2 == 1 && errors[(size_t) c.index - 1] <= 1.03f * errors[(size_t) c.index])
    {
        --c.index;
        c.preferredSingleStage = true;
    }
    return c;
}

bool isFilterSweep (int32_t chosenIndex, float chosenError, float lowPassError, float minCutoffHz, float maxCutoffHz)
{
    // The limits interact: a low-pass error of 4 dB requires a chosen error of 2.2 dB or less,
    // while above about 5.8 dB the fixed 3.2 dB limit is the stricter one. The cutoff has to move
    // because the fixed spectrum can absorb a stationary filter.
    return chosenIndex != 0 && chosenError <= 0.55f * lowPassError && chosenError <= 3.2f && lowPassError >= 1.5f
           && maxCutoffHz >= 1.4f * minCutoffHz;
}

std::vector<float> cutoffPerFrame (const std::vector<float>& pathHz, const std::vector<int32_t>& selectedFrames,
                                   int32_t frameCount)
{
    std::vector<float> out ((size_t) std::max (frameCount, 0), 0.0f);
    const size_t n = std::min (pathHz.size(), selectedFrames.size());
    if (n == 0)
        return out;
    for (int i = 0; i < frameCount; ++i)
    {
        // The binary search relies on selectedFrames being in ascending order.
        const auto it = std::lower_bound (selectedFrames.begin(), selectedFrames.begin() + (long) n, i);
        const auto j = (size_t) (it - selectedFrames.begin());
        if (j == 0)
            out[(size_t) i] = pathHz[0];
        else if (j >= n)
            out[(size_t) i] = pathHz[n - 1];
        else
        {
            const int a = selectedFrames[j - 1], b = selectedFrames[j];
            // Interpolating logarithms gives equal ratios per frame: between 200 Hz at frame 10
            // and 800 Hz at frame 20, frame 15 gets 400 Hz. The path values must be positive for
            // this.
            const double t = b > a ? (double) (i - a) / (b - a) : 0.0;
            out[(size_t) i] = (float) std::exp ((1.0 - t) * std::log ((double) pathHz[j - 1])
                                                + t * std::log ((double) pathHz[j]));
        }
    }
    return out;
}

FilterFit fitFilterTrack (const FrameAnalysis& frames, int32_t firstFrame, int32_t lastFrame, double sampleRate)
{
    FilterFit fit;
    const int total = frames.frameCount();
    const int B = frames.bandCount;
    // The negated comparison also rejects a NaN sample rate.
    if (B < 8 || lastFrame - firstFrame < 14 || firstFrame < 0 || lastFrame >= total
        || frames.bandLevelsDb.size() < (size_t) total * (size_t) B || ! (sampleRate > 0.0))
        return fit;

    double peak = 0.0;
    for (int f = firstFrame; f <= lastFrame; ++f)
        peak = std::max (peak, (double) frames.rms[(size_t) f]);
    if (peak <= 1.0e-9)
        return fit;

    // Frames more than 20 dB below the peak are dropped, so that noise in quiet passages does not
    // steer the cutoff path.
    std::vector<int32_t> selected;
    for (int f = firstFrame; f <= lastFrame; ++f)
        if (frames.rms[(size_t) f] >= 0.1 * peak)
            selected.push_back (f);
    if (selected.size() < 12)
        return fit;
    if (selected.size() > (size_t) maxSelected)
    {
        std::vector<int32_t> kept;
        // Picks evenly spread frames and keeps them ascending and distinct: 150 candidates give
        // positions 0, 2, 5, 7 and so on up to 147. The cap bounds the cost of the 40 fits below.
        for (int k = 0; k < maxSelected; ++k)
            kept.push_back (selected[(size_t) k * selected.size() / maxSelected]);
        selected = std::move (kept);
    }

    const int F = (int) selected.size();
    Cells cells;
    cells.frames = F;
    cells.bands = B;
    cells.S.resize ((size_t) (F * B));
    cells.keep.resize ((size_t) (F * B));
    for (int f = 0; f < F; ++f)
    {
        double loudest = -1.0e300;
        for (int j = 0; j < B; ++j)
        {
            const double v = frames.bandLevel (selected[(size_t) f], j);
            cells.S[(size_t) (f * B + j)] = std::isfinite (v) ? v : -120.0;
            loudest = std::max (loudest, cells.S[(size_t) (f * B + j)]);
        }
        // The mask has the same 50 dB depth as the response floor. The loudest band passes its own
        // test, so each frame keeps at least one cell and the means have something to divide by.
        for (int j = 0; j < B; ++j)
            cells.keep[(size_t) (f * B + j)] = cells.S[(size_t) (f * B + j)] >= loudest - 50.0 ? 1 : 0;
    }

    fit.flatError = (float) fitFlatSpectrum (cells);

    std::vector<double> g0 ((size_t) F, 0.0);
    for (int f = 0; f < F; ++f)
    {
        double sum = 0.0;
        int n = 0;
        for (int j = 0; j < B; ++j)
            if (cells.kept (f, j))
            {
                sum += std::pow (10.0, cells.s (f, j) / 10.0);
                ++n;
            }
        // Averages power rather than dB, so the strongest bands dominate this reference level. It
        // only seeds the spectrum; the gains are refitted in every round.
        g0[(size_t) f] = n > 0 ? 10.0 * std::log10 (sum / n) : 0.0;
    }

    std::array<ConfigResult, 8> best;
    std::vector<double> R ((size_t) (gridSize * B));
    for (int c = 0; c < 8; ++c)
    {
        const int type = c / 2;
        const bool two = (c % 2) == 1;
        for (double r : resonances)
        {
            // The table depends on type, stages and resonance, so it is rebuilt for each
            // combination and then shared by all frames and rounds of the fit.
            for (int i = 0; i < gridSize; ++i)
                for (int j = 0; j < B; ++j)
                    R[(size_t) (i * B + j)] = configurationResponseDb (type, two, r, frames.bandCentresHz[(size_t) j],
                                                                       cutoffGridHz (i, sampleRate), sampleRate);
            auto result = fitConfiguration (cells, g0, R);
            // On equal errors the strict comparison keeps the lower resonance, as the list is
            // ascending.
            if (result.error < best[(size_t) c].error)
            {
                result.resonance = r;
                best[(size_t) c] = std::move (result);
            }
        }
        fit.errors[(size_t) c] = (float) best[(size_t) c].error;
        auto& pathHz = fit.cutoffPathHz[(size_t) c];
        // Writes one entry per selected frame even without a path, so the lengths stay matched
        // with selectedFrames.
        for (int f = 0; f < F; ++f)
            pathHz.push_back (best[(size_t) c].path.empty()
                                  ? 0.0f
                                  : (float) cutoffGridHz (best[(size_t) c].path[(size_t) f], sampleRate));
    }

    fit.fitted = true;
    fit.frameCount = F;
    fit.selectedFrames = selected;
    fit.lowPassError = fit.errors[0];

    const auto chosen = chooseConfiguration (fit.errors);
    const int c = chosen.index;
    fit.preferredSingleStage = chosen.preferredSingleStage;
    fit.filterType = c / 2;
    fit.twoStage = c % 2;
    fit.resonance = (float) best[(size_t) c].resonance;
    fit.chosenError = fit.errors[(size_t) c];

    // The low-pass must be good in absolute terms and clearly beat the filterless model: with a
    // flat error of 3 dB it needs 1.8 dB or less.
    if (fit.errors[0] <= 2.5f && fit.errors[0] <= 0.6f * fit.flatError)
    {
        fit.lowPassUsable = true;
        fit.lowPassCutoffPerFrame = cutoffPerFrame (fit.cutoffPathHz[0], selected, total);
    }

    if (c == 0 || best[(size_t) c].path.empty())
        return fit;

    // The extremes come from the selected frames alone, which is enough because the interpolation
    // and holding in cutoffPerFrame stay within them.
    const auto& path = fit.cutoffPathHz[(size_t) c];
    fit.minCutoffHz = *std::min_element (path.begin(), path.end());
    fit.maxCutoffHz = *std::max_element (path.begin(), path.end());
    if (! isFilterSweep (c, fit.chosenError, fit.errors[0], fit.minCutoffHz, fit.maxCutoffHz))
        return fit;

    fit.sweep = true;
    fit.sweepStartFrame = firstFrame;
    fit.sweepEndFrame = lastFrame;
    fit.cutoffHzPerFrame = cutoffPerFrame (path, selected, total);
    fit.powerRatioPerFrame.resize ((size_t) total);
    const auto& base = best[(size_t) c].base;
    // Sums the spectrum's power without the filter, as the denominator of the ratio. The fit can
    // shift a constant between gains and spectrum, but such an offset scales both sums alike and
    // cancels.
    double unfiltered = 0.0;
    for (int j = 0; j < B; ++j)
        unfiltered += std::pow (10.0, base[(size_t) j] / 10.0);
    for (int i = 0; i < total; ++i)
    {
        double passed = 0.0;
        for (int j = 0; j < B; ++j)
            passed += std::pow (10.0, (configurationResponseDb (fit.filterType, fit.twoStage != 0, fit.resonance,
                                                                frames.bandCentresHz[(size_t) j],
                                                                fit.cutoffHzPerFrame[(size_t) i], sampleRate)
                                       + base[(size_t) j])
                                          / 10.0);
        // Two equally strong bands, one passed at 0 dB and one at the -50 dB floor, give about
        // 0.5. A resonant boost can push the sum above the unfiltered power, which the upper limit
        // cuts to 1.
        fit.powerRatioPerFrame[(size_t) i] = (float) std::clamp (passed / std::max (unfiltered, 1.0e-30), 0.03, 1.0);
    }
    return fit;
}
} // namespace FenkSampleImport
