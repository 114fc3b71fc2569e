/*
 * Turns a segment type number into display text; 0 has no case and gets CURVE from the default.
 */
#include "modulation/FenkSegmentShape.h"

namespace fenksegment
{
const char* typeLabel (int type) noexcept
{
    switch (type)
    {
        case line:        return "LINE";
        case hold:        return "HOLD (STEP)";
        case exponential: return "EXP";
        case sCurve:      return "S-CURVE";
        default:          return "CURVE";
    }
}
} // namespace fenksegment
