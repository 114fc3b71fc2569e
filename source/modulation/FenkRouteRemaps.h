#pragma once

#include <atomic>

#include "modulation/FenkRemapTime.h"

#include <array>
#include <cstdint>

// The VALUE and TIME remaps of the 12 x 569 routings: two fixed pools of 96
// curves of 512 points each, reached per route through 16-bit index tables
// (-1 none), and each route's time-remap settings as edited and saved.
//
// Thread contract: the message thread is the only writer. The audio thread
// reads the index tables and the pool entries without locks. A new curve is
// written completely into a free entry before the route's index points at
// it; a released entry is only marked free, and the search for a free entry
// starts after the one taken last, so a just-released entry is reused only
// after every other entry has been passed.
struct FenkValueRemapEntry
{
    float table[512] {};  // the curve at x = i / 511
    juce::String text;    // the curve text it was made from
    bool inUse = false;
};

struct FenkTimeRemapEntry
{
    float table[512] {};              // the TIME curve at x = i / 511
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

class FenkRouteRemaps
{
public:
    static constexpr int numSlots = 12;
    static constexpr int numTargets = 569;
    static constexpr int poolSize = 96;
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

    // Pools and tables (the audio thread reads these).
    std::array<FenkValueRemapEntry, poolSize> valueRemapPool;
    int16_t valueRemapIndex[numSlots][numTargets];
    int32_t valueRemapCursor = 0;

    std::array<FenkTimeRemapEntry, poolSize> timeRemapPool;
    // Written by the message thread with release after the record is filled,
    // read by the audio thread with acquire: a route's index never points at
    // a record the audio thread could see half written.
    std::atomic<int16_t> timeRemapIndex[numSlots][numTargets];
    fenkremaptime::Cfg routeTimeRemaps[numSlots][numTargets];
    int32_t timeRemapCursor = 0;
    std::atomic<int32_t> timeRemapCount { 0 };
    float timeValue[numSlots][numTargets] {};   // current TIME factor (audio thread)
    float livePhase[numSlots][numTargets] {};   // phase + 1 of the TIME remap, 0 none (audio thread)

private:
    template <typename Pool>
    static int findFree (const Pool& pool, int32_t& cursor) noexcept;
    void recountTimeRemaps() noexcept;

    JUCE_DECLARE_NON_COPYABLE (FenkRouteRemaps)
};
