#include "modulation/FenkPlaySlotBank.h"

#include <cstring>

PlaySlotBank::PlaySlotBank()
{
    for (auto& p : published)
        p.store (nullptr);
    for (auto& u : publishedUsed)
        u.store (false);
}

PlaySlotBank::~PlaySlotBank() = default;

void PlaySlotBank::publishSlot (int index)
{
    const auto s = (size_t) clampSlot (index);
    auto copy = std::make_unique<PlaySlotData> (slots[s].data);
    const PlaySlotData* raw = copy.get();
    // Published inside the lock: a collector must never see the new copy
    // owned but not yet published. The used flag first: a reader that sees
    // the new copy also sees its flag.
    const juce::ScopedLock sl (retiredLock);
    retired.push_back (std::move (copy));
    publishedUsed[s].store (slots[s].used);
    published[s].store (raw);
}

void PlaySlotBank::storeSlot (int index, const PlaySlotData& data, const juce::String& name)
{
    auto& record = slot (index);
    record.used = true;
    record.name = name;
    record.data = data;
    publishSlot (index);
}

void PlaySlotBank::clearSlot (int index)
{
    slot (index) = PlaySlotRecord();
    publishSlot (index);
}

void PlaySlotBank::collectRetired()
{
    const juce::ScopedLock sl (retiredLock);
    std::vector<std::unique_ptr<PlaySlotData>> kept;
    kept.reserve (retired.size());
    for (auto& copy : retired)
    {
        bool keep = copy.get() == hazard.load();
        for (const auto& p : published)
            keep = keep || p.load() == copy.get();
        if (keep)
            kept.push_back (std::move (copy));
    }
    retired = std::move (kept);   // the rest are freed here
}

int PlaySlotBank::ownedCopyCount() const
{
    const juce::ScopedLock sl (retiredLock);
    return (int) retired.size();
}

bool PlaySlotBank::isPublishedUsed (int index) const noexcept
{
    return publishedUsed[(size_t) clampSlot (index)].load();
}

bool PlaySlotBank::hasPublishedCopy (int index) const noexcept
{
    return published[(size_t) clampSlot (index)].load() != nullptr;
}

bool PlaySlotBank::copyPublished (int index, PlaySlotData& out) const noexcept
{
    const auto& source = published[(size_t) clampSlot (index)];
    // Announce, then confirm: once the hazard names the copy that is still
    // published, a collector that runs later sees the hazard and keeps it.
    // A copy replaced again and again while announcing: give up for now
    // rather than spin (the caller tries again next block).
    const PlaySlotData* p = source.load();
    for (int attempt = 0;; ++attempt)
    {
        if (p == nullptr || attempt == 8)
        {
            hazard.store (nullptr);
            return false;
        }
        hazard.store (p);
        const PlaySlotData* again = source.load();
        if (again == p)
            break;
        p = again;
    }
    std::memcpy (static_cast<void*> (&out), p, sizeof (PlaySlotData));
    hazard.store (nullptr);
    return true;
}
