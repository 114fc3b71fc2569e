/*
 * Makes a slot's record on its first indexed access and reuses it afterwards; the other two
 * methods look without making any.
 */
#include "ui/editor/FenkModSlotUIs.h"

#include <juce_core/juce_core.h>

namespace fenkeditormodslot
{
ModSlotUI& ModSlotUIs::operator[] (size_t slot)
{
    jassert (slot < (size_t) count);
    // Where jassert is compiled out, slot 15 yields record 11, and so does a negative int
    // converted to size_t.
    const auto index = juce::jmin (slot, (size_t) count - 1);
    auto& record = slots[index];
    if (record == nullptr)
    {
        record = std::make_unique<ModSlotUI>();
        if (onMake)
            onMake ((int) index);
    }
    return *record;
}

ModSlotUI* ModSlotUIs::made (int slot) const noexcept
{
    return slot >= 0 && slot < count ? slots[(size_t) slot].get() : nullptr;
}

int ModSlotUIs::madeCount() const noexcept
{
    int n = 0;
    for (const auto& record : slots)
        n += record != nullptr ? 1 : 0;
    return n;
}
} // namespace fenkeditormodslot
