#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"

// The processor's SYNC MULT step reads the step sets and switch points of the
// state tree and writes the block's exponents into its effect snapshot.
TEST (ProcessorSyncMult, StateSettingsReachTheBlockStepAndPrepareResets)
{
    FenkAudioProcessor p;
    p.parameters.state.setProperty ("fxSyncMultSet3", 2, nullptr);    // DELAY: x1/8..x8
    p.parameters.state.setProperty ("fxSyncMultSwitch3", 3, nullptr); // BAR
    p.prepareToPlay (48000.0, 512);

    fenkfx::SyncMultiplier::BlockInfo block;
    block.numSamples = 512;
    block.sampleRate = 48000.0;
    block.bpm = 120.0;
    block.songPositionBeats = 1.0;
    p.fxParams.delay.syncOn = true;
    p.fxParams.chorus.syncOn = false;
    p.advanceSyncedFxPhase ({ false, true, false }, { 0.0f, 0.5f, 0.0f }, block);
    EXPECT_EQ (p.syncMultiplier.effects[1].requested, 3);
    EXPECT_EQ (p.fxParams.delay.syncMultExp, 0); // waits for the bar line at beat 4
    block.songPositionBeats = 3.99;
    p.advanceSyncedFxPhase ({ false, true, false }, { 0.0f, 0.5f, 0.0f }, block);
    EXPECT_EQ (p.fxParams.delay.syncMultExp, 3);
    EXPECT_EQ (p.fxParams.chorus.syncMultExp, 0);

    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.syncMultiplier.effects[1].applied, 0);
    EXPECT_EQ (p.syncMultiplier.effects[1].stepIndex, -1);
}
