#pragma once

#include "engine/FenkHalfbandRows.h"
#include "engine/FenkVoiceFilter.h"

#include <cstddef>

// The 2x-oversampled LADDER of many channels (one voice each) through a run
// of samples with SIMD across the channels: half-band up, the two ladder
// ticks, half-band down, the open top and filter 1's weight. The channels'
// state stays in their ChannelState between calls; a call copies it into
// the block's structure-of-arrays form, runs, and copies it back, so voice
// stealing, resets and the one-sample path keep working on the same state.
//
// The kernel needs AVX2 and FMA (or AVX-512, which it prefers) and is chosen
// at run time; without them ladderBlockAvailable() is false and callers keep
// processLadderLanes (SSE2).
// Its tanh is a float rational, within a relative 4.2e-7 of the true curve
// up to 8 and 1.1e-5 from 8 to 9 where a stage's input cannot pass 9
// (shortTanh, FenkLadderKernel.h), its half-band sums run in one chain of
// taps between the ticks' stages and its arithmetic is fused: outputs and
// states stay within 2e-5 of the larger of 1 and the value of the reference
// the tests keep (the longer tanh, the sums in four chains), and within 4e-5
// of processFilterSample's, at full resonance too; not bit for bit.
// Audio thread, no allocation.
namespace fenkfilter
{
constexpr int blockLanes = maxLanes;  // channels per block: four vectors of sixteen, or eight of eight
constexpr int laneGroup = 16;         // the kernels run the lanes in groups of this many
static_assert (blockLanes % laneGroup == 0, "a block is whole lane groups");
constexpr int blockLength = 64;       // samples per call at most

// Rows start on cache lines (64 bytes), one AVX-512 vector or two AVX2 ones.
struct LadderBlock
{
    // Filled by the caller for n < length, lane < lanes (other lanes are
    // zeroed by processLadderBlock): the input, the cutoff in Hz, and per
    // sample the resonance 0..1 and filter 1's weight.
    alignas (64) float x[blockLength][blockLanes];
    alignas (64) float fc[blockLength][blockLanes];
    float resonance[blockLength], weight[blockLength];
    // Every lane's cutoff holds through the call: only fc's first row is
    // filled, and it stands for every sample (cutoffRow).
    bool fcHeld = false;
    int cutoffRow (int n) const noexcept { return fcHeld ? 0 : n; }

    // Output: in + (LADDER(in) - in) x weight, or LADDER(in) itself where
    // not weighted (filter 1 beside filter 2, which weighs it its own way).
    bool weighted = true;
    alignas (64) float y[blockLength][blockLanes];

    // Worked out by processLadderBlock.
    alignas (64) float g[blockLength][blockLanes]; // prewarp tan (pi fc / 2 fs)
    float q[blockLength], top[blockLength];         // feedback; the open top's resonance factor
    alignas (64) float state[4][blockLanes];
    // The half-band histories and the run's rows after them: upX[upHistory + n]
    // is x[n] (n from -upHistory), downA and downB the two ticks' outputs
    // likewise. They are the block's own rows (ownUpX ...) or, while a
    // LadderResidence runs a group it keeps, that group's.
    float (*upX)[blockLanes] = ownUpX;
    float (*downA)[blockLanes] = ownDownA;
    float (*downB)[blockLanes] = ownDownB;
    alignas (64) float ownUpX[upHistory + blockLength][blockLanes];
    alignas (64) float ownDownA[downAHistory + blockLength][blockLanes];
    alignas (64) float ownDownB[downBHistory + blockLength][blockLanes];
    bool gHolds[blockLength];                       // every lane's cutoff, and so g, as at n - 1 (n > 0)
                                                    // (with fcHeld only g's first row is filled)
    alignas (64) float coefficients[7][blockLanes]; // one sample's tick coefficients

    LadderBlock() = default;
    LadderBlock (const LadderBlock&) = delete; // the history pointers would point into the other
    LadderBlock& operator= (const LadderBlock&) = delete;
};

// Which LADDER block kernel runs: the best the processor has (AVX-512 unless
// fenkcpu::allowAvx512 (false), then AVX2 + FMA, or none), or none on request
// (tests and benchmarks of the SSE2 path). The kernels give the same bits.
enum class LadderSimd { automatic, sse2 };
void setLadderSimd (LadderSimd choice) noexcept;
bool ladderBlockAvailable() noexcept;
// "AVX-512", "AVX2" or "SSE2" (no block kernel): for benchmarks' reports.
const char* ladderBlockKernelName() noexcept;

// rows[n][k] = columns[k][n] for n < length, k < lanes: a block's input or
// cutoffs from per-channel buffers (each at least `length` floats long), eight
// by eight through transposes with AVX2 (fenkcpu::useAvx2), four by four
// where SSE2 is there. A plain copy of the values.
void loadColumns (float (*rows)[blockLanes], const float* const* columns, int lanes, int length) noexcept;
// The other way: columns[k][n] = rows[n][k], a block's output to per-channel buffers.
void storeColumns (const float (*rows)[blockLanes], float* const* columns, int lanes, int length) noexcept;

// length samples of `lanes` channels. ends[k] is how many of them lane k
// sounds (0: not loaded, its state untouched; a voice that ends mid-run keeps
// the state it had at its end). Call only when ladderBlockAvailable().
void processLadderBlock (LadderBlock& b, ChannelState* const* states, const int* ends, int lanes, int length,
                         int slope24, double sampleRate) noexcept;

// The same with a given kernel: samples from .. to of the block for its first
// `lanes` lanes (a multiple of laneGroup, each loaded or cleared), taps the
// half-band kernel (tests run their own build of FenkLadderKernel.h through
// the same loading and storing).
using LadderBlockKernel = void (*) (LadderBlock& b, const float* taps, int from, int to, int lanes, bool slope24) noexcept;
void processLadderBlock (LadderBlock& b, ChannelState* const* states, const int* ends, int lanes, int length,
                         int slope24, double sampleRate, LadderBlockKernel kernel) noexcept;

// processLadderBlock for a caller that keeps the channels' state in the
// block's rows between calls (LadderResidence): every lane sounds all
// `length` samples, the state is loaded from the channels first only when
// `load` (else the rows of lanes < lanes hold it, and those up to the lane
// group's end zeros), and it stays in the rows after the run, the channels'
// ladderState and histories left as they were. The same bits as
// processLadderBlock. Call only when ladderBlockAvailable().
void processLadderRows (LadderBlock& b, ChannelState* const* states, int lanes, int length, int slope24,
                        double sampleRate, bool load) noexcept;

// tanh of n floats with the block kernel's tanh (n a multiple of 8); false
// when the kernel is not available. For measuring its error.
bool tanhFloat8Block (const float* in, float* out, int n) noexcept;
} // namespace fenkfilter
