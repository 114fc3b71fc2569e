/*
 * Runs the effects one after another, in place, on a mono or stereo block, in the order the slots
 * give, and fades each one in and out against its own input. Before each block the caller moves
 * the MOD switches with advanceModSwitches and the rack-to-voices handover with
 * advancePolyHandover; process then reads the gain rows both have left behind. For each slot a
 * SlotRun decides whether the effect rests, runs plainly or runs through a crossfade. The bypass
 * gains, the cleared flags and the input histories of SATURATE and GRIND carry over from block to
 * block, so a resting effect costs little and can come back without a click.
 */
#include "fx/FenkFxRack.h"
#include "fx/FenkFxCommon.h"

#include <algorithm>
#include <cmath>

namespace fenkfx
{
namespace
{
// S(x) = 0.5 - 0.5 cos(pi x), 0 below 0 and 1 above 1.
inline float sCurve (float x) noexcept
{
    // The ends are returned exactly rather than through the cosine, because callers compare gains
    // with 0 and 1 to spot finished fades.
    if (x <= 0.0f) return 0.0f;
    if (x >= 1.0f) return 1.0f;
    return 0.5f - 0.5f * std::cos (3.14159265358979f * x);
}

inline float moveToward (float value, float target, float step) noexcept
{
    // The min and max stop the value on the target: 0.99 with step 0.02 towards 1 gives exactly 1.
    // The == 0.0f and == 1.0f tests on gains throughout the rack depend on this.
    return value < target ? std::min (value + step, target) : std::max (value - step, target);
}
} // namespace

FxRack::FxRack()
{
    // Bypassed and cleared go together: an effect that has never run needs no reset while it
    // rests, and restarts properly when first switched on.
    bypassed.fill (true);
    fadeIn.fill (1.0f);
    switchTarget.fill (1.0f);
    switchGain.fill (1.0f);
    cleared.fill (true);
}

float FxRack::fadeStep (double sampleRate) noexcept
{
    // One full fade takes 15 ms, so at 48000 Hz the step is 1/720. The lower bound of one sample
    // keeps the step at 1 or less for a zero or very low rate.
    return (float) (1.0 / std::max (0.015 * sampleRate, 1.0));
}

void FxRack::prepare (double sampleRate)
{
    sat.prepare (sampleRate);
    grindFx.prepare (sampleRate);
    chorus.prepare (sampleRate);
    delay.prepare (sampleRate, 5.0);
    reverb.prepare (sampleRate);
    smear.prepare (sampleRate);
    rez.prepare (sampleRate);

    for (size_t t = 0; t < numFxTypes; ++t)
    {
        // The gains jump to their targets here, so playback does not begin with a fade.
        bypassGain[t] = bypassed[t] ? 0.0f : 1.0f;
        cleared[t] = bypassed[t];
        // Rows are sized here so that blocks up to presizedBlock need no allocation on the audio
        // thread.
        switchGains[t].assign ((size_t) presizedBlock, 1.0f);
        switchGain[t] = switchTarget[t];
        activeSwitchGains[t] = nullptr;
        switchedOff[t] = false;
        switchCleared[t] = false;
        tailCount[t] = 0;
    }
    for (auto* buffers : { &dry, &alignedDry })
        for (auto& b : *buffers)
            b.assign ((size_t) presizedBlock, 0.0f);
    wetGain.assign ((size_t) presizedBlock, 0.0f);
    for (auto& h : handover)
        for (auto* v : { &h.positions, &h.bypassCurve, &h.voiceWeights })
            v->assign ((size_t) presizedBlock, 0.0f);
    handoverSnap = true;
    handoverBlock = false;
}

void FxRack::reset() noexcept
{
    // Bypass gains and bypass flags are left alone, so an effect that was on stays on with empty
    // state.
    for (int t = 0; t < numFxTypes; ++t)
        resetType (t);
    switchCleared.fill (false);
    tailCount.fill (0);
    // The flag makes processRezn8r ask for a restart before the effect sounds again.
    cleared[typeRezn8r] = true;
    handoverSnap = true; // nothing sounds: the next block takes the switches at once
}

void FxRack::requestPriming() noexcept
{
    // takeRestart takes each flag when its slot next gets that far. It has an effect on SATURATE
    // and GRIND alone, the two with an input history to prime from.
    primePending.fill (true);
}

void FxRack::recordBypassedInput (const float* left, const float* right, int n) noexcept
{
    // For blocks in which the caller skips process. Calling both for one block would write that
    // input into the histories twice.
    if (left == nullptr || n <= 0)
        return;
    const int nch = right != nullptr ? 2 : 1;
    recordHistory (typeSaturate, left, right, nch, n);
    recordHistory (typeGrind, left, right, nch, n);
}

void FxRack::setModSwitch (int type, bool on) noexcept
{
    // The unsigned cast turns a negative index into a huge one, so a single comparison rejects
    // both ends.
    if ((unsigned) type < numFxTypes)
        switchTarget[(size_t) type] = on ? 1.0f : 0.0f;
}

void FxRack::advanceModSwitches (int n, double sampleRate) noexcept
{
    // A full switch ramp takes 10 ms, 480 samples at 48000 Hz.
    const float step = (float) (1.0 / std::max (0.01 * sampleRate, 1.0));
    for (size_t t = 0; t < numFxTypes; ++t)
    {
        // Judged before the ramp moves: the block in which the gain reaches 0 is still processed
        // with its ramp, and the effect counts as off from the next block on.
        switchedOff[t] = n > 0 && switchTarget[t] == 0.0f && switchGain[t] == 0.0f;
        if (n <= 0 || (switchGain[t] == 1.0f && switchTarget[t] == 1.0f))
        {
            // A null row means unity gain for the whole block. A switch resting at 0 does keep a
            // row, full of zeros, which is what feeds silence to the effects that ring out.
            activeSwitchGains[t] = nullptr;
            continue;
        }
        auto& gains = switchGains[t];
        if ((int) gains.size() < n)
            gains.resize ((size_t) n, 1.0f); // only when a block exceeds every earlier one
        for (int i = 0; i < n; ++i)
        {
            switchGain[t] = moveToward (switchGain[t], switchTarget[t], step);
            gains[(size_t) i] = switchGain[t];
        }
        activeSwitchGains[t] = gains.data();
    }
}

const float* FxRack::modSwitchGains (int type) const noexcept
{
    return (unsigned) type < numFxTypes ? activeSwitchGains[(size_t) type] : nullptr;
}

bool FxRack::isModSwitchedOff (int type) const noexcept
{
    return (unsigned) type < numFxTypes && switchedOff[(size_t) type];
}

void FxRack::advancePolyHandover (const FxParams& params, bool rackOn, int n, double sampleRate) noexcept
{
    // Tells process that the handover state belongs to the coming block. Call this once per block,
    // before process, since it also moves the bypass fades of the effects being handed over.
    handoverBlock = n > 0;
    const float step = (float) (1.0 / std::max (0.01 * sampleRate, 1.0));
    const float bypassStep = fadeStep (sampleRate);
    for (int t = 0; t < numPolyTypes; ++t)
    {
        auto& h = handover[(size_t) t];
        // Position 1 is wholly in the voices, 0 wholly in the rack. Turning the rack off sends the
        // position back to 0.
        const float target = isPoly (t, params) && rackOn ? 1.0f : 0.0f;
        if (handoverSnap)
            h.position = target;
        // A position above 0 keeps the handover active after the poly switch goes off, until the
        // glide back has finished.
        h.active = n > 0 && (h.position > 0.0f || target > 0.0f);
        // Needs position 1 before this block's steps. In the block where the glide arrives, the
        // rack's own instance still plays its last share.
        h.steadyPoly = h.active && h.position >= 1.0f && target >= 1.0f;
        h.weights = nullptr;
        if (! h.active)
        {
            h.voicesRun = h.restart = false;
            h.lastWeight = 0.0f;
            continue;
        }
        if ((int) h.positions.size() < n)
            for (auto* v : { &h.positions, &h.bypassCurve, &h.voiceWeights })
                v->resize ((size_t) n, 0.0f); // only when a block exceeds every earlier one

        // The voices own the bypass fade while they run the effect.
        const auto tt = (size_t) t;
        const float on = bypassed[tt] ? 0.0f : 1.0f;
        bool allOne = true, allZero = true;
        for (int i = 0; i < n; ++i)
        {
            h.position = moveToward (h.position, target, step);
            // The bypass gain moves here for an active handover, so stepWetGains must not move it
            // again; it reads bypassCurve instead.
            bypassGain[tt] = std::clamp (moveToward (bypassGain[tt], on, bypassStep), 0.0f, 1.0f);
            const float b = sCurve (bypassGain[tt]);
            // The voices get position times the bypass curve, and the rack takes (1 - position)
            // times the same curve, so the two shares add up to the plain bypass fade.
            const float w = h.position * b;
            h.positions[(size_t) i] = h.position;
            h.bypassCurve[(size_t) i] = b;
            h.voiceWeights[(size_t) i] = w;
            allOne = allOne && w >= 1.0f;
            allZero = allZero && w <= 0.0f;
        }
        h.voicesRun = ! allZero;
        // The voices start afresh when the previous block ended at weight 0 and this one has some
        // weight again.
        h.restart = h.voicesRun && h.lastWeight <= 0.0f;
        // Null stands for full weight over the whole block, which spares the voices a
        // multiplication by ones.
        h.weights = allOne ? nullptr : h.voiceWeights.data();
        h.lastWeight = h.voiceWeights[(size_t) n - 1];
    }
    handoverSnap = false;
}

const float* FxRack::voiceWeights (int type) const noexcept
{
    // Null is returned both for full weight and for voices that do not run; runsInVoices tells the
    // two apart.
    return (unsigned) type < (unsigned) numPolyTypes && handover[(size_t) type].voicesRun ? handover[(size_t) type].weights
                                                                                         : nullptr;
}

bool FxRack::runsInVoices (int type) const noexcept
{
    return (unsigned) type < (unsigned) numPolyTypes && handover[(size_t) type].voicesRun;
}

bool FxRack::voiceRestart (int type) const noexcept
{
    return (unsigned) type < (unsigned) numPolyTypes && handover[(size_t) type].restart;
}

bool FxRack::needsProcessing() const noexcept
{
    for (size_t t = 0; t < numFxTypes; ++t)
        if (! bypassed[t] || bypassGain[t] > 0.0f)
            return true;
    // REZN8R can still be ringing after its bypass gain has reached 0, so its cleared flag decides
    // and not the gain.
    return ! cleared[typeRezn8r];
}

int FxRack::latencySamples (int satOversampling, int grindType) const noexcept
{
    int latency = 0;
    // Goes by the bypass flags and not by the fades, so the sum changes in one step with the flag.
    // A negative satOversampling leaves SATURATE out, and a grindType outside 0 to 2 adds nothing.
    if (! bypassed[typeSaturate] && satOversampling >= 0)
        latency += Saturate::latencyFor (satOversampling);
    if (! bypassed[typeGrind] && (unsigned) grindType <= 2u)
        latency += 47;
    return latency;
}

void FxRack::setBypassed (int type, bool isBypassed) noexcept
{
    if ((unsigned) type < numFxTypes)
        bypassed[(size_t) type] = isBypassed;
}

void FxRack::setOrderSlot (int slot, int type) noexcept
{
    // 7 lies one past the last effect and marks an empty slot, which process skips; larger values
    // end up there too.
    if ((unsigned) slot < numFxTypes)
        order[(size_t) slot] = std::clamp (type, 0, 7);
}

int FxRack::typeLatency (int type, const FxParams& params) const noexcept
{
    // The value aligns the dry signal with the wet one and sets the length of the priming run.
    if (type == typeSaturate)
        return Saturate::latencyFor (params.sat.oversampling);
    if (type == typeGrind)
        return Grind::latencyFor (params.grind.type);
    return 0;
}

bool FxRack::isPoly (int type, const FxParams& params) const noexcept
{
    switch (type)
    {
        case typeSaturate: return params.sat.poly;
        case typeGrind:    return params.grind.poly;
        case typeChorus:   return params.chorus.poly;
        case typeDelay:    return params.delay.poly;
        default:       return false;
    }
}

void FxRack::ensureScratch (int n)
{
    // Sized at prepare; grows only when a block exceeds every earlier one.
    if ((int) wetGain.size() >= n)
        return;
    for (auto* buffers : { &dry, &alignedDry })
        for (auto& b : *buffers)
            b.resize ((size_t) n, 0.0f);
    // ensureScratch checks the size of wetGain alone, so the dry rows must grow together with it.
    wetGain.resize ((size_t) n, 0.0f);
}

void FxRack::resetType (int type) noexcept
{
    switch (type)
    {
        case typeSaturate: sat.reset(); break;
        case typeGrind:    grindFx.reset(); break;
        case typeChorus:   chorus.reset(); break;
        case typeDelay:    delay.reset(); break;
        case typeReverb:   reverb.reset(); break;
        case typeSmear:    smear.reset(); break;
        case typeRezn8r:   rez.reset(); break;
        default: break;
    }
}

void FxRack::processType (int type, float* left, float* right, int n, const FxParams& params,
                          double sampleRate, double bpm, float noteHz) noexcept
{
    // DELAY, REVERB, SMEAR and REZN8R take the switch gains themselves, through a copy of their
    // settings because params is const. For SATURATE, GRIND and CHORUS the ramp is applied
    // outside, in blendWet.
    const float* gains = activeSwitchGains[(size_t) type];
    switch (type)
    {
        case typeSaturate: sat.process (left, right, n, params.sat); break;
        case typeGrind:    grindFx.process (left, right, n, params.grind, noteHz); break;
        case typeChorus:   chorus.process (left, right, n, params.chorus, sampleRate, bpm); break;
        case typeDelay:
        {
            if (gains == nullptr) { delay.process (left, right, n, params.delay, sampleRate, bpm); break; }
            auto block = params.delay;
            block.switchGains = gains;
            delay.process (left, right, n, block, sampleRate, bpm);
            break;
        }
        case typeReverb:
        {
            if (gains == nullptr) { reverb.process (left, right, n, params.reverb); break; }
            auto block = params.reverb;
            block.switchGains = gains;
            reverb.process (left, right, n, block);
            break;
        }
        case typeSmear:
        {
            if (gains == nullptr) { smear.process (left, right, n, params.smear, bpm); break; }
            auto block = params.smear;
            block.switchGains = gains;
            smear.process (left, right, n, block, bpm);
            break;
        }
        case typeRezn8r:
        {
            if (gains == nullptr) { rez.process (left, right, n, params.rez); break; }
            auto block = params.rez;
            block.fadeGains = gains;
            rez.process (left, right, n, block);
            break;
        }
        default: break;
    }
}

void FxRack::recordHistory (int type, const float* left, const float* right, int nch, int n) noexcept
{
    const float* data[2] = { left, right };
    for (int ch = 0; ch < nch; ++ch)
    {
        auto& w = historyWrite[type][ch];
        for (int i = 0; i < n; ++i)
        {
            // Flushed on the way in, so that a NaN in the input cannot come back later through
            // priming.
            history[type][ch][w] = flushState (data[ch][i]);
            // The mask wraps the index, which requires historySize to be a power of two.
            w = (w + 1) & (historySize - 1);
        }
    }
}

float FxRack::delayThroughHistory (int type, int channel, float x, int d) noexcept
{
    if (type != typeSaturate && type != typeGrind)
        return x;
    // Each call writes one sample and advances the index, so it stands in for recordHistory: use
    // one or the other for a given block.
    auto& w = historyWrite[type][channel];
    history[type][channel][w] = flushState (x);
    // The mask also wraps negative positions: with w = 10 and d = 47 the index is -37, which reads
    // entry historySize - 37. d has to stay below historySize.
    const float y = d > 0 ? history[type][channel][(w - d) & (historySize - 1)] : x;
    w = (w + 1) & (historySize - 1);
    return y;
}

void FxRack::primeFromHistory (int type, int nch, const FxParams& params, double sampleRate, double bpm, float noteHz) noexcept
{
    // Running the effect over recent input fills its oversampling filters and
    // its own state, so that it comes back without a click; the output is
    // discarded.
    const int len = typeLatency (type, params) + 32;
    // w is the next write position, so k = len - 1 reads the newest sample and the run ends right
    // where the history does.
    for (int ch = 0; ch < nch; ++ch)
    {
        const int w = historyWrite[type][ch];
        for (int k = 0; k < len; ++k)
            primeInput[ch][k] = history[type][ch][(w - len + k) & (historySize - 1)];
    }
    processType (type, primeInput[0], nch > 1 ? primeInput[1] : nullptr, len, params, sampleRate, bpm, noteHz);
}

void FxRack::processRezn8r (float* left, float* right, int n, const FxParams& params, double sampleRate) noexcept
{
    constexpr size_t t = typeRezn8r;
    const float on = bypassed[t] ? 0.0f : 1.0f;
    // In tail mode the effect gets zero gain but keeps running, so that what it holds can ring
    // out.
    const bool tailMode = (bypassGain[t] == 0.0f && on == 0.0f) || switchedOff[t];
    const int nch = right != nullptr ? 2 : 1;

    if (cleared[t])
    {
        // Already rung out and reset: the block passes through untouched.
        if (tailMode)
            return;
        rez.requestRestart();
    }

    // The quick path must not be taken while a restart is pending, because the restart needs the
    // gain row of the path below.
    if (bypassGain[t] == 1.0f && on == 1.0f && activeSwitchGains[t] == nullptr && ! rez.isRestartPending())
    {
        cleared[t] = false;
        tailCount[t] = 0;
        rez.process (left, right, n, params.rez);
        return;
    }

    const float step = fadeStep (sampleRate);
    const float* gains = activeSwitchGains[t];
    for (int i = 0; i < n; ++i)
    {
        bypassGain[t] = std::clamp (moveToward (bypassGain[t], on, step), 0.0f, 1.0f);
        // Bypass fade and switch ramp are merged into one row, which goes to the effect as
        // fadeGains. The rack does no dry/wet blending of its own for REZN8R.
        wetGain[(size_t) i] = sCurve (bypassGain[t]) * (gains != nullptr ? gains[i] : 1.0f);
    }
    cleared[t] = false;

    float* data[2] = { left, right };
    // The effect overwrites the block in place, so the input is kept to measure what the effect
    // adds to it.
    if (tailMode)
        for (int ch = 0; ch < nch; ++ch)
            std::copy (data[ch], data[ch] + n, dry[(size_t) ch].data());

    auto block = params.rez;
    block.fadeGains = wetGain.data();
    rez.process (left, right, n, block);

    if (tailMode)
    {
        float m = 0.0f;
        for (int ch = 0; ch < nch; ++ch)
            for (int i = 0; i < n; ++i)
                m = std::max (m, std::abs (data[ch][i] - dry[(size_t) ch][(size_t) i]));
        // Counts samples in whole blocks whose added signal stays below 1e-5; one louder block
        // starts the count again. At 48000 Hz the limit is 12000 samples, which blocks of 512
        // reach with the 24th (12288).
        tailCount[t] = m < 1.0e-5f ? tailCount[t] + n : 0;
        if (tailCount[t] >= (int) (0.25 * sampleRate))
        {
            rez.reset();
            cleared[t] = true;
        }
    }
    else
    {
        tailCount[t] = 0;
    }
}

// process's steps over one effect slot of a block: the block's signal and
// settings, and what the slot's switches and fades make of it. The effects,
// their fades and the dry rows are the rack's own.
struct FxRack::SlotRun
{
    // Keeps references to the rack and the settings, so it must not outlive the process call that
    // creates it. With right null, nch is 1 and the channel loops never touch data[1].
    SlotRun (FxRack& owner, float* left, float* right, int length, const FxParams& blockParams, double rate,
             double tempo, float hz) noexcept
        : rack (owner), data { left, right }, nch (right != nullptr ? 2 : 1), n (length), params (blockParams),
          sampleRate (rate), bpm (tempo), noteHz (hz)
    {
    }

    // process calls the steps in a fixed order, and a step that returns true ends the slot. Later
    // steps read the fields that earlier ones set, so they cannot be reordered freely.
    bool restsInVoices (int type, const Handover* handing, bool handoverValid) noexcept;
    void takeSwitches() noexcept;
    bool restBypassed() noexcept;
    bool holdSwitchedOff() noexcept;
    void ringOut() noexcept;
    bool takeRestart() noexcept;
    bool runPlain() noexcept;
    void startFades() noexcept;
    void takeDry() noexcept;
    void stepWetGains() noexcept;
    void blendWet() noexcept;
    void processEffect() noexcept { rack.processType (f, data[0], data[1], n, params, sampleRate, bpm, noteHz); }

    FxRack& rack;
    float* const data[2];
    const int nch, n;
    const FxParams& params;
    const double sampleRate, bpm;
    const float noteHz;
    float step = 0.0f; // the bypass and fade-in step per sample

    // The slot.
    int f = 0;
    // f as an array index, valid from takeSwitches on.
    size_t t = 0;
    const Handover* hand = nullptr; // the effect is handing over from the voices
    bool isOs = false;              // SATURATE and GRIND: oversampled, with a history
    float on = 0.0f;                // the bypass's target
    const float* ramp = nullptr;    // the MOD switch's gains, where the effect has them
    int latency = 0;
    // prime asks for a run over the history, restarted says the effect begins from cleared state,
    // and steadyOn means the bypass fade is complete and no handover is active.
    bool prime = false, restarted = false, steadyOn = false;
};

// Inside the voices: the rack's own instance rests, cleared once so that it
// starts afresh when the effect comes back to the rack.
bool FxRack::SlotRun::restsInVoices (int type, const Handover* handing, bool handoverValid) noexcept
{
    f = type;
    hand = handing;
    // With handover state for this block the rack rests once the voices have everything; without
    // it the poly setting alone decides.
    if (! (handoverValid ? (hand != nullptr && hand->steadyPoly) : rack.isPoly (f, params)))
        return false;
    if (handoverValid && ! rack.cleared[(size_t) f])
    {
        rack.resetType (f);
        rack.cleared[(size_t) f] = true;
    }
    // The two histories go on recording during the rest, so there is recent input to prime from on
    // return.
    if (f == typeSaturate || f == typeGrind)
        rack.recordHistory (f, data[0], data[1], nch, n);
    return true;
}

void FxRack::SlotRun::takeSwitches() noexcept
{
    t = (size_t) f;
    isOs = f == typeSaturate || f == typeGrind;
    on = rack.bypassed[t] ? 0.0f : 1.0f;
    // Null for the effects above CHORUS, which receive their switch gains in processType.
    ramp = f <= typeChorus ? rack.activeSwitchGains[t] : nullptr;
    latency = rack.typeLatency (f, params);
}

// Fully bypassed: reset once, keep the history of the oversampled two.
bool FxRack::SlotRun::restBypassed() noexcept
{
    if (! (rack.bypassGain[t] == 0.0f && on == 0.0f))
        return false;
    if (! rack.cleared[t])
    {
        rack.resetType (f);
        rack.cleared[t] = true;
    }
    // Drops whatever was pending, so the return is governed by the cleared flag. The fade-in stays
    // at 1 because the bypass fade will bring the effect in by itself.
    rack.tailCount[t] = 0;
    rack.primePending[t] = false;
    rack.muteCount[t] = 0;
    rack.fadeIn[t] = 1.0f;
    if (isOs)
        rack.recordHistory (f, data[0], data[1], nch, n);
    return true;
}

// Switched off by its MOD switch while steadily on: cleared once, its
// latency kept and the history current.
bool FxRack::SlotRun::holdSwitchedOff() noexcept
{
    if (! (f <= typeChorus && rack.switchedOff[t]))
        return false;
    if (! rack.switchCleared[t])
    {
        rack.resetType (f);
        rack.switchCleared[t] = true;
    }
    rack.muteCount[t] = 0;
    rack.fadeIn[t] = 1.0f;
    // The oversampled two pass their input on delayed by their latency, so the timing does not
    // jump when the switch moves. CHORUS passes it undelayed.
    if (isOs)
        for (int ch = 0; ch < nch; ++ch)
            for (int i = 0; i < n; ++i)
                data[ch][i] = rack.delayThroughHistory (f, ch, data[ch][i], latency);
    return true;
}

// DELAY, REVERB and SMEAR switched off by their MOD switch: the input gets
// zero gain from the effect, which rings out until a quarter second of
// silence.
void FxRack::SlotRun::ringOut() noexcept
{
    // After the quarter second the block passes as it is and the effect no longer runs;
    // takeRestart zeroes the count when the switch comes back.
    if (rack.tailCount[t] >= (int) (0.25 * sampleRate))
        return;
    for (int ch = 0; ch < nch; ++ch)
        std::copy (data[ch], data[ch] + n, rack.dry[(size_t) ch].data());
    // The switch rests at 0, so its row is all zeros and processType hands that to the effect as
    // its input gain.
    processEffect();
    float m = 0.0f;
    for (int ch = 0; ch < nch; ++ch)
        for (int i = 0; i < n; ++i)
            m = std::max (m, std::abs (data[ch][i] - rack.dry[(size_t) ch][(size_t) i]));
    rack.tailCount[t] = m < 1.0e-5f ? rack.tailCount[t] + n : 0;
}

// Whether the effect restarts (and primes) this block; true where the slot
// is done with (a switched-off effect held or ringing out).
bool FxRack::SlotRun::takeRestart() noexcept
{
    prime = rack.primePending[t];
    rack.primePending[t] = false;
    restarted = false;
    steadyOn = rack.bypassGain[t] == 1.0f && on == 1.0f && hand == nullptr;
    // Must come before switchCleared is read: while the effect is held off the flag has to stay
    // set, so that the restart happens when the switch returns.
    if (steadyOn && holdSwitchedOff())
        return true;
    restarted = rack.switchCleared[t];
    if (restarted)
    {
        prime = true;
        rack.switchCleared[t] = false;
    }
    if (steadyOn && (f == typeDelay || f == typeReverb || f == typeSmear) && rack.switchedOff[t])
    {
        ringOut();
        return true;
    }
    rack.tailCount[t] = 0;
    return false;
}

// A cleared effect restarts; the oversampled two prime from their history.
// True where the effect runs plainly, with no fade, mute or switch ramp.
bool FxRack::SlotRun::runPlain() noexcept
{
    if (rack.cleared[t])
    {
        prime = true;
        restarted = true;
    }
    // Priming has to come before takeDry, which writes the current block into the history and
    // would otherwise let the effect hear it twice.
    if (isOs && prime)
        rack.primeFromHistory (f, nch, params, sampleRate, bpm, noteHz);
    if (steadyOn && ramp == nullptr && rack.muteCount[t] == 0 && rack.fadeIn[t] >= 1.0f)
    {
        processEffect();
        return true;
    }
    return false;
}

// The mixed path (fades, restart mutes and switch ramps): a restart mutes
// CHORUS and REVERB a moment.
void FxRack::SlotRun::startFades() noexcept
{
    rack.cleared[t] = false;
    if (restarted && ! isOs)
    {
        // At 48000 Hz CHORUS is muted for 3600 samples and REVERB for 5760; DELAY and SMEAR get no
        // mute.
        const double k = f == typeChorus ? 0.075 : (f == typeReverb ? 0.12 : 0.0);
        rack.muteCount[t] = (int32_t) (k * sampleRate);
        // With the bypass already fully open nothing else would soften the entry, so the fade-in
        // starts from 0. Otherwise the bypass fade or the handover does that work.
        rack.fadeIn[t] = steadyOn ? 0.0f : 1.0f;
    }
}

// The dry signal, and its copy aligned with the oversampled effects' latency.
void FxRack::SlotRun::takeDry() noexcept
{
    for (int ch = 0; ch < nch; ++ch)
    {
        auto& d = rack.dry[(size_t) ch];
        auto& a = rack.alignedDry[(size_t) ch];
        // Must run before processEffect, which overwrites the block in place.
        std::copy (data[ch], data[ch] + n, d.data());
        for (int i = 0; i < n; ++i)
            a[(size_t) i] = isOs ? rack.delayThroughHistory (f, ch, d[(size_t) i], latency) : d[(size_t) i];
    }
}

// The wet gain per sample: the restart mute, the handover's share or the
// bypass fade, times the fade-in.
void FxRack::SlotRun::stepWetGains() noexcept
{
    for (int i = 0; i < n; ++i)
    {
        float g = 0.0f;
        if (rack.muteCount[t] > 0)
        {
            // The gain is 0 while muted, so the dry signal is heard. Outside a handover the bypass
            // fade waits too and begins when the mute ends.
            --rack.muteCount[t];
        }
        else if (hand != nullptr)
        {
            // Handing over: the bypass fade has moved with the voices'
            // share; the rack takes the rest.
            rack.fadeIn[t] = std::min (rack.fadeIn[t] + step, 1.0f);
            // With the position at 0.25 and both curves at 1 the rack gets 0.75, while the voices
            // were given 0.25.
            g = sCurve (rack.fadeIn[t]) * hand->bypassCurve[(size_t) i] * (1.0f - hand->positions[(size_t) i]);
        }
        else
        {
            rack.bypassGain[t] = std::clamp (moveToward (rack.bypassGain[t], on, step), 0.0f, 1.0f);
            rack.fadeIn[t] = std::min (rack.fadeIn[t] + step, 1.0f);
            g = sCurve (rack.fadeIn[t]) * sCurve (rack.bypassGain[t]);
        }
        rack.wetGain[(size_t) i] = g;
    }
}

// Dry and wet by the wet gains (the wet through the switch ramp first); a
// bypass that reached 0 resets the effect.
void FxRack::SlotRun::blendWet() noexcept
{
    for (int ch = 0; ch < nch; ++ch)
    {
        const auto& d = rack.dry[(size_t) ch];
        const auto& a = rack.alignedDry[(size_t) ch];
        for (int i = 0; i < n; ++i)
        {
            const float g = rack.wetGain[(size_t) i];
            const float w = data[ch][i];
            const float x = d[(size_t) i];
            if (ramp == nullptr)
            {
                // The bypass crossfade goes to the undelayed input, since a bypassed effect adds
                // no latency.
                data[ch][i] = x + (w - x) * g;
            }
            else
            {
                // The switch ramp blends against the aligned copy, as wet and undelayed dry would
                // comb. With wet 0.8, aligned dry 0.4 and ramp 0.5 the result is 0.6. At ramp 0 it
                // is the delayed input, just what holdSwitchedOff puts out next.
                const float blended = a[(size_t) i] + (w - a[(size_t) i]) * sCurve (ramp[i]);
                data[ch][i] = x + (blended - x) * g;
            }
        }
    }

    if (rack.bypassGain[t] == 0.0f && on == 0.0f)
    {
        rack.resetType (f);
        rack.cleared[t] = true;
    }
}

void FxRack::process (float* left, float* right, int n, const FxParams& params,
                      double sampleRate, double bpm, float noteHz) noexcept
{
    if (n <= 0 || left == nullptr)
        return;
    SlotRun run (*this, left, right, n, params, sampleRate, bpm, noteHz);

    // With every effect bypassed and faded out and REZN8R rung out, the audio stays as it is and
    // the block goes into the histories alone.
    bool allSilent = cleared[typeRezn8r];
    for (size_t t = 0; t < numFxTypes && allSilent; ++t)
        allSilent = bypassed[t] && bypassGain[t] <= 0.0f;
    if (allSilent)
    {
        recordHistory (typeSaturate, left, right, run.nch, n);
        recordHistory (typeGrind, left, right, run.nch, n);
        return;
    }

    ensureScratch (n);
    run.step = fadeStep (sampleRate);

    const bool handoverValid = handoverBlock;
    // The state is good for one run through the slots; the next block needs a new
    // advancePolyHandover call or falls back to the poly settings.
    handoverBlock = false;
    for (size_t slot = 0; slot < numFxTypes; ++slot)
    {
        const int f = order[slot];
        if (f > 6 || f < 0)
            continue;
        // Null for an effect that is wholly in the rack, which then follows its ordinary bypass
        // fade.
        const Handover* hand = handoverValid && f < numPolyTypes && handover[(size_t) f].active
                                   ? &handover[(size_t) f] : nullptr;
        if (run.restsInVoices (f, hand, handoverValid))
            continue;
        // REZN8R takes its own route because it applies its fades itself and may ring on after
        // bypass.
        if (f == typeRezn8r)
        {
            processRezn8r (left, right, n, params, sampleRate);
            continue;
        }
        run.takeSwitches();
        // The order counts: a bypassed effect must rest before its restart flags are looked at,
        // and takeRestart sets the steadyOn and prime that runPlain reads.
        if (run.restBypassed() || run.takeRestart() || run.runPlain())
            continue;
        run.startFades();
        run.takeDry();
        run.processEffect();
        run.stepWetGains();
        run.blendWet();
    }
}
} // namespace fenkfx
