// The per-voice effect lines: zero from the start, committed only where
// written, and committed ahead of time by populate without touching their
// contents.
#include <gtest/gtest.h>
#include "fx/FenkZeroedLine.h"

#include <unistd.h>

using fenkfx::ZeroedLine;

TEST (ZeroedLine, StartsZeroAndCostsOnlyWhatIsWritten)
{
    const size_t page = (size_t) sysconf (_SC_PAGESIZE);
    ZeroedLine line;
    line.assign (400000); // 1.6 MB: a fresh mapping of its own
    ASSERT_EQ (line.size(), 400000u);
    // Nothing is committed until written; writing 10 pages' worth commits that.
    EXPECT_EQ (line.residentBytes(), 0u);
    for (size_t i = 0; i < 10 * page / sizeof (float); ++i)
        line[i] = 1.0f;
    EXPECT_GE (line.residentBytes(), 10 * page);
    EXPECT_LE (line.residentBytes(), 11 * page);
    for (size_t i = 10 * page / sizeof (float); i < line.size(); i += 997)
        ASSERT_EQ (line[i], 0.0f);

    // A new assign starts from zeros again.
    line.assign (1000);
    EXPECT_EQ (line.size(), 1000u);
    EXPECT_EQ (line[0], 0.0f);
    line.assign (0);
    EXPECT_TRUE (line.empty());
    EXPECT_EQ (line.residentBytes(), 0u);
}

TEST (ZeroedLine, PopulateCommitsEveryPageAndKeepsTheContents)
{
    ZeroedLine line;
    line.assign (400000);
    for (size_t i = 0; i < 5000; ++i)
        line[i] = (float) i;
    if (! line.populate())
        GTEST_SKIP() << "the system cannot populate pages ahead of time";
    EXPECT_TRUE (line.isPopulated());
    EXPECT_GE (line.residentBytes() + 2 * (size_t) sysconf (_SC_PAGESIZE), line.bytes());
    for (size_t i = 0; i < 5000; ++i)
        ASSERT_EQ (line[i], (float) i);
    EXPECT_EQ (line[399999], 0.0f);
    // Assigning again forgets it.
    line.assign (400000);
    EXPECT_FALSE (line.isPopulated());
}
