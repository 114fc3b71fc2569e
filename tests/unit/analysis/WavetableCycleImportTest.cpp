/*
 * Builds a small WAV of three single cycles, imports it into a whole processor and checks what the
 * import leaves behind. The first test plays the file as a literal table, then imports it and
 * compares parameters, table requests and stored cycles. The expected cycles come from running the
 * wavetable reader directly on the same file. The second test imports a broken file and compares
 * the saved state before and after.
 */
#include <gtest/gtest.h>

#include "analysis/FenkWavetableFile.h"
#include "support/FenkProcessorTestUtils.h"
#include "support/FenkTestUtils.h"
#include "unit/analysis/AnalysisTestSignals.h"

#include <cmath>

using namespace fenkanalysistest;

namespace
{
// One 2048-sample cycle from harmonic amplitudes (sine phase).
std::vector<float> cycleOf (double (*amp) (int))
{
    std::vector<float> c (2048, 0.0f);
    // Harmonics stop at 256, far below the 1024 that 2048 samples can hold. The factor 0.5 leaves
    // headroom: the square's partial sum peaks near 0.46 and the sine at 0.5, so nothing clips in
    // the 24-bit file.
    for (int k = 1; k <= 256; ++k)
        if (const double a = amp (k); a != 0.0)
            for (int i = 0; i < 2048; ++i)
                c[(size_t) i] += (float) (0.5 * a * std::sin (2.0 * pi * k * i / 2048.0));
    return c;
}

double saw (int k) { return 1.0 / k; }
double square (int k) { return k % 2 ? 1.0 / k : 0.0; }
double sine1 (int k) { return k == 1 ? 1.0 : 0.0; }

// Saw, sine, square: the import reads only the first and the last.
juce::File writeTable (const juce::File& folder)
{
    // The three cycles lie end to end, 3 x 2048 = 6144 samples, so the sine in the middle would
    // show up if the import took the wrong cycle.
    auto samples = cycleOf (saw);
    for (auto* amp : { sine1, square })
    {
        const auto c = cycleOf (amp);
        samples.insert (samples.end(), c.begin(), c.end());
    }
    const auto file = folder.getChildFile ("cycles.wav");
    EXPECT_TRUE (writeWav (file, { samples }, 44100.0, 24));
    return file;
}

// Gives a parameter in its own units rather than 0 to 1. An unknown id yields -1000, which fails
// the comparisons below instead of crashing.
float plain (FenkAudioProcessor& p, const char* id)
{
    auto* param = p.parameters.getParameter (id);
    return param == nullptr ? -1000.0f : param->convertFrom0to1 (param->getValue());
}
} // namespace

TEST (WavetableCycleImport, FirstAndLastCyclesBecomeTheEngineTimbres)
{
    fenktest::TempFolder tmp;
    const auto file = writeTable (tmp.folder);
    FenkAudioProcessor p;
    // Starts from a mode other than the 1 expected later, so that check proves the import set it.
    fenktest::setPlain (p, "engmode", 2.0f);
    fenktest::setPlain (p, "pan", 0.3f);
    fenktest::setPlain (p, "position", 0.7f);
    fenktest::setPlain (p, "cutoff", plain (p, "cutoff") * 0.5f);
    // Read back after the change, so the exact comparison below uses the value as the parameter
    // stores it, rounding included.
    const float cutoff = plain (p, "cutoff");

    // A literal table plays first; the import returns to the parameter tables.
    ASSERT_TRUE (p.loadLiteralWavetable (file));
    ASSERT_TRUE (p.wavetable.literalTableActive);
    // Counted after the literal load, so a higher count later can come only from what follows.
    const auto requests = p.tableGenerator.requestCount();

    // Text put in beforehand shows that a successful import clears the error string.
    juce::String error = "stale";
    ASSERT_TRUE (p.importWavetableCycles (file, &error));
    EXPECT_TRUE (error.isEmpty());
    EXPECT_FALSE (p.wavetable.literalTableActive);
    EXPECT_EQ (plain (p, "shape"), 0.0f);     // SAW
    EXPECT_EQ (plain (p, "shape_b"), 1.0f);   // SQUARE
    EXPECT_EQ (plain (p, "engmode"), 1.0f);   // MIX
    EXPECT_NEAR (plain (p, "pan"), 0.3f, 1.0e-3f);
    EXPECT_NEAR (plain (p, "position"), 0.7f, 1.0e-3f);
    EXPECT_EQ (plain (p, "cutoff"), cutoff);
    EXPECT_GT (p.tableGenerator.requestCount(), requests);

    // The frames are kept for a later refit: two periods of each cycle.
    ASSERT_TRUE (p.wavetable.importedCyclesValid);
    std::array<float, 4096> a {}, b {};
    ASSERT_TRUE (loadWavetableCyclePair (file, a.data(), b.data()));
    EXPECT_EQ (p.wavetable.importedCycleA, a);
    EXPECT_EQ (p.wavetable.importedCycleB, b);
    EXPECT_EQ (p.sourceFile.sourceFileKind, "wavetable");
    EXPECT_EQ (p.sourceFilePath(), file.getFullPathName());
    EXPECT_TRUE (p.refineImportedTimbre (false));
}

TEST (WavetableCycleImport, UnreadableFileChangesNothing)
{
    fenktest::TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("broken.wav");
    file.replaceWithText ("RIFF but not really");
    FenkAudioProcessor p;
    fenktest::setPlain (p, "engmode", 2.0f);
    // The saved state is compared as bytes, so a change to whatever it holds fails the test, not
    // just the parameters named here.
    juce::MemoryBlock before;
    p.getStateInformation (before);

    juce::String error;
    EXPECT_FALSE (p.importWavetableCycles (file, &error));
    EXPECT_TRUE (error.isNotEmpty());
    juce::MemoryBlock after;
    p.getStateInformation (after);
    EXPECT_EQ (before, after);
    EXPECT_FALSE (p.wavetable.importedCyclesValid);
    EXPECT_TRUE (p.sourceFile.sourceFileKind.isEmpty());
}
