// SYNC MULT rows of the effects, PLAY and the MOD slots as the real editor
// offers them (division menus and ASSIGN TO menus), what a chosen row
// stores with its undo step, and the live result texts and captions.
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "state/FenkModTargetTable.h"
#include "unit/ui/editor/FenkEditorMenuSpy.h"

using namespace fenkeditortest;

namespace
{
// Keeps the rows in their order, so comparing the result checks both the wording and the position
// of every row.
juce::StringArray textsOf (const std::vector<fenkassign::ExtraItem>& rows)
{
    juce::StringArray texts;
    for (auto& r : rows)
        texts.add (r.text);
    return texts;
}

// Returns the index within the whole list and not within the group, so the first SWITCH AT row of
// an effect is 3. The first ticked row wins, and -1 means the group has none.
int tickedRow (const std::vector<fenkassign::ExtraItem>& rows, const juce::String& group)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].group == group && rows[i].ticked)
            return (int) i;
    return -1;
}

// Takes the value in the parameter's own units and converts it to the 0 to 1 range that hosts use.
// For an unknown id the ASSERT leaves only this helper, so the calling test is marked as failed
// but carries on.
void setPlain (FenkAudioProcessor& p, const juce::String& id, float plain)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

int undoCount (FenkAudioProcessor& p) { return p.undoManager.getUndoDescriptions().size(); }

struct SyncMenus
{
    SyncMenus()
    {
        f.makeEditor();
        // Building the editor may leave steps of its own, so the history is cleared to let the
        // tests count from zero.
        p().undoManager.clearUndoHistory();
    }
    FenkEditorContent& c() { return f.content(); }
    FenkAudioProcessor& p() { return *f.processor; }
    EditorFixture f;
};
} // namespace

TEST (SyncMultMenus, RowsOfTheEffectsPlayAndModSlots)
{
    SyncMenus t;
    auto& c = t.c();
    auto& p = t.p();
    // The row numbers are used throughout the tests below: 0 to 2 are the steps, 3 to 5 the switch
    // points and 6 the live result. PLAY and the step sources have one more switch row, which
    // moves the live result to 7.
    const juce::StringArray fx { "x1/4 TO x4 (DEFAULT)", "x1/2 TO x2", "x1/8 TO x8", "BEAT (DEFAULT)", "BAR", "CYCLE",
                                 "SHOW LIVE RESULT" };
    for (int type : { 2, 3, 5 })
    {
        const auto rows = c.fxSyncMultMenuRows (type);
        EXPECT_EQ (textsOf (rows), fx) << type;
        EXPECT_EQ (rows[0].group, "SYNC MULT STEPS");
        EXPECT_EQ (rows[3].group, "SWITCH AT");
        EXPECT_TRUE (rows[6].group.isEmpty());
    }
    // Types without a multiplier, and -1, give an empty list, so callers can ask for any type
    // without checking it first.
    for (int type : { -1, 0, 1, 4, 6, 7 })
        EXPECT_TRUE (c.fxSyncMultMenuRows (type).empty()) << type;

    EXPECT_EQ (textsOf (c.playSyncMultMenuRows()),
               (juce::StringArray { "x1/4 TO x4 (DEFAULT)", "x1/2 TO x2", "x1/8 TO x8", "STEP (DEFAULT)", "BEAT", "BAR",
                                    "PATTERN", "SHOW LIVE RESULT" }));

    // The MOD rows follow the slot's source: STEP and PACHINKO switch at
    // their step by default, everything else at the beat.
    p.setModSlotActive (2, true, nullptr);
    p.setModSlotSource (2, talven::sourceStep);
    EXPECT_EQ (textsOf (c.modSyncMultMenuRows (2)),
               (juce::StringArray { "x1/4 TO x4 (DEFAULT)", "x1/2 TO x2", "x1/8 TO x8", "STEP (DEFAULT)", "BEAT", "BAR",
                                    "CYCLE", "SHOW LIVE RESULT" }));
    p.setModSlotSource (2, talven::sourceLfo);
    EXPECT_EQ (textsOf (c.modSyncMultMenuRows (2)), fx);
    // Slot numbers count from 0 and 12 is the first one past the end; both ends give an empty
    // list.
    EXPECT_TRUE (c.modSyncMultMenuRows (-1).empty());
    EXPECT_TRUE (c.modSyncMultMenuRows (12).empty());
}

TEST (SyncMultMenus, ChosenRowsStoreTheirValueInOneNamedStep)
{
    SyncMenus t;
    auto& c = t.c();
    auto& p = t.p();
    auto& rack = p.fxRackState;

    // DELAY through its division menu's ids (101 + row).
    c.handleFxSyncDivChoice (3, true, 101 + 2);
    // DELAY is effect type 3 but entry 1 in the rack's multiplier settings, and SMEAR is type 5
    // but entry 2. The menu id 103 is 101 plus row 2.
    EXPECT_EQ (rack.syncMultSet (1), 2);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Set DELAY Sync Mult Steps");
    EXPECT_EQ (tickedRow (c.fxSyncMultMenuRows (3), "SYNC MULT STEPS"), 2);
    c.handleFxSyncDivChoice (3, true, 101 + 4);   // BAR
    // The stored number names the switch point and does not count rows: 0 is the menu's default, 2
    // BEAT, 3 BAR and 4 the longest one. BAR therefore stores 3 here although it is only the
    // second SWITCH AT row.
    EXPECT_EQ (rack.syncMultSwitch (1), 3);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Set DELAY Sync Mult Switch");
    // The first SWITCH AT row stores 0, which ticks that row again.
    c.handleFxSyncDivChoice (3, true, 101 + 3);
    EXPECT_EQ (rack.syncMultSwitch (1), 0);
    EXPECT_EQ (tickedRow (c.fxSyncMultMenuRows (3), "SWITCH AT"), 3);
    p.undoManager.undo();
    // Undo takes back only the last choice, from 0 to 3, which shows that each choice was a step
    // of its own.
    EXPECT_EQ (rack.syncMultSwitch (1), 3);
    EXPECT_EQ (rack.syncMultSet (2), 0) << "SMEAR untouched";

    // PLAY: first switch row 0, PATTERN 4.
    c.applyPlaySyncMult (6);
    EXPECT_EQ (p.modEngine.playSyncMultSwitch, 4);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Set PLAY Sync Mult Switch");
    c.applyPlaySyncMult (3);
    EXPECT_EQ (p.modEngine.playSyncMultSwitch, 0);
    EXPECT_EQ (tickedRow (c.playSyncMultMenuRows(), "SWITCH AT"), 3);
    c.applyPlaySyncMult (1);
    EXPECT_EQ (p.modEngine.playSyncMultSet, 1);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Set PLAY Sync Mult Steps");

    // MOD 3: an LFO's BAR (row 4) stores 3; a STEP slot's row 4 is BEAT (2).
    p.setModSlotActive (2, true, nullptr);
    p.setModSlotSource (2, talven::sourceLfo);
    struct Case
    {
        // The same row means different things per source: row 4 is BAR for an LFO and stores 3,
        // but BEAT for STEP and stores 2, because the step sources have an extra row in front.
        int source, row, stored;
    };
    for (auto k : { Case { talven::sourceLfo, 4, 3 }, Case { talven::sourceLfo, 5, 4 }, Case { talven::sourceStep, 4, 2 },
                    Case { talven::sourceStep, 6, 4 }, Case { talven::sourcePachinko, 5, 3 },
                    Case { talven::sourceLfo, 3, 0 } })
    {
        // The source is set before the row is applied, since it decides which list the row number
        // refers to. Neighbouring cases store different values, so each choice is a real change.
        p.setModSlotSource (2, k.source);
        c.applyModSyncMult (2, k.row);
        EXPECT_EQ (p.modEngine.slots[2].syncMultSwitch, k.stored) << k.source << " row " << k.row;
        EXPECT_EQ (p.undoManager.getUndoDescription(), "Set MOD 3 Sync Mult Switch");
    }
    c.applyModSyncMult (2, 1);
    EXPECT_EQ (p.modEngine.slots[2].syncMultSet, 1);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Set MOD 3 Sync Mult Steps");
}

TEST (SyncMultMenus, BadRowsTypesAndSlotsDoNothing)
{
    SyncMenus t;
    auto& c = t.c();
    auto& p = t.p();
    const bool live = c.settingsFlags.syncMultShowLive;
    // The whole parameter state is compared as text at the end, so a stray write to some other
    // setting would show up as well.
    const auto before = p.parameters.copyState().toXmlString();
    c.applyFxSyncMult (3, -1);
    c.applyFxSyncMult (3, 7);
    c.applyFxSyncMult (4, 0);
    c.applyFxSyncMult (0, 2);
    // The id stands for row 9, past the seven rows of an effect. For the direct calls, 7 is the
    // first bad row of an effect and 8 the first of PLAY.
    c.handleFxSyncDivChoice (3, true, 101 + 9);
    c.applyPlaySyncMult (-1);
    c.applyPlaySyncMult (8);
    c.applyModSyncMult (-1, 0);
    c.applyModSyncMult (12, 0);
    c.applyModSyncMult (0, -2);
    c.applyModSyncMult (0, 99);
    c.overlayExtraItemChosen (-1, 0);
    // targetCount is one past the last valid target, the upper counterpart of the -1 above.
    c.overlayExtraItemChosen (fenkmodtargets::targetCount, 0);
    EXPECT_EQ (undoCount (p), 0);
    EXPECT_EQ (c.settingsFlags.syncMultShowLive, live);
    EXPECT_EQ (p.parameters.copyState().toXmlString(), before);
}

TEST (SyncMultMenus, ShowLiveResultIsOneSharedSavedSwitch)
{
    SyncMenus t;
    auto& c = t.c();
    auto& p = t.p();
    ASSERT_TRUE (c.settingsFlags.syncMultShowLive);
    c.applyFxSyncMult (5, 6);   // from SMEAR's menu
    EXPECT_FALSE (c.settingsFlags.syncMultShowLive);
    // The fallback given to getBool is the opposite of the expected value here and below, so a
    // setting that was never saved would fail the check.
    EXPECT_FALSE (p.userSettings.getBool ("syncMultShowLive", true));
    EXPECT_FALSE (c.playSyncMultMenuRows()[7].ticked);
    EXPECT_FALSE (c.modSyncMultMenuRows (0).back().ticked);
    c.applyPlaySyncMult (7);   // back on from PLAY's
    EXPECT_TRUE (c.settingsFlags.syncMultShowLive);
    EXPECT_TRUE (p.userSettings.getBool ("syncMultShowLive", false));
    // The row is worked out from the list's size because the live result is last but not at a
    // fixed index: a slot has seven or eight rows, depending on its source.
    c.applyModSyncMult (0, (int) c.modSyncMultMenuRows (0).size() - 1);
    EXPECT_FALSE (c.settingsFlags.syncMultShowLive);
    EXPECT_TRUE (c.fxSyncMultMenuRows (2)[6].text == "SHOW LIVE RESULT" && ! c.fxSyncMultMenuRows (2)[6].ticked);
    EXPECT_EQ (undoCount (p), 0) << "a preference, not an edit";
}

TEST (SyncMultMenus, LiveTextsOfModSlotsPlayAndEffects)
{
    SyncMenus t;
    auto& c = t.c();
    auto& p = t.p();
    // Each MOD slot has its own multiplier target, in slot order from the first one.
    const int slot = 2, target = fenkmodtargets::firstSyncMultTarget + slot;
    p.setModSlotActive (slot, true, nullptr);
    p.setModSlotActive (5, true, nullptr);
    p.setModSlotSource (slot, talven::sourceLfo);
    setPlain (p, "lfo3_syncon", 1.0f);
    setPlain (p, "lfo3_syncnum", 1.0f);
    setPlain (p, "lfo3_syncden", 4.0f);
    // Both fields are exponents of two: displayExponent is the factor in force and displayTarget
    // the one asked for. 1 is x2, 0 is x1 and -1 is x1/2. Writing them directly avoids having to
    // run audio.
    auto& sync = p.tempoState.modSyncMult[(size_t) slot];

    // No route and x1 in force: nothing to show.
    EXPECT_TRUE (c.modSyncMultLiveText (slot).isEmpty());
    // No route but x2 still in force: the pending return to x1 shows.
    sync.displayExponent = 1;
    EXPECT_EQ (c.modSyncMultLiveText (slot), "x2 > x1 (1/4 -> 1/8)");
    sync.displayExponent = 0;

    // MOD 6 asks for x2: waiting, then in force.
    p.setModDepth (5, target, 0.5f);
    sync.displayTarget = 1;
    // While a change is waiting, the result in brackets still belongs to the factor in force, so
    // 1/4 at x1 stays 1/4. Once x2 takes over it becomes 1/8.
    EXPECT_EQ (c.modSyncMultLiveText (slot), "x1 > x2 (1/4 -> 1/4)");
    juce::String name, division;
    bool pending = false;
    ASSERT_TRUE (c.modSyncMultLive (slot, name, division, pending));
    // Unlike the text, the separate parts already name the factor asked for and its division, and
    // pending tells that it is not in force yet.
    EXPECT_EQ (name, "x2");
    EXPECT_EQ (division, "1/8");
    EXPECT_TRUE (pending);
    sync.displayExponent = 1;
    EXPECT_EQ (c.modSyncMultLiveText (slot), "x2 (1/4 -> 1/8)");
    EXPECT_EQ (c.syncMultHelpSuffix (-1, slot), " SYNC MULT NOW: x2 (1/4 -> 1/8).");
    ASSERT_TRUE (c.modSyncMultLive (slot, name, division, pending));
    EXPECT_FALSE (pending);

    // x1/2 slows down; a division part of 0 counts as 1.
    sync.displayExponent = sync.displayTarget = -1;
    // Stored past the parameter's own conversion, to put a zero where a denominator belongs. Read
    // as 1 it gives 1/1, and at half speed that is 2/1.
    p.parameters.getRawParameterValue ("lfo3_syncden")->store (0.0f);
    EXPECT_EQ (c.modSyncMultLiveText (slot), "x1/2 (1/1 -> 2/1)");

    // The captions follow the switch.
    c.refreshModSyncDisplays();
    EXPECT_EQ (c.modSlots[(size_t) slot].syncCaption.leftPart.getText(), "x1/2");
    // Row 6 is the live result only because the slot's source is an LFO; for a STEP source it
    // would be CYCLE. No refresh follows, so the call itself has to clear the captions.
    c.applyModSyncMult (slot, 6);   // SHOW LIVE RESULT off
    EXPECT_TRUE (c.modSlots[(size_t) slot].syncCaption.leftPart.getText().isEmpty());
    // Turned on again, as the PLAY captions checked further down depend on the same shared switch.
    c.applyModSyncMult (slot, 6);

    // A PER VOICE slot is not synced: no text.
    p.modEngine.slots[(size_t) slot].perVoice = 1;
    EXPECT_TRUE (c.modSyncMultLiveText (slot).isEmpty());
    EXPECT_FALSE (c.modSyncMultLive (slot, name, division, pending));

    // PLAY: only active slots count as routes.
    setPlain (p, "play_syncon", 1.0f);
    setPlain (p, "play_syncnum", 1.0f);
    setPlain (p, "play_syncden", 16.0f);
    p.setModDepth (7, 526, 1.0f);   // slot 8 is inactive
    // An exponent of 2 asks for x4, which turns 1/16 into 1/64. The request alone is not enough:
    // the only route so far comes from an inactive slot, so nothing is reported until slot 6 gets
    // one.
    p.playEngine.requestedSyncMultExp = 2;
    EXPECT_FALSE (c.playSyncMultLive (name, division, pending));
    p.setModDepth (5, 526, 1.0f);
    ASSERT_TRUE (c.playSyncMultLive (name, division, pending));
    EXPECT_EQ (name, "x4");
    EXPECT_EQ (division, "1/64");
    EXPECT_TRUE (pending);
    c.refreshModSyncDisplays();
    EXPECT_EQ (c.playSyncCaption.leftPart.getText(), "x4");
    EXPECT_EQ (c.playSyncCaption.rightPart.getText(), "1/64");

    // DELAY: off without SYNC, then with its route.
    EXPECT_FALSE (c.fxSyncMultLive (3, name, division, pending));
    setPlain (p, "fxDelay_syncon", 1.0f);
    setPlain (p, "fxDelay_syncnum", 3.0f);
    setPlain (p, "fxDelay_syncden", 8.0f);
    p.setModDepth (5, 562, 0.25f);
    // With the requested and shown exponents equal nothing is pending, and 3/8 at half speed is
    // 3/4. Asking for 1 while -1 is still shown makes it wait, with the division already given for
    // x2: 3/16.
    p.syncMultiplier.effects[1].requested = -1;
    p.syncMultiplier.effects[1].shown = -1;
    ASSERT_TRUE (c.fxSyncMultLive (3, name, division, pending));
    EXPECT_EQ (name, "x1/2");
    EXPECT_EQ (division, "3/4");
    EXPECT_FALSE (pending);
    EXPECT_EQ (c.syncMultHelpSuffix (3, -1), " SYNC MULT NOW: x1/2, DIVISION 3/4.");
    p.syncMultiplier.effects[1].requested = 1;
    EXPECT_EQ (c.syncMultHelpSuffix (3, -1), " SYNC MULT NOW: x2 (WAITING FOR ITS GRID LINE), DIVISION 3/16.");
    EXPECT_FALSE (c.fxSyncMultLive (4, name, division, pending));
}

TEST (SyncMultMenus, SyncMultiplierTargetsOfferTheirRowsInAssignTo)
{
    SyncMenus t;
    auto& c = t.c();
    auto& p = t.p();
    p.setModSlotActive (3, true, nullptr);
    p.setModSlotSource (3, talven::sourceStep);
    const int target = fenkmodtargets::firstSyncMultTarget + 3;

    // MOD 4's multiplier: its own rows instead of knob rows, grouped.
    auto& overlay = c.drawerModOverlay;
    // Checked with ASSERT because the next line calls it, and a callback that was not set cannot
    // be called.
    ASSERT_TRUE (overlay.extraItemsFor);
    EXPECT_EQ (textsOf (overlay.extraItemsFor (target)), textsOf (c.modSyncMultMenuRows (3)));
    EXPECT_EQ (textsOf (c.overlayExtraItems (526)), textsOf (c.playSyncMultMenuRows()));
    EXPECT_EQ (textsOf (c.overlayExtraItems (562)), textsOf (c.fxSyncMultMenuRows (3)));

    auto menu = overlay.buildAssignToMenu (target);
    juce::StringArray subMenus;
    juce::PopupMenu switchMenu;
    // The iterator stays on the top level, so the rows inside a group are reached through its
    // submenu. SWITCH AT is copied out to be walked on its own.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (auto* sub = it.getItem().subMenu.get())
        {
            subMenus.add (it.getItem().text);
            if (it.getItem().text == "SWITCH AT")
                switchMenu = *sub;
        }
    EXPECT_TRUE (subMenus.contains ("SYNC MULT STEPS"));
    ASSERT_TRUE (subMenus.contains ("SWITCH AT"));
    juce::StringArray switchRows;
    // Zero means not found. JUCE reserves that id for a menu closed without a choice, so no real
    // row has it.
    int barId = 0;
    for (juce::PopupMenu::MenuItemIterator it (switchMenu); it.next();)
    {
        switchRows.add (it.getItem().text);
        if (it.getItem().text == "BAR")
            barId = it.getItem().itemID;
    }
    EXPECT_EQ (switchRows, (juce::StringArray { "STEP (DEFAULT)", "BEAT", "BAR", "CYCLE" }));

    // Chosen through the overlay's result handler.
    ASSERT_NE (barId, 0);
    // The overlay hands out its own ids, so the one for BAR is looked up by its text and passed on
    // as if it had been clicked. BAR stores 3 here too, just as it does through the slot's own
    // menu.
    overlay.handleAssignChoice (barId);
    EXPECT_EQ (p.modEngine.slots[3].syncMultSwitch, 3);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Set MOD 4 Sync Mult Switch");
}
