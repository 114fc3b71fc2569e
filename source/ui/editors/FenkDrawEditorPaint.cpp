#include "ui/editors/FenkDrawEditor.h"

#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"

// The canvas: panel, title, plot with its grid, the curve, its nodes and the
// live input.

namespace
{
juce::Colour atAlpha (juce::Colour c, float a)
{
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (255.0f * a)));
}
} // namespace

void FenkDrawEditor::paint (juce::Graphics& g)
{
    const bool skinned = fenkcarapace::paintSkinnedPanel (g, this, getLocalBounds());
    const float panelAlpha = skinned ? fenkcarapace::panelAlphaFor (this) : 1.0f;
    if (! skinned)
    {
        g.fillAll (atAlpha (juce::Colour (0xFF080808), 0.9f));
        g.setColour (juce::Colour (0xFF141414));
        g.fillRoundedRectangle (contentBounds.toFloat(), 6.0f);
    }
    g.setColour (atAlpha (accentColour, panelAlpha * 0.35f));
    g.drawRoundedRectangle (contentBounds.toFloat().reduced (0.5f), 6.0f, 1.0f);

    g.setColour (fenkScaleAlpha (fenkpalette::text, panelAlpha));
    g.setFont (fenkUiFontFor (this, 16.0f).boldened());
    g.drawText (title, titleBounds, juce::Justification::centredLeft, true);

    if (plotBounds.isEmpty())
        return;
    g.setColour (juce::Colour (0xFF080808));
    g.fillRect (plotBounds);

    const auto dim = fenkpalette::dimText;
    if (getMode() == Mode::drawWave && tool == toolHarmonics)
    {
        const float w = (float) plotBounds.getWidth() / (float) numHarmonics;
        g.setColour (atAlpha (juce::Colours::white, 0.05f));
        for (int i = 1; i < numHarmonics; i += 2)
            g.fillRect (juce::Rectangle<float> ((float) plotBounds.getX() + (float) i * w, (float) plotBounds.getY(), w,
                                                (float) plotBounds.getHeight()));
    }
    else if (gridDivisions > 0)
    {
        const int count = effectiveGridDivisions();
        for (int i = 1; i < count; ++i)
        {
            const int x = plotBounds.getX() + (int) ((float) i / (float) count * (float) (plotBounds.getWidth() - 1));
            g.setColour (atAlpha (dim, splitGrid && (i % 2) == 1 ? 0.10f : 0.14f));
            g.fillRect (x, plotBounds.getY(), 1, plotBounds.getHeight());
        }
        const int rows = gridDivisions / 2 < 3 ? 2 : gridDivisions / 2;
        g.setColour (atAlpha (dim, 0.14f));
        for (int i = 1; i < rows; ++i)
        {
            const int y = plotBounds.getY() + (int) ((float) i / (float) rows * (float) (plotBounds.getHeight() - 1));
            g.fillRect (plotBounds.getX(), y, plotBounds.getWidth(), 1);
        }
    }
    g.setColour (atAlpha (dim, panelAlpha * 0.4f));
    g.drawRect (plotBounds);
    if (getMode() == Mode::drawWave)
    {
        g.setColour (atAlpha (dim, 0.45f));
        g.fillRect (plotBounds.getX(), plotBounds.getY() + plotBounds.getHeight() / 2, plotBounds.getWidth(), 1);
    }

    if (samples.size() >= 2)
    {
        juce::Path curve;
        for (size_t i = 0; i < samples.size(); ++i)
        {
            const float x = (float) plotBounds.getX() + (float) i, y = valueToY (samples[i]);
            if (i == 0)
                curve.startNewSubPath (x, y);
            else
                curve.lineTo (x, y);
        }
        g.setColour (accentColour);
        g.strokePath (curve, juce::PathStrokeType (1.6f));
    }

    if (getMode() == Mode::remap || getMode() == Mode::response)
        if (! timeView && liveInputX >= 0.0f && samples.size() >= 2)
        {
            const float x = normToX (liveInputX);
            g.setColour (atAlpha (juce::Colours::white, 0.16f));
            g.fillRect (juce::Rectangle<float> (x, (float) plotBounds.getY(), 1.0f, (float) plotBounds.getHeight()));
            const float pos = liveInputX * (float) (samples.size() - 1);
            const int a = std::min ((int) pos, (int) samples.size() - 2);
            const float v = samples[(size_t) a] + (samples[(size_t) a + 1] - samples[(size_t) a]) * (pos - (float) a);
            g.setColour (atAlpha (juce::Colours::white, 0.9f));
            g.fillEllipse (x - 3.0f, valueToY (v) - 3.0f, 6.0f, 6.0f);
        }

    const bool showNodes = isModeCurvePen() ? ! curvePen : tool == toolNodes;
    if (showNodes)
        for (const auto& n : nodes)
        {
            const float x = normToX (n.x), y = valueToY (n.y);
            g.setColour (n.selected ? juce::Colours::white : accentColour);
            g.fillEllipse (x - 4.0f, y - 4.0f, 8.0f, 8.0f);
        }

    if (getMode() == Mode::drawWave && tool == toolHarmonics)
    {
        const float w = (float) plotBounds.getWidth() / (float) numHarmonics;
        for (int i = 0; i < numHarmonics; ++i)
        {
            const float h = (float) plotBounds.getHeight() * juce::jlimit (0.0f, 1.0f, harmonics[(size_t) i]);
            const juce::Rectangle<float> bar ((float) plotBounds.getX() + (float) i * w + 1.0f,
                                              (float) plotBounds.getBottom() - h, std::max (1.0f, w - 2.0f), h);
            g.setColour (atAlpha (accentColour, 0.45f));
            g.fillRect (bar);
            g.setColour (atAlpha (accentColour, 0.85f));
            g.drawRect (bar, 1.0f);
        }
    }
}
