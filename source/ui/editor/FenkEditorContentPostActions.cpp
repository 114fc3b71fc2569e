/*
 * Carries user edits of the POST stages to the processor and brings the processor's state back to
 * the screen. Edits read the live state, write the new one through the processor and then update
 * or repaint the header. The view state remembers what the widgets currently show, and the tick
 * compares it with the processor, so changes from elsewhere reach the same widgets. The header
 * mouse handlers share a small drag state that a press sets up, a drag updates and a release
 * clears before the new order is committed.
 */
#include "ui/editor/FenkEditorContent.h"

#include "state/FenkModTargetTable.h"
#include "processor/FenkAudioProcessor.h"

// The POST section's actions: RESET of the shown page, PRE, bypass and
// reorder of the stages from the header, the LIMIT style, the POST
// modulation targets and the section's share of the 30 Hz tick. Message
// thread. Every edit is one named undo step of the processor's undo manager.

namespace
{
// Reset finds parameters by ID, so the order here is free, unlike the ID lists in
// registerPostModTargets, which are paired with knobs by index.
const char* const compResetIds[] = { "postComp_depth", "postComp_time", "postComp_in",  "postComp_out",
                                     "postComp_low",   "postComp_mid",  "postComp_high", "postComp_mix",
                                     "postComp_xlo",   "postComp_xhi" };
// The output is the one EQ value reset by ID here; resetPostPage replaces the rest as a whole
// model.
const char* const eqResetIds[] = { "postEq_out" };
const char* const imageResetIds[] = { "postImg_width", "postImg_bassmono", "postImg_space" };
const char* const limitResetIds[] = { "postLim_drive", "postLim_ceiling", "postLim_release", "postLim_link",
                                      "postLim_style", "postLim_auto",    "postLim_tp" };

// Sets each parameter the tree holds to its default as one change gesture;
// IDs the tree does not hold are skipped.
template <size_t N>
void resetToDefaults (juce::AudioProcessorValueTreeState& state, const char* const (&ids)[N])
{
    for (const char* id : ids)
        if (auto* p = state.getParameter (id))
        {
            p->beginChangeGesture();
            // getDefaultValue is already normalised to 0..1, which is what setValueNotifyingHost
            // expects, so no range conversion is needed.
            p->setValueNotifyingHost (p->getDefaultValue());
            p->endChangeGesture();
        }
}

// The target ranges of the POST knobs in the modulation target table: COMP,
// EQ output and EQ bands; IMAGE; LIMIT.
bool isPostTarget (int t) noexcept { return (t >= 429 && t <= 463) || (t >= 475 && t <= 477) || (t >= 480 && t <= 483); }

// Each band takes three consecutive targets, so the eighth band's Q is 440 + 3 * 7 + 2 = 463, the
// end of the first range in isPostTarget. The two must change together.
constexpr int firstEqBandTarget = 440;
} // namespace

//==============================================================================
// RESET, PRE, bypass, order, LIMIT style

void FenkEditorContent::resetPostPage()
{
    auto& state = processor.parameters;
    auto* undo = &processor.undoManager;
    // The step opens before the first write, so the parameters and the EQ model are undone
    // together.
    processor.beginUndoStep (undo, "Reset " + postModuleName (postView.postPage));
    switch (postView.postPage)
    {
        case 0:
            resetToDefaults (state, compResetIds);
            break;
        case 1:
            resetToDefaults (state, eqResetIds);
            // A default-constructed model is written as text and given the undo manager directly,
            // whereas the parameters join the step through the flush below.
            processor.setPostEqModel (fenkpost::eqModelToText (fenkpost::FenkEqModel()), undo);
            break;
        case 2:
            resetToDefaults (state, imageResetIds);
            break;
        default:
            resetToDefaults (state, limitResetIds);
            break;
    }
    // The tree takes parameter values on its own timer: they join the step now.
    processor.flushParamsToState();
    processor.endUndoStep (undo);
    if (postView.postPage == 3)
    {
        // DELTA is a monitor switch, not part of the patch: undo leaves it off.
        processor.post.limiterDelta.store (false);
        postLimitDeltaButton.setToggleState (false, juce::dontSendNotification);
    }
    if (postView.postPage == 1)
    {
        postEqDisplay.syncFromProcessor();
        refreshEqHeader();
    }
}

void FenkEditorContent::togglePostPre (int module)
{
    auto* undo = &processor.undoManager;
    processor.beginUndoStep (undo, "Toggle " + postModuleName (module) + " PRE");
    bool flag = false;
    if (module >= 0 && module < 3)
    {
        // The new flag comes from the live chain, not from the button, so a button that lags
        // behind cannot invert the result. Only stages 0 to 2 have a PRE flag.
        flag = ! processor.post.chain.isPre (module);
        processor.setPostPre (module, flag, undo);
    }
    processor.endUndoStep (undo);
    if (module >= 0 && module < 3)
    {
        // Recording the flag as shown keeps the next tick from treating this edit as a change from
        // elsewhere.
        postView.postPreShown[(size_t) module] = flag;
        postPreButtons[(size_t) module].setToggleState (flag, juce::dontSendNotification);
    }
    repaint (laidOut.postHeaderArea);
}

void FenkEditorContent::togglePostBypass (int module)
{
    if (module < 0 || module > 3)
        return;
    // The limiter keeps its bypass flag outside the chain, so module 3 needs its own query.
    const bool bypassed = module == 3 ? processor.post.isLimiterBypassed() : processor.post.chain.isBypassed (module);
    auto* undo = &processor.undoManager;
    processor.beginUndoStep (undo, "Toggle " + postModuleName (module) + " bypass");
    processor.setPostBypass (module, ! bypassed, undo);
    processor.endUndoStep (undo);
    repaint (laidOut.postHeaderArea);
}

void FenkEditorContent::commitPostReorder (int module, int slot)
{
    if (module < 0 || module > 2 || slot < 0)
        return;
    // The slot is the stage's index in the finished order, counted after the stage is taken out.
    // With order 0, 1, 2 and module 0 dropped on slot 2, the list becomes 1, 2 and then 1, 2, 0.
    const auto current = processor.post.chain.getOrder();
    std::vector<int> list;
    for (int s : current)
        if (s >= 0 && s <= 2 && s != module)
            list.push_back (s);
    // The slot is capped at the list's size, because inserting beyond the end is undefined; a
    // malformed order can leave the list shorter than two.
    list.insert (list.begin() + juce::jmin ((int) list.size(), slot), module);
    // A malformed order (an empty slot) is completed with the missing stages.
    for (int s = 0; s < 3; ++s)
        if (std::find (list.begin(), list.end(), s) == list.end())
            list.push_back (s);
    // The loop above guarantees that 0, 1 and 2 are all present, so these three reads stay in
    // range.
    int order[3] = { list[0], list[1], list[2] };
    // Dropping a stage back on its own slot ends here and leaves no empty undo step.
    if (order[0] == current[0] && order[1] == current[1] && order[2] == current[2])
        return;
    auto* undo = &processor.undoManager;
    processor.beginUndoStep (undo, "Reorder " + postModuleName (module));
    processor.setPostOrder (order, undo);
    processor.endUndoStep (undo);
    layoutPostHeader();
    repaint (laidOut.postHeaderArea);
}

void FenkEditorContent::setPostLimitStyle (int style)
{
    // Stored before the parameter changes, so the tick finds its style already shown and leaves
    // the buttons alone.
    postView.postLimitStyleShown = style;
    auto* p = processor.parameters.getParameter ("postLim_style");
    if (p == nullptr)
        return;
    p->beginChangeGesture();
    p->setValueNotifyingHost (p->convertTo0to1 ((float) style));
    p->endChangeGesture();
}

//==============================================================================
// Modulation targets

void FenkEditorContent::registerPostModTargets()
{
    // The scope object lives until the function returns, so the removal and every registration
    // below happen within it. Keep it first.
    FenkModOverlay::TargetDiffScope diff (modOverlay);
    // Old targets go first; otherwise those of a previously selected band would remain beside the
    // new ones.
    modOverlay.unregisterTargets ([] (int t) { return isPostTarget (t); });
    // Entry i belongs to postCompKnobs[i], so reordering this list would attach targets to the
    // wrong knobs.
    static const char* const compIds[10] = { "postComp_depth", "postComp_time", "postComp_in",  "postComp_out",
                                             "postComp_low",   "postComp_mid",  "postComp_high", "postComp_mix",
                                             "postComp_xlo",   "postComp_xhi" };
    for (int i = 0; i < 10; ++i)
        addModTarget (modOverlay, postCompKnobs[(size_t) i].knob, compIds[i]);
    addModTarget (modOverlay, postEqOutKnob.knob, "postEq_out");
    static const char* const imageIds[3] = { "postImg_width", "postImg_bassmono", "postImg_space" };
    for (int i = 0; i < 3; ++i)
        addModTarget (modOverlay, postImageKnobs[(size_t) i].knob, imageIds[i]);
    static const char* const limitIds[4] = { "postLim_drive", "postLim_ceiling", "postLim_release", "postLim_link" };
    for (int i = 0; i < 4; ++i)
        addModTarget (modOverlay, postLimitKnobs[(size_t) i].knob, limitIds[i]);

    // Bands 1..8 are open to modulation: FREQ, GAIN and Q then stand for the
    // selected band's targets, on the areas addModTarget would give them.
    const int band = postEqDisplay.selectedNode;
    // The index is zero-based and negative without a selection. The targets depend on the selected
    // band, so this function has to run again when the selection changes.
    if (band >= 0 && band < fenkpost::kModulatedEqBands && postEqFreqKnob.knob.isVisible())
    {
        FenkKnob* knobs[3] = { &postEqFreqKnob.knob, &postEqGainKnob.knob, &postEqQKnob.knob };
        static const char* const suffixes[3] = { "_freq", "_gain", "_q" };
        // Band index 2 with k = 1 gives "postEq_b2_gain".
        for (int k = 0; k < 3; ++k)
            addModTarget (modOverlay, *knobs[k], "postEq_b" + juce::String (band) + suffixes[k]);
    }
}

float FenkEditorContent::eqBandModulationOffset (int band, int param) const
{
    // Param 0 is FREQ, 1 is GAIN and anything else Q: band 2 with param 1 gives 440 + 6 + 1 = 447.
    // The result is used as an index only after the check below.
    const int target = firstEqBandTarget + 3 * band + (param == 0 ? 0 : param == 1 ? 1 : 2);
    if (band < 0 || band >= fenkpost::kModulatedEqBands || target < 0 || target >= (int) processor.liveOffset.size())
        return 0.0f;
    // Relaxed order is enough, since this single value is read alone and guards no other data.
    const float v = processor.liveOffset[(size_t) target].load (std::memory_order_relaxed);
    // NaN or infinity becomes no offset, so it cannot spread into the caller's arithmetic.
    return std::isfinite (v) ? v : 0.0f;
}

//==============================================================================
// The 30 Hz tick

void FenkEditorContent::tickPostSection()
{
    // Flags and order changed elsewhere (undo, presets, the host).
    PostShownState now;
    for (int m = 0; m < 3; ++m)
    {
        now.bypass[(size_t) m] = processor.post.chain.isBypassed (m);
        now.pre[(size_t) m] = processor.post.chain.isPre (m);
    }
    now.bypass[3] = processor.post.isLimiterBypassed();
    now.order = processor.post.chain.getOrder();
    now.valid = true;
    // The first tick has no valid earlier snapshot and therefore counts as a change, which lays
    // the header out once.
    const bool changed = ! postShownState.valid || now.bypass != postShownState.bypass || now.pre != postShownState.pre
                         || now.order != postShownState.order;
    for (int m = 0; m < 3; ++m)
        if (now.pre[(size_t) m] != postView.postPreShown[(size_t) m])
        {
            // PRE is compared with what the buttons show rather than with the last snapshot,
            // because togglePostPre updates the buttons between ticks.
            postView.postPreShown[(size_t) m] = now.pre[(size_t) m];
            postPreButtons[(size_t) m].setToggleState (now.pre[(size_t) m], juce::dontSendNotification);
        }
    postShownState = now;
    if (changed)
    {
        layoutPostHeader();
        repaint (laidOut.postHeaderArea);
    }

    // The EQ display returns at once while inactive.
    postEqDisplay.tick();

    // The shown page's live parts.
    if (! isPostSectionOpen())
        return;
    switch (postView.postPage)
    {
        case 0:
            if (postCompMeters.processor != nullptr)
                postCompMeters.update();
            break;
        case 2:
            postImageDisplay.update();
            break;
        case 3:
        {
            int style = 0;
            // The raw value is in the parameter's own range, not 0..1. Rounding and clamping make
            // it a valid index for the three buttons; a missing parameter shows style 0.
            if (auto* raw = processor.parameters.getRawParameterValue ("postLim_style"))
                style = juce::jlimit (0, 2, juce::roundToInt (raw->load()));
            if (style != postView.postLimitStyleShown)
            {
                postView.postLimitStyleShown = style;
                for (int i = 0; i < 3; ++i)
                    postLimitStyleButtons[(size_t) i].setToggleState (i == style, juce::dontSendNotification);
            }
            const bool delta = processor.post.limiterDelta.load();
            if (postLimitDeltaButton.getToggleState() != delta)
                postLimitDeltaButton.setToggleState (delta, juce::dontSendNotification);
            postLimitDisplay.update (processor.post.isLimiterBypassed() || processor.post.isMasterBypassRequested());
            break;
        }
        default:
            break;
    }
}

//==============================================================================
// Header mouse: a click on a tab shows its page, a drag moves a movable stage
// to another slot, a double click or a right click on the dot bypasses it.

bool FenkEditorContent::postHeaderMouseDown (const juce::MouseEvent& e)
{
    if (laidOut.postHeaderArea.isEmpty())
        return false;
    const auto p = e.getPosition();
    for (int m = 0; m < postModuleCount; ++m)
    {
        if (! postView.postTabAreas[(size_t) m].contains (p))
            continue;
        if (e.mods.isPopupMenu())
        {
            // The dot's hit area grows by 3 pixels on each side. A right click elsewhere on the
            // tab is consumed without effect, so it neither selects the page nor starts a drag.
            if (postView.postTabDots[(size_t) m].expanded (3).contains (p))
                togglePostBypass (m);
            return true;
        }
        // Each plain press on a tab arms a drag, even on LIMIT, so its later drag and release
        // events are still claimed here.
        postView.postDragTab = m;
        postView.postDragActive = false;
        postView.postDropSlot = -1;
        postView.postPressX = e.position.x;
        selectPostPage (m);
        return true;
    }
    return false;
}

bool FenkEditorContent::postHeaderMouseDrag (const juce::MouseEvent& e)
{
    // LIMIT never moves: it always runs last.
    if (postView.postDragTab < 0 || postView.postDragTab > 2 || laidOut.postHeaderArea.isEmpty())
        return postView.postDragTab >= 0;
    // Movement under 5 pixels still counts as a click. Once the drag is active, returning to the
    // start does not cancel it.
    if (! postView.postDragActive && std::abs (e.position.x - postView.postPressX) < 5.0f)
        return true;
    postView.postDragActive = true;
    const float slotWidth = (float) (laidOut.postHeaderArea.getWidth() - 52) / 4.0f;
    const float rel = (e.position.x - (float) laidOut.postHeaderArea.getX()) / juce::jmax (1.0f, slotWidth);
    // With a header 452 pixels wide a slot is 100, so a pointer 250 from the left gives 2.5 and
    // slot 2. At 350 the result 3 is clamped to 2, since the fourth place belongs to LIMIT.
    const int slot = juce::jlimit (0, 2, (int) std::floor (rel));
    if (slot != postView.postDropSlot)
    {
        postView.postDropSlot = slot;
        repaint (laidOut.postHeaderArea);
    }
    return true;
}

bool FenkEditorContent::postHeaderMouseUp (const juce::MouseEvent&)
{
    if (postView.postDragTab < 0)
        return false;
    // Module and slot are copied before the drag state is cleared, so the layout and repaint in
    // commitPostReorder no longer see a drag in progress.
    const int module = postView.postDragTab, slot = postView.postDropSlot;
    const bool moved = postView.postDragActive;
    postView.postDragTab = -1;
    postView.postDragActive = false;
    postView.postDropSlot = -1;
    if (moved)
        commitPostReorder (module, slot);
    repaint (laidOut.postHeaderArea);
    return true;
}

bool FenkEditorContent::postHeaderDoubleClick (const juce::MouseEvent& e)
{
    // Right clicks are left to postHeaderMouseDown; handling them here too would toggle the bypass
    // once more.
    if (laidOut.postHeaderArea.isEmpty() || e.mods.isPopupMenu())
        return false;
    for (int m = 0; m < postModuleCount; ++m)
        if (postView.postTabAreas[(size_t) m].contains (e.getPosition()))
        {
            togglePostBypass (m);
            return true;
        }
    return false;
}
