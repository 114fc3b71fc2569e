/*
 * Runs one version check at a time on a worker thread and publishes the outcome as a state to be
 * polled. A check marks the client as running, launches the worker, builds the URL, calls the
 * injected fetcher and maps the HTTP status and body to a final status. The state crosses threads
 * under the mutex and the two flags are atomics, while the configuration strings and the fetcher
 * stay as constructed, so the worker reads them without a lock.
 */
#include "PlimUpdateClient.h"

#include "../net/PlimNet.h"

#include <exception>
#include <utility>

namespace plim::ui::update
{
KestrowUpdateClient::KestrowUpdateClient (Config config, Fetcher fetcherToUse)
    : baseUrl (std::move (config.baseUrl)),
      productSlug (std::move (config.productSlug)),
      currentVersion (std::move (config.currentVersion)),
      fetcher (std::move (fetcherToUse))
{
}

KestrowUpdateClient::~KestrowUpdateClient()
{
    // The flag must be set before the join: the fetcher polls it, and without it the join would
    // wait for the whole exchange.
    stopRequested.exchange (true);
    if (worker.joinable())
        worker.join();
}

void KestrowUpdateClient::requestCheck()
{
    // A recheck() also sets this flag, so a first check requested after one does nothing.
    if (requested)
        return;
    requested = true;
    start();
}

void KestrowUpdateClient::recheck()
{
    // The worker clears the flag after storing its final state, so a new check cannot be
    // overwritten by the result of an older one.
    if (running.load())
        return;
    requested = true;
    start();
}

CheckState KestrowUpdateClient::getState() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return state;
}

std::string KestrowUpdateClient::getCurrentVersion() const
{
    return currentVersion;
}

std::string KestrowUpdateClient::versionsUrl (const std::string& base, const std::string& slug, const std::string& version)
{
    // Strips all trailing slashes, so a base ending in two of them still gives a single slash
    // before "api".
    auto end = base.size();
    while (end > 0 && base[end - 1] == '/')
        --end;
    return base.substr (0, end) + "/api/versions/" + slug + "/" + version;
}

void KestrowUpdateClient::start()
{
    // Assigning to a std::thread that is still joinable ends the process, so even a finished
    // worker has to be joined first.
    if (worker.joinable())
        worker.join(); // an earlier check, already finished or finishing

    // Set before the launch; set afterwards, it could overwrite the result of a fast worker.
    setState (CheckStatus::Checking, {});
    // Also before the launch: a worker that finished first would clear the flag too early, and it
    // would then stay true and block recheck().
    running.exchange (true);
    try
    {
        worker = std::thread ([this]
                              {
                                  // An exception leaving a thread function would terminate the
                                  // process.
                                  try
                                  {
                                      runCheck();
                                  }
                                  catch (...)
                                  {
                                      // Only allocation can fail here; a
                                      // check that could not finish failed.
                                      if (! stopRequested.load())
                                          setState (CheckStatus::Failed, {});
                                  }
                                  running.exchange (false);
                              });
    }
    catch (const std::exception&)
    {
        // No thread: report the check as failed, and let the next one start
        // (running was set before the attempt).
        running.exchange (false);
        setState (CheckStatus::Failed, {});
    }
}

void KestrowUpdateClient::runCheck()
{
    if (baseUrl.empty() || productSlug.empty())
        return setState (CheckStatus::Failed, {});

    const auto url = versionsUrl (baseUrl, productSlug, currentVersion);
    const std::function<bool()> cancelled = [this] { return stopRequested.load(); };

    // An empty fetcher would throw when called; the default result has ok false and so ends as
    // Failed.
    const auto result = fetcher ? fetcher (url, cancelled) : FetchResult {};

    if (stopRequested.load())
        return; // being destroyed: the state stays Checking

    if (! result.ok)
        return setState (CheckStatus::Failed, {});
    if (result.status == 304)
        return setState (CheckStatus::UpToDate, {});
    if (result.status != 200)
        return setState (CheckStatus::Failed, {});

    // An empty list stands for "nothing newer" as well as for an unusable body, so both end as
    // UpToDate.
    auto versions = parseVersionsReply (currentVersion, result.body);
    if (versions.empty())
        return setState (CheckStatus::UpToDate, {});
    setState (CheckStatus::UpdateAvailable, std::move (versions));
}

void KestrowUpdateClient::setState (CheckStatus status, std::vector<VersionInfo> versions)
{
    std::vector<VersionInfo> released;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Status and list change under one lock, so getState() cannot pair a new status with an
        // old list.
        state.status = status;
        released.swap (state.versions);
        state.versions = std::move (versions);
    }
    // The old list is freed outside the lock.
}

Fetcher makeNetFetcher()
{
    return [] (const std::string& url, const std::function<bool()>& cancelled)
    {
        plim::net::Request request;
        request.method = "GET";
        request.url = url;

        plim::net::TlsConfig tls;
        tls.caBundlePath.clear(); // the system's root store
        tls.verifyPeer = true;    // never turned off for the update check
        tls.connectTimeoutSec = 10;
        tls.exchangeTimeoutSec = 15;
        // Passing the callback on is what lets the destructor cut a waiting request short.
        tls.cancelled = cancelled;

        const auto response = plim::net::request (request, tls);
        FetchResult result;
        result.ok = response.ok;
        result.status = response.status;
        result.body = response.body;
        return result;
    };
}
} // namespace plim::ui::update
