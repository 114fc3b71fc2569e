/*
 * Turns a voice's pitch and table position into interpolated samples. The work splits into choices
 * and reads: selectFrames picks frames and banks, chooseMipLevels picks a level pair per
 * oscillator, and the read functions consume both without changing them. A single-sample read
 * nests its blends: points, then frames, then banks, then blur variants, then the two levels.
 * readVoiceRun batches samples without blur into kernels and sends blurred ones through that
 * nested path. No state is kept between calls, so results depend only on the arguments and, for
 * runs, on the processor's features.
 */
#include "engine/FenkWavetableRead.h"
#include "engine/FenkCpuFeatures.h"
#include "engine/FenkWavetableReadKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace fenkwave
{
namespace
{
inline float catmull (const float* x, int mask, double d) noexcept
{
    // floor, not a cast, keeps t in 0..1 for negative d too. For d = 10.25, i is 10, t is 0.25 and
    // the points are 9 to 12; for i = 0 the mask turns index -1 into the cycle's last point. The
    // mask wraps correctly only if the cycle length is a power of two.
    const int i = (int) std::floor (d);
    const float t = (float) (d - i);
    const float p0 = x[(i - 1) & mask], p1 = x[i & mask], p2 = x[(i + 1) & mask], p3 = x[(i + 2) & mask];
    return p1 + t * ((p2 - p0) * 0.5f + t * ((p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3) + t * (1.5f * (p1 - p2) + 0.5f * (p3 - p0))));
}

// Which main-frame read a run takes.
enum class MainReads
{
    portable,
    avx2,  // within avx2ReadTolerance of the portable read
    avx512 // the portable read's bits
};

MainReads mainReads() noexcept
{
    if (fenkcpu::useAvx512())
        return MainReads::avx512;
    // The AVX2 kernel is compiled for both avx2 and fma, so either one missing means the portable
    // read.
    return fenkcpu::useAvx2() && fenkcpu::hasFma() ? MainReads::avx2 : MainReads::portable;
}

// The main-frame reads of n samples. AVX-512 reads the first n - n % 16
// and the portable read the rest, so that each sample has the same bits
// whatever run it is read in; AVX2 reads them all (its last few as a whole
// run of eight) for the same reason.
void readMain (const kernels::MainRun& run, const FrameSelection* sel, const double* phases, float* out, int n, bool held,
               MainReads reads) noexcept
{
    if (reads == MainReads::avx2)
    {
        kernels::readMainRunAvx2 (run, sel, phases, out, n, held);
        return;
    }
    int done = 0;
    if (reads == MainReads::avx512 && n >= 16)
    {
        // Rounds down to a multiple of 16: for n = 37 the kernel reads 32 samples and the loop
        // below the last 5.
        done = n & ~15;
        kernels::readMainRunAvx512 (run, sel, phases, out, done, held);
    }
    for (int i = done; i < n; ++i)
        out[i] = kernels::readMainSample (run, sel[i], phases[i]);
}

float readBank (int variant, const FenkTableBank& bank, const FrameSelection& s, int level, double phase) noexcept
{
    // Four levels share one cycle length, and each octave halves it. Level 9 is octave 2, so phase
    // 1000 is read at position 250.
    const int octave = level / 4;
    const int mask = (fenktable::cycleSize >> octave) - 1;
    const double d = phase / (double) (1 << octave);

    // A bank without variants answers every variant with its main frames, so blur leaves its sound
    // unchanged.
    if (variant <= 0 || ! bank.hasVariants())
    {
        const float y0 = catmull (bank.mainFrame (s.frame0, level), mask, d);
        if (s.frame1 == s.frame0 || s.frameFrac == 0.0f)
            return y0;
        const float y1 = catmull (bank.mainFrame (s.frame1, level), mask, d);
        return y0 + (y1 - y0) * s.frameFrac;
    }

    // Variant frame k follows main frame 2k.
    const float k = ((float) s.frame0 + s.frameFrac) * 0.5f;
    // Main-frame position 10.5 gives k = 5.25, a quarter of the way from variant frame 5 to 6. At
    // the last variant frame k0 and k1 meet and the blend has no effect.
    const int k0 = std::clamp ((int) std::floor (k), 0, fenktable::numVariantFrames - 1);
    const int k1 = std::min (k0 + 1, fenktable::numVariantFrames - 1);
    const float y0 = catmull (bank.variantFrame (variant, k0, level), mask, d);
    const float y1 = catmull (bank.variantFrame (variant, k1, level), mask, d);
    return y0 + (y1 - y0) * std::clamp (k - (float) k0, 0.0f, 1.0f);
}
} // namespace

float axisPosition (float value, float axisFirst, float axisStep, int max) noexcept
{
    if (! (axisStep != 0.0f))
        return 0.0f;
    // Counts steps from the first node: value 0.5 with first 0 and step 0.25 gives node 2. A
    // negative step works as well, for an axis whose values fall.
    const double pos = ((double) std::clamp (value, 0.0f, 1.0f) - (double) axisFirst) / (double) axisStep;
    // A NaN from the value or the axis data passes through clamp, so it is caught here before it
    // can become an index.
    return std::isfinite (pos) ? (float) std::clamp (pos, 0.0, (double) max) : 0.0f;
}

FrameSelection selectFrames (const FenkTableSet& set, float position, float axis1Value, float axis2Value) noexcept
{
    FrameSelection s;
    auto framesAt = [&s] (float q)
    {
        q = std::clamp (std::isfinite (q) ? q : 0.0f, 0.0f, 63.0f);
        s.frame0 = (int) std::floor (q);
        // At q = 63 both frames are 63 and the fraction is 0, so no read goes past the last frame.
        s.frame1 = std::min (s.frame0 + 1, 63);
        s.frameFrac = q - (float) s.frame0;
    };
    auto banksAt = [&s, &set] (float c)
    {
        const int n = (int) set.banks.size();
        s.bank0 = std::clamp ((int) std::floor (c), 0, std::max (n - 1, 0));
        s.bank1 = std::min (s.bank0 + 1, std::max (n - 1, 0));
        s.bankFrac = c - (float) s.bank0;
    };

    // The default for kinds whose frames follow the morph position; kinds 1 and 3 overwrite it
    // below. Kinds that never call banksAt stay on bank 0.
    framesAt (63.0f * position);
    const int lastBank = std::max ((int) set.banks.size() - 1, 0);
    switch (set.kind)
    {
        case 1: framesAt (axisPosition (axis1Value, set.axis1First, set.axis1Step, 63)); break;
        case 2: banksAt (axisPosition (axis1Value, set.axis1First, set.axis1Step, lastBank)); break;
        case 3:
            framesAt (axisPosition (axis1Value, set.axis1First, set.axis1Step, 63));
            banksAt (axisPosition (axis2Value, set.axis2First, set.axis2Step, lastBank));
            break;
        default: break;
    }
    return s;
}

float readWavetableSample (int variant, const FenkTableSet& set, const FrameSelection& s, int level, double phase) noexcept
{
    if (set.banks.empty())
        return 0.0f;
    level = std::clamp (level, 0, fenktable::numLevels - 1);
    const int last = (int) set.banks.size() - 1;
    // Clamped again because s may name banks this set does not have. If both land on the same
    // bank, bankFrac is ignored.
    const int b0 = std::clamp (s.bank0, 0, last), b1 = std::clamp (s.bank1, 0, last);
    const float r0 = readBank (variant, set.banks[(size_t) b0], s, level, phase);
    if (b1 == b0)
        return r0;
    const float r1 = readBank (variant, set.banks[(size_t) b1], s, level, phase);
    return r0 + (r1 - r0) * s.bankFrac;
}

RunPlan planRun (const FrameSelection* sel, const float* blur, int n) noexcept
{
    RunPlan plan;
    // An empty run stays neither plain nor held, so readVoiceRun does not touch sel[0] for it.
    if (n <= 0)
        return plan;
    const FrameSelection& a = sel[0];
    bool plain = true, held = true;
    for (int i = 0; i < n; ++i)
    {
        const FrameSelection& b = sel[i];
        // The blur threshold must match the one in readVoiceRun and readVariantBlend, or a sample
        // that needs variants would be read from main frames alone.
        plain &= ! (blur[i] > 0.0001f) && b.bank0 == a.bank0 && b.bank1 == a.bank1;
        // Fractions are compared by their bits, so 0 and -0 count as different; that only costs
        // the shortcut.
        held &= b.frame0 == a.frame0 && b.frame1 == a.frame1 && std::memcmp (&a.frameFrac, &b.frameFrac, sizeof (float)) == 0
                && std::memcmp (&a.bankFrac, &b.bankFrac, sizeof (float)) == 0;
    }
    plan.plain = plain;
    plan.held = plain && held;
    return plan;
}

void readVoiceRun (const FenkTableSet& set, const FrameSelection* sel, const float* blur, const MipPair& mip,
                   const double* phases, float* out, int n) noexcept
{
    readVoiceRun (set, sel, blur, mip, phases, out, n, planRun (sel, blur, n));
}

// The plan must come from this same sel and blur: a wrong plain drops the blur, and a wrong held
// lets a kernel use the first selection for every sample.
void readVoiceRun (const FenkTableSet& set, const FrameSelection* sel, const float* blur, const MipPair& mip,
                   const double* phases, float* out, int n, const RunPlan& plan) noexcept
{
    if (set.banks.empty())
    {
        std::fill (out, out + n, 0.0f);
        return;
    }

    const int last = (int) set.banks.size() - 1;
    // Written field by field into the run: a level built aside and copied
    // in goes through memory in pieces the copy's wide loads wait for.
    auto setLevel = [&set] (kernels::MainLevel& l, int level, int b0, int b1) noexcept
    {
        level = std::clamp (level, 0, fenktable::numLevels - 1);
        const int octave = level / 4;
        // Points at frame 0 only; the kernels add the offset of each sample's own frame.
        l.frames[0] = set.banks[(size_t) b0].mainFrame (0, level);
        l.frames[1] = set.banks[(size_t) b1].mainFrame (0, level);
        l.mask = (fenktable::cycleSize >> octave) - 1;
        l.scale = kernels::octaveScale (octave);
    };
    auto setBanks = [&setLevel, &mip] (kernels::MainRun& r, std::pair<int, int> b) noexcept
    {
        setLevel (r.levels[0], mip.level0, b.first, b.second);
        setLevel (r.levels[1], mip.level1, b.first, b.second);
        r.twoBanks = b.second != b.first;
    };
    auto blurred = [blur] (int i) noexcept { return blur[i] > 0.0001f; };
    auto banksOf = [last] (const FrameSelection& s) noexcept
    {
        return std::pair (std::clamp (s.bank0, 0, last), std::clamp (s.bank1, 0, last));
    };

    const MainReads reads = mainReads();
    kernels::MainRun run;
    run.blend = mip.blend;
    // The same threshold as in readVoiceSample, so both paths leave out the second level for the
    // same blends.
    run.twoLevels = mip.blend > 0.0001f;
    // No clamped pair is negative, so the first sample without blur always fills in the run's
    // levels.
    std::pair<int, int> banks { -1, -1 };

    // The common case first: no blur and the same banks through the run.
    if (plan.plain)
    {
        setBanks (run, banksOf (sel[0]));
        readMain (run, sel, phases, out, n, plan.held, reads);
        return;
    }

    for (int i = 0; i < n;)
    {
        if (blurred (i))
        {
            out[i] = readVoiceSample (blur[i], set, sel[i], mip, phases[i]);
            ++i;
            continue;
        }
        const auto b = banksOf (sel[i]);
        if (b != banks)
        {
            setBanks (run, b);
            banks = b;
        }
        // The samples from i on without blur on the same banks.
        int end = i + 1;
        while (end < n && ! blurred (end) && banksOf (sel[end]) == banks)
            ++end;
        // held is false because frames and fractions may still change within this stretch; only
        // the banks are known to agree.
        readMain (run, sel + i, phases + i, out + i, end - i, false, reads);
        i = end;
    }
}

// Finds the segment that holds b, then the place within it: 0.3 lies halfway between 0.2 and 0.4,
// giving 1.5. Both ends are clamped, to 0 and 4.
float blurVariantPosition (float b) noexcept
{
    if (b > 1.0f)
        return 4.0f;
    constexpr float edges[5] = { 0.0f, 0.2f, 0.4f, 0.7f, 1.0f };
    int d = 4;
    for (int i = 1; i <= 4; ++i)
        if (edges[i] >= b)
        {
            d = i;
            break;
        }
    const float width = edges[d] - edges[d - 1];
    const float frac = width < 1.0e-9f ? 0.0f : std::clamp ((b - edges[d - 1]) / width, 0.0f, 1.0f);
    return (float) (d - 1) + frac;
}

float readVariantBlend (float blur, const FenkTableSet& set, const FrameSelection& s, int level, double phase) noexcept
{
    if (! (blur > 0.0001f))
        return readWavetableSample (0, set, s, level, phase);
    // The whole part picks the lower variant and the rest blends toward the next. Blur 0.1 gives
    // 0.5, halfway between the main frames and variant 1.
    const float pos = blurVariantPosition (blur);
    const int v = (int) std::floor (pos);
    const float frac = pos - (float) v;
    const float a = readWavetableSample (v, set, s, level, phase);
    if (frac <= 0.0001f)
        return a;
    const float b = readWavetableSample (std::min (v + 1, 4), set, s, level, phase);
    return a + (b - a) * frac;
}

MipPair mipPairForHarmonics (double n) noexcept
{
    const double a = std::log2 (256.0 / std::max (n, 1.0));
    // Four levels per octave of harmonics. For n = 50, b is about 9.42, giving levels 10 and 11
    // with blend 0.42. The clamp keeps level0 within 0..31: more than about 304 harmonics gives
    // level 0, and n = 1 gives 31 for both levels.
    const double b = std::clamp (4.0 * a, -1.0, 30.0);
    const double c = std::floor (b);
    MipPair m;
    m.level0 = (int32_t) c + 1;
    m.level1 = std::min ((int32_t) c + 2, 31);
    m.blend = (float) (b - c);
    return m;
}

MipPair mipPairForFrequency (double f, double sampleRate) noexcept
{
    // Counts the harmonics below half the sample rate: 375 Hz at 48000 gives 64, hence level 9
    // with blend 0. Frequencies under 1 Hz count as 1 Hz.
    return mipPairForHarmonics ((sampleRate / 2.0) / std::max (f, 1.0));
}

// Writes modulator only when FM is active with selfSource set; otherwise the caller's value stays
// as it was.
void chooseMipLevels (double f, double sampleRate, const FmMipInput& fm, MipPair& carrier, MipPair& modulator) noexcept
{
    const double nyquist = sampleRate / 2.0;
    if (! fm.active)
    {
        carrier = mipPairForFrequency (f, sampleRate);
        return;
    }

    // e is the modulator's frequency; a fixed one takes precedence over the ratio to f.
    const double e = fm.fixedHz > 0.0 ? fm.fixedHz * fm.fineRatio : fm.ratio * fm.fineRatio * f;
    double g = 1.0, h = e;
    if (fm.selfSource && fm.clean > 0.0)
    {
        const double base = std::max (nyquist / std::max (e, 1.0), 1.0);
        const bool pm = fm.mode == 0;
        const double base2 = std::min (base, pm ? 3.0 : 16.0);
        const double power = pm ? std::sqrt (fm.clean) : fm.clean;
        // A geometric blend from base to base2 as power goes from 0 to 1. In mode 0 with nyquist
        // 24000, e = 1500 and clean = 0.25, base is 16, base2 is 3 and power 0.5, so g is about
        // 6.93 and h about 3464 Hz.
        g = std::pow (base, 1.0 - power) * std::pow (base2, power);
        h = nyquist / g;
    }

    // Mode 0 raises the frequency the level is chosen for. The other modes instead take clean * g
    // * e off the room below nyquist, keeping the count between 1 and the unmodulated one: f =
    // 100, e = 1500, clean = 0.5 and g = 1 give 232.5 harmonics, not 240.
    if (fm.mode == 0)
        carrier = mipPairForFrequency (f + (fm.index + g) * fm.clean * e, sampleRate);
    else
        carrier = mipPairForHarmonics (std::min (nyquist / std::max (f, 1.0),
                                                 std::max (1.0, (nyquist - fm.clean * g * e) / std::max (f, 1.0))));
    if (fm.selfSource)
        modulator = mipPairForFrequency (h, sampleRate);
}
} // namespace fenkwave
