#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// The editor's rules for the automatic update check, kept apart from the
// editor so that they can be checked without a clock or a network.
namespace fenkupdatecheck
{
// One day in ms: a check is due once more than this has passed.
inline constexpr juce::int64 checkIntervalMs = 86400000;

// "TALVEN_NO_UPDATE_CHECK" as read from the environment (null when unset):
// any value other than empty or "0" switches the automatic check off.
bool disabledByEnvironmentValue (const char* value) noexcept;
bool disabledByEnvironment() noexcept;

// Due when the automatic check is on, not disabled, and never ran (last < 1),
// or the clock was set back (now < last), or a day has passed.
bool isAutoCheckDue (juce::int64 nowMs, juce::int64 lastCheckMs, bool autoCheckOn, bool disabled) noexcept;

// Shared by every editor of the process: the time of the last check begun or
// completed (ms since 1970, 0 none) and the highest version value announced
// (-1 none). Read and written with atomic loads and exchanges.
std::atomic<juce::int64>& processLastCheckMs() noexcept;
std::atomic<juce::int64>& processHighestNotified() noexcept;

// "updateLastCheck" as stored: a 64-bit integer text; 0 when absent or not
// a whole number.
juce::int64 parseStoredTime (const juce::String& text) noexcept;
} // namespace fenkupdatecheck
