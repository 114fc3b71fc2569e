// The side-chain tracker's multi-pitch path (two to four voices): an
// iterative harmonic-sum estimate over a whitened spectrum, every second hop,
// and the voice slots that follow its pitches from frame to frame.
#include "fx/FenkRezTracker.h"

#include <algorithm>
#include <cmath>

namespace fenkfx
{
namespace
{
constexpr int maxSalienceHarmonics = 12;
constexpr float gridStepsPerOctave = 144.0f;

inline float centsBetween (float a, float b) noexcept
{
    return 1200.0f * std::log2 (a / b);
}

// h^-0.6 for h = 1..16.
struct HarmonicWeights
{
    std::array<float, 17> w {};
    HarmonicWeights()
    {
        for (int h = 1; h <= 16; ++h)
            w[(size_t) h] = std::pow ((float) h, -0.6f);
    }
};
const HarmonicWeights harmonicWeights;
} // namespace

void RezTracker::buildRangeMax() noexcept
{
    const int n = std::min (topBin + 2, rangeBins);
    std::copy (whitened.begin(), whitened.begin() + n, rangeMax.begin());
    for (int j = 1; j < rangeLevels && (1 << j) <= n; ++j)
    {
        const float* below = rangeMax.data() + (size_t) (j - 1) * (size_t) rangeBins;
        float* level = rangeMax.data() + (size_t) j * (size_t) rangeBins;
        const int half = 1 << (j - 1);
        for (int k = 0; k + (1 << j) <= n; ++k)
            level[k] = std::max (below[k], below[k + half]);
    }
}

// The bins around hz that its band peak looks at: +-max (1, 0.012 hz / B)
// bins within 1..top, or the one bin nearest hz when that range is empty.
void RezTracker::bandRange (float x, int& lo, int& hi) const noexcept
{
    const float centre = x / binWidth;
    const float t = std::max (1.0f, 0.012f * centre);
    lo = std::max (1, (int) std::ceil (centre - t));
    hi = std::min (topBin, (int) std::floor (centre + t));
    if (lo > hi)
    {
        int k = std::min ((int) std::lround (centre), topBin);
        if (k <= 0)
            k = 1;
        lo = hi = k;
    }
}

// The largest of whitened[lo..hi] from two overlapping power-of-two runs.
float RezTracker::rangePeak (int lo, int hi) const noexcept
{
    const int j = 31 - __builtin_clz ((unsigned) (hi - lo + 1));
    const float* level = rangeMax.data() + (size_t) j * (size_t) rangeBins;
    return std::max (level[lo], level[hi - (1 << j) + 1]);
}

float RezTracker::bandPeak (float x) const noexcept
{
    int lo = 0, hi = 0;
    bandRange (x, lo, hi);
    return rangePeak (lo, hi);
}

int RezTracker::estimatePitches (int b, int maxCount, Estimate* out) noexcept
{
    if (! prepared || out == nullptr || maxCount <= 0)
        return 0;
    b = std::min (b, fill);
    int points = polyMinPoints;
    while (points < 2 * b && points < polyMaxPoints)
        points <<= 1;
    b = std::min (b, points);
    // The real window of `points` samples goes through a complex transform
    // of half that length, even samples as real and odd ones as imaginary
    // parts.
    int order = 0;
    while ((1 << order) < points / 2)
        ++order;
    const auto* fft = ffts[(size_t) order].get();
    if (b < 2 || fft == nullptr || points > (int) fftIn.size())
        return 0;

    binWidth = (float) (sr / points);
    const float B = binWidth;
    topBin = std::min ((int) (6000.0f / B), points / 2 - 2);
    const int P = topBin;
    const float lowest = std::max ((float) (3.5 * sr / b), rangeHz);
    const int k0 = std::max (2, (int) (0.8f * lowest / B));
    if (! (k0 + 8 < P))
        return 0;

    // Mean-free, Hann-windowed newest b samples, zero-padded.
    double mean = 0.0;
    for (int i = 0; i < b; ++i)
        mean += sampleAt (b - 1 - i);
    mean /= b;
    if (hannLength != b && b <= (int) hann.size())
    {
        const double phaseStep = 2.0 * juce::MathConstants<double>::pi / (b - 1);
        for (int i = 0; i < b; ++i)
            hann[(size_t) i] = (float) (0.5 - 0.5 * std::cos (phaseStep * i));
        hannLength = b;
    }
    if (hannLength != b)
        return 0;
    auto windowed = [&] (int i) { return i < b ? (float) (sampleAt (b - 1 - i) - mean) * hann[(size_t) i] : 0.0f; };
    const int half = points / 2;
    for (int i = 0; i < half; ++i)
        fftIn[(size_t) i] = { windowed (2 * i), windowed (2 * i + 1) };
    fft->perform (fftIn.data(), fftOut.data(), false);

    float cMax = 0.0f;
    magnitude[0] = compressed[0] = whitened[0] = 0.0f;
    // X[k] = E[k] + e^(-2 pi i k / points) O[k], the even and odd samples'
    // spectra taken apart from the packed transform.
    const double turn = -2.0 * juce::MathConstants<double>::pi / points;
    const double stepRe = std::cos (turn), stepIm = std::sin (turn);
    double wRe = stepRe, wIm = stepIm; // k = 1
    for (int k = 1; k <= P + 1; ++k)
    {
        const auto z = fftOut[(size_t) k];
        const auto y = std::conj (fftOut[(size_t) ((half - k) & (half - 1))]);
        const double eRe = 0.5 * (z.real() + y.real()), eIm = 0.5 * (z.imag() + y.imag());
        const double oRe = 0.5 * (z.imag() - y.imag()), oIm = -0.5 * (z.real() - y.real());
        const double xRe = eRe + wRe * oRe - wIm * oIm, xIm = eIm + wRe * oIm + wIm * oRe;
        const double t = wRe * stepRe - wIm * stepIm;
        wIm = wRe * stepIm + wIm * stepRe;
        wRe = t;
        const auto m = (float) std::sqrt (xRe * xRe + xIm * xIm);
        magnitude[(size_t) k] = std::isfinite (m) ? m : 0.0f;
        compressed[(size_t) k] = std::sqrt (magnitude[(size_t) k]);
        if (k >= k0 && k <= P)
            cMax = std::max (cMax, compressed[(size_t) k]);
    }
    if (! (cMax > 1e-6f))
        return 0;
    double whiteSum = 0.0;
    for (int k = 1; k <= P; ++k)
    {
        whitened[(size_t) k] = std::max (0.0f, compressed[(size_t) k] - 0.06f * cMax);
        if (k >= k0)
            whiteSum += whitened[(size_t) k];
    }
    whitened[(size_t) P + 1] = 0.0f;
    const float mu = (float) (whiteSum / std::max (1, P - k0 + 1)) + 1e-9f;

    // Candidate grid: 144 steps per octave from the lowest searchable pitch.
    const float gridTop = std::min ((float) (0.4 * sr), 1500.0f);
    int gridCount = 0;
    for (float f = lowest; gridCount < maxPolyCandidates && f <= gridTop;
         f = lowest * std::exp2 ((float) gridCount / gridStepsPerOctave))
        gridFrequency[(size_t) gridCount++] = f;
    if (gridCount < 3)
        return 0;
    auto gridHz = [this] (int m) { return gridFrequency[(size_t) m]; };
    if (rangeBins < P + 2)
        return 0;
    buildRangeMax();
    for (int m = 0; m < gridCount; ++m)
    {
        const int harmonics = std::min ((int) (5880.0f / gridHz (m)), maxSalienceHarmonics);
        for (int h = 1; h <= harmonics; ++h)
        {
            const auto at = (size_t) (m * maxSalienceHarmonics + h - 1);
            int lo = 0, hi = 0;
            bandRange (h * gridHz (m), lo, hi);
            bandLo[at] = lo;
            bandHi[at] = hi;
        }
    }

    auto strongestOf = [this] (float f, int harmonics, float limitHz)
    {
        float y = 0.0f;
        for (int h = 1; h <= harmonics && h * f <= limitHz; ++h)
            y = std::max (y, bandPeak (h * f));
        return y;
    };

    int found = 0;
    float firstSalience = 0.0f;
    const float sampleSpacing = (float) (sr / b);
    while (found < maxCount)
    {
        // a. The most salient candidate, refined on the log grid.
        int best = -1;
        float bestSalience = 0.0f;
        for (int m = 0; m < gridCount; ++m)
        {
            const float f = gridHz (m);
            const int harmonics = std::min ((int) (5880.0f / f), maxSalienceHarmonics);
            float s = 0.0f;
            const auto row = (size_t) (m * maxSalienceHarmonics);
            for (int h = 1; h <= harmonics; ++h)
                s += harmonicWeights.w[(size_t) h] * rangePeak (bandLo[row + (size_t) h - 1], bandHi[row + (size_t) h - 1]);
            salience[(size_t) m] = s;
            if (s > bestSalience)
            {
                bestSalience = s;
                best = m;
            }
        }
        if (best < 0 || ! (bestSalience > 0.0f))
            break;
        float f = gridHz (best);
        if (best > 0 && best < gridCount - 1)
        {
            const float a = salience[(size_t) best - 1], c = salience[(size_t) best + 1];
            const float curvature = a - 2.0f * bestSalience + c;
            if (curvature < -1e-12f)
                f *= std::exp2 (std::clamp ((a - c) / (2.0f * curvature), -0.5f, 0.5f) / gridStepsPerOctave);
        }

        // b. Octave correction: a weak fundamental under a strong second
        // harmonic is the octave above.
        for (int pass = 0; pass < 2; ++pass)
        {
            const float y = strongestOf (f, 6, 5700.0f);
            if (bandPeak (f) >= 0.25f * y || 2.0f * f > gridTop || bandPeak (2.0f * f) < 0.5f * y)
                break;
            f *= 2.0f;
        }

        // c. Harmonic refinement from the spectral peaks of the first eight
        // harmonics.
        {
            const float r = std::max (2.0f * B, 0.035f * f);
            std::array<float, 8> peakMag {}, peakHz {};
            int peaks = 0;
            float largest = 0.0f;
            for (int h = 1; h <= 8 && h * f <= 5700.0f; ++h)
            {
                const int lo = std::max (2, (int) std::lround ((h * f - r) / B));
                const int hi = std::min (P - 1, (int) std::lround ((h * f + r) / B));
                if (lo > hi)
                    continue;
                int k = lo;
                for (int j = lo + 1; j <= hi; ++j)
                    if (magnitude[(size_t) j] > magnitude[(size_t) k])
                        k = j;
                const float m = magnitude[(size_t) k];
                if (! (m > magnitude[(size_t) k - 1] && m >= magnitude[(size_t) k + 1]))
                    continue;
                const float la = std::log (std::max (magnitude[(size_t) k - 1], 1e-30f));
                const float lm = std::log (std::max (m, 1e-30f));
                const float lc = std::log (std::max (magnitude[(size_t) k + 1], 1e-30f));
                const float denominator = la - 2.0f * lm + lc;
                const float offset = std::abs (denominator) > 1e-12f
                                         ? std::clamp (0.5f * (la - lc) / denominator, -0.5f, 0.5f) : 0.0f;
                peakMag[(size_t) peaks] = m;
                peakHz[(size_t) peaks] = (k + offset) * B / h;
                largest = std::max (largest, m);
                ++peaks;
            }
            double weighted = 0.0, weights = 0.0;
            for (int i = 0; i < peaks; ++i)
                if (peakMag[(size_t) i] >= 0.25f * largest)
                {
                    weighted += (double) peakMag[(size_t) i] * peakHz[(size_t) i];
                    weights += peakMag[(size_t) i];
                }
            if (weights > 0.0)
            {
                const auto refined = (float) (weighted / weights);
                if (refined > 0.0f && std::abs (centsBetween (refined, f)) <= 60.0f)
                    f = refined;
            }
        }

        // d. Strength against the spectrum's mean; weak or minor pitches end
        // the search.
        const float strength = strongestOf (f, 8, 5700.0f);
        const float confidence = std::clamp ((strength / mu - 3.0f) / 6.0f, 0.0f, 1.0f);
        if (confidence < 0.3f || (found > 0 && bestSalience < 0.25f * firstSalience))
            break;
        if (found == 0)
            firstSalience = bestSalience;
        out[found++] = { f, confidence };

        // e. Its harmonics leave the whitened spectrum.
        const float inner = 1.6f * sampleSpacing, outer = 2.6f * sampleSpacing;
        for (int h = 1; h <= 16 && h * f <= 6000.0f; ++h)
        {
            const float centre = h * f;
            const int lo = std::max (1, (int) std::ceil ((centre - outer) / B));
            const int hi = std::min (P, (int) std::floor ((centre + outer) / B));
            for (int k = lo; k <= hi; ++k)
                whitened[(size_t) k] *= std::abs (k * B - centre) <= inner ? 0.15f : 0.5f;
        }
        buildRangeMax();
    }
    return found;
}

void RezTracker::polyAnalyse() noexcept
{
    const int64_t sinceOnset = totalSamples - onsetPosition;
    const int b = (int) std::min<int64_t> ({ sinceOnset, (int64_t) polyWindow, (int64_t) fill });
    if (b < minPolyWindow)
    {
        outLevelDb = levelDb (std::min (std::max (b, 1), levelWindow));
        return;
    }
    outLevelDb = levelDb (std::min (b, levelWindow));
    if (outLevelDb < -80.0f)
    {
        outRaw = outConfidence = 0.0f;
        outVoiced = false;
        return;
    }

    std::array<Estimate, 4> estimates {};
    const int count = estimatePitches (b, voices, estimates.data());
    assignVoices (estimates.data(), count, b, 2 * (int64_t) polyWindow >= sinceOnset);

    outRaw = outConfidence = 0.0f;
    outVoiced = false;
    outPitch = 0.0f;
    for (size_t v = 0; v < 4; ++v)
    {
        const auto& slot = voiceSlots[v];
        outputs[v] = { slot.on, slot.frequency, slot.confidence };
        if (slot.on && ! outVoiced)
        {
            outVoiced = true;
            outRaw = outPitch = slot.frequency;
            outConfidence = slot.confidence;
        }
    }
    ++analysisCounter;
}

void RezTracker::assignVoices (const Estimate* estimates, int count, int b, bool fresh) noexcept
{
    std::array<bool, 4> matched {}, used {};
    count = std::clamp (count, 0, 4);

    // 1. Greedy matching of sounding voices to estimates, nearest first.
    for (;;)
    {
        int bestVoice = -1, bestEstimate = -1;
        float bestCents = 80.0f;
        for (int v = 0; v < 4; ++v)
        {
            const auto& slot = voiceSlots[(size_t) v];
            if (! slot.on || matched[(size_t) v] || ! (slot.frequency > 0.0f))
                continue;
            for (int j = 0; j < count; ++j)
            {
                if (used[(size_t) j])
                    continue;
                const float d = std::abs (centsBetween (estimates[j].frequency, slot.frequency));
                if (d < bestCents)
                {
                    bestCents = d;
                    bestVoice = v;
                    bestEstimate = j;
                }
            }
        }
        if (bestVoice < 0)
            break;
        auto& slot = voiceSlots[(size_t) bestVoice];
        slot.frequency = estimates[bestEstimate].frequency;
        slot.confidence = estimates[bestEstimate].confidence;
        slot.misses = 0;
        matched[(size_t) bestVoice] = used[(size_t) bestEstimate] = true;
    }
    for (int v = 0; v < 4; ++v)
        if (voiceSlots[(size_t) v].on && ! matched[(size_t) v])
            ++voiceSlots[(size_t) v].misses;

    // 2. The other estimates confirm candidates; a confirmed candidate takes
    // a free voice, or the unmatched voice that missed most.
    for (auto& c : candidates)
        c.seen = false;
    for (int j = 0; j < count; ++j)
    {
        if (used[(size_t) j])
            continue;
        const auto& e = estimates[j];
        Candidate* target = nullptr;
        for (auto& c : candidates)
            if (c.hits > 0 && std::abs (centsBetween (e.frequency, c.frequency)) <= 60.0f)
            {
                target = &c;
                break;
            }
        if (target == nullptr)
            for (auto& c : candidates)
                if (c.hits == 0)
                {
                    target = &c;
                    break;
                }
        if (target == nullptr)
            continue;
        ++target->hits;
        target->frequency = e.frequency;
        target->confidence = e.confidence;
        target->seen = true;

        const bool quick = fresh && e.confidence >= 0.6f && (double) b >= 4.0 * sr / e.frequency;
        if (target->hits < (quick ? 1 : 3))
            continue;
        int slotIndex = -1;
        for (int v = 0; v < voices && slotIndex < 0; ++v)
            if (! voiceSlots[(size_t) v].on)
                slotIndex = v;
        if (slotIndex < 0)
        {
            int mostMisses = -1;
            for (int v = 0; v < voices; ++v)
                if (! matched[(size_t) v] && voiceSlots[(size_t) v].misses > mostMisses)
                {
                    mostMisses = voiceSlots[(size_t) v].misses;
                    slotIndex = v;
                }
        }
        if (slotIndex < 0)
            continue;
        voiceSlots[(size_t) slotIndex] = { true, target->frequency, target->confidence, 0 };
        matched[(size_t) slotIndex] = true;
        *target = {};
    }

    // 3. Candidates not seen in this frame are dropped.
    for (auto& c : candidates)
        if (! c.seen)
            c = {};

    // 4. After an onset, voices that found no pitch and could have been
    // seen in the new window have ended.
    if (polyOnset && count > 0)
    {
        const double lowest = 1.1 * std::max (3.5 * sr / b, (double) rangeHz);
        for (int v = 0; v < 4; ++v)
        {
            auto& slot = voiceSlots[(size_t) v];
            if (slot.on && ! matched[(size_t) v] && slot.frequency >= lowest)
                slot = {};
        }
        polyOnset = false;
    }

    // 5. Voices that missed too often end; slots beyond the count stay clear.
    for (int v = 0; v < 4; ++v)
    {
        auto& slot = voiceSlots[(size_t) v];
        if (slot.misses > 7 || v >= voices)
            slot = {};
    }
}
} // namespace fenkfx
