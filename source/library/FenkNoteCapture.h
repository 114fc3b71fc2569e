#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// The processor's log of the last 256 note events, from which the save dialog
// captures an audition pattern.
//
// Thread contract: exactly one writer, the audio callback, calls record()
// (lock-free, no allocation, no system call). Any number of readers on other
// threads call snapshot(), which never blocks the writer. The ring is a
// sequence lock: the change counter is odd while an entry is being written;
// a reader accepts its copy only when the counter was even and unchanged
// across the copy. Every field is an atomic so that a torn copy is a retry,
// never undefined behaviour.
class FenkNoteCapture
{
public:
    static constexpr int capacity = 256;

    // One logged event. kind is 1 for a note-on and 0 for a note-off.
    struct Event
    {
        std::int32_t note = 0;
        std::int32_t velocity = 0;   // 0..127; 0 for a note-off
        std::int64_t position = 0;   // absolute sample position (the processor's running counter)
        std::int64_t kind = 0;

        bool isNoteOn() const noexcept { return kind == 1; }
    };

    // Audio thread only. A note-on with velocity 0 is a note-off; the caller
    // passes positions already clamped into the block.
    void record (int note, int velocity, std::int64_t position, bool isNoteOn) noexcept
    {
        const auto start = changeCounter.load (std::memory_order_relaxed);
        changeCounter.store (start + 1, std::memory_order_relaxed);

        // Release stores (plain moves on x86): a reader whose acquire load
        // sees any of them also sees the odd counter stored above, without a
        // fence, which ThreadSanitizer could not follow.
        const auto index = writeIndex.load (std::memory_order_relaxed);
        auto& slot = slots[(std::size_t) index];
        slot.note.store (note, std::memory_order_release);
        slot.velocity.store (isNoteOn ? velocity : 0, std::memory_order_release);
        slot.position.store (position, std::memory_order_release);
        slot.kind.store (isNoteOn ? 1 : 0, std::memory_order_release);
        writeIndex.store ((index + 1) % capacity, std::memory_order_release);
        const auto n = count.load (std::memory_order_relaxed);
        if (n < capacity)
            count.store (n + 1, std::memory_order_release);

        // Publishes the entry: a reader that sees this value sees all of it.
        changeCounter.store (start + 2, std::memory_order_release);
    }

    // The valid events, oldest first. Up to 8 attempts; an empty list when the
    // writer was busy during every one of them. Any thread but the writer's.
    static std::vector<Event> snapshot (const FenkNoteCapture& ring);

    // The header as last published (for tests and displays).
    int validCount() const noexcept { return count.load (std::memory_order_acquire); }
    std::uint32_t changes() const noexcept { return changeCounter.load (std::memory_order_acquire); }

private:
    struct Slot
    {
        std::atomic<std::int32_t> note { 0 };
        std::atomic<std::int32_t> velocity { 0 };
        std::atomic<std::int64_t> position { 0 };
        std::atomic<std::int64_t> kind { 0 };
    };

    std::array<Slot, capacity> slots;
    std::atomic<std::int32_t> writeIndex { 0 };
    std::atomic<std::int32_t> count { 0 };
    std::atomic<std::uint32_t> changeCounter { 0 };
};
