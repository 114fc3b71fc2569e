#pragma once

#include <atomic>

// A value the message thread writes and the audio thread reads without a
// lock, where each reader only needs to see the old or the new value of this
// one field (settings that are not parameters). Every access is a relaxed
// atomic load or store, so such fields are free of data races without costing
// the audio thread more than a plain load on the platforms we build for.
//
// Unlike std::atomic it copies (field by field, each copy a load and a store),
// so structs of settings stay values: the slot operations copy them whole.
template <typename T>
class FenkRelaxed
{
public:
    static_assert (std::atomic<T>::is_always_lock_free, "a relaxed setting must be lock-free");

    constexpr FenkRelaxed() noexcept : value (T {}) {}
    constexpr FenkRelaxed (T v) noexcept : value (v) {}
    FenkRelaxed (const FenkRelaxed& other) noexcept : value (other.load()) {}
    FenkRelaxed& operator= (const FenkRelaxed& other) noexcept
    {
        store (other.load());
        return *this;
    }
    FenkRelaxed& operator= (T v) noexcept
    {
        store (v);
        return *this;
    }

    operator T() const noexcept { return load(); }
    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (T v) noexcept { value.store (v, std::memory_order_relaxed); }

private:
    std::atomic<T> value;
};
