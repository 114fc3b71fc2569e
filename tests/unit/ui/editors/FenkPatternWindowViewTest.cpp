// What the pattern window shows: its layout, help texts and inactive states,
// title, slot labels, GEN labels, row labels, lock icons and painted lanes;
// and the window opened for real in its floating window.
#include "FenkPatternTestSupport.h"

#include "state/FenkModTargetTable.h"
#include "state/FenkValueText.h"
#include "ui/desktop/FenkDesktopContentWindow.h"
#include "ui/editors/FenkPatternLayout.h"
#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "support/FenkUiAudit.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <set>

using fenkpattest::PatternFixture;

namespace
{
std::vector<juce::Rectangle<int>> headerBounds (FenkPatternWindow& w)
{
    std::vector<juce::Rectangle<int>> r { w.titleRect.toNearestInt(), w.slotStripRect };
    for (juce::Component* c : { (juce::Component*) &w.arpButton, (juce::Component*) &w.seqButton,
                                (juce::Component*) &w.orderCombo, (juce::Component*) &w.playheadCombo,
                                (juce::Component*) &w.timeCombo, (juce::Component*) &w.stepModeCombo,
                                (juce::Component*) &w.polymeterButton, (juce::Component*) &w.dragMidiHandle })
        r.push_back (c->getBounds());
    return r;
}

void expectInactive (juce::Component& c, bool inactive, const juce::String& what)
{
    EXPECT_EQ (c.isEnabled(), ! inactive) << what;
    EXPECT_NEAR (c.getAlpha(), inactive ? 0.35f : 1.0f, 0.005f) << what;
    if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (&c))
    {
        EXPECT_EQ (tip->getTooltip().startsWith ("Inactive"), inactive) << what;
    }
}
} // namespace

TEST (PatternWindowLayout, LanesAreExactly870PixelsBelowAOneRowHeader)
{
    PatternFixture f;
    auto& w = f.w();
    w.setSize (1700, 1100);
    ASSERT_EQ (w.headerRowCount, 1);
    EXPECT_EQ (w.laneAreaRect.getY(), 40);
    EXPECT_EQ (w.closeButton.getBounds(), juce::Rectangle<int> (1700 - 8 - w.closeButton.getWidth(), 6,
                                                                w.closeButton.getWidth(), 22));
    const int top = w.laneAreaRect.getY() - w.laneScrollY;
    for (int i = 0; i < fenkpat::numLanes; ++i)
    {
        EXPECT_EQ (w.laneCellRects[(size_t) i].getY() - top, fenkpat::laneTop (i)) << i;
        EXPECT_EQ (w.laneCellRects[(size_t) i].getHeight(), fenkpat::laneHeight (i)) << i;
    }
    EXPECT_EQ (w.laneCellRects[12].getBottom() + 8 - top, 870);
    EXPECT_EQ (fenkpat::laneTop (fenkpat::numLanes), 870);

    // One bottom row (120 px) and a lanes area of at least 870: no scrolling.
    EXPECT_GE (w.laneAreaRect.getHeight(), 870);
    w.laneScrollY = 300;
    w.layoutLanes();
    EXPECT_EQ (w.laneScrollY, 0);
    w.scrollLanesFromBar (w.laneScrollBarRect.getBottom());
    EXPECT_EQ (w.laneScrollY, 0);

    // A shorter window scrolls up to 870 - area height.
    w.setSize (1700, 700);
    const int maxScroll = 870 - w.laneAreaRect.getHeight();
    ASSERT_GT (maxScroll, 0);
    w.scrollLanesFromBar (w.laneScrollBarRect.getBottom() + 50);
    EXPECT_EQ (w.laneScrollY, maxScroll);
    EXPECT_EQ (w.laneCellRects[0].getY(), w.laneAreaRect.getY() - maxScroll);
    // The lane buttons scroll with their layer.
    EXPECT_EQ (w.lengthDownButtons[0].getY(), -maxScroll);
    w.scrollLanesFromBar (w.laneScrollBarRect.getY());
    EXPECT_EQ (w.laneScrollY, 0);
}

TEST (PatternWindowLayout, ANarrowWindowFlowsTheHeaderAsIf200PixelsWide)
{
    PatternFixture f;
    auto& w = f.w();
    w.setSize (216, 900);
    const auto at216 = headerBounds (w);
    const int rows216 = w.headerRowCount;
    w.setSize (120, 900);
    EXPECT_EQ (headerBounds (w), at216);
    EXPECT_EQ (w.headerRowCount, rows216);
    // Each item wider than what is left starts its own row: the slot strip
    // (334) sits alone on the second row.
    EXPECT_EQ (w.slotStripRect.getY(), 34 + 3);
    EXPECT_EQ (w.arpButton.getY(), 68 + 6);
    EXPECT_EQ (w.laneAreaRect.getY(), 34 * w.headerRowCount + 6);
}

TEST (PatternWindowLayout, TheBottomBandStaysAtTheBottomAndAShortWindowStartsItAtTheTop)
{
    PatternFixture f;
    auto& w = f.w();
    w.setSize (1040, 1206);
    const int bandTop = w.triggerOctaveCaption.getY() - 6;
    EXPECT_EQ ((1206 - bandTop) % 120, 0);
    EXPECT_EQ (w.laneAreaRect.getBottom(), bandTop - 4);
    w.setSize (1040, 100);
    EXPECT_EQ (w.triggerOctaveCaption.getY(), 6);
    EXPECT_EQ (w.laneAreaRect.getHeight(), 0);
}

TEST (PatternWindowHelp, ModeDependentControlsAreDimmedWithInactiveTooltips)
{
    PatternFixture f;
    auto& w = f.w();
    struct Case
    {
        int mode, order, wrap;
        bool orderOff, stepModeOff, wrapOff, wrapKnobsOff;
    };
    const Case cases[] = {
        { 1, 14, 1, true, false, true, true },    // SEQ
        { 0, 0, 1, false, true, true, true },     // ARP, ORDER UP
        { 0, 14, 0, false, false, false, true },  // ORDER = PATTERN, WRAP off
        { 0, 14, 1, false, false, false, false }, // ... and WRAP on
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + " " + juce::String (c.order) + " " + juce::String (c.wrap));
        w.editSettings.playMode = c.mode;
        w.editSettings.order = c.order;
        w.wrapButton.setToggleState (c.wrap == 1, juce::dontSendNotification);
        w.updateInactiveControls();
        expectInactive (w.orderCombo, c.orderOff, "ORDER");
        expectInactive (w.stepModeCombo, c.stepModeOff, "STEP MODE");
        expectInactive (w.wrapButton, c.wrapOff, "WRAP");
        expectInactive (w.wrapPitchKnob, c.wrapKnobsOff, "PITCH");
        expectInactive (w.wrapRangeKnob, c.wrapKnobsOff, "RANGE");
        EXPECT_NEAR (w.wrapPitchCaption.getAlpha(), c.wrapKnobsOff ? 0.35f : 1.0f, 0.005f);
    }
    w.editPattern.mode = PlayPattern::modeRandStart;
    w.updateInactiveControls();
    expectInactive (w.timeCombo, false, "TIME");
    w.editPattern.mode = PlayPattern::modePendulum;
    w.updateInactiveControls();
    expectInactive (w.timeCombo, true, "TIME");
}

// Under HIGH CONTRAST an inactive control is not faded: the look-and-feel's
// disabled colours mark it, at the HIGH CONTRAST floor and dimmer than an
// active control's. A window open across the switch takes it on its next tick
// and paints as a window built with the switch on.
TEST (PatternWindowHelp, InactiveControlsReadUnderHighContrastYetStayDimmer)
{
    // A window without a processor: its ticks reload nothing, so the states
    // set here stand.
    struct Window
    {
        FenkLookAndFeel look;
        FenkPatternWindow w;
        explicit Window (bool wrapOn)
        {
            w.stopTimer();
            w.setLookAndFeel (&look);
            w.setSize (1040, 1206);
            // ARP with ORDER UP: STEP MODE, WRAP and its knobs inactive;
            // ORDER = PATTERN with WRAP on: all of them active.
            w.editSettings.playMode = 0;
            w.editSettings.order = wrapOn ? PlayArpSettings::orderPattern : 0;
            w.wrapButton.setToggleState (wrapOn, juce::dontSendNotification);
            w.updateInactiveControls();
        }
        ~Window() { w.setLookAndFeel (nullptr); }
    };
    struct PaletteReset
    {
        ~PaletteReset() { fenkSetHighContrast (false); }
    } reset;

    auto inactive = [] (FenkPatternWindow& w) {
        return std::vector<juce::Component*> { &w.stepModeCombo, &w.wrapButton, &w.wrapPitchKnob, &w.wrapRangeKnob,
                                               &w.wrapPitchCaption, &w.wrapRangeCaption, &w.timeCombo };
    };
    auto valueColour = [] (FenkPatternWindow& w, juce::Component& knob) {
        for (const auto& run : fenkuiaudit::paintedRuns (w))
            if (run.component != nullptr && knob.isParentOf (run.component))
                return run.colour;
        ADD_FAILURE() << "no value text painted";
        return juce::Colour();
    };

    Window live (false);
    for (auto* c : inactive (live.w))
        EXPECT_NEAR (c->getAlpha(), 0.35f, 0.005f) << fenkuiaudit::nameOf (*c);

    fenkSetHighContrast (true);
    live.look.applyColourScheme();
    live.w.timerCallback();
    Window fresh (false), active (true);
    for (auto* c : inactive (live.w))
    {
        EXPECT_FALSE (c->isEnabled()) << fenkuiaudit::nameOf (*c);
        EXPECT_FLOAT_EQ (c->getAlpha(), 1.0f) << fenkuiaudit::nameOf (*c);
    }

    fenkuiaudit::Options o;
    o.window = "pattern window, HIGH CONTRAST";
    o.minimumTextContrast = fenklegible::highContrastMinimum;
    std::vector<fenkuiaudit::Finding> faint;
    for (const auto& finding : fenkuiaudit::auditWindow (live.w, o))
        for (auto* c : inactive (live.w))
            if (finding.check.contains ("contrast") && finding.component.contains (fenkuiaudit::nameOf (*c)))
                faint.push_back (finding);
    EXPECT_TRUE (faint.empty()) << fenkuiaudit::describe (faint);

    // Dimmer than active: the knob's value text is darker on the dark panel.
    const auto dim = valueColour (live.w, live.w.wrapPitchKnob);
    const auto lit = valueColour (active.w, active.w.wrapPitchKnob);
    EXPECT_LT (fenklegible::contrastRatio (dim, juce::Colours::black),
               fenklegible::contrastRatio (lit, juce::Colours::black));

    // Switched while open and built afresh: the same texts in the same colours.
    const auto a = fenkuiaudit::paintedRuns (live.w), b = fenkuiaudit::paintedRuns (fresh.w);
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE (a[i].text == b[i].text && a[i].colour == b[i].colour)
            << a[i].text << " #" << a[i].colour.toDisplayString (true) << " / " << b[i].text << " #"
            << b[i].colour.toDisplayString (true);
}

TEST (PatternWindowHelp, ALockedLaneDimsItsButtonsAndSaysWhy)
{
    PatternFixture f;
    auto& w = f.w();
    w.editLanes.velLane.locked = true;
    w.updateInactiveControls();
    const std::pair<juce::TextButton*, const char*> buttons[] = {
        { &w.diceButtons[1], "Randomize this lane (one undo step)." },
        { &w.lengthDownButtons[1], "Shorten this lane's LENGTH by 1 step." },
        { &w.lengthUpButtons[1], "Lengthen this lane's LENGTH by 1 step (up to 64)." },
        { &w.genButtons[1], nullptr },
    };
    for (const auto& [b, tip] : buttons)
    {
        EXPECT_FALSE (b->isEnabled());
        EXPECT_NEAR (b->getAlpha(), 0.35f, 0.005f);
        const juce::String rest = tip != nullptr ? juce::String (tip) : w.genButtonTooltip (1);
        EXPECT_EQ (b->getTooltip(), "Inactive: LANE LOCK is on. " + rest);
    }
    EXPECT_TRUE (w.diceButtons[2].isEnabled());
    EXPECT_EQ (w.diceButtons[2].getTooltip(), "Randomize this lane (one undo step).");
    EXPECT_TRUE (w.tooltipAt (w.laneLockRects[1].getCentre()).startsWith ("LANE LOCK - on:"));
    EXPECT_TRUE (w.tooltipAt (w.laneLockRects[2].getCentre()).startsWith ("LANE LOCK - click to protect"));
    EXPECT_TRUE (w.tooltipAt (w.laneCellRects[1].getCentre()).startsWith ("VELOCITY: click/drag to paint"));
    EXPECT_TRUE (w.tooltipAt (w.laneCellRects[12].getCentre()).startsWith ("HARMONIC: click/drag to paint"));
    EXPECT_TRUE (w.tooltipAt (w.laneCellRects[12].getCentre()).contains ("Needs HARM AMOUNT"));

    // GEN: TIE has no range sentence; OCTAVE names its range.
    EXPECT_FALSE (w.genButtonTooltip (7).contains ("Right-click"));
    EXPECT_TRUE (w.genButtonTooltip (3).contains ("Right-click for the OCTAVE RANGE"));
}

TEST (PatternWindowHelp, SlotTooltipsNameTheSlotAndTheTitleSaysWhatIsEdited)
{
    PatternFixture f;
    auto& p = f.p();
    auto& w = f.w();
    const auto slot3 = w.slotRects[2].getCentre();
    EXPECT_TRUE (w.tooltipAt (slot3).startsWith ("SLOT 3. Slots are labeled 1-12 while TRIGGER OCTAVE is OFF"));
    p.capturePlaySlot (2, nullptr);
    p.renamePlaySlot (2, "BASS LINE", nullptr);
    EXPECT_TRUE (w.tooltipAt (slot3).startsWith ("SLOT 3 (BASS LINE). Slots are labeled"));
    p.renamePlaySlot (2, "SLOT 3", nullptr);
    EXPECT_TRUE (w.tooltipAt (slot3).startsWith ("SLOT 3. Slots"));

    const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));
    EXPECT_EQ (w.titleText(), "EDITING LIVE");
    p.capturePlaySlot (1, nullptr);
    p.launchPlaySlot (1, nullptr);
    EXPECT_EQ (w.titleText(), "EDITING LIVE" + dot + "PLAYING 2");
    p.selectPlaySlot (4);
    EXPECT_EQ (w.titleText(), "EDITING 5 (NEW)" + dot + "PLAYING 2");
    p.selectPlaySlot (2);
    EXPECT_EQ (w.titleText(), "EDITING 3" + dot + "PLAYING 2");
    p.capturePlaySlot (2, nullptr);
    p.launchPlaySlot (2, nullptr);
    EXPECT_EQ (w.titleText(), "EDITING/PLAYING 3");

    // TRIGGER OCTAVE on: slots by note name, 1..12 otherwise.
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ (w.slotLabel (k), juce::String (k + 1));
    fenkpattest::setPlain (p, "play_triggeroctave", 3.0f);
    const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ (w.slotLabel (k), names[k]);
    EXPECT_EQ (w.titleText(), "EDITING/PLAYING D");
    EXPECT_TRUE (w.tooltipAt (slot3).startsWith ("SLOT D (SLOT 3)") || w.tooltipAt (slot3).startsWith ("SLOT D."));
    EXPECT_EQ (w.triggerOctaveKnob.getTextFromValue (3.0), "3");
    EXPECT_EQ (w.triggerOctaveKnob.getTextFromValue (-0.5), "OFF");
    EXPECT_EQ (w.triggerOctaveKnob.getTextFromValue (-1.0), "OFF");

    // The painted areas' other texts.
    EXPECT_TRUE (w.tooltipAt (w.titleRect.getCentre().toInt()).startsWith ("PLAY PATTERN - drag to move"));
    w.editSettings.playMode = 1;
    EXPECT_EQ (w.tooltipAt (w.patternAxisRect.getCentre()), "Semitone offset from the lowest held note (0 = root).");
    EXPECT_EQ (w.tooltipAt (w.pitchBarRect.getCentre()), "Drag to scroll the PATTERN grid's pitch/index range.");
}

TEST (PatternWindowHelp, MODBadgesAndACCENT303FollowThePlayModSlots)
{
    PatternFixture f;
    auto& p = f.p();
    auto& w = f.w();
    const auto badge = w.badgeRects[10].getCentre();
    // No PLAY slot routes TIMBRE A: the lane text beneath.
    EXPECT_EQ (w.timbreModSlot (0), -1);
    EXPECT_FALSE (w.tooltipAt (badge).startsWith ("MOD"));

    const auto makePlaySlot = [&] (int slot, int output) {
        p.setModSlotActive (slot, true, nullptr);
        p.setModSlotSource (slot, 9);   // PLAY
        p.setPlayOutput (slot, output);
    };
    makePlaySlot (4, 0);
    EXPECT_EQ (w.timbreModSlot (0), -1);   // no route yet
    p.setModDepth (4, modTargetIndexOf ("cutoff"), 0.5f);
    EXPECT_EQ (w.timbreModSlot (0), 4);
    EXPECT_EQ (w.timbreModSlot (1), -1);
    EXPECT_EQ (w.tooltipAt (badge), "MOD 5 - click to open it in the MOD panel.");
    EXPECT_EQ (w.playModSlotFor (0), 4);
    const int free = w.playModSlotFor (1);   // none of TIMBRE B: the first free slot
    ASSERT_GE (free, 0);
    EXPECT_FALSE (p.isModSlotActive (free));
    for (int s = 0; s < free; ++s)
        EXPECT_TRUE (p.isModSlotActive (s)) << s;

    makePlaySlot (7, 3);
    p.setModDepth (7, modTargetIndexOf ("filtenv"), 0.5f);
    p.setModDepth (7, modTargetIndexOf ("cutoff"), 0.3f);
    w.updateAccentButton();
    EXPECT_EQ (w.accentModSlot(), -1);   // all three are needed
    EXPECT_FALSE (w.accent303Button.getToggleState());
    p.setModDepth (7, modTargetIndexOf ("fxSat_drive"), 0.4f);
    w.updateAccentButton();
    EXPECT_EQ (w.accentModSlot(), 7);
    EXPECT_TRUE (w.accent303Button.getToggleState());
    EXPECT_TRUE (w.accent303Button.getTooltip().startsWith ("ACCENT 303 is on"));
}

TEST (PatternWindowHelp, GenButtonsShowARangeAndTakeRightClicksApart)
{
    PatternFixture f;
    auto& w = f.w();
    w.editPattern.genVelLo = 50;
    w.editPattern.genOctHi = 2;
    w.updateGenButtonLabels();
    for (int lane = 0; lane < fenkpat::numLanes; ++lane)
        EXPECT_EQ (w.genButtons[(size_t) lane].getButtonText(), (lane == 1 || lane == 3) ? "GEN+" : "GEN") << lane;
    EXPECT_FALSE (fenkpat::hasGenRange (w.editPattern, 8));
    EXPECT_EQ (fenkpat::genRangeHigh (w.editPattern, 3), 24);

    fenkpat::GenButton gen;
    gen.setClickingTogglesState (true);
    gen.setBounds (0, 0, 40, 18);
    int rightClicks = 0;
    gen.onRightClick = [&] { ++rightClicks; };
    const auto event = [&] (juce::Point<float> at, juce::ModifierKeys mods) {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &gen, &gen, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1,
                                 false);
    };
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    gen.mouseDown (event ({ 5, 5 }, right));
    gen.mouseUp (event ({ 5, 5 }, {}));
    EXPECT_EQ (rightClicks, 1);
    EXPECT_FALSE (gen.getToggleState());
    gen.mouseDown (event ({ 5, 5 }, right));
    gen.mouseUp (event ({ 80, 5 }, {}));   // released outside
    gen.setEnabled (false);
    gen.mouseDown (event ({ 5, 5 }, right));
    gen.mouseUp (event ({ 5, 5 }, {}));    // a locked lane's button
    EXPECT_EQ (rightClicks, 1);
}

TEST (PatternWindowPaint, PatternRowLabels)
{
    // SEQ with the top row at 6: +6 .. 0 .. -6, only 0 accented.
    for (int r = 0; r < 13; ++r)
    {
        const auto label = fenkpat::patternRowLabel (true, 6 - r, nullptr, 0, false, 12, 4);
        EXPECT_EQ (label.accent, r == 6) << r;
        if (r == 0)
        {
            EXPECT_EQ (label.text, "+6");
        }
        if (r == 6)
        {
            EXPECT_EQ (label.text, "0");
        }
        if (r == 12)
        {
            EXPECT_EQ (label.text, "-6");
        }
    }
    EXPECT_TRUE (fenkpat::patternRowLabel (true, 12, nullptr, 0, false, 12, 4).accent);

    // ARP pool of 3 with WRAP (12, 4): row 4 is the second note an octave up;
    // WRAP off: the last note, dimmed.
    const int32_t pool[] = { 60, 64, 67 };
    const auto wrapped = fenkpat::patternRowLabel (false, 4, pool, 3, true, 12, 4);
    EXPECT_EQ (wrapped.text, fenktext::midiNoteName (76));
    EXPECT_FALSE (wrapped.dimmed);
    const auto clampedRow = fenkpat::patternRowLabel (false, 4, pool, 3, false, 12, 4);
    EXPECT_EQ (clampedRow.text, fenktext::midiNoteName (67));
    EXPECT_TRUE (clampedRow.dimmed);
    EXPECT_EQ (fenkpat::patternRowLabel (false, 1, pool, 3, false, 12, 4).text, fenktext::midiNoteName (64));
    EXPECT_EQ (fenkpat::patternRowLabel (false, 4, nullptr, 0, true, 12, 4).text, "5");   // no pool: row number
}

// The lock icons are drawn white; each takes its state's lock ink when
// painted, and a window open across a HIGH CONTRAST switch takes the new ink
// on its next paint. (How they read on their faces is measured from the
// window's pixels in every look with the editor's windows.)
TEST (PatternWindowPaint, LockIconsTakeTheirStateInkWhenPaintedAcrossAContrastSwitch)
{
    struct PaletteReset
    {
        ~PaletteReset() { fenkSetHighContrast (false); }
    } reset;
    PatternFixture f;
    auto& w = f.w();
    ASSERT_TRUE (w.lockIcons.isLoaded());
    w.editLanes.velLane.locked = true;
    for (bool highContrast : { false, true })
    {
        fenkSetHighContrast (highContrast);
        w.createComponentSnapshot (w.getLocalBounds(), true, 1.0f);
        for (bool locked : { false, true })
        {
            juce::Image image (juce::Image::ARGB, 64, 64, true);
            {
                juce::Graphics g (image);
                w.lockIcons.icon (locked)->drawWithin (g, { 0.0f, 0.0f, 64.0f, 64.0f },
                                                       juce::RectanglePlacement::centred, 1.0f);
            }
            const auto ink = FenkLockIcons::inkFor (locked);
            int opaque = 0, wrong = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    if (const auto c = image.getPixelAt (x, y); c.getAlpha() == 255)
                    {
                        ++opaque;
                        wrong += c != ink ? 1 : 0;
                    }
            EXPECT_GT (opaque, 50) << locked;
            EXPECT_EQ (wrong, 0) << (highContrast ? "HIGH CONTRAST " : "") << (locked ? "locked" : "open") << " #"
                                 << ink.toDisplayString (false);
        }
    }
    EXPECT_NE (FenkLockIcons::inkFor (false), FenkLockIcons::inkFor (true));
}

TEST (PatternWindowPaint, LanesShowStepsInsideTheLengthAndEndBeyondIt)
{
    PatternFixture f;
    auto& w = f.w();
    auto lanes = f.p().playRuntime.livePlayLanes;
    lanes.velLane.length = 8;
    lanes.velLane.values.fill (1.0f);
    f.p().setLivePlayPattern (f.p().playRuntime.livePlayPattern, lanes, nullptr, {});
    f.tick();
    const auto image = w.createComponentSnapshot (w.getLocalBounds(), true, 1.0f);
    const auto cells = w.laneCellRects[1];   // VELOCITY, length 8, values 1.0
    const int cw = cells.getWidth() / 16;
    // Column 10 lies past the length: the plain "beyond" fill.
    EXPECT_EQ (image.getPixelAt (cells.getX() + 10 * cw + cw / 2, cells.getY() + 10), juce::Colour (0xFF070707u));
    // Column 1's bar (1.0 of 0..2 = half the height) near the bottom, nothing at the top.
    const auto bar = image.getPixelAt (cells.getX() + cw + cw / 2, cells.getBottom() - 5);
    EXPECT_NE (bar, juce::Colour (0xFF0D0D0Du));
    EXPECT_GT (bar.getGreen(), 0x20);
    EXPECT_EQ (image.getPixelAt (cells.getX() + cw + cw / 2, cells.getY() + 5), juce::Colour (0xFF0D0D0Du));
    // The end marker at step 8.
    const auto end = image.getPixelAt (cells.getX() + 8 * cw - 1, cells.getY() + cells.getHeight() / 2);
    EXPECT_GT (end.getGreen(), 0x40);

    // A lane without width is not painted at all.
    w.laneCellRects[2] = {};
    EXPECT_NO_FATAL_FAILURE (w.createComponentSnapshot (w.getLocalBounds()));
}

TEST (PatternWindowRealWindow, OpensInItsFloatingWindowAndClosesByItsButton)
{
    FENK_REQUIRE_WINDOW_MANAGER();
    PatternFixture f;
    FenkDesktopContentWindow<FenkPatternWindow> window ("patternWindow", 1040, 1206, 860, 608);
    window.content.attach (&f.p(), f.colours);
    int closes = 0;
    window.onClose = [&] { ++closes; };
    window.openWith (&f.p(), nullptr, { 100, 50, 1000, 700 }, nullptr);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return window.isShowing(); }));
    EXPECT_TRUE (window.content.isVisible());
    EXPECT_GT (window.content.getWidth(), 0);
    EXPECT_GT (window.content.laneAreaRect.getHeight(), 0);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return window.content.seenEditSlot == -1; }));   // its own timer ticks
    fenkpattest::click (window.content.closeButton);
    ASSERT_TRUE (fenkuitest::pumpUntil ([&] { return closes == 1; }));
    EXPECT_FALSE (window.isVisible());
}

// The lanes' hints under their names are one row of like texts: one font
// size for all of them, in ARP and SEQ, at the default size and in a window
// so narrow that some hints must shrink. (PATTERN's warning in ARP, "ACTIVE
// WHEN ORDER = PATTERN", is not a hint: its lane is left out there.)
TEST (PatternWindowLayout, EveryLaneHintIsDrawnAtOneSize)
{
    PatternFixture f;
    for (int width : { 1040, 860 })
        for (int mode : { 0, 1 })
        {
            SCOPED_TRACE (juce::String (width) + (mode == 1 ? " SEQ" : " ARP"));
            f.w().setSize (width, 1206);
            f.w().editSettings.playMode = mode;
            std::set<float> heights;
            juce::StringArray hints;
            for (const auto& run : fenkuiaudit::paintedRuns (f.w()))
                for (int i = mode == 0 ? 1 : 0; i < fenkpat::numLanes; ++i)
                {
                    const auto label = f.w().laneLabelRects[(size_t) i];
                    const auto hintArea = label.withTrimmedTop (juce::jmin (label.getHeight(), 26)).toFloat();
                    if (run.component == &f.w() && ! hintArea.isEmpty() && hintArea.expanded (1.0f).contains (run.ink))
                    {
                        heights.insert (std::round (run.fontHeight * 10.0f) / 10.0f);
                        hints.add (run.text);
                    }
                }
            EXPECT_GE (hints.size(), 8) << hints.joinIntoString (" | ");
            EXPECT_EQ (heights.size(), 1u) << hints.joinIntoString (" | ");
        }
}
