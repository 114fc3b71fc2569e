/*
 * Draws one window's part of a shared moving field. A ticker decides when the window should
 * repaint, and the paint calls fetch the images themselves. Skin queries and updateImages both go
 * through refreshFieldLink, so the link follows the selected skin even between ticks. updateImages
 * converts the field's current frame into native copies and records its frame count, which tick
 * compares to notice a newer frame. Dropping the link drops the copies too, so a later link starts
 * with a fresh conversion.
 */
#include "ui/carapace/FenkWindowSkin.h"

#include "ui/foundation/FenkPalette.h"

namespace fenkcarapace
{
namespace
{
// The field's virtual canvas.
constexpr float canvasWidth = 900.0f, canvasHeight = 2560.0f;

bool anyMouseButtonDown()
{
    return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
}
} // namespace

// The unsigned products wrap, so a key gives the same point on each call. x spans 0..1 but y only
// 0.18..0.82, which keeps the view off the top and bottom ends where there is spare height. A hash
// of 0 gives about (0.313, 0.692).
juce::Point<float> WindowSkin::variationsFor (const juce::String& windowKey) noexcept
{
    const auto h = (juce::uint32) windowKey.hashCode();
    const juce::uint32 x = h * 3693737u + 5253426u;
    const juce::uint32 y = h * 4786837u - 3344663u;
    return { (float) ((x >> 8) & 0xFFFFu) / 65535.0f, (float) ((y >> 8) & 0xFFFFu) / 65535.0f * 0.64f + 0.18f };
}

WindowSkin::WindowSkin (juce::Component& ownerComponent, const juce::String& windowKey) : owner (ownerComponent)
{
    const auto v = variationsFor (windowKey);
    variationX = v.x;
    variationY = v.y;
}

WindowSkin::~WindowSkin()
{
    // Stopped before the link goes: a tick would call refreshFieldLink and could take the link
    // again.
    ticker.stopTimer();
    detachField();
}

void WindowSkin::refreshFieldLink() const
{
    const bool wanted = selectedSkin.load() == 1;
    if (wanted && fieldLink == nullptr)
        fieldLink = Field::acquireShared();
    else if (! wanted && fieldLink != nullptr)
        detachField();
}

// Invalid images make the next updateImages convert at once, whatever copyIntervalMs says.
void WindowSkin::detachField() const
{
    panelImage = {};
    backdropImage = {};
    lastFrameCount = -1;
    fieldLink.reset();
}

bool WindowSkin::reportActiveState()
{
    refreshFieldLink();
    const bool active = fieldLink != nullptr;
    // Compared with the last report, not with the link before the refresh, because a paint or
    // query may already have changed the link.
    if (active == lastReportedActive)
        return false;
    // Stored before the callback, so a nested call from it finds no change to report.
    lastReportedActive = active;
    if (onSkinActiveChanged)
        onSkinActiveChanged (active);
    return true;
}

void WindowSkin::startTicker()
{
    reportActiveState();
    if (! ticker.isTimerRunning())
        ticker.startTimer (tickMs);
}

void WindowSkin::stopTicker()
{
    ticker.stopTimer();
}

void WindowSkin::requestRepaint()
{
    ++repaints;
    owner.repaint();
}

// A repaint request leaves lastFrameCount alone; only the copy made while painting updates it. A
// frame that was skipped or came too early is therefore asked for again on a later tick.
void WindowSkin::tick()
{
    const bool changed = reportActiveState();
    if (! owner.isShowing())
        return;
    if (changed)
    {
        requestRepaint();
        return;
    }
    auto* f = field();
    if (f == nullptr)
        return;
    if (! f->hasFrame)
    {
        // The first frame: wake the field once and take it as soon as it is there.
        f->touch();
        f->pullFrame();
        if (f->hasFrame)
            requestRepaint();
    }
    else if (f->frameCount != lastFrameCount && ! anyMouseButtonDown())
    {
        // Never slow a drag down with backdrop repaints: the first tick after
        // the release catches up.
        requestRepaint();
    }
}

// True means there are images to draw, possibly of an older frame when the copy interval has not
// passed.
bool WindowSkin::updateImages() const
{
    refreshFieldLink();
    auto* f = field();
    if (f == nullptr || ! f->hasFrame)
        return false;
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    // The unsigned difference survives the counter's wrap: from 4294967200 to 100 it is 196, so a
    // copy is due.
    if (! panelImage.isValid() || ! backdropImage.isValid()
        || (f->frameCount != lastFrameCount && now - lastImageMs >= copyIntervalMs))
    {
        panelImage = juce::NativeImageType().convert (f->largeImage);
        backdropImage = juce::NativeImageType().convert (f->smallImage);
        lastFrameCount = f->frameCount;
        lastImageMs = now;
        ++copies;
    }
    return true;
}

bool WindowSkin::isSkinActive() const
{
    refreshFieldLink();
    return fieldLink != nullptr;
}

float WindowSkin::panelAlpha() const
{
    return isSkinActive() && ! fenkpalette::highContrast ? 0.8f : 1.0f;
}

float WindowSkin::overlayAlpha() const
{
    return isSkinActive() && ! fenkpalette::highContrast ? 0.9f : 1.0f;
}

void WindowSkin::paintBackdrop (juce::Graphics& g, juce::Component& component, juce::Rectangle<int> area)
{
    if (area.getWidth() > 0 && area.getHeight() > 0 && updateImages())
        drawField (g, component, area, backdropImage);
}

bool WindowSkin::paintPanelBackdrop (juce::Graphics& g, juce::Component& component, juce::Rectangle<int> area)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0 || ! updateImages())
        return false;
    drawField (g, component, area, panelImage);
    return true;
}

juce::Rectangle<float> WindowSkin::placement (int width, int height, float vx, float vy) noexcept
{
    const float w = (float) juce::jmax (1, width), h = (float) juce::jmax (1, height);
    // Scales up only, until both sides are covered. A 1800 x 1000 region gives s = 2 and a field
    // of 1800 x 5120; with vy = 0.5 its top lies at -2060.
    const float s = juce::jmax (1.0f, w / canvasWidth, h / canvasHeight);
    const float dw = canvasWidth * s, dh = canvasHeight * s;
    return { -vx * juce::jmax (0.0f, dw - w), -vy * juce::jmax (0.0f, dh - h), dw, dh };
}

juce::Rectangle<float> WindowSkin::fieldBoundsFor (const juce::Component& painted, juce::Rectangle<int> area) const
{
    const juce::Component* region = content != nullptr ? content : &owner;
    auto r = placement (region->getWidth(), region->getHeight(), variationX, variationY);
    if (&painted != region && region->isParentOf (&painted))
    {
        // Every descendant paints its own piece of one continuous backdrop.
        const auto offset = region->getLocalArea (&painted, area).getTopLeft() - area.getTopLeft();
        r = r.translated ((float) -offset.x, (float) -offset.y);
    }
    return r;
}

void WindowSkin::drawField (juce::Graphics& g, juce::Component& painted, juce::Rectangle<int> area,
                            const juce::Image& image) const
{
    const auto r = fieldBoundsFor (painted, area);
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (area);
    // Images are drawn with the context's current opacity, which a caller may have left below 1.
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, r, juce::RectanglePlacement::stretchToFit);
}
} // namespace fenkcarapace
