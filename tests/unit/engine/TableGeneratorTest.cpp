/*
 * Exercises the background generator that turns requests into published table sets. A request
 * raises a counter; the generator's thread reads the parameters through the provider, then builds,
 * skips or finds nothing to change, and the request counts as complete in each case. The tests
 * therefore check completion, built state, build count and published pointer separately. Where a
 * test needs a separate build for each change, it waits for one request before making the next,
 * since requests that pile up are merged.
 */
#include <gtest/gtest.h>
#include "engine/FenkTableGenerator.h"
#include "support/FenkTableWait.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
// A generator whose parameters the test sets; the provider can be held to
// block the generator thread.
struct GeneratorFixture
{
    // The provider is installed before start() because start() calls it at once on this thread.
    // hold must be false at that point, or the constructor would never return.
    GeneratorFixture()
    {
        generator.setTableParamsProvider ([this]
        {
            // Spins before taking the lock, so a test can still change the parameters while the
            // generator is held here.
            while (hold.load())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            std::lock_guard<std::mutex> l (lock);
            return params;
        });
        generator.start();
    }

    void setBright (float b)
    {
        // The provider copies params on the generator's thread, so writes from the test take the
        // same lock.
        std::lock_guard<std::mutex> l (lock);
        params.engineA.bright = b;
    }

    // Polls the build count rather than a request, for changes that the generator puts off. The
    // set built by start() is not counted, so n counts later builds only. The count is read once
    // more after the loop, so a build that lands at the deadline still passes.
    bool waitForBuilds (int n, int timeoutMs = 20000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (generator.buildCount() < n && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        return generator.buildCount() >= n;
    }

    std::mutex lock;
    FenkTableParams params;
    std::atomic<bool> hold { false };
    // Declared last so that it is destroyed first, while the mutex, parameters and flag its
    // provider uses still exist.
    FenkTableGenerator generator;
};
} // namespace

// start() builds the first set from the provider on the caller's thread: the
// thread starts with every request served, so it builds nothing while the
// owner's first blocks render.
TEST (TableGenerator, StartPublishesTheProvidersSetBeforeTheThreadRuns)
{
    FenkTableGenerator bare;
    EXPECT_EQ (bare.publishedTables(), nullptr);
    // Works without a provider too, publishing a one-bank set.
    bare.start();
    ASSERT_NE (bare.publishedTables(), nullptr);
    EXPECT_EQ (bare.publishedTables()->banks.size(), 1u);

    FenkTableParams params;
    params.engineA.bright = 0.9f;
    params.engineB.jag = 0.4f;
    FenkTableGenerator generator;
    std::atomic<int> providerCalls { 0 };
    generator.setTableParamsProvider ([&]
    {
        ++providerCalls;
        return params;
    });
    // Requests made before start() are answered by the first set itself: they end up complete and
    // built with the build count still 0 and a single provider call.
    generator.requestRegeneration();
    generator.markDirty();
    generator.start();
    const int n = generator.requestCount();
    EXPECT_TRUE (generator.isRequestComplete (n));
    EXPECT_TRUE (generator.isRequestBuilt (n));
    EXPECT_FALSE (generator.isBuilding());
    EXPECT_EQ (generator.buildCount(), 0);
    EXPECT_EQ (providerCalls.load(), 1);

    const auto* set = generator.publishedTables();
    ASSERT_NE (set, nullptr);
    FenkTableSet expected (1);
    FenkTableBuilder builder;
    ASSERT_TRUE (builder.generate (params, expected));
    ASSERT_EQ (set->banks.size(), 1u);
    // Compares the whole bank byte for byte with a set from a separate builder. The check against
    // the defaults below proves that the provider's values made a difference.
    EXPECT_EQ (std::memcmp (set->banks[0].data(), expected.banks[0].data(), fenktable::bankSize * sizeof (float)), 0);
    FenkTableSet defaults (1);
    ASSERT_TRUE (builder.generate (FenkTableParams(), defaults));
    EXPECT_NE (std::memcmp (set->banks[0].data(), defaults.banks[0].data(), fenktable::bankSize * sizeof (float)), 0);

    // Later requests go to the thread as before.
    params.engineA.bright = 0.2f; // the provider is only read on the thread now
    generator.requestRegeneration();
    ASSERT_TRUE (generator.waitForRequest (generator.requestCount()));
    EXPECT_EQ (generator.buildCount(), 1);
    // The new set has its own address; the earlier one is not rewritten in place.
    EXPECT_NE (generator.publishedTables(), set);
}

TEST (TableGenerator, BurstOfRequestsGivesOneBuild)
{
    GeneratorFixture f;
    f.setBright (0.9f);
    for (int i = 0; i < 100; ++i)
        f.generator.markDirty();
    // Request numbers are cumulative, so waiting for the last one covers the 99 before it.
    const int n = f.generator.requestCount();
    EXPECT_TRUE (fenktest::waitForTables (f.generator, n));
    EXPECT_TRUE (f.generator.isRequestBuilt (n));
    EXPECT_EQ (f.generator.buildCount(), 1);
}

TEST (TableGenerator, UnchangedRequestAdvancesCountersWithoutPublishing)
{
    GeneratorFixture f;
    const auto* before = f.generator.publishedTables();
    f.generator.requestRegeneration(); // the default parameters: equal to the first build
    const int n = f.generator.requestCount();
    ASSERT_TRUE (fenktest::waitForTables (f.generator, n));
    // An unchanged request counts as built, since the published set already matches it. That
    // separates it from a skipped one, whose change is not in the tables.
    EXPECT_TRUE (f.generator.isRequestBuilt (n));
    EXPECT_FALSE (f.generator.lastRequestSkipped());
    EXPECT_EQ (f.generator.buildCount(), 0);
    EXPECT_EQ (f.generator.publishedTables(), before);
}

TEST (TableGenerator, SmallChangesWaitInRealTimeAndAreSkippedOffline)
{
    GeneratorFixture f;
    f.setBright (0.8f);
    f.generator.requestRegeneration();
    ASSERT_TRUE (fenktest::waitForTables (f.generator, f.generator.requestCount()));
    ASSERT_EQ (f.generator.buildCount(), 1);

    // Under 1/256 and soon after the build: retried until 200 ms have passed.
    const auto start = std::chrono::steady_clock::now();
    // Half of the 1/256 threshold, so this counts as a small change.
    f.setBright (0.8f + 0.5f / 256.0f);
    f.generator.markDirty();
    ASSERT_TRUE (f.waitForBuilds (2));
    const auto elapsed = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    // The bound is below 200 ms because the clock starts a little after the previous build has
    // finished.
    EXPECT_GE (elapsed, 150.0);

    // Offline: the same nudge right after an offline build is marked skipped.
    f.generator.setOfflineRendering (true, 1000);
    f.setBright (0.3f);
    f.generator.requestRegeneration();
    int n = f.generator.requestCount();
    // The target is a request number, so it is set after the request has been counted.
    f.generator.setOfflineTarget (n);
    ASSERT_TRUE (fenktest::waitForTables (f.generator, n));
    ASSERT_EQ (f.generator.buildCount(), 3);
    f.setBright (0.3f + 0.5f / 256.0f);
    // Offline, the gap is measured in rendered time passed in by the caller, not by the clock:
    // 1500 - 1000 = 500 ms, enough for even a small change to be built.
    f.generator.setOfflineRendering (true, 1500); // 500 rendered ms after the last offline build
    f.generator.markDirty();
    n = f.generator.requestCount();
    f.generator.setOfflineTarget (n);
    ASSERT_TRUE (fenktest::waitForTables (f.generator, n));
    EXPECT_EQ (f.generator.buildCount(), 4); // 500 rendered ms later: built
    // The last built value is 0.3 + 0.5 / 256, so this is again a step of half the threshold, now
    // only 1600 - 1500 = 100 ms later.
    f.setBright (0.3f + 1.0f / 256.0f);
    f.generator.setOfflineRendering (true, 1600); // 100 ms after that build: a gap under 180 ms
    f.generator.markDirty();
    n = f.generator.requestCount();
    f.generator.setOfflineTarget (n);
    ASSERT_TRUE (fenktest::waitForTables (f.generator, n));
    // A skipped request is complete, so the wait succeeds, but it is not built and the older
    // tables stay published.
    EXPECT_TRUE (f.generator.lastRequestSkipped());
    EXPECT_FALSE (f.generator.isRequestBuilt (n));
    EXPECT_EQ (f.generator.buildCount(), 4);
    f.generator.setOfflineRendering (false, 0);
}

TEST (TableGenerator, WaitTimesOutWhileTheThreadIsBlocked)
{
    GeneratorFixture f;
    // Set after the fixture has started, so it blocks the thread's next read of the parameters and
    // not start().
    f.hold = true;
    f.setBright (0.1f);
    f.generator.requestRegeneration();
    const int n = f.generator.requestCount();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE (f.generator.waitForRequest (n));
    const auto elapsed = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    // The wait gives up by itself after about two seconds; the bound allows for a little timer
    // rounding.
    EXPECT_GE (elapsed, 1990.0);
    EXPECT_LT (elapsed, 10000.0);   // gives up, however late a busy machine wakes it
    f.hold = false;
    EXPECT_TRUE (f.generator.waitForRequest (n));
    EXPECT_TRUE (f.generator.waitForRequest (n)); // true at once for a completed request
}

TEST (TableGenerator, CountersSurviveWrapAround)
{
    // Order is judged by the wrapped difference: INT32_MIN comes one step after INT32_MAX, so it
    // has reached it, and the reverse has not. A plain comparison would give the opposite answers.
    EXPECT_TRUE (FenkTableGenerator::counterReached (INT32_MIN, INT32_MAX));
    EXPECT_FALSE (FenkTableGenerator::counterReached (INT32_MAX, INT32_MIN));
    EXPECT_TRUE (FenkTableGenerator::counterReached (5, 5));

    FenkTableGenerator generator;
    generator.startCountersAt (INT32_MAX - 2);
    generator.start();
    for (int i = 0; i < 5; ++i)
        generator.requestRegeneration();
    const int n = generator.requestCount();
    EXPECT_LT (n, 0); // wrapped
    EXPECT_TRUE (fenktest::waitForTables (generator, n));
    // This number is larger than the wrapped count, yet it is older and must read as complete.
    EXPECT_TRUE (generator.isRequestComplete (INT32_MAX - 1));
}

TEST (TableGenerator, HazardSlotsKeepPinnedSetsAlive)
{
    GeneratorFixture f;
    std::vector<const FenkTableSet*> pinned;
    std::vector<float> firstSamples;
    for (int slot = 0; slot < 4; ++slot)
    {
        f.setBright (0.1f + 0.2f * (float) slot);
        f.generator.requestRegeneration();
        ASSERT_TRUE (fenktest::waitForTables (f.generator, f.generator.requestCount()));
        // Acquiring through a slot pins the set, which keeps the raw pointer readable after newer
        // sets replace it.
        pinned.push_back (f.generator.acquireTables (slot));
        firstSamples.push_back (pinned.back()->banks[0].mainFrame (0)[100]);
    }
    for (int i = 0; i < 14; ++i)
    {
        // Steps of 0.06 are far above 1/256, so these builds are not delayed as small changes.
        // Fourteen more sets give the generator ample occasion to reuse or free an unpinned one.
        f.setBright (0.05f + 0.06f * (float) i);
        f.generator.requestRegeneration();
        ASSERT_TRUE (fenktest::waitForTables (f.generator, f.generator.requestCount()));
    }
    for (size_t i = 0; i < pinned.size(); ++i)
        EXPECT_EQ (pinned[i]->banks[0].mainFrame (0)[100], firstSamples[i]) << i;
    // Clears the pins, so the generator no longer has to keep these sets.
    for (int slot = 0; slot < 4; ++slot)
        f.generator.setHazardSlot (slot, nullptr);
}

TEST (TableGenerator, PadPreviewFollowsTheAxisOffsets)
{
    GeneratorFixture f;
    std::atomic<float> x { 0.0f };
    f.generator.setPadProviders ([&x] { return x.load(); }, [] { return 0.0f; }, [] { return true; });
    EXPECT_EQ (f.generator.publishedPadPreview(), nullptr); // mode 0 builds none
    {
        // The scope releases the lock before the wait below; the provider needs it, and holding it
        // would stall the build.
        std::lock_guard<std::mutex> l (f.lock);
        f.params.generationMode = 1;
        f.params.axis1Param = fenktable::axisBright;
        f.params.axis1Blocks = 1;
        f.params.axis1Span = 0.3f;
    }
    f.generator.requestRegeneration();
    ASSERT_TRUE (fenktest::waitForTables (f.generator, f.generator.requestCount()));
    const float* first = f.generator.publishedPadPreview();
    ASSERT_NE (first, nullptr);

    // The audio thread marks the pads every block while they move; previews
    // follow at most every 33 ms.
    x = 0.4f;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (f.generator.publishedPadPreview() == first && std::chrono::steady_clock::now() < end)
    {
        // Marked again on each pass, as one mark may fall inside the 33 ms limit.
        f.generator.markPadsDirty();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    EXPECT_NE (f.generator.publishedPadPreview(), first);
}

TEST (TableGenerator, StopInterruptsANineBankBuild)
{
    GeneratorFixture f;
    {
        std::lock_guard<std::mutex> l (f.lock);
        f.params.generationMode = 2;
        f.params.axis1Param = 2;
        f.params.axis1Blocks = 3;
        f.params.axis1Span = 0.5f;
    }
    f.generator.requestRegeneration();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (! f.generator.isBuilding() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    // Without a build in progress, stop() would meet an idle thread and the checks below would
    // prove nothing.
    ASSERT_TRUE (f.generator.isBuilding());

    // A nine-bank build takes most of a second; stopping waits for one frame
    // (the bound leaves a busy machine room, far under the whole build).
    const auto start = std::chrono::steady_clock::now();
    f.generator.stop();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE (f.generator.isThreadRunning());
    EXPECT_FALSE (f.generator.isBuilding());
    EXPECT_EQ (f.generator.buildCount(), 0); // the half-built set was never published
#if ! FENK_SANITIZED_BUILD
    // The time limit applies to plain builds only, as sanitizers slow the code too much for a
    // fixed bound.
    EXPECT_LT (ms, 1000);
#endif
}
