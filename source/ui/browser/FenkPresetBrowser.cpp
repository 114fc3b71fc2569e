/*
 * Joins the browser content to its floating window. The constructor attaches the content and
 * points its callbacks at the window's dragging, zooming and closing. showFor loads the library,
 * stores a first size in the user settings if there is none, then opens the window and gives the
 * list the focus. close ends the mutation audition and the preview clip before it hides the
 * window.
 */
#include "ui/browser/FenkPresetBrowser.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkPalette.h"

FenkPresetBrowser::FenkPresetBrowser()
    : FenkDesktopWindowBase (windowKey, 900, 700, minimumWidth, minimumHeight, fenkdesktop::WindowKind::standard)
{
    attachContent();
    // Under the skin the lists let the backdrop show through.
    onSkinActiveChanged = [this] (bool active)
    {
        for (auto* table : { &content.presetTable, &content.sectionTable })
            table->setColour (juce::ListBox::backgroundColourId,
                              active ? juce::Colours::transparentBlack : fenkpalette::field);
    };
    wireContent();
    onClose = [this]
    {
        if (onClosed != nullptr)
            onClosed();
    };
}

FenkPresetBrowser::~FenkPresetBrowser()
{
    // Called here and not left to the base destructor, which runs after the member content has
    // already been destroyed.
    shutDown();
}

void FenkPresetBrowser::wireContent()
{
    auto& c = content;
    c.onBackgroundMouseDown = [this] (const juce::MouseEvent& e) { handleMouseDown (e); };
    c.onBackgroundMouseDrag = [this] (const juce::MouseEvent& e) { handleMouseDrag (e); };
    c.onBackgroundMouseUp = [this] (const juce::MouseEvent&)
    {
        handleMouseUp();
        saveGeometry();
    };
    c.getBackgroundCursor = [this] (juce::Point<int> p) { return getCursorFor (p); };
    c.onCloseRequested = [this] { close(); };
    c.onZoomStep = [this] (int step) { setZoom (getZoom() + 0.1 * step); };

    // Without the editor's metadata the loaded preset reads as unnamed.
    c.getLoadedPresetMeta = [] { return FenkPresetMeta(); };
}

void FenkPresetBrowser::showFor (juce::Rectangle<int> reference, const juce::File& presetsRoot,
                                 const juce::String& currentPresetPath, juce::Component* owner)
{
    content.showLibrary (presetsRoot, currentPresetPath);

    // The first opening is as wide as the editor (900 px without one) and
    // 700 px high; the base window then keeps it on the display.
    if (processor != nullptr)
    {
        auto& s = processor->userSettings;
        // Either figure missing counts as a first opening: a stored width of 1200 without a height
        // has both rewritten. This must come before openNear, which opens the window.
        if (s.getInt (juce::String (windowKey) + "W", 0) < 1 || s.getInt (juce::String (windowKey) + "H", 0) < 1)
        {
            s.setValue (juce::String (windowKey) + "W", reference.getWidth() >= 1 ? reference.getWidth() : 900);
            s.setValue (juce::String (windowKey) + "H", 700);
        }
    }
    openNear (processor, reference, owner);
    content.dialogParent = owner;
    // Comes after openNear, as JUCE gives the keyboard focus only to a component that is showing.
    content.currentTable().grabKeyboardFocus();
}

void FenkPresetBrowser::close()
{
    content.closeMutateOverlay();   // a mutation audition ends with the window
    content.tooltipWindow.hideTip();
    if (processor != nullptr)
        processor->stopPreviewSequence();
    closeWindow();
}

void FenkPresetBrowser::setLockToggles (int mask)
{
    content.setLockToggles (mask);
}

void FenkPresetBrowser::setSectionAudition (bool active, const juce::String& path)
{
    content.sectionAuditionActive = active;
    content.auditionedSectionPath = path;
    if (content.view == fenkbrowser::sectionsView)
        content.refreshSectionInfo();
}

void FenkPresetBrowser::resized()
{
    FenkDesktopWindowBase::resized();
    // Rounded, because 1.15 * 100 falls just below 115 in binary and would show as 114% if cut
    // off.
    content.zoomLabel.setText (juce::String (juce::roundToInt (getZoom() * 100.0)) + "%", juce::dontSendNotification);
}
