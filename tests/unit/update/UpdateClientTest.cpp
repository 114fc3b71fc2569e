// The update client and the processor's holder: request path, status
// mapping, one worker per check, polling and cancelling. The service is an
// injected fetcher, or a loopback server through the real network fetcher.

#include "unit/net/LoopbackServers.h"
#include "update/FenkUpdateHolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace plim::ui::update;
using fenknettest::ScopedEnvironment;

namespace
{
using Clock = std::chrono::steady_clock;

// A stand-in service: records every request and answers with `reply`; while
// `holding`, it keeps the worker waiting (until released or cancelled).
class FakeService
{
public:
    // The default answer, a 304 without a body, maps to UpToDate, so tests that care only about
    // requests need no reply text.
    explicit FakeService (FetchResult replyToGive = { true, 304, {} }, bool holdAtFirst = false)
        : reply (std::move (replyToGive)), holding (holdAtFirst)
    {
    }

    // The returned function captures this, so no fetch may run once the service is gone. It is
    // called on the client's worker thread while the test thread calls the methods below, hence
    // the mutex around the members they share.
    Fetcher fetcher()
    {
        return [this] (const std::string& url, const std::function<bool()>& cancelled)
        {
            // The lock is held for the whole call except inside wait_for, so holding, urls and
            // reply are always read consistently.
            std::unique_lock<std::mutex> lock (mutex);
            // Recorded before the hold, so a test can see a request that has not been answered
            // yet.
            urls.push_back (url);
            changed.notify_all();
            // Cancelling does not notify this condition variable, so the wait ends every 5 ms to
            // ask cancelled() again. Without that limit a cancelled worker would sleep until
            // release(). A cancelled fetch still returns the normal reply.
            while (holding && ! cancelled())
                changed.wait_for (lock, std::chrono::milliseconds (5));
            return reply;
        };
    }

    void release()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        holding = false;
        changed.notify_all();
    }

    // Needs no notify: it affects the next fetch, which reads holding when it starts. A test must
    // call it before the check it wants held.
    void hold()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        holding = true;
    }

    std::vector<std::string> requests()
    {
        // Returns a copy, so callers can count and index without the lock while a worker may still
        // add to urls.
        const std::lock_guard<std::mutex> lock (mutex);
        return urls;
    }

    bool waitForRequests (std::size_t count)
    {
        std::unique_lock<std::mutex> lock (mutex);
        // The predicate counts requests since the service was made, not since this call, so a
        // request that came earlier satisfies it at once. False means 20 seconds passed without
        // enough of them.
        return changed.wait_for (lock, std::chrono::seconds (20), [&] { return urls.size() >= count; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> urls;
    FetchResult reply;
    bool holding;
};

// Returns the first status other than Checking, so it relies on the check being marked as Checking
// by the time the call that started it returns. After 20 seconds it returns Checking itself, which
// fails the caller's comparison instead of hanging the run.
CheckStatus waitWhileChecking (const UpdateClient& client)
{
    const auto giveUp = Clock::now() + std::chrono::seconds (20);
    while (client.getState().status == CheckStatus::Checking && Clock::now() < giveUp)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    return client.getState().status;
}

// The same wait through the holder's notice, whose status is a plain number: in these tests 0 is
// no client, 1 checking, 3 newer releases found and 4 a failed check.
int32_t waitWhileChecking (const FenkUpdateHolder& holder)
{
    const auto giveUp = Clock::now() + std::chrono::seconds (20);
    while (pollUpdateNotice (holder).status == 1 && Clock::now() < giveUp)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    return pollUpdateNotice (holder).status;
}

// The default slug and version are the last two parts of the request paths expected below;
// changing them here means changing those URLs too.
KestrowUpdateClient::Config config (std::string baseUrl, std::string slug = "fenk", std::string version = "2026.11.263")
{
    return { std::move (baseUrl), std::move (slug), std::move (version) };
}

// Both releases are newer than 2026.11.263 and the newest is listed second, so a test that finds
// 2027.01.2 first also proves the sorting.
const char* newerReply = R"({"success": true, "data": [
    {"version": "2026.12.1", "descriptionTitle": "December", "descriptionBody": "Notes",
     "macDownloadUrl": "https://m", "windowsDownloadUrl": "https://w", "linuxTarballDownloadUrl": "https://l"},
    {"version": "2027.01.2", "descriptionTitle": "January", "descriptionBody": "New year",
     "macDownloadUrl": "https://m2", "windowsDownloadUrl": "https://w2", "linuxTarballDownloadUrl": "https://l2"}]})";
} // namespace

TEST (UpdateClient, AsksForTheVersionsPathWithOneSlash)
{
    const std::pair<const char*, const char*> cases[] = {
        { "https://u.example", "https://u.example/api/versions/fenk/2026.11.263" },
        { "https://u.example/", "https://u.example/api/versions/fenk/2026.11.263" },
        { "https://u.example//", "https://u.example/api/versions/fenk/2026.11.263" },
        { "https://u.example/base/", "https://u.example/base/api/versions/fenk/2026.11.263" },
    };
    for (const auto& [base, expected] : cases)
    {
        // A new service and client for each case: requestCheck() works once per client, and
        // requests() must hold this case's URL alone.
        FakeService service;
        KestrowUpdateClient client (config (base), service.fetcher());
        client.requestCheck();
        EXPECT_EQ (waitWhileChecking (client), CheckStatus::UpToDate);
        // ASSERT rather than EXPECT, since the next line indexes the first request and must not
        // run on an empty list.
        ASSERT_EQ (service.requests().size(), 1u);
        EXPECT_EQ (service.requests()[0], expected);
    }
}

TEST (UpdateClient, WithoutBaseUrlOrProductItFailsWithoutAsking)
{
    // One case lacks the base URL, the other has it but an empty slug; either is enough to fail
    // the check before the fetcher is called.
    for (const auto& c : { config (""), config ("https://u.example", "") })
    {
        FakeService service;
        KestrowUpdateClient client (c, service.fetcher());
        client.requestCheck();
        EXPECT_EQ (waitWhileChecking (client), CheckStatus::Failed);
        EXPECT_TRUE (service.requests().empty());
    }
}

TEST (UpdateClient, MapsTheServiceAnswerToAStatus)
{
    struct Case
    {
        const char* name;
        FetchResult reply;
        CheckStatus expected;
    };
    // The HTTP status counts before the body: a 304 or 404 carrying newer releases does not offer
    // them. With a 200 the body decides, and one that cannot be used gives UpToDate, not Failed;
    // Failed is kept for no connection and for codes such as 302, 404 and 500.
    const Case cases[] = {
        { "no connection", { false, 0, {} }, CheckStatus::Failed },
        { "not modified", { true, 304, newerReply }, CheckStatus::UpToDate },
        { "nothing newer", { true, 200, R"({"success": true, "data": [{"version": "2026.11.263"}]})" }, CheckStatus::UpToDate },
        { "success false", { true, 200, R"({"success": false, "data": [{"version": "2027.01.1"}]})" }, CheckStatus::UpToDate },
        { "not JSON", { true, 200, "<html></html>" }, CheckStatus::UpToDate },
        { "newer releases", { true, 200, newerReply }, CheckStatus::UpdateAvailable },
        { "not found", { true, 404, newerReply }, CheckStatus::Failed },
        { "server error", { true, 500, {} }, CheckStatus::Failed },
        { "redirect", { true, 302, {} }, CheckStatus::Failed },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeService service (c.reply);
        KestrowUpdateClient client (config ("https://u.example"), service.fetcher());
        EXPECT_EQ (client.getState().status, CheckStatus::Idle);
        client.requestCheck();
        EXPECT_EQ (waitWhileChecking (client), c.expected);
        const auto state = client.getState();
        // The list is filled for UpdateAvailable alone; a 304 or 404 leaves it empty even though
        // newerReply holds two releases.
        EXPECT_EQ (state.versions.size(), c.expected == CheckStatus::UpdateAvailable ? 2u : 0u);
        if (! state.versions.empty())
        {
            EXPECT_EQ (state.versions[0].version, "2027.01.2");
        }
    }
}

TEST (UpdateClient, FirstCheckOnceRecheckOnlyWhenIdle)
{
    // Held from the start, so the first check cannot finish before recheck() is tried against it.
    FakeService service ({ true, 304, {} }, true);
    KestrowUpdateClient client (config ("https://u.example"), service.fetcher());
    client.requestCheck();
    // Once the request is recorded the worker is inside the fetcher and stays there until
    // release(), so isRunning() and the ignored recheck() do not depend on timing.
    ASSERT_TRUE (service.waitForRequests (1));
    EXPECT_TRUE (client.isRunning());
    client.recheck(); // running: nothing
    service.release();
    EXPECT_EQ (waitWhileChecking (client), CheckStatus::UpToDate);

    client.requestCheck(); // a first check happens once per client
    // Waits for the worker itself and not just the status, because a recheck() during a run does
    // nothing and the one below must count. A second request wrongly started above would also have
    // been recorded by then.
    while (client.isRunning())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    EXPECT_EQ (service.requests().size(), 1u);

    client.recheck();
    EXPECT_EQ (waitWhileChecking (client), CheckStatus::UpToDate);
    EXPECT_EQ (service.requests().size(), 2u);
}

// Follows one holder through three checks: the first, a repeat with the same version, and one with
// a new version. The client's address tells whether the holder kept its client, and the number of
// requests tells whether it asked again.
TEST (UpdateHolder, OneWorkerPerCheckAndCheckNowChecksAgain)
{
    FenkUpdateHolder holder;
    EXPECT_EQ (pollUpdateNotice (holder).status, 0); // no client yet

    // Holding keeps the first check at status 1, so the second checkNow() surely meets one under
    // way.
    FakeService service ({ true, 200, newerReply }, true);
    holder.setServiceUrl ("https://u.example/");
    holder.setFetcher (service.fetcher());

    holder.checkNow ("2026.11.263");
    const auto* firstClient = holder.getClient();
    EXPECT_EQ (pollUpdateNotice (holder).status, 1);
    holder.checkNow ("2026.11.263"); // under way: left alone
    EXPECT_EQ (holder.getClient(), firstClient);
    ASSERT_TRUE (service.waitForRequests (1));
    service.release();

    ASSERT_EQ (waitWhileChecking (holder), 3);
    // Still one request after two checkNow() calls: the second neither started a worker nor queued
    // a check for later.
    EXPECT_EQ (service.requests().size(), 1u);
    const auto notice = pollUpdateNotice (holder);
    EXPECT_EQ (notice.version, "2027.01.2"); // the newest
    EXPECT_EQ (notice.title, "January");
    EXPECT_EQ (notice.body, "New year");
    EXPECT_EQ (notice.macDownloadUrl, "https://m2");
    EXPECT_EQ (notice.windowsDownloadUrl, "https://w2");
    EXPECT_EQ (notice.linuxDownloadUrl, "https://l2");
    EXPECT_EQ (fenkupdate::platformDownloadLink (notice), "https://l2");

    holder.checkNow ("2026.11.263"); // CHECK NOW: the same client checks again
    EXPECT_EQ (holder.getClient(), firstClient);
    EXPECT_EQ (waitWhileChecking (holder), 3);
    EXPECT_EQ (service.requests().size(), 2u);

    // A new version text: a new client, checking at once (held, so that
    // it is seen checking whatever the machine's speed).
    service.hold();
    holder.checkNow ("2026.12.5");
    EXPECT_EQ (pollUpdateNotice (holder).status, 1);
    EXPECT_EQ (holder.getVersion(), "2026.12.5");
    service.release();
    EXPECT_EQ (waitWhileChecking (holder), 3);
    ASSERT_EQ (service.requests().size(), 3u);
    // The third path ends in 2026.12.5, so the new client asks with the new version and still uses
    // the service URL and fetcher set at the start.
    EXPECT_EQ (service.requests()[2], "https://u.example/api/versions/fenk/2026.12.5");
}

TEST (UpdateHolder, DestroyedWhileTheServerIsSilentReturnsWithinASlice)
{
    // No setFetcher() here, so the holder's own network fetcher runs against the loopback server.
    const ScopedEnvironment store ("SSL_CERT_FILE", fenknettest::fixturePath ("ca.pem"));
    fenknettest::SilentServer silent;
    Clock::time_point destroyStart;
    {
        // The inner block ends the holder's life at a known point. destroyStart is taken as its
        // last statement and read after the block, so the difference covers the holder's
        // destructor and little else.
        FenkUpdateHolder holder;
        holder.setServiceUrl (silent.url());
        holder.checkNow ("2026.11.263");
        std::this_thread::sleep_for (std::chrono::milliseconds (400)); // well into the handshake
        // Proves the check is still waiting; had it already failed, the destructor would have
        // nothing to cancel and the time below would mean nothing.
        EXPECT_EQ (pollUpdateNotice (holder).status, 1);
        destroyStart = Clock::now();
    }
    const double destroyMs = std::chrono::duration<double, std::milli> (Clock::now() - destroyStart).count();
    EXPECT_LT (destroyMs, 3000.0); // one 250 ms slice plus tear-down (far under the handshake's timeout), with room for a busy machine
}

TEST (UpdateHolder, TheNetFetcherAsksTheServiceOverVerifiedTls)
{
    fenknettest::TlsServer server;
    const std::string json = newerReply;
    // The answer has no Content-Length, so by HTTP/1.1 the body runs until the server closes the
    // connection.
    server.respondWith ("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n" + json);

    {
        // Declared before the holder and so destroyed after it: the variable stays set for as long
        // as the holder's worker can run.
        const ScopedEnvironment store ("SSL_CERT_FILE", fenknettest::fixturePath ("ca.pem"));
        FenkUpdateHolder holder;
        holder.setServiceUrl (server.url ("/"));
        holder.checkNow ("2026.11.263");
        EXPECT_EQ (waitWhileChecking (holder), 3);
        EXPECT_EQ (pollUpdateNotice (holder).version, "2027.01.2");
        // Compares the whole request text, so a header added to the fetcher has to be added here
        // as well.
        EXPECT_EQ (server.lastRequest(), "GET /api/versions/fenk/2026.11.263 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    }

    // A certificate the system store does not vouch for fails the check.
    {
        // The server and its answer are the same as above; only the certificate store differs, so
        // status 4 instead of 3 comes from the certificate check.
        const ScopedEnvironment store ("SSL_CERT_FILE", fenknettest::fixturePath ("other-ca.pem"));
        FenkUpdateHolder holder;
        holder.setServiceUrl (server.url ("/"));
        holder.checkNow ("2026.11.263");
        EXPECT_EQ (waitWhileChecking (holder), 4);
    }
}
