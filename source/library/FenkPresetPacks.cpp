// Pack and entry name rules shared by install and export.
#include "library/FenkPresetPacks.h"

#include "library/FenkChildFile.h"

#include <cstring>
#include <utility>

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
        // Each forbidden character becomes one "_", so "a/b" gives "a_b" and not a nested folder.
        out << ((fenkfiles::isControlCharacter (c) || juce::String ("<>:\"/\\|?*").containsChar (c)) ? (juce::juce_wchar) '_' : c);
    }
    out = out.trim();
    // Periods and blanks can alternate at the end, hence the loop: "Keys. ." loses all three and
    // gives "Keys".
    while (out.endsWithChar ('.') || out.endsWithChar (' '))
        out = out.dropLastCharacters (1);
    return out.isEmpty() ? juce::String ("Pack") : out;
}

namespace
{
bool hasControlCharacter (const juce::String& name)
{
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (fenkfiles::isControlCharacter (*p))
            return true;
    return false;
}
} // namespace

bool isSafeEntryPath (const juce::String& entryName)
{
    // Two periods are refused wherever they stand, so "a..b" fails as well as "../a".
    if (entryName.isEmpty() || juce::File::isAbsolutePath (entryName) || entryName.startsWithChar ('/')
        || entryName.startsWithChar ('\\') || entryName.contains ("..") || hasControlCharacter (entryName))
        return false;
    // "C:\..." and "C:/..." are absolute on Windows, where packs also travel.
    if (entryName.length() >= 2 && entryName[1] == ':')
        return false;
    // Without a separator the entry is a top-level file, such as "cover.png", and any name will
    // do.
    if (! entryName.containsChar ('/') && ! entryName.containsChar ('\\'))
        return true;

    // Cuts at whichever separator comes first: "Samples\kick.wav" gives Samples and passes,
    // "Docs/a.txt" gives Docs and fails.
    const auto first = entryName.upToFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("\\", false, false);
    return first.equalsIgnoreCase ("Presets") || first.equalsIgnoreCase ("Wavetables") || first.equalsIgnoreCase ("Samples");
}

namespace
{
// The length of the well-formed UTF-8 sequence at bytes[0..size), 0 when malformed.
size_t utf8SequenceLength (const unsigned char* bytes, size_t size)
{
    // The caller must pass a size of at least 1, since the first byte is read before any test.
    const unsigned c = bytes[0];
    if (c < 0x80)
        return 1;
    size_t length = 0;
    // lowest is the smallest code point that needs this many bytes. C3 A9 gives 3, then 3 * 64 +
    // 41 = 233, which is above 0x80 and passes; C0 80 gives 0 and is refused as overlong.
    unsigned lowest = 0, codePoint = 0;
    if ((c & 0xe0) == 0xc0)      { length = 2; lowest = 0x80;    codePoint = c & 0x1f; }
    else if ((c & 0xf0) == 0xe0) { length = 3; lowest = 0x800;   codePoint = c & 0x0f; }
    else if ((c & 0xf8) == 0xf0) { length = 4; lowest = 0x10000; codePoint = c & 0x07; }
    else
        return 0;
    // A sequence cut off by the end of the name stops here, before the loop reads past it.
    if (length > size)
        return 0;
    for (size_t i = 1; i < length; ++i)
    {
        if ((bytes[i] & 0xc0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (bytes[i] & 0x3f);
    }
    if (codePoint < lowest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
        return 0;
    return length;
}

// The name's own bytes: the reader copies them into the string unchanged.
std::pair<const unsigned char*, size_t> rawNameBytes (const juce::ZipFile::ZipEntry& entry)
{
    // The pointer belongs to the entry's own string, so the entry must outlive the result.
    const auto* raw = reinterpret_cast<const unsigned char*> (entry.filename.getCharPointer().getAddress());
    return { raw, std::strlen (reinterpret_cast<const char*> (raw)) };
}
} // namespace

bool hasValidEntryName (const juce::ZipFile::ZipEntry& entry)
{
    const auto [bytes, size] = rawNameBytes (entry);
    // Moves on by whole sequences. n is at least 1 after the test, so the loop ends, and an empty
    // name counts as valid.
    for (size_t i = 0; i < size;)
    {
        const auto n = utf8SequenceLength (bytes + i, size - i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

juce::String printableEntryName (const juce::ZipFile::ZipEntry& entry)
{
    // The order matters: hasControlCharacter decodes the name, which is allowed once its bytes are
    // known to be well formed.
    if (hasValidEntryName (entry) && ! hasControlCharacter (entry.filename))
        return entry.filename;
    const auto [bytes, size] = rawNameBytes (entry);
    juce::String out;
    for (size_t i = 0; i < size; ++i)
    {
        // Works on bytes, not characters: a line feed becomes \x0A, and in a name that needs this
        // form an accented letter becomes two such groups.
        if (bytes[i] >= 0x20 && bytes[i] < 0x7f)
            out << (char) bytes[i];
        else
            out << "\\x" << juce::String::toHexString ((int) bytes[i]).paddedLeft ('0', 2).toUpperCase();
    }
    return out;
}

juce::String readPackName (const juce::File& archive)
{
    // pack.json is read at most this far: a small text, not an inflation bomb.
    constexpr int maxPackJsonBytes = 1 << 20;

    juce::String name;
    juce::ZipFile zip (archive);
    bool namesValid = true;
    // Every name has to pass before the search below, which compares names as strings. One
    // malformed name gives index -1 and so the archive's file name.
    for (int i = 0; i < zip.getNumEntries(); ++i)
        namesValid = namesValid && hasValidEntryName (*zip.getEntry (i));
    const int index = namesValid ? zip.getIndexOfFileName ("pack.json", true) : -1;
    if (index >= 0)
    {
        if (std::unique_ptr<juce::InputStream> in { zip.createStreamForEntry (index) })
        {
            juce::MemoryBlock block;
            in->readIntoMemoryBlock (block, maxPackJsonBytes);
            // false means the stream reads from block without a copy, so block has to outlive it.
            juce::MemoryInputStream text (block, false);
            const auto json = juce::JSON::parse (text.readEntireStreamAsString());
            if (json.isObject())
                name = json.getProperty ("name", juce::var()).toString().trim();
        }
    }
    // Also the result when pack.json is missing, cannot be opened, is not a JSON object or has a
    // blank name.
    return name.isNotEmpty() ? name : archive.getFileNameWithoutExtension();
}
} // namespace FenkPresetPacks
