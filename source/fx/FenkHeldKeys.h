#pragma once

#include <algorithm>
#include <cstdint>

// Follows the keyboard (held notes and the sustain pedal) from the block's
// MIDI, for the MOD slots whose gate follows the keys. Audio thread only.
struct FenkHeldKeys
{
    uint64_t held[2] {};
    bool sustainDown = false;
    bool sustained = false;     // all keys up, the pedal still holds the gate
    bool phraseStarted = false; // a key went down while nothing was held; cleared when read
    bool phraseSeen = false;    // a phrase start has been read at least once

    struct State
    {
        uint8_t held = 0, phraseStarted = 0, phraseSeen = 0;
    };

    bool anyKeyDown() const noexcept { return (held[0] | held[1]) != 0; }

    void noteOn (int note) noexcept
    {
        if (note < 0 || note > 127)
            return;
        if (! anyKeyDown() && ! sustained)
            phraseStarted = true;
        held[note >> 6] |= uint64_t (1) << (note & 63);
    }

    void noteOff (int note) noexcept
    {
        if (note < 0 || note > 127)
            return;
        held[note >> 6] &= ~(uint64_t (1) << (note & 63));
        if (! anyKeyDown())
            sustained = sustainDown;
    }

    void setSustain (bool down) noexcept
    {
        sustainDown = down;
        if (! down)
            sustained = false;
    }

    void clear() noexcept
    {
        held[0] = held[1] = 0;
        sustained = false;
    }

    void clearAll() noexcept { *this = FenkHeldKeys {}; }

    bool isHeld() const noexcept { return anyKeyDown() || sustained; }

    State readState() noexcept
    {
        if (phraseStarted)
            phraseSeen = true;
        State s { (uint8_t) isHeld(), (uint8_t) phraseStarted, (uint8_t) phraseSeen };
        phraseStarted = false;
        return s;
    }
};

// The gate of a key-following MOD slot: bit 8 is the gate, the low byte the
// retrigger flag. Mode 1 follows held keys, 2 opens on the first phrase, 3 is
// always open; any other mode gives the fallback without retrigger.
inline uint16_t keyGate (int mode, FenkHeldKeys::State state, bool fallback) noexcept
{
    if (mode == 1 || mode == 2)
    {
        const uint8_t gate = mode == 1 ? state.held : state.phraseSeen;
        return (gate != 0 || state.phraseStarted != 0) ? (uint16_t) (0x100 + state.phraseStarted)
                                                       : (uint16_t) state.phraseStarted;
    }
    if (mode == 3)
        return 0x100;
    return fallback ? 0x100 : 0;
}

// The modulated engine mode (0 A, 1 MIX, 2 B) with hysteresis.
inline float engineModeBlend (int mode, float modValue) noexcept
{
    return std::clamp (((float) std::clamp (mode, 0, 2) + modValue) * 0.5f, 0.0f, 1.0f);
}

inline void setEngineModeState (int32_t& state, int mode) noexcept
{
    state = std::clamp (mode, 0, 2);
}

inline int quantizeEngineMode (int32_t& state, float x) noexcept
{
    x = std::clamp (x, 0.0f, 1.0f);
    state = std::clamp (state, 0, 2);
    constexpr float thresholds[2] = { 1.0f / 3.0f, 2.0f / 3.0f };
    constexpr float hysteresis = 0.05f;
    bool change = false;
    if (state < 2 && x >= thresholds[state] + hysteresis)
        change = true;
    if (state > 0 && x < thresholds[state - 1] - hysteresis)
        change = true;
    if (change)
        state = (x < 1.0f / 3.0f || x <= 0.0f) ? 0 : (x < 2.0f / 3.0f ? 1 : 2);
    return state;
}
