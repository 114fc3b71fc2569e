// What the mod overlay draws over its targets: the active slot's routing
// (an arc on a knob, a bar along a slider), ASSIGN marks, the show-all
// stacks, the live dot of moving targets and the connect/disconnect flash;
// and the refresh that repaints only what moves.

#include "ui/modulation/FenkModOverlay.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/modulation/FenkModOverlayGeometry.h"

#include <cmath>

namespace
{
// Compared with the magnitude of a depth, so negative routings are drawn too, and a depth of
// exactly 0.001 is not.
constexpr float routedDepth = 0.001f;
// In normalised units: a value has to leave its base by more than 0.3 % of the travel to count as
// moving. The refresh and both paint methods share this limit, so that they agree on which targets
// have a dot.
constexpr float movingDelta = 0.003f;

// The audio thread's modulation offset of a parameter's target, 0 when not
// finite; the audio thread writes it, a relaxed read of one float.
float modulationOffsetOf (const FenkAudioProcessor& processor, int target)
{
    // Relaxed order is enough, since no other data is read on the strength of this value.
    float m = processor.liveOffset[(size_t) target].load (std::memory_order_relaxed);
    // For the targets of the table the XY pads' share arrives separately and is added here. The
    // finite check below then covers the sum of both.
    if (target >= fenkmodtargets::firstTableTarget && target <= fenkmodtargets::lastTableTarget)
        m += processor.xyPadModFor (target);
    return std::isfinite (m) ? m : 0.0f;
}

// Wider than the dot's radius of 2.5 px, so that a repaint also wipes a dot centred on the
// target's edge.
constexpr int liveRepaintMargin = 11;
constexpr float dotDiameter = 5.0f;
constexpr juce::uint8 dotAlpha = 0xE6;
// A routing stroke reaches past its target by at most this (stacks, dots).
constexpr int paintReach = 40;

// "Dimmed alpha a": the alpha byte becomes round(255 a), then 60 % of that.
juce::Colour dimmed (juce::Colour c, float a)
{
    const int byte = (int) std::lround (255.0f * a);
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, (int) std::lround (byte * 0.6)));
}

// Scales the alpha the colour already has, unlike dimmed, so it can fade a colour that was dimmed
// before: 115 times 0.2 gives 23.
juce::Colour withAlphaTimes (juce::Colour c, float f)
{
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, (int) std::lround (c.getAlpha() * f)));
}

juce::Colour neutralColour()
{
    return fenkpalette::dimText;
}

// Routing strokes: curved joints, round caps; dashed for a routing with a
// remap. The dashes end square: round caps as wide as the stroke would
// close gaps no wider than it (the knob band's 6 px gaps entirely).
void strokeRouting (juce::Graphics& g, const juce::Path& path, float thickness, bool dashed, float dash = 0.0f,
                    float gap = 0.0f)
{
    if (! dashed)
    {
        g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        return;
    }
    const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    // The pair is dash length, then gap length. Without explicit values a stroke of 2.4 gets the
    // minimum dash of 4 (1.3 x 2.4 is only 3.12) and the minimum gap of 3; a stroke of 3.6 gets
    // 4.68 and 3.6.
    const float lengths[2] = { dash > 0.0f ? dash : juce::jmax (1.3f * thickness, 4.0f),
                               gap > 0.0f ? gap : juce::jmax (thickness, 3.0f) };
    juce::Path dashedPath;
    // The result is already the outline of the dashes at their full thickness, which is why it is
    // filled and not stroked.
    stroke.createDashedStroke (dashedPath, path, lengths, 2);
    g.fillPath (dashedPath);
}

juce::Path linePath (float x1, float y1, float x2, float y2)
{
    juce::Path p;
    p.startNewSubPath (x1, y1);
    p.lineTo (x2, y2);
    return p;
}

juce::Path arcPath (float cx, float cy, float radius, float depth)
{
    juce::Path p;
    // Angle 0 is the top and positive angles run clockwise, so depth 0.5 ends at three o'clock and
    // -0.5 at nine. The clamp keeps a larger depth from passing the half circle that depth 1 or -1
    // draws.
    p.addCentredArc (cx, cy, radius, radius, 0.0f, 0.0f, juce::jlimit (-1.0f, 1.0f, depth) * juce::MathConstants<float>::pi,
                     true);
    return p;
}

void drawDot (juce::Graphics& g, float x, float y)
{
    g.setColour (fenkpalette::highlight.withAlpha (dotAlpha));
    g.fillEllipse (x - 0.5f * dotDiameter, y - 0.5f * dotDiameter, dotDiameter, dotDiameter);
}
} // namespace

//==============================================================================
void FenkModOverlay::setProcessor (FenkAudioProcessor* p)
{
    processor = p;
    // Filled with nulls before the lookup, so no pointer of a former processor survives, even when
    // the new one is null. The lookup happens once here because painting and refreshing need the
    // parameters for target after target. An entry that stays null marks a target without a
    // parameter, whose values come from liveValuesFor.
    targetParameters.assign ((size_t) fenkmodtargets::targetCount, nullptr);
    if (processor != nullptr)
        for (int t = 0; t < fenkmodtargets::targetCount; ++t)
            targetParameters[(size_t) t] = processor->parameters.getParameter (modTargetIdAt (t));
}

// Null means either an index outside the cache or a target that is no parameter; callers treat
// both alike.
juce::RangedAudioParameter* FenkModOverlay::parameterOf (int target) const noexcept
{
    return target >= 0 && (size_t) target < targetParameters.size() ? targetParameters[(size_t) target] : nullptr;
}

// Finds where the target stands with its modulation applied. For a parameter this is its value
// plus the offset, clamped to 0..1; for another target it is what liveValuesFor reports, or 0 when
// that is missing or declines.
float FenkModOverlay::liveValue (int target) const
{
    if (processor == nullptr || target < 0 || target >= fenkmodtargets::targetCount)
        return 0.0f;
    auto* parameter = parameterOf (target);
    if (parameter == nullptr)
    {
        float base = 0.0f, live = 0.0f;
        if (liveValuesFor && liveValuesFor (target, base, live))
            return live;
        return 0.0f;
    }

    const float raw = parameter->getValue();
    // raw is the stored value and base the same value after the parameter's curve. Which of them
    // receives the offset depends on the branches below.
    const float base = fenkcurve::curvedNormalisedValue (*parameter, raw);
    float m = modulationOffsetOf (*processor, target);

    const auto& range = processor->modTargetRanges.at (target);
    const auto& normalisable = range.hasParameter ? range.range : parameter->getNormalisableRange();
    // With an active curve the offset goes in ahead of the curve, so it is added to raw and has to
    // be normalised first. An offset of 50 on a range from 0 to 200 becomes 0.25, and a raw value
    // of 0.5 then enters the curve as 0.75. A range without width gives no offset, which avoids
    // dividing by zero.
    if (processor->modTargetRanges.hasActiveCurve (target))
    {
        if (! range.normalisedOffsets)
        {
            const float width = normalisable.end - normalisable.start;
            m = width > 0.0f ? m / width : 0.0f;
        }
        return fenkcurve::curvedNormalisedValue (*parameter, juce::jlimit (0.0f, 1.0f, raw + m));
    }
    if (range.normalisedOffsets)
        return juce::jlimit (0.0f, 1.0f, base + m);
    // Here the offset is in the parameter's own units, so it is added there and converted back; on
    // a skewed range, adding it after the conversion would land elsewhere. On a linear range from
    // 0 to 200, base 0.5 and offset 30 give 130, thus 0.65. An offset past either end stops at
    // that end.
    const float plain = juce::jlimit (normalisable.start, normalisable.end, normalisable.convertFrom0to1 (base) + m);
    return juce::jlimit (0.0f, 1.0f, normalisable.convertTo0to1 (plain));
}

float FenkModOverlay::liveDelta (int target) const
{
    if (processor == nullptr || target < 0 || target >= fenkmodtargets::targetCount)
        return 0.0f;
    // Compared with the curved value because liveValue is curved as well. Against the raw value, a
    // parameter with a curve would seem to move without any modulation.
    if (auto* parameter = parameterOf (target))
        return std::abs (liveValue (target) - fenkcurve::curvedNormalisedValue (*parameter, parameter->getValue()));
    float base = 0.0f, live = 0.0f;
    if (liveValuesFor && liveValuesFor (target, base, live))
        return std::abs (live - base);
    return 0.0f;
}

void FenkModOverlay::refreshLiveTargets()
{
    if (processor == nullptr)
        return;
    updateExpandFromMouse();
    for (const auto& e : targets)
    {
        // A parameter's target without modulation shows its own value, and
        // one that was not moving on the last tick needs no repaint.
        const bool wasMoving = ! liveMoving.empty() && liveMoving.count (e.target) != 0;
        // The shortcut applies to parameters only. Other targets have no offset to look at here,
        // so their movement can only be found through liveDelta.
        if (! wasMoving && e.target >= 0 && e.target < fenkmodtargets::targetCount && parameterOf (e.target) != nullptr
            && modulationOffsetOf (*processor, e.target) == 0.0f)
            continue;
        const bool moving = liveDelta (e.target) > movingDelta;
        // A target that has just come to rest is repainted as well, or its last dot would stay on
        // screen.
        if (moving || wasMoving)
            repaint (e.bounds.expanded (liveRepaintMargin));
        if (moving)
            liveMoving.insert (e.target);
        else
            liveMoving.erase (e.target);
    }
}

//==============================================================================
void FenkModOverlay::paint (juce::Graphics& g)
{
    if (processor == nullptr)
        return;
    FenkScopedLayer layer (g, fenkcarapace::overlayAlphaFor (this));
    for (const auto& e : targets)
    {
        // Skipping what lies outside the clip keeps the small repaints of refreshLiveTargets
        // cheap. The area is widened first because strokes and stacks reach beyond the control.
        if (! g.clipRegionIntersects (e.bounds.getUnion (e.altArea.isEmpty() ? e.bounds : e.altArea)
                                          .expanded (paintReach)))
            continue;
        if (e.isRect)
            paintRectTarget (g, e);
        else
            paintRoundTarget (g, e);
    }
    // Comes last, so the marks, the wire and the ghost of a drag lie above the routings.
    paintSourceDrag (g);
}

void FenkModOverlay::paintRectTarget (juce::Graphics& g, const ModTarget& e)
{
    const int t = e.target;
    const int sa = activeSlot();
    // Without a valid active slot the depth counts as 0. That makes routed false, so nothing below
    // asks the processor about such a slot.
    const float da = sa >= 0 && sa < 12 ? processor->getModDepth (sa, t) : 0.0f;
    const bool routed = std::abs (da) > routedDepth;
    const bool moving = liveDelta (t) > movingDelta;
    const auto stack = showAll ? routedSlotsFor (t) : std::vector<int>();
    if (! assignMode && ! routed && ! moving && stack.empty())
        return;

    const bool vertical = e.vertical;
    const auto b = e.bounds.toFloat();
    const float cx = b.getX() + 0.5f * b.getWidth(), cy = b.getY() + 0.5f * b.getHeight();
    const float half = 0.5f * (vertical ? b.getHeight() : b.getWidth());
    const juce::Colour bypassColour (bypassColourArgb);
    // The clamp keeps the index inside the colour table: a slot of -1 borrows the colour of slot
    // 0.
    const auto slotColour = [this] (int s) { return slotColours[(size_t) juce::jlimit (0, 11, s)]; };

    // A track across the control at offset `at` from its edge, and a routing
    // stroke from its centre by depth d (up / right positive).
    const auto track = [&] (float at) {
        return vertical ? linePath (at, b.getY(), at, b.getBottom()) : linePath (b.getX(), at, b.getRight(), at);
    };
    const auto stroke = [&] (float at, float d) {
        // On a control 80 px long half is 40, so depth 0.5 draws 20 px from the centre. The
        // vertical case subtracts because y grows downwards.
        const float amount = juce::jlimit (-1.0f, 1.0f, d) * half;
        return vertical ? linePath (at, cy, at, cy - amount) : linePath (cx, at, cx + amount, at);
    };

    for (int j = 0; j < (int) stack.size(); ++j)
    {
        const int s = stack[(size_t) j];
        // The place follows the order in the stack and not the slot number, so slots missing from
        // the stack leave no gap.
        const float at = fenkmodgeom::barPosition (e.bounds, vertical, j);
        const bool hovered = hoveredTarget == t && hoveredSlot == s;
        const float d = processor->getModDepth (s, t);
        const bool bypassed = processor->isRouteBypassed (s, t);
        const auto base = bypassed ? bypassColour : slotColour (s);
        g.setColour (dimmed (base, hovered ? 0.28f : 0.16f));
        g.strokePath (track (at), juce::PathStrokeType (hovered ? 2.0f : 1.4f));
        if (std::abs (d) > routedDepth)
        {
            g.setColour (bypassed ? bypassColour.withAlpha (0.5f) : dimmed (slotColour (s), hovered ? 1.0f : 0.75f));
            strokeRouting (g, stroke (at, d), hovered ? 3.0f : 2.4f, processor->routeRemapActive (s, t));
        }
    }

    // A second exit: the stack may have been the only reason to get this far, and then the centre
    // of the control stays empty.
    if (! assignMode && ! routed && ! moving)
        return;
    const float centre = vertical ? cx : cy;
    g.setColour (assignMode ? dimmed (slotColour (sa), 0.5f) : dimmed (neutralColour(), 0.35f));
    g.strokePath (track (centre), juce::PathStrokeType (assignMode ? 2.0f : 1.4f));
    g.setColour (dimmed (neutralColour(), 0.35f));
    g.strokePath (vertical ? linePath (cx - 3.0f, cy, cx + 3.0f, cy) : linePath (cx, cy - 3.0f, cx, cy + 3.0f),
                  juce::PathStrokeType (1.0f));
    if (routed)
    {
        g.setColour (processor->isRouteBypassed (sa, t) ? bypassColour.withAlpha (0.5f) : dimmed (slotColour (sa), 0.5f));
        strokeRouting (g, stroke (centre, da), 3.0f, processor->routeRemapActive (sa, t));
    }
    if (moving)
    {
        const float v = liveValue (t);
        if (vertical)
        {
            drawDot (g, cx, b.getY() + v * b.getHeight());
            return;
        }
        std::optional<float> position;
        // Lets the owner place the dot on a control whose positions are not linear. True with a
        // position draws it there, true without one draws no dot, and false falls back to the
        // linear place below.
        if (mapLivePosition && mapLivePosition (t, v, position))
        {
            if (position.has_value())
                drawDot (g, *position, cy);
            return;
        }
        drawDot (g, b.getX() + v * b.getWidth(), cy);
    }
}

void FenkModOverlay::paintRoundTarget (juce::Graphics& g, const ModTarget& e)
{
    const int t = e.target;
    const int sa = activeSlot();
    const float da = sa >= 0 && sa < 12 ? processor->getModDepth (sa, t) : 0.0f;
    const bool routed = std::abs (da) > routedDepth;
    const auto stack = showAll ? routedSlotsFor (t) : std::vector<int>();
    const auto round = fenkmodgeom::roundOf (e.bounds);
    const float cx = round.cx, cy = round.cy, r = round.r;
    const juce::Colour bypassColour (bypassColourArgb);

    // While one target's stack is expanded, the stacks of the others fade to 20 %. The active
    // slot's arc, the live dot and the flash do not use this factor and keep their strength.
    const float dim = expandedTarget >= 0 && expandedTarget != t ? 0.2f : 1.0f;
    for (int j = 0; j < (int) stack.size(); ++j)
    {
        const int s = stack[(size_t) j];
        const float radius = round.stackRadius (j);
        const bool hovered = hoveredTarget == t && hoveredSlot == s;
        const float d = processor->getModDepth (s, t);
        const bool bypassed = processor->isRouteBypassed (s, t);
        const auto base = bypassed ? bypassColour : slotColours[(size_t) juce::jlimit (0, 11, s)];
        // Rounds in the same two steps as dimmed, with the fade as a further factor: hovered gives
        // byte 71, then 42.6 becomes 43 at full strength, or 8.52 becomes 9 when faded.
        const int trackByte = (int) std::lround (255.0f * (hovered ? 0.28f : 0.16f));
        g.setColour (base.withAlpha ((juce::uint8) juce::jlimit (0, 255, (int) std::lround (trackByte * 0.6f * dim))));
        g.drawEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius, hovered ? 2.0f : 1.4f);
        if (std::abs (d) > routedDepth)
        {
            const auto colour = bypassed ? bypassColour.withAlpha (0.5f)
                                         : dimmed (slotColours[(size_t) juce::jlimit (0, 11, s)], hovered ? 1.0f : 0.75f);
            g.setColour (withAlphaTimes (colour, dim));
            strokeRouting (g, arcPath (cx, cy, radius, d), hovered ? 3.6f : 2.4f, processor->routeRemapActive (s, t));
        }
    }

    // A target that belongs to the active slot itself gets no ASSIGN ring; canSourceDrive refuses
    // the same pairing for a drag.
    if (assignMode && ! isOwnTarget (sa, t))
    {
        const float radius = r + fenkmodgeom::ringOuter;
        g.setColour (dimmed (currentSlotColour, 0.5f));
        g.drawEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius, 3.0f);
    }

    if (routed)
    {
        // The 6 px band from r - 2 to r + 4.
        g.setColour (processor->isRouteBypassed (sa, t) ? bypassColour.withAlpha (0.5f) : dimmed (currentSlotColour, 0.5f));
        // A 6 px stroke centred on r + 1 fills exactly that band. The dash of 7.8 is 1.3 times the
        // thickness and the gap equals it.
        strokeRouting (g, arcPath (cx, cy, r + 1.0f, da), 6.0f, processor->routeRemapActive (sa, t), 7.8f, 6.0f);
    }

    if (liveDelta (t) > movingDelta)
    {
        const float live = liveValue (t);
        // Measured clockwise from the top: value 0 gives 1.2 pi at the lower left, 0.5 gives 2 pi
        // at the top, and 1 gives 2.8 pi at the lower right. With this angle x uses the sine and y
        // the negated cosine.
        const float theta = juce::MathConstants<float>::pi * (1.2f + 1.6f * live);
        drawDot (g, cx + r * std::sin (theta), cy - r * std::cos (theta));
    }

    // The flash uses the same radius as the ASSIGN ring and is drawn after it, so it covers that
    // ring while it fades.
    if (t == flashTarget && flashAlpha > 0.001f)
    {
        const float radius = r + fenkmodgeom::ringOuter;
        g.setColour (flashColour.withAlpha (flashAlpha * 0.9f));
        g.drawEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius, 2.5f);
    }
}
