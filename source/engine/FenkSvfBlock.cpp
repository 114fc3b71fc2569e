#include "engine/FenkSvfBlock.h"
#include "engine/FenkCpuFeatures.h"

#include <algorithm>

namespace fenkfilter
{
#if defined(__x86_64__) || defined(__i386__)
namespace avx2
{
// FenkSvfWide.cpp: built for AVX2, called only when fenkcpu allows it.
void runSvfBlock (SvfBlock& b, int lanes, int length, int output, bool slope24, bool lp) noexcept;
} // namespace avx2
namespace avx512
{
// FenkSvfWide.cpp: built for AVX-512 F, DQ, BW and VL, called only when fenkcpu allows it.
void runSvfBlock (SvfBlock& b, int lanes, int length, int output, bool slope24, bool lp) noexcept;
} // namespace avx512
#endif

namespace
{
struct Kernel
{
    svfkernel::Kernel run = nullptr;
    const char* name = "none";
};

Kernel active() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    if (fenkcpu::useAvx512())
        return { avx512::runSvfBlock, "AVX-512" };
    if (fenkcpu::useAvx2())
        return { avx2::runSvfBlock, "AVX2" };
#endif
    return {};
}
} // namespace

bool svfBlockAvailable() noexcept
{
    return active().run != nullptr;
}

const char* svfBlockKernelName() noexcept
{
    return active().name;
}

void processSvfBlock (SvfBlock& b, ChannelState* const* states, const int* ends, int lanes, int length, int type,
                      int slope24, bool prewarped, double sampleRate) noexcept
{
    const Kernel kernel = active();
    if (kernel.run == nullptr || ! isSvfType (type))
        return;
    lanes = std::clamp (lanes, 0, blockLanes);
    length = std::clamp (length, 0, blockLength);
    // Whole lane groups: the lanes past `lanes` and every lane's samples past
    // its end run on zeros and leave no trace.
    const int padded = (lanes + laneGroup - 1) / laneGroup * laneGroup;
    const bool held = b.rowsHeld;
    for (int k = 0; k < padded; ++k)
    {
        const int end = k < lanes ? std::clamp (ends[k], 0, length) : 0;
        b.end[k] = end;
        if (end > 0)
        {
            const ChannelState& s = *states[k];
            b.state[0][k] = s.svf1[0];
            b.state[1][k] = s.svf1[1];
            b.state[2][k] = s.svf2[0];
            b.state[3][k] = s.svf2[1];
            // processFilterSample's prewarp, sample by sample through the
            // channel's cache (once for a held cutoff: the cache then holds
            // what the samples one by one leave in it).
            if (! prewarped)
                for (int n = 0; n < (held ? 1 : end); ++n)
                    b.g[n][k] = singleRatePrewarp (*states[k], b.fc[n][k], sampleRate);
        }
        else
        {
            for (auto& row : b.state)
                row[k] = 0.0f;
        }
        if (held)
        {
            // The held rows serve every sample; a lane past its end runs on
            // zeros in and leaves no trace (its state is kept).
            if (end == 0)
                b.fc[0][k] = b.r[0][k] = b.g[0][k] = 0.0f;
            for (int n = end; n < length; ++n)
                b.x[n][k] = 0.0f;
            continue;
        }
        for (int n = end; n < length; ++n)
            b.x[n][k] = b.fc[n][k] = b.r[n][k] = b.g[n][k] = 0.0f;
    }
    const int output = type == notch ? 3 : type;
    kernel.run (b, padded, length, output, slope24 != 0, type == lp);
    for (int k = 0; k < lanes; ++k)
    {
        if (b.end[k] <= 0)
            continue;
        ChannelState& s = *states[k];
        s.svf1[0] = b.state[0][k];
        s.svf1[1] = b.state[1][k];
        s.svf2[0] = b.state[2][k];
        s.svf2[1] = b.state[3][k];
    }
}
} // namespace fenkfilter
