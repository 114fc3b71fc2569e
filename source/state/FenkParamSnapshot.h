#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// Per-block snapshots of parameter records from tables of fields: each field
// names its parameter ID, how the value is stored and where in the record.
// The raw value pointers are resolved once (message thread), so the audio
// thread reads the parameters without any lookup.
namespace fenkparams
{
enum class FieldKind : uint8_t
{
    real,         // float field, the value itself
    integer,      // int32 field, the value truncated toward zero
    rounded,      // int32 field, the value rounded to the nearest integer (halves away from zero)
    boolean,      // bool field, value > 0.5
    integerPlus1  // int32 field, the truncated value + 1
};

template <size_t N>
struct ParamSources
{
    std::array<const std::atomic<float>*, N> raw {};

    // Lookup: const char* id -> const std::atomic<float>* (null when absent).
    template <typename Fields, typename Lookup>
    void bindFields (const Fields& fields, Lookup&& lookup)
    {
        for (size_t i = 0; i < N; ++i)
            raw[i] = lookup (fields[i].id);
    }
};

inline void storeField (void* field, FieldKind kind, float v) noexcept
{
    switch (kind)
    {
        case FieldKind::real:         *static_cast<float*> (field) = v; break;
        case FieldKind::integer:      *static_cast<int32_t*> (field) = (int32_t) v; break;
        case FieldKind::rounded:      *static_cast<int32_t*> (field) = (int32_t) (v < 0.0f ? v - 0.5f : v + 0.5f); break;
        case FieldKind::boolean:      *static_cast<bool*> (field) = v > 0.5f; break;
        case FieldKind::integerPlus1: *static_cast<int32_t*> (field) = (int32_t) v + 1; break;
    }
}

// A fresh record (its defaults), then every bound field in table order. curved
// maps a raw value pointer to the value seen through its response curve. An
// unbound parameter, or a value that is not finite, reads 0.
template <typename Record, typename Fields, size_t N, typename Curved>
Record snapshotFields (const Fields& fields, const ParamSources<N>& sources, Curved&& curved) noexcept
{
    Record out;
    for (size_t i = 0; i < N; ++i)
    {
        const auto* raw = sources.raw[i];
        float v = raw != nullptr ? curved (raw) : 0.0f;
        if (! (v == v) || v > 3.0e38f || v < -3.0e38f)
            v = 0.0f;
        storeField (reinterpret_cast<char*> (&out) + fields[i].offset, fields[i].kind, v);
    }
    return out;
}

// A record's last snapshot and the settings stamp it was taken under. The
// stamp counts every change of what a snapshot reads (the parameters' raw
// values and the response curves); the caller reads it before the snapshot
// reads anything, so a change that lands meanwhile moves the next block's
// stamp and that block takes a fresh one. While the stamp holds, a fresh
// snapshot would be this record bit for bit. Audio thread only.
template <typename Record>
class SnapshotMemo
{
public:
    // The record for this block: the last one while the stamp holds (and
    // reuse is allowed), else make() taken now.
    template <typename Make>
    const Record& get (uint64_t settingsStamp, bool reuse, Make&& make) noexcept
    {
        if (reuse && valid && settingsStamp == stamp)
        {
            ++reused;
            return record;
        }
        record = make();
        stamp = settingsStamp;
        valid = true;
        return record;
    }

    uint64_t reused = 0; // blocks that took the last record (tests, the bench)

private:
    Record record {};
    uint64_t stamp = 0;
    bool valid = false;
};
} // namespace fenkparams
