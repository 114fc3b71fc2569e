/*
 * Opens, sizes, zooms and closes a floating tool window and remembers its geometry. Window sizes
 * are in screen units while the content is laid out in unscaled units, with zoom as the transform
 * between them. openWith settles the zoom first, then the size, then the position, and setBounds
 * passes the result on to resized, which scales the content and renews the size limits. User
 * changes go through setZoom or the mouse handlers and end in saveGeometry. Showing and hiding run
 * through visibilityChanged, which switches the ticker and tells the content.
 */
#include "ui/desktop/FenkDesktopContentWindow.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/desktop/FenkDesktopOwner.h"
#include "ui/desktop/FenkDesktopWindowGeometry.h"
#include "ui/foundation/FenkBorderColour.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkUiRegistries.h"

#include <climits>

using fenkdesktop::WindowKind;

namespace
{
// Stored offsets beyond any screen are cut before they are added to the anchor.
constexpr int offsetLimit = 1 << 24;
} // namespace

// The Component base is constructed first, so the panel and the skin can take references to it.
// The content does not exist yet, which is why attachContent is a separate step.
FenkDesktopWindowBase::FenkDesktopWindowBase (const juce::String& key, int defaultW, int defaultH, int minW, int minH,
                                              WindowKind windowKind)
    : FenkDesktopPanel (static_cast<juce::Component&> (*this)),
      fenkcarapace::WindowSkin (static_cast<juce::Component&> (*this), key),
      windowKey (key), defaultWidth (defaultW), defaultHeight (defaultH), minWidth (minW), minHeight (minH),
      kind (windowKind)
{
    if (kind == WindowKind::xyPopout || kind == WindowKind::macroPopout)
        constrainer.sizeForWidth = [this] (int w) { return fittedSize (juce::roundToInt (w / zoom), displayArea()); };
    else if (kind == WindowKind::listen)
        constrainer.setFixedAspectRatio ((double) fenkdesktop::listenWidth / fenkdesktop::listenHeight);
}

FenkDesktopWindowBase::~FenkDesktopWindowBase()
{
    shutDown();
}

void FenkDesktopWindowBase::attachContent()
{
    // Relies on paint filling the whole window.
    setOpaque (true);
    auto& c = contentComponent();
    addAndMakeVisible (c, 0);
    // Makes the skin's field cover the content's own unscaled area, so the field is zoomed
    // together with the content.
    WindowSkin::content = &c;
    resizeBorder.setBorderThickness (juce::BorderSize<int> (6));
    addAndMakeVisible (resizeBorder);
    resizeBorder.toFront (false);
    resizeBorder.onResizeEnd = [this] { saveGeometry(); };
}

// Runs first from the derived destructor, while the content and the overrides are still alive, so
// hiding still reaches the content. The second run, from the base destructor, finds the window
// already hidden and off the desktop. Unlike closeWindow it neither saves nor calls onClose.
void FenkDesktopWindowBase::shutDown()
{
    fenkdesktop::unregisterWindow (this);
    fenkdesktop::detachFromOwner (*this);
    closePanel();
    setLookAndFeel (nullptr);
    setVisible (false);
    if (isOnDesktop())
        removeFromDesktop();
}

int FenkDesktopWindowBase::desktopStyleFlags() noexcept
{
   #if JUCE_LINUX || JUCE_BSD
    return juce::ComponentPeer::windowHasDropShadow;
   #else
    return juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow;
   #endif
}

// Null when there is no settings object or it has no file; callers test this before they use
// settings.
juce::PropertiesFile* FenkDesktopWindowBase::settingsFile() const
{
    return settings != nullptr ? settings->getProperties() : nullptr;
}

juce::Rectangle<int> FenkDesktopWindowBase::areaUnder (juce::Rectangle<int> r, juce::Rectangle<int> fallback) const
{
    if (auto area = fenkdesktop::userAreaFor (r))
        return *area;
    return fallback;
}

juce::Rectangle<int> FenkDesktopWindowBase::displayArea() const
{
    return areaUnder (getScreenBounds(), getBounds());
}

juce::Point<int> FenkDesktopWindowBase::fittedSize (int limit, juce::Rectangle<int> area) const
{
    const int n = paneCount();
    // Keeps 40 units of the display free, then converts to layout units: an area 1040 wide at zoom
    // 1.25 leaves 800. The result is scaled back by the same zoom.
    const int available = juce::jmax (1, juce::roundToInt ((area.getWidth() - 40) / zoom));
    const auto size = kind == WindowKind::macroPopout ? fenkdesktop::macroPopoutLayoutSize (n, available, limit)
                                                      : fenkdesktop::xyPopoutLayoutSize (n, available, limit);
    return { juce::roundToInt (size.x * zoom), juce::roundToInt (size.y * zoom) };
}

void FenkDesktopWindowBase::openNear (FenkAudioProcessor* p, const juce::Rectangle<int>& anchor, juce::Component* ownerComponent)
{
    openWith (p, p != nullptr ? &p->userSettings : nullptr, anchor, ownerComponent);
}

// Each value depends on the ones before it: the zoom sets the default and minimum sizes, and the
// size sets the centred position. Without a settings file the window opens at default size,
// centred on the anchor, with its zoom starting from 1.
void FenkDesktopWindowBase::openWith (FenkAudioProcessor* p, FenkUserSettings* s, const juce::Rectangle<int>& anchor,
                                      juce::Component* ownerComponent)
{
    processor = p;
    settings = s;
    if (processor != nullptr)
        fenkSetBorderIdx (this, getUiBorderColor (*processor));

    auto* file = settingsFile();
    const double lowestZoom = kind == WindowKind::listen ? fenkdesktop::listenMinZoom : fenkdesktop::minZoom;
    zoom = 1.0;
    if (file != nullptr)
    {
        const double stored = settings->getDouble (windowKey + "Zoom", 1.0);
        zoom = juce::jlimit (lowestZoom, fenkdesktop::maxZoom, stored);
    }

    const int storedW = file != nullptr ? settings->getInt (windowKey + "W", 0) : 0;
    const int storedH = file != nullptr ? settings->getInt (windowKey + "H", 0) : 0;
    int W = storedW, H = storedH;
    // A stored size is already in screen units and is used as it is; only the defaults are
    // multiplied by the zoom. One missing side discards both.
    if (W < 1 || H < 1)
    {
        W = juce::roundToInt (defaultWidth * zoom);
        H = juce::roundToInt (defaultHeight * zoom);
    }
    auto area = areaUnder (anchor, { 0, 0, W, H });
    if (kind == WindowKind::standard)
    {
        const double fitting = fenkdesktop::zoomFittingArea (zoom, minWidth, minHeight, area);
        if (fitting < zoom)
        {
            zoom = fitting;
            // A lower zoom shrinks the default size with it, but a stored size stays and is only
            // limited to the area below.
            if (storedW < 1 || storedH < 1)
            {
                W = juce::roundToInt (defaultWidth * zoom);
                H = juce::roundToInt (defaultHeight * zoom);
            }
        }
    }

    int w = 0, h = 0;
    if (kind == WindowKind::listen)
    {
        // This kind takes its size from the zoom alone; the stored width and height play no part.
        zoom = fenkdesktop::listenOpeningZoom (zoom, area);
        const auto size = fenkdesktop::listenSizeAt (zoom);
        w = size.x;
        h = size.y;
    }
    else
    {
        w = fenkdesktop::limitToArea (W, juce::roundToInt (minWidth * zoom), area.getWidth());
        h = fenkdesktop::limitToArea (H, juce::roundToInt (minHeight * zoom), area.getHeight());
        if (kind != WindowKind::standard)
        {
            // The stored width, in layout units, becomes the wrapping limit for the panes. It is
            // kept for the next refitToPanes too, so that refit does not undo the restored layout.
            restoredFitWidth = storedW >= 1 && storedH >= 1 ? juce::roundToInt (w / zoom) : fenkdesktop::noFitLimit;
            useRestoredFitWidth = true;
            const auto size = fittedSize (restoredFitWidth, area);
            w = size.x;
            h = size.y;
        }
    }

    const int X = file != nullptr ? settings->getInt (windowKey + "X", INT_MIN) : INT_MIN;
    const int Y = file != nullptr ? settings->getInt (windowKey + "Y", INT_MIN) : INT_MIN;
    // Centred on the anchor: an anchor at x 100 and 800 wide with a window 300 wide gives 350.
    juce::Point<int> position (anchor.getX() + anchor.getWidth() / 2 - w / 2, anchor.getY() + anchor.getHeight() / 2 - h / 2);
    // INT_MIN marks a missing value, since zero and negative offsets are valid positions.
    if (X != INT_MIN && Y != INT_MIN)
    {
        const juce::Point<int> stored (anchor.getX() + juce::jlimit (-offsetLimit, offsetLimit, X),
                                       anchor.getY() + juce::jlimit (-offsetLimit, offsetLimit, Y));
        if (fenkdesktop::userAreaFor ({ stored.x, stored.y, w, h }))
            position = stored;
    }
    // Always on the anchor's display, at most as large as its user area.
    const auto bounds = fenkdesktop::clampToArea ({ position.x, position.y, w, h }, area);

    if (! isOnDesktop())
        addToDesktop (desktopStyleFlags());
    fenkdesktop::attachToOwner (*this, ownerComponent);
    fenkdesktop::registerWindow (this);
    // The zoom must be final here, because the resized call that follows a size change reads it.
    setBounds (bounds);
    startTicker();
    setVisible (true);
    toFront (true);
    repaint();
    openPanel (ownerComponent);
}

void FenkDesktopWindowBase::resized()
{
    auto& c = contentComponent();
    const auto area = areaUnder (getScreenBounds(), getBounds());
    if (kind == WindowKind::listen)
    {
        // Here the width decides the zoom, so dragging the border scales the content, which keeps
        // its fixed layout size.
        zoom = juce::jlimit (fenkdesktop::listenMinZoom, fenkdesktop::maxZoom, getWidth() / (double) fenkdesktop::listenWidth);
        c.setTransform (juce::AffineTransform::scale ((float) zoom));
        c.setBounds (0, 0, fenkdesktop::listenWidth, fenkdesktop::listenHeight);
        const double f = juce::jmin (2.0, area.getWidth() / (double) fenkdesktop::listenWidth,
                                     area.getHeight() / (double) fenkdesktop::listenHeight);
        // The largest size is twice the layout size or what the display holds, whichever is
        // smaller, but not below the minimum.
        constrainer.setSizeLimits (fenkdesktop::listenMinWidth, fenkdesktop::listenMinHeight,
                                   juce::jmax (fenkdesktop::listenMinWidth, juce::roundToInt (f * fenkdesktop::listenWidth)),
                                   juce::jmax (fenkdesktop::listenMinHeight, juce::roundToInt (f * fenkdesktop::listenHeight)));
    }
    else
    {
        c.setTransform (juce::AffineTransform::scale ((float) zoom));
        // Here the zoom stays and the layout grows: 900 wide at zoom 1.5 gives the content 600.
        c.setBounds (0, 0, juce::jmax (1, juce::roundToInt (getWidth() / zoom)), juce::jmax (1, juce::roundToInt (getHeight() / zoom)));
        const int m = juce::roundToInt (minWidth * zoom), n = juce::roundToInt (minHeight * zoom);
        // On a display smaller than the scaled minimum, jmax keeps the upper limit from falling
        // below the lower one.
        constrainer.setSizeLimits (m, n, juce::jmax (m, area.getWidth()), juce::jmax (n, area.getHeight()));
    }
    resizeBorder.setBounds (getLocalBounds());
    resizeBorder.toFront (false);
}

void FenkDesktopWindowBase::visibilityChanged()
{
    const bool shown = isVisible();
    if (shown)
        startTicker();
    else
        stopTicker();
    windowVisibilityChanged();
    contentShownChanged (shown);
}

void FenkDesktopWindowBase::storeZoom()
{
    if (settingsFile() != nullptr)
        settings->setValue (windowKey + "Zoom", zoom);
}

// Keeps the layout size and changes the scale, as far as the display allows. The zoom is rounded
// first, and a request that lands on the current zoom does nothing.
void FenkDesktopWindowBase::setZoom (double requested)
{
    const double z = fenkdesktop::roundedZoom (requested);
    if (juce::approximatelyEqual (z, zoom))
        return;
    // A window already as large as its display keeps its bounds, and then
    // gets no resized call: the content's scale and the size limits are
    // brought up to the new zoom below.
    const auto boundsBefore = getBounds();

    if (kind == WindowKind::listen)
    {
        zoom = z;
        const auto fallback = fenkdesktop::listenSizeAt (z);
        const auto area = areaUnder (getScreenBounds(), { 0, 0, fallback.x, fallback.y });
        // The smaller of the two ratios keeps both sides within the display.
        zoom = juce::jmin (zoom, area.getWidth() / (double) fenkdesktop::listenWidth,
                           area.getHeight() / (double) fenkdesktop::listenHeight);
        const auto size = fenkdesktop::listenSizeAt (zoom);
        setBounds (getX(), getY(), size.x, size.y);
    }
    else
    {
        const double c = zoom > 0.0 ? zoom : 1.0;
        // The size at zoom 1 is taken before zoom changes: 750 wide at 1.25 is 600, which becomes
        // 900 at 1.5.
        const int baseW = juce::roundToInt (getWidth() / c), baseH = juce::roundToInt (getHeight() / c);
        zoom = z;
        int newW = juce::roundToInt (juce::jmax (1, baseW) * z), newH = juce::roundToInt (juce::jmax (1, baseH) * z);
        const auto area = areaUnder (getScreenBounds(), { 0, 0, newW, newH });
        if (kind == WindowKind::standard)
        {
            // Never beyond what holds the window's minimum size on its display.
            zoom = fenkdesktop::zoomFittingArea (z, minWidth, minHeight, area);
            // When the display holds the zoom at its old value there is nothing to resize or
            // store.
            if (juce::approximatelyEqual (zoom, c))
                return;
            newW = juce::roundToInt (juce::jmax (1, baseW) * zoom);
            newH = juce::roundToInt (juce::jmax (1, baseH) * zoom);
            setBounds (getX(), getY(), fenkdesktop::limitToArea (newW, juce::roundToInt (minWidth * zoom), area.getWidth()),
                       fenkdesktop::limitToArea (newH, juce::roundToInt (minHeight * zoom), area.getHeight()));
        }
        else
        {
            // fittedSize reads the zoom member, so it must already hold the new value.
            const auto size = fittedSize (juce::jmax (1, baseW), area);
            setBounds (getX(), getY(), size.x, size.y);
        }
    }
    if (getBounds() == boundsBefore)
        resized();
    storeZoom();
    saveGeometry();
}

// Position is stored as an offset from the owner, so the window reopens in the same place relative
// to it: 700 with the owner at 500 stores 200, and an anchor at 300 later gives 500. Without an
// owner the stored offsets stay as they were.
void FenkDesktopWindowBase::saveGeometry()
{
    if (settingsFile() == nullptr)
        return;
    settings->setValue (windowKey + "W", getWidth());
    settings->setValue (windowKey + "H", getHeight());
    if (kind == WindowKind::listen)
        storeZoom();
    if (auto* followed = getOwner())
    {
        const auto ownerPos = fenkdesktop::ownerScreenPosition (*followed);
        settings->setValue (windowKey + "X", getX() - ownerPos.x);
        settings->setValue (windowKey + "Y", getY() - ownerPos.y);
    }
}

void FenkDesktopWindowBase::refitToPanes()
{
    // Only the first refit after opening keeps the restored width; later pane changes lay out
    // without a limit.
    const int limit = useRestoredFitWidth ? restoredFitWidth : fenkdesktop::noFitLimit;
    const auto area = displayArea();
    const auto size = fittedSize (limit, area);
    auto r = juce::Rectangle<int> (getX(), getY(), size.x, size.y);
    if (isOnDesktop())
        r = fenkdesktop::clampToArea (r, area);
    if (r != getBounds())
        setBounds (r);
    useRestoredFitWidth = false;
}

// Unlike shutDown, this saves the geometry and reports the close. onClose comes last, when the
// window is already hidden and off the desktop.
void FenkDesktopWindowBase::closeWindow()
{
    fenkdesktop::unregisterWindow (this);
    fenkdesktop::detachFromOwner (*this);
    saveGeometry(); // while the position is still relative to the owner
    closePanel();
    setVisible (false);
    if (isOnDesktop())
        removeFromDesktop();
    if (onClose)
        onClose();
}

void FenkDesktopWindowBase::mouseDown (const juce::MouseEvent& e)
{
    handleMouseDown (e);
}

void FenkDesktopWindowBase::mouseDrag (const juce::MouseEvent& e)
{
    handleMouseDrag (e);
}

void FenkDesktopWindowBase::mouseUp (const juce::MouseEvent&)
{
    handleMouseUp();
    saveGeometry();
}

void FenkDesktopWindowBase::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Only the direction counts, not the distance: each wheel event moves the zoom by one step of
    // 0.1.
    if (e.mods.isCtrlDown() || e.mods.isAltDown())
        setZoom (zoom + (wheel.deltaY > 0.0f ? 0.1 : -0.1)); // no upward motion zooms out
    else
        juce::Component::mouseWheelMove (e, wheel);
}

juce::MouseCursor FenkDesktopWindowBase::getMouseCursor()
{
    return getCursorFor (getMouseXYRelative());
}

void FenkDesktopWindowBase::paint (juce::Graphics& g)
{
    g.fillAll (fenkpalette::background);
}

void FenkDesktopWindowBase::paintOverChildren (juce::Graphics& g)
{
    // The ring lies along the edges: a repaint inside (a live display's)
    // does not reach it.
    const auto bounds = getLocalBounds();
    // The ring is 2 wide, so a clip that stays 3 or more inside the edges cannot touch it.
    if (processor != nullptr && ! bounds.reduced (3).contains (g.getClipBounds()))
        fenkPaintBorderRing (g, bounds, getUiBorderColor (*processor), 2.0f);
}
