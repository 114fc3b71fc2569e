// The knob context menu of the real editor: right clicks on knobs open real
// popup menus (the test session runs a window manager), rows are chosen with
// the keyboard as a user can, and the MIDI learn, range switches and
// response curves they reach act on the real processor.
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "unit/ui/FenkRealWindowSupport.h"
#include "unit/ui/editor/FenkEditorMenuSpy.h"
#include "modulation/FenkResponseCurve.h"
#include "state/FenkModTargetTable.h"
#include "ui/editor/FenkKnobValueTexts.h"
#include "ui/editors/FenkDrawEditor.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkUiRegistries.h"

using namespace fenkeditortest;
using fenkuitest::openMenuWindow;

namespace
{
const juce::String tent = "N 0.0000,0.0000 0.5000,1.0000 1.0000,0.0000 | 0.0000 0.0000 | 1 1";

using Row = MenuRow;

// A shown editor with a menu spy; knobs are right-clicked as the mouse does.
struct KnobMenuTest
{
    KnobMenuTest()
    {
        f.makeEditor();
        // The tests tick the learn state themselves. The processor's own
        // ticks would end an arm after 15 s, and in a sanitizer build on a
        // busy machine one message-loop turn that repaints the editor can
        // last that long, so an arm could time out before the test first
        // looks at it (the time-out has its own test, with its own ticks).
        p().midiLearnPoller->stopTimer();
        spy.install();   // newest: the menus paint through it
        addEditorToDesktop (*f.editor);
        f.editor->setVisible (true);
        fenkuitest::pumpUntil ([this] { return f.editor->isShowing(); });
    }
    ~KnobMenuTest()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        fenkuitest::pumpFor (30);
        p().cancelMidiLearnArm();
        p().clearAllMidiLearn();
        fenkUnregisterLookAndFeel (&spy);
        f.editor.reset();
    }
    FenkEditorContent& c() { return f.content(); }
    FenkAudioProcessor& p() { return *f.processor; }

    // A right press and release on the knob; the menu that opens, or null.
    juce::Component* rightClick (juce::Component& knob)
    {
        const auto at = knob.getLocalBounds().getCentre().toFloat();
        knob.mouseDown (mouseEvent (knob, at, juce::ModifierKeys::rightButtonModifier));
        knob.mouseUp (mouseEvent (knob, at, juce::ModifierKeys()));
        juce::Component* menu = nullptr;
        fenkuitest::pumpUntil ([&] { return (menu = openMenuWindow()) != nullptr; }, 10000);
        return menu;
    }

    std::vector<Row> rowsOf (juce::Component& menu) { return spy.rowsOf (menu); }

    juce::StringArray textsOf (juce::Component& menu)
    {
        juce::StringArray texts;
        for (auto& r : rowsOf (menu))
            texts.add (r.text);
        return texts;
    }

    // Down-arrow to the row, Return: as the keyboard chooses in a menu.
    bool choose (juce::Component& menu, const juce::String& text) { return spy.choose (menu, text); }

    // A controller while armed, as the audio and learn ticks see it.
    // A controller that arrives while the arm holds. The learn tick is
    // stamped just after the arm, not by the wall clock: the menus and the
    // message loop between the arm and this call can take longer than the
    // arm's 15 s timeout in a sanitizer build on a busy machine (the
    // timeout has its own test).
    void sendController (int cc)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, 64), 0);
        p().captureLearnedControllers (midi);
        const auto now = juce::Time::getMillisecondCounter();
        p().midiLearnTick (p().getMidiLearnArmedId().isNotEmpty() ? p().midiLearn.midiLearnArmTime + 1 : now);
    }

    void learn (const juce::String& id, int cc)
    {
        c().armMidiLearn (id, nullptr, false);
        sendController (cc);
        c().refreshHeader();
    }

    MenuSpy spy;
    EditorFixture f;
};

// What the knob's value box shows.
juce::String boxText (juce::Slider& knob)
{
    for (auto* child : knob.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getText();
    return "(no value box)";
}

int undoCount (FenkAudioProcessor& p) { return p.undoManager.getUndoDescriptions().size(); }

juce::StringArray textsOf (const std::vector<fenkassign::ExtraItem>& items)
{
    juce::StringArray texts;
    for (auto& i : items)
        texts.add (i.text);
    return texts;
}
} // namespace

//==============================================================================
// Rows

TEST (KnobMenu, RowsFollowTheParameterAndItsState)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    p.modEngine.slots[2].proc[1] = 9;   // MOD 3's PROC 2 is SCALE
    setNormalised (p, "gainpos", 1.0f);
    setNormalised (p, "fenvtimex", 1.0f);
    ASSERT_TRUE (p.setParamCurve ("cutoff", tent, 0));

    struct Case
    {
        const char* id;
        juce::StringArray rows;
        juce::StringArray ticked;
    };
    const Case cases[] = {
        { "play_shift", { "MODE: SEMITONES", "MODE: SCALE DEGREES", "MIDI LEARN" }, { "MODE: SEMITONES" } },
        { "aattack", { "TIME: x1", "TIME: x10 (UP TO 300 s)", "EDIT RESPONSE CURVE...", "MIDI LEARN" }, { "TIME: x1" } },
        { "fdecay", { "TIME: x1", "TIME: x10 (UP TO 300 s)", "EDIT RESPONSE CURVE...", "MIDI LEARN" },
          { "TIME: x10 (UP TO 300 s)" } },
        { "gain",
          { "POSITION: BEFORE POST LIMIT", "POSITION: AFTER POST LIMIT", "EDIT RESPONSE CURVE...", "MIDI LEARN" },
          { "POSITION: AFTER POST LIMIT" } },
        { "lfo3_p2amt", { "SCALE RANGE x10 (UP TO x20)", "EDIT RESPONSE CURVE...", "MIDI LEARN" }, {} },
        // PROC 1 of the same slot is no SCALE: no range row.
        { "lfo3_p1amt", { "EDIT RESPONSE CURVE...", "MIDI LEARN" }, {} },
        { "cutoff", { "EDIT RESPONSE CURVE...", "RESET RESPONSE CURVE", "MIDI LEARN" }, {} },
        { "mod2_pady", { "MIDI LEARN" }, {} },
        { "", {}, {} },
        { "no-such-param", {}, {} },
    };
    for (const auto& k : cases)
    {
        const auto items = c.buildKnobMenuItems (k.id);
        EXPECT_EQ (textsOf (items), k.rows) << k.id;
        for (auto& item : items)
        {
            EXPECT_EQ (item.ticked, k.ticked.contains (item.text)) << k.id << " " << item.text;
            EXPECT_TRUE (item.enabled);
            EXPECT_TRUE (item.group.isEmpty());
        }
    }

    // A learned controller names itself and can be forgotten.
    c.armMidiLearn ("cutoff", nullptr, false);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 10), 0);
    p.captureLearnedControllers (midi);
    p.midiLearnTick (juce::Time::getMillisecondCounter());
    EXPECT_EQ (textsOf (c.buildKnobMenuItems ("cutoff")),
               juce::StringArray ({ "EDIT RESPONSE CURVE...", "RESET RESPONSE CURVE", "MIDI LEARN (CC 7)", "FORGET CC 7" }));
    c.handleKnobMenuResult ("cutoff", 3, nullptr);
    EXPECT_EQ (p.ccOfMidiLearnParam ("cutoff"), -1);
    EXPECT_EQ (textsOf (c.buildMidiMenuItems ("cutoff")), juce::StringArray ({ "MIDI LEARN" }));
    // Forgetting what is not bound changes nothing; out-of-range rows do nothing.
    const auto before = parameterValues (p);
    const int steps = undoCount (p);
    c.handleKnobMenuResult ("cutoff", 3, nullptr);
    c.handleKnobMenuResult ("cutoff", 9, nullptr);
    c.handleKnobMenuResult ("cutoff", -1, nullptr);
    c.handleKnobMenuResult ("no-such-param", 0, nullptr);
    EXPECT_EQ (parameterValues (p), before);
    EXPECT_EQ (undoCount (p), steps);
    EXPECT_TRUE (c.midiLearnView.midiArmedId.isEmpty());
}

TEST (KnobMenu, LabelsHelpSuffixAndKnobLookup)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;

    EXPECT_EQ (c.midiParamLabel ("mod3_pady"), "MOD 3 PAD Y");
    EXPECT_EQ (c.midiParamLabel ("mod12_padx"), "MOD 12 PAD X");
    EXPECT_EQ (c.midiParamLabel ("no_such_id"), "NO_SUCH_ID");
    // A parameter that is no modulation target: its name under its family.
    auto* amp = p.parameters.getParameter ("aenvtimex");
    ASSERT_NE (amp, nullptr);
    const auto name = amp->getName (64).toUpperCase().trim();
    EXPECT_EQ (c.midiParamLabel ("aenvtimex"), name.startsWith ("AMP") ? name : "AMP " + name);

    // CC 0 is a controller too; an untagged child takes its knob's tag.
    auto& knob = c.filterPanels[0].cutoff.knob;
    juce::Component child;
    knob.addChildComponent (child);
    EXPECT_EQ (c.midiCcHelpSuffix (child), "");
    c.armMidiLearn ("cutoff", nullptr, false);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 0, 10), 0);
    p.captureLearnedControllers (midi);
    p.midiLearnTick (juce::Time::getMillisecondCounter());
    EXPECT_EQ (c.midiCcHelpSuffix (knob), " MIDI: CC 0.");
    EXPECT_EQ (c.midiCcHelpSuffix (child), " MIDI: CC 0.");
    EXPECT_EQ (c.midiCcHelpSuffix (c), "");
    knob.removeChildComponent (&child);
    p.clearAllMidiLearn();

    // FILTER 2's knobs are hidden while FILTER 1 shows: the tagged-slider
    // search never returns them, the knob lookup falls back to them.
    auto& hidden = c.filterPanels[1].cutoff.knob;
    ASSERT_EQ (midiParamOf (hidden), "f2_cutoff");
    ASSERT_FALSE (hidden.isShowing() && hidden.isVisible() && hidden.getParentComponent()->isVisible());
    EXPECT_EQ (FenkEditorContent::findTaggedSlider (c, "f2_cutoff"), nullptr);
    EXPECT_EQ (c.findMidiKnob ("f2_cutoff"), &hidden);
    EXPECT_EQ (FenkEditorContent::findTaggedSlider (c, ""), nullptr);
    // A shown knob is found unless its branch is skipped.
    ASSERT_TRUE (c.isParentOf (&knob));
    if (knob.isVisible())
    {
        EXPECT_EQ (FenkEditorContent::findTaggedSlider (c, "cutoff"), &knob);
        EXPECT_EQ (FenkEditorContent::findTaggedSlider (c, "cutoff", &knob), nullptr);
    }
}

//==============================================================================
// MIDI learn through the real menu

TEST (KnobMenu, PlayShiftMenuArmsLearnsFlashesAndForgets)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    KnobMenuTest t;
    auto& c = t.c();
    auto& knob = c.playKnobs[FenkEditorContent::playKnobShift].knob;
    ASSERT_EQ (midiParamOf (knob), "play_shift");

    auto* menu = t.rightClick (knob);
    ASSERT_NE (menu, nullptr);
    const auto rows = t.rowsOf (*menu);
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_EQ (t.textsOf (*menu), juce::StringArray ({ "MODE: SEMITONES", "MODE: SCALE DEGREES", "MIDI LEARN" }));
    EXPECT_TRUE (rows[0].ticked);
    EXPECT_FALSE (rows[1].ticked);
    ASSERT_TRUE (t.choose (*menu, "MIDI LEARN"));
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return c.midiLearnView.midiArmedId == "play_shift"; }, 10000));

    // Armed: the knob pulses. (Where the focus goes is checked without a
    // message loop in between, in the floating-window test: other test
    // programs' windows may take the X focus at any time.)
    EXPECT_EQ (t.p().getMidiLearnArmedId(), "play_shift");
    EXPECT_EQ (c.midiArmOverlay.getArmedTarget(), &knob);
    EXPECT_TRUE (c.midiArmOverlay.isTicking());
    EXPECT_EQ (c.midiArmOverlay.tickIntervalMs(), 33);

    // A controller: the pulse stops and the knob flashes once. The refresh
    // the content's tick would make runs here, so the flash is read before
    // the overlay's 16 ms fade ticks (a slow machine's late timer catches up
    // several of them in one message-loop turn).
    t.sendController (21);
    c.refreshHeader();
    EXPECT_TRUE (c.midiLearnView.midiArmedId.isEmpty());
    EXPECT_EQ (c.midiArmOverlay.getArmedTarget(), nullptr);
    EXPECT_EQ (c.midiArmOverlay.getFlashTarget(), &knob);
    EXPECT_GT (c.midiArmOverlay.getFlashLevel(), 0.5f);
    EXPECT_EQ (t.p().ccOfMidiLearnParam ("play_shift"), 21);
    EXPECT_TRUE (fenkuitest::pumpUntil ([&] { return ! c.midiArmOverlay.isTicking(); }, 10000));
    EXPECT_FLOAT_EQ (c.midiArmOverlay.getFlashLevel(), 0.0f);

    // Learned: the menu names the controller; arming again and forgetting
    // while armed ends the pulse and the binding.
    menu = t.rightClick (knob);
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (t.textsOf (*menu),
               juce::StringArray ({ "MODE: SEMITONES", "MODE: SCALE DEGREES", "MIDI LEARN (CC 21)", "FORGET CC 21" }));
    ASSERT_TRUE (t.choose (*menu, "MIDI LEARN (CC 21)"));
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return c.midiLearnView.midiArmedId == "play_shift"; }, 10000));
    menu = t.rightClick (knob);
    ASSERT_NE (menu, nullptr);
    ASSERT_TRUE (t.choose (*menu, "FORGET CC 21"));
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return c.midiLearnView.midiArmedId.isEmpty(); }, 10000));
    EXPECT_TRUE (t.p().getMidiLearnArmedId().isEmpty());
    EXPECT_EQ (c.midiArmOverlay.getArmedTarget(), nullptr);
    EXPECT_EQ (t.p().ccOfMidiLearnParam ("play_shift"), -1);
    EXPECT_FALSE (c.midiLearnView.midiArmMouseAdded);

    // A dismissed menu does nothing; an untagged knob opens none.
    menu = t.rightClick (knob);
    ASSERT_NE (menu, nullptr);
    menu->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (fenkuitest::pumpUntil ([] { return openMenuWindow() == nullptr; }, 10000));
    fenkuitest::pumpFor (30);
    EXPECT_TRUE (c.midiLearnView.midiArmedId.isEmpty());
    FenkKnob untagged;
    c.addAndMakeVisible (untagged);
    untagged.setBounds (0, 0, 40, 40);
    fenkSetMidiParam (untagged, "not-learnable");
    c.showKnobMidiMenu (untagged, "not-learnable");
    c.showKnobMidiMenu (untagged, "");
    fenkuitest::pumpFor (60);
    EXPECT_EQ (openMenuWindow(), nullptr);
    c.removeChildComponent (&untagged);
}

TEST (KnobMenu, TimeoutEscapeAndRightClicksEndTheArm)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    KnobMenuTest t;
    auto& c = t.c();
    auto& p = t.p();
    auto& knob = c.filterPanels[0].cutoff.knob;

    // The processor's 15 s timeout: the pulse stops without a flash.
    c.armMidiLearn ("cutoff", &knob, true);
    ASSERT_EQ (c.midiArmOverlay.getArmedTarget(), &knob);
    p.midiLearnTick (juce::Time::getMillisecondCounter() + 14000);
    c.refreshHeader();
    EXPECT_EQ (c.midiLearnView.midiArmedId, "cutoff");
    p.midiLearnTick (juce::Time::getMillisecondCounter() + 15100);
    c.refreshHeader();
    EXPECT_TRUE (c.midiLearnView.midiArmedId.isEmpty());
    EXPECT_EQ (c.midiArmOverlay.getArmedTarget(), nullptr);
    EXPECT_EQ (c.midiArmOverlay.getFlashTarget(), nullptr);
    EXPECT_FLOAT_EQ (c.midiArmOverlay.getFlashLevel(), 0.0f);
    EXPECT_FALSE (c.midiLearnView.midiArmMouseAdded);

    // Escape cancels; Shift+Escape does not; Escape with nothing armed is
    // left to whatever else handles it.
    c.armMidiLearn ("cutoff", &knob, true);
    EXPECT_FALSE (c.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (c.midiLearnView.midiArmedId, "cutoff");
    EXPECT_TRUE (c.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (c.midiLearnView.midiArmedId.isEmpty());
    EXPECT_TRUE (p.getMidiLearnArmedId().isEmpty());
    EXPECT_FALSE (c.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));

    // A right press on the editor's own window cancels, as on any window.
    c.armMidiLearn ("cutoff", &knob, true);
    auto* peer = t.f.editor->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto at = peer->globalToLocal (c.localPointToGlobal (juce::Point<float> (450.0f, 30.0f)));
    const auto now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::rightButtonModifier,
                            0.0f, 0.0f, now);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), 0.0f, 0.0f, now + 30);
    fenkuitest::pumpFor (30);
    EXPECT_TRUE (c.midiLearnView.midiArmedId.isEmpty());
    EXPECT_TRUE (p.getMidiLearnArmedId().isEmpty());
}

TEST (KnobMenu, ArmingFromAFloatingWindowMarksTheEditorKnobAndKeepsTheFocus)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    KnobMenuTest t;
    auto& c = t.c();

    // A floating window's content: a knob host with a window knob for
    // "cutoff" and a field that holds the keyboard focus.
    struct Window : juce::Component, FenkWindowKnobHost
    {
        FenkWindowKnob knob;
        juce::TextEditor field;
    } window;
    window.addAndMakeVisible (window.knob);
    window.addAndMakeVisible (window.field);
    window.knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    window.knob.setBounds (10, 10, 60, 60);
    window.field.setBounds (80, 10, 100, 24);
    fenkSetMidiParam (window.knob, "cutoff");
    window.onKnobMidiMenu = [&c] (juce::Component& k, const juce::String& id) { c.showKnobMidiMenu (k, id); };
    window.setBounds (300, 300, 200, 100);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return window.isShowing(); }));
    // The X focus moves asynchronously (and other test programs' windows may
    // hold it for a moment): ask until the field has it.
    auto focusField = [&] {
        return fenkuitest::pumpUntil ([&] {
            window.field.grabKeyboardFocus();
            return window.field.hasKeyboardFocus (false);
        }, 10000);
    };
    ASSERT_TRUE (focusField());

    auto* menu = t.rightClick (window.knob);
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (t.textsOf (*menu), juce::StringArray ({ "EDIT RESPONSE CURVE...", "MIDI LEARN" }));
    ASSERT_TRUE (t.choose (*menu, "MIDI LEARN"));
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return c.midiLearnView.midiArmedId == "cutoff"; }, 10000));
    EXPECT_EQ (c.midiArmOverlay.getArmedTarget(), &c.filterPanels[0].cutoff.knob);
    EXPECT_FALSE (c.hasKeyboardFocus (true));
    // The menu's own window took the focus while it was open; the choice
    // itself (MIDI LEARN, row 1) leaves the focus where it is.
    ASSERT_TRUE (focusField());
    c.handleKnobMenuResult ("cutoff", 1, &window.knob);
    EXPECT_EQ (c.midiLearnView.midiArmedId, "cutoff");
    EXPECT_TRUE (window.field.hasKeyboardFocus (false));
    EXPECT_FALSE (c.hasKeyboardFocus (true));
    // The same choice on the content's own knob takes the focus for Escape.
    c.handleKnobMenuResult ("cutoff", 1, &c.filterPanels[0].cutoff.knob);
    EXPECT_TRUE (fenkuitest::pumpUntil ([&] { return c.hasKeyboardFocus (true); }, 10000));
    c.cancelMidiLearnArm();
    window.removeFromDesktop();
}

//==============================================================================
// Range switches

TEST (KnobMenu, EnvelopeTimeRangeFromTheMenuRetextsTheKnobs)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    KnobMenuTest t;
    auto& c = t.c();
    auto& p = t.p();
    auto& attack = c.ampKnobs[0].knob;
    ASSERT_EQ (midiParamOf (attack), "aattack");
    auto* param = p.parameters.getParameter ("aattack");
    param->setValueNotifyingHost (param->convertTo0to1 (15.0f));
    EXPECT_EQ (attack.getTextFromValue (15.0), "15.0 s");

    auto* menu = t.rightClick (attack);
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (t.textsOf (*menu),
               juce::StringArray ({ "TIME: x1", "TIME: x10 (UP TO 300 s)", "EDIT RESPONSE CURVE...", "MIDI LEARN" }));
    ASSERT_TRUE (t.choose (*menu, "TIME: x10 (UP TO 300 s)"));
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return p.timeMultiplierOf ("aenvtimex") == 10; }, 10000));
    EXPECT_EQ (p.undoManager.getUndoDescription(), "ENV TIME x10");
    EXPECT_EQ (boxText (attack), "150s x10");

    struct Case
    {
        double seconds;
        const char* text;
    };
    for (const auto& k : { Case { 15.0, "150s x10" }, Case { 0.05, "500ms x10" }, Case { 9.5, "95.0s x10" },
                           Case { 10.0, "100s x10" } })
        EXPECT_EQ (attack.getTextFromValue (k.seconds), k.text) << k.seconds;
    // Typed times are effective ones.
    EXPECT_NEAR (attack.getValueFromText ("150 s"), 15.0, 1e-4);
    EXPECT_NEAR (attack.getValueFromText ("500 ms"), 0.05, 1e-5);
    // The other envelopes keep their own switch.
    EXPECT_EQ (c.filterPanels[0].env[0].knob.getTextFromValue (15.0), "15.0 s");
    EXPECT_EQ (c.modSlots[4].envKnobs[4].getTextFromValue (1.5), "1.50 s");

    // The same choice again records nothing; undo re-texts on the next tick.
    const int steps = undoCount (p);
    c.handleKnobMenuResult ("aattack", 1, &attack);
    EXPECT_EQ (undoCount (p), steps);
    c.undoOrRedo (false);
    EXPECT_EQ (p.timeMultiplierOf ("aenvtimex"), 1);
    c.pollTimeX10Switches();
    EXPECT_EQ (boxText (attack), "15.0 s");
    EXPECT_NEAR (attack.getValueFromText ("150 s"), 150.0, 1e-3);

    // A MOD slot's switch re-texts its four time knobs.
    setNormalised (p, "lfo5_timex", 1.0f);
    c.pollTimeX10Switches();
    auto& modRelease = c.modSlots[4].envKnobs[4];
    EXPECT_EQ (boxText (modRelease), modRelease.getTextFromValue (modRelease.getValue()));
    EXPECT_TRUE (boxText (modRelease).endsWith (" x10"));
}

TEST (KnobMenu, ShiftModeGainPositionAndProcScaleSwitches)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    auto& shift = c.playKnobs[FenkEditorContent::playKnobShift].knob;
    auto& transpose = c.playKnobs[FenkEditorContent::playKnobTranspose].knob;

    struct Texts
    {
        double value;
        const char* shiftSemis;
        const char* shiftDegrees;
        const char* transposeSemis;
        const char* transposeDegrees;
    };
    const Texts texts[] = { { 3.0, "3", "+3 DEG", "+3", "+3 DEG" },
                            { -2.0, "-2", "-2 DEG", "-2", "-2 DEG" },
                            { 0.0, "0", "0 DEG", "0", "0 DEG" } };
    for (const auto& k : texts)
    {
        EXPECT_EQ (shift.getTextFromValue (k.value), k.shiftSemis);
        EXPECT_EQ (transpose.getTextFromValue (k.value), k.transposeSemis);
    }
    c.handleKnobMenuResult ("play_shift", 1, &shift);   // MODE: SCALE DEGREES
    EXPECT_EQ (p.undoManager.getUndoDescription(), "PLAY SHIFT MODE");
    EXPECT_TRUE (c.playShiftModeIsDegrees());
    EXPECT_EQ (c.knobTextState.shiftModeMirror, 1);
    for (const auto& k : texts)
    {
        EXPECT_EQ (shift.getTextFromValue (k.value), k.shiftDegrees);
        EXPECT_EQ (transpose.getTextFromValue (k.value), k.transposeDegrees);
    }
    // The same mode again still records a "PLAY SHIFT MODE" step.
    int steps = undoCount (p);
    c.setPlayShiftMode (true);
    EXPECT_EQ (undoCount (p), steps + 1);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "PLAY SHIFT MODE");
    c.handleKnobMenuResult ("play_transpose", 0, &transpose);
    EXPECT_FALSE (c.playShiftModeIsDegrees());
    EXPECT_EQ (transpose.getTextFromValue (3.0), "+3");

    // Gain position: the position already set records no step.
    steps = undoCount (p);
    c.handleKnobMenuResult ("gain", 0, nullptr);
    EXPECT_EQ (undoCount (p), steps);
    c.handleKnobMenuResult ("gain", 1, nullptr);
    EXPECT_GT (p.parameters.getRawParameterValue ("gainpos")->load(), 0.5f);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "GAIN AFTER POST LIMIT");
    c.undoOrRedo (false);
    EXPECT_LT (p.parameters.getRawParameterValue ("gainpos")->load(), 0.5f);

    // PROC SCALE range of a SCALE processor: the switch flips each time.
    p.modEngine.slots[11].proc[1] = 9;
    c.handleKnobMenuResult ("lfo12_p2amt", 0, nullptr);
    EXPECT_TRUE (p.isProcAmountX10 (12, 1));
    EXPECT_EQ (p.undoManager.getUndoDescription(), "PROC SCALE x10");
    EXPECT_EQ (c.knobTextState.procX10Mirror, 1 << 23);
    c.handleKnobMenuResult ("lfo12_p2amt", 0, nullptr);
    EXPECT_FALSE (p.isProcAmountX10 (12, 1));
    EXPECT_EQ (p.undoManager.getUndoDescription(), "PROC SCALE x2");
}

//==============================================================================
// Response curves

TEST (KnobMenu, CurveMarksAndTextsFollowTheBank)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    auto& attack = c.ampKnobs[0].knob;
    auto& cutoff = c.filterPanels[0].cutoff.knob;
    auto* param = p.parameters.getParameter ("aattack");
    const auto& range = param->getNormalisableRange();
    const double quarter = range.convertFrom0to1 (0.25f);
    const auto plain = attack.getTextFromValue (quarter);

    c.pollCurveUi();
    EXPECT_FALSE (attack.getProperties().contains ("respCurve"));
    ASSERT_TRUE (p.setParamCurve ("aattack", tent, 0));
    p.writeParamCurvesTree (p.parameters.state, &p.undoManager);
    c.pollCurveUi();
    EXPECT_TRUE ((bool) attack.getProperties()["respCurve"]);
    EXPECT_FALSE (cutoff.getProperties().contains ("respCurve"));

    // The knob at 0.25 shows the value at 0.5; typing it gives 0.25 (of the
    // two crossings, the one nearer the knob).
    const auto curved = attack.getTextFromValue (quarter);
    EXPECT_EQ (curved, fenkknobtext::formatTimeX10 (range.convertFrom0to1 (0.5f), 1.0f));
    EXPECT_NE (curved, plain);
    param->setValueNotifyingHost (0.2f);
    EXPECT_NEAR (range.convertTo0to1 ((float) attack.getValueFromText (curved)), 0.25f, 0.01f);
    param->setValueNotifyingHost (0.8f);
    EXPECT_NEAR (range.convertTo0to1 ((float) attack.getValueFromText (curved)), 0.75f, 0.01f);
    EXPECT_EQ (c.curveHelpSuffix (attack),
               " RESPONSE CURVE: custom (your curve reshapes the knob position; right-click > EDIT or RESET RESPONSE "
               "CURVE).");
    EXPECT_EQ (c.curveHelpSuffix (cutoff), "");

    // A change of the MOD THROUGH CURVE flag alone re-texts the knob.
    param->setValueNotifyingHost (0.25f);
    c.pollCurveUi();
    const auto generation = c.knobTextState.seenCurveGeneration;
    ASSERT_TRUE (p.setParamCurve ("aattack", tent, 1));
    c.pollCurveUi();
    EXPECT_NE (c.knobTextState.seenCurveGeneration, generation);
    EXPECT_EQ (c.knobTextState.curveSnapshot["aattack"], tent + "|T");

    // Reset: one named step; the mark goes on the next tick; undo brings both back.
    c.handleKnobMenuResult ("aattack", 3, &attack);   // RESET RESPONSE CURVE
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Reset response curve aattack");
    EXPECT_TRUE (p.curveBank.getCurveText ("aattack").isEmpty());
    EXPECT_TRUE ((bool) attack.getProperties()["respCurve"]);
    c.pollCurveUi();
    EXPECT_FALSE (attack.getProperties().contains ("respCurve"));
    EXPECT_EQ (attack.getTextFromValue (quarter), plain);
    c.undoOrRedo (false);
    c.pollCurveUi();
    EXPECT_FALSE (p.curveBank.getCurveText ("aattack").isEmpty());
    EXPECT_TRUE ((bool) attack.getProperties()["respCurve"]);
    // Resetting what has no curve records nothing.
    const int steps = undoCount (p);
    c.resetResponseCurve ("cutoff");
    EXPECT_EQ (undoCount (p), steps);
}

TEST (KnobMenu, ResponseEditorCommitsRevertsAndRetargets)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    KnobMenuTest t;
    auto& c = t.c();
    auto& p = t.p();
    ASSERT_TRUE (p.setParamCurve ("aattack", tent, 0));
    p.writeParamCurvesTree (p.parameters.state, &p.undoManager);
    p.undoManager.beginNewTransaction();

    // EDIT RESPONSE CURVE... from the knob's menu.
    auto& attack = c.ampKnobs[0].knob;
    auto* menu = t.rightClick (attack);
    ASSERT_NE (menu, nullptr);
    ASSERT_TRUE (t.choose (*menu, "EDIT RESPONSE CURVE..."));
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return c.isResponseEditorShowing(); }, 10000));
    auto& window = *c.responseEditorWindow;
    auto& editor = window.content;
    EXPECT_EQ (window.getWidth(), 760);
    EXPECT_EQ (window.getHeight(), 476);
    EXPECT_TRUE (editor.responseMode);
    EXPECT_EQ (editor.title, "RESPONSE CURVE: " + c.midiParamLabel ("aattack"));
    EXPECT_TRUE (editor.modThroughButton.isEnabled());
    EXPECT_FALSE (editor.modThroughButton.getToggleState());

    // OK with the curve and flag of the opening: no step.
    const int steps = undoCount (p);
    editor.applyAndClose();
    EXPECT_EQ (undoCount (p), steps);
    EXPECT_EQ (p.curveBank.getCurveText ("aattack"), tent);
    EXPECT_FALSE (c.isResponseEditorShowing());

    // OK with the flag turned on: one step.
    c.openResponseEditor ("aattack");
    ASSERT_TRUE (c.isResponseEditorShowing());
    editor.modThroughButton.triggerClick();
    fenkuitest::pumpFor (20);
    ASSERT_TRUE (editor.modThroughButton.getToggleState());
    editor.applyAndClose();
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Response curve aattack");
    EXPECT_TRUE (p.curveBank.modThroughCurveOf ("aattack"));

    // A live edit then CANCEL: the opening curve and flag, no step.
    c.openResponseEditor ("aattack");
    ASSERT_TRUE (editor.modThroughButton.getToggleState());
    editor.onLiveText ("");
    EXPECT_TRUE (p.curveBank.getCurveText ("aattack").isEmpty());
    editor.commitAndClose();
    EXPECT_EQ (p.curveBank.getCurveText ("aattack"), tent);
    EXPECT_TRUE (p.curveBank.modThroughCurveOf ("aattack"));
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Response curve aattack");
    EXPECT_EQ (undoCount (p), steps + 1);

    // Opening for B while A has a pending edit reverts A and leaves B alone.
    c.openResponseEditor ("aattack");
    editor.onLiveText ("");
    c.openResponseEditor ("cutoff");
    EXPECT_EQ (p.curveBank.getCurveText ("aattack"), tent);
    EXPECT_TRUE (p.curveBank.getCurveText ("cutoff").isEmpty());
    EXPECT_EQ (editor.title, "RESPONSE CURVE: " + c.midiParamLabel ("cutoff"));
    // The readout above the top shows the maximum's text; the probe the knob.
    auto* cutoffParam = dynamic_cast<juce::RangedAudioParameter*> (p.parameters.getParameter ("cutoff"));
    EXPECT_EQ (editor.getValueText (1.5f), editor.getValueText (1.0f));
    cutoffParam->setValueNotifyingHost (0.3f);
    EXPECT_FLOAT_EQ (editor.getSourceValue(), 0.3f);
    editor.commitAndClose();
    EXPECT_TRUE (fenkuitest::pumpUntil ([&] { return ! c.isResponseEditorShowing(); }));

    // MOD THROUGH CURVE is offered only where modulation can move the knob.
    juce::StringArray notAvailable { "pitch", "gain", "pan", "pan_b" };
    for (auto* q : p.getParameters())
        if (auto* curve = dynamic_cast<fenkcurve::Param*> (q))
            if (modTargetIndexOf (curve->getParameterID()) < 0)
            {
                notAvailable.add (curve->getParameterID());
                break;
            }
    ASSERT_EQ (notAvailable.size(), 5);
    for (const auto& id : notAvailable)
    {
        c.openResponseEditor (id);
        ASSERT_TRUE (c.isResponseEditorShowing()) << id;
        EXPECT_FALSE (editor.modThroughButton.isEnabled()) << id;
        EXPECT_EQ (editor.modThroughButton.getTooltip(),
                   "MOD THROUGH CURVE is not available for this knob: its modulation is always added on top of the "
                   "curved value.")
            << id;
        editor.commitAndClose();
    }
    // A parameter without a curve kind opens nothing.
    c.openResponseEditor ("engmode");
    EXPECT_FALSE (c.isResponseEditorShowing());
}
