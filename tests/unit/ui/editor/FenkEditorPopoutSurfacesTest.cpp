// The surfaces of the real MACROS popout and MOD MATRIX windows: one per
// window content however often it opens, knob targets that follow the
// popout's scrolling and hidden panes, Escape ending an arm, the matrix
// overlay repainting when a route is bypassed, and value boxes that ring
// stacks never take.
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "state/FenkModTargetTable.h"
#include "ui/modulation/FenkModOverlayGeometry.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <stdexcept>

using namespace fenkeditortest;

namespace
{
FenkEditorContent::WinSurface& surfaceOf (FenkEditorContent& c, juce::Component& content)
{
    for (auto& s : c.windowSurfaces)
        if (s->content.getComponent() == &content)
            return *s;
    throw std::runtime_error ("no surface");
}

int surfacesFor (FenkEditorContent& c, juce::Component& content)
{
    int n = 0;
    for (auto& s : c.windowSurfaces)
        n += s->content.getComponent() == &content ? 1 : 0;
    return n;
}

bool isTarget (const FenkEditorContent::WinSurface& s, const juce::String& id)
{
    for (auto& e : s.ownOverlay.getTargets())
        if (e.target == modTargetIndexOf (id))
            return true;
    return false;
}

struct PopoutSurfaces
{
    PopoutSurfaces()
    {
        f.makeEditor();
        addEditorToDesktop (*f.editor);
        f.editor->setVisible (true);
        fenkuitest::pumpUntil ([this] { return f.editor->isShowing(); });
    }
    ~PopoutSurfaces()
    {
        p().cancelMidiLearnArm();
        f.editor.reset();
    }
    FenkEditorContent& c() { return f.content(); }
    FenkAudioProcessor& p() { return *f.processor; }

    // Every slot a MACRO, then the popout, kept small so its panes scroll.
    FenkMacroPopout& openMacros()
    {
        for (int s = 0; s < 12; ++s)
        {
            p().setModSlotActive (s, true, nullptr);
            p().setModSlotSource (s, talven::sourceMacro);
        }
        c().openMacroPopout();
        auto& window = *c().macroPopout;
        fenkuitest::pumpUntil ([&] { return window.content.paneCount() == 12; }, 10000);
        fenkuitest::pumpFor (50);
        // The content itself made small (the window manager may size the
        // window as it likes); the checks below run without the message loop.
        window.content.setSize (460, 250);
        c().refreshWindowSurfaces();
        return window.content;
    }
    EditorFixture f;
};
} // namespace

TEST (PopoutSurfaces, MacrosPopoutKeepsOneSurfaceAndItsTargetsFollowTheScroll)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    PopoutSurfaces t;
    auto& c = t.c();
    auto& macros = t.openMacros();
    ASSERT_EQ (surfacesFor (c, macros), 1);
    auto& s = surfaceOf (c, macros);
    EXPECT_TRUE (s.usesOwnOverlay);
    ASSERT_TRUE (c.macroPopout->onKnobMidiMenu) << "the window's knob host is wired";

    ASSERT_TRUE (isTarget (s, "lfo1_macro"));
    ASSERT_GT (macros.getViewport().getViewedComponent()->getHeight(), macros.getViewport().getHeight());
    macros.getViewport().setViewPosition (0, macros.getHolder().getHeight());
    c.refreshWindowSurfaces();
    EXPECT_FALSE (isTarget (s, "lfo1_macro")) << "scrolled out of view";
    EXPECT_TRUE (isTarget (s, "lfo12_macro"));
    macros.getViewport().setViewPosition (0, 0);
    c.refreshWindowSurfaces();
    EXPECT_TRUE (isTarget (s, "lfo1_macro")) << "back in view";

    // A hidden pane's knob is neither armed nor a target.
    macros.panes[1]->setVisible (false);
    c.armMidiLearn ("lfo2_macro", nullptr, false);
    c.refreshWindowSurfaces();
    EXPECT_FALSE (isTarget (s, "lfo2_macro"));
    EXPECT_EQ (s.armOverlay.getArmedTarget(), nullptr);
    macros.panes[1]->setVisible (true);
    c.refreshWindowSurfaces();
    EXPECT_EQ (s.armOverlay.getArmedTarget(), &macros.panes[1]->knob);

    // Escape with Shift keeps the arm; plain Escape ends it.
    EXPECT_FALSE (s.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0),
                                &macros));
    EXPECT_EQ (c.midiLearnView.midiArmedId, "lfo2_macro");
    EXPECT_TRUE (s.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &macros));
    EXPECT_TRUE (c.midiLearnView.midiArmedId.isEmpty());

    // A second open (closed first) adds no surface.
    c.macroPopout->setVisible (false);
    c.openMacroPopout();
    c.openMacroPopout();
    EXPECT_EQ (surfacesFor (c, macros), 1);
}

TEST (PopoutSurfaces, MatrixSurfaceRepaintsOnBypassAndValueBoxesStayFree)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    PopoutSurfaces t;
    auto& c = t.c();
    auto& p = t.p();
    p.setModSlotActive (0, true, nullptr);
    p.setModSlotActive (3, true, nullptr);
    const int rate = modTargetIndexOf ("lfo1_rate");
    p.setModDepth (3, rate, 0.5f);

    c.openModMatrix();
    auto& matrix = c.modMatrixWindow->content;
    fenkuitest::pumpUntil ([&] { return matrix.isShowing(); }, 10000);
    matrix.showInInspector ({ 1, 0, -1, -1 });
    fenkuitest::pumpUntil ([&] {
        c.refreshWindowSurfaces();
        return surfacesFor (c, matrix) == 1;
    });
    ASSERT_EQ (surfacesFor (c, matrix), 1);
    c.closeModMatrix();
    c.openModMatrix();
    EXPECT_EQ (surfacesFor (c, matrix), 1) << "reopening adds no surface";
    // The reopened window shows its inspector's knobs again.
    fenkuitest::pumpUntil ([&] {
        c.refreshWindowSurfaces();
        return surfacesFor (c, matrix) == 1 && isTarget (surfaceOf (c, matrix), "lfo1_rate");
    });

    auto& s = surfaceOf (c, matrix);
    ASSERT_TRUE (isTarget (s, "lfo1_rate"));
    const auto hash = s.routeHash;
    const auto signature = s.targetSignature;
    p.setRouteBypassed (3, rate, true, nullptr);
    c.refreshWindowSurfaces();
    EXPECT_NE (s.routeHash, hash) << "a bypass alone changes the route state";
    EXPECT_EQ (s.targetSignature, signature) << "no target moved";
    const auto bypassed = s.routeHash;
    c.refreshWindowSurfaces();
    EXPECT_EQ (s.routeHash, bypassed) << "a still window keeps its hash";

    // With SHOW ALL the ring stack takes clicks on the ring, never in the
    // knob's value box.
    c.showAllButton.setToggleState (true, juce::dontSendNotification);
    c.refreshWindowSurfaces();
    ASSERT_TRUE (s.ownOverlay.getShowAll());
    const FenkModOverlay::ModTarget* entry = nullptr;
    for (auto& e : s.ownOverlay.getTargets())
        if (e.target == rate)
            entry = &e;
    ASSERT_NE (entry, nullptr);
    if (! entry->keepOut.isEmpty())
    {
        const auto box = entry->keepOut.getCentre();
        EXPECT_FALSE (s.ownOverlay.hitTest (box.x, box.y));
    }
    c.showAllButton.setToggleState (false, juce::dontSendNotification);
    c.closeModMatrix();
}

TEST (PopoutSurfaces, RingStacksNeverTakeAClickInAKnobsValueBox)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    struct Content : juce::Component, FenkWindowKnobHost
    {
    } window;
    window.setBounds (0, 0, 300, 200);
    window.setVisible (true);
    FenkWindowKnob knob;
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 16);
    fenkSetMidiParam (knob, "cutoff");
    window.addAndMakeVisible (knob);
    knob.setBounds (100, 40, 80, 100);
    const int cutoff = modTargetIndexOf ("cutoff");
    for (int s : { 2, 3, 4 })
    {
        p.setModSlotActive (s, true, nullptr);
        p.setModDepth (s, cutoff, 0.5f);
    }

    c.attachWindowSurface (window, window, nullptr);
    c.showAllButton.setToggleState (true, juce::dontSendNotification);
    auto& s = surfaceOf (c, window);
    c.refreshWindowSurface (s);
    ASSERT_TRUE (s.ownOverlay.getShowAll());
    ASSERT_EQ (s.ownOverlay.getTargets().size(), 1u);
    const auto& e = s.ownOverlay.getTargets()[0];
    ASSERT_FALSE (e.keepOut.isEmpty());

    // Two points as far from the knob's centre: the one above the ring is
    // the stack's, the one in the value box below is not.
    const auto round = fenkmodgeom::roundOf (e.bounds);
    const float d = round.stackRadius (1);
    const auto x = (int) std::lround (round.cx);
    const int above = (int) std::lround (round.cy - d), below = (int) std::lround (round.cy + d);
    ASSERT_TRUE (fenkmodgeom::inKeepOut (e.keepOut, { (float) x, (float) below }));
    // Shift + click on a ring stack picks its route (the overlay takes it).
    const auto saved = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (s.ownOverlay.hitTest (x, above));
    EXPECT_FALSE (s.ownOverlay.hitTest (x, below));
    juce::ModifierKeys::currentModifiers = saved;
    c.showAllButton.setToggleState (false, juce::dontSendNotification);
}
