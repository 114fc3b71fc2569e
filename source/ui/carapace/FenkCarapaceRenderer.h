#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// The pure computation behind the CARAPACE field: a slowly lit, cracked-stone
// texture on a portrait grid that maps a canvas 900 units wide and 2560 tall.
// Everything that does not move (normals, heights, base colours, vignette,
// tables) is computed once by prepare(); a frame then costs one lighting
// evaluation per pixel and the blurs. Not thread-safe: one thread owns it.
namespace fenkcarapace
{
constexpr int largeWidth = 113, largeHeight = 320;
constexpr int smallWidth = 57, smallHeight = 160;
constexpr int largePixelCount = largeWidth * largeHeight; // 36,160
constexpr int smallPixelCount = smallWidth * smallHeight; // 9,120

// One finished frame: opaque pixels packed 0xAARRGGBB, row-major.
struct FrameSlot
{
    std::vector<std::uint32_t> largePixels = std::vector<std::uint32_t> (largePixelCount, 0xFF000000u);
    std::vector<std::uint32_t> smallPixels = std::vector<std::uint32_t> (smallPixelCount, 0xFF000000u);
};

// A hash of a point in 0..1 (single precision throughout).
float fieldHash (float x, float y) noexcept;
// The stone's height at a point: cell cracks plus five octaves of value noise.
float fieldHeight (float x, float y) noexcept;

// The three box radii whose successive passes approximate a Gaussian of sigma.
std::array<int, 3> boxBlurRadii (float sigma) noexcept;
// Running-sum box passes over interleaved RGB floats; indices outside a row or
// column take its first or last pixel.
void boxBlurRows (const float* in, float* out, int width, int height, int radius) noexcept;
void boxBlurColumns (const float* in, float* out, int width, int height, int radius) noexcept;
// Three row and column passes, image -> scratch -> image. Nothing below sigma 0.3.
void gaussianBlur (std::vector<float>& rgb, std::vector<float>& scratch, int width, int height, float sigma) noexcept;

class FieldRenderer
{
public:
    // Builds the fixed maps; `shouldStop` is asked before each row and ends the
    // preparation early (the renderer then stays unprepared). Returns prepared().
    bool prepare (const std::function<bool()>& shouldStop = {});
    bool prepared() const noexcept { return isPrepared; }

    // Renders the frame of animation phase t into the slot; nothing before prepare().
    void renderFrame (double t, FrameSlot& slot) noexcept;

    // Read access for checks and painters of the fixed maps.
    const std::vector<float>& vignette() const noexcept { return vignetteMap; }

    static constexpr float largeBlurSigma = 5.085f;
    static constexpr float smallBlurSigma = 11.3f;

private:
    bool isPrepared = false;
    std::vector<float> normalX, normalY, normalZ, heightPhase, baseRed, baseGreen, baseBlue, vignetteMap;
    float cosTable[1025] {};
    float powTable[257] {};
    std::vector<float> largeRgb, largeScratch, smallRgb, smallScratch;
};
} // namespace fenkcarapace
