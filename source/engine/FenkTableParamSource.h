#pragma once

#include "engine/FenkTableParams.h"

#include <juce_core/juce_core.h>

// What a table-parameter snapshot reads of the processor: parameter values
// (through their response curves), the engine mode, the global modulation and
// the MOD routing tables, and the processor's wavetable fields. The processor
// implements it over its live state; tests implement it over plain values.
//
// Thread contract: read on the generator thread while the audio and message
// threads write; every value is read once per snapshot.
class FenkTableParamSource
{
public:
    virtual ~FenkTableParamSource() = default;

    // The parameter's value in its own units through its response curve.
    virtual float curvedValue (const juce::String& parameterId) const = 0;
    // The parameter's raw value in its own units (no curve).
    virtual float rawValue (const juce::String& parameterId) const = 0;
    // One engine's timbre parameters through their response curves; suffix
    // "" for ENGINE A, "_b" for ENGINE B.
    virtual FenkEngineShape engineShape (const juce::String& suffix) const = 0;
    // 0 A, 1 MIX, 2 B.
    virtual int engineMode() const = 0;

    // MOD target index 0..568 of a parameter, -1 when it is no target.
    virtual int modTargetIndexOf (const juce::String& parameterId) const = 0;
    // Whether the target's parameter has an active response curve, and its
    // raw value with a normalised offset applied before the curve.
    virtual bool hasResponseCurve (int target) const = 0;
    virtual float applyModToParam (int target, float offset) const = 0;
    // Current global modulation offset and X/Y pad modulation of a target.
    virtual float globalModOffset (int target) const = 0;
    virtual float padModulation (int target) const = 0;

    // MOD slots 0..11: active flag, route depth and bypass flag to a target,
    // the slot's depth parameter ("lfo" + N + "_depth") and polarity flag.
    virtual bool slotActive (int slot) const = 0;
    virtual float routeDepth (int slot, int target) const = 0;
    virtual bool routeBypassed (int slot, int target) const = 0;
    virtual float slotDepth (int slot) const = 0;
    virtual bool slotPolarity (int slot) const = 0;

    // The processor's wavetable fields.
    struct Inputs
    {
        bool literalTableActive = false;
        int32_t literalTableVersion = 0;
        int32_t drawnCyclesVersion = 0;
        int32_t pendingShape2A = -1; // -1 none
        int32_t pendingShape2B = -1;
        int32_t primaryAxisTarget = -1;
        int32_t secondaryAxisTarget = -1;
        bool nineBanks = false;
    };
    virtual Inputs inputs() const = 0;
};

namespace fenktable
{
constexpr int numModSlots = 12;
constexpr int morphBlurTarget = 428;

// The snapshot of everything a generation depends on.
FenkTableParams makeTableParams (const FenkTableParamSource& source);

// Half-width of the axis range that modulation of target t can reach: half
// the summed |depth| x slot depth (x 2 for a bipolar slot) of live routes.
float axisSpan (const FenkTableParamSource& source, int target);

// Blocks mask (bit 0 engineA, bit 1 engineB) that carry an axis parameter of
// ENGINE A (axisEngine 0) or B (1) under engine mode 0 A, 1 MIX, 2 B.
int axisBlocks (int engineMode, int axisEngine) noexcept;
} // namespace fenktable
