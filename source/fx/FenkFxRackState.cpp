/*
 * Translates between properties of the state tree and three kinds of compact atomic values: a
 * bypass mask with one bit per effect, an order word with three bits per slot, and small clamped
 * integers. loadFromTree rebuilds all of them from the tree, while setOrder and setBypass change
 * one of them and the tree together. applyTo unpacks the mask and the order word into the rack.
 */
#include "fx/FenkFxRackState.h"
#include "fx/FenkFxRack.h"
#include "state/FenkStateKeys.h"

namespace fenkfx
{
namespace
{
// A bounded integer property: non-numeric and non-finite values read as the
// default, so that a corrupt tree never yields an out-of-range index.
int readInt (const juce::ValueTree& state, const juce::Identifier& key, int fallback)
{
    const auto* v = state.getPropertyPointer (key);
    if (v == nullptr)
        return fallback;
    // The limit comes before the narrowing to int: 4294967296 becomes 1000000, which a later range
    // check rejects, where a plain cast could wrap it to a valid 0.
    if (v->isInt() || v->isInt64() || v->isBool())
        return (int) juce::jlimit<juce::int64> (-1000000, 1000000, (juce::int64) *v);
    const double d = v->isDouble() ? (double) *v : v->toString().getDoubleValue();
    if (! std::isfinite (d))
        return fallback;
    if (! v->isDouble() && v->toString().trim().isEmpty())
        return fallback;
    // Limited first because casting an out-of-range double to int is undefined; fractions are cut
    // toward zero, so 2.9 reads as 2.
    return (int) juce::jlimit (-1.0e6, 1.0e6, d);
}

bool readBool (const juce::ValueTree& state, const juce::Identifier& key, bool fallback)
{
    const auto* v = state.getPropertyPointer (key);
    return v == nullptr ? fallback : (bool) *v;
}
} // namespace

// Slot i occupies bits 3i to 3i + 2, so 0, 1, 6, 2, 3, 4, 5 packs to 1455496. One word lets a
// reader get a whole order, never half of an old and half of a new one.
uint32_t FxRackState::packOrder (const std::array<int, 7>& o) noexcept
{
    uint32_t word = 0;
    for (size_t i = 0; i < 7; ++i)
        word |= (uint32_t) (o[i] & 7) << (3 * i);
    return word;
}

std::array<int, 7> FxRackState::unpackOrder (uint32_t word) noexcept
{
    std::array<int, 7> o {};
    for (size_t i = 0; i < 7; ++i)
        o[i] = (int) ((word >> (3 * i)) & 7u);
    return o;
}

void FxRackState::loadFromTree (const juce::ValueTree& state, bool resetInvalidOrder)
{
    uint32_t newMask = 0;
    // A missing key counts as bypassed, so a tree without bypass keys gives the mask 127.
    for (int t = 0; t < 7; ++t)
        if (readBool (state, fxBypassKey (t), true))
            newMask |= 1u << t;
    mask.store (newMask);
    masterBypass.store (readBool (state, "fxMasterBypass", false));

    for (size_t j = 0; j < syncedTypes.size(); ++j)
    {
        syncSet[j].store (juce::jlimit (0, 2, readInt (state, fxSyncMultSetKey (syncedTypes[j]), 0)));
        syncSwitch[j].store (juce::jlimit (0, 4, readInt (state, fxSyncMultSwitchKey (syncedTypes[j]), 0)));
    }

    std::array<int, 7> newOrder {};
    size_t count = 0;
    bool used[7] = {};
    bool valid = true;
    // Slot 6 alone decides the format. Without it values may only reach 5, since 6 is inserted
    // below; a missing slot reads as its own index, so a tree with no order keys yields the
    // default order.
    const bool sevenSlots = state.hasProperty (fxOrderSlotKey (6));
    const int slots = sevenSlots ? 7 : 6;
    const int maxValue = sevenSlots ? 6 : 5;

    for (int i = 0; i < slots && valid; ++i)
    {
        const int v = readInt (state, fxOrderSlotKey (i), i);
        if (v < 0 || v > maxValue || used[v])
        {
            valid = false;
            break;
        }
        used[v] = true;
        newOrder[count++] = v;
        if (! sevenSlots && v == 1)
            newOrder[count++] = 6; // REZN8R came after GRIND
    }

    if (valid && count == 7)
        order.store (packOrder (newOrder));
    else if (resetInvalidOrder)
        order.store (defaultOrderWord);
}

void FxRackState::setOrder (juce::ValueTree& state, const std::array<int, 7>& newOrder, juce::UndoManager* undo)
{
    // The tree is written before the check, one slot at a time, so a listener can meet a
    // half-written order with duplicates in it.
    if (state.isValid())
        for (int i = 0; i < 7; ++i)
            state.setProperty (fxOrderSlotKey (i), newOrder[(size_t) i], undo);

    bool used[7] = {};
    for (const int v : newOrder)
    {
        if (v < 0 || v > 6 || used[v])
            return;
        used[v] = true;
    }
    order.store (packOrder (newOrder));
}

void FxRackState::setBypass (juce::ValueTree& state, int type, bool bypassed, juce::UndoManager* undo)
{
    if (type < 0 || type > 6)
        return;
    // The atomic read-modify-write leaves the other six bits alone: clearing type 2 turns 127 into
    // 123. An invalid tree still gets its flag changed here.
    if (bypassed)
        mask.fetch_or (1u << type);
    else
        mask.fetch_and (~(1u << type));
    if (state.isValid())
        state.setProperty (fxBypassKey (type), bypassed, undo);
}

void FxRackState::clearOrderProperties (juce::ValueTree& state)
{
    if (! state.isValid())
        return;
    for (int i = 0; i < 6; ++i)
    {
        const auto key = fxOrderSlotKey (i);
        const auto* existing = state.getPropertyPointer (key);
        // A slot holding its own index can stay, because loadFromTree reads a missing slot as the
        // same value.
        const bool holdsOwnIndex = existing != nullptr && *existing == juce::var (i);
        if (! holdsOwnIndex)
            state.removeProperty (key, nullptr);
    }
    state.removeProperty (fxOrderSlotKey (6), nullptr);
}

bool FxRackState::applyTo (FxRack& rack) const noexcept
{
    // Each word is loaded once, so the seven flags, and likewise the seven slots, come from a
    // single store.
    const uint32_t m = mask.load (std::memory_order_relaxed);
    const uint32_t word = order.load (std::memory_order_relaxed);
    for (int t = 0; t < 7; ++t)
    {
        rack.setBypassed (t, (m >> t) & 1u);
        rack.setOrderSlot (t, (int) ((word >> (3 * t)) & 7u));
    }
    return masterBypass.load (std::memory_order_relaxed);
}

bool FxRackState::isRackStateKey (const juce::Identifier& property) noexcept
{
    const auto name = property.toString();
    for (const char* prefix : { "fxBypass", "fxMasterBypass", "fxOrderSlot", "fxSyncMultSet", "fxSyncMultSwitch" })
        if (name.startsWith (prefix))
            return true;
    return false;
}
} // namespace fenkfx
