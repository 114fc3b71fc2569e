// The MOD MATRIX's ANIMATE tick: what the graph shows of the audio (each
// source's live output on its card, the flow dashes, the live dots on the
// depth rings, the targets' knobs) is compared with the last tick's, and only
// what moved is repainted. An idle matrix paints nothing.
#include "ui/modulation/FenkModMatrix.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"

#include <cmath>

FenkModMatrix::LiveFrame FenkModMatrix::liveFrame() const
{
    LiveFrame frame;
    frame.valid = processor != nullptr;
    if (processor == nullptr)
        return frame;
    for (int s = 0; s < 12; ++s)
    {
        frame.outputs[(size_t) s] = slotLiveOutput (s);
        frame.zeroDepth[(size_t) s] = std::abs (slotEffectiveDepth (s)) < 0.005f;
    }

    for (const auto& node : targetNodes)
        for (const auto& row : node.rows)
        {
            const auto* param = row.target >= 0 && (size_t) row.target < targetParameters.size()
                                    ? targetParameters[(size_t) row.target]
                                    : nullptr;
            frame.targetValues.push_back (param != nullptr ? param->getValue() : 0.5f);
        }

    // The same test as the painter's: a flowing wire moves on every frame.
    frame.flowingWires.assign (wires.size(), false);
    findShownWire ([&] (int i, const MmWire&, const WireEnds&) {
        frame.flowingWires[(size_t) i] = flowAmount (i) > 0.01f;
        return false;
    });
    return frame;
}

juce::Rectangle<float> FenkModMatrix::liveValueBox (juce::Point<float> p) const
{
    return textOnly ? juce::Rectangle<float> (p.x + 41.0f, p.y + 35.2f, 68.0f, 64.0f - 35.2f)
                    : juce::Rectangle<float> (p.x + 45.0f, p.y + 57.0f, 60.0f, 3.0f);
}

juce::Rectangle<int> FenkModMatrix::sourceLiveArea (int slot) const
{
    if (slot < 0 || slot >= (int) sourceNodes.size())
        return {};
    return liveValueBox (sourceNodes[(size_t) slot].position)
        .transformedBy (graphToView())
        .getSmallestIntegerContainer()
        .expanded (1)
        .getIntersection (graphArea.toNearestInt());
}

juce::Rectangle<int> FenkModMatrix::rowKnobArea (const MmTargetNode& node, const MmTargetRow& row) const
{
    const bool right = node.position.x + node.width / 2.0f >= 75.0f;
    const float kx = right ? node.position.x + 44.0f : node.position.x + node.width - 44.0f;
    const float ky = node.position.y + row.centreY;
    // The outer ring's stroke and the live dot on it reach 3 units past it.
    const float r = std::max (13.0f, row.halfHeight) + 4.0f;
    return juce::Rectangle<float> (kx - r, ky - r, 2.0f * r, 2.0f * r)
        .transformedBy (graphToView())
        .getSmallestIntegerContainer()
        .expanded (1)
        .getIntersection (graphArea.toNearestInt());
}

void FenkModMatrix::addWireBand (juce::RectangleList<int>& area, const WireEnds& ends) const
{
    // The dashes are 1 unit wide on the wire's line; their smoothed edges
    // reach a pixel further. Pieces of about 48 pixels along the wire keep
    // the band close to it where the wire runs across.
    const auto path = buildWirePath (ends.start, ends.end, ends.endEdge, ends.side);
    const float margin = zoom + 2.0f;
    const auto graph = graphArea.toNearestInt();
    juce::Rectangle<float> piece;
    bool open = false;
    const auto flush = [&] {
        if (open)
            area.add (piece.expanded (margin).getSmallestIntegerContainer().getIntersection (graph));
        open = false;
    };
    juce::PathFlatteningIterator it (path, graphToView(), 0.5f);
    while (it.next())
    {
        const juce::Rectangle<float> segment ({ it.x1, it.y1 }, { it.x2, it.y2 });
        piece = open ? piece.getUnion (segment) : segment;
        open = true;
        if (piece.getWidth() + piece.getHeight() >= 48.0f)
            flush();
    }
    flush();
}

void FenkModMatrix::repaintLiveFrame()
{
    if (processor != targetParametersOf)
    {
        targetParametersOf = processor;
        targetParameters.assign ((size_t) fenkmodtargets::targetCount, nullptr);
        for (int t = 0; processor != nullptr && t < fenkmodtargets::targetCount; ++t)
            targetParameters[(size_t) t] = processor->parameters.getParameter (modTargetIdAt (t));
    }

    auto frame = liveFrame();
    const auto& last = lastLiveFrame;
    if (! last.valid || frame.zeroDepth != last.zeroDepth || frame.flowingWires.size() != last.flowingWires.size()
        || frame.targetValues.size() != last.targetValues.size())
    {
        repaint (graphArea.toNearestInt());
        lastLiveFrame = std::move (frame);
        return;
    }

    juce::RectangleList<int> moved;
    std::array<bool, 12> changed {};
    for (int s = 0; s < 12; ++s)
    {
        changed[(size_t) s] = frame.outputs[(size_t) s] != last.outputs[(size_t) s];
        if (changed[(size_t) s] && isNodeShown (s))
            moved.add (sourceLiveArea (s));
    }

    // A wire's dashes move while it flows and go on the tick it stops.
    findShownWire ([&] (int i, const MmWire&, const WireEnds& ends) {
        if (frame.flowingWires[(size_t) i] || last.flowingWires[(size_t) i])
            addWireBand (moved, ends);
        return false;
    });

    // A row's knob follows its target's value, its rings' dots their sources.
    size_t k = 0;
    for (const auto& node : targetNodes)
        for (const auto& row : node.rows)
        {
            bool moves = frame.targetValues[k] != last.targetValues[k];
            ++k;
            for (const int wi : row.wireIndices)
                moves = moves || (wi >= 0 && wi < (int) wires.size() && changed[(size_t) juce::jlimit (0, 11, wires[(size_t) wi].srcSlot)]);
            if (moves)
                moved.add (rowKnobArea (node, row));
        }

    moved.consolidate();
    for (const auto& r : moved)
        repaint (r);
    lastLiveFrame = std::move (frame);
}
