#include "library/FenkNoteCapture.h"

#include <algorithm>

std::vector<FenkNoteCapture::Event> FenkNoteCapture::snapshot (const FenkNoteCapture& ring)
{
    std::vector<Event> copy;
    copy.reserve (capacity);

    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto before = ring.changeCounter.load (std::memory_order_acquire);
        if ((before & 1u) != 0)
            continue;

        const int index = std::clamp ((int) ring.writeIndex.load (std::memory_order_relaxed), 0, capacity - 1);
        const int n = std::clamp ((int) ring.count.load (std::memory_order_relaxed), 0, capacity);

        copy.clear();
        for (int j = 0; j < n; ++j)
        {
            const auto& slot = ring.slots[(std::size_t) (((index - n + j) % capacity + capacity) % capacity)];
            Event e;
            e.note = slot.note.load (std::memory_order_relaxed);
            e.velocity = slot.velocity.load (std::memory_order_relaxed);
            e.position = slot.position.load (std::memory_order_relaxed);
            e.kind = slot.kind.load (std::memory_order_relaxed);
            copy.push_back (e);
        }

        // Keeps the slot loads above before the second counter read.
        std::atomic_thread_fence (std::memory_order_acquire);
        if (ring.changeCounter.load (std::memory_order_relaxed) == before)
            return copy;
    }

    return {};
}
