// The SEQUENCE window's status line, cell value texts and typed values
// (in percent, or in the units of the followed TARGET grid).

#include "ui/editors/FenkSequenceEditor.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkIconButtons.h"

#include <cmath>
#include <cstdlib>

namespace
{
// A decimal number that uses up the whole text, finite.
std::optional<double> parseWholeNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The string must stay in a named variable, because end points into its buffer after the call.
    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    const double v = std::strtod (utf8.c_str(), &end);
    // Rejects text without a number, text with leftovers such as "50x", and numbers too large for
    // a double such as "1e999", which come back as infinity.
    if (end == utf8.c_str() || *end != '\0' || ! std::isfinite (v))
        return std::nullopt;
    // strtod also reads hexadecimal, "inf" and "nan": only plain decimals count.
    for (const char ch : utf8)
        if (! (juce::CharacterFunctions::isDigit (ch) || ch == '.' || ch == '-' || ch == '+' || ch == 'e'
               || ch == 'E'))
            return std::nullopt;
    return v;
}
} // namespace

juce::String FenkSequenceEditor::formatPercent (float value)
{
    // The sign is chosen after rounding, so 0.004 gives "0%" and not "+0%", while 0.256 gives
    // "+26%".
    const int n = (int) std::lround (value * 100.0f);
    return (n > 0 ? "+" : "") + juce::String (n) + "%";
}

// Explains why a followed target shows no rows. Callers ask only when targetRowsShown() is false,
// and an index outside targetGrids falls through to the general text at the end.
juce::String FenkSequenceEditor::targetMessage() const
{
    if (targetGrids.empty())
        return "TARGET: ROUTE THIS SLOT TO ANY MOD TARGET TO FOLLOW IT";
    if (selectedTarget >= 0 && selectedTarget < (int) targetGrids.size())
    {
        const auto& grid = targetGrids[(size_t) selectedTarget];
        // A valueCount above zero means that values exist but none can be reached; zero means
        // there is nothing to list yet.
        if (grid.kind == fenkseq::GridKind::PlaySlot)
            return grid.valueCount > 0 ? "NO TARGET ROWS REACHABLE AT THIS DEPTH" : "NO PLAY SLOTS HOLD PATTERNS YET";
        if (grid.kind == fenkseq::GridKind::None && grid.note.isNotEmpty())
            return grid.note;
    }
    return "NO TARGET ROWS REACHABLE AT THIS DEPTH";
}

juce::String FenkSequenceEditor::defaultStatusText() const
{
    // Missing target rows come before a selection, so the selection hint does not hide the reason
    // for the empty grid.
    if (valueGrid == valueGridTarget && ! targetRowsShown())
        return targetMessage();
    if (hasSelection())
        return "SELECTED CELLS " + juce::String (juce::jmin (selectionStart, selectionEnd) + 1) + "-"
               + juce::String (juce::jmax (selectionStart, selectionEnd) + 1)
               + "  |  TOOLS ACT ON THE SELECTION  |  ESC OR CLICK = DESELECT  |  CTRL+C / CTRL+V = COPY / PASTE";
    return "DRAG TO DRAW  |  ALT = FREE  |  RIGHT-DRAG OR PROB LANE = PROBABILITY  |  DOUBLE-CLICK = TYPE A VALUE  "
           "|  SHIFT-DRAG = SELECT";
}

juce::String FenkSequenceEditor::cellValueText (int cell) const
{
    const float v = model.values[(size_t) juce::jlimit (0, 63, cell)];
    if (targetRowsShown() && targetGrids[(size_t) selectedTarget].formatValue)
        return targetGrids[(size_t) selectedTarget].formatValue (v);
    return formatPercent (v);
}

void FenkSequenceEditor::updateHoverStatus (juce::Point<int> position)
{
    hoveringCell = false;
    // Both edges count as inside, so columnAt() has to give a valid column even at the far right;
    // i indexes the step arrays directly.
    const bool inPlot = position.x >= leftMargin && position.x <= leftMargin + plotWidth() && position.y >= plotTop
                        && position.y <= plotTop + plotHeight();
    if (inPlot)
    {
        const int i = columnAt ((float) position.x);
        hoveringCell = true;
        juce::String s = "CELL " + juce::String (i + 1) + "   " + formatPercent (model.values[(size_t) i]);
        if (targetRowsShown())
            s << "   =  " << cellValueText (i);
        // The bar is counted from 1: with 0.25 beats per cell and 4 beats per bar, cell index 15
        // is in bar 1 and 16 in bar 2. The small addition keeps a rounding error from pushing a
        // bar's first cell into the bar before.
        if (syncBeats > 0.0)
            s << "   BAR " << ((int) std::floor ((double) i * syncBeats / beatsPerBar() + 1.0e-9) + 1);
        s << "   PROB " << (int) std::lround (model.probabilities[(size_t) i] * 100.0f) << "%";
        statusText = s;
    }
    else
    {
        statusText = defaultStatusText();
    }
    repaint (0, getHeight() - juce::jmin (getHeight(), 24), getWidth(), juce::jmin (getHeight(), 24));
}

//==============================================================================
// Typed values.

std::optional<float> FenkSequenceEditor::parsePercentText (const juce::String& text)
{
    // Blanks and percent signs may stand anywhere, so "+ 50 %" gives 0.5. Numbers out of range are
    // clamped, not refused: "250" gives 1.
    const auto rest = text.removeCharacters (" \t%");
    const auto number = parseWholeNumber (rest);
    if (! number || rest.containsAnyOf (" \t"))
        return std::nullopt;
    return juce::jlimit (-1.0f, 1.0f, (float) (*number / 100.0));
}

juce::String FenkSequenceEditor::normaliseLabelText (const juce::String& text)
{
    // Both sides of a label comparison go through this, so "c# 3" matches "C#3".
    return text.removeCharacters (" \t\r\n").toUpperCase();
}

std::optional<std::pair<float, juce::String>> FenkSequenceEditor::parseTargetValue (const fenkseq::TargetGrid& grid,
                                                                                    const juce::String& text)
{
    using fenkseq::GridKind;
    const auto typed = normaliseLabelText (text);
    if (typed.isEmpty())
        return std::nullopt;
    // Labels are tried before numbers, so a row whose label is itself a number is found by that
    // label and not by its id. If two rows share a label, the first one wins.
    for (const auto& row : grid.rows)
        if (normaliseLabelText (row.label) == typed
            || (row.fullLabel.isNotEmpty() && normaliseLabelText (row.fullLabel) == typed))
            return std::make_pair (row.value, juce::String());

    if (grid.kind == GridKind::Continuous)
    {
        // The grid's own parser gets the text as typed, not the normalised form, and may hand back
        // a note that commitTypedValue flashes.
        if (! grid.parseText)
            return std::nullopt;
        float value = 0.0f;
        juce::String note;
        if (! grid.parseText (text, value, &note) || ! std::isfinite (value))
            return std::nullopt;
        return std::make_pair (juce::jlimit (-1.0f, 1.0f, value), note);
    }

    const auto number = parseWholeNumber (typed);
    if (! number)
        return std::nullopt;
    // Clamped before rounding, so a huge number cannot overflow the integer conversion.
    const auto n = (long long) std::llround (juce::jlimit (-1.0e9, 1.0e9, *number));
    for (const auto& row : grid.rows)
    {
        bool fits = false;
        // Play slots and engine modes are typed from 1, so "1" finds the row with id 0, while
        // choices and semitones are typed as the id itself. For on/off any number that does not
        // round to 0 means on. A number that fits no row is refused, not moved to the nearest.
        switch (grid.kind)
        {
            case GridKind::PlaySlot:
            case GridKind::EngineMode: fits = n == (long long) row.id + 1; break;
            case GridKind::Choice:
            case GridKind::Semitone: fits = n == (long long) row.id; break;
            case GridKind::OnOff: fits = row.id == (n != 0 ? 1 : 0); break;
            case GridKind::None:
            case GridKind::Continuous:
            default: return std::nullopt;
        }
        if (fits)
            return std::make_pair (row.value, juce::String());
    }
    return std::nullopt;
}

void FenkSequenceEditor::placeValueEditor()
{
    const int w = getWidth(), h = getHeight();
    const int cw = (int) std::lround (cellWidth());
    // The box is at least 64 pixels wide and centred on its column: a 20 pixel cell gives a box
    // starting 22 pixels left of the cell.
    const int lw = juce::jmax (cw + 28, 64);
    const int cell = juce::jlimit (0, 63, typedCell);
    int x = (int) std::lround (cellWidth() * (float) cell + (float) leftMargin) + cw / 2 - lw / 2;
    // The inner jmax keeps the upper limit from going below 0 when the window is narrower than the
    // box.
    x = juce::jlimit (0, juce::jmax (w - lw, 0), x);
    const int vy = (int) std::lround (valueToY (model.values[(size_t) cell]));
    // Centres the 22 pixel box on the value's height, within fixed limits: a value at y = 90 is
    // moved to 104, so the box starts at 93.
    int y = (vy <= 103 ? 104 : juce::jmin (vy, plotHeight() + 76)) - 11;
    y = juce::jlimit (0, juce::jmax (h - 22, 0), y);
    valueEditor.setBounds (x, y, juce::jmin (w, lw), juce::jmin (h, 22));
}

void FenkSequenceEditor::showValueEditor (int cell)
{
    // Must be set first, since placeValueEditor reads typedCell.
    typedCell = juce::jlimit (0, 63, cell);
    placeValueEditor();
    // The starting text is in the units commitTypedValue will parse: target text when rows are
    // shown, else a bare percent number, so 0.25 appears as "25".
    const auto text = targetRowsShown() ? cellValueText (typedCell)
                                        : juce::String ((int) std::lround (model.values[(size_t) typedCell] * 100.0f));
    valueEditor.setText (text, juce::dontSendNotification);
    valueEditor.setVisible (true);
    valueEditor.showEditor();
}

// Returns false with nothing changed when there is no slot, the cell is out of range or the text
// cannot be read.
bool FenkSequenceEditor::commitTypedValue (int cell, const juce::String& text)
{
    if (processor == nullptr || slot < 0 || cell < 0 || cell > 63)
        return false;
    std::optional<float> value;
    juce::String message;
    if (targetRowsShown())
    {
        if (const auto parsed = parseTargetValue (targetGrids[(size_t) selectedTarget], text))
        {
            value = parsed->first;
            message = parsed->second;
        }
    }
    else
    {
        value = parsePercentText (text);
    }
    if (! value || ! std::isfinite (*value))
        return false;
    if (message.isNotEmpty())
    {
        flashText = message;
        flashTicks = 100;
    }
    // Opened before the write so that the new value gets an undo step of its own.
    openTransaction ("Step");
    processor->setStepValue (slot, cell, *value);
    refresh (true);
    return true;
}
