// The AVX2 + FMA vector operations the LADDER kernel and DIODE's block
// ticks are written over (FenkLadderKernel.h lists them). Included inside
// an "avx2,fma" target region (FenkTargetRegion.h), after <immintrin.h>,
// within the namespace of the build that uses them, so that Ops has
// internal linkage there: no code built for these instructions is shared
// with another translation unit. No include guard: once per such namespace.
namespace
{
struct Ops
{
    using V = __m256;
    static constexpr int width = 8;
    static V load (const float* p) noexcept { return _mm256_loadu_ps (p); } // the rows are aligned; loadu keeps an unaligned owner safe
    static void store (float* p, V v) noexcept { _mm256_storeu_ps (p, v); }
    static V set1 (float v) noexcept { return _mm256_set1_ps (v); }
    static V add (V a, V b) noexcept { return _mm256_add_ps (a, b); }
    static V sub (V a, V b) noexcept { return _mm256_sub_ps (a, b); }
    static V mul (V a, V b) noexcept { return _mm256_mul_ps (a, b); }
    static V div (V a, V b) noexcept { return _mm256_div_ps (a, b); }
    static V fma (V a, V b, V c) noexcept { return _mm256_fmadd_ps (a, b, c); }
    static V fms (V a, V b, V c) noexcept { return _mm256_fmsub_ps (a, b, c); }
    static V fnma (V a, V b, V c) noexcept { return _mm256_fnmadd_ps (a, b, c); }
    static V min (V a, V b) noexcept { return _mm256_min_ps (a, b); }
    static V max (V a, V b) noexcept { return _mm256_max_ps (a, b); }
    static V andNot (V a, V b) noexcept { return _mm256_andnot_ps (a, b); }
    using M = __m256; // all-ones lanes
    static M lessThan (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_LT_OQ); }
    static M greaterThan (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_GT_OQ); }
    static M both (M a, M b) noexcept { return _mm256_and_ps (a, b); }
    static V keep (M m, V v) noexcept { return _mm256_and_ps (m, v); }
    static V select (M m, V a, V b) noexcept { return _mm256_blendv_ps (b, a, m); }
};
} // namespace
