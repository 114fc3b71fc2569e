/*
 * Changes the curves of modulation routes on the message thread while an audio block may still be
 * reading the old ones. An edit renders its text into a local table, copies that into a pool entry
 * taken from findFree, points the writer's index at it and releases the old entry without touching
 * its curve; publish then hands the index tables over. The Unpublished variants leave out the
 * hand-over, so loadTree and the bulk resets can make many edits and publish once. beginBlock and
 * endBlock bracket a block's reading, and both publish and findFree check the copy held between
 * them.
 */
#include "modulation/FenkRouteRemaps.h"

#include "modulation/FenkMsegModel.h"
#include "modulation/FenkResponseCurve.h"
#include "modulation/FenkTextNumbers.h"
#include "state/FenkModTargetTable.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
// These names are used for both writing and reading, so changing one makes loadTree miss that data
// in states already saved.
const juce::Identifier remapsType ("modRemaps"), recordType ("r"), slotKey ("lfo"), targetKey ("tgt"), valueKey ("m");

// Samples a curve text at 512 points; false for an empty or malformed text.
bool renderCurve (const juce::String& text, float* out)
{
    return text.isNotEmpty() && renderMsegText (text, out, FenkRouteRemaps::curvePoints);
}
} // namespace

FenkRouteRemaps::FenkRouteRemaps()
{
    valueCurveStore.assign ((size_t) poolCapacity * curvePoints);
    timeCurveStore.assign ((size_t) poolCapacity * curvePoints);
    for (int k = 0; k < poolCapacity; ++k)
    {
        // Entry k owns the 512 floats from k * 512 (entry 3 starts at 1536) for the life of the
        // object, so the stores must not be reallocated after this.
        valueRemapPool[(size_t) k].table = valueCurveStore.data() + (size_t) k * curvePoints;
        timeRemapPool[(size_t) k].table = timeCurveStore.data() + (size_t) k * curvePoints;
    }
    // The index arrays have no initialiser of their own, and 0 would be a valid pool entry, so
    // each must be set to -1 before the first edit or block.
    for (auto& row : valueRemapIndex)
        std::fill (std::begin (row), std::end (row), (int16_t) -1);
    for (auto& row : timeRemapIndex)
        std::fill (std::begin (row), std::end (row), (int16_t) -1);
    for (auto& row : audioTimeSeen)
        std::fill (std::begin (row), std::end (row), (int16_t) -1);
    for (auto& copy : indexCopies)
    {
        for (auto& row : copy.value)
            std::fill (std::begin (row), std::end (row), (int16_t) -1);
        for (auto& row : copy.time)
            std::fill (std::begin (row), std::end (row), (int16_t) -1);
        copy.timeCount = 0;
    }
}

//==============================================================================
// The hand-over of the index tables

bool FenkRouteRemaps::publish() noexcept
{
    // Only this thread stores publishedCopy, so a relaxed load is enough here; the value
    // alternates between 0 and 1.
    const int32_t next = 1 - publishedCopy.load (std::memory_order_relaxed);
    // A block that took this copy before the last hand-over still reads it.
    if (audioHeldCopy.load (std::memory_order_seq_cst) == next)
    {
        // Nothing is lost by returning here: the writer's tables keep the edit, and the next
        // successful publish copies them whole, with whatever was edited in between.
        publishPending = true;
        return false;
    }
    auto& copy = indexCopies[(size_t) next];
    std::memcpy (copy.value, valueRemapIndex, sizeof (copy.value));
    std::memcpy (copy.time, timeRemapIndex, sizeof (copy.time));
    copy.timeCount = timeRemapCount;
    // Stored only after the copy is filled, since a block may take it from this moment on.
    publishedCopy.store (next, std::memory_order_seq_cst);
    publishCount.fetch_add (1, std::memory_order_release);
    publishPending = false;
    return true;
}

void FenkRouteRemaps::retryPublish() noexcept
{
    if (publishPending)
        publish();
}

void FenkRouteRemaps::beginBlock() noexcept
{
    // Announce the copy, then check that it is still the published one: a
    // writer that read the announcement before it was made has published
    // since, and the check sees its new copy.
    int32_t copy = publishedCopy.load (std::memory_order_seq_cst);
    for (;;)
    {
        audioHeldCopy.store (copy, std::memory_order_seq_cst);
        const int32_t now = publishedCopy.load (std::memory_order_seq_cst);
        if (now == copy)
            break;
        copy = now;
    }
    liveCopy = copy;

    const int32_t count = publishCount.load (std::memory_order_acquire);
    // The scan over all 6,828 routes runs only after a hand-over; in other blocks the cost is a
    // few atomic operations.
    if (count == seenPublishCount)
        return;
    seenPublishCount = count;
    const auto& tables = indexCopies[(size_t) copy];
    for (int s = 0; s < numSlots; ++s)
        for (int t = 0; t < numTargets; ++t)
        {
            const int16_t k = tables.time[s][t];
            if (k < 0 || k >= poolCapacity)
            {
                // The phase is cleared only when a route loses its time remap, which takes its
                // playhead off the editor.
                if (audioTimeSeen[s][t] >= 0)
                    livePhase[s][t].store (0.0f, std::memory_order_relaxed);
            }
            else if (audioTimeSeen[s][t] < 0)
            {
                // A route that starts a time remap starts at the curve's beginning.
                timeValue[s][t] = juce::jlimit (0.0f, 1.0f, evalCurveTable (timeRemapPool[(size_t) k].table, 0.0f));
            }
            // Only the sign of the remembered index is tested above: a route that moves from entry
            // 5 to entry 7 because its curve was edited keeps its current timeValue, while one
            // that goes from -1 to 7 starts afresh.
            audioTimeSeen[s][t] = k;
        }
}

void FenkRouteRemaps::endBlock() noexcept
{
    // Without this the copy would stay marked as held after the block, and a later publish that
    // needs it would be left pending.
    audioHeldCopy.store (-1, std::memory_order_seq_cst);
}

// The writer's own tables are not searched, because findFree covers them with the inUse flag. What
// this finds are entries already released by an edit that a block can still reach.
bool FenkRouteRemaps::referencedByAudio (int entry, bool time) const noexcept
{
    const auto refers = [entry, time] (const FenkRemapIndexTables& tables)
    {
        const auto& rows = time ? tables.time : tables.value;
        for (const auto& row : rows)
            for (const int16_t k : row)
                if (k == entry)
                    return true;
        return false;
    };
    const int32_t published = publishedCopy.load (std::memory_order_relaxed);
    if (refers (indexCopies[(size_t) published]))
        return true;
    const int32_t held = audioHeldCopy.load (std::memory_order_seq_cst);
    return held >= 0 && held != published && refers (indexCopies[(size_t) held]);
}

// The flags of a state count at most 96 entries in use, while the pool has 192. After a full state
// is reset, its 96 entries may still be published, and the other 96 can take the new state's
// curves.
template <typename Pool>
int FenkRouteRemaps::findFree (const Pool& pool, int32_t& cursor, bool time) noexcept
{
    int used = 0;
    for (const auto& entry : pool)
        used += entry.inUse ? 1 : 0;
    // A replacement takes its new entry before the old one is released, so with 96 in use even a
    // route that already has a curve is refused.
    if (used >= poolSize)
        return -1;
    for (int attempt = 0;; ++attempt)
    {
        for (int i = 0; i < poolCapacity; ++i)
        {
            const int k = (int) ((cursor + i) % poolCapacity);
            if (! pool[(size_t) k].inUse && ! referencedByAudio (k, time))
            {
                // The search resumes behind the last entry handed out (after 191 comes 0), so a
                // released entry is not the first to be overwritten.
                cursor = (k + 1) % poolCapacity;
                return k;
            }
        }
        // Only when a block still reads the tables from before the last
        // hand-over (two full states in quick succession) can all entries be
        // taken: that block ends within milliseconds.
        const int32_t held = audioHeldCopy.load (std::memory_order_seq_cst);
        // Waiting helps only while a block holds a copy other than the published one. The
        // published copy itself cannot change during the wait, as this same thread would have to
        // publish. The limit is 200 sleeps of 1 ms, so this call can block the message thread for
        // that long or somewhat more.
        if (held < 0 || held == publishedCopy.load (std::memory_order_relaxed) || attempt >= 200)
            return -1;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

//==============================================================================
// Edits

bool FenkRouteRemaps::setValueCurve (int slot, int target, const juce::String& curveText)
{
    // The hand-over runs even when the edit was refused, which also delivers one still pending.
    const bool done = setValueCurveUnpublished (slot, target, curveText);
    publish();
    return done;
}

bool FenkRouteRemaps::setValueCurveUnpublished (int slot, int target, const juce::String& curveText)
{
    if (! isValidRoute (slot, target))
        return false;

    // Rendered locally first, so that a text that fails to render takes no pool entry.
    float table[curvePoints];
    if (! renderCurve (curveText, table))
    {
        const int old = valueRemapIndex[slot][target];
        if (old >= 0)
        {
            // The route is cut from the entry in the writer's tables only. The curve's points
            // stay, since a block may go on reading them through its own copy.
            valueRemapIndex[slot][target] = -1;
            valueRemapPool[(size_t) old].inUse = false;
            valueRemapPool[(size_t) old].text = {};
        }
        return true;
    }

    const int k = findFree (valueRemapPool, valueRemapCursor, false);
    if (k < 0)
        return false;

    auto& entry = valueRemapPool[(size_t) k];
    std::copy (std::begin (table), std::end (table), entry.table);
    entry.text = curveText;
    entry.inUse = true;

    // The index changes only after the entry is complete, and the old one is released last; its
    // points stay readable until findFree sees no audio copy pointing at it.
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
    // A route without a curve returns early, which saves copying both index tables.
    if (! isValidRoute (slot, target) || valueRemapIndex[slot][target] < 0)
        return;
    setValueCurveUnpublished (slot, target, {});
    publish();
}

void FenkRouteRemaps::recountTimeRemaps() noexcept
{
    int count = 0;
    for (const auto& row : timeRemapIndex)
        for (const int16_t index : row)
            count += index >= 0 ? 1 : 0;
    // The count goes to the audio thread as timeCount, so each change to timeRemapIndex must be
    // followed by a recount before publishing.
    timeRemapCount = count;
}

void FenkRouteRemaps::releaseTimeRecord (int slot, int target)
{
    releaseTimeRecordUnpublished (slot, target);
    publish();
}

void FenkRouteRemaps::releaseTimeRecordUnpublished (int slot, int target)
{
    if (! isValidRoute (slot, target))
        return;
    const int old = timeRemapIndex[slot][target];
    if (old < 0)
        return;
    timeRemapIndex[slot][target] = -1;
    // Only the flag changes; the record's curve and timing fields stay as they are for a block
    // still using them.
    timeRemapPool[(size_t) old].inUse = false;
    recountTimeRemaps();
}

bool FenkRouteRemaps::setTimeRemap (int slot, int target, const fenkremaptime::Cfg& cfg)
{
    const bool done = setTimeRemapUnpublished (slot, target, cfg);
    publish();
    return done;
}

bool FenkRouteRemaps::setTimeRemapUnpublished (int slot, int target, const fenkremaptime::Cfg& cfg)
{
    if (! isValidRoute (slot, target))
        return false;

    // Held as a value, so cfg may be a reference obtained from timeSettings for this same route,
    // whose map entry is erased or overwritten below.
    const auto settings = fenkremaptime::normaliseCfg (cfg);
    if (settings == fenkremaptime::Cfg())
        routeTimeRemaps.erase (slot * numTargets + target);
    else
        routeTimeRemaps[slot * numTargets + target] = settings;
    // With TIME off the record goes but the settings above stay, so switching it on again finds
    // the curve text and timing.
    if (! settings.timeOn)
    {
        releaseTimeRecordUnpublished (slot, target);
        return true;
    }

    float table[curvePoints];
    // TIME can be on without a usable curve text; the flat curve then fills the table, which is
    // otherwise uninitialised.
    if (! renderCurve (settings.curveText, table))
        renderCurve (flatTimeCurveText(), table);

    const int k = findFree (timeRemapPool, timeRemapCursor, true);
    if (k < 0)
        return false;

    auto& record = timeRemapPool[(size_t) k];
    std::copy (std::begin (table), std::end (table), record.table);
    // The fraction is in whole notes of 4 beats: 3/8 gives 1.5 beats. A numerator or denominator
    // below 1 counts as 1, which rules out a division by zero.
    record.syncBeats = (double) std::max (settings.syncNum, 1) / (double) std::max (settings.syncDen, 1) * 4.0;
    record.periodSeconds = juce::jlimit (0.05, 60.0, (double) settings.rate);
    record.sync = settings.syncOn != 0;
    record.restart = settings.retrig;
    // The newest-note option has an effect only together with retrig.
    record.restartFromNewestNote = settings.retrig && settings.firstKey;
    record.combineWithValueCurve = settings.both;
    record.sourceSlot = settings.timeSourceSlot();
    record.followsOwnValue = record.sourceSlot == slot;
    record.inUse = true;

    const int old = timeRemapIndex[slot][target];
    timeRemapIndex[slot][target] = (int16_t) k;
    if (old >= 0)
        timeRemapPool[(size_t) old].inUse = false;
    recountTimeRemaps();
    return true;
}

void FenkRouteRemaps::reset (int slot, int target)
{
    // Both kinds of curve go in one hand-over, so no block sees the route half reset.
    resetUnpublished (slot, target);
    publish();
}

void FenkRouteRemaps::resetUnpublished (int slot, int target)
{
    if (! isValidRoute (slot, target))
        return;
    // An empty text fails renderCurve and so takes the removal path, which does nothing for a
    // route without a curve.
    setValueCurveUnpublished (slot, target, {});
    routeTimeRemaps.erase (slot * numTargets + target);
    releaseTimeRecordUnpublished (slot, target);
}

void FenkRouteRemaps::resetAll()
{
    for (int s = 0; s < numSlots; ++s)
        for (int t = 0; t < numTargets; ++t)
            resetUnpublished (s, t);
    publish();
}

void FenkRouteRemaps::clearTarget (int target)
{
    if (target < 0 || target >= numTargets)
        return;
    for (int s = 0; s < numSlots; ++s)
        resetUnpublished (s, target);
    publish();
}

bool FenkRouteRemaps::hasRecord (int slot, int target) const
{
    if (! isValidRoute (slot, target))
        return false;
    const auto& cfg = timeSettings (slot, target);
    // Settings that differ from the defaults only elsewhere, such as in the rate, do not earn a
    // record while TIME is off.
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
    // Static, so the reference returned for a route without stored settings stays valid. A
    // reference into the map lasts only until that route's settings are erased.
    static const fenkremaptime::Cfg none;
    if (! isValidRoute (slot, target))
        return none;
    const auto found = routeTimeRemaps.find (slot * numTargets + target);
    return found != routeTimeRemaps.end() ? found->second : none;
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
    // Saved as an ID, not an index, so a record does not depend on the target's position in the
    // table.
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
    // Old records are dropped first; otherwise routes reset since the last write would come back
    // on loading.
    child.removeAllChildren (undoManager);
    for (int s = 0; s < numSlots; ++s)
        for (int t = 0; t < numTargets; ++t)
            if (hasRecord (s, t))
                child.appendChild (writeRecord (s, t, undoManager), undoManager);
}

void FenkRouteRemaps::loadTree (const juce::ValueTree& state)
{
    // One hand-over at the end: a block sees the old remaps or the new ones.
    for (int s = 0; s < numSlots; ++s)
        for (int t = 0; t < numTargets; ++t)
            resetUnpublished (s, t);
    const auto child = state.getChildWithName (remapsType);
    for (const auto& r : child)
    {
        // A record without a slot reads as -1 and is skipped by the route check.
        const int slot = fenktext::readIntProperty (r, slotKey, -1);
        const int target = modTargetIndexOf (r.getProperty (targetKey, juce::String()).toString());
        if (! isValidRoute (slot, target))
            continue;
        // If a route appears twice, the later record replaces the earlier one, and an empty value
        // text in it removes the curve.
        setValueCurveUnpublished (slot, target, r.getProperty (valueKey, juce::String()).toString());
        setTimeRemapUnpublished (slot, target, fenkremaptime::readCfg (r));
    }
    publish();
}
