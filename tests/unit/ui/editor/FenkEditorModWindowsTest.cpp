// The MOD windows of the real editor on a real processor: the MSEG window's
// playhead of a VOICE slot, the X/Y cluster after a REMAP's OK and CANCEL,
// NEW MOD in ASSIGN TO from a right click on CUTOFF (one undo step with its
// routing), and the X/Y PADS
// popout's window surface.
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "state/FenkModTargetTable.h"
#include "ui/editors/FenkDrawEditorWindows.h"
#include "unit/ui/FenkRealWindowSupport.h"
#include "unit/ui/editor/FenkEditorMenuSpy.h"

#include <stdexcept>

using namespace fenkeditortest;

namespace
{
const juce::String bent = "N 0.0000,0.0000 0.5000,0.8000 1.0000,1.0000 | 0.0000 0.0000 | 1 1";

struct ModWindows
{
    ModWindows()
    {
        f.makeEditor();
        addEditorToDesktop (*f.editor);
        f.editor->setVisible (true);
        fenkuitest::pumpUntil ([this] { return f.editor->isShowing() && f.editor->getPeer() != nullptr; });
        c().grabKeyboardFocus();
        p().undoManager.clearUndoHistory();
    }
    ~ModWindows()
    {
        p().cancelMidiLearnArm();
        juce::PopupMenu::dismissAllActiveMenus();
        f.editor.reset();
    }
    FenkEditorContent& c() { return f.content(); }
    FenkAudioProcessor& p() { return *f.processor; }

    void render (int blocks, juce::MidiBuffer first = {})
    {
        juce::AudioBuffer<float> buffer (2, 512);
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                midi = first;
            buffer.clear();
            p().processBlock (buffer, midi);
        }
    }

    // Slot 1 as the shown X/Y PAD slot, its edge 0 routed to CUTOFF.
    int xySlotOnCutoff()
    {
        const int target = modTargetIndexOf ("cutoff");
        p().setModSlotActive (xy, true, nullptr);
        p().setModSlotSource (xy, talven::sourceXyPad);
        p().setXyPadTarget (xy, 0, target);
        p().setModDepth (xy, target, 1.0f);
        c().setSectionCollapsed (fenkeditorsections::modulation, false);
        c().focusModSlot (xy);
        return target;
    }

    FenkDrawEditor& remap() { return c().drawEditorWindows->remap->content; }

    static constexpr int xy = 1;
    EditorFixture f;
};
} // namespace

TEST (EditorModWindows, TheMsegWindowOfAVoiceSlotFollowsTheNewestVoice)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    ModWindows t;
    auto& p = t.p();
    auto& c = t.c();
    p.setModSlotSource (0, talven::sourceMseg);
    p.setModMsegPerVoice (0, true);
    ASSERT_EQ (p.modEngine.slots[0].perVoice, 1);
    p.prepareToPlay (48000.0, 512);

    c.setSectionCollapsed (fenkeditorsections::modulation, false);
    c.focusModSlot (0);
    c.modSlots[0].msegEditButton.triggerClick();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return c.drawEditorWindows != nullptr && c.drawEditorWindows->mseg != nullptr
                                                     && c.drawEditorWindows->mseg->isVisible(); }));
    auto& ed = c.drawEditorWindows->mseg->content;

    // No voice: no playhead.
    t.render (2);
    ed.timerCallback();
    EXPECT_EQ (ed.msegPlayhead, -1.0f);

    // A held note: the newest voice's phase, moving on with the blocks.
    juce::MidiBuffer on;
    on.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    t.render (8, on);
    ed.timerCallback();
    const float first = ed.msegPlayhead;
    EXPECT_GT (first, 0.0f);
    EXPECT_LE (first, 1.0f);
    EXPECT_FLOAT_EQ (first, p.editorFeeds.modDisplayFeeds[0].voicePhase.load());
    t.render (8);
    ed.timerCallback();
    EXPECT_GT (ed.msegPlayhead, first);

    // All voices gone: -1 again.
    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    p.releaseResources();
    p.prepareToPlay (48000.0, 512);   // a fresh start: every voice free
    t.render (2);
    ed.timerCallback();
    EXPECT_EQ (ed.msegPlayhead, -1.0f);
    ed.commitAndClose();
}

TEST (EditorModWindows, RemapOkAndCancelRelayTheXyClusterOut)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    ModWindows t;
    auto& c = t.c();
    auto& p = t.p();
    const int target = t.xySlotOnCutoff();
    auto& edge = c.xySourceButtons[0];
    ASSERT_FALSE (edge.showEdgeLine);

    // OK with a curve: the edge shows its dashed remap mark at once.
    c.openRemapEditor (ModWindows::xy, target, 0);
    auto& ed = t.remap();
    ASSERT_TRUE (ed.loadCurveText (bent));
    ed.renderCurveSamples();
    ed.timerCallback();
    ed.okButton.triggerClick();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return ! ed.isShowing(); }));
    ASSERT_TRUE (p.routeRemapActive (ModWindows::xy, target));
    EXPECT_TRUE (edge.showEdgeLine);

    // RESET REMAP's curve tried live, the drawer laid out meanwhile (a
    // resize), then CANCEL: the mark follows the routing back.
    p.clearRouteRemap (ModWindows::xy, target, nullptr);
    c.layoutLfoDrawer();
    ASSERT_FALSE (edge.showEdgeLine);
    c.openRemapEditor (ModWindows::xy, target, 0);
    ASSERT_TRUE (ed.loadCurveText (bent));
    ed.renderCurveSamples();
    ed.timerCallback();
    c.layoutLfoDrawer();
    ASSERT_TRUE (edge.showEdgeLine);
    ed.cancelButton.triggerClick();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return ! ed.isShowing(); }));
    ASSERT_FALSE (p.routeRemapActive (ModWindows::xy, target));
    EXPECT_FALSE (edge.showEdgeLine);
}

TEST (EditorModWindows, NewModInAssignToFromARightClickOnCutoff)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    ModWindows t;
    auto& c = t.c();
    auto& p = t.p();
    MenuSpy spy;
    spy.install();
    c.setSectionCollapsed (fenkeditorsections::filter, false);
    ASSERT_TRUE (p.isModSlotActive (0));
    ASSERT_FALSE (p.isModSlotActive (1));
    auto& cutoff = c.filterPanels[0].cutoff.knob;
    ASSERT_TRUE (cutoff.isShowing());

    // On the knob's dial, where the overlay takes the right click.
    const FenkModOverlay::ModTarget* entry = nullptr;
    for (const auto& e : c.modOverlay.getTargets())
        if (e.target == modTargetIndexOf ("cutoff"))
            entry = &e;
    ASSERT_NE (entry, nullptr);
    clickThroughPeer (*t.f.editor, c.modOverlay, juce::ModifierKeys::rightButtonModifier, entry->bounds.getCentre());
    auto* menu = MenuSpy::waitForMenu();
    ASSERT_NE (menu, nullptr);
    const auto* newMod = spy.find (*menu, "NEW MOD");
    ASSERT_NE (newMod, nullptr);
    EXPECT_TRUE (newMod->active);

    // Down to NEW MOD, right into its kinds (LFO first), Return.
    juce::Component* kinds = nullptr;
    for (int i = 0; i < 16 && kinds == nullptr; ++i)
    {
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        bool onNewMod = false;
        for (auto& r : spy.rowsOf (*menu))
            onNewMod = onNewMod || (r.highlighted && r.text == "NEW MOD");
        if (! onNewMod)
            continue;
        menu->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
        fenkuitest::pumpUntil ([&] {
            auto& desktop = juce::Desktop::getInstance();
            for (int k = desktop.getNumComponents(); --k >= 0;)
                if (auto* w = desktop.getComponent (k); w != menu && w != t.f.editor.get() && w->isShowing())
                    return (kinds = w) != nullptr;
            return false;
        });
    }
    ASSERT_NE (kinds, nullptr);
    bool lfoLit = false;
    for (auto& r : spy.rowsOf (*kinds))
        lfoLit = lfoLit || (r.highlighted && r.text == "LFO");
    ASSERT_TRUE (lfoLit);
    kinds->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (fenkuitest::pumpUntil ([] { return fenkuitest::openMenuWindow() == nullptr; }));
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return p.isModSlotActive (1); }));

    const auto cutoffTarget = (size_t) modTargetIndexOf ("cutoff");
    EXPECT_EQ (p.getModSlotSource (1), talven::sourceLfo);
    EXPECT_NE (p.modEngine.depth[1][cutoffTarget], 0.0f);
    // The slot and its routing are one step: one UNDO takes both away, one
    // REDO brings both back.
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray ("Add MOD 2"));
    c.undoOrRedo (false);
    EXPECT_FALSE (p.isModSlotActive (1));
    EXPECT_EQ (p.modEngine.depth[1][cutoffTarget], 0.0f);
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_EQ (p.undoManager.getRedoDescription(), "Add MOD 2");
    c.undoOrRedo (true);
    EXPECT_TRUE (p.isModSlotActive (1));
    EXPECT_EQ (p.getModSlotSource (1), talven::sourceLfo);
    EXPECT_FLOAT_EQ (p.modEngine.depth[1][cutoffTarget], 1.0f);
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray ("Add MOD 2"));
}

TEST (EditorModWindows, TheXyPadsPopoutWearsAWindowSurface)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    ModWindows t;
    auto& c = t.c();
    t.xySlotOnCutoff();
    ASSERT_TRUE (c.xyPopoutButton.isShowing());
    c.xyPopoutButton.triggerClick();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return c.isXyPopoutShowing(); }));
    auto& popout = c.xyPopout->content;

    int surfaces = 0;
    FenkEditorContent::WinSurface* surface = nullptr;
    for (auto& s : c.windowSurfaces)
        if (s->content.getComponent() == &popout)
            ++surfaces, surface = s.get();
    ASSERT_EQ (surfaces, 1);
    EXPECT_TRUE (surface->usesOwnOverlay);
    EXPECT_TRUE (c.xyPopout->onKnobMidiMenu) << "the window's knob host is wired";
    EXPECT_EQ (surface->armOverlay.getParentComponent(), &popout);

    // Escape in the popout ends a MIDI-learn arm, as in the other windows.
    c.armMidiLearn ("cutoff", nullptr, false);
    ASSERT_EQ (c.midiLearnView.midiArmedId, "cutoff");
    EXPECT_TRUE (surface->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &popout));
    EXPECT_TRUE (c.midiLearnView.midiArmedId.isEmpty());

    // Opened again after a close: still one surface.
    c.xyPopout->setVisible (false);
    c.openXyPopout();
    surfaces = 0;
    for (auto& s : c.windowSurfaces)
        surfaces += s->content.getComponent() == &popout ? 1 : 0;
    EXPECT_EQ (surfaces, 1);
}
