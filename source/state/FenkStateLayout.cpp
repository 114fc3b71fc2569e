/*
 * Membership is an exact string comparison against each entry of uiStateKeys, and the child tree
 * names come back as a newly built array per call.
 */
#include "state/FenkStateLayout.h"

#include "library/FenkUserSettings.h"

bool isUiStateKey (const juce::String& propertyName)
{
    for (const auto* key : uiStateKeys)
        if (propertyName == key)
            return true;
    return false;
}

juce::StringArray stateChildTreeNames()
{
    return { "modRoutings", "modRemaps", "modMsegs", "modXyPads", "modEnvShapes", "listenInput", "postEq",
             "FenkLiteralTable", "FenkDrawnCycles", "modMatrixLayout", "playPattern", "playSlots", "paramCurves" };
}
