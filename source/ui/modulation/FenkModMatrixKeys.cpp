// The MOD MATRIX keys (Escape, Delete / Backspace, Ctrl+D, F2) and renaming
// a MOD in place.
#include "ui/modulation/FenkModMatrix.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/modulation/FenkModTargetMenu.h"

#include <cmath>

// Routes the matrix's keys by what is selected and edits a MOD's name in a text field laid over
// its card. Escape and wire removal come first because they need no selected MOD; the later keys
// act on the slot whose card is selected. Returning false leaves a key unhandled, so JUCE can
// offer it to a parent component. beginRename and finishRename share renamingSlot, which is
// negative while no rename is open.
bool FenkModMatrix::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    const int code = key.getKeyCode();
    const bool deleteKey = code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey;

    if (code == juce::KeyPress::escapeKey && plain)
    {
        // Escape backs out one level per press: first the pending connection, then the selection
        // or highlight, and only with neither left does the matrix hide.
        if (connectMenuOpen)
        {
            connectDragActive = connectMenuOpen = false;
            connectSourceSlot = connectXyAxis = -1;
            repaint();
        }
        else if (selection.kind == 0 && highlight.kind == 0)
        {
            saveLayoutAndHide();
        }
        else
        {
            clearSelection();
        }
        return true;
    }
    if (deleteKey && plain && selection.kind == 3 && selection.index >= 0 && selection.index < (int) wires.size())
    {
        disconnectSelectedWire();
        return true;
    }

    if (selection.kind != 1 || selection.index < 0 || selection.index >= (int) sourceNodes.size() || processor == nullptr)
        return false;
    const int slot = selection.index;

    if (deleteKey && plain)
    {
        if (processor->countActiveModSlots() <= 1 || ! onDeleteMod)
            return false;
        // Cleared before the delete so that no selection still points at the removed slot.
        clearSelection();
        onDeleteMod (slot);
        refreshGraph();
        return true;
    }
    if ((code == 'D' || code == 'd') && mods.isCtrlDown() && ! mods.isShiftDown())
    {
        // With all 12 slots in use nothing is copied, yet the key still counts as handled.
        if (processor->countActiveModSlots() < 12 && onDuplicateMod)
        {
            auto position = sourceNodes[(size_t) slot].position;
            if (const auto it = nodePositions.find (sourceKey (slot)); it != nodePositions.end())
                position = it->second;
            const int copy = onDuplicateMod (slot);
            if (copy >= 0)
                placeNodeAt (copy, position + juce::Point<float> (174.0f, 20.0f));
        }
        return true;
    }
    if (code == juce::KeyPress::F2Key && plain && onRenameMod)
    {
        beginRename (slot);
        return true;
    }
    return false;
}

//==============================================================================
void FenkModMatrix::beginRename (int slot)
{
    if (processor == nullptr || slot < 0 || slot >= (int) sourceNodes.size() || ! onRenameMod || ! isNodeShown (slot))
        return;
    // Ends an open rename first. That may refresh the graph, so the card's position is read only
    // afterwards.
    finishRename (false);
    renamingSlot = slot;
    const auto p = sourceNodes[(size_t) slot].position;
    auto& field = renameEditor();
    // Graph units become component pixels. The height never drops below 20: zoom 2 gives 32, zoom
    // 0.5 would give 8 and is raised to 20.
    field.setBounds ((int) std::lround (zoom * p.x + panX),
                            (int) std::lround (zoom * (p.y + 66.0f) + panY + toolbarHeight() - 2.0f),
                            (int) std::lround (zoom * 150.0f), (int) std::lround (std::max (zoom * 16.0f, 20.0f)));
    field.setText (hasCustomModName (slot) ? modSlotDisplayName (processor, slot) : juce::String(),
                          juce::dontSendNotification);
    field.setVisible (true);
    field.toFront (false);
    if (isShowing())
        field.grabKeyboardFocus();
    field.selectAll();
}

void FenkModMatrix::finishRename (bool regrabFocus)
{
    if (renamingSlot < 0)
        return;
    const int slot = renamingSlot;
    // Reset before the field is hidden, so a nested call, such as one from lost focus, returns at
    // the guard above.
    renamingSlot = -1;
    auto text = renameEditor().getText().trim();
    renameField->setVisible (false);
    releaseRenameEditorLater();
    // The default name is never stored.
    if (text == "MOD " + juce::String (slot + 1))
        text.clear();
    const auto current = hasCustomModName (slot) ? modSlotDisplayName (processor, slot) : juce::String();
    // An unchanged name makes no callback. For slot 2 without a custom name, typing "MOD 3"
    // becomes empty text, equals the current empty name and ends here.
    if (text != current && onRenameMod)
    {
        onRenameMod (slot, text);
        refreshGraph();
    }
    if (regrabFocus && isShowing())
        grabKeyboardFocus();
}
