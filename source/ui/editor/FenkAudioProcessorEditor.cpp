/*
 * Fits the plug-in window to its content and scales that content to the window's width. Size
 * changes and content layout changes both end in applyScale, which derives the height, the
 * transforms and the scroll range from the current width and then stores the scale. That pass can
 * resize the editor and so re-enter itself; askedHeight and sizeNudge keep this bounded. Hosts may
 * impose another height, and the pass then lays out for the height it got. File drops are checked
 * here and carried out later on the message thread, through pointers that notice a deleted editor.
 */
#include "ui/editor/FenkAudioProcessorEditor.h"

#include "library/FenkDiagLog.h"
#include "library/FenkPresetImport.h"
#include "processor/FenkAudioProcessor.h"
#include "processor/FenkEditorHooks.h"
#include "ui/dialogs/FenkDialogs.h"
#include "ui/editor/FenkArtCache.h"
#include "ui/foundation/FenkBorderColour.h"
#include "ui/foundation/FenkEmbeddedFonts.h"
#include "ui/foundation/FenkPalette.h"

#include <cmath>

namespace
{
// The processor asks for the art and the fonts ahead of its first editor
// through this.
[[maybe_unused]] const bool artPrefetchInstalled = []
{
    // Runs during static initialisation and only registers the lambda; the decoding starts when
    // the hook is called. The bool exists so that there is a variable to initialise.
    fenkeditorhooks::installArtPrefetch ([] (const juce::var& storedUiScale) {
        fenkDecodeArtAhead (fenkeditorscale::storedScale (storedUiScale));
        fenkMakeFacesAhead();
    });
    return true;
}();
} // namespace

namespace fenkeditorscale
{
// The lower bound is applied last and so wins over the cap. Content of 1000 at width 1350 has s =
// 1.5 and wants 1500 px; a cap of 1200 reduces that to 1200, while a cap of 100 would give 138,
// from 92 x 1.5.
int fittedHeight (int contentH, int width, int capPx) noexcept
{
    const float s = juce::jmax (0.0001f, (float) width / designWidth);
    return juce::jmax ((int) std::round (92.0f * s), juce::jmin (capPx, (int) std::round ((float) contentH * s)));
}

// Works back from the height the window really has. Content of 1000 in a 1350 x 1200 window has
// scale 1.5, shows 800 design px and leaves 200 to scroll. The floor on the scale keeps the
// division defined at width 0.
Viewport viewportFor (int contentH, int width, int height) noexcept
{
    Viewport v;
    v.scale = juce::jmax (0.0001f, (float) width / designWidth);
    v.viewportH = (int) std::round ((float) height / v.scale);
    v.maxScrollY = juce::jmax (0, contentH - v.viewportH);
    return v;
}

int capForUserAreaHeight (const juce::Rectangle<int>* userArea) noexcept
{
    if (userArea == nullptr)
        return 100000;
    return (int) std::lround (0.95 * userArea->getHeight());
}

int capLessDecorations (int displayCapPx, int decorationsPx) noexcept
{
    // The uncapped value is passed through unchanged, so callers can still recognise it. Otherwise
    // a cap of 1026 with 37 px of decorations gives 989; a negative decoration height counts as
    // none.
    if (displayCapPx >= 100000)
        return displayCapPx;
    return juce::jmax (1, displayCapPx - juce::jmax (0, decorationsPx));
}

float scaleToStore (int width) noexcept
{
    return juce::jlimit (0.5f, 2.0f, (float) width / designWidth);
}

bool shouldAskForHeight (int currentH, int wantH, int lastAskedH) noexcept
{
    // The second comparison ends the exchange with a window that refuses: if 1200 was asked for
    // and the window stays at 1000, the next pass sees 1200 as already asked and leaves it.
    return currentH != wantH && wantH != lastAskedH;
}

float storedScale (const juce::var& value) noexcept
{
    if (value.isVoid() || value.isUndefined())
        return 1.0f;
    const double v = (double) value;
    // Has to come before the clamp, because NaN fails both of jlimit's comparisons and would pass
    // through it.
    if (! std::isfinite (v))
        return 1.0f;
    return (float) juce::jlimit (0.5, 2.0, v);
}
} // namespace fenkeditorscale

namespace
{
juce::String rectText (juce::Rectangle<int> r) { return r.toString(); }

const juce::Displays::Display* displayFor (juce::Rectangle<int> screenRect)
{
    auto& displays = juce::Desktop::getInstance().getDisplays();
    // With no displays the result is null, which fenkDisplayCapPx turns into the uncapped height.
    if (displays.displays.isEmpty())
        return nullptr;
    return displays.getDisplayForRect (screenRect);
}
} // namespace

int fenkDisplayCapPx (juce::Rectangle<int> screenRect, double peerScale)
{
    const auto* display = displayFor (screenRect);
    if (display == nullptr)
    {
        FenkDiagLog::logIfChanged ("CAP", "onScreen=" + rectText (screenRect)
                                              + " getDisplayForRect=NULL -> cap=100000 (UNCAPPED)");
        return fenkeditorscale::capForUserAreaHeight (nullptr);
    }
    const int cap = fenkeditorscale::capForUserAreaHeight (&display->userArea);
    FenkDiagLog::logIfChanged ("CAP", "onScreen=" + rectText (screenRect) + " display userArea=" + rectText (display->userArea)
                                          + " totalArea=" + rectText (display->totalArea) + " scale="
                                          + juce::String (display->scale) + " peerScale=" + juce::String (peerScale)
                                          + " -> cap=" + juce::String (cap));
    return cap;
}

//==============================================================================
FenkAudioProcessorEditor::FenkAudioProcessorEditor (FenkAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      content (p),
      topBar (content),
      resizer (this, &windowConstrainer)
{
    showMessage = [] (juce::Component* owner, const juce::String& title, const juce::String& message) {
        FenkDialogs::fenkShowMessage (owner, juce::MessageBoxIconType::NoIcon, title, message);
    };

    setOpaque (true);
    setWantsKeyboardFocus (true);

    addAndMakeVisible (content);
    addAndMakeVisible (topBar);
    content.moveHeaderControlsToTopBar (topBar);
    topBar.addMouseListener (&content.helpMouseListener, true);

    content.refreshContrastMode();
    content.applyBorderColorToWindows();

    // Added hidden. It becomes visible only through the callback below, which also raises it above
    // its siblings without taking the keyboard focus.
    addChildComponent (inputBlocker);
    content.onDialogShowingChanged = [this] (bool showing) {
        inputBlocker.setVisible (showing);
        if (showing)
            inputBlocker.toFront (false);
    };

    addAndMakeVisible (resizer);
    resizer.setAlwaysOnTop (true);

    // Must be in place before setSize below, as must the children: setSize calls resized(), which
    // runs the full applyScale at once.
    content.onLayoutChanged = [this] { applyScale(); };

    // The widths are 0.5 and 2.0 times the design width of 900. The heights are provisional, since
    // each full applyScale replaces both with the fitted height.
    windowConstrainer.setSizeLimits (450, 100, 1800, 6000);
    // The second argument turns off JUCE's own corner handle, because the editor has its own
    // resizer member.
    setResizable (true, false);
    setConstrainer (&windowConstrainer);

    // Read before setSize, because the layout pass that follows writes uiScale back into the same
    // state.
    const float scale = fenkeditorscale::storedScale (processor.parameters.state.getProperty ("uiScale"));
    setSize ((int) std::round (900.0f * scale), (int) std::round ((float) content.getHeight() * scale));

    // A single delayed pass: timerCallback stops the timer on its first call.
    startTimer (60);

    fenkWheelEventCounters.content = 0;
    fenkWheelEventCounters.knobs = 0;
    FenkDiagLog::wheelEventCount = 0;
    FenkDiagLog::write ("EDITOR OPEN (wheel counters reset)");

    addMouseListener (&wheelSpy, true);
}

FenkAudioProcessorEditor::~FenkAudioProcessorEditor()
{
    removeMouseListener (&wheelSpy);
    topBar.removeMouseListener (&content.helpMouseListener);
    stopTimer();
    inputBlocker.setVisible (false);
    setLookAndFeel (nullptr);
    // Members are destroyed in reverse order, so the input blocker and the top bar go before the
    // content. Clearing the callbacks keeps the content from reaching them, or this editor, during
    // that time.
    content.onLayoutChanged = nullptr;
    content.onDialogShowingChanged = nullptr;
    // The base class keeps a pointer to windowConstrainer and outlives that member, so the pointer
    // is dropped here.
    setConstrainer (nullptr);
}

//==============================================================================
void FenkAudioProcessorEditor::resized() { applyScale(); }

void FenkAudioProcessorEditor::FenkWindowConstrainer::checkBounds (juce::Rectangle<int>& bounds,
                                                                  const juce::Rectangle<int>& previous,
                                                                  const juce::Rectangle<int>& limits, bool stretchingTop,
                                                                  bool stretchingLeft, bool stretchingBottom,
                                                                  bool stretchingRight)
{
    // A flagged edge means a drag, and the full limits apply. Without one, the base check would
    // force the height to the fitted value, as its minimum and maximum are equal; here 2000 x 700
    // becomes 1800 x 700.
    if (stretchingTop || stretchingLeft || stretchingBottom || stretchingRight)
    {
        juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, stretchingTop, stretchingLeft,
                                                       stretchingBottom, stretchingRight);
        return;
    }
    bounds.setWidth (juce::jlimit (getMinimumWidth(), getMaximumWidth(), bounds.getWidth()));
}

int FenkAudioProcessorEditor::windowDecorationHeight() const
{
    auto* top = getTopLevelComponent();
    if (top == nullptr || ! top->isOnDesktop())
        return 0;
    int decorations = 0;
    // Two separate parts are added: the native frame, when the peer knows its size, and the border
    // a JUCE window keeps around its content, which includes a title bar JUCE draws itself. A
    // top-level component that is not on the desktop counts as 0.
    if (auto* peer = top->getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            decorations += frame->getTopAndBottom();
    if (auto* window = dynamic_cast<juce::ResizableWindow*> (top))
        decorations += window->getContentComponentBorder().getTopAndBottom();
    return decorations;
}

int FenkAudioProcessorEditor::heightCapPx()
{
    auto* peer = getPeer();
    // The peer's scale goes into the log line only; the cap is computed from the logical user
    // area.
    const double peerScale = peer != nullptr ? peer->getPlatformScaleFactor() : 1.0;
    const int displayCap = fenkDisplayCapPx (localAreaToGlobal (getLocalBounds()), peerScale);
    return fenkeditorscale::capLessDecorations (displayCap, windowDecorationHeight());
}

void FenkAudioProcessorEditor::applyScale()
{
    // During timerCallback's passing width the whole pass is skipped, so neither the layout nor
    // the stored scale sees that width.
    if (sizeNudge)
        return;
    const int contentH = juce::jmax (1, content.computeContentHeight());
    const int wantH = fenkeditorscale::fittedHeight (contentH, getWidth(), heightCapPx());

    // Equal minimum and maximum pin the height to the content, leaving the width as the one free
    // dimension. They are updated before the resize below so that the limits already match the
    // height being requested.
    windowConstrainer.setSizeLimits (450, wantH, 1800, wantH);
    // askedHeight is set before setBounds because setBounds re-enters this method through
    // resized(). The inner pass then finds the height already asked for and goes on to lay out
    // instead of asking again.
    if (fenkeditorscale::shouldAskForHeight (getHeight(), wantH, askedHeight))
    {
        // Asked once; a window that answers with another height keeps it.
        askedHeight = wantH;
        ++heightRequests;
        setBounds (getX(), getY(), getWidth(), wantH);   // resized() runs the pass again
        // If the height was granted, the inner pass has already done the layout and stored the
        // scale. Otherwise this pass continues with the height the window really has.
        if (getHeight() == wantH)
            return;
    }

    const auto v = fenkeditorscale::viewportFor (contentH, getWidth(), getHeight());
    const float s = (float) getWidth() / fenkeditorscale::designWidth;
    const auto transform = juce::AffineTransform::scale (s);
    content.setTransform (transform);
    // Bounds are in design px, before the transform. The content keeps its full height even when
    // the window is shorter; the difference becomes the scroll range.
    content.setBounds (0, 0, 900, contentH);
    topBar.setTransform (transform);
    topBar.setBounds (0, 0, 900, fenkeditorsections::topBarHeight);

    content.scrolling.maxScrollY = v.maxScrollY;
    // The hint is triggered once, the first time there is something to scroll, by marking the
    // current time as scroll activity.
    if (content.scrolling.maxScrollY > 0 && ! content.scrolling.scrollHintShown)
    {
        content.scrolling.scrollHintShown = true;
        content.scrolling.lastScrollActivityMs = juce::Time::getMillisecondCounter();
    }
    const int clamped = juce::jlimit (0, content.scrolling.maxScrollY, content.scrolling.scrollY);
    // The range can shrink when the window grows or a section closes: an offset of 200 with a new
    // maximum of 120 becomes 120. resized() is called directly because the content's own bounds
    // may not have changed, in which case JUCE would not call it.
    if (clamped != content.scrolling.scrollY)
    {
        content.scrolling.scrollY = clamped;
        content.resized();
    }

    logScaleDiagnostics (contentH, wantH, v.viewportH);

    // The resizer and the blocker carry no transform, so their bounds are in editor pixels and the
    // corner stays 18 px at each scale.
    resizer.setBounds (getWidth() - 18, getHeight() - 18, 18, 18);
    inputBlocker.setBounds (getLocalBounds());

    content.setShownScale (s);
    const float stored = fenkeditorscale::scaleToStore (getWidth());
    // The stored value is clamped to 0.5 .. 2.0, while the content and the dialogs use the
    // unclamped scale being drawn. The null undo manager keeps window resizing out of the undo
    // history.
    processor.parameters.state.setProperty ("uiScale", (double) stored, nullptr);
    processor.userSettings.setValue ("uiScale", (double) stored);
    fenkDialogScale = s;   // dialogs follow the scale drawn
}

void FenkAudioProcessorEditor::logScaleDiagnostics (int contentDesignH, int wantH, int viewportDesignH)
{
    auto& displays = juce::Desktop::getInstance().getDisplays();
    auto* peer = getPeer();
    const double peerScale = peer != nullptr ? peer->getPlatformScaleFactor() : 1.0;
    const auto screenRect = localAreaToGlobal (getLocalBounds());

    juce::String text;
    text << "applyScale | displays=" << displays.displays.size() << "\n";
    for (int i = 0; i < displays.displays.size(); ++i)
    {
        const auto& d = displays.displays.getReference (i);
        text << "    display[" << i << "] main=" << (d.isMain ? 1 : 0) << " total=" << rectText (d.totalArea)
             << " user=" << rectText (d.userArea) << " scale=" << d.scale << " dpi=" << d.dpi << "\n";
    }
    // The displayCapPx logged here is the display's cap before window decorations are taken off,
    // so wantH can be limited to less: a user area of 1080 logs 1026, but 37 px of decorations
    // limit the window to 989.
    text << "    growToFitHeight(onScreen=" << rectText (screenRect) << " natH=" << contentDesignH << ") -> wantH=" << wantH
         << " currentH=" << getHeight() << " displayCapPx=" << fenkDisplayCapPx (screenRect, peerScale) << "\n";
    if (const auto* d = displayFor (screenRect))
        text << "    capDisplay=user=" << rectText (d->userArea) << " scale=" << d->scale
             << " cap95=" << (int) std::lround (d->userArea.getHeight() * 0.95) << "\n";
    else
        text << "    capDisplay=NONE(cap=100000)\n";
    text << "    screenBounds=" << rectText (screenRect);
    if (peer != nullptr)
        text << " peerBounds=" << rectText (peer->getBounds()) << " peerScale=" << peerScale << "\n";
    else
        text << " peer=none\n";
    text << "    editorSize=" << getWidth() << "x" << getHeight() << " scale=" << ((float) getWidth() / 900.0f)
         << " contentDesignH=" << contentDesignH << " wantH=" << wantH << " viewportDesignH=" << viewportDesignH
         << " maxScrollY=" << content.scrolling.maxScrollY;
    // The block is written when anything but the scroll offset changed: a
    // scroll step would otherwise append it to the log file every frame.
    const auto ctxScale = juce::Component::getApproximateScaleFactorForComponent (this);
    const auto withoutScroll = text + " ctxScale=" + juce::String (ctxScale);
    if (withoutScroll == lastScaleText)
        return;
    // Kept without the scroll offset, to match the text the next pass compares. The offset is
    // added to the written block only afterwards.
    lastScaleText = withoutScroll;
    text << " scrollY=" << content.scrolling.scrollY << " ctxScale=" << ctxScale << "\n";
    FenkDiagLog::logIfChanged ("SCALE", text);
}

//==============================================================================
void FenkAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The content is opaque and covers the editor, but drawn scaled JUCE
    // paints this background under it as well: only the pixels it does not
    // wholly cover are filled (none at the editor's usual sizes).
    if (content.isVisible() && content.isOpaque())
    {
        // Rounds inwards, so pixels the content covers only partly stay in the fill. With a
        // content bottom at 750.5 the excluded area ends at 750 and row 750 still gets the
        // background.
        const auto covered = content.getBounds().toFloat().transformedBy (content.getTransform());
        const auto inner = juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (covered.getX()), (int) std::ceil (covered.getY()),
                                                                     (int) std::floor (covered.getRight()),
                                                                     (int) std::floor (covered.getBottom()));
        if (! inner.isEmpty())
            g.excludeClipRegion (inner);
    }
    if (! g.isClipEmpty())
        g.fillAll (juce::Colour (0xFF1E1E1E));
}

void FenkAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    // An index outside 0 .. 5 draws no ring. The ring is 2 px thick up to width 900 and grows with
    // the scale above it, to 3 px at 1350.
    const int index = getUiBorderColor (processor);
    if (index >= 0 && index <= 5)
        fenkPaintBorderRing (g, getLocalBounds(), index, juce::jmax (2.0f, 2.0f * (float) getWidth() / 900.0f));

    if (fileDragHover)
    {
        g.fillAll (fenkpalette::accentA.withAlpha ((juce::uint8) 0x12));
        g.setColour (fenkpalette::accentA.withAlpha ((juce::uint8) 0x99));
        g.drawRect (juce::Rectangle<int> (2, 2, juce::jmax (0, getWidth() - 4), juce::jmax (0, getHeight() - 4)), 2);
    }
}

bool FenkAudioProcessorEditor::keyPressed (const juce::KeyPress& key) { return content.keyPressed (key); }

void FenkAudioProcessorEditor::visibilityChanged()
{
    // isShowing() is false as well while the editor's window is minimised
    // (JUCE's peer tells when an event reaches it while the window is
    // iconic). Minimising takes the owned windows along and restoring brings
    // them back (their follow timers and the window manager do that), so
    // they are closed only when the editor itself, or a parent, is hidden,
    // or it has left the desktop.
    bool hidden = getPeer() == nullptr;
    for (const juce::Component* c = this; c != nullptr && ! hidden; c = c->getParentComponent())
        hidden = ! c->isVisible();
    if (hidden)
        content.hideOwnedWindows();
}

void FenkAudioProcessorEditor::parentSizeChanged()
{
    // Some hosts resize their window around the editor without resizing the
    // editor (JUCE's VST3 view while it is resizing its host window): the
    // editor looks at its parent once the host is done.
    if (parentCheckPending)
        return;
    // Stays set until adoptParentHeight runs, so a burst of parent resizes posts one message. The
    // safe pointer becomes null if the editor is deleted before that message arrives.
    parentCheckPending = true;
    juce::Component::SafePointer<FenkAudioProcessorEditor> self (this);
    juce::MessageManager::callAsync ([self] {
        if (self != nullptr)
            self->adoptParentHeight();
    });
}

void FenkAudioProcessorEditor::adoptParentHeight()
{
    // Cleared before the early returns, since a flag left set would block later checks for good.
    parentCheckPending = false;
    auto* parent = getParentComponent();
    if (parent == nullptr || ! getTransform().isIdentity() || getX() != 0 || getY() != 0)
        return;
    // Only a parent that is the editor's window area: as wide as the editor.
    if (parent->getWidth() != getWidth() || parent->getHeight() < 1 || parent->getHeight() == getHeight())
        return;
    // Leads to a layout pass through resized(). If the fitted height was asked for before, the
    // parent's height stands: content of 1000 in a 1350 x 1000 window shows 667 design px and
    // scrolls over 333.
    setSize (getWidth(), parent->getHeight());
}

void FenkAudioProcessorEditor::timerCallback()
{
    // Once the window exists: a size change makes hosts read the size again,
    // and a layout pass with the window in place follows; then the keyboard
    // focus comes here unless it is inside already. The passing width is not
    // laid out and not stored as the user's scale: it would write the state
    // twice (a host snapshot each time) and repaint the whole editor.
    stopTimer();
    const int w = getWidth();
    {
        // The flag resets at the end of this block, so the setSize after it, back to the original
        // width, does run a full layout pass.
        const juce::ScopedValueSetter<bool> passing (sizeNudge, true);
        setSize (w + 1, getHeight());
    }
    setSize (w, getHeight());
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || (focused != this && ! isParentOf (focused)))
        if (isShowing())
            grabKeyboardFocus();
}

//==============================================================================
// File drop

juce::String FenkAudioProcessorEditor::findDroppedAudioFile (const juce::StringArray& paths)
{
    // A folder, or a path whose attributes cannot be read, is skipped.
    for (const auto& path : paths)
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path)
            && FenkEditorContent::isSampleAudioFile (juce::File (path)))
            return path;
    return {};
}

bool FenkAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (content.isAnyDialogShowing())
        return false;
    return findDroppedAudioFile (files).isNotEmpty() || FenkPresetImport::isSinglePresetFile (files);
}

void FenkAudioProcessorEditor::fileDragEnter (const juce::StringArray& files, int, int)
{
    if (isInterestedInFileDrag (files))
    {
        fileDragHover = true;
        repaint();
    }
}

void FenkAudioProcessorEditor::fileDragExit (const juce::StringArray&)
{
    if (fileDragHover)
    {
        fileDragHover = false;
        repaint();
    }
}

void FenkAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    // Cleared ahead of the early returns, so the highlight goes away whether or not the drop is
    // accepted.
    fileDragHover = false;
    repaint();
    if (content.isAnyDialogShowing())
        return;

    juce::Component::SafePointer<FenkAudioProcessorEditor> self (this);
    const auto audio = findDroppedAudioFile (files);
    if (audio.isNotEmpty())
    {
        const juce::File file (audio);
        // The import runs after the drop callback has returned. By then the editor may be gone or
        // a dialog may have opened, so both are checked again.
        juce::MessageManager::callAsync ([self, file] {
            if (self == nullptr || self->content.isAnyDialogShowing())
                return;
            self->content.loadSampleFile (file);
        });
        return;
    }
    // Reached only when no audio file was found, so audio wins in a mixed drop. The path is tested
    // first because juce::File expects an absolute one.
    if (FenkPresetImport::isSinglePresetFile (files) && juce::File::isAbsolutePath (files[0]))
    {
        const juce::File file (files[0]);
        juce::MessageManager::callAsync ([self, file] {
            if (self == nullptr || self->content.isAnyDialogShowing())
                return;
            self->importDroppedPreset (file);
        });
    }
}

void FenkAudioProcessorEditor::importDroppedPreset (const juce::File& file)
{
    const auto result = FenkPresetImport::importPresetFile (content.presetsDir(), file);
    if (result.succeeded())
    {
        // The preset list and an existing browser are refreshed before loading, so the new entry
        // is already listed when it becomes the current preset.
        content.rescanPresets();
        if (content.presetBrowser != nullptr)   // presets: the browser lists the new file
            content.presetBrowser->content.reloadPresetLibrary();
        content.loadPresetEntry (result.entry, false, false);
        return;
    }
    // showMessage is a replaceable std::function and calling an empty one would throw. The content
    // stands in as owner when the editor is not showing.
    if (showMessage)
        showMessage (isShowing() ? static_cast<juce::Component*> (this) : static_cast<juce::Component*> (&content),
                     "IMPORT FAILED", result.message);
}
