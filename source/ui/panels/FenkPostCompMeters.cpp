/*
 * Draws three smoothed gain bars with their names, values and a crossover line. The tick in
 * update() pulls each band's gain from the processor and eases bandGain towards it, while
 * setCrossovers() only stores the two frequencies. Both end in a repaint, and paint() reads
 * nothing but these stored values, so it works without a processor too.
 */
#include "ui/panels/FenkPostCompMeters.h"

#include "state/FenkValueText.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/panels/FenkPostDisplayParts.h"
#include "ui/foundation/FenkPaintWatch.h"

FenkPostCompMeters::FenkPostCompMeters()
    : font (FenkLookAndFeel::getBaseFont()), valueFont (fenkDisplayFontFor (nullptr, 14.0f))
{
}

void FenkPostCompMeters::update()
{
    if (processor == nullptr)
        return;
    for (int band = 0; band < 3; ++band)
    {
        // The processor publishes the block's band values as atomics after the POST stages.
        const float target = processor->compressorMeterDb (band);
        // From 0 towards a steady 10 dB the bar reads 4.2, then 6.64. A non-finite target is
        // skipped because one NaN added to bandGain would stay there on every later tick.
        if (std::isfinite (target))
            bandGain[band] += (target - bandGain[band]) * 0.42f;
    }
    repaint();
}

void FenkPostCompMeters::setCrossovers (float low, float high)
{
    crossoverLow = low;
    crossoverHigh = high;
    repaint();
}

// The texts of the LO X / HI X and LOW / MID / HIGH knobs beside the meters:
// one format per quantity on the page.
juce::String FenkPostCompMeters::crossoverText (float hz)
{
    return fenktext::formatWholeHz (hz);
}

juce::String FenkPostCompMeters::gainText (float db)
{
    // The same clamp as the bar, so the number and the bar stop together at 24 dB.
    return fenktext::formatSignedDb (juce::jlimit (-24.0f, 24.0f, db));
}

void FenkPostCompMeters::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    if (W <= 0 || H <= 0)
        return;
    const float k = fenkpostui::panelAlpha (this);
    const auto highlight = fenkpalette::highlight;
    const juce::Colour meter (meterColour);

    // Three columns and two 8 px gaps: a width of 316 gives columns of 100 at x = 0, 108 and 216.
    const int c = (W - 16) / 3;
    // The 38 px below the wells hold three text rows of 12 px (name, value, crossovers) after a 2
    // px gap. The row offsets H - 36, H - 24 and H - 12 depend on this figure.
    const int meterHeight = H - 38;
    const float t = (float) meterHeight * 0.5f - 2.0f;
    const int y0 = meterHeight / 2;
    static const char* const names[3] { "LOW", "MID", "HIGH" };
    // Screen y grows downwards, so gain is subtracted. With meterHeight 100, t is 48 and y0 is 50:
    // +12 dB lands at 26 and -24 dB at 98, 2 px inside the well.
    const auto yFor = [&] (float v) { return (float) y0 - juce::jlimit (-1.0f, 1.0f, v / 24.0f) * t; };

    for (int i = 0; i < 3; ++i)
    {
        const int x = i * (c + 8);
        fenkpostui::paintWell (g, *this, { x, 0, c, meterHeight });

        g.setColour (highlight.withAlpha ((juce::uint8) 0x1F));
        for (const float v : { -24.0f, -12.0f, 0.0f, 12.0f, 24.0f })
            g.fillRect ((float) (x + 1), (float) (int) yFor (v), (float) (c - 2), 1.0f);
        g.setColour (highlight.withAlpha ((juce::uint8) 0x59));
        g.fillRect ((float) x, (float) y0, (float) c, 1.0f);

        const float gain = juce::jlimit (-24.0f, 24.0f, bandGain[i]);
        // One end of the bar is pinned to 0 dB: +6 dB spans from its own height down to the
        // centre, -6 dB from the centre down. At exactly 0 both ends meet and no bar is drawn.
        const float top = yFor (std::max (gain, 0.0f));
        const float bottom = yFor (std::min (gain, 0.0f));
        if (top < bottom)
        {
            g.setColour (meter.withAlpha ((juce::uint8) 0xD9));
            g.fillRoundedRectangle ((float) (x + 2), top, (float) (c - 4), bottom - top, 1.5f);
        }

        g.setFont (font);
        g.setColour (fenkpostui::withAlphaFraction (highlight, 0.7f * k));
        fenkui::drawText (g, names[i], x, H - 36, c, 12, juce::Justification::centred, false);
        g.setFont (valueFont);
        g.setColour (fenkpostui::withAlphaFraction (meter, 0.9f * k));
        fenkui::drawText (g, gainText (gain), x, H - 24, c, 12, juce::Justification::centred, false);
    }

    g.setFont (font);
    g.setColour (fenkpostui::withAlphaFraction (highlight, 0.55f * k));
    fenkui::drawText (g, "LO X " + crossoverText (crossoverLow) + "   HI X " + crossoverText (crossoverHigh), 0, H - 12, W, 12,
                juce::Justification::centred, false);
}

void FenkPostCompMeters::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    fenkpostui::forwardWheelToParent (*this, e, wheel);
}
