#pragma once

#include "ui/editor/FenkEditorContent.h"
#include "ui/editor/FenkTopBar.h"
#include "ui/foundation/FenkDiagWheelSpy.h"
#include "ui/foundation/FenkKnobs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class FenkAudioProcessor;

// The window's size rules, apart from any window so they can be checked
// alone. The content and the top bar are laid out 900 design px wide and
// drawn through a uniform scale of width / 900; the height follows the
// content, capped by the display.
namespace fenkeditorscale
{
constexpr float designWidth = 900.0f;

// The window height for a content of contentH design px at a window width,
// under a cap in px: max (roundf (92 s), min (cap, roundf (contentH s))),
// with s = max (0.0001, width / 900).
int fittedHeight (int contentH, int width, int capPx) noexcept;

// The design height the window shows and the scroll range it leaves.
struct Viewport
{
    float scale = 1.0f;
    int viewportH = 0;
    int maxScrollY = 0;
};
Viewport viewportFor (int contentH, int width, int height) noexcept;

// The cap of a window on a display: 95 % of the user area's height; without
// a display 100000 (uncapped).
int capForUserAreaHeight (const juce::Rectangle<int>* userArea) noexcept;

// The editor's own cap under a display cap: less the height its window's
// decorations (native frame, title bar) take, never below 1; an uncapped
// display stays uncapped.
int capLessDecorations (int displayCapPx, int decorationsPx) noexcept;

// The scale stored for a window width: width / 900 within 0.5 .. 2.0 (a
// window manager may force a window wider than the editor allows).
float scaleToStore (int width) noexcept;

// Whether a layout pass asks its window for the fitted height again: only
// when the height differs and that height was not asked for already. A
// window that answers with another height keeps it; the next change of the
// fitted height (a new width, a section opened or closed) asks again.
bool shouldAskForHeight (int currentH, int wantH, int lastAskedH) noexcept;

// A stored "uiScale": 0.5 .. 2.0, 1.0 when missing or not finite.
float storedScale (const juce::var& value) noexcept;
} // namespace fenkeditorscale

// The height cap in px for a window at screenRect (logical coordinates);
// logs the "CAP" line when it changed.
int fenkDisplayCapPx (juce::Rectangle<int> screenRect, double peerScale);

// The plug-in window: a thin shell around the editor content. It scales the
// content and the top bar from 900 design px to its width, fits its height
// to the content within the display, keeps the scroll offset in range,
// dims and blocks input while a dialog window of the content is open, and
// takes dropped audio files (sample import) and preset files (preset
// import). Message thread only.
class FenkAudioProcessorEditor : public juce::AudioProcessorEditor,
                                 public juce::FileDragAndDropTarget,
                                 private juce::Timer
{
public:
    explicit FenkAudioProcessorEditor (FenkAudioProcessor&);
    ~FenkAudioProcessorEditor() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // The layout pass: scale, fitted height, content and top-bar transforms,
    // scroll range, stored "uiScale". The layout is for the size the editor
    // has, whether or not its window granted the height it asked for.
    void applyScale();

    // The height cap of this editor on its display: the display's cap less
    // the decorations of the window it is in, where JUCE knows them.
    int heightCapPx();

    // The height the layout passes asked their window for (-1 before the
    // first) and how many times they asked.
    int getAskedHeight() const noexcept { return askedHeight; }
    int getHeightRequests() const noexcept { return heightRequests; }
    // Whether the one-shot pass that follows the window's opening (see
    // timerCallback) has run.
    bool hasRunOpeningPass() const noexcept { return ! isTimerRunning(); }

    // The first path naming an existing audio file (wav, aif, aiff, flac,
    // ogg, mp3, any case), skipping empty paths, folders and paths that
    // cannot be read; empty when none.
    static juce::String findDroppedAudioFile (const juce::StringArray& paths);

    // Shows a one-button message owned by `owner` (the alert of the UI
    // foundation); replaceable so that tests can watch it.
    std::function<void (juce::Component* owner, const juce::String& title, const juce::String& message)> showMessage;

    FenkEditorContent& getContent() noexcept { return content; }
    FenkTopBar& getTopBar() noexcept { return topBar; }
    bool isFileDragHovering() const noexcept { return fileDragHover; }
    juce::Component& getInputBlocker() noexcept { return inputBlocker; }
    juce::Component& getResizer() noexcept { return resizer; }

private:
    // Its limits hold the fitted height, which hosts read when they check a
    // size. A drag of the corner or of a window edge keeps to them; a window
    // that fits the editor into the area it was given (no edge dragged)
    // keeps its height, and only the width is limited.
    class FenkWindowConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                          const juce::Rectangle<int>& limits, bool stretchingTop, bool stretchingLeft,
                          bool stretchingBottom, bool stretchingRight) override;
    };

    void parentSizeChanged() override;
    void adoptParentHeight();
    int windowDecorationHeight() const;
    void timerCallback() override;
    void importDroppedPreset (const juce::File& file);
    void logScaleDiagnostics (int contentDesignH, int wantH, int viewportDesignH);

    FenkAudioProcessor& processor;
    bool fileDragHover = false;
    FenkEditorContent content;
    FenkTopBar topBar;
    FenkInputBlocker inputBlocker;
    FenkDiagLog::WheelSpy wheelSpy;
    FenkWindowConstrainer windowConstrainer;
    juce::ResizableCornerComponent resizer;
    juce::String lastScaleText;   // the last SCALE block without its scroll offset
    int askedHeight = -1;
    int heightRequests = 0;
    bool parentCheckPending = false;
    bool sizeNudge = false;   // inside timerCallback's passing size change

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkAudioProcessorEditor)
};
