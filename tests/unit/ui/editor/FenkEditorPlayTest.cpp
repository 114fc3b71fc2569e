/*
 * Drives the editor's PLAY section with mouse events, menu choices and parameter writes, then
 * checks what the processor stored, which undo steps were recorded and what was painted. A slot
 * selection is held by the processor in playRuntime.editPlaySlot and reaches the controls through
 * playSlotBinder, so a test that selects on the processor must call refreshBinding before it reads
 * them. Slots are counted from 0 in code and from 1 in step names and captions. Painting is
 * checked on component snapshots, whose pixel coordinates start at the snapshot's own corner.
 * Tests that need popups or a second window put the editor on the desktop and take it off at the
 * end.
 */
#include "ui/editor/FenkEditorContent.h"
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "state/FenkModTargetTable.h"
#include "state/FenkSectionFlags.h"
#include "support/FenkUiAudit.h"
#include "ui/foundation/FenkPalette.h"
#include "unit/ui/FenkRealWindowSupport.h"

using fenkeditortest::EditorFixture;
using fenkeditortest::mouseEvent;
using fenkeditortest::runMessageLoop;

namespace
{
namespace sections = fenkeditorsections;

// Yields an empty string for a component without the property, so an unbound control fails the
// comparison instead of crashing.
juce::String midiParamOf (const juce::Component& c) { return c.getProperties()["midiParam"].toString(); }

// Takes the value in the parameter's own units and converts it, because setValueNotifyingHost
// expects 0 to 1. A failed ASSERT leaves only this helper; the calling test runs on.
void setReal (FenkAudioProcessor& p, const juce::String& id, float real)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (real));
}

// The raw value is in real units, the counterpart of setReal: a play_syncnum of 16 reads as 16.
// The id must exist, since the pointer is not checked.
float realValue (FenkAudioProcessor& p, const juce::String& id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

// The editor with the PLAY section open and laid out.
struct PlayFixture
{
    PlayFixture()
    {
        f.makeEditor();
        // The width is fixed because the layout tests compare absolute x positions, such as the
        // status area ending at 888.
        c().setSize (900, c().getHeight());
        c().setSectionCollapsed (sections::play, false);
        // Comes after the section is opened, so the rectangles in laidOut that the tests click on
        // are those of the open section.
        c().resized();
    }
    FenkEditorContent& c() { return f.content(); }
    FenkAudioProcessor& p() { return *f.processor; }
    // Oldest first (the undo manager lists the newest first).
    juce::StringArray undoNames()
    {
        // With the order turned round, a new step lands at the index equal to the earlier count.
        // Tests note the size first and then read names[start].
        auto names = p().undoManager.getUndoDescriptions();
        juce::StringArray oldestFirst;
        for (int i = names.size(); --i >= 0;)
            oldestFirst.add (names[i]);
        return oldestFirst;
    }
    // Sends the event straight to the content at the centre of the tile. With clicks at 2 only
    // mouseDoubleClick is called, so a test that wants the press before it must send that itself.
    void tileClick (int slot, juce::ModifierKeys mods, int clicks = 1)
    {
        const auto at = c().laidOut.playSlotTiles[(size_t) slot].getCentre().toFloat();
        auto e = mouseEvent (c(), at, mods, clicks);
        if (clicks == 2)
            c().mouseDoubleClick (e);
        else
            c().mouseDown (e);
    }
    bool hasTarget (const juce::String& id)
    {
        // Searches the targets registered on the overlay at this moment, so the answer follows
        // each re-registration.
        const int index = modTargetIndexOf (id);
        for (const auto& t : c().modOverlay.getTargets())
            if (t.target == index)
                return true;
        return false;
    }

    EditorFixture f;
};

const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
} // namespace

TEST (EditorPlay, SlotNumbersStayLegibleOnTheirTiles)
{
    PlayFixture t;
    auto& c = t.c();
    ASSERT_FALSE (c.laidOut.playSlotStrip.isEmpty());
    // The numbers of slots not playing, on the field colour (the runs of one
    // colour join along the strip).
    int seen = 0;
    // Keeps only text centred on the slot strip and skips blanks and the accent colour.
    for (const auto& run : fenkuiaudit::paintedRuns (c))
    {
        if (! c.laidOut.playSlotStrip.toFloat().contains (run.ink.getCentre()) || run.text.trim().isEmpty()
            || run.colour == fenkpalette::accentA)
            continue;
        ++seen;
        const auto face = fenkpalette::field;
        // The ink is laid over the field first, so a translucent text colour is judged as it
        // appears on the tile.
        EXPECT_GE (fenkuiaudit::contrastRatio (face.overlaidWith (run.colour), face), 4.5)
            << run.text << " #" << run.colour.toDisplayString (true);
    }
    // Guards against a pass in which the filter let nothing through.
    EXPECT_GT (seen, 0);
}
// The panel's captions are one size: CHANCE MODE, written on two lines,
// used to be fitted as one line and came out smaller than CHANCE beside it,
// and TRANSPOSE was fitted half a pixel smaller than the others.
TEST (EditorPlayPanel, TheTwoLineChanceModeCaptionIsTheSizeOfItsNeighbours)
{
    PlayFixture t;
    auto& c = t.c();
    const auto texts = fenkuiaudit::paintedTexts (c);
    // Picks out the texts painted by one caption, matched by address, with the font height really
    // used. A caption broken into two lines gives two entries.
    auto heightsOf = [&] (const juce::Component& caption) {
        std::vector<std::pair<juce::String, float>> found;
        for (const auto& text : texts)
            if (text.component == &caption && text.text.trim().isNotEmpty())
                found.push_back ({ text.text, text.fontHeight });
        return found;
    };
    const auto chanceMode = heightsOf (c.playCombos[FenkEditorContent::playComboChanceMode].caption);
    ASSERT_EQ (chanceMode.size(), (size_t) 2) << "CHANCE and MODE, one line each";
    EXPECT_EQ (chanceMode[0].first, "CHANCE");
    EXPECT_EQ (chanceMode[1].first, "MODE");
    // Collects every knob caption and every combo caption but the one under test, so a control
    // added to either array is compared too.
    std::vector<const juce::Label*> neighbours;
    for (const auto& k : c.playKnobs)
        neighbours.push_back (&k.caption);
    for (const auto& combo : c.playCombos)
        if (&combo != &c.playCombos[FenkEditorContent::playComboChanceMode])
            neighbours.push_back (&combo.caption);
    for (const auto* neighbour : neighbours)
    {
        const auto shown = heightsOf (*neighbour);
        // Each neighbour must have been painted as exactly one text; otherwise shown[0] could be
        // missing or be only part of a caption.
        ASSERT_EQ (shown.size(), (size_t) 1) << neighbour->getName();
        for (const auto& line : chanceMode)
            EXPECT_FLOAT_EQ (line.second, shown[0].second) << line.first << " beside " << shown[0].first;
    }
}

TEST (EditorPlayPanel, ControlsAreBoundPlacedAndHiddenWithTheSection)
{
    PlayFixture t;
    auto& c = t.c();

    // Listed in the order of the playKnobs array: entry i must be the parameter of knob i, so a
    // new knob needs its id at the same place.
    const char* knobIds[FenkEditorContent::numPlayKnobs] = { "play_rate",   "play_swing",     "play_gate",
                                                             "play_octaves", "play_velocity", "play_chance",
                                                             "play_transpose", "play_shift", "play_range",
                                                             "play_offset", "play_repeats",  "play_lock" };
    for (int i = 0; i < FenkEditorContent::numPlayKnobs; ++i)
    {
        EXPECT_EQ (midiParamOf (c.playKnobs[(size_t) i].knob), knobIds[i]);
        // The binder is what lets a knob show either the live parameter or a stored slot, so a
        // knob left out would keep editing the live program.
        EXPECT_TRUE (c.playSlotBinder.isAttached (c.playKnobs[(size_t) i].knob)) << knobIds[i];
    }
    // LATCH, SOURCE and the sync fields are never the binder's.
    EXPECT_FALSE (c.playSlotBinder.isAttached (c.playLatchButton));
    EXPECT_FALSE (c.playSlotBinder.isAttached (c.playCombos[FenkEditorContent::playComboSource].box));
    EXPECT_TRUE (c.playSlotBinder.isAttached (c.playThruButton));
    EXPECT_EQ (c.playCombos[FenkEditorContent::playComboOrder].box.getNumItems(), 15);
    EXPECT_EQ (c.playCombos[FenkEditorContent::playComboShape].box.getNumItems(), 18);
    EXPECT_EQ (c.playCombos[FenkEditorContent::playComboShape].box.getItemText (17), "RND ONCE");

    // Layout: 52 components, all showing, at the table's places.
    auto all = c.playPanelComponents();
    // The set drops repeats, so a component listed twice cannot make up for one that is missing
    // from the 52.
    std::set<juce::Component*> distinct (all.begin(), all.end());
    EXPECT_EQ (distinct.size(), 52u);
    for (auto* comp : all)
        EXPECT_TRUE (comp->isVisible());
    // Top of the first control row. The second row starts 107 below it, and the checks below count
    // from these two.
    const int Y = c.laidOut.playBody.getY() + 4;
    EXPECT_EQ (c.playKnobs[FenkEditorContent::playKnobRate].knob.getBounds(), juce::Rectangle<int> (41, Y + 16, 58, 76));
    EXPECT_EQ (c.playCombos[FenkEditorContent::playComboOrder].box.getPosition(), juce::Point<int> (116, Y + 15));
    EXPECT_EQ (c.playSyncNum.getBounds(), juce::Rectangle<int> (144, Y + 54, 38, 24));
    EXPECT_EQ (c.playSyncDen.getBounds(), juce::Rectangle<int> (196, Y + 54, 38, 24));
    EXPECT_EQ (c.playKnobs[FenkEditorContent::playKnobVelocity].knob.getX(), 663);
    EXPECT_EQ (c.playCombos[FenkEditorContent::playComboChanceMode].box.getPosition(), juce::Point<int> (139, Y + 107 + 34));
    EXPECT_EQ (c.playCombos[FenkEditorContent::playComboChanceMode].caption.getText(), "CHANCE\nMODE");
    EXPECT_EQ (c.playView.playStatusArea.getRight(), 888);
    EXPECT_EQ (c.playView.playStatusArea.getY(), Y + 107);
    // Nothing of the second row overlaps its neighbour.
    const auto& lock = c.playKnobs[FenkEditorContent::playKnobLock].knob;
    // The lock knob is the second row's neighbour of the status area on the left, so its right
    // edge is the one that could run into it.
    EXPECT_LE (lock.getRight(), c.playView.playStatusArea.getX());

    // Collapsed: everything hides and the tiles no longer take clicks.
    c.setSectionCollapsed (sections::play, true);
    for (auto* comp : all)
        EXPECT_FALSE (comp->isVisible());
    EXPECT_TRUE (c.playView.playStatusArea.isEmpty());
    // The tile rectangle is read after the collapse, so the two refusals below come from the
    // closed section and not from an outdated position.
    const auto tileCentre = c.laidOut.playSlotTiles[3].getCentre().toFloat();
    EXPECT_FALSE (c.playSlotTileClicked (mouseEvent (c, tileCentre, leftButton)));
    EXPECT_FALSE (c.playSlotTileDoubleClicked (mouseEvent (c, tileCentre, leftButton, 2)));
    // -1 means no stored slot is being edited, so neither refused click may have changed the
    // selection.
    EXPECT_EQ (t.p().playRuntime.editPlaySlot, -1);
}

TEST (EditorPlayPanel, VelocityIsEnabledOnlyWhileVelModeIsFixed)
{
    PlayFixture t;
    auto& velocity = t.c().playKnobs[FenkEditorContent::playKnobVelocity].knob;
    EXPECT_FALSE (velocity.isEnabled());   // AS PLAYED by default
    setReal (t.p(), "play_velmode", 1.0f);
    // Nothing here refreshes the panel directly; the message loop has to run until the content's
    // own tick notices the new mode.
    EXPECT_TRUE (fenkeditortest::runMessageLoopUntil ([&] { return velocity.isEnabled(); }));   // the content's tick
    setReal (t.p(), "play_velmode", 0.0f);
    EXPECT_TRUE (fenkeditortest::runMessageLoopUntil ([&] { return ! velocity.isEnabled(); }));
}

TEST (EditorPlayStrip, TilesLabelsCaptionAndActiveColour)
{
    PlayFixture t;
    auto& c = t.c();
    const auto header = c.laidOut.sectionHeaderRects[sections::play];
    // Tiles are 18 wide at a pitch of 19, which leaves 1 px between them. The last one (i = 11)
    // starts 52 px before the header's right edge and ends 34 px before it.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (c.laidOut.playSlotTiles[(size_t) i], juce::Rectangle<int> (header.getRight() - 261 + 19 * i, header.getY() + 2, 18, 18));

    // Editing the empty slot 3 while nothing plays.
    t.tileClick (2, leftButton);
    EXPECT_EQ (t.p().playRuntime.editPlaySlot, 2);
    EXPECT_EQ (c.playSlotBinder.getEditSlot(), 2);
    // The escaped bytes are a middle dot in UTF-8. fromUTF8 is needed because juce::String's plain
    // char constructor is meant for ASCII.
    EXPECT_EQ (c.playEditingCaption(), juce::String::fromUTF8 ("EDITING 3 (NEW) \xc2\xb7 PLAYING LIVE"));
    // With a trigger octave set, the tiles are named by note and not by number: index 2 is two
    // semitones above C, hence D.
    setReal (t.p(), "play_triggeroctave", 4.0f);
    EXPECT_TRUE (c.playEditingCaption().startsWith ("EDITING D (NEW)"));
    // Back to -1, which brings back the numbered names for the rest of the test.
    setReal (t.p(), "play_triggeroctave", -1.0f);

    // Launched, slot 3 is the active one: its tile is filled dark green and
    // no caption is shown (the live program is edited).
    t.tileClick (2, leftButton, 2);
    EXPECT_EQ (t.p().playRuntime.activePlaySlot, 2);
    // Slot 3 is now both launched and selected; the binder has to look again before the caption
    // can tell that nothing separate is being edited.
    c.playSlotBinder.refreshBinding();
    EXPECT_TRUE (c.playEditingCaption().isEmpty());
    const auto tile = c.laidOut.playSlotTiles[2];
    // The snapshot starts 2 px outside the tile, so image pixel (4, 5) is tile pixel (2, 3), just
    // inside the top left corner.
    const auto image = c.createComponentSnapshot (tile.expanded (2));
    EXPECT_EQ (image.getPixelAt (4, 5).getARGB(), 0xFF18230Du);
}

TEST (EditorPlayStrip, ClicksSelectRightClickOpensTheMenuDoubleClickCapturesAndLaunches)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    PlayFixture t;
    fenkeditortest::addEditorToDesktop (*t.f.editor);
    t.f.editor->setVisible (true);

    // A right click opens the slot menu and selects nothing.
    t.tileClick (4, rightButton);
    EXPECT_EQ (t.p().playRuntime.editPlaySlot, -1);
    // dismissAllActiveMenus returns true only if there was a menu to close, so this one wait both
    // proves that the menu opened and removes it.
    EXPECT_TRUE (fenkuitest::pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 10000));
    // Lets the dismissed menu's result arrive before the next clicks are sent.
    runMessageLoop (50);

    // Double-click on an empty tile: it captures the live state, then
    // launches it (the launch changes no value, so its step stays empty).
    const int before = t.undoNames().size();
    // A single press comes before the double click, as it would from a real mouse, so the tile is
    // already selected when the double click arrives.
    t.tileClick (4, leftButton);
    t.tileClick (4, leftButton, 2);
    auto names = t.undoNames();
    ASSERT_EQ (names.size(), before + 1) << names.joinIntoString (" | ");
    // The names count slots from 1, so index 4 is slot 5. Being the only new entry, it also shows
    // that the launch added no named step.
    EXPECT_EQ (names[before], "Capture PLAY slot 5");
    EXPECT_TRUE (t.p().playSlotBank.slot (4).used);
    EXPECT_EQ (t.p().playRuntime.activePlaySlot, 4);

    // On a used tile it only launches, as one step that holds the values
    // the launch set.
    t.p().parameters.getParameter ("play_rate")->setValueNotifyingHost (0.0f);
    // The slot is captured with play_rate at 0, and the null undo manager keeps the capture out of
    // the history.
    t.p().capturePlaySlot (7, nullptr);
    // Moves the live value away from the captured one, so the launch has something to change and
    // its step is not empty.
    t.p().parameters.getParameter ("play_rate")->setValueNotifyingHost (1.0f);
    // Flushing and then opening a new transaction keeps this edit out of the launch's step;
    // otherwise one undo would take back both.
    t.p().flushParamsToState();
    t.p().undoManager.beginNewTransaction();
    const int beforeLaunch = t.undoNames().size();
    t.tileClick (7, leftButton, 2);
    names = t.undoNames();
    ASSERT_EQ (names.size(), beforeLaunch + 1) << names.joinIntoString (" | ");
    EXPECT_EQ (names[beforeLaunch], "Launch PLAY slot 8");
    EXPECT_EQ (t.p().playRuntime.activePlaySlot, 7);
    EXPECT_FLOAT_EQ (t.p().parameters.getParameter ("play_rate")->getValue(), 0.0f);
    // One undo must bring back the 1.0 set before the launch, which shows that the step holds the
    // parameter values and not just the slot change.
    t.p().undoManager.undo();
    EXPECT_FLOAT_EQ (t.p().parameters.getParameter ("play_rate")->getValue(), 1.0f);
    t.f.editor->removeFromDesktop();
}

TEST (EditorPlayMenus, SlotMenuItemsAndTheStepsTheyRecord)
{
    PlayFixture t;
    auto& c = t.c();
    auto& p = t.p();

    struct Item { int id; bool enabled; bool ticked; };
    // Builds the menu afresh for each call and keys the items by menu id. Entries with id 0 cannot
    // be chosen, so they are left out.
    auto items = [&] (int slot) {
        std::map<int, Item> out;
        const auto menu = c.buildPlaySlotMenu (slot);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& i = it.getItem();
            if (i.itemID != 0)
                out[i.itemID] = { i.itemID, i.isEnabled, i.isTicked };
        }
        return out;
    };

    // As the calls below show, id 1 captures, 2 renames, 3 copies, 4 pastes, 5 clears, and 6 and 7
    // choose when a slot switch takes place. An empty slot offers no rename, copy or clear.
    auto empty = items (6);
    ASSERT_EQ (empty.size(), 8u);
    EXPECT_TRUE (empty[1].enabled);
    EXPECT_FALSE (empty[2].enabled);
    EXPECT_FALSE (empty[3].enabled);
    EXPECT_FALSE (empty[4].enabled);   // empty clipboard
    EXPECT_FALSE (empty[5].enabled);
    EXPECT_TRUE (empty[6].ticked);
    EXPECT_FALSE (empty[7].ticked);

    // A paste with nothing to paste records nothing, and names nothing after it.
    const int start = t.undoNames().size();
    c.applyPlaySlotMenuChoice (6, 4);
    EXPECT_EQ (t.undoNames().size(), start);

    // Capturing fills slot 7, which turns on the items that need a used slot.
    c.applyPlaySlotMenuChoice (6, 1);
    auto used = items (6);
    EXPECT_TRUE (used[2].enabled && used[3].enabled && used[5].enabled);
    // Copying fills the clipboard without recording a step. Paste then becomes available on other
    // slots too, as the check on slot 1 shows.
    c.applyPlaySlotMenuChoice (6, 3);
    EXPECT_TRUE (p.playRuntime.playClipboardValid);
    EXPECT_TRUE (items (0)[4].enabled);
    c.applyPlaySlotMenuChoice (0, 4);
    c.applyPlaySlotMenuChoice (6, 5);
    c.applyPlaySlotMenuChoice (6, 6);   // already QUANTIZED: nothing
    c.applyPlaySlotMenuChoice (6, 7);
    // Ids outside the menu's range must be ignored and add nothing to the list checked below.
    for (int bad : { 0, 9, -1, 200 })
        c.applyPlaySlotMenuChoice (6, bad);
    c.applyPlaySlotMenuChoice (99, 1);  // clamped to slot 12

    // The steps in the order of the calls. As the total must match exactly, it also proves that
    // the copy, the repeated QUANTIZED and the four bad ids recorded nothing.
    const juce::StringArray expected { "Capture PLAY slot 7", "Paste PLAY slot 1", "Clear PLAY slot 7", "PLAY SLOT SWITCH",
                                       "Capture PLAY slot 12" };
    auto names = t.undoNames();
    ASSERT_EQ (names.size(), start + expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (names[start + i], expected[i]);
    EXPECT_TRUE (p.playSlotBank.slot (0).used);
    EXPECT_FALSE (p.playSlotBank.slot (6).used);
    EXPECT_TRUE (items (6)[7].ticked);
}

TEST (EditorPlayMenus, RenameEditsTheNameInPlaceAsOneStep)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    PlayFixture t;
    auto& c = t.c();
    fenkeditortest::addEditorToDesktop (*t.f.editor);
    t.f.editor->setVisible (true);
    c.applyPlaySlotMenuChoice (1, 1);
    // Counted after the capture, so the rename is the only step the test measures.
    const int start = t.undoNames().size();
    c.applyPlaySlotMenuChoice (1, 2);
    ASSERT_TRUE (c.playRenameLabel.isVisible());
    EXPECT_EQ (c.playView.playRenameSlot, 1);
    auto* editor = c.playRenameLabel.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // The text only sits in the label's editor until hideEditor(false), which keeps the typed
    // text; true would throw it away. The editor pointer must not be used after that call.
    editor->setText ("BASS RUN");
    c.playRenameLabel.hideEditor (false);
    EXPECT_FALSE (c.playRenameLabel.isVisible());
    // -1 marks that no rename is in progress, so a later edit cannot be written to slot 2.
    EXPECT_EQ (c.playView.playRenameSlot, -1);
    EXPECT_EQ (t.p().playSlotBank.slot (1).name, "BASS RUN");
    auto names = t.undoNames();
    ASSERT_EQ (names.size(), start + 1);
    EXPECT_EQ (names[start], "Rename PLAY slot 2");
    t.f.editor->removeFromDesktop();
}

TEST (EditorPlayMenus, ThruVoiceOnTheLiveParametersAndOnAStoredSlot)
{
    PlayFixture t;
    auto& c = t.c();
    auto& p = t.p();
    EXPECT_EQ (c.playThruButton.getButtonText(), "THRU");

    const int start = t.undoNames().size();
    c.setThruVoice (false);   // already set: nothing
    EXPECT_EQ (t.undoNames().size(), start);
    c.setThruVoice (true);
    EXPECT_GT (realValue (p, "play_thruvoice"), 0.5f);
    EXPECT_EQ (c.playThruButton.getButtonText(), "THRU+");
    auto names = t.undoNames();
    ASSERT_EQ (names.size(), start + 1);
    EXPECT_EQ (names[start], "PLAY THRU VOICE");
    // The step holds the change at once (not after the parameter timer).
    p.undoManager.undo();
    EXPECT_LT (realValue (p, "play_thruvoice"), 0.5f);
    // Undo changes the parameter only. The message loop does not run here, so the button text has
    // to be refreshed by hand.
    c.refreshThruButtonText();
    EXPECT_EQ (c.playThruButton.getButtonText(), "THRU");

    // While a stored slot is edited the slot changes, the parameter does not.
    p.capturePlaySlot (3, nullptr);
    // Selects on the processor, as a click on the tile would; the panel's binder does not know of
    // it until refreshBinding below.
    p.selectPlaySlot (3);
    c.playSlotBinder.refreshBinding();
    ASSERT_EQ (c.playSlotBinder.getEditSlot(), 3);
    c.setThruVoice (true);
    EXPECT_LT (realValue (p, "play_thruvoice"), 0.5f);
    // The button must show the stored slot's setting, although the live parameter still says off.
    EXPECT_EQ (c.playThruButton.getButtonText(), "THRU+");
    names = t.undoNames();
    EXPECT_EQ (names[names.size() - 1], "Edit PLAY slot 4");
}

TEST (EditorPlayMenus, RateMenuIdsAndTheDivisionStep)
{
    PlayFixture t;
    auto& c = t.c();
    auto& p = t.p();

    // Eight made-up rows in two groups: k = 0 to 2 under the first heading and 3 to 7 under the
    // second. This tests the menu's ids and headings apart from the real settings.
    std::vector<fenkassign::ExtraItem> extras;
    for (int k = 0; k < 8; ++k)
        extras.push_back ({ "ITEM " + juce::String (k), k == 1, true, k < 3 ? "SYNC MULT STEPS" : "SWITCH AT" });
    std::vector<int> ids;
    juce::StringArray headers;
    const auto menu = c.buildPlayDivMenu (extras);
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            headers.add (item.text);
        else if (item.itemID != 0)
            ids.push_back (item.itemID);
    }
    // The division ids are the divisions themselves, from 1 to 64. Extra row k gets 101 + k, so
    // the eight rows take 101 to 108 and cannot collide with a division.
    const std::vector<int> expected { 1, 2, 4, 8, 16, 32, 64, 101, 102, 103, 104, 105, 106, 107, 108, 200 };
    EXPECT_EQ (ids, expected);
    // A heading appears once, where the group changes, and is not repeated for each row.
    EXPECT_EQ (headers, juce::StringArray ({ "SYNC MULT STEPS", "SWITCH AT" }));

    const int start = t.undoNames().size();
    // 0 is what a JUCE popup menu reports when it is dismissed without a choice, so it must not
    // record a step.
    c.applyPlayDivChoice (c.playSyncNum, 0);
    EXPECT_EQ (t.undoNames().size(), start);
    c.applyPlayDivChoice (c.playSyncNum, 16);
    EXPECT_EQ ((int) realValue (p, "play_syncnum"), 16);
    auto names = t.undoNames();
    ASSERT_EQ (names.size(), start + 1);
    EXPECT_EQ (names[start], "PLAY sync division");
    p.undoManager.undo();
    EXPECT_NE ((int) realValue (p, "play_syncnum"), 16);
}

TEST (EditorPlayMenus, RateMenuSyncMultRowsStoreTheSettingsAsNamedSteps)
{
    PlayFixture t;
    auto& c = t.c();
    auto& p = t.p();
    auto& engine = p.modEngine;

    // Asks for the rows again on every call, so the ticks show the settings as they are after each
    // choice.
    const auto tickedTexts = [&c] {
        juce::StringArray ticked;
        for (const auto& row : c.playSyncMultMenuRows())
            if (row.ticked)
                ticked.add (row.text);
        return ticked.joinIntoString (" | ");
    };
    const auto rows = c.playSyncMultMenuRows();
    ASSERT_EQ (rows.size(), 8u);
    EXPECT_EQ (rows[6].text, "PATTERN");
    EXPECT_EQ (rows[6].group, "SWITCH AT");
    // The last row belongs to neither heading, as it is a display switch and not a choice within a
    // group.
    EXPECT_TRUE (rows[7].group.isEmpty());
    // Set by hand so that its tick is known; the expected texts in the table below all rely on it
    // being on.
    c.settingsFlags.syncMultShowLive = true;
    EXPECT_EQ (tickedTexts(), "x1/4 TO x4 (DEFAULT) | STEP (DEFAULT) | SHOW LIVE RESULT");

    // Menu id -> row -> stored setting and its step. The first switch row
    // stores 0 (the default point), never 1.
    struct Case { int itemId; int set; int switchAt; const char* step; const char* ticked; };
    // The row is the id minus 101: 102 is row 1 and stores set 1. Switch rows store the row minus
    // 2, so 107 (row 6) gives 4 and 105 (row 4) gives 2, while 104 (row 3) gives 0 where the sum
    // would be 1.
    const Case cases[] = {
        { 102, 1, 0, "Set PLAY Sync Mult Steps", "x1/2 TO x2 | STEP (DEFAULT) | SHOW LIVE RESULT" },
        { 107, 1, 4, "Set PLAY Sync Mult Switch", "x1/2 TO x2 | PATTERN | SHOW LIVE RESULT" },
        { 103, 2, 4, "Set PLAY Sync Mult Steps", "x1/8 TO x8 | PATTERN | SHOW LIVE RESULT" },
        { 105, 2, 2, "Set PLAY Sync Mult Switch", "x1/8 TO x8 | BEAT | SHOW LIVE RESULT" },
        { 104, 2, 0, "Set PLAY Sync Mult Switch", "x1/8 TO x8 | STEP (DEFAULT) | SHOW LIVE RESULT" },
    };
    // The cases build on one another, so each also checks that the other setting stays put: 107
    // keeps set 1 from the case before, and 103 keeps switch 4.
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.itemId);
        c.applyPlayDivChoice (c.playSyncNum, k.itemId);
        EXPECT_EQ (engine.playSyncMultSet, k.set);
        EXPECT_EQ (engine.playSyncMultSwitch, k.switchAt);
        EXPECT_EQ (p.undoManager.getUndoDescription(), k.step);
        EXPECT_EQ (tickedTexts(), k.ticked);
    }
    // The settings are state: undo takes the last one back out of the tree.
    p.undoManager.undo();
    // The last case went from 2 to 0, so undo must bring back 2. It is read from the state tree,
    // which is what the undo manager works on.
    EXPECT_EQ ((int) p.parameters.state.getProperty ("playSyncMultSwitch"), 2);

    // A stored 1 (never written by the menu) shows as the default point.
    engine.playSyncMultSwitch = 1;
    EXPECT_TRUE (c.playSyncMultMenuRows()[3].ticked);

    // SHOW LIVE RESULT is the shared switch and records no step; rows
    // outside the list and the division ids leave the settings alone.
    const int steps = p.undoManager.getNumActionsInCurrentTransaction() + t.undoNames().size();
    // Id 108 is row 7, which toggles the flag off. The call with row index 7 below turns it on
    // again, so both ways in reach the same switch.
    c.applyPlayDivChoice (c.playSyncDen, 108);
    EXPECT_FALSE (c.settingsFlags.syncMultShowLive);
    c.applyPlaySyncMult (7);
    EXPECT_TRUE (c.settingsFlags.syncMultShowLive);
    c.applyPlaySyncMult (-1);
    c.applyPlaySyncMult (8);
    // 109 is one past the last row's id and must not be taken for a ninth row.
    c.applyPlayDivChoice (c.playSyncDen, 109);
    EXPECT_EQ (p.undoManager.getNumActionsInCurrentTransaction() + t.undoNames().size(), steps);
    EXPECT_EQ (engine.playSyncMultSet, 2);
    // Still the 1 set directly above: none of the calls since may write the setting, not even to
    // tidy it up.
    EXPECT_EQ (engine.playSyncMultSwitch, 1);

    // The live rate menu carries the rows under their headings.
    juce::StringArray headers;
    const auto menu = c.buildPlayDivMenu (c.playSyncMultMenuRows());
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().isSectionHeader)
            headers.add (it.getItem().text);
    EXPECT_EQ (headers, juce::StringArray ({ "SYNC MULT STEPS", "SWITCH AT" }));
}

TEST (EditorPlayPanel, EditingAStoredSlotDimsTheSyncFieldsAndWithdrawsTheKnobTargets)
{
    PlayFixture t;
    auto& c = t.c();
    auto& p = t.p();
    // A layout pass registers the panel's modulation targets, so it has to come before the three
    // checks.
    c.resized();
    EXPECT_TRUE (t.hasTarget ("play_rate"));
    EXPECT_TRUE (t.hasTarget ("play_lock"));
    EXPECT_TRUE (t.hasTarget ("play_slot"));

    t.tileClick (5, leftButton);
    ASSERT_EQ (c.playSlotBinder.getEditSlot(), 5);
    for (auto* field : { &c.playSyncNum, &c.playSyncDen })
    {
        EXPECT_FALSE (field->isEnabled());
        // JUCE stores a component's alpha in 8 bits, so 0.35 comes back as 89/255, about 0.349;
        // hence the tolerance.
        EXPECT_NEAR (field->getAlpha(), 0.35f, 0.005f);
    }
    // The knobs now edit a stored slot, while a route moves the live parameter, so they may not be
    // offered as targets. play_slot is not one of the slot's own values and stays.
    EXPECT_FALSE (t.hasTarget ("play_rate"));
    EXPECT_FALSE (t.hasTarget ("play_octaves"));
    c.resized();   // a layout pass keeps them withdrawn
    EXPECT_FALSE (t.hasTarget ("play_rate"));
    EXPECT_TRUE (t.hasTarget ("play_slot"));

    // -1 goes back to the live program. The refresh passes this on to the panel, which enables the
    // fields and registers the knobs again.
    p.selectPlaySlot (-1);
    c.playSlotBinder.refreshBinding();
    EXPECT_TRUE (c.playSyncNum.isEnabled());
    EXPECT_FLOAT_EQ (c.playSyncDen.getAlpha(), 1.0f);
    EXPECT_TRUE (t.hasTarget ("play_rate"));
}

TEST (EditorPlayTargets, SlotMarkerAndRightClicksLeftToThePanel)
{
    PlayFixture t;
    auto& c = t.c();
    auto& p = t.p();
    // Starts with a value, so the test can see that the call clears it and does not merely leave
    // it unset.
    std::optional<float> x = 12.0f;
    // The return value says whether the target is one this function handles, and x carries the
    // position. A handled target may still have no marker.
    EXPECT_FALSE (c.playSlotMarkerX (modTargetIndexOf ("cutoff"), 0.5f, x));
    EXPECT_TRUE (c.playSlotMarkerX (498, 0.5f, x));
    EXPECT_FALSE (x.has_value());   // no slot in use: no marker

    // Marked as used directly in the bank, since only the flag matters for the marker.
    for (int s : { 1, 4, 8 })
        p.playSlotBank.slot (s).used = true;
    ASSERT_TRUE (c.playSlotMarkerX (498, 0.5f, x));
    ASSERT_TRUE (x.has_value());
    // The middle of the range picks the middle one of the used slots 1, 4 and 8, not the tile
    // halfway along the strip. Adding 9 gives the centre of an 18 px tile.
    EXPECT_FLOAT_EQ (*x, (float) (c.laidOut.playSlotTiles[4].getX() + 9));

    ASSERT_TRUE ((bool) c.modOverlay.claimRightClick);
    const auto syncCentre = c.playSyncNum.getBounds().getCentre().toFloat();
    const auto dot = c.laidOut.bypassDots[sections::play];
    // passes is true where the overlay must leave the right click to the panel, and false where it
    // keeps it for the modulation target below.
    struct Case { juce::Point<float> at; bool passes; };
    const Case cases[] = {
        { c.laidOut.playSlotTiles[7].getCentre().toFloat(), true },
        { syncCentre, true },
        { c.playSyncDen.getBounds().getCentre().toFloat(), true },
        { dot.getCentre().toFloat(), true },
        { dot.expanded (3).getBottomRight().toFloat() - juce::Point<float> (1.0f, 1.0f), true },
        { c.playKnobs[FenkEditorContent::playKnobRate].knob.getBounds().getCentre().toFloat(), false },
    };
    for (const auto& k : cases)
        EXPECT_EQ (c.modOverlay.claimRightClick (k.at), k.passes) << k.at.toString();
}

TEST (EditorPlayTargets, RightClicksOnEffectLedsAndSyncFieldsAreLeftToTheRack)
{
    PlayFixture t;
    auto& c = t.c();
    // The rack must be open and module 3 selected before the layout pass, because the LED
    // rectangles and the delay's sync fields are read from that layout.
    c.setSectionCollapsed (sections::effects, false);
    c.selectFxModule (3);   // DELAY: shows its sync fields
    c.resized();
    ASSERT_TRUE ((bool) c.modOverlay.claimRightClick);

    const auto led = c.fxView.fxLedRects[3];
    const auto indicator = c.fxView.fxOnIndicatorRects[3];
    ASSERT_FALSE (led.isEmpty());
    ASSERT_FALSE (indicator.isEmpty());
    const auto& delay = c.fxModules[3];
    ASSERT_TRUE (delay.syncNumerator.isVisible());
    // A point of the grown LED that lies on the ON indicator, if the two meet.
    std::optional<juce::Point<int>> ledOnIndicator;
    // Scans the LED's rectangle grown by 3 px on each side and stops at the first pixel that also
    // lies in the indicator. The result stays empty if the two do not meet.
    for (int y = led.getY() - 3; y < led.getBottom() + 3 && ! ledOnIndicator; ++y)
        for (int x = led.getX() - 3; x < led.getRight() + 3 && ! ledOnIndicator; ++x)
            if (indicator.contains (x, y))
                ledOnIndicator = juce::Point<int> (x, y);

    struct Case { juce::Point<float> at; bool passes; const char* what; };
    std::vector<Case> cases {
        { led.getCentre().toFloat(), true, "LED" },
        { led.expanded (3).getTopLeft().toFloat(), true, "LED grown by 3" },
        { indicator.getCentre().toFloat(), false, "ON indicator" },
        { delay.syncNumerator.getBounds().getCentre().toFloat(), true, "sync numerator" },
        { delay.syncDenominator.getBounds().getCentre().toFloat(), true, "sync denominator" },
        { c.fxView.fxTabRects[3].getBottomRight().toFloat() - juce::Point<float> (2.0f, 2.0f), false, "tab beside its LED" },
    };
    // Where the areas overlap the ON indicator wins over the grown LED, so the overlay keeps the
    // click. The case is added only if this layout has such a point.
    if (ledOnIndicator)
        cases.push_back ({ ledOnIndicator->toFloat(), false, "LED under the ON indicator" });
    for (const auto& k : cases)
        EXPECT_EQ (c.modOverlay.claimRightClick (k.at), k.passes) << k.what;

    // Collapsing PLAY leaves the rack's pass-through in place.
    c.setSectionCollapsed (sections::play, true);
    c.resized();
    // The LED rectangle is read again, because closing PLAY can move the rack below it.
    EXPECT_TRUE (c.modOverlay.claimRightClick (c.fxView.fxLedRects[3].getCentre().toFloat()));
}

TEST (EditorPlayTargets, EditRingsAndHelpFollowTheRoutesToThePatternKnobs)
{
    PlayFixture t;
    auto& c = t.c();
    auto& p = t.p();
    const int home = modTargetIndexOf ("play_home");
    ASSERT_GE (home, 0);
    EXPECT_TRUE (c.hoverHelp.helpTexts[&c.playEditButton].endsWith ("12-slot bank (shortcut P)."));   // no route yet
    for (int s : { 0, 2 })
        p.setModSlotActive (s, true, nullptr);
    // The sign of a depth does not matter for being a route: 0.4 and -0.3 both count.
    p.setModDepth (0, home, 0.4f);
    p.setModDepth (2, home, -0.3f);
    c.modOverlay.setShowAll (false);
    // With SHOW ALL off the ring follows the one slot chosen in the overlay, here index 2, which
    // is MOD 3.
    c.modOverlay.setSlot (2, c.modSlotColours[2]);
    c.refreshModRouteHighlights();
    // Bit n stands for modulation slot n. Slots 0 and 2 are routed, giving 0b101, while only the
    // chosen slot 2 has a ring, giving 0b100.
    EXPECT_EQ (c.playView.patternRouteMask, 0b101);
    EXPECT_EQ (c.playView.patternRingMask, 0b100);
    EXPECT_EQ (c.playView.patternRingActiveMask, 0b100);
    EXPECT_TRUE (c.playEditButton.getTooltip().endsWith ("  MOD 1, MOD 3 route to knobs in this window."));
    EXPECT_EQ (c.hoverHelp.helpTexts[&c.playEditButton], c.playEditButton.getTooltip());   // the hover help says the same

    // One full-alpha ring 1 px outside EDIT, in MOD 3's colour.
    auto ringAlphaAt = [&] {
        // The snapshot begins 6 px outside the button, so the button's top edge is at y = 6 and y
        // = 5 is the pixel just above it. The x is the middle of the button, away from the
        // corners.
        const auto e = c.playEditButton.getBounds();
        const auto image = c.createComponentSnapshot (e.expanded (6));
        return image.getPixelAt (6 + e.getWidth() / 2, 6 - 1);
    };
    const auto full = ringAlphaAt();

    // A bypassed route keeps its ring but drops out of the active mask, and the painted pixel must
    // change with it.
    p.setRouteBypassed (2, home, true, nullptr);
    c.refreshModRouteHighlights();
    EXPECT_EQ (c.playView.patternRingMask, 0b100);
    EXPECT_EQ (c.playView.patternRingActiveMask, 0);
    const auto dimmed = ringAlphaAt();
    EXPECT_NE (full, dimmed);

    // Only MOD 3 routed: "routes"; a depth of 0.0005 is no route.
    p.setModDepth (0, home, 0.0005f);
    c.refreshModRouteHighlights();
    EXPECT_EQ (c.playView.patternRouteMask, 0b100);
    // With one slot left the verb turns singular, so the text depends on the number of routes and
    // not just on their names.
    EXPECT_TRUE (c.playEditButton.getTooltip().endsWith ("  MOD 3 routes to knobs in this window."));
    EXPECT_TRUE (c.hoverHelp.helpTexts[&c.playEditButton].endsWith ("  MOD 3 routes to knobs in this window."));

    // SHOW ALL: every enabled slot with a route.
    p.setModDepth (0, home, 0.5f);
    c.modOverlay.setShowAll (true);
    c.refreshModRouteHighlights();
    EXPECT_EQ (c.playView.patternRingMask, 0b101);
    // Slot 2 is still bypassed from above, so SHOW ALL rings both slots but only slot 0 counts as
    // active.
    EXPECT_EQ (c.playView.patternRingActiveMask, 0b001);
}

TEST (EditorPlayStatus, VoicesWarningColourIdleAndCompactText)
{
    PlayFixture t;
    auto& c = t.c();
    auto& p = t.p();
    const auto a = c.playView.playStatusArea;
    ASSERT_FALSE (a.isEmpty());
    // Counts the orange pixels in a snapshot of the status area: red above 240, green from 145 to
    // 191, blue below 80. The key is reset before each snapshot, so one kept from an earlier count
    // is not carried over.
    auto countWarning = [&] {
        c.playView.playStatusKey = -1;
        const auto image = c.createComponentSnapshot (a);
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto px = image.getPixelAt (x, y);
                n += px.getRed() > 0xF0 && px.getGreen() > 0x90 && px.getGreen() < 0xC0 && px.getBlue() < 0x50 ? 1 : 0;
            }
        return n;
    };

    setReal (p, "play_on", 1.0f);
    const int polyphony = readProcessPolyphony();
    // The two peaks below are chosen for 64 voices: 52 is 81.3 % of it and warns, 51 is 79.7 % and
    // does not. With another polyphony they would no longer sit on either side of the limit.
    ASSERT_EQ (polyphony, 64);
    p.midiIntake.shownVoicePeak.store (52);
    EXPECT_GT (countWarning(), 0);
    p.midiIntake.shownVoicePeak.store (51);
    EXPECT_EQ (countWarning(), 0);

    EXPECT_EQ (c.playVoicesText (128, 256, false), "VOICES 128 / 256");
    // The compact form only drops the spaces around the slash.
    EXPECT_EQ (c.playVoicesText (128, 256, true), "VOICES 128/256");

    // PLAY off: no voices text at all, whatever the count.
    p.midiIntake.shownVoicePeak.store (64);
    // The peak is at the full 64, so a missing warning can only come from PLAY being off.
    setReal (p, "play_on", 0.0f);
    EXPECT_EQ (countWarning(), 0);
}

TEST (EditorPlayStatus, HeldNotesLightAtMostTwelveDots)
{
    PlayFixture t;
    auto& c = t.c();
    auto& p = t.p();
    const auto a = c.playView.playStatusArea;
    ASSERT_FALSE (a.isEmpty());
    setReal (p, "play_source", 0.0f);   // KEYS: the dots row, not the input note
    // A dot counts as lit when its centre is far nearer the accent than the
    // empty field beside the row.
    auto litDots = [&] {
        c.playView.playStatusKey = -1;
        const auto image = c.createComponentSnapshot (a);
        // A point near the left edge, at the height of the dots, serves as the empty background.
        const auto field = image.getPixelAt (3, 10);
        const auto distance = [] (juce::Colour x, juce::Colour y) {
            return std::abs (x.getRed() - y.getRed()) + std::abs (x.getGreen() - y.getGreen())
                   + std::abs (x.getBlue() - y.getBlue());
        };
        // The full distance from background to accent. A dot counts as lit once it has covered
        // more than half of it, so smoothing at its edge does not matter.
        const int full = distance (field, fenkpalette::accentA);
        // The row is 140 px wide and centred. Dots are 12 px apart with their centres 4 px in, so
        // dot 11 is sampled at x0 + 136.
        const int x0 = (a.getWidth() - 140) / 2;
        int lit = 0;
        for (int j = 0; j < 12; ++j)
            lit += distance (image.getPixelAt (x0 + 12 * j + 4, 10), field) > full / 2 ? 1 : 0;
        return lit;
    };
    struct Case { int held, lit; };
    // Covers none, some, exactly full and too many: 20 held notes must still light 12 dots.
    for (const auto& k : { Case { 0, 0 }, Case { 5, 5 }, Case { 12, 12 }, Case { 20, 12 } })
    {
        // Writes the monitor's counter directly, so no MIDI or audio has to run.
        p.playEngine.monitor.heldCount.store (k.held);
        EXPECT_EQ (litDots(), k.lit) << k.held << " held";
    }
    p.playEngine.monitor.heldCount.store (0);
}

TEST (EditorPlayStrip, OnDotIsLitOnlyWhilePlayIsOn)
{
    PlayFixture t;
    auto& c = t.c();
    auto& p = t.p();
    ASSERT_FALSE (c.laidOut.bypassDots[sections::play].isEmpty());
    // Fetches the dot's rectangle on every call, so the reading after the collapse uses the new
    // layout.
    auto centre = [&] {
        const auto dot = c.laidOut.bypassDots[sections::play];
        const auto image = c.createComponentSnapshot (dot);
        return image.getPixelAt (dot.getWidth() / 2, dot.getHeight() / 2);
    };
    setReal (p, "play_on", 1.0f);
    const auto on = centre();
    setReal (p, "play_on", 0.0f);
    const auto off = centre();
    EXPECT_GT (on.getBrightness(), off.getBrightness() + 0.2f);
    // Brightness alone would accept any light colour; the hue ties the lit dot to the accent.
    EXPECT_NEAR (on.getHue(), fenkpalette::accentA.getHue(), 0.02f);
    // Collapsed, the header still shows it.
    setReal (p, "play_on", 1.0f);
    c.setSectionCollapsed (sections::play, true);
    c.resized();
    EXPECT_EQ (centre(), on);
}

TEST (EditorPlayPatternWindow, EditAndPOpenAndCloseItAndItsKnobsAreTargetsOnlyOnTheLiveProgram)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    PlayFixture t;
    auto& c = t.c();
    fenkeditortest::addEditorToDesktop (*t.f.editor);
    t.f.editor->setVisible (true);

    // Handed straight to the content, so the result does not depend on which window has the
    // keyboard focus.
    EXPECT_TRUE (c.keyPressed (juce::KeyPress ('p')));
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return c.isPatternWindowShowing(); }));
    EXPECT_TRUE (c.playEditButton.getToggleState());
    // The popup overlay lies over the window with its five knobs.
    auto& window = *c.patternWindow;
    EXPECT_EQ (c.popupModOverlay.getParentComponent(), &window.content);
    EXPECT_EQ (c.popupModOverlay.getTargets().size(), 5u);

    // EDIT closes it through the window's own close, and mirrors it.
    c.playEditButton.triggerClick();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return ! c.isPatternWindowShowing(); }));
    EXPECT_FALSE (c.playEditButton.getToggleState());

    // Opened while a stored slot is edited: no targets on its overlay.
    t.p().selectPlaySlot (3);
    c.playEditButton.triggerClick();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return c.isPatternWindowShowing(); }));
    // The window has a slot binder of its own, which follows the selection later than the
    // processor does. Registering targets before it has caught up would still see the live
    // program.
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return window.content.slotBinder.getEditSlot() == 3; }));
    c.registerPatternWindowModTargets();
    EXPECT_TRUE (c.popupModOverlay.getTargets().empty());

    // Closed by its own CLOSE: EDIT follows on the next tick.
    window.content.closeWindow();
    // The close did not go through EDIT, so the button is only corrected by the content's tick,
    // and the test has to wait for it.
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return ! c.playEditButton.getToggleState(); }));
    t.f.editor->removeFromDesktop();
}

//==============================================================================
// Live SYNC MULT and the FILTER tiles' right clicks

TEST (EditorPlaySyncLive, CaptionShowsTheMultiplierTheDivisionAndAWaitingSwitch)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    f.makeEditor();
    auto& c = f.content();
    setReal (p, "play_syncon", 1.0f);
    setReal (p, "play_syncnum", 1.0f);
    setReal (p, "play_syncden", 4.0f);
    auto& engine = p.playEngine;
    // Forwards to the content. The function returns whether there is anything live to show and
    // fills the three references with the result.
    auto live = [&] (juce::String& name, juce::String& division, bool& pending) {
        return c.playSyncMultLive (name, division, pending);
    };
    juce::String name, division;
    bool pending = false;
    EXPECT_FALSE (live (name, division, pending)) << "not modulated, running at x1";

    const int target = modTargetIndexOf ("play_syncmult");
    // Slot 5 is switched off but given a depth, so the route exists in the data and still must not
    // count.
    p.setModSlotActive (5, false, nullptr);
    p.setModDepth (5, target, 0.5f);
    EXPECT_FALSE (live (name, division, pending)) << "an inactive slot moves nothing";

    p.setModDepth (0, target, 0.5f);
    // Both fields hold exponents of two: 1 means x2, which turns the 1/4 division into 1/8. The
    // shown 0 and the requested 1 differ, so the switch is still waiting.
    engine.shownSyncMultExp = 0;
    engine.requestedSyncMultExp = 1;
    ASSERT_TRUE (live (name, division, pending));
    EXPECT_EQ (name, "x2");
    EXPECT_EQ (division, "1/8");
    EXPECT_TRUE (pending);
    // Once the engine plays what was asked for, nothing is pending.
    engine.shownSyncMultExp = 1;
    ASSERT_TRUE (live (name, division, pending));
    EXPECT_FALSE (pending);

    c.settingsFlags.syncMultShowLive = true;
    c.refreshPlaySyncCaption();
    EXPECT_EQ (c.playSyncCaption.leftPart.getText(), "x2");
    EXPECT_EQ (c.playSyncCaption.rightPart.getText(), "1/8");
    // The multiplier and division are separate parts on either side, so the caption's own text
    // must stay SYNC.
    EXPECT_EQ (c.playSyncCaption.getText(), "SYNC");

    // The route gone while x2 still plays: back to x1, waiting.
    p.setModDepth (0, target, 0.0f);
    // The test leaves requestedSyncMultExp at 1, so the x1 here comes from the missing route. The
    // engine still shows x2, which is why the change counts as waiting.
    ASSERT_TRUE (live (name, division, pending));
    EXPECT_EQ (name, "x1");
    EXPECT_EQ (division, "1/4");
    EXPECT_TRUE (pending);

    c.settingsFlags.syncMultShowLive = false;
    c.refreshPlaySyncCaption();
    EXPECT_TRUE (c.playSyncCaption.leftPart.getText().isEmpty());
    setReal (p, "play_syncon", 0.0f);
    // With sync off there is no live result, even though the shown exponent is still 1.
    EXPECT_FALSE (live (name, division, pending));
}

TEST (EditorPlayTargets, RightClicksOnTheFilterTilesAreTheContents)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    ASSERT_TRUE ((bool) c.modOverlay.claimRightClick);
    const auto& header = c.laidOut.sectionHeaderRects[sections::filter];
    // The tile may have no place yet at this point; the test then gives it an 8 by 8 one inside
    // the header, so the checks do not depend on that.
    if (c.headerTiles.filterTileBounds[1].isEmpty())
        c.headerTiles.filterTileBounds[1] = { header.getX() + 224, header.getY() + 7, 8, 8 };
    // A copy, so the same point can be tried again after the stored rectangle has been cleared.
    const auto tile = c.headerTiles.filterTileBounds[1];
    EXPECT_TRUE (c.modOverlay.claimRightClick (tile.getCentre().toFloat()));
    EXPECT_TRUE (c.modOverlay.claimRightClick (tile.expanded (3).getTopLeft().toFloat()));
    // The callback has to look at the rectangles at the time of the click. With this one emptied,
    // the point that was claimed before must be refused.
    c.headerTiles.filterTileBounds[1] = {};
    EXPECT_FALSE (c.modOverlay.claimRightClick (tile.getCentre().toFloat())) << "no tile there any more";
}
