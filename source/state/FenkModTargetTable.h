#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The 569 modulation targets in their fixed order. A routing names its target
// by index into this list; the state tree, the X/Y pad edges and the editors
// translate between index and ID through it. Built once per process (first
// use, thread-safe) and read-only afterwards, so any thread may read it.
namespace fenkmodtargets
{
constexpr int targetCount = 569;

// Index ranges other code relies on.
constexpr int firstTableTarget = 32, lastTableTarget = 69;    // wavetable-engine targets
constexpr int firstSlotTarget = 70, slotKeysPerSlot = 24;     // "lfo" N "_" key
constexpr int firstPadTarget = 404;                           // "mod" N "_padx" / "_pady"
constexpr int morphBlurTarget = 428;
constexpr int firstSyncMultTarget = 514;                      // "lfo" N "_syncmult"
constexpr int voiceLevelTarget = 568;

// True for the FILTER 2 targets (484..491, 512, 555..560, 567).
bool isFilter2ModTarget (int target) noexcept;
} // namespace fenkmodtargets

// Index of the first entry equal to the ID (exact, case-sensitive); -1 when none.
int modTargetIndexOf (const juce::String& targetId);
// The ID at the index; a negative index gives the first entry, an index past
// the end the last one.
const juce::String& modTargetIdAt (int index);
int modTargetCount() noexcept;

//==============================================================================
// A target that only acts for some values of a choice parameter.
struct ChoiceGatedTarget
{
    const char* targetId;
    const char* choiceParamId;
    int32_t choiceValue;
    const char* label;      // the choice value(s) the target needs, for the editor's notices
    uint32_t valueMask;     // 0: only choiceValue applies

    uint32_t liveMask() const noexcept { return valueMask != 0 ? valueMask : (1u << (uint32_t) choiceValue); }
};

// The 26 rows in table order.
const ChoiceGatedTarget* choiceGatedTargets (int& count) noexcept;
// The row gating the target; null for an ungated target and an index outside 0..568.
const ChoiceGatedTarget* findChoiceGatedTarget (int targetIndex);
// The row's target index in the target table (-1 when absent), by row number.
int choiceGatedTargetIndex (int row);
// The row's label, or the empty string for an ungated target.
juce::String choiceGateLabel (int targetIndex);

// Whether a gated target has no effect with the given (rounded, clamped to
// 0..31) value of its gating choice and the given "fxRez_snap" value; the
// processor-level queries read both from the parameters.
bool isChoiceGatedTargetDormant (const ChoiceGatedTarget& row, int choiceValue, int rezSnap);
