// The LADDER block kernel built for AVX2 + FMA. Only this file is compiled
// for those instructions (function by function, through the target pragma
// below, after every shared header), and it is called only once the
// processor has been seen to support them (FenkLadderBlock.cpp). Built with
// -ffp-contract=off (CMakeLists.txt): every fused multiply-add is written
// out, so the lanes match the one-float build of the kernel bit for bit.
#include "engine/FenkLadderBlock.h"
#include "engine/FenkTargetRegion.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

FENK_TARGET_BEGIN ("avx2,fma")

namespace fenkfilter::avx2
{
#include "engine/FenkAvx2Ops.h"
} // namespace fenkfilter::avx2

#include "engine/FenkLadderKernel.h"

namespace fenkfilter::avx2
{
void runLadderBlock (LadderBlock& b, const float* taps, int from, int to, int lanes, bool slope24) noexcept
{
    // Up to four vectors side by side, the half-band sums between the ticks'
    // stages: their states alone fill the sixteen registers, so four already
    // spill, but waiting on fewer chains costs more. From six vectors on the
    // sums run apart from the ticks (they would spill with them) and the six
    // or eight chains hide each other's waits: 64 lanes run as one group of
    // eight, 48 as one of six (on a Zen 3 ~8 % faster than two groups of
    // four and two of three with the sums between the stages).
    constexpr auto apart = ladderkernel::Sums::apart;
    if (lanes > 48)
        ladderkernel::run<Ops, 8, ladderkernel::Curve::kernel, apart> (b, taps, from, to, slope24);
    else if (lanes > 32)
        ladderkernel::run<Ops, 6, ladderkernel::Curve::kernel, apart> (b, taps, from, to, slope24);
    else if (lanes > 16)
        ladderkernel::run<Ops, 4> (b, taps, from, to, slope24);
    else
        ladderkernel::run<Ops, 2> (b, taps, from, to, slope24);
}

void tanhBlock (const float* in, float* out, int n) noexcept
{
    for (int i = 0; i + 8 <= n; i += 8)
        _mm256_storeu_ps (out + i, ladderkernel::shortTanh<Ops> (_mm256_loadu_ps (in + i)));
}
} // namespace fenkfilter::avx2

FENK_TARGET_END

#endif
