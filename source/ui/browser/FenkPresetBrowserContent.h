#pragma once

#include "library/FenkPresetGlyphCache.h"
#include "library/FenkPresetLibrary.h"
#include "library/FenkSectionFamilies.h"
#include "library/FenkPresetFacets.h"
#include "processor/FenkPreviewSequencer.h"
#include "ui/browser/FenkPresetBrowserFilter.h"
#include "ui/browser/FenkPresetBrowserSort.h"
#include "ui/browser/FenkPresetBrowserView.h"
#include "ui/browser/FenkMutationOverlay.h"
#include "ui/browser/FenkPresetFacetRail.h"
#include "ui/browser/FenkPresetInfoPanel.h"
#include "ui/browser/FenkPresetMapView.h"
#include "ui/browser/FenkPresetSearchBox.h"
#include "ui/browser/FenkPresetTableCtrlBubble.h"
#include "ui/browser/FenkRatingDots.h"
#include "ui/foundation/FenkFrameTimer.h"
#include "ui/foundation/FenkIconButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class FenkAudioProcessor;
class FenkUserSettings;
struct FenkPreviewPattern;

// A preview pattern's notes as the processor's preview sequencer takes them.
std::vector<FenkPreviewSequencer::Note> fenkPreviewSequencerNotes (const FenkPreviewPattern& pattern);

// What fills the preset browser window: the preset library in one of three
// views (the PRESETS list, the SECTIONS list, and MAP, a timbre map of the
// presets PRESETS lets through), a top bar (title, tabs, search, AUTO-PREVIEW,
// zoom, count, close), a lock row (section locks, INIT, REVERT, A/B), the
// facet column on the left and the info column on the right.
//
// It owns its child components and the library data it shows, reads the
// processor's settings and the library directly, and asks its owner for
// everything that changes the sound through the std::function members below
// (each tested before it is called). Message thread only.
class FenkPresetBrowserContent : public juce::Component,
                                 public juce::TableListBoxModel,
                                 public juce::TableHeaderComponent::Listener,
                                 public FenkFrameTimer,
                                 public juce::FileDragAndDropTarget
{
public:
    FenkPresetBrowserContent();
    ~FenkPresetBrowserContent() override;

    //==========================================================================
    // Requests to the owner (the window relays them to the editor).
    std::function<void (const PresetEntry&, bool audition)> onLoadPreset;
    std::function<void (const PresetEntry&)> onEditPresetInfo;
    std::function<void (const PresetEntry&)> onDeletePreset;
    std::function<void (const PresetEntry&)> onReanalyzePreset;
    std::function<void()> onFavoritesChanged;
    std::function<void (const juce::File& from, const juce::File& to)> onPresetFileMoved;
    std::function<void (const std::map<juce::String, float>&)> onApplyMutation;
    std::function<void (const std::map<juce::String, float>&)> onAuditionMutation;
    std::function<void()> onStopMutationAudition;
    std::function<void (const std::map<juce::String, float>&)> onApplyMutationAndSaveAs;
    std::function<FenkPresetMeta()> getLoadedPresetMeta;
    std::function<void (const fenksections::SectionPresetEntry&)> onApplySection;
    std::function<void (const fenksections::SectionPresetEntry&)> onAppendSection;
    std::function<void (const fenksections::SectionPresetEntry&)> onEditSectionInfo;
    std::function<void (const fenksections::SectionPresetEntry&)> onDeleteSection;
    std::function<void()> onSaveSectionFromCurrent;
    std::function<void (const fenksections::SectionPresetEntry&)> onAuditionSection;
    std::function<void()> onEndSectionAudition;
    std::function<void()> onViewChanged;
    std::function<void()> onInitPatch;
    std::function<void()> onRevertPreset;
    std::function<void()> onCopyToOtherSlot;
    std::function<void (bool slotA)> onSelectSlot;
    std::function<void (int mask)> onLockMaskChanged;
    std::function<void()> onCloseRequested;
    std::function<void (int step)> onZoomStep;
    std::function<void (const juce::MouseEvent&)> onBackgroundMouseDown;
    std::function<void (const juce::MouseEvent&)> onBackgroundMouseDrag;
    std::function<void (const juce::MouseEvent&)> onBackgroundMouseUp;
    std::function<juce::MouseCursor (juce::Point<int>)> getBackgroundCursor;

    //==========================================================================
    // Stores the processor (not owned; it outlives the content) and creates
    // the descriptor cache for it the first time.
    void attach (FenkAudioProcessor* processor);

    // Called by the window each time it is shown: the stored view, sort,
    // preview and map choices come back, both libraries are rescanned and
    // the current preset's row is selected.
    void showLibrary (const juce::File& presetsRoot, const juce::String& currentPresetPath);

    // The tab handlers. setMapMode only takes effect in PRESETS.
    void setView (int view);
    void setMapMode (bool on);

    // Rescan and re-filter; nothing while the presets root is empty.
    void reloadPresetLibrary();
    void reloadSectionLibrary();

    // The filter runs of the two views: search, facets, order, reselection
    // by path, count label.
    void rebuildPresetRows();
    void rebuildSectionRows();

    void setCurrentPresetPath (const juce::String& path);
    void refreshRevertButton();
    void refreshPlayButton();
    void updateTabColours();
    void setLockRowVisible (bool on);
    void setLockToggles (int mask);   // the owner's lock mask, shown without a callback

    // The info panel of each view (the AUDITION label follows the owner's
    // section audition state).
    void refreshPresetInfo();
    void refreshSectionInfo();

    // The entry lookups of the filters and orders (false / -1 without a processor).
    bool matchesSearch (const FenkPresetMeta& meta) const;
    bool presetMatchesFacetValue (const PresetEntry& entry, const juce::String& group, const juce::String& value) const;
    bool presetPassesFacets (const PresetEntry& entry, const juce::String& skippedGroup) const;
    bool sectionPassesFacets (const fenksections::SectionPresetEntry& entry, const juce::String& skippedGroup) const;
    bool isPresetFavorite (const juce::File& file) const;
    int recentIndexOfEntry (const juce::File& file) const;

    void selectPresetRowByPath (const juce::String& path, bool scrollToRow);
    void selectSectionRowByPath (const juce::String& path);
    void updateRowCountLabel();
    void loadSelectedPreset();
    void playSelectedPreset();

    // Starts the preset's audition clip (looped when LOOP is on).
    void startPreviewClip (const PresetEntry& entry);

    // Favourites and ratings of the selected row, kept under the library key.
    void toggleFavorite (const juce::File& file);
    void handleRating (int value);
    juce::String libraryKeyOf (const juce::File& file) const;

    // The column layouts, stored as the headers' own text.
    void saveColumnLayout (juce::TableHeaderComponent* header);
    void restoreColumnLayouts();

    // The selection of the batch operations: copies of the selected rows in
    // row order, and a selection made from file paths (no AUTO-PREVIEW).
    std::vector<PresetEntry> getSelectedPresets() const;
    void selectPresetsByPath (const std::vector<juce::String>& paths);

    // "<" and ">": the previous or next row, wrapping; the first without a selection.
    void stepPresetRow (int direction);

    // Where the browser's alerts are centred: the owner editor while it is
    // showing, else the content.
    juce::Component* resolveDialogParent();
    void installPackFile (const juce::File& file);

    // The sort of the current view: rows put in order, and the stored choice.
    void sortPresetRows();
    void sortSectionRows();
    void saveSortSettings();
    void loadSortSettings();

    //==========================================================================
    // juce::Component
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    // juce::TableListBoxModel (both tables; the current view decides which rows)
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;
    void backgroundClicked (const juce::MouseEvent&) override;
    void sortOrderChanged (int columnId, bool forwards) override;
    void selectedRowsChanged (int lastRowSelected) override;
    // The text a text column shows for a row of the current view (the name
    // with its clip and modified marks, the date part of MODIFIED, ...).
    juce::String cellText (int row, int columnId) const;
    // A text cell's whole text when its column is too narrow for it (the
    // cell then ends in an ellipsis); otherwise nothing.
    juce::String getCellTooltip (int row, int columnId) override;
    void returnKeyPressed (int lastRowSelected) override;

    // juce::TableHeaderComponent::Listener
    void tableColumnsChanged (juce::TableHeaderComponent*) override;
    void tableColumnsResized (juce::TableHeaderComponent*) override;
    void tableSortOrderChanged (juce::TableHeaderComponent*) override;

    // FenkFrameTimer (on the window's display refresh): every tickIntervalMs,
    // the PLAY/STOP state, while the window is shown.
    static constexpr int tickIntervalMs = 125;
    void timerCallback() override;
    // Its window shown or hidden: the timer runs only while shown.
    void windowShownChanged (bool shown);

    // juce::FileDragAndDropTarget: one ".fenkpack" or ".xml" file.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int, int) override;

    //==========================================================================
    // State, read by the window and the tests.
    FenkAudioProcessor* processor = nullptr;
    juce::Component* dialogParent = nullptr;
    juce::File presetsRoot;
    juce::String currentPresetPath;
    FenkPresetLibrary::Scan library;
    std::unique_ptr<FenkPresetGlyphCache> glyphCache;
    std::vector<PresetEntry> presetRows;
    int selectedPresetRow = -1;
    int view = fenkbrowser::presetsView;
    bool mapMode = false;
    std::vector<fenksections::SectionPresetEntry> sectionLibrary;
    std::vector<fenksections::SectionPresetEntry> sectionRows;
    int selectedSectionRow = -1;
    bool sectionAuditionActive = false;
    juce::String auditionedSectionPath;
    fenkbrowser::SortChoice sort { fenkbrowser::sortPack, true };
    fenkbrowser::FacetSelection facetSelection;
    juce::String searchText;
    // The map's colour field (0..3) and axis mode (0..1), as stored.
    int mapFieldMode = 0;
    int mapAxesMode = 0;

    //==========================================================================
    // Child components, in layout order.
    juce::Label titleLabel;
    FenkPresetSearchBox searchBox;
    juce::TextButton zoomOutButton { "-" }, zoomInButton { "+" };
    juce::Label zoomLabel;
    juce::Label countLabel;
    juce::TextButton closeButton { "CLOSE" };
    juce::TextButton presetsTab { "PRESETS" }, sectionsTab { "SECTIONS" }, mapTab { "MAP" };
    FenkPresetMapView mapView;   // MAP (FenkPresetMapWiring.cpp)
    juce::TextButton autoPreviewButton { "AUTO-PREVIEW" };
    bool autoPreview = false;
    juce::Label lockLabel;
    juce::OwnedArray<juce::TextButton> lockToggles;
    int lockMask = 0;
    juce::TextButton initButton { "INIT" }, revertButton { "REVERT" };
    juce::TextButton slotAButton { "A" }, slotBButton { "B" }, copyButton { "COPY" };
    std::unique_ptr<juce::Drawable> lockIcon;
    juce::Rectangle<int> lockIconArea;
    juce::TextButton clearFiltersButton { "CLEAR FILTERS" };
    juce::TextButton installPackButton { "INSTALL PACK..." };
    bool isDragOver = false;
    std::unique_ptr<juce::FileChooser> installChooser, exportChooser;
    juce::Viewport facetViewport;
    FenkPresetFacetRailHeader facetRail;
    FenkPresetTableCtrlBubble presetTable { "presets", this };
    FenkPresetTableCtrlBubble sectionTable { "sections", this };
    juce::Viewport infoViewport;
    juce::Component infoContent;
    juce::Component actionPanel;
    juce::Rectangle<int> infoArea;
    InfoTextArea infoText;
    SectionInfoTextArea sectionInfoText;
    juce::TextButton loadButton { "LOAD" }, editInfoButton { "EDIT INFO" }, deleteButton { "DELETE" };
    juce::TextButton reanalyzeButton { "RE-ANALYZE" }, mutateButton { "MUTATE" };
    juce::TextButton prevButton { "<" }, nextButton { ">" };
    FenkStarButton favoriteStar;
    juce::Label positionLabel;
    FenkRatingDots ratingDots;
    juce::TextButton playButton { "PLAY" }, loopButton { "LOOP" };
    juce::TextButton applyButton { "APPLY" }, appendButton { "APPEND" }, auditionButton { "AUDITION" };
    juce::TextButton saveSectionButton { "SAVE SECTION FROM CURRENT" };
    juce::TextButton createPackButton { "CREATE FENKPACK FROM SELECTED..." };
    juce::TextButton moveToPackButton { "MOVE TO PACK..." }, copyToPackButton { "COPY TO PACK..." };
    juce::TextButton addTagButton { "ADD TAG..." }, setTypeButton { "SET TYPE..." };
    juce::TextButton favoriteButton { "FAVORITE" }, unfavoriteButton { "UNFAVORITE" };
    juce::TextButton deleteSelectedButton { "DELETE SELECTED..." };
    bool batchMode = false;
    bool suppressSelectionChange = false;
    bool reloading = false;
    juce::TooltipWindow tooltipWindow { this, 500 };

    //==========================================================================
    // MAP view and MUTATE overlay (FenkPresetMapWiring.cpp).
    // Over the whole content, hidden until MUTATE.
    FenkPresetMutateOverlay mutateOverlay;
    // A projection for the current map generation: points, loadings, marks.
    void applyMapPca (const fenkfp::FenkPcaResult& result);
    // The map's marks follow the loaded preset and the selected row.
    void refreshMapMarks();
    // MUTATE: the overlay on the loaded sound (nothing without a processor).
    void openMutateOverlay();
    // Every way out of the overlay but its own buttons: the audition ends first.
    void closeMutateOverlay();
    std::uint64_t currentMapGeneration() const noexcept { return mapGeneration; }

    //==========================================================================
    // Facet rail, facet value lists, packs (FenkPresetBrowserContentFacets.cpp,
    // ...FacetEdit.cpp, ...Packs.cpp).
    using FacetGroup = fenkbrowser::FacetGroup;
    using FacetRow = fenkbrowser::FacetRow;
    std::vector<FacetGroup> facetGroups;
    fenkbrowser::FacetAnchors facetAnchors;

    // The click handler of every rail row (changes the selection, saves it
    // and re-filters; the rail is rebuilt, so the row is gone afterwards).
    void handleFacetClick (const juce::String& group, const juce::String& value, const juce::ModifierKeys& mods);
    // Entries of the library that pass the search and every other group and
    // match this value.
    int countPresetFacetValue (const juce::String& group, const juce::String& value) const;
    void saveFacetSelection();
    void restoreFacetSelection();
    void rebuildPresetFacetGroups();
    void rebuildSectionFacetGroups();
    juce::String facetHeaderTooltip (const juce::String& title) const;

    // GENRE / CHARACTER lists: header and row menus (built, then shown at
    // the mouse; the handlers are public for the tests), the name prompt and
    // the rename with its optional rewrite of User and Imported presets.
    juce::PopupMenu buildFacetGroupMenu (const juce::String& group, juce::StringArray& hiddenValues) const;
    void showFacetGroupMenu (const juce::String& group);
    void handleFacetGroupMenuResult (const juce::String& group, const juce::StringArray& hiddenValues, int result);
    void addFacetValue (FenkPresetFacets::Facet facet, const juce::String& value);
    void resetFacetListConfirmed (FenkPresetFacets::Facet facet, int result);
    juce::PopupMenu buildFacetRowMenu (const juce::String& group, FacetRow::Kind kind) const;
    void showFacetRowMenu (const juce::String& group, const juce::String& value, FacetRow::Kind kind);
    void handleFacetRowMenuResult (const juce::String& group, const juce::String& value, int result);
    void promptFacetName (FenkPresetFacets::Facet facet, const juce::String& title, const juce::String& message,
                          const juce::String& initialText, const juce::String& exceptValue,
                          std::function<void (const juce::String&)> onAccept);
    void acceptFacetName (FenkPresetFacets::Facet facet, const juce::String& title, const juce::String& message,
                          const juce::String& text, const juce::String& exceptValue,
                          std::function<void (const juce::String&)> onAccept);
    void renameFacetValue (FenkPresetFacets::Facet facet, const juce::String& value);
    void confirmFacetRename (FenkPresetFacets::Facet facet, const juce::String& oldValue, const juce::String& newName);
    void handleFacetRenameChoice (FenkPresetFacets::Facet facet, const juce::String& oldValue,
                                  const juce::String& newName, const juce::StringArray& paths, int result);
    void applyFacetRename (FenkPresetFacets::Facet facet, const juce::String& oldValue, const juce::String& newName,
                           const juce::StringArray& paths);
    void rebuildCurrentFacetGroups();
    void createFacetToggles (bool presetsView);

    // Packs: install (with the MERGE / REPLACE question), the pack row menu,
    // export to a chosen file and deletion to the trash.
    void finishPackInstall (const juce::File& archive, bool replace);
    juce::PopupMenu buildPackContextMenu (const juce::String& packKey) const;
    void showPackContextMenu (const juce::String& packKey);
    void handlePackMenuResult (const juce::String& packKey, int result);
    void exportPackToFile (const FenkPresetLibrary::PackInfo& pack, const std::vector<PresetEntry>& presets,
                           const juce::String& author, const juce::File& chosen);
    void deletePackConfirmed (int result, const FenkPresetLibrary::PackInfo& pack);
    const FenkPresetLibrary::PackInfo* findPack (const juce::String& packKey) const;
    // Documents/<sanitised name>.fenkpack: the file an export chooser proposes.
    static juce::File proposedPackFile (const juce::String& name);
    // "N preset(s) exported to "file"." and the missing sources, one per line.
    static juce::String exportReport (int count, const juce::File& file, const juce::StringArray& missing);

    //==========================================================================
    // Info panels and the list's batch operations
    // (FenkPresetBrowserContentInfo.cpp, ...Batch.cpp).
    void showBatchInfo();
    std::vector<InfoTextArea::SimilarPreset> findSimilarPresets (const PresetEntry& entry) const;
    void handleSimilarClick (int index);
    void handleSimilarDoubleClick (int index);
    // New descriptors arrived: only the similar list of the shown preset is renewed.
    void refreshSimilarPresets();

    // The writable pack folders (move / copy targets, "" = Unsorted) and the
    // read-only rule of the batch operations.
    juce::StringArray writablePackFolders() const;
    bool isInReadOnlyPack (const PresetEntry& entry) const;
    static juce::String packMenuLabel (const juce::String& folder);

    // Menu ids: moves and copies in ranges that never meet, whatever the
    // number of packs.
    static constexpr int listMenuMoveBase = 10000, listMenuCopyBase = 20000;
    static constexpr int listMenuNewPackMove = 190, listMenuNewPackCopy = 290;
    juce::PopupMenu buildListContextMenu (const std::vector<PresetEntry>& selection,
                                          const juce::StringArray& packs) const;
    void showListContextMenu();
    void handleListMenuResult (int result, const juce::StringArray& packs);
    void showMoveOrCopyMenu (bool move);
    void showSetTypeMenu();
    void promptNewPackThenMoveOrCopy (bool move);
    void acceptNewPackName (const juce::String& typed, bool move);
    void moveOrCopySelectionToPack (const juce::String& packFolder, bool move);
    void batchCreatePackFromSelected();
    void chooseNewPackFile (const std::vector<PresetEntry>& selection, const juce::String& name,
                            const juce::String& author);
    void exportSelectionToFile (const std::vector<PresetEntry>& selection, const juce::String& name,
                                const juce::String& author, const juce::File& chosen);
    void renameSelected();
    bool canRenameEntry (const PresetEntry& entry) const;
    void promptPresetRename (const PresetEntry& entry, const juce::String& initialText);
    void acceptPresetRename (const PresetEntry& entry, const juce::String& typed);
    void renamePresetFile (const juce::File& presetFile, const juce::String& newName);
    void batchAddTag();
    void applyBatchTags (const std::vector<PresetEntry>& selection, const juce::String& typed);
    void batchSetType (const juce::String& type);
    void setFavoriteForSelection (bool favourite);
    void batchDeleteSelected();
    void deleteSelectedConfirmed (const std::vector<PresetEntry>& selection);
    void wireBatchButtons();
    void showBatchReport (const juce::String& verb, int done, int readOnlySkipped, int nameExistsSkipped, int failed);

    //==========================================================================
    // Parts of resized, also run when the info text changes.
    void layoutFacetRail (int width);
    void layoutInfoText (int width);
    // The info text's width in its viewport: inside the scroll bar's room and
    // a margin each side, so no left-aligned line starts on the panel's edge.
    static constexpr int infoTextInset = 6;
    int infoTextWidth() const;
    void layoutActionPanel();
    void setBatchMode (bool on);

    // The widths the layout measures: the tab words and the lock toggles in
    // the UI font at height 10.
    std::vector<int> tabTextWidths() const;
    std::vector<int> lockToggleWidths() const;

    // The table of the current view, and the one the search box hands the
    // keyboard to.
    juce::TableListBox& currentTable() noexcept;

private:
    // Construction steps, in order.
    void setUpTitleAndSearch();
    void setUpZoomAndCloseButtons();
    void setUpViewTabs();
    void setUpLockRow();
    void setUpFacetRail();
    void setUpTablesAndInfo();
    void setUpActionButtons();
    void wireFacetAndInfoPanels();

    FenkUserSettings* settings() const noexcept;
    fenkbrowser::Marks readMarks() const;
    void configureButton (juce::TextButton& button, const juce::String& tooltip);
    void configureColumns();
    void applyViewVisibility();
    void closeSequence();
    // The facet rail, info panels and map live in components of their own;
    // these are the content's points of contact with them.
    void requestMapPca();
    void wireMapAndMutation();
    void resortCurrentView (bool scrollToRow);
    void refreshCurrentInfo();
    void wireActionButtons();
    void loadIfNotCurrent (const PresetEntry& entry);
    void launchInstallChooser();

    // A filter run in MAP mode asks for one new projection, 200 ms after the
    // last of a burst of changes.
    bool mapRequestPending = false;
    double mapRequestStamp = 0.0;
    std::uint64_t mapGeneration = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FenkPresetBrowserContent)
};
