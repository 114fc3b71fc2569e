#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct FenkGlyphData;

// The similarity map: preset descriptors projected onto their first two
// principal components, so that presets that sound alike lie close together.
// Deterministic: the same list always gives the same map, signs included.
namespace fenkfp
{
// One answer to a map request, moved from the render thread to the browser.
struct FenkPcaResult
{
    std::uint64_t generation = 0;          // the request's number, unchanged
    std::vector<juce::String> paths;       // presets that made it onto the map, in request order
    std::vector<juce::Point<float>> points;   // per path; mean 0 on both axes, not scaled
    std::vector<float> axisX;              // loadings of the first axis, one per dimension
    std::vector<float> axisY;              // loadings of the second axis
    std::vector<float> brightness;         // per path: spectral centre of the resting sound
    std::vector<float> weight;             // per path: how heavy the sound is
    std::vector<float> fxAmount;           // per path: how much the effects contribute
};

using SquareMatrix = std::vector<std::vector<double>>;

// 200 rounds of v = M v / |v| from the start vector (normalised first), with
// no other stopping rule; a zero product gives the zero vector.
std::vector<double> powerIteration (const SquareMatrix& m, std::vector<double> start);

// Two-component analysis of standardised descriptors: one point per
// descriptor in input order. Dimensions that don't vary take no part. The
// loadings go to axisX / axisY when given (untouched for an empty list).
std::vector<juce::Point<float>> computePca (const std::vector<std::vector<float>>& descriptors,
                                            std::vector<float>* axisX, std::vector<float>* axisY);

// The map job of one request. `fetch` gives each path's glyph (null when the
// file is missing); paths without a full descriptor are left out. Nothing
// when `shouldStop` turned true before a path or after the last one.
using GlyphFetch = std::function<std::shared_ptr<const FenkGlyphData> (const juce::String&)>;
std::optional<FenkPcaResult> runMapJob (const std::vector<juce::String>& paths, std::uint64_t generation,
                                        const GlyphFetch& fetch, const std::function<bool()>& shouldStop);
} // namespace fenkfp
