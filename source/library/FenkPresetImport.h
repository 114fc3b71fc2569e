#pragma once

#include "library/FenkPresetLibrary.h"

#include <functional>

// A preset file dropped from anywhere: recognised, found in the library when
// an identical file is already there, otherwise copied into the "Imported"
// folder under a name that clashes with no file there and no preset name of
// the library. Message thread; the source file is never changed.
namespace FenkPresetImport
{
enum Status
{
    notAPreset = 0,
    failed = 1,
    imported = 2,
    alreadyInLibrary = 3
};

struct Result
{
    Status status = notAPreset;
    PresetEntry entry;      // the row to load: the new file, or the library's identical one
    juce::String message;   // on failure

    bool succeeded() const noexcept { return status == imported || status == alreadyInLibrary; }
};

// Root "FENK" (ignoring case) with at least one "PARAM" child carrying "id".
bool isPresetRoot (const juce::XmlElement& root);

// Exactly one dropped path, with the extension "xml".
bool isSinglePresetFile (const juce::StringArray& paths);

// The base when free, else "base 2" .. "base 99999", else the base with the
// current time in milliseconds.
juce::String makeUniqueName (const juce::String& base, const std::function<bool (const juce::String&)>& isTaken);

// Scans the library once; compares sizes before contents; reads the source once.
Result importPresetFile (const juce::File& presetsRoot, const juce::File& source);
} // namespace FenkPresetImport
