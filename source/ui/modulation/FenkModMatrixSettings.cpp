// The setting chips under the MOD MATRIX source nodes and their menus
// (ANCHOR, TRIGGER, ENV TIME, SYNC MULT range and switch).
#include "ui/modulation/FenkModMatrix.h"

#include "processor/FenkAudioProcessor.h"

std::pair<int, int> FenkModMatrix::chipAt (juce::Point<float> g) const
{
    if (! layerSettings)
        return { -1, -1 };
    for (int n = 0; n < (int) sourceNodes.size(); ++n)
    {
        if (! isNodeShown (n))
            continue;
        for (const auto& chip : layoutNodeChips (n))
            if (chip.area().contains (g))
                return { n, (int) chip.kind };
    }
    return { -1, -1 };
}

void FenkModMatrix::showSettingMenu (int, int, juce::Rectangle<int>) {}

bool FenkModMatrix::buildNodeSettingsSubmenus (int, juce::PopupMenu&) const
{
    return false;
}

void FenkModMatrix::applySettingMenuResult (int, int) {}
