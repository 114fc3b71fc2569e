/*
 * Small stateless helpers for modulation displays: a guarded parameter read, the ground, the shape
 * menu, and the hit test and point sampling for contour segments.
 */
#include "ui/modulation/FenkModDisplayParts.h"

#include "modulation/FenkSegmentShape.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"

#include <cmath>

namespace fenkmoddisplay
{
float rawParameter (const FenkAudioProcessor* processor, const juce::String& id)
{
    if (processor == nullptr)
        return 0.0f;
    // An unknown ID yields a null pointer, and a value that is not finite is read as 0, so callers
    // can calculate with the result unchecked.
    if (auto* raw = processor->parameters.getRawParameterValue (id))
    {
        const float v = raw->load (std::memory_order_relaxed);
        return std::isfinite (v) ? v : 0.0f;
    }
    return 0.0f;
}

void paintGround (juce::Graphics& g, juce::Component& c, const juce::Image* image, bool fillWithoutImage)
{
    const auto bounds = c.getLocalBounds();
    if (image != nullptr && image->isValid())
    {
        // A valid image first asks for the skinned frame; the image itself is stretched in only
        // when that call returns false.
        if (! fenkcarapace::paintSkinnedFrame (g, &c, bounds, 4.0f, juce::Colour (0xFF08090C), true, 1.0f))
        {
            g.setOpacity (1.0f);
            g.drawImage (*image, bounds.toFloat(), juce::RectanglePlacement::stretchToFit);
        }
        return;
    }
    if (fillWithoutImage)
    {
        g.setColour (fenkpalette::shade);
        g.fillRoundedRectangle (bounds.toFloat(), 4.0f);
    }
}

juce::PopupMenu segmentTypeMenu (int types, int current)
{
    juce::PopupMenu menu;
    // Ids start at 1 because a dismissed JUCE menu returns 0.
    for (int type = 0; type < juce::jmin (types, fenksegment::numTypes); ++type)
        menu.addItem (type + 1, fenksegment::typeLabel (type), true, type == current);
    return menu;
}

int segmentAt (float x, float x0, float attackEnd, float decayEnd, float right)
{
    if (x < x0 || x > right)
        return -1;
    // A boundary belongs to the segment on its left: with ends at 48 and 128, x = 48 gives 0 and x
    // = 128 gives 1.
    if (x <= attackEnd)
        return 0;
    return x <= decayEnd ? 1 : 2;
}

void addSegment (juce::Path& path, int type, float bend, float xFrom, float xTo, float a, float b,
                 const std::function<float (float)>& yOf, int points)
{
    // Starts at 1, so the caller must already have the path at the segment's start. Four points
    // sample t = 0.25, 0.5, 0.75 and 1.
    for (int i = 1; i <= points; ++i)
    {
        const float t = (float) i / (float) points;
        path.lineTo (xFrom + t * (xTo - xFrom), yOf (evalSegmentShape (type, bend, a, b, t)));
    }
}
} // namespace fenkmoddisplay
