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

        // Acquire loads: one that reads a store of a newer entry also makes
        // the writer's odd counter visible to the second counter read, and
        // none of them can move after it.
        const int index = std::clamp ((int) ring.writeIndex.load (std::memory_order_acquire), 0, capacity - 1);
        const int n = std::clamp ((int) ring.count.load (std::memory_order_acquire), 0, capacity);

        copy.clear();
        for (int j = 0; j < n; ++j)
        {
            const auto& slot = ring.slots[(std::size_t) (((index - n + j) % capacity + capacity) % capacity)];
            Event e;
            e.note = slot.note.load (std::memory_order_acquire);
            e.velocity = slot.velocity.load (std::memory_order_acquire);
            e.position = slot.position.load (std::memory_order_acquire);
            e.kind = slot.kind.load (std::memory_order_acquire);
            copy.push_back (e);
        }

        if (ring.changeCounter.load (std::memory_order_relaxed) == before)
            return copy;
    }

    return {};
}
