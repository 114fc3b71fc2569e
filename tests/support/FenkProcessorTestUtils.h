#pragma once

#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"

namespace fenktest
{
// Sets a parameter to a value in its own range, notifying the host as an edit
// would.
inline void setPlain (FenkAudioProcessor& p, const char* id, float value)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// A host at 120 BPM at the song's start whose transport the test starts and
// stops.
struct SwitchablePlayHead : public juce::AudioPlayHead
{
    bool playing = false;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (playing);
        info.setPpqPosition (0.0);
        return info;
    }
};
} // namespace fenktest
