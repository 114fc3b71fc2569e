// The tables of a new instance: its first set is built from its own settings
// before the generator thread runs, and a change made before prepareToPlay is
// built by the time prepareToPlay returns, so that no table build shares the
// processor with the first blocks.
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "support/FenkProcessorTestUtils.h"

#include <cstring>
#include <memory>

namespace
{
// True when the published set holds exactly what a builder makes of the
// processor's present table settings.
::testing::AssertionResult publishedSetMatchesSettings (const FenkAudioProcessor& p)
{
    const auto* set = p.tableGenerator.publishedTables();
    if (set == nullptr)
        return ::testing::AssertionFailure() << "no set published";
    const auto params = p.makeTableParams();
    FenkTableSet expected (set->banks.size() == 9 ? 9 : 1);
    FenkTableBuilder builder;
    if (! builder.generate (params, expected))
        return ::testing::AssertionFailure() << "the reference build stopped";
    if (expected.banks.size() != set->banks.size())
        return ::testing::AssertionFailure() << set->banks.size() << " banks, expected " << expected.banks.size();
    for (size_t b = 0; b < set->banks.size(); ++b)
        if (std::memcmp (set->banks[b].data(), expected.banks[b].data(), fenktable::bankSize * sizeof (float)) != 0)
            return ::testing::AssertionFailure() << "bank " << b << " differs from a build of the settings";
    return ::testing::AssertionSuccess();
}
} // namespace

TEST (StartupTables, NewInstanceStartsWithItsOwnSetAndNothingToBuild)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    auto& generator = p->tableGenerator;
    EXPECT_TRUE (generator.isRequestComplete (generator.requestCount()));
    EXPECT_FALSE (generator.isBuilding());
    EXPECT_EQ (generator.buildCount(), 0);
    // The instance's settings are not the generator's defaults, so a first
    // set of the defaults would be rebuilt at once.
    ASSERT_FALSE (FenkTableGenerator::sameTables (p->makeTableParams(), FenkTableParams(), false));
    EXPECT_TRUE (publishedSetMatchesSettings (*p));

    p->prepareToPlay (48000.0, 512);
    EXPECT_EQ (generator.buildCount(), 0);
    EXPECT_TRUE (generator.isRequestComplete (generator.requestCount()));
}

TEST (StartupTables, ChangeBeforePrepareIsBuiltWhenPrepareReturns)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    auto& generator = p->tableGenerator;
    const auto* first = generator.publishedTables();
    fenktest::setPlain (*p, "bright", 0.9f);
    fenktest::setPlain (*p, "jag_b", 0.6f);
    ASSERT_FALSE (generator.isRequestComplete (generator.requestCount()));

    p->prepareToPlay (48000.0, 512);
    EXPECT_TRUE (generator.isRequestComplete (generator.requestCount()));
    EXPECT_EQ (generator.buildCount(), 1);
    EXPECT_NE (generator.publishedTables(), first);
    EXPECT_TRUE (publishedSetMatchesSettings (*p));

    // Prepared again with nothing open: no build, no request.
    const auto requests = generator.requestCount();
    p->prepareToPlay (44100.0, 256);
    EXPECT_EQ (generator.requestCount(), requests);
    EXPECT_EQ (generator.buildCount(), 1);
}
