// The browser's row model: which library entries a view lists under a search
// text and a facet selection, and in which order.
#include "library/FenkUserSettings.h"
#include "support/FenkTestUtils.h"
#include "ui/browser/FenkPresetBrowserFilter.h"
#include "ui/browser/FenkPresetBrowserSort.h"
#include "ui/browser/FenkPresetBrowserView.h"

#include <gtest/gtest.h>

#include <limits>

using namespace fenkbrowser;

namespace
{
// Checks the functions that filter, sort and remember the browser's rows, without opening a
// browser. Entries are built in memory under this root, which serves only as the base from which
// library keys such as "Other/D.xml" are derived. A test passes its entries through a filter or
// sort together with a Marks object, which supplies favourites, ratings and recent positions, and
// compares the resulting names in order. Tests that need marks or stored choices write them to a
// settings file in a temporary folder first and read them back through the functions under test.
const juce::File root ("/tmp/fenk-browser-rows/Presets");

// Describes a preset by position, so the order of the fields is part of every table below. Most
// fields are plain strings, and a new one inserted in the middle would shift the values after it
// without a compile error; add new fields at the end. Omitted fields take their defaults, so { "A"
// } is an untagged preset in the pack "User".
struct PresetSpec
{
    const char* name;
    const char* pack = "User";
    const char* type = "";
    const char* author = "";
    const char* modified = "";
    std::vector<juce::String> tags = {};
    std::vector<juce::String> genres = {};
    std::vector<juce::String> character = {};
    const char* description = "";
    const char* storedName = "";
};

PresetEntry makeEntry (const PresetSpec& s)
{
    PresetEntry e;
    // The path matters as much as the metadata, because marks are looked up by the file's path
    // relative to the root.
    e.file = root.getChildFile (juce::String (s.pack) + "/" + s.name + ".xml");
    e.packName = s.pack;
    e.meta.name = s.name;
    e.meta.pack = s.pack;
    e.meta.type = s.type;
    e.meta.author = s.author;
    e.meta.modified = s.modified;
    e.meta.description = s.description;
    e.meta.storedName = s.storedName;
    e.meta.tags = s.tags;
    e.meta.genres = s.genres;
    e.meta.character = s.character;
    return e;
}

// The order of the specs becomes the library order. Tests rely on it for indices such as
// library[0] and for the order of rows that compare equal.
std::vector<PresetEntry> makeLibrary (std::initializer_list<PresetSpec> specs)
{
    std::vector<PresetEntry> out;
    for (const auto& s : specs)
        out.push_back (makeEntry (s));
    return out;
}

// Works for presets and sections alike, since both keep their name in meta.name. Comparing the
// returned array checks membership, order and letter case at once.
template <typename Entry>
juce::StringArray namesOf (const std::vector<Entry>& rows)
{
    juce::StringArray names;
    for (const auto& r : rows)
        names.add (r.meta.name);
    return names;
}

// The family is a plain int so that a test can pass a value outside the known families, such as 9.
fenksections::SectionPresetEntry makeSection (const char* name, int family, const char* author = "",
                                              std::vector<juce::String> tags = {})
{
    fenksections::SectionPresetEntry e;
    e.file = root.getChildFile (juce::String ("Sections/") + name + ".xml");
    e.meta.name = name;
    e.meta.author = author;
    e.meta.tags = std::move (tags);
    e.family = family;
    return e;
}

// A settings file of the test's own, with marks written through the library.
struct MarksFixture
{
    // Must stay above settings: members are constructed in declaration order and settings takes
    // its path from this folder. Destruction runs the other way, so settings goes before its
    // folder does.
    fenktest::TempFolder temp;
    FenkUserSettings settings { temp.folder.getChildFile ("Fenk.settings"), {} };

    // Reads the settings anew on each call, so write the marks first and call this afterwards.
    Marks marks() const { return Marks::read (&settings, root); }
    // Gives the same relative path that Marks uses for its lookups, so marks written with it
    // belong to the entry.
    juce::String key (const PresetEntry& e) const { return FenkPresetLibrary::relativePath (e.file, root); }
};
} // namespace

//==============================================================================
TEST (PresetBrowserRows, SearchLooksForTheWholeTextInNameAuthorDescriptionAndTagsOnly)
{
    // The words are planted in fields that must not match as well as in those that must: "Subbass"
    // also stands in a pack name, and "Techno" and "Dark" appear only as genre and character. The
    // last name ends in a space so that a search with a trailing space has something to find.
    const auto library = makeLibrary ({
        { "Warm Pad", "Analog Pack", "Pad", "", "", { "analog" } },
        { "Bass One", "User", "Bass", "Ann", "", {}, {}, {}, "a growling subbass" },
        { "Lead", "User", "Lead", "", "", {}, { "Techno" }, { "Dark" }, "", "Old Lead Name" },
        { "Keys ", "Subbass Pack", "Keys" },
    });

    struct Case
    {
        const char* text;
        juce::StringArray expected;
    };
    const Case cases[] = {
        { "", { "Warm Pad", "Bass One", "Lead", "Keys " } },
        { "ANALOG", { "Warm Pad" } },              // a tag, in another letter case
        { "SUBBASS", { "Bass One" } },             // inside a word of the description; not the pack
        { "GROWL", { "Bass One" } },
        { "ann", { "Bass One" } },                 // the author
        { "old lead", { "Lead" } },                // the stored name
        { "warm pad", { "Warm Pad" } },
        { "pad warm", {} },                        // words only in their order
        { "warm  pad", {} },                       // and with their spacing
        { "Pad ", {} },                            // a trailing space is searched for
        { "keys ", { "Keys " } },
        { "techno", {} },                          // genres are not searched
        { "dark", {} },                            // nor the character
        { "Bass", { "Bass One" } },                // nor the type ("Bass" matches by name only)
    };
    // Neither facets nor marks are given, so the text alone decides which rows remain.
    for (const auto& c : cases)
        EXPECT_EQ (namesOf (filterPresets (library, c.text, {}, Marks {})), c.expected) << "'" << c.text << "'";
}

TEST (PresetBrowserRows, FacetGroupsAreAlternativesWithinAndAllRequiredAcross)
{
    // "Factory" and "factory", like "Kim" and "kim", differ only in case, to show that one facet
    // value collects both spellings.
    const auto library = makeLibrary ({
        { "A", "Factory", "Pad", "Kim", "", {}, { "Ambient" } },
        { "B", "factory", "Bass", "kim", "", {}, { "Techno" } },
        { "C", "User", "Pad", "", "", {}, { "Techno" }, { "Dark" } },
        { "D", "User", "Lead" },                       // a type alone: not untagged
        { "E", "User", "", "", "", { "solo" } },       // a tag alone: not untagged
        { "F", "User" },                               // nothing: untagged
    });

    struct Case
    {
        FacetSelection selection;
        juce::StringArray expected;
    };
    // Take the case with both GENRE and TYPE: the genres admit A, B and C, then TYPE "PAD" drops
    // B, whose type is Bass, and leaves A and C.
    const Case cases[] = {
        { {}, { "A", "B", "C", "D", "E", "F" } },
        { { { "GENRE", { "Ambient", "techno" } } }, { "A", "B", "C" } },
        { { { "GENRE", { "Ambient", "Techno" } }, { "TYPE", { "PAD" } } }, { "A", "C" } },
        { { { "PACK", { "FACTORY" } } }, { "A", "B" } },
        { { { "AUTHOR", { "KIM" } } }, { "A", "B" } },
        { { { "CHARACTER", { "dark" } } }, { "C" } },
        { { { "TAGS", { "SOLO" } } }, { "E" } },
        { { { "QUICK", { "UNTAGGED" } } }, { "F" } },
        { { { "QUICK", { "untagged" } } }, {} },              // QUICK values compare exactly
        { { { "GENRE", {} } }, { "A", "B", "C", "D", "E", "F" } },   // an empty group imposes nothing
        { { { "COLOUR", { "Red" } } }, {} },                   // an unknown group rejects every entry
        // Without settings nothing is a favourite or recent.
        { { { "QUICK", { "FAVORITES" } } }, {} },
        { { { "QUICK", { "RECENT" } } }, {} },
    };
    // The index is printed on failure because several cases share the same expected rows.
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (namesOf (filterPresets (library, {}, cases[i].selection, Marks {})), cases[i].expected)
            << "case " << i;

    // The rail's counts leave the group they count out, by its exact key.
    const FacetSelection selection { { "GENRE", { "Ambient" } }, { "TYPE", { "Bass" } } };
    // Entry B is Techno and Bass, so it fails the GENRE group and passes TYPE. Leaving GENRE out
    // lets it through, while "genre" names no group of the selection, so nothing is left out.
    EXPECT_FALSE (presetPassesFacets (library[1], selection, {}, Marks {}));
    EXPECT_TRUE (presetPassesFacets (library[1], selection, "GENRE", Marks {}));
    EXPECT_FALSE (presetPassesFacets (library[1], selection, "genre", Marks {}));
}

TEST (PresetBrowserRows, MarksFollowTheLibraryKeyRules)
{
    MarksFixture f;
    const auto library = makeLibrary ({ { "A" }, { "B" }, { "C" }, { "D", "Other" } });
    // A favourite matches ignoring case, a rating and a recent position only exactly.
    FenkPresetLibrary::saveFavorites (f.settings, { f.key (library[0]).toLowerCase(), f.key (library[3]) });
    FenkPresetLibrary::setRating (f.settings, f.key (library[1]), 4);
    // C is rated under an upper-cased key, so the exact lookup misses it and reports 0, the value
    // of an unrated preset.
    FenkPresetLibrary::setRating (f.settings, f.key (library[2]).toUpperCase(), 5);
    // The latest push gets index 0, so B ends at 0 and C at 1. A was pushed under an upper-cased
    // key and is not found, which reads as -1.
    FenkPresetLibrary::pushRecent (f.settings, f.key (library[0]).toUpperCase());
    FenkPresetLibrary::pushRecent (f.settings, f.key (library[2]));
    FenkPresetLibrary::pushRecent (f.settings, f.key (library[1]));

    const auto marks = f.marks();
    EXPECT_EQ (marks.keyOf (library[3].file), "Other/D.xml");
    EXPECT_TRUE (marks.isFavorite (library[0].file));
    EXPECT_FALSE (marks.isFavorite (library[1].file));
    EXPECT_TRUE (marks.isFavorite (library[3].file));
    EXPECT_EQ (marks.rating (library[1].file), 4);
    EXPECT_EQ (marks.rating (library[2].file), 0);
    EXPECT_EQ (marks.recentIndex (library[1].file), 0);
    EXPECT_EQ (marks.recentIndex (library[2].file), 1);
    EXPECT_EQ (marks.recentIndex (library[0].file), -1);

    EXPECT_EQ (namesOf (filterPresets (library, {}, { { "QUICK", { "FAVORITES" } } }, marks)),
               juce::StringArray ({ "A", "D" }));
    EXPECT_EQ (namesOf (filterPresets (library, {}, { { "QUICK", { "RECENT" } } }, marks)),
               juce::StringArray ({ "B", "C" }));
    // Two QUICK values are alternatives like those of other groups: A and D are favourites, B and
    // C recent, and the union keeps the library order.
    EXPECT_EQ (namesOf (filterPresets (library, {}, { { "QUICK", { "RECENT", "FAVORITES" } } }, marks)),
               juce::StringArray ({ "A", "B", "C", "D" }));
}

TEST (PresetBrowserRows, SectionFacetsUseFamilyAuthorTagsAndQuick)
{
    MarksFixture f;
    const std::vector<fenksections::SectionPresetEntry> library {
        makeSection ("Osc", fenksections::engines, "Kim", { "warm" }),
        makeSection ("Env", fenksections::envelopes, "Lee"),
        makeSection ("Odd", 9),   // out of range: counts as RESPONSE CURVES
    };
    // The fixture's key() takes presets only, so the section's key is built directly from its
    // path.
    FenkPresetLibrary::saveFavorites (f.settings, { FenkPresetLibrary::relativePath (library[1].file, root) });

    struct Case
    {
        FacetSelection selection;
        juce::StringArray expected;
    };
    // Only the family text and QUICK are case-sensitive here; author and tag match in any case. A
    // group that sections do not know, such as TYPE, rejects every row, as an unknown group does
    // for presets.
    const Case cases[] = {
        { { { "FAMILY", { "ENGINES" } } }, { "Osc" } },
        { { { "FAMILY", { "engines" } } }, {} },        // the family text compares exactly
        { { { "FAMILY", { "RESPONSE CURVES" } } }, { "Odd" } },
        { { { "AUTHOR", { "kim" } } }, { "Osc" } },
        { { { "TAGS", { "WARM" } } }, { "Osc" } },
        { { { "QUICK", { "FAVORITES" } } }, { "Env" } },
        { { { "TYPE", { "Pad" } } }, {} },              // no TYPE group in SECTIONS
        { { { "QUICK", { "UNTAGGED" } } }, {} },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (namesOf (filterSections (library, {}, cases[i].selection, f.marks())), cases[i].expected)
            << "case " << i;

    // Without settings the QUICK values hide every section row too.
    EXPECT_TRUE (filterSections (library, {}, { { "QUICK", { "FAVORITES" } } }, Marks {}).empty());
    // The letter "O" begins both names, and "Env" by "Lee" contains none.
    EXPECT_EQ (namesOf (filterSections (library, "O", {}, Marks {})), juce::StringArray ({ "Osc", "Odd" }));
}

TEST (PresetBrowserRows, CountTextIsShownSlashTotal)
{
    EXPECT_EQ (countText (3, 12), "3 / 12");
    EXPECT_EQ (countText (0, 0), "0 / 0");
}

//==============================================================================
TEST (PresetBrowserSort, KeysOrderPresetsAsTheirRulesSay)
{
    MarksFixture f;
    // The fields are chosen so that each key gives ties, gaps or case differences to settle. The
    // dates are in ISO form, which sorts as text in time order; the two newest are one second
    // apart, and "pad 2" has none.
    const auto library = makeLibrary ({
        { "Pad 2", "Beta", "Pad", "zed", "2025-01-02T00:00:00Z" },
        { "Pad 10", "alpha", "", "Amy", "2026-03-01T08:05:09Z" },
        { "pad 2", "Alpha", "bass", "amy" },
        { "Zip", "beta", "Lead", "", "2024-12-31T23:59:59Z" },
        { "Échelle", "Gamma", "Pad", "Bo", "2026-03-01T08:05:10Z" },
    });
    FenkPresetLibrary::setRating (f.settings, f.key (library[3]), 5);
    FenkPresetLibrary::setRating (f.settings, f.key (library[0]), 2);
    // The later push is the more recent, so "Zip" precedes "Pad 10" under the RECENT key.
    FenkPresetLibrary::pushRecent (f.settings, f.key (library[1]));
    FenkPresetLibrary::pushRecent (f.settings, f.key (library[3]));
    FenkPresetLibrary::saveFavorites (f.settings, { f.key (library[4]) });
    const auto marks = f.marks();

    struct Case
    {
        int key;
        juce::StringArray expected;
    };
    // Equal upper-cased names ("Pad 2" / "pad 2") keep the library order
    // (the sort is stable), so the table can name one order.
    const Case cases[] = {
        { sortName, { "Pad 10", "Pad 2", "pad 2", "Zip", "Échelle" } },   // code points: É after Z
        { sortPack, { "Pad 10", "pad 2", "Pad 2", "Zip", "Échelle" } },
        { sortType, { "Pad 10", "pad 2", "Zip", "Pad 2", "Échelle" } },   // the empty type first
        { sortAuthor, { "Zip", "Pad 10", "pad 2", "Échelle", "Pad 2" } },
        { sortModified, { "Échelle", "Pad 10", "Pad 2", "Zip", "pad 2" } },
        { sortRating, { "Zip", "Pad 2", "Pad 10", "pad 2", "Échelle" } },
        { sortRecent, { "Zip", "Pad 10", "Pad 2", "pad 2", "Échelle" } },
        { sortFavorite, { "Échelle", "Pad 10", "Pad 2", "pad 2", "Zip" } },
        { sortFamily, { "Pad 2", "Pad 10", "pad 2", "Zip", "Échelle" } },   // no order in PRESETS
    };
    // Forwards means best first for some keys: newest date, highest rating, most recent,
    // favourites. Rows that tie on the key fall back to the name. Under FAVORITE only "Échelle" is
    // marked, and the rest become "Pad 10", "Pad 2", "pad 2", "Zip", although the library starts
    // with "Pad 2".
    for (const auto& c : cases)
    {
        auto rows = library;
        sortPresetRows (rows, { c.key, true }, marks);
        EXPECT_EQ (namesOf (rows), c.expected) << sortKeyName (c.key);

        // Backwards is the exact mirror, second keys and unsorted keys included.
        auto backwards = library;
        // Starts from the library again, not from the sorted rows. Merely inverting the comparison
        // would leave the equal names as "Pad 2", "pad 2"; the mirror requires "pad 2" first.
        sortPresetRows (backwards, { c.key, false }, marks);
        // Reversed only after the forward order has been checked, since the array then serves as
        // the expected mirror.
        std::reverse (rows.begin(), rows.end());
        EXPECT_EQ (namesOf (backwards), namesOf (rows)) << sortKeyName (c.key) << " backwards";
    }
}

TEST (PresetBrowserSort, EntriesWithEmptyFieldsSortWithoutFault)
{
    // Covers an empty name, an empty pack and both together, next to an ordinary entry.
    auto rows = makeLibrary ({ { "" }, { "B", "" }, { "", "" }, { "a" } });
    // Runs one step beyond the valid keys at both ends, so an unknown key must also leave the rows
    // intact.
    for (int key = -1; key <= numSortKeys; ++key)
        for (bool forwards : { true, false })
        {
            auto copy = rows;
            // The constant distance gives the SIMILAR key a function to call and makes every entry
            // tie. The order is not of interest here, only that no row is lost.
            sortPresetRows (copy, { key, forwards }, Marks {}, [] (const PresetEntry&) { return 0.0f; });
            EXPECT_EQ (copy.size(), rows.size());
        }
    sortPresetRows (rows, { sortName, true }, Marks {});
    // Names compare in upper case, so "a" comes before "B"; by raw character codes "B" (66) would
    // precede "a" (97).
    EXPECT_EQ (namesOf (rows), juce::StringArray ({ "", "", "a", "B" }));
}

TEST (PresetBrowserSort, SimilarIsStableAndKeepsMissingDescriptorsLastInLibraryOrder)
{
    const auto library = makeLibrary ({ { "M1" }, { "Far" }, { "M2" }, { "Near" }, { "Same" }, { "Tie" }, { "Nan" } });
    const auto distance = [] (const PresetEntry& e)
    {
        const auto& n = e.meta.name;
        if (n == "Far") return 3.0f;
        if (n == "Near") return 1.0f;
        if (n == "Same") return 0.0f;
        if (n == "Tie") return 1.0f;
        // NaN compares false with everything, which breaks the strict ordering a standard sort
        // requires, so the sort has to treat it specially.
        if (n == "Nan") return std::numeric_limits<float>::quiet_NaN();
        // M1 and M2 end here: infinity stands for an entry without a descriptor.
        return std::numeric_limits<float>::infinity();
    };

    auto rows = library;
    sortPresetRows (rows, { sortSimilar, true }, Marks {}, distance);
    // "Near" and "Tie" are both at 1 and keep their library order. The two infinities and the NaN
    // form one group at the end, also in library order: M1, M2, Nan.
    EXPECT_EQ (namesOf (rows), juce::StringArray ({ "Same", "Near", "Tie", "Far", "M1", "M2", "Nan" }));

    // Without a reference descriptor the library order stays (reversed backwards).
    rows = library;
    sortPresetRows (rows, { sortSimilar, true }, Marks {});
    EXPECT_EQ (namesOf (rows), namesOf (library));
    // The forward call left the rows in library order, so going backwards must give exactly the
    // reversed library.
    sortPresetRows (rows, { sortSimilar, false }, Marks {});
    EXPECT_EQ (namesOf (rows), juce::StringArray ({ "Nan", "Tie", "Same", "Near", "M2", "Far", "M1" }));
}

TEST (PresetBrowserSort, SectionsSortByTheirKeysAndKeepFamilyOrderForPresetOnlyKeys)
{
    MarksFixture f;
    // The families already stand in their sort order, so the keys that only presets have can be
    // checked against the unchanged library. "A" and "a" are equal when case is ignored and show
    // what happens to ties.
    const std::vector<fenksections::SectionPresetEntry> library {
        makeSection ("b", fenksections::engines, "Zed"),
        makeSection ("C", fenksections::engines, "amy"),
        makeSection ("A", fenksections::post, "Bo"),
        makeSection ("a", fenksections::modulation, ""),
    };
    FenkPresetLibrary::setRating (f.settings, FenkPresetLibrary::relativePath (library[2].file, root), 3);

    struct Case
    {
        int key;
        juce::StringArray expected;
    };
    // Under NAME the equal pair stays "A", "a" as in the library. Under AUTHOR the empty name
    // leads, followed by amy, Bo and Zed. Under RATING the one rated section comes first and the
    // others follow by name.
    const Case cases[] = {
        { sortFamily, { "b", "C", "A", "a" } },
        { sortPack, { "b", "C", "A", "a" } },
        { sortType, { "b", "C", "A", "a" } },
        { sortSimilar, { "b", "C", "A", "a" } },
        { sortName, { "A", "a", "b", "C" } },
        { sortAuthor, { "a", "C", "A", "b" } },
        { sortRating, { "A", "a", "b", "C" } },
    };
    for (const auto& c : cases)
    {
        auto shuffled = library;
        std::swap (shuffled[0], shuffled[1]);   // FAMILY must sort, not merely keep
        // The swap gives the FAMILY case the start C, b, A, a. "C" and "b" share a family, so the
        // name has to put "b" first again. Other keys get the library as it is, because PACK, TYPE
        // and SIMILAR leave the order alone and cannot repair a shuffled one.
        auto rows = c.key == sortFamily ? shuffled : library;
        sortSectionRows (rows, { c.key, true }, f.marks());
        EXPECT_EQ (namesOf (rows), c.expected) << sortKeyName (c.key);

        sortSectionRows (rows, { c.key, false }, f.marks());   // sorts again, then mirrors
        auto mirrored = c.expected;
        std::reverse (mirrored.begin(), mirrored.end());
        EXPECT_EQ (namesOf (rows), mirrored) << sortKeyName (c.key) << " backwards";
    }
}

TEST (PresetBrowserSort, StoredChoiceUsesExactNamesAndFallsBackToTheViewDefault)
{
    struct Case
    {
        int view;
        const char* stored;   // nullptr: nothing stored
        int expected;
    };
    // The names are case-sensitive, and an unknown or empty one counts as nothing stored: PACK for
    // presets, FAMILY for sections. A valid name is accepted in either view, even where that view
    // has no order for it, such as SIMILAR for sections.
    const Case cases[] = {
        { presetsView, nullptr, sortPack },   { sectionsView, nullptr, sortFamily },
        { presetsView, "RATING", sortRating }, { sectionsView, "RATING", sortRating },
        { presetsView, "rating", sortPack },  { sectionsView, "Name", sortFamily },
        { presetsView, "", sortPack },        { sectionsView, "SIMILAR", sortSimilar },
        { presetsView, "FAMILY", sortFamily },
    };
    for (const auto& c : cases)
    {
        // A new folder for each case keeps a value stored by the previous one from being read
        // here.
        fenktest::TempFolder temp;
        FenkUserSettings settings (temp.folder.getChildFile ("Fenk.settings"), {});
        // Skipping the write leaves the key absent, which is a different case from storing an
        // empty string.
        if (c.stored != nullptr)
            settings.setValue (sortSettingKey (c.view), c.stored);
        const auto choice = loadSortChoice (&settings, c.view);
        EXPECT_EQ (choice.key, c.expected) << (c.stored != nullptr ? c.stored : "(none)");
        // No direction is stored in these cases, so this checks its default as well.
        EXPECT_TRUE (choice.forwards);
    }

    // Without settings: the default, forwards.
    EXPECT_EQ (loadSortChoice (nullptr, sectionsView).key, sortFamily);

    // The key is stored as its name under the view's own pair of keys.
    fenktest::TempFolder temp;
    FenkUserSettings settings (temp.folder.getChildFile ("Fenk.settings"), {});
    saveSortChoice (&settings, presetsView, { sortModified, false });
    saveSortChoice (&settings, sectionsView, { sortAuthor, true });
    EXPECT_EQ (settings.getString ("presetBrowserSort"), "MODIFIED");
    // The fallback passed here is the opposite of the expected value, so a key that was never
    // written fails the check; the section key below is tested the same way.
    EXPECT_FALSE (settings.getBool ("presetBrowserSortFwd", true));
    EXPECT_EQ (settings.getString ("sectionBrowserSort"), "AUTHOR");
    EXPECT_TRUE (settings.getBool ("sectionBrowserSortFwd", false));
    const auto back = loadSortChoice (&settings, presetsView);
    EXPECT_EQ (back.key, sortModified);
    EXPECT_FALSE (back.forwards);
    // Must return without touching the null pointer.
    saveSortChoice (nullptr, presetsView, { sortName, true });   // nothing to write to
}

TEST (PresetBrowserSort, HeaderColumnsMapToKeys)
{
    for (int key = 0; key < numSortKeys; ++key)
    {
        const int column = sortColumnOfKey (key);
        // RECENT and SIMILAR have no header column and report 0, which maps back to no key, so
        // they cannot make the round trip from key to column and back.
        if (key == sortRecent || key == sortSimilar)
            EXPECT_EQ (column, 0);
        else
            EXPECT_EQ (sortKeyOfColumn (column), key) << sortKeyName (key);
    }
    EXPECT_EQ (sortKeyOfColumn (2), -1);   // the glyph column has no key
    EXPECT_EQ (sortKeyOfColumn (0), -1);
    // Digits compare as characters, not as numbers: "1" comes before "2", so "Pad 10" precedes
    // "Pad 2".
    EXPECT_EQ (compareNames ("Pad 10", "Pad 2") < 0, true);
    EXPECT_EQ (compareNames ("pad", "PAD"), 0);
    // A name that is the beginning of another sorts before it.
    EXPECT_LT (compareNames ("Pad", "Pad 1"), 0);
}

//==============================================================================
TEST (PresetBrowserView, StoredViewAndMapModesFallBackAndClamp)
{
    struct Case
    {
        const char* stored;
        int view;
        bool map;
    };
    // The stored text must match exactly. "sections" and "Map" fall back to the preset list like
    // an empty setting. MAP is not a view of its own but presetsView with the map flag set.
    const Case cases[] = {
        { "SECTIONS", sectionsView, false }, { "MAP", presetsView, true }, { "PRESETS", presetsView, false },
        { "", presetsView, false },          { "sections", presetsView, false }, { "Map", presetsView, false },
    };
    for (const auto& c : cases)
    {
        const auto choice = viewFromSetting (c.stored);
        EXPECT_EQ (choice.view, c.view) << c.stored;
        EXPECT_EQ (choice.map, c.map) << c.stored;
    }
    EXPECT_EQ (viewSettingText ({ presetsView, true }), "MAP");
    // The map flag counts only in the presets view, so it is dropped when sections are stored.
    EXPECT_EQ (viewSettingText ({ sectionsView, true }), "SECTIONS");
    EXPECT_EQ (viewSettingText ({ presetsView, false }), "PRESETS");

    // Field modes run from 0 to 3 and axes modes from 0 to 1; a stored number outside its range
    // moves to the nearer end, so 7 becomes 3 and -2 becomes 0.
    EXPECT_EQ (clampMapFieldMode (7), 3);
    EXPECT_EQ (clampMapFieldMode (-2), 0);
    EXPECT_EQ (clampMapFieldMode (2), 2);
    EXPECT_EQ (clampMapAxesMode (5), 1);
    EXPECT_EQ (clampMapAxesMode (-1), 0);
}
