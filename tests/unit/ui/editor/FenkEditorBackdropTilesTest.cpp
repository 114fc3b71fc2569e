// The panels of the EFFECTS rack, the POST header and PLAY are drawn where the
// layout puts the controls: every rack column, POST tab (with its PRE button)
// and PLAY control lies on one panel, so no control straddles a seam (the
// content is laid out at its design width at every window scale).
#include "FenkEditorTestSupport.h"
#include "ui/editor/FenkEditorSections.h"
#include "ui/editor/FenkSelectedTabFace.h"

#include <algorithm>

using namespace fenkeditortest;
namespace sections = fenkeditorsections;

namespace
{
// The tile that holds r entirely, or -1.
int tileHolding (const std::vector<juce::Rectangle<int>>& tiles, juce::Rectangle<int> r)
{
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].contains (r))
            return (int) i;
    return -1;
}

void expectApart (const std::vector<juce::Rectangle<int>>& tiles)
{
    for (size_t i = 0; i < tiles.size(); ++i)
        for (size_t j = i + 1; j < tiles.size(); ++j)
            EXPECT_FALSE (tiles[i].intersects (tiles[j])) << tiles[i].toString() << " / " << tiles[j].toString();
}
} // namespace

TEST (EditorBackdropTiles, EveryRackPostAndPlayControlSitsOnOnePanel)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    for (int s : { sections::effects, sections::post, sections::play })
        p.parameters.state.setProperty (juce::Identifier (FenkEditorContent::sectionStateKey (s)), false, nullptr);
    auto& editor = f.makeEditor();
    auto& c = f.content();
    editor.setSize (900, editor.getHeight());
    {

        const auto rack = c.fxRackTiles();
        ASSERT_EQ (rack.size(), (size_t) 8);   // seven columns and the mix knob's
        expectApart (rack);
        std::vector<int> used;
        for (int t = 0; t < 7; ++t)
        {
            const int tab = tileHolding (rack, c.fxView.fxTabRects[(size_t) t]);
            EXPECT_GE (tab, 0) << c.fxModules[(size_t) t].name;
            EXPECT_EQ (tileHolding (rack, c.fxModules[(size_t) t].rack.knob.getBounds()), tab)
                << c.fxModules[(size_t) t].name << " " << c.fxModules[(size_t) t].rack.knob.getBounds().toString() << " / "
                << (tab >= 0 ? rack[(size_t) tab].toString() : juce::String());
            used.push_back (tab);
        }
        std::sort (used.begin(), used.end());
        EXPECT_EQ (std::unique (used.begin(), used.end()) - used.begin(), 7);   // one effect per panel
        EXPECT_EQ (tileHolding (rack, c.fxMixKnob.knob.getBounds()), 7);

        const auto post = c.postHeaderTiles();
        ASSERT_EQ (post.size(), (size_t) 5);   // four tabs and RESET
        expectApart (post);
        for (int m = 0; m < 4; ++m)
        {
            const auto tab = c.postView.postTabAreas[(size_t) m];
            const int tile = tileHolding (post, tab);
            EXPECT_GE (tile, 0) << m;
            if (m < 3)
            {
                EXPECT_EQ (tileHolding (post, c.postPreButtons[(size_t) m].getBounds()), tile) << m;
            }
        }
        EXPECT_EQ (tileHolding (post, c.postResetButton.getBounds()), 4);

        const auto play = c.playTiles();
        ASSERT_EQ (play.size(), (size_t) 2);
        expectApart (play);
        for (auto* control : c.playPanelComponents())
            if (control != nullptr && control->isVisible() && ! control->getBounds().isEmpty())
            {
                EXPECT_GE (tileHolding (play, control->getBounds()), 0) << control->getBounds().toString();
            }
        // The painted status box (IDLE) at the second row's right end too.
        EXPECT_EQ (tileHolding (play, c.playView.playStatusArea), 1) << c.playView.playStatusArea.toString();
        // The two rows' panels line up as one block.
        EXPECT_EQ (play[0].getX(), play[1].getX()) << play[0].toString() << " / " << play[1].toString();
        EXPECT_EQ (play[0].getRight(), play[1].getRight()) << play[0].toString() << " / " << play[1].toString();
    }
}

// The selected tab's face (POST's page, the rack's shown module) takes in the
// tab's light with its well and leaves room after the text, and stays on the
// tab's panel, clear of the PRE button beside it. It used to start in the
// middle of POST's light well and end at the text's last letter.
TEST (EditorBackdropTiles, TheSelectedTabsFaceHoldsItsLightAndText)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    for (int s : { sections::effects, sections::post })
        p.parameters.state.setProperty (juce::Identifier (FenkEditorContent::sectionStateKey (s)), false, nullptr);
    f.makeEditor().setSize (900, 900);
    auto& c = f.content();
    const auto header = c.postHeaderTiles();
    for (int m = 0; m < 4; ++m)
    {
        c.selectPostPage (m);
        const auto tiles = c.postHeaderTiles();
        const auto tab = c.postView.postTabAreas[(size_t) m];
        const auto face = fenkSelectedTabFaceBounds (tab);
        SCOPED_TRACE (m);
        EXPECT_TRUE (face.contains (c.postView.postTabDots[(size_t) m].expanded (3))) << face.toString();
        EXPECT_GE (face.getRight(), tab.getRight() + 4);
        EXPECT_GE (tileHolding (tiles, face), 0) << face.toString();
        if (m < 3)
        {
            EXPECT_LT (face.getRight(), c.postPreButtons[(size_t) m].getX()) << face.toString();
        }
    }
    const auto rack = c.fxRackTiles();
    for (int t = 0; t < 7; ++t)
    {
        c.selectFxModule (t);
        const auto tab = c.fxView.fxTabRects[(size_t) t];
        const auto face = fenkSelectedTabFaceBounds (tab);
        SCOPED_TRACE (c.fxModules[(size_t) t].name);
        EXPECT_TRUE (face.contains (c.fxView.fxLedRects[(size_t) t].expanded (2))) << face.toString();
        EXPECT_GE (face.getRight(), tab.getRight() + 4);
        EXPECT_GE (tileHolding (rack, face), 0) << face.toString();
    }
}

// The MOD drawer's panels follow the shown kind's controls: every shown
// control of the drawer (the title across the top aside) lies on one panel,
// whichever kind and chain rows show, at the design width and a wider window.
TEST (EditorBackdropTiles, EveryModDrawerControlSitsOnOnePanelForEachKind)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    p.parameters.state.setProperty (juce::Identifier (FenkEditorContent::sectionStateKey (sections::modulation)), false,
                                    nullptr);
    auto& editor = f.makeEditor();
    auto& c = f.content();
    p.setModSlotActive (0, true, nullptr);
    const struct
    {
        const char* name;
        int source;
        bool chain;
        int inB, func;
    } cases[] = {
        { "STEP", talven::sourceStep, false, 0, 0 },     { "MACRO", talven::sourceMacro, false, 0, 0 },
        { "X/Y", talven::sourceXyPad, false, 0, 0 },     { "LFO", talven::sourceLfo, false, 0, 0 },
        { "ENV", talven::sourceEnv, false, 0, 0 },       { "MSEG", talven::sourceMseg, false, 0, 0 },
        { "FOLLOW", talven::sourceFollow, false, 0, 0 }, { "PLAY", talven::sourcePlay, false, 0, 0 },
        { "PACHINKO", talven::sourcePachinko, false, 0, 0 },
        { "STEP, IN B metered", talven::sourceStep, true, 1, 1 }, { "LFO, chain", talven::sourceLfo, true, 1, 1 },
        { "ENV, comparator", talven::sourceEnv, true, 2, 4 },
    };
    for (int width : { 900, 1180 })
    {
        editor.setSize (width, editor.getHeight());
        for (const auto& k : cases)
        {
            SCOPED_TRACE (juce::String (k.name) + " at " + juce::String (width));
            p.setModSlotSource (0, k.source);
            p.setInputBType (0, k.inB);
            p.setSlotFunc (0, k.func);
            c.setModChainOpen (k.chain);
            c.focusModSlot (0);
            c.relayoutModDrawerIfNeeded();
            c.layoutLfoDrawer();
            const auto tiles = c.modDrawerTiles();
            ASSERT_FALSE (tiles.empty());
            expectApart (tiles);
            const auto origin = c.lfoDrawer.getPosition();
            int shown = 0;
            for (auto* child : c.lfoDrawer.getChildren())
                if (child->isVisible() && ! child->getBounds().isEmpty() && child != &c.drawerModOverlay
                    && child != &c.modSlots[0].titleLabel)
                {
                    ++shown;
                    EXPECT_GE (tileHolding (tiles, child->getBounds() + origin), 0)
                        << fenkuiaudit::nameOf (*child) << " " << (child->getBounds() + origin).toString();
                }
            EXPECT_GT (shown, 3);
            // The CARAPACE grooves run between the panels, across no control;
            // a tall drawer with two panels above its chain rows has some.
            const auto grooves = c.modDrawerGrooves();
            const auto frame = c.modDrawerFrameLines();
            const auto panelsAbove = std::count_if (tiles.begin(), tiles.end(), [&frame] (const auto& t) {
                return frame.empty() || t.getBottom() <= frame[0].getY();
            });
            if (c.modDrawerHeight() > 191 && k.source != talven::sourceXyPad && panelsAbove > 1)
            {
                EXPECT_FALSE (grooves.empty());
            }
            // The chain rows have their frame lines and no grooves; the
            // upright between IN B and PROC ends with their panels, above
            // the drawer's bevel (it ran through it).
            if (! frame.empty())
            {
                int chainBottom = 0;
                for (const auto& tile : tiles)
                    if (tile.getY() > frame[0].getY())
                        chainBottom = juce::jmax (chainBottom, tile.getBottom());
                for (const auto& groove : grooves)
                    EXPECT_LE (groove.getBottom(), frame[0].getY()) << "a groove among the chain rows " << groove.toString();
                if (k.chain)
                {
                    ASSERT_EQ (frame.size(), (size_t) 2);
                    EXPECT_LE (frame[1].getBottom(), chainBottom) << frame[1].toString();
                    EXPECT_GT (frame[1].getHeight(), 20);
                }
            }
            for (const auto& groove : grooves)
            {
                for (const auto& tile : tiles)
                    EXPECT_FALSE (tile.intersects (groove)) << groove.toString() << " / " << tile.toString();
                for (auto* child : c.lfoDrawer.getChildren())
                    if (child->isVisible() && ! child->getBounds().isEmpty() && child != &c.drawerModOverlay)
                    {
                        EXPECT_FALSE ((child->getBounds() + origin).intersects (groove))
                            << fenkuiaudit::nameOf (*child) << " under the groove " << groove.toString();
                    }
            }
        }
    }
}

// POST's pages: every shown control of the page lies on one of its panels,
// and the EQ page's EDIT button shares RESET's panel in the header rather
// than LIMIT's (where it read as "LIMIT EDIT").
TEST (EditorBackdropTiles, EveryPostPageControlSitsOnOnePanel)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    p.parameters.state.setProperty (juce::Identifier (FenkEditorContent::sectionStateKey (sections::post)), false, nullptr);
    auto& editor = f.makeEditor();
    auto& c = f.content();
    editor.setSize (900, editor.getHeight());
    std::vector<const juce::Component*> controls { &c.postCompMeters, &c.postEqDisplay, &c.postEqModeButton,
                                                   &c.postEqBandLabel, &c.postEqTypeBox, &c.postEqGridButton,
                                                   &c.postMonoCheckButton, &c.postImageDisplay, &c.postLimitAutoButton,
                                                   &c.postLimitTruePeakButton, &c.postLimitDeltaButton,
                                                   &c.postLimitDisplay };
    auto addKnob = [&controls] (const FenkEditorContent::CaptionedKnob& k) {
        controls.push_back (&k.caption);
        controls.push_back (&k.knob);
    };
    for (const auto& k : c.postCompKnobs)
        addKnob (k);
    for (const auto& k : c.postImageKnobs)
        addKnob (k);
    for (const auto& k : c.postLimitKnobs)
        addKnob (k);
    for (const auto* k : { &c.postEqFreqKnob, &c.postEqGainKnob, &c.postEqQKnob, &c.postEqOutKnob })
        addKnob (*k);
    for (const auto& b : c.postLimitStyleButtons)
        controls.push_back (&b);

    const char* const pages[] = { "COMP", "EQ", "IMAGE", "LIMIT" };
    for (int page = 0; page < 4; ++page)
    {
        SCOPED_TRACE (pages[page]);
        c.selectPostPage (page);
        if (page == 1 && c.postEqDisplay.model.bandCount() > 0)
        {
            c.postEqDisplay.selectedNode = 0;   // the band controls show
            c.refreshEqHeader();
        }
        const auto tiles = c.postBodyTiles();
        ASSERT_FALSE (tiles.empty());
        expectApart (tiles);
        int shown = 0;
        for (const auto* control : controls)
            if (control->isVisible() && ! control->getBounds().isEmpty())
            {
                ++shown;
                EXPECT_GE (tileHolding (tiles, control->getBounds()), 0)
                    << fenkuiaudit::nameOf (*control) << " " << control->getBounds().toString();
            }
        EXPECT_GT (shown, 3);

        const auto header = c.postHeaderTiles();
        ASSERT_EQ (header.size(), (size_t) 5);
        expectApart (header);
        EXPECT_EQ (tileHolding (header, c.postView.postTabAreas[3]), 3);
        if (page == 1)
        {
            ASSERT_TRUE (c.postEqEditButton.isVisible());
            EXPECT_EQ (tileHolding (header, c.postEqEditButton.getBounds()), 4) << c.postEqEditButton.getBounds().toString();
        }
    }
}

// REZN8R's MODE and PAGE captions, the first texts of the module panel,
// stand clear of what is drawn above them (the rack's panels and the
// module well's edge) and of their own boxes below.
TEST (EditorBackdropTiles, RezCaptionsStandClearOfTheFramesAboveThem)
{
    EditorFixture f;
    f.makeProcessor().parameters.state.setProperty (
        juce::Identifier (FenkEditorContent::sectionStateKey (sections::effects)), false, nullptr);
    f.makeEditor().setSize (900, 900);
    auto& c = f.content();
    c.setSkin (1);   // CARAPACE draws the module well
    int rez = -1;
    for (int type = 0; type < 7; ++type)
        if (c.fxModules[(size_t) type].isRez)
            rez = type;
    ASSERT_GE (rez, 0);
    c.selectFxModule (rez);
    auto& u = c.fxModules[(size_t) rez];

    int above = c.laidOut.fxModulesArea.getY() + 4;   // the well's rim, 3 px inside the area
    for (const auto& tile : c.fxRackTiles())
        above = juce::jmax (above, tile.getBottom());
    int seen = 0;
    for (const auto& run : fenkuiaudit::paintedRuns (c))
    {
        const juce::Component* box = run.component == &u.typeLabel ? (const juce::Component*) &u.typeCombo
                                     : run.component == &u.pageLabel ? (const juce::Component*) &u.pageButton
                                                                     : nullptr;
        if (box == nullptr)
            continue;
        ++seen;
        EXPECT_GE (run.ink.getY(), (float) above + 3.0f) << run.text << " " << run.ink.toString() << " under " << above;
        EXPECT_LE (run.ink.getBottom(), (float) box->getY() - 1.5f) << run.text << " " << run.ink.toString();
    }
    EXPECT_EQ (seen, 2);
    c.setSkin (0);
}

// The rack's columns stay inside the rack's band and the shown module's
// controls on one panel inside the module's band, each with a margin, and
// the two bands' panels never meet: for every module (REZN8R on each page).
// The columns used to reach 5 px into the module's band, onto its panel's
// edge, and the module's controls to hang below the panel its art drew.
TEST (EditorBackdropTiles, RackColumnsAndTheShownModuleKeepToTheirBandsApart)
{
    EditorFixture f;
    f.makeProcessor().parameters.state.setProperty (
        juce::Identifier (FenkEditorContent::sectionStateKey (sections::effects)), false, nullptr);
    f.makeEditor().setSize (900, 900);
    auto& c = f.content();
    const auto band = c.laidOut.fxRackArea, modules = c.laidOut.fxModulesArea;
    ASSERT_FALSE (band.isEmpty());
    ASSERT_EQ (modules.getY(), band.getBottom());
    int rackBottom = 0;
    for (const auto& tile : c.fxRackTiles())
    {
        EXPECT_GE (tile.getY(), band.getY() + 2) << tile.toString();
        EXPECT_LE (tile.getBottom(), band.getBottom() - 2) << tile.toString() << " in " << band.toString();
        rackBottom = juce::jmax (rackBottom, tile.getBottom());
    }
    for (int type = 0; type < 7; ++type)
    {
        c.selectFxModule (type);
        auto& u = c.fxModules[(size_t) type];
        for (int page = 0; page < (u.isRez ? 3 : 1); ++page)
        {
            if (u.isRez)
                c.selectRezPage (page);
            const auto detail = c.fxDetailTiles();
            ASSERT_EQ (detail.size(), (size_t) 1) << u.name;
            const auto panel = detail[0];
            EXPECT_TRUE (modules.reduced (0, 2).contains (panel)) << u.name << " " << panel.toString() << " in " << modules.toString();
            EXPECT_GE (panel.getY(), rackBottom + 4) << u.name << ": the panels meet";
            std::vector<juce::Component*> shown;
            for (auto* control : u.components())
                if (control != &u.rack.knob && control != &u.rack.caption)
                    shown.push_back (control);
            shown.push_back (&c.rezDisplay);
            for (auto* control : shown)
                if (control->isVisible() && ! control->getBounds().isEmpty())
                {
                    EXPECT_TRUE (panel.reduced (2).contains (control->getBounds()))
                        << u.name << " page " << page << ": " << control->getName() << " " << control->getBounds().toString()
                        << " on " << panel.toString();
                }
        }
    }
}
