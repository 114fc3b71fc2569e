/*
 * Checks small reads and writes on a processor that is constructed but never prepared or played:
 * pad positions, the engine mode, curved parameter values, mod envelope shapes and the source file
 * record. Tests write through the setters or straight into public fields, then read back through
 * the accessors or the fields behind them. Each processor is local to its test or loop pass, so no
 * written value carries over. The envelope test also goes through the state tree, resetting the
 * live shapes and loading them again to see what the tree holds.
 */
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "support/FenkProcessorTestUtils.h"
#include "modulation/FenkSegmentShape.h"

#include <limits>

TEST (ProcessorAccessors, PadPositionsClampSlotAndValue)
{
    FenkAudioProcessor p;
    p.setXyPadPosition (2, 1.5f, -0.2f);
    EXPECT_EQ (p.getXyPadX (2), 1.0f);
    EXPECT_EQ (p.getXyPadY (2), 0.0f);
    p.setXyPadPosition (0, 0.25f, 0.75f);
    p.setXyPadPosition (11, 0.125f, 0.5f);
    // The slot is clamped on reads too: -3 lands on slot 0 (0.25) and 40 on slot 11 (0.125).
    EXPECT_EQ (p.getXyPadX (-3), 0.25f);
    EXPECT_EQ (p.getXyPadX (40), 0.125f);
}

TEST (ProcessorAccessors, EngineModeOverrideWinsOverTheParameter)
{
    FenkAudioProcessor p;
    fenktest::setPlain (p, "engmode", 1.0f);
    EXPECT_EQ (p.engineModeParam(), 1);
    EXPECT_EQ (p.currentEngineMode(), 1);
    // Value and flag are separate fields. Clearing the flag is enough to bring the parameter back,
    // though the override value still holds 2.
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

TEST (ProcessorAccessors, ModulatedPadAddsItsTargetsOffsetClamped)
{
    struct Case { int slot; bool y; float pad; float offset; float expected; };
    // Pad plus offset, then clamped to 0..1: 0.9 + 0.3 = 1.2 gives 1, and 0.9 - 1.2 = -0.3 gives
    // 0. A NaN offset leaves the pad value as it is.
    const Case cases[] = {
        { 0, false, 0.9f, 0.3f, 1.0f },
        { 0, false, 0.9f, -1.2f, 0.0f },
        { 0, false, 0.4f, 0.25f, 0.65f },
        { 3, true, 0.2f, 0.5f, 0.7f },     // target 405 + 6
        { 11, false, 0.5f, -0.1f, 0.4f },  // target 404 + 22
        { 5, true, 0.6f, std::numeric_limits<float>::quiet_NaN(), 0.6f },
    };
    for (const auto& c : cases)
    {
        FenkAudioProcessor p;
        // The axis not under test is parked at 0.5, so an offset leaking into it would show in the
        // last check.
        p.setXyPadPosition (c.slot, c.y ? 0.5f : c.pad, c.y ? c.pad : 0.5f);
        // Each slot has two neighbouring targets, x then y: slot 3's y is 404 + 6 + 1 = 411.
        const int target = 404 + 2 * c.slot + (c.y ? 1 : 0);
        p.liveOffset[(size_t) target] = c.offset;
        const float got = c.y ? p.modulatedXyPadY (c.slot) : p.modulatedXyPadX (c.slot);
        EXPECT_NEAR (got, c.expected, 1.0e-6f) << c.slot << (c.y ? " y" : " x");
        // The other axis and the neighbouring slot do not see this target.
        EXPECT_EQ (c.y ? p.modulatedXyPadX (c.slot) : p.modulatedXyPadY (c.slot), 0.5f);
    }

    FenkAudioProcessor p;
    p.setXyPadPosition (0, 0.3f, 0.5f);
    p.setXyPadPosition (11, 0.8f, 0.5f);
    EXPECT_EQ (p.modulatedXyPadX (-3), 0.3f);
    EXPECT_EQ (p.modulatedXyPadX (40), 0.8f);
}

TEST (ProcessorAccessors, ModEnvelopeShapesClampAndSaveThroughTheUndoManager)
{
    FenkAudioProcessor p;
    const auto before = p.parameters.state.toXmlString();

    // Without an undo manager: stored, clamped, and no state written.
    p.setModEnvBend (0, 5, 2.0f, nullptr);
    // Envelope -4 and segment -1 clamp to 0, type 9 to the last type. The bend above went to
    // segment 5, clamped to 2, with its value 2 cut to 1.
    p.setModEnvCurveType (-4, -1, 9, nullptr);
    EXPECT_EQ (p.modShapes.modEnv[0].bends[2], 1.0f);
    EXPECT_EQ (p.modShapes.modEnv[0].curveTypes[0], fenksegment::numTypes - 1);
    p.setModEnvBend (2, 1, std::numeric_limits<float>::quiet_NaN(), nullptr);
    EXPECT_EQ (p.modShapes.modEnv[2].bends[1], 0.0f);
    EXPECT_EQ (p.parameters.state.toXmlString(), before);

    // With one: the tree carries the shape, and undo takes it back.
    p.undoManager.beginNewTransaction();
    // Both edits fall into one transaction, so the single undo below takes back both.
    p.setModEnvCurveType (7, 1, 3, &p.undoManager);
    p.setModEnvBend (7, 1, -0.4f, &p.undoManager);
    // Wipes the live shapes, so the values checked next can have come from the tree alone.
    p.modShapes.resetEnvShapes();
    p.loadModEnvShapesFromState();
    EXPECT_EQ (p.modShapes.modEnv[7].curveTypes[1], 3);
    EXPECT_FLOAT_EQ (p.modShapes.modEnv[7].bends[1], -0.4f);

    p.undoManager.undo();
    p.modShapes.resetEnvShapes();
    p.loadModEnvShapesFromState();
    EXPECT_EQ (p.modShapes.modEnv[7].curveTypes[1], 1);
    EXPECT_EQ (p.modShapes.modEnv[7].bends[1], 0.0f);
}

TEST (ProcessorAccessors, SourceFileReferenceAndClear)
{
    FenkAudioProcessor p;
    p.setSourceFileData ("RIFF", 4, "embedded.wav");
    EXPECT_EQ (p.sourceFile.sourceFileData.getSize(), 4u);
    EXPECT_EQ (p.sourceFileName(), "embedded.wav");

    // The state code reaches the record through its hooks.
    p.stateHooks.setSourceFileRef ("/tmp/a.wav", "abc123", "sample");
    // A file reference replaces embedded data: the 4 bytes and their name are gone afterwards.
    EXPECT_EQ (p.sourceFilePath(), "/tmp/a.wav");
    EXPECT_EQ (p.sourceFile.sourceFileHash, "abc123");
    EXPECT_EQ (p.sourceFile.sourceFileKind, "sample");
    EXPECT_EQ (p.sourceFile.sourceFileData.getSize(), 0u);
    EXPECT_TRUE (p.sourceFileName().isEmpty());

    p.setSourceFileRef ("/tmp/b.wt", "def", "wavetable");
    EXPECT_EQ (p.sourceFilePath(), "/tmp/b.wt");
    // Gives the record data and a name again, so that clearing has something to remove.
    p.setSourceFileData ("x", 1, "b.wt");

    p.stateHooks.clearSourceFile();
    EXPECT_TRUE (p.sourceFilePath().isEmpty());
    EXPECT_TRUE (p.sourceFile.sourceFileHash.isEmpty());
    EXPECT_TRUE (p.sourceFile.sourceFileKind.isEmpty());
    EXPECT_EQ (p.sourceFile.sourceFileData.getSize(), 0u);
    EXPECT_TRUE (p.sourceFileName().isEmpty());
}
