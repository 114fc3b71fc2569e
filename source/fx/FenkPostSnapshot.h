#pragma once

// The POST parameter snapshot: the 21 parameter IDs that fill PostParams, with
// raw value pointers resolved once (message thread) so that the audio thread
// reads them at block start without lookups.

#include "fx/FenkPostParams.h"
#include <array>
#include <atomic>
#include <cstddef>

namespace fenkpost
{
struct PostParamField
{
    enum class Kind : unsigned char
    {
        real,    // float field, the value itself
        rounded, // int field, the value rounded to the nearest integer
        boolean  // bool field, value > 0.5
    };
    const char* id;
    Kind kind;
    size_t offset; // of the field inside PostParams
};

constexpr int numPostParamIds = 21;
const std::array<PostParamField, numPostParamIds>& postParamFields() noexcept;

struct PostParamSources
{
    std::array<const std::atomic<float>*, numPostParamIds> raw {};

    template <typename Lookup> // Lookup: const char* id -> const std::atomic<float>* (or null)
    void bind (Lookup&& lookup)
    {
        const auto& fields = postParamFields();
        for (size_t i = 0; i < fields.size(); ++i)
            raw[i] = lookup (fields[i].id);
    }
};

// A fresh record: the defaults, then every field from its parameter. curved
// maps a raw value pointer to the value seen through its response curve (a
// function returning *raw when there are no curves). An unbound parameter, or
// a value that is not finite, reads 0.
template <typename Curved> // Curved: const std::atomic<float>* -> float
PostParams snapshotPostParams (const PostParamSources& sources, Curved&& curved) noexcept
{
    PostParams out;
    const auto& fields = postParamFields();
    for (size_t i = 0; i < fields.size(); ++i)
    {
        const auto* raw = sources.raw[i];
        float v = raw != nullptr ? curved (raw) : 0.0f;
        if (! (v == v) || v > 3.0e38f || v < -3.0e38f)
            v = 0.0f;
        char* base = reinterpret_cast<char*> (&out) + fields[i].offset;
        switch (fields[i].kind)
        {
            case PostParamField::Kind::real: *reinterpret_cast<float*> (base) = v; break;
            case PostParamField::Kind::rounded: *reinterpret_cast<int*> (base) = (int) (v < 0.0f ? v - 0.5f : v + 0.5f); break;
            case PostParamField::Kind::boolean: *reinterpret_cast<bool*> (base) = v > 0.5f; break;
        }
    }
    return out;
}
} // namespace fenkpost
