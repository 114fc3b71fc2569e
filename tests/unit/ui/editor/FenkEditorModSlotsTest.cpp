/*
 * Drives the editor's controls against a live processor and checks what arrives on the other side:
 * engine getters, state properties, user settings, overlay state and the undo history. A test
 * builds the fixture, calls makeEditor() and then reaches into content(), mostly into modSlots,
 * whose records are created when first indexed. Combo picks and slider turns are sent
 * synchronously and can be checked at once, while button clicks are posted and need the message
 * loop to run first. Undo checks read the newest step's description, so earlier edits in the same
 * test matter. The matrix test shows a real desktop window and therefore requires a window
 * manager.
 */
#include "ui/editor/FenkEditorContent.h"
#include "ui/editors/FenkDrawEditorWindows.h"
#include "ui/foundation/FenkPalette.h"
#include "unit/ui/editor/FenkEditorTestSupport.h"
#include "unit/ui/modulation/FenkModDisplayTestSupport.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <set>

using fenkeditortest::EditorFixture;

namespace
{
using fenkeditortest::midiParamOf;
using fenkeditortest::setNormalised;

// Names the step that undo would take back next. After an undo it therefore gives the step before
// the undone one, which several tests use to prove that exactly one step was removed.
juce::String lastStep (FenkAudioProcessor& p) { return p.undoManager.getUndoDescription(); }

// Tally of one slot's controls by widget type. A control that matches none of the known types
// lands in other, which the completeness test expects to stay 0.
struct Kinds
{
    int labels = 0, knobs = 0, combos = 0, buttons = 0, divSliders = 0, captions = 0, grids = 0, other = 0;
};

Kinds countKinds (const std::vector<juce::Component*>& list)
{
    Kinds k;
    for (auto* c : list)
    {
        // A component counts once, in the first branch that matches. A type derived from one
        // tested further down must stay above it, or it would be counted as its base.
        if (dynamic_cast<FenkSyncCaption*> (c) != nullptr) ++k.captions;
        else if (dynamic_cast<juce::Label*> (c) != nullptr) ++k.labels;
        else if (dynamic_cast<FenkKnob*> (c) != nullptr) ++k.knobs;
        else if (dynamic_cast<fenkeditorwidgets::SyncDivSlider*> (c) != nullptr) ++k.divSliders;
        else if (dynamic_cast<juce::ComboBox*> (c) != nullptr) ++k.combos;
        else if (dynamic_cast<juce::Button*> (c) != nullptr) ++k.buttons;
        else if (dynamic_cast<FenkStepGridUI*> (c) != nullptr) ++k.grids;
        else ++k.other;
    }
    return k;
}

// A click as the user makes it (the click message is posted).
void click (juce::Button& b)
{
    b.triggerClick();
    // Without this run the button's handler would not have been called yet when the test makes its
    // next check.
    fenkeditortest::runMessageLoop (20);
}

// Opens MODULATION so the drawer is laid out.
void openModulation (FenkEditorContent& c)
{
    c.setSectionCollapsed (fenkeditorsections::modulation, false);
}
} // namespace

// Pins the make-up of a slot record, so adding or removing a control means updating these numbers.
// The separate counts add up to the total: 50 + 30 + 20 + 9 + 2 + 1 + 1 = 113.
TEST (EditorModSlots, EveryRecordIsCompleteAndAttachedOnceMade)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();

    for (int s = 0; s < 12; ++s)
    {
        // Indexing creates the record if it does not exist yet, so after this loop the controls of
        // all twelve slots are there.
        auto& m = c.modSlots[(size_t) s];
        const auto list = m.components();
        ASSERT_EQ (list.size(), 113u);
        // The set drops repeated pointers, so a control listed twice in place of a forgotten one
        // fails here even though the list length is right.
        EXPECT_EQ (std::set<juce::Component*> (list.begin(), list.end()).size(), 113u) << "a component listed twice";
        const auto k = countKinds (list);
        EXPECT_EQ (k.labels, 50);
        EXPECT_EQ (k.knobs, 30);
        EXPECT_EQ (k.combos, 20);
        EXPECT_EQ (k.buttons, 9);
        EXPECT_EQ (k.divSliders, 2);
        EXPECT_EQ (k.captions, 1);
        EXPECT_EQ (k.grids, 1);
        EXPECT_EQ (k.other, 0);
        EXPECT_EQ (m.attachmentCount(), 31);
        for (auto* comp : list)
            EXPECT_EQ (comp->getParentComponent(), &c.lfoDrawer);

        // Parameter ids count slots from 1 while the array counts from 0: index 11 expects
        // "lfo12_rate". A record attached to a neighbour's parameters would pass the counts above
        // and fail on these ids.
        const auto prefix = "lfo" + juce::String (s + 1) + "_";
        EXPECT_EQ (midiParamOf (m.rateKnob), prefix + "rate");
        EXPECT_EQ (midiParamOf (m.smoothKnob), prefix + "playsmooth");
        EXPECT_EQ (midiParamOf (m.envKnobs[1]), prefix + "hold");
        EXPECT_EQ (midiParamOf (m.gateKnobs[2]), prefix + "gslew");
    }

    // Slot 12 follows its parameters while slot 1 is focused.
    ASSERT_EQ (c.modView.focusedModSlot, 0);
    auto& twelve = c.modSlots[11];
    setNormalised (*f.processor, "lfo12_rate", 0.9f);
    // The knob runs on the parameter's normalised scale, so 0.9 comes back as 0.9 within the
    // tolerance. Slot 1's knob must stay below 0.5, which shows that the change did not reach the
    // focused slot instead.
    EXPECT_NEAR (twelve.rateKnob.getValue(), 0.9, 2.0e-3);
    EXPECT_LT (c.modSlots[0].rateKnob.getValue(), 0.5);
    setNormalised (*f.processor, "lfo12_shape", 1.0f);
    // The top of the normalised range selects the last of the ten shapes, and combo ids start at
    // 1, hence 10.
    EXPECT_EQ (twelve.shapeBox.getSelectedId(), 10);
    setNormalised (*f.processor, "lfo12_syncon", 1.0f);
    EXPECT_TRUE (twelve.syncButton.getToggleState());
    // Time knobs show time texts.
    EXPECT_TRUE (twelve.envKnobs[0].getTextFromValue (0.5).containsAnyOf ("ms"));
}

TEST (EditorModSlots, SlotColoursAndTheirControls)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();

    // Index 0 takes the palette's accentB, indices 1 to 5 are these literals after brighter
    // (0.2f), and indices 6 to 11 are the second table unchanged: 1 + 5 + 6 gives the twelve
    // slots.
    const juce::uint32 brightened[] = { 0xFF00CFFF, 0xFFFFAA33, 0xFFFF4CC8, 0xFF33FFC0, 0xFFFF7A40 };
    const juce::uint32 fixed[] = { 0xFFB6F13A, 0xFF4F9BFF, 0xFFFF5C82, 0xFFFFD23A, 0xFF52E06B, 0xFF8C9BFF };
    // Held as a copy, so that the check after the contrast switch compares with the colour from
    // before it.
    const auto slot0 = c.modSlotColours[0];
    EXPECT_EQ (slot0, fenkpalette::accentB);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (c.modSlotColours[(size_t) i + 1], juce::Colour (brightened[i]).brighter (0.2f)) << i + 1;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (c.modSlotColours[(size_t) i + 6], juce::Colour (fixed[i])) << i + 6;

    // The slot colour dresses the knobs, the title and the toggles.
    for (int s : { 0, 7 })
    {
        // Slot index 0 has the palette colour and index 7 one of the fixed ones (fixed[1]), so
        // both origins are followed to the controls.
        auto& m = c.modSlots[(size_t) s];
        const auto colour = c.modSlotColours[(size_t) s];
        // Both sides are cast to a signed int because an opaque ARGB value does not fit into one
        // as a positive number; the comparison is then between equal bit patterns.
        EXPECT_EQ ((int) m.rateKnob.getProperties()["accentColour"], (int) colour.getARGB());
        EXPECT_EQ (m.titleLabel.findColour (juce::Label::textColourId), colour);
        EXPECT_EQ (m.retrigButton.findColour (juce::TextButton::buttonOnColourId), colour.withAlpha (0.85f));
    }

    // HIGH CONTRAST changes the palette, not the slot colour taken at construction.
    f.processor->userSettings.setValue ("highContrast", 1);
    c.refreshContrastMode();
    EXPECT_EQ (c.modSlotColours[0], slot0);
    f.processor->userSettings.setValue ("highContrast", 0);
    c.refreshContrastMode();
}

// The draw entry is an action in the opened list and not a shape the combo can hold. The test
// checks that the item is added on opening, that picking it switches the slot's source, and that
// the combo keeps its shape throughout.
TEST (EditorModSlots, ShapeListAndDrawItem)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    auto& m = c.modSlots[2];

    ASSERT_EQ (m.shapeBox.getNumItems(), 10);
    EXPECT_EQ (m.shapeBox.getItemText (0), "SINE");
    EXPECT_EQ (m.shapeBox.getItemText (9), "ROSSLER");
    // If the draw id were a regular item, the box could end up showing it as the selected shape.
    EXPECT_EQ (m.shapeBox.indexOfItemId (fenkeditormodslot::drawShapeItemId), -1);

    // Only the opened list gets "DRAW...".
    juce::PopupMenu menu;
    ASSERT_TRUE (m.shapeBox.onExtendMenu);
    // Runs the hook by hand on an empty menu, so no popup has to open to see what it adds.
    m.shapeBox.onExtendMenu (menu);
    bool hasDraw = false;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == fenkeditormodslot::drawShapeItemId)
            hasDraw = it.getItem().text == "DRAW...";
    EXPECT_TRUE (hasDraw);

    // Other shapes are the combo's own choice.
    EXPECT_FALSE (m.shapeBox.onItemPicked (3));

    m.shapeBox.setSelectedId (3, juce::sendNotificationSync);
    fenkeditortest::runMessageLoop (20);
    // Closes the step of the shape pick above. Otherwise the source change could join it, and the
    // single undo below would take back both.
    p.undoManager.beginNewTransaction();
    ASSERT_EQ (p.getModSlotSource (2), talven::sourceLfo);
    // Calls the pick handler directly, as if the item had been chosen. Shape id 3 must survive it,
    // so that the LFO has its shape again once the source goes back.
    EXPECT_TRUE (m.shapeBox.onItemPicked (fenkeditormodslot::drawShapeItemId));
    EXPECT_EQ (m.shapeBox.getSelectedId(), 3);
    EXPECT_EQ (p.getModSlotSource (2), talven::sourceMseg);
    EXPECT_EQ (lastStep (p), "Draw MOD 3");
    // The slot's MSEG editor opened on it.
    ASSERT_NE (c.drawEditorWindows, nullptr);
    ASSERT_NE (c.drawEditorWindows->mseg, nullptr);
    EXPECT_TRUE (c.drawEditorWindows->mseg->isVisible());
    c.closeDrawEditors();
    // One step: undo brings the LFO back.
    p.undoManager.undo();
    // In these tests an undo that is checked through a modulation getter is followed by this
    // reload from the state. Checks that read the state property itself, as in the renaming test,
    // do without it.
    p.reloadModulationFromState();
    EXPECT_EQ (p.getModSlotSource (2), talven::sourceLfo);
    EXPECT_NE (lastStep (p), "Draw MOD 3");
}

// Runs a table of edits on MOD 3 and checks for each the undo name, the value in the processor and
// that the step is closed. The rows share one processor and run in order, so a row sees the
// changes of those before it.
TEST (EditorModSlots, EachSettingsControlIsOneNamedStep)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    const int s = 2;   // MOD 3
    auto& m = c.modSlots[(size_t) s];

    // These helpers return the action instead of running it, so the table can be built first and
    // its rows run one at a time. They capture the control by reference, which is fine because the
    // slot record lives as long as the fixture's editor.
    auto pick = [] (juce::ComboBox& b, int id) { return [&b, id] { b.setSelectedId (id, juce::sendNotificationSync); }; };
    // A press goes through click() and so runs the message loop, unlike the two synchronous
    // helpers beside it.
    auto press = [] (juce::Button& b) { return [&b] { click (b); }; };
    auto turn = [] (juce::Slider& k, double v) { return [&k, v] { k.setValue (v, juce::sendNotificationSync); }; };

    // The name serves twice: it is the exact undo description expected after act, and the label
    // printed when holds fails.
    struct Case
    {
        const char* name;
        std::function<void()> act;
        std::function<bool()> holds;
    };
    // Combo ids are one above the stored value: Mode id 3 gives 2 and Input B Slot id 9 gives 8.
    // Sliders pass their value through, as with CC number 74 or rotation -5. A row must pick
    // something the control does not show already, because JUCE sends no change for an unchanged
    // value and no step would be recorded. The Source row has to stay ahead of the Domain row,
    // since the same VOICING box writes a different setting and step name once MSEG is the source.
    const Case cases[] = {
        { "Set MOD 3 Mode", pick (m.modeBox, 3), [&] { return p.getEnvMode (s) == 2; } },
        { "Set MOD 3 Polarity", press (m.polarityButton),
          [&] { return p.getModSlotPolarity (s) == 0 && m.polarityButton.getButtonText() == "UNI"; } },
        { "Set MOD 3 Flip", press (m.flipButton), [&] { return p.getModSlotFlip (s); } },
        { "Set MOD 3 Context", pick (m.valueBox, 4), [&] { return p.getContextSource (s) == 3; } },
        { "Set MOD 3 CC Number", turn (m.ccSlider, 74), [&] { return p.getContextCcNumber (s) == 74; } },
        { "Set MOD 3 Trigger", pick (m.triggerBox, 4), [&] { return p.getMsegTrigger (s) == 3; } },
        { "Set MOD 3 Steps", turn (m.stepsSlider, 12), [&] { return p.getModStepSequence (s).steps == 12; } },
        { "Set MOD 3 Rotate", turn (m.rotateSlider, -5), [&] { return p.getModStepSequence (s).rotation == -5; } },
        { "Set MOD 3 Direction", pick (m.dirBox, 3), [&] { return p.getModStepSequence (s).direction == 2; } },
        { "Set MOD 3 Random Type", pick (m.randomTypeBox, 6), [&] { return p.getModStepSequence (s).generator == 5; } },
        { "Set MOD 3 Random Lock", press (m.randomLockButton), [&] { return p.getModStepSequence (s).lock; } },
        { "Set MOD 3 Length", turn (m.lengthSlider, 5), [&] { return p.getPachinko (s).length == 5; } },
        { "Set MOD 3 Voicing", pick (m.voicingBox, 2), [&] { return p.getPachinko (s).perVoice; } },
        { "Set MOD 3 Output", pick (m.outputBox, 5), [&] { return p.getPlayOutput (s) == 4; } },
        { "Set MOD 3 Detector", pick (m.detectBox, 7), [&] { return p.getFollowerDetector (s) == 6; } },
        { "Set MOD 3 Band", pick (m.bandBox, 4), [&] { return p.getFollowerBand (s) == 3; } },
        { "Set MOD 3 Tap", pick (m.tapBox, 2), [&] { return p.getFollowerTap (s) == 1; } },
        { "Set MOD 3 M/S", pick (m.msBox, 2), [&] { return p.getFollowerChannel (s) == 1; } },
        { "Set MOD 3 Input B", pick (m.inBBox, 2), [&] { return p.getInputBType (s) == 1; } },
        { "Set MOD 3 Input B Slot", pick (m.inBSlotBox, 9), [&] { return p.getInputBSlot (s) == 8; } },
        { "Set MOD 3 Input B Context", pick (m.inBContextBox, 2), [&] { return p.getInputBContext (s) == 1; } },
        { "Set MOD 3 Func", pick (m.funcBox, 6), [&] { return p.getSlotFunc (s) == 5; } },
        { "Set MOD 3 Out Mode", pick (m.outBox, 4), [&] { return p.getCondOutMode (s) == 3; } },
        { "Set MOD 3 PROC 1", pick (m.proc1Box, 3), [&] { return p.getModSlotProc (s, 0) == 2; } },
        { "Set MOD 3 PROC 2", pick (m.proc2Box, 5), [&] { return p.getModSlotProc (s, 1) == 4; } },
        { "Set MOD 3 Source", pick (m.sourceBox, 9), [&] { return p.getModSlotSource (s) == talven::sourceMseg; } },
        // VOICING names its step after the source: MSEG (just chosen) is a domain.
        { "Set MOD 3 Domain", pick (m.voicingBox, 2), [&] { return p.getMsegPerVoice (s); } },
    };
    for (const auto& k : cases)
    {
        k.act();
        // Compared before holds runs, so a wrongly named step and a wrongly stored value are
        // reported as separate failures.
        EXPECT_EQ (lastStep (p), k.name);
        EXPECT_TRUE (k.holds()) << k.name;
        // Each control's edit is its own step.
        EXPECT_EQ (p.undoManager.getNumActionsInCurrentTransaction(), 0) << k.name;
    }

    // One undo takes back exactly the last control.
    p.undoManager.undo();
    p.reloadModulationFromState();
    // The last row set the MSEG domain. After the undo that is back to false while the source
    // picked one row earlier is still MSEG, so the two VOICING and source edits did not share a
    // step.
    EXPECT_FALSE (p.getMsegPerVoice (s));
    EXPECT_EQ (p.getModSlotSource (s), talven::sourceMseg);
    EXPECT_EQ (lastStep (p), "Set MOD 3 Source");

    // TRIGGER with nothing selected does nothing.
    const int trigger = p.getMsegTrigger (s);
    const auto before = lastStep (p);
    m.triggerBox.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (lastStep (p), before);
    EXPECT_EQ (p.getMsegTrigger (s), trigger);
}

// The custom name lives in a state property that exists just while the name differs from the
// default. The test follows the title label in both directions: naming, then going back to the
// default by typing it or by clearing the text.
TEST (EditorModSlots, RenamingByDoubleClickOnly)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    auto& title = c.modSlots[2].titleLabel;
    // The key uses the one-based slot number, so index 2 reads "lfo3Name".
    const juce::Identifier key ("lfo3Name");

    EXPECT_FALSE (title.isEditableOnSingleClick());
    EXPECT_TRUE (title.isEditableOnDoubleClick());
    EXPECT_EQ (title.getText(), "MOD 3");

    // The spaces around the text show that the name is trimmed both in the state and in the label,
    // which is rewritten with the stored form.
    title.setText ("  WOBBLE ", juce::sendNotificationSync);
    EXPECT_EQ (p.parameters.state.getProperty (key).toString(), "WOBBLE");
    EXPECT_EQ (title.getText(), "WOBBLE");
    EXPECT_EQ (lastStep (p), "Rename MOD 3");

    // Typing the default title and clearing the text must end the same way: the property is
    // removed, not stored as "MOD 3" or as an empty string, and the label shows the default.
    for (const char* backToDefault : { "MOD 3", "" })
    {
        // Starts a pass from a named slot. In the first pass the label already shows WOBBLE, so
        // JUCE sends no change and the name stored above stands.
        title.setText ("WOBBLE", juce::sendNotificationSync);
        ASSERT_TRUE (p.parameters.state.hasProperty (key));
        title.setText (backToDefault, juce::sendNotificationSync);
        EXPECT_FALSE (p.parameters.state.hasProperty (key)) << backToDefault;
        EXPECT_EQ (title.getText(), "MOD 3");
        EXPECT_EQ (lastStep (p), "Rename MOD 3");
        // The removal is one step: undo restores the name.
        p.undoManager.undo();
        EXPECT_EQ (p.parameters.state.getProperty (key).toString(), "WOBBLE") << backToDefault;
    }
}

// An editor makes the shown slot's controls only. A slot made later (shown,
// or asked for by any caller) is set up as the constructor sets up the
// first: in the drawer under its overlay, with its help texts, its time
// texts through its x10 switch, its curve marks and the state it shows.
TEST (EditorModSlots, OnlyTheShownSlotIsMadeAndALaterOneIsSetUpAsTheFirst)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    f.makeEditor();
    auto& c = f.content();
    openModulation (c);
    fenkeditortest::runMessageLoop (80);   // a few ticks: the curve poll included
    EXPECT_EQ (c.modSlots.madeCount(), 1);
    // made() looks a record up without creating it and gives null for a slot that has none.
    // Indexing with [] in these checks would create slot 7 and defeat the test.
    ASSERT_NE (c.modSlots.made (0), nullptr);
    EXPECT_EQ (c.modSlots.made (6), nullptr);

    // What slot 7 shows changes while its controls do not exist yet.
    const juce::String tent = "N 0.0000,0.0000 0.5000,1.0000 1.0000,0.0000 | 0.0000 0.0000 | 1 1";
    // Three things are changed on slot 7 while it has no controls: a curve on its rate, its x10
    // switch and its SYNC. Each is looked for again once the slot exists.
    ASSERT_TRUE (p.curveBank.setCurveText ("lfo7_rate", tent, false));
    setNormalised (p, "lfo7_timex", 1.0f);
    setNormalised (p, "lfo7_syncon", 1.0f);
    // Running the poll now puts the switch change behind it. When slot 7 is made later, its setup
    // has to take over the switch's current state instead of waiting for another change.
    c.pollTimeX10Switches();
    fenkeditortest::runMessageLoop (80);
    EXPECT_EQ (c.modSlots.made (6), nullptr) << "a tick made a slot that is not shown";

    auto& first = *c.modSlots.made (0);
    // This indexing is what creates slot 7, and the count goes from 1 to 2.
    auto& later = c.modSlots[6];
    EXPECT_EQ (c.modSlots.madeCount(), 2);
    // The two lists are compared index by index here and in the help text loop, which relies on
    // components() giving the same order for each slot.
    const auto firstList = first.components(), laterList = later.components();
    ASSERT_EQ (firstList.size(), laterList.size());
    // Read after slot 7 was made, because inserting children below the overlay moves the overlay's
    // own index up.
    const int overlayAt = c.lfoDrawer.getIndexOfChildComponent (&c.drawerModOverlay);
    ASSERT_GE (overlayAt, 0);
    for (size_t i = 0; i < laterList.size(); ++i)
    {
        auto* made = laterList[i];
        EXPECT_EQ (made->getParentComponent(), &c.lfoDrawer) << i;
        // A higher child index is drawn in front in JUCE. A control simply appended after the
        // overlay would cover it and take its mouse events, so a late slot has to be inserted
        // beneath.
        EXPECT_LT (c.lfoDrawer.getIndexOfChildComponent (made), overlayAt) << i;
        // Being created does not show a slot; its controls stay hidden until the slot is focused
        // below.
        EXPECT_FALSE (made->isVisible()) << i;
    }
    // Its ATK knob reads through the x10 switch, its RATE knob has its curve
    // mark, and its division steppers follow its SYNC.
    auto& attack = later.envKnobs[0];
    EXPECT_TRUE (attack.getTextFromValue (attack.getValue()).endsWith (" x10")) << attack.getTextFromValue (attack.getValue());
    // The first slot's switch was not touched, so its text without the suffix shows that the
    // switch is read per slot.
    EXPECT_FALSE (first.envKnobs[0].getTextFromValue (first.envKnobs[0].getValue()).endsWith (" x10"));
    EXPECT_TRUE (later.rateKnob.getProperties().contains ("respCurve"));
    EXPECT_FALSE (first.rateKnob.getProperties().contains ("respCurve"));
    EXPECT_TRUE (later.syncNumSlider.isEnabled());
    EXPECT_FALSE (first.syncNumSlider.isEnabled());
    EXPECT_TRUE (later.syncButton.getToggleState());
    EXPECT_EQ (later.titleLabel.getText(), "MOD 7");

    // Shown in the drawer, it is laid out like the first, and each control
    // has the first's help text but for the slot's own name and number.
    c.focusModSlot (6);
    fenkeditortest::runMessageLoop (40);
    EXPECT_TRUE (later.rateKnob.isVisible());
    // Both slots share one layout. The first is hidden by now but still has the bounds from when
    // it was displayed, so the two can be compared directly.
    EXPECT_EQ (later.rateKnob.getBounds(), first.rateKnob.getBounds());
    EXPECT_FALSE (first.rateKnob.isVisible());
    for (size_t i = 0; i < laterList.size(); ++i)
    {
        const auto text = c.hoverHelp.helpTexts[laterList[i]];
        const auto firstText = c.hoverHelp.helpTexts[firstList[i]];
        EXPECT_EQ (text.isEmpty(), firstText.isEmpty()) << i << " " << firstText;
        // Mapping slot 7's name and parameter prefix to slot 1's turns, for example, "MOD 7" into
        // "MOD 1"; after that the texts must match to the letter.
        EXPECT_EQ (text.replace ("MOD 7", "MOD 1").replace ("lfo7", "lfo1"), firstText) << i;
    }
}

// The chain rows are governed by one flag for the whole editor, saved in the user settings. The
// test toggles it from different slots and rebuilds the editor on the same processor to see that
// it persists.
TEST (EditorModSlots, FuncProcOpensOnEverySlotAndIsRemembered)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    openModulation (c);
    ASSERT_FALSE (c.settingsFlags.modChainOpen);
    const int closedHeight = c.sectionExpandedHeight (fenkeditorsections::modulation);

    // Clicks the button of slot 5 while slot 1 is displayed, so the change has to travel from one
    // slot's button to the shared flag and on to the others.
    click (c.modSlots[4].chainButton);
    EXPECT_TRUE (c.settingsFlags.modChainOpen);
    for (auto& m : c.modSlots)
        EXPECT_TRUE (m.chainButton.getToggleState());
    // The fallback is the opposite of the expected value, here and in the last check, so a setting
    // that was never written cannot pass.
    EXPECT_EQ (f.processor->userSettings.getInt ("modChainOpen", 0), 1);
    EXPECT_GT (c.sectionExpandedHeight (fenkeditorsections::modulation), closedHeight);
    // The displayed slot now shows its chain rows.
    EXPECT_TRUE (c.modSlots[0].inBBox.isVisible());
    EXPECT_TRUE (c.modSlots[0].proc1Box.isVisible());

    // A new editor (a restart) starts open.
    f.editor.reset();
    f.makeEditor();
    EXPECT_TRUE (f.content().settingsFlags.modChainOpen);
    EXPECT_TRUE (f.content().modSlots[11].chainButton.getToggleState());

    click (f.content().modSlots[0].chainButton);
    EXPECT_EQ (f.processor->userSettings.getInt ("modChainOpen", 1), 0);
}

// Goes through each source in the table with the chain rows closed and open, on two slots, and
// checks the drawer as laid out: the expected controls show, nothing belongs to another slot, and
// no two visible areas overlap.
TEST (EditorModSlots, DrawerShowsOnlyTheDisplayedSlotsControlsInsideIt)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    openModulation (c);

    // The function picks the controls that must be visible for a source out of a given slot
    // record. It is a sample and not the full list; the loops below look at the rest.
    struct Expect
    {
        int source;
        std::function<std::vector<juce::Component*> (FenkEditorContent::ModSlotUI&)> shown;
    };
    const Expect table[] = {
        { talven::sourceLfo, [] (auto& m) { return std::vector<juce::Component*> { &m.rateKnob, &m.shapeBox, &m.syncNumSlider, &m.retrigButton }; } },
        { talven::sourceEnv, [] (auto& m) { return std::vector<juce::Component*> { &m.envKnobs[0], &m.envKnobs[4], &m.modeBox }; } },
        { talven::sourceContext, [] (auto& m) { return std::vector<juce::Component*> { &m.valueBox }; } },
        { talven::sourceStep, [] (auto& m) { return std::vector<juce::Component*> { &m.stepGrid, &m.stepsSlider, &m.dirBox, &m.stepsEditButton }; } },
        { talven::sourceMacro, [] (auto& m) { return std::vector<juce::Component*> { &m.macroKnob }; } },
        { talven::sourceFollow, [] (auto& m) { return std::vector<juce::Component*> { &m.detectBox, &m.followKnobs[2] }; } },
        { talven::sourcePachinko, [] (auto& m) { return std::vector<juce::Component*> { &m.lengthSlider, &m.shapingKnobs[2] }; } },
        { talven::sourceMseg, [] (auto& m) { return std::vector<juce::Component*> { &m.msegEditButton, &m.voicingBox }; } },
        { talven::sourcePlay, [] (auto& m) { return std::vector<juce::Component*> { &m.outputBox, &m.voicingBox }; } },
        { talven::sourceXyPad, [] (auto& m) { return std::vector<juce::Component*> { &m.sourceBox }; } },
    };
    for (bool chain : { false, true })
    {
        c.setModChainOpen (chain);
        for (const auto& row : table)
        {
            // Alternating between two slots makes a control left visible from the previously
            // displayed slot fail the ownership check.
            for (int slot : { 0, 5 })
            {
                // Source box ids are one above the source constants. The ASSERT below stops the
                // test if the pick did not reach the processor, since the layout checks would then
                // judge the wrong source.
                c.modSlots[(size_t) slot].sourceBox.setSelectedId (row.source + 1, juce::sendNotificationSync);
                c.focusModSlot (slot);
                ASSERT_EQ (p.getModSlotSource (slot), row.source);
                auto& m = c.modSlots[(size_t) slot];
                for (auto* shown : row.shown (m))
                    EXPECT_TRUE (shown->isVisible()) << row.source;
                // The chain rows follow the open flag except for an X/Y PAD slot, which does not
                // show them even when the flag is set.
                EXPECT_EQ (m.inBBox.isVisible(), chain && row.source != talven::sourceXyPad);
                EXPECT_TRUE (m.titleLabel.isVisible());
                EXPECT_TRUE (m.sourceBox.isVisible());

                // Nothing of another slot shows; what shows fits the drawer
                // and does not overlap.
                std::vector<juce::Rectangle<int>> areas;
                // Walks the records of all twelve slots, creating those that do not exist yet, so
                // slots that were never displayed are checked as well.
                for (int other = 0; other < 12; ++other)
                    for (auto* comp : c.modSlots[(size_t) other].components())
                    {
                        if (! comp->isVisible())
                            continue;
                        EXPECT_EQ (other, slot) << "source " << row.source;
                        EXPECT_TRUE (c.lfoDrawer.getLocalBounds().contains (comp->getBounds()))
                            << "source " << row.source << " chain " << chain << " " << comp->getBounds().toString();
                        for (auto& a : areas)
                            EXPECT_FALSE (a.intersects (comp->getBounds()))
                                << "source " << row.source << " chain " << chain << " " << a.toString() << " / "
                                << comp->getBounds().toString();
                        // Added after its own comparison, so a control is never tested against
                        // itself and each pair is compared once.
                        areas.push_back (comp->getBounds());
                    }
                // The X/Y cluster shows exactly for an X/Y PAD slot, inside
                // the drawer and clear of the slot's controls.
                for (auto* comp : c.xyClusterComponents())
                {
                    // The X/Y controls are shared by the slots and not part of a slot record. They
                    // are checked after the slot's own controls and against the same list, so an
                    // overlap between the two groups is found too.
                    EXPECT_EQ (comp->isVisible(), row.source == talven::sourceXyPad);
                    if (! comp->isVisible())
                        continue;
                    EXPECT_TRUE (c.lfoDrawer.getLocalBounds().contains (comp->getBounds())) << comp->getBounds().toString();
                    for (auto& a : areas)
                        EXPECT_FALSE (a.intersects (comp->getBounds())) << a.toString() << " / " << comp->getBounds().toString();
                    areas.push_back (comp->getBounds());
                }
            }
            // Saves pictures for three of the sources without asserting anything about them. At
            // this point the slot displayed is the second of the loop, index 5.
            if (row.source == talven::sourceLfo || row.source == talven::sourceStep || row.source == talven::sourceXyPad)
                fenkmodtest::saveShot (c.createComponentSnapshot (c.lfoDrawer.getBounds(), true, 1.0f),
                          "moddrawer-" + juce::String (row.source) + (chain ? "-chain" : ""));
        }
    }
}

// Follows one pick from start to end: edge 2 of the pad already has a target, the pick arms ASSIGN
// mode, and the next knob connected replaces that target.
TEST (EditorModSlots, XyEdgePickTakesTheNextConnectedKnob)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    const int slot = 1;
    p.setModSlotActive (slot, true, nullptr);
    c.modSlots[(size_t) slot].sourceBox.setSelectedId (talven::sourceXyPad + 1, juce::sendNotificationSync);
    c.focusModSlot (slot);
    const int oldTarget = 10, newTarget = 20;
    // Edge 2 gets both halves of a connection, the remembered target and a route with depth 1, so
    // the test can see that replacing it clears the old route as well.
    p.setXyPadTarget (slot, 2, oldTarget);
    p.setModDepth (slot, oldTarget, 1.0f);

    c.startXyEdgePick (2);
    EXPECT_EQ (c.modView.assignModSlot, slot);
    // This is a callback held by the overlay. The ASSERT checks that it was set before the next
    // line calls it, as calling an empty std::function throws.
    ASSERT_TRUE (c.modOverlay.isEdgeAssignPending);
    EXPECT_TRUE (c.modOverlay.isEdgeAssignPending());
    EXPECT_TRUE (c.modOverlay.getAssignMode());

    // The overlay connects (depth 1, its step) and reports it.
    p.undoManager.beginNewTransaction ("Connect MOD");
    p.setModDepth (slot, newTarget, 1.0f);
    // The overlay's part is played by hand: first the route is written, then the callback reports
    // it. The callback is what moves the edge to target 20, sets the depth of target 10 to 0 and
    // ends both the pick and ASSIGN mode.
    c.modOverlay.onRoutingChanged (newTarget, true);

    EXPECT_EQ (p.getXyPadTarget (slot, 2), newTarget);
    EXPECT_FLOAT_EQ (p.getModDepth (slot, newTarget), 1.0f);
    EXPECT_FLOAT_EQ (p.getModDepth (slot, oldTarget), 0.0f);
    EXPECT_EQ (c.modView.xySelectedSource, -1);
    EXPECT_EQ (c.modView.assignModSlot, -1);
    EXPECT_FALSE (c.modOverlay.getAssignMode());
    EXPECT_FALSE (c.modOverlay.isEdgeAssignPending());

    // A disconnected target frees its edge.
    p.setModDepth (slot, newTarget, 0.0f);
    // The route is already at depth 0 when the disconnection is reported; -1 marks the edge as
    // having no target.
    c.modOverlay.onRoutingChanged (newTarget, false);
    EXPECT_EQ (p.getXyPadTarget (slot, 2), -1);

    // Turning ASSIGN off drops a pending pick.
    c.startXyEdgePick (1);
    // startXyEdgePick() has turned ASSIGN on for this slot, so toggling the same slot turns it
    // off, and the pick must not outlive the mode.
    c.toggleAssignMode (slot);
    EXPECT_EQ (c.modView.xySelectedSource, -1);
}

// Steps through the three outcomes of an ASSIGN click: it arms a slot and focuses it, it moves
// from one slot to another, and a second click on the armed slot ends the mode, leaving
// assignModSlot at -1.
TEST (EditorModSlots, AssignModeLightsOneButton)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();

    click (c.modSlots[3].assignButton);
    EXPECT_EQ (c.modView.assignModSlot, 3);
    EXPECT_EQ (c.modView.focusedModSlot, 3);
    EXPECT_EQ (c.drawerModOverlay.getAssignSlot(), 3);
    click (c.modSlots[7].assignButton);
    for (int s = 0; s < 12; ++s)
        EXPECT_EQ (c.modSlots[(size_t) s].assignButton.getToggleState(), s == 7) << s;
    click (c.modSlots[7].assignButton);
    EXPECT_EQ (c.modView.assignModSlot, -1);
    EXPECT_FALSE (c.modOverlay.getAssignMode());
    for (auto& m : c.modSlots)
        EXPECT_FALSE (m.assignButton.getToggleState());
}

// The drawer overlay asks this callback where to draw a target's base and live value. The test
// writes live offsets straight into the processor and checks the range of targets handled and the
// limits of the result.
TEST (EditorModSlots, DrawerOverlayValueOfSlotTargets)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    ASSERT_TRUE (c.drawerModOverlay.liveValuesFor);

    struct Case { int target; float live; bool handled; float value; };
    // With a base of 0.5 the offsets work out as 0.5 + 0.2 = 0.7, 0.5 + 0.8 = 1.3 held at 1.0, and
    // 0.5 - 0.9 = -0.4 held at 0.0. A NaN offset leaves the value at the base. Targets 514 and 525
    // are handled while 513 and 526 are not, which pins both ends of the range.
    const Case cases[] = {
        { 514, 0.2f, true, 0.7f }, { 525, 0.8f, true, 1.0f }, { 520, -0.9f, true, 0.0f },
        { 519, std::numeric_limits<float>::quiet_NaN(), true, 0.5f }, { 513, 0.2f, false, 0.0f },
        { 526, 0.2f, false, 0.0f },
    };
    for (const auto& k : cases)
    {
        p.liveOffset[(size_t) k.target].store (k.live);
        // Neither start value is a possible result, so a callback that returns true without
        // filling in its outputs fails.
        float base = -1.0f, value = -1.0f;
        EXPECT_EQ (c.drawerModOverlay.liveValuesFor (k.target, base, value), k.handled) << k.target;
        if (k.handled)
        {
            EXPECT_FLOAT_EQ (base, 0.5f);
            EXPECT_NEAR (value, k.value, 1.0e-6f) << k.target;
        }
        p.liveOffset[(size_t) k.target].store (0.0f);
    }
}

// A favourite is stored as the preset's path relative to the presets folder. The test runs the
// toggle first directly, with a counter on the change callback, and then through the star button.
TEST (EditorPresetActions, FavouriteStarTogglesTheLoadedPresetsRelativePath)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& settings = f.processor->userSettings;
    int changes = 0;
    c.onFavoritesChanged = [&changes] { ++changes; };

    // No loaded preset file: nothing.
    c.presetLibrary.loadedPresetPath = {};
    // With an empty path the toggle must refuse, leave the stored list alone and not call the
    // change callback.
    EXPECT_FALSE (c.toggleLoadedPresetFavorite());
    EXPECT_TRUE (FenkPresetLibrary::loadFavorites (settings).isEmpty());
    EXPECT_EQ (changes, 0);

    // The path is just put together from the presets folder; the test writes no preset file.
    // Cutting off the folder leaves "Pack A/Bass.xml", with a forward slash, as the key.
    c.presetLibrary.loadedPresetPath = c.presetsDir().getChildFile ("Pack A").getChildFile ("Bass.xml").getFullPathName();
    c.refreshFavoriteStar();   // the star is enabled only with a loaded preset
    EXPECT_EQ (c.loadedPresetFavoriteKey(), "Pack A/Bass.xml");
    EXPECT_TRUE (c.toggleLoadedPresetFavorite());
    EXPECT_EQ (FenkPresetLibrary::loadFavorites (settings), juce::StringArray { "Pack A/Bass.xml" });
    EXPECT_TRUE (c.isLoadedPresetFavorite());
    EXPECT_TRUE (c.toggleLoadedPresetFavorite());
    EXPECT_TRUE (FenkPresetLibrary::loadFavorites (settings).isEmpty());
    // One call for adding and one for removing; the refused toggle at the start added none.
    EXPECT_EQ (changes, 2);

    // The star button runs it and shows the state.
    c.onFavoritesChanged = nullptr;
    click (c.favoriteButton);
    EXPECT_TRUE (c.favoriteButton.starred);
    EXPECT_TRUE (c.isLoadedPresetFavorite());
    click (c.favoriteButton);
    EXPECT_FALSE (c.favoriteButton.starred);
}

// Deriving from both lets the test body use the editor fixture's members directly, while
// ::testing::Test makes the type usable with TEST_F.
struct EditorMatrixButton : ::testing::Test, fenkeditortest::EditorFixture
{
};

TEST_F (EditorMatrixButton, TwoClicksOpenThenCloseTheMatrixSavingItsLayout)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    auto& opened = makeEditor();
    opened.setVisible (true);
    fenkeditortest::addEditorToDesktop (opened);
    auto& c = content();
    auto& state = processor->parameters.state;

    click (c.matrixButton);
    ASSERT_NE (c.modMatrixWindow, nullptr);
    // A desktop window may not be showing as soon as the click has been handled, so the loop is
    // pumped until it is.
    EXPECT_TRUE (fenkuitest::pumpUntil ([&] { return c.modMatrixWindow->isShowing(); }));
    EXPECT_TRUE (c.matrixButton.getToggleState());
    // Removes any layout stored so far, so that finding one after the second click proves that
    // closing wrote it. With none stored the call does nothing.
    state.removeChild (state.getChildWithName ("modMatrixLayout"), nullptr);

    click (c.matrixButton);
    EXPECT_FALSE (c.isModMatrixShowing());
    EXPECT_FALSE (c.matrixButton.getToggleState());
    EXPECT_TRUE (state.getChildWithName ("modMatrixLayout").isValid());
    // Undoes addEditorToDesktop() before the fixture destroys the editor.
    opened.removeFromDesktop();
}

// The pad, its two strips and the processor hold the same position, with Y on the strip running
// opposite to the pad. The test moves each side and checks that the others follow without an echo.
TEST (EditorModSlots, XyPadDragAndStripsMoveThePadPosition)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    const int slot = 0;
    c.modSlots[0].sourceBox.setSelectedId (talven::sourceXyPad + 1, juce::sendNotificationSync);
    openModulation (c);
    ASSERT_TRUE (c.xyPad.isVisible());
    for (auto& b : c.xySourceButtons)
        EXPECT_TRUE (b.isVisible());
    EXPECT_FALSE (c.modSlots[0].shapeBox.isVisible());

    // Pad drag: position, and the strips at (x, 1 - y) without notification.
    int stripChanges = 0;
    // The original handler is kept and called from the counting one, so the X strip still moves
    // the pad further down.
    auto oldX = c.xyKnobX.onValueChange;
    c.xyKnobX.onValueChange = [&] { ++stripChanges; oldX(); };
    // The inset is a margin around the usable area, and positions from 0 to 1 are measured inside
    // it, so the test point is worked out from the reduced rectangle.
    const auto area = c.xyPad.getLocalBounds().reduced (c.xyPad.inset);
    // The press lies a quarter across and a tenth down. The pad's Y grows downwards, giving 0.25
    // and 0.1, while the Y strip shows 1 - 0.1 = 0.9.
    c.xyPad.mouseDown (fenkeditortest::mouseEvent (c.xyPad, { (float) area.getX() + 0.25f * (float) area.getWidth(),
                                                              (float) area.getY() + 0.1f * (float) area.getHeight() }));
    EXPECT_NEAR (p.getXyPadX (slot), 0.25f, 1.0e-4f);
    EXPECT_NEAR (p.getXyPadY (slot), 0.1f, 1.0e-4f);
    EXPECT_NEAR (c.xyKnobX.getValue(), 0.25, 1.0e-4);
    EXPECT_NEAR (c.xyKnobY.getValue(), 0.9, 1.0e-4);
    // The strips were updated silently. Had the X strip sent a change, the pad's movement would
    // have come back as a second edit.
    EXPECT_EQ (stripChanges, 0);

    // The strips move the pad: Y inverted.
    c.xyKnobY.setValue (0.3, juce::sendNotificationSync);
    // The strip at 0.3 puts the pad at 1 - 0.3 = 0.7. X must keep its 0.25, as each strip writes
    // one axis and leaves the other.
    EXPECT_NEAR (p.getXyPadY (slot), 0.7f, 1.0e-4f);
    EXPECT_NEAR (p.getXyPadX (slot), 0.25f, 1.0e-4f);
    EXPECT_NEAR (c.xyPad.getValue().y, 0.7f, 1.0e-4f);
    c.xyKnobX.setValue (0.8, juce::sendNotificationSync);
    EXPECT_NEAR (p.getXyPadX (slot), 0.8f, 1.0e-4f);
    EXPECT_NEAR (p.getXyPadY (slot), 0.7f, 1.0e-4f);

    // An edge's "+"/"-": "-" subtracts, one step with the pads tree.
    c.xySourcePolarityButtons[1].triggerClick();
    // triggerClick() only posts the click, so the handler runs in this loop.
    fenkeditortest::runMessageLoop (20);
    EXPECT_TRUE (p.getXyPadTargetInvert (slot, 1));
    EXPECT_EQ (c.xySourcePolarityButtons[1].getButtonText(), "-");
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Set MOD 1 X/Y Edge Sign");
    c.xySourcePolarityButtons[1].triggerClick();
    fenkeditortest::runMessageLoop (20);
    EXPECT_FALSE (p.getXyPadTargetInvert (slot, 1));
    EXPECT_EQ (c.xySourcePolarityButtons[1].getButtonText(), "+");

    // A press on SOURCE C starts its edge pick in ASSIGN mode.
    c.xySourceButtons[2].mouseDown (fenkeditortest::mouseEvent (c.xySourceButtons[2], { 4.0f, 4.0f }));
    // The press alone starts the pick; no release or click follows. Button index 2 becomes the
    // selected edge, and ASSIGN is armed for the displayed slot.
    EXPECT_EQ (c.modView.xySelectedSource, 2);
    EXPECT_EQ (c.modView.assignModSlot, slot);
}

// Menus are built and their choices handled by separate functions, so the test can inspect the
// items and pass ids in without opening a popup.
TEST (EditorModSlots, AnchorAndAssignMenus)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;

    // ANCHOR: only for clocked sources; a choice is one named step.
    juce::PopupMenu menu;
    EXPECT_TRUE (c.buildAnchorMenu (0, menu));
    std::vector<std::pair<juce::String, bool>> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSectionHeader)
            items.emplace_back (it.getItem().text, it.getItem().isEnabled);
    // SONG POSITION is listed but disabled while SYNC is off, so the menu keeps the same entries
    // in either case.
    const std::vector<std::pair<juce::String, bool>> expected {
        { "AUTO", true }, { "NOTE-ON", true }, { "SONG POSITION", false }, { "FREE", true } };   // SYNC off
    EXPECT_EQ (items, expected);
    // Item ids are one above the stored anchor: 4 is FREE, stored as 3. A dismissed JUCE menu
    // returns 0, which must leave that 3 alone and not be taken as a choice of -1.
    c.handleAnchorChoice (0, 4);
    EXPECT_EQ (p.modEngine.slots[0].msegAnchor, 3);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Set MOD 1 Anchor");
    c.handleAnchorChoice (0, 0);   // dismissed
    EXPECT_EQ (p.modEngine.slots[0].msegAnchor, 3);
    c.modSlots[1].sourceBox.setSelectedId (talven::sourceEnv + 1, juce::sendNotificationSync);
    juce::PopupMenu none;
    // An envelope slot gets no anchor menu, which the false result tells the caller.
    EXPECT_FALSE (c.buildAnchorMenu (1, none));

    // ASSIGN menu: UNASSIGN ALL only with routes; a tree id connects.
    FenkModTargetItemMap map;
    // Building the menu also fills the map from item id to modulation target, and the choice
    // handler needs that same map to find the target again.
    auto assign = c.buildSlotAssignMenu (0, map);
    ASSERT_FALSE (map.empty());
    // Starts out true, so a menu that lacks the item altogether fails as well.
    bool unassignEnabled = true;
    for (juce::PopupMenu::MenuItemIterator it (assign); it.next();)
        if (it.getItem().itemID == FenkEditorContent::unassignAllId)
            unassignEnabled = it.getItem().isEnabled;
    EXPECT_FALSE (unassignEnabled);
    // Any entry will do, so the test takes the first and does not depend on a particular target
    // id.
    const auto first = *map.begin();
    c.handleAssignMenuChoice (0, first.first, map);
    EXPECT_FLOAT_EQ (p.getModDepth (0, first.second), 1.0f);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Connect MOD");
    // An id that the map does not know must neither connect nor open a step, so the last step
    // stays the connection made above.
    c.handleAssignMenuChoice (0, 99999, map);   // not in the map
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Connect MOD");
    EXPECT_TRUE (c.slotHasRoutes (0));
    // Goes through the same handler, but its id is treated as a command and not looked up as a
    // target. It sets the route's depth back to 0 as one named step.
    c.handleAssignMenuChoice (0, FenkEditorContent::unassignAllId, map);
    EXPECT_FLOAT_EQ (p.getModDepth (0, first.second), 0.0f);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Unassign All Modulation");
    EXPECT_FALSE (c.slotHasRoutes (0));
}

// One button drives the flag of three overlays: the main one, the drawer's and the popup's. They
// are checked after switching on, and the drawer's again after switching off.
TEST (EditorModSlots, ShowAllReachesEveryOverlay)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    click (c.showAllButton);
    EXPECT_TRUE (c.modOverlay.getShowAll());
    EXPECT_TRUE (c.drawerModOverlay.getShowAll());
    EXPECT_TRUE (c.popupModOverlay.getShowAll());
    click (c.showAllButton);
    EXPECT_FALSE (c.drawerModOverlay.getShowAll());
}
