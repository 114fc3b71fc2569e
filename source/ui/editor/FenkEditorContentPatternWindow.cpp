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
    }

    auto* parent = getParentComponent();
    const auto anchor = (parent != nullptr ? parent : this)->getScreenBounds();
    patternWindow->content.setVisible (true);
    patternWindow->openNear (&processor, anchor, parent);
    attachWindowSurface (patternWindow->content, *patternWindow, &popupModOverlay);   // knob menus, MIDI learn
    registerPatternWindowModTargets();
    playEditButton.setToggleState (true, juce::dontSendNotification);
}
