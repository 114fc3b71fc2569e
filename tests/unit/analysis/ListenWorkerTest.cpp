#include <gtest/gtest.h>

#include "analysis/FenkListenWorker.h"
#include "support/FenkTestUtils.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 480;

// Feeds the worker blocks of `next` from this thread, a little faster than
// real time, until `done` holds or `seconds` pass; false on timeout.
bool feedUntil (FenkListen::Worker& w, const std::function<float()>& next, const std::function<bool()>& done,
                double seconds)
{
    std::vector<float> samples ((size_t) block);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        for (auto& s : samples)
            s = next();
        w.pushInput (samples.data(), block);
        if (done())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (3));
    }
    return done();
}

// A band-limited sawtooth at hz.
std::function<float()> saw (double hz)
{
    auto phase = std::make_shared<double> (0.0);
    return [phase, hz]
    {
        double v = 0.0;
        for (int k = 1; k * hz < 0.45 * rate; ++k)
            v += std::sin (2.0 * juce::MathConstants<double>::pi * k * *phase) / k;
        *phase = std::fmod (*phase + hz / rate, 1.0);
        return (float) (0.3 * v);
    };
}
} // namespace

TEST (ListenWorker, SteadySawSettlesOnSawAndSilenceKeepsTheEstimates)
{
    FenkListen::Worker w;
    w.setSampleRate (rate);
    for (int i = 0; i < 1000 && fenktest::threadNames()["FenkListen"] == 0; ++i)   // up to 10 s
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    EXPECT_EQ (fenktest::threadNames()["FenkListen"], 1);

    // Nothing is analysed before 8192 samples have arrived.
    std::vector<float> some (4000, 0.2f);
    w.pushInput (some.data(), (int) some.size());
    std::this_thread::sleep_for (std::chrono::milliseconds (150));
    EXPECT_EQ (w.analysisCount(), 0);

    w.pushSilence();
    ASSERT_TRUE (feedUntil (w, saw (220.0), [&w] { return w.stableShape() == 0; }, 20.0));
    EXPECT_TRUE (w.hasResult());
    EXPECT_GE (w.analysisCount(), 12);
    for (int i = 0; i < FenkListen::Worker::itemCount; ++i)
    {
        EXPECT_GE (w.estimate (i), 0.0f) << i;
        EXPECT_LE (w.estimate (i), 1.0f) << i;
    }
    EXPECT_NEAR (w.estimate (0), 0.5f, 0.1f);    // bright: the neutral saw
    EXPECT_LT (w.estimate (7), 0.05f);           // weight: nothing below the fundamental

    // Silence: once the tone has left the window the analysis fails, and
    // the published estimates and shape stay as they were.
    const auto silence = [] { return 0.0f; };
    ASSERT_TRUE (feedUntil (w, silence, [&w] { return ! w.hasResult(); }, 20.0));
    const float bright = w.estimate (0);
    const auto count = w.analysisCount();
    ASSERT_TRUE (feedUntil (w, silence, [&w, count] { return w.analysisCount() >= count + 3; }, 20.0));
    EXPECT_FALSE (w.hasResult());
    EXPECT_EQ (w.stableShape(), 0);
    EXPECT_EQ (w.estimate (0), bright);
}

TEST (ListenWorker, SilenceAndNoisePublishNothing)
{
    struct Case { const char* name; std::function<float()> next; };
    juce::Random random (7);
    const Case cases[] = {
        { "silence", [] { return 0.0f; } },
        { "below the gate", saw (220.0) },
        { "noise", [&random] { return random.nextFloat() - 0.5f; } },
        { "not finite", [] { return std::numeric_limits<float>::quiet_NaN(); } },
    };
    for (const auto& c : cases)
    {
        FenkListen::Worker w;
        w.setSampleRate (rate);
        auto next = c.next;
        if (std::string (c.name) == "below the gate")
            next = [s = c.next] { return s() * 0.001f; };
        ASSERT_TRUE (feedUntil (w, next, [&w] { return w.analysisCount() >= 4; }, 20.0)) << c.name;
        EXPECT_FALSE (w.hasResult()) << c.name;
        EXPECT_EQ (w.stableShape(), -1) << c.name;
        for (int i = 0; i < FenkListen::Worker::itemCount; ++i)
            EXPECT_EQ (w.estimate (i), 0.0f) << c.name << " " << i;
    }
}

TEST (ListenWorker, StopsWithinItsDeadlineWhileBusy)
{
    auto w = std::make_unique<FenkListen::Worker>();
    w->setSampleRate (rate);
    ASSERT_TRUE (feedUntil (*w, saw (110.0), [&w] { return w->analysisCount() >= 2; }, 20.0));
    std::vector<float> more ((size_t) block, 0.1f);
    w->pushInput (more.data(), block);   // a wake-up pending at the stop
    const auto start = std::chrono::steady_clock::now();
    w.reset();
    // The worker's stop gives the thread 1 s before it ends it by force: the
    // thread must leave on its own, at its next check, well inside that.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
    EXPECT_LT (ms, 1000);
    // A stopped thread can stay listed for a moment after it returned.
    for (int i = 0; i < 2000 && fenktest::threadNames()["FenkListen"] != 0; ++i)   // up to 10 s
        juce::Thread::sleep (5);
    EXPECT_EQ (fenktest::threadNames()["FenkListen"], 0);

    // An idle worker (never fed) stops at once.
    const auto idleStart = std::chrono::steady_clock::now();
    { FenkListen::Worker idle; }
    EXPECT_LT (std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - idleStart).count(), 1000);
}
