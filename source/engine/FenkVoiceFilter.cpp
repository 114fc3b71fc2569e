/*
 * Computes the voice filters one sample at a time for one channel, with a lane version of the
 * ladder for several channels together. processFilterSample picks the filter by type, takes its
 * coefficients from the caller or from caches in ChannelState, and advances the filter memory held
 * there too. The ladder and diode take two steps per sample between upsampler and downsampler, so
 * their cutoff is prewarped for twice the rate. As results depend on that memory, samples must
 * arrive in order and each channel needs its own state. The body filters are a separate bank with
 * their own state.
 */
#include "engine/FenkVoiceFilter.h"
#include "engine/FenkCombLine.h"
#include "processor/FenkSampleFunctions.h"

#include <algorithm>
#include <cmath>

namespace fenkfilter
{
namespace
{
constexpr double pi = 3.14159265358979323846;

inline float clampState (float v) noexcept
{
    // A runaway value can't stay in the feedback loop: non-finite becomes 0 and the rest is held
    // within -4 to 4.
    return std::isfinite (v) ? std::clamp (v, -4.0f, 4.0f) : 0.0f;
}

// tan (pi fc / divisor), kept while fc and the divisor hold.
inline float cachedPrewarp (ChannelState& s, float fc, double divisor) noexcept
{
    // One slot serves both rates, so the divisor is part of the key. With fc at 0.49 of the sample
    // rate g is about 31.8, and with the doubled divisor about 0.97.
    if (fc != s.cachedFc || divisor != s.cachedDivisor)
    {
        s.cachedG = (float) std::tan (pi * fc / divisor);
        s.cachedFc = fc;
        s.cachedDivisor = divisor;
    }
    return s.cachedG;
}

float cachedLadderQ (ChannelState& s, float r) noexcept;
void processLadderGroup (ChannelState* const* states, const float* x, const float* fc, const float* r,
                         int lanes, int slope24, double sampleRate, float* out) noexcept;

// Three formant centres in Hz per vowel. formantFrequencies glides between neighbouring rows, so
// the order of the rows is the order of the sweep.
constexpr float vowels[5][3] = {
    { 730.0f, 1090.0f, 2440.0f }, // A
    { 530.0f, 1840.0f, 2480.0f }, // E
    { 270.0f, 2290.0f, 3010.0f }, // I
    { 570.0f, 840.0f, 2410.0f },  // O
    { 300.0f, 870.0f, 2240.0f },  // U
};
} // namespace

void ChannelState::reset() noexcept
{
    // Only the written part of the comb line is zeroed: all of it once the line has wrapped, else
    // the first combWrite samples, which keeps a reset after a short use cheap. The ChannelCore
    // part then goes back to its default values.
    std::fill_n (combLine.begin(), combWrapped ? combLength : std::clamp (combWrite, 0, combLength), 0.0f);
    static_cast<ChannelCore&> (*this) = ChannelCore {};
}

float cutoffToHz (float x, double sampleRate) noexcept
{
    // An exponential sweep: 0 gives 20 Hz, 0.5 about 632 Hz and 1 gives 20000 Hz. The cap keeps
    // the prewarp's tangent below its pole at half the rate; at 32000 Hz it holds the top at 15680
    // Hz.
    return (float) std::min (0.49 * sampleRate, 20.0 * std::pow (1000.0, (double) std::clamp (x, 0.0f, 1.0f)));
}

bool computeFilterPrewarp (int type, float cutoffHz, double sampleRate, float& g) noexcept
{
    if (! takesPrewarp (type))
        return false;
    // The divisor has to match the one processFilterSample uses for the type, because a prewarp
    // passed in replaces its own value unchecked.
    g = (float) std::tan (pi * cutoffHz / (isOversampled (type) ? 2.0 * sampleRate : sampleRate));
    return true;
}

float svfTick (float* s, float x, float g, float k, int output) noexcept
{
    // Trapezoidal state-variable filter, solved in closed form so that the feedback needs no unit
    // delay. From zero states, x, g and k of 1 give a1 = a2 = a3 = 1/3, so band, low and high each
    // come to 1/3 and both states to 2/3.
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1;
    const float a3 = g * a2;
    const float d = x - s[1];
    const float band = a1 * s[0] + a2 * d;
    const float low = s[1] + a2 * s[0] + a3 * d;
    s[0] = flushNonFinite (2.0f * band - s[0]);
    s[1] = flushNonFinite (2.0f * low - s[1]);
    switch (output)
    {
        case 0: return low;
        case 1: return band;
        case 2: return x - k * band - low;
        // This equals low plus high, which is the notch.
        default: return x - k * band;
    }
}

float ladderQ (float r) noexcept
{
    // Tops out at 3.98, just under the 4 at which a linear four-stage ladder starts to oscillate
    // by itself. The power spreads the low end: 0.25 gives 0.125 x 3.98, about 0.5.
    return std::pow (std::clamp (r, 0.0f, 1.0f), 1.5f) * 3.98f;
}

float ladderTick (float* s, float x, float g, float r, bool slope24) noexcept
{
    return ladderStep (s, x, ladderCoefficients (g, ladderQ (r)), slope24);
}

float ladderStep (float* s, float x, const LadderCoefficients& c, bool slope24) noexcept
{
    const float q = c.q, G = c.G, B = c.B, G2 = c.G2, G3 = c.G3;
    // S gathers what the four stored states put into the last stage. The next line uses it for a
    // linear guess of the loop's input, so that the feedback can be solved within the sample
    // instead of lagging one behind.
    const float S = B * (s[3] + G * s[2] + G2 * s[1] + G3 * s[0]);
    const float u = tanhFloat ((x - q * S) / c.denominator - s[0]);
    const float y4 = tanhFloat (tanhFloat (tanhFloat (u * G + s[0] - s[1]) * G + s[1] - s[2]) * G + s[2] - s[3]) * G + s[3];
    // Second pass: the predicted y4, which already went through the tanh stages, now drives the
    // feedback, and only the values from this pass reach the states and the output.
    const float m = tanhFloat (x - q * y4 - s[0]);
    const float y2 = tanhFloat (m * G + s[0] - s[1]) * G + s[1];
    const float v = tanhFloat (y2 - s[2]);
    const float t = tanhFloat (v * G + s[2] - s[3]);
    const float out = t * G + s[3];
    s[0] = clampState (2.0f * (m * G + s[0]) - s[0]);
    s[1] = clampState (2.0f * y2 - s[1]);
    s[2] = clampState (2.0f * (v * G + s[2]) - s[2]);
    s[3] = clampState (2.0f * (t * G + s[3]) - s[3]);
    // The 12 dB slope taps the second stage, but all four still run, since the feedback comes from
    // the fourth.
    return slope24 ? out : y2;
}

namespace
{
float cachedLadderQ (ChannelState& s, float r) noexcept
{
    if (r != s.cachedResonance)
    {
        s.cachedLadderQ = ladderQ (r);
        s.cachedResonance = r;
    }
    return s.cachedLadderQ;
}

// ladderStep for several channels, stage by stage: every lane's arithmetic is
// ladderStep's, in the same order; only the lanes are interleaved.
constexpr int sseLanes = 8;
inline void tanhLanes (const float* in, float* out) noexcept
{
    for (int k = 0; k < sseLanes; k += 4)
        tanhFloat4 (in + k, out + k);
}

// x holds the inputs on entry and the outputs on return. A change to the arithmetic here or in
// ladderStep has to be made in both, or a channel would sound different depending on the path that
// renders it.
void ladderStepLanes (float* const* st, float* x, const LadderCoefficients* c, bool slope24, int lanes) noexcept
{
    // Lanes past `lanes` compute on zeros and are dropped.
    float S[sseLanes] {}, arg[sseLanes] {}, u[sseLanes], t1[sseLanes], t2[sseLanes], t3[sseLanes], m[sseLanes],
          y2[sseLanes], v[sseLanes], t[sseLanes];
    for (int k = 0; k < lanes; ++k)
    {
        const float* s = st[k];
        S[k] = c[k].B * (s[3] + c[k].G * s[2] + c[k].G2 * s[1] + c[k].G3 * s[0]);
        arg[k] = (x[k] - c[k].q * S[k]) / c[k].denominator - s[0];
    }
    tanhLanes (arg, u);
    for (int k = 0; k < lanes; ++k)
        arg[k] = u[k] * c[k].G + st[k][0] - st[k][1];
    tanhLanes (arg, t1);
    for (int k = 0; k < lanes; ++k)
        arg[k] = t1[k] * c[k].G + st[k][1] - st[k][2];
    tanhLanes (arg, t2);
    for (int k = 0; k < lanes; ++k)
        arg[k] = t2[k] * c[k].G + st[k][2] - st[k][3];
    tanhLanes (arg, t3);
    for (int k = 0; k < lanes; ++k)
        arg[k] = x[k] - c[k].q * (t3[k] * c[k].G + st[k][3]) - st[k][0]; // y4 = t3 G + s3
    tanhLanes (arg, m);
    for (int k = 0; k < lanes; ++k)
        arg[k] = m[k] * c[k].G + st[k][0] - st[k][1];
    tanhLanes (arg, y2);
    for (int k = 0; k < lanes; ++k)
    {
        // y2 turns here from the tanh result into the stage's output, which the next stage and the
        // state update both need.
        y2[k] = y2[k] * c[k].G + st[k][1];
        arg[k] = y2[k] - st[k][2];
    }
    tanhLanes (arg, v);
    for (int k = 0; k < lanes; ++k)
        arg[k] = v[k] * c[k].G + st[k][2] - st[k][3];
    tanhLanes (arg, t);
    // The states are written only now, as the stages above still read the old ones.
    for (int k = 0; k < lanes; ++k)
    {
        float* s = st[k];
        const float G = c[k].G;
        const float out = t[k] * G + s[3];
        s[0] = clampState (2.0f * (m[k] * G + s[0]) - s[0]);
        s[1] = clampState (2.0f * y2[k] - s[1]);
        s[2] = clampState (2.0f * (v[k] * G + s[2]) - s[2]);
        s[3] = clampState (2.0f * (t[k] * G + s[3]) - s[3]);
        x[k] = slope24 ? out : y2[k];
    }
}
} // namespace

void processLadderLanes (ChannelState* const* states, const float* x, const float* fc, const float* r,
                         int lanes, int slope24, double sampleRate, float* out) noexcept
{
    // A negative count renders nothing. Lanes go in groups of up to eight, so the last group may
    // be partly filled.
    lanes = std::clamp (lanes, 0, maxLanes);
    for (int first = 0; first < lanes; first += sseLanes)
        processLadderGroup (states + first, x + first, fc + first, r + first, std::min (sseLanes, lanes - first),
                            slope24, sampleRate, out + first);
}

float oversampledPrewarp (ChannelState& s, float fc, double sampleRate) noexcept
{
    return cachedPrewarp (s, fc, 2.0 * sampleRate);
}

float singleRatePrewarp (ChannelState& s, float fc, double sampleRate) noexcept
{
    return cachedPrewarp (s, fc, sampleRate);
}

namespace
{
void processLadderGroup (ChannelState* const* states, const float* x, const float* fc, const float* r,
                         int lanes, int slope24, double sampleRate, float* out) noexcept
{
    float a[sseLanes], b[sseLanes], dry[sseLanes];
    LadderCoefficients c[sseLanes];
    float* st[sseLanes];
    // Each lane needs a ChannelState of its own: two lanes sharing one would both step from the
    // same old ladder states, and the later write would win.
    for (int k = 0; k < lanes; ++k)
    {
        ChannelState& s = *states[k];
        const float g = cachedPrewarp (s, fc[k], 2.0 * sampleRate);
        // The dry sample is read before upsample is handed x, in the same order as in
        // processFilterSample, so that both paths give openTop the same value.
        dry[k] = FenkHalfband2x::delayedInput (s.oversampler.up);
        FenkHalfband2x::upsample (s.oversampler.up, x[k], a[k], b[k]);
        c[k] = ladderCoefficients (g, cachedLadderQ (s, r[k]));
        st[k] = s.ladderState;
    }
    ladderStepLanes (st, a, c, slope24 != 0, lanes);
    // The two halves run in time order on the same states, the second starting where the first
    // ended.
    ladderStepLanes (st, b, c, slope24 != 0, lanes);
    for (int k = 0; k < lanes; ++k)
        out[k] = openTop (FenkHalfband2x::downsample (states[k]->oversampler.down, a[k], b[k]), dry[k], fc[k], r[k]);
}
} // namespace

float diodeQ (float r) noexcept
{
    // Tops out at 16.8, just under the 17 at which the linear form of this diode ladder starts to
    // oscillate by itself; 0.25 gives 2.1.
    return std::pow (std::clamp (r, 0.0f, 1.0f), 1.5f) * 16.8f;
}

float diodeFeedback (ChannelState& s, float r) noexcept
{
    if (! s.diodeQValid || r != s.cachedDiodeResonance)
    {
        s.cachedDiodeQ = diodeQ (r);
        s.cachedDiodeResonance = r;
        s.diodeQValid = true;
    }
    return s.cachedDiodeQ;
}

void solveDiode (DiodeSolve& solve, float g, float q) noexcept
{
    const float G = g / (1.0f + g), H = 0.5f * G;
    // Gauss-Jordan with partial pivoting on M's left part; the steps on the
    // right-hand side are recorded for diodeStep.
    double M[4][4] = {
        { 1.0, -G, 0.0, G * q },
        { -H, 1.0, -H, 0.0 },
        { 0.0, -H, 1.0, -H },
        { 0.0, 0.0, -H, 1.0 },
    };
    // Each column is cleared in the rows above and below alike, so only the diagonal is left to
    // divide by. With g = 1 and q = 0, G is 0.5 and H is 0.25: the first column gives row 1 a
    // factor of -0.25, and its diagonal becomes 1 - 0.125 = 0.875.
    for (int col = 0; col < 4; ++col)
    {
        int pivot = col;
        for (int r2 = col + 1; r2 < 4; ++r2)
            if (std::abs (M[r2][col]) > std::abs (M[pivot][col]))
                pivot = r2;
        solve.pivot[col] = pivot;
        // A column without a usable pivot is skipped with zero factors, and diodeStep then sets
        // that stage to 0 instead of dividing by almost nothing.
        solve.singular[col] = std::abs (M[pivot][col]) < 1.0e-12;
        for (int r2 = 0; r2 < 4; ++r2)
            solve.factor[col][r2] = 0.0;
        if (solve.singular[col])
            continue;
        if (pivot != col)
            for (int c = 0; c < 4; ++c)
                std::swap (M[col][c], M[pivot][c]);
        for (int r2 = 0; r2 < 4; ++r2)
        {
            if (r2 == col)
                continue;
            const double f = M[r2][col] / M[col][col];
            solve.factor[col][r2] = f;
            for (int c = col; c < 4; ++c)
                M[r2][c] -= f * M[col][c];
        }
    }
    for (int i = 0; i < 4; ++i)
        solve.diagonal[i] = M[i][i];
}

float diodeTick (float* s, float x, float g, float r) noexcept
{
    const float q = diodeQ (r);
    DiodeSolve solve;
    solveDiode (solve, g, q);
    return diodeStep (s, x, g, q, solve);
}

float diodeStep (float* s, float x, float g, float q, const DiodeSolve& solve) noexcept
{
    const float G = g / (1.0f + g), H = 0.5f * G, B = 1.0f / (1.0f + g);

    // Solve M y = b exactly: M's elimination is in `solve`, b takes the same steps.
    double b[4] = { B * s[0] + G * x, B * s[1], B * s[2], B * s[3] };
    // As in solveDiode, the swap comes before the subtraction in each column. The solve must have
    // been made from the same g and q as passed here, or y would not fit the equations.
    for (int col = 0; col < 4; ++col)
    {
        if (solve.singular[col])
            continue;
        if (solve.pivot[col] != col)
            std::swap (b[col], b[solve.pivot[col]]);
        for (int r2 = 0; r2 < 4; ++r2)
            if (r2 != col)
                b[r2] -= solve.factor[col][r2] * b[col];
    }
    float y[4];
    for (int i = 0; i < 4; ++i)
        y[i] = solve.singular[i] ? 0.0f : (float) (b[i] / solve.diagonal[i]);

    // Each stage's nonlinear update linearises to the row of M it was solved
    // from: stage 1 integrates with gain G, so its state enters once; stages
    // 2-4 integrate with gain H = G/2 and their coupling doubles the state's
    // share (H (... - 2 s) + s = H (...) + B s). With the state counted once
    // there, the states ran away to the clamp for any input.
    const float t1 = tanhFloat (x - q * y[3] + y[1] - s[0]);
    const float t2 = tanhFloat (y[0] + y[2] - 2.0f * s[1]);
    const float t3 = tanhFloat (y[1] + y[3] - 2.0f * s[2]);
    const float t4 = tanhFloat (y[2] - 2.0f * s[3]);
    const float o[4] = { t1 * G + s[0], t2 * H + s[1], t3 * H + s[2], t4 * H + s[3] };
    for (int i = 0; i < 4; ++i)
        s[i] = clampState (2.0f * o[i] - s[i]);
    // The output is the fourth stage in every case, so slope24 has no effect on the diode.
    return o[3];
}

const float* formantPrewarps (ChannelState& s, float x, int shift, double sampleRate) noexcept
{
    // The key is the normalised cutoff, not Hz. The returned pointer leads into the state, so its
    // values change with the next rebuild.
    if (! s.formantValid || x != s.cachedFormantCutoff || shift != s.cachedFormantShift || sampleRate != s.cachedFormantRate)
    {
        const auto f = formantFrequencies (x, shift, sampleRate);
        for (int n = 0; n < 3; ++n)
            s.cachedFormantG[n] = (float) std::tan (pi * f[(size_t) n] / sampleRate);
        s.formantValid = true;
        s.cachedFormantCutoff = x;
        s.cachedFormantShift = shift;
        s.cachedFormantRate = sampleRate;
    }
    return s.cachedFormantG;
}

float combDelay (ChannelState& s, float fc, double sampleRate) noexcept
{
    if (! s.combValid || fc != s.cachedCombFc || sampleRate != s.cachedCombRate)
    {
        // The delay is one period of fc in samples: 480 Hz at 48000 Hz gives 100. The upper limit
        // sets the lowest pitch, about 20 Hz at 48000 but about 40 Hz at 96000.
        s.cachedCombDelay = (float) std::clamp (sampleRate / std::max ((double) fc, 1.0e-3), 1.0, 2398.0);
        s.combValid = true;
        s.cachedCombFc = fc;
        s.cachedCombRate = sampleRate;
    }
    return s.cachedCombDelay;
}

float combTick (ChannelState& s, float x, float d, float h) noexcept
{
    // The cursor is a working copy, so its new position has to be stored back or the next sample
    // would start from the old one.
    CombCursor c = combCursor (s);
    const float y = combStep (c, x, d, h);
    storeCombCursor (c, s);
    return y;
}

std::array<float, 3> formantFrequencies (float x, int shift, double sampleRate) noexcept
{
    const float position = std::clamp (x, 0.0f, 1.0f) * 4.0f;
    const int i = std::min ((int) std::floor (position), 3);
    const float frac = position - (float) i;
    const float factor = shift == 0 ? 0.85f : (shift == 2 ? 1.2f : 1.0f);
    std::array<float, 3> f {};
    for (int n = 0; n < 3; ++n)
        f[(size_t) n] = std::clamp ((vowels[i][n] + (vowels[i + 1][n] - vowels[i][n]) * frac) * factor,
                                    20.0f, (float) (0.49 * sampleRate));
    return f;
}

float processFilterSample (ChannelState& s, float x, int type, int slope24, int stages, int variant,
                           float fc, float normalisedCutoff, float r, float k,
                           double sampleRate, const float* prewarp, const ResoLink* resoLink) noexcept
{
    auto gFor = [&] (double divisor)
    {
        if (prewarp != nullptr)
            return *prewarp;
        return cachedPrewarp (s, fc, divisor);
    };
    // At full resonance this is 0.9; staying below 1 lets the phaser's loop die away, as its
    // all-pass chain has a gain of 1.
    const float h = 0.9f * r;

    switch (type)
    {
        case lp: case bp: case hp: case notch:
        {
            // For the other three the type number itself serves as svfTick's output number, so the
            // two numberings have to stay in step.
            const int output = type == notch ? 3 : type;
            const float g = gFor (sampleRate);
            float y;
            // The steeper slope puts a stage with fixed damping of the square root of 2 in front,
            // so that only the second one resonates.
            if (slope24 != 0)
                y = svfTick (s.svf2, svfTick (s.svf1, x, g, 1.4142135f, output), g, k, output);
            else
                y = svfTick (s.svf1, x, g, k, output);
            return type == lp ? openTop (y, x, fc, r) : y;
        }
        case comb:
            return combTick (s, x, combDelay (s, fc, sampleRate), h);
        case ladder:
        case diode:
        {
            const float g = gFor (2.0 * sampleRate);
            float a, b;
            const float dry = FenkHalfband2x::delayedInput (s.oversampler.up);
            FenkHalfband2x::upsample (s.oversampler.up, x, a, b);
            if (type == ladder)
            {
                const auto c = ladderCoefficients (g, cachedLadderQ (s, r));
                a = ladderStep (s.ladderState, a, c, slope24 != 0);
                b = ladderStep (s.ladderState, b, c, slope24 != 0);
            }
            else
            {
                const float q = diodeFeedback (s, r);
                // The elimination is far dearer than a step, so it is redone only when g or q
                // moves; both half-samples share it.
                if (! s.diodeSolveValid || g != s.solvedDiodeG || q != s.solvedDiodeQ)
                {
                    solveDiode (s.diodeSolve, g, q);
                    s.solvedDiodeG = g;
                    s.solvedDiodeQ = q;
                    s.diodeSolveValid = true;
                }
                a = diodeStep (s.diodeState, a, g, q, s.diodeSolve);
                b = diodeStep (s.diodeState, b, g, q, s.diodeSolve);
            }
            return openTop (FenkHalfband2x::downsample (s.oversampler.down, a, b), dry, fc, r);
        }
        case formant:
        {
            const float* const g = formantPrewarps (s, normalisedCutoff, variant, sampleRate);
            // The damping falls from about 3.33 at r = 0 to about 0.16 at r = 1, which narrows the
            // three bands.
            const float kf = 1.0f / (6.0f * r * r + 0.3f);
            float out[3];
            for (int n = 0; n < 3; ++n)
                out[n] = svfTick (s.formantState + 2 * n, x, g[n], kf, 1);
            return (out[0] + 0.7f * out[1] + 0.45f * out[2]) * 0.6f;
        }
        case reso:
            // Without a complete link the input passes through unchanged.
            return resoLink != nullptr && resoLink->bank != nullptr && resoLink->channel != nullptr
                 ? resoLink->bank->process (*resoLink->channel, resoLink->side, x) : x;
        default: // PHASER, and any type above RESO
        {
            // Settings 0 to 3 give 2, 4, 6 or 8 all-pass sections.
            const int n = 2 * (std::clamp (stages, 0, 3) + 1);
            const float g = gFor (sampleRate);
            // The feedback takes the chain's output from the previous sample, so this loop does
            // have a one-sample delay.
            float u = x + h * s.phaserLast;
            for (int i = 0; i < n; ++i)
            {
                const float lpv = (u * g + s.phaserState[i]) / (g + 1.0f);
                s.phaserState[i] = flushNonFinite (2.0f * lpv - s.phaserState[i]);
                // Twice the low-pass minus the input is a first-order all-pass, which turns the
                // phase and keeps the level.
                u = 2.0f * lpv - u;
            }
            s.phaserLast = flushNonFinite (u);
            // Averaging with the input makes the notches, where the chain has turned the phase by
            // half a cycle.
            return (u + x) * 0.5f;
        }
    }
}

void BodyCoefficients::compute (const float frequencies[3], float q, double sampleRate) noexcept
{
    for (int i = 0; i < 3; ++i)
    {
        const double f = std::clamp ((double) frequencies[i], 20.0, 0.49 * sampleRate);
        const double w = 2.0 * pi * f / sampleRate;
        // The floor on q keeps a zero or negative value from dividing by zero or making the filter
        // unstable.
        const double alpha = std::sin (w) / (2.0 * std::max ((double) q, 0.1));
        const double norm = 1.0 + alpha;
        // A band-pass with a gain of 1 at its centre, so the gains in processBody set each peak's
        // level directly.
        b0[i] = (float) (alpha / norm);
        b2[i] = (float) (-alpha / norm);
        a1[i] = (float) (-2.0 * std::cos (w) / norm);
        a2[i] = (float) ((1.0 - alpha) / norm);
    }
}

float processBody (BodyState& s, const BodyCoefficients& c, float x, float mix, const float gains[3]) noexcept
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // Transposed direct form II, b1 = 0.
        const float y = c.b0[i] * x + s.z[i][0];
        // This line needs the old z[i][1], so it has to come before the next one overwrites it.
        s.z[i][0] = flushNonFinite (-c.a1[i] * y + s.z[i][1]);
        s.z[i][1] = flushNonFinite (c.b2[i] * x - c.a2[i] * y);
        sum += gains[i] * y;
    }
    // The bands are added on top of the input; a mix of 0 returns x while the filters keep
    // running.
    return x + mix * sum;
}
} // namespace fenkfilter
