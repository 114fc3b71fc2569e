// FenkEditorContent: the bypass toggles of the painted section dots, the
// FILTER tiles and the MOD tabs, and the header lock buttons. Each toggle is
// one named undo step: the step is named first, then the flag flips through
// the processor's setter (or the state property its follower reads), so undo
// and a state load bring it back the same way. Message thread only.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "state/FenkLockSections.h"
#include "state/FenkPatchOperations.h"

namespace
{
namespace sections = fenkeditorsections;

bool rootFlag (const FenkAudioProcessor& p, const juce::Identifier& key)
{
    const auto& state = p.parameters.state;
    return state.hasProperty (key) && (bool) state.getProperty (key);
}

// The undo names and the sections the dots repaint, by BypassDot.
struct DotInfo
{
    const char* undoName;
    int section;
};
constexpr DotInfo dotInfo[] = {
    { "Toggle AMP ENV bypass", sections::ampEnv },       { "Toggle FILTER bypass", sections::filter },
    { "Toggle FM bypass", sections::fm },                { "Toggle UNISON bypass", sections::ampEnv },
    { "Toggle EFFECTS bypass", sections::effects },      { "Toggle POST bypass", sections::post },
    { "Toggle MODULATION bypass", sections::modulation }, { "Toggle PLAY", sections::play },
};
} // namespace

bool FenkEditorContent::chromeHit (juce::Rectangle<int> area, juce::Point<int> p, int margin) noexcept
{
    // x - margin <= px < x + w + margin, likewise y; empty areas never hit.
    return area.getWidth() >= 1 && area.getHeight() >= 1 && area.expanded (margin).contains (p);
}

juce::Rectangle<int> FenkEditorContent::chromeSectionArea (int section) const
{
    if (section < 0 || section >= sections::count)
        return {};
    const auto& header = laidOut.sectionHeaderRects[(size_t) section];
    if (header.isEmpty())
        return {};
    const int body = sectionView.sectionCollapsed[(size_t) section] ? 0 : sections::bodyGap + sectionExpandedHeight (section)
                     + (section == sections::effects ? sections::fxRackStripHeight
                        : section == sections::post  ? sections::postHeaderStripHeight
                                                     : 0);
    return { 0, header.getY(), getWidth(), header.getHeight() + body };
}

//==============================================================================
// Section dots

juce::Rectangle<int> FenkEditorContent::bypassDotArea (int which) const
{
    switch (which)
    {
        case dotAmpEnv: return laidOut.bypassDots[sections::ampEnv];
        case dotFilter: return laidOut.bypassDots[sections::filter];
        case dotFm: return laidOut.bypassDots[sections::fm];
        case dotUnison: return laidOut.unisonBypassDot;
        case dotEffects: return laidOut.bypassDots[sections::effects];
        case dotPost: return laidOut.bypassDots[sections::post];
        case dotModulation: return laidOut.bypassDots[sections::modulation];
        case dotPlay: return laidOut.bypassDots[sections::play];
        default: return {};
    }
}

bool FenkEditorContent::hitsBypassDot (juce::Point<int> p) const
{
    for (int which = 0; which < numBypassDots; ++which)
        if (chromeHit (bypassDotArea (which), p, 3))
            return true;
    return false;
}

bool FenkEditorContent::toggleSectionBypassAt (juce::Point<int> p)
{
    for (int which = 0; which < numBypassDots; ++which)
        if (chromeHit (bypassDotArea (which), p, 3))
        {
            toggleSectionBypass (which);
            return true;
        }
    return false;
}

bool FenkEditorContent::isSectionBypassed (int which) const
{
    auto& p = processor;
    switch (which)
    {
        case dotAmpEnv: return p.sectionFlags.ampEnvBypassed.load();
        case dotFilter: return p.sectionFlags.filterBypassed.load();
        case dotFm: return p.sectionFlags.fmBypassed.load();
        case dotUnison: return p.sectionFlags.unisonBypassed.load();
        // Identifiers made once: the refresh tick asks on every tick.
        case dotEffects: { static const juce::Identifier key ("fxMasterBypass"); return rootFlag (p, key); }
        case dotPost: { static const juce::Identifier key ("postMasterBypass"); return rootFlag (p, key); }
        case dotModulation: { static const juce::Identifier key ("modMasterBypass"); return rootFlag (p, key); }
        case dotPlay: return ! p.isPlayOn();
        default: return false;
    }
}

void FenkEditorContent::toggleSectionBypass (int which)
{
    if (which < 0 || which >= numBypassDots)
        return;
    const bool bypassed = ! isSectionBypassed (which);
    const auto& info = dotInfo[which];
    if (which == dotPlay)
    {
        // A parameter: one gesture, flushed into the step (the tree copies
        // parameter values on its own timer otherwise).
        setSwitchParam ("play_on", bypassed ? 0 : 1, info.undoName);
        processor.undoManager.beginNewTransaction();
    }
    else
    {
        auto* undo = &processor.undoManager;
        processor.beginUndoStep (undo, info.undoName);
        switch (which)
        {
            case dotAmpEnv: processor.setAmpEnvBypass (bypassed, undo); break;
            case dotFilter: processor.setFilterBypass (bypassed, undo); break;
            case dotFm: processor.setFmBypass (bypassed, undo); break;
            case dotUnison: processor.setUnisonBypassed (bypassed, undo); break;
            // The master switches: the rack, the POST section and the engine
            // flag follow their state property (also on undo and load).
            case dotEffects: processor.parameters.state.setProperty ("fxMasterBypass", bypassed, undo); break;
            case dotPost: processor.parameters.state.setProperty ("postMasterBypass", bypassed, undo); break;
            case dotModulation: processor.parameters.state.setProperty ("modMasterBypass", bypassed, undo); break;
            default: break;
        }
        processor.endUndoStep (undo);
    }
    chromeMirror.sectionBypass[(size_t) which] = isSectionBypassed (which);
    repaint (chromeSectionArea (info.section));
    if (which == dotPost && ! laidOut.postHeaderArea.isEmpty())
        repaint (laidOut.postHeaderArea.expanded (48).getIntersection (getLocalBounds()));
}

//==============================================================================
// FILTER tiles and MOD tabs

void FenkEditorContent::toggleFilterBypass (int filter)
{
    if (filter < 0 || filter > 1 || (filter == 1 && ! processor.isFilter2Active()))
        return;
    auto* undo = &processor.undoManager;
    processor.beginUndoStep (undo, "Toggle FILTER " + juce::String (filter + 1) + " bypass");
    if (filter == 0)
        processor.setFilter1Bypass (! processor.sectionFlags.filter1Bypassed.load(), undo);
    else
        processor.setFilter2Bypass (! processor.sectionFlags.filter2Bypassed.load(), undo);
    processor.endUndoStep (undo);
    chromeMirror.filter1Bypass = processor.sectionFlags.filter1Bypassed.load();
    chromeMirror.filter2Bypass = processor.sectionFlags.filter2Bypassed.load();
    repaint (chromeSectionArea (sections::filter));
}

void FenkEditorContent::toggleModSlotBypass (int slot)
{
    if (slot < 0 || slot > 11 || ! processor.isModSlotActive (slot))
        return;
    auto* undo = &processor.undoManager;
    const bool bypassed = ! processor.modEngine.bypassed[(size_t) slot];
    processor.beginUndoStep (undo, "Toggle MOD " + juce::String (slot + 1) + " bypass");
    processor.setModSlotBypassed (slot, bypassed, undo);
    processor.endUndoStep (undo);
    chromeMirror.slotBypass[(size_t) slot] = bypassed;
    repaint (chromeSectionArea (sections::modulation));
}

//==============================================================================
// Lock buttons

void FenkEditorContent::toggleLockButton (int section)
{
    const int lockBit = editorSectionLockSection (section);
    if (lockBit < 0 || section < 0 || section >= sections::count)
        return;
    // The lock mask is a preference of the session, not of the sound: no undo.
    const int mask = (int) processor.presetEdit.presetLockMask.load() ^ (1 << lockBit);
    fenkpatch::setLockMask (processor, mask);
    if (presetBrowser != nullptr)
        presetBrowser->setLockToggles (mask);
    repaint (laidOut.headerHotspots[(size_t) section].expanded (4).getIntersection (getLocalBounds()));
}
