// The MOD MATRIX source nodes: a card per shown slot with its type icon and
// live meter (TEXT ONLY: type name and value), name, source label, chips,
// BYPASSED and DEPTH 0 captions, output ports and inputs.
#include "ui/modulation/FenkModMatrix.h"

#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPaintClip.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkTextFit.h"
#include "ui/modulation/FenkModSourceIcon.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>
#include <utility>

namespace
{
// The position in the table is the type number, so the order of the names and the bound of 10 have
// to change together: 8 gives "MSEG", while -1 and 10 give "?".
const char* typeName (int sourceType)
{
    static constexpr const char* names[] = { "LFO",    "ENV",      "CONTEXT", "STEP", "MACRO",
                                             "FOLLOW", "PACHINKO", "X/Y",     "MSEG", "PLAY" };
    return sourceType >= 0 && sourceType < 10 ? names[sourceType] : "?";
}
} // namespace

// The first rectangle runs from 14 above the card to the foot of the label: with the node at y 100
// and bottomInputs 14 it spans 86 to 206. paintSourceNodes skips a node whose extent misses the
// clip, so a part drawn outside this extent could stay unpainted in a partial repaint.
juce::Rectangle<float> FenkModMatrix::nodeExtent (int s, float bottomInputs, const std::vector<MmNodeChip>& chips) const
{
    // From the BYPASSED caption above the card to the label below it, the
    // output ports beside it, its chips and DEPTH 0, and its inputs' labels.
    const auto& n = sourceNodes[(size_t) s];
    auto extent = juce::Rectangle<float> (n.position.x, n.position.y - 14.0f, 150.0f, 92.0f + bottomInputs + 14.0f);
    for (const auto& chip : chips)
        extent = extent.getUnion (chip.area());
    // paintSourceNodes asks the same function whether to draw DEPTH 0, so an empty area here also
    // means no caption there.
    if (const auto zero = depthZeroLabelArea (s); ! zero.isEmpty())
        extent = extent.getUnion (zero);
    if (layerControl)
        for (const auto& in : n.inputs)
        {
            extent = extent.getUnion (inputPortReach (inputPortPoint (s, in.label)));
        }
    // The margin leaves room for outlines, which are stroked half outside the edges they follow.
    return extent.expanded (3.0f);
}

// One box covers both label positions, 14 to 4 above the port and 4 to 14 below it, so callers
// need not know which edge the port is on. It feeds nodeExtent and also decides whether a port is
// painted.
juce::Rectangle<float> FenkModMatrix::inputPortReach (juce::Point<float> port)
{
    // The port's circle and its label, above or below it.
    return { port.x - 30.0f, port.y - 14.0f, 60.0f, 28.0f };
}

// A cheap test on height alone, made before chips are laid out. It has to reach at least as far up
// and down as nodeExtent can, or a node due for repainting would be dropped early. A node at y 200
// gives 183 to 421.
juce::Range<float> FenkModMatrix::sourceNodeReach (int s) const
{
    // From the BYPASSED caption and the top inputs' labels, 14 above the
    // card, to the DEPTH 0 caption under the bottom inputs and seven chip
    // rows (64 + 2 + 14 + 14 + 12 + 7 x 14 + 2 + 12 below the card's top),
    // with nodeExtent's margin of 3.
    const float y = sourceNodes[(size_t) s].position.y;
    return { y - 14.0f - 3.0f, y + 218.0f + 3.0f };
}

// Works in graph units, as paintGraphArea has already applied the view transform. Each node passes
// up to three tests, cheapest first: its rows against the clip, whether the clip lies wholly
// inside the card, and its exact extent with chips. A repaint of just the live value therefore
// redraws the card's face and any input port that reaches into it, and skips the rest.
void FenkModMatrix::paintSourceNodes (juce::Graphics& g)
{
    if (g.isClipEmpty())
        return;
    // The clip's bounds in graph units, a unit wider for their rounding.
    const auto clipRows = juce::Range<float>::between ((float) g.getClipBounds().getY() - 1.0f,
                                                       (float) g.getClipBounds().getBottom() + 1.0f);
    for (int s = 0; s < (int) sourceNodes.size(); ++s)
    {
        const auto& n = sourceNodes[(size_t) s];
        if (! isNodeShown (s) || ! sourceNodeReach (s).intersects (clipRows))
            continue;
        const float x = n.position.x, y = n.position.y, cx = x + 75.0f;
        // The card is 68 wide and centred in the node's 150: it spans x + 41 to x + 109, with cx
        // at its middle.
        const juce::Rectangle<float> card (x + 41.0f, y, 68.0f, 64.0f);
        // A repaint of the card's inside (its live value) lies within the
        // largest rectangle the rounded card holds and off its outline: the
        // card fills it whole, and the outline is not reached. Of the rest of
        // the node only the ports of inputs on the card's edges reach in
        // there: its chips are not even laid out.
        const bool inside = fenkClipWithin (g, card.reduced (3.0f));
        // The name and label move down below inputs on the bottom edge.
        const float b = inside || inputsOnEdge (s, 'B').empty() ? 0.0f : 14.0f;
        std::vector<MmNodeChip> chips;
        if (! inside)
        {
            // Laid out once and used twice, for the extent below and for drawing further down, so
            // the tested and the painted chips agree.
            chips = layoutNodeChips (s);
            if (! fenkClipReaches (g, nodeExtent (s, b, chips)))
                continue;
        }
        const bool lit = focusIncludesSlot (focus(), s);
        // The two factors multiply: an empty slot outside the focus is drawn at 0.6 x 0.2 = 0.12
        // of its strength.
        const float E = (n.empty ? 0.6f : 1.0f) * (lit ? 1.0f : 0.2f);
        const juce::Colour C = n.empty ? juce::Colour (0xFF444444) : juce::Colour (n.colour);
        // The focus fade comes first, then the panel's own alpha. Text goes through graphText
        // last, so that its contrast is judged on the colour as already faded.
        const auto faded = [this, E] (juce::Colour c) { return skinAlpha (c.withMultipliedAlpha (E), panelAlpha); };
        const auto fadedText = [this, &faded] (juce::Colour c) { return graphText (faded (c)); };

        g.setColour (skinned ? fenkpalette::shade.withMultipliedAlpha (0.5f * E)
                             : juce::Colour (0xFF0A0A0A).withMultipliedAlpha (E));
        if (inside)
            g.fillRect (card);
        else
            g.fillRoundedRectangle (card, 6.0f);
        if (! inside)
        {
            g.setColour (faded (textOnly ? juce::Colour (0xFF2A2A2A) : C));
            // The half unit of inset keeps a stroke of 1 within the card's edge: its left side
            // covers x + 41 to x + 42.
            g.drawRoundedRectangle (x + 41.5f, y + 0.5f, 67.0f, 63.0f, 6.0f, textOnly ? 1.0f : 1.4f);
        }

        const float v = slotLiveOutput (s);
        if (textOnly)
        {
            g.setColour (fadedText (C));
            g.setFont (fenkUiFontFor (this, 11.0f).boldened());
            fenkui::drawText (g, typeName (n.sourceType), juce::Rectangle<float> (x + 41.0f, y, 68.0f, 38.0f),
                        juce::Justification::centred, false);
            g.setFont (fenkDisplayFontFor (this, 12.0f));
            // The number stands in the same liveValueBox that holds the meter in the other mode,
            // so both modes change in one place when the value moves.
            fenkui::drawText (g, liveValueText (v), liveValueBox (n.position).toNearestInt(), juce::Justification::centred, false);
        }
        else
        {
            // Every icon lies within 16 units of its centre.
            if (fenkClipReaches (g, juce::Rectangle<float> (cx - 17.0f, y + 13.0f, 34.0f, 34.0f)))
                drawModSourceIcon (g, n.sourceType, { cx, y + 30.0f }, faded (C));
            g.setColour (skinned ? fenkpalette::shade.withMultipliedAlpha (0.45f * E)
                                 : juce::Colour (0xFF1A1A1A).withMultipliedAlpha (E));
            const auto meter = liveValueBox (n.position);
            // The meter's ground goes down before the bar, which would otherwise be covered.
            g.fillRect (meter);
            // Half the meter stands for a magnitude of 1. Were it 40 wide, a value of -0.5 would
            // give a bar of 10, drawn from cx - 10 to cx; a positive one starts at cx and grows to
            // the right.
            const float bar = std::abs (v) * meter.getWidth() / 2.0f;
            g.setColour (C.withMultipliedAlpha (E));
            g.fillRect (v >= 0.0f ? cx : cx - bar, meter.getY(), bar, meter.getHeight());
        }

        if (! inside)
        {
            // The 26 units hold the name's 14 and the label's 12 without a gap. With inputs on the
            // bottom edge, b moves both down by 14, to y + 80 and y + 94.
            if (fenkClipReaches (g, juce::Rectangle<float> (x, y + 66.0f + b, 150.0f, 26.0f)))
            {
                g.setFont (fenkUiFontFor (this, 10.0f));
                g.setColour (fadedText (fenkpalette::text));
                fenkui::drawText (g, n.name, juce::Rectangle<float> (x, y + 66.0f + b, 150.0f, 14.0f), juce::Justification::centred, true);
                g.setFont (fenkUiFontFor (this, 8.5f));
                g.setColour (fadedText (fenkpalette::dimText));
                fenkui::drawText (g, n.label, juce::Rectangle<float> (x, y + 80.0f + b, 150.0f, 12.0f), juce::Justification::centred, true);
            }

            // Set outside the block above, which may be skipped: the chips must not depend on the
            // font it would have left behind. One font serves the whole loop.
            g.setFont (fenklegible::legible (fenkUiFontFor (this, smallestTextHeight)));
            for (const auto& chip : chips)
            {
                const auto area = chip.area();
                // The extra unit takes in the outline, half of which lies outside the chip's area.
                if (! fenkClipReaches (g, area.expanded (1.0f)))
                    continue;
                // An inactive chip is halved on top of the node's own fade, so 0.5 x 0.2 = 0.1 in
                // a filled slot outside the focus.
                const float Q = (chip.inactive ? 0.5f : 1.0f) * E;
                // Chips other than Tag and More take the slot's colour and react to the mouse;
                // those two stay grey. Either branch must end by setting the text's colour,
                // because the drawText after them relies on it.
                const bool setting = chip.kind != MmChipKind::Tag && chip.kind != MmChipKind::More;
                if (setting)
                {
                    // Hover is matched by node and chip kind, not by position in the list, so it
                    // survives a new layout of the chips.
                    const bool hovered = hoveredChipNode == s && hoveredChipKind == (int) chip.kind;
                    if (hovered)
                    {
                        g.setColour (C.withMultipliedAlpha (0.18f * Q));
                        g.fillRoundedRectangle (area, 2.0f);
                    }
                    g.setColour (skinAlpha (C.withAlpha ((hovered ? 1.0f : 0.7f) * Q), panelAlpha));
                    g.drawRoundedRectangle (area, 2.0f, 1.0f);
                    g.setColour (graphText (skinAlpha (fenkpalette::text.withMultipliedAlpha (Q), panelAlpha)));
                }
                else
                {
                    g.setColour (skinAlpha (juce::Colour (0xFF3A3A3A).withMultipliedAlpha (Q), panelAlpha));
                    g.drawRoundedRectangle (area, 2.0f, 1.0f);
                    g.setColour (graphText (skinAlpha (fenkpalette::dimText.withAlpha (Q), panelAlpha)));
                }
                fenkui::drawText (g, chip.text, area, juce::Justification::centred, false);
            }

            if (n.bypassed)
            {
                g.setFont (fenkUiFontFor (this, 8.0f));
                g.setColour (graphText (skinAlpha (juce::Colour (0xFFB0282C).withAlpha (E), panelAlpha)));
                fenkui::drawText (g, "BYPASSED", juce::Rectangle<float> (x + 41.0f, y - 14.0f, 68.0f, 12.0f),
                            juce::Justification::centred, false);
            }
            if (const auto zeroArea = depthZeroLabelArea (s); ! zeroArea.isEmpty())
            {
                g.setFont (fenklegible::legible (fenkUiFontFor (this, smallestTextHeight)));
                g.setColour (fadedText (juce::Colour (0xFFB08D3E)));
                fenkui::drawText (g, "DEPTH 0", zeroArea, juce::Justification::centred, false);
            }

            const auto portColour = skinAlpha (C.withAlpha (E), panelAlpha);
            // This type has four rows of ports on both sides, at y + 14, 28, 42 and 56 and 46 from
            // the centre, 12 outside the card. paintConnectDrag works out the same points for its
            // loose wire, so the two must move together.
            if (n.sourceType == talven::sourceXyPad)
            {
                static constexpr const char* letters[] = { "A", "B", "C", "D" };
                for (int r = 0; r < 4; ++r)
                    for (float side : { -1.0f, 1.0f })
                    {
                        const juce::Point<float> p (cx + 46.0f * side, y + 14.0f + 14.0f * (float) r);
                        g.setColour (backgroundColour.withAlpha (E));
                        // Filled with the background first: wires are painted before the source
                        // nodes, and the fill hides their ends inside the ring.
                        g.fillEllipse (p.x - 3.5f, p.y - 3.5f, 7.0f, 7.0f);
                        g.setColour (portColour);
                        g.drawEllipse (p.x - 3.5f, p.y - 3.5f, 7.0f, 7.0f, 1.3f);
                        g.setColour (graphText (portColour));
                        fenkDrawFittedLine (g, letters[r], fenkUiFontFor (this, 8.0f), xyPortLetterBox (n.position, r, side),
                                            juce::Justification::centred);
                    }
            }
            else if (! n.empty)
            {
                g.setColour (portColour);
                // Plain ports sit 38 from the centre and 32 below the card's top. paintWires
                // starts the IN B links and paintConnectDrag its loose wire at these same points.
                // An empty slot shows no such ports.
                for (float side : { -1.0f, 1.0f })
                    g.fillEllipse (cx + 38.0f * side - 3.5f, y + 32.0f - 3.5f, 7.0f, 7.0f);
            }
        }

        // Inputs are drawn even when the clip is inside the card, since a port on its edge reaches
        // inwards. This has to follow the card's fill, which would cover that part.
        if (! layerControl)
            continue;
        bool fontSet = false;
        for (const auto& in : n.inputs)
        {
            const auto port = inputPortPoint (s, in.label);
            if (! fenkClipReaches (g, inputPortReach (port)))
                continue;
            // std::exchange returns the old flag and sets it, so the font is chosen at the first
            // input that is drawn and not again for this node, nor at all if none is reached.
            if (! std::exchange (fontSet, true))
                g.setFont (fenkUiFontFor (this, 8.0f));
            // The edge decides the label's side: above the port for a top input, below it for the
            // others. The 4 units between port and label clear the circle, whose stroke ends 3.8
            // from its centre.
            const bool top = inputEdgeOf (s, in.fromSlot) == 'T';
            g.setColour (backgroundColour.withAlpha (E));
            g.fillEllipse (port.x - 3.2f, port.y - 3.2f, 6.4f, 6.4f);
            g.setColour (skinAlpha (juce::Colour (in.colour).withAlpha (E), panelAlpha));
            g.drawEllipse (port.x - 3.2f, port.y - 3.2f, 6.4f, 6.4f, 1.2f);
            g.setColour (graphText (skinAlpha (fenkpalette::dimText.withAlpha (E), panelAlpha)));
            fenkui::drawText (g, in.label,
                        top ? juce::Rectangle<float> (port.x - 30.0f, port.y - 14.0f, 60.0f, 10.0f)
                            : juce::Rectangle<float> (port.x - 30.0f, port.y + 4.0f, 60.0f, 10.0f),
                        juce::Justification::centred, false);
        }
    }
}

// With the node at x 0 and side -1, the circle ends at 32.5, the box spans 33.5 to 41 and the card
// begins at 41. On the right the box spans 109 to 116.5, before a circle that starts at 117.5. Row
// 0 is centred 14 below the card's top and each further row lies 14 lower.
juce::Rectangle<float> FenkModMatrix::xyPortLetterBox (juce::Point<float> nodePosition, int row, float side)
{
    // Between the port circle and the card, where no wire runs: the wires
    // leave the ports outwards.
    const float cx = nodePosition.x + 75.0f, py = nodePosition.y + 14.0f + 14.0f * (float) row;
    const float from = side < 0.0f ? cx - 46.0f + 4.5f : cx + 34.0f;
    return { from, py - 6.0f, 7.5f, 12.0f };
}

// Placed in the component's own coordinates and not in graph units, so zoom and pan do not scale
// the box; it must be called without the graph's transform.
void FenkModMatrix::paintTooltip (juce::Graphics& g)
{
    if (tooltipText.isEmpty())
        return;
    const auto font = fenkUiFontFor (this, 9.0f);
    const int w = (int) std::lround (font.getStringWidthFloat (tooltipText)) + 14;
    // Leaves 4 units free on each side; a component smaller than 8 gives 0 instead of a negative
    // size.
    const int W = std::max (getWidth() - 8, 0), H = std::max (getHeight() - 8, 0);
    // The inner max keeps the upper limit at 4 or more, so the limits cannot cross. In a component
    // 300 wide, a box of 100 may start at 196 at most and then ends 4 before the edge.
    const int x = juce::jlimit (4, std::max (W - w, 0) + 4, tooltipAnchor.x + 14);
    const int y = juce::jlimit (4, std::max (H - 18, 0) + 4, tooltipAnchor.y + 14);
    // A text wider than the space gets a box cut to W, and the text is then fitted into that.
    const juce::Rectangle<float> box ((float) x, (float) y, (float) std::min (W, w), (float) std::min (H, 18));
    g.setColour (juce::Colour (0xF0101010));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (juce::Colour (0xFF3A3A3A));
    g.drawRoundedRectangle (box.reduced (0.5f), 3.0f, 1.0f);
    g.setFont (font);
    g.setColour (fenkpalette::text);
    fenkui::drawText (g, tooltipText, box, juce::Justification::centred, true);
}
