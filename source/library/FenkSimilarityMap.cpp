/*
 * Places presets on a two-dimensional map by principal component analysis of their descriptors.
 * runMapJob fetches a glyph for each path, collects the usable descriptors and passes them to
 * computePca, which standardises them, builds their covariance matrix and finds its two strongest
 * axes with powerIteration. In the result, points, paths, brightness, weight and fxAmount share
 * one index, so a preset must be added to all of them or to none.
 */
#include "library/FenkSimilarityMap.h"

#include "library/FenkPresetDescriptor.h"
#include "library/FenkPresetGlyph.h"

#include <cmath>

namespace fenkfp
{
namespace
{
// A 48-bit linear congruential generator with a fixed start, so that the
// start vectors (and with them the signs of the axes) never change.
class StartVectors
{
public:
    std::vector<double> next (size_t n)
    {
        std::vector<double> v (n);
        for (auto& x : v)
        {
            // The state keeps 48 bits; its upper 32 are mapped to the range from -1 to just below
            // 1, so that 2147483648 gives 0.
            state = (state * 0x5DEECE66Dull + 11u) & ((1ull << 48) - 1);
            const auto bits = (std::uint32_t) (state >> 16);
            x = 2.0 * (double) bits / 4294967296.0 - 1.0;
        }
        return v;
    }

private:
    std::uint64_t state = 0x46454E4Bull;
};

double length (const std::vector<double>& v)
{
    double s = 0.0;
    for (double x : v)
        s += x * x;
    return std::sqrt (s);
}

std::vector<double> multiply (const SquareMatrix& m, const std::vector<double>& v)
{
    std::vector<double> w (m.size(), 0.0);
    for (size_t j = 0; j < m.size(); ++j)
        for (size_t k = 0; k < v.size() && k < m[j].size(); ++k)
            w[j] += m[j][k] * v[k];
    return w;
}

double dot (const std::vector<double>& a, const std::vector<double>& b)
{
    double s = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        s += a[i] * b[i];
    return s;
}

std::vector<float> narrowed (const std::vector<double>& v)
{
    return std::vector<float> (v.begin(), v.end());
}
} // namespace

std::vector<double> powerIteration (const SquareMatrix& m, std::vector<double> v)
{
    // A vector of almost no length is left as it is, which avoids dividing by nearly zero.
    if (const double len = length (v); len > 1.0e-12)
        for (auto& x : v)
            x /= len;
    // Each multiplication stretches the vector most along the eigenvector with the largest
    // eigenvalue, and normalising keeps its length at 1. The number of rounds is fixed, with no
    // test for convergence. A zero matrix gives the zero vector.
    for (int round = 0; round < 200; ++round)
    {
        auto w = multiply (m, v);
        if (const double len = length (w); len > 1.0e-12)
            for (auto& x : w)
                x /= len;
        v = std::move (w);
    }
    return v;
}

std::vector<juce::Point<float>> computePca (const std::vector<std::vector<float>>& descriptors,
                                            std::vector<float>* axisX, std::vector<float>* axisY)
{
    const size_t n = descriptors.size();
    if (n == 0)
        return {};
    // Only the number of weights matters here; their values do not enter the map.
    const size_t dims = descriptorWeights().size();
    auto value = [&] (size_t row, size_t j) { return j < descriptors[row].size() ? (double) descriptors[row][j] : 0.0; };

    // Standardised values; a dimension with no spread stays 0 throughout.
    std::vector<std::vector<double>> z (n, std::vector<double> (dims, 0.0));
    for (size_t j = 0; j < dims; ++j)
    {
        double mean = 0.0;
        for (size_t r = 0; r < n; ++r)
            mean += value (r, j);
        mean /= (double) n;
        double var = 0.0;
        for (size_t r = 0; r < n; ++r)
            var += (value (r, j) - mean) * (value (r, j) - mean);
        const double dev = std::sqrt (var / (double) n);
        // With a single preset every deviation is 0, so the matrix and both axes are zero and its
        // point is (0, 0).
        if (dev > 1.0e-9)
            for (size_t r = 0; r < n; ++r)
                z[r][j] = (value (r, j) - mean) / dev;
    }

    SquareMatrix cov (dims, std::vector<double> (dims, 0.0));
    for (size_t j = 0; j < dims; ++j)
        for (size_t k = j; k < dims; ++k)
        {
            double s = 0.0;
            for (size_t r = 0; r < n; ++r)
                s += z[r][j] * z[r][k];
            // Dividing by n, as the variance above does, makes the diagonal 1 for each dimension
            // that varies.
            cov[j][k] = cov[k][j] = s / (double) n;
        }

    // Both start vectors come from this one generator, so the second continues the sequence and
    // differs from the first.
    StartVectors starts;
    const auto c1 = powerIteration (cov, starts.next (dims));
    // c1 has length 1, so this product is its eigenvalue. Subtracting it along c1 lowers that
    // eigenvalue to 0: of 3 and 2, only 2 remains, and the second run finds its axis.
    const double lambda1 = dot (c1, multiply (cov, c1));
    for (size_t j = 0; j < dims; ++j)
        for (size_t k = 0; k < dims; ++k)
            cov[j][k] -= lambda1 * c1[j] * c1[k];
    const auto c2 = powerIteration (cov, starts.next (dims));

    std::vector<juce::Point<float>> points;
    points.reserve (n);
    for (const auto& row : z)
        points.emplace_back ((float) dot (row, c1), (float) dot (row, c2));
    if (axisX != nullptr)
        *axisX = narrowed (c1);
    if (axisY != nullptr)
        *axisY = narrowed (c2);
    return points;
}

std::optional<FenkPcaResult> runMapJob (const std::vector<juce::String>& paths, std::uint64_t generation,
                                        const GlyphFetch& fetch, const std::function<bool()>& shouldStop)
{
    FenkPcaResult result;
    result.generation = generation;
    std::vector<std::vector<float>> descriptors;
    const size_t dims = descriptorWeights().size();

    for (const auto& path : paths)
    {
        // Asked before each fetch and once more before computePca, which cannot be interrupted.
        if (shouldStop())
            return std::nullopt;
        const auto glyph = fetch (path);
        // Skipped presets leave no gap, so result.paths may be shorter than paths and its indices
        // may differ. The fixed indices below reach 107, so descriptorWeights must have at least
        // 108 entries.
        if (glyph == nullptr || glyph->descriptor.size() != dims)
            continue;
        const auto& d = glyph->descriptor;
        descriptors.push_back (d);
        result.paths.push_back (path);
        // When entry 107 is practically zero, the mean of entries 0 and 24 stands in for it.
        result.brightness.push_back (d[107] > 1.0e-6f ? d[107] : (d[0] + d[24]) * 0.5f);
        result.weight.push_back ((d[10] + d[34] + d[78] + d[79]) * 0.25f);
        float fx = 0.0f;
        for (size_t i = 80; i <= 103; ++i)
            fx += d[i];
        // Entries 80 to 103 are 24 values, so this is their mean.
        result.fxAmount.push_back (fx / 24.0f);
    }
    if (shouldStop())
        return std::nullopt;

    result.points = computePca (descriptors, &result.axisX, &result.axisY);
    return result;
}
} // namespace fenkfp
