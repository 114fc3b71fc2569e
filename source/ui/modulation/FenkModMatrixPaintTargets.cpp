// The MOD MATRIX target nodes: a framed node per section with one row per
// modulated target: its value as a small knob, one depth ring per routing
// with a live dot, the label and the number of sources; TEXT ONLY shows the
// label and the depths as text.
#include "ui/modulation/FenkModMatrix.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetQueries.h"
#include "state/FenkModTargetTable.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPaintClip.h"
#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkTextFit.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace
{
// Bypass wins over mute wherever these are chosen. A muted routing takes mutedGrey for its text
// and the darker ringGrey for its ring.
const juce::Colour bypassRed (0xFFB0282C), mutedGrey (0xFF555555), ringGrey (0xFF444444);
} // namespace

// A row without a target, or a matrix without a processor, counts as not gated. The order of the
// tests matters, as the last one dereferences the processor.
bool FenkModMatrix::isRowGatedOff (const MmTargetRow& row) const
{
    return processor != nullptr && row.target >= 0 && isModTargetDormant (*processor, row.target);
}

juce::String FenkModMatrix::rowLabel (const MmTargetRow& row) const
{
    // Works on a copy, so the suffix does not pile up in the stored label from one paint to the
    // next. A gated row "TONE" whose gate is labelled "A" reads "TONE (A ONLY)".
    auto label = row.label;
    if (isRowGatedOff (row))
        label << " (" << choiceGateLabel (row.target) << " ONLY)";
    return label;
}

// Joins the depths in the order of wireIndices, two spaces apart, and marks an active remap with T
// for a time remap or ~ for another. Depths of 0.5 with a time remap and -0.25 without give "+50T
// -25". The indices must be valid in wires; they are not checked here.
juce::String FenkModMatrix::rowDepthList (const MmTargetRow& row) const
{
    juce::String list;
    for (size_t i = 0; i < row.wireIndices.size(); ++i)
    {
        const auto& w = wires[(size_t) row.wireIndices[i]];
        if (i > 0)
            list << "  ";
        list << depthText (w.depth);
        if (w.remapActive)
            list << (w.timeRemap ? "T" : "~");
    }
    return list;
}

// Used for both modes and for each line of a row; the caller gives just the top and the height.
// For a node at x 300, 200 wide, with a row halfHeight of 30, the socket is at 344 and the text
// runs from 388 to 490. A node whose centre is left of 75 mirrors this.
juce::Rectangle<float> FenkModMatrix::rowTextBox (const MmTargetNode& node, const MmTargetRow& row, float top,
                                                  float height) const
{
    // The texts sit between the row's socket (knob and rings, or the wire
    // ends of TEXT ONLY) and the frame's far side, 10 units inside it.
    const bool right = node.position.x + node.width / 2.0f >= 75.0f;
    // Has to match the kx in paintTargetNodes, or the text would drift from its knob.
    const float kx = right ? node.position.x + 44.0f : node.position.x + node.width - 44.0f;
    const float reach = (textOnly ? 0.0f : row.halfHeight) + 14.0f;
    const float from = right ? kx + reach : node.position.x + 10.0f;
    const float to = right ? node.position.x + node.width - 10.0f : kx - reach;
    // When the rings take up the whole width the box becomes 0 wide instead of negative.
    return { from, top, std::max (0.0f, to - from), height };
}

juce::Colour FenkModMatrix::sourceCountColour (juce::Colour caption, float dim) const
{
    // Lit, a grey half as far again above the contrast floor as it needs,
    // so that outside the focus (at the floor) it dims as its caption does;
    // never brighter than the caption.
    const auto face = graphTextFace();
    const double floor = fenklegible::requiredContrast();
    const auto lit = fenklegible::readableOn (juce::Colour (0xFF666666), face, 1.5 * floor);
    // Dimmed after the brighter start was chosen, then lifted back to the contrast floor by
    // graphText if the fade took it below.
    const auto count = graphText (skinAlpha (lit.withMultipliedAlpha (dim), panelAlpha));
    // The colours are translucent, so each is first laid over the face and measured as it will
    // appear.
    const auto ratio = [&face] (juce::Colour c) { return fenklegible::contrastRatio (face.overlaidWith (c), face); };
    return ratio (count) > ratio (caption) ? caption : count;
}

// Maps 0 to -135, 0.5 to 0 (straight up) and 1 to 135 degrees, which leaves a gap of 90 degrees at
// the bottom.
float FenkModMatrix::knobPointerDegrees (float normalised)
{
    return normalised * 270.0f - 135.0f;
}

// Painted first in the graph layer, so wires and badges lie over these nodes. A row is drawn
// either as two lines of text or as knob, rings and label, and both forms place their text with
// rowTextBox.
void FenkModMatrix::paintTargetNodes (juce::Graphics& g)
{
    if (g.isClipEmpty())
        return;
    for (const auto& node : targetNodes)
    {
        const auto r = juce::Rectangle<float> (node.position.x, node.position.y, node.width, node.height);
        // The rings of a row with many routings reach past the frame.
        float reach = 0.0f;
        // The socket is 44 inside the frame's near side, so only what exceeds 44 sticks out. Ring
        // radii start at 17.5 and grow by 4, which makes the eighth, at 45.5, the first to cross
        // the frame.
        for (const auto& row : node.rows)
            reach = std::max (reach, row.halfHeight - 44.0f);
        if (! fenkClipReaches (g, r.expanded (reach + 6.0f)))
            continue;
        const bool right = node.position.x + node.width / 2.0f >= 75.0f;
        g.setColour (skinned ? fenkpalette::shade.withAlpha (0.32f) : juce::Colour (0xFF0B0B0B));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (skinned ? fenkpalette::highlight.withAlpha (0.1f) : juce::Colour (0xFF262626));
        // Inset by half a unit so that the stroke stays inside the frame; the max calls keep a
        // very small node from getting a negative size.
        g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, std::max (r.getWidth() - 1.0f, 0.0f),
                                std::max (r.getHeight() - 1.0f, 0.0f), 4.0f, 1.0f);
        g.setFont (fenkUiFontFor (this, 9.0f));
        g.setColour (graphText (fenklegible::onPanel (skinAlpha (juce::Colour (0xFF777777), panelAlpha))));
        fenkui::drawText (g, node.group,
                    juce::Rectangle<float> (r.getX() + 10.0f, r.getY() + 2.0f, std::max (r.getWidth() - 20.0f, 0.0f), 16.0f),
                    right ? juce::Justification::centredLeft : juce::Justification::centredRight, true);

        for (const auto& row : node.rows)
        {
            const float kx = right ? node.position.x + 44.0f : node.position.x + node.width - 44.0f;
            const float ky = node.position.y + row.centreY;
            const bool gated = isRowGatedOff (row);
            // Gating and focus multiply, so a gated row outside the focus falls to 0.45 x 0.2 =
            // 0.09.
            const float J = (gated ? 0.45f : 1.0f) * (isRowLit (row) ? 1.0f : 0.2f);
            const auto label = rowLabel (row);

            if (textOnly)
            {
                g.setColour (graphText (skinAlpha (juce::Colour (0xFFE0E0E0).withMultipliedAlpha (J), panelAlpha)));
                const auto just = right ? juce::Justification::centredLeft : juce::Justification::centredRight;
                // The label fills ky - 8 to ky + 4 and the depths ky + 4 to ky + 16, so the lines
                // meet without overlapping.
                fenkDrawFittedLine (g, label, fenkUiFontFor (this, 10.0f).boldened(), rowTextBox (node, row, ky - 8.0f, 12.0f),
                                    just);
                if (row.wireIndices.empty())
                    continue;
                const auto list = rowDepthList (row);
                juce::Colour colour = fenkpalette::text;
                float factor = 1.0f;
                // The list is drawn as one string in one colour. A single routing can lend it its
                // own colour, while several share the neutral text colour.
                if (row.wireIndices.size() == 1)
                {
                    const auto& w = wires[(size_t) row.wireIndices[0]];
                    colour = w.bypassed ? bypassRed : w.muted ? mutedGrey : slotColour (w.srcSlot);
                    // The limit of 0.005 is the one in isZeroDepthSource. Bypassed and muted
                    // routings keep their full factor, as their colour already tells the state.
                    if (! w.bypassed && ! w.muted && std::abs (slotEffectiveDepth (w.srcSlot)) < 0.005f)
                        factor = 0.35f;
                }
                g.setColour (graphText (skinAlpha (colour.withAlpha (J * factor), panelAlpha)));
                fenkDrawFittedLine (g, list, fenkDisplayFontFor (this, 10.0f), rowTextBox (node, row, ky + 4.0f, 12.0f), just);
                continue;
            }

            // The knob shows the target's current value.
            float value = 0.5f;
            // getValue is normalised to 0 to 1. Without a processor, target or parameter the value
            // stays at 0.5 and the pointer stands upright.
            if (processor != nullptr && row.target >= 0)
                if (auto* param = processor->parameters.getParameter (modTargetIdAt (row.target)))
                    value = param->getValue();
            g.setColour (skinned ? fenkpalette::shade.withAlpha (0.5f * J) : juce::Colour (0xFF101010).withMultipliedAlpha (J));
            g.fillEllipse (kx - 13.0f, ky - 13.0f, 26.0f, 26.0f);
            g.setColour (skinned ? skinAlpha (fenkpalette::highlight.withAlpha (0.28f * J), panelAlpha)
                                 : juce::Colour (0xFF4A4A4A).withMultipliedAlpha (J));
            g.drawEllipse (kx - 13.0f, ky - 13.0f, 26.0f, 26.0f, 1.2f);
            const float a = juce::degreesToRadians (knobPointerDegrees (value));
            g.setColour (skinAlpha (juce::Colour (0xFF8A8A8A).withMultipliedAlpha (J), panelAlpha));
            // The angle counts from twelve o'clock and y grows downwards, hence sine for x and
            // minus cosine for y. At value 1 the tip is about 6.4 right of and 6.4 below the
            // centre.
            g.drawLine (kx, ky, kx + 9.0f * std::sin (a), ky - 9.0f * std::cos (a), 1.5f);

            for (size_t i = 0; i < row.wireIndices.size(); ++i)
            {
                const auto& w = wires[(size_t) row.wireIndices[i]];
                // Radii of 17.5, 21.5, 25.5 and so on, in the order of wireIndices. With strokes
                // of 2.5 this leaves 1.5 between neighbours.
                const float S = 17.5f + 4.0f * (float) i;
                const bool zero = isZeroDepthSource (w);
                const auto ring = w.bypassed ? bypassRed : w.muted ? ringGrey : slotColour (w.srcSlot);
                g.setColour (skinned ? fenkpalette::shade.withAlpha (0.45f * J) : juce::Colour (0xFF1A1A1A).withAlpha (J));
                // The full dark circle is the ring's track and has to come before the coloured arc
                // that lies on it.
                g.drawEllipse (kx - S, ky - S, 2.0f * S, 2.0f * S, 2.5f);
                // Full depth is half a turn, so 0.5 sweeps 90 degrees and a negative depth runs
                // the other way. The tiny minimum below keeps the arc from having no length at
                // depth 0.
                float sweep = w.depth * juce::MathConstants<float>::pi;
                if (std::abs (sweep) < 0.001f)
                    sweep = 0.001f;
                const float t = zero ? 1.2f : 2.5f;
                g.setColour (skinAlpha (ring.withAlpha ((w.bypassed ? 0.5f : zero ? 0.3f : 0.85f) * J), overlayAlpha));
                strokeWire (g, arcPath ({ kx, ky }, S, 0.0f, sweep),
                            juce::PathStrokeType (t, juce::PathStrokeType::curved,
                                                  w.remapActive ? juce::PathStrokeType::butt : juce::PathStrokeType::rounded),
                            w.remapActive);
                if (animate && ! w.muted && ! zero && ! w.gatedOff)
                {
                    const float v = wireLiveValue (w);
                    // Moves the dot along the arc: a live value of -1 puts it at the top, 0
                    // halfway and 1 at the arc's end. At depth 0.5 a value of 0 gives 45 degrees.
                    const float b = w.depth * juce::MathConstants<float>::pi * (v + 1.0f) / 2.0f;
                    g.setColour (fenkpalette::highlight.withAlpha (J));
                    g.fillEllipse (kx + S * std::sin (b) - 1.8f, ky - S * std::cos (b) - 1.8f, 3.6f, 3.6f);
                }
            }

            const auto just = right ? juce::Justification::centredLeft : juce::Justification::centredRight;
            const auto caption = graphText (skinAlpha (juce::Colour (0xFFD0D0D0).withAlpha (J), panelAlpha));
            g.setColour (caption);
            fenkDrawFittedLine (g, label, fenkUiFontFor (this, 9.5f), rowTextBox (node, row, ky - 7.0f, 14.0f), just);
            // One source needs no count, since its single ring already shows it.
            if (row.wireIndices.size() >= 2)
            {
                // Needs the caption's final colour, after fading and contrast, because the count
                // is compared with it.
                g.setColour (sourceCountColour (caption, J));
                fenkDrawFittedLine (g, juce::String ((int) row.wireIndices.size()) + " SOURCES", fenkUiFontFor (this, 8.0f),
                                    rowTextBox (node, row, ky + 6.0f, 10.0f), just);
            }
        }
    }
}
