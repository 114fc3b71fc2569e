/*
 * Follows the pitch of an incoming signal and matches sets of pitches to chord shapes. Samples
 * enter a ring buffer, and after every hop analyseHop looks for a new note and then runs
 * monoDetect for one voice or, on every second hop, polyAnalyse for more. Mono readings go through
 * commitVoiced or commitUnvoiced, which decide when the accepted pitch may change. process wraps
 * push and judges whether the reading is steady enough to count as present. Until prepare has run,
 * both ignore their input.
 */
#include "fx/FenkRezTracker.h"

#include "fx/FenkRezChords.h"

#include <algorithm>
#include <cmath>

namespace fenkfx
{
namespace
{
constexpr std::array<float, 4> rangeTable { 30.0f, 40.0f, 80.0f, 160.0f };
// FFT orders, so transforms run from 64 to 32768 points.
constexpr int minOrder = 6, maxOrder = 15;

inline float centsBetween (float a, float b) noexcept
{
    // Both arguments must be above zero, which callers check first; a doubled frequency gives
    // 1200.
    return 1200.0f * std::log2 (a / b);
}
} // namespace

double rezLookaheadSeconds (int rangeIndex) noexcept
{
    // Two and a half periods of the range's lowest frequency plus 5 ms: about 88 ms for index 0
    // and 21 ms for index 3.
    return 2.5 / (double) rezRangeHz (rangeIndex) + 0.005;
}

float rezRangeHz (int rangeIndex) noexcept
{
    return rangeTable[(size_t) std::clamp (rangeIndex, 0, 3)];
}

//==============================================================================
RezTracker::RezTracker() = default;
RezTracker::~RezTracker() = default;

// Sizes every buffer for the lowest range, 30 Hz, so that setRange only has to change numbers. At
// 48000 Hz the lags run from 24 to 1600 and a hop is 120 samples.
void RezTracker::prepare (double sampleRate)
{
    sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    minLag = std::max (2, (int) std::floor (sr / 2000.0));
    maxLag = (int) std::ceil (sr / 30.0);
    hop = std::max (32, (int) std::lround (0.0025 * sr));
    levelWindow = std::max (256, (int) std::lround (0.021 * sr));
    minMonoWindow = std::max (96, (int) std::lround (0.006 * sr));
    onsetGapHops = std::max (2, (int) std::ceil (0.01 * sr / hop));
    minPolyWindow = std::max (256, (int) std::lround (0.01 * sr));
    maxPolyWindow = std::min (24000, (int) std::lround (0.12 * sr));
    // At 48000 Hz this needs 6064 samples, so the ring becomes 8192. A power of two lets indices
    // wrap with a mask.
    const int need = std::max (2 * maxLag, maxPolyWindow) + 2 * hop + 64;
    ringSize = 64;
    while (ringSize < need)
        ringSize <<= 1;
    ringMask = ringSize - 1;

    ring.assign ((size_t) ringSize, 0.0f);
    window.assign ((size_t) (2 * maxLag + 2), 0.0);
    energy.assign ((size_t) (2 * maxLag + 2), 0.0);
    // monoDetect writes one entry past its longest lag, hence the two extra slots.
    diff.assign ((size_t) (maxLag + 2), 0.0f);
    int largest = 64;
    while (largest < 2 * maxLag)
        largest <<= 1;
    // The multi-pitch transform: 4096 points, doubled up to 32768 for the
    // longest window (a complex transform: JUCE's fallback engine would give
    // a real-only one of order 15 a heap scratch per call).
    int polyPoints = polyMinPoints;
    while (polyPoints < 2 * std::max (maxPolyWindow, 1024) && polyPoints < polyMaxPoints)
        polyPoints <<= 1;
    largest = std::max (largest, polyPoints);
    magnitude.assign ((size_t) std::max (16400, polyPoints / 2 + 2), 0.0f);
    compressed.assign (magnitude.size(), 0.0f);
    whitened.assign (magnitude.size(), 0.0f);
    salience.assign ((size_t) maxPolyCandidates + 2, 0.0f);
    gridFrequency.assign ((size_t) maxPolyCandidates + 2, 0.0f);
    bandLo.assign ((size_t) maxPolyCandidates * 12, 0);
    bandHi.assign (bandLo.size(), 0);
    hann.assign ((size_t) std::max (maxPolyWindow, 1024) + 2, 0.0f);
    hannLength = 0;
    // The top bin never passes 6000 Hz: at most 6000 N / sr bins.
    rangeBins = std::min ((int) magnitude.size(), (int) std::ceil (6000.0 * polyPoints / sr) + 4);
    // Counts the powers of two that fit in rangeBins, starting from 1: 2052 bins give 12 levels.
    rangeLevels = 1;
    while ((1 << rangeLevels) <= rangeBins)
        ++rangeLevels;
    rangeMax.assign ((size_t) rangeLevels * (size_t) rangeBins, 0.0f);
    window.resize ((size_t) std::max<size_t> (window.size(), (size_t) polyPoints + 2), 0.0);
    fftIn.assign ((size_t) largest, {});
    fftOut.assign ((size_t) largest, {});
    // Transforms made by an earlier prepare are kept, and only missing sizes are built.
    for (int order = minOrder; order <= maxOrder; ++order)
        if ((1 << order) <= largest && ffts[(size_t) order] == nullptr)
            ffts[(size_t) order] = std::make_unique<juce::dsp::FFT> (order);

    prepared = true;
    // An index of -1 makes the setRange call below get past its early return for an unchanged
    // range.
    rangeIndex = -1;
    voices = 1;
    setRange (0);
    reset();
}

void RezTracker::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    writeIndex = fill = sinceHop = 0;
    hopCounter = totalSamples = onsetPosition = armedPosition = 0;
    peakRing.fill (0.0f);
    peakIndex = 0;
    // Starts far beyond the minimum gap, so the first note after a reset can trigger at once.
    hopsSinceOnset = 1000;
    onsetHold = armed = false;
    onsetHoldCounter = 0;
    accepted = candidate = 0.0f;
    pending = unvoicedCount = 0;
    outPitch = outRaw = outConfidence = 0.0f;
    outLevelDb = -120.0f;
    outVoiced = false;
    analysisCounter = onsetCounter = 0;
    outputs.fill ({});
    voiceSlots.fill ({});
    candidates.fill ({});
    polyOnset = false;
}

// Drops the per-voice results but keeps the ring and the accepted mono pitch, so audio history
// survives a change of voice count.
void RezTracker::clearVoices() noexcept
{
    voiceSlots.fill ({});
    candidates.fill ({});
    pending = 0;
    outputs.fill ({});
}

void RezTracker::setRange (int index) noexcept
{
    index = std::clamp (index, 0, 3);
    if (index == rangeIndex)
        return;
    rangeIndex = index;
    rangeHz = rezRangeHz (index);
    rangeMaxLag = std::min ((int) std::ceil (sr / rangeHz), maxLag);
    monoWindow = 2 * rangeMaxLag;
    // The hops that one period of the lowest note spans. Peaks of a low note recur only once per
    // period, so the onset reference has to reach back that far or each cycle could look like a
    // new attack. At 48000 Hz index 0 gives 14, then 15 compared hops; index 3 gives 3, then 4.
    // The cap of 15 fits the 16-slot peak ring.
    const int l = (int) std::ceil (sr / (hop * (double) rangeHz));
    onsetCompareHops = l >= 3 ? std::min (l + 1, 15) : 4;
    const double f = rangeHz <= 30.0f ? 0.12 : 0.1;
    polyWindow = std::clamp ((int) std::lround (f * sr), 1024, std::max (1024, maxPolyWindow));
}

void RezTracker::setVoices (int count) noexcept
{
    count = std::clamp (count, 1, 4);
    if (count == voices)
        return;
    voices = count;
    clearVoices();
}

float RezTracker::sampleAt (int64_t age) const noexcept
{
    // Age 0 is the newest sample; the mask also wraps negative indices.
    return ring[(size_t) ((writeIndex - 1 - (int) age) & ringMask)];
}

float RezTracker::levelDb (int n) const noexcept
{
    n = std::clamp (n, 1, std::max (1, fill));
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double x = sampleAt (i);
        sum += x * x;
    }
    // The small offset keeps the logarithm finite: silence reads -180 dB.
    return (float) (20.0 * std::log10 (std::sqrt (sum / n) + 1e-9));
}

void RezTracker::push (const float* samples, int count) noexcept
{
    if (! prepared || samples == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        const float x = samples[i];
        // A single NaN kept in the ring would spoil every sum whose window covers it.
        ring[(size_t) writeIndex] = std::isfinite (x) ? x : 0.0f;
        writeIndex = (writeIndex + 1) & ringMask;
        fill = std::min (fill + 1, ringSize);
        ++totalSamples;
        // Hops are counted across calls, so analysis does not depend on block size: with a hop of
        // 120, a block of 512 runs four analyses and carries 32 samples over.
        if (++sinceHop >= hop)
        {
            sinceHop = 0;
            analyseHop();
        }
    }
}

void RezTracker::process (const float* samples, int count) noexcept
{
    if (! prepared || samples == nullptr)
        return;
    for (int done = 0; done < count;)
    {
        // Chunks of at most one hop contain at most one analysis, so no reading is passed over
        // before it is judged.
        const int m = std::min (hop, count - done);
        push (samples + done, m);
        done += m;
        // Steady means voiced, confident and within 100 cents of the accepted pitch; a raw reading
        // that has just jumped counts as unstable.
        const bool stableReading = outVoiced && outConfidence >= 0.7f && outPitch > 0.0f && outRaw > 0.0f
                                   && std::abs (centsBetween (outRaw, outPitch)) <= 100.0f;
        if (stableReading)
        {
            unstable = 0;
            heldConfidence = outConfidence;
        }
        else
            unstable = (int) std::min<int64_t> ((int64_t) unstable + m, 1 << 30);
    }
    stable = outPitch;
    stableLevelLinear = std::pow (10.0f, outLevelDb / 20.0f);
    // Short dropouts are bridged: the note stays present until the unstable count passes holdLimit
    // or the level falls below -60 dB.
    present = outPitch > 0.0f && unstable <= holdLimit && outLevelDb >= -60.0f;
}

void RezTracker::resetUnstable() noexcept
{
    // reset leaves the judgement made in process alone, so those fields are cleared separately.
    reset();
    unstable = 1 << 30;
    stable = heldConfidence = stableLevelLinear = 0.0f;
    present = false;
}

void RezTracker::markUnstable() noexcept
{
    unstable = 1 << 30;
    present = false;
}

// Shared by the level and the period detector. Pending pitches are dropped, but the accepted pitch
// stays and keeps being reported until the new note is confirmed.
void RezTracker::markOnset() noexcept
{
    ++onsetCounter;
    hopsSinceOnset = 0;
    pending = 0;
    onsetHoldCounter = 0;
    onsetHold = true;
    armed = false;
    polyOnset = true;
    candidates.fill ({});
}

void RezTracker::analyseHop() noexcept
{
    ++hopCounter;
    const int span = std::min (hop, fill);
    float d = 0.0f;
    for (int i = 0; i < span; ++i)
        d = std::max (d, std::abs (sampleAt (i)));
    float reference = 0.0f;
    // The reference is taken before the current peak is stored, so a hop is never compared with
    // itself.
    for (int k = 1; k <= std::min (onsetCompareHops, 16); ++k)
        reference = std::max (reference, peakRing[(size_t) ((peakIndex - k) & 15)]);
    peakRing[(size_t) peakIndex] = d;
    peakIndex = (peakIndex + 1) & 15;
    hopsSinceOnset = std::min (hopsSinceOnset + 1, 1000);

    // With a reference of 0.1 the hop must peak above 0.15. The fixed floor ignores faint noise,
    // and the gap stops one attack from triggering twice.
    if (d > 0.0012f && d > 1.5f * reference && hopsSinceOnset >= onsetGapHops)
    {
        // The first sample of the hop reaching 0.3 of its peak.
        int64_t position = totalSamples - span;
        for (int i = span - 1; i >= 0; --i)
            if (std::abs (sampleAt (i)) >= 0.3f * d)
            {
                position = totalSamples - 1 - i;
                break;
            }
        // Starts two samples early so that the attack itself is included, but never before sample
        // 0.
        onsetPosition = std::max<int64_t> (0, position - 2);
        markOnset();
    }
    else if (voices == 1)
    {
        periodChangeCheck();
    }

    if (voices == 1)
        monoDetect();
    else if ((hopCounter & 1) == 0)
        polyAnalyse();
}

void RezTracker::periodChangeCheck() noexcept
{
    // Catches a note change without a jump in level by comparing the newest hop with the samples
    // one accepted period earlier. Without an accepted pitch there is no period to compare.
    if (accepted <= 0.0f)
        return;
    if (onsetHold)
    {
        // After an onset the old period no longer applies, so the check waits until a pitch is
        // accepted or 33 hops have passed.
        if (++onsetHoldCounter > 32)
            onsetHold = false;
        return;
    }
    const int d = (int) std::lround (sr / accepted);
    // The fill test makes sure that the samples one period back have really been written.
    if (d < minLag || d > maxLag || fill < hop + d + 2)
    {
        armed = false;
        return;
    }
    double s = 0.0, diffSum = 0.0;
    float c = 0.0f;
    for (int i = 0; i < hop; ++i)
    {
        const float x = sampleAt (i);
        const float e = x - sampleAt (i + d);
        s += (double) x * x;
        diffSum += (double) e * e;
        c = std::max (c, std::abs (x));
    }
    // A repeating wave leaves almost no difference, while unrelated signals of equal power give
    // about twice the energy, so half of it is the limit. Near silence is skipped.
    if (s / hop >= 1e-8 && diffSum > 0.5 * s)
    {
        // Two mismatching hops in a row are needed. The first only records where the change began,
        // and the second reports that position.
        if (! armed)
        {
            armed = true;
            armedPosition = totalSamples - hop;
            for (int i = hop - 1; i >= 0; --i)
                if (std::abs (sampleAt (i) - sampleAt (i + d)) >= 0.3f * c)
                {
                    armedPosition = totalSamples - 1 - i;
                    break;
                }
        }
        else
        {
            armed = false;
            onsetPosition = std::max<int64_t> (0, armedPosition - 2);
            markOnset();
        }
        return;
    }
    armed = false;
}

void RezTracker::monoDetect() noexcept
{
    const int64_t sinceOnset = totalSamples - onsetPosition;
    // The window never reaches back past the onset, so the previous note cannot leak into the
    // estimate; it grows until it holds two of the longest periods.
    const int b = (int) std::min<int64_t> ({ sinceOnset, (int64_t) monoWindow, (int64_t) fill });
    if (b < minMonoWindow)
    {
        commitUnvoiced (levelDb (std::min (std::max (b, 1), levelWindow)));
        return;
    }

    double mean = 0.0;
    for (int i = 0; i < b; ++i)
    {
        window[(size_t) i] = sampleAt (b - 1 - i);
        mean += window[(size_t) i];
    }
    mean /= b;
    energy[0] = 0.0;
    for (int i = 0; i < b; ++i)
    {
        window[(size_t) i] -= mean;
        // Running energy sums make the energy of any stretch a single subtraction, used for the
        // level and for each lag below.
        energy[(size_t) i + 1] = energy[(size_t) i] + window[(size_t) i] * window[(size_t) i];
    }
    const int lw = std::min (b, levelWindow);
    const double tail = energy[(size_t) b] - energy[(size_t) (b - lw)];
    const float levelValue = (float) (20.0 * std::log10 (std::sqrt (std::max (0.0, tail) / lw) + 1e-9));

    const int o = b / 2;
    // The lag stops where the shifted first half would run past the window.
    const int T = std::min (b - o, rangeMaxLag);
    const double eo = energy[(size_t) o], eRest = energy[(size_t) b] - eo;
    const bool young = sinceOnset < monoWindow;
    // Once the note has filled the window, a half with under 8 percent of the other's energy makes
    // the comparison unreliable.
    const bool balanced = eo >= 0.08 * eRest && eRest >= 0.08 * eo;
    if (levelValue < -80.0f || T < std::max (minLag + 2, 4) || eo <= 1e-20 || ! (young || balanced))
    {
        commitUnvoiced (levelValue);
        return;
    }

    // r(tau) = sum over n < o of x[n] x[n + tau], from one complex FFT of
    // (first half) + i (whole window).
    int order = minOrder;
    // No extra zero padding is needed: the first half shifted by the longest lag still ends inside
    // b, so the circular correlation does not wrap.
    while ((1 << order) < b)
        ++order;
    const int W = 1 << order;
    const auto* fft = ffts[(size_t) order].get();
    if (fft == nullptr || W > (int) fftIn.size())
    {
        commitUnvoiced (levelValue);
        return;
    }
    for (int i = 0; i < W; ++i)
        fftIn[(size_t) i] = { i < o ? (float) window[(size_t) i] : 0.0f, i < b ? (float) window[(size_t) i] : 0.0f };
    fft->perform (fftIn.data(), fftOut.data(), false);
    for (int k = 0; k < W; ++k)
    {
        const auto x = fftOut[(size_t) k];
        // Two real signals share one transform, and the conjugated mirror bin separates them; the
        // mask maps bin 0 to itself.
        const auto y = std::conj (fftOut[(size_t) ((W - k) & (W - 1))]);
        // A = (x + y) / 2, B = (x - y) / 2i; cross spectrum conj (A) B.
        const float ar = 0.5f * (x.real() + y.real()), ai = 0.5f * (x.imag() + y.imag());
        const float br = 0.5f * (x.imag() - y.imag()), bi = -0.5f * (x.real() - y.real());
        fftIn[(size_t) k] = { ar * br + ai * bi, ar * bi - ai * br };
    }
    fft->perform (fftIn.data(), fftOut.data(), true);

    // Cumulative mean normalised difference.
    diff[0] = 1.0f;
    double running = 0.0;
    for (int tau = 1; tau <= T; ++tau)
    {
        const double r = fftOut[(size_t) tau].real();
        // The squared difference at this lag: energy of the first half, plus energy of the shifted
        // stretch, minus twice their correlation. Rounding can push it below 0, hence the max.
        const double dt = std::max (0.0, energy[(size_t) (tau + o)] - energy[(size_t) tau] + eo - 2.0 * r);
        running += dt;
        // Dividing by the mean so far keeps very short lags, where neighbouring samples differ
        // little, from looking like a period.
        diff[(size_t) tau] = running > 1e-30 ? (float) (tau * dt / running) : 1.0f;
    }
    diff[(size_t) T + 1] = 1.0f;

    int chosen = -1;
    float lowest = 2.0f;
    std::array<int, 48> minima {};
    int found = 0;
    for (int tau = std::max (2, minLag); tau <= T - 1 && found < 48; ++tau)
    {
        const float v = diff[(size_t) tau];
        // Strict on the left and loose on the right, so a flat dip counts once, at its first lag.
        if (v < 0.5f && v < diff[(size_t) tau - 1] && v <= diff[(size_t) tau + 1])
        {
            minima[(size_t) found++] = tau;
            lowest = std::min (lowest, v);
        }
    }
    // Multiples of the period dip about as deep as the period itself, so the shortest lag near the
    // minimum wins. With dips of 0.05 at lag 109 and 0.03 at 218, the limit of 0.11 picks 109.
    for (int i = 0; i < found; ++i)
        if (diff[(size_t) minima[(size_t) i]] <= lowest + 0.08f)
        {
            chosen = minima[(size_t) i];
            break;
        }
    if (chosen < 0)
    {
        commitUnvoiced (levelValue);
        return;
    }

    // A parabola through three points refines the lag. Values 0.10, 0.04 and 0.06 at lag 109 give
    // a shift of 0.25, a confidence of 0.9625 and, at 48000 Hz, about 439.4 Hz.
    const float a = diff[(size_t) chosen - 1], m = diff[(size_t) chosen], c = diff[(size_t) chosen + 1];
    const float kappa = a - 2.0f * m + c;
    const float delta = kappa > 1e-9f ? std::clamp ((a - c) / (2.0f * kappa), -1.0f, 1.0f) : 0.0f;
    const float q = std::clamp (1.0f - (m - (a - c) * delta / 4.0f), 0.0f, 1.0f);
    const float period = (float) chosen + delta;
    const float f = (float) (sr / period);
    // Early in a note, a very clear reading covering 2.5 periods may be accepted without waiting
    // for confirmation.
    const bool lock = 2 * (int64_t) monoWindow >= sinceOnset && q >= 0.95f && (float) b >= 2.5f * period;
    commitVoiced (f, q, levelValue, lock);
}

void RezTracker::commitVoiced (float f, float q, float levelValue, bool lock) noexcept
{
    outLevelDb = levelValue;
    outVoiced = true;
    outRaw = f;
    outConfidence = q;
    unvoicedCount = 0;
    if (lock)
    {
        accepted = f;
        pending = 0;
        onsetHold = false;
    }
    else if (accepted > 0.0f && std::abs (centsBetween (f, accepted)) <= 50.0f && q >= 0.93f)
    {
        // A confident reading within 50 cents is the same note drifting, so it is followed at
        // once.
        accepted = f;
        pending = 0;
    }
    else if (q < 0.7f)
    {
        pending = 0;
    }
    else
    {
        // A larger jump has to repeat: each reading must lie within 50 cents of the one before it
        // or the count restarts at 1.
        pending = (pending > 0 && std::abs (centsBetween (f, candidate)) <= 50.0f) ? pending + 1 : 1;
        candidate = f;
        const bool octave = accepted > 0.0f && std::abs (std::abs (centsBetween (candidate, accepted)) - 1200.0f) < 80.0f;
        // Octave jumps need six agreeing readings instead of four, since they are the likeliest
        // detection errors.
        if (pending >= (octave ? 6 : 4))
        {
            accepted = candidate;
            pending = 0;
            onsetHold = false;
        }
    }
    outPitch = accepted;
    outputs[0] = { accepted > 0.0f, accepted, q };
    ++analysisCounter;
}

void RezTracker::commitUnvoiced (float levelValue) noexcept
{
    ++unvoicedCount;
    outRaw = outConfidence = 0.0f;
    outVoiced = false;
    pending = 0;
    outLevelDb = levelValue;
    // The last accepted pitch is still reported without a voice; the zero confidence makes process
    // count the time as unstable.
    outPitch = accepted;
    outputs[0] = { accepted > 0.0f, accepted, 0.0f };
    ++analysisCounter;
}

//==============================================================================
float chordFitCost (const float* pitches, int count, int root, int shape) noexcept
{
    // Each pitch costs its distance to the nearest chord tone, and each unmatched tone adds 0.35.
    // Pitches 0, 4, 7 at root 0 cost 0 as MAJ, 0.35 as MAJ7 and 1.35 as MIN.
    const auto& s = rezChordShape (shape);
    std::array<bool, 4> marked {};
    float cost = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        float best = 7.0f;
        int nearest = -1;
        for (int t = 0; t < s.count; ++t)
        {
            const float tone = (float) ((root + s.intervals[(size_t) t]) % 12);
            float dist = std::fmod (std::abs (pitches[i] - tone), 12.0f);
            // Measures the short way round the octave, so 11.5 lies 0.5 from tone 0. Distances
            // never exceed 6, below the starting best of 7.
            dist = std::min (dist, 12.0f - dist);
            if (dist < best)
            {
                best = dist;
                nearest = t;
            }
        }
        cost += best;
        if (nearest >= 0 && best < 0.5f)
            marked[(size_t) nearest] = true;
    }
    for (int t = 0; t < s.count; ++t)
        if (! marked[(size_t) t])
            cost += 0.35f;
    return cost;
}

RezChord recogniseChord (const float* pitches, int count, const RezChord& previous) noexcept
{
    if (pitches == nullptr || count <= 0)
        return previous;
    RezChord best;
    float bestCost = 1.0e30f;
    for (int root = 0; root < 12; ++root)
        for (int shape = 0; shape < 8; ++shape)
        {
            const float c = chordFitCost (pitches, count, root, shape);
            // The margin settles ties in favour of the earlier root and shape: 0, 2, 7 becomes
            // SUS2 on 0, not SUS4 on 7.
            if (c < bestCost - 1e-6f)
            {
                bestCost = c;
                best = { root, shape, true };
            }
        }
    // The previous chord stays unless another beats it by more than 0.3, which prevents flicker. A
    // plain triad after MAJ7 still switches, because its missing tone costs 0.35.
    if (previous.valid && chordFitCost (pitches, count, previous.root, previous.shape) <= bestCost + 0.3f)
        return previous;
    return best;
}
} // namespace fenkfx
