// FenkEditorContent: the FILTER tiles of the FILTER header and their dot
// menu. A tile shows its filter in the section (a click selects, a 400 ms
// hover previews), "+" adds FILTER 2, ctrl + click on its tile removes it,
// the SERIAL / PARALLEL label switches the routing; shift + right click on
// a tile opens COPY / PASTE and, for FILTER 2, ASSIGN TO for its on switch.
// Every edit is one named undo step. Message thread only; menu results and
// the posted ASSIGN TO hold a SafePointer and do nothing once it is gone.
#include "ui/editor/FenkEditorContent.h"

#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkAsyncMenu.h"

namespace
{
namespace sections = fenkeditorsections;

constexpr int filter2OnTarget = 512;   // "f2_on"
constexpr int copyItem = 1, pasteItem = 2, assignItem = 3;
} // namespace

//==============================================================================
// Which filter shows

int FenkEditorContent::visibleFilter() const { return shownFilter(); }

void FenkEditorContent::selectFilter (int filter)
{
    if (filter != 0 && ! (filter == 1 && processor.isFilter2Active()))
        return;
    filterView.selectedFilter = filter;
    filterView.previewedFilter = -1;
    filterView.hoveredFilterTile = -1;
    refreshFilterSection();
}

void FenkEditorContent::previewFilter (int filter)
{
    if (filter < 0 || filter > 1 || (filter == 1 && ! processor.isFilter2Active()))
        return;
    const int next = filter == filterView.selectedFilter ? -1 : filter;
    if (next == filterView.previewedFilter)
        return;
    filterView.previewedFilter = next;
    refreshFilterControlsVisibility();
    registerModTargets();
    modOverlay.repaint();
    const auto& header = laidOut.sectionHeaderRects[sections::filter];
    if (! header.isEmpty())
        repaint (0, header.getY(), getWidth(), 322 - (sectionView.bodyRowShown ? 0 : 99) - (sectionView.resonatorRowShown ? 0 : 99));
}

//==============================================================================
// FILTER 2 as a section

void FenkEditorContent::addFilter2()
{
    if (processor.isFilter2Active())
        return;
    auto* undo = &processor.undoManager;
    processor.beginUndoStep (undo, "Add FILTER 2");
    processor.addFilter2();   // defaults, bypass off, on
    processor.flushParamsToState();   // the defaults' gestures into this step
    processor.endUndoStep (undo);
    filterView.selectedFilter = 1;
    filterView.previewedFilter = -1;
    filterView.hoveredFilterTile = -1;
    filterView.filter2AddedAt = juce::Time::getMillisecondCounter();
    refreshFilterSection();
}

void FenkEditorContent::removeFilter2()
{
    if (! processor.isFilter2Active())
        return;
    auto* undo = &processor.undoManager;
    processor.beginUndoStep (undo, "Remove FILTER 2");
    processor.removeFilter2 (undo);   // defaults, its routes and pad edges cleared, off
    processor.flushParamsToState();
    processor.endUndoStep (undo);
    filterView.selectedFilter = 0;
    filterView.previewedFilter = -1;
    filterView.hoveredFilterTile = -1;
    drawerModOverlay.repaint();
    refreshFilterSection();
}

void FenkEditorContent::toggleFilterRoute()
{
    if (! processor.isFilter2Active())
        return;
    if (auto* route = processor.parameters.getRawParameterValue ("filt2route"))
    {
        setSwitchParam ("filt2route", route->load() > 0.5f ? 0 : 1, "Toggle FILTER route");
        processor.undoManager.beginNewTransaction();
    }
    refreshFilterSection();
}

//==============================================================================
// The dot menu

juce::PopupMenu FenkEditorContent::buildFilterDotMenu (int filter) const
{
    juce::PopupMenu menu;
    const int f = juce::jlimit (0, 1, filter);
    const bool filter2 = processor.isFilter2Active();
    menu.addItem (copyItem, "COPY FILTER " + juce::String (f + 1));
    const bool canPaste = (filterView.filterClipboard == 0 || filterView.filterClipboard == 1) && filterView.filterClipboard != f && filter2;
    menu.addItem (pasteItem,
                  filterView.filterClipboard < 0 ? juce::String ("PASTE")
                                      : "PASTE (FROM FILTER " + juce::String (filterView.filterClipboard + 1) + ")",
                  canPaste);
    if (f == 1 && filter2)
    {
        menu.addSeparator();
        menu.addItem (assignItem, "ASSIGN TO");
    }
    return menu;
}

void FenkEditorContent::showFilterDotMenu (int filter)
{
    if (filter < 0 || filter > 1)
        return;
    auto menu = buildFilterDotMenu (filter);
    juce::Component::SafePointer<FenkEditorContent> self (this);
    fenkShowMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                       [self, filter] (int id) {
                           if (self != nullptr)
                               self->handleFilterDotChoice (filter, id);
                       });
}

void FenkEditorContent::handleFilterDotChoice (int filter, int id)
{
    if (filter < 0 || filter > 1)
        return;
    if (id == copyItem)
    {
        filterView.filterClipboard = filter;   // no undo step: nothing in the sound changed
        return;
    }
    if (id == pasteItem)
    {
        const int from = filterView.filterClipboard;
        if ((from != 0 && from != 1) || from == filter || ! processor.isFilter2Active())
            return;
        auto* undo = &processor.undoManager;
        processor.beginUndoStep (undo, "Paste FILTER " + juce::String (filter + 1));
        processor.copyFilterSettings (from, filter);
        processor.flushParamsToState();   // the copied values into this step
        processor.endUndoStep (undo);
        refreshAfterStateChange();
        return;
    }
    if (id == assignItem && filter == 1 && processor.isFilter2Active())
    {
        // Posted, so the dot menu has closed before ASSIGN TO opens.
        juce::Component::SafePointer<FenkEditorContent> self (this);
        juce::MessageManager::callAsync ([self] {
            if (self != nullptr)
                self->modOverlay.showAssignToMenu (filter2OnTarget);
        });
    }
}
