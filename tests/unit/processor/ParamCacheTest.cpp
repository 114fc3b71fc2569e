/*
 * Checks the parameter cache of a live processor against the parameter tree it mirrors. One helper
 * walks the global table and then each slot's keys, handing every ID and cached pointer to a
 * callback, so a single test body covers both tables. The other test covers lookups that find
 * nothing usable: an empty cache, a slot out of range and a stored value that is not finite.
 */
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkParamCache.h"

#include <set>

namespace
{
// Every entry of both tables with the ID it must resolve.
template <typename Fn>
void forEachEntry (const FenkParamCache& cache, Fn&& fn)
{
    const auto& ids = FenkParamCache::globalIds();
    for (int i = 0; i < FenkParamCache::numGlobal; ++i)
        fn (juce::String (ids[(size_t) i]), cache.get ((FenkParamCache::Id) i));
    for (int s = 0; s < FenkParamCache::numSlots; ++s)
        for (int k = 0; k < FenkParamCache::Slot::numKeys; ++k)
            fn (FenkParamCache::slotParameterId (s, (FenkParamCache::Slot::Key) k),
                cache.slot (s, (FenkParamCache::Slot::Key) k));
}
} // namespace

TEST (ParamCache, EveryEntryResolvesToItsParameterAndReadsItsValue)
{
    FenkAudioProcessor p;
    std::set<juce::String> seen;
    int index = 0;
    forEachEntry (p.paramCache, [&] (const juce::String& id, FenkParamCache::Raw raw)
    {
        EXPECT_TRUE (seen.insert (id).second) << "listed twice: " << id;
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (p.parameters.getParameter (id));
        // A fatal assertion in this lambda returns from the lambda alone: a null parameter is not
        // dereferenced below, and the walk goes on with the next entry.
        ASSERT_NE (param, nullptr) << id;
        ASSERT_EQ (raw, p.parameters.getRawParameterValue (id)) << id;

        // A value of its own, set as the host would, reads back through the cache.
        const float normalised = 0.13f + 0.7f * (float) (index++ % 11) / 10.0f;
        // Eleven positions from 0.13 to 0.83 repeat in turn, so neighbouring entries get different
        // values and a swapped pointer shows; index 3 gives 0.34.
        param->setValueNotifyingHost (normalised);
        EXPECT_FLOAT_EQ (raw->load(), param->convertFrom0to1 (param->getValue())) << id;
    });
    // 136 globals plus 12 slots of 34 keys make 544 distinct IDs; adding a parameter to either
    // table means updating this sum.
    EXPECT_EQ (seen.size(), (size_t) (136 + 12 * 34));
    // Slots count from 0 in code but from 1 in the ID, so slot 11 is lfo12.
    EXPECT_EQ (FenkParamCache::slotParameterId (11, FenkParamCache::Slot::width), "lfo12_width");
    EXPECT_EQ (FenkParamCache::slotParameterId (0, FenkParamCache::Slot::atk), "lfo1_atk");
}

TEST (ParamCache, MissingEntriesReadAsTheFallback)
{
    FenkParamCache empty;
    EXPECT_EQ (empty.get (FenkParamCache::gain), nullptr);
    EXPECT_EQ (empty.value (FenkParamCache::gain, -6.0f), -6.0f);

    FenkAudioProcessor p;
    EXPECT_EQ (p.paramCache.slot (-1, FenkParamCache::Slot::rate), nullptr);
    EXPECT_EQ (p.paramCache.slot (12, FenkParamCache::Slot::rate), nullptr);
    EXPECT_NE (p.paramCache.slot (11, FenkParamCache::Slot::rate), nullptr);

    // A value that is not finite reads as the fallback.
    auto* raw = const_cast<std::atomic<float>*> (p.paramCache.get (FenkParamCache::gainpos));
    // Stored straight into the atomic, so the NaN reaches the cache without passing through the
    // parameter's own conversion.
    raw->store (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (p.paramCache.value (FenkParamCache::gainpos, 0.25f), 0.25f);
}
