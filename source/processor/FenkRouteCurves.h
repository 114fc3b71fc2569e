#pragma once

#include "modulation/FenkRouteRemaps.h"
#include "processor/FenkHostTransport.h"

#include <array>

// What a route does to its slot's value before the depth applies: the VALUE
// curve (a 512-point transfer curve of the slot value) and the TIME curve
// (a 512-point curve played along a clock of its own, whose value scales the
// route), and the clocks of the TIME curves.
//
// Audio thread (and tests); the remap tables are the ones the block took
// (FenkRouteRemaps::beginBlock). No allocation, no lock.
namespace fenkroute
{
// Table T at x (x = 0.5x + 0.5 first when bipolar): x below 0 (or NaN) reads
// point 0, x above 1 point 511; a bipolar result is mapped back to -1..1.
float sampleCurve512 (const float* table, float x, bool bipolar) noexcept;
// As sampleCurve512 on the input side (non-finite x reads point 0), the
// result clamped to 0..1 and never mapped back.
float sampleCurve512Clamped (const float* table, float x, bool bipolar) noexcept;
// x in 0..1 (below reads point 0, above point 511); the result clamped to 0..1.
float sampleCurve512Unit (const float* table, float x) noexcept;
// A slot value as 0..1: bipolar values map (x + 1) / 2; non-finite gives 0.
float toUnitRange (float x, bool bipolar) noexcept;

// The curves of one route: timeIndex / valueIndex (-1 none), timeOutput the
// TIME curve's value, valueTable the VALUE curve. A TIME curve replaces the
// VALUE curve unless combine is set.
float applyRouteCurves (int timeIndex, float timeOutput, int valueIndex, const float* valueTable, float x,
                        bool bipolar, bool combine) noexcept;

// The block-rate remap of value x on the route (slot and target clamped).
float applyRouteRemap (const FenkRouteRemaps& remaps, int slot, int target, float x, bool bipolar) noexcept;

// Phase 0..1 of a cycle of `periodSeconds` (or `syncBeats` at bpm when
// synced) after `seconds`; 0 when not finite.
double timeRemapPhaseFromSeconds (double seconds, bool sync, double syncBeats, double periodSeconds, double bpm) noexcept;
// Phase 0..1 of a cycle along the song (synced: counted within the bar, or in
// whole bars from the song start for cycles longer than a bar; stopped: along
// the own beat clock) or along the own seconds clock (free); `secondsIntoBlock`
// from the block start.
double timeRemapPhaseFromTransport (const FenkTransportState& transport, bool sync, double syncBeats,
                                    double periodSeconds, double secondsIntoBlock) noexcept;

// The clock inputs of the TIME curves for one block.
struct TimeClock
{
    double sampleRate = 44100.0;
    const FenkTransportState* transport = nullptr;   // null: stopped, 120 BPM, clocks at 0
    double freeSeconds = 0.0;        // restarted at the first key after silence
    double newestVoiceSeconds = -1.0; // age of the newest sounding voice, below 0: none sounds
    std::array<float, 12> sourceValue {};   // each slot's value as 0..1
    std::array<bool, 12> sourceActive {};
};

// Writes timeValue and livePhase of every route with a TIME curve, at
// sampleOffset samples after the block start. noteAge is the remembered age
// (s) of the newest note, carried across blocks by the caller.
void updateTimeRemaps (FenkRouteRemaps& remaps, const TimeClock& clock, int sampleOffset, double& noteAge) noexcept;
} // namespace fenkroute
