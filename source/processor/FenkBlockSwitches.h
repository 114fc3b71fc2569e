#pragma once

#include <array>
#include <cstdint>

// The engine-mode switch a modulation route drives: "engmode" is a
// three-way choice (0 A, 1 MIX, 2 B) and its modulated value moves between
// them with a margin of 0.05 on either side of each third, so a value
// resting on a border does not flicker between two modes.

// The mode clamped to 0..2.
int clampEngineMode (int mode) noexcept;
// clamp (0, 1, (clamp (mode, 0, 2) + offset) x 0.5); a NaN offset counts as 0.
float engineModeControlValue (int mode, float offset) noexcept;
// Moves state (0..2) for the control value x (clamped to 0..1): from 0 at
// x >= 1/3 + 0.05, from 1 at x >= 2/3 + 0.05 or x < 1/3 - 0.05, from 2 at
// x < 2/3 - 0.05; a move goes to 0 below 1/3, 1 below 2/3, else 2. Returns
// the state.
int tristateHysteresis (int& state, float x) noexcept;

// What the per-block settings keep between blocks on the audio thread: the
// hysteresis states of the modulated switches, which filters ran, the
// engine-mode state, and the effect flags of the last block.
struct FenkBlockSwitchState
{
    bool filter2Switch = true;                 // "f2_on"
    std::array<bool, 7> fxSwitch { true, true, true, true, true, true, true }; // SATURATE .. REZN8R
    bool filter1Ran = true, filter2Ran = false;
    int engineMode = 1;                        // the override's hysteresis state
    bool anyPerVoiceFx = false;
};

// The per-voice effects of a block: SATURATE, GRIND, CHORUS and DELAY run
// inside the voices when switched to POLY, not bypassed, and the rack is on.
struct FenkPerVoiceFx
{
    std::array<bool, 4> enabled {};            // by effect type 0..3
    bool any = false;
    std::array<int32_t, 7> order { -1, -1, -1, -1, -1, -1, -1 }; // the types 0..3 in rack slot order
    int32_t count = 0;
};
