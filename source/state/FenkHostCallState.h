#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// The host's save and restore from threads of their own
// (source/state/FenkProcessorState.cpp): the save snapshot and when it was
// taken, and the order of queued restores.
struct FenkHostCallState
{
    // Message thread: the change counts (stateChanges, settingsStamp, the
    // patch session's) the snapshot was taken at, and when.
    uint32_t hostSnapshotStateChanges = 0;
    uint64_t hostSnapshotSettings = ~(uint64_t) 0;
    uint32_t hostSnapshotSessionChanges = 0;
    juce::uint32 hostSnapshotMillis = 0;
    // Message thread: a change since the snapshot was taken that it does not
    // hold, how long the last rebuild took, and whether the first has been
    // taken (at the end of construction; changes before it rebuild nothing).
    bool hostSnapshotStale = false;
    double hostSnapshotCostMs = 0.0;
    bool hostSnapshotTaken = false;
    std::mutex hostSnapshotLock;                      // guards the two below
    // The snapshot as the state blob a save gives (empty before the first):
    // kept as bytes, a small fraction of what a copy of the tree holds.
    juce::MemoryBlock hostSnapshot;
    bool hostSnapshotIsQueuedRestore = false;
    // Restores numbered in the order the host called them; the newest one
    // applied on the message thread.
    std::atomic<juce::uint32> restoreTicket { 0 };
    std::atomic<juce::uint32> appliedRestoreTicket { 0 };
    // Cleared by the destructor: a restore still queued then does nothing.
    std::shared_ptr<std::atomic<bool>> hostCallsAlive = std::make_shared<std::atomic<bool>> (true);
};
