// FenkEditorContent: the openers of the sequence editor, the LISTEN panel
// and the sample browser. Each window is built on its first open with the
// editor's look-and-feel and kept until the content goes; later opens place
// it next to the editor again. Message thread only.
#include "ui/editor/FenkEditorContent.h"

#include "analysis/FenkWavetableFile.h"
#include "library/FenkRememberedFolders.h"
#include "processor/FenkAudioProcessor.h"

namespace
{
// The editor's look on a window built for it (its children follow).
void useEditorLook (FenkDesktopWindowBase& window, juce::LookAndFeel& look)
{
    if (&window.getLookAndFeel() != &look)
    {
        window.setLookAndFeel (&look);
        window.sendLookAndFeelChange();
    }
}

bool isShowingOnDesktop (const juce::Component* window)
{
    return window != nullptr && window->isVisible() && window->isOnDesktop();
}

} // namespace

void FenkEditorContent::placeFloatingWindow (FenkDesktopWindowBase& window)
{
    auto* parent = getParentComponent();
    const auto anchor = (parent != nullptr ? parent : static_cast<juce::Component*> (this))->getScreenBounds();
    window.openNear (&processor, anchor, parent);
}

//==============================================================================
// Sequence editor

int FenkEditorContent::sequenceTargetSlot() const
{
    auto isActiveStep = [this] (int s) {
        return processor.isModSlotActive (s) && processor.getModSlotSource (s) == talven::sourceStep;
    };
    if (modView.focusedModSlot >= 0 && modView.focusedModSlot < 12 && isActiveStep (modView.focusedModSlot))
        return modView.focusedModSlot;
    for (int s = 0; s < 12; ++s)
        if (isActiveStep (s))
            return s;
    return -1;
}

bool FenkEditorContent::isSequenceEditorShowing() const
{
    return isShowingOnDesktop (sequenceEditor.get());
}

void FenkEditorContent::openSequenceEditor()
{
    if (sequenceTargetSlot() < 0)
        return;
    if (sequenceEditor == nullptr)
    {
        sequenceEditor = std::make_unique<FenkDesktopContentWindow<FenkSequenceEditor>> ("sequenceEditor", 960, 480,
                                                                                          860, 330);
        useEditorLook (*sequenceEditor, mainLookAndFeel);
    }
    auto& editor = sequenceEditor->content;
    // Every open attaches again: the settings are read fresh and the
    // provider keeps following the focused STEP slot.
    editor.attach (&processor, modSlotColours.data(), [this] { return sequenceTargetSlot(); });
    placeFloatingWindow (*sequenceEditor);

    editor.slot = editor.slotProvider();
    editor.setVisible (true);
    editor.grabKeyboardFocus();
    editor.resized();
    editor.refresh (true);
    editor.startTimer (FenkSequenceEditor::timerMs);
}

void FenkEditorContent::toggleSequenceEditor()
{
    if (isSequenceEditorShowing())
        sequenceEditor->content.close();   // stops its timer, hides, then closes the window
    else
        openSequenceEditor();
}

//==============================================================================
// LISTEN panel

bool FenkEditorContent::isListenPanelShowing() const
{
    return isShowingOnDesktop (listenPanel.get());
}

void FenkEditorContent::openListenPanel()
{
    if (listenPanel == nullptr)
    {
        listenPanel = std::make_unique<FenkDesktopContentWindow<FenkListenPanel>> ("listenPanel", 460, 605, 276, 363);
        useEditorLook (*listenPanel, mainLookAndFeel);
        auto& panel = listenPanel->content;
        panel.setProcessor (&processor);
        listenPanel->onClose = [this] { syncDialogBlocker(); };

        // The hover help of each control is its tooltip.
        for (auto* c : panel.getChildren())
            if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (c))
                if (tip->getTooltip().isNotEmpty())
                    setControlHelp (*c, tip->getTooltip());
    }

    auto& panel = listenPanel->content;
    if (isListenPanelShowing())
    {
        listenPanel->toFront (true);
        panel.grabKeyboardFocus();
        return;
    }
    placeFloatingWindow (*listenPanel);
    panel.setVisible (true);
    panel.grabKeyboardFocus();
    panel.syncFromProcessor();
    panel.repaint();
    syncDialogBlocker();
}

//==============================================================================
// Sample browser

bool FenkEditorContent::isSampleBrowserShowing() const
{
    return isShowingOnDesktop (sampleBrowser.get());
}

void FenkEditorContent::ensureSampleBrowser()
{
    if (sampleBrowser != nullptr)
        return;
    sampleBrowser = std::make_unique<FenkDesktopContentWindow<FenkSampleBrowser>> ("sampleBrowser", 760, 560, 720, 480);
    useEditorLook (*sampleBrowser, mainLookAndFeel);
    auto& b = sampleBrowser->content;
    auto* p = &processor;
    b.onStopPreview = [p] { p->stopPreview(); };
    b.isPreviewPlaying = [p] { return p->previewPlayer.isPlaying(); };
    b.getAutoPreview = [p] { return p->userSettings.getBool ("autoPreview", false); };
    b.setAutoPreview = [p] (bool on) { p->userSettings.setValue ("autoPreview", on ? 1 : 0); };
    b.getFullWaveform = [p] { return p->userSettings.getBool ("wtFullTable", true); };
    b.setFullWaveform = [p] (bool on) { p->userSettings.setValue ("wtFullTable", on ? 1 : 0); };
    // The browser's own close stops its audition first; the window then
    // reports the dialog state.
    sampleBrowser->onClose = [this] {
        processor.stopPreview();
        syncDialogBlocker();
    };
}

void FenkEditorContent::openSampleBrowser (int mode)
{
    ensureSampleBrowser();
    auto& b = sampleBrowser->content;
    mode = mode == 1 ? 1 : 0;
    auto* p = &processor;
    juce::Component::SafePointer<FenkEditorContent> self (this);
    // PLAY follows a preview load only when that load gave something to
    // play: a file that gives nothing must not replay the previous clip.
    auto previewReady = std::make_shared<bool> (false);
    b.onPlayPreview = [p, previewReady] {
        if (*previewReady)
            p->startPreview();
    };
    if (mode == 0)
    {
        // LOAD SAMPLE: no frame previews; LOAD resynthesizes the file.
        b.readWavetableFrames = nullptr;
        b.onPreviewFile = [p, previewReady] (const juce::File& f) { *previewReady = p->previewSampleFile (f); };
        b.onLoadFile = [self] (const juce::File& f) {
            if (self != nullptr)
                self->loadSampleFile (f);
        };
    }
    else
    {
        // IMPORT WAVETABLE: the frames drawn as the processor's reader gives
        // them; LOAD imports the table.
        b.readWavetableFrames = [] (const juce::File& f, std::vector<std::vector<float>>& frames) {
            return (int) loadWavetableFrames (f, frames);
        };
        b.onPreviewFile = [p, previewReady] (const juce::File& f) { *previewReady = p->previewWavetable (f); };
        b.onLoadFile = [self] (const juce::File& f) {
            if (self != nullptr)
                self->importWavetableFile (f);
        };
    }
    // A stored folder that no longer exists is not used (the data root is).
    const auto folder = fenkfolders::rememberedFolder (mode == 0 ? "sampleDir" : "importDir");
    placeFloatingWindow (*sampleBrowser);
    b.openInMode (folder.getFullPathName(), mode);
    syncDialogBlocker();
}

//==============================================================================
void FenkEditorContent::tickFloatingWindows()
{
    followListenStateOnSampleButton();
    if (isListenPanelShowing() && listenPanel->content.isVisible())
        listenPanel->content.syncFromProcessor();
    // A dialog window may also go without its close callback (hidden with
    // the host's window): the blocker follows on the next tick.
    syncDialogBlocker();
}
