/*
 * Builds the library's pack and preset lists from the folders on disk, and holds the rules that
 * tie a folder to a pack name. scan lists the User folder first, then loose files, then the other
 * folders; addPack gives each pack name one row, and scanPackFolder adds the presets. Because the
 * first pack to claim a name keeps it, that order decides which folder's details are shown.
 * Sorting comes last and affects only the display order.
 */
#include "library/FenkPresetLibrary.h"

#include <algorithm>

namespace FenkPresetLibrary
{
namespace
{
// Directory listings come in no particular order on Linux; sort them by name
// (ignoring case, as NTFS lists them) so that "the first folder" of two that
// name the same pack is always the same one.
juce::Array<juce::File> sortedByName (juce::Array<juce::File> files)
{
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        // Names that differ only in case, such as "Pad" and "pad", tie here and are then ordered
        // by exact comparison, so the result doesn't depend on the listing order.
        const int c = a.getFileName().compareIgnoreCase (b.getFileName());
        return c != 0 ? c < 0 : a.getFileName() < b.getFileName();
    });
    return files;
}

// Preset files directly in a folder. The extension is matched ignoring case
// (JUCE's "*.xml" wildcard is case-sensitive on Linux, so "Lead.XML" copied
// from another machine would otherwise vanish from the library).
juce::Array<juce::File> presetFilesIn (const juce::File& folder)
{
    juce::Array<juce::File> files;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
        if (f.hasFileExtension ("xml"))
            files.add (f);
    return sortedByName (std::move (files));
}

juce::String jsonText (const juce::var& json, const char* key)
{
    // A missing key gives an empty string, which callers treat as not set.
    return json.getProperty (key, juce::var()).toString();
}
} // namespace

juce::String packNameFromPath (const juce::File& presetFile)
{
    // With a file Lead.xml, "Strings/Lead.xml" and "Strings/Presets/Lead.xml" both give "Strings",
    // while "Fenk/Presets/Lead.xml" gives "Unsorted".
    const auto folder = presetFile.getParentDirectory();
    const auto folderName = folder.getFileName();
    if (! folderName.equalsIgnoreCase ("Presets"))
        return folderName.isNotEmpty() ? folderName : juce::String ("Unsorted");

    const auto above = folder.getParentDirectory().getFileName();
    if (above.isEmpty() || above.equalsIgnoreCase ("Fenk"))
        return "Unsorted";
    return above;
}

juce::String relativePath (const juce::File& file, const juce::File& root)
{
    // Windows returns backslashes; replacing them gives the same key, such as "User/Lead.xml", on
    // every platform.
    return file.getRelativePathFrom (root).replaceCharacter ('\\', '/');
}

bool isReservedFolderName (const juce::String& name)
{
    for (const char* reserved : { "Modulation", "Sections", "EQ", "MSEG" })
        if (name.equalsIgnoreCase (reserved))
            return true;
    return false;
}

bool isFactoryPack (const juce::String& folderName)
{
    return folderName.trim().equalsIgnoreCase ("Factory");
}

juce::String defaultSavePack (const juce::File& loadedFile, const juce::String& pack, const juce::File& presetsRoot)
{
    if (pack.equalsIgnoreCase ("Unsorted"))
        return pack;
    // The empty path test covers a sound that wasn't loaded from a file. Files in subfolders of
    // User count as inside it too.
    if (loadedFile.getFullPathName().isNotEmpty() && loadedFile.isAChildOf (presetsRoot.getChildFile ("User")))
        return pack;
    return "User";
}

void addPack (std::vector<PackInfo>& packs, const juce::String& name, const juce::String& folder, const juce::var& json)
{
    // A later folder with the same name, ignoring case, adds no second row and its details are
    // dropped, but scan still lists its presets under that name.
    for (const auto& p : packs)
        if (p.name.equalsIgnoreCase (name))
            return;

    PackInfo info;
    info.name = name;
    info.folder = folder;
    if (json.isObject())
    {
        info.author = jsonText (json, "author");
        info.blurb = jsonText (json, "blurb");
        info.artwork = jsonText (json, "artwork");
        info.url = jsonText (json, "url");
        info.version = jsonText (json, "version");
        info.readOnly = (bool) json.getProperty ("readOnly", false);
    }
    packs.push_back (std::move (info));
}

void scanPackFolder (std::vector<PresetEntry>& entries, const juce::File& folder, const juce::String& packName)
{
    for (const auto& file : presetFilesIn (folder))
    {
        // The entry's packName is the row it was found under; meta.pack keeps the preset's own
        // value and is filled in only when empty, so the two can differ.
        PresetEntry entry { file, FenkPresetMeta::fromFile (file), packName };
        if (entry.meta.pack.isEmpty())
            entry.meta.pack = packName;
        entries.push_back (std::move (entry));
    }
}

Scan scan (const juce::File& root)
{
    const auto startTicks = juce::Time::getHighResolutionTicks();
    Scan result;

    const auto userFolder = root.getChildFile ("User");
    if (! userFolder.isDirectory())
        userFolder.createDirectory();

    // Added before any folder is read, so a pack.json that calls itself "user" can't take over
    // this row or its details.
    addPack (result.packs, "User", "User", {});
    scanPackFolder (result.entries, userFolder, "User");

    const auto loose = presetFilesIn (root);
    // The "Unsorted" row appears only when loose files exist.
    if (! loose.isEmpty())
    {
        addPack (result.packs, "Unsorted", {}, {});
        for (const auto& file : loose)
        {
            PresetEntry entry { file, FenkPresetMeta::fromFile (file), "Unsorted" };
            if (entry.meta.pack.isEmpty())
                entry.meta.pack = "Unsorted";
            result.entries.push_back (std::move (entry));
        }
    }

    for (const auto& folder : sortedByName (root.findChildFiles (juce::File::findDirectories, false, "*")))
    {
        const auto folderName = folder.getFileName();
        // User has been scanned above; without this test its presets would be listed twice.
        if (folderName.equalsIgnoreCase ("User") || isReservedFolderName (folderName) || folderName.startsWith ("."))
            continue;

        juce::var json;
        const auto jsonFile = folder.getChildFile ("pack.json");
        // Text that doesn't parse leaves json without an object, and the pack then goes by its
        // folder name with no details.
        if (jsonFile.existsAsFile())
            json = juce::JSON::parse (jsonFile.loadFileAsString());

        auto packName = folderName;
        if (json.isObject())
        {
            const auto named = jsonText (json, "name");
            if (named.isNotEmpty())
                packName = named;
        }

        // Both names are passed because they can differ: a folder "strings01" whose pack.json says
        // "Strings" is shown as "Strings" but found on disk as "strings01".
        addPack (result.packs, packName, folderName, json);
        scanPackFolder (result.entries, folder, packName);

        // Presets beside the inner folder and inside it go into the same pack; deeper folders
        // aren't searched.
        const auto inner = folder.getChildFile ("Presets");
        if (inner.isDirectory())
            scanPackFolder (result.entries, inner, packName);
    }

    // Plain comparisons ignoring case, no natural number order ("Pad 10"
    // before "Pad 2"). stable_sort keeps equal rows in their listing order.
    std::stable_sort (result.packs.begin(), result.packs.end(),
                      [] (const PackInfo& a, const PackInfo& b) { return a.name.compareIgnoreCase (b.name) < 0; });
    // Groups by packName, not meta.pack, so rows stay with the pack they were found in. "Bass"
    // with "Zap" comes before "Pads" with "Air", as names are compared only within a pack.
    std::stable_sort (result.entries.begin(), result.entries.end(),
                      [] (const PresetEntry& a, const PresetEntry& b)
                      {
                          const int byPack = a.packName.compareIgnoreCase (b.packName);
                          if (byPack != 0)
                              return byPack < 0;
                          return a.meta.name.compareIgnoreCase (b.meta.name) < 0;
                      });

    // The ticks convert to seconds, so 0.25 is stored as 250 milliseconds.
    result.scanMillis = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks) * 1000.0;
    return result;
}
} // namespace FenkPresetLibrary
