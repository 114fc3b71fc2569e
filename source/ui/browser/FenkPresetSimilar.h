#pragma once

#include <cstddef>
#include <vector>

namespace fenkbrowser
{
// The indices of the (at most) `count` candidates nearest to `target` by
// fenkfp::descriptorDistance, nearest first; candidates at equal distance
// come in no defined order. Null candidates are skipped. Any thread.
std::vector<size_t> nearestDescriptors (const std::vector<float>& target,
                                        const std::vector<const std::vector<float>*>& candidates, size_t count);
} // namespace fenkbrowser
