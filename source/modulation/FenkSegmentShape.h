#pragma once

#include <cmath>

// The five segment shapes shared by every drawn curve (MSEG, response curves,
// remaps) and by the envelope stages. Pure and allocation free: called from
// the audio thread by the envelopes and from any thread by the renderers.
//
// Segment types: 0 "CURVE", 1 "LINE", 2 "HOLD (STEP)", 3 "EXP", 4 "S-CURVE".
// All arithmetic is in 32-bit floats; the result is not clamped.
namespace fenksegment
{
constexpr int curve = 0;
constexpr int line = 1;
constexpr int hold = 2;
constexpr int exponential = 3;
constexpr int sCurve = 4;
constexpr int numTypes = 5;

// The label the editors show for a segment type ("CURVE" for anything unknown).
const char* typeLabel (int type) noexcept;
} // namespace fenksegment

// Value of one segment from a (t = 0) to b (t = 1) at position t in 0..1.
// c is the curvature -1..1 (used by CURVE and EXP only).
inline float evalSegmentShape (int type, float c, float a, float b, float t) noexcept
{
    const float d = b - a;
    switch (type)
    {
        case fenksegment::line:
            return a + d * t;
        case fenksegment::hold:
            return a;
        case fenksegment::exponential:
        {
            // The exponent grows with the size of the curvature; its sign picks
            // the end the curve hugs (c < 0 is the mirror image).
            const float p = 4.0f * std::abs (c) + 1.0f;
            if (c >= 0.0f)
                return a + d * std::pow (t, p);
            return a + d * (1.0f - std::pow (1.0f - t, p));
        }
        case fenksegment::sCurve:
            return a + d * (t * t * t * (6.0f * t * t - 15.0f * t + 10.0f));
        default:
        {
            // Quadratic Bezier with its control value c above the midpoint: it
            // passes through the midpoint + c / 2 at t = 0.5.
            const float u = 1.0f - t;
            const float control = (a + b) * 0.5f + c;
            return u * u * a + 2.0f * u * t * control + t * t * b;
        }
    }
}
