// Where the MOD MATRIX means its painted texts to go, in component
// coordinates: the boxes that hold them, the ports and wire ends they must
// leave free and the parts a click selects or opens. A layout check reads these; painting does not.
#include "ui/modulation/FenkModMatrix.h"

FenkPaintedAreas FenkModMatrix::paintedAreas() const
{
    FenkPaintedAreas areas;
    const auto view = graphToView();
    // A box the inspector panel covers holds none of the texts drawn there.
    const auto covered = selection.kind != 0 ? inspectorPanel() : juce::Rectangle<float>();
    const auto box = [&] (juce::Rectangle<float> r) {
        r = r.transformedBy (view);
        if (! r.intersects (covered))
            areas.textBoxes.push_back (r);
    };
    const auto mark = [&] (juce::Point<float> centre, float radius) {
        areas.marks.push_back (juce::Rectangle<float> (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius)
                                   .transformedBy (view));
    };

    // What the mouse code hits: a node's card with its name and label, its
    // chips, a row's knob and rings, a wire's depth and remap badges.
    const auto clickable = [&] (juce::Rectangle<float> r) { areas.clickable.push_back (r.transformedBy (view)); };

    areas.textBoxes.push_back (titleArea);
    for (const auto& node : targetNodes)
    {
        box ({ node.position.x, node.position.y, node.width, node.height });
        for (const auto& row : node.rows)
        {
            const float reach = row.halfHeight + 4.0f;
            const auto socket = rowSocket (node, row);
            clickable ({ socket.x - reach, socket.y - reach, 2.0f * reach, 2.0f * reach });
        }
    }

    for (int s = 0; s < (int) sourceNodes.size(); ++s)
    {
        if (! isNodeShown (s))
            continue;
        const auto& n = sourceNodes[(size_t) s];
        const float x = n.position.x, y = n.position.y, cx = x + 75.0f;
        box ({ x + 41.0f, y, 68.0f, 64.0f });   // the card
        box ({ x, y + 66.0f, 150.0f, 40.0f });   // name and label, also moved down by bottom inputs
        box ({ x + 41.0f, y - 14.0f, 68.0f, 12.0f });   // BYPASSED
        clickable (sourceCard (n.position));
        for (const auto& chip : layoutNodeChips (s))
        {
            box (chip.area());
            clickable (chip.area());
        }
        if (const auto zero = depthZeroLabelArea (s); ! zero.isEmpty())
            box (zero);
        if (n.sourceType == talven::sourceXyPad)
        {
            for (int r = 0; r < 4; ++r)
                for (float side : { -1.0f, 1.0f })
                {
                    box (xyPortLetterBox (n.position, r, side));
                    mark ({ cx + 46.0f * side, y + 14.0f + 14.0f * (float) r }, 4.15f);
                }
        }
        else if (! n.empty)
        {
            for (float side : { -1.0f, 1.0f })
                mark ({ cx + 38.0f * side, y + 32.0f }, 3.5f);
        }
        if (layerControl)
            for (const auto& in : n.inputs)
                mark (inputPortPoint (s, in.label), 3.8f);
    }

    for (int i = 0; i < (int) wires.size(); ++i)
        if (const auto ends = wireEndpoints (wires[(size_t) i], i))
        {
            mark (ends->end, 2.0f);
            if (isWireShown (wires[(size_t) i]))
            {
                const auto badge = wireBadgePoint (*ends);
                clickable ({ badge.x - 10.0f, badge.y - 10.0f, 20.0f, 20.0f });
            }
        }
    for (const auto& badge : collectBadges())
        clickable (badge.box.expanded (2.0f));
    return areas;
}
