/*
 * Turns one filter's block values, modulation sums and pitch into the bank's coefficients, then
 * fires a strike waiting on that filter. setupResoFilter returns early when no strike is armed and
 * the voice's stamp, the input and the bank's generation are as the last full set-up left them.
 * Otherwise makeResoParams builds a bounded record, the coefficients are computed from it and the
 * inputs are remembered. A strike follows the coefficients and is used up by one call.
 */
#include "engine/FenkResoSetup.h"
#include "engine/FenkVoice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fenkreso
{
namespace
{
float finiteOr (float v, float fallback) noexcept { return std::isfinite (v) ? v : fallback; }

float sum (float block, float voice, float lo, float hi) noexcept
{
    // Each addend falls back to 0 on its own, so a NaN modulation leaves the block value in force;
    // std::clamp alone would let NaN through.
    return std::clamp (finiteOr (block, 0.0f) + finiteOr (voice, 0.0f), lo, hi);
}
} // namespace

FenkResoParams makeResoParams (const FenkVoice& v, const FenkResoSetupInput& in) noexcept
{
    const double rate = in.sampleRate > 0.0 ? in.sampleRate : 48000.0;
    FenkResoParams p;

    // The bank's fundamental follows the voice by the key tracking amount,
    // around the anchor note.
    const double anchorHz = 440.0 * std::exp2 ((finiteOr (in.anchor, 60.0f) - 69.0) / 12.0);
    const double f = std::isfinite (in.frequency) ? in.frequency : anchorHz;
    const double track = finiteOr (in.keytrack, 0.0f);
    // Tracking scales the distance from the anchor in octaves: anchor 440 Hz, voice 880 Hz and
    // track 0.5 give 440 x 2^0.5, about 622 Hz. The 0.001 floor keeps the logarithm finite for a
    // zero or negative frequency.
    p.f0 = (float) (anchorHz * std::exp2 (track * std::log2 (std::max (0.001, f / anchorHz))));
    p.noteFrequency = (float) std::max (0.0, f);

    const auto& b = in.block;
    const auto& m = in.sums;
    p.inharm = sum (b.inharmonicity, m.inharm, -1.0f, 1.0f);
    p.damp = sum (b.damping, m.damp, -1.0f, 1.0f);
    p.position = sum (b.strikePosition, m.position, 0.0f, 1.0f);
    p.spread = in.stereo ? sum (b.spread, m.spread, 0.0f, 1.0f) : 0.0f;
    p.mix = sum (b.mix, m.mix, 0.0f, 1.0f);

    const float x = std::clamp (finiteOr (in.normalisedCutoff, 1.0f), 0.0f, 1.0f);
    // Exponential: 0 gives 20 Hz, 0.5 about 632 Hz and 1 gives 20 kHz, held below half the sample
    // rate.
    p.cutoff = (float) std::min (0.49 * rate, 20.0 * std::pow (1000.0, (double) x));
    p.resonance = std::clamp (finiteOr (in.resonance, 0.0f), 0.0f, 1.0f);
    p.modes = std::clamp ((int) b.modes, 1, FenkResoBank::modeCount);
    p.autogain = b.autoGain;
    p.gain = finiteOr (b.gain, 0.0f);
    p.seed = (int32_t) v.stamp;
    p.material = in.material;
    return p;
}

namespace
{
// Floats compare by their bits, so a NaN equals itself and 0 against -0 merely costs a recompute.
// A field added to the input must be added here too, or a change in it alone would be skipped.
bool sameSetupInput (const FenkResoSetupInput& a, const FenkResoSetupInput& b) noexcept
{
    auto same = [] (const auto& x, const auto& y) noexcept { return std::memcmp (&x, &y, sizeof (x)) == 0; };
    const auto &p = a.block, &q = b.block;
    const auto &m = a.sums, &n = b.sums;
    return a.filter == b.filter && a.material == b.material && same (a.resonance, b.resonance)
        && same (a.normalisedCutoff, b.normalisedCutoff) && same (a.keytrack, b.keytrack) && same (a.anchor, b.anchor)
        && same (a.frequency, b.frequency) && same (a.envAttack, b.envAttack) && a.stereo == b.stereo
        && a.controlRate == b.controlRate && same (a.sampleRate, b.sampleRate)
        && p.modes == q.modes && p.autoGain == q.autoGain && same (p.gain, q.gain)
        && same (p.inharmonicity, q.inharmonicity) && same (p.damping, q.damping)
        && same (p.strikePosition, q.strikePosition) && same (p.excitation, q.excitation) && same (p.spread, q.spread)
        && same (p.mix, q.mix) && same (m.inharm, n.inharm) && same (m.damp, n.damp) && same (m.position, n.position)
        && same (m.excite, n.excite) && same (m.spread, n.spread) && same (m.mix, n.mix);
}
} // namespace

void setupResoFilter (FenkVoice& v, const FenkResoSetupInput& in) noexcept
{
    const int filter = std::clamp (in.filter, 0, 1);
    const double rate = in.sampleRate > 0.0 ? in.sampleRate : 48000.0;
    auto& bank = v.resoBanks[(size_t) filter];
    auto& pending = v.resoStrikes[(size_t) filter];
    // The same set-up as the last one, on the coefficients it left, finds
    // them equal and changes nothing: skip its record and comparison.
    const auto f = (size_t) filter;
    if (! pending.armed && v.resoSetupGenerations[f] != 0 && v.resoSetupGenerations[f] == bank.coefficientGeneration()
        && v.resoSetupStamps[f] == v.stamp && sameSetupInput (in, v.resoSetupInputs[f]))
        return;
    bank.computeCoefficients (makeResoParams (v, in), rate,
                              in.controlRate ? controlRateRefreshInterval : refreshInterval);
    v.resoSetupInputs[f] = in;
    v.resoSetupStamps[f] = (uint32_t) v.stamp;
    // Read after the computation, so a later change of the bank's generation defeats the skip.
    v.resoSetupGenerations[f] = bank.coefficientGeneration();

    if (! pending.armed)
        return;
    // Disarmed before the level test, so a strike too weak to fire is dropped, not held for a
    // later call.
    pending.armed = false;
    const float e = sum (in.block.excitation, in.sums.excite, 0.0f, 1.0f);
    if (e <= 0.0005f)
        return;
    // The strike lasts about a third of the filter envelope's attack.
    const double attack = std::clamp ((double) finiteOr (in.envAttack, 0.0f), 0.0, 0.2);
    // At 48 kHz no attack gives 5 samples, and the 0.2 s ceiling 3365.
    int length = (int) std::lround ((attack * 0.35 + 0.0001) * rate);
    if (length < 3)
        length = 2;
    for (int ch = 0; ch < 2; ++ch)
        FenkResoBank::strike (v.resoChannels[(size_t) (2 * filter + ch)], e * e, length,
                              pending.seed + (uint32_t) filter);
}
} // namespace fenkreso
