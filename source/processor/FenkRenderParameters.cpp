/*
 * Turns parameter values and one block's modulation into the settings and ramp targets in
 * FenkRenderSettings. Binding resolves parameter ids to raw value pointers once, and apply then
 * reads through those pointers, adds the block's offsets, clamps the results and writes them out
 * section by section. The settings object is input as well as output: ramps still moving from
 * earlier blocks decide which stages stay active, and some last values serve as fallbacks. The
 * same object must therefore be passed block after block. Within a section, targets are set before
 * the activity flags that ask whether a ramp is moving.
 */
#include "processor/FenkRenderParameters.h"

#include <cstring>

#include "state/FenkSectionFlags.h"

#include <cmath>

namespace
{
using Ramp = FenkRenderSettings::Ramp;
namespace bt = fenkblocktarget;

// The filter type whose variant is a material instead of a shift. It is also the highest type that
// the configuration accepts, so a type added above it needs the upper limit in applyFilters
// changed too.
constexpr int resoType = 9;

// Snap-set: jump on a snap block, ramp otherwise.
void send (Ramp& ramp, float target, bool snap) noexcept
{
    // The snap branch also ends a ramp in progress. The other branch starts from wherever the ramp
    // stands now, so a target that changes in mid-ramp causes no step.
    if (snap)
        ramp.setCurrentAndTargetValue (target);
    else
        ramp.setTargetValue (target);
}

// Used where a stage is at rest and nothing can be heard of the step, so that the stage later
// starts from present values and not from a stale ramp.
void jump (Ramp& ramp, float target) noexcept { ramp.setCurrentAndTargetValue (target); }
} // namespace

// Stores pointers only and reads no values, so parameter changes after this call are seen by the
// next apply without binding again.
void FenkRenderParameters::bind (const FenkParamCache& cache) noexcept
{
    using C = FenkParamCache;
    auto raw = [&cache] (C::Id id) { return cache.get (id); };

    struct FilterIds
    {
        // The order of these members must match the two rows below. They are filled by position
        // and share one type, so two swapped ids would compile and silently cross two parameters.
        C::Id type, slope, stages, shift, material, cutoff, resonance, env, keytrack, anchor,
              attack, decay, sustain, release, timeX,
              modes, inharm, damp, pos, excite, spread, mix, autoGain, gain;
    };
    // Row 0 belongs to filter 1 and row 1 to FILTER 2, the same index that filters[] and the
    // resonator banks use.
    const FilterIds ids[2] = {
        { C::filttype, C::filtslope, C::filtstages, C::filtshift, C::filtreso_material, C::cutoff, C::resonance,
          C::filtenv, C::keytrack, C::keytrack_anchor, C::fattack, C::fdecay, C::fsustain, C::frelease, C::fenvtimex,
          C::filtreso_modes, C::filtreso_inharm, C::filtreso_damp, C::filtreso_pos, C::filtreso_excite,
          C::filtreso_spread, C::filtreso_mix, C::filtreso_autogain, C::filtreso_gain },
        { C::f2_filttype, C::f2_filtslope, C::f2_filtstages, C::f2_filtshift, C::f2_filtreso_material, C::f2_cutoff,
          C::f2_resonance, C::f2_filtenv, C::f2_keytrack, C::f2_keytrack_anchor, C::f2_fattack, C::f2_fdecay,
          C::f2_fsustain, C::f2_frelease, C::f2_fenvtimex, C::f2_filtreso_modes, C::f2_filtreso_inharm,
          C::f2_filtreso_damp, C::f2_filtreso_pos, C::f2_filtreso_excite, C::f2_filtreso_spread, C::f2_filtreso_mix,
          C::f2_filtreso_autogain, C::f2_filtreso_gain },
    };
    for (int j = 0; j < 2; ++j)
    {
        const auto& i = ids[j];
        auto& f = filters[j];
        f.type = raw (i.type);
        f.slope = raw (i.slope);
        f.stages = raw (i.stages);
        f.shift = raw (i.shift);
        f.material = raw (i.material);
        // Only FILTER 2 has a route. Filter 1 gets a null pointer, and applyFilters reads the
        // route from filters[1] alone.
        f.route = j == 1 ? raw (C::filt2route) : nullptr;
        f.cutoff = raw (i.cutoff);
        f.resonance = raw (i.resonance);
        f.env = raw (i.env);
        f.keytrack = raw (i.keytrack);
        f.anchor = raw (i.anchor);
        f.attack = raw (i.attack);
        f.decay = raw (i.decay);
        f.sustain = raw (i.sustain);
        f.release = raw (i.release);
        f.timeX = raw (i.timeX);
        f.resoModes = raw (i.modes);
        f.resoInharm = raw (i.inharm);
        f.resoDamp = raw (i.damp);
        f.resoPos = raw (i.pos);
        f.resoExcite = raw (i.excite);
        f.resoSpread = raw (i.spread);
        f.resoMix = raw (i.mix);
        f.resoAutoGain = raw (i.autoGain);
        f.resoGain = raw (i.gain);
    }
    // Filled by position: air, air colour, mesh, pan. Index 0 holds engine A's parameters and
    // index 1 engine B's; applyLayers decides which of them each layer hears.
    layers[0] = { raw (C::air), raw (C::aircolor), raw (C::mesh), raw (C::pan) };
    layers[1] = { raw (C::air_b), raw (C::aircolor_b), raw (C::mesh_b), raw (C::pan_b) };
    position = raw (C::position);
    posSpread = raw (C::posspread);
    morphBlur = raw (C::morphblur);
    pitch = raw (C::pitch);
    glideMode = raw (C::glidemode);
    glideTime = raw (C::glidetime);
    bodyMix = raw (C::body_mix);
    bodyQ = raw (C::body_q);
    const C::Id fIds[] = { C::body_f1, C::body_f2, C::body_f3 };
    const C::Id gIds[] = { C::body_g1, C::body_g2, C::body_g3 };
    for (int k = 0; k < 3; ++k)
    {
        bodyF[k] = raw (fIds[k]);
        bodyG[k] = raw (gIds[k]);
    }
    ampA = raw (C::aattack);
    ampD = raw (C::adecay);
    ampS = raw (C::asustain);
    ampR = raw (C::arelease);
    ampTimeX = raw (C::aenvtimex);
    fmAmount = raw (C::fm_amount);
    fmFine = raw (C::fm_fine);
    fmFixed = raw (C::fm_fixed);
    fmFeedback = raw (C::fm_feedback);
    fmPhase = raw (C::fm_phase);
    fmClean = raw (C::fm_clean);
    fmSource = raw (C::fm_source);
    fmRatio = raw (C::fm_ratio);
    fmFbSmooth = raw (C::fm_fb_smooth);
    fmMode = raw (C::fm_mode);
    uniDetune = raw (C::unidetune);
    uniWidth = raw (C::uniwidth);
    uniBlend = raw (C::uniblend);
    harmAmount = raw (C::play_harm_amount);
    harmWidth = raw (C::play_harm_width);
}

// Reads a continuous parameter through its response curve. A null pointer or a non-finite result
// gives the fallback, which keeps a NaN from reaching a ramp, where it would stay in the running
// value.
float FenkRenderParameters::value (const fenkcurve::CurveBank& curves, Raw raw, float fallback) noexcept
{
    if (raw == nullptr)
        return fallback;
    const float v = curves.curvedValue (raw);
    return std::isfinite (v) ? v : fallback;
}

// Reads a stepped parameter straight from its raw value, without a response curve. The fraction is
// cut off, not rounded: 1.9 gives 1. The fallback is returned as it is, so callers must pass one
// that lies within lo..hi.
int FenkRenderParameters::choice (Raw raw, int fallback, int lo, int hi) noexcept
{
    if (raw == nullptr)
        return fallback;
    const float v = raw->load (std::memory_order_relaxed);
    if (! std::isfinite (v))
        return fallback;
    // The float is limited before the cast because converting a float beyond int's range is
    // undefined. With limits 0 and 2, a stored 7.0 becomes 2.0 and then 2.
    return juce::jlimit (lo, hi, (int) juce::jlimit ((float) lo, (float) hi, v));
}

// A switch is on strictly above one half, so exactly 0.5 reads as off. Null and non-finite values
// give the fallback.
bool FenkRenderParameters::flag (Raw raw, bool fallback) noexcept
{
    if (raw == nullptr)
        return fallback;
    const float v = raw->load (std::memory_order_relaxed);
    return std::isfinite (v) ? v > 0.5f : fallback;
}

// The envelope time multiplier: ten with the switch on, one with it off or not bound.
float FenkRenderParameters::timeFactor (Raw raw) noexcept
{
    return flag (raw, false) ? 10.0f : 1.0f;
}

//==============================================================================
void FenkRenderParameters::apply (FenkRenderSettings& s, const Block& b) const noexcept
{
    // Without curves no value can be read, so the settings stay wholly as the last block left
    // them, ramp targets included.
    if (b.curves == nullptr)
        return;
    const double sr = b.sampleRate > 0.0 ? b.sampleRate : 44100.0;

    // Glide: the modulated time clamped to 0.001..2 s (at least 0.5 ms), and
    // the two fixed one-pole coefficients, in double precision.
    s.glideMode = choice (glideMode, 0, 0, 2);
    const double t = std::max (0.0005, (double) clampRange (0.001f, 2.0f,
                                                            b.mod.range (bt::glideTime, value (*b.curves, glideTime, 0.08f))));
    // These coefficients persist from block to block although apply is const, so the exponentials
    // are worked out only when the time or the rate they depend on has changed.
    auto& c = coefficients;
    if (t != c.glideSeconds || sr != c.glideRate)
    {
        // The share of the remaining distance covered per sample. For 0.08 s at 48000 Hz this is 1
        // - exp(-1/3840), about 0.00026, which leaves some 37 % of the distance after 0.08 s.
        c.glide = 1.0 - std::exp (-1.0 / (t * sr));
        c.glideSeconds = t;
        c.glideRate = sr;
    }
    // Has its own rate key, apart from glideRate, so that a modulated glide time does not
    // recompute these two. At 48000 Hz they come to about 0.00208 and 0.00416.
    if (sr != c.rate)
    {
        c.onePole10ms = 1.0 - std::exp (-1.0 / (sr * 0.010));
        c.onePole5ms = 1.0 - std::exp (-1.0 / (sr * 0.005));
        c.rate = sr;
    }
    s.glideCoefficient = c.glide;
    s.onePole10ms = c.onePole10ms;
    s.onePole5ms = c.onePole5ms;

    applyFilters (s, b);
    applyFm (s, b);
    applyLayers (s, b);
    applyBodyUnisonPitch (s, b);
    applyEnvelopes (s, b);
    s.voiceLevelOffset = b.mod.offset (bt::voiceLevel);
}

// Sets the section weights and running flags first, then the configurations, the ramps of both
// filters and the resonator banks. FILTER 2's configuration and ramps follow the parameters only
// while filter2Active is set.
void FenkRenderParameters::applyFilters (FenkRenderSettings& s, const Block& b) const noexcept
{
    const auto& curves = *b.curves;
    const auto& m = b.mod;

    // Section gains (always ramped, so that a switch never clicks) and the
    // flags that say which filters still sound.
    const bool filter2On = b.filter2Active && ! b.filter2Bypassed && b.filter2Switch;
    // These three targets ignore b.snap on purpose, unlike the other ramps here.
    s.filter1Weight.setTargetValue (b.filter1Bypassed ? 0.0f : 1.0f);
    s.filter2Weight.setTargetValue (filter2On ? 1.0f : 0.0f);
    s.sectionWeight.setTargetValue (b.filterBypassed ? 0.0f : 1.0f);
    // Must follow the setTargetValue calls above: in the block that bypasses the section, the ramp
    // towards 0 has just begun, and isSmoothing keeps the section running until it has faded out.
    s.sectionRunning = ! b.filterBypassed || s.sectionWeight.isSmoothing();
    // Wider than filter2Runs below: it stays true for an active FILTER 2 that is bypassed or
    // switched off, while filter2Runs then holds only for the length of the fade.
    s.filter2Running = s.sectionRunning && (b.filter2Active || s.filter2Weight.isSmoothing());
    s.filter1Runs = s.sectionRunning && (! b.filter1Bypassed || s.filter1Weight.isSmoothing());
    s.filter2Runs = s.sectionRunning && (filter2On || s.filter2Weight.isSmoothing());
    s.snapFilters = b.snap;

    // Configurations: type, slope, stages, and the shift, or the material
    // for RESO. FILTER 2 keeps the configuration in force while it is off.
    auto config = [] (const FilterRaw& f) noexcept
    {
        FenkRenderSettings::FilterConfig c;
        c.type = choice (f.type, 0, 0, resoType);
        c.slope24 = choice (f.slope, 0, 0, 1);
        c.stages = choice (f.stages, 1, 0, 3);
        // One field carries two meanings, told apart by the type: a material 0..14 for type 9, a
        // shift 0..2 for the others. Readers must look at the type first.
        c.variant = c.type == resoType ? choice (f.material, 0, 0, 14) : choice (f.shift, 1, 0, 2);
        return c;
    };
    s.filter1.config = config (filters[0]);
    if (b.filter2Active)
    {
        s.filter2.config = config (filters[1]);
        s.filter2.route = choice (filters[1].route, 0, 0, 1);
    }

    // Filter 1 values.
    const auto& f1 = filters[0];
    // Cutoff, resonance and envelope amount (and FILTER 2's, pan and pitch
    // below) take the block's offset in their ramp targets unless the voice
    // render sums them per sample this block (add then leaves it out).
    send (s.cutoff, clampRange (0.0f, 1.0f, m.add (bt::cutoff, value (curves, f1.cutoff, 1.0f))), b.snap);
    send (s.filtEnv, clampRange (-1.0f, 1.0f, m.add (bt::filtEnv, value (curves, f1.env, 0.0f))), b.snap);
    send (s.resonance, clampRange (0.0f, 1.0f, m.add (bt::resonance, value (curves, f1.resonance, 0.0f))), b.snap);
    send (s.keytrack, clampRange (0.0f, 1.0f, m.add (bt::keytrack, value (curves, f1.keytrack, 0.0f))), b.snap);
    // The anchor takes no modulation. It is kept both as a plain value and as a ramp, and the two
    // differ while the ramp is under way.
    s.keytrackAnchor = value (curves, f1.anchor, 60.0f);
    send (s.keytrackAnchorRamp, s.keytrackAnchor, b.snap);

    // FILTER 2 values: while it is off its ramps rest at their last values.
    const auto& f2 = filters[1];
    if (b.filter2Active)
    {
        send (s.f2Cutoff, clampRange (0.0f, 1.0f, m.add (bt::f2Cutoff, value (curves, f2.cutoff, 1.0f))), b.snap);
        send (s.f2FiltEnv, clampRange (-1.0f, 1.0f, m.add (bt::f2FiltEnv, value (curves, f2.env, 0.0f))), b.snap);
        send (s.f2Resonance, clampRange (0.0f, 1.0f, m.add (bt::f2Resonance, value (curves, f2.resonance, 0.0f))), b.snap);
        send (s.f2Keytrack, clampRange (0.0f, 1.0f, m.add (bt::f2Keytrack, value (curves, f2.keytrack, 0.0f))), b.snap);
        s.f2KeytrackAnchor = value (curves, f2.anchor, 60.0f);
        send (s.f2KeytrackAnchorRamp, s.f2KeytrackAnchor, b.snap);
    }
    else
    {
        // Jumping to its own target ends a ramp that was under way when FILTER 2 went off, so none
        // is left half finished.
        for (auto* r : { &s.f2Cutoff, &s.f2FiltEnv, &s.f2Resonance, &s.f2Keytrack, &s.f2KeytrackAnchorRamp })
            jump (*r, r->getTargetValue());
    }

    // Resonator banks: targets 549 + 6j .. 554 + 6j and 566 + j.
    for (int j = 0; j < 2; ++j)
    {
        const auto& f = filters[j];
        auto& r = s.reso[j];
        // The offsets 0..5 added below must follow the order of the target numbers. For j = 1 the
        // six targets run from 555 to 560, and the gain is 567.
        const int t0 = bt::resoInharm + 6 * j;
        // The mode count is stepped and takes no modulation. All bank settings are plain values
        // without ramps, and both banks are filled even while FILTER 2 is off.
        r.modes = choice (f.resoModes, 16, 1, 32);
        r.inharmonicity = clampRange (-1.0f, 1.0f, m.add (t0, value (curves, f.resoInharm, 0.0f)));
        r.damping = clampRange (-1.0f, 1.0f, m.add (t0 + 1, value (curves, f.resoDamp, 0.0f)));
        r.strikePosition = clampRange (0.0f, 1.0f, m.add (t0 + 2, value (curves, f.resoPos, 0.37f)));
        r.excitation = clampRange (0.0f, 1.0f, m.add (t0 + 3, value (curves, f.resoExcite, 0.0f)));
        r.spread = clampRange (0.0f, 1.0f, m.add (t0 + 4, value (curves, f.resoSpread, 0.0f)));
        r.mix = clampRange (0.0f, 1.0f, m.add (t0 + 5, value (curves, f.resoMix, 1.0f)));
        r.autoGain = flag (f.resoAutoGain, true);
        r.gain = clampRange (-24.0f, 24.0f, m.add (bt::resoGain + j, value (curves, f.resoGain, 0.0f)));
    }
}

// Works out the modulated values first, then decides whether FM is active, and only then sends or
// jumps the ramps, because that decision needs the amount ramp as the last block left it.
void FenkRenderParameters::applyFm (FenkRenderSettings& s, const Block& b) const noexcept
{
    const auto& curves = *b.curves;
    const auto& m = b.mod;
    const bool live = ! b.fmBypassed;

    // Bypass only forces the amount to 0. The other values are still worked out, so they keep
    // following their parameters while the amount fades.
    const float amount = live ? clampRange (0.0f, 1.0f, m.add (bt::fmAmount, value (curves, fmAmount, 0.0f))) : 0.0f;
    const float fine = clampRange (-100.0f, 100.0f, m.add (bt::fmFine, value (curves, fmFine, 0.0f)));
    const float fixed = clampRange (0.0f, 1.0f, m.add (bt::fmFixed, value (curves, fmFixed, 0.0f)));
    const float feedback = clampRange (0.0f, 1.0f, m.add (bt::fmFeedback, value (curves, fmFeedback, 0.0f)));
    const float phase = clampRange (0.0f, 1.0f, m.add (bt::fmPhase, value (curves, fmPhase, 0.0f)));
    s.fmAmountValue = amount;
    s.fmFineValue = fine;
    s.fmFixedValue = fixed;
    s.fmFeedbackValue = feedback;
    s.fmPhaseValue = phase;

    s.fmSelf = choice (fmSource, 0, 0, 1) == 1;
    s.fmRatio = syncMultiplierValue (choice (fmRatio, 2, 0, 18));
    s.fmClean = clampRange (0.0f, 1.0f, m.add (bt::fmClean, value (curves, fmClean, 0.5f)));
    // The highest clean value a voice can reach once the per-voice depth is added: 0.5 with a
    // depth of 0.3 gives 0.8. It is 0 when no per-voice modulation applies.
    s.fmCleanCeiling = m.perVoiceFmClean && live ? clampRange (0.0f, 1.0f, s.fmClean + m.fmCleanVoiceDepth) : 0.0f;
    s.fmFeedbackSmooth = flag (fmFbSmooth, true);
    s.fmMode = choice (fmMode, 0, 0, 2);
    s.fmPerVoice = m.perVoiceFm && live;

    // Must be read before the amount is sent below: on a snap block, send overwrites the current
    // value, and the level the block starts from would be lost.
    const float rampNow = s.fmAmount.getCurrentValue();
    const bool perVoiceAmount = m.perVoiceFmAmount && live;
    if (perVoiceAmount)
    {
        // The bound covers both ends of the ramp plus the voices' depth. With an amount of 0.2, a
        // ramp at 0.5 and a depth of 0.25, c is 0.75 and the ceiling 10 * 0.5625 = 5.625.
        const float c = clampRange (0.0f, 1.0f, std::max (amount, rampNow) + m.fmAmountVoiceDepth);
        s.fmDepthCeiling = 10.0f * c * c;
    }
    else
    {
        s.fmDepthCeiling = 0.0f;
    }

    // A ramp still above 0 keeps FM active after the amount has dropped to 0, so it fades out.
    // Per-voice modulation keeps it active even at amount 0, since a voice may raise it.
    s.fmActive = amount > 0.0f || rampNow > 0.0f || perVoiceAmount;
    if (s.fmActive)
    {
        // The larger of the block's start and target depths, as the ramp runs between the two.
        // From 0.5 down to 0.2 this is max(2.5, 0.4) = 2.5.
        s.fmDepth = std::max (10.0f * rampNow * rampNow, 10.0f * amount * amount);
        send (s.fmAmount, amount, b.snap);
        send (s.fmFine, fine, b.snap);
        send (s.fmFixed, fixed, b.snap);
        send (s.fmFeedback, feedback, b.snap);
        send (s.fmPhase, phase, b.snap);
        s.fmFixedHz = expMap10k (fixed);
        // The factor is 1/1200, so fine counts in cents: 100 gives 2^(1/12), about 1.0595, one
        // semitone.
        s.fmFineRatio = std::exp2 (fine * 0.00083333335f);
    }
    else
    {
        // At rest the ramps jump; the fixed frequency and fine ratio keep
        // their last values.
        s.fmDepth = 0.0f;
        // Inaudible here, because this branch is reached only when both the new amount and the
        // running value are at 0.
        jump (s.fmAmount, 0.0f);
        jump (s.fmFine, fine);
        jump (s.fmFixed, fixed);
        jump (s.fmFeedback, feedback);
        jump (s.fmPhase, phase);
    }
}

// Chooses what each of the two layers hears from engines A and B, then sets the AIR, MESH and PAN
// ramps with the flags that let the voices leave these stages out.
void FenkRenderParameters::applyLayers (FenkRenderSettings& s, const Block& b) const noexcept
{
    const auto& curves = *b.curves;
    const auto& m = b.mod;
    const int e = juce::jlimit (0, 2, b.engineMode);
    s.engineMode = e;

    // Engine A alone: both layers take A's values; engine B alone: both take
    // B's; MIX: each layer its own.
    auto byMode = [e] (float a, float bValue, float& layerA, float& layerB) noexcept
    {
        // Mode 0 is A alone, 1 is MIX and 2 is B alone. With A at 0.3 and B at 0.8, mode 2 gives
        // both layers 0.8 and mode 1 gives them 0.3 and 0.8.
        layerA = e == 2 ? bValue : a;
        layerB = e == 0 ? a : bValue;
    };

    // AIR.
    float airA, airB, colorA, colorB;
    byMode (clampRange (0.0f, 1.0f, m.add (bt::air, value (curves, layers[0].air, 0.0f))),
            clampRange (0.0f, 1.0f, m.add (bt::airB, value (curves, layers[1].air, 0.0f))), airA, airB);
    byMode (clampRange (0.0f, 1.0f, m.add (bt::airColor, value (curves, layers[0].airColor, 0.5f))),
            clampRange (0.0f, 1.0f, m.add (bt::airColorB, value (curves, layers[1].airColor, 0.5f))), colorA, colorB);
    send (s.air, airA, b.snap);
    send (s.airB, airB, b.snap);
    send (s.airColor, colorA, b.snap);
    send (s.airColorB, colorB, b.snap);
    // Asked after the sends, so a fade to 0 counts as active until its ramp ends. Per-voice
    // modulation counts even at level 0, since a voice may lift its own level.
    s.airActive = airA > 0.0001f || airB > 0.0001f || m.perVoiceAir || s.air.isSmoothing() || s.airB.isSmoothing();
    if (! s.airActive)
    {
        // With AIR silent, a colour change lands at once, and the next time AIR sounds it starts
        // with the present colour instead of sweeping to it.
        jump (s.air, airA);
        jump (s.airB, airB);
        jump (s.airColor, colorA);
        jump (s.airColorB, colorB);
    }

    // MESH shapes the AIR noise: it is active only while AIR is.
    float meshA, meshB;
    byMode (clampRange (0.0f, 1.0f, m.add (bt::mesh, value (curves, layers[0].mesh, 0.0f))),
            clampRange (0.0f, 1.0f, m.add (bt::meshB, value (curves, layers[1].mesh, 0.0f))), meshA, meshB);
    send (s.mesh, meshA, b.snap);
    send (s.meshB, meshB, b.snap);
    // Depends on airActive and so has to stay below the AIR part.
    s.meshActive = s.airActive
                && (meshA > 0.0001f || meshB > 0.0001f || m.perVoiceMesh || s.mesh.isSmoothing() || s.meshB.isSmoothing());
    if (! s.meshActive)
    {
        jump (s.mesh, meshA);
        jump (s.meshB, meshB);
    }

    // PAN with the block's offsets (in the ramp targets, see the filters).
    float panA, panB;
    byMode (clampRange (0.0f, 1.0f, m.add (bt::pan, value (curves, layers[0].pan, 0.5f))),
            clampRange (0.0f, 1.0f, m.add (bt::panB, value (curves, layers[1].pan, 0.5f))), panA, panB);
    send (s.pan, panA, b.snap);
    send (s.panB, panB, b.snap);
    // False only when both layers sit exactly at centre, no ramp is moving and no per-sample or
    // per-voice modulation can move them. The exact comparison is deliberate: even a tiny offset
    // keeps the pan stage on.
    s.panActive = ! (panA == 0.5f && panB == 0.5f && ! s.pan.isSmoothing() && ! s.panB.isSmoothing()
                     && ! m.panPerSample && ! m.panBPerSample && ! m.perVoicePan);
}

// In BODY, a parameter that is not bound or not finite falls back on the setting already held in
// s, not on a constant.
void FenkRenderParameters::applyBodyUnisonPitch (FenkRenderSettings& s, const Block& b) const noexcept
{
    const auto& curves = *b.curves;
    const auto& m = b.mod;

    // BODY: a silent BODY takes new settings at once.
    const float mix = clampRange (0.0f, 1.0f, m.range (bt::bodyMix, value (curves, bodyMix, 0.0f)));
    s.bodyQ = clampRange (1.0f, 20.0f, m.range (bt::bodyQ, value (curves, bodyQ, s.bodyQ)));
    for (int k = 0; k < 3; ++k)
    {
        // Targets advance by two per band, for frequencies and gains alike: band 3 (k = 2) uses
        // bodyFreq1 + 4 and bodyGain1 + 4.
        s.bodyFrequencies[k] = clampRange (80.0f, 8000.0f,
                                           m.range (bt::bodyFreq1 + 2 * k, value (curves, bodyF[k], s.bodyFrequencies[k])));
        s.bodyGains[k] = clampRange (0.0f, 1.0f, m.range (bt::bodyGain1 + 2 * k, value (curves, bodyG[k], s.bodyGains[k])));
    }
    send (s.bodyMix, mix, b.snap);
    send (s.bodyQRamp, s.bodyQ, b.snap);
    for (int k = 0; k < 3; ++k)
    {
        send (s.bodyFrequencyRamps[k], s.bodyFrequencies[k], b.snap);
        send (s.bodyGainRamps[k], s.bodyGains[k], b.snap);
    }
    // Tested after the mix has been sent: while BODY is still fading out, its frequencies, gains
    // and Q keep gliding, as a jump would be heard.
    if (! (mix > 0.0001f) && ! s.bodyMix.isSmoothing())
    {
        jump (s.bodyQRamp, s.bodyQ);
        for (int k = 0; k < 3; ++k)
        {
            jump (s.bodyFrequencyRamps[k], s.bodyFrequencies[k]);
            jump (s.bodyGainRamps[k], s.bodyGains[k]);
        }
    }

    // Unison, as modulated and clamped.
    s.unisonDetuneModulated = m.add (bt::uniDetune, value (curves, uniDetune, 15.0f));
    s.unisonWidthModulated = m.add (bt::uniWidth, value (curves, uniWidth, 0.5f));
    s.unisonBlendModulated = m.add (bt::uniBlend, value (curves, uniBlend, 1.0f));
    s.unisonDetune = clampRange (0.0f, 50.0f, s.unisonDetuneModulated);
    s.unisonWidth = clampRange (0.0f, 1.0f, s.unisonWidthModulated);
    s.unisonBlend = clampRange (0.0f, 1.0f, s.unisonBlendModulated);

    // Position, spread and blur.
    send (s.position, clampRange (0.0f, 1.0f, m.add (bt::position, value (curves, position, 0.5f))), b.snap);
    send (s.posSpread, clampRange (0.0f, 1.0f, m.add (bt::posSpread, value (curves, posSpread, 0.0f))), b.snap);
    send (s.morphBlur, clampRange (0.0f, 1.0f, m.add (bt::morphBlur, value (curves, morphBlur, 0.0f))), b.snap);

    // Harmonic emphasis.
    s.harmonicAmount = clampRange (0.0f, 1.0f, m.add (bt::playHarmAmount, value (curves, harmAmount, 0.5f)));
    // Maps 0..1 onto 2..40, so the default of 0.5 gives 21.
    s.harmonicWidth = 2.0f + 38.0f * clampRange (0.0f, 1.0f, m.add (bt::playHarmWidth, value (curves, harmWidth, 0.5f)));
    s.harmonicStep = b.harmonicStep;
    s.harmonicActive = s.harmonicAmount > 0.0001f;

    // Pitch: "pitch" plus its offset plus the global bend, in semitones.
    const float bend = std::isfinite (b.pitchOffset) ? b.pitchOffset : 0.0f;
    // The bend is added before the clamp, so the limit holds for the sum: 140 plus a bend of 12
    // stays at 144.
    send (s.pitch, clampRange (-144.0f, 144.0f, m.add (bt::pitch, value (curves, pitch, 0.0f)) + bend), b.snap);
    // How far modulation may carry the pitch beyond its ramp: the per-sample swing when pitch is
    // summed per sample in this block, the global depth otherwise.
    const float globalSwing = m.isSampleTarget (bt::pitch) ? m.pitchSampleSwing : m.pitchGlobalDepth;
    s.pitchHeadroom = globalSwing; // the voices add their own (fenkheadroom::voicePitchHeadroom)
}

// Rebuilds the envelopes in place and moves envelopeSerial only if something differs from the last
// block. The copies for that comparison must be taken before the first envelope is written.
void FenkRenderParameters::applyEnvelopes (FenkRenderSettings& s, const Block& b) const noexcept
{
    const auto& curves = *b.curves;
    const auto& m = b.mod;

    // Times 0.001..30 s, sustain 0..1; the curved values and the offsets are
    // kept for the voices' own modulation.
    auto envelope = [&] (AhdsrParams& p, int firstTarget, float* base, float* offset,
                         Raw a, Raw d, Raw su, Raw r, float timeScale, const FenkEnvShape* shape) noexcept
    {
        // Attack, decay, sustain, release: the same order as the modulation targets counted from
        // firstTarget, and the reason index 2 gets the 0..1 range below.
        const Raw raws[4] = { a, d, su, r };
        float* const fields[4] = { &p.attack, &p.decay, &p.sustain, &p.release };
        for (int i = 0; i < 4; ++i)
        {
            // Must come before the field is written below, because the field's last value is the
            // fallback. The base is the curved value before modulation and clamping.
            base[i] = value (curves, raws[i], *fields[i]);
            offset[i] = m.offset (firstTarget + i);
            const float v = m.range (firstTarget + i, base[i]);
            *fields[i] = i == 2 ? clampRange (0.0f, 1.0f, v) : clampRange (0.001f, 30.0f, v);
        }
        p.timeScale = timeScale;
        // Without shapes the curve types and bends keep their last values. Sustain has no curve,
        // so the three entries stand for attack, decay and release.
        if (shape != nullptr)
        {
            p.attackShape = shape->curveTypes[0];
            p.decayShape = shape->curveTypes[1];
            p.releaseShape = shape->curveTypes[2];
            p.attackCurve = clampRange (-1.0f, 1.0f, shape->bends[0]);
            p.decayCurve = clampRange (-1.0f, 1.0f, shape->bends[1]);
            p.releaseCurve = clampRange (-1.0f, 1.0f, shape->bends[2]);
        }
    };

    // The voices rebuild their own copies only when the serial moves: keep
    // what this block's settings are made from to compare.
    const AhdsrParams before[3] = { s.filterEnv, s.ampEnv, s.filter2Env };
    // Three envelopes of four values each: filter 1 at 0..3, amp at 4..7, FILTER 2 at 8..11.
    float beforeBase[12], beforeOffset[12];
    std::copy (s.envelopeBase, s.envelopeBase + 12, beforeBase);
    std::copy (s.envelopeOffset, s.envelopeOffset + 12, beforeOffset);

    const auto& f1 = filters[0];
    envelope (s.filterEnv, bt::filterAttack, s.envelopeBase, s.envelopeOffset, f1.attack, f1.decay, f1.sustain,
              f1.release, timeFactor (f1.timeX), b.shapes != nullptr ? &b.shapes->filterEnv : nullptr);
    envelope (s.ampEnv, bt::ampAttack, s.envelopeBase + 4, s.envelopeOffset + 4, ampA, ampD, ampS, ampR,
              timeFactor (ampTimeX), b.shapes != nullptr ? &b.shapes->ampEnv : nullptr);
    // While FILTER 2 is off its envelope, bases and offsets stay untouched, so they compare equal
    // below and moving its knobs does not make the voices rebuild.
    if (b.filter2Active)
    {
        const auto& f2 = filters[1];
        envelope (s.filter2Env, bt::f2Attack, s.envelopeBase + 8, s.envelopeOffset + 8, f2.attack, f2.decay, f2.sustain,
                  f2.release, timeFactor (f2.timeX), b.shapes != nullptr ? &b.shapes->filter2Env : nullptr);
    }

    // A bypassed amp envelope is a fixed gate: 2 ms in, full sustain, 3 ms out.
    if (b.ampEnvBypassed)
    {
        // Has to follow the envelope call, which has just written the knob values. The copy taken
        // above already holds the gate from the last block, so a lasting bypass does not move the
        // serial by itself.
        s.ampEnv.attack = 0.002f;
        s.ampEnv.decay = 0.001f;
        s.ampEnv.sustain = 1.0f;
        s.ampEnv.release = 0.003f;
        s.ampEnv.timeScale = 1.0f;
        s.perVoice.ampEnv = false; // the gate is not modulated
    }
    s.envelopeRanges = m.ranges;
    auto same = [] (const AhdsrParams& x, const AhdsrParams& y) noexcept
    {
        // Compares bytes, not values. A difference without meaning, such as -0 against 0, costs
        // one needless rebuild, while a real change is not missed.
        return std::memcmp (&x, &y, sizeof (AhdsrParams)) == 0;
    };
    // Bases and offsets are compared as well, because a change in them can vanish in the clamped
    // fields: with sustain held at 1, a larger offset leaves the field at 1, yet the voices need
    // the new offset. The serial moves by one however many parts differ.
    if (! same (before[0], s.filterEnv) || ! same (before[1], s.ampEnv) || ! same (before[2], s.filter2Env)
        || ! std::equal (beforeBase, beforeBase + 12, s.envelopeBase)
        || ! std::equal (beforeOffset, beforeOffset + 12, s.envelopeOffset))
        ++s.envelopeSerial;
}
