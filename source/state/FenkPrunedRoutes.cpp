/*
 * Works out from a saved tree which MOD slots and whether FILTER 2 are on, then deletes the
 * routing and remap records that depend on something switched off.
 */
#include "state/FenkPrunedRoutes.h"

#include "modulation/FenkTextNumbers.h"
#include "state/FenkModTargetTable.h"
#include "state/FenkStateKeys.h"

#include <array>

namespace fenkstate
{
bool readSlotActiveFlag (const juce::ValueTree& state, int slot)
{
    const auto key = lfoActiveKey (slot);
    return state.hasProperty (key) ? (bool) state.getProperty (key) : slot == 0;
}

// A ValueTree is a handle to shared data, so the removals reach the caller's tree although it is
// passed by value.
void dropPrunedRouteRecords (juce::ValueTree tree)
{
    if (! tree.isValid())
        return;
    std::array<bool, (size_t) numModSlots> active {};
    bool anyActive = false;
    for (int slot = 0; slot < numModSlots; ++slot)
    {
        active[(size_t) slot] = readSlotActiveFlag (tree, slot);
        anyActive = anyActive || active[(size_t) slot];
    }
    // Reached when slot 0's flag is stored as false and no other slot is on.
    if (! anyActive)
        active[0] = true;
    const bool filter2On = (bool) tree.getProperty ("filter2Active", false);

    // Routing and remap records share their keys: "lfo" (slot), "tgt" (target ID).
    for (const auto* type : { "modRoutings", "modRemaps" })
    {
        auto records = tree.getChildWithName (type);
        // Counts down, so removing a record does not shift those still to be visited.
        for (int i = records.getNumChildren(); --i >= 0;)
        {
            const auto record = records.getChild (i);
            const int slot = fenktext::readIntProperty (record, "lfo", -1);
            const int target = modTargetIndexOf (record.getProperty ("tgt", juce::String()).toString());
            // A record with a missing or out-of-range slot is not judged by slot.
            const bool slotOff = slot >= 0 && slot < numModSlots && ! active[(size_t) slot];
            const bool filter2Off = ! filter2On && target >= firstFilter2Target && target <= lastFilter2Target;
            if (slotOff || filter2Off)
                records.removeChild (i, nullptr);
        }
    }
}
} // namespace fenkstate
