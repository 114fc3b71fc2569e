#pragma once

#include "ui/foundation/FenkSkinHost.h"

#include <memory>

// Paint functions that look right under both skins: with an active CARAPACE
// host they let it paint the field and add frames and edge lines on top;
// otherwise they paint nothing and report so, and the caller paints plainly.
namespace fenkcarapace
{
bool paintSkinnedBackdrop (juce::Graphics& g, juce::Component* c, juce::Rectangle<int> area);
bool paintSkinnedPanel (juce::Graphics& g, juce::Component* c, juce::Rectangle<int> area);
float panelAlphaFor (const juce::Component* c);
float overlayAlphaFor (const juce::Component* c);
bool paintSkinnedFrame (juce::Graphics& g, juce::Component* c, juce::Rectangle<int> area, float corner,
                        juce::Colour tint, bool sunken, float strength);
void drawTintedFrame (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour tint, bool sunken,
                      float strength);
void drawEdgeLines (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool sunken, float strength);

// The shapes drawn over the field in place of knob and slider art.
void drawKnobBody (juce::Graphics& g, float cx, float cy, float radius);
void drawSliderThumb (juce::Graphics& g, float cx, float cy, float halfWidth, float halfHeight, bool verticalLine,
                      float alpha);
void drawSlotGroove (juce::Graphics& g, juce::Rectangle<float> r);
} // namespace fenkcarapace

// Begins a transparency layer for an opacity below 0.999 and ends it when
// destroyed.
class FenkScopedLayer
{
public:
    FenkScopedLayer (juce::Graphics& g, float opacity);
    ~FenkScopedLayer();

private:
    juce::Graphics& graphics;
    bool began = false;

    JUCE_DECLARE_NON_COPYABLE (FenkScopedLayer)
};

// Plain painters (not skin-aware).
void fenkPaintWell (juce::Graphics& g, juce::Rectangle<float> r);
void fenkDrawPlateRim (juce::Graphics& g, juce::Rectangle<float> r);
void fenkDrawStar (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c);
juce::Path fenkStarPath (juce::Rectangle<float> r);
// Drawable::drawWithin, with the clip first reduced to the area: drawn with
// an opacity, a drawable goes through a transparency layer as large as the
// clip, which on a window's repaint can be most of the window.
void fenkDrawWithinArea (juce::Graphics& g, const juce::Drawable& drawable, juce::Rectangle<float> area,
                         juce::RectanglePlacement placement, float opacity);
// Recolours a one-colour icon whose fills carry `current` to `wanted` when
// they differ, and remembers the new colour in `current`: an icon that takes
// its colour when painted follows a live palette switch.
void fenkRecolourDrawable (juce::Drawable& drawable, juce::Colour& current, juce::Colour wanted);

// A unit-circle drawable whose help text carries `tag`; menus draw status dots
// for the tags "fenkUpdateDot" and "fenkTuningDot" instead of the image.
std::unique_ptr<juce::DrawablePath> fenkMakeDotDrawable (const char* tag);

// 1.0 when enabled; when disabled 0.4, unless the component or an ancestor is
// already faded (alpha below 0.999).
float fenkDisabledOpacity (const juce::Component* c);

// Disabled by its own flag or its parent's (the widgets' input rule).
bool fenkSelfOrParentDisabled (const juce::Component& c);

// Whether the component and each of its parents are visible and the top one
// is on the desktop: isShowing() without asking the window system whether
// the window is minimised (on X11 a round trip to the server each time).
// Timers that check many components ask that once per tick.
bool fenkVisibleInItsWindow (const juce::Component& c);
