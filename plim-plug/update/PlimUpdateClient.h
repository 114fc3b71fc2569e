#pragma once

// The update client: asks the update service, on a worker thread of its own,
// which releases are newer than the running one, and keeps the answer for the
// editor to poll.
//
// Thread contract: construction, requestCheck, recheck, getState,
// getCurrentVersion and destruction on one thread (the message thread); the
// fetch and the reply handling on the worker. `mutex` guards `state` only and
// is never held across the fetch. The destructor cancels a running fetch (the
// transport answers within about 250 ms) and joins the worker; it must not
// run on the worker.

#include "PlimUpdateReply.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plim::ui::update
{
struct FetchResult
{
    bool ok = false;     // a well-formed HTTP response arrived
    int32_t status = 0;  // its HTTP status
    std::string body;
};

// Performs one GET of `url`; polls `cancelled` while it waits.
using Fetcher = std::function<FetchResult (const std::string& url, const std::function<bool()>& cancelled)>;

enum class CheckStatus : int
{
    Idle = 0,
    Checking = 1,
    UpToDate = 2,
    UpdateAvailable = 3,
    Failed = 4
};

struct CheckState
{
    CheckStatus status = CheckStatus::Idle;
    std::vector<VersionInfo> versions; // newest first; only while UpdateAvailable
};

class UpdateClient
{
public:
    virtual ~UpdateClient() = default;
    virtual void requestCheck() = 0; // the first check of this client, once
    virtual void recheck() = 0;      // a new check unless one is running
    virtual CheckState getState() const = 0;
    virtual std::string getCurrentVersion() const = 0;
};

class KestrowUpdateClient final : public UpdateClient
{
public:
    struct Config
    {
        std::string baseUrl;        // scheme and host, optionally a path
        std::string productSlug;    // e.g. "fenk"
        std::string currentVersion; // the running version text
    };

    KestrowUpdateClient (Config config, Fetcher fetcher);
    ~KestrowUpdateClient() override;

    KestrowUpdateClient (const KestrowUpdateClient&) = delete;
    KestrowUpdateClient& operator= (const KestrowUpdateClient&) = delete;

    void requestCheck() override;
    void recheck() override;
    CheckState getState() const override;
    std::string getCurrentVersion() const override;

    // True from the start of a check until its worker has finished.
    bool isRunning() const noexcept { return running.load(); }

    const std::string& getBaseUrl() const noexcept { return baseUrl; }

    // base URL without its trailing "/" + "/api/versions/" + slug + "/" + version.
    static std::string versionsUrl (const std::string& baseUrl, const std::string& productSlug, const std::string& version);

private:
    void start();
    void runCheck();
    void setState (CheckStatus status, std::vector<VersionInfo> versions);

    std::string baseUrl;
    std::string productSlug;
    std::string currentVersion;
    Fetcher fetcher;
    mutable std::mutex mutex;
    CheckState state;
    bool requested = false; // message thread only; never cleared
    std::atomic<bool> running { false };
    std::atomic<bool> stopRequested { false };
    std::thread worker;
};

// The production fetcher: a GET through plim::net::request, trust anchors
// from the system's root store, peer always verified, 10 s to connect and 15 s
// for the exchange.
Fetcher makeNetFetcher();
} // namespace plim::ui::update
