/*
 * Bends a slot's value through its route's curves and works out where each clocked curve stands.
 * updateTimeRemaps walks the slot and target grid, turns a clock or another slot's value into a
 * phase and leaves the curve's reading in timeValue; applyRouteRemap later scales the slot's value
 * by that reading. The update must therefore run before values for the same moment are remapped.
 * Both take their indices from remaps.live() and treat one outside the pool as no curve.
 */
#include "processor/FenkRouteCurves.h"

#include <algorithm>
#include <cmath>

namespace fenkroute
{
namespace
{
// x must be 0 or more and not NaN, which the callers see to before the cast to int. The index
// stops at 510 so that i + 1 stays in the table: x = 1 reads i = 510 with fraction 1, which is
// point 511.
inline float readTable (const float* table, float x) noexcept
{
    const float p = std::min (x, 1.0f) * 511.0f;
    const int i = std::min ((int) p, 510);
    return table[i] + (p - (float) i) * (table[i + 1] - table[i]);
}

// A tiny negative x can round to exactly 1 after the subtraction; that becomes 0, so the result
// stays below 1.
inline double frac (double x) noexcept
{
    const double f = x - std::floor (x);
    return std::isfinite (f) && f >= 0.0 && f < 1.0 ? f : 0.0;
}
} // namespace

float sampleCurve512 (const float* table, float x, bool bipolar) noexcept
{
    if (bipolar)
        x = 0.5f * x + 0.5f;
    // The negated test also catches NaN, which a plain x < 0 would let through to the index cast.
    const float y = ! (x >= 0.0f) ? table[0] : readTable (table, x);
    return bipolar ? 2.0f * y - 1.0f : y;
}

float sampleCurve512Clamped (const float* table, float x, bool bipolar) noexcept
{
    // Tested before any clamping, so +infinity reads point 0 here, not point 511.
    if (! std::isfinite (x))
        return std::clamp (table[0], 0.0f, 1.0f);
    if (bipolar)
        x = 0.5f * x + 0.5f;
    return std::clamp (readTable (table, std::clamp (x, 0.0f, 1.0f)), 0.0f, 1.0f);
}

float sampleCurve512Unit (const float* table, float x) noexcept
{
    const float y = ! (x >= 0.0f) ? table[0] : (x > 1.0f ? table[511] : readTable (table, x));
    return std::clamp (y, 0.0f, 1.0f);
}

float toUnitRange (float x, bool bipolar) noexcept
{
    if (! std::isfinite (x))
        return 0.0f;
    return std::clamp (bipolar ? (x + 1.0f) * 0.5f : x, 0.0f, 1.0f);
}

float applyRouteCurves (int timeIndex, float timeOutput, int valueIndex, const float* valueTable, float x,
                        bool bipolar, bool combine) noexcept
{
    const bool hasValue = valueIndex >= 0 && valueTable != nullptr;
    if (timeIndex < 0)
        return hasValue ? sampleCurve512 (valueTable, x, bipolar) : x;
    // With timeOutput 0.5 and x 0.8 the result is 0.4; with combine set, 0.8 first goes through
    // the VALUE curve.
    return timeOutput * (combine && hasValue ? sampleCurve512 (valueTable, x, bipolar) : x);
}

float applyRouteRemap (const FenkRouteRemaps& remaps, int slot, int target, float x, bool bipolar) noexcept
{
    const int s = std::clamp (slot, 0, FenkRouteRemaps::numSlots - 1);
    const int t = std::clamp (target, 0, FenkRouteRemaps::numTargets - 1);
    const auto& tables = remaps.live();
    const int c = tables.time[s][t];
    const int d = tables.value[s][t];
    const float* valueTable = d >= 0 && d < FenkRouteRemaps::poolCapacity ? remaps.valueRemapPool[(size_t) d].table
                                                                          : nullptr;
    if (c < 0 || c >= FenkRouteRemaps::poolCapacity)
        return valueTable != nullptr ? sampleCurve512 (valueTable, x, bipolar) : x;
    const auto& e = remaps.timeRemapPool[(size_t) c];
    // Such an entry has no clock: its TIME curve is read at the slot's own value here, because
    // updateTimeRemaps writes no timeValue for it.
    if (e.followsOwnValue)
        return applyRouteCurves (c, sampleCurve512Clamped (e.table, x, bipolar), d, valueTable, x, bipolar,
                                 e.combineWithValueCurve);
    const float y = remaps.timeValue[s][t];
    return (std::isfinite (y) ? y : 0.0f) * (e.combineWithValueCurve && valueTable != nullptr
                                                 ? sampleCurve512 (valueTable, x, bipolar) : x);
}

double timeRemapPhaseFromSeconds (double seconds, bool sync, double syncBeats, double periodSeconds, double bpm) noexcept
{
    // 4 beats at 120 BPM make a 2 s period, so 3 s gives 1.5 cycles and phase 0.5.
    const double period = sync ? syncBeats * 60.0 / std::max (bpm, 1.0) : periodSeconds;
    return frac (std::max (seconds, 0.0) / std::max (period, 0.001));
}

double timeRemapPhaseFromTransport (const FenkTransportState& T, bool sync, double syncBeats, double periodSeconds,
                                    double u) noexcept
{
    if (! sync)
        return frac ((u + T.blockStartSeconds) / std::max (periodSeconds, 0.001));
    const double beats = std::max (syncBeats, 0.000001);
    const double e = u * std::max (T.bpm, 1.0) / 60.0;
    if (! T.playingWithPosition)
        return frac ((T.blockStartBeat + e) / beats);
    // The bar length is in quarter notes: 6/8 gives 6 * 4 / 8 = 3. Parts below 2 count as 1, which
    // also keeps a zero out of the division.
    const double num = T.timeSigNumerator < 2 ? 1.0 : (double) T.timeSigNumerator;
    const double den = T.timeSigDenominator < 2 ? 1.0 : (double) T.timeSigDenominator;
    const double bar = num * 4.0 / den;
    const double p = T.songPositionBeats;
    // The small addend keeps a position rounded just short of a bar line from falling into the bar
    // before.
    const double barStart = T.barStartKnown ? T.lastBarStartBeats : std::floor ((e + p) / bar + 0.000000001) * bar;
    double l = e + p - barStart;
    // A cycle no longer than the bar restarts at each bar line. A longer one gets the whole bars
    // before this one added back: for 8 beats in 4/4 at position 13, barStart is 12 and l is 1 + 3
    // * 4 = 13, so the phase is 13 / 8 less 1, or 0.625.
    if (beats <= bar * 1.000000001)
        l -= std::floor (l / bar) * bar;
    else
        l += std::floor (barStart / bar + 0.5) * bar;
    return frac (l / beats);
}

void updateTimeRemaps (FenkRouteRemaps& remaps, const TimeClock& clock, int sampleOffset, double& noteAge) noexcept
{
    const auto& tables = remaps.live();
    if (tables.timeCount <= 0)
        return;
    const double sr = std::max (clock.sampleRate, 1.0);
    const double dt = std::max (0, sampleOffset) / sr;
    FenkTransportState stopped;
    const auto& T = clock.transport != nullptr ? *clock.transport : stopped;
    const double bpm = std::max (T.bpm, 1.0);

    // The note clock: the newest sounding voice's age, or the remembered age
    // moved on by the offset.
    double noteClock = dt + noteAge;
    if (clock.newestVoiceSeconds >= 0.0 && std::isfinite (clock.newestVoiceSeconds))
        noteClock = noteAge = clock.newestVoiceSeconds;

    for (int s = 0; s < FenkRouteRemaps::numSlots; ++s)
        for (int t = 0; t < FenkRouteRemaps::numTargets; ++t)
        {
            const int i = tables.time[s][t];
            if (i < 0 || i >= FenkRouteRemaps::poolCapacity)
                continue;
            const auto& E = remaps.timeRemapPool[(size_t) i];
            const int source = E.sourceSlot >= 0 && E.sourceSlot < 12 ? E.sourceSlot : -1;
            if (E.followsOwnValue)
            {
                // livePhase holds the phase plus 1, so a source value of 0.5 is stored as 1.5.
                remaps.livePhase[s][t].store ((source >= 0 ? clock.sourceValue[(size_t) source] : 0.0f) + 1.0f,
                                              std::memory_order_relaxed);
                continue;
            }
            double p = 0.0;
            // An active source slot takes precedence over the clocks; an inactive one leaves the
            // entry to its own clock settings.
            if (source >= 0 && clock.sourceActive[(size_t) source])
                p = std::clamp ((double) clock.sourceValue[(size_t) source], 0.0, 1.0);
            else if (E.restart && E.restartFromNewestNote)
                p = timeRemapPhaseFromSeconds (clock.freeSeconds + dt, E.sync, E.syncBeats, E.periodSeconds, bpm);
            else if (E.restart)
                p = timeRemapPhaseFromSeconds (noteClock, E.sync, E.syncBeats, E.periodSeconds, bpm);
            else
                p = timeRemapPhaseFromTransport (T, E.sync, E.syncBeats, E.periodSeconds, dt);
            // The negated range test turns NaN into 0 as well, and a source value of exactly 1
            // wraps to the start of the curve.
            if (! (p >= 0.0 && p < 1.0))
                p = 0.0;
            remaps.timeValue[s][t] = sampleCurve512Unit (E.table, (float) p);
            remaps.livePhase[s][t].store ((float) p + 1.0f, std::memory_order_relaxed);
        }
}
} // namespace fenkroute
