// FenkEditorContent: what the PLAY section registers on the mod overlays
// (the panel knobs and ORDER, withdrawn while a stored PLAY slot is edited;
// the slot strip, the sync fields and the PLAY dot as bar targets; the
// PATTERN window's knobs on the popup overlay), the two hooks it installs on
// the main overlay (right clicks left to the panels, the "play_slot" marker)
// and the rings around EDIT that show which MOD slots modulate knobs of the
// PATTERN window.

#include "ui/editor/FenkEditorContent.h"

#include "modulation/FenkSlotFunctions.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkSectionFlags.h"
#include "ui/foundation/FenkPalette.h"
#include "state/FenkModTargetTable.h"

namespace
{
namespace sections = fenkeditorsections;

// These numbers are positions in the mod target table and have to agree with the ids beside them.
// registerPlayBoxModTargets() looks "play_slot" up by name, while playSlotMarkerX() compares with
// this constant, so a mismatch would lose the marker.
constexpr int playSlotTarget = 498;       // "play_slot"
constexpr int playSyncMultTarget = 526;   // "play_syncmult"
// refreshModRouteHighlights() asks about a remap only up to this index.
constexpr int lastRemapTarget = 568;      // targets that can carry a remap

// Paired by position with playPanelTargetKnobs below, so an id added here needs its knob at the
// same place there. ORDER is a combo box and is registered separately.
const char* const playPanelTargetIds[] = { "play_rate",  "play_swing",     "play_gate",  "play_velocity",
                                            "play_lock",  "play_chance",    "play_transpose", "play_shift",
                                            "play_range", "play_octaves" };
const int playPanelTargetKnobs[] = { FenkEditorContent::playKnobRate,     FenkEditorContent::playKnobSwing,
                                     FenkEditorContent::playKnobGate,     FenkEditorContent::playKnobVelocity,
                                     FenkEditorContent::playKnobLock,     FenkEditorContent::playKnobChance,
                                     FenkEditorContent::playKnobTranspose, FenkEditorContent::playKnobShift,
                                     FenkEditorContent::playKnobRange,    FenkEditorContent::playKnobOctaves };

// Same order as the knobs array in registerPatternWindowModTargets(), which pairs the two by
// index.
const char* const patternKnobIds[5] = { "play_lock", "play_drift", "play_home", "play_harm_amount", "play_harm_width" };

// The indicator is 8 px high and starts 6 px above the control, so it overlaps its top by 2 px,
// with 11 px left free at either end. A control at (100, 50) of 80 x 20 gets (111, 44) of 58 x 8.
juce::Rectangle<int> barIndicator (juce::Rectangle<int> r) { return { r.getX() + 11, r.getY() - 6, r.getWidth() - 22, 8 }; }

// Copies the bytes, since reading a float through an integer pointer is undefined in C++. The bits
// go into the route hash, where even the smallest change of depth counts.
juce::uint32 floatBits (float f)
{
    juce::uint32 bits = 0;
    std::memcpy (&bits, &f, sizeof (bits));
    return bits;
}

// The point is in the content's coordinates and is converted to the field's own before the test. A
// hidden field is never hit, though its old bounds may still lie under the point.
bool containsInField (const juce::Slider& field, juce::Point<int> p, const juce::Component& content)
{
    if (! field.isVisible())
        return false;
    return field.getLocalBounds().contains (field.getLocalPoint (&content, p));
}
} // namespace

//==============================================================================
// Registration on the main overlay

void FenkEditorContent::registerBarModTarget (FenkModOverlay& overlay, juce::Component& component, const juce::String& id)
{
    // An id that is not in the target table, or a hidden component, registers nothing.
    const int index = modTargetIndexOf (id);
    if (index < 0 || ! component.isVisible())
        return;
    const auto r = component.getBounds();
    overlay.addTarget (index, barIndicator (r), true, false, r);
}

void FenkEditorContent::registerPlayPanelModTargets()
{
    // refreshPlayPanelModTargets() relies on this early return: it removes the panel's targets
    // first, so while a stored slot is edited they simply stay away.
    if (playSlotBinder.getEditSlot() >= 0)
        return;
    for (size_t i = 0; i < std::size (playPanelTargetIds); ++i)
        addModTarget (modOverlay, playKnobs[(size_t) playPanelTargetKnobs[i]].knob, playPanelTargetIds[i]);
    auto& order = playCombos[playComboOrder].box;
    const int index = modTargetIndexOf ("play_order");
    // Besides the section being open, the box must have a real size, so that a box not yet laid
    // out leaves no indicator behind.
    if (! sectionView.sectionCollapsed[sections::play] && order.isVisible() && index >= 0 && order.getWidth() > 0
        && order.getHeight() > 0)
        modOverlay.addTarget (index, barIndicator (order.getBounds()), true, false, order.getBounds());
}

// Brings the panel's targets in line with the current edit slot. The old ones are taken off before
// the new ones are added, so repeated calls leave no duplicates and the overlay's other targets
// are untouched.
void FenkEditorContent::refreshPlayPanelModTargets()
{
    std::vector<int> ids;
    for (auto* id : playPanelTargetIds)
        ids.push_back (modTargetIndexOf (id));
    ids.push_back (modTargetIndexOf ("play_order"));
    modOverlay.unregisterTargets ([&ids] (int target) { return std::find (ids.begin(), ids.end(), target) != ids.end(); });
    registerPlayPanelModTargets();
    modOverlay.repaint();
}

void FenkEditorContent::registerPlayBoxModTargets()
{
    // Installed before the collapse test on purpose: the hook also answers for the FILTER tiles,
    // the PLAY dot and the effect controls, which need their right clicks while PLAY is closed.
    modOverlay.claimRightClick = [this] (juce::Point<float> p) { return isPlayPanelPassThrough (p); };
    if (sectionView.sectionCollapsed[sections::play])
        return;
    const int slotIndex = modTargetIndexOf ("play_slot");
    if (slotIndex >= 0 && ! laidOut.playSlotStrip.isEmpty())
        modOverlay.addTarget (slotIndex, barIndicator (laidOut.playSlotStrip), true, false, laidOut.playSlotStrip);
    modOverlay.mapLivePosition = [this] (int target, float value, std::optional<float>& out) {
        return playSlotMarkerX (target, value, out);
    };
    if (playSyncNum.isVisible())
    {
        // Numerator and denominator are one target, so its area is the union of both fields.
        const auto u = playSyncNum.getBounds().getUnion (playSyncDen.getBounds());
        modOverlay.addTarget (playSyncMultTarget, { u.getX() + 4, u.getY() - 6, u.getWidth() - 8, 8 }, true, false, u);
    }
    const auto dot = laidOut.bypassDots[sections::play];
    const int muteIndex = modTargetIndexOf ("play_mute");
    // The indicator is a bar to the right of the dot, centred on its height, while the hit area is
    // the dot itself grown by 3 px.
    if (! dot.isEmpty() && muteIndex >= 0)
        modOverlay.addTarget (muteIndex, { dot.getRight() + 12, dot.getY() + dot.getHeight() / 2 - 4, 56, 8 }, true,
                              false, dot.expanded (3));
}

//==============================================================================
// Hooks

bool FenkEditorContent::isPlayPanelPassThrough (juce::Point<float> pf) const
{
    const auto p = pf.roundToInt();
    // The FILTER tiles' right clicks are their bypass and dot menu, not the
    // f2_on target's.
    for (const auto& tile : headerTiles.filterTileBounds)
        if (chromeHit (tile, p, 3))
            return true;
    // The same 3 px margin as the dot's target area, so a right click anywhere on that area goes
    // to the panel.
    if (laidOut.bypassDots[sections::play].expanded (3).contains (p))
        return true;
    // An effect LED opens its bypass menu; its ON indicator bar above the tab
    // stays the overlay's (the FX on/off target).
    for (size_t t = 0; t < fxView.fxLedRects.size(); ++t)
        if (! fxView.fxLedRects[t].isEmpty() && fxView.fxLedRects[t].expanded (3).contains (p) && ! fxView.fxOnIndicatorRects[t].contains (p))
            return true;
    for (const auto& m : fxModules)
        if (m.hasSync && (containsInField (m.syncNumerator, p, *this) || containsInField (m.syncDenominator, p, *this)))
            return true;
    // The tests above hold whether PLAY is open or not; the tiles and sync fields below count only
    // while it is open.
    if (sectionView.sectionCollapsed[sections::play])
        return false;
    for (const auto& tile : laidOut.playSlotTiles)
        if (tile.contains (p))
            return true;
    return containsInField (playSyncNum, p, *this) || containsInField (playSyncDen, p, *this);
}

// Returns true when the target is the slot strip, even if no marker can be placed; out is then
// left without a value. False means the target is not handled here.
bool FenkEditorContent::playSlotMarkerX (int target, float value, std::optional<float>& out) const
{
    if (target != playSlotTarget)
        return false;
    out.reset();
    bool used[12] {};
    for (int s = 0; s < 12; ++s)
        used[s] = processor.playSlotBank.slot (s).used;
    const int k = playSlotForValue (value, used);
    if (k >= 0 && k < 12 && ! laidOut.playSlotTiles[(size_t) k].isEmpty())
    {
        const auto& tile = laidOut.playSlotTiles[(size_t) k];
        // The marker goes to the middle of the tile the value selects: a tile at x 100 that is 30
        // wide gives 115. Stepping from tile to tile, it shows the chosen slot, not the raw value.
        out = (float) (tile.getX() + tile.getWidth() / 2);
    }
    return true;
}

//==============================================================================
// The PATTERN window's knobs

std::array<int, 5> FenkEditorContent::patternKnobTargetIndices() const
{
    // The target table is fixed: looked up by name once.
    static const std::array<int, 5> indices = [] {
        // An id missing from the table keeps its negative index, which refreshModRouteHighlights()
        // skips.
        std::array<int, 5> t {};
        for (size_t j = 0; j < 5; ++j)
            t[j] = modTargetIndexOf (patternKnobIds[j]);
        return t;
    }();
    return indices;
}

void FenkEditorContent::registerPatternWindowModTargets()
{
    if (patternWindow == nullptr)
        return;
    auto& w = patternWindow->content;
    // Cleared first, so the function can be called again after any change without doubling
    // targets. The overlay is added to the window only if it is not already there.
    popupModOverlay.clearTargets();
    if (popupModOverlay.getParentComponent() != &w)
        w.addChildComponent (popupModOverlay);
    popupModOverlay.setBounds (0, 0, w.getWidth(), w.getHeight());
    // While the window edits a stored slot its knobs are no targets, but the overlay still covers
    // the whole content.
    if (w.slotBinder.getEditSlot() < 0)
    {
        FenkWindowKnob* knobs[5] = { &w.lockKnob, &w.driftKnob, &w.homeKnob, &w.harmAmountKnob, &w.harmWidthKnob };
        for (size_t j = 0; j < 5; ++j)
            addModTarget (popupModOverlay, *knobs[j], patternKnobIds[j]);
    }
    popupModOverlay.setVisible (true);
    // False brings the overlay to the front without taking the keyboard focus from the window.
    popupModOverlay.toFront (false);
    popupModOverlay.repaint();
}

//==============================================================================
// Route rings around EDIT

void FenkEditorContent::refreshModRouteHighlights()
{
    const auto t = patternKnobTargetIndices();
    const bool showAll = modOverlay.getShowAll();
    const int current = modOverlay.activeSlot();

    juce::uint32 hash = 0x811C9DC5u;
    // One bit per MOD slot: routes has those with any depth on these knobs, rings those to draw
    // around EDIT, active those with at least one route not bypassed. MOD 3 is bit 2, value 4.
    std::uint16_t routes = 0, rings = 0, active = 0;
    for (int s = 0; s < 12; ++s)
    {
        const bool enabled = processor.isModSlotActive (s);
        for (int target : t)
        {
            if (target < 0)
                continue;
            const float d = processor.getModDepth (s, target);   // 0 for a disabled slot or FILTER 2 off
            const bool bypassed = enabled && processor.isRouteBypassed (s, target);
            const juce::uint32 marks = target <= lastRemapTarget && processor.routeRemapActive (s, target) ? 2u : 0u;
            // Mixes the depth, then the two flags (1 bypassed, 2 remapped), in FNV-1a fashion.
            // Everything goes in, even depths below the threshold used next, so any visible change
            // of a route alters the hash.
            hash = ((hash ^ floatBits (d)) * 16777619u ^ ((bypassed ? 1u : 0u) + marks)) * 16777619u;
            // Taken by magnitude, so negative depths count as routes too.
            if (std::abs (d) > 0.001f)
            {
                routes = (std::uint16_t) (routes | (1u << s));
                if (showAll ? enabled : s == current)
                {
                    rings = (std::uint16_t) (rings | (1u << s));
                    // One route that is not bypassed is enough, so a ring is dimmed only when all
                    // of its slot's routes to these knobs are bypassed.
                    if (! bypassed)
                        active = (std::uint16_t) (active | (1u << s));
                }
            }
        }
    }

    if (patternWindow != nullptr && patternWindow->isVisible() && patternWindow->isOnDesktop()
        && hash != playView.patternRouteHash)
        popupModOverlay.repaint();
    playView.patternRouteHash = hash;

    if (rings != playView.patternRingMask || active != playView.patternRingActiveMask)
    {
        playView.patternRingMask = rings;
        playView.patternRingActiveMask = active;
        // The margin has to hold all the rings: the twelfth has r = 23 and grows 22.5 px, and half
        // its line width makes that 23, within the 28.
        repaint (playEditButton.getBounds().expanded (28));
    }

    if (routes != playView.patternRouteMask)
    {
        playView.patternRouteMask = routes;
        juce::String text = "EDIT - open the PATTERN window: step-grid editor for the PATTERN graph, all 13 lanes, "
                            "and the 12-slot bank (shortcut P).";
        if (routes != 0)
        {
            // The text counts slots from 1 and follows their number: routes 4 reads "MOD 3 routes
            // to knobs", routes 5 reads "MOD 1, MOD 3 route to knobs".
            juce::StringArray names;
            for (int s = 0; s < 12; ++s)
                if (((routes >> s) & 1) != 0)
                    names.add ("MOD " + juce::String (s + 1));
            text << "  " << names.joinIntoString (", ") << (names.size() == 1 ? " routes" : " route")
                 << " to knobs in this window.";
        }
        playEditButton.setTooltip (text);
        setControlHelp (playEditButton, text);
    }
}

void FenkEditorContent::paintPatternRouteRings (juce::Graphics& g)
{
    if (playView.patternRingMask == 0 || ! playEditButton.isVisible())
        return;
    const auto e = playEditButton.getBounds().toFloat();
    const double opacity = panelAlpha();
    int k = 0;
    for (int s = 0; s < 12; ++s)
    {
        if (((playView.patternRingMask >> s) & 1) == 0)
            continue;
        // k counts the rings drawn, not the slots, so unused slots leave no gap. Radii run 1, 3, 5
        // and growth 0.5, 2.5, 4.5, which gives 1 px lines with 1 px between them.
        const float r = (float) (2 * k + 1);
        ++k;
        auto colour = fenkScaleAlpha (modSlotColours[(size_t) s], opacity);
        colour = fenkScaleAlpha (colour, ((playView.patternRingActiveMask >> s) & 1) != 0 ? 1.0 : 0.3);
        g.setColour (colour);
        const float grow = r - 0.5f;
        g.drawRoundedRectangle (e.getX() - grow, e.getY() - grow, std::max (0.0f, e.getWidth() + 2.0f * grow),
                                std::max (0.0f, e.getHeight() + 2.0f * grow), r + 3.0f, 1.0f);
    }
}
