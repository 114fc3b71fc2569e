#pragma once

#include "ui/browser/FenkPresetBrowserContent.h"
#include "ui/desktop/FenkDesktopContentWindow.h"

#include <functional>
#include <map>

class FenkAudioProcessor;

// The preset browser's floating window: borderless and skinned, resizable,
// following the editor, dragged by its top 44 px, zoomed 60..200 % by "-"
// and "+" or Ctrl/Alt + wheel, with its size, offset from the editor and
// zoom stored under "presetBrowser". It relays the content's requests to the
// editor through the callbacks below and takes the editor's state through
// the setters. Created hidden by the editor on first use and kept until the
// editor goes; closing only hides it. Message thread only.
class FenkPresetBrowser : public FenkDesktopWindowBase
{
public:
    static constexpr const char* windowKey = "presetBrowser";
    static constexpr int minimumWidth = 810, minimumHeight = 506;

    FenkPresetBrowser();
    ~FenkPresetBrowser() override;

    // Relayed content requests (each tested before it is called).
    std::function<void (const PresetEntry&, bool audition)> onLoadPreset;
    std::function<void (const PresetEntry&)> onEditPresetInfo;
    std::function<void (const PresetEntry&)> onDeletePreset;
    std::function<void (const PresetEntry&)> onReanalyzePreset;
    std::function<void()> onClosed;
    std::function<void()> onFavoritesChanged;
    std::function<void (const juce::File& from, const juce::File& to)> onPresetFileMoved;
    std::function<void (const std::map<juce::String, float>&)> onApplyMutation;
    std::function<void (const std::map<juce::String, float>&)> onAuditionMutation;
    std::function<void()> onStopMutationAudition;
    std::function<void (const std::map<juce::String, float>&)> onApplyMutationAndSaveAs;
    std::function<FenkPresetMeta()> getLoadedPresetMeta;
    std::function<void()> onInitPatch;
    std::function<void()> onRevertPreset;
    std::function<void()> onCopyToOtherSlot;
    std::function<void (bool slotA)> onSelectSlot;
    std::function<void (int mask)> onLockMaskChanged;
    std::function<void (const fenksections::SectionPresetEntry&)> onApplySection;
    std::function<void (const fenksections::SectionPresetEntry&)> onAppendSection;
    std::function<void (const fenksections::SectionPresetEntry&)> onEditSectionInfo;
    std::function<void (const fenksections::SectionPresetEntry&)> onDeleteSection;
    std::function<void()> onSaveSectionFromCurrent;
    std::function<void (const fenksections::SectionPresetEntry&)> onAuditionSection;
    std::function<void()> onEndSectionAudition;
    std::function<void()> onViewChanged;

    // Not owned; null until the editor sets it (then no settings are used).
    FenkAudioProcessor* processor = nullptr;

    // Shows the window for the editor whose screen rectangle is `reference`:
    // the library first, then the stored zoom, size and offset (a window
    // the size of the editor's width by 700 px, centred on it, the first
    // time), then following `owner`. Keyboard focus goes to the list.
    void showFor (juce::Rectangle<int> reference, const juce::File& presetsRoot, const juce::String& currentPresetPath,
                  juce::Component* owner);

    // CLOSE and Escape: stops the preview clip, stores the geometry, hides
    // the window and tells onClosed.
    void close();

    void setLockToggles (int mask);
    void setSectionAudition (bool active, const juce::String& path);

    juce::Rectangle<int> getDragArea() const override { return { 0, 0, 1000000, 44 }; }
    void resized() override;

    FenkPresetBrowserContent content;

protected:
    juce::Component& contentComponent() override { return content; }

private:
    void relayContentCallbacks();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkPresetBrowser)
};
