/*
 * Reads a zip archive's central directory straight from the file's bytes and hands the records
 * over only when they agree with an already opened juce::ZipFile. readDirectory loads the
 * archive's tail, finds the end record in it, takes the entry count and directory offset from
 * there and walks the variable-length records. A failed read, a missing end record or a mismatch
 * gives nullopt, so a caller never sees a partial list. The checksum function stands apart from
 * that path and works on bytes the caller supplies.
 */
#include "library/FenkZipDirectory.h"

#include <array>

namespace fenkzip
{
namespace
{
constexpr juce::uint32 endRecordSignature = 0x06054b50;
constexpr juce::uint32 directorySignature = 0x02014b50;
constexpr juce::int64 endRecordSize = 22;
constexpr juce::int64 directoryRecordSize = 46;
// JUCE looks for the end record this far from the end of the archive.
constexpr juce::int64 endRecordSearch = 1048576;

juce::uint32 le32 (const juce::uint8* p) noexcept
{
    // Each byte is widened before its shift: as a promoted signed int, a top byte of 0x80 or more
    // would reach the sign bit.
    return (juce::uint32) p[0] | (juce::uint32) p[1] << 8 | (juce::uint32) p[2] << 16 | (juce::uint32) p[3] << 24;
}

juce::uint32 le16 (const juce::uint8* p) noexcept
{
    return (juce::uint32) p[0] | (juce::uint32) p[1] << 8;
}

// The end record's position as JUCE finds it: 22-byte windows stepped back
// from the end, each searched from its lowest byte, a match also across the
// window above. -1 when there is none.
juce::int64 findEndRecord (const juce::MemoryBlock& tail, juce::int64 tailStart)
{
    const auto* bytes = static_cast<const juce::uint8*> (tail.getData());
    const auto size = (juce::int64) tail.getSize();
    // A 50-byte tail is searched from 28, then 6, then 0 (-16 raised to 0). An empty tail never
    // enters the loop.
    for (juce::int64 window = size - endRecordSize; window > -endRecordSize; window -= endRecordSize)
    {
        const auto start = juce::jmax ((juce::int64) 0, window);
        for (juce::int64 i = start; i < start + endRecordSize && i + 4 <= size; ++i)
            if (le32 (bytes + i) == endRecordSignature)
                return tailStart + i;
        if (start == 0)
            break;
    }
    return -1;
}

bool readAt (juce::FileInputStream& in, juce::int64 position, juce::int64 size, juce::MemoryBlock& out)
{
    // readIntoMemoryBlock appends, so without this a reused block would still show its earlier
    // bytes at the front, as in directoryStart's second probe.
    out.setSize (0);
    if (position < 0 || size < 0 || ! in.setPosition (position))
        return false;
    return in.readIntoMemoryBlock (out, (ssize_t) size) == (size_t) size;
}

// The directory's start: the end record's offset, or four bytes before it
// for writers that point past the first record's signature (JUCE's
// workaround, kept so that both readers agree).
juce::int64 directoryStart (juce::FileInputStream& in, juce::int64 offset)
{
    if (offset < 4)
        return offset;
    juce::MemoryBlock sig;
    if (readAt (in, offset, 4, sig) && le32 (static_cast<const juce::uint8*> (sig.getData())) == directorySignature)
        return offset;
    if (readAt (in, offset - 4, 4, sig) && le32 (static_cast<const juce::uint8*> (sig.getData())) == directorySignature)
        return offset - 4;
    return offset;
}

bool sameAsReader (const std::vector<DirectoryEntry>& records, const juce::ZipFile& zip)
{
    if ((int) records.size() != zip.getNumEntries())
        return false;
    // Compared index by index, so the reader's entries must still be in directory order. The count
    // check above keeps the index in range.
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        const auto& r = records[(size_t) i];
        const auto name = juce::String::fromUTF8 (static_cast<const char*> (r.nameBytes.getData()), (int) r.nameBytes.getSize());
        if (entry == nullptr || entry->uncompressedSize != r.uncompressedSize || entry->filename != name)
            return false;
    }
    return true;
}
} // namespace

std::optional<std::vector<DirectoryEntry>> readDirectory (const juce::File& archive, const juce::ZipFile& zip)
{
    juce::FileInputStream in (archive);
    if (! in.openedOk())
        return std::nullopt;
    const auto length = in.getTotalLength();
    // At most 1048598 bytes are loaded: a 2000000-byte archive is read from 951402, a shorter one
    // than the limit from 0.
    const auto tailStart = juce::jmax ((juce::int64) 0, length - endRecordSearch - endRecordSize);
    juce::MemoryBlock tail, record;
    if (! readAt (in, tailStart, length - tailStart, tail))
        return std::nullopt;
    const auto end = findEndRecord (tail, tailStart);
    if (end < 0 || ! readAt (in, end, endRecordSize, record))
        return std::nullopt;

    const auto* e = static_cast<const juce::uint8*> (record.getData());
    const auto count = (int) le16 (e + 10);
    const auto start = directoryStart (in, (juce::int64) le32 (e + 16));
    juce::MemoryBlock directory;
    if (start < 0 || start >= length || ! readAt (in, start, length - start, directory))
        return std::nullopt;

    std::vector<DirectoryEntry> records;
    const auto* bytes = static_cast<const juce::uint8*> (directory.getData());
    const auto size = (juce::int64) directory.getSize();
    juce::int64 pos = 0;
    // A walk that runs out of bytes just stops; the short list then fails sameAsReader's count.
    for (int i = 0; i < count && pos + directoryRecordSize <= size; ++i)
    {
        const auto* r = bytes + pos;
        const auto nameLength = (juce::int64) le16 (r + 28);
        if (pos + directoryRecordSize + nameLength > size)
            break;
        DirectoryEntry d;
        d.crc32 = le32 (r + 16);
        d.uncompressedSize = (juce::int64) le32 (r + 24);
        d.nameBytes.append (r + directoryRecordSize, (size_t) nameLength);
        records.push_back (std::move (d));
        // The extra field and comment lengths count too: an 8-byte name, no extra field and a
        // 5-byte comment advance 59 bytes.
        pos += directoryRecordSize + nameLength + le16 (r + 30) + le16 (r + 32);
    }
    if (! sameAsReader (records, zip))
        return std::nullopt;
    return records;
}

juce::uint32 crc32 (juce::uint32 crc, const void* data, size_t size) noexcept
{
    static const auto table = []
    {
        std::array<juce::uint32, 256> t {};
        for (juce::uint32 n = 0; n < 256; ++n)
        {
            // For n = 128, seven shifts bring c to 1 and the eighth step leaves 0xedb88320.
            auto c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    const auto* p = static_cast<const juce::uint8*> (data);
    // Undoes the complement of the previous call's result, so data fed in chunks gives the same
    // value as in one piece.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ p[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}
} // namespace fenkzip
