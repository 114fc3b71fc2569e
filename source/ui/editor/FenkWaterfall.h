#pragma once

#include "engine/FenkTableBank.h"

#include <juce_core/juce_core.h>

// The pure rules of the WAVETABLE display's waterfall: which cycle a frame
// shows, the timbre names of a strip, and how the render scale thins the
// drawing. No JUCE graphics here, so the rules are checked without painting.
namespace fenkwaterfall
{
// BRIGHT, SOFT, FULL, JAG, WARP, STRETCH, DRIVE, FORMANT, PULSE W, CRUSH,
// CYCLE, WEIGHT; an index outside 0..11 is clamped.
juce::String axisName (int index);

// The bank a set of kind 2 (axis 1) or 3 (axis 2) reads its frames from:
// round((centre - first) / step), clamped to the last bank. A step of 0, a
// non-finite value or a negative index reads bank 0; kinds 0 and 1 have one.
int shownBankIndex (const FenkTableSet& set) noexcept;

// The cycle (2 periods of 2048 samples) shown for frame 0..63 (clamped): the
// live table of a set with axes when there is one, else the shown bank's
// level-0 frame.
const float* displayedCycle (const FenkTableSet& set, const float* liveTable, int frame) noexcept;

// "STRIP: BRIGHT A", with " +POS" for kind 2 and " x SOFT B" for kind 3.
juce::String stripText (const FenkTableSet& set);

// Steps by render scale s (1, 0.5, 0.25): frames every 2 / 4 / 8, banks and
// trail entries every 1 / 2 / 4.
int frameStep (float renderScale) noexcept;
int bankStep (float renderScale) noexcept;
inline int trailStep (float renderScale) noexcept { return bankStep (renderScale); }

// The depth 0..1 of bank l of n (0 with fewer than two banks).
inline float bankDepth (int l, int n) noexcept { return n < 2 ? 0.0f : (float) l / (float) (n - 1); }

// One trace's geometry in the display rectangle R (x, y, w, h) shrunk by 16:
// amplitude 0.2 h; depth 0 at the bottom left, depth 1 0.09 w to the right
// and h - 2 A higher.
struct Geometry
{
    float x = 0, y = 0, w = 0, h = 0;
    float pointX (float depth, float u) const noexcept { return x + depth * 0.09f * w + u * 0.91f * w; }
    float pointY (float depth, float value) const noexcept
    {
        const float a = 0.2f * h;
        return (y + h - a) - depth * (h - 2.0f * a) - value * a;
    }
};
} // namespace fenkwaterfall
