// The render benchmarks' shared arguments: positional numbers, named options,
// flags and open "param." names, and every kind of bad input reported (the
// program then exits with code 2) instead of running with a default.
#include <gtest/gtest.h>
#include "../bench/FenkBenchArgs.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The render benchmark's own option set, on a command line given as words.
struct Parsed
{
    explicit Parsed (std::vector<std::string> given) : words (std::move (given))
    {
        // The first entry is the program name, as in a real command line. The pointers lead into
        // `program` and `words`, so these strings must not change while `args` may still use them.
        argv.push_back (program.data());
        for (auto& w : this->words)
            argv.push_back (w.data());
        // The lists are, in order: names filled by bare numbers, names accepted as name=value,
        // flags without a value, and the prefix under which free names are allowed.
        args = std::make_unique<FenkBenchArgs> ((int) argv.size(), argv.data(),
                                                std::vector<std::string> { "notes", "unison", "seconds" },
                                                std::set<std::string> { "notes", "unison", "seconds", "filter", "rate", "block" },
                                                std::set<std::string> { "idle", "first", "avx2" }, "param.");
    }

    std::string program = "fenk_bench_render";
    std::vector<std::string> words;
    std::vector<char*> argv;
    std::unique_ptr<FenkBenchArgs> args;
};
} // namespace

TEST (BenchArgs, NumbersFillThePositionsInOrderAndNamesOverride)
{
    // The bare 8 goes to notes and 16 to unison; notes=4 then replaces the 8. No third number is
    // given, so seconds falls back to the default passed when it is read.
    Parsed p ({ "8", "16", "notes=4", "block=64", "idle", "param.cutoff=0.5", "param.reso=0.25" });
    auto& a = *p.args;
    EXPECT_EQ (a.integer ("notes", 1, 1, 128), 4); // the named value came later
    EXPECT_EQ (a.integer ("unison", 1, 1, 16), 16);
    EXPECT_DOUBLE_EQ (a.number ("seconds", 10.0, 0.1, 3600.0), 10.0);
    EXPECT_EQ (a.integer ("block", 512, 1, 8192), 64);
    EXPECT_TRUE (a.has ("idle"));
    EXPECT_FALSE (a.has ("first"));
    // Open options come back in the order given, without the prefix and with their values still
    // text.
    const auto open = a.openOptions();
    ASSERT_EQ (open.size(), 2u);
    EXPECT_EQ (open[0], (std::pair<std::string, std::string> { "cutoff", "0.5" }));
    EXPECT_EQ (open[1], (std::pair<std::string, std::string> { "reso", "0.25" }));
    EXPECT_TRUE (a.problems().empty());
}

TEST (BenchArgs, BadInputIsReportedNotReplacedByADefault)
{
    // Each case holds a single mistake, so exactly one report is expected.
    struct Case
    {
        std::vector<std::string> words;
        const char* problem; // the start of the one report expected
    };
    // There are three positions, so in the third case 8, 16 and 2 are taken and the 3 is left
    // over.
    const Case cases[] = {
        { { "unisno=16" }, "unknown option \"unisno\"" },
        { { "fast" }, "unknown argument \"fast\"" },
        { { "8", "16", "2", "3" }, "unknown argument \"3\"" }, // a fourth number has no place
        { { "param.=1" }, "unknown option \"param.\"" },       // the prefix alone names nothing
        { { "notes=eight" }, "notes needs a whole number, not \"eight\"" },
        { { "notes=8.5" }, "notes needs a whole number, not \"8.5\"" },
        { { "notes=0" }, "notes must be 1..128, not 0" },
        { { "unison=17" }, "unison must be 1..16, not 17" },
        { { "seconds=nan" }, "seconds needs a number, not \"nan\"" },
        { { "seconds=inf" }, "seconds needs a number, not \"inf\"" },
        { { "rate=8000" }, "rate is out of range: 8000" },
        { { "block=" }, "block needs a whole number, not \"\"" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.words.front());
        Parsed p (c.words);
        auto& a = *p.args;
        // Reads the options with defaults and limits of its own. The limits are known only in
        // these calls, so a bad or out-of-range value can be reported only once its option has
        // been read.
        a.integer ("notes", 8, 1, 128);
        a.integer ("unison", 4, 1, 16);
        a.number ("seconds", 10.0, 0.1, 3600.0);
        a.number ("rate", 48000.0, 22050.0, 192000.0);
        a.integer ("block", 512, 1, 8192);
        EXPECT_EQ (a.problems().size(), 1u);
        // The size check above does not stop the test, so this guard keeps front() from being
        // called on an empty list.
        if (! a.problems().empty())
        {
            // rfind with position 0 can match only at the start, so this asks whether the report
            // begins with the expected text.
            EXPECT_EQ (a.problems().front().rfind (c.problem, 0), 0u) << a.problems().front();
        }
    }
}

TEST (BenchArgs, TheReportPrintsEveryProblemAndTheUsageAndAsksForExitCodeTwo)
{
    Parsed bad ({ "unisno=16", "notes=0" });
    // This read is what adds the range problem; without it only the misspelt name would be
    // reported.
    bad.args->integer ("notes", 8, 1, 128);
    testing::internal::CaptureStderr();
    const int code = bad.args->report ("fenk_bench_render [notes]");
    // The whole text is compared, which fixes the order: problems first, unknown name before range
    // error, and the usage line last.
    EXPECT_EQ (testing::internal::GetCapturedStderr(),
               "error: unknown option \"unisno\"\nerror: notes must be 1..128, not 0\nusage: fenk_bench_render [notes]\n");
    EXPECT_EQ (code, 2);

    Parsed fine ({ "8" });
    testing::internal::CaptureStderr();
    // Without problems the report returns 0 and prints nothing, not even the usage line.
    EXPECT_EQ (fine.args->report ("usage"), 0);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
}
