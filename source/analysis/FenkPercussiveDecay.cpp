/*
 * Measures in dB how a sound dies away and swaps the decay or the release in the record for a
 * single falling segment when that follows the measurement clearly better. The span from the peak
 * to lasting quiet is first compared with the envelope already in the record, then a grid of
 * shapes and times is tried on the same points. The record is written only after the last test, so
 * an early return leaves it as it was, though the summary may already hold the length and the
 * errors.
 */
#include "analysis/FenkPercussiveDecay.h"
#include "analysis/FenkEnvelopeModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace FenkSampleImport
{
namespace
{
// The floor of 1e-4 keeps zero out of the logarithm. Everything below -70 dB then counts the same,
// and levels above the peak count as 0 dB.
double toDb (double level) { return std::clamp (20.0 * std::log10 (std::max (level, 1.0e-4)), -70.0, 0.0); }

struct Shape
{
    int32_t type;
    float bend;
};
} // namespace

DecayFit fitPercussiveDecay (const std::vector<float>& rms, int32_t startFrame, float secondsPerFrame,
                             const SustainSegment& segment, FenkSampleAnalysis& record)
{
    DecayFit out;
    const int size = (int) rms.size();
    if (size < 16 || ! (secondsPerFrame > 0.0f))
        return out;

    // A note that still holds 35 % of its peak is judged by its release; any other by its fall
    // from the loudest frame.
    const bool releaseMode = segment.found && segment.releaseFound && segment.level >= 0.35f * segment.peak
                             && segment.peak > 1.0e-9f;

    std::vector<double> mean5 ((size_t) size);
    for (int k = 0; k < size; ++k)
        mean5[(size_t) k] = meanAround (rms, 0, size - 1, k, 2);

    double P = 0.0;
    int s = std::clamp ((int) startFrame, 0, size - 1);
    if (releaseMode)
    {
        P = segment.peak;
        s = std::clamp ((int) segment.releaseFrame, 0, size - 1);
    }
    else
    {
        const int from = s;
        // The strict comparison keeps the first of equal maxima, and frames before startFrame are
        // not considered.
        for (int k = from; k < size; ++k)
            if (mean5[(size_t) k] > P)
            {
                P = mean5[(size_t) k];
                s = k;
            }
    }
    if (P <= 1.0e-9)
        return out;

    // The die-away ends where the level stays below -60 dB for 0.3 s.
    const int q = std::max (3, (int) std::lround (0.3 / secondsPerFrame));
    // The last frame stands as the end when no quiet stretch of q frames turns up. With 10 ms
    // frames q is 30; a short gap in the sound does not end the die-away, because a single louder
    // frame inside the stretch rejects it.
    int j = size - 1;
    for (int c = s; c + q < size; ++c)
    {
        bool quiet = true;
        for (int k = c; k < c + q && quiet; ++k)
            quiet = mean5[(size_t) k] < 0.001 * P;
        if (quiet)
        {
            j = c;
            break;
        }
    }
    out.length = (j - s) * (double) secondsPerFrame;
    if (out.length < 0.8 || j - s < 12)
        return out;

    const int count = j - s + 1;
    std::vector<double> t ((size_t) count), measured ((size_t) count);
    for (int k = 0; k < count; ++k)
    {
        t[(size_t) k] = k * (double) secondsPerFrame;
        measured[(size_t) k] = toDb (rms[(size_t) (s + k)] / P);
    }

    const float S = record.ampSustain;
    const double Tr = std::max ((double) record.ampRelease, 0.001);
    auto releaseValue = [&] (float startValue, double dt) {
        return dt < Tr ? (double) shapeValue (record.ampShapeTypes[2], record.ampShapeBends[2], startValue, 0.0f,
                                             (float) (dt / Tr))
                       : 0.0;
    };
    const double Td = std::max ((double) record.ampDecay, 0.001);
    auto decayValue = [&] (double tt) {
        return tt < Td ? (double) shapeValue (record.ampShapeTypes[1], record.ampShapeBends[1], 1.0f, S,
                                             (float) (tt / Td))
                       : (double) S;
    };
    // Release time counted from s; infinity keeps the decay branch in use for the whole span when
    // there is no release.
    const double u = segment.releaseFound ? (segment.releaseFrame - s) * (double) secondsPerFrame
                                          : std::numeric_limits<double>::infinity();

    double modelSum = 0.0;
    for (int k = 0; k < count; ++k)
    {
        const double tk = t[(size_t) k];
        double env;
        // In release mode time 0 is the release itself and the model falls from the sustain level.
        // Otherwise the release takes over from the value the decay has reached at u, so the model
        // does not jump there.
        if (releaseMode)
            env = releaseValue (S, tk);
        else if (tk < u)
            env = decayValue (tk);
        else
            env = releaseValue ((float) decayValue (u), tk - u);
        modelSum += std::abs (toDb (env) - measured[(size_t) k]);
    }
    out.modelError = modelSum / count;
    if (out.modelError < 5.0 || (releaseMode && S <= 0.001f))
        return out;

    std::vector<Shape> shapes { { 1, 0.0f }, { 4, 0.0f } };
    for (int i = 1; i <= 10; ++i)
    {
        shapes.push_back ({ 3, 0.1f * (float) i });
        shapes.push_back ({ 3, -0.1f * (float) i });
    }

    const float startValue = releaseMode ? S : 1.0f;
    double bestError = std::numeric_limits<double>::max();
    Shape best { 1, 0.0f };
    double bestTime = 1.0;
    for (int k = 0; k <= 130; ++k)
    {
        // 131 times in equal ratios from 0.2 s to 30 s, each about 4 % longer than the one before;
        // k = 65 gives about 2.45 s.
        const double T = 0.2 * std::pow (150.0, k / 130.0);
        if (T > 30.0)
            break;
        for (const auto& shape : shapes)
        {
            double e = 0.0;
            for (int i = 0; i < count; ++i)
            {
                const double tk = t[(size_t) i];
                // Past its end a candidate is 0, which toDb turns into -70 dB, so a segment that
                // is too short pays for every point where sound is still measured.
                const double v = tk < T ? shapeValue (shape.type, shape.bend, startValue, 0.0f, (float) (tk / T)) : 0.0;
                e += std::abs (toDb (v) - measured[(size_t) i]);
            }
            e /= count;
            if (e < bestError)
            {
                bestError = e;
                best = shape;
                bestTime = T;
            }
        }
    }
    out.decayError = bestError;
    // An envelope that misses by 10 dB is replaced only by a segment that misses by 6 dB or less.
    if (out.decayError > 0.6 * out.modelError)
        return out;

    out.found = true;
    out.type = best.type;
    out.bend = best.bend;
    out.time = (float) std::clamp (bestTime, 0.001, 30.0);
    if (releaseMode)
    {
        record.ampShapeTypes[2] = out.type;
        record.ampShapeBends[2] = out.bend;
        record.ampRelease = out.time;
    }
    else
    {
        // The new decay falls all the way to 0, so a sustain level left above 0 would contradict
        // it.
        record.ampSustain = 0.0f;
        record.ampShapeTypes[1] = out.type;
        record.ampShapeBends[1] = out.bend;
        record.ampDecay = out.time;
    }
    return out;
}
} // namespace FenkSampleImport
