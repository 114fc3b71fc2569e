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
} // namespace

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
        auto& m = w.content;
        m.setContext (&processor, modSlotColours.data());
        w.onClose = [this] {
            if (onModMatrixShownChanged)
                onModMatrixShownChanged (false);
        };

        // The editor operations the matrix asks for; those of panels not
        // built yet (the MOD drawer, the remap and slot editors) stay empty,
        // which disables their menu items.
        auto& um = processor.undoManager;
        m.onRenameMod = [this, &um] (int slot, const juce::String& name) {
            if (slot < 0 || slot > 11)
                return;
            um.beginNewTransaction ("Rename MOD " + slotNumber (slot));
            const juce::Identifier key ("lfo" + slotNumber (slot) + "Name");
            if (name.isEmpty())
                processor.parameters.state.removeProperty (key, &um);
            else
                processor.parameters.state.setProperty (key, name, &um);
        };
        m.onCopyModSettings = [this] (int slot) {
            if (slot >= 0 && slot < 12)
                modSlotClipboard() = processor.captureModSlotPreset (slot);
        };
        m.onPasteModSettings = [this, &um] (int slot) {
            const auto clip = modSlotClipboard();
            if (slot < 0 || slot > 11 || ! processor.isModSlotActive (slot) || ! clip.isValid())
                return;
            um.beginNewTransaction ("Paste MOD " + slotNumber (slot) + " Settings");
            processor.applyModSlotPreset (slot, clip);
        };
        m.onResetMod = [this, &um] (int slot) {
            if (slot < 0 || slot > 11 || ! processor.isModSlotActive (slot))
                return;
            um.beginNewTransaction ("Reset MOD " + slotNumber (slot));
            processor.clearModSlot (slot, 15, false);
        };
        m.onClearModRoutings = [this, &um] (int slot) {
            if (slot < 0 || slot > 11)
                return;
            um.beginNewTransaction ("Clear MOD " + slotNumber (slot) + " Routings");
            processor.clearModSlotRoutings (slot);
        };
    }

    auto* parent = getParentComponent();
    const auto anchor = (parent != nullptr ? parent : this)->getScreenBounds();
    modMatrixWindow->openNear (&processor, anchor, parent);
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
