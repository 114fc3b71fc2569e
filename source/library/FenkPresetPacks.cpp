// Pack and entry name rules shared by install and export.
#include "library/FenkPresetPacks.h"

namespace FenkPresetPacks
{
bool isReservedPackName (const juce::String& name)
{
    const auto trimmed = name.trim();
    return FenkPresetLibrary::isFactoryPack (trimmed) || name.equalsIgnoreCase ("Unsorted")
        || trimmed.equalsIgnoreCase ("User") || FenkPresetLibrary::isReservedFolderName (trimmed);
}

juce::String sanitiseFolderName (const juce::String& name)
{
    const auto trimmed = name.trim();
    juce::String out;
    for (auto p = trimmed.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        out << ((c < 32 || juce::String ("<>:\"/\\|?*").containsChar (c)) ? (juce::juce_wchar) '_' : c);
    }
    out = out.trim();
    while (out.endsWithChar ('.') || out.endsWithChar (' '))
        out = out.dropLastCharacters (1);
    return out.isEmpty() ? juce::String ("Pack") : out;
}

bool isSafeEntryPath (const juce::String& entryName)
{
    if (entryName.isEmpty() || juce::File::isAbsolutePath (entryName) || entryName.startsWithChar ('/')
        || entryName.startsWithChar ('\\') || entryName.contains (".."))
        return false;
    // "C:\..." and "C:/..." are absolute on Windows, where packs also travel.
    if (entryName.length() >= 2 && entryName[1] == ':')
        return false;
    if (! entryName.containsChar ('/') && ! entryName.containsChar ('\\'))
        return true;

    const auto first = entryName.upToFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("\\", false, false);
    return first.equalsIgnoreCase ("Presets") || first.equalsIgnoreCase ("Wavetables") || first.equalsIgnoreCase ("Samples");
}

juce::String readPackName (const juce::File& archive)
{
    // pack.json is read at most this far: a small text, not an inflation bomb.
    constexpr int maxPackJsonBytes = 1 << 20;

    juce::String name;
    juce::ZipFile zip (archive);
    const int index = zip.getIndexOfFileName ("pack.json", true);
    if (index >= 0)
    {
        if (std::unique_ptr<juce::InputStream> in { zip.createStreamForEntry (index) })
        {
            juce::MemoryBlock block;
            in->readIntoMemoryBlock (block, maxPackJsonBytes);
            juce::MemoryInputStream text (block, false);
            const auto json = juce::JSON::parse (text.readEntireStreamAsString());
            if (json.isObject())
                name = json.getProperty ("name", juce::var()).toString().trim();
        }
    }
    return name.isNotEmpty() ? name : archive.getFileNameWithoutExtension();
}
} // namespace FenkPresetPacks
