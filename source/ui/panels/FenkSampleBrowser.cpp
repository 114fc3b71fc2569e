/*
 * Lets the user pick an audio file, previews it and hands the choice to callbacks. openInMode
 * builds or reuses the JUCE browser, resets the selection and starts the timer; after that, list
 * changes arrive in selectionChanged, which fills either the thumbnail or the wavetable frames.
 * selectedPath is the state that the buttons, the Return key and loading share, and it is tested
 * against the disk at each use. The timer keeps the buttons in step with playback and re-reads the
 * folder when the window regains focus. Loading closes the browser first and then passes the file
 * on.
 */
#include "ui/panels/FenkSampleBrowser.h"

#include "analysis/FenkAudioHeaderCheck.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"

#include <algorithm>

namespace
{
const juce::Identifier arrowProperty ("fkArrow");
const juce::Identifier frostProperty ("fkFrost");

// Walks the whole tree below root, calling fn on a match before going into its children. fn must
// not add or remove components, since the child lists are being iterated. It is passed down
// without forwarding because it is called many times.
template <typename T, typename Fn>
void forEachChildOfType (juce::Component& root, Fn&& fn)
{
    for (auto* child : root.getChildren())
    {
        if (auto* t = dynamic_cast<T*> (child))
            fn (*t);
        forEachChildOfType<T> (*child, fn);
    }
}
} // namespace

FenkSampleBrowser::FenkSampleBrowser() : FenkFrameTimer (static_cast<juce::Component&> (*this))
{
    setWantsKeyboardFocus (true);
    formatManager.registerBasicFormats();
    thumbnail.addChangeListener (this);

    playButton.onClick = [this] { playClicked(); };
    loadButton.onClick = [this] { loadSelected(); };
    cancelButton.onClick = [this] { close(); };
    autoPreviewToggle.onClick = [this] {
        if (setAutoPreview)
            setAutoPreview (autoPreviewToggle.getToggleState());
    };
    // The shared group id makes the two choices exclusive. Their handlers test the toggle state so
    // that a button which has just been switched off reports nothing.
    fullWaveformToggle.setRadioGroupId (importChoiceRadioGroup, juce::dontSendNotification);
    resynthesizeToggle.setRadioGroupId (importChoiceRadioGroup, juce::dontSendNotification);
    fullWaveformToggle.onClick = [this] {
        if (fullWaveformToggle.getToggleState() && setFullWaveform)
            setFullWaveform (true);
    };
    resynthesizeToggle.onClick = [this] {
        if (resynthesizeToggle.getToggleState() && setFullWaveform)
            setFullWaveform (false);
    };
    for (auto* b : { &playButton, &loadButton, &cancelButton })
        addAndMakeVisible (b);
    addAndMakeVisible (autoPreviewToggle);
    // The two import choices start hidden; openInMode shows them for mode 1.
    addChildComponent (fullWaveformToggle);
    addChildComponent (resynthesizeToggle);
    updatePlayButton();
}

FenkSampleBrowser::~FenkSampleBrowser()
{
    stopTimer();
    thumbnail.removeChangeListener (this);
    if (fileBrowser != nullptr)
        fileBrowser->removeListener (this);
}

//==============================================================================

void FenkSampleBrowser::rebuildFileBrowser (int forMode)
{
    // Detach the old browser before the assignment below destroys it, so that neither the listener
    // list nor the child list refers to it.
    if (fileBrowser != nullptr)
    {
        fileBrowser->removeListener (this);
        removeChildComponent (fileBrowser.get());
    }
    const int browserFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    // The browser keeps a pointer to its filter, which is why changing mode needs a new browser.
    // Both filters are declared before fileBrowser in the class and so outlive it.
    fileBrowser = std::make_unique<juce::FileBrowserComponent> (browserFlags, juce::File(),
                                                                forMode == 1 ? &wavetableFilter : &audioFilter, nullptr);
    fileBrowser->addListener (this);
    styleFileBrowser();
    addAndMakeVisible (*fileBrowser);
    builtMode = forMode;
}

void FenkSampleBrowser::styleFileBrowser()
{
    if (fileBrowser == nullptr)
        return;
    auto& b = *fileBrowser;
    const juce::Colour clear (0x00000000);
    b.setColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId, fenkpalette::field);
    b.setColour (juce::FileBrowserComponent::currentPathBoxTextColourId, fenkpalette::dimText);
    b.setColour (juce::FileBrowserComponent::currentPathBoxArrowColourId, fenkpalette::dimText);
    b.setColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId, frosted ? clear : fenkpalette::field);
    b.setColour (juce::FileBrowserComponent::filenameBoxTextColourId, fenkpalette::text);
    // The list reads its colours from itself, not from the browser.
    forEachChildOfType<juce::ListBox> (b, [this, clear] (juce::ListBox& list) {
        list.setColour (juce::DirectoryContentsDisplayComponent::highlightColourId,
                        fenkpalette::accentA.withAlpha ((juce::uint8) 0x4C));
        list.setColour (juce::DirectoryContentsDisplayComponent::textColourId, fenkpalette::dimText);
        list.setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, fenkpalette::text);
        list.setColour (juce::ListBox::backgroundColourId, frosted ? clear : fenkpalette::field);
        list.repaint();
    });
    forEachChildOfType<juce::ComboBox> (b, [] (juce::ComboBox& c) {
        c.getProperties().set (arrowProperty, true);
        c.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    });
    forEachChildOfType<juce::TextEditor> (b, [this] (juce::TextEditor& e) {
        if (frosted)
            e.getProperties().set (frostProperty, true);
        else
            e.getProperties().remove (frostProperty);
    });
    // The browser passes its path box and file name box colours on to those children when its look
    // and feel changes, so the colours set above need this call to show.
    b.sendLookAndFeelChange();
}

void FenkSampleBrowser::setFrosted (bool on)
{
    if (on == frosted)
        return;
    frosted = on;
    styleFileBrowser();
    repaint();
}

void FenkSampleBrowser::openInMode (const juce::String& folder, int m)
{
    m = m == 1 ? 1 : 0;
    // A browser built for the same mode is kept, and with it the folder the user last visited,
    // unless the folder argument replaces it below.
    if (fileBrowser == nullptr || builtMode != m)
        rebuildFileBrowser (m);
    mode = m;
    title = m == 1 ? "IMPORT WAVETABLE" : "LOAD SAMPLE";

    // juce::File expects an absolute path, so other text is filtered out first. An empty, relative
    // or missing folder leaves the root as it was.
    if (folder.isNotEmpty() && juce::File::isAbsolutePath (folder))
    {
        const juce::File f (folder);
        if (f.isDirectory())
            fileBrowser->setRoot (f);
        else if (f.exists())
            fileBrowser->setRoot (f.getParentDirectory());
    }
    fileBrowser->refresh();
    // Marks the list as fresh so that the first focused timer tick does not scan the folder a
    // second time.
    listRefreshed = true;

    if (getAutoPreview)
        autoPreviewToggle.setToggleState (getAutoPreview(), juce::dontSendNotification);
    fullWaveformToggle.setVisible (m == 1);
    resynthesizeToggle.setVisible (m == 1);
    const bool full = getFullWaveform ? getFullWaveform() : true;
    // No notification is sent, as the handlers would write the value just read straight back to
    // the editor. Without a getter, full waveform is the default.
    fullWaveformToggle.setToggleState (full, juce::dontSendNotification);
    resynthesizeToggle.setToggleState (! full, juce::dontSendNotification);

    // selectionChanged ignores an unchanged path, so the old one is forgotten here to let the same
    // file be chosen again after reopening.
    selectedPath = {};
    clearPreview();

    setVisible (true);
    toFront (false);
    startTimer (timerMs);
    updatePlayButton();
    // The layout depends on the mode, and a new browser has no bounds yet. JUCE calls resized when
    // the size changes, which reopening need not cause, so it is called directly.
    resized();
    repaint();
}

void FenkSampleBrowser::close()
{
    stopTimer();
    if (onStopPreview)
        onStopPreview();
    requestClose (*this);
}

bool FenkSampleBrowser::hasSelectedFile() const
{
    return selectedPath.isNotEmpty() && juce::File (selectedPath).existsAsFile();
}

void FenkSampleBrowser::updatePlayButton()
{
    const bool playing = isPreviewPlaying && isPreviewPlaying();
    const juce::String text = playing ? "STOP" : "PLAY";
    if (playButton.getButtonText() != text)
        playButton.setButtonText (text);
    // PLAY stays enabled during playback even without a selected file, because it is then the STOP
    // button.
    playButton.setEnabled (playing || hasSelectedFile());
    loadButton.setEnabled (hasSelectedFile());
}

//==============================================================================
// Selection and preview

void FenkSampleBrowser::selectFile (const juce::File& file)
{
    if (fileBrowser == nullptr)
        return;
    // The root moves first because the name set below is taken relative to it.
    if (file.getParentDirectory() != fileBrowser->getRoot())
        fileBrowser->setRoot (file.getParentDirectory());
    // The file name box reports its change asynchronously; the selection is
    // taken now (the later report then finds nothing new).
    fileBrowser->setFileName (file.getFileName());
    selectionChanged();
}

void FenkSampleBrowser::clearPreview()
{
    thumbnail.clear();
    thumbnailSourceSet = false;
    wavetableFrames.clear();
}

void FenkSampleBrowser::setThumbnailFile (const juce::File& file)
{
    thumbnail.clear();
    thumbnailSourceSet = false;
    // The thumbnail thread must never see a header that hangs JUCE's readers
    // or makes them read far past the file: such files stay "reading...".
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));
    if (reader == nullptr || ! fenkaudiocheck::plausibleHeader (*reader))
        return;
    const auto frames = fenkaudiocheck::framesTheStreamHolds (*reader);
    if (frames <= 0)
        return;
    // Ownership passes along here: the subsection reader deletes the reader it wraps, and the
    // thumbnail deletes whatever it is given. If the header claims 96000 frames but 48000 are
    // there, the thumbnail sees a source of 48000.
    juce::AudioFormatReader* source = reader.release();
    if (frames < source->lengthInSamples)
        source = new juce::AudioSubsectionReader (source, 0, frames, true);
    thumbnail.setReader (source, file.hashCode64());
    thumbnailSourceSet = true;
}

void FenkSampleBrowser::selectionChanged()
{
    if (fileBrowser == nullptr)
        return;
    const juce::File chosen = fileBrowser->getSelectedFile (0);
    const juce::String path = chosen == juce::File() ? juce::String() : chosen.getFullPathName();
    // Repeated reports of the same file stop here; otherwise each would reload the preview and
    // restart the audition.
    if (path == selectedPath)
        return;
    selectedPath = path;
    if (! hasSelectedFile())
    {
        clearPreview();
    }
    else
    {
        if (mode == 1)
        {
            thumbnail.clear();
            thumbnailSourceSet = false;
            wavetableFrames.clear();
            if (readWavetableFrames)
                readWavetableFrames (chosen, wavetableFrames);
        }
        else
        {
            wavetableFrames.clear();
            setThumbnailFile (chosen);
        }
        if (autoPreviewToggle.getToggleState())
        {
            // The file is handed over before playback is requested, in the same order as in
            // playClicked.
            if (onPreviewFile)
                onPreviewFile (chosen);
            if (onPlayPreview)
                onPlayPreview();
        }
    }
    updatePlayButton();
    repaint();
}

void FenkSampleBrowser::fileDoubleClicked (const juce::File& file)
{
    if (file.isDirectory())
        return;
    // Sets the path directly, skipping the preview that selectionChanged would build, since the
    // browser is about to close.
    selectedPath = file.getFullPathName();
    loadSelected();
}

void FenkSampleBrowser::playClicked()
{
    if (isPreviewPlaying && isPreviewPlaying())
    {
        if (onStopPreview)
            onStopPreview();
    }
    else if (hasSelectedFile())
    {
        if (onPreviewFile)
            onPreviewFile (juce::File (selectedPath));
        if (onPlayPreview)
            onPlayPreview();
    }
    updatePlayButton();
}

void FenkSampleBrowser::loadSelected()
{
    if (! hasSelectedFile())
        return;
    // The file is copied before close runs callbacks, so later changes to selectedPath cannot
    // affect it. Closing first also stops the audition before the load begins.
    const juce::File file (selectedPath);
    close();
    if (onLoadFile)
        onLoadFile (file);
}

void FenkSampleBrowser::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The thumbnail reports progress while its thread reads the file, so the waveform fills in
    // step by step.
    repaint();
}

void FenkSampleBrowser::timerCallback()
{
    updatePlayButton();
    if (fileBrowser == nullptr)
        return;
    auto* peer = getPeer();
    if (peer != nullptr && peer->isFocused())
    {
        // Refreshes once per return of focus, not on each tick: losing focus clears the flag and
        // the next focused tick sets it again. Files added from another program then appear.
        if (! listRefreshed)
            fileBrowser->refresh();
        listRefreshed = true;
    }
    else
    {
        listRefreshed = false;
    }
}

//==============================================================================
// Keys and mouse

bool FenkSampleBrowser::keyPressed (const juce::KeyPress& key)
{
    if (isPlainEscape (key))
    {
        close();
        return true;
    }
    const auto mods = key.getModifiers();
    // Return with Shift, Ctrl or Alt, or without an existing file, is left unhandled for other
    // components.
    if (key.getKeyCode() == juce::KeyPress::returnKey && ! mods.isShiftDown() && ! mods.isCtrlDown()
        && ! mods.isAltDown() && hasSelectedFile())
    {
        loadSelected();
        return true;
    }
    return false;
}

void FenkSampleBrowser::mouseDown (const juce::MouseEvent& e)
{
    if (headerArea.contains (e.getPosition()))
        startWindowDrag (e);
}

void FenkSampleBrowser::mouseDrag (const juce::MouseEvent& e)
{
    continueWindowDrag (e);
}

void FenkSampleBrowser::mouseUp (const juce::MouseEvent& e)
{
    endWindowDrag (e);
}

juce::MouseCursor FenkSampleBrowser::getMouseCursor()
{
    return cursorFor (*this, headerArea.contains (getMouseXYRelative()));
}

//==============================================================================
// Layout

void FenkSampleBrowser::resized()
{
    const int W = getWidth(), H = getHeight();
    const auto atLeast0 = [] (int v) { return std::max (v, 0); };
    panelArea = { 0, 0, W, H };
    const int header = atLeast0 (std::min (24, H - 28));
    headerArea = { 14, 14, atLeast0 (W - 28), header };
    const int gap = 8;
    const int y0 = 14 + header + gap;
    const int remaining = atLeast0 (H - 28 - header - gap);
    const int rowH = std::min (34, remaining);
    // c is the height left above the button row. In a panel of 800 by 500, y0 is 46, remaining is
    // 440 and c is 406, so the row starts at 452 and ends 14 pixels above the bottom edge.
    int c = remaining - rowH;
    const int rowY = y0 + c;

    const int autoW = atLeast0 (std::min (150, W - 28));
    autoPreviewToggle.setBounds (14, rowY, autoW, rowH);
    const int cancelX = W - 14 - 90, loadX = cancelX - 98, playX = loadX - 98;
    cancelButton.setBounds (cancelX, rowY, 90, rowH);
    loadButton.setBounds (loadX, rowY, 90, rowH);
    playButton.setBounds (playX, rowY, 90, rowH);
    if (mode == 1)
    {
        int x = 14 + autoW + 8;
        // The two toggles share the space between AUTO PREVIEW and PLAY and shrink to zero width
        // rather than overlap PLAY.
        const int fullW = atLeast0 (std::min (130, playX - 8 - x));
        fullWaveformToggle.setBounds (x, rowY, fullW, rowH);
        x += fullW + 6;
        resynthesizeToggle.setBounds (x, rowY, atLeast0 (std::min (130, playX - 8 - x)), rowH);
    }

    c = atLeast0 (c - 10);
    // The preview appears when it can be at least 48 pixels high while the file list keeps 160.
    // With c at 250 it gets 80, leaving 160 after the 10 pixel gap; below 218 it is dropped and
    // the list takes all the height.
    if (c - 170 >= 48)
    {
        const int p = std::min (mode == 1 ? 180 : 120, c - 170);
        previewArea = { 14, y0 + c - p, atLeast0 (W - 28), p };
        c = atLeast0 (c - p - 10);
    }
    else
    {
        previewArea = {};
    }
    if (fileBrowser != nullptr)
        fileBrowser->setBounds (14, y0, atLeast0 (W - 28), c);
}
