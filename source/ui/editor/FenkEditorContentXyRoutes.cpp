// The routing menu of an X/Y PAD source (right click on SOURCE A .. D in
// the MOD drawer): the remap of the source's route (edit, reset, copy and
// paste through the process-wide remap clipboard), bypass, and removal.
// Each edit is one named undo step; copying records none. The menu is
// asynchronous and its handler does nothing once the content is gone.
// Message thread only.
#include "ui/editor/FenkEditorContent.h"

#include "modulation/FenkRouteRemaps.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/modulation/FenkRemapClipboard.h"

namespace
{
enum XyRouteItem
{
    xyRemapEdit = 1,
    xyRemapReset = 2,
    xyRouteRemove = 3,
    xyRouteBypass = 4,
    xyRemapCopy = 6,
    xyRemapPaste = 7
};
} // namespace

FenkEditorContent::XyRouteMenuState FenkEditorContent::xyEdgeRouteState (int slot, int edge) const
{
    XyRouteMenuState r;
    r.slot = juce::jlimit (0, 11, slot);
    r.edge = juce::jlimit (0, 3, edge);
    r.target = processor.getXyPadTarget (r.slot, r.edge);
    if (r.target < 0)
        return r;
    auto& p = processor;
    r.hasRemap = p.routeRemapActive (r.slot, r.target);
    r.hasData = p.routeHasRemapData (r.slot, r.target);
    const bool valueFull = p.routeRemaps.valueCurvesInUse() >= FenkRouteRemaps::poolSize;
    r.valueFull = valueFull;
    r.remapAllowed = r.hasRemap || ! valueFull;
    r.bypassed = p.isModSlotActive (r.slot) && p.isRouteBypassed (r.slot, r.target);
    const auto& clip = fenkremaptime::remapClipboard();
    const bool needsTimeSlot = clip.timeRemap.timeOn || clip.timeRemap.both;
    r.pasteAllowed = r.remapAllowed && clip.hasContent && ! (needsTimeSlot && p.isRemapPoolFull());
    return r;
}

juce::PopupMenu FenkEditorContent::buildXyEdgeRouteMenu (const XyRouteMenuState& r) const
{
    juce::PopupMenu menu;
    if (r.target < 0)
        return menu;
    menu.addItem (xyRemapEdit, r.valueFull && ! r.hasRemap ? "REMAP... (LIMIT REACHED)" : "REMAP...", r.remapAllowed);
    menu.addItem (xyRemapReset, "RESET REMAP", r.hasRemap);
    menu.addItem (xyRemapCopy, "COPY REMAP", r.hasData);
    menu.addItem (xyRemapPaste, "PASTE REMAP", r.pasteAllowed);
    menu.addItem (xyRouteBypass, r.bypassed ? "ENABLE" : "BYPASS", true);
    menu.addItem (xyRouteRemove, "REMOVE ROUTING", true);
    return menu;
}

void FenkEditorContent::showXyEdgeRouteMenu (int edge)
{
    const auto r = xyEdgeRouteState (xySlot(), edge);
    if (r.target < 0)
        return;   // a free source has no route
    auto menu = buildXyEdgeRouteMenu (r);
    juce::Component::SafePointer<FenkEditorContent> safe (this);
    auto& button = xySourceButtons[(size_t) r.edge];
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&button).withMousePosition(),
                       [safe, r] (int id) {
                           if (auto* content = safe.getComponent())
                               content->handleXyEdgeRouteChoice (r, id);
                       });
}

void FenkEditorContent::handleXyEdgeRouteChoice (const XyRouteMenuState& r, int id)
{
    auto& p = processor;
    auto* undo = &p.undoManager;
    // The route the menu showed must still be the source's.
    if (r.target < 0 || r.slot < 0 || r.slot > 11 || r.edge < 0 || r.edge > 3
        || p.getXyPadTarget (r.slot, r.edge) != r.target)
        return;
    switch (id)
    {
        case xyRemapEdit:
            if (r.remapAllowed)
                openRemapEditor (r.slot, r.target, r.edge);
            return;
        case xyRemapReset:
            if (! p.routeRemapActive (r.slot, r.target))
                return;
            undo->beginNewTransaction ("Reset Remap");
            p.clearRouteRemap (r.slot, r.target, undo);
            break;
        case xyRouteRemove:
            setXyEdgeTarget (r.slot, r.edge, -1);   // "Disconnect MOD", ASSIGN and a pending pick end
            break;
        case xyRouteBypass:
        {
            // Asked again: the route may have changed while the menu was open.
            const bool bypassed = p.isModSlotActive (r.slot) && p.isRouteBypassed (r.slot, r.target);
            undo->beginNewTransaction (bypassed ? "Enable MOD Routing" : "Bypass MOD Routing");
            p.setRouteBypassed (r.slot, r.target, ! bypassed, undo);
            break;
        }
        case xyRemapCopy:
        {
            if (! p.routeHasRemapData (r.slot, r.target))
                return;
            auto& clip = fenkremaptime::remapClipboard();
            clip.valueCurve = p.routeRemaps.valueCurveText (r.slot, r.target);
            clip.timeRemap = p.getRouteTimeRemap (r.slot, r.target);
            clip.hasContent = true;
            return;   // no undo step
        }
        case xyRemapPaste:
        {
            // The pools may have filled while the menu was open.
            if (! xyEdgeRouteState (r.slot, r.edge).pasteAllowed)
                return;
            const auto& clip = fenkremaptime::remapClipboard();
            undo->beginNewTransaction ("Paste Remap");
            p.setRouteRemap (r.slot, r.target, clip.valueCurve, clip.timeRemap, undo);
            break;
        }
        default:
            return;
    }
    undo->beginNewTransaction();
    repaintModOverlaysAndXyCluster();
}
