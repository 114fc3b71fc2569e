/*
 * Finds the hover-help text for a point by testing the editor's painted areas one after another
 * and answering with the first that contains it. The areas arrive as rectangles plus a few open
 * flags and one optional callback; names that vary come through further optional callbacks. Fixed
 * texts are written here or fetched from the help text table, and playSlotText builds the one for
 * a PLAY slot. No state is kept between calls, so each answer is as current as the areas passed
 * in.
 */
#include "ui/editor/FenkHelpAreas.h"

#include "ui/editor/FenkHelpTextTable.h"

namespace fenkhelpareas
{
namespace
{
// An area with no width or height never hits.
bool hits (juce::Rectangle<int> r, juce::Point<int> p, int grow)
{
    // Emptiness is tested before growing, because expanding an empty rectangle gives it a real
    // size: 0 x 0 grown by 3 would become 6 x 6 and catch the pointer.
    return ! r.isEmpty() && r.expanded (grow).contains (p);
}

// Shared by a module's name and its dot. Keep such literals plain ASCII, since juce::String's
// constructor from const char* expects that.
const char* const rackText =
    "Click a module name or dot to focus it, right-click the dot (or double-click) to bypass, right-click the name or "
    "shift+right-click the dot to ASSIGN a MOD to its ON target, drag sideways to reorder the chain. The line above "
    "the name is this module's ON mod target: above 55% the module is open, below 45% it is closed (button bypass "
    "still wins). Closing it mutes the module's input over about 10 ms and keeps it running, so delay, reverb, smear "
    "and rezn8r tails ring out; saturate, grind and chorus fade back to the clean signal.";
const char* const playOnText =
    "Click or right-click to turn PLAY on/off; shift+right-click to ASSIGN a MOD to PLAY MUTE. While on, held notes "
    "are arpeggiated instead of sounding directly (unless THRU is also on). PLAY MUTE is a MOD target: above 55% "
    "plays, below 45% mutes, applied at the next step (THRU notes keep sounding).";
} // namespace

// Puts the slot's label and, when there is one, its custom name before the fixed text: label "3"
// with name "Intro" starts "SLOT 3 (Intro). Slots are labeled". An empty name leaves out the
// brackets.
juce::String playSlotText (const juce::String& label, const juce::String& customName)
{
    juce::String text = "SLOT " + label;
    if (customName.isNotEmpty())
        text << " (" << customName << ")";
    text << ". Slots are labeled 1-12 while TRIGGER OCTAVE is OFF, otherwise by the note that launches them. PLAY "
            "SLOT BANK: click = SELECT FOR EDIT (no audio change; the PLAY controls then show and edit that slot's "
            "own settings until you select the playing slot again); double-click = LAUNCH/restart (audible, and the "
            "slot that was playing keeps the edits you made to it); right-click = CAPTURE CURRENT / RENAME / COPY / "
            "PASTE / CLEAR, and SWITCH: QUANTIZED (at LAUNCH QUANT) / IMMEDIATE for the SLOT mod target. Outlined = "
            "the slot you're editing; lit = the slot playing. Mirrors the PATTERN window's own strip. PLAY SLOT is a "
            "MOD target: its 0-100% value picks among the slots that hold a pattern. It acts only when its own pick "
            "changes; a trigger-octave note switches too, and the most recent one wins.";
    return text;
}

// The order of the tests is the priority where areas overlap, so moving a block can change which
// text appears. Tiles, dots and markers come before the section headers, and the headers before
// the displays and pictures. Small targets are tested with the grownBy margin, while names, slots,
// headers and displays must contain the point exactly.
juce::String helpAt (const PaintedAreas& a, const Names& names, juce::Point<int> p)
{
    using namespace fenkhelptext;
    const int g = grownBy;
    for (const auto& tab : a.modTabs)                                              // 1
        if (hits (tab, p, g))
            return modTabText();
    if (hits (a.addModTab, p, g))                                                  // 2
        return addModTabText();
    if (hits (a.filter2OnLine, p, g))                                              // 3
        return filter2OnLineText();
    // The array counts filters from 0 but the text counts from 1, hence f + 1.
    for (int f = 0; f < 2; ++f)                                                    // 4
        if (hits (a.filterTiles[(size_t) f], p, g))
            return filterTileText (f + 1);
    if (hits (a.addFilter2, p, g))                                                 // 5
        return addFilter2Text();
    if (hits (a.filterRoute, p, g))                                                // 6
        return filterRouteText();
    if (hits (a.modBypassDot, p, g))                                               // 7
        return "MODULATION BYPASS: mutes every MOD routing. Sources keep running, so un-bypass resumes in phase. "
               "Click or right-click to bypass.";
    if (hits (a.ampBypassDot, p, g))                                               // 8
        return "AMP ENV BYPASS. Click or right-click to bypass.";
    if (hits (a.filterBypassDot, p, g))                                            // 9
        return "FILTER BYPASS. Click or right-click to bypass.";
    if (hits (a.unisonBypassDot, p, g))                                            // 10
        return "UNISON BYPASS. Click or right-click to bypass.";
    if (hits (a.effectsBypassDot, p, g))                                           // 11
        return "EFFECTS BYPASS: mutes the whole rack without touching each module bypass. Click or right-click to "
               "bypass.";
    // Name and dot of a module share one index, so rackDots needs an entry for every entry of
    // rackNames. There is no margin here, so a point goes only to a module whose own rectangles
    // hold it.
    for (size_t i = 0; i < a.rackNames.size(); ++i)                                // 12
        if (hits (a.rackNames[i], p, 0) || hits (a.rackDots[i], p, 0))
            return rackText;
    // Pairs names with dots by index in the same way as the rack above.
    for (size_t i = 0; i < a.postNames.size(); ++i)                                // 13
        if (hits (a.postNames[i], p, 0) || hits (a.postDots[i], p, 0))
            return "Click a module name or dot to focus it, right-click (or double-click) to bypass, drag sideways to "
                   "reorder the chain.";
    if (hits (a.postLimit, p, 0))                                                  // 14
        return "LIMIT - the last stage of the whole output (after the effects and master gain). Click to focus, "
               "right-click (or double-click) to bypass. Always last: it cannot be reordered. Adds about 1.5 ms of "
               "fixed delay, bypassed or not.";
    if (hits (a.postBypassDot, p, g))                                              // 15
        return "Bypass the whole POST section. Click or right-click to bypass.";
    if (hits (a.fmBypassDot, p, g))                                                // 16
        return "FM: click or right-click to bypass the FM section (AMOUNT ramps out; the knobs keep their values).";
    if (hits (a.playOnDot, p, g))                                                  // 17
        return playOnText;
    // A hit ends the search even when the playSlotText callback is unset: the answer is then
    // empty, and the section header behind is not tried.
    for (int s = 0; s < 12; ++s)                                                   // 18
        if (hits (a.playSlots[(size_t) s], p, 0))
            return names.playSlotText ? names.playSlotText (s) : juce::String();
    // Without a lockName callback the toggle still gets its text, built with an empty name.
    for (int l = 0; l < 12; ++l)                                                   // 19
        if (hits (a.lockToggles[(size_t) l], p, g))
            return lockToggleText (names.lockName ? names.lockName (l) : juce::String());
    // Marker rectangles are asked for one by one, up to 10 x 12 = 120 calls for a lookup, and only
    // when the rings are shown, the callback is set and no earlier area was hit.
    if (a.showAllRings && a.routeMarker)                                           // 20
        for (int section = 0; section < 10; ++section)
            for (int slot = 0; slot < 12; ++slot)
            {
                const auto m = a.routeMarker (section, slot);
                // Markers use their own margin, 1 px left and right and 2 px above and below: a 6
                // x 6 marker at (10, 10) answers over 8 x 10 from (9, 8). An empty rectangle is
                // skipped first, since resizing would make it hittable.
                if (! m.isEmpty() && m.withSizeKeepingCentre (m.getWidth() + 2, m.getHeight() + 4).contains (p))
                    return routeMarkerText (names.slotDisplayName ? names.slotDisplayName (slot) : juce::String());
            }
    // Tested after the tiles and dots, which would otherwise be hidden by a header lying under
    // them.
    for (int s = 0; s < 10; ++s)                                                   // 21
        if (hits (a.sectionHeaders[(size_t) s], p, 0))
            return sectionHeaderText (names.sectionTitle ? names.sectionTitle (s) : juce::String());
    // The open flag guards the three areas, so a rectangle still filled in for a closed section
    // gives no help. The two view areas go before the whole display, which would win wherever it
    // covers them.
    if (a.wavetableOpen)
    {
        if (hits (a.masterView, p, 0))                                             // 22
            return "MASTER view - the full Engine A -> Engine B morph.";
        if (hits (a.stripView, p, 0))                                              // 23
            return "STRIP/SLAB/GRID view - the descriptor(s) currently being modulated smoothly.";
        if (hits (a.wavetableDisplay, p, 0))                                       // 24
            return "The live wavetable. Shows the A->B morph, or the active descriptor strip/slab/grid when a MOD is "
                   "routed to a descriptor.";
    }
    // The flag is checked first here too, so the readout answers only while CONTROLS is open.
    if (a.controlsOpen && hits (a.descriptorReadout, p, 0))                        // 25
        return "Measured descriptor readout of the current scan frame (BRT/RCH/FUL/JAG/WRP) - a live analysis of the "
               "actual waveform, not just the knob values.";
    if (a.enginesOpen)
    {
        // Entry 0 is engine A's picture and entry 1 engine B's; both need ENGINES to be open.
        if (hits (a.enginePictures[0], p, 0))                                      // 26
            return "ENGINE A - this endpoint's timbre (frame 0 of the morph).";
        if (hits (a.enginePictures[1], p, 0))                                      // 27
            return "ENGINE B - this endpoint's timbre (frame 63 of the morph).";
    }
    // An empty string tells the caller that no area holds the point.
    return {};
}
} // namespace fenkhelpareas
