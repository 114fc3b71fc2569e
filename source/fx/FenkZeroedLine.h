#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace fenkfx
{
// Bytes of [data, data + bytes) the system holds in memory (mincore), for
// memory reports.
// Fresh zero pages for `bytes` (rounded up to whole pages), or null; and
// their release. Message thread.
inline void* allocateZeroedPages (size_t bytes) noexcept
{
    void* p = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}
inline void freeZeroedPages (void* p, size_t bytes) noexcept
{
    if (p != nullptr)
        munmap (p, bytes);
}

inline size_t residentBytesOf (const void* data, size_t bytes) noexcept
{
    if (data == nullptr || bytes == 0)
        return 0;
    const auto page = (uintptr_t) sysconf (_SC_PAGESIZE);
    const auto begin = (uintptr_t) data & ~(page - 1);
    const auto end = ((uintptr_t) data + bytes + page - 1) & ~(page - 1);
    size_t resident = 0;
    unsigned char flags[256];
    for (auto at = begin; at < end; at += 256 * page)
    {
        const auto pages = std::min<uintptr_t> (256, (end - at) / page);
        if (mincore ((void*) at, pages * page, flags) != 0)
            return 0;
        for (uintptr_t k = 0; k < pages; ++k)
            resident += (flags[k] & 1) != 0 ? page : 0;
    }
    return std::min (resident, bytes);
}

// Commits the pages under [data, data + bytes) now (Linux:
// MADV_POPULATE_WRITE, which leaves the contents alone and so is safe while
// another thread writes them); false where the system cannot. Message thread.
inline bool populatePages (void* data, size_t bytes) noexcept
{
    if (data == nullptr || bytes == 0)
        return true;
#ifdef MADV_POPULATE_WRITE
    const auto page = (uintptr_t) sysconf (_SC_PAGESIZE);
    const auto begin = (uintptr_t) data & ~(page - 1);
    const auto end = ((uintptr_t) data + bytes + page - 1) & ~(page - 1);
    return madvise ((void*) begin, end - begin, MADV_POPULATE_WRITE) == 0;
#else
    return false;
#endif
}

// The same for memory no other thread uses meanwhile (working memory that
// the audio thread writes first, committed before audio runs, so that its
// first write does not wait for the system to supply the page). Where the
// system cannot populate, one byte of each page is read and written back.
// Message thread, with audio stopped.
inline void commitPages (void* data, size_t bytes) noexcept
{
    if (data == nullptr || bytes == 0 || populatePages (data, bytes))
        return;
    const auto page = (size_t) sysconf (_SC_PAGESIZE);
    auto* bytesAt = static_cast<volatile unsigned char*> (data);
    const size_t toFirstPage = (page - (uintptr_t) data % page) % page;
    bytesAt[0] = bytesAt[0];
    for (size_t at = toFirstPage; at < bytes; at += page)
        bytesAt[at] = bytesAt[at];
}

// A T on fresh zero pages of its own, default-initialised: only the pages
// its construction writes, and those written or committed later, cost
// memory (operator new would hand out a reused heap block, and
// make_unique clears it all). get() is null where the system gave no
// pages. Made and released on the message thread.
template <typename T>
class ZeroedObject
{
public:
    ZeroedObject() noexcept
    {
        memory = allocateZeroedPages (sizeof (T));
        if (memory != nullptr)
            object = new (memory) T;
    }
    ~ZeroedObject()
    {
        if (object != nullptr)
            object->~T();
        freeZeroedPages (memory, sizeof (T));
    }
    ZeroedObject (const ZeroedObject&) = delete;
    ZeroedObject& operator= (const ZeroedObject&) = delete;

    T* get() const noexcept { return object; }
    T& operator*() const noexcept { return *object; }
    T* operator->() const noexcept { return object; }

private:
    void* memory = nullptr;
    T* object = nullptr;
};

// A delay line of floats that starts all zero and costs memory only where it
// is written: it is a private anonymous mapping of its own, fresh pages the
// system commits on first write (calloc would clear a reused heap block and
// so commit all of it). Every voice owns DELAY and CHORUS lines it
// uses only while those effects run inside the voices, so the pool holds
// them cheaply. populate() commits the pages ahead of time (Linux:
// MADV_POPULATE_WRITE, which leaves the contents alone, so it is safe while
// the audio thread writes the line) so that the audio thread does not take
// the page faults itself.
//
// assign and populate: message thread. Everything else: audio thread, never
// allocates.
class ZeroedLine
{
public:
    // A line of n zeros (n 0 frees it). Throws std::bad_alloc like a vector.
    void assign (size_t n)
    {
        release();
        if (n == 0)
            return;
        storage = static_cast<float*> (allocateZeroedPages (n * sizeof (float)));
        if (storage == nullptr)
            throw std::bad_alloc();
        length = n;
    }

    ZeroedLine() = default;
    ~ZeroedLine() { release(); }
    ZeroedLine (ZeroedLine&& other) noexcept { *this = std::move (other); }
    ZeroedLine& operator= (ZeroedLine&& other) noexcept
    {
        if (this != &other)
        {
            release();
            std::swap (storage, other.storage);
            std::swap (length, other.length);
            std::swap (populated, other.populated);
        }
        return *this;
    }
    // Copies (message thread: voice records copied whole) allocate lines of
    // their own.
    ZeroedLine (const ZeroedLine& other) { *this = other; }
    ZeroedLine& operator= (const ZeroedLine& other)
    {
        if (this != &other)
        {
            assign (other.length);
            if (other.length > 0)
                std::memcpy (storage, other.storage, other.bytes());
        }
        return *this;
    }

    // Commits the line's pages once (later calls do nothing until the next
    // assign). False where the system cannot (the pages then come on first
    // write, as before).
    bool populate() noexcept
    {
        if (populated || length == 0)
            return populated;
        populated = populatePages (storage, bytes());
        return populated;
    }
    bool isPopulated() const noexcept { return populated; }

    float* data() noexcept { return storage; }
    const float* data() const noexcept { return storage; }
    size_t size() const noexcept { return length; }
    bool empty() const noexcept { return length == 0; }
    float& operator[] (size_t i) noexcept { return storage[i]; }
    float operator[] (size_t i) const noexcept { return storage[i]; }
    size_t bytes() const noexcept { return length * sizeof (float); }
    // Bytes the system has committed; for reports, not the audio thread.
    size_t residentBytes() const noexcept { return residentBytesOf (storage, bytes()); }

private:
    void release() noexcept
    {
        freeZeroedPages (storage, length * sizeof (float));
        storage = nullptr;
        length = 0;
        populated = false;
    }

    float* storage = nullptr;
    size_t length = 0;
    bool populated = false;
};
} // namespace fenkfx
