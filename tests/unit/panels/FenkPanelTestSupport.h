/*
 * Gives the panel tests hand-made mouse and wheel events, and ways to judge what a component
 * painted. Events are passed directly to a component's handlers, so no real pointer is involved.
 * Painted results are checked by counting pixels near a colour in a snapshot, which can also be
 * written to disk.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace fenkpaneltest
{
// Receives the wheel events a display passes on.
struct WheelParent : juce::Component
{
    int wheels = 0;
    // Kept as received, so a test can tell whether the sender converted the position to this
    // component's coordinates.
    juce::Point<float> lastPosition;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&) override
    {
        ++wheels;
        lastPosition = e.position;
    }
};

inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> at,
                                    juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                    int clicks = 1)
{
    static juce::int64 millis = 1000;
    // Each event is 50 ms later than the one before, so time never stands still or runs backwards
    // within a gesture.
    millis += 50;
    const juce::Time when (millis);
    // The position doubles as the mouse-down position, so a drag event reports no distance from
    // its start; handlers must use the position itself.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &c, &c, when, at, when, clicks, false);
}

inline juce::MouseWheelDetails wheel (float dy, bool reversed = false)
{
    juce::MouseWheelDetails w {};
    w.deltaX = 0.0f;
    w.deltaY = dy;
    w.isReversed = reversed;
    w.isSmooth = false;
    w.isInertial = false;
    return w;
}

// Where PNG snapshots go when FENK_SNAPSHOT_DIR is set (for looking at them).
inline void saveSnapshot (const juce::Image& image, const char* name)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("FENK_SNAPSHOT_DIR", {});
    if (dir.isEmpty())
        return;
    juce::File file = juce::File (dir).getChildFile (name);
    // JUCE's file stream appends to an existing file, so an old snapshot has to go first.
    file.deleteFile();
    // Over a dark panel, as in the editor (the displays draw white labels).
    juce::Image shown (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    {
        juce::Graphics g (shown);
        g.fillAll (juce::Colour (0xFF26262C));
        g.drawImageAt (image, 0, 0);
    }
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (shown, out);
}

// Counts pixels whose colour is within tolerance of c.
inline int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour c, int tolerance = 24)
{
    int n = 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    // Clipping keeps the pixel reads inside the image; an area wholly outside counts 0.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = data.getPixelColour (x, y);
            // Each channel must be within the tolerance, and alpha is ignored. Pure red with 60
            // accepts red from 195 up and green and blue up to 60.
            if (std::abs (p.getRed() - c.getRed()) <= tolerance && std::abs (p.getGreen() - c.getGreen()) <= tolerance
                && std::abs (p.getBlue() - c.getBlue()) <= tolerance)
                ++n;
        }
    return n;
}
} // namespace fenkpaneltest
