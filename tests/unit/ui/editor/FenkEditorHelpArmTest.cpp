#include "unit/ui/editor/FenkEditorTestSupport.h"

#include "unit/ui/FenkRealWindowSupport.h"
#include "ui/foundation/FenkPalette.h"

using namespace fenkeditortest;

namespace
{
juce::TextLayout layoutOf (const juce::String& text, float width = 120.0f)
{
    juce::AttributedString s;
    s.append (text, juce::Font (12.0f), juce::Colours::white);
    juce::TextLayout layout;
    layout.createLayout (s, width);
    return layout;
}

// Every pixel of `image` inside `area` of colour `c` (alpha ignored).
int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour c, int tolerance = 8)
{
    int n = 0;
    for (int y = juce::jmax (0, area.getY()); y < juce::jmin (image.getHeight(), area.getBottom()); ++y)
        for (int x = juce::jmax (0, area.getX()); x < juce::jmin (image.getWidth(), area.getRight()); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - c.getRed()) <= tolerance && std::abs (p.getGreen() - c.getGreen()) <= tolerance
                && std::abs (p.getBlue() - c.getBlue()) <= tolerance && p.getAlpha() > 0)
                ++n;
        }
    return n;
}
} // namespace

//==============================================================================
// Help box

TEST (EditorHelpOverlay, RepaintsOnlyWhatTheBoxLeavesAndCovers)
{
    HelpTooltipOverlay overlay;
    overlay.setBounds (0, 0, 900, 600);
    const auto layout = layoutOf ("HELP");
    const juce::Rectangle<int> a (100, 100, 80, 40), b (140, 120, 60, 30), none;
    struct Step
    {
        juce::Rectangle<int> to;
        juce::Rectangle<int> repainted;
    };
    const Step steps[] = {
        { a, a.expanded (2) },                     // shown
        { b, a.getUnion (b).expanded (2) },        // moved: the union of both boxes
        { b, b.expanded (2) },                     // the same box: itself
        { none, b.expanded (2) },                  // hidden: the old box
        { none, none },                            // nothing to repaint
    };
    for (const auto& s : steps)
        EXPECT_EQ (overlay.setTip (s.to, &layout), s.repainted) << s.to.toString();
    // A null layout hides the box.
    overlay.setTip (a, &layout);
    EXPECT_EQ (overlay.setTip (b, nullptr), a.expanded (2));
    EXPECT_TRUE (overlay.getTipArea().isEmpty());
    EXPECT_FALSE (overlay.hitTest (120, 110));
}

TEST (EditorHelpOverlay, PaintsARoundedBoxWithAnAccentOutlineAndA9PxMargin)
{
    juce::Component parent;
    parent.setBounds (0, 0, 300, 200);
    parent.setOpaque (true);
    HelpTooltipOverlay overlay;
    parent.addAndMakeVisible (overlay);
    overlay.setBounds (parent.getLocalBounds());
    const auto layout = layoutOf ("MMMM");
    const juce::Rectangle<int> box (40, 30, (int) std::ceil (layout.getWidth()) + 18,
                                    (int) std::ceil (layout.getHeight()) + 18);
    overlay.setTip (box, &layout);
    auto image = overlay.createComponentSnapshot (overlay.getLocalBounds(), false, 1.0f);

    // Inside: the panel colour; the corner pixel is outside the rounding.
    EXPECT_EQ (image.getPixelAt (box.getX() + 4, box.getCentreY()), fenkpalette::background);
    EXPECT_LT (image.getPixelAt (box.getX(), box.getY()).getAlpha(), 200);
    // The outline's middle: the engine-B accent at 0x8C over the panel.
    const auto edge = image.getPixelAt (box.getCentreX(), box.getY());
    const auto expected = fenkpalette::background.overlaidWith (fenkpalette::accentB.withAlpha ((juce::uint8) 0x8C));
    EXPECT_NEAR (edge.getRed(), expected.getRed(), 6);
    EXPECT_NEAR (edge.getGreen(), expected.getGreen(), 6);
    EXPECT_NEAR (edge.getBlue(), expected.getBlue(), 6);
    // The text stays 9 px inside on the left and the top (inside the outline).
    const auto inner = box.reduced (3);
    for (int y = inner.getY(); y < inner.getBottom(); ++y)
        for (int x = inner.getX(); x < inner.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
            {
                EXPECT_GE (x, box.getX() + 9) << x << "," << y;
                EXPECT_GE (y, box.getY() + 9) << x << "," << y;
            }
    EXPECT_GT (countPixels (image, box.reduced (9), juce::Colours::white, 60), 10);

    // Nothing outside the box.
    EXPECT_EQ (image.getPixelAt (box.getRight() + 3, box.getY() + 5).getAlpha(), 0);
}

TEST (EditorHoverHelp, HelpModeShowsTheNearestTextBesideThePointer)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& target = c.renderScaleButton;   // a content control, shown while WAVETABLE is open
    ASSERT_TRUE (target.isVisible());
    c.setControlHelp (target, "RENDER SCALE OF THE DISPLAYS");
    auto& listener = c.helpMouseListener;
    auto moveOver = [&] (juce::Component& comp, juce::Point<float> at) {
        listener.mouseMove (mouseEvent (comp, at));
    };

    // Help off: nothing shows.
    moveOver (target, { 5.0f, 5.0f });
    EXPECT_TRUE (c.helpOverlay.getTipArea().isEmpty());

    c.setHelpEnabled (true);
    EXPECT_TRUE (c.helpButton.getToggleState());
    moveOver (target, { 5.0f, 5.0f });
    const auto pointer = c.getLocalPoint (&target, juce::Point<int> (5, 5));
    const auto area = c.helpOverlay.getTipArea();
    ASSERT_FALSE (area.isEmpty());
    EXPECT_EQ (c.hoverHelp.shownHelpText, "RENDER SCALE OF THE DISPLAYS");
    EXPECT_EQ (area.getWidth(), (int) std::ceil (c.hoverHelp.helpTipLayout.getWidth()) + 18);
    EXPECT_EQ (area.getHeight(), (int) std::ceil (c.hoverHelp.helpTipLayout.getHeight()) + 18);
    EXPECT_LE (c.hoverHelp.helpTipLayout.getWidth(), 280.0f);
    // The button sits near the right edge: the box flips left of the pointer.
    if (pointer.x + 16 + area.getWidth() > c.getWidth() - 4)
        EXPECT_EQ (area.getX(), juce::jmax (4, pointer.x - area.getWidth() - 16));
    else
        EXPECT_EQ (area.getX(), pointer.x + 16);
    EXPECT_EQ (area.getY(), juce::jmax (56, pointer.y + 20));

    // A child without text shows its parent's; the box never goes above 56.
    juce::Label child;
    target.addAndMakeVisible (child);
    child.setBounds (0, 0, 10, 10);
    c.helpMouseListener.mouseMove (mouseEvent (child, { 1.0f, 1.0f }));
    EXPECT_EQ (c.hoverHelp.shownHelpText, "RENDER SCALE OF THE DISPLAYS");
    EXPECT_GE (c.helpOverlay.getTipArea().getY(), 56);

    // The content itself outside every painted area gives no text.
    c.helpMouseListener.mouseMove (mouseEvent (c, { 8.0f, 300.0f }));
    EXPECT_TRUE (c.helpOverlay.getTipArea().isEmpty());

    // A control whose ancestors up to the content have none hides the box.
    moveOver (target, { 5.0f, 5.0f });
    ASSERT_FALSE (c.helpOverlay.getTipArea().isEmpty());
    juce::Component bare;
    c.addAndMakeVisible (bare);
    bare.setBounds (300, 300, 20, 20);
    moveOver (bare, { 3.0f, 3.0f });
    EXPECT_TRUE (c.helpOverlay.getTipArea().isEmpty());
    EXPECT_TRUE (c.hoverHelp.shownHelpText.isEmpty());
    c.removeChildComponent (&bare);

    // Leaving the editor hides it through the exit path.
    moveOver (target, { 5.0f, 5.0f });
    ASSERT_FALSE (c.helpOverlay.getTipArea().isEmpty());
    listener.mouseExit (mouseEvent (target, { 5.0f, 5.0f }));
    EXPECT_TRUE (c.helpOverlay.getTipArea().isEmpty());

    // Escape hides a shown box and keeps help on; with nothing shown it is
    // not taken.
    moveOver (target, { 5.0f, 5.0f });
    EXPECT_TRUE (c.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (c.helpOverlay.getTipArea().isEmpty());
    EXPECT_TRUE (c.hoverHelp.helpEnabled);
    EXPECT_FALSE (c.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));

    // Turning help off hides it at once.
    moveOver (target, { 5.0f, 5.0f });
    c.helpButton.triggerClick();
    runMessageLoop (20);
    EXPECT_FALSE (c.hoverHelp.helpEnabled);
    EXPECT_TRUE (c.helpOverlay.getTipArea().isEmpty());
    target.removeChildComponent (&child);
}

TEST (EditorHoverHelp, TheBoxKeepsInsideTheContent)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    c.setControlHelp (c.showAllButton, "SHOW EVERY RING");
    c.setHelpEnabled (true);
    const int w = c.getWidth(), h = c.getHeight();
    struct Case
    {
        juce::Point<int> at;
        bool flippedLeft, flippedUp;
    };
    const Case cases[] = {
        { { 20, 200 }, false, false },
        { { w - 10, 200 }, true, false },
        { { 20, h - 5 }, false, true },
        { { 20, 10 }, false, false },   // under the top bar: kept at y 56
    };
    for (const auto& k : cases)
    {
        c.updateHoverHelp (&c.showAllButton, k.at);
        const auto area = c.helpOverlay.getTipArea();
        ASSERT_FALSE (area.isEmpty());
        EXPECT_EQ (area.getX(), k.flippedLeft ? juce::jmax (4, k.at.x - area.getWidth() - 16) : k.at.x + 16);
        EXPECT_EQ (area.getY(), juce::jmax (56, k.flippedUp ? k.at.y - area.getHeight() - 20 : k.at.y + 20));
        EXPECT_LE (area.getRight(), w - 4);
    }
}

//==============================================================================
// Listeners

TEST (EditorSliderDrag, APressOnAnySliderSetsTheFlagAndAnyReleaseClearsIt)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& knob = c.engines[0].timbre[0].knob;
    c.sliderDragListener.mouseDown (mouseEvent (c.engines[0].shapeBox, { 3.0f, 3.0f }));
    EXPECT_FALSE (c.scrolling.knobDragging);
    c.sliderDragListener.mouseDown (mouseEvent (knob, { 3.0f, 3.0f }));
    EXPECT_TRUE (c.scrolling.knobDragging);
    c.sliderDragListener.mouseUp (mouseEvent (c, { 3.0f, 3.0f }));
    EXPECT_FALSE (c.scrolling.knobDragging);
    c.sliderDragListener.mouseDown (mouseEvent (c.engines[0].engineSlot, { 3.0f, 3.0f }));
    EXPECT_TRUE (c.scrolling.knobDragging);
}

//==============================================================================
// MIDI-learn arm overlay

TEST (EditorMidiArmOverlay, PulseFlashAndTimer)
{
    const std::pair<double, float> pulses[] = { { 0.0, 0.65f }, { 250.0, 1.0f }, { 750.0, 0.3f },
                                                { 1250.0, 1.0f }, { 5500.0, 0.65f } };
    for (const auto& [ms, alpha] : pulses)
        EXPECT_NEAR (FenkMidiArmOverlay::pulseAlpha (ms), alpha, 1e-5f) << ms;
    EXPECT_EQ (FenkMidiArmOverlay::alphaByte (0.2f), 51);
    EXPECT_EQ (FenkMidiArmOverlay::alphaByte (1.7f), 255);
    EXPECT_EQ (FenkMidiArmOverlay::alphaByte (-1.0f), 0);
    EXPECT_EQ (FenkMidiArmOverlay::alphaByte (std::nanf ("")), 0);

    juce::Component parent;
    FenkMidiArmOverlay overlay;
    auto knob = std::make_unique<juce::TextButton> ("K");
    parent.addAndMakeVisible (*knob);
    parent.addAndMakeVisible (overlay);
    EXPECT_FALSE (overlay.isTicking());

    // A flash fades in 17 ticks of 16 ms; with nothing armed the timer stops.
    overlay.flash (knob.get());
    EXPECT_EQ (overlay.tickIntervalMs(), 16);
    for (int i = 0; i < 16; ++i)
        overlay.tick();
    EXPECT_GT (overlay.getFlashLevel(), 0.0f);
    EXPECT_TRUE (overlay.isTicking());
    overlay.tick();
    EXPECT_EQ (overlay.getFlashLevel(), 0.0f);
    EXPECT_FALSE (overlay.isTicking());

    // Armed: a 33 ms pulse that outlives any flash.
    overlay.setArmedTarget (knob.get());
    EXPECT_EQ (overlay.tickIntervalMs(), 33);
    overlay.flash (knob.get());
    for (int i = 0; i < 20; ++i)
        overlay.tick();
    EXPECT_TRUE (overlay.isTicking());
    // Ending the arm while a flash fades keeps the timer for the fade.
    overlay.flash (knob.get());
    overlay.clearArmedTarget();
    EXPECT_TRUE (overlay.isTicking());
    for (int i = 0; i < 17; ++i)
        overlay.tick();
    EXPECT_FALSE (overlay.isTicking());

    // A target that has gone is no target: no ring, and the timer stops.
    overlay.setArmedTarget (knob.get());
    overlay.flash (knob.get());
    knob.reset();
    EXPECT_EQ (overlay.getArmedTarget(), nullptr);
    EXPECT_EQ (overlay.getFlashTarget(), nullptr);
    for (int i = 0; i < 17; ++i)
        overlay.tick();
    EXPECT_FALSE (overlay.isTicking());
    overlay.setArmedTarget (nullptr);
    EXPECT_FALSE (overlay.isTicking());
}

TEST (EditorMidiArmOverlay, RingsCircleKnobFacesAndFrameOtherControls)
{
    juce::Component parent, panel;
    parent.setBounds (0, 0, 400, 300);
    parent.addAndMakeVisible (panel);
    panel.setBounds (100, 50, 200, 200);
    FenkMidiArmOverlay overlay;
    parent.addAndMakeVisible (overlay);
    overlay.setBounds (parent.getLocalBounds());

    struct Case
    {
        juce::Slider::TextEntryBoxPosition box;
        juce::Point<float> centre;   // in the overlay
    };
    // A 60 x 80 knob at (10, 20) of the panel, text box 50 x 16.
    const Case cases[] = {
        { juce::Slider::TextBoxBelow, { 140.0f, 102.0f } },   // face 60 x 64: side 60 at (0, 2)
        { juce::Slider::TextBoxAbove, { 140.0f, 118.0f } },   // starts 16 down
        { juce::Slider::TextBoxLeft, { 165.0f, 110.0f } },    // face 10 x 80 from x 50: side 10
        { juce::Slider::NoTextBox, { 140.0f, 110.0f } },
    };
    for (const auto& k : cases)
    {
        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, k.box);
        knob.setTextBoxStyle (k.box, false, 50, 16);
        panel.addAndMakeVisible (knob);
        knob.setBounds (10, 20, 60, 80);
        const auto ring = FenkMidiArmOverlay::ringFor (knob, overlay, 2.0f);
        EXPECT_TRUE (ring.circle);
        EXPECT_NEAR (ring.area.getCentreX(), k.centre.x, 0.51f) << (int) k.box;
        EXPECT_NEAR (ring.area.getCentreY(), k.centre.y, 0.51f) << (int) k.box;
        const float side = k.box == juce::Slider::TextBoxLeft ? 10.0f : 60.0f;
        EXPECT_NEAR (ring.area.getWidth(), 2.0f * (side * 0.42f + 2.0f), 1e-3f) << (int) k.box;
        panel.removeChildComponent (&knob);
    }

    // A scaled panel scales the ring with it.
    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    panel.addAndMakeVisible (knob);
    knob.setBounds (0, 0, 50, 50);
    panel.setTransform (juce::AffineTransform::scale (2.0f));
    auto ring = FenkMidiArmOverlay::ringFor (knob, overlay, 2.0f);
    EXPECT_NEAR (ring.area.getWidth(), 2.0f * (100.0f * 0.42f + 2.0f), 1e-3f);
    panel.setTransform ({});

    // Buttons, combo boxes, linear sliders: a rounded frame grown by gap / 2.
    juce::TextButton button ("B");
    juce::Slider linear (juce::Slider::LinearHorizontal, juce::Slider::TextBoxBelow);
    for (juce::Component* other : { (juce::Component*) &button, (juce::Component*) &linear })
    {
        panel.addAndMakeVisible (other);
        other->setBounds (20, 30, 40, 16);
        ring = FenkMidiArmOverlay::ringFor (*other, overlay, 4.0f);
        EXPECT_FALSE (ring.circle);
        EXPECT_EQ (ring.area, juce::Rectangle<float> (118.0f, 78.0f, 44.0f, 20.0f));
    }
}

TEST (EditorMidiArmOverlay, PaintsOnlyRingsOfShownTargetsFlashOnTop)
{
    juce::Component parent, section;
    parent.setBounds (0, 0, 200, 120);
    parent.addAndMakeVisible (section);
    section.setBounds (0, 0, 200, 120);
    juce::TextButton knob ("K");
    section.addAndMakeVisible (knob);
    knob.setBounds (60, 40, 40, 20);
    FenkMidiArmOverlay overlay;
    parent.addAndMakeVisible (overlay);
    overlay.setBounds (parent.getLocalBounds());
    const auto frame = knob.getBounds().expanded (4);
    auto snapshot = [&] { return overlay.createComponentSnapshot (overlay.getLocalBounds(), false, 1.0f); };
    auto inkIn = [] (const juce::Image& image, juce::Rectangle<int> area, bool whiteOnly) {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                if (p.getAlpha() > 20 && (! whiteOnly || (p.getRed() > 200 && p.getBlue() > 200)))
                    ++n;
            }
        return n;
    };

    overlay.setArmedTarget (&knob);
    auto armed = snapshot();
    EXPECT_GT (inkIn (armed, frame, false), 40);
    EXPECT_EQ (inkIn (armed, frame.reduced (6), false), 0);     // a ring, not a fill
    EXPECT_EQ (inkIn (armed, { 0, 0, 40, 120 }, false), 0);     // nothing elsewhere

    // The flash ring (white) lies over the armed ring (accent).
    overlay.flash (&knob);
    auto both = snapshot();
    EXPECT_GT (inkIn (both, knob.getBounds().expanded (5), true), 40);

    // Inside a collapsed section: no ring, though the timer runs on.
    section.setVisible (false);
    auto hidden = snapshot();
    EXPECT_EQ (inkIn (hidden, parent.getLocalBounds(), false), 0);
    EXPECT_TRUE (overlay.isTicking());
    overlay.clearArmedTarget();
}

//==============================================================================
// MIDI learn arming in the editor

TEST (EditorMidiArm, ArmingRingsTheKnobAndALearnFlashesIt)
{
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    auto& knob = c.engines[0].timbre[0].knob;
    const auto id = knob.getProperties()["midiParam"].toString();
    ASSERT_TRUE (id.isNotEmpty());
    EXPECT_EQ (c.findMidiKnob (id), &knob);
    EXPECT_EQ (c.findMidiKnob ("no-such-param"), nullptr);

    // Unknown IDs arm nothing.
    c.armMidiLearn ("no-such-param", &knob, false);
    EXPECT_TRUE (c.midiLearnView.midiArmedId.isEmpty());
    EXPECT_EQ (c.midiArmOverlay.getArmedTarget(), nullptr);

    c.armMidiLearn (id, nullptr, false);
    EXPECT_EQ (c.midiLearnView.midiArmedId, id);
    EXPECT_EQ (p.getMidiLearnArmedId(), id);
    EXPECT_EQ (c.midiArmOverlay.getArmedTarget(), &knob);
    EXPECT_EQ (c.midiArmOverlay.tickIntervalMs(), 33);

    // A left press passes; a right press cancels.
    c.midiArmMouse.mouseDown (mouseEvent (c, { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (p.getMidiLearnArmedId(), id);
    c.midiArmMouse.mouseDown (mouseEvent (c, { 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (p.getMidiLearnArmedId().isEmpty());
    EXPECT_TRUE (c.midiLearnView.midiArmedId.isEmpty());
    EXPECT_EQ (c.midiArmOverlay.getArmedTarget(), nullptr);
    EXPECT_FALSE (c.midiArmOverlay.isTicking());

    // A controller arriving while armed: the processor learns it, the tick
    // ends the arm and flashes the knob.
    c.armMidiLearn (id, &knob, false);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 64), 0);
    p.captureLearnedControllers (midi);
    p.midiLearnTick (juce::Time::getMillisecondCounter());
    c.refreshHeader();
    EXPECT_TRUE (c.midiLearnView.midiArmedId.isEmpty());
    EXPECT_EQ (c.midiArmOverlay.getArmedTarget(), nullptr);
    EXPECT_EQ (c.midiArmOverlay.getFlashTarget(), &knob);
    EXPECT_FLOAT_EQ (c.midiArmOverlay.getFlashLevel(), 1.0f);
    EXPECT_EQ (p.ccOfMidiLearnParam (id), 21);
    p.forgetMidiLearnForParam (id);
}

TEST (EditorMidiArm, ARightPressInAnyWindowOfTheProcessCancelsTheArm)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    f.makeEditor();
    auto& c = f.content();
    auto& p = *f.processor;
    const auto id = c.engines[0].timbre[0].knob.getProperties()["midiParam"].toString();

    // Another window of this process, not the editor's.
    juce::DocumentWindow other ("Other", juce::Colours::black, 0);
    other.setUsingNativeTitleBar (true);
    other.setBounds (200, 200, 300, 200);
    other.setVisible (true);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return other.isShowing() && other.getPeer() != nullptr; }));
    auto* peer = other.getPeer();
    auto click = [&] (juce::ModifierKeys button) {
        const juce::Point<float> at (50.0f, 50.0f);
        const auto t = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, button, 0.0f, 0.0f, t);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), 0.0f, 0.0f,
                                t + 30);
        fenkuitest::pumpFor (20);
    };

    c.armMidiLearn (id, nullptr, false);
    click (juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (p.getMidiLearnArmedId(), id);
    click (juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (p.getMidiLearnArmedId().isEmpty());
    EXPECT_EQ (c.midiArmOverlay.getArmedTarget(), nullptr);

    // Once cancelled, the listener is gone: a later arm is not touched by
    // the earlier registration, and closing the editor leaves none behind.
    c.armMidiLearn (id, nullptr, false);
    f.editor.reset();
    click (juce::ModifierKeys::rightButtonModifier);   // no listener of a gone content
    EXPECT_TRUE (p.getMidiLearnArmedId().isEmpty());
    other.setVisible (false);
}

TEST (EditorUndoGestures, APressInTheRealEditorStartsANewStep)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    EditorFixture f;
    auto& editor = f.makeEditor();
    auto& p = *f.processor;
    juce::DocumentWindow window ("Fenk", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (&editor, false);
    window.setBounds (100, 100, 1000, 700);
    window.setVisible (true);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return editor.isShowing() && editor.getPeer() != nullptr; }));
    fenkuitest::pumpFor (150);

    auto* a = p.parameters.getParameter ("cutoff");
    a->setValueNotifyingHost (0.3f);
    p.flushParamsToState();
    // A press and release on the content's background, through the window.
    auto* peer = editor.getPeer();
    const auto at = peer->globalToLocal (editor.getContent().localPointToGlobal (juce::Point<float> (450.0f, 250.0f)));
    const auto t = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                            0.0f, 0.0f, t);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), 0.0f, 0.0f, t + 30);
    fenkuitest::pumpFor (20);
    a->setValueNotifyingHost (0.8f);
    p.flushParamsToState();
    p.undoManager.undo();
    EXPECT_FLOAT_EQ (a->getValue(), 0.3f);   // only the change after the press

    window.setVisible (false);
    window.clearContentComponent();
    window.removeFromDesktop();
}
