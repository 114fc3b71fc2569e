#pragma once

#include <juce_core/juce_core.h>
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

// Rewrites the declared uncompressed size of an entry in the central
// directory (what juce::ZipFile reports), leaving its data as it is.
inline bool setDeclaredSize (juce::MemoryBlock& zip, const juce::String& name, juce::uint32 size)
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
        {
            for (int b = 0; b < 4; ++b)
                bytes[i + 24 + (size_t) b] = (juce::uint8) (size >> (8 * b));
            return true;
        }
    }
    return false;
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
