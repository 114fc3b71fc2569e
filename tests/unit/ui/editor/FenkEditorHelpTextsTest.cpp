// Hover help: the texts of the controls and of the painted areas, and the box
// driven by real mouse events through the content's help listener.

#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "state/FenkLockSections.h"
#include "state/FenkModTargetTable.h"
#include "support/FenkProcessorTestUtils.h"
#include "ui/editor/FenkHelpAreas.h"
#include "ui/editor/FenkHelpTextTable.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <typeinfo>

using namespace fenkeditortest;

namespace
{
// The curve text that NotesFollowTheTextInOrder puts on "cutoff"; that test stops unless
// setParamCurve accepts it, because the curve note it looks for depends on it.
const juce::String tent = "N 0.0000,0.0000 0.5000,1.0000 1.0000,0.0000 | 0.0000 0.0000 | 1 1";

// Looks a component up by its address and ignores its parents. A component without an entry gives
// an empty string, so comparing two results for equality also passes when both are missing; check
// for a text first where that matters.
juce::String helpOf (FenkEditorContent& c, const juce::Component& comp)
{
    const auto it = c.hoverHelp.helpTexts.find (&comp);
    return it != c.hoverHelp.helpTexts.end() ? it->second : juce::String();
}

// Visits parents before their children, to any depth. The root itself is not passed to fn.
template <typename Fn>
void forEachDescendant (juce::Component& root, Fn&& fn)
{
    for (auto* child : root.getChildren())
    {
        fn (*child);
        forEachDescendant (*child, fn);
    }
}

fenkhelpareas::Names testNames()
{
    fenkhelpareas::Names n;
    n.playSlotText = [] (int slot) { return "PLAY " + juce::String (slot); };
    n.lockName = [] (int l) { return "LOCK" + juce::String (l); };
    n.slotDisplayName = [] (int slot) { return "MOD " + juce::String (slot + 1); };
    n.sectionTitle = [] (int s) { return "SECTION" + juce::String (s); };
    return n;
}

// The layout the content builds for a text (its font, 280 px).
juce::TextLayout layoutFor (const juce::String& text)
{
    // Font, justification and width must stay equal to the content's own, since the box test
    // compares sizes computed here with the box on screen. A different font would shift the
    // wrapping and so the height.
    juce::AttributedString s;
    s.setJustification (juce::Justification::topLeft);
    s.append (text, fenkVerdanaFont (12.0f, juce::Font::plain), fenkpalette::text);
    juce::TextLayout layout;
    layout.createLayout (s, 280.0f, 10000000.0f);
    return layout;
}

// A real editor in help mode; hover() moves the pointer onto a control
// through the content's help listener and returns the text shown.
struct HoverFixture
{
    // Runs after the members below are initialised, so the editor already exists when help is
    // switched on.
    HoverFixture() { c.setHelpEnabled (true); }
    juce::String hover (juce::Component& comp)
    {
        // The point is in the component's own coordinates, 3 px in from its top left corner. The
        // text is read back after the listener returns, with no message loop run in between.
        c.helpMouseListener.mouseMove (mouseEvent (comp, { 3.0f, 3.0f }));
        return c.hoverHelp.shownHelpText;
    }
    // The order of these members matters: f must exist before makeEditor runs in c's initialiser,
    // and p reads f.processor after that. The references stay valid as long as f does.
    EditorFixture f;
    FenkEditorContent& c = f.makeEditor().getContent();
    FenkAudioProcessor& p = *f.processor;
};
} // namespace

//==============================================================================
// Painted areas

TEST (EditorHelpAreas, FirstHitInOrderAndGrownByThree)
{
    using namespace fenkhelpareas;
    const auto names = testNames();
    PaintedAreas a;
    a.modTabs[3] = { 100, 100, 40, 14 };
    a.addModTab = { 100, 100, 200, 60 };           // under the tab: the tab wins
    a.sectionHeaders[1] = { 16, 90, 868, 22 };
    EXPECT_EQ (helpAt (a, names, { 120, 105 }), fenkhelptext::modTabText());
    // 2 px outside the tab still hits it, 4 px outside does not (the header does).
    a.addModTab = {};
    // The tab covers x 100 to 139, and grown by 3 it starts at 97. So 98 hits, while 96 falls
    // through to the header, which spans x 16 to 883 and y 90 to 111.
    EXPECT_EQ (helpAt (a, names, { 98, 105 }), fenkhelptext::modTabText());
    EXPECT_EQ (helpAt (a, names, { 96, 105 }), "Click to collapse or expand the SECTION1 section.");
    EXPECT_EQ (helpAt (a, names, { 120, 116 }), fenkhelptext::modTabText());   // bottom 114 + 2
    // Grown, the tab ends at y 117 exclusive, so 118 misses it. The header ended at 112, and with
    // the "+" area cleared above nothing is left to hit.
    EXPECT_EQ (helpAt (a, names, { 120, 118 }), "");

    // FILTER tiles: FILTER 2's text ends with its own sentence, FILTER 1's with ".".
    PaintedAreas f;
    // Index 0 is FILTER 1 and index 1 is FILTER 2. The tiles lie 10 px apart, so their grown areas
    // do not meet.
    f.filterTiles = { juce::Rectangle<int> (10, 10, 30, 12), juce::Rectangle<int> (50, 10, 30, 12) };
    EXPECT_TRUE (helpAt (f, names, { 20, 15 }).endsWith ("copy / paste a filter."));
    EXPECT_TRUE (helpAt (f, names, { 60, 15 }).startsWith ("FILTER 2: click"));
    EXPECT_TRUE (helpAt (f, names, { 60, 15 }).endsWith ("the line to the right of SERIAL / PARALLEL."));

    // An area with no width never hits, grown or not.
    PaintedAreas z;
    // Growing this rectangle before testing it for emptiness would make it 6 x 14 at (47, 47),
    // which contains the point (50, 52). The empty check therefore has to come first.
    z.modBypassDot = { 50, 50, 0, 8 };
    EXPECT_EQ (helpAt (z, names, { 50, 52 }), "");

    // Rack names hit as painted, bypass dots grown.
    PaintedAreas r;
    // The name starts at x 200, so the miss at 198 below shows that names are not grown. The dot
    // ends at (308, 208), and the hit at (310, 210) is possible only because dots are.
    r.rackNames[2] = { 200, 200, 60, 12 };
    r.effectsBypassDot = { 300, 200, 8, 8 };
    EXPECT_TRUE (helpAt (r, names, { 210, 205 }).startsWith ("Click a module name or dot to focus it, right-click the dot"));
    EXPECT_EQ (helpAt (r, names, { 198, 205 }), "");
    EXPECT_TRUE (helpAt (r, names, { 310, 210 }).startsWith ("EFFECTS BYPASS: mutes the whole rack"));

    // Route markers count only while SHOW ALL is on; else the header's text.
    PaintedAreas m;
    m.sectionHeaders[2] = { 16, 300, 868, 22 };
    // Answers an empty rectangle for all pairs but section 2 with slot 4, which stands for "no
    // marker here". The areas ask for markers through this callback instead of holding a list of
    // them.
    m.routeMarker = [] (int section, int slot) {
        return section == 2 && slot == 4 ? juce::Rectangle<int> (400, 306, 3, 10) : juce::Rectangle<int>();
    };
    EXPECT_EQ (helpAt (m, names, { 400, 305 }), "Click to collapse or expand the SECTION2 section.");
    m.showAllRings = true;
    EXPECT_EQ (helpAt (m, names, { 400, 305 }), "MOD 5 routes to this section.");   // 1 px above: grown by 2
    // The marker covers x 400 to 402 and y 306 to 315. At 403 the point is one pixel past it and
    // still hits; at 404 the header behind it, y 300 to 321, answers instead.
    EXPECT_EQ (helpAt (m, names, { 403, 310 }), "MOD 5 routes to this section.");   // 1 px right
    EXPECT_EQ (helpAt (m, names, { 404, 310 }), "Click to collapse or expand the SECTION2 section.");

    // The displays only while their section is open; the lock toggles grown.
    PaintedAreas d;
    // No section header is set in these areas, so a display whose section is closed gives an empty
    // text and not a header's. The open flags start out false.
    d.wavetableDisplay = { 20, 60, 400, 120 };
    d.enginePictures[1] = { 500, 60, 100, 100 };
    d.lockToggles[10] = { 700, 60, 12, 12 };
    EXPECT_EQ (helpAt (d, names, { 100, 100 }), "");
    d.wavetableOpen = d.enginesOpen = true;
    EXPECT_TRUE (helpAt (d, names, { 100, 100 }).startsWith ("The live wavetable."));
    EXPECT_EQ (helpAt (d, names, { 550, 100 }), "ENGINE B - this endpoint's timbre (frame 63 of the morph).");
    // The toggle ends at (712, 72), so this point lies 2 px outside it on both axes. The number in
    // LOCK10 is the array index, passed through lockName.
    EXPECT_EQ (helpAt (d, names, { 714, 74 }),
               "Click to lock/unlock LOCK10 - a locked section keeps its current state when you load a preset.");

    // The custom name goes in brackets after the label; an empty name drops the brackets as well,
    // as the second check shows.
    EXPECT_TRUE (playSlotText ("3", "BASS").startsWith ("SLOT 3 (BASS). Slots are labeled 1-12"));
    EXPECT_TRUE (playSlotText ("C", "").startsWith ("SLOT C. Slots are labeled"));
}

TEST (EditorHelpAreas, TheContentsAreasGiveTheirTexts)
{
    // Unlike the test above, this one uses the rectangles the real content laid out, so it also
    // covers how the content fills in the areas and the names.
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    namespace sections = fenkeditorsections;
    const auto amp = c.laidOut.bypassDots[sections::ampEnv];
    // Stops here if the dot was not laid out: the centre of an empty rectangle would be some
    // unrelated point, and the checks below would fail with a misleading text.
    ASSERT_FALSE (amp.isEmpty());
    EXPECT_EQ (c.contentAreaHelpAt (amp.getCentre()), "AMP ENV BYPASS. Click or right-click to bypass.");
    EXPECT_EQ (c.contentAreaHelpAt (amp.getTopLeft() - juce::Point<int> (2, 2)),
               "AMP ENV BYPASS. Click or right-click to bypass.");
    const auto header = c.laidOut.sectionHeaderRects[sections::filter];
    EXPECT_EQ (c.contentAreaHelpAt ({ header.getCentreX(), header.getCentreY() }),
               "Click to collapse or expand the FILTER section.");
    // The display answers only while its section is open, so the check is skipped when the editor
    // starts with WAVETABLE collapsed.
    if (! c.sectionView.sectionCollapsed[sections::wavetable])
    {
        EXPECT_TRUE (c.contentAreaHelpAt (c.laidOut.wavetableDisplayArea.getCentre()).startsWith ("The live wavetable."));
    }
    // The PLAY slot bank names a slot by its label and custom name.
    c.setSectionCollapsed (sections::play, false);
    // Read after PLAY is opened, since opening a section changes the layout. It is a copy, so the
    // same point can be used again after the rename.
    const auto tile = c.laidOut.playSlotTiles[2];
    ASSERT_FALSE (tile.isEmpty());
    EXPECT_TRUE (c.contentAreaHelpAt (tile.getCentre()).startsWith ("SLOT 3. Slots are labeled 1-12")) << c.contentAreaHelpAt (tile.getCentre());
    // Slot index 2 is the one labelled 3. No layout call follows, so the new name has to be picked
    // up when the text is asked for.
    f.processor->renamePlaySlot (2, "BASS", nullptr);
    EXPECT_TRUE (c.contentAreaHelpAt (tile.getCentre()).startsWith ("SLOT 3 (BASS). "));
}

// The header tiles, the lock buttons and the wavetable's view labels, as the
// content lays them out.
TEST (EditorHelpAreas, HeaderTilesLockButtonsAndViewLabelsGiveTheirTexts)
{
    using namespace fenkhelptext;
    namespace sections = fenkeditorsections;
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    // Gives the text at a rectangle's centre and reports an empty rectangle on the way. It uses
    // EXPECT because GoogleTest's ASSERT macros return without a value, which does not compile in
    // a lambda that returns a string.
    const auto at = [&c] (juce::Rectangle<int> r) {
        EXPECT_FALSE (r.isEmpty());
        return c.contentAreaHelpAt (r.getCentre());
    };

    // MOD 1 is active from the start: its tab, then "+"; a tab hits 2 px
    // outside itself.
    EXPECT_EQ (at (c.headerTiles.modTabBounds[0]), modTabText());
    EXPECT_EQ (c.contentAreaHelpAt (c.headerTiles.modTabBounds[0].getTopLeft() - juce::Point<int> (2, 2)), modTabText());
    EXPECT_EQ (at (c.headerTiles.modAddTabBounds), addModTabText());
    // This changes the processor's state; the tab rectangles are read again only after
    // layoutModSlotTabs below has placed the second tab and moved "+".
    p.setModSlotActive (1, true, nullptr);
    c.layoutModSlotTabs();
    EXPECT_EQ (at (c.headerTiles.modTabBounds[1]), modTabText());
    EXPECT_EQ (at (c.headerTiles.modAddTabBounds), addModTabText());

    // FILTER 1 and "+" without FILTER 2; with it, its tile, SERIAL / PARALLEL
    // and the FILTER 2 ON line, and no "+".
    EXPECT_EQ (at (c.headerTiles.filterTileBounds[0]), filterTileText (1));
    EXPECT_EQ (at (c.headerTiles.filterAddTileBounds), addFilter2Text());
    // As with the MOD tabs, the state changes first and refreshFilterSection then lays the tiles
    // out. Reading the bounds before that call would give the layout without FILTER 2.
    p.setFilter2Active (true, nullptr);
    c.refreshFilterSection();
    ASSERT_TRUE (c.headerTiles.filterAddTileBounds.isEmpty());
    EXPECT_EQ (at (c.headerTiles.filterTileBounds[0]), filterTileText (1));
    EXPECT_EQ (at (c.headerTiles.filterTileBounds[1]), filterTileText (2));
    EXPECT_EQ (at (c.headerTiles.filterRouteLabelBounds), filterRouteText());
    EXPECT_EQ (at (c.headerTiles.f2OnTargetBounds), filter2OnLineText());

    // Every lock button names its own lock section; WAVETABLE has none.
    int locks = 0;
    // Walks the editor's own sections, whose numbers differ from the lock sections' numbers.
    // editorSectionLockSection maps one to the other and gives a negative value where a section
    // has no lock; such a section must have no hotspot either.
    for (int section = 0; section < sections::count; ++section)
    {
        const int lock = FenkEditorContent::editorSectionLockSection (section);
        if (lock < 0)
        {
            EXPECT_TRUE (c.laidOut.headerHotspots[(size_t) section].isEmpty()) << section;
            continue;
        }
        EXPECT_EQ (at (c.laidOut.headerHotspots[(size_t) section]), lockToggleText (fenklock::sectionName (lock))) << section;
        ++locks;
    }
    // Without this count the loop would also pass if no section had a lock, because it would then
    // check nothing but empty hotspots.
    EXPECT_GT (locks, 0);

    // MASTER and STRIP only while the WAVETABLE section is open.
    c.waveDisplay.masterLabelBounds = c.laidOut.wavetableDisplayArea.withSize (52, 15).translated (100, 3);
    // The test places both labels itself, inside the display. MASTER starts 100 px from the
    // display's left edge and is 52 wide, so it ends at 152; STRIP starts at 166, leaving a gap of
    // 14 px that keeps the two apart.
    c.waveDisplay.stripLabelBounds = c.waveDisplay.masterLabelBounds.translated (66, 0).withWidth (240);
    c.setSectionCollapsed (sections::wavetable, false);
    EXPECT_EQ (at (c.waveDisplay.masterLabelBounds), "MASTER view - the full Engine A -> Engine B morph.");
    EXPECT_TRUE (at (c.waveDisplay.stripLabelBounds).startsWith ("STRIP/SLAB/GRID view"));
    c.setSectionCollapsed (sections::wavetable, true);
    // The label's rectangle is still set after collapsing, so it is the closed section that must
    // stop the hit. Another area may lie at this point now, so the check rules out the MASTER text
    // and accepts anything else.
    EXPECT_FALSE (c.contentAreaHelpAt (c.waveDisplay.masterLabelBounds.getCentre()).startsWith ("MASTER view"));
}

//==============================================================================
// Control texts

TEST (EditorHelpTexts, EveryBoundKnobHasItsText)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    juce::StringArray missing;
    // Collects the IDs instead of failing at the first one, so a single run names all knobs that
    // lack a text. Several sliders can carry the same parameter ID, hence the check for
    // duplicates.
    forEachDescendant (c, [&] (juce::Component& comp) {
        const auto id = comp.getProperties()["midiParam"].toString();
        if (id.isNotEmpty() && dynamic_cast<juce::Slider*> (&comp) != nullptr && helpOf (c, comp).isEmpty())
            missing.addIfNotAlreadyThere (id);
    });
    EXPECT_TRUE (missing.isEmpty()) << missing.joinIntoString (" ");

    // One paragraph each.
    for (const auto& [comp, text] : c.hoverHelp.helpTexts)
        EXPECT_FALSE (text.containsChar ('\n')) << text;
}

// Every control a user can press, turn or pick from has a text of its own or
// of a component it sits in (below the content).
TEST (EditorHelpTexts, EveryControlHasAText)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    // The walk stops below the content because the content is an ancestor of all these controls: a
    // text set on it would make each of them count as covered.
    const auto covered = [&c] (juce::Component& comp) {
        for (auto* k = &comp; k != nullptr && k != &c; k = k->getParentComponent())
            if (helpOf (c, *k).isNotEmpty())
                return true;
        return false;
    };
    // A missing one by its chain of types, with a button's text and a combo
    // box's first item to tell it apart.
    const auto describe = [&c] (juce::Component& comp) {
        juce::String path;
        for (auto* k = &comp; k != nullptr && k != &c; k = k->getParentComponent())
        {
            // typeid on a reference to a polymorphic object gives the type it was created as, so a
            // derived control is named as itself and not as juce::Component.
            juce::String part = typeid (*k).name();
            if (auto* b = dynamic_cast<juce::Button*> (k))
                part << " '" << b->getButtonText() << "'";
            if (auto* box = dynamic_cast<juce::ComboBox*> (k))
                part << " '" << box->getItemText (0) << "'";
            // The walk goes from the control outwards, so each parent is put in front. A button in
            // a panel reads "panel > button 'text'", outermost first.
            path = part + (path.isEmpty() ? "" : " > " + path);
        }
        return path;
    };
    juce::StringArray missing;
    forEachDescendant (c, [&] (juce::Component& comp) {
        // The cast also matches controls that are parts of other controls, such as a button inside
        // a larger component. They count as covered through the component around them.
        const bool control = dynamic_cast<juce::Button*> (&comp) != nullptr || dynamic_cast<juce::Slider*> (&comp) != nullptr
                             || dynamic_cast<juce::ComboBox*> (&comp) != nullptr;
        if (control && ! covered (comp))
            missing.add (describe (comp));
    });
    EXPECT_TRUE (missing.isEmpty()) << missing.joinIntoString ("\n");
}

// The quoted strings are compared word for word where a text is short or fixed, and by their start
// or end where it is long. Changing a help text means changing it here too.
TEST (EditorHelpTexts, QuotedTextsSharedTextsAndFilter2Prefix)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    EXPECT_EQ (helpOf (c, c.wavetableKnobs[0].knob), "POSITION - scans the table between Engine A (0) and Engine B (1).");
    EXPECT_EQ (helpOf (c, c.undoButton), "Undo the last edit (in-plugin - independent of host undo, so it also covers "
                                         "RESET/RANDOMIZE/IMPORT/SAMPLE/REFINE/preset loads).");
    EXPECT_EQ (helpOf (c, c.prevPresetButton),
               "Load the previous preset (the browser's current list if it's been opened, else the whole library).");
    EXPECT_TRUE (helpOf (c, c.helpButton).startsWith ("Toggle hover-help - while active"));
    EXPECT_TRUE (helpOf (c, c.settingsButton).startsWith ("Settings. PAUSE ANIMATIONS ON KNOB TURN / SCROLL"));
    EXPECT_TRUE (helpOf (c, c.settingsButton).endsWith ("lights when a newer version is available."));
    EXPECT_EQ (helpOf (c, c.presetBox), "Browse and load presets - click to open the PRESET browser. Right-click for quick actions.");
    // The content keeps the preset box's text a second time in presetBoxHelp; the two must stay
    // equal.
    EXPECT_EQ (c.hoverHelp.presetBoxHelp, helpOf (c, c.presetBox));
    EXPECT_EQ (helpOf (c, c.modSlots[4].syncButton),
               "SYNC - lock the LFO to host tempo (green = on). Off = the free-running RATE knob applies.");
    // The MOD slots and the effects have separate numerator texts that begin alike, so the
    // compared start has to run past "to type a value" to tell them apart.
    EXPECT_TRUE (helpOf (c, c.modSlots[0].syncNumSlider).startsWith ("SYNC numerator - the division's top number. Double-click to type a value directly"));
    EXPECT_TRUE (helpOf (c, c.fxModules[3].syncNumerator).startsWith ("SYNC numerator - the division's top number. Double-click to type a value, drag"));
    const char* letters[] = { "A", "B", "C", "D" };
    for (int j = 0; j < 4; ++j)
    {
        EXPECT_TRUE (helpOf (c, c.xySourceButtons[(size_t) j]).startsWith (juce::String ("SOURCE ") + letters[j] + " - this edge's mod output."));
        EXPECT_EQ (helpOf (c, c.xySourcePolarityButtons[(size_t) j]),
                   juce::String ("Polarity for SOURCE ") + letters[j] + ": + drives the target up, - drives it down.");
    }

    // Engines A and B share every text but AIR, MESH and PAN.
    auto& a = c.engines[0];
    auto& b = c.engines[1];
    // Two missing texts would also compare equal here. EveryBoundKnobHasItsText catches that for
    // knobs bound to a parameter.
    for (size_t i = 0; i < a.timbre.size(); ++i)
        EXPECT_EQ (helpOf (c, a.timbre[i].knob), helpOf (c, b.timbre[i].knob));
    EXPECT_EQ (helpOf (c, a.crush.knob), helpOf (c, b.crush.knob));
    // The flag selects engine B's wording, so false belongs to engines[0] and true to engines[1].
    EXPECT_EQ (helpOf (c, a.air.knob), fenkAirKnobHelpText (false));
    EXPECT_EQ (helpOf (c, b.air.knob), fenkAirKnobHelpText (true));
    EXPECT_TRUE (helpOf (c, a.mesh.knob).startsWith ("MESH - "));
    EXPECT_TRUE (helpOf (c, b.mesh.knob).startsWith ("MESH B - "));
    EXPECT_TRUE (helpOf (c, a.pan.knob).startsWith ("PAN - "));
    EXPECT_TRUE (helpOf (c, b.pan.knob).startsWith ("PAN B - "));
    // The twelve MOD slots share theirs.
    EXPECT_EQ (helpOf (c, c.modSlots[0].rateKnob), helpOf (c, c.modSlots[11].rateKnob));
    EXPECT_EQ (helpOf (c, c.modSlots[0].rateKnob), "RATE - the modulator's speed while SYNC is off.");

    // Every FILTER 2 control: FILTER 1's text behind "FILTER 2: ".
    auto k1 = c.filterPanels[0].allKnobs();
    auto k2 = c.filterPanels[1].allKnobs();
    // Pairs the knobs by position, which relies on allKnobs listing both panels in the same order
    // and with the same length.
    for (size_t i = 0; i < k1.size(); ++i)
    {
        const auto t1 = helpOf (c, k1[i]->knob);
        // Needed before the comparison: with an empty FILTER 1 text the expected string would
        // shrink to the bare prefix. A knob and its caption must both carry the text, so that
        // hovering either one shows it.
        ASSERT_FALSE (t1.isEmpty()) << i;
        EXPECT_EQ (helpOf (c, k2[i]->knob), "FILTER 2: " + t1) << i;
        EXPECT_EQ (helpOf (c, k2[i]->caption), "FILTER 2: " + t1) << i;
    }
    auto& p1 = c.filterPanels[0];
    auto& p2 = c.filterPanels[1];
    for (auto pair : { std::make_pair (&p1.slopeBox, &p2.slopeBox), std::make_pair (&p1.materialBox, &p2.materialBox),
                       std::make_pair (&p1.typeBox, &p2.typeBox) })
        EXPECT_EQ (helpOf (c, *pair.second), "FILTER 2: " + helpOf (c, *pair.first));
    // The labels are not in allKnobs or in the pairs above, so STAGES and SHIFT are checked on
    // their own.
    EXPECT_EQ (helpOf (c, p2.stagesLabel), helpOf (c, p2.stagesBox));
    EXPECT_TRUE (helpOf (c, p2.shiftLabel).startsWith ("FILTER 2: SHIFT - "));
}

TEST (EditorHelpTexts, TempoEntriesOnlyInTheStandalone)
{
    // Takes a fresh fixture for each kind, because the kind of wrapper is fixed when a processor
    // is constructed and cannot be switched on an existing one.
    for (const bool standalone : { false, true })
    {
        EditorFixture f;
        if (standalone)
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        f.makeEditor();
        // JUCE applies the type set above to processors constructed afterwards. Without this
        // reset, the ones created by later tests would also come up as standalone.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        auto& c = f.content();
        // Counts map entries instead of reading texts, so outside the standalone the two controls
        // must be absent from the map and not merely hold an empty text.
        EXPECT_EQ (c.hoverHelp.helpTexts.count (&c.bpmField), standalone ? 1u : 0u);
        EXPECT_EQ (c.hoverHelp.helpTexts.count (&c.tapButton), standalone ? 1u : 0u);
    }
}

//==============================================================================
// The box, by mouse events

TEST (EditorHoverHelp, NotesFollowTheTextInOrder)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    c.setSectionCollapsed (fenkeditorsections::filter, false);
    auto& cutoff = c.filterPanels[0].cutoff.knob;
    ASSERT_TRUE (cutoff.isVisible());
    c.setHelpEnabled (true);
    // Hovers the centre of the control, where HoverFixture uses a point near the corner.
    auto hover = [&] (juce::Component& comp) {
        c.helpMouseListener.mouseMove (mouseEvent (comp, comp.getLocalBounds().getCentre().toFloat()));
        return c.hoverHelp.shownHelpText;
    };
    const auto base = helpOf (c, cutoff);
    // Not a registered target yet: the text alone.
    c.modOverlay.clearTargets();
    EXPECT_EQ (hover (cutoff), base);

    // From here the knob gains one note per step: as a registered mod target, with controller 74
    // assigned, and with a curve. The asserts stop the test if a step is refused, since the
    // expected text needs all three.
    c.addModTarget (c.modOverlay, cutoff, "cutoff");
    ASSERT_TRUE (p.midiLearn.midiLearnMap.assign (74, "cutoff"));
    ASSERT_TRUE (p.setParamCurve ("cutoff", tent, 0));
    const auto text = hover (cutoff);
    const juce::String targetNote (" Right-click the control to ASSIGN TO a MOD. SHIFT+DRAG: MOD DEPTH, "
                                   "SHIFT+DOUBLE-CLICK: RESET, SHIFT+RIGHT-CLICK: ROUTING MENU.");
    // The controller and curve notes come from the content's own functions, so this line proves
    // their order and not their wording. The two checks after it make sure neither was empty,
    // which would let a missing note pass.
    EXPECT_EQ (text, base + targetNote + c.midiCcHelpSuffix (cutoff) + c.curveHelpSuffix (cutoff));
    EXPECT_TRUE (c.midiCcHelpSuffix (cutoff).isNotEmpty());
    EXPECT_TRUE (c.curveHelpSuffix (cutoff).isNotEmpty());

    // Over a mod overlay in ASSIGN mode: the ASSIGN MODE text, not the knob's.
    c.modView.assignModSlot = 0;
    // The component passed is the overlay, while the point, in content coordinates, lies over the
    // cutoff knob. With a slot in assignModSlot the overlay's own text must win over the knob's.
    c.updateHoverHelp (&c.modOverlay, c.getLocalPoint (&cutoff, cutoff.getLocalBounds().getCentre()));
    EXPECT_TRUE (c.hoverHelp.shownHelpText.startsWith ("ASSIGN MODE: CLICK ANYWHERE ON A KNOB"));
    // A value of -1 means no slot is being assigned, and the overlay goes back to its text about
    // dragging rings.
    c.modView.assignModSlot = -1;
    c.updateHoverHelp (&c.modOverlay, { 300, 300 });
    EXPECT_TRUE (c.hoverHelp.shownHelpText.startsWith ("SHIFT+DRAG A RING OR THE KNOB: MOD DEPTH."));
}

TEST (EditorHoverHelp, LivePartsOfTheGearAndTheSyncButton)
{
    HoverFixture h;
    auto& c = h.c;
    auto& p = h.p;
    const auto hover = [&h] (juce::Component& comp) { return h.hover (comp); };
    // The fixed part of the text. The live notes are appended when the text is shown and are not
    // stored in helpTexts, so this value stays a valid prefix throughout.
    const auto gear = helpOf (c, c.settingsButton);
    EXPECT_EQ (hover (c.settingsButton), gear);

    juce::String error;
    const auto scl = juce::File (FENK_TEST_FIXTURES).getChildFile ("processor/tuning/ji-12.scl").loadFileAsString();
    ASSERT_TRUE (p.loadTuningScl (scl, "ji-12", error)) << error;
    // The pointer is still on the same control at the same point, so the text has to be built
    // again on each move; skipping the work for an unchanged control would hide the new tuning.
    EXPECT_EQ (hover (c.settingsButton), gear + " TUNING: ji-12.");
    c.buildVersionText = "2026.11.263";
    // The known version is higher than the build's in its first part but lower in its last, so the
    // parts have to be compared from the left. The tuning note stays in front of the update note.
    p.userSettings.setValue ("updateLatestKnown", "2027.01.2");
    EXPECT_EQ (hover (c.settingsButton), gear + " TUNING: ji-12. UPDATE AVAILABLE: v2027.01.2.");

    // MOD slot 1 is an LFO: its SYNC button tells the anchor.
    const auto sync = hover (c.modSlots[0].syncButton);
    // Checks the start and the end of the note and leaves the middle of the list of choices open;
    // on failure the whole text is printed.
    EXPECT_TRUE (sync.startsWith (helpOf (c, c.modSlots[0].syncButton) + " ANCHOR: AUTO. Right-click to change: AUTO"))
        << sync;
    EXPECT_TRUE (sync.endsWith ("FREE (never restarted or locked)."));
}

// The sync fields of the effects and of a MOD slot carry the multiplier in
// force (or waiting) and the division it makes.
TEST (EditorHoverHelp, SyncFieldsTellTheLiveSyncMultiplier)
{
    HoverFixture h;
    auto& c = h.c;
    auto& p = h.p;
    const auto hover = [&h] (juce::Component& comp) { return h.hover (comp); };

    // DELAY (3) and SMEAR (5): nothing without SYNC; the multiplier once a
    // MOD routes to their SYNC MULT.
    p.setModSlotActive (5, true, nullptr);
    for (const int fxType : { 3, 5 })
    {
        // The effect's place among those with a SYNC MULT: DELAY is 1 and SMEAR is 2. The same
        // index picks both the mod target and the live state below, so the two must agree.
        const int j = fxType == 3 ? 1 : 2;
        const juce::String prefix = fxType == 3 ? "fxDelay" : "fxSmear";
        auto& fx = c.fxModules[(size_t) fxType];
        const auto base = helpOf (c, fx.syncNumerator);
        ASSERT_TRUE (base.isNotEmpty()) << fxType;
        EXPECT_EQ (hover (fx.syncNumerator), base) << fxType;

        fenktest::setPlain (p, (prefix + "_syncon").toRawUTF8(), 1.0f);
        fenktest::setPlain (p, (prefix + "_syncnum").toRawUTF8(), 3.0f);
        fenktest::setPlain (p, (prefix + "_syncden").toRawUTF8(), 8.0f);
        // MOD slot 5, made active before the loop, is the source. Without a depth on this target
        // the fields show no multiplier note.
        p.setModDepth (5, fenkfx::SyncMultiplier::firstModTarget + j, 0.25f);
        // The test writes the live state directly, so no audio has to run. The values are
        // exponents of two: requested 1 means x2, and shown 0 means that x2 is not in force yet.
        auto& live = p.syncMultiplier.effects[(size_t) j];
        live.requested = 1;
        live.shown = 0;
        // x2 halves the length: 3/8 becomes 3/16. The note gives the requested multiplier and its
        // division even while waiting; once shown equals requested, only the remark about waiting
        // goes.
        EXPECT_EQ (hover (fx.syncNumerator), base + " SYNC MULT NOW: x2 (WAITING FOR ITS GRID LINE), DIVISION 3/16.")
            << fxType;
        live.shown = 1;
        EXPECT_EQ (hover (fx.syncDenominator), helpOf (c, fx.syncDenominator) + " SYNC MULT NOW: x2, DIVISION 3/16.")
            << fxType;
    }

    // MOD 3 synced at 1/4, switching to x2.
    const int slot = 2;
    // Index 2 is MOD 3, whose parameters start with "lfo3". The slot is made an LFO before its
    // sync values are set.
    p.setModSlotActive (slot, true, nullptr);
    p.setModSlotSource (slot, talven::sourceLfo);
    fenktest::setPlain (p, "lfo3_syncon", 1.0f);
    fenktest::setPlain (p, "lfo3_syncnum", 1.0f);
    fenktest::setPlain (p, "lfo3_syncden", 4.0f);
    auto& m = c.modSlots[(size_t) slot];
    const auto base = helpOf (c, m.syncNumSlider);
    ASSERT_TRUE (base.isNotEmpty());
    // SYNC is already on at this point, so the missing note shows that the route set in the next
    // step is needed, not SYNC alone.
    EXPECT_EQ (hover (m.syncNumSlider), base);
    p.setModDepth (5, fenkmodtargets::firstSyncMultTarget + slot, 0.5f);
    auto& sync = p.tempoState.modSyncMult[(size_t) slot];
    sync.displayTarget = 1;
    // Only the target has changed, so the division in force is still the plain 1/4. This differs
    // from the effects, whose note already gives the coming division.
    EXPECT_EQ (hover (m.syncNumSlider), base + " SYNC MULT NOW: x1 > x2 (1/4 -> 1/4).");
    sync.displayExponent = 1;
    // With the exponent at 1 the factor is 2 to the power 1, so 1/4 becomes 1/8 and the arrow
    // between two multipliers disappears.
    EXPECT_EQ (hover (m.syncDenSlider), helpOf (c, m.syncDenSlider) + " SYNC MULT NOW: x2 (1/4 -> 1/8).");
}

TEST (EditorHoverHelp, TheBoxIsTheLayoutPlusEighteenAndMovesWithoutRelayout)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    c.setHelpEnabled (true);
    auto& knob = c.wavetableKnobs[0].knob;
    const auto text = helpOf (c, knob);
    // Built separately from the content's layout, so the size checks below do not compare the
    // content with itself.
    const auto expected = layoutFor (text);
    EXPECT_LE (expected.getWidth(), 280.0f);

    c.helpMouseListener.mouseMove (mouseEvent (knob, { 4.0f, 4.0f }));
    const auto at = c.getLocalPoint (&knob, juce::Point<int> (4, 4));
    auto area = c.helpOverlay.getTipArea();
    // 18 is the 9 px margin on both sides. The layout's size is rounded up first, so a fraction of
    // a pixel cannot cut the text off.
    EXPECT_EQ (area.getWidth(), (int) std::ceil (expected.getWidth()) + 18);
    EXPECT_EQ (area.getHeight(), (int) std::ceil (expected.getHeight()) + 18);
    EXPECT_EQ (area.getPosition(), juce::Point<int> (at.x + 16, juce::jmax (56, at.y + 20)));
    // The overlay points at the content's layout and does not copy it, so that layout must outlive
    // the shown box.
    EXPECT_EQ (c.helpOverlay.getTipLayout(), &c.hoverHelp.helpTipLayout);

    // The same text at another point: the box moves, the layout stays.
    const float lineWidth = c.hoverHelp.helpTipLayout.getWidth();
    c.helpMouseListener.mouseMove (mouseEvent (knob, { 9.0f, 6.0f }));
    // The pointer moved from (4, 4) to (9, 6), so the box moves by (5, 2). This holds while the
    // box is below the limit at y 56; held there, it would not follow downwards.
    EXPECT_EQ (c.helpOverlay.getTipArea().getPosition(), area.getPosition() + juce::Point<int> (5, 2));
    EXPECT_EQ (c.hoverHelp.helpTipLayout.getWidth(), lineWidth);

    // Near the right and bottom edges the box flips; x stays at least 4.
    const auto flipped = c.hoverHelpBoxArea ({ c.getWidth() - 5, c.getHeight() - 5 }, 200.0f, 40.0f);
    // The box is 200 + 18 = 218 wide and 40 + 18 = 58 high. Flipped, it ends 16 px left of the
    // pointer and 20 px above it.
    EXPECT_EQ (flipped, juce::Rectangle<int> (c.getWidth() - 5 - 218 - 16, c.getHeight() - 5 - 58 - 20, 218, 58));
    // 10 + 20 would put the top at 30, so it is raised to 56.
    EXPECT_EQ (c.hoverHelpBoxArea ({ 100, 10 }, 200.0f, 40.0f).getY(), 56);
    auto narrow = c.hoverHelpBoxArea ({ 10, 200 }, 279.5f, 10.0f);
    // 10 + 16 = 26, so there is no flip. The width 279.5 is rounded up to 280 before the margin is
    // added, which gives 298.
    EXPECT_EQ (narrow.getX(), 26);
    EXPECT_EQ (narrow.getWidth(), 298);

    // Help off: movement changes nothing.
    c.setHelpEnabled (false);
    c.helpMouseListener.mouseMove (mouseEvent (knob, { 4.0f, 4.0f }));
    EXPECT_TRUE (c.helpOverlay.getTipArea().isEmpty());
    // The remembered text must be cleared along with the box, or it would claim that something is
    // still shown.
    EXPECT_TRUE (c.hoverHelp.shownHelpText.isEmpty());
}
