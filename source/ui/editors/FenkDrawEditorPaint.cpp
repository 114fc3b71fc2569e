/*
 * Turns the editor's current state into pixels: paint() lays down the panel and plot, strokes the
 * sampled curve, then hands over to helpers for labels, nodes and the time overlays. The curve
 * comes from samples, which must be rendered before a repaint, while the node layer reads nodes
 * and segmentTypes directly, so the two agree only when the samples are up to date. Everything
 * inside the plot is placed through normToX and valueToY. Later layers cover earlier ones, so the
 * order of calls decides what stays visible. Colour and font are carried in the Graphics object
 * from one step to the next.
 */
#include "ui/editors/FenkDrawEditor.h"

#include "ui/foundation/FenkAxisText.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkPaintWatch.h"

// The canvas, painted in layers: panel and title, plot background and grid,
// frame, the curve, the REMAP live input, the axis labels on their boxes,
// the tool layer (harmonic bars or bend handles, nodes and lasso), the MSEG
// and TIME overlays, and the hover readout. The curve is one sample per plot column,
// drawn as one path rebuilt on every paint.

namespace
{
// Sets the alpha outright instead of multiplying it, so any alpha already in c is lost. A fraction
// of 0.4 becomes 102 of 255.
juce::Colour atAlpha (juce::Colour c, float a)
{
    // Clamped before the cast, since a value past 255 would wrap round in a uint8 and turn an
    // opaque colour nearly clear.
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (255.0f * a)));
}

// The ground colour shared by the unskinned plot, the label boxes and the outline round each node
// dot.
const juce::Colour nearBlack (0xFF080808);

// A label inside the plot sits on a box of the plot's ground, so the curve
// or a grid line passing under it does not run through its glyphs. The box
// is the text's width (in the graphics' current font) placed as the text
// will be in `area`, 2 px wider each side.
void backLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification justification)
{
    // Text wider than its area is cut to the area's width here, so the box does not spread past
    // the space given to the label.
    const auto ink = juce::jmin ((float) area.getWidth(), g.getCurrentFont().getStringWidthFloat (text));
    const auto box = justification.appliedToRectangle (juce::Rectangle<float> (ink, (float) area.getHeight()), area.toFloat());
    // The saved state puts the caller's colour back on return. Callers set the text colour once,
    // call this, then draw the text, which would otherwise come out in the box colour.
    juce::Graphics::ScopedSaveState saved (g);
    g.setColour (nearBlack.withAlpha ((juce::uint8) 0xD9));
    g.fillRoundedRectangle (box.expanded (2.0f, 0.0f), 2.0f);
}
} // namespace

void FenkDrawEditor::paint (juce::Graphics& g)
{
    // Backdrop.
    const bool skinned = fenkcarapace::paintSkinnedPanel (g, this, getLocalBounds());
    // Without a skin the factor is 1, so the alphas multiplied by it below keep their plain
    // values.
    const float panelAlpha = skinned ? fenkcarapace::panelAlphaFor (this) : 1.0f;
    if (! skinned)
    {
        g.fillAll (atAlpha (nearBlack, 0.9f));
        g.setColour (juce::Colour (0xFF141414));
        g.fillRoundedRectangle (contentBounds.toFloat(), 6.0f);
    }
    g.setColour (atAlpha (accentColour, panelAlpha * 0.35f));
    g.drawRoundedRectangle (contentBounds.toFloat().reduced (0.5f), 6.0f, 1.0f);

    // Title.
    g.setColour (fenkScaleAlpha (fenkpalette::text, panelAlpha));
    g.setFont (fenkUiFontFor (this, 16.0f).boldened());
    fenkui::drawText (g, title, titleBounds, juce::Justification::centredLeft, true);

    // With no plot there is nothing more to draw. Every later step can count on a plot with a
    // width and a height.
    if (plotBounds.isEmpty())
        return;

    // Plot background.
    if (! (skinned && fenkcarapace::paintSkinnedFrame (g, this, plotBounds, 0.0f, juce::Colour (0xFF08090C), true, 1.0f)))
    {
        // Reached without a skin, and also when the skin painted the panel but paintSkinnedFrame
        // returned false, so the plot has a ground in both cases.
        g.setColour (nearBlack);
        g.fillRect (plotBounds);
    }

    // Grid.
    const auto dim = fenkpalette::dimText;
    if (getMode() == Mode::drawWave && tool == toolHarmonics)
    {
        // The plot is split into numHarmonics equal columns, the same division paintNodeLayer uses
        // for the bars, so shading and bars line up. Starting at 1 and stepping by 2 tints every
        // second column.
        const float w = (float) plotBounds.getWidth() / (float) numHarmonics;
        g.setColour (atAlpha (juce::Colours::white, 0.05f));
        for (int i = 1; i < numHarmonics; i += 2)
            g.fillRect (juce::Rectangle<float> ((float) plotBounds.getX() + (float) i * w, (float) plotBounds.getY(), w,
                                                (float) plotBounds.getHeight()));
    }
    else if (getMode() == Mode::eq)
    {
        paintEqGrid (g, panelAlpha);
        paintEqSpectra (g);
    }
    else
    {
        // verticalX and verticalAlpha are parallel: entry i of one belongs to entry i of the
        // other, and the loop takes its length from verticalX alone.
        const auto lines = gridLines();
        for (size_t i = 0; i < lines.verticalX.size(); ++i)
        {
            g.setColour (atAlpha (dim, lines.verticalAlpha[i]));
            g.fillRect (lines.verticalX[i], plotBounds.getY(), 1, plotBounds.getHeight());
        }
        g.setColour (atAlpha (dim, 0.14f));
        for (int y : lines.horizontalY)
            g.fillRect (plotBounds.getX(), y, plotBounds.getWidth(), 1);
    }

    // Plot frame.
    g.setColour (atAlpha (dim, panelAlpha * 0.4f));
    // Drawn before the curve, so a curve running along the edge of the plot stays on top of the
    // frame.
    g.drawRect (plotBounds);

    // The curve (with the modulated EQ over a dimmed one).
    auto drawSampleCurve = [&] (const std::vector<float>& values, juce::Colour colour, float thickness) {
        // A line needs two points; an empty or single-value curve draws nothing.
        if (values.size() < 2)
            return;
        juce::Path curve;
        for (size_t i = 0; i < values.size(); ++i)
        {
            // Sample i goes to the i-th pixel from the left edge, with no scaling to the plot's
            // width. A vector rendered for another width would be drawn too short or run past the
            // right edge, so samples must be rendered again when the width changes.
            const float x = (float) plotBounds.getX() + (float) i, y = valueToY (values[i]);
            if (i == 0)
                curve.startNewSubPath (x, y);
            else
                curve.lineTo (x, y);
        }
        g.setColour (colour);
        fenkui::strokeCurve (g, curve, juce::PathStrokeType (thickness));
    };
    if (getMode() == Mode::eq && eqModulatedView)
    {
        // The unmodulated curve goes first and dimmed, so the modulated one drawn next covers it
        // where they meet.
        drawSampleCurve (samples, fenkScaleAlpha (accentColour, 0.45), 1.6f);
        drawSampleCurve (eqModulatedCurve, accentColour, 1.6f);
        drawModulatedBandDots (g);
    }
    else
    {
        drawSampleCurve (samples, accentColour, 1.6f);
    }

    // REMAP live input (VALUE view, RESPONSE included).
    if (remapMode && ! timeView && liveInputX >= 0.0f && samples.size() >= 2)
    {
        // The marker and the dot share this x; a negative liveInputX means there is no input to
        // show and skips the block.
        const float x = normToX (liveInputX);
        g.setColour (atAlpha (juce::Colours::white, 0.16f));
        g.fillRect (juce::Rectangle<float> (x, (float) plotBounds.getY(), 1.0f, (float) plotBounds.getHeight()));
        // Turns the 0 to 1 input into a fractional sample index. With 101 samples an input of
        // 0.255 gives 25.5, so the dot sits halfway between samples 25 and 26.
        const float pos = liveInputX * (float) (samples.size() - 1);
        // Held to the last but one sample so that a + 1 stays valid. With 101 samples an input of
        // 1 gives pos 100 but a 99, and the fraction of 1 then lands exactly on sample 100.
        const int a = std::min ((int) pos, (int) samples.size() - 2);
        const float v = samples[(size_t) a] + (samples[(size_t) a + 1] - samples[(size_t) a]) * (pos - (float) a);
        g.setColour (atAlpha (juce::Colours::white, 0.9f));
        g.fillEllipse (x - 3.0f, valueToY (v) - 3.0f, 6.0f, 6.0f);
    }

    // Band-limit preview: what the engine plays of the drawn wave.
    if (getMode() == Mode::drawWave && bandLimitPreview)
    {
        // Has to run before the draw below, which reads previewSamples.
        updateBandLimitPreview();
        drawSampleCurve (previewSamples, juce::Colours::orange.withAlpha (0.75f), 1.0f);
    }

    // Axis labels, on their boxes over the curve; then the tool layer.
    paintAxisLabels (g, panelAlpha);
    // Comes after the labels so that node dots and handles are not hidden by the label boxes.
    paintNodeLayer (g);

    // Overlays.
    if (msegMode)
        paintMsegOverlay (g, panelAlpha);
    if (getMode() == Mode::remap && timeView)
        paintTimeAxis (g, panelAlpha);

    // Readout.
    if (readoutShown)
    {
        g.setColour (fenkScaleAlpha (dim, panelAlpha));
        g.setFont (fenkDisplayFontFor (this, 12.0f));
        // The box is wider while an active brush uses blend 1 or 2. It grows to the left, since
        // its right edge stays 4 px inside the plot.
        const int width = brushActive && (brushBlend == 1 || brushBlend == 2) ? 250 : 168;
        const juce::Rectangle<int> box (plotBounds.getRight() - 4 - width, plotBounds.getY() + 4, width, 16);
        // Needs the font set above, because backLabel measures the text in the graphics' current
        // font.
        backLabel (g, readoutText(), box, juce::Justification::centredRight);
        fenkui::drawText (g, readoutText(), box, juce::Justification::centredRight, true);
    }

    // Brush preview while its width is dragged.
    if (brushWidthDrag && brushWidth >= 2.0f / (float) std::max (plotBounds.getWidth(), 2))
    {
        // The brush shape rises from the bottom of the range: -1 for a drawn wave, 0 in the other
        // modes.
        const float base = getMode() == Mode::drawWave ? -1.0f : 0.0f;
        juce::Path preview;
        for (int i = 0; i < 64; ++i)
        {
            // Dividing by 63 makes the 64 points cover both ends, from exactly 0 to exactly 1 of
            // the brush width.
            const float m = (float) i / 63.0f;
            const float s = fenkdrawcurve::plainBrushShape (brushShape, m);
            // Blends from the base to the dragged level by the shape's height, then clamps to the
            // value range. For a drawn wave with level 0.5 and shape 0.5 this is -1 + 1.5 * 0.5 =
            // -0.25.
            const float v = juce::jlimit (valueMinimum(), valueMaximum(), base + (brushPreviewLevel - base) * s);
            const float x = normToX (brushPreviewX + brushWidth * m), y = valueToY (v);
            if (i == 0)
                preview.startNewSubPath (x, y);
            else
                preview.lineTo (x, y);
        }
        juce::Path dashed;
        const float dashes[] = { 4.0f, 3.0f };
        // The dashed stroke is produced as an outline, 4 px on and 3 px off, which is why it is
        // filled below and not stroked again.
        juce::PathStrokeType (1.4f).createDashedStroke (dashed, preview, dashes, 2);
        g.setColour (accentColour);
        g.fillPath (dashed);
    }
}

// Picks label texts and positions by mode, then draws them all in one pass. Positions are
// normalised on the x axis and curve values on the y axis. A drawn wave gets just its centre line,
// and EQ gets nothing here.
void FenkDrawEditor::paintAxisLabels (juce::Graphics& g, float panelAlpha)
{
    const auto dim = fenkpalette::dimText;
    const auto mode = getMode();
    if (mode == Mode::drawWave)
    {
        g.setColour (atAlpha (dim, 0.45f));
        g.fillRect (plotBounds.getX(), plotBounds.getY() + plotBounds.getHeight() / 2, plotBounds.getWidth(), 1);
        return;
    }
    if (mode == Mode::eq)
        return;

    // With a bipolar source, 0.5 stands for zero on both axes, so a cross is drawn through the
    // middle, matching the "0" labels set further down.
    if (mode == Mode::remap && ! timeView && bipolarSource)
    {
        g.setColour (atAlpha (dim, 0.22f));
        g.fillRect (juce::Rectangle<float> (normToX (0.5f), (float) plotBounds.getY(), 1.0f, (float) plotBounds.getHeight()));
        g.fillRect (juce::Rectangle<float> ((float) plotBounds.getX(), valueToY (0.5f), (float) plotBounds.getWidth(), 1.0f));
    }

    std::vector<std::pair<float, juce::String>> xLabels, yLabels;
    int yWidth = 40;
    // The owner's formatter is optional; without it a value is shown with two decimals.
    auto valueText = [this] (float v) { return getValueText ? getValueText (v) : juce::String (v, 2); };
    if (mode == Mode::response)
    {
        xLabels = { { 0.0f, "0%" }, { 0.5f, "50%" }, { 1.0f, "100%" } };
        yLabels = { { 0.0f, valueText (0.0f) }, { 0.5f, valueText (0.5f) }, { 1.0f, valueText (1.0f) } };
        // The texts in this mode can come from getValueText, so they get far more room than the
        // short fixed numbers.
        yWidth = 110;
    }
    else if (mode == Mode::remap && timeView)
        yLabels = { { 0.0f, "0%" }, { 0.5f, "50%" }, { 1.0f, "100%" } };
    else if (mode == Mode::remap && bipolarSource)
    {
        xLabels = { { 0.0f, "-1" }, { 0.5f, "0" }, { 1.0f, "+1" } };
        yLabels = xLabels;
    }
    else if (mode == Mode::remap)
    {
        xLabels = { { 0.0f, "0" }, { 1.0f, "1" } };
        yLabels = xLabels;
    }
    else
    {
        yLabels = msegBipolar ? std::vector<std::pair<float, juce::String>> { { 0.0f, "-1" }, { 0.5f, "0" }, { 1.0f, "+1" } }
                              : std::vector<std::pair<float, juce::String>> { { 0.0f, "0" }, { 1.0f, "1" } };
        yWidth = 28;
    }

    // Where both axes start at the same number (REMAP), the one label in the
    // corner stands for both: a second just above it sat where the curve
    // leaves the corner, and read as part of it.
    if (! xLabels.empty() && ! yLabels.empty() && xLabels.front().first == 0.0f && yLabels.front().first == 0.0f
        && xLabels.front().second == yLabels.front().second)
        yLabels.erase (yLabels.begin());

    // Colour and font are set once for both loops; backLabel leaves them as they are.
    g.setColour (atAlpha (dim, panelAlpha * 0.65f));
    g.setFont (fenkDisplayFontFor (this, 12.0f));
    for (const auto& [pos, text] : xLabels)
    {
        // Centres a 30 px label on its position and keeps it inside the plot. With the plot
        // spanning 10 to 410, a label centred at 10 would start at -5 and is moved to 10, and one
        // centred at 410 is moved from 395 to 380. The inner max keeps the upper limit from
        // falling below the lower one in a plot narrower than 30 px.
        const int left = juce::jlimit (plotBounds.getX(), std::max (plotBounds.getX(), plotBounds.getRight() - 30),
                                       juce::roundToInt (normToX (pos) - 15.0f));
        backLabel (g, fenkAxisNumber (text), { left, plotBounds.getBottom() - 31, 30, 14 }, juce::Justification::centred);
        fenkui::drawText (g, fenkAxisNumber (text), juce::Rectangle<int> (left, plotBounds.getBottom() - 31, 30, 14),
                          juce::Justification::centred, false);
    }
    // The value labels start clear of the curve's first node, which sits on
    // the plot's left edge (its dot and selection ring reach 8 px in).
    for (const auto& [value, text] : yLabels)
    {
        // The same clamping for the vertical axis: the 14 px label is centred on its value, then
        // kept at least 1 px below the top edge and clear of the bottom.
        const int top = juce::jlimit (plotBounds.getY() + 1, std::max (plotBounds.getY() + 1, plotBounds.getBottom() - 14),
                                      juce::roundToInt (valueToY (value) - 7.0f));
        backLabel (g, fenkAxisNumber (text), { plotBounds.getX() + valueLabelInset, top, yWidth, 14 },
                   juce::Justification::centredLeft);
        fenkui::drawText (g, fenkAxisNumber (text), juce::Rectangle<int> (plotBounds.getX() + valueLabelInset, top, yWidth, 14),
                    juce::Justification::centredLeft, false);
    }
}

// The one test for whether nodes are visible. paintNodeLayer and paintedAreas both ask it, so the
// areas reported match what is drawn.
bool FenkDrawEditor::nodeDotsShown() const
{
    if (getMode() == Mode::drawWave && tool == toolHarmonics)
        return false;
    // In the pen modes the curvePen flag decides and the selected tool is not consulted; elsewhere
    // the nodes tool must be active.
    return isModeCurvePen() ? ! curvePen : tool == toolNodes;
}

// Reports one square per node dot, in the same coordinates paint uses, and an empty result while
// the dots are hidden. Rings for selection and soft weights are not counted.
FenkPaintedAreas FenkDrawEditor::paintedAreas() const
{
    FenkPaintedAreas areas;
    if (! nodeDotsShown())
        return areas;
    for (const auto& n : nodes)
    {
        // The 4 px radius plus half of the 1.2 px outline, which is centred on the dot's edge.
        const float r = 4.6f;   // the dot with its outline
        areas.marks.push_back ({ normToX (n.x) - r, valueToY (n.y) - r, 2.0f * r, 2.0f * r });
    }
    return areas;
}

// Draws either the harmonic bars or the handles, nodes and lasso, never both. Handles come before
// the dots, so a dot stays on top where they overlap.
void FenkDrawEditor::paintNodeLayer (juce::Graphics& g)
{
    if (getMode() == Mode::drawWave && tool == toolHarmonics)
    {
        const float w = (float) plotBounds.getWidth() / (float) numHarmonics;
        // Bounded by both counts, since the harmonics vector may be shorter than numHarmonics.
        for (int i = 0; i < numHarmonics && i < (int) harmonics.size(); ++i)
        {
            const float h = (float) plotBounds.getHeight() * juce::jlimit (0.0f, 1.0f, harmonics[(size_t) i]);
            // Grows up from the plot's bottom with a 1 px gap on each side. Where columns are
            // under 3 px wide the bar keeps a width of 1 px.
            const juce::Rectangle<float> bar ((float) plotBounds.getX() + (float) i * w + 1.0f,
                                              (float) plotBounds.getBottom() - h, std::max (1.0f, w - 2.0f), h);
            g.setColour (atAlpha (accentColour, 0.45f));
            g.fillRect (bar);
            g.setColour (atAlpha (accentColour, 0.85f));
            g.drawRect (bar, 1.0f);
        }
        return;
    }
    if (! nodeDotsShown())
        return;

    if (getMode() != Mode::eq)
        for (int i = 0; i + 1 < (int) nodes.size(); ++i)
        {
            // A segment with no stored type counts as type 0. Types other than 0 and 3 get no
            // handle.
            const int type = i < (int) segmentTypes.size() ? segmentTypes[(size_t) i] : 0;
            if (type != 0 && type != 3)
                continue;
            const float x = normToX ((nodes[(size_t) i].x + nodes[(size_t) i + 1].x) * 0.5f);
            // Evaluated on the segment itself at its midpoint, so the handle follows the bend and
            // does not sit on the straight line between the nodes.
            const float y = valueToY (evalSegment (i, 0.5f));
            // dragIndex means a segment when dragKind is 2 and a node when it is 1, so both must
            // be compared before anything is highlighted.
            const bool active = dragKind == 2 && dragIndex == i;
            g.setColour (active ? atAlpha (accentColour, 0.9f) : atAlpha (fenkpalette::dimText, 0.55f));
            g.drawEllipse (x - 3.5f, y - 3.5f, 7.0f, 7.0f, active ? 2.0f : 1.4f);
        }

    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const float x = normToX (nodes[i].x), y = valueToY (nodes[i].y);
        const bool dragged = dragKind == 1 && dragIndex == (int) i;
        g.setColour (atAlpha (accentColour, dragged ? 1.0f : 0.85f));
        g.fillEllipse (x - 4.0f, y - 4.0f, 8.0f, 8.0f);
        g.setColour (nearBlack);
        g.drawEllipse (x - 4.0f, y - 4.0f, 8.0f, 8.0f, 1.2f);
        if (nodes[i].selected)
        {
            g.setColour (atAlpha (juce::Colours::white, 0.9f));
            g.drawEllipse (x - 6.5f, y - 6.5f, 13.0f, 13.0f, 1.5f);
        }
        // The weights run parallel to nodes but may be fewer; nodes past the end get no ring. A
        // weight of 0.5 gives the ring an alpha of 0.4.
        if (showSoftWeights && i < softWeights.size() && softWeights[i] > 0.0f)
        {
            g.setColour (atAlpha (accentColour, juce::jlimit (0.0f, 1.0f, softWeights[i]) * 0.8f));
            g.drawEllipse (x - 8.0f, y - 8.0f, 16.0f, 16.0f, 1.5f);
        }
    }

    if (lassoShown)
    {
        g.setColour (atAlpha (accentColour, 0.12f));
        g.fillRect (lassoRect);
        g.setColour (atAlpha (accentColour, 0.6f));
        g.drawRect (lassoRect, 1.0f);
    }
}

namespace
{
// Draws the vertical line and the dot riding on the curve, for both the MSEG and the TIME overlay.
// A negative playhead means none is shown.
void paintPlayhead (juce::Graphics& g, const FenkDrawEditor& ed, float playhead)
{
    const auto& samples = ed.samples;
    if (playhead < 0.0f || samples.size() < 2)
        return;
    // Rounded down to a whole pixel so that the 1 px line stays crisp and is not smeared over two
    // columns.
    const float x = std::floor (ed.normToX (playhead));
    g.setColour (fenkpalette::highlight.withAlpha ((juce::uint8) 0x80));
    g.fillRect (juce::Rectangle<float> (x, (float) ed.plotBounds.getY(), 1.0f, (float) ed.plotBounds.getHeight()));
    const float pos = juce::jlimit (0.0f, 1.0f, playhead) * (float) (samples.size() - 1);
    // Stops at the last but one sample, so the read of a + 1 stays in range when the playhead is
    // at 1.
    const int a = juce::jlimit (0, (int) samples.size() - 2, (int) pos);
    const float v = samples[(size_t) a] + (samples[(size_t) a + 1] - samples[(size_t) a]) * (pos - (float) a);
    g.setColour (fenkpalette::highlight.withAlpha ((juce::uint8) 0xE6));
    g.fillEllipse (x - 3.0f, ed.valueToY (v) - 3.0f, 6.0f, 6.0f);
}

// Where the time unit goes: the plot's bottom right corner, or its top right
// one (under the hover readout's row) when the curve would run under the
// bottom box and less so under the top one, so that its box never hides the
// curve's end (an MSEG ends at its floor by default).
juce::Rectangle<int> timeUnitArea (const FenkDrawEditor& ed, int unitWidth, float inkWidth)
{
    const auto plot = ed.plotBounds;
    const juce::Rectangle<int> bottom (plot.getRight() - unitWidth - 4, plot.getBottom() - 17, unitWidth, 14);
    const auto top = bottom.withY (plot.getY() + 24);
    const auto& samples = ed.samples;
    auto pointsUnder = [&] (juce::Rectangle<int> area) {
        // The box backLabel fills, and the curve's stroke beside it.
        const float ink = std::min ((float) area.getWidth(), inkWidth);
        // Measured back from the right edge because the text is right-aligned. It reaches 4 px
        // past the ink on each side: 2 for backLabel's margin and 2 for the stroke.
        const juce::Rectangle<float> box ((float) area.getRight() - ink - 4.0f, (float) area.getY() - 2.0f, ink + 8.0f,
                                          (float) area.getHeight() + 4.0f);
        int n = 0;
        // Each sample is placed by its share of the full 0 to 1 width; the size check keeps the
        // division from being by zero.
        for (size_t i = 0; samples.size() > 1 && i < samples.size(); ++i)
            n += box.contains (ed.normToX ((float) i / (float) (samples.size() - 1)), ed.valueToY (samples[i])) ? 1 : 0;
        return n;
    };
    // The top must be strictly better to be chosen. With 12 points under the bottom box and 3
    // under the top one the unit moves up; with 12 under both it stays down.
    const int underBottom = pointsUnder (bottom);
    return underBottom > 0 && pointsUnder (top) < underBottom ? top : bottom;
}

void paintTimeLabels (juce::Graphics& g, const FenkDrawEditor& ed, float panelAlpha, int unitWidth)
{
    g.setColour (fenkScaleAlpha (fenkpalette::text, panelAlpha * 0.65f));
    g.setFont (fenkDisplayFontFor (&ed, 12.0f));
    const auto strip = ed.timeLabelStrip;
    for (const auto& label : ed.timeLabels())
        fenkui::drawText (g, label.text, juce::Rectangle<int> ((int) label.x - 22, strip.getY(), 44, strip.getHeight()),
                    juce::Justification::centred, true);
    g.setColour (fenkScaleAlpha (fenkpalette::text, panelAlpha * 0.55f));
    g.setFont (fenkUiFontFor (&ed, 11.0f));
    const auto unit = ed.timeUnitText();
    // Uses the font set just above; measuring before that call would size the box for the 12 px
    // label font.
    const auto area = timeUnitArea (ed, unitWidth, g.getCurrentFont().getStringWidthFloat (unit));
    backLabel (g, unit, area, juce::Justification::centredRight);
    fenkui::drawText (g, unit, area, juce::Justification::centredRight, false);
}
} // namespace

void FenkDrawEditor::paintMsegOverlay (juce::Graphics& g, float panelAlpha)
{
    const float xs = normToX (msegLoopStart), xe = normToX (msegLoopEnd);
    const float top = (float) plotBounds.getY(), height = (float) plotBounds.getHeight();
    // A loop whose start and end fall on the same x has no region to shade, but both marker lines
    // are still drawn.
    if (xs < xe)
    {
        g.setColour (accentColour.withAlpha ((juce::uint8) 0x14));
        g.fillRect (juce::Rectangle<float> (xs, top, xe - xs, height));
    }
    const auto line = accentColour.withAlpha ((juce::uint8) 0x80);
    g.setColour (line);
    g.fillRect (juce::Rectangle<float> (std::floor (xs), top, 1.0f, height));
    juce::Path endLine;
    endLine.startNewSubPath (xe, top);
    endLine.lineTo (xe, top + height);
    juce::Path dashed;
    const float dashes[] = { 4.0f, 3.0f };
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, endLine, dashes, 2);
    // Uses the colour set for the start line, so solid start and dashed end differ in pattern
    // alone.
    g.fillPath (dashed);

    if (loopMarkerStrip.getWidth() > 0 && loopMarkerStrip.getHeight() > 0)
    {
        const float cy = (float) (loopMarkerStrip.getY() + loopMarkerStrip.getHeight() / 2);
        for (int marker = 0; marker < 2; ++marker)
        {
            const float x = marker == 0 ? xs : xe;
            juce::Path handle;
            handle.addTriangle (x - 5.0f, cy - 4.0f, x + 5.0f, cy - 4.0f, x, cy + 4.0f);
            // msegLoopDrag is 1 for the start marker and 2 for the end one, one more than the loop
            // index, and the dragged handle turns fully opaque.
            g.setColour (accentColour.withAlpha ((juce::uint8) (msegLoopDrag == marker + 1 ? 255 : 217)));
            g.fillPath (handle);
        }
    }
    if (timeLabelStrip.getWidth() > 0 && timeLabelStrip.getHeight() > 0)
        paintTimeLabels (g, *this, panelAlpha, 60);
    paintPlayhead (g, *this, msegPlayhead);
}

void FenkDrawEditor::paintTimeAxis (juce::Graphics& g, float panelAlpha)
{
    if (timeLabelStrip.getWidth() > 0 && timeLabelStrip.getHeight() > 0)
        paintTimeLabels (g, *this, panelAlpha, 90);
    paintPlayhead (g, *this, timePlayhead);
}
