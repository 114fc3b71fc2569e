#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

// The handshake that hides a whole-state change (preset load, patch reset,
// undo of a whole-state step, sample import) from the listener: the message
// thread announces the swap and waits briefly for the audio thread to fade
// to silence, changes the state, then names the table generation the new
// sound needs; the audio thread holds silence until those tables are in use
// (or 0.2 s have passed) and fades back in.
//
// Only atomics join the threads. The audio side (step) never waits and takes
// no lock; the message side waits at most 20 ms in 1 ms sleeps.
class FenkStateSwapGate
{
public:
    enum State : int32_t { idle = 0, fadingOut = 1, holding = 2, fadingIn = 3 };

    // Message thread, before the state changes. lastBlockMillis is the
    // millisecond counter stored at the start of the latest block (0 before
    // the first); when no block ran in the last 250 ms there is no wait.
    void begin (uint32_t lastBlockMillis) noexcept;
    // Message thread, after the state and the engine reloads: the table
    // request the new sound needs (the generator's request count after a
    // forced regeneration).
    void end (int32_t requiredGeneration) noexcept;

    // What the gate needs to know of the tables at the end of a block.
    struct Tables
    {
        bool pendingSet = false;              // a published set waits to be taken up
        float crossfadePosition = 1.0f;       // 1 once the set switch has finished
        // Whether the generator has completed a request (wrap-safe compare).
        bool (*isComplete) (const void* generator, int32_t request) noexcept = nullptr;
        const void* generator = nullptr;
    };

    // Audio thread, once per block after the output is complete: steps the
    // state machine and multiplies the first numSamples of every channel by
    // the gate gain (the buffer is untouched while idle).
    void step (double sampleRate, juce::AudioBuffer<float>& buffer, int numSamples, const Tables& tables) noexcept;

    // Any thread (for displays and tests).
    State state() const noexcept { return (State) gateState.load (std::memory_order_relaxed); }
    float gain() const noexcept { return gateGain; }
    int32_t acknowledged() const noexcept { return swapAckCount.load(); }
    int32_t requests() const noexcept { return swapRequestCount.load(); }

    static constexpr int64_t recentBlockMs = 250;
    static constexpr uint32_t ackWaitMs = 20;

private:
    std::atomic<int32_t> swapRequestCount { 0 };
    std::atomic<int32_t> swapAckCount { 0 };
    std::atomic<int32_t> swapEndMarker { 0 };
    std::atomic<int32_t> swapRequiredGeneration { 0 };

    // Audio thread only.
    int32_t swapSeenRequest = 0;
    std::atomic<int32_t> gateState { idle };   // relaxed; read by other threads for display
    float gateGain = 1.0f, gateStep = 0.0f, gateTarget = 1.0f;
    bool gateAtTarget = true;
    int64_t gateHeldSamples = 0;
};
