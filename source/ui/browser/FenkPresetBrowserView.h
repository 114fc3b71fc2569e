#pragma once

#include <juce_core/juce_core.h>

namespace fenkbrowser
{
// The browser's two lists; MAP is a way of showing PRESETS.
enum View : int
{
    presetsView = 0,
    sectionsView = 1
};

// The settings that bring the browser back as the user left it.
inline constexpr const char* viewSettingKey = "presetBrowserView";
inline constexpr const char* autoPreviewSettingKey = "presetAutoPreview";
inline constexpr const char* loopPreviewSettingKey = "presetLoopPreview";
inline constexpr const char* mapFieldSettingKey = "presetMapField";
inline constexpr const char* mapAxesSettingKey = "presetMapAxes";

struct ViewChoice
{
    int view = presetsView;
    bool map = false;
};

// "SECTIONS" and "MAP" exactly; anything else (an older "PRESETS", an empty
// or unknown text) is the PRESETS list.
ViewChoice viewFromSetting (const juce::String& stored);
// "PRESETS", "SECTIONS" or "MAP": what is stored and what the title shows.
juce::String viewSettingText (ViewChoice choice);

// A preset type as the browser shows it (the TYPE filter list, the list's
// TYPE cells, MAP's legend, the SET TYPE menu): in capitals. The value stored
// in a preset stays as it was saved; only what is shown changes.
inline juce::String shownType (const juce::String& type) { return type.toUpperCase(); }

// The map's colour field (0..3) and axis mode (0..1), clamped.
int clampMapFieldMode (int stored) noexcept;
int clampMapAxesMode (int stored) noexcept;
} // namespace fenkbrowser
