/*
 * Derives a cycle phase from a song position and decides which slots follow the song. The phase
 * functions depend on their arguments alone, so a jump of the host needs no history, while
 * advanceLockedPhase compares the last phase with the new one to report a wrap.
 */
#include "modulation/FenkSongLock.h"

#include <algorithm>
#include <cmath>

namespace fenksonglock
{
namespace
{
int normalAnchor (int anchor) noexcept { return anchor < 0 || anchor > 3 ? 0 : anchor; }
} // namespace

double syncCycleBeats (double beats, int steps) noexcept
{
    const double b = std::isfinite (beats) ? std::max (beats, 0.0001) : 0.0001;
    return b * (steps < 2 ? 1 : steps);
}

double songPhase (double p, double length) noexcept
{
    if (! (length > 0.0) || ! std::isfinite (p) || ! std::isfinite (length))
        return 0.0;
    const double x = p / length;
    // floor rounds down, so positions before the song start work too: -1 beat in a cycle of 4
    // gives 0.75.
    const double q = x - std::floor (x);
    return q >= 0.0 && q < 1.0 ? q : 0.0;
}

double loopedSongPhase (double p, double length, double s, double e) noexcept
{
    if (! (length > 0.0) || ! std::isfinite (p) || ! std::isfinite (length))
        return 0.0;
    // Positions before the song start hold at phase 0.
    const double x = std::max (p / length, 0.0);
    s = s > 0.0 ? std::min (s, 1.0) : 0.0;
    e = e > 0.0 ? std::min (e, 1.0) : 0.0;
    if (s > e)
        std::swap (s, e);
    if (x < e)
        return x;
    if (e == s)
        return s;
    // With a loop from 0.25 to 0.75, x 1.0 gives fmod (0.75, 0.5) + 0.25 = 0.5. An empty loop has
    // returned above, as fmod by 0 is NaN.
    return std::fmod (x - s, e - s) + s;
}

double oneShotSongPhase (double p, double length, bool oneShot, double s, double e) noexcept
{
    if (! (length > 0.0) || ! std::isfinite (p) || ! std::isfinite (length))
        return 0.0;
    if (! oneShot)
        return loopedSongPhase (p, length, s, e);
    return std::min (std::max (p / length, 0.0), 1.0);
}

double advanceLockedPhase (double a, double b, bool& wrapped) noexcept
{
    double d = b - a;
    if (d > 0.5)
        d -= 1.0;
    else if (d < -0.5)
        d += 1.0;
    if (d > -0.000001 && d < 0.0)
    {
        wrapped = false;
        return a;
    }
    // From 0.9 to 0.1, d is -0.8 and becomes 0.2: a forward move past the end. From 0.1 to 0.9 it
    // becomes -0.2, a backward move that reports no wrap.
    wrapped = a > b && d > 0.0;
    return b;
}

bool lfoLocksToSong (int anchor, bool retrigger) noexcept
{
    const int a = normalAnchor (anchor);
    return a == 2 || (a == 0 && ! retrigger);
}

bool msegLocksToSong (int anchor, bool loopMode, bool retrigger) noexcept
{
    const int a = normalAnchor (anchor);
    return a == 2 || (a == 0 && loopMode && ! retrigger);
}
} // namespace fenksonglock
