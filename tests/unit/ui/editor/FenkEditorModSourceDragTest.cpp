// Routing by drag in the real editor's window: a MOD slot's title, its tab in
// the MODULATION header and the MOD output display are pressed, moved and
// released through the window as the mouse does, over CUTOFF, over an empty
// place and with Escape between; the routings and the undo history show
// what happened.
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "state/FenkModTargetTable.h"
#include "ui/modulation/FenkModSourceDrag.h"
#include "unit/ui/FenkRealWindowSupport.h"

using namespace fenkeditortest;

namespace
{
namespace sections = fenkeditorsections;

// The editor in a window with the FILTER and MODULATION sections open (the
// others closed, so that both fit), no undo history.
struct DragRig
{
    DragRig()
    {
        f.makeEditor();
        for (int s = 0; s < sections::count; ++s)
            c().setSectionCollapsed (s, s != sections::filter && s != sections::modulation);
        addEditorToDesktop (*f.editor);
        f.editor->setVisible (true);
        fenkuitest::pumpUntil ([this] { return f.editor->isShowing() && f.editor->getPeer() != nullptr; });
        c().grabKeyboardFocus();
        runMessageLoop (50);
        p().undoManager.clearUndoHistory();
    }
    ~DragRig()
    {
        release (juce::Point<int>());
        f.editor.reset();
    }
    FenkEditorContent& c() { return f.content(); }
    FenkAudioProcessor& p() { return *f.processor; }

    // The real mouse, through the editor's window, at screen points.
    void send (juce::Point<int> screen, juce::ModifierKeys mods)
    {
        auto* peer = f.editor->getPeer();
        ASSERT_NE (peer, nullptr);
        juce::ModifierKeys::currentModifiers = mods;
        time += 20;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (screen.toFloat()),
                                mods, 0.0f, 0.0f, time);
    }
    void press (juce::Point<int> screen)
    {
        send (screen, {});
        send (screen, juce::ModifierKeys::leftButtonModifier);
        held = true;
    }
    void moveTo (juce::Point<int> screen) { send (screen, juce::ModifierKeys::leftButtonModifier); }
    void release (juce::Point<int> screen)
    {
        if (! held)
            return;
        held = false;
        send (screen, {});
        juce::ModifierKeys::currentModifiers = {};
    }

    static juce::Point<int> centreOf (juce::Component& c) { return c.getScreenBounds().getCentre(); }

    // CUTOFF's place on the main overlay, on the screen.
    juce::Point<int> cutoff()
    {
        for (const auto& e : c().modOverlay.getTargets())
            if (e.target == modTargetIndexOf ("cutoff"))
                return c().modOverlay.localPointToGlobal (e.bounds.getCentre());
        ADD_FAILURE() << "CUTOFF is no target";
        return {};
    }
    // A place inside the editor's window that no overlay target covers.
    juce::Point<int> emptyPlace() { return f.editor->getScreenBounds().getTopLeft() + juce::Point<int> (6, 6); }

    juce::Point<int> tabOf (int slot)
    {
        return c().localPointToGlobal (c().headerTiles.modTabBounds[(size_t) slot].getCentre());
    }

    float depth (int slot, const char* target) { return p().getModDepth (slot, modTargetIndexOf (target)); }

    EditorFixture f;
    juce::int64 time = juce::Time::currentTimeMillis();
    bool held = false;
};

enum class Source { title, tab, display };

juce::Point<int> sourcePoint (DragRig& r, Source s, int slot)
{
    switch (s)
    {
        case Source::title: return DragRig::centreOf (r.c().modSlots[(size_t) slot].titleLabel);
        case Source::tab: return r.tabOf (slot);
        case Source::display: break;
    }
    return DragRig::centreOf (r.c().modDisplay);
}

const char* nameOf (Source s) { return s == Source::title ? "title" : (s == Source::tab ? "tab" : "output display"); }
} // namespace

// From each source: a few pixels do not start a drag; over CUTOFF the slot's
// targets are marked and CUTOFF highlighted; the release connects it as one
// "Connect MOD" step at depth 1 with the flash, and one UNDO takes it away.
TEST (EditorModSourceDrag, TitleTabAndOutputDisplayDropOntoCutoffConnectIt)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    for (const auto source : { Source::title, Source::tab, Source::display })
    {
        SCOPED_TRACE (nameOf (source));
        DragRig r;
        auto& c = r.c();
        ASSERT_TRUE (c.modSlots[0].titleLabel.isShowing());
        ASSERT_TRUE (c.modDisplay.isShowing());
        ASSERT_EQ (r.depth (0, "cutoff"), 0.0f);
        const auto from = sourcePoint (r, source, 0);
        const auto to = r.cutoff();
        ASSERT_TRUE (r.f.editor->getScreenBounds().contains (from)) << from.toString();
        ASSERT_TRUE (r.f.editor->getScreenBounds().contains (to)) << to.toString();

        r.press (from);
        r.moveTo (from + juce::Point<int> (2, 1));
        EXPECT_FALSE (c.modSourceDrag.isDragging());
        EXPECT_EQ (c.modOverlay.getSourceDrag().slot, -1);

        r.moveTo (from + (to - from) / 2);
        EXPECT_TRUE (c.modSourceDrag.isDragging());
        r.moveTo (to);
        const auto& view = c.modOverlay.getSourceDrag();
        EXPECT_EQ (view.slot, 0);
        EXPECT_EQ (view.hoverTarget, modTargetIndexOf ("cutoff"));
        ASSERT_TRUE (view.pointer.has_value());
        EXPECT_EQ (c.modOverlay.localPointToGlobal (view.pointer->roundToInt()), to);
        EXPECT_EQ (view.colour, c.modSlotColours[0]);
        EXPECT_TRUE (c.modOverlay.canSourceDrive (0, modTargetIndexOf ("resonance")));
        EXPECT_FALSE (c.modOverlay.canSourceDrive (0, fenkmodtargets::firstSlotTarget + 1)) << "its own target";

        r.release (to);
        EXPECT_FALSE (c.modSourceDrag.isDragging());
        EXPECT_EQ (c.modOverlay.getSourceDrag().slot, -1) << "the marks go with the drag";
        EXPECT_FLOAT_EQ (r.depth (0, "cutoff"), 1.0f);
        EXPECT_EQ (r.p().undoManager.getUndoDescriptions(), juce::StringArray ("Connect MOD"));
        EXPECT_EQ (c.modOverlay.getFlashTarget(), modTargetIndexOf ("cutoff"));

        c.undoOrRedo (false);
        EXPECT_EQ (r.depth (0, "cutoff"), 0.0f);
    }
}

// A release over an empty place, a drop on a target the slot drives already,
// and Escape in the middle of a drag: nothing routed, no undo step, no marks.
TEST (EditorModSourceDrag, EmptyPlacesDrivenTargetsAndEscapeChangeNothing)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    DragRig r;
    auto& c = r.c();
    const auto before = r.p().parameters.state.createCopy();
    const auto title = DragRig::centreOf (c.modSlots[0].titleLabel);

    r.press (title);
    r.moveTo (r.cutoff());
    r.moveTo (r.emptyPlace());
    EXPECT_EQ (c.modOverlay.getSourceDrag().hoverTarget, -1);
    r.release (r.emptyPlace());
    EXPECT_EQ (r.depth (0, "cutoff"), 0.0f);

    r.press (title);
    r.moveTo (r.cutoff());
    ASSERT_TRUE (c.modSourceDrag.isDragging());
    EXPECT_TRUE (c.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (c.modSourceDrag.isDragging());
    EXPECT_EQ (c.modOverlay.getSourceDrag().slot, -1);
    r.moveTo (r.cutoff() + juce::Point<int> (1, 0));
    r.release (r.cutoff());
    EXPECT_EQ (r.depth (0, "cutoff"), 0.0f);
    EXPECT_FALSE (r.p().undoManager.canUndo());
    EXPECT_TRUE (r.p().parameters.state.isEquivalentTo (before));

    // Driven already: neither marked nor connected again.
    r.p().setModDepth (0, modTargetIndexOf ("cutoff"), 0.5f);
    r.p().saveModRoutingsToState (nullptr);
    r.press (title);
    r.moveTo (r.cutoff());
    EXPECT_EQ (c.modOverlay.getSourceDrag().hoverTarget, -1);
    r.release (r.cutoff());
    EXPECT_FLOAT_EQ (r.depth (0, "cutoff"), 0.5f);
    EXPECT_FALSE (r.p().undoManager.canUndo());
}

// A plain click keeps what it did: the tab focuses its slot, the title and
// the display route nothing.
TEST (EditorModSourceDrag, APlainClickOnASourceIsNoDrag)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    DragRig r;
    auto& c = r.c();
    ASSERT_GE (c.addModSlot (0), 0);   // MOD 2
    c.focusModSlot (0);
    runMessageLoop (30);
    r.p().undoManager.clearUndoHistory();

    const auto tab = r.tabOf (1);
    r.press (tab);
    r.moveTo (tab + juce::Point<int> (1, 1));
    r.release (tab + juce::Point<int> (1, 1));
    EXPECT_EQ (c.modView.focusedModSlot, 1);
    for (const auto source : { Source::title, Source::display })
    {
        const auto at = sourcePoint (r, source, 1);
        r.press (at);
        r.release (at);
    }
    EXPECT_FALSE (c.modSourceDrag.isDragging());
    EXPECT_FALSE (r.p().undoManager.canUndo());
    for (int s = 0; s < 2; ++s)
        EXPECT_EQ (r.depth (s, "cutoff"), 0.0f);
}

// The dragged slot removed by an UNDO while the mouse is held: the drag ends
// and the release over CUTOFF routes nothing; the REDO brings the slot back
// unrouted.
TEST (EditorModSourceDrag, ASlotRemovedByUndoMidDragRoutesNothing)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    DragRig r;
    auto& c = r.c();
    ASSERT_EQ (c.addModSlot (0), 1);   // focused: its title shows in the drawer
    runMessageLoop (30);
    const auto title = DragRig::centreOf (c.modSlots[1].titleLabel);

    r.press (title);
    r.moveTo (r.cutoff());
    ASSERT_TRUE (c.modSourceDrag.isDragging());
    ASSERT_EQ (c.modOverlay.getSourceDrag().slot, 1);
    c.undoOrRedo (false);
    ASSERT_FALSE (r.p().isModSlotActive (1));
    r.moveTo (r.cutoff() + juce::Point<int> (1, 1));
    EXPECT_FALSE (c.modSourceDrag.isDragging());
    r.release (r.cutoff());
    EXPECT_EQ (r.depth (1, "cutoff"), 0.0f);
    EXPECT_FALSE (r.p().undoManager.canUndo());
    EXPECT_EQ (r.p().undoManager.getRedoDescription(), "Add MOD 2");

    c.undoOrRedo (true);
    EXPECT_TRUE (r.p().isModSlotActive (1));
    EXPECT_EQ (r.depth (1, "cutoff"), 0.0f);
}

// A floating window's overlay takes drops too: the MACROS window's knobs are
// marked, and a drop on one connects it.
TEST (EditorModSourceDrag, AFloatingWindowsTargetsTakeTheDrop)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    DragRig r;
    auto& c = r.c();
    ASSERT_EQ (c.addModSlot (talven::sourceMacro), 1);   // the window shows MACRO slots
    c.focusModSlot (0);
    runMessageLoop (30);
    r.p().undoManager.clearUndoHistory();
    c.openMacroPopout();
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return c.isMacroPopoutShowing(); }));
    FenkModOverlay* overlay = nullptr;
    ASSERT_TRUE (runMessageLoopUntil ([&] {
        for (auto& s : c.windowSurfaces)
            if (s->content.getComponent() == &c.macroPopout->content && ! s->activeOverlay->getTargets().empty())
                overlay = s->activeOverlay;
        return overlay != nullptr;
    }));
    // Beside the editor's MOD drawer, where the press is.
    auto& window = *c.macroPopout;
    window.setTopLeftPosition (r.f.editor->getScreenBounds().getRight() - window.getWidth() - 10, 10);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! window.getScreenBounds().contains (DragRig::centreOf (c.modSlots[0].titleLabel)); }));
    const auto entry = overlay->getTargets().front();
    ASSERT_TRUE (overlay->canSourceDrive (0, entry.target));
    const auto at = overlay->localPointToGlobal (entry.bounds.getCentre());

    r.press (DragRig::centreOf (c.modSlots[0].titleLabel));
    r.moveTo (at + juce::Point<int> (20, 20));
    r.moveTo (at);
    EXPECT_EQ (overlay->getSourceDrag().hoverTarget, entry.target);
    EXPECT_EQ (c.modOverlay.getSourceDrag().hoverTarget, -1);
    r.release (at);
    EXPECT_FLOAT_EQ (r.p().getModDepth (0, entry.target), 1.0f);
    EXPECT_EQ (r.p().undoManager.getUndoDescriptions(), juce::StringArray ("Connect MOD"));
    EXPECT_EQ (overlay->getSourceDrag().slot, -1);

    // The window closed: a drag over where it was routes nothing there.
    c.macroPopout.reset();
    r.press (DragRig::centreOf (c.modSlots[0].titleLabel));
    r.moveTo (r.emptyPlace());
    r.release (r.emptyPlace());
    EXPECT_EQ (r.p().undoManager.getUndoDescriptions().size(), 1);
}
