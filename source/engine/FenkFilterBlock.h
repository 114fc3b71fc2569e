#pragma once

#include "engine/FenkLadderBlock.h"

// CMB, DIODE, FORMANT and PHASER of many channels (one voice each) through a
// run of samples. FORMANT's and PHASER's ticks, and DIODE's half-band up and
// down and two ticks a sample, run with SIMD across the channels; the CMB's
// delay line runs channel by channel (each line is the channel's own).
// CMB, FORMANT and PHASER do processFilterSample's arithmetic lane by lane
// in its order, so their samples match it bit for bit. DIODE's ticks run in
// float, their tanh a rational one (processFilterSample solves the tick's
// system in double and takes a double tanh): its samples and state stay
// within diodeBlockTolerance of processFilterSample's (relative to the
// larger of 1 and the value), resonant ones included, for the cutoffs the
// render gives (up to 0.49 of the rate).
// The channels' state stays in their ChannelState between calls; a call
// copies it in, runs, and copies it back.
//
// The kernels are built for AVX2 and for AVX-512 and chosen at run time;
// DIODE's ticks and sums are fused multiply-adds where the processor has
// FMA (within diodeBlockTolerance), the other kernels keep their products
// and sums apart. Where fenkcpu allows neither build,
// filterBlockAvailable() is false and callers keep the per-voice path.
// Audio thread, no allocation.
namespace fenkfilter
{
// DIODE's bound against processFilterSample (see above).
constexpr float diodeBlockTolerance = 1.0e-4f;

inline bool isFilterBlockType (int type) noexcept
{
    return type == comb || type == diode || type == formant || type == phaser;
}

struct FilterBlock
{
    // Filled by the caller for n < length and each lane's samples
    // n < ends[lane]: the input, the cutoff in Hz, the normalised cutoff
    // 0..1 (FORMANT's vowel position), the resonance 0..1 and, when the
    // caller gives the prewarp (DIODE, PHASER), g. Per sample: filter 1's weight.
    alignas (64) float x[blockLength][blockLanes];
    alignas (64) float fc[blockLength][blockLanes];
    alignas (64) float cutoff[blockLength][blockLanes];
    alignas (64) float r[blockLength][blockLanes];
    alignas (64) float g[blockLength][blockLanes];
    float weight[blockLength];

    // Output: in + (filter (in) - in) x weight, or filter (in) itself where
    // not weighted.
    bool weighted = true;
    alignas (64) float y[blockLength][blockLanes];

    // Worked out by processFilterBlock.
    alignas (64) float state[9][blockLanes];
    // FORMANT: the three bands' prewarps. DIODE: the feedback q in band[0],
    // the 2x samples a and b in band[1] and band[2] (the ticks' inputs, then
    // their outputs).
    alignas (64) float band[3][blockLength][blockLanes];
    bool holds[blockLength]; // DIODE: every lane's g and q as at n - 1 (n > 0)
    alignas (64) float solve[16][blockLanes]; // DIODE: one sample's gains and elimination factors
    // DIODE's half-band histories, oldest first, time by lane (as the
    // channel's FenkHalfband2x histories hold them, without the stuffed
    // zeros): inputs x[-31] .. x[n], ticks a[-31] .. a[n] and b[-32] .. b[n].
    alignas (64) float upX[upHistory + blockLength][blockLanes];
    alignas (64) float downA[downAHistory + blockLength][blockLanes];
    alignas (64) float downB[downBHistory + blockLength][blockLanes];
    alignas (64) int32_t end[blockLanes];
};

// The AVX2 or AVX-512 kernels may run (fenkcpu::useAvx2 or useAvx512).
bool filterBlockAvailable() noexcept;
// "AVX-512", "AVX2" or "none": for benchmarks' reports.
const char* filterBlockKernelName() noexcept;

// length samples of `lanes` channels of filter type `type` (CMB, DIODE,
// FORMANT or PHASER; stages and shift as processFilterSample takes them).
// ends[k] is how many samples lane k sounds (0: its state untouched; a voice
// that ends mid-run keeps the state it had at its end). prewarped: b.g holds
// each sample's g (the render's filter ramp, for the types that take one);
// otherwise the block works g out as processFilterSample does, through the
// channel's cache. Call only when filterBlockAvailable().
void processFilterBlock (FilterBlock& b, ChannelState* const* states, const int* ends, int lanes, int length, int type,
                         int stages, int shift, bool prewarped, double sampleRate) noexcept;

namespace filterkernel
{
// One kernel build for samples 0 .. length - 1 of the first `lanes` lanes (a
// multiple of laneGroup): PHASER with 2 x (stages + 1) all-passes, FORMANT
// and DIODE.
struct Kernels
{
    void (*phaser) (FilterBlock& b, int lanes, int length, int stages) noexcept = nullptr;
    void (*formant) (FilterBlock& b, int lanes, int length) noexcept = nullptr;
    // DIODE: up, the ticks, down, the open top and the weight; taps the
    // half-band kernel.
    void (*diode) (FilterBlock& b, int lanes, int length, const float* taps) noexcept = nullptr;
};
} // namespace filterkernel
} // namespace fenkfilter
