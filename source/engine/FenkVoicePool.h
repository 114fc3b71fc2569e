#pragma once

#include <juce_core/juce_core.h>

#include "engine/FenkVoice.h"

#include <atomic>
#include <cstdint>

// The processor's voices: one array of up to 272 records, allocated once and
// brought into use as the polyphony setting asks, plus the polyphony limit,
// the note-on counter and the choice of a voice for a new note (stealing with
// a 3 ms kill fade).
//
// Thread contract:
// - Message thread (prepare, the slot poller, the POLYPHONY setting):
//   growVoicePool and prepare, under the voice lock. New records are zeroed,
//   constructed and prepared before the count that makes them visible is
//   stored (release), so the audio thread only ever sees prepared voices.
// - Audio thread: everything else. It reads the count (acquire) once per scan
//   of the pool and never takes the voice lock; it allocates nothing.
class FenkVoicePool
{
public:
    static constexpr int capacity = 272;
    static constexpr int spareVoices = 16;

    FenkVoicePool();
    ~FenkVoicePool();

    //==========================================================================
    // Sizing rules (pure).

    // A polyphony setting as used: 32, 64, 128 or 256 as they are; anything
    // else (including the unset value -1) counts as 64.
    static int sanitisePolyphony (int setting) noexcept;
    // Voices a setting asks for: P + 16 below 272, else P + P / 16, at most
    // 272 (48, 80, 144, 272).
    static int voicesForPolyphony (int setting) noexcept;
    // The polyphony a pool of that many voices supports: 256 from 272, 128
    // from 144, 64 from 80, else 32.
    static int limitForVoiceCount (int count) noexcept;

    //==========================================================================
    // Message thread, under the voice lock.

    // Brings the count up to what the setting asks; never shrinks.
    void growVoicePool (int polyphonySetting);
    // The processor's prepare: grows or shrinks the pool to the setting
    // (voices above it are destroyed, their buffers freed), prepares every
    // voice for the rate and block size and sets the polyphony limit.
    void prepare (double sampleRate, int blockSize, int polyphonySetting);

    juce::CriticalSection& getVoiceLock() noexcept { return voiceLock; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }

    //==========================================================================
    // Audio thread.

    int count() const noexcept { return voiceCount.load (std::memory_order_acquire); }
    FenkVoice* voices() noexcept { return storage; }
    const FenkVoice* voices() const noexcept { return storage; }
    FenkVoice& operator[] (int index) noexcept { return storage[index]; }
    const FenkVoice& operator[] (int index) const noexcept { return storage[index]; }
    int indexOf (const FenkVoice& v) const noexcept { return (int) (&v - storage); }

    int polyphonyLimit() const noexcept { return limit; }
    int countSounding() const noexcept;

    // Recomputes the limit from the pool size and the setting, then kills the
    // oldest sounding voices above it. Once per block before the MIDI events.
    void effectivePolyphony (int polyphonySetting) noexcept;

    // The voice a new note (one unison voice) takes. At the limit the steal
    // victim starts its kill fade; the new note does not wait for it. Null
    // only while the pool is empty.
    FenkVoice* allocateVoice (uint32_t stampBound) noexcept;
    // The voice to kill at the limit, or null when none sounds. With PLAY on,
    // a PLAY voice no newer than the bound is preferred, released before held.
    FenkVoice* pickStealVictim (uint32_t stampBound) const noexcept;
    // Starts the 3 ms kill fade of one voice.
    void beginVoiceKill (FenkVoice& v) const noexcept;

    // allNotesOff for the voices: every record silent and reset, still
    // constructed.
    void silenceAllVoices() noexcept;

    // The last note-on stamp handed out; each started voice takes the next.
    uint32_t noteCounter = 0;
    uint32_t nextStamp() noexcept { return ++noteCounter; }
    // PLAY sequencer on ("play_on" above 0.5), set per block by the caller;
    // read by pickStealVictim.
    bool playOn = false;

private:
    void constructVoices (int from, int to);
    void destroyVoices (int from, int to) noexcept;

    FenkVoice* storage = nullptr;          // room for `capacity` records
    std::atomic<int> voiceCount { 0 };
    juce::CriticalSection voiceLock;
    int limit = 64;
    double sampleRate = 44100.0;
    int blockSize = 512;

    JUCE_DECLARE_NON_COPYABLE (FenkVoicePool)
};
