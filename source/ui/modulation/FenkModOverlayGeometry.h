#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// The geometry of the mod overlay's targets, in overlay pixels: a knob's ring
// band and ring stack, a rectangle target's stack bars and the keep-out
// test. The hit tests and the painting use the same numbers.
namespace fenkmodgeom
{
// The knob radius of a round target of width w.
constexpr float knobRadiusFactor = 0.42f;
constexpr float ringInner = 2.0f;     // the active ring spans r - 2 .. r + 4
constexpr float ringOuter = 4.0f;
constexpr float stackFirst = 6.0f;    // stack ring j: r + 6 + 5 j
constexpr float stackStep = 5.0f;
constexpr float stackRingTolerance = 2.2f;
constexpr float barFirst = 7.0f;      // stack bar j: 7 + 5 j from the centre line
constexpr float barStep = 5.0f;
constexpr float barTolerance = 2.8f;
constexpr float barReach = 2.0f;      // along the bar, beyond its ends
constexpr int keepOutMargin = 2;
// Distances are compared with this slack, so a hit band's stated ends count
// whatever the float rounding of the distance.
constexpr float edgeSlack = 1.0e-4f;

struct Round
{
    float cx = 0.0f, cy = 0.0f, r = 0.0f;

    float distance (juce::Point<float> p) const noexcept { return std::hypot (p.x - cx, p.y - cy); }
    bool inKnobReach (float d) const noexcept { return d <= r + ringOuter + edgeSlack; }
    bool onActiveRing (float d) const noexcept
    {
        return d >= r - ringInner - edgeSlack && d <= r + ringOuter + edgeSlack;
    }
    bool onKnobFace (float d) const noexcept { return d < r - ringInner - edgeSlack; }
    float stackRadius (int j) const noexcept { return r + stackFirst + stackStep * (float) j; }
    bool onStackRing (float d, int j) const noexcept { return std::abs (d - stackRadius (j)) <= stackRingTolerance + edgeSlack; }
    // How far a stack of n rings reaches (n > 0).
    float stackReach (int n) const noexcept
    {
        return r + stackFirst + stackRingTolerance + stackStep * (float) (n - 1);
    }
};

// Centre in whole pixels (the division truncates), radius 0.42 w.
inline Round roundOf (juce::Rectangle<int> b) noexcept
{
    return { (float) (b.getX() + b.getWidth() / 2), (float) (b.getY() + b.getHeight() / 2),
             knobRadiusFactor * (float) b.getWidth() };
}

inline bool containsPoint (juce::Rectangle<int> r, juce::Point<float> p) noexcept
{
    return r.getWidth() > 0 && r.getHeight() > 0 && p.x >= (float) r.getX() && p.x < (float) r.getRight()
        && p.y >= (float) r.getY() && p.y < (float) r.getBottom();
}

// The keep-out area counts only when it is not empty, grown by 2 px.
inline bool inKeepOut (juce::Rectangle<int> keepOut, juce::Point<float> p) noexcept
{
    if (keepOut.getWidth() <= 0 || keepOut.getHeight() <= 0)
        return false;
    return containsPoint (keepOut.expanded (keepOutMargin), p);
}

// The position of stack bar j across the value axis: a height for a
// horizontal target, an x for a vertical one.
inline float barPosition (juce::Rectangle<int> b, bool vertical, int j) noexcept
{
    const float centre = vertical ? (float) b.getX() + 0.5f * (float) b.getWidth()
                                  : (float) b.getY() + 0.5f * (float) b.getHeight();
    return centre - (barFirst + barStep * (float) j);
}

inline bool onStackBar (juce::Rectangle<int> b, bool vertical, int j, juce::Point<float> p) noexcept
{
    const float along = vertical ? p.y : p.x;
    const float start = (float) (vertical ? b.getY() : b.getX());
    const float length = (float) (vertical ? b.getHeight() : b.getWidth());
    if (along < start - barReach || along > start + length + barReach)
        return false;
    return std::abs ((vertical ? p.x : p.y) - barPosition (b, vertical, j)) <= barTolerance + edgeSlack;
}
} // namespace fenkmodgeom
