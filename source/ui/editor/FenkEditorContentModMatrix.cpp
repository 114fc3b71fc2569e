// The editor's MOD MATRIX window: creation on first use, the matrix's editor
// callbacks, opening next to the editor and closing.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkSectionTrees.h"

namespace
{
bool inSlotRange (int slot)
{
    return slot >= 0 && slot < 12;
}
} // namespace

// Called once, when openModMatrix() creates the window. The lambdas capture this, which holds
// because the content owns the window through modMatrixWindow.
void FenkEditorContent::wireModMatrixCallbacks (FenkModMatrix& m)
{
    // The matrix's requests, each one the editor's own operation (the slot
    // operations name their undo steps and refuse bad slots themselves).
    m.onOpenRemapEditor = [this] (int slot, int target, int axis) { openRemapEditor (slot, target, axis); };
    m.onOpenInModDrawer = [this] (int slot) { showModSlot (slot); };
    // Goes from parameter id to knob to the hover help stored for that knob. An empty id, an id
    // without a knob or a knob without a text gives an empty string.
    m.helpTextForParam = [this] (const juce::String& paramId) -> juce::String {
        if (paramId.isEmpty())
            return {};
        auto* knob = findMidiKnob (paramId);
        if (knob == nullptr)
            return {};
        const auto found = hoverHelp.helpTexts.find (knob);
        return found != hoverHelp.helpTexts.end() ? found->second : juce::String();
    };
    m.onMatrixEdited = [this] { repaintModOverlaysAndXyCluster(); };
    m.onShowSyncDivMenu = [this] (int slot, bool numerator, juce::Component* anchor) {
        if (inSlotRange (slot))
            showSyncDivMenu (slot, numerator, anchor);
    };
    // The drawer is laid out only while the modulation section is expanded; the slot controls and
    // sync displays are refreshed either way.
    m.onModSlotsChanged = [this] {
        if (! sectionView.sectionCollapsed[fenkeditorsections::modulation])
            layoutLfoDrawer();
        refreshModSlotControls (displayedModSlot());
        refreshModSyncDisplays();
        pollTimeX10Switches();   // a slot's PROC x10 switch may have come with it
    };
    m.onAddMod = [this] (talven::SourceType type) { return addModSlot ((int) type); };
    // Without a valid clipboard nothing is added and -1 comes back, the value addModSlot() also
    // uses for failure.
    m.onPasteMod = [this] {
        const auto clip = modSlotClipboard();
        return clip.isValid() ? addModSlot (0, clip) : -1;
    };
    m.onChangeModType = [this] (int slot, talven::SourceType type) { changeModSlotSource (slot, (int) type); };
    m.onDuplicateMod = [this] (int slot) { return duplicateModSlot (slot); };
    m.onDeleteMod = [this] (int slot) { removeModSlot (slot); };
    m.onRenameMod = [this] (int slot, const juce::String& name) { renameModSlot (slot, name); };
    m.onResetMod = [this] (int slot) { resetModSlotToDefaults (slot); };
    m.onClearModRoutings = [this] (int slot) { clearModSlotRoutings (slot); };
    m.onEditModShape = [this] (int slot) { editModSlotShape (slot); };
    // Fills the clipboard that onPasteMod and pasteModSlotSettings() read. The range check keeps a
    // bad slot from overwriting what was copied before.
    m.onCopyModSettings = [this] (int slot) {
        if (inSlotRange (slot))
            modSlotClipboard() = processor.captureModSlotPreset (slot);
    };
    m.onPasteModSettings = [this] (int slot) { pasteModSlotSettings (slot); };
    m.onSetXyPadTarget = [this] (int slot, int axis, int target) { setXyEdgeTarget (slot, axis, target); };
}

// The window is built on the first call and reused afterwards. Attaching the surface, placing,
// showing and reporting the shown state run on every call, also when the window is already open.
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
        // The matrix receives plain pointers to the processor and the slot colours, so both have
        // to outlive the window's content.
        w.content.setContext (&processor, modSlotColours.data());
        w.onClose = [this] {
            if (onModMatrixShownChanged)
                onModMatrixShownChanged (false);
        };
        wireModMatrixCallbacks (w.content);
    }

    // The inspector's knobs answer like the editor's (knob menu, MIDI learn,
    // curve marks) and are modulation targets on the surface's own overlay.
    attachWindowSurface (modMatrixWindow->content, *modMatrixWindow, nullptr);
    placeFloatingWindow (*modMatrixWindow);
    modMatrixWindow->content.showAndRestore();
    if (onModMatrixShownChanged)
        onModMatrixShownChanged (true);
}

// Hides the window but keeps the object, so the next openModMatrix() skips creation and wiring.
void FenkEditorContent::closeModMatrix()
{
    if (isModMatrixShowing())
        modMatrixWindow->content.saveLayoutAndHide();
}

// The null test comes first, so a true result also tells callers that modMatrixWindow may be
// dereferenced.
bool FenkEditorContent::isModMatrixShowing() const
{
    return modMatrixWindow != nullptr && modMatrixWindow->isVisible() && modMatrixWindow->isOnDesktop();
}

// Does not open the matrix: with the window closed the request is dropped.
void FenkEditorContent::revealRoutingInModMatrix (int slot, int target)
{
    if (inSlotRange (slot) && isModMatrixShowing())
        modMatrixWindow->content.revealRouting (slot, target);
}
