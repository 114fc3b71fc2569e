#pragma once

// The POST parameter snapshot: the 21 parameter IDs that fill PostParams, with
// raw value pointers resolved once (message thread) so that the audio thread
// reads them at block start without lookups.

#include "fx/FenkPostParams.h"
#include "state/FenkParamSnapshot.h"
#include <array>
#include <atomic>
#include <cstddef>

namespace fenkpost
{
struct PostParamField
{
    using Kind = fenkparams::FieldKind;
    const char* id;
    Kind kind;
    size_t offset; // of the field inside PostParams
};

constexpr int numPostParamIds = 21;
const std::array<PostParamField, numPostParamIds>& postParamFields() noexcept;

struct PostParamSources : fenkparams::ParamSources<numPostParamIds>
{
    template <typename Lookup> // Lookup: const char* id -> const std::atomic<float>* (or null)
    void bind (Lookup&& lookup) { bindFields (postParamFields(), lookup); }
};

// A fresh record: the defaults, then every field from its parameter, through
// the response curves. An unbound parameter, or a value that is not finite,
// reads 0.
template <typename Curved>
PostParams snapshotPostParams (const PostParamSources& sources, Curved&& curved) noexcept
{
    return fenkparams::snapshotFields<PostParams> (postParamFields(), sources, curved);
}
} // namespace fenkpost
