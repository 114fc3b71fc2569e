#pragma once

#include <juce_core/juce_core.h>

// Builders of the numbered property keys of the state tree. Slots are 0-based
// in code and written 1-based in keys ("lfo1Active"); plain indices are written
// in decimal without padding ("fxBypass0", "postPre3").
namespace fenkstate
{
inline juce::Identifier numberedKey (const char* prefix, int number, const char* suffix = "")
{
    return juce::Identifier (juce::String (prefix) + juce::String (number) + suffix);
}
} // namespace fenkstate

inline juce::Identifier lfoActiveKey (int slot)         { return fenkstate::numberedKey ("lfo", slot + 1, "Active"); }
inline juce::Identifier lfoBypassKey (int slot)         { return fenkstate::numberedKey ("lfo", slot + 1, "Bypass"); }
inline juce::Identifier fxBypassKey (int i)             { return fenkstate::numberedKey ("fxBypass", i); }
inline juce::Identifier fxOrderSlotKey (int i)          { return fenkstate::numberedKey ("fxOrderSlot", i); }
inline juce::Identifier postBypassKey (int i)           { return fenkstate::numberedKey ("postBypass", i); }
inline juce::Identifier postPreKey (int i)              { return fenkstate::numberedKey ("postPre", i); }
inline juce::Identifier fxSyncMultSetKey (int i)        { return fenkstate::numberedKey ("fxSyncMultSet", i); }
inline juce::Identifier fxSyncMultSwitchKey (int i)     { return fenkstate::numberedKey ("fxSyncMultSwitch", i); }

// A filter parameter's ID: FILTER 2 repeats the filter-1 IDs with "f2_".
inline juce::String filterParamId (bool filter2, const juce::String& id) { return filter2 ? "f2_" + id : id; }
