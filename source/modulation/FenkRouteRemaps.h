#pragma once

#include <atomic>

#include "fx/FenkZeroedLine.h"
#include "modulation/FenkHeapArray.h"
#include "modulation/FenkRemapTime.h"

#include <array>
#include <cstdint>
#include <map>

// The VALUE and TIME remaps of the 12 x 569 routings: two pools of curves
// of 512 points each, reached per route through 16-bit index tables (-1
// none), and each route's time-remap settings as edited and saved.
//
// Thread contract: the message thread is the only writer; it edits its own
// index tables and hands a whole copy of them to the audio thread with
// publish(). The audio thread takes the newest copy at the start of a block
// (beginBlock) and reads that one until endBlock, so a block sees the remaps
// either before or after an edit (or a whole restore), never a mix. There
// are two copies: the writer fills the one the audio thread does not hold;
// when the audio thread still holds it (a block in progress) the hand-over
// waits for the next publish() or retryPublish(). A pool entry is written
// only while neither the writer's tables, the published copy nor the copy
// the audio thread holds points at it, so that the old and the new remaps
// coexist: the pools hold twice the 96 curves one state may use.
//
// An entry's curve points into a store of fresh zero pages that the system
// commits only where a curve is written (the message thread, when the entry
// is taken), so the 384 curves an instance could hold cost memory only as
// far as they are used.
struct FenkValueRemapEntry
{
    float* table = nullptr; // 512 points: the curve at x = i / 511
    juce::String text;    // the curve text it was made from
    bool inUse = false;
};

struct FenkTimeRemapEntry
{
    float* table = nullptr;           // 512 points: the TIME curve at x = i / 511
    double syncBeats = 4.0;           // cycle length in beats when synced
    double periodSeconds = 2.0;       // cycle length in seconds otherwise
    bool sync = true;
    bool restart = false;
    bool restartFromNewestNote = false;
    bool combineWithValueCurve = false;
    int32_t sourceSlot = -1;          // 0..11: the slot whose value drives the position
    bool followsOwnValue = false;     // sourceSlot is the route's own slot
    bool inUse = false;
};

// Which pool entry each route uses (-1 none), as one copy handed to the
// audio thread, and how many routes have a time record.
struct FenkRemapIndexTables
{
    int16_t value[12][569];
    int16_t time[12][569];
    int32_t timeCount = 0;
};

class FenkRouteRemaps
{
public:
    static constexpr int numSlots = 12;
    static constexpr int numTargets = 569;
    // The curves one state may use of each kind, and the entries the pools
    // have for them (the state the audio thread still reads and the new one).
    static constexpr int poolSize = 96;
    static constexpr int poolCapacity = 2 * poolSize;
    static constexpr int curvePoints = 512;

    FenkRouteRemaps();

    static bool isValidRoute (int slot, int target) noexcept
    {
        return slot >= 0 && slot < numSlots && target >= 0 && target < numTargets;
    }

    // Sets the route's VALUE curve from its text; an empty or malformed text
    // removes it. With all 96 entries in use nothing changes (the route keeps
    // its old curve) and false is returned.
    bool setValueCurve (int slot, int target, const juce::String& curveText);
    void removeValueCurve (int slot, int target);

    // Stores the normalised settings and (re)builds the route's time record;
    // an inactive Cfg releases it. With all 96 records in use the settings are
    // stored but the route keeps the record it had; false then.
    bool setTimeRemap (int slot, int target, const fenkremaptime::Cfg& cfg);
    // Releases the route's time record without touching its settings.
    void releaseTimeRecord (int slot, int target);

    // No VALUE curve, default settings, no time record.
    void reset (int slot, int target);
    void resetAll();
    // reset() for every slot of one target.
    void clearTarget (int target);

    // The route is written to "modRemaps": it has a VALUE curve, TIME on, or a TIME curve text.
    bool hasRecord (int slot, int target) const;
    juce::String valueCurveText (int slot, int target) const;
    const fenkremaptime::Cfg& timeSettings (int slot, int target) const;

    // One "r" child of "modRemaps" for the route.
    juce::ValueTree writeRecord (int slot, int target, juce::UndoManager* undoManager) const;
    // Rewrites the child "modRemaps" of the tree (created when missing).
    void writeTree (juce::ValueTree& state, juce::UndoManager* undoManager) const;
    // Resets every route, then reads the child "modRemaps" of the tree (if any):
    // entries with a slot outside 0..11 or an unknown target ID are skipped.
    void loadTree (const juce::ValueTree& state);

    int valueCurvesInUse() const noexcept;

    // Message thread: hands the current index tables to the audio thread
    // (every edit above does so itself; loadTree and resetAll once at their
    // end). False when the audio thread still held the copy to be written:
    // then the hand-over is pending until the next publish or retryPublish.
    bool publish() noexcept;
    // Message thread, from a timer: a pending hand-over, if any.
    void retryPublish() noexcept;
    bool isPublishPending() const noexcept { return publishPending; }

    // Audio thread: takes the newest published tables for this block (a
    // route that starts a time remap starts at the curve's beginning; one
    // without shows no playhead), and lets them go at the end of the block.
    void beginBlock() noexcept;
    void endBlock() noexcept;
    // Audio thread: the tables taken by the latest beginBlock.
    const FenkRemapIndexTables& live() const noexcept { return indexCopies[(size_t) liveCopy]; }

    // Pools (the audio thread reads the entries its tables point at).
    FenkHeapArray<FenkValueRemapEntry, poolCapacity> valueRemapPool;
    FenkHeapArray<FenkTimeRemapEntry, poolCapacity> timeRemapPool;

    // The writer's tables (message thread only; the editor reads them).
    int16_t valueRemapIndex[numSlots][numTargets];
    int16_t timeRemapIndex[numSlots][numTargets];
    int32_t timeRemapCount = 0;
    int32_t valueRemapCursor = 0;
    int32_t timeRemapCursor = 0;

    float timeValue[numSlots][numTargets] {};   // current TIME factor (audio thread)
    // Phase + 1 of the TIME remap, 0 none: written by the audio thread, read
    // by the editor's playheads.
    std::atomic<float> livePhase[numSlots][numTargets] {};

private:
    // An entry no table the audio thread may read points at, and the
    // writer's tables neither; -1 when the state has its 96 or none is free.
    template <typename Pool>
    int findFree (const Pool& pool, int32_t& cursor, bool time) noexcept;
    bool referencedByAudio (int entry, bool time) const noexcept;
    void recountTimeRemaps() noexcept;
    void releaseTimeRecordUnpublished (int slot, int target);
    void resetUnpublished (int slot, int target);
    bool setValueCurveUnpublished (int slot, int target, const juce::String& curveText);
    bool setTimeRemapUnpublished (int slot, int target, const fenkremaptime::Cfg& cfg);

    // Each route's time-remap settings as edited and saved (message thread
    // only), by slot * numTargets + target: a route at the defaults has no
    // entry, so the 6,828 routes cost nothing until edited.
    std::map<int, fenkremaptime::Cfg> routeTimeRemaps;

    // The entries' curves, poolCapacity x curvePoints floats each, all zero
    // until written.
    fenkfx::ZeroedLine valueCurveStore, timeCurveStore;

    std::array<FenkRemapIndexTables, 2> indexCopies;
    std::atomic<int32_t> publishedCopy { 0 };
    std::atomic<int32_t> audioHeldCopy { -1 };   // the copy a block in progress reads, -1 none
    bool publishPending = false;                 // message thread
    // Audio thread only.
    int32_t liveCopy = 0;
    int32_t seenPublishCount = -1;
    std::atomic<int32_t> publishCount { 0 };
    int16_t audioTimeSeen[numSlots][numTargets];

    JUCE_DECLARE_NON_COPYABLE (FenkRouteRemaps)
};
