/*
 * Finds a font height at which a text fits its box and draws it there. fits() tests one height,
 * and fittedFont() steps down through heights until that test passes. When none passes it still
 * returns a font, so the drawing functions check the result again and cut the text if needed.
 * Measuring and block drawing share wrapLines(), which keeps their line breaks the same. Widths
 * and heights are compared with a tolerance of 0.01 for float rounding.
 */
#include "ui/foundation/FenkTextFit.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace fenktextfit
{
namespace
{
bool hasLineBreak (const juce::String& text)
{
    return text.containsAnyOf ("\r\n");
}

// The text broken at its own line breaks and at spaces into lines no wider
// than `width`; empty when a single word is wider.
juce::StringArray wrapLines (const juce::Font& font, const juce::String& text, float width)
{
    juce::StringArray lines;
    for (const auto& paragraph : juce::StringArray::fromLines (text))
    {
        juce::String line;
        for (const auto& word : juce::StringArray::fromTokens (paragraph, " ", ""))
        {
            // One word that is too wide voids the whole result; callers read the empty list as
            // "does not fit".
            if (font.getStringWidthFloat (word) > width + 0.01f)
                return {};
            const auto candidate = line.isEmpty() ? word : line + " " + word;
            // Greedy filling: a word that would push the line past the width starts the next one.
            if (line.isNotEmpty() && font.getStringWidthFloat (candidate) > width + 0.01f)
            {
                lines.add (line);
                line = word;
            }
            else
                line = candidate;
        }
        // A blank paragraph adds no line, so "a", an empty line and "b" come out as two lines
        // here, while explicitLines() counts three.
        if (line.isNotEmpty())
            lines.add (line);
    }
    return lines;
}
} // namespace

int explicitLines (const juce::String& text)
{
    return hasLineBreak (text) ? juce::StringArray::fromLines (text).size() : 1;
}

bool fits (const juce::Font& font, const juce::String& text, float width, float height, int maxLines)
{
    if (font.getHeight() > height + 0.01f)
        return false;
    // Text without breaks of its own is settled by its width when one line is allowed or enough.
    // The rest is wrapped: in a 60 x 25 box, a font 10 high whose text wraps to two lines needs 20
    // and fits if maxLines is at least 2.
    if (! hasLineBreak (text) && (maxLines <= 1 || font.getStringWidthFloat (text) <= width + 0.01f))
        return font.getStringWidthFloat (text) <= width + 0.01f;
    const auto lines = wrapLines (font, text, width);
    return ! lines.isEmpty() && lines.size() <= maxLines && (float) lines.size() * font.getHeight() <= height + 0.01f;
}

juce::Font fittedFont (const juce::Font& font, const juce::String& text, float width, float height, int maxLines,
                       float floor)
{
    const float top = font.getHeight();
    // From 12 to a floor of 8 this tries 12, 11.5 and so on to 8. From 12.3 the last try is 8.3,
    // and the floor font is then returned untested.
    for (float h = top; h >= floor - 0.01f; h -= 0.5f)
    {
        auto f = font.withHeight (h);
        if (fits (f, text, width, height, maxLines))
            return f;
    }
    // The smaller value keeps a font that starts below the floor at its own height; one of 7 is
    // not raised to 8.
    return font.withHeight (std::min (top, floor));
}

bool fitsAtFloor (const juce::Font& font, const juce::String& text, juce::Rectangle<int> box, int maxLines)
{
    return fits (font.withHeight (std::min (font.getHeight(), floorHeight)), text, (float) box.getWidth(),
                 (float) box.getHeight(), maxLines);
}

void fitLabel (juce::Label& label)
{
    label.setBorderSize ({ 1, 0, 1, 0 });
    // Setting a property does not redraw the label, so the repaint has to follow.
    label.getProperties().set ("fkFitText", true);
    label.repaint();
}

void draw (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<int> box,
           juce::Justification justification, int maxLines)
{
    const float w = (float) box.getWidth(), h = (float) box.getHeight();
    const auto f = fittedFont (font, text, w, h, maxLines);
    g.setFont (f);
    // Wrapped again in the fitted font, since the breaks depend on its height.
    const auto lines = maxLines > 1 && (hasLineBreak (text) || f.getStringWidthFloat (text) > w) ? wrapLines (f, text, w)
                                                                                                  : juce::StringArray();
    if (lines.size() < 2 || lines.size() > maxLines || (float) lines.size() * f.getHeight() > h + 0.01f)
    {
        // One line (or no fit at the floor): never squeezed, cut with an ellipsis.
        fenkui::drawFittedText (g, text, box, justification, juce::jmax (1, maxLines), 1.0f);
        return;
    }
    // The lines as fits() counted them, the block placed by the justification.
    const float blockH = (float) lines.size() * f.getHeight();
    float y = (float) box.getY();
    // Places the block as a whole: 20 px of lines in a box 30 px high start 5 px down when
    // centred. Without either flag they start at the top.
    if (justification.testFlags (juce::Justification::verticallyCentred))
        y += (h - blockH) / 2.0f;
    else if (justification.testFlags (juce::Justification::bottom))
        y += h - blockH;
    // `y` already holds the vertical placement, so within its own strip each line keeps just the
    // horizontal flags.
    const auto horizontal = juce::Justification (justification.getOnlyHorizontalFlags() | juce::Justification::verticallyCentred);
    for (const auto& line : lines)
    {
        fenkui::drawText (g, line, juce::Rectangle<float> ((float) box.getX(), y, w, f.getHeight()), horizontal, false);
        y += f.getHeight();
    }
}
} // namespace fenktextfit

FenkFittedText fenkFitText (const juce::String& text, const juce::Font& font, float width, float floor)
{
    // One line: the box's height does not limit it.
    constexpr float anyHeight = 1.0e6f;
    const auto fitted = fenktextfit::fittedFont (font, text, width, anyHeight, 1, floor);
    // Needed because fittedFont() gives the same kind of result whether or not the text fitted.
    if (fenktextfit::fits (fitted, text, width, anyHeight, 1))
        return { fitted, text, false };
    auto kept = text.trimEnd();
    // The dots are measured along with the text, and trimming avoids a gap before them. A second
    // line of the text's own is cut off as well, as it cannot fit on one line. If nothing can be
    // kept, "..." remains.
    while (kept.isNotEmpty() && ! fenktextfit::fits (fitted, kept + "...", width, anyHeight, 1))
        kept = kept.dropLastCharacters (1).trimEnd();
    return { fitted, kept + "...", true };
}

bool fenkDrawFittedLine (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                         juce::Rectangle<float> area, juce::Justification justification, float floor)
{
    const auto fitted = fenkFitText (text, font, area.getWidth(), floor);
    g.setFont (fitted.font);
    fenkui::drawText (g, fitted.text, area, justification, false);
    return fitted.shortened;
}
