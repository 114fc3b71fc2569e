/*
 * Turns live input into timbre estimates on a background thread. The audio side fills the ring,
 * publishes the new write count and sets a pending flag; the worker sleeps on the semaphore, then
 * repeats a short pause and an analysis until no new input is pending. An analysis passes through
 * the level gate, the pitch search and the cycle resynthesis in that order, and a failure at the
 * gate or the pitch search marks the result invalid.
 */
#include "analysis/FenkListenWorker.h"
#include "analysis/FenkFrameAnalysis.h"
#include "analysis/FenkPeriodSearch.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace FenkListen
{
namespace
{
constexpr float gateRms = 0.001f;
constexpr float minClarity = 0.6f;

// The ring size divides 2^32, so positions stay continuous when the unsigned counter wraps.
juce::uint32 ringIndex (juce::uint32 i) noexcept { return i % (juce::uint32) Worker::ringSize; }
} // namespace

Worker::Worker() : juce::Thread ("FenkListen")
{
    sem_init (&wakeSemaphore, 0, 0);
    startThread();
}

Worker::~Worker()
{
    // The exit flag is set before the post, so the woken loop sees it. The semaphore is destroyed
    // only after stopThread, since run waits on it.
    signalThreadShouldExit();
    sem_post (&wakeSemaphore);
    stopThread (1000);
    sem_destroy (&wakeSemaphore);
}

float Worker::estimate (int item) const noexcept
{
    return item >= 0 && item < itemCount ? estimates[(size_t) item].load (std::memory_order_relaxed) : 0.0f;
}

void Worker::pushInput (const float* mono, int count) noexcept
{
    if (mono == nullptr || count <= 0)
        return;
    const auto written = (juce::uint32) writeCount.load (std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
        ring[ringIndex (written + (juce::uint32) i)].store (mono[i], std::memory_order_relaxed);
    // The release store pairs with the acquire load in copyNewestInput: a reader that sees the new
    // count also sees the samples stored before it.
    writeCount.store ((juce::int32) (written + (juce::uint32) count), std::memory_order_release);

    bool expected = false;
    if (pending.compare_exchange_strong (expected, true))
        sem_post (&wakeSemaphore);
}

void Worker::pushSilence() noexcept
{
    // 16 x 512 = 8192 samples, exactly one analysis window, so the next analysis sees only zeros
    // unless input follows.
    for (int block = 0; block < 16; ++block)
    {
        const auto written = (juce::uint32) writeCount.load (std::memory_order_relaxed);
        for (juce::uint32 i = 0; i < 512; ++i)
            ring[ringIndex (written + i)].store (0.0f, std::memory_order_relaxed);
        writeCount.store ((juce::int32) (written + 512u), std::memory_order_release);
    }
}

void Worker::run()
{
    while (! threadShouldExit())
    {
        while (sem_wait (&wakeSemaphore) != 0 && errno == EINTR) {}
        // Input that arrives during the inner loop posts the semaphore, but its flag is consumed
        // there. The leftover post wakes this loop with nothing pending, and it goes back to the
        // exit check.
        if (! pending.exchange (false))
            continue;
        for (;;)
        {
            wait (intervalMs);
            if (threadShouldExit())
                return;
            analyseInput();
            if (! pending.exchange (false))
                break;
        }
    }
}

bool Worker::copyNewestInput()
{
    // The audio thread overwrites the oldest copied samples only when more
    // than 8192 new samples arrive during the copy; then copy again.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const auto end = (juce::uint32) writeCount.load (std::memory_order_acquire);
        // Fewer than 8192 samples written since construction: nothing to
        // analyse yet (the counter wraps only much later).
        if (! enoughInput)
        {
            if (end < (juce::uint32) analysisSize)
                return false;
            enoughInput = true;
        }
        const juce::uint32 start = end - (juce::uint32) analysisSize;
        for (juce::uint32 i = 0; i < (juce::uint32) analysisSize; ++i)
            analysisBuffer[i] = ring[ringIndex (start + i)].load (std::memory_order_relaxed);
        const auto after = (juce::uint32) writeCount.load (std::memory_order_acquire);
        if (after - end <= (juce::uint32) (ringSize - analysisSize))
            return true;
    }
    return false;
}

void Worker::analyseInput()
{
    const double sr = sampleRate.load();
    // The negated comparison also rejects a NaN rate.
    if (! (sr > 0.0) || ! std::isfinite (sr) || ! copyNewestInput())
        return;
    analyses.fetch_add (1);

    auto invalid = [this]
    {
        // Only the valid flag and the shape streak are reset; the published estimates and the
        // stable shape keep their last values.
        valid.store (false, std::memory_order_relaxed);
        lastShape = -1;
        repeats = 0;
    };

    // Level gate; a sample that is not finite counts as silence.
    double sum = 0.0;
    for (auto& s : analysisBuffer)
    {
        if (! std::isfinite (s))
            s = 0.0f;
        sum += (double) s * (double) s;
    }
    if (std::sqrt (sum / analysisSize) < gateRms)
        return invalid();

    // Pitch between 40 and 1200 Hz.
    float clarity = 0.0f;
    // At 44100 Hz the lags run from 36 to 1103 samples. The cap of 4096 is half the analysis
    // buffer.
    const auto minLag = std::max (2, (int) std::floor (sr / 1200.0));
    const auto maxLag = std::min ((int) std::ceil (sr / 40.0), 4096);
    const double period = FenkSampleImport::findPeriod (analysisBuffer.data(), analysisSize, sr, &clarity, minLag, maxLag);
    if (! (period > 0.0) || clarity < minClarity)
        return invalid();
    const double f0 = sr / period;

    // Must come before analyseCycleHarmonics, because it fills the cycle frame, the harmonic count
    // and the measures used below.
    const float weight = analyseListenCycle (f0, sr);
    float noisiness = 0.0f;
    FenkEngineShape timbre;
    analyseCycleHarmonics (harmonic, timbre, cycleFrame.data(), &noisiness, harmonicCount, false, 0.0);

    float air = noisiness;
    if (measures.noiseToHarmonicDb > -199.0f)
        air = FenkSampleImport::levelAmount (measures.noiseColourValid ? measures.whiteNoiseToHarmonicDb
                                                                       : measures.noiseToHarmonicDb,
                                             sr);

    const float values[itemCount] = { timbre.bright, timbre.soft, timbre.full, timbre.jag,
                                      timbre.warp, timbre.formant, air, weight };
    // Values that are not finite become 0 first, since clamp would let a NaN through.
    for (int i = 0; i < itemCount; ++i)
        estimates[(size_t) i].store (std::isfinite (values[i]) ? std::clamp (values[i], 0.0f, 1.0f) : 0.0f,
                                     std::memory_order_relaxed);

    if (timbre.shape == lastShape)
    {
        repeats = std::min (repeats + 1, stableRepeats);
        if (repeats >= stableRepeats)
            shape.store (lastShape, std::memory_order_relaxed);
    }
    else
    {
        // A different class restarts the streak at 1, while the published shape stays until
        // another class completes its own streak.
        lastShape = timbre.shape;
        repeats = 1;
    }
    valid.store (true, std::memory_order_relaxed);
}

float Worker::analyseListenCycle (double f0, double sr)
{
    harmonicCount = 256;
    analyser.analyse (analysisBuffer, analysisSize / 2, sr, f0, cycleFrame.data(), nullptr, analysisSize,
                      &harmonicCount, nullptr, &measures, 0.0);

    // For f0 = 440 at 44100 Hz the boundary is bin 123 of a 16384-point spectrum. The sums start
    // at bin 1, leaving DC out, and a nearly silent spectrum gives 0 rather than a division by
    // almost nothing.
    const int c = std::clamp ((int) std::lround (0.75 * f0 * 16384.0 / sr), 1, 8191);
    double below = 0.0, total = 0.0;
    for (int b = 1; b <= 8191; ++b)
    {
        const double p = analyser.binPower (b);
        total += p;
        if (b < c)
            below += p;
    }
    return total > 1.0e-12 ? (float) std::clamp (below / total, 0.0, 1.0) : 0.0f;
}
} // namespace FenkListen
