/*
 * Checks the modulation drawer of a real editor: its height, which controls show and where, their
 * texts and colours, the overlay's targets, and how routings and menus affect undo. Most tests go
 * through the fixture's show(), which writes the slot's settings to the processor, focuses the
 * slot, asks for a relayout and hands back that slot's controls. A test that changes the processor
 * afterwards has to show the slot again, call the layout itself or run the message loop for the
 * editor's tick before it reads bounds or visibility. Slot numbers are zero-based in calls and
 * one-based in parameter names, so slot 2 is "lfo3".
 */
#include "processor/FenkModParamIds.h"
#include "state/FenkModTargetQueries.h"
#include "state/FenkModTargetTable.h"
#include "state/FenkParamLabels.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/editor/FenkEditorContent.h"
#include "unit/ui/FenkRealWindowSupport.h"
#include "unit/ui/modulation/FenkModDisplayTestSupport.h"
#include "unit/ui/editor/FenkEditorTestSupport.h"

using fenkeditortest::EditorFixture;

namespace
{
namespace slotui = fenkeditormodslot;
using Rect = juce::Rectangle<int>;

// An editor with MODULATION open, slots 0..5 active.
struct DrawerFixture
{
    // makeEditor() comes first because c() reaches into the editor it creates. The slots are
    // activated without an undo manager, so the setup leaves no undo steps.
    DrawerFixture()
    {
        f.makeEditor();
        for (int s = 0; s < 6; ++s)
            p().setModSlotActive (s, true, nullptr);
        c().setSectionCollapsed (fenkeditorsections::modulation, false);
    }
    FenkEditorContent& c() { return f.content(); }
    FenkAudioProcessor& p() { return *f.processor; }
    // The reference stays with the slot, not with the kind shown. Names such as lfo, step and play
    // in one test are the same controls, and an older reference sees the newest layout.
    slotui::ModSlotUI& m (int s) { return c().modSlots[(size_t) s]; }

    // Shows slot s as the given kind, with IN B, FUNC and the chain as given.
    slotui::ModSlotUI& show (int s, int source, bool chain = false, int inB = 0, int func = 0)
    {
        // The processor is written before the relayout, which reads these values. Arguments left
        // out are written too: show (s, source) closes the chain and sets IN B and FUNC back to 0,
        // whatever an earlier call chose.
        p().setModSlotSource (s, source);
        p().setInputBType (s, inB);
        p().setSlotFunc (s, func);
        c().setModChainOpen (chain);
        c().focusModSlot (s);
        c().relayoutModDrawerIfNeeded();
        return m (s);
    }
    // The width the layout works with: 8 px less than the drawer, but at least 200. A drawer of
    // 150 px gives max (200, 142) = 200.
    int drawerW() { return juce::jmax (200, c().lfoDrawer.getWidth() - 8); }

    // Keeps the overlay's own order, which the target test compares as well.
    std::vector<int> overlayTargets()
    {
        std::vector<int> list;
        for (const auto& t : c().drawerModOverlay.getTargets())
            list.push_back (t.target);
        return list;
    }

    EditorFixture f;
};

// Turns a zero-based slot into its parameter name: targetOf (2, "rate") looks up "lfo3_rate".
int targetOf (int slot, const char* key) { return modTargetIndexOf ("lfo" + juce::String (slot + 1) + "_" + key); }

// Bounds and visibility of everything in the drawer.
std::vector<std::pair<Rect, bool>> drawerSnapshot (juce::Component& drawer)
{
    // Takes direct children in child order, so two snapshots are equal only if no child was added,
    // removed, moved, shown or hidden.
    std::vector<std::pair<Rect, bool>> list;
    for (auto* child : drawer.getChildren())
        list.push_back ({ child->getBounds(), child->isVisible() });
    return list;
}
} // namespace

//==============================================================================
TEST (EditorModDrawer, HeightFollowsTheChainInputBAndFunc)
{
    DrawerFixture t;
    const struct
    {
        // A closed chain gives 191 whatever IN B and FUNC are, an open one 302, and IN B with FUNC
        // adds 44 px for 346. Both being set is not enough: FUNC 5 and 10 stay at 302. The X/Y PAD
        // is 302 or 346 even with the chain closed.
        int source;
        bool chain;
        int inB, func, height;
    } cases[] = {
        { talven::sourceLfo, false, 0, 0, 191 },   { talven::sourceLfo, false, 1, 1, 191 },
        { talven::sourceStep, false, 2, 3, 191 },  { talven::sourceLfo, true, 0, 0, 302 },
        { talven::sourceLfo, true, 1, 1, 346 },    { talven::sourceEnv, true, 2, 4, 346 },
        { talven::sourceLfo, true, 1, 5, 302 },    { talven::sourceLfo, true, 0, 2, 302 },
        { talven::sourceXyPad, false, 0, 0, 302 }, { talven::sourceXyPad, false, 1, 2, 346 },
        { talven::sourceXyPad, true, 1, 10, 302 },
    };
    for (const auto& k : cases)
    {
        // The same slot is reused, so a case starts from the layout of the one before it. The
        // table goes up to 346 and back to 302, which covers shrinking as well as growing.
        t.show (2, k.source, k.chain, k.inB, k.func);
        EXPECT_EQ (t.c().modDrawerHeight(), k.height) << k.source << " " << k.chain << " " << k.inB << " " << k.func;
        // The first check is the computed height; this one and the next are the heights the layout
        // applied to the drawer and its overlay.
        EXPECT_EQ (t.c().lfoDrawer.getHeight(), k.height) << k.source;
        EXPECT_EQ (t.c().drawerModOverlay.getHeight(), k.height) << k.source;
    }
}

TEST (EditorModDrawer, ChangesFromOutsideRelayTheDrawerOnTheTick)
{
    // An undo, a load or the host changes what the drawer shows: the tick
    // lays it out again, and only then.
    DrawerFixture t;
    auto& m = t.show (0, talven::sourceLfo, true);
    ASSERT_FALSE (m.funcBox.isVisible());
    // Written straight to the processor with no layout call, so it is left to the tick to notice
    // the difference. The FUNC box was hidden because IN B was 0, although the chain was open.
    t.p().setInputBType (0, 1);
    t.p().setSlotFunc (0, 2);
    EXPECT_TRUE (fenkeditortest::runMessageLoopUntil ([&] { return m.funcBox.isVisible(); }));   // the editor's tick
    EXPECT_TRUE (m.funcBox.isVisible());
    EXPECT_TRUE (m.outBox.isVisible());
    EXPECT_EQ (t.c().lfoDrawer.getHeight(), 346);
    // The drawer grew from 302 to 346, and the content around it has to grow along, or what lies
    // below would be cut off or overlapped.
    EXPECT_EQ (t.c().getHeight(), t.c().computeContentHeight());

    // A change of kind while the height may stay the same: the tick must compare more than
    // heights, or the ENV knobs would not appear.
    t.p().setModSlotSource (0, talven::sourceEnv);
    EXPECT_TRUE (fenkeditortest::runMessageLoopUntil ([&] { return m.envKnobs[0].isVisible(); }));   // the editor's tick
    EXPECT_TRUE (m.envKnobs[0].isVisible());
    EXPECT_FALSE (m.rateKnob.isVisible());

    // Nothing changed: the layout is left alone (a moved control stays put).
    m.envKnobs[0].setTopLeftPosition (1, 1);
    // (1, 1) is not a place the layout gives this knob, so a relayout during the wait would move
    // it and show up below.
    fenkeditortest::runMessageLoop (150);   // the editor's tick
    EXPECT_EQ (m.envKnobs[0].getPosition(), juce::Point<int> (1, 1));
}

TEST (EditorModDrawer, VisibilityBySourceKind)
{
    DrawerFixture t;
    auto& p = t.p();
    auto& c = t.c();

    auto& lfo = t.show (1, talven::sourceLfo);
    for (juce::Component* shown : std::initializer_list<juce::Component*> {
             &lfo.rateKnob, &lfo.syncCaption, &lfo.syncButton, &lfo.syncNumSlider, &lfo.syncSlashLabel,
             &lfo.syncDenSlider, &lfo.shapeBox, &lfo.shapeLabel, &lfo.retrigButton, &lfo.polarityButton,
             &lfo.flipButton, &c.modDisplay })
        EXPECT_TRUE (shown->isVisible());
    EXPECT_FALSE (lfo.envKnobs[0].isVisible());
    // MODE belongs to other kinds; for a plain LFO it stays hidden like the envelope knobs.
    EXPECT_FALSE (lfo.modeBox.isVisible());

    // STEP: no slot display, no POLARITY; the IN B meter moves down to y 71.
    auto& step = t.show (1, talven::sourceStep, true, 1, 1);
    EXPECT_FALSE (c.modDisplay.isVisible());
    EXPECT_FALSE (step.polarityButton.isVisible());
    EXPECT_FALSE (step.polarityLabel.isVisible());
    EXPECT_FALSE (step.flipButton.isVisible());
    EXPECT_TRUE (c.inputBMeter.isVisible());
    EXPECT_EQ (c.inputBMeter.getY(), 71);
    t.show (1, talven::sourceLfo, true, 1, 1);
    EXPECT_EQ (c.inputBMeter.getY(), 23);
    // The meter ends 8 px from the right: W - 30 + 22 = W - 8. The display below ends at W - 198 +
    // 164 = W - 34, which leaves 4 px between the two.
    EXPECT_EQ (c.inputBMeter.getBounds(), Rect (t.drawerW() - 30, 23, 22, 104));
    // The slot display makes room for the meter.
    EXPECT_EQ (c.modDisplay.getBounds(), Rect (t.drawerW() - 26 - 172, 23, 164, 104));

    // An X/Y PAD slot hides the meter it had a moment ago.
    t.show (1, talven::sourceXyPad, true, 1, 1);
    EXPECT_FALSE (c.inputBMeter.isVisible());
    EXPECT_FALSE (c.modDisplay.isVisible());

    // PLAY: SMOOTH in the STEP domain, CARRY in the NOTE domain, never both.
    for (bool stepDomain : { true, false })
    {
        // Set before show(), because the layout reads the domain to choose between the two knobs.
        p.setPlayStepDomain (1, stepDomain);
        auto& play = t.show (1, talven::sourcePlay);
        EXPECT_EQ (play.smoothKnob.isVisible(), stepDomain);
        EXPECT_EQ (play.carryKnob.isVisible(), ! stepDomain);
        // The STEP pass compares CARRY with itself, so the place is tested in the NOTE pass: CARRY
        // stands where SMOOTH has its x, even though SMOOTH is hidden then.
        EXPECT_EQ (play.carryKnob.getX(), stepDomain ? play.carryKnob.getX() : play.smoothKnob.getX());
    }

    // Closing the chain hides every chain control whatever IN B and PROC say.
    p.setModSlotProc (1, 0, 2);
    // With both PROCs, IN B and FUNC set, an open chain would have something to show for each of
    // them, so the chain flag alone must hide them.
    p.setModSlotProc (1, 1, 3);
    auto& closed = t.show (1, talven::sourceLfo, false, 2, 1);
    for (juce::Component* hidden : std::initializer_list<juce::Component*> {
             &closed.inBBox, &closed.inBLabel, &closed.inBContextBox, &closed.funcBox, &closed.outBox,
             &closed.gateKnobs[0], &closed.proc1Box, &closed.proc2Box, &closed.proc1AmtKnob, &closed.proc2AmtKnob })
        EXPECT_FALSE (hidden->isVisible());
    // Same settings as the closed case but for the chain flag. IN B 2 brings up the context box,
    // which is why the slot box stays hidden below.
    auto& open = t.show (1, talven::sourceLfo, true, 2, 1);
    for (juce::Component* shown : std::initializer_list<juce::Component*> {
             &open.inBBox, &open.inBContextBox, &open.funcBox, &open.outBox, &open.gateKnobs[2], &open.proc2Box,
             &open.proc1AmtKnob, &open.proc2AmtKnob })
        EXPECT_TRUE (shown->isVisible());
    EXPECT_FALSE (open.inBSlotBox.isVisible());
    EXPECT_FALSE (open.probKnob.isVisible());   // OUT is GATE
    // Leaving GATE is what brings in PROB and EVERY N. The slot is shown again to lay that out,
    // and open still refers to the same controls.
    p.setCondOutMode (1, 1);
    t.show (1, talven::sourceLfo, true, 2, 1);
    EXPECT_TRUE (open.probKnob.isVisible());
    EXPECT_TRUE (open.everyNSlider.isVisible());
}

TEST (EditorModDrawer, VoicingBoxItemsAndCaptionFollowTheKind)
{
    DrawerFixture t;
    const struct
    {
        // PLAY appears twice, with LFO between, so the one box has to swap its items both ways.
        // MSEG keeps the LFO's items but takes the DOMAIN caption, so items and caption are tested
        // apart.
        int source;
        const char* items;
        const char* caption;
    } cases[] = {
        { talven::sourcePlay, "NOTE|STEP", "DOMAIN" },       { talven::sourceLfo, "GLOBAL|PER-VOICE", "VOICING" },
        { talven::sourcePlay, "NOTE|STEP", "DOMAIN" },       { talven::sourceMseg, "GLOBAL|PER-VOICE", "DOMAIN" },
        { talven::sourcePachinko, "GLOBAL|PER-VOICE", "VOICING" },
    };
    for (const auto& k : cases)
    {
        auto& m = t.show (3, k.source);
        juce::StringArray items;
        for (int i = 0; i < m.voicingBox.getNumItems(); ++i)
            items.add (m.voicingBox.getItemText (i));
        EXPECT_EQ (items.joinIntoString ("|"), juce::String (k.items)) << k.source;
        EXPECT_EQ (m.voicingLabel.getText(), juce::String (k.caption)) << k.source;
    }
    // The selection shows the slot's domain.
    t.p().setPlayStepDomain (3, true);
    // ID 2 is the second item: STEP for PLAY here, PER-VOICE for MSEG below.
    EXPECT_EQ (t.show (3, talven::sourcePlay).voicingBox.getSelectedId(), 2);
    t.p().setModMsegPerVoice (3, true);
    EXPECT_EQ (t.show (3, talven::sourceMseg).voicingBox.getSelectedId(), 2);
}

TEST (EditorModDrawer, UnknownSourceTypeTakesThePachinkoLayout)
{
    DrawerFixture t;
    t.show (4, talven::sourceLfo);
    // Goes straight into the engine's slot instead of through setModSlotSource, so the layout
    // meets the number 42 as it is. The layout is then called by hand.
    t.p().modEngine.slots[4].sourceType = 42;   // a kind from a newer version
    t.c().layoutLfoDrawer();
    auto& m = t.m (4);
    // With no item for 42 the box falls back to its first ID, while the knobs below are still laid
    // out.
    EXPECT_EQ (m.sourceBox.getSelectedId(), 1);
    EXPECT_TRUE (m.depthKnob.isVisible());
    EXPECT_EQ (m.depthKnob.getBounds(), Rect (102, 35, 58, 82));
    // One knob unit further: 102 + 58 wide + 10 gap = 170.
    EXPECT_EQ (m.rateKnob.getX(), 170);
    EXPECT_EQ (m.shapingKnobs[0].getY(), 79);
}

TEST (EditorModDrawer, GeometryOfKnobUnitsColumnsAndTheFixedColumn)
{
    DrawerFixture t;
    auto& m = t.show (0, talven::sourceLfo);
    const int W = t.drawerW();
    // The columns start at 92, the right edge of the fixed column (8 + 84). Their widths are two
    // knobs with a gap (58 + 10 + 58 = 126), the sync group (130) and the shape box (84).
    const auto c = slotui::spreadColumns (92, W - 172, { 126, 130, 84 });
    EXPECT_EQ (m.depthKnob.getBounds(), Rect (c[0], 35, 58, 82));
    EXPECT_EQ (m.depthLabel.getBounds(), Rect (c[0], 22, 58, 10));
    EXPECT_EQ (m.rateKnob.getBounds(), Rect (c[0] + 68, 35, 58, 82));
    EXPECT_EQ (m.syncButton.getBounds(), Rect (c[1], 34, 24, 24));
    // The denominator closes the sync group: 92 + 38 = 130, the full column width.
    EXPECT_EQ (m.syncDenSlider.getBounds(), Rect (c[1] + 92, 34, 38, 24));
    EXPECT_EQ (m.shapeBox.getBounds(), Rect (c[2], 34, 84, 22));
    EXPECT_EQ (m.shapeLabel.getBounds(), Rect (c[2], 22, 84, 10));
    EXPECT_EQ (m.retrigButton.getBounds(), Rect (c[2], 61, 84, 22));
    EXPECT_EQ (m.sourceBox.getBounds(), Rect (8, 34, 84, 22));
    EXPECT_EQ (m.assignButton.getBounds(), Rect (8, 61, 84, 22));
    // The fixed column steps by 27 px: 22 high plus a gap of 5 gives 34, 61, 88.
    EXPECT_EQ (m.chainButton.getBounds(), Rect (8, 88, 84, 22));
    EXPECT_EQ (m.polarityButton.getBounds(), Rect (8, 155, 40, 22));
    // POLARITY and FLIP share the 84 px column: 40 + 4 + 40, so FLIP starts at 8 + 44 = 52.
    EXPECT_EQ (m.flipButton.getBounds(), Rect (52, 155, 40, 22));
    EXPECT_EQ (m.titleLabel.getBounds(), Rect (4, 8, W - 8, 10));
    // The painter's separators: under the top area, and between the chain halves.
    t.show (0, talven::sourceLfo, true, 1, 2);
    EXPECT_EQ (t.c().modView.modDrawerSeparators[0], Rect (8, 185, W - 16, 1));
    // Runs from y 197 to the drawer's bottom. The height is 346 here because IN B 1 and FUNC 2 are
    // both set, so the line is 149 px long.
    EXPECT_EQ (t.c().modView.modDrawerSeparators[1], Rect (W / 2, 197, 1, 346 - 197));
    t.show (0, talven::sourceLfo);

    // spreadColumns: gap = max(4, (right - left - sum) / (n + 1)), truncated.
    const struct
    {
        int left, right;
        // The first x is left + gap, and each next one adds a width and a gap. In the first row 92
        // + 42 = 134, 134 + 126 + 42 = 302, 302 + 130 + 42 = 474. In the third the gap would be
        // (42 - 278) / 4, below zero, so 4 is used: 12, 100, 214.
        std::vector<int> widths, xs;
    } spreads[] = {
        { 92, 600, { 126, 130, 84 }, { 134, 302, 474 } },   // gap (508 - 340) / 4 = 42
        { 0, 100, { 10, 10 }, { 26, 62 } },                 // 80 / 3 = 26
        { 8, 50, { 84, 110, 84 }, { 12, 100, 214 } },       // too narrow: gap 4, columns overlap
        { 0, 58, { 58 }, { 4 } },
    };
    for (const auto& k : spreads)
        EXPECT_EQ (slotui::spreadColumns (k.left, k.right, k.widths), k.xs) << k.left << " " << k.right;

    // ENV keeps seven columns: its knobs stay where they are whether CARRY
    // shows (active slot) or not.
    auto& env = t.show (0, talven::sourceEnv);
    ASSERT_TRUE (env.carryKnob.isVisible());
    // A copy, not a reference: the bounds are read again after the relayout, and a live reference
    // would compare the knob with itself.
    const auto withCarry = env.envKnobs[2].getBounds();
    // Deactivated directly and laid out by hand; the slot stays focused and keeps its kind, so
    // CARRY is the difference under test.
    t.p().setModSlotActive (0, false, nullptr);
    t.c().layoutLfoDrawer();
    ASSERT_FALSE (env.carryKnob.isVisible());
    EXPECT_EQ (env.envKnobs[2].getBounds(), withCarry);
    EXPECT_EQ (env.modeBox.getBounds(), Rect (W - 132, 147, 84, 22));
}

TEST (EditorModDrawer, NarrowDrawerLaysOutAtTwoHundredAndTwiceIsOnce)
{
    DrawerFixture t;
    auto& c = t.c();
    // Counts on the kinds being numbered without gaps from 0 up to sourcePlay. A kind added after
    // PLAY would not be covered until this bound moves.
    for (int source = 0; source <= talven::sourcePlay; ++source)
    {
        t.show (5, source, true, 1, 1);
        const auto first = drawerSnapshot (c.lfoDrawer);
        // Nothing changed since the snapshot, so a second pass must give the same bounds. A layout
        // that worked from a control's present position would drift here.
        c.layoutLfoDrawer();
        EXPECT_EQ (drawerSnapshot (c.lfoDrawer), first) << "source " << source;
        // With FENK_SHOT_DIR set: a picture of each kind's drawer.
        fenkmodtest::saveShot (c.createComponentSnapshot (c.lfoDrawer.getBounds(), true, 1.0f),
                               "drawer-kind-" + juce::String (source));
    }

    // 150 px wide: laid out as if 200 wide (the columns overlap rather than shrink).
    t.show (5, talven::sourceLfo, true, 0, 0);
    t.p().setModSlotProc (5, 0, 1);
    c.lfoDrawer.setSize (150, c.lfoDrawer.getHeight());
    c.layoutLfoDrawer();
    auto& m = t.m (5);
    // W is 200, so the title is 200 - 8 = 192 wide although the drawer itself has only 150.
    EXPECT_EQ (m.titleLabel.getBounds(), Rect (4, 8, 192, 10));
    EXPECT_EQ (c.drawerModOverlay.getWidth(), 200);
    // From 112 to 192 there are 80 px for 284 px of controls, so the minimum gap of 4 applies:
    // 116, 204, 292, 354. The first PROC box lands at 116 and its amount knob at 292, outside the
    // drawer.
    const auto proc = slotui::spreadColumns (112, 192, { 84, 84, 58, 58 });
    EXPECT_EQ (m.proc1Box.getX(), proc[0]);
    EXPECT_EQ (m.proc1AmtKnob.getBounds(), Rect (proc[2], 210, 58, 82));
    EXPECT_EQ (m.shapeBox.getWidth(), 84);
}

TEST (EditorModDrawer, OverlayTargetsOfTheShownSlot)
{
    DrawerFixture t;
    auto& p = t.p();
    // A slot's sync division has a target of its own, found by slot and not by a parameter name.
    const int sync = modSyncTarget (2);
    const struct
    {
        int source;
        bool perVoice, stepDomain;
        std::vector<const char*> knobs;
        bool syncTarget;
    } cases[] = {
        { talven::sourceLfo, false, false, { "rate", "depth" }, true },
        { talven::sourceEnv, false, false, { "depth", "atk", "hold", "dec", "sus", "rel", "carry" }, false },
        { talven::sourceStep, false, false, { "rate", "depth", "glide" }, true },
        { talven::sourceMseg, true, false, { "rate", "depth", "carry" }, false },   // per voice: no sync target
        { talven::sourcePlay, false, true, { "depth" }, false },                    // SMOOTH is never a target
        { talven::sourcePachinko, false, false, { "rate", "depth", "glide", "lock", "scatter", "tilt", "grid" }, true },
    };
    for (const auto& k : cases)
    {
        // Both flags are written for every case, false included, so that a per-voice or STEP
        // setting does not carry over into the next one.
        p.setModMsegPerVoice (2, k.perVoice);
        p.setPlayStepDomain (2, k.stepDomain);
        t.show (2, k.source);
        std::vector<int> expect;
        // The sync target goes in first because the comparison includes order: the overlay lists
        // it ahead of the knobs.
        if (k.syncTarget)
            expect.push_back (sync);
        for (const char* key : k.knobs)
            expect.push_back (targetOf (2, key));
        EXPECT_EQ (t.overlayTargets(), expect) << "source " << k.source;
    }

    // The sync target lies over the numerator and denominator.
    t.show (2, talven::sourceLfo);
    const auto& first = t.c().drawerModOverlay.getTargets().front();
    const auto u = t.m (2).syncNumSlider.getBounds().getUnion (t.m (2).syncDenSlider.getBounds());
    // The bar is 4 px in from either side and starts 6 px above the boxes. At 8 px high it
    // overlaps them by 2, while altArea covers both boxes in full.
    EXPECT_EQ (first.bounds, Rect (u.getX() + 4, u.getY() - 6, u.getWidth() - 8, 8));
    EXPECT_EQ (first.altArea, u);
    EXPECT_TRUE (first.isRect);
}

TEST (EditorModDrawer, XyClusterRowsEdgesAndStrips)
{
    DrawerFixture t;
    auto& p = t.p();
    auto& c = t.c();
    t.show (1, talven::sourceXyPad);
    // x0 centres the 180 px pad in the layout width, and the other positions in the cluster are
    // measured from it.
    const int W = t.drawerW(), x0 = (W - 180) / 2;
    EXPECT_EQ (c.xyPad.getBounds(), Rect (x0, 60, 180, 180));
    EXPECT_EQ (c.xyPad.inset, 15);
    // Top, right, bottom, left, in the order of the edges. A row is 112 wide, so the top and
    // bottom ones are centred on the pad by (180 - 112) / 2 = 34.
    const juce::Point<int> rows[] = { { x0 + 34, 20 }, { x0 + 220, 135 }, { x0 + 34, 262 }, { x0 - 164, 135 } };
    const char* captions[] = { "SOURCE A", "SOURCE B", "SOURCE C", "SOURCE D" };
    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ (c.xySourceLabels[k].getBounds(), Rect (rows[k].x, rows[k].y, 112, 12)) << k;
        EXPECT_EQ (c.xySourceLabels[k].getText(), captions[k]);
        EXPECT_EQ (c.xySourceButtons[k].getBounds(), Rect (rows[k].x, rows[k].y + 14, 88, 18)) << k;
        // Button, gap and polarity fill the row under its caption: 88 + 4 + 20 = 112.
        EXPECT_EQ (c.xySourcePolarityButtons[k].getBounds(), Rect (rows[k].x + 92, rows[k].y + 14, 20, 18)) << k;
        // No edge has a target yet, so the four buttons show the same placeholder text.
        EXPECT_EQ (c.xySourceButtons[k].getButtonText(), juce::String::fromUTF8 ("\xe2\x80\x94")) << k;
        EXPECT_EQ (c.xySourcePolarityButtons[k].getButtonText(), "+");
        EXPECT_TRUE (c.xySourceButtons[k].isVisible());
    }
    // The Y strip ends 8 px left of the pad (-22 + 14). The X strip starts 4 px below it: 60 + 180
    // + 4 = 244.
    EXPECT_EQ (c.xyKnobY.getBounds(), Rect (x0 - 22, 60, 14, 180));
    EXPECT_EQ (c.xyKnobX.getBounds(), Rect (x0, 244, 180, 14));
    EXPECT_EQ (c.xyPopoutButton.getBounds(), Rect (x0 + 183, 37, 20, 20));
    // The strips are tied to the pad parameters of the shown slot, here slot 1; the flag picks X
    // (false) or Y (true).
    EXPECT_EQ (fenkeditortest::midiParamOf (c.xyKnobX), modPadParamId (1, false));
    EXPECT_EQ (fenkeditortest::midiParamOf (c.xyKnobY), modPadParamId (1, true));
    // Only the title and SOURCE of the slot's own controls show.
    EXPECT_TRUE (t.m (1).sourceBox.isVisible());
    EXPECT_FALSE (t.m (1).depthKnob.isVisible());
    EXPECT_FALSE (t.m (1).assignButton.isVisible());

    // Edge texts: a MOD slot's own parameter reads with the slot's name;
    // "-" for an inverted edge; a remapped routing marks its button.
    p.setXyPadTarget (1, 0, targetOf (2, "rate"));
    p.setXyPadTarget (1, 1, modTargetIndexOf ("cutoff"));
    p.setXyPadTargetInvert (1, 1, true);
    p.parameters.state.setProperty ("lfo3Name", "WOB", nullptr);
    // The remap curve belongs to a routing, so the depth from slot 1 to the cutoff is set before
    // its curve.
    p.setModDepth (1, modTargetIndexOf ("cutoff"), 1.0f);
    p.setRemapValueCurve (1, modTargetIndexOf ("cutoff"), "0,1;1,0");
    c.layoutLfoDrawer();
    // Edge 0 points at "lfo3_rate", and the name set for that slot replaces its number in the
    // text.
    EXPECT_EQ (c.xySourceButtons[0].getButtonText(), "WOB RATE");
    EXPECT_EQ (c.xySourceButtons[1].getButtonText(), lookupParamLabel ("cutoff").fullLabel);
    EXPECT_EQ (c.xySourcePolarityButtons[1].getButtonText(), "-");
    EXPECT_TRUE (c.xySourcePolarityButtons[1].getToggleState());   // lit
    EXPECT_FALSE (c.xySourcePolarityButtons[0].getToggleState());
    // Compared with the processor's own answer instead of a fixed true, so the mark follows
    // whatever counts as an active remap there.
    EXPECT_EQ (c.xySourceButtons[1].showEdgeLine, p.routeRemapActive (1, modTargetIndexOf ("cutoff")));
    EXPECT_FALSE (c.xySourceButtons[0].showEdgeLine);
}

TEST (EditorModDrawer, RemoveModRoutingIsUndoneWithTheCallersStep)
{
    DrawerFixture t;
    auto& p = t.p();
    const int cutoff = modTargetIndexOf ("cutoff"), reso = modTargetIndexOf ("resonance");
    p.setModDepth (1, cutoff, 0.8f);
    p.setModDepth (1, reso, 0.5f);
    p.setXyPadTarget (1, 2, reso);
    // The starting routings are put into the state outside undo and the history is cleared. The
    // undo below then has these depths to return to and a single step to take back.
    p.saveModRoutingsToState (nullptr);
    p.undoManager.clearUndoHistory();

    // The caller opens the step and removeModRouting adds to it. If it opened one of its own, one
    // undo would no longer take back the edge change and the removal together.
    p.undoManager.beginNewTransaction ("Set X/Y edge");
    t.c().removeModRouting (1, cutoff);
    t.c().removeModRouting (1, reso);   // an edge still names it: kept
    // -1 is what an edge without a target would pass; it must be ignored.
    t.c().removeModRouting (1, -1);
    p.undoManager.beginNewTransaction();
    EXPECT_FLOAT_EQ (p.getModDepth (1, cutoff), 0.0f);
    EXPECT_FLOAT_EQ (p.getModDepth (1, reso), 0.5f);

    p.undoManager.undo();
    // Undo brings back the state, not the live depths, so the routings are loaded from it again
    // before the check.
    p.loadModRoutingsFromState();
    EXPECT_FLOAT_EQ (p.getModDepth (1, cutoff), 0.8f);
}

TEST (EditorModDrawer, ChainButtonTakesTheSlotColourWhileInUse)
{
    DrawerFixture t;
    auto& p = t.p();
    const auto colourOf = [&] { return t.m (2).chainButton.findColour (juce::TextButton::textColourOffId); };
    const struct
    {
        int inB, func, proc1, proc2;
        // IN B alone and FUNC alone do not count as use, both together do, and so does a PROC by
        // itself.
        bool inUse;
    } cases[] = {
        { 0, 0, 0, 0, false }, { 1, 0, 0, 0, false }, { 0, 3, 0, 0, false },
        { 2, 3, 0, 0, true },  { 0, 0, 4, 0, true },  { 1, 5, 4, 2, true },
    };
    for (const auto& k : cases)
    {
        // Set ahead of show(), whose relayout is what colours the button.
        p.setModSlotProc (2, 0, k.proc1);
        p.setModSlotProc (2, 1, k.proc2);
        t.show (2, talven::sourceLfo, true, k.inB, k.func);
        EXPECT_EQ (t.c().modChainInUse(), k.inUse);
        EXPECT_EQ (colourOf(), k.inUse ? t.c().modSlotColours[2] : fenkpalette::dimText) << k.inB << k.func << k.proc1;
    }
}

TEST (EditorModDrawer, RightClickOnTheNumeratorOpensTheSyncMenu)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    DrawerFixture t;
    fenkeditortest::addEditorToDesktop (*t.f.editor);
    t.f.editor->setVisible (true);
    auto& m = t.show (0, talven::sourceLfo);
    ASSERT_TRUE (m.syncNumSlider.isShowing());
    // Setup may have left undo steps, so the history is emptied to make canUndo() speak for the
    // click alone.
    t.p().undoManager.clearUndoHistory();
    const auto at = m.syncNumSlider.getLocalBounds().getCentre().toFloat();
    m.syncNumSlider.mouseDown (fenkeditortest::mouseEvent (m.syncNumSlider, at, juce::ModifierKeys::rightButtonModifier));
    // dismissAllActiveMenus() returns true only if a menu was open, so this waits for the menu,
    // proves it opened and closes it in one go.
    EXPECT_TRUE (fenkuitest::pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 10000));
    // Gives the menu's reply time to arrive before undo is checked.
    fenkeditortest::runMessageLoop (50);
    EXPECT_FALSE (t.p().undoManager.canUndo());
}

TEST (EditorModDrawer, ProcAmountsReadByTypeAndTheSyncRightClickGoesToTheMenu)
{
    DrawerFixture t;
    auto& p = t.p();
    p.setModSlotProc (2, 0, 3);   // QUANTIZE
    p.setModSlotProc (2, 1, 9);   // SCALE
    auto& m = t.show (2, talven::sourceLfo, true);
    ASSERT_TRUE (m.proc2AmtKnob.isVisible());
    m.proc1AmtKnob.setValue (1.0, juce::sendNotificationSync);
    // The knob's 0..1 spans 2 to 65 levels: 2 + 1.0 * 63 = 65. Typing 10 goes back the other way
    // further down, (10 - 2) / 63 = 8 / 63.
    EXPECT_EQ (m.proc1AmtKnob.getTextFromValue (m.proc1AmtKnob.getValue()), "65 lvl");
    m.proc2AmtKnob.setValue (0.5, juce::sendNotificationSync);
    EXPECT_EQ (m.proc2AmtKnob.getTextFromValue (0.5), "x1.00");
    // The x10 switch of slot 2's second PROC. It multiplies the shown scale while the knob stays
    // at 0.5, so the text has to be worked out when it is asked for.
    auto* x10 = p.parameters.getParameter ("lfo3_p2x10");
    ASSERT_NE (x10, nullptr);
    x10->setValueNotifyingHost (1.0f);
    EXPECT_EQ (m.proc2AmtKnob.getTextFromValue (0.5), "x10.00");
    EXPECT_NEAR (m.proc1AmtKnob.getValueFromText ("10"), 8.0 / 63.0, 1.0e-6);
    // A later PROC choice changes the text without a new installation.
    p.setModSlotProc (2, 0, 10);   // OFFSET
    // OFFSET reads 0..1 as -1..1: 2 * 0.25 - 1 = -0.50.
    EXPECT_EQ (m.proc1AmtKnob.getTextFromValue (0.25), "-0.50");

    // The drawer overlay leaves right clicks on the division steppers to them.
    auto& overlay = t.c().drawerModOverlay;
    ASSERT_TRUE (overlay.claimRightClick != nullptr);
    // getBounds() is relative to the drawer, and the overlay is asked in the same coordinates.
    EXPECT_TRUE (overlay.claimRightClick (m.syncNumSlider.getBounds().getCentre().toFloat()));
    EXPECT_TRUE (overlay.claimRightClick (m.syncDenSlider.getBounds().getCentre().toFloat()));
    EXPECT_FALSE (overlay.claimRightClick (m.rateKnob.getBounds().getCentre().toFloat()));
    t.show (2, talven::sourceEnv);
    // The same spot is no longer claimed once ENV hides the steppers, so the claim must depend on
    // what shows and not on stale bounds alone.
    EXPECT_FALSE (overlay.claimRightClick (m.syncNumSlider.getBounds().getCentre().toFloat()));
}
