/*
 * Renders an animated, lit relief into a large and a small pixel buffer. The work is split in two:
 * prepare samples a procedural height field once and stores normals, base colours, a vignette and
 * lookup tables, and renderFrame then only relights those maps for a given time. Each frame is
 * shaded in float RGB, reduced to the small size, blurred at both sizes and packed into the
 * caller's slot. Until prepare has returned true, renderFrame returns without touching the slot.
 * The maps and work buffers belong to the renderer, so one thread at a time may use it.
 */
#include "ui/carapace/FenkCarapaceRenderer.h"

#include <algorithm>
#include <cmath>

namespace fenkcarapace
{
namespace
{
// Based on floor, so negative input wraps upwards too: -0.25 gives 0.75.
inline float fract (float z) noexcept { return z - std::floor (z); }
inline float clamp01 (float z) noexcept { return std::min (1.0f, std::max (0.0f, z)); }
inline float smooth (float t) noexcept { return t * t * (3.0f - 2.0f * t); }

// The canvas is 900 units across 113 pixels and 2560 down 320.
constexpr float unitsPerPixelX = 7.964602f;
constexpr float unitsPerPixelY = 8.0f;

inline std::uint8_t toByte (float v) noexcept
{
    return (std::uint8_t) (int) (255.0f * clamp01 (v) + 0.5f);
}

// The size of out decides how many pixels are written, so it must be set beforehand and rgb must
// hold three floats for each. Alpha is fixed at 0xFF, which lets the pixels be copied unchanged
// into a premultiplied image.
void pack (const std::vector<float>& rgb, std::vector<std::uint32_t>& out) noexcept
{
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = 0xFF000000u | ((std::uint32_t) toByte (rgb[3 * i]) << 16)
                 | ((std::uint32_t) toByte (rgb[3 * i + 1]) << 8) | (std::uint32_t) toByte (rgb[3 * i + 2]);
}
} // namespace

// Depends on nothing but its arguments, so neighbouring cells that ask for the same lattice point
// get the same value and the height field has no seams.
float fieldHash (float x, float y) noexcept
{
    const float a = fract (123.34f * x);
    const float b = fract (456.21f * y);
    const float e = a * (a + 45.32f) + b * (b + 45.32f);
    return fract ((a + e) * (b + e));
}

// Adds 0.6 of a cellular crack term to 0.4 of five-octave value noise. The octave amplitudes sum
// to 0.96875, so the result stays between 0 and 0.9875.
float fieldHeight (float x, float y) noexcept
{
    const float cx = std::floor (x), cy = std::floor (y);
    const float fx = x - cx, fy = y - cy;

    // Cellular term: the gap between the nearest and second-nearest feature
    // points draws the cracks.
    float f1 = 8.0f, f2 = 8.0f;
    // Each cell holds one feature point, at offset (a, b) inside it. Within this 3 x 3 block dx
    // and dy stay between -2 and 2, so no squared distance exceeds the starting value of 8.
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
        {
            const float a = fieldHash (cx + (float) j, cy + (float) i);
            const float b = fieldHash (cx + (float) j + a + 17.3f, cy + (float) i + a + 17.3f);
            const float dx = (float) j + a - fx, dy = (float) i + b - fy;
            const float d2 = dx * dx + dy * dy;
            if (d2 < f1)
            {
                f2 = f1;
                f1 = d2;
            }
            else if (d2 < f2)
            {
                f2 = d2;
            }
        }
    // On the border between two cells both points are equally near and the term is 0. It rises
    // from a gap of 0.02 to reach 1 at 0.14; a gap of 0.08 gives 0.5.
    const float crack = clamp01 ((std::sqrt (f2) - std::sqrt (f1) - 0.02f) / 0.12f);

    float px = 2.2f * x, py = 2.2f * y, amplitude = 0.5f, sum = 0.0f;
    for (int octave = 0; octave < 5; ++octave)
    {
        const float ix = std::floor (px), iy = std::floor (py);
        const float sx = smooth (px - ix), sy = smooth (py - iy);
        const float v00 = fieldHash (ix, iy), v01 = fieldHash (ix, iy + 1.0f);
        const float v10 = fieldHash (ix + 1.0f, iy), v11 = fieldHash (ix + 1.0f, iy + 1.0f);
        const float bottom = v00 + (v10 - v00) * sx;
        const float top = v01 + (v11 - v01) * sx;
        sum += (bottom + (top - bottom) * sy) * amplitude;
        // The factor is not exactly 2 and the shift is not whole, so the lattice of one octave
        // does not line up with that of the next.
        px = px * 2.03f + 17.1f;
        py = py * 2.03f + 17.1f;
        amplitude *= 0.5f;
    }
    return smooth (crack) * 0.6f + sum * 0.4f;
}

// Finds three odd box widths whose successive passes approximate a Gaussian of this sigma; the
// first m boxes take width w, the others w + 2. For sigma 2 the ideal width is sqrt(17), about
// 4.1, which becomes 3; m is 1.5 rounded to 2, so the widths are 3, 3, 5 and the radii 1, 1, 2.
std::array<int, 3> boxBlurRadii (float sigma) noexcept
{
    const double s2 = (double) sigma * (double) sigma;
    int w = (int) std::floor (std::sqrt (12.0 * s2 / 3.0 + 1.0));
    if (w % 2 == 0)
        --w;
    w = std::max (1, w);
    const int m = (int) std::round ((12.0 * s2 - 3.0 * w * w - 12.0 * w - 9.0) / (-4.0 * w - 4.0));
    std::array<int, 3> radii {};
    for (int i = 0; i < 3; ++i)
        radii[(size_t) i] = ((i < m ? w : w + 2) - 1) / 2;
    return radii;
}

namespace
{
// One running-sum box pass along `count` lines of `length` RGB pixels; the
// pixel k of line n sits at base(n) + k * step (in pixels).
template <typename Index>
void boxPass (const float* in, float* out, int lines, int length, int radius, Index at) noexcept
{
    const float scale = 1.0f / (float) (2 * radius + 1);
    const int last = length - 1;
    for (int n = 0; n < lines; ++n)
        for (int c = 0; c < 3; ++c)
        {
            // Indices past either end repeat the edge pixel. The window therefore always holds 2 *
            // radius + 1 values, and one scale fits the borders as well.
            auto value = [&] (int k) { return in[3 * at (n, std::min (last, std::max (0, k))) + c]; };
            float sum = 0.0f;
            for (int k = -radius; k <= radius; ++k)
                sum += value (k);
            for (int k = 0; k < length; ++k)
            {
                out[3 * at (n, k) + c] = sum * scale;
                // Slides the window by one pixel, so the cost per pixel does not grow with the
                // radius. The value leaving may lie behind k, so in and out must be different
                // buffers.
                sum += value (k + radius + 1) - value (k - radius);
            }
        }
}
} // namespace

void boxBlurRows (const float* in, float* out, int width, int height, int radius) noexcept
{
    boxPass (in, out, height, width, radius, [width] (int row, int k) { return row * width + k; });
}

void boxBlurColumns (const float* in, float* out, int width, int height, int radius) noexcept
{
    boxPass (in, out, width, height, radius, [width] (int column, int k) { return k * width + column; });
}

// Each round blurs rows into scratch and columns back into rgb, so the result always ends in rgb.
// scratch must be as large as rgb, and its contents are overwritten. A sigma below 0.3 leaves the
// image as it is.
void gaussianBlur (std::vector<float>& rgb, std::vector<float>& scratch, int width, int height, float sigma) noexcept
{
    if (sigma < 0.3f)
        return;
    for (int radius : boxBlurRadii (sigma))
    {
        boxBlurRows (rgb.data(), scratch.data(), width, height, radius);
        boxBlurColumns (scratch.data(), rgb.data(), width, height, radius);
    }
}

bool FieldRenderer::prepare (const std::function<bool()>& shouldStop)
{
    isPrepared = false;
    for (auto* v : { &normalX, &normalY, &normalZ, &heightPhase, &baseRed, &baseGreen, &baseBlue, &vignetteMap })
        v->assign ((size_t) largePixelCount, 0.0f);

    for (int v = 0; v < largeHeight; ++v)
    {
        // Asked once per row, since a row costs 113 x 4 x 3 = 1356 height evaluations. Stopping
        // leaves isPrepared false, so half-filled maps are never rendered.
        if (shouldStop && shouldStop())
            return false;
        for (int u = 0; u < largeWidth; ++u)
        {
            float nx = 0.0f, ny = 0.0f, nz = 0.0f, heightSum = 0.0f;
            for (int k = 0; k < 2; ++k)
                for (int l = 0; l < 2; ++l)
                {
                    // Canvas centred, 562.5 units per unit, Y pointing up.
                    const float X = (unitsPerPixelX * ((float) u + 0.25f + 0.5f * (float) l) - 450.0f) / 562.5f;
                    const float Y = -(unitsPerPixelY * ((float) v + 0.25f + 0.5f * (float) k) - 1280.0f) / 562.5f;
                    const float h0 = fieldHeight (2.0f * X, 2.0f * Y);
                    const float hx = fieldHeight (2.0f * (X + 0.0025f), 2.0f * Y);
                    const float hy = fieldHeight (2.0f * X, 2.0f * (Y + 0.0025f));
                    // Forward differences over a step of 0.0025. A true slope would need a factor
                    // of 400; 82.5 keeps about a fifth of it, so changing the step alone would
                    // also change the depth of the relief.
                    const float gx = -(hx - h0) * 82.5f, gy = -(hy - h0) * 82.5f;
                    const float inv = 1.0f / std::sqrt (gx * gx + gy * gy + 1.0f);
                    nx += gx * inv;
                    ny += gy * inv;
                    nz += inv;
                    heightSum += h0;
                }
            const size_t i = (size_t) (v * largeWidth + u);
            // The sum of four unit normals is shorter than 4 when they differ, so it is scaled
            // back to length 1. Every nz is positive, so the length cannot be zero.
            const float length = std::sqrt (nx * nx + ny * ny + nz * nz);
            normalX[i] = nx / length;
            normalY[i] = ny / length;
            normalZ[i] = nz / length;
            const float h = heightSum / 4.0f;
            heightPhase[i] = 2.1f * h;
            baseRed[i] = 0.05f * h + 0.03f;
            baseGreen[i] = 0.05f * h + 0.034f;
            baseBlue[i] = 0.05f * h + 0.038f;

            const float a = ((float) u + 0.5f) / (float) largeWidth - 0.5f;
            const float b = ((float) v + 0.5f) / (float) largeHeight - 0.5f;
            // Full brightness up to a distance of 0.35 from the centre, then a smooth fall. A
            // corner, at about 0.707, gives s = 0.52 and a factor of about 0.79.
            const float s = clamp01 ((std::sqrt (a * a + b * b) - 1.1f) / -0.75f);
            vignetteMap[i] = smooth (s) * 0.45f + 0.55f;
        }
    }
    // Both tables have one entry more than their number of steps, so interpolation can read the
    // upper neighbour of the last step.
    for (int i = 0; i <= 1024; ++i)
        cosTable[i] = std::cos ((float) i * 6.2831855f * (1.0f / 1024.0f));
    for (int i = 0; i <= 256; ++i)
        powTable[i] = std::pow ((float) i / 256.0f, 1.4f);
    // Allocated here so that renderFrame can work without allocating.
    largeRgb.assign ((size_t) largePixelCount * 3, 0.0f);
    largeScratch.assign ((size_t) largePixelCount * 3, 0.0f);
    smallRgb.assign ((size_t) smallPixelCount * 3, 0.0f);
    smallScratch.assign ((size_t) smallPixelCount * 3, 0.0f);
    isPrepared = true;
    return true;
}

void FieldRenderer::renderFrame (double t, FrameSlot& slot) noexcept
{
    if (! isPrepared)
        return;

    auto normalise = [] (float x, float y, float z, float out[3]) {
        const float n = std::sqrt (x * x + y * y + z * z);
        out[0] = x / n;
        out[1] = y / n;
        out[2] = z / n;
    };
    float L[3], H[3];
    normalise ((float) std::sin (0.11 * t) * 0.35f, (float) std::cos (0.13 * t) * 0.3f, 1.0f, L);
    normalise ((float) std::cos (0.21 * t), (float) std::sin (0.17 * t), 0.8f, H);
    // The same for the whole frame, so it is computed outside the pixel loop.
    const float HL = H[0] * L[0] + H[1] * L[1] + H[2] * L[2];

    // The phases advance in double and are wrapped before the conversion to float, so motion stays
    // fine however large t grows. The wrap does not show, because palette repeats every 1. At o =
    // 1 the phases are 0, 0.40 and 0.82.
    const double o = 0.045 * t;
    auto fractD = [] (double z) { return (float) (z - std::floor (z)); };
    const float p0 = fractD (o);
    const float p1 = fractD ((double) 1.07f * o + (double) 0.33f);
    const float p2 = fractD ((double) 1.15f * o + (double) 0.67f);

    // Maps a phase to 0..1 along a cosine: 0 gives 1, 0.25 gives 0.5 and 0.5 gives 0. Capping the
    // index at 1023 keeps k + 1 inside the table.
    auto palette = [this] (float x) {
        const float y = fract (x) * 1024.0f;
        const int k = std::min (1023, std::max (0, (int) y));
        const float c = cosTable[k] + (cosTable[k + 1] - cosTable[k]) * (y - (float) k);
        return 0.5f * c + 0.5f;
    };

    for (size_t i = 0; i < (size_t) largePixelCount; ++i)
    {
        const float nx = normalX[i], ny = normalY[i], nz = normalZ[i];
        const float d = nx * L[0] + ny * L[1] + nz * L[2];
        const float B = clamp01 (d);
        const float nh = nx * H[0] + ny * H[1] + nz * H[2];
        // 2 * nh * d - HL is the cosine between H and L mirrored at the normal. It must be cut off
        // at 0 first: 26 is an even power, so a negative cosine would light up as well.
        const float specular = std::pow (std::max (0.0f, 2.0f * nh * d - HL), 26.0f);
        // The table is read by 1 - B, so surfaces turned away from L get the larger diffuse share:
        // 0.188 at B = 0 against 0.0564 at B = 1. At B = 0 lo is already 256, and hi stays there.
        const float f = (1.0f - B) * 256.0f;
        const int lo = std::min (256, (int) f);
        const int hi = lo < 256 ? lo + 1 : lo;
        const float w = powTable[lo] + (powTable[hi] - powTable[lo]) * (f - (float) lo);
        const float diffuse = (0.7f * w + 0.3f) * 0.188f;
        const float q = 1.6f * B + heightPhase[i];
        const float cR = palette (p0 + q);
        const float cG = palette (1.07f * q + p1);
        const float cB = palette (1.15f * q + p2);
        const float vig = vignetteMap[i];
        largeRgb[3 * i] = (diffuse * cR + baseRed[i] + cR * specular * 0.165f) * vig;
        largeRgb[3 * i + 1] = (diffuse * cG + baseGreen[i] + cG * specular * 0.165f) * vig;
        largeRgb[3 * i + 2] = (diffuse * cB + baseBlue[i] + cB * specular * 0.165f) * vig;
    }

    // Averages 2 x 2 blocks and has to run before largeRgb is blurred, or the small image would be
    // blurred twice. The large width is odd: the last small column, 56, asks for columns 112 and
    // 113, and the clamp in at reads 112 for both.
    for (int v = 0; v < smallHeight; ++v)
        for (int u = 0; u < smallWidth; ++u)
            for (int c = 0; c < 3; ++c)
            {
                auto at = [&] (int x, int y) {
                    return largeRgb[(size_t) (3 * (std::min (largeHeight - 1, y) * largeWidth + std::min (largeWidth - 1, x)) + c)];
                };
                const float sum = at (2 * u, 2 * v) + at (2 * u, 2 * v + 1) + at (2 * u + 1, 2 * v) + at (2 * u + 1, 2 * v + 1);
                smallRgb[(size_t) (3 * (v * smallWidth + u) + c)] = sum * 0.25f;
            }

    gaussianBlur (smallRgb, smallScratch, smallWidth, smallHeight, smallBlurSigma);
    gaussianBlur (largeRgb, largeScratch, largeWidth, largeHeight, largeBlurSigma);
    pack (largeRgb, slot.largePixels);
    pack (smallRgb, slot.smallPixels);
}
} // namespace fenkcarapace
