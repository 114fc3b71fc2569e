/*
 * Converts between the one text kept in the settings and a view with its map flag, and clamps the
 * map's stored modes.
 */
#include "ui/browser/FenkPresetBrowserView.h"

namespace fenkbrowser
{
ViewChoice viewFromSetting (const juce::String& stored)
{
    ViewChoice choice;
    choice.view = stored == "SECTIONS" ? sectionsView : presetsView;
    choice.map = stored == "MAP";
    return choice;
}

juce::String viewSettingText (ViewChoice choice)
{
    // SECTIONS wins over the map flag, which is therefore lost on a round trip.
    if (choice.view == sectionsView)
        return "SECTIONS";
    return choice.map ? "MAP" : "PRESETS";
}

int clampMapFieldMode (int stored) noexcept
{
    return juce::jlimit (0, 3, stored);
}

int clampMapAxesMode (int stored) noexcept
{
    return juce::jlimit (0, 1, stored);
}
} // namespace fenkbrowser
