#include "engine/FenkTargetRegion.h"
#include "engine/FenkWavetableReadKernels.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

// Compiled for AVX-512 (F, DQ, BW, VL) only inside the functions marked
// below. AVX-512 brings fused multiply-adds with it: this file is built with
// contraction off (CMakeLists.txt), so that every product and sum rounds on
// its own as in the portable path and the lanes give its bits.
#define FENK_AVX512 __attribute__ ((target ("avx512f,avx512dq,avx512bw,avx512vl")))

namespace fenkwave::kernels
{
namespace
{
// catmullAt's polynomial on sixteen lanes, in its order of operations.
FENK_AVX512 inline __m512 catmull16 (__m512 p0, __m512 p1, __m512 p2, __m512 p3, __m512 t) noexcept
{
    const __m512 half = _mm512_set1_ps (0.5f);
    const __m512 a = _mm512_mul_ps (_mm512_sub_ps (p2, p0), half);
    const __m512 b = _mm512_sub_ps (_mm512_add_ps (_mm512_sub_ps (p0, _mm512_mul_ps (_mm512_set1_ps (2.5f), p1)),
                                                   _mm512_mul_ps (_mm512_set1_ps (2.0f), p2)),
                                    _mm512_mul_ps (half, p3));
    const __m512 c = _mm512_add_ps (_mm512_mul_ps (_mm512_set1_ps (1.5f), _mm512_sub_ps (p1, p2)),
                                    _mm512_mul_ps (half, _mm512_sub_ps (p3, p0)));
    return _mm512_add_ps (p1, _mm512_mul_ps (t, _mm512_add_ps (a, _mm512_mul_ps (t, _mm512_add_ps (b, _mm512_mul_ps (t, c))))));
}

// The selections of sixteen samples, lane by lane.
struct Lanes
{
    __m512i off0, off1;
    __m512 frameFrac, bankFrac;
    __mmask16 oneFrame; // set where the sample reads one frame
    bool anyTwoFrames;
};

// The read positions of sixteen samples on one octave's levels.
struct Positions
{
    __m512i i;   // index of p1, before the wrap
    __m512 t;    // fraction
    __m512i mask;
    bool inside; // every lane's four points lie inside the cycle: no wrap
    // inside: where each sample's four points start (p0), in frame 0 and 1
    alignas (64) int32_t start0[16];
    alignas (64) int32_t start1[16];
};

// Filled in place (a returned copy moves its index rows through memory).
FENK_AVX512 __attribute__ ((always_inline)) inline void positionsOf (Positions& q, const MainLevel& l, const Lanes& s,
                                                                     const double* phases) noexcept
{
    const __m512d scale = _mm512_set1_pd (l.scale);
    const __m512d dLo = _mm512_mul_pd (_mm512_loadu_pd (phases), scale);
    const __m512d dHi = _mm512_mul_pd (_mm512_loadu_pd (phases + 8), scale);
    const __m512d fLo = _mm512_roundscale_pd (dLo, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512d fHi = _mm512_roundscale_pd (dHi, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    q.i = _mm512_inserti64x4 (_mm512_castsi256_si512 (_mm512_cvttpd_epi32 (fLo)), _mm512_cvttpd_epi32 (fHi), 1);
    q.t = _mm512_insertf32x8 (_mm512_castps256_ps512 (_mm512_cvtpd_ps (_mm512_sub_pd (dLo, fLo))),
                              _mm512_cvtpd_ps (_mm512_sub_pd (dHi, fHi)), 1);
    q.mask = _mm512_set1_epi32 (l.mask);
    // Inside: 1 <= i <= mask - 2.
    const __mmask16 outside = _mm512_cmplt_epi32_mask (q.i, _mm512_set1_epi32 (1))
                            | _mm512_cmpgt_epi32_mask (q.i, _mm512_set1_epi32 (l.mask - 2));
    q.inside = outside == 0;
    if (q.inside)
    {
        const __m512i first = _mm512_sub_epi32 (q.i, _mm512_set1_epi32 (1));
        _mm512_store_si512 ((__m512i*) q.start0, _mm512_add_epi32 (s.off0, first));
        if (s.anyTwoFrames)
            _mm512_store_si512 ((__m512i*) q.start1, _mm512_add_epi32 (s.off1, first));
    }
}

// Four floats at x + a, x + b, x + c and x + d in the four 128-bit quarters
// (each quarter inserted from memory into the full register: one step less
// than pairing halves first).
FENK_AVX512 inline __m512 loadQuarters (const float* x, int32_t a, int32_t b, int32_t c, int32_t d) noexcept
{
    __m512 r = _mm512_zextps128_ps512 (_mm_loadu_ps (x + a));
    r = _mm512_insertf32x4 (r, _mm_loadu_ps (x + b), 1);
    r = _mm512_insertf32x4 (r, _mm_loadu_ps (x + c), 2);
    return _mm512_insertf32x4 (r, _mm_loadu_ps (x + d), 3);
}

// The four points of sixteen samples, each four in a row from x + start[j]:
// one unaligned load of four floats per sample, transposed into lanes
// (quarter h of row r holds sample 4h + r; the in-quarter transpose puts
// sample 4h + j in lane 4h + j).
FENK_AVX512 __attribute__ ((always_inline)) inline void pointsAt (const float* x, const int32_t* start, __m512 (&p)[4]) noexcept
{
    const __m512 r0 = loadQuarters (x, start[0], start[4], start[8], start[12]);
    const __m512 r1 = loadQuarters (x, start[1], start[5], start[9], start[13]);
    const __m512 r2 = loadQuarters (x, start[2], start[6], start[10], start[14]);
    const __m512 r3 = loadQuarters (x, start[3], start[7], start[11], start[15]);
    const __m512 t0 = _mm512_unpacklo_ps (r0, r1), t1 = _mm512_unpacklo_ps (r2, r3);
    const __m512 t2 = _mm512_unpackhi_ps (r0, r1), t3 = _mm512_unpackhi_ps (r2, r3);
    p[0] = _mm512_shuffle_ps (t0, t1, 0x44);
    p[1] = _mm512_shuffle_ps (t0, t1, 0xee);
    p[2] = _mm512_shuffle_ps (t2, t3, 0x44);
    p[3] = _mm512_shuffle_ps (t2, t3, 0xee);
}

// Four points of each sample at x + offset (start: the inside starts of that
// offset), read as pointsAt does; a run across the cycle's wrap (a few in a
// cycle) out of line.
FENK_AVX512 __attribute__ ((noinline)) __m512 catmullWrapped16 (const float* x, __m512i offset, __m512i i, __m512i mask, __m512 t) noexcept
{
    // Most lanes of a run across the wrap still read inside the cycle: all
    // read four in a row from a start kept inside, then the lanes whose
    // points wrap take theirs one by one.
    const __m512i one = _mm512_set1_epi32 (1);
    const __mmask16 wraps = _mm512_cmplt_epi32_mask (i, one) | _mm512_cmpgt_epi32_mask (i, _mm512_sub_epi32 (mask, _mm512_set1_epi32 (2)));
    alignas (64) int32_t start[16], at[16], off[16];
    const __m512i kept = _mm512_min_epi32 (_mm512_max_epi32 (_mm512_sub_epi32 (i, one), _mm512_setzero_si512()),
                                           _mm512_sub_epi32 (mask, _mm512_set1_epi32 (3)));
    _mm512_store_si512 ((__m512i*) start, _mm512_add_epi32 (offset, kept));
    _mm512_store_si512 ((__m512i*) at, i);
    _mm512_store_si512 ((__m512i*) off, offset);
    __m512 p[4];
    pointsAt (x, start, p);
    const auto m = (uint32_t) _mm_cvtsi128_si32 (_mm512_castsi512_si128 (mask));
    for (unsigned left = wraps; left != 0; left &= left - 1)
    {
        const int lane = __builtin_ctz (left);
        const float* f = x + off[lane];
        for (int k = 0; k < 4; ++k)
            p[k] = _mm512_mask_broadcastss_ps (p[k], (__mmask16) (1u << lane),
                                               _mm_set_ss (f[((uint32_t) at[lane] - 1u + (uint32_t) k) & m])); // wraps as the lanes do
    }
    return catmull16 (p[0], p[1], p[2], p[3], t);
}

FENK_AVX512 __attribute__ ((always_inline)) inline __m512 catmullRead16 (const float* x, __m512i offset, const int32_t* start,
                                                                         const Positions& q) noexcept
{
    if (! q.inside)
        return catmullWrapped16 (x, offset, q.i, q.mask, q.t);
    __m512 p[4];
    pointsAt (x, start, p);
    return catmull16 (p[0], p[1], p[2], p[3], q.t);
}

// One bank: the sample's frame 0, blended toward frame 1 where it reads two.
// oneRead: every lane reads one frame of one bank.
template <bool oneRead>
FENK_AVX512 __attribute__ ((always_inline)) inline __m512 readBank16 (const float* f, const Lanes& s, const Positions& q) noexcept
{
    const __m512 y0 = catmullRead16 (f, s.off0, q.start0, q);
    if (oneRead || ! s.anyTwoFrames)
        return y0;
    const __m512 y1 = catmullRead16 (f, s.off1, q.start1, q);
    const __m512 y = _mm512_add_ps (y0, _mm512_mul_ps (_mm512_sub_ps (y1, y0), s.frameFrac));
    return _mm512_mask_blend_ps (s.oneFrame, y, y0);
}

template <bool oneRead>
FENK_AVX512 __attribute__ ((always_inline)) inline __m512 readLevel16 (const MainLevel& l, const Lanes& s, bool twoBanks, const Positions& q) noexcept
{
    const __m512 r0 = readBank16<oneRead> (l.frames[0], s, q);
    if (oneRead || ! twoBanks)
        return r0;
    const __m512 r1 = readBank16<oneRead> (l.frames[1], s, q);
    return _mm512_add_ps (r0, _mm512_mul_ps (_mm512_sub_ps (r1, r0), s.bankFrac));
}

// The sixteen selections (24 bytes each) are six vectors of 32-bit fields;
// a field's sixteen values lie 6 apart across them, and each comes out of
// the pair of vectors that holds it by a permute (a gather per field waits
// far longer).
static_assert (sizeof (FrameSelection) == 6 * sizeof (int32_t), "six 32-bit fields");
// Lanes whose field `field` lies at or past entry `from` of the 96.
constexpr __mmask16 fieldsPast (int field, int from) noexcept
{
    unsigned bits = 0;
    for (int lane = 0; lane < 16; ++lane)
        bits |= (6 * lane + field >= from ? 1u : 0u) << lane;
    return (__mmask16) bits;
}

template <int field>
FENK_AVX512 __attribute__ ((always_inline)) inline __m512i fieldOf (const __m512i (&v)[6]) noexcept
{
    const __m512i at = _mm512_add_epi32 (_mm512_mullo_epi32 (_mm512_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                                             _mm512_set1_epi32 (6)),
                                         _mm512_set1_epi32 (field));
    __m512i r = _mm512_permutex2var_epi32 (v[0], at, v[1]); // an entry is read mod 32
    r = _mm512_mask_blend_epi32 (fieldsPast (field, 32), r, _mm512_permutex2var_epi32 (v[2], at, v[3]));
    return _mm512_mask_blend_epi32 (fieldsPast (field, 64), r, _mm512_permutex2var_epi32 (v[4], at, v[5]));
}

FENK_AVX512 inline Lanes lanesOf (const FrameSelection* sel) noexcept
{
    const auto* base = reinterpret_cast<const int32_t*> (sel);
    const __m512i v[6] = { _mm512_loadu_si512 (base), _mm512_loadu_si512 (base + 16), _mm512_loadu_si512 (base + 32),
                           _mm512_loadu_si512 (base + 48), _mm512_loadu_si512 (base + 64), _mm512_loadu_si512 (base + 80) };
    const __m512i frame0 = fieldOf<0> (v);
    const __m512i frame1 = fieldOf<1> (v);
    Lanes lanes;
    lanes.frameFrac = _mm512_castsi512_ps (fieldOf<2> (v));
    lanes.bankFrac = _mm512_castsi512_ps (fieldOf<5> (v));
    const __m512i frameSize = _mm512_set1_epi32 ((int32_t) fenktable::frameSize);
    lanes.off0 = _mm512_mullo_epi32 (frame0, frameSize);
    lanes.off1 = _mm512_mullo_epi32 (frame1, frameSize);
    lanes.oneFrame = _mm512_cmpeq_epi32_mask (frame0, frame1)
                   | _mm512_cmp_ps_mask (lanes.frameFrac, _mm512_setzero_ps(), _CMP_EQ_OQ);
    lanes.anyTwoFrames = lanes.oneFrame != 0xffff;
    return lanes;
}

// Every lane with the selection s.
FENK_AVX512 inline Lanes heldLanes (const FrameSelection& s) noexcept
{
    Lanes lanes;
    lanes.off0 = _mm512_set1_epi32 (s.frame0 * (int32_t) fenktable::frameSize);
    lanes.off1 = _mm512_set1_epi32 (s.frame1 * (int32_t) fenktable::frameSize);
    lanes.frameFrac = _mm512_set1_ps (s.frameFrac);
    lanes.bankFrac = _mm512_set1_ps (s.bankFrac);
    const bool oneFrame = s.frame1 == s.frame0 || s.frameFrac == 0.0f;
    lanes.oneFrame = oneFrame ? (__mmask16) 0xffff : (__mmask16) 0;
    lanes.anyTwoFrames = ! oneFrame;
    return lanes;
}

// What the stretch loop (FenkWavetableReadChunks.h) needs of this width.
struct Ops
{
    using Vec = __m512;
    using Lanes = kernels::Lanes;
    using Positions = kernels::Positions;
    static constexpr int width = 16;
    FENK_AVX512 static Lanes heldLanes (const FrameSelection& s) noexcept { return kernels::heldLanes (s); }
    FENK_AVX512 static Lanes lanesOf (const FrameSelection* sel) noexcept { return kernels::lanesOf (sel); }
    static bool twoFrames (const Lanes& s) noexcept { return s.anyTwoFrames; }
    FENK_AVX512 static void positionsOf (Positions& q, const MainLevel& l, const Lanes& s, const double* phases) noexcept
    {
        kernels::positionsOf (q, l, s, phases);
    }
    template <bool oneRead>
    FENK_AVX512 static Vec readLevel (const MainLevel& l, const Lanes& s, bool twoBanks, const Positions& q) noexcept
    {
        return readLevel16<oneRead> (l, s, twoBanks, q);
    }
    FENK_AVX512 static Vec blend (Vec v, Vec v1, float amount) noexcept { return _mm512_add_ps (v, _mm512_mul_ps (_mm512_sub_ps (v1, v), _mm512_set1_ps (amount))); }
    FENK_AVX512 static void store (float* out, Vec v) noexcept { _mm512_storeu_ps (out, v); }
};
} // namespace
} // namespace fenkwave::kernels

FENK_TARGET_BEGIN ("avx512f,avx512dq,avx512bw,avx512vl")

#include "engine/FenkWavetableReadChunks.h"

namespace fenkwave::kernels
{
void readMainRunAvx512 (const MainRun& run, const FrameSelection* sel, const double* phases, float* out, int n, bool held) noexcept
{
    readChunks<Ops, 4> (run, sel, phases, out, n, held); // 4 runs: a stretch of 64 samples
}
} // namespace fenkwave::kernels

FENK_TARGET_END

#else

namespace fenkwave::kernels
{
// Never called: fenkcpu::useAvx512() is false on other processors.
void readMainRunAvx512 (const MainRun& run, const FrameSelection* sel, const double* phases, float* out, int n, bool) noexcept
{
    for (int k = 0; k < n; ++k)
        out[k] = readMainSample (run, sel[k], phases[k]);
}
} // namespace fenkwave::kernels

#endif
