#pragma once

#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"

namespace fenktest
{
// Sets a parameter to a value in its own range, notifying the host as an edit
// would.
inline void setPlain (FenkAudioProcessor& p, const char* id, float value)
{
    auto* param = p.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}
} // namespace fenktest
