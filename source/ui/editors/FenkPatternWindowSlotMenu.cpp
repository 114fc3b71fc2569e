// The slot strip's menu: CAPTURE CURRENT, RENAME, COPY, PASTE, CLEAR and the
// slot switching mode. Message thread.
#include "ui/editors/FenkPatternWindow.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkAsyncMenu.h"

// The item numbers 1 to 7 are the results that handleSlotMenuResult switches on, so both must
// change together. RENAME, COPY and CLEAR need a used slot, PASTE a valid clipboard; without a
// processor the menu is empty.
juce::PopupMenu FenkPatternWindow::buildSlotMenu (int slot) const
{
    juce::PopupMenu menu;
    if (processor == nullptr)
        return menu;
    const bool used = processor->playSlotBank.slot (juce::jlimit (0, 11, slot)).used;
    const auto* sw = processor->parameters.getRawParameterValue ("play_switch");
    // A missing parameter reads as QUANTIZED, the same rule as in handleSlotMenuResult.
    const bool immediate = sw != nullptr && sw->load() > 0.5f;
    menu.addItem (1, "CAPTURE CURRENT");
    menu.addItem (2, "RENAME", used);
    menu.addItem (3, "COPY", used);
    menu.addItem (4, "PASTE", processor->playRuntime.playClipboardValid);
    menu.addItem (5, "CLEAR", used);
    menu.addSeparator();
    menu.addItem (6, "SWITCH: QUANTIZED", true, ! immediate);
    menu.addItem (7, "SWITCH: IMMEDIATE", true, immediate);
    return menu;
}

void FenkPatternWindow::showSlotMenu (int slot)
{
    if (processor == nullptr)
        return;
    auto menu = buildSlotMenu (slot);
    const auto at = juce::Desktop::getMousePosition();
    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea ({ at.x, at.y, 0, 0 });
    // The window (and the editor with it) can go while the menu is open.
    fenkShowMenuAsync (menu, options, [safe = juce::Component::SafePointer<FenkPatternWindow> (this), slot] (int result) {
        if (safe != nullptr)
            safe->handleSlotMenuResult (slot, result);
    });
}

// A dismissed menu gives 0 and is dropped by the range test. Capture, paste and clear open a named
// undo step and break to the refresh at the end; the other commands return early, past that
// refresh.
void FenkPatternWindow::handleSlotMenuResult (int slot, int result)
{
    if (processor == nullptr || result < 1 || result > 7)
        return;
    auto* undo = &processor->undoManager;
    const juce::String number (juce::jlimit (0, 11, slot) + 1);
    switch (result)
    {
        case 1:
            undo->beginNewTransaction ("Capture PLAY slot " + number);
            processor->capturePlaySlot (slot, undo);
            break;
        case 2:
            // Only opens the editor: renameSlot keeps the slot for which it was opened, and no
            // undo step starts here.
            renameSlot = slot;
            renameEditor.setText (processor->playSlotBank.slot (slot).name, juce::dontSendNotification);
            {
                // The editor is wider than its slot by 20 pixels a side: a slot 60 wide gets an
                // editor 100 wide.
                const auto r = slotRects[(size_t) juce::jlimit (0, 11, slot)];
                renameEditor.setBounds (r.getX() - 20, r.getY(), r.getWidth() + 40, r.getHeight() + 8);
            }
            renameEditor.setVisible (true);
            renameEditor.showEditor();
            return;
        case 3:
            processor->copyPlaySlot (slot);
            return;
        case 4:
            undo->beginNewTransaction ("Paste PLAY slot " + number);
            processor->pastePlaySlot (slot, undo);
            break;
        case 5:
            undo->beginNewTransaction ("Clear PLAY slot " + number);
            processor->clearPlaySlot (slot, undo);
            break;
        case 6:
        case 7:
        {
            // The ticked item would change nothing: the parameter state writes
            // only changed values, so it records nothing and is not called.
            const auto* sw = processor->parameters.getRawParameterValue ("play_switch");
            const bool immediate = sw != nullptr && sw->load() > 0.5f;
            // Picking IMMEDIATE while QUANTIZED is ticked passes true; picking QUANTIZED while
            // IMMEDIATE is ticked passes false.
            if (immediate != (result == 7))
                processor->setPlaySlotSwitch (result == 7, undo);
            return;
        }
        default:
            return;
    }
    // The full reload is needed only when the changed slot is the one edited or playing; for
    // another slot, redrawing the strip is enough.
    const int s = juce::jlimit (0, 11, slot);
    if (s == processor->playRuntime.editPlaySlot || s == processor->playRuntime.activePlaySlot)
        reloadFromProcessor (false);
    repaint (slotStripRect);
}
