// The browser content's rows: filter runs, orders, reselection by file, the
// count label, loading and playing the selected preset, and the table model.
#include "ui/browser/FenkPresetBrowserContent.h"

#include "library/FenkChildFile.h"
#include "library/FenkPresetDescriptor.h"
#include "library/FenkPreviewPattern.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/foundation/FenkLookAndFeel.h"
#include "ui/foundation/FenkPalette.h"

#include <limits>

namespace
{
// Rejects -1, the value that stands for no selection, as well as an index left over from a longer
// list. With 3 rows, 0 to 2 pass and 3 fails.
template <typename Entry>
bool validRow (const std::vector<Entry>& rows, int row) noexcept
{
    return row >= 0 && row < (int) rows.size();
}

// Returns the index of the first entry whose file matches, or -1 when the path is empty or its
// preset has been filtered out of the rows.
template <typename Entry>
int rowWithPath (const std::vector<Entry>& rows, const juce::String& path)
{
    if (path.isEmpty())
        return -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (fenkfiles::samePath (rows[i].file.getFullPathName(), path))
            return (int) i;
    return -1;
}

} // namespace

std::vector<FenkPreviewSequencer::Note> fenkPreviewSequencerNotes (const FenkPreviewPattern& pattern)
{
    std::vector<FenkPreviewSequencer::Note> notes;
    notes.reserve (pattern.notes.size());
    for (const auto& n : pattern.notes)
        notes.push_back ({ (int) n.note, (int) n.startTick, (int) n.lengthTicks, (int) n.velocity });
    return notes;
}

// Reads the marks anew on each call. Code that walks many rows should take one result and hand it
// on, as rebuildPresetRows does, instead of calling the single-file helpers below for each entry.
fenkbrowser::Marks FenkPresetBrowserContent::readMarks() const
{
    return fenkbrowser::Marks::read (settings(), presetsRoot);
}

bool FenkPresetBrowserContent::matchesSearch (const FenkPresetMeta& meta) const
{
    return fenkbrowser::matchesSearch (meta, searchText);
}

bool FenkPresetBrowserContent::presetMatchesFacetValue (const PresetEntry& entry, const juce::String& group,
                                                        const juce::String& value) const
{
    return fenkbrowser::presetMatchesFacetValue (entry, group, value, readMarks());
}

bool FenkPresetBrowserContent::presetPassesFacets (const PresetEntry& entry, const juce::String& skippedGroup) const
{
    return fenkbrowser::presetPassesFacets (entry, facetSelection, skippedGroup, readMarks());
}

bool FenkPresetBrowserContent::sectionPassesFacets (const fenksections::SectionPresetEntry& entry,
                                                    const juce::String& skippedGroup) const
{
    return fenkbrowser::sectionPassesFacets (entry, facetSelection, skippedGroup, readMarks());
}

bool FenkPresetBrowserContent::isPresetFavorite (const juce::File& file) const
{
    return readMarks().isFavorite (file);
}

int FenkPresetBrowserContent::recentIndexOfEntry (const juce::File& file) const
{
    return readMarks().recentIndex (file);
}

//==============================================================================
void FenkPresetBrowserContent::rebuildPresetRows()
{
    // The selection is remembered as a path because a row index loses its meaning once the rows
    // are filtered and sorted again. Without a valid selection the preset currently loaded is
    // looked for instead.
    const auto keep = validRow (presetRows, selectedPresetRow)
                          ? presetRows[(size_t) selectedPresetRow].file.getFullPathName()
                          : currentPresetPath;
    rebuildPresetFacetGroups();

    const auto marks = readMarks();
    // Filtering returns rows in library order, so the sort has to follow. The table is told only
    // after that, and the path is looked up last, in the final order.
    presetRows = fenkbrowser::filterPresets (library.entries, searchText, facetSelection, marks);
    sortPresetRows();
    presetTable.updateContent();
    selectPresetRowByPath (keep, true);
    updateRowCountLabel();

    // The map is not rebuilt here. The request is only flagged and stamped with the time in
    // milliseconds, and another rebuild moves the stamp forward.
    if (mapMode)
    {
        mapRequestPending = true;
        mapRequestStamp = juce::Time::getMillisecondCounterHiRes();
    }
}

void FenkPresetBrowserContent::rebuildSectionRows()
{
    // Sections have no counterpart to the current preset. The empty path makes rowWithPath return
    // -1, which leaves the table with nothing selected.
    const auto keep = validRow (sectionRows, selectedSectionRow)
                          ? sectionRows[(size_t) selectedSectionRow].file.getFullPathName()
                          : juce::String();
    rebuildSectionFacetGroups();

    sectionRows = fenkbrowser::filterSections (sectionLibrary, searchText, facetSelection, readMarks());
    sortSectionRows();
    sectionTable.updateContent();
    selectSectionRowByPath (keep);
    updateRowCountLabel();
}

// Selects by file after the rows have changed, and clears the selection if the file is no longer
// listed. It also does the follow-up work that selectedRowsChanged skips while it is suppressed:
// batch mode, map marks and the info panel.
void FenkPresetBrowserContent::selectPresetRowByPath (const juce::String& path, bool scrollToRow)
{
    const int row = rowWithPath (presetRows, path);
    // The earlier value is put back at the end, not plain false, so a call made while selection
    // changes are already suppressed does not end that suppression too soon.
    const bool wasSuppressed = suppressSelectionChange;
    // The table reports changes made by code through selectedRowsChanged as well. Without this
    // flag a reselection would be handled as a user's choice and could start an auto-preview.
    suppressSelectionChange = true;
    selectedPresetRow = row;
    if (row >= 0)
    {
        // Several selected rows collapse to this one.
        presetTable.deselectAllRows();
        // JUCE's second argument means "don't scroll", hence the negation. The third drops other
        // selected rows.
        presetTable.selectRow (row, ! scrollToRow, true);
    }
    else
    {
        presetTable.deselectAllRows();
    }
    suppressSelectionChange = wasSuppressed;
    setBatchMode (false);
    refreshMapMarks();
    if (view == fenkbrowser::presetsView)
        refreshPresetInfo();
}

void FenkPresetBrowserContent::selectSectionRowByPath (const juce::String& path)
{
    const int row = rowWithPath (sectionRows, path);
    const bool wasSuppressed = suppressSelectionChange;
    suppressSelectionChange = true;
    selectedSectionRow = row;
    sectionTable.deselectAllRows();
    // Passing false here lets the table scroll, so a reselected section is brought into view, with
    // no option to prevent it as there is for presets.
    if (row >= 0)
        sectionTable.selectRow (row, false, true);
    suppressSelectionChange = wasSuppressed;
    if (view == fenkbrowser::sectionsView)
        refreshSectionInfo();
}

void FenkPresetBrowserContent::updateRowCountLabel()
{
    const bool sections = view == fenkbrowser::sectionsView;
    countLabel.setText (sections ? fenkbrowser::countText (sectionRows.size(), sectionLibrary.size())
                                 : fenkbrowser::countText (presetRows.size(), library.entries.size()),
                        juce::dontSendNotification);
}

void FenkPresetBrowserContent::loadSelectedPreset()
{
    if (! validRow (presetRows, selectedPresetRow))
        return;
    // Taken as a copy, so the entry stays valid for the path update even if the callback leads to
    // presetRows being rebuilt.
    const auto entry = presetRows[(size_t) selectedPresetRow];
    if (onLoadPreset != nullptr)
        onLoadPreset (entry, false);
    // Moves the "current" highlight to this preset. It is also the path that later rebuilds fall
    // back to when no row is selected.
    setCurrentPresetPath (entry.file.getFullPathName());
}

void FenkPresetBrowserContent::playSelectedPreset()
{
    if (processor == nullptr)
        return;
    // The button works as a toggle: a running clip is stopped whichever row is selected, and
    // nothing new starts until the next press.
    if (processor->isPreviewSequenceRunning())
    {
        processor->stopPreviewSequence();
        refreshPlayButton();
        return;
    }
    if (! validRow (presetRows, selectedPresetRow))
        return;

    const auto entry = presetRows[(size_t) selectedPresetRow];
    const auto path = entry.file.getFullPathName();
    // Playing the current preset again goes straight to the clip without another load. Otherwise
    // the load is made with true, the audition form, where loadSelectedPreset passes false.
    if (! fenkfiles::samePath (path, currentPresetPath))
    {
        if (onLoadPreset != nullptr)
            onLoadPreset (entry, true);
        setCurrentPresetPath (path);
    }
    // Has to come after the load, because startPreviewClip may take its clip from the metadata of
    // the loaded preset.
    startPreviewClip (entry);
    refreshPlayButton();
}

void FenkPresetBrowserContent::startPreviewClip (const PresetEntry& entry)
{
    if (processor == nullptr)
        return;
    // The clip of a preset just loaded for audition comes from the editor's
    // loaded metadata when the owner provides it.
    const auto meta = getLoadedPresetMeta != nullptr ? getLoadedPresetMeta() : entry.meta;
    auto pattern = FenkPreviewPattern::forPreset (meta);
    // The loop button decides, replacing whatever loop value the pattern came with.
    pattern.loop = loopButton.getToggleState();
    // Tempo 0: the processor plays at the tempo of the block it runs in.
    processor->setPreviewSequence (fenkPreviewSequencerNotes (pattern), pattern.loop, 0.0);
}

//==============================================================================
void FenkPresetBrowserContent::sortPresetRows()
{
    // Stays empty unless the sort is by similarity and the current preset has a usable descriptor
    // to measure from. The absolute path test comes first because juce::File expects a full path.
    fenkbrowser::DistanceOf distanceOf;
    if (sort.key == fenkbrowser::sortSimilar && glyphCache != nullptr && currentPresetPath.isNotEmpty()
        && juce::File::isAbsolutePath (currentPresetPath))
    {
        const auto reference = glyphCache->getOrRequest (juce::File (currentPresetPath));
        if (reference != nullptr && ! reference->descriptor.empty())
        {
            auto* cache = glyphCache.get();
            distanceOf = [cache, ref = reference] (const PresetEntry& entry)
            {
                // Looking an entry up queues the descriptors still missing.
                const auto glyph = cache->getOrRequest (entry);
                // A preset without a glyph gets infinity, so it counts as farther away than any
                // measured one.
                return glyph != nullptr ? fenkfp::descriptorDistance (ref->descriptor, glyph->descriptor)
                                        : std::numeric_limits<float>::infinity();
            };
        }
    }
    fenkbrowser::sortPresetRows (presetRows, sort, readMarks(), distanceOf);
}

void FenkPresetBrowserContent::sortSectionRows()
{
    fenkbrowser::sortSectionRows (sectionRows, sort, readMarks());
}

void FenkPresetBrowserContent::saveSortSettings()
{
    fenkbrowser::saveSortChoice (settings(), view, sort);
}

void FenkPresetBrowserContent::loadSortSettings()
{
    sort = fenkbrowser::loadSortChoice (settings(), view);
    const int column = fenkbrowser::sortColumnOfKey (sort.key);
    // Column 0 means that no column shows this sort key. The header then has no sorted column to
    // mark, and the direction passed with it is only a filler.
    currentTable().getHeader().setSortColumnId (column, column != 0 ? sort.forwards : true);
}

// Reorders the rows already filtered, so the facets and the count label stay as they are.
// scrollToRow affects presets only.
void FenkPresetBrowserContent::resortCurrentView (bool scrollToRow)
{
    if (view == fenkbrowser::sectionsView)
    {
        const auto keep = validRow (sectionRows, selectedSectionRow)
                              ? sectionRows[(size_t) selectedSectionRow].file.getFullPathName()
                              : juce::String();
        sortSectionRows();
        sectionTable.updateContent();
        selectSectionRowByPath (keep);
        // A new order leaves the row count unchanged, so the repaint is requested explicitly to
        // show the moved rows.
        sectionTable.repaint();
        return;
    }
    const auto keep = validRow (presetRows, selectedPresetRow)
                          ? presetRows[(size_t) selectedPresetRow].file.getFullPathName()
                          : currentPresetPath;
    sortPresetRows();
    presetTable.updateContent();
    selectPresetRowByPath (keep, scrollToRow);
    presetTable.repaint();
}

void FenkPresetBrowserContent::sortOrderChanged (int columnId, bool forwards)
{
    // A column without a sort key gives a negative value. The present key is then kept and only
    // the direction changes.
    const int key = fenkbrowser::sortKeyOfColumn (columnId);
    if (key >= 0)
        sort.key = key;
    sort.forwards = forwards;
    // Both calls read the sort member, so it must be fully updated before them.
    saveSortSettings();
    resortCurrentView (true);
}
