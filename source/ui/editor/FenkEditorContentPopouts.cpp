// FenkEditorContent: the X/Y PADS and MACROS popout openers. Each window is
// built on its first open and kept for the content's lifetime; its own close
// (X, Escape) hides it. A second open while it is showing only raises it.

#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "state/FenkParamLabels.h"
#include "ui/modulation/FenkPopoutMidiLearn.h"

namespace
{
template <typename Window>
bool isWindowShowing (const std::unique_ptr<Window>& window)
{
    return window != nullptr && window->isVisible() && window->isOnDesktop();
}

// Raises a showing popout; otherwise builds its window on first use with
// the editor's look-and-feel, lets `prepare` hand the content what it needs,
// places the window next to the editor and starts the content.
template <typename Content, typename Prepare>
void openPopoutWindow (std::unique_ptr<FenkDesktopContentWindow<Content>>& window, const char* key, int w, int h,
                       int minW, int minH, const char* name, juce::LookAndFeel& lookAndFeel, Prepare&& prepare)
{
    if (isWindowShowing (window))
    {
        window->toFront (true);
        return;
    }
    if (window == nullptr)
    {
        window = std::make_unique<FenkDesktopContentWindow<Content>> (key, w, h, minW, minH);
        window->setName (name);
    }
    if (&window->getLookAndFeel() != &lookAndFeel)
    {
        window->setLookAndFeel (&lookAndFeel);
        window->sendLookAndFeelChange();
    }
    prepare (*window);
    window->content.showAndStartRefresh();
}
} // namespace

void FenkEditorContent::wirePopoutOpeners()
{
    onOpenXyPopout = [this] { openXyPopout(); };
    onOpenMacroPopout = [this] { openMacroPopout(); };
}

bool FenkEditorContent::isXyPopoutShowing() const { return isWindowShowing (xyPopout); }
bool FenkEditorContent::isMacroPopoutShowing() const { return isWindowShowing (macroPopout); }

int FenkEditorContent::xyPopoutSlot() const
{
    auto isXySlot = [this] (int s) {
        return processor.isModSlotActive (s) && processor.getModSlotSource (s) == talven::sourceXyPad;
    };
    if (modView.focusedModSlot >= 0 && modView.focusedModSlot < 12 && isXySlot (modView.focusedModSlot))
        return modView.focusedModSlot;
    for (int s = 0; s < 12; ++s)
        if (isXySlot (s))
            return s;
    return -1;
}

void FenkEditorContent::linkPopout (FenkPopoutBase& popout)
{
    popout.processor = &processor;
    popout.slotColours = modSlotColours.data();
    fenkLinkPopoutMidiLearn (popout, processor);
    // Armed from a popout, the editor shows the arm as its own.
    popout.midiLearn.learn = [this] (const juce::String& id) { armMidiLearn (id, nullptr, false); };
}

void FenkEditorContent::placePopout (FenkDesktopWindowBase& window)
{
    auto* parent = getParentComponent();
    const auto anchor = (parent != nullptr ? parent : static_cast<juce::Component*> (this))->getScreenBounds();
    window.openNear (&processor, anchor, parent);
}

void FenkEditorContent::openXyPopout()
{
    if (xyPopoutSlot() < 0)
        return;
    openPopoutWindow (xyPopout, "xyPopout", 340, 370, 200, 100, "X/Y PADS", mainLookAndFeel, [this] (auto& window) {
        auto& popout = window.content;
        linkPopout (popout);
        const FenkSlotNameProvider slotNames = [p = &processor] (int s) { return p->getModSlotName (s); };
        popout.targetLabelFor = [slotNames] (int target) {
            return paramDisplayLabel (slotNames, modTargetIdAt (target));
        };
        popout.padImage = xyPad.getBackgroundImage();
        // Knob menus, tooltips, MIDI-learn marks and modulation targets, as
        // in the MACROS popout.
        attachWindowSurface (popout, window, nullptr);
        popout.refresh (true);   // its panes first: it opens centred at the size they need
        placePopout (window);
    });
}

void FenkEditorContent::openMacroPopout()
{
    openPopoutWindow (macroPopout, "macroPopout", 460, 280, 140, 100, "MACROS", mainLookAndFeel, [this] (auto& window) {
        linkPopout (window.content);
        // Knob menus, tooltips, curve marks, MIDI-learn marks and modulation
        // targets on an overlay of the surface's own (one surface per content).
        attachWindowSurface (window.content, window, nullptr);
        window.content.refresh (true);   // its panes first: it opens centred at the size they need
        placePopout (window);
    });
}
