#pragma once

#include "engine/FenkCycleSynth.h"
#include "engine/FenkTableParams.h"

// Renders one engine's timbre settings into a single 4096-sample cycle outside
// the wavetable generator: for the timbre refine, preset descriptors and
// previews. Each user owns its builder (FFT engines and buffers included);
// builders share nothing with each other or with the generator. One thread at
// a time.
//
// Unlike the generator, SHAPE 2 takes part only between two different drawn
// cycles (a complex interpolation without loudness matching), and the
// harmonic-band settings have no effect.
class FenkCycleBuilder
{
public:
    FenkCycleBuilder();
    virtual ~FenkCycleBuilder() = default;

    // Renders `shape` into out[4096]. The same settings, amount and seed
    // always give the same cycle.
    void buildCycle (const FenkEngineShape& shape, float* out, float randomAmount, int seed) noexcept;

    // The drawn spectra read by the DRAW shape; all zero in a new builder. An
    // owner that renders DRAW shapes writes them first, directly or from
    // 2048-sample cycles through setDrawnCycle (slots outside 0..3 ignored).
    FenkDrawnSpectra& drawnSpectra() noexcept { return drawn; }
    void setDrawnCycle (int slot, const float* samples2048) noexcept;

protected:
    FenkCycleSynth synth { FenkCycleSynth::Flavour::builder };
    FenkDrawnSpectra drawn;
};
