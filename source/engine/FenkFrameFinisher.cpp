/*
 * Turns finished two-period frames of a wavetable bank into what is derived from them: smaller
 * band-limited levels, envelope and band measurements, and blurred variants. finishFrame stores a
 * frame and resynthesises its levels from its spectrum; computeBandLevels and buildVariants then
 * read the stored main frames, so every frame has to be finished first. Both finishFrame and the
 * spectral variants end in buildLevels, which matches loudness across levels. The methods share
 * the FFT engines and the scratch vectors allocated in the constructor, so calls on one object
 * must not overlap.
 */
#include "engine/FenkFrameFinisher.h"
#include "engine/FenkCycleSynth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace fenktable;

namespace
{
float rmsOf (const float* x, int n) noexcept
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * x[i];
    return (float) std::sqrt (sum / n);
}

// Bins of half-octave band j (centre 2^(j/2)): the harmonics above 2^((j-1)/2)
// up to 2^((j+1)/2). For odd j both edges are whole numbers; the lower edge
// belongs to the band below, so that the odd bands tile the octaves without
// overlap and a pure fundamental lands in band 0 alone.
struct BandEdges
{
    int lo, hi;
};

BandEdges bandEdges (int j) noexcept
{
    const double lower = std::pow (2.0, (j - 1) / 2.0);
    const double upper = std::pow (2.0, (j + 1) / 2.0);
    // For j = 0 the edges are 0.71 and 1.41, leaving harmonic 1; for j = 3 they are 2 and 4,
    // leaving 3 and 4. The small epsilon keeps an edge that pow returns just below a whole number
    // from slipping down one harmonic.
    const int lo = std::max ((int) std::floor (lower + 1.0e-9) + 1, 1);
    // Raised to lo so that a band holds at least one bin and its mean never divides by zero.
    const int hi = std::max (std::min ((int) std::floor (upper + 1.0e-9), numHarmonics), lo);
    return { lo, hi };
}
} // namespace

FenkFrameFinisher::FenkFrameFinisher()
    : specIn (cycleSize), specOut (cycleSize), levelIn (cycleSize), levelOut (cycleSize),
      rowsA ((size_t) numFrames * chunk), rowsB ((size_t) numFrames * chunk), rowSums (chunk),
      smoothKernel ((size_t) (numHarmonics + 1) * (numHarmonics + 1)), smoothBands ((size_t) numHarmonics + 1)
{
    // Orders 4 to 12 cover transforms of 16 to 4096 points, made here so that later calls only
    // look them up.
    for (int order = 4; order <= 12; ++order)
        engines[(size_t) order] = std::make_unique<juce::dsp::FFT> (order);
}

// Picks the smallest power of two not below n, so 2048 gives order 11. The clamp keeps the index
// on a built engine, but the transform length only equals n for powers of two from 16 to 4096.
juce::dsp::FFT& FenkFrameFinisher::engineForSize (int n) noexcept
{
    int order = 0;
    while ((1 << order) < n)
        ++order;
    return *engines[(size_t) std::clamp (order, 4, 12)];
}

// Resynthesises each level from fromLevel up by copying the low bins into a smaller inverse
// transform. With from4096 the spectrum covers both periods; otherwise it covers one, is inverted
// at half size and written twice. rms0 is the loudness each level is brought back to.
void FenkFrameFinisher::buildLevels (const Complex* spectrum, bool from4096, float* frameBase,
                                     int fromLevel, float rms0) noexcept
{
    for (int level = fromLevel; level < numLevels; ++level)
    {
        const int R = levelBudget (level);
        const int N = levelSize (level);
        // The inverse transform divides by its own size, not the forward one, so bins shrink by
        // the ratio of the two. That ratio is N / 4096 in both cases, since N / 2 over 2048 is the
        // same.
        const float s = (float) N / (float) cycleSize;
        float* dst = frameBase + levelOffset (level);

        const int size = from4096 ? N : N / 2;
        // The fundamental is bin 2 of two periods but bin 1 of one, so the minimum keeps it in
        // even the smallest level.
        const int top = from4096 ? std::max (R, 2) : std::max (R, 2) / 2;
        std::fill (levelIn.begin(), levelIn.begin() + size, Complex {});
        levelIn[0] = spectrum[0] * s;
        for (int k = 1; k <= top; ++k)
        {
            levelIn[(size_t) k] = spectrum[k] * s;
            // The mirrored conjugate makes the inverse real, so taking only the real part below
            // loses nothing.
            levelIn[(size_t) (size - k)] = std::conj (spectrum[k]) * s;
        }
        engineForSize (size).perform (levelIn.data(), levelOut.data(), true);
        for (int i = 0; i < size; ++i)
            dst[i] = levelOut[(size_t) i].real();
        if (! from4096)
            std::copy (dst, dst + size, dst + size);

        const float rmsL = rmsOf (dst, N);
        const float peakL = peakOf (dst, N);
        if (rmsL > 1.0e-9f && peakL > 1.0e-9f)
        {
            // Restores the loudness lost with the upper harmonics, unless that would push the peak
            // past 0.99. With rms0 0.5, rmsL 0.4 and peakL 0.9 the gain is 1.1, not 1.25.
            // Near-silent levels skip this, which avoids dividing by zero.
            const float g = std::min (0.99f / peakL, rms0 / rmsL);
            if (g != 1.0f)
                for (int i = 0; i < N; ++i)
                    dst[i] *= g;
        }
    }
}

// Level 0 stays an exact copy of the buffer, with no gain applied. Without subOctave only the
// first period is analysed, so the second one must repeat it or its differences vanish from the
// lower levels.
void FenkFrameFinisher::finishFrame (const float* buffer, FenkTableBank& bank, int frame, bool subOctave) noexcept
{
    float* base = bank.mainFrame (frame, 0);
    std::copy (buffer, buffer + cycleSize, base);
    const float rms0 = rmsOf (buffer, cycleSize);
    const int n = subOctave ? cycleSize : cycleSize / 2;
    for (int i = 0; i < n; ++i)
        specIn[(size_t) i] = { buffer[i], 0.0f };
    engineForSize (n).perform (specIn.data(), specOut.data(), false);
    buildLevels (specOut.data(), subOctave, base, 1, rms0);
}

void FenkFrameFinisher::bandLevelsOf (const float* period, float* levels) noexcept
{
    constexpr int n = cycleSize / 2;
    for (int i = 0; i < n; ++i)
        specIn[(size_t) i] = { period[i], 0.0f };
    engineForSize (n).perform (specIn.data(), specOut.data(), false);

    float power[numHarmonics + 1];
    power[0] = 0.0f;
    for (int k = 1; k <= numHarmonics; ++k)
    {
        // Scaled so that a sine of amplitude 1 reads 1.
        const float a = 2.0f * std::abs (specOut[(size_t) k]) / (float) n;
        power[k] = a * a;
    }
    float loudest = -1.0e30f;
    for (int j = 0; j < numBands; ++j)
    {
        const auto edges = bandEdges (j);
        double sum = 0.0;
        for (int k = edges.lo; k <= edges.hi; ++k)
            sum += power[k];
        // Mean power per bin rather than the sum, so wide bands do not read louder for their
        // width. The tiny addend turns silence into -200 dB instead of minus infinity.
        levels[j] = (float) (10.0 * std::log10 (sum / (edges.hi - edges.lo + 1) + 1.0e-20));
        loudest = std::max (loudest, levels[j]);
    }
    // Needs the loudest band, hence a second loop; empty bands end at 60 dB below it.
    for (int j = 0; j < numBands; ++j)
        levels[j] = std::max (levels[j], loudest - 60.0f);
}

void FenkFrameFinisher::computeBandLevels (FenkTableBank& bank) noexcept
{
    // One-pole envelope at 3 cycles per 2048 samples.
    const float c = 1.0f - std::exp (-0.009203885f);
    constexpr int period = cycleSize / 2;
    for (int f = 0; f < numFrames; ++f)
    {
        const float* x = bank.mainFrame (f, 0);
        // Runs of identical frames reuse the previous results, which are complete because frames
        // are taken in ascending order.
        if (f > 0 && std::memcmp (x, bank.mainFrame (f - 1, 0), sizeof (float) * cycleSize) == 0)
        {
            std::copy (bank.bandLevels (f - 1), bank.bandLevels (f - 1) + numBands, bank.bandLevels (f));
            bank.frameLevel (f) = bank.frameLevel (f - 1);
            bank.frameCrest (f) = bank.frameCrest (f - 1);
            continue;
        }

        float e = 0.0f;
        // Two unmeasured periods let the envelope settle into its periodic state, so its start
        // from zero does not colour the averages.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < period; ++i)
                e += (std::abs (x[i]) - e) * c;
        double sumE = 0.0, sumE2 = 0.0;
        for (int i = 0; i < period; ++i)
        {
            e += (std::abs (x[i]) - e) * c;
            sumE += e;
            sumE2 += (double) e * e;
        }
        const double level = sumE / period;
        const double meanSquare = sumE2 / period;
        bank.frameLevel (f) = (float) level;
        // Mean square over squared mean of the envelope: 1 when it is flat, higher the more it
        // moves. The lower bound absorbs rounding.
        bank.frameCrest (f) = level > 1.0e-9 ? (float) std::max (1.0, meanSquare / (level * level)) : 1.0f;

        bandLevelsOf (x, bank.bandLevels (f));
    }
}

// Averages equal sample positions over neighbouring frames with two box passes, giving roughly
// triangular weights. Being a weighted sum of rows, it adds no harmonics to a level, so the levels
// need no rebuilding. Every outStep-th row is written, so dst needs count / outStep pointers. src
// and dst may be the same rows, as each chunk is copied out before it is written.
void FenkFrameFinisher::blurAcrossFrames (const float* const* src, int count, float* const* dst,
                                          int outStep, int radius) noexcept
{
    auto pass = [this, count, radius] (const float* in, float* out, int len)
    {
        double* sums = rowSums.data();
        std::fill (sums, sums + len, 0.0);
        for (int i = 0; i <= std::min (radius, count - 1); ++i)
            for (int s = 0; s < len; ++s)
                sums[s] += in[(size_t) i * chunk + (size_t) s];
        for (int j = 0; j < count; ++j)
        {
            const int lo = std::max (0, j - radius);
            const int hi = std::min (count - 1, j + radius);
            // The window shrinks at the ends instead of wrapping: with 5 rows and radius 1, row 0
            // averages 2 rows and row 1 averages 3.
            const double inv = 1.0 / (hi - lo + 1);
            float* row = out + (size_t) j * chunk;
            for (int s = 0; s < len; ++s)
                row[s] = (float) (sums[s] * inv);
            // Slides the window by adding the row that enters and subtracting the one that leaves,
            // so the cost does not grow with the radius.
            if (j + 1 + radius < count)
                for (int s = 0; s < len; ++s)
                    sums[s] += in[(size_t) (j + 1 + radius) * chunk + (size_t) s];
            if (j - radius >= 0)
                for (int s = 0; s < len; ++s)
                    sums[s] -= in[(size_t) (j - radius) * chunk + (size_t) s];
        }
    };

    const int outputs = count / outStep;
    for (size_t start = 0; start < frameSize; start += chunk)
    {
        const int len = (int) std::min ((size_t) chunk, frameSize - start);
        for (int i = 0; i < count; ++i)
            std::copy (src[i] + start, src[i] + start + len, rowsA.data() + (size_t) i * chunk);
        pass (rowsA.data(), rowsB.data(), len);
        pass (rowsB.data(), rowsA.data(), len);
        for (int k = 0; k < outputs; ++k)
        {
            const float* row = rowsA.data() + (size_t) (k * outStep) * chunk;
            std::copy (row, row + len, dst[k] + start);
        }
    }
}

void FenkFrameFinisher::buildSpectralVariant (FenkTableBank& bank, int variant, float width) noexcept
{
    // Gaussian smoothing weights of harmonic h over its neighbours g, the
    // same for every frame of the variant.
    for (int h = 1; h <= numHarmonics; ++h)
    {
        // The spread grows with the harmonic number: width 0.12 at h = 10 gives sigma 1.2 and
        // neighbours 6 to 14. The floor of 0.5 still mixes the lowest harmonics a little.
        const double sigma = std::max (width * (float) h, 0.5f);
        const int w = (int) std::ceil (3.0 * sigma);
        auto& band = smoothBands[(size_t) h];
        band.lo = std::max (h - w, 1);
        band.hi = std::min (h + w, numHarmonics);
        // Dividing by the weights actually used keeps harmonics near either end from fading where
        // their neighbourhood is cut off.
        band.total = 0.0;
        float* weights = smoothKernel.data() + (size_t) h * (numHarmonics + 1);
        for (int g = band.lo; g <= band.hi; ++g)
        {
            const double d = g - h;
            weights[g] = (float) std::exp (-d * d / (2.0 * sigma * sigma));
            band.total += weights[g];
        }
    }

    float magnitude[numHarmonics + 1], phase[numHarmonics + 1], smooth[numHarmonics + 1];
    for (int k = 0; k < numVariantFrames; ++k)
    {
        const float* source = bank.mainFrame (2 * k, 0);
        const float rms0 = rmsOf (source, cycleSize);
        for (int i = 0; i < cycleSize; ++i)
            specIn[(size_t) i] = { source[i], 0.0f };
        engineForSize (cycleSize).perform (specIn.data(), specOut.data(), false);
        // Saved by value because specOut is cleared and refilled below.
        const Complex subOctave = specOut[1];
        for (int h = 1; h <= numHarmonics; ++h)
        {
            magnitude[h] = std::abs (specOut[(size_t) (2 * h)]);
            phase[h] = std::arg (specOut[(size_t) (2 * h)]);
        }

        for (int h = 1; h <= numHarmonics; ++h)
        {
            const auto& band = smoothBands[(size_t) h];
            const float* weights = smoothKernel.data() + (size_t) h * (numHarmonics + 1);
            double sum = 0.0;
            for (int g = band.lo; g <= band.hi; ++g)
                sum += (double) weights[g] * magnitude[g];
            smooth[h] = band.total > 1.0e-12 ? (float) (sum / band.total) : magnitude[h];
        }

        // Bin 1 completes one cycle over both periods, so it is present only when they differ. Of
        // the odd bins only this one is carried over; the others and the DC bin are dropped.
        const bool from4096 = std::abs (subOctave) > 0.000001f;
        Complex* spec = specOut.data();
        std::fill (spec, spec + cycleSize, Complex {});
        for (int h = 1; h <= numHarmonics; ++h)
        {
            // The 4096-point bin 2h of two periods is twice the 2048-point bin
            // h of one period.
            const float a = from4096 ? smooth[h] : 0.5f * smooth[h];
            spec[from4096 ? 2 * h : h] = { a * std::cos (phase[h]), a * std::sin (phase[h]) };
        }
        if (from4096)
            spec[1] = subOctave;
        // Starts at level 0, since the smoothed spectrum no longer matches the source samples; the
        // loudness target is still the source's.
        buildLevels (spec, from4096, bank.variantFrameForWrite (variant, k, 0), 0, rms0);
    }

    float* rows[numVariantFrames];
    for (int k = 0; k < numVariantFrames; ++k)
        rows[k] = bank.variantFrameForWrite (variant, k, 0);
    // Variant frames stand two main frames apart, so radius 10 reaches as far per pass as the 20
    // used for variant 2.
    blurAcrossFrames (rows, numVariantFrames, rows, 1, 10);
}

// Variants 1 and 2 blur the main frames lightly and strongly; 3 and 4 also smooth the spectrum.
// Strong variants depend on blur: without it both flags are cleared and no variant data is
// written.
void FenkFrameFinisher::buildVariants (FenkTableBank& bank, bool blur, bool strong) noexcept
{
    bank.setFlag (flagVariants, blur);
    if (! blur)
    {
        bank.setFlag (flagStrongVariants, false);
        return;
    }

    const float* frames[numFrames];
    for (int f = 0; f < numFrames; ++f)
        frames[f] = bank.mainFrame (f, 0);
    for (int variant = 1; variant <= 2; ++variant)
    {
        float* out[numVariantFrames];
        for (int k = 0; k < numVariantFrames; ++k)
            out[k] = bank.variantFrameForWrite (variant, k, 0);
        blurAcrossFrames (frames, numFrames, out, 2, variant == 1 ? 6 : 20);
    }

    bank.setFlag (flagStrongVariants, strong);
    if (strong)
    {
        buildSpectralVariant (bank, 3, 0.12f);
        buildSpectralVariant (bank, 4, 0.4f);
    }
}
