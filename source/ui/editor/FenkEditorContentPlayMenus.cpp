// FenkEditorContent: the PLAY menus: the slot menu of a strip tile, the THRU
// VOICE menu of the THRU button and the rate menu of the sync division
// fields. Every menu is asynchronous; its reply holds a SafePointer to the
// content and does nothing once the content has gone.
//
// The processor's slot operations record their own named steps, so nothing
// here names a step before calling them (a name set for an operation that
// records nothing, a paste from an empty clipboard, would name the next
// unrelated edit).

#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkSectionFlags.h"
#include "ui/foundation/FenkPalette.h"
#include "state/FenkModTargetTable.h"
#include "ui/foundation/FenkAsyncMenu.h"

namespace
{
juce::PopupMenu::Options menuOptionsAtMouse (juce::Component& target)
{
    const auto at = juce::Desktop::getMousePosition();
    // The 1 x 1 area at the pointer makes the menu open there. It has to be set after the target
    // component, because withTargetComponent sets the area to that component's bounds.
    return juce::PopupMenu::Options().withTargetComponent (&target).withTargetScreenArea ({ at.x, at.y, 1, 1 });
}

// The MOD target index of "play_syncmult".
constexpr int playSyncMultTarget = 526;
} // namespace

//==============================================================================
// Slot menu

juce::PopupMenu FenkEditorContent::buildPlaySlotMenu (int slot) const
{
    // The slot is clamped just as in applyPlaySlotMenuChoice, so the menu describes the slot that
    // the choice will act on. If the switch parameter is not found, QUANTIZED is ticked.
    const bool used = processor.playSlotBank.slot (juce::jlimit (0, 11, slot)).used;
    const auto* switchParam = processor.parameters.getRawParameterValue ("play_switch");
    const bool immediate = switchParam != nullptr && switchParam->load() > 0.5f;
    juce::PopupMenu menu;
    // The ids 1 to 8 are the cases of applyPlaySlotMenuChoice and must change together with them.
    // CAPTURE CURRENT stays enabled on an unused slot, and PASTE depends on the clipboard instead
    // of the slot.
    menu.addItem (1, "CAPTURE CURRENT");
    menu.addItem (2, "RENAME", used);
    menu.addItem (3, "COPY", used);
    menu.addItem (4, "PASTE", processor.playRuntime.playClipboardValid);
    menu.addItem (5, "CLEAR", used);
    menu.addSeparator();
    menu.addItem (6, "SWITCH: QUANTIZED", true, ! immediate);
    menu.addItem (7, "SWITCH: IMMEDIATE", true, immediate);
    menu.addSeparator();
    menu.addItem (8, "ASSIGN TO...");
    return menu;
}

void FenkEditorContent::showPlaySlotMenu (int slot)
{
    auto menu = buildPlaySlotMenu (slot);
    // Returns before the user has chosen, so the slot number is copied into the reply. A dismissed
    // menu replies 0, which applyPlaySlotMenuChoice rejects.
    fenkShowMenuAsync (menu, menuOptionsAtMouse (*this),
                       [safe = juce::Component::SafePointer<FenkEditorContent> (this), slot] (int result) {
                           if (safe != nullptr)
                               safe->applyPlaySlotMenuChoice (slot, result);
                       });
}

void FenkEditorContent::applyPlaySlotMenuChoice (int slot, int itemId)
{
    if (itemId < 1 || itemId > 8)
        return;
    slot = juce::jlimit (0, 11, slot);
    auto* undo = &processor.undoManager;
    // Cases that change a slot's contents break and reach the refresh at the end. COPY, the switch
    // entries and ASSIGN TO return early, because they leave the slots as they are.
    switch (itemId)
    {
        case 1:
            processor.capturePlaySlot (slot, undo);
            break;
        case 2:
        {
            // RENAME only opens the editor. The new name is taken later by commitPlaySlotRename,
            // when the editor hides, so the slot has to be remembered before that.
            playView.playRenameSlot = slot;
            playRenameLabel.setText (processor.playSlotBank.slot (slot).name, juce::dontSendNotification);
            playRenameLabel.editorText = playRenameLabel.getText();
            const auto tile = laidOut.playSlotTiles[(size_t) slot];
            // Wider than the tile by 24 px on each side and taller by 4 px above and below, to
            // leave room for typing.
            playRenameLabel.setBounds (tile.getX() - 24, tile.getY() - 4, tile.getWidth() + 48, tile.getHeight() + 8);
            addAndMakeVisible (playRenameLabel);
            playRenameLabel.toFront (false);
            playRenameLabel.showEditor();
            return;
        }
        case 3:
            processor.copyPlaySlot (slot);
            return;
        case 4:
            processor.pastePlaySlot (slot, undo);
            break;
        case 5:
            processor.clearPlaySlot (slot, undo);
            break;
        case 6:
        case 7:
        {
            // The ticked entry is the current setting: nothing to record.
            const auto* v = processor.parameters.getRawParameterValue ("play_switch");
            const bool immediate = itemId == 7;
            if (v != nullptr && (v->load() > 0.5f) == immediate)
                return;
            processor.setPlaySlotSwitch (immediate, undo);
            return;
        }
        case 8:
        {
            // Looked up by id; a negative result means there is no such target, and then no menu
            // opens.
            const int target = modTargetIndexOf ("play_slot");
            if (target >= 0)
                modOverlay.showAssignToMenu (target);
            return;
        }
        default:
            return;
    }
    // Picks up the changed slot at once instead of on the next tick.
    playSlotBinder.refreshBinding();
    repaint (laidOut.playSlotStrip);
}

//==============================================================================
// THRU VOICE

void FenkEditorContent::refreshThruButtonText()
{
    // The plus sign marks SEPARATE VOICE for the program or slot being edited. This runs on each
    // tick, so the text is compared first to avoid needless repaints.
    const juce::String text = playSlotBinder.valueFor (FenkParamCache::play_thruvoice) > 0.5f ? "THRU+" : "THRU";
    if (playThruButton.getButtonText() != text)
    {
        playThruButton.setButtonText (text);
        playThruButton.repaint();
    }
}

void FenkEditorContent::showThruVoiceMenu()
{
    const bool separate = playSlotBinder.valueFor (FenkParamCache::play_thruvoice) > 0.5f;
    juce::PopupMenu menu;
    menu.addSectionHeader ("THRU VOICE");
    menu.addItem (1, "SHARE NOTE (DEFAULT)", true, ! separate);
    menu.addItem (2, "SEPARATE VOICE", true, separate);
    fenkShowMenuAsync (menu, menuOptionsAtMouse (*this),
                       [safe = juce::Component::SafePointer<FenkEditorContent> (this)] (int result) {
                           // The check for a positive result matters: a dismissed menu gives 0,
                           // which would otherwise count as "not 2" and select SHARE NOTE.
                           if (safe != nullptr && result > 0)
                               safe->setThruVoice (result == 2);
                       });
}

void FenkEditorContent::setThruVoice (bool separateVoice)
{
    // Choosing the ticked entry ends here, so it leaves no empty undo step.
    if ((playSlotBinder.valueFor (FenkParamCache::play_thruvoice) > 0.5f) == separateVoice)
        return;
    const float value = separateVoice ? 1.0f : 0.0f;
    const int edited = playSlotBinder.getEditSlot();
    if (edited < 0)
    {
        // Only the live program goes through the host parameter. The gesture calls mark the change
        // as one user action for the host, and the last beginNewTransaction keeps later edits out
        // of this named step.
        if (auto* param = processor.parameters.getParameter ("play_thruvoice"))
        {
            // The parameter tree copies values into the state tree on its
            // timer only: flush inside the named step so it holds the change.
            processor.undoManager.beginNewTransaction ("PLAY THRU VOICE");
            param->beginChangeGesture();
            param->setValueNotifyingHost (value);
            param->endChangeGesture();
            processor.flushParamsToState();
            processor.undoManager.beginNewTransaction();
        }
    }
    else
    {
        // A stored slot records its own step, "Edit PLAY slot n".
        processor.setPlaySlotSetting (edited, "play_thruvoice", value, &processor.undoManager);
    }
    refreshThruButtonText();
}

//==============================================================================
// Rate menu of the sync division fields

juce::PopupMenu FenkEditorContent::buildPlayDivMenu (const std::vector<fenkassign::ExtraItem>& syncMultItems) const
{
    juce::PopupMenu menu;
    // The item id is the division itself, so applyPlayDivChoice can use it as the field's value.
    for (int n : { 1, 2, 4, 8, 16, 32, 64 })
        menu.addItem (n, juce::String (n));
    juce::String section;
    // Rows take the ids 101 to 199. The limit of 99 rows keeps the last one (101 + 98) clear of
    // 200, the id of ASSIGN TO.
    for (size_t k = 0; k < syncMultItems.size() && k < 99; ++k)
    {
        const auto& item = syncMultItems[k];
        // A heading appears whenever the group differs from the row before, so rows of one group
        // must be adjacent or their heading repeats. Leading rows with an empty group get no
        // separator.
        if (item.group != section)
        {
            section = item.group;
            menu.addSeparator();
            if (section.isNotEmpty())
                menu.addSectionHeader (section);
        }
        menu.addItem (101 + (int) k, item.text, item.enabled, item.ticked);
    }
    menu.addSeparator();
    menu.addItem (200, "ASSIGN TO...");
    return menu;
}

void FenkEditorContent::showPlayDivMenu (juce::Slider& field)
{
    auto menu = buildPlayDivMenu (playSyncMultMenuRows());
    // Only the choice of field is kept for the reply, not a reference to the slider. The field is
    // looked up again through the SafePointer, after the check that the content still exists.
    const bool numerator = &field == &playSyncNum;
    fenkShowMenuAsync (menu, menuOptionsAtMouse (*this),
                       [safe = juce::Component::SafePointer<FenkEditorContent> (this), numerator] (int result) {
                           if (safe != nullptr)
                               safe->applyPlayDivChoice (numerator ? safe->playSyncNum : safe->playSyncDen, result);
                       });
}

void FenkEditorContent::applyPlayDivChoice (juce::Slider& field, int itemId)
{
    if (itemId <= 0)
        return;
    // Must be tested before the range above 100, or 200 would be taken for sync multiplier row 99.
    if (itemId == 200)
    {
        modOverlay.showAssignToMenu (playSyncMultTarget);
        return;
    }
    if (itemId > 100)
    {
        applyPlaySyncMult (itemId - 101);
        return;
    }
    // Picking the value already set records nothing.
    if ((int) field.getValue() == itemId)
        return;
    processor.undoManager.beginNewTransaction ("PLAY sync division");
    // The synchronous notification lets the attachment write the parameter before the flush on the
    // next line. An asynchronous one would arrive after the named step has been closed.
    field.setValue ((double) itemId, juce::sendNotificationSync);
    processor.flushParamsToState();
    processor.undoManager.beginNewTransaction();
}
