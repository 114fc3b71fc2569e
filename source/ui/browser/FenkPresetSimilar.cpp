/*
 * Scores each candidate against the target, sorts only as far as the caller asked and hands back
 * positions in the caller's own list.
 */
#include "ui/browser/FenkPresetSimilar.h"

#include "library/FenkPresetDescriptor.h"

#include <algorithm>
#include <utility>

namespace fenkbrowser
{
std::vector<size_t> nearestDescriptors (const std::vector<float>& target,
                                        const std::vector<const std::vector<float>*>& candidates, size_t count)
{
    // Each distance carries its original index, so skipped nulls do not shift the results:
    // distances 0.4, null, 0.1, 0.3 with count 2 give 2, 3.
    std::vector<std::pair<float, size_t>> scored;
    scored.reserve (candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i] != nullptr)
            scored.emplace_back (fenkfp::descriptorDistance (target, *candidates[i]), i);
    // Keeps the partial_sort middle within the list.
    const size_t n = std::min (count, scored.size());
    std::partial_sort (scored.begin(), scored.begin() + (std::ptrdiff_t) n, scored.end(),
                       [] (const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<size_t> out;
    for (size_t i = 0; i < n; ++i)
        out.push_back (scored[i].second);
    return out;
}
} // namespace fenkbrowser
