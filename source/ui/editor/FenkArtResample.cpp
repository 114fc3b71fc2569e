#include "ui/editor/FenkArtResample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The source pixels one destination pixel covers along one axis, with the
// share of each (they add up to 1).
struct Span
{
    int first = 0;
    std::vector<float> weights;
};

std::vector<Span> spansFor (int sourceLength, int targetLength)
{
    std::vector<Span> spans ((size_t) targetLength);
    const double ratio = (double) sourceLength / (double) targetLength;
    for (int i = 0; i < targetLength; ++i)
    {
        const double from = i * ratio, to = (i + 1) * ratio;
        auto& span = spans[(size_t) i];
        span.first = juce::jlimit (0, sourceLength - 1, (int) std::floor (from));
        const int last = juce::jlimit (span.first, sourceLength - 1, (int) std::ceil (to) - 1);
        for (int k = span.first; k <= last; ++k)
        {
            const double lo = juce::jmax (from, (double) k), hi = juce::jmin (to, (double) k + 1.0);
            span.weights.push_back ((float) (juce::jmax (0.0, hi - lo) / ratio));
        }
    }
    return spans;
}

// One source row across into floats: each destination pixel the weighted
// sum of the pixels its span covers. `count` is the length every span has
// (0: each its own), so that the loop of the common whole ratios (2 and 4)
// is unrolled; the sums are made in the same order either way.
template <int channels, int count>
void rowAcross (const juce::uint8* line, const std::vector<Span>& across, float* dst)
{
    const int width = (int) across.size();
    for (int x = 0; x < width; ++x)
    {
        const auto& span = across[(size_t) x];
        float sum[(size_t) channels] = {};
        const juce::uint8* p = line + (size_t) span.first * (size_t) channels;
        const int n = count > 0 ? count : (int) span.weights.size();
        const float* w = span.weights.data();
        for (int k = 0; k < n; ++k)
        {
            for (int c = 0; c < channels; ++c)
                sum[c] += w[k] * (float) p[c];
            p += channels;
        }
        for (int c = 0; c < channels; ++c)
            dst[(size_t) x * (size_t) channels + (size_t) c] = sum[c];
    }
}

// The length every span has, or 0 when they differ.
int commonSpanLength (const std::vector<Span>& spans)
{
    const size_t first = spans.empty() ? 0 : spans.front().weights.size();
    for (const auto& span : spans)
        if (span.weights.size() != first)
            return 0;
    return (int) first;
}

// Across each source row into floats, then down the columns: every
// destination pixel is the area-weighted mean of the pixels it covers (of
// premultiplied values, so edges of transparent parts stay clean). The rows
// across are made as the columns reach them and kept while a destination
// row still needs them.
template <int channels>
void resampleInto (const juce::Image::BitmapData& in, const juce::Image::BitmapData& out, const std::vector<Span>& across,
                   const std::vector<Span>& down)
{
    const int width = (int) across.size();
    const size_t rowFloats = (size_t) width * (size_t) channels;
    size_t longest = 1;
    for (const auto& span : down)
        longest = std::max (longest, span.weights.size());
    const size_t slots = longest + 1;
    std::vector<float> rows (rowFloats * slots);
    std::vector<int> rowInSlot (slots, -1);
    const int spanLength = commonSpanLength (across);
    const auto makeRow = spanLength == 4 ? &rowAcross<channels, 4>
                         : spanLength == 2 ? &rowAcross<channels, 2>
                                           : &rowAcross<channels, 0>;

    auto rowAt = [&] (int y) -> const float* {
        float* dst = rows.data() + (size_t) (y % (int) slots) * rowFloats;
        if (rowInSlot[(size_t) (y % (int) slots)] == y)
            return dst;
        rowInSlot[(size_t) (y % (int) slots)] = y;
        makeRow (in.getLinePointer (y), across, dst);
        return dst;
    };

    std::vector<float> acc (rowFloats);
    for (int y = 0; y < out.height; ++y)
    {
        const auto& span = down[(size_t) y];
        std::fill (acc.begin(), acc.end(), 0.0f);
        int sourceRow = span.first;
        for (const float w : span.weights)
        {
            const float* __restrict src = rowAt (sourceRow++);
            float* __restrict sums = acc.data();
            for (size_t i = 0; i < rowFloats; ++i)
                sums[i] += w * src[i];
        }
        juce::uint8* line = out.getLinePointer (y);
        for (size_t i = 0; i < rowFloats; ++i)
            line[i] = (juce::uint8) juce::jlimit (0, 255, (int) (acc[i] + 0.5f));
    }
}
} // namespace

juce::Image fenkResampleArt (const juce::Image& source, int width, int height)
{
    if (! source.isValid() || width < 1 || height < 1)
        return {};
    if (width == source.getWidth() && height == source.getHeight())
        return source;
    if (width > source.getWidth() || height > source.getHeight())
        return source.rescaled (width, height, juce::Graphics::highResamplingQuality);

    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const int channels = in.pixelStride;
    juce::Image result (source.getFormat(), width, height, false);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    if (out.pixelStride != channels)
        return source.rescaled (width, height, juce::Graphics::highResamplingQuality);

    const auto across = spansFor (source.getWidth(), width);
    const auto down = spansFor (source.getHeight(), height);
    if (channels == 4)
        resampleInto<4> (in, out, across, down);
    else if (channels == 3)
        resampleInto<3> (in, out, across, down);
    else if (channels == 1)
        resampleInto<1> (in, out, across, down);
    else
        return source.rescaled (width, height, juce::Graphics::highResamplingQuality);
    return result;
}
