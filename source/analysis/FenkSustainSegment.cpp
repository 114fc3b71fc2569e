/*
 * Finds the steady part of a level curve and the frame where its release begins. The main search
 * smooths the curve, takes the longest flat run and trims it to a dependable core. If that finds
 * nothing, a second search accepts shorter plateaus, provided the level drops soon after them and
 * the curve ends shortly afterwards. Both work on positions relative to the first analysed frame
 * and convert to absolute frames when filling the result.
 */
#include "analysis/FenkSustainSegment.h"

#include <algorithm>
#include <cmath>

namespace FenkSampleImport
{
namespace
{
// The analysed range [start, end] of the RMS curve, with means cut to it.
struct Range
{
    // Held by reference, so the curve must outlive the range.
    const std::vector<float>& rms;
    // An empty curve keeps end at -1, which makes the length 0 and lets the callers leave early.
    int start = 0, end = -1;

    Range (const std::vector<float>& curve, int firstFrame, int lastFrame) : rms (curve)
    {
        const int size = (int) curve.size();
        if (size == 0)
            return;
        start = std::clamp (firstFrame, 0, size - 1);
        end = std::clamp (lastFrame, start, size - 1);
    }

    int length() const { return end - start + 1; }

    // Mean of rms over the absolute frames [a, b], cut to the range.
    double mean (int a, int b) const
    {
        a = std::max (a, start);
        b = std::min (b, end);
        if (b < a)
            return 0.0;
        double sum = 0.0;
        for (int k = a; k <= b; ++k)
            sum += rms[(size_t) k];
        return sum / (b - a + 1);
    }

    double meanAround (int frame, int halfWidth) const { return mean (frame - halfWidth, frame + halfWidth); }
};

int framesFor (double seconds, float secondsPerFrame)
{
    // At 0.01 s per frame, 0.3 s becomes 30 frames.
    return (int) std::lround (seconds / (double) secondsPerFrame);
}

// A flat run grown from position p of v: takes the next element while
// (max - min) stays at most factor x (max + min).
struct FlatRun
{
    int start = 0, end = 0; // inclusive positions
    double level = 0.0;
    int length() const { return end - start + 1; }
};

// With factor 0.1 a run whose maximum is 1.0 may go down to about 0.82. The level is the middle of
// the two extremes, not the mean.
FlatRun growFlatRun (const std::vector<double>& v, int p, double factor)
{
    double hi = v[(size_t) p], lo = v[(size_t) p];
    int q = p + 1;
    for (; q < (int) v.size(); ++q)
    {
        const double nh = std::max (hi, v[(size_t) q]);
        const double nl = std::min (lo, v[(size_t) q]);
        if (nh - nl > factor * (nh + nl))
            break;
        // Updated after the test, so the value that ends the run does not affect its level.
        hi = nh;
        lo = nl;
    }
    return { p, q - 1, (hi + lo) / 2.0 };
}

SustainSegment withPeak (double peak)
{
    SustainSegment s;
    s.peak = (float) peak;
    return s;
}
} // namespace

SustainSegment findFlatSustain (const FrameAnalysis& frames, int32_t firstFrame, int32_t lastFrame,
                                float secondsPerFrame)
{
    const Range r (frames.rms, firstFrame, lastFrame);
    const int n = r.length();
    if (n < 8 || ! (secondsPerFrame > 0.0f))
        return {};

    double peak = 0.0;
    // Means over five frames keep a single spike from setting the peak.
    for (int k = r.start; k <= r.end; ++k)
        peak = std::max (peak, r.meanAround (k, 2));
    if (peak <= 1.0e-9)
        return withPeak (peak);

    int P = framesFor (0.4, secondsPerFrame);
    if (P % 2 == 0)
        ++P;
    // An odd length makes the window symmetric: 0.4 s at 0.01 s per frame gives 41 frames, 20 on
    // each side.
    const int h = std::max (P, 5) / 2;
    std::vector<double> s ((size_t) n);
    for (int k = 0; k < n; ++k)
        s[(size_t) k] = r.meanAround (r.start + k, h);

    const int t = std::max (6, framesFor (0.3, secondsPerFrame));
    if (t > n)
        return withPeak (peak);

    FlatRun best;
    bool haveBest = false;
    for (int p = 0; p <= n - t; ++p)
    {
        const auto run = growFlatRun (s, p, 0.1);
        // Replaced by strictly longer runs, so the earliest of equal length stays. The 8 % floor
        // rules out long runs of near silence.
        if (run.length() >= t && (! haveBest || run.length() > best.length()) && run.level >= 0.08 * peak)
        {
            best = run;
            haveBest = true;
        }
    }
    if (! haveBest)
        return withPeak (peak);

    // A later, clearly lower steady part wins over an early loud one (a hold
    // or swell before the sustain).
    const int minSecond = std::max (t, (int) std::trunc (0.55 * best.length()));
    FlatRun second;
    bool haveSecond = false;
    for (int p = best.end + 1; p <= n - t; ++p)
    {
        const auto run = growFlatRun (s, p, 0.1);
        // After a first run of 100 frames at level 1.0, a later one needs at least 55 frames and a
        // level below 0.7.
        if (run.length() >= minSecond && (! haveSecond || run.length() > second.length())
            && run.level >= 0.08 * peak && run.level < 0.7 * best.level)
        {
            second = run;
            haveSecond = true;
        }
    }
    if (haveSecond)
        best = second;

    // Taken from the unsmoothed curve, unlike the run's own level.
    const double M = r.mean (r.start + best.start, r.start + best.end);

    // Grow the core outwards from the run's centre while the local level stays near M.
    const int E = std::max (2, framesFor (0.075, secondsPerFrame));
    auto near = [&] (int pos) {
        const double local = r.meanAround (r.start + pos, E);
        return local >= 0.6 * M && local <= 1.6 * M;
    };
    const int c = best.start + best.length() / 2;
    int lo = c, hi = c;
    while (lo - 1 >= 0 && near (lo - 1))
        --lo;
    while (hi + 1 <= n - 1 && near (hi + 1))
        ++hi;

    const int V = framesFor (0.12, secondsPerFrame);
    SustainSegment seg;
    // The core is limited to the run and loses 0.12 s at each end, because the smoothed values
    // there still mix in levels from outside the run.
    seg.startFrame = r.start + std::max (lo, best.start) + V;
    seg.endFrame = r.start + std::min (hi, best.end) - V;
    // Trimming may leave too little, so the minimum length is checked again.
    if (seg.endFrame - seg.startFrame + 1 < t)
        return withPeak (peak);

    seg.found = true;
    const double level = r.mean (seg.startFrame, seg.endFrame);
    double before = 0.0;
    // Frames after the segment are left out, so a louder part later on does not raise the peak.
    for (int k = r.start; k <= seg.startFrame - 1; ++k)
        before = std::max (before, r.meanAround (k, 2));
    seg.level = (float) level;
    seg.peak = (float) std::max (level, before);

    // J is the last place where the level is still near the sustain; the scan
    // runs to the end so a level that comes back after a dip moves J past it.
    int J = seg.endFrame;
    // The last step, one past the range, averages the final two frames and lets J reach r.end.
    for (int k = seg.endFrame + 1; k <= r.end + 1; ++k)
        if (r.mean (std::max (k - 2, r.start), std::min (k, r.end)) >= 0.85 * level)
            J = k - 1;
    // A release needs frames after J and an end below half the sustain level. A curve that stops
    // while still sounding has none.
    if (J < r.end - 1 && r.mean (r.end - 1, r.end) < 0.5 * level)
    {
        seg.releaseFound = true;
        seg.releaseFrame = J;
    }
    return seg;
}

SustainSegment findReleasedPlateau (const FrameAnalysis& frames, int32_t firstFrame, int32_t lastFrame,
                                    float secondsPerFrame)
{
    const Range r (frames.rms, firstFrame, lastFrame);
    const int n = r.length();
    if (n < 8 || ! (secondsPerFrame > 0.0f))
        return {};

    const auto& rms = frames.rms;
    // The fall after the plateau is checked up to the end of the whole curve, even beyond
    // lastFrame.
    const int lastOfSample = (int) rms.size() - 1;
    std::vector<double> w ((size_t) n);
    double u = 0.0;
    for (int k = 0; k < n; ++k)
    {
        w[(size_t) k] = r.meanAround (r.start + k, 2);
        u = std::max (u, w[(size_t) k]);
    }
    if (u <= 1.0e-9)
        return {};

    const int I = std::max (5, framesFor (0.15, secondsPerFrame));
    const int L = std::max (3, framesFor (0.3, secondsPerFrame));
    const int V = std::max (2, framesFor (0.12, secondsPerFrame));
    const int maxLoud = framesFor (0.45, secondsPerFrame);
    const int maxAfter = framesFor (0.65, secondsPerFrame);

    int bestStart = -1, bestLength = 0;
    double bestLevel = 0.0;
    for (int p = 0; p <= n - I; ++p)
    {
        // The looser factor 0.175 lets the minimum go down to about 70 % of the maximum.
        const auto run = growFlatRun (w, p, 0.175);
        const double m = run.level;
        int e = run.end;
        // Smoothing draws the first frames of the fall into the run. Frames whose raw level is
        // under 80 % of the run's are taken off again.
        while (e > p + I && (double) rms[(size_t) (r.start + e)] < 0.8 * m)
            --e;
        const int length = e - p + 1;
        if (length < I || m < 0.25 * u || length <= bestLength)
            continue;

        // The level must fall away after the run.
        const int afterFirst = r.start + e + 1;
        const int afterLast = std::min (r.start + e + L, lastOfSample);
        double minAll = m, minNear = m;
        for (int k = afterFirst; k <= afterLast; ++k)
        {
            minAll = std::min (minAll, (double) rms[(size_t) k]);
            if (k <= r.start + e + V)
                minNear = std::min (minNear, (double) rms[(size_t) k]);
        }
        const bool looked = afterLast >= afterFirst;
        const bool endsWithin = lastOfSample <= r.start + e + L;
        // Normally the level must fall by about 10 dB within L frames. If the curve ends within
        // that span, a fall to 65 % within V frames is enough.
        if (! (looked && (minAll <= 0.316 * m || (endsWithin && minNear <= 0.65 * m))))
            continue;

        // ... quickly, and close to the end of the file.
        int loud = 0;
        for (int k = afterFirst; k <= lastOfSample && (double) rms[(size_t) k] >= 0.05 * m; ++k)
            ++loud;
        // At 0.01 s per frame, at most 45 frames may stay above 5 % of the level before the first
        // quiet one, and at most 65 may follow the run.
        if (loud > maxLoud || lastOfSample - (r.start + e) > maxAfter)
            continue;

        bestStart = p;
        bestLength = length;
        bestLevel = m;
    }
    if (bestStart < 0)
        return {};

    SustainSegment seg;
    seg.found = seg.releaseFound = seg.endReleased = true;
    seg.startFrame = r.start + bestStart;
    seg.endFrame = seg.startFrame + bestLength - 1;
    // The level comes from the last 60 % of the plateau, the part next to the release: 30 of 50
    // frames.
    const int tail = std::min (bestLength, std::max (3, (int) std::lround (0.6 * bestLength)));
    const double level = r.mean (seg.endFrame - tail + 1, seg.endFrame);
    double peak = bestLevel;
    for (int k = 0; k <= bestStart + bestLength - 1; ++k)
        peak = std::max (peak, w[(size_t) k]);
    seg.level = (float) level;
    seg.peak = (float) peak;

    seg.releaseFrame = seg.endFrame;
    // Stops at the first three-frame mean below 85 % of the level, so a level that returns after a
    // dip does not move the release, unlike in findFlatSustain.
    for (int k = seg.endFrame; k <= r.end && r.meanAround (k, 1) >= 0.85 * level; ++k)
        seg.releaseFrame = k;
    return seg;
}

SustainSegment findSustainSegment (const FrameAnalysis& frames, int32_t firstFrame, int32_t lastFrame,
                                   float secondsPerFrame)
{
    // The stricter search goes first, and its result stands whenever it finds a segment, with or
    // without a release.
    auto flat = findFlatSustain (frames, firstFrame, lastFrame, secondsPerFrame);
    if (flat.found)
        return flat;
    return findReleasedPlateau (frames, firstFrame, lastFrame, secondsPerFrame);
}
} // namespace FenkSampleImport
