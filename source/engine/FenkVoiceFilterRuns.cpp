#include "engine/FenkVoiceRenderStretch.h"
#include "engine/FenkAmplifierRows.h"
#include "engine/FenkResoSetup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>

namespace
{
float delayLine (FenkAlignmentDelay& d, float x, int delay) noexcept
{
    d.samples[(size_t) d.position] = x;
    const float y = d.samples[(size_t) ((d.position - delay) & 31)];
    d.position = (d.position + 1) & 31;
    return y;
}

// A filter's cutoff in Hz for a voice, kept in its channel state while the
// normalised cutoff, the keytrack exponent and the rate hold.
float cachedCutoffHz (fenkfilter::ChannelState& state, float cutoff, float amount, float keyExponent, float envLevel,
                      double rate) noexcept
{
    const float xc = std::clamp (amount * envLevel + cutoff, 0.0f, 1.0f);
    if (xc != state.cachedCutoff || keyExponent != state.cachedKeyExponent || rate != state.cachedCutoffRate)
    {
        const float keyFactor = (float) std::exp2 (keyExponent);
        state.cachedCutoffHz = (float) std::min (0.49 * rate, (double) fenkfilter::cutoffToHz (xc, rate) * keyFactor);
        state.cachedCutoff = xc;
        state.cachedKeyExponent = keyExponent;
        state.cachedCutoffRate = rate;
    }
    return state.cachedCutoffHz;
}

// Every lane's resonance holds through the run, bit for bit (lanes that
// share a row are looked at once).
bool resonancesHold (const float* const* rows, int count, int length) noexcept
{
    const float* checked = nullptr;
    for (int k = 0; k < count; ++k)
    {
        if (rows[k] == checked)
            continue;
        uint32_t first, bits;
        std::memcpy (&first, rows[k], sizeof (first));
        for (int n = 1; n < length; ++n)
        {
            std::memcpy (&bits, rows[k] + n, sizeof (bits));
            if (bits != first)
                return false;
        }
        checked = rows[k];
    }
    return true;
}
} // namespace

float FenkVoiceRender::voiceFilter (FenkVoice& v, int ch, int filter, float x, const Stretch& g, int i, float cutoff,
                                    float res, float amount, float keytrack, float anchor, float env,
                                    const VoiceRun* ramp) noexcept
{
    auto& state = filter == 0 ? v.filter1Channels[(size_t) ch] : v.filter2Channels[(size_t) ch];
    const auto& cfg = filter == 0 ? applied1.config : applied2.config;
    const fenkfilter::ResoLink reso { &v.resoBanks[(size_t) filter], &v.resoChannels[(size_t) (2 * filter + ch)], ch };
    if (cfg.type == fenkfilter::reso) // the bank's set-up has its cutoff already
        return fenkfilter::processFilterSample (state, x, cfg.type, 0, 0, cfg.variant, 0.0f, 0.0f, res, 0.0f,
                                                rate, nullptr, &reso);
    if (ramp != nullptr && ramp->ramped)
        return fenkfilter::processFilterSample (state, x, cfg.type, cfg.slope24, cfg.stages, cfg.variant,
                                                ramp->rampHz[filter][ramp->rampAt (filter, i)],
                                                ramp->rampCutoff[filter][ramp->rampAt (filter, i)], res,
                                                fenkfilter::dampingForResonance (res), rate,
                                                ramp->rampPrewarp[filter] ? &ramp->rampG[filter][ramp->rampAt (filter, i)] : nullptr,
                                                &reso);
    (void) g;
    const float xc = std::clamp (amount * env + cutoff, 0.0f, 1.0f);
    const float fc = cachedCutoffHz (state, cutoff, amount, (v.pitch - anchor) / 12.0f * keytrack, env, rate);
    return fenkfilter::processFilterSample (state, x, cfg.type, cfg.slope24, cfg.stages, cfg.variant,
                                            fc, xc, res, fenkfilter::dampingForResonance (res), rate, nullptr, &reso);
}

float FenkVoiceRender::beforeFilter2 (FenkVoice& v, int ch, float x, const FenkRenderSettings& s, const Stretch& g, int i,
                                      float envLevel, float c1, float a1, const VoiceRun* ramp, Filter2Part& part) noexcept
{
    const float r1 = ramp != nullptr ? ramp->res1[i] : g.res1[i];
    // (filter 1 runs wherever its weight is above 0, whatever the routing)
    const float y1 = g.w1[i] > 0.0f
                         ? voiceFilter (v, ch, 0, x, g, i, c1, r1, a1, g.key1[i], s.keytrackAnchor, envLevel, ramp)
                         : x;
    return routeToFilter2 (x, y1, s, g, i, part);
}

float FenkVoiceRender::routeToFilter2 (float x, float y1, const FenkRenderSettings& s, const Stretch& g, int i,
                                       Filter2Part& part) const noexcept
{
    const float w1 = g.w1[i], w2 = g.w2[i];
    const float in = x;
    part.in = in;
    part.second = s.filter2Running && w2 > 0.0f;
    part.parallelWet = false;
    if (! part.second)
    {
        part.y = w1 > 0.0f ? in + (y1 - in) * w1 : in;
        return in;
    }
    if (applied2.route == 0) // SERIAL
    {
        part.y = w1 >= 1.0f ? y1 : (w1 > 0.0f ? in + (y1 - in) * w1 : in);
        return part.y;
    }
    // PARALLEL: filter 2 takes the input as it is.
    if (w1 > 0.0f)
    {
        part.y1 = y1;
        part.parallelWet = true;
    }
    return in;
}

float FenkVoiceRender::filter2Sample (FenkVoice& v, int ch, float x, const FenkRenderSettings& s, const Stretch& g, int i,
                                      float env2Level, const VoiceRun* ramp) noexcept
{
    const float c2 = ramp != nullptr ? ramp->cutoff2[i] : g.cutoff2[i], r2 = ramp != nullptr ? ramp->res2[i] : g.res2[i];
    const float a2 = ramp != nullptr ? ramp->amount2[i] : g.amount2[i];
    return voiceFilter (v, ch, 1, x, g, i, c2, r2, a2, g.key2[i], s.f2KeytrackAnchor, env2Level, ramp);
}

float FenkVoiceRender::afterFilter2 (FenkVoice& v, int ch, float z, const FenkRenderSettings& s, const Stretch& g, int i,
                                     const Filter2Part& part) noexcept
{
    const float in = part.in, w1 = g.w1[i], w2 = g.w2[i], sectionWeight = g.section[i];
    float y;
    if (! part.second)
    {
        y = part.y;
    }
    else if (applied2.route == 0) // SERIAL
    {
        y = w2 >= 1.0f ? z : part.y + (z - part.y) * w2;
    }
    else if (part.parallelWet) // PARALLEL: the faster branch waits for the oversampled one
    {
        float y1 = part.y1, y2 = z;
        const bool os1 = fenkfilter::isOversampled (applied1.config.type);
        const bool os2 = fenkfilter::isOversampled (applied2.config.type);
        if (os1 != os2)
        {
            if (os1) y2 = delayLine (v.alignmentDelays[(size_t) (2 * ch + 1)], y2, 31);
            else     y1 = delayLine (v.alignmentDelays[(size_t) (2 * ch)], y1, 31);
        }
        if (w1 >= 1.0f && w2 >= 1.0f)
            y = 0.5f * (y1 + y2);
        else
        {
            const float sum = w1 + w2;
            y = w1 * y1 + w2 * y2;
            y = sum >= 1.0f ? y / sum : y + in * (1.0f - sum);
        }
    }
    else
    {
        y = w2 >= 1.0f ? z : in + (z - in) * w2;
    }

    if (g.bodyOn[i])
        y = fenkfilter::processBody (v.body[(size_t) ch], body, y, g.bodyMix[i], s.bodyGains);
    if (g.typeFade[i] < 1.0f)
        y *= g.typeFade[i];
    return sectionWeight < 1.0f ? in + (y - in) * sectionWeight : y;
}

float FenkVoiceRender::filterVoiceSample (FenkVoice& v, int ch, float x, const FenkRenderSettings& s, const Stretch& g, int i,
                                          float envLevel, float env2Level, float c1, float a1, const VoiceRun* ramp) noexcept
{
    if (! s.sectionRunning)
        return x;
    Filter2Part part;
    const float x2 = beforeFilter2 (v, ch, x, s, g, i, envLevel, c1, a1, ramp, part);
    const float z = part.second ? filter2Sample (v, ch, x2, s, g, i, env2Level, ramp) : 0.0f;
    return afterFilter2 (v, ch, z, s, g, i, part);
}

namespace
{
// One voice's amplifier through a stretch, added into sums (right null: one
// channel for both): restrict parameters, so that the compiler vectorises
// the loops.
void amplifyInto (const float* __restrict gain, const float* __restrict left, const float* __restrict right,
                  const bool* __restrict stereo, const float* __restrict panL, const float* __restrict panR,
                  float* __restrict sumL, float* __restrict sumR, int n) noexcept
{
    if (right == nullptr)
    {
        for (int i = 0; i < n; ++i)
        {
            const float y = gain[i] * left[i];
            sumL[i] += y * panL[i];
            sumR[i] += y * panR[i];
        }
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const float r = stereo[i] ? right[i] : left[i];
        sumL[i] += gain[i] * left[i] * panL[i];
        sumR[i] += gain[i] * r * panR[i];
    }
}

// amplifyInto with one gain and one pair of pan gains through the stretch
// (the same operations in the same order).
void amplifyHeld (float gain, const float* __restrict left, const float* __restrict right, const bool* __restrict stereo,
                  float panL, float panR, float* __restrict sumL, float* __restrict sumR, int n) noexcept
{
    if (right == nullptr)
    {
        for (int i = 0; i < n; ++i)
        {
            const float y = gain * left[i];
            sumL[i] += y * panL;
            sumR[i] += y * panR;
        }
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const float r = stereo[i] ? right[i] : left[i];
        sumL[i] += gain * left[i] * panL;
        sumR[i] += gain * r * panR;
    }
}

// The amplifier of a group's voices straight from a filter block's rows
// (fenkamp::addRows: amplifyInto's and amplifyHeld's operations in pool
// order), added into sumL (toL) and sumR (toR) through the first length samples.
template <class Run>
void amplifyRows (const Run* runs, int count, const float (*x)[fenkfilter::blockLanes], int length, bool toL, bool toR,
                  float* sumL, float* sumR) noexcept
{
    static_assert (fenkfilter::blockLanes == fenkamp::maxLanes && Run::maxLength <= 64);
    fenkamp::Lanes lanes;
    lanes.vectorEnd = length;
    for (int k = 0; k < count; ++k)
    {
        const Run& run = runs[k];
        lanes.set (k, std::min (run.length, length), run.ampHeld, run.heldGain, run.heldPanL, run.heldPanR, run.voiceGain,
                   run.panL, run.panR);
    }
    fenkamp::addRows (lanes, x, length, toL, toR, sumL, sumR);
}

// Filter 1's LADDERs of a group run side by side in the samples where filter 1
// runs alone: the block kernel on one or both channels, the SSE2 lanes on one.
template <class Stretch>
bool filter1Alone (const FenkRenderSettings& s, const Stretch& g, int i) noexcept
{
    return ! (s.filter2Running && g.w2[i] > 0.0f) && g.w1[i] > 0.0f;
}

// The samples from start on where filter 2 takes part, with the same stereo flag.
template <class Stretch>
int filter2RunEnd (const Stretch& g, const FenkRenderSettings& s, int start) noexcept
{
    int end = start + 1;
    while (end < g.length && s.filter2Running && g.w2[end] > 0.0f && g.stereo[end] == g.stereo[start])
        ++end;
    return end;
}

} // namespace

namespace
{
// Every lane's oscillator output on one channel through a block run into
// rows (past a lane's end the block clears its samples), transposed four
// lanes at a time.
template <class Run>
void loadRunRows (const Run* runs, int count, int start, int length, int channel, float (*rows)[fenkfilter::blockLanes]) noexcept
{
    const float* inputs[fenkfilter::maxLanes];
    for (int k = 0; k < count; ++k)
        inputs[k] = (channel == 0 ? runs[k].outL : runs[k].outR) + start;
    fenkfilter::loadColumns (rows, inputs, count, length);
}
} // namespace

int FenkVoiceRender::filter1RunEnd (const Stretch& g, const FenkRenderSettings& s, int start) const noexcept
{
    int end = start + 1;
    while (end < g.length && filter1Alone (s, g, end) && g.stereo[end] == g.stereo[start])
        ++end;
    return end;
}

void FenkVoiceRender::gatherCutoffs (int filter, FenkVoice* const* voices, const VoiceRun* runs, int count, const Stretch& g,
                                     const FenkRenderSettings& s, int start, int length, int channel,
                                     fenkfilter::ChannelState** states, int* ends,
                                     float (*fc)[fenkfilter::blockLanes], float (*prewarp)[fenkfilter::blockLanes],
                                     bool* held) noexcept
{
    // The stretch's rows of the filter (those every voice without its own
    // modulation reads) and its keytrack anchor.
    const float* const key = filter == 0 ? g.key1 : g.key2;
    const float* const sharedCutoff = filter == 0 ? g.cutoff1 : g.cutoff2;
    const float* const sharedAmount = filter == 0 ? g.amount1 : g.amount2;
    const float anchor = filter == 0 ? s.keytrackAnchor : s.f2KeytrackAnchor;
    bool keyHolds = true; // the keytrack amount, and so each voice's exponent, holds through the run
    for (int i = start + 1; i < start + length && keyHolds; ++i)
        keyHolds = key[i] == key[start];
    // Without envelope amount and with cutoff and keytrack held, a voice's
    // cutoff holds too (0 x a finite level adds nothing): one look-up.
    bool cutoffHolds = keyHolds && sharedAmount[start] == 0.0f;
    for (int i = start + 1; i < start + length && cutoffHolds; ++i)
        cutoffHolds = sharedAmount[i] == 0.0f && sharedCutoff[i] == sharedCutoff[start];
    // Lanes whose cutoff holds through the run take it from heldFc, written
    // into the rows after the loop.
    // (Zeros past the group's lanes, so that whole rows copy in fixed-size moves.)
    alignas (64) float heldFc[fenkfilter::blockLanes] {};
    alignas (64) float heldG[fenkfilter::blockLanes] {};
    alignas (64) int32_t laneHeld[fenkfilter::maxLanes];
    int heldLanes = 0;
    for (int k = 0; k < count; ++k)
    {
        FenkVoice& v = *voices[k];
        auto& state = filter == 0 ? v.filter1Channels[(size_t) channel] : v.filter2Channels[(size_t) channel];
        heldFc[k] = 0.0f;
        laneHeld[k] = 0;
        states[k] = &state;
        ends[k] = std::clamp (runs[k].length - start, 0, length);
        const float keyBase = (v.pitch - anchor) / 12.0f;
        const float heldExponent = keyBase * key[start];
        // Asked only where the cutoff holds. The exponent bits of every
        // level are looked at (no early exit, no library test per sample),
        // so that the loop vectorises.
        // (Filter 2's levels are 0 where its envelope row is not filled.)
        auto levelsFinite = [&runs, &ends, k, start, filter] () noexcept
        {
            const auto& run = runs[k];
            if (filter == 0 ? run.envHeld : ! run.env2Filled)
                return (bool) std::isfinite (run.envOf (filter, start));
            const float* const levels = filter == 0 ? run.envLevel : run.env2Level;
            uint32_t nonFinite = 0;
            for (int n = 0; n < ends[k]; ++n)
            {
                uint32_t bits;
                std::memcpy (&bits, &levels[start + n], sizeof (bits));
                nonFinite |= (bits & 0x7f800000u) == 0x7f800000u ? 1u : 0u;
            }
            return nonFinite == 0;
        };
        if (runs[k].ramped && runs[k].rampHolds[filter] && (prewarp == nullptr || held != nullptr) && ends[k] > 0)
        {
            heldFc[k] = runs[k].rampHz[filter][0];
            heldG[k] = runs[k].rampG[filter][0];
            laneHeld[k] = 1;
            ++heldLanes;
            continue;
        }
        if (runs[k].ramped)
        {
            for (int n = 0; n < ends[k]; ++n)
                fc[n][k] = runs[k].rampHz[filter][runs[k].rampAt (filter, start + n)];
            if (prewarp != nullptr)
                for (int n = 0; n < ends[k]; ++n)
                    prewarp[n][k] = runs[k].rampG[filter][runs[k].rampAt (filter, start + n)];
            continue;
        }
        // The shared cutoff holds; a voice with its own cutoff or amount
        // (per-voice modulation) works its own out sample by sample.
        const float* const cutoff = runs[k].cutoffOf (filter);
        const float* const amount = runs[k].amountOf (filter);
        const bool ownCutoff = cutoff != sharedCutoff || amount != sharedAmount;
        if (cutoffHolds && ! ownCutoff && ends[k] > 0 && levelsFinite())
        {
            heldFc[k] = cachedCutoffHz (state, sharedCutoff[start], 0.0f, heldExponent, runs[k].envOf (filter, start), rate);
            laneHeld[k] = 1;
            ++heldLanes;
            continue;
        }
        for (int n = 0; n < ends[k]; ++n)
        {
            const int i = start + n;
            fc[n][k] = cachedCutoffHz (state, cutoff[i], amount[i], keyHolds ? heldExponent : keyBase * key[i],
                                       runs[k].envOf (filter, i), rate);
        }
    }
    if (held != nullptr)
        *held = heldLanes == count;
    if (heldLanes == count)
    {
        // Whole rows: a copy of fixed size runs as vector moves, where one of
        // count floats calls the library's copy at every row.
        for (int n = 0; n < (held != nullptr ? 1 : length); ++n)
        {
            std::memcpy (fc[n], heldFc, sizeof (heldFc));
            if (prewarp != nullptr)
                std::memcpy (prewarp[n], heldG, sizeof (heldG));
        }
    }
    else if (heldLanes > 0)
    {
        for (int n = 0; n < length; ++n)
            for (int k = 0; k < count; ++k)
                fc[n][k] = laneHeld[k] != 0 ? heldFc[k] : fc[n][k];
        if (prewarp != nullptr)
            for (int n = 0; n < length; ++n)
                for (int k = 0; k < count; ++k)
                    prewarp[n][k] = laneHeld[k] != 0 ? heldG[k] : prewarp[n][k];
    }
}

void FenkVoiceRender::runLadderBlock (FenkVoice* const* voices, const VoiceRun* runs, int count, const Stretch& g,
                                      const FenkRenderSettings& s, int start, int end, int channel, bool weighted,
                                      int filter) noexcept
{
    static_assert (Stretch::maxLength <= fenkfilter::blockLength, "a stretch fits the LADDER block");
    auto& b = ladderBlock;
    b.weighted = weighted && filter == 0;
    const int length = end - start;
    fenkfilter::ChannelState* states[fenkfilter::maxLanes];
    int ends[fenkfilter::maxLanes];
    if (filter == 0) // (filter 2's inputs are in the rows already)
        loadRunRows (runs, count, start, length, channel, b.x);
    gatherCutoffs (filter, voices, runs, count, g, s, start, length, channel, states, ends, b.fc, nullptr, &b.fcHeld);
    const float* const resonance = filter == 0 ? g.res1 : g.res2;
    for (int n = 0; n < length; ++n)
    {
        b.resonance[n] = resonance[start + n];
        b.weight[n] = g.w1[start + n];
    }
    const int slope24 = (filter == 0 ? applied1 : applied2).config.slope24;
    // (filter 2's states never stay in the block's rows: filter 1 only keeps
    // them through stretches it runs alone)
    if (keepLadderRows && filter == 0)
        ladderResidence->process (b, states, ends, count, length, slope24, rate);
    else
        fenkfilter::processLadderBlock (b, states, ends, count, length, slope24, rate);
}

void FenkVoiceRender::runFilterBlock (FenkVoice* const* voices, const VoiceRun* runs, int count, const Stretch& g,
                                      const FenkRenderSettings& s, int start, int end, int channel, bool weighted,
                                      int filter) noexcept
{
    const int length = end - start;
    fenkfilter::ChannelState* states[fenkfilter::maxLanes];
    int ends[fenkfilter::maxLanes];
    // The ramp's prewarp where the voices ramp (they all do or none).
    const bool prewarped = count > 0 && runs[0].ramped;
    // Each voice's resonance (its own with per-voice modulation).
    const float* resonances[fenkfilter::maxLanes];
    for (int k = 0; k < count; ++k)
        resonances[k] = runs[k].resonanceOf (filter) + start;
    auto loadRows = [&] (auto& b, bool* fcHeld) noexcept
    {
        b.weighted = weighted && filter == 0;
        if (filter == 0) // (filter 2's inputs are in the rows already)
            loadRunRows (runs, count, start, length, channel, b.x);
        gatherCutoffs (filter, voices, runs, count, g, s, start, length, channel, states, ends, b.fc,
                       prewarped ? b.g : nullptr, fcHeld);
        for (int n = 0; n < length; ++n)
            b.weight[n] = g.w1[start + n];
    };
    const auto& config = (filter == 0 ? applied1 : applied2).config;
    if (fenkfilter::isSvfType (config.type))
    {
        auto& b = *svfBlock;
        bool fcHeld = false;
        loadRows (b, &fcHeld);
        b.rowsHeld = fcHeld && resonancesHold (resonances, count, length);
        if (b.rowsHeld)
        {
            for (int k = 0; k < count; ++k)
                b.r[0][k] = resonances[k][0];
        }
        else
        {
            // A held cutoff's first rows stand for every sample.
            for (int n = 1; n < length && fcHeld; ++n)
            {
                std::memcpy (b.fc[n], b.fc[0], sizeof (b.fc[0]));
                if (prewarped)
                    std::memcpy (b.g[n], b.g[0], sizeof (b.g[0]));
            }
            fenkfilter::loadColumns (b.r, resonances, count, length);
        }
        fenkfilter::processSvfBlock (*svfBlock, states, ends, count, length, config.type, config.slope24, prewarped, rate);
        return;
    }
    auto& b = *filterBlock;
    loadRows (b, nullptr);
    fenkfilter::loadColumns (b.r, resonances, count, length);
    if (config.type == fenkfilter::formant)
    {
        // The normalised cutoff (the vowel), as filterVoiceSample gives it.
        for (int k = 0; k < count; ++k)
            for (int n = 0; n < ends[k]; ++n)
            {
                const int i = start + n;
                b.cutoff[n][k] = runs[k].ramped ? runs[k].rampCutoff[filter][runs[k].rampAt (filter, i)]
                                                : std::clamp (runs[k].amountOf (filter)[i] * runs[k].envOf (filter, i)
                                                                  + runs[k].cutoffOf (filter)[i],
                                                              0.0f, 1.0f);
            }
    }
    fenkfilter::processFilterBlock (b, states, ends, count, length, config.type, config.stages, config.variant, prewarped, rate);
}

bool FenkVoiceRender::refreshReso (FenkVoice& v, const VoiceRun& run, const Stretch& g, int i,
                                   const FenkRenderSettings& s, int banks) noexcept
{
    const bool use1 = s.sectionRunning && applied1.config.type == fenkfilter::reso && g.w1[i] > 0.0f;
    const bool use2 = s.sectionRunning && s.filter2Running && applied2.config.type == fenkfilter::reso && g.w2[i] > 0.0f;
    // A filter that does not run as RESO drops the strike of the note.
    if (! use1)
        v.resoStrikes[0].armed = false;
    if (! use2)
        v.resoStrikes[1].armed = false;
    if (! (use1 || use2) || ! fenkreso::resoRefreshDue (v.resoCountdown, s.controlRate))
        return false;

    FenkResoSetupInput in;
    in.frequency = run.layers.frequency[i] * g.pitchRatio[i] * v.bendRatio;
    in.stereo = g.stereo[i];
    in.controlRate = s.controlRate;
    in.sampleRate = rate;
    auto setUp = [&] (int filter, int material, float resonance, float amount, float env, float cutoff,
                      float keytrack, float anchor, float attack) noexcept
    {
        in.filter = filter;
        in.material = material;
        in.resonance = resonance;
        in.normalisedCutoff = std::clamp (amount * env + cutoff, 0.0f, 1.0f);
        in.keytrack = keytrack;
        in.anchor = anchor;
        in.envAttack = attack;
        in.block = s.reso[filter];
        in.sums = {};
        if (run.ownReso[filter])
        {
            const auto* r = run.resoSums + 6 * filter;
            in.sums = { r[0][i], r[1][i], r[2][i], r[3][i], r[4][i], r[5][i] };
        }
        fenkreso::setupResoFilter (v, in);
    };
    if (use1 && (banks & resoBank1) != 0)
        setUp (0, applied1.config.variant, run.res1[i], run.amount1[i], run.envAt (i), run.cutoff1[i], g.key1[i],
               s.keytrackAnchor, s.perVoice.filterEnv ? run.attack[0][i] : s.filterEnv.attack);
    if (use2 && (banks & resoBank2) != 0)
        setUp (1, applied2.config.variant, run.res2[i], run.amount2[i], run.env2Level[i], run.cutoff2[i], g.key2[i],
               s.f2KeytrackAnchor, s.perVoice.filter2Env ? run.attack[1][i] : s.filter2Env.attack);
    return true;
}

namespace
{
// Every one of the first n values has the bits of the first (a loop that
// vectorises: no early exit).
bool holdsThrough (const float* values, int n) noexcept
{
    uint32_t first, differ = 0;
    std::memcpy (&first, values, sizeof (first));
    for (int i = 1; i < n; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, values + i, sizeof (bits));
        differ |= bits ^ first;
    }
    return differ == 0;
}

} // namespace

void FenkVoiceRender::rampFilterValues (FenkVoice& v, VoiceRun& run, const Stretch& g, const FenkRenderSettings& s) noexcept
{
    constexpr int tickLength = 16;
    // The tick phase of the stretch's first sample; ticks fall where the
    // voice's sample index is a multiple of tickLength.
    const int firstPhase = (int) (((int64_t) v.age + g.callOffset) % tickLength);
    // env: the envelope's levels, read at i & envMask (0: the first stands for all).
    auto rampFilter = [&] (int filter, int type, const float* cutoff, const float* amount, const float* key,
                           const float* env, int envMask, float anchor, fenkfilter::ChannelState& cache) noexcept
    {
        auto& r = v.filterRamps[(size_t) filter];
        const bool prewarps = fenkfilter::takesPrewarp (type);
        run.rampPrewarp[filter] = prewarps;
        const float keyBase = (v.pitch - anchor) / 12.0f;
        float* const rampCutoff = run.rampCutoff[filter];
        float* const rampHz = run.rampHz[filter];
        float* const rampG = run.rampG[filter];
        // The record in registers through the loop (the rows it writes
        // could otherwise alias it), written back after.
        float now[3] = { r.cutoff, r.hz, r.prewarp }, step[3] = { r.cutoffStep, r.hzStep, r.prewarpStep };
        bool valid = r.valid;
        int phase = firstPhase;
        constexpr float perSample = 1.0f / (float) tickLength;
        // A step that leaves a value's bits as they are leaves them so at
        // every later step too: a settled ramp (a held cutoff) fills.
        auto settled = [&now] (const float* by, int j) noexcept
        {
            const float next = now[j] + by[j];
            return std::memcmp (&next, &now[j], sizeof (float)) == 0;
        };
        // A settled ramp whose inputs hold through the run gives the same
        // values at each of its ticks: one tick tells whether the whole run
        // is one fill (the loop below would fill it tick by tick).
        // The stretch's own rows, which every voice without its own
        // modulation reads, were looked at once (sharedRampInputsHold).
        const float* const shared[3] = { filter == 0 ? g.cutoff1 : g.cutoff2, filter == 0 ? g.amount1 : g.amount2,
                                         filter == 0 ? g.key1 : g.key2 };
        auto inputHolds = [&] (const float* row, int j) noexcept
        { return row == shared[j] ? sharedRampInputsHold[filter] : holdsThrough (row, run.length); };
        run.rampHolds[filter] = false;
        if (valid && run.length > 0 && settled (step, 0) && settled (step, 1) && settled (step, 2)
            && (envMask == 0 || holdsThrough (env, run.length)) && inputHolds (cutoff, 0) && inputHolds (amount, 1)
            && inputHolds (key, 2))
        {
            float next[3] = { step[0], step[1], step[2] };
            if ((tickLength - firstPhase) % tickLength < run.length)
            {
                const float xc = std::clamp (amount[0] * env[0] + cutoff[0], 0.0f, 1.0f);
                const float fc = cachedCutoffHz (cache, cutoff[0], amount[0], keyBase * key[0], env[0], rate);
                const float pw = ! prewarps ? 0.0f
                               : fenkfilter::isOversampled (type) ? fenkfilter::oversampledPrewarp (cache, fc, rate)
                                                                  : fenkfilter::singleRatePrewarp (cache, fc, rate);
                next[0] = (xc - now[0]) * perSample;
                next[1] = (fc - now[1]) * perSample;
                next[2] = (pw - now[2]) * perSample;
            }
            if (settled (next, 0) && settled (next, 1) && settled (next, 2))
            {
                // The first sample stands for all (rampAt).
                rampCutoff[0] = now[0];
                rampHz[0] = now[1];
                rampG[0] = now[2];
                r.cutoffStep = next[0];
                r.hzStep = next[1];
                r.prewarpStep = next[2];
                run.rampHolds[filter] = true;
                return;
            }
        }
        for (int i = 0; i < run.length;)
        {
            if (! valid || phase == 0)
            {
                // The tick's values, through the channel's caches (the same
                // values while the cutoff holds).
                const float e = env[i & envMask];
                const float xc = std::clamp (amount[i] * e + cutoff[i], 0.0f, 1.0f);
                const float fc = cachedCutoffHz (cache, cutoff[i], amount[i], keyBase * key[i], e, rate);
                const float pw = ! prewarps ? 0.0f
                               : fenkfilter::isOversampled (type) ? fenkfilter::oversampledPrewarp (cache, fc, rate)
                                                                  : fenkfilter::singleRatePrewarp (cache, fc, rate);
                if (valid)
                {
                    step[0] = (xc - now[0]) * perSample;
                    step[1] = (fc - now[1]) * perSample;
                    step[2] = (pw - now[2]) * perSample;
                }
                else
                {
                    // A fresh record starts at the tick's values, stepping from the next sample.
                    now[0] = xc;
                    now[1] = fc;
                    now[2] = pw;
                    step[0] = step[1] = step[2] = 0.0f;
                    valid = true;
                    rampCutoff[i] = now[0];
                    rampHz[i] = now[1];
                    rampG[i] = now[2];
                    ++i;
                    phase = phase + 1 == tickLength ? 0 : phase + 1;
                    continue;
                }
            }
            // Steps up to the next tick.
            const int until = std::min (run.length, i + (phase < 0 ? -phase : tickLength - phase));
            if (settled (step, 0) && settled (step, 1) && settled (step, 2))
            {
                std::fill (rampCutoff + i, rampCutoff + until, now[0]);
                std::fill (rampHz + i, rampHz + until, now[1]);
                std::fill (rampG + i, rampG + until, now[2]);
                i = until;
            }
            for (; i < until; ++i)
            {
                now[0] += step[0];
                now[1] += step[1];
                now[2] += step[2];
                rampCutoff[i] = now[0];
                rampHz[i] = now[1];
                rampG[i] = now[2];
            }
            phase = 0;
        }
        r.cutoff = now[0];
        r.hz = now[1];
        r.prewarp = now[2];
        r.cutoffStep = step[0];
        r.hzStep = step[1];
        r.prewarpStep = step[2];
        r.valid = valid;
    };
    rampFilter (0, applied1.config.type, run.cutoff1, run.amount1, g.key1, run.envLevel, run.envHeld ? 0 : ~0,
                s.keytrackAnchor, v.filter1Channels[0]);
    if (s.filter2Running)
        rampFilter (1, applied2.config.type, run.cutoff2, run.amount2, g.key2, run.env2Level, ~0, s.f2KeytrackAnchor,
                    v.filter2Channels[0]);
    else
        v.filterRamps[1].valid = false; // filter 2 starts from its own value when it runs again
}

// filterAndSum's steps: a group's voices and runs through one stretch, the
// filter paths the stretch takes, and the block run in progress. The filters,
// blocks and BODY are the render's own (r).
struct FenkVoiceRender::FilterPass
{
    FilterPass (FenkVoiceRender& render, FenkVoice* const* groupVoices, VoiceRun* groupRuns, int groupCount,
                Stretch& stretch, const FenkRenderSettings& settings) noexcept
        : r (render), voices (groupVoices), runs (groupRuns), count (groupCount), g (stretch), s (settings),
          resoInUse (render.applied1.config.type == fenkfilter::reso || render.applied2.config.type == fenkfilter::reso)
    {
    }

    void prepareRuns() noexcept;
    void choosePaths() noexcept;
    int runBlock (int from, int channel) noexcept;
    void runFilter1Block (int from, int to, int channel, bool weighted) noexcept;
    int runBesideFilter2 (int i) noexcept;
    void runFilter2Block (int i, int end, const float (*const* filter1)[fenkfilter::blockLanes]) noexcept;
    void runFilter1EachVoice (int i, int end) noexcept;
    bool straightRun (int from, int to) const noexcept;
    void toWetRows (bool rightRows, int from, int to) noexcept;
    float finish (float x, float y, fenkfilter::BodyState& bodyState, int i) const noexcept;
    void refreshResoAt (int i) noexcept;
    void startBlock (int i) noexcept;
    bool takeBlockSample (int i, float* left, float* right) noexcept;
    void runLadderLanes (int i, float* left, float* right) noexcept;
    void filterEachVoice (int i, float* left, float* right) noexcept;
    void storeWet (int i, const float* left, const float* right) noexcept;
    void amplify() noexcept;

    FenkVoiceRender& r;
    FenkVoice* const* const voices;
    VoiceRun* const runs;
    const int count;
    Stretch& g;
    const FenkRenderSettings& s;
    const bool resoInUse;

    // The filter paths of the stretch (choosePaths).
    bool ladderLanes = false;
    bool ladderBlockRun = false, svfBlockRun = false, otherBlockRun = false, resoBlockRun = false, blockRun = false;
    // Filter 1 runs in its block where filter 2 takes part too (or voice by
    // voice where it has none, beside filter 2's block).
    bool besideFilter2 = false;
    // Filter 2's RESO runs across the voices where filter 2 takes part
    // (filter2End: the end of the run in progress).
    bool filter2ResoRun = false;
    // Beside filter 1's block, filter 2 of another type runs in its own
    // block (the input and output rows of that block).
    bool filter2Block = false;
    float (*filter2X)[fenkfilter::blockLanes] = nullptr;
    const float (*filter2Y)[fenkfilter::blockLanes] = nullptr;
    // The RESO lane block's rows are committed (or no filter runs as RESO).
    bool resoRowsReady = false;
    int filter2End = 0;
    // The RESO runs have run the voices' RESO set-ups of samples before this one.
    int resoRefreshedTo = 0;
    int resoEnd = 0;
    const float (*blockY)[fenkfilter::blockLanes] = nullptr; // the block's output rows
    // The voices add into the stretch's sums (not their effect buffers: all
    // or none do).
    bool fusedSums = false;

    // The block run in progress: samples blockStart .. blockEnd.
    int blockStart = 0, blockEnd = 0;
    bool blockStereo = false;
    // The voices have added into the sums once the block's rows went in whole.
    bool amplified = false;
    // A run with nothing after filter 1 (no BODY, fade or section blend) goes
    // straight into the amplifier's rows, the whole run at once.
    bool blockStraight = false;
};

// RESO strikes, the shared ramp inputs and each voice's filter ramps.
__attribute__ ((always_inline)) inline void FenkVoiceRender::FilterPass::prepareRuns() noexcept
{
    if (! resoInUse)
        for (int k = 0; k < count; ++k)
            voices[k]->resoStrikes[0].armed = voices[k]->resoStrikes[1].armed = false;
    if (s.filterRamp && s.sectionRunning)
    {
        r.sharedRampInputsHold[0] = holdsThrough (g.cutoff1, g.length) && holdsThrough (g.amount1, g.length)
                                 && holdsThrough (g.key1, g.length);
        r.sharedRampInputsHold[1] = holdsThrough (g.cutoff2, g.length) && holdsThrough (g.amount2, g.length)
                                 && holdsThrough (g.key2, g.length);
    }
    for (int k = 0; k < count; ++k)
    {
        runs[k].ramped = s.filterRamp && s.sectionRunning;
        if (runs[k].ramped)
            r.rampFilterValues (*voices[k], runs[k], g, s);
    }
}

__attribute__ ((always_inline)) inline void FenkVoiceRender::FilterPass::choosePaths() noexcept
{
    ladderLanes = s.sectionRunning && r.applied1.config.type == fenkfilter::ladder;
    // With AVX2 the LADDERs run a stretch of samples at a time, on one or both
    // channels (ladderBlock holds samples blockStart .. blockEnd, ladderRight
    // the right channel's); otherwise one sample at a time, one channel.
    // (The block kernel shares one resonance between its lanes.)
    ladderBlockRun = ladderLanes && fenkfilter::ladderBlockAvailable()
                  && ! (s.voiceMod != nullptr && s.voiceMod->target[fenkvoicemod::resonance]);
    // The state-variable types run a stretch at a time the same way, with
    // each voice's own resonance (their block gives the per-voice bits).
    // (Each of these blocks, RESO's too, runs once its rows are committed;
    // until then the filters run voice by voice.)
    svfBlockRun = s.sectionRunning && fenkfilter::isSvfType (r.applied1.config.type) && fenkfilter::svfBlockAvailable()
               && r.filterRowsReady (svfRows);
    // And CMB, DIODE, FORMANT and PHASER (their block gives the per-voice bits
    // too, DIODE's within its bound).
    otherBlockRun = s.sectionRunning && fenkfilter::isFilterBlockType (r.applied1.config.type)
                 && fenkfilter::filterBlockAvailable() && r.filterRowsReady (otherRows);
    // And RESO, both channels at once (each voice's set-ups between its
    // samples), on every processor.
    const bool filter2Reso = s.sectionRunning && s.filter2Running && r.applied2.config.type == fenkfilter::reso;
    const bool resoReady = ! (s.sectionRunning && (r.applied1.config.type == fenkfilter::reso || filter2Reso))
                        || r.filterRowsReady (resoRows);
    resoBlockRun = s.sectionRunning && r.applied1.config.type == fenkfilter::reso && resoReady;
    blockRun = ladderBlockRun || svfBlockRun || otherBlockRun || resoBlockRun;
    filter2ResoRun = filter2Reso && resoReady;
    resoRowsReady = resoReady;
    // Filter 2's own block, once its rows are in (LADDER's block shares one
    // resonance between its lanes, as for filter 1).
    const bool bothFilters = s.sectionRunning && s.filter2Running;
    const int type2 = r.applied2.config.type;
    if (bothFilters && type2 == fenkfilter::ladder)
    {
        filter2Block = fenkfilter::ladderBlockAvailable()
                    && ! (s.voiceMod != nullptr && s.voiceMod->target[fenkvoicemod::f2Resonance]);
        filter2X = r.ladderBlock.x;
        filter2Y = r.ladderBlock.y;
    }
    else if (bothFilters && fenkfilter::isSvfType (type2))
    {
        filter2Block = fenkfilter::svfBlockAvailable() && r.filterRowsReady (svfRows);
        filter2X = r.svfBlock->x;
        filter2Y = r.svfBlock->y;
    }
    else if (bothFilters && fenkfilter::isFilterBlockType (type2))
    {
        filter2Block = fenkfilter::filterBlockAvailable() && r.filterRowsReady (otherRows);
        filter2X = r.filterBlock->x;
        filter2Y = r.filterBlock->y;
    }
    // (filter 1 voice by voice where it has no block)
    besideFilter2 = bothFilters && (blockRun || filter2Block);
    // The LADDER states stay in block rows from one block run to the next
    // only through stretches whose every sample runs the block: elsewhere
    // filter 1 reads the voices' own.
    r.keepLadderRows = ladderBlockRun;
    for (int i = 0; i < g.length && r.keepLadderRows; ++i)
        r.keepLadderRows = filter1Alone (s, g, i);
    if (! r.keepLadderRows)
        r.ladderResidence->flush();
    blockY = resoBlockRun ? r.resoRun->y[0]
           : (svfBlockRun ? r.svfBlock->y : (otherBlockRun ? r.filterBlock->y : r.ladderBlock.y));
    fusedSums = count > 0 && runs[0].effectL == nullptr && runs[0].effectR == nullptr;
}

__attribute__ ((always_inline)) inline int FenkVoiceRender::FilterPass::runBlock (int from, int channel) noexcept
{
    if (resoBlockRun)
    {
        // One run gives both channels: the right one's call (first, where
        // the stretch is stereo) or the mono one runs it.
        if (channel == 1 || ! g.stereo[from])
        {
            resoEnd = r.filter1RunEnd (g, s, from);
            r.runResoBlock (voices, runs, count, g, s, from, resoEnd, true);
        }
        resoRefreshedTo = resoEnd;
        blockY = r.resoRun->y[channel];
        return resoEnd;
    }
    const int end = r.filter1RunEnd (g, s, from);
    runFilter1Block (from, end, channel, true);
    return end;
}

__attribute__ ((always_inline)) inline void FenkVoiceRender::FilterPass::runFilter1Block (int from, int to, int channel,
                                                                                          bool weighted) noexcept
{
    if (svfBlockRun || otherBlockRun)
        r.runFilterBlock (voices, runs, count, g, s, from, to, channel, weighted);
    else
        r.runLadderBlock (voices, runs, count, g, s, from, to, channel, weighted);
}

// A run from sample i where filter 2 takes part and filter 1 or filter 2
// has a block: up to the first sample where filter 1 or filter 2 starts or
// stops taking part or the stereo flag changes. Filter 1 runs through its
// block on each channel (a RESO on both at once; voice by voice where it has
// none), unweighted (the routing weighs it), then
// each voice's routing, filter 2 (across the voices in its own block, or
// voice by voice until that block's rows are in or where it has none), BODY
// and fades into the voices' wet rows. Returns the run's end.
int FenkVoiceRender::FilterPass::runBesideFilter2 (int i) noexcept
{
    const bool stereo = g.stereo[i], filter1Runs = g.w1[i] > 0.0f;
    const bool filter2Reso = r.applied2.config.type == fenkfilter::reso;
    int end = i + 1;
    while (end < g.length && g.w2[end] > 0.0f && (g.w1[end] > 0.0f) == filter1Runs && g.stereo[end] == stereo)
        ++end;
    const float (*rows[2])[fenkfilter::blockLanes] = { nullptr, nullptr };
    if (filter1Runs && resoBlockRun)
    {
        // Filter 1's RESO run counts the voices' refreshes down through the
        // run; a filter 2 RESO run after it counts the same samples again
        // from where the voices were, setting up its own banks.
        int32_t countdowns[fenkfilter::maxLanes];
        for (int k = 0; k < count; ++k)
            countdowns[k] = voices[k]->resoCountdown;
        r.runResoBlock (voices, runs, count, g, s, i, end, false);
        if (filter2Reso)
            for (int k = 0; k < count; ++k)
                voices[k]->resoCountdown = countdowns[k];
        rows[0] = r.resoRun->y[0];
        rows[1] = r.resoRun->y[1];
    }
    else if (filter1Runs && ! blockRun)
    {
        runFilter1EachVoice (i, end);
        rows[0] = r.filter1Left;
        rows[1] = r.ladderRight;
    }
    else if (filter1Runs)
    {
        if (stereo)
        {
            runFilter1Block (i, end, 1, false);
            std::copy (&blockY[0][0], &blockY[0][0] + (end - i) * fenkfilter::maxLanes, &r.ladderRight[0][0]);
            rows[1] = r.ladderRight;
        }
        runFilter1Block (i, end, 0, false);
        rows[0] = blockY;
    }
    // (the runs here run the voices' RESO set-ups through the run)
    resoRefreshedTo = end;
    if (filter2Block)
    {
        runFilter2Block (i, end, filter1Runs ? rows : nullptr);
        return end;
    }
    if (filter2Reso && resoRowsReady)
    {
        bool straight = filter1Runs && r.applied2.route == 0 && straightRun (i, end);
        for (int j = i; j < end && straight; ++j)
            straight = g.w1[j] >= 1.0f && g.w2[j] >= 1.0f;
        r.runFilter2Reso (voices, runs, count, g, s, i, end, filter1Runs ? rows : nullptr, straight);
        return end;
    }
    // Filter 2 voice by voice (its block's rows not in yet, or a LADDER with
    // per-voice resonance modulation); a RESO there (its lane rows not in yet) takes
    // its set-ups per sample as filterAndSum gives them (the first sample's ran).
    for (int k = 0; k < count; ++k)
    {
        auto& run = runs[k];
        auto& v = *voices[k];
        const int stop = std::min (end, run.length);
        for (int j = i; j < stop; ++j)
        {
            if (filter2Reso && j > i)
                r.refreshReso (v, run, g, j, s);
            for (int ch = 0; ch < (stereo ? 2 : 1); ++ch)
            {
                Filter2Part part;
                const float in = ch == 0 ? run.outL[j] : run.outR[j];
                const float x2 = r.routeToFilter2 (in, filter1Runs ? rows[ch][j - i][k] : in, s, g, j, part);
                const float z = r.filter2Sample (v, ch, x2, s, g, j, run.env2At (j), &run);
                const float y = r.afterFilter2 (v, ch, z, s, g, j, part);
                (ch == 0 ? run.wetL : run.wetR)[j] = y;
                if (! stereo)
                    run.wetR[j] = y;
            }
        }
    }
    return end;
}

// Filter 1 voice by voice from sample i to end (a run where filter 2 runs
// in its block and filter 1 has none), unweighted, into filter1Left and
// ladderRight, each voice's RESO set-ups after the first sample's before it.
void FenkVoiceRender::FilterPass::runFilter1EachVoice (int i, int end) noexcept
{
    const int channels = g.stereo[i] ? 2 : 1;
    float (*const rows[2])[fenkfilter::blockLanes] = { r.filter1Left, r.ladderRight };
    for (int k = 0; k < count; ++k)
    {
        auto& run = runs[k];
        auto& v = *voices[k];
        const int stop = std::min (end, run.length);
        for (int j = i; j < stop; ++j)
        {
            if (resoInUse && j > i)
                r.refreshReso (v, run, g, j, s);
            for (int ch = 0; ch < channels; ++ch)
                rows[ch][j - i][k] = r.voiceFilter (v, ch, 0, ch == 0 ? run.outL[j] : run.outR[j], g, j, run.cutoff1[j],
                                                    run.res1[j], run.amount1[j], g.key1[j], s.keytrackAnchor,
                                                    run.envAt (j), &run);
        }
    }
}

// Filter 2 through its block from sample i to end beside filter 1's
// unweighted rows (null: filter 1 does not take part): per channel, each
// voice's routing up to filter 2 into the block's input rows, the block
// unweighted, then each voice's routing from filter 2's output on, BODY and
// fades into its wet rows. The routing is asked twice per sample (before
// and after the block) rather than kept: it reads nothing the block changes.
// Straight (SERIAL, both weights 1 or filter 1 out, nothing after filter 2)
// the routing hands filter 1's output (or the input) in and filter 2's out
// as they are: whole rows go in and out.
void FenkVoiceRender::FilterPass::runFilter2Block (int i, int end,
                                                   const float (*const* filter1)[fenkfilter::blockLanes]) noexcept
{
    const bool stereo = g.stereo[i];
    const int length = end - i;
    bool straight = r.applied2.route == 0 && straightRun (i, end);
    for (int j = i; j < end && straight; ++j)
        straight = (filter1 == nullptr || g.w1[j] >= 1.0f) && g.w2[j] >= 1.0f;
    const float (*y1[2])[fenkfilter::blockLanes] = { nullptr, nullptr };
    if (filter1 != nullptr)
    {
        y1[0] = filter1[0];
        y1[1] = filter1[1];
        // Filter 1's left rows are the output rows of the block filter 2
        // runs in (the same type group): kept apart before filter 2 runs
        // where they are read after it.
        if (y1[0] == filter2Y && (stereo || ! straight))
        {
            std::copy (&filter2Y[0][0], &filter2Y[0][0] + length * fenkfilter::maxLanes, &r.filter1Left[0][0]);
            y1[0] = r.filter1Left;
        }
    }
    auto runBlock = [this, i, end] (int ch) noexcept
    {
        if (r.applied2.config.type == fenkfilter::ladder)
            r.runLadderBlock (voices, runs, count, g, s, i, end, ch, false, 1);
        else
            r.runFilterBlock (voices, runs, count, g, s, i, end, ch, false, 1);
    };
    for (int ch = stereo ? 1 : 0; ch >= 0 && straight; --ch)
    {
        if (filter1 != nullptr)
            std::memcpy (&filter2X[0][0], &y1[ch][0][0], sizeof (float) * (size_t) (length * fenkfilter::blockLanes));
        else
            loadRunRows (runs, count, i, length, ch, filter2X);
        runBlock (ch);
        float* wetRows[fenkfilter::maxLanes];
        for (int right = ch; right <= (stereo ? ch : 1); ++right)
        {
            for (int k = 0; k < count; ++k) // samples past a voice's end are not read
                wetRows[k] = (right == 0 ? runs[k].wetL : runs[k].wetR) + i;
            fenkfilter::storeColumns (filter2Y, wetRows, count, length);
        }
    }
    for (int ch = stereo ? 1 : 0; ch >= 0 && ! straight; --ch)
    {
        for (int k = 0; k < count; ++k)
        {
            const auto& run = runs[k];
            const float* const in = (ch == 0 ? run.outL : run.outR) + i;
            const int stop = std::clamp (run.length - i, 0, length);
            for (int n = 0; n < stop; ++n)
            {
                Filter2Part part;
                filter2X[n][k] = r.routeToFilter2 (in[n], filter1 != nullptr ? y1[ch][n][k] : in[n], s, g, i + n, part);
            }
            for (int n = stop; n < length; ++n)
                filter2X[n][k] = 0.0f;
        }
        runBlock (ch);
        for (int k = 0; k < count; ++k)
        {
            auto& run = runs[k];
            auto& v = *voices[k];
            const float* const in = (ch == 0 ? run.outL : run.outR) + i;
            float* const wet = (ch == 0 ? run.wetL : run.wetR) + i;
            const int stop = std::clamp (run.length - i, 0, length);
            for (int n = 0; n < stop; ++n)
            {
                Filter2Part part;
                r.routeToFilter2 (in[n], filter1 != nullptr ? y1[ch][n][k] : in[n], s, g, i + n, part);
                wet[n] = r.afterFilter2 (v, ch, filter2Y[n][k], s, g, i + n, part);
            }
            if (! stereo)
                std::copy (wet, wet + stop, run.wetR + i);
        }
    }
}

__attribute__ ((always_inline)) inline bool FenkVoiceRender::FilterPass::straightRun (int from, int to) const noexcept
{
    for (int j = from; j < to; ++j)
        if (g.bodyOn[j] || g.typeFade[j] < 1.0f || g.section[j] < 1.0f)
            return false;
    return true;
}

__attribute__ ((always_inline)) inline void FenkVoiceRender::FilterPass::toWetRows (bool rightRows, int from, int to) noexcept
{
    float* wetRows[fenkfilter::maxLanes];
    for (int k = 0; k < count; ++k) // samples past a voice's end are not read
        wetRows[k] = (rightRows ? runs[k].wetR : runs[k].wetL) + from;
    fenkfilter::storeColumns (blockY, wetRows, count, to - from);
}

// filterVoiceSample's BODY and fades after filter 1 and its weight.
__attribute__ ((always_inline)) inline float FenkVoiceRender::FilterPass::finish (float x, float y,
                                                                                  fenkfilter::BodyState& bodyState,
                                                                                  int i) const noexcept
{
    if (g.bodyOn[i])
        y = fenkfilter::processBody (bodyState, r.body, y, g.bodyMix[i], s.bodyGains);
    if (g.typeFade[i] < 1.0f)
        y *= g.typeFade[i];
    return g.section[i] < 1.0f ? x + (y - x) * g.section[i] : y;
}

__attribute__ ((always_inline)) inline void FenkVoiceRender::FilterPass::refreshResoAt (int i) noexcept
{
    for (int k = 0; k < count; ++k)
        if (i < runs[k].length)
            r.refreshReso (*voices[k], runs[k], g, i, s);
}

// A block run from sample i: the voices' filters side by side through it
// (weighted already). A straight run through the whole stretch goes into the
// sums from the block's rows (the right channel's before the left run takes
// the block), unless the voices add into their effect buffers.
__attribute__ ((always_inline)) inline void FenkVoiceRender::FilterPass::startBlock (int i) noexcept
{
    blockStart = i;
    blockStereo = g.stereo[i];
    bool whole = false;
    if (blockStereo)
    {
        blockEnd = runBlock (i, 1);
        blockStraight = straightRun (i, blockEnd);
        whole = blockStraight && i == 0 && blockEnd == g.length && fusedSums;
        if (whole)
            amplifyRows (runs, count, blockY, g.length, false, true, g.sumL, g.sumR);
        else if (blockStraight)
            toWetRows (true, i, blockEnd);
        else
            std::copy (&blockY[0][0], &blockY[0][0] + (blockEnd - blockStart) * fenkfilter::maxLanes, &r.ladderRight[0][0]);
    }
    blockEnd = runBlock (i, 0);
    if (! blockStereo)
    {
        blockStraight = straightRun (i, blockEnd);
        whole = blockStraight && i == 0 && blockEnd == g.length && fusedSums;
    }
    if (whole)
    {
        amplifyRows (runs, count, blockY, g.length, true, ! blockStereo, g.sumL, g.sumR);
        amplified = true;
    }
    else if (blockStraight)
    {
        toWetRows (false, i, blockEnd);
        // The amplifier reads the right rows only where some sample of the
        // stretch is stereo.
        if (! blockStereo && g.anyStereo)
            toWetRows (true, i, blockEnd);
    }
}

// Sample i of a block run that is not straight: BODY and fades per voice
// into left and right; true where nothing else applies and the block's
// values went straight to the amplifier's rows.
__attribute__ ((always_inline)) inline bool FenkVoiceRender::FilterPass::takeBlockSample (int i, float* left, float* right) noexcept
{
    const float* yL = blockY[i - blockStart];
    const float* yR = blockStereo ? r.ladderRight[i - blockStart] : yL;
    if (! g.bodyOn[i] && g.typeFade[i] >= 1.0f && g.section[i] >= 1.0f)
    {
        // (samples past a voice's end are not read)
        for (int k = 0; k < count; ++k)
        {
            runs[k].wetL[i] = yL[k];
            runs[k].wetR[i] = yR[k];
        }
        return true;
    }
    for (int k = 0; k < count; ++k)
    {
        if (i >= runs[k].length)
            continue;
        left[k] = finish (runs[k].outL[i], yL[k], voices[k]->body[0], i);
        right[k] = blockStereo ? finish (runs[k].outR[i], yR[k], voices[k]->body[1], i) : left[k];
    }
    return false;
}

// Filter 1 alone, one channel: the voices' LADDERs side by side, then
// filterVoiceSample's weights, BODY and fades per voice.
__attribute__ ((always_inline)) inline void FenkVoiceRender::FilterPass::runLadderLanes (int i, float* left, float* right) noexcept
{
    float in[fenkfilter::maxLanes], y1[fenkfilter::maxLanes];
    int lane[fenkfilter::maxLanes];
    int lanes = 0;
    fenkfilter::ChannelState* states[fenkfilter::maxLanes];
    float fc[fenkfilter::maxLanes], res[fenkfilter::maxLanes];
    for (int k = 0; k < count; ++k)
    {
        if (i >= runs[k].length)
            continue;
        FenkVoice& v = *voices[k];
        auto& state = v.filter1Channels[0];
        fc[lanes] = runs[k].ramped ? runs[k].rampHz[0][runs[k].rampAt (0, i)]
                                   : cachedCutoffHz (state, runs[k].cutoff1[i], runs[k].amount1[i],
                                                     (v.pitch - s.keytrackAnchor) / 12.0f * g.key1[i],
                                                     runs[k].envAt (i), r.rate);
        res[lanes] = runs[k].res1[i];
        in[lanes] = runs[k].outL[i];
        states[lanes] = &state;
        lane[lanes++] = k;
    }
    fenkfilter::processLadderLanes (states, in, fc, res, lanes, r.applied1.config.slope24, r.rate, y1);
    for (int n = 0; n < lanes; ++n)
    {
        const float x = in[n];
        left[lane[n]] = right[lane[n]] = finish (x, x + (y1[n] - x) * g.w1[i], voices[lane[n]]->body[0], i);
    }
}

// Every other sample: each voice's filters one at a time.
__attribute__ ((always_inline)) inline void FenkVoiceRender::FilterPass::filterEachVoice (int i, float* left, float* right) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        if (i >= runs[k].length)
            continue;
        auto& run = runs[k];
        auto& v = *voices[k];
        left[k] = r.filterVoiceSample (v, 0, run.outL[i], s, g, i, run.envAt (i), run.env2At (i), run.cutoff1[i],
                                       run.amount1[i], &run);
        right[k] = g.stereo[i] ? r.filterVoiceSample (v, 1, run.outR[i], s, g, i, run.envAt (i), run.env2At (i),
                                                      run.cutoff1[i], run.amount1[i], &run)
                               : left[k];
    }
}

__attribute__ ((always_inline)) inline void FenkVoiceRender::FilterPass::storeWet (int i, const float* left, const float* right) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        if (i >= runs[k].length)
            continue;
        runs[k].wetL[i] = left[k];
        runs[k].wetR[i] = right[k];
    }
}

// Amplifier, after the filters: voice by voice in pool order, each
// through the whole stretch. Every sample's sum still adds the voices in
// pool order (the same bits), without one chain of additions across the
// group per sample; a voice with its own effect buffers adds into those.
__attribute__ ((always_inline)) inline void FenkVoiceRender::FilterPass::amplify() noexcept
{
    if (! amplified)
        for (int k = 0; k < count; ++k)
            addAmplified (runs[k], runs[k].wetL, g.anyStereo ? runs[k].wetR : nullptr, g);
}

void FenkVoiceRender::filterAndSum (FenkVoice* const* voices, VoiceRun* runs, int count, Stretch& g,
                                    const FenkRenderSettings& s) noexcept
{
    FilterPass p (*this, voices, runs, count, g, s);
    p.prepareRuns();
    p.choosePaths();
    for (int i = 0; i < g.length; ++i)
    {
        // The sample's filtered values, voice by voice.
        float left[fenkfilter::maxLanes], right[fenkfilter::maxLanes];
        if (p.resoInUse && i >= p.resoRefreshedTo)
            p.refreshResoAt (i);
        if (p.blockRun && filter1Alone (s, g, i))
        {
            if (i >= p.blockEnd)
                p.startBlock (i);
            // (A stretch the block ran whole into the sums has nothing left
            // but the RESO set-ups, which the RESO block ran itself.)
            if (p.amplified && (! p.resoInUse || p.resoBlockRun))
                break;
            if (p.blockStraight || p.takeBlockSample (i, left, right))
                continue;
        }
        else if (p.besideFilter2 && g.w2[i] > 0.0f)
        {
            // (the run writes the voices' wet rows itself)
            if (i >= p.filter2End)
                p.filter2End = p.runBesideFilter2 (i);
            continue;
        }
        else if (p.filter2ResoRun && g.w2[i] > 0.0f)
        {
            if (i >= p.filter2End)
            {
                p.filter2End = filter2RunEnd (g, s, i);
                runFilter2Reso (voices, runs, count, g, s, i, p.filter2End);
                p.resoRefreshedTo = p.filter2End;
            }
            continue;
        }
        else if (p.ladderLanes && filter1Alone (s, g, i) && ! g.stereo[i])
        {
            p.runLadderLanes (i, left, right);
        }
        else
        {
            p.filterEachVoice (i, left, right);
        }
        p.storeWet (i, left, right);
    }
    p.amplify();
}

bool FenkVoiceRender::filtersPassThrough (Stretch& g, const FenkRenderSettings& s) const noexcept
{
    g.sectionFull = true;
    for (int i = 0; i < g.length; ++i)
        g.sectionFull = g.sectionFull && g.section[i] >= 1.0f;
    if (! s.sectionRunning)
        return true;
    for (int i = 0; i < g.length; ++i)
        if ((s.filter2Running && g.w2[i] > 0.0f) || g.w1[i] > 0.0f || g.bodyOn[i] || g.typeFade[i] < 1.0f)
            return false;
    return true;
}

void FenkVoiceRender::addAmplified (const VoiceRun& run, const float* left, const float* right, Stretch& g) noexcept
{
    float* const sumL = run.effectL != nullptr ? run.effectL : g.sumL;
    float* const sumR = run.effectR != nullptr ? run.effectR : g.sumR;
    if (run.ampHeld)
        amplifyHeld (run.heldGain, left, right, g.stereo, run.heldPanL, run.heldPanR, sumL, sumR, run.length);
    else
        amplifyInto (run.voiceGain, left, right, g.stereo, run.panL, run.panR, sumL, sumR, run.length);
}

void FenkVoiceRender::addDry (const VoiceRun& run, Stretch& g, const FenkRenderSettings& s) const noexcept
{
    // filterVoiceSample's result with every filter, BODY and fade out of the
    // way: the section weight's blend of the input with itself.
    auto dry = [&s, &g] (float x, int i) noexcept
    {
        if (! s.sectionRunning)
            return x;
        return g.section[i] < 1.0f ? x + (x - x) * g.section[i] : x;
    };
    // Amplifier. Each sample's sum still adds the voices in pool order.
    if (! s.sectionRunning || g.sectionFull)
    {
        // The section fully in or off: the oscillator as it is, in loops
        // the compiler vectorises.
        addAmplified (run, run.outL, g.anyStereo ? run.outR : nullptr, g);
        return;
    }
    float* outL = run.effectL != nullptr ? run.effectL : g.sumL;
    float* outR = run.effectR != nullptr ? run.effectR : g.sumR;
    for (int i = 0; i < run.length; ++i)
    {
        const float l = dry (run.outL[i], i);
        const float r = g.stereo[i] ? dry (run.outR[i], i) : l;
        const float gain = run.ampHeld ? run.heldGain : run.voiceGain[i];
        outL[i] += gain * l * (run.ampHeld ? run.heldPanL : run.panL[i]);
        outR[i] += gain * r * (run.ampHeld ? run.heldPanR : run.panR[i]);
    }
}
