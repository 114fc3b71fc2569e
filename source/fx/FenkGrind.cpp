/*
 * Distorts a mono or stereo block with one of five shapers: three run at four times the sample
 * rate, two at the base rate. process clamps the parameters into a BlockValues, sets the smoother
 * targets and hands the block to run, which steps the smoothers once per sample and calls
 * processSample for each channel. Each channel keeps its own filters, hold counters and feedback,
 * while mixValue, toneHigh, toneLow and gain are members that run must set before processSample
 * reads them. prepare derives the rate-dependent coefficients and resets; the first block after a
 * reset jumps to its parameter values and may warm up on silence.
 */
#include "fx/FenkGrind.h"
#include "processor/FenkSampleFunctions.h"

#include <algorithm>
#include <cmath>

namespace fenkfx
{
namespace
{
constexpr float pi = 3.14159265358979f;
constexpr double twoPiD = 6.283185307179586;

// t := 4 frac((v + 1) / 4), the position inside one period of the fold shapes.
inline float foldPosition (float v) noexcept
{
    const float u = (v + 1.0f) * 0.25f;
    return 4.0f * (u - std::floor (u));
}

inline float clipValue (float v) noexcept { return std::clamp (v, -1.0f, 1.0f); }
// Antiderivative of clipValue. Both branches give 0.5 at |v| = 1; a step there would show up as a
// spike in the quotient that antialiased forms.
inline float clipIntegral (float v) noexcept
{
    const float a = std::abs (v);
    return a <= 1.0f ? 0.5f * v * v : a - 0.5f;
}

// RECTIFY blends full-wave |v| with half-wave rectification (positive half for
// sym >= 0, negative half otherwise) by a = |sym|.
inline float rectValue (float v, float a, bool positive) noexcept
{
    const float h = positive ? std::max (v, 0.0f) : std::max (-v, 0.0f);
    return (1.0f - a) * std::abs (v) + a * h;
}
// Antiderivative of rectValue for the same a and polarity; the two must change together. The
// half-wave part is negative for v < 0 because an integral taken from 0 downward over positive
// values is negative.
inline float rectIntegral (float v, float a, bool positive) noexcept
{
    float H = 0.0f;
    if (positive && v > 0.0f)
        H = 0.5f * v * v;
    else if (! positive && v < 0.0f)
        H = -0.5f * v * v;
    return (1.0f - a) * std::abs (v) * v * 0.5f + a * H;
}

// Returns the mean of f between the previous input and this one, as the difference of the
// antiderivative over the difference of the input. For the clipper a step from 0 to 2 gives 1.5 /
// 2 = 0.75 instead of a hard 1. When the inputs nearly coincide the quotient would lose its
// precision, so f is taken at their midpoint. m belongs to one function and one channel.
template <typename F, typename DF>
inline float antialiased (Grind::Antiderivative& m, float v, F&& f, DF&& integral) noexcept
{
    const float Fv = integral (v);
    float out;
    if (std::abs (v - m.vp) >= 1.0e-4f)
        out = (Fv - m.Fp) / (v - m.vp);
    else
        out = f (0.5f * (v + m.vp));
    m.vp = v;
    m.Fp = Fv;
    return finiteOrZero (out);
}

// Two cascaded halfband stages up, a stage on each 4x sample, two stages down:
// the outer decimation takes the held second 2x-rate sample of the previous
// base sample and the first of this one.
template <typename Stage>
inline float through4x (FenkHalfband2x::History& up1, FenkHalfband2x::History& up2,
                        FenkHalfband2x::History& downInner, FenkHalfband2x::History& downOuter,
                        float& held, float x, Stage&& stage) noexcept
{
    float a0, a1, b[4];
    FenkHalfband2x::upsample (up1, x, a0, a1);
    FenkHalfband2x::upsample (up2, a0, b[0], b[1]);
    FenkHalfband2x::upsample (up2, a1, b[2], b[3]);
    // The stage sees the four samples in time order, which its oscillator phase and antiderivative
    // memory depend on.
    for (auto& s : b)
        s = stage (s);
    const float d0 = FenkHalfband2x::downsample (downInner, b[0], b[1]);
    const float d1 = FenkHalfband2x::downsample (downInner, b[2], b[3]);
    const float y = FenkHalfband2x::downsample (downOuter, held, d0);
    held = d1;
    return y;
}
} // namespace

// The three folds repeat every 4 units of v. The triangle passes -1 to 1 unchanged and then turns
// back, so 1.5 gives 0.5 and 2 gives 0.
float Grind::shapeValue (int shape, float v) noexcept
{
    switch (shape)
    {
        case sine: return std::sin (v * pi * 0.5f);
        case tri: { const float t = foldPosition (v); return t < 2.0f ? t - 1.0f : 3.0f - t; }
        case saw: return foldPosition (v) * 0.5f - 1.0f;
        default: return foldPosition (v) < 2.0f ? -1.0f : 1.0f;
    }
}

// Antiderivatives of the shapes in shapeValue. Those written in t are 0 at both t = 0 and t = 4,
// and their pieces meet at t = 2, so they stay continuous when the position wraps. That works
// because each shape averages to zero over a period.
float Grind::shapeIntegral (int shape, float v) noexcept
{
    switch (shape)
    {
        case sine: return -std::cos (v * pi * 0.5f) / (pi * 0.5f);
        case tri: { const float t = foldPosition (v); return t < 2.0f ? 0.5f * t * t - t : 3.0f * t - 0.5f * t * t - 4.0f; }
        case saw: { const float t = foldPosition (v); return 0.25f * t * t - t; }
        default: { const float t = foldPosition (v); return t < 2.0f ? -t : t - 4.0f; }
    }
}

float Grind::noteFrequency (float noteHz) noexcept
{
    // NaN, infinity and anything up to 1 Hz count as no usable note and give 110 Hz; a low but
    // real 5 Hz is raised to 20 instead.
    return (! std::isfinite (noteHz) || noteHz <= 1.0f) ? 110.0f : std::clamp (noteHz, 20.0f, 8000.0f);
}

float Grind::carrierHz (float ratioValue, float noteHz) noexcept
{
    return std::clamp (std::clamp (ratioValue, 0.05f, 16.0f) * noteFrequency (noteHz), 0.1f, 20000.0f);
}

Grind::Grind()
{
    reset();
}

void Grind::prepare (double newRate)
{
    rate = validRate (newRate);
    // One-pole coefficients for the base rate, so the filters using them must step once per base
    // sample. At 48 kHz p900 is about 0.889. The envelope's time constants are 6 ms rising and 120
    // ms falling.
    p900 = (float) std::exp (-twoPiD * 900.0 / rate);
    p4000 = (float) std::exp (-twoPiD * 4000.0 / rate);
    attack = (float) std::exp (-1.0 / (0.006 * rate));
    release = (float) std::exp (-1.0 / (0.12 * rate));
    reset();
}

void Grind::reset() noexcept
{
    for (auto& c : channels)
    {
        c = Channel {};
        c.foldOs.clear();
        c.clipOs.clear();
    }
    for (auto* s : { &grindAmount, &symmetry, &feedback, &tone, &mix, &outputGain, &folds, &index, &ratio })
        s->reset (rate);
    // Makes the next process call jump the smoothers to their targets rather than glide from stale
    // values.
    started = false;
}

float Grind::processSample (Channel& c, int channelIndex, float x, const BlockValues& block,
                            float drive, float sym, float fb, float foldGain, float fbFoldGain,
                            float idx, float gate) noexcept
{
    // clamp lets NaN through, so finiteOrZero has to come after it.
    const float xd = finiteOrZero (std::clamp (x * drive, -8.0f, 8.0f));
    // Uses the feedback stored by the previous sample. The gate closes as the input level falls,
    // so the loop fades with the input instead of ringing on by itself.
    const float fbTerm = fb > 0.0f ? gate * fb * c.fbState : 0.0f;
    // Relies on the three 4x types having the lowest type numbers.
    const bool oversampled = block.type <= rectify;

    float y = 0.0f;
    float quantised = 0.0f;
    switch (block.type)
    {
        case foldback:
        {
            const float u = std::clamp (0.8f * sym + xd * foldGain + fbTerm, -8.0f, 8.0f);
            const float oscAmount = gate * idx * 3.5f;
            y = through4x (c.foldOs.up1, c.foldOs.up2, c.foldOs.downInner, c.foldOs.downOuter, c.foldOs.held, u,
                           [&] (float s)
                           {
                               // Runs four times per base sample, matching the quartered increment
                               // from run. The right channel reads the same cycle 0.15 ahead,
                               // which makes the modulation differ between the sides.
                               c.phase += block.phaseIncrement;
                               c.phase -= std::floor (c.phase);
                               float p = c.phase + (channelIndex == 1 ? 0.15f : 0.0f);
                               p -= std::floor (p);
                               const float v = std::clamp (s + std::sin (2.0f * pi * p) * oscAmount, -8.0f, 8.0f);
                               return antialiased (c.foldAd, v,
                                                   [&] (float a) { return shapeValue (block.shape, a); },
                                                   [&] (float a) { return shapeIntegral (block.shape, a); });
                           });
            break;
        }
        case hardClip:
        {
            const float u = finiteOrZero (0.9f * sym + xd + fbTerm);
            y = through4x (c.clipOs.up1, c.clipOs.up2, c.clipOs.downInner, c.clipOs.downOuter, c.clipOs.held, u,
                           [&] (float v) { return antialiased (c.clipAd, v, clipValue, clipIntegral); });
            break;
        }
        case rectify:
        {
            const float u = std::clamp (xd + fbTerm, -8.0f, 8.0f);
            const float a = std::abs (sym);
            const bool positive = sym >= 0.0f;
            // Shares the halfband histories with the hard clip but keeps its own antiderivative
            // memory, since a stored integral only fits the function it came from. The tanh sits
            // inside the 4x stage, so the downsampling filters also act on the harmonics it adds.
            y = through4x (c.clipOs.up1, c.clipOs.up2, c.clipOs.downInner, c.clipOs.downOuter, c.clipOs.held, u,
                           [&] (float v)
                           {
                               return std::tanh (antialiased (c.rectAd, v,
                                                              [&] (float s) { return rectValue (s, a, positive); },
                                                              [&] (float s) { return rectIntegral (s, a, positive); }));
                           });
            break;
        }
        case bitcrush:
        {
            const float u = std::clamp (0.5f * sym + xd + fbTerm, -8.0f, 8.0f);
            const float t = std::tanh (u);
            // Rounds to the nearest multiple of q: with 3 bits q is 0.25, and t = 0.4 becomes 0.5.
            quantised = std::floor (t / block.q + 0.5f) * block.q;
            // A count of 3 holds a value for three samples; a new hold length takes effect when
            // the current one runs out.
            if (c.crushCount < 1)
            {
                c.crushHeld = quantised;
                c.crushCount = block.holdBits;
            }
            --c.crushCount;
            y = c.crushHeld;
            break;
        }
        default:
        {
            const float u = finiteOrZero (0.5f * sym + xd + fbTerm);
            if (c.srCount < 1)
            {
                c.srHeld = std::tanh (u);
                c.srCount = block.holdRate;
            }
            --c.srCount;
            y = c.srHeld;
            break;
        }
    }

    // The dry ring always runs, so that a switch between the 4x and base-rate
    // types changes the alignment at once without stale history.
    c.dryRing[(size_t) c.dryWrite] = flushState (x);
    // Delays the dry signal by 47 samples to line up with the oversampled path. The mask wraps
    // negative indices: a write position of 10 reads slot 27.
    const float dry = oversampled ? c.dryRing[(size_t) ((c.dryWrite - 47) & 63)] : x;
    c.dryWrite = (c.dryWrite + 1) & 63;

    // With R at 0 the DC blocker is a plain difference that keeps no memory of its past output, so
    // a constant input gives 0 from its second sample on.
    const float R = block.warmingUp ? 0.0f : 0.999f;
    const float d = flushState (y - c.dcX1 + R * c.dcY1);
    c.dcX1 = flushState (y);
    c.dcY1 = d;

    float newFb = 0.0f;
    if (fb > 0.0f)
    {
        switch (block.type)
        {
            case foldback:
            {
                // The foldback loop folds its output again, by up to 14.95 times at full feedback,
                // then removes highs above about 4 kHz and DC. The tanh keeps what is fed back
                // within -1 to 1.
                const float z = d * fbFoldGain;
                const float z2 = antialiased (c.fbFoldAd, z,
                                              [] (float a) { return shapeValue (tri, a); },
                                              [] (float a) { return shapeIntegral (tri, a); });
                c.fbLp = flushState (c.fbLp + (1.0f - p4000) * (z2 - c.fbLp));
                const float fd = flushState (c.fbLp - c.fbDcX1 + R * c.fbDcY1);
                c.fbDcX1 = c.fbLp;
                c.fbDcY1 = fd;
                newFb = std::tanh (fd);
                break;
            }
            case hardClip:
            case rectify: newFb = d; break;
            // Feeds back the fresh quantised value, not the held one, whereas the rate reducer
            // below feeds back its held sample.
            case bitcrush: newFb = quantised; break;
            default: newFb = c.srHeld; break;
        }
    }
    c.fbState = flushState (newFb);

    // Splits the signal at 900 Hz into a low part and the remainder. At tone 0.5 both are scaled
    // by 0.8, which leaves the balance flat; at 1 only the remainder is left, at 1.6.
    c.toneLp = flushState (c.toneLp + (1.0f - p900) * (d - c.toneLp));
    const float out = std::clamp (finiteOrZero (((d - c.toneLp) * toneHigh + c.toneLp * toneLow) * gain), -8.0f, 8.0f);
    return dry + (out - dry) * mixValue;
}

void Grind::run (float* left, float* right, int n, const BlockValues& block) noexcept
{
    const int numChannels = right != nullptr ? 2 : 1;
    float* data[2] = { left, right };

    for (int i = 0; i < n; ++i)
    {
        const float drive = std::clamp (grindAmount.next(), 0.0f, 1.0f) * 8.0f + 1.0f;
        const float sym = std::clamp (symmetry.next(), -1.0f, 1.0f);
        mixValue = std::clamp (mix.next(), 0.0f, 1.0f);
        const float toneValue = std::clamp (tone.next(), 0.0f, 1.0f);
        toneHigh = toneValue * 1.6f;
        toneLow = (1.0f - toneValue) * 1.6f;
        gain = outputGain.next();
        const float fbAmount = std::clamp (feedback.next(), 0.0f, 1.0f);
        // Recomputes the power only when the smoothed amount moves. An amount of 0.5 gives a gain
        // of about 0.61; full feedback gives 0.93.
        if (fbAmount != lastFeedbackAmount)
        {
            lastFeedbackAmount = fbAmount;
            lastFeedbackGain = fbAmount > 1.0e-6f ? std::clamp (0.93f * std::pow (fbAmount, 0.6f), 0.0f, 0.93f) : 0.0f;
        }
        const float fb = lastFeedbackGain;
        const float foldGain = std::clamp (folds.next(), 0.0f, 1.0f) * 15.0f + 1.0f;
        const float fbFoldGain = fb * 15.0f + 1.0f;
        const float idx = std::clamp (index.next(), 0.0f, 1.0f);
        const float ratioValue = ratio.next();

        BlockValues sampleBlock = block;
        const float carrier = carrierHz (ratioValue, block.noteHz);
        // Cycles per 4x sample: a 480 Hz carrier at 48 kHz advances 0.0025 each time, or 0.01 per
        // base sample.
        sampleBlock.phaseIncrement = carrier / (float) rate * 0.25f;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& c = channels[(size_t) ch];
            const float x = data[ch][i];
            const float ax = std::abs (x);
            const float k = ax > c.env ? attack : release;
            c.env = flushState (k * c.env + (1.0f - k) * ax);
            // The gate is fully open from an envelope of 0.125 upward.
            const float gate = std::clamp (8.0f * c.env, 0.0f, 1.0f);
            data[ch][i] = processSample (c, ch, x, sampleBlock, drive, sym, fb, foldGain, fbFoldGain, idx, gate);
        }
    }
}

void Grind::process (float* left, float* right, int n, const GrindParams& p, float noteHz) noexcept
{
    // Returns before started is touched, so an empty block does not use up the jump and the
    // warm-up.
    if (n < 1 || left == nullptr)
        return;

    const float f0 = noteFrequency (noteHz);

    BlockValues block;
    block.type = std::clamp (p.type, 0, 4);
    block.shape = std::clamp (p.shape, 0, 3);
    const float bits = std::clamp (p.bits, 1.0f, 12.0f);
    block.q = std::pow (2.0f, 1.0f - bits);
    block.holdBits = std::clamp ((int) std::round (p.downsample), 1, 40);
    const float srate = std::clamp (p.srate, 200.0f, 20000.0f);
    // The hold is a whole number of samples, so the rate reached is a divisor of the real one:
    // 20000 at 48 kHz gives 2.4, rounded to 2, and thus 24000.
    block.holdRate = std::max (1, (int) std::lround (rate / (double) srate));
    block.noteHz = f0;

    const bool jump = ! started;
    grindAmount.setTarget (p.grind, jump);
    symmetry.setTarget (p.symmetry, jump);
    feedback.setTarget (p.feedback, jump);
    tone.setTarget (p.tone, jump);
    mix.setTarget (p.mix, jump);
    outputGain.setTarget (dbToGain (p.output), jump);
    folds.setTarget (p.folds, jump);
    index.setTarget (p.index, jump);
    ratio.setTarget (p.ratio, jump);

    if (! started)
    {
        started = true;
        if (warmUpRequested)
        {
            // 128 samples of silence with the DC blockers wide open, keeping the
            // oscillator phases and hold counters as they were.
            float silenceL[128] = {}, silenceR[128] = {};
            const float phase0 = channels[0].phase, phase1 = channels[1].phase;
            const int crush0 = channels[0].crushCount, crush1 = channels[1].crushCount;
            const int sr0 = channels[0].srCount, sr1 = channels[1].srCount;
            BlockValues warm = block;
            warm.warmingUp = true;
            // A symmetry offset makes even silence come out as a constant. This run settles the
            // filters and the DC blocker's input memory on that constant, so the real block does
            // not begin with a step. It needs the smoother targets set above.
            run (silenceL, right != nullptr ? silenceR : nullptr, 128, warm);
            channels[0].phase = phase0; channels[1].phase = phase1;
            channels[0].crushCount = crush0; channels[1].crushCount = crush1;
            channels[0].srCount = sr0; channels[1].srCount = sr1;
            // Drops what the warm-up left in the DC blockers' outputs but keeps their settled
            // input memories.
            for (auto& c : channels)
                c.dcY1 = c.fbDcY1 = 0.0f;
        }
    }

    run (left, right, n, block);

    // Acts after the mix, so the dry part is clipped as well.
    if (p.limit)
        softClipBlock (left, right, n);
}
} // namespace fenkfx
