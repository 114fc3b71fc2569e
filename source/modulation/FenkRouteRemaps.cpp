#include "modulation/FenkRouteRemaps.h"

#include "modulation/FenkMsegModel.h"
#include "modulation/FenkResponseCurve.h"
#include "modulation/FenkTextNumbers.h"
#include "state/FenkModTargetTable.h"

#include <atomic>

namespace
{
const juce::Identifier remapsType ("modRemaps"), recordType ("r"), slotKey ("lfo"), targetKey ("tgt"), valueKey ("m");

// Samples a curve text at 512 points; false for an empty or malformed text.
bool renderCurve (const juce::String& text, float* out)
{
    return text.isNotEmpty() && renderMsegText (text, out, FenkRouteRemaps::curvePoints);
}
} // namespace

FenkRouteRemaps::FenkRouteRemaps()
{
    for (auto& row : valueRemapIndex)
        std::fill (std::begin (row), std::end (row), (int16_t) -1);
    for (auto& row : timeRemapIndex)
        for (auto& index : row)
            index.store (-1, std::memory_order_relaxed);
}

template <typename Pool>
int FenkRouteRemaps::findFree (const Pool& pool, int32_t& cursor) noexcept
{
    for (int i = 0; i < poolSize; ++i)
    {
        const int k = (int) ((cursor + i) % poolSize);
        if (! pool[(size_t) k].inUse)
        {
            cursor = (k + 1) % poolSize;
            return k;
        }
    }
    return -1;
}

bool FenkRouteRemaps::setValueCurve (int slot, int target, const juce::String& curveText)
{
    if (! isValidRoute (slot, target))
        return false;

    float table[curvePoints];
    if (! renderCurve (curveText, table))
    {
        removeValueCurve (slot, target);
        return true;
    }

    const int k = findFree (valueRemapPool, valueRemapCursor);
    if (k < 0)
        return false;

    auto& entry = valueRemapPool[(size_t) k];
    std::copy (std::begin (table), std::end (table), entry.table);
    entry.text = curveText;
    entry.inUse = true;
    // The curve is complete before the audio thread can reach it.
    std::atomic_thread_fence (std::memory_order_release);

    const int old = valueRemapIndex[slot][target];
    valueRemapIndex[slot][target] = (int16_t) k;
    if (old >= 0)
    {
        valueRemapPool[(size_t) old].inUse = false;
        valueRemapPool[(size_t) old].text = {};
    }
    return true;
}

void FenkRouteRemaps::removeValueCurve (int slot, int target)
{
    if (! isValidRoute (slot, target))
        return;
    const int old = valueRemapIndex[slot][target];
    if (old < 0)
        return;
    valueRemapIndex[slot][target] = -1;
    valueRemapPool[(size_t) old].inUse = false;
    valueRemapPool[(size_t) old].text = {};
}

void FenkRouteRemaps::recountTimeRemaps() noexcept
{
    int count = 0;
    for (const auto& row : timeRemapIndex)
        for (const auto& index : row)
            count += index.load (std::memory_order_relaxed) >= 0 ? 1 : 0;
    timeRemapCount.store (count, std::memory_order_release);
}

void FenkRouteRemaps::releaseTimeRecord (int slot, int target)
{
    if (! isValidRoute (slot, target))
        return;
    livePhase[slot][target] = 0.0f;
    const int old = timeRemapIndex[slot][target].load (std::memory_order_relaxed);
    if (old < 0)
        return;
    timeRemapIndex[slot][target].store (-1, std::memory_order_release);
    timeRemapPool[(size_t) old].inUse = false;
    recountTimeRemaps();
}

bool FenkRouteRemaps::setTimeRemap (int slot, int target, const fenkremaptime::Cfg& cfg)
{
    if (! isValidRoute (slot, target))
        return false;

    const auto settings = fenkremaptime::normaliseCfg (cfg);
    routeTimeRemaps[slot][target] = settings;
    if (! settings.timeOn)
    {
        releaseTimeRecord (slot, target);
        return true;
    }

    float table[curvePoints];
    if (! renderCurve (settings.curveText, table))
        renderCurve (flatTimeCurveText(), table);

    const int k = findFree (timeRemapPool, timeRemapCursor);
    if (k < 0)
        return false;

    auto& record = timeRemapPool[(size_t) k];
    std::copy (std::begin (table), std::end (table), record.table);
    record.syncBeats = (double) std::max (settings.syncNum, 1) / (double) std::max (settings.syncDen, 1) * 4.0;
    record.periodSeconds = juce::jlimit (0.05, 60.0, (double) settings.rate);
    record.sync = settings.syncOn != 0;
    record.restart = settings.retrig;
    record.restartFromNewestNote = settings.retrig && settings.firstKey;
    record.combineWithValueCurve = settings.both;
    record.sourceSlot = settings.timeSourceSlot();
    record.followsOwnValue = record.sourceSlot == slot;
    record.inUse = true;

    const int old = timeRemapIndex[slot][target].load (std::memory_order_relaxed);
    if (old < 0)
    {
        // A route that starts a time remap starts at the curve's beginning.
        timeValue[slot][target] = juce::jlimit (0.0f, 1.0f, evalCurveTable (record.table, 0.0f));
        timeRemapIndex[slot][target].store ((int16_t) k, std::memory_order_release);
    }
    else
    {
        timeRemapIndex[slot][target].store ((int16_t) k, std::memory_order_release);
        timeRemapPool[(size_t) old].inUse = false;
    }
    recountTimeRemaps();
    return true;
}

void FenkRouteRemaps::reset (int slot, int target)
{
    if (! isValidRoute (slot, target))
        return;
    removeValueCurve (slot, target);
    routeTimeRemaps[slot][target] = fenkremaptime::Cfg();
    releaseTimeRecord (slot, target);
}

void FenkRouteRemaps::resetAll()
{
    for (int s = 0; s < numSlots; ++s)
        for (int t = 0; t < numTargets; ++t)
            reset (s, t);
}

void FenkRouteRemaps::clearTarget (int target)
{
    if (target < 0 || target >= numTargets)
        return;
    for (int s = 0; s < numSlots; ++s)
        reset (s, target);
}

bool FenkRouteRemaps::hasRecord (int slot, int target) const
{
    if (! isValidRoute (slot, target))
        return false;
    const auto& cfg = routeTimeRemaps[slot][target];
    return valueRemapIndex[slot][target] >= 0 || cfg.timeOn || cfg.curveText.isNotEmpty();
}

juce::String FenkRouteRemaps::valueCurveText (int slot, int target) const
{
    if (! isValidRoute (slot, target))
        return {};
    const int k = valueRemapIndex[slot][target];
    return k >= 0 ? valueRemapPool[(size_t) k].text : juce::String();
}

const fenkremaptime::Cfg& FenkRouteRemaps::timeSettings (int slot, int target) const
{
    static const fenkremaptime::Cfg none;
    return isValidRoute (slot, target) ? routeTimeRemaps[slot][target] : none;
}

int FenkRouteRemaps::valueCurvesInUse() const noexcept
{
    int count = 0;
    for (const auto& entry : valueRemapPool)
        count += entry.inUse ? 1 : 0;
    return count;
}

juce::ValueTree FenkRouteRemaps::writeRecord (int slot, int target, juce::UndoManager* undoManager) const
{
    juce::ValueTree r (recordType);
    r.setProperty (slotKey, slot, undoManager);
    r.setProperty (targetKey, modTargetIdAt (target), undoManager);
    r.setProperty (valueKey, valueCurveText (slot, target), undoManager);
    fenkremaptime::writeCfg (timeSettings (slot, target), r, undoManager);
    return r;
}

void FenkRouteRemaps::writeTree (juce::ValueTree& state, juce::UndoManager* undoManager) const
{
    if (! state.isValid())
        return;
    auto child = state.getChildWithName (remapsType);
    if (! child.isValid())
    {
        child = juce::ValueTree (remapsType);
        state.appendChild (child, undoManager);
    }
    child.removeAllChildren (undoManager);
    for (int s = 0; s < numSlots; ++s)
        for (int t = 0; t < numTargets; ++t)
            if (hasRecord (s, t))
                child.appendChild (writeRecord (s, t, undoManager), undoManager);
}

void FenkRouteRemaps::loadTree (const juce::ValueTree& state)
{
    resetAll();
    const auto child = state.getChildWithName (remapsType);
    for (const auto& r : child)
    {
        const int slot = fenktext::readIntProperty (r, slotKey, -1);
        const int target = modTargetIndexOf (r.getProperty (targetKey, juce::String()).toString());
        if (! isValidRoute (slot, target))
            continue;
        setValueCurve (slot, target, r.getProperty (valueKey, juce::String()).toString());
        setTimeRemap (slot, target, fenkremaptime::readCfg (r));
    }
}
