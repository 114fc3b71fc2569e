/*
 * Checks how the processor turns timbre parameters into table-generation settings and how timbres
 * are written back into parameters, without processing audio. Tests set and read parameters by
 * plain value, and compare whole timbres as snapshots. The refine tests store two built cycles as
 * an import, ask for a refine and count regeneration requests through a callback. Each test builds
 * its own processors, so parameter changes don't carry over.
 */
#include "engine/FenkCycleBuilder.h"
#include "processor/FenkAudioProcessor.h"

#include <gtest/gtest.h>

using namespace fenktable;

namespace
{
// Takes the value in the parameter's own units and normalises it, since setValueNotifyingHost()
// expects 0 to 1. A failed ASSERT leaves this helper but not the calling test.
void setPlain (FenkAudioProcessor& p, const juce::String& id, float value)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// The id must exist, as the pointer is dereferenced directly.
float plain (FenkAudioProcessor& p, const juce::String& id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

const char* const timbreIds[] = { "bright", "soft", "full", "jag", "warp", "stretch", "drive", "formant",
                                  "shape", "shape2", "shapeinf", "pw", "crush", "cycle", "cyclekey", "weight" };

// Engine A's 16 values come first and engine B's 16 after them, so index 16 holds bright_b.
std::vector<float> snapshot (FenkAudioProcessor& p)
{
    std::vector<float> values;
    for (const auto* suffix : { "", "_b" })
        for (const auto* id : timbreIds)
            values.push_back (plain (p, juce::String (id) + suffix));
    return values;
}

// Fills both cycles before marking the import valid; a and b are the timbres a refine is asked to
// approach.
void storeImport (FenkAudioProcessor& p, const FenkEngineShape& a, const FenkEngineShape& b)
{
    FenkCycleBuilder builder;
    builder.buildCycle (a, p.wavetable.importedCycleA.data(), 0.0f, 0);
    builder.buildCycle (b, p.wavetable.importedCycleB.data(), 0.0f, 0);
    p.wavetable.importedCyclesValid = true;
}
} // namespace

TEST (ProcessorTables, SnapshotReadsTheParameters)
{
    FenkAudioProcessor p;
    setPlain (p, "morphblur", 0.2f);
    setPlain (p, "engmode", 0.0f);
    setPlain (p, "bright", 0.25f);
    setPlain (p, "cycle", 3.0f);
    // Set while engmode is 0, so it shows in engineB only after the mode changes below.
    setPlain (p, "shape_b", 2.0f);
    auto params = p.makeTableParams();
    EXPECT_TRUE (params.blurVariants);
    EXPECT_FALSE (params.strongBlurVariants);
    EXPECT_FLOAT_EQ (params.engineA.bright, 0.25f);
    EXPECT_FLOAT_EQ (params.engineB.bright, 0.25f) << "engine mode A plays engine A at both ends";
    EXPECT_FLOAT_EQ (params.engineA.cycle, 3.0f);

    // 0.2 gave blur variants but not strong ones and 0.31 gives both, so the strong threshold lies
    // between them.
    setPlain (p, "morphblur", 0.31f);
    setPlain (p, "engmode", 1.0f);
    p.wavetable.primaryAxisTarget = 33;
    params = p.makeTableParams();
    EXPECT_TRUE (params.strongBlurVariants);
    EXPECT_EQ (params.engineB.shape, shapeTriangle);
    EXPECT_EQ (params.generationMode, 1);
    EXPECT_EQ (params.axis1Blocks, 2);
}

TEST (ProcessorTables, EngineTimbreWriteBack)
{
    FenkAudioProcessor p;
    FenkEngineShape t;
    t.bright = 0.8f;
    t.drive = 0.3f;
    t.shape = shapeRect;
    t.shape2 = shapeNoise;
    t.shapeinf = 0.6f;
    t.weight = 0.4f;
    t.cycle = 4.0f;
    t.cyclekey = true;
    // Read beforehand because the test expects the old value to survive, whatever the default is.
    const float shape2Before = plain (p, "shape2_b");
    p.applyEngineTimbre (t, "_b");
    EXPECT_NEAR (plain (p, "bright_b"), 0.8f, 1.0e-6f);
    EXPECT_NEAR (plain (p, "drive_b"), 0.3f, 1.0e-6f);
    EXPECT_EQ (plain (p, "shape_b"), (float) shapeRect);
    EXPECT_EQ (plain (p, "cycle_b"), 4.0f);
    EXPECT_EQ (plain (p, "cyclekey_b"), 1.0f);
    EXPECT_EQ (plain (p, "shape2_b"), shape2Before) << "shape2 is not written";
    // shapeinf and weight went in as 0.6 and 0.4 but must come out as zero.
    EXPECT_EQ (plain (p, "shapeinf_b"), 0.0f);
    EXPECT_EQ (plain (p, "weight_b"), 0.0f);
    EXPECT_NE (plain (p, "bright"), 0.8f) << "engine A untouched";

    const auto read = FenkAudioProcessor::readEngineShapeParams (p.parameters, "_b", nullptr);
    EXPECT_EQ (read.shape, shapeRect);
    EXPECT_TRUE (read.cyclekey);
    EXPECT_EQ (read.drawnSlot2, 1);
}

TEST (ProcessorTables, RefineRefusesWithoutImportOrWithDraw)
{
    FenkAudioProcessor p;
    int requests = 0;
    p.wavetable.requestRegeneration = [&requests] { ++requests; };
    const auto before = snapshot (p);
    juce::String reason;
    EXPECT_FALSE (p.refineImportedTimbre (false, &reason));
    EXPECT_TRUE (reason.contains ("Import a wavetable first"));

    FenkEngineShape a, b;
    a.shape = shapeSaw;
    a.bright = 0.7f;
    storeImport (p, a, b);
    setPlain (p, "shape_b", (float) shapeDraw);
    // Taken after shape_b is set to DRAW, so any difference later can come only from the refused
    // refine.
    const auto withDraw = snapshot (p);
    // Cleared so that text from the first refusal can't satisfy the next check.
    reason = {};
    EXPECT_FALSE (p.refineImportedTimbre (true, &reason));
    EXPECT_TRUE (reason.contains ("DRAW"));
    EXPECT_EQ (snapshot (p), withDraw);
    EXPECT_EQ (requests, 0);
    // Shows that snapshot() notices a changed shape_b, without which the equality above would
    // prove little.
    EXPECT_NE (before, withDraw);
}

TEST (ProcessorTables, PlainRefineKeepsShapesAndIsDeterministic)
{
    FenkEngineShape a, b;
    a.shape = shapeSaw;
    a.bright = 0.75f;
    a.soft = 0.3f;
    b.shape = shapeSquare;
    b.drive = 0.4f;

    std::vector<float> results[2];
    // A fresh processor per pass gives both refines the same starting point.
    for (auto& result : results)
    {
        FenkAudioProcessor p;
        int requests = 0;
        p.wavetable.requestRegeneration = [&requests] { ++requests; };
        storeImport (p, a, b);
        // The import was built from a saw and a square, yet the plain refine must leave both shape
        // parameters as they were.
        const float shapeA = plain (p, "shape"), shapeB = plain (p, "shape_b");
        ASSERT_TRUE (p.refineImportedTimbre (false));
        EXPECT_EQ (requests, 1);
        EXPECT_EQ (plain (p, "shape"), shapeA);
        EXPECT_EQ (plain (p, "shape_b"), shapeB);
        result = snapshot (p);
    }
    // Compares the floats exactly, so a refine must repeat bit for bit.
    EXPECT_EQ (results[0], results[1]);
}
