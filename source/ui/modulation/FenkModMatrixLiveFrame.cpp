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
        frame.outputs[(size_t) s] = slotLiveOutput (s);

    for (const auto& node : targetNodes)
        for (const auto& row : node.rows)
        {
            const auto* param = row.target >= 0 && (size_t) row.target < targetParameters.size()
                                    ? targetParameters[(size_t) row.target]
                                    : nullptr;
            frame.targetValues.push_back (param != nullptr ? param->getValue() : 0.5f);
        }

    // The same test as the painter's: a flowing wire moves on every frame.
    findShownWire ([&] (int i, const MmWire& w, const WireEnds&) {
        if (! wireStyleOf (i).flows)
            return false;
        float amount = std::min (std::abs (wireLiveValue (w) * w.depth) * 1.1f, 0.9f);
        if (! isWireLit (i))
            amount *= 0.2f;
        frame.flowing = amount > 0.01f;
        return frame.flowing;
    });
    return frame;
}

juce::Rectangle<int> FenkModMatrix::sourceCardArea (int slot) const
{
    if (slot < 0 || slot >= (int) sourceNodes.size())
        return {};
    const auto p = sourceNodes[(size_t) slot].position;
    const auto card = juce::Rectangle<float> (p.x + 41.0f, p.y, 68.0f, 64.0f).expanded (2.0f);
    const auto toView = juce::AffineTransform::scale (zoom).translated (panX, toolbarHeight() + panY);
    return card.transformedBy (toView).getSmallestIntegerContainer().getIntersection (graphArea.toNearestInt());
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
    bool wholeGraph = frame.flowing || ! last.valid || frame.targetValues != last.targetValues;
    std::array<bool, 12> changed {};
    for (int s = 0; s < 12; ++s)
        changed[(size_t) s] = frame.outputs[(size_t) s] != last.outputs[(size_t) s];

    if (! wholeGraph)
        findShownWire ([&] (int, const MmWire& w, const WireEnds&) {
            wholeGraph = changed[(size_t) juce::jlimit (0, 11, w.srcSlot)];
            return wholeGraph;
        });

    if (wholeGraph)
        repaint (graphArea.toNearestInt());
    else
        for (int s = 0; s < 12; ++s)
            if (changed[(size_t) s] && isNodeShown (s))
                repaint (sourceCardArea (s));
    lastLiveFrame = std::move (frame);
}
