/*
 * Turns glyph data and tag lists into pixels. Both glyph sizes draw their curves through one wave
 * routine. The large panel takes its geometry from GlyphField, which also places the label boxes,
 * and the marker is moved according to those boxes. Cells, range frame and marker are painted in
 * that order, later ones covering earlier ones. Drawing and measuring chips are separate walks
 * over the list that share one width formula, so a change to the flow has to be made in both.
 */
#include "ui/browser/FenkPresetGlyphPainters.h"

#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <limits>

namespace
{
constexpr int waveLength = 256;
constexpr float panelGridHeight = 100.0f;

// Estimated from the character count and not from a font, so that measuring needs no font and
// still agrees with the drawing: 5 characters give 51 px, while a single one gets the minimum of
// 30.
int chipWidth (const juce::String& chip)
{
    return juce::jmax (7 * chip.length() + 16, 30);
}

juce::Rectangle<float> inset (juce::Rectangle<float> r, float by)
{
    return { r.getX() + by, r.getY() + by, juce::jmax (r.getWidth() - 2.0f * by, 0.0f),
             juce::jmax (r.getHeight() - 2.0f * by, 0.0f) };
}
} // namespace

juce::Colour fenkScaleByPanelAlpha (const juce::Component* c, juce::Colour colour)
{
    return fenkScaleAlpha (colour, fenkcarapace::panelAlphaFor (c));
}

void fenkDrawGlyphWave (juce::Graphics& g, juce::Rectangle<float> area, const float* samples, juce::Colour colour,
                        float alpha, float thickness)
{
    // Only null is caught here; any other pointer must lead to 256 readable floats.
    if (samples == nullptr)
        return;
    juce::Path path;
    for (int i = 0; i < waveLength; ++i)
    {
        // Dividing by 255 puts the first sample on the left edge and the last one exactly on the
        // right edge.
        const float x = area.getX() + (float) i / (float) (waveLength - 1) * area.getWidth();
        // Samples are not clamped, so one beyond about +-1.09 is drawn outside the area.
        const float y = area.getY() + 0.5f * area.getHeight() - 0.46f * area.getHeight() * samples[i];
        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)));
    fenkui::strokeCurve (g, path, juce::PathStrokeType (thickness));
}

void fenkDrawGlyphThumbnail (juce::Graphics& g, juce::Rectangle<float> area, const FenkGlyphData* glyph)
{
    g.setColour (fenkpalette::shade);
    g.fillRect (area);
    if (glyph == nullptr)
        return;

    const juce::Rectangle<float> inner (area.getX() + 1.5f, area.getY() + 1.5f, juce::jmax (area.getWidth() - 3.0f, 0.0f),
                                        juce::jmax (area.getHeight() - 3.0f, 0.0f));
    if (glyph->empty)
    {
        g.setColour (fenkpalette::dimText.withAlpha ((juce::uint8) 0x59));
        g.drawLine (inner.getX(), inner.getCentreY(), inner.getRight(), inner.getCentreY(), 1.0f);
        return;
    }
    // The four corner waves lie back to back in one array, so corner 2 starts at float 512. The
    // first two share one accent and the last two the other, as in the large panel.
    for (int corner = 0; corner < 4; ++corner)
        fenkDrawGlyphWave (g, inner, glyph->corners + corner * waveLength,
                           corner < 2 ? fenkpalette::accentA : fenkpalette::accentB,
                           glyph->cornerMuted[corner] ? 0.1f : 0.25f, 1.0f);
    // Drawn last, so that the bright resting cycle lies over the corner waves.
    fenkDrawGlyphWave (g, inner, glyph->restingCycle, fenkpalette::text, 0.95f, 1.3f);
}

namespace
{
// The corner field of the glyph panel: its left, its side and its cells' size.
struct GlyphField
{
    // Members are initialised in this declared order: cell is computed from side, so side has to
    // stay ahead of it, and x repeats the jmin because side is not set yet at that point.
    float x = 0.0f, y = 0.0f, side = 0.0f, cell = 0.0f;

    // The field is at most 140 px wide and centred: an area 200 px wide gives a side of 140, an x
    // 30 px in and cells 68.5 px wide.
    explicit GlyphField (juce::Rectangle<float> area)
        : x (area.getX() + (area.getWidth() - juce::jmin (area.getWidth(), 140.0f)) * 0.5f), y (area.getY()),
          side (juce::jmin (area.getWidth(), 140.0f)), cell ((side - 3.0f) * 0.5f)
    {
    }
    // Cells run left to right, then down: odd i is the right column, 2 and 3 are the lower row.
    // Two heights of 48.5 and the 3 px gap add up to panelGridHeight.
    juce::Rectangle<float> cellBox (int i) const
    {
        return { x + (i % 2 == 1 ? cell + 3.0f : 0.0f), y + (i >= 2 ? 51.5f : 0.0f), cell, 48.5f };
    }
};

constexpr const char* glyphLabels[4] = { "A1", "A2", "B1", "B2" };
// The marker's dot, and the shade disc it stands on (its ring inside that).
constexpr float markerRadius = 3.0f, markerDisc = markerRadius + 2.5f;
} // namespace

std::array<juce::Rectangle<float>, 4> fenkGlyphPanelLabelBoxes (juce::Rectangle<float> area, const juce::Font& labelFont)
{
    const GlyphField field (area);
    std::array<juce::Rectangle<float>, 4> boxes;
    for (int i = 0; i < 4; ++i)
    {
        const auto r = field.cellBox (i);
        // The box starts one pixel left of the text that fenkDrawGlyphPanel draws. Both sizes are
        // capped, so that neither a large font nor a narrow cell pushes the box out of its cell.
        boxes[(size_t) i] = { r.getX() + 2.0f, r.getY() + 1.0f,
                              juce::jmin (labelFont.getStringWidthFloat (glyphLabels[i]) + 3.0f, juce::jmax (field.cell - 4.0f, 0.0f)),
                              juce::jmin (labelFont.getHeight() + 1.0f, 46.5f) };
    }
    return boxes;
}

juce::Point<float> fenkGlyphMarkerCentre (juce::Rectangle<float> area, const FenkGlyphData& glyph, const juce::Font& labelFont)
{
    // Whole inside the field (at a shape position of 0 or 1 a bare dot sat
    // half outside the cells, in the gap between them, and read as a stray
    // dot), and a pixel clear of the cells' labels: moved off a label the
    // shortest way that stays inside.
    const GlyphField field (area);
    // 6 px is more than the disc's 5.5, so a centre clamped to these limits keeps the whole disc
    // in the field. gap adds the disc's radius to the one pixel of clearance, which lets the test
    // below treat the marker as a bare point.
    const float inside = 6.0f, gap = 1.0f + markerDisc;
    const float left = field.x + inside, right = field.x + field.side - inside;
    const float top = field.y + inside, bottom = field.y + panelGridHeight - inside;
    // The point is a fraction of the whole field, the gap between the cells included, with 0 at
    // the left and top.
    const juce::Point<float> at (juce::jlimit (left, right, field.x + field.side * glyph.pointX),
                                 juce::jlimit (top, bottom, field.y + panelGridHeight * glyph.pointY));
    const auto labels = fenkGlyphPanelLabelBoxes (area, labelFont);
    const auto clear = [&labels, gap] (juce::Point<float> p) {
        for (const auto& box : labels)
            if (box.expanded (gap).contains (p))
                return false;
        return true;
    };
    if (clear (at))
        return at;
    juce::Point<float> best = at;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& box : labels)
    {
        // The extra 0.01 puts the candidates just past the tested boundary. contains() counts a
        // rectangle's left and top edges as inside, so a candidate exactly on them would be
        // refused.
        const auto around = box.expanded (gap + 0.01f);
        // Each candidate changes one coordinate only. With the point at 0, 0 the clamped centre is
        // 6, 6; a 14 x 10 label box at 2, 1 then offers 22.51 to the right (16.51 away) or 17.51
        // below (11.51 away). Left and top fall outside the field, so the marker moves down.
        for (const juce::Point<float> p : { juce::Point<float> (around.getRight(), at.y), juce::Point<float> (around.getX(), at.y),
                                            juce::Point<float> (at.x, around.getBottom()), juce::Point<float> (at.x, around.getY()) })
        {
            // Checked against all four boxes again, since stepping off one label may land on
            // another.
            if (p.x < left || p.x > right || p.y < top || p.y > bottom || ! clear (p))
                continue;
            if (const float d = p.getDistanceFrom (at); d < bestDistance)
            {
                best = p;
                bestDistance = d;
            }
        }
    }
    // Still the clamped, unmoved point when no candidate passed.
    return best;
}

void fenkDrawGlyphPanel (juce::Graphics& g, juce::Rectangle<float> area, const FenkGlyphData* glyph,
                         const juce::Font& labelFont, const juce::Font& captionFont)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth();
    const float side = juce::jmin (w, 140.0f);
    const float gx = x + (w - side) * 0.5f;
    const juce::Rectangle<float> grid (gx, y, side, panelGridHeight);
    // The parts stack as 100 px of grid, 6 of gap, 34 of strip, 2 of gap and 12 of caption, which
    // makes the 154 px that InfoTextArea reserves.
    const juce::Rectangle<float> strip (x, y + 106.0f, w, 34.0f);
    const juce::Rectangle<float> caption (x, y + 142.0f, w, 12.0f);

    g.setColour (fenkpalette::shade);
    if (glyph == nullptr || glyph->empty)
    {
        g.fillRect (grid);
        g.fillRect (strip);
        // A null glyph gets the two grounds alone; the line and the message are for one that
        // exists but is empty.
        if (glyph != nullptr)
        {
            g.setColour (fenkpalette::dimText.withAlpha ((juce::uint8) 0x59));
            g.drawLine (gx + 4.0f, y + 50.0f, gx + side - 4.0f, y + 50.0f, 1.0f);
            g.setColour (fenkpalette::dimText);
            g.setFont (captionFont);
            fenkui::drawFittedText (g, "FULL TABLE / DRAW -- NO PREVIEW", caption.toNearestInt(), juce::Justification::centred, 1);
        }
        return;
    }

    const GlyphField field (area);
    const float cell = field.cell;
    const auto labelBoxes = fenkGlyphPanelLabelBoxes (area, labelFont);
    for (int i = 0; i < 4; ++i)
    {
        const auto r = field.cellBox (i);
        g.setColour (fenkpalette::shade);
        g.fillRect (r);
        g.setColour (fenkpalette::dimText.withAlpha ((juce::uint8) 0x40));
        g.drawRect (r, 1.0f);
        fenkDrawGlyphWave (g, inset (r, 3.0f), glyph->corners + i * waveLength,
                           i < 2 ? fenkpalette::accentA : fenkpalette::accentB, glyph->cornerMuted[i] ? 0.22f : 0.85f,
                           1.1f);
        // On a box of the cell's ground, so the wave runs under the label
        // rather than through it; brighter than the waves' frame, so that
        // the small label reads.
        g.setColour (fenkpalette::shade);
        g.fillRect (labelBoxes[(size_t) i]);
        g.setColour (fenkpalette::dimText.withAlpha ((juce::uint8) 0xD9));
        g.setFont (labelFont);
        fenkui::drawText (g, glyphLabels[i], juce::Rectangle<float> (r.getX() + 3.0f, r.getY() + 1.0f, juce::jmax (cell - 6.0f, 0.0f), 46.5f),
                    juce::Justification::topLeft, false);
    }

    if (glyph->hasRange)
    {
        g.setColour (fenkpalette::accentA.withAlpha ((juce::uint8) 0x99));
        // The range uses the same field fractions as the marker: 0.25 to 0.75 across a 140 px side
        // starts 35 px in and is 70 px wide. The 2 px minimum keeps a range visible that has no
        // extent along one axis.
        g.drawRect (juce::Rectangle<float> (gx + side * glyph->rangeX0, y + panelGridHeight * glyph->rangeY0,
                                            juce::jmax (side * (glyph->rangeX1 - glyph->rangeX0), 2.0f),
                                            juce::jmax (panelGridHeight * (glyph->rangeY1 - glyph->rangeY0), 2.0f)),
                    1.0f);
    }

    // The resting sound's place in the field, ringed in the accent so that
    // it reads as the field's marker.
    const auto at = fenkGlyphMarkerCentre (area, *glyph, labelFont);
    const auto marker = juce::Rectangle<float> (2.0f * markerRadius, 2.0f * markerRadius).withCentre (at);
    g.setColour (fenkpalette::shade);
    // The disc reaches 5.5 px and the ring sits at 5 px around the 3 px dot, so a band of shade
    // separates dot and ring over any wave.
    g.fillEllipse (marker.expanded (markerDisc - markerRadius));
    g.setColour (fenkpalette::accentA);
    g.drawEllipse (marker.expanded (2.0f), 1.2f);
    g.setColour (fenkpalette::text);
    g.fillEllipse (marker);

    g.setColour (fenkpalette::shade);
    g.fillRect (strip);
    // 24 bars with 23 gaps of 1 px fill the width: 239 px gives bars of 9 px.
    const float barWidth = juce::jmax ((w - 23.0f) / 24.0f, 1.0f);
    const float bottom = y + 140.0f;
    for (int j = 0; j < 24; ++j)
    {
        const float bx = x + (float) j * (barWidth + 1.0f);
        const auto& band = glyph->bands[j];
        const float lo = juce::jmax (band.quiet, 0.0f);
        const float hi = juce::jmax (band.loud, 0.0f);
        g.setColour (fenkpalette::accentA.withAlpha ((juce::uint8) 0x47));
        // The faint span runs from quiet to loud, at 30 px per unit in the 34 px strip: 0.2 to 0.8
        // starts 24 px above the bottom and is 18 px high. The solid bar for rest is drawn over it
        // from the bottom.
        g.fillRect (bx, bottom - 30.0f * hi, barWidth, juce::jmax (30.0f * hi - 30.0f * lo, 1.0f));
        const float level = juce::jmax (30.0f * band.rest, 1.0f);
        g.setColour (fenkpalette::accentA.withAlpha ((juce::uint8) 0xE6));
        g.fillRect (bx, bottom - level, barWidth, level);
    }

    g.setColour (fenkpalette::dimText.withAlpha ((juce::uint8) 0xB2));
    g.setFont (captionFont);
    fenkui::drawText (g, glyph->hasRange ? "SPECTRAL RANGE (MODULATED)" : "SPECTRAL RANGE", caption, juce::Justification::centred,
                true);
}

void fenkDrawTagChips (juce::Graphics& g, const juce::StringArray& chips, int y, int width, juce::Colour fill,
                       juce::Colour text, const juce::Font& font)
{
    int x = 0;
    g.setFont (font);
    for (const auto& chip : chips)
    {
        const int cw = chipWidth (chip);
        // Tests the chip without its trailing gap. At width 100, chips of 5 and 4 characters take
        // 51 + 4 + 44 = 99 px and share a row.
        if (x + cw > width)
        {
            x = 0;
            y += 24;
        }
        const juce::Rectangle<int> r (x, y, cw, 20);
        g.setColour (fill);
        g.fillRoundedRectangle (r.toFloat(), 3.0f);
        g.setColour (text);
        fenkui::drawText (g, chip, r, juce::Justification::centred, true);
        x += cw + 4;
    }
}

namespace FenkPresetLibrary
{
int measureTagChipRows (const juce::StringArray& chips, int width)
{
    if (chips.isEmpty())
        return 0;
    int rows = 1;
    int x = 0;
    for (const auto& chip : chips)
    {
        // Here the gap counts too: the same two chips need 55 + 48 = 103 px, so two rows, 48 px,
        // are reserved at width 100. Leaving the gap out of the drawing but not of this sum keeps
        // the estimate on the large side.
        const int advance = chipWidth (chip) + 4;
        if (x + advance > width)
        {
            ++rows;
            x = 0;
        }
        x += advance;
    }
    return rows * 24;
}
} // namespace FenkPresetLibrary
