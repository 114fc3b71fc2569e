#pragma once

#include <juce_core/juce_core.h>

// Whether a typed name may become a preset file name, and the rename of a
// preset file on disk. Free functions for the message thread: no state, no
// lock, failures as values. The browser calls checkRenameTarget, then
// renameOnDisk with the checked name, then FenkPresetLibrary::moveUserMarks.
namespace FenkPresetRename
{
inline constexpr int maxNameLength = 100;   // code points

struct NameCheck
{
    bool ok = false;
    juce::String name;      // trimmed; set when ok (and on a collision)
    juce::String message;   // shown when not ok
};

struct RenameResult
{
    bool ok = false;
    juce::File file;        // the preset file afterwards
    juce::String error;
};

// CON, PRN, AUX, NUL, COM1..COM9, LPT1..LPT9 before the first ".", ignoring
// case. Presets travel between systems, so the rule holds on every platform.
bool isReservedDeviceName (const juce::String& name);

NameCheck validateName (const juce::String& name);

// The name rules plus the collision test in the preset's folder. A file
// counts as the preset itself only on an exact path match: on a
// case-sensitive file system "pad.xml" beside "Pad.xml" is another preset.
NameCheck checkRenameTarget (const juce::String& newName, const juce::File& presetFile);

// Moves the preset to "<newName>.xml" beside it and rewrites its stored name
// and modified time. A case-only rename goes through a temporary file. Never
// replaces another file. The name rules are the caller's (checkRenameTarget).
RenameResult renameOnDisk (const juce::File& presetFile, const juce::String& newName);
} // namespace FenkPresetRename
