#pragma once

#include "engine/FenkLadderBlock.h"
#include "engine/FenkResoBank.h"

#include <cstdint>

// The RESO banks of many channels (one voice and channel each) side by side,
// one sample at a time: each lane is one FenkResoBank::process, and the
// modes of every lane run together with SIMD across the lanes. A lane's
// resonator states stay in the block's rows through a run (copied in at its
// start, back at the lane's end); its coefficients are copied into the rows
// whenever its bank takes a new generation, so the caller may refresh a
// bank (and strike its channels) between any two samples and tells the
// block with refreshResoLane.
//
// Each lane computes process's expressions in its order (its four mode
// sums, the strike, the saturation, BUZZ's fold and the mix), built without
// contraction: a lane gives FenkResoBank::process's bits on x86-64 (whose
// process runs its modes four at a time with SSE2), except for the held
// samples' modes where the kernel has FMA (processResoSamples). The kernels are built
// for AVX-512, AVX2 and the baseline (SSE2), chosen at run time; the
// baseline is always there, so RESO never falls back to one voice at a time.
// Audio thread, no allocation.
namespace fenkfilter
{
constexpr int resoLanes = blockLanes; // channels per block (rows as the other blocks' rows)
constexpr int resoLaneGroup = 16;  // the kernels run the lanes in groups of this many
constexpr int resoModes = FenkResoBank::modeCount;
constexpr int resoSpan = 16;       // samples per processResoSamples call at most
// The held samples' bound against FenkResoBank::process where the kernel
// has FMA (see processResoSamples): the outputs within it relative to the
// larger of 1 and the value, a mode's states relative to the larger of 1 and
// the mode's level (the larger of its two states). An undamped mode's phase
// drifts with the rounding as the one-voice bank's own does, so the
// difference grows with the length of a ring: 5.3e-4 at most over 2^20
// samples (22 s at 48 kHz) of rings that do not decay (ResoBlockTest).
constexpr float resoHeldTolerance = 1.0e-3f;

struct ResoLane
{
    const FenkResoBank* bank = nullptr;
    FenkResoChannel* channel = nullptr;
    int side = 0; // 0 the bank's left output gains, 1 its right ones
};

struct ResoBlock
{
    // One sample's input of every lane (filled by the caller before
    // processResoSample) and filter 1's weight for it; the outputs: the
    // bank's (process's result) and in + (that - in) x weight.
    alignas (64) float x[resoLanes];
    float weight = 1.0f;
    alignas (64) float wet[resoLanes];
    alignas (64) float y[resoLanes];

    // Worked out by the block. Per mode and lane: the coefficients (the
    // ramps' targets and deltas, strike gains) and the two states. Rows of
    // a lane past its extent hold zeros up to `modes`.
    alignas (64) float a1[resoModes][resoLanes];
    alignas (64) float a2[resoModes][resoLanes];
    alignas (64) float a3[resoModes][resoLanes];
    alignas (64) float gain[resoModes][resoLanes];
    alignas (64) float da1[resoModes][resoLanes];
    alignas (64) float da2[resoModes][resoLanes];
    alignas (64) float da3[resoModes][resoLanes];
    alignas (64) float dGain[resoModes][resoLanes];
    alignas (64) float strikeGain[resoModes][resoLanes];
    alignas (64) float s1[resoModes][resoLanes];
    alignas (64) float s2[resoModes][resoLanes];

    // Per lane: the channel's running values and its bank's counts.
    alignas (64) int32_t silent[resoLanes];
    alignas (64) int32_t striking[resoLanes];   // a strike runs into this sample
    alignas (64) int32_t struck[resoLanes];     // one ran at this sample's start
    alignas (64) int32_t rampCounter[resoLanes];
    alignas (64) int32_t checkCounter[resoLanes];
    alignas (64) int32_t activeModes[resoLanes];
    alignas (64) int32_t rounded[resoLanes];
    alignas (64) int32_t active[resoLanes];
    alignas (64) int32_t rampCount[resoLanes];
    alignas (64) int32_t buzz[resoLanes];
    alignas (64) int32_t quiet[resoLanes];      // this sample: silent, no strike, no input
    alignas (64) int32_t input[resoLanes];      // this sample's input is not silence
    alignas (64) int32_t check[resoLanes];      // this sample ends a silence check interval
    alignas (64) int32_t count[resoLanes];      // this sample's processed modes
    alignas (64) int32_t dropFrom[resoLanes];   // this sample: states from here to activeModes clear (or -1)
    alignas (64) float rampStep[resoLanes];
    alignas (64) float bankMix[resoLanes];
    alignas (64) float mix[resoLanes];
    alignas (64) float buzzZ[resoLanes];
    alignas (64) float buzzY[resoLanes];
    alignas (64) float d[resoLanes];            // this sample's ramp fraction
    alignas (64) float in[resoLanes];           // this sample's input to the modes
    alignas (64) float e[resoLanes];            // this sample's strike
    alignas (64) float sum[resoLanes];          // this sample's mode sum
    alignas (64) int32_t extent[resoLanes];     // modes of the lane's rows that may be non-zero
    uint32_t generation[resoLanes];             // the bank generation the rows hold
    alignas (64) int32_t noStrike[resoLanes];   // zeros: no lane struck (the held samples' finish)

    // processResoSamples' samples, a row each: the inputs (copied, zeros
    // past the loaded lanes) and outputs, and the held samples' working rows
    // (input to the modes, mode sum, silent then and input not silence).
    alignas (64) float spanX[resoSpan][resoLanes];
    alignas (64) float spanWet[resoSpan][resoLanes];
    alignas (64) float spanY[resoSpan][resoLanes];
    alignas (64) float spanIn[resoSpan][resoLanes];
    alignas (64) float spanSum[resoSpan][resoLanes];
    alignas (64) int32_t spanQuiet[resoSpan][resoLanes];
    alignas (64) int32_t spanInput[resoSpan][resoLanes];

    ResoLane lane[resoLanes];
    int lanes = 0;   // loaded lanes
    int padded = 0;  // lanes rounded up to whole groups (the rest run on zeros)
    int modes = 0;   // mode rows every lane's rows cover (a multiple of 4)
    int strikes = 0; // lanes striking into this sample
    bool moveRows = false; // the ramp-delta and strike rows hold every loaded lane's (else stale)
    int heldSamples = 0; // samples processResoSamples ran on the held path (tests)
};

// "AVX-512", "AVX2" or "SSE2": the kernel processResoSample runs (benchmarks' reports).
const char* resoBlockKernelName() noexcept;

// Loads `count` lanes (at most resoLanes): their channels' first use and
// coefficient generation as process takes them at a sample, their states
// and running values, their banks' coefficients.
void beginResoBlock (ResoBlock& b, const ResoLane* lanes, int count) noexcept;
// After lane k's bank was set up again (or a strike fired on its channel):
// the new coefficients, mix and strike, as process would take them at the
// next sample.
void refreshResoLane (ResoBlock& b, int k) noexcept;
// One sample of every loaded lane: b.x in, b.wet and b.y out.
void processResoSample (ResoBlock& b) noexcept;
// `count` samples (1 .. resoSpan) of every loaded lane with no refresh or
// store between them: rows x[0 .. count) (a lane a column) and their
// weights in, b.spanWet and b.spanY out, the same bits as count calls of
// processResoSample. While no lane ramps, strikes or drops modes (its
// parameters held), the modes run over several samples per load and store
// of their states; where the kernel has FMA, those held samples' modes are
// fused (within resoHeldTolerance of the one-voice bank, and the same
// values however the samples are split into calls).
void processResoSamples (ResoBlock& b, const float (*x)[resoLanes], const float* weights, int count) noexcept;
// Writes lane k's states and running values back to its channel (at the
// lane's last sample; the lane's later samples in the block are not kept).
void storeResoLane (ResoBlock& b, int k) noexcept;
// storeResoLane for every lane still loaded.
void endResoBlock (ResoBlock& b) noexcept;

namespace resokernel
{
// One kernel build: the lane loops of one sample (FenkResoKernel.h).
using SampleKernel = void (*) (ResoBlock& b) noexcept;
using SamplesKernel = void (*) (ResoBlock& b, const float (*x)[resoLanes], const float* weights, int count) noexcept;
} // namespace resokernel
} // namespace fenkfilter
