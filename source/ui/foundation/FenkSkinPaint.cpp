/*
 * Paints panels, frames, knobs and slider parts over a backdrop supplied by the nearest SkinHost,
 * and holds plain painters and component state checks used beside them. The paintSkinned functions
 * look up the host, stop with false if it is missing or inactive, and otherwise let it paint first
 * and add translucent lines and tints on top. The draw functions need no host and paint wherever
 * they are called.
 */
#include "ui/foundation/FenkSkinPaint.h"

#include "ui/foundation/FenkPalette.h"

#include <algorithm>
#include <cmath>

namespace fenkcarapace
{
std::atomic<int> selectedSkin { -1 };

SkinHost* findSkinHost (const juce::Component* c)
{
    // The search starts at c itself, so a host finds itself. The nearest host decides alone: an
    // inactive one hides an active one further out.
    for (auto* p = c; p != nullptr; p = p->getParentComponent())
        if (auto* host = dynamic_cast<SkinHost*> (const_cast<juce::Component*> (p)))
            return host;
    return nullptr;
}

bool isSkinActiveFor (const juce::Component* c)
{
    auto* host = findSkinHost (c);
    return host != nullptr && host->isSkinActive();
}

bool paintSkinnedBackdrop (juce::Graphics& g, juce::Component* c, juce::Rectangle<int> area)
{
    auto* host = findSkinHost (c);
    if (host == nullptr || c == nullptr || ! host->isSkinActive())
        return false;
    // True tells the caller that the field is painted; a plain fill afterwards would cover it.
    host->paintBackdrop (g, *c, area);
    return true;
}

bool paintSkinnedPanel (juce::Graphics& g, juce::Component* c, juce::Rectangle<int> area)
{
    auto* host = findSkinHost (c);
    // paintPanelBackdrop stands last because it paints: it must run only once the other tests have
    // passed. Its false result also stops the edge lines below.
    if (host == nullptr || c == nullptr || ! host->isSkinActive() || ! host->paintPanelBackdrop (g, *c, area))
        return false;

    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.setColour (fenkpalette::highlight.withAlpha ((juce::uint8) 0x29));
    g.fillRect (x, y, w, 1);
    g.setColour (fenkpalette::highlight.withAlpha ((juce::uint8) 0x1A));
    // The left line starts below the top one, and the right line stops above the bottom one, so
    // two translucent lines of the same colour never add up in a corner. Light and dark do blend
    // at the top right and bottom left.
    g.fillRect (x, y + 1, 1, h - 1);
    g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0x61));
    g.fillRect (x, y + h - 1, w, 1);
    g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0x3D));
    g.fillRect (x + w - 1, y, 1, h - 1);
    return true;
}

float panelAlphaFor (const juce::Component* c)
{
    auto* host = findSkinHost (c);
    // The host is asked even while its skin is inactive, so it has to return a fitting value for
    // that state too.
    return host != nullptr ? host->panelAlpha() : 1.0f;
}

float overlayAlphaFor (const juce::Component* c)
{
    auto* host = findSkinHost (c);
    return host != nullptr ? host->overlayAlpha() : 1.0f;
}

bool paintSkinnedFrame (juce::Graphics& g, juce::Component* c, juce::Rectangle<int> area, float corner,
                        juce::Colour tint, bool sunken, float strength)
{
    auto* host = findSkinHost (c);
    if (host == nullptr || c == nullptr || ! host->isSkinActive())
        return false;
    host->paintBackdrop (g, *c, area);
    // Restores the colour that drawTintedFrame leaves set, so the caller's graphics state survives
    // the frame.
    juce::Graphics::ScopedSaveState saved (g);
    drawTintedFrame (g, area.toFloat(), corner, tint, sunken, strength);
    return true;
}

namespace
{
juce::uint8 alphaByte (float fraction)
{
    // The limit comes before the cast, since a byte would wrap: strength 3 times 0.38 is 1.14 and
    // must end at 255.
    return (juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, fraction) * 255.0f);
}
} // namespace

void drawEdgeLines (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool sunken, float strength)
{
    // Keeps the straight lines clear of the rounded corners: corner 5 on a width of 40 insets by 4
    // and leaves a line of 32. Boxes too small for two separate lines get none.
    const float inset = 0.8f * corner;
    const float width = r.getWidth() - 2.0f * inset;
    if (width < 2.0f || r.getHeight() < 3.0f)
        return;
    // At strength 1 the alphas come to 41 and 97, the same as the top and bottom lines of
    // paintSkinnedPanel (0x29 and 0x61).
    auto light = fenkpalette::highlight.withAlpha (alphaByte (strength * 0.16f));
    auto dark = fenkpalette::shade.withAlpha (alphaByte (strength * 0.38f));
    // Dark above and light below makes the box look pressed in.
    if (sunken)
        std::swap (light, dark);
    g.setColour (light);
    g.fillRect (juce::Rectangle<float> (r.getX() + inset, r.getY(), width, 1.0f));
    g.setColour (dark);
    g.fillRect (juce::Rectangle<float> (r.getX() + inset, r.getBottom() - 1.0f, width, 1.0f));
}

void drawTintedFrame (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour tint, bool sunken,
                      float strength)
{
    const float red = tint.getFloatRed(), green = tint.getFloatGreen(), blue = tint.getFloatBlue();
    // A nearly grey tint would only veil the field, so it is swapped for a near-black of the same
    // alpha. The limit of 0.08 is about 20 steps of 255 between the strongest and weakest channel;
    // baseDimText has a spread of 0 and is swapped.
    const float spread = std::max ({ red, green, blue }) - std::min ({ red, green, blue });
    if (spread < 0.08f)
        tint = juce::Colour (0xFF08090C).withAlpha (tint.getAlpha());
    g.setColour (fenkScaleAlpha (tint, 0.3));
    g.fillRoundedRectangle (r, corner);
    // A rim all round, so a frame reads as a box on any part of the field
    // (the edge lines alone left buttons looking like plain text).
    g.setColour (fenkpalette::highlight.withAlpha (alphaByte (strength * (sunken ? 0.14f : 0.22f))));
    // Half a pixel inwards, so the one-pixel stroke lies inside r instead of straddling its
    // border.
    g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.0f);
    drawEdgeLines (g, r, corner, sunken, strength);
}

namespace
{
// The rim gradient shared by the knob body and the slider thumb.
juce::ColourGradient rimGradient (juce::Point<float> from, juce::Point<float> to)
{
    juce::ColourGradient rim (fenkpalette::highlight.withAlpha ((juce::uint8) 0x4C), from,
                              fenkpalette::shade.withAlpha ((juce::uint8) 0x80), to, false);
    // Almost transparent halfway, so the light side fades out before the dark side begins.
    rim.addColour (0.5, fenkpalette::highlight.withAlpha ((juce::uint8) 0x05));
    return rim;
}

void fillShadow (juce::Graphics& g, juce::Point<float> centre, float radius, float stopProportion)
{
    juce::ColourGradient shadow (fenkpalette::shade.withAlpha ((juce::uint8) 0x57), centre,
                                 fenkpalette::shade.withAlpha ((juce::uint8) 0), centre.translated (radius, 0.0f), true);
    // The shadow keeps its full alpha up to this share of the radius and then fades to nothing at
    // the rim, so the filled circle shows no edge.
    shadow.addColour (juce::jlimit (0.0, 1.0, (double) stopProportion), fenkpalette::shade.withAlpha ((juce::uint8) 0x57));
    g.setGradientFill (shadow);
    g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
}

// One over the square root of two: puts gradient ends on the outline at 45 degrees, top left to
// bottom right.
constexpr float diagonal = 0.70710677f;
} // namespace

void drawKnobBody (juce::Graphics& g, float cx, float cy, float R)
{
    // The body takes 0.84 of R. For R = 50 that is 42, with a shadow of radius 54 shifted by 3.18
    // both ways and solid up to 0.75 * 42 / 54 = 0.58. The shadow therefore reaches about 1.14 R
    // to the right and below, and a clip at R cuts it.
    const float e = 0.84f * R;
    const float offset = 0.09f * R / std::sqrt (2.0f);
    fillShadow (g, { cx + offset, cy + offset }, 1.08f * R, 0.75f * e / (1.08f * R));

    const juce::Point<float> a (cx - diagonal * e, cy - diagonal * e), b (cx + diagonal * e, cy + diagonal * e);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xB230333A), a, juce::Colour (0xC70B0C0F), b, false));
    g.fillEllipse (cx - e, cy - e, 2.0f * e, 2.0f * e);

    g.setGradientFill (rimGradient (a, b));
    g.drawEllipse (cx - e + 0.5f, cy - e + 0.5f, 2.0f * e - 1.0f, 2.0f * e - 1.0f, 1.0f);

    // A cap of half the body's radius, drawn last so that it covers the middle of the body.
    const float o = e / 2.0f;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xCC2A2C32), { cx - diagonal * o, cy - diagonal * o },
                                             juce::Colour (0xD908090B), { cx + diagonal * o, cy + diagonal * o }, false));
    g.fillEllipse (cx - o, cy - o, 2.0f * o, 2.0f * o);
}

void drawSliderThumb (juce::Graphics& g, float cx, float cy, float hw, float hh, bool verticalLine, float alpha)
{
    // The shadow is a circle around the longer half axis, even under an oval thumb. The 3 pixels
    // of margin also keep the divisor above zero for a thumb of size 0.
    const float m = std::max (hw, hh);
    fillShadow (g, { cx + 1.1313709f, cy + 1.1313709f }, m + 3.0f, 0.7f * m / (m + 3.0f));

    const juce::Point<float> a (cx - diagonal * hw, cy - diagonal * hh), b (cx + diagonal * hw, cy + diagonal * hh);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xD930333A), a, juce::Colour (0xE60B0C0F), b, false));
    g.fillEllipse (cx - hw, cy - hh, 2.0f * hw, 2.0f * hh);

    g.setGradientFill (rimGradient (a, b));
    g.drawEllipse (cx - hw + 0.5f, cy - hh + 0.5f, 2.0f * hw - 1.0f, 2.0f * hh - 1.0f, 1.0f);

    // Only the pointer line follows alpha; body, rim and shadow keep their own. The line runs from
    // the centre towards the top or the right: with hh = 10 it spans 7.8 to 1.8 above cy.
    g.setColour (fenkpalette::highlight.withAlpha (alphaByte (alpha)));
    if (verticalLine)
        g.drawLine (cx, cy - 0.78f * hh, cx, cy - 0.18f * hh, 1.6f);
    else
        g.drawLine (cx + 0.18f * hw, cy, cx + 0.78f * hw, cy, 1.6f);
}

void drawSlotGroove (juce::Graphics& g, juce::Rectangle<float> r)
{
    // The corner never exceeds half the height, so a groove 3 high gets 1.5. Below a height of 3
    // drawEdgeLines adds nothing.
    const float c = std::min (2.0f, 0.5f * r.getHeight());
    g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0x73));
    g.fillRoundedRectangle (r, c);
    drawEdgeLines (g, r, 0.5f * c, true, 1.0f);
}
} // namespace fenkcarapace

FenkScopedLayer::FenkScopedLayer (juce::Graphics& g, float opacity) : graphics (g)
{
    // A layer costs an offscreen image, so a practically opaque one is skipped. `began` records
    // the choice, which keeps begin and end paired; the object must also be destroyed in reverse
    // order to other states saved on g.
    if (opacity < 0.999f)
    {
        graphics.beginTransparencyLayer (opacity);
        began = true;
    }
}

FenkScopedLayer::~FenkScopedLayer()
{
    if (began)
        graphics.endTransparencyLayer();
}

void fenkPaintWell (juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setColour (juce::Colour (0x2408090C));
    g.fillRect (r);
    g.setColour (fenkpalette::highlight.withAlpha ((juce::uint8) 0x29));
    g.fillRect (juce::Rectangle<float> (r.getX(), r.getY(), r.getWidth(), 1.0f));
    g.setColour (fenkpalette::shade.withAlpha ((juce::uint8) 0x61));
    g.fillRect (juce::Rectangle<float> (r.getX(), r.getBottom() - 1.0f, r.getWidth(), 1.0f));
}

void fenkDrawPlateRim (juce::Graphics& g, juce::Rectangle<float> r)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // Both strokes lie outside r. This one, 3 wide and centred 1.5 out, covers 0 to 3 pixels
    // around it; `inner` follows further out, from 3 to 4. The clip must leave 4 pixels on each
    // side.
    const juce::Rectangle<float> outer (x - 1.5f, y - 1.5f, std::max (0.0f, w + 3.0f), std::max (0.0f, h + 3.0f));
    g.setGradientFill (juce::ColourGradient (fenkpalette::shade.withAlpha ((juce::uint8) 0x99), outer.getTopLeft(),
                                             fenkpalette::shade.withAlpha ((juce::uint8) 0x47), outer.getBottomRight(), false));
    g.drawRoundedRectangle (outer, 6.5f, 3.0f);

    const juce::Rectangle<float> inner (x - 4.0f, y - 4.0f, std::max (0.0f, w + 8.0f), std::max (0.0f, h + 8.0f));
    g.setGradientFill (juce::ColourGradient (fenkpalette::highlight.withAlpha ((juce::uint8) 0x39), inner.getTopLeft(),
                                             fenkpalette::shade.withAlpha ((juce::uint8) 0x61), inner.getBottomRight(), false));
    g.drawRoundedRectangle (inner.getX() + 0.5f, inner.getY() + 0.5f, std::max (0.0f, w + 8.0f - 1.0f),
                            std::max (0.0f, h + 8.0f - 1.0f), 8.0f, 1.0f);
}

juce::Path fenkStarPath (juce::Rectangle<float> r)
{
    const float outerRadius = std::min (r.getWidth(), r.getHeight()) * 0.5f;
    const float innerRadius = 0.44f * outerRadius;
    const auto centre = r.getCentre();
    juce::Path star;
    for (int i = 0; i < 10; ++i)
    {
        // Ten corners 36 degrees apart, starting at -90, which is straight up because y grows
        // downwards. Even corners are the tips. A 20 x 30 box gives radii 10 and 4.4 around its
        // centre.
        const float angle = juce::degreesToRadians (36.0f * (float) i - 90.0f);
        const float radius = (i % 2 == 0) ? outerRadius : innerRadius;
        const juce::Point<float> p (centre.x + std::cos (angle) * radius, centre.y + std::sin (angle) * radius);
        if (i == 0)
            star.startNewSubPath (p);
        else
            star.lineTo (p);
    }
    star.closeSubPath();
    return star;
}

void fenkDrawStar (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c)
{
    g.setColour (c);
    g.fillPath (fenkStarPath (r));
}

void fenkDrawWithinArea (juce::Graphics& g, const juce::Drawable& drawable, juce::Rectangle<float> area,
                         juce::RectanglePlacement placement, float opacity)
{
    juce::Graphics::ScopedSaveState saved (g);
    // The spare pixel keeps antialiased edges from being cut off.
    g.reduceClipRegion (area.getSmallestIntegerContainer().expanded (1));
    drawable.drawWithin (g, area, placement, opacity);
}

void fenkRecolourDrawable (juce::Drawable& drawable, juce::Colour& current, juce::Colour wanted)
{
    if (wanted == current)
        return;
    // Only fills that match `current` exactly are replaced. If it ever differs from what the icon
    // carries, the icon stays as it is while `current` moves on.
    drawable.replaceColour (current, wanted);
    current = wanted;
}

std::unique_ptr<juce::DrawablePath> fenkMakeDotDrawable (const char* tag)
{
    auto dot = std::make_unique<juce::DrawablePath>();
    juce::Path ellipse;
    ellipse.addEllipse (0.0f, 0.0f, 1.0f, 1.0f);
    dot->setPath (ellipse);
    dot->setHelpText (juce::String (tag));
    return dot;
}

float fenkDisabledOpacity (const juce::Component* c)
{
    if (c == nullptr || c->isEnabled())
        return 1.0f;
    // Something already faded would otherwise be dimmed twice. isEnabled also looks at the
    // parents, so a child of a disabled parent gets here too.
    for (auto* p = c; p != nullptr; p = p->getParentComponent())
        if (p->getAlpha() < 0.999f)
            return 1.0f;
    return 0.4f;
}

bool fenkVisibleInItsWindow (const juce::Component& c)
{
    const juce::Component* top = &c;
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
    {
        if (! p->isVisible())
            return false;
        // After the loop this is the outermost ancestor, or c itself without a parent; only that
        // one can have a window.
        top = p;
    }
    return top->isOnDesktop();
}

bool fenkSelfOrParentDisabled (const juce::Component& c)
{
    auto* parent = c.getParentComponent();
    return ! c.isEnabled() || (parent != nullptr && ! parent->isEnabled());
}
