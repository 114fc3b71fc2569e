/*
 * Draws a menu row with a caption and seven clickable cells, one for no colour and six for
 * swatches, and reports the pick through a callback. Painting, hovering and clicking all take
 * their positions from the same geometry, so what is drawn and what is hit stay aligned. Cell
 * numbers run 0..6 while the stored selection runs -1..5, one lower.
 */
#include "ui/editor/FenkUiBorderMenuRow.h"

#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace
{
const juce::uint32 swatches[6] = { 0xFFFF905Fu, 0xFFFFD23Au, 0xFF2AD7FFu, 0xFF4F9BFFu, 0xFFFF69D1u, 0xFFFF5C82u };
constexpr int cellPitch = 22;
} // namespace

// Passing false turns off the menu's automatic trigger on a click, which leaves mouseUp to close
// the menu after a cell is hit.
FenkUiBorderMenuRow::FenkUiBorderMenuRow (int selectedIndex, std::function<void (int)> onPick)
    : juce::PopupMenu::CustomComponent (false), selected (juce::jlimit (-1, 5, selectedIndex)), pick (std::move (onPick))
{
    setTooltip ("BORDER COLOR - outlines this Fenk instance and its windows in a color, to tell instances apart. "
                "Saved with the project, not with presets.");
}

FenkUiBorderMenuRow::~FenkUiBorderMenuRow() = default;

juce::Colour FenkUiBorderMenuRow::swatchColour (int index) noexcept
{
    // An index outside 0..5, including -1 for no colour, gives the transparent default colour.
    return index >= 0 && index < 6 ? juce::Colour (swatches[index]) : juce::Colour();
}

juce::Font FenkUiBorderMenuRow::labelFont() const
{
    auto font = getLookAndFeel().getPopupMenuFont();
    const int h = getHeight();
    // Before the row has a height, the limit assumes 20 px of inner height, the same as for the
    // ideal 22 px row, so the caption measures alike before and after layout.
    const float limit = h > 0 ? (float) (h - 2) / 1.3f : 20.0f / 1.3f;
    if (font.getHeight() > limit)
        font.setHeight (limit);
    return font;
}

FenkUiBorderMenuRow::Geometry FenkUiBorderMenuRow::geometry() const
{
    const int w = getWidth(), h = getHeight();
    const int m = juce::jmin (5, w / 20);
    const int inner = juce::jmax (0, (w < 3 ? 0 : w - 2) - 2 * m);
    // For a 300 by 22 row the margin is 5 and this column is 15, which puts `base` at 20.
    const int column = juce::roundToInt ((float) (h - 2) / 1.3f);
    Geometry g;
    g.base = m + juce::jmin (inner, column);
    g.labelWidth = (int) std::ceil (labelFont().getStringWidthFloat (caption));
    g.label = { g.base + 1, 1, g.labelWidth + 4, h - 2 };
    return g;
}

juce::Rectangle<int> FenkUiBorderMenuRow::Geometry::cellHit (int k, int h) const noexcept
{
    // Cells touch each other without gaps. The 8 px dot starts 7 px into its 22 px cell, leaving 7
    // px on either side.
    return { labelWidth + base + 15 + cellPitch * k, h / 2 - 10, cellPitch, 20 };
}

juce::Rectangle<float> FenkUiBorderMenuRow::Geometry::dot (int k, int h, bool isHovered) const noexcept
{
    const juce::Rectangle<float> d ((float) (labelWidth + base + 22 + cellPitch * k), (float) (h / 2 - 4), 8.0f, 8.0f);
    return isHovered ? juce::Rectangle<float> (d.getX() - 1.0f, d.getY() - 1.0f, 10.0f, 10.0f) : d;
}

int FenkUiBorderMenuRow::cellAt (juce::Point<int> p) const
{
    const auto g = geometry();
    for (int k = 0; k < 7; ++k)
        if (g.cellHit (k, getHeight()).contains (p))
            return k;
    return -1;
}

void FenkUiBorderMenuRow::getIdealSize (int& idealWidth, int& idealHeight)
{
    // Only the label width is used here, as it does not depend on the row's width, which may still
    // be zero. With a base of 20 the cells end 189 px past the label width, leaving 12 px.
    idealWidth = geometry().labelWidth + 201;
    idealHeight = 22;
}

void FenkUiBorderMenuRow::mouseMove (const juce::MouseEvent& e)
{
    const int cell = cellAt (e.getPosition());
    // Repainting only when the cell changes avoids a redraw for each pointer move within one cell.
    if (cell != hovered)
    {
        hovered = cell;
        repaint();
    }
}

void FenkUiBorderMenuRow::mouseExit (const juce::MouseEvent&)
{
    if (hovered != -1)
    {
        hovered = -1;
        repaint();
    }
}

void FenkUiBorderMenuRow::mouseUp (const juce::MouseEvent& e)
{
    const int cell = cellAt (e.getPosition());
    if (cell < 0)
        return;   // between or beside the cells: the menu stays open
    // Cell 0 stores -1 for no colour, and cell 3 stores swatch index 2.
    selected = cell - 1;
    repaint();
    // The colour goes first: the pick may outlive nothing of the menu.
    if (pick)
        pick (selected);
    // Closes the whole menu with this row's item; the result handler ignores
    // its id. Only inside a menu (the item component is the parent).
    if (getParentComponent() != nullptr)
        triggerMenuItem();
}

void FenkUiBorderMenuRow::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const bool lit = isItemHighlighted();
    if (lit)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (1, 1, w - 2, h - 2);
    }

    const auto geo = geometry();
    g.setFont (labelFont());
    g.setColour (findColour (lit ? juce::PopupMenu::highlightedTextColourId : juce::PopupMenu::textColourId));
    fenkui::drawText (g, caption, geo.label, juce::Justification::centredLeft, false);

    for (int k = 0; k < 7; ++k)
    {
        const auto dot = geo.dot (k, h, k == hovered);
        if (k == 0)
        {
            g.setColour (lit ? fenkpalette::shade : fenkpalette::text);
            g.drawEllipse (dot.reduced (0.6f), 1.2f);
        }
        else
        {
            g.setColour (swatchColour (k - 1));
            g.fillEllipse (dot);
            if (lit)
            {
                g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0xCC));
                g.drawEllipse (dot.expanded (0.5f), 1.0f);
            }
        }
        // A selection of -1 puts the ring on cell 0. The ring is 14 px across, or 16 px when
        // hovered, so it stays inside the 22 px pitch.
        if (k == selected + 1)
        {
            g.setColour ((lit ? fenkpalette::shade : fenkpalette::highlight).withAlpha ((juce::uint8) 0xD9));
            g.drawEllipse (dot.expanded (3.0f), 1.4f);
        }
    }
}
