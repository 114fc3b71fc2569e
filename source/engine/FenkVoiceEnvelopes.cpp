/*
 * Gives a voice its own envelope settings and tells how long they hold. refresh compares the
 * block's serial and the four sums with those in the voice's copy and rebuilds the settings only
 * on a difference. heldSamples finds the run of samples over which the sums don't change, so one
 * refresh can serve the whole run.
 */
#include "engine/FenkVoiceEnvelopes.h"

#include "processor/FenkModTargetRanges.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fenkvoiceenv
{
bool refresh (AhdsrParams& params, Copy& copy, const Block& block, const float* sums) noexcept
{
    if (block.settings == nullptr)
        return false;
    float s[4];
    bool same = copy.serial == block.serial;
    for (int i = 0; i < 4; ++i)
    {
        // Zeroing non-finite sums also keeps the comparison working, as NaN never equals itself
        // and would force a rebuild every time.
        s[i] = sums != nullptr && std::isfinite (sums[i]) ? sums[i] : 0.0f;
        same = same && s[i] == copy.sums[i];
    }
    if (same)
        return false;

    params = *block.settings;
    float* const fields[4] = { &params.attack, &params.decay, &params.sustain, &params.release };
    for (int i = 0; i < 4; ++i)
    {
        copy.sums[i] = s[i];
        if (block.base == nullptr || block.offset == nullptr || block.targets == nullptr)
            continue;
        const float o = (std::isfinite (block.offset[i]) ? block.offset[i] : 0.0f) + s[i];
        const float b = block.base[i];
        const float v = o == 0.0f ? b : block.ranges != nullptr ? block.ranges->applyModulation (block.targets[i], b, o) : b + o;
        if (! std::isfinite (v))
            continue; // the block's own value stays
        *fields[i] = i == 2 ? std::clamp (v, 0.0f, 1.0f) : std::clamp (v, 0.001f, 30.0f);
    }
    copy.serial = block.serial;
    return true;
}

int heldSamples (const float* const rows[4], int from, int n) noexcept
{
    // Each row can only shorten the run: from 10, with changes at 30 and 20, the result is 10
    // samples.
    int end = n;
    for (int k = 0; k < 4; ++k)
    {
        const float* row = rows[k];
        if (row == nullptr)
            continue;
        uint32_t first;
        std::memcpy (&first, row + from, sizeof (first));
        for (int i = from + 1; i < end; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, row + i, sizeof (bits));
            if (bits != first)
            {
                end = i;
                break;
            }
        }
    }
    return std::max (end - from, 1);
}
} // namespace fenkvoiceenv
