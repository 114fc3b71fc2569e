#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "support/FenkProcessorTestUtils.h"

TEST (ProcessorAccessors, PadPositionsClampSlotAndValue)
{
    FenkAudioProcessor p;
    p.setXyPadPosition (2, 1.5f, -0.2f);
    EXPECT_EQ (p.getXyPadX (2), 1.0f);
    EXPECT_EQ (p.getXyPadY (2), 0.0f);
    p.setXyPadPosition (0, 0.25f, 0.75f);
    p.setXyPadPosition (11, 0.125f, 0.5f);
    EXPECT_EQ (p.getXyPadX (-3), 0.25f);
    EXPECT_EQ (p.getXyPadX (40), 0.125f);
}

TEST (ProcessorAccessors, EngineModeOverrideWinsOverTheParameter)
{
    FenkAudioProcessor p;
    fenktest::setPlain (p, "engmode", 1.0f);
    EXPECT_EQ (p.engineModeParam(), 1);
    EXPECT_EQ (p.currentEngineMode(), 1);
    p.engineModeOverride = 2;
    p.engineModeOverridden = true;
    EXPECT_EQ (p.currentEngineMode(), 2);
    p.engineModeOverridden = false;
    EXPECT_EQ (p.currentEngineMode(), 1);
}

TEST (ProcessorAccessors, CurvedValueOfAPlainParameterIsItsValue)
{
    FenkAudioProcessor p;
    fenktest::setPlain (p, "gain", -12.0f);
    EXPECT_NEAR (p.curvedParamValue ("gain"), -12.0f, 0.05f);
    EXPECT_NEAR (p.curvedValueOf (p.parameters.getRawParameterValue ("gain")), -12.0f, 0.05f);
    EXPECT_FALSE (p.isOfflineRender());
}
