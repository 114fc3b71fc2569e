#pragma once

#include "ui/editor/FenkModSlotUI.h"

#include <array>
#include <functional>
#include <memory>

namespace fenkeditormodslot
{
// The twelve MOD slots' control records, each made the first time it is
// asked for. The MOD drawer shows one slot's controls at a time, and making
// every record (113 controls each) was a good part of an editor's opening.
// onMake sets up a record just made; it may ask for the same slot again (the
// record exists by then). Work that keeps controls up to date walks only the
// records made (forEachMade): a record made later is set up as it is made.
// Message thread only.
class ModSlotUIs
{
public:
    static constexpr int count = 12;

    // The slot's record, made (and set up) now if it was not yet. A slot
    // out of 0..11 is clamped.
    ModSlotUI& operator[] (size_t slot);
    // The record when made, else nullptr.
    ModSlotUI* made (int slot) const noexcept;
    int madeCount() const noexcept;

    template <typename Fn>
    void forEachMade (Fn&& fn) const
    {
        for (int s = 0; s < count; ++s)
            if (auto* m = made (s))
                fn (s, *m);
    }

    // Every slot in turn, each made as it is reached.
    class Iterator
    {
    public:
        Iterator (ModSlotUIs& o, int s) noexcept : owner (&o), slot (s) {}
        ModSlotUI& operator*() const { return (*owner)[(size_t) slot]; }
        Iterator& operator++() noexcept { ++slot; return *this; }
        bool operator!= (const Iterator& other) const noexcept { return slot != other.slot; }

    private:
        ModSlotUIs* owner;
        int slot;
    };
    Iterator begin() noexcept { return { *this, 0 }; }
    Iterator end() noexcept { return { *this, count }; }

    std::function<void (int slot)> onMake;

private:
    std::array<std::unique_ptr<ModSlotUI>, count> slots;
};
} // namespace fenkeditormodslot
