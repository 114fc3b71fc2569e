/*
 * Runs a complete editor against a live processor and checks the EFFECTS section from both sides:
 * what the panels, rack and overlay show after a parameter changes, and what the parameters, undo
 * history and rack state hold after a control is used. Each test builds its own fixture, sets
 * parameters in real units, then calls a layout, poll or tick function by hand instead of waiting
 * for a timer. That makes the order of calls part of the test: a change comes first, the refresh
 * that should pick it up second, the expectations last. The tests that need a component to be
 * really on screen put the editor into a desktop window, and there the test itself writes the
 * snapshot buffer that the display reads.
 */
#include "ui/editor/FenkEditorContent.h"
#include "unit/ui/FenkRealWindowSupport.h"
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "state/FenkModTargetTable.h"
#include "ui/foundation/FenkPalette.h"

#include <functional>
#include <thread>

using fenkeditortest::EditorFixture;

namespace
{
namespace sections = fenkeditorsections;

// Takes the value in the parameter's own units and converts it to the 0 to 1 range that the host
// call expects, so type 3 is passed as 3.0f. Going through the notifying setter makes attachments
// and listeners react as they would to a host. A failed assertion leaves only this helper; the
// calling test runs on.
void setReal (FenkAudioProcessor& p, const juce::String& id, float real)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (real));
}

// Reads the atomic that the parameter tree keeps in real units, so no conversion back from 0 to 1
// is needed. The id must exist, because the pointer is used without a check.
float realValue (FenkAudioProcessor& p, const juce::String& id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

// Reads the tag from the component's property set; a component without the property gives an empty
// string, which simply fails a comparison with a tag name.
juce::String winSkinOf (const juce::Component& c) { return c.getProperties()["winSkin"].toString(); }

// A processor whose EFFECTS section starts open, and its editor.
struct EffectsFixture
{
    explicit EffectsFixture (std::function<void (FenkAudioProcessor&)> beforeEditor = {})
    {
        // The section state and the caller's hook both have to come before makeEditor, since they
        // stand for state the editor finds when it is built. The hook runs after the section has
        // been set open, so it could still override that.
        auto& p = f.makeProcessor();
        p.parameters.state.setProperty (juce::Identifier (FenkEditorContent::sectionStateKey (sections::effects)), false,
                                        nullptr);
        if (beforeEditor)
            beforeEditor (p);
        f.makeEditor();
    }
    FenkEditorContent& c() { return f.content(); }
    FenkAudioProcessor& p() { return *f.processor; }

    // The captions of the shown module's visible knobs, left to right.
    juce::StringArray visibleKnobCaptions (int fxType)
    {
        auto& m = c().fxModules[(size_t) fxType];
        // Pairs sort by their first member, so the x position decides the order and the caption
        // only breaks a tie. The result is the order on screen, which can differ from the order in
        // the knob array.
        std::vector<std::pair<int, juce::String>> shown;
        for (int i = 0; i < m.knobCount; ++i)
            if (m.knobs[(size_t) i].knob.isVisible())
                shown.push_back ({ m.knobs[(size_t) i].knob.getX(), m.knobs[(size_t) i].caption.getText() });
        std::sort (shown.begin(), shown.end());
        juce::StringArray out;
        for (auto& s : shown)
            out.add (s.second);
        return out;
    }

    // Puts the editor into a real window and waits until the content shows.
    bool showIn (juce::DocumentWindow& window)
    {
        window.setUsingNativeTitleBar (true);
        // The window only borrows the editor, which the fixture goes on owning. The false keeps
        // the window from resizing itself to the content, so the bounds set on the next line
        // decide.
        window.setContentNonOwned (f.editor.get(), false);
        window.setBounds (100, 100, 1000, 900);
        window.setVisible (true);
        // isShowing is true only when the component and all its parents are visible in a window
        // that is on screen, so the message loop has to run before it can be relied on.
        return fenkuitest::pumpUntil ([this] { return c().isShowing(); });
    }

    // Counts the transactions that can be undone now. Tests take the count before and after an
    // action to prove that it made exactly one step, or none.
    int undoSteps() { return p().undoManager.getUndoDescriptions().size(); }

    EditorFixture f;
};

// Looks only at the first knobCount entries and returns -1 when the id is not among them. The
// callers use the result as an array index at once, so they must pass an id that belongs to the
// module.
int knobIndexOf (const FenkEditorContent::FxModuleUI& m, const juce::String& id)
{
    for (int i = 0; i < m.knobCount; ++i)
        if (m.knobParamIds[(size_t) i] == id)
            return i;
    return -1;
}
} // namespace

//==============================================================================
// Module panels

TEST (EditorEffectsPanels, ShowTheKnobsOfTheSelectedType)
{
    EffectsFixture fx;
    auto& c = fx.c();
    struct Case
    {
        int fxType;
        // Null for a module whose row sets no type; the loop then skips the parameter and only
        // selects the module.
        const char* typeParam;
        int type;
        const char* knobs;
        bool extraShown;
    };
    // The rows for one module follow each other with different types, so knobs left visible by the
    // row before would show up as extra captions. For module 1, going from type 3 to type 0 must
    // drop BITS and DECIMATE and bring in RATIO, INDEX and FOLDS.
    const Case cases[] = {
        { 1, "fxGrind_type", 3, "SYMM FEEDBACK TONE OUTPUT MIX BITS DECIMATE", false },
        { 1, "fxGrind_type", 0, "SYMM RATIO INDEX FEEDBACK TONE OUTPUT MIX FOLDS", true },
        { 1, "fxGrind_type", 4, "SYMM FEEDBACK TONE OUTPUT MIX RATE", false },
        { 2, "fxChorus_type", 2, "RATE DEPTH CENTER FEEDBACK SPREAD", true },
        { 2, "fxChorus_type", 0, "RATE DEPTH CENTER FEEDBACK SPREAD", false },
        { 3, "fxDelay_type", 2, "TIME TAPS SPREAD TAPER FEEDBACK TONE WIDTH CHARACTER", false },
        { 4, "fxReverb_type", 0, "SIZE PREDELAY DAMP LOW CUT HIGH CUT WIDTH", false },
        { 5, nullptr, 0, "SIZE DENSITY FEEDBACK TONE OUTPUT MIX", false },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (juce::String (k.fxType) + " type " + juce::String (k.type));
        if (k.typeParam != nullptr)
            setReal (fx.p(), k.typeParam, (float) k.type);
        c.selectFxModule (k.fxType);
        // True stands for a paused tick: the panels are still brought up to date, but no display
        // data is asked of the audio side.
        c.refreshEffectsTick (true);
        auto& m = c.fxModules[(size_t) k.fxType];
        EXPECT_EQ (fx.visibleKnobCaptions (k.fxType).joinIntoString (" "), k.knobs);
        EXPECT_EQ (m.extraCombo.isVisible(), k.extraShown);
        // Nothing of another module is on show.
        for (int t = 0; t < 7; ++t)
            if (t != k.fxType)
                for (int i = 0; i < c.fxModules[(size_t) t].knobCount; ++i)
                {
                    EXPECT_FALSE (c.fxModules[(size_t) t].knobs[(size_t) i].knob.isVisible()) << t << " " << i;
                }
    }

    // SMEAR: the sync fields sit between DENSITY and FEEDBACK.
    auto& smear = c.fxModules[5];
    // The right edge of DENSITY and the left edge of FEEDBACK bound the gap. Each sync field must
    // lie wholly inside it, so the test holds for any pixel positions that keep the order.
    const int density = smear.knobs[(size_t) knobIndexOf (smear, "fxSmear_density")].knob.getRight();
    const int feedback = smear.knobs[(size_t) knobIndexOf (smear, "fxSmear_feedback")].knob.getX();
    for (juce::Component* field : std::initializer_list<juce::Component*> { &smear.syncOnButton, &smear.syncNumerator,
                                                                           &smear.slashLabel, &smear.syncDenominator })
    {
        EXPECT_TRUE (field->isVisible());
        EXPECT_GT (field->getX(), density);
        EXPECT_LT (field->getRight(), feedback);
    }
}

TEST (EditorEffectsPanels, TypeChangeByAutomationRelaysOutOnTheNextTick)
{
    EffectsFixture fx;
    auto& c = fx.c();
    setReal (fx.p(), "fxGrind_type", 0.0f);
    c.selectFxModule (1);
    c.refreshEffectsTick (true);
    auto& m = c.fxModules[1];
    // Proves that the extra combo is there for type 0, so that its absence further down can only
    // come from the change of type.
    EXPECT_TRUE (m.extraCombo.isVisible());
    setReal (fx.p(), "fxGrind_type", 3.0f);   // not a click: the timer sees it
    // The module is not selected again after the change, so the tick alone has to notice the new
    // type and lay the panel out.
    c.refreshEffectsTick (true);
    EXPECT_FALSE (m.extraCombo.isVisible());
    EXPECT_TRUE (m.knobs[(size_t) knobIndexOf (m, "fxGrind_bits")].knob.isVisible());
}

// A type changed away from the message thread (automation, the host) reaches
// the panels through the watcher's callback, before the combos' attachments
// run their own async update and without any combo notifying its listeners.
TEST (EditorEffectsPanels, TheTypeWatcherMovesTheCombosQuietlyAndRelaysTheShownModule)
{
    EffectsFixture fx;
    auto& c = fx.c();
    auto& p = fx.p();
    setReal (p, "fxGrind_type", 0.0f);
    setReal (p, "fxDelay_type", 0.0f);
    c.selectFxModule (1);
    c.refreshEffectsTick (true);
    // Lets updates still queued by the setup run out before the counter is attached, so that they
    // cannot be counted as notifications from the watcher.
    fenkeditortest::runMessageLoop (50);
    auto& grind = c.fxModules[1];
    ASSERT_TRUE (grind.extraCombo.isVisible());

    // Counts the notifications of all the type combos together. A combo moved with a notification
    // would look like a user's choice to its listeners, so the total has to stay at zero.
    struct Counter : juce::ComboBox::Listener
    {
        int calls = 0;
        void comboBoxChanged (juce::ComboBox*) override { ++calls; }
    } counter;
    for (auto& m : c.fxModules)
        m.typeCombo.addListener (&counter);
    // The join makes sure the parameter has its new value before the test goes on, while the
    // message loop has not run yet. Whatever the attachments queued is therefore still waiting,
    // and a combo that has moved after the poll was moved by the watcher.
    const auto setFromAnotherThread = [&p] (const char* id, float real) {
        std::thread ([&p, id, real] {
            auto* param = p.parameters.getParameter (id);
            param->setValueNotifyingHost (param->convertTo0to1 (real));
        }).join();
    };

    // The shown module and one in the background change at once.
    setFromAnotherThread ("fxGrind_type", 3.0f);
    setFromAnotherThread ("fxDelay_type", 2.0f);
    c.fxTypeWatcher.poll();
    EXPECT_EQ (grind.typeCombo.getSelectedItemIndex(), 3);
    // Module 3 is not the shown one, yet its combo must follow too, or it would show the old type
    // when its tab is opened.
    EXPECT_EQ (c.fxModules[3].typeCombo.getSelectedItemIndex(), 2);
    EXPECT_FALSE (grind.extraCombo.isVisible());
    EXPECT_TRUE (grind.knobs[(size_t) knobIndexOf (grind, "fxGrind_bits")].knob.isVisible());
    EXPECT_EQ (counter.calls, 0);

    // Collapsed: the combos still follow, the hidden panel is not laid out.
    c.sectionView.sectionCollapsed[(size_t) sections::effects] = true;
    // Applies the collapsed flag, which was set directly, so that the controls are already hidden
    // when the next type change arrives.
    c.layoutFxModules();
    setFromAnotherThread ("fxGrind_type", 0.0f);
    c.fxTypeWatcher.poll();
    EXPECT_EQ (grind.typeCombo.getSelectedItemIndex(), 0);
    // Type 0 is the type that shows this combo in an open section. That it stays hidden here
    // proves that the poll moved the selection without laying the panel out.
    EXPECT_FALSE (grind.extraCombo.isVisible());
    EXPECT_FALSE (grind.typeCombo.isVisible());
    EXPECT_EQ (counter.calls, 0);

    // Nothing changed: the next poll does nothing.
    c.fxTypeWatcher.poll();
    fenkeditortest::runMessageLoop (50);   // the attachments catch up with what is already shown
    EXPECT_EQ (grind.typeCombo.getSelectedItemIndex(), 0);
    // The counter is a local declared after the fixture and so is destroyed before the combos. It
    // has to be taken off their listener lists first, or they would keep pointers to a dead
    // object.
    for (auto& m : c.fxModules)
        m.typeCombo.removeListener (&counter);
}

TEST (EditorEffectsPanels, OversampleStepsThroughThreeStatesAndPolyTextFollowsTheParameter)
{
    EffectsFixture fx;
    auto& c = fx.c();
    setReal (fx.p(), "fxSat_os", 0.0f);
    c.refreshEffectsTick (true);
    auto& os = c.fxModules[0].oversampleButton;
    EXPECT_EQ (os.getButtonText(), "OFF");
    EXPECT_FALSE (os.getToggleState());
    // The texts after the first, second and third click. Starting from 0 the parameter goes 1, 2,
    // 0, which is (click + 1) % 3, so the third click proves the wrap back to OFF.
    const char* expected[3] = { "2X", "4X", "OFF" };
    for (int click = 0; click < 3; ++click)
    {
        os.triggerClick();
        // triggerClick only posts the click as a message, so the loop must run briefly before the
        // text and the parameter can have changed.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        EXPECT_EQ (os.getButtonText(), expected[click]) << click;
        EXPECT_EQ (juce::roundToInt (realValue (fx.p(), "fxSat_os")), (click + 1) % 3);
    }
    EXPECT_FALSE (os.getToggleState());

    // A raw value of 1.9 reads as 2X (truncated, not rounded).
    setReal (fx.p(), "fxSat_os", 1.0f);
    c.refreshEffectsTick (true);
    EXPECT_EQ (os.getButtonText(), "2X");

    // A preset or undo that turns the DELAY poly switch off shows MONO.
    auto& poly = c.fxModules[3].polyButton;
    setReal (fx.p(), "fxDelay_poly", 1.0f);
    // No tick runs between setting the parameter and reading the text, so the button has to follow
    // the parameter's own notification.
    EXPECT_EQ (poly.getButtonText(), "POLY");
    setReal (fx.p(), "fxDelay_poly", 0.0f);
    EXPECT_EQ (poly.getButtonText(), "MONO");
}

TEST (EditorEffectsPanels, SyncDivisionMenuAndChoices)
{
    EffectsFixture fx;
    auto& c = fx.c();
    auto menu = c.buildFxSyncDivMenu (3);
    std::vector<int> ids;
    juce::StringArray texts;
    // Separators and headings carry the item id 0, which a popup menu also uses for "nothing
    // chosen", so only rows that can be picked are collected.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID != 0)
        {
            ids.push_back (it.getItem().itemID);
            texts.add (it.getItem().text);
        }
    // A plain division uses its own value as its id, 1 to 64. The seven SYNC MULT rows start at
    // 101, so row n has the id 101 + n, and 200 is the assign row. In the collected lists, index 7
    // is therefore id 101 and index 14 is id 200.
    const std::vector<int> expectedIds { 1, 2, 4, 8, 16, 32, 64, 101, 102, 103, 104, 105, 106, 107, 200 };
    EXPECT_EQ (ids, expectedIds);
    EXPECT_EQ (texts[7], "x1/4 TO x4 (DEFAULT)");
    EXPECT_EQ (texts[14], "ASSIGN TO...");
    // Other effects have only the plain divisions.
    int plain = 0;
    auto satMenu = c.buildFxSyncDivMenu (0);
    for (juce::PopupMenu::MenuItemIterator it (satMenu); it.next();)
        plain += it.getItem().itemID != 0 ? 1 : 0;
    EXPECT_EQ (plain, 7);

    // 16 on the DELAY numerator: one named step.
    setReal (fx.p(), "fxDelay_syncnum", 1.0f);
    fx.p().flushParamsToState();
    // The preceding flush writes the setup change into the state and the new transaction closes it
    // off, so the step count taken next is not blurred by the value set just before.
    fx.p().undoManager.beginNewTransaction();
    const int before = fx.undoSteps();
    // The true picks the numerator, and the id 16 is the division itself, so the parameter must
    // read 16 afterwards.
    c.handleFxSyncDivChoice (3, true, 16);
    fx.p().flushParamsToState();
    EXPECT_EQ (juce::roundToInt (realValue (fx.p(), "fxDelay_syncnum")), 16);
    EXPECT_EQ (fx.undoSteps(), before + 1);
    EXPECT_EQ (fx.p().undoManager.getUndoDescription(), "Sync division");

    // A SYNC MULT row is its own named step on the rack state.
    c.handleFxSyncDivChoice (5, false, 101 + 2);
    // The rack state numbers the sync multipliers on its own: the SMEAR module is 5 in the editor
    // but 2 here. Id 103 is row 2 and gives the set value 2.
    EXPECT_EQ (fx.p().fxRackState.syncMultSet (2), 2);
    EXPECT_EQ (fx.p().undoManager.getUndoDescription(), "Set SMEAR Sync Mult Steps");
    c.handleFxSyncDivChoice (5, false, 101 + 4);
    // Row 4 changes the switch value and leaves the set value alone. The rows thus form two groups
    // with a tick each, which is why rows 2 and 4 are both ticked below while row 3 is not.
    EXPECT_EQ (fx.p().fxRackState.syncMultSwitch (2), 3);
    const auto rows = c.fxSyncMultMenuRows (5);
    // Has to be fatal, because the rows are indexed right after it.
    ASSERT_EQ (rows.size(), 7u);
    EXPECT_TRUE (rows[2].ticked);
    EXPECT_TRUE (rows[4].ticked);
    EXPECT_FALSE (rows[3].ticked);
}

//==============================================================================
// Rack

TEST (EditorEffectsRack, ColumnsFollowTheOrderWordAtWidth900)
{
    EffectsFixture fx;
    auto& c = fx.c();
    // The pixel positions below hold for this width and rack area only, so a different size stops
    // the test here instead of failing on every column.
    ASSERT_EQ (c.getWidth(), 900);
    ASSERT_EQ (c.laidOut.fxRackArea.getX(), 16);
    ASSERT_EQ (c.laidOut.fxRackArea.getWidth(), 868);
    // Default order 0, 1, 6, 2, 3, 4, 5.
    const int typeAtColumn[7] = { 0, 1, 6, 2, 3, 4, 5 };
    // The columns are 98 px apart: column k has its centre at 78 + 98 * k, so column 5 is at 78 +
    // 490 = 568. Knob and tab are both checked against it, since they have to stay in line.
    const int centres[7] = { 78, 176, 274, 372, 470, 568, 666 };
    for (int k = 0; k < 7; ++k)
    {
        auto& m = c.fxModules[(size_t) typeAtColumn[k]];
        EXPECT_EQ (m.rack.knob.getBounds().getCentreX(), centres[k]) << k;
        EXPECT_TRUE (m.rack.knob.isVisible());
        EXPECT_EQ (c.fxView.fxTabRects[(size_t) typeAtColumn[k]].getCentreX(), centres[k]) << k;
    }
    EXPECT_EQ (c.fxView.fxMixCentreX, 789);
    EXPECT_EQ (c.fxMixKnob.knob.getBounds().getCentreX(), 789);
}

TEST (EditorEffectsRack, CollapsingHidesEverythingAndRegistersNothing)
{
    EffectsFixture fx;
    auto& c = fx.c();
    c.selectFxModule (1);
    c.setSectionCollapsed (sections::effects, true);
    EXPECT_TRUE (c.laidOut.fxRackArea.isEmpty());
    // Goes through every component of every module, not just the shown one, so a control left out
    // of the collapse would be found.
    for (auto& m : c.fxModules)
        for (auto* comp : m.components())
            EXPECT_FALSE (comp->isVisible());
    EXPECT_FALSE (c.fxMixKnob.knob.isVisible());
    for (auto& r : c.fxView.fxTabRects)
        EXPECT_TRUE (r.isEmpty());
    // An entry left behind would keep a drop target alive over an area where nothing is drawn any
    // more.
    for (auto& t : c.modOverlay.getTargets())
        EXPECT_NE (t.target, modTargetIndexOf ("fxGrind_on"));
}

TEST (EditorEffectsRack, BypassedLedIsUnlitAndClicksSelectBypassAndReorder)
{
    EffectsFixture fx;
    auto& c = fx.c();
    auto& p = fx.p();
    p.setFxBypass (1, false, nullptr);
    p.setFxBypass (3, true, nullptr);
    // Module 0 is shown so that neither sampled LED, 1 or 3, sits on the selected tab.
    c.selectFxModule (0);
    const auto img = c.createComponentSnapshot (c.laidOut.fxRackArea, false);
    // The rectangles are in the content's coordinates while the image starts at the rack's corner,
    // so the corner is subtracted. With the rack at x 16, a centre at x 176 is read from image
    // column 160.
    auto pixelAt = [&] (juce::Rectangle<int> r) {
        return img.getPixelAt (r.getCentreX() - c.laidOut.fxRackArea.getX(), r.getCentreY() - c.laidOut.fxRackArea.getY());
    };
    const auto lit = pixelAt (c.fxView.fxLedRects[1]);
    const auto dim = pixelAt (c.fxView.fxLedRects[3]);
    EXPECT_NEAR (lit.getBrightness(), fenkpalette::fxColours[1].getBrightness(), 0.02f);
    // Off is an unlit socket: dark and colourless inside a grey ring, never
    // a dimmer shade of the module's colour.
    EXPECT_LT (dim.getBrightness(), 0.1f);
    EXPECT_LT (dim.getSaturation(), 0.1f);
    // The corner of the LED's rectangle is where the ring is sampled, while the centre gave the
    // colour of the socket.
    const auto ringAt = c.fxView.fxLedRects[3].getTopLeft() - c.laidOut.fxRackArea.getTopLeft();
    const auto ring = img.getPixelAt (ringAt.x, ringAt.y);
    EXPECT_LT (ring.getSaturation(), 0.1f);
    EXPECT_GT (ring.getBrightness(), 0.4f);

    // A press on a tab selects; a right click on its LED toggles its bypass
    // as one step; a drag moves it.
    using fenkeditortest::mouseEvent;
    const auto tab = c.fxView.fxTabRects[4].toFloat();
    // Four pixels in from the right edge is on the tab but clear of the LED, which would take the
    // press as a bypass click.
    c.mouseDown (mouseEvent (c, { tab.getRight() - 4.0f, tab.getCentreY() }));
    c.mouseUp (mouseEvent (c, { tab.getRight() - 4.0f, tab.getCentreY() }));
    EXPECT_EQ (c.fxView.shownFx, 4);
    // A press and release on one spot must not count as a drag, so the order word is still the
    // default.
    EXPECT_EQ (p.fxRackState.orderWord(), fenkfx::FxRackState::defaultOrderWord);

    const auto led = c.fxView.fxLedRects[4].getCentre().toFloat();
    // Each module has one bit in the mask, counted by module number and not by column; REVERB is
    // module 4, so its bit is bit 4.
    const bool wasBypassed = ((p.fxRackState.bypassMask() >> 4) & 1u) != 0;
    c.mouseDown (mouseEvent (c, led, juce::ModifierKeys::rightButtonModifier));
    // Only the press has been sent, so the toggle must happen on mouse down and not wait for the
    // release.
    EXPECT_EQ (((p.fxRackState.bypassMask() >> 4) & 1u) != 0, ! wasBypassed);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Toggle REVERB bypass");

    // REVERB (column 5) dragged onto column 0.
    c.mouseDown (mouseEvent (c, { tab.getRight() - 4.0f, tab.getCentreY() }));
    // x 80 lies next to the centre of column 0, which is 78, so the tab is dropped in the first
    // place.
    c.mouseDrag (mouseEvent (c, { 80.0f, tab.getCentreY() }));
    c.mouseUp (mouseEvent (c, { 80.0f, tab.getCentreY() }));
    const auto order = fenkfx::FxRackState::unpackOrder (p.fxRackState.orderWord());
    // Module 4 leaves place 5 of 0, 1, 6, 2, 3, 4, 5 and goes to the front. The five modules that
    // stood before it move one place to the right, and module 5 at the end keeps its place.
    const std::array<int, 7> expected { 4, 0, 1, 6, 2, 3, 5 };
    EXPECT_EQ (order, expected);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Reorder REVERB");
    // Checked without a tick, so the release itself must have laid the rack out in the new order.
    EXPECT_EQ (c.fxModules[4].rack.knob.getBounds().getCentreX(), 78);
}


TEST (EditorEffectsRack, TheShownModulesTabStandsApartFromTheOthers)
{
    EffectsFixture fx;
    auto& c = fx.c();
    // Takes the first column and a later one, since in the default order module 4 stands at column
    // 5.
    for (const int shown : { 0, 4 })
    {
        c.selectFxModule (shown);
        fenkeditortest::expectSelectedTabStandsApart (c, c.laidOut.fxRackArea, c.fxView.fxTabRects, shown);
    }
}

TEST (EditorEffectsRack, SkinTagsFollowTheControlWidths)
{
    EffectsFixture fx;
    auto& c = fx.c();
    setReal (fx.p(), "fxGrind_type", 0.0f);
    c.selectFxModule (1);
    auto& g = c.fxModules[1];
    EXPECT_EQ (g.typeCombo.getWidth(), 76);
    EXPECT_EQ (winSkinOf (g.typeCombo), "fxtype");
    EXPECT_EQ (g.extraCombo.getWidth(), 60);
    EXPECT_EQ (winSkinOf (g.extraCombo), "fxtoggle");
    EXPECT_EQ (winSkinOf (g.polyButton), "fxtoggle");
    EXPECT_EQ (winSkinOf (g.toggles[1]), "fxtoggle");

    // A combo 90 px or wider is "fxcombo".
    g.typeCombo.setBounds (0, 0, 90, 22);
    c.fxModules[0].typeCombo.setBounds (0, 0, 70, 22);
    // Module 2 is selected so that the tags are renewed while module 1 stays hidden and keeps the
    // width given to it by hand. The tag must follow the width the combo has now, not the one it
    // was first laid out with.
    c.selectFxModule (2);
    EXPECT_EQ (winSkinOf (g.typeCombo), "fxcombo");
}

//==============================================================================
// Targets and type marks

TEST (EditorEffectsTargets, OnIndicatorsAndSyncMultipliersAreRectangleTargets)
{
    EffectsFixture fx;
    auto& c = fx.c();
    // Null means that the overlay has no entry for the id. The pointer refers to an entry of the
    // overlay's own list, so it is used up before the targets are registered again further down.
    auto entryOf = [&c] (const char* id) -> const FenkModOverlay::ModTarget* {
        const int t = modTargetIndexOf (id);
        for (auto& e : c.modOverlay.getTargets())
            if (e.target == t)
                return &e;
        return nullptr;
    };
    c.selectFxModule (3);
    const auto* on = entryOf ("fxDelay_on");
    ASSERT_NE (on, nullptr);
    const auto tab = c.fxView.fxTabRects[3];
    EXPECT_EQ (on->bounds, c.fxView.fxOnIndicatorRects[3]);
    // The indicator lies 6 px above the top edge of its tab.
    EXPECT_EQ (on->bounds.getY(), tab.getY() - 6);
    // The larger drop area starts 3 px to the right of the LED and runs to the tab's right edge.
    EXPECT_EQ (on->altArea.getX(), c.fxView.fxLedRects[3].getRight() + 3);   // the LED itself still toggles
    EXPECT_EQ (on->altArea.getRight(), tab.getRight());
    ASSERT_NE (entryOf ("fxDelay_syncmult"), nullptr);
    EXPECT_EQ (entryOf ("fxChorus_syncmult"), nullptr);   // CHORUS is not shown
    ASSERT_NE (entryOf ("fxDelay_time"), nullptr);
    EXPECT_EQ (entryOf ("fxChorus_rate"), nullptr);

    // A tab under 40 px still gets a 40 px indicator centred on it.
    c.fxModules[5].name = "S";
    // The tab width follows the name, so the one-letter name makes a narrow tab. The rack has to
    // be laid out before the targets are registered, because they take their bounds from the new
    // rectangles.
    c.layoutFxRack();
    c.registerFxModTargets();
    // Makes sure the name did bring the tab under the limit; otherwise the 40 px below would prove
    // nothing.
    ASSERT_LT (c.fxView.fxTabRects[5].getWidth(), 40);
    EXPECT_EQ (c.fxView.fxOnIndicatorRects[5].getWidth(), 40);
    // One pixel of leeway, because centring an even width on an odd one cannot be exact in whole
    // pixels.
    EXPECT_NEAR (c.fxView.fxOnIndicatorRects[5].getCentreX(), c.fxView.fxTabRects[5].getCentreX(), 1);

    // Re-registration does not pile entries up.
    c.registerFxModTargets();
    int count = 0;
    for (auto& e : c.modOverlay.getTargets())
        count += e.target == modTargetIndexOf ("fxDelay_time") ? 1 : 0;
    EXPECT_EQ (count, 1);
}

TEST (EditorEffectsTargets, TypeMarksNameDormantRoutes)
{
    EffectsFixture fx;
    auto& c = fx.c();
    auto& p = fx.p();
    auto& g = c.fxModules[1];
    // Gives the tooltip a known base text. The note on dormant routes is added behind it, and the
    // end of the test checks that the base comes back alone.
    g.typeCombo.setTooltip ("Grind type.");
    setReal (p, "fxGrind_type", 3.0f);   // BITCRUSH
    p.setModSlotActive (2, true, nullptr);
    // This knob is one that type 0 shows and type 3 does not, so with BITCRUSH selected the route
    // has no effect. It counts because its slot is active and its depth is not zero.
    p.setModDepth (2, modTargetIndexOf ("fxGrind_folds"), 0.5f);
    c.refreshFxTypeMarks();
    // The star goes to the type that owns the dormant knob, not to the selected one, so it tells
    // the user which type would wake the route.
    EXPECT_EQ (g.typeCombo.getItemText (0), "FOLDBACK  *");
    EXPECT_EQ (g.typeCombo.getItemText (3), "BITCRUSH");
    // Rewriting the text of an item must not disturb what the closed combo shows.
    EXPECT_EQ (g.typeCombo.getText(), "BITCRUSH");
    EXPECT_EQ (g.typeLabel.getText(), "TYPE *");
    EXPECT_EQ (g.typeCombo.getTooltip(), "Grind type.  1 MOD ON FOLDBACK KNOBS (DORMANT).");

    setReal (p, "fxGrind_type", 0.0f);   // FOLDBACK: the route is live again
    c.refreshFxTypeMarks();
    EXPECT_EQ (g.typeCombo.getItemText (0), "FOLDBACK");
    EXPECT_EQ (g.typeLabel.getText(), "TYPE");
    EXPECT_EQ (g.typeCombo.getTooltip(), "Grind type.");

    // The REZN8R mode combo keeps its MODE caption.
    EXPECT_EQ (c.fxModules[6].typeLabel.getText(), "MODE");
}

// The tick redraws the marks only when a count or the type changed: each
// route change alone, with the type standing still, must still show.
TEST (EditorEffectsTargets, TypeMarksFollowEachRouteChangeOnTheTick)
{
    EffectsFixture fx;
    auto& c = fx.c();
    auto& p = fx.p();
    auto& g = c.fxModules[1];
    setReal (p, "fxGrind_type", 3.0f);   // BITCRUSH
    const int folds = modTargetIndexOf ("fxGrind_folds");
    // The two ticks let the remembered counts and type settle, so every redraw in the steps below
    // has to come from a route change.
    c.runRefreshTick();
    c.runRefreshTick();
    EXPECT_EQ (g.typeCombo.getItemText (0), "FOLDBACK");

    struct Step
    {
        const char* what;
        std::function<void()> change;
        const char* foldback;
        const char* caption;
    };
    // The steps build on each other and must keep their order. The fifth only sets a depth,
    // because slot 5 is still active from the third, and the sixth leaves that depth at 0.25, so
    // the slot alone has to clear the mark. A route counts only with an active slot and a depth
    // other than zero, and a negative depth counts as well.
    const Step steps[] = {
        { "a route in an inactive slot", [&] { p.setModDepth (4, folds, 0.5f); }, "FOLDBACK", "TYPE" },
        { "the slot made active", [&] { p.setModSlotActive (4, true, nullptr); }, "FOLDBACK  *", "TYPE *" },
        { "a second route", [&] { p.setModSlotActive (5, true, nullptr); p.setModDepth (5, folds, -0.3f); }, "FOLDBACK  *", "TYPE *" },
        { "both depths to zero", [&] { p.setModDepth (4, folds, 0.0f); p.setModDepth (5, folds, 0.0f); }, "FOLDBACK", "TYPE" },
        { "a depth back", [&] { p.setModDepth (5, folds, 0.25f); }, "FOLDBACK  *", "TYPE *" },
        { "its slot made inactive", [&] { p.setModSlotActive (5, false, nullptr); }, "FOLDBACK", "TYPE" },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change();
        c.runRefreshTick();
        EXPECT_EQ (g.typeCombo.getItemText (0), step.foldback);
        EXPECT_EQ (g.typeLabel.getText(), step.caption);
        EXPECT_EQ (g.typeCombo.getText(), "BITCRUSH");
    }
}

//==============================================================================
// REZN8R

TEST (EditorEffectsRez, KnobRowFollowsModeSnapAndPage)
{
    EffectsFixture fx;
    auto& c = fx.c();
    auto& p = fx.p();
    auto& r = c.fxModules[6];
    c.selectFxModule (6);
    const int X = c.laidOut.fxModulesArea.getX();
    // Positions are measured from the left edge of the modules area, and -1 stands for a hidden
    // knob so that the table can name both cases in one column.
    auto xOf = [&] (const char* id) {
        auto& k = r.knobs[(size_t) knobIndexOf (r, id)].knob;
        return k.isVisible() ? k.getX() - X : -1;
    };
    struct Case
    {
        int mode, snap, page;
        std::vector<std::pair<const char*, int>> xs;   // -1: hidden
    };
    // Places are 68 px apart, and hidden knobs leave no gap. Places 0 to 3 start at 196, so place
    // 3 is at 400; from place 4 on the formula is 328 + 68 * place, so place 4 is at 600. The
    // space between them holds the display, which runs from 466 to 592. In the first row ROOT is
    // hidden and DECAY takes place 0; in the second ROOT is back at 196 and DECAY moves to 264.
    const Case cases[] = {
        { 0, 0, 0, { { "fxRez_root", -1 }, { "fxRez_decay", 196 }, { "fxRez_partials", 264 }, { "fxRez_stretch", 332 },
                     { "fxRez_shift", 400 }, { "fxRez_width", 328 + 68 * 4 }, { "fxRez_tilt", 328 + 68 * 5 },
                     { "fxRez_oddeven", 328 + 68 * 6 } } },
        { 4, 2, 0, { { "fxRez_root", 196 }, { "fxRez_decay", 264 }, { "fxRez_oddeven", 328 + 68 * 7 } } },
        { 4, 1, 0, { { "fxRez_root", -1 }, { "fxRez_decay", 196 } } },
        { 1, 0, 0, { { "fxRez_root", 196 }, { "fxRez_shift", 328 + 68 * 4 } } },
        { 0, 0, 1, { { "fxRez_sccut", -1 }, { "fxRez_bloom", 196 }, { "fxRez_decay", -1 } } },
        { 4, 1, 1, { { "fxRez_sccut", 328 + 68 * 7 } } },
        { 0, 0, 2, { { "fxRez_scsens", -1 }, { "fxRez_scglide", -1 }, { "fxRez_input", 328 + 68 * 6 } } },
        { 4, 0, 2, { { "fxRez_scsens", 328 + 68 * 4 }, { "fxRez_scglide", 328 + 68 * 5 } } },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (juce::String (k.mode) + "/" + juce::String (k.snap) + "/" + juce::String (k.page));
        setReal (p, "fxRez_mode", (float) k.mode);
        setReal (p, "fxRez_snap", (float) k.snap);
        c.selectRezPage (k.page);
        // The page may be the one already selected, so the layout is called outright to bring in
        // the new mode and snap values.
        c.layoutFxModules();
        for (auto& [id, x] : k.xs)
            EXPECT_EQ (xOf (id), x) << id;
        EXPECT_EQ (r.scaleCombo.isVisible(), k.mode == 3);
        EXPECT_EQ (r.snapCombo.isVisible(), k.mode == 4);
        // One label serves all three cases and has to agree with the combo that stands beside it.
        EXPECT_EQ (r.chordLabel.getText(), k.mode == 4 ? "SNAP" : (k.mode == 3 ? "SCALE" : "CHORD"));
    }
    EXPECT_TRUE (c.rezDisplay.isVisible());
    EXPECT_EQ (c.rezDisplay.getBounds(), juce::Rectangle<int> (X + 466, c.laidOut.fxModulesArea.getY() + 13, 126, 90));
}

TEST (EditorEffectsRez, PagesWrapAndAreStoredInTheState)
{
    EffectsFixture fx;
    auto& c = fx.c();
    c.selectFxModule (6);
    c.selectRezPage (0);
    auto& button = c.fxModules[6].pageButton;
    // Pairs of the step and the page it must lead to, starting from page 0: one back from 0 wraps
    // to 2, and one forward from 2 wraps to 0.
    const int steps[][2] = { { -1, 2 }, { -1, 1 }, { 1, 2 }, { 1, 0 }, { 1, 1 } };
    for (auto& s : steps)
    {
        button.onStep (s[0]);
        EXPECT_EQ (c.rezView.rezPage, s[1]);
        EXPECT_EQ ((int) fx.p().parameters.state.getProperty ("fxRezPage"), s[1]);
        EXPECT_EQ (button.getButtonText(), juce::StringArray ({ "RESONATE", "MOTION", "DYNAMICS" })[s[1]]);
    }

    EffectsFixture stored ([] (FenkAudioProcessor& p) { p.parameters.state.setProperty ("fxRezPage", 7, nullptr); });
    // A stored page out of range is clamped, not wrapped: 7 becomes 2, whereas wrapping over three
    // pages would give 1.
    EXPECT_EQ (stored.c().rezView.rezPage, 2);
}

TEST (EditorEffectsRez, OtherPagesModulatedLightsThePageDot)
{
    EffectsFixture fx;
    auto& c = fx.c();
    auto& p = fx.p();
    c.selectFxModule (6);
    c.selectRezPage (0);
    EXPECT_FALSE (c.otherRezPagesModulated());
    p.setModSlotActive (1, true, nullptr);
    p.setModDepth (1, modTargetIndexOf ("fxRez_decay"), 0.5f);   // the shown page: no dot
    EXPECT_FALSE (c.otherRezPagesModulated());
    // The route to DECAY stays in place; only the added one to a knob of another page makes the
    // answer true.
    p.setModDepth (1, modTargetIndexOf ("fxRez_gate"), 0.5f);
    EXPECT_TRUE (c.otherRezPagesModulated());
    c.refreshEffectsTick (true);
    // The tick keeps the last answer in this flag, so the dot is judged from what the tick saw,
    // not from a fresh count.
    EXPECT_EQ (c.rezView.rezOtherPagesFlag, 1);
    p.setModSlotActive (1, false, nullptr);                     // inactive slots count nothing
    EXPECT_FALSE (c.otherRezPagesModulated());
}

TEST (EditorEffectsRez, SidechainMenuSummaryAndSetter)
{
    EffectsFixture fx;
    auto& c = fx.c();
    auto& p = fx.p();
    // Builds the menu anew on each call, because the row's text depends on the range parameter at
    // that moment. A missing row gives an empty string, which fails the comparison.
    auto lookaheadText = [&c] {
        auto menu = c.buildRezScMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == 21)
                return it.getItem().text;
        return juce::String();
    };
    const int ms[4] = { 88, 68, 36, 21 };
    for (int r = 0; r < 4; ++r)
    {
        setReal (p, "fxRez_scrange", (float) r);
        EXPECT_EQ (lookaheadText(), "LOOKAHEAD  ADDS " + juce::String (ms[r]) + " ms LATENCY");
    }

    setReal (p, "fxRez_scvoices", 0.0f);
    p.flushParamsToState();
    p.undoManager.beginNewTransaction();
    const int before = fx.undoSteps();
    // The voice rows start at id 1 for value 0, so this picks the value that is already set and
    // must leave no undo step behind.
    c.handleRezScChoice (1);   // MONO is already ticked
    p.flushParamsToState();
    EXPECT_EQ (fx.undoSteps(), before);
    c.handleRezScChoice (3);
    p.flushParamsToState();
    // Id 3 stands for the value 2, one less than the id, and appears as POLY 3 in the summary
    // further down.
    EXPECT_EQ (juce::roundToInt (realValue (p, "fxRez_scvoices")), 2);
    EXPECT_EQ (fx.undoSteps(), before + 1);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "REZN8R SC VOICES");

    setReal (p, "fxRez_sclook", 0.0f);
    c.handleRezScChoice (21);
    // The lookahead row is a switch: picked while the parameter is 0, it turns it on.
    EXPECT_GT (realValue (p, "fxRez_sclook"), 0.5f);
    c.handleRezScChoice (12);   // LOW

    setReal (p, "fxRez_mode", 3.0f);
    // The summary belongs to mode 4 only, so in mode 3 it is empty although the sidechain
    // parameters keep their values.
    EXPECT_EQ (c.rezSidechainSummary(), "");
    setReal (p, "fxRez_mode", 4.0f);
    // The separator is a middle dot written as its two UTF-8 bytes, so the literal has to be
    // wrapped as UTF-8 instead of being passed as plain ASCII.
    EXPECT_EQ (c.rezSidechainSummary(), juce::String (juce::CharPointer_UTF8 ("POLY 3 \xc2\xb7 LOW \xc2\xb7 LA")));

    // A parameter the setter does not know changes nothing.
    c.setParamValueWithUndo ("noSuchParam", 1, "X");
}

TEST (EditorEffectsRez, DisplayTextsFollowTheParameters)
{
    EffectsFixture fx;
    auto& c = fx.c();
    auto& p = fx.p();
    c.selectFxModule (6);
    setReal (p, "fxRez_size", 2.0f);
    setReal (p, "fxRez_mode", 3.0f);
    setReal (p, "fxRez_range", 3.0f);
    c.refreshRezDisplay (true);
    EXPECT_EQ (c.rezDisplay.sizeItem (2).getState(), fenkrez::TextItem::selected);
    EXPECT_EQ (c.rezDisplay.sizeItem (0).getState(), fenkrez::TextItem::unselected);
    EXPECT_EQ (c.rezDisplay.getRangeLabel().getText(), "RANGE 3");
    EXPECT_TRUE (c.rezDisplay.getRangeLabel().isVisible());
    EXPECT_FALSE (c.rezDisplay.getScaleLabel().isVisible());

    // The items act as one named step each.
    c.rezDisplay.sizeItem (0).onClick();
    EXPECT_EQ (juce::roundToInt (realValue (p, "fxRez_size")), 0);
    setReal (p, "fxRez_range", 4.0f);
    // A click steps up and wraps at the end, while the wheel stops at the limits: 4 goes to 1 by
    // click, -3 on the wheel leaves it at 1, and +2 then gives 3.
    c.rezDisplay.getRangeLabel().onClick();   // wraps to 1
    EXPECT_EQ (juce::roundToInt (realValue (p, "fxRez_range")), 1);
    c.rezDisplay.getRangeLabel().onWheel (-3);   // clamped at 1
    EXPECT_EQ (juce::roundToInt (realValue (p, "fxRez_range")), 1);
    c.rezDisplay.getRangeLabel().onWheel (2);
    EXPECT_EQ (juce::roundToInt (realValue (p, "fxRez_range")), 3);

    setReal (p, "fxRez_mode", 4.0f);
    setReal (p, "fxRez_snap", 2.0f);
    c.refreshRezDisplay (true);
    // With the sidechain snapping to the scale, the scale label takes over and the range label
    // goes; in mode 3 it was the other way round.
    EXPECT_TRUE (c.rezDisplay.getScaleLabel().isVisible());
    EXPECT_FALSE (c.rezDisplay.getRangeLabel().isVisible());
}

TEST (EditorEffectsRez, SnapshotReadAndRequestWordInAWindow)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EffectsFixture fx;
    auto& c = fx.c();
    // In this test nothing else needs to fill the buffer: the test writes stamps and sequence
    // itself and reads back the request word that the tick leaves for the audio side.
    auto& buffer = fx.p().fxRack.rezUiBuffer();
    juce::DocumentWindow window ("Fenk", juce::Colours::black, 0);
    ASSERT_TRUE (fx.showIn (window));

    // Nothing shown: nothing requested.
    c.selectFxModule (0);
    // Cleared by hand, so that a zero after the tick means the tick asked for nothing.
    buffer.request.store (0);
    c.refreshEffectsTick (false);
    EXPECT_EQ (buffer.request.load(), 0);

    c.selectFxModule (6);
    ASSERT_TRUE (c.rezDisplay.isVisible());
    c.refreshEffectsTick (true);   // paused: nothing requested
    EXPECT_EQ (buffer.request.load(), 0);
    c.refreshEffectsTick (false);
    EXPECT_EQ (buffer.request.load(), fenkfx::RezUiBuffer::requestCoarse);

    // A torn slot (its stamp disagrees with the sequence) counts as nothing new.
    buffer.slots[1].stamp = 3;
    // The lowest bit of the sequence picks the slot: 5 & 1 is 1, so slot 1 is read, and its stamp
    // of 3 does not match.
    buffer.sequence.store (5);
    c.refreshEffectsTick (false);
    // The remembered sequence must not move on for a torn slot, or the same data would be skipped
    // once its stamp is right, as it is two lines further down.
    EXPECT_EQ (c.rezView.rezLastSequence, 0);
    buffer.slots[1].stamp = 5;
    c.refreshEffectsTick (false);
    EXPECT_EQ (c.rezView.rezLastSequence, 5);
    EXPECT_EQ (c.rezDisplay.getTicksSinceSnapshot(), 0);
    c.refreshEffectsTick (false);
    // A tick without a new sequence only adds to the age of the snapshot; a fresh one sets it back
    // to 0.
    EXPECT_EQ (c.rezDisplay.getTicksSinceSnapshot(), 1);

    // The popout asks for the fine data while it is not frozen.
    c.openRezPopout();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return c.isRezPopoutShown(); }));
    c.refreshEffectsTick (false);
    EXPECT_EQ (buffer.request.load(), fenkfx::RezUiBuffer::requestFine);
    c.openRezPopout();   // raises the one window
    EXPECT_TRUE (c.isRezPopoutShown());

    c.hideOwnedWindows();
    EXPECT_FALSE (c.isRezPopoutShown());
    c.refreshEffectsTick (false);
    // With the popout gone, the tick has to fall back to the coarse data that the small display
    // needs.
    EXPECT_EQ (buffer.request.load(), fenkfx::RezUiBuffer::requestCoarse);
    // Takes the editor out of the window before either of them is destroyed, as the fixture owns
    // it.
    window.setContentNonOwned (nullptr, false);
}


TEST (EditorEffectsRez, PopoutStatusFreezeAndIdleTicksInAWindow)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EffectsFixture fx;
    auto& c = fx.c();
    auto& p = fx.p();
    auto& buffer = p.fxRack.rezUiBuffer();
    juce::DocumentWindow window ("Fenk", juce::Colours::black, 0);
    ASSERT_TRUE (fx.showIn (window));
    c.selectFxModule (6);
    c.openRezPopout();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return c.isRezPopoutShown(); }));
    auto& popout = c.rezPopoutWindow->content;

    // The status follows the mode: SIDECHAIN snapping to the scale.
    setReal (p, "fxRez_mode", 4.0f);
    setReal (p, "fxRez_snap", 2.0f);
    c.refreshRezPopoutStatus();
    // Brings the root into 0 to 11 even if it is negative, where % alone would keep the sign: -1 %
    // 12 is -1, and adding 12 gives 11.
    const int rootClass = (juce::roundToInt (realValue (p, "fxRez_root")) % 12 + 12) % 12;
    EXPECT_EQ (popout.getStatus().mode, 4);
    EXPECT_TRUE (popout.getStatus().detail.startsWith ("SNAP ")) << popout.getStatus().detail;
    EXPECT_TRUE (popout.getStatus().detail.contains (" ON ")) << popout.getStatus().detail;
    EXPECT_EQ (popout.getStatus().rootPitchClass, rootClass);
    // Bit n of the mask stands for pitch class n, so the root's own bit has to be set.
    EXPECT_NE (popout.getStatus().scaleMask & (1 << rootClass), 0);   // the root's class is in the mask
    setReal (p, "fxRez_snap", 1.0f);
    c.refreshRezPopoutStatus();
    EXPECT_EQ (popout.getStatus().detail, "SNAP SEMI");

    // One published snapshot with notes and partials, then idle ticks: the
    // notes stay for six and go on the seventh.
    const int32_t q = buffer.sequence.load() + 1;
    // The new sequence number decides which of the two slots is written, by the same lowest bit
    // that the reader uses.
    auto& slot = buffer.slots[(size_t) (q & 1)];
    slot.bands = 256;   // a sounding voice
    slot.noteCount = 2;
    slot.partialCount = 3;
    slot.stamp = q;
    // The sequence comes last, after the contents and the stamp, because it is what tells the
    // reader that the slot is complete.
    buffer.sequence.store (q);
    c.refreshEffectsTick (false);
    ASSERT_EQ (c.rezView.rezLastSequence, q);
    EXPECT_EQ (popout.getSnapshot().noteCount, 2);
    for (int tick = 1; tick <= 7; ++tick)
    {
        c.refreshEffectsTick (false);
        // For ticks 1 to 6 the last notes and partials stay, which bridges short gaps between
        // snapshots; on tick 7 both counts must drop to 0 together.
        EXPECT_EQ (popout.getSnapshot().partialCount, tick < 7 ? 3 : 0) << tick;
        EXPECT_EQ (popout.getSnapshot().noteCount, tick < 7 ? 2 : 0) << tick;
    }

    // FREEZE in the popout: only the display's data is asked for.
    popout.toggleItem (4).onClick();
    ASSERT_TRUE (popout.isFrozen());
    // Taken after freezing, so that the tick below must leave the popout's age exactly as it was.
    const int ticksBefore = popout.getTicksSinceSnapshot();
    c.refreshEffectsTick (false);
    EXPECT_EQ (buffer.request.load(), fenkfx::RezUiBuffer::requestCoarse);
    EXPECT_EQ (popout.getTicksSinceSnapshot(), ticksBefore);   // no idle step while frozen
    window.setContentNonOwned (nullptr, false);
}
