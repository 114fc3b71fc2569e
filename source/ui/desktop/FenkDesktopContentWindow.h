#pragma once

#include "ui/carapace/FenkWindowSkin.h"
#include "ui/desktop/FenkDesktopPanel.h"
#include "ui/desktop/FenkDesktopWindowGeometry.h"
#include "ui/desktop/FenkDesktopWindowParts.h"
#include "ui/foundation/FenkKnobs.h"

#include <functional>
#include <type_traits>
#include <utility>

class FenkAudioProcessor;
class FenkUserSettings;

namespace fenkdesktop
{
// How a tool window sizes itself: the standard window, a popout that fits its
// pane count (X/Y pads, macros), or the LISTEN panel's fixed shape.
enum class WindowKind
{
    standard,
    xyPopout,
    macroPopout,
    listen
};

// A content type names its kind with `static constexpr WindowKind
// desktopWindowKind`; without one it gets the standard window.
template <typename T, typename = void>
struct WindowKindOf
{
    static constexpr WindowKind value = WindowKind::standard;
};
template <typename T>
struct WindowKindOf<T, std::void_t<decltype (T::desktopWindowKind)>>
{
    static constexpr WindowKind value = T::desktopWindowKind;
};

// A content type with `void windowShownChanged (bool shown)` is told when its
// window is shown or hidden (to stop its own timers while hidden).
template <typename T, typename = void>
struct HasShownHook : std::false_type
{
};
template <typename T>
struct HasShownHook<T, std::void_t<decltype (std::declval<T&>().windowShownChanged (true))>> : std::true_type
{
};

// A content timer (a juce::Timer or a FenkFrameTimer) that runs only while
// its window is shown: stopped on hide, started again at `intervalMs` on show.
template <typename TimerType>
void runTimerWhileShown (TimerType& timer, bool shown, int intervalMs)
{
    if (! shown)
        timer.stopTimer();
    else if (! timer.isTimerRunning())
        timer.startTimer (intervalMs);
}
} // namespace fenkdesktop

// The floating desktop window of one editor tool, without its content: placed
// near the editor and following it, a 6 px resize border, Ctrl/Alt + wheel
// zoom, size, zoom and position remembered in the settings file under the
// window key, the instance's border ring, the window skin, MIDI-learn menus
// for its knobs and registration in the process-wide window list. A hidden
// window (closed and kept, or hidden with the editor) runs none of its
// timers: skin ticker, following (except to come back with the editor) and
// the content's (windowShownChanged). Message thread only. FenkDesktopContentWindow<T> adds the content.
class FenkDesktopWindowBase : public juce::Component,
                              public FenkDesktopPanel,
                              public FenkWindowKnobHost,
                              public fenkcarapace::WindowSkin
{
public:
    ~FenkDesktopWindowBase() override;

    // Called after the window has closed itself.
    std::function<void()> onClose;

    // Places, shows and starts following. The editor passes its parent (the
    // plug-in editor) as owner and that component's screen bounds as anchor;
    // without a parent, its own screen bounds and no owner.
    void openNear (FenkAudioProcessor* processor, const juce::Rectangle<int>& anchor, juce::Component* owner);
    // The same with the settings object given separately (null: none).
    void openWith (FenkAudioProcessor* processor, FenkUserSettings* settings, const juce::Rectangle<int>& anchor,
                   juce::Component* owner);

    void setZoom (double newZoom);
    double getZoom() const noexcept { return zoom; }
    void saveGeometry();
    // The content's close request: hides, unlinks, stores and tells onClose.
    void closeWindow();

    const juce::String& getWindowKey() const noexcept { return windowKey; }
    fenkdesktop::WindowKind getKind() const noexcept { return kind; }
    fenkdesktop::FitConstrainer& getConstrainer() noexcept { return constrainer; }
    FenkDesktopWindowResizeBorder& getResizeBorder() noexcept { return resizeBorder; }

    // Popouts: the display's user area under the window (its own bounds
    // without a display), the size for a width limit at zoom 1, and the refit
    // after a pane count change.
    juce::Rectangle<int> displayArea() const;
    juce::Point<int> fittedSize (int limit, juce::Rectangle<int> area) const;
    void refitToPanes();

    juce::Rectangle<int> getDragArea() const override { return { 0, 0, 1000000, 1000000 }; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    // The style flags of the window on the desktop. On X11 a temporary window
    // is override-redirect: the window manager would neither stack it over
    // its owner nor minimise it with it, so it is managed and undecorated.
    static int desktopStyleFlags() noexcept;

protected:
    FenkDesktopWindowBase (const juce::String& key, int defaultW, int defaultH, int minW, int minH,
                           fenkdesktop::WindowKind windowKind);

    virtual juce::Component& contentComponent() = 0;
    virtual int paneCount() const { return 0; }
    // Tells the content that the window was shown or hidden.
    virtual void contentShownChanged (bool) {}

    // Construction steps that need the content: the derived window calls it.
    void attachContent();
    // The parts of closing that still apply; safe to run twice.
    void shutDown();

private:
    juce::PropertiesFile* settingsFile() const;
    juce::Rectangle<int> areaUnder (juce::Rectangle<int> r, juce::Rectangle<int> fallback) const;
    void storeZoom();

    FenkAudioProcessor* processor = nullptr;
    FenkUserSettings* settings = nullptr;
    const juce::String windowKey;
    const int defaultWidth, defaultHeight, minWidth, minHeight;
    const fenkdesktop::WindowKind kind;
    double zoom = 1.0;
    fenkdesktop::FitConstrainer constrainer;
    int restoredFitWidth = fenkdesktop::noFitLimit;
    bool useRestoredFitWidth = false;
    FenkDesktopWindowResizeBorder resizeBorder { this, &constrainer };

    JUCE_DECLARE_NON_COPYABLE (FenkDesktopWindowBase)
};

// The floating window of one tool T, which it owns by value. T keeps the
// window content contract: the std::function members onWindowDragStart,
// onWindowDrag, onWindowDragEnd (const juce::MouseEvent&), windowDragCursor
// (juce::Point<int> -> juce::MouseCursor) and onRequestClose (). A popout
// content also has `panes` (its size is read) and onPaneCountChanged.
template <typename T>
class FenkDesktopContentWindow : public FenkDesktopWindowBase
{
public:
    FenkDesktopContentWindow (const juce::String& key, int defaultW, int defaultH, int minW, int minH)
        : FenkDesktopWindowBase (key, defaultW, defaultH, minW, minH, fenkdesktop::WindowKindOf<T>::value)
    {
        content.onWindowDragStart = [this] (const juce::MouseEvent& e) { handleMouseDown (e); };
        content.onWindowDrag = [this] (const juce::MouseEvent& e) { handleMouseDrag (e); };
        content.onWindowDragEnd = [this] (const juce::MouseEvent&) {
            handleMouseUp();
            saveGeometry();
        };
        content.windowDragCursor = [this] (juce::Point<int> p) { return getCursorFor (p); };
        content.onRequestClose = [this] { closeWindow(); };
        if constexpr (isPopout)
            content.onPaneCountChanged = [this] { refitToPanes(); };
        attachContent();
    }

    ~FenkDesktopContentWindow() override { shutDown(); }

    T content;

protected:
    juce::Component& contentComponent() override { return content; }
    void contentShownChanged (bool shown) override
    {
        if constexpr (fenkdesktop::HasShownHook<T>::value)
            content.windowShownChanged (shown);
    }
    int paneCount() const override
    {
        if constexpr (isPopout)
            return (int) content.panes.size();
        else
            return 0;
    }

private:
    static constexpr bool isPopout = fenkdesktop::WindowKindOf<T>::value == fenkdesktop::WindowKind::xyPopout
                                     || fenkdesktop::WindowKindOf<T>::value == fenkdesktop::WindowKind::macroPopout;
};
