// FenkEditorContent: the hover-help texts of the areas the content paints
// itself (MOD tabs, FILTER tiles, bypass dots, the rack and POST names, the
// PLAY slot bank, the lock toggles, the section headers and the displays).
// The areas come from the layout's rectangles; one the content does not lay
// out (the CONTROLS descriptor readout) stays empty and never hits. Message
// thread only.

#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkLockSections.h"
#include "state/FenkSectionFlags.h"
#include "ui/editor/FenkHelpAreas.h"
#include "ui/modulation/FenkModTargetMenu.h"

namespace sections = fenkeditorsections;

fenkhelpareas::PaintedAreas FenkEditorContent::paintedHelpAreas()
{
    fenkhelpareas::PaintedAreas a;
    // The header tiles as laid out (empty while not shown).
    a.modTabs = headerTiles.modTabBounds;
    a.addModTab = headerTiles.modAddTabBounds;
    a.filter2OnLine = headerTiles.f2OnTargetBounds;
    a.filterTiles = headerTiles.filterTileBounds;
    a.addFilter2 = headerTiles.filterAddTileBounds;
    a.filterRoute = headerTiles.filterRouteLabelBounds;
    // The lock buttons by lock section (WAVETABLE has none).
    for (int section = 0; section < sections::count; ++section)
    {
        const int lock = editorSectionLockSection (section);
        if (lock >= 0 && lock < (int) a.lockToggles.size())
            a.lockToggles[(size_t) lock] = laidOut.headerHotspots[(size_t) section];
    }
    a.modBypassDot = laidOut.bypassDots[sections::modulation];
    a.ampBypassDot = laidOut.bypassDots[sections::ampEnv];
    a.filterBypassDot = laidOut.bypassDots[sections::filter];
    a.unisonBypassDot = laidOut.unisonBypassDot;
    a.effectsBypassDot = laidOut.bypassDots[sections::effects];
    a.postBypassDot = laidOut.bypassDots[sections::post];
    a.fmBypassDot = laidOut.bypassDots[sections::fm];
    a.playOnDot = laidOut.bypassDots[sections::play];
    const bool fxOpen = ! sectionView.sectionCollapsed[sections::effects];
    for (size_t i = 0; i < 7; ++i)
    {
        a.rackNames[i] = fxOpen ? fxView.fxTabRects[i] : juce::Rectangle<int>();
        a.rackDots[i] = fxOpen ? fxView.fxLedRects[i] : juce::Rectangle<int>();
    }
    const bool postOpen = ! sectionView.sectionCollapsed[sections::post];
    for (size_t i = 0; i < 3; ++i)
    {
        a.postNames[i] = postOpen ? postView.postTabAreas[i] : juce::Rectangle<int>();
        a.postDots[i] = postOpen ? postView.postTabDots[i] : juce::Rectangle<int>();
    }
    if (postOpen)
        a.postLimit = postView.postTabAreas[3].getUnion (postView.postTabDots[3]);
    for (size_t s = 0; s < 12; ++s)
        a.playSlots[s] = laidOut.playSlotTiles[s];
    a.showAllRings = showAllButton.getToggleState();
    a.routeMarker = [this] (int section, int slot) -> juce::Rectangle<int> {
        if (section < 0 || section >= sections::count || ! sectionView.sectionCollapsed[(size_t) section]
            || (modMarks.modMarkSlotMasks[(size_t) section] & (1u << slot)) == 0)
            return {};
        return modMarkRect (section, slot).getSmallestIntegerContainer();
    };
    for (size_t s = 0; s < (size_t) sections::count; ++s)
        a.sectionHeaders[s] = laidOut.sectionHeaderRects[s];
    a.wavetableOpen = ! sectionView.sectionCollapsed[sections::wavetable];
    a.controlsOpen = ! sectionView.sectionCollapsed[sections::controls];
    a.enginesOpen = ! sectionView.sectionCollapsed[sections::engines];
    a.wavetableDisplay = laidOut.wavetableDisplayArea;
    // MASTER / STRIP: laid out only while a table with axes shows them.
    a.masterView = waveDisplay.masterLabelBounds;
    a.stripView = waveDisplay.stripLabelBounds;
    a.enginePictures = laidOut.engineAreas;
    return a;
}

juce::String FenkEditorContent::contentAreaHelpAt (juce::Point<int> p)
{
    fenkhelpareas::Names names;
    names.playSlotText = [this] (int slot) {
        auto* mode = processor.parameters.getRawParameterValue ("play_triggeroctave");
        const int m = mode != nullptr ? (int) mode->load() : -1;
        return fenkhelpareas::playSlotText (playSlotLabel (slot, m), processor.playSlotBank.slot (slot).name);
    };
    names.lockName = [] (int section) { return fenklock::sectionName (section); };
    names.slotDisplayName = [this] (int slot) { return modSlotDisplayName (&processor, slot); };
    names.sectionTitle = [] (int section) { return sectionTitle (section); };
    return fenkhelpareas::helpAt (paintedHelpAreas(), names, p);
}
