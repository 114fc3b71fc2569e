/*
 * Measures the harmonics of a wavetable frame and offers them to the resonator as a gain list.
 * update counts samples and, when a refresh is due, calls compute, which takes one DFT bin per
 * partial. The parameters receive a pointer into this object's own array, so the object must
 * outlive their use and a refresh rewrites the gains in place.
 */
#include "processor/FenkRezTimbre.h"

#include "engine/FenkTableBank.h"

#include <algorithm>
#include <cmath>

namespace fenkrez
{
namespace
{
// |DFT| of n samples at index bin.
float binMagnitude (const float* s, int n, int bin) noexcept
{
    // The phasor (wr, wi) turns by one fixed step per sample, so cos and sin run once per bin;
    // doubles keep the rounding drift small.
    const double step = -2.0 * 3.14159265358979323846 * bin / n;
    const double cr = std::cos (step), ci = std::sin (step);
    double wr = 1.0, wi = 0.0, re = 0.0, im = 0.0;
    for (int i = 0; i < n; ++i)
    {
        re += s[i] * wr;
        im += s[i] * wi;
        const double t = wr * cr - wi * ci;
        wi = wr * ci + wi * cr;
        wr = t;
    }
    const auto m = (float) std::sqrt (re * re + im * im);
    return std::isfinite (m) ? m : 0.0f;
}
} // namespace

void TimbreGains::reset() noexcept
{
    gains.fill (0.0f);
    countdown = interval;
    valid = false;
}

int TimbreGains::mipLevelFor (int partials) noexcept
{
    const int c = std::clamp (partials, 1, maxPartials);
    // 64 partials give 4 log2 (4) = 8; 1 partial gives 32, held to 31. The 1e-9 stops rounding
    // just below a whole number from dropping a level.
    return std::clamp ((int) std::floor (4.0 * std::log2 (256.0 / c) + 1e-9), 0, 31);
}

void TimbreGains::update (fenkfx::RezParams& p, const FenkTableBank* bank, float position, int n) noexcept
{
    p.timbreGains = nullptr;
    if (p.timbre == 0 || bank == nullptr || bank->data() == nullptr)
        return;
    countdown -= std::max (0, n);
    // A silent result leaves valid false, so the next call measures again without waiting for the
    // countdown.
    if (countdown <= 0 || ! valid)
    {
        countdown = interval;
        compute (p, *bank, std::isfinite (position) ? std::clamp (position, 0.0f, 1.0f) : 0.0f);
    }
    if (valid)
        p.timbreGains = gains.data();
}

void TimbreGains::compute (const fenkfx::RezParams& p, const FenkTableBank& bank, float position) noexcept
{
    const int c = std::clamp (p.partials, 1, maxPartials);
    const int level = mipLevelFor (c);
    const int length = fenktable::levelSize (level);
    constexpr int last = fenktable::numFrames - 1;

    int first = 0, second = 0;
    float fraction = 0.0f;
    if (p.timbre == 2)
        first = second = last;
    else if (p.timbre == 3)
    {
        // Position 0.5 gives x = 31.5, half each of frames 31 and 32; position 1 gives frame 63
        // alone.
        const float x = position * (float) last;
        first = std::clamp ((int) std::floor (x), 0, last);
        second = std::min (first + 1, last);
        fraction = x - (float) first;
    }

    const float* a = bank.mainFrame (first, level);
    const float* b = bank.mainFrame (second, level);
    float largest = 0.0f;
    for (int k = 1; k <= c; ++k)
    {
        float g = binMagnitude (a, length, 2 * k);
        if (fraction > 0.0f && second != first)
            g += (binMagnitude (b, length, 2 * k) - g) * fraction;
        gains[(size_t) k - 1] = g;
        largest = std::max (largest, g);
    }
    valid = largest > 1.0e-6f;
    // Covers the whole array, so entries left from a larger partial count are cleared.
    for (int k = 0; k < maxPartials; ++k)
        gains[(size_t) k] = valid && k < c ? gains[(size_t) k] / largest : 0.0f;
}
} // namespace fenkrez
