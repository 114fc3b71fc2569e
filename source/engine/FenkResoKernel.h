// The RESO lane block's sample, included by FenkResoWide.cpp once per
// instruction set inside that set's namespace and target pragma (so no
// include guard), each copy with internal linkage. Plain loops across the
// lanes that the compiler vectorises and the modes over one vector of
// lanes, built without contraction (-ffp-contract=off): each lane computes
// FenkResoBank::process's expressions in its order, its modes summed in four
// sums by mode number modulo 4 as process's SSE2 loop sums them, except the
// held samples' modes where the build has FMA (resoFusedHeldModes). Needs FenkResoBlock.h,
// <algorithm>, <cfloat>, <cmath> and <cstring> included before the pragma.
// resoGroup (the lanes of one pass of the mode loop: one vector of the
// build) and resoFused (whether it has FMA, with its resoFms) are defined by
// the including namespace.
namespace
{
static_assert (fenkfilter::resoLaneGroup % resoGroup == 0, "a lane group is whole passes");

inline float finiteOrZero (float v) noexcept
{
    return std::fabs (v) <= FLT_MAX ? v : 0.0f;
}

inline void clearLaneStates (fenkfilter::ResoBlock& b, int k, int from) noexcept
{
    for (int n = std::max (from, 0); n < b.modes; ++n)
        b.s1[n][k] = b.s2[n][k] = 0.0f;
}

// process's steps up to the modes: the silent pass, the ramp and the
// processed counts. Returns (in bits) whether some lane ramps (1), whether
// some lane's count dropped (2) and whether some lane's bank is BUZZ (4).
inline int resoPrelude (fenkfilter::ResoBlock& b) noexcept
{
    // (the rows through restrict pointers and the lane count in a local, so
    // that the loop vectorises: the rows' stores cannot change either)
    const int lanes = b.padded;
    const float* __restrict xRow = b.x;
    const float* __restrict rampStep = b.rampStep;
    const int32_t* __restrict striking = b.striking;
    const int32_t* __restrict rampCount = b.rampCount;
    const int32_t* __restrict active = b.active;
    const int32_t* __restrict rounded = b.rounded;
    int32_t* __restrict silent = b.silent;
    int32_t* __restrict rampCounter = b.rampCounter;
    int32_t* __restrict activeModes = b.activeModes;
    int32_t* __restrict count = b.count;
    int32_t* __restrict dropFrom = b.dropFrom;
    int32_t* __restrict quietRow = b.quiet;
    int32_t* __restrict input = b.input;
    int32_t* __restrict struck = b.struck;
    float* __restrict dRow = b.d;
    float* __restrict in = b.in;
    float* __restrict e = b.e;
    const int32_t* __restrict buzzRow = b.buzz;
    int32_t ramps = 0, drops = 0, buzzes = 0;
    for (int k = 0; k < lanes; ++k)
    {
        // Every load first and the conditions as bit operations: no branch
        // in the loop.
        const float raw = xRow[k], step = rampStep[k];
        const int32_t wasSilent = silent[k], strikes = striking[k], ramped = rampCounter[k];
        const int32_t rampModes = rampCount[k], activeNow = active[k], roundedNow = rounded[k], before = activeModes[k];
        const float x = finiteOrZero (raw);
        const int32_t present = std::fabs (x) >= 1.0e-9f ? 1 : 0;
        const int32_t quiet = (wasSilent != 0 ? 1 : 0) & (strikes == 0 ? 1 : 0) & (present ^ 1);
        int32_t counter = quiet != 0 ? 0 : ramped;
        const int32_t down = counter > 0 ? 1 : 0;
        counter -= down;
        // (a counter that was 0 stays 0: d is 0 then, as process leaves it)
        const float d = (float) counter * step;
        const int32_t live = counter > 0 ? rampModes : activeNow;
        const int32_t drop = ((quiet ^ 1) & (live < before ? 1 : 0)) != 0 ? live : -1;
        count[k] = counter > 0 ? rampModes : roundedNow;
        activeModes[k] = quiet != 0 ? before : live;
        silent[k] = quiet != 0 ? wasSilent : 0;
        rampCounter[k] = counter;
        dropFrom[k] = drop;
        quietRow[k] = quiet;
        input[k] = present;
        struck[k] = strikes;
        dRow[k] = d;
        in[k] = quiet != 0 ? 0.0f : x;
        e[k] = 0.0f;
    }
    // (apart, so that the loop above vectorises)
    for (int k = 0; k < lanes; ++k)
    {
        ramps |= dRow[k] > 0.0f ? 1 : 0;
        drops |= dropFrom[k] >= 0 ? 1 : 0;
        buzzes |= buzzRow[k];
    }
    return (ramps != 0 ? 1 : 0) | (drops != 0 ? 2 : 0) | (buzzes != 0 ? 4 : 0);
}

// The strikes running into this sample, lane by lane (their noise and
// window are each channel's own).
inline void resoStrikes (fenkfilter::ResoBlock& b) noexcept
{
    constexpr double pi = 3.14159265358979323846;
    for (int k = 0; k < b.lanes; ++k)
    {
        FenkResoChannel* const channel = b.lane[k].channel;
        if (b.striking[k] == 0 || channel == nullptr)
            continue;
        FenkResoChannel& c = *channel;
        c.noiseSeed = c.noiseSeed * 1664525u + 1013904223u;
        const float white = (float) (int32_t) c.noiseSeed * (1.0f / 2147483648.0f);
        c.noise += (white - c.noise) * c.noiseColour;
        const float n = (float) c.strikeLength;
        const float window = 1.0f - std::cos (((float) c.strikePosition + 0.5f) * (float) (2.0 * pi) / n);
        b.e[k] = window * c.strikeAmplitude / n * (c.noiseScale * c.noise + 1.0f);
        ++c.strikePosition;
        if (! (c.strikePosition < c.strikeLength && c.strikeAmplitude > 0.0f))
        {
            b.striking[k] = 0;
            --b.strikes;
        }
    }
}

// One pass's lanes as one value of the build's vectors (GCC's and Clang's
// vector extension: element-wise arithmetic, each lane's own IEEE operations,
// no contraction in this file). Written out rather than left to the
// vectoriser: left alone, it versioned the mode loop for aliasing and
// peeled it into a function whose build took many minutes. (A vector wider
// than the build's registers may not pass by value: the baseline's group is
// one SSE2 vector.)
typedef float ResoLanes __attribute__ ((vector_size (resoGroup * sizeof (float))));

inline void loadLanes (ResoLanes& v, const float* p) noexcept
{
    std::memcpy (&v, p, sizeof (ResoLanes));
}

inline void storeLanes (float* p, const ResoLanes& v) noexcept
{
    std::memcpy (p, &v, sizeof (ResoLanes));
}

// 2 x a - b, rounded once: a doubling is exact, so a fused multiply-add
// (where the build has FMA: resoFused and its resoFms, defined by the
// including namespace) gives the same bits as a + a - b in one operation.
// Without FMA the doubling is a multiplication, the same bits as a + a: the
// mode loop then has as many multiplications as additions, which processors
// with separate pipes for each (AMD's) run side by side.
template <class V>
inline V twiceLess (const V& a, const V& b) noexcept
{
    if constexpr (resoFused)
        return resoFms (V {} + 2.0f, a, b);
    else
        return a * 2.0f - b;
}

// Mode n's target coefficients and output gain of the pass from lane k0.
inline void loadTargets (const fenkfilter::ResoBlock& b, int n, int k0, ResoLanes& c1, ResoLanes& c2, ResoLanes& c3,
                         ResoLanes& out) noexcept
{
    loadLanes (c1, b.a1[n] + k0);
    loadLanes (c2, b.a2[n] + k0);
    loadLanes (c3, b.a3[n] + k0);
    loadLanes (out, b.gain[n] + k0);
}

// One pass's input to the modes: the input, the strike and the ramp fraction.
struct ResoPassInput
{
    ResoLanes in, e, d;
};

// One mode of a pass's lanes, into that mode's sum (mode number modulo 4):
// each lane computes process's expressions in its order.
template <bool ramp, bool strike>
inline void resoMode (fenkfilter::ResoBlock& b, int n, int k0, const ResoPassInput& p, ResoLanes& acc) noexcept
{
    ResoLanes c1, c2, c3, out, a, c;
    loadTargets (b, n, k0, c1, c2, c3, out);
    if constexpr (ramp)
    {
        ResoLanes d1, d2, d3, dGain;
        loadLanes (d1, b.da1[n] + k0);
        loadLanes (d2, b.da2[n] + k0);
        loadLanes (d3, b.da3[n] + k0);
        loadLanes (dGain, b.dGain[n] + k0);
        c1 = c1 - p.d * d1;
        c2 = c2 - p.d * d2;
        c3 = c3 - p.d * d3;
        out = out - p.d * dGain;
    }
    ResoLanes in = p.in;
    if constexpr (strike)
    {
        ResoLanes strikeGain;
        loadLanes (strikeGain, b.strikeGain[n] + k0);
        in = p.in + p.e * strikeGain;
    }
    loadLanes (a, b.s1[n] + k0);
    loadLanes (c, b.s2[n] + k0);
    const ResoLanes v = in - c;
    const ResoLanes band = c2 * v + c1 * a;
    const ResoLanes low = c3 * v + c2 * a + c;
    storeLanes (b.s1[n] + k0, twiceLess (band, a));
    storeLanes (b.s2[n] + k0, twiceLess (low, c));
    acc = acc + band * out;
}

// Every lane's modes (up to the block's mode rows: a lane's rows past its
// own count hold zeros and zero states, which stay zero and add nothing).
template <bool ramp, bool strike>
inline void resoModes (fenkfilter::ResoBlock& b) noexcept
{
    const int lanes = b.padded, modes = b.modes;
    for (int k0 = 0; k0 < lanes; k0 += resoGroup)
    {
        ResoPassInput p;
        loadLanes (p.in, b.in + k0);
        loadLanes (p.e, b.e + k0);
        loadLanes (p.d, b.d + k0);
        ResoLanes acc0 {}, acc1 {}, acc2 {}, acc3 {};
        for (int n = 0; n + 3 < modes; n += 4)
        {
            resoMode<ramp, strike> (b, n, k0, p, acc0);
            resoMode<ramp, strike> (b, n + 1, k0, p, acc1);
            resoMode<ramp, strike> (b, n + 2, k0, p, acc2);
            resoMode<ramp, strike> (b, n + 3, k0, p, acc3);
        }
        storeLanes (b.sum + k0, (acc0 + acc1) + (acc2 + acc3));
    }
}

// process's steps after the modes: the silence check's counter, the
// saturation, BUZZ's fold and DC blocker, the mix and filter 1's weight.
// Returns (in bits) whether some lane's sum was not finite (1) and whether
// some lane's silence check is due (2). Without a BUZZ lane (anyBuzz false)
// the fold and DC blocker, which would leave every lane as it is, are left out.
// The rows one sample's finish reads and writes (the block's own for a
// single sample, a span's row for a held one).
struct ResoFinishRows
{
    const float* sum;
    const float* x;
    const int32_t* quiet;
    const int32_t* struck;
    const int32_t* input;
    float* wet;
    float* y;
    float weight;
};

template <bool anyBuzz>
inline int resoFinishRows (fenkfilter::ResoBlock& b, const ResoFinishRows& r) noexcept
{
    int32_t bad = 0, checks = 0;
    const float weight = r.weight;
    const int lanes = b.padded;
    const float* __restrict sumRow = r.sum;
    const float* __restrict xRow = r.x;
    const float* __restrict bankMix = b.bankMix;
    const int32_t* __restrict quietRow = r.quiet;
    const int32_t* __restrict struck = r.struck;
    const int32_t* __restrict input = r.input;
    const int32_t* __restrict buzzRow = b.buzz;
    int32_t* __restrict checkCounter = b.checkCounter;
    int32_t* __restrict checkRow = b.check;
    float* __restrict buzzZ = b.buzzZ;
    float* __restrict buzzY = b.buzzY;
    float* __restrict mix = b.mix;
    float* __restrict wet = r.wet;
    float* __restrict yRow = r.y;
    for (int k = 0; k < lanes; ++k)
    {
        const float raw = sumRow[k], x = xRow[k], zBefore = buzzZ[k], yBefore = buzzY[k], mixBefore = mix[k];
        const float mixTarget = bankMix[k];
        const int32_t quietNow = quietRow[k], struckNow = struck[k], present = input[k], buzzOn = buzzRow[k];
        const int32_t counted = checkCounter[k];
        const bool finite = std::fabs (raw) <= FLT_MAX;
        const float sum = finite ? raw : 0.0f;
        const bool quiet = quietNow != 0;
        int32_t counter = quiet ? counted : counted + 1;
        const int32_t due = (quietNow ^ 1) & (counter >= 64 ? 1 : 0);
        counter = due != 0 ? 0 : counter;
        const int32_t check = due & (struckNow == 0 ? 1 : 0) & (present == 0 ? 1 : 0);
        checkCounter[k] = counter;
        checkRow[k] = check;

        float u = std::clamp (sum, -9.0f, 9.0f) * (1.0f / 3.0f);
        u = u * (u * u + 27.0f) / (9.0f * u * u + 27.0f);
        float y = 3.0f * std::clamp (u, -1.0f, 1.0f);

        if constexpr (anyBuzz)
        {
            const float v = std::max (y - 0.2f, 0.0f);
            const float z = v / (3.0f * v + 1.0f) + (y - v);
            const float blocked = z - zBefore + 0.995f * yBefore;
            const bool buzz = ((buzzOn != 0 ? 1 : 0) & (quietNow ^ 1)) != 0;
            buzzZ[k] = buzz ? z : zBefore;
            buzzY[k] = buzz ? blocked : yBefore;
            y = buzz ? blocked : y;
        }

        const float m = mixBefore + (mixTarget - mixBefore) * 0.01f;
        mix[k] = m;
        const float dry = finiteOrZero (x);
        const float out = quiet ? (1.0f - m) * dry : dry + (y - dry) * m;
        wet[k] = out;
        yRow[k] = x + (out - x) * weight;
    }
    for (int k = 0; k < lanes; ++k)
    {
        bad |= std::fabs (sumRow[k]) <= FLT_MAX ? 0 : 1;
        checks |= checkRow[k];
    }
    return (bad != 0 ? 1 : 0) | (checks != 0 ? 2 : 0);
}

template <bool anyBuzz>
inline int resoFinish (fenkfilter::ResoBlock& b) noexcept
{
    return resoFinishRows<anyBuzz> (b, { b.sum, b.x, b.quiet, b.struck, b.input, b.wet, b.y, b.weight });
}

// A lane whose sum overflowed starts over; a lane ringing out below
// -140 dB goes silent (the sum of its states against its target gains).
inline void resoFixUps (fenkfilter::ResoBlock& b, int flags) noexcept
{
    for (int k = 0; k < b.lanes; ++k)
    {
        if ((flags & 1) != 0 && ! (std::fabs (b.sum[k]) <= FLT_MAX))
            clearLaneStates (b, k, 0);
        if ((flags & 2) != 0 && b.check[k] != 0)
        {
            float energy = 0.0f;
            for (int n = 0; n < std::min ((int) b.count[k], b.modes); ++n)
                energy += (std::abs (b.s1[n][k]) + std::abs (b.s2[n][k])) * std::abs (b.gain[n][k]);
            if (energy < 1.0e-7f)
            {
                clearLaneStates (b, k, 0);
                b.silent[k] = 1;
            }
        }
    }
}

inline void resoSample (fenkfilter::ResoBlock& b) noexcept
{
    const int prelude = resoPrelude (b);
    if ((prelude & 2) != 0)
        for (int k = 0; k < b.lanes; ++k)
            if (b.dropFrom[k] >= 0)
                clearLaneStates (b, k, b.dropFrom[k]);
    const bool strike = b.strikes > 0;
    if (strike)
        resoStrikes (b);
    const bool ramp = (prelude & 1) != 0;
    if (ramp)
        strike ? resoModes<true, true> (b) : resoModes<true, false> (b);
    else
        strike ? resoModes<false, true> (b) : resoModes<false, false> (b);
    const int finish = (prelude & 4) != 0 ? resoFinish<true> (b) : resoFinish<false> (b);
    if (finish != 0)
        resoFixUps (b, finish);
}

// Held samples: while no lane ramps (its ramp counter 0), strikes or has
// modes to drop (its last processed count no more than its active one),
// each sample is the silent pass, the modes at the targets and the finish,
// and a lane's silence check can end only the run of samples it allows
// (resoHeldLength). The modes then run a span of samples per load and store
// of their states.

// The held samples that can run from here (0: the next one is not held),
// at most `most`.
inline int resoHeldLength (const fenkfilter::ResoBlock& b, int most) noexcept
{
    if (b.strikes > 0)
        return 0;
    const int lanes = b.padded;
    const int32_t* __restrict rampCounter = b.rampCounter;
    const int32_t* __restrict activeModes = b.activeModes;
    const int32_t* __restrict active = b.active;
    const int32_t* __restrict checkCounter = b.checkCounter;
    int32_t moving = 0, counted = 0;
    for (int k = 0; k < lanes; ++k)
    {
        moving |= (rampCounter[k] != 0 ? 1 : 0) | (activeModes[k] > active[k] ? 1 : 0);
        counted = std::max (counted, checkCounter[k]);
    }
    // A lane's check comes due once its counter reaches 64: at the span's
    // last sample at the earliest.
    return moving != 0 ? 0 : std::min (most, 64 - counted);
}

// The silent pass of samples from .. from + length: each one's input to
// the modes, whether it is quiet and whether its input is not silence.
inline void resoHeldInputs (fenkfilter::ResoBlock& b, int from, int length) noexcept
{
    // (the lanes in whole passes, so that the loops vectorise without a
    // masked remainder)
    const int lanes = b.padded;
    int32_t* __restrict silent = b.silent;
    alignas (64) int32_t sounding[fenkfilter::resoLanes] {};
    for (int t = from; t < from + length; ++t)
    {
        const float* __restrict xRow = b.spanX[t];
        float* __restrict in = b.spanIn[t];
        int32_t* __restrict quietRow = b.spanQuiet[t];
        int32_t* __restrict input = b.spanInput[t];
        for (int k0 = 0; k0 < lanes; k0 += resoGroup)
            for (int k = k0; k < k0 + resoGroup; ++k)
            {
                const float x = finiteOrZero (xRow[k]);
                const int32_t present = std::fabs (x) >= 1.0e-9f ? 1 : 0;
                // (silent is 0 or 1: a quiet sample leaves it 1)
                const int32_t quiet = silent[k] & (present ^ 1);
                silent[k] = quiet;
                sounding[k] |= quiet ^ 1;
                quietRow[k] = quiet;
                input[k] = present;
                in[k] = quiet != 0 ? 0.0f : x;
            }
    }
    // A lane that sounded took its active count (no drop: see resoHeldLength).
    int32_t* __restrict activeModes = b.activeModes;
    const int32_t* __restrict active = b.active;
    for (int k0 = 0; k0 < lanes; k0 += resoGroup)
        for (int k = k0; k < k0 + resoGroup; ++k)
            activeModes[k] = sounding[k] != 0 ? active[k] : activeModes[k];
}

// The held modes where the build has FMA (resoFusedHeldModes): each mode's
// step with the doublings folded into its coefficients,
//     a' = 2 c2 v + (2 c1 - 1) a,   c' = 2 c3 v + 2 c2 a + c,   v = in - c,
// its band (a' + a) / 2 into the sum, every product fused with its sum and
// each four modes' sum added to one sum. Five multiply-type operations and
// two additions a mode (and half an addition for the sums) instead of
// process's five products, two doublings and five additions; not process's bits but within resoHeldTolerance of them
// (FenkResoBlock.h). The coefficients' doublings are exact, and so is
// 2 c1 - 1 (c1 lies in 0.5 .. 1 for every audible mode).
struct ResoFusedMode
{
    ResoLanes p, q, r, h; // 2 c1 - 1, 2 c2, 2 c3, half the output gain
};

template <class V>
inline ResoFusedMode resoFusedCoefficients (const V& c1, const V& c2, const V& c3, const V& out) noexcept
{
    return { resoFma (c1, V {} + 2.0f, V {} - 1.0f), c2 + c2, c3 + c3, out * 0.5f };
}

// Four modes' step; returns their sum, in pairs (the sum mode after mode
// would chain four fused operations a sample).
template <class V>
inline V resoFusedQuad (const ResoFusedMode* m, const V& in, V* a, V* c) noexcept
{
    V band[4];
    for (int i = 0; i < 4; ++i)
    {
        const V v = in - c[i];
        const V next = resoFma (m[i].q, v, m[i].p * a[i]);
        c[i] = resoFma (m[i].r, v, resoFma (m[i].q, a[i], c[i]));
        band[i] = next + a[i];
        a[i] = next;
    }
    return resoFma (m[1].h, band[1], m[0].h * band[0]) + resoFma (m[3].h, band[3], m[2].h * band[2]);
}

template <class V>
inline void resoFusedHeldModes (fenkfilter::ResoBlock& b, int from, int length) noexcept
{
    const int lanes = b.padded, modes = b.modes;
    for (int k0 = 0; k0 < lanes; k0 += resoGroup)
    {
        V acc[fenkfilter::resoSpan];
        for (int t = 0; t < length; ++t)
            acc[t] = V {};
        for (int n = 0; n + 3 < modes; n += 4)
        {
            V a[4], c[4];
            ResoFusedMode m[4];
            for (int i = 0; i < 4; ++i)
            {
                V c1, c2, c3, out;
                loadTargets (b, n + i, k0, c1, c2, c3, out);
                m[i] = resoFusedCoefficients (c1, c2, c3, out);
                loadLanes (a[i], b.s1[n + i] + k0);
                loadLanes (c[i], b.s2[n + i] + k0);
            }
            for (int t = 0; t < length; ++t)
            {
                V in;
                loadLanes (in, b.spanIn[from + t] + k0);
                acc[t] = acc[t] + resoFusedQuad (m, in, a, c);
            }
            for (int i = 0; i < 4; ++i)
            {
                storeLanes (b.s1[n + i] + k0, a[i]);
                storeLanes (b.s2[n + i] + k0, c[i]);
            }
        }
        for (int t = 0; t < length; ++t)
            storeLanes (b.spanSum[from + t] + k0, acc[t]);
    }
}

// The modes of held samples from .. from + length, four modes of one pass of
// lanes at a time with their states held through the samples; each sample's
// four sums (mode number modulo 4) as resoModes sums them (or, where the
// build has FMA, resoFusedHeldModes).
template <bool fused = resoFused>
inline void resoHeldModes (fenkfilter::ResoBlock& b, int from, int length) noexcept
{
    if constexpr (fused)
    {
        resoFusedHeldModes<ResoLanes> (b, from, length);
        return;
    }
    const int lanes = b.padded, modes = b.modes;
    for (int k0 = 0; k0 < lanes; k0 += resoGroup)
    {
        ResoLanes acc[fenkfilter::resoSpan][4];
        for (int t = 0; t < length; ++t)
            acc[t][0] = acc[t][1] = acc[t][2] = acc[t][3] = ResoLanes {};
        for (int n = 0; n + 3 < modes; n += 4)
        {
            ResoLanes a[4], c[4];
            for (int i = 0; i < 4; ++i)
            {
                loadLanes (a[i], b.s1[n + i] + k0);
                loadLanes (c[i], b.s2[n + i] + k0);
            }
            for (int t = 0; t < length; ++t)
            {
                ResoLanes in;
                loadLanes (in, b.spanIn[from + t] + k0);
                for (int i = 0; i < 4; ++i)
                {
                    ResoLanes c1, c2, c3, out;
                    loadTargets (b, n + i, k0, c1, c2, c3, out);
                    const ResoLanes v = in - c[i];
                    const ResoLanes band = c2 * v + c1 * a[i];
                    const ResoLanes low = c3 * v + c2 * a[i] + c[i];
                    a[i] = twiceLess (band, a[i]);
                    c[i] = twiceLess (low, c[i]);
                    acc[t][i] = acc[t][i] + band * out;
                }
            }
            for (int i = 0; i < 4; ++i)
            {
                storeLanes (b.s1[n + i] + k0, a[i]);
                storeLanes (b.s2[n + i] + k0, c[i]);
            }
        }
        for (int t = 0; t < length; ++t)
            storeLanes (b.spanSum[from + t] + k0, (acc[t][0] + acc[t][1]) + (acc[t][2] + acc[t][3]));
    }
}

// Lane k's modes again from the sample after `from` (whose sum was not
// finite: its states start over there) to from + length, one lane in the
// same operations as a pass's lanes.
template <bool fused = resoFused>
inline void resoHeldRestart (fenkfilter::ResoBlock& b, int k, int from, int end) noexcept
{
    clearLaneStates (b, k, 0);
    for (int t = from + 1; t < end; ++t)
    {
        const float in = b.spanIn[t][k];
        if constexpr (fused)
        {
            // (the lane in every element of the vectors: the same operations)
            ResoLanes sum {};
            for (int n = 0; n + 3 < b.modes; n += 4)
            {
                ResoFusedMode m[4];
                ResoLanes a[4], c[4];
                for (int i = 0; i < 4; ++i)
                {
                    m[i] = resoFusedCoefficients (ResoLanes {} + b.a1[n + i][k], ResoLanes {} + b.a2[n + i][k],
                                                  ResoLanes {} + b.a3[n + i][k], ResoLanes {} + b.gain[n + i][k]);
                    a[i] = ResoLanes {} + b.s1[n + i][k];
                    c[i] = ResoLanes {} + b.s2[n + i][k];
                }
                sum = sum + resoFusedQuad (m, ResoLanes {} + in, a, c);
                for (int i = 0; i < 4; ++i)
                {
                    b.s1[n + i][k] = a[i][0];
                    b.s2[n + i][k] = c[i][0];
                }
            }
            b.spanSum[t][k] = sum[0];
            if (! (std::fabs (sum[0]) <= FLT_MAX))
                clearLaneStates (b, k, 0);
            continue;
        }
        float acc[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        for (int n = 0; n < b.modes; ++n)
        {
            const float a = b.s1[n][k], c = b.s2[n][k];
            const float c2 = b.a2[n][k];
            const float v = in - c;
            const float band = c2 * v + b.a1[n][k] * a;
            const float low = b.a3[n][k] * v + c2 * a + c;
            b.s1[n][k] = band * 2.0f - a;
            b.s2[n][k] = low * 2.0f - c;
            acc[n & 3] = acc[n & 3] + band * b.gain[n][k];
        }
        const float sum = (acc[0] + acc[1]) + (acc[2] + acc[3]);
        b.spanSum[t][k] = sum;
        if (! (std::fabs (sum) <= FLT_MAX))
            clearLaneStates (b, k, 0);
    }
}

// The finish of held samples from .. from + length where no lane is BUZZ:
// resoFinishRows's steps of each sample (and its bits), a pass of lanes at a
// time with its smoothed mix held through the samples. The silence check's
// counter moves once for the span: its check can come due only at the
// span's last sample (resoHeldLength), where no lane strikes. Returns whether
// some lane's check is due (b.check).
typedef int32_t ResoMask __attribute__ ((vector_size (resoGroup * sizeof (int32_t))));

// std::clamp's value for a finite v, as one maximum and one minimum.
inline ResoLanes clampLanes (const ResoLanes& v, float lo, float hi) noexcept
{
    const ResoLanes low = ResoLanes {} + lo, high = ResoLanes {} + hi;
    const ResoLanes above = v > low ? v : low;
    return above < high ? above : high;
}

inline ResoLanes finiteOrZeroLanes (const ResoLanes& v) noexcept
{
    const ResoLanes magnitude = (ResoLanes) ((ResoMask) v & 0x7fffffff);
    return magnitude <= FLT_MAX ? v : ResoLanes {};
}

inline bool resoHeldFinish (fenkfilter::ResoBlock& b, const float* weights, int from, int length) noexcept
{
    const int lanes = b.padded;
    for (int k0 = 0; k0 < lanes; k0 += resoGroup)
    {
        ResoLanes m, target;
        loadLanes (m, b.mix + k0);
        loadLanes (target, b.bankMix + k0);
        for (int t = from; t < from + length; ++t)
        {
            ResoLanes raw, x;
            ResoMask quiet;
            loadLanes (raw, b.spanSum[t] + k0);
            loadLanes (x, b.spanX[t] + k0);
            std::memcpy (&quiet, b.spanQuiet[t] + k0, sizeof (quiet));
            ResoLanes u = clampLanes (finiteOrZeroLanes (raw), -9.0f, 9.0f) * (1.0f / 3.0f);
            u = u * (u * u + 27.0f) / (9.0f * u * u + 27.0f);
            const ResoLanes y = 3.0f * clampLanes (u, -1.0f, 1.0f);
            m = m + (target - m) * 0.01f;
            const ResoLanes dry = finiteOrZeroLanes (x);
            const ResoLanes out = quiet != 0 ? (1.0f - m) * dry : dry + (y - dry) * m;
            storeLanes (b.spanWet[t] + k0, out);
            storeLanes (b.spanY[t] + k0, x + (out - x) * weights[t]);
        }
        storeLanes (b.mix + k0, m);
    }
    int32_t* __restrict checkCounter = b.checkCounter;
    int32_t* __restrict checkRow = b.check;
    for (int t = from; t < from + length; ++t)
    {
        const int32_t* __restrict quietRow = b.spanQuiet[t];
        for (int k = 0; k < lanes; ++k)
            checkCounter[k] += quietRow[k] ^ 1;
    }
    const int32_t* __restrict input = b.spanInput[from + length - 1];
    int32_t checks = 0;
    for (int k = 0; k < lanes; ++k)
    {
        const int32_t due = checkCounter[k] >= 64 ? 1 : 0;
        checkCounter[k] = due != 0 ? 0 : checkCounter[k];
        checkRow[k] = due & (input[k] == 0 ? 1 : 0);
        checks |= checkRow[k];
    }
    return checks != 0;
}

// Held samples from .. from + length (resoHeldLength's count at most).
inline void resoHeldSpan (fenkfilter::ResoBlock& b, const float* weights, int from, int length) noexcept
{
    b.heldSamples += length;
    resoHeldInputs (b, from, length);
    resoHeldModes (b, from, length);
    // A lane whose sum overflowed starts over after that sample.
    int32_t bad = 0;
    for (int t = from; t < from + length; ++t)
        for (int k = 0; k < b.padded; ++k)
            bad |= std::fabs (b.spanSum[t][k]) <= FLT_MAX ? 0 : 1;
    if (bad != 0)
        for (int k = 0; k < b.lanes; ++k)
            for (int t = from; t < from + length; ++t)
                if (! (std::fabs (b.spanSum[t][k]) <= FLT_MAX))
                {
                    resoHeldRestart (b, k, t, from + length);
                    break;
                }
    int checks = 0;
    const bool anyBuzz = ! std::all_of (b.buzz, b.buzz + b.padded, [] (int32_t v) { return v == 0; });
    if (anyBuzz)
        for (int t = from; t < from + length; ++t)
        {
            const ResoFinishRows rows { b.spanSum[t], b.spanX[t], b.spanQuiet[t], b.noStrike, b.spanInput[t],
                                        b.spanWet[t], b.spanY[t], weights[t] };
            checks = resoFinishRows<true> (b, rows);
        }
    else
        checks = resoHeldFinish (b, weights, from, length) ? 2 : 0;
    // (a check can come due only at the span's last sample)
    if ((checks & 2) != 0)
    {
        for (int k = 0; k < b.padded; ++k)
            b.count[k] = b.rounded[k];
        resoFixUps (b, 2);
    }
}

inline void resoSamples (fenkfilter::ResoBlock& b, const float (*x)[fenkfilter::resoLanes], const float* weights,
                         int count) noexcept
{
    count = std::clamp (count, 0, fenkfilter::resoSpan);
    const int lanes = b.lanes, padded = b.padded;
    for (int t = 0; t < count; ++t)
    {
        std::memcpy (b.spanX[t], x[t], sizeof (float) * (size_t) lanes);
        std::fill (b.spanX[t] + lanes, b.spanX[t] + padded, 0.0f);
    }
    for (int t = 0; t < count;)
    {
        if (const int held = resoHeldLength (b, count - t); held > 0)
        {
            resoHeldSpan (b, weights, t, held);
            t += held;
            continue;
        }
        std::memcpy (b.x, b.spanX[t], sizeof (float) * (size_t) padded);
        b.weight = weights[t];
        resoSample (b);
        std::memcpy (b.spanWet[t], b.wet, sizeof (float) * (size_t) padded);
        std::memcpy (b.spanY[t], b.y, sizeof (float) * (size_t) padded);
        ++t;
    }
}
} // namespace

// The build's sample and samples (FenkResoBlock.cpp calls them through the
// build's namespace).
void runResoSample (fenkfilter::ResoBlock& b) noexcept
{
    resoSample (b);
}

void runResoSamples (fenkfilter::ResoBlock& b, const float (*x)[fenkfilter::resoLanes], const float* weights,
                     int count) noexcept
{
    resoSamples (b, x, weights, count);
}
