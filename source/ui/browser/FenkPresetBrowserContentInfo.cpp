// The browser content's info panels: the preset panel (one preset or the
// batch summary), its similar presets, the section panel, and the buttons
// and rating dots that follow the selection.
#include "ui/browser/FenkPresetBrowserContent.h"

#include "library/FenkChildFile.h"
#include "library/FenkUserSettings.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/browser/FenkPresetSimilar.h"
#include "ui/foundation/FenkPalette.h"


namespace
{
// Row numbers may be -1 or left over from a longer list. With three rows, 0 to 2 are valid; an
// empty list has no valid row.
template <typename Entry>
bool validRow (const std::vector<Entry>& rows, int row) noexcept
{
    return row >= 0 && row < (int) rows.size();
}

// Paths that differ only in letter case count as the same file, on every platform.
bool samePath (const juce::String& a, const juce::String& b)
{
    return a == b || a.equalsIgnoreCase (b);
}

// The date of a stored UTC time: the text before its first "T" (all of it without one).
juce::String datePart (const juce::String& stamp)
{
    const int t = stamp.indexOfChar ('T');
    return t >= 0 ? stamp.substring (0, t) : stamp;
}

// Repaints only when the lit state changes, so repeated refreshes with the same state cost no
// drawing.
void setStar (FenkStarButton& star, bool enabled, bool lit)
{
    star.setEnabled (enabled);
    if (star.starred != lit)
    {
        star.starred = lit;
        star.repaint();
    }
}
} // namespace

//==============================================================================
// PRESETS panel

void FenkPresetBrowserContent::refreshPresetInfo()
{
    // The table's selection decides the mode. Several rows lead to the batch summary and end here;
    // otherwise batch mode is switched off before the single-preset panel is filled.
    if (presetTable.getNumSelectedRows() > 1)
    {
        showBatchInfo();
        return;
    }
    setBatchMode (false);

    const bool valid = validRow (presetRows, selectedPresetRow);
    InfoTextArea::Info info;
    info.hasEntry = valid;
    // Stays default-constructed without a valid row, so the later uses of entry are guarded by
    // valid.
    PresetEntry entry;
    if (valid)
    {
        entry = presetRows[(size_t) selectedPresetRow];
        const auto& m = entry.meta;
        const auto path = entry.file.getFullPathName();
        // Decides whether the unsaved mark can appear: the dirty flag describes the loaded preset,
        // not whichever one is selected.
        info.isCurrent = samePath (path, currentPresetPath);
        info.name = m.name;
        if (info.isCurrent && processor != nullptr && processor->presetEdit.presetDirty.load())
            info.name << " *";
        info.pack = entry.packName;
        info.author = m.author;
        info.type = m.type;
        info.description = m.description;
        info.hasPreview = m.preview.isNotEmpty();
        info.genres = FenkPresetMeta::toStringArray (m.genres);
        info.character = FenkPresetMeta::toStringArray (m.character);
        info.tags = FenkPresetMeta::toStringArray (m.tags);
        if (! m.macros.empty())
            info.macros = FenkPresetMeta::toStringArray (m.macros).joinIntoString (", ");
        if (m.parent.isNotEmpty())
            info.parentLine = "FROM: " + m.parent;

        juce::StringArray dates;
        if (m.created.isNotEmpty())
            dates.add ("CREATED " + datePart (m.created));
        if (m.modified.isNotEmpty())
            dates.add ("MODIFIED " + datePart (m.modified));
        if (m.engine.isNotEmpty())
            dates.add ("ENGINE " + m.engine);
        info.datesLine = dates.joinIntoString ("   ");

        if (m.source.isNotEmpty())
        {
            info.sourcePath = m.source;
            // A source saved on Windows names its file after the last backslash.
            info.sourceLine = "FROM " + m.source.fromLastOccurrenceOf ("\\", false, false)
                                            .fromLastOccurrenceOf ("/", false, false);
            // The absolute-path test comes first because juce::File expects an absolute path, and
            // a path stored on another system may not be one here.
            const bool exists = juce::File::isAbsolutePath (m.source) && juce::File (m.source).existsAsFile();
            // A missing file takes precedence over a changed one. Without a stored hash there is
            // nothing to compare, so no status is shown for a file that exists.
            if (! exists)
                info.sourceStatus = "source missing";
            else if (m.sourceHash.isNotEmpty()
                     && ! FenkPresetLibrary::cachedSourceHash (juce::File (m.source).getFullPathName())
                              .equalsIgnoreCase (m.sourceHash))
                info.sourceStatus = "source changed";
            // A changed source still counts as usable, and so does a missing one when the preset's
            // hasSourceFile is set. This drives the reanalyze button below.
            info.sourceUsable = exists || m.hasSourceFile;
        }
        // The cache may return null while the glyph is still to be rendered; the panel is then set
        // without it.
        if (glyphCache != nullptr)
            info.glyph = glyphCache->getOrRequest (entry);
        info.similar = findSimilarPresets (entry);
    }

    infoText.setInfo (info);
    reanalyzeButton.setVisible (valid && info.sourceUsable);
    reanalyzeButton.setEnabled (valid && info.sourceUsable);
    const int w = infoTextWidth();
    infoText.layoutForWidth (w);
    layoutInfoText (w);

    loadButton.setEnabled (valid);
    editInfoButton.setEnabled (valid);
    deleteButton.setEnabled (valid);
    // Stepping needs a list but no selection, so these two stay enabled while the row-bound
    // buttons above are disabled.
    prevButton.setEnabled (! presetRows.empty());
    nextButton.setEnabled (! presetRows.empty());
    refreshPlayButton();

    if (valid)
    {
        auto* s = settings();
        // Without settings the rating reads as 0, yet the dots stay enabled for a valid row.
        ratingDots.rating = s != nullptr ? FenkPresetLibrary::getRating (*s, libraryKeyOf (entry.file)) : 0;
        ratingDots.enabled = true;
        setStar (favoriteStar, true, isPresetFavorite (entry.file));
        // Rows count from 0 and the label from 1: row 0 of 12 reads "1 / 12". Without a selection
        // it reads "- / 12", and an empty list gives "0 / 0".
        positionLabel.setText (juce::String (selectedPresetRow + 1) + " / " + juce::String ((int) presetRows.size()),
                               juce::dontSendNotification);
    }
    else
    {
        ratingDots.rating = 0;
        ratingDots.enabled = false;
        setStar (favoriteStar, false, false);
        positionLabel.setText (presetRows.empty() ? juce::String ("0 / 0")
                                                  : "- / " + juce::String ((int) presetRows.size()),
                               juce::dontSendNotification);
    }
    ratingDots.repaint();
    // Looks like a no-op, but the viewport clamps the position to the content's current size. A
    // panel that got shorter is therefore not left scrolled past its end.
    infoViewport.setViewPosition (infoViewport.getViewPosition());
    infoContent.repaint();
    refreshMapMarks();
}

void FenkPresetBrowserContent::showBatchInfo()
{
    // The summary is built from the selected presets, not from selectedPresetRow, which describes
    // a single row.
    const auto selected = getSelectedPresets();
    InfoTextArea::Info info;
    info.hasEntry = true;
    info.selectedCount = (int) selected.size();

    // Ordered maps of juce::String compare code points: upper case first.
    std::map<juce::String, int> packs, types;
    juce::int64 total = 0;
    for (const auto& e : selected)
    {
        ++packs[e.packName.isNotEmpty() ? e.packName : juce::String ("Unsorted")];
        ++types[e.meta.type.isNotEmpty() ? e.meta.type : juce::String ("(untyped)")];
        // Keeps a negative size from lowering the total.
        total += juce::jmax ((juce::int64) 0, e.file.getSize());
    }
    for (const auto& [key, n] : packs)
        info.packLines.add (key + " (" + juce::String (n) + ")");
    for (const auto& [key, n] : types)
        info.typeLines.add (key + " (" + juce::String (n) + ")");
    info.footer = juce::File::descriptionOfSizeInBytes (total) + " on disk";

    infoText.setInfo (info);
    reanalyzeButton.setVisible (false);
    const int w = infoTextWidth();
    infoText.layoutForWidth (w);
    setBatchMode (true);
    layoutInfoText (w);

    // Rating, star and position describe one preset, so they are reset and disabled or blanked for
    // a batch.
    ratingDots.rating = 0;
    ratingDots.enabled = false;
    setStar (favoriteStar, false, false);
    positionLabel.setText ({}, juce::dontSendNotification);
    for (auto* b : { &createPackButton, &moveToPackButton, &copyToPackButton, &addTagButton, &setTypeButton,
                     &favoriteButton, &unfavoriteButton, &deleteSelectedButton })
        b->setEnabled (! selected.empty());
    infoViewport.setViewPosition (infoViewport.getViewPosition());
    infoContent.repaint();
    mapView.setMarkedPaths (currentPresetPath, {});
}

std::vector<InfoTextArea::SimilarPreset> FenkPresetBrowserContent::findSimilarPresets (const PresetEntry& entry) const
{
    std::vector<InfoTextArea::SimilarPreset> out;
    if (glyphCache == nullptr)
        return out;
    // Without a finished glyph for the selected preset there is nothing to compare with, so the
    // list stays empty until a later call finds one.
    const auto g = glyphCache->getOrRequest (entry);
    if (g == nullptr || g->descriptor.empty())
        return out;

    // The glyphs stay alive in `held` while their descriptors are compared.
    std::vector<std::shared_ptr<const FenkGlyphData>> held;
    // The three vectors grow together, so index i means the same preset in each. The indices
    // returned by nearestDescriptors rely on that.
    std::vector<const PresetEntry*> entries;
    std::vector<const std::vector<float>*> descriptors;
    const auto path = entry.file.getFullPathName();
    for (const auto& p : library.entries)
    {
        if (samePath (p.file.getFullPathName(), path))
            continue;
        auto q = glyphCache->getOrRequest (p);   // queues a render of every preset not rendered yet
        if (q == nullptr || q->descriptor.empty())
            continue;
        entries.push_back (&p);
        // The address is that of the glyph's own vector, so moving the shared pointer into held on
        // the next line does not change it.
        descriptors.push_back (&q->descriptor);
        held.push_back (std::move (q));
    }
    for (const auto i : fenkbrowser::nearestDescriptors (g->descriptor, descriptors, 6))
        out.push_back ({ entries[i]->file.getFullPathName(), entries[i]->meta.name, entries[i]->packName });
    return out;
}

void FenkPresetBrowserContent::refreshSimilarPresets()
{
    // The list belongs to the single-preset panel; in the sections view, in batch mode or without
    // a valid row there is nowhere to show it.
    if (view != fenkbrowser::presetsView || batchMode || ! validRow (presetRows, selectedPresetRow))
        return;
    // Replaces just the similar list and lays the panel out again, without the source checks and
    // rating lookups of refreshPresetInfo.
    infoText.setSimilar (findSimilarPresets (presetRows[(size_t) selectedPresetRow]));
    const int w = infoTextWidth();
    infoText.layoutForWidth (w);
    layoutInfoText (w);
    infoViewport.repaint();
}

void FenkPresetBrowserContent::handleSimilarClick (int index)
{
    const auto& similar = infoText.getInfo().similar;
    if (index < 0 || index >= (int) similar.size())
        return;
    const auto path = similar[(size_t) index].path;   // a copy: the re-filter replaces the list
    // Tells whether the clicked preset survives the current filter. If it does, the filter is left
    // alone and the row is simply selected.
    bool shown = false;
    for (const auto& row : presetRows)
        shown = shown || row.file.getFullPathName() == path;
    if (! shown)
    {
        facetSelection.clear();
        saveFacetSelection();
        // The false argument suppresses the box's change notification, so searchText has to be
        // cleared by hand before the rows are rebuilt.
        searchBox.setText ({}, false);
        searchText.clear();
        if (view == fenkbrowser::sectionsView)
            rebuildSectionRows();
        else
            rebuildPresetRows();
    }
    // Comes after the rebuild, since the row has to be in the list before it can be selected.
    selectPresetRowByPath (path, true);
}

void FenkPresetBrowserContent::handleSimilarDoubleClick (int index)
{
    const auto& similar = infoText.getInfo().similar;
    if (index < 0 || index >= (int) similar.size())
        return;
    const auto path = similar[(size_t) index].path;
    for (const auto& e : library.entries)
        if (fenkfiles::samePath (e.file.getFullPathName(), path))
        {
            const auto entry = e;   // the load may rescan the library
            if (onLoadPreset != nullptr)
                onLoadPreset (entry, false);
            setCurrentPresetPath (entry.file.getFullPathName());
            selectPresetRowByPath (entry.file.getFullPathName(), true);
            // Leaving the loop here is required: a rescan during the load would invalidate the
            // iteration over library.entries.
            return;
        }
}

//==============================================================================
// SECTIONS panel

void FenkPresetBrowserContent::refreshSectionInfo()
{
    const bool valid = validRow (sectionRows, selectedSectionRow);
    // Unlike the preset panel, the fields are written straight into the component, which is why
    // old texts remain when nothing is selected.
    auto& panel = sectionInfoText;
    panel.hasEntry = valid;
    fenksections::SectionPresetEntry entry;
    if (valid)
    {
        entry = sectionRows[(size_t) selectedSectionRow];
        panel.name = entry.meta.name;
        panel.familyLabel = fenksections::familyText (entry.family);
        panel.author = entry.meta.author;
        panel.description = entry.meta.description;
        panel.tags = FenkPresetMeta::toStringArray (entry.meta.tags);
        panel.modifiedLine = entry.meta.modified.isNotEmpty() ? "modified " + datePart (entry.meta.modified)
                                                               : juce::String();
    }
    // Without a selection the last texts stay and keep the panel's height.
    const int w = infoTextWidth();
    panel.layoutForWidth (w);
    layoutInfoText (w);

    applyButton.setEnabled (valid);
    editInfoButton.setEnabled (valid);
    deleteButton.setEnabled (valid);
    // Append is offered for family index 4 alone. The valid test comes first because entry is
    // default-constructed without a selection.
    const bool append = valid && entry.family == 4;
    // The action panel is laid out again only when the button appears or disappears, not on each
    // selection change.
    if (appendButton.isVisible() != append)
    {
        appendButton.setVisible (append);
        layoutActionPanel();
    }
    appendButton.setEnabled (append);

    // STOP appears only on the section being auditioned. With another section selected the button
    // reads AUDITION, even while the first one is still active.
    const bool auditioned = valid && sectionAuditionActive && samePath (auditionedSectionPath, entry.file.getFullPathName());
    auditionButton.setButtonText (auditioned ? "STOP" : "AUDITION");
    auditionButton.setColour (juce::TextButton::textColourOffId, auditioned ? fenkpalette::accentA : fenkpalette::dimText);

    if (valid)
    {
        setStar (favoriteStar, true, isPresetFavorite (entry.file));
        auto* s = settings();
        ratingDots.rating = s != nullptr ? FenkPresetLibrary::getRating (*s, libraryKeyOf (entry.file)) : 0;
        ratingDots.enabled = true;
    }
    else
    {
        setStar (favoriteStar, false, false);
        ratingDots.rating = 0;
        ratingDots.enabled = false;
    }
    ratingDots.repaint();
    infoViewport.setViewPosition (infoViewport.getViewPosition());
    infoContent.repaint();
}
