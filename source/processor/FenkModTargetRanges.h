#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "modulation/FenkResponseCurve.h"

#include <array>
#include <atomic>

// How far a route's depth moves each of the 569 modulation targets and how a
// summed offset is added to a target's value.
//
// Offsets are in the target parameter's own units when its range is
// unskewed, and in normalised 0..1 units when it is skewed. A target whose
// float parameter carries a response curve with MOD THROUGH CURVE set takes
// its offset before the curve (in the knob's normalised space); every other
// target adds the offset to its curved value.
//
// Thread contract: build() runs once on the message thread, in the processor
// constructor, before any audio; afterwards the table is read-only and every
// query is lock- and allocation-free (the curve pointer and flag of a
// parameter are atomics of the curve bank).
struct ModTargetRange
{
    juce::NormalisableRange<float> range;   // the parameter's range (empty without a parameter)
    bool hasParameter = false;
    bool normalisedOffsets = false;         // the range is skewed: offsets are normalised
    float halfSpan = 0.5f;                  // half the span an offset of depth 1 reaches
    const fenkcurve::Param* curveParam = nullptr;
    const std::atomic<float>* raw = nullptr; // the parameter's raw value
};

class FenkModTargetRanges
{
public:
    static constexpr int numTargets = 569;
    static constexpr int voiceLevelTarget = 568;

    // Reads every target's parameter from the layout (message thread).
    void build (juce::AudioProcessorValueTreeState& state);

    // The target's record; an index outside 0..568 reads a record without a parameter.
    const ModTargetRange& at (int target) const noexcept;

    // halfSpan of the target for a bipolar slot, twice that for a unipolar one.
    float modDepthScale (bool bipolar, int target) const noexcept;
    // What an offset of the target's whole normalised range is in its offset
    // units: the range's full width, 1 for skewed or parameterless targets.
    float offsetWidth (int target) const noexcept
    {
        const auto& r = at (target);
        return r.hasParameter && ! r.normalisedOffsets ? r.range.end - r.range.start : 1.0f;
    }

    // The target's parameter carries a response curve that modulation goes through.
    bool hasActiveCurve (int target) const noexcept;
    // The target parameter's raw value (0 without one; non-finite reads 0).
    float rawValue (int target) const noexcept;

    // The raw value moved by the offset in normalised space, then through the curve.
    float applyModToParam (int target, float raw, float offset) const noexcept;
    // base + offset, or for a skewed range base moved by the offset in normalised space.
    float applyModToRange (int target, float base, float offset) const noexcept;
    // applyModToParam when the target's curve is active, else applyModToRange.
    float applyModulation (int target, float base, float offset) const noexcept;
    // applyModToParam when the target's curve is active, else base + offset.
    float applyModOrAdd (int target, float base, float offset) const noexcept;
    // The raw value through the curve (no offset).
    float curvedTargetValue (int target, float raw) const noexcept { return applyModToParam (target, raw, 0.0f); }

    // The widest offset a target can use: its whole span either way (one
    // normalised unit for skewed or parameterless targets). A non-finite
    // offset counts as missing (0).
    float limitOffset (int target, float offset) const noexcept;

private:
    std::array<ModTargetRange, numTargets> targets {};
    ModTargetRange none;
};
