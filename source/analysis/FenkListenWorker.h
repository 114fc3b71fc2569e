#pragma once

#include "analysis/FenkCycleAnalyser.h"
#include "analysis/FenkHarmonicAnalysis.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <semaphore.h>
#include <vector>

namespace FenkListen
{
// The LISTEN analysis thread "FenkListen", a processor member for its whole
// life. The audio thread copies the side-chain input into a 16384-sample ring
// and wakes the thread; about every 40 ms while input keeps arriving, the
// thread analyses the newest 8192 samples: a level gate, the pitch (40 to
// 1200 Hz), one resynthesised cycle and its harmonic analysis. It publishes
// eight timbre estimates in the 0..1 range of the engine parameters they
// target, in the LISTEN item order (bright, soft, full, jag, warp, formant,
// air, weight), whether the last analysis succeeded, and the shape class
// seen in twelve analyses in a row. Nothing queues when the thread is slow:
// each analysis takes the newest input.
//
// Thread contract: pushInput and pushSilence run on the audio thread, never
// lock, wait or allocate (the ring holds relaxed atomic samples; the wake is
// a POSIX semaphore posted only when the pending flag goes from false to
// true). The published values are single words any thread reads; a reader
// may see two consecutive analyses mixed. Everything else belongs to the
// worker thread.
class Worker : private juce::Thread
{
public:
    static constexpr int ringSize = 16384;
    static constexpr int analysisSize = 8192;
    static constexpr int itemCount = 8;
    static constexpr int stableRepeats = 12;
    static constexpr int intervalMs = 40;

    // Builds every buffer and starts the thread.
    Worker();
    // Stops the thread within 1000 ms.
    ~Worker() override;

    void pushInput (const float* mono, int count) noexcept;
    // 16 blocks of 512 zero samples; neither marks input pending nor wakes.
    void pushSilence() noexcept;
    void setSampleRate (double rate) noexcept { sampleRate.store (rate); }

    bool hasResult() const noexcept { return valid.load (std::memory_order_relaxed); }
    // Item 0..7 in the LISTEN order; 0 outside it.
    float estimate (int item) const noexcept;
    int stableShape() const noexcept { return shape.load (std::memory_order_relaxed); }
    juce::int32 samplesWritten() const noexcept { return writeCount.load(); }
    // Analyses run so far (each call of analyseInput that looked at input).
    juce::int32 analysisCount() const noexcept { return analyses.load(); }

    using juce::Thread::isThreadRunning;

    // One analysis of the newest 8192 samples, as the thread runs it. Public
    // for the thread body and tests; worker thread only.
    void analyseInput();

private:
    void run() override;
    // The cycle of the analysis buffer at f0 into the cycle frame and the
    // measures; returns the share of input energy below 0.75 x f0.
    float analyseListenCycle (double f0, double rate);
    // Copies the samples that end at writeCount into the analysis buffer;
    // false when too few have been written.
    bool copyNewestInput();

    std::array<std::atomic<float>, ringSize> ring {};
    std::atomic<juce::int32> writeCount { 0 };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<bool> pending { false };
    sem_t wakeSemaphore {};

    // Worker thread.
    std::vector<float> analysisBuffer = std::vector<float> ((size_t) analysisSize, 0.0f);
    std::array<float, 4096> cycleFrame {};
    juce::int32 harmonicCount = 256;
    FenkSampleImport::CycleAnalyser analyser;
    FenkSampleImport::CycleMeasures measures;
    FenkHarmonicAnalysis harmonic;
    int lastShape = -1, repeats = 0;
    bool enoughInput = false;

    // Published.
    std::atomic<bool> valid { false };
    std::array<std::atomic<float>, itemCount> estimates {};
    std::atomic<int> shape { -1 };
    std::atomic<juce::int32> analyses { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Worker)
};
} // namespace FenkListen
