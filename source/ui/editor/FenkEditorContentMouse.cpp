// FenkEditorContent: the content's own mouse overrides. Much of the chrome
// (section headers, bypass dots, MOD tabs, FILTER tiles, the FX and POST
// module headers, the PLAY slot strip, lock buttons, the scroll bar) is
// painted, not made of child components; these turn presses, drags and
// double clicks on it into edits. First match wins, in the order below.
// Gestures: a plain click selects or focuses, a right click toggles a bypass,
// shift + right click opens the context or ASSIGN TO menu, ctrl + click
// removes, a double click toggles a bypass. Message thread only.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetTable.h"

namespace
{
namespace sections = fenkeditorsections;

bool isRight (const juce::MouseEvent& e) { return e.mods.isPopupMenu(); }

juce::String renderScaleName (float s) { return s <= 0.26f ? "1/4" : (s <= 0.51f ? "1/2" : "FULL"); }
} // namespace

//==============================================================================
// The overrides

void FenkEditorContent::mouseDown (const juce::MouseEvent& e)
{
    scrolling.draggingScrollBar = false;
    if (e.eventComponent != this)
        return;
    if (isOnScrollBar (e.position))
    {
        scrolling.draggingScrollBar = true;
        dragScrollThumb (e.position.y);
        return;
    }
    if (wavetableLabelMouseDown (e))   // MASTER / STRIP
        return;
    if (playSlotTileClicked (e))   // PLAY slot strip (also its right-click menu)
        return;
    if (modTabMouseDown (e))   // MOD tabs and "+"
        return;
    if (filterTileMouseDown (e))   // FILTER tiles, "+" and the route label
        return;
    if (fxRackMouseDown (e))   // EFFECTS rack tabs
        return;
    if (postHeaderMouseDown (e))   // POST tabs
        return;
    headerMouseDown (e);   // PLAY dot menu, locks, headers, bypass dots
}

void FenkEditorContent::mouseDrag (const juce::MouseEvent& e)
{
    if (scrolling.draggingScrollBar && e.eventComponent == this)
        dragScrollThumb (e.position.y);
    else if (e.eventComponent == this && modSourceDrag.pressedSlot() >= 0)
        modSourceDrag.move (e.getScreenPosition());   // a MOD tab dragged onto a control
    else if (e.eventComponent == this && ! postHeaderMouseDrag (e))   // POST tab reorder
        fxRackMouseDrag (e);   // EFFECTS rack reorder
}

void FenkEditorContent::mouseUp (const juce::MouseEvent& e)
{
    scrolling.draggingScrollBar = false;
    if (e.eventComponent == this)
        modSourceDrag.release (e.getScreenPosition());
    fxRackMouseUp (e);   // EFFECTS rack reorder
    postHeaderMouseUp (e);   // POST tab reorder
}

void FenkEditorContent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        return;
    if (e.mods.isLeftButtonDown() && playSlotTileDoubleClicked (e))   // PLAY slot strip
        return;
    chromeDoubleClick (e);
}

//==============================================================================
// Steps of mouseDown

bool FenkEditorContent::wavetableLabelMouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const bool master = chromeHit (waveDisplay.masterLabelBounds, p, 0);
    if (! master && ! chromeHit (waveDisplay.stripLabelBounds, p, 0))
        return false;
    waveDisplay.stripView = ! master;
    if (! laidOut.wavetableDisplayArea.isEmpty())
        repaint (laidOut.wavetableDisplayArea.getUnion (waveDisplay.masterLabelBounds).getUnion (waveDisplay.stripLabelBounds));
    return true;
}

bool FenkEditorContent::modTabMouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    for (int slot = 0; slot < 12; ++slot)
    {
        if (! chromeHit (headerTiles.modTabBounds[(size_t) slot], p, 3))
            continue;
        if (isRight (e) && e.mods.isShiftDown())
            showModDotMenu (slot);   // COPY MOD n / PASTE (FROM MOD m)
        else if (isRight (e))
            toggleModSlotBypass (slot);
        else if (e.mods.isCommandDown())
            removeModSlot (slot);   // refused for the last active slot
        else
        {
            previewModSlot (-1);
            modView.hoveredModTab = -1;
            focusModSlot (slot);   // relays out to the slot's drawer height
            repaint (chromeSectionArea (sections::modulation));
            // A press that moves on drags the slot onto a control.
            if (e.mods.isLeftButtonDown() && processor.isModSlotActive (slot))
                modSourceDrag.press (slot, e.getScreenPosition(), *this);
        }
        return true;
    }
    if (chromeHit (headerTiles.modAddTabBounds, e.getPosition(), 3))
    {
        addModSlot (0);   // an LFO in the first free slot
        return true;
    }
    return false;
}

bool FenkEditorContent::filterTileMouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const bool filter2 = processor.isFilter2Active();
    for (int tile = 0; tile < 2; ++tile)
    {
        if (! chromeHit (headerTiles.filterTileBounds[(size_t) tile], p, 3))
            continue;
        if (isRight (e) && e.mods.isShiftDown())
            showFilterDotMenu (tile);
        else if (isRight (e))
            toggleFilterBypass (tile);
        else if (e.mods.isCommandDown())
        {
            if (tile == 1 && filter2)
                removeFilter2();
        }
        else
            selectFilter (tile);   // tile 2 only while FILTER 2 is on
        return true;
    }
    if (chromeHit (headerTiles.filterAddTileBounds, p, 3))
    {
        if (! isRight (e) && ! filter2)
            addFilter2();
        return true;
    }
    if (chromeHit (headerTiles.filterRouteLabelBounds, p, 3))
    {
        if (! isRight (e) && filter2)
            toggleFilterRoute();
        return true;
    }
    return false;
}

bool FenkEditorContent::headerMouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (isRight (e) && e.mods.isShiftDown() && chromeHit (laidOut.bypassDots[sections::play], p, 3))
    {
        if (const int target = modTargetIndexOf ("play_mute"); target >= 0)
            modOverlay.showAssignToMenu (target);
        return true;
    }
    if (! hitsBypassDot (p))
    {
        for (int section = 0; section < sections::count; ++section)
            if (chromeHit (laidOut.headerHotspots[(size_t) section], p, 3))
            {
                toggleLockButton (section);
                return true;
            }
        if (! e.mods.isLeftButtonDown())
            return false;
        const int section = sectionHeaderAt (p);
        if (section < 0)
            return false;
        toggleSection (section);
        return true;
    }
    // The second press of a double click does not toggle again.
    if (isRight (e) || e.getNumberOfClicks() <= 1)
        toggleSectionBypassAt (p);
    return true;
}

//==============================================================================
// Double clicks

bool FenkEditorContent::chromeDoubleClick (const juce::MouseEvent& e)
{
    if (isRight (e))
        return false;
    const auto p = e.getPosition();
    if (hitsBypassDot (p))
        return true;   // the first press already toggled
    for (int slot = 0; slot < 12; ++slot)
        if (chromeHit (headerTiles.modTabBounds[(size_t) slot], p, 3))
        {
            toggleModSlotBypass (slot);
            return true;
        }
    for (int tile = 0; tile < 2; ++tile)
        if (chromeHit (headerTiles.filterTileBounds[(size_t) tile], p, 3))
        {
            // The press that added FILTER 2 may be the first of this double
            // click: its second press must not bypass the new filter.
            const bool justAdded = tile == 1 && juce::Time::getMillisecondCounter() - filterView.filter2AddedAt < 600u;
            if (! justAdded)
                toggleFilterBypass (tile);
            return true;
        }
    if (fxRackDoubleClick (e))   // EFFECTS: a double click on a tab toggles its bypass
        return true;
    return postHeaderDoubleClick (e);   // POST: likewise for the stage tabs
}

//==============================================================================
// Hover trackers

void FenkEditorContent::updateTileHover (juce::Point<int> p)
{
    const auto now = juce::Time::getMillisecondCounter();
    int tab = -1;
    for (int slot = 0; slot < 12 && tab < 0; ++slot)
        if (chromeHit (headerTiles.modTabBounds[(size_t) slot], p, 3))
            tab = slot;
    if (tab != modView.hoveredModTab)
    {
        modView.hoveredModTab = tab;
        modView.modTabHoverSince = now;
    }
    int tile = -1;
    for (int t = 0; t < 2 && tile < 0; ++t)
        if (chromeHit (headerTiles.filterTileBounds[(size_t) t], p, 3))
            tile = t;
    if (tile != filterView.hoveredFilterTile)
    {
        filterView.hoveredFilterTile = tile;
        filterView.filterTileHoverSince = now;
    }
}

void FenkEditorContent::previewModSlot (int tab)
{
    const int next = (tab < 0 || tab > 11 || tab == modView.focusedModSlot || ! processor.isModSlotActive (tab)) ? -1 : tab;
    if (next == modView.temporaryModSlot)
        return;
    modView.temporaryModSlot = next;
    const int shown = displayedModSlot();
    for (auto* overlay : { &modOverlay, &drawerModOverlay, &popupModOverlay })
        overlay->setSlot (shown, modSlotColours[(size_t) shown]);
    modDisplay.setSlot (shown);
    modDisplay.setColour (modSlotColours[(size_t) shown]);
    modDisplay.setSourceType (processor.getModSlotSource (shown));
    inputBMeter.setSlot (shown);
    inputBMeter.setColour (modSlotColours[(size_t) shown]);
    if (! sectionView.sectionCollapsed[sections::modulation])
        relayoutModDrawerIfNeeded();
    const auto& header = laidOut.sectionHeaderRects[sections::modulation];
    if (! header.isEmpty())
        repaint (0, header.getY(), getWidth(), modDrawerHeight() + 30);
}

//==============================================================================
// WAVETABLE render scale

void FenkEditorContent::cycleDisplayRenderScale()
{
    // 1/4, 1/2, FULL, 1/2, 1/4, ...: the step turns at either end, so the
    // first click at FULL (step +1) keeps FULL and turns it.
    const int position = (waveDisplay.displayRenderScale <= 0.26f ? 0 : (waveDisplay.displayRenderScale <= 0.51f ? 1 : 2)) + waveDisplay.renderScaleStep;
    if (position <= 0)
    {
        waveDisplay.displayRenderScale = 0.25f;
        waveDisplay.renderScaleStep = 1;
    }
    else if (position == 1)
        waveDisplay.displayRenderScale = 0.5f;
    else
    {
        waveDisplay.displayRenderScale = 1.0f;
        waveDisplay.renderScaleStep = -1;
    }
    renderScaleButton.setButtonText (renderScaleName (waveDisplay.displayRenderScale));
    // A look of the editor, not of the sound: no undo step.
    processor.parameters.state.setProperty ("displayRenderScale", (double) waveDisplay.displayRenderScale, nullptr);
    processor.userSettings.setValue ("displayRenderScale", (double) waveDisplay.displayRenderScale);
    if (! laidOut.wavetableDisplayArea.isEmpty())
        repaint (laidOut.wavetableDisplayArea);
}
