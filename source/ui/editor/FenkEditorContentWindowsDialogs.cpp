// FenkEditorContent: which editing windows count as dialogs, and the change
// report the shell covers itself with its input blocker by. Message thread.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"

// The draw, remap, MSEG, EQ and response editors, the LISTEN panel and the sample browser
// are dialogs; the pattern window, the sequence editor, the MOD MATRIX and
// the popouts are not (the editor stays usable beside them).
bool FenkEditorContent::isAnyDialogShowing() const
{
    return isDrawEditorShowing() || isEqEditorShowing() || isResponseEditorShowing() || isListenPanelShowing()
           || isSampleBrowserShowing();
}

void FenkEditorContent::syncDialogBlocker()
{
    const bool showing = isAnyDialogShowing();
    if (showing == lastReportedDialogShowing)
        return;
    lastReportedDialogShowing = showing;
    if (onDialogShowingChanged)
        onDialogShowingChanged (showing);
}

void FenkEditorContent::hideFloatingWindows()
{
    if (isSequenceEditorShowing())
        sequenceEditor->content.close();
    if (isListenPanelShowing())
        listenPanel->closeWindow();
    if (isSampleBrowserShowing())
        sampleBrowser->content.close();
    syncDialogBlocker();
}
