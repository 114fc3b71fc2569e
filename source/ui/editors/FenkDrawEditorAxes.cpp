/*
 * Works out what the editor shows around its curve: grid line positions, time-axis labels and
 * their unit, the loop handle under the mouse and the hover text. The functions compute from the
 * current layout, mode and timing settings and return plain positions and strings, so plotBounds
 * and the strips must be laid out first. Only updateHover() changes the editor: it stores the
 * mouse position as curve values and asks for a repaint, and readoutText() later turns those
 * stored values into text. The choice between bars, beats, seconds and source percent is made
 * separately for lines, labels and unit, so a changed condition has to change in each of them.
 */
#include "ui/editors/FenkDrawEditor.h"

#include <cmath>

// The grid behind the curve, the time-axis labels of MSEG and the REMAP TIME
// view, the MSEG loop handles and the hover readout.

namespace
{
// One decimal; a whole number (within 1e-6) without decimals.
juce::String formatBeatCount (double value)
{
    // The whole-number test runs on the rounded value, so 3.98 prints as "4" and not "4.0", while
    // 2.667 prints as "2.7".
    const double rounded = std::round (value * 10.0) / 10.0;
    if (std::abs (rounded - std::round (rounded)) < 1.0e-6)
        return juce::String ((juce::int64) std::llround (rounded));
    return juce::String (rounded, 1);
}

juce::String percent (float v)
{
    return juce::String (juce::roundToInt (juce::jlimit (0.0f, 1.0f, v) * 100.0f)) + "%";
}

juce::String signedDecimal (float v, int decimals)
{
    // juce::String writes the minus itself, so only the plus is added; zero shows as "+0.0".
    return (v >= 0.0f ? "+" : "") + juce::String (v, decimals);
}

juce::String frequencyText (float hz)
{
    if (hz >= 1000.0f)
        return juce::String (hz / 1000.0f, 2) + " kHz";
    return juce::String (juce::roundToInt (hz)) + " Hz";
}
} // namespace

double FenkDrawEditor::timeCycleBars() const noexcept
{
    // Length of one cycle in bars of four beats: 3/4 gives 0.75, which the labels multiply by 4 to
    // get 3 beats. Both parts are held at 1 or more, so a zero denominator cannot divide.
    return (double) std::max (timeCfg.syncNum, 1) / (double) std::max (timeCfg.syncDen, 1);
}

bool FenkDrawEditor::usesBarGrid() const
{
    if (getMode() != Mode::remap || ! timeView || isTimeSourceLive())
        return false;
    // The margin above 8 keeps a cycle of exactly 8 bars on the division grid despite rounding;
    // bar lines start with longer cycles.
    return timeCfg.syncOn != 0 && timeCycleBars() > 8.000000001;
}

// Smallest power of two of bars that spans at least 40 pixels. With 640 usable pixels and 64 bars,
// a bar is 10 pixels wide, so the step is 4. When even 32 bars are too narrow the result is 64,
// whatever its width.
int FenkDrawEditor::barLineStep() const noexcept
{
    const double perBar = (double) plotXFactor() / std::max (timeCycleBars(), 1.0);
    for (int step = 1; step <= 32; step *= 2)
        if ((double) step * perBar >= 40.0)
            return step;
    return 64;
}

// The same 40 pixel rule for division labels: 16 cells over 320 pixels are 20 pixels each, so
// every second one is labelled.
int FenkDrawEditor::timeLabelStep (int cells) const noexcept
{
    const double perCell = (double) plotXFactor() / (double) std::max (cells, 1);
    if (perCell >= 40.0)
        return 1;
    for (int step = 2; step <= 1024; step *= 2)
        if ((double) step * perCell >= 40.0)
            return step;
    return 1024;
}

// Never 0, even with the grid off, so cell-based sizes such as the snapped brush width still have
// a unit.
int FenkDrawEditor::gridCells() const noexcept
{
    return gridDivisions <= 0 ? 16 : effectiveGridDivisions();
}

FenkDrawEditor::GridLines FenkDrawEditor::gridLines() const
{
    GridLines lines;
    if (gridDivisions <= 0 || getMode() == Mode::eq || (getMode() == Mode::drawWave && tool == toolHarmonics))
        return lines;
    const int w = plotBounds.getWidth(), h = plotBounds.getHeight();
    if (usesBarGrid())
    {
        lines.barLines = true;
        const double bars = timeCycleBars();
        const double perBar = (double) plotXFactor() / std::max (bars, 1.0);
        const int step = barLineStep();
        for (int bar = 1; (double) bar < bars - 1.0e-9; ++bar)
        {
            // Lines on the label step are stronger; the ones between are dropped once bars are
            // closer than 5 pixels.
            const bool major = bar % step == 0;
            if (! major && perBar < 5.0)
                continue;
            lines.verticalX.push_back ((int) normToX ((float) ((double) bar / bars)));
            lines.verticalAlpha.push_back (major ? 0.22f : 0.09f);
        }
    }
    else
    {
        const int count = effectiveGridDivisions();
        for (int i = 1; i < count; ++i)
        {
            lines.verticalX.push_back (plotBounds.getX() + (int) ((float) i / (float) count * (float) (w - 1)));
            lines.verticalAlpha.push_back (splitGrid && (i % 2) == 1 ? 0.10f : 0.14f);
        }
    }
    // Half as many rows as divisions, but at least 2: a grid of 8 gives 4 rows and 3 lines, a grid
    // of 4 gives a single middle line.
    const int rows = gridDivisions / 2 < 3 ? 2 : gridDivisions / 2;
    for (int i = 1; i < rows; ++i)
        lines.horizontalY.push_back (plotBounds.getY() + (int) ((float) i / (float) rows * (float) (h - 1)));
    return lines;
}

std::vector<FenkDrawEditor::AxisLabel> FenkDrawEditor::timeLabels() const
{
    std::vector<AxisLabel> labels;
    if (timeLabelStrip.getWidth() <= 0 || timeLabelStrip.getHeight() <= 0)
        return labels;
    // Labels the plain divisions, not the effective count, and includes both ends when the step
    // divides the count evenly. With the grid off it adds nothing.
    auto gridLabels = [&] (auto textAt) {
        if (gridDivisions <= 0)
            return;
        const int step = timeLabelStep (gridDivisions);
        for (int k = 0; k <= gridDivisions; k += step)
        {
            const double p = (double) k / gridDivisions;
            labels.push_back ({ normToX ((float) p), textAt (p) });
        }
    };
    if (msegMode)
    {
        // A sync of 1/4 lasts 1 beat, so the label halfway along reads "0.5".
        const double beatsPerCycle = (double) msegClock.syncNum * 4.0 / (double) std::max (msegClock.syncDen, 1);
        gridLabels ([&] (double p) {
            return msegClock.syncOn ? formatBeatCount (beatsPerCycle * p) : juce::String (msegClock.cycleSeconds * p, 2);
        });
        return labels;
    }
    if (getMode() != Mode::remap || ! timeView)
        return labels;
    const double bars = timeCycleBars();
    if (isTimeSourceLive())
    {
        gridLabels ([] (double p) { return juce::String (juce::roundToInt (p * 100.0)); });
    }
    else if (timeCfg.syncOn != 0 && bars > 8.000000001)
    {
        // Follows the rule of barLineStep(), so the labels sit on the stronger bar lines. Unlike
        // the other labels, these do not depend on gridDivisions and stay when the grid is off.
        int step = 64;
        for (int v = 1; v <= 32; v *= 2)
            if ((double) v * plotXFactor() / std::max (bars, 1.0) >= 40.0)
            {
                step = v;
                break;
            }
        // Bars count from 1, so the left edge reads "1" and, with a step of 1, a 16 bar cycle ends
        // with "17" on the right edge.
        for (int k = 0; (double) k <= bars + 1.0e-9; k += step)
            labels.push_back ({ normToX ((float) (k / bars)), juce::String (k + 1) });
    }
    else
    {
        gridLabels ([&] (double p) {
            return timeCfg.syncOn != 0 ? formatBeatCount (bars * 4.0 * p) : juce::String ((double) timeCfg.rate * p, 2);
        });
    }
    return labels;
}

// Tests its cases in the same order as timeLabels(), so that the unit matches the numbers: a live
// source comes before sync.
juce::String FenkDrawEditor::timeUnitText() const
{
    if (msegMode)
        return msegClock.syncOn ? "BEATS" : "SEC";
    if (isTimeSourceLive())
        return "SOURCE %";
    if (timeCfg.syncOn != 0 && timeCycleBars() > 8.000000001)
        return "BARS";
    return timeCfg.syncOn != 0 ? "BEATS" : "SEC";
}

// Returns 0 for the start handle, 1 for the end and -1 for none, which is one less than the values
// msegLoopDrag uses.
int FenkDrawEditor::hitLoopMarker (juce::Point<float> p) const
{
    if (! msegMode || loopMarkerStrip.getWidth() <= 0 || loopMarkerStrip.getHeight() <= 0)
        return -1;
    if (p.y < (float) loopMarkerStrip.getY() - 2.0f || p.y > (float) loopMarkerStrip.getBottom() + 2.0f)
        return -1;
    // The start is tested first, so it wins where the two 7 pixel zones overlap.
    if (std::abs (p.x - normToX (msegLoopStart)) <= 7.0f)
        return 0;
    if (std::abs (p.x - normToX (msegLoopEnd)) <= 7.0f)
        return 1;
    return -1;
}

// Outside the plot only readoutShown changes and the other hover values keep their last state. The
// repaint is still needed there, to take the old readout off the screen.
void FenkDrawEditor::updateHover (juce::Point<float> p)
{
    const auto plot = plotBounds.toFloat();
    readoutShown = plot.contains (p);
    if (readoutShown)
    {
        // Divides by the width less one, so the last pixel column reads exactly 1.
        readoutX = juce::jlimit (0.0f, 1.0f, (p.x - plot.getX()) / plotXFactor());
        readoutValue = yToValue (p.y);
        hoverLevel = plot.getHeight() > 0.0f ? juce::jlimit (0.0f, 1.0f, (plot.getBottom() - p.y) / plot.getHeight()) : 0.0f;
        // Bars share the full width instead: 100 pixels into a 640 pixel plot gives index 5, shown
        // as "H6".
        hoverBar = plot.getWidth() > 0.0f
                       ? juce::jlimit (0, numHarmonics - 1, (int) ((p.x - plot.getX()) / plot.getWidth() * (float) numHarmonics))
                       : 0;
        if (getMode() == Mode::eq)
            eqHoverBand = tool != toolNodes ? -1 : hitTestNode (p);
    }
    repaint();
}

juce::String FenkDrawEditor::readoutText() const
{
    const float x = juce::jlimit (0.0f, 1.0f, readoutX);
    const float y = readoutValue;
    const auto mode = getMode();
    juce::String text;
    if (mode == Mode::eq)
    {
        if (shiftDragActive)
            return "SHIFT " + signedDecimal (shiftAmount, 1) + " dB";
        // A dragged band takes precedence over the hovered one, so the readout stays with it when
        // the mouse passes other nodes. The range check below covers an index that outlives its
        // band.
        const int band = tool != toolNodes ? -1 : (dragKind == 1 && dragIndex >= 0 ? dragIndex : eqHoverBand);
        if (band >= 0 && band < (int) nodes.size())
        {
            const int type = band < (int) eqBandTypes.size() ? eqBandTypes[(size_t) band] : 0;
            const float q = band < (int) eqBandQs.size() ? eqBandQs[(size_t) band] : 1.0f;
            text = fenkpost::eqBandTypeName (type) + "  " + frequencyText (eqFrequencyAt (nodes[(size_t) band].x)) + "  "
                 + signedDecimal (nodes[(size_t) band].y, 1) + " dB" + "  Q " + juce::String (q, 2);
        }
        else
        {
            text = frequencyText (eqFrequencyAt (x)) + "   " + signedDecimal (y, 1) + " dB";
        }
    }
    else if (mode == Mode::drawWave && tool == toolHarmonics)
        text = "H" + juce::String (hoverBar + 1) + "   " + juce::String (hoverLevel, 2);
    else if (mode == Mode::remap && timeView)
    {
        if (isTimeSourceLive())
            text = "SRC " + percent (x) + "   " + percent (y);
        else
        {
            const juce::String time = timeCfg.syncOn != 0 ? juce::String (x * timeCycleBars() * 4.0, 2) + " beats"
                                                          : juce::String ((double) x * timeCfg.rate, 2) + " s";
            text = "T " + time + "   " + percent (y);
        }
    }
    else if (mode == Mode::response)
    {
        const float v = juce::jlimit (0.0f, 1.0f, y);
        text = "TURN " + percent (x) + "   " + (getValueText ? getValueText (v) : juce::String (v, 2));
    }
    else if (mode == Mode::remap || mode == Mode::mseg)
        text = "X " + juce::String (x, 2) + "   Y " + juce::String (juce::jlimit (valueMinimum(), valueMaximum(), y), 2);
    else
        text = "X " + juce::String (juce::roundToInt (x * 360.0f)) + juce::String (juce::CharPointer_UTF8 ("\xc2\xb0"))
             + "   Y " + juce::String (juce::jlimit (-1.0f, 1.0f, y), 2);

    if (brushWidthDrag)
    {
        juce::String width;
        // The x axis is logarithmic, so a width is a ratio: the full width counts as log2(1000),
        // about 9.97 octaves, and 0.1 reads "1.00 oct".
        if (mode == Mode::eq)
            width = juce::String (brushWidth * std::log2 (1000.0f), 2) + " oct";
        else if (brushWidthSnapped)
            width = juce::String (juce::roundToInt ((float) gridCells() * brushWidth)) + "/" + juce::String (gridCells()) + " GRID";
        else
            width = juce::String (juce::roundToInt (brushWidth * 100.0f)) + "%";
        // Replaces the position text while the width is dragged; an active brush only puts its
        // blend and shape in front of it. The EQ shift text has already returned above and gets
        // neither.
        return "BRUSH WIDTH " + width;
    }
    if (brushActive)
    {
        const juce::String blend = brushBlend == 1 ? "ADD " : (brushBlend == 2 ? "MULTIPLY " : "");
        return "BRUSH " + blend + brushShapeName (brushShape) + "  " + text;
    }
    return text;
}
