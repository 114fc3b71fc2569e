/*
 * Maps between component pixels and a unit square, holding the user's value apart from the point
 * where the ring is drawn. A mouse gesture moves both points and reports through onChange, while
 * the setters only store and repaint, so an owner can feed in polled positions without triggering
 * a report back. Both directions of the mapping use the same inset and must stay in step.
 */
#include "ui/modulation/FenkXyPad.h"

#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"

namespace
{
juce::Point<float> clampUnit (float x, float y)
{
    // jlimit alone would let a NaN through, so non-finite input becomes 0; this includes positive
    // infinity, which does not become 1.
    return { juce::jlimit (0.0f, 1.0f, std::isfinite (x) ? x : 0.0f), juce::jlimit (0.0f, 1.0f, std::isfinite (y) ? y : 0.0f) };
}
} // namespace

FenkXyPad::FenkXyPad() : padColour (fenkpalette::accentB) {}
FenkXyPad::~FenkXyPad() = default;

void FenkXyPad::setValue (float x, float y)
{
    value = clampUnit (x, y);
    repaint();
}

void FenkXyPad::setDisplayValue (float x, float y)
{
    drawn = clampUnit (x, y);
    repaint();
}

void FenkXyPad::setBackgroundImage (const juce::Image& image)
{
    background = image;
    repaint();
}

void FenkXyPad::setValueFromMouse (juce::Point<float> p)
{
    // With inset 15 and a width of 130 the usable width is 100, so x = 65 gives 0.5 and x = 5
    // clamps to 0. The divisor of at least 1 covers a component smaller than its insets.
    const float w = (float) juce::jmax (0, getWidth() - 2 * inset);
    const float h = (float) juce::jmax (0, getHeight() - 2 * inset);
    value = clampUnit ((p.x - (float) inset) / juce::jmax (w, 1.0f), (p.y - (float) inset) / juce::jmax (h, 1.0f));
    drawn = value;
    if (onChange)
        onChange (value.x, value.y);
    repaint();
}

void FenkXyPad::mouseDown (const juce::MouseEvent& e)
{
    if (onRightClick && e.mods.isRightButtonDown())
    {
        // Remembered until mouseUp, so that drags of the same gesture do not move the pad.
        rightGesture = true;
        onRightClick (e);
        return;
    }
    rightGesture = false;
    setValueFromMouse (e.position);
}

void FenkXyPad::mouseDrag (const juce::MouseEvent& e)
{
    if (! rightGesture)
        setValueFromMouse (e.position);
}

void FenkXyPad::mouseUp (const juce::MouseEvent&) { rightGesture = false; }

void FenkXyPad::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (onRightClick && e.mods.isRightButtonDown())
        return;
    // The first press has already moved the pad to the mouse; this recentres it and reports the
    // centre.
    value = drawn = { 0.5f, 0.5f };
    if (onChange)
        onChange (0.5f, 0.5f);
    repaint();
}

void FenkXyPad::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    if (background.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // The image is drawn only when the skin painted no frame of its own.
        if (! fenkcarapace::paintSkinnedFrame (g, this, bounds, 4.0f, juce::Colour (0xFF08090C), true, 1.0f)
            && ! g.getClipBounds().isEmpty())
        {
            g.setOpacity (1.0f);
            g.drawImage (background, bounds.toFloat(), juce::RectanglePlacement::stretchToFit);
        }
    }
    else
    {
        g.fillAll (juce::Colour (0xFF080808));
        g.setColour (juce::Colour (0xFFB4B4B4).withAlpha ((juce::uint8) 0x66));
        g.drawRect (bounds.toFloat(), 1.0f);
    }

    // Grid every 10 px from the centre; the centre lines twice as thick.
    const int w = getWidth(), h = getHeight();
    // The grid reaches 4 px beyond the value range on each side.
    const float gap = (float) (inset - 4);
    const float left = gap, top = gap;
    const float right = gap + (float) juce::jmax (0, w - 2 * (inset - 4));
    const float bottom = gap + (float) juce::jmax (0, h - 2 * (inset - 4));
    const float cx = (left + right) * 0.5f, cy = (top + bottom) * 0.5f;
    g.setColour (padColour.withAlpha ((juce::uint8) 0x1A));
    // The exact float comparison works because the first loop starts at cx itself. The second loop
    // starts one step on, so the translucent centre line is not drawn twice.
    auto vertical = [&] (float x) { g.drawLine (x, top, x, bottom, x == cx ? 2.0f : 1.0f); };
    auto horizontal = [&] (float y) { g.drawLine (left, y, right, y, y == cy ? 2.0f : 1.0f); };
    for (float x = cx; x >= left; x -= 10.0f) vertical (x);
    for (float x = cx + 10.0f; x <= right; x += 10.0f) vertical (x);
    for (float y = cy; y >= top; y -= 10.0f) horizontal (y);
    for (float y = cy + 10.0f; y <= bottom; y += 10.0f) horizontal (y);

    const float vw = (float) juce::jmax (0, w - 2 * inset), vh = (float) juce::jmax (0, h - 2 * inset);
    // Inverse of setValueFromMouse, applied to the drawn point rather than the value.
    const float mx = (float) inset + vw * drawn.x, my = (float) inset + vh * drawn.y;
    g.setColour (padColour.withAlpha ((juce::uint8) 0xBF));
    g.drawEllipse (mx - 9.0f, my - 9.0f, 18.0f, 18.0f, 2.4f);
}
