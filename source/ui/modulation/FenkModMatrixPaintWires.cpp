// The MOD MATRIX graph area: background, dot grid, the view transform and
// the drawing order of the graph layer; the wires with their flow, the IN B
// links, the depth badges and the loose wire of a connect drag.
#include "ui/modulation/FenkModMatrix.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPaintClip.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace
{
const juce::Colour bypassRed (0xFFB0282C), mutedGrey (0xFF555555);

} // namespace

// Returns the centre lines of the dashes, to be stroked by the caller. The phase is carried from
// one flattened piece to the next, so the pattern does not restart along a curve. A larger offset
// moves the dashes towards the path's start. The period, on + off, must be greater than 0.
juce::Path FenkModMatrix::dashesAlong (const juce::Path& path, float on, float off, float offset)
{
    juce::Path out;
    const float period = on + off;
    float phase = std::fmod (offset, period);
    // fmod keeps the sign of its input: an offset of -5 with a period of 24 gives -5, which
    // becomes 19.
    if (phase < 0.0f)
        phase += period;
    bool inDash = false;
    juce::PathFlatteningIterator it (path, {}, 0.36f);
    while (it.next())
    {
        juce::Point<float> a (it.x1, it.y1);
        const juce::Point<float> b (it.x2, it.y2);
        float remaining = a.getDistanceFrom (b);
        // A piece without length would divide by zero; it gets an empty direction, and the loop
        // below does not run for it.
        const auto dir = remaining > 0.0f ? (b - a) / remaining : juce::Point<float>();
        while (remaining > 0.0f)
        {
            const bool on_ = phase < on;
            // Goes to the end of the piece or to the next change between dash and gap, whichever
            // is nearer. With on 2, a period of 24, phase 1.5 and 10 units left, it draws 0.5 and
            // then skips 9.5.
            const float step = std::min (remaining, (on_ ? on : period) - phase);
            const auto next = a + dir * step;
            if (on_)
            {
                // A dash that crosses from one piece to the next continues its subpath, so it
                // bends with the curve instead of breaking in two.
                if (! inDash)
                    out.startNewSubPath (a);
                out.lineTo (next);
                inDash = true;
            }
            else
            {
                inDash = false;
            }
            phase += step;
            // Rounding can leave the phase a hair short of the period; it is taken as complete
            // rather than stepped once more by almost nothing.
            if (phase >= period - 1.0e-6f)
                phase = 0.0f;
            remaining -= step;
            a = next;
        }
    }
    return out;
}

namespace
{
void strokeDashed (juce::Graphics& g, const juce::Path& path, float thickness, float on, float off)
{
    const float pattern[] = { on, off };
    juce::Path dashes;
    // createDashedStroke yields the outline of the dashes, already as thick as asked, so the
    // result is filled. The path from dashesAlong is stroked instead.
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt)
        .createDashedStroke (dashes, path, pattern, 2);
    if (! dashes.isEmpty())
        g.fillPath (dashes);
}
} // namespace

//==============================================================================
juce::Colour FenkModMatrix::skinAlpha (juce::Colour c, float factor)
{
    // Scales the alpha the colour already has: 200 at a factor of 0.5 becomes 100. The clamp keeps
    // factors above 1 from wrapping round in the cast to eight bits, which also selects the
    // withAlpha that counts from 0 to 255.
    const int a = (int) std::lround ((float) c.getAlpha() * factor);
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, a));
}

juce::Colour FenkModMatrix::graphTextFace() const
{
    // Skinned, the graph lies on art whose lightest panel is not known here;
    // plain, the target cards' fill is the lightest face under a text.
    return skinned ? fenklegible::lightestPanel : juce::Colour (0xFF0B0B0B);
}

// Takes the colour after its fades, because a later change of alpha would undo the contrast
// reached here.
juce::Colour FenkModMatrix::graphText (juce::Colour c) const
{
    return fenklegible::readableOn (c, graphTextFace(), fenklegible::requiredContrast());
}

juce::Colour FenkModMatrix::slotColour (int slot) const
{
    // Covers slots 0 to 11; a missing table or another index falls back to the dim text colour.
    if (slotColours != nullptr && slot >= 0 && slot < 12)
        return slotColours[slot];
    return fenkpalette::dimText;
}

// Without a focus the answer is true for any index, even an invalid one. Otherwise kind 1 lights
// the wires into and out of a slot, kind 2 those of a target and kind 3 a single wire.
bool FenkModMatrix::isWireLit (int wireIndex) const
{
    const auto& f = focus();
    if (f.kind == 0)
        return true;
    if (wireIndex < 0 || wireIndex >= (int) wires.size())
        return false;
    const auto& w = wires[(size_t) wireIndex];
    switch (f.kind)
    {
        case 1: return w.srcSlot == f.index || w.dstSlot == f.index;
        // Wires without a target carry a negative one; the first test keeps them from matching a
        // focus that has none either.
        case 2: return w.target >= 0 && w.target == f.target;
        case 3: return wireIndex == f.index;
        default: return false;
    }
}

bool FenkModMatrix::isRowLit (const MmTargetRow& row) const
{
    const auto& f = focus();
    if (f.kind == 0)
        return true;
    if (f.kind == 2)
        return f.target == row.target;
    // Under a wire or slot focus a row is lit through its wires: it is enough that one of them
    // ends at this row's target and is the focused wire or touches the focused slot.
    for (int i = 0; i < (int) wires.size(); ++i)
        if (wires[(size_t) i].target == row.target && (f.kind == 3 ? i == f.index : f.kind == 1 && isWireLit (i)))
            return true;
    return false;
}

// Looks at the effective depth of the source slot, not at the wire's own depth. Muted wires are
// left out, so they keep their muted look. Below 0.005 a depth rounds to 0 percent.
bool FenkModMatrix::isZeroDepthSource (const MmWire& w) const
{
    return ! w.muted && std::abs (slotEffectiveDepth (w.srcSlot)) < 0.005f;
}

FenkModMatrix::WireStyle FenkModMatrix::wireStyleOf (int wireIndex) const
{
    WireStyle style;
    if (wireIndex < 0 || wireIndex >= (int) wires.size())
        return style;
    const auto& w = wires[(size_t) wireIndex];
    const bool zero = isZeroDepthSource (w);
    const float depth = std::abs (w.depth);
    // At depth 0.5 a plain wire is 2.3 thick with an alpha of 0.525; outside the focus that alpha
    // drops to 0.105. Muted and zero depth wires ignore their own depth here.
    style.thickness = w.muted || zero ? 1.2f : depth * 2.6f + 1.0f;
    float alpha = w.muted ? 0.5f : zero ? 0.22f : depth * 0.45f + 0.3f;
    alpha *= (isWireLit (wireIndex) ? 1.0f : 0.2f) * (w.gatedOff ? 0.45f : 1.0f);
    style.alpha = alpha;
    style.colour = (w.bypassed ? bypassRed : w.muted ? mutedGrey : slotColour (w.srcSlot)).withAlpha (alpha);
    style.dashed = w.muted || w.remapActive;
    // The same conditions as for the live dot on a target's ring, so dot and flow stop together.
    style.flows = animate && ! w.muted && ! zero && ! w.gatedOff;
    return style;
}

float FenkModMatrix::flowAmount (int wireIndex) const
{
    const auto style = wireStyleOf (wireIndex);
    if (! style.flows)
        return 0.0f;
    const auto& w = wires[(size_t) wireIndex];
    // A live value of 0.5 at depth 0.8 gives 0.44, and 0.088 outside the focus. The cap of 0.9
    // applies before that dimming.
    float amount = std::min (std::abs (wireLiveValue (w) * w.depth) * 1.1f, 0.9f);
    if (! isWireLit (wireIndex))
        amount *= 0.2f;
    return amount;
}

juce::String FenkModMatrix::depthText (float depth)
{
    // Rounds to whole percent: 0.256 gives "+26" and 0 gives "+0". Negative numbers bring their
    // own sign.
    return (depth >= 0.0f ? "+" : "") + juce::String ((int) std::lround (depth * 100.0f));
}

juce::String FenkModMatrix::liveValueText (float value)
{
    return (value >= 0.0f ? "+" : "") + juce::String (value, 2);
}

float FenkModMatrix::depthGaugeSweep (float depth)
{
    // Here full depth is a whole turn, unlike the half turn of the target rings. The factor just
    // under 1 stops the arc short of its own start, and the minimum gives depth 0 an arc to
    // stroke.
    const float sweep = depth * juce::MathConstants<float>::twoPi * 0.9995f;
    return std::abs (sweep) < 0.001f ? 0.001f : sweep;
}

//==============================================================================
void FenkModMatrix::paintGraphArea (juce::Graphics& g)
{
    // Restores both the clip set next and the graph transform added further down, so neither leaks
    // into what is painted afterwards.
    juce::Graphics::ScopedSaveState saved (g);
    const auto area = graphArea.toNearestInt();
    g.reduceClipRegion (area);
    if (g.isClipEmpty())
        return;

    bool backdrop = false;
    if (skinned)
    {
        backdrop = fenkcarapace::paintSkinnedBackdrop (g, this, area);
        if (backdrop)
            fenkcarapace::drawTintedFrame (g, graphArea, 0.0f, juce::Colour (0xFF08090C), false, 1.0f);
    }
    // Also reached with a skin whose backdrop could not be painted, so the area does not stay
    // bare.
    if (! backdrop)
    {
        g.setColour (backgroundColour);
        g.fillRect (graphArea);
    }

    const float spacing = zoom * 24.0f;
    // Dots are left out below a zoom of 0.5, where they would be closer than 12 apart.
    if (spacing >= 12.0f)
    {
        g.setColour (skinned ? fenkpalette::highlight.withAlpha ((juce::uint8) 0x1A) : juce::Colour (0xFF1B1B1B));
        const auto positiveMod = [spacing] (float v) {
            const float m = std::fmod (v, spacing);
            return m < 0.0f ? m + spacing : m;
        };
        // The first dot comes from the pan, so the grid moves with the graph. A pan of -30 at a
        // spacing of 24 leaves -6, which becomes 18.
        const float x0 = positiveMod (panX), y0 = positiveMod (toolbarHeight() + panY);
        // Dots outside the repainted area are skipped: they would draw nothing.
        const auto clip = g.getClipBounds().toFloat().expanded (2.0f);
        for (float y = y0; y < graphArea.getBottom(); y += spacing)
        {
            if (y < graphArea.getY() - 1.0f || y < clip.getY() || y > clip.getBottom())
                continue;
            for (float x = x0; x < graphArea.getRight(); x += spacing)
                if (x >= clip.getX() && x <= clip.getRight())
                    g.fillEllipse (x - 0.6f, y - 0.6f, 1.2f, 1.2f);
        }
    }

    // Background and dots are in view coordinates, everything after this in graph units. Later
    // layers cover earlier ones: source cards hide the wire ends beneath them, and the badges and
    // the loose wire lie on top.
    g.addTransform (graphToView());
    paintTargetNodes (g);
    paintWires (g);
    // Collected once and passed to both the links and the badges, so they work from the same set.
    const auto badges = collectBadges();
    paintTimeSourceLinks (g, badges);
    paintSourceNodes (g);
    if (depthArcs)
        paintDepthBadges (g);
    paintRemapBadges (g, badges);
    if (connectDragActive || connectMenuOpen)
        paintConnectDrag (g);
}

void FenkModMatrix::paintWires (juce::Graphics& g)
{
    if (g.isClipEmpty())
        return;
    const double seconds = flowClock();
    // The flow moves 60 units a second and wraps at 24, the length of one dash and gap, so the
    // wrap does not show. The time stays a double until it is reduced, as a float would lose
    // precision on a long running clock.
    const float flowPhase = (float) std::fmod (seconds * 60.0, 24.0);

    // findShownWire serves as a loop here: the callback returns false on each path, so no wire
    // counts as found.
    findShownWire ([&] (int i, const MmWire& w, const WireEnds& ends) {
        const auto path = buildWirePath (ends.start, ends.end, ends.endEdge, ends.side);
        const auto style = wireStyleOf (i);
        // The bounds follow the centre line and leave out the stroke's thickness, which is added
        // here.
        if (! fenkClipReaches (g, path.getBounds().expanded (style.thickness + 2.0f)))
            return false;
        g.setColour (style.colour);
        if (w.muted)
            strokeDashed (g, path, style.thickness, 1.5f, 4.0f);
        else
            strokeWire (g, path,
                        juce::PathStrokeType (style.thickness, juce::PathStrokeType::curved,
                                              w.remapActive ? juce::PathStrokeType::butt : juce::PathStrokeType::rounded),
                        w.remapActive);
        const float amount = flowAmount (i);
        if (amount > 0.01f)
        {
            // The offset shrinks as time passes, which carries the dashes from the source to the
            // target. At a phase of 6 it is 18, and the first dash begins 6 units along the wire.
            const auto dashes = dashesAlong (path, 2.0f, 22.0f, 24.0f - flowPhase);
            if (! dashes.isEmpty())
            {
                g.setColour (fenkpalette::highlight.withAlpha (amount));
                g.strokePath (dashes, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
            }
        }
        return false;
    });

    if (! layerControl || processor == nullptr)
        return;
    // IN B links: from the sending slot's output to the receiver's "IN B" port.
    for (int n = 0; n < (int) sourceNodes.size(); ++n)
    {
        if (! isNodeShown (n))
            continue;
        const auto& st = processor->modEngine.slots[(size_t) n];
        if (st.inputBType != 1)
            continue;
        // The slot number comes from the processor's state and is clamped before it is used as an
        // index.
        const int f = juce::jlimit (0, 11, (int) st.inputBSlot);
        if (! isNodeShown (f) || f >= (int) sourceNodes.size())
            continue;
        const auto& node = sourceNodes[(size_t) n];
        const auto& from = sourceNodes[(size_t) f];
        // The receiver's edge that faces the sender: its top when it lies lower, as y grows
        // downwards. It sets just the side from which the curve arrives; the end point comes from
        // inputPortPoint.
        const char edge = node.position.y > from.position.y ? 'T' : 'B';
        const char side = node.position.x + 75.0f >= from.position.x + 75.0f ? 'R' : 'L';
        const float s = side == 'R' ? 1.0f : -1.0f;
        const juce::Point<float> start (from.position.x + 75.0f + 38.0f * s, from.position.y + 32.0f);
        const auto end = inputPortPoint (n, "IN B");
        juce::Path path;
        path.startNewSubPath (start);
        // The first control point lies 90 straight out from the output, the second 80 above or
        // below the input, so the link leaves sideways and arrives vertically.
        path.cubicTo ({ start.x + 90.0f * s, start.y }, { end.x, edge == 'T' ? end.y - 80.0f : end.y + 80.0f }, end);
        const bool lit = focus().kind == 0 || focusIncludesSlot (focus(), n) || focusIncludesSlot (focus(), f);
        g.setColour (slotColour (f).withAlpha (lit ? 0.8f : 0.2f));
        strokeDashed (g, path, 1.2f, 1.5f, 4.0f);
    }
}

void FenkModMatrix::paintDepthBadges (juce::Graphics& g)
{
    if (g.isClipEmpty())
        return;
    findShownWire ([&] (int i, const MmWire& w, const WireEnds& ends) {
        const auto anchor = wireBadgePoint (ends);
        // One box of 34 by 20 covers both forms, the text chip of 30 by 14 and the round gauge of
        // 16.
        if (! fenkClipReaches (g, { anchor.x - 17.0f, anchor.y - 10.0f, 34.0f, 20.0f }))
            return false;
        const float e = isWireLit (i) ? 1.0f : 0.2f;
        const bool zero = isZeroDepthSource (w);
        const auto colour = w.bypassed ? bypassRed : w.muted ? mutedGrey : slotColour (w.srcSlot);
        // Bypass is tested before zero depth, so a wire that is both takes 0.5.
        const float factor = w.bypassed ? 0.5f : zero ? 0.4f : 1.0f;
        const auto fill = skinned ? fenkpalette::shade.withAlpha (0.55f * e) : juce::Colour (0xFF070707).withMultipliedAlpha (e);
        const auto edge = skinned ? fenkpalette::highlight.withAlpha (0.14f * e)
                                  : juce::Colour (0xFF2C2C2C).withMultipliedAlpha (e);
        if (textOnly)
        {
            const juce::Rectangle<float> chip (anchor.x - 15.0f, anchor.y - 7.0f, 30.0f, 14.0f);
            g.setColour (fill);
            g.fillRoundedRectangle (chip, 2.0f);
            g.setColour (edge);
            g.drawRoundedRectangle (chip, 2.0f, 1.0f);
            g.setColour (graphText (skinAlpha (colour.withAlpha (e * factor), panelAlpha)));
            g.setFont (fenkDisplayFontFor (this, 10.0f));
            fenkui::drawText (g, depthText (w.depth), chip, juce::Justification::centred, false);
        }
        else
        {
            g.setColour (fill);
            g.fillEllipse (anchor.x - 8.0f, anchor.y - 8.0f, 16.0f, 16.0f);
            g.setColour (edge);
            g.drawEllipse (anchor.x - 8.0f, anchor.y - 8.0f, 16.0f, 16.0f, 1.0f);
            const float sweep = depthGaugeSweep (w.depth);
            g.setColour (skinAlpha (colour.withAlpha (e * factor), overlayAlpha));
            g.strokePath (arcPath (anchor, 5.5f, 0.0f, sweep),
                          juce::PathStrokeType (zero ? 1.2f : 2.0f, juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));
        }
        return false;
    });
}

void FenkModMatrix::paintConnectDrag (juce::Graphics& g)
{
    if (connectSourceSlot < 0 || connectSourceSlot >= (int) sourceNodes.size())
        return;
    const auto& node = sourceNodes[(size_t) connectSourceSlot];
    const float c = node.position.x + 75.0f;
    // The wire leaves from the side the pointer is on and changes sides as the pointer crosses the
    // node's middle.
    const float s = connectPoint.x >= c ? 1.0f : -1.0f;
    // A negative axis means the plain port; otherwise it is the row of the lettered port, 14
    // apart, so axis 2 starts 42 below the card's top.
    const juce::Point<float> start = connectXyAxis < 0
                                         ? juce::Point<float> (c + 38.0f * s, node.position.y + 32.0f)
                                         : juce::Point<float> (c + 46.0f * s, node.position.y + 14.0f + 14.0f * (float) connectXyAxis);
    juce::Path line;
    line.startNewSubPath (start);
    line.lineTo (connectPoint);
    const auto colour = slotColour (connectSourceSlot);
    g.setColour (colour.withAlpha ((juce::uint8) 0xD9));
    const float pattern[] = { 5.0f, 4.0f };
    juce::Path dashes;
    juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::butt)
        .createDashedStroke (dashes, line, pattern, 2);
    if (! dashes.isEmpty())
        g.fillPath (dashes);
    g.setColour (colour.withAlpha ((juce::uint8) 255));
    g.fillEllipse (connectPoint.x - 3.0f, connectPoint.y - 3.0f, 6.0f, 6.0f);
}
