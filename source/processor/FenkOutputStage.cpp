/*
 * Takes the signal through the end of the chain: the effect rack with its dry/wet mix and bypass
 * fade, output gain and DC blocking, gain after the limiter, mono fold and latency alignment.
 * prepare must run first, since it sizes the buffers and ramps the block methods write into.
 * processRack comes before processGainAndDcBlock because both use fadeRamp, and
 * applyPostLimiterGain reads the ramp and flag that processGainAndDcBlock left for the same block.
 * Two methods report lasting silence so that work can be skipped.
 */
#include "processor/FenkOutputStage.h"
#include "processor/FenkSampleFunctions.h"
#include <algorithm>
#include <cstdint>
#include <cstring>

#include <cmath>

namespace
{
constexpr float halfPi = 1.5707963267948966f;
constexpr float pi = 3.141592653589793f;

// Step per sample of a 0..1 ramp: 15 ms at 48000 Hz is 720 samples, so 1/720. A rate of 0 gives 1,
// a ramp that finishes in one sample.
float stepFor (double rate, double seconds) noexcept
{
    return (float) (1.0 / std::max (1.0, seconds * rate));
}

float dbToGain (float db) noexcept
{
    // At -100 dB and below the gain is exactly 0; -60 dB still gives 0.001.
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}

// State values that must never hold a non-finite or denormal number.
float cleanState (float x) noexcept
{
    return (std::isfinite (x) && std::abs (x) >= 1.0e-30f) ? x : 0.0f;
}

// n values of a ring of outputDelaySize floats from index `from` on (n at most
// the ring's size), into out.
void ringCopy (const float* ring, int from, float* out, int n) noexcept
{
    constexpr int size = FenkOutputStage::outputDelaySize;
    // The part up to the ring's end comes first, the rest from its start: 8 values from index size
    // - 3 are copied as 3 and 5.
    const int first = std::min (n, size - from);
    std::memcpy (out, ring + from, sizeof (float) * (size_t) first);
    std::memcpy (out + first, ring, sizeof (float) * (size_t) (n - first));
}

// Writes n values into the ring from index `at` on, as one at a time would
// leave it (of more than the ring holds, the last outputDelaySize).
void ringWrite (float* ring, int at, const float* in, int n) noexcept
{
    constexpr int size = FenkOutputStage::outputDelaySize;
    // With 5 values more than the ring holds, the first 5 are skipped and the start moves on by 5,
    // where writing singly would have ended up too. The mask needs a size that is a power of two.
    const int skip = std::max (0, n - size);
    at = (at + skip) & (size - 1);
    in += skip;
    n -= skip;
    const int first = std::min (n, size - at);
    std::memcpy (ring + at, in, sizeof (float) * (size_t) first);
    std::memcpy (ring, in + first, sizeof (float) * (size_t) (n - first));
}

// Every sample's bits are 0 (+0.0f): a loop the compiler vectorises.
bool allPositiveZero (const float* x, int n) noexcept
{
    uint32_t any = 0;
    for (int i = 0; i < n; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, x + i, sizeof (bits));
        // -0.0f has its sign bit set and so counts as not silent; callers rely on exact +0 when
        // they skip work.
        any |= bits;
    }
    return any == 0;
}
} // namespace

bool FenkOutputStage::isSilent (const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    n = std::min (n, buffer.getNumSamples());
    for (int ch = 0; ch < std::min (2, buffer.getNumChannels()); ++ch)
        if (! allPositiveZero (buffer.getReadPointer (ch), n))
            return false;
    return true;
}

void FenkOutputStage::prepare (double sampleRate, int maxBlock, bool rackBypassed, int oversamplingLatency,
                               float gainDb, float mix) noexcept
{
    // The raw rate is kept for processRack, which replaces one that is not positive by 44100; the
    // steps below use 0 instead and become immediate.
    rate = sampleRate;
    // The block methods that use these buffers limit n to this size, so a longer block is
    // processed only up to it.
    work = std::max (8192, maxBlock);
    const double r = sampleRate > 0.0 ? sampleRate : 0.0;
    fadeStep = stepFor (r, 0.015);
    alignStep = stepFor (r, 0.015);
    foldStep = stepFor (r, 0.010);

    rampSteps = (int) std::floor (r * 0.020);
    mixSmoother.reset (rampSteps);
    mixSmoother.setCurrentAndTargetValue (std::isfinite (mix) ? juce::jlimit (0.0f, 1.0f, mix) : 1.0f);
    gain.reset (rampSteps);
    gain.setCurrentAndTargetValue (std::isfinite (gainDb) ? dbToGain (juce::jlimit (-100.0f, 12.0f, gainDb)) : 0.0f);

    mixRamp.assign ((size_t) work, 0.0f);
    fadeRamp.assign ((size_t) work, 0.0f);
    postGainRamp.assign ((size_t) work, 1.0f);
    dryCopy.setSize (2, work, false, true, false);
    fadeCopy.setSize (2, work, false, true, false);
    dryCopy.clear();
    fadeCopy.clear();

    // Fade and delay start at their final values, so playback does not begin with a crossfade.
    fade = rackBypassed ? 0.0f : 1.0f;
    resetDone = false;
    for (auto& line : dryLines) line.fill (0.0f);
    dryWrite.fill (0);

    postPathActive = false;
    // Feedback factor of the DC blocker, about 0.9996 at 48000 Hz. It stays below 1, so the
    // feedback dies away.
    dcR = r > 0.0 ? (float) std::exp (-18.849556 / r) : 0.0f;
    dcX1.fill (0.0f);
    dcY1.fill (0.0f);
    fold = 0.0f;

    for (auto& line : outLines) line.fill (0.0f);
    outWrite.fill (0);
    outSilentRun = outSilentChannels = 0;
    delayPrevious = delayCurrent = delayFor (oversamplingLatency);
    alignPosition = 1.0f;
    aligning = false;
}

bool FenkOutputStage::clearIfNonFinite (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    n = std::min (n, buffer.getNumSamples());
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        // Every sample's exponent bits are looked at (no early exit, no
        // library test per sample), so that the loop vectorises.
        const float* x = buffer.getReadPointer (ch);
        // In IEEE floats an exponent of all ones means infinity or NaN, whatever the other bits
        // are.
        uint32_t nonFinite = 0;
        for (int i = 0; i < n; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, x + i, sizeof (bits));
            nonFinite |= (bits & 0x7f800000u) == 0x7f800000u ? 1u : 0u;
        }
        if (nonFinite != 0)
        {
            // One bad sample in one channel silences the whole buffer, all channels and its full
            // length, not just the first n samples.
            buffer.clear();
            return true;
        }
    }
    return false;
}

void FenkOutputStage::delayDry (float* const* dry, int nch, int n, int d) noexcept
{
    // A delay of the full line length would wrap onto the sample just written, so the limit is one
    // less. Writing before reading makes a delay of 0 return the input.
    d = juce::jlimit (0, dryDelaySize - 1, d);
    for (int ch = 0; ch < nch; ++ch)
    {
        auto& line = dryLines[(size_t) ch];
        int w = dryWrite[(size_t) ch];
        float* x = dry[ch];
        for (int i = 0; i < n; ++i)
        {
            line[(size_t) w] = x[i];
            x[i] = line[(size_t) ((w - d) & (dryDelaySize - 1))];
            w = (w + 1) & (dryDelaySize - 1);
        }
        dryWrite[(size_t) ch] = w;
    }
}

void FenkOutputStage::processRack (juce::AudioBuffer<float>& buffer, int n, const RackBlock& b) noexcept
{
    if (b.rack == nullptr || b.params == nullptr || n <= 0)
        return;
    n = std::min ({ n, buffer.getNumSamples(), work });
    const int nch = std::min (2, buffer.getNumChannels());
    if (nch < 1)
        return;
    float* left = buffer.getWritePointer (0);
    float* right = nch > 1 ? buffer.getWritePointer (1) : nullptr;
    auto& rack = *b.rack;

    // A mix that is not finite counts as fully wet.
    const float mixTarget = std::isfinite (b.mix) ? juce::jlimit (0.0f, 1.0f, b.mix) : 1.0f;
    if (b.snap)
        mixSmoother.setCurrentAndTargetValue (mixTarget);
    else
        mixSmoother.setTargetValue (mixTarget);
    // Asked before the ramp is drawn, because the smoother may reach its target within this block
    // and would then say it is at rest.
    const bool moving = mixSmoother.isSmoothing();
    const float m = mixSmoother.getCurrentValue();
    // Drawn once into a buffer, so the smoother advances once per sample and both channels get the
    // same mix.
    if (moving)
        for (int i = 0; i < n; ++i)
            mixRamp[(size_t) i] = mixSmoother.getNextValue();
    const bool mixing = m < 0.9999f || moving;

    const float target = b.masterBypassed ? 0.0f : 1.0f;

    // Fully bypassed, the buffer already holds the dry signal and stays untouched; the rack is
    // only given it to record.
    if (fade <= 0.0f && target == 0.0f)
    {
        if (! resetDone)
        {
            rack.reset();
            rack.requestPriming();
            resetDone = true;
        }
        rack.recordBypassedInput (left, right, n);
        return;
    }

    const bool fullyOn = fade >= 1.0f && target == 1.0f;
    if (fullyOn && ! rack.needsProcessing())
        return;
    if (! fullyOn)
        resetDone = false;

    const int d = juce::jlimit (0, dryDelaySize - 1, b.rackLatency);
    // A rack latency alone is reason enough to copy: delayDry then keeps its lines filled, and a
    // mix turned down later finds the right past samples.
    const bool needDry = mixing || d >= 1 || ! fullyOn;
    if (needDry)
        for (int ch = 0; ch < nch; ++ch)
            dryCopy.copyFrom (ch, 0, buffer, ch, 0, n);

    // The rack works in place, so the dry copy has to exist before this call.
    rack.process (left, right, n, *b.params, rate > 0.0 ? rate : 44100.0, b.bpm, b.keyHz);

    // delayDry overwrites dryCopy, so the undelayed signal for the bypass fade is set aside first.
    if (! fullyOn)
        for (int ch = 0; ch < nch; ++ch)
            fadeCopy.copyFrom (ch, 0, dryCopy, ch, 0, n);

    if (d > 0)
        delayDry (dryCopy.getArrayOfWritePointers(), nch, n, d);

    if (mixing)
    {
        for (int ch = 0; ch < nch; ++ch)
        {
            float* out = buffer.getWritePointer (ch);
            const float* dry = dryCopy.getReadPointer (ch);
            if (moving)
                for (int i = 0; i < n; ++i)
                {
                    // Cosine and sine keep the summed power level: a mix of 0.5 weights both sides
                    // with about 0.707, a mix of 0 passes only dry.
                    const float a = mixRamp[(size_t) i] * halfPi;
                    out[i] = std::cos (a) * dry[i] + std::sin (a) * out[i];
                }
            else
            {
                const float dg = std::cos (m * halfPi), wg = std::sin (m * halfPi);
                for (int i = 0; i < n; ++i)
                    out[i] = dg * dry[i] + wg * out[i];
            }
        }
    }

    if (fullyOn)
        return;

    // The master-bypass fade: raised cosine over 15 ms between the rack's
    // output and the undelayed dry signal.
    float f = fade;
    for (int i = 0; i < n; ++i)
    {
        f = juce::jlimit (0.0f, 1.0f, f + (target > f ? fadeStep : -fadeStep));
        // The cosine flattens both ends of the fade: position 0.25 gives a weight of about 0.146,
        // and 0.5 gives 0.5.
        fadeRamp[(size_t) i] = 0.5f - 0.5f * std::cos (pi * f);
    }
    for (int ch = 0; ch < nch; ++ch)
    {
        float* out = buffer.getWritePointer (ch);
        const float* dry = fadeCopy.getReadPointer (ch);
        for (int i = 0; i < n; ++i)
            out[i] = (out[i] - dry[i]) * fadeRamp[(size_t) i] + dry[i];
    }
    fade = f;
    if (fade <= 0.0f && target == 0.0f)
    {
        rack.reset();
        resetDone = true;
    }
}

bool FenkOutputStage::processGainAndDcBlock (juce::AudioBuffer<float>& buffer, int n, float gainDb, bool post, bool snap,
                                              const float* gainModDb, bool inputSilent) noexcept
{
    n = std::min ({ n, buffer.getNumSamples(), work });
    // A gain that is not finite is taken as the lowest setting, -60 dB, rather than as full level.
    const float db = std::isfinite (gainDb) ? juce::jlimit (-60.0f, 12.0f, gainDb) : -60.0f;
    // The power function runs only when the setting has changed.
    if (db != lastGainDb)
    {
        lastGainFactor = dbToGain (db);
        lastGainDb = db;
    }
    gain.setTargetValue (lastGainFactor);

    if (snap)
        gainPos = post ? 1.0f : 0.0f;
    // Stays true after post is switched off until gainPos is back at 0, so the gain moves across
    // gradually instead of jumping.
    postPathActive = post || gainPos > 0.0f;
    const float posTarget = post ? 1.0f : 0.0f;

    // Silence into blockers at rest through a settled gain: what the loops
    // below would leave (both blockers skip +0 into a zero state).
    if (inputSilent && ! gain.isSmoothing() && gainModDb == nullptr && ! postPathActive && dcX1[0] == 0.0f
        && dcY1[0] == 0.0f && dcX1[1] == 0.0f && dcY1[1] == 0.0f)
        return true;

    // The pre-limiter gain per sample goes into the fade ramp (free here: the
    // rack stage has finished with it). A settled gain without modulation or
    // post path is the same value throughout.
    int from = 0;
    if (! gain.isSmoothing() && gainModDb == nullptr && ! postPathActive)
    {
        std::fill (fadeRamp.begin(), fadeRamp.begin() + std::max (0, n), gain.getTargetValue());
        from = n;
    }
    for (int i = from; i < n; ++i)
    {
        // The smoother advances exactly once per sample, ahead of the branches; modulation in dB
        // multiplies its value.
        float g = gain.getNextValue();
        if (gainModDb != nullptr)
            g *= std::isfinite (gainModDb[i]) ? dbToGain (gainModDb[i]) : 1.0f;
        if (! postPathActive)
        {
            fadeRamp[(size_t) i] = g;
            continue;
        }
        gainPos = juce::jlimit (0.0f, 1.0f, gainPos + (posTarget > gainPos ? alignStep : -alignStep));
        const float p = gainPos;
        // The gain is split so that both parts multiply to g: with g 0.25 and position 0.5 each
        // side applies 0.5. The limiter thus meets a gradual change while the overall gain holds.
        postGainRamp[(size_t) i] = p <= 0.0f ? 1.0f : (p >= 1.0f ? g : std::pow (g, p));
        fadeRamp[(size_t) i] = p <= 0.0f ? g : (p >= 1.0f ? 1.0f : std::pow (g, 1.0f - p));
    }

    // Silence (+0 throughout) into a blocker at rest stays +0 and leaves it
    // at rest: nothing to do for that channel.
    const int nch = std::min (2, buffer.getNumChannels());
    float* x[2] { nullptr, nullptr };
    size_t channel[2] { 0, 1 };
    int running = 0;
    for (int ch = 0; ch < nch; ++ch)
    {
        float* samples = buffer.getWritePointer (ch);
        if (! (dcX1[(size_t) ch] == 0.0f && dcY1[(size_t) ch] == 0.0f && allPositiveZero (samples, n)))
        {
            // Packs the channels that need work to the front. If only the right one does, running
            // is 1 and channel[0] is 1, which leads back to the right state.
            x[running] = samples;
            channel[running++] = (size_t) ch;
        }
    }
    // Each sample waits on the one before it: two channels run in one loop,
    // their chains side by side (the same operations, the same bits).
    const float r = dcR;
    auto step = [r] (float in, float& x1, float& y1) noexcept
    {
        // A constant input fades out: for 1, 1, 1 the output is 1, r, r squared. The stored values
        // are cleaned because y1 feeds back, and a NaN kept there would never leave.
        const float y = in - x1 + r * y1;
        x1 = cleanState (in);
        y1 = cleanState (y);
        return y;
    };
    if (running == 2)
    {
        float x1a = dcX1[0], y1a = dcY1[0], x1b = dcX1[1], y1b = dcY1[1];
        float* a = x[0];
        float* b = x[1];
        for (int i = 0; i < n; ++i)
        {
            const float g = fadeRamp[(size_t) i];
            a[i] = step (g * a[i], x1a, y1a);
            b[i] = step (g * b[i], x1b, y1b);
        }
        dcX1 = { x1a, x1b };
        dcY1 = { y1a, y1b };
    }
    else if (running == 1)
    {
        const size_t ch = channel[0];
        float x1 = dcX1[ch], y1 = dcY1[ch];
        float* a = x[0];
        for (int i = 0; i < n; ++i)
            a[i] = step (fadeRamp[(size_t) i] * a[i], x1, y1);
        dcX1[ch] = x1;
        dcY1[ch] = y1;
    }
    return false;
}

void FenkOutputStage::applyPostLimiterGain (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    if (! postPathActive)
        return;
    n = std::min ({ n, buffer.getNumSamples(), work });
    const int nch = std::min (2, buffer.getNumChannels());
    for (int ch = 0; ch < nch; ++ch)
    {
        float* x = buffer.getWritePointer (ch);
        for (int i = 0; i < n; ++i)
        {
            const float g = postGainRamp[(size_t) i];
            // Samples at a gain of exactly 1 are not touched, so they are not clamped either.
            if (g != 1.0f)
                x[i] = clampToPlus12dB (g * x[i]);
        }
    }
}

void FenkOutputStage::clearAfterNonFinite() noexcept
{
    dcX1.fill (0.0f);
    dcY1.fill (0.0f);
    // Without this the lines would hand back samples from before the failure in later blocks.
    for (auto& line : dryLines) line.fill (0.0f);
}

void FenkOutputStage::monoFold (juce::AudioBuffer<float>& buffer, int n, bool on) noexcept
{
    if (buffer.getNumChannels() < 2)
    {
        // A mono buffer has nothing to fold. The position is set to 0 when off, so a later stereo
        // block does not start half folded.
        if (! on)
            fold = 0.0f;
        return;
    }
    if (! on && fold <= 0.0f)
        return;
    n = std::min (n, buffer.getNumSamples());
    float* l = buffer.getWritePointer (0);
    float* r = buffer.getWritePointer (1);
    for (int i = 0; i < n; ++i)
    {
        fold = juce::jlimit (0.0f, 1.0f, fold + (on ? foldStep : -foldStep));
        // The mid is taken before either side changes. With 1 on the left, 0 on the right and fold
        // 0.5 the result is 0.75 and 0.25; at fold 1 both are 0.5.
        const float mid = 0.5f * (l[i] + r[i]);
        l[i] += (mid - l[i]) * fold;
        r[i] += (mid - r[i]) * fold;
    }
}

bool FenkOutputStage::alignLatency (juce::AudioBuffer<float>& buffer, int n, int oversamplingLatency, bool inputSilent) noexcept
{
    const int wanted = delayFor (oversamplingLatency);
    if (wanted != delayCurrent)
    {
        if (! aligning)
            delayPrevious = delayCurrent;
        delayCurrent = wanted;
        // A changed latency starts a crossfade from the old delay to the new one, as a jump of the
        // read position would click.
        alignPosition = 0.0f;
        aligning = true;
    }

    n = std::min (n, buffer.getNumSamples());
    const int nch = std::min (2, buffer.getNumChannels());
    constexpr int mask = outputDelaySize - 1;
    // Silence into lines that hold only silence: the +0 in the buffer is what
    // they give back; they only move on.
    if (! aligning && inputSilent && outSilentChannels == nch && outSilentRun >= outputDelaySize)
    {
        for (int ch = 0; ch < nch; ++ch)
            outWrite[(size_t) ch] = (outWrite[(size_t) ch] + std::max (0, n)) & mask;
        return true;
    }
    // Sound, or another channel count, starts the silence count again, since a line may then hold
    // something other than zeros. Only after a full ring of silence can no delay reach older
    // sound.
    if (! inputSilent || outSilentChannels != nch)
        outSilentRun = 0;
    outSilentChannels = nch;
    if (inputSilent)
        outSilentRun = std::min (outSilentRun + std::max (0, n), outputDelaySize);
    if (! aligning)
    {
        // A steady delay: copies in runs of at most the delay (so that no
        // sample of a run reads what the run writes), the same values as the
        // sample-by-sample loop below.
        const int d = delayCurrent;
        for (int ch = 0; ch < nch; ++ch)
        {
            auto& line = outLines[(size_t) ch];
            int w = outWrite[(size_t) ch];
            float* x = buffer.getWritePointer (ch);
            for (int i = 0; i < n;)
            {
                // With a delay of 3 and 8 samples the runs are 3, 3 and 2. A delay of 0 takes one
                // run and only fills the line, so its history is ready when the delay changes.
                const int c = d > 0 ? std::min (d, n - i) : n - i;
                float delayed[outputDelaySize];
                // The old samples go to a separate array because the buffer's input must still be
                // written to the ring before it is replaced.
                if (d > 0)
                    ringCopy (line.data(), (w - d) & mask, delayed, c);
                ringWrite (line.data(), w, x + i, c);
                if (d > 0)
                    std::memcpy (x + i, delayed, sizeof (float) * (size_t) c);
                w = (w + c) & mask;
                i += c;
            }
            outWrite[(size_t) ch] = w;
        }
        return false;
    }
    const bool wasAligning = aligning;
    float position = alignPosition;
    for (int ch = 0; ch < nch; ++ch)
    {
        auto& line = outLines[(size_t) ch];
        int w = outWrite[(size_t) ch];
        float* x = buffer.getWritePointer (ch);
        // Each channel starts from the same position, so left and right crossfade in step.
        position = alignPosition;
        for (int i = 0; i < n; ++i)
        {
            line[(size_t) w] = x[i];
            const float now = line[(size_t) ((w - delayCurrent) & mask)];
            if (wasAligning && position < 1.0f)
            {
                position = std::min (1.0f, position + alignStep);
                const float before = line[(size_t) ((w - delayPrevious) & mask)];
                // With 0.2 from the old delay, 0.6 from the new one and position 0.25 the output
                // is 0.3.
                x[i] = before + (now - before) * position;
            }
            else
                x[i] = now;
            w = (w + 1) & mask;
        }
        outWrite[(size_t) ch] = w;
    }
    if (wasAligning)
    {
        // Without channels no loop moved the position, so it advances here by n steps and the
        // crossfade still ends.
        alignPosition = nch > 0 ? position : std::min (1.0f, alignPosition + alignStep * (float) n);
        if (alignPosition >= 1.0f)
        {
            aligning = false;
            delayPrevious = delayCurrent;
        }
    }
    return false;
}
