// The whole-slot MOD operations with no editor: each is one undo step of
// its name that one undo takes back and one redo gives again (in the state
// tree, from which the editor reloads the engine after an undo), and each
// refusal (a bad slot, the last active slot, a full bank, nothing to paste,
// a name that stays) leaves the patch and the history alone.
#include "SavedStateTestUtils.h"
#include "modulation/FenkModEngine.h"
#include "state/FenkModSlotOperations.h"
#include "state/FenkModTargetTable.h"
#include "support/FenkProcessorTestUtils.h"

using namespace fenktest;

namespace
{
// MOD 1 an LFO routed to the cutoff with its rate moved, MOD 2 an ENV
// named "Env"; nothing to undo.
struct TwoSlots
{
    FenkAudioProcessor p;
    // Slots count from 0 and their names from 1, so slot 0 is MOD 1 and slot 1 is MOD 2. The tests
    // copy and compare the state tree, so the constructor ends by bringing the routing and the
    // parameter values into it.
    TwoSlots()
    {
        p.setModSlotActive (0, true, nullptr);
        p.setModSlotActive (1, true, nullptr);
        p.setModSlotSource (1, talven::sourceEnv);
        p.parameters.state.setProperty ("lfo2Name", "Env", nullptr);
        setPlain (p, "lfo1_rate", 0.7f);
        p.setModDepth (0, modTargetIndexOf ("cutoff"), 0.5f);
        // Without these two calls a tree copied before the operation might lack the 0.5 depth or
        // the 0.7 rate, and the comparison after the undo would start from the wrong picture.
        p.writeModRoutingsTree (p.parameters.state, nullptr);
        p.flushParamsToState();
        // Has to come last, so that the step an operation leaves is the first one in the history.
        p.undoManager.clearUndoHistory();
    }
    void fillBank()
    {
        // Slots 0 and 1 are already active; switching them on again does no harm, and the loop
        // leaves all twelve in use.
        for (int s = 0; s < 12; ++s)
            p.setModSlotActive (s, true, nullptr);
        p.undoManager.clearUndoHistory();
    }
};

// One row of a test table. In the first test a true result means the operation worked and its
// effect can be read back; in the refusal test it means the operation went through when it had to
// refuse.
struct Operation
{
    // Also the exact undo description in the first test; the refusals use it only as a label.
    const char* stepName;
    std::function<bool (FenkAudioProcessor&)> run;
};
} // namespace

TEST (ModSlotSteps, EachOperationIsOneNamedStepThatUndoesAndRedoes)
{
    using namespace fenkmodslots;
    const auto cutoff = modTargetIndexOf ("cutoff");
    // Each row runs the operation first and, through the &&, reads its effect only if it
    // succeeded. With slots 0 and 1 in use the first free slot is 2, hence the names with MOD 3.
    // The routing checks use 0.4 as a floor below the fixture's depth of 0.5, and the rename shows
    // that outer spaces are trimmed.
    const Operation operations[] {
        { "Add MOD 3", [] (auto& p) { return addSlot (p, talven::sourceStep) == 2 && p.getModSlotSource (2) == talven::sourceStep; } },
        { "Paste MOD 3", [] (auto& p) { return addSlot (p, 0, p.captureModSlotPreset (1)) == 2 && p.getModSlotSource (2) == talven::sourceEnv; } },
        { "Remove MOD 2", [] (auto& p) { return removeSlot (p, 1) && ! p.isModSlotActive (1); } },
        { "Duplicate MOD 1", [=] (auto& p) { return duplicateSlot (p, 0) == 2 && p.getModDepth (2, cutoff) > 0.4f; } },
        { "Paste MOD 2 Settings", [] (auto& p) { return pasteSlotSettings (p, 1, p.captureModSlotPreset (0)) && p.getModSlotSource (1) == talven::sourceLfo; } },
        { "Paste MOD 2", [=] (auto& p) { return copySlotOnto (p, 0, 1) && p.getModDepth (1, cutoff) > 0.4f; } },
        { "Clear MOD 1 Routings", [=] (auto& p) { return clearSlotRoutings (p, 0) && p.getModDepth (0, cutoff) == 0.0f; } },
        { "Unassign All Modulation", [=] (auto& p) { return unassignAll (p, 0) && p.getModDepth (0, cutoff) == 0.0f; } },
        { "Reset MOD 1", [] (auto& p) { return resetSlotToDefaults (p, 0) && std::abs (plainValue (p, "lfo1_rate") - 0.7f) > 1.0e-3f; } },
        { "Set MOD 1 Source", [] (auto& p) { return changeSlotSource (p, 0, talven::sourcePachinko) && p.getModSlotSource (0) == talven::sourcePachinko; } },
        { "Rename MOD 1", [] (auto& p) { return renameSlot (p, 0, "  Wobble ") && p.getModSlotName (0) == "Wobble"; } },
    };
    // A new fixture for each row keeps the slot numbers and names of the table valid whatever the
    // row before did.
    for (const auto& op : operations)
    {
        SCOPED_TRACE (op.stepName);
        TwoSlots f;
        auto& p = f.p;
        // A ValueTree is a shared reference, so only a deep copy stays as it was while the
        // operation changes the live tree.
        const auto before = p.parameters.state.createCopy();
        ASSERT_TRUE (op.run (p));
        // Comparing the whole list with one name fails on a second step as well as on a wrong
        // name.
        EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray { op.stepName });
        const auto after = p.parameters.state.createCopy();
        // Guards the checks below: an operation that changed nothing would pass both the undo and
        // the redo comparison.
        EXPECT_FALSE (sameSound (after, before));
        ASSERT_TRUE (p.undoManager.undo());
        EXPECT_TRUE (sameSound (p.parameters.state, before));
        ASSERT_TRUE (p.undoManager.redo());
        EXPECT_TRUE (sameSound (p.parameters.state, after));
    }
}

TEST (ModSlotSteps, ARefusalChangesNothingAndLeavesNoStep)
{
    using namespace fenkmodslots;
    // Only slots 0 and 1 are active in the fixture, so 3, 4, 5 and 7 stand for inactive ones.
    // duplicateSlot returns a slot number or -1, and the >= 0 turns that into success or refusal.
    // " MOD 1 " is the default name once trimmed, so nothing would change.
    const Operation refusals[] {
        { "remove the last active slot", [] (auto& p) { return removeSlot (p, 0); } },
        { "remove an inactive slot", [] (auto& p) { return removeSlot (p, 5); } },
        { "duplicate an inactive slot", [] (auto& p) { return duplicateSlot (p, 7) >= 0; } },
        { "paste no clipboard", [] (auto& p) { return pasteSlotSettings (p, 0, {}); } },
        { "paste onto an inactive slot", [] (auto& p) { return pasteSlotSettings (p, 4, p.captureModSlotPreset (0)); } },
        { "copy a slot onto itself", [] (auto& p) { return copySlotOnto (p, 1, 1); } },
        { "a source type past PLAY", [] (auto& p) { return changeSlotSource (p, 0, talven::sourcePlay + 1); } },
        { "the default name again", [] (auto& p) { return renameSlot (p, 0, " MOD 1 "); } },
        { "the same name again", [] (auto& p) { return renameSlot (p, 1, "Env"); } },
        { "clear an inactive slot's routings", [] (auto& p) { return clearSlotRoutings (p, 3); } },
        { "reset an inactive slot", [] (auto& p) { return resetSlotToDefaults (p, 3); } },
    };
    for (const auto& op : refusals)
    {
        SCOPED_TRACE (op.stepName);
        TwoSlots f;
        auto& p = f.p;
        // The fixture has two active slots, so this row first removes slot 1 to make slot 0 the
        // last. That removal is a step of its own and must leave the history, or canUndo would be
        // true before the refusal runs. The text has to match the row's label exactly.
        if (juce::String (op.stepName) == "remove the last active slot")
        {
            ASSERT_TRUE (removeSlot (p, 1));
            p.undoManager.clearUndoHistory();
        }
        // Taken after the extra removal, so that only the refused call is measured.
        const auto before = p.captureFullState();
        EXPECT_FALSE (op.run (p));
        EXPECT_FALSE (p.undoManager.canUndo());
        EXPECT_TRUE (sameSound (p.captureFullState(), before));
    }

    // Outside 0..11 every operation refuses.
    for (const int bad : { -1, 12 })
    {
        TwoSlots f;
        auto& p = f.p;
        // The || goes on only while each call returns false, so a pass means that every call was
        // made and refused. Without the >= 0 the -1 of duplicateSlot would count as true.
        // copySlotOnto gets the bad slot once as target and once as source.
        EXPECT_FALSE (removeSlot (p, bad) || duplicateSlot (p, bad) >= 0 || copySlotOnto (p, 0, bad)
                      || copySlotOnto (p, bad, 0) || clearSlotRoutings (p, bad) || unassignAll (p, bad)
                      || resetSlotToDefaults (p, bad) || changeSlotSource (p, bad, 0) || renameSlot (p, bad, "X"));
        EXPECT_FALSE (p.undoManager.canUndo());
    }

    // A full bank has no slot to add or duplicate into.
    TwoSlots full;
    full.fillBank();
    // Both calls report the missing slot as -1, since 0 is a valid slot number.
    EXPECT_EQ (addSlot (full.p, 0), -1);
    EXPECT_EQ (duplicateSlot (full.p, 0), -1);
    EXPECT_FALSE (full.p.undoManager.canUndo());
}
