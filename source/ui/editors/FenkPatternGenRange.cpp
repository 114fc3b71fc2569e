/*
 * Lets the user pick a low and a high value on a bar, and shows that bar in a popup with its range
 * as text. A press picks what to drag, dragTo turns the pointer position into a new pair of
 * values, and store saves the pair, repaints and then reports it. The popup clamps the starting
 * pair and hooks the bar's onChange to redraw its own text.
 */
#include "ui/editors/FenkPatternGenRange.h"

#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace fenkpat
{
namespace
{
// Space left and right of the scale. valueAtX and paint write it out as 24 and 12, so these must
// change together.
constexpr float margin = 12.0f;
// Reach on each side of a handle's centre; the drawn handle is 3 px to each side, so it can be
// grabbed a little outside its outline.
constexpr float handleHit = 7.0f;

juce::String signedNumber (int v)
{
    return v > 0 ? "+" + juce::String (v) : juce::String (v);
}
} // namespace

// The step and the divisor are raised to at least 1 because later code divides by them. The bar
// starts at its full range.
GenRangeBar::GenRangeBar (int minV, int maxV, int stepV, int gap, int divisor)
    : minValue (minV), maxValue (maxV), step (juce::jmax (1, stepV)), minGap (gap), displayDivisor (juce::jmax (1, divisor)),
      lowValue (minV), highValue (maxV)
{
}

float GenRangeBar::xOf (int v) const noexcept
{
    // With a width of 300 and -24..24, value 0 lands at 12 + 24 * 276 / 48 = 150. The jmax avoids
    // a division by zero when both limits are equal.
    return margin + (float) (v - minValue) * ((float) getWidth() - 2.0f * margin) / (float) juce::jmax (1, maxValue - minValue);
}

int GenRangeBar::valueAtX (float x) const noexcept
{
    // Inverse of xOf, snapped to whole steps from minValue: width 300, 0..200 in steps of 5, x =
    // 81 gives 69 / 276 * 40 = 10 steps, so 50. A position outside the scale gives a value outside
    // the limits, which dragTo clamps.
    const double span = (double) juce::jmax (getWidth() - 24, 1);
    const double n = (x - margin) / span * (double) (maxValue - minValue) / (double) step;
    return (int) std::round (n) * step + minValue;   // halves away from zero
}

void GenRangeBar::store (int low, int high, bool final)
{
    // Both values are stored before the callbacks run, so a listener that reads the bar sees the
    // new pair.
    lowValue = low;
    highValue = high;
    repaint();
    if (onChange)
        onChange();
    if (onRangeChange)
        onRangeChange (lowValue, highValue, final);
}

void GenRangeBar::dragTo (float x)
{
    const int v = valueAtX (x);
    int low = lowValue, high = highValue;
    if (dragMode == 1)
        low = v < minValue ? minValue : juce::jmin (v, highValue - minGap);
    else if (dragMode == 2)
        high = v < lowValue + minGap ? lowValue + minGap : juce::jmin (v, maxValue);
    else if (dragMode == 3)
    {
        // Moves the whole range at constant width, keeping the pointer's offset from the low side.
        // Pressing at -6 in -12..0 and dragging to 20 asks for a low of 14; with a maximum of 24
        // it stops at 12, giving 12..24.
        const int w = pressHigh - pressLow;
        const int c = v + (pressLow - pressValue);
        low = c < minValue ? minValue : juce::jmin (c, maxValue - w);
        high = low + w;
    }
    // Moves within one step end here, so listeners are not called for an unchanged pair.
    if (low == lowValue && high == highValue)
        return;
    changed = true;
    store (low, high, false);
}

void GenRangeBar::mouseDown (const juce::MouseEvent& e)
{
    if (onDragStart)
        onDragStart();
    const float x = e.position.x;
    const float loX = xOf (lowValue), hiX = xOf (highValue);
    const bool onLow = std::abs (x - loX) <= handleHit, onHigh = std::abs (x - hiX) <= handleHit;
    // With close or equal handles, a press left of the low centre takes the low one and any other
    // press takes the high one, so either can be pulled away.
    if (onLow && onHigh)
        dragMode = x < loX ? 1 : 2;
    else if (onLow)
        dragMode = 1;
    else if (onHigh)
        dragMode = 2;
    else
        dragMode = loX < x && x < hiX ? 3 : (x < loX ? 1 : 2);
    // The press state must be complete and changed cleared before dragTo, which may set changed
    // again for the final report in mouseUp.
    pressValue = valueAtX (x);
    pressLow = lowValue;
    pressHigh = highValue;
    changed = false;
    if (dragMode == 1 || dragMode == 2)
        dragTo (x);   // a click beside the bar moves the nearer side there
}

void GenRangeBar::mouseDrag (const juce::MouseEvent& e)
{
    dragTo (e.position.x);
}

void GenRangeBar::mouseUp (const juce::MouseEvent&)
{
    if (changed)
    {
        changed = false;
        if (onRangeChange)
            onRangeChange (lowValue, highValue, true);
    }
    dragMode = 0;
}

void GenRangeBar::mouseDoubleClick (const juce::MouseEvent&)
{
    // Cleared so that a later release does not report the same range as final a second time.
    changed = false;
    store (minValue, maxValue, true);
}

juce::String GenRangeBar::valueLabel (int v) const
{
    if (showUnits)
        return (signedLabels && v > 0 ? "+" : "") + juce::String (v) + unitText;
    // Integer division: with a divisor of 12, 24 reads +2.
    return v == 0 ? juce::String ("KEY") : signedNumber (v / displayDivisor);
}

juce::String GenRangeBar::rangeText() const
{
    if (showUnits)
        return valueLabel (lowValue) + " .. " + valueLabel (highValue);
    // A zero end reads 0 here, not KEY. With a divisor of 12, -24 and 12 read "-2 .. +1 OCT".
    return signedNumber (lowValue / displayDivisor) + " .. " + signedNumber (highValue / displayDivisor)
           + (displayDivisor == 12 ? " OCT" : "");
}

void GenRangeBar::paint (juce::Graphics& g)
{
    const float a = fenkcarapace::panelAlphaFor (this);
    const int w = getWidth(), h = getHeight();
    const juce::Rectangle<int> frame (12, 6, w - 24, h - 24);
    if (fenkcarapace::isSkinActiveFor (this))
    {
        if (auto* host = fenkcarapace::findSkinHost (this))
            host->paintBackdrop (g, *this, frame);
        fenkcarapace::drawTintedFrame (g, frame.toFloat(), 2.0f, juce::Colour (0xFF141414), true, 1.0f);
    }
    else
    {
        g.setColour (juce::Colour (0xFF141414));
        g.fillRect (frame);
        g.setColour (juce::Colour (0xFF333333));
        g.drawRect (frame, 1);
    }

    const float loX = xOf (lowValue), hiX = xOf (highValue);
    g.setColour (fenkScaleAlpha (fenkpalette::accentA, 0.28 * a));
    g.fillRect (loX, 7.0f, juce::jmax (hiX - loX, 1.0f), (float) h - 26.0f);

    g.setFont (fenkVerdanaFont (9.0f, juce::Font::plain));
    // Marks start at minValue, so -24..24 with a labelStep of 12 marks -24, -12, 0, 12 and 24. The
    // jmax keeps a labelStep of 0 from looping forever.
    for (int v = minValue; v <= maxValue; v += juce::jmax (1, labelStep))
    {
        const float x = xOf (v);
        const auto colour = ! showUnits && v == 0 ? fenkScaleAlpha (fenkpalette::accentA, 0.9 * a)
                                                  : fenkScaleAlpha (fenkpalette::dimText, 0.45 * a);
        g.setColour (colour);
        g.fillRect (x - 0.5f, 6.0f, 1.0f, (float) h - 24.0f);
        fenkui::drawText (g, valueLabel (v), juce::Rectangle<float> (x - 20.0f, (float) h - 16.0f, 40.0f, 12.0f),
                    juce::Justification::centred, false);
    }

    for (const float x : { loX, hiX })
    {
        const juce::Rectangle<float> handle (x - 3.0f, 3.0f, 6.0f, (float) h - 18.0f);
        g.setColour (fenkScaleAlpha (fenkpalette::accentA, a));
        g.fillRoundedRectangle (handle, 1.5f);
        g.setColour (juce::Colour (0xFF141414).withAlpha (a));
        g.drawRoundedRectangle (handle, 1.5f, 1.0f);
    }
}

//==============================================================================
GenRangePopup::GenRangePopup (juce::String t) : title (std::move (t)), hasRange (false), bar (0, 1, 1, 0, 1)
{
    // The bar gets placeholder limits and is not added as a child, so it stays hidden.
    setSize (300, 58);
}

GenRangePopup::GenRangePopup (juce::String t, int minV, int maxV, int stepV, int gap, int divisor, int low, int high)
    : title (std::move (t)), hasRange (true), bar (minV, maxV, stepV, gap, divisor)
{
    // Low is clamped first because the limits for high depend on it. For 0..200 with a gap of 10,
    // a pair of 250 and 20 becomes 190 and 200. Writing the fields directly fires no callback.
    bar.lowValue = low < bar.minValue ? bar.minValue : juce::jmin (low, bar.maxValue - bar.minGap);
    bar.highValue = juce::jlimit (bar.lowValue + bar.minGap, juce::jmax (bar.lowValue + bar.minGap, bar.maxValue), high);
    // This slot belongs to the popup: replacing it would leave the range text stale during a drag.
    // Other listeners can use onRangeChange.
    bar.onChange = [this] { repaint(); };
    addAndMakeVisible (bar);
    setSize (300, 112);
}

void GenRangePopup::resized()
{
    bar.setBounds (0, 22, getWidth(), 64);
}

void GenRangePopup::paint (juce::Graphics& g)
{
    const float a = fenkcarapace::panelAlphaFor (this);
    g.setColour (fenkScaleAlpha (fenkpalette::accentA, a));
    g.setFont (fenkUiFontFor (this, 11.0f));
    fenkui::drawText (g, title, 10, 4, getWidth() - 20, 16, juce::Justification::centredLeft, true);
    g.setColour (fenkScaleAlpha (fenkpalette::dimText, a));
    if (hasRange)
    {
        g.setFont (fenkDisplayFontFor (this, 14.0f));
        fenkui::drawText (g, bar.rangeText(), 10, getHeight() - 24, getWidth() - 20, 18, juce::Justification::centred, true);
    }
    else
    {
        g.setFont (fenkUiFontFor (this, 10.0f));
        fenkui::drawText (g, noRangeText, 10, 28, getWidth() - 20, 20, juce::Justification::centredLeft, true);
    }
}

void GenRangePopup::ChromeLnf::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g,
                                                         const juce::Path& path, juce::Image&)
{
    if (! fenkcarapace::paintSkinnedFrame (g, &box, path.getBounds().getSmallestIntegerContainer(), 3.0f,
                                           juce::Colour (0xFF1E1E1E), false, 1.0f))
    {
        g.setColour (juce::Colour (0xFF1E1E1E));
        g.fillPath (path);
    }
    g.setColour (juce::Colour (0xFF444444));
    g.strokePath (path, juce::PathStrokeType (1.0f));
}
} // namespace fenkpat
