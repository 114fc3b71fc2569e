#pragma once

#include <juce_core/juce_core.h>

// The folders the editor's file choosers start in ("sampleDir", "importDir",
// "exportDir", "tuningDir"), kept in a small settings file of their own:
// "Fenk.settings" in the per-user data root (beside "Presets"; the program's
// settings live one level up). Opened for each call, so every editor and
// process sees the latest value. Message thread.
namespace fenkfolders
{
juce::File folderSettingsFile();

// Stores the folder of `fileOrFolder` (itself when it is a folder, else its
// parent) under the key and saves at once. An empty path is ignored.
void rememberFolder (const juce::String& key, const juce::File& fileOrFolder);

// The stored folder while it exists; else the data root (the presets
// folder's parent).
juce::File rememberedFolder (const juce::String& key);
} // namespace fenkfolders
