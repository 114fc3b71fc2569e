// The SVF block kernel and the PHASER, FORMANT and DIODE block kernels built
// for AVX2 (eight lanes a vector) and for AVX-512 F, DQ, BW and VL (sixteen):
// the same bodies (FenkSvfKernel.h, FenkFilterKernel.h) under each set's
// target pragma, after every shared header. A build is called only once the
// processor has been seen to support its set (FenkSvfBlock.cpp,
// FenkFilterBlock.cpp); the file is built with -ffp-contract=off
// (CMakeLists.txt), so the lanes of the SVF, PHASER and FORMANT give the
// one-voice path's bits. DIODE's ticks and half-band sums write their
// multiply-adds out fused where the processor has FMA (a third build for
// AVX2 + FMA; the AVX-512 build names FMA among its features): within its
// bound as the unfused build is.
#include "engine/FenkCpuFeatures.h"
#include "engine/FenkFilterBlock.h"
#include "engine/FenkSvfBlock.h"
#include "engine/FenkTargetRegion.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

FENK_TARGET_BEGIN ("avx2,fma")
namespace fenkfilter::avx2fma
{
#include "engine/FenkAvx2Ops.h"
} // namespace fenkfilter::avx2fma

// Here, so that its templates are built for these instructions.
#include "engine/FenkLadderKernel.h"

namespace fenkfilter::avx2fma
{
#include "engine/FenkSvfKernel.h"
#include "engine/FenkFilterKernel.h"

// Two vectors (a lane group) side by side.
void runDiode (FilterBlock& b, int lanes, int length, const float* taps) noexcept
{
    alignas (64) float ends[blockLanes];
    for (int k = 0; k < lanes; ++k)
        ends[k] = (float) b.end[k];
    static_assert (laneGroup == 2 * Ops::width, "whole lane groups");
    runDiode<true> (b, lanes, length, taps, [&ends] (FilterBlock& fb, int l, int n, float* io) noexcept
                    { diodeTicksAcross<Ops, 2> (fb, l, n, io, ends); });
}
} // namespace fenkfilter::avx2fma
FENK_TARGET_END

FENK_TARGET_BEGIN ("avx2")
namespace fenkfilter::avx2
{
#include "engine/FenkSvfKernel.h"
#include "engine/FenkFilterKernel.h"

void runSvfBlock (SvfBlock& b, int lanes, int length, int output, bool slope24, bool lp) noexcept
{
    runAny (b, lanes, length, output, slope24, lp);
}

filterkernel::Kernels filterKernels() noexcept
{
    filterkernel::Kernels k;
    k.phaser = runPhaser;
    k.formant = runFormant;
    k.diode = fenkcpu::hasFma() ? avx2fma::runDiode : runDiode<false>;
    return k;
}
} // namespace fenkfilter::avx2
FENK_TARGET_END

FENK_TARGET_BEGIN ("avx512f,avx512dq,avx512bw,avx512vl,avx2,fma")
namespace fenkfilter::avx512
{
#include "engine/FenkSvfKernel.h"
#include "engine/FenkFilterKernel.h"

void runSvfBlock (SvfBlock& b, int lanes, int length, int output, bool slope24, bool lp) noexcept
{
    runAny (b, lanes, length, output, slope24, lp);
}

filterkernel::Kernels filterKernels() noexcept
{
    filterkernel::Kernels k;
    k.phaser = runPhaser;
    k.formant = runFormant;
    k.diode = fenkcpu::hasFma() ? runDiode<true> : runDiode<false>;
    return k;
}
} // namespace fenkfilter::avx512
FENK_TARGET_END

#endif
