#pragma once

#include "engine/FenkTableGenerator.h"
#include "support/FenkWaitLimits.h"

namespace fenktest
{
// Waits until the generator has served table request `n`. The generator's
// own wait gives up after 2 s, and one build can take longer than that on a
// loaded machine or in a sanitizer build, so the wait is repeated for up to
// 30 s (longer in a sanitizer build); it ends as soon as the request is served.
inline bool waitForTables (FenkTableGenerator& generator, int32_t n)
{
    for (int waited = 0; waited < waitLimitMs (30000); waited += FenkTableGenerator::waitLimitMs)
        if (generator.waitForRequest (n))
            return true;
    return false;
}
} // namespace fenktest
