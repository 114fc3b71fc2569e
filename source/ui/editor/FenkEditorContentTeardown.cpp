// FenkEditorContent: the steps of the destructor that leave the processor,
// the desktop and the process-wide UI state as they were before the content
// existed. The processor keeps running (the host may open a new editor at
// any time), so nothing only an editor turns on may stay on. Message thread.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/desktop/FenkDesktopOwner.h"

void FenkEditorContent::clearEditorOnlyProcessorFlags()
{
    processor.onsetMeter.enabled.store (false);          // the animated skin's meter
    processor.blockRun.monoFoldSwitch.store (false);              // MONO CHECK
    processor.post.limiterDelta.store (false);           // DELTA
    postImageDisplay.setActive (false);                  // the scope feed
}

void FenkEditorContent::takeBrowserWindowsOffTheDesktop()
{
    // The save dialog, then the browser: unlinked from the editor's window,
    // hidden and off the desktop before the members delete them.
    for (juce::Component* window : { static_cast<juce::Component*> (saveDialog.get()),
                                     static_cast<juce::Component*> (presetBrowser.get()) })
    {
        if (window == nullptr)
            continue;
        fenkdesktop::detachFromOwner (*window);
        window->setVisible (false);
        if (window->isOnDesktop())
            window->removeFromDesktop();
        window->setLookAndFeel (nullptr);
    }
}

void FenkEditorContent::removeContentListeners()
{
    removeMouseListener (&helpMouseListener);
    removeMouseListener (&undoGestureListener);
    removeMouseListener (&sliderDragListener);
}

void FenkEditorContent::clearLookAndFeelReferences()
{
    seedKnob.setLookAndFeel (nullptr);
    for (auto* c : engineBLookControls())
        c->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}
