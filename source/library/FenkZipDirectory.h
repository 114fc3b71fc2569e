#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// What an archive's central directory says of each entry beyond what
// juce::ZipFile keeps: the CRC-32 of its data and its name's exact bytes.
// JUCE's entry stream ends quietly at a truncated deflate stream and checks
// no CRC, and its entry names end at a zero byte inside them; the pack
// installer checks both from here. Any thread; no state.
namespace fenkzip
{
struct DirectoryEntry
{
    juce::uint32 crc32 = 0;
    juce::int64 uncompressedSize = 0;
    juce::MemoryBlock nameBytes;   // as stored, a zero byte included
};

// The central directory read as juce::ZipFile reads it (the same end record,
// the same walk), one record per entry in the reader's order. Nothing when
// the archive cannot be read, or when the records do not match the
// reader's entries one for one (count, name and declared size).
std::optional<std::vector<DirectoryEntry>> readDirectory (const juce::File& archive, const juce::ZipFile& zip);

// The standard CRC-32 (polynomial 0xEDB88320, as zip stores it), continued
// from `crc` (0 to start).
juce::uint32 crc32 (juce::uint32 crc, const void* data, size_t size) noexcept;
} // namespace fenkzip
