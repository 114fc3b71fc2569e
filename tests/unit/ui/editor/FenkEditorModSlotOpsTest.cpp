/*
 * Drives the editor's operations on the twelve MOD slots, then the sync division menu of a slot
 * and the displays beside it. A test sets up the processor, clears the undo history, calls a
 * method of the editor content and reads back the engine, the state tree and the history. An
 * accepted operation has to leave one named step, a refused one none. Undo works on the state tree
 * and the engine is reloaded from it, so setup that an undo should bring back must be in the tree
 * first. Menus are only built and read, and their ids handed to the choice handler, while the
 * shape editors open in real windows.
 */
#include "state/FenkModTargetQueries.h"
#include "state/FenkSectionTrees.h"
#include "ui/editor/FenkEditorContent.h"
#include "ui/editors/FenkDrawEditorWindows.h"
#include "ui/foundation/FenkPalette.h"
#include "unit/ui/editor/FenkEditorTestSupport.h"
#include "unit/ui/FenkRealWindowSupport.h"

using fenkeditortest::EditorFixture;

namespace
{
// Name of the step that undo would take back next, empty if there is none.
juce::String lastStep (FenkAudioProcessor& p) { return p.undoManager.getUndoDescription(); }

// Reads the plain value, not the 0..1 one. An unknown id gives -1 instead of a crash, so it shows
// as a failed comparison.
float paramValue (FenkAudioProcessor& p, const juce::String& id)
{
    auto* v = p.parameters.getRawParameterValue (id);
    return v != nullptr ? v->load() : -1.0f;
}

// Takes a plain value and converts it to the 0..1 range that the host interface expects. A failed
// ASSERT leaves only this helper, not the calling test, which then goes on with the parameter
// unchanged.
void setParam (FenkAudioProcessor& p, const juce::String& id, float plain)
{
    auto* param = dynamic_cast<juce::RangedAudioParameter*> (p.parameters.getParameter (id));
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
    p.flushParamsToState();   // as the parameter state's timer would
}

// Undo as the editor's undo button does it: pending parameter values into
// the tree first, the engine's copies read back after.
void undo (FenkAudioProcessor& p)
{
    p.flushParamsToState();
    p.undoManager.undo();
    // Undo changes only the tree; without this reload the engine's slots, sources and depths would
    // still show the state before the undo.
    p.syncEngineFromState();
}

// Slots 0 .. count-1 active, the rest not; nothing recorded.
void activateFirst (FenkAudioProcessor& p, int count)
{
    // Covers all twelve slots, so nothing depends on which ones are active by default. With a
    // count of 3, slots 0 to 2 are active and 3 is the first free one.
    for (int s = 0; s < 12; ++s)
        p.setModSlotActive (s, s < count, nullptr);
    p.undoManager.clearUndoHistory();
}

// A copy of what the tests need from a menu row. It holds no reference to the menu, so lists made
// from a temporary menu stay valid after that menu is gone.
struct Item
{
    int id;
    juce::String text;
    bool ticked, header;
};

// Lists the top level rows in menu order. Separators are left out and section headers kept, with a
// mark for callers that want only rows to choose from; submenus are not entered.
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        if (! i.isSeparator)
            items.push_back ({ i.itemID, i.text, i.isTicked, i.isSectionHeader });
    }
    return items;
}

// Keeps the order of the rows, so comparing the result with an expected list checks the order as
// well as the ids.
std::vector<int> idsOf (const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    for (const auto& i : itemsOf (menu))
        if (! i.header)
            ids.push_back (i.id);
    return ids;
}

// The menu holds several independent groups of ticks, so a search is limited to one id range.
// Returns the first ticked id in it, or -1 if that group has no tick.
int tickedIn (const juce::PopupMenu& menu, int firstId, int lastId)
{
    for (const auto& i : itemsOf (menu))
        if (i.ticked && i.id >= firstId && i.id <= lastId)
            return i.id;
    return -1;
}
} // namespace

//==============================================================================
TEST (EditorModSlotOps, AddAndPasteTakeTheFirstFreeSlotAsOneStep)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    // Index 3 becomes the first free slot. It is called MOD 4 in step names and lfo4_ in parameter
    // ids, both counted from one.
    activateFirst (p, 3);

    // A free slot left dirty by an earlier life is cleared by the add.
    setParam (p, "lfo4_rate", 0.7f);
    p.undoManager.clearUndoHistory();
    // This is a 0..1 value, so it is compared with getValue() further down and not with the plain
    // value from paramValue.
    const float defaultRate = p.parameters.getParameter ("lfo4_rate")->getDefaultValue();

    EXPECT_EQ (c.addModSlot (talven::sourceEnv), 3);
    EXPECT_EQ (lastStep (p), "Add MOD 4");
    EXPECT_TRUE (p.isModSlotActive (3));
    EXPECT_EQ (p.getModSlotSource (3), talven::sourceEnv);
    EXPECT_EQ (c.modView.focusedModSlot, 3);
    EXPECT_FLOAT_EQ (p.parameters.getParameter ("lfo4_rate")->getValue(), defaultRate);

    // One undo takes the activity, the source and the cleared value back.
    undo (p);
    EXPECT_FALSE (p.isModSlotActive (3));
    // Undo has to return the leftover 0.7 and not the default, which shows that clearing the slot
    // is part of the add's step.
    EXPECT_FLOAT_EQ (paramValue (p, "lfo4_rate"), 0.7f);
    EXPECT_FALSE (p.undoManager.canUndo());

    // Paste: a copied slot's settings go into the new slot.
    setParam (p, "lfo2_depth", 0.25f);
    p.setModSlotSource (1, talven::sourceStep);
    // Captured after both edits, so the tree holds depth 0.25 and the STEP source. It comes from
    // slot 1 and is pasted into slot 3, so its values have to move from lfo2_ to lfo4_ parameters.
    const auto tree = p.captureModSlotPreset (1);
    p.undoManager.clearUndoHistory();
    // With a tree given, the source in the first argument does not count: 0 is passed, but the
    // slot ends up with the tree's STEP source.
    EXPECT_EQ (c.addModSlot (0, tree), 3);
    EXPECT_EQ (lastStep (p), "Paste MOD 4");
    EXPECT_EQ (p.getModSlotSource (3), talven::sourceStep);
    EXPECT_NEAR (paramValue (p, "lfo4_depth"), 0.25f, 1.0e-4f);
    undo (p);
    EXPECT_FALSE (p.isModSlotActive (3));
    EXPECT_NE (paramValue (p, "lfo4_depth"), 0.25f);
}

TEST (EditorModSlotOps, RefusedOperationsRecordNothing)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;

    // A full bank: add and duplicate find no slot.
    activateFirst (p, 12);
    EXPECT_EQ (c.addModSlot (0), -1);
    // The preset is valid, so the full bank is the only reason for refusing it.
    EXPECT_EQ (c.addModSlot (0, p.captureModSlotPreset (0)), -1);
    EXPECT_EQ (c.duplicateModSlot (0), -1);
    EXPECT_FALSE (p.undoManager.canUndo());

    // One active slot: it cannot be removed.
    activateFirst (p, 1);
    c.removeModSlot (0);
    EXPECT_TRUE (p.isModSlotActive (0));

    // Inactive slots and slots outside 0..11.
    for (int slot : { -1, 12, 5 })
    {
        // None of these calls may record a step, act on the slot or read outside the bank. Slot 5
        // is a valid index that is merely inactive, since only slot 0 was activated.
        c.removeModSlot (slot);
        c.resetModSlotToDefaults (slot);
        c.clearModSlotRoutings (slot);
        c.changeModSlotSource (slot, talven::sourceEnv);
        c.pasteModSlotSettings (slot);
        c.editModSlotShape (slot);
        EXPECT_EQ (c.duplicateModSlot (slot), -1);
        // Slot 5 is swapped for 12 here, so renaming is tried only with indices outside the bank
        // and the test says nothing about naming an inactive slot.
        c.renameModSlot (slot == 5 ? 12 : slot, "X");
    }
    // A source type outside the ten kinds.
    c.changeModSlotSource (0, 10);
    // Valid types run from 0 to 9, so 10 and -1 are the nearest values outside on either side.
    c.changeModSlotSource (0, -1);
    // An empty clipboard pastes nothing into an active slot.
    modSlotClipboard() = juce::ValueTree();
    // Slot 0 is active, so the empty clipboard, set just above because it does not belong to the
    // fixture, is what stops this paste.
    c.pasteModSlotSettings (0);
    EXPECT_FALSE (p.undoManager.canUndo()) << lastStep (p);
    EXPECT_EQ (p.getModSlotSource (0), talven::sourceLfo);
}

TEST (EditorModSlotOps, RemoveFocusesTheNearestActiveSlot)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    activateFirst (p, 3);
    // Leaves slots 0, 1, 2 and 9 active, with a gap below the slot to be removed.
    p.setModSlotActive (9, true, nullptr);
    p.setModDepth (9, 10, 0.5f);
    // Puts the depth into the tree, so that the removal has a stored route to clear.
    p.saveModRoutingsToState (nullptr);
    p.undoManager.clearUndoHistory();
    c.focusModSlot (9);

    c.removeModSlot (9);
    EXPECT_EQ (lastStep (p), "Remove MOD 10");
    EXPECT_FALSE (p.isModSlotActive (9));
    EXPECT_FLOAT_EQ (p.getModDepth (9, 10), 0.0f);
    // Slot 2 is the closest active one to 9, across the empty slots 3 to 8. An active slot is its
    // own nearest, as the next check shows for 1.
    EXPECT_EQ (c.modView.focusedModSlot, 2);
    EXPECT_EQ (c.nearestActiveModSlot (1), 1);

    undo (p);
    EXPECT_TRUE (p.isModSlotActive (9));
}

TEST (EditorModSlotOps, DuplicateCopiesIntoTheFirstFreeSlotWithItsName)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    activateFirst (p, 6);   // MOD 7 is the first free slot
    setParam (p, "lfo3_rate", 0.8f);
    p.setModSlotSource (2, talven::sourceEnv);
    // A slot's name is a property of the state tree and not a parameter, so the duplicate has to
    // carry it over separately. The key counts from one: slot 2 uses lfo3Name.
    p.parameters.state.setProperty ("lfo3Name", "WOBBLE", nullptr);
    p.undoManager.clearUndoHistory();
    // Read before the copy, as the value that undo must bring back.
    const float freshRate = paramValue (p, "lfo7_rate");

    EXPECT_EQ (c.duplicateModSlot (2), 6);
    // The step is named after the slot that was copied, MOD 3, while adding and pasting name the
    // new slot.
    EXPECT_EQ (lastStep (p), "Duplicate MOD 3");
    EXPECT_EQ (c.modView.focusedModSlot, 6);
    EXPECT_TRUE (p.isModSlotActive (6));
    EXPECT_EQ (p.getModSlotSource (6), talven::sourceEnv);
    EXPECT_FLOAT_EQ (paramValue (p, "lfo7_rate"), 0.8f);
    EXPECT_EQ (p.parameters.state.getProperty ("lfo7Name").toString(), "WOBBLE");
    EXPECT_EQ (c.modSlots[6].titleLabel.getText(), "WOBBLE");

    // The whole copy, parameters included, is one step.
    undo (p);
    // The new slot had no name before, so undo has to remove the property and not leave it behind
    // empty.
    EXPECT_FALSE (p.parameters.state.hasProperty ("lfo7Name"));
    EXPECT_FLOAT_EQ (paramValue (p, "lfo7_rate"), freshRate);
    EXPECT_FALSE (p.undoManager.canUndo());
}

TEST (EditorModSlotOps, RenameTrimsAndDefaultNamesRemoveTheProperty)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    const juce::Identifier key ("lfo1Name");

    c.renameModSlot (0, "  BASS WOBBLE  ");
    EXPECT_EQ (p.parameters.state.getProperty (key).toString(), "BASS WOBBLE");
    EXPECT_EQ (lastStep (p), "Rename MOD 1");
    EXPECT_EQ (c.modSlots[0].titleLabel.getText(), "BASS WOBBLE");

    // A text that is the default name or blank after trimming is not stored: the property is
    // removed and the label falls back to MOD 1.
    for (const char* text : { "MOD 1", "   ", "" })
    {
        // Gives the slot a stored name first in each round; otherwise the second and third text
        // would have nothing to remove and would record no step.
        c.renameModSlot (0, "BASS WOBBLE");
        c.renameModSlot (0, text);
        EXPECT_FALSE (p.parameters.state.hasProperty (key)) << text;
        EXPECT_EQ (c.modSlots[0].titleLabel.getText(), "MOD 1");
        EXPECT_EQ (lastStep (p), "Rename MOD 1");
    }
    // The same name again records nothing.
    p.undoManager.clearUndoHistory();
    // No name is stored at this point, so asking for the default changes nothing and must not
    // leave an empty step.
    c.renameModSlot (0, "MOD 1");
    EXPECT_FALSE (p.undoManager.canUndo());
}

TEST (EditorModSlotOps, ResetClearAndSourceChangeAreNamedSteps)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    activateFirst (p, 2);
    p.setModSlotSource (1, talven::sourceEnv);
    p.setModDepth (1, 10, 0.7f);
    p.saveModRoutingsToState (nullptr);
    setParam (p, "lfo2_depth", 0.3f);
    p.undoManager.clearUndoHistory();

    // Reset keeps source and routings, parameters go to their defaults.
    c.resetModSlotToDefaults (1);
    EXPECT_EQ (lastStep (p), "Reset MOD 2");
    EXPECT_EQ (p.getModSlotSource (1), talven::sourceEnv);
    // Unchanged by the reset: source and depth belong to the slot's routing state, while only its
    // parameters are set back.
    EXPECT_FLOAT_EQ (p.getModDepth (1, 10), 0.7f);
    EXPECT_NE (paramValue (p, "lfo2_depth"), 0.3f);
    undo (p);
    EXPECT_NEAR (paramValue (p, "lfo2_depth"), 0.3f, 1.0e-4f);

    // A value the parameter state has not copied into its tree yet (its
    // timer has not run) is still there after undoing the reset.
    p.parameters.getParameter ("lfo2_depth")->setValueNotifyingHost (0.6f);
    // The tree still says 0.3 while the parameter is at 0.6. The reset has to write 0.6 into the
    // tree before it sets the default, or the undo below would return to 0.3.
    c.resetModSlotToDefaults (1);
    EXPECT_FLOAT_EQ (paramValue (p, "lfo2_depth"), 0.0f);
    undo (p);
    EXPECT_NEAR (paramValue (p, "lfo2_depth"), 0.6f, 1.0e-4f);

    c.clearModSlotRoutings (1);
    EXPECT_EQ (lastStep (p), "Clear MOD 2 Routings");
    EXPECT_FLOAT_EQ (p.getModDepth (1, 10), 0.0f);
    undo (p);
    EXPECT_FLOAT_EQ (p.getModDepth (1, 10), 0.7f);

    c.focusModSlot (1);
    c.changeModSlotSource (1, talven::sourceStep);
    EXPECT_EQ (lastStep (p), "Set MOD 2 Source");
    EXPECT_EQ (p.getModSlotSource (1), talven::sourceStep);
    // The box's ids are the source type plus one, because JUCE uses the id 0 for no selection.
    EXPECT_EQ (c.modSlots[1].sourceBox.getSelectedId(), talven::sourceStep + 1);
}

TEST (EditorModSlotOps, EditShapeOpensTheSourcesEditor)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    activateFirst (p, 4);
    juce::String opened;
    // Replaces the popout by a note that it was asked for, so the X/Y case needs no window.
    c.onOpenXyPopout = [&] { opened = "xy"; };
    // The MSEG and sequence editors open in their real windows.
    auto openedWindow = [&]() -> juce::String {
        // The window objects may not exist yet, so each pointer is tested before its visibility.
        if (c.drawEditorWindows != nullptr && c.drawEditorWindows->mseg != nullptr
            && c.drawEditorWindows->mseg->isVisible())
            return "mseg";
        if (c.isSequenceEditorShowing())
            return "step " + juce::String (c.sequenceEditor->content.slot);
        return {};
    };

    // The order of the rows matters, because focus carries over from one to the next. MSEG opens
    // without taking the focus, so it stays at 0; STEP and X/Y PAD move it to their own slot; the
    // LFO row opens nothing and keeps the 3 that the X/Y row left.
    const struct
    {
        int slot, source;
        const char* expect;
        int focus;
    } cases[] = {
        { 1, talven::sourceMseg, "mseg", 0 },
        { 2, talven::sourceStep, "step 2", 2 },
        { 3, talven::sourceXyPad, "xy", 3 },
        { 0, talven::sourceLfo, "", 3 },   // no MOD MATRIX showing: nothing
    };
    for (const auto& k : cases)
    {
        p.setModSlotSource (k.slot, k.source);
        opened.clear();
        if (k.focus == 0)
            c.focusModSlot (0);
        c.editModSlotShape (k.slot);
        if (opened.isEmpty())
            opened = openedWindow();
        // Closes what this round opened, after it was noted. A window left open would be reported
        // again as the result of the next case.
        c.closeDrawEditors();
        c.hideOwnedWindows();
        EXPECT_EQ (opened, juce::String (k.expect)) << k.source;
        EXPECT_EQ (c.modView.focusedModSlot, k.focus) << k.source;
    }
}

//==============================================================================
TEST (EditorModSyncMenu, RowsFollowTheSourceAndDomain)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    // Division rows use the division itself as their id, so 16 stands for 16. The other rows start
    // at 101, clear of these.
    const std::vector<int> divisions { 1, 2, 4, 8, 16, 32, 64 };
    auto with = [&] (std::vector<int> extra) {
        auto ids = divisions;
        ids.insert (ids.end(), extra.begin(), extra.end());
        return ids;
    };
    // Sources that run in steps have four switch points, 120 to 123. The others have no STEP row,
    // so their list ends at 122.
    const auto stepRows = with ({ 101, 102, 103, 120, 121, 122, 123, 110, 200 });
    const auto beatRows = with ({ 101, 102, 103, 120, 121, 122, 110, 200 });

    const struct
    {
        int source;
        bool perVoice;
        std::vector<int> ids;
    } cases[] = {
        { talven::sourceLfo, false, beatRows },     { talven::sourceMseg, false, beatRows },
        { talven::sourceStep, false, stepRows },    { talven::sourcePachinko, false, stepRows },
        { talven::sourceMseg, true, divisions },    { talven::sourcePachinko, true, divisions },
        { talven::sourcePlay, false, divisions },   { talven::sourceEnv, false, divisions },
        { talven::sourceXyPad, false, divisions },  { talven::sourceContext, false, divisions },
    };
    for (const auto& k : cases)
    {
        p.setModSlotSource (4, k.source);
        // Both flags are written in every round, with false for sources they do not belong to, so
        // a per-voice setting from an earlier case cannot leak into the next one on the same slot.
        p.setModMsegPerVoice (4, k.perVoice && k.source == talven::sourceMseg);
        p.setPachinkoVoicing (4, k.perVoice && k.source == talven::sourcePachinko);
        // Checks that the setup took effect: domain 1 is per voice. Sources without a rate are
        // left out of this check.
        if (talven::modSourceHasRate (k.source))
        {
            ASSERT_EQ (p.getModSlotDomain (4) == 1, k.perVoice) << k.source;
        }
        EXPECT_EQ (idsOf (c.buildModSyncDivMenu (4)), k.ids) << "source " << k.source << " per voice " << k.perVoice;
    }

    // Texts and section headers of a STEP slot.
    p.setModSlotSource (4, talven::sourceStep);
    juce::StringArray texts;
    // Drops the seven division rows, whose ids end at 64, and keeps the headers whatever their id.
    for (const auto& i : itemsOf (c.buildModSyncDivMenu (4)))
        if (i.id > 64 || i.header)
            texts.add (i.text);
    EXPECT_EQ (texts.joinIntoString ("|"), "SYNC MULT STEPS|x1/4 TO x4 (DEFAULT)|x1/2 TO x2|x1/8 TO x8|SWITCH AT|"
                                           "STEP (DEFAULT)|BEAT|BAR|CYCLE|SHOW LIVE RESULT|ASSIGN TO...");
    p.setModSlotSource (4, talven::sourceLfo);
    texts.clear();
    // Only the switch rows. An LFO's first one is BEAT and carries the default mark that STEP has
    // for a step source.
    for (const auto& i : itemsOf (c.buildModSyncDivMenu (4)))
        if (i.id >= 120 && i.id < 200)
            texts.add (i.text);
    EXPECT_EQ (texts.joinIntoString ("|"), "BEAT (DEFAULT)|BAR|CYCLE");
}

TEST (EditorModSyncMenu, TicksAndChoicesStoreTheSwitchPoint)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    // Refers to the engine's own slot settings, so the checks see what is stored and not what the
    // menu shows.
    auto& settings = p.modEngine.slots[2];

    // Stored values are 0 for the default and 1 to 4 for STEP, BEAT, BAR and CYCLE. A STEP source
    // shows them at 120 to 123, so 2 ticks 121. An LFO has no STEP row, so everything shifts by
    // one: 0, 1 and 2 all tick BEAT at 120, and 3 ticks BAR at 121.
    const struct
    {
        int source, stored, ticked;
    } ticks[] = {
        { talven::sourceStep, 0, 120 }, { talven::sourceStep, 1, 120 }, { talven::sourceStep, 2, 121 },
        { talven::sourceStep, 4, 123 }, { talven::sourceLfo, 0, 120 },  { talven::sourceLfo, 1, 120 },
        { talven::sourceLfo, 2, 120 },  { talven::sourceLfo, 3, 121 },  { talven::sourceMseg, 4, 122 },
    };
    for (const auto& k : ticks)
    {
        p.setModSlotSource (2, k.source);
        p.setModSyncMultSwitch (2, k.stored);
        EXPECT_EQ (tickedIn (c.buildModSyncDivMenu (2), 120, 124), k.ticked) << k.source << " / " << k.stored;
    }

    // The way back from row to stored value. The first row stores 0, the default, and not its own
    // number. The same id means different things by source: 122 is BAR, stored as 3, for a step
    // source but CYCLE, stored as 4, for MSEG.
    const struct
    {
        int source, id, stored;
    } choices[] = {
        { talven::sourceStep, 120, 0 }, { talven::sourceStep, 121, 2 }, { talven::sourceStep, 123, 4 },
        { talven::sourceLfo, 120, 0 },  { talven::sourceLfo, 121, 3 },  { talven::sourcePachinko, 122, 3 },
        { talven::sourceMseg, 122, 4 },
    };
    for (const auto& k : choices)
    {
        p.setModSlotSource (2, k.source);
        // None of the expected results is 1, so starting there makes each choice a real change
        // that has to be written and recorded.
        p.setModSyncMultSwitch (2, 1);
        c.handleModSyncDivChoice (2, true, k.id);
        EXPECT_EQ (settings.syncMultSwitch, k.stored) << k.source << " / " << k.id;
        EXPECT_EQ (lastStep (p), "Set MOD 3 Sync Mult Switch");
    }
    // An LFO has no fourth switch item: 123 does nothing.
    p.setModSlotSource (2, talven::sourceLfo);
    p.setModSyncMultSwitch (2, 3);
    c.handleModSyncDivChoice (2, true, 123);
    EXPECT_EQ (settings.syncMultSwitch, 3);

    // The order makes every choice a change, since the set starts at 0: 103 stores 2, 101 stores 0
    // and 102 stores 1. Undoing the last one therefore leads back to 0. The false argument, which
    // picks the denominator for a division, plays no part for these ids.
    for (int id : { 103, 101, 102 })
    {
        c.handleModSyncDivChoice (2, false, id);
        EXPECT_EQ (settings.syncMultSet, id - 101);
        EXPECT_EQ (lastStep (p), "Set MOD 3 Sync Mult Steps");
        EXPECT_EQ (tickedIn (c.buildModSyncDivMenu (2), 101, 103), id);
    }
    undo (p);
    EXPECT_EQ (settings.syncMultSet, 0);
}

TEST (EditorModSyncMenu, DivisionIsOneStepAndShowLiveIsRemembered)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    const float num = paramValue (p, "lfo2_syncnum"), den = paramValue (p, "lfo2_syncden");

    // The flag tells which half of the fraction the menu belongs to: true sets the numerator,
    // false the denominator.
    c.handleModSyncDivChoice (1, true, 8);
    EXPECT_FLOAT_EQ (paramValue (p, "lfo2_syncnum"), 8.0f);
    EXPECT_EQ (lastStep (p), "Sync division");
    c.handleModSyncDivChoice (1, false, 32);
    EXPECT_FLOAT_EQ (paramValue (p, "lfo2_syncden"), 32.0f);
    // Each choice is a step of its own, so the first undo restores the denominator and leaves the
    // numerator at 8.
    undo (p);
    EXPECT_FLOAT_EQ (paramValue (p, "lfo2_syncden"), den);
    EXPECT_FLOAT_EQ (paramValue (p, "lfo2_syncnum"), 8.0f);
    undo (p);
    EXPECT_FLOAT_EQ (paramValue (p, "lfo2_syncnum"), num);

    // Ids that are no division, and a dismissed menu, change nothing.
    p.undoManager.clearUndoHistory();
    // 0 is a dismissed menu, 3 lies between two divisions, and 99, 124 and 150 fall just outside
    // or between the groups of ids in use.
    for (int id : { 0, 3, 99, 124, 150 })
        c.handleModSyncDivChoice (1, true, id);
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_FLOAT_EQ (paramValue (p, "lfo2_syncnum"), num);

    // This switch is a user setting of the editor and not part of the sound, so it is saved with
    // the settings and does not enter the undo history.
    const bool live = c.settingsFlags.syncMultShowLive;
    c.handleModSyncDivChoice (1, true, 110);
    EXPECT_EQ (c.settingsFlags.syncMultShowLive, ! live);
    // The old value is passed as the fallback, so a setting that was never saved returns it and
    // fails the check.
    EXPECT_EQ (p.userSettings.getBool ("syncMultShowLive", live), ! live);
    EXPECT_EQ (tickedIn (c.buildModSyncDivMenu (1), 110, 110) == 110, ! live);
    EXPECT_FALSE (p.undoManager.canUndo());
}

TEST (EditorModSyncMenu, SyncDisplaysFollowTheSyncSwitch)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    auto& m = c.modSlots[3];
    p.setModSlotActive (3, true, nullptr);
    for (float on : { 0.0f, 1.0f })
    {
        setParam (p, "lfo4_syncon", on);
        // Called by hand, so the test does not wait for the editor to refresh by itself.
        c.refreshModSyncDisplays();
        EXPECT_EQ (m.syncNumSlider.isEnabled(), on > 0.5f);
        EXPECT_EQ (m.syncDenSlider.isEnabled(), on > 0.5f);
        EXPECT_EQ (m.syncSlashLabel.isEnabled(), on > 0.5f);
    }

    // A modulated SYNC MULT shows its live result while SHOW LIVE RESULT is on.
    setParam (p, "lfo4_syncnum", 1.0f);
    setParam (p, "lfo4_syncden", 4.0f);
    // The live result is only of interest when something modulates the SYNC MULT, so slot 0 is
    // routed to it.
    p.setModDepth (0, modSyncTarget (3), 1.0f);
    // The exponent in use is 0 and the one waiting is 1, and the display goes by the waiting one:
    // 2 to the power of 1 is x2, which turns 1/4 into 1/8. As the two differ, the change is
    // reported as pending.
    p.tempoState.modSyncMult[3].displayExponent = 0;
    p.tempoState.modSyncMult[3].displayTarget = 1;
    juce::String name, division;
    bool pending = false;
    ASSERT_TRUE (c.modSyncMultLive (3, name, division, pending));
    EXPECT_EQ (name, "x2");
    EXPECT_EQ (division, "1/8");
    EXPECT_TRUE (pending);
    // Set explicitly in both directions, because the flag's starting value comes from the user's
    // settings.
    c.settingsFlags.syncMultShowLive = true;
    c.refreshModSyncDisplays();
    EXPECT_EQ (m.syncCaption.leftPart.getText(), "x2");
    EXPECT_EQ (m.syncCaption.rightPart.getText(), "1/8");
    c.settingsFlags.syncMultShowLive = false;
    c.refreshModSyncDisplays();
    EXPECT_TRUE (m.syncCaption.leftPart.getText().isEmpty());
}
