#pragma once

#include "engine/FenkSemaphore.h"
#include "engine/FenkTableBank.h"
#include "engine/FenkTableBuilder.h"
#include "engine/FenkTableParams.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The wavetable generator thread "FenkTableGen": rebuilds the engine tables
// off the audio thread whenever the engine settings change, publishes each
// finished set with one atomic exchange, and frees old sets only when no
// reader can still hold them.
//
// Threads: the audio thread requests builds (markDirty, markPadsDirty),
// acquires sets through hazard slots and, offline only, waits for requests;
// the message thread and the host's state thread call requestRegeneration and
// hand in literal tables and drawn cycles; only the generator thread builds
// and frees sets. Flags, counters, hazard slots and the published pointer are
// sequentially consistent atomics; request counters are compared by signed
// difference, so 32-bit wrap-around is harmless.
class FenkTableGenerator : public juce::Thread
{
public:
    using ParamsProvider = std::function<FenkTableParams()>;
    using FloatProvider = std::function<float()>;
    using BoolProvider = std::function<bool()>;

    static constexpr int numHazardSlots = 4;
    static constexpr int waitLimitMs = 2000;

    // The first set is built by start(), once the owner has set up
    // everything its providers read; until then no set is published.
    FenkTableGenerator();
    // Stops the thread (see stop()).
    ~FenkTableGenerator() override;

    // Message thread. start() builds and publishes the first set from the
    // parameters provider (the default parameters without one) on the
    // caller's thread, so that a set exists from the first audio block and
    // the generator has nothing to build while the first blocks render, then
    // starts the thread "FenkTableGen" (once; not after stop()). stop() asks
    // a running build to stop between frames and banks and waits for the
    // thread to end, without a time limit and without killing it; the owner
    // calls it before destroying anything the providers read.
    void start();
    void stop();

    void requestRegeneration() noexcept; // any thread: forced
    void markDirty() noexcept;           // audio thread
    void markPadsDirty() noexcept;       // audio thread: pad preview only

    // Request numbers wrap at 32 bits: a counter has reached n when the signed
    // difference, taken modulo 2^32, is not negative.
    static bool counterReached (int32_t counter, int32_t n) noexcept
    {
        return (int32_t) ((uint32_t) counter - (uint32_t) n) >= 0;
    }

    int32_t requestCount() const noexcept { return requestCounter.load(); }
    bool isRequestComplete (int32_t n) const noexcept { return counterReached (completedCounter.load(), n); }
    bool isRequestBuilt (int32_t n) const noexcept { return counterReached (builtCounter.load(), n); }
    bool lastRequestSkipped() const noexcept { return skipped.load() != 0; }
    int32_t buildCount() const noexcept { return builds.load(); }
    // True while a set is being built (tests and diagnostics).
    bool isBuilding() const noexcept { return building.load() != 0; }

    // The sets alive (published, retired and pooled) and their memory, with
    // the pages actually resident. Benchmarks and diagnostics only, while no
    // build runs: the generator thread edits these lists without a lock.
    struct MemoryUse
    {
        int sets = 0, banks = 0;
        size_t bytes = 0, residentBytes = 0;
    };
    MemoryUse memoryUse() const;

    // Offline rendering: the audio thread passes the total rendered time.
    void setOfflineRendering (bool offline, int32_t renderedMs) noexcept;
    void setOfflineTarget (int32_t n) noexcept;
    // True once request n has been served; false after 2000 ms.
    bool waitForRequest (int32_t n) noexcept;

    bool setLiteralTable (const float* cycles, size_t numSamples);
    void setDrawnCycle (int slot, const float* samples, int numSamples);

    // Audio thread: the published set, left pinned in hazard slot `slot`.
    const FenkTableSet* acquireTables (int slot) noexcept;
    void setHazardSlot (int slot, const FenkTableSet* set) noexcept;

    void setTableParamsProvider (ParamsProvider provider);
    void setPadProviders (FloatProvider x, FloatProvider y, BoolProvider wanted);

    // Editor reads without hazard slots: the three newest retired copies stay
    // alive, longer than one display refresh.
    const FenkTableSet* publishedTables() const noexcept { return published.load(); }
    // 64 frames of 4096 floats, or null before the first build with axes.
    const float* publishedPadPreview() const noexcept;

    static constexpr int padPreviewFloats = fenktable::numFrames * fenktable::cycleSize;

    // Exposed for tests: the engine blocks and table settings compared as the
    // unchanged (tolerance 0) and the small-change tests compare them.
    // Tests only, before any request: starts every request counter at value.
    void startCountersAt (int32_t value) noexcept
    {
        requestCounter.store (value);
        completedCounter.store (value);
        builtCounter.store (value);
        offlineTarget.store (value);
    }

    static bool sameTables (const FenkTableParams& a, const FenkTableParams& b, bool withTolerance) noexcept;

private:
    void run() override;
    void publishFirstSet();
    void wake() noexcept;
    void signalCompletion() noexcept;
    double referenceTime (bool offline) const noexcept;
    void build (const FenkTableParams& params, bool offline, double now);
    void buildPadPreview (float x, float y);
    void reclaim();
    std::unique_ptr<FenkTableSet> takeSet (const FenkTableParams& params);

    FenkSemaphore wakeSemaphore, completionSemaphore;
    std::atomic<uint8_t> wakeSignalled { 0 }, completionSignalled { 0 };
    std::atomic<uint8_t> dirty { 0 }, padsDirty { 0 }, force { 0 }, skipped { 0 }, building { 0 };
    std::atomic<int32_t> requestCounter { 0 }, completedCounter { 0 }, builtCounter { 0 }, builds { 0 };

    std::atomic<uint8_t> offlineMode { 0 };
    std::atomic<int32_t> offlineClock { 0 }, offlineTarget { 0 };
    int32_t lastOfflineBuildClock = 0;
    int32_t minimumOfflineGap = 180;

    double lastBuildStart = 0.0;
    bool lastBuildOffline = false;
    double lastRealtimeBuildEnd = 0.0;
    double backOffMs = 0.0;
    double lastBuildDuration = 0.0;
    FenkTableParams lastParams;

    std::atomic<FenkTableSet*> published { nullptr };
    std::array<std::atomic<const FenkTableSet*>, numHazardSlots> hazards {};
    std::vector<FenkTableSet*> retired;
    std::vector<std::unique_ptr<FenkTableSet>> pool;

    std::atomic<float*> padPreview { nullptr };
    std::vector<float*> retiredPreviews;
    float lastPadX = 1.0e9f, lastPadY = 0.0f;
    double lastPadPreviewTime = -1.0e9;

    // Installed after the thread has started: guarded so the generator never
    // reads a provider while it is being assigned.
    std::mutex providerLock;
    ParamsProvider paramsProvider;
    FloatProvider padXProvider, padYProvider;
    BoolProvider padPreviewWanted;

    FenkTableBuilder builder;
    std::vector<float> padWork;

    JUCE_DECLARE_NON_COPYABLE (FenkTableGenerator)
};
