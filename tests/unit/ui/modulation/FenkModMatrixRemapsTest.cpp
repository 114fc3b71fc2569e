// The MOD MATRIX remap operations, the REMAP badges (placement, hit tests,
// tooltips, menus) and the routing rows of the inspector.
#include "FenkModMatrixTestSupport.h"
#include "FenkModMenuTestSupport.h"
#include "modulation/FenkRouteRemaps.h"
#include "ui/modulation/FenkRemapClipboard.h"

using namespace fenkmatrixtest;
using fenkmenutest::entries;
using fenkmenutest::find;

namespace
{
const juce::String valueCurve ("N 0.0000,0.0000 1.0000,0.5000 | 0.0000 | 1");

// The remap clipboard is shared by the whole process. This guard copies it and puts it back when
// the scope ends, also when an ASSERT leaves the test early, so that no content leaks into other
// tests.
struct ScopedRemapClipboard
{
    ScopedRemapClipboard() : saved (fenkremaptime::remapClipboard()) {}
    ~ScopedRemapClipboard() { fenkremaptime::remapClipboard() = saved; }
    fenkremaptime::RemapClipboard saved;
};

struct MatrixRemaps : MatrixFixture
{
    MenuCatcher menus;
    // Each request to open the editor is recorded as the three arguments of the callback, the
    // first two being slot and target. Tests can thus check how often it opened and for which
    // routing.
    std::vector<std::array<int, 3>> editorOpens;
    int cutoff = 0;
    void SetUp() override
    {
        // The base fixture must be set up first, because the lines after it use the matrix and
        // look up a target.
        MatrixFixture::SetUp();
        menus.attach (matrix);
        matrix.onOpenRemapEditor = [this] (int s, int t, int a) { editorOpens.push_back ({ s, t, a }); };
        cutoff = target ("cutoff");
    }
    // Call this after the routings are made. It lays the graph out, so that badges and ports have
    // positions, and clears the history, so that later undo checks see only the steps of the
    // operation under test.
    void open()
    {
        matrix.showAndRestore();
        matrix.fitView();
        processor.undoManager.clearUndoHistory();
    }
    // Looks the index up at each call, since adding or removing a routing can renumber the wires.
    int cutoffWire() const { return matrix.findWire (0, -1, cutoff); }
    fenkremaptime::Cfg cfg() const { return processor.getRouteTimeRemap (0, cutoff); }
    // Takes every TIME entry of the pool with routings of slot 1.
    void fillTimePool()
    {
        activate (1, talven::sourceLfo);
        fenkremaptime::Cfg on;
        on.timeOn = true;
        for (int t = 0; t < 569 && ! processor.isRemapPoolFull(); ++t)
            if (t != 71 + 24)
            {
                // The depth comes first, so that the routing exists when its remap is set.
                processor.setModDepth (1, t, 0.1f);
                processor.setRouteRemap (1, t, {}, on, nullptr);
            }
        // A failed ASSERT in a helper leaves only the helper; the calling test still runs on.
        ASSERT_TRUE (processor.isRemapPoolFull());
    }
};

TEST_F (MatrixRemaps, EachOperationIsOneNamedStepThatChangesTheCfgAsItSays)
{
    route (0, "cutoff", 0.5f);
    activate (2, talven::sourceLfo);
    open();
    struct Case
    {
        std::function<bool (FenkModMatrix&, int)> run;
        const char* undo;
        bool timeOn, both;
        int source;
    };
    // The order matters, since each operation starts from the Cfg the one before left. A TIME
    // SOURCE set in BOTH keeps both on, while the same call after VALUE turns on TIME alone. Going
    // back to the clock leaves TIME on, and VALUE clears timeOn and both.
    const Case cases[] = {
        { [] (FenkModMatrix& m, int w) { return m.setRemapMode (w, 'T'); }, "Remap TIME", true, false, -1 },
        { [] (FenkModMatrix& m, int w) { return m.setRemapMode (w, 'B'); }, "Remap BOTH", true, true, -1 },
        { [] (FenkModMatrix& m, int w) { return m.setTimeSourceFor (w, 2); }, "Set TIME SOURCE", true, true, 2 },
        { [] (FenkModMatrix& m, int w) { return m.setRetrigKind (w, 2); }, "Remap RETRIG", true, true, 2 },
        { [] (FenkModMatrix& m, int w) { return m.setTimeSourceFor (w, -1); }, "Remove TIME SOURCE", true, true, -1 },
        { [] (FenkModMatrix& m, int w) { return m.setRemapMode (w, 'V'); }, "Remap VALUE", false, false, -1 },
        { [] (FenkModMatrix& m, int w) { return m.setTimeSourceFor (w, 2); }, "Set TIME SOURCE", true, false, 2 },
        { [] (FenkModMatrix& m, int w) { return m.setRemapMode (w, 'N'); }, "Reset Remap", false, false, -1 },
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (c.run (matrix, cutoffWire())) << c.undo;
        EXPECT_EQ (processor.undoManager.getUndoDescription(), c.undo);
        EXPECT_EQ (cfg().timeOn, c.timeOn) << c.undo;
        EXPECT_EQ (cfg().both, c.both) << c.undo;
        EXPECT_EQ (cfg().timeSource, c.source) << c.undo;
    }
    processor.setRouteRemap (0, cutoff, {}, {}, nullptr);
    // Kind 2 sets both flags, and kind 1 keeps retrig but clears firstKey. The setter works on
    // this routing although TIME is off, a state in which the badge menu disables RETRIG.
    matrix.setRetrigKind (cutoffWire(), 2);
    EXPECT_TRUE (cfg().retrig && cfg().firstKey);
    matrix.setRetrigKind (cutoffWire(), 1);
    EXPECT_TRUE (cfg().retrig && ! cfg().firstKey);

    // Refused, with no step: an inactive or out-of-range slot, a bad index.
    processor.undoManager.clearUndoHistory();
    // Slot 5 was never activated, and 12 is one past the last slot, as slots run from 0 to 11.
    EXPECT_FALSE (matrix.setTimeSourceFor (cutoffWire(), 5));
    EXPECT_FALSE (matrix.setTimeSourceFor (cutoffWire(), 12));
    EXPECT_FALSE (matrix.setRemapMode (99, 'T'));
    // A popup menu reports 0 when it is dismissed without a choice. 77 belongs to no item of the
    // menu.
    EXPECT_FALSE (matrix.applyWireMenuResult (cutoffWire(), 0));
    EXPECT_FALSE (matrix.applyWireMenuResult (cutoffWire(), 77));
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (MatrixRemaps, ValueOpensTheEditorOnlyForARoutingWithoutACurve)
{
    route (0, "cutoff", 0.5f);
    open();
    // The routing has no curve to show yet, so choosing VALUE also selects its wire, kind 3, and
    // opens the editor on it.
    matrix.setRemapMode (cutoffWire(), 'V');
    EXPECT_EQ (editorOpens, (std::vector<std::array<int, 3>> { { 0, cutoff, -1 } }));
    EXPECT_EQ (matrix.selection.kind, 3);
    processor.setRouteRemap (0, cutoff, valueCurve, {}, nullptr);
    sync();
    matrix.setRemapMode (cutoffWire(), 'V');
    // The count stays at the one request from before: with a curve in place the mode changes
    // without opening the editor.
    EXPECT_EQ (editorOpens.size(), 1u);
}

TEST_F (MatrixRemaps, CopyAndPasteCarryTheCurveAndTheCfgAndRespectThePools)
{
    // Must be constructed before the clipboard is emptied, or the emptied state would be the one
    // restored.
    const ScopedRemapClipboard keep;
    fenkremaptime::remapClipboard() = {};
    route (0, "cutoff", 0.5f);
    route (0, "resonance", 0.5f);
    activate (2, talven::sourceLfo);
    fenkremaptime::Cfg c;
    c.timeOn = true;
    c.timeSource = 2;
    c.syncNum = 3;
    processor.setRouteRemap (0, cutoff, valueCurve, c, nullptr);
    open();
    const int reso = target ("resonance");
    // A refused copy must leave the clipboard as it was. It is still empty here, so pasting is not
    // offered either.
    EXPECT_FALSE (matrix.copyWireRemap (matrix.findWire (0, -1, reso)));   // nothing to copy
    EXPECT_FALSE (fenkremaptime::remapClipboard().hasContent);
    EXPECT_FALSE (matrix.canPasteRemap (matrix.findWire (0, -1, reso)));

    ASSERT_TRUE (matrix.copyWireRemap (cutoffWire()));
    // Copying changes no routing and so adds no undo step.
    EXPECT_FALSE (processor.undoManager.canUndo());
    ASSERT_TRUE (matrix.pasteWireRemap (matrix.findWire (0, -1, reso)));
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Paste Remap");
    // Compares the two routings in the processor, so the test sees what was stored and not what
    // the matrix shows.
    EXPECT_EQ (processor.routeRemaps.valueCurveText (0, reso), processor.routeRemaps.valueCurveText (0, cutoff));
    EXPECT_TRUE (processor.getRouteTimeRemap (0, reso) == processor.getRouteTimeRemap (0, cutoff));

    // A clipboard with TIME on cannot paste while all 96 TIME entries are taken.
    fillTimePool();
    sync();
    processor.undoManager.clearUndoHistory();
    // The cutoff routing already has TIME on and is refused all the same: the check looks at the
    // full pool and not at whether this routing has an entry.
    EXPECT_FALSE (matrix.canPasteRemap (cutoffWire()));   // also onto a TIME routing
    EXPECT_FALSE (matrix.pasteWireRemap (cutoffWire()));
    EXPECT_FALSE (processor.undoManager.canUndo());
    // With TIME off the clipboard needs no TIME entry, so the full pool no longer stands in the
    // way.
    fenkremaptime::remapClipboard().timeRemap.timeOn = false;
    EXPECT_TRUE (matrix.canPasteRemap (cutoffWire()));
}

TEST_F (MatrixRemaps, TheBadgeMenuOffersModesRetrigAndTimeSources)
{
    route (0, "cutoff", 0.5f);
    activate (1, talven::sourceLfo);
    open();
    auto list = entries (matrix.buildBadgeMenu (cutoffWire()));
    // These ids are what a menu reply brings back, so they must match the handling of the result.
    // The paths join a submenu and its item with " > ".
    for (const auto& [path, id] : std::vector<std::pair<const char*, int>> {
             { "REMAP > OFF", 1 }, { "REMAP > VALUE", 2 }, { "REMAP > TIME", 3 }, { "REMAP > BOTH", 4 },
             { "RETRIG > OFF", 10 }, { "RETRIG > VOICE", 11 }, { "RETRIG > FIRST KEY", 12 },
             { "TIME SOURCE > CLOCK (SYNC / RATE / RETRIG)", 40 }, { "BYPASS", 20 }, { "OPEN REMAP EDITOR...", 22 },
             { "COPY REMAP", 25 }, { "PASTE REMAP", 26 }, { "REMOVE ROUTING", 23 } })
    {
        const auto* e = find (list, path);
        ASSERT_NE (e, nullptr) << path;
        EXPECT_EQ (e->id, id) << path;
    }
    EXPECT_TRUE (find (list, "REMAP > OFF")->ticked);
    EXPECT_FALSE (find (list, "RETRIG")->enabled);   // OFF: no time mode
    EXPECT_TRUE (find (list, "TIME SOURCE > CLOCK (SYNC / RATE / RETRIG)")->ticked);
    // Source slots have the ids 100 + slot, while their texts count from 1: slot 0 is id 100 and
    // "MOD 1", slot 4 is id 104 and "MOD 5".
    const auto* own = fenkmenutest::findId (list, 100);
    ASSERT_NE (own, nullptr);
    EXPECT_EQ (own->text, "MOD 1  (THIS ROUTING'S OWN SOURCE)");
    EXPECT_TRUE (own->enabled);
    EXPECT_EQ (fenkmenutest::findId (list, 101)->text, "MOD 2");
    EXPECT_EQ (fenkmenutest::findId (list, 104)->text, "MOD 5  (EMPTY)");
    EXPECT_FALSE (fenkmenutest::findId (list, 104)->enabled);

    matrix.setRemapMode (cutoffWire(), 'T');
    EXPECT_TRUE (find (entries (matrix.buildBadgeMenu (cutoffWire())), "RETRIG")->enabled);
    // An inactive slot that is the current TIME SOURCE stays enabled and ticked.
    auto c = cfg();
    // Slot 6 is never activated in this test. If its item were disabled like other empty slots,
    // the menu would not show properly what the routing is set to.
    c.timeSource = 6;
    processor.setRouteRemap (0, cutoff, {}, c, nullptr);
    sync();
    list = entries (matrix.buildBadgeMenu (cutoffWire()));
    EXPECT_TRUE (fenkmenutest::findId (list, 106)->enabled);
    EXPECT_TRUE (fenkmenutest::findId (list, 106)->ticked);

    // A full TIME pool disables TIME, BOTH and every source slot.
    fillTimePool();
    sync();
    list = entries (matrix.buildBadgeMenu (cutoffWire()));
    EXPECT_FALSE (find (list, "REMAP > TIME")->enabled);
    EXPECT_FALSE (find (list, "REMAP > BOTH")->enabled);
    EXPECT_TRUE (find (list, "REMAP > VALUE")->enabled);
    // CLOCK and VALUE need no new TIME entry, so they remain as ways out when the pool is full.
    EXPECT_TRUE (find (list, "TIME SOURCE > CLOCK (SYNC / RATE / RETRIG)")->enabled);
    for (int s = 0; s < 12; ++s)
        EXPECT_FALSE (fenkmenutest::findId (list, 100 + s)->enabled) << s;
}

TEST_F (MatrixRemaps, BadgeAndLinkMenuRepliesFindTheirWireAgain)
{
    route (0, "cutoff", 0.5f);
    activate (1, talven::sourceLfo);
    open();
    // The reply comes later, when the wires may have been renumbered. It must therefore find the
    // routing by what it connects and not by the index it was opened with.
    matrix.showBadgeMenuAt (cutoffWire(), {});
    route (0, "position", 0.5f);   // moves the wire's index
    sync();
    // Id 101 is slot 1. Choosing a source on a routing with its remap OFF also turns TIME on.
    menus.pick (101);
    EXPECT_EQ (cfg().timeSource, 1);
    EXPECT_TRUE (cfg().timeOn);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Set TIME SOURCE");

    matrix.showControlWireMenu (cutoffWire());
    const auto list = entries (menus.last());
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].text, "REMOVE SOURCE (BACK TO CLOCK)");
    // Id 24 removes the source only: the routing goes back to the clock and keeps TIME.
    menus.pick (24);
    EXPECT_EQ (cfg().timeSource, -1);
    EXPECT_TRUE (cfg().timeOn);

    matrix.showBadgeMenuAt (cutoffWire(), {});
    // Depth 0 takes the routing away while its menu is open. The reply, id 3 for TIME, then finds
    // no wire and must leave no undo step.
    processor.setModDepth (0, cutoff, 0.0f);
    sync();
    processor.undoManager.clearUndoHistory();
    menus.pick (3);
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (MatrixRemaps, TooltipsAndRoutingRowsDescribeTheRemap)
{
    route (0, "cutoff", 0.5f);
    activate (2, talven::sourceLfo);
    open();
    EXPECT_EQ (matrix.badgeTooltip (cutoffWire()),
               "REMAP OFF. Click: REMAP editor. Right-click: menu. Drop a MOD output: set TIME SOURCE (switches to TIME).");
    ASSERT_EQ (matrix.wireInspectorRows (cutoffWire()).size(), 1u);
    EXPECT_EQ (matrix.wireInspectorRows (cutoffWire())[0].value, "OFF");

    struct Case
    {
        int syncOn, num, den;
        float rate;
        const char* clock;
    };
    // Each case also sets the fields of the other clock, to show that syncOn alone decides which
    // are read. The first shows 3/16 and not its rate of 2.0, the second the rate with two
    // decimals and not 1/1.
    for (const auto& c : { Case { 1, 3, 16, 2.0f, "SYNC 3/16" }, Case { 0, 1, 1, 0.5f, "RATE 0.50 S" } })
    {
        fenkremaptime::Cfg cfg;
        cfg.timeOn = true;
        cfg.syncOn = c.syncOn;
        cfg.syncNum = c.num;
        cfg.syncDen = c.den;
        cfg.rate = c.rate;
        processor.setRouteRemap (0, cutoff, {}, cfg, nullptr);
        sync();
        const auto rows = matrix.wireInspectorRows (cutoffWire());
        // With TIME on there are three rows, in the order mode, clock and retrig. With the remap
        // OFF there was only the first.
        ASSERT_EQ (rows.size(), 3u);
        EXPECT_EQ (rows[0].value, "TIME");
        EXPECT_EQ (rows[1].label, "CLOCK");
        EXPECT_EQ (rows[1].value, c.clock);
        EXPECT_EQ (rows[2].value, "OFF");
    }
    // The end of the tooltip depends on the state: a drop on a routing that already has TIME
    // changes the source, where before it also switched to TIME.
    EXPECT_TRUE (matrix.badgeTooltip (cutoffWire()).endsWith ("Drop a MOD output: change SOURCE."));

    // A TIME SOURCE from another slot: a link with its own tooltip, the retrig row dimmed.
    matrix.setTimeSourceFor (cutoffWire(), 2);
    matrix.setRetrigKind (cutoffWire(), 2);
    const auto rows = matrix.wireInspectorRows (cutoffWire());
    EXPECT_EQ (rows[1].value, "SOURCE MOD 3");
    EXPECT_TRUE (rows[2].dim);
    // The text up to the first full stop names no RETRIG although kind 2 was just set, as another
    // MOD gives the position.
    EXPECT_EQ (matrix.badgeTooltip (cutoffWire()).upToFirstOccurrenceOf (".", false, false), "REMAP TIME, SOURCE MOD 3");
    EXPECT_EQ (matrix.controlLinkTooltip (cutoffWire()),
               "TIME SOURCE: MOD 3 sets the position on this routing's TIME curve. Right-click: REMOVE SOURCE.");
    // The routing keeps its TIME SOURCE when that slot goes inactive and runs on the clock
    // meanwhile. RETRIG has an effect again, so the tooltip now names it.
    processor.setModSlotActive (2, false, nullptr);
    sync();
    EXPECT_EQ (matrix.wireInspectorRows (cutoffWire())[1].value, "MOD 3 (EMPTY) > CLOCK");
    EXPECT_EQ (matrix.badgeTooltip (cutoffWire()).upToFirstOccurrenceOf (".", false, false),
               "REMAP TIME, SOURCE MOD 3 (EMPTY, CLOCK USED), RETRIG FIRST KEY");
}

TEST_F (MatrixRemaps, BadgesAvoidGaugesAndEachOtherAndADotIsHitInItsSquare)
{
    route (0, "cutoff", 0.5f);
    open();
    matrix.depthArcs = false;
    // Two wires along one path: the second badge moves on to 0.78.
    matrix.wires.push_back (matrix.wires[0]);
    matrix.targetNodes.push_back (matrix.targetNodes[0]);
    matrix.targetNodes.back().rows[0].wireIndices = { 1 };
    const auto ends = matrix.wireEndpoints (matrix.wires[0], 0);
    const auto ends1 = matrix.wireEndpoints (matrix.wires[1], 1);
    ASSERT_TRUE (ends && ends1);
    ASSERT_EQ (ends->end, ends1->end);
    const auto path = FenkModMatrix::buildWirePath (ends->start, ends->end, ends->endEdge, ends->side);
    // The length and the points must use the same flattening tolerance of 0.6, or a fraction of
    // the length would not land on the same point as the badge.
    const float length = path.getLength ({}, 0.6f);
    const auto at = [&] (float f) { return path.getPointAlongPath (length * f, {}, 0.6f); };

    auto badges = matrix.collectBadges();
    ASSERT_EQ (badges.size(), 2u);
    EXPECT_LT (badges[0].anchor.getDistanceFrom (at (0.72f)), 0.01f);
    EXPECT_LT (badges[1].anchor.getDistanceFrom (at (0.78f)), 0.01f);
    // The dot's 14 x 14 square, not just its 9 x 9 box.
    const auto a = badges[0].anchor;
    // The square reaches 7 units each way, so 6.9 is a hit and 7.1 a miss. The first point lies
    // near a corner, about 9.8 from the anchor, which a round hit area of that radius would miss.
    EXPECT_EQ (matrix.badgeAt (a + juce::Point<float> (-6.9f, -6.9f)), 0);
    EXPECT_EQ (matrix.badgeAt (a + juce::Point<float> (-7.1f, 0.0f)), -1);

    // With DEPTH ARCS on the gauge at 0.55 is an obstacle too; badges still
    // land at the first free fraction.
    matrix.depthArcs = true;
    badges = matrix.collectBadges();
    // The gauge at 0.55 is far enough from 0.72, so the first badge stays where it was.
    EXPECT_LT (badges[0].anchor.getDistanceFrom (at (0.72f)), 0.01f);

    // A remapped routing has a lettered box: "T" with "S" for a TIME SOURCE.
    matrix.wires.pop_back();
    matrix.targetNodes.pop_back();
    matrix.wires[0].timeRemap = true;
    matrix.wires[0].timeSource = 0;
    const auto box = FenkModMatrix::badgeBox ({ 10.0f, 10.0f }, matrix.remapBadgeOf (matrix.wires[0]));
    // Two letters make the box 22 wide. It is centred on the anchor, so with a height of 13 its
    // top is at 10 - 6.5 = 3.5.
    EXPECT_FLOAT_EQ (box.getWidth(), 22.0f);
    EXPECT_FLOAT_EQ (box.getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (box.getY(), 3.5f);
}

TEST_F (MatrixRemaps, ABadgeClickOpensTheEditorADropSetsTheTimeSource)
{
    route (0, "cutoff", 0.5f);
    activate (1, talven::sourceLfo);
    open();
    auto badge = view (matrix.collectBadges()[0].anchor);
    hover (badge);
    EXPECT_EQ (matrix.hoveredBadgeWire, cutoffWire());
    EXPECT_TRUE (matrix.tooltipText.startsWith ("REMAP OFF."));
    click (badge);
    EXPECT_EQ (editorOpens, (std::vector<std::array<int, 3>> { { 0, cutoff, -1 } }));
    // The click selected the wire: the inspector opened and the graph was
    // refitted beside it, so the badge moved.
    badge = view (matrix.collectBadges()[0].anchor);
    // Press and release are 10 pixels apart, which makes this a drag and not a click, so the
    // editor must not open a second time.
    press (badge);
    dragTo (badge + juce::Point<float> (10.0f, 0.0f));
    release (badge + juce::Point<float> (10.0f, 0.0f));
    EXPECT_EQ (editorOpens.size(), 1u);

    // Dropping the output of slot 1 on the badge does the same as picking that slot in the badge
    // menu: it sets the source, turns TIME on and records one step. The wire stays selected.
    press (outputPort (1));
    dragTo (badge);
    release (badge);
    EXPECT_EQ (cfg().timeSource, 1);
    EXPECT_TRUE (cfg().timeOn);
    EXPECT_EQ (matrix.selection.index, cutoffWire());
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Set TIME SOURCE");

    // The link from MOD 2 to the badge is hit and has its menu.
    const auto badges = matrix.collectBadges();
    // The link exists only now that the routing has a TIME SOURCE, and its path needs the badge's
    // place.
    ASSERT_TRUE (matrix.hasTimeSourceLink (badges[0]));
    const auto link = matrix.timeSourceLinkPath (badges[0]);
    const auto mid = link.getPointAlongPath (link.getLength() * 0.5f);
    EXPECT_EQ (matrix.timeSourceLinkAt (mid), cutoffWire());
    // Hiding the control layer also takes the link out of the hit test, so something that is not
    // drawn cannot be hit.
    matrix.layerControl = false;
    EXPECT_EQ (matrix.timeSourceLinkAt (mid), -1);
}
} // namespace
