/*
 * Holds the table that ties each POST parameter ID to a member of PostParams by its byte offset.
 * Binding and snapshots both go through this one table, so the record can be filled by a generic
 * loop.
 */
#include "fx/FenkPostSnapshot.h"

namespace fenkpost
{
const std::array<PostParamField, numPostParamIds>& postParamFields() noexcept
{
    using K = PostParamField::Kind;
    // Each kind must suit the type of the member at its offset: real for float, rounded for the
    // int limStyle, boolean for bool. A new parameter needs a PostParams member, a row here and a
    // higher numPostParamIds; raising the count without a row would leave a last entry with a null
    // ID.
    static const std::array<PostParamField, numPostParamIds> fields { {
        { "postComp_depth", K::real, offsetof (PostParams, compDepth) },
        { "postComp_time", K::real, offsetof (PostParams, compTime) },
        { "postComp_in", K::real, offsetof (PostParams, compIn) },
        { "postComp_out", K::real, offsetof (PostParams, compOut) },
        { "postComp_low", K::real, offsetof (PostParams, compLow) },
        { "postComp_mid", K::real, offsetof (PostParams, compMid) },
        { "postComp_high", K::real, offsetof (PostParams, compHigh) },
        { "postComp_mix", K::real, offsetof (PostParams, compMix) },
        { "postComp_xlo", K::real, offsetof (PostParams, compXlo) },
        { "postComp_xhi", K::real, offsetof (PostParams, compXhi) },
        { "postEq_out", K::real, offsetof (PostParams, eqOut) },
        { "postImg_width", K::real, offsetof (PostParams, imgWidth) },
        { "postImg_space", K::real, offsetof (PostParams, imgSpace) },
        { "postImg_bassmono", K::real, offsetof (PostParams, imgBassMono) },
        { "postLim_drive", K::real, offsetof (PostParams, limDrive) },
        { "postLim_ceiling", K::real, offsetof (PostParams, limCeiling) },
        { "postLim_release", K::real, offsetof (PostParams, limRelease) },
        { "postLim_link", K::real, offsetof (PostParams, limLink) },
        { "postLim_style", K::rounded, offsetof (PostParams, limStyle) },
        { "postLim_auto", K::boolean, offsetof (PostParams, limAuto) },
        { "postLim_tp", K::boolean, offsetof (PostParams, limTruePeak) },
    } };
    return fields;
}
} // namespace fenkpost
