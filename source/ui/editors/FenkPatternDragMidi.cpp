/*
 * Draws the handle and turns a mouse press and drag into a single export call. mouseDown re-arms
 * dragStarted, and mouseDrag sets it once the pointer is far enough from the press point, so later
 * moves of the same press do nothing.
 */
#include "ui/editors/FenkPatternDragMidi.h"

#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkPaintWatch.h"

namespace fenkpat
{
DragMidiHandle::DragMidiHandle()
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void DragMidiHandle::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    if (! fenkcarapace::paintSkinnedFrame (g, this, bounds, 3.0f, juce::Colour (0xFF141414), false, 1.0f))
    {
        g.fillAll (juce::Colour (0xFF141414));
        g.setColour (juce::Colour (0xFF333333));
        g.drawRect (bounds.toFloat(), 1.0f);
    }
    g.setColour (fenkScaleAlpha (juce::Colour (0xFFA5A5A5), fenkcarapace::panelAlphaFor (this)));
    g.setFont (fenkVerdanaFont (10.0f, juce::Font::plain));
    fenkui::drawText (g, "DRAG MIDI", bounds, juce::Justification::centred, true);
}

void DragMidiHandle::mouseDown (const juce::MouseEvent&)
{
    dragStarted = false;
}

void DragMidiHandle::mouseDrag (const juce::MouseEvent& e)
{
    if (dragStarted || juce::roundToInt (e.getDistanceFromDragStart()) < dragThreshold)
        return;
    // Set before the callback, so a drag event that arrives while onDragOut is still running
    // cannot start a second export.
    dragStarted = true;
    if (onDragOut)
        onDragOut();
}
} // namespace fenkpat
