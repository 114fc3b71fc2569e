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

// estimatePitches' steps: the window and transform of one estimate, the
// spectrum's bins and mean, and the candidate grid. The spectra, the grid's
// rows and the range maxima are the tracker's own (t).
struct RezTracker::PitchSearch
{
    explicit PitchSearch (RezTracker& tracker) noexcept : t (tracker) {}

    bool chooseWindow (int newest) noexcept;
    bool takeBins() noexcept;
    bool windowAndTransform() noexcept;
    bool whiten() noexcept;
    bool buildGrid() noexcept;
    float gridHz (int m) const noexcept { return t.gridFrequency[(size_t) m]; }
    float strongestOf (float f, int harmonics, float limitHz) const noexcept;
    int mostSalient (float& bestSalience) noexcept;
    float refineOnGrid (int best, float bestSalience) const noexcept;
    float correctOctave (float f) const noexcept;
    float refineFromPeaks (float f) const noexcept;
    float confidenceAt (float f) const noexcept;
    void removeHarmonics (float f) noexcept;

    RezTracker& t;
    int b = 0;      // the window's samples, the newest
    int points = 0; // the transform's real points (the window zero-padded)
    const juce::dsp::FFT* fft = nullptr;
    float B = 0.0f;      // bin width, Hz
    int P = 0;           // the top bin
    float lowest = 0.0f; // the lowest searchable pitch
    int k0 = 0;          // the lowest bin the spectrum's maximum and mean take
    double mean = 0.0;   // the window's mean
    float mu = 0.0f;     // the whitened spectrum's mean
    float gridTop = 0.0f;
    int gridCount = 0;
};

// The window of the newest b samples and the transform it takes; false
// where there are too few samples or no transform.
bool RezTracker::PitchSearch::chooseWindow (int newest) noexcept
{
    b = std::min (newest, t.fill);
    points = polyMinPoints;
    while (points < 2 * b && points < polyMaxPoints)
        points <<= 1;
    b = std::min (b, points);
    // The real window of `points` samples goes through a complex transform
    // of half that length, even samples as real and odd ones as imaginary
    // parts.
    int order = 0;
    while ((1 << order) < points / 2)
        ++order;
    fft = t.ffts[(size_t) order].get();
    return ! (b < 2 || fft == nullptr || points > (int) t.fftIn.size());
}

// The bins of the spectrum in hand; false where the searchable range is too
// narrow.
bool RezTracker::PitchSearch::takeBins() noexcept
{
    t.binWidth = (float) (t.sr / points);
    B = t.binWidth;
    t.topBin = std::min ((int) (6000.0f / B), points / 2 - 2);
    P = t.topBin;
    lowest = std::max ((float) (3.5 * t.sr / b), t.rangeHz);
    k0 = std::max (2, (int) (0.8f * lowest / B));
    return k0 + 8 < P;
}

// Mean-free, Hann-windowed newest b samples, zero-padded, through the
// transform; false where no window of that length is at hand.
bool RezTracker::PitchSearch::windowAndTransform() noexcept
{
    mean = 0.0;
    for (int i = 0; i < b; ++i)
        mean += t.sampleAt (b - 1 - i);
    mean /= b;
    if (t.hannLength != b && b <= (int) t.hann.size())
    {
        const double phaseStep = 2.0 * juce::MathConstants<double>::pi / (b - 1);
        for (int i = 0; i < b; ++i)
            t.hann[(size_t) i] = (float) (0.5 - 0.5 * std::cos (phaseStep * i));
        t.hannLength = b;
    }
    if (t.hannLength != b)
        return false;
    auto windowed = [this] (int i) { return i < b ? (float) (t.sampleAt (b - 1 - i) - mean) * t.hann[(size_t) i] : 0.0f; };
    const int half = points / 2;
    for (int i = 0; i < half; ++i)
        t.fftIn[(size_t) i] = { windowed (2 * i), windowed (2 * i + 1) };
    fft->perform (t.fftIn.data(), t.fftOut.data(), false);
    return true;
}

// Magnitude, compressed and whitened spectra and the whitened mean; false
// where the spectrum is silent.
bool RezTracker::PitchSearch::whiten() noexcept
{
    auto& magnitude = t.magnitude;
    auto& compressed = t.compressed;
    auto& whitened = t.whitened;
    float cMax = 0.0f;
    magnitude[0] = compressed[0] = whitened[0] = 0.0f;
    // X[k] = E[k] + e^(-2 pi i k / points) O[k], the even and odd samples'
    // spectra taken apart from the packed transform.
    const int half = points / 2;
    const double turn = -2.0 * juce::MathConstants<double>::pi / points;
    const double stepRe = std::cos (turn), stepIm = std::sin (turn);
    double wRe = stepRe, wIm = stepIm; // k = 1
    for (int k = 1; k <= P + 1; ++k)
    {
        const auto z = t.fftOut[(size_t) k];
        const auto y = std::conj (t.fftOut[(size_t) ((half - k) & (half - 1))]);
        const double eRe = 0.5 * (z.real() + y.real()), eIm = 0.5 * (z.imag() + y.imag());
        const double oRe = 0.5 * (z.imag() - y.imag()), oIm = -0.5 * (z.real() - y.real());
        const double xRe = eRe + wRe * oRe - wIm * oIm, xIm = eIm + wRe * oIm + wIm * oRe;
        const double w = wRe * stepRe - wIm * stepIm;
        wIm = wRe * stepIm + wIm * stepRe;
        wRe = w;
        const auto m = (float) std::sqrt (xRe * xRe + xIm * xIm);
        magnitude[(size_t) k] = std::isfinite (m) ? m : 0.0f;
        compressed[(size_t) k] = std::sqrt (magnitude[(size_t) k]);
        if (k >= k0 && k <= P)
            cMax = std::max (cMax, compressed[(size_t) k]);
    }
    if (! (cMax > 1e-6f))
        return false;
    double whiteSum = 0.0;
    for (int k = 1; k <= P; ++k)
    {
        whitened[(size_t) k] = std::max (0.0f, compressed[(size_t) k] - 0.06f * cMax);
        if (k >= k0)
            whiteSum += whitened[(size_t) k];
    }
    whitened[(size_t) P + 1] = 0.0f;
    mu = (float) (whiteSum / std::max (1, P - k0 + 1)) + 1e-9f;
    return true;
}

// Candidate grid: 144 steps per octave from the lowest searchable pitch,
// each candidate's harmonic bands, and the range maxima; false where the
// grid or the maxima have too little room.
bool RezTracker::PitchSearch::buildGrid() noexcept
{
    gridTop = std::min ((float) (0.4 * t.sr), 1500.0f);
    gridCount = 0;
    for (float f = lowest; gridCount < maxPolyCandidates && f <= gridTop;
         f = lowest * std::exp2 ((float) gridCount / gridStepsPerOctave))
        t.gridFrequency[(size_t) gridCount++] = f;
    if (gridCount < 3)
        return false;
    if (t.rangeBins < P + 2)
        return false;
    t.buildRangeMax();
    for (int m = 0; m < gridCount; ++m)
    {
        const int harmonics = std::min ((int) (5880.0f / gridHz (m)), maxSalienceHarmonics);
        for (int h = 1; h <= harmonics; ++h)
        {
            const auto at = (size_t) (m * maxSalienceHarmonics + h - 1);
            int lo = 0, hi = 0;
            t.bandRange (h * gridHz (m), lo, hi);
            t.bandLo[at] = lo;
            t.bandHi[at] = hi;
        }
    }
    return true;
}

float RezTracker::PitchSearch::strongestOf (float f, int harmonics, float limitHz) const noexcept
{
    float y = 0.0f;
    for (int h = 1; h <= harmonics && h * f <= limitHz; ++h)
        y = std::max (y, t.bandPeak (h * f));
    return y;
}

// a. The most salient candidate (-1: none) and its salience.
int RezTracker::PitchSearch::mostSalient (float& bestSalience) noexcept
{
    int best = -1;
    bestSalience = 0.0f;
    for (int m = 0; m < gridCount; ++m)
    {
        const float f = gridHz (m);
        const int harmonics = std::min ((int) (5880.0f / f), maxSalienceHarmonics);
        float s = 0.0f;
        const auto row = (size_t) (m * maxSalienceHarmonics);
        for (int h = 1; h <= harmonics; ++h)
            s += harmonicWeights.w[(size_t) h] * t.rangePeak (t.bandLo[row + (size_t) h - 1], t.bandHi[row + (size_t) h - 1]);
        t.salience[(size_t) m] = s;
        if (s > bestSalience)
        {
            bestSalience = s;
            best = m;
        }
    }
    return best;
}

// ... refined on the log grid.
float RezTracker::PitchSearch::refineOnGrid (int best, float bestSalience) const noexcept
{
    float f = gridHz (best);
    if (best > 0 && best < gridCount - 1)
    {
        const float a = t.salience[(size_t) best - 1], c = t.salience[(size_t) best + 1];
        const float curvature = a - 2.0f * bestSalience + c;
        if (curvature < -1e-12f)
            f *= std::exp2 (std::clamp ((a - c) / (2.0f * curvature), -0.5f, 0.5f) / gridStepsPerOctave);
    }
    return f;
}

// b. Octave correction: a weak fundamental under a strong second harmonic is
// the octave above.
float RezTracker::PitchSearch::correctOctave (float f) const noexcept
{
    for (int pass = 0; pass < 2; ++pass)
    {
        const float y = strongestOf (f, 6, 5700.0f);
        if (t.bandPeak (f) >= 0.25f * y || 2.0f * f > gridTop || t.bandPeak (2.0f * f) < 0.5f * y)
            break;
        f *= 2.0f;
    }
    return f;
}

// c. Harmonic refinement from the spectral peaks of the first eight
// harmonics.
float RezTracker::PitchSearch::refineFromPeaks (float f) const noexcept
{
    const auto& magnitude = t.magnitude;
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
    return f;
}

// d. Strength against the spectrum's mean, 0..1.
float RezTracker::PitchSearch::confidenceAt (float f) const noexcept
{
    const float strength = strongestOf (f, 8, 5700.0f);
    return std::clamp ((strength / mu - 3.0f) / 6.0f, 0.0f, 1.0f);
}

// e. The pitch's harmonics leave the whitened spectrum.
void RezTracker::PitchSearch::removeHarmonics (float f) noexcept
{
    const float sampleSpacing = (float) (t.sr / b);
    const float inner = 1.6f * sampleSpacing, outer = 2.6f * sampleSpacing;
    for (int h = 1; h <= 16 && h * f <= 6000.0f; ++h)
    {
        const float centre = h * f;
        const int lo = std::max (1, (int) std::ceil ((centre - outer) / B));
        const int hi = std::min (P, (int) std::floor ((centre + outer) / B));
        for (int k = lo; k <= hi; ++k)
            t.whitened[(size_t) k] *= std::abs (k * B - centre) <= inner ? 0.15f : 0.5f;
    }
    t.buildRangeMax();
}

int RezTracker::estimatePitches (int b, int maxCount, Estimate* out) noexcept
{
    if (! prepared || out == nullptr || maxCount <= 0)
        return 0;
    PitchSearch search (*this);
    if (! search.chooseWindow (b) || ! search.takeBins() || ! search.windowAndTransform() || ! search.whiten()
        || ! search.buildGrid())
        return 0;
    int found = 0;
    float firstSalience = 0.0f;
    while (found < maxCount)
    {
        float bestSalience = 0.0f;
        const int best = search.mostSalient (bestSalience);
        if (best < 0 || ! (bestSalience > 0.0f))
            break;
        float f = search.refineOnGrid (best, bestSalience);
        f = search.correctOctave (f);
        f = search.refineFromPeaks (f);
        // Weak or minor pitches end the search.
        const float confidence = search.confidenceAt (f);
        if (confidence < 0.3f || (found > 0 && bestSalience < 0.25f * firstSalience))
            break;
        if (found == 0)
            firstSalience = bestSalience;
        out[found++] = { f, confidence };
        search.removeHarmonics (f);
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

    // Greedy matching of sounding voices to estimates, nearest first.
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

    // The other estimates confirm candidates; a confirmed candidate takes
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

    // Candidates not seen in this frame are dropped.
    for (auto& c : candidates)
        if (! c.seen)
            c = {};

    // After an onset, voices that found no pitch and could have been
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

    // Voices that missed too often end; slots beyond the count stay clear.
    for (int v = 0; v < 4; ++v)
    {
        auto& slot = voiceSlots[(size_t) v];
        if (slot.misses > 7 || v >= voices)
            slot = {};
    }
}
} // namespace fenkfx
