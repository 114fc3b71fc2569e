#pragma once

#include "library/FenkPresetLibrary.h"

#include <vector>

// Pack archives (".fenkpack"): a zip archive of "pack.json" (optional), the
// folders "Presets", "Wavetables" and "Samples" and other top-level files
// (artwork). Installed, a pack is the folder of the presets root named after
// the pack, holding the archive's entries under their paths.
//
// Message thread; no lock. Archives come from outside: the installer checks
// every entry before it writes anything and extracts with its own loop, which
// refuses links, never leaves the target folder and stops an entry that
// inflates past its declared size.
namespace FenkPresetPacks
{
inline constexpr juce::int64 maxUncompressedBytes = 536870912;   // 512 MiB; exactly this is allowed

enum InstallMode
{
    merge = 0,
    replace = 1
};

struct InstallResult
{
    bool ok = false;
    juce::String message;          // on failure
    juce::String packFolder;       // set once the name passed the reserved-name test
    int installedCount = 0;        // files written; meaningful with ok
    juce::StringArray keptExisting; // MERGE: entries whose file was already there, archive order
};

struct ExportResult
{
    bool ok = false;
    juce::String message;
    int presetCount = 0;
    juce::StringArray missingSources;   // source paths not found and not embedded, one per preset
};

//==============================================================================
// Names

// "Factory", "User", "Unsorted" and the library's own folder names.
bool isReservedPackName (const juce::String& name);

// A pack name as a folder name: no characters that Windows forbids, no
// control characters, no trailing periods or blanks; "Pack" when nothing is left.
juce::String sanitiseFolderName (const juce::String& name);

// A top-level file, or a file inside "Presets", "Wavetables" or "Samples";
// never absolute, never with "..", never with a control character.
bool isSafeEntryPath (const juce::String& entryName);

// JUCE's zip reader keeps an entry's name bytes unchecked: true only when
// they are well-formed UTF-8 (no overlong forms, surrogates or code points
// past U+10FFFF). Any other string operation on a malformed name may read
// past its end.
bool hasValidEntryName (const juce::ZipFile::ZipEntry& entry);

// The entry's name for a message: valid and free of control characters as
// it stands, else its printable ASCII bytes with every other byte written
// as \xNN.
juce::String printableEntryName (const juce::ZipFile::ZipEntry& entry);

// The trimmed "name" of the top-level pack.json, else the archive's file name
// without extension (also when an entry's name is malformed).
juce::String readPackName (const juce::File& archive);

//==============================================================================
InstallResult installPack (const juce::File& archive, const juce::File& presetsRoot, InstallMode mode);

// A whole pack folder of the library. Files are stored by content (a link is
// stored as the file it points to).
ExportResult exportPackFolder (const FenkPresetLibrary::PackInfo& pack, const std::vector<PresetEntry>& presets,
                               const juce::File& presetsRoot, const juce::String& author, const juce::File& target);

// Any selection of presets as a new pack; equal file names get "_2", "_3".
ExportResult exportSelection (const juce::String& packName, const juce::String& author,
                              const std::vector<PresetEntry>& presets, const juce::File& target);
} // namespace FenkPresetPacks
