#pragma once

#include "engine/FenkCycleSynth.h"

// Helpers of the literal wavetable path (the WAVE shape): the bank itself is
// built by FenkTableBuilder.
namespace fenktable
{
// True when a block plays the literal table untouched: neutral descriptors
// and the WAVE shape alone.
bool isNeutralLiteral (const FenkEngineShape& shape) noexcept;

// The plain spectrum of a shape type that SHAPE 1 / SHAPE 2 blend into a
// literal frame (no FULL or BRIGHT dependence).
Harmonic literalShapeHarmonic (int type, int drawnSlot, int n, int seed, const FenkDrawnSpectra& drawn) noexcept;
} // namespace fenktable
