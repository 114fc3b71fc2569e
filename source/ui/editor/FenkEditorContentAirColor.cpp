// FenkEditorContent: the AIR COLOR popup of the two engines and the marks
// beside the AIR captions. The popup opens from an AIR knob's right click
// (and the mod overlay's "AIR COLOR..." row), stays under its knob on every
// layout, lies directly behind the mod overlay so its slider's target bar
// draws over it, and registers that target while open. The marks show an
// AIR COLOR away from white (a dot) or the shown MOD slots that modulate it
// (one bar each); the 30 Hz tick reads 2 x 12 routings and repaints only
// on a change. Message thread only.

#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "ui/foundation/FenkPalette.h"

#include <array>
#include <cmath>

juce::String fenkAirKnobHelpText (bool engineB)
{
    return juce::String (engineB ? "AIR B" : "AIR")
           + " - per-voice noise blended into the source (breath/scrape); morphs A<->B with POSITION. Right-click the "
             "knob, then AIR COLOR..., to tilt the noise dark to bright (0.50 = white). MESH below it shapes the "
             "noise to sound part of the tone.";
}

namespace
{
const char* airColorId (int engine) { return engine == 1 ? "aircolor_b" : "aircolor"; }

// A descendant's bounds in the content's coordinates.
juce::Rectangle<int> boundsIn (const juce::Component& content, const juce::Component& c)
{
    // getBounds() is relative to the direct parent, so a nested component is converted from its
    // parent's space. A direct child, or a component without a parent, is used as it is.
    auto* parent = c.getParentComponent();
    return parent == &content || parent == nullptr ? c.getBounds() : content.getLocalArea (parent, c.getBounds());
}
} // namespace

void FenkEditorContent::setUpAirColorPopup()
{
    addChildComponent (airColorPopup);
    // Registration first drops the targets of both engines and adds one back only while the popup
    // is open, so running it on close clears the slider's bar from the overlay.
    airColorPopup.onClosed = [this] {
        registerAirColorPopupTarget();
        modOverlay.repaint();
    };
    for (int e = 0; e < 2; ++e)
    {
        auto& air = engines[(size_t) e].air.knob;
        // The handler keeps a reference to the knob inside engines, so that container must not
        // move its elements while the handler is installed. The engine index is captured by value
        // because e changes with the loop.
        air.onRightClick = [this, e, &air] (const juce::MouseEvent&) { openAirColorPopup (e == 1, &air); };
        setControlHelp (air, fenkAirKnobHelpText (e == 1));
    }
    // The AIR knobs' ASSIGN TO menus offer the popup too (with FM
    // FEEDBACK's SMOOTH FEEDBACK, one extra row per target).
    wireMainOverlayExtras();
}

void FenkEditorContent::openAirColorPopup (bool engineB, juce::Component* anchor)
{
    // A hidden knob leaves the popup as it was, so a caller that needs the result has to ask
    // airColorPopup.isOpen() afterwards.
    if (! engines[engineB ? 1u : 0u].air.knob.isVisible())
        return;
    // The order matters: opening sets which engine is served, positioning reads that to find the
    // knob, and registration reads the bounds that positioning has set.
    airColorPopup.openFor (processor.parameters, engineB, engineB ? fenkpalette::accentB : fenkpalette::accentA, anchor);
    airColorPopup.toBehind (&modOverlay);
    positionAirColorPopup();
    registerAirColorPopupTarget();
    modOverlay.repaint();
}

void FenkEditorContent::positionAirColorPopup()
{
    if (! airColorPopup.isOpen())
        return;
    const auto& knob = engines[airColorPopup.servesEngineB() ? 1u : 0u].air.knob;
    // When a layout has hidden the knob there is nothing to stay under, so the popup closes
    // instead of floating over other controls.
    if (! knob.isVisible())
    {
        airColorPopup.close();
        return;
    }
    const auto knobInContent = boundsIn (*this, knob);
    // c is the rightmost allowed left edge and d the edge that centres the popup under the knob.
    // With a content width of 1000 and a 58 wide knob at x 900, c is 820 and d is 841, so x
    // becomes 820. A knob at x 20 gives d = -39 and x = 4. In a very narrow content c itself is 4,
    // so x is never below 4.
    const int c = getWidth() - 180 > 4 ? getWidth() - 180 : 4;
    const int d = knobInContent.getX() - 88 + knobInContent.getWidth() / 2;
    const int x = d < 4 ? 4 : juce::jmin (c, d);
    airColorPopup.setTopLeftPosition (x, knobInContent.getBottom() + 2);
    // Layouts bring the overlays to the front: keep the popup right behind.
    airColorPopup.toBehind (&modOverlay);
}

// Call this again after each change of the popup's position, engine or open state: the overlay
// gets plain rectangles in content coordinates, which do not follow the popup.
void FenkEditorContent::registerAirColorPopupTarget()
{
    const int a = modTargetIndexOf ("aircolor"), b = modTargetIndexOf ("aircolor_b");
    // Both engines' targets go first, so switching from A to B or calling this twice leaves no
    // stale or double entry.
    modOverlay.unregisterTargets ([a, b] (int t) { return t == a || t == b; });
    if (! airColorPopup.isOpen() || ! airColorPopup.isVisible())
        return;
    const int t = airColorPopup.servesEngineB() ? b : a;
    if (t < 0)
        return;
    const auto p = airColorPopup.getBounds();
    const auto s = airColorPopup.slider.getBounds();
    // The first rectangle is the bar, inset 11 at each side of the slider and starting 6 above it;
    // the second is the whole slider. With the popup at (100, 50) and a 156 x 20 slider at (10,
    // 30) in it, the bar is (121, 74, 134, 8) and the slider area (110, 80, 156, 20).
    modOverlay.addTarget (t, { p.getX() + s.getX() + 11, p.getY() + s.getY() - 6, s.getWidth() - 22, 8 }, true, false,
                          { p.getX() + s.getX(), p.getY() + s.getY(), s.getWidth(), s.getHeight() });
}

//==============================================================================
void FenkEditorContent::refreshAirColorMarks()
{
    const bool showAll = showAllButton.getToggleState();
    for (int e = 0; e < 2; ++e)
    {
        auto& m = airMarks[(size_t) e];
        // Read through the cached pointer and the target found once: this runs on every tick.
        const auto* raw = processor.paramCache.get (e == 1 ? FenkParamCache::aircolor_b : FenkParamCache::aircolor);
        const float v = raw != nullptr ? raw->load (std::memory_order_relaxed) : 0.5f;
        // Being static, the table lookup happens on the first call only and is shared by all
        // editor instances.
        static const std::array<int, 2> targets { modTargetIndexOf (airColorId (0)), modTargetIndexOf (airColorId (1)) };
        const int t = targets[(size_t) e];

        // One bit per slot, bit 0 for MOD 1: all holds each slot with a depth on this target and
        // feeds the help text, shown picks the ones drawn as bars, and unbypassed decides how
        // strong a bar is.
        std::uint16_t shown = 0, unbypassed = 0, all = 0;
        if (t >= 0)
            for (int k = 0; k < 12; ++k)
            {
                const bool active = processor.isModSlotActive (k);
                const float depth = active ? processor.getModDepth (k, t) : 0.0f;
                // Written as a negated comparison so that a NaN depth is skipped as well; abs
                // (depth) <= 0.001f would let it through.
                if (! (std::abs (depth) > 0.001f))
                    continue;
                all = (std::uint16_t) (all | (1u << k));
                // With SHOW ALL off just one slot qualifies: the one being assigned if there is
                // one, else the focused one.
                const bool isShown = showAll ? active : (modView.assignModSlot >= 0 ? k == modView.assignModSlot : k == modView.focusedModSlot);
                if (! isShown)
                    continue;
                shown = (std::uint16_t) (shown | (1u << k));
                if (! processor.isRouteBypassed (k, t))
                    unbypassed = (std::uint16_t) (unbypassed | (1u << k));
            }
        const bool offWhite = std::abs (v - 0.5f) > 0.0005f;

        // Compares with the value stored at the last refresh, not the last tick, so a slow drift
        // still adds up to a refresh: from 0.5000, a tick at 0.5003 is ignored and one at 0.5006
        // is not.
        const bool valueMoved = ! m.seen || std::abs (v - m.value) >= 0.0005f;
        if (m.seen && shown == m.shown && unbypassed == m.unbypassed && offWhite == m.offWhite && all == m.all
            && ! valueMoved)
            continue;
        // The help text does not depend on which slots are shown or bypassed, so a change of focus
        // repaints the marks without rebuilding the text.
        const bool helpChanged = ! m.seen || all != m.all || valueMoved;
        m.seen = true;
        m.shown = shown;
        m.unbypassed = unbypassed;
        m.all = all;
        m.offWhite = offWhite;
        m.value = v;

        auto& engine = engines[(size_t) e];
        if (helpChanged)
        {
            auto help = fenkAirKnobHelpText (e == 1);
            if (offWhite || all != 0)
            {
                help << "  AIR COLOR" << (e == 1 ? " B " : " ") << juce::String (v, 2);
                if (all != 0)
                {
                    juce::StringArray names;
                    // Bits turn into slot numbers counted from 1: all = 5 (bits 0 and 2) gives
                    // "MOD 1, MOD 3".
                    for (int k = 0; k < 12; ++k)
                        if ((all >> k) & 1)
                            names.add ("MOD " + juce::String (k + 1));
                    help << ", modulated by " << names.joinIntoString (", ");
                }
                help << ".";
            }
            setControlHelp (engine.air.knob, help);
        }
        // The marks stand beside the text and can reach past the caption's own bounds, hence the
        // wider area; it is clipped to the content.
        const auto caption = boundsIn (*this, engine.air.caption);
        repaint (caption.expanded (40, 4).getIntersection (getLocalBounds()));
    }
}

// Finds the point just right of the word, taking the text as centred in its caption: centre plus
// half the text width plus 6. A caption at x 100, 58 wide, with a 24 wide text gives 100 + 29 + 12
// + 6 = 147. The font here has to match the caption's, or the marks drift from the word.
juce::Point<float> FenkEditorContent::airMarkOrigin (int engine) const
{
    const auto b = boundsIn (*this, engines[(size_t) engine].air.caption);
    const auto font = juce::Font ("Verdana", 10.0f, juce::Font::plain).withExtraKerningFactor (0.08f);
    const float textWidth = font.getStringWidthFloat ("AIR");
    return { (float) b.getX() + (float) b.getWidth() / 2.0f + textWidth / 2.0f + 6.0f,
             (float) b.getY() + (float) b.getHeight() / 2.0f };
}

void FenkEditorContent::paintAirColorMarks (juce::Graphics& g)
{
    for (int e = 0; e < 2; ++e)
    {
        const auto& m = airMarks[(size_t) e];
        const auto& caption = engines[(size_t) e].air.caption;
        if (! caption.isVisible() || (m.shown == 0 && ! m.offWhite))
            continue;
        const auto origin = airMarkOrigin (e);
        // Marks whose origin lies under the open popup are left out, so they do not draw across
        // it.
        if (airColorPopup.isVisible() && airColorPopup.getBounds().toFloat().contains (origin))
            continue;
        // Bars take precedence: the dot for an off-white value appears only when no shown slot
        // modulates the target.
        if (m.shown != 0)
        {
            int n = 0;
            for (int k = 0; k < 12; ++k)
            {
                if (((m.shown >> k) & 1) == 0)
                    continue;
                const auto colour = modSlotColours[(size_t) k];
                int alpha = juce::jmin (255, juce::roundToInt (panelAlpha() * (float) colour.getAlpha()));
                // A bypassed route keeps its bar at 30 percent. With a panel alpha of 0.8 an
                // opaque slot colour gives 204, and 61 when bypassed.
                alpha = juce::jmin (255, juce::roundToInt ((float) alpha * (((m.unbypassed >> k) & 1) ? 1.0f : 0.3f)));
                g.setColour (colour.withAlpha ((juce::uint8) alpha));
                // Bars are placed by their running number n, not by slot, so MOD 1 and MOD 5 stand
                // next to each other. Flooring the start keeps the 1 pixel bars and their 1 pixel
                // gaps on whole coordinates: an origin x of 147.4 puts them at 145, 147 and so on.
                g.fillRect ((float) (std::floor (origin.x - 2.0f) + 2.0f * (float) n),
                            (float) juce::roundToInt (origin.y - 3.0f), 1.0f, 6.0f);
                ++n;
            }
        }
        else
        {
            g.setColour (fenkpalette::text.withAlpha ((juce::uint8) 0x99));
            g.fillEllipse (origin.x - 2.2f, origin.y - 2.2f, 4.4f, 4.4f);
        }
    }
}
