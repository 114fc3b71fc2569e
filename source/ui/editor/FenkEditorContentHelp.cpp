// FenkEditorContent: hover help (help mode, the box beside the pointer).
// MIDI learn arming is in FenkEditorContentMidiLearn.cpp.

#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkPalette.h"

#include <cmath>

//==============================================================================
// Hover help

void FenkEditorContent::setHelpEnabled (bool on)
{
    hoverHelp.helpEnabled = on;
    // Help can be switched from elsewhere than the button, so its state is brought into line here.
    // No notification goes out, so the button's listeners do not hear of it.
    if (helpButton.getToggleState() != on)
        helpButton.setToggleState (on, juce::dontSendNotification);
    // Runs for on as well as off: once help is off, updateHoverHelp returns at once and would
    // leave an open box standing.
    hideHelpTip();
    repaint();
}

// Empties both values updateHoverHelp compares against, so the next hover with a text counts as a
// change and sets the box again.
void FenkEditorContent::hideHelpTip()
{
    hoverHelp.shownHelpText.clear();
    hoverHelp.helpTipArea = {};
    helpOverlay.setTip ({}, nullptr);
}

namespace
{
const char* const assignModeText =
    "ASSIGN MODE: CLICK ANYWHERE ON A KNOB TO CONNECT THE FOCUSED MOD. A KNOB IT ALREADY DRIVES STILL TURNS NORMALLY. "
    "SHIFT+DRAG: MOD DEPTH, SHIFT+DOUBLE-CLICK: RESET, SHIFT+RIGHT-CLICK: ROUTING MENU (REMOVE ASSIGNMENT, REMAP, "
    "BYPASS). RIGHT-CLICK THE KNOB ITSELF FOR ASSIGN TO.";
const char* const showAllOverlayText =
    "SHIFT+DRAG A RING, LANE OR ROUTED KNOB: MOD DEPTH. SHIFT+DOUBLE-CLICK: RESET. SHIFT+RIGHT-CLICK: ROUTING MENU "
    "(REMAP, RESET, COPY, PASTE, BYPASS, REMOVE). HOLD SHIFT: HIGHLIGHT KNOB (OTHER KNOBS' LANES FADE). A DASHED RING "
    "HAS A REMAP. RIGHT-CLICK THE KNOB ITSELF FOR ASSIGN TO.";
const char* const overlayText =
    "SHIFT+DRAG A RING OR THE KNOB: MOD DEPTH. SHIFT+DOUBLE-CLICK: RESET. SHIFT+RIGHT-CLICK: ROUTING MENU (REMAP, "
    "RESET, COPY, PASTE, BYPASS, REMOVE). A DASHED RING HAS A REMAP. RIGHT-CLICK THE KNOB ITSELF FOR ASSIGN TO.";
const char* const targetNote =
    " Right-click the control to ASSIGN TO a MOD. SHIFT+DRAG: MOD DEPTH, SHIFT+DOUBLE-CLICK: RESET, SHIFT+RIGHT-CLICK: "
    "ROUTING MENU.";

// The mode is clamped before it indexes the table, so -1 reads as AUTO and 7 as FREE instead of
// running past the array.
juce::String anchorName (int mode)
{
    static const char* const names[] = { "AUTO", "NOTE-ON", "SONG POSITION", "FREE" };
    return names[juce::jlimit (0, 3, mode)];
}
} // namespace

// Finds a fixed text first, then appends notes that depend on the current state. The point is in
// the content's coordinates; the overlays convert it from there.
juce::String FenkEditorContent::hoverHelpText (juce::Component* over, juce::Point<int> at)
{
    if (over == nullptr)
        return {};
    if (over == this)
        return contentAreaHelpAt (at);

    // The control's own text, else its nearest ancestor's below the content;
    // over a modulation overlay, the overlay's own text and nothing else.
    juce::String text;
    // The pointer may be over a child of the control that owns the text, so the live parts below
    // compare against this owner and not against the hovered component.
    juce::Component* source = nullptr;
    for (auto* c = over; c != nullptr && c != this; c = c->getParentComponent())
    {
        if (const auto found = hoverHelp.helpTexts.find (c); found != hoverHelp.helpTexts.end())
        {
            text = found->second;
            source = c;
            break;
        }
        // Tested after the map, so an entry for an overlay itself would come first. Returning from
        // here also skips every note below.
        if (c == &modOverlay || c == &drawerModOverlay)
        {
            if (modView.assignModSlot >= 0)
                return assignModeText;
            return showAllButton.getToggleState() ? showAllOverlayText : overlayText;
        }
    }
    if (text.isEmpty())
        return {};

    // Notes: a modulation target, its learned controller, its response curve.
    auto onTarget = [at, this] (FenkModOverlay& overlay) {
        // modOverlay is searched even while it is not showing; another overlay must be on screen
        // to count.
        if (! overlay.isShowing() && &overlay != &modOverlay)
            return false;
        const auto local = overlay.getLocalPoint (this, at).toFloat();
        return overlay.findTargetAt (local, true) >= 0;
    };
    if (onTarget (modOverlay) || (drawerModOverlay.isShowing() && onTarget (drawerModOverlay)))
        text << targetNote;
    // Both suffixes look at the component under the pointer, not at the ancestor the text came
    // from.
    text << midiCcHelpSuffix (*over) << curveHelpSuffix (*over);

    // Live parts of the controls named.
    const bool tuningShown = processor.tuning.isMtsActiveForUi() || ! processor.isTuningStandard();
    if (source == &settingsButton && tuningShown)
        text << " TUNING: " << tuningStatusText() << ".";
    modSlots.forEachMade ([&] (int s, ModSlotUI& m) {
        if (source == &m.syncButton)
        {
            const int type = processor.getModSlotSource (s);
            if (type == 0 || type == 3 || type == 6 || type == 8)
            {
                // With anchor 1 and domain 1 the pieces join to "ANCHOR: NOTE-ON (PER VOICE: ...).
                // Right-click to change: ...", so the full stop has to wait until after the
                // bracket.
                text << " ANCHOR: " << anchorName (processor.modEngine.slots[(size_t) s].msegAnchor);
                if (processor.getModSlotDomain (s) == 1)
                    text << " (PER VOICE: every voice starts at its own note-on, the anchor is ignored)";
                text << ". Right-click to change: AUTO (today's behavior: synced and playing = follows the song), "
                        "NOTE-ON (restart on the first key after all were released), SONG POSITION (follows the "
                        "timeline from bar 1, needs SYNC), FREE (never restarted or locked).";
            }
        }
        // -1 fills the argument that does not apply: the effect here, the slot in the loop below.
        if (source == &m.syncNumSlider || source == &m.syncDenSlider)
            text << syncMultHelpSuffix (-1, s);
    });
    // CHORUS, DELAY and SMEAR: their sync fields.
    for (const int fxType : { 2, 3, 5 })
    {
        auto& fx = fxModules[(size_t) fxType];
        if (source == &fx.syncNumerator || source == &fx.syncDenominator)
            text << syncMultHelpSuffix (fxType, -1);
    }
    if (source == &settingsButton && isUpdateAvailable())
        text << " UPDATE AVAILABLE: v" << latestKnownVersion() << ".";
    return text;
}

// Puts the box right of and below the pointer, and flips it to the other side when it would come
// within 4 px of the edge. In a content 1000 px wide, a layout of 280 gives w = 298; at x = 700
// the right side would end at 1014, past 996, so the box moves to 386.
juce::Rectangle<int> FenkEditorContent::hoverHelpBoxArea (juce::Point<int> at, float layoutWidth, float layoutHeight) const
{
    const int w = (int) std::ceil (layoutWidth) + 18;
    const int h = (int) std::ceil (layoutHeight) + 18;
    int x = at.x + 16;
    if (x + w > getWidth() - 4)
        x = at.x - w - 16;
    x = juce::jmax (4, x);
    int y = at.y + 20;
    if (y + h > getHeight() - 4)
        y = at.y - h - 20;
    // The clamps follow the flips, so the left margin and the top bar win over the right and
    // bottom margins.
    y = juce::jmax (56, y);   // below the 52 px top bar
    return { x, y, w, h };
}

void FenkEditorContent::updateHoverHelp (juce::Component* over, juce::Point<int> at)
{
    if (! hoverHelp.helpEnabled)
        return;

    const auto text = hoverHelpText (over, at);
    juce::Rectangle<int> area;
    if (text.isNotEmpty())
    {
        // The text is laid out again only when it changed or no layout exists yet; a pointer
        // moving over one control just moves the box.
        if (text != hoverHelp.shownHelpText || hoverHelp.helpTipLayout.getNumLines() == 0)
        {
            juce::AttributedString s;
            s.setJustification (juce::Justification::topLeft);
            s.append (text, fenkVerdanaFont (12.0f, juce::Font::plain), fenkpalette::text);
            hoverHelp.helpTipLayout.createLayout (s, 280.0f, 10000000.0f);
        }
        area = hoverHelpBoxArea (at, hoverHelp.helpTipLayout.getWidth(), hoverHelp.helpTipLayout.getHeight());
    }

    // Also covers the empty case: with no text and no box shown, both sides are empty and the
    // overlay is left alone.
    if (text == hoverHelp.shownHelpText && area == hoverHelp.helpTipArea)
        return;
    hoverHelp.helpTipArea = area;
    hoverHelp.shownHelpText = text;
    // The overlay lies over the whole content from (0, 0).
    helpOverlay.setTip (area, area.isEmpty() ? nullptr : &hoverHelp.helpTipLayout);
}
