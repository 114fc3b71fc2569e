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

    // The content's requests are set on `content` itself (it tests each
    // before calling it). CLOSE and Escape end in onClosed.
    std::function<void()> onClosed;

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
    void contentShownChanged (bool shown) override { content.windowShownChanged (shown); }

private:
    void wireContent();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkPresetBrowser)
};
