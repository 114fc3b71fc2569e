#pragma once

#include <cstdint>

// The RESO filter: a bank of up to 32 tuned two-pole resonators, a modal
// model of a struck body. The mode frequencies follow one of 15 materials,
// their decay the resonance, their levels the material's roll-off, the strike
// position and a low-pass at the cutoff frequency. A short noisy strike can
// excite the bank when a note starts.
//
// One FenkResoBank (the coefficients) per voice and filter, one
// FenkResoChannel (the running state) per voice, filter and channel. The
// voice render refreshes the coefficients every few samples and processes
// each channel per sample. Audio thread; no allocation, no lock.

// The display name of a RESO MATERIAL (index clamped to 0..14).
const char* resoMaterialName (int material) noexcept;

// Decay time (s, to -60 dB) of the modes for a resonance 0..1: 20 ms to 20 s
// over 0..0.96, then steeply longer, no decay (1e9 s) from 0.995.
double resoDecaySeconds (float resonance) noexcept;

// One set-up of a bank: what the coefficients are computed from.
struct FenkResoParams
{
    int32_t material = 0;        // 0..14
    int32_t modes = 16;          // 1..32
    float f0 = 440.0f;           // fundamental (mode ratio 1), Hz
    float inharm = 0.0f;         // -1..1: stretches the ratios' log2 by 1 + 0.35 inharm
    float damp = 0.0f;           // -1..1: higher modes decay faster (> 0) or slower (< 0)
    float position = 0.37f;      // strike position along the body, 0..1
    float resonance = 0.0f;      // 0..1, the decay time
    float cutoff = 20000.0f;     // low-pass on the mode levels, Hz
    float spread = 0.0f;         // 0..1: odd modes left, even modes right
    float mix = 1.0f;            // 0 dry .. 1 bank
    int32_t seed = 0;            // SCATTER's ratios
    bool autogain = true;        // level the bank to about unity for a harmonic input
    float gain = 0.0f;           // dB, -24..24
    float noteFrequency = 0.0f;  // the played note (auto-gain), Hz; 0: f0
};

// The RESO values of one filter for one block (parameters after block
// modulation), as the audio callback hands them to the voice render.
struct FenkResoBlockValues
{
    int modes = 16;              // 1..32
    bool autoGain = true;
    float gain = 0.0f;           // dB, -24..24
    float inharmonicity = 0.0f, damping = 0.0f;  // -1..1
    float strikePosition = 0.37f, excitation = 0.0f, spread = 0.0f, mix = 1.0f; // 0..1
};

// The running state of one bank channel.
struct FenkResoChannel
{
    alignas (16) float s1[32] {};
    alignas (16) float s2[32] {};
    bool silent = true;          // states zero, nothing to do until input or a strike
    int32_t checkCounter = 0;    // samples since the last silence check
    int32_t activeModes = 0;     // modes processed by the last sample
    float mix = 1.0f;            // smoothed mix
    bool mixValid = false;
    float buzzZ = 0.0f, buzzY = 0.0f; // BUZZ post-filter (DC blocker) state
    int32_t strikePosition = 0, strikeLength = 0;
    float strikeAmplitude = 0.0f;
    float noise = 0.0f, noiseColour = 1.0f, noiseScale = 0.0f;
    uint32_t noiseSeed = 0;
    uint32_t generation = 0;     // coefficient generation last seen
    bool generationValid = false;
    int32_t rampCounter = 0;
};

class FenkResoBank
{
public:
    static constexpr int modeCount = 32;
    static constexpr int materialCount = 15;

    // The 32 mode frequency ratios (mode 0 first, ratio 1 for most materials)
    // of a RESO MATERIAL: 0 HARMONIC, 1 ODD, 2 STIFF, 3 BUZZ, 4 CLANG, 5 TOLL,
    // 6 THUD, 7 SHARD, 8 PRIME, 9 GOLDEN, 10 FIFTHS, 11 OCTAVES, 12 UNDERTONE,
    // 13 CLUSTER, 14 SCATTER. material is clamped to 0..14; seed only matters
    // for SCATTER (the same seed always gives the same series). Pure; any
    // thread, no allocation.
    static void modeRatios (int32_t material, int32_t seed, float* ratios) noexcept;

    // Computes the coefficients for a set-up. When the bank already holds
    // coefficients for this rate and an equal set-up (tolerances in the
    // source), only the mix is taken and the result is false. With
    // rampLength >= 1 and coefficients for the same rate, the channels move
    // to the new ones linearly over rampLength samples.
    bool computeCoefficients (const FenkResoParams& params, double sampleRate, int rampLength) noexcept;

    // Starts a strike on a channel: a raised-cosine burst of coloured noise
    // of `length` samples and `amplitude`, fed to every mode by its strike gain.
    static void strike (FenkResoChannel& channel, float amplitude, int length, uint32_t seed) noexcept;

    // One sample of a channel; side 0 uses the left output gains, 1 the
    // right. Non-finite input counts as silence; a state that is no longer
    // finite is cleared.
    float process (FenkResoChannel& channel, int side, float x) const noexcept;

    // Clears a channel: states 0, silent, no strike, mix 1, first use pending.
    static void reset (FenkResoChannel& channel) noexcept;

    // Forgets the coefficients (the next set-up does not ramp).
    void clear() noexcept;

    //==========================================================================
    // Read-outs (tests, the editor's display).
    int activeModes() const noexcept { return active; }
    float modeFrequency (int n) const noexcept { return n >= 0 && n < active ? frequency[n] : 0.0f; }
    float modeDamping (int n) const noexcept { return n >= 0 && n < active ? damping[n] : 0.0f; }
    float autoGainDb() const noexcept { return autoGainDecibels; }
    uint32_t coefficientGeneration() const noexcept { return generation; }
    float mixValue() const noexcept { return mix; }

    // The coefficients as a lane block copies them (FenkResoBlock.h): the
    // rows of 32 modes (targets, deltas, strike gains) and what process
    // reads beside them.
    struct Rows
    {
        const float *a1, *a2, *a3, *gainL, *gainR, *da1, *da2, *da3, *dGainL, *dGainR, *strikeGain;
        int32_t rounded, active, rampCount, rampLength;
        float rampStep, mix;
        bool buzz;
        uint32_t generation;
    };
    Rows rows() const noexcept
    {
        return { a1, a2, a3, gainL, gainR, da1, da2, da3, dGainL, dGainR, strikeGain,
                 rounded, active, rampCount, rampLength, rampStep, mix, buzz, generation };
    }

private:
    bool sameParams (const FenkResoParams& p) const noexcept;

    FenkResoParams last;
    double rate = 0.0;
    bool valid = false;
    int32_t ratioMaterial = -1, ratioSeed = 0;
    float logRatios[modeCount] {};

    // Per mode, laid out for four modes at a time: the two-pole
    // coefficients, the left and right output gains (targets of a ramp and
    // their deltas: a ramp reads target - d x delta, d going from 1 to 0),
    // the strike input gains, mode frequencies and dampings.
    alignas (16) float a1[modeCount] {};
    alignas (16) float a2[modeCount] {};
    alignas (16) float a3[modeCount] {};
    alignas (16) float gainL[modeCount] {};
    alignas (16) float gainR[modeCount] {};
    alignas (16) float da1[modeCount] {};
    alignas (16) float da2[modeCount] {};
    alignas (16) float da3[modeCount] {};
    alignas (16) float dGainL[modeCount] {};
    alignas (16) float dGainR[modeCount] {};
    alignas (16) float strikeGain[modeCount] {};
    float frequency[modeCount] {};
    float damping[modeCount] {};

    int32_t rounded = 0;          // active rounded up to a multiple of 4
    int32_t active = 0;
    int32_t rampCount = 0;        // modes processed during a ramp
    uint32_t generation = 0;
    int32_t rampLength = 0;
    float rampStep = 0.0f;
    float mix = 1.0f;
    bool buzz = false;
    float autoGainDecibels = 0.0f;
};
