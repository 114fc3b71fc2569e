#pragma once

#include "engine/FenkLadderBlock.h"

// The state-variable types (LP, BP, HP and NOTCH, 12 or 24 dB) of many
// channels through a run of samples, with SIMD across the channels (one
// voice each): the same arithmetic as processFilterSample, lane by lane and
// in the same order, so the block's samples match it bit for bit. The
// channels' state stays in their ChannelState between calls; a call copies
// it in, runs, and copies it back.
//
// The kernel is built for AVX2 and for AVX-512 (without fused
// multiply-adds) and chosen at run time; where fenkcpu allows neither,
// svfBlockAvailable() is false and callers keep the per-voice path.
// Audio thread, no allocation.
namespace fenkfilter
{
inline bool isSvfType (int type) noexcept { return type == lp || type == bp || type == hp || type == notch; }

struct SvfBlock
{
    // Filled by the caller for n < length and each lane's samples
    // n < ends[lane]: the input, the cutoff in Hz, the resonance 0..1 and,
    // when the caller gives the prewarp, g. Per sample: filter 1's weight.
    alignas (64) float x[blockLength][blockLanes];
    alignas (64) float fc[blockLength][blockLanes];
    alignas (64) float r[blockLength][blockLanes];
    alignas (64) float g[blockLength][blockLanes];
    float weight[blockLength];
    // Every lane's cutoff, g and resonance hold through the call: only the
    // first rows of fc, r and (when the caller gives it) g are filled, and
    // they stand for every sample; the kernel works each lane's gains out once.
    bool rowsHeld = false;

    // Output: in + (SVF(in) - in) x weight, or SVF(in) itself where not weighted.
    bool weighted = true;
    alignas (64) float y[blockLength][blockLanes];

    // Worked out by processSvfBlock: the two stages' states, each lane's end.
    alignas (64) float state[4][blockLanes];
    alignas (64) int32_t end[blockLanes];
    alignas (64) float held[9][blockLanes]; // the kernel's per-lane gains while rowsHeld
};

// The AVX2 or AVX-512 kernel may run (fenkcpu::useAvx2 or useAvx512).
bool svfBlockAvailable() noexcept;
// "AVX-512", "AVX2" or "none": for benchmarks' reports.
const char* svfBlockKernelName() noexcept;

// length samples of `lanes` channels of filter type `type` (an SVF type).
// ends[k] is how many samples lane k sounds (0: its state untouched; a
// voice that ends mid-run keeps the state it had at its end). prewarped:
// b.g holds each sample's g (the render's filter ramp); otherwise g is
// tan (pi fc / fs), kept in the channel's cache as processFilterSample keeps
// it. Call only when svfBlockAvailable().
void processSvfBlock (SvfBlock& b, ChannelState* const* states, const int* ends, int lanes, int length, int type,
                      int slope24, bool prewarped, double sampleRate) noexcept;

namespace svfkernel
{
// One kernel build: samples 0 .. length - 1 of the first `lanes` lanes (a
// multiple of laneGroup). output: 0 low, 1 band, 2 high, 3 notch; lp adds
// the open top.
using Kernel = void (*) (SvfBlock& b, int lanes, int length, int output, bool slope24, bool lp) noexcept;
} // namespace svfkernel
} // namespace fenkfilter
