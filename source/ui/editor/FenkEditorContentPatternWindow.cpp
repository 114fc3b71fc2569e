// FenkEditorContent: the PATTERN window opener. The window is built on its
// first open and kept for the content's lifetime; its own close (CLOSE,
// EDIT again, P) hides it. EDIT mirrors whether it is showing.

#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"

bool FenkEditorContent::isPatternWindowShowing() const
{
    return patternWindow != nullptr && patternWindow->isVisible() && patternWindow->isOnDesktop();
}

void FenkEditorContent::togglePatternWindow()
{
    if (isPatternWindowShowing())
        patternWindow->content.closeWindow();   // hides the content, then asks the window to close
    else
        openPatternWindow();
    playEditButton.setToggleState (isPatternWindowShowing(), juce::dontSendNotification);
}

void FenkEditorContent::openPatternWindow()
{
    if (patternWindow == nullptr)
    {
        patternWindow = std::make_unique<FenkDesktopContentWindow<FenkPatternWindow>> ("patternWindow", 1040, 1206, 860,
                                                                                       608);
        auto& w = *patternWindow;
        if (&w.getLookAndFeel() != &mainLookAndFeel)
        {
            w.setLookAndFeel (&mainLookAndFeel);
            w.sendLookAndFeelChange();
        }
        w.content.attach (&processor, modSlotColours.data());
        w.onClose = [this] { playEditButton.setToggleState (false, juce::dontSendNotification); };
        // The window's slot binder switched between the live program and a
        // stored slot: its knobs are targets only on the live program.
        w.content.onBindingChanged = [this] { registerPatternWindowModTargets(); };
        // A MOD badge of a lane shows its slot in the MOD drawer.
        w.content.onOpenModSlot = [this] (int slot) { showModSlot (slot); };
    }

    placeFloatingWindow (*patternWindow);
    // Every open shows what the processor holds now: the edited and playing
    // slots are taken as seen, so the window's timer does not reload again.
    auto& content = patternWindow->content;
    content.setVisible (true);
    content.grabKeyboardFocus();
    content.seenEditSlot = processor.playRuntime.editPlaySlot;
    content.seenActiveSlot = processor.playRuntime.activePlaySlot;
    content.slotBinder.refreshBinding();
    content.reloadFromProcessor (true);
    content.updateAccentButton();
    content.repaint();
    attachWindowSurface (content, *patternWindow, &popupModOverlay);   // knob menus, MIDI learn
    registerPatternWindowModTargets();
    playEditButton.setToggleState (true, juce::dontSendNotification);
}
