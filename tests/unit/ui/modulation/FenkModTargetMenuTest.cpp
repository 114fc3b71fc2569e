/*
 * Builds modulation target menus for a given slot and flattens them into entry lists, so that tree
 * shape, order, texts and ticks can be checked without opening a window. Each build also fills a
 * map from menu item id to target index, and the tests join the two to name the parameter behind a
 * leaf. What a menu offers depends on processor state (active slots, the second filter, depths,
 * slot names), so each test sets that state before it builds. The last two tests check the naming
 * and sorting functions directly.
 */
#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "ui/modulation/FenkModTargetMenu.h"
#include "ui/modulation/FenkRemapClipboard.h"
#include "unit/ui/modulation/FenkModMenuTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace fenkmenutest;

namespace
{
// GoogleTest makes a new fixture for each test, so active slots, depths and names set in one test
// do not reach the next.
struct TargetTreeTest : ::testing::Test
{
    FenkAudioProcessor processor;
    // Menu item id to target index, for the latest build only. The builder replaces the contents,
    // so idOf and idsUnder must be given entries of the menu built last.
    FenkModTargetItemMap items;

    void activateAll()
    {
        // Inactive slots are left out of the tree, so the full-tree counts need all 12 switched on
        // first.
        for (int s = 0; s < 12; ++s)
            processor.setModSlotActive (s, true, nullptr);
    }
    // A property of the state tree, set without an undo manager. A menu that is already built does
    // not change, so call this before building.
    void setFilter2 (bool on) { processor.parameters.state.setProperty ("filter2Active", on, nullptr); }

    juce::String idOf (const Entry& e) const
    {
        // An id without a mapping gives an empty string, which then shows up as a mismatch in the
        // comparison.
        const auto it = items.find (e.id);
        return it == items.end() ? juce::String() : modTargetIdAt (it->second);
    }
    // The parameter IDs of the leaves under `path` ("POST > EQ > BAND 1"), in order.
    juce::StringArray idsUnder (const juce::PopupMenu& menu, const juce::String& path) const
    {
        juce::StringArray ids;
        // Compares the whole parent path, so only direct children count: a leaf of "POST > EQ >
        // BAND 1" is not listed under "POST > EQ".
        for (auto& e : leaves (menu))
            if (e.path.upToLastOccurrenceOf (" > ", false, false) == path)
                ids.add (idOf (e));
        return ids;
    }
};
} // namespace

TEST_F (TargetTreeTest, FullTreeOfSlotThreeHasEveryOtherTargetOnceInOrder)
{
    activateAll();
    setFilter2 (true);
    const int slot = 3;
    const auto menu = buildModTargetMenu (&processor, slot, "MOD 4 TARGET", items);
    const auto list = leaves (menu);

    // Slot 3 never sees its 27 own parameters (DEPTH, target 143, among them).
    ASSERT_EQ ((int) list.size(), fenkmodtargets::targetCount - 27);
    ASSERT_EQ (items.size(), list.size());
    // Together with the size check above, no repeats and no target of the slot's own means that no
    // other target is missing.
    std::set<int> seen;
    for (int i = 0; i < (int) list.size(); ++i)
    {
        // Ids start at 1 because JUCE returns 0 when a menu is dismissed without a choice.
        EXPECT_EQ (list[(size_t) i].id, i + 1) << "ids in build order";
        const int t = items.at (list[(size_t) i].id);
        EXPECT_NE (t, 143);
        EXPECT_NE (modTargetLabelAt (t).modSlot, slot) << modTargetIdAt (t);
        EXPECT_TRUE (seen.insert (t).second) << "twice: " << modTargetIdAt (t);
    }

    EXPECT_EQ (topLevel (menu).joinIntoString (","),
               "ENGINES,CONTROLS,FM,PLAY,AMP ENV,FILTER,MODULATION,EFFECTS,POST");

    const auto engineA = idsUnder (menu, "ENGINES > ENGINE A");
    ASSERT_GE (engineA.size(), 3);
    // upToFirstOccurrenceOf returns the whole text when nothing matches, so this holds if "bright"
    // comes straight after "mesh" or the list ends there.
    EXPECT_EQ (engineA.joinIntoString (" ").upToFirstOccurrenceOf (" bright", false, false), "air aircolor mesh");
    const auto engineB = idsUnder (menu, "ENGINES > ENGINE B");
    EXPECT_EQ (engineB.indexOf ("mesh_b"), engineB.indexOf ("aircolor_b") + 1);

    const auto all = entries (menu);
    const auto* f2 = find (all, "FILTER > FILTER 2 > CUTOFF");
    ASSERT_NE (f2, nullptr);
    EXPECT_EQ (idOf (*f2), "f2_cutoff");
    // Inside the FILTER 2 sub-menu the label loses its "F2" prefix, so the long form must not
    // appear there.
    EXPECT_EQ (find (all, "FILTER > FILTER 2 > F2 CUTOFF"), nullptr);

    // POST > EQ: BAND 1 .. BAND 8, then its OUT item.
    juce::StringArray eqChildren;
    // A sub-menu has no target of its own, so it is recorded by its text and a leaf by its
    // parameter ID.
    for (auto& e : all)
        if (e.path.upToLastOccurrenceOf (" > ", false, false) == "POST > EQ")
            eqChildren.add (e.isSubMenu ? e.text : idOf (e));
    EXPECT_EQ (eqChildren.joinIntoString (","),
               "BAND 1,BAND 2,BAND 3,BAND 4,BAND 5,BAND 6,BAND 7,BAND 8,postEq_out");
    // Band texts count from 1 but the IDs count from 0: BAND 2 holds the postEq_b1 parameters.
    EXPECT_EQ (idsUnder (menu, "POST > EQ > BAND 2").joinIntoString (","), "postEq_b1_freq,postEq_b1_gain,postEq_b1_q");
    ASSERT_NE (find (all, "POST > EQ > BAND 2 > FREQ"), nullptr);

    // Effects and slots: the group name or slot name is the sub-menu.
    ASSERT_NE (find (all, "EFFECTS > CHORUS"), nullptr);
    EXPECT_EQ (idsUnder (menu, "EFFECTS > CHORUS")[0], "fxChorus_rate");
    EXPECT_EQ (idsUnder (menu, "MODULATION > MOD 1").size(), 27);
    EXPECT_EQ (find (all, "MODULATION > MOD 4"), nullptr);
}

TEST_F (TargetTreeTest, RoutedTargetsAreTickedAndDisabledAboveOneMillionth)
{
    activateAll();
    const int cutoff = modTargetIndexOf ("cutoff"), reso = modTargetIndexOf ("resonance");
    // The size of the depth decides, not its sign: -0.5 counts as routed, while 5.0e-7 on the next
    // line is below one millionth and leaves its item enabled and unticked.
    processor.setModDepth (3, cutoff, -0.5f);
    processor.setModDepth (3, reso, 5.0e-7f);
    const auto list = leaves (buildModTargetMenu (&processor, 3, "T", items));
    for (auto& e : list)
    {
        const int t = items.at (e.id);
        const bool routed = t == cutoff;
        EXPECT_EQ (e.ticked, routed) << modTargetIdAt (t);
        EXPECT_EQ (e.enabled, ! routed) << modTargetIdAt (t);
    }
}

TEST_F (TargetTreeTest, FilterTwoOffInactiveSlotsAndSlotNames)
{
    processor.setModSlotActive (0, true, nullptr);
    processor.setModSlotActive (1, true, nullptr);
    setFilter2 (false);
    // The property name counts slots from 1, so lfo2Name belongs to slot 1, whose default text is
    // MOD 2.
    processor.parameters.state.setProperty ("lfo2Name", "WOBBLE", nullptr);

    auto menu = buildModTargetMenu (&processor, 0, "T", items);
    auto all = entries (menu);
    EXPECT_EQ (find (all, "FILTER > FILTER 2"), nullptr);
    for (const auto& entry : items)
        EXPECT_FALSE (fenkmodtargets::isFilter2ModTarget (entry.second)) << modTargetIdAt (entry.second);
    // Only the other active slot, under its name; inactive slots are not offered.
    juce::StringArray slots;
    // The depth check keeps just the slot sub-menus; their leaves share the same path start but
    // lie deeper.
    for (auto& e : all)
        if (e.depth == 1 && e.path.startsWith ("MODULATION > "))
            slots.add (e.text);
    EXPECT_EQ (slots.joinIntoString (","), "WOBBLE");
    EXPECT_EQ (modSlotDisplayName (&processor, 1), "WOBBLE");

    // An empty name falls back to the numbered default.
    processor.parameters.state.setProperty ("lfo2Name", "", nullptr);
    all = entries (buildModTargetMenu (&processor, 0, "T", items));
    EXPECT_NE (find (all, "MODULATION > MOD 2"), nullptr);
}

TEST_F (TargetTreeTest, OnlySlotMenuAndEmptyCases)
{
    processor.setModSlotActive (0, true, nullptr);
    processor.setModSlotActive (2, true, nullptr);

    // The last argument limits the menu to slot 2, whose MOD 3 sub-menu then sits at the top level
    // with no MODULATION parent.
    const auto menu = buildModTargetMenu (&processor, 0, "PICK", items, 2);
    const auto all = entries (menu);
    ASSERT_FALSE (all.empty());
    EXPECT_TRUE (all[0].isHeader);
    EXPECT_EQ (all[0].text, "PICK");
    EXPECT_EQ (topLevel (menu).joinIntoString (","), "MOD 3");
    EXPECT_EQ (items.size(), 27u);

    struct Case
    {
        const FenkAudioProcessor* p;
        int slot, onlySlot;
    };
    const Case cases[] = {
        { &processor, 0, 0 },     // its own slot
        { &processor, 0, 5 },     // an inactive slot
        { &processor, 0, 12 },    // out of range
        { &processor, -1, -1 },
        { &processor, 12, -1 },
        { nullptr, 0, -1 },
    };
    for (const auto& c : cases)
    {
        // A stale entry planted before each build: the map must be emptied even when there is
        // nothing to offer, or an old id could still resolve to a target.
        items[99] = 1;
        const auto m = buildModTargetMenu (c.p, c.slot, "PICK", items, c.onlySlot);
        EXPECT_EQ (m.getNumItems(), 0) << c.slot << " " << c.onlySlot;
        EXPECT_TRUE (items.empty());
    }
}

TEST (ModNames, ContextSyncUnitsSlotsAndMenuTexts)
{
    // 24 and -1 lie just outside the named sources 0 to 23 and get the general text.
    const std::pair<int, const char*> contexts[] = { { 0, "VELOCITY" }, { 11, "NOTE DENSITY" }, { 23, "SLIDE" },
                                                     { 24, "CONTEXT" }, { -1, "CONTEXT" } };
    for (const auto& [i, name] : contexts)
        EXPECT_EQ (contextSourceName (i), name) << i;

    const std::pair<int, const char*> units[] = { { 0, "DEFAULT" }, { 1, "STEP" }, { 2, "BEAT" },
                                                  { 3, "BAR" },     { 4, "CYCLE" }, { 5, "DEFAULT" } };
    for (const auto& [u, name] : units)
        EXPECT_STREQ (syncSwitchUnitName (u), name) << u;

    EXPECT_EQ (modSlotDisplayName (nullptr, 3), "MOD 4");
    FenkAudioProcessor processor;
    EXPECT_EQ (modSlotDisplayName (&processor, 3), "MOD 4");

    // The prefix is removed only as a whole word: "F2" turns "F2 CUTOFF" into "CUTOFF", but after
    // "F" comes "2", not a space, so the label stays whole.
    const int f2 = modTargetIndexOf ("f2_cutoff");
    EXPECT_EQ (modTargetMenuText (f2), "F2 CUTOFF");
    EXPECT_EQ (modTargetMenuText (f2, "F2"), "CUTOFF");
    EXPECT_EQ (modTargetMenuText (f2, "F"), "F2 CUTOFF") << "a prefix counts only before a space";
    // An index outside the table gives the label of target 0.
    EXPECT_EQ (modTargetLabelAt (-5).label, modTargetLabelAt (0).label);
}

TEST (ModNames, SortKeysPutMeshAfterAirColourAndKeepTheRestStable)
{
    const int air = modTargetIndexOf ("air"), colour = modTargetIndexOf ("aircolor"), mesh = modTargetIndexOf ("mesh");
    const int bright = modTargetIndexOf ("bright");
    // Starts in the reverse of the expected order, so each element has to move.
    std::vector<int> list { bright, mesh, colour, air };
    sortTargetsForMenu (list);
    EXPECT_EQ (list, (std::vector<int> { air, colour, mesh, bright }));
    // Keys are the index times 4, which leaves gaps for moved targets. If colour had index 10, its
    // key would be 40, mesh would get 41 and index 11 would get 44, so mesh lands directly after
    // colour and nothing else is renumbered.
    EXPECT_EQ (modTargetSortKey (mesh), colour * 4 + 1);
    EXPECT_EQ (modTargetSortKey (bright), bright * 4);
}
