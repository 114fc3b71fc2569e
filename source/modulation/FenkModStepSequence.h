#pragma once

#include <juce_core/juce_core.h>

#include "modulation/FenkRelaxed.h"

#include <array>
#include <cstdint>

// The STEP sequence of one MOD slot: up to 64 steps of value and firing
// probability, played in one of four directions. Values and probabilities
// beyond `steps` stay in the record, so shortening a sequence loses nothing.
//
// Thread contract: the message thread writes single fields; the audio thread
// reads them per block without locks (each field a relaxed atomic).
struct ModStepSequence
{
    static constexpr int maxSteps = 64;
    enum Direction : int32_t { forward = 0, reverse = 1, pingPong = 2, randomValues = 3 };

    ModStepSequence() noexcept
    {
        values.fill (0.0f);
        probabilities.fill (1.0f);
    }

    using Values = std::array<FenkRelaxed<float>, maxSteps>;

    FenkRelaxed<int32_t> steps = 8;                 // 1..64
    Values values {};                               // -1..1
    Values probabilities {};                        // 0..1
    FenkRelaxed<int32_t> direction = forward;       // 3: values come from `generator`
    FenkRelaxed<int32_t> rotation = 0;              // any; shifts which step plays first
    FenkRelaxed<int32_t> generator = 0;             // 0 STEPPY .. 5 ROSSLER
    FenkRelaxed<bool> lock = false;                 // RANDOM: replay the generated pattern

    // Positions in one cycle: the step count (1..64), or 2n - 2 when
    // ping-pong (which does not repeat the end steps); at least 1.
    static int positionCount (const ModStepSequence& sequence) noexcept;
    // The step (0..steps-1) that plays at cycle phase 0..1.
    static int stepIndexAt (const ModStepSequence& sequence, double phase) noexcept;

    // The one-line text saved as the slot property "Steps":
    // steps;direction;rotation;values;probabilities;generator;lock, with
    // values and probabilities comma-separated and written for the first
    // max(steps, last non-default index + 1, 16) steps.
    static juce::String write (const ModStepSequence& sequence);
    // Never fails: empty or malformed text gives the default sequence, and a
    // field that cannot be read keeps its default (a number that is not a
    // number reads as 0; "nan" and "inf" keep the default). Every field is
    // clamped to its range except the rotation. Texts with five fields (no
    // generator and lock) still read.
    static ModStepSequence read (const juce::String& text);

    bool operator== (const ModStepSequence& o) const noexcept
    {
        return steps == o.steps && values == o.values && probabilities == o.probabilities
            && direction == o.direction && rotation == o.rotation && generator == o.generator && lock == o.lock;
    }
    bool operator!= (const ModStepSequence& o) const noexcept { return ! (*this == o); }
};
