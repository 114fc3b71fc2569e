// The MOD MATRIX keys and renaming a MOD in place.
#include "FenkModMatrixTestSupport.h"

using namespace fenkmatrixtest;

namespace
{
using MatrixKeys = MatrixFixture;

// KeyPress equality covers the modifiers as well as the key code, so shiftDel differs from del,
// and ctrlD matches only with Ctrl held. The 0 leaves the text character open, which the
// comparison accepts against any character.
const juce::KeyPress escape (juce::KeyPress::escapeKey), del (juce::KeyPress::deleteKey),
    backspace (juce::KeyPress::backspaceKey), f2 (juce::KeyPress::F2Key),
    ctrlD ('d', juce::ModifierKeys::ctrlModifier, 0), shiftDel (juce::KeyPress::deleteKey, juce::ModifierKeys::shiftModifier, 0);

// Each press undoes one layer only, the innermost first, so a user who backs out of the menu loses
// neither the selection nor the window.
TEST_F (MatrixKeys, EscapeEndsTheConnectMenuThenClearsTheSelectionThenCloses)
{
    int closes = 0;
    matrix.onRequestClose = [&closes] { ++closes; };
    route (0, "cutoff", 0.5f);
    matrix.showAndRestore();
    // With the stored children removed, the count at the end can only be met if closing writes the
    // positions again.
    layoutTree().removeAllChildren (nullptr);

    matrix.connectMenuOpen = matrix.connectDragActive = true;
    matrix.connectSourceSlot = 0;
    // The first two fields are kind and index: kind 3 selects a wire by its index in wires, kind 1
    // a node by its MOD slot, and kind 0 means no selection.
    matrix.selection = { 3, 0, -1, -1 };
    EXPECT_TRUE (matrix.keyPressed (escape));
    EXPECT_FALSE (matrix.connectMenuOpen || matrix.connectDragActive);
    EXPECT_EQ (matrix.connectSourceSlot, -1);
    EXPECT_EQ (matrix.selection.kind, 3);

    EXPECT_TRUE (matrix.keyPressed (escape));
    EXPECT_EQ (matrix.selection.kind, 0);
    EXPECT_TRUE (matrix.isVisible());
    EXPECT_EQ (closes, 0);

    EXPECT_TRUE (matrix.keyPressed (escape));
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (matrix.isVisible());
    EXPECT_EQ (layoutTree().getNumChildren(), (int) matrix.nodePositions.size());
}

// The disconnect has to reach three places: the depth in the processor, the wire list and the undo
// history.
TEST_F (MatrixKeys, DeleteOnAWireDisconnectsItAsOneUndoStep)
{
    const int cutoff = target ("cutoff");
    route (0, "cutoff", 0.5f);
    // The routing must be in the state tree before the history is cleared. The later undo then has
    // a saved 0.5 to return to, and the only step in the history is the disconnect.
    processor.saveModRoutingsToState (nullptr);
    sync();
    processor.undoManager.clearUndoHistory();
    EXPECT_FALSE (matrix.keyPressed (del));   // nothing selected
    matrix.selection = { 3, 0, -1, -1 };
    // Shift+Delete is left unconsumed and the selection stays, so the plain Backspace that follows
    // still finds the wire.
    EXPECT_FALSE (matrix.keyPressed (shiftDel));
    EXPECT_TRUE (matrix.keyPressed (backspace));
    EXPECT_EQ (processor.getModDepth (0, cutoff), 0.0f);
    EXPECT_TRUE (matrix.wires.empty());
    EXPECT_EQ (matrix.selection.kind, 0);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Disconnect MOD");
    // Undo works on the state tree; loadModRoutingsFromState then carries the restored routing
    // into the depths that getModDepth reads.
    processor.undoManager.undo();
    processor.loadModRoutingsFromState();
    EXPECT_FLOAT_EQ (processor.getModDepth (0, cutoff), 0.5f);
}

// The matrix doesn't remove the MOD itself but passes its zero-based slot to onDeleteMod. With a
// single active MOD it refuses, and the key goes unconsumed.
TEST_F (MatrixKeys, DeleteOnANodeRemovesItsModOnlyWhileAnotherIsActive)
{
    std::vector<int> deleted;
    matrix.onDeleteMod = [&deleted] (int slot) { deleted.push_back (slot); };
    sync();
    matrix.selection = { 1, 0, -1, -1 };
    EXPECT_FALSE (matrix.keyPressed (del));   // the only active MOD
    EXPECT_TRUE (deleted.empty());
    activate (1, talven::sourceLfo);
    sync();
    matrix.selection = { 1, 0, -1, -1 };
    EXPECT_TRUE (matrix.keyPressed (del));
    EXPECT_EQ (deleted, std::vector<int> { 0 });
    // The selection is dropped even though this callback only records the slot and leaves the MOD
    // active.
    EXPECT_EQ (matrix.selection.kind, 0);
}

TEST_F (MatrixKeys, CtrlDDuplicatesBesideTheNodeAndIsConsumedWhenFull)
{
    int duplicates = 0;
    // The callback makes the copy and returns its slot. The matrix needs that number to place the
    // new node, here under the key "s5".
    matrix.onDuplicateMod = [&] (int) {
        ++duplicates;
        activate (5, talven::sourceLfo);
        return 5;
    };
    matrix.nodePositions["s0"] = { 10.0f, 40.0f };
    sync();
    matrix.selection = { 1, 0, -1, -1 };
    EXPECT_TRUE (matrix.keyPressed (ctrlD));
    EXPECT_EQ (duplicates, 1);
    // The copy lands 174 to the right of its original and 20 below it: 10 + 174 = 184 and 40 + 20
    // = 60.
    EXPECT_EQ (matrix.nodePositions["s5"], juce::Point<float> (184.0f, 60.0f));
    // Being in movedNodes marks the copy as placed by hand, so the auto layout leaves it where it
    // is.
    EXPECT_EQ (matrix.movedNodes.count ("s5"), 1u);

    // With all 12 slots active there is no room for a copy. The key still returns true, but the
    // callback isn't run and the count stays at 1.
    for (int s = 0; s < 12; ++s)
        processor.setModSlotActive (s, true, nullptr);
    sync();
    matrix.selection = { 1, 0, -1, -1 };
    EXPECT_TRUE (matrix.keyPressed (ctrlD));
    EXPECT_EQ (duplicates, 1);
}

// An unconsumed key must return false so that it can travel on to other components. That holds for
// Escape with Ctrl too, as the modifiers have to match.
TEST_F (MatrixKeys, OtherKeysAreNotConsumed)
{
    sync();
    matrix.selection = { 1, 0, -1, -1 };
    EXPECT_FALSE (matrix.keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (matrix.keyPressed (f2));   // no rename callback
    EXPECT_FALSE (matrix.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
}

TEST_F (MatrixKeys, RenamingStoresOnlyANewCustomName)
{
    std::vector<std::pair<int, juce::String>> renames;
    // The matrix only reports a name; this callback stores it. Slot 2 goes to the property
    // "lfo3Name", and an empty name removes the property, which brings the default name back.
    matrix.onRenameMod = [&] (int slot, const juce::String& name) {
        renames.push_back ({ slot, name });
        if (name.isEmpty())
            processor.parameters.state.removeProperty ("lfo" + juce::String (slot + 1) + "Name", nullptr);
        else
            processor.parameters.state.setProperty ("lfo" + juce::String (slot + 1) + "Name", name, nullptr);
    };
    activate (2, talven::sourceLfo);
    sync();
    matrix.selection = { 1, 2, -1, -1 };
    EXPECT_FALSE (matrix.hasRenameEditor());   // none until a rename begins
    ASSERT_TRUE (matrix.keyPressed (f2));
    EXPECT_EQ (matrix.renamingSlot, 2);
    EXPECT_TRUE (matrix.renameEditor().isVisible());
    EXPECT_EQ (matrix.renameEditor().getText(), "");   // no custom name yet
    matrix.renameEditor().setText ("  WOBBLE  ");
    // Passing false commits the text, with the spaces around it trimmed first.
    matrix.finishRename (false);
    EXPECT_EQ (renames.back(), std::make_pair (2, juce::String ("WOBBLE")));
    EXPECT_EQ (matrix.sourceNodes[2].name, "WOBBLE");
    EXPECT_FALSE (matrix.renameEditor().isVisible());

    // The same name again changes nothing; the default name clears it.
    matrix.beginRename (2);
    EXPECT_EQ (matrix.renameEditor().getText(), "WOBBLE");
    matrix.finishRename (false);
    // Still one entry: a commit that equals the current custom name doesn't reach the callback.
    EXPECT_EQ (renames.size(), 1u);
    matrix.beginRename (2);
    matrix.renameEditor().setText ("MOD 3");
    matrix.finishRename (false);
    // Slot 2 is called "MOD 3" by default. Typing that name is reported as an empty string, so no
    // custom name is stored that merely repeats the default.
    EXPECT_EQ (renames.back(), std::make_pair (2, juce::String()));
    EXPECT_EQ (matrix.sourceNodes[2].name, "MOD 3");

    // At most 24 characters can be typed.
    matrix.beginRename (2);
    // Text inserted at the caret goes in as typing does, so the length limit cuts the 30
    // characters to 24.
    matrix.renameEditor().insertTextAtCaret (juce::String::repeatedString ("X", 30));
    EXPECT_EQ (matrix.renameEditor().getText().length(), 24);
    matrix.finishRename (false);
    // The editor is released later through the message queue, so the queue must run before
    // hasRenameEditor can turn false.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (matrix.hasRenameEditor()) << "the field is let go after the rename";

    // A hidden node (inactive, EMPTY SLOTS off) is not renamed.
    matrix.beginRename (7);
    EXPECT_EQ (matrix.renamingSlot, -1);
}

TEST_F (MatrixKeys, InspectorButtonsEditTheSelectedRoutingAndMod)
{
    const int cutoff = target ("cutoff");
    route (0, "cutoff", 0.4f);
    processor.saveModRoutingsToState (nullptr);
    sync();
    auto& um = processor.undoManager;
    um.clearUndoHistory();
    // triggerClick only posts the click. Without running the message loop the checks would come
    // before the button's handler.
    const auto click = [] (juce::Button& b) {
        b.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    };

    click (matrix.invertButton);   // nothing selected: nothing happens
    EXPECT_FLOAT_EQ (processor.getModDepth (0, cutoff), 0.4f);
    matrix.selection = { 3, 0, -1, -1 };
    click (matrix.invertButton);
    EXPECT_FLOAT_EQ (processor.getModDepth (0, cutoff), -0.4f);
    EXPECT_EQ (um.getUndoDescription(), "Invert MOD depth");

    // The wire is selected anew before each click, so that no step depends on what the previous
    // edit left selected.
    matrix.selection = { 3, 0, -1, -1 };
    click (matrix.routeBypassButton);
    EXPECT_TRUE (processor.isRouteBypassed (0, cutoff));
    EXPECT_EQ (um.getUndoDescription(), "Bypass MOD Routing");
    EXPECT_TRUE (matrix.wires[0].bypassed);
    matrix.selection = { 3, 0, -1, -1 };
    click (matrix.routeBypassButton);
    EXPECT_FALSE (processor.isRouteBypassed (0, cutoff));
    EXPECT_EQ (um.getUndoDescription(), "Enable MOD Routing");

    matrix.selection = { 1, 0, -1, -1 };
    click (matrix.modBypassButton);
    EXPECT_TRUE (processor.modEngine.bypassed[0]);
    EXPECT_EQ (um.getUndoDescription(), "Bypass MOD");
    // The caption names what the next click will do, not the present state.
    EXPECT_EQ (matrix.modBypassButton.getButtonText(), "ENABLE MOD");
    click (matrix.modBypassButton);
    EXPECT_FALSE (processor.modEngine.bypassed[0]);
    EXPECT_EQ (um.getUndoDescription(), "Enable MOD");
    EXPECT_EQ (matrix.modBypassButton.getButtonText(), "BYPASS MOD");
}

// An XY pad wire is known by slot, axis and target together. Clearing the depth alone would leave
// the axis assigned, so the disconnect must also send target -1 for that axis.
TEST_F (MatrixKeys, DisconnectingAnXyPadWireUnassignsItsAxis)
{
    activate (3, talven::sourceXyPad);
    const int pitch = target ("pitch");
    processor.setXyPadTarget (3, 2, pitch);
    processor.setModDepth (3, pitch, 0.7f);
    std::vector<std::array<int, 3>> unassigned;
    matrix.onSetXyPadTarget = [&] (int slot, int axis, int t) {
        unassigned.push_back ({ slot, axis, t });
        processor.setXyPadTarget (slot, axis, t);
    };
    sync();
    const int w = matrix.findWire (3, 2, pitch);
    // findWire returns -1 when there is no such wire, which would be no valid index for the
    // selection below.
    ASSERT_GE (w, 0);
    matrix.selection = { 3, w, -1, -1 };
    matrix.disconnectSelectedWire();
    EXPECT_EQ (processor.getModDepth (3, pitch), 0.0f);
    EXPECT_EQ (unassigned, (std::vector<std::array<int, 3>> { { 3, 2, -1 } }));
    EXPECT_EQ (matrix.findWire (3, 2, pitch), -1);
}
} // namespace
