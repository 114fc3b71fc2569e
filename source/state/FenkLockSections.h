#pragma once

#include <juce_core/juce_core.h>

// The twelve sections of a patch that the preset lock mask protects: bit i of
// a mask locks section i. A locked section keeps its parameters, flags and
// child trees while a preset, a patch reset or a section preset replaces the
// rest. The same numbering serves the LISTEN lock mask and the section
// presets of the library.
enum class FenkLockSection : int
{
    engines = 0,
    controls = 1,
    filter = 2,
    amp = 3,
    mod = 4,
    fx = 5,
    post = 6,
    master = 7,
    play = 8,
    fm = 9,
    tuning = 10,
    curves = 11,
};

namespace fenklock
{
constexpr int numSections = 12;

// "ENGINES", "CONTROLS", ... "CURVES"; empty for a value outside 0..11.
juce::String sectionName (int section);
} // namespace fenklock

// The section of a parameter ID, or -1 when it belongs to none (never locked).
// First matching rule decides; comparisons are exact and case-sensitive.
int lockSectionOfParam (const juce::String& parameterId);

// The section of a root property of the state tree, or -1.
int lockSectionOfStateKey (const juce::String& propertyName);

// Bit (section mod 32) of the mask; a negative section is never locked.
bool isSectionLocked (juce::int32 mask, int section) noexcept;
inline bool isSectionLocked (juce::int32 mask, FenkLockSection section) noexcept
{
    return isSectionLocked (mask, (int) section);
}

// "lfo", one or more decimal digits, "_", then anything: a MOD slot parameter.
bool isModSlotParamId (const juce::String& parameterId);

// For a key beginning "lfo" and at least one digit, the number the digits
// form minus 1 (a 0-based slot); -1 otherwise ("lfoCollapsed"). No range
// check: callers test 0..11.
int modSlotIndexOfKey (const juce::String& key);
