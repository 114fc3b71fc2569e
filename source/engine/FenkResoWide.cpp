// The RESO lane block's sample built for AVX-512 F, DQ, BW and VL (sixteen
// lanes a vector), for AVX2 (eight) and for the baseline (SSE2, four): the
// same body (FenkResoKernel.h) under each set's target pragma, after every
// shared header. A wider build is called only once the processor has been
// seen to support its set (FenkResoBlock.cpp); the file is built with
// -ffp-contract=off (CMakeLists.txt), so every build gives the same bits,
// FenkResoBank::process's.
#include "engine/FenkResoBlock.h"
#include "engine/FenkTargetRegion.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace fenkfilter::portable
{
constexpr int resoGroup = 8; // two vectors
#include "engine/FenkResoKernel.h"

void runResoSample (ResoBlock& b) noexcept
{
    resoSample (b);
}
} // namespace fenkfilter::portable

#if defined(__x86_64__) || defined(__i386__)
FENK_TARGET_BEGIN ("avx2")
namespace fenkfilter::avx2
{
constexpr int resoGroup = 8;
#include "engine/FenkResoKernel.h"

void runResoSample (ResoBlock& b) noexcept
{
    resoSample (b);
}
} // namespace fenkfilter::avx2
FENK_TARGET_END

FENK_TARGET_BEGIN ("avx512f,avx512dq,avx512bw,avx512vl,avx2")
namespace fenkfilter::avx512
{
constexpr int resoGroup = 16;
#include "engine/FenkResoKernel.h"

void runResoSample (ResoBlock& b) noexcept
{
    resoSample (b);
}
} // namespace fenkfilter::avx512
FENK_TARGET_END
#endif
