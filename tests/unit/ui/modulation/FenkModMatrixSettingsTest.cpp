// The MOD slot settings of the MOD MATRIX: setting menus and their apply,
// the chips and their overflow, the inspector's settings rows, the live
// SYNC MULT division and the layer switches.
#include "FenkModMatrixTestSupport.h"
#include "FenkModMenuTestSupport.h"

using namespace fenkmatrixtest;
using fenkmenutest::entries;
using fenkmenutest::find;

namespace
{
// Fixture for the slot settings tests. Popups go to the menu catcher, which records them and can
// pick an entry by id, and a counter records how often the matrix reports changed slots.
struct MatrixSettings : MatrixFixture
{
    MenuCatcher menus;
    int slotsChanged = 0;
    void SetUp() override
    {
        // GoogleTest calls only the most derived SetUp, so the base one has to be called by hand,
        // and before the catcher and callback are attached.
        MatrixFixture::SetUp();
        menus.attach (matrix);
        matrix.onModSlotsChanged = [this] { ++slotsChanged; };
    }
    void open()
    {
        matrix.showAndRestore();
        // Opening comes after a test's first parameter and slot changes. Clearing here keeps those
        // steps out of what the test later reads from the undo history.
        processor.undoManager.clearUndoHistory();
    }
    // Returns the engine's own slot by reference, so a read after an apply sees the new value.
    // Slots count from 0 while undo names count from 1: slot (0) is MOD 1.
    auto& slot (int s) { return processor.modEngine.slots[(size_t) s]; }
    std::vector<fenkmenutest::Entry> menu (int node, int kind) { return entries (matrix.buildSettingMenu (node, kind, true)); }
};

TEST_F (MatrixSettings, EachSourceTypeOffersItsOwnSettings)
{
    // The kinds are the numbers that buildSettingMenu takes, in display order: 1 is ANCHOR, 3 is
    // ENV TIME and 6 is SWITCH AT. MACRO and XY pad have an empty list.
    struct Case
    {
        int type;
        std::vector<int> kinds;
    };
    for (const auto& c : { Case { talven::sourceLfo, { 1, 4, 6 } }, Case { talven::sourceStep, { 1, 4, 6 } },
                           Case { talven::sourceMseg, { 1, 2, 4, 6 } }, Case { talven::sourceEnv, { 3 } },
                           Case { talven::sourceMacro, {} }, Case { talven::sourceXyPad, {} } })
    {
        processor.setModSlotSource (0, c.type);
        sync();
        EXPECT_EQ (matrix.settingKindsFor (0), c.kinds) << c.type;
        juce::PopupMenu node;
        // The return value tells whether any submenu was added, so it must be false for the types
        // with an empty list.
        EXPECT_EQ (matrix.buildNodeSettingsSubmenus (0, node), ! c.kinds.empty());
        EXPECT_EQ (matrix.nodeSettingRows (0).size(), c.kinds.size());
    }
    // ENV offers only ENV TIME, in the node menu too.
    processor.setModSlotSource (0, talven::sourceEnv);
    sync();
    const auto list = entries (matrix.buildNodeMenu (0));
    EXPECT_NE (find (list, "SETTINGS > ENV TIME > x10 (UP TO 300 s)"), nullptr);
    EXPECT_EQ (find (list, "SETTINGS > ANCHOR"), nullptr);
}

TEST_F (MatrixSettings, AppliedSettingsAreNamedStepsAndUnchangedOnesNothing)
{
    // SONG POSITION (id 1002, the first case) is refused while SYNC is off, so the parameter has
    // to be on before the loop.
    setParam (processor, "lfo1_syncon", 1.0f);
    open();
    struct Case
    {
        int type, id;
        const char* undo;
        std::function<int (talven::SlotSettings&)> value;
        int expected;
    };
    // The cases share slot 0 and run in order: id 1040 is a change only because the row before it
    // left 3 stored. The last digit of an id is not always the stored value: 1041 stores 3 on an
    // LFO but 2 on a STEP source, since their SWITCH AT menus offer different units.
    const Case cases[] = {
        { talven::sourceLfo, 1002, "Set MOD 1 Anchor", [] (auto& s) { return (int) s.msegAnchor; }, 2 },
        { talven::sourceLfo, 1031, "Set MOD 1 Sync Mult Steps", [] (auto& s) { return (int) s.syncMultSet; }, 1 },
        { talven::sourceLfo, 1041, "Set MOD 1 Sync Mult Switch", [] (auto& s) { return (int) s.syncMultSwitch; }, 3 },
        { talven::sourceLfo, 1040, "Set MOD 1 Sync Mult Switch", [] (auto& s) { return (int) s.syncMultSwitch; }, 0 },
        { talven::sourceStep, 1041, "Set MOD 1 Sync Mult Switch", [] (auto& s) { return (int) s.syncMultSwitch; }, 2 },
        { talven::sourceMseg, 1012, "Set MOD 1 Trigger", [] (auto& s) { return (int) s.msegTrigger; }, 2 },
    };
    for (const auto& c : cases)
    {
        processor.setModSlotSource (0, c.type);
        sync();
        // Cleared after the source switch, so that the description and count checked below come
        // from the applied setting alone.
        processor.undoManager.clearUndoHistory();
        slotsChanged = 0;
        EXPECT_TRUE (matrix.applySettingMenuResult (0, c.id)) << c.id;
        EXPECT_EQ (c.value (slot (0)), c.expected) << c.id;
        EXPECT_EQ (processor.undoManager.getUndoDescription(), c.undo);
        EXPECT_EQ (slotsChanged, 1);
        // The same choice again changes nothing.
        processor.undoManager.clearUndoHistory();
        // With the history just cleared, canUndo() staying false proves that a repeated choice
        // adds no empty undo step.
        EXPECT_FALSE (matrix.applySettingMenuResult (0, c.id)) << c.id;
        EXPECT_FALSE (processor.undoManager.canUndo());
    }

    // SWITCH AT's DEFAULT on an LFO (BEAT) stored as 0 or 1 is the same unit.
    processor.setModSlotSource (0, talven::sourceLfo);
    processor.setModSyncMultSwitch (0, 1);
    sync();
    // The slot holds 1 and the DEFAULT entry stands for 0. Both mean BEAT on an LFO, so picking it
    // is refused rather than recorded as a change.
    EXPECT_FALSE (matrix.applySettingMenuResult (0, 1040));
    EXPECT_TRUE (find (menu (0, 6), "BEAT (DEFAULT)")->ticked);
    EXPECT_EQ (find (menu (0, 6), "STEP"), nullptr);
    EXPECT_EQ (find (menu (0, 6), "CYCLE")->id, 1042);

    // ENV TIME switches its parameter with its own names.
    processor.setModSlotSource (0, talven::sourceEnv);
    sync();
    processor.undoManager.clearUndoHistory();
    // ENV TIME lives in the parameter lfo1_timex, not in the slot's settings, so the check reads
    // the multiplier: id 1021 gives x10 and 1020 gives x1.
    EXPECT_TRUE (matrix.applySettingMenuResult (0, 1021));
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "ENV TIME x10");
    EXPECT_EQ (processor.timeMultiplierOf ("lfo1_timex"), 10);
    EXPECT_FALSE (matrix.applySettingMenuResult (0, 1021));
    EXPECT_TRUE (matrix.applySettingMenuResult (0, 1020));
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "ENV TIME x1");
    // An id is checked against the kinds the source type offers, so one that is valid for an LFO
    // is refused here.
    EXPECT_FALSE (matrix.applySettingMenuResult (0, 1002)) << "no ANCHOR for an ENV";
    EXPECT_FALSE (matrix.applySettingMenuResult (0, 999));
}

TEST_F (MatrixSettings, APerVoiceSlotOffersOnlyAutoAndSongPositionNeedsSync)
{
    processor.setModSlotSource (0, talven::sourceMseg);
    processor.setModMsegAnchor (0, 1);
    open();
    auto list = menu (0, 1);
    EXPECT_TRUE (list.front().isHeader);
    EXPECT_EQ (list.front().text, "ANCHOR");
    EXPECT_TRUE (find (list, "NOTE-ON")->ticked);
    EXPECT_FALSE (find (list, "SONG POSITION")->enabled);   // SYNC off
    // Applying checks the same condition as the menu: a disabled choice is refused even when its
    // id is passed in directly.
    EXPECT_FALSE (matrix.applySettingMenuResult (0, 1002));

    processor.setModMsegPerVoice (0, true);
    sync();
    ASSERT_EQ (slot (0).perVoice, 1);
    list = menu (0, 1);
    // Entries without a positive id, such as the header, cannot be chosen, so their enabled state
    // is not checked.
    for (const auto& e : list)
        if (e.id > 0)
        {
            EXPECT_EQ (e.enabled, e.text == "AUTO") << e.text;
        }
    for (int kind : { 2, 4, 6 })
        for (const auto& e : menu (0, kind))
            if (e.id > 0)
            {
                EXPECT_FALSE (e.enabled) << kind << " " << e.text;
            }
    EXPECT_FALSE (matrix.applySettingMenuResult (0, 1003));
    // The slot still holds 1 (NOTE-ON), so AUTO is a real change to 0 and returns true.
    EXPECT_TRUE (matrix.applySettingMenuResult (0, 1000));   // AUTO still applies
    EXPECT_EQ (slot (0).msegAnchor, 0);

    // The rows show what is set, dimmed while it has no effect.
    processor.setModMsegAnchor (0, 3);
    sync();
    const auto rows = matrix.nodeSettingRows (0);
    // An MSEG has the kinds 1, 2, 4 and 6, one row each in that order, which makes rows[3] SWITCH
    // AT.
    ASSERT_EQ (rows.size(), 4u);
    EXPECT_EQ (rows[0].label, "ANCHOR");
    EXPECT_EQ (rows[0].value, "FREE");
    EXPECT_TRUE (rows[0].dim);
    EXPECT_EQ (rows[0].kind, 1);
    EXPECT_EQ (rows[3].label, "SWITCH AT");
    EXPECT_EQ (rows[3].value, "BEAT");
    EXPECT_FALSE (rows[3].dim);
}

TEST_F (MatrixSettings, AChipOpensItsMenuAndManyChipsEndInAnOverflowChip)
{
    processor.setModSlotSource (0, talven::sourceMseg);
    processor.setModMsegAnchor (0, 3);
    processor.setModMsegTrigger (0, 1);
    open();
    const auto chips = matrix.layoutNodeChips (0);
    ASSERT_FALSE (chips.empty());
    const auto anchor = chips.front();
    EXPECT_EQ (anchor.kind, MmChipKind::Anchor);
    // Chip areas are in graph units, while a click needs view coordinates, hence view().
    click (view (anchor.area().getCentre()));
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (entries (menus.last()).front().text, "ANCHOR");
    menus.pick (1001);
    EXPECT_EQ (slot (0).msegAnchor, 1);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Set MOD 1 Anchor");
    // The layout is asked for again because the pick changed the anchor, and with it the chip's
    // text.
    hover (view (matrix.layoutNodeChips (0).front().area().getCentre()));
    EXPECT_EQ (matrix.hoveredChipNode, 0);
    EXPECT_TRUE (matrix.tooltipText.startsWith ("ANCHOR: NOTE-ON"));

    // Ten tags too wide to share a row and two chips: rows 8.. and the last
    // of row 7 go behind "+6".
    auto& node = matrix.sourceNodes[0];
    node.tags.clear();
    for (int i = 0; i < 10; ++i)
        node.tags.push_back ("A VERY LONG TAG TEXT NUMBER " + juce::String (i));
    const auto laid = matrix.layoutNodeChips (0);
    ASSERT_FALSE (laid.empty());
    const auto& more = laid.back();
    EXPECT_EQ (more.kind, MmChipKind::More);
    // Ten tags and the ANC and TRG chips make 12 items. Six tags keep rows 0 to 5, so 12 - 6 = 6
    // are hidden, and the tooltip names them in order.
    EXPECT_EQ (more.text, "+6");
    EXPECT_EQ (more.row, 6);
    EXPECT_EQ (more.tooltip, "MORE: A VERY LONG TAG TEXT NUMBER 6, A VERY LONG TAG TEXT NUMBER 7, A VERY LONG TAG TEXT "
                             "NUMBER 8, A VERY LONG TAG TEXT NUMBER 9, ANC NOTE-ON, TRG KEYS");
    int onSeventh = 0;
    for (const auto& c : laid)
        onSeventh += c.row == 6 ? 1 : 0;
    // The overflow chip takes the place of the tag that would have stood in the last row, so it
    // stands there alone.
    EXPECT_EQ (onSeventh, 1);
    int n = -1;
    MmNodeChip hit;
    // The overflow chip can be hit although it opens no menu, while a plain tag cannot be hit at
    // all.
    EXPECT_TRUE (matrix.chipAt (more.area().getCentre(), n, hit));
    EXPECT_EQ (hit.kind, MmChipKind::More);
    EXPECT_FALSE (matrix.chipAt (laid.front().area().getCentre(), n, hit)) << "tags are not hit";
    const auto before = menus.shown.size();
    click (view (more.area().getCentre()));
    EXPECT_EQ (menus.shown.size(), before) << "the overflow chip opens no menu";
}

TEST_F (MatrixSettings, TheLiveDivisionOfASyncedSlotFollowsItsSyncMultStep)
{
    activate (1, talven::sourceLfo);
    open();
    struct Case
    {
        float num, den;
        int step;
        const char *division, *name;
    };
    // The step is a power of two applied to the speed, so the note length goes the other way: 1/4
    // at step 1 (x2) becomes 1/8, and 3/8 at step -1 (x1/2) becomes 6/8, shown as 3/4.
    for (const auto& c : { Case { 1, 4, 1, "1/8", "x2" }, Case { 3, 8, -1, "3/4", "x1/2" }, Case { 1, 4, 0, "1/4", "x1" } })
    {
        setParam (processor, "lfo1_syncon", 1.0f);
        setParam (processor, "lfo1_syncnum", c.num);
        setParam (processor, "lfo1_syncden", c.den);
        // MOD 2 modulates SYNC MULT. That is what makes the third case show a text even at x1;
        // without it, x1 shows nothing, as checked after the loop.
        processor.setModDepth (1, target ("lfo1_syncmult"), 0.5f);
        processor.tempoState.modSyncMult[0].displayExponent = 0;
        // The exponent in effect stays 0 while the target is the step, so the change is pending
        // for 1 and -1 but not for 0.
        processor.tempoState.modSyncMult[0].displayTarget = c.step;
        juce::String step, division;
        bool pending = false;
        ASSERT_TRUE (matrix.liveSyncDivisionText (0, step, division, pending));
        EXPECT_EQ (division, c.division);
        EXPECT_EQ (step, c.name);
        EXPECT_EQ (pending, c.step != 0);
    }
    // Unmodulated and at x1: nothing to show; unsynced: nothing at all.
    processor.setModDepth (1, target ("lfo1_syncmult"), 0.0f);
    // The target is still 0 from the last case, so with the depth at 0 nothing differs from the
    // plain division.
    processor.tempoState.modSyncMult[0].displayExponent = 0;
    juce::String step, division;
    bool pending = false;
    EXPECT_FALSE (matrix.liveSyncDivisionText (0, step, division, pending));
    setParam (processor, "lfo1_syncon", 0.0f);
    // An exponent of 1 would be worth showing on a synced slot, so the false result comes from
    // SYNC being off.
    processor.tempoState.modSyncMult[0].displayExponent = 1;
    EXPECT_FALSE (matrix.liveSyncDivisionText (0, step, division, pending));
}

TEST_F (MatrixSettings, LayersSwitchWhatIsDrawnAndHitAndAreRemembered)
{
    processor.setModSlotSource (0, talven::sourceMseg);
    processor.setModMsegAnchor (0, 3);
    route (0, "cutoff", 0.5f);
    open();
    // Taken while the layer is still on, because the layout is empty once it is off. The point is
    // used again for the hit test and the pixel comparison.
    const auto chip = matrix.layoutNodeChips (0).front().area().getCentre();
    matrix.settingsLayerButton.setToggleState (false, juce::dontSendNotification);
    // dontSendNotification changes the toggle without calling onClick, so the handler is run by
    // hand, as a user's click would run it.
    matrix.settingsLayerButton.onClick();
    EXPECT_FALSE (matrix.layerSettings);
    EXPECT_TRUE (matrix.layoutNodeChips (0).empty());
    int n = -1;
    MmNodeChip hit;
    EXPECT_FALSE (matrix.chipAt (chip, n, hit));
    // The fallback passed is true, so reading false proves that the setting was really stored.
    EXPECT_FALSE (processor.userSettings.getBool ("modMatrixLayerSettings", true));

    // The other way round from the button: setLayerVisible must update the button and the stored
    // setting itself. Layer 0 is TARGETS, 1 is CONTROL and 2 is SETTINGS.
    matrix.setLayerVisible (0, false);
    EXPECT_FALSE (matrix.targetsLayerButton.getToggleState());
    EXPECT_FALSE (processor.userSettings.getBool ("modMatrixLayerTargets", true));
    EXPECT_TRUE (matrix.collectBadges().empty());
    EXPECT_EQ (matrix.wireAt (matrix.viewToGraph (wirePoint (0, 0.25f))), -1);
    matrix.setLayerVisible (1, false);
    EXPECT_FALSE (processor.userSettings.getBool ("modMatrixLayerControl", true));
    matrix.setLayerVisible (0, true);
    // CONTROL is still off here, so the badge of a wire to a target depends on the TARGETS layer
    // alone.
    EXPECT_EQ (matrix.collectBadges().size(), 1u);

    // With the SETTINGS layer off no chip reaches the picture either (the
    // window large enough to show the whole graph at its legible zoom).
    matrix.setSize (1600, 1200);
    // The view is fitted once, before both pictures. Fitting again between them could move the
    // graph, and the pixels compared would no longer show the same spot.
    matrix.fitView();
    const auto shotOff = matrix.createComponentSnapshot (matrix.getLocalBounds());
    matrix.setLayerVisible (2, true);
    const auto shotOn = matrix.createComponentSnapshot (matrix.getLocalBounds());
    const auto p = view (chip).toInt();
    EXPECT_NE (shotOn.getPixelAt (p.x, p.y), shotOff.getPixelAt (p.x, p.y));
}
} // namespace
