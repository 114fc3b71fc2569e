/*
 * Turns a level curve into attack, decay, sustain and release values, and evaluates such an
 * envelope at a given time. Both stage estimators first clamp the frame range, then walk the curve
 * for threshold crossings and convert frame counts to seconds. The amplitude estimate takes its
 * levels from the sustain segment when that is usable; otherwise it falls back to the percentile
 * estimate and replaces only the attack. No state is kept between calls.
 */
#include "analysis/FenkEnvelopeModel.h"

#include <algorithm>
#include <cmath>

namespace FenkSampleImport
{
namespace
{
constexpr float minTime = 0.001f;
constexpr float maxTime = 30.0f;

float clampTime (double seconds)
{
    // std::clamp would pass a NaN through, so non-finite times become the shortest stage here.
    if (! std::isfinite (seconds))
        return minTime;
    return (float) std::clamp (seconds, (double) minTime, (double) maxTime);
}

bool clampRange (size_t size, int32_t firstFrame, int32_t lastFrame, int& start, int& end)
{
    if (size == 0)
        return false;
    // The end is clamped against the clamped start, so start <= end holds on success and a
    // reversed range shrinks to one frame.
    start = std::clamp (firstFrame, 0, (int) size - 1);
    end = std::clamp (lastFrame, start, (int) size - 1);
    return true;
}
} // namespace

float shapeValue (int32_t type, float bend, float from, float to, float t)
{
    if (type == 2)
        return from;
    const float d = to - from;
    if (type == 3)
    {
        // Bend 0.5 gives exponent 3, so halfway through the segment the value has covered 0.125 of
        // the distance; bend -0.5 gives 0.875. t must lie in 0..1, because a negative base with a
        // fractional exponent yields NaN.
        const float p = std::abs (bend) * 4.0f + 1.0f;
        if (bend >= 0.0f)
            return from + d * std::pow (t, p);
        return from + d * (1.0f - std::pow (1.0f - t, p));
    }
    if (type == 4)
        return from + d * t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
    return from + d * t;
}

float adsValue (float t, float attack, float decay, float sustain, const int32_t* types, const float* bends)
{
    if (t <= 0.0f)
        return 0.0f;
    // A zero-length stage fails its comparison and is skipped, so the divisor floor matters only
    // for stages shorter than 0.1 ms. With attack 0.1, decay 0.2, sustain 0.5 and linear segments,
    // t = 0.2 is halfway down the decay and gives 0.75.
    if (t < attack)
        return shapeValue (types[0], bends[0], 0.0f, 1.0f, t / std::max (attack, 1.0e-4f));
    if (t < attack + decay)
        return shapeValue (types[1], bends[1], 1.0f, sustain, (t - attack) / std::max (decay, 1.0e-4f));
    return sustain;
}

float meanAround (const std::vector<float>& rms, int32_t rangeStart, int32_t rangeEnd, int32_t frame,
                  int32_t halfWidth)
{
    const int a = std::max (frame - halfWidth, rangeStart);
    const int b = std::min (frame + halfWidth, rangeEnd);
    if (b < a)
        return 0.0f;
    double sum = 0.0;
    for (int k = a; k <= b; ++k)
        sum += rms[(size_t) k];
    // Divides by the frames really summed, so a window cut at the edge of the range is not pulled
    // towards zero.
    return (float) (sum / (b - a + 1));
}

float estimateAttackTime (const std::vector<float>& rms, int32_t rangeStart, int32_t rangeEnd,
                          float secondsPerFrame, double frameSeconds, float peakLevel, int32_t peakFrame)
{
    auto mean5 = [&] (int k) { return meanAround (rms, rangeStart, rangeEnd, k, 2); };
    if (mean5 (rangeStart) >= 0.6f * peakLevel)
        return 0.003f;

    int t10 = -1, t90 = -1;
    for (int c = rangeStart; c <= peakFrame; ++c)
    {
        const float m = mean5 (c);
        if (t10 < 0 && m >= 0.1f * peakLevel)
            t10 = c;
        if (m >= 0.9f * peakLevel)
        {
            t90 = c;
            break;
        }
    }
    // The 10% level may go unreached, and so may 90% when the caller's peak is higher than the
    // smoothed curve; the range start and the peak frame then stand in.
    if (t10 < 0)
        t10 = rangeStart;
    if (t90 < 0)
        t90 = peakFrame;

    // A linear attack spends 80% of its time between 10% and 90%; the frame
    // length smears every rise by about 0.8 of a frame.
    const double rise = std::max (t90 - t10, 0) * (double) secondsPerFrame;
    const double smear = 0.8 * frameSeconds;
    // The smear is removed in quadrature, then the 10%-90% time is stretched to the full rise.
    // With 0.01 s per frame, 0.04 s frames and 8 frames of rise, sqrt(0.08^2 - 0.032^2) / 0.8
    // gives about 0.092 s. A rise shorter than the smear ends at the minimum time.
    return clampTime (std::sqrt (std::max (rise * rise - smear * smear, 0.0)) / 0.8);
}

EnvelopeStages estimateEnvelopeStages (const std::vector<float>& curve, int32_t firstFrame, int32_t lastFrame,
                                       float secondsPerFrame)
{
    EnvelopeStages st;
    int start = 0, end = 0;
    if (! clampRange (curve.size(), firstFrame, lastFrame, start, end))
        return st;

    std::vector<float> sorted (curve.begin() + start, curve.begin() + end + 1);
    std::sort (sorted.begin(), sorted.end());
    const int n = (int) sorted.size();
    const double floor = sorted.front();
    // Using the 90th percentile keeps a few isolated spikes from setting the top: with 11 frames
    // it is index 9, one below the maximum.
    const double top = sorted[(size_t) std::lround (0.9 * (n - 1))];
    const double span = std::max (top - floor, 1.0e-6);

    int h = start;
    for (int k = start; k <= end; ++k)
        if (curve[(size_t) k] >= floor + 0.7 * span)
        {
            h = k;
            break;
        }

    // The tail covers the last k7 + 1 frames, so a range of 0..70 averages frames 60..70 and a
    // short range its last two.
    int k7 = (end - start) / 7;
    if (k7 < 2)
        k7 = 1;
    double tail = 0.0;
    const int tailStart = std::max (start, end - k7);
    for (int k = tailStart; k <= end; ++k)
        tail += curve[(size_t) k];
    tail /= (end - tailStart + 1);

    // The decay ends at the first frame within 10% of the way from tail to top; with tail 0.4 and
    // top 1.0 that is 0.46. If no frame gets there, r stays at h and the decay becomes the
    // minimum.
    int r = h;
    for (int k = h; k <= end; ++k)
        if (curve[(size_t) k] <= tail + 0.1 * (top - tail))
        {
            r = k;
            break;
        }

    const double attack = (h - start) * (double) secondsPerFrame;
    const double decay = (r - h) * (double) secondsPerFrame;
    st.attack = clampTime (attack);
    st.decay = clampTime (decay);
    st.sustain = (float) std::clamp ((tail - floor) / span, 0.0, 1.0);
    st.release = clampTime (std::min (decay, 0.3));
    return st;
}

EnvelopeStages estimateAmpEnvelope (const std::vector<float>& rms, int32_t firstFrame, int32_t lastFrame,
                                    float secondsPerFrame, double frameSeconds, const SustainSegment& segment)
{
    EnvelopeStages st;
    int start = 0, end = 0;
    if (! clampRange (rms.size(), firstFrame, lastFrame, start, end))
        return st;
    auto mean = [&] (int k, int half) { return meanAround (rms, start, end, k, half); };

    if (segment.found && segment.level > 1.0e-9f && segment.peak > 1.0e-9f)
    {
        const float peak = segment.peak;
        // Capping the level at the peak keeps the drop peak - L from going negative below.
        const float L = std::min (segment.level, peak);
        st.sustain = std::clamp (L / peak, 0.0f, 1.0f);

        const int segEnd = std::clamp ((int) segment.endFrame, start, end);
        int u = start;
        float best = 0.0f;
        for (int k = start; k <= segEnd; ++k)
            if (mean (k, 2) > best)
            {
                best = mean (k, 2);
                u = k;
            }

        st.attack = estimateAttackTime (rms, start, end, secondsPerFrame, frameSeconds, peak, u);

        // A drop of 6% or less is treated as no decay, since the 10% threshold would then sit
        // within small level fluctuations.
        if (peak - L > 0.06f * peak)
        {
            int j = segEnd;
            for (int k = u; k <= segEnd; ++k)
                if (mean (k, 2) <= L + 0.1f * (peak - L))
                {
                    j = k;
                    break;
                }
            // The walk ends at 90% of the way down.
            st.decay = clampTime ((j - u) * (double) secondsPerFrame / 0.9);
        }
        else
        {
            st.decay = minTime;
        }

        if (segment.releaseFound)
        {
            const int from = std::clamp ((int) segment.releaseFrame, start, end);
            int j = end;
            // The 3-frame mean blurs the fall less than the 5-frame one used above. If the level
            // stays above a tenth of the sustain, the release runs to the end of the range.
            for (int k = from; k <= end; ++k)
                if (mean (k, 1) <= 0.1f * L)
                {
                    j = k;
                    break;
                }
            st.release = clampTime ((j - segment.releaseFrame) * (double) secondsPerFrame / 0.75);
        }
        else
        {
            st.release = clampTime (std::min (st.decay, 0.3f));
        }
        return st;
    }

    // Without a usable segment only the attack is refined, measured against the loudest 5-frame
    // mean; a practically silent range keeps the attack from the percentile estimate.
    st = estimateEnvelopeStages (rms, start, end, secondsPerFrame);
    int l = start;
    float best = -1.0f;
    for (int k = start; k <= end; ++k)
        if (mean (k, 2) > best)
        {
            best = mean (k, 2);
            l = k;
        }
    if (best > 1.0e-9f)
        st.attack = estimateAttackTime (rms, start, end, secondsPerFrame, frameSeconds, best, l);
    return st;
}
} // namespace FenkSampleImport
