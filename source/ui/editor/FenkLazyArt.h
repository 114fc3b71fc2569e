#pragma once

#include "ui/editor/FenkArtCache.h"

#include <array>
#include <bitset>

// Images of fixed file names, each taken from the process's art cache when
// it is first asked for (a panel that is never painted is never decoded for
// it), and again after the cache replaced its images. An image set by hand
// stays until then. Message thread.
template <size_t N>
class FenkLazyArt
{
public:
    explicit FenkLazyArt (const char* const (&fileNames)[N]) : names (fileNames) {}

    const juce::Image& operator[] (size_t index) const { return resolve (index); }
    juce::Image& operator[] (size_t index)
    {
        resolve (index);
        return images[index];
    }

    // Whether the image was taken already (without taking it).
    bool isTaken (size_t index) const noexcept { return taken[index] && generation == fenkArtCache().generation(); }
    const char* fileName (size_t index) const noexcept { return names[index]; }
    static constexpr size_t size() noexcept { return N; }

private:
    const juce::Image& resolve (size_t index) const
    {
        jassert (index < N);
        auto& cache = fenkArtCache();
        if (generation != cache.generation())
        {
            generation = cache.generation();
            taken.reset();
        }
        if (! taken[index])
        {
            images[index] = cache.image (names[index]);
            taken[index] = true;
        }
        return images[index];
    }

    const char* const (&names)[N];
    mutable std::array<juce::Image, N> images;
    mutable std::bitset<N> taken;
    mutable int generation = -1;
};
