#pragma once

#include "modulation/FenkPlayData.h"
#include "modulation/FenkPlayNoteOrder.h"
#include "modulation/FenkTripleBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

class PlaySlotBank;

// The PLAY arpeggiator and step sequencer at run time. The processor calls
// process once per block before the voices render: the block's MIDI goes in,
// and the MIDI the voices play comes out in the same buffer (the generated
// notes plus what passes through). The engine keeps the held keys, decides
// when steps fire (song-locked or free-running, with swing and the sync
// multiplier), launches slots at quantised times, gives every note it starts
// its note-off, and publishes what the editor shows.
//
// Thread contract: process, setTempo, requestSlotSwitch, setInputNote, reset
// and the log reads run on the audio thread; prepare on the message thread
// while the audio thread is stopped. Shared with the message thread: the
// slot request pair and acknowledged counter, the monitor (relaxed atomics;
// a mixed read only affects a display), the live pattern snapshot (a triple
// buffer) and the reload request. Nothing here allocates on the audio thread
// once prepare has sized the MIDI buffers, and nothing locks or waits.
class PlayEngine
{
public:
    static constexpr int maxHeld = 32, maxThru = 32, maxNoteOffs = 64, maxRatchets = 64, maxStepNotes = 128,
                         maxLog = 256;

    struct NoteOnLogEntry
    {
        int32_t offset = -1, note = -1, channel = 1;
        float timbreA = 0.0f, timbreB = 0.0f, velocity = 1.0f, accent = 0.0f, harmonic = 0.0f;
    };
    struct NoteOffLogEntry
    {
        int32_t offset = -1, note = -1, channel = 1;
    };

    PlayEngine();

    // Room for this many MIDI events per block in the engine's buffers.
    void prepare (int maxEventsPerBlock);

    void setTempo (double bpm) noexcept { tempo = bpm > 0.0 ? bpm : 120.0; }
    double getTempo() const noexcept { return tempo; }
    // The slot PLAY SLOT picks (-1 none) and whether "play_switch" is IMMEDIATE.
    void requestSlotSwitch (int slot, bool immediate) noexcept;
    // The side-chain input note (-1 none) and its velocity, used while PLAY
    // takes its notes from the input.
    void setInputNote (int note, int velocity) noexcept;

    void process (juce::MidiBuffer& midi, int numSamples, double sampleRate, bool isPlaying, double ppqPosition,
                  double ppqOfLastBarStart, int timeSigNumerator, int timeSigDenominator,
                  const PlayArpSettings& settings, const PlayPattern& pattern, const PlayStepLanes& lanes,
                  const PlaySlotBank* bank, juce::MidiBuffer* midiOut) noexcept;

    // All notes off and the prepare path: held keys, cursors, clocks and
    // pending notes cleared without emitting anything.
    void reset() noexcept;

    // TIMBRE A, TIMBRE B, velocity multiplier, accent, harmonic.
    std::array<float, 5> getLaneOutputs() const noexcept
    {
        return { laneOut.timbreA, laneOut.timbreB, laneOut.velocity, laneOut.accent, laneOut.harmonic };
    }
    bool isThruSeparateActive() const noexcept { return thruSeparateActive; }
    // PLAY was on in the last block (or released its notes as it turned off).
    bool wasActiveThisBlock() const noexcept { return activeThisBlock; }
    // Off since before the last block, with no launch pending, no slot
    // playing, no input note taken and no slot asked for: a block with no
    // MIDI then only moves the sample clock on (restBlock does that alone;
    // the working pattern it would publish again is the one published).
    bool isRestingOff() const noexcept
    {
        return ! wasOn && ! activeThisBlock && ! pendingLaunch.pending && ! slotActive && inputNoteTaken < 0
               && requestedSlot == -1;
    }
    void restBlock (int numSamples) noexcept { sampleClock += numSamples; }

    // The last block's logs (audio thread, after process).
    int noteOnLogCount() const noexcept { return noteOnCount; }
    int noteOffLogCount() const noexcept { return noteOffCount; }
    const NoteOnLogEntry& noteOnLog (int i) const noexcept { return noteOnLogEntries[(size_t) i]; }
    const NoteOffLogEntry& noteOffLog (int i) const noexcept { return noteOffLogEntries[(size_t) i]; }
    int countLogged (bool noteOn, int offset, int note, int channel) const noexcept;
    // The step values of a generated note-on of the last block.
    bool findNoteOn (int offset, int note, int channel, std::array<float, 5>& values) const noexcept;

    //==========================================================================
    // Shared with the message thread.
    // The slot the engine launched and the launch counter, written slot
    // first; the poller acknowledges a counter through appliedCounter.
    std::atomic<int32_t> currentSlot { -1 };
    std::atomic<int32_t> publishedLaunchCounter { 0 };
    std::atomic<int32_t> appliedCounter { 0 };
    // Raised by the editor when the live pattern got a new seed.
    std::atomic<bool> reloadRequest { false };
    // The SYNC MULT exponent in force and the one modulation asks for (it
    // takes over at the next switch point), stored once per block for the
    // editor's live texts.
    std::atomic<int32_t> shownSyncMultExp { 0 }, requestedSyncMultExp { 0 };

    struct Monitor
    {
        std::atomic<int32_t> currentStep { -1 }, lastNote { -1 }, heldCount { 0 }, playingSlot { -1 }, poolCount { 0 };
        std::array<std::atomic<int32_t>, maxHeld> heldNotes {};
        std::array<std::atomic<int32_t>, PlayStepLanes::numLanes> lanePositions {};
        std::array<std::atomic<int32_t>, maxStepNotes> poolNotes {};
    };
    Monitor monitor;
    PlayMonitorSnapshot readMonitor() const noexcept;

    struct LivePattern
    {
        PlayPattern pattern;
        PlayStepLanes lanes;
    };
    // The working pattern and lanes after each block; the message thread reads.
    FenkTripleBuffer<LivePattern> liveSnapshot;

    //==========================================================================
    // Pieces of a block, public for the offline pattern export and tests.
    struct NoteEntry { int32_t note = 0, channel = 1, velocity = 100; };
    struct LaneValues
    {
        float vel = 1.0f, gate = 1.0f, chance = 1.0f, timbreA = 0.0f, timbreB = 0.0f;
        int32_t oct = 0, transp = 0, ratchet = 1, harmonic = 0;
        bool tie = false, slide = false, accent = false;
    };
    void restartCursors (int offset) noexcept;
    void restartLanes (int offset, const PlayStepLanes& lanesInForce) noexcept;
    int nextArpNotes (const PlayArpSettings& s, NoteEntry* out) noexcept;
    int patternStepNotes (const PlayArpSettings& s, const PlayPattern& p, bool newNote, NoteEntry* out) noexcept;
    void finishStepNotes (NoteEntry* notes, int count, const PlayArpSettings& s, const LaneValues& lanes,
                          bool patternDriven) const noexcept;
    void loadPattern (const PlayPattern& p, const PlayStepLanes& l) noexcept;
    const PlayPattern& workingPattern() const noexcept { return working.pattern; }
    const PlayStepLanes& workingLanes() const noexcept { return working.lanes; }
    int heldNoteCount() const noexcept { return activeList().count; }
    uint32_t noteRandomState() const noexcept { return noteRng; }

    // Seeds an evolution stream from a pattern seed.
    static uint32_t evolveSeed (int32_t seed) noexcept;
    // The position a lane plays now, moving its playhead on.
    struct LaneState { int32_t position = 0, direction = 1; bool oneShotDone = false; int32_t jumpCounter = 0; };
    static int advanceLanePlayhead (int mode, int length, float randomTimeBeats, float stepLength, uint32_t& rng,
                                    LaneState& state) noexcept;

private:
    struct HeldNote { int32_t note = 0, channel = 1, velocity = 100, arrival = 0; };
    struct HeldTable
    {
        std::array<HeldNote, maxHeld> notes {};
        int count = 0;
    };
    struct PendingOff { int32_t note = -1, channel = 1; int64_t time = 0; bool active = false; };
    struct Ratchet
    {
        int32_t note = -1, channel = 1, velocity = 100;
        int64_t start = 0, length = 0;
        bool active = false;
        float timbreA = 0.0f, timbreB = 0.0f, velMul = 1.0f, accent = 0.0f, harmonic = 0.0f;
    };
    struct LaneOutputs { float timbreA = 0.0f, timbreB = 0.0f, velocity = 1.0f, accent = 0.0f, harmonic = 0.0f; };

    // Held keys.
    const HeldTable& activeList() const noexcept { return (current.latch || sustainLatch) ? latchedNotes : heldNotes; }
    void addHeld (int note, int channel, int velocity) noexcept;
    static void putNote (HeldTable& t, int note, int channel, int velocity, int arrival) noexcept;
    static void removeNote (HeldTable& t, int note) noexcept;
    bool thruContains (int note, int channel) const noexcept;
    void thruRemove (int note, int channel) noexcept;
    void sortedHeld (NoteEntry* out, int& count, bool arrivalOrder) const noexcept;

    // process's steps through one block, in order (each a part of the
    // block a test or a profile can name), over one record of the block.
    struct BlockRun;
    void beginBlock (BlockRun& b, int timeSigNumerator, int timeSigDenominator) noexcept;
    void takeSettingsInForce (BlockRun& b) noexcept;
    void clearBlockOutputs (BlockRun& b) noexcept;
    void takeInputNote (BlockRun& b) noexcept;
    void readIncomingEvents (BlockRun& b) noexcept;
    void finishWhileOff (BlockRun& b) noexcept;
    void handOverThruKeys (BlockRun& b) noexcept;
    void applySyncMultiplier (BlockRun& b) noexcept;
    void latchAndRestart (BlockRun& b) noexcept;
    void takeStepRateAndPhase (BlockRun& b) noexcept;
    void reloadPattern (BlockRun& b) noexcept;
    void runSteps (BlockRun& b) noexcept;
    void advanceFreeClocks (BlockRun& b) noexcept;
    void finishBlock (BlockRun& b) noexcept;
    double stepsPerSecondFor (double stepLength) const noexcept;

    // The block's parts.
    void handleSlotLaunches (juce::MidiBuffer& midi, int numSamples, double sampleRate, bool isPlaying,
                             double ppqPosition, double barLength, const PlayArpSettings& settings,
                             const PlaySlotBank* bank) noexcept;
    void scheduleLaunch (int slot, int pos, bool immediate, bool lateGrace, int numSamples, double sampleRate,
                         bool isPlaying, double ppqPosition, double barLength, int launchQuant) noexcept;
    void fireStep (int pos, int numSamples, double sampleRate, float stepsPerSecond, const PlayPattern& pattern,
                   const PlayStepLanes& lanes, bool newNote) noexcept;
    LaneValues evaluateLanes (const PlayPattern& pattern, const PlayStepLanes& lanes, bool evolve) noexcept;
    void syncPatternHeader (const PlayPattern& p, const PlayStepLanes& l) noexcept;
    void mergePatternEdits (const PlayPattern& p, const PlayStepLanes& l) noexcept;
    void evolvePatternStep (int index, const PlayPattern& given) noexcept;
    void advanceOctaveLayer() noexcept;
    void advanceTransposePass() noexcept;
    int shiftedNote (int note, const PlayArpSettings& s) const noexcept;

    // Note-offs and ratchets.
    void scheduleNoteOff (int note, int channel, int64_t offTime, int numSamples) noexcept;
    bool emitNoteOff (PendingOff& entry, int numSamples, bool force) noexcept;
    void flushDueNoteOffs (int numSamples) noexcept;
    void flushDueRatchets (int numSamples) noexcept;
    void releaseAllNotes (juce::MidiBuffer& target, int pos) noexcept;
    void noteOn (int pos, int note, int channel, int velocity, const LaneOutputs& values) noexcept;
    void logNoteOff (int offset, int note, int channel) noexcept;
    void publishSnapshot() noexcept;

    // Tempo and block.
    double tempo = 120.0;
    juce::MidiBuffer output, midiOutScratch, filterScratch;
    bool midiOutActive = false;
    bool activeThisBlock = false;

    // Held keys.
    HeldTable heldNotes, latchedNotes;
    int32_t arrivalCounter = 0;
    std::array<bool, 128> keyDown {};
    bool sustainLatch = false, latchEngaged = false;
    int32_t inputNote = -1, inputVelocity = 100, inputNoteTaken = -1;
    std::array<std::pair<int32_t, int32_t>, maxThru> thru {};
    int thruCount = 0;

    PlayArpSettings current;
    struct Copies { PlayPattern pattern; PlayStepLanes lanes; };
    Copies working, drawn;
    bool givenLocked = false;
    std::array<bool, PlayStepLanes::numLanes> givenLaneLocked {};
    uint32_t noteRng = 0x9E3779B9u, evolveRng = 0x9E3779B9u;

    // Cursors.
    int32_t arpPos = 0, octLayer = 0, octDir = 1, walkPos = 0, lastRandomIndex = -1;
    int32_t patIndex = 0, patDir = 1, patJumps = 0, repeatCounter = 0;
    bool oneShotDone = false;
    int32_t transposePass = 0, shiftIndex = 0;
    fenkplay::ShapeRandomState shapeState;
    std::array<LaneState, PlayStepLanes::numLanes> laneStates {};
    std::array<NoteEntry, maxStepNotes> stepNotes {};
    int stepNoteCount = 0;

    // Step clock.
    int64_t lastFired = -1;
    double freePhase = 0.0, freeQuarter = 0.0;
    int64_t lastBar = -1;
    int64_t stepTicks = 0, firedSteps = 0, sampleClock = 0;
    float baseStepLength = 0.25f;
    int32_t appliedExp = 0;
    bool freeRun = false;
    bool pendingSwitch = false, pendingSongLocked = false;
    int32_t pendingExp = 0;
    double switchPosition = 0.0;
    bool wasMuted = false;

    float velRamp = 0.0f;
    bool rampStarted = false;
    int32_t lastSingleNote = -1, lastSingleChannel = 1;

    std::array<PendingOff, maxNoteOffs> noteOffs {};
    std::array<Ratchet, maxRatchets> ratchets {};
    LaneOutputs laneOut;

    std::array<NoteOnLogEntry, maxLog> noteOnLogEntries {};
    std::array<NoteOffLogEntry, maxLog> noteOffLogEntries {};
    int noteOnCount = 0, noteOffCount = 0;

    // Slot launching.
    bool slotActive = false;
    PlaySlotData slotCopy;
    int32_t slotGeneration = 0;
    int32_t requestedSlot = -1, lastRequestedSlot = -1;
    bool requestImmediate = false, switchingEngaged = false;
    struct PendingLaunch { int32_t slot = -1; int64_t time = 0; bool pending = false; } pendingLaunch;
    int32_t launchCounter = 0;

    bool thruSeparateActive = false;
    bool wasOn = false, wasPlaying = false;
};
