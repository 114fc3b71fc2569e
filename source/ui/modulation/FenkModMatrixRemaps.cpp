// The remap operations of one MOD MATRIX wire: remap mode, retrigger, TIME
// SOURCE, copy and paste through the process-wide remap clipboard, the remap
// editor, and the dispatcher of the badge and TIME SOURCE link menus. The
// remap belongs to the route (slot, target), also for an X/Y PAD axis.
#include "ui/modulation/FenkModMatrix.h"

#include "modulation/FenkRouteRemaps.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/modulation/FenkRemapClipboard.h"

// Changes the remap stored for a wire's route, then refreshes the graph. Mode, retrigger and TIME
// SOURCE edits go through editWireTimeRemap, which reads the time settings, lets a callback alter
// them, normalises them and writes them back in one named undo transaction. Reset and paste call
// the processor directly but keep the same order: new transaction, write, refreshGraph. That
// refresh can rebuild the wires, so code that goes on after it works from a copied wire or looks
// the wire up again.
bool FenkModMatrix::editWireTimeRemap (int wireIndex, const juce::String& undoName,
                                       const std::function<void (fenkremaptime::Cfg&)>& edit)
{
    if (processor == nullptr || wireIndex < 0 || wireIndex >= (int) wires.size())
        return false;
    const auto w = wires[(size_t) wireIndex];
    auto& p = *processor;
    auto cfg = p.getRouteTimeRemap (w.srcSlot, w.targetIndex);
    // setRouteRemap takes the curve and the time settings together, so the present curve is read
    // and handed back; otherwise a time edit would replace it.
    const auto valueCurve = p.routeRemaps.valueCurveText (w.srcSlot, w.targetIndex);
    edit (cfg);
    p.undoManager.beginNewTransaction (undoName);
    p.setRouteRemap (w.srcSlot, w.targetIndex, valueCurve, fenkremaptime::normaliseCfg (cfg), &p.undoManager);
    refreshGraph();
    return true;
}

bool FenkModMatrix::setRemapMode (int wireIndex, char mode)
{
    if (processor == nullptr || wireIndex < 0 || wireIndex >= (int) wires.size())
        return false;
    const auto w = wires[(size_t) wireIndex];
    if (mode == 'N')
    {
        processor->undoManager.beginNewTransaction ("Reset Remap");
        processor->clearRouteRemap (w.srcSlot, w.targetIndex, &processor->undoManager);
        refreshGraph();
        return true;
    }
    // Read before the edit, so that it tells whether the route already had a curve; a negative
    // index means none.
    const bool hadCurve = processor->routeRemaps.valueRemapIndex[w.srcSlot][w.targetIndex] >= 0;
    const bool ok = editWireTimeRemap (wireIndex,
                                       mode == 'V'   ? "Remap VALUE"
                                       : mode == 'T' ? "Remap TIME"
                                                     : "Remap BOTH",
                                       [mode] (fenkremaptime::Cfg& c) {
                                           // 'V' gives timeOn and both false, 'T' gives true and
                                           // false, and 'B' gives true for both.
                                           c.timeOn = mode != 'V';
                                           c.both = mode != 'V' && mode != 'T';
                                       });
    // VALUE needs a curve: the editor opens so that one can be drawn.
    if (ok && mode == 'V' && ! hadCurve)
        if (const int again = findWire (w.srcSlot, w.xyAxis, w.targetIndex); again >= 0)
            openRemapEditorForWire (again);
    return ok;
}

bool FenkModMatrix::setRetrigKind (int wireIndex, int kind)
{
    return editWireTimeRemap (wireIndex, "Remap RETRIG", [kind] (fenkremaptime::Cfg& c) {
        // Kind 0 clears both flags, 1 sets retrig alone and 2 sets both, so firstKey is not set
        // here without retrig.
        c.retrig = kind != 0;
        c.firstKey = kind == 2;
    });
}

bool FenkModMatrix::setTimeSourceFor (int wireIndex, int slot)
{
    // A negative slot means removal and skips the activity test; a slot to be set must be active
    // and at most 11.
    if (processor == nullptr || slot > 11 || (slot >= 0 && ! processor->isModSlotActive (slot)))
        return false;
    return editWireTimeRemap (wireIndex, slot < 0 ? "Remove TIME SOURCE" : "Set TIME SOURCE",
                              [slot] (fenkremaptime::Cfg& c) {
                                  c.timeSource = slot < 0 ? -1 : slot;
                                  // Choosing a source while time remap is off turns it on in TIME
                                  // mode. A route already in TIME or BOTH keeps its mode, and
                                  // removing the source leaves timeOn as it was.
                                  if (slot >= 0 && ! c.timeOn)
                                  {
                                      c.timeOn = true;
                                      c.both = false;
                                  }
                              });
}

void FenkModMatrix::openRemapEditorForWire (int wireIndex)
{
    if (wireIndex < 0 || wireIndex >= (int) wires.size())
        return;
    showInInspector ({ 3, wireIndex, -1, -1 });
    const auto& w = wires[(size_t) wireIndex];
    if (onOpenRemapEditor)
        onOpenRemapEditor (w.srcSlot, w.targetIndex, w.xyAxis);
}

bool FenkModMatrix::copyWireRemap (int wireIndex)
{
    if (processor == nullptr || wireIndex < 0 || wireIndex >= (int) wires.size())
        return false;
    const auto& w = wires[(size_t) wireIndex];
    // With nothing to copy, the clipboard keeps its earlier contents.
    if (! processor->routeHasRemapData (w.srcSlot, w.targetIndex))
        return false;
    auto& clip = fenkremaptime::remapClipboard();
    clip.valueCurve = processor->routeRemaps.valueCurveText (w.srcSlot, w.targetIndex);
    clip.timeRemap = processor->getRouteTimeRemap (w.srcSlot, w.targetIndex);
    clip.hasContent = true;
    return true;
}

bool FenkModMatrix::canPasteRemap (int wireIndex) const
{
    if (processor == nullptr || wireIndex < 0 || wireIndex >= (int) wires.size())
        return false;
    const auto& clip = fenkremaptime::remapClipboard();
    if (! clip.hasContent)
        return false;
    if (clip.timeRemap.timeOn && processor->isRemapPoolFull())
        return false;
    const auto& w = wires[(size_t) wireIndex];
    // A route with an active remap passes without the curve count. Otherwise a place must be free:
    // poolSize - 1 curves in use still passes, poolSize does not.
    if (processor->routeRemapActive (w.srcSlot, w.targetIndex))
        return true;
    return processor->routeRemaps.valueCurvesInUse() < FenkRouteRemaps::poolSize;
}

bool FenkModMatrix::pasteWireRemap (int wireIndex)
{
    // Also covers the null processor and the index range, which the lines below rely on.
    if (! canPasteRemap (wireIndex))
        return false;
    const auto w = wires[(size_t) wireIndex];
    const auto& clip = fenkremaptime::remapClipboard();
    processor->undoManager.beginNewTransaction ("Paste Remap");
    processor->setRouteRemap (w.srcSlot, w.targetIndex, clip.valueCurve, clip.timeRemap, &processor->undoManager);
    refreshGraph();
    return true;
}

bool FenkModMatrix::applyWireMenuResult (int wireIndex, int id)
{
    if (id == 0 || processor == nullptr || wireIndex < 0 || wireIndex >= (int) wires.size())
        return false;
    switch (id)
    {
        case 1: return setRemapMode (wireIndex, 'N');
        case 2: return setRemapMode (wireIndex, 'V');
        case 3: return setRemapMode (wireIndex, 'T');
        case 4: return setRemapMode (wireIndex, 'B');
        case 10:
        case 11:
        case 12: return setRetrigKind (wireIndex, id - 10);
        case 20: toggleWireBypass (wireIndex); return true;
        case 22: openRemapEditorForWire (wireIndex); return onOpenRemapEditor != nullptr;
        case 23:
            // disconnectSelectedWire takes no index, so this wire must become the selection first.
            showInInspector ({ 3, wireIndex, -1, -1 });
            disconnectSelectedWire();
            return true;
        case 24:
        case 40: return setTimeSourceFor (wireIndex, -1);
        case 25: return copyWireRemap (wireIndex);
        case 26: return pasteWireRemap (wireIndex);
        default: break;
    }
    // The ID is 100 plus the slot, so 107 makes slot 7 the TIME SOURCE.
    if (id >= 100 && id <= 111)
        return setTimeSourceFor (wireIndex, id - 100);
    return false;
}
