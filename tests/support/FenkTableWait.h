#pragma once

#include "engine/FenkTableGenerator.h"

namespace fenktest
{
// Waits until the generator has served table request `n`. The generator's
// own wait gives up after 2 s, and one build can take longer than that on a
// loaded machine or in a sanitizer build, so the wait is repeated for up to
// 30 s; it ends as soon as the request is served.
inline bool waitForTables (FenkTableGenerator& generator, int32_t n)
{
    for (int attempt = 0; attempt < 15; ++attempt)
        if (generator.waitForRequest (n))
            return true;
    return false;
}
} // namespace fenktest
