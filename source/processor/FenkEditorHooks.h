#pragma once

#include <juce_core/juce_core.h>

// Calls from the processor into the editor's layer. The UI layer installs
// them (source/ui/editor/FenkAudioProcessorEditor.cpp, when the program
// starts), so that no processor or state file includes a UI header; a
// program without the editor's layer has none and the calls do nothing.
// Process-wide; any thread.
namespace fenkeditorhooks
{
// Starts decoding the editor's art for an editor shown at the instance's
// stored "uiScale" value, and has the editor's fonts made on the message
// thread.
using ArtPrefetch = void (*) (const juce::var& storedUiScale);
void installArtPrefetch (ArtPrefetch prefetch) noexcept;
void prefetchArt (const juce::var& storedUiScale);
} // namespace fenkeditorhooks
