/*
 * Checks the saved state of the effect rack: slot order, bypass flags, master bypass and sync
 * multipliers. Trees with missing, old or invalid properties are loaded and the resulting state is
 * read back. The setters are checked on both sides, the tree they write and the running state they
 * change. The last test copies a state into a real rack.
 */
#include <gtest/gtest.h>
#include "fx/FenkFxRack.h"
#include "fx/FenkFxRackState.h"
#include "state/FenkStateKeys.h"

using fenkfx::FxRackState;

namespace
{
// The order is packed with three bits per slot, slot 0 lowest. The default 0, 1, 6, 2, 3, 4, 5
// gives 8 + 384 + 1024 + 12288 + 131072 + 1310720 = 1455496.
std::array<int, 7> orderOf (const FxRackState& s) { return FxRackState::unpackOrder (s.orderWord()); }
constexpr std::array<int, 7> defaultOrder { 0, 1, 6, 2, 3, 4, 5 };
} // namespace

TEST (FxRackState, TreeWithoutKeysLoadsDefaults)
{
    FxRackState s;
    // Set away from its default first, so the load has to put it back and not merely leave it
    // alone. 127 below is seven set bits: every effect bypassed.
    s.setMasterBypass (true);
    s.loadFromTree (juce::ValueTree ("FENK"), true);
    EXPECT_EQ (s.bypassMask(), 127u);
    EXPECT_FALSE (s.masterBypassed());
    EXPECT_EQ (s.orderWord(), 1455496u);
    EXPECT_EQ (orderOf (s), defaultOrder);
    for (int j = 0; j < 3; ++j)
    {
        EXPECT_EQ (s.syncMultSet (j), 0);
        EXPECT_EQ (s.syncMultSwitch (j), 0);
    }
}

TEST (FxRackState, OrderMigrationAndValidation)
{
    // The stored slots, whether an invalid order falls back to the default, and the order expected
    // after the load.
    struct Case
    {
        std::vector<juce::var> slots;
        bool resetInvalid;
        std::array<int, 7> expected;
    };
    // Differs from the default, so a kept order and a reset one cannot be confused.
    const std::array<int, 7> running { 5, 4, 3, 2, 1, 0, 6 };
    const Case cases[] = {
        { { 3, 1, 0, 2, 4, 5 }, true, { 3, 1, 6, 0, 2, 4, 5 } },          // six-slot layout gains REZN8R after GRIND
        { { 0, 0, 6, 2, 3, 4, 5 }, true, defaultOrder },                   // a repeat: default order
        { { 0, 0, 6, 2, 3, 4, 5 }, false, running },                       // a repeat: the running order stays
        { { 6, 5, 4, 3, 2, 1, 0 }, false, { 6, 5, 4, 3, 2, 1, 0 } },
        { { 0, 1, 2, 3, 4, 9, 6 }, true, defaultOrder },                   // out of range
        { { 0, 1, 2, 3, 4, 6 }, true, defaultOrder },                      // 6 in the six-slot layout
        { { "nan", 1, 6, 2, 3, 4, 5 }, true, defaultOrder },               // an unreadable value reads as the slot index
    };
    for (const auto& c : cases)
    {
        juce::ValueTree tree ("FENK");
        // Six-value cases leave the property of slot 6 absent, as an old tree does.
        for (size_t i = 0; i < c.slots.size(); ++i)
            tree.setProperty (fxOrderSlotKey ((int) i), c.slots[i], nullptr);
        FxRackState s;
        juce::ValueTree seed ("FENK");
        // The running order goes through a separate tree, so the tree under test holds nothing but
        // the case's slots.
        s.setOrder (seed, running, nullptr);
        s.loadFromTree (tree, c.resetInvalid);
        EXPECT_EQ (orderOf (s), c.expected) << juce::JSON::toString (juce::var (juce::Array<juce::var> (c.slots.data(), (int) c.slots.size())));
    }
}

TEST (FxRackState, SyncMultiplierClampsAndBypassKeys)
{
    juce::ValueTree tree ("FENK");
    // The keys carry the numbers 2, 3 and 5, which the getters address as 0, 1 and 2. So key 3 is
    // read back as index 1, with 9 clamped to 2, and key 5 as index 2, with -3 clamped to 0.
    tree.setProperty (fxSyncMultSetKey (3), 9, nullptr);
    tree.setProperty (fxSyncMultSwitchKey (5), -3, nullptr);
    tree.setProperty (fxSyncMultSwitchKey (2), 3, nullptr);
    tree.setProperty (fxBypassKey (4), false, nullptr);
    tree.setProperty ("fxMasterBypass", true, nullptr);
    FxRackState s;
    s.loadFromTree (tree, true);
    EXPECT_EQ (s.syncMultSet (1), 2);
    EXPECT_EQ (s.syncMultSwitch (2), 0);
    EXPECT_EQ (s.syncMultSwitch (0), 3);
    EXPECT_EQ (s.bypassMask(), 127u & ~(1u << 4));
    EXPECT_TRUE (s.masterBypassed());
}

TEST (FxRackState, SettersWriteThroughUndoAndGuardTheirInputs)
{
    juce::UndoManager undo;
    juce::ValueTree tree ("FENK");
    FxRackState s;

    s.setOrder (tree, { 0, 0, 1, 2, 3, 4, 5 }, &undo);
    EXPECT_EQ (s.orderWord(), 1455496u); // invalid: running order kept...
    EXPECT_EQ ((int) tree[fxOrderSlotKey (1)], 0); // ...but the properties are written

    s.setOrder (tree, { 6, 5, 4, 3, 2, 1, 0 }, &undo);
    EXPECT_EQ (orderOf (s), (std::array<int, 7> { 6, 5, 4, 3, 2, 1, 0 }));

    const int before = tree.getNumProperties();
    // Effects are numbered 0 to 6. An index on either side must touch neither the tree nor the
    // mask.
    s.setBypass (tree, 7, false, &undo);
    s.setBypass (tree, -1, false, &undo);
    EXPECT_EQ (tree.getNumProperties(), before);
    EXPECT_EQ (s.bypassMask(), 127u);

    s.setBypass (tree, 2, false, &undo);
    EXPECT_EQ (s.bypassMask(), 127u & ~4u);
    EXPECT_FALSE ((bool) tree[fxBypassKey (2)]);
    // The property did not exist before the setter ran, so undoing has to remove it, not store
    // true in its place.
    undo.undo();
    EXPECT_FALSE (tree.hasProperty (fxBypassKey (2)));
}

TEST (FxRackState, ClearOrderPropertiesLeavesOnlyOwnIndices)
{
    juce::ValueTree tree ("FENK");
    // Writes 6, 5, 2, 3, 2, 1, 0: slots 2 and 3 hold their own index, the others do not. Slot 2
    // shows that a property already equal to its index is kept.
    for (int i = 0; i < 7; ++i)
        tree.setProperty (fxOrderSlotKey (i), i == 2 ? 2 : 6 - i, nullptr);
    FxRackState::clearOrderProperties (tree);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE (! tree.hasProperty (fxOrderSlotKey (i)) || (int) tree[fxOrderSlotKey (i)] == i);
    EXPECT_FALSE (tree.hasProperty (fxOrderSlotKey (6)));
    EXPECT_TRUE (tree.hasProperty (fxOrderSlotKey (2)));

    FxRackState s;
    // What is left may not act as a saved order. Own indices 0 to 5, with 6 placed after 1 as in
    // the migration, are the default order again.
    s.loadFromTree (tree, true);
    EXPECT_EQ (orderOf (s), defaultOrder);
}

TEST (FxRackState, ApplyCopiesIntoTheRack)
{
    juce::ValueTree tree ("FENK");
    FxRackState s;
    s.setOrder (tree, { 6, 5, 4, 3, 2, 1, 0 }, nullptr);
    s.setBypass (tree, 3, false, nullptr);
    s.setMasterBypass (true);
    fenkfx::FxRack rack;
    EXPECT_TRUE (s.applyTo (rack));
    // Only effect 3 was switched on, so a copy that mixed up slot and effect numbers would show.
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (rack.orderSlot (i), 6 - i);
        EXPECT_EQ (rack.isBypassed (i), i != 3);
    }
    EXPECT_TRUE (FxRackState::isRackStateKey ("fxSyncMultSwitch5"));
    EXPECT_FALSE (FxRackState::isRackStateKey ("postBypass0"));
}
