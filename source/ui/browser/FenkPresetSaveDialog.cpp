// The preset save dialog's window: opening next to the editor at the stored
// zoom, the size rules, the zoom that follows a resize, closing.
#include "ui/browser/FenkPresetSaveDialog.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/desktop/FenkDesktopContentWindow.h"
#include "ui/desktop/FenkDesktopOwner.h"
#include "ui/foundation/FenkBorderColour.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkUiRegistries.h"

#include <cmath>

namespace
{
// Runs the save form as a desktop window whose width decides the zoom. A show call reads the
// stored zoom, fills the form and then calls open(), in that order, because the form's content
// sets the logical height that open() sizes the window by. Later size changes pass through
// resized(), which works the zoom out from the width and scales the form with it. The form reports
// drags, saves, height changes and cancelling through callbacks set in the constructor.
int roundedProduct (double a, double b)
{
    return (int) std::lround (a * b);
}
} // namespace

FenkPresetSaveDialog::FenkPresetSaveDialog()
    : FenkDesktopPanel (static_cast<juce::Component&> (*this)),
      fenkcarapace::WindowSkin (static_cast<juce::Component&> (*this), "presetSaveDialog")
{
    setOpaque (true);
    addAndMakeVisible (content);
    // The skin base has a member of the same name, so both sides are qualified.
    WindowSkin::content = &this->content;

    content.onBackgroundMouseDown = [this] (const juce::MouseEvent& e) { handleMouseDown (e); };
    content.onBackgroundMouseDrag = [this] (const juce::MouseEvent& e) { handleMouseDrag (e); };
    content.onBackgroundMouseUp = [this] (const juce::MouseEvent&) { handleMouseUp(); };
    content.getBackgroundCursor = [this] (juce::Point<int> p) { return getCursorFor (p); };
    content.onCancel = [this] { closeDialog(); };
    content.onLayoutChanged = [this] { fitToContentHeight(); };
    content.onSave = [this] (FenkPresetMeta meta, juce::String pack, bool embed)
    {
        if (onSave)
            onSave (std::move (meta), std::move (pack), embed);
    };

    resizeBorder.setBorderThickness (juce::BorderSize<int> (6));
    // Opening on a small screen can also lower the zoom through resized(). Storing it here, after
    // a drag, keeps that reduced value out of the settings.
    resizeBorder.onResizeEnd = [this]
    {
        if (processor != nullptr)
            processor->userSettings.setValue (zoomKey, zoom);
    };
    addAndMakeVisible (resizeBorder);
}

FenkPresetSaveDialog::~FenkPresetSaveDialog()
{
    // The dialog may be destroyed while still open, so its timer and its place in the window list
    // are given up here too.
    stopTimer();
    fenkdesktop::unregisterWindow (this);
}

void FenkPresetSaveDialog::setProcessor (FenkAudioProcessor* p)
{
    processor = p;
    content.processor = p;
}

double FenkPresetSaveDialog::loadZoom() const
{
    if (processor == nullptr)
        return 1.0;
    const auto& settings = processor->userSettings;
    // Without a zoom of its own the dialog starts at the browser's. The result is clamped, so a
    // stored 2.6 opens at 2.0.
    const double fallback = settings.getDouble (browserZoomKey, 1.0);
    return juce::jlimit (minZoom, maxZoom, settings.getDouble (zoomKey, fallback));
}

void FenkPresetSaveDialog::showForPreset (bool isUpdate, const FenkPresetMeta& meta, const juce::String& target,
                                          const juce::StringArray& packNames, const FenkTagStats& tagStats,
                                          juce::Rectangle<int> anchor, juce::Component* ownerComponent)
{
    zoom = loadZoom();
    content.loadForPreset (isUpdate, meta, target, packNames, tagStats);
    open (anchor, ownerComponent);
}

void FenkPresetSaveDialog::showForSection (bool isUpdate, const FenkPresetMeta& meta, const juce::String& target,
                                           const juce::String& familyName, const FenkTagStats& tagStats,
                                           juce::Rectangle<int> anchor, juce::Component* ownerComponent)
{
    zoom = loadZoom();
    content.loadForSection (isUpdate, meta, target, familyName, tagStats);
    open (anchor, ownerComponent);
}

void FenkPresetSaveDialog::applyLimits (juce::Rectangle<int> area, int h0)
{
    // The limits follow the zoom range: 336 and 1120 are 0.6 and 2 times the form width of 560. A
    // logical height of 500 gives 300 to 1000, or less on a low screen, and the maximum is kept
    // from falling below the minimum.
    const int minHeight = roundedProduct (0.6, h0);
    limits.setSizeLimits (336, minHeight, juce::jmax (336, juce::jmin (area.getWidth(), 1120)),
                          juce::jmax (minHeight, juce::jmin (2 * h0, area.getHeight())));
    limits.setFixedAspectRatio ((double) FenkPresetSaveDialogContent::formWidth / (double) juce::jmax (1, h0 < 2 ? 1 : h0));
}

void FenkPresetSaveDialog::open (juce::Rectangle<int> anchor, juce::Component* ownerComponent)
{
    const int h0 = logicalHeight();
    const auto area = fenkdesktop::userAreaFor (anchor).value_or (juce::Rectangle<int> (0, 0, 560, h0));
    // Height and width are cut separately. A logical height of 800 at zoom 1.5 wants 1200; in an
    // area 1000 high it gets 1000 while the width stays 840, so the zoom holds and the fields
    // scroll.
    const int h = juce::jmin (roundedProduct (h0, zoom), area.getHeight());
    const int w = juce::jmin (roundedProduct (FenkPresetSaveDialogContent::formWidth, zoom), area.getWidth());

    if (! isOnDesktop())
        addToDesktop (FenkDesktopWindowBase::desktopStyleFlags());
    fenkdesktop::attachToOwner (*this, ownerComponent);
    fenkdesktop::registerWindow (this);
    content.owner = ownerComponent;
    // Must be set before the bounds, because resized() divides by it and leaves the zoom alone
    // while it is 0.
    baseWidth = FenkPresetSaveDialogContent::formWidth;
    applyLimits (area, h0);

    const auto bounds = fenkdesktop::clampToArea ({ anchor.getCentreX() - w / 2, anchor.getCentreY() - h / 2, w, h }, area);
    setBounds (bounds);
    resized();   // the zoom is the window's, even when the bounds did not change

    startTicker();
    setVisible (true);
    toFront (true);
    // Comes after showing the window, since a component that is not on screen cannot take the
    // keyboard focus.
    content.nameEditor.grabKeyboardFocus();
    content.nameEditor.selectAll();
    repaint();

    openPanel (ownerComponent);
}

void FenkPresetSaveDialog::fitToContentHeight()
{
    if (! isOnDesktop() || zoom <= 0.0)
        return;
    const auto screen = getScreenBounds();
    const auto area = fenkdesktop::userAreaFor (screen).value_or (screen);
    const int h0 = logicalHeight();
    baseWidth = FenkPresetSaveDialogContent::formWidth;
    applyLimits (area, h0);
    // One more chip line of 26 at zoom 1.5 makes the window about 39 pixels higher, up to the
    // area's height.
    const int h = juce::jmax (0, juce::jmin (roundedProduct (h0, zoom), area.getHeight()));
    const int w = juce::jmin (getWidth(), area.getWidth());
    // Bypasses the aspect: the width (and so the zoom) stays as it is.
    setBounds (fenkdesktop::clampToArea ({ getX(), getY(), w, h }, area));
}

void FenkPresetSaveDialog::closeDialog()
{
    // The ties to the owner are cut before the window leaves the desktop, and onClosed runs last,
    // when isShowingDialog() is already false.
    fenkdesktop::unregisterWindow (this);
    fenkdesktop::detachFromOwner (*this);
    closePanel();
    content.owner = nullptr;
    setVisible (false);
    if (isOnDesktop())
        removeFromDesktop();
    if (onClosed)
        onClosed();
}

void FenkPresetSaveDialog::resized()
{
    const int w = getWidth(), h = getHeight();
    // A width of 840 over 560 gives 1.5. The height has no part in it, which lets
    // fitToContentHeight change it freely.
    if (baseWidth > 0)
        zoom = juce::jlimit (minZoom, maxZoom, (double) w / (double) baseWidth);
    resizeBorder.setBounds (0, 0, w, h);
    // Stays above the form, which would otherwise take the mouse at the window's edges.
    resizeBorder.toFront (false);
    content.setTransform (juce::AffineTransform::scale ((float) zoom));
    // The transform enlarges the form, so its bounds are divided by the zoom: 840 pixels at 1.5
    // are 560 form units.
    content.setBounds (0, 0, juce::jmax (1, (int) std::lround (w / zoom)), juce::jmax (1, (int) std::lround (h / zoom)));
}

void FenkPresetSaveDialog::mouseDown (const juce::MouseEvent& e)
{
    handleMouseDown (e);
}

void FenkPresetSaveDialog::mouseDrag (const juce::MouseEvent& e)
{
    handleMouseDrag (e);
}

void FenkPresetSaveDialog::mouseUp (const juce::MouseEvent&)
{
    handleMouseUp();
}

juce::MouseCursor FenkPresetSaveDialog::getMouseCursor()
{
    return getCursorFor (getMouseXYRelative());
}

void FenkPresetSaveDialog::paint (juce::Graphics& g)
{
    g.fillAll (fenkpalette::deepPanel);
}

void FenkPresetSaveDialog::paintOverChildren (juce::Graphics& g)
{
    if (processor == nullptr)
        return;
    const int index = getUiBorderColor (*processor);
    if (index >= 0)
        fenkPaintBorderRing (g, getLocalBounds(), index, 2.0f);
}
