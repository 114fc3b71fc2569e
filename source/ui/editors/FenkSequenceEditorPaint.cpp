// Painting of the SEQUENCE window. Paint only reads editor state; the one
// value it writes is lastLabelY, which drops row labels that would overlap.

#include "ui/editors/FenkSequenceEditor.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace
{
juce::Colour withPanelAlpha (juce::Colour c, float a) { return fenkScaleAlpha (c, a); }
} // namespace

// Positions are measured in cells, with numbers counted from 1. In modes 1 and 2 a line falls
// every span / beats cells: with 0.25 beats per cell and 4 beats per bar, mode 1 gives a line
// every 4 cells and mode 2 every 16.
std::vector<FenkSequenceEditor::GridLine> FenkSequenceEditor::buildTimeGridLines (int mode, int cells, double beats,
                                                                                   double perBar)
{
    std::vector<GridLine> lines;
    auto stepLines = [&]
    {
        // The loop runs to i == cells so that the right edge gets its closing line too. Every
        // fourth line is flagged as a bar, which only makes it brighter here.
        for (int i = 0; i <= cells; ++i)
            lines.push_back ({ (double) i, i + 1, i % 4 == 0 });
    };
    // A beat length near zero has to leave here, because it is the divisor for s below.
    if (mode == 0 || beats <= 1.0e-6)
    {
        stepLines();
        return lines;
    }
    const double span = mode == 1 ? 1.0 : perBar;
    const double s = span / beats;
    // More than four lines per cell would be a smear, so plain step lines are used: one beat per
    // line with 8 beats per cell gives s = 0.125. A perBar of zero in mode 2 also ends here, which
    // matters because s = 0 would keep the loop below running for ever.
    if (s < 0.25)
    {
        stepLines();
        return lines;
    }
    // Each position is multiplied out from j, not summed up, so rounding errors do not grow along
    // the row. The small tolerance keeps the last line when j * s lands a hair above cells.
    for (int j = 0; (double) j * s <= (double) cells + 1.0e-9; ++j)
    {
        bool bar = mode == 2;
        if (mode == 1 && perBar > 0.0)
        {
            // Rounding can leave the remainder just above 0 or just below perBar, and both mean a
            // bar start. With 3.5 beats per bar, beat 7 is a bar start, while beats 3 and 4 leave
            // 3.0 and 0.5 and are not.
            const double r = std::fmod ((double) j * span, perBar);
            bar = r < 1.0e-6 || r > perBar - 1.0e-6;
        }
        lines.push_back ({ (double) j * s, j + 1, bar });
    }
    return lines;
}

// Draws one horizontal line at value v, with 1 and -1 lying 3 pixels inside the plot's top and
// bottom. The caller sets the font and resets lastLabelY before the first row.
void FenkSequenceEditor::paintValueRow (juce::Graphics& g, float v, const juce::String& label, bool major, float a)
{
    const float c = (float) plotHeight() * 0.5f + (float) plotTop;
    const float y = c - ((float) plotHeight() * 0.5f - 3.0f) * v;
    g.setColour (juce::Colour (major ? 0xFF4C4C4Cu : 0xFF333333u).withAlpha (a));
    g.fillRect ((float) leftMargin, std::round (y), (float) plotWidth(), 1.0f);
    // The line is drawn in any case; only the label can be dropped. Distance is taken from the
    // last label really drawn, so rows 6 pixels apart show every second label. A lastLabelY below
    // -1000 means that none has been drawn yet.
    if (label.isNotEmpty() && (lastLabelY < -1000.0f || std::abs (y - lastLabelY) >= 11.0f))
    {
        g.setColour (withPanelAlpha (fenkpalette::dimText, a));
        fenkui::drawText (g, label, juce::Rectangle<float> (2.0f, y - 7.0f, (float) (leftMargin - 6), 14.0f),
                    juce::Justification::centredRight, false);
        lastLabelY = y;
    }
}

void FenkSequenceEditor::paintTimeGrid (juce::Graphics& g, float a)
{
    // Beat and bar lines need a known cell length in beats, so without one the grid falls back to
    // steps.
    const int mode = syncBeats > 0.0 ? juce::jlimit (0, 2, timeGrid) : 0;
    const int cells = displayedCells();
    const float cw = cellWidth(), x0 = (float) leftMargin;
    const int rh = rulerHeight();
    const double perBar = beatsPerBar();
    // Kept at 1 or more because it is the divisor of the beat numbering below.
    const int beatsInBar = juce::jmax ((int) std::lround (perBar), 1);
    g.setFont (fenkUiFontFor (this, 10.0f));
    for (const auto& line : buildTimeGridLines (mode, cells, syncBeats, perBar))
    {
        const float x = (float) line.position * cw + x0;
        if (x > x0 + (float) plotWidth() + 0.5f)
            continue;
        g.setColour (juce::Colour (line.bar ? 0xFF6E6E6Eu : 0xFF3C3C3Cu).withAlpha (a));
        g.fillRect (std::round (x), (float) plotTop, 1.0f, (float) plotHeight());
        // The closing line has no cell to its right, so it is drawn without a number.
        if (line.position >= (double) cells - 1.0e-9)
            continue;
        // In step mode, cells narrower than 18 pixels have no room for every number, so only 1, 5,
        // 9 and so on are written.
        if (mode == 0 && cw < 18.0f && (line.number - 1) % 4 != 0)
            continue;
        juce::String label (line.number);
        // Beat mode mixes two counts: bar lines show the bar, other lines the beat inside it. With
        // 0.25 beats per cell and 4 beats per bar, the line at cell 16 gives 16 * 0.25 / 4 + 1 =
        // bar 2, and line number 6 gives (6 - 1) % 4 + 1 = beat 2.
        if (mode == 1)
            label = line.bar ? juce::String ((int) std::lround (line.position * syncBeats / perBar) + 1)
                             : juce::String ((line.number - 1) % beatsInBar + 1);
        const float lw = juce::jmax (14.0f, juce::jmin (40.0f, (mode == 0 ? 1.0f : 4.0f) * cw));
        g.setColour (withPanelAlpha (line.bar ? fenkpalette::text : fenkpalette::dimText, a));
        fenkui::drawText (g, label, juce::Rectangle<float> (x + 2.0f, (float) rulerTop, lw, (float) rh),
                    juce::Justification::centredLeft, false);
    }
    g.setFont (fenkUiFontFor (this, 9.0f));
    g.setColour (fenkpalette::dimText.withMultipliedAlpha (0.8f * a));
    fenkui::drawText (g, mode == 2 ? "BAR" : mode == 1 ? "BEAT" : "STEP",
                juce::Rectangle<int> (0, rulerTop, juce::jmax (leftMargin - 6, 0), rh),
                juce::Justification::centredRight, false);
}

void FenkSequenceEditor::paintCells (juce::Graphics& g, float a)
{
    // Cells keep their own alphas and do not follow the panel's.
    juce::ignoreUnused (a);
    // n is the playing length and cells the number of columns shown. Columns from n onwards are
    // still drawn, but dimmer.
    const int n = juce::jlimit (1, 64, (int) model.steps), cells = displayedCells();
    const float cw = cellWidth(), x0 = (float) leftMargin;
    const float c = (float) plotHeight() * 0.5f + (float) plotTop;
    const auto colour = slotColour();
    // With random values the stored steps are not what plays, so the bars show the generated
    // values of this slot's runtime.
    const bool random = model.direction == ModStepSequence::randomValues && processor != nullptr && slot >= 0;
    // The order of the tests matters: targetGrids is indexed only after targetRowsShown() has said
    // yes.
    const bool texts = targetRowsShown() && cw >= 17.0f && targetGrids[(size_t) selectedTarget].formatValue;
    for (int i = 0; i < cells; ++i)
    {
        const float x = cw * (float) i + x0;
        // Keeps the index inside the 64 stored steps, whatever the number of columns.
        const auto cell = (size_t) juce::jmin (i, 63);
        const float h = random ? processor->modEngine.runtime[(size_t) slot].stepGenerated[cell].load() : model.values[cell].load();
        const float y = c - ((float) plotHeight() * 0.5f - 3.0f) * h;
        const float p = model.probabilities[cell];
        const bool playing = i < n;
        // Probability sets the strength of the fill, but not below 0.2, so a step with probability
        // 0 stays faintly visible at 0.2 * 0.55 = 0.11 alpha.
        g.setColour (colour.withAlpha (juce::jlimit (0.2f, 1.0f, p) * (playing ? 1.0f : 0.55f) * 0.55f));
        // The bar spans from the centre line to the value, so negative values hang below it. The
        // minimum height keeps a value of 0 visible.
        g.fillRect (x + 1.5f, juce::jmin (c, y), juce::jmax (cw - 3.0f, 1.0f), juce::jmax (std::abs (y - c), 1.5f));
        g.setColour (fenkTowardsWhite (colour, 0.71428573f).withAlpha ((playing ? 1.0f : 0.5f) * 0.9f));
        g.fillRect (x + 1.5f, y - 1.0f, juce::jmax (cw - 3.0f, 1.0f), 2.0f);
        if (texts && playing)
        {
            g.setFont (fenkUiFontFor (this, cw >= 26.0f ? 11.0f : 9.0f));
            g.setColour (fenkpalette::text.withAlpha (0.95f));
            fenkui::drawText (g, targetGrids[(size_t) selectedTarget].formatValue (h),
                        juce::Rectangle<float> (x, 91.0f, cw, 14.0f), juce::Justification::centred, false);
        }
    }
}

void FenkSequenceEditor::paint (juce::Graphics& g)
{
    using namespace fenkpalette;
    const int w = getWidth(), h = getHeight();
    const bool skinned = fenkcarapace::paintSkinnedPanel (g, this, getLocalBounds());
    const float a = skinned ? fenkcarapace::panelAlphaFor (this) : 1.0f;
    if (skinned)
    {
        fenkPaintWell (g, juce::Rectangle<float> (0.0f, 0.0f, (float) w, 30.0f));
    }
    else
    {
        g.fillAll (juce::Colour (0xFF1E1E1E));
        g.setColour (juce::Colour (0xFF080808));
        g.fillRect (0, 0, w, 30);
        g.setColour (juce::Colour (0xFF262626));
        g.fillRect (0, 30, w, 1);
    }

    g.setFont (fenkUiFontFor (this, 13.0f));
    g.setColour (withPanelAlpha (text, a));
    fenkui::drawText (g, "SEQUENCE", juce::Rectangle<int> (12, 0, 100, 30), juce::Justification::centredLeft, false);
    if (slot >= 0)
    {
        g.setColour (withPanelAlpha (slotColour(), a));
        fenkui::drawText (g, "MOD " + juce::String (slot + 1), juce::Rectangle<int> (104, 0, 100, 30),
                    juce::Justification::centredLeft, false);
    }

    g.setFont (fenkUiFontFor (this, 10.0f));
    g.setColour (withPanelAlpha (dimText, a));
    for (const auto& [caption, area] : controlCaptions)
        fenkui::drawText (g, caption, area, juce::Justification::centredRight, false);

    // A plot under 20 pixels either way is skipped as a whole, while the header, captions and
    // status line are still painted.
    const int pw = plotWidth(), ph = plotHeight();
    if (pw > 19 && ph > 19)
    {
        const int n = juce::jlimit (1, 64, (int) model.steps), cells = displayedCells();
        const float cw = cellWidth(), x0 = (float) leftMargin;
        const float c = (float) ph * 0.5f + (float) plotTop;
        const float rulerBottom = (float) (rulerTop + rulerHeight());
        const juce::Rectangle<float> plot (x0, (float) plotTop, (float) pw, (float) ph);
        const juce::Rectangle<float> lane (x0, (float) laneTop(), (float) pw, (float) laneHeight());
        auto field = [&] (juce::Rectangle<float> r)
        {
            if (skinned)
                fenkcarapace::drawTintedFrame (g, r, 3.0f, juce::Colour (0xFF08090C), true, 1.0f);
            else
            {
                g.setColour (juce::Colour (0xFF141414));
                g.fillRoundedRectangle (r, 3.0f);
            }
        };

        field (plot);
        // Darkens the columns after the loop end. This comes before the grid so that the lines and
        // numbers stay readable on top.
        if (n < cells)
        {
            g.setColour (juce::Colours::black.withAlpha (0.38f));
            g.fillRect ((float) n * cw + x0, (float) plotTop, (float) (cells - n) * cw, (float) ph);
        }
        paintTimeGrid (g, a);

        g.setColour (juce::Colour (0xFF5A5A5A).withAlpha (a));
        g.fillRect (x0, std::round (c), (float) pw, 1.0f);

        // The time grid leaves its smaller font set and paintValueRow sets none, so the font is
        // chosen again here.
        g.setFont (fenkUiFontFor (this, 10.0f));
        lastLabelY = -10000.0f;
        if (targetRowsShown())
        {
            // Rows ascend by value; the top one is painted first so its label always shows.
            const auto& rows = targetGrids[(size_t) selectedTarget].rows;
            // A row without a label is left out entirely, line included.
            for (auto it = rows.rbegin(); it != rows.rend(); ++it)
                if (it->label.isNotEmpty())
                    paintValueRow (g, it->value, it->label, it->major, a);
        }
        else
        {
            const int divisions = valueGridDivisions (effectiveDivisionGrid() - 1);
            // With no divisions only the three percent labels are written, without lines. They
            // bypass paintValueRow, so the overlap check does not touch them.
            if (divisions == 0)
            {
                g.setColour (dimText.withMultipliedAlpha (0.7f * a));
                for (const float v : { 1.0f, 0.0f, -1.0f })
                    fenkui::drawText (g, formatPercent (v),
                                juce::Rectangle<float> (2.0f, valueToY (v) - 7.0f, (float) (leftMargin - 6), 14.0f),
                                juce::Justification::centredRight, false);
            }
            else
            {
                const auto rows = equalDivisionRows (divisions);
                for (int i = (int) rows.size() - 1; i >= 0; --i)
                    paintValueRow (g, rows[(size_t) i], formatPercent (rows[(size_t) i]), i % 2 == 0, a);
            }
        }
        // A target grid without rows gets the percent grid above plus the reason across the plot.
        // The cells are painted afterwards and may cover the text.
        if (valueGrid == valueGridTarget && ! targetRowsShown())
        {
            g.setFont (fenkUiFontFor (this, 11.0f));
            g.setColour (withPanelAlpha (accentA, a));
            fenkui::drawText (g, targetMessage(), juce::Rectangle<float> (x0, 96.0f, (float) pw, 22.0f),
                        juce::Justification::centred, false);
        }

        paintCells (g, a);

        if (hasSelection())
        {
            // The two ends may be stored in either order and both belong to the selection: start 5
            // and end 2 mark cells 2 to 5, four columns wide.
            const int lo = juce::jmin (selectionStart, selectionEnd), hi = juce::jmax (selectionStart, selectionEnd);
            const float sx = (float) lo * cw + x0, sw = (float) (hi - lo + 1) * cw;
            g.setColour (accentA.withAlpha (0.065f));
            g.fillRect (sx, (float) plotTop, sw, (float) ph);
            g.fillRect (sx, lane.getY(), sw, lane.getHeight());
            g.setColour (accentA.withAlpha (0.45f));
            g.fillRect (std::round (sx), (float) plotTop, 1.0f, (float) ph);
            g.fillRect (std::round (sx + sw), (float) plotTop, 1.0f, (float) ph);
            g.fillRect (sx, rulerBottom - 3.0f, sw, 3.0f);
        }

        if (playIndex >= 0 && playIndex < cells)
        {
            const auto cell = cellBounds (playIndex);
            g.setColour (juce::Colours::white.withAlpha (0.1f));
            g.fillRect (cell);
            g.setColour (juce::Colours::white.withAlpha (0.85f));
            g.fillRect (cell.getX(), (float) plotTop, cw, 2.0f);
            g.fillRect (cell.getX(), rulerBottom - 3.0f, cw, 3.0f);
        }

        const float ex = (float) n * cw + x0;
        // The cast picks the overload that takes alpha as 0 to 255; a plain 230 would be ambiguous
        // between it and the float one.
        g.setColour (accentA.withAlpha ((juce::uint8) 230));
        g.fillRect (std::round (ex), (float) plotTop, 1.0f, (float) ph);
        juce::Path triangle;
        // The flag hangs left of the end line: right of it the ruler numbers
        // the step after the loop ("9" after 8 steps), which it would cover.
        triangle.addTriangle (ex - 8.0f, 70.0f, ex, 70.0f, ex, rulerBottom - 1.0f);
        g.fillPath (triangle);

        field (lane);
        g.setFont (fenkUiFontFor (this, 9.0f));
        g.setColour (withPanelAlpha (dimText, a));
        fenkui::drawText (g, "PROB", juce::Rectangle<float> (0.0f, lane.getY(), (float) (leftMargin - 6), lane.getHeight()),
                    juce::Justification::centredRight, false);
        const auto colour = slotColour();
        for (int i = 0; i < cells; ++i)
        {
            // Bars grow up from 2 pixels above the lane's bottom, and a full probability stops 2
            // pixels below its top. The minimum of 1 pixel below keeps a probability of 0 visible.
            const float bh = (lane.getHeight() - 4.0f) * model.probabilities[(size_t) i];
            g.setColour (colour.withAlpha (i < n ? 0.75f : 0.35f));
            g.fillRect ((float) i * cw + x0 + 1.5f, lane.getBottom() - 2.0f - bh, juce::jmax (cw - 3.0f, 1.0f),
                        juce::jmax (bh, 1.0f));
        }
    }

    // The status strip takes the bottom 24 pixels, the same area that updateHoverStatus repaints.
    // A window lower than that gives it the whole height.
    g.setFont (fenkUiFontFor (this, 11.0f));
    g.setColour (withPanelAlpha (dimText, a));
    fenkui::drawText (g, statusText,
                juce::Rectangle<int> (10, h - juce::jmin (h, 24), juce::jmax (w - 20, 0), juce::jmin (h, 24)),
                juce::Justification::centredLeft, true);
}
