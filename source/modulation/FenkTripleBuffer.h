#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// One writer hands whole records to one reader without a lock and without a
// torn read: the writer fills its own buffer and swaps it with the middle
// one, the reader swaps the middle one with its own when a new record is in.
// Neither side ever waits. T is a plain record (copied by assignment).
template <typename T>
class FenkTripleBuffer
{
public:
    FenkTripleBuffer() = default;
    explicit FenkTripleBuffer (const T& initial) { buffers.fill (initial); }

    // Writer side.
    T& writeBuffer() noexcept { return buffers[(size_t) back]; }
    void publish() noexcept
    {
        back = middle.exchange (back | freshBit, std::memory_order_acq_rel) & indexMask;
    }
    void write (const T& value) noexcept
    {
        writeBuffer() = value;
        publish();
    }

    // Reader side: the newest published record (the last one read when
    // nothing new came in). True when it is newer than the previous read.
    bool update() noexcept
    {
        if ((middle.load (std::memory_order_relaxed) & freshBit) == 0)
            return false;
        front = middle.exchange (front, std::memory_order_acq_rel) & indexMask;
        return true;
    }
    const T& read() const noexcept { return buffers[(size_t) front]; }

private:
    static constexpr int32_t freshBit = 4, indexMask = 3;
    std::array<T, 3> buffers {};
    int32_t back = 0, front = 1;
    std::atomic<int32_t> middle { 2 };
};
