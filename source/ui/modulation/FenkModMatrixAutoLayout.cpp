// The MOD MATRIX auto layout: target nodes per section in two columns
// (right x 300, left x -360), source nodes in the middle column (x 0). Stored
// positions are kept; only nodes without one are placed, and overlapping
// target nodes are pushed apart, never moving a node the user dragged.
#include "ui/modulation/FenkModMatrix.h"

#include "ui/modulation/FenkModTargetMenu.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Layout units shared by the placement and overlap code below. sourceStack is 130, and a source
// gains another sourceInputRoom of 22 for each side on which inputs arrive.
constexpr float targetWidth = 210.0f, targetHeader = 30.0f, targetFooter = 8.0f;
constexpr float rightColumnX = 300.0f, leftColumnX = -360.0f, columnGap = 20.0f;
// pushGap must not be smaller than overlapMargin, or a card that was just pushed would still count
// as overlapping in the next pass. sideSplitX is the middle of the source column: x 0 plus half of
// the 150 width.
constexpr float overlapMargin = 16.0f, pushGap = 16.0f, sideSplitX = 75.0f;
constexpr float sourceWidth = 150.0f, sourceStack = 112.0f + 18.0f, sourceInputRoom = 22.0f;
// Together these bound the vertical search to 400 steps of 24, so 9600 units up and down from the
// preferred place.
constexpr float searchStep = 24.0f;
constexpr int searchSteps = 400, maxOverlapPasses = 8;

// Cards are created in this order, which also decides the column each one falls into. A section
// whose name is not listed here gets no card, even when wires lead to its targets.
const char* const groupOrder[] = { "CONTROLS", "FM", "PLAY", "ENGINE A", "ENGINE B",
                                   "FILTER",   "AMP ENV", "BODY", "EFFECTS", "POST" };

// Intersection with positive width and height on both sides.
bool overlaps (const juce::Rectangle<float>& a, const juce::Rectangle<float>& b)
{
    // Rectangles that only share an edge do not count as overlapping, so a card may sit exactly on
    // the border of another one's margin.
    return a.getWidth() > 0 && a.getHeight() > 0 && b.getWidth() > 0 && b.getHeight() > 0 && a.intersects (b);
}

juce::Rectangle<float> boundsOf (const MmTargetNode& n)
{
    return { n.position.x, n.position.y, n.width, n.height };
}
} // namespace

bool FenkModMatrix::isSpotFree (float x, float y, float w, float h, const std::vector<juce::Rectangle<float>>& obstacles)
{
    const juce::Rectangle<float> r (x, y, w, h);
    return std::none_of (obstacles.begin(), obstacles.end(), [&r] (const auto& o) { return overlaps (r, o); });
}

// Bounds of the running layout win over those of the last one. While autoLayout is still filling
// nodeBounds, nodes it has not reached yet are therefore represented by where they were last time.
// The node being placed is left out, otherwise its own old bounds would block it.
std::vector<juce::Rectangle<float>> FenkModMatrix::collectObstacles (const juce::String& excludedKey) const
{
    auto merged = previousNodeBounds;
    for (const auto& [key, r] : nodeBounds)
        merged[key] = r;
    std::vector<juce::Rectangle<float>> out;
    out.reserve (merged.size());
    for (const auto& [key, r0] : merged)
    {
        if (key == excludedKey)
            continue;
        auto r = r0;
        // Keys beginning with 's' get extra room of 24 at both sides and 28 below, before the
        // margin of 16 that every obstacle gets. A 150 x 100 box at (0, 0) thus blocks 230 x 160
        // from (-40, -16). The test relies on the key format, so a change of prefixes changes the
        // spacing.
        if (key.startsWithChar ('s'))
            r = { r.getX() - 24.0f, r.getY(), r.getWidth() + 48.0f, r.getHeight() + 28.0f };
        out.push_back (r.expanded (16.0f));
    }
    return out;
}

// Searches up and down at a fixed x and returns the nearest free step, trying below before above
// at equal distance. With a height of 50, a preferred y of 100 and an obstacle from 80 to 140, the
// steps 124 and 76 are blocked and 148 is taken. When nothing is free the preferred place is
// returned although it is occupied, so callers always get a position.
juce::Point<float> FenkModMatrix::findFreeSpot (const juce::String& key, float x, float w, float h, float preferredY) const
{
    const auto obstacles = collectObstacles (key);
    if (isSpotFree (x, preferredY, w, h, obstacles))
        return { x, preferredY };
    for (int k = 1; k <= searchSteps; ++k)
    {
        const float d = searchStep * (float) k;
        if (isSpotFree (x, preferredY + d, w, h, obstacles))
            return { x, preferredY + d };
        if (isSpotFree (x, preferredY - d, w, h, obstacles))
            return { x, preferredY - d };
    }
    return { x, preferredY };
}

// Unlike findFreeSpot this searches in both directions and can fail: the result is empty when the
// extent does not fit into `visible` or no grid point is free. At equal distance the first hit is
// kept, which is the upper one, then the left one.
std::optional<juce::Point<float>> FenkModMatrix::findFreeSourceSpotWithin (const juce::String& key,
                                                                           juce::Point<float> preferred,
                                                                           juce::Rectangle<float> visible) const
{
    const auto obstacles = collectObstacles (key);
    // Extent origins that keep the whole extent inside `visible`, on a grid
    // through the preferred place.
    const auto extent = sourceNodeExtent ({});
    const float left = visible.getX() - extent.getX(), right = visible.getRight() - extent.getRight();
    const float top = visible.getY() - extent.getY(), bottom = visible.getBottom() - extent.getBottom();
    if (left > right || top > bottom)
        return std::nullopt;
    // Gives the first grid value at or after `from`. For from 10 and through 100, (10 - 100) / 24
    // is -3.75, rounded up to -3, which gives 28.
    const auto firstOnGrid = [] (float from, float through) {
        return through + searchStep * std::ceil ((from - through) / searchStep);
    };
    std::optional<juce::Point<float>> best;
    float bestDistance = std::numeric_limits<float>::max();
    for (float y = firstOnGrid (top, preferred.y); y <= bottom; y += searchStep)
        for (float x = firstOnGrid (left, preferred.x); x <= right; x += searchStep)
        {
            const juce::Point<float> spot (x, y);
            const float d = spot.getDistanceSquaredFrom (preferred);
            // The distance is compared first, so the obstacle list is walked only for spots that
            // would beat the best one so far.
            if (d < bestDistance && isSpotFree (x, y, sourceWidth, sourceStack, obstacles))
            {
                best = spot;
                bestDistance = d;
            }
        }
    return best;
}

// Tells whether inputs reach a source from above, from below or both, by comparing stored y
// positions. A node without a stored position counts as y 0, and equal heights count as below. The
// answer can change as soon as a position is stored.
std::pair<bool, bool> FenkModMatrix::inputSides (int slot) const
{
    bool above = false, below = false;
    if (slot < 0 || slot >= (int) sourceNodes.size())
        return { above, below };
    const auto storedY = [this] (int s) {
        const auto it = nodePositions.find (sourceKey (s));
        return it != nodePositions.end() ? it->second.y : 0.0f;
    };
    const float own = storedY (slot);
    for (const auto& in : sourceNodes[(size_t) slot].inputs)
    {
        if (own > storedY (in.fromSlot))
            above = true;
        else
            below = true;
    }
    return { above, below };
}

// Rebuilds the target cards from the shown wires, places them, separates them, then places the
// sources beside them. nodePositions carries the lasting positions, while nodeBounds is refilled
// step by step so that each placement sees the nodes placed before it.
void FenkModMatrix::autoLayout()
{
    // Taken once and reset, so a new connection influences only the next layout.
    const int pendingSlot = lastConnectedSlot;
    lastConnectedSlot = -1;
    nodeBounds.clear();

    // Rows: the target wires that are shown by source and filter (layers do
    // not change the layout), grouped by target, then by section.
    std::map<int, std::vector<int>> rowsByTarget;
    for (size_t i = 0; i < wires.size(); ++i)
    {
        const auto& w = wires[i];
        // Wires with a dstSlot of 0 or more get no row here. The rows keep indices into `wires`,
        // so they hold only as long as that list keeps its order.
        if (w.dstSlot < 0 && w.target >= 0 && isNodeShown (w.srcSlot) && wireMatchesFilter (w))
            rowsByTarget[w.target].push_back ((int) i);
    }
    std::map<juce::String, std::vector<int>> groups;
    std::map<int, FenkParamLabel> labels;
    for (const auto& [target, list] : rowsByTarget)
    {
        auto label = modTargetLabelAt (target);
        groups[label.section].push_back (target);
        labels.emplace (target, std::move (label));
    }
    for (auto& [name, list] : groups)
        sortTargetsForMenu (list);

    targetNodes.clear();
    float leftHeight = 0.0f, rightHeight = 0.0f;
    for (const char* groupName : groupOrder)
    {
        const auto it = groups.find (groupName);
        if (it == groups.end() || it->second.empty())
            continue;
        MmTargetNode node;
        node.group = groupName;
        float top = targetHeader;
        for (int target : it->second)
        {
            MmTargetRow row;
            row.target = target;
            row.label = labels[target].label;
            row.wireIndices = rowsByTarget[target];
            // Rows grow with their wires: one wire gives a half height of 17.5 and a row of 43,
            // three wires give 25.5 and 59. A card with a single one-wire row is 30 + 43 + 8 = 81
            // high.
            row.halfHeight = 17.5f + 4.0f * (float) std::max (0, (int) row.wireIndices.size() - 1);
            const float rowHeight = std::max (42.0f, 2.0f * row.halfHeight + 8.0f);
            row.centreY = top + rowHeight / 2.0f;
            top += rowHeight;
            node.rows.push_back (std::move (row));
        }
        node.height = top + targetFooter;
        node.width = targetWidth;
        // The shorter column gets the next card and a tie goes right, so the first card is always
        // a right one. This looks at the summed heights only; a stored position may lie elsewhere,
        // and the overlap passes go by the card's real centre.
        node.side = leftHeight >= rightHeight ? 'R' : 'L';
        const float x = node.side == 'R' ? rightColumnX : leftColumnX;
        float& columnHeight = node.side == 'R' ? rightHeight : leftHeight;

        const auto key = groupKey (node.group);
        auto stored = nodePositions.find (key);
        if (stored == nodePositions.end())
        {
            float preferredY = columnHeight;
            // A card that appears through a new connection is placed level with its source, if
            // that source already has a position, instead of at the end of the column.
            if (pendingSlot >= 0)
                if (const auto src = nodePositions.find (sourceKey (pendingSlot)); src != nodePositions.end())
                    preferredY = src->second.y;
            stored = nodePositions.emplace (key, findFreeSpot (key, x, targetWidth, node.height, preferredY)).first;
        }
        node.position = stored->second;
        nodeBounds[key] = boundsOf (node);
        // Cards with a stored position are counted too, so the choice of column does not depend on
        // which cards were placed before.
        columnHeight += node.height + columnGap;
        targetNodes.push_back (std::move (node));
    }

    // Overlaps between target nodes of the same side.
    for (int pass = 0; pass < maxOverlapPasses; ++pass)
    {
        bool moved = false;
        for (size_t i = 0; i < targetNodes.size(); ++i)
            for (size_t j = 0; j < targetNodes.size(); ++j)
            {
                if (i == j)
                    continue;
                auto& a = targetNodes[i];
                auto& b = targetNodes[j];
                const bool aLeft = a.position.x + a.width / 2.0f < sideSplitX;
                const bool bLeft = b.position.x + b.width / 2.0f < sideSplitX;
                // Each pair comes up in both orders, but is handled only when b is level with or
                // below a. The position checks use current values, since an earlier pair in the
                // same pass may have moved either card.
                if (aLeft != bLeft || b.position.y < a.position.y
                    || ! overlaps (boundsOf (a).expanded (overlapMargin), boundsOf (b)))
                    continue;
                const auto aKey = groupKey (a.group), bKey = groupKey (b.group);
                if (movedNodes.count (bKey) != 0)
                {
                    // Both cards were dragged, so their overlap is left as it is.
                    if (movedNodes.count (aKey) != 0)
                        continue;
                    // The dragged node below stays: the other one moves to
                    // the nearest free place, or stays when there is none.
                    const auto obstacles = collectObstacles (aKey);
                    float y = a.position.y;
                    if (! isSpotFree (a.position.x, y, a.width, a.height, obstacles))
                        for (int k = 1; k <= searchSteps; ++k)
                        {
                            const float d = searchStep * (float) k;
                            if (isSpotFree (a.position.x, a.position.y + d, a.width, a.height, obstacles))
                            {
                                y = a.position.y + d;
                                break;
                            }
                            if (isSpotFree (a.position.x, a.position.y - d, a.width, a.height, obstacles))
                            {
                                y = a.position.y - d;
                                break;
                            }
                        }
                    // Only a real change asks for another pass; a search without result must not
                    // keep the loop running.
                    if (y != a.position.y)
                        moved = true;
                    a.position.y = y;
                    nodePositions[aKey] = a.position;
                    nodeBounds[aKey] = boundsOf (a);
                }
                else
                {
                    // With a at y 0 and 81 high, b goes to 97, just touching the margin of a.
                    // Position, stored position and bounds are updated together, because later
                    // searches read the bounds and later layouts the stored position.
                    b.position.y = a.position.y + a.height + pushGap;
                    nodePositions[bKey] = b.position;
                    nodeBounds[bKey] = boundsOf (b);
                    moved = true;
                }
            }
        if (! moved)
            break;
    }

    // Source nodes, centred on the taller target column.
    std::vector<int> shown;
    std::vector<std::pair<bool, bool>> sides;
    float total = 0.0f;
    for (int s = 0; s < (int) sourceNodes.size(); ++s)
        if (isNodeShown (s))
        {
            shown.push_back (s);
            // The sides are recorded before any source is placed. The loop below stores new
            // positions, which could change what inputSides returns, and the stacks would then no
            // longer add up to `total`.
            sides.push_back (inputSides (s));
            total += sourceStack + (sides.back().first ? sourceInputRoom : 0.0f)
                   + (sides.back().second ? sourceInputRoom : 0.0f);
        }
    // A source of 130 and one of 152 beside a column of 500 start at (500 - 282) / 2 = 109.
    // Sources taller than both columns start at 0.
    float y = std::max (0.0f, (std::max (leftHeight, rightHeight) - total) / 2.0f);
    for (size_t i = 0; i < shown.size(); ++i)
    {
        const int s = shown[i];
        const auto [above, below] = sides[i];
        const float stack = sourceStack + (above ? sourceInputRoom : 0.0f) + (below ? sourceInputRoom : 0.0f);
        const auto key = sourceKey (s);
        auto stored = nodePositions.find (key);
        // Room for inputs from above shifts the card down by 22 within its stack. `y` advances for
        // stored nodes as well, so a new node's preferred place does not depend on whether the
        // others were dragged.
        if (stored == nodePositions.end())
            stored = nodePositions
                         .emplace (key, findFreeSpot (key, 0.0f, sourceWidth, stack, y + (above ? sourceInputRoom : 0.0f)))
                         .first;
        auto& node = sourceNodes[(size_t) s];
        node.position = stored->second;
        nodeBounds[key] = sourceCard (node.position);
        y += stack;
    }

    // Must come after all pushes and placements, as the next layout uses these bounds as obstacles
    // until it has its own.
    previousNodeBounds = nodeBounds;
    // Selection and highlight hold indices into lists that were just rebuilt or filtered, so both
    // are dropped if either no longer points to something shown.
    if (! isSelectionValid (selection) || ! isSelectionValid (highlight))
        clearSelection();
}

//==============================================================================
void FenkModMatrix::clearSelection()
{
    // Without this check, every call would lay out and repaint the view even with nothing
    // selected.
    if (selection.kind == 0 && highlight.kind == 0)
        return;
    selection.clear();
    highlight.clear();
    resized();
    repaint();
}

void FenkModMatrix::showInInspector (const MmFocus& f)
{
    // A graph seen whole, or as FIT left it, before the inspector opens is
    // fitted again beside it: the panel would otherwise cover the target
    // cards at the right.
    const bool opening = selection.kind == 0 && f.kind != 0;
    // Has to be evaluated before the selection changes and resized() runs. When the inspector is
    // already open it is false, so switching between items leaves the user's view unfitted.
    const bool wasWhole = opening && (viewFitted || contentWithin (graphArea));
    selection = f;
    inspectorScroll = 0.0f;
    resized();
    if (wasWhole && ! contentWithin (openGraphArea()))
        fitView();
    keepSelectedRoutingBesideInspector();
    repaint();
}

// The range checks stand before each element access and must stay there, since the index may be
// outdated. `port` is a row of the target card and matters only for kind 2. Sources and wires must
// also be shown, so hiding them makes the focus invalid; an unknown kind is invalid too.
bool FenkModMatrix::isSelectionValid (const MmFocus& f) const
{
    switch (f.kind)
    {
        case 0: return true;
        case 1: return f.index >= 0 && f.index < (int) sourceNodes.size() && isNodeShown (f.index);
        case 2:
            return f.index >= 0 && f.index < (int) targetNodes.size() && f.port >= 0
                && f.port < (int) targetNodes[(size_t) f.index].rows.size();
        case 3: return f.index >= 0 && f.index < (int) wires.size() && isWireShown (wires[(size_t) f.index]);
        default: return false;
    }
}
