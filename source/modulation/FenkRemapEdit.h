#pragma once

#include "modulation/FenkRemapTime.h"

namespace fenkremaptime
{
// What a remap editor hands its owner for one routing: the VALUE curve (empty
// when it is the identity or there is none) and the TIME settings, already in
// their normal form (normaliseCfg). Message thread.
struct Edit
{
    juce::String valueText;
    Cfg cfg;

    bool operator== (const Edit& o) const { return valueText == o.valueText && cfg == o.cfg; }
    bool operator!= (const Edit& o) const { return ! (*this == o); }
};
} // namespace fenkremaptime
