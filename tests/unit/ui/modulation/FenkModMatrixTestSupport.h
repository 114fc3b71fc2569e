#pragma once

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "ui/modulation/FenkModMatrix.h"

#include <gtest/gtest.h>

#include <array>

namespace fenkmatrixtest
{
inline int target (const char* id)
{
    const int t = modTargetIndexOf (id);
    EXPECT_GE (t, 0) << id;
    return t;
}

inline void setParam (FenkAudioProcessor& p, const juce::String& id, float plain)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

// A processor with a matrix on it, sized like the default window and with
// no view setting stored. Slot 0 is the only active slot of a new processor.
struct MatrixFixture : ::testing::Test
{
    FenkAudioProcessor processor;
    std::array<juce::Colour, 12> colours {};
    FenkModMatrix matrix;

    void SetUp() override
    {
        for (size_t i = 0; i < colours.size(); ++i)
            colours[i] = juce::Colour (0xFF102030u + (juce::uint32) i);
        for (const auto& s : FenkModMatrix::viewSettings)
            processor.userSettings.removeValue (s.key);
        matrix.setContext (&processor, colours.data());
        matrix.setSize (1100, 700);
        // A new slot's DEPTH is 0; the tests drive slots at full depth.
        setParam (processor, "lfo1_depth", 1.0f);
    }

    void activate (int slot, int source)
    {
        processor.setModSlotActive (slot, true, nullptr);
        processor.setModSlotSource (slot, source);
        setParam (processor, "lfo" + juce::String (slot + 1) + "_depth", 1.0f);
    }
    void route (int slot, const char* id, float depth) { processor.setModDepth (slot, target (id), depth); }
    void sync() { matrix.refreshGraph(); }

    int wiresTo (int targetIndex) const
    {
        int n = 0;
        for (const auto& w : matrix.wires)
            n += w.targetIndex == targetIndex ? 1 : 0;
        return n;
    }
    const MmTargetNode* node (const juce::String& group) const
    {
        for (const auto& n : matrix.targetNodes)
            if (n.group == group)
                return &n;
        return nullptr;
    }
    juce::ValueTree layoutTree() { return processor.parameters.state.getChildWithName ("modMatrixLayout"); }
};
} // namespace fenkmatrixtest
