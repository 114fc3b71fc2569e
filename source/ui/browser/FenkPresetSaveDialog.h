#pragma once

#include "ui/browser/FenkPresetSaveDialogContent.h"
#include "ui/carapace/FenkWindowSkin.h"
#include "ui/desktop/FenkDesktopPanel.h"
#include "ui/desktop/FenkDesktopWindowParts.h"

#include <functional>

class FenkAudioProcessor;

// The floating window of the preset save form, next to the editor. Sized to
// the form (560 x (fields height + 90) at zoom 1), the form scaled by the
// zoom that the user sets by resizing (aspect kept, stored at the end of a
// drag under "presetSaveDialogZoom"), dragged by the form's title band,
// following the editor. The editor builds it once, hands the form's result
// to its save and closes it after a save. Message thread only.
class FenkPresetSaveDialog : public juce::Component, public FenkDesktopPanel, public fenkcarapace::WindowSkin
{
public:
    FenkPresetSaveDialog();
    ~FenkPresetSaveDialog() override;

    std::function<void (FenkPresetMeta, juce::String pack, bool embed)> onSave;
    std::function<void()> onClosed;

    void setProcessor (FenkAudioProcessor* p);
    FenkAudioProcessor* getProcessor() const noexcept { return processor; }

    void showForPreset (bool isUpdate, const FenkPresetMeta& meta, const juce::String& updateTargetPath,
                        const juce::StringArray& packNames, const FenkTagStats& tagStats, juce::Rectangle<int> anchor,
                        juce::Component* ownerComponent);
    void showForSection (bool isUpdate, const FenkPresetMeta& meta, const juce::String& updateTargetPath,
                         const juce::String& familyName, const FenkTagStats& tagStats, juce::Rectangle<int> anchor,
                         juce::Component* ownerComponent);
    void closeDialog();
    // After "+ ADD" changed the form's height: same zoom, width and corner.
    void fitToContentHeight();
    // The zoom to open at: the stored one, or the preset browser's, 0.6..2.0.
    double loadZoom() const;
    double getZoom() const noexcept { return zoom; }
    bool isShowingDialog() const { return isOnDesktop() && isVisible(); }

    // Only the form's title band drags the window.
    juce::Rectangle<int> getDragArea() const override { return { 0, 0, 1000000, FenkPresetSaveDialogContent::titleBand }; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    static constexpr const char* zoomKey = "presetSaveDialogZoom";
    static constexpr const char* browserZoomKey = "presetBrowserZoom";
    static constexpr double minZoom = 0.6, maxZoom = 2.0;

    FenkPresetSaveDialogContent content;
    juce::ComponentBoundsConstrainer limits;
    FenkDesktopWindowResizeBorder resizeBorder { this, &limits };

private:
    void open (juce::Rectangle<int> anchor, juce::Component* ownerComponent);
    // Size limits and the aspect for a logical height h0 inside `area`.
    void applyLimits (juce::Rectangle<int> area, int h0);
    int logicalHeight() const { return content.fieldsHeight + FenkPresetSaveDialogContent::titleBand
                                       + FenkPresetSaveDialogContent::buttonBand; }

    FenkAudioProcessor* processor = nullptr;
    double zoom = 1.0;
    int baseWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkPresetSaveDialog)
};
