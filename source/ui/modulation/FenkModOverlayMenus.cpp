// The mod overlay's ASSIGN TO menu (which MOD slots drive a target, NEW MOD,
// the owner's extras) and REMAP menu (one routing: remap, copy and paste,
// bypass, removal). Each handler acts on what its menu showed, through a
// safe pointer: a result that arrives after the overlay is gone does nothing.

#include "ui/modulation/FenkModOverlay.h"

#include "processor/FenkAudioProcessor.h"
#include "modulation/FenkRouteRemaps.h"
#include "state/FenkModTargetTable.h"
#include "ui/foundation/FenkAsyncMenu.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/modulation/FenkRemapClipboard.h"

namespace
{
// Slot indices run from 0 to 11 in the loops and in validRoute, while the default names count from
// "MOD 1" to "MOD 12".
constexpr int numSlots = 12;
// An XY pad slot reaches its targets through edges 0 to 3. Each edge holds one target index, or a
// negative value while it is free.
constexpr int numEdges = 4;
// ASSIGN TO counts a slot as driving the target above this depth.
constexpr float assignRoutedDepth = 0.001f;

// Tested before a menu is built or a routing is written; callers return without a message when it
// fails. It covers only the ranges: an inactive slot passes, so activity has to be asked for
// separately, as the connect case does.
bool validRoute (int slot, int target) noexcept
{
    return slot >= 0 && slot < numSlots && target >= 0 && target < fenkmodtargets::targetCount;
}

juce::PopupMenu::Options menuOptionsAtPointer (juce::Component& owner)
{
    // withTargetComponent also sets the target area to the overlay's screen bounds, so
    // withMousePosition has to come after it for the menu to open at the pointer.
    return juce::PopupMenu::Options().withTargetComponent (&owner).withMousePosition();
}
} // namespace

//==============================================================================
juce::PopupMenu FenkModOverlay::buildAssignToMenu (int target)
{
    // Cleared before the checks, so a refused build cannot leave the previous menu's target and
    // model behind. showAssignToMenu tests the target afterwards to learn whether there is a menu
    // to show.
    pendingAssign = {};
    if (processor == nullptr || target < 0 || target >= fenkmodtargets::targetCount)
        return {};

    std::array<fenkassign::SlotInfo, fenkassign::numSlots> table;
    fenkassign::initSlotTable (table);
    int owner = -1;
    for (int s = 0; s < numSlots; ++s)
    {
        // If several slots matched, the last one would win; -1 tells the model that none did.
        if (isOwnTarget (s, target))
            owner = s;
        auto& info = table[(size_t) s];
        info.active = processor->isModSlotActive (s);
        // Depths are signed, so the magnitude counts: -0.5 is routed, 0.0005 is not.
        info.routed = std::abs (processor->getModDepth (s, target)) > assignRoutedDepth;
        info.name = slotNameFor ? slotNameFor (s) : juce::String();
        if (info.name.isEmpty())
            info.name = "MOD " + juce::String (s + 1);
        const int source = processor->getModSlotSource (s);
        info.kindName = fenkassign::sourceKindName (source);
        // Only an XY pad can run out of connections, so only its row is narrowed here. The other
        // rows keep what initSlotTable gave them.
        if (source == talven::sourceXyPad)
            info.canConnect = hasFreeXyEdge (s);
    }

    // The owner's callbacks are optional. Without them the label stays empty, the tick off and the
    // list of extras empty, and the model is built all the same.
    const auto extraLabel = targetExtraLabel ? targetExtraLabel (target) : juce::String();
    const bool extraTicked = extraLabel.isNotEmpty() && targetExtraTicked && targetExtraTicked (target);
    const auto extras = extraItemsFor ? extraItemsFor (target) : std::vector<fenkassign::ExtraItem>();

    // The model is kept beside the target because a menu result only has a meaning against the
    // model that numbered the items; applyAssignChoice decodes with this same model.
    pendingAssign.target = target;
    pendingAssign.model = fenkassign::buildAssignMenuModel (table, owner, extraLabel, extraTicked, extras);
    // Without an owner that can create slots NEW MOD could not work: shown disabled.
    if (! createModSlot)
        pendingAssign.model.newModEnabled = false;
    return fenkassign::buildAssignMenu (pendingAssign.model, slotColours);
}

void FenkModOverlay::showAssignToMenu (int target)
{
    if (processor == nullptr)
        return;
    auto menu = buildAssignToMenu (target);
    if (pendingAssign.target < 0)
        return;
    juce::Component::SafePointer<FenkModOverlay> safe (this);
    // The callback carries its own copy of pendingAssign, so building another menu while this one
    // is open cannot change what a late result refers to.
    fenkShowMenuAsync (menu, menuOptionsAtPointer (*this), [safe, pending = pendingAssign] (int result) {
        if (auto* overlay = safe.getComponent())
            overlay->applyAssignChoice (pending, result);
    });
}

// Works on the menu built last, from the member instead of a copy, so buildAssignToMenu has to run
// first.
void FenkModOverlay::handleAssignChoice (int result)
{
    applyAssignChoice (pendingAssign, result);
}

void FenkModOverlay::applyAssignChoice (const PendingAssign& pending, int result)
{
    using fenkassign::AssignAction;
    // A result of 0 is a dismissed menu and a negative target means that none was built. Both
    // leave before a transaction is opened, so they add no empty undo step.
    if (processor == nullptr || result == 0 || pending.target < 0)
        return;
    const int target = pending.target;
    const auto choice = fenkassign::decodeAssignChoice (pending.model, result);
    switch (choice.kind)
    {
        case AssignAction::none:
            return;
        case AssignAction::connect:
            // The slot may have been removed while the menu was open, so its activity is asked
            // again before anything is written.
            if (! processor->isModSlotActive (choice.argument))
                return;
            // Opened before the writes, so that the state changes made by connectFromMenu are
            // gathered under one named undo step.
            beginTransaction ("Connect MOD");
            connectFromMenu (choice.argument, target);
            startFlash (target, fenkpalette::highlight);
            break;
        case AssignAction::disconnect:
            beginTransaction ("Disconnect MOD");
            disconnectFromMenu (choice.argument, target);
            startFlash (target, juce::Colour (disconnectColourArgb));
            break;
        case AssignAction::newMod:
        {
            // Here the argument is an index into sourceKinds(), whereas for connect and disconnect
            // it is a slot number.
            const auto& kinds = fenkassign::sourceKinds();
            if (! createModSlot || choice.argument < 0 || choice.argument >= (int) kinds.size())
                return;
            // The slot creation records its own step ("Add MOD " N) and the
            // routing is written inside it: one undo takes both away.
            const int slot = createModSlot (kinds[(size_t) choice.argument].id, [this, target] (int created)
            {
                if (created >= 0 && created < numSlots)
                    connectFromMenu (created, target);
            });
            // When no slot was created there is nothing to highlight, so the flash and the repaint
            // are skipped.
            if (slot < 0 || slot >= numSlots)
                return;
            startFlash (target, fenkpalette::highlight);
            break;
        }
        // Neither kind of extra opens a transaction here; the owner's callback does the whole job.
        case AssignAction::extraToggle:
            if (runTargetExtra)
                runTargetExtra (target, juce::Time::getCurrentTime());
            break;
        case AssignAction::extraItem:
            if (onExtraItem)
                onExtraItem (target, choice.argument);
            break;
    }
    repaint();
}

// Routes the slot to the target at full positive depth, 1.0, replacing whatever depth was there.
// It opens no transaction itself, so the caller has to provide one, as applyAssignChoice and
// dropSource do, or call it from within the slot creation. An XY pad also needs a free edge; with
// all four taken nothing is written.
void FenkModOverlay::connectFromMenu (int slot, int target)
{
    if (processor == nullptr || ! validRoute (slot, target))
        return;
    auto* undo = &processor->undoManager;
    if (processor->getModSlotSource (slot) != talven::sourceXyPad)
    {
        processor->setModDepth (slot, target, 1.0f);
        // setModDepth is not given the undo manager; the change reaches undo through this save,
        // which therefore has to follow it.
        processor->saveModRoutingsToState (undo);
        return;
    }

    // Takes the lowest free edge: with edges holding 5, -1, 9, -1 the new target goes to edge 1.
    int edge = -1;
    for (int k = 0; k < numEdges && edge < 0; ++k)
        if (processor->getXyPadTarget (slot, k) < 0)
            edge = k;
    if (edge < 0)
        return;
    processor->setXyPadTarget (slot, edge, target);
    processor->setModDepth (slot, target, 1.0f);
    // Both trees in the same step: undo removes the edge and its routing together.
    processor->saveModRoutingsToState (undo);
    processor->saveModXyPadsToState (undo);
    // Told last, when the processor and the saved state both hold the new edge.
    if (onXyPadEdgesChanged)
        onXyPadEdgesChanged (slot);
}

void FenkModOverlay::disconnectFromMenu (int slot, int target)
{
    if (processor == nullptr || ! validRoute (slot, target))
        return;
    auto* undo = &processor->undoManager;
    const bool xyPad = processor->getModSlotSource (slot) == talven::sourceXyPad;
    if (xyPad)
        for (int k = 0; k < numEdges; ++k)
            if (processor->getXyPadTarget (slot, k) == target)
                processor->setXyPadTarget (slot, k, -1);   // asks for new tables itself

    processor->setModDepth (slot, target, 0.0f);
    processor->saveModRoutingsToState (undo);
    // The remap belongs to the pair of slot and target, so leaving it would hand the old curve to
    // the next connection of the same pair.
    processor->clearRouteRemap (slot, target, undo);

    if (xyPad)
    {
        processor->saveModXyPadsToState (undo);
        if (onXyPadEdgesChanged)
            onXyPadEdgesChanged (slot);
    }
}

//==============================================================================
juce::PopupMenu FenkModOverlay::buildRemapMenu (int slot, int target, bool fromStack)
{
    // As in buildAssignToMenu, a refused build must not leave an older routing behind;
    // showRemapMenu tests the slot afterwards.
    pendingRemap = {};
    if (processor == nullptr || ! validRoute (slot, target))
        return {};

    PendingRemap r;
    r.slot = slot;
    r.target = target;
    r.fromStack = fromStack;
    const bool xyPad = processor->getModSlotSource (slot) == talven::sourceXyPad;
    r.remapped = processor->routeRemapActive (slot, target);
    const bool poolFull = processor->routeRemaps.valueCurvesInUse() >= FenkRouteRemaps::poolSize;
    r.bypassed = processor->isRouteBypassed (slot, target);
    r.hasData = processor->routeHasRemapData (slot, target);
    // A routing that already has a remap can still be edited when the pool of curves is full,
    // because it needs no new place. One without a remap then gets a disabled item with the limit
    // label. XY pad routings cannot be remapped at all.
    r.remapAllowed = ! xyPad && (r.remapped || ! poolFull);
    const auto& clip = fenkremaptime::remapClipboard();
    const bool needsTimeEntry = clip.timeRemap.timeOn || clip.timeRemap.both;
    // Pasting asks for more than editing does: the clipboard must hold something and, if that
    // includes a time remap, the time pool must have room. A clipboard with only a value curve is
    // not held back by a full time pool.
    r.pasteAllowed = r.remapAllowed && clip.hasContent && (! needsTimeEntry || ! processor->isRemapPoolFull());
    // Decides where removal sits: first as REMOVE ASSIGNMENT in assign mode outside a stack,
    // otherwise last as REMOVE ROUTING. Both items carry remapRemove, so the handler treats them
    // alike.
    r.assignVariant = assignMode && ! fromStack;
    if (r.assignVariant && targetExtraLabel)
        r.extraLabel = targetExtraLabel (target);
    // Stored once complete, so the flags that enabled or disabled the items are the ones
    // applyRemapChoice tests.
    pendingRemap = r;

    const juce::String remapLabel = ! xyPad && poolFull && ! r.remapped ? "REMAP... (LIMIT REACHED)" : "REMAP...";
    juce::PopupMenu menu;
    if (r.assignVariant)
    {
        menu.addItem (remapRemove, "REMOVE ASSIGNMENT", true, false);
        menu.addSeparator();
    }
    menu.addItem (remapEdit, remapLabel, r.remapAllowed, false);
    menu.addItem (remapReset, "RESET REMAP", r.remapped, false);
    menu.addItem (remapCopy, "COPY REMAP", r.hasData, false);
    menu.addItem (remapPaste, "PASTE REMAP", r.pasteAllowed, false);
    menu.addItem (remapBypass, r.bypassed ? "ENABLE" : "BYPASS", true, false);
    if (! r.assignVariant)
        menu.addItem (remapRemove, "REMOVE ROUTING", true, false);
    if (r.extraLabel.isNotEmpty())
    {
        menu.addSeparator();
        menu.addItem (remapExtra, r.extraLabel, true, targetExtraTicked && targetExtraTicked (target));
    }
    return menu;
}

void FenkModOverlay::showRemapMenu (int slot, int target, bool fromStack)
{
    auto menu = buildRemapMenu (slot, target, fromStack);
    if (pendingRemap.slot < 0)
        return;
    juce::Component::SafePointer<FenkModOverlay> safe (this);
    fenkShowMenuAsync (menu, menuOptionsAtPointer (*this), [safe, pending = pendingRemap] (int result) {
        if (auto* overlay = safe.getComponent())
            overlay->applyRemapChoice (pending, result);
    });
}

void FenkModOverlay::handleRemapChoice (int result)
{
    applyRemapChoice (pendingRemap, result);
}

// Carries out one REMAP choice. The flags in r date from when the menu was built; only the bypass
// state and the clipboard are read anew. A result without a case of its own, such as 0 for a
// dismissed menu, changes nothing.
void FenkModOverlay::applyRemapChoice (const PendingRemap& r, int result)
{
    if (processor == nullptr || ! validRoute (r.slot, r.target))
        return;
    auto* undo = &processor->undoManager;
    switch (result)
    {
        case remapEdit:
            if (r.remapAllowed && openRemapEditor)
                openRemapEditor (r.slot, r.target);
            break;
        case remapReset:
            if (! r.remapped)
                return;
            beginTransaction ("Reset Remap");
            processor->clearRouteRemap (r.slot, r.target, undo);
            repaint();
            break;
        case remapRemove:
            beginTransaction ("Disconnect MOD");
            processor->setModDepth (r.slot, r.target, 0.0f);
            processor->saveModRoutingsToState (undo);
            processor->clearRouteRemap (r.slot, r.target, undo);
            startFlash (r.target, juce::Colour (disconnectColourArgb));
            repaint();
            // The owner hears of a removal only when the menu did not come from a stack. The false
            // says that the routing is gone; dropSource passes true for a new one.
            if (! r.fromStack && onRoutingChanged)
                onRoutingChanged (r.target, false);
            break;
        case remapBypass:
        {
            // Asked again: the routing may have changed while the menu was open.
            const bool bypassed = processor->isRouteBypassed (r.slot, r.target);
            beginTransaction (bypassed ? "Enable MOD Routing" : "Bypass MOD Routing");
            processor->setRouteBypassed (r.slot, r.target, ! bypassed, undo);
            repaint();
            break;
        }
        case remapExtra:
            if (r.extraLabel.isNotEmpty() && runTargetExtra)
                runTargetExtra (r.target, juce::Time::getCurrentTime());
            break;
        case remapCopy:
        {
            if (! r.hasData)
                return;
            auto& clip = fenkremaptime::remapClipboard();
            // The value curve travels as text next to the time remap, and hasContent marks the
            // pair as ready to paste. Copying changes no routing, so there is neither a
            // transaction nor a repaint.
            clip.valueCurve = processor->routeRemaps.valueCurveText (r.slot, r.target);
            clip.timeRemap = processor->getRouteTimeRemap (r.slot, r.target);
            clip.hasContent = true;
            break;
        }
        case remapPaste:
        {
            if (! r.pasteAllowed)
                return;
            const auto& clip = fenkremaptime::remapClipboard();
            // The snapshot holds no clipboard content, only the permission to paste, so the shared
            // clipboard is tested again at the moment of pasting.
            if (! clip.hasContent)
                return;
            beginTransaction ("Paste Remap");
            processor->setRouteRemap (r.slot, r.target, clip.valueCurve, clip.timeRemap, undo);
            repaint();
            break;
        }
        default:
            break;
    }
}
