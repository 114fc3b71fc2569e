// FenkEditorContent: the 30 Hz refresh's steps for the painted chrome. The
// content polls instead of listening: each step compares what the processor
// or the state tree holds now with the mirror of what the content last
// showed, and only a difference relayouts, retexts or repaints. A tick with
// nothing changed does nothing but the compares. Message thread only.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkModTargetQueries.h"
#include "state/FenkStateKeys.h"

namespace
{
namespace sections = fenkeditorsections;

constexpr juce::uint32 hoverDwellMs = 400;
constexpr int resoTypeItemId = 10;   // type 9 (RESO) is item id 10 of the type box
} // namespace

juce::String FenkEditorContent::filterTypeHelpWithNote (const juce::String& base, int dormantRoutes)
{
    if (dormantRoutes < 1)
        return base;
    return base + "  " + juce::String (dormantRoutes)
           + (dormantRoutes == 1 ? " MOD ON RESO KNOBS (DORMANT)." : " MODS ON RESO KNOBS (DORMANT).");
}

void FenkEditorContent::refreshFilterTypeLabels()
{
    for (int f = 0; f < 2; ++f)
    {
        auto& panel = filterPanels[(size_t) f];
        const int type = filterTypeIndex (f);
        // Routes on the RESO-only knobs sleep while another type plays.
        const int dormant = (f == 1 && ! processor.isFilter2Active()) || type == 9
                                ? 0
                                : countRoutesDisabledByChoice (processor, filterParamId (f == 1, "filttype"), 9);
        const auto signature = juce::String (type) + "," + juce::String (dormant);
        auto& m = chromeMirror;
        if (signature == m.filterLabelSignature[(size_t) f])
            continue;
        m.filterLabelSignature[(size_t) f] = signature;
        panel.typeBox.changeItemText (resoTypeItemId, dormant > 0 ? "RESO  *" : "RESO");
        panel.typeBox.setSelectedId (panel.typeBox.getSelectedId(), juce::dontSendNotification);   // shows the new text
        const juce::String caption = dormant > 0 ? "TYPE *" : "TYPE";
        if (panel.typeLabel.getText() != caption)
            panel.typeLabel.setText (caption, juce::dontSendNotification);
        if (! m.filterTypeHelpTaken[(size_t) f])
        {
            const auto found = hoverHelp.helpTexts.find (&panel.typeBox);
            m.filterTypeHelpBase[(size_t) f] = found != hoverHelp.helpTexts.end() ? found->second : juce::String();
            m.filterTypeHelpTaken[(size_t) f] = true;
        }
        setControlHelp (panel.typeBox, filterTypeHelpWithNote (m.filterTypeHelpBase[(size_t) f], dormant));
    }
}

void FenkEditorContent::tickChrome (juce::uint32 now)
{
    auto& m = chromeMirror;
    auto& p = processor;

    // Hover previews: a tab or tile under the pointer for 400 ms.
    if (modView.hoveredModTab >= 0 && now - modView.modTabHoverSince >= hoverDwellMs)
    {
        const int tab = std::exchange (modView.hoveredModTab, -1);
        previewModSlot (tab);
    }
    if (filterView.hoveredFilterTile >= 0 && now - filterView.filterTileHoverSince >= hoverDwellMs)
    {
        const int tile = std::exchange (filterView.hoveredFilterTile, -1);
        previewFilter (tile);
    }

    // UNDO and REDO stay enabled: a knob's change reaches the history only
    // when the parameter tree's timer copies it (up to 500 ms later), and
    // undoOrRedo flushes it first, so a button that followed canUndo would
    // refuse a change that is about to be undoable.

    // Collapsed flags of the state tree (undo, a load): one relayout.
    bool collapsedChanged = false;
    const auto& state = p.parameters.state;
    for (int i = 0; stateGate.isOpen() && i < sections::count; ++i)
    {
        const bool collapsed = (bool) state.getProperty (sectionStateId (i), sectionCollapsedByDefault (i));
        if (collapsed != sectionView.sectionCollapsed[(size_t) i])
        {
            sectionView.sectionCollapsed[(size_t) i] = collapsed;
            collapsedChanged = true;
        }
    }
    if (collapsedChanged)
    {
        applySectionVisibility();
        relayoutAfterHeightChange();
    }

    // ENGINE mode (a parameter change, undo, a load, its modulation).
    if (const int mode = p.currentEngineMode(); mode != engineView.shownEngineMode)
        applyEngineModeVisibility (mode);

    // MOD slots: a focused slot deactivated elsewhere moves to the nearest
    // active one (lower first), else slot 0.
    bool slotsChanged = ! m.valid;
    for (int s = 0; s < 12; ++s)
    {
        const bool active = p.isModSlotActive (s);
        slotsChanged = slotsChanged || active != m.slotActive[(size_t) s];
        m.slotActive[(size_t) s] = active;
    }
    if (slotsChanged && m.valid)
    {
        if (modView.temporaryModSlot >= 0 && ! p.isModSlotActive (modView.temporaryModSlot))
            previewModSlot (-1);
        if (! p.isModSlotActive (modView.focusedModSlot))
        {
            const int next = nearestActiveModSlot (modView.focusedModSlot);
            focusModSlot (p.isModSlotActive (next) ? next : 0);
        }
        else if (! sectionView.sectionCollapsed[sections::modulation])
            relayoutModDrawerIfNeeded();
        repaint (chromeSectionArea (sections::modulation));
    }

    // FILTER 2: on, the two filter bypasses and the route.
    const bool f2 = p.isFilter2Active();
    const bool f1Bypass = p.sectionFlags.filter1Bypassed.load();
    const bool f2Bypass = p.sectionFlags.filter2Bypassed.load();
    const auto* routeValue = p.paramCache.get (FenkParamCache::filt2route);
    const int route = routeValue != nullptr && routeValue->load() > 0.5f ? 1 : 0;
    if (m.valid && (f2 != m.filter2Active || f1Bypass != m.filter1Bypass || f2Bypass != m.filter2Bypass || route != m.filterRoute))
        refreshFilterSection();
    m.filter2Active = f2;
    m.filter1Bypass = f1Bypass;
    m.filter2Bypass = f2Bypass;
    m.filterRoute = route;

    // Bypass flags: the sections whose dots or tabs show them.
    bool bodiesChanged = false;
    for (int s = 0; s < 12; ++s)
    {
        const bool bypassed = p.modEngine.bypassed[(size_t) s];
        bodiesChanged = bodiesChanged || bypassed != m.slotBypass[(size_t) s];
        m.slotBypass[(size_t) s] = bypassed;
    }
    bool fmChanged = false;
    for (int which = 0; which < numBypassDots; ++which)
    {
        const bool bypassed = isSectionBypassed (which);
        if (bypassed == m.sectionBypass[(size_t) which])
            continue;
        m.sectionBypass[(size_t) which] = bypassed;
        if (! m.valid)
            continue;
        switch (which)
        {
            case dotEffects: repaint (chromeSectionArea (sections::effects)); break;
            case dotPost: repaint (chromeSectionArea (sections::post)); break;
            case dotPlay: repaint (chromeSectionArea (sections::play)); break;
            case dotFm: fmChanged = true; bodiesChanged = true; break;
            default: bodiesChanged = true; break;
        }
    }
    if (bodiesChanged && m.valid)
    {
        for (int section : { (int) sections::ampEnv, (int) sections::filter, (int) sections::modulation })
            repaint (chromeSectionArea (section));
        if (fmChanged)
            repaint (chromeSectionArea (sections::fm));
    }

    // Filter type captions and dormant-route marks (their signature gates
    // every retext): types and routes are parameters and tree.
    if (stateGate.isOpen())
        refreshFilterTypeLabels();
    m.valid = true;
}
