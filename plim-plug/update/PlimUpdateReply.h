#pragma once

// The update service's reply and the version-number rule.
//
// Reply (HTTP 200): {"success": true, "data": [release, ...] or release},
// each release an object of the string keys of `VersionInfo`. Version texts
// are YYYY.MM.N.

#include <cstdint>
#include <string>
#include <vector>

namespace picojson
{
class value;
}

namespace plim::ui::update
{
// One release, as the service describes it.
struct VersionInfo
{
    std::string version;                 // "version"
    std::string descriptionTitle;        // "descriptionTitle"
    std::string descriptionBody;         // "descriptionBody"
    std::string descriptionVideoLink;    // "descriptionVideoLink"
    std::string macDownloadUrl;          // "macDownloadUrl"
    std::string windowsDownloadUrl;      // "windowsDownloadUrl"
    std::string linuxTarballDownloadUrl; // "linuxTarballDownloadUrl"
};

// The releases of `replyBody` newer than `runningVersion`, newest first;
// empty for an unusable reply or a running version that is not a version.
std::vector<VersionInfo> parseVersionsReply (const std::string& runningVersion, const std::string& replyBody);

// One release from a JSON value; all fields empty when it is not an object.
VersionInfo readVersionInfo (const picojson::value& release);

// The string under `key` of a JSON object; empty when absent, not a string or
// `object` is not an object.
std::string jsonStringField (const picojson::value& object, const std::string& key);
} // namespace plim::ui::update

// YYYY.MM.N -> (YYYY * 100 + MM) * 1,000,000 + N, so that year and month
// compare first and the patch last; -1 when the text is not of that form
// (exactly 4, 2 and at least 1 ASCII digits), the month is not 01 to 12 or
// the number would overflow.
int64_t parseVersionNumber (const std::string& versionText);
