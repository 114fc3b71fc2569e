#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// One display snapshot of the REZN8R: its input and resonance spectra on a
// logarithmic 30 Hz..16 kHz axis, the sounding notes and the relative partial
// amplitudes. Written by the audio thread inside the effect's frame, copied by
// the editor on the message thread.
struct FenkRezUiSnapshot
{
    static constexpr int coarseBands = 256;
    static constexpr int fineBandCount = 1024;
    static constexpr int maxNotes = 40;
    static constexpr int maxPartials = 64;

    int32_t stamp = 0;  // 0 while being written, else the sequence value it holds
    int32_t bands = 0;  // 256 with spectra, 0 when no voice was sounding
    std::array<float, coarseBands> inBands {};  // dB
    std::array<float, coarseBands> outBands {}; // dB
    int32_t fineBands = 0; // 1024 when inFine/outFine are valid
    std::array<float, fineBandCount> inFine {};
    std::array<float, fineBandCount> outFine {};
    int32_t noteCount = 0;
    std::array<float, maxNotes> noteHz {};
    std::array<float, maxNotes> noteGain {};
    int32_t partialCount = 0;
    float stretchPower = 1.0f;
    float shiftRatio = 1.0f;
    std::array<float, maxPartials> partialAmp {}; // relative to the loudest
};

namespace fenkfx
{
// The meeting point of the REZN8R display and the effect. The editor stores a
// request (1: coarse spectra, 3: also the fine ones) with a plain store; the
// effect takes it with an exchange at its next frame, writes slot
// (sequence + 1) & 1 and then publishes the new sequence; `writing` is odd
// while it writes. Readers copy slot (sequence & 1) and keep the copy only
// when no write began or ran during it and the stamp agrees with the
// sequence; nobody waits. Every ordering goes through read-modify-writes of
// `writing`, which ThreadSanitizer follows (it cannot follow fences).
struct RezUiBuffer
{
    static constexpr int32_t requestCoarse = 1;
    static constexpr int32_t requestFine = 3;
    static constexpr int32_t fineBit = 2;

    std::atomic<int32_t> request { 0 };
    std::atomic<int32_t> sequence { 0 };
    std::atomic<int32_t> writing { 0 };
    std::array<FenkRezUiSnapshot, 2> slots {};

    // Reader side (message thread). Copies the newest complete snapshot into
    // out when its sequence is non-zero and differs from lastAccepted, trying
    // at most four times; returns true and updates lastAccepted on success,
    // else leaves out and lastAccepted as they were.
    bool readNewest (FenkRezUiSnapshot& out, int32_t& lastAccepted) noexcept;
};
} // namespace fenkfx
