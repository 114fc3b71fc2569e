/*
 * Finds curve shapes for the attack, decay and release of the amplitude and filter envelopes by
 * trying a fixed set of shapes over a grid of lengths and delays. The two envelope functions at
 * the end locate the peak frame, scale the curve so that the peak is about 1, and pass it to a
 * shared decay and attack step, which calls the grid search. The times and sustain levels already
 * in the record are the starting guesses, so they must be filled in first. A segment is
 * overwritten only when a curved shape clearly beats a straight line; otherwise its time, type and
 * bend stay as they were.
 */
#include "analysis/FenkSegmentShapeFit.h"
#include "analysis/FenkEnvelopeModel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace FenkSampleImport
{
namespace
{
struct Shape
{
    int32_t type;
    float bend;
};

// Type 1, the straight line, is missing because the search scores it separately as the baseline.
// With a hold only positive bends are tried, in steps of 0.05 instead of 0.1; both lists have 22
// entries. The order matters, since the first of two equal errors wins.
std::vector<Shape> candidateShapes (bool holdAware)
{
    std::vector<Shape> shapes;
    for (int i = 1; i <= 20 && holdAware; ++i)
        shapes.push_back ({ 3, 0.05f * (float) i });
    for (int i = 1; i <= 10 && ! holdAware; ++i)
    {
        shapes.push_back ({ 3, 0.1f * (float) i });
        shapes.push_back ({ 3, -0.1f * (float) i });
    }
    shapes.push_back ({ 4, 0.0f });
    shapes.push_back ({ 2, 0.0f });
    return shapes;
}

float clampTime (double seconds) { return (float) std::clamp (seconds, 0.001, 30.0); }

struct Points
{
    std::vector<float> times, values;
    void add (float t, float v)
    {
        times.push_back (t);
        values.push_back (v);
    }
};

// Frames [from, to] of values with times 0, spf, 2 spf, ...
Points framePoints (int from, int to, float secondsPerFrame, const std::function<float (int)>& value)
{
    Points pts;
    for (int k = from; k <= to; ++k)
        pts.add ((float) (k - from) * secondsPerFrame, value (k));
    return pts;
}

// Consecutive points from the first at or above threshold, as a hold time,
// and whether the level falls from the top inside the points.
struct Hold
{
    float time = 0.0f;
    bool falls = false;
};

// Counts the leading values at or above the threshold and turns them into intervals, one fewer
// than the values. With 0.95, the values 1, 0.98, 0.96, 0.5 give k = 3, a hold of two frames, and
// falls true. If no value drops below, the hold merely ran into the end of the points and falls is
// false.
Hold measureHold (const std::vector<float>& values, float threshold, float secondsPerFrame)
{
    size_t k = 0;
    while (k < values.size() && values[k] >= threshold)
        ++k;
    return { (float) std::max ((int) k - 1, 0) * secondsPerFrame, k < values.size() };
}
} // namespace

SegmentShapeFit fitSegmentShape (const std::vector<float>& times, const std::vector<float>& values, float from,
                                 float to, float timeGuess, float delayRange, float holdTime)
{
    SegmentShapeFit fit;
    fit.time = timeGuess;
    const size_t count = std::min (times.size(), values.size());
    // Short, small or sparse segments keep the guessed time. The negated comparisons also turn
    // away values that are not a number.
    if (count < 8 || ! (timeGuess >= 0.12f) || ! (std::abs (to - from) >= 0.35f))
        return fit;

    const bool holdAware = holdTime >= 0.1f && holdTime < 0.97f * timeGuess;
    const auto shapes = candidateShapes (holdAware);

    std::vector<double> weight (count, 1.0);
    int inside = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const float t = times[i];
        // Errors inside the hold weigh three times as much, so a long tail cannot outvote the flat
        // part.
        if (holdAware && t >= 0.0f && t <= holdTime)
            weight[i] = 3.0;
        if (t >= -delayRange && t <= 1.5f * timeGuess)
            ++inside;
    }
    // One divisor for all candidates: it cancels in the comparison of shapes and matters only for
    // the absolute limit on linearError.
    const double W = std::max (inside, 8);

    const int steps = holdAware ? 20 : 10;
    const double step = holdAware ? 0.05 : 0.1;

    double linearError = std::numeric_limits<double>::max();
    double shapeError = std::numeric_limits<double>::max();
    double holdError = std::numeric_limits<double>::max();
    size_t bestShape = 0;
    float bestTime = timeGuess, holdBestTime = timeGuess;
    bool evaluated = false;

    std::vector<float> phase (count); // (t - D) / H, or -1 before and 2 after the segment
    for (int i = -steps; i <= steps; ++i)
    {
        // steps times step is 1 in both modes, so the lengths run from half to twice the guess. A
        // guess above 60 seconds leaves no length within the limit, and evaluated stays false.
        const double H = std::pow (2.0, i * step) * timeGuess;
        if (H < 0.02 || H > 30.0)
            continue;
        for (int j = -6; j <= 6; ++j)
        {
            // Thirteen delays from -delayRange to +delayRange. A range of 0.15 s gives steps of
            // 0.025 s.
            const double D = j * (double) delayRange / 6.0;
            // The phases depend only on H and D, so they are computed once and shared by all
            // shapes. They must be filled before errorOf runs.
            for (size_t k = 0; k < count; ++k)
            {
                const double u = (times[k] - D);
                phase[k] = u <= 0.0 ? -1.0f : (u >= H ? 2.0f : (float) (u / H));
            }
            auto errorOf = [&] (const Shape& s) {
                double e = 0.0;
                for (size_t k = 0; k < count; ++k)
                {
                    const float ph = phase[k];
                    const float pred = ph < 0.0f ? from : (ph > 1.0f ? to : shapeValue (s.type, s.bend, from, to, ph));
                    const double d = (double) values[k] - pred;
                    e += weight[k] * d * d;
                }
                return e / W;
            };

            evaluated = true;
            // The line gets the same choice of lengths and delays as the curves, so a wrong guess
            // of the time does not count against it alone.
            linearError = std::min (linearError, errorOf ({ 1, 0.0f }));
            for (size_t s = 0; s < shapes.size(); ++s)
            {
                const double e = errorOf (shapes[s]);
                if (e < shapeError)
                {
                    shapeError = e;
                    bestShape = s;
                    bestTime = (float) H;
                }
                // The best hold is tracked with its own length, which can differ from that of the
                // best shape; the swap at the end needs both.
                if (shapes[s].type == 2 && e < holdError)
                {
                    holdError = e;
                    holdBestTime = (float) H;
                }
            }
        }
    }
    if (! evaluated)
        return fit;

    fit.linearError = linearError;
    fit.shapeError = shapeError;
    const double ratio = holdAware ? 0.6 : 0.45;
    // The line must miss by more than 0.035 rms (0.035 squared is 0.001225), and the curve must
    // cut that error clearly. A linearError of 0.004 needs a shapeError below 0.0018, or below
    // 0.0024 with a hold.
    if (linearError > 0.001225 && shapeError < ratio * linearError)
    {
        fit.found = true;
        fit.type = shapes[bestShape].type;
        fit.bend = shapes[bestShape].bend;
        fit.time = clampTime (bestTime);
        // A nearly square power curve is better played as a hold when the
        // hold fits almost as well.
        if (fit.type == 3 && fit.bend >= 0.9f && holdError <= 1.6 * shapeError)
        {
            fit.type = 2;
            fit.bend = 0.0f;
            fit.time = clampTime (holdBestTime);
        }
    }
    return fit;
}

// The decay (from the peak frame p to end, with its hold) and, for a slow
// attack, the attack (from preRollStart to p) of one envelope, written into
// that envelope's fields of the record.
static void fitDecayAndAttack (int p, int end, int preRollStart, float secondsPerFrame, const std::function<float (int)>& value,
                        float& attack, float& decay, float sustain, float& holdTime, int32_t* types, float* bends)
{
    {
        const auto pts = framePoints (p, end, secondsPerFrame, value);
        const auto hold = measureHold (pts.values, 0.95f, secondsPerFrame);
        // The hold is stored even if no shape is found below. A level that never falls gives no
        // hold, and the fit then gets 0.
        if (hold.time >= 0.1f && hold.falls)
            holdTime = hold.time;
        const auto fit = fitSegmentShape (pts.times, pts.values, 1.0f, sustain, decay,
                                          1.5f * secondsPerFrame, hold.falls ? hold.time : 0.0f);
        if (fit.found)
        {
            types[1] = fit.type;
            bends[1] = fit.bend;
            decay = fit.time;
        }
    }

    if (attack >= 0.12f)
    {
        // The points begin before the attack, at an unknown distance from its onset, hence the
        // wide delay range of half the attack time.
        const auto pts = framePoints (preRollStart, p, secondsPerFrame, value);
        const auto fit = fitSegmentShape (pts.times, pts.values, 0.0f, 1.0f, attack, 0.5f * attack, 0.0f);
        if (fit.found)
        {
            types[0] = fit.type;
            bends[0] = fit.bend;
            attack = fit.time;
        }
    }
}

void fitAmpEnvelopeShapes (const std::vector<float>& rms, int32_t firstFrame, int32_t lastFrame,
                           float secondsPerFrame, const SustainSegment& segment, FenkSampleAnalysis& record)
{
    const int size = (int) rms.size();
    if (size == 0 || ! (secondsPerFrame > 0.0f))
        return;
    const int start = std::clamp ((int) firstFrame, 0, size - 1);
    const int rangeEnd = std::clamp ((int) lastFrame, start, size - 1);
    // With a sustain segment the decay ends where that segment starts, otherwise at the last
    // frame.
    const int end = segment.found ? std::clamp ((int) segment.startFrame, start, size - 1) : rangeEnd;

    auto mean5 = [&] (int k) { return meanAround (rms, 0, size - 1, k, 2); };
    float peak = 0.0f;
    for (int k = start; k <= end; ++k)
        peak = std::max (peak, mean5 (k));
    if (peak <= 1.0e-9f)
        return;
    int p = start;
    // Takes the first frame near the peak, not the highest one. If the level reaches 0.98 of the
    // peak at frame 12 and the peak itself at frame 40, p is 12 and the plateau counts as hold
    // instead of attack.
    for (int k = start; k <= end; ++k)
        if (mean5 (k) >= 0.97f * peak)
        {
            p = k;
            break;
        }
    auto level = [&] (int k) { return rms[(size_t) k] / peak; };

    fitDecayAndAttack (p, end, std::max (start - 10, 0), secondsPerFrame, level, record.ampAttack, record.ampDecay,
                       record.ampSustain, record.ampHoldTime, record.ampShapeTypes, record.ampShapeBends);

    if (segment.releaseFound && record.ampRelease >= 0.12f)
    {
        Points pts;
        // Time 0 is the release frame. Up to 14 frames before it have negative times and show the
        // fit where the sustain level ends. A sustain below 0.35 gives no fit, as the span is too
        // small.
        for (int k = std::max (start, (int) segment.releaseFrame - 14); k <= rangeEnd; ++k)
            pts.add ((float) (k - segment.releaseFrame) * secondsPerFrame, level (k));
        const auto fit = fitSegmentShape (pts.times, pts.values, record.ampSustain, 0.0f, record.ampRelease,
                                          0.15f, 0.0f);
        if (fit.found)
        {
            record.ampShapeTypes[2] = fit.type;
            record.ampShapeBends[2] = fit.bend;
            record.ampRelease = fit.time;
        }
    }
}

void fitFilterEnvelopeShapes (const std::vector<float>& position, int32_t firstFrame, int32_t lastFrame,
                              float secondsPerFrame, FenkSampleAnalysis& record, const std::vector<float>& rms)
{
    const int size = (int) position.size();
    if (size == 0 || ! (secondsPerFrame > 0.0f))
        return;
    const int start = std::clamp ((int) firstFrame, 0, size - 1);
    const int end = std::clamp ((int) lastFrame, start, size - 1);
    if (end - start <= 11)
        return;

    auto rmsAt = [&] (int k) { return k < (int) rms.size() ? rms[(size_t) k] : 0.0f; };
    float loudest = 0.0f;
    for (int k = start; k <= end; ++k)
        loudest = std::max (loudest, rmsAt (k));
    // Skips the quiet onset, so its positions do not set floor and top. With no rms values the
    // limit is 0 and s is start.
    int s = end;
    for (int k = start; k <= end - 1; ++k)
        if (rmsAt (k) >= 0.35f * loudest)
        {
            s = k;
            break;
        }

    float floor = position[(size_t) s], top = -std::numeric_limits<float>::max();
    for (int k = s; k <= end; ++k)
    {
        floor = std::min (floor, position[(size_t) k]);
        top = std::max (top, meanAround (position, s, end, k, 1));
    }
    const float span = top - floor;
    if (! (span >= 0.02f))
        return;

    // Scales floor to 0 and top to 1: with floor 0.2 and top 0.6, a position of 0.5 gives 0.75.
    // Frames before start read as 0, and the clamp limits outliers in the onset before s, which
    // floor and top do not cover.
    auto norm = [&] (int k) {
        if (k < start)
            return 0.0f;
        return std::clamp ((position[(size_t) k] - floor) / span, -0.3f, 1.5f);
    };
    int p = s;
    for (int k = s; k <= end; ++k)
        if (norm (k) >= 0.95f)
        {
            p = k;
            break;
        }

    fitDecayAndAttack (p, end, std::max (start - 6, 0), secondsPerFrame, norm, record.filterAttack, record.filterDecay,
                       record.filterSustain, record.filterHoldTime, record.filterShapeTypes, record.filterShapeBends);
}
} // namespace FenkSampleImport
