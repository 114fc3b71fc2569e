#pragma once

#include "ui/dialogs/FenkDialogs.h"
#include "unit/ui/FenkRealWindowSupport.h"

#include <vector>

// The program's open alerts as a test looks for them: by title, and all
// dismissed at once (result 0, as Escape gives).
namespace fenkuitest
{
inline FenkDialogs::Alert* findAlert (const juce::String& title)
{
    for (auto* a : FenkDialogs::openAlerts())
        if (a->getName() == title)
            return a;
    return nullptr;
}

inline int countAlerts (const juce::String& title)
{
    int n = 0;
    for (auto* a : FenkDialogs::openAlerts())
        n += a->getName() == title ? 1 : 0;
    return n;
}

inline void dismissAlerts()
{
    for (auto* a : std::vector<FenkDialogs::Alert*> (FenkDialogs::openAlerts()))
        a->exitModalState (0);
    pumpFor (30);
}
} // namespace fenkuitest
