// The browser content's facet rail: the groups and counts of both views, the
// row toggles, clicks, the rail layout and the stored selection.
#include "ui/browser/FenkPresetBrowserContent.h"

#include "library/FenkPresetFacets.h"
#include "library/FenkUserSettings.h"
#include "processor/FenkAudioProcessor.h"
#include "ui/browser/FenkPresetBrowserSort.h"

#include <algorithm>

namespace
{
constexpr const char* rowTooltip =
    "Click to filter by only this. Ctrl/Cmd-click to toggle just this row. Shift-click to select a range in this group.";
constexpr const char* listRowTooltip =
    "Click to filter by only this. Ctrl/Cmd-click to toggle just this row. Shift-click to select a range in this "
    "group. Right-click to edit your list.";
// In createFacetToggles, rows of kind LibraryOnly in the GENRE and CHARACTER groups get this text,
// and the other rows of those two groups get listRowTooltip.
constexpr const char* libraryRowTooltip =
    "In your library but not in your list. Right-click to add it to your list. Click to filter by only this. "
    "Ctrl/Cmd-click to toggle just this row.";

// Takes the list by value, so the caller's copy keeps its order. The sort is stable: names that
// compareNames treats as equal stay in their incoming order.
juce::StringArray sortedIgnoringCase (juce::StringArray list)
{
    std::stable_sort (list.begin(), list.end(), [] (const juce::String& a, const juce::String& b)
                      { return fenkbrowser::compareNames (a, b) < 0; });
    return list;
}

// Leaves count and toggle at their defaults. The rebuild methods fill in the count, and
// createFacetToggles adds the toggle afterwards.
fenkbrowser::FacetRow makeRow (const juce::String& value, fenkbrowser::FacetRow::Kind kind = fenkbrowser::FacetRow::BuiltIn)
{
    fenkbrowser::FacetRow row;
    row.value = value;
    row.kind = kind;
    return row;
}

// The comparison is exact, so it needs the group key as written here. These two groups stay in the
// preset rail even without rows, and their rows and headers offer list editing.
bool isListGroup (const juce::String& group)
{
    return group == "GENRE" || group == "CHARACTER";
}
} // namespace

//==============================================================================
// Counts

int FenkPresetBrowserContent::countPresetFacetValue (const juce::String& group, const juce::String& value) const
{
    // Gives the same number a rail row shows: entries that pass the search and the other groups'
    // selections and also match the value. If 10 entries pass and 3 of them match, the result is
    // 3, whatever else is selected in this group.
    const auto marks = readMarks();
    int n = 0;
    for (const auto& entry : library.entries)
        if (fenkbrowser::matchesSearch (entry.meta, searchText)
            && fenkbrowser::presetPassesFacets (entry, facetSelection, group, marks)
            && fenkbrowser::presetMatchesFacetValue (entry, group, value, marks))
            ++n;
    return n;
}

//==============================================================================
// Building the rails

void FenkPresetBrowserContent::rebuildPresetFacetGroups()
{
    // Read once here and used for every count below, so all rows are counted against the same
    // marks.
    const auto marks = readMarks();
    auto* s = settings();

    // Collected from the whole library, not from the filtered entries. Values without a passing
    // entry are dealt with after counting.
    juce::StringArray authors, tags, genresUsed, charactersUsed;
    for (const auto& entry : library.entries)
    {
        if (entry.meta.author.isNotEmpty())
            authors.add (entry.meta.author);
        for (const auto& t : entry.meta.tags)
            tags.add (t);
        for (const auto& v : entry.meta.genres)
            genresUsed.add (v);
        for (const auto& v : entry.meta.character)
            charactersUsed.add (v);
    }

    std::vector<FacetGroup> groups;
    // The returned reference points into the vector and the next push_back can invalidate it. That
    // is why each group is filled inside its own scope before the next addGroup call.
    auto addGroup = [&groups] (const juce::String& key) -> FacetGroup&
    {
        groups.push_back ({});
        groups.back().key = key;
        groups.back().title = key;
        return groups.back();
    };

    {
        auto& quick = addGroup ("QUICK");
        for (const char* v : { "FAVORITES", "RECENT", "UNTAGGED" })
            quick.rows.push_back (makeRow (v));
    }
    {
        auto& packs = addGroup ("PACK");
        // The row value is the pack's display name, not its folder. findPack looks packs up by
        // that same name.
        for (const auto& pack : library.packs)
            packs.rows.push_back (makeRow (pack.name));
    }
    {
        auto& group = addGroup ("AUTHOR");
        for (const auto& a : sortedIgnoringCase (FenkPresetMeta::cleanList (authors)))
            group.rows.push_back (makeRow (a));
    }
    {
        auto& group = addGroup ("TYPE");
        for (const char* t : FenkPresetMeta::builtInTypes)
            group.rows.push_back (makeRow (t));
    }
    for (const auto facet : { FenkPresetFacets::genre, FenkPresetFacets::character })
    {
        auto& group = addGroup (facet == FenkPresetFacets::genre ? "GENRE" : "CHARACTER");
        const auto builtIn = FenkPresetFacets::builtInValues (facet);
        // Without settings the lists are default-constructed, so no stored user edits are applied.
        const auto lists = s != nullptr ? FenkPresetFacets::load (*s, facet) : FenkPresetFacets::Lists();
        // A visible value counts as built-in if the built-in list holds it in whatever letter
        // case; otherwise the row is Custom. List rows come first, and values found only in the
        // library follow them.
        for (const auto& v : FenkPresetFacets::visibleValues (builtIn, lists))
            group.rows.push_back (makeRow (v, FenkPresetFacets::indexOfIgnoreCase (builtIn, v) >= 0 ? FacetRow::BuiltIn
                                                                                                    : FacetRow::Custom));
        const auto used = facet == FenkPresetFacets::genre ? genresUsed : charactersUsed;
        for (const auto& v : FenkPresetFacets::valuesInUse (builtIn, lists.custom, used))
            group.rows.push_back (makeRow (v, FacetRow::LibraryOnly));
    }
    {
        auto& group = addGroup ("TAGS");
        for (const auto& t : sortedIgnoringCase (FenkPresetMeta::cleanList (tags)))
            group.rows.push_back (makeRow (t));
    }

    // Counts: each group's passing entries once (the group's own selection
    // skipped), then every row against them.
    for (auto& group : groups)
    {
        // Pointers into library.entries, valid because nothing in this loop changes the library.
        // Filtering once per group avoids running the search and facet tests again for each row.
        std::vector<const PresetEntry*> passing;
        for (const auto& entry : library.entries)
            if (fenkbrowser::matchesSearch (entry.meta, searchText)
                && fenkbrowser::presetPassesFacets (entry, facetSelection, group.key, marks))
                passing.push_back (&entry);
        // One entry can raise several rows, for instance one per tag, so a group's counts may add
        // up to more than its passing entries.
        for (auto& row : group.rows)
            for (const auto* entry : passing)
                if (fenkbrowser::presetMatchesFacetValue (*entry, group.key, row.value, marks))
                    ++row.count;
        // These groups keep rows with a zero count, which are then drawn dimmed. PACK, AUTHOR and
        // TAGS lose such rows; facetSelection itself is not touched here.
        const bool keepAll = group.key == "QUICK" || group.key == "TYPE" || isListGroup (group.key);
        if (! keepAll)
            group.rows.erase (std::remove_if (group.rows.begin(), group.rows.end(),
                                              [] (const FacetRow& r) { return r.count <= 0; }),
                              group.rows.end());
    }
    // Runs after the row removal so that groups emptied by it go too. GENRE and CHARACTER stay
    // because their header is where the user adds values or brings hidden ones back.
    groups.erase (std::remove_if (groups.begin(), groups.end(),
                                  [] (const FacetGroup& g) { return g.rows.empty() && ! isListGroup (g.key); }),
                  groups.end());

    // Replacing the groups destroys the old rows and their toggles. It has to happen before
    // createFacetToggles, which walks facetGroups.
    facetGroups = std::move (groups);
    createFacetToggles (true);
}

void FenkPresetBrowserContent::rebuildSectionFacetGroups()
{
    const auto marks = readMarks();
    // The skipped key is the group being counted, so selecting one value does not push its
    // neighbours' counts to zero.
    auto passes = [&] (const fenksections::SectionPresetEntry& e, const char* skipped)
    { return fenkbrowser::matchesSearch (e.meta, searchText) && fenkbrowser::sectionPassesFacets (e, facetSelection, skipped, marks); };

    std::vector<FacetGroup> groups;
    {
        FacetGroup family;
        family.key = family.title = "FAMILY";
        // One row per family in index order, including families with no passing entry.
        for (int f = 0; f < fenksections::numFamilies; ++f)
        {
            auto row = makeRow (fenksections::familyText (f));
            // The clamp puts an out-of-range family under the nearest end: -1 counts for family 0,
            // and numFamilies counts for the last one. Each section preset therefore belongs to
            // exactly one row.
            for (const auto& e : sectionLibrary)
                if (juce::jlimit (0, fenksections::numFamilies - 1, e.family) == f && passes (e, "FAMILY"))
                    ++row.count;
            family.rows.push_back (std::move (row));
        }
        groups.push_back (std::move (family));
    }
    {
        // Exact texts in code point order: "Anna" and "anna" are two rows here.
        std::map<juce::String, int> authors;
        for (const auto& e : sectionLibrary)
            if (e.meta.author.isNotEmpty() && passes (e, "AUTHOR"))
                ++authors[e.meta.author];
        std::map<juce::String, int> tags;
        for (const auto& e : sectionLibrary)
            if (passes (e, "TAGS"))
                for (const auto& t : e.meta.tags)
                    ++tags[t];
        // The pairs hold pointers, so neither map is copied. An empty map produces no group, hence
        // no bare AUTHOR or TAGS header.
        for (const auto& [key, counts] : { std::make_pair ("AUTHOR", &authors), std::make_pair ("TAGS", &tags) })
        {
            if (counts->empty())
                continue;
            FacetGroup group;
            group.key = group.title = key;
            for (const auto& [value, count] : *counts)
            {
                auto row = makeRow (value);
                row.count = count;
                group.rows.push_back (std::move (row));
            }
            groups.push_back (std::move (group));
        }
    }
    {
        FacetGroup quick;
        quick.key = quick.title = "QUICK";
        // Both rows are kept even at zero. One entry can count for both, since being a favourite
        // and being recent are tested separately.
        auto favourites = makeRow ("FAVORITES"), recent = makeRow ("RECENT");
        for (const auto& e : sectionLibrary)
            if (passes (e, "QUICK"))
            {
                favourites.count += marks.isFavorite (e.file) ? 1 : 0;
                recent.count += marks.recentIndex (e.file) >= 0 ? 1 : 0;
            }
        quick.rows.push_back (std::move (favourites));
        quick.rows.push_back (std::move (recent));
        groups.push_back (std::move (quick));
    }

    facetGroups = std::move (groups);
    // With false, the toggles get no right-click menus; those belong to the preset rail.
    createFacetToggles (false);
}

void FenkPresetBrowserContent::rebuildCurrentFacetGroups()
{
    // Both views share facetGroups and facetSelection, so view must already be set when this runs.
    if (view == fenkbrowser::sectionsView)
        rebuildSectionFacetGroups();
    else
        rebuildPresetFacetGroups();
}

void FenkPresetBrowserContent::createFacetToggles (bool presets)
{
    // The handlers below can run after the browser has closed. The safe pointer is null by then
    // and the queued call does nothing.
    juce::Component::SafePointer<FenkPresetBrowserContent> safe (this);
    for (auto& group : facetGroups)
    {
        const auto found = facetSelection.find (group.key);
        const juce::StringArray selected = found != facetSelection.end() ? found->second : juce::StringArray();
        for (auto& row : group.rows)
        {
            auto toggle = std::make_unique<FenkFacetToggle>();
            // Upper case is for display. Clicks and the stored selection use row.value with its
            // own spelling.
            toggle->label = row.value.toUpperCase();
            toggle->count = row.count;
            toggle->dimmed = row.count == 0;
            toggle->italic = row.kind == FacetRow::LibraryOnly;
            // The match ignores case, so a selected "anna" lights both the "Anna" and the "anna"
            // row of the sections view. No notification is sent, because restoring the state is
            // not a click.
            toggle->setToggleState (selected.contains (row.value, true), juce::dontSendNotification);

            // The click rebuilds the rail, which deletes this toggle and this
            // function: run it after the click has unwound, with copies.
            const auto key = group.key, value = row.value;
            toggle->onClickWithModifiers = [safe, key, value] (const juce::ModifierKeys& mods)
            {
                juce::MessageManager::callAsync ([safe, key, value, mods]
                {
                    if (safe != nullptr)
                        safe->handleFacetClick (key, value, mods);
                });
            };
            toggle->setTooltip (rowTooltip);

            if (presets && key == "PACK")
            {
                // Deferred like the left click, and with its own copy of the value, so the menu
                // call does not depend on this toggle still existing.
                toggle->onRightClick = [safe, value]
                {
                    juce::MessageManager::callAsync ([safe, value]
                    {
                        if (safe != nullptr)
                            safe->showPackContextMenu (value);
                    });
                };
            }
            else if (presets && isListGroup (key))
            {
                // Copied, because the row may be gone when the menu call runs.
                const auto kind = row.kind;
                toggle->onRightClick = [safe, key, value, kind]
                {
                    juce::MessageManager::callAsync ([safe, key, value, kind]
                    {
                        if (safe != nullptr)
                            safe->showFacetRowMenu (key, value, kind);
                    });
                };
                toggle->setTooltip (kind == FacetRow::LibraryOnly ? libraryRowTooltip : listRowTooltip);
            }

            // The rail does not take ownership; the row does on the next line. Moving the pointer
            // leaves the component where it is, so the rail's child stays valid.
            facetRail.addAndMakeVisible (*toggle);
            row.toggle = std::move (toggle);
        }
    }
    // The rail may have no width before its first layout; 176 is used until then.
    layoutFacetRail (facetRail.getWidth() >= 1 ? facetRail.getWidth() : 176);
    facetRail.repaint();
}

void FenkPresetBrowserContent::layoutFacetRail (int width)
{
    // Each group takes one header line, one line per row and a closing gap. A group with three
    // rows is thus four pitches plus the gap high, and the first row of the rail starts at 4 plus
    // one pitch.
    int y = 4;
    facetRail.headers.clear();
    for (auto& group : facetGroups)
    {
        group.headerY = y;
        facetRail.headers.push_back ({ group.title, y });
        y += fenkbrowser::facetRowPitch;
        for (auto& row : group.rows)
        {
            // Leaves 2 pixels on both sides: a width of 176 gives toggles 172 wide. A row without
            // a toggle still takes up its line.
            if (row.toggle != nullptr)
                row.toggle->setBounds (2, y, width - 4, fenkbrowser::facetRowPitch);
            y += fenkbrowser::facetRowPitch;
        }
        y += fenkbrowser::facetGroupGap;
    }
    // The height follows from the content, while the width comes from the caller and is held to at
    // least 1.
    facetRail.setSize (juce::jmax (width, 1), y);
}

juce::String FenkPresetBrowserContent::facetHeaderTooltip (const juce::String& title) const
{
    // Works on titles because both rebuild methods set a group's title equal to its key. Other
    // headers get an empty text.
    if (! isListGroup (title))
        return {};
    return "Right-click to add your own " + title
           + " values, bring back hidden ones, or reset the list. Right-click a row to hide, rename or remove it. "
             "Italic rows are in your library but not in your list.";
}

//==============================================================================
// Clicks and persistence

void FenkPresetBrowserContent::handleFacetClick (const juce::String& groupIn, const juce::String& valueIn,
                                                 const juce::ModifierKeys& mods)
{
    // Copies: the caller's strings may belong to a row the re-filter deletes.
    const juce::String group (groupIn), value (valueIn);
    // Has to run while facetGroups still holds the rows the user clicked on; the rebuild below
    // replaces them.
    fenkbrowser::applyFacetClick (facetSelection, facetAnchors, facetGroups, group, value, mods);
    saveFacetSelection();
    if (view == fenkbrowser::sectionsView)
        rebuildSectionRows();
    else
        rebuildPresetRows();
}

void FenkPresetBrowserContent::saveFacetSelection()
{
    // Without settings the selection simply lasts as long as the component. The view picks the
    // key, so each view keeps its own stored selection.
    if (auto* s = settings())
        s->setValue (view == fenkbrowser::sectionsView ? fenkbrowser::sectionFacetsSettingKey
                                                       : fenkbrowser::presetFacetsSettingKey,
                     fenkbrowser::facetSelectionText (facetSelection));
}

void FenkPresetBrowserContent::restoreFacetSelection()
{
    // Cleared first, so that without settings the result is an empty selection and not the other
    // view's. Nothing is rebuilt here; that is left to the caller.
    facetSelection.clear();
    if (auto* s = settings())
        facetSelection = fenkbrowser::parseFacetSelection (
            s->getString (view == fenkbrowser::sectionsView ? fenkbrowser::sectionFacetsSettingKey
                                                            : fenkbrowser::presetFacetsSettingKey));
}
