/*
 * Checks how deriveNoiseSettings turns the measures of a cycle into air, colour, mesh and weight.
 * A base set of measures that switches all four on is edited by each table row, mostly in one
 * respect, so a changed output can be traced to that edit.
 */
#include <gtest/gtest.h>

#include "analysis/FenkCycleAnalyser.h"
#include "analysis/FenkFrameAnalysis.h"
#include "analysis/FenkSampleAnalysis.h"

// An engine's noise settings from the measures of its cycle.

using namespace FenkSampleImport;

TEST (SampleAnalysisNoiseSettings, MeasuresToAirColourMeshAndWeight)
{
    const double rate = 48000.0;
    const auto base = []
    {
        CycleMeasures m;
        m.noiseColourValid = true;
        m.whiteNoiseToHarmonicDb = -20.0f; // 0.1 at 48 kHz
        m.noiseToHarmonicDb = -10.0f;
        m.noiseColour = 0.8f;
        m.gapCoherenceValid = true;
        m.gapCoherence = 0.33f;     // full coherence part
        m.sidebandExcessDb = 10.5f; // full sideband part
        m.fundamentalMeasured = true;
        m.subharmonicRatio = 0.5f;
        return m;
    };
    // Taken from the same levelAmount the expectations use below, so the table pins which noise
    // ratio is picked, not the curve that maps it.
    const float air = levelAmount (-20.0f, rate);

    struct Case
    {
        const char* name;
        std::function<void (CycleMeasures&)> edit;
        bool pitchFound, modulated;
        float air, colour, mesh, weight;
    };
    // Colour falls back to 0.5 wherever air is 0 or the colour is unknown. Modulation clears air,
    // mesh and weight; a missing pitch clears only the weight. The weight follows the subharmonic
    // ratio between two ends: 0.07 gives 0, 0.5 gives 0.5 and 3.0 gives 1.
    const Case cases[] = {
        { "clean", [] (CycleMeasures&) {}, true, false, air, 0.8f, 1.0f, 0.5f },
        { "modulated", [] (CycleMeasures&) {}, true, true, 0.0f, 0.5f, 0.0f, 0.0f },
        { "noisy gaps", [] (CycleMeasures& m) { m.gapExcessDb = 8.5f; }, true, false, 0.0f, 0.5f, 0.0f, 0.5f },
        { "no pitch", [] (CycleMeasures&) {}, false, false, air, 0.8f, 1.0f, 0.0f },
        { "weak subharmonic", [] (CycleMeasures& m) { m.subharmonicRatio = 0.07f; }, true, false, air, 0.8f, 1.0f, 0.0f },
        { "strong subharmonic", [] (CycleMeasures& m) { m.subharmonicRatio = 3.0f; }, true, false, air, 0.8f, 1.0f, 1.0f },
        { "weak mesh", [] (CycleMeasures& m) { m.gapCoherence = 0.04f; m.sidebandExcessDb = 1.0f; }, true, false, air, 0.8f, 0.0f, 0.5f },
        { "colour unknown: plain ratio",
          [] (CycleMeasures& m) { m.noiseColourValid = false; }, true, false, levelAmount (-10.0f, rate), 0.5f, 1.0f, 0.5f },
        { "upper band wins",
          [] (CycleMeasures& m)
          {
              // With the colour unknown the plain ratio of -10 dB would count, but a valid upper
              // band replaces it with -25 dB. The gap excess of 6 still lets air through, while
              // 8.5 in the noisy gaps row shuts it off.
              m.noiseColourValid = false;
              m.upperNoiseValid = true;
              m.upperNoiseToHarmonicDb = -25.0f;
              m.gapExcessDb = 6.0f;
              m.harmonicCount = 20;
          },
          true, false, levelAmount (-25.0f, rate), 0.5f, 1.0f, 0.5f },
        { "quiet noise", [] (CycleMeasures& m) { m.whiteNoiseToHarmonicDb = -40.0f; }, true, false, 0.0f, 0.5f, 0.0f, 0.5f },
    };
    for (const auto& c : cases)
    {
        // A fresh copy for each row, so no edit carries over into the next.
        auto m = base();
        c.edit (m);
        const auto n = deriveNoiseSettings (m, c.pitchFound, c.modulated, rate);
        EXPECT_NEAR (n.air, c.air, 1.0e-6f) << c.name;
        EXPECT_NEAR (n.airColour, c.colour, 1.0e-6f) << c.name;
        EXPECT_NEAR (n.mesh, c.mesh, 1.0e-6f) << c.name;
        EXPECT_NEAR (n.weight, c.weight, 1.0e-6f) << c.name;
    }
}
