// The routing edits of the MOD MATRIX's keys and inspector buttons: bypass,
// invert and disconnect. Each is one named undo step; the routings are
// written to the state with the processor's undo manager and the graph is
// rebuilt (wire indices held by a caller are stale afterwards).
#include "ui/modulation/FenkModMatrix.h"

#include "processor/FenkAudioProcessor.h"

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
