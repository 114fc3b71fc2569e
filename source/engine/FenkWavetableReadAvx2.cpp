#include "engine/FenkWavetableReadKernels.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

// Compiled for AVX2 only inside the functions marked below; the rest of the
// program keeps the baseline instruction set. No FMA: a fused multiply-add
// rounds once where the portable path rounds twice, and the two paths are to
// give the same bits.
#define FENK_AVX2 __attribute__ ((target ("avx2")))

namespace fenkwave::kernels
{
namespace
{
// p1 + t ((p2 - p0) / 2 + t ((p0 - 2.5 p1 + 2 p2 - p3 / 2) + t (1.5 (p1 - p2) + (p3 - p0) / 2))),
// evaluated as catmullAt does.
FENK_AVX2 inline __m256 catmull8 (__m256 p0, __m256 p1, __m256 p2, __m256 p3, __m256 t) noexcept
{
    const __m256 half = _mm256_set1_ps (0.5f);
    const __m256 a = _mm256_mul_ps (_mm256_sub_ps (p2, p0), half);
    const __m256 b = _mm256_sub_ps (_mm256_add_ps (_mm256_sub_ps (p0, _mm256_mul_ps (_mm256_set1_ps (2.5f), p1)),
                                                   _mm256_mul_ps (_mm256_set1_ps (2.0f), p2)),
                                    _mm256_mul_ps (half, p3));
    const __m256 c = _mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (1.5f), _mm256_sub_ps (p1, p2)),
                                    _mm256_mul_ps (half, _mm256_sub_ps (p3, p0)));
    return _mm256_add_ps (p1, _mm256_mul_ps (t, _mm256_add_ps (a, _mm256_mul_ps (t, _mm256_add_ps (b, _mm256_mul_ps (t, c))))));
}

// The selections of eight samples, lane by lane.
struct Lanes
{
    __m256i off0, off1;
    __m256 frameFrac, bankFrac;
    __m256 oneFrame; // all bits set where the sample reads one frame
    bool anyTwoFrames;
};

// The read positions of eight samples on one octave's levels (the four
// levels of an octave share their cycle size).
struct Positions
{
    __m256i i;       // index of p1, before the wrap
    __m256 t;        // fraction
    __m256i mask;
    bool inside;     // every lane's four points lie inside the cycle: no wrap
    // inside: where each sample's four points start (p0), in frame 0 and 1
    alignas (32) int32_t start0[8];
    alignas (32) int32_t start1[8];
};

// Filled in place (a returned copy moves its index rows through memory).
FENK_AVX2 __attribute__ ((always_inline)) inline void positionsOf (Positions& q, const MainLevel& l, const Lanes& s,
                                                                   const double* phases) noexcept
{
    const __m256d scale = _mm256_set1_pd (l.scale);
    const __m256d dLo = _mm256_mul_pd (_mm256_loadu_pd (phases), scale);
    const __m256d dHi = _mm256_mul_pd (_mm256_loadu_pd (phases + 4), scale);
    const __m256d fLo = _mm256_round_pd (dLo, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m256d fHi = _mm256_round_pd (dHi, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    q.i = _mm256_set_m128i (_mm256_cvttpd_epi32 (fHi), _mm256_cvttpd_epi32 (fLo));
    q.t = _mm256_set_m128 (_mm256_cvtpd_ps (_mm256_sub_pd (dHi, fHi)), _mm256_cvtpd_ps (_mm256_sub_pd (dLo, fLo)));
    q.mask = _mm256_set1_epi32 (l.mask);
    // Inside: 1 <= i <= mask - 2.
    const __m256i outside = _mm256_or_si256 (_mm256_cmpgt_epi32 (_mm256_set1_epi32 (1), q.i),
                                             _mm256_cmpgt_epi32 (q.i, _mm256_set1_epi32 (l.mask - 2)));
    q.inside = _mm256_testz_si256 (outside, outside) != 0;
    if (q.inside)
    {
        const __m256i first = _mm256_sub_epi32 (q.i, _mm256_set1_epi32 (1));
        _mm256_store_si256 ((__m256i*) q.start0, _mm256_add_epi32 (s.off0, first));
        if (s.anyTwoFrames)
            _mm256_store_si256 ((__m256i*) q.start1, _mm256_add_epi32 (s.off1, first));
    }
}

// The four points of eight samples, four in a row from x + start[j] for
// sample j: one unaligned load of four floats each (row r holds samples r
// and r + 4 in its halves).
FENK_AVX2 __attribute__ ((always_inline)) inline void rowsAt (const float* x, const int32_t* start, __m256 (&rows)[4]) noexcept
{
    for (int r = 0; r < 4; ++r)
        rows[r] = _mm256_loadu2_m128 (x + start[r + 4], x + start[r]);
}

// catmull8 of the rows' points, transposed into lanes.
FENK_AVX2 __attribute__ ((always_inline)) inline __m256 catmullOfRows (const __m256 (&rows)[4], __m256 t) noexcept
{
    const __m256 t0 = _mm256_unpacklo_ps (rows[0], rows[1]), t1 = _mm256_unpacklo_ps (rows[2], rows[3]);
    const __m256 t2 = _mm256_unpackhi_ps (rows[0], rows[1]), t3 = _mm256_unpackhi_ps (rows[2], rows[3]);
    return catmull8 (_mm256_shuffle_ps (t0, t1, 0x44), _mm256_shuffle_ps (t0, t1, 0xee),
                     _mm256_shuffle_ps (t2, t3, 0x44), _mm256_shuffle_ps (t2, t3, 0xee), t);
}

// Four points of each sample at x + offset for a run across the cycle's wrap
// (a few in a cycle), out of line. Most of its lanes still read inside the
// cycle: all read four in a row from a start kept inside, then the lanes
// whose points wrap take theirs one by one into their rows (gathers of
// every point wait far longer).
FENK_AVX2 __attribute__ ((noinline)) __m256 catmullWrapped8 (const float* x, __m256i offset, __m256i i, __m256i mask, __m256 t) noexcept
{
    const __m256i one = _mm256_set1_epi32 (1);
    const __m256i outside = _mm256_or_si256 (_mm256_cmpgt_epi32 (one, i), _mm256_cmpgt_epi32 (i, _mm256_sub_epi32 (mask, _mm256_set1_epi32 (2))));
    const __m256i kept = _mm256_min_epi32 (_mm256_max_epi32 (_mm256_sub_epi32 (i, one), _mm256_setzero_si256()),
                                           _mm256_sub_epi32 (mask, _mm256_set1_epi32 (3)));
    alignas (32) int32_t start[8], at[8], off[8];
    _mm256_store_si256 ((__m256i*) start, _mm256_add_epi32 (offset, kept));
    _mm256_store_si256 ((__m256i*) at, i);
    _mm256_store_si256 ((__m256i*) off, offset);
    __m256 rows[4];
    rowsAt (x, start, rows);
    const auto m = (uint32_t) _mm_cvtsi128_si32 (_mm256_castsi256_si128 (mask));
    for (auto left = (unsigned) _mm256_movemask_ps (_mm256_castsi256_ps (outside)); left != 0; left &= left - 1)
    {
        const int lane = __builtin_ctz (left);
        const float* f = x + off[lane];
        const uint32_t a = (uint32_t) at[lane] - 1u; // wraps as the lanes do
        const __m128 points = _mm_setr_ps (f[a & m], f[(a + 1u) & m], f[(a + 2u) & m], f[(a + 3u) & m]);
        __m256& row = rows[lane & 3];
        row = lane < 4 ? _mm256_insertf128_ps (row, points, 0) : _mm256_insertf128_ps (row, points, 1);
    }
    return catmullOfRows (rows, t);
}

FENK_AVX2 __attribute__ ((always_inline)) inline __m256 catmullRead8 (const float* x, __m256i offset, const int32_t* start,
                                                                      const Positions& q) noexcept
{
    if (! q.inside)
        return catmullWrapped8 (x, offset, q.i, q.mask, q.t);
    __m256 rows[4];
    rowsAt (x, start, rows);
    return catmullOfRows (rows, q.t);
}

// One bank: the sample's frame 0, blended toward frame 1 where it reads two.
// oneRead: every lane reads one frame of one bank.
template <bool oneRead>
FENK_AVX2 __attribute__ ((always_inline)) inline __m256 readBank8 (const float* f, const Lanes& s, const Positions& q) noexcept
{
    const __m256 y0 = catmullRead8 (f, s.off0, q.start0, q);
    if (oneRead || ! s.anyTwoFrames)
        return y0;
    const __m256 y1 = catmullRead8 (f, s.off1, q.start1, q);
    const __m256 y = _mm256_add_ps (y0, _mm256_mul_ps (_mm256_sub_ps (y1, y0), s.frameFrac));
    return _mm256_blendv_ps (y, y0, s.oneFrame);
}

template <bool oneRead>
FENK_AVX2 __attribute__ ((always_inline)) inline __m256 readLevel8 (const MainLevel& l, const Lanes& s, bool twoBanks, const Positions& q) noexcept
{
    const __m256 r0 = readBank8<oneRead> (l.frames[0], s, q);
    if (oneRead || ! twoBanks)
        return r0;
    const __m256 r1 = readBank8<oneRead> (l.frames[1], s, q);
    return _mm256_add_ps (r0, _mm256_mul_ps (_mm256_sub_ps (r1, r0), s.bankFrac));
}

// The eight selections (24 bytes each): the first four fields of each are
// one load of four, transposed into lanes as the points are; the bank
// fraction (the sixth) comes from a second row of loads two fields on.
// Gathers, one per field, wait far longer.
static_assert (sizeof (FrameSelection) == 6 * sizeof (int32_t), "six 32-bit fields");
FENK_AVX2 inline Lanes lanesOf (const FrameSelection* sel) noexcept
{
    const float* base = reinterpret_cast<const float*> (sel);
    auto rows = [base] (int field, __m256& t0, __m256& t1, __m256& t2, __m256& t3) noexcept FENK_AVX2
    {
        const __m256 r0 = _mm256_loadu2_m128 (base + 24 + field, base + field);
        const __m256 r1 = _mm256_loadu2_m128 (base + 30 + field, base + 6 + field);
        const __m256 r2 = _mm256_loadu2_m128 (base + 36 + field, base + 12 + field);
        const __m256 r3 = _mm256_loadu2_m128 (base + 42 + field, base + 18 + field);
        t0 = _mm256_unpacklo_ps (r0, r1);
        t1 = _mm256_unpacklo_ps (r2, r3);
        t2 = _mm256_unpackhi_ps (r0, r1);
        t3 = _mm256_unpackhi_ps (r2, r3);
    };
    __m256 t0, t1, t2, t3;
    rows (0, t0, t1, t2, t3);
    const __m256i frame0 = _mm256_castps_si256 (_mm256_shuffle_ps (t0, t1, 0x44));
    const __m256i frame1 = _mm256_castps_si256 (_mm256_shuffle_ps (t0, t1, 0xee));
    Lanes lanes;
    lanes.frameFrac = _mm256_shuffle_ps (t2, t3, 0x44);
    rows (2, t0, t1, t2, t3);
    lanes.bankFrac = _mm256_shuffle_ps (t2, t3, 0xee);
    const __m256i frameSize = _mm256_set1_epi32 ((int32_t) fenktable::frameSize);
    lanes.off0 = _mm256_mullo_epi32 (frame0, frameSize);
    lanes.off1 = _mm256_mullo_epi32 (frame1, frameSize);
    lanes.oneFrame = _mm256_or_ps (_mm256_castsi256_ps (_mm256_cmpeq_epi32 (frame0, frame1)),
                                   _mm256_cmp_ps (lanes.frameFrac, _mm256_setzero_ps(), _CMP_EQ_OQ));
    lanes.anyTwoFrames = _mm256_movemask_ps (lanes.oneFrame) != 0xff;
    return lanes;
}

// Every lane with the selection s.
FENK_AVX2 inline Lanes heldLanes (const FrameSelection& s) noexcept
{
    Lanes lanes;
    lanes.off0 = _mm256_set1_epi32 (s.frame0 * (int32_t) fenktable::frameSize);
    lanes.off1 = _mm256_set1_epi32 (s.frame1 * (int32_t) fenktable::frameSize);
    lanes.frameFrac = _mm256_set1_ps (s.frameFrac);
    lanes.bankFrac = _mm256_set1_ps (s.bankFrac);
    const bool oneFrame = s.frame1 == s.frame0 || s.frameFrac == 0.0f;
    lanes.oneFrame = _mm256_castsi256_ps (_mm256_set1_epi32 (oneFrame ? -1 : 0));
    lanes.anyTwoFrames = ! oneFrame;
    return lanes;
}

// What the stretch loop (FenkWavetableReadChunks.h) needs of this width.
struct Ops
{
    using Vec = __m256;
    using Lanes = kernels::Lanes;
    using Positions = kernels::Positions;
    static constexpr int width = 8;
    FENK_AVX2 static Lanes heldLanes (const FrameSelection& s) noexcept { return kernels::heldLanes (s); }
    FENK_AVX2 static Lanes lanesOf (const FrameSelection* sel) noexcept { return kernels::lanesOf (sel); }
    static bool twoFrames (const Lanes& s) noexcept { return s.anyTwoFrames; }
    FENK_AVX2 static void positionsOf (Positions& q, const MainLevel& l, const Lanes& s, const double* phases) noexcept
    {
        kernels::positionsOf (q, l, s, phases);
    }
    // Inlined into the stretch loop: a two-frame read called out of line
    // passes its lanes and positions through memory.
    template <bool oneRead>
    FENK_AVX2 __attribute__ ((always_inline)) static Vec readLevel (const MainLevel& l, const Lanes& s, bool twoBanks,
                                                                    const Positions& q) noexcept
    {
        return readLevel8<oneRead> (l, s, twoBanks, q);
    }
    FENK_AVX2 static Vec blend (Vec v, Vec v1, float amount) noexcept { return _mm256_add_ps (v, _mm256_mul_ps (_mm256_sub_ps (v1, v), _mm256_set1_ps (amount))); }
    FENK_AVX2 static void store (float* out, Vec v) noexcept { _mm256_storeu_ps (out, v); }
};
} // namespace
} // namespace fenkwave::kernels

#if defined(__clang__)
#pragma clang attribute push (__attribute__ ((target ("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "engine/FenkWavetableReadChunks.h"

namespace fenkwave::kernels
{
void readMainRunAvx2 (const MainRun& run, const FrameSelection* sel, const double* phases, float* out, int n, bool held) noexcept
{
    readChunks<Ops, 8> (run, sel, phases, out, n, held); // 8 runs: a stretch of 64 samples
}
} // namespace fenkwave::kernels

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

namespace fenkwave::kernels
{
// Never called: fenkcpu::useAvx2() is false on other processors.
void readMainRunAvx2 (const MainRun& run, const FrameSelection* sel, const double* phases, float* out, int n, bool) noexcept
{
    for (int k = 0; k < n; ++k)
        out[k] = readMainSample (run, sel[k], phases[k]);
}
} // namespace fenkwave::kernels

#endif
