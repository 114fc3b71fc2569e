/*
 * Keeps each bank's frames, variants, crests and flags at fixed offsets in one run of floats and
 * hands out pointers into it. A default-made bank owns its run; a set allocates zeroed pages once
 * and lays its banks end to end in them, so their pointers last no longer than the set. New and
 * cleared banks hold zeros except for the crest slots, which start at 1.
 */
#include "engine/FenkTableBank.h"
#include "fx/FenkZeroedLine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace fenktable
{
// Halves every four levels: level 0 gives 512, level 1 rounds to 431, level 4 gives 256.
int levelBudget (int level) noexcept
{
    return (int) std::lround (512.0 * std::pow (2.0, -level / 4.0));
}

int levelHarmonics (int level) noexcept
{
    // The floor of 2 keeps at least one harmonic at high levels.
    return std::max (levelBudget (level), 2) / 2;
}
} // namespace fenktable

using namespace fenktable;

FenkTableBank::FenkTableBank() : owned (std::make_unique<float[]> (bankSize)), base (owned.get())
{
    std::fill_n (base + frameCrestIndex, numFrames, 1.0f);
}

void FenkTableBank::clear()
{
    std::fill_n (base, bankSize, 0.0f);
    std::fill_n (base + frameCrestIndex, numFrames, 1.0f);
}

const float* FenkTableBank::variantFrame (int variant, int k, int level) const noexcept
{
    // Variants count from 1. Without the strong set, a request for 3 or above reads variant 2
    // instead of unfilled frames.
    if (variant >= 3 && ! hasStrongVariants())
        variant = 2;
    variant = std::clamp (variant, 1, numVariants);
    k = std::clamp (k, 0, numVariantFrames - 1);
    return base + variantsIndex + ((size_t) (variant - 1) * numVariantFrames + (size_t) k) * frameSize
         + levelOffset (level);
}

// Unlike the reader, this neither clamps nor falls back: the caller must keep variant in 1 ..
// numVariants and k in 0 .. numVariantFrames - 1, or the write lands outside the variants.
float* FenkTableBank::variantFrameForWrite (int variant, int k, int level) noexcept
{
    return base + variantsIndex + ((size_t) (variant - 1) * numVariantFrames + (size_t) k) * frameSize
         + levelOffset (level);
}

// The flags live in the bytes of one float slot; they are read and written
// bytewise so that the slot never has to hold a meaningful float.
uint8_t FenkTableBank::flag (int byteIndex) const noexcept
{
    uint8_t bytes[4];
    std::memcpy (bytes, base + flagsIndex, 4);
    return bytes[byteIndex & 3];
}

void FenkTableBank::setFlag (int byteIndex, bool on) noexcept
{
    uint8_t bytes[4];
    std::memcpy (bytes, base + flagsIndex, 4);
    bytes[byteIndex & 3] = on ? 1 : 0;
    std::memcpy (base + flagsIndex, bytes, 4);
}

void FenkTableBank::clearFlags() noexcept
{
    setFlag (flagStrongVariants, false);
    setFlag (flagVariants, false);
}

void FenkTablePagesDeleter::operator() (float* p) const noexcept
{
    fenkfx::freeZeroedPages (p, bytes);
}

FenkTableSet::FenkTableSet (int numBanks)
{
    const size_t count = (size_t) std::max (numBanks, 1);
    // The deleter carries this size because freeing the pages needs it as well as the pointer.
    const size_t bytes = count * bankSize * sizeof (float);
    storage = std::unique_ptr<float[], FenkTablePagesDeleter> (static_cast<float*> (fenkfx::allocateZeroedPages (bytes)),
                                                              FenkTablePagesDeleter { bytes });
    if (storage == nullptr)
        throw std::bad_alloc();
    banks.reserve (count);
    for (size_t i = 0; i < count; ++i)
    {
        float* start = storage.get() + i * bankSize;
        std::fill_n (start + frameCrestIndex, numFrames, 1.0f);
        banks.emplace_back (start);
    }
}

// Resets the description only; the banks and their samples stay. From 0, 63 steps on axis 1 or 8
// on axis 2 reach 1.
void FenkTableSet::resetFields() noexcept
{
    kind = 0;
    axis1Param = -1;
    axis1Engine = 0;
    axis1Center = 0.0f;
    axis1First = 0.0f;
    axis1Step = 1.0f / 63.0f;
    axis2Param = -1;
    axis2Engine = 0;
    axis2Center = 0.0f;
    axis2First = 0.0f;
    axis2Step = 0.125f;
}
