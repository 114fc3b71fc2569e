// The routing edits of the MOD MATRIX's mouse, keys, menus and inspector:
// live depth and its commit, bypass, invert, disconnect, connect, and the
// end of a connect drag. Each is one named undo step; the routings are
// written to the state with the processor's undo manager and the graph is
// rebuilt (wire indices held by a caller are stale afterwards).
#include "ui/modulation/FenkModMatrix.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/modulation/FenkModTargetMenu.h"

#include <cmath>

namespace
{
bool validRoute (int slot, int target) noexcept
{
    return slot >= 0 && slot < 12 && target >= 0 && target < 569;
}
} // namespace

void FenkModMatrix::toggleWireBypass (int wireIndex)
{
    if (processor == nullptr || wireIndex < 0 || wireIndex >= (int) wires.size())
        return;
    const auto& w = wires[(size_t) wireIndex];
    if (! validRoute (w.srcSlot, w.targetIndex))
        return;
    const bool now = processor->isRouteBypassed (w.srcSlot, w.targetIndex);
    processor->undoManager.beginNewTransaction (now ? "Enable MOD Routing" : "Bypass MOD Routing");
    processor->setRouteBypassed (w.srcSlot, w.targetIndex, ! now, &processor->undoManager);
    refreshGraph();
}

const MmWire* FenkModMatrix::selectedWire() const
{
    if (processor == nullptr || selection.kind != 3 || selection.index < 0 || selection.index >= (int) wires.size())
        return nullptr;
    return &wires[(size_t) selection.index];
}

void FenkModMatrix::invertSelectedWire()
{
    const auto* selected = selectedWire();
    if (selected == nullptr)
        return;
    const auto w = *selected;   // the rebuild below replaces the wires
    processor->undoManager.beginNewTransaction ("Invert MOD depth");
    processor->setModDepth (w.srcSlot, w.targetIndex, -w.depth);
    processor->saveModRoutingsToState (&processor->undoManager);
    refreshGraph();
}

void FenkModMatrix::disconnectSelectedWire()
{
    const auto* selected = selectedWire();
    if (selected == nullptr)
        return;
    const auto w = *selected;
    processor->undoManager.beginNewTransaction ("Disconnect MOD");
    processor->setModDepth (w.srcSlot, w.targetIndex, 0.0f);
    processor->saveModRoutingsToState (&processor->undoManager);
    processor->clearRouteRemap (w.srcSlot, w.targetIndex, &processor->undoManager);
    if (w.xyAxis >= 0 && onSetXyPadTarget)
        onSetXyPadTarget (w.srcSlot, w.xyAxis, -1);
    clearSelection();
    refreshGraph();
}

//==============================================================================
void FenkModMatrix::setWireDepthLive (int wireIndex, float depth)
{
    if (processor == nullptr || wireIndex < 0 || wireIndex >= (int) wires.size())
        return;
    auto& w = wires[(size_t) wireIndex];
    processor->setModDepth (w.srcSlot, w.targetIndex, depth);
    w.depth = depth;
}

void FenkModMatrix::commitDepthEdit (const juce::String& undoName)
{
    if (processor == nullptr)
        return;
    processor->setPendingUndoName (undoName);
    processor->writeModRoutingsTree (processor->parameters.state, &processor->undoManager);
    refreshGraph();
}

void FenkModMatrix::connectRouting (int slot, int xyAxis, int target)
{
    if (processor == nullptr || ! validRoute (slot, target))
        return;
    if (xyAxis < 0)
    {
        processor->undoManager.beginNewTransaction ("Connect MOD");
        processor->setModDepth (slot, target, 1.0f);
        processor->saveModRoutingsToState (&processor->undoManager);
    }
    else if (onSetXyPadTarget)
    {
        // The editor assigns the axis as its own "Connect MOD" step.
        onSetXyPadTarget (slot, xyAxis, target);
    }
    lastConnectedSlot = slot;   // the auto layout places new target nodes beside it
    refreshGraph();
    const int w = findWire (slot, xyAxis, target);
    if (w < 0)
        return;
    showInInspector ({ 3, w, -1, -1 });
    panToWire (w);
}

void FenkModMatrix::openAddMenu (int slot, int xyAxis, juce::Point<int> screenPoint, int onlySlot)
{
    const auto cancel = [this] {
        connectSourceSlot = connectXyAxis = -1;
        connectMenuOpen = false;
        repaint();
    };
    if (processor == nullptr || slot < 0 || slot > 11)
    {
        cancel();
        return;
    }
    std::map<int, int> items;
    auto menu = buildModTargetMenu (processor, slot, "+ " + modSlotDisplayName (processor, slot) + " TO", items, onlySlot);
    if (items.empty())
    {
        cancel();
        return;
    }
    connectMenuOpen = true;
    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (
        juce::Rectangle<int> (screenPoint.x, screenPoint.y, 1, 1));
    // The reply holds a safe pointer: a menu outlives a closed matrix and
    // then replies 0, and its handler writes members.
    juce::Component::SafePointer<FenkModMatrix> safe (this);
    presentMenu (menu, options, [safe, slot, xyAxis, items] (int id) {
        if (auto* m = safe.getComponent())
            m->handlePickTargetResult (slot, xyAxis, items, id);
    });
}

void FenkModMatrix::finishWireDrag (const juce::MouseEvent& e)
{
    const int s = connectSourceSlot;
    if (s < 0)
    {
        repaint();
        return;
    }
    const int axis = connectXyAxis;
    const auto p = connectPoint;
    if (const int b = badgeAt (p); b >= 0)
    {
        connectSourceSlot = connectXyAxis = -1;
        if (axis < 0 && b < (int) wires.size())
        {
            const auto w = wires[(size_t) b];
            if (setTimeSourceFor (b, s))
                if (const int found = findWire (w.srcSlot, w.xyAxis, w.targetIndex); found >= 0)
                {
                    showInInspector ({ 3, found, -1, -1 });
                }
        }
        repaint();
        return;
    }
    if (const auto [node, row] = targetRowAt (p); node >= 0)
    {
        connectSourceSlot = connectXyAxis = -1;
        const int t = targetNodes[(size_t) node].rows[(size_t) row].target;
        // A row the slot already drives keeps its routing as it is.
        if (t >= 0 && processor != nullptr && std::abs (processor->getModDepth (s, t)) <= 0.000001f)
            connectRouting (s, axis, t);
        repaint();
        return;
    }
    int onto = sourceNodeAt (p);
    if (onto < 0 || onto == s)
    {
        // Released while still moving: the user let go, not asked for a menu.
        if (juce::Time::getMillisecondCounterHiRes() - connectMoveTime < 200.0)
        {
            connectSourceSlot = connectXyAxis = -1;
            repaint();
            return;
        }
        onto = -1;
    }
    openAddMenu (s, axis, e.getScreenPosition(), onto);
    repaint();
}
