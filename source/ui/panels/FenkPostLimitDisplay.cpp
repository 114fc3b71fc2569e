/*
 * Copies the limiter's recent meter entries into a column history and paints them beside two level
 * meters. Each update rebuilds the whole history from the ring instead of appending to it, so a
 * late or missed tick leaves no gap. It also gives the meters their fast rise and slow fall, so
 * their speed depends on the tick rate. Painting reads those stored values, apart from the
 * ceiling, which it loads itself.
 */
#include "ui/panels/FenkPostLimitDisplay.h"

#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/panels/FenkPostDisplayParts.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

FenkPostLimitDisplay::FenkPostLimitDisplay()
    : font (FenkLookAndFeel::getBaseFont()), valueFont (fenkDisplayFontFor (nullptr, 14.0f))
{
    // The history is cleared and refilled on each tick with at most maxHistory entries, so this
    // one reservation covers it.
    history.reserve (maxHistory);
}

void FenkPostLimitDisplay::setActive (bool on)
{
    active = on;
    if (! on)
    {
        // The smoothed meter values are left alone here, and the meters go on from them after
        // reactivation.
        history.clear();
        hasSignal = false;
        repaint();
    }
}

void FenkPostLimitDisplay::update (bool bypassedNow)
{
    if (meterRecord == nullptr || ! active)
        return;
    bypassed = bypassedNow;
    // The acquire load keeps the relaxed reads of the entries below from moving ahead of the read
    // of the count.
    const uint32_t n = meterRecord->meterWrite.load (std::memory_order_acquire);
    const uint32_t count = std::min<uint32_t> (n, (uint32_t) maxHistory);
    history.clear();
    for (uint32_t i = 0; i < count; ++i)
    {
        // The window ends at the newest entry, n - 1. With n = 1000 and 510 columns it runs from
        // 490 to 999, and the mask folds these running numbers into the ring.
        const auto& e = meterRecord->meterRing[(n - count + i) & fenkpost::Limiter::meterIndexMask];
        history.push_back ({ e.minOut.load (std::memory_order_relaxed), e.maxOut.load (std::memory_order_relaxed),
                             e.maxIn.load (std::memory_order_relaxed), e.gainDb.load (std::memory_order_relaxed) });
    }
    hasSignal = count > 0 && ! bypassed;

    float target = bypassed ? 0.0f : meterRecord->meterGainDb.load (std::memory_order_relaxed);
    // A NaN target would stay in the smoothed value on all later ticks, so it is replaced by 0.
    if (! std::isfinite (target))
        target = 0.0f;
    // Values are 0 or negative, so "greater than target" means that the limiter now reduces more,
    // and that is shown at once. Recovery covers 42 % of the distance per tick: from -6 dB towards
    // 0 it reads -3.48, then about -2.02.
    if (gainReduction > target)
        gainReduction = target;
    else
        gainReduction += (target - gainReduction) * 0.42f;

    const float peak = meterRecord->meterPeakOut.load (std::memory_order_relaxed);
    // The negated test catches zero, negative and NaN peaks before the logarithm. A peak of 0.5
    // gives about -6 dB, and nothing goes below -60.
    const float level = (bypassed || ! (peak > 0.0f)) ? -60.0f : std::max (20.0f * std::log10 (peak), -60.0f);
    // An equal level also renews the hold. After 45 ticks, 1.5 seconds at 30 Hz, the mark sinks by
    // 1.2 dB per tick but stops at the current level. The tick count is not reset during the fall,
    // so the sinking goes on without a new hold.
    if (level >= outPeak)
    {
        outPeak = level;
        peakHeldTicks = 0;
    }
    else if (++peakHeldTicks > peakHoldTicks)
    {
        outPeak = std::max (outPeak - 1.2f, level);
    }
    // Rises at once and falls by 35 % of the distance per tick: from 0 towards -60 dB it reads
    // -21, then -34.65.
    if (level > outLevel)
        outLevel = level;
    else
        outLevel += (level - outLevel) * 0.35f;
    repaint();
}

juce::String FenkPostLimitDisplay::readoutText() const
{
    if (bypassed)
        return "GR --";
    return "GR " + juce::String (gainReduction, 1) + " dB";
}

void FenkPostLimitDisplay::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    if (W <= 0 || H <= 0)
        return;
    const float a = fenkpostui::panelAlpha (this);
    // While bypassed, the waveform, the meters and the readout are dimmed to 35 %.
    const float k = bypassed ? 0.35f : 1.0f;
    const auto highlight = fenkpalette::highlight;
    const juce::Colour meter (meterColour);
    using fenkpostui::withAlphaFraction;

    const juce::Colour back (0xFF15151A);
    if (! fenkcarapace::paintSkinnedFrame (g, this, getLocalBounds(), 2.0f, back, true, 1.0f))
    {
        g.setColour (back);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);
        g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0x80));
        g.drawRoundedRectangle (getLocalBounds().toFloat(), 2.0f, 1.0f);
    }

    // The 36 px meter block is placed from the right edge and the plot takes the rest. At W = 300
    // the block starts at 256 and the plot ends at 252, which leaves 4 px between them.
    const int meterWidth = std::min (std::max (W - 8, 0), 36);
    const int meterX = std::max (W - 8, 0) - meterWidth;
    const int w = std::max (0, W - 54), h = std::max (0, H - 12);
    const int yc = 6 + h / 2;
    const float half = (float) h * 0.5f;
    // The axis reaches 1.25, so full scale sits at 80 % of the half height and input peaks above
    // it still show.
    const auto yOf = [&] (float v) { return (float) yc - juce::jlimit (-1.25f, 1.25f, v) / 1.25f * half; };
    const float plotLeft = 6.0f, plotRight = (float) (w + 6);

    g.setColour (withAlphaFraction (highlight, 0.1f));
    g.fillRect (plotLeft, (float) yc, (float) w, 1.0f);

    if (! history.empty())
    {
        // One entry fills one pixel column, with the newest at the right edge. A plot 246 px wide
        // shows the last 246 entries; a shorter history leaves the left side empty.
        const int m = std::min ((int) history.size(), w);
        juce::Path input, output, reduction;
        const size_t first = history.size() - (size_t) m;
        for (int j = 0; j < m; ++j)
        {
            const auto& e = history[first + (size_t) j];
            const float x = plotRight - (float) m + (float) j;
            // The input is stored as a single peak and is therefore drawn mirrored around the
            // centre, while the output has its own minimum and maximum. The 1 px minimum height
            // keeps silence visible as a line.
            const float peak = std::abs (e.maxIn);
            const float inTop = yOf (peak), inBottom = yOf (-peak);
            input.addRectangle (x, inTop, 1.0f, std::max (1.0f, inBottom - inTop));
            const float outTop = yOf (e.maxOut), outBottom = yOf (e.minOut);
            output.addRectangle (x, outTop, 1.0f, std::max (1.0f, outBottom - outTop));
            // A reduction of 18 dB or more reaches 90 % of the half height. With a half height of
            // 50, -6 dB hangs down 15 px.
            const float d = juce::jlimit (0.0f, 1.0f, -e.gainDb / 18.0f) * 0.9f * half;
            if (d > 0.3f)
                reduction.addRectangle (x, 6.0f, 1.0f, d);
        }
        g.setColour (withAlphaFraction (highlight, 0.1f * k));
        g.fillPath (input);
        g.setColour (fenkScaleAlpha (juce::Colour (0xFFD8D8E0), 0.6 * k));
        g.fillPath (output);
        g.setColour (withAlphaFraction (meter, 0.55f * k));
        g.fillPath (reduction);
    }

    float ceilingDb = 0.0f;
    const bool hasCeiling = ceilingValue != nullptr;
    if (hasCeiling)
    {
        const float raw = ceilingValue->load (std::memory_order_relaxed);
        // This one value serves both the dashed lines and the mark in the OUT meter, so the two
        // agree within a paint. A ceiling of -6 dB is about 0.5 linear and gives one line at each
        // polarity.
        ceilingDb = juce::jlimit (-12.0f, 0.0f, std::isfinite (raw) ? raw : 0.0f);
        const float lin = std::pow (10.0f, ceilingDb / 20.0f);
        g.setColour (fenkScaleAlpha (meter.brighter (0.2f), 0.85 * a * k));
        const float dashes[] { 4.0f, 3.0f };
        for (const float v : { lin, -lin })
        {
            const float y = yOf (v);
            g.drawDashedLine ({ plotLeft, y, plotRight, y }, dashes, 2, 1.0f);
        }
    }

    if (! hasSignal)
    {
        g.setFont (font);
        g.setColour (fenklegible::onPanel (withAlphaFraction (highlight, 0.45f * a)));
        fenkui::drawText (g, bypassed ? "LIMIT BYPASSED" : "NO SIGNAL", juce::Rectangle<int> (6, 6, w, h),
                    juce::Justification::centred, false);
    }

    const int barTop = std::min (2, std::max (H - 14, 0));
    const int barHeight = std::max (H - 14, 0) - barTop;
    const float bottom = (float) (barTop + barHeight), span = (float) barHeight - 3.0f;
    const float grX = (float) meterX, outX = grX + 18.0f;
    for (const float x : { grX, outX })
    {
        const juce::Rectangle<float> bar (x, (float) barTop, 12.0f, (float) barHeight);
        g.setColour (juce::Colour (0xFF0E0E12));
        g.fillRoundedRectangle (bar, 2.0f);
        g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0x80));
        g.drawRoundedRectangle (bar, 2.0f, 1.0f);
    }
    // Uses the same 18 dB range as the hanging graph, and likewise fills from the top down.
    const float gr = juce::jlimit (0.0f, 1.0f, -gainReduction / 18.0f);
    g.setColour (withAlphaFraction (meter, 0.9f * k));
    g.fillRect (grX + 1.5f, (float) barTop + 1.5f, 9.0f, span * gr);
    // OUT covers the top 24 dB: -6 dB fills three quarters, and -24 dB or less leaves the bar
    // empty.
    const float out = juce::jlimit (0.0f, 1.0f, (outLevel + 24.0f) / 24.0f);
    g.setColour (withAlphaFraction (juce::Colour (0xFFD8D8E0), 0.8f * k));
    g.fillRect (outX + 1.5f, bottom - 1.5f - out * span, 9.0f, out * span);
    const float p = juce::jlimit (0.0f, 1.0f, (outPeak + 24.0f) / 24.0f);
    g.setColour (withAlphaFraction (highlight, 0.9f * k));
    g.fillRect (outX + 1.0f, bottom - 1.5f - p * span - 0.5f, 10.0f, 1.5f);
    if (hasCeiling)
    {
        // On the same scale as OUT, but wider than the bar, so it can be told apart from the peak
        // mark. The -12 dB minimum puts it at half height or above.
        const float cp = juce::jlimit (0.0f, 1.0f, (ceilingDb + 24.0f) / 24.0f);
        g.setColour (withAlphaFraction (fenkTowardsWhite (meter, 0.8333333f), a));
        g.fillRect (outX - 3.0f, bottom - 1.5f - cp * span - 0.5f, 18.0f, 1.5f);
    }

    g.setFont (font);
    g.setColour (fenklegible::onPanel (withAlphaFraction (highlight, 0.6f * a)));
    fenkui::drawText (g, "GR", (int) grX - 4, (int) bottom + 2, 20, 12, juce::Justification::centred, false);
    fenkui::drawText (g, "OUT", (int) outX - 4, (int) bottom + 2, 20, 12, juce::Justification::centred, false);

    g.setFont (valueFont);
    g.setColour (fenklegible::onPanel (withAlphaFraction (meter, 0.95f * a * k)));
    fenkui::drawText (g, readoutText(), 10, 8, 90, 14, juce::Justification::centredLeft, false);
}

void FenkPostLimitDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The display has no use for the wheel, so the event goes on to the parent.
    fenkpostui::forwardWheelToParent (*this, e, wheel);
}
