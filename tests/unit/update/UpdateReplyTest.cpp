// Version numbers and the update service's reply.

#include "update/PlimUpdateReply.h"

#include <gtest/gtest.h>

using plim::ui::update::parseVersionsReply;

// A version becomes one number, year and month followed by six digits of patch: 2026.11.263 gives
// 202611 * 1000000 + 263 = 202611000263. Plain integer comparison then orders releases.
TEST (UpdateReply, VersionNumbersOrderYearMonthThenPatch)
{
    // The year needs four digits and the month two, from 01 to 12, while the patch may have
    // leading zeros (007 is 7). Signs, spaces, prefixes and extra parts give -1, which sorts below
    // every valid version.
    const std::pair<const char*, int64_t> cases[] = {
        { "2026.11.263", 202611000263 },
        { "2026.11.264", 202611000264 },
        { "2026.12.0", 202612000000 },
        { "2026.01.007", 202601000007 },
        { "2026.99.1", -1 },   // no such month
        { "2026.13.1", -1 },
        { "2026.00.1", -1 },
        { "2026.12.999999", 202612999999 },
        { "", -1 },
        { "2026.1.5", -1 },
        { "26.11.5", -1 },
        { "2026.11.", -1 },
        { "2026.11.5.1", -1 },
        { "2026.11.-5", -1 },
        { "2026.11.+5", -1 },
        { "2026.11.5 ", -1 },
        { "v2026.11.5", -1 },
        { "2026.11.99999999999999999999", -1 }, // beyond 64 bits
        { "2026..5", -1 },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (parseVersionNumber (text), expected) << text;

    EXPECT_LT (parseVersionNumber ("2026.12.999999"), parseVersionNumber ("2027.01.1"));
    EXPECT_LT (parseVersionNumber ("2026.11.263"), parseVersionNumber ("2026.11.1000000")); // the patch may pass 999,999
}

TEST (UpdateReply, KeepsOnlyNewerReleasesNewestFirst)
{
    // The older of the two usable releases comes first, so the order checked below is not that of
    // the reply. The running version itself is dropped because it is not strictly newer. The
    // numeric version is dropped although 202612000001 is exactly what 2026.12.1 parses to: a
    // version must be a string. One bad entry does not spoil its neighbours.
    const auto reply = R"({"success": true, "data": [
        {"version": "2026.11.263", "descriptionTitle": "same"},
        {"version": "2026.11.300", "descriptionTitle": "older of the two", "windowsDownloadUrl": "https://w"},
        {"version": 202612000001, "descriptionTitle": "numeric version"},
        {"version": "2026.12.1", "descriptionTitle": "newest", "descriptionBody": "notes",
         "descriptionVideoLink": "https://v", "macDownloadUrl": "https://m", "windowsDownloadUrl": "https://w2",
         "linuxTarballDownloadUrl": "https://l", "extra": 5},
        {"version": "2026.10.1"},
        {"version": "not a version"},
        "not an object"
    ]})";
    const auto versions = parseVersionsReply ("2026.11.263", reply);
    ASSERT_EQ (versions.size(), 2u);
    EXPECT_EQ (versions[0].version, "2026.12.1");
    EXPECT_EQ (versions[0].descriptionTitle, "newest");
    EXPECT_EQ (versions[0].descriptionBody, "notes");
    EXPECT_EQ (versions[0].descriptionVideoLink, "https://v");
    EXPECT_EQ (versions[0].macDownloadUrl, "https://m");
    EXPECT_EQ (versions[0].windowsDownloadUrl, "https://w2");
    EXPECT_EQ (versions[0].linuxTarballDownloadUrl, "https://l");
    EXPECT_EQ (versions[1].version, "2026.11.300");
    EXPECT_EQ (versions[1].windowsDownloadUrl, "https://w");
    // A link missing from the release becomes an empty string, not a reason to drop it.
    EXPECT_TRUE (versions[1].linuxTarballDownloadUrl.empty());
}

TEST (UpdateReply, UnusableRepliesGiveNothing)
{
    // A null body marks the case whose text is built in the loop. The entries with 2027.01.1 would
    // offer a release if the check they name were left out, so an empty result is meaningful
    // there.
    const std::pair<const char*, const char*> empties[] = {
        { "success is a string", R"({"success": "true", "data": [{"version": "2027.01.1"}]})" },
        { "success missing", R"({"data": [{"version": "2027.01.1"}]})" },
        { "success false", R"({"success": false, "data": [{"version": "2027.01.1"}]})" },
        { "data missing", R"({"success": true})" },
        { "data a string", R"({"success": true, "data": "2027.01.1"})" },
        { "top level an array", R"([{"success": true}])" },
        { "not JSON", "<html>502 Bad Gateway</html>" },
        { "truncated", R"({"success": true, "data": [{"version": "2027.01.1")" },
        { "nested beyond the parser's depth", nullptr },
        { "a number past double's range", "1e999" },
        { "such a number inside a release", R"({"success": true, "data": [{"version": "2027.01.1", "n": -1e999}]})" },
    };
    for (const auto& [name, body] : empties)
    {
        SCOPED_TRACE (name);
        // 100,000 nested arrays: the parser must refuse them at its depth limit instead of
        // recursing until the stack runs out.
        const std::string text = body != nullptr ? body : std::string (100000, '[') + std::string (100000, ']');
        EXPECT_TRUE (parseVersionsReply ("2026.11.263", text).empty());
    }

    // A single release may come as an object instead of an array. Its patch, 264, is just one
    // above the running 263.
    const auto single = R"({"success": true, "data": {"version": "2026.11.264"}})";
    ASSERT_EQ (parseVersionsReply ("2026.11.263", single).size(), 1u);

    // A build whose own version is malformed is never offered anything.
    EXPECT_TRUE (parseVersionsReply ("dev-build", single).empty());
}
