#pragma once

// The processor's hold on the update check. `FenkAudioProcessor` keeps one
// `FenkUpdateHolder` for its whole life; the editor starts checks with
// `checkNow` and reads the outcome with `pollUpdateNotice` on its timer.
// Closing the editor therefore does not cancel a check; destroying the
// processor does (within about 250 ms).
//
// Thread contract: message thread only.

#include "PlimUpdateClient.h"

#include <cstdint>
#include <memory>
#include <string>

// What the editor needs of the client's state.
struct FenkUpdateNotice
{
    int32_t status = 0; // the CheckStatus values: 0 idle, 1 checking, 2 up to date, 3 update available, 4 failed
    // Of the newest release; empty unless status is 3.
    std::string version;
    std::string title;
    std::string body;
    std::string macDownloadUrl;
    std::string windowsDownloadUrl;
    std::string linuxDownloadUrl; // the release's "linuxTarballDownloadUrl"
};

namespace fenkupdate
{
// The editor's name for the notice.
using Snapshot = FenkUpdateNotice;

// The update service used unless a setting names another. Tests and
// staging builds point the holder elsewhere with `setServiceUrl`.
inline constexpr const char* defaultServiceUrl = "https://updates.talven.audio";

// The product's name in the service's request path.
inline constexpr const char* productSlug = "fenk";

// The notice's download link for the platform this build runs on, already
// checked with `sanitizeDownloadLink` (empty when there is none or it is unfit
// to open).
std::string platformDownloadLink (const FenkUpdateNotice& notice);
} // namespace fenkupdate

class FenkUpdateHolder
{
public:
    FenkUpdateHolder();
    ~FenkUpdateHolder();

    FenkUpdateHolder (const FenkUpdateHolder&) = delete;
    FenkUpdateHolder& operator= (const FenkUpdateHolder&) = delete;

    // Makes a client for `runningVersion` when there is none, or when the
    // version text or the service URL differs from the current client's
    // (the old one is stopped and joined first); then starts a check unless
    // one is already running.
    void checkNow (const std::string& runningVersion);

    // The update service's base URL (a setting). Takes effect at the next
    // `checkNow`.
    void setServiceUrl (std::string baseUrl);
    const std::string& getServiceUrl() const noexcept { return serviceUrl; }

    // Replaces the network fetcher of clients made from now on; an empty one
    // restores `plim::ui::update::makeNetFetcher`.
    void setFetcher (plim::ui::update::Fetcher fetcherToUse);

    const plim::ui::update::KestrowUpdateClient* getClient() const noexcept { return client.get(); }
    const std::string& getVersion() const noexcept { return version; }

private:
    std::unique_ptr<plim::ui::update::KestrowUpdateClient> client;
    std::string version; // the version text the client was made for
    std::string serviceUrl { fenkupdate::defaultServiceUrl };
    plim::ui::update::Fetcher fetcher;
};

// The client's state as a notice; status 0 without a client.
FenkUpdateNotice pollUpdateNotice (const FenkUpdateHolder& holder);
