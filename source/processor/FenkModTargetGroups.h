#pragma once

// Groups of modulation targets by index (FenkModTargetTable order), for the
// sequence target grids and the editors.
namespace fenkmodtargets
{
inline bool isPostCompEqTarget (int t) noexcept { return t >= 429 && t <= 463; }
inline bool isPostImageTarget (int t) noexcept { return t >= 475 && t <= 477; }
inline bool isPostLimiterTarget (int t) noexcept { return t >= 480 && t <= 483; }
// "lfo" N "_" key of slot 0..11, key 0..23.
inline int lfoTargetIndex (int slot, int key) noexcept { return 70 + 24 * slot + key; }
// The effect of a SYNC MULT target: 2 CHORUS for 561, 3 DELAY for 562, else 5 SMEAR.
inline int fxSyncMultTargetEffect (int t) noexcept { return t == 561 ? 2 : (t == 562 ? 3 : 5); }
// The effect of an on/off target: 6 REZN8R for 564, else t - 506.
inline int fxOnTargetEffect (int t) noexcept { return t == 564 ? 6 : t - 506; }
// Band (0..7) and field (0 frequency, 1 gain, 2 Q) of a POST EQ band
// target; false (both left alone) for any other target.
inline bool postEqTargetBand (int t, int& band, int& field) noexcept
{
    if (t < 440 || t > 463)
        return false;
    band = (t - 440) / 3;
    field = (t - 440) % 3;
    return true;
}
} // namespace fenkmodtargets
