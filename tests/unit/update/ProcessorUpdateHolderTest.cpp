// The processor's update holder: empty at first, and a check still running
// when the processor goes is cancelled, not waited out.

#include "processor/FenkAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST (ProcessorUpdateHolder, StartsEmptyAndItsDestructionCancelsACheck)
{
    std::atomic<bool> fetching { false }, sawCancel { false };
    std::chrono::steady_clock::time_point destroyStart;
    {
        FenkAudioProcessor processor;
        EXPECT_EQ (processor.updateHolder.getClient(), nullptr);
        EXPECT_TRUE (processor.updateHolder.getVersion().empty());
        EXPECT_EQ (pollUpdateNotice (processor.updateHolder).status, 0);
        EXPECT_FALSE (processor.updateHolder.getServiceUrl().empty());

        // A service that never answers: the fetch ends only when cancelled.
        processor.updateHolder.setFetcher ([&] (const std::string&, const std::function<bool()>& cancelled)
                                           {
                                               fetching = true;
                                               while (! cancelled())
                                                   std::this_thread::sleep_for (std::chrono::milliseconds (5));
                                               sawCancel = true;
                                               return plim::ui::update::FetchResult {};
                                           });
        processor.updateHolder.checkNow ("2026.11.263");
        EXPECT_EQ (pollUpdateNotice (processor.updateHolder).status, 1);
        while (! fetching)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        destroyStart = std::chrono::steady_clock::now();
    }
    EXPECT_TRUE (sawCancel.load());
    // The fake polls every 5 ms; the processor's other threads stop within
    // their own limits.
    const double destroyMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - destroyStart).count();
    EXPECT_LT (destroyMs, 5000.0);
}
