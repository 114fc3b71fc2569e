/*
 * Lays out and paints the text columns that describe the selection: InfoTextArea for one preset or
 * a batch, SectionInfoTextArea for a section preset. In both, layoutForWidth turns the current
 * data into vertical positions and sets the component's own height, and paint reads those
 * positions back, so layout has to run after each change of data and before painting. Block
 * heights are literal numbers in the layout that must agree with the offsets used in paint. In
 * InfoTextArea the similar-preset rectangles made by the layout also serve the hover and click
 * handling.
 */
#include "ui/browser/FenkPresetInfoPanel.h"

#include "ui/browser/FenkPresetBrowserView.h"
#include "ui/browser/FenkPresetGlyphPainters.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <tuple>

namespace
{
constexpr juce::uint32 warningColour = 0xFFFFA000;

// One line, with an ellipsis when too long.
void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification j)
{
    fenkui::drawText (g, text, area, j, true);
}

void drawFitted (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification j,
                 int lines)
{
    fenkui::drawFittedText (g, text, area, j, lines);
}

// A chip flow's block height: nothing for an empty list, else its rows and the 13 px header.
int chipBlockHeight (const juce::StringArray& list, int width)
{
    // The 13 px must match the offset at which paintSingle starts the chips below their title.
    return list.isEmpty() ? 0 : FenkPresetLibrary::measureTagChipRows (list, width) + 13;
}

// JUCE maps case character by character, so the length stays the same and a chip height measured
// on the original list holds for the upper-case one.
juce::StringArray upperCased (const juce::StringArray& list)
{
    juce::StringArray out;
    for (const auto& s : list)
        out.add (s.toUpperCase());
    return out;
}
} // namespace

InfoTextArea::InfoTextArea()
{
    // The label takes the mouse itself, which its tooltip with the source path needs.
    sourceLabel.setInterceptsMouseClicks (true, false);
    // Added without being made visible; layoutForWidth shows it once there is a source line.
    addChildComponent (sourceLabel);
}

InfoTextArea::~InfoTextArea() = default;

// Stores the data only. layoutForWidth has to follow, since the old positions and row rectangles
// stay in place until then, and a repaint is needed even if the size turns out the same.
void InfoTextArea::setInfo (const Info& newInfo)
{
    info = newInfo;
    // The index belonged to the previous list and could highlight an unrelated row in the new one.
    hoveredSimilarRow = -1;
}

void InfoTextArea::layoutForWidth (int width)
{
    const int w = juce::jmax (width, 100);
    // Starting from a fresh Layout keeps blocks of the previous info from leaving their positions
    // behind; paintSingle takes a negative position as "not there".
    layout = Layout();
    layout.width = w;
    // Cleared ahead of the batch branch as well, so that no similar row can be hit while several
    // presets are selected.
    similarRows.clear();

    if (info.selectedCount >= 2)
    {
        // A child component paints itself, so it would otherwise stay on top of the batch text.
        sourceLabel.setVisible (false);
        layout.titleY = 10;
        layout.packsY = 34;
        // Equals the 34 px header position, 14 px for the header, 14 per line and 8 of gap: three
        // pack lines end at 90 and TYPES starts at 98. An empty list still counts as one line, for
        // the "--" that paintBatch draws.
        layout.typesY = (juce::jmax (info.packLines.size(), 1) + 4) * 14;
        // Continuing that example, two type lines put the footer at 98 + 14 + 28 + 8 = 148 and
        // make the height 174.
        layout.footerY = layout.typesY + 14 + juce::jmax (info.typeLines.size(), 1) * 14 + 8;
        layout.height = layout.footerY + 26;
        setBounds (getX(), getY(), w, layout.height);
        return;
    }

    // Everything above 218 is fixed: glyph from 8 to 162, name at 172, pack and author at 194. The
    // chip row is 22 px high, so with a type or a clip the next block starts at 250; without
    // either it takes the chips' place. paintSingle tests the same two fields.
    int y = 218;
    layout.chipsY = 218;
    if (info.type.isNotEmpty() || info.hasPreview)
        y = 250;

    // Pairs each list with the position it fills, so one loop stacks the three blocks. This order
    // is the order on screen, as painting only reads the positions.
    const std::pair<const juce::StringArray*, int*> lists[] = { { &info.genres, &layout.genreY },
                                                                { &info.character, &layout.characterY },
                                                                { &info.tags, &layout.tagsY } };
    for (const auto& [list, headerY] : lists)
    {
        // One row of chips takes 24 + 13 px plus 8 of gap: a GENRE block at 250 moves the next one
        // to 295. An empty list takes no room and leaves its position unset.
        const int b = chipBlockHeight (*list, w);
        if (b > 0)
        {
            *headerY = y;
            y += b + 8;
        }
    }
    if (info.description.isNotEmpty())
    {
        layout.descriptionY = y;
        // 13 px of header, 58 of text and 10 of gap.
        y += 81;
    }
    if (info.macros.isNotEmpty())
    {
        layout.macrosY = y;
        y += 20;
    }
    if (info.parentLine.isNotEmpty())
    {
        layout.parentY = y;
        y += 16;
    }
    if (info.datesLine.isNotEmpty())
    {
        layout.datesY = y;
        y += 16;
    }

    // Set on every layout, in both directions, because the label outlives the info it was filled
    // from.
    sourceLabel.setVisible (info.sourceLine.isNotEmpty());
    if (info.sourceLine.isNotEmpty())
    {
        layout.sourceY = y;
        const bool warn = info.sourceStatus.isNotEmpty();
        sourceLabel.setBounds (0, y, w, 16);
        // Font and colour are set here and not in paint, as the label draws itself.
        sourceLabel.setFont (fenkUiFontFor (this, 9.0f));
        sourceLabel.setColour (juce::Label::textColourId, warn ? juce::Colour (warningColour) : fenkpalette::dimText);
        sourceLabel.setText (warn ? juce::String (juce::CharPointer_UTF8 ("\xe2\x9a\xa0 ")) + info.sourceLine
                                  : info.sourceLine,
                             juce::dontSendNotification);
        sourceLabel.setTooltip (info.sourcePath + (warn ? "  (" + info.sourceStatus + ")" : juce::String()));
        y += 24;
    }

    if (! info.similar.empty())
    {
        // The header takes 15 px and each row 15 more, without gaps, so the pointer passes
        // straight from one row to the next. With the header at 300, three rows lie at 315, 330
        // and 345, and the next free y is 364. There is one rectangle per entry, in the same
        // order, which makes a row's index the entry's index.
        similarHeaderY = y;
        for (size_t i = 0; i < info.similar.size(); ++i)
            similarRows.emplace_back (0, y + 15 + 15 * (int) i, w, 15);
        y += 15 + 15 * (int) info.similar.size() + 4;
    }

    layout.height = y + 6;
    // Keeps the position and changes only the size; the height follows from the content and is
    // never passed in.
    setBounds (getX(), getY(), w, layout.height);
}

// Returns -1 when the point is on no row, which is also the value of hoveredSimilarRow for no
// hover.
int InfoTextArea::similarRowAt (juce::Point<int> p) const
{
    for (size_t i = 0; i < similarRows.size(); ++i)
        if (similarRows[i].contains (p))
            return (int) i;
    return -1;
}

void InfoTextArea::mouseMove (const juce::MouseEvent& e)
{
    const int i = similarRowAt (e.getPosition());
    // Repaints only when the pointer changes rows, not on each move within one.
    if (i != hoveredSimilarRow)
    {
        hoveredSimilarRow = i;
        repaint();
    }
}

void InfoTextArea::mouseExit (const juce::MouseEvent&)
{
    // Leaving the component sends no further mouseMove, so the highlight has to be dropped here.
    if (hoveredSimilarRow != -1)
    {
        hoveredSimilarRow = -1;
        repaint();
    }
}

void InfoTextArea::mouseDown (const juce::MouseEvent& e)
{
    const int i = similarRowAt (e.getPosition());
    if (i >= 0 && onSimilarClick != nullptr)
        onSimilarClick (i);
}

void InfoTextArea::mouseDoubleClick (const juce::MouseEvent& e)
{
    // JUCE calls mouseDown for both presses first, so onSimilarClick has already run by now. The
    // row is looked up again, in the rectangles laid out at this moment.
    const int i = similarRowAt (e.getPosition());
    if (i >= 0 && onSimilarDoubleClick != nullptr)
        onSimilarDoubleClick (i);
}

void InfoTextArea::paint (juce::Graphics& g)
{
    // Must use the same threshold as layoutForWidth, because each mode fills only its own
    // positions.
    if (info.selectedCount >= 2)
        paintBatch (g, layout.width);
    else
        paintSingle (g, layout.width);
}

void InfoTextArea::paintSingle (juce::Graphics& g, int w)
{
    auto scaled = [this] (juce::Colour c) { return fenkScaleByPanelAlpha (this, c); };
    auto font = [this] (float h) { return fenkUiFontFor (this, h); };

    if (! info.hasEntry)
    {
        g.setColour (scaled (fenkpalette::dimText));
        g.setFont (font (11.0f));
        // Clear of the panel's top edge, where the glyph starts too; in the
        // capitals of every other caption.
        drawLine (g, "SELECT A PRESET", { 0, 8, getWidth(), 40 }, juce::Justification::centredTop);
        return;
    }

    // The glyph pointer may be null, in which case the panel paints its empty grounds.
    fenkDrawGlyphPanel (g, juce::Rectangle<int> (0, 8, w, 154).toFloat(), info.glyph.get(), font (9.0f), font (8.0f));

    g.setColour (scaled (info.isCurrent ? fenkpalette::accentA : fenkpalette::text));
    g.setFont (font (16.0f).boldened());
    drawFitted (g, info.name, { 0, 172, w, 22 }, juce::Justification::centred, 1);

    g.setColour (scaled (fenkpalette::dimText));
    g.setFont (font (10.0f));
    drawFitted (g, info.author.isNotEmpty() ? info.pack + "   by   " + info.author : info.pack, { 0, 194, w, 16 },
                juce::Justification::centred, 1);

    // Type and clip chips, centred as one row.
    std::vector<std::pair<juce::String, juce::Colour>> chips;
    if (info.type.isNotEmpty())
        chips.emplace_back (fenkbrowser::shownType (info.type), fenkpalette::accentA);
    if (info.hasPreview)
        chips.emplace_back (juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xaa CLIP")), fenkpalette::accentB);
    if (! chips.empty())
    {
        std::vector<int> widths;
        int total = 0;
        for (const auto& c : chips)
        {
            // Widths are collected before anything is drawn, since the start x depends on their
            // total. A type shown with 4 characters takes 54 px and the 6-character clip chip 70;
            // with the 6 px gap that is 130, so at w = 240 the chips start at 55 and 115.
            widths.push_back (juce::jmax (54, 8 * c.first.length() + 22));
            total += widths.back();
        }
        total += 6 * ((int) chips.size() - 1);
        int x = (w - total) / 2;
        for (size_t i = 0; i < chips.size(); ++i)
        {
            const juce::Rectangle<int> r (x, layout.chipsY, widths[i], 22);
            g.setColour (scaled (chips[i].second.withAlpha ((juce::uint8) 0x2E)));
            g.fillRoundedRectangle (r.toFloat(), 3.0f);
            g.setColour (scaled (chips[i].second));
            g.setFont (font (10.0f));
            drawLine (g, chips[i].first, r, juce::Justification::centred);
            x += widths[i] + 6;
        }
    }

    const std::tuple<const char*, const juce::StringArray*, int, juce::Colour> sections[] = {
        { "GENRE", &info.genres, layout.genreY, fenkpalette::accentB },
        { "CHARACTER", &info.character, layout.characterY, fenkpalette::accentA },
        { "TAGS", &info.tags, layout.tagsY, fenkpalette::text },
    };
    for (const auto& [title, list, y, colour] : sections)
    {
        // The position is tested besides the list, so a list that has not been laid out yet is
        // skipped.
        if (list->isEmpty() || y < 0)
            continue;
        g.setColour (scaled (fenkpalette::dimText));
        g.setFont (font (9.0f));
        drawLine (g, title, { 0, y, w, 12 }, juce::Justification::centredLeft);
        fenkDrawTagChips (g, upperCased (*list), y + 13, w, colour.withAlpha ((juce::uint8) 0x29), colour, font (9.0f));
    }

    if (layout.descriptionY >= 0)
    {
        g.setColour (scaled (fenkpalette::dimText));
        g.setFont (font (9.0f));
        drawLine (g, "DESCRIPTION", { 0, layout.descriptionY, w, 12 }, juce::Justification::centredLeft);
        g.setColour (scaled (fenkpalette::text));
        g.setFont (font (10.0f));
        drawFitted (g, info.description, { 0, layout.descriptionY + 13, w, 58 }, juce::Justification::topLeft, 6);
    }

    g.setFont (font (9.0f));
    g.setColour (scaled (fenkpalette::dimText));
    if (layout.macrosY >= 0)
        drawFitted (g, "MACROS: " + info.macros, { 0, layout.macrosY, w, 16 }, juce::Justification::centredLeft, 1);
    if (layout.parentY >= 0)
        drawFitted (g, info.parentLine, { 0, layout.parentY, w, 16 }, juce::Justification::centredLeft, 1);
    if (layout.datesY >= 0)
    {
        g.setColour (scaled (fenkpalette::dimText.withAlpha ((juce::uint8) 0xBF)));
        drawFitted (g, info.datesLine, { 0, layout.datesY, w, 16 }, juce::Justification::centredLeft, 1);
    }

    if (! info.similar.empty())
    {
        g.setColour (scaled (fenkpalette::dimText));
        g.setFont (font (9.0f));
        drawLine (g, "SIMILAR", { 0, similarHeaderY, w, 12 }, juce::Justification::centredLeft);
        g.setFont (font (10.0f));
        // Bounded by both sizes, because info may already hold a new list while the rectangles
        // still belong to the old one.
        for (size_t i = 0; i < info.similar.size() && i < similarRows.size(); ++i)
        {
            const auto r = similarRows[i];
            const bool hovered = (int) i == hoveredSimilarRow;
            if (hovered)
            {
                g.setColour (scaled (fenkpalette::accentA.withAlpha ((juce::uint8) 0x1A)));
                g.fillRect (r);
            }
            g.setColour (scaled (hovered ? fenkpalette::accentA : fenkpalette::text));
            const auto& s = info.similar[i];
            drawFitted (g, s.pack.isNotEmpty() ? s.name + "   " + s.pack : s.name,
                        { r.getX() + 2, r.getY(), juce::jmax (r.getWidth() - 4, 0), juce::jmax (r.getHeight(), 0) },
                        juce::Justification::centredLeft, 1);
        }
    }
}

void InfoTextArea::paintBatch (juce::Graphics& g, int w)
{
    auto scaled = [this] (juce::Colour c) { return fenkScaleByPanelAlpha (this, c); };
    auto font = [this] (float h) { return fenkUiFontFor (this, h); };

    g.setColour (scaled (fenkpalette::accentA));
    g.setFont (font (15.0f).boldened());
    drawLine (g, juce::String (info.selectedCount) + " PRESETS SELECTED", { 0, layout.titleY, w, 22 },
              juce::Justification::centred);

    // Draws one headed list with the 14 px steps that layoutForWidth counted; changing the pitch
    // here means changing it there.
    auto drawListSection = [&] (const char* title, const juce::StringArray& lines, int headerY)
    {
        g.setColour (scaled (fenkpalette::dimText));
        g.setFont (font (9.0f));
        drawLine (g, title, { 4, headerY, w - 8, 12 }, juce::Justification::centredLeft);
        int y = headerY + 14;
        // The placeholder uses the one line the layout reserves for an empty list.
        if (lines.isEmpty())
        {
            g.setColour (scaled (fenkpalette::dimText.withAlpha ((juce::uint8) 0x99)));
            g.setFont (font (10.0f));
            drawLine (g, "--", { 8, y, w - 12, 14 }, juce::Justification::centredLeft);
            return;
        }
        g.setColour (scaled (fenkpalette::text));
        g.setFont (font (10.0f));
        for (const auto& line : lines)
        {
            drawFitted (g, line, { 8, y, w - 12, 14 }, juce::Justification::centredLeft, 1);
            y += 14;
        }
    };
    drawListSection ("PACKS", info.packLines, layout.packsY);
    drawListSection ("TYPES", info.typeLines, layout.typesY);

    g.setColour (scaled (fenkpalette::dimText));
    g.setFont (font (10.0f));
    drawLine (g, info.footer, { 0, layout.footerY, w, 16 }, juce::Justification::centred);
}

//==============================================================================
void SectionInfoTextArea::layoutForWidth (int width)
{
    const int w = juce::jmax (width, 100);
    layoutWidth = w;
    // With one row of tag chips the description header lands at 97 + 24 = 121, its text at 134 and
    // the modified line at 121 + 87 = 208, for a total height of 230.
    descriptionHeaderY = tags.isEmpty() ? 76 : 97 + FenkPresetLibrary::measureTagChipRows (tags, w);
    descriptionTextY = descriptionHeaderY + 13;
    // The 87 px are 13 of header, 64 of text and 10 of gap. Without a description the modified
    // line moves up into its place.
    modifiedY = description.isNotEmpty() ? descriptionHeaderY + 87 : descriptionHeaderY;
    // The description positions are set even if there is no text, so paint decides by the strings
    // and not by the positions, unlike InfoTextArea.
    layoutHeight = modifiedY + (modifiedLine.isNotEmpty() ? 22 : 6);
    setBounds (getX(), getY(), w, layoutHeight);
}

void SectionInfoTextArea::paint (juce::Graphics& g)
{
    auto scaled = [this] (juce::Colour c) { return fenkScaleByPanelAlpha (this, c); };
    auto font = [this] (float h) { return fenkUiFontFor (this, h); };
    // The width of the last layout, which the chip rows were measured for; wrapping at another
    // width could run them into the description.
    const int w = layoutWidth;

    if (! hasEntry)
    {
        g.setColour (scaled (fenkpalette::dimText));
        g.setFont (font (11.0f));
        drawLine (g, "Select a section preset", { 0, 0, getWidth(), 40 }, juce::Justification::centredTop);
        return;
    }

    // The chip grows with its label but not below 60 px: 4 characters would need 56 and get 60, 6
    // characters get 72.
    const int c = juce::jmax (60, 8 * familyLabel.length() + 24);
    const juce::Rectangle<int> chip ((w - c) / 2, chipY, c, 20);
    g.setColour (scaled (fenkpalette::accentA.withAlpha ((juce::uint8) 0x2E)));
    g.fillRoundedRectangle (chip.toFloat(), 3.0f);
    g.setColour (scaled (fenkpalette::accentA));
    g.setFont (font (10.0f));
    drawLine (g, familyLabel, chip, juce::Justification::centred);

    g.setColour (scaled (fenkpalette::text));
    g.setFont (font (15.0f).boldened());
    drawFitted (g, name, { 0, nameY, w, 20 }, juce::Justification::centred, 1);

    if (author.isNotEmpty())
    {
        g.setColour (scaled (fenkpalette::dimText));
        g.setFont (font (10.0f));
        drawFitted (g, "by " + author, { 0, authorY, w, 16 }, juce::Justification::centred, 1);
    }
    if (! tags.isEmpty())
    {
        g.setColour (scaled (fenkpalette::dimText));
        g.setFont (font (9.0f));
        drawLine (g, "TAGS", { 0, tagsHeaderY, w, 12 }, juce::Justification::centredLeft);
        fenkDrawTagChips (g, upperCased (tags), tagChipsY, w, fenkpalette::text.withAlpha ((juce::uint8) 0x29),
                          fenkpalette::text, font (9.0f));
    }
    if (description.isNotEmpty())
    {
        g.setColour (scaled (fenkpalette::dimText));
        g.setFont (font (9.0f));
        drawLine (g, "DESCRIPTION", { 0, descriptionHeaderY, w, 12 }, juce::Justification::centredLeft);
        g.setColour (scaled (fenkpalette::text));
        g.setFont (font (10.0f));
        drawFitted (g, description, { 0, descriptionTextY, w, 64 }, juce::Justification::topLeft, 6);
    }
    if (modifiedLine.isNotEmpty())
    {
        g.setColour (scaled (fenkpalette::dimText.withAlpha ((juce::uint8) 0xBF)));
        g.setFont (font (9.0f));
        drawFitted (g, modifiedLine, { 0, modifiedY, w, 16 }, juce::Justification::centredLeft, 1);
    }
}
