#pragma once

#include <juce_core/juce_core.h>
#include <cstring>
#include <utility>
#include <vector>

namespace fenktest
{
using ZipEntries = std::vector<std::pair<juce::String, juce::String>>;

// A zip archive of text entries, in order.
inline juce::MemoryBlock makeZip (const ZipEntries& entries, int level = 6)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, text] : entries)
    {
        auto* in = new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true);
        builder.addEntry (in, level, name, juce::Time (2024, 0, 1, 12, 0));
    }
    juce::MemoryBlock data;
    {
        juce::MemoryOutputStream out (data, false);
        builder.writeToStream (out, nullptr);
    }
    return data;
}

// The central directory record of an entry (what juce::ZipFile reads), or
// null when the archive holds none of that name.
inline juce::uint8* centralRecord (juce::MemoryBlock& zip, const juce::String& name)
{
    auto* bytes = static_cast<juce::uint8*> (zip.getData());
    const auto n = zip.getSize();
    const auto utf8 = name.toStdString();
    for (size_t i = 0; i + 46 <= n; ++i)
    {
        if (bytes[i] != 0x50 || bytes[i + 1] != 0x4b || bytes[i + 2] != 0x01 || bytes[i + 3] != 0x02)
            continue;
        const size_t nameLen = bytes[i + 28] | (size_t) bytes[i + 29] << 8;
        if (i + 46 + nameLen <= n && nameLen == utf8.size() && std::memcmp (bytes + i + 46, utf8.data(), nameLen) == 0)
            return bytes + i;
    }
    return nullptr;
}

// Rewrites a little-endian 32-bit field of an entry's central directory
// record (16: CRC-32, 20: compressed size, 24: uncompressed size), leaving
// its data as it is; xorWith flips bits of the value there instead.
inline bool setCentralField (juce::MemoryBlock& zip, const juce::String& name, int offset, juce::uint32 value,
                             bool xorWith = false)
{
    auto* record = centralRecord (zip, name);
    if (record == nullptr)
        return false;
    juce::uint32 old = 0;
    for (int b = 0; b < 4; ++b)
        old |= (juce::uint32) record[offset + b] << (8 * b);
    const auto written = xorWith ? old ^ value : value;
    for (int b = 0; b < 4; ++b)
        record[offset + b] = (juce::uint8) (written >> (8 * b));
    return true;
}

inline juce::uint32 centralField (juce::MemoryBlock& zip, const juce::String& name, int offset)
{
    const auto* record = centralRecord (zip, name);
    juce::uint32 value = 0;
    for (int b = 0; record != nullptr && b < 4; ++b)
        value |= (juce::uint32) record[offset + b] << (8 * b);
    return value;
}

// Rewrites the declared uncompressed size of an entry in the central
// directory (what juce::ZipFile reports), leaving its data as it is.
inline bool setDeclaredSize (juce::MemoryBlock& zip, const juce::String& name, juce::uint32 size)
{
    return setCentralField (zip, name, 24, size);
}

inline juce::File writeZip (const juce::File& file, const juce::MemoryBlock& zip)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (zip.getData(), zip.getSize());
    return file;
}

// name -> text of every entry of an archive.
inline std::vector<std::pair<juce::String, juce::String>> readZip (const juce::File& file)
{
    std::vector<std::pair<juce::String, juce::String>> out;
    juce::ZipFile zip (file);
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
        out.emplace_back (zip.getEntry (i)->filename, in != nullptr ? in->readEntireStreamAsString() : juce::String ("<unreadable>"));
    }
    return out;
}
} // namespace fenktest
