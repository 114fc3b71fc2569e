#include "engine/FenkTargetRegion.h"
#include "engine/FenkWavetableReadKernels.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

// Compiled for AVX2 and FMA only inside the functions marked below; the
// rest of the program keeps the baseline instruction set. Built with
// contraction off (CMakeLists.txt): the fused multiply-adds are the ones
// written here, so that a sample's value does not depend on the run it is
// read in (see avx2ReadTolerance for how far it is from the portable read's).
#define FENK_AVX2 __attribute__ ((target ("avx2,fma")))

namespace fenkwave::kernels
{
namespace
{
// catmullAt's cubic in fewer operations: with c1 = (p2 - p0) / 2,
// w = p1 - p2, v = c1 + w, a = (v + w) + (p3 - p1) / 2 and b = v + a it is
// p1 + t (c1 + t (t a - b)). This order also rounds less than catmullAt's.
FENK_AVX2 inline __m256 catmull8 (__m256 p0, __m256 p1, __m256 p2, __m256 p3, __m256 t) noexcept
{
    const __m256 half = _mm256_set1_ps (0.5f);
    const __m256 c1 = _mm256_mul_ps (_mm256_sub_ps (p2, p0), half);
    const __m256 w = _mm256_sub_ps (p1, p2);
    const __m256 v = _mm256_add_ps (c1, w);
    const __m256 a = _mm256_fmadd_ps (_mm256_sub_ps (p3, p1), half, _mm256_add_ps (v, w));
    const __m256 b = _mm256_add_ps (v, a);
    return _mm256_fmadd_ps (_mm256_fmadd_ps (_mm256_fmsub_ps (a, t, b), t, c1), t, p1);
}

// The four points of eight samples before they are transposed into lanes:
// row r holds sample r's four points in its low half, sample r + 4's in its
// high half. The interpolation is linear in the points, so the reads that
// share positions (both frames, both banks, the two levels of an octave)
// are blended row by row and interpolated once.
struct Rows
{
    __m256 r[4];
};

// The selections of eight samples, lane by lane.
struct Lanes
{
    __m256i off0, off1;
    __m256 frameFrac, bankFrac;
    bool anyTwoFrames; // some sample reads two frames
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

// The rows of eight samples, four in a row from x + start[j] for sample j:
// one unaligned load of four floats each.
FENK_AVX2 __attribute__ ((always_inline)) inline void rowsAt (const float* x, const int32_t* start, Rows& rows) noexcept
{
    for (int r = 0; r < 4; ++r)
        rows.r[r] = _mm256_loadu2_m128 (x + start[r + 4], x + start[r]);
}

// The rows transposed into lanes and interpolated.
FENK_AVX2 __attribute__ ((always_inline)) inline __m256 catmullOfRows (const Rows& rows, __m256 t) noexcept
{
    const __m256 t0 = _mm256_unpacklo_ps (rows.r[0], rows.r[1]), t1 = _mm256_unpacklo_ps (rows.r[2], rows.r[3]);
    const __m256 t2 = _mm256_unpackhi_ps (rows.r[0], rows.r[1]), t3 = _mm256_unpackhi_ps (rows.r[2], rows.r[3]);
    return catmull8 (_mm256_shuffle_ps (t0, t1, 0x44), _mm256_shuffle_ps (t0, t1, 0xee),
                     _mm256_shuffle_ps (t2, t3, 0x44), _mm256_shuffle_ps (t2, t3, 0xee), t);
}

// The rows at x + offset for a run across the cycle's wrap (a few in a
// cycle), out of line. Most of its lanes still read inside the cycle: all
// read four in a row from a start kept inside, then the lanes whose points
// wrap take theirs one by one (gathers of every point wait far longer).
FENK_AVX2 __attribute__ ((noinline)) Rows wrappedRows (const float* x, __m256i offset, __m256i i, __m256i mask) noexcept
{
    const __m256i one = _mm256_set1_epi32 (1);
    const __m256i outside = _mm256_or_si256 (_mm256_cmpgt_epi32 (one, i), _mm256_cmpgt_epi32 (i, _mm256_sub_epi32 (mask, _mm256_set1_epi32 (2))));
    const __m256i kept = _mm256_min_epi32 (_mm256_max_epi32 (_mm256_sub_epi32 (i, one), _mm256_setzero_si256()),
                                           _mm256_sub_epi32 (mask, _mm256_set1_epi32 (3)));
    alignas (32) int32_t start[8], at[8], off[8];
    _mm256_store_si256 ((__m256i*) start, _mm256_add_epi32 (offset, kept));
    _mm256_store_si256 ((__m256i*) at, i);
    _mm256_store_si256 ((__m256i*) off, offset);
    Rows rows;
    rowsAt (x, start, rows);
    const auto m = (uint32_t) _mm_cvtsi128_si32 (_mm256_castsi256_si128 (mask));
    for (auto left = (unsigned) _mm256_movemask_ps (_mm256_castsi256_ps (outside)); left != 0; left &= left - 1)
    {
        const int lane = __builtin_ctz (left);
        const float* f = x + off[lane];
        const uint32_t a = (uint32_t) at[lane] - 1u; // wraps as the lanes do
        const __m128 points = _mm_setr_ps (f[a & m], f[(a + 1u) & m], f[(a + 2u) & m], f[(a + 3u) & m]);
        __m256& row = rows.r[lane & 3];
        row = lane < 4 ? _mm256_insertf128_ps (row, points, 0) : _mm256_insertf128_ps (row, points, 1);
    }
    return rows;
}

FENK_AVX2 __attribute__ ((always_inline)) inline void rowsOf (const float* x, __m256i offset, const int32_t* start,
                                                              const Positions& q, Rows& rows) noexcept
{
    // A copy of the wrapped rows: rows whose address left for the call
    // would go through memory on the common path too.
    if (q.inside)
        rowsAt (x, start, rows);
    else
        rows = wrappedRows (x, offset, q.i, q.mask);
}

// a + (b - a) x amount, row by row, amount[r] the row's (a where b equals
// it or the amount is 0).
FENK_AVX2 __attribute__ ((always_inline)) inline void blendRows (Rows& a, const Rows& b, const Rows& amount) noexcept
{
    for (int r = 0; r < 4; ++r)
        a.r[r] = _mm256_fmadd_ps (_mm256_sub_ps (b.r[r], a.r[r]), amount.r[r], a.r[r]);
}

// Eight samples' values in the rows' layout (lane r of each half to the
// whole half).
FENK_AVX2 __attribute__ ((always_inline)) inline Rows rowsOfLanes (__m256 v) noexcept
{
    return { { _mm256_permute_ps (v, 0x00), _mm256_permute_ps (v, 0x55), _mm256_permute_ps (v, 0xaa),
               _mm256_permute_ps (v, 0xff) } };
}

// One bank's rows: the sample's frame 0, blended toward frame 1 where it
// reads two. oneRead: every lane reads one frame of one bank.
template <bool oneRead>
FENK_AVX2 __attribute__ ((always_inline)) inline void bankRows (const float* f, const Lanes& s, const Positions& q, Rows& rows) noexcept
{
    rowsOf (f, s.off0, q.start0, q, rows);
    if (oneRead || ! s.anyTwoFrames)
        return;
    Rows other;
    rowsOf (f, s.off1, q.start1, q, other);
    blendRows (rows, other, rowsOfLanes (s.frameFrac));
}

// One level's rows, both banks blended where they differ.
template <bool oneRead>
FENK_AVX2 __attribute__ ((always_inline)) inline void levelRows (const MainLevel& l, const Lanes& s, bool twoBanks,
                                                                 const Positions& q, Rows& rows) noexcept
{
    bankRows<oneRead> (l.frames[0], s, q, rows);
    if (oneRead || ! twoBanks)
        return;
    Rows other;
    bankRows<oneRead> (l.frames[1], s, q, other);
    blendRows (rows, other, rowsOfLanes (s.bankFrac));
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
    // A sample of frame 1 = frame 0 or fraction 0 reads one frame; blended
    // with the other frame's rows it keeps its own points (a zero's sign
    // aside).
    const __m256 oneFrame = _mm256_or_ps (_mm256_castsi256_ps (_mm256_cmpeq_epi32 (frame0, frame1)),
                                          _mm256_cmp_ps (lanes.frameFrac, _mm256_setzero_ps(), _CMP_EQ_OQ));
    lanes.anyTwoFrames = _mm256_movemask_ps (oneFrame) != 0xff;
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
    lanes.anyTwoFrames = ! (s.frame1 == s.frame0 || s.frameFrac == 0.0f);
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
        Rows rows;
        levelRows<oneRead> (l, s, twoBanks, q, rows);
        return catmullOfRows (rows, q.t);
    }
    // Both levels of the run on the positions q (the levels share an
    // octave), blended row by row: one interpolation.
    static constexpr bool levelsOnPoints = true;
    template <bool oneRead>
    FENK_AVX2 __attribute__ ((always_inline)) static Vec readLevels (const MainRun& run, const Lanes& s, const Positions& q) noexcept
    {
        Rows rows, upper;
        levelRows<oneRead> (run.levels[0], s, run.twoBanks, q, rows);
        levelRows<oneRead> (run.levels[1], s, run.twoBanks, q, upper);
        const __m256 amount = _mm256_set1_ps (run.blend);
        blendRows (rows, upper, { { amount, amount, amount, amount } });
        return catmullOfRows (rows, q.t);
    }
    FENK_AVX2 static Vec blend (Vec v, Vec v1, float amount) noexcept
    {
        return _mm256_fmadd_ps (_mm256_sub_ps (v1, v), _mm256_set1_ps (amount), v);
    }
    FENK_AVX2 static void store (float* out, Vec v) noexcept { _mm256_storeu_ps (out, v); }
};
} // namespace
} // namespace fenkwave::kernels

FENK_TARGET_BEGIN ("avx2,fma")

#include "engine/FenkWavetableReadChunks.h"

namespace fenkwave::kernels
{
void readMainRunAvx2 (const MainRun& run, const FrameSelection* sel, const double* phases, float* out, int n, bool held) noexcept
{
    const int whole = n & ~7;
    readChunks<Ops, 8> (run, sel, phases, out, whole, held); // 8 runs: a stretch of 64 samples
    if (whole == n)
        return;
    // The last few samples as a run of eight that repeats the last one:
    // every sample gets the value it has in any other run.
    const int left = n - whole;
    double p[8];
    FrameSelection s[8];
    float o[8];
    for (int i = 0; i < 8; ++i)
    {
        const int from = whole + std::min (i, left - 1);
        p[i] = phases[from];
        s[i] = sel[held ? 0 : from];
    }
    readChunks<Ops, 8> (run, s, p, o, 8, held);
    std::copy (o, o + left, out + whole);
}
} // namespace fenkwave::kernels

FENK_TARGET_END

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
