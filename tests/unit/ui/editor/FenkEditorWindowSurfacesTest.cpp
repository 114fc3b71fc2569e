// Window surfaces: what a floating window's knobs get from the editor (knob
// menu, tooltips, curve marks, the MIDI-learn ring, Escape, modulation
// targets of their own) and the rows the mod overlays' ASSIGN TO menus take.
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "state/FenkModTargetTable.h"
#include "ui/editor/FenkModTargetGeometry.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <stdexcept>

using namespace fenkeditortest;

namespace
{
const juce::String tent = "N 0.0000,0.0000 0.5000,1.0000 1.0000,0.0000 | 0.0000 0.0000 | 1 1";

FenkWindowKnob& addKnob (juce::Component& parent, std::vector<std::unique_ptr<FenkWindowKnob>>& store,
                         const juce::String& id, juce::Rectangle<int> bounds,
                         juce::Slider::SliderStyle style = juce::Slider::RotaryHorizontalVerticalDrag)
{
    store.push_back (std::make_unique<FenkWindowKnob>());
    auto& k = *store.back();
    k.setSliderStyle (style);
    k.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 14);
    fenkSetMidiParam (k, id);
    parent.addAndMakeVisible (k);
    k.setBounds (bounds);
    return k;
}

// A floating window's content: a knob host with knobs, one inside a
// scrolling area.
struct WindowContent : juce::Component, FenkWindowKnobHost
{
    WindowContent()
    {
        setBounds (0, 0, 400, 300);
        setVisible (true);
        addAndMakeVisible (viewport);
        viewport.setBounds (200, 0, 200, 100);
        viewport.setViewedComponent (&inner, false);
        inner.setBounds (0, 0, 200, 400);
    }
    juce::Viewport viewport;
    juce::Component inner;
    std::vector<std::unique_ptr<FenkWindowKnob>> knobs;
};

int surfacesFor (FenkEditorContent& c, juce::Component& content)
{
    int n = 0;
    for (auto& s : c.windowSurfaces)
        n += s->content.getComponent() == &content ? 1 : 0;
    return n;
}

FenkEditorContent::WinSurface& surfaceOf (FenkEditorContent& c, juce::Component& content)
{
    for (auto& s : c.windowSurfaces)
        if (s->content.getComponent() == &content)
            return *s;
    throw std::runtime_error ("no surface");
}

juce::String rect (juce::Rectangle<int> r)
{
    return juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " "
           + juce::String (r.getHeight());
}
} // namespace

TEST (WindowSurfaces, OneSurfacePerWindowWithTargetsOnlyForShownRotaryTaggedKnobs)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    WindowContent w;
    auto& cutoff = addKnob (w, w.knobs, "cutoff", { 10, 10, 60, 80 });
    addKnob (w, w.knobs, "resonance", { 80, 10, 120, 20 }, juce::Slider::LinearHorizontal);   // linear
    addKnob (w, w.knobs, "", { 80, 40, 60, 80 });                                           // no tag
    addKnob (w, w.knobs, "pitch", { 80, 130, 0, 80 });                                       // no width
    auto& scrolled = addKnob (w.inner, w.knobs, "gain", { 10, 10, 60, 80 });

    c.attachWindowSurface (w, w, nullptr);
    c.attachWindowSurface (w, w, nullptr);
    EXPECT_EQ (surfacesFor (c, w), 1);
    auto& s = surfaceOf (c, w);
    ASSERT_TRUE (s.usesOwnOverlay);
    EXPECT_EQ (s.activeOverlay, &s.ownOverlay);
    ASSERT_TRUE (w.onKnobMidiMenu && w.onKnobTooltipSuffix && w.onKnobBaseTooltip);

    // Arm overlay on top, own overlay right below it, both over the window.
    juce::Label late;
    w.addAndMakeVisible (late);
    c.refreshWindowSurface (s);
    const int n = w.getNumChildComponents();
    EXPECT_EQ (w.getChildComponent (n - 1), &s.armOverlay);
    EXPECT_EQ (w.getChildComponent (n - 2), &s.ownOverlay);
    EXPECT_EQ (s.armOverlay.getBounds(), w.getLocalBounds());
    EXPECT_EQ (s.ownOverlay.getBounds(), w.getLocalBounds());

    // Targets, depth first in child order: the knob in view of the
    // scrolling area (the viewport is the first child), then cutoff.
    const auto& targets = s.ownOverlay.getTargets();
    ASSERT_EQ (targets.size(), 2u);
    EXPECT_EQ (targets[0].target, modTargetIndexOf ("gain"));
    EXPECT_EQ (targets[1].target, modTargetIndexOf ("cutoff"));
    const auto ring = s.ownOverlay.getLocalArea (&w, fenkKnobRotaryArea (cutoff));
    const auto box = s.ownOverlay.getLocalArea (&w, fenkKnobTextArea (cutoff));
    EXPECT_EQ (targets[1].bounds, ring);
    EXPECT_EQ (targets[1].keepOut, box);
    EXPECT_TRUE (s.targetSignature.endsWith ("|" + juce::String (modTargetIndexOf ("cutoff")) + ":" + rect (ring) + ":"
                                             + rect (box) + "|"));

    // An unchanged signature leaves the list alone; scrolling the knob out
    // of view drops it on the next refresh, scrolling back brings it back.
    s.ownOverlay.addTarget (7, { 0, 0, 1, 1 });
    c.refreshWindowSurface (s);
    EXPECT_EQ (s.ownOverlay.getTargets().size(), 3u);
    w.viewport.setViewPosition (0, 200);
    c.refreshWindowSurface (s);
    ASSERT_EQ (s.ownOverlay.getTargets().size(), 1u);
    EXPECT_EQ (s.ownOverlay.getTargets()[0].target, modTargetIndexOf ("cutoff"));
    w.viewport.setViewPosition (0, 0);
    c.refreshWindowSurface (s);
    EXPECT_EQ (s.ownOverlay.getTargets().size(), 2u);
    (void) scrolled;

    // A routing change of a registered target repaints without a rebuild.
    const auto hash = s.routeHash;
    f.processor->setModSlotActive (2, true, nullptr);
    f.processor->setModDepth (2, modTargetIndexOf ("cutoff"), 0.4f);
    c.refreshWindowSurface (s);
    EXPECT_NE (s.routeHash, hash);

    // Curve marks and the arm ring only on collected knobs.
    ASSERT_TRUE (f.processor->setParamCurve ("cutoff", tent, 0));
    c.refreshWindowSurface (s);
    EXPECT_TRUE ((bool) cutoff.getProperties()["respCurve"]);
    c.armMidiLearn ("cutoff", &cutoff, true);
    EXPECT_EQ (s.armOverlay.getArmedTarget(), &cutoff);
    EXPECT_EQ (c.midiArmOverlay.getArmedTarget(), &c.filterPanels[0].cutoff.knob);
    c.armMidiLearn ("resonance", nullptr, false);
    EXPECT_EQ (s.armOverlay.getArmedTarget(), nullptr);
    c.cancelMidiLearnArm();

    // The own overlay follows the MOD focus, ASSIGN mode and SHOW ALL.
    c.modView.focusedModSlot = 3;
    c.modView.assignModSlot = 5;
    c.showAllButton.setToggleState (true, juce::dontSendNotification);
    c.refreshWindowSurface (s);
    EXPECT_EQ (s.ownOverlay.getCurrentSlot(), 3);
    EXPECT_TRUE (s.ownOverlay.getAssignMode());
    EXPECT_EQ (s.ownOverlay.getAssignSlot(), 5);
    EXPECT_TRUE (s.ownOverlay.getShowAll());
    c.modView.assignModSlot = -1;
    c.refreshWindowSurface (s);
    EXPECT_FALSE (s.ownOverlay.getAssignMode());

    // A deleted window leaves an inert surface; a new content gets a new one.
    {
        WindowContent gone;
        c.attachWindowSurface (gone, gone, nullptr);
    }
    c.refreshWindowSurfaces();
    WindowContent again;
    c.attachWindowSurface (again, again, nullptr);
    EXPECT_EQ (surfacesFor (c, again), 1);
}

// While the processor's state is still the list of a window's knobs is
// checked, not walked: a knob hidden or deleted goes on the next tick, a
// knob added shows up at the latest when the state gate opens to resync,
// and a content of another size is walked at once.
TEST (WindowSurfaces, AStillWindowsKnobsAreCheckedEachTickAndWalkedWhenTheStateMayHaveMoved)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    WindowContent w;
    addKnob (w, w.knobs, "cutoff", { 10, 10, 60, 80 });
    auto& gain = addKnob (w, w.knobs, "gain", { 80, 10, 60, 80 });
    c.attachWindowSurface (w, w, nullptr);
    auto& s = surfaceOf (c, w);
    const auto targets = [&] {
        juce::StringArray ids;
        for (const auto& t : s.ownOverlay.getTargets())
            ids.add (modTargetIdAt (t.target));
        return ids.joinIntoString (" ");
    };

    // The gate opened by a change at 1000 ms, open to resync at 1500 ms and
    // closed right after.
    juce::uint32 now = 1000;
    auto& gate = c.stateGate;
    gate.update (1, 1, now);
    c.refreshWindowSurface (s);
    EXPECT_EQ (targets(), "cutoff gain");
    now += FenkStateTickGate::resyncMs;
    gate.update (1, 1, now);
    ASSERT_TRUE (gate.isOpen());
    gate.update (1, 1, ++now);
    ASSERT_FALSE (gate.isOpen());

    auto& pitch = addKnob (w, w.knobs, "pitch", { 150, 10, 60, 80 });
    c.refreshWindowSurface (s);
    EXPECT_EQ (targets(), "cutoff gain");
    now += FenkStateTickGate::resyncMs;
    gate.update (1, 1, now);
    ASSERT_TRUE (gate.isOpen());
    c.refreshWindowSurface (s);
    EXPECT_EQ (targets(), "cutoff gain pitch");
    gate.update (1, 1, ++now);
    ASSERT_FALSE (gate.isOpen());

    gain.setVisible (false);
    c.refreshWindowSurface (s);
    EXPECT_EQ (targets(), "cutoff pitch");
    ASSERT_EQ (w.knobs.back().get(), &pitch);
    w.knobs.pop_back();
    c.refreshWindowSurface (s);
    EXPECT_EQ (targets(), "cutoff");

    gain.setVisible (true);
    c.refreshWindowSurface (s);
    EXPECT_EQ (targets(), "cutoff");
    w.setSize (w.getWidth() + 1, w.getHeight());
    c.refreshWindowSurface (s);
    EXPECT_EQ (targets(), "cutoff gain");
}

TEST (WindowSurfaces, EscapeTooltipsAndAssignToRows)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    WindowContent w;
    auto& cutoff = addKnob (w, w.knobs, "cutoff", { 10, 10, 60, 80 });
    juce::TextEditor field;
    w.addAndMakeVisible (field);
    field.setBounds (80, 150, 100, 24);
    c.attachWindowSurface (w, w, nullptr);
    auto& s = surfaceOf (c, w);
    w.setTopLeftPosition (300, 300);
    w.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    w.setVisible (true);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return w.isShowing(); }));

    // Escape with an arm ends it and is used; Shift+Escape and Escape with
    // nothing armed are left to the window.
    c.armMidiLearn ("cutoff", &cutoff, false);
    EXPECT_FALSE (s.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), &w));
    EXPECT_EQ (c.midiLearnView.midiArmedId, "cutoff");
    EXPECT_TRUE (s.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &w));
    EXPECT_TRUE (c.midiLearnView.midiArmedId.isEmpty());
    EXPECT_FALSE (s.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &w));

    // MIDI LEARN from the window's ASSIGN TO menu keeps the focus in the window.
    // The X focus moves asynchronously: ask until the field has it.
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] {
        field.grabKeyboardFocus();
        return field.hasKeyboardFocus (false);
    }));
    const int target = modTargetIndexOf ("cutoff");
    const auto rows = s.ownOverlay.extraItemsFor (target);
    int learn = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].text == "MIDI LEARN")
            learn = (int) i;
    ASSERT_GE (learn, 0);
    s.ownOverlay.onExtraItem (target, learn);
    EXPECT_EQ (c.midiLearnView.midiArmedId, "cutoff");
    EXPECT_TRUE (field.hasKeyboardFocus (false));
    EXPECT_FALSE (c.midiLearnView.suppressFocusGrab);
    c.cancelMidiLearnArm();

    // Tooltips: the main editor's help for the parameter, or the knob's own,
    // each with the notes; nothing without a main-editor knob.
    c.setControlHelp (c.filterPanels[0].cutoff.knob, "CUTOFF - the filter's corner.");
    EXPECT_EQ (cutoff.getTooltip(), "CUTOFF - the filter's corner. Right-click the knob to ASSIGN TO a MOD.");
    c.armMidiLearn ("cutoff", nullptr, false);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 9, 10), 0);
    p.captureLearnedControllers (midi);
    p.midiLearnTick (juce::Time::getMillisecondCounter());
    ASSERT_TRUE (p.setParamCurve ("cutoff", tent, 0));
    cutoff.setTooltip ("MINE.");
    EXPECT_EQ (cutoff.getTooltip(),
               "MINE. Right-click the knob to ASSIGN TO a MOD. MIDI: CC 9. RESPONSE CURVE: custom (your curve reshapes "
               "the knob position; right-click > EDIT or RESET RESPONSE CURVE).");
    p.clearAllMidiLearn();
    juce::String orphan;
    for (auto* q : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (q))
            if (c.findMidiKnob (ranged->getParameterID()) == nullptr)
            {
                orphan = ranged->getParameterID();
                break;
            }
    ASSERT_TRUE (orphan.isNotEmpty());
    auto& lonely = addKnob (w, w.knobs, orphan, { 10, 200, 60, 80 });
    EXPECT_EQ (lonely.getTooltip(), "");

    // ASSIGN TO rows of the DELAY sync multiplier act on DELAY alone.
    const auto delayRows = c.modOverlay.extraItemsFor (562);
    ASSERT_EQ (delayRows.size(), 7u);
    EXPECT_EQ (delayRows[2].text, "x1/8 TO x8");
    const auto& rack = p.fxRackState;
    c.modOverlay.onExtraItem (562, 2);
    EXPECT_EQ (rack.syncMultSet (1), 2);
    EXPECT_EQ (rack.syncMultSet (0), 0);
    EXPECT_EQ (rack.syncMultSet (2), 0);
    // A knob's rows follow its knob menu; targets without a knob get none.
    EXPECT_EQ (c.modOverlay.extraItemsFor (modTargetIndexOf ("aattack")).size(), 4u);
    EXPECT_TRUE (c.modOverlay.extraItemsFor (-1).empty());
    EXPECT_TRUE (c.modOverlay.extraItemsFor (100000).empty());
    w.removeFromDesktop();
}

TEST (WindowSurfaces, ARoutingFromTheShownXyPadSlotLaysTheClusterOutAgain)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    p.modEngine.slots[0].sourceType = talven::sourceXyPad;
    p.modEngine.slots[3].sourceType = talven::sourceXyPad;
    c.layoutLfoDrawer();
    const auto laidOut = c.xyPad.getBounds();
    ASSERT_GT (laidOut.getWidth(), 1);
    ASSERT_TRUE (c.modOverlay.onXyPadEdgesChanged);

    const juce::Rectangle<int> moved (0, 0, 1, 1);
    c.xyPad.setBounds (moved);
    c.modOverlay.onXyPadEdgesChanged (3);   // a slot the drawer does not show
    EXPECT_EQ (c.xyPad.getBounds(), moved);
    c.modOverlay.onXyPadEdgesChanged (0);
    EXPECT_EQ (c.xyPad.getBounds(), laidOut);
    // The same slot as another source kind: nothing.
    p.modEngine.slots[0].sourceType = talven::sourceLfo;
    c.xyPad.setBounds (moved);
    c.modOverlay.onXyPadEdgesChanged (0);
    EXPECT_EQ (c.xyPad.getBounds(), moved);
}
