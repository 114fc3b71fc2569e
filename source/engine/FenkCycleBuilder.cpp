/*
 * Passes the builder's own drawn spectra to its synthesiser; a null drawn cycle leaves the slot's
 * earlier spectrum in place.
 */
#include "engine/FenkCycleBuilder.h"

FenkCycleBuilder::FenkCycleBuilder() = default;

void FenkCycleBuilder::buildCycle (const FenkEngineShape& shape, float* out, float randomAmount, int seed) noexcept
{
    synth.synthesize (shape, randomAmount, seed, drawn, out);
}

void FenkCycleBuilder::setDrawnCycle (int slot, const float* samples2048) noexcept
{
    if (samples2048 != nullptr)
        drawn.analyse (slot, samples2048, synth.fft2048(), synth.workIn());
}
