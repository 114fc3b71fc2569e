// What the musician meets first in the main window: HIGH CONTRAST chosen
// from the gear menu recolours the controls already built; the refresh tick's
// RESO / DECAY help, the ORDER combo in SEQ mode and the scroll bar thumb.
#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "library/FenkDiagLog.h"
#include "library/FenkUserData.h"
#include "ui/foundation/FenkPalette.h"
#include "unit/ui/FenkRealWindowSupport.h"
#include "unit/ui/editor/FenkEditorMenuSpy.h"

using namespace fenkeditortest;

namespace
{
juce::String helpOf (FenkEditorContent& c, const juce::Component& comp)
{
    const auto it = c.hoverHelp.helpTexts.find (&comp);
    return it != c.hoverHelp.helpTexts.end() ? it->second : juce::String();
}

// Every section open in a window 500 px high: the page scrolls.
void makeScrollable (EditorFixture& f)
{
    for (int s = 0; s < fenkeditorsections::count; ++s)
        f.content().setSectionCollapsed (s, false);
    f.editor->setSize (900, 500);
}
} // namespace

TEST (EditorHighContrast, TheGearMenuSwitchRecoloursControlsBuiltEarlier)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& editor = f.makeEditor();
    auto& c = f.content();
    addEditorToDesktop (editor);
    editor.setVisible (true);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return editor.isShowing() && editor.getPeer() != nullptr; }));
    c.grabKeyboardFocus();
    MenuSpy spy;
    spy.install();
    ASSERT_FALSE (fenkpalette::highContrast);

    auto& fmMode = c.fmKnobs[0].caption;   // FM MODE, dim text
    auto& fxType = c.fxModules[0].typeCombo;   // SATURATE's type box, text
    const auto dimBefore = fenkpalette::dimText, textBefore = fenkpalette::text;
    ASSERT_EQ (fmMode.findColour (juce::Label::textColourId), dimBefore);
    ASSERT_EQ (fxType.findColour (juce::ComboBox::textColourId), textBefore);
    ASSERT_EQ (c.presetBox.findColour (juce::ComboBox::textColourId), textBefore);

    auto chooseHighContrast = [&] (bool wanted) {
        clickThroughPeer (editor, c.settingsButton, juce::ModifierKeys::leftButtonModifier);
        auto* menu = MenuSpy::waitForMenu();
        ASSERT_NE (menu, nullptr);
        ASSERT_TRUE (spy.choose (*menu, "HIGH CONTRAST"));
        ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return fenkpalette::highContrast == wanted; }));
    };

    chooseHighContrast (true);
    ASSERT_TRUE (fenkpalette::highContrast);
    EXPECT_EQ (fenkpalette::dimText, juce::Colour (0xFFF6F6F6));
    EXPECT_EQ (fmMode.findColour (juce::Label::textColourId), fenkpalette::dimText);
    EXPECT_EQ (fxType.findColour (juce::ComboBox::textColourId), fenkpalette::text);
    EXPECT_EQ (c.presetBox.findColour (juce::ComboBox::textColourId), fenkpalette::text);
    EXPECT_EQ (c.panicButton.findColour (juce::TextButton::textColourOffId), fenkpalette::highlight);

    // And back: the colours they were built with.
    chooseHighContrast (false);
    if (fenkpalette::highContrast)
        fenkSetHighContrast (false);   // the process palette back for the tests that follow
    ASSERT_FALSE (fenkpalette::highContrast);
    EXPECT_EQ (fmMode.findColour (juce::Label::textColourId), dimBefore);
    EXPECT_EQ (fxType.findColour (juce::ComboBox::textColourId), textBefore);
    EXPECT_EQ (c.presetBox.findColour (juce::ComboBox::textColourId), textBefore);
    EXPECT_EQ (c.panicButton.findColour (juce::TextButton::textColourOffId), juce::Colour (0xFFFF0000));
    editor.setVisible (false);
}

TEST (EditorRefreshTick, TheResoKnobsHelpFollowsItsDecayCaption)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    p.setFilter2Active (true, nullptr);
    for (int k = 0; k < 2; ++k)
    {
        auto& reso = c.filterPanels[(size_t) k].reso;
        const juce::String prefix = k == 1 ? "FILTER 2: " : "";
        const auto resoHelp = helpOf (c, reso.knob);
        ASSERT_TRUE (resoHelp.startsWith (prefix + "RESO - ")) << resoHelp;

        // The TYPE box set to RESO (type 9 of 0..9), as its menu does.
        c.filterPanels[(size_t) k].typeBox.setSelectedId (10, juce::sendNotificationSync);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return reso.caption.getText() == "DECAY"; })) << k;
        EXPECT_TRUE (helpOf (c, reso.knob).startsWith (prefix + "DECAY - how long the fundamental mode rings"));
        EXPECT_TRUE (helpOf (c, reso.knob).endsWith ("The readout is the 60 dB ring time."));
        EXPECT_EQ (helpOf (c, reso.caption), helpOf (c, reso.knob));

        c.filterPanels[(size_t) k].typeBox.setSelectedId (1, juce::sendNotificationSync);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return reso.caption.getText() == "RESO"; })) << k;
        EXPECT_EQ (helpOf (c, reso.knob), resoHelp);
    }
}

TEST (EditorRefreshTick, SeqModeDisablesAndDimsOrderAndSaysWhy)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    c.setSectionCollapsed (fenkeditorsections::play, false);
    auto& order = c.playCombos[FenkEditorContent::playComboOrder];
    auto& mode = c.playCombos[FenkEditorContent::playComboMode];
    ASSERT_TRUE (helpOf (c, order.box).startsWith ("ORDER - how held notes are stepped through:"));
    ASSERT_TRUE (order.box.isEnabled());

    mode.box.setSelectedItemIndex (1, juce::sendNotificationSync);   // SEQ
    EXPECT_FALSE (order.box.isEnabled());
    EXPECT_NEAR (order.box.getAlpha(), 0.35f, 0.5f / 255.0f);   // held as a byte
    EXPECT_EQ (helpOf (c, order.box), "Inactive in SEQ: SEQ always plays the pattern grid.");

    // Undo (or a load) sets the mode behind the combo's back: the tick follows.
    mode.box.setSelectedItemIndex (0, juce::sendNotificationSync);
    ASSERT_TRUE (order.box.isEnabled());
    setNormalised (*f.processor, "play_mode", 1.0f);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! order.box.isEnabled(); }));
    setNormalised (*f.processor, "play_mode", 0.0f);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return order.box.isEnabled(); }));
    EXPECT_FLOAT_EQ (order.box.getAlpha(), 1.0f);
    EXPECT_TRUE (helpOf (c, order.box).startsWith ("ORDER - how held notes are stepped through:"));
}

TEST (EditorRefreshTick, TheScrollThumbShowsFaintlyWhileHoveredDraggedOrJustScrolled)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    makeScrollable (f);
    ASSERT_GT (c.scrolling.maxScrollY, 0);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return c.scrolling.scrollBarAlpha == 0.0f; }));

    // A wheel turn shows the thumb, eased in, never above 0.22.
    c.mouseWheelMove (mouseEvent (c, { 450.0f, 300.0f }), wheel (-0.2f));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return c.scrolling.scrollBarAlpha > 0.0f; }));
    EXPECT_LT (c.scrolling.scrollBarAlpha, 0.22f);   // the first tick moves it a quarter of the way
    // It takes about 16 ticks to get there; a busy machine (or a sanitizer
    // build) may tick fewer times in the 900 ms a turn keeps it up, so the
    // turn is kept recent until it has.
    ASSERT_TRUE (runMessageLoopUntil ([&] {
        c.scrolling.lastScrollActivityMs = juce::Time::getMillisecondCounter();
        return c.scrolling.scrollBarAlpha == 0.22f;
    }));
    // ... and it fades once 900 ms have passed.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return c.scrolling.scrollBarAlpha == 0.0f; }));

    // The pointer on the bar's strip keeps it up; off it, it fades.
    const int x = c.getWidth() - 10, y = 200;
    c.helpMouseListener.mouseMove (mouseEvent (c, { (float) x, (float) y }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return c.scrolling.scrollBarAlpha == 0.22f; }));
    fenkuitest::pumpFor (1100);
    EXPECT_FLOAT_EQ (c.scrolling.scrollBarAlpha, 0.22f);
    c.helpMouseListener.mouseMove (mouseEvent (c, { 300.0f, (float) y }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return c.scrolling.scrollBarAlpha == 0.0f; }));

    // Dragging the thumb keeps it up too.
    const auto thumb = c.scrollBarThumbArea().getCentre();
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    c.mouseDown (mouseEvent (c, thumb, left));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return c.scrolling.scrollBarAlpha == 0.22f; }));
    c.mouseUp (mouseEvent (c, thumb, left));

    // With PAUSE ANIMATIONS on, a scroll rests the animations for 200 ms.
    c.settingsFlags.pauseAnimOnDrag = true;
    c.scrolling.lastScrollActivityMs = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (c.tickScrollBar (c.scrolling.lastScrollActivityMs + 150));
    EXPECT_FALSE (c.tickScrollBar (c.scrolling.lastScrollActivityMs + 250));
    c.settingsFlags.pauseAnimOnDrag = false;
    EXPECT_FALSE (c.tickScrollBar (c.scrolling.lastScrollActivityMs + 150));
}

TEST (EditorDiagLog, TheLogHeaderNamesTheVersionTheTopBarShows)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    makeScrollable (f);
    // A wheel turn on the page is traced into the log, which opens with its header.
    c.mouseWheelMove (mouseEvent (c, { 450.0f, 300.0f }), wheel (-0.2f));
    const auto log = FenkUserData::dataRoot().getChildFile (FenkDiagLog::fileName).loadFileAsString();
    ASSERT_TRUE (log.startsWith ("==== Fenk diag session ")) << log;
    EXPECT_TRUE (log.contains ("\nplugin v" + c.buildVersionText + " | OS: ")) << log;
    EXPECT_EQ (c.buildVersionText, juce::String (JucePlugin_VersionString));
}

// The tick's mirrors of the tree and the parameters skip their work while
// neither moved, yet nothing they show stays behind: a change reaches them on
// the next ticks, and what no counter sees (the engine's own record) within
// the resync time.
TEST (EditorRefreshTick, TheStateMirrorsFollowEveryChangeAndCatchUpOnWhatNoCounterSees)
{
    EditorFixture f;
    auto& p = f.makeProcessor();
    f.makeEditor();
    auto& c = f.content();
    c.setSectionCollapsed (fenkeditorsections::modulation, false);
    runMessageLoop (700);   // quiet: the gate is closed between resyncs
    auto& m = c.modSlots[0];
    ASSERT_EQ (m.sourceBox.getSelectedId(), 1);

    // A host-side change of the tree: shown on the next ticks.
    p.setModSlotSource (0, 2);
    runMessageLoop (150);
    EXPECT_EQ (m.sourceBox.getSelectedId(), 3);

    // The engine's record changed behind the counters' back.
    runMessageLoop (700);
    const double stepsBefore = m.stepsSlider.getValue();
    p.modEngine.slots[0].stepSequence.steps = (int) stepsBefore == 5 ? 6 : 5;
    const int wanted = p.modEngine.slots[0].stepSequence.steps;
    runMessageLoop ((int) FenkStateTickGate::resyncMs + 200);
    EXPECT_EQ ((int) m.stepsSlider.getValue(), wanted);

    // A section collapsed by an undo step (the tree) is collapsed on screen.
    c.setSectionCollapsed (fenkeditorsections::filter, false);
    runMessageLoop (100);
    p.parameters.state.setProperty (juce::Identifier (FenkEditorContent::sectionStateKey (fenkeditorsections::filter)),
                                    true, nullptr);
    runMessageLoop (150);
    EXPECT_TRUE (c.sectionView.sectionCollapsed[fenkeditorsections::filter]);
}

TEST (EditorRefreshTick, TheStateGateOpensOnChangesForTheSettleTimeAndToResync)
{
    struct Tick
    {
        std::uint64_t settings;
        std::uint32_t tree;
        juce::uint32 now;
        bool open;
        const char* what;
    };
    constexpr juce::uint32 start = 0xFFFFFF00u;   // the millisecond counter wraps meanwhile
    const Tick ticks[] = {
        { 7, 3, start, true, "the first tick" },
        { 7, 3, start + 33, true, "within the settle time" },
        { 7, 3, start + 499, true, "still settling" },
        { 7, 3, start + 533, false, "quiet" },
        { 7, 3, start + 566, false, "quiet" },
        { 7, 3, start + 999, true, "the resync" },
        { 7, 3, start + 1033, false, "quiet after the resync" },
        { 8, 3, start + 1066, true, "a parameter moved" },
        { 8, 3, start + 1560, true, "settling" },
        { 8, 3, start + 1600, false, "quiet" },
        { 8, 4, start + 1633, true, "the tree changed" },
        { 8, 4, start + 1700, true, "settling" },
        { 8, 4, start + 2140, false, "quiet" },
    };
    FenkStateTickGate gate;
    for (const auto& t : ticks)
    {
        gate.update (t.settings, t.tree, t.now);
        EXPECT_EQ (gate.isOpen(), t.open) << t.what << " at +" << (juce::uint32) (t.now - start);
    }
}
