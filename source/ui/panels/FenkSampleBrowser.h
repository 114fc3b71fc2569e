#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/foundation/FenkFrameTimer.h"
#include "ui/panels/FenkPanelWindowHooks.h"

#include <functional>
#include <memory>
#include <vector>

// The file picker the editor opens to choose an audio file for sample
// resynthesis (mode 0, "LOAD SAMPLE") or a wavetable WAV for import (mode 1,
// "IMPORT WAVETABLE"): a JUCE file browser, a preview strip (the sample's
// waveform, or the wavetable's frames stacked), PLAY / LOAD / CANCEL, AUTO
// PREVIEW and in mode 1 FULL WAVEFORM / RESYNTHESIZE.
//
// It loads, plays and stores nothing itself: everything reaches the editor
// through the std::function members, which the editor replaces on every
// open to match the mode. Message thread only; the thumbnail reads its file
// on JUCE's thumbnail thread after the header check every outside file gets.
class FenkSampleBrowser : public juce::Component,
                          public juce::FileBrowserListener,
                          public juce::ChangeListener,
                          public FenkFrameTimer,
                          public FenkPanelWindowHooks
{
public:
    static constexpr int timerMs = 66;
    static constexpr int importChoiceRadioGroup = 7238753;

    FenkSampleBrowser();
    ~FenkSampleBrowser() override;

    // Editor callbacks (empty ones are skipped).
    std::function<void (const juce::File&)> onPreviewFile;
    std::function<void()> onPlayPreview;
    std::function<void()> onStopPreview;
    std::function<bool()> isPreviewPlaying;
    std::function<void (const juce::File&)> onLoadFile;
    std::function<bool()> getAutoPreview;
    std::function<void (bool)> setAutoPreview;
    std::function<bool()> getFullWaveform;
    std::function<void (bool)> setFullWaveform;
    std::function<int (const juce::File&, std::vector<std::vector<float>>&)> readWavetableFrames;

    // Shows the browser for mode 0 (sample) or 1 (wavetable), rooted at folder
    // when it exists (a file's parent for a file).
    void openInMode (const juce::String& folder, int mode);
    // Stops the timer and the audition, hides, then lets the window close
    // (onRequestClose).
    void close();
    void updatePlayButton();
    void setFrosted (bool on);

    // The selection as the list reports it; also what a test uses to pick.
    void selectFile (const juce::File& file);
    bool hasSelectedFile() const;
    const juce::String& getSelectedPath() const noexcept { return selectedPath; }
    int getMode() const noexcept { return mode; }
    const juce::String& getTitle() const noexcept { return title; }
    juce::FileBrowserComponent* getFileBrowser() const noexcept { return fileBrowser.get(); }
    const juce::WildcardFileFilter& getAudioFilter() const noexcept { return audioFilter; }
    const juce::WildcardFileFilter& getWavetableFilter() const noexcept { return wavetableFilter; }
    juce::TextButton& getPlayButton() noexcept { return playButton; }
    juce::TextButton& getLoadButton() noexcept { return loadButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    juce::ToggleButton& getAutoPreviewToggle() noexcept { return autoPreviewToggle; }
    juce::ToggleButton& getFullWaveformToggle() noexcept { return fullWaveformToggle; }
    juce::ToggleButton& getResynthesizeToggle() noexcept { return resynthesizeToggle; }
    juce::Rectangle<int> getPreviewArea() const noexcept { return previewArea; }
    juce::Rectangle<int> getHeaderArea() const noexcept { return headerArea; }
    const std::vector<std::vector<float>>& getWavetableFrames() const noexcept { return wavetableFrames; }
    // The thumbnail got a reader for the selected sample (a plausible header).
    bool thumbnailHasSource() const noexcept { return thumbnailSourceSet; }
    double thumbnailLengthSeconds() const { return thumbnail.getTotalLength(); }

    // Frames drawn for n frames, back to front (every s-th, at most about 40).
    static std::vector<int> framesToDraw (int n);
    static juce::String frameCountText (int n);
    static juce::String lengthText (double seconds);
    // The preview strip's text when there is nothing to draw.
    juce::String previewPlaceholder() const;

    // FileBrowserListener
    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File& file) override;
    void browserRootChanged (const juce::File&) override {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void rebuildFileBrowser (int forMode);
    void styleFileBrowser();
    void clearPreview();
    void setThumbnailFile (const juce::File& file);
    void playClicked();
    void loadSelected();
    void paintSamplePreview (juce::Graphics& g, juce::Rectangle<int> area) const;
    void paintWavetablePreview (juce::Graphics& g, juce::Rectangle<int> area) const;

    bool skinned = false;
    float panelAlpha = 1.0f;
    bool frosted = false;
    juce::WildcardFileFilter audioFilter { "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3", "*", "Audio files" };
    juce::WildcardFileFilter wavetableFilter { "*.wav", "*", "Wavetable WAV" };
    std::unique_ptr<juce::FileBrowserComponent> fileBrowser;
    bool listRefreshed = false;
    int builtMode = -1;
    int mode = 0;
    juce::AudioFormatManager formatManager;
    juce::AudioThumbnailCache thumbnailCache { 4 };
    mutable juce::AudioThumbnail thumbnail { 512, formatManager, thumbnailCache };
    bool thumbnailSourceSet = false;
    std::vector<std::vector<float>> wavetableFrames;
    juce::TextButton playButton { "PLAY" }, loadButton { "LOAD" }, cancelButton { "CANCEL" };
    juce::ToggleButton autoPreviewToggle { "AUTO PREVIEW" }, fullWaveformToggle { "FULL WAVEFORM" },
        resynthesizeToggle { "RESYNTHESIZE" };
    juce::String title { "LOAD SAMPLE" };
    juce::String selectedPath;
    juce::Rectangle<int> panelArea, headerArea, previewArea;

    JUCE_DECLARE_NON_COPYABLE (FenkSampleBrowser)
};
