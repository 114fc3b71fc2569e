#pragma once

#include "fx/FenkChorus.h"
#include "fx/FenkDelay.h"
#include "fx/FenkFxParams.h"
#include "fx/FenkGrind.h"
#include "fx/FenkReverb.h"
#include "fx/FenkRezn8r.h"
#include "fx/FenkSaturate.h"
#include "fx/FenkSmear.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fenkfx
{
// The seven rack effects in series on the processor's stereo sum, once per
// block, on the audio thread. Switching effects on and off is silent: 15 ms
// raised-cosine bypass fades, 10 ms MOD on-switch ramps, dry alignment and
// priming of the two oversampled effects, muting of CHORUS and REVERB after a
// restart, and tails that keep DELAY, REVERB, SMEAR and REZN8R ringing.
//
// Only the audio thread touches the rack (prepare runs from prepareToPlay,
// which hosts never run concurrently with the callback). Order and bypass
// arrive through setOrderSlot/setBypassed at the start of each block.
class FxRack
{
public:
    static constexpr int historySize = 128;
    static constexpr int presizedBlock = 16384;

    FxRack();

    void prepare (double sampleRate);
    void reset() noexcept;
    void requestPriming() noexcept;
    void recordBypassedInput (const float* left, const float* right, int n) noexcept;

    void setModSwitch (int type, bool on) noexcept;
    void advanceModSwitches (int n, double sampleRate) noexcept;
    const float* modSwitchGains (int type) const noexcept;
    bool isModSwitchedOff (int type) const noexcept;

    // SATURATE, GRIND, CHORUS and DELAY hand over between the rack (MONO)
    // and the voices (POLY) over 10 ms. Once per block before the voices
    // render: moves each one's hand-over toward POLY (its _poly switch on
    // and the rack on) or MONO; while the voices run an effect, its bypass
    // fade moves here too, so that the voices and the rack see the same
    // fade. During a hand-over both run, the rack's share being the rest.
    void advancePolyHandover (const FxParams& params, bool rackOn, int n, double sampleRate) noexcept;
    // The voices' share of an effect for every sample of the block (the
    // hand-over times the bypass fade), or null while it stays 1.
    const float* voiceWeights (int type) const noexcept;
    // The voices run the effect this block (their share is not 0 throughout).
    bool runsInVoices (int type) const noexcept;
    // The voices' copies start afresh this block (their share rose from 0).
    bool voiceRestart (int type) const noexcept;

    bool needsProcessing() const noexcept;
    int latencySamples (int satOversampling, int grindType) const noexcept;

    void process (float* left, float* right, int n, const FxParams& params,
                  double sampleRate, double bpm, float noteHz) noexcept;

    // Copied from the processor's atomics at the start of every block.
    void setBypassed (int type, bool isBypassed) noexcept;
    void setOrderSlot (int slot, int type) noexcept;
    bool isBypassed (int type) const noexcept { return (unsigned) type < numFxTypes && bypassed[(size_t) type]; }
    int orderSlot (int slot) const noexcept { return (unsigned) slot < numFxTypes ? order[(size_t) slot] : 7; }
    float bypassFadePosition (int type) const noexcept { return (unsigned) type < numFxTypes ? bypassGain[(size_t) type] : 0.0f; }

    // The REZN8R display buffer: the editor stores requests into it and copies
    // snapshots out of it on the message thread (see RezUiBuffer).
    RezUiBuffer& rezUiBuffer() noexcept { return rez.uiBuffer(); }

    // The per-sample wet gains of the last effect that took the mixed path
    // (fades and restart mutes), for inspection.
    const float* lastWetGains() const noexcept { return wetGain.data(); }

    Saturate& saturate() noexcept { return sat; }
    Grind& grind() noexcept { return grindFx; }

private:
    // process's steps over one effect slot of a block (defined in FenkFxRack.cpp).
    struct SlotRun;
    void processType (int type, float* left, float* right, int n, const FxParams& params,
                      double sampleRate, double bpm, float noteHz) noexcept;
    void processRezn8r (float* left, float* right, int n, const FxParams& params, double sampleRate) noexcept;
    void resetType (int type) noexcept;
    void recordHistory (int type, const float* left, const float* right, int nch, int n) noexcept;
    float delayThroughHistory (int type, int channel, float x, int d) noexcept;
    void primeFromHistory (int type, int nch, const FxParams& params, double sampleRate, double bpm, float noteHz) noexcept;
    int typeLatency (int type, const FxParams& params) const noexcept;
    bool isPoly (int type, const FxParams& params) const noexcept;
    void ensureScratch (int n);
    static float fadeStep (double sampleRate) noexcept;

    using PerType = std::array<float, numFxTypes>;

    std::array<int32_t, numFxTypes> order { 0, 1, 6, 2, 3, 4, 5 };
    std::array<bool, numFxTypes> bypassed;

    Saturate sat;
    Grind grindFx;
    Chorus chorus;
    Delay delay;
    Reverb reverb;
    Smear smear;
    Rezn8r rez;

    float primeInput[2][historySize] {};
    std::array<bool, numFxTypes> primePending {};
    std::array<int32_t, numFxTypes> muteCount {};
    PerType fadeIn;
    float history[numFxTypes][2][historySize] {};
    int32_t historyWrite[numFxTypes][2] {};
    PerType bypassGain {};
    PerType switchTarget;
    PerType switchGain;
    std::array<std::vector<float>, numFxTypes> switchGains;
    std::array<const float*, numFxTypes> activeSwitchGains {};
    std::array<bool, numFxTypes> cleared;
    std::array<bool, numFxTypes> switchedOff {};
    std::array<bool, numFxTypes> switchCleared {};
    std::array<int32_t, numFxTypes> tailCount {};
    std::array<std::vector<float>, 2> dry, alignedDry;
    std::vector<float> wetGain;

    // The MONO/POLY hand-over of the four effects that can run per voice.
    // handoverBlock: advancePolyHandover ran for the block process is about
    // to run (without it, a POLY effect is simply skipped).
    static constexpr int numPolyTypes = 4;
    struct Handover
    {
        float position = 0.0f;      // 0 MONO (rack) .. 1 POLY (voices)
        bool active = false;        // position above 0 somewhere in the block
        bool steadyPoly = false;    // position 1 through the block
        bool voicesRun = false, restart = false;
        const float* weights = nullptr;
        float lastWeight = 0.0f;    // the voices' share at the end of the last block
        std::vector<float> positions, bypassCurve, voiceWeights; // per block sample
    };
    std::array<Handover, numPolyTypes> handover;
    bool handoverBlock = false, handoverSnap = true;
};
} // namespace fenkfx
