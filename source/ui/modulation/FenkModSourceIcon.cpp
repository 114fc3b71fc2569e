/*
 * Draws a source icon as strokes and fills at fixed offsets from a centre point, with the colour
 * set once before the shape is chosen. Offsets are not scaled here, so another size needs a
 * transform on the Graphics. y grows downwards, so negative y offsets lie above the centre.
 */
#include "ui/modulation/FenkModSourceIcon.h"

namespace
{
const juce::PathStrokeType lineStroke (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

// Strokes one open line through the offsets in the colour already set on g. The first offset
// starts the sub-path and the others extend it.
void polyline (juce::Graphics& g, float cx, float cy, std::initializer_list<juce::Point<float>> offsets)
{
    juce::Path p;
    bool first = true;
    for (const auto& o : offsets)
    {
        if (first)
            p.startNewSubPath (cx + o.x, cy + o.y);
        else
            p.lineTo (cx + o.x, cy + o.y);
        first = false;
    }
    g.strokePath (p, lineStroke);
}
} // namespace

void drawModSourceIcon (juce::Graphics& g, int sourceType, juce::Point<float> centre, juce::Colour colour)
{
    const float cx = centre.x, cy = centre.y;
    g.setColour (colour);
    switch (sourceType)
    {
        case 0:   // LFO: one sine period
        {
            juce::Path p;
            // The control points lie 13 units off the axis, but a cubic reaches only three
            // quarters of that, so the wave peaks 9.75 units above and below the centre.
            p.startNewSubPath (cx - 14, cy);
            p.cubicTo (cx - 10, cy - 13, cx - 4, cy - 13, cx, cy);
            p.cubicTo (cx + 4, cy + 13, cx + 10, cy + 13, cx + 14, cy);
            g.strokePath (p, lineStroke);
            break;
        }
        // An envelope outline: up to a peak, down to a level that is held from -3 to 7, then down
        // to the base line.
        case 1: polyline (g, cx, cy, { { -15, 10 }, { -9, -11 }, { -3, -2 }, { 7, -2 }, { 14, 10 } }); break;
        case 2:   // CONTEXT: a keyboard
            g.drawRoundedRectangle (cx - 14, cy - 9, 28, 18, 1.5f, 1.5f);
            for (float x : { cx - 7, cx, cx + 7 })
                g.drawLine (x, cy - 9, x, cy + 9, 1.0f);
            break;
        // Neighbouring points share either x or y, which gives flat steps 7 units wide joined by
        // vertical jumps.
        case 3:
            polyline (g, cx, cy,
                      { { -14, 8 }, { -7, 8 }, { -7, -4 }, { 0, -4 }, { 0, 3 }, { 7, 3 }, { 7, -10 }, { 14, -10 } });
            break;
        case 4:   // MACRO: a knob
            g.drawEllipse (cx - 11, cy - 11, 22, 22, 1.5f);
            g.drawLine (cx, cy, cx + 6, cy - 8, 1.5f);
            break;
        // A swing around the axis, largest at -10 and dying away to 0 on the right.
        case 5:
            polyline (g, cx, cy,
                      { { -14, 0 }, { -11, -7 }, { -9, 6 }, { -6, -10 }, { -3, 8 }, { 0, -6 }, { 3, 4 }, { 6, -3 },
                        { 9, 2 }, { 12, -1 }, { 14, 0 } });
            break;
        case 6:   // PACHINKO: pegs and a ball
        {
            const int pegs[] = { 4, 3, 4 };
            for (int r = 0; r < 3; ++r)
                for (int i = 0; i < pegs[r]; ++i)
                {
                    // The middle row moves right by half the 7 unit spacing: its pegs at -7, 0 and
                    // 7 sit between the outer rows' -10.5, -3.5, 3.5 and 10.5.
                    const float x = cx - 10.5f + 3.5f * (r == 1 ? 1.0f : 0.0f) + 7.0f * (float) i;
                    const float y = cy - 6.0f + 7.0f * (float) r;
                    g.fillEllipse (x - 1.2f, y - 1.2f, 2.4f, 2.4f);
                }
            // The ball is centred over the third peg of the top row, both at x 3.5.
            g.fillEllipse (cx + 3.5f - 3.0f, cy - 12.0f - 3.0f, 6.0f, 6.0f);
            break;
        }
        case 7:   // X/Y PAD
            g.drawRoundedRectangle (cx - 12, cy - 12, 24, 24, 1.5f, 1.5f);
            g.drawLine (cx, cy - 12, cx, cy + 12, 1.0f);
            g.drawLine (cx - 12, cy, cx + 12, cy, 1.0f);
            g.fillEllipse (cx + 5 - 3, cy - 4 - 3, 6, 6);
            break;
        case 8:
        {
            // One path mixes straight and curved segments, so polyline cannot draw it.
            juce::Path p;
            p.startNewSubPath (cx - 14, cy + 9);
            p.lineTo (cx - 6, cy - 9);
            p.quadraticTo (cx + 2, cy - 9, cx + 4, cy + 3);
            p.lineTo (cx + 14, cy - 5);
            g.strokePath (p, lineStroke);
            break;
        }
        case 9:   // PLAY: bars and a play triangle
        {
            const float heights[] = { 6, 11, 4, 8 };
            // The bars share a base line at cy + 9, hence the top is that line minus the height.
            // At 5 wide and 7.5 apart they leave gaps of 2.5.
            for (int i = 0; i < 4; ++i)
                g.fillRect (cx - 14 + 7.5f * (float) i, cy + 9 - heights[i], 5.0f, heights[i]);
            juce::Path t;
            t.addTriangle (cx - 3, cy - 13, cx - 3, cy - 5, cx + 4, cy - 9);
            g.fillPath (t);
            break;
        }
        default: break;
    }
}
