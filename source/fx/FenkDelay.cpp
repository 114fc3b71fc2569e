/*
 * Writes the input plus filtered feedback into two delay lines and mixes up to 64 taps read from
 * them into the block, in place. Once per block tapLayout turns the parameters into tap times,
 * levels and pan gains, which process takes as targets and approaches sample by sample. The
 * feedback worked out at the end of one sample enters the lines at the start of the next, before
 * the taps are read. Both lines share one write index. prepare has to run before process; reset
 * clears the signal state but leaves the random generator where it is.
 */
#include "fx/FenkDelay.h"
#include "fx/FenkFxCommon.h"
#include "fx/FenkSyncMultiplier.h"
#include "fx/FenkFxDelayLine.h"
#include "processor/FenkSampleFunctions.h"

#include <algorithm>
#include <cmath>

namespace fenkfx
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double halfPi = 1.5707963267948966;
constexpr float sqrt2 = 1.41421356f;
constexpr float feedbackBound = 16.0f;

// One smoothing step that lands on the target once within 1e-6, so that feedback or mix turned
// down to 0 gets there exactly instead of approaching it for ever.
inline float snapOrFlush (float value, float target, float step) noexcept
{
    value += (target - value) * step;
    if (std::abs (target - value) <= 1.0e-6f)
        return target;
    return flushState (value);
}
} // namespace

void Delay::prepare (double sampleRate, double maximum)
{
    rate = validRate (sampleRate);
    // A maximum that is not finite becomes 5 s. The lower bound of 0.01 also keeps the clamps from
    // 0.001 to the maximum in the other methods valid.
    maxSeconds = std::isfinite (maximum) ? std::clamp (maximum, 0.01, 5.0) : 5.0;
    const auto length = (size_t) std::max (4.0, std::ceil (maxSeconds * rate));
    for (auto& line : lines)
        line.assign (length);
    // The reset below then clears no samples; it relies on assign leaving the new lines zeroed.
    dirtyLength = 0;
    coefficient = (float) std::exp (-1.0 / (0.018 * rate));
    // Pole of a one-pole low-pass at 900 Hz, about 0.88 at 44.1 kHz.
    p900 = (float) std::exp (-twoPi * 900.0 / rate);
    inverseRate = 1.0 / rate;
    reset();
}

void Delay::reset() noexcept
{
    // Writes run from index 0 up after each reset, so everything past
    // dirtyLength is still zero: a note-on clears only what was written.
    for (auto& line : lines)
        std::fill_n (line.data(), std::min ((size_t) dirtyLength, line.size()), 0.0f);
    dirtyLength = 0;
    writeIndex = 0;
    tapTime.fill (0.0);
    for (auto* a : { &tapLevel, &tapLeft, &tapRight })
        a->fill (0.0f);
    fbPath = {};
    wowPhase = 0.0;
    drift = 0.0f;
    // Tone, mix, character and feedback keep their old values here; this flag makes the next block
    // load them, and all taps, straight from the targets.
    firstBlock = true;
}

double Delay::delaySeconds (const DelayParams& p, double bpm, double maximum) noexcept
{
    if (p.syncOn)
    {
        // A tempo that is not finite counts as 120 bpm, and the floor of 1 bpm prevents a division
        // by zero. One beat at 120 bpm is 0.5 s.
        const double tempo = std::isfinite (bpm) ? std::max (bpm, 1.0) : 120.0;
        return std::clamp (60.0 / tempo * syncedBeats (p.syncNum, p.syncDen, p.syncMultExp), 0.001, maximum);
    }
    const double t = std::isfinite (p.time) ? (double) p.time : 0.001;
    return std::clamp (t, 0.001, maximum);
}

Delay::TapLayout Delay::tapLayout (const DelayParams& p, double sampleRate, double bpm, double maximum, int length) noexcept
{
    TapLayout out;
    out.count = std::clamp ((int) p.taps, 1, maxTaps);
    const float spread = std::clamp (finiteOrZero (p.spread), -1.0f, 1.0f);
    const float taper = std::clamp (finiteOrZero (p.taper), -1.0f, 1.0f);
    const float width = std::clamp (finiteOrZero (p.width), 0.0f, 1.0f);

    // Times: each interval is the previous one times the spread ratio.
    const double keyRatio = std::isfinite (p.keyRatio) && p.keyRatio > 0.0f ? (double) p.keyRatio : 1.0;
    // The key ratio is applied to a time already limited, so the product is limited again below: 4
    // s at ratio 2 with a 5 s maximum gives 5 s.
    const double t = delaySeconds (p, bpm, maximum);
    const double limit = (double) std::max (length - 2, 1);
    // Spread 1 makes each interval a quarter of the one before, -1 four times as long, and 0 keeps
    // them equal.
    const double ratio = std::exp2 (-2.0 * (double) spread);
    double interval = (double) (float) (std::clamp (keyRatio * t, 0.001, maximum) * sampleRate);
    double sum = 0.0;
    // Fills all 64 times, not just the used ones, because process glides every tap. With 1000
    // samples and spread 0.5 (ratio 0.5) the taps fall at 1000, 1500, 1750 and so on towards 2000.
    for (int i = 0; i < maxTaps; ++i)
    {
        if (i > 0)
            interval = std::clamp (interval * ratio, 0.25, (double) (length - 2));
        sum += interval;
        // Taps that would lie beyond the line gather at its end. The running sum itself is not
        // limited.
        out.time[(size_t) i] = std::clamp (sum, 1.0, limit);
    }

    // Levels: falling (taper > 0) or rising (taper < 0) by up to 0.03, then
    // normalised to a summed power of 1.
    double power = 0.0;
    for (int i = 0; i < out.count; ++i)
    {
        float level = 1.0f;
        if (std::abs (taper) >= 1.0e-4f)
        {
            // The quietest level for this taper. At 0.5 it is about 0.17, so three taps get 1,
            // 0.42 and 0.17 before they are normalised.
            const float b = std::pow (0.03f, std::abs (taper));
            const float x = out.count > 1 ? (float) i / (float) (out.count - 1) : 0.0f;
            // A single tap with negative taper gets b here rather than 1; the normalisation below
            // brings it back to 1.
            level = std::pow (b, taper > 0.0f ? x : 1.0f - x);
        }
        out.level[(size_t) i] = level;
        power += (double) level * (double) level;
    }
    if (power > 1.0e-9)
    {
        // Four equal taps are each scaled to 0.5, so more taps do not add power.
        const float norm = (float) (1.0 / std::sqrt (power));
        for (int i = 0; i < out.count; ++i)
            out.level[(size_t) i] *= norm;
    }

    // Pan: even taps lean right, odd taps left, by WIDTH; equal power.
    for (int i = 0; i < maxTaps; ++i)
    {
        const double side = (i % 2 == 0 ? 1.0 : -1.0) * (double) width;
        // Maps side from -1..1 to a quarter circle. Width 0 gives 45 degrees, where the factor
        // sqrt2 makes both gains 1; width 1 gives an even tap 0 on the left and 1.41 on the right.
        const double a = (side + 1.0) * 0.5 * halfPi;
        out.leftGain[(size_t) i] = (float) std::cos (a) * sqrt2;
        out.rightGain[(size_t) i] = (float) std::sin (a) * sqrt2;
    }
    return out;
}

float Delay::read (int channel, double d) const noexcept
{
    return readDelayLine (lines[(size_t) channel].data(), (int) lines[(size_t) channel].size(), writeIndex, (double) d);
}

float Delay::nextRandom() noexcept
{
    constexpr uint64_t mask48 = (1ull << 48) - 1;
    // The product may wrap at 64 bits without harm, since the mask keeps only the low 48 bits and
    // those stay exact.
    randomState = (randomState * 25214903917ull + 11ull) & mask48;
    const double u = (double) (randomState >> 16) * (1.0 / 4294967296.0);
    // The conversion to float could round up to 1; the limit keeps the result below it.
    return (float) std::min (u, 0.9999999);
}

void Delay::process (float* left, float* right, int n, const DelayParams& p, double sampleRateIn, double bpm) noexcept
{
    // A length above 4 makes maxD at least 3, the lower bound of the read clamps below.
    const int length = lineLength();
    if (n < 1 || left == nullptr || length <= 4)
        return;
    const double blockRate = sampleRateIn > 0.0 ? sampleRateIn : rate;
    const float sr = (float) blockRate;

    // Block targets.
    const int type = std::clamp ((int) p.type, 0, 2);
    const auto layout = tapLayout (p, blockRate, bpm, maxSeconds, length);
    const int taps = layout.count;
    tapTimeTarget = layout.time;
    tapLevelTarget = layout.level;
    tapLeftTarget = layout.leftGain;
    tapRightTarget = layout.rightGain;
    const float toneTarget = std::clamp (finiteOrZero (p.tone), 0.0f, 1.0f);
    const float mixTarget = std::clamp (finiteOrZero (p.mix), 0.0f, 1.0f);
    const float characterTarget = std::clamp (finiteOrZero (p.character), 0.0f, 1.0f);
    const float feedbackTarget = std::clamp (finiteOrZero (p.feedback), 0.0f, 1.0f);

    if (firstBlock)
    {
        tapTime = tapTimeTarget;
        tapLevel = tapLevelTarget;
        tapLeft = tapLeftTarget;
        tapRight = tapRightTarget;
        tone = toneTarget;
        mix = mixTarget;
        character = characterTarget;
        feedback = feedbackTarget;
        firstBlock = false;
    }

    const float step = 1.0f - coefficient;
    const double stepD = (double) step;
    const bool stereo = right != nullptr;
    const bool tape = type == typeTape;
    const bool crossed = type == typePingPong;
    const double maxD = (double) (length - 2);

    for (int i = 0; i < n; ++i)
    {
        // Every tap glides, used or not, so that a change of the tap count
        // finds the new taps already in place.
        for (size_t j = 0; j < (size_t) maxTaps; ++j)
        {
            // Gliding the read position bends the pitch of the echoes for a moment where a jump
            // would click.
            tapTime[j] += (tapTimeTarget[j] - tapTime[j]) * stepD;
            tapLevel[j] += (tapLevelTarget[j] - tapLevel[j]) * step;
            tapLeft[j] += (tapLeftTarget[j] - tapLeft[j]) * step;
            tapRight[j] += (tapRightTarget[j] - tapRight[j]) * step;
        }
        for (size_t j = 0; j < (size_t) maxTaps; ++j)
        {
            // Levels and gains fading to 0 shrink without end; cutting them at 1e-30 stops them
            // before they become denormal and slow the arithmetic.
            tapLevel[j] = std::abs (tapLevel[j]) > 1.0e-30f ? tapLevel[j] : 0.0f;
            tapLeft[j] = std::abs (tapLeft[j]) > 1.0e-30f ? tapLeft[j] : 0.0f;
            tapRight[j] = std::abs (tapRight[j]) > 1.0e-30f ? tapRight[j] : 0.0f;
        }
        tone = snapOrFlush (tone, toneTarget, step);
        mix = snapOrFlush (mix, mixTarget, step);
        character = snapOrFlush (character, characterTarget, step);
        feedback = snapOrFlush (feedback, feedbackTarget, step);

        // Feedback amount and tone weights of the repeats.
        const float toneHigh = tone * 1.6f, toneLow = (1.0f - tone) * 1.6f;
        // A feedback of 0.5 gives about 0.59 and full feedback 0.9. This is the gain before the
        // tone weights.
        const float fb = feedback > 1.0e-6f ? std::min (0.9f * std::pow (feedback, 0.6f), 0.9f) : 0.0f;

        // TAPE wow and drift move every read position together.
        double m = 0.0;
        // Full character swings the read position by up to 10 ms for the sine alone, 441 samples
        // at 44.1 kHz.
        const float wowDepth = character * 0.01f * sr;
        const bool wow = tape && wowDepth > 1.0e-4f;
        if (wow)
        {
            // From 0.3 Hz up to 6 Hz as character rises, timed by the prepared rate, not the
            // caller's.
            wowPhase += ((double) character * 5.7 + 0.3) * inverseRate;
            if (wowPhase >= 1.0)
                wowPhase -= 1.0;
            const float u = nextRandom();
            // A random walk with a small pull back towards 0, which keeps the drift from wandering
            // off.
            drift = flushState (drift + (u - 0.5f - 0.02f * drift) * 0.002f);
            m = (std::sin (twoPi * wowPhase) + (double) drift) * (double) wowDepth;
        }
        // These values come from the previous sample. Ping-pong feeds each line from the other
        // channel's path, so an echo changes sides on each pass round the loop.
        const float fl = fb * (crossed ? fbPath[1].value : fbPath[0].value);
        const float fr = fb * (crossed ? fbPath[0].value : fbPath[1].value);

        // Line inputs; the switch gain fades the input only.
        const float xl = left[i];
        const float xr = stereo ? right[i] : xl;
        const float s = p.switchGains != nullptr ? p.switchGains[i] : 1.0f;
        // Stops NaN and infinity here, because once in a line they would circulate through the
        // feedback.
        float il = finiteOrZero (s * xl + fl), ir = finiteOrZero (s * xr + fr);
        if (tape && character > 1.0e-4f)
        {
            // Character drives the saturation by up to a factor of 2: at full character an input
            // of 0.5 is written as tanh (1), about 0.76.
            il = std::tanh (il * (character + 1.0f));
            ir = std::tanh (ir * (character + 1.0f));
        }
        lines[0][(size_t) writeIndex] = flushState (il);
        lines[1][(size_t) writeIndex] = flushState (ir);

        // Taps: each channel reads its own line.
        float wetL = 0.0f, wetR = 0.0f;
        for (int j = 0; j < taps; ++j)
        {
            // Clamped after the wow is added, since the movement can push a tap past either end of
            // the line.
            const double d = std::clamp (m + tapTime[(size_t) j], 3.0, maxD);
            wetL += read (0, d) * tapLevel[(size_t) j] * tapLeft[(size_t) j];
            if (stereo)
                wetR += read (1, d) * tapLevel[(size_t) j] * tapRight[(size_t) j];
        }

        // Feedback from the last used tap, tone-tilted and DC-blocked.
        const double dLast = std::clamp (m + tapTime[(size_t) (taps - 1)], 3.0, maxD);
        // Runs for both channels even in mono, because ping-pong then takes the left line's
        // feedback from the right path.
        for (int c = 0; c < 2; ++c)
        {
            auto& path = fbPath[(size_t) c];
            const float r = read (c, dLast);
            path.lowpass = flushState (path.lowpass + (1.0f - p900) * (r - path.lowpass));
            // Splits the repeat at 900 Hz and weights the two parts. Tone 0.5 gives both 0.8, tone
            // 0 passes only the lows at 1.6 and tone 1 only the highs.
            const float t = (r - path.lowpass) * toneHigh + path.lowpass * toneLow;
            // DC blocker: the difference from the previous input cancels a constant offset. dcIn
            // and dcOut must still hold the last sample's values, so they are stored afterwards.
            const float y = t - path.dcIn + 0.999f * path.dcOut;
            path.dcIn = flushState (t);
            path.dcOut = flushState (y);
            // A bright tone lifts the highs by up to 1.6 in the loop, so high
            // feedback can grow without end; the bound (+24 dB) is far above
            // any normal repeat and keeps a runaway loop finite.
            path.value = std::clamp (flushState (y), -feedbackBound, feedbackBound);
        }

        // Advance the write position.
        if (dirtyLength < length)
            ++dirtyLength;
        // Moved only after all reads, as tap distances are measured back from the sample just
        // written.
        if (++writeIndex >= length)
            writeIndex = 0;

        // Outputs.
        wetL = flushState (wetL);
        left[i] = xl + (wetL - xl) * mix;
        if (stereo)
        {
            wetR = flushState (wetR);
            right[i] = xr + (wetR - xr) * mix;
        }
    }

    // Clips the finished mix only; the feedback was taken earlier, so the limiter does not change
    // the echoes in the lines.
    if (p.limit)
        softClipBlock (left, stereo ? right : nullptr, n);
}
} // namespace fenkfx
