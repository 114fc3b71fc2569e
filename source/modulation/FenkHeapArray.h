#pragma once

#include <array>
#include <cstddef>
#include <memory>

// A fixed-size array that keeps its elements on the heap, allocated once at
// construction: for pools too large to sit inside an object that callers may
// place on the stack. Indexing and iteration are those of std::array; it
// never grows, so the audio thread may read it freely.
template <typename T, std::size_t N>
class FenkHeapArray
{
public:
    FenkHeapArray() : items (std::make_unique<std::array<T, N>>()) {}

    T& operator[] (std::size_t i) noexcept { return (*items)[i]; }
    const T& operator[] (std::size_t i) const noexcept { return (*items)[i]; }
    static constexpr std::size_t size() noexcept { return N; }

    T* begin() noexcept { return items->data(); }
    T* end() noexcept { return items->data() + N; }
    const T* begin() const noexcept { return items->data(); }
    const T* end() const noexcept { return items->data() + N; }

private:
    std::unique_ptr<std::array<T, N>> items;
};
