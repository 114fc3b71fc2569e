/*
 * Keeps one update client between checks and turns its state into a plain notice. checkNow builds
 * or reuses the client and starts a check; pollUpdateNotice only reads, so it can be called
 * repeatedly; platformDownloadLink then picks one link from the notice. The setters store values
 * that take effect when checkNow next builds a client.
 */
#include "FenkUpdateHolder.h"

#include "FenkUpdateTexts.h"

#include <utility>

using plim::ui::update::CheckStatus;
using plim::ui::update::KestrowUpdateClient;

FenkUpdateHolder::FenkUpdateHolder() = default;

// The client's destructor stops and joins its worker.
FenkUpdateHolder::~FenkUpdateHolder() = default;

void FenkUpdateHolder::setServiceUrl (std::string baseUrl)
{
    serviceUrl = std::move (baseUrl);
}

// A new fetcher alone does not replace an existing client; only a changed version or URL does.
void FenkUpdateHolder::setFetcher (plim::ui::update::Fetcher fetcherToUse)
{
    fetcher = std::move (fetcherToUse);
}

void FenkUpdateHolder::checkNow (const std::string& runningVersion)
{
    if (client == nullptr || runningVersion != version || client->getBaseUrl() != serviceUrl)
    {
        // Stops the old worker before its successor is made, so the two do not run side by side.
        client.reset();
        version = runningVersion;
        KestrowUpdateClient::Config config { serviceUrl, fenkupdate::productSlug, version };
        client = std::make_unique<KestrowUpdateClient> (std::move (config),
                                                        fetcher ? fetcher : plim::ui::update::makeNetFetcher());
    }

    // A check under way is left alone; otherwise every call checks again.
    if (! client->isRunning())
        client->recheck();
}

FenkUpdateNotice pollUpdateNotice (const FenkUpdateHolder& holder)
{
    FenkUpdateNotice notice;
    const auto* client = holder.getClient();
    if (client == nullptr)
        return notice;

    const auto state = client->getState();
    notice.status = static_cast<int32_t> (state.status);
    if (state.status == CheckStatus::UpdateAvailable)
    {
        // Status 3 promises a release, and front() on an empty list is undefined, so this case is
        // reported as failed.
        if (state.versions.empty())
        {
            notice.status = static_cast<int32_t> (CheckStatus::Failed);
            return notice;
        }
        const auto& newest = state.versions.front();
        notice.version = newest.version;
        notice.title = newest.descriptionTitle;
        notice.body = newest.descriptionBody;
        notice.macDownloadUrl = newest.macDownloadUrl;
        notice.windowsDownloadUrl = newest.windowsDownloadUrl;
        notice.linuxDownloadUrl = newest.linuxTarballDownloadUrl;
    }
    return notice;
}

namespace fenkupdate
{
// The notice holds the links as the client gave them; the chosen one is checked on its way out.
std::string platformDownloadLink (const FenkUpdateNotice& notice)
{
#if defined(_WIN32)
    return sanitizeDownloadLink (notice.windowsDownloadUrl);
#elif defined(__APPLE__)
    return sanitizeDownloadLink (notice.macDownloadUrl);
#else
    return sanitizeDownloadLink (notice.linuxDownloadUrl);
#endif
}
} // namespace fenkupdate
