#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <type_traits>

// One PLAY program as plain values: the arpeggiator settings (mirrored by the
// "play_" parameters), the step pattern and the twelve per-step lanes. The
// records hold no pointers and nothing on the heap, so a copy is a block of
// bytes that can be handed to the audio thread as it stands. The live
// program, each slot of the bank, the clipboard, the copies published to the
// audio thread and the engine's own working copies are all these records.

struct PlayArpSettings
{
    enum Order : int32_t
    {
        orderUp = 0, orderDown, orderUpDownExcl, orderUpDownIncl, orderDownUp, orderConverge, orderDiverge,
        orderThumb, orderPinky, orderAsPlayed, orderChord, orderRandom, orderRandomNoRepeat, orderRandomWalk,
        orderPattern
    };
    enum OctOrder : int32_t { octWithOrder = 0, octUp, octDown, octUpDown, octRandom };
    enum Retrig : int32_t { retrigOff = 0, retrigFirstNote, retrigEveryNote, retrigEveryBar };

    bool on = false;
    bool latch = false;
    bool thru = false;
    bool syncOn = true;
    int32_t order = 0;             // 0..14
    int32_t octOrder = 0;          // 0..4
    int32_t retrig = 0;            // 0..3
    int32_t velMode = 0;           // 0 AS PLAYED, 1 FIXED
    int32_t octaves = 1;           // 1..4
    int32_t key = 0;               // scale root, 0 = C
    int32_t scale = 0;             // 0..14
    float stepLenQuarters = 0.25f; // synced step length in quarter notes
    float freeRateHz = 8.0f;       // free step rate, steps per second
    float swing = 0.0f;            // delay of odd steps, fraction of a step
    float gate = 0.5f;             // note length, fraction of a step
    int32_t velocity = 100;        // fixed velocity 1..127
    int32_t playMode = 0;          // 0 ARP, 1 SEQ (2 plays as ARP)
    float chance = 1.0f;
    int32_t chanceMode = 0;        // 0 POST, 1 PRE
    int32_t transposeShift = 0;    // added per pattern pass
    int32_t transpose = 0;         // -24..24
    bool transposeDegrees = false; // shift and transpose count scale degrees
    int32_t transposeRange = 1;    // 1..8 passes
    int32_t transposeShape = 0;    // 0..17
    int32_t offset = 0;            // first step after a restart
    int32_t repeats = 1;           // 1..8
    float velDecay = 0.0f;
    int32_t velTarget = 100;
    bool velRetrig = true;
    int32_t retrigEveryNSteps = 0; // 0 off
    float accentAmount = 0.35f;
    bool midiOutOn = true;
    int32_t triggerOctave = -1;    // -1 OFF, 0..10
    int32_t launchQuant = 5;       // 0 OFF, 1/16, 1/8, 1/4, 1/2, 1 BAR, 2 BARS
    float lock = 1.0f;
    float drift = 0.25f;
    float home = 0.0f;
    float harmAmount = 0.5f;
    float harmWidth = 0.5f;
    bool muted = false;            // filled per block, never saved
    bool thruSeparate = false;
    int32_t syncMultExp = 0;       // filled per block, never saved
    int32_t syncMultSwitch = 1;    // 1 step, 2 beat, 3 bar, 4 pattern start

    // The plain parameter value of one of the 34 per-slot "play_" IDs;
    // false (out untouched) for any other ID.
    bool valueForParam (const juce::String& parameterId, float& out) const;
};

struct PlayStep
{
    int32_t index = 0;   // ARP PATTERN: pool index (0 lowest); SEQ: semitones above the lowest held note
    bool rest = false;
};

struct PlayPattern
{
    static constexpr int maxSteps = 64;
    enum Mode : int32_t { modeNormal = 0, modeReverse, modePendulum, modeRandom, modeRandStart, modeRandEnd,
                          modeOneShot, modeStatic };
    enum StepMode : int32_t { stepNormal = 0, stepNewOnly, stepChord, stepChordNew };

    int32_t length = 8;
    std::array<PlayStep, maxSteps> steps {};
    int32_t mode = 0;
    int32_t stepMode = 0;
    float randomTimeBeats = 1.0f;
    int32_t wrap = 1;
    int32_t wrapPitch = 12;
    int32_t wrapRange = 4;
    bool evolve = true;
    int32_t seed = 1;
    bool locked = false;
    int32_t genPatLo = -24, genPatHi = 24;
    int32_t genTranspLo = -24, genTranspHi = 24;
    int32_t genOctLo = -3, genOctHi = 3;
    int32_t genVelLo = 0, genVelHi = 200;
    int32_t genGateLo = 0, genGateHi = 200;
    int32_t genChanceLo = 0, genChanceHi = 100;
    int32_t genRatchetLo = 1, genRatchetHi = 8;
    int32_t genHarmLo = 0, genHarmHi = 16;
    int32_t genTimbALo = -100, genTimbAHi = 100;
    int32_t genTimbBLo = -100, genTimbBHi = 100;

    // Every generator pair valid, lo first: lo into its range, then hi
    // into [lo, upper] (the octave pair needs hi above lo).
    void clampGeneratorRanges() noexcept;
};

template <typename Value>
struct PlayLane
{
    int32_t length = 1;
    std::array<Value, PlayPattern::maxSteps> values {};
    bool gen = false;
    bool locked = false;

    PlayLane() = default;
    PlayLane (Value initial, bool genOn) noexcept : gen (genOn) { values.fill (initial); }
};

struct PlayStepLanes
{
    // The fixed lane order of the engine, the monitor and the saved state.
    enum Lane : int { vel = 0, gate, oct, transp, chance, ratchet, tie, slide, accent, timbreA, timbreB, harmonic,
                      numLanes };

    PlayLane<float> velLane { 1.0f, true };
    PlayLane<float> gateLane { 1.0f, true };
    PlayLane<int32_t> octLane { 0, false };
    PlayLane<int32_t> transpLane { 0, false };
    PlayLane<float> chanceLane { 1.0f, false };
    PlayLane<int32_t> ratchetLane { 1, false };
    PlayLane<bool> tieLane { false, false };
    PlayLane<bool> slideLane { false, false };
    PlayLane<bool> accentLane { false, true };
    PlayLane<float> timbreALane { 0.0f, false };
    PlayLane<float> timbreBLane { 0.0f, false };
    PlayLane<int32_t> harmonicLane { 0, false };

    // Calls f (laneIndex, lane) for the 12 lanes in lane order.
    template <typename F> void forEach (F&& f)
    {
        f (vel, velLane); f (gate, gateLane); f (oct, octLane); f (transp, transpLane); f (chance, chanceLane);
        f (ratchet, ratchetLane); f (tie, tieLane); f (slide, slideLane); f (accent, accentLane);
        f (timbreA, timbreALane); f (timbreB, timbreBLane); f (harmonic, harmonicLane);
    }
    template <typename F> void forEach (F&& f) const
    {
        const_cast<PlayStepLanes&> (*this).forEach ([&f] (int i, const auto& lane) { f (i, lane); });
    }
    int laneLength (int lane) const noexcept;
};

struct PlaySlotData
{
    PlayArpSettings settings;
    PlayPattern pattern;
    PlayStepLanes lanes;
};

static_assert (std::is_trivially_copyable<PlaySlotData>::value, "slot data is handed between threads as bytes");

struct PlaySlotRecord
{
    bool used = false;
    juce::String name;   // empty: shown as "SLOT " + n
    PlaySlotData data;
};

struct PlayMonitorSnapshot
{
    int32_t currentStep = -1;
    int32_t heldCount = 0;
    std::array<int32_t, 32> heldNotes {};
    int32_t lastNote = -1;
    int32_t playingSlot = -1;
    std::array<int32_t, PlayStepLanes::numLanes> lanePositions {};
    int32_t poolCount = 0;
    std::array<int32_t, 128> poolNotes {};
};

namespace fenkplay
{
constexpr int numSlots = 12;

// The name a slot shows: its own, else "SLOT " + (slot + 1).
juce::String displayName (const PlaySlotRecord& record, int slot);

// Steps and lanes compared as the engine compares edits: floats so that a
// value that is not a number always differs.
bool sameSteps (const PlayPattern& a, const PlayPattern& b) noexcept;
template <typename Value>
bool sameLane (const PlayLane<Value>& a, const PlayLane<Value>& b) noexcept
{
    if (a.length != b.length)
        return false;
    for (size_t i = 0; i < a.values.size(); ++i)
        if (! (a.values[i] == b.values[i]))
            return false;
    return true;
}
} // namespace fenkplay
