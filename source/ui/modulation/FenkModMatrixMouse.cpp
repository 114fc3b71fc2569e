// Pointer input of the MOD MATRIX: presses, drags, releases, double clicks,
// the wheel, hover with its highlight and tooltip, and the cursor. A press
// starts one gesture (window move, minimap pan, depth drag on the inspector
// dial or a wire's depth arc, connect drag, node drag, view pan, badge click)
// whose flag the release clears; drags and releases test the flags in that
// order. Window pixels in, graph units for every hit test.
#include "ui/modulation/FenkModMatrix.h"

#include "processor/FenkAudioProcessor.h"

#include <cmath>

namespace
{
// The strip test and the inspector's drawn width have to agree on this value, or presses near the
// edge would reach the wrong layer.
constexpr float inspectorWidth = 280.0f;
constexpr float fineDepthPerPixel = 0.0015f, depthPerPixel = 0.006f;
constexpr float nodeDragThreshold = 0.5f;   // graph units
constexpr float panClickSlop = 3.0f, badgeClickSlop = 4.0f;   // pixels

bool isPopupClick (const juce::MouseEvent& e) noexcept
{
    return e.mods.isRightButtonDown();
}

// Depth is always worked out from the press values, not from the previous event, so rounding and
// clamping do not build up. Moving up raises it: from 0.2, 50 px up gives 0.2 + 50 * 0.006 = 0.5,
// or 0.275 in fine mode. From 0.9 the same move reaches 1.2 and is held at 1.0.
float dragDepth (float startY, float y, float startDepth, bool fine) noexcept
{
    const float k = fine ? fineDepthPerPixel : depthPerPixel;
    return juce::jlimit (-1.0f, 1.0f, (startY - y) * k + startDepth);
}
} // namespace

//==============================================================================
namespace
{
// The inspector strip: the rightmost 280 px of the graph area while
// something is selected (the inspector is drawn over the graph there).
bool inInspectorStrip (const FenkModMatrix& m, juce::Point<float> p)
{
    // Kind 0 means nothing is selected, and then the graph owns its whole area. With the graph's
    // right edge at 1200 the strip begins at x = 920, that column included.
    return m.selection.kind != 0 && m.graphArea.contains (p) && p.x >= m.graphArea.getRight() - inspectorWidth;
}
} // namespace

// Hit tests run in a fixed order and the first match returns, so that order decides which item
// wins where shapes overlap. Moving a test changes what a press means.
void FenkModMatrix::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    if (isShowing())
        grabKeyboardFocus();
    // The press that dismisses an open connect menu is not used up: it drops the pending
    // connection and then goes through the hit tests below like any other press.
    if (connectMenuOpen)
    {
        connectMenuOpen = connectDragActive = false;
        connectSourceSlot = connectXyAxis = -1;
        repaint();
    }
    headerDragActive = false;
    if (p.y < toolbarHeight())
    {
        // Set even when no callback is installed, so the drags and the release of this press still
        // stop at the header branch.
        headerDragActive = true;
        if (onWindowDragStart)
            onWindowDragStart (e);
        return;
    }
    // Only a selected wire (kind 3) has a dial. This test stays ahead of the strip check further
    // down, which ends every press inside the strip.
    if (selection.kind == 3 && inspectorDialArea.contains (p))
    {
        dialDragActive = true;
        dialDragStartY = p.y;
        const auto* w = selectedWire();
        // Kept for two uses: mouseDrag adds the pointer travel to it, and mouseUp compares against
        // it to see whether anything changed.
        dialDragStartDepth = w != nullptr ? w->depth : 0.0f;
        return;
    }
    int inspectorRow = -1;
    if (const int hit = inspectorHitTest (p, inspectorRow); hit != 0)
    {
        handleInspectorClick (hit, inspectorRow);
        return;
    }
    // The rest of the inspector panel covers the graph: a press there is not
    // a press on what lies under the panel.
    if (! graphArea.contains (p) || inInspectorStrip (*this, p))
        return;
    // The minimap takes presses only while nothing is selected. The view moves on the press
    // itself, so a plain click is enough to jump.
    if (selection.kind == 0 && minimapBox().contains (p))
    {
        minimapDragActive = true;
        panFromMinimap (p);
        return;
    }

    // Cleared before each graph press, because the release reads it to tell a click on a node from
    // a drag.
    nodeDragMoved = false;
    const auto g = viewToGraph (p);
    const bool popup = isPopupClick (e);
    // The first field of a focus is its kind: 1 for a source node, 2 for a target row, 3 for a
    // wire. The highlight set in updateHover uses the same numbers.
    const auto selectWire = [this] (int w) { showInInspector ({ 3, w, -1, -1 }); };
    // An index of -1 marks a target group, which is found by its key instead. The node's position
    // and the press point are both stored, so the node keeps its offset under the pointer.
    const auto startNodeDrag = [this, g] (const juce::String& key, juce::Point<float> from, int index) {
        dragNodeKey = key;
        dragStartPosition = from;
        dragPressPoint = g;
        nodeDragActive = true;
        dragNodeIndex = index;
    };

    if (const auto [slot, axis] = hitSourcePort (g); slot >= 0)
    {
        if (popup)
        {
            showNodeMenu (slot);
            return;
        }
        connectDragActive = true;
        connectMenuOpen = false;
        connectSourceSlot = slot;
        connectXyAxis = axis;
        connectPoint = g;
        // Time of the last pointer movement, renewed by every connect drag event, so a pause can
        // be measured from it.
        connectMoveTime = juce::Time::getMillisecondCounterHiRes();
        showInInspector ({});
        return;
    }
    int chipNode = -1;
    MmNodeChip chip;
    // Either button opens the setting's menu. A chip of kind More does nothing but still ends the
    // press, so the node beneath does not start to drag.
    if (chipAt (g, chipNode, chip))
    {
        if (chip.kind != MmChipKind::More)
            showSettingMenu (chipNode, (int) chip.kind, {});
        return;
    }
    if (const int b = badgeAt (g); b >= 0)
    {
        // A left press only arms the badge, and the editor waits for a release close by. A right
        // press selects the wire and opens its menu at once.
        if (! popup)
        {
            pressedBadgeWire = b;
            badgePressPoint = p;
        }
        else if (processor != nullptr && b < (int) wires.size())
        {
            selectWire (b);
            showBadgeMenuAt (b, {});
        }
        return;
    }
    // Arcs come before wire bodies, so a press on an arc starts a depth drag rather than a plain
    // selection. With arcs switched off it falls through to the wire test.
    if (depthArcs)
        if (const int w = hitWireBadge (g); w >= 0)
        {
            if (popup)
            {
                showWireMenu (w);
                return;
            }
            arcDragActive = true;
            arcDragWire = w;
            arcDragStartY = p.y;
            arcDragStartDepth = wires[(size_t) w].depth;
            arcDragPoint = p;
            selectWire (w);
            return;
        }
    if (const int w = wireAt (g); w >= 0)
    {
        if (popup)
        {
            showWireMenu (w);
            return;
        }
        selectWire (w);
        return;
    }
    if (const int l = timeSourceLinkAt (g); l >= 0)
    {
        if (popup)
            showControlWireMenu (l);
        return;
    }
    if (const int n = sourceNodeAt (g); n >= 0)
    {
        if (popup)
            showNodeMenu (n);
        else
            startNodeDrag (sourceKey (n), sourceNodes[(size_t) n].position, n);
        return;
    }
    // Rows end the press whether or not they have wires, so a target node can be dragged only by
    // the parts of it that no row covers.
    if (const auto [t, r] = targetRowAt (g); t >= 0)
    {
        const auto& row = targetNodes[(size_t) t].rows[(size_t) r];
        if (! popup)
        {
            // A row fed by several wires selects the first one in its list. An unconnected row has
            // nothing to select.
            if (! row.wireIndices.empty() && layerTargets)
            {
                selectWire (row.wireIndices.front());
            }
        }
        else if (processor != nullptr)
        {
            showTargetMenu (t, r);
        }
        return;
    }
    for (const auto& node : targetNodes)
        if (juce::Rectangle<float> (node.position.x, node.position.y, node.width, node.height).contains (g))
        {
            startNodeDrag (groupKey (node.group), node.position, -1);
            return;
        }
    if (popup)
    {
        showAddModMenu (g);
        return;
    }
    // Nothing was hit. The press may still turn out to be a click, which mouseUp decides by
    // distance.
    panning = true;
    panPressPoint = p;
    panStart = { panX, panY };
}

// Branches that change the picture fall through to the single repaint at the end, and the others
// return before it.
void FenkModMatrix::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.position;
    if (headerDragActive)
    {
        if (onWindowDrag)
            onWindowDrag (e);
        return;
    }
    if (minimapDragActive)
    {
        panFromMinimap (p);
        return;
    }
    // Movement is ignored while a badge is held. Only the release position counts.
    if (pressedBadgeWire >= 0)
        return;
    const bool fine = e.mods.isShiftDown();
    if (dialDragActive)
    {
        // The selected wire can go away during the drag, so it is looked up on every event and the
        // gesture ends when it is gone.
        if (selectedWire() == nullptr)
        {
            dialDragActive = false;
            return;
        }
        setWireDepthLive (selection.index, dragDepth (dialDragStartY, p.y, dialDragStartDepth, fine));
    }
    else if (arcDragActive)
    {
        if (arcDragWire < 0 || arcDragWire >= (int) wires.size())
        {
            arcDragActive = false;
            return;
        }
        setWireDepthLive (arcDragWire, dragDepth (arcDragStartY, p.y, arcDragStartDepth, fine));
        arcDragPoint = p;
    }
    else if (connectDragActive)
    {
        connectPoint = viewToGraph (p);
        connectMoveTime = juce::Time::getMillisecondCounterHiRes();
    }
    else if (nodeDragActive)
    {
        const auto d = viewToGraph (p) - dragPressPoint;
        // Once set, this stays set for the gesture, so a node dragged away and brought back to its
        // start still counts as moved.
        if (d.getDistanceFromOrigin() > nodeDragThreshold)
            nodeDragMoved = true;
        // A click's jitter leaves the node where it was.
        if (! nodeDragMoved)
            return;
        const auto position = dragStartPosition + d;
        // The stored position and the live node are both written, so the node follows the pointer
        // at once. For a node at (100, 50) pressed at (110, 55), a pointer at (130, 60) gives
        // (120, 55).
        nodePositions[dragNodeKey] = position;
        if (dragNodeIndex >= 0 && dragNodeIndex < (int) sourceNodes.size())
        {
            sourceNodes[(size_t) dragNodeIndex].position = position;
        }
        else
        {
            for (auto& node : targetNodes)
                if (groupKey (node.group) == dragNodeKey)
                    node.position = position;
        }
    }
    else if (panning)
    {
        // Pan is in graph units, hence the division: at zoom 2, a 30 px drag shifts it by 15. The
        // graph then keeps pace with the pointer at any zoom.
        panX = panStart.x + (p.x - panPressPoint.x) / zoom;
        panY = panStart.y + (p.y - panPressPoint.y) / zoom;
        viewFitted = false;
        layoutDirty = true;
    }
    else
    {
        return;
    }
    repaint();
}

void FenkModMatrix::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.position;
    if (headerDragActive)
    {
        headerDragActive = false;
        if (onWindowDragEnd)
            onWindowDragEnd (e);
        return;
    }
    if (minimapDragActive)
    {
        minimapDragActive = false;
        layoutDirty = true;   // the pan is part of the stored view
    }
    if (pressedBadgeWire >= 0)
    {
        const int b = pressedBadgeWire;
        // Cleared before the editor opens, so no badge press is pending by then. The index is
        // copied first for that reason.
        pressedBadgeWire = -1;
        if (p.getDistanceFrom (badgePressPoint) < badgeClickSlop)
            openRemapEditorForWire (b);
        return;
    }
    // A press on the dial or an arc that moved nothing records no step.
    if (dialDragActive)
    {
        dialDragActive = false;
        const auto* w = selectedWire();
        // The drag has already written the depth live, so this one commit covers the whole
        // gesture. A depth brought back exactly to its start commits nothing.
        if (w != nullptr && w->depth != dialDragStartDepth)
            commitDepthEdit ("Adjust MOD depth");
    }
    if (arcDragActive)
    {
        arcDragActive = false;
        if (arcDragWire >= 0 && arcDragWire < (int) wires.size() && wires[(size_t) arcDragWire].depth != arcDragStartDepth)
            commitDepthEdit ("Adjust MOD depth");
        arcDragWire = -1;
    }
    if (connectDragActive)
    {
        connectDragActive = false;
        finishWireDrag (e);
        return;
    }
    if (nodeDragActive)
    {
        nodeDragActive = false;
        // A moved node is recorded as placed by hand and the layout is saved, with the selection
        // left alone. An unmoved one was a click: a source node is shown in the inspector, a
        // target group gives an empty focus.
        if (nodeDragMoved)
        {
            movedNodes.insert (dragNodeKey);
            saveLayout();
            return;
        }
        showInInspector (dragNodeIndex < 0 ? MmFocus {} : MmFocus { 1, dragNodeIndex, -1, -1 });
    }
    if (panning)
    {
        panning = false;
        // A press on empty graph that ends less than 3 px away is a click and clears the
        // selection.
        if (p.getDistanceFrom (panPressPoint) < panClickSlop)
            clearSelection();
    }
}

// JUCE sends both clicks of the pair through mouseDown and mouseUp as well, so whatever a single
// click does has already happened here. Badges return early and keep just that.
void FenkModMatrix::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = e.position;
    if (p.y < toolbarHeight() || ! graphArea.contains (p) || inInspectorStrip (*this, p))
        return;
    const auto g = viewToGraph (p);
    if (badgeAt (g) >= 0)
        return;
    if (depthArcs)
        if (const int w = hitWireBadge (g); w >= 0)
        {
            toggleWireBypass (w);
            return;
        }
    if (const int w = wireAt (g); w >= 0)
    {
        toggleWireBypass (w);
        return;
    }
    const int n = sourceNodeAt (g);
    // Anything that is not a source node lands here, target nodes as well as empty graph, and
    // refits the view.
    if (n < 0)
    {
        clearSelection();
        fitView();
        repaint();
    }
    else if (onOpenInModDrawer)
    {
        onOpenInModDrawer (n);
    }
}

void FenkModMatrix::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto p = e.position;
    if (inInspectorStrip (*this, p))
    {
        // A wheel delta of 0.5 moves the scroll value back by 30. The strip is tested first, so
        // scrolling the inspector does not zoom the graph beneath it.
        inspectorScroll -= wheel.deltaY * 60.0f;
        refreshInspector();
        repaint();
        return;
    }
    // A wheel event without vertical movement counts as a step out.
    if (graphArea.contains (p))
        zoomAt (wheel.deltaY > 0.0f ? zoom * 1.12f : zoom * 0.89285713f, p.x, p.y);
}

//==============================================================================
void FenkModMatrix::mouseMove (const juce::MouseEvent& e)
{
    // updateHover records only what it finds, so the fields are reset first and compared with this
    // snapshot. That is how a hover that has just ended gets its repaint.
    const auto before = std::make_tuple (hoveredBadgeWire, hoveredLinkWire, hoveredChipNode, hoveredChipKind,
                                         hoveredInspectorRow, remapPreviewHovered);
    hoveredBadgeWire = hoveredLinkWire = hoveredChipNode = hoveredChipKind = hoveredInspectorRow = -1;
    remapPreviewHovered = false;
    updateHover (e.position);
    if (before != std::make_tuple (hoveredBadgeWire, hoveredLinkWire, hoveredChipNode, hoveredChipKind,
                                   hoveredInspectorRow, remapPreviewHovered))
        repaint();
}

void FenkModMatrix::mouseExit (const juce::MouseEvent&)
{
    hoveredBadgeWire = hoveredLinkWire = hoveredChipNode = hoveredChipKind = hoveredInspectorRow = -1;
    remapPreviewHovered = false;
    connectHandleHovered = false;
    if (highlight.kind != 0)
    {
        highlight.clear();
        repaint();
    }
    setTooltipText ({}, {});
}

void FenkModMatrix::setTooltipText (const juce::String& text, juce::Point<int> anchor)
{
    // Only a change of text asks for a repaint. A new anchor with the same text is stored and
    // shows up at the next one.
    if (text != tooltipText)
        repaint();
    tooltipText = text;
    tooltipAnchor = anchor;
}

// Expects the hovered fields to be reset by the caller. Apart from the DEPTH label test, the graph
// tests follow the order in mouseDown, so the highlight matches what a press would hit.
void FenkModMatrix::updateHover (juce::Point<float> p)
{
    const auto highlightItem = [this] (int kind, int index) {
        // The port check matters because row highlights fill that field, while nodes and wires
        // leave it at -1.
        if (highlight.kind != kind || highlight.index != index || highlight.port != -1)
        {
            highlight = { kind, index, -1, -1 };
            repaint();
        }
    };
    const auto clearHighlight = [this] {
        if (highlight.kind != 0)
        {
            highlight.clear();
            repaint();
        }
    };
    const juce::Point<int> anchor ((int) p.x, (int) p.y);
    const auto tip = [this, anchor] (const juce::String& text) { setTooltipText (text, anchor); };

    int row = -1;
    if (const int hit = inspectorHitTest (p, row); hit != 0)
    {
        remapPreviewHovered = hit == 1;
        // Hit 1 is the remap preview and hit 2 a row. The row number is kept only for the latter.
        hoveredInspectorRow = hit == 2 ? row : -1;
        clearHighlight();
        tip (hit == 1 ? "Click to open the REMAP editor."
                      : selection.kind == 3 ? "Click for the REMAP menu." : "Click to change this setting.");
        return;
    }
    if (! graphArea.contains (p) || inInspectorStrip (*this, p))
    {
        connectHandleHovered = false;
        clearHighlight();
        tip ({});
        return;
    }
    const auto g = viewToGraph (p);
    connectHandleHovered = hitSourcePort (g).first >= 0;
    if (connectHandleHovered)
    {
        clearHighlight();
        tip ("Drag to connect. Pause to pick any target.");
        return;
    }
    int chipNode = -1;
    MmNodeChip chip;
    if (chipAt (g, chipNode, chip))
    {
        if (chipNode != hoveredChipNode || (int) chip.kind != hoveredChipKind)
            repaint();
        hoveredChipNode = chipNode;
        hoveredChipKind = (int) chip.kind;
        highlightItem (1, chipNode);
        tip (chip.tooltip);
        return;
    }
    if (const int b = badgeAt (g); b >= 0)
    {
        hoveredBadgeWire = b;
        highlightItem (3, b);
        tip (badgeTooltip (b));
        return;
    }
    // An empty area means the node has no such label. The 2 unit margin makes the small text
    // easier to hit.
    for (int i = 0; i < (int) sourceNodes.size(); ++i)
        if (isNodeShown (i))
            if (const auto area = depthZeroLabelArea (i); ! area.isEmpty() && area.expanded (2.0f).contains (g))
            {
                highlightItem (1, i);
                tip ("This MOD's DEPTH is 0, so its routings have no effect.");
                return;
            }
    if (depthArcs)
        if (const int w = hitWireBadge (g); w >= 0)
        {
            highlightItem (3, w);
            tip ("Drag to set depth, double-click to bypass.");
            return;
        }
    if (const int w = wireAt (g); w >= 0)
    {
        highlightItem (3, w);
        tip ({});
        return;
    }
    if (const int l = timeSourceLinkAt (g); l >= 0)
    {
        hoveredLinkWire = l;
        highlightItem (3, l);
        tip (controlLinkTooltip (l));
        return;
    }
    if (const int n = sourceNodeAt (g); n >= 0)
    {
        highlightItem (1, n);
        tip ({});
        return;
    }
    if (const auto [t, r] = targetRowAt (g); t >= 0)
    {
        const int target = targetNodes[(size_t) t].rows[(size_t) r].target;
        // Both the node and the row are compared, so moving between rows of one node updates the
        // highlight.
        if (highlight.kind != 2 || highlight.index != t || highlight.port != r)
        {
            highlight = { 2, t, r, target };
            repaint();
        }
        tip ({});
        return;
    }
    clearHighlight();
    tip ({});
}

juce::MouseCursor FenkModMatrix::getMouseCursor()
{
    const auto p = getMouseXYRelative();
    // Without a callback the toolbar falls through to the ordinary cursor choice.
    if ((float) p.y < toolbarHeight() && windowDragCursor)
        return windowDragCursor (p);
    // The crosshair lasts from hovering a port through the drag and for as long as the connect
    // menu is open.
    if (connectHandleHovered || connectDragActive || connectMenuOpen)
        return juce::MouseCursor::CrosshairCursor;
    if (remapPreviewHovered || hoveredInspectorRow >= 0)
        return juce::MouseCursor::PointingHandCursor;
    return juce::MouseCursor::NormalCursor;
}
