/*
 * Runs a signal through a bank of resonating modes, one sample per call, and can excite them with
 * a short noisy strike. computeCoefficients turns a parameter set into filter coefficients, gains
 * and ramp deltas for the modes and raises a generation number. process compares that number with
 * the one its FenkResoChannel last saw and starts the channel's own ramp when they differ. Filter
 * memory, strike and noise state live in the channel, and process leaves the bank unchanged, so
 * several channels can share one bank.
 */
#include "engine/FenkResoBank.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr double pi = 3.14159265358979323846;

// Starts at 0.5, so mode 0 of this material sounds an octave below the fundamental when the
// stretch is 1.
constexpr float tollTable[24] = { 0.5f,  1.0f,  1.183f, 1.506f, 2.0f,  2.514f, 2.662f, 3.011f,
                                  4.166f, 4.253f, 4.452f, 4.801f, 5.433f, 5.806f, 6.255f, 6.575f,
                                  6.905f, 7.33f,  7.78f,  8.2f,   8.67f,  9.11f,  9.58f,  10.07f };

// Indexed by mode number without a bounds check, as is primeTable, so both need at least modeCount
// entries.
constexpr float thudTable[32] = { 1.0f,    1.5933f, 2.1355f, 2.2954f, 2.6531f, 2.9173f, 3.1555f, 3.5002f,
                                  3.5984f, 3.6475f, 4.0593f, 4.1319f, 4.2304f, 4.6011f, 4.6104f, 4.8321f,
                                  4.9034f, 5.0841f, 5.1306f, 5.4123f, 5.5402f, 5.553f,  5.6511f, 5.9773f,
                                  6.0191f, 6.153f,  6.1633f, 6.2094f, 6.4834f, 6.5291f, 6.6693f, 6.7463f };

constexpr float clangTable[5] = { 1.0f, 2.7565f, 5.4039f, 8.933f, 13.3443f };

constexpr float primeTable[32] = { 1,  2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41, 43,  47,
                                   53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113, 127 };

// MurmurHash3's 32-bit finaliser.
uint32_t fmix32 (uint32_t h) noexcept
{
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}
} // namespace

// Fills modeCount ratios to the fundamental. Each material's ratios must rise with n, because
// computeCoefficients stops at the first mode above its frequency limit.
void FenkResoBank::modeRatios (int32_t material, int32_t seed, float* ratios) noexcept
{
    if (ratios == nullptr)
        return;

    const int m = std::clamp ((int) material, 0, materialCount - 1);
    // Unsigned arithmetic wraps, so negative seeds work too, and the same seed gives the same
    // ratios.
    uint32_t s = 19088743u - (uint32_t) seed * 1640531535u; // SCATTER hash state
    double scatter = 1.0;

    for (int n = 0; n < modeCount; ++n)
    {
        const double k = n + 1.0;
        double r = k;
        switch (m)
        {
            case 1: r = 2.0 * n + 1.0; break;
            case 2: r = k * std::sqrt (1.0 + 0.0012 * k * k); break;
            case 4:
                if (n <= 4)
                    r = clangTable[n];
                else
                {
                    // Carries on from the table's last entry: n = 4 would give 13.3443 as well,
                    // and n = 5 gives about 18.64.
                    const double x = (n + 1.5) * pi / 4.7300406;
                    r = x * x;
                }
                break;
            // Past the table the ratios go on in equal steps of 0.47, so n = 24 gives 10.54.
            case 5: r = n <= 23 ? (double) tollTable[n] : 10.07 + 0.47 * (n - 23); break;
            case 6: r = thudTable[n]; break;
            case 7:
            {
                const double q = n + 2.0;
                // The divisor brings mode 0 to a ratio of 1: q = 2 gives 6 / sqrt (5) = 2.68328.
                r = (q * q - 1.0) * q / std::sqrt (q * q + 1.0) / 2.68328;
                break;
            }
            case 8: r = primeTable[n]; break;
            case 9: r = std::pow (1.618034, (double) n); break;
            case 10: r = std::pow (1.5, (double) n); break;
            case 11: r = std::pow (2.0, (double) n); break;
            // Mode 16 gives 2 and mode 31 gives 32; n = 32 would divide by zero, so modeCount must
            // stay at 32 or less.
            case 12: r = 32.0 / (32.0 - n); break;
            // Integer division groups the modes in threes around each harmonic: n = 3, 4, 5 give
            // 1.986, 2 and 2.014.
            case 13: r = (n / 3 + 1) * (1.0 + 0.007 * ((n % 3) - 1)); break;
            case 14:
                if (n > 0)
                {
                    s += 2654435769u;
                    // The top 24 bits of the hash make u run from 0 to just under 1. Each step is
                    // then between 0.35 and 1.65, so the ratios keep rising from mode 0's 1.0.
                    const double u = (double) (fmix32 (s) >> 8) / 16777216.0;
                    scatter += 0.35 + 1.3 * u;
                }
                r = scatter;
                break;
            default: break; // HARMONIC, BUZZ: n + 1
        }
        ratios[n] = (float) r;
    }
}

//==============================================================================
const char* resoMaterialName (int material) noexcept
{
    // The order must match the case numbers in modeRatios and the material constants further down.
    static constexpr const char* names[FenkResoBank::materialCount] = {
        "HARMONIC", "ODD", "STIFF", "BUZZ", "CLANG", "TOLL", "THUD", "SHARD",
        "PRIME", "GOLDEN", "FIFTHS", "OCTAVES", "UNDERTONE", "CLUSTER", "SCATTER"
    };
    return names[std::clamp (material, 0, FenkResoBank::materialCount - 1)];
}

// Maps resonance 0..1 to a decay time. NaN counts as 0 and gives the shortest decay, 0.02 s.
double resoDecaySeconds (float resonance) noexcept
{
    const double x = std::isfinite (resonance) ? std::clamp ((double) resonance, 0.0, 1.0) : 0.0;
    if (x >= 0.995)
        return 1.0e9;
    // Exponential part: 0 gives 0.02 s and 0.48 about 0.63 s. It reaches 20 s at 0.96, where the
    // next branch takes over at the same value.
    if (x < 0.96)
        return 0.02 * std::pow (1000.0, x / 0.96);
    // The time grows as the remaining distance shrinks: 0.9775 gives 40 s. The floor of 0.02 caps
    // it at 1000 s just below 0.995.
    return 20.0 / std::max (0.02, 1.0 - (x - 0.96) / 0.035);
}

namespace
{
constexpr int materialBuzz = 3, materialShard = 7, materialCluster = 13;

float finiteOr (float v, float fallback) noexcept { return std::isfinite (v) ? v : fallback; }

// A set-up with every float finite (a non-finite value counts as missing).
FenkResoParams sanitised (const FenkResoParams& in) noexcept
{
    FenkResoParams p = in;
    p.f0 = finiteOr (p.f0, 440.0f);
    p.inharm = finiteOr (p.inharm, 0.0f);
    p.damp = finiteOr (p.damp, 0.0f);
    p.position = finiteOr (p.position, 0.37f);
    p.resonance = finiteOr (p.resonance, 0.0f);
    p.cutoff = finiteOr (p.cutoff, 20000.0f);
    p.spread = std::clamp (finiteOr (p.spread, 0.0f), 0.0f, 1.0f);
    p.mix = std::clamp (finiteOr (p.mix, 1.0f), 0.0f, 1.0f);
    p.gain = finiteOr (p.gain, 0.0f);
    // 0 stands for an unknown note; resoAutoGain then takes the bank's own fundamental instead.
    p.noteFrequency = std::max (0.0f, finiteOr (p.noteFrequency, 0.0f));
    return p;
}

// The tolerance is a share of the stored value but at least 0.0001: a stored 440 accepts changes
// up to 0.044.
bool closeRelative (float stored, float value) noexcept
{
    return std::abs (value - stored) <= 0.0001f * std::max (std::abs (stored), 1.0f);
}

bool closeAbsolute (float stored, float value) noexcept
{
    return std::abs (value - stored) <= 0.0001f;
}

// About the sum of 1/j^2 for j = 1..n.
double zetaPartial (double n) noexcept
{
    // An n below 2 counts as 1 and gives about 0.978; the result approaches 1.644934 as n grows.
    return 1.644934 - 1.0 / ((n >= 2.0 ? n : 1.0) + 0.5);
}

// The gain that brings the bank's output power for a harmonic excitation at
// the note to about unity. The power is estimated two ways: from the
// harmonics of the fundamental t falling into each mode's band (right when
// the note plays at the bank's fundamental) and from a flat spectrum (right
// far from it); the two are weighted by the distance between the two pitches
// (40 cents for half weight).
double resoAutoGain (const float* frequency, const float* damping, const float* level, int count,
                     double t, double noteFrequency, double limit) noexcept
{
    const double fn = noteFrequency > 0.0 ? std::max (std::min (noteFrequency, limit), 12.0) : t;
    const double zn = zetaPartial (std::floor (limit / fn));
    const double zt = zetaPartial (std::floor (limit / t));
    const int top = std::max (1, (int) std::floor (limit / t));
    double harmonicPower = 0.0, broadPower = 0.0;
    for (int m = 0; m < count; ++m)
    {
        const double F = frequency[m], k = damping[m], gm = level[m];
        const double q = F / t;
        double eh = 0.0;
        // k * F is the mode's bandwidth. Beyond 2.5 harmonic spacings the sum over single
        // harmonics is replaced by a smooth estimate.
        if (k * F > 2.5 * t)
        {
            eh = k * (pi / 2.0) / (std::max (q, 1.0) * zt); // wider than the harmonic spacing
        }
        else
        {
            const int nearest = (int) std::floor (q + 0.5);
            // Wider modes look at more neighbours: a bandwidth equal to t gives 3 on each side,
            // and 5 is the most.
            const int width = std::clamp (1 + (int) std::floor (2.0 * k * F / t), 1, 5);
            for (int j = std::max (1, nearest - width); j <= std::min (top, nearest + width); ++j)
            {
                const double h = j * t;
                // Zero when the harmonic sits on the mode. The next line weights each harmonic's
                // power, 1 / j^2, by the resonance curve at that distance.
                const double detune = (h / F - F / h) / k;
                eh += (1.0 / ((double) j * j)) / (detune * detune + 1.0);
            }
            // 0.45475218 is 1 / 2.199, so by the damping formula in computeCoefficients the
            // exponent is -6.9078 / decay. A mode with 1 s decay counts as 0.999 built up, one
            // with 20 s as about 0.29.
            const double settle = 1.0 - std::exp (-6.9078 * F * k * 0.45475218);
            eh = eh / zt * settle * settle;
        }
        harmonicPower += eh * gm * gm;
        broadPower += gm * gm * (pi / 2.0) * k * fn / (F * zn);
    }
    const double cents = 1200.0 * std::log2 (t / fn) / 40.0;
    // An octave between the pitches gives cents = 30 and v = 1 / 901, so the flat-spectrum
    // estimate takes over almost completely.
    const double v = 1.0 / (cents * cents + 1.0);
    const double power = (1.0 - v) * broadPower + v * harmonicPower;
    // The floor on the power keeps the logarithm finite. The limits hold the gain between about
    // 0.25 and 31.6, so the caller can divide by it.
    const double db = std::clamp (-10.0 * std::log10 (std::max (power, 1.0e-9)), -12.0, 30.0);
    return std::pow (10.0, db / 20.0);
}
} // namespace

bool FenkResoBank::sameParams (const FenkResoParams& p) const noexcept
{
    // The mix is left out: it changes no coefficient and is taken anyway.
    return p.material == last.material && p.modes == last.modes && p.seed == last.seed && p.autogain == last.autogain
        && closeRelative (last.f0, p.f0) && closeRelative (last.cutoff, p.cutoff)
        && closeRelative (last.noteFrequency, p.noteFrequency)
        && closeAbsolute (last.inharm, p.inharm) && closeAbsolute (last.damp, p.damp)
        && closeAbsolute (last.position, p.position) && closeAbsolute (last.resonance, p.resonance)
        && closeAbsolute (last.spread, p.spread) && closeAbsolute (last.gain, p.gain);
}

// Returns every member to its initial value, the ratio cache and generation included. Channels
// live outside the bank and keep their state.
void FenkResoBank::clear() noexcept
{
    *this = FenkResoBank {};
}

// Returns true when new coefficients were written. False means a bad sample rate, which changes
// nothing, or an unchanged set, of which just the mix is taken.
bool FenkResoBank::computeCoefficients (const FenkResoParams& input, double sampleRate, int newRampLength) noexcept
{
    // Written as a negated comparison so that NaN fails it too.
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return false;
    const FenkResoParams p = sanitised (input);
    const bool sameRate = valid && sampleRate == rate;
    // last stays as it is on this path, so a slow drift is measured from the last computed set and
    // triggers a recalculation once it adds up.
    if (sameRate && sameParams (p))
    {
        mix = p.mix;
        return false;
    }

    // Deltas make sense only between sets for the same sample rate, so a first set or a new rate
    // takes effect at once.
    const bool ramp = newRampLength >= 1 && sameRate;
    const int oldActive = ramp ? active : 0, oldRounded = ramp ? rounded : 0;

    const int material = std::clamp ((int) p.material, 0, materialCount - 1);
    buzz = material == materialBuzz;
    // The ratios depend on material and seed alone, so the logarithms are kept while other
    // parameters move.
    if (material != ratioMaterial || p.seed != ratioSeed)
    {
        float ratios[modeCount];
        modeRatios (material, p.seed, ratios);
        for (int n = 0; n < modeCount; ++n)
            logRatios[n] = (float) std::log2 (std::max ((double) ratios[n], 0.001));
        ratioMaterial = material;
        ratioSeed = p.seed;
    }

    // Stays below half the sample rate, where the tangent used for the coefficients would run to
    // infinity. At 48000 Hz the limit is 21600 Hz.
    const double limit = 0.45 * sampleRate;
    const double t = std::max (std::min ((double) p.f0, limit), 12.0);
    // Multiplies the log ratios, so a ratio of 1 stays put while others spread or close up. With
    // inharm = 1 the factor is 1.35 and a ratio of 2 becomes about 2.55; at -1 it is still 0.65,
    // which keeps the modes in rising order.
    const double stretch = std::max ((double) p.inharm, -1.0) * 0.35 + 1.0;
    const double damp = std::clamp ((double) p.damp, -1.0, 1.0);
    const double t0 = resoDecaySeconds (p.resonance);
    const double rollOff = material == materialBuzz ? 0.4 : material == materialShard ? 0.3
                         : material == materialCluster ? 0.7 : 0.8;
    // At 0 or 1 the sine in the level formula would be zero for every mode and the bank would fall
    // silent.
    const double position = std::clamp ((double) p.position, 0.03, 0.97);
    const double cutoff = std::max ((double) p.cutoff, 20.0);
    const int wanted = std::max (1, std::min ((int) p.modes, modeCount));

    float level[modeCount] {};
    int count = 0;
    for (int n = 0; n < wanted; ++n)
    {
        const double b = stretch * logRatios[n];
        const double f = std::exp2 (b) * t;
        // Frequencies rise with n, so the modes after this one are above the limit as well. If
        // mode 0 is already there, count stays 0.
        if (f >= limit)
            break;
        // Positive damp shortens the modes above the fundamental: with damp = 1, one octave up
        // rings 0.42 times as long. Negative damp lengthens them.
        const double decay = std::min (std::exp2 (-1.25 * damp * b) * t0, 1.0e9);
        // The lower clamp also bounds very long decays: at 440 Hz a k of 3.0e-5 means about 167 s,
        // whatever t0 asks for.
        const double k = std::clamp (2.199 / (std::max (decay, 0.003) * f), 3.0e-5, 2.0); // ln 1000 / pi
        const double above = f / cutoff;
        // The sine uses the mode number, not its frequency, so position 0.5 mutes every second
        // mode. The roll-off spares modes below the fundamental, and a mode at the cutoff gets
        // half its level.
        level[n] = (float) (std::abs (std::sin ((n + 1) * pi * position)) * std::exp2 (-rollOff * std::max (b, 0.0))
                            / (above * above + 1.0) * 1.13);
        frequency[n] = (float) f;
        damping[n] = (float) k;
        count = n + 1;
    }

    // With no modes the estimated power would be zero and the automatic gain would jump to its
    // maximum of 30 dB.
    const double g = (! p.autogain || count == 0) ? 1.0
                   : resoAutoGain (frequency, damping, level, count, t, p.noteFrequency, limit);
    const double factor = g * std::pow (10.0, std::clamp ((double) p.gain, -24.0, 24.0) / 20.0);
    autoGainDecibels = (float) (20.0 * std::log10 (g));
    const float spread = p.spread;

    // Rounded up to a multiple of 4 for the vector loop: 5 modes become 8. The extra ones get zero
    // coefficients and add nothing. modeCount itself must be a multiple of 4, or the loop would
    // run past the arrays.
    const int newRounded = (count + 3) & ~3;
    for (int n = 0; n < modeCount; ++n)
    {
        float na1 = 0.0f, na2 = 0.0f, na3 = 0.0f, nl = 0.0f, nr = 0.0f, ns = 0.0f;
        if (n < count)
        {
            // The tangent makes up for the frequency warping of the trapezoidal integrators in
            // process, so the mode peaks at its intended frequency.
            const double w = std::tan (pi * frequency[n] / sampleRate);
            const double k = damping[n];
            const double c1 = 1.0 / ((k + w) * w + 1.0);
            na1 = (float) c1;
            na2 = (float) (w * c1);
            na3 = (float) (w * w * c1);
            // The band output peaks at 1 / k, so the factor k brings every mode's peak to its
            // level, however long it rings.
            const float out = (float) (k * level[n] * factor);
            // Modes 1, 3, ... (odd n) lean right, the others left.
            nl = (n & 1) != 0 ? (1.0f - spread) * out : out;
            nr = (n & 1) != 0 ? out : (1.0f - spread) * out;
            // Multiplied by out, this cancels both k and the automatic gain g, so a strike's
            // loudness does not follow the correction meant for the input signal.
            ns = (float) (std::min (1.0e7, 1.0 / (w * k)) / g);
        }
        else
        {
            frequency[n] = damping[n] = 0.0f;
        }

        // A delta is new minus old, and process subtracts the remaining share of it. The old
        // values must therefore be read before the assignments below replace them.
        if (ramp && n < oldActive)
        {
            // An existing mode moves to its new values; a mode that goes
            // away fades to zero over the ramp.
            da1[n] = na1 - a1[n];
            da2[n] = na2 - a2[n];
            da3[n] = na3 - a3[n];
            dGainL[n] = nl - gainL[n];
            dGainR[n] = nr - gainR[n];
        }
        else
        {
            // A mode that was not active before starts with its final coefficients and needs no
            // ramp, since process keeps its state at zero until then.
            da1[n] = da2[n] = da3[n] = dGainL[n] = dGainR[n] = 0.0f;
        }
        a1[n] = na1;
        a2[n] = na2;
        a3[n] = na3;
        gainL[n] = nl;
        gainR[n] = nr;
        strikeGain[n] = ns;
    }

    active = count;
    rounded = newRounded;
    // During a ramp the loop must cover old and new modes alike, otherwise the ones that fade out
    // would stop dead.
    rampCount = ramp ? std::max (oldRounded, newRounded) : newRounded;
    // Tells each channel that the set has changed; every channel then counts down its own ramp.
    ++generation;
    rampLength = ramp ? newRampLength : 0;
    rampStep = ramp ? 1.0f / (float) newRampLength : 0.0f;
    mix = p.mix;
    // Holds the sanitised set, which is what sameParams compares with next time.
    last = p;
    rate = sampleRate;
    valid = true;
    return true;
}

// Arms a strike that process then plays sample by sample. A new strike replaces one still running,
// and an amplitude of zero or less, or a non-finite one, just ends it.
void FenkResoBank::strike (FenkResoChannel& c, float amplitude, int length, uint32_t seed) noexcept
{
    const int n = std::max (1, length);
    c.strikeAmplitude = std::isfinite (amplitude) ? amplitude : 0.0f;
    c.strikeLength = n;
    c.strikePosition = 0;
    c.noise = 0.0f;
    c.noiseSeed = seed * 747796405u - 1403630843u;
    // Longer strikes get darker noise: up to 6 samples the noise stays white, 60 samples give 0.1,
    // and from 600 on it stays at 0.01.
    c.noiseColour = std::max (0.01f, std::min (1.0f, 6.0f / (float) n));
    // Keeps the coloured noise's level that of white noise of unit variance
    // (a one-pole of coefficient c passes c / (2 - c) of the power), scaled.
    c.noiseScale = std::sqrt ((2.0f - c.noiseColour) / c.noiseColour) * std::sqrt (3.0f) * 0.4f;
    if (c.strikeAmplitude > 0.0f)
        c.silent = false;
}

void FenkResoBank::reset (FenkResoChannel& c) noexcept
{
    c = FenkResoChannel {};
}

namespace
{
void zeroStates (FenkResoChannel& c, int from, int to) noexcept
{
    for (int n = std::max (from, 0); n < std::min (to, FenkResoBank::modeCount); ++n)
        c.s1[n] = c.s2[n] = 0.0f;
}
} // namespace

// Takes one input sample and returns one output sample for the channel c; side 0 uses the left
// gains, any other value the right ones.
float FenkResoBank::process (FenkResoChannel& c, int side, float x) const noexcept
{
    if (! std::isfinite (x))
        x = 0.0f;

    // First use and new coefficients.
    if (! c.mixValid)
    {
        // The first sample takes the mix directly; later changes glide.
        c.mix = mix;
        c.mixValid = true;
    }
    if (! c.generationValid)
    {
        // A fresh channel adopts the current set without a ramp, as it has no older sound to move
        // from.
        c.generation = generation;
        c.generationValid = true;
        c.rampCounter = 0;
    }
    else if (c.generation != generation)
    {
        c.generation = generation;
        // rampLength is 0 when the set was computed without a ramp, and the new coefficients then
        // apply at once.
        c.rampCounter = rampLength;
    }

    // A silent bank without input or strike passes the dry part.
    const bool striking = c.strikePosition < c.strikeLength && c.strikeAmplitude > 0.0f;
    const bool input = std::abs (x) >= 1.0e-9f;
    if (c.silent && ! striking && ! input)
    {
        // The states are zero here, so there is nothing to ramp, but the mix keeps gliding so that
        // it is up to date when the bank wakes.
        c.rampCounter = 0;
        c.mix += (mix - c.mix) * 0.01f;
        return (1.0f - c.mix) * x;
    }
    c.silent = false;

    // Coefficient ramp.
    float d = 0.0f;
    // The counter drops before use: a ramp of 4 samples gives d = 0.75, 0.5, 0.25 and 0, ending
    // exactly on the new values.
    if (c.rampCounter > 0)
        d = (float) --c.rampCounter * rampStep;
    // Modes that a ramp has faded out, or that only pad the count to a
    // multiple of 4, keep no state (it would come back if they return).
    const int count = c.rampCounter > 0 ? rampCount : rounded;
    // Going from 8 modes to 5, all 8 stay live during the ramp; once it ends, modes 5 to 7 are
    // cleared though the loop still covers them.
    const int live = c.rampCounter > 0 ? rampCount : active;
    if (live < c.activeModes)
        zeroStates (c, live, c.activeModes);
    c.activeModes = live;

    // Strike: a raised-cosine window over coloured noise.
    float e = 0.0f;
    if (striking)
    {
        // Unsigned wrap-around is part of the generator. It advances during strikes only, so the
        // seed passed to strike determines the noise.
        c.noiseSeed = c.noiseSeed * 1664525u + 1013904223u;
        const float white = (float) (int32_t) c.noiseSeed * (1.0f / 2147483648.0f);
        c.noise += (white - c.noise) * c.noiseColour;
        const float n = (float) c.strikeLength;
        // The window averages 1 over two or more samples, and the division by n below then keeps
        // the strike's area equal to its amplitude whatever its length.
        const float window = 1.0f - std::cos (((float) c.strikePosition + 0.5f) * (float) (2.0 * pi) / n);
        e = window * c.strikeAmplitude / n * (c.noiseScale * c.noise + 1.0f);
        ++c.strikePosition;
    }

    // The modes, four at a time.
    const float* gain = side != 0 ? gainR : gainL;
    const float* dGain = side != 0 ? dGainR : dGainL;
    const bool ramping = d > 0.0f;
    float sum = 0.0f;
#if defined(__SSE2__)
    {
        const __m128 vx = _mm_set1_ps (x), ve = _mm_set1_ps (e), vd = _mm_set1_ps (d);
        __m128 acc = _mm_setzero_ps();
        for (int n = 0; n < count; n += 4)
        {
            // These loads need 16-byte aligned arrays; the gains use the unaligned form.
            __m128 c1 = _mm_load_ps (a1 + n), c2 = _mm_load_ps (a2 + n), c3 = _mm_load_ps (a3 + n);
            __m128 out = _mm_loadu_ps (gain + n);
            if (ramping)
            {
                c1 = _mm_sub_ps (c1, _mm_mul_ps (vd, _mm_load_ps (da1 + n)));
                c2 = _mm_sub_ps (c2, _mm_mul_ps (vd, _mm_load_ps (da2 + n)));
                c3 = _mm_sub_ps (c3, _mm_mul_ps (vd, _mm_load_ps (da3 + n)));
                out = _mm_sub_ps (out, _mm_mul_ps (vd, _mm_loadu_ps (dGain + n)));
            }
            // The input drives all modes equally, while the strike is scaled for each mode.
            const __m128 in = striking ? _mm_add_ps (vx, _mm_mul_ps (ve, _mm_load_ps (strikeGain + n))) : vx;
            const __m128 s1 = _mm_load_ps (c.s1 + n), s2 = _mm_load_ps (c.s2 + n);
            const __m128 v = _mm_sub_ps (in, s2);
            const __m128 band = _mm_add_ps (_mm_mul_ps (c2, v), _mm_mul_ps (c1, s1));
            const __m128 low = _mm_add_ps (_mm_add_ps (_mm_mul_ps (c3, v), _mm_mul_ps (c2, s1)), s2);
            // Trapezoidal integrator update: new state is twice the output minus the old state.
            // The scalar loop does the same arithmetic, so a change to one has to be made in both.
            _mm_store_ps (c.s1 + n, _mm_sub_ps (_mm_add_ps (band, band), s1));
            _mm_store_ps (c.s2 + n, _mm_sub_ps (_mm_add_ps (low, low), s2));
            acc = _mm_add_ps (acc, _mm_mul_ps (band, out));
        }
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, acc);
        sum = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    }
#else
    for (int n = 0; n < count; ++n)
    {
        const float c1 = ramping ? a1[n] - d * da1[n] : a1[n];
        const float c2 = ramping ? a2[n] - d * da2[n] : a2[n];
        const float c3 = ramping ? a3[n] - d * da3[n] : a3[n];
        const float out = ramping ? gain[n] - d * dGain[n] : gain[n];
        const float in = striking ? x + e * strikeGain[n] : x;
        const float s1 = c.s1[n], s2 = c.s2[n];
        const float band = c2 * (in - s2) + c1 * s1;
        const float low = c3 * (in - s2) + c2 * s1 + s2;
        c.s1[n] = 2.0f * band - s1;
        c.s2[n] = 2.0f * low - s2;
        sum += band * out;
    }
#endif

    if (! std::isfinite (sum))
    {
        // Coefficients far outside their range can still overflow: start over.
        zeroStates (c, 0, modeCount);
        sum = 0.0f;
    }

    // A ringing-out bank below -140 dB goes silent.
    if (++c.checkCounter >= 64)
    {
        c.checkCounter = 0;
        // Skipped while anything still feeds the bank, because a low level then does not mean that
        // it has finished ringing.
        if (! striking && ! input)
        {
            // An upper estimate of what the states can still put out, weighted by this side's
            // gains.
            float energy = 0.0f;
            for (int n = 0; n < count; ++n)
                energy += (std::abs (c.s1[n]) + std::abs (c.s2[n])) * std::abs (gain[n]);
            if (energy < 1.0e-7f)
            {
                zeroStates (c, 0, modeCount);
                c.silent = true;
            }
        }
    }

    // Soft saturation: unity for small sums, at most 3.
    float u = std::clamp (sum, -9.0f, 9.0f) * (1.0f / 3.0f);
    // At the clamped ends u = 3 gives 3 * 36 / 108 = 1, so the curve meets its limit without a
    // step. A sum of 0.3 comes out as about 0.299.
    u = u * (u * u + 27.0f) / (9.0f * u * u + 27.0f);
    float y = 3.0f * std::clamp (u, -1.0f, 1.0f);

    // BUZZ: a one-sided soft fold, then a DC blocker.
    if (buzz)
    {
        // Values up to 0.2 pass unchanged. Above that the excess is squeezed: y = 3 gives v = 2.8
        // and z of about 0.5.
        const float v = std::max (y - 0.2f, 0.0f);
        const float z = v / (3.0f * v + 1.0f) + (y - v);
        // The fold is lopsided and shifts the average, which this filter removes. It needs the
        // previous z and y, so both are stored afterwards.
        y = z - c.buzzZ + 0.995f * c.buzzY;
        c.buzzZ = z;
        c.buzzY = y;
    }

    // Dry/wet.
    c.mix += (mix - c.mix) * 0.01f;
    // The mix moves 1 % of the remaining way per sample, about 63 % in 100 samples, which avoids a
    // step when the parameter jumps.
    return x + (y - x) * c.mix;
}
