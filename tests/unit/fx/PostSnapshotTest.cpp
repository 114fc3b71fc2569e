#include <gtest/gtest.h>
#include "fx/FenkPostSnapshot.h"
#include "processor/FenkAudioProcessor.h"

#include <cmath>
#include <cstring>

using namespace fenkpost;

namespace
{
PostParamSources bindTo (juce::AudioProcessorValueTreeState& state)
{
    PostParamSources sources;
    sources.bind ([&] (const char* id) -> const std::atomic<float>* { return state.getRawParameterValue (id); });
    return sources;
}

auto plain = [] (const std::atomic<float>* raw) { return raw->load(); };

void setPlain (juce::AudioProcessorValueTreeState& state, const char* id, float value)
{
    auto* p = state.getParameter (id);
    ASSERT_NE (p, nullptr) << id;
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}
} // namespace

TEST (PostSnapshot, LayoutDefaultsEqualTheRecordDefaults)
{
    FenkAudioProcessor processor;
    const auto sources = bindTo (processor.parameters);
    for (size_t i = 0; i < sources.raw.size(); ++i)
        EXPECT_NE (sources.raw[i], nullptr) << postParamFields()[i].id;

    const auto snap = snapshotPostParams (sources, plain);
    const PostParams defaults;
    // Skewed ranges store their defaults to float precision only.
    for (const auto& f : postParamFields())
        if (f.kind == PostParamField::Kind::real)
        {
            float a, b;
            std::memcpy (&a, reinterpret_cast<const char*> (&snap) + f.offset, sizeof (float));
            std::memcpy (&b, reinterpret_cast<const char*> (&defaults) + f.offset, sizeof (float));
            EXPECT_NEAR (a, b, 1.0e-4f * std::max (1.0f, std::abs (b))) << f.id;
        }
    EXPECT_EQ (snap.limStyle, defaults.limStyle);
    EXPECT_EQ (snap.limAuto, defaults.limAuto);
    EXPECT_EQ (snap.limTruePeak, defaults.limTruePeak);
}

TEST (PostSnapshot, ReadsChangedValuesAndTreatsMissingOnesAsZero)
{
    FenkAudioProcessor processor;
    auto& state = processor.parameters;
    setPlain (state, "postComp_xhi", 4000.0f);
    setPlain (state, "postLim_style", 2.0f);
    setPlain (state, "postLim_tp", 0.0f);
    setPlain (state, "postImg_width", 0.0f);
    const auto sources = bindTo (state);
    const auto snap = snapshotPostParams (sources, plain);
    EXPECT_NEAR (snap.compXhi, 4000.0f, 1.0f);
    EXPECT_EQ (snap.limStyle, limiterClip);
    EXPECT_FALSE (snap.limTruePeak);
    EXPECT_EQ (snap.imgWidth, 0.0f);

    PostParamSources none;
    const auto empty = snapshotPostParams (none, plain);
    EXPECT_EQ (empty.compMix, 0.0f);
    EXPECT_EQ (empty.limCeiling, 0.0f);
    EXPECT_FALSE (empty.limAuto);

    // The curve mapping is applied to every field; non-finite values read 0.
    const auto doubled = snapshotPostParams (sources, [] (const std::atomic<float>* raw) { return raw->load() * 2.0f; });
    EXPECT_NEAR (doubled.compXhi, 8000.0f, 2.0f);
    const auto nan = snapshotPostParams (sources, [] (const std::atomic<float>*) { return std::nanf (""); });
    EXPECT_EQ (nan.compDepth, 0.0f);
}
