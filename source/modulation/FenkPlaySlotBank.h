#pragma once

#include "modulation/FenkPlayData.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The 12 PLAY slots and their hand-over to the audio thread. The message
// thread owns the records; each change publishes an immutable copy of the
// slot's data through an atomic pointer, and superseded copies are freed
// later, on the message thread, by collectRetired.
//
// A copy the audio thread is reading is never freed: the audio thread
// announces the copy it is about to read in a hazard pointer and checks that
// it is still the published one before reading (copyPublished), and
// collectRetired keeps any copy that the hazard names. The audio side takes
// no lock and never waits; the critical section only orders publishSlot
// against collectRetired.
class PlaySlotBank
{
public:
    PlaySlotBank();
    ~PlaySlotBank();

    //==========================================================================
    // Message thread (every slot index is clamped to 0..11).
    const PlaySlotRecord& slot (int index) const noexcept { return slots[(size_t) clampSlot (index)]; }
    PlaySlotRecord& slot (int index) noexcept { return slots[(size_t) clampSlot (index)]; }

    void publishSlot (int index);
    void storeSlot (int index, const PlaySlotData& data, const juce::String& name);
    void clearSlot (int index);
    // Frees every copy that is neither published nor being read.
    void collectRetired();
    // Copies held (published or waiting to be collected).
    int ownedCopyCount() const;

    //==========================================================================
    // Audio thread (and any reader): lock-free.
    bool isPublishedUsed (int index) const noexcept;
    bool hasPublishedCopy (int index) const noexcept;
    // The slot's published copy into out; false (out untouched) when none
    // was published. A single reader at a time (the audio thread).
    bool copyPublished (int index, PlaySlotData& out) const noexcept;

    static int clampSlot (int index) noexcept { return index < 0 ? 0 : (index > 11 ? 11 : index); }

private:
    std::array<PlaySlotRecord, fenkplay::numSlots> slots;
    std::array<std::atomic<const PlaySlotData*>, fenkplay::numSlots> published {};
    std::array<std::atomic<bool>, fenkplay::numSlots> publishedUsed {};
    mutable std::atomic<const PlaySlotData*> hazard { nullptr };

    juce::CriticalSection retiredLock;
    std::vector<std::unique_ptr<PlaySlotData>> retired;

    JUCE_DECLARE_NON_COPYABLE (PlaySlotBank)
};
