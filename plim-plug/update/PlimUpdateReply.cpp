/*
 * Turns the body of a service reply into the releases newer than the running version, newest
 * first. The parser checks the success flag, accepts one release or an array of them, reads each
 * into plain strings and ranks them by a number computed from the version text. Missing or
 * mistyped fields become empty strings, and a release without a valid version drops out at the
 * ranking step. Nothing here keeps state between calls.
 */
#include "PlimUpdateReply.h"

#include <picojson.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace
{
// Compares character codes, so the locale plays no part. Empty text passes, which is why the
// caller checks the lengths as well.
bool allDigits (const std::string& text)
{
    return std::all_of (text.begin(), text.end(), [] (char c) { return c >= '0' && c <= '9'; });
}
} // namespace

int64_t parseVersionNumber (const std::string& versionText)
{
    // Exactly two dots guarantee that both searches below succeed and the substr positions are
    // valid.
    if (versionText.empty() || std::count (versionText.begin(), versionText.end(), '.') != 2)
        return -1;

    const auto firstDot = versionText.find ('.');
    const auto secondDot = versionText.find ('.', firstDot + 1);
    const auto year = versionText.substr (0, firstDot);
    const auto month = versionText.substr (firstDot + 1, secondDot - firstDot - 1);
    const auto patch = versionText.substr (secondDot + 1);

    // Checking length and digits first means the conversions of year and month below cannot throw.
    // The patch has no length limit and is therefore converted by hand.
    if (year.size() != 4 || month.size() != 2 || patch.empty()
        || ! allDigits (year) || ! allDigits (month) || ! allDigits (patch))
        return -1;
    if (const auto m = std::stoi (month); m < 1 || m > 12)
        return -1;

    // For "2024.05.12" the base is (202400 + 5) * 1000000 = 202405000000 and the result
    // 202405000012, which ranks above "2024.05.3" although the text would sort below it.
    const int64_t base = (std::stoll (year) * 100 + std::stoll (month)) * 1000000;
    const int64_t limit = std::numeric_limits<int64_t>::max() - base;
    int64_t patchNumber = 0;
    for (const char digit : patch)
    {
        const int value = digit - '0';
        // Tests before multiplying, because signed overflow is undefined; the rearranged form asks
        // whether patchNumber * 10 + value would exceed the limit.
        if (patchNumber > (limit - value) / 10)
            return -1;
        patchNumber = patchNumber * 10 + value;
    }
    return base + patchNumber;
}

namespace plim::ui::update
{
std::string jsonStringField (const picojson::value& object, const std::string& key)
{
    // The type is tested before get(), which must not be called for a type the value does not
    // hold.
    if (! object.is<picojson::object>())
        return {};
    const auto& fields = object.get<picojson::object>();
    const auto found = fields.find (key);
    if (found == fields.end() || ! found->second.is<std::string>())
        return {};
    return found->second.get<std::string>();
}

VersionInfo readVersionInfo (const picojson::value& release)
{
    VersionInfo info;
    if (! release.is<picojson::object>())
        return info;
    info.version = jsonStringField (release, "version");
    info.descriptionTitle = jsonStringField (release, "descriptionTitle");
    info.descriptionBody = jsonStringField (release, "descriptionBody");
    info.descriptionVideoLink = jsonStringField (release, "descriptionVideoLink");
    info.macDownloadUrl = jsonStringField (release, "macDownloadUrl");
    info.windowsDownloadUrl = jsonStringField (release, "windowsDownloadUrl");
    info.linuxTarballDownloadUrl = jsonStringField (release, "linuxTarballDownloadUrl");
    return info;
}

std::vector<VersionInfo> parseVersionsReply (const std::string& runningVersion, const std::string& replyBody)
{
    // A build whose own version text is malformed is never offered an update.
    const int64_t current = parseVersionNumber (runningVersion);
    if (current < 0)
        return {};

    // picojson throws std::overflow_error for a number outside double's range
    // ("1e999") and std::runtime_error from its internal checks: both are an
    // unusable reply.
    picojson::value reply;
    try
    {
        // Syntax errors come back as text, not as an exception, so both ways of failing need
        // handling.
        const auto error = picojson::parse (reply, replyBody);
        if (! error.empty() || ! reply.is<picojson::object>())
            return {};
    }
    catch (const std::runtime_error&)
    {
        return {};
    }

    const auto& top = reply.get<picojson::object>();
    const auto success = top.find ("success");
    // Only the JSON boolean true counts; the string "true" or the number 1 is refused.
    if (success == top.end() || ! success->second.is<bool>() || ! success->second.get<bool>())
        return {};

    const auto data = top.find ("data");
    if (data == top.end())
        return {};

    // An array element that is not an object gives an entry with an empty version, which is
    // filtered out below. Data of any other type leaves the list empty.
    std::vector<VersionInfo> releases;
    if (data->second.is<picojson::array>())
        for (const auto& element : data->second.get<picojson::array>())
            releases.push_back (readVersionInfo (element));
    else if (data->second.is<picojson::object>())
        releases.push_back (readVersionInfo (data->second));

    // The number is kept beside each release so that sorting does not parse the text again. A
    // release equal to the running version is not offered.
    std::vector<std::pair<int64_t, VersionInfo>> newer;
    for (auto& release : releases)
        if (const auto number = parseVersionNumber (release.version); number >= 0 && number > current)
            newer.emplace_back (number, std::move (release));

    // Stable, so releases with the same number keep the order of the reply; duplicates are not
    // merged.
    std::stable_sort (newer.begin(), newer.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });

    std::vector<VersionInfo> result;
    result.reserve (newer.size());
    for (auto& entry : newer)
        result.push_back (std::move (entry.second));
    return result;
}
} // namespace plim::ui::update
