// The SVF block kernel and the PHASER, FORMANT and DIODE block kernels built
// for AVX2 (eight lanes a vector) and for AVX-512 F, DQ, BW and VL (sixteen):
// the same bodies (FenkSvfKernel.h, FenkFilterKernel.h) under each set's
// target pragma, after every shared header. A build is called only once the
// processor has been seen to support its set (FenkSvfBlock.cpp,
// FenkFilterBlock.cpp); the file is built with -ffp-contract=off
// (CMakeLists.txt), so the lanes of the SVF, PHASER and FORMANT give the
// one-voice path's bits.
#include "engine/FenkFilterBlock.h"
#include "engine/FenkLadderKernel.h" // its tanh's constants, for DIODE's
#include "engine/FenkSvfBlock.h"
#include "engine/FenkTargetRegion.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)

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
    k.diode = runDiode;
    return k;
}
} // namespace fenkfilter::avx2
FENK_TARGET_END

FENK_TARGET_BEGIN ("avx512f,avx512dq,avx512bw,avx512vl,avx2")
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
    k.diode = runDiode;
    return k;
}
} // namespace fenkfilter::avx512
FENK_TARGET_END

#endif
