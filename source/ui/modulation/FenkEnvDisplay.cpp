#include "ui/modulation/FenkEnvDisplay.h"

#include "modulation/FenkSegmentShape.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkSkinPaint.h"

#include <cmath>

namespace
{
constexpr int pointsPerSegment = 24;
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
    if (processor == nullptr || id == nullptr)
        return 0.0f;
    if (auto* raw = processor->parameters.getRawParameterValue (id))
    {
        const float v = raw->load (std::memory_order_relaxed);
        return std::isfinite (v) ? v : 0.0f;
    }
    return 0.0f;
}

FenkEnvShape* FenkEnvDisplay::shownShape() const
{
    if (processor == nullptr)
        return nullptr;
    auto& shapes = processor->modShapes;
    if (isAmp)
        return &shapes.ampEnv;
    return filterIndex == 1 ? &shapes.filter2Env : &shapes.filterEnv;
}

int FenkEnvDisplay::stageShape (int segment) const
{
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
    if (attackId == nullptr || decayId == nullptr || sustainId == nullptr || releaseId == nullptr || W < 4.0f
        || H < 4.0f)
        return geo;

    const float m = (timeMultiplierId != nullptr && paramValue (timeMultiplierId) > 0.5f) ? 10.0f : 1.0f;
    geo.A = juce::jmax (paramValue (attackId) * m, 0.001f);
    geo.D = juce::jmax (paramValue (decayId) * m, 0.001f);
    geo.R = juce::jmax (paramValue (releaseId) * m, 0.001f);
    geo.S = juce::jlimit (0.0f, 1.0f, paramValue (sustainId));

    // Square roots keep short segments visible next to long ones.
    const float la = std::sqrt (geo.A), ld = std::sqrt (geo.D), lr = std::sqrt (geo.R);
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
    if (! geo.valid || x < geo.x0 || x > geo.xEnd)
        return -1;
    if (x <= geo.xA)
        return 0;
    return x <= geo.xD ? 1 : 2;
}

juce::PopupMenu FenkEnvDisplay::buildShapeMenu (int segment) const
{
    juce::PopupMenu menu;
    const int current = stageShape (segment);
    for (int type = 0; type < fenksegment::numTypes; ++type)
        menu.addItem (type + 1, fenksegment::typeLabel (type), true, type == current);
    return menu;
}

void FenkEnvDisplay::applyShapeChoice (int segment, int result)
{
    auto* shape = shownShape();
    if (result <= 0 || result > fenksegment::numTypes || shape == nullptr)
        return;
    shape->curveTypes[(size_t) juce::jlimit (0, 2, segment)] = (int32_t) (result - 1);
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
        processor->setFilterEnvBend (filterIndex == 1, segment, bend, undo);
        return;
    }
    processor->modShapes.ampEnv.bends[(size_t) juce::jlimit (0, 2, segment)] =
        std::isfinite (bend) ? juce::jlimit (-1.0f, 1.0f, bend) : 0.0f;
    if (undo != nullptr)
        processor->writeModEnvShapesTree (processor->parameters.state, undo);
}

void FenkEnvDisplay::mouseDown (const juce::MouseEvent& e)
{
    dragSegment = -1;
    if (processor == nullptr)
        return;
    const int segment = segmentAt (e.position.x);
    if (segment < 0)
        return;

    if (e.mods.isPopupMenu())
    {
        auto menu = buildShapeMenu (segment);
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
    dragSegment = segment;
    dragStartY = e.position.y;
    dragStartBend = stageBend (segment);
}

void FenkEnvDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (dragSegment < 0 || processor == nullptr)
        return;
    const auto geo = computeGeometry();
    if (! geo.valid || geo.H <= 0.0f)
        return;
    // Dragging up by the whole contour height adds 2.
    const float bend = juce::jlimit (-1.0f, 1.0f, (dragStartY - e.position.y) / geo.H * 2.0f + dragStartBend);
    commitBend (dragSegment, bend, nullptr);
    repaint();
}

void FenkEnvDisplay::mouseUp (const juce::MouseEvent&)
{
    if (dragSegment < 0)
        return;
    const int segment = dragSegment;
    dragSegment = -1;
    if (processor == nullptr)
        return;
    processor->undoManager.beginNewTransaction ("Bend Envelope");
    commitBend (segment, stageBend (segment), &processor->undoManager);
}

void FenkEnvDisplay::paint (juce::Graphics& g)
{
    if (processor == nullptr)
        return;

    if (background != nullptr && background->isValid()
        && ! fenkcarapace::paintSkinnedFrame (g, this, getLocalBounds(), 4.0f, juce::Colour (0xFF08090C), true, 1.0f))
    {
        g.setOpacity (1.0f);
        g.drawImage (*background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    const auto geo = computeGeometry();
    if (! geo.valid)
        return;

    juce::Path path;
    path.startNewSubPath (geo.x0, geo.yBottom);
    auto addSegment = [&] (int segment, float xFrom, float xTo, float a, float b) {
        const int type = stageShape (segment);
        const float bend = stageBend (segment);
        for (int i = 1; i <= pointsPerSegment; ++i)
        {
            const float t = (float) i / (float) pointsPerSegment;
            const float f = juce::jlimit (0.0f, 1.0f, evalSegmentShape (type, bend, a, b, t));
            path.lineTo (xFrom + t * (xTo - xFrom), geo.yBottom - geo.H * f);
        }
    };
    addSegment (0, geo.x0, geo.xA, 0.0f, 1.0f);
    addSegment (1, geo.xA, geo.xD, 1.0f, geo.S);
    path.lineTo (geo.xR, geo.ySus);
    addSegment (2, geo.xR, geo.xEnd, geo.S, 0.0f);

    g.setColour (lineColour);
    g.strokePath (path, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}
