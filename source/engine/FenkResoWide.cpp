// The RESO lane block's sample built for AVX-512 F, DQ, BW and VL with FMA
// (sixteen lanes a vector), for AVX2 with FMA and AVX2 alone (eight) and for
// the baseline (SSE2, four): the same body (FenkResoKernel.h) under each
// set's target pragma, after every shared header. A wider build is called
// only once the processor has been seen to support its set
// (FenkResoBlock.cpp). The file is built with -ffp-contract=off
// (CMakeLists.txt): the builds with FMA fuse only where the kernel writes it
// out, in the held samples' modes (within resoHeldTolerance of
// FenkResoBank::process) and in the doublings (the same bits); every other
// step, and every step of the builds without FMA, gives process's bits.
#include "engine/FenkResoBlock.h"
#include "engine/FenkTargetRegion.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace fenkfilter::portable
{
constexpr int resoGroup = 4; // one vector: none wider passes a function by value without AVX
constexpr bool resoFused = false;
#include "engine/FenkResoKernel.h"
} // namespace fenkfilter::portable

#if defined(__x86_64__) || defined(__i386__)
FENK_TARGET_BEGIN ("avx2")
namespace fenkfilter::avx2
{
constexpr int resoGroup = 8;
constexpr bool resoFused = false;
#include "engine/FenkResoKernel.h"
} // namespace fenkfilter::avx2
FENK_TARGET_END

FENK_TARGET_BEGIN ("avx2,fma")
namespace fenkfilter::avx2fma
{
constexpr int resoGroup = 8;
constexpr bool resoFused = true;
inline __m256 resoFms (__m256 a, __m256 b, __m256 c) noexcept { return _mm256_fmsub_ps (a, b, c); }
inline __m256 resoFma (__m256 a, __m256 b, __m256 c) noexcept { return _mm256_fmadd_ps (a, b, c); }
#include "engine/FenkResoKernel.h"
} // namespace fenkfilter::avx2fma
FENK_TARGET_END

FENK_TARGET_BEGIN ("avx512f,avx512dq,avx512bw,avx512vl,avx2,fma")
namespace fenkfilter::avx512
{
constexpr int resoGroup = 16;
constexpr bool resoFused = true;
inline __m512 resoFms (__m512 a, __m512 b, __m512 c) noexcept { return _mm512_fmsub_ps (a, b, c); }
inline __m512 resoFma (__m512 a, __m512 b, __m512 c) noexcept { return _mm512_fmadd_ps (a, b, c); }
#include "engine/FenkResoKernel.h"
} // namespace fenkfilter::avx512
FENK_TARGET_END
#endif
