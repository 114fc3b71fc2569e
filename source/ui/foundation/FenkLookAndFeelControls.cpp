// FenkLookAndFeel: knobs, sliders and buttons.
#include "ui/foundation/FenkLookAndFeel.h"

#include "ui/foundation/FenkLegibility.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinImages.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/foundation/FenkTextFit.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace
{
// Tests presence and ignores the value: a knob whose "smallKnob", "centreArc" or "respCurve"
// property is set to false still counts as having it. To turn such a feature off, the property has
// to be removed.
bool hasProperty (const juce::Component& c, const char* name)
{
    return c.getProperties().contains (name);
}

// Unlike hasProperty, this needs the property to be present and to convert to true, so a missing
// one and one set to false read alike.
bool isTrueProperty (const juce::Component& c, const char* name)
{
    if (auto* v = c.getProperties().getVarPointer (name))
        return (bool) *v;
    return false;
}

// Angles are in radians clockwise from twelve o'clock, as JUCE counts them. The last argument
// starts a new sub-path, without which a line would be drawn to the arc's first point.
juce::Path centredArc (float cx, float cy, float radius, float from, float to)
{
    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    return arc;
}

// Shared by the track and the value arc, so that the coloured arc covers the track at its full
// width.
const juce::PathStrokeType arcStroke (3.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
} // namespace

// With 64 frames and position 0.5, 63 * 0.5 = 31.5 rounds to frame 32; with 62 frames, 30.5 rounds
// to frame 30.
int fenkKnobFrameIndex (int frameCount, float sliderPos) noexcept
{
    if (frameCount <= 0)
        return -1;
    const float wanted = std::nearbyint ((float) (frameCount - 1) * sliderPos);
    // Written as a negated comparison so that a NaN position ends here too, rather than reaching
    // the conversion to int below, which is undefined for NaN.
    if (! (wanted > 0.0f))
        return 0;
    // Positions above 1 would index past the last frame without this limit.
    return std::min ((int) wanted, frameCount - 1);
}

// The outputs are written only when the result is true. With angles 1 to 5 and position 0.25,
// theta is 2: the plain arc runs from 1 to 2, the centred one from 2 to the middle at 3.
bool fenkValueArcAngles (float sliderPos, float startAngle, float endAngle, bool centreArc, float& arcFrom,
                         float& arcTo) noexcept
{
    const float theta = startAngle + sliderPos * (endAngle - startAngle);
    if (centreArc)
    {
        // Within a thousandth of the middle the arc would be a mere dot made of its round caps, so
        // none is reported. The negated form turns NaN away as well.
        if (! (std::abs (sliderPos - 0.5f) > 0.001f))
            return false;
        const float middle = startAngle + (endAngle - startAngle) * 0.5f;
        // Below the middle theta is the smaller angle, above it the larger; sorting them keeps
        // arcFrom at or below arcTo on both sides.
        arcFrom = std::min (middle, theta);
        arcTo = std::max (middle, theta);
        return true;
    }
    if (! (sliderPos > 0.001f))
        return false;
    arcFrom = startAngle;
    arcTo = theta;
    return true;
}

// Here sliderPos is a proportion of the travel, not a pixel position as in drawLinearSlider.
// Painting goes from back to front: body or well, grey track, value arc, pointer, then the small
// response curve, so each later part may overlap the earlier ones.
void FenkLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float startAngle, float endAngle, juce::Slider& slider)
{
    auto a = fenkpalette::accentA;
    // The property holds the colour as an ARGB number. Reading it as 64 bits first keeps values
    // with a high alpha byte intact, since 0xFF000000 and above do not fit a signed 32-bit
    // integer.
    if (auto* custom = slider.getProperties().getVarPointer ("accentColour"))
        a = juce::Colour ((juce::uint32) (juce::int64) *custom);
    const bool enabled = slider.isEnabled();
    // The dimmed colour serves the value arc, the plain look's pointer and the response curve, so
    // none of these applies bodyOpacity on top.
    if (! enabled)
        a = fenkScaleAlpha (a, 0.28f);
    // A disabled knob's body and pointer fade as its arc does, so that it
    // reads as disabled at a glance in every look (HIGH CONTRAST lifts only
    // its texts); not twice where the knob or a parent is faded already.
    const float bodyOpacity = fenkDisabledOpacity (&slider);

    const float cx = (float) x + (float) width / 2.0f;
    const float cy = (float) y + (float) height / 2.0f;
    // At 42 percent of the shorter side the track's stroke stays inside the bounds: a 60 by 60
    // knob has R = 25.2, and half of the 3.5 stroke brings its edge to 26.95 out of 30.
    const float R = (float) std::min (width, height) * 0.42f;
    // Must stay the same formula as in fenkValueArcAngles, or the pointer would no longer end
    // where the value arc does.
    const float theta = startAngle + sliderPos * (endAngle - startAngle);
    const float B = fenkcarapace::panelAlphaFor (&slider);
    const bool skin = fenkcarapace::isSkinActiveFor (&slider);
    // Both the well and at least one frame are required. This is what makes front() valid below
    // and keeps fenkKnobFrameIndex from returning -1 where its result is used as an index.
    const bool art = ! skin && knobWellImage.isValid() && ! knobFrames.empty();

    juce::Rectangle<float> artBox;
    if (skin)
    {
        // The layer object lives to the end of this block, so it spans the body alone; the arcs
        // and pointer that follow set their own alpha.
        FenkScopedLayer faded (g, bodyOpacity);
        fenkcarapace::drawKnobBody (g, cx, cy, R);
    }
    else if (art)
    {
        // A small knob's art is scaled to the shorter side; otherwise the first frame's design
        // width sets the size, whatever the component's bounds are. Well and frames share this one
        // box, which keeps them aligned.
        const float E = hasProperty (slider, "smallKnob") ? (float) std::min (width, height)
                                                           : fenkArtDesignWidth (knobFrames.front());
        artBox = { cx - E / 2.0f, cy - E / 2.0f, E, E };
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (bodyOpacity);
        g.drawImage (knobWellImage, artBox, juce::RectanglePlacement::stretchToFit);
    }

    g.setColour (juce::Colour (0xFF2A2A2A).withAlpha ((juce::uint8) juce::roundToInt (255.0f * B)));
    g.strokePath (centredArc (cx, cy, R, startAngle, endAngle), arcStroke);

    float arcFrom = 0.0f, arcTo = 0.0f;
    if (fenkValueArcAngles (sliderPos, startAngle, endAngle, hasProperty (slider, "centreArc"), arcFrom, arcTo))
    {
        g.setColour (fenkScaleAlpha (a, 0.6f * B));
        g.strokePath (centredArc (cx, cy, R, arcFrom, arcTo), arcStroke);
    }

    // Angle 0 points up and y grows downwards, so a point at distance r lies at cx + sin * r, cy -
    // cos * r. At a quarter turn that is r to the right of the centre.
    const float sinT = std::sin (theta), cosT = std::cos (theta);
    if (skin)
    {
        // The pointer is a line that starts away from the centre: with R = 25, K is 21 and the
        // line runs from about 7.1 to 18.9 along theta.
        const float K = 0.84f * R;
        g.setColour (fenkpalette::highlight.withAlpha ((juce::uint8) juce::roundToInt (255.0f * (enabled ? 1.0f : 0.4f) * B)));
        g.drawLine (cx + sinT * 0.34f * K, cy - cosT * 0.34f * K, cx + sinT * 0.9f * K, cy - cosT * 0.9f * K, 2.0f);
    }
    else if (art)
    {
        // No rotation is applied, as the frame picked for the position already shows the pointer
        // turned.
        const int frame = fenkKnobFrameIndex ((int) knobFrames.size(), sliderPos);
        g.setOpacity (bodyOpacity);
        g.drawImage (knobFrames[(size_t) frame], artBox, juce::RectanglePlacement::stretchToFit);
        // Opacity belongs to the graphics state and would otherwise carry over to images drawn
        // later with the same context.
        g.setOpacity (1.0f);
    }
    else
    {
        // The body colours fade by bodyOpacity, while the pointer uses a, which was already dimmed
        // for a disabled knob.
        const float K = 0.6f * R;
        g.setColour (fenkScaleAlpha (juce::Colour (0xFF1A1A1A), bodyOpacity));
        g.fillEllipse (cx - K, cy - K, 2.0f * K, 2.0f * K);
        g.setColour (fenkScaleAlpha (juce::Colour (0xFF303030), bodyOpacity));
        g.drawEllipse (cx - K, cy - K, 2.0f * K, 2.0f * K, 0.8f);
        const float K2 = 0.62f * K;
        const juce::Point<float> tip (cx + sinT * K2, cy - cosT * K2);
        g.setColour (a);
        g.drawLine (cx, cy, tip.x, tip.y, 1.8f);
        g.fillEllipse (tip.x - 2.0f, tip.y - 2.0f, 4.0f, 4.0f);
    }

    if (hasProperty (slider, "respCurve"))
    {
        // The curve's size follows the knob but is at least 6 wide. With R = 25 it is 6.5 wide and
        // 3.575 high, centred 17 below the knob's centre.
        const float P = std::max (0.26f * R, 6.0f);
        const float Q = 0.55f * P;
        const float left = cx - P / 2.0f;
        const float top = cy + 0.68f * R - Q / 2.0f;
        const float bottom = top + Q;
        juce::Path curve;
        curve.startNewSubPath (left, bottom);
        // The control points lie level with the ends, so the curve leaves and arrives flat, rising
        // from bottom left to top right as an S.
        curve.cubicTo (left + 0.55f * P, bottom, left + 0.45f * P, top, left + P, top);
        g.setColour (fenkScaleAlpha (fenkTowardsWhite (a, 0.8333333f), (enabled ? 0.9f : 0.5f) * B));
        g.strokePath (curve, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

// Three routes are tried in order: the slot painted for an active skin, the slot from bitmap art,
// then JUCE's own drawing. A slot whose images are not valid also ends at the last one. sliderPos
// is a pixel coordinate along the travel and is used directly to place the thumb.
void FenkLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float minSliderPos, float maxSliderPos,
                                        const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto v = fenkWinSkinOf (&slider);
    const bool horizontalSlot = v == "engineslot";
    const bool verticalSlot = v == "engineslotv";
    auto& images = fenkSkinImages();
    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    if ((horizontalSlot || verticalSlot) && fenkcarapace::isSkinActiveFor (&slider))
    {
        const float B = fenkcarapace::panelAlphaFor (&slider);
        if (horizontalSlot)
        {
            // Half of the groove's 4.25 thickness is 2.125, which centres it across the slider;
            // the vertical case below swaps the axes.
            fenkcarapace::drawSlotGroove (g, { fx, fy + fh / 2.0f - 2.125f, fw, 4.25f });
            fenkcarapace::drawSliderThumb (g, sliderPos, fy + fh / 2.0f, 4.75f, 7.0f, true, B);
        }
        else
        {
            fenkcarapace::drawSlotGroove (g, { fx + fw / 2.0f - 2.125f, fy, 4.25f, fh });
            fenkcarapace::drawSliderThumb (g, fx + fw / 2.0f, sliderPos, 7.0f, 4.75f, false, B);
        }
        return;
    }

    const auto& groove = images.engineSlotGroove;
    if (horizontalSlot && groove.isValid() && images.sliderThumb.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        const float gh = fenkArtDesignHeight (groove);
        g.drawImage (groove, { fx, fy + (fh - gh) / 2.0f, fw, gh }, juce::RectanglePlacement::stretchToFit);
        const auto& thumb = images.sliderThumb;
        // The offsets are fixed while the size comes from the art, so the thumb is centred on the
        // value for art of 9.5 by 16 design units. Art of another size needs other offsets.
        g.drawImage (thumb, { sliderPos - 4.75f, fy + fh / 2.0f - 8.0f, fenkArtDesignWidth (thumb),
                              fenkArtDesignHeight (thumb) },
                     juce::RectanglePlacement::stretchToFit);
        return;
    }
    if (verticalSlot && groove.isValid() && images.sliderThumbVertical.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        const float cx = fx + fw / 2.0f, cy = fy + fh / 2.0f;
        const float gh = fenkArtDesignHeight (groove);
        {
            // The groove art is horizontal, so it is laid out with the slider's height as its
            // length and turned a quarter about the centre. The saved state ends before the thumb
            // is drawn, which has upright art of its own.
            juce::Graphics::ScopedSaveState saved (g);
            g.addTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi, cx, cy));
            g.drawImage (groove, { cx - fh / 2.0f, cy - gh / 2.0f, fh, gh }, juce::RectanglePlacement::stretchToFit);
        }
        const auto& thumb = images.sliderThumbVertical;
        g.drawImage (thumb, { cx - 8.5f, sliderPos - 4.5f, fenkArtDesignWidth (thumb),
                              fenkArtDesignHeight (thumb) },
                     juce::RectanglePlacement::stretchToFit);
        return;
    }

    juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                            slider);
}

// JUCE insets the slider's travel by this radius, so changing it moves the thumb's end positions
// and not just its size.
int FenkLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    const auto v = fenkWinSkinOf (&slider);
    if (v == "engineslot" || v == "engineslotv")
        return 9;
    const auto style = slider.getSliderStyle();
    const bool horizontal = style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar
                            || style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
    // Half the size across the travel, at most 12: a horizontal slider 20 high gives 10, one 40
    // high gives 12.
    const float half = (float) (horizontal ? slider.getHeight() : slider.getWidth()) / 2.0f;
    return (int) std::min (12.0f, half);
}

// The colour JUCE passes in is ignored, because for a button that is on it would be the on colour.
// The face starts from the off colour and the on colour is laid over it further down.
void FenkLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool highlighted, bool down)
{
    const int w = button.getWidth(), h = button.getHeight();
    const float e = fenkDisabledOpacity (&button);
    const bool enabled = button.isEnabled();
    const bool on = button.getToggleState();
    // A button that is on gets the same pressed frame as one held down; a disabled one gets the
    // raised frame in either state.
    const bool pressed = enabled && (down || on);
    const juce::Rectangle<int> whole (0, 0, w, h);

    auto image = fenkSkinImageFor (&button);
    if (image.isValid())
    {
        const auto tint = juce::Colour (0xFF08090C).withAlpha ((juce::uint8) juce::roundToInt (255.0f * e));
        if (! fenkcarapace::paintSkinnedFrame (g, &button, whole, 3.0f, tint, pressed, e))
        {
            g.setOpacity (e);
            g.drawImage (image, whole.toFloat(), juce::RectanglePlacement::stretchToFit);
        }
    }
    else
    {
        // Without inheritance from parents: a colour set on a parent does not give the button a
        // face. A transparent result leaves the parent visible, with no frame or border.
        const auto c = button.findColour (juce::TextButton::buttonColourId, false);
        if (! c.isTransparent())
        {
            const auto tinted = fenkScaleAlpha (c, e);
            if (! fenkcarapace::paintSkinnedFrame (g, &button, whole, 3.0f, tinted, pressed, e))
            {
                const juce::Rectangle<float> box (0.5f, 0.5f, (float) w - 1.0f, (float) h - 1.0f);
                g.setColour (tinted);
                g.fillRoundedRectangle (box, 3.0f);
                // Derived from c rather than from the faded tint, so that the disabled fade is
                // applied once.
                g.setColour (fenkScaleAlpha (fenkTowardsWhite (c, 0.8f), e));
                g.drawRoundedRectangle (box, 3.0f, 0.7f);
            }
        }
    }

    if (isTrueProperty (button, "fkDefaultButton"))
    {
        g.setColour (fenkScaleAlpha (fenkpalette::accentA, e));
        g.drawRoundedRectangle (0.5f, 0.5f, (float) std::max (0, w - 1), (float) std::max (0, h - 1), 3.0f, 1.0f);
    }

    const juce::Rectangle<float> inner (2.0f, 2.0f, (float) std::max (0, w - 4), (float) std::max (0, h - 4));
    if (on)
    {
        // A disabled button that is on shows no on fill. drawButtonText matches this by taking the
        // off text colour for it.
        if (! enabled)
            return;
        // textButtonFace repeats this overlay to judge the text's contrast, so the colour and the
        // 0x80 alpha have to change in both places.
        g.setColour (button.findColour (juce::TextButton::buttonOnColourId).withAlpha ((juce::uint8) 0x80));
        g.fillRoundedRectangle (inner, 3.0f);
    }
    if (enabled && (down || highlighted))
    {
        // Drawn over the on fill when both apply. Held down is about half opaque, hovering a
        // fifth, and down wins when both are set.
        g.setColour (fenkpalette::highlight.withAlpha ((juce::uint8) (down ? 0x80 : 0x33)));
        g.fillRoundedRectangle (inner, 3.0f);
    }
}

// The face drawButtonBackground gives a text button, as far as it is the
// button's own: its colour (or the skinned frame's tint), lit by its on colour
// when on; transparent where the face is its parent's.
static juce::Colour textButtonFace (juce::TextButton& button, bool on)
{
    auto face = button.findColour (juce::TextButton::buttonColourId, false);
    if (fenkcarapace::isSkinActiveFor (&button))
        face = juce::Colour (0xFF08090C);
    else if (const auto art = fenkSkinImageFor (&button); art.isValid())
        face = fenklegible::faceOfArt (art);
    // A transparent face first becomes the dark panel colour. Overlaying the half-transparent on
    // colour on nothing would leave a face that is not opaque, and drawButtonText would then judge
    // the text against the panel instead of the lit button.
    if (on)
        face = (face.isTransparent() ? fenkpalette::deepPanel : face)
                   .overlaidWith (button.findColour (juce::TextButton::buttonOnColourId).withAlpha ((juce::uint8) 0x80));
    return face;
}

void FenkLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const bool on = button.getToggleState() && button.isEnabled();
    auto colour = button.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    // Both fades go in before the contrast step, so that step judges the colour as it will be
    // drawn.
    colour = fenkScaleAlpha (colour, fenkDisabledOpacity (&button) * fenkcarapace::panelAlphaFor (&button));
    // An enabled button's text stands out from its face in either state (a
    // face that is its parent's is taken as the product's dark panel); under
    // HIGH CONTRAST a disabled one's too, dimmer than an enabled one's: its
    // dimmed colour is lifted only as far as the minimum, never to the light
    // text an enabled button falls back to.
    if (button.isEnabled() || fenkpalette::highContrast)
    {
        const auto face = textButtonFace (button, on);
        const bool keepHue = ! button.isEnabled();
        if (face.isOpaque())
            colour = fenklegible::readableOn (colour, face, fenklegible::requiredContrast(), keepHue);
        else
            colour = fenklegible::onPanel (colour);
    }
    g.setColour (colour);
    if (isTrueProperty (button, fenkFitTextProperty))
    {
        // Smaller rather than squeezed when the box is narrower than the text.
        fenktextfit::draw (g, button.getButtonText(), getTextButtonFont (button, button.getHeight()),
                           button.getLocalBounds().reduced (1, 0), juce::Justification::centred);
        return;
    }
    g.setFont (getTextButtonFont (button, button.getHeight()));
    fenkui::drawFittedText (g, button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(),
                      juce::Justification::centred, 1);
}

// The side is the height less 4, held between 8 and 12, and the box is centred: height 14 gives
// side 10 at top 2, height 24 gives side 12 at top 6. Below a height of 8 the top is negative.
FenkToggleBox fenkToggleBoxFor (int height) noexcept
{
    const float side = (float) std::min (std::max (height - 4, 8), 12);
    return { side, ((float) height - side) / 2.0f };
}

void FenkLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const int w = button.getWidth(), h = button.getHeight();
    const float d = fenkDisabledOpacity (&button) * fenkcarapace::panelAlphaFor (&button);
    const auto box = fenkToggleBoxFor (h);
    const float s = box.side, t = box.top;
    const auto k = button.findColour (button.isEnabled() ? juce::ToggleButton::tickColourId
                                                         : juce::ToggleButton::tickDisabledColourId);

    // This replaces the tick colour's own alpha, with about 0.9 when hovered and 0.6 otherwise;
    // the tick itself keeps the colour's alpha.
    g.setColour (fenkScaleAlpha (k.withAlpha ((juce::uint8) (highlighted ? 229 : 153)), d));
    g.drawRoundedRectangle (3.5f, t + 0.5f, std::max (0.0f, s - 1.0f), std::max (0.0f, s - 1.0f), 2.0f, 1.0f);

    if (button.getToggleState())
    {
        // The margins of 0.24 and the tick's 0.52 add up to the whole side, which centres the
        // tick. For a side of 12 it spans x from 5.88 to 12.12.
        const float u = 3.0f + 0.24f * s, v = 0.52f * s, top = t + 0.24f * s;
        juce::Path tick;
        tick.startNewSubPath (u, top + v / 2.0f);
        tick.lineTo (u + 0.38f * v, top + v);
        tick.lineTo (u + v, top);
        g.setColour (fenkScaleAlpha (k, d));
        g.strokePath (tick, juce::PathStrokeType (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    g.setColour (fenkScaleAlpha (button.findColour (juce::ToggleButton::textColourId), d));
    g.setFont (getBaseFont());
    // The text begins 6 px after the box, which itself starts at 3: a side of 12 gives 21. A
    // button 100 wide leaves 77 px for the text.
    const int x0 = (int) (s + 3.0f) + 6;
    fenkui::drawFittedText (g, button.getButtonText(), x0, 0, std::max (0, w - x0 - 2), h, juce::Justification::centredLeft, 1);
}
