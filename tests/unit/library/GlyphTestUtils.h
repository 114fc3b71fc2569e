#pragma once

#include "library/FenkPresetGlyph.h"
#include "processor/FenkAudioProcessor.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace fenktest
{
// One processor for a whole test suite: the descriptor and glyph code only
// read its parameter tree, and building a processor per test costs time.
class ProcessorSuite : public ::testing::Test
{
public:
    static void SetUpTestSuite() { processorInstance() = std::make_unique<FenkAudioProcessor>(); }
    static void TearDownTestSuite() { processorInstance().reset(); }

    static FenkAudioProcessor& processor() { return *processorInstance(); }
    static const juce::AudioProcessorValueTreeState& tree() { return processor().parameters; }

private:
    static std::unique_ptr<FenkAudioProcessor>& processorInstance()
    {
        static std::unique_ptr<FenkAudioProcessor> p;
        return p;
    }
};

using ParamList = std::initializer_list<std::pair<const char*, double>>;

// A preset root ("FENK") with one PARAM child per entry.
inline std::unique_ptr<juce::XmlElement> presetRoot (ParamList params = {})
{
    fenkfp::ParamMap map;
    for (const auto& [id, value] : params)
        map[id] = value;
    return fenkfp::presetXmlFromParams (map);
}

// Adds one "r" route to the root's "modRoutings" child.
inline void addRoute (juce::XmlElement& root, int lfo, const char* target, double depth)
{
    auto* routings = root.getChildByName ("modRoutings");
    if (routings == nullptr)
        routings = root.createNewChildElement ("modRoutings");
    auto* r = routings->createNewChildElement ("r");
    r->setAttribute ("lfo", lfo);
    r->setAttribute ("tgt", target);
    r->setAttribute ("depth", depth);
}

// Little-endian float data as a preset stores it.
inline juce::String floatsToBase64 (const std::vector<float>& values)
{
    return juce::Base64::toBase64 (values.data(), values.size() * sizeof (float));
}

// One 2048-sample cycle of a sine at harmonic h.
inline std::vector<float> sineCycle (int harmonic, float amplitude = 1.0f)
{
    std::vector<float> c (2048);
    for (int i = 0; i < 2048; ++i)
        c[(size_t) i] = amplitude * std::sin (juce::MathConstants<float>::twoPi * (float) harmonic * (float) i / 2048.0f);
    return c;
}

// The first band with the highest resting level (neighbouring bands share
// their edge harmonic).
inline int loudestRestBand (const FenkGlyphData& g)
{
    int best = 0;
    for (int j = 1; j < 24; ++j)
        if (g.bands[j].rest > g.bands[best].rest)
            best = j;
    return best;
}
} // namespace fenktest
