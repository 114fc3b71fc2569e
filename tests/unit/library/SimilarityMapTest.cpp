/*
 * Checks the map that places presets by the likeness of their descriptors. computePca turns a list
 * of descriptors into one 2D point each plus the loadings of both axes, with powerIteration tested
 * separately as a numeric step. runMapJob fetches glyphs by path, drops those it cannot use, and
 * returns points and per-preset values in parallel lists. The tests care about repeatability as
 * much as geometry, since a map that flips or jumps between runs would be useless to the eye.
 */
#include "library/FenkPresetDescriptor.h"
#include "library/FenkPresetGlyph.h"
#include "library/FenkSimilarityMap.h"

#include <gtest/gtest.h>
#include <cmath>
#include <map>

namespace
{
std::vector<float> flatDescriptor (float v = 0.5f)
{
    return std::vector<float> ((size_t) fenkfp::descriptorSize, v);
}

// Descriptors in three groups, each a centre plus a small fixed jitter.
std::vector<std::vector<float>> clusteredDescriptors (int perGroup)
{
    // The fixed seed makes every run see the same jitter, so the tolerances below cannot fail by
    // chance.
    juce::Random random (1234);
    std::vector<std::vector<float>> list;
    for (int group = 0; group < 3; ++group)
    {
        auto centre = flatDescriptor (0.5f);
        // Gives each group its own pattern of values from 0.0 to 1.0 in steps of 0.1. For i = 1
        // the three groups get 0.7, 0.5 and 0.3, far more apart than the jitter of at most 0.025
        // either way.
        for (int i = 0; i < 110; ++i)
            centre[(size_t) i] = (float) (((i * 7 + group * 31) % 11) / 10.0);
        for (int k = 0; k < perGroup; ++k)
        {
            auto d = centre;
            for (auto& v : d)
                v = juce::jlimit (0.0f, 1.0f, v + (random.nextFloat() - 0.5f) * 0.05f);
            list.push_back (d);
        }
    }
    return list;
}

float distance (juce::Point<float> a, juce::Point<float> b) { return a.getDistanceFrom (b); }

std::shared_ptr<const FenkGlyphData> glyphWith (std::vector<float> descriptor)
{
    auto g = std::make_shared<FenkGlyphData>();
    g->descriptor = std::move (descriptor);
    return g;
}
} // namespace

TEST (SimilarityMap, OnePresetSitsAtTheOrigin)
{
    // The outputs start with a wrong size and a wrong value, so the test sees that they are really
    // resized and cleared.
    std::vector<float> ax { 9.0f }, ay { 9.0f };
    const auto points = fenkfp::computePca ({ flatDescriptor (0.3f) }, &ax, &ay);
    ASSERT_EQ (points.size(), 1u);
    // One preset has no spread, so there is no direction to find. The result must be zeros rather
    // than the outcome of a division by zero.
    EXPECT_EQ (points[0], juce::Point<float> (0.0f, 0.0f));
    ASSERT_EQ (ax.size(), 110u);
    ASSERT_EQ (ay.size(), 110u);
    for (size_t i = 0; i < 110; ++i)
        EXPECT_TRUE (ax[i] == 0.0f && ay[i] == 0.0f);

    // An empty list gives no points and leaves the outputs alone.
    EXPECT_TRUE (fenkfp::computePca ({}, &ax, &ay).empty());
    EXPECT_EQ (ax.size(), 110u);
}

TEST (SimilarityMap, TwoPresetsLieSymmetricallyAndFixedDimensionsCarryNoLoading)
{
    auto a = flatDescriptor (0.5f), b = a;
    // Two dimensions change by the same 0.4, one up and one down. All others are equal in both
    // presets and have no variance.
    b[3] = 0.9f;
    b[70] = 0.1f;
    std::vector<float> ax, ay;
    const auto points = fenkfp::computePca ({ a, b }, &ax, &ay);
    ASSERT_EQ (points.size(), 2u);
    // The raw differences would put each point only about 0.28 from the middle (0.2 in two
    // dimensions), so passing 0.5 needs coordinates that are scaled up. Which preset lands on the
    // positive side is left open.
    EXPECT_GT (std::abs (points[0].x), 0.5f);
    EXPECT_NEAR (points[0].x, -points[1].x, 1e-5f);
    // Two points span a single line, so nothing is left for the second axis.
    EXPECT_NEAR (points[0].y, 0.0f, 1e-5f);
    EXPECT_NEAR (points[1].y, 0.0f, 1e-5f);
    for (size_t i = 0; i < 110; ++i)
        if (i != 3 && i != 70)
        {
            EXPECT_EQ (ax[i], 0.0f) << i;
            EXPECT_EQ (ay[i], 0.0f) << i;
        }
    // An axis has length 1 and two dimensions share it equally, so each loading is the root of one
    // half, about 0.707. The signs differ because the two values move in opposite directions.
    EXPECT_NEAR (std::abs (ax[3]), std::sqrt (0.5f), 1e-5f);
    EXPECT_NEAR (ax[3], -ax[70], 1e-5f);
}

TEST (SimilarityMap, SameListSameMapAndNeighboursStayNeighbours)
{
    const auto list = clusteredDescriptors (8);
    std::vector<float> ax1, ay1, ax2, ay2;
    const auto first = fenkfp::computePca (list, &ax1, &ay1);
    const auto second = fenkfp::computePca (list, &ax2, &ay2);
    EXPECT_EQ (first, second);   // bit for bit, signs included
    EXPECT_EQ (ax1, ax2);
    EXPECT_EQ (ay1, ay2);

    // Mean 0 on both axes.
    juce::Point<double> sum;
    for (auto p : first)
        sum += p.toDouble();
    EXPECT_NEAR (sum.x / (double) first.size(), 0.0, 1e-4);
    EXPECT_NEAR (sum.y / (double) first.size(), 0.0, 1e-4);

    // Every preset's nearest neighbour on the map comes from its own group.
    for (size_t i = 0; i < first.size(); ++i)
    {
        // The search must start from some other preset: at distance 0 from itself, preset i would
        // win every comparison.
        size_t nearest = i == 0 ? 1 : 0;
        for (size_t j = 0; j < first.size(); ++j)
            if (j != i && distance (first[i], first[j]) < distance (first[i], first[nearest]))
                nearest = j;
        // Presets were added group by group, eight at a time, so dividing the index by 8 gives the
        // group: presets 8 to 15 are group 1.
        EXPECT_EQ (nearest / 8, i / 8) << "preset " << i;
    }

    // The list in another order puts every preset in the same place.
    auto reversed = list;
    std::reverse (reversed.begin(), reversed.end());
    // Null outputs are allowed when only the points are wanted.
    const auto back = fenkfp::computePca (reversed, nullptr, nullptr);
    for (size_t i = 0; i < first.size(); ++i)
    {
        // Preset i sits at the mirrored index in the reversed list, 0 at 23 for instance.
        // Comparing signed coordinates also shows that the order of the list cannot flip an axis;
        // the tolerance leaves room for sums rounded in another order.
        EXPECT_NEAR (back[first.size() - 1 - i].x, first[i].x, 1e-3f) << i;
        EXPECT_NEAR (back[first.size() - 1 - i].y, first[i].y, 1e-3f) << i;
    }

    // A small change of one preset moves the map only a little.
    auto nudged = list;
    nudged[5][0] = juce::jlimit (0.0f, 1.0f, nudged[5][0] + 0.01f);
    const auto moved = fenkfp::computePca (nudged, nullptr, nullptr);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_LT (distance (moved[i], first[i]), 0.2f) << i;
}

TEST (SimilarityMap, PowerIterationFindsTheDominantDirection)
{
    // On a diagonal matrix the answer can be read off: the largest entry, 5, belongs to the second
    // unit vector. The start vector has a part in that direction, without which the iteration
    // could not find it.
    const fenkfp::SquareMatrix m = { { 2.0, 0.0, 0.0 }, { 0.0, 5.0, 0.0 }, { 0.0, 0.0, 1.0 } };
    const auto v = fenkfp::powerIteration (m, { 1.0, 1.0, 1.0 });
    // Either sign is a correct direction, hence the absolute value.
    EXPECT_NEAR (std::abs (v[1]), 1.0, 1e-9);
    EXPECT_NEAR (v[0], 0.0, 1e-9);
    // A zero matrix wipes out any start vector. The result must stay zero and not become NaN from
    // dividing by a length of 0.
    const auto zero = fenkfp::powerIteration ({ { 0.0, 0.0 }, { 0.0, 0.0 } }, { 3.0, 4.0 });
    EXPECT_EQ (zero, (std::vector<double> { 0.0, 0.0 }));
}

TEST (SimilarityMap, MapJobSkipsMissingPresetsAndKeepsOrder)
{
    // 40 paths, of which 3 have no glyph and 2 no usable descriptor.
    std::map<juce::String, std::shared_ptr<const FenkGlyphData>> glyphs;
    std::vector<juce::String> paths, expected;
    for (int i = 0; i < 40; ++i)
    {
        const juce::String path = "/presets/p" + juce::String (i) + ".fenkpreset";
        paths.push_back (path);
        if (i == 3 || i == 17 || i == 39)
            continue;
        if (i == 8 || i == 9)
        {
            // One descriptor is empty and the other a single value short of 110; both must be
            // dropped just like a missing glyph.
            glyphs[path] = glyphWith (i == 8 ? std::vector<float>() : std::vector<float> (109, 0.5f));
            continue;
        }
        auto d = flatDescriptor (0.2f);
        d[0] = (float) i / 40.0f;            // A bright
        d[24] = 0.6f;                        // B bright
        // Preset 10 alone takes the silent branch, where brightness has to come from elsewhere.
        d[107] = i == 10 ? 0.0f : 0.75f;     // resting spectral centre; 0 = silent
        d[10] = 0.4f; d[34] = 0.8f; d[78] = 0.0f; d[79] = 1.0f;
        for (int k = 80; k <= 103; ++k)
            d[(size_t) k] = k == 80 ? 1.0f : 0.0f;
        glyphs[path] = glyphWith (d);
        expected.push_back (path);
    }
    auto fetch = [&] (const juce::String& p) -> std::shared_ptr<const FenkGlyphData> {
        auto it = glyphs.find (p);
        return it != glyphs.end() ? it->second : nullptr;
    };

    const auto result = fenkfp::runMapJob (paths, 77, fetch, [] { return false; });
    ASSERT_TRUE (result.has_value());
    // The generation is handed back unchanged, so a caller can match a result to its request.
    EXPECT_EQ (result->generation, 77u);
    // The lists in the result line up with these paths and not with the requested ones: p4 sits at
    // index 3, because p3 was dropped.
    EXPECT_EQ (result->paths, expected);
    ASSERT_EQ (expected.size(), 35u);
    for (auto* v : { &result->brightness, &result->weight, &result->fxAmount })
        EXPECT_EQ (v->size(), 35u);
    EXPECT_EQ (result->points.size(), 35u);
    EXPECT_EQ (result->axisX.size(), 110u);

    const auto at = [&] (const char* name) {
        return (size_t) std::distance (expected.begin(), std::find (expected.begin(), expected.end(), juce::String (name)));
    };
    // With sound at rest, brightness is the spectral centre itself, d[107].
    EXPECT_NEAR (result->brightness[at ("/presets/p5.fenkpreset")], 0.75f, 1e-6f);
    // Silent at rest, so brightness is the mean of the A and B values d[0] and d[24]: (0.25 + 0.6)
    // / 2 = 0.425.
    EXPECT_NEAR (result->brightness[at ("/presets/p10.fenkpreset")], (10.0f / 40.0f + 0.6f) * 0.5f, 1e-6f);
    // Weight is the plain mean of d[10], d[34], d[78] and d[79]: 2.2 / 4 = 0.55.
    EXPECT_NEAR (result->weight[0], (0.4f + 0.8f + 0.0f + 1.0f) * 0.25f, 1e-6f);
    // The amount is the mean over the 24 values d[80] to d[103], of which just one is 1.
    EXPECT_NEAR (result->fxAmount[0], 1.0f / 24.0f, 1e-6f);
}

TEST (SimilarityMap, MapJobWithNothingUsableOrAStop)
{
    auto none = [] (const juce::String&) { return std::shared_ptr<const FenkGlyphData>(); };
    // Finding nothing usable is still a finished job: it returns an empty result with its
    // generation, whereas a stopped job returns no result at all.
    const auto empty = fenkfp::runMapJob ({ "/a", "/b" }, 5, none, [] { return false; });
    ASSERT_TRUE (empty.has_value());
    EXPECT_EQ (empty->generation, 5u);
    EXPECT_TRUE (empty->paths.empty() && empty->points.empty() && empty->axisX.empty() && empty->axisY.empty()
                 && empty->brightness.empty() && empty->weight.empty() && empty->fxAmount.empty());

    // A stop asked for during the job discards it; nothing is fetched after it.
    int fetched = 0;
    bool stop = false;
    // The stop is raised inside the second fetch, so the job has to ask again before the third
    // path.
    auto fetchThenStop = [&] (const juce::String&) {
        if (++fetched == 2)
            stop = true;
        return glyphWith (flatDescriptor());
    };
    EXPECT_FALSE (fenkfp::runMapJob ({ "/a", "/b", "/c", "/d" }, 6, fetchThenStop, [&] { return stop; }).has_value());
    EXPECT_EQ (fetched, 2);
}
