/*
 * Turns four envelope parameters and the stored shapes and bends into a curve, and writes mouse
 * edits back. computeGeometry() is the shared base: painting, hit testing, dragging and the
 * playhead take their coordinates from it and give up when it is not valid. Edits go straight into
 * the processor's modShapes, which paint() reads back through stageShape() and stageBend(). The
 * parameter state follows later, in an undo transaction opened just before it is written. The
 * playhead runs the other way, from the processor's atomics to a dot over the curve.
 */
#include "ui/modulation/FenkEnvDisplay.h"

#include "modulation/FenkSegmentShape.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/modulation/FenkModDisplayParts.h"
#include "ui/foundation/FenkSkinPaint.h"

#include <cmath>

namespace
{
// Each inset counts twice: margin on the left and right, top above and below the contour.
constexpr float margin = 8.0f;
constexpr float top = 12.0f;
} // namespace

FenkEnvDisplay::FenkEnvDisplay() : lineColour (0xFFB4FF61) {}

void FenkEnvDisplay::setParameterIds (const char* attack, const char* decay, const char* sustain,
                                      const char* release) noexcept
{
    attackId = attack;
    decayId = decay;
    sustainId = sustain;
    releaseId = release;
}

float FenkEnvDisplay::paramValue (const char* id) const
{
    return id != nullptr ? fenkmoddisplay::rawParameter (processor, id) : 0.0f;
}

FenkEnvShape* FenkEnvDisplay::shownShape() const
{
    // A null result stands for "no processor" here, so callers that test the shape need no
    // separate processor check before using it.
    if (processor == nullptr)
        return nullptr;
    auto& shapes = processor->modShapes;
    if (isAmp)
        return &shapes.ampEnv;
    return filterIndex == 1 ? &shapes.filter2Env : &shapes.filterEnv;
}

int FenkEnvDisplay::stageShape (int segment) const
{
    // Both the segment and the stored type are clamped, so an out-of-range type still draws as one
    // of the known shapes.
    if (auto* shape = shownShape())
        return juce::jlimit (0, fenksegment::numTypes - 1, (int) shape->curveTypes[(size_t) juce::jlimit (0, 2, segment)]);
    return fenksegment::line;
}

float FenkEnvDisplay::stageBend (int segment) const
{
    if (auto* shape = shownShape())
        return shape->bends[(size_t) juce::jlimit (0, 2, segment)];
    return 0.0f;
}

FenkEnvDisplay::Geometry FenkEnvDisplay::computeGeometry() const
{
    Geometry geo;
    const float W = juce::jmax (0.0f, (float) getWidth() - 2.0f * margin);
    const float H = juce::jmax (0.0f, (float) getHeight() - 2.0f * top);
    // All four IDs and at least 4 px each way are needed; otherwise the default Geometry with
    // valid = false goes back, and callers must test that flag first.
    if (attackId == nullptr || decayId == nullptr || sustainId == nullptr || releaseId == nullptr || W < 4.0f
        || H < 4.0f)
        return geo;

    // The multiplier parameter is read as a switch: above 0.5 an attack of 0.2 s counts as 2 s.
    // The 0.001 s floors keep the square roots and their sum above zero.
    const float m = (timeMultiplierId != nullptr && paramValue (timeMultiplierId) > 0.5f) ? 10.0f : 1.0f;
    geo.A = juce::jmax (paramValue (attackId) * m, 0.001f);
    geo.D = juce::jmax (paramValue (decayId) * m, 0.001f);
    geo.R = juce::jmax (paramValue (releaseId) * m, 0.001f);
    geo.S = juce::jlimit (0.0f, 1.0f, paramValue (sustainId));

    // Square roots keep short segments visible next to long ones.
    const float la = std::sqrt (geo.A), ld = std::sqrt (geo.D), lr = std::sqrt (geo.R);
    // Each moving part gets its share of the root sum. With W = 200 and times 0.04, 0.16 and 0.16
    // s the roots are 0.2, 0.4 and 0.4, so x0 = 8, xA = 48, xD = 128, xEnd = 208, and xR = 128 +
    // 0.4 * 80 = 160.
    const float total = juce::jmax (la + ld + lr, 0.001f);
    geo.x0 = margin;
    geo.xA = margin + W * la / total;
    geo.xD = geo.xA + W * ld / total;
    geo.xEnd = W + margin;
    geo.xR = geo.xD + 0.4f * (geo.xEnd - geo.xD);   // 40 % sustain plateau, 60 % release
    geo.yTop = top;
    geo.yBottom = H + top;
    geo.ySus = geo.yBottom - H * geo.S;
    geo.H = H;
    geo.valid = true;
    return geo;
}

int FenkEnvDisplay::segmentAt (float x) const
{
    const auto geo = computeGeometry();
    // xR is not passed on, which is why a click on the plateau, say x = 150 between xD = 128 and
    // xR = 160, lands in segment 2.
    return geo.valid ? fenkmoddisplay::segmentAt (x, geo.x0, geo.xA, geo.xD, geo.xEnd) : -1;
}

juce::PopupMenu FenkEnvDisplay::buildShapeMenu (int segment) const
{
    return fenkmoddisplay::segmentTypeMenu (fenksegment::numTypes, stageShape (segment));
}

void FenkEnvDisplay::applyShapeChoice (int segment, int result)
{
    auto* shape = shownShape();
    // Menu ids are one above the shape type: id 3 stores type 2. The shape test also covers the
    // processor, which is used unchecked below.
    if (result <= 0 || result > fenksegment::numTypes || shape == nullptr)
        return;
    shape->curveTypes[(size_t) juce::jlimit (0, 2, segment)] = (int32_t) (result - 1);
    // The transaction has to begin before the tree is written, or the change would join the
    // previous undo step.
    processor->undoManager.beginNewTransaction ("Envelope Shape");
    processor->writeModEnvShapesTree (processor->parameters.state, &processor->undoManager);
    repaint();
}

void FenkEnvDisplay::commitBend (int segment, float bend, juce::UndoManager* undo)
{
    if (processor == nullptr)
        return;
    if (! isAmp)
    {
        // The filter envelopes go through the processor's own setter, which also gets the undo
        // manager; only the amp envelope is written directly below.
        processor->setFilterEnvBend (filterIndex == 1, segment, bend, undo);
        return;
    }
    // A bend that is not finite is stored as 0, since clamping alone does not deal with NaN.
    processor->modShapes.ampEnv.bends[(size_t) juce::jlimit (0, 2, segment)] =
        std::isfinite (bend) ? juce::jlimit (-1.0f, 1.0f, bend) : 0.0f;
    // Without an undo manager only the live shape changes and the state tree stays as it was, as
    // during a drag.
    if (undo != nullptr)
        processor->writeModEnvShapesTree (processor->parameters.state, undo);
}

void FenkEnvDisplay::mouseDown (const juce::MouseEvent& e)
{
    // Ends a drag left over from an earlier press, so the early returns below cannot leave it
    // active.
    drag.finish();
    if (processor == nullptr)
        return;
    const int segment = segmentAt (e.position.x);
    if (segment < 0)
        return;

    if (e.mods.isPopupMenu())
    {
        auto menu = buildShapeMenu (segment);
        // The menu returns at once and calls back later, when this component may be gone; the safe
        // pointer then reads as null.
        juce::Component::SafePointer<FenkEnvDisplay> safe (this);
        const bool amp = isAmp;
        const int filter = filterIndex;
        fenkShowMenuAsync (menu,
                           juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (
                               juce::Rectangle<int> (e.getScreenX(), e.getScreenY(), 1, 1)),
                           [safe, amp, filter, segment] (int result) {
                               // The display may have been switched to another
                               // envelope while the menu was open.
                               if (safe == nullptr || safe->isAmp != amp || (! amp && safe->filterIndex != filter))
                                   return;
                               safe->applyShapeChoice (segment, result);
                           });
        return;
    }
    drag.begin (segment, e.position.y, stageBend (segment));
}

void FenkEnvDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (! drag.active() || processor == nullptr)
        return;
    const auto geo = computeGeometry();
    if (! geo.valid || geo.H <= 0.0f)
        return;
    const float bend = drag.bendAt (e.position.y, geo.H);
    // Each move only updates the live value, so a long drag does not fill the undo history;
    // mouseUp() records the result.
    commitBend (drag.segment, bend, nullptr);
    repaint();
}

void FenkEnvDisplay::mouseUp (const juce::MouseEvent&)
{
    const int segment = drag.finish();
    if (segment < 0 || processor == nullptr)
        return;
    processor->undoManager.beginNewTransaction ("Bend Envelope");
    // Takes the bend back from the shape the drag has been writing to, so the recorded value is
    // the stored one.
    commitBend (segment, stageBend (segment), &processor->undoManager);
}

void FenkEnvDisplay::paint (juce::Graphics& g)
{
    if (processor == nullptr)
        return;

    // Without an image nothing is filled: the panel shows through.
    fenkmoddisplay::paintGround (g, *this, background, false);

    const auto geo = computeGeometry();
    if (! geo.valid)
        return;

    juce::Path path;
    path.startNewSubPath (geo.x0, geo.yBottom);
    const auto yOf = [&geo] (float f) { return geo.yBottom - geo.H * juce::jlimit (0.0f, 1.0f, f); };
    auto addSegment = [&] (int segment, float xFrom, float xTo, float a, float b) {
        fenkmoddisplay::addSegment (path, stageShape (segment), stageBend (segment), xFrom, xTo, a, b, yOf);
    };
    // Segments add points after their start only, so the calls must run left to right, each
    // beginning where the path stands. The line to xR draws the sustain plateau between decay and
    // release.
    addSegment (0, geo.x0, geo.xA, 0.0f, 1.0f);
    addSegment (1, geo.xA, geo.xD, 1.0f, geo.S);
    path.lineTo (geo.xR, geo.ySus);
    addSegment (2, geo.xR, geo.xEnd, geo.S, 0.0f);

    g.setColour (lineColour);
    g.strokePath (path, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    paintPlayhead (g, geo);
}

std::optional<juce::Point<float>> FenkEnvDisplay::playheadPoint (const Geometry& geo, int stage, float seconds) const
{
    if (! geo.valid || (! isAmp && filterIndex != 0))
        return std::nullopt;   // FILTER 2 publishes no playhead
    const float ts = std::isfinite (seconds) ? juce::jmax (0.0f, seconds) : 0.0f;
    const auto yOf = [&geo] (float f) { return geo.yBottom - geo.H * juce::jlimit (0.0f, 1.0f, f); };
    const auto along = [&] (int segment, float xFrom, float xTo, float a, float b, float length) {
        // The clamp holds the dot at the segment's end if the stage outlasts its drawn time. With
        // A = 0.04 s, 0.01 s into the attack gives t = 0.25, a quarter of the way from x0 to xA.
        const float t = juce::jlimit (0.0f, 1.0f, ts / juce::jmax (length, 1.0e-6f));
        return juce::Point<float> (xFrom + t * (xTo - xFrom),
                                   yOf (evalSegmentShape (stageShape (segment), stageBend (segment), a, b, t)));
    };
    switch (stage)
    {
        case 1: return along (0, geo.x0, geo.xA, 0.0f, 1.0f, geo.A);
        case 3: return along (1, geo.xA, geo.xD, 1.0f, geo.S, geo.D);
        // Sustain has no time of its own to run along, so the dot waits at the start of the
        // plateau.
        case 4: return juce::Point<float> (geo.xD, geo.ySus);
        case 5: return along (2, geo.xR, geo.xEnd, geo.S, 0.0f, geo.R);
        default: return std::nullopt;
    }
}

void FenkEnvDisplay::paintPlayhead (juce::Graphics& g, const Geometry& geo) const
{
    if (processor == nullptr || (! isAmp && filterIndex != 0))
        return;
    const auto& live = processor->envPlayheads[isAmp ? 0 : 1];
    const auto at = playheadPoint (geo, live.stage.load (std::memory_order_relaxed),
                                   live.seconds.load (std::memory_order_relaxed));
    if (! at)
        return;
    g.setColour (fenkpalette::highlight.withAlpha ((juce::uint8) 0xD9));
    g.fillEllipse (at->x - 3.5f, at->y - 3.5f, 7.0f, 7.0f);
}

void FenkEnvDisplay::refreshPlayhead (bool windowMinimised)
{
    // Returning here leaves shownPlayheadStage alone, so a dot that ends while the display is
    // hidden is still cleared on a later visible tick.
    if (processor == nullptr || (! isAmp && filterIndex != 0) || windowMinimised || ! fenkVisibleInItsWindow (*this))
        return;
    const int stage = processor->envPlayheads[isAmp ? 0 : 1].stage.load (std::memory_order_relaxed);
    const bool drawn = stage == 1 || stage == 3 || stage == 4 || stage == 5;
    // The second test gives one last repaint after a stage ends: going from 5 to 0 repaints once
    // to remove the dot, and the next tick does nothing.
    if (drawn || shownPlayheadStage != 0)
        repaint();
    shownPlayheadStage = drawn ? stage : 0;
}
