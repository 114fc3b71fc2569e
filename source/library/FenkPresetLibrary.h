#pragma once

#include "library/FenkPresetMeta.h"

#include <juce_core/juce_core.h>
#include <map>
#include <vector>

class FenkUserSettings;

// One row of the preset library.
struct PresetEntry
{
    juce::File file;
    FenkPresetMeta meta;     // as read by FenkPresetMeta::fromFile
    juce::String packName;   // the pack row it was found under (may differ from meta.pack)
};

// The presets folder of the data root as the lists the rest of the system
// shows: packs and presets. Library operations run synchronously on the
// caller's thread (the message thread) and keep no state between calls.
namespace FenkPresetLibrary
{
struct PackInfo
{
    juce::String name;      // "User", "Unsorted", pack.json "name" or the folder name
    juce::String folder;    // folder name on disk; empty for "Unsorted"
    juce::String author, blurb, artwork, url, version;
    bool readOnly = false;
};

struct Scan
{
    std::vector<PresetEntry> entries;   // by pack name, then shown name (ignoring case)
    std::vector<PackInfo> packs;        // by name (ignoring case)
    double scanMillis = 0.0;
};

//==============================================================================
// Scan and folder rules

// Lists the presets root: "User" (created when missing), loose "*.xml" files
// as "Unsorted", and every other folder as a pack (with its inner "Presets"
// folder). Reserved folders and folders beginning with "." are no packs.
// Changes no preset file; each preset costs one read of its text.
Scan scan (const juce::File& presetsRoot);

// The pack that a file's location implies: its folder's name, or for a file
// in a "Presets" folder the name of the folder above ("Unsorted" when that is
// the data root "Fenk").
juce::String packNameFromPath (const juce::File& presetFile);

// The file's path below root with "/" separators: the key of the favourites,
// ratings and recent lists.
juce::String relativePath (const juce::File& file, const juce::File& root);

// "Modulation", "Sections", "EQ", "MSEG", ignoring case.
bool isReservedFolderName (const juce::String& name);

// The trimmed name is "Factory", ignoring case.
bool isFactoryPack (const juce::String& folderName);

// The pack the save dialog proposes: "Unsorted" stays, a preset inside the
// User folder keeps its pack, anything else is saved into "User".
juce::String defaultSavePack (const juce::File& loadedFile, const juce::String& pack, const juce::File& presetsRoot);

// Internal steps of scan.
void addPack (std::vector<PackInfo>& packs, const juce::String& name, const juce::String& folder, const juce::var& json);
void scanPackFolder (std::vector<PresetEntry>& entries, const juce::File& folder, const juce::String& packName);

//==============================================================================
// Favourites, ratings and recent presets (stored in the settings file). Each
// operation reads the stored text, changes it and writes it back at once.
// Without a properties file every list reads empty and nothing is stored.

// Ratings by key in byte order (UTF-8, case-sensitive), 1..5.
using RatingMap = std::map<juce::String, int>;

juce::StringArray loadFavorites (const FenkUserSettings& settings);
void saveFavorites (FenkUserSettings& settings, const juce::StringArray& keys);
bool isFavorite (const FenkUserSettings& settings, const juce::String& key);
void toggleFavorite (FenkUserSettings& settings, const juce::String& key);

RatingMap loadRatings (const FenkUserSettings& settings);
void saveRatings (FenkUserSettings& settings, const RatingMap& ratings);
int getRating (const FenkUserSettings& settings, const juce::String& key);
void setRating (FenkUserSettings& settings, const juce::String& key, int rating);

inline constexpr int maxRecent = 20;
juce::StringArray loadRecent (const FenkUserSettings& settings);
void pushRecent (FenkUserSettings& settings, const juce::String& key);

// After a rename: the favourite keeps its place, the rating moves unless the
// new key already has one, every recent entry follows. True when any list
// changed; identical or empty keys change nothing.
bool moveUserMarks (FenkUserSettings& settings, const juce::String& oldKey, const juce::String& newKey);

//==============================================================================
// Source-file hash: 64-bit FNV-1a over the first 8 MiB of the file, then the
// file's size; 16 lower-case hex digits. Stateless, any thread.
juce::String hashSourceFile (const juce::File& file);

// The same, remembered per full path (case-sensitive) until the file's
// last-write time or size changes. Message thread only (the cache has no lock).
juce::String cachedSourceHash (const juce::String& fullPath);
} // namespace FenkPresetLibrary
