#pragma once

struct FenkVoice;
struct FenkRenderSettings;

// The per-voice bounds of a voice's mip choice where "pitch", "fm_amount" or
// "fm_clean" have per-voice routes: how far the voice's own modulation may
// take it before the next choice (once per block and at note-on).
//
// Audio thread only; the pitch estimate is state of the voice.
namespace fenkheadroom
{
// Semitones the voice's per-voice pitch routes may add: 0 without such
// routes. The first call after a note-on (first) and a voice younger than
// one block take the routes' whole depth; later calls measure the voice's
// non-looping MOD ENVs (routes without a TIME curve) at their present value
// and allow twice their rise over the last block plus half a semitone, the
// other routes at their whole depth, never more than the whole depth.
float voicePitchHeadroom (FenkVoice& v, const FenkRenderSettings& s, bool first) noexcept;

// The FM index bound: the block's index without per-voice "fm_amount"
// routes; for a voice younger than one block the larger of the block's
// index and its ceiling with every per-voice depth; later the larger of the
// block's index and 10 b^2, b the block's amount plus the voice's sum.
double voiceFmIndex (const FenkVoice& v, const FenkRenderSettings& s) noexcept;

// FM CLEAN (target 497) the same way: the block value without per-voice
// routes, the larger of the block value and its ceiling for a young voice,
// else the block value plus the voice's sum; 0..1.
double voiceFmClean (const FenkVoice& v, const FenkRenderSettings& s) noexcept;
} // namespace fenkheadroom
