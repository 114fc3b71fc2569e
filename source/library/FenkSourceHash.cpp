/*
 * Fingerprints a source file from its content and remembers the result per path. hashSourceFile
 * runs 64-bit FNV-1a over at most the first 8 MiB, then mixes in the full length. cachedSourceHash
 * calls it only when a path is new or its modification time or size has changed since the last
 * call. The cache has no lock, so its callers must stay on one thread.
 */
#include "library/FenkPresetLibrary.h"

#include <cstdint>
#include <cstdio>

namespace FenkPresetLibrary
{
namespace
{
constexpr std::uint64_t fnvOffsetBasis = 14695981039346656037ull;
constexpr std::uint64_t fnvPrime = 1099511628211ull;
constexpr juce::int64 hashBudgetBytes = 8 * 1024 * 1024;
constexpr int hashChunkBytes = 65536;

struct CachedHash
{
    juce::int64 lastWriteMillis = 0;
    juce::int64 size = 0;
    juce::String hash;
};

// Full path (case-sensitive) -> hash. Message thread only; never shrinks.
std::map<juce::String, CachedHash>& hashCache()
{
    static std::map<juce::String, CachedHash> cache;
    return cache;
}
} // namespace

juce::String hashSourceFile (const juce::File& file)
{
    std::uint64_t h = fnvOffsetBasis;

    juce::FileInputStream in (file);
    if (in.openedOk())
    {
        juce::HeapBlock<std::uint8_t> buffer (hashChunkBytes);
        juce::int64 budget = hashBudgetBytes;
        while (budget > 0)
        {
            // Caps the last read at what is left of the budget; with full reads, 8 MiB takes 128
            // chunks of 65536 bytes.
            const int want = (int) juce::jmin ((juce::int64) hashChunkBytes, budget);
            const int got = in.read (buffer.get(), want);
            if (got <= 0)
                break;
            for (int i = 0; i < got; ++i)
            {
                // FNV-1a needs the XOR before the multiplication; swapping them would change every
                // hash.
                h ^= buffer[i];
                h *= fnvPrime;
            }
            budget -= got;
        }
    }

    // The length separates files that share their first 8 MiB but differ in size. A missing file
    // counts as length 0 and so hashes like an empty one.
    const auto size = (std::uint64_t) juce::jmax ((juce::int64) 0, file.getSize());
    h = (h ^ size) * fnvPrime;
    // 16 hex digits, zero-padded, plus the terminating null.
    char text[17] = {};
    std::snprintf (text, sizeof (text), "%016llx", (unsigned long long) h);
    return text;
}

juce::String cachedSourceHash (const juce::String& fullPath)
{
    // The path comes from a preset: a relative one (or "~...") names no file
    // of ours and is hashed as a missing file.
    const juce::File file (juce::File::isAbsolutePath (fullPath) && ! fullPath.startsWithChar ('~')
                               ? juce::File (fullPath) : juce::File());
    const juce::int64 lastWrite = file.exists() ? file.getLastModificationTime().toMilliseconds() : 0;
    const juce::int64 size = file.getSize();

    auto& cache = hashCache();
    const auto it = cache.find (fullPath);
    // Both values must match. A missing file is cached under 0 and 0, so it is hashed again once
    // it appears with content.
    if (it != cache.end() && it->second.lastWriteMillis == lastWrite && it->second.size == size)
        return it->second.hash;

    auto hash = hashSourceFile (file);
    cache[fullPath] = { lastWrite, size, hash };
    return hash;
}
} // namespace FenkPresetLibrary
