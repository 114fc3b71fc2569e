// The pattern window's words: tooltips of the painted areas, the inactive
// states of the mode-dependent controls and locked lanes, the GEN labels and
// the title. Message thread.
#include "ui/editors/FenkPatternWindow.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/editor/FenkContrastRecolour.h"
#include "ui/editors/FenkPatternLayout.h"
#include "ui/foundation/FenkPalette.h"
#include "state/FenkSectionFlags.h"

namespace
{
// An inactive control is disabled and faded. Under HIGH CONTRAST the
// look-and-feel's disabled colours stand at the contrast floor (dimmer than
// an enabled control's, with a faint arc and face), so a fade would take the
// texts below it: there the disabled look alone marks the control.
float inactiveAlpha()
{
    return fenkpalette::highContrast ? 1.0f : 0.35f;
}

const juce::String& middleDot()
{
    // The two bytes are one UTF-8 character, so the literal goes through CharPointer_UTF8:
    // juce::String takes a plain char literal as ASCII. The static is built on the first call, and
    // the returned reference stays valid afterwards.
    static const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7"));
    return dot;
}

void setActive (juce::Component& c, bool active)
{
    c.setEnabled (active);
    // The alpha is worked out at the time of the call and not followed later, so a contrast switch
    // has to run updateInactiveControls() again to move an inactive control between 0.35 and 1.
    c.setAlpha (active ? 1.0f : inactiveAlpha());
}

void setTip (juce::Component& c, const juce::String& tip)
{
    // juce::Component has no setTooltip of its own. The cast lets updateInactiveControls() keep
    // different button types in one list of Component pointers; a component that is no tooltip
    // client is left as it is.
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&c))
        client->setTooltip (tip);
}

bool inside (juce::Rectangle<int> r, juce::Point<int> p)
{
    return fenkpat::containsPoint (r, p);
}
} // namespace

juce::String FenkPatternWindow::slotLabel (int slot) const
{
    return playSlotLabel (slot, triggerOctaveMode());
}

int FenkPatternWindow::triggerOctaveMode() const
{
    // The cached value is an atomic float, read once and cut to an int. Without a processor or a
    // cache entry the result is -1, which slotLabel() passes on as the mode.
    if (processor != nullptr)
        if (const auto* raw = processor->paramCache.get (FenkParamCache::play_triggeroctave))
            return (int) raw->load();
    return -1;
}

juce::String FenkPatternWindow::titleText() const
{
    if (processor == nullptr)
        return "PLAY PATTERN";
    // A negative index stands for the live pattern, both for the edited slot (e) and for the
    // playing one (a).
    const int e = processor->playRuntime.editPlaySlot, a = processor->playRuntime.activePlaySlot;
    const juce::String sep = " " + middleDot() + " ";
    if (e < 0 && a < 0)
        return "EDITING LIVE";
    if (e < 0)
        return "EDITING LIVE" + sep + "PLAYING " + slotLabel (a);
    // The two tests above have dealt with e < 0, so from here e is a real slot and only a can
    // still be negative. With e = 2 and a = -1 the title ends up as EDITING, the label of slot 2,
    // the dot, then PLAYING LIVE.
    if (e == a)
        return "EDITING/PLAYING " + slotLabel (e);
    juce::String text = "EDITING " + slotLabel (e);
    // Reached only when the edited slot is not the playing one, so the combined EDITING/PLAYING
    // title never carries (NEW).
    if (! processor->playSlotBank.slot (e).used)
        text << " (NEW)";
    return text + sep + "PLAYING " + (a < 0 ? juce::String ("LIVE") : slotLabel (a));
}

juce::String FenkPatternWindow::genButtonTooltip (int lane) const
{
    juce::String tip ("GEN - let this lane evolve as it plays: LOCK sets how often steps change, DRIFT how far, HOME "
                      "how strongly they return to what you drew.");
    // Lanes without a range control keep the first sentence alone. The same test guards the GEN+
    // label in updateGenButtonLabels(), so text and label agree on which lanes have a range.
    if (fenkpat::laneHasGenRangeControl (lane))
        tip << " Right-click for the " << fenkpat::laneInfo (lane).name
            << " RANGE (limit what GEN may produce on this lane). GEN+ = a range is set.";
    return tip;
}

void FenkPatternWindow::updateGenButtonLabels()
{
    // The labels are derived from editPattern and do not follow it by themselves: whoever changes
    // a range calls this afterwards, as the range popup does on each drag step.
    for (int i = 0; i < fenkpat::numLanes; ++i)
    {
        if (! fenkpat::laneHasGenRangeControl (i))
            continue;
        const juce::String text (fenkpat::hasGenRange (editPattern, i) ? "GEN+" : "GEN");
        auto& b = genButtons[(size_t) i];
        if (b.getButtonText() != text)
            b.setButtonText (text);   // repaints
    }
}

void FenkPatternWindow::followContrastSwitch()
{
    // shownHighContrast is the setting the controls were last coloured for, so repeated calls cost
    // one comparison until the switch really moves.
    if (shownHighContrast == fenkpalette::highContrast)
        return;
    // Controls built before the switch hold the colours they were given: they
    // take the new ones, as a window built afresh would.
    const FenkPaletteSwitch palette { fenkSwitchableColoursFor (shownHighContrast), fenkSwitchableColours() };
    // The palette pair maps the colours of the old setting to those of the current one. It has to
    // be made and applied before updateInactiveControls(), which overwrites shownHighContrast and
    // with it the record of what the old colours were.
    fenkRecolourComponentTree (*this, palette);
    updateInactiveControls();
    sendLookAndFeelChange();
    repaint();
}

void FenkPatternWindow::updateInactiveControls()
{
    // Noted here because the alphas set below depend on it; this also ends a pending switch for
    // followContrastSwitch().
    shownHighContrast = fenkpalette::highContrast;
    const bool seq = editSettings.playMode == 1;
    const bool patternOrder = editSettings.order == PlayArpSettings::orderPattern;

    const bool orderActive = ! seq;
    setActive (orderCombo, orderActive);
    orderCombo.setTooltip (orderActive ? "ORDER - edits the LIVE order when editing the live/playing content, or the "
                                         "EDIT slot's own order when editing a different slot."
                                       : "Inactive in SEQ: SEQ always plays the pattern grid.");

    // STEP MODE matters wherever the grid is played: in SEQ, whatever ORDER says, and in ARP only
    // with ORDER = PATTERN. WRAP below is narrower and needs that ARP case, so in SEQ with
    // orderPattern set STEP MODE is active and WRAP is not.
    const bool stepModeActive = seq || patternOrder;
    setActive (stepModeCombo, stepModeActive);
    stepModeCombo.setTooltip (stepModeActive
                                  ? "STEP MODE - NORMAL plays every step. NEW ONLY only fires a step when a new note "
                                    "arrives. CHORD plays every held note together instead of the step's single "
                                    "indexed note. CHORD (NEW) combines both."
                                  : "Inactive: set ORDER = PATTERN, or switch to SEQ, which always plays the pattern "
                                    "grid.");

    const bool wrapActive = ! seq && patternOrder;
    setActive (wrapButton, wrapActive);
    wrapButton.setTooltip (wrapActive ? "WRAP - when a pattern row asks for more keys than you're holding (row 5 while "
                                        "holding 3 keys), WRAP starts again from your lowest key, raised by PITCH "
                                        "semitones. RANGE is how many times it climbs before starting over at the "
                                        "bottom. OFF: those rows repeat your highest key."
                                      : "Inactive: set ARP with ORDER = PATTERN.");

    // The two knobs also depend on the button's own toggle state, so this method has to run again
    // after WRAP is clicked, not only after a mode change.
    const bool wrapKnobsActive = wrapActive && wrapButton.getToggleState();
    const juce::String wrapKnobInactive ("Inactive: set ARP with ORDER = PATTERN, and turn WRAP on.");
    setActive (wrapPitchKnob, wrapKnobsActive);
    // The captions are components of their own and would stay bright beside a faded knob.
    setActive (wrapPitchCaption, wrapKnobsActive);
    wrapPitchKnob.setTooltip (wrapKnobsActive
                                  ? "WRAP PITCH - how many semitones each WRAP climb adds (0 to 24). 12 = one octave."
                                  : wrapKnobInactive);
    setActive (wrapRangeKnob, wrapKnobsActive);
    setActive (wrapRangeCaption, wrapKnobsActive);
    wrapRangeKnob.setTooltip (wrapKnobsActive ? "WRAP RANGE - how many PITCH climbs before WRAP starts over at your "
                                                "lowest key (1 to 8)."
                                              : wrapKnobInactive);

    const int mode = editPattern.mode;
    // TIME follows the playhead mode stored in the pattern alone; ARP or SEQ makes no difference
    // to it.
    const bool timeActive = mode == PlayPattern::modeRandom || mode == PlayPattern::modeRandStart
                            || mode == PlayPattern::modeRandEnd;
    setActive (timeCombo, timeActive);
    timeCombo.setTooltip (timeActive ? "TIME - how often the RANDOM / RAND START / RAND END playhead jumps to a new step."
                                     : "Inactive: choose a RANDOM, RAND START or RAND END playhead.");

    // Without a processor there is no slot to compare with, and isEditingLive() is not asked: KEEP
    // then stays enabled.
    const bool keepActive = processor == nullptr || isEditingLive();
    setActive (keepButton, keepActive);
    keepButton.setTooltip (keepActive ? "KEEP - make the pattern you're hearing the new drawn pattern (one undo step)."
                                      : "Inactive: KEEP only applies to the live pattern. Select the live/playing "
                                        "slot to KEEP it.");

    for (int j = 0; j < fenkpat::numLanes; ++j)
    {
        const bool locked = isLaneLocked (j);
        // The prefix goes in front of the normal text, so a locked button still tells what it
        // would do.
        const juce::String prefix (locked ? "Inactive: LANE LOCK is on. " : "");
        // Built anew for each lane because the GEN text differs from lane to lane. The lock itself
        // is a painted area with its text in tooltipAt(), so it is not among the controls disabled
        // here.
        const std::pair<juce::Component*, juce::String> buttons[] = {
            { &diceButtons[(size_t) j], "Randomize this lane (one undo step)." },
            { &lengthDownButtons[(size_t) j], "Shorten this lane's LENGTH by 1 step." },
            { &lengthUpButtons[(size_t) j], "Lengthen this lane's LENGTH by 1 step (up to 64)." },
            { &genButtons[(size_t) j], genButtonTooltip (j) },
        };
        for (const auto& [button, tip] : buttons)
        {
            setActive (*button, ! locked);
            setTip (*button, prefix + tip);
        }
    }
}

juce::String FenkPatternWindow::getTooltip()
{
    // The mouse position is taken relative to this window, the same coordinates the painted
    // rectangles are stored in. tooltipAt() takes the point as an argument and so works for any
    // position.
    return tooltipAt (getMouseXYRelative());
}

juce::String FenkPatternWindow::tooltipAt (juce::Point<int> p)
{
    // Slot texts need the processor for the custom name, so without one the strip gives no text
    // and the other areas are still tried.
    if (processor != nullptr)
        for (int i = 0; i < 12; ++i)
            if (inside (slotRects[(size_t) i], p))
            {
                juce::String tip ("SLOT " + slotLabel (i));
                const auto name = processor->playSlotCustomName (i);
                if (name.isNotEmpty())
                    tip << " (" << name << ")";
                return tip
                       + ". Slots are labeled 1-12 while TRIGGER OCTAVE is OFF, otherwise by the note that launches "
                         "them. SLOT BANK: click = select for editing only (no sound change; the knobs here and the "
                         "PLAY controls on the main panel then show and edit that slot's own settings); double-click "
                         "= launch/restart the pattern (or play its trigger note), and the slot that was playing keeps "
                         "the edits you made to it; right-click = CAPTURE CURRENT / RENAME / COPY / PASTE / CLEAR, and "
                         "SWITCH: QUANTIZED / IMMEDIATE for the PLAY SLOT mod target. Empty slots are a no-op to "
                         "launch. PLAY SLOT (a MOD target) picks among the slots that hold a pattern; it acts only "
                         "when its own pick changes, a trigger-octave note switches too, and the most recent one wins.";
            }

    // The badge is only 8 px wide, so 2 px are added on each side for the hit test. Emptiness is
    // tested on the rectangle before it grows: an empty one expanded by 2 would be 4 x 4 and could
    // be hit.
    for (int lane = 9; lane <= 11; ++lane)
        if (inside (badgeRects[(size_t) lane].expanded (2), p) && ! badgeRects[(size_t) lane].isEmpty())
        {
            // Lane 9 asks for the accent's slot, lanes 10 and 11 for timbre 0 and 1. Slots count
            // from 0 and are shown from 1, so slot 3 reads MOD 4; a negative slot gives no text
            // and the search goes on.
            const int slot = lane == 9 ? accentModSlot() : timbreModSlot (lane - 10);
            if (slot >= 0)
                return "MOD " + juce::String (slot + 1) + " - click to open it in the MOD panel.";
        }

    // Lanes scrolled out of the lanes area are clipped there: no text.
    for (int j = 0; j < fenkpat::numLanes && inside (laneAreaRect, p); ++j)
    {
        if (inside (laneLockRects[(size_t) j], p))
            return isLaneLocked (j) ? "LANE LOCK - on: nothing changes this lane (painting, DICE, length, or "
                                      "evolution from LOCK / DRIFT / HOME). Click to unlock."
                                    : "LANE LOCK - click to protect this lane from painting, DICE, length changes "
                                      "and evolution.";
        if (inside (laneCellRects[(size_t) j], p) || inside (laneLabelRects[(size_t) j], p))
        {
            // Lane 12 has its own text because painting it is not enough to hear it: HARM AMOUNT
            // must also be above 0.
            if (j == 12)
                return "HARMONIC: click/drag to paint, right-drag to erase, drag the END marker (or -/+) to set "
                       "LENGTH. Needs HARM AMOUNT (footer) above 0 to be heard, and a bright source (SINE has no "
                       "overtones to emphasize).";
            return juce::String (fenkpat::laneInfo (j).name)
                   + ": click/drag to paint, right-drag to erase, drag the END marker (or -/+) to set LENGTH.";
        }
    }

    if (inside (titleRect.toNearestInt(), p))
        return "PLAY PATTERN - drag to move this window. EDITING = the slot shown/edited here; PLAYING = the slot "
               "actually sounding (a single click only selects; double-click launches).";
    if (inside (laneScrollBarRect, p))
        return "Drag to scroll the lane area, or wheel over any lane name/cell.";
    if (inside (pitchBarRect, p))
        return "Drag to scroll the PATTERN grid's pitch/index range.";
    // The same grid rows mean different things in the two modes: offsets from the lowest held note
    // in SEQ (playMode 1), positions among the held notes otherwise.
    if (inside (patternAxisRect, p))
        return editSettings.playMode == 1 ? "Semitone offset from the lowest held note (0 = root)."
                                          : "Held-note pool index (1 = lowest).";
    // An empty string makes JUCE show no tooltip at all.
    return {};
}
