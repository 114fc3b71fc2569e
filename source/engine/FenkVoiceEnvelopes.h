#pragma once

#include "modulation/FenkAhdsrEnvelope.h"

#include <cstdint>

class FenkModTargetRanges;

// A voice's own envelope settings, where the envelope's targets (attack,
// decay, sustain, release) have per-voice routes.
//
// The block's settings come with the curved parameter values, the block's
// offsets of the four targets and a serial that moves whenever they change.
// The voice keeps its copy with the serial and the four sums it was made
// from, and rebuilds it only when one of them moved: each field is the
// parameter's value modulated by the block offset plus the voice's sum
// (through the response curve where one carries the modulation, else across
// the parameter's range), times clamped to 0.001..30 s and sustain to 0..1.
// Non-finite sums count as 0. Audio thread only; the copies belong to it.
namespace fenkvoiceenv
{
struct Copy
{
    int32_t serial = -1; // -1: not built since the note started
    float sums[4] {};
};

struct Block
{
    const AhdsrParams* settings = nullptr; // the block's settings of the envelope
    const float* base = nullptr;           // 4 curved values: attack, decay, sustain, release
    const float* offset = nullptr;         // the 4 block offsets
    const int* targets = nullptr;          // the 4 modulation target indices
    int32_t serial = 0;
    const FenkModTargetRanges* ranges = nullptr; // null: values and offsets add
};

// Rebuilds params from the block and the voice's sums when needed; returns
// true when it did.
bool refresh (AhdsrParams& params, Copy& copy, const Block& block, const float* sums) noexcept;

// How many samples from `from` (below n) the four per-sample sums rows
// (attack, decay, sustain, release; a null row reads 0 throughout) keep the
// bits they have at `from`: at least 1. A voice's copy holds through them.
int heldSamples (const float* const rows[4], int from, int n) noexcept;
} // namespace fenkvoiceenv
