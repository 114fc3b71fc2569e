/*
 * Builds, lays out and paints the LISTEN controls and carries their values to and from the
 * processor's atomics. The constructor makes the controls with handlers that tolerate a null
 * processor; setProcessor then attaches one and fills them in. A user's change runs a handler that
 * stores one setting, while syncFromProcessor goes the other way with notifications off, so that
 * reading back cannot trigger a write. The sync ends in a repaint, and paint reads the live
 * readouts straight from the processor. Resizing computes the rectangles that painting and the
 * drag test use later.
 */
#include "ui/panels/FenkListenPanel.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/panels/FenkListenPanelText.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace
{
// The index is shared: entry i names lock button i, bit i of the lock mask and cell i. The first
// eight are descriptors with a bar, and index 8, SHAPE, is the wave class. Reordering the names
// alone would put the wrong label on a bit.
const char* const lockNames[FenkListenPanel::lockCount] = { "BRIGHT", "SOFT", "FULL", "JAG", "WARP",
                                                            "FORMANT", "AIR", "WEIGHT", "SHAPE" };
const juce::Colour buttonFill (0xFF1E1E1E);
const juce::Colour wellFill (0xFF141414);

// These read the palette at each call instead of keeping a copy made at static initialisation.
juce::Colour colourA() { return fenkpalette::accentA; }
juce::Colour colourB() { return fenkpalette::accentB; }
juce::Colour bright() { return fenkpalette::text; }

// A knob under the mouse keeps its value: the sync must not fight the drag.
bool isHeld (const juce::Slider& s)
{
    // getThumbBeingDragged gives -1 when no thumb is dragged, so index 0 already counts as held.
    return s.isMouseButtonDown() || s.getThumbBeingDragged() >= 0;
}

// Sets the state without a notification. With one, the button's onClick would run and store the
// value that was just read back into the processor.
void setToggle (juce::Button& b, bool on)
{
    if (b.getToggleState() != on)
        b.setToggleState (on, juce::dontSendNotification);
}

// Stores on every call, whether or not the value changed. T is deduced from both arguments, so
// they must agree exactly; this is why callers cast to float or int32_t. Relaxed order is enough
// for a setting that stands alone: it makes no other write visible with it.
template <typename T>
void setIfDifferent (std::atomic<T>& field, T value)
{
    field.store (value, std::memory_order_relaxed);
}
} // namespace

FenkListenPanel::FenkListenPanel()
{
    // Without keyboard focus the panel would not get the Escape key that keyPressed handles.
    setWantsKeyboardFocus (true);
    buildControls();
}

FenkListenPanel::~FenkListenPanel() = default;

void FenkListenPanel::styleToggle (juce::TextButton& b, juce::Colour c)
{
    // The button flips its own state before onClick runs, so the handlers read the new state from
    // getToggleState and need not invert anything.
    b.setClickingTogglesState (true);
    b.setColour (juce::TextButton::buttonColourId, buttonFill);
    // The cast picks the 0..255 overload of withAlpha: 0x4C is 76 of 255, about 30 %. A float
    // argument would be taken as 0..1.
    b.setColour (juce::TextButton::buttonOnColourId, c.withAlpha ((juce::uint8) 0x4C));
    b.setColour (juce::TextButton::textColourOffId, fenkpalette::dimText);
    b.setColour (juce::TextButton::textColourOnId, c);
}

void FenkListenPanel::styleKnob (juce::Slider& k, juce::Colour c)
{
    // An opaque ARGB value turns into a negative int here with its bits unchanged, so whoever
    // reads the property has to cast it back to an unsigned value.
    k.getProperties().set ("accentColour", (int) c.getARGB());
    k.setColour (juce::Slider::textBoxTextColourId, c);
    k.setColour (juce::Slider::textBoxBackgroundColourId, wellFill);
    k.setColour (juce::Slider::rotarySliderFillColourId, c);
}

// Runs once while the controls are built and again on every sync. The order matters: styleToggle
// sets the on-state text to the accent, so the bright text for the purple buttons has to be set
// after it.
void FenkListenPanel::applyColours()
{
    styleToggle (listenButton, colourA());
    styleToggle (targetA, colourA());
    styleToggle (targetB, colourB());
    styleToggle (targetBoth, bright());
    styleToggle (trackPitchButton, colourA());
    styleToggle (quantizeButton, colourB());
    for (auto& b : lockButtons)
        styleToggle (b, colourB());
    // The purple accent on its own tint reads at 2.4:1: those on states
    // take the bright text (the lime ones keep their accent).
    for (auto* b : { &targetB, &quantizeButton })
        b->setColour (juce::TextButton::textColourOnId, bright());
    for (auto& b : lockButtons)
        b.setColour (juce::TextButton::textColourOnId, bright());
    for (auto* b : { &pitchRangeButton, &freezeButton, &closeButton })
    {
        b->setColour (juce::TextButton::buttonColourId, buttonFill);
        b->setColour (juce::TextButton::textColourOffId, bright());
        b->setColour (juce::TextButton::textColourOnId, bright());
    }
    styleKnob (amountKnob, colourA());
    styleKnob (speedKnob, colourB());
    styleKnob (smoothKnob, colourA());
    for (auto* l : { &amountLabel, &speedLabel, &smoothLabel, &targetLabel, &lockLabel, &pitchRangeLabel })
        l->setColour (juce::Label::textColourId, fenkpalette::dimText);
}

// Called from the constructor, before there is a processor, so each handler that writes a setting
// checks the pointer first. The starting knob values are only what shows until the first sync with
// a processor replaces them.
void FenkListenPanel::buildControls()
{
    listenButton.setTooltip ("Turn LISTEN on/off. While on, Fenk continuously analyzes the sidechain input and nudges "
                             "the TARGET endpoint's descriptors toward what it hears.");
    listenButton.onClick = [this] {
        if (processor == nullptr)
            return;
        // The sync right after the store updates the button's caption and the FREEZE button at
        // once, without waiting for the next tick.
        setIfDifferent (processor->listenInput.active, listenButton.getToggleState());
        syncFromProcessor();
    };

    for (int i = 0; i < 3; ++i)
    {
        auto& b = *targetButtons[(size_t) i];
        // In a radio group a click can only switch a button on; clicking the lit one leaves it
        // lit. The group turns the other two off by itself.
        b.setRadioGroupId (targetRadioGroup, juce::dontSendNotification);
        b.setTooltip ("Which endpoint's descriptors LISTEN nudges: ENGINE A, ENGINE B (default), or BOTH.");
        // Switching one radio button on also sends a click from the button that goes off. The
        // toggle test drops that call; without it the old button would store its own index and
        // could undo the new choice.
        b.onClick = [this, i, &b] {
            if (processor != nullptr && b.getToggleState())
                setIfDifferent (processor->listenInput.target, (int32_t) i);
            repaint();
        };
    }

    trackPitchButton.setTooltip ("Fenk plays the detected pitch while no MIDI note is held. MIDI always wins.");
    trackPitchButton.onClick = [this] {
        if (processor != nullptr)
            setIfDifferent (processor->listenInput.trackPitch, trackPitchButton.getToggleState());
    };
    quantizeButton.setTooltip ("Snap the tracked pitch to the nearest semitone (with hysteresis) so the voice steps "
                               "between notes instead of sliding.");
    quantizeButton.onClick = [this] {
        if (processor != nullptr)
            setIfDifferent (processor->listenInput.pitchQuantize, quantizeButton.getToggleState());
    };

    // Shown until the first sync with a processor puts the stored range here.
    pitchRangeButton.setButtonText (fenklisten::pitchRangeLabel (1));
    pitchRangeButton.setTooltip ("The lowest pitch LISTEN's pitch tracker looks for. LOW (40 Hz, default) suits a bass "
                                 "guitar. A higher floor locks onto a note sooner: MID (80 Hz) for guitar and keys, "
                                 "HIGH (160 Hz) for leads and vocals. FULL (30 Hz) reaches the lowest notes but needs "
                                 "the longest window.");
    pitchRangeButton.onClick = [this] { showRangeMenu(); };

    for (int i = 0; i < lockCount; ++i)
    {
        auto& b = lockButtons[(size_t) i];
        b.setButtonText (lockNames[i]);
        b.getProperties().set (fenkFitTextProperty, true);   // smaller rather than squeezed (FORMANT)
        // Indices 0 to 7 get the descriptor text, and index 8 (SHAPE) gets its own.
        b.setTooltip (i < descriptorCount
                          ? "Locked descriptors are left alone by INPUT. The bar below shows what it currently hears "
                            "for this one, locked or not."
                          : "Unlock to let INPUT pick SHAPE 2 to match the input and blend toward it. Locked by "
                            "default because it changes the wave class.");
        b.onClick = [this, i, &b] {
            if (processor == nullptr)
                return;
            // Only this button's bit changes. FORMANT is i = 5, so its bit is 32: with a mask of
            // 256 (SHAPE alone locked), switching it on stores 288, and switching it off again
            // gives 256.
            const int32_t bit = 1 << i;
            const int32_t mask = processor->listenInput.lockMask.load (std::memory_order_relaxed);
            setIfDifferent (processor->listenInput.lockMask, b.getToggleState() ? (mask | bit) : (mask & ~bit));
        };
    }

    freezeButton.setTooltip ("Write what Fenk hears into the target endpoint as one undo step and stop listening.");
    freezeButton.onClick = [this] {
        if (processor == nullptr)
            return;
        // Any setting the freeze changes shows up through the sync that follows.
        processor->freezeListenInput();
        syncFromProcessor();
    };
    closeButton.setTooltip ("Close this panel (LISTEN keeps running if it's on).");
    closeButton.onClick = [this] { requestClose (*this); };

    const auto setUpKnob = [] (juce::Slider& k) {
        k.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        k.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 56, 16);
    };
    for (auto* k : { &amountKnob, &speedKnob, &smoothKnob })
        setUpKnob (*k);

    // The range must come before the value: a new slider spans 0 to 10 and would cut 100 down to
    // 10.
    amountKnob.setRange (0.0, 100.0, 0.1);
    amountKnob.setTextValueSuffix (" %");
    amountKnob.setNumDecimalPlacesToDisplay (1);
    amountKnob.setValue (100.0, juce::dontSendNotification);
    amountKnob.setDoubleClickReturnValue (true, 100.0);
    amountKnob.setTooltip ("How strongly LISTEN pulls the target's descriptors toward what it hears.");
    // The knob shows percent and the setting is a fraction, so 45.0 is stored as 0.45.
    amountKnob.onValueChange = [this] {
        if (processor != nullptr)
            setIfDifferent (processor->listenInput.amount, (float) juce::jlimit (0.0, 1.0, amountKnob.getValue() / 100.0));
    };

    speedKnob.setRange (0.02, 2.0, 0.001);
    // Puts 0.2 s at the middle of the travel, where a linear knob would have 1.01 s. The skew is
    // worked out from the current range, so setRange has to come first.
    speedKnob.setSkewFactorFromMidPoint (0.2);
    speedKnob.textFromValueFunction = [] (double v) { return fenklisten::formatSecondsText (v); };
    speedKnob.valueFromTextFunction = [] (const juce::String& t) { return fenklisten::parseSecondsText (t); };
    speedKnob.setValue (0.15, juce::dontSendNotification);
    speedKnob.setDoubleClickReturnValue (true, 0.15);
    speedKnob.setTooltip ("How fast LISTEN's pull follows the incoming sound (short = snappy, long = smoothed).");
    speedKnob.onValueChange = [this] {
        // These limits are wider than the knob's 0.02 to 2.0, so they leave every value the knob
        // can give as it is.
        if (processor != nullptr)
            setIfDifferent (processor->listenInput.speedSec, (float) juce::jlimit (0.01, 5.0, speedKnob.getValue()));
    };

    smoothKnob.setRange (0.0, 1000.0, 1.0);
    // 120 ms sits at mid travel, which gives the short times more than their linear share of the
    // knob.
    smoothKnob.setSkewFactorFromMidPoint (120.0);
    smoothKnob.textFromValueFunction = [] (double v) { return fenklisten::formatSmoothText (v); };
    smoothKnob.valueFromTextFunction = [] (const juce::String& t) { return fenklisten::parseSmoothText (t); };
    smoothKnob.setValue (0.0, juce::dontSendNotification);
    smoothKnob.setDoubleClickReturnValue (true, 0.0);
    smoothKnob.setTooltip ("Averages the detected pitch over time before the tracker plays it. Removes vibrato and "
                           "wobble; long settings turn a melody into slow drift.");
    smoothKnob.onValueChange = [this] {
        // Milliseconds on the knob become seconds in the setting: 250 is stored as 0.25.
        if (processor != nullptr)
            setIfDifferent (processor->listenInput.pitchSmoothSec,
                            (float) juce::jlimit (0.0, 1.0, smoothKnob.getValue() / 1000.0));
    };

    // SMOOTH needs this most: a new slider is already at 0, so setting it to 0.0 changes nothing
    // and would leave the text box as it was before its formatter was installed.
    for (auto* k : { &amountKnob, &speedKnob, &smoothKnob })
        k->updateText(); // the text functions came after the first value

    const auto setUpLabel = [] (juce::Label& l, const char* text, juce::Justification j) {
        l.setText (text, juce::dontSendNotification);
        l.setJustificationType (j);
        // Clicks on a caption fall through to the panel beneath.
        l.setInterceptsMouseClicks (false, false);
    };
    setUpLabel (amountLabel, "AMOUNT", juce::Justification::centred);
    setUpLabel (speedLabel, "SPEED", juce::Justification::centred);
    setUpLabel (smoothLabel, "SMOOTH", juce::Justification::centred);
    setUpLabel (targetLabel, "TARGET", juce::Justification::centredLeft);
    setUpLabel (lockLabel, "LOCK", juce::Justification::centredLeft);
    setUpLabel (pitchRangeLabel, "PITCH RANGE", juce::Justification::centredLeft);

    // Needed here as well as in the sync, which returns early while there is no processor and
    // would leave the controls unstyled.
    applyColours();
    // The element type is spelled out because buttons, sliders and labels have no common pointer
    // type to deduce. The controls are members of the panel; adding them as children does not hand
    // over ownership.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &listenButton, &targetA, &targetB, &targetBoth, &trackPitchButton, &quantizeButton, &pitchRangeButton,
             &freezeButton, &closeButton, &amountKnob, &speedKnob, &smoothKnob, &amountLabel, &speedLabel,
             &smoothLabel, &targetLabel, &lockLabel, &pitchRangeLabel })
        addAndMakeVisible (c);
    for (auto& b : lockButtons)
        addAndMakeVisible (b);
}

// The outline is set on each knob as its own colour, which overrides the look-and-feel, so it has
// to be copied again whenever the look-and-feel changes.
void FenkListenPanel::lookAndFeelChanged()
{
    const auto outline = getLookAndFeel().findColour (juce::TextEditor::outlineColourId);
    for (auto* k : { &amountKnob, &speedKnob, &smoothKnob })
        k->setColour (juce::Slider::textBoxOutlineColourId, outline);
}

void FenkListenPanel::setProcessor (FenkAudioProcessor* p)
{
    // Not owned: the processor must outlive the panel or be replaced by null first. With null the
    // handlers do nothing and the controls keep the values they last showed.
    processor = p;
    syncFromProcessor();
}

//==============================================================================

void FenkListenPanel::syncFromProcessor()
{
    if (processor == nullptr)
        return;
    applyColours();
    const auto& in = processor->listenInput;
    const bool listening = in.active.load (std::memory_order_relaxed);
    setToggle (listenButton, listening);
    listenButton.setButtonText (listening ? "LISTENING" : "LISTEN");

    const int target = in.target.load (std::memory_order_relaxed);
    // A stored target outside 0..2 matches no index and leaves all three buttons off.
    for (int i = 0; i < 3; ++i)
        setToggle (*targetButtons[(size_t) i], target == i);

    if (! isHeld (amountKnob))
    {
        // 0.05 is half of the knob's 0.1 step, so float rounding does not count as a change: 0.3f
        // times 100 is about 30.000001 and leaves a knob at 30.0 alone.
        const double v = in.amount.load (std::memory_order_relaxed) * 100.0;
        if (std::abs (v - amountKnob.getValue()) > 0.05)
            amountKnob.setValue (v, juce::dontSendNotification);
    }
    if (! isHeld (speedKnob))
    {
        // The same half-step tolerance, for steps of 0.001. A stored time beyond the knob's range,
        // say 3 s, shows as 2.0 and is not written back, since no notification is sent.
        const double v = in.speedSec.load (std::memory_order_relaxed);
        if (std::abs (v - speedKnob.getValue()) > 0.0005)
            speedKnob.setValue (v, juce::dontSendNotification);
    }
    const auto rangeText = fenklisten::pitchRangeLabel (in.pitchRange.load (std::memory_order_relaxed));
    if (pitchRangeButton.getButtonText() != rangeText)
        pitchRangeButton.setButtonText (rangeText);

    const bool track = in.trackPitch.load (std::memory_order_relaxed);
    setToggle (trackPitchButton, track);
    if (! isHeld (smoothKnob))
    {
        // Back from seconds to milliseconds, again with half a step as tolerance.
        const double v = in.pitchSmoothSec.load (std::memory_order_relaxed) * 1000.0;
        if (std::abs (v - smoothKnob.getValue()) > 0.5)
            smoothKnob.setValue (v, juce::dontSendNotification);
    }
    // SMOOTH and QUANTIZE act on the tracked pitch, so they are greyed out while tracking is off.
    // Their values are still synced, and so are right when it comes back on.
    smoothKnob.setEnabled (track);
    setToggle (quantizeButton, in.pitchQuantize.load (std::memory_order_relaxed));
    quantizeButton.setEnabled (track);

    const int mask = in.lockMask.load (std::memory_order_relaxed);
    // A set bit means locked and lights the button: a mask of 257 lights BRIGHT (bit 0) and SHAPE
    // (bit 8).
    for (int i = 0; i < lockCount; ++i)
        setToggle (lockButtons[(size_t) i], (mask & (1 << i)) != 0);
    freezeButton.setEnabled (listening);
    // The status, pitch, level and bars are not components, so this repaint is what keeps them
    // moving.
    repaint();
}

void FenkListenPanel::showRangeMenu()
{
    if (processor == nullptr)
        return;
    // Clamped so that one of the four items is ticked whatever number is stored.
    const int current = juce::jlimit (0, 3, (int) processor->listenInput.pitchRange.load (std::memory_order_relaxed));
    juce::PopupMenu menu;
    // Item ids start at 1 because a popup menu returns 0 when it is dismissed. Range 2 has id 3,
    // and the reply subtracts the 1 again.
    for (int i = 0; i < 4; ++i)
        menu.addItem (i + 1, fenklisten::pitchRangeLabel (i), true, i == current);
    fenkShowMenuAsync (menu,
                       juce::PopupMenu::Options()
                           .withTargetComponent (&pitchRangeButton)
                           .withMinimumWidth (pitchRangeButton.getWidth()),
                       rangeMenuReply (this));
}

std::function<void (int)> FenkListenPanel::rangeMenuReply (FenkListenPanel* panel)
{
    juce::Component::SafePointer<FenkListenPanel> safe (panel);
    // The lambda captures only the safe pointer and looks the panel up when the answer arrives. Id
    // 3 stores range 2, an id above 4 is held to 3, and the sync then renames the button.
    return [safe] (int result) {
        auto* p = safe.getComponent();
        if (p == nullptr || p->processor == nullptr || result <= 0)
            return;
        p->processor->listenInput.pitchRange.store (juce::jlimit (0, 3, result - 1), std::memory_order_relaxed);
        p->syncFromProcessor();
    };
}

//==============================================================================

bool FenkListenPanel::keyPressed (const juce::KeyPress& key)
{
    // Returning false passes other keys on to the parent components.
    if (! isPlainEscape (key))
        return false;
    requestClose (*this);
    return true;
}

void FenkListenPanel::mouseDown (const juce::MouseEvent& e)
{
    // A window drag can start only in the strip near the top of the card. The drag and release
    // events below are passed on wherever the press began.
    if (dragStrip.contains (e.getPosition()))
        startWindowDrag (e);
}

void FenkListenPanel::mouseDrag (const juce::MouseEvent& e)
{
    continueWindowDrag (e);
}

void FenkListenPanel::mouseUp (const juce::MouseEvent& e)
{
    endWindowDrag (e);
}

juce::MouseCursor FenkListenPanel::getMouseCursor()
{
    return cursorFor (*this, dragStrip.contains (getMouseXYRelative()));
}

void FenkListenPanel::resized()
{
    // The card has a fixed size of 460 by 605 and is centred: 230 is half the width and 302 half
    // the height, rounded down. In a smaller panel the origin goes negative and the card's edges
    // are cut off. Everything below is placed relative to this corner.
    const int x0 = getWidth() / 2 - 230, y0 = getHeight() / 2 - 302;
    card = { x0, y0, 460, 605 };
    dragStrip = { x0, y0 + 14, 460, 22 };
    statusRow = { x0 + 20, y0 + 70, 420, 18 };
    levelMeter = { x0 + 20, y0 + 92, 420, 8 };
    listenButton.setBounds (x0 + 20, y0 + 114, 420, 34);
    targetLabel.setBounds (x0 + 20, y0 + 160, 420, 14);
    // A pitch of 142 is a 134 px button plus an 8 px gap.
    for (int i = 0; i < 3; ++i)
        targetButtons[(size_t) i]->setBounds (x0 + 20 + 142 * i, y0 + 176, 134, 26);
    pitchRangeLabel.setBounds (x0 + 20, y0 + 216, 110, 26);
    pitchRangeButton.setBounds (x0 + 130, y0 + 216, 310, 26);
    amountLabel.setBounds (x0 + 20, y0 + 256, 210, 14);
    // Each knob is centred under its caption: 20 + (210 - 58) / 2 = 96. SPEED and SMOOTH follow
    // the same sum, so a new knob or caption width means new offsets.
    amountKnob.setBounds (x0 + 96, y0 + 272, 58, 76);
    speedLabel.setBounds (x0 + 230, y0 + 256, 210, 14);
    speedKnob.setBounds (x0 + 306, y0 + 272, 58, 76);
    smoothLabel.setBounds (x0 + 162, y0 + 362, 136, 14);
    smoothKnob.setBounds (x0 + 201, y0 + 378, 58, 76);
    trackPitchButton.setBounds (x0 + 20, y0 + 402, 130, 26);
    quantizeButton.setBounds (x0 + 310, y0 + 402, 130, 26);
    lockLabel.setBounds (x0 + 20, y0 + 482, 420, 14);
    for (int i = 0; i < lockCount; ++i)
    {
        // 44 px buttons with 3 px gaps; the ninth starts at 396 and ends at 440, flush with the
        // rows above. A descriptor's 6 px bar is centred under its button, hence 39 = 20 + 19,
        // while SHAPE's cell takes the full button width to hold a name.
        lockButtons[(size_t) i].setBounds (x0 + 20 + 47 * i, y0 + 500, 44, 20);
        cells[(size_t) i] = i < descriptorCount ? juce::Rectangle<int> (x0 + 39 + 47 * i, y0 + 523, 6, 22)
                                                : juce::Rectangle<int> (x0 + 396, y0 + 523, 44, 22);
    }
    freezeButton.setBounds (x0 + 92, y0 + 561, 130, 30);
    closeButton.setBounds (x0 + 238, y0 + 561, 130, 30);
}

//==============================================================================

juce::String FenkListenPanel::pitchReadoutText() const
{
    if (processor == nullptr)
        return {};
    const auto& r = processor->listenReadout;
    if (! r.hasPitch.load (std::memory_order_relaxed))
        return {};
    const float hz = r.pitchHz.load (std::memory_order_relaxed);
    juce::String text = fenklisten::frequencyToNoteName (hz) + "  " + juce::String (hz, 1) + " Hz";
    // The tracker part is added only for a frequency above 0. With 112.0 Hz heard and 110.0 Hz
    // tracked, the text ends in "110.0 Hz", or in that pitch's note name when QUANTIZE is on.
    const float tracker = r.displayHz.load (std::memory_order_relaxed);
    if (tracker > 0.0f)
        text << "  ->  "
             << (processor->listenInput.pitchQuantize.load (std::memory_order_relaxed)
                     ? fenklisten::frequencyToNoteName (tracker)
                     : juce::String (tracker, 1) + " Hz");
    return text;
}

void FenkListenPanel::paint (juce::Graphics& g)
{
    // Comes before the null test so that the background step runs without a processor too. The
    // test must stay ahead of paintReadouts, which uses the pointer unchecked.
    const bool skin = fenkcarapace::paintSkinnedPanel (g, this, getLocalBounds());
    if (processor == nullptr)
        return;
    const float k = skin ? fenkcarapace::panelAlphaFor (this) : 1.0f;
    const int target = processor->listenInput.target.load (std::memory_order_relaxed);
    const juce::Colour t = target == 0 ? colourA() : target == 1 ? colourB() : bright();

    // The plain fill is the fallback both without a skin and when the skinned frame reports that
    // it drew nothing.
    if (! (skin && fenkcarapace::paintSkinnedFrame (g, this, card, 0.0f, buttonFill, 0, 1.0f)))
    {
        g.setColour (buttonFill);
        g.fillRect (card);
    }
    g.setColour (fenkScaleAlpha (t, k * 0.7));
    g.drawRect (card.toFloat().reduced (0.6f), 1.2f);

    g.setColour (fenkScaleAlpha (bright(), k));
    g.setFont (fenkUiFontFor (this, 14.0f).boldened());
    fenkui::drawText (g, "INPUT - LISTEN & MATCH", juce::Rectangle<int> (card.getX() + 20, card.getY() + titleOffset, 420, 22),
                juce::Justification::centredLeft, false);
    g.setColour (fenkScaleAlpha (fenkpalette::dimText, k));
    g.setFont (fenkUiFontFor (this, 10.0f));
    fenkui::drawFittedText (g, "Set this track's sidechain to the source you want Fenk to imitate.",
                      juce::Rectangle<int> (card.getX() + 20, card.getY() + hintOffset, 420, 28),
                      juce::Justification::topLeft, 2);
    paintReadouts (g, k, skin);
}

void FenkListenPanel::paintReadouts (juce::Graphics& g, float k, bool skin) const
{
    // The processor must not be null here; paint has already returned in that case.
    const auto& r = processor->listenReadout;
    const int target = processor->listenInput.target.load (std::memory_order_relaxed);
    const juce::Colour t = target == 0 ? colourA() : target == 1 ? colourB() : bright();

    const auto status = fenklisten::statusLine (r.status.load (std::memory_order_relaxed));
    const juce::Colour statusColour = status.tone == fenklisten::StatusLine::warning ? juce::Colour (0xFFFF0000)
                                      : status.tone == fenklisten::StatusLine::good  ? colourA()
                                                                                     : fenkpalette::dimText;
    g.setFont (fenkUiFontFor (this, 10.0f));
    g.setColour (fenkScaleAlpha (statusColour, k));
    // The 420 px row is split in half: status on the left, pitch on the right.
    fenkui::drawText (g, status.text, statusRow.withWidth (210), juce::Justification::centredLeft, false);

    const auto readout = pitchReadoutText();
    g.setFont (fenkDisplayFontFor (this, 11.0f));
    g.setColour (readout.isNotEmpty() ? fenkScaleAlpha (bright(), k) : juce::Colour (0xFFFF0000).withAlpha (k));
    fenkui::drawText (g, readout.isNotEmpty() ? readout : juce::String ("NO PITCH"),
                statusRow.withTrimmedLeft (210), juce::Justification::centredRight, false);

    const juce::Colour background = skin ? juce::Colours::black.withAlpha (0.35f) : wellFill;
    // jlimit lets NaN through, and rounding NaN to a pixel count has no useful result, so NaN and
    // both infinities count as 0 and draw an empty bar.
    const auto clamp01 = [] (float v) { return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f; };
    g.setColour (background);
    g.fillRect (levelMeter);
    g.setColour (colourA().withAlpha (0.8f));
    // 420 is the meter's width from resized, so a level of 0.5 fills 210 px; the two numbers have
    // to change together.
    g.fillRect (levelMeter.withWidth (juce::roundToInt (420.0f * clamp01 (r.level.load (std::memory_order_relaxed)))));
    g.setColour (fenkScaleAlpha (fenkpalette::dimText, k * 0.6));
    g.drawRect (levelMeter, 1);

    const auto& listenMatch = processor->listenMatch;
    // A value of 0 or more in either slot counts as a pick and gives the wave class name the
    // target's colour; otherwise the name is dimmed.
    const bool picked = listenMatch.publishedProposal[0].load (std::memory_order_relaxed) >= 0
                        || listenMatch.publishedProposal[1].load (std::memory_order_relaxed) >= 0;
    for (int i = 0; i < lockCount; ++i)
    {
        const auto cell = cells[(size_t) i];
        g.setColour (background);
        g.fillRect (cell);
        if (i < descriptorCount)
        {
            // 22 is the cell height from resized. An estimate of 0.5 gives 11 px, and moving only
            // the top edge makes the bar grow upwards from the bottom. The worker is asked for
            // estimates 0 to 7 only.
            const int h = juce::roundToInt (22.0f * clamp01 (processor->listenWorker.estimate (i)));
            g.setColour (colourB().withAlpha ((juce::uint8) 0xD9));
            g.fillRect (cell.withTop (cell.getBottom() - h));
        }
        else
        {
            g.setColour (fenkScaleAlpha (picked ? t : fenkpalette::dimText, k));
            g.setFont (fenkUiFontFor (this, 8.0f));
            fenkui::drawText (g, fenklisten::waveClassName (processor->listenWorker.stableShape()), cell,
                        juce::Justification::centred, false);
        }
        // Drawn last so that the outline stays visible over a full bar.
        g.setColour (fenkScaleAlpha (fenkpalette::dimText, k * 0.5));
        g.drawRect (cell, 1);
    }
}
