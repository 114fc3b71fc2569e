// The shared geometry of the MOD MATRIX graph (ports, sockets, wire ends and
// curves, badge points), its hit tests and the live values the painting
// animates with, so that what is drawn and what is hit are the same shapes.
// Graph units throughout; the caller applies zoom and pan.
#include "ui/modulation/FenkModMatrix.h"

#include "processor/FenkAudioProcessor.h"

#include <cmath>
#include <limits>

namespace
{
// Sizes are in graph units relative to a node's position, which is not the card's corner: the card
// begins 26 above it, so a node at y = 100 covers y = 74 up to 208.
constexpr float cardWidth = 150.0f, cardTop = 26.0f, cardHeight = 134.0f;
constexpr float nodeCentre = 75.0f, portOffset = 38.0f, xyPortOffset = 46.0f, portY = 32.0f;
constexpr float portRadius = 7.0f, inputSpacing = 34.0f, bottomEdge = 64.0f;
constexpr float socketInset = 44.0f, textOnlyGap = 14.0f;

// The left and top edges count as inside, the right and bottom ones do not, so a point on the
// border between two touching cards belongs to one of them.
bool inCard (const juce::Rectangle<float>& r, juce::Point<float> p)
{
    return p.x >= r.getX() && p.y >= r.getY() && p.x < r.getRight() && p.y < r.getBottom();
}

// Distance from p to the segment a-b: to the foot of the perpendicular when
// it falls on the segment, else to the nearer end.
float segmentDistance (juce::Point<float> p, juce::Point<float> a, juce::Point<float> b)
{
    const auto ab = b - a;
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    // A segment whose ends coincide has no direction. Skipping it here avoids a division by zero,
    // and the end distance below still gives the right answer.
    if (len2 > 0.0f)
    {
        // The foot's position along the segment, 0 at a and 1 at b. With a = (0, 0) and b = (10,
        // 0), the point (4, 3) gives t = 0.4 and distance 3, while (13, 4) gives t = 1.3 and is
        // measured to b, distance 5.
        const float t = ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2;
        if (t >= 0.0f && t <= 1.0f)
            return p.getDistanceFrom (a + ab * t);
    }
    return std::min (p.getDistanceFrom (a), p.getDistanceFrom (b));
}
} // namespace

juce::Rectangle<float> FenkModMatrix::sourceCard (juce::Point<float> position)
{
    return { position.x, position.y - cardTop, cardWidth, cardHeight };
}

// Any side other than 'L' is treated as right, and an unknown node yields the origin. The same
// points start the drawn wires and serve hitSourcePort, so a move here shifts both.
juce::Point<float> FenkModMatrix::sourcePort (int node, int xyAxis, char side) const
{
    if (node < 0 || node >= (int) sourceNodes.size())
        return {};
    const auto& n = sourceNodes[(size_t) node];
    const float s = side == 'L' ? -1.0f : 1.0f;
    // An X/Y pad has one port per axis, stacked 14 apart: axes 0 to 3 lie 14, 28, 42 and 56 below
    // the node position. Other sources have a single port on each side, 32 below it.
    if (n.sourceType == talven::sourceXyPad && xyAxis >= 0)
        return { n.position.x + nodeCentre + s * xyPortOffset, n.position.y + 14.0f + 14.0f * (float) xyAxis };
    return { n.position.x + nodeCentre + s * portOffset, n.position.y + portY };
}

juce::Point<float> FenkModMatrix::rowSocket (const MmTargetNode& node, const MmTargetRow& row) const
{
    // The socket sits on the side that faces x = 75 in the graph. A node of width 200 at x = 100
    // has its middle at 200 and its socket at 144; at x = -300 the socket is at -144.
    const bool rightSide = node.position.x + node.width / 2.0f >= nodeCentre;
    return { rightSide ? node.position.x + socketInset : node.position.x + node.width - socketInset,
             node.position.y + row.centreY };
}

// An unknown sender falls back to 'T'. Nodes at equal height give 'B', because the comparison is
// strict.
char FenkModMatrix::inputEdgeOf (int node, int sendingSlot) const
{
    const int count = (int) sourceNodes.size();
    if (sendingSlot < 0 || node < 0 || node >= count || sendingSlot >= count)
        return 'T';
    return sourceNodes[(size_t) node].position.y > sourceNodes[(size_t) sendingSlot].position.y ? 'T' : 'B';
}

// The node's input order is preserved, since inputPortPoint turns an input's place in this list
// into its horizontal offset.
std::vector<MmInput> FenkModMatrix::inputsOnEdge (int node, char edge) const
{
    std::vector<MmInput> out;
    if (node < 0 || node >= (int) sourceNodes.size())
        return out;
    for (const auto& in : sourceNodes[(size_t) node].inputs)
        if (inputEdgeOf (node, in.fromSlot) == edge)
            out.push_back (in);
    return out;
}

juce::Point<float> FenkModMatrix::inputPortPoint (int node, const juce::String& inputLabel) const
{
    if (node < 0 || node >= (int) sourceNodes.size())
        return {};
    const auto& n = sourceNodes[(size_t) node];
    // The first input with this label decides the edge, and its place among that edge's inputs
    // decides the port. A label that is not found keeps sender at -1 and so lands on the top edge.
    int sender = -1;
    for (const auto& in : n.inputs)
        if (in.label == inputLabel)
        {
            sender = in.fromSlot;
            break;
        }
    const char edge = inputEdgeOf (node, sender);
    const auto list = inputsOnEdge (node, edge);
    int c = 0;
    for (int i = 0; i < (int) list.size(); ++i)
        if (list[(size_t) i].label == inputLabel)
        {
            c = i;
            break;
        }
    // Ports are spread evenly about the node centre, 34 apart: two sit at -17 and +17, three at
    // -34, 0 and +34. Adding an input therefore shifts its neighbours on that edge.
    const float x = n.position.x + nodeCentre + ((float) c - (float) ((int) list.size() - 1) / 2.0f) * inputSpacing;
    return { x, edge == 'T' ? n.position.y : n.position.y + bottomEdge };
}

// wireIndex must be the position of w in wires, because the target rows refer to their wires by
// that index. The result is empty when an end is hidden or no row lists the wire, and callers must
// test for that.
std::optional<FenkModMatrix::WireEnds> FenkModMatrix::wireEndpoints (const MmWire& w, int wireIndex) const
{
    if (w.srcSlot < 0 || w.srcSlot >= (int) sourceNodes.size() || ! isNodeShown (w.srcSlot))
        return std::nullopt;
    const auto& src = sourceNodes[(size_t) w.srcSlot];
    WireEnds ends;
    if (! w.isControlWire())
    {
        for (const auto& node : targetNodes)
            for (const auto& row : node.rows)
            {
                if (row.target != w.target)
                    continue;
                // Matching the target is not enough: the row must also list this wire, and its
                // place in that list sets the gap below.
                const auto it = std::find (row.wireIndices.begin(), row.wireIndices.end(), wireIndex);
                if (it == row.wireIndices.end())
                    continue;
                // The wire leaves from the side facing the target's middle, so it does not start
                // by crossing its own card.
                ends.side = src.position.x + nodeCentre <= node.position.x + node.width / 2.0f ? 'R' : 'L';
                ends.start = sourcePort (w.srcSlot, w.xyAxis, ends.side);
                // Wires sharing a row stop at staggered distances from the socket: the first 17.5
                // away, the third 25.5. In text-only mode they all stop 14 away.
                const float gap = textOnly ? textOnlyGap
                                           : 17.5f + 4.0f * (float) std::distance (row.wireIndices.begin(), it);
                const auto socket = rowSocket (node, row);
                ends.end = { ends.side == 'R' ? socket.x - gap : socket.x + gap, socket.y };
                // 'N' marks an end on a target row, as opposed to the 'T' and 'B' of a node edge.
                // It selects the sideways curve in buildWirePath and the badge fraction in
                // wireBadgePoint.
                ends.endEdge = 'N';
                return ends;
            }
        return std::nullopt;
    }
    if (w.dstSlot >= (int) sourceNodes.size() || ! isNodeShown (w.dstSlot))
        return std::nullopt;
    const auto& dst = sourceNodes[(size_t) w.dstSlot];
    // Source cards share one width, so comparing their positions is the same as comparing their
    // centres.
    ends.side = dst.position.x >= src.position.x ? 'R' : 'L';
    ends.start = sourcePort (w.srcSlot, w.xyAxis, ends.side);
    ends.end = inputPortPoint (w.dstSlot, w.paramLabel);
    ends.endEdge = inputEdgeOf (w.dstSlot, w.srcSlot);
    return ends;
}

juce::Path FenkModMatrix::buildWirePath (juce::Point<float> start, juce::Point<float> end, char endEdge, char side)
{
    juce::Path path;
    path.startNewSubPath (start);
    const float s = side == 'L' ? -1.0f : 1.0f;
    if (endEdge == 'T' || endEdge == 'B')
    {
        // The second control point lies straight above or below the end, which makes the wire
        // enter the port vertically.
        path.cubicTo ({ start.x + 90.0f * s, start.y }, { end.x, endEdge == 'T' ? end.y - 80.0f : end.y + 80.0f }, end);
    }
    else
    {
        // The handles are half the horizontal distance but at least 60: ends 300 apart get 150,
        // ends 40 apart get 60, so a short wire still leaves and arrives level.
        const float d = std::max (60.0f, std::abs (end.x - start.x) / 2.0f);
        path.cubicTo ({ start.x + d * s, start.y }, { end.x - d * s, end.y }, end);
    }
    return path;
}

void FenkModMatrix::strokeWire (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke, bool dashed)
{
    if (! dashed)
    {
        g.strokePath (path, stroke);
        return;
    }
    const float t = stroke.getStrokeThickness();
    // Dash and gap grow with the thickness above a minimum: a stroke of 2 gives 4 on and 3 off, a
    // stroke of 5 gives 6.5 and 5.
    const float pattern[] = { std::max (1.3f * t, 4.0f), std::max (t, 3.0f) };
    juce::Path dashes;
    // createDashedStroke yields the outline of the dashes with the thickness already applied, so
    // the result is filled rather than stroked.
    stroke.createDashedStroke (dashes, path, pattern, 2);
    if (! dashes.isEmpty())
        g.fillPath (dashes);
}

juce::Path FenkModMatrix::arcPath (juce::Point<float> centre, float radius, float startAngle, float endAngle)
{
    // An arc with almost no sweep is widened to 0.001 radians so that the path still has a segment
    // to stroke.
    if (std::abs (endAngle - startAngle) < 0.001f)
        endAngle = startAngle + 0.001f;
    juce::Path p;
    p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, startAngle, endAngle, true);
    return p;
}

//==============================================================================
float FenkModMatrix::slotLiveOutput (int slot) const
{
    if (processor == nullptr)
        return 0.0f;
    // A relaxed load is enough, as painting needs just the latest single value and no ordering
    // with other data. The slot is clamped before it indexes the array.
    return juce::jlimit (-1.0f, 1.0f, processor->liveModOutputs[(size_t) juce::jlimit (0, 11, slot)].load (std::memory_order_relaxed));
}

float FenkModMatrix::wireLiveValue (const MmWire& w) const
{
    float v = slotLiveOutput (w.srcSlot);
    // X/Y pad wires skip the remap and show the slot's plain output. The remapped value is clamped
    // again, so animations can rely on -1 to 1.
    if (processor != nullptr && w.xyAxis < 0 && w.targetIndex >= 0 && w.remapActive)
        v = juce::jlimit (-1.0f, 1.0f, processor->applyRouteRemap (w.srcSlot, w.targetIndex, v,
                                                                   processor->getModSlotPolarityFlag (w.srcSlot)));
    return v;
}

float FenkModMatrix::slotEffectiveDepth (int slot) const
{
    if (processor == nullptr || slot < 0)
        return 1.0f;
    const int s = juce::jlimit (0, 11, slot);
    const auto* depth = processor->paramCache.slot (s, FenkParamCache::Slot::depth);
    const float base = depth != nullptr ? depth->load() : 1.0f;
    // The parameter plus its live modulation offset, left unclamped. Offsets are 24 entries apart
    // per slot, so slot 2 reads index 119.
    return base + processor->liveOffset[(size_t) (71 + 24 * s)].load (std::memory_order_relaxed);
}

// The area is empty unless an occupied node's effective depth is within 0.005 of zero, so callers
// can use emptiness as the test for showing the label.
juce::Rectangle<float> FenkModMatrix::depthZeroLabelArea (int node) const
{
    if (node < 0 || node >= (int) sourceNodes.size())
        return {};
    const auto& n = sourceNodes[(size_t) node];
    if (n.empty || std::abs (slotEffectiveDepth (node)) >= 0.005f)
        return {};
    int chipRows = 0;
    for (const auto& chip : layoutNodeChips (node))
        chipRows = std::max (chipRows, chip.row + 1);
    // The label goes below whatever is stacked under the node. With one chip row and no bottom
    // inputs the offset is 64 + 2 + 14 + 12 + 14 + 2 = 108; bottom inputs push it to 122.
    const float y = n.position.y + bottomEdge + 2.0f + (inputsOnEdge (node, 'B').empty() ? 0.0f : 14.0f) + 14.0f
                  + 12.0f + 14.0f * (float) chipRows + 2.0f;
    return { n.position.x, y, cardWidth, 12.0f };
}

bool FenkModMatrix::focusIncludesSlot (const MmFocus& f, int slot) const
{
    // The focus kinds are 0 for no restriction, 1 for a slot, 2 for a target and 3 for a wire.
    // Slots at either end of a focused wire belong to it, and an unknown kind includes none.
    switch (f.kind)
    {
        case 0: return true;
        case 1: return f.index == slot;
        case 3:
            return f.index >= 0 && f.index < (int) wires.size()
                && (wires[(size_t) f.index].srcSlot == slot || wires[(size_t) f.index].dstSlot == slot);
        case 2:
            for (const auto& w : wires)
                if (w.target == f.target && (w.srcSlot == slot || w.dstSlot == slot))
                    return true;
            return false;
        default: return false;
    }
}

juce::Colour FenkModMatrix::scaleAlpha (juce::uint32 argb) const
{
    const juce::Colour c (argb);
    // The clamps keep the cast to eight bits from wrapping. An alpha of 128 at a panelAlpha of 0.5
    // becomes 64.
    const int a = std::min (255, (int) std::lround ((float) c.getAlpha() * panelAlpha));
    return c.withAlpha ((juce::uint8) std::max (0, a));
}

//==============================================================================
int FenkModMatrix::sourceNodeAt (juce::Point<float> p) const
{
    // Where cards overlap, the lowest shown slot wins.
    for (int i = 0; i < (int) sourceNodes.size(); ++i)
        if (isNodeShown (i) && inCard (sourceCard (sourceNodes[(size_t) i].position), p))
            return i;
    return -1;
}

std::pair<int, int> FenkModMatrix::targetRowAt (juce::Point<float> p) const
{
    for (int n = 0; n < (int) targetNodes.size(); ++n)
    {
        const auto& node = targetNodes[(size_t) n];
        // The hit circle reaches 4 beyond the row's half height. The first match in node and row
        // order is returned, and -1, -1 means no hit.
        for (int r = 0; r < (int) node.rows.size(); ++r)
            if (p.getDistanceFrom (rowSocket (node, node.rows[(size_t) r])) <= node.rows[(size_t) r].halfHeight + 4.0f)
                return { n, r };
    }
    return { -1, -1 };
}

std::pair<int, int> FenkModMatrix::hitSourcePort (juce::Point<float> p) const
{
    for (int i = 0; i < (int) sourceNodes.size(); ++i)
    {
        const auto& n = sourceNodes[(size_t) i];
        if (! isNodeShown (i) || n.empty)
            continue;
        if (n.sourceType == talven::sourceXyPad)
        {
            // Ports are 14 apart with a radius of 7, so neighbours merely touch, and a point
            // exactly between two goes to the lower axis.
            for (char side : { 'L', 'R' })
                for (int axis = 0; axis < 4; ++axis)
                    if (p.getDistanceFrom (sourcePort (i, axis, side)) <= portRadius)
                        return { i, axis };
            continue;
        }
        for (char side : { 'L', 'R' })
            if (p.getDistanceFrom (sourcePort (i, -1, side)) <= portRadius)
                return { i, -1 };
    }
    return { -1, -1 };
}

int FenkModMatrix::findShownWire (const std::function<bool (int, const MmWire&, const WireEnds&)>& test) const
{
    for (int i = 0; i < (int) wires.size(); ++i)
    {
        const auto& w = wires[(size_t) i];
        if (! isWireShown (w))
            continue;
        // The cheap visibility test comes first, since finding the ends searches the target rows.
        // When several wires pass the test, the lowest index wins.
        if (const auto ends = wireEndpoints (w, i); ends && test (i, w, *ends))
            return i;
    }
    return -1;
}

float FenkModMatrix::distanceToPath (const juce::Path& path, juce::Point<float> p)
{
    // The iterator keeps a reference to the path: it must outlive it.
    float best = std::numeric_limits<float>::max();
    // The curve is measured as short straight pieces. A path without any leaves the result at the
    // largest float, which no hit threshold accepts.
    juce::PathFlatteningIterator it (path, {}, 0.36f);
    while (it.next())
        best = std::min (best, segmentDistance (p, { it.x1, it.y1 }, { it.x2, it.y2 }));
    return best;
}

int FenkModMatrix::wireAt (juce::Point<float> p) const
{
    return findShownWire ([p] (int, const MmWire&, const WireEnds& ends) {
        // The temporary path lives until the whole expression ends, so the iterator inside
        // distanceToPath stays valid.
        return distanceToPath (buildWirePath (ends.start, ends.end, ends.endEdge, ends.side), p) <= 6.0f;
    });
}

juce::Point<float> FenkModMatrix::wireBadgePoint (const WireEnds& ends)
{
    const auto path = buildWirePath (ends.start, ends.end, ends.endEdge, ends.side);
    const float fraction = ends.endEdge == 'N' ? 0.55f : 0.5f;
    // Length and point use the same flattening tolerance, so the fraction refers to the same
    // polyline in both calls.
    return path.getPointAlongPath (path.getLength ({}, 0.6f) * fraction, {}, 0.6f);
}

int FenkModMatrix::hitWireBadge (juce::Point<float> p) const
{
    return findShownWire ([p] (int, const MmWire&, const WireEnds& ends) {
        return p.getDistanceFrom (wireBadgePoint (ends)) <= 10.0f;
    });
}
