/*
 * Opens three separate editor windows, for a drawn cycle, a route's remap and an MSEG, building
 * each on first use and keeping it for later opens. An open method fetches its window, installs
 * the shared links and then its own, places the window, loads the editor and syncs the dialog
 * blocker. For remap and MSEG, live edits are stored without an undo manager, a commit starts a
 * named undo transaction, and a revert writes back what was read at opening.
 */
#include "ui/editors/FenkDrawEditorWindows.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"
#include "state/FenkParamLabels.h"
#include "ui/editor/FenkEditorContent.h"
#include "ui/foundation/FenkPalette.h"
#include "ui/modulation/FenkModTargetMenu.h"

#include <cmath>

// The main editor content's three draw editor windows and the links through
// which each editor reaches the processor. Every open installs its links
// again, bound to the slot, routing or shape it names, so a reused window
// never reaches what it edited before. Message thread only: the links read
// engine values with plain reads (a block old at most) and write through the
// processor's own hand-offs (MSEG double buffer, remap pools, drawn-cycle
// slots, the table generator's wake-up).

void FenkDrawEditorWindowsDeleter::operator() (FenkDrawEditorWindows* windows) const
{
    // Deleting needs the complete type, which is included here; code that holds the pointer
    // through this deleter can do with a forward declaration.
    delete windows;
}

namespace
{
bool isShowingWindow (const FenkDrawEditorWindow* w)
{
    return w != nullptr && w->isOnDesktop() && w->isVisible();
}

bool isTableTarget (int target)
{
    return target >= fenkmodtargets::firstTableTarget && target <= fenkmodtargets::lastTableTarget;
}
} // namespace

bool FenkEditorContent::isDrawEditorShowing() const
{
    if (drawEditorWindows == nullptr)
        return false;
    for (auto* w : drawEditorWindows->all())
        if (isShowingWindow (w))
            return true;
    return false;
}

void FenkEditorContent::closeDrawEditors()
{
    if (drawEditorWindows == nullptr)
        return;
    for (auto* w : drawEditorWindows->all())
        if (isShowingWindow (w))
            w->content.commitAndClose();
}

namespace
{
// The window of one use: built on its first open with the content's
// look-and-feel and a closed callback that reports the dialog state.
using WindowSlot = std::unique_ptr<FenkDrawEditorWindow> FenkDrawEditorWindows::*;

// The member pointer picks which window to build or reuse. Key, sizes, look-and-feel and the close
// callback take effect on the first open alone; later opens get the same window back.
FenkDrawEditor& prepareWindow (FenkEditorContent& content, WindowSlot member, const char* key, int w, int h, int minW,
                               int minH)
{
    if (content.drawEditorWindows == nullptr)
        content.drawEditorWindows.reset (new FenkDrawEditorWindows());
    auto& window = (*content.drawEditorWindows).*member;
    if (window == nullptr)
    {
        window = std::make_unique<FenkDrawEditorWindow> (key, w, h, minW, minH);
        window->setLookAndFeel (&content.mainLookAndFeel);
        // Captures the content by reference, so the window must not outlive it.
        window->onClose = [&content] { content.syncDialogBlocker(); };
    }
    return window->content;
}

void installCommonLinks (FenkEditorContent& content, FenkDrawEditor& editor)
{
    editor.getPresetFolder = [&content] {
        auto folder = content.presetsDir().getChildFile ("MSEG");
        // Runs at each request, so a folder deleted meanwhile is made again.
        if (! folder.isDirectory())
            folder.createDirectory();
        return folder;
    };
    auto& settings = content.processor.userSettings;
    editor.getIntSetting = [&settings] (const juce::String& key, int fallback) {
        return settings.getProperties() != nullptr ? settings.getInt (key, fallback) : fallback;
    };
    editor.setIntSetting = [&settings] (const juce::String& key, int value) {
        if (settings.getProperties() != nullptr)
            settings.setValue (key, value);
    };
}

void placeNearEditor (FenkEditorContent& content, FenkDrawEditorWindow& window)
{
    auto* owner = content.getParentComponent();
    // The parent's bounds are preferred; without a parent the content's own serve as the anchor
    // and the owner passed on is null.
    const auto anchor = owner != nullptr ? owner->getScreenBounds() : content.getScreenBounds();
    window.openNear (&content.processor, anchor, owner);
}

void repaintModOverlays (FenkEditorContent& content)
{
    content.modOverlay.repaint();
    content.drawerModOverlay.repaint();
    content.popupModOverlay.repaint();
}
} // namespace

//==============================================================================

void FenkEditorContent::openDrawEditor (int engine, int shapeSlot)
{
    auto& editor = prepareWindow (*this, &FenkDrawEditorWindows::drawWave, "drawEditor", 760, 476, 640, 420);
    installCommonLinks (*this, editor);

    // Two slots per engine: engine 1 with shape slot 1 gives 2 * 1 + 1 = 3. The clamp keeps the
    // index below numDrawnSlots.
    const int slot = juce::jlimit (0, FenkWaveData::numDrawnSlots - 1, 2 * engine + shapeSlot);
    auto* p = &processor;
    editor.getCurrentCycle = [p, slot] { return p->waveData.drawnCycles[(size_t) slot].data(); };
    editor.onApplyCycle = [p, slot] (const float* cycle) { p->setDrawnCycle (slot, cycle); };
    editor.onLiveCycle = editor.onApplyCycle;
    editor.getCycleNodeText = [p, slot] { return p->waveData.drawnCycleModels[(size_t) slot].get(); };
    editor.onCycleNodeText = [p, slot] (const juce::String& text) { p->setDrawnCycleModel (slot, text); };

    placeNearEditor (*this, *drawEditorWindows->drawWave);
    // openDrawWave receives just a colour, so the cycle has to come through the links, which must
    // be installed before this call.
    editor.openDrawWave (engine >= 1 ? fenkpalette::accentB : fenkpalette::accentA);
    syncDialogBlocker();
}

void FenkEditorContent::openRemapEditor (int slot, int target, int xyDirection)
{
    auto& editor = prepareWindow (*this, &FenkDrawEditorWindows::remap, "remapEditor", 760, 508, 640, 452);
    installCommonLinks (*this, editor);

    auto* p = &processor;
    // An invalid route still opens the editor, with an empty curve and default timing, but the
    // store, commit and playhead links then leave the route tables alone.
    const bool valid = FenkRouteRemaps::isValidRoute (slot, target);
    const juce::String valueText = valid ? p->routeRemaps.valueCurveText (slot, target) : juce::String();
    const fenkremaptime::Cfg cfg = valid ? p->getRouteTimeRemap (slot, target) : fenkremaptime::Cfg();
    // Clamped for indexing the twelve slots, while the route calls take the raw slot and rely on
    // valid.
    const int s = juce::jlimit (0, 11, slot);
    // Directions 0 to 3 name one side of an X/Y pad, and -1 stands for the slot's ordinary output.
    // A side's value starts at 0 and never goes negative, so it is not treated as bipolar.
    const int direction = xyDirection >= 0 && xyDirection <= 3 ? xyDirection : -1;
    const bool bipolar = direction < 0 && p->modEngine.slots[(size_t) s].bipolar;

    const FenkSlotNameProvider slotNames = [p] (int i) { return p->getModSlotName (i); };
    const juce::String targetLabel = paramDisplayLabel (slotNames, modTargetIdAt (target));
    juce::String title = "REMAP: " + modSlotDisplayName (p, s);
    if (direction >= 0)
        title << " SOURCE " << juce::String::charToString ((juce::juce_wchar) ('A' + direction));
    title << " -> " << targetLabel;

    // Live sends and the revert store the same way, with no undo step.
    auto store = [p, slot, target, valid] (const juce::String& text, const fenkremaptime::Cfg& c) {
        if (! valid)
            return;
        p->setRemapValueCurve (slot, target, text);
        p->setRouteTimeRemap (slot, target, c);
        // Comes after both writes, so the regeneration asked for can pick up the new remap.
        if (isTableTarget (target))
            p->tableGenerator.requestRegeneration();
    };
    editor.onLiveRemap = [store] (const fenkremaptime::Edit& edit) { store (edit.valueText, edit.cfg); };
    editor.onCommitRemap = [this, p, slot, target, valid, targetLabel] (const fenkremaptime::Edit& edit) {
        p->undoManager.beginNewTransaction ("Remap " + targetLabel);
        if (valid)
            p->setRouteRemap (slot, target, edit.valueText, edit.cfg, &p->undoManager);
        repaintModOverlays (*this);
        relayoutXyClusterOf (slot);   // an X/Y edge marks its remap
    };
    editor.onRevert = [this, store, slot, valueText, cfg] {
        // Writes the values captured at opening, not those of the last commit.
        store (valueText, cfg);
        repaintModOverlays (*this);
        relayoutXyClusterOf (slot);
    };
    editor.getTimePlayhead = [p, slot, target, valid] {
        // A route whose TIME remap is off shows none, before the audio thread has seen it too.
        if (! valid || p->routeRemaps.timeRemapIndex[slot][target] < 0)
            return -1.0f;
        // The stored phase is offset by one, so 1.25 means 0.25 and a stored 0 comes out as -1,
        // the value for no playhead.
        return p->routeRemaps.livePhase[slot][target].load (std::memory_order_relaxed) - 1.0f;
    };
    if (direction < 0)
        editor.getSourceValue = [p, s] { return p->modEngine.runtime[(size_t) s].output; };
    else
        editor.getSourceValue = [p, s, direction] {
            // A side reads 0 at the centre and reaches 1 at its edge. With x = 0.8, direction 1
            // gives 2 * 0.3 = 0.6 and direction 3 gives 0.
            const float x = p->modulatedXyPadX (s), y = p->modulatedXyPadY (s);
            switch (direction)
            {
                case 0: return 2.0f * std::max (0.0f, 0.5f - y);
                case 1: return 2.0f * std::max (0.0f, x - 0.5f);
                case 2: return 2.0f * std::max (0.0f, y - 0.5f);
                default: return 2.0f * std::max (0.0f, 0.5f - x);
            }
        };
    editor.getSlotName = [p] (int i) { return modSlotDisplayName (p, juce::jlimit (0, 11, i)); };
    editor.isSlotActive = [p] (int i) { return p->isModSlotActive (i); };
    editor.isTimePoolFull = [p] { return p->isRemapPoolFull(); };
    editor.routeSlot = valid ? slot : -1;

    placeNearEditor (*this, *drawEditorWindows->remap);
    editor.openRemap (valueText, bipolar, title, modSlotColours[(size_t) s], cfg);
    syncDialogBlocker();
}

void FenkEditorContent::openMsegEditor (int slotIndex)
{
    auto& editor = prepareWindow (*this, &FenkDrawEditorWindows::mseg, "msegEditor", 760, 476, 640, 420);
    installCommonLinks (*this, editor);

    auto* p = &processor;
    const int slot = juce::jlimit (0, 11, slotIndex);
    juce::String text = p->modShapes.msegText[(size_t) slot].get();
    // The default also becomes the revert text, so reverting a slot that had no text stores the
    // default.
    if (text.isEmpty())
        text = defaultMsegText();

    const juce::String prefix = "lfo" + juce::String (slot + 1) + "_";
    // A missing parameter or a non-finite value yields the fallback, which keeps NaN out of the
    // rounding and the power below. The prefix is captured by reference, so this lambda must not
    // leave the method.
    auto param = [p, &prefix] (const char* key, float fallback) {
        const auto* raw = p->parameters.getRawParameterValue (prefix + key);
        const float v = raw != nullptr ? raw->load (std::memory_order_relaxed) : fallback;
        return std::isfinite (v) ? v : fallback;
    };
    FenkDrawEditor::MsegClock clock;
    clock.syncOn = param ("syncon", 0.0f) > 0.5f;
    clock.syncNum = juce::roundToInt (param ("syncnum", 1.0f));
    clock.syncDen = juce::roundToInt (param ("syncden", 4.0f));
    const float r = juce::jlimit (0.0f, 1.0f, param ("rate", 0.0f));
    // An exponential scale from 0.05 Hz at 0 to 0.05 * 4000 = 200 Hz at 1; a rate of 0.5 gives
    // about 3.16 Hz, or 0.32 seconds a cycle.
    const double hz = 0.05 * std::pow (4000.0, (double) r);
    clock.cycleSeconds = hz > 1.0e-6 ? 1.0 / hz : 1.0;

    const juce::String name = modSlotDisplayName (p, slot);
    editor.onLiveText = [p, slot] (const juce::String& t) { p->setModMsegText (slot, t, nullptr); };
    // The second argument is ignored, so a commit is stored alike whatever it says.
    editor.onCommitText = [this, p, slot, name] (const juce::String& t, bool) {
        p->undoManager.beginNewTransaction ("MSEG " + name);
        p->setModMsegText (slot, t, &p->undoManager);
        repaintModOverlays (*this);
    };
    editor.onRevert = [this, p, slot, text] {
        p->setModMsegText (slot, text, nullptr);
        repaintModOverlays (*this);
    };
    editor.getMsegPlayhead = [p, slot] {
        // A per-voice slot shows its newest voice while one sounds.
        if (p->modEngine.slots[(size_t) slot].perVoice == 1)
        {
            const auto& feed = p->editorFeeds.modDisplayFeeds[(size_t) slot];
            // The flag is tested before the phase is used; without a valid voice phase the link
            // returns -1 instead of a stale position.
            if (! feed.voicePhaseValid.load (std::memory_order_relaxed))
                return -1.0f;
            return juce::jlimit (0.0f, 1.0f, feed.voicePhase.load (std::memory_order_relaxed));
        }
        // Other slots take their phase from the engine's runtime state for the slot.
        return (float) juce::jlimit (0.0, 1.0, p->modEngine.runtime[(size_t) slot].phase);
    };

    placeNearEditor (*this, *drawEditorWindows->mseg);
    editor.openMseg (text, p->modEngine.slots[(size_t) slot].bipolar, "MSEG: " + name,
                     modSlotColours[(size_t) slot], clock);
    syncDialogBlocker();
}
