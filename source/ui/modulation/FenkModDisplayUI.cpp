/*
 * Draws one modulation slot's source as a curve or a level bar with a live marker, and turns mouse
 * presses on an envelope into bend and type edits. The source type picks the view, and painting
 * branches on it after the ground and the centre line are down. Envelope drawing, marker placement
 * and mouse hits share one geometry, computed afresh from the parameters each time, so they agree
 * on where a segment lies. Live values come from relaxed atomics in the processor, while edits go
 * back through its setters. The processor pointer may be null, in which case nothing is drawn or
 * edited.
 */
#include "ui/modulation/FenkModDisplayUI.h"

#include "modulation/FenkSegmentShape.h"
#include "modulation/FenkSlotFunctions.h"
#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "state/FenkValueText.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/foundation/FenkSkinPaint.h"
#include "ui/modulation/FenkModDisplayParts.h"
#include "ui/foundation/FenkPaintWatch.h"

#include <cmath>

namespace
{
// The contextSource ID that pressureText tests for; contextValueText has no case of its own for
// it, so its value prints on the 0..127 scale.
constexpr int pressureContext = 6;
constexpr juce::uint32 pressureWindowMs = 1000;
// Counts intervals, not points: the loops run from 0 to this value inclusive, so a curve has 97
// points and its last one lands on the right edge.
constexpr int curvePoints = 96;
const juce::Colour centreLineColour (0xFF262626);
const juce::Colour secondaryText (0xFFB4B4B4);

// Zero gets a plus sign too, so 0 with two decimals reads "+0.00"; a negative value brings its own
// minus.
juce::String signedFixed (float x, int decimals)
{
    return (x >= 0.0f ? "+" : "") + juce::String (x, decimals);
}

float smoother (float x) noexcept
{
    return x * x * x * (x * (6.0f * x - 15.0f) + 10.0f);
}
} // namespace

// Any type without a drawing of its own falls to the level bar, so a new source type shows
// something without a change here.
FenkModDisplayUI::View FenkModDisplayUI::view() const noexcept
{
    switch (sourceType)
    {
        case talven::sourceLfo: return View::shape;
        case talven::sourceEnv: return View::envelope;
        case talven::sourceMseg: return View::mseg;
        default: return View::level;
    }
}

juce::String FenkModDisplayUI::viewTitle() const
{
    switch (view())
    {
        case View::shape: return "SHAPE";
        case View::envelope: return "ENVELOPE";
        case View::mseg: return "MSEG";
        case View::level: break;
    }
    return "LEVEL";
}

// Slots count from 0 but parameter IDs from 1, so slot 0 with "atk" reads "lfo1_atk". The "lfo"
// prefix serves envelope slots as well. The fallbacks of rawParameter apply, so an unknown key
// reads as 0.
float FenkModDisplayUI::slotParam (const char* key) const
{
    return fenkmoddisplay::rawParameter (processor, "lfo" + juce::String (clampedSlot() + 1) + "_" + key);
}

float FenkModDisplayUI::displayDepth() const
{
    if (processor == nullptr)
        return 0.0f;
    const int s = clampedSlot();
    // The base depth passes through its response curve before the offset is added, so the offset
    // counts in curved units: 0.8 plus an offset of 0.5 gives 1.3, which the return clamps to 1.
    float depth = processor->curvedValueOf (
        processor->parameters.getRawParameterValue ("lfo" + juce::String (s + 1) + "_depth"));
    // An inactive slot's keys are not evaluated: its last offset is stale.
    if (processor->isModSlotActive (s))
    {
        // Each slot owns a run of slotKeysPerSlot target keys, and depth is the second of them,
        // hence the + 1.
        const int depthKey = fenkmodtargets::firstSlotTarget + fenkmodtargets::slotKeysPerSlot * s + 1;
        const float offset = processor->liveOffset[(size_t) depthKey].load (std::memory_order_relaxed);
        // A non-finite offset is dropped on its own, so the base depth still shows; the check at
        // the return covers a bad base depth.
        if (std::isfinite (offset))
            depth += offset;
    }
    return std::isfinite (depth) ? juce::jlimit (0.0f, 1.0f, depth) : 0.0f;
}

juce::String FenkModDisplayUI::pressureText (juce::uint32 nowMs) const
{
    if (processor == nullptr || sourceType != talven::sourceContext
        || processor->modEngine.slots[(size_t) clampedSlot()].contextSource != pressureContext)
        return {};
    // The stamps are millisecond counters (0: never), so the ages wrap safely.
    auto recent = [nowMs] (const std::atomic<uint32_t>& stamp) {
        const auto at = stamp.load (std::memory_order_relaxed);
        // Unsigned subtraction gives the true age across a counter wrap: a stamp of 4294967200
        // read at 100 is 196 ms old. The zero test comes first because 0 would otherwise look
        // recent just after the counter starts or wraps.
        return at != 0 && (juce::uint32) (nowMs - at) < pressureWindowMs;
    };
    // Per-note pressure is tested first, so it wins when both kinds arrived within the window.
    if (recent (processor->midiIntake.notePressureStamp))
        return "PER-NOTE";
    if (recent (processor->midiIntake.channelPressureStamp))
        return "CHANNEL";
    return {};
}

bool FenkModDisplayUI::showsNoSidechain() const
{
    if (processor == nullptr || sourceType != talven::sourceFollow)
        return false;
    const int s = clampedSlot();
    return processor->modEngine.slots[(size_t) s].followerTap == 1
        && processor->modBlock.inputMissing[(size_t) s].load (std::memory_order_relaxed);
}

FenkModDisplayUI::EnvGeometry FenkModDisplayUI::envelopeGeometry() const
{
    EnvGeometry geo;
    const float A = (float) getWidth() - 16.0f, B = (float) getHeight() - 40.0f;
    // Leaves valid false when there is no room or no processor. Callers must check it before using
    // the other fields, which are then all zero.
    if (processor == nullptr || A < 4.0f || B < 4.0f)
        return geo;
    geo.mode = juce::jlimit (0, 2, (int) processor->modEngine.slots[(size_t) clampedSlot()].envMode);
    const float hold = slotParam ("hold");
    // Widths follow the square root of the times, so short stages stay visible beside long ones.
    // Times of 0.01 attack, 0 hold, 0.09 decay and 0.16 release give roots 0.1, 0, 0.3 and 0.4.
    // Over a width of 160 that is 20, 0, 60 and 80 pixels, so attackEnd is 28, decayEnd 88 and
    // right 168.
    const float a = std::sqrt (juce::jmax (slotParam ("atk"), 0.001f));
    // A hold of zero takes no width at all, unlike the other stages, whose times are floored at
    // 0.001.
    const float h = hold > 0.0f ? std::sqrt (juce::jmax (hold, 0.001f)) : 0.0f;
    const float d = std::sqrt (juce::jmax (slotParam ("dec"), 0.001f));
    // Only a sustaining envelope gives the release (and its plateau) width.
    const float r = geo.mode == 0 ? std::sqrt (juce::jmax (slotParam ("rel"), 0.001f)) : 0.0f;
    const float total = juce::jmax (a + h + d + r, 0.001f);
    geo.x0 = 8.0f;
    geo.attackEnd = geo.x0 + A * a / total;
    geo.holdEnd = geo.attackEnd + A * h / total;
    geo.decayEnd = geo.holdEnd + A * d / total;
    geo.right = A + 8.0f;
    // The plateau takes the first 40 percent of the release's share: from 88 to 168 it ends at
    // 120. In the other modes that share is nil and sustainEnd falls together with decayEnd.
    geo.sustainEnd = geo.decayEnd + 0.4f * (geo.right - geo.decayEnd);
    geo.top = 20.0f;
    geo.bottom = B + 20.0f;
    geo.height = B;
    geo.sustain = juce::jlimit (0.0f, 1.0f, slotParam ("sus"));
    // y grows downwards, so a level is subtracted from the bottom.
    geo.sustainY = geo.bottom - geo.sustain * B;
    geo.valid = true;
    return geo;
}

std::optional<juce::Point<float>> FenkModDisplayUI::envelopeMarker (const EnvGeometry& geo, int stage, float seconds) const
{
    if (! geo.valid || processor == nullptr)
        return std::nullopt;
    const int s = clampedSlot();
    // A negative or non-finite time counts as the start of the stage.
    const float t = std::isfinite (seconds) ? juce::jmax (0.0f, seconds) : 0.0f;
    // Progress through a stage, held to 0..1, so a time past the stage's length parks the marker
    // at its end. The floor of 0.001 prevents a division by zero.
    const auto fraction = [t] (float length) { return juce::jlimit (0.0f, 1.0f, t / juce::jmax (length, 0.001f)); };
    const auto yOf = [&geo] (float v) { return geo.bottom - geo.height * juce::jlimit (0.0f, 1.0f, v); };
    // x moves evenly with time while y comes from the segment's shape and bend, the same settings
    // paintEnvelope draws with, which keeps the marker on the contour. With an attack of 0.5 s,
    // 0.25 s gives u = 0.5, halfway between xFrom and xTo.
    const auto along = [&] (int segment, float xFrom, float xTo, float a, float b, float u) {
        const float v = evalSegmentShape (processor->getEnvStageShape (s, segment), processor->getEnvStageCurve (s, segment),
                                          a, b, u);
        return juce::Point<float> (xFrom + u * (xTo - xFrom), yOf (v));
    };
    switch (stage)
    {
        // Stages and segments number differently: stages 1, 3 and 5 move along segments 0, 1 and
        // 2, while hold and sustain have no shape to evaluate.
        case 1: return along (0, geo.x0, geo.attackEnd, 0.0f, 1.0f, fraction (slotParam ("atk")));
        case 2: return juce::Point<float> (geo.attackEnd + fraction (slotParam ("hold")) * (geo.holdEnd - geo.attackEnd),
                                           geo.top);
        case 3: return along (1, geo.holdEnd, geo.decayEnd, 1.0f, geo.sustain, fraction (slotParam ("dec")));
        // Sustain has no set length, so the marker waits at the start of the plateau.
        case 4: return juce::Point<float> (geo.decayEnd, geo.sustainY);
        // The release runs from the sustain level down to 0, as the contour is drawn, whatever
        // level the voice had when it was released.
        case 5: return along (2, geo.sustainEnd, geo.right, geo.sustain, 0.0f, fraction (slotParam ("rel")));
        default: return std::nullopt;
    }
}

// Shapes 0 to 3 depend on the phase alone and span -1..1; shapes 5 to 7 run from b to c, so their
// range is that of the two random values.
float FenkModDisplayUI::lfoShapeValue (int shape, float p, float b, float c)
{
    switch (shape)
    {
        case 0: return std::sin (juce::MathConstants<float>::twoPi * p);
        case 1: return p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
        case 2: return 2.0f * p - 1.0f;
        case 3: return p < 0.5f ? 1.0f : -1.0f;
        // Smoothstep easing: the value leaves b and reaches c with zero slope, where case 6 moves
        // in a straight line.
        case 5: return b + (c - b) * p * p * (3.0f - 2.0f * p);
        case 6: return b + (c - b) * p;
        case 7:
        {
            // Two layers are mixed: one at double speed with half weight, one at normal speed with
            // full weight. Dividing by 1.5, the sum of the weights, keeps the result between b and
            // c. For b = 0, c = 1 and p = 0.25, q is 0.5 and the result is (0.25 + 0.104) / 1.5,
            // about 0.236.
            const float q = 2.0f * p - std::floor (2.0f * p);
            return ((b + (c - b) * smoother (q)) * 0.5f + (b + (c - b) * smoother (p))) / 1.5f;
        }
        default: return b;   // STEPPY RND holds; LORENZ and ROSSLER are not drawn
    }
}

juce::String FenkModDisplayUI::contextValueText (int context, float x, int cc)
{
    // Only the cases that print u are held to 0..1 by this; those that use x keep its sign and may
    // exceed the range.
    const float u = juce::jlimit (0.0f, 1.0f, x);
    switch (context)
    {
        // Scales x around note 60: -1 gives note 24 and 1 gives note 96.
        case 1: case 12: return fenktext::midiNoteName (juce::roundToInt (x * 36.0f + 60.0f));   // KEYTRACK, LAST NT
        case 2: case 5: case 14: return signedFixed (x, 2);                                     // NOTE RANDOM, PITCH BEND, UNI #
        case 7: case 13: return juce::String (juce::roundToInt (x * 16.0f));                    // POLY, VOICE #
        case 8:                                                                                  // NOTE CT
        {
            // Turns 0..1 into eighths counted from one: 0 gives "1/8", 1 gives k = 7 and "8/8".
            // Values outside are held to those two ends.
            const int k = juce::roundToInt (x * 7.0f);
            return juce::String (k < 0 ? 1 : juce::jmin (k + 1, 8)) + "/8";
        }
        case 9: return x >= 0.0f ? "+1" : "-1";                                                   // ALT
        case 10: return juce::String (juce::roundToInt (x * 48.0f)) + " st";                     // CHORD
        case 11: return juce::String (x * 15.0f, 1) + "/s";                                      // DENSITY
        case 15:                                                                                 // INTERVAL
        {
            const int st = juce::roundToInt (x * 24.0f);
            return (st >= 0 ? "+" : "") + juce::String (st) + " st";
        }
        case 18: return x >= 0.5f ? "ON" : "OFF";                                                // GATE
        case 19: return juce::String (u * 4.0f, 1) + " s";                                       // DURATION
        // A negative controller number means there is none to name, so the prefix is dropped and
        // the 0..127 value stands alone.
        case 20: return (cc >= 0 ? "CC" + juce::String (cc) + " " : juce::String()) + juce::String (juce::roundToInt (u * 127.0f));
        case 21: case 23: return juce::String (u, 2);                                            // CHORD RANK, SLIDE
        case 22: return signedFixed (juce::jlimit (-1.0f, 1.0f, x), 2);                          // NOTE BEND
        default: break;
    }
    // The IDs in 0..23 without a case above share the 0..127 format; an ID outside that range has
    // no text, and the caller then draws none.
    if (context < 0 || context > 23)
        return {};
    return juce::String (juce::roundToInt (u * 127.0f));
}

// The live value is read once and captured by value, so a whole curve is drawn with the same gate
// or INPUT B, and the returned function may outlive this call. The slot index is used as given, so
// callers must pass a clamped one.
std::function<float (float)> FenkModDisplayUI::inputBStage (int s) const
{
    const int func = processor != nullptr ? (int) processor->modEngine.slots[(size_t) s].func : 0;
    if (processor == nullptr || ! processor->modEngine.funcActive (s))
        return [] (float v) { return v; };
    if (isComparatorFunc (func))
    {
        const float gate = juce::jlimit (0.0f, 1.0f, processor->editorFeeds.modDisplayFeeds[(size_t) s].inputBGate.load (std::memory_order_relaxed));
        // The gate is a level in 0..1 rather than a switch: at 0.5 a value of 0.8 is drawn as 0.4.
        return [gate] (float v) { return juce::jlimit (-1.0f, 1.0f, v * gate); };
    }
    const float inputB = juce::jlimit (-1.0f, 1.0f, processor->editorFeeds.modDisplayFeeds[(size_t) s].inputB.load (std::memory_order_relaxed));
    return [func, inputB] (float v) { return combineArithmetic (func, v, inputB); };
}

int FenkModDisplayUI::segmentAt (float x) const
{
    const auto geo = envelopeGeometry();
    // holdEnd is left out on purpose of the hit areas: a press on the hold plateau edits the decay
    // segment, and one on the sustain plateau edits the release.
    return geo.valid ? fenkmoddisplay::segmentAt (x, geo.x0, geo.attackEnd, geo.decayEnd, geo.right) : -1;
}

juce::PopupMenu FenkModDisplayUI::buildTypeMenu (int segment) const
{
    // The MOD envelopes offer the first three types only.
    return fenkmoddisplay::segmentTypeMenu (3, processor != nullptr ? processor->getEnvStageShape (clampedSlot(), segment) : -1);
}

void FenkModDisplayUI::applyTypeChoice (int segment, int result)
{
    // Menu ids are the types plus one, because a dismissed menu reports 0; result 2 therefore sets
    // type 1. Anything outside the three offered entries is ignored.
    if (processor == nullptr || result <= 0 || result > 3)
        return;
    // A new transaction must start before the setter runs, or the change would join the previous
    // undo step.
    processor->undoManager.beginNewTransaction ("Envelope Shape");
    processor->setModEnvCurveType (clampedSlot(), segment, (int32_t) (result - 1), &processor->undoManager);
    repaint();
}

void FenkModDisplayUI::mouseDown (const juce::MouseEvent& e)
{
    // Clears any drag left from an earlier press before the early returns, so a press that starts
    // nothing cannot leave mouseDrag bending an old segment.
    drag.finish();
    if (processor == nullptr || sourceType != talven::sourceEnv)
        return;
    const int segment = segmentAt (e.position.x);
    if (segment < 0)
        return;
    if (e.mods.isPopupMenu())
    {
        auto menu = buildTypeMenu (segment);
        // The menu answers later, when this component may be gone or may show another slot. The
        // safe pointer covers the first case; comparing the slot with the one shown at the press
        // covers the second, and the choice is then dropped.
        juce::Component::SafePointer<FenkModDisplayUI> safe (this);
        const int shownSlot = clampedSlot();
        fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (this),
                           [safe, shownSlot, segment] (int result) {
                               if (safe != nullptr && safe->clampedSlot() == shownSlot)
                                   safe->applyTypeChoice (segment, result);
                           });
        return;
    }
    // Keeps the bend at the press, since bendAt measures from there rather than from the last
    // mouse event.
    drag.begin (segment, e.position.y, processor->getEnvStageCurve (clampedSlot(), segment));
}

void FenkModDisplayUI::mouseDrag (const juce::MouseEvent& e)
{
    if (! drag.active() || processor == nullptr)
        return;
    // The height divides the drag distance, so a contour without height must stop here. With a
    // height of 100 and a starting bend of 0, moving up 25 pixels gives 0.5.
    const auto geo = envelopeGeometry();
    if (! geo.valid || geo.height <= 0.0f)
        return;
    const float bend = drag.bendAt (e.position.y, geo.height);
    // The null undo manager keeps the many small steps of a drag out of the undo history.
    processor->setModEnvBend (clampedSlot(), drag.segment, bend, nullptr);
    repaint();
}

void FenkModDisplayUI::mouseUp (const juce::MouseEvent&)
{
    // Ends the drag before any early return, so it is over even if the processor has been cleared
    // meanwhile. The segment has to be taken from the return value, because the call resets the
    // field.
    const int segment = drag.finish();
    if (segment < 0 || processor == nullptr)
        return;
    processor->undoManager.beginNewTransaction ("Bend Envelope");
    processor->setModEnvBend (clampedSlot(), segment, processor->getEnvStageCurve (clampedSlot(), segment),
                              &processor->undoManager);
}

void FenkModDisplayUI::paint (juce::Graphics& g)
{
    if (processor == nullptr)
        return;
    // Comes before the size check, so a display too small for a curve still gets its ground.
    fenkmoddisplay::paintGround (g, *this, background, true);

    // These margins must match envelopeGeometry, which derives the same area by itself because
    // paintEnvelope is not handed this rectangle.
    const juce::Rectangle<float> inner (8.0f, 20.0f, (float) getWidth() - 16.0f, (float) getHeight() - 40.0f);
    if (inner.getWidth() < 4.0f || inner.getHeight() < 4.0f)
        return;
    const int s = clampedSlot();
    // A bypassed slot is still drawn in full but faded; the views multiply this factor into their
    // colours.
    const float gain = processor->modEngine.bypassed[(size_t) s] ? 0.45f : 1.0f;

    g.setColour (centreLineColour.withMultipliedAlpha (gain));
    g.drawLine (inner.getX(), inner.getCentreY(), inner.getRight(), inner.getCentreY(), 1.0f);

    switch (view())
    {
        case View::shape: paintShape (g, inner, gain); break;
        case View::envelope: paintEnvelope (g, gain); break;
        case View::mseg: paintMseg (g, inner, gain); break;
        case View::level: paintLevel (g, inner, gain); break;
    }

    const juce::Rectangle<float> textBox (8.0f, 4.0f, (float) getWidth() - 16.0f, (float) getHeight() - 8.0f);
    g.setFont (fenkVerdanaFont (10.0f, juce::Font::plain));
    g.setColour (secondaryText.withMultipliedAlpha (juce::jmin (1.0f, gain * fenkcarapace::panelAlphaFor (this))));
    fenkui::drawText (g, viewTitle(), textBox, juce::Justification::topLeft, false);
    const auto pressure = pressureText (juce::Time::getMillisecondCounter());
    if (pressure.isNotEmpty())
        fenkui::drawText (g, pressure, textBox, juce::Justification::bottomRight, false);
}

void FenkModDisplayUI::paintShape (juce::Graphics& g, juce::Rectangle<float> inner, float gain)
{
    const int s = clampedSlot();
    const int shape = juce::jlimit (0, 9, juce::roundToInt (slotParam ("shape")));
    const auto& st = processor->modEngine.slots[(size_t) s];
    const bool naturalBipolar = processor->modEngine.isSourceBipolar (s);
    const float k = displayDepth();
    const float H = inner.getHeight(), centre = inner.getCentreY();
    // Order matters: bring the source to 0..1, flip it there, spread it to -1..1 if the slot is
    // bipolar, then scale by depth. A bipolar source at 0.5 becomes 0.75, flipped 0.25, spread
    // -0.5, and at depth 0.8 it is -0.4, which for H = 100 lies 18.4 pixels below the centre. The
    // factor 0.46 leaves a small gap at top and bottom.
    auto mapY = [&] (float v) {
        if (naturalBipolar)
            v = (v + 1.0f) * 0.5f;
        if (st.flip)
            v = 1.0f - v;
        const float shown = st.bipolar ? 2.0f * v - 1.0f : v;
        return centre - H * juce::jlimit (-1.0f, 1.0f, k * shown) * 0.46f;
    };
    // The random shapes run between the values the audio thread drew last.
    const auto& feed = processor->editorFeeds.modDisplayFeeds[(size_t) s];
    // Loaded once before drawing, so the curve and its marker work from the same pair of random
    // values.
    const float prev = feed.randomPrev.load (std::memory_order_relaxed);
    const float next = feed.randomNext.load (std::memory_order_relaxed);
    const float phase = juce::jlimit (0.0f, 1.0f, feed.phase.load (std::memory_order_relaxed));
    float markerY = 0.0f;
    if (shape <= 7)
    {
        // With INPUT B and a FUNCTION, the shape after the function follows
        // on top: a condition scales it by its live gate, arithmetic combines
        // it with the live INPUT B.
        const bool combined = processor->modEngine.funcActive (s);
        const auto afterFunction = inputBStage (s);
        juce::Path path, combinedPath;
        for (int i = 0; i <= curvePoints; ++i)
        {
            const float p = (float) i / (float) curvePoints;
            const float x = inner.getX() + (float) i * inner.getWidth() / (float) curvePoints;
            const float v = lfoShapeValue (shape, p, prev, next);
            const float y = mapY (v);
            // The function acts on the raw source value, before polarity, flip and depth are
            // applied by mapY.
            const float yc = mapY (afterFunction (v));
            if (i == 0)
            {
                path.startNewSubPath (x, y);
                combinedPath.startNewSubPath (x, yc);
            }
            else
            {
                path.lineTo (x, y);
                combinedPath.lineTo (x, yc);
            }
        }
        const juce::PathStrokeType stroke (1.6f, juce::PathStrokeType::curved);
        // When a second curve follows, the plain one is faded so the result after the function
        // stands out.
        g.setColour ((combined ? colour.withAlpha ((juce::uint8) 0x59) : colour).withMultipliedAlpha (gain));
        g.strokePath (path, stroke);
        if (combined)
        {
            g.setColour (colour.withMultipliedAlpha (gain));
            g.strokePath (combinedPath, stroke);
        }
        // Evaluates the same formula at the live phase, so the marker rides on whichever curve is
        // drawn in full strength.
        const float now = lfoShapeValue (shape, phase, prev, next);
        markerY = mapY (combined ? afterFunction (now) : now);
    }
    else
    {
        // LORENZ and ROSSLER: no curve to draw, only where the output is.
        g.setColour (colour.withAlpha ((juce::uint8) 0x26).withMultipliedAlpha (gain));
        g.drawLine (inner.getX(), centre, inner.getRight(), centre, 1.0f);
        // The live output is plotted directly, without mapY, so neither flip nor depth is applied
        // to it here.
        markerY = centre - H * juce::jlimit (-1.0f, 1.0f, FenkAudioProcessor::liveModOutputOf (processor, s)) * 0.46f;
    }
    g.setColour (fenkpalette::highlight.withAlpha ((juce::uint8) 0xE6).withMultipliedAlpha (gain));
    g.fillEllipse (inner.getX() + phase * inner.getWidth() - 3.5f, markerY - 3.5f, 7.0f, 7.0f);
}

void FenkModDisplayUI::paintEnvelope (juce::Graphics& g, float gain)
{
    const auto geo = envelopeGeometry();
    if (! geo.valid)
        return;
    const int s = clampedSlot();
    auto yOf = [&] (float v) { return geo.bottom - geo.height * juce::jlimit (0.0f, 1.0f, v); };
    juce::Path path;
    path.startNewSubPath (geo.x0, geo.bottom);
    auto addSegment = [&] (int segment, float xFrom, float xTo, float a, float b) {
        fenkmoddisplay::addSegment (path, processor->getEnvStageShape (s, segment), processor->getEnvStageCurve (s, segment),
                                    xFrom, xTo, a, b, yOf);
    };
    addSegment (0, geo.x0, geo.attackEnd, 0.0f, 1.0f);
    // The hold is a flat line at the top; with a hold of zero it has no length and the decay
    // starts at the peak.
    path.lineTo (geo.holdEnd, geo.top);
    addSegment (1, geo.holdEnd, geo.decayEnd, 1.0f, geo.sustain);
    // Only the sustaining mode has a plateau and a release to draw; the other contours end with
    // the decay.
    if (geo.mode == 0)
    {
        path.lineTo (geo.sustainEnd, geo.sustainY);
        addSegment (2, geo.sustainEnd, geo.right, geo.sustain, 0.0f);
    }
    const juce::PathStrokeType stroke (1.6f, juce::PathStrokeType::curved);
    const bool combined = processor->modEngine.funcActive (s);
    g.setColour ((combined ? colour.withAlpha ((juce::uint8) 0x59) : colour).withMultipliedAlpha (gain));
    g.strokePath (path, stroke);
    if (combined)
    {
        // The contour after the FUNCTION, through its corners.
        const auto afterFunction = inputBStage (s);
        // Clamped to 0..1 after the function, so a negative result lies on the bottom line. With a
        // gate of 0.5, a sustain of 0.6 is drawn at 0.3.
        const auto f = [&] (float v) { return geo.bottom - juce::jlimit (0.0f, 1.0f, afterFunction (v)) * geo.height; };
        juce::Path after;
        after.startNewSubPath (geo.x0, f (0.0f));
        after.lineTo (geo.attackEnd, f (1.0f));
        after.lineTo (geo.holdEnd, f (1.0f));
        after.lineTo (geo.decayEnd, f (geo.sustain));
        if (geo.mode == 0)
        {
            after.lineTo (geo.sustainEnd, f (geo.sustain));
            after.lineTo (geo.right, f (0.0f));
        }
        g.setColour (colour.withMultipliedAlpha (gain));
        g.strokePath (after, stroke);
    }

    if (geo.mode == 2)
    {
        // LOOP: the way back from the decay's end to a new attack.
        juce::Path back, dashed;
        back.startNewSubPath (geo.decayEnd, geo.sustainY);
        back.lineTo (juce::jmin (geo.decayEnd + geo.attackEnd - geo.x0, geo.right), geo.top);
        const float dashes[] = { 3.0f, 3.0f };
        // The result is the outline of the dashes, so it is filled rather than stroked.
        juce::PathStrokeType (1.2f).createDashedStroke (dashed, back, dashes, 2);
        g.setColour (colour.withAlpha ((juce::uint8) 0x66).withMultipliedAlpha (gain));
        g.fillPath (dashed);
    }

    // The newest voice's envelope of this slot.
    const auto& live = processor->editorFeeds.modEnvPlayheads[(size_t) s];
    // An idle envelope gives no point, and then no marker is drawn.
    if (const auto at = envelopeMarker (geo, live.stage.load (std::memory_order_relaxed),
                                        live.seconds.load (std::memory_order_relaxed)))
    {
        g.setColour (fenkpalette::highlight.withAlpha ((juce::uint8) 0xD9).withMultipliedAlpha (gain));
        g.fillEllipse (at->x - 3.5f, at->y - 3.5f, 7.0f, 7.0f);
    }

    static const char* const modes[] = { "SUSTAIN", "ONE-SHOT", "LOOP" };
    g.setFont (fenkVerdanaFont (9.0f, juce::Font::plain));
    g.setColour (secondaryText.withAlpha ((juce::uint8) 0xD9).withMultipliedAlpha (gain));
    // Indexing by mode is in range because envelopeGeometry holds it to 0..2.
    fenkui::drawText (g, modes[geo.mode], juce::Rectangle<float> (8.0f, 4.0f, (float) getWidth() - 16.0f, (float) getHeight() - 8.0f),
                juce::Justification::bottomLeft, false);
}

void FenkModDisplayUI::paintMseg (juce::Graphics& g, juce::Rectangle<float> inner, float gain)
{
    const int s = clampedSlot();
    const auto& table = processor->modShapes.activeMsegTable (s);
    const auto& st = processor->modEngine.slots[(size_t) s];
    const float k = displayDepth();
    const float H = inner.getHeight(), centre = inner.getCentreY(), bottom = inner.getBottom();
    const float loopStart = juce::jlimit (0.0f, 1.0f, table.loopStart), loopEnd = juce::jlimit (0.0f, 1.0f, table.loopEnd);
    auto xOf = [&] (float p) { return inner.getX() + p * inner.getWidth(); };
    // Equal or reversed loop points mean there is no loop region to shade.
    if (loopEnd > loopStart)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x1A).withMultipliedAlpha (gain));
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (xOf (loopStart), inner.getY(), xOf (loopEnd), bottom));
        g.setColour (colour.withAlpha ((juce::uint8) 0x80).withMultipliedAlpha (gain));
        g.drawLine (xOf (loopStart), inner.getY(), xOf (loopStart), bottom, 1.0f);
        g.drawLine (xOf (loopEnd), inner.getY(), xOf (loopEnd), bottom, 1.0f);
    }
    auto valueAt = [&] (float p) {
        const float pos = juce::jlimit (0.0f, 1.0f, p) * (float) (FenkMsegTable::size - 1);
        // Stops one short of the last point so that i + 1 stays inside the table. At p = 1 the
        // fraction becomes 1, which yields exactly the last point.
        const int i = juce::jmin ((int) pos, FenkMsegTable::size - 2);
        const float f = pos - (float) i;
        const float v = table.points[i] + (table.points[i + 1] - table.points[i]) * f;
        return st.flip ? 1.0f - v : v;
    };
    auto yOf = [&] (float v) {
        // Bipolar values swing about the centre, unipolar ones rise from the bottom over the full
        // height. For H = 100, depth 0.5 and v = 0.75, that is 11.5 pixels above the centre or
        // 37.5 above the bottom.
        return st.bipolar ? centre - 0.46f * H * k * (2.0f * v - 1.0f) : bottom - H * juce::jlimit (0.0f, 1.0f, k * v);
    };
    juce::Path path;
    for (int i = 0; i <= curvePoints; ++i)
    {
        const float p = (float) i / (float) curvePoints;
        const float y = yOf (valueAt (p));
        if (i == 0)
            path.startNewSubPath (xOf (p), y);
        else
            path.lineTo (xOf (p), y);
    }
    g.setColour (colour.withMultipliedAlpha (gain));
    g.strokePath (path, juce::PathStrokeType (1.6f));
    // A per-voice slot's marker follows the newest voice's phase.
    const float phase = juce::jlimit (0.0f, 1.0f, processor->editorFeeds.modDisplayFeeds[(size_t) s].msegPhase.load (std::memory_order_relaxed));
    g.setColour (fenkpalette::highlight.withAlpha ((juce::uint8) 0xE6).withMultipliedAlpha (gain));
    g.fillEllipse (xOf (phase) - 3.5f, yOf (valueAt (phase)) - 3.5f, 7.0f, 7.0f);
}

void FenkModDisplayUI::paintLevel (juce::Graphics& g, juce::Rectangle<float> inner, float gain)
{
    // A follower without its input has no level worth showing, so the message replaces the bar and
    // the context text.
    if (showsNoSidechain())
    {
        g.setFont (fenkVerdanaFont (10.0f, juce::Font::plain));
        g.setColour (secondaryText.withAlpha ((juce::uint8) 0xB2).withMultipliedAlpha (gain));
        fenkui::drawText (g, "NO SIDECHAIN", inner, juce::Justification::centred, false);
        return;
    }
    const int s = clampedSlot();
    const auto& st = processor->modEngine.slots[(size_t) s];
    const float level = FenkAudioProcessor::liveModOutputOf (processor, s);
    const float H = inner.getHeight(), bx = inner.getCentreX() - 14.0f;
    g.setColour (colour.withAlpha ((juce::uint8) 0xD9).withMultipliedAlpha (gain));
    if (st.bipolar)
    {
        const float v = juce::jlimit (-1.0f, 1.0f, level);
        // The bar is at least 2 pixels long, so a level of zero remains visible.
        const float len = juce::jmax (2.0f, std::abs (v) * H * 0.46f);
        // A rectangle grows downwards from its y, so a positive bar starts its length above the
        // centre and a negative one at the centre. With H = 100, -0.5 fills 23 pixels below it.
        g.fillRect (bx, v >= 0.0f ? inner.getCentreY() - len : inner.getCentreY(), 28.0f, len);
    }
    else
    {
        const float len = juce::jmax (2.0f, H * juce::jlimit (0.0f, 1.0f, level));
        g.fillRect (bx, inner.getBottom() - len, 28.0f, len);
    }
    if (sourceType == talven::sourceContext)
    {
        // The text is made from the slot's live output, the same value the bar shows, but before
        // the bar's clamping.
        const auto text = contextValueText (st.contextSource, level, st.ccNumber);
        if (text.isNotEmpty())
        {
            g.setFont (fenkVerdanaFont (9.0f, juce::Font::plain));
            g.setColour (secondaryText.withAlpha ((juce::uint8) 0xD9).withMultipliedAlpha (gain));
            fenkui::drawText (g, text, juce::Rectangle<float> (8.0f, 4.0f, (float) getWidth() - 16.0f, (float) getHeight() - 8.0f),
                        juce::Justification::bottomLeft, false);
        }
    }
}
