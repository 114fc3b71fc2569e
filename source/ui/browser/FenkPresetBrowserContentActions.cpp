// The browser content's interaction: the action buttons, favourites and
// ratings, keys, file drops, the install chooser and the column layouts.
#include "ui/browser/FenkPresetBrowserContent.h"

#include "library/FenkChildFile.h"
#include "library/FenkPresetImport.h"
#include "library/FenkUserSettings.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/dialogs/FenkDialogs.h"
#include "ui/foundation/FenkUiRegistries.h"

namespace
{
// Tells whether a row index may be used on `rows`. The first test turns away -1, the value for no
// selection; the second turns away an index left over from a longer list. With 3 rows, 0 to 2 pass
// and 3 fails.
template <typename Entry>
bool validRow (const std::vector<Entry>& rows, int row) noexcept
{
    return row >= 0 && row < (int) rows.size();
}

// Settings keys for the two header layouts. saveColumnLayout writes them and restoreColumnLayouts
// reads them, so a changed key loses the layout stored under the old one.
constexpr const char* presetColumnsSettingKey = "presetBrowserColumns";
constexpr const char* sectionColumnsSettingKey = "sectionBrowserColumns";
} // namespace

// Every handler looks up the view and the selected row when clicked, not when wired, so one button
// can serve both lists and follows later selections. Callbacks that are not set are skipped.
void FenkPresetBrowserContent::wireActionButtons()
{
    editInfoButton.onClick = [this]
    {
        if (view == fenkbrowser::sectionsView)
        {
            if (validRow (sectionRows, selectedSectionRow) && onEditSectionInfo != nullptr)
                onEditSectionInfo (sectionRows[(size_t) selectedSectionRow]);
            return;
        }
        if (! validRow (presetRows, selectedPresetRow))
            return;
        // A copy rather than a reference: the load callback may cause presetRows to be rebuilt,
        // which would leave a reference dangling before the edit callback gets it.
        const auto entry = presetRows[(size_t) selectedPresetRow];
        // Loading comes first, so the edit callback runs with this entry already handed out as the
        // current preset.
        loadIfNotCurrent (entry);
        if (onEditPresetInfo != nullptr)
            onEditPresetInfo (entry);
    };
    deleteButton.onClick = [this]
    {
        if (view == fenkbrowser::sectionsView)
        {
            if (validRow (sectionRows, selectedSectionRow) && onDeleteSection != nullptr)
                onDeleteSection (sectionRows[(size_t) selectedSectionRow]);
        }
        else if (validRow (presetRows, selectedPresetRow) && onDeletePreset != nullptr)
        {
            onDeletePreset (presetRows[(size_t) selectedPresetRow]);
        }
    };
    reanalyzeButton.onClick = [this]
    {
        // There is no section counterpart for this action, so the click does nothing in the
        // sections view.
        if (view != fenkbrowser::presetsView || ! validRow (presetRows, selectedPresetRow))
            return;
        const auto entry = presetRows[(size_t) selectedPresetRow];
        loadIfNotCurrent (entry);
        if (onReanalyzePreset != nullptr)
            onReanalyzePreset (entry);
    };
    prevButton.onClick = [this] { stepPresetRow (-1); };
    nextButton.onClick = [this] { stepPresetRow (1); };
    favoriteStar.onClick = [this]
    {
        if (view == fenkbrowser::sectionsView)
        {
            if (validRow (sectionRows, selectedSectionRow))
                toggleFavorite (sectionRows[(size_t) selectedSectionRow].file);
        }
        else if (validRow (presetRows, selectedPresetRow))
        {
            toggleFavorite (presetRows[(size_t) selectedPresetRow].file);
        }
    };
    // Shared by the three section buttons. Each handler holds its own copy of this helper, as the
    // local is gone once wiring ends, but the callback is read from the member at click time, so
    // one assigned after wiring still works.
    auto withSection = [this] (std::function<void (const fenksections::SectionPresetEntry&)>& callback)
    {
        if (validRow (sectionRows, selectedSectionRow) && callback != nullptr)
            callback (sectionRows[(size_t) selectedSectionRow]);
    };
    applyButton.onClick = [this, withSection] { withSection (onApplySection); };
    appendButton.onClick = [this, withSection] { withSection (onAppendSection); };
    auditionButton.onClick = [this, withSection] { withSection (onAuditionSection); };
    installPackButton.onClick = [this] { launchInstallChooser(); };
}

// Loads an entry only if its path differs from the current one, so editing or reanalysing the
// preset that is already loaded does not load it again.
void FenkPresetBrowserContent::loadIfNotCurrent (const PresetEntry& entry)
{
    const auto path = entry.file.getFullPathName();
    if (fenkfiles::samePath (path, currentPresetPath))
        return;
    if (onLoadPreset != nullptr)
        onLoadPreset (entry, false);
    setCurrentPresetPath (path);
}

// Steps through the preset list and wraps at both ends. With 5 rows, -1 from row 0 gives (0 - 1 +
// 5) % 5 = 4, and +1 from row 4 gives 0. Without a valid selection either direction starts at row
// 0.
void FenkPresetBrowserContent::stepPresetRow (int direction)
{
    const int n = (int) presetRows.size();
    if (n <= 0)
        return;
    int row = 0;
    // Adding n before the remainder matters: in C++ -1 % n is -1, not the last row.
    if (validRow (presetRows, selectedPresetRow))
        row = direction < 0 ? (selectedPresetRow - 1 + n) % n : (selectedPresetRow + 1) % n;
    // A user's selection: the table's handling (AUTO-PREVIEW included) runs.
    presetTable.selectRow (row, false, true);
}

// Favourites and ratings are stored under the path relative to the presets root. Renaming a file
// therefore changes its key, which is why renamePresetFile has to carry the marks over.
juce::String FenkPresetBrowserContent::libraryKeyOf (const juce::File& file) const
{
    return FenkPresetLibrary::relativePath (file, presetsRoot);
}

// Takes presets and sections alike, since both are keyed by file. Without settings there is
// nowhere to keep the mark, so nothing changes and no callback runs.
void FenkPresetBrowserContent::toggleFavorite (const juce::File& file)
{
    auto* s = settings();
    if (s == nullptr)
        return;
    FenkPresetLibrary::toggleFavorite (*s, libraryKeyOf (file));
    // The rows are not re-filtered: a cleared star stays listed until the next run.
    rebuildCurrentFacetGroups();
    currentTable().repaint();
    refreshCurrentInfo();
    if (onFavoritesChanged != nullptr)
        onFavoritesChanged();
}

// Rates the selected entry of the view on show. The row is checked against that view's own list,
// and an invalid one leaves the settings untouched.
void FenkPresetBrowserContent::handleRating (int value)
{
    auto* s = settings();
    if (s == nullptr)
        return;
    const bool sections = view == fenkbrowser::sectionsView;
    if (sections ? ! validRow (sectionRows, selectedSectionRow) : ! validRow (presetRows, selectedPresetRow))
        return;
    const auto file = sections ? sectionRows[(size_t) selectedSectionRow].file : presetRows[(size_t) selectedPresetRow].file;
    FenkPresetLibrary::setRating (*s, libraryKeyOf (file), value);
    // A rating affects the row order only while the list is sorted by rating. Under another sort
    // key, refreshing the info and repainting is enough and the rows stay where they are.
    if (sort.key != fenkbrowser::sortRating)
    {
        refreshCurrentInfo();
        currentTable().repaint();
        return;
    }
    resortCurrentView (true);
}

void FenkPresetBrowserContent::refreshCurrentInfo()
{
    if (view == fenkbrowser::sectionsView)
        refreshSectionInfo();
    else
        refreshPresetInfo();
}

// Prefers the parent set by the owner, but only while it is on screen. Otherwise the content
// itself is used, so callers never get null.
juce::Component* FenkPresetBrowserContent::resolveDialogParent()
{
    if (dialogParent != nullptr && dialogParent->isShowing())
        return dialogParent;
    return this;
}

void FenkPresetBrowserContent::launchInstallChooser()
{
    // Held in a member because the chooser must outlive this function: its result arrives later
    // through the callback.
    installChooser = std::make_unique<juce::FileChooser> ("Install Pack", juce::File(), "*.fenkpack");
    juce::Component::SafePointer<FenkPresetBrowserContent> safe (this);
    FenkDialogs::launchFileChooser (*installChooser,
                                    juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                    [safe] (const juce::FileChooser& chooser)
                                    {
                                        const auto file = chooser.getResult();
                                        // The pointer is null if the browser was closed in the
                                        // meantime, and the file is empty if the user cancelled.
                                        if (safe != nullptr && file != juce::File())
                                            safe->installPackFile (file);
                                    });
}

// Installing packs: FenkPresetBrowserContentPacks.cpp; the list's context
// menu and batch operations: FenkPresetBrowserContentBatch.cpp.

//==============================================================================
// Keys

bool FenkPresetBrowserContent::keyPressed (const juce::KeyPress& key)
{
    // Tested ahead of the search box check, so a plain Escape that reaches this method closes the
    // browser even while the search box has the focus. With Shift, Ctrl or Alt held it falls
    // through to the tests below.
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        const auto mods = key.getModifiers();
        if (! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
        {
            closeSequence();
            return true;
        }
    }

    // The search box handles its own keys.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // The focus may also sit on a child of the box. Returning false leaves the key unused; without
    // this test a space typed into a search would start playback.
    if (focused != nullptr && (focused == &searchBox || searchBox.isParentOf (focused)))
        return false;

    // Space counts as handled even with nothing selected, so it is not passed on to a parent
    // component.
    if (key.getKeyCode() == juce::KeyPress::spaceKey)
    {
        if (view == fenkbrowser::sectionsView)
        {
            if (validRow (sectionRows, selectedSectionRow) && onAuditionSection != nullptr)
                onAuditionSection (sectionRows[(size_t) selectedSectionRow]);
        }
        else
        {
            playSelectedPreset();
        }
        return true;
    }

    const juce::juce_wchar c = key.getTextCharacter();
    // Lets printable characters through: 0x21 is the first after space, and 0x7F is the delete
    // control code. Typing "a" (0x61) anywhere in the list thus starts or extends a search.
    if (c >= 0x21 && c != 0x7F)
    {
        searchBox.grabKeyboardFocus();
        // The caret goes to the end before the insert, so the character extends the present text:
        // "pa" and then "d" gives "pad". The move also drops a selection that the insert would
        // otherwise replace.
        searchBox.moveCaretToEnd();
        searchBox.insertTextAtCaret (juce::String::charToString (c));
        return true;
    }
    return false;
}

//==============================================================================
// Drops

bool FenkPresetBrowserContent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Exactly one file is accepted; two packs dragged together are refused. The extension test
    // ignores case, so ".XML" passes too.
    if (files.size() != 1)
        return false;
    const juce::File file (files[0]);
    return file.hasFileExtension (".fenkpack") || file.hasFileExtension (".xml");
}

// The highlight follows the same test as the drop itself, so it appears only for a file that
// filesDropped would go on to handle.
void FenkPresetBrowserContent::fileDragEnter (const juce::StringArray& files, int, int)
{
    if (isInterestedInFileDrag (files))
    {
        isDragOver = true;
        repaint();
    }
}

void FenkPresetBrowserContent::fileDragExit (const juce::StringArray&)
{
    isDragOver = false;
    repaint();
}

void FenkPresetBrowserContent::filesDropped (const juce::StringArray& files, int, int)
{
    // Cleared here as well, before any early return, because JUCE may not call fileDragExit after
    // a drop and the highlight would stay.
    isDragOver = false;
    repaint();
    if (! isInterestedInFileDrag (files))
        return;
    const juce::File file (files[0]);
    if (file.hasFileExtension (".fenkpack"))
    {
        installPackFile (file);
        return;
    }
    // A loose preset is imported below the presets root, so without a root the drop is ignored.
    // Packs have already branched off above.
    if (presetsRoot == juce::File())
        return;
    const auto result = FenkPresetImport::importPresetFile (presetsRoot, file);
    if (result.succeeded())
    {
        // The rescan comes before the load, so the list can already contain the imported file when
        // the load callback runs.
        reloadPresetLibrary();
        if (onLoadPreset != nullptr)
            onLoadPreset (result.entry, false);
        return;
    }
    FenkDialogs::fenkShowMessage (resolveDialogParent(), juce::MessageBoxIconType::NoIcon, "IMPORT FAILED",
                                  result.message);
}

//==============================================================================
// Column layouts, kept as the header's own text.

void FenkPresetBrowserContent::saveColumnLayout (juce::TableHeaderComponent* header)
{
    auto* s = settings();
    if (s == nullptr || header == nullptr)
        return;
    // The header's address tells which table it belongs to; a header that is not the section
    // table's is treated as the preset table's. The settings key below is picked by the same test,
    // so table and key stay paired.
    auto& table = header == &sectionTable.getHeader() ? sectionTable : presetTable;
    s->setValue (header == &sectionTable.getHeader() ? sectionColumnsSettingKey : presetColumnsSettingKey,
                 table.layoutText());
}

void FenkPresetBrowserContent::restoreColumnLayouts()
{
    auto* s = settings();
    if (s == nullptr)
        return;
    const std::pair<const char*, FenkPresetTableCtrlBubble*> tables[] = { { presetColumnsSettingKey, &presetTable },
                                                                  { sectionColumnsSettingKey, &sectionTable } };
    for (const auto& [key, table] : tables)
    {
        // Empty text means that no layout was stored, and the table then keeps the columns it was
        // built with.
        const auto text = s->getString (key);
        if (text.isNotEmpty())
            table->restoreLayout (text);
    }
}

// The table reacts to its new columns first, then the layout is stored.
void FenkPresetBrowserContent::tableColumnsChanged (juce::TableHeaderComponent* header)
{
    (header == &sectionTable.getHeader() ? sectionTable : presetTable).columnsChanged();
    saveColumnLayout (header);
}

void FenkPresetBrowserContent::tableColumnsResized (juce::TableHeaderComponent* header)
{
    saveColumnLayout (header);
}

// JUCE's header text holds the sorted column and its direction along with the widths, so a changed
// sort order is stored too.
void FenkPresetBrowserContent::tableSortOrderChanged (juce::TableHeaderComponent* header)
{
    saveColumnLayout (header);
}

//==============================================================================
// Selections for the batch operations.

std::vector<PresetEntry> FenkPresetBrowserContent::getSelectedPresets() const
{
    // Filled with copies in ascending row order. A batch can go on using them after a rescan has
    // replaced presetRows.
    std::vector<PresetEntry> out;
    const auto selected = presetTable.getSelectedRows();
    for (int i = 0; i < selected.size(); ++i)
        if (validRow (presetRows, selected[i]))
            out.push_back (presetRows[(size_t) selected[i]]);
    return out;
}

// Puts the selection back after a rescan, when old row numbers no longer mean anything. Paths
// without a row, such as filtered ones, are dropped.
void FenkPresetBrowserContent::selectPresetsByPath (const std::vector<juce::String>& paths)
{
    std::vector<int> rows;
    for (const auto& path : paths)
        for (size_t i = 0; i < presetRows.size(); ++i)
            if (fenkfiles::samePath (presetRows[i].file.getFullPathName(), path))
            {
                rows.push_back ((int) i);
                break;
            }
    // Rows were found in the order of the paths. Sorting and removing duplicates turns 5, 2, 5
    // into 2, 5, so front() is the topmost row and back() the lowest.
    std::sort (rows.begin(), rows.end());
    rows.erase (std::unique (rows.begin(), rows.end()), rows.end());

    // Raised while the selection is built up row by row, so the steps in between are not taken for
    // user selections. It has to be lowered again on every path out.
    suppressSelectionChange = true;
    if (rows.empty())
    {
        presetTable.deselectAllRows();
        selectedPresetRow = -1;
    }
    else
    {
        // Only the first call clears the old selection; the later ones pass false to add to it.
        presetTable.selectRow (rows.front(), true, true);
        for (size_t i = 1; i < rows.size(); ++i)
            presetTable.selectRow (rows[i], true, false);
        // The lowest row becomes the one that single-preset commands act on, and the one scrolled
        // into view.
        selectedPresetRow = rows.back();
        presetTable.scrollToEnsureRowIsOnscreen (rows.back());
    }
    suppressSelectionChange = false;
    // Done by hand, since selection changes were suppressed above. Batch mode needs at least two
    // selected rows.
    setBatchMode (presetTable.getNumSelectedRows() > 1);
    refreshCurrentInfo();
    refreshPlayButton();
}
