#pragma once

#include <juce_core/juce_core.h>

class FenkAudioProcessor;

// Whether a choice-gated target currently has no effect (its gating choice
// has another value). Message thread; reads parameters and routes without locks.
bool isModTargetDormant (const FenkAudioProcessor& processor, int targetIndex);

// How many active routes a change of the choice parameter to value would
// wake: routes of active slots with |depth| > 1e-6 on targets that are
// dormant now and live for that value (FILTER 2 targets count 0 while
// FILTER 2 is off). The editor marks such choice values with "*".
int countDormantRoutesForChoice (const FenkAudioProcessor& processor, const juce::String& choiceParamId, int value);

// How many active routes (|depth| > 1e-6 from an active slot; FILTER 2
// targets only while FILTER 2 is on) reach targets that the choice parameter
// keeps for value alone: with "filttype" and 9, the routes onto the knobs
// that work only in RESO. The caller asks while the choice has another value.
int countRoutesDisabledByChoice (const FenkAudioProcessor& processor, const juce::String& choiceParamId, int value);

// The modulation target of a MOD slot's sync division ("lfo" N "_syncmult"),
// 514 + slot (slot clamped to 0..11).
int modSyncTarget (int slot) noexcept;
