// Painting of the POST EQ display: plot background, gain and frequency grids,
// the two spectra, the response curve (static and modulated) and the nodes.
// Paint allocates only paths.

#include "ui/panels/FenkPostEqDisplay.h"

#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

// The plot area is recomputed from the current size first, because the painters below place their
// lines, labels and fills by it. The painters then run from back to front: grids, translucent
// spectra, the curve, and last the nodes, so that nothing covers a handle.
void FenkPostEqDisplay::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    plotArea = computePlotArea();
    if (plotArea.isEmpty())
        return;
    const juce::Colour back (0xFF121216);
    // A false result means that no skin frame was drawn, and the plain rounded fill takes its
    // place.
    if (! fenkcarapace::paintSkinnedFrame (g, this, plotArea, 2.0f, back, true, 1.0f))
    {
        g.setColour (back);
        g.fillRoundedRectangle (plotArea.toFloat(), 2.0f);
    }
    paintGainGrid (g);
    paintFrequencyGrid (g);
    paintSpectra (g);
    paintResponse (g);
    paintNodes (g);
}

void FenkPostEqDisplay::paintGainGrid (juce::Graphics& g)
{
    const auto highlight = fenkpalette::highlight;
    g.setFont (font);
    for (const int db : { -24, -12, 0, 12, 24 })
    {
        // The label box is 12 px high, so starting it at y - 6 centres the text on its line. The 0
        // dB line gets nearly three times the alpha of the others (0x4C against 0x1A) to stand out
        // as the reference.
        const int y = (int) gainToY ((float) db);
        g.setColour (highlight.withAlpha ((juce::uint8) (db == 0 ? 0x4C : 0x1A)));
        g.fillRect (plotArea.getX(), y, plotArea.getWidth(), 1);
        g.setColour (highlight.withAlpha ((juce::uint8) 0x80));
        fenkui::drawText (g, (db > 0 ? "+" : "") + juce::String (db), 2, y - 6, 26, 12, juce::Justification::centredRight, false);
    }
}

void FenkPostEqDisplay::paintFrequencyGrid (juce::Graphics& g)
{
    const auto highlight = fenkpalette::highlight;
    g.setFont (font);
    for (const auto& line : gridLines (octaveGrid))
    {
        // An empty label marks a minor line, which is drawn fainter and gets no text.
        const bool major = line.label[0] != 0;
        const int x = (int) frequencyToX (line.hz);
        g.setColour (highlight.withAlpha ((juce::uint8) (major ? 0x1A : 0x0B)));
        g.fillRect (x, plotArea.getY(), 1, plotArea.getHeight());
        if (! major)
            continue;
        g.setColour (highlight.withAlpha ((juce::uint8) 0x80));
        // The 28 px label is centred on its line but held inside the component: at width 300 a
        // line at x = 295 asks for 281 and gets 272. The inner max keeps the upper limit from
        // dropping below 0 when the component is narrower than a label.
        const int labelX = juce::jlimit (0, std::max (0, getWidth() - 28), x - 14);
        fenkui::drawText (g, line.label, labelX, plotArea.getBottom() + 1, 28, 12, juce::Justification::centred, false);
    }
}

juce::Path FenkPostEqDisplay::buildSpectrumPath (const float* spectrum) const
{
    juce::Path path;
    const float bottom = (float) plotArea.getBottom();
    bool started = false;
    // Bin 0 is DC and has no place on a logarithmic axis, so the loop starts at 1. Bin k lies at k
    // * sampleRate / fftSize: at 48000 Hz with 4096 points bin 1 is 11.7 Hz and is skipped, and
    // bin 2 at 23.4 Hz starts the shape.
    for (int k = 1; k < spectrumBins; ++k)
    {
        const float hz = (float) (k * sampleRate / (double) fftSize);
        if (hz < 20.0f || hz > 20000.0f)
            continue;
        const float x = frequencyToX (hz), y = gainToY (spectrum[k]);
        if (! started)
        {
            // Starting on the bottom edge below the first bin gives the filled shape an upright
            // left side.
            path.startNewSubPath (x, bottom);
            started = true;
        }
        path.lineTo (x, y);
    }
    if (! started)
        return {};
    path.lineTo ((float) plotArea.getRight(), bottom);
    path.closeSubPath();
    return path;
}

void FenkPostEqDisplay::paintSpectra (juce::Graphics& g)
{
    // Written as a negated comparison so that a NaN rate is refused along with zero and negative
    // ones.
    if (! spectrumValid || ! (sampleRate > 0.0))
        return;
    g.setColour (juce::Colour (curveColour).withAlpha ((juce::uint8) 0x1F));
    g.fillPath (buildSpectrumPath (preSpectrum));
    g.setColour (fenkpalette::accentA.withAlpha ((juce::uint8) 0x38));
    g.fillPath (buildSpectrumPath (postSpectrum));
}

// The x position follows from the index alone, with point 0 on the left edge and point curvePoints
// - 1 exactly on the right. The array must therefore hold curvePoints gains taken at the
// curveFrequencies, in that order.
void FenkPostEqDisplay::strokeCurve (juce::Graphics& g, const float* db, juce::Colour colour)
{
    juce::Path path;
    const float left = (float) plotArea.getX(), w = (float) plotArea.getWidth();
    for (int j = 0; j < curvePoints; ++j)
    {
        const float x = left + w * (float) j / (float) (curvePoints - 1);
        const float y = gainToY (db[j]);
        if (j == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    g.setColour (colour);
    fenkui::strokeCurve (g, path, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved));
}

void FenkPostEqDisplay::paintResponse (juce::Graphics& g)
{
    // The static curve is worked out again on each paint, whereas modulatedCurve is just read here
    // and has to be filled before hasModulation is set.
    model.responseDb (sampleRate, curveFrequencies().data(), staticCurve, curvePoints);
    const juce::Colour colour (curveColour);
    if (! hasModulation)
    {
        strokeCurve (g, staticCurve, colour);
        return;
    }
    // With modulation the static curve stays visible at 45 % alpha beneath the moving one.
    strokeCurve (g, staticCurve, fenkScaleAlpha (colour, 0.45));
    strokeCurve (g, modulatedCurve, colour);
    if (model.mode != 0)
        return;
    g.setColour (fenkpalette::highlight.withAlpha ((juce::uint8) 0xE6));
    // The smaller count bounds the index for both the model's bands and the modulation flags.
    const int n = std::min ({ modulatedModel.bandCount(), fenkpost::kModulatedEqBands });
    for (int b = 0; b < n; ++b)
    {
        if (! bandModulated[b])
            continue;
        const auto& band = modulatedModel.bands[(size_t) b];
        // Peak and shelf bands have a gain to show; for the other types the dot sits on the 0 dB
        // line at the band's frequency.
        const bool hasGain = band.type == fenkpost::eqPeak || band.type == fenkpost::eqLowShelf
                             || band.type == fenkpost::eqHighShelf;
        const float x = frequencyToX (band.frequency), y = gainToY (hasGain ? band.gain : 0.0f);
        g.fillEllipse (x - 3.0f, y - 3.0f, 6.0f, 6.0f);
    }
}

void FenkPostEqDisplay::paintNodes (juce::Graphics& g)
{
    // Modes other than 0 show the curve without handles.
    if (model.mode != 0)
        return;
    for (int i = 0; i < model.bandCount(); ++i)
    {
        const auto& band = model.bands[(size_t) i];
        const float x = frequencyToX (band.frequency), y = gainToY (band.gain);
        const bool selected = i == selectedNode;
        // A band that is switched off keeps its node, in grey instead of the curve colour.
        const juce::Colour c = band.on != 0 ? juce::Colour (curveColour) : fenkpalette::midGrey;
        g.setColour (c);
        g.drawEllipse (x - 3.0f, y - 3.0f, 6.0f, 6.0f, selected ? 2.2f : 1.2f);
        // The translucent disc goes over the ring. Selection widens the disc from 5 to 7 px and
        // also thickens the ring, so it shows by shape as well as by opacity.
        const float d = selected ? 7.0f : 5.0f;
        g.setColour (c.withMultipliedAlpha (selected ? 0.9f : 0.5f));
        g.fillEllipse (x - d * 0.5f, y - d * 0.5f, d, d);
    }
}
