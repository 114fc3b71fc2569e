// The editor's MOD MATRIX window: creation on first use, the matrix's editor
// callbacks, opening next to the editor and closing.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkSectionTrees.h"

namespace
{
juce::String slotNumber (int slot)
{
    return juce::String (slot + 1);
}

bool inSlotRange (int slot)
{
    return slot >= 0 && slot < 12;
}
} // namespace

void FenkEditorContent::wireModMatrixCallbacks (FenkModMatrix& m)
{
    // The editor operations the matrix asks for. Those of slot operations
    // not built yet in the editor stay empty, which the matrix treats as
    // "do nothing" (their menu items are disabled).
    auto& um = processor.undoManager;
    m.onOpenRemapEditor = [this] (int slot, int target, int axis) { openRemapEditor (slot, target, axis); };
    m.onOpenInModDrawer = [this] (int slot) { showModSlot (slot); };
    m.helpTextForParam = [this] (const juce::String& paramId) -> juce::String {
        if (paramId.isEmpty())
            return {};
        auto* knob = findMidiKnob (paramId);
        if (knob == nullptr)
            return {};
        const auto found = helpTexts.find (knob);
        return found != helpTexts.end() ? found->second : juce::String();
    };
    m.onMatrixEdited = [this] { repaintModOverlaysAndXyCluster(); };
    m.onModSlotsChanged = [this] {
        if (! sectionCollapsed[fenkeditorsections::modulation])
            layoutLfoDrawer();
        refreshModSlotControls (displayedModSlot());
    };
    m.onChangeModType = [this, &um] (int slot, talven::SourceType type) {
        if (! inSlotRange (slot) || ! processor.isModSlotActive (slot))
            return;
        um.beginNewTransaction ("Set MOD " + slotNumber (slot) + " Source");
        processor.setModSlotSource (slot, (int) type);
        um.beginNewTransaction();
        refreshModSlotControls (slot);
        relayoutAfterHeightChange();   // the drawer's height follows the source kind
    };
    m.onRenameMod = [this] (int slot, const juce::String& name) {
        if (inSlotRange (slot))
            renameModSlot (slot, name);
    };
    m.onResetMod = [this] (int slot) { resetModSlotFromMatrix (slot); };
    m.onClearModRoutings = [this, &um] (int slot) {
        if (! inSlotRange (slot) || ! processor.isModSlotActive (slot))
            return;
        um.beginNewTransaction ("Clear MOD " + slotNumber (slot) + " Routings");
        processor.clearModSlotRoutings (slot);
        um.beginNewTransaction();
        refreshAfterSlotEdit();
    };
    m.onEditModShape = [this] (int slot) { openModSlotEditor (slot); };
    m.onCopyModSettings = [this] (int slot) {
        if (inSlotRange (slot))
            modSlotClipboard() = processor.captureModSlotPreset (slot);
    };
    m.onPasteModSettings = [this] (int slot) { pasteModSlotSettings (slot); };
    m.onSetXyPadTarget = [this] (int slot, int axis, int target) { setXyEdgeTarget (slot, axis, target); };
}

void FenkEditorContent::openModMatrix()
{
    if (modMatrixWindow == nullptr)
    {
        modMatrixWindow = std::make_unique<FenkDesktopContentWindow<FenkModMatrix>> ("modMatrix", 1100, 700, 640, 400);
        auto& w = *modMatrixWindow;
        if (&w.getLookAndFeel() != &mainLookAndFeel)
        {
            w.setLookAndFeel (&mainLookAndFeel);
            w.sendLookAndFeelChange();
        }
        w.content.setContext (&processor, modSlotColours.data());
        w.onClose = [this] {
            if (onModMatrixShownChanged)
                onModMatrixShownChanged (false);
        };
        wireModMatrixCallbacks (w.content);
    }

    placeFloatingWindow (*modMatrixWindow);
    modMatrixWindow->content.showAndRestore();
    if (onModMatrixShownChanged)
        onModMatrixShownChanged (true);
}

void FenkEditorContent::closeModMatrix()
{
    if (isModMatrixShowing())
        modMatrixWindow->content.saveLayoutAndHide();
}

bool FenkEditorContent::isModMatrixShowing() const
{
    return modMatrixWindow != nullptr && modMatrixWindow->isVisible() && modMatrixWindow->isOnDesktop();
}
