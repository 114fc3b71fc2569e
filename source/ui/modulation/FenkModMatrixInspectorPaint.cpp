// Painting of the MOD MATRIX inspector: background, the routing panel (header,
// depth dial, info lines, remap preview, remap rows) and the MOD panel
// (header, status, ROUTINGS list, SETTINGS rows, live SYNC MULT), and the
// depth readout that follows an arc drag.
#include "ui/modulation/FenkModMatrix.h"

#include "modulation/FenkMsegModel.h"
#include "modulation/FenkRouteRemaps.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/modulation/FenkModTargetMenu.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace
{
const juce::Colour alertRed (0xFFB0282C), amber (0xFFB08D3E), grey (0xFF777777);
const char* const flatTimeCurve = "N 0.0000,1.0000 1.0000,1.0000 | 0.0000 | 1";

} // namespace

juce::String FenkModMatrix::percentText (float v, bool withPercent)
{
    return (v >= 0.0f ? "+" : "") + juce::String ((int) std::lround (v * 100.0f)) + (withPercent ? "%" : "");
}

// The facts shown under the dial, top to bottom. layoutInspector reserves the space from its own
// count of these lines, so a line added or made conditional here needs the same change there.
std::vector<FenkModMatrix::InfoLine> FenkModMatrix::routingInfoLines (const MmWire& w) const
{
    std::vector<InfoLine> lines;
    const bool timeOn = w.remapActive && w.timeRemap;
    lines.push_back ({ "REMAP", w.remapActive ? (timeOn ? "YES (TIME)" : "YES") : "NO",
                       w.remapActive ? fenkpalette::accentA : fenkpalette::dimText });
    lines.push_back ({ "BYPASS", w.bypassed ? "YES (this routing)" : "NO", w.bypassed ? alertRed : fenkpalette::dimText });
    // The source MOD's own DEPTH, which scales the routing. The slot is clamped to the twelve that
    // have parameters, and a missing parameter counts as 1.
    const auto* own = processor != nullptr ? processor->parameters.getRawParameterValue (
                                                 "lfo" + juce::String (juce::jlimit (0, 11, w.srcSlot) + 1) + "_depth")
                                           : nullptr;
    // A routing at 0.8 from a MOD at 0.5 has an effect of 0.4, shown as "+40%". Below 0.005 the
    // percentage rounds to 0, and amber marks a routing that does next to nothing.
    const float e = w.depth * (own != nullptr ? own->load() : 1.0f);
    lines.push_back ({ "EFFECTIVE", percentText (e, true), std::abs (e) < 0.005f ? amber : fenkpalette::text });
    if (w.srcSlot >= 0 && w.srcSlot < (int) sourceNodes.size() && sourceNodes[(size_t) w.srcSlot].bypassed)
        lines.push_back ({ "MOD MUTED", "YES (source's own bypass)", alertRed });
    if (w.gatedOff)
        lines.push_back ({ "DORMANT", w.gateText, amber });
    return lines;
}

juce::String FenkModMatrix::routingsHeaderText (int count)
{
    return "ROUTINGS  " + juce::String (count);
}

juce::String FenkModMatrix::wireTargetText (const MmWire& w) const
{
    // A control wire ends at another MOD's parameter and is named after that node and parameter;
    // other wires take their name from the target table.
    if (w.isControlWire())
    {
        const auto dst = w.dstSlot < (int) sourceNodes.size() ? sourceNodes[(size_t) w.dstSlot].name : juce::String();
        return dst + " " + w.paramLabel;
    }
    return modTargetLabelAt (w.targetIndex).fullLabel;
}

// Entry 0 holds the VALUE curve and entry 1 the TIME curve, so a preview showing both does not
// make them replace each other. The pointer leads into the cache, and its contents last until the
// same entry is asked for another text.
const float* FenkModMatrix::cachedRemapPoints (int entry, const juce::String& text)
{
    auto& c = remapPreviewCache[(size_t) juce::jlimit (0, 1, entry)];
    // `valid` tells an entry never filled from one filled with an empty text. A text that failed
    // to render is remembered too, so it is not tried again at each paint.
    if (! c.valid || c.text != text)
    {
        c.text = text;
        c.valid = true;
        c.ok = text.isNotEmpty() && renderMsegText (text, c.points.data(), (int) c.points.size());
    }
    return c.ok ? c.points.data() : nullptr;
}

void FenkModMatrix::paintCurveThumb (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& title,
                                     const float* points, juce::Colour colour, bool lit)
{
    if (skinned)
        g.setColour (juce::Colours::white.withAlpha (lit ? 0.09f : 0.05f));
    else
        g.setColour (juce::Colour (lit ? 0xFF1C1C1C : 0xFF111111));
    g.fillRoundedRectangle (r, 4.0f);
    if (skinned)
        g.setColour (juce::Colours::white.withAlpha (lit ? 0.28f : 0.14f));
    else
        g.setColour (juce::Colour (lit ? 0xFF4A4A4A : 0xFF2A2A2A));
    g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);

    const float px = r.getX() + 6.0f, pw = std::max (0.0f, r.getWidth() - 12.0f);
    // The title gets up to 9 px of the height left between the 5 px margins. In a 64 px thumb the
    // curve then starts 14 px down and is 45 px high, ending 5 px above the edge.
    const float t = std::min (std::max (0.0f, r.getHeight() - 10.0f), 9.0f);
    const float top = r.getY() + 5.0f + t, ph = std::max (0.0f, r.getHeight() - 10.0f) - t;
    if (pw > 0.0f)
    {
        g.setColour (fenkpalette::dimText.withAlpha ((juce::uint8) 0x2E));
        g.fillRect (px, std::floor (top + ph / 2.0f), pw, 1.0f);
    }
    juce::Path curve;
    // Reads 64 values, so `points` must hold at least that many. They span 63 steps, which puts
    // the last one on the right edge.
    for (int i = 0; i < 64; ++i)
    {
        // Without points the line rises evenly from 0 to 1, output equal to input. Values outside
        // 0 to 1 are clamped so that the curve stays in its frame.
        const float v = points != nullptr ? juce::jlimit (0.0f, 1.0f, points[i]) : (float) i / 63.0f;
        const juce::Point<float> p (px + pw * (float) i / 63.0f, top + ph - ph * v);
        if (i == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }
    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (fenkpalette::dimText);
    g.setFont (fenkUiFontFor (this, 9.0f));
    fenkui::drawText (g, title, juce::Rectangle<float> (r.getX() + 6.0f, r.getY() + 2.0f, pw, 11.0f), juce::Justification::topLeft, true);
}

void FenkModMatrix::paintRemapPreview (juce::Graphics& g, const MmWire& w, juce::Rectangle<float> a)
{
    // The badge's mode is N for no remap, V for value, T for time and B for both.
    const char mode = remapBadgeOf (w).mode;
    const bool lit = remapPreviewHovered;
    if (mode == 'N' || processor == nullptr)
    {
        juce::Path box;
        box.addRoundedRectangle (a.getX() + 0.5f, a.getY() + 0.5f, a.getWidth() - 1.0f, a.getHeight() - 1.0f, 4.0f);
        juce::Path dashes;
        const float pattern[] = { 4.0f, 3.0f };
        // The result is the outline of the dashes, so it is filled and not stroked.
        juce::PathStrokeType (1.0f).createDashedStroke (dashes, box, pattern, 2);
        g.setColour (fenkpalette::dimText.withAlpha (lit ? 0.75f : 0.45f));
        g.fillPath (dashes);
        g.setColour (fenkpalette::dimText.withAlpha ((juce::uint8) (lit ? 255 : 204)));
        g.setFont (fenkUiFontFor (this, 10.0f));
        fenkui::drawFittedText (g, "NO REMAP. CLICK TO ADD", a.toNearestInt(), juce::Justification::centred, 1);
        return;
    }
    // A muted routing keeps its source's colour but at about 35 percent, against 95 percent for
    // one that sounds.
    const auto colour = slotColour (w.srcSlot).withAlpha ((juce::uint8) (w.muted ? 0x59 : 0xF2));
    auto valueArea = a, timeArea = a;
    if (mode == 'B')
    {
        // Two thumbs share the row with 6 px between them: in 256 px each is 125 px wide. With one
        // mode the thumb keeps the whole area.
        const float h = std::max (0.0f, (a.getWidth() - 6.0f) / 2.0f);
        valueArea = { a.getX(), a.getY(), h, a.getHeight() };
        timeArea = { a.getRight() - h, a.getY(), h, a.getHeight() };
    }
    if (mode == 'V' || mode == 'B')
        paintCurveThumb (g, valueArea, "VALUE",
                         cachedRemapPoints (0, processor->routeRemaps.valueCurveText (w.srcSlot, w.targetIndex)), colour, lit);
    if (mode == 'T' || mode == 'B')
    {
        auto text = processor->getRouteTimeRemap (w.srcSlot, w.targetIndex).curveText;
        // An empty text would make cachedRemapPoints return null and the thumb draw the rising
        // line, so a time remap without a curve gets this text to render.
        if (text.isEmpty())
            text = flatTimeCurve;
        paintCurveThumb (g, timeArea, "TIME", cachedRemapPoints (1, text), colour, lit);
    }
}

void FenkModMatrix::paintSettingRow (juce::Graphics& g, juce::Rectangle<float> r, const InspectorRow& row, bool highlighted)
{
    if (highlighted)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x12));
        g.fillRoundedRectangle (r.getX() - 4.0f, r.getY(), r.getWidth() + 8.0f, r.getHeight(), 3.0f);
    }
    const auto ui = fenkUiFontFor (this, 11.0f);
    // The label takes what it needs plus 10 px, up to 124 px, and the value has the rest: at least
    // 132 px of a 256 px row. A longer label is cut so that the value stays readable.
    const float column = std::min (ui.getStringWidthFloat (row.label) + 10.0f, 124.0f);
    const float pa = std::min (1.0f, panelAlpha);
    g.setFont (ui);
    g.setColour (fenkpalette::dimText.withMultipliedAlpha (pa));
    fenkui::drawText (g, row.label, juce::Rectangle<float> (r.getX(), r.getY(), std::min (r.getWidth(), column), r.getHeight()),
                juce::Justification::centredLeft, true);
    g.setFont (fenkDisplayFontFor (this, 13.0f));
    g.setColour ((row.dim ? fenkpalette::dimText.withAlpha ((juce::uint8) 0x8C) : fenkpalette::text).withMultipliedAlpha (pa));
    fenkui::drawFittedText (g, row.value, r.withTrimmedLeft (std::min (r.getWidth(), column)).toNearestInt(),
                      juce::Justification::centredRight, 1);
}

void FenkModMatrix::paintInspector (juce::Graphics& g)
{
    const auto P = inspectorPanel();
    bool painted = false;
    if (skinned)
        painted = fenkcarapace::paintSkinnedFrame (g, this, P.toNearestInt(), 0.0f, juce::Colour (0xFF08090C), false, 1.0f);
    // The plain background also serves as the fallback when the skin frame could not be painted.
    if (! painted)
    {
        g.setColour (juce::Colour (0xF70C0C0C));
        g.fillRect (P);
    }
    g.setColour (skinned ? juce::Colours::white.withAlpha (0.1f) : juce::Colour (0xFF262626));
    g.fillRect (P.getX(), P.getY(), 1.0f, P.getHeight());

    InspectorLayout L;
    // The same layout that placed the child buttons and knobs, so painted texts and children line
    // up at any scroll position.
    inspectorLayoutInWindow (L);
    // The background is painted before the clip and the content after it, so scrolled rows end at
    // the inset while the frame stays whole. The saved state returns the clip on the early returns
    // as well.
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (inspectorVisibleArea().toNearestInt());
    const float pa = std::min (1.0f, panelAlpha);
    const auto ui = [this] (float h) { return fenkUiFontFor (this, h); };
    const auto display = [this] (float h) { return fenkDisplayFontFor (this, h); };
    // A copy that infoLine eats from the top, 18 px and a 4 px gap at a time, the same steps the
    // layout reserved for the lines.
    auto info = L.remainingArea;
    const auto infoLine = [&] (const juce::String& label, const juce::String& value, juce::Colour colour) {
        auto line = info.removeFromTop (18.0f);
        info.removeFromTop (std::min (4.0f, info.getHeight()));
        const float lw = std::min (line.getWidth(), 80.0f);
        g.setFont (ui (11.0f));
        g.setColour (fenklegible::onPanel (grey.withMultipliedAlpha (pa)));
        fenkui::drawText (g, label, line.withWidth (lw), juce::Justification::centredLeft, true);
        g.setFont (display (13.0f));
        g.setColour (colour.withMultipliedAlpha (pa));
        fenkui::drawFittedText (g, value, line.withTrimmedLeft (lw).toNearestInt(), juce::Justification::centredLeft, 1);
    };

    if (L.routingLayout)
    {
        const auto* w = selectedWire();
        if (w == nullptr)
            return;
        const auto& src = sourceNodes[(size_t) juce::jlimit (0, (int) sourceNodes.size() - 1, w->srcSlot)];
        auto source = src.name;
        // Axes 0 to 3 are lettered A to D, so axis 2 adds " - C". Other values mean the routing
        // has no axis to name.
        if (w->xyAxis >= 0 && w->xyAxis <= 3)
            source << " - " << juce::String::charToString ((juce::juce_wchar) ('A' + w->xyAxis));
        g.setFont (ui (13.0f));
        g.setColour (slotColour (w->srcSlot).withMultipliedAlpha (pa));
        fenkui::drawFittedText (g, source + " -> " + wireTargetText (*w), L.routeHeader.toNearestInt(), juce::Justification::topLeft, 1);
        g.setFont (ui (11.0f));
        g.setColour (fenkpalette::dimText.withMultipliedAlpha (pa));
        fenkui::drawText (g, w->isControlWire() ? juce::String ("MOD") : modTargetLabelAt (w->targetIndex).section, L.routeSection,
                    juce::Justification::centredLeft, true);

        const auto c = L.depthDial.getCentre();
        // In a 256 by 76 px dial area the smaller side counts: 0.42 * 76 gives a radius of about
        // 32 px, which leaves room for the stroke.
        const float r = 0.42f * std::min (L.depthDial.getWidth(), L.depthDial.getHeight());
        g.setColour (juce::Colour (0xFF1A1A1A));
        g.drawEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r, 3.0f);
        const auto dialColour = (w->bypassed ? alertRed : slotColour (w->srcSlot))
                                    .withMultipliedAlpha ((w->bypassed ? 0.5f : 0.9f) * overlayAlpha);
        g.setColour (dialColour);
        // The depth is turned into an angle: 1 is half a turn, -1 half a turn the other way, and
        // 0.5 a quarter turn.
        const auto arc = arcPath (c, r, 0.0f, w->depth * juce::MathConstants<float>::pi);
        const juce::PathStrokeType stroke (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        // A dashed arc tells that a remap is active, which the depth alone would not show.
        if (w->remapActive)
        {
            juce::Path dashes;
            const float pattern[] = { 5.2f, 4.0f };
            stroke.createDashedStroke (dashes, arc, pattern, 2);
            g.fillPath (dashes);
        }
        else
        {
            g.strokePath (arc, stroke);
        }
        g.setFont (display (15.0f));
        g.setColour ((w->bypassed ? alertRed : fenkpalette::text).withMultipliedAlpha (pa));
        fenkui::drawText (g, percentText (w->depth, true), L.depthText, juce::Justification::centred, true);
        g.setFont (ui (10.0f));
        g.setColour (fenkpalette::dimText.withMultipliedAlpha (pa));
        fenkui::drawFittedText (g, "DRAG TO ADJUST (SHIFT = FINE)", L.dragHint.toNearestInt(), juce::Justification::centred, 1);

        for (const auto& line : routingInfoLines (*w))
            infoLine (line.label, line.value, line.colour);

        g.setFont (ui (11.0f));
        g.setColour (fenkpalette::dimText.withMultipliedAlpha (pa));
        fenkui::drawText (g, "REMAP", L.sectionHeader, juce::Justification::centredLeft, true);
        paintRemapPreview (g, *w, L.remapPreview);
        const auto rows = wireInspectorRows (selection.index);
        // Bounded by both lists, so rows and rectangles that differ in number cannot be read past
        // their end.
        for (size_t i = 0; i < rows.size() && i < L.rowRects.size(); ++i)
            paintSettingRow (g, L.rowRects[i], rows[i], (int) i == hoveredInspectorRow);
    }
    else if (L.modLayout)
    {
        if (selection.index < 0 || selection.index >= (int) sourceNodes.size())
            return;
        const auto& n = sourceNodes[(size_t) selection.index];
        g.setFont (ui (13.0f));
        g.setColour (scaleAlpha (n.colour));
        fenkui::drawFittedText (g, n.name, L.modTitle.toNearestInt(), juce::Justification::centredLeft, 1);
        g.setFont (ui (11.0f));
        g.setColour (fenkpalette::dimText.withMultipliedAlpha (pa));
        fenkui::drawFittedText (g, n.label, L.modLabel.toNearestInt(), juce::Justification::centredLeft, 1);
        if (n.bypassed)
        {
            g.setColour (alertRed.withMultipliedAlpha (pa));
            fenkui::drawText (g, "BYPASSED (muted)", L.modStatus, juce::Justification::centredLeft, true);
        }
        // The same condition under which the layout reserved the line, with the processor needed
        // for the name.
        if (inspectedSlot == selection.index && inspectedSourceType == talven::sourceContext && processor != nullptr)
        {
            g.setColour (grey.withMultipliedAlpha (pa));
            fenkui::drawFittedText (g, "CONTEXT: " + contextSourceName (processor->modEngine.slots[(size_t) n.slot].contextSource),
                              L.contextLine.toNearestInt(), juce::Justification::centredLeft, 1);
        }

        // The list lies in what the layout left over. Its heading of 18 + 4 px and its rows of 17
        // + 4 px are the 22 and 21 px that inspectorLayoutInWindow adds to the content height.
        auto list = L.remainingArea;
        int count = 0;
        for (const auto& w : wires)
            count += w.srcSlot == selection.index ? 1 : 0;
        const auto header = list.removeFromTop (18.0f);
        list.removeFromTop (4.0f);
        g.setFont (ui (11.0f));
        g.setColour (grey.withAlpha (std::min (1.0f, panelAlpha)));
        fenkui::drawText (g, routingsHeaderText (count), header, juce::Justification::centredLeft, true);
        const auto base = getLookAndFeel().getPopupMenuFont().withHeight (11.0f);
        for (const auto& w : wires)
        {
            if (w.srcSlot != selection.index)
                continue;
            const auto row = list.removeFromTop (17.0f);
            list.removeFromTop (4.0f);
            // The name has up to 170 px, which leaves 86 px of a 256 px row for the depth at the
            // right.
            const float nameWidth = std::min (row.getWidth(), 170.0f);
            const float dim = w.gatedOff ? 0.65f : 1.0f;
            auto name = wireTargetText (w);
            if (w.gatedOff)
                name << " (" << w.gateText << ")";
            g.setFont (base);
            g.setColour (fenkpalette::dimText.withMultipliedAlpha (pa * dim));
            fenkui::drawFittedText (g, name, row.withWidth (nameWidth).toNearestInt(), juce::Justification::centredLeft, 1);
            g.setFont (display (13.0f));
            // Bypassed is tested first, so a routing that is bypassed and muted shows red rather
            // than grey.
            g.setColour ((w.bypassed ? alertRed : w.muted ? juce::Colour (0xFF555555) : fenkpalette::text).withMultipliedAlpha (pa * dim));
            fenkui::drawText (g, percentText (w.depth, false), row.withTrimmedLeft (nameWidth), juce::Justification::centredRight, true);
        }

        const auto rows = nodeSettingRows (selection.index);
        if (! rows.empty())
        {
            g.setFont (ui (11.0f));
            g.setColour (fenkpalette::dimText.withMultipliedAlpha (pa));
            fenkui::drawText (g, "SETTINGS", L.sectionHeader, juce::Justification::centredLeft, true);
            for (size_t i = 0; i < rows.size() && i < L.rowRects.size(); ++i)
                paintSettingRow (g, L.rowRects[i], rows[i], (int) i == hoveredInspectorRow);
            juce::String step, division;
            bool pending = false;
            // The text is fetched again, and both tests must hold: the layout found room for the
            // row and there is still a live division. A pending division is drawn dim, and the row
            // is never highlighted since it cannot be clicked.
            if (! L.syncMultLiveRect.isEmpty() && liveSyncDivisionText (selection.index, step, division, pending))
                paintSettingRow (g, L.syncMultLiveRect, { "SYNC MULT LIVE", step + "  " + division, pending, 0 }, false);
        }
    }

}

void FenkModMatrix::paintArcDragReadout (juce::Graphics& g)
{
    // The depth of an arc drag follows the mouse (window pixels, the
    // position as the drag stored it).
    if (! arcDragActive || arcDragWire < 0 || arcDragWire >= (int) wires.size())
        return;
    g.setColour (juce::Colours::white);
    g.setFont (fenkDisplayFontFor (this, 12.0f));
    // The box is 50 px wide and centred on the mouse, from 26 to 10 px above it, so the pointer
    // does not cover the number.
    fenkui::drawText (g, percentText (wires[(size_t) arcDragWire].depth, false),
                juce::Rectangle<float> (arcDragPoint.x - 25.0f, arcDragPoint.y - 26.0f, 50.0f, 16.0f),
                juce::Justification::centred, false);
}
