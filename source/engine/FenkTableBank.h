#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The in-memory layout of a generated wavetable bank: one flat array of
// floats addressed by fixed index constants, so that the audio thread, the
// generator and the editor's display agree on it without further structure.
namespace fenktable
{
constexpr int numFrames = 64;
constexpr int numLevels = 32;
constexpr int numVariants = 4;
constexpr int numVariantFrames = 32;  // variant frame k follows main frame 2k
constexpr int numBands = 17;
constexpr int cycleSize = 4096;       // level-0 samples, two periods
constexpr int numHarmonics = 256;

constexpr size_t frameSize = 32640;   // floats of one frame's 32 mip levels
constexpr size_t bandLevelsIndex = 2088960;
constexpr size_t frameLevelIndex = 2090048;
constexpr size_t frameCrestIndex = 2090112;
constexpr size_t flagsIndex = 2090176;
constexpr size_t variantsIndex = 2090177; // one past the flags: not 16-byte aligned
constexpr size_t bankSize = variantsIndex + (size_t) numVariants * numVariantFrames * frameSize;

static_assert (bandLevelsIndex == (size_t) numFrames * frameSize);
static_assert (frameLevelIndex == bandLevelsIndex + (size_t) numFrames * numBands);
static_assert (bankSize == 6268097);

// Samples of mip level L: four levels each of 4096, 2048 ... 32.
constexpr int levelSize (int level) noexcept { return cycleSize >> (level / 4); }

// Start of mip level L inside a frame: four levels per octave, each octave
// half the size of the one before.
constexpr size_t levelOffset (int level) noexcept
{
    const int octave = level / 4;
    return (size_t) (4 * (8192 - (8192 >> octave)) + (level % 4) * (cycleSize >> octave));
}
static_assert (levelOffset (31) == 32608 && levelOffset (31) + 32 == frameSize);

// Integer nearest to 512 x 2^(-L/4): the harmonic budget (in half-harmonics)
// of mip level L.
int levelBudget (int level) noexcept;
// Highest harmonic that mip level L >= 1 carries (215 at level 1, 1 at 31).
int levelHarmonics (int level) noexcept;

// Bytes of the flags slot.
constexpr int flagStrongVariants = 0; // variants 3 and 4 present
constexpr int flagVariants = 1;       // variants 1 and 2 present
} // namespace fenktable

// One bank: 64 frames of 32 mip levels, per-frame band levels, envelope level
// and crest, and four blur variants of 32 frames each.
class FenkTableBank
{
public:
    // A fresh bank of its own: zeros, every frame crest 1.0, flags clear.
    FenkTableBank();
    // A bank inside memory owned by someone else (a set), who keeps it alive
    // and fresh.
    explicit FenkTableBank (float* bankStart) noexcept : base (bankStart) {}

    FenkTableBank (FenkTableBank&&) noexcept = default;
    FenkTableBank& operator= (FenkTableBank&&) noexcept = default;
    FenkTableBank (const FenkTableBank&) = delete;
    FenkTableBank& operator= (const FenkTableBank&) = delete;

    float* data() noexcept { return base; }
    const float* data() const noexcept { return base; }

    // Resets the bank to its fresh contents.
    void clear();

    float* mainFrame (int frame, int level = 0) noexcept
    {
        return base + (size_t) frame * fenktable::frameSize + fenktable::levelOffset (level);
    }
    const float* mainFrame (int frame, int level = 0) const noexcept
    {
        return base + (size_t) frame * fenktable::frameSize + fenktable::levelOffset (level);
    }

    // Variant v (1..4), variant frame k (clamped 0..31), level L. Variant 3 or
    // 4 falls back to variant 2 when the strong variants are absent.
    const float* variantFrame (int variant, int k, int level = 0) const noexcept;
    // Raw write access for the builder (no fallback, no clamping).
    float* variantFrameForWrite (int variant, int k, int level = 0) noexcept;

    float* bandLevels (int frame) noexcept { return base + fenktable::bandLevelsIndex + (size_t) fenktable::numBands * (size_t) frame; }
    const float* bandLevels (int frame) const noexcept { return base + fenktable::bandLevelsIndex + (size_t) fenktable::numBands * (size_t) frame; }
    float& frameLevel (int frame) noexcept { return base[fenktable::frameLevelIndex + (size_t) frame]; }
    float frameLevel (int frame) const noexcept { return base[fenktable::frameLevelIndex + (size_t) frame]; }
    float& frameCrest (int frame) noexcept { return base[fenktable::frameCrestIndex + (size_t) frame]; }
    float frameCrest (int frame) const noexcept { return base[fenktable::frameCrestIndex + (size_t) frame]; }

    // Flag bytes 0..3 of the flags slot (2 and 3 are reserved).
    uint8_t flag (int byteIndex) const noexcept;
    void setFlag (int byteIndex, bool on) noexcept;
    void clearFlags() noexcept;

    bool hasVariants() const noexcept { return flag (fenktable::flagVariants) != 0; }
    bool hasStrongVariants() const noexcept { return flag (fenktable::flagStrongVariants) != 0; }

private:
    std::unique_ptr<float[]> owned; // null for a bank inside a set
    float* base = nullptr;
};

// Returns a set's pages (their size in bytes travels with the pointer).
struct FenkTablePagesDeleter
{
    size_t bytes = 0;
    void operator() (float* p) const noexcept;
};

// The unit of publication: one bank (kinds 0 and 1) or nine banks (kinds 2
// and 3) in one contiguous block (bank i starts at data() + i x bankSize),
// and the axes along which a voice moves through them.
struct FenkTableSet
{
    explicit FenkTableSet (int numBanks = 1);
    FenkTableSet (const FenkTableSet&) = delete;
    FenkTableSet& operator= (const FenkTableSet&) = delete;

    // Returns every field to its fresh value (keeps the banks, clears neither
    // their samples nor their flags).
    void resetFields() noexcept;

    float* data() noexcept { return storage.get(); }
    const float* data() const noexcept { return storage.get(); }

private:
    // Fresh zero pages: a set's pages cost memory only once written (the
    // variant frames, two thirds of a bank, stay untouched in most sets).
    std::unique_ptr<float[], FenkTablePagesDeleter> storage; // before `banks`: the banks point into it

public:
    std::vector<FenkTableBank> banks;
    int32_t kind = 0;          // 0 morph; 1 frames along axis 1; 2 banks along axis 1; 3 both
    int32_t axis1Param = -1;
    int32_t axis1Engine = 0;
    float axis1Center = 0.0f;
    float axis1First = 0.0f;
    float axis1Step = 1.0f / 63.0f;
    int32_t axis2Param = -1;
    int32_t axis2Engine = 0;
    float axis2Center = 0.0f;
    float axis2First = 0.0f;
    float axis2Step = 0.125f;
};
