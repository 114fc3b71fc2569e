#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class FenkAudioProcessor;

// Pieces the modulation displays share. Message thread only.
namespace fenkmoddisplay
{
// A parameter's raw value; 0 without a processor, for an unknown ID or a
// value that is not finite.
float rawParameter (const FenkAudioProcessor* processor, const juce::String& id);

// The display's ground: with a valid image, the skin's frame when a skin is
// active, else the image stretched to the bounds; without one, the bounds
// as a rounded rectangle of the palette's shade colour when fillWithoutImage.
void paintGround (juce::Graphics& g, juce::Component& c, const juce::Image* image, bool fillWithoutImage);

// The segment type menu: the first `types` types with ids 1..types, the
// current one ticked.
juce::PopupMenu segmentTypeMenu (int types, int current);

// Segment of an envelope contour under x: 0 up to attackEnd, 1 up to
// decayEnd, 2 up to right, -1 outside x0..right.
int segmentAt (float x, float x0, float attackEnd, float decayEnd, float right);

// Appends `points` points of a segment of shape `type` and bend from level a
// to b between xFrom and xTo; yOf maps a level to y.
void addSegment (juce::Path& path, int type, float bend, float xFrom, float xTo, float a, float b,
                 const std::function<float (float)>& yOf, int points = 24);
// A bend drag of one envelope segment, from the press to the release.
struct BendDrag
{
    int segment = -1;   // -1: no drag
    float startY = 0.0f, startBend = 0.0f;

    void begin (int seg, float y, float bend) noexcept
    {
        segment = seg;
        startY = y;
        startBend = bend;
    }
    bool active() const noexcept { return segment >= 0; }
    // Dragging up by the whole contour height adds 2; held to -1..1.
    float bendAt (float y, float contourHeight) const noexcept
    {
        return juce::jlimit (-1.0f, 1.0f, (startY - y) / contourHeight * 2.0f + startBend);
    }
    // Ends the drag and gives its segment (-1 when none was running).
    int finish() noexcept
    {
        const int s = segment;
        segment = -1;
        return s;
    }
};
} // namespace fenkmoddisplay
